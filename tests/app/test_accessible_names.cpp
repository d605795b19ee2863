// What a screen reader finds: every control of the main window and of each dialog, read through
// the accessibility interface, has a name (a caption-less button its hint, a field its label),
// and a combo box tells its value.
#include "../dialogs/DialogDriver.h"
#include "app/AppFixture.h"
#include "editor/FindReplaceDialog.h"
#include "editor/GoToLineDialog.h"

#include <QAccessible>
#include <QtTest>

namespace {

// The interactive controls below root that a screen reader cannot name.
QStringList silentControls(QWidget *root)
{
    // Objects with other roles are walked through but not reported. StaticText is among them, so a
    // visible label without text counts as silent.
    static const QList<QAccessible::Role> roles = {
        QAccessible::PushButton, QAccessible::CheckBox,   QAccessible::RadioButton, QAccessible::EditableText,
        QAccessible::ComboBox,   QAccessible::List,       QAccessible::SpinBox,     QAccessible::PageTab,
        QAccessible::MenuItem,   QAccessible::ButtonMenu, QAccessible::StaticText};
    QStringList silent;
    // A std::function, because the lambda has to call itself by name. The root is depth 0 and the
    // walk stops below depth 40, which bounds it even if the tree leads back into itself; a child
    // may also be null.
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *iface, int depth) {
        if (!iface || depth > 40)
            return;
        const bool visible = !iface->state().invisible;
        // Only the report depends on visibility: the children of an invisible object are still
        // visited. A name of nothing but spaces counts as none.
        if (visible && roles.contains(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty()) {
            QObject *o = iface->object();
            // An accessible interface need not have a QObject behind it; the role number then
            // helps to find the control.
            silent << QStringLiteral("%1 (role %2)")
                          .arg(o ? o->objectName() : QStringLiteral("?"))
                          .arg(int(iface->role()));
        }
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return silent;
}

} // namespace

// One window serves all the test functions, which run in the order declared.
// statusValuesAreHeard() replaces its document, so a function after it cannot count on the
// start-up text.
class TestAccessibleNames : public QObject, WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(openWindow()); }
    void cleanupTestCase() { closeWindow(); }

    void mainWindow()
    {
        const QStringList silent = silentControls(m_window.get());
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QStringLiteral(", "))));
    }

    void dialogs_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name :
             {"LinkDialog", "MailLinkDialog", "AnchorDialog", "ImageDialog", "MediaFileDialog", "BackgroundSoundDialog",
              "FlashDialog", "FormDialog", "ButtonDialog", "LabelDialog", "CaptionDialog", "ScriptDialog",
              "DateStampDialog", "StyleSheetDialog", "SelectDialog"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void dialogs()
    {
        QFETCH(QString, name);
        // Declared before the dialog, so that it outlives the dialog built with its context.
        InsertRecorder recorder;
        std::unique_ptr<dialogs::InsertDialog> d = makeDialog(name, recorder.context());
        // Shown before the walk: the controls of a hidden dialog are invisible, and the check
        // would pass without having looked at them.
        d->show();
        const QStringList silent = silentControls(d.get());
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QStringLiteral(", "))));
        for (QComboBox *combo : d->findChildren<QComboBox *>()) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(combo);
            QCOMPARE(iface->text(QAccessible::Value), combo->currentText());
        }
    }

    // The value panels are heard with their caption and their value (set anew, as a name change,
    // at every change).
    void statusValuesAreHeard()
    {
        m_editor->setDocumentBytes("a\r\nb\r\nc");
        // Asks the interface anew at each call, so the name read is the one after the change. The
        // panel i must exist, as the label is used unchecked.
        auto name = [this](int i) {
            auto *label = m_window->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(i));
            return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        };
        QCOMPARE(name(1), QStringLiteral("程序行数 3"));
        QCOMPARE(name(7), QStringLiteral("程序长度 0.01k"));
        QCOMPARE(name(3), QStringLiteral("光标行位 1"));
    }

    void editingDialogs()
    {
        // Both dialogs live on the stack though the window is their parent: they are destroyed at
        // the end of this function, before the window, and so leave its list of children in time.
        // The first is still open when the second is checked.
        editor::FindReplaceDialog find(m_editor, m_window.get());
        find.show();
        QStringList silent = silentControls(&find);
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QStringLiteral(", "))));
        editor::GoToLineDialog line(m_editor, m_window.get());
        line.show();
        silent = silentControls(&line);
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QStringLiteral(", "))));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestAccessibleNames)
#include "test_accessible_names.moc"
