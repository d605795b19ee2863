// SourceEditor for screen readers: its own text interface (UTF-16 offsets over UTF-8 bytes),
// the insert and remove events of every change, and how changes are announced at all
// (documentChanged once per operation, also when the change came from an event).
#include "EditorInput.h"
#include "editor/EditorAccessible.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct TextEvent {
    QString kind; // "insert" or "remove"
    int offset;
    QString text;
    bool operator==(const TextEvent &) const = default;
};

QList<TextEvent> recorded;
QObject *watched = nullptr;

void recordUpdate(QAccessibleEvent *event)
{
    if (event->object() != watched)
        return;
    if (event->type() == QAccessible::TextInserted) {
        auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        recorded.append({QStringLiteral("insert"), e->changePosition(), e->textInserted()});
    } else if (event->type() == QAccessible::TextRemoved) {
        auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        recorded.append({QStringLiteral("remove"), e->changePosition(), e->textRemoved()});
    }
}

} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
template <> char *toString(const TextEvent &e)
{
    return qstrdup(qPrintable(QStringLiteral("%1@%2:%3").arg(e.kind).arg(e.offset).arg(e.text)));
}
} // namespace QTest
QT_END_NAMESPACE

class TestEditorAccessibility : public QObject {
    Q_OBJECT

    SourceEditor *m_editor = nullptr;

    QAccessibleTextInterface *textInterface()
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_editor);
        return iface ? iface->textInterface() : nullptr;
    }
    void setText(const QString &text) { m_editor->setDocumentBytes(codepage::toGb(text)); }
    void goTo(long bytePosition) { m_editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, bytePosition); }

