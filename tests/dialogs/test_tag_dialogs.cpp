// The insert dialogs editing a tag: filled from the tag's attributes, an untouched dialog gives
// no edit, one changed field gives the expected tag, and 确 定 inserts nothing. The attribute
// table keeps rows in order, adds at the end and removes.
#include "DialogDriver.h"
#include "dialogs/AttributeTableDialog.h"

#include <QTableWidget>

#include <functional>

namespace {

using Make = std::function<dialogs::InsertDialog *(const dialogs::DialogContext &)>;

// Wraps a constructor in one common type, so dialogs of different classes can share a table
// column. The dialog is made with new and belongs to the caller; filledAndChanged() puts it in a
// unique_ptr.
template <class D> Make make()
{
    return [](const dialogs::DialogContext &c) { return new D(c); };
}

// Handed to tagEdits() as the encoder that turns changed values into the bytes of the tag.
QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

} // namespace

// Test data travels in QVariant, which needs the type declared. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Make)

class TestTagDialogs : public QObject {
    Q_OBJECT
private slots:
    void filledAndChanged_data();
    void filledAndChanged();
    void attributeTable();
};

// A row holds the tag as written, the object name of one box, the text that box must show, the
// text then typed, and the whole tag expected. Whatever else differs between tag and expected
// makes the row fail, so quotes, letter case and other attributes are checked as well.
void TestTagDialogs::filledAndChanged_data()
{
    QTest::addColumn<Make>("dialog");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("expected");

    // The box shows the decoded address, with & for &amp;. The unquoted target and the id must
    // come through untouched.
    QTest::newRow("link") << make<dialogs::LinkDialog>()
                          << QByteArray(R"(<a href="a.asp?x=1&amp;y=2" target=_blank id=k>)") << "LinkUrlBox"
                          << "a.asp?x=1&y=2"
                          << "b.htm" << QByteArray(R"(<a href="b.htm" target=_blank id=k>)");
    // The prefix is recognised in capitals and kept that way. Only the address between it and the
    // question mark is shown and replaced.
    QTest::newRow("mail link") << make<dialogs::MailLinkDialog>()
                               << QByteArray(R"(<a HREF="MAILTO:me@x.cn?subject=hi">)") << "MailAddressBox"
                               << "me@x.cn"
                               << "you@x.cn" << QByteArray(R"(<a HREF="MAILTO:you@x.cn?subject=hi">)");
    // A missing subject shows as an empty box; typing one appends ?subject= to the existing href
    // instead of adding an attribute.
    QTest::newRow("mail subject") << make<dialogs::MailLinkDialog>() << QByteArray(R"(<a href="mailto:me@x.cn">)")
                                  << "MailTextBox"
                                  << ""
                                  << "hi" << QByteArray(R"(<a href="mailto:me@x.cn?subject=hi">)");
    QTest::newRow("anchor") << make<dialogs::AnchorDialog>() << QByteArray("<a name='top'>") << "AnchorNameBox"
                            << "top"
                            << "end" << QByteArray("<a name='end'>");
    // The # is left out of the box and put back on writing, so "m2" becomes "#m2".
    QTest::newRow("image map") << make<dialogs::ImageDialog>() << QByteArray(R"(<img src=a.gif usemap="#m1">)")
                               << "ImageMapBox"
                               << "m1"
                               << "m2" << QByteArray(R"(<img src=a.gif usemap="#m2">)");
    // An attribute the tag lacks is added at the end. Its name follows the capitals of the tag,
    // and its value is quoted although SRC is not.
    QTest::newRow("image alt added") << make<dialogs::ImageDialog>() << QByteArray("<IMG SRC=a.gif>") << "ImageAltBox"
                                     << ""
                                     << "图" << utf8(QStringLiteral("<IMG SRC=a.gif ALT=\"图\">"));
    QTest::newRow("media") << make<dialogs::MediaFileDialog>() << QByteArray("<embed src=a.mid width=2 height=3>")
                           << "MediaWidthBox"
                           << "2"
                           << "20" << QByteArray("<embed src=a.mid width=20 height=3>");
    QTest::newRow("sound") << make<dialogs::BackgroundSoundDialog>() << QByteArray("<bgsound src=a.mid loop=1>")
                           << "SoundLoopBox"
                           << "1"
                           << "-1" << QByteArray("<bgsound src=a.mid loop=-1>");
    // The value contains a > inside its quotes, which must not end the tag, and the box shows the
    // server code as written.
    QTest::newRow("form") << make<dialogs::FormDialog>() << QByteArray(R"(<Form method="post" action="<%= u %>">)")
                          << "FormActionBox"
                          << "<%= u %>"
                          << "go.asp" << QByteArray(R"(<Form method="post" action="go.asp">)");
    QTest::newRow("button") << make<dialogs::ButtonDialog>() << QByteArray(R"(<input type="submit" value="OK">)")
                            << "ButtonValueBox"
                            << "OK"
                            << "送出" << utf8(QStringLiteral("<input type=\"submit\" value=\"送出\">"));
    QTest::newRow("text field") << make<dialogs::TextFieldDialog>()
                                << QByteArray(R"(<input name="t" size="20" value="v" type="password">)")
                                << "FieldValueBox"
                                << "v"
                                << "w" << QByteArray(R"(<input name="t" size="20" value="w" type="password">)");
    // The same dialog class also handles textarea, where the width box stands for cols. The
    // missing attribute is added in small letters, like its neighbours.
    QTest::newRow("text area") << make<dialogs::TextFieldDialog>() << QByteArray(R"(<textarea rows="3" name="s">)")
                               << "AreaWidthBox"
                               << ""
                               << "40" << QByteArray(R"(<textarea rows="3" name="s" cols="40">)");
    // The attribute without a value, multiple, must stay bare when the name changes.
    QTest::newRow("select") << make<dialogs::SelectDialog>() << QByteArray("<select size=8 name=c multiple>")
                            << "SelectNameBox"
                            << "c"
                            << "d" << QByteArray("<select size=8 name=d multiple>");
    // The closing slash and the blank before it are not part of the edit and must survive.
    QTest::newRow("style sheet") << make<dialogs::StyleSheetDialog>()
                                 << QByteArray(R"(<link rel="stylesheet" href="a.css" type="text/css" />)")
                                 << "StyleSheetPathBox"
                                 << "a.css"
                                 << "b.css" << QByteArray(R"(<link rel="stylesheet" href="b.css" type="text/css" />)");
}

void TestTagDialogs::filledAndChanged()
{
    QFETCH(Make, dialog);
    QFETCH(QByteArray, tag);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QByteArray, expected);

    const markup::Markup m(tag);
    // These attributes are the baseline for both comparisons below, and the 0 means the first
    // element of the tag text.
    const markup::TagAttributes before = markup::readAttributes(tag, m, 0);
    InsertRecorder recorder;
    std::unique_ptr<dialogs::InsertDialog> d(dialog(recorder.context()));
    // Filling comes before any box is read, since this call puts the attribute values into the
    // boxes.
    d->editTag(m.elements()[0].name, markup::valuesByName(before), QString());
    auto *box = d->findChild<QLineEdit *>(field);
    // QVERIFY leaves the test on failure, so a wrong box name in a row is reported and the null
    // pointer is not used.
    QVERIFY(box);
    QCOMPARE(box->text(), shown);

    // A lambda and not a stored value: it reads the dialog anew on each call, so the second call
    // sees the typed text.
    auto after = [&] { return markup::withValues(before, d->attributeNames(), d->attributeValues()); };
    // An untouched dialog must give no edit at all, even where the box shows a decoded value, as
    // with &amp; in the link row.
    QVERIFY(markup::tagEdits(tag, m, 0, before, after(), utf8).isEmpty());

    box->setText(typed);
    const auto edits = markup::tagEdits(tag, m, 0, before, after(), utf8);
    // One changed field is one edit, whether it replaces a value or adds an attribute.
    QCOMPARE(edits.size(), 1);
    QCOMPARE(markup::applied(tag, edits), expected);

    // While editing, accepting only sets the result. The new values are read from the dialog as
    // above, and nothing reaches the recorder.
    d->accept();
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QVERIFY(recorder.inserted.isEmpty());
}

void TestTagDialogs::attributeTable()
{
    // The three attributes are written in three ways: unquoted, without a value and in single
    // quotes.
    const QByteArray tag = "<td class=a nowrap align='left'>";
    const markup::Markup m(tag);
    const markup::TagAttributes before = markup::readAttributes(tag, m, 0);
    InsertRecorder recorder;
    dialogs::AttributeTableDialog d(recorder.context(), "td", before);
    auto *table = d.findChild<QTableWidget *>(QStringLiteral("AttributeTable"));
    QCOMPARE(table->rowCount(), 3);
    // Filling the table and reading it back must lose nothing, or an unchanged table would already
    // produce edits.
    QCOMPARE(d.attributes(), before);

    // Deletion acts on the selected row. Without class, nowrap is row 0 and align row 1, and the
    // added row comes last as row 2.
    table->selectRow(0);
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("AttributeDeleteButton")), Qt::LeftButton);
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("AttributeAddButton")), Qt::LeftButton);
    // Column 0 holds the name and column 1 the value. The add button must have created both items,
    // since item() returns null for an empty cell.
    table->item(2, 0)->setText(QStringLiteral("width"));
    table->item(2, 1)->setText(QStringLiteral("50%"));
    // Row 1 is align here; before the deletion it was row 2.
    table->item(1, 1)->setText(QStringLiteral("right"));
    const auto edits = markup::tagEdits(tag, m, 0, before, d.attributes(), utf8);
    // The changed value keeps its single quotes, while the new attribute gets double ones.
    QCOMPARE(markup::applied(tag, edits), QByteArray("<td nowrap align='right' width=\"50%\">"));
    // One edit each for the removed class, the changed align and the added width; nowrap needs
    // none.
    QCOMPARE(edits.size(), 3);
}

QTEST_MAIN(TestTagDialogs)
#include "test_tag_dialogs.moc"
