// Documents: the three templates, the question before discarding, open and save through
// the shared FileDialog, byte-exact files both ways, and the failures of reading and writing.
#include "EditorInput.h"
#include "app/AppFixture.h"
#include "document/DocumentFile.h"
#include "editor/SourceEditor.h"
#include "preview/PreviewNotices.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Four pairs of label and pattern, eight fields in one string. The scripted platform records it
// whole inside each open or save call, so a change of one pattern or of their order fails the
// comparisons below.
const QString Filter = QStringLiteral("*.html|*.html|*.asp|*.asp|*.css|*.css|*.*|*.*");
// The recorded form of the question before discarding: the kind of call, the title and the text,
// joined by colons.
const QString Question = QStringLiteral("ask:询问:文件已经被修改，是否保存？");

// Looks for a call of one kind, such as "save:" or "error:", wherever it stands in the record. A
// prefix is enough because the filter, file name or message follows the kind.
bool hasCallStarting(const ScriptedPlatform &p, const QString &prefix)
{
    for (const QString &c : p.calls)
        if (c.startsWith(prefix))
            return true;
    return false;
}

} // namespace

// Drives the real main window through its menus while a scripted platform stands in for the
// dialogs. A test queues answers and file names first, triggers a command, then compares the
// recorded calls, the editor's bytes and the files on disk. An empty file queue acts as a
// cancelled dialog. Files in the scratch folder can outlast one data row, so tests remove or
// overwrite what they are about to check.
class TestDocuments : public QObject, WindowFixture {
    Q_OBJECT

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // 打开 of file, answering No to saving the text that was there.
    void openDiscarding(const QString &file)
    {
        // Both queues must be filled before the command, which runs to its end inside trigger. The
        // No is used only if the document is modified; on a fresh window no question comes and it
        // stays queued for the next one.
        m_platform.answers.enqueue(Platform::Answer::No);
        m_platform.files.enqueue(file);
        trigger(window(), "文件 > 打开");
    }