private slots:
    void init()
    {
        m_editor = new SourceEditor;
        m_editor->resize(400, 300);
        m_editor->show();
        watched = m_editor;
        editor::setAccessibilityEventSink(recordUpdate);
        recorded.clear();
    }
    void cleanup()
    {
        editor::setAccessibilityEventSink({});
        delete m_editor;
        watched = nullptr;
    }

    void theEditorIsAnEditableMultiLineText()
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_editor);
        QVERIFY(dynamic_cast<editor::EditorAccessible *>(iface));
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().multiLine);
        QVERIFY(iface->state().editable);
        QVERIFY(iface->editableTextInterface());
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("编辑"));
    }

    // Offsets count UTF-16 units whatever the bytes: ASCII 1 byte, Chinese 3, U+20000 4 (two units).
    void offsetsAreUtf16Positions()
    {
        const QString text = QStringLiteral("ab\r\n中文x\r\n") + QString::fromUcs4(U"\U00020000") + QStringLiteral("z");
        setText(text);
        QAccessibleTextInterface *t = textInterface();
        QVERIFY(t);
        QCOMPARE(t->characterCount(), int(text.size()));
        QCOMPARE(t->text(0, t->characterCount()), text);
        QCOMPARE(t->text(4, 7), QStringLiteral("中文x"));
        QCOMPARE(t->text(9, 12), text.mid(9, 3));

        // byte position -> offset, and back
        const QList<QPair<long, int>> pairs{{0, 0}, {4, 4}, {7, 5}, {10, 6}, {13, 9}, {17, 11}, {18, 12}};
        for (const auto &[byte, offset] : pairs) {
            goTo(byte);
            QCOMPARE(t->cursorPosition(), offset);
            t->setCursorPosition(0);
            t->setCursorPosition(offset);
            QCOMPARE(m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), byte);
        }

        t->setSelection(0, 4, 6);
        QCOMPARE(m_editor->selectedText(), QStringLiteral("中文"));
        int start = -1, end = -1;
        QCOMPARE(t->selectionCount(), 1);
        t->selection(0, &start, &end);
        QCOMPARE(start, 4);
        QCOMPARE(end, 6);
    }

    void boundariesFollowLinesAndWords()
    {
        setText(QStringLiteral("<p>\r\nhello world\r\n中文"));
        QAccessibleTextInterface *t = textInterface();
        int start = -1, end = -1;
        QCOMPARE(t->textAtOffset(8, QAccessible::LineBoundary, &start, &end), QStringLiteral("hello world\r\n"));
        QCOMPARE(start, 5);
        QCOMPARE(end, 18);
        QCOMPARE(t->textBeforeOffset(8, QAccessible::LineBoundary, &start, &end), QStringLiteral("<p>\r\n"));
        QCOMPARE(t->textAfterOffset(8, QAccessible::LineBoundary, &start, &end), QStringLiteral("中文"));
        QCOMPARE(start, 18);
        QCOMPARE(end, 20);
        QCOMPARE(t->textAfterOffset(19, QAccessible::LineBoundary, &start, &end), QString());
        QCOMPARE(t->textAtOffset(13, QAccessible::WordBoundary, &start, &end), QStringLiteral("world"));
        QCOMPARE(start, 11);
        QCOMPARE(end, 16);
        QCOMPARE(t->textAtOffset(19, QAccessible::CharBoundary, &start, &end), QStringLiteral("文"));
    }

    // Every kind of change is reported once it has happened, at its UTF-16 offset.
    void changesAreReportedWithTheirText()
    {
        setText(QStringLiteral("中文ab"));
        recorded.clear();
        QSignalSpy changes(m_editor, &SourceEditor::documentChanged);

        goTo(6); // between 文 and a
        QTest::keyClick(m_editor, Qt::Key_X);
        QTest::keyClick(m_editor, Qt::Key_Backspace);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, 6L);
        insertAtCaret(*m_editor, QStringLiteral("字"));
        m_editor->undo();
        const QList<TextEvent> expected{
            {QStringLiteral("insert"), 2, QStringLiteral("x")},
            {QStringLiteral("remove"), 2, QStringLiteral("x")},
            {QStringLiteral("remove"), 0, QStringLiteral("中文")},
            {QStringLiteral("insert"), 0, QStringLiteral("字")},
            {QStringLiteral("remove"), 0, QStringLiteral("字")},
            {QStringLiteral("insert"), 0, QStringLiteral("中文")},
        };
        QCOMPARE(recorded, expected);
        QCOMPARE(changes.count(), 4); // one per key, one per insertion, one per undo
        QCOMPARE(m_editor->documentBytes(), codepage::toGb(QStringLiteral("中文ab")));
    }

    // Changes are still announced with nobody listening. Scintilla is asked for no after-change
    // notification: with one, QScintilla would count the characters from the document start to
    // every change (tens of milliseconds at the end of a 10 MB page).
    void changesAreAnnouncedWithoutAfterChangeNotifications()
    {
        editor::setAccessibilityEventSink({});
        const long mask = m_editor->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
        QCOMPARE(mask & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT), 0L);
        setText(QStringLiteral("abc"));
        QSignalSpy changes(m_editor, &SourceEditor::documentChanged);
        QTest::keyClick(m_editor, Qt::Key_X);
        insertAtCaret(*m_editor, QStringLiteral("中"));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(m_editor->documentBytes(), codepage::toGb(QStringLiteral("x中abc")));
        QVERIFY(recorded.isEmpty());
    }

    // A screen reader can edit too; its edits are changes like any other.
    void editsThroughTheInterfaceAreChanges()
    {
        setText(QStringLiteral("中文"));
        recorded.clear();
        QSignalSpy changes(m_editor, &SourceEditor::documentChanged);
        QAccessibleEditableTextInterface *e = QAccessible::queryAccessibleInterface(m_editor)->editableTextInterface();
        e->insertText(1, QStringLiteral("x"));
        e->replaceText(0, 1, QStringLiteral("y"));
        e->deleteText(2, 3);
        QCOMPARE(m_editor->documentBytes(), QByteArray("yx"));
        QCOMPARE(changes.count(), 3);
        QCOMPARE(recorded.size(), 4);
    }

    // Operations that reach the editor other ways still announce their change: paste through the
    // clipboard, and a raw Scintilla call (from the event loop).
    void everyPathAnnouncesItsChange()
    {
        setText(QStringLiteral("ab"));
        QSignalSpy changes(m_editor, &SourceEditor::documentChanged);
        QApplication::clipboard()->setText(QStringLiteral("P"));
        m_editor->paste();
        QCOMPARE(changes.count(), 1);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "R");
        QCOMPARE(changes.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(changes.count(), 2);
        QCOMPARE(m_editor->documentBytes(), QByteArray("RPab"));
        QCoreApplication::processEvents();
        QCOMPARE(changes.count(), 2); // reported once only
    }
};

QTEST_MAIN(TestEditorAccessibility)
#include "test_editor_accessibility.moc"
