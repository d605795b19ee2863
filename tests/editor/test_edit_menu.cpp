// The 编辑 menu's everyday tools through the window: find and replace non-modal, every change
// through the editor (status, preview file, undo), redo the editor's own by either key.
#include "app/AppFixture.h"
#include "editor/FindReplaceDialog.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

class TestEditMenu : public QObject, WindowFixture {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    void findReplaceAndRedo()
    {
        // Two matches, so a replacement that stops after the first would show in both the count
        // and the text.
        m_editor->setDocumentBytes("one two one");
        trigger(window(), QStringLiteral("编辑 > 查找..."));
        auto *dialog = window().findChild<editor::FindReplaceDialog *>(QStringLiteral("FindReplaceDialog"));
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        dialog->findChild<QLineEdit *>(QStringLiteral("FindTextBox"))->setText(QStringLiteral("one"));
        // The result of a search arrives later through this signal. wait() notices only signals
        // emitted after it starts, so it directly follows each request.
        QSignalSpy searched(dialog, &editor::FindReplaceDialog::searched);
        trigger(window(), QStringLiteral("编辑 > 查找下一个"));
        QVERIFY(searched.wait());
        QCOMPARE(m_editor->selectedText(), QStringLiteral("one"));
        dialog->findChild<QLineEdit *>(QStringLiteral("ReplaceTextBox"))->setText(QStringLiteral("1"));
        QVERIFY(dialog->replaceAll());
        // The status and text are read only after the second signal.
        QVERIFY(searched.wait());
        QCOMPARE(dialog->status(), QStringLiteral("已替换 2 处"));
        QCOMPARE(m_editor->documentBytes(), QByteArray("1 two 1"));
        // 7 bytes are about 0.007k, shown as 0.01k.
        QCOMPARE(panel(window(), 7), QStringLiteral("0.01k")); // the status follows as for typing
        QCOMPARE(readFile(QStringLiteral("browse.htm")), QByteArray("1 two 1"));
        // A single undo brings back both words, so replacing all must form one undo step.
        trigger(window(), QStringLiteral("编辑 > 撤消"));
        QCOMPARE(m_editor->documentBytes(), QByteArray("one two one"));
        trigger(window(), QStringLiteral("编辑 > 重做"));
        QCOMPARE(m_editor->documentBytes(), QByteArray("1 two 1"));
        // Undone again to give the second key something to redo.
        trigger(window(), QStringLiteral("编辑 > 撤消"));
        QTest::keyClick(m_editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // the other redo key
        QCOMPARE(m_editor->documentBytes(), QByteArray("1 two 1"));
    }
};

// Supplies main() with a QApplication, needed for the window and the key events.
QTEST_MAIN(TestEditMenu)
#include "test_edit_menu.moc"
