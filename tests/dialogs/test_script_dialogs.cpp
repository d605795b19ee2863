// The script block, date stamp and style-sheet dialogs.
#include "DialogDriver.h"
#include "dialogs/ScriptDialogs.h"

using namespace dialogs;

namespace {

const QString kJavaScriptLine = QStringLiteral("<script language=\"JavaScript\" type=\"text/JavaScript\">\r\n");

} // namespace

class TestScriptDialogs : public QObject {
    Q_OBJECT

private slots:
    void conventions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::newRow("ScriptDialog") << "ScriptDialog"
                                      << "脚本设置" << QSize(380, 316);
        QTest::newRow("DateStampDialog") << "DateStampDialog"
                                         << "日期" << QSize(297, 244);
        QTest::newRow("StyleSheetDialog") << "StyleSheetDialog"
                                          << "样式表" << QSize(380, 120);
    }
    void conventions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        InsertRecorder recorder;
        std::unique_ptr<InsertDialog> d = makeDialog(name, recorder.context());
        d->show();
        checkDialogConventions(d.get(), name, caption, size, buttonOf(name, "Ok"));
    }

    void itemsAndDefaults()
    {
        InsertRecorder recorder;
        ScriptDialog script(recorder.context());
        auto *language = child<QComboBox>(&script, QStringLiteral("ScriptLanguageCombo"));
        QCOMPARE(language->currentText(), QStringLiteral("JavaScript"));
        QCOMPARE(itemsOf(language), (QStringList{"JavaScript", "JavaScript1.1", "JavaScript1.2", "VBScript"}));

        DateStampDialog date(recorder.context());
        auto *weekday = child<QComboBox>(&date, QStringLiteral("WeekdayCombo"));
        QCOMPARE(weekday->currentText(), QStringLiteral("星期二"));
        QCOMPARE(itemsOf(weekday), (QStringList{"星期二", "星期二,", "sunday", "sunday,", "", ""}));
        QCOMPARE(rowsOf(&date, QStringLiteral("DateFormatList")),
                 (QStringList{"2005-05-31", "05/31/05", "5/31/05", "05.31.05", "05.31.2005", "05-31-2005", "2005/05/31",
                              "2005年05月31日", "31/05/05"}));
        QCOMPARE(selectedRowOf(&date, QStringLiteral("DateFormatList")), -1);
    }

    // What 确 定 inserts after the steps.
    void composition_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<QStringList>>("expected");

        // Each of the four names gives its opening line; any other text inserts nothing at all.
        QTest::newRow("script, defaults")
            << "ScriptDialog" << QStringList() << QList<QStringList>{{kJavaScriptLine, "\r\n", "</script>"}};
        QTest::newRow("script, JavaScript1.1")
            << "ScriptDialog" << QStringList{"ScriptLanguageCombo=#1", "ScriptContentBox=x=1;"}
            << QList<QStringList>{
                   {"<script language=\"JavaScript1.1\" type=\"text/JavaScript1.1\">\r\n", "x=1;\r\n", "</script>"}};
        QTest::newRow("script, JavaScript1.2 typed")
            << "ScriptDialog" << QStringList{"ScriptLanguageCombo=JavaScript1.2"}
            << QList<QStringList>{
                   {"<script language=\"JavaScript1.2\" type=\"text/JavaScript1.2\">\r\n", "\r\n", "</script>"}};
        QTest::newRow("script, VBScript, two lines")
            << "ScriptDialog" << QStringList{"ScriptLanguageCombo=#3", "ScriptContentBox=MsgBox \"a\"\nDim b"}
            << QList<QStringList>{{"<script language=\"VBScript\" type=\"text/VBScript\">\r\n",
                                   "MsgBox \"a\"\r\nDim b\r\n", "</script>"}};
        QTest::newRow("script, content ending with a line end")
            << "ScriptDialog" << QStringList{"ScriptContentBox=a\n\n"}
            << QList<QStringList>{{kJavaScriptLine, "a\r\n\r\n\r\n", "</script>"}};
        QTest::newRow("script, empty language")
            << "ScriptDialog" << QStringList{"ScriptLanguageCombo=", "ScriptContentBox=a"} << QList<QStringList>();
        QTest::newRow("script, other letter case")
            << "ScriptDialog" << QStringList{"ScriptLanguageCombo=javascript"} << QList<QStringList>();
        QTest::newRow("script, unknown name")
            << "ScriptDialog" << QStringList{"ScriptLanguageCombo=JScript"} << QList<QStringList>();
        QTest::newRow("script, trailing blank")
            << "ScriptDialog" << QStringList{"ScriptLanguageCombo=VBScript "} << QList<QStringList>();

        QTest::newRow("date, defaults") << "DateStampDialog" << QStringList() << QList<QStringList>{{"星期二 "}};
        QTest::newRow("date, sunday, and 05.31.2005")
            << "DateStampDialog" << QStringList{"WeekdayCombo=#3", "DateFormatList=4"}
            << QList<QStringList>{{"sunday, 05.31.2005"}};
        QTest::newRow("date, Chinese date")
            << "DateStampDialog" << QStringList{"DateFormatList=7"} << QList<QStringList>{{"星期二 2005年05月31日"}};
        QTest::newRow("date, last row, another row first")
            << "DateStampDialog" << QStringList{"WeekdayCombo=#1", "DateFormatList=0", "DateFormatList=8"}
            << QList<QStringList>{{"星期二, 31/05/05"}};
        QTest::newRow("date, empty weekday item")
            << "DateStampDialog" << QStringList{"WeekdayCombo=#5", "DateFormatList=2"}
            << QList<QStringList>{{" 5/31/05"}};
        QTest::newRow("date, all empty") << "DateStampDialog" << QStringList{"WeekdayCombo=#4"}
                                         << QList<QStringList>{{" "}};

        QTest::newRow("style sheet, empty")
            << "StyleSheetDialog" << QStringList()
            << QList<QStringList>{{"<link rel=\"stylesheet\" href=\"\" type=\"text/css\" />"}};
        QTest::newRow("style sheet, typed path")
            << "StyleSheetDialog" << QStringList{"StyleSheetPathBox=css/站点.css"}
            << QList<QStringList>{{"<link rel=\"stylesheet\" href=\"css/站点.css\" type=\"text/css\" />"}};
    }
    void composition()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, steps);
        QFETCH(QList<QStringList>, expected);
        confirm(dialog, steps, expected);
    }

    // The content box takes Enter as a new line; Enter elsewhere is 确 定.
    void scriptContentTakesEnter()
    {
        InsertRecorder recorder;
        ScriptDialog d(recorder.context());
        d.show();
        auto *content = child<QPlainTextEdit>(&d, QStringLiteral("ScriptContentBox"));
        content->setFocus();
        QTest::keyClicks(content, QStringLiteral("a"));
        QTest::keyClick(content, Qt::Key_Return);
        QTest::keyClicks(content, QStringLiteral("b"));
        QVERIFY(d.isVisible());
        QVERIFY(recorder.inserted.isEmpty());
        QCOMPARE(content->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(content->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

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
        QCOMPARE(recorder.platform.calls.size(), 2);
        QCOMPARE(recorder.platform.calls.first(), QStringLiteral("open:css文件|*.css|所有文件|*.*:"));
        QVERIFY(recorder.inserted.isEmpty());

        QTest::keyClick(path, Qt::Key_Return);
        QCOMPARE(recorder.inserted, (QList<QStringList>{{"<link rel=\"stylesheet\" href=\"C:\\web\\样式\\main.css\" "
                                                         "type=\"text/css\" />"}}));
    }

    // Escape and 取 消 insert nothing; a new opening starts from the defaults.
    void cancelAndReopen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<QStringList>>("defaults");
        QTest::newRow("ScriptDialog") << "ScriptDialog" << QStringList{"ScriptLanguageCombo=#3", "ScriptContentBox=x"}
                                      << QList<QStringList>{{kJavaScriptLine, "\r\n", "</script>"}};
        QTest::newRow("DateStampDialog") << "DateStampDialog" << QStringList{"WeekdayCombo=#2", "DateFormatList=1"}
                                         << QList<QStringList>{{"星期二 "}};
        QTest::newRow("StyleSheetDialog")
            << "StyleSheetDialog" << QStringList{"StyleSheetPathBox=a.css"}
            << QList<QStringList>{{"<link rel=\"stylesheet\" href=\"\" type=\"text/css\" />"}};
    }
    void cancelAndReopen()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, steps);
        QFETCH(QList<QStringList>, defaults);
        InsertRecorder recorder;
        for (bool escape : {true, false}) {
            std::unique_ptr<InsertDialog> d = makeDialog(dialog, recorder.context());
            d->show();
            drive(d.get(), steps);
            if (escape)
                QTest::keyClick(d.get(), Qt::Key_Escape);
            else
                clickButton(d.get(), buttonOf(dialog, "Cancel"));
            QVERIFY(!d->isVisible());
        }
        QVERIFY(recorder.inserted.isEmpty());
        confirm(dialog, {}, defaults);
    }
};

QTEST_MAIN(TestScriptDialogs)
#include "test_script_dialogs.moc"