    // A folder, a pipe and a sparse file over the size limit, under names a user might pick.
    void makeSpecialFiles()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("folder.html"));
        // mkfifo fails on a name that exists, and this helper runs again for each data row, so a
        // pipe made earlier is kept.
        if (!QFileInfo::exists(path(QStringLiteral("pipe.html"))))
            QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.html"))).constData(), 0600), 0);
        QFile huge(path(QStringLiteral("huge.html")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused. Resizing sets the
        // length without writing that much data.
        QVERIFY(huge.resize(document::MaxDocumentBytes + 1));
    }

private slots:
    // Runs before each data row, not just each test function, so every row begins with a new
    // window and an unmodified document.
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    void newDocumentTemplates_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("expected");
        // The size as the status panel rounds it: 245 / 1024 = 0.239 gives 0.24k, 8 / 1024 = 0.008
        // gives 0.01k, 33 / 1024 = 0.032 gives 0.03k.
        QTest::addColumn<QString>("panel7");
        QTest::addColumn<int>("changes"); // EditorTextChanged runs: the clearing (if any) and one per piece
        const QByteArray html = "<html>\r\n<head>\r\n"
                                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
                                "<meta name=\"GENERATOR\" content=\"e\">\r\n"
                                "<meta http-equiv=\"ProgId\" content=\"e.Editor.Document\">\r\n"
                                "<title>New Page 1</title>\r\n</head>\r\n\r\n<body>\r\n\r\n</body>\r\n</html>\r\n";
        const QByteArray asp = "<%\r\n\r\n%>";
        const QByteArray css = "<Style Type=text/css>\r\n\r\n</Style>";
        // 13 changes are one for the clearing and twelve for the pieces, as many as the template
        // has lines. The asp and css templates have three pieces each, hence 4.
        QTest::newRow("html") << QByteArray("文件 > 新建 > 新建html文件") << QByteArray("old \xd6\xd0") << html
                              << "0.24k" << 13;
        QTest::newRow("asp") << QByteArray("文件 > 新建 > 新建asp文件") << QByteArray("old") << asp << "0.01k" << 4;
        QTest::newRow("css") << QByteArray("文件 > 新建 > 新建css文件") << QByteArray("old") << css << "0.03k" << 4;
        // Clearing an empty editor reports no change, which leaves the three pieces. The question
        // is still expected in this row: setting the bytes counts as a modification even when they
        // are empty.
        QTest::newRow("asp, empty editor")
            << QByteArray("文件 > 新建 > 新建asp文件") << QByteArray() << asp << "0.01k" << 3;
    }
    void newDocumentTemplates()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, expected);
        QFETCH(QString, panel7);
        QFETCH(int, changes);
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        SourceEditor *ed = w.sourceEditor();
        ed->setDocumentBytes(before);
        // With the first character selected, a template that merely replaced the selection would
        // leave the rest of the old text behind and fail the byte comparison.
        ed->SendScintilla(QsciScintilla::SCI_SETSEL, 0L, 1L); // a selection is not kept
        platform.answers.enqueue(Platform::Answer::No);
        // The spy starts after the old text is in place; started earlier it would count that
        // change too and every expected number would be off.
        QSignalSpy changed(ed, &SourceEditor::documentChanged);

        trigger(w, QString::fromUtf8(command));

        QCOMPARE(ed->documentBytes(), expected);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(panel(w, 7), panel7);
        // The caret stands at the end of the template, nothing selected.
        QCOMPARE(ed->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), ed->SendScintilla(QsciScintilla::SCI_GETLENGTH));
        QCOMPARE(ed->selectionLength(), 0);
        // The preview is rewritten on each change, so after the last piece it must hold the
        // complete template, byte for byte.
        QCOMPARE(readFile(QStringLiteral("browse.htm")), expected);
        // Comparing the whole list also proves that no file dialog and no error message appeared.
        QCOMPARE(platform.calls, QStringList{Question});
    }

    // The panel cannot tell sizes apart that round alike: 0.24k stands for anything from 241 to
    // 250 bytes. The exact counts are therefore checked on the document itself.
    void sizesOfTemplates()
    {
        // The byte counts that the status panel rounds.
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        const QList<std::pair<const char *, int>> sizes = {
            {"文件 > 新建 > 新建html文件", 245}, {"文件 > 新建 > 新建asp文件", 8}, {"文件 > 新建 > 新建css文件", 33}};
        for (const auto &[command, size] : sizes) {
            // The first command meets an unmodified document and asks nothing, so its No waits and
            // answers the second command's question. One answer per round is still enough, and one
            // is left over at the end.
            platform.answers.enqueue(Platform::Answer::No);
            trigger(w, command);
            QCOMPARE(w.sourceEditor()->documentBytes().size(), size);
        }
    }

    // Yes/No/Cancel on new, open and close; Yes saves first and goes on only when the save
    // really wrote the file.
    void confirmDiscard_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Platform::Answer>("answer");
        QTest::addColumn<QString>("saveTo"); // "" cancels the save dialog; "missing/..." fails to write
        QTest::addColumn<bool>("goesOn");
        using A = Platform::Answer;
        // The folder "missing" is not there, so choosing the second name makes the write fail
        // after the dialog was confirmed.
        const QString ok = QStringLiteral("saved.html"), bad = QStringLiteral("missing/saved.html");
        QTest::newRow("new: cancel") << "new" << A::Cancel << QString() << false;
        QTest::newRow("new: no") << "new" << A::No << QString() << true;
        QTest::newRow("new: yes, saved") << "new" << A::Yes << ok << true;
        QTest::newRow("new: yes, save cancelled") << "new" << A::Yes << QString() << false;
        QTest::newRow("new: yes, write fails") << "new" << A::Yes << bad << false;
        QTest::newRow("open: cancel") << "open" << A::Cancel << QString() << false;
        QTest::newRow("open: no") << "open" << A::No << QString() << true;
        QTest::newRow("open: yes, saved") << "open" << A::Yes << ok << true;
        QTest::newRow("open: yes, save cancelled") << "open" << A::Yes << QString() << false;
        QTest::newRow("close: cancel") << "close" << A::Cancel << QString() << false;
        QTest::newRow("close: no") << "close" << A::No << QString() << true;
        QTest::newRow("close: yes, saved") << "close" << A::Yes << ok << true;
        QTest::newRow("close: yes, save cancelled") << "close" << A::Yes << QString() << false;
        QTest::newRow("close: yes, write fails") << "close" << A::Yes << bad << false;
    }
    void confirmDiscard()
    {
        QFETCH(QString, command);
        QFETCH(Platform::Answer, answer);
        QFETCH(QString, saveTo);
        QFETCH(bool, goesOn);
        // An earlier row may have written this file, and its existence is what later tells whether
        // this row saved.
        QFile::remove(path(QStringLiteral("saved.html")));
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        SourceEditor *ed = w.sourceEditor();
        const QByteArray old = "old text \xd6\xd0\xce\xc4\r\n";
        ed->setDocumentBytes(old);
        // The question depends on this flag; setting the editor's bytes is enough to raise it.
        QCOMPARE(w.document().DocumentModified(), 1);
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        // Recognisable leftovers in the shared dialog state. Kind Font would be overwritten by any
        // open or save dialog, and the name must turn up as the proposal of the save dialog.
        // Together with the clipboard text they show whether Cancel touched anything.
        w.fileDialog().kind = FileDialogState::Kind::Font;
        w.fileDialog().fileName = QStringLiteral("earlier.html");
        platform.answers.enqueue(answer);
        // Without a queued name the scripted save dialog counts as cancelled, which is how the
        // "save cancelled" rows work.
        if (!saveTo.isEmpty())
            platform.files.enqueue(path(saveTo));

        if (command == QLatin1String("new"))
            trigger(w, "文件 > 新建 > 新建asp文件");
        else if (command == QLatin1String("open"))
            trigger(w, "文件 > 打开"); // the open dialog itself is cancelled
        else
            QCOMPARE(w.close(), goesOn);

        QCOMPARE(platform.calls.value(0), Question);
        // The save dialog appears exactly when the answer was Yes; No must go on without it.
        QCOMPARE(hasCallStarting(platform, QStringLiteral("save:")), answer == Platform::Answer::Yes);
        // The save must come directly after the question. value() gives an empty string when there
        // is no second call, so the comparison fails instead of reading past the end.
        if (answer == Platform::Answer::Yes)
            QCOMPARE(platform.calls.value(1), QStringLiteral("save:%1:earlier.html").arg(Filter));
        QCOMPARE(hasCallStarting(platform, QStringLiteral("error:")), saveTo.startsWith(QLatin1String("missing")));
        QCOMPARE(QFile::exists(path(QStringLiteral("saved.html"))), saveTo == QLatin1String("saved.html"));
        if (saveTo == QLatin1String("saved.html"))
            QCOMPARE(readFile(path(saveTo)), old);

        // Only "new" ever changes the text. For "open" the file dialog is cancelled even when the
        // command goes on, and closing leaves the editor's content alone, so the old bytes must
        // still be there.
        if (command == QLatin1String("new"))
            QCOMPARE(ed->documentBytes(), goesOn ? QByteArray("<%\r\n\r\n%>") : old);
        else
            QCOMPARE(ed->documentBytes(), old);
        QCOMPARE(hasCallStarting(platform, QStringLiteral("open:")), command == QLatin1String("open") && goesOn);
        // The window disappears in one case only, a close that was allowed to go on.
        QCOMPARE(w.isVisible(), !(command == QLatin1String("close") && goesOn));
        // Still 1 in every row: a successful save does not reset the flag, and writing a new
        // template is itself a change.
        QCOMPARE(w.document().DocumentModified(), 1);
        // Cancel must stop everything at once: the question is the only call, and the dialog state
        // and clipboard set above are as they were.
        if (answer == Platform::Answer::Cancel) {
            QCOMPARE(platform.calls.size(), 1);
            QCOMPARE(w.fileDialog().kind, FileDialogState::Kind::Font);
            QCOMPARE(w.fileDialog().fileName, QStringLiteral("earlier.html"));
            QCOMPARE(w.fileDialog().filter, Filter);
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clip"));
        }
    }

    void askedOnlyOnceModifiedAndStillAfterSave()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        trigger(w, "文件 > 新建 > 新建css文件"); // nothing changed yet: no question
        QVERIFY(platform.calls.isEmpty());
        // The empty document became modified by the template going in, so the next command has
        // something to ask about.
        QCOMPARE(w.document().DocumentModified(), 1);
        platform.files.enqueue(path(QStringLiteral("style.css")));
        trigger(w, "文件 > 保存");
        QCOMPARE(w.document().DocumentModified(), 1); // saving does not clear it
        platform.answers.enqueue(Platform::Answer::Cancel);
        trigger(w, "文件 > 新建 > 新建html文件");
        QCOMPARE(platform.calls.last(), Question);
        // The cancelled command must stop before the clearing, so the css template is whole.
        QCOMPARE(w.sourceEditor()->documentBytes(), QByteArray("<Style Type=text/css>\r\n\r\n</Style>"));
    }

    // The real message box: text, title, the three buttons and the question icon; closing it
    // with Escape is Cancel.
    void questionBox_data()
    {
        QTest::addColumn<int>("press"); // a QMessageBox::StandardButton, or 0 for Escape
        QTest::addColumn<Platform::Answer>("expected");
        QTest::newRow("yes") << int(QMessageBox::Yes) << Platform::Answer::Yes;
        QTest::newRow("no") << int(QMessageBox::No) << Platform::Answer::No;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << Platform::Answer::Cancel;
        QTest::newRow("escape") << 0 << Platform::Answer::Cancel;
    }
    void questionBox()
    {
        QFETCH(int, press);
        QFETCH(Platform::Answer, expected);
        QtPlatform platform;
        QWidget parent;
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        // askYesNoCancel blocks in the message box's own event loop, so the timer has to be set
        // before the call; it fires inside that loop once the box is up.
        QTimer::singleShot(0, &parent, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The values are copied out and compared after the box has closed. A failing QCOMPARE
            // in here would only return from the lambda and leave the modal box waiting.
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->standardButtons();
            // 0 is no real button, so it can stand for the Escape key.
            if (press)
                box->button(QMessageBox::StandardButton(press))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const Platform::Answer answer =
            platform.askYesNoCancel(&parent, QStringLiteral("询问"), QStringLiteral("文件已经被修改，是否保存？"));
        QCOMPARE(text, QStringLiteral("文件已经被修改，是否保存？"));
        QCOMPARE(title, QStringLiteral("询问"));
        QCOMPARE(icon, QMessageBox::Question);
        // The buttons are a set of flags: this checks which ones are offered, not their order.
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(answer, expected);
    }

    // The name in the shared dialog: open leaves the chosen one, save clears it (also when
    // cancelled); a cancelled dialog changes and writes nothing.
    void fileNameLife()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        SourceEditor *ed = w.sourceEditor();
        const QString a = path(QStringLiteral("a.html")), b = path(QStringLiteral("b.asp"));
        // Removed first so that its content further down can only come from this test's save.
        QFile::remove(b);
        writeFile(a, "<p>a</p>\r\n");
        // The filter is already set before any dialog has been opened.
        QCOMPARE(w.fileDialog().filter, Filter);

        platform.files.enqueue(a);
        trigger(w, "文件 > 打开");
        // The record ends right after the last colon because no name has been chosen yet; the next
        // open shows the chosen path there.
        QCOMPARE(platform.calls.last(), QStringLiteral("open:%1:").arg(Filter));
        QCOMPARE(w.fileDialog().kind, FileDialogState::Kind::Open);
        QCOMPARE(w.fileDialog().fileName, a);
        QCOMPARE(ed->documentBytes(), QByteArray("<p>a</p>\r\n"));

        // A cancelled open proposes the same name and changes nothing.
        platform.answers.enqueue(Platform::Answer::No);
        trigger(w, "文件 > 打开");
        QCOMPARE(platform.calls.last(), QStringLiteral("open:%1:%2").arg(Filter, a));
        QCOMPARE(w.fileDialog().fileName, a);
        QCOMPARE(ed->documentBytes(), QByteArray("<p>a</p>\r\n"));

        insertAtCaret(*ed, QStringLiteral("<b>加</b>"));
        platform.files.enqueue(a); // the proposed name, confirmed
        trigger(w, "文件 > 保存");
        // The dialog still receives the name as its proposal; clearing happens after that.
        // Clearing earlier would make this record end in an empty name.
        QCOMPARE(platform.calls.last(), QStringLiteral("save:%1:%2").arg(Filter, a));
        QCOMPARE(w.fileDialog().kind, FileDialogState::Kind::Save);
        QCOMPARE(w.fileDialog().fileName, QString());
        QCOMPARE(readFile(a), ed->documentBytes());
        QCOMPARE(readFile(a), QByteArray("<b>\xbc\xd3</b><p>a</p>\r\n")); // typed at the caret, which opening put first

        // The next save starts empty; a cancel writes nothing.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        // Makes the editor differ from a.html, so a save that wrote despite the cancelled dialog
        // would show in the file.
        insertAtCaret(*ed, QStringLiteral("more"));
        trigger(w, "文件 > 另存为");
        QCOMPARE(platform.calls.last(), QStringLiteral("save:%1:").arg(Filter));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        QVERIFY(!readFile(a).endsWith("more"));

        platform.files.enqueue(b);
        trigger(w, "文件 > 另存为");
        QCOMPARE(platform.calls.last(), QStringLiteral("save:%1:").arg(Filter));
        QCOMPARE(readFile(b), ed->documentBytes());
        QVERIFY(!hasCallStarting(platform, QStringLiteral("error:")));
        // The title carries no file name, even after opening and saving.
        QCOMPARE(w.windowTitle(), QStringLiteral("Quillora"));
    }

    // Open then save gives back the very same bytes.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QByteArray("<p>a</p>\r\n<p>b</p>\r\n");
        QTest::newRow("LF only") << QByteArray("a\nb\n\n");
        // A carriage return alone must not be turned into a line feed or a CR LF pair; the next
        // row mixes all the kinds, including LF directly before CR.
        QTest::newRow("lone CR") << QByteArray("a\rb\r\rc\r");
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd\n\re");
        QTest::newRow("GB18030 two-byte") << QByteArray("\xd6\xd0\xce\xc4\xa1\xa3<br>\xbc\xd3");
        // The second and fourth bytes of a four-byte character lie in the range of the ASCII
        // digits, so treating them as separate characters would be an easy way to damage the text.
        QTest::newRow("GB18030 four-byte") << QByteArray("x\x81\x30\x84\x38y\x95\x32\x82\x36z");
        // The literal is split because a hex escape takes every hex digit that follows: "\x80b"
        // would be read as one escape, not as the byte 80 and the letter b.
        QTest::newRow("stray 80 and FF") << QByteArray("a\x80"
                                                       "b\xff"
                                                       "c\x80\xff");
        // A lead byte followed by something that cannot complete it: the A and the CR LF must
        // survive as themselves, not be swallowed into a character.
        QTest::newRow("lead byte then ASCII") << QByteArray("\xd6"
                                                            "A\xd6\r\n");
        QTest::newRow("lead byte at end") << QByteArray("abc\xd6");
        QTest::newRow("cut four-byte at end") << QByteArray("abc\x81\x30\x84");
        QTest::newRow("UTF-8 BOM bytes") << QByteArray("\xef\xbb\xbf<html>");
        // The length is given because the constructor would otherwise stop at the first zero byte
        // and the row would hold just "A".
        QTest::newRow("zero bytes") << QByteArray("A\0B\0\0C", 6);
        QTest::newRow("zero byte only") << QByteArray(1, '\0');
        QTest::newRow("empty file") << QByteArray();
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        const QString in = path(QStringLiteral("in.html")), out = path(QStringLiteral("out.html"));
        writeFile(in, bytes);
        QFile::remove(out);
        // The text makes the document modified, so the queued No is used up, and an open that did
        // nothing would be noticed, above all in the empty-file row.
        w.document().InsertAtCaret(QStringLiteral("replaced"));
        openDiscarding(in);
        QCOMPARE(w.sourceEditor()->documentBytes(), bytes);
        // The length counts bytes in the document's encoding, not editor positions: 中 is two bytes
        // in GB18030 but three in the editor's UTF-8.
        QCOMPARE(w.sourceEditor()->documentLength(), bytes.size());
        QCOMPARE(readFile(QStringLiteral("browse.htm")), bytes);
        platform.files.enqueue(out);
        trigger(w, "文件 > 保存");
        QCOMPARE(readFile(out), bytes);
        QVERIFY(!hasCallStarting(platform, QStringLiteral("error:")));
    }

    // A file that cannot be read: a message naming it, the editor as it was.
    void unreadableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a directory") << QStringLiteral("folder.html");
        QTest::newRow("does not exist") << QStringLiteral("nowhere.html");
        // Opening a pipe for reading normally blocks until something opens it for writing, so this
        // row would hang if the file were simply opened and read.
        QTest::newRow("a pipe with no writer") << QStringLiteral("pipe.html");
        QTest::newRow("over the size limit") << QStringLiteral("huge.html");
    }
    void unreadableFile()
    {
        QFETCH(QString, name);
        makeSpecialFiles();
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        const QByteArray keep = "keep \xd6\xd0";
        // Gives the failed open something to lose, and fills the preview file that must also stay
        // the same.
        w.sourceEditor()->setDocumentBytes(keep);
        openDiscarding(path(name));
        QCOMPARE(w.sourceEditor()->documentBytes(), keep);
        QCOMPARE(readFile(QStringLiteral("browse.htm")), keep);
        const QString error = platform.calls.last();
        QVERIFY2(error.startsWith(QStringLiteral("error:")), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path(name))), qPrintable(error));
        // Takes what follows the last full-width colon, the place of the reason, which must not be
        // blank.
        QVERIFY2(!error.section(QStringLiteral("："), -1).trimmed().isEmpty(), qPrintable(error));
    }

    // A write that fails: a message naming the file and the reason, the document kept, the
    // name cleared, and nothing left behind.
    void failedSave_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder does not exist") << QStringLiteral("missing/out.html");
        QTest::newRow("target is a directory") << QStringLiteral("folder.html");
        QTest::newRow("target is a pipe") << QStringLiteral("pipe.html");
    }
    void failedSave()
    {
        QFETCH(QString, target);
        makeSpecialFiles();
        const QString full = QDir::isAbsolutePath(target) ? target : path(target);
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        const QByteArray doc = "<p>\xd6\xd0</p>\r\n";
        w.sourceEditor()->setDocumentBytes(doc);
        // Listed once the special files and the document are in place, so only the save can make a
        // difference. Hidden entries are included to catch a temporary file left behind.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        w.fileDialog().fileName = QStringLiteral("proposed.html");
        platform.files.enqueue(full);
        trigger(w, "文件 > 保存");
        const QString error = platform.calls.last();
        QVERIFY2(error.startsWith(QStringLiteral("error:")), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(full)), qPrintable(error));
        QVERIFY2(!error.section(QStringLiteral("："), -1).trimmed().isEmpty(), qPrintable(error));
        QCOMPARE(w.sourceEditor()->documentBytes(), doc);
        // The proposed name is cleared although nothing was saved, just as after a cancelled or
        // successful save.
        QCOMPARE(w.fileDialog().fileName, QString());
        // A missing path, a folder and a pipe are all not regular files. A save that replaced the
        // pipe with an ordinary file would be caught here.
        QVERIFY(!QFileInfo(full).isFile() || full.endsWith(QStringLiteral("huge.html")));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QCOMPARE(w.document().DocumentModified(), 1);
    }

    // Opening starts a fresh history: undo does not bring the previous document back.
    void undoAfterOpen()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        w.document().InsertAtCaret(QStringLiteral("before"));
        writeFile(path(QStringLiteral("opened.html")), "opened \x80");
        openDiscarding(path(QStringLiteral("opened.html")));
        // The undo has nothing to take back: neither "before" nor an empty editor may return, and
        // the stray byte must still be there.
        trigger(w, "编辑 > 撤消");
        QCOMPARE(w.sourceEditor()->documentBytes(), QByteArray("opened \x80"));
        platform.answers.enqueue(Platform::Answer::No);
        trigger(w, "文件 > 新建 > 新建html文件");
        trigger(w, "编辑 > 撤消");
        // After a new document only two things are asked of undo: the opened text stays gone and
        // the template's beginning stays.
        QVERIFY(!w.sourceEditor()->documentBytes().contains("opened"));
        QVERIFY(w.sourceEditor()->documentBytes().startsWith("<html>"));
    }

    // 保存 to the file the document came from (or went to last) after another program changed it:
    // asked first, naming it, and No leaves their file as it is. Unchanged, or gone: no question.
    void saveOverFileChangedOnDisk_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        // The columns are the kind of change, the answer given and whether a question is expected.
        // Where none is expected the answer must play no part.
        QTest::newRow("unchanged") << "none" << false << false;
        QTest::newRow("written by another program, No") << "written" << false << true;
        QTest::newRow("written by another program, Yes") << "written" << true << true;
        QTest::newRow("replaced by a checkout, No") << "replaced" << false << true;
        QTest::newRow("removed") << "removed" << false << false;
    }
    void saveOverFileChangedOnDisk()
    {
        QFETCH(QString, change);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        const QString page = path(QStringLiteral("changed.html"));
        writeFile(page, "as opened");
        openDiscarding(page);
        w.document().InsertAtCaret(QStringLiteral("mine, "));
        // 26 bytes against the 9 of "as opened", so the change shows in the size and does not rest
        // on the time stamp alone.
        const QByteArray theirs = "theirs, longer than before";
        if (change == QLatin1String("written")) {
            // Rewrites the same file in place. It is closed at the end of this branch, so their
            // bytes are on disk before the save.
            QFile f(page);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(theirs);
        } else if (change == QLatin1String("replaced")) {
            // Puts a different file under the same name. The system's rename replaces an existing
            // target, which QFile::rename refuses to do.
            writeFile(page + QStringLiteral(".new"), theirs);
            QVERIFY(::rename(QFile::encodeName(page + QStringLiteral(".new")).constData(),
                             QFile::encodeName(page).constData()) == 0);
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(page));
        }
        platform.calls.clear();
        // The fresh document was unmodified when it was opened, so the No queued by openDiscarding
        // may still be waiting. Left there it would answer in place of this row's Yes.
        platform.answers.clear();
        platform.answers.enqueue(yes ? Platform::Answer::Yes : Platform::Answer::No);
        platform.files.enqueue(page);
        trigger(w, "文件 > 保存");
        const QString question = QStringLiteral("ask:保存:文件“%1”已被其他程序修改，是否仍然保存？").arg(page);
        QCOMPARE(platform.calls.filter(QStringLiteral("ask:")), asked ? QStringList{question} : QStringList());
        // Unasked saves go through whatever the answer column says: "unchanged" gives true,
        // "written, No" gives false, "written, Yes" gives true.
        const bool saved = !asked || yes;
        // Opening puts the caret first, so the typed text precedes the old. In the "removed" row
        // the save creates the file again.
        QCOMPARE(readFile(page), saved ? QByteArray("mine, as opened") : theirs);
        if (!saved)
            return;
        // Saved: that is the file's state now; the next save asks only after the next change.
        platform.calls.clear();
        platform.files.enqueue(page);
        trigger(w, "文件 > 保存");
        // Their earlier change must be forgotten: the state to compare with is now the file as
        // this document wrote it.
        QCOMPARE(platform.calls.filter(QStringLiteral("ask:")), QStringList());
        writeFile(page, theirs);
        platform.files.enqueue(page);
        trigger(w, "文件 > 保存"); // cancelled by the scripted Cancel
        // In the rows that asked nothing before, the queued No is still there and answers this
        // question; in the Yes row the queue is empty and Cancel is given. Both must leave their
        // file alone.
        QCOMPARE(platform.calls.filter(QStringLiteral("ask:")), QStringList{question});
        QCOMPARE(readFile(page), theirs);
    }

    // Back in the window after the opened file changed on disk: said once in the strip over the
    // editor, the document left as it is.
    void changeOnDiskToldOnReturn()
    {
        MainWindow &w = window();
        const QString page = path(QStringLiteral("watched.html"));
        writeFile(page, "as opened");
        openDiscarding(page);
        auto *strip = w.findChild<preview::NoticeStrip *>(QStringLiteral("EditorNoticeStrip"));
        QVERIFY(strip);
        // Sends Qt's own signal for the application becoming active, so the test does not depend
        // on a window system really moving the focus.
        auto backInTheWindow = [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); };
        backInTheWindow();
        // Coming back to an unchanged file must say nothing.
        QCOMPARE(strip->lines(), QStringList());
        writeFile(page, "changed elsewhere");
        backInTheWindow();
        // The second return finds the same change already reported, so it must not add another
        // line.
        backInTheWindow();
        QCOMPARE(strip->lines(),
                 QStringList{QStringLiteral("文件“%1”已被其他程序修改；编辑器中的文档没有重新载入").arg(page)});
        QCOMPARE(w.sourceEditor()->documentBytes(), QByteArray("as opened"));
        // Above the editor, not over its first lines.
        QTRY_VERIFY(strip->isVisible());
        // Both areas are mapped into the window's coordinates, since positions relative to
        // different parents could not be compared.
        const QRect stripArea(strip->mapTo(&w, QPoint(0, 0)), strip->size());
        const QRect editorArea(w.sourceEditor()->mapTo(&w, QPoint(0, 0)), w.sourceEditor()->size());
        QVERIFY2(!stripArea.intersects(editorArea) && stripArea.bottom() < editorArea.top(),
                 qPrintable(QStringLiteral("strip %1,%2 %3x%4, editor %5,%6")
                                .arg(stripArea.x())
                                .arg(stripArea.y())
                                .arg(stripArea.width())
                                .arg(stripArea.height())
                                .arg(editorArea.x())
                                .arg(editorArea.y())));
        QVERIFY(QFile::remove(page));
        backInTheWindow();
        // The removal is a new event and gets its own line below the earlier one.
        QCOMPARE(strip->lines().size(), 2);
        QVERIFY(strip->lines().last().contains(QStringLiteral("删除或移走")));
        QCOMPARE(w.sourceEditor()->documentBytes(), QByteArray("as opened"));
    }

    void saveThroughLinkWritesLinkedFile()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        const QString target = path(QStringLiteral("real.html")), link = path(QStringLiteral("link.html"));
        writeFile(target, "old");
        // Removes a link left from before, not its target; QFile::link fails if the name is taken.
        QFile::remove(link);
        QVERIFY(QFile::link(target, link));
        w.document().InsertAtCaret(QStringLiteral("new"));
        platform.files.enqueue(link);
        trigger(w, "文件 > 保存");
        // A save that put a finished new file in place of the chosen path would turn the link into
        // an ordinary file and leave real.html with "old".
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(target), QByteArray("new"));
    }

    void saveReplacesExistingFileWhole()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        const QString target = path(QStringLiteral("long.html"));
        // Much longer than the new text: writing over it without cutting it would leave 3995 of
        // the x bytes after "short".
        writeFile(target, QByteArray(4000, 'x'));
        w.document().InsertAtCaret(QStringLiteral("short"));
        platform.files.enqueue(target);
        trigger(w, "文件 > 保存");
        QCOMPARE(readFile(target), QByteArray("short"));
    }
};

// Supplies main with the application object that the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestDocuments)
#include "test_document_commands.moc"
