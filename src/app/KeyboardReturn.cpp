#include "app/KeyboardReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace app {

KeyboardReturn::KeyboardReturn(QWidget *window, QWidget *editor) : QObject(window), m_window(window), m_editor(editor)
{
    qApp->installEventFilter(this);
}

KeyboardReturn::~KeyboardReturn()
{
    qApp->removeEventFilter(this);
}

bool KeyboardReturn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow()) {
            QWidget *parent = dialog->parentWidget();
            // Once the dialog has gone from the screen (and its modal loop has returned).
            QTimer::singleShot(
                0, this, [this, from = QPointer<QWidget>(parent ? parent->window() : nullptr)] { giveBack(from); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardReturn::giveBack(const QPointer<QWidget> &openedFrom)
{
    if (!m_window || !m_window->isVisible() || QApplication::activePopupWidget())
        return;
    // Another dialog came meanwhile (a message box after a dialog closed): it keeps the keyboard.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->activateWindow();
        return;
    }
    // Closed over a dialog that is still open (a message box of the find dialog): back to that.
    if (openedFrom && openedFrom != m_window && openedFrom->isVisible()) {
        openedFrom->activateWindow();
        return;
    }
    m_window->activateWindow();
    if (m_editor && m_editor->isVisible())
        m_editor->setFocus(Qt::OtherFocusReason);
}

} // namespace app
