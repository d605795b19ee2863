#pragma once
// The session: the open tabs (their files, carets, the one in front; an untitled document comes
// back from its recovery copy alone) and the
// window (its place and size, maximised, the page beside the source and its split), kept in the
// user's state folder beside the recovery copies (session.json). It is written whenever the tabs
// change (a moment later, so a run of changes writes it once) and at a normal exit, so that a run
// ended by SIGKILL leaves every tab it had; the next start without files named reopens it.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace session {

struct SessionTab {
    QString file;
    long caret = 0;
};

struct SessionWindow {
    QByteArray geometry; // QWidget::saveGeometry()
    bool maximized = false;
    bool beside = false;
    double share = 0.5; // the editor's share beside the page
};

struct SessionState {
    QList<SessionTab> tabs;
    int current = 0;
    std::optional<SessionWindow> window;
};

QString sessionPath();
// Written whole beside its place and renamed into it: a session file is never half written.
bool writeSession(const SessionState &state);
// None when there is no session file or it cannot be read as one.
std::optional<SessionState> readSession();

} // namespace session
