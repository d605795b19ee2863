// The HTML lexer of the editor widget fails an assertion (and so aborts) on some pages with
// server blocks. Run without leak detection: what the failed lexer had allocated is given up.
#include "EditorInput.h"
#include "editor/SourceEditor.h"

#include <Qsci/qscilexerhtml.h>

#include <QSignalSpy>
#include <QtTest>

class TestLexerFailure : public QObject {
    Q_OBJECT
private slots:
    void pageShownWithoutColours();
};

// The HTML lexer fails an assertion (and aborts) on some pages with server blocks: such a page is
// shown without colours, said once, and the text is the page's; the next page loaded is
// coloured again.
void TestLexerFailure::pageShownWithoutColours()
{
    SourceEditor e;
    e.resize(600, 300);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QSignalSpy stopped(&e, &SourceEditor::coloursStopped);
    auto styles = [](SourceEditor &editor) {
        QList<long> all;
        for (long i = 0; i < editor.textLength(); ++i)
            all << editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, i);
        return all;
    };
    const QByteArray good = "<% a %>\r\n<!DOCTYPE html>\r\n<p class=\"x\">中</p>\r\n";
    for (const QByteArray &page :
         {QByteArray("<%<%%><!DOCTYPE html>"), QByteArray("<% 'check %>\r\n<% x %>\r\n<!DOCTYPE html>\r\n"),
          QByteArray("<script><%%><!")}) {
        e.setDocumentBytes(page);
        e.grab(); // painted
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(e.documentBytes(), page);
        QCOMPARE(styles(e), QList<long>(e.textLength(), 0));
        stopped.clear();
        e.setDocumentBytes(good);
        e.grab();
        QCOMPARE(stopped.size(), 0);
        SourceEditor fresh;
        fresh.resize(600, 300);
        fresh.show();
        fresh.setDocumentBytes(good);
        fresh.grab();
        QVERIFY(styles(e).contains(long(QsciLexerHTML::Tag)));
        QCOMPARE(styles(e), styles(fresh));
        insertAtCaret(e, QStringLiteral("中\t"));
        QCOMPARE(e.documentBytes(), "\xD6\xD0\t" + good); // the new document's form: UTF-8 text, GB18030 bytes
        e.undo();
        QCOMPARE(e.documentBytes(), good);
    }
    // Typed into a page, the failing block stops the colours the same way.
    e.setDocumentBytes("<% 'check %>\r\n\r\n<!DOCTYPE html>\r\n");
    e.grab();
    e.showPosition(14);
    insertAtCaret(e, QStringLiteral("<% x %>"));
    e.grab();
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(e.documentBytes(), QByteArray("<% 'check %>\r\n<% x %>\r\n<!DOCTYPE html>\r\n"));
}

QTEST_MAIN(TestLexerFailure)
#include "test_lexer_failure.moc"
