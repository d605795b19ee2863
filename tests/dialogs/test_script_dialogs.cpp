// The script block, date stamp and style-sheet dialogs: their windows, items and defaults, what
// 确 定 inserts, keys, browse, cancel and fresh openings.
#include "DialogDriver.h"
#include "dialogs/ScriptDialogs.h"

using namespace dialogs;

namespace {

// The opening line for the default language, shared by the rows and tests that leave the combo
// alone. Its line end belongs to the same list item.
const QString kJavaScriptLine = QStringLiteral("<script language=\"JavaScript\" type=\"text/JavaScript\">\r\n");

} // namespace

// The tests written out by hand make their own recorder as a local, so nothing is carried from one
// to the next and no init() is needed.
class TestScriptDialogs : public QObject {
    Q_OBJECT

private slots:
    void conventions_data()
    {
        conventionsColumns();
        conventionsRows({"ScriptDialog", "DateStampDialog", "StyleSheetDialog"});
    }
    void conventions() { checkConventions(); }

    // The dialogs are never shown here, so items and defaults must be in place once the
    // constructor returns.
    void itemsAndDefaults()
    {
        // Declared before the dialogs: locals are destroyed in reverse order, so the recorder
        // behind the context outlives them.
        InsertRecorder recorder;
        ScriptDialog script(recorder.context());
        auto *language = child<QComboBox>(&script, QStringLiteral("ScriptLanguageCombo"));
        QCOMPARE(language->currentText(), QStringLiteral("JavaScript"));
        // The order matters to the steps in composition_data(), where "#3" picks by index from 0
        // and so means VBScript.
        QCOMPARE(itemsOf(language), (QStringList{"JavaScript", "JavaScript1.1", "JavaScript1.2", "VBScript"}));

        DateStampDialog date(recorder.context());
        auto *weekday = child<QComboBox>(&date, QStringLiteral("WeekdayCombo"));
        QCOMPARE(weekday->currentText(), QStringLiteral("星期二"));
        // The comma is part of the item, because the dialog itself puts only a blank between
        // weekday and date. The two empty items at index 4 and 5 are separate choices.
        QCOMPARE(itemsOf(weekday), (QStringList{"星期二", "星期二,", "sunday", "sunday,", "", ""}));
        // The rows are fixed samples, inserted exactly as listed and not worked out from today's
        // date. Steps count them from 0, so DateFormatList=4 is 05.31.2005.
        QCOMPARE(rowsOf(&date, QStringLiteral("DateFormatList")),
                 (QStringList{"2005-05-31", "05/31/05", "5/31/05", "05.31.05", "05.31.2005", "05-31-2005", "2005/05/31",
                              "2005年05月31日", "31/05/05"}));
        // No row is chosen at first, which is why the default insertion is the weekday and a blank
        // with no date.
        QCOMPARE(selectedRowOf(&date, QStringLiteral("DateFormatList")), -1);
    }

    // What 确 定 inserts after the steps.
    void composition_data()
    {
        compositionColumns();
        // Each of the four names gives its opening line; any other text inserts nothing at all.
        confirmRow("script, defaults", "ScriptDialog", {}, {{kJavaScriptLine, "\r\n", "</script>"}});
        // A step is split at its first equals sign, so the content box receives "x=1;" whole.
        confirmRow("script, JavaScript1.1", "ScriptDialog", {"ScriptLanguageCombo=#1", "ScriptContentBox=x=1;"},
                   {{"<script language=\"JavaScript1.1\" type=\"text/JavaScript1.1\">\r\n", "x=1;\r\n", "</script>"}});
        // Typing a name in the combo works like picking it, as the text is what counts and not the
        // index.
        confirmRow("script, JavaScript1.2 typed", "ScriptDialog", {"ScriptLanguageCombo=JavaScript1.2"},
                   {{"<script language=\"JavaScript1.2\" type=\"text/JavaScript1.2\">\r\n", "\r\n", "</script>"}});
        // Line feeds in the content become CR LF and one more CR LF is added at the end. The whole
        // content stays a single list item however many lines it has.
        confirmRow(
            "script, VBScript, two lines", "ScriptDialog",
            {"ScriptLanguageCombo=#3", "ScriptContentBox=MsgBox \"a\"\nDim b"},
            {{"<script language=\"VBScript\" type=\"text/VBScript\">\r\n", "MsgBox \"a\"\r\nDim b\r\n", "</script>"}});
        // Line ends already there are kept and not trimmed: two typed ones and the added one make
        // three.
        confirmRow("script, content ending with a line end", "ScriptDialog", {"ScriptContentBox=a\n\n"},
                   {{kJavaScriptLine, "a\r\n\r\n\r\n", "</script>"}});
        // The expected list is empty, which means no insertion took place, not one insertion
        // without lines. Content in the box does not change that.
        confirmRow("script, empty language", "ScriptDialog", {"ScriptLanguageCombo=", "ScriptContentBox=a"}, {});
        // Names are compared exactly: this row differs only in case, and the one with "VBScript "
        // only by a blank at the end.
        confirmRow("script, other letter case", "ScriptDialog", {"ScriptLanguageCombo=javascript"}, {});
        confirmRow("script, unknown name", "ScriptDialog", {"ScriptLanguageCombo=JScript"}, {});
        confirmRow("script, trailing blank", "ScriptDialog", {"ScriptLanguageCombo=VBScript "}, {});

        confirmRow("date, defaults", "DateStampDialog", {}, {{"星期二 "}});
        // Item 3 is "sunday," and row 4 is "05.31.2005"; the blank between them comes from the
        // dialog.
        confirmRow("date, sunday, and 05.31.2005", "DateStampDialog", {"WeekdayCombo=#3", "DateFormatList=4"},
                   {{"sunday, 05.31.2005"}});
        confirmRow("date, Chinese date", "DateStampDialog", {"DateFormatList=7"}, {{"星期二 2005年05月31日"}});
        // The list gives one row only: choosing row 8 replaces the earlier choice of row 0.
        confirmRow("date, last row, another row first", "DateStampDialog",
                   {"WeekdayCombo=#1", "DateFormatList=0", "DateFormatList=8"}, {{"星期二, 31/05/05"}});
        // The blank is added even after an empty weekday, so the date starts with one.
        confirmRow("date, empty weekday item", "DateStampDialog", {"WeekdayCombo=#5", "DateFormatList=2"},
                   {{" 5/31/05"}});
        // With both parts empty the blank alone is still inserted; the dialog has no case that
        // inserts nothing on 确 定.
        confirmRow("date, all empty", "DateStampDialog", {"WeekdayCombo=#4"}, {{" "}});

        confirmRow("style sheet, empty", "StyleSheetDialog", {},
                   {{"<link rel=\"stylesheet\" href=\"\" type=\"text/css\" />"}});
        confirmRow("style sheet, typed path", "StyleSheetDialog", {"StyleSheetPathBox=css/站点.css"},
                   {{"<link rel=\"stylesheet\" href=\"css/站点.css\" type=\"text/css\" />"}});
    }
    void composition() { checkComposition(); }

