// The form-element dialogs: form, input button, label and table caption: their windows, combo
// items, what 确 定 inserts, cancel and fresh openings, browse.
#include "DialogDriver.h"
#include "dialogs/FormDialogs.h"

using namespace dialogs;

// Checks four dialogs mostly through tables: a _data slot adds the columns and rows, and the slot
// of the same name hands each row to a shared check from the driver. A row names its dialog and
// controls by object name, so renaming one in the dialogs breaks the rows at run time, not at
// compile time. The tests that open a dialog directly make a recorder of their own, so nothing is
// carried from one to the next.
class TestFormDialogs : public QObject {
    Q_OBJECT

private slots:
    void conventions_data()
    {
        // QtTest needs the columns before the first row, so this call comes first in each table.
        conventionsColumns();
        conventionsRows({"FormDialog", "ButtonDialog", "LabelDialog", "CaptionDialog"});
    }
    void conventions() { checkConventions(); }

    void comboItemsAndDefaults()
    {
        // Declared before the dialogs, so it is destroyed after them; they work with the context
        // it hands out.
        InsertRecorder recorder;
        FormDialog form(recorder.context());
        auto *method = child<QComboBox>(&form, QStringLiteral("FormMethodCombo"));
        // POST is item 0 and GET item 1, the order on which the step FormMethodCombo=#1 below
        // relies.
        QCOMPARE(method->currentText(), QStringLiteral("POST"));
        QCOMPARE(method->count(), 2);
        QCOMPARE(method->itemText(1), QStringLiteral("GET"));

        ButtonDialog button(recorder.context());
        auto *type = child<QComboBox>(&button, QStringLiteral("ButtonTypeCombo"));
        QCOMPARE(type->currentText(), QStringLiteral("button"));
        const QStringList items{"button", "submit", "reset", ""};
        // The count has to be checked too: itemText() returns an empty string past the end, so a
        // missing fourth item would otherwise pass as the empty one.
        QCOMPARE(type->count(), int(items.size()));
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(type->itemText(i), items.at(i));
    }

    // What 确 定 inserts after the steps.
    void composition_data()
    {
        compositionColumns();
        // A form gives two texts in one call, the opening tag with two line ends and the closing
        // tag.
        confirmRow("form, defaults", "FormDialog", {}, {{"<Form method=\"POST\" action=\"\">\r\n\r\n", "</Form>"}});
        // A step is a control name, an equals sign and a value, where #1 picks the second item.
        // The action has equals signs of its own, so only the first one divides the step; its
        // quotes reach the attribute unescaped.
        confirmRow("form, GET and an action", "FormDialog",
                   {"FormMethodCombo=#1", "FormActionBox=cgi/send.asp?a=1&b=\"2\""},
                   {{"<Form method=\"GET\" action=\"cgi/send.asp?a=1&b=\"2\"\">\r\n\r\n", "</Form>"}});
        // Nothing after the equals sign clears the control, so method comes out empty instead of
        // falling back to POST.
        confirmRow("form, all empty", "FormDialog", {"FormMethodCombo=", "FormActionBox="},
                   {{"<Form method=\"\" action=\"\">\r\n\r\n", "</Form>"}});
        // "put" is not among the items: the combo accepts free text and inserts it as typed.
        confirmRow("form, typed method", "FormDialog", {"FormMethodCombo=put", "FormActionBox=表单.asp"},
                   {{"<Form method=\"put\" action=\"表单.asp\">\r\n\r\n", "</Form>"}});

        confirmRow("button, defaults", "ButtonDialog", {}, {{"<input type=\"button\" name=\"\" value=\"\">"}});
        confirmRow("button, submit with name and value", "ButtonDialog",
                   {"ButtonTypeCombo=#1", "ButtonNameBox=go", "ButtonValueBox=发送"},
                   {{"<input type=\"submit\" name=\"go\" value=\"发送\">"}});
        // The spaces around x are kept, and the name that was left blank still gives an empty
        // attribute.
        confirmRow("button, reset", "ButtonDialog", {"ButtonTypeCombo=#2", "ButtonValueBox= x "},
                   {{"<input type=\"reset\" name=\"\" value=\" x \">"}});
        // Item 3 is the empty one, so choosing it gives type="" and not the default "button".
        confirmRow("button, fourth, empty item", "ButtonDialog", {"ButtonTypeCombo=#3", "ButtonNameBox=b1"},
                   {{"<input type=\"\" name=\"b1\" value=\"\">"}});

        confirmRow("label empty", "LabelDialog", {"LabelTextBox="}, {{"<label></label>"}});
        confirmRow("label text", "LabelDialog", {"LabelTextBox=姓名："}, {{"<label>姓名：</label>"}});
        confirmRow("caption empty", "CaptionDialog", {"CaptionTextBox="}, {{"<caption></caption>"}});
        confirmRow("caption text, no quotes added", "CaptionDialog", {"CaptionTextBox=Sales 2005"},
                   {{"<caption>Sales 2005</caption>"}});
        // Quotes and angle brackets go into the element as typed, with no entities in their place.
        confirmRow("caption keeps typed quotes", "CaptionDialog", {"CaptionTextBox=\"q\" <b>"},
                   {{"<caption>\"q\" <b></caption>"}});
    }
    void composition() { checkComposition(); }

