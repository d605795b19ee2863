// Bytes survive editing: a stray byte or a zero byte stays exactly that byte through every edit
// around it (keys, cut/copy/paste, drops, undo/redo, InsertAtCaret), and text from other programs
// comes in as its Unicode text. A table of edits; one table of every way text gets in x the
// characters that the code page holds specially; then random files x random edit scripts checked
// against a model that knows only bytes.
#include "EditorInput.h"
#include "editor/EditorAccessible.h"
#include "editor/FindReplaceDialog.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"
#include "text/ChangeSet.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

long sci(SourceEditor &e, unsigned int msg, long w = 0, long l = 0)
{
    return e.SendScintilla(msg, w, l);
}

// The caret before character i (characters as the editor counts them; CR and LF are two).
void caretAt(SourceEditor &e, int i)
{
    const long pos = sci(e, QsciScintilla::SCI_POSITIONRELATIVE, 0, i);
    sci(e, QsciScintilla::SCI_SETSEL, pos, pos);
}

void selectChars(SourceEditor &e, int from, int to)
{
    sci(e, QsciScintilla::SCI_SETSEL, sci(e, QsciScintilla::SCI_POSITIONRELATIVE, 0, from),
        sci(e, QsciScintilla::SCI_POSITIONRELATIVE, 0, to));
}

// The bytes of each character of the editor's text.
QList<QByteArray> characterBytes(SourceEditor &e)
{
    QList<QByteArray> units;
    const long length = sci(e, QsciScintilla::SCI_GETLENGTH);
    const char *text = reinterpret_cast<const char *>(sci(e, QsciScintilla::SCI_GETCHARACTERPOINTER));
    for (long pos = 0; pos < length;) {
        const long next = sci(e, QsciScintilla::SCI_POSITIONAFTER, pos);
        // POSITIONAFTER steps over CR LF as one; here each is a character.
        const long end = (next - pos == 2 && text[pos] == '\r' && text[pos + 1] == '\n') ? pos + 1 : next;
        units << codepage::fromEditor(e.encoding(), text + pos, end - pos);
        pos = end;
    }
    return units;
}

// Typed as the keyboard types it: a key event carrying the text, character by character.
void type(SourceEditor &e, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&e, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&e, &release);
    }
}

// A drop onto the editor's text area at its first character.
void drop(SourceEditor &e, QMimeData *mime)
{
    const QPoint at = e.viewport()->rect().topLeft() + QPoint(e.marginWidth(0) + 2, 2);
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &move);
    QDropEvent dropEvent(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.viewport(), &dropEvent);
}

// This program's own clipboard contents after a copy of bytes from another of its editors.
QMimeData *copiedFromEditor(const QByteArray &bytes)
{
    SourceEditor source;
    source.setDocumentBytes(bytes);
    source.selectAll();
    source.copy();
    auto *mime = new QMimeData;
    for (const QString &format : QApplication::clipboard()->mimeData()->formats())
        mime->setData(format, QApplication::clipboard()->mimeData()->data(format));
    return mime;
}

// Replaces every match through the 查找 / 替换 dialog and waits for it.
void replaceAll(SourceEditor &e, const QString &find, const QString &with, bool regex)
{
    editor::FindReplaceDialog dialog(&e, nullptr);
    dialog.findChild<QCheckBox *>(QStringLiteral("RegexBox"))->setChecked(regex);
    dialog.findChild<QLineEdit *>(QStringLiteral("FindTextBox"))->setText(find);
    dialog.findChild<QLineEdit *>(QStringLiteral("ReplaceTextBox"))->setText(with);
    QSignalSpy done(&dialog, &editor::FindReplaceDialog::searched);
    QVERIFY(dialog.replaceAll());
    QVERIFY(done.wait());
}

} // namespace

