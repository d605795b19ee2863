// 编辑 > 在文件中查找... in the real window: the panel under the editor, the open page searched
// as the editor holds it (unsaved text included) and changed there as one undo step, the other
// files on disk, 撤销全部替换.
#include "AppFixture.h"

#include "app/FindInFilesPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Works the find-in-files panel through its own widgets, looked up by object name, in a window
// opened anew for each test. The first test carries two files, one of them open with unsaved text,
// from search through replacement to both ways of taking it back. The second starts a replacement
// without a search before it and answers the real confirmation dialog. Results arrive by way of
// the event loop, so each click that starts work is followed by a wait for the panel's finished
// signal before files or summary are read.
class TestFindInFiles : public QObject, private WindowFixture {
    Q_OBJECT
private slots:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }
    void findAndReplaceAcrossTheFolder();
    void aFileLeftOutOfTheQuestionStaysAsItWas();
};

void TestFindInFiles::findAndReplaceAcrossTheFolder()
{
    const QString site = QDir::current().filePath(QStringLiteral("site"));
    const QByteArray page = "<p>\xD6\xD0\xCE\xC4</p>\r\n"; // 中文 in GB18030
    const QByteArray other = "<meta charset=\"utf-8\">\n<b>\xE4\xB8\xAD\xE6\x96\x87</b>\n";
    writeFile(site + QStringLiteral("/index.htm"), page);
    writeFile(site + QStringLiteral("/sub/other.htm"), other);
    QVERIFY(document().openFile(site + QStringLiteral("/index.htm")));
    // The caret goes behind the last line end, so the inserted word forms a second line and the
    // file on disk still has only one match.
    m_editor->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    document().InsertAtCaret(QStringLiteral("中文")); // unsaved: the editor holds two

    trigger(window(), QStringLiteral("编辑 > 在文件中查找..."));
    QCOMPARE(action(window(), QStringLiteral("编辑 > 在文件中查找..."))->shortcut(), QKeySequence("Ctrl+Shift+F"));
    app::FindInFilesPanel *panel = window().findInFilesPanel();
    QVERIFY(panel && panel->isVisible());
    QVERIFY(panel->geometry().top() > m_editor->geometry().bottom()); // under the editor
    auto *folder = panel->findChild<QLineEdit *>(QStringLiteral("FindInFilesFolder"));
    // Compared as QFileInfo, so two spellings of the same path count as equal.
    QCOMPARE(QFileInfo(folder->text()), QFileInfo(site));
    // The button at the field's end: the system's folder dialog, from the folder in the field.
    auto *choose = panel->findChild<QToolButton *>(QStringLiteral("FindInFilesChooseFolder"));
    QVERIFY(choose);
    choose->click(); // cancelled: the field stays
    QCOMPARE(m_platform.calls.filter(QStringLiteral("folder:")),
             QStringList{QStringLiteral("folder:选择要查找的文件夹:%1").arg(folder->text())});
    QCOMPARE(QFileInfo(folder->text()), QFileInfo(site));
    // One queued answer serves the next folder dialog; with the queue empty, as above, the dialog
    // counts as cancelled.
    m_platform.folders.enqueue(site + QStringLiteral("/sub"));
    choose->click();
    QCOMPARE(folder->text(), site + QStringLiteral("/sub"));
    // Back to the parent folder: a search from sub would miss index.htm and the counts below would
    // not hold.
    folder->setText(site);
    QCOMPARE(panel->findChild<QLineEdit *>(QStringLiteral("FindInFilesTypes"))->text(),
             QStringLiteral("*.htm;*.html;*.asp;*.css;*.js;*.txt"));
    QVERIFY(panel->findChild<QCheckBox *>(QStringLiteral("FindInFilesSubfolders"))->isChecked());
    panel->findChild<QLineEdit *>(QStringLiteral("FindInFilesPattern"))->setText(QStringLiteral("中文"));
    panel->findChild<QLineEdit *>(QStringLiteral("FindInFilesReplacement"))->setText(QStringLiteral("汉字"));

    QSignalSpy finished(panel, &app::FindInFilesPanel::finished);
    panel->findChild<QPushButton *>(QStringLiteral("FindInFilesFindAll"))->click();
    // wait() counts only signals that arrive after it starts, so this relies on the search
    // finishing later than click() returns.
    QVERIFY(finished.wait(10000));
    // Two matches from the editor's text plus one from other.htm; reading index.htm from disk
    // would give only 2 in all.
    QVERIFY2(panel->summary().startsWith(QStringLiteral("在 2 个文件中找到 3 处（")), qPrintable(panel->summary()));
    QTreeWidget *results = panel->results();
    QCOMPARE(results->topLevelItemCount(), 2);
    QVERIFY(results->topLevelItem(0)->text(0).startsWith(QStringLiteral("index.htm（2 处，GB18030，标签页中）")));
    QCOMPARE(results->topLevelItem(1)->child(0)->text(0), QStringLiteral("2：<b>中文</b>"));
    // Activating a hit of the open page selects the match.
    emit results->itemActivated(results->topLevelItem(0)->child(1), 0);
    QCOMPARE(m_editor->selectedText(), QStringLiteral("中文"));

    // 全部替换 names what it will do; the page changes in the editor, the other file on disk.
    int asked = 0;
    // Stands in for the dialog. It agrees only to the expected 2 files and 3 matches, so a wrong
    // count also stops the replacement.
    panel->setConfirm([&](QWidget *, QList<sitesearch::FileHits> &files, qsizetype hits) {
        ++asked;
        return files.size() == 2 && hits == 3;
    });
    panel->findChild<QPushButton *>(QStringLiteral("FindInFilesReplaceAll"))->click();
    QVERIFY(finished.wait(10000));
    QCOMPARE(asked, 1);
    QCOMPARE(document().text().editorForm(), QByteArray("<p>汉字</p>\r\n汉字"));
    // The open page is changed but not saved, so its file keeps the old bytes.
    QCOMPARE(readFile(site + QStringLiteral("/index.htm")), page);
    // Works on a copy, because replace() changes its object in place and the untouched bytes are
    // needed again after the undo. The meta line and the bare "\n" line ends must survive.
    QCOMPARE(readFile(site + QStringLiteral("/sub/other.htm")),
             QByteArray(other).replace("\xE4\xB8\xAD\xE6\x96\x87", "\xE6\xB1\x89\xE5\xAD\x97"));
    // Both matches come back together while the unsaved insertion stays, so the replacement is a
    // step apart from the typing.
    m_editor->undo(); // one step
    QCOMPARE(document().text().editorForm(), QByteArray("<p>中文</p>\r\n中文"));

    auto *undo = panel->findChild<QPushButton *>(QStringLiteral("FindInFilesUndo"));
    QVERIFY(undo->isEnabled());
    undo->click();
    QVERIFY(finished.wait(10000));
    // The panel's own undo restores the file on disk byte for byte, and can then not be used a
    // second time.
    QCOMPARE(readFile(site + QStringLiteral("/sub/other.htm")), other);
    QVERIFY(!undo->isEnabled());
}