    // Escape in a field and 取 消 insert nothing; Enter in a field of the next opening is 确 定
    // and inserts the defaults.
    void cancelThenReopen_data()
    {
        cancelThenReopenColumns();
        // The arguments are the dialog, what is typed first, the ways to cancel, the ways to
        // confirm the next opening, and what that inserts. A name followed by a key in angle
        // brackets presses it in that control; an exclamation mark clicks the button. "typed"
        // missing from the result shows that the second opening starts from the defaults.
        cancelThenReopenRows("FormDialog", {"FormActionBox=typed"}, {"FormActionBox<Escape>", "!FormCancelButton"},
                             {"FormActionBox<Return>"}, {{"<Form method=\"POST\" action=\"\">\r\n\r\n", "</Form>"}});
        cancelThenReopenRows("ButtonDialog", {"ButtonNameBox=typed"}, {"ButtonNameBox<Escape>", "!ButtonCancelButton"},
                             {"ButtonNameBox<Return>"}, {{"<input type=\"button\" name=\"\" value=\"\">"}});
        cancelThenReopenRows("LabelDialog", {"LabelTextBox=typed"}, {"LabelTextBox<Escape>", "!LabelCancelButton"},
                             {"LabelTextBox<Return>"}, {{"<label></label>"}});
        cancelThenReopenRows("CaptionDialog", {"CaptionTextBox=typed"},
                             {"CaptionTextBox<Escape>", "!CaptionCancelButton"}, {"CaptionTextBox<Return>"},
                             {{"<caption></caption>"}});
    }
    void cancelThenReopen() { checkCancelThenReopen(); }

    void formBrowse()
    {
        InsertRecorder recorder;
        FormDialog d(recorder.context());
        d.show();
        auto *action = child<QLineEdit>(&d, QStringLiteral("FormActionBox"));
        // One file for two clicks: the first takes it, and the second finds the queue empty, which
        // counts as a cancel.
        recorder.platform.files << QStringLiteral("/srv/www/提交.asp");
        clickButton(&d, QStringLiteral("FormBrowseButton"));
        QCOMPARE(action->text(), QStringLiteral("/srv/www/提交.asp"));

        action->setText(QStringLiteral("kept"));
        clickButton(&d, QStringLiteral("FormBrowseButton")); // cancelled
        QCOMPARE(action->text(), QStringLiteral("kept"));
        // The cancelled click still reaches the chooser, so it is counted as well.
        QCOMPARE(recorder.platform.calls.size(), 2);
        // Nothing between the two colons means that the form asks for files without a filter.
        QVERIFY(recorder.platform.calls.first().startsWith(QStringLiteral("open::")));
        QVERIFY(recorder.inserted.isEmpty());
        QVERIFY(d.isVisible());
    }
};

QTEST_MAIN(TestFormDialogs)
#include "test_form_dialogs.moc"