    // The content box takes Enter as a new line; Enter elsewhere is 确 定.
    void scriptContentTakesEnter()
    {
        InsertRecorder recorder;
        ScriptDialog d(recorder.context());
        d.show();
        auto *content = child<QPlainTextEdit>(&d, QStringLiteral("ScriptContentBox"));
        content->setFocus();
        QTest::keyClicks(content, QStringLiteral("a"));
        // The key is sent straight to the box, which must use it up. If it reached the dialog, the
        // default button would close it before "b" is typed.
        QTest::keyClick(content, Qt::Key_Return);
        QTest::keyClicks(content, QStringLiteral("b"));
        QVERIFY(d.isVisible());
        QVERIFY(recorder.inserted.isEmpty());
        QCOMPARE(content->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(content->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        // The same key sent to the combo confirms. The two lines then arrive as one item,
        // "a\r\nb\r\n", between the opening and closing tags.
        QTest::keyClick(child<QWidget>(&d, QStringLiteral("ScriptLanguageCombo")), Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(recorder.inserted, (QList<QStringList>{{kJavaScriptLine, "a\r\nb\r\n", "</script>"}}));
    }

    void styleSheetBrowse()
    {
        InsertRecorder recorder;
        StyleSheetDialog d(recorder.context());
        d.show();
        auto *path = child<QLineEdit>(&d, QStringLiteral("StyleSheetPathBox"));
        path->setText(QStringLiteral("typed.css"));
        clickButton(&d, QStringLiteral("StyleSheetBrowseButton")); // cancelled
        QCOMPARE(path->text(), QStringLiteral("typed.css"));
        recorder.platform.files << QStringLiteral("C:\\web\\样式\\main.css");
        clickButton(&d, QStringLiteral("StyleSheetBrowseButton"));
        QCOMPARE(path->text(), QStringLiteral("C:\\web\\样式\\main.css"));
        // The cancelled browse counts as a call too.
        QCOMPARE(recorder.platform.calls.size(), 2);
        // The part after the last colon is empty although the box held "typed.css", so the typed
        // text is not handed to the chooser.
        QCOMPARE(recorder.platform.calls.first(), QStringLiteral("open:css文件|*.css|所有文件|*.*:"));
        QVERIFY(recorder.inserted.isEmpty());

        // Enter in the path box confirms, and the backslashes go into the href as they are.
        QTest::keyClick(path, Qt::Key_Return);
        QCOMPARE(recorder.inserted, (QList<QStringList>{{"<link rel=\"stylesheet\" href=\"C:\\web\\样式\\main.css\" "
                                                         "type=\"text/css\" />"}}));
    }

    // Escape and 取 消 insert nothing; 确 定 in the next opening inserts the defaults.
    void cancelThenReopen_data()
    {
        cancelThenReopenColumns();
        cancelThenReopenRows("ScriptDialog", {"ScriptLanguageCombo=#3", "ScriptContentBox=x"},
                             {"<Escape>", "!ScriptCancelButton"}, {"!ScriptOkButton"},
                             {{kJavaScriptLine, "\r\n", "</script>"}});
        // Both choices differ from the defaults, so a remembered weekday or date row would change
        // the expected "星期二 ".
        cancelThenReopenRows("DateStampDialog", {"WeekdayCombo=#2", "DateFormatList=1"},
                             {"<Escape>", "!DateStampCancelButton"}, {"!DateStampOkButton"}, {{"星期二 "}});
        cancelThenReopenRows("StyleSheetDialog", {"StyleSheetPathBox=a.css"}, {"<Escape>", "!StyleSheetCancelButton"},
                             {"!StyleSheetOkButton"}, {{"<link rel=\"stylesheet\" href=\"\" type=\"text/css\" />"}});
    }
    void cancelThenReopen() { checkCancelThenReopen(); }
};

QTEST_MAIN(TestScriptDialogs)
#include "test_script_dialogs.moc"
