#pragma once
// After any dialog of the program closes (insert dialogs, find, go to line, message boxes, file,
// font and colour choosers...), the keyboard goes back where the dialog was opened from: to the
// dialog it was opened over, or to the main window and its editor. Without a window manager
// nobody else gives it back: the X server's focus falls to the root window and typed keys go
// nowhere until the window is clicked. Dialogs are opened in many places; their closing is
// caught here, once, for the whole application.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace app {

class KeyboardReturn : public QObject {
    Q_OBJECT
public:
    // Watches every dialog of the application from now on, for window and its editor.
    KeyboardReturn(QWidget *window, QWidget *editor);
    ~KeyboardReturn() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveBack(const QPointer<QWidget> &openedFrom);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_editor;
};

} // namespace app
