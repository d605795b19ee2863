// The editor core: InsertAtCaret, the change handling of the document (status panels, the
// modified flag, the preview file), the editing commands that keep the clipboard.
#include "ScratchDir.h"
#include "ScriptedPlatform.h"
#include "app/StatusPanels.h"
#include "document/Document.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"
#include "preview/Preview.h"

#include <Qsci/qscilexerhtml.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

class TestDocument : public QObject {
    Q_OBJECT

    // A fresh document with its four status panels and a preview (no view) writing into the
    // scratch current directory.
    struct Fixture {
        QLabel length, lineCount, caretLine, caretColumn, encoding;
        app::StatusPanels panels{&lineCount, &caretLine, &caretColumn, &length, &encoding};
        ScriptedPlatform platform;
        document::Document document{&platform, nullptr};
        SourceEditor editor{&document.text()};
        preview::Preview preview{&document.text()};
        Fixture()
        {
            // As the window follows the document.
            QObject::connect(&document, &document::Document::changed, [this] { panels.showDocument(document.text()); });
            QObject::connect(&document, &document::Document::changed, &preview, &preview::Preview::RefreshPreview);
            QObject::connect(&editor, &SourceEditor::caretMoved, [this] { panels.showCaret(document.text()); });
        }
        QByteArray previewFile() const
        {
            QFile f(preview::Preview::previewPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
        }
    };

    ScratchCurrentDir m_dir;

    // A file of the scratch folder holding bytes.
    QString scratchFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("page.htm"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.enter()); }
    void cleanupTestCase() { m_dir.leave(); }
    void init() { QFile::remove(preview::Preview::previewPath()); }

