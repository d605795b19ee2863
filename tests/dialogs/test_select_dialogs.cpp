// The select list dialog and the option sub-dialog that fills its two parallel lists: their
// windows, defaults, what 确 定 inserts, the option pairs, cancel and fresh openings.
#include "DialogDriver.h"
#include "dialogs/SelectDialogs.h"

using namespace dialogs;

namespace {

const QString kSingleOpening = QStringLiteral("<select size=\"1\" name=\"Combo1\">\r\n");
const QString kMultipleOpening = QStringLiteral("<select size=\"8\" name=\"Combo1\" multiple>\r\n");

// Steps that add one option pair through the open (or newly opened) OptionDialog.
QStringList addPair(const QString &text, const QString &value)
{
    return {QStringLiteral("!SelectAddButton"), QStringLiteral("OptionTextBox=") + text,
            QStringLiteral("OptionValueBox=") + value, QStringLiteral("!OptionAddButton")};
}

QString option(const QString &value, const QString &text)
{
    return QStringLiteral("<option value=\"%1\">%2</option>\r\n").arg(value, text);
}
} // namespace

class TestSelectDialogs : public QObject {
    Q_OBJECT

private slots:
    void conventions_data()
    {
        conventionsColumns();
        conventionsRows({"SelectDialog", "OptionDialog"});
    }
    void conventions() { checkConventions(); }