class TestEditorBytes : public QObject {
    Q_OBJECT

private slots:
    // One document, one edit, the bytes that must follow.
    void edits_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("saved");
        // Lines joined: the stray bytes meet but stay two bytes (C3 80 is then what the file
        // holds, whatever it reads as next time).
        QTest::newRow("Delete joins lines") << hex("61c30d0a80620d0a") << "caret 2; Delete" << hex("61c380620d0a");
        QTest::newRow("Backspace joins lines")
            << hex("61c30d0a80620d0a") << "caret 4; Backspace" << hex("61c380620d0a");
        QTest::newRow("Delete a neighbour") << hex("c3208062") << "caret 1; Delete" << hex("c38062");
        QTest::newRow("type beside a stray byte") << hex("d6") << "caret 1; type a" << hex("d661");
        QTest::newRow("type Chinese beside") << hex("80ff") << "caret 1; type 中" << hex("80d6d0ff");
        QTest::newRow("Enter splits between strays") << hex("80ff") << "caret 1; Enter" << hex("800d0aff");
        QTest::newRow("zero bytes kept") << hex("00c300") << "caret 3; type x" << hex("00c30078");
        QTest::newRow("insert at caret") << hex("a1") << "caret 0; insert <b>" << hex("3c623ea1");
        QTest::newRow("cut and paste") << hex("80004142ff") << "select 0 2; cut; caret 2; paste" << hex("41428000ff");
        QTest::newRow("copy and paste") << hex("c300") << "select 0 2; copy; caret 2; paste" << hex("c300c300");
        QTest::newRow("undo a join") << hex("61c30d0a80") << "caret 2; Delete; undo" << hex("61c30d0a80");
        QTest::newRow("redo a join") << hex("61c30d0a80") << "caret 2; Delete; undo; redo" << hex("61c380");
        QTest::newRow("code of U+10FFFF") << hex("e3329a35") << "caret 1; Delete" << hex("e39a35");
        QTest::newRow("code of U+FFFF") << hex("8431a439") << "caret 2; Backspace" << hex("84a439");
    }

    void edits()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, script);
        QFETCH(QByteArray, saved);
        SourceEditor e;
        e.setDocumentBytes(file);
        QCOMPARE(e.documentBytes(), file);
        for (const QString &step : script.split(QStringLiteral("; "))) {
            const QStringList w = step.split(QLatin1Char(' '));
            if (w[0] == QLatin1String("caret"))
                caretAt(e, w[1].toInt());
            else if (w[0] == QLatin1String("select"))
                selectChars(e, w[1].toInt(), w[2].toInt());
            else if (w[0] == QLatin1String("type"))
                type(e, w[1]);
            else if (w[0] == QLatin1String("insert"))
                insertAtCaret(e, w[1]);
            else if (w[0] == QLatin1String("Delete"))
                QTest::keyClick(&e, Qt::Key_Delete);
            else if (w[0] == QLatin1String("Backspace"))
                QTest::keyClick(&e, Qt::Key_Backspace);
            else if (w[0] == QLatin1String("Enter"))
                QTest::keyClick(&e, Qt::Key_Return);
            else if (w[0] == QLatin1String("cut"))
                e.cut();
            else if (w[0] == QLatin1String("copy"))
                e.copy();
            else if (w[0] == QLatin1String("paste"))
                e.paste();
            else if (w[0] == QLatin1String("undo"))
                e.undo();
            else if (w[0] == QLatin1String("redo"))
                e.redo();
            else
                QFAIL(qPrintable(step));
        }
        QCOMPARE(e.documentBytes().toHex(' '), saved.toHex(' '));
        QCOMPARE(e.documentLength(), saved.size());
    }

    // The one road in: every way text enters the document x the characters the code page holds
    // otherwise than as their UTF-8. Each way puts its piece in front of a stray byte pair
    // (80 FF), which must stay as it is. Ways that hand in Unicode text (a person, an input tool,
    // another program) give the character's GB18030 code; a stray byte cannot be text, so they
    // get what one is as text (U+FFFD). Ways that move this program's own bytes (its clipboard,
    // its drags, a search's capture) give back exactly the bytes.
    void oneRoad_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QByteArray>("saved");
        const char32_t reserved = 0x10FE80, fourByte = 0x20000;
        const struct {
            const char *name;
            QString text;
            QByteArray textBytes; // what the text is saved as
            QByteArray held;      // the same piece as a document holds it
        } cases[] = {
            {"NUL", QString(QChar(0)), hex("00"), hex("00")},
            {"stray byte", QStringLiteral("\uFFFD"), hex("8431a437"), hex("80")},
            {"reserved range", QString::fromUcs4(&reserved, 1), hex("e331f232"), hex("e331f232")},
            {"lone surrogate", QString(QChar(0xD800)), hex("8431a437"), hex("8431a437")},
            {"four-byte character", QString::fromUcs4(&fourByte, 1), hex("95328236"), hex("95328236")},
        };
        const char *textWays[] = {
            "typing",     "input method", "InsertAtCaret", "accessibility insert", "accessibility replace",
            "paste text", "drop text",    "replace"};
        const char *byteWays[] = {"paste", "drop", "delete then paste", "replace capture"};
        for (const auto &c : cases) {
            for (const char *way : textWays)
                QTest::addRow("%s, %s", way, c.name)
                    << QString::fromUtf8(way) << c.text << c.held << c.textBytes + hex("80ff");
            for (const char *way : byteWays)
                QTest::addRow("%s, %s", way, c.name)
                    << QString::fromUtf8(way) << c.text << c.held << c.held + hex("80ff");
        }
    }

    void oneRoad()
    {
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(QByteArray, held);
        QFETCH(QByteArray, saved);
        SourceEditor e;
        e.resize(400, 200);
        e.setDocumentBytes(hex("80ff"));
        caretAt(e, 0);
        QAccessibleEditableTextInterface *accessible =
            QAccessible::queryAccessibleInterface(&e)->editableTextInterface();
        if (way == QLatin1String("typing")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
            QApplication::sendEvent(&e, &press);
        } else if (way == QLatin1String("input method")) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(&e, &commit);
        } else if (way == QLatin1String("InsertAtCaret")) {
            insertAtCaret(e, text);
        } else if (way == QLatin1String("accessibility insert")) {
            accessible->insertText(0, text);
        } else if (way == QLatin1String("accessibility replace")) {
            insertAtCaret(e, QStringLiteral("y"));
            accessible->replaceText(0, 1, text);
        } else if (way == QLatin1String("paste text")) {
            QApplication::clipboard()->setText(text);
            e.paste();
        } else if (way == QLatin1String("drop text")) {
            QMimeData mime;
            mime.setText(text);
            drop(e, &mime);
        } else if (way == QLatin1String("replace")) {
            insertAtCaret(e, QStringLiteral("y"));
            replaceAll(e, QStringLiteral("y"), text, false);
        } else if (way == QLatin1String("paste")) {
            QApplication::clipboard()->setMimeData(copiedFromEditor(held));
            e.paste();
        } else if (way == QLatin1String("drop")) {
            std::unique_ptr<QMimeData> mime(copiedFromEditor(held));
            drop(e, mime.get());
        } else if (way == QLatin1String("delete then paste")) {
            QApplication::clipboard()->setMimeData(copiedFromEditor(held));
            insertAtCaret(e, QStringLiteral("y"));
            selectChars(e, 0, 1);
            e.deleteSelection();
            e.paste();
        } else if (way == QLatin1String("replace capture")) {
            e.setDocumentBytes("<" + held + ">" + hex("80ff"));
            replaceAll(e, QStringLiteral("<(.*)>"), QStringLiteral("\\1"), true);
        }
        QCOMPARE(e.documentBytes().toHex(' '), saved.toHex(' '));
    }

    // What goes out to other programs is text (a stray byte as U+FFFD); what comes in from them
    // is their text, a character of the stray range included; a drop is the same.
    void otherPrograms()
    {
        SourceEditor e;
        e.setDocumentBytes(hex("41c30042"));
        e.selectAll();
        e.copy();
        QCOMPARE(QApplication::clipboard()->text(),
                 QString(QStringLiteral("A\uFFFD") + QChar(0) + QStringLiteral("B")));

        const char32_t last = 0x10FFFF;
        const QString foreign = QStringLiteral("中\u00C0") + QString::fromUcs4(&last, 1);
        QApplication::clipboard()->setText(foreign);
        e.setDocumentBytes(QByteArray());
        e.paste();
        QCOMPARE(e.documentBytes().toHex(' '), codepage::toGb(foreign).toHex(' '));

        e.setDocumentBytes(hex("80"));
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("中"));
        drop(e, mime);
        QCOMPARE(e.documentBytes().toHex(' '), hex("d6d080").toHex(' '));
        delete mime;

        // Exact bytes from this program's editor, dropped: they arrive unchanged.
        SourceEditor source;
        source.setDocumentBytes(hex("ff000ac3"));
        source.selectAll();
        source.copy();
        e.setDocumentBytes(hex("41"));
        auto *exact = new QMimeData;
        for (const QString &format : QApplication::clipboard()->mimeData()->formats())
            exact->setData(format, QApplication::clipboard()->mimeData()->data(format));
        drop(e, exact);
        QCOMPARE(e.documentBytes().toHex(' '), hex("ff000ac341").toHex(' '));
        delete exact;

        // Bytes under this program's format that are not what an editor holds are not taken.
        auto *forged = new QMimeData;
        forged->setText(QStringLiteral("t"));
        forged->setData(QStringLiteral("application/x-quillora-editor-bytes"), hex("c3"));
        QApplication::clipboard()->setMimeData(forged);
        e.setDocumentBytes(QByteArray());
        e.paste();
        QCOMPARE(e.documentBytes(), QByteArray("t"));
    }

    // New and open forget the history: undo cannot bring the old document back.
    void freshHistory()
    {
        SourceEditor e;
        e.setDocumentBytes("old");
        type(e, QStringLiteral("x"));
        e.setDocumentBytes("new");
        e.startNewHistory();
        QVERIFY(!e.isUndoAvailable());
        e.undo();
        QCOMPARE(e.documentBytes(), QByteArray("new"));
        QVERIFY(!e.isModified());
    }

    // A change set around stray bytes: its replacements, given in any order, are one change and
    // one undo step; the bytes beside them stay exactly what they were.
    void changeSetIsOneStep()
    {
        SourceEditor e;
        const QByteArray page = hex("3c61206869643d2231223ed6d0813c2f613e"); // <a hid="1">, 中, a stray 81, </a>
        e.setDocumentBytes(page);
        const QByteArray form = e.editorForm();
        text::ChangeSet change;
        change.replace(form.lastIndexOf('a'), form.lastIndexOf('a') + 1, "b");
        change.replace(1, 2, "b");
        change.replace(8, 9, e.editorBytes(QStringLiteral("二")));
        QSignalSpy changed(&e, &SourceEditor::documentChanged);
        change.applyTo(e.document());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(e.documentBytes(), hex("3c62206869643d22b6fe223ed6d0813c2f623e"));
        e.undo();
        QCOMPARE(e.documentBytes(), page);
        QVERIFY(!e.isUndoAvailable());
    }

    // Random files (stray bytes, zero bytes, CR/LF, Chinese, four-byte codes) x random edit
    // scripts, against a model that holds each character's bytes: after every step the saved
    // bytes are exactly the model's, and undo/redo only ever return to bytes seen before. In
    // either code page of a document.
    void randomEditsKeepEveryByte_data()
    {
        QTest::addColumn<codepage::Encoding>("encoding");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("GB18030") << codepage::Encoding::Gb18030
                                 << QList<QByteArray>{hex("80"),
                                                      hex("ff"),
                                                      hex("c3"),
                                                      hex("d6"),
                                                      hex("81"),
                                                      hex("00"),
                                                      hex("0d"),
                                                      hex("0a"),
                                                      hex("0d0a"),
                                                      hex("d6d0"),
                                                      hex("b0a1"),
                                                      hex("81308130"),
                                                      hex("e3329a35"),
                                                      hex("e331f232"),
                                                      hex("8431a439"),
                                                      hex("95329031"),
                                                      "a",
                                                      "<p>",
                                                      " ",
                                                      hex("8130"),
                                                      hex("fe39")};
        // Valid UTF-8 beside overlongs, surrogates, truncated sequences, stray continuation bytes,
        // a byte-order mark and the codes the editor holds as bytes.
        QTest::newRow("UTF-8") << codepage::Encoding::Utf8
                               << QList<QByteArray>{hex("80"),     hex("bf"),     hex("ff"),     hex("c3"),
                                                    hex("e4b8"),   hex("00"),     hex("0d"),     hex("0a"),
                                                    hex("0d0a"),   hex("e4b8ad"), hex("c3a9"),   hex("f09f9880"),
                                                    hex("c0af"),   hex("eda080"), hex("efbfbf"), hex("f48fba80"),
                                                    hex("efbbbf"), "a",           "<p>",         " "};
    }
    void randomEditsKeepEveryByte()
    {
        QFETCH(codepage::Encoding, encoding);
        QFETCH(QList<QByteArray>, pieces);
        QRandomGenerator rng(20261213);
        const QStringList typed = {QStringLiteral("a"), QStringLiteral("中"), QStringLiteral("<"), QStringLiteral(" "),
                                   QStringLiteral("文")};
        for (int file = 0; file < 40; ++file) {
            QByteArray bytes;
            const int n = rng.bounded(1, 30);
            for (int i = 0; i < n; ++i)
                bytes += pieces[rng.bounded(pieces.size())];
            SourceEditor e;
            e.setDocumentBytes(bytes, encoding);
            e.startNewHistory();
            QList<QByteArray> model = characterBytes(e);
            QCOMPARE(model.join(), bytes); // the characters partition the file
            QList<QByteArray> clipboard;
            QList<QByteArray> seen = {bytes};
            QString log;

            // Character positions where the caret may stand (never inside CR LF).
            auto place = [&](int i) {
                while (i > 0 && i < model.size() && model[i - 1] == "\r" && model[i] == "\n")
                    --i;
                return i;
            };
            for (int step = 0; step < 40; ++step) {
                const int op = rng.bounded(9);
                const int at = place(rng.bounded(int(model.size()) + 1));
                caretAt(e, at);
                switch (op) {
                case 0: { // Delete: CR LF goes as one
                    log += QStringLiteral("Delete@%1 ").arg(at);
                    QTest::keyClick(&e, Qt::Key_Delete);
                    if (at < model.size()) {
                        const int count = model[at] == "\r" && at + 1 < model.size() && model[at + 1] == "\n" ? 2 : 1;
                        model.remove(at, count);
                    }
                    break;
                }
                case 1: { // Backspace
                    log += QStringLiteral("Backspace@%1 ").arg(at);
                    QTest::keyClick(&e, Qt::Key_Backspace);
                    if (at > 0) {
                        const int count = model[at - 1] == "\n" && at >= 2 && model[at - 2] == "\r" ? 2 : 1;
                        model.remove(at - count, count);
                    }
                    break;
                }
                case 2: { // type
                    const QString text = typed[rng.bounded(typed.size())];
                    log += QStringLiteral("type%1@%2 ").arg(text).arg(at);
                    type(e, text);
                    const QByteArray held = codepage::fromText(text, encoding);
                    model.insert(at, codepage::fromEditor(encoding, held.constData(), held.size()));
                    break;
                }
                case 3: { // Enter
                    log += QStringLiteral("Enter@%1 ").arg(at);
                    QTest::keyClick(&e, Qt::Key_Return);
                    model.insert(at, "\n");
                    model.insert(at, "\r");
                    break;
                }
                case 4:
                case 5: { // cut or copy a range
                    const int to = place(rng.bounded(at, int(model.size()) + 1));
                    if (to == at)
                        break;
                    selectChars(e, at, to);
                    clipboard = model.mid(at, to - at);
                    if (op == 4) {
                        log += QStringLiteral("cut%1-%2 ").arg(at).arg(to);
                        e.cut();
                        model.remove(at, to - at);
                    } else {
                        log += QStringLiteral("copy%1-%2 ").arg(at).arg(to);
                        e.copy();
                    }
                    break;
                }
                case 6: // paste, from the menu or by the keyboard
                    if (clipboard.isEmpty())
                        break;
                    log += QStringLiteral("paste@%1 ").arg(at);
                    if (rng.bounded(2))
                        e.paste();
                    else
                        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
                    for (int k = clipboard.size() - 1; k >= 0; --k)
                        model.insert(at, clipboard[k]);
                    break;
                case 7: // InsertAtCaret
                    log += QStringLiteral("insert@%1 ").arg(at);
                    insertAtCaret(e, QStringLiteral("<b>"));
                    model.insert(at, ">");
                    model.insert(at, "b");
                    model.insert(at, "<");
                    break;
                case 8: { // undo or redo: back to bytes seen before
                    const bool undo = rng.bounded(2) == 0;
                    log += undo ? QStringLiteral("undo ") : QStringLiteral("redo ");
                    undo ? e.undo() : e.redo();
                    const QByteArray now = e.documentBytes();
                    QVERIFY2(seen.contains(now),
                             qPrintable(log + QStringLiteral(": ") + QString::fromLatin1(now.toHex(' '))));
                    model = characterBytes(e);
                    break;
                }
                }
                const QByteArray now = e.documentBytes();
                QVERIFY2(now == model.join(), qPrintable(QStringLiteral("file %1 from %2, %3\n got %4\nwant %5")
                                                             .arg(file)
                                                             .arg(QString::fromLatin1(bytes.toHex(' ')), log,
                                                                  QString::fromLatin1(now.toHex(' ')),
                                                                  QString::fromLatin1(model.join().toHex(' ')))));
                QCOMPARE(e.documentLength(), now.size());
                if (!seen.contains(now))
                    seen << now;
            }
        }
    }
};

QTEST_MAIN(TestEditorBytes)
#include "test_editor_bytes.moc"