    void kilobytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        const QList<std::pair<qint64, const char *>> cases = {
            {0, "0k"},      {5, "0k"},    {128, "0.13k"}, {512, "0.5k"},   {1000, "0.98k"},
            {1023, "1k"},   {1024, "1k"}, {1536, "1.5k"}, {10240, "10k"},  {227, "0.22k"},
            {245, "0.24k"}, {8, "0.01k"}, {33, "0.03k"},  {1034, "1.01k"}, {10 * 1024 * 1024, "10240k"},
        };
        for (const auto &[bytes, text] : cases)
            QTest::newRow(text) << bytes << QString::fromLatin1(text);
    }
    void kilobytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(app::formatKilobytes(bytes), text);
    }

    void insertAtCaretReplacesSelectionAndRefreshesOnce()
    {
        Fixture f;
        QCOMPARE(f.document.DocumentModified(), 0);
        QSignalSpy changes(&f.editor, &SourceEditor::documentChanged);
        f.document.InsertAtCaret(QStringLiteral("<p>中文</p>"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(f.document.DocumentModified(), 1);
        QCOMPARE(f.previewFile(), QByteArray("<p>\xd6\xd0\xce\xc4</p>"));
        f.editor.SendScintilla(QsciScintilla::SCI_SETSEL, 3L, 9L); // "中文" (UTF-8 positions)
        QCOMPARE(f.editor.selectionLength(), 2);
        changes.clear();
        f.document.InsertAtCaret(QStringLiteral("x"));
        QCOMPARE(changes.count(), 1); // replacing a selection is one change, not a delete and an insert
        f.document.InsertAtCaret(QStringLiteral("y"));
        QCOMPARE(f.editor.documentBytes(), QByteArray("<p>xy</p>"));
        QCOMPARE(f.editor.selectionLength(), 0);
        QCOMPARE(f.previewFile(), QByteArray("<p>xy</p>"));
        QCOMPARE(f.length.text(), QStringLiteral("0.01k"));
    }

    void documentBytesAreGb18030()
    {
        Fixture f;
        f.document.InsertAtCaret(QStringLiteral("中文\r\n"));
        QCOMPARE(f.editor.documentBytes(), QByteArray("\xd6\xd0\xce\xc4\r\n"));
        QCOMPARE(f.editor.documentLength(), 6);
        // Stray bytes and zero bytes survive the editor unchanged.
        const QByteArray odd("a\x80\x00\xff\xd6", 5);
        f.editor.setDocumentBytes(odd);
        QCOMPARE(f.editor.documentBytes(), odd);
    }

    // A UTF-16LE page with its byte-order mark converted to GB18030 loses the mark (GB18030 has
    // none: U+FEFF would be written as a character before <html>); undone, the page and the
    // status bar's format come back as they were.
    void convertDropsTheByteOrderMarkUndoBringsItBack()
    {
        Fixture f;
        const QByteArray page = QByteArray::fromHex("fffe3c0070003e002d4e");
        QVERIFY(f.document.openFile(scratchFile(page)));
        QCOMPARE(f.encoding.text(), QStringLiteral("UTF-16LE BOM"));
        f.document.convertTo(codepage::Encoding::Gb18030);
        QCOMPARE(f.editor.documentBytes().toHex(' '), QByteArray("<p>\xd6\xd0").toHex(' '));
        QCOMPARE(f.encoding.text(), QStringLiteral("GB18030"));
        f.editor.undo();
        QCOMPARE(f.editor.documentBytes().toHex(' '), page.toHex(' '));
        QCOMPARE(f.encoding.text(), QStringLiteral("UTF-16LE BOM"));
        f.editor.redo();
        QCOMPARE(f.editor.documentBytes().toHex(' '), QByteArray("<p>\xd6\xd0").toHex(' '));
        QCOMPARE(f.encoding.text(), QStringLiteral("GB18030"));
    }

    // Every way text enters a UTF-8 document writes UTF-8; the page's bytes around it, its
    // byte-order mark and a stray byte stay exactly as they were; 程序长度 counts UTF-8 bytes.
    void utf8DocumentTakesTextInItsEncoding()
    {
        Fixture f;
        QVERIFY(f.document.openFile(scratchFile(QByteArray("\xef\xbb\xbf<p>\xe4\xb8\xad\x80</p>"))));
        QCOMPARE(f.editor.encoding(), codepage::Encoding::Utf8);
        QCOMPARE(f.encoding.text(), QStringLiteral("UTF-8 BOM"));
        f.editor.SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        f.document.InsertAtCaret(QStringLiteral("文")); // snippets, dialogs, lists
        f.document.insertAtCaretBytes("\xd7\xd6\r\n");  // an effect file: GB18030 bytes, its characters
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("字"));
        QApplication::sendEvent(&f.editor, &key);                // the keyboard and input methods
        QApplication::clipboard()->setText(QStringLiteral("é")); // another program's text
        f.editor.paste();
        const QByteArray expected(
            "\xef\xbb\xbf<p>\xe4\xb8\xad\x80</p>\xe6\x96\x87\xe5\xad\x97\r\n\xe5\xad\x97\xc3\xa9");
        QCOMPARE(f.editor.documentBytes().toHex(' '), expected.toHex(' '));
        QCOMPARE(f.editor.documentLength(), expected.size());
        QCOMPARE(f.previewFile().toHex(' '), expected.toHex(' '));
        // A new document is GB18030 again.
        f.platform.answers.enqueue(Platform::Answer::No);
        f.document.NewDocument({QStringLiteral("中")});
        QCOMPARE(f.editor.documentBytes(), QByteArray("\xd6\xd0"));
        QCOMPARE(f.encoding.text(), QStringLiteral("GB18030"));
    }

    // Read again in the other code page: the same bytes, other characters. Converted: the same
    // characters, other bytes, and a change of the document.
    void readAgainAndConvert()
    {
        Fixture f;
        const QByteArray gbLookingLikeUtf8("<p>\xc3\xa9</p>"); // "茅" in GB18030, "é" in UTF-8
        QVERIFY(f.document.openFile(scratchFile(gbLookingLikeUtf8)));
        QCOMPARE(f.editor.encoding(), codepage::Encoding::Utf8);
        QCOMPARE(f.editor.text(), QStringLiteral("<p>é</p>"));
        f.document.readAgainAs(codepage::Encoding::Gb18030); // unmodified: nothing to ask
        QVERIFY(f.platform.calls.isEmpty());
        QCOMPARE(f.editor.text(), QStringLiteral("<p>茅</p>"));
        QCOMPARE(f.editor.documentBytes(), gbLookingLikeUtf8);
        QCOMPARE(f.encoding.text(), QStringLiteral("GB18030"));
        // Edited, reading again asks first; Cancel keeps everything.
        f.document.InsertAtCaret(QStringLiteral("x"));
        f.document.readAgainAs(codepage::Encoding::Utf8);
        QCOMPARE(f.platform.calls.filter(QStringLiteral("ask:")).size(), 1);
        QCOMPARE(f.editor.encoding(), codepage::Encoding::Gb18030);
        QCOMPARE(f.editor.documentBytes(), "x" + gbLookingLikeUtf8);

        f.document.convertTo(codepage::Encoding::Utf8);
        QCOMPARE(f.editor.text(), QStringLiteral("x<p>茅</p>"));
        QCOMPARE(f.editor.documentBytes(), QByteArray("x<p>\xe8\x8c\x85</p>"));
        QCOMPARE(f.length.text(), QStringLiteral("0.01k"));
        QCOMPARE(f.previewFile(), QByteArray("x<p>\xe8\x8c\x85</p>"));
        QCOMPARE(f.encoding.text(), QStringLiteral("UTF-8"));
    }

    void linePanelsFollowTextAndCaret()
    {
        Fixture f;
        f.document.InsertAtCaret(QStringLiteral("<html>\r\n"));
        f.document.InsertAtCaret(QStringLiteral("<body>中文"));
        // Lines as the margin numbers them; the caret's line and column, both from 1.
        QCOMPARE(f.lineCount.text(), QStringLiteral("2"));
        QCOMPARE(f.caretLine.text(), QStringLiteral("2"));
        QCOMPARE(f.caretColumn.text(), QStringLiteral("9"));
        f.document.InsertAtCaret(QStringLiteral("\r\n"));
        QCOMPARE(f.lineCount.text(), QStringLiteral("3"));
        QCOMPARE(f.caretLine.text(), QStringLiteral("3"));
        QCOMPARE(f.caretColumn.text(), QStringLiteral("1"));
        // A caret move without a text change moves the caret panels only (the editor
        // reports it once it has updated its view): no preview is written.
        f.editor.show();
        QVERIFY(QFile::remove(preview::Preview::previewPath()));
        f.editor.setCursorPosition(0, 3);
        QTRY_COMPARE(f.caretLine.text(), QStringLiteral("1"));
        QCOMPARE(f.caretColumn.text(), QStringLiteral("4"));
        QCOMPARE(f.lineCount.text(), QStringLiteral("3"));
        QVERIFY(!QFile::exists(preview::Preview::previewPath()));
    }

    // The column is counted from where it was last counted on the same line: random caret moves
    // and edits before, at and after the caret, across lines and with undo, always give the
    // count from the line's start.
    void caretColumnAfterMovesAndEdits()
    {
        SourceEditor e;
        e.setDocumentBytes(QByteArray("<p>\xd6\xd0\x80\xce\xc4 abc").repeated(200) + "\r\n" +
                           QByteArray("x\xd6\xd0").repeated(50));
        QRandomGenerator rng(7);
        for (int step = 0; step < 400; ++step) {
            const long length = e.SendScintilla(QsciScintilla::SCI_GETLENGTH);
            const long at = e.SendScintilla(QsciScintilla::SCI_POSITIONBEFORE, rng.bounded(int(length) + 1) + 1);
            switch (rng.bounded(5)) {
            case 0:
            case 1:
                e.SendScintilla(QsciScintilla::SCI_GOTOPOS, at);
                break;
            case 2:
                e.SendScintilla(QsciScintilla::SCI_INSERTTEXT, at, rng.bounded(4) ? "\xe4\xb8\xad" : "\r\n");
                break;
            case 3:
                e.SendScintilla(QsciScintilla::SCI_DELETERANGE, at,
                                e.SendScintilla(QsciScintilla::SCI_POSITIONAFTER, at) - at);
                break;
            case 4:
                e.undo();
                break;
            }
            const long caret = e.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
            const long lineStart = e.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE,
                                                   e.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, caret));
            QCOMPARE(e.caretColumn(), int(e.SendScintilla(QsciScintilla::SCI_COUNTCHARACTERS, lineStart, caret)) + 1);
        }
    }

    void deleteKeepsClipboardCutDoesNot()
    {
        Fixture f;
        QClipboard *clipboard = QApplication::clipboard();
        f.document.InsertAtCaret(QStringLiteral("hello world"));
        clipboard->setText(QStringLiteral("abc"));
        f.editor.SendScintilla(QsciScintilla::SCI_SETSEL, 0L, 6L);
        f.editor.deleteSelection();
        QCOMPARE(f.editor.documentBytes(), QByteArray("world"));
        QCOMPARE(clipboard->text(), QStringLiteral("abc"));
        f.editor.SendScintilla(QsciScintilla::SCI_SETSEL, 0L, 3L);
        f.editor.cut();
        QCOMPARE(f.editor.documentBytes(), QByteArray("ld"));
        QCOMPARE(clipboard->text(), QStringLiteral("wor"));
        f.editor.paste();
        QCOMPARE(f.editor.documentBytes(), QByteArray("world"));
        // Nothing selected: delete removes nothing and still leaves the clipboard's text.
        f.editor.deleteSelection();
        QCOMPARE(f.editor.documentBytes(), QByteArray("world"));
        QCOMPARE(clipboard->text(), QStringLiteral("wor"));
    }

    void piecesUndoAsOneStep()
    {
        Fixture f;
        f.document.InsertAtCaret(QStringLiteral("A"));
        QSignalSpy changes(&f.editor, &SourceEditor::documentChanged);
        f.document.insertPieces({QStringLiteral("<b>\r\n"), QStringLiteral("x\r\n"), QStringLiteral("</b>")});
        QCOMPARE(changes.count(), 3);
        QCOMPARE(f.editor.documentBytes(), QByteArray("A<b>\r\nx\r\n</b>"));
        f.editor.undo();
        QCOMPARE(f.editor.documentBytes(), QByteArray("A"));
    }

    void selectRangeSelectsAll()
    {
        Fixture f;
        f.document.InsertAtCaret(QStringLiteral("中文 text"));
        f.editor.selectRange(0, -1);
        QCOMPARE(f.editor.selectionLength(), 7);
    }

    // The line-number margin holds the largest number whole (with room to spare) as the lines
    // grow and shrink, and after a font change.
    void lineNumberMarginFits()
    {
        SourceEditor e;
        auto fits = [&e] {
            const QByteArray widest = QByteArray::number(e.lineCount());
            const long text =
                e.SendScintilla(QsciScintilla::SCI_TEXTWIDTH,
                                static_cast<unsigned long>(QsciScintilla::STYLE_LINENUMBER), widest.constData());
            const long margin = e.SendScintilla(QsciScintilla::SCI_GETMARGINWIDTHN, 0UL);
            return margin > text && margin < 3 * text + 40;
        };
        QList<long> widths;
        for (int lines : {9, 99999, 100000, 108728, 1234567, 9}) {
            e.setDocumentBytes(QByteArray("\r\n").repeated(lines - 1));
            QCOMPARE(e.lineCount(), lines);
            QVERIFY2(fits(), qPrintable(QString::number(lines)));
            widths << e.SendScintilla(QsciScintilla::SCI_GETMARGINWIDTHN, 0UL);
        }
        QVERIFY(widths[4] > widths[3]); // seven digits take more room
        QCOMPARE(widths[5], widths[0]); // and give it back
        e.setDocumentBytes(QByteArray("\r\n").repeated(108727));
        QFont big(QStringLiteral("Monospace"));
        big.setPointSize(24);
        e.htmlLexer()->setFont(big, -1);
        e.fitLineNumberMargin(true);
        QVERIFY(fits());
        QVERIFY(e.SendScintilla(QsciScintilla::SCI_GETMARGINWIDTHN, 0UL) > widths[3]);
    }
};

QTEST_MAIN(TestDocument)
#include "test_document.moc"
