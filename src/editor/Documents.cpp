#include "editor/Documents.h"

#include "editor/ChangeHandling.h"
#include "editor/SourceEditor.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace editor {

namespace {
QStringList htmlPieces(const QString &generator, const QString &progId)
{
    const QString crlf = QStringLiteral("\r\n");
    return {
        QStringLiteral("<html>") + crlf,
        QStringLiteral("<head>") + crlf,
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">") + crlf,
        QStringLiteral("<meta name=\"GENERATOR\" content=\"%1\">").arg(generator) + crlf,
        QStringLiteral("<meta http-equiv=\"ProgId\" content=\"%1\">").arg(progId) + crlf,
        QStringLiteral("<title>New Page 1</title>") + crlf,
        QStringLiteral("</head>") + crlf,
        crlf,
        QStringLiteral("<body>") + crlf,
        crlf,
        QStringLiteral("</body>") + crlf,
        QStringLiteral("</html>") + crlf,
    };
}
} // namespace

const QStringList StartupTemplate = htmlPieces(QString(), QString());
const QStringList HtmlTemplate = htmlPieces(QStringLiteral("e"), QStringLiteral("e.Editor.Document"));
const QStringList AspTemplate = {QStringLiteral("<%\r\n"), QStringLiteral("\r\n"), QStringLiteral("%>")};
const QStringList CssTemplate = {QStringLiteral("<Style Type=text/css>\r\n"), QStringLiteral("\r\n"),
                                 QStringLiteral("</Style>")};

Documents::Documents(SourceEditor *editor, Platform *platform, FileDialogState *fileDialog, QWidget *window)
    : QObject(window), m_editor(editor), m_platform(platform), m_fileDialog(fileDialog), m_window(window)
{
}

bool Documents::ConfirmDiscard()
{
    if (DocumentModified != 1)
        return true;
    switch (m_platform->askYesNoCancel(m_window, QStringLiteral("询问"),
                                       QStringLiteral("文件已经被修改，是否保存？"))) {
    case Platform::Answer::Yes:
        // Unsaved work is given up only after an explicit No.
        return SaveDocument();
    case Platform::Answer::No:
        return true;
    case Platform::Answer::Cancel:
        break;
    }
    return false;
}

void Documents::NewDocument(const QStringList &templatePieces)
{
    if (!ConfirmDiscard())
        return;
    if (m_editor->length() > 0)
        m_editor->setDocumentBytes(QByteArray());
    for (const QString &piece : templatePieces)
        m_editor->insertAtCaret(piece);
}

void Documents::OpenDocument()
{
    if (!ConfirmDiscard())
        return;
    m_fileDialog->kind = FileDialogState::Kind::Open;
    const QString path = m_platform->chooseOpenFile(m_window, m_fileDialog->filter, m_fileDialog->fileName);
    if (path.isEmpty())
        return; // cancelled: nothing changes
    m_fileDialog->fileName = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_platform->showError(m_window, QStringLiteral("打开"),
                              QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_platform->showError(m_window, QStringLiteral("打开"),
                              QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    m_editor->setDocumentBytes(bytes);
}

bool Documents::SaveDocument()
{
    m_fileDialog->kind = FileDialogState::Kind::Save;
    const QString path = m_platform->chooseSaveFile(m_window, m_fileDialog->filter, m_fileDialog->fileName);
    m_fileDialog->fileName.clear();
    if (path.isEmpty())
        return false; // cancelled: nothing is written
    // Written beside the target and renamed over it, so a failure never leaves half a file.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        const QByteArray bytes = m_editor->documentBytes();
        ok = file.write(bytes) == bytes.size();
        ok = ok ? file.commit() : (file.cancelWriting(), false);
    }
    if (!ok) {
        m_platform->showError(m_window, QStringLiteral("保存"),
                              QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}

} // namespace editor