    void defaults()
    {
        InsertRecorder recorder;
        SelectDialog d(recorder.context());
        d.show();
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("SelectNameBox"))->text(), QStringLiteral("Combo1"));
        QCOMPARE(rowsOf(&d, QStringLiteral("SelectTextList")), QStringList());
        QCOMPARE(rowsOf(&d, QStringLiteral("SelectValueList")), QStringList());
        QVERIFY(!child<QCheckBox>(&d, QStringLiteral("MultipleCheck"))->isChecked());
    }

    // The steps end with the 确 定 presses; open says whether the dialog is still shown.
    void composition_data()
    {
        compositionColumns();
        const QString d = QStringLiteral("SelectDialog");
        compositionRow("defaults", d, {"!SelectOkButton"}, {{kSingleOpening, "</select>"}}, false);
        compositionRow("typed name", d, {"SelectNameBox=city", "!SelectOkButton"},
                       {{"<select size=\"1\" name=\"city\">\r\n", "</select>"}}, false);
        compositionRow("empty name", d, {"SelectNameBox=", "!SelectOkButton"},
                       {{"<select size=\"1\" name=\"\">\r\n", "</select>"}}, false);
        compositionRow("one pair A, 1", d, addPair("A", "1") + QStringList{"!SelectOkButton"},
                       {{kSingleOpening, option("1", "A"), "</select>"}}, false);
        compositionRow("empty pair and Chinese pair", d,
                       addPair("", "") + addPair("北京", "bj") + QStringList{"!SelectOkButton"},
                       {{kSingleOpening, option("", ""), option("bj", "北京"), "</select>"}}, false);
        compositionRow(
            "multiple: stays open, inserts again", d,
            QStringList{"!MultipleCheck"} + addPair("x", "9") + QStringList{"!SelectOkButton", "!SelectOkButton"},
            {{kMultipleOpening, option("9", "x"), "</select>"}, {kMultipleOpening, option("9", "x"), "</select>"}},
            true);
        compositionRow("multiple with a typed name", d, {"SelectNameBox=m", "!MultipleCheck", "!SelectOkButton"},
                       {{"<select size=\"8\" name=\"m\" multiple>\r\n", "</select>"}}, true);
        compositionRow("multiple ticked and cleared: closes", d,
                       {"!MultipleCheck", "!MultipleCheck", "!SelectOkButton"}, {{kSingleOpening, "</select>"}}, false);
        // Row 1 on the left is chosen while the right list keeps its last added row 3.
        compositionRow("drift: rows 1 and 3 deleted", d,
                       addPair("a", "1") + addPair("b", "2") + addPair("c", "3") + addPair("d", "4") +
                           QStringList{"SelectTextList=1", "!SelectDeleteButton", "!SelectOkButton"},
                       {{kSingleOpening, option("1", "a"), option("2", "c"), option("3", "d"), "</select>"}}, false);
        compositionRow(
            "drift: value list shorter, missing value empty", d,
            addPair("a", "1") + addPair("b", "2") +
                QStringList{"!SelectDeleteButton", "SelectValueList=0", "!SelectDeleteButton", "!SelectOkButton"},
            {{kSingleOpening, option("", "a"), "</select>"}}, false);
        compositionRow("drift: text list shorter, extra values unused", d,
                       addPair("a", "1") + addPair("b", "2") +
                           QStringList{"SelectTextList=0", "!SelectDeleteButton", "!SelectOkButton"},
                       {{kSingleOpening, option("1", "b"), "</select>"}}, false);
    }
    void composition() { checkComposition(); }

    // 添 加 appends both rows, selects them, empties the boxes and stays open; 删 除 right
    // after removes exactly that pair; with nothing selected 删 除 changes nothing.
    void optionAddAndDelete()
    {
        InsertRecorder recorder;
        SelectDialog d(recorder.context());
        d.show();
        drive(&d, addPair("one", "1"));
        OptionDialog *options = openSubDialog<OptionDialog>(&d);
        QVERIFY(options);
        QVERIFY(!options->isModal());
        drive(&d, {"OptionTextBox=two", "OptionValueBox=2"});
        QTest::keyClick(child<QWidget>(&d, QStringLiteral("OptionValueBox")), Qt::Key_Return);

        QCOMPARE(rowsOf(&d, QStringLiteral("SelectTextList")), (QStringList{"one", "two"}));
        QCOMPARE(rowsOf(&d, QStringLiteral("SelectValueList")), (QStringList{"1", "2"}));
        QCOMPARE(selectedRowOf(&d, QStringLiteral("SelectTextList")), 1);
        QCOMPARE(selectedRowOf(&d, QStringLiteral("SelectValueList")), 1);
        QCOMPARE(child<QLineEdit>(options, QStringLiteral("OptionTextBox"))->text(), QString());
        QCOMPARE(child<QLineEdit>(options, QStringLiteral("OptionValueBox"))->text(), QString());
        QVERIFY(options->isVisible());

        clickButton(&d, QStringLiteral("SelectDeleteButton"));
        QCOMPARE(rowsOf(&d, QStringLiteral("SelectTextList")), QStringList{"one"});
        QCOMPARE(rowsOf(&d, QStringLiteral("SelectValueList")), QStringList{"1"});
        QCOMPARE(selectedRowOf(&d, QStringLiteral("SelectTextList")), -1);
        QCOMPARE(selectedRowOf(&d, QStringLiteral("SelectValueList")), -1);
        clickButton(&d, QStringLiteral("SelectDeleteButton"));
        QCOMPARE(rowsOf(&d, QStringLiteral("SelectTextList")), QStringList{"one"});
        QCOMPARE(rowsOf(&d, QStringLiteral("SelectValueList")), QStringList{"1"});

        // Choosing a row in one list leaves the other list's selection alone.
        drive(&d, {"SelectValueList=0"});
        QCOMPARE(selectedRowOf(&d, QStringLiteral("SelectTextList")), -1);
        QVERIFY(recorder.inserted.isEmpty());

        QTest::keyClick(child<QWidget>(options, QStringLiteral("OptionTextBox")), Qt::Key_Escape);
        QVERIFY(!openSubDialog<OptionDialog>(&d));
        QVERIFY(d.isVisible());
    }

    // The option dialog exists once: a second 添 加 brings the open one forward; after its
    // 取 消 a new 添 加 opens a fresh one; it closes with its opener.
    void optionDialogOnceAndClosedWithOpener_data()
    {
        QTest::addColumn<QStringList>("closing");
        QTest::newRow("取 消") << QStringList{"!SelectCancelButton"};
        QTest::newRow("确 定") << QStringList{"!SelectOkButton"};
        QTest::newRow("close box") << QStringList();
    }
    void optionDialogOnceAndClosedWithOpener()
    {
        QFETCH(QStringList, closing);
        InsertRecorder recorder;
        SelectDialog d(recorder.context());
        d.show();
        drive(&d, {"!SelectAddButton", "OptionTextBox=typed"});
        QPointer<OptionDialog> first = openSubDialog<OptionDialog>(&d);
        QVERIFY(first);
        clickButton(&d, QStringLiteral("SelectAddButton"));
        QCOMPARE(openSubDialog<OptionDialog>(&d), first.data());
        QCOMPARE(child<QLineEdit>(first, QStringLiteral("OptionTextBox"))->text(), QStringLiteral("typed"));

        clickButton(first, QStringLiteral("OptionCancelButton"));
        QVERIFY(!openSubDialog<OptionDialog>(&d));
        QVERIFY(d.isVisible());
        clickButton(&d, QStringLiteral("SelectAddButton"));
        OptionDialog *second = openSubDialog<OptionDialog>(&d);
        QVERIFY(second);
        QCOMPARE(child<QLineEdit>(second, QStringLiteral("OptionTextBox"))->text(), QString());

        if (closing.isEmpty())
            d.close();
        else
            drive(&d, closing);
        QVERIFY(!d.isVisible());
        QVERIFY(!openSubDialog<OptionDialog>(&d));
    }

    // Escape and 取 消, with the option dialog open, insert nothing; Enter in the next opening
    // inserts the defaults.
    void cancelThenReopen_data()
    {
        cancelThenReopenColumns();
        cancelThenReopenRows("SelectDialog", QStringList{"SelectNameBox=n", "!MultipleCheck"} + addPair("a", "1"),
                             {"SelectNameBox<Escape>", "!SelectCancelButton"}, {"SelectNameBox<Return>"},
                             {{kSingleOpening, "</select>"}});
    }
    void cancelThenReopen() { checkCancelThenReopen(); }
};

QTEST_MAIN(TestSelectDialogs)
#include "test_select_dialogs.moc"
