// The text field dialog with its two pages, and the line sub-dialog that fills AreaLineList.
#include "DialogDriver.h"
#include "dialogs/TextFieldDialogs.h"

using namespace dialogs;

namespace {

const QString kDefaultArea = QStringLiteral("<textarea rows=\"10\" name=\"S1\" cols=\"40\">\r\n");
} // namespace

class TestTextFieldDialogs : public QObject {
    Q_OBJECT

private slots:
    void conventions_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("okButton");
        QTest::newRow("单行文本框") << 0 << "FieldOkButton";
        QTest::newRow("多行文本框") << 1 << "AreaOkButton";
    }
    void conventions()
    {
        QFETCH(int, page);
        QFETCH(QString, okButton);
        InsertRecorder recorder;
        TextFieldDialog d(recorder.context());
        d.show();
        auto *tabs = child<QTabWidget>(&d, QStringLiteral("TextFieldTabs"));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("         单行文本框      "));
        QCOMPARE(tabs->tabText(1), QStringLiteral("         多行文本框      "));
        drive(&d, {QStringLiteral("TextFieldTabs=%1").arg(page)});
        checkDialogConventions(&d, QStringLiteral("TextFieldDialog"), QStringLiteral("文本框"), {326, 270}, okButton);
        if (QTest::currentTestFailed())
            return;

        clickButton(&d, QStringLiteral("AreaAddButton"));
        TextInsertDialog *lines = openSubDialog<TextInsertDialog>(&d);
        QVERIFY(lines);
        checkDialogConventions(lines, QStringLiteral("TextInsertDialog"), QStringLiteral("文本"), {380, 123},
                               QStringLiteral("TextInsertOkButton"));
    }

    void defaults()
    {
        InsertRecorder recorder;
        TextFieldDialog d(recorder.context());
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("FieldNameBox"))->text(), QStringLiteral("text1"));
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("FieldValueBox"))->text(), QString());
        QVERIFY(!child<QRadioButton>(&d, QStringLiteral("PasswordYesRadio"))->isChecked());
        QVERIFY(!child<QRadioButton>(&d, QStringLiteral("PasswordNoRadio"))->isChecked());
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("AreaNameBox"))->text(), QStringLiteral("S1"));
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("AreaWidthBox"))->text(), QStringLiteral("40"));
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("AreaHeightBox"))->text(), QStringLiteral("10"));
        QCOMPARE(rowsOf(&d, QStringLiteral("AreaLineList")), QStringList());
    }

    // The steps end with the page's 确 定 presses; open says whether the dialog is still shown.
    void compositions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::addColumn<bool>("open");

        QTest::newRow("single, no radio ticked: nothing, closes")
            << QStringList{"FieldValueBox=v", "!FieldOkButton"} << QList<QStringList>() << false;
        QTest::newRow("single, 否, defaults")
            << QStringList{"!PasswordNoRadio", "!FieldOkButton"}
            << QList<QStringList>{{"<input name=\"text1\" size=\"20\" value=\"\">"}} << false;
        QTest::newRow("single, 是, typed")
            << QStringList{"FieldNameBox=pw", "FieldValueBox=秘密", "!PasswordYesRadio", "!FieldOkButton"}
            << QList<QStringList>{{"<input name=\"pw\" size=\"20\" value=\"秘密\" type=\"password\">"}} << false;
        QTest::newRow("single, 是 then 否: one group")
            << QStringList{"!PasswordYesRadio", "!PasswordNoRadio", "!FieldOkButton"}
            << QList<QStringList>{{"<input name=\"text1\" size=\"20\" value=\"\">"}} << false;
        QTest::newRow("single, all empty")
            << QStringList{"FieldNameBox=", "!PasswordYesRadio", "!FieldOkButton"}
            << QList<QStringList>{{"<input name=\"\" size=\"20\" value=\"\" type=\"password\">"}} << false;
        QTest::newRow("multi, no rows: stays open") << QStringList{"TextFieldTabs=1", "!AreaOkButton"}
                                                    << QList<QStringList>{{kDefaultArea, "</textarea>"}} << true;
        QTest::newRow("multi, all empty")
            << QStringList{"TextFieldTabs=1", "AreaNameBox=", "AreaWidthBox=", "AreaHeightBox=", "!AreaOkButton"}
            << QList<QStringList>{{"<textarea rows=\"\" name=\"\" cols=\"\">\r\n", "</textarea>"}} << true;
        QTest::newRow("multi, rows a and b, pressed twice")
            << QStringList{"TextFieldTabs=1",     "AreaNameBox=memo", "AreaWidthBox=60",     "AreaHeightBox=3",
                           "!AreaAddButton",      "LineTextBox=a",    "!TextInsertOkButton", "LineTextBox=b",
                           "!TextInsertOkButton", "!AreaOkButton",    "!AreaOkButton"}
            << QList<QStringList>{{"<textarea rows=\"3\" name=\"memo\" cols=\"60\">\r\n", "a\r\n", "b\r\n",
                                   "</textarea>"},
                                  {"<textarea rows=\"3\" name=\"memo\" cols=\"60\">\r\n", "a\r\n", "b\r\n",
                                   "</textarea>"}}
            << true;
        QTest::newRow("multi, an empty row and a deleted one")
            << QStringList{"TextFieldTabs=1",    "!AreaAddButton",      "!TextInsertOkButton",
                           "LineTextBox=gone",   "!TextInsertOkButton", "!AreaDeleteButton",
                           "LineTextBox=第三行", "!TextInsertOkButton", "!AreaOkButton"}
            << QList<QStringList>{{kDefaultArea, "\r\n", "第三行\r\n", "</textarea>"}} << true;
        QTest::newRow("multi, then single closes")
            << QStringList{"TextFieldTabs=1", "!AreaOkButton", "TextFieldTabs=0", "!PasswordNoRadio", "!FieldOkButton"}
            << QList<QStringList>{{kDefaultArea, "</textarea>"}, {"<input name=\"text1\" size=\"20\" value=\"\">"}}
            << false;
        QTest::newRow("pages keep their own values (single)")
            << QStringList{"FieldNameBox=one", "TextFieldTabs=1",  "AreaNameBox=two",
                           "TextFieldTabs=0",  "!PasswordNoRadio", "!FieldOkButton"}
            << QList<QStringList>{{"<input name=\"one\" size=\"20\" value=\"\">"}} << false;
        QTest::newRow("pages keep their own values (multi)")
            << QStringList{"TextFieldTabs=1",  "AreaNameBox=two", "TextFieldTabs=0",
                           "FieldNameBox=one", "TextFieldTabs=1", "!AreaOkButton"}
            << QList<QStringList>{{"<textarea rows=\"10\" name=\"two\" cols=\"40\">\r\n", "</textarea>"}} << true;
    }
    void compositions()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<QStringList>, expected);
        QFETCH(bool, open);
        InsertRecorder recorder;
        TextFieldDialog d(recorder.context());
        d.show();
        drive(&d, steps);
        QCOMPARE(recorder.inserted, expected);
        QCOMPARE(d.isVisible(), open);
    }

    // Enter presses the 确 定 of the page shown; Escape closes from either page.
    void keys()
    {
        InsertRecorder recorder;
        TextFieldDialog d(recorder.context());
        d.show();
        drive(&d, {QStringLiteral("TextFieldTabs=1")});
        QTest::keyClick(child<QWidget>(&d, QStringLiteral("AreaNameBox")), Qt::Key_Return);
        QCOMPARE(recorder.inserted, (QList<QStringList>{{kDefaultArea, "</textarea>"}}));
        QVERIFY(d.isVisible());

        drive(&d, {QStringLiteral("TextFieldTabs=0"), QStringLiteral("!PasswordNoRadio")});
        QTest::keyClick(child<QWidget>(&d, QStringLiteral("FieldValueBox")), Qt::Key_Return);
        QCOMPARE(recorder.inserted.size(), 2);
        QCOMPARE(recorder.inserted.last(),
                 QStringList{QStringLiteral("<input name=\"text1\" size=\"20\" value=\"\">")});
        QVERIFY(!d.isVisible());

        for (int page : {0, 1}) {
            TextFieldDialog again(recorder.context());
            again.show();
            drive(&again, {QStringLiteral("TextFieldTabs=%1").arg(page)});
            QTest::keyClick(&again, Qt::Key_Escape);
            QVERIFY(!again.isVisible());
        }
        QCOMPARE(recorder.inserted.size(), 2);
    }

    void cancelAndReopen_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::newRow("单行文本框 取 消") << "FieldCancelButton";
        QTest::newRow("多行文本框 取 消") << "AreaCancelButton";
    }
    void cancelAndReopen()
    {
        QFETCH(QString, cancel);
        InsertRecorder recorder;
        {
            TextFieldDialog d(recorder.context());
            d.show();
            drive(&d, {"FieldNameBox=x", "!PasswordYesRadio", "TextFieldTabs=1", "AreaNameBox=y", "!AreaAddButton",
                       "!TextInsertOkButton"});
            if (cancel == u"FieldCancelButton")
                drive(&d, {QStringLiteral("TextFieldTabs=0")});
            clickButton(&d, cancel);
            QVERIFY(!d.isVisible());
        }
        QVERIFY(recorder.inserted.isEmpty());

        TextFieldDialog d(recorder.context());
        d.show();
        drive(&d, {"TextFieldTabs=1", "!AreaOkButton", "TextFieldTabs=0", "!FieldOkButton"});
        QCOMPARE(recorder.inserted, (QList<QStringList>{{kDefaultArea, "</textarea>"}}));
    }

    // 添 加 opens the line dialog beside the opener, not modal; its 确 定 appends and selects
    // a row and keeps the text; 删 除 removes the selected row only.
    void lineDialogAddAndDelete()
    {
        InsertRecorder recorder;
        TextFieldDialog d(recorder.context());
        d.show();
        drive(&d, {"TextFieldTabs=1", "!AreaAddButton"});
        TextInsertDialog *lines = openSubDialog<TextInsertDialog>(&d);
        QVERIFY(lines);
        QVERIFY(!lines->isModal());
        QCOMPARE(lines->windowModality(), Qt::NonModal);
        QVERIFY(d.isVisible());

        drive(&d, {"LineTextBox=x", "!TextInsertOkButton"});
        QTest::keyClick(child<QWidget>(&d, QStringLiteral("LineTextBox")), Qt::Key_Return);
        QCOMPARE(rowsOf(&d, QStringLiteral("AreaLineList")), (QStringList{"x", "x"}));
        QCOMPARE(selectedRowOf(&d, QStringLiteral("AreaLineList")), 1);
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("LineTextBox"))->text(), QStringLiteral("x"));
        QVERIFY(lines->isVisible());

        clickButton(&d, QStringLiteral("AreaDeleteButton"));
        QCOMPARE(rowsOf(&d, QStringLiteral("AreaLineList")), QStringList{"x"});
        QCOMPARE(selectedRowOf(&d, QStringLiteral("AreaLineList")), -1);
        clickButton(&d, QStringLiteral("AreaDeleteButton")); // nothing selected
        QCOMPARE(rowsOf(&d, QStringLiteral("AreaLineList")), QStringList{"x"});

        drive(&d, {"LineTextBox=y", "!TextInsertOkButton", "LineTextBox=z", "!TextInsertOkButton", "AreaLineList=1",
                   "!AreaDeleteButton"});
        QCOMPARE(rowsOf(&d, QStringLiteral("AreaLineList")), (QStringList{"x", "z"}));
        QVERIFY(recorder.inserted.isEmpty());
    }

    // The line dialog exists once: a second 添 加 brings the open one forward; after its
    // 取 消 a new 添 加 opens a fresh one; it closes with its opener.
    void lineDialogOnceAndClosedWithOpener_data()
    {
        QTest::addColumn<QStringList>("closing");
        QTest::newRow("多行文本框 取 消") << QStringList{"!AreaCancelButton"};
        QTest::newRow("单行文本框 确 定") << QStringList{"TextFieldTabs=0", "!FieldOkButton"};
        QTest::newRow("close box") << QStringList();
    }
    void lineDialogOnceAndClosedWithOpener()
    {
        QFETCH(QStringList, closing);
        InsertRecorder recorder;
        TextFieldDialog d(recorder.context());
        d.show();
        drive(&d, {"TextFieldTabs=1", "!AreaAddButton", "LineTextBox=typed"});
        QPointer<TextInsertDialog> first = openSubDialog<TextInsertDialog>(&d);
        QVERIFY(first);
        clickButton(&d, QStringLiteral("AreaAddButton"));
        QCOMPARE(openSubDialog<TextInsertDialog>(&d), first.data());
        QCOMPARE(child<QLineEdit>(first, QStringLiteral("LineTextBox"))->text(), QStringLiteral("typed"));

        clickButton(first, QStringLiteral("TextInsertCancelButton"));
        QVERIFY(!openSubDialog<TextInsertDialog>(&d));
        QVERIFY(d.isVisible());
        clickButton(&d, QStringLiteral("AreaAddButton"));
        TextInsertDialog *second = openSubDialog<TextInsertDialog>(&d);
        QVERIFY(second);
        QCOMPARE(child<QLineEdit>(second, QStringLiteral("LineTextBox"))->text(), QString());

        if (closing.isEmpty())
            d.close();
        else
            drive(&d, closing);
        QVERIFY(!d.isVisible());
        QVERIFY(!openSubDialog<TextInsertDialog>(&d));
    }
};

QTEST_MAIN(TestTextFieldDialogs)
#include "test_text_field_dialogs.moc"
