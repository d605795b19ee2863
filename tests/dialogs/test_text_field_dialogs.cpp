// The text field dialog with its two pages, and the line sub-dialog that fills AreaLineList:
// their windows, defaults, what 确 定 inserts, keys, cancel and fresh openings, the line rows.
#include "DialogDriver.h"
#include "dialogs/TextFieldDialogs.h"

using namespace dialogs;

namespace {

// The opening piece the 多行文本框 page inserts while its boxes are untouched; the values match those
// checked in defaults(). The CR LF belongs to this piece, because insertions are compared piece by
// piece.
const QString kDefaultArea = QStringLiteral("<textarea rows=\"10\" name=\"S1\" cols=\"40\">\r\n");
} // namespace

// Each test builds its own recorder and dialog, so no case depends on another. Steps are strings:
// "Name=value" fills a box, turns to a tab page or selects a list row, and "!Name" presses a
// button or radio.
class TestTextFieldDialogs : public QObject {
    Q_OBJECT

private slots:
    void conventions_data()
    {
        // Qt Test needs the columns declared before a row is added, so this call comes first.
        conventionsColumns();
        conventionsRows({"TextFieldDialog", "TextInsertDialog"});
    }
    void conventions() { checkConventions(); }

    // Checks a dialog nobody has touched. The composition and reopening cases build on these
    // values, so a changed default shows up there too.
    void defaults()
    {
        InsertRecorder recorder;
        TextFieldDialog d(recorder.context());
        d.show();
        auto *tabs = child<QTabWidget>(&d, QStringLiteral("TextFieldTabs"));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->count(), 2);
        // The spaces around the caption are part of the comparison.
        QCOMPARE(tabs->tabText(0), QStringLiteral("         单行文本框      "));
        QCOMPARE(tabs->tabText(1), QStringLiteral("         多行文本框      "));
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("FieldNameBox"))->text(), QStringLiteral("text1"));
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("FieldValueBox"))->text(), QString());
        // Neither radio starts ticked, and that state matters: 确 定 on this page then inserts
        // nothing, as the first composition row shows.
        QVERIFY(!child<QRadioButton>(&d, QStringLiteral("PasswordYesRadio"))->isChecked());
        QVERIFY(!child<QRadioButton>(&d, QStringLiteral("PasswordNoRadio"))->isChecked());
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("AreaNameBox"))->text(), QStringLiteral("S1"));
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("AreaWidthBox"))->text(), QStringLiteral("40"));
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("AreaHeightBox"))->text(), QStringLiteral("10"));
        QCOMPARE(rowsOf(&d, QStringLiteral("AreaLineList")), QStringList());
    }

    // The steps end with the page's 确 定 presses; open says whether the dialog is still shown.
    void composition_data()
    {
        // Each row gives a name, the dialog, the steps, the expected insertions and whether the
        // dialog stays open. The outer list has one entry per insertion, and each entry lists the
        // pieces of that insertion in order.
        compositionColumns();
        const QString d = QStringLiteral("TextFieldDialog");
        compositionRow("single, no radio ticked: nothing, closes", d, {"FieldValueBox=v", "!FieldOkButton"}, {}, false);
        compositionRow("single, 否, defaults", d, {"!PasswordNoRadio", "!FieldOkButton"},
                       {{"<input name=\"text1\" size=\"20\" value=\"\">"}}, false);
        // 是 appends the type attribute after the value; with 否 the tag ends at the value.
        compositionRow("single, 是, typed", d,
                       {"FieldNameBox=pw", "FieldValueBox=秘密", "!PasswordYesRadio", "!FieldOkButton"},
                       {{"<input name=\"pw\" size=\"20\" value=\"秘密\" type=\"password\">"}}, false);
        // Ticking 否 must untick 是, so the tag comes out without type="password".
        compositionRow("single, 是 then 否: one group", d, {"!PasswordYesRadio", "!PasswordNoRadio", "!FieldOkButton"},
                       {{"<input name=\"text1\" size=\"20\" value=\"\">"}}, false);
        // An emptied name does not stop the insertion and does not fall back to text1.
        compositionRow("single, all empty", d, {"FieldNameBox=", "!PasswordYesRadio", "!FieldOkButton"},
                       {{"<input name=\"\" size=\"20\" value=\"\" type=\"password\">"}}, false);
        compositionRow("multi, no rows: stays open", d, {"TextFieldTabs=1", "!AreaOkButton"},
                       {{kDefaultArea, "</textarea>"}}, true);
        // Emptied boxes give empty attributes, not the defaults 10, S1 and 40.
        compositionRow("multi, all empty", d,
                       {"TextFieldTabs=1", "AreaNameBox=", "AreaWidthBox=", "AreaHeightBox=", "!AreaOkButton"},
                       {{"<textarea rows=\"\" name=\"\" cols=\"\">\r\n", "</textarea>"}}, true);
        // The height box becomes rows and the width box cols, so 60 and 3 give rows="3" cols="60".
        // The second press repeats the whole insertion, which shows that inserting does not use up
        // the list rows.
        compositionRow("multi, rows a and b, pressed twice", d,
                       {"TextFieldTabs=1", "AreaNameBox=memo", "AreaWidthBox=60", "AreaHeightBox=3", "!AreaAddButton",
                        "LineTextBox=a", "!TextInsertOkButton", "LineTextBox=b", "!TextInsertOkButton", "!AreaOkButton",
                        "!AreaOkButton"},
                       {{"<textarea rows=\"3\" name=\"memo\" cols=\"60\">\r\n", "a\r\n", "b\r\n", "</textarea>"},
                        {"<textarea rows=\"3\" name=\"memo\" cols=\"60\">\r\n", "a\r\n", "b\r\n", "</textarea>"}},
                       true);
        // The first press adds an empty row and the second adds "gone", which is selected on being
        // added, so 删 除 removes it without a selecting step. The empty row stays and comes out as
        // a bare CR LF.
        compositionRow("multi, an empty row and a deleted one", d,
                       {"TextFieldTabs=1", "!AreaAddButton", "!TextInsertOkButton", "LineTextBox=gone",
                        "!TextInsertOkButton", "!AreaDeleteButton", "LineTextBox=第三行", "!TextInsertOkButton",
                        "!AreaOkButton"},
                       {{kDefaultArea, "\r\n", "第三行\r\n", "</textarea>"}}, true);
        // One opening can insert twice: the 多行文本框 page leaves the dialog open, and the 单行文本框 page
        // then inserts and closes it.
        compositionRow("multi, then single closes", d,
                       {"TextFieldTabs=1", "!AreaOkButton", "TextFieldTabs=0", "!PasswordNoRadio", "!FieldOkButton"},
                       {{kDefaultArea, "</textarea>"}, {"<input name=\"text1\" size=\"20\" value=\"\">"}}, false);
        compositionRow("pages keep their own values (single)", d,
                       {"FieldNameBox=one", "TextFieldTabs=1", "AreaNameBox=two", "TextFieldTabs=0", "!PasswordNoRadio",
                        "!FieldOkButton"},
                       {{"<input name=\"one\" size=\"20\" value=\"\">"}}, false);
        compositionRow("pages keep their own values (multi)", d,
                       {"TextFieldTabs=1", "AreaNameBox=two", "TextFieldTabs=0", "FieldNameBox=one", "TextFieldTabs=1",
                        "!AreaOkButton"},
                       {{"<textarea rows=\"10\" name=\"two\" cols=\"40\">\r\n", "</textarea>"}}, true);
    }
    void composition() { checkComposition(); }

    // Enter presses the 确 定 of the page shown; Escape closes from either page.
    void keys()
    {
        InsertRecorder recorder;
        TextFieldDialog d(recorder.context());
        d.show();
        drive(&d, {QStringLiteral("TextFieldTabs=1")});
        // The key goes to a text box, not a button, so the dialog itself must pick the 确 定 that
        // fits the current page.
        QTest::keyClick(child<QWidget>(&d, QStringLiteral("AreaNameBox")), Qt::Key_Return);
        QCOMPARE(recorder.inserted, (QList<QStringList>{{kDefaultArea, "</textarea>"}}));
        QVERIFY(d.isVisible());

        // Without a ticked radio, Enter would close the dialog and insert nothing, and the count
        // of 2 below would fail.
        drive(&d, {QStringLiteral("TextFieldTabs=0"), QStringLiteral("!PasswordNoRadio")});
        QTest::keyClick(child<QWidget>(&d, QStringLiteral("FieldValueBox")), Qt::Key_Return);
        QCOMPARE(recorder.inserted.size(), 2);
        QCOMPARE(recorder.inserted.last(),
                 QStringList{QStringLiteral("<input name=\"text1\" size=\"20\" value=\"\">")});
        QVERIFY(!d.isVisible());

        // Escape closes the dialog, so each page gets a fresh one. The count after the loop shows
        // that neither Escape inserted anything.
        for (int page : {0, 1}) {
            TextFieldDialog again(recorder.context());
            again.show();
            drive(&again, {QStringLiteral("TextFieldTabs=%1").arg(page)});
            QTest::keyClick(&again, Qt::Key_Escape);
            QVERIFY(!again.isVisible());
        }
        QCOMPARE(recorder.inserted.size(), 2);
    }

    // 取 消 of either page, after typing on both and adding a row, inserts nothing; the next
    // opening inserts the defaults of the 多行文本框 page, and its 单行文本框 page nothing.
    void cancelThenReopen_data()
    {
        // These steps end on the 多行文本框 page with the line dialog still open. The first row below
        // therefore turns back to page 0, where its cancel button is.
        const QStringList typed{"FieldNameBox=x", "!PasswordYesRadio", "TextFieldTabs=1",
                                "AreaNameBox=y",  "!AreaAddButton",    "!TextInsertOkButton"};
        // The 多行文本框 page is confirmed first because its 确 定 leaves the dialog open; the other
        // order would close it too early.
        const QStringList confirming{"TextFieldTabs=1", "!AreaOkButton", "TextFieldTabs=0", "!FieldOkButton"};
        // A single insertion is expected although both pages are confirmed. Had the ticked 是
        // survived the cancel, the 单行文本框 page would add a second one.
        const QList<QStringList> defaults{{kDefaultArea, "</textarea>"}};
        cancelThenReopenColumns();
        cancelThenReopenRows("TextFieldDialog", typed + QStringList{"TextFieldTabs=0"}, {"!FieldCancelButton"},
                             confirming, defaults);
        cancelThenReopenRows("TextFieldDialog", typed, {"!AreaCancelButton"}, confirming, defaults);
    }
    void cancelThenReopen() { checkCancelThenReopen(); }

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
        // Enter in the line box acts as its 确 定. The text was kept after the first press, so a
        // second "x" is appended; duplicate rows are allowed.
        QTest::keyClick(child<QWidget>(&d, QStringLiteral("LineTextBox")), Qt::Key_Return);
        QCOMPARE(rowsOf(&d, QStringLiteral("AreaLineList")), (QStringList{"x", "x"}));
        QCOMPARE(selectedRowOf(&d, QStringLiteral("AreaLineList")), 1);
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("LineTextBox"))->text(), QStringLiteral("x"));
        QVERIFY(lines->isVisible());

        clickButton(&d, QStringLiteral("AreaDeleteButton"));
        QCOMPARE(rowsOf(&d, QStringLiteral("AreaLineList")), QStringList{"x"});
        // After a deletion no row is selected, so pressing 删 除 again cannot eat through the list.
        QCOMPARE(selectedRowOf(&d, QStringLiteral("AreaLineList")), -1);
        clickButton(&d, QStringLiteral("AreaDeleteButton")); // nothing selected
        QCOMPARE(rowsOf(&d, QStringLiteral("AreaLineList")), QStringList{"x"});

        // The list grows to x, y, z with z selected as the newest. Selecting row 1 moves the
        // selection to y, so the deletion leaves x and z.
        drive(&d, {"LineTextBox=y", "!TextInsertOkButton", "LineTextBox=z", "!TextInsertOkButton", "AreaLineList=1",
                   "!AreaDeleteButton"});
        QCOMPARE(rowsOf(&d, QStringLiteral("AreaLineList")), (QStringList{"x", "z"}));
        // Editing rows never reaches the document by itself; they are inserted when the page's 确 定
        // is pressed.
        QVERIFY(recorder.inserted.isEmpty());
    }

    // The line dialog exists once: a second 添 加 brings the open one forward; after its
    // 取 消 a new 添 加 opens a fresh one; it closes with its opener.
    void lineDialogOnceAndClosedWithOpener_data()
    {
        QTest::addColumn<QStringList>("closing");
        QTest::newRow("多行文本框 取 消") << QStringList{"!AreaCancelButton"};
        // With no radio ticked this 确 定 inserts nothing but still closes the dialog, which is all
        // this case needs.
        QTest::newRow("单行文本框 确 定") << QStringList{"TextFieldTabs=0", "!FieldOkButton"};
        // An empty step list stands for closing the window directly, handled by the branch near
        // the end of the test.
        QTest::newRow("close box") << QStringList();
    }
    void lineDialogOnceAndClosedWithOpener()
    {
        QFETCH(QStringList, closing);
        InsertRecorder recorder;
        TextFieldDialog d(recorder.context());
        d.show();
        drive(&d, {"TextFieldTabs=1", "!AreaAddButton", "LineTextBox=typed"});
        // QPointer turns null if the dialog is destroyed, so a second 添 加 that replaced it would
        // fail the checks below instead of leaving a dangling pointer.
        QPointer<TextInsertDialog> first = openSubDialog<TextInsertDialog>(&d);
        QVERIFY(first);
        clickButton(&d, QStringLiteral("AreaAddButton"));
        QCOMPARE(openSubDialog<TextInsertDialog>(&d), first.data());
        // The typed text is still there, so the second press did not reset the open dialog either.
        QCOMPARE(child<QLineEdit>(first, QStringLiteral("LineTextBox"))->text(), QStringLiteral("typed"));

        clickButton(first, QStringLiteral("TextInsertCancelButton"));
        QVERIFY(!openSubDialog<TextInsertDialog>(&d));
        QVERIFY(d.isVisible());
        clickButton(&d, QStringLiteral("AreaAddButton"));
        TextInsertDialog *second = openSubDialog<TextInsertDialog>(&d);
        QVERIFY(second);
        // An empty box shows that the cancelled text was not carried into the new opening.
        QCOMPARE(child<QLineEdit>(second, QStringLiteral("LineTextBox"))->text(), QString());

        if (closing.isEmpty())
            d.close();
        else
            drive(&d, closing);
        QVERIFY(!d.isVisible());
        // The opener is closed but not yet destroyed here, so the line dialog must have gone with
        // the closing itself and not through the opener's destructor.
        QVERIFY(!openSubDialog<TextInsertDialog>(&d));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTextFieldDialogs)
#include "test_text_field_dialogs.moc"
