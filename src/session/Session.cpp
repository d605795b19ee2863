/*
 * Turns a SessionState into one compact JSON object and back, in the file that sessionPath()
 * names. writeSession() and readSession() share their keys by spelling alone, and file names go
 * out through nameText() and come in through nameFrom(), so a change on one side needs the same
 * change on the other. Nothing is kept between calls.
 */
#include "session/Session.h"

#include "document/Recovery.h"
#include "encoding/FileNames.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace session {

namespace {

// Names are carried as their bytes (they need not be UTF-8), percent-encoded.
QString nameText(const QString &name)
{
    // The slash is exempt from encoding, so a path stays legible: "/a b" becomes "/a%20b". A
    // percent sign becomes "%25", which keeps the decoding unambiguous.
    return QString::fromLatin1(encoding::fileNameToBytes(name).toPercentEncoding("/"));
}

QString nameFrom(const QJsonValue &value)
{
    const QString text = value.toString();
    return text.isEmpty() ? QString() : encoding::fileNameFromBytes(QByteArray::fromPercentEncoding(text.toLatin1()));
}

} // namespace

QString sessionPath()
{
    return document::Recovery::folder() + QStringLiteral("/session.json");
}

bool writeSession(const SessionState &state)
{
    QJsonArray tabs;
    for (const SessionTab &tab : state.tabs)
        tabs.append(
            QJsonObject{{QStringLiteral("file"), nameText(tab.file)}, {QStringLiteral("caret"), qint64(tab.caret)}});
    // The "window" key is written only when there is a window; readSession() takes its absence as
    // none.
    QJsonObject root{{QStringLiteral("tabs"), tabs}, {QStringLiteral("current"), state.current}};
    if (const std::optional<SessionWindow> &w = state.window)
        root.insert(QStringLiteral("window"),
                    QJsonObject{{QStringLiteral("geometry"), QString::fromLatin1(w->geometry.toBase64())},
                                {QStringLiteral("maximized"), w->maximized},
                                {QStringLiteral("beside"), w->beside},
                                {QStringLiteral("share"), w->share}});
    const QString path = sessionPath();
    // QSaveFile does not create folders, so the path without its last part is made first.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    // A write that failed earlier makes commit() return false too, and the former file then stays
    // as it was.
    return file.commit();
}

std::optional<SessionState> readSession()
{
    QFile file(sessionPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 1 MiB is read. JSON cut off there does not parse, so an oversized file counts as no
    // session.
    const QJsonDocument json = QJsonDocument::fromJson(file.read(qint64(1) << 20));
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject root = json.object();
    SessionState state;
    for (const QJsonValue &value : root.value(QStringLiteral("tabs")).toArray()) {
        const QJsonObject tab = value.toObject();
        state.tabs << SessionTab{nameFrom(tab.value(QStringLiteral("file"))),
                                 long(tab.value(QStringLiteral("caret")).toInteger())};
    }
    // A missing or non-numeric value gives 0. The index is handed on as stored, without comparing
    // it to the number of tabs.
    state.current = root.value(QStringLiteral("current")).toInt();
    if (const QJsonValue w = root.value(QStringLiteral("window")); w.isObject()) {
        const QJsonObject o = w.toObject();
        state.window =
            SessionWindow{QByteArray::fromBase64(o.value(QStringLiteral("geometry")).toString().toLatin1()),
                          o.value(QStringLiteral("maximized")).toBool(), o.value(QStringLiteral("beside")).toBool(),
                          o.value(QStringLiteral("share")).toDouble(0.5)};
    }
    return state;
}

} // namespace session