void TestFindInFiles::aFileLeftOutOfTheQuestionStaysAsItWas()
{
    const QString site = QDir::current().filePath(QStringLiteral("left"));
    writeFile(site + QStringLiteral("/a.htm"), "zebra\r\n");
    writeFile(site + QStringLiteral("/b.htm"), "zebra zebra\n");
    window().findInFiles();
    app::FindInFilesPanel *panel = window().findInFilesPanel();
    panel->findChild<QLineEdit *>(QStringLiteral("FindInFilesFolder"))->setText(site);
    panel->findChild<QLineEdit *>(QStringLiteral("FindInFilesPattern"))->setText(QStringLiteral("zebra"));
    panel->findChild<QLineEdit *>(QStringLiteral("FindInFilesReplacement"))->setText(QStringLiteral("horse"));
    QString asked;
    // The question lists both files ticked; b.htm is left out.
    QTimer answer;
    // The dialog appears only once the search is done and then holds up the code that opened it,
    // so a repeating timer looks for it every 10 ms.
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        // Stopped before the click, so no later tick can answer another dialog.
        answer.stop();
        asked = dialog->findChild<QLabel *>()->text();
        // Row 1 is b.htm, so this relies on the list following name order.
        dialog->findChild<QListWidget *>(QStringLiteral("ReplaceInFilesList"))->item(1)->setCheckState(Qt::Unchecked);
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("替换"))
                b->click();
    });
    answer.start(10);
    QSignalSpy finished(panel, &app::FindInFilesPanel::finished);
    panel->findChild<QPushButton *>(QStringLiteral("FindInFilesReplaceAll"))->click(); // searches, then asks
    QVERIFY(finished.wait(10000));
    // One signal ends the search and one the replacement. The second wait is skipped if both came
    // during the first, since it would then time out.
    if (finished.size() < 2)
        QVERIFY(finished.wait(10000));
    QCOMPARE(asked, QStringLiteral("将在 2 个文件中替换 3 处。去掉勾选的文件不会改动。"));
    QCOMPARE(readFile(site + QStringLiteral("/a.htm")), QByteArray("horse\r\n"));
    QCOMPARE(readFile(site + QStringLiteral("/b.htm")), QByteArray("zebra zebra\n"));
    // Of the 3 matches asked about, b.htm's 2 drop out with its tick, leaving 1 in a.htm.
    QCOMPARE(panel->summary(), QStringLiteral("已在 1 个文件中替换 1 处"));
}

QTEST_MAIN(TestFindInFiles)
#include "test_find_in_files.moc"
