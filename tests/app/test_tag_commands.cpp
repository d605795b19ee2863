// 编辑标签 and 检查网页 through the real window: the image dialog filled from the tag under the
// caret, one changed span for one changed field, no change at all for an untouched dialog; the
// check's problems listed without touching the page.
#include "EditorInput.h"
#include "app/AppFixture.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// The tag mixes upper and lower case, three ways of quoting a value and a line break before
// border, so an edit that rewrote more than the changed field would show in the byte comparisons.
const QString Page = QStringLiteral("<html><body>\r\n<p>图：<IMG SRC=\"pic.gif\" alt='旧的' class=big\r\n"
                                    "  border=0></p>\r\n</body></html>\r\n");

} // namespace

class TestTagCommands : public QObject, WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(openWindow()); }
    void cleanupTestCase() { closeWindow(); }
    void init();
    void untouchedDialogChangesNothing();
    void changedAltIsOneSpan();
    void flashPathChangesMovieAndEmbed();
    void labelTextIsItsContent();
    void referencesStayThroughTheDialog();
    void checkListsProblemsAndLeavesThePage();

private:
    // Runs the menu item; inside() gets the modal dialog it opens.
    void runWithDialog(const QString &label, const std::function<void(QDialog *)> &inside)
    {
        bool ran = false;
        QObject guard;
        // Queued before trigger(), which does not return while the modal dialog is open; the
        // dialog's own event loop fires the timer. If that never happens, destroying guard cancels
        // the call, which would otherwise use dead locals.
        QTimer::singleShot(0, &guard, [&] {
            ran = true;
            // This is null when the active modal widget is missing or is no QDialog, hence the
            // QVERIFY(dialog) that starts each callback.
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            inside(dialog);
            // A dialog closed by its OK button is hidden by now and keeps its result. One the
            // callback only looked at, like the attribute table, is closed here.
            if (dialog && dialog->isVisible())
                dialog->reject(); // a check that failed inside leaves no dialog waiting
        });
        trigger(window(), label);
        QVERIFY(ran);
    }
    // Searches the converted text, not Page, because the Chinese characters before the tag can
    // make the two offsets differ.
    long caretInImage() const { return long(codepage::fromText(Page, codepage::Encoding::Gb18030).indexOf("pic.gif")); }
};

void TestTagCommands::init()
{
    // untouchedDialogChangesNothing() and the check's test need this load to leave no undo step
    // behind.
    m_editor->setDocumentBytes(codepage::toGb(Page));
    document().text().showPosition(caretInImage());
}

void TestTagCommands::changedAltIsOneSpan()
{
    const QByteArray before = document().text().bytes();
    runWithDialog(QStringLiteral("编辑 > 编辑标签..."), [](QDialog *dialog) {
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("ImageDialog"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("ImageSourceBox"))->text(), QStringLiteral("pic.gif"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("ImageBorderBox"))->text(), QStringLiteral("0"));
        auto *alt = dialog->findChild<QLineEdit *>(QStringLiteral("ImageAltBox"));
        QCOMPARE(alt->text(), QStringLiteral("旧的"));
        // Attributes without a box of their own arrive here as written, still unquoted.
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("OtherAttributesBox"))->text(),
                 QStringLiteral("class=big"));
        alt->setText(QStringLiteral("新图"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ImageOkButton")), Qt::LeftButton);
    });
    QString expected = Page;
    // The quotes are part of the pattern, so the single quotes must survive the edit.
    expected.replace(QStringLiteral("'旧的'"), QStringLiteral("'新图'"));
    QCOMPARE(document().text().bytes(), codepage::toGb(expected));
    QCOMPARE(document().DocumentModified(), 1);
    // The caret stands in the src value, before the changed alt, so the edit must not move it.
    QCOMPARE(document().text().caretPosition(), caretInImage());
    // A single undo must restore everything; an edit split into several steps would fail the next
    // comparison.
    m_editor->undo();
    QCOMPARE(document().text().bytes(), before);
}

void TestTagCommands::untouchedDialogChangesNothing()
{
    const QByteArray before = document().text().bytes();
    const quint64 changes = document().text().changeCount();
    runWithDialog(QStringLiteral("编辑 > 编辑标签..."), [](QDialog *dialog) {
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ImageOkButton")), Qt::LeftButton);
    });
    QCOMPARE(document().text().bytes(), before);
    // Catches a replacement by identical text, which the byte comparison cannot see.
    QCOMPARE(document().text().changeCount(), changes);
    QVERIFY(!document().text().holder()->hasEdits()); // no undo step either
}

// A value written with references shows its characters in the dialog, and a change of another
// character in it leaves the references as they were written.
void TestTagCommands::referencesStayThroughTheDialog()
{
    const QString page = QStringLiteral("<p><img alt=\"caf&eacute; 1 &euro;&#8226;\" src=\"a.png\"></p>");
    m_editor->setDocumentBytes(codepage::toGb(page));
    document().text().showPosition(long(page.indexOf(QLatin1String("a.png"))));
    runWithDialog(QStringLiteral("编辑 > 编辑标签..."), [](QDialog *dialog) {
        QVERIFY(dialog);
        auto *alt = dialog->findChild<QLineEdit *>(QStringLiteral("ImageAltBox"));
        QCOMPARE(alt->text(), QStringLiteral("café 1 €•"));
        alt->setText(QStringLiteral("café 2 €•"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ImageOkButton")), Qt::LeftButton);
    });
    QString expected = page;
    expected.replace(QStringLiteral(" 1 "), QStringLiteral(" 2 "));
    QCOMPARE(document().text().bytes(), codepage::toGb(expected));
}

// A Flash block names its movie in a param and in its embed: the Flash dialog edits both.
void TestTagCommands::flashPathChangesMovieAndEmbed()
{
    const QString block = QStringLiteral(
        "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" width=\"400\">\r\n"
        "<param name=\"quality\" value=\"high\">\r\n<PARAM NAME=\"Movie\" VALUE=\"file:///C:/动画.swf\">\r\n"
        "<embed src='file:///C:/动画.swf' quality=\"high\" type=\"application/x-shockwave-flash\"></embed>\r\n"
        "</OBJECT>\r\n");
    m_editor->setDocumentBytes(codepage::toGb(block));
    // Position 3 falls inside the opening OBJECT tag's name.
    document().text().showPosition(3);
    const QByteArray before = document().text().bytes();
    runWithDialog(QStringLiteral("编辑 > 编辑标签..."), [](QDialog *dialog) {
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("FlashDialog"));
        auto *path = dialog->findChild<QLineEdit *>(QStringLiteral("FlashPathBox"));
        QCOMPARE(path->text(), QStringLiteral("C:/动画.swf"));
        path->setText(QStringLiteral("movies/新.swf"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("FlashOkButton")), Qt::LeftButton);
    });
    QString expected = block;
    // replace() changes both occurrences, in the param and in the embed, and leaves each one's
    // quotes alone.
    expected.replace(QStringLiteral("C:/动画.swf"), QStringLiteral("movies/新.swf"));
    QCOMPARE(document().text().bytes(), codepage::toGb(expected));
    // Both places must come back with one undo.
    m_editor->undo();
    QCOMPARE(document().text().bytes(), before);
}

// The label dialog's one field is the label's text: the content alone changes; a label holding
// markup opens the attribute table instead.
void TestTagCommands::labelTextIsItsContent()
{
    const QString page = QStringLiteral("<LABEL for=\"n\">姓名 &amp; 号</LABEL>\r\n<label>a<b>b</b></label>");
    m_editor->setDocumentBytes(codepage::toGb(page));
    document().text().showPosition(3);
    runWithDialog(QStringLiteral("编辑 > 编辑标签..."), [](QDialog *dialog) {
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("LabelDialog"));
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("LabelTextBox"));
        // The entity is shown as source text, not decoded to a bare ampersand.
        QCOMPARE(box->text(), QStringLiteral("姓名 &amp; 号"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("OtherAttributesBox"))->text(),
                 QStringLiteral("for=\"n\""));
        box->setText(QStringLiteral("名字"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("LabelOkButton")), Qt::LeftButton);
    });
    QString expected = page;
    expected.replace(QStringLiteral("姓名 &amp; 号"), QStringLiteral("名字"));
    QCOMPARE(document().text().bytes(), codepage::toGb(expected));
    // The first label's text has changed length, so the offset comes from expected. The lower-case
    // search matches only the second label, and adding 2 puts the caret inside its tag name.
    document().text().showPosition(
        long(codepage::fromText(expected, codepage::Encoding::Gb18030).lastIndexOf("<label>") + 2));
    runWithDialog(QStringLiteral("编辑 > 编辑标签..."), [](QDialog *dialog) {
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("AttributeTableDialog"));
    });
}

void TestTagCommands::checkListsProblemsAndLeavesThePage()
{
    const QByteArray before = document().text().bytes();
    trigger(window(), QStringLiteral("编辑 > 检查网页"));
    auto *list = window().findChild<QTreeWidget *>(QStringLiteral("CheckPanel"));
    QVERIFY(list && list->isVisible());
    QVERIFY(list->topLevelItemCount() > 0);
    QCOMPARE(document().text().bytes(), before);
    QVERIFY(!document().text().holder()->hasEdits());
    // Activating a row puts the caret at its place.
    QTreeWidgetItem *first = list->topLevelItem(0);
    emit list->itemActivated(first, 0);
    QCOMPARE(long(document().text().caretLine()), first->text(0).toLong());
    // The image's border is obsolete: a row of its own kind, which the switch hides and shows.
    auto obsoleteRows = [list] { return list->findItems(QStringLiteral("已废弃"), Qt::MatchExactly, 2).size(); };
    auto *showObsolete = window().findChild<QCheckBox *>(QStringLiteral("CheckObsoleteSwitch"));
    QVERIFY(showObsolete && showObsolete->isVisible() && showObsolete->isChecked());
    QCOMPARE(obsoleteRows(), 1);
    const int all = list->topLevelItemCount();
    showObsolete->click();
    QCOMPARE(obsoleteRows(), 0);
    QCOMPARE(list->topLevelItemCount(), all - 1);
    showObsolete->click();
    QCOMPARE(list->topLevelItemCount(), all);
    // A change of the page empties the list.
    insertAtCaret(*m_editor, QStringLiteral("x"));
    QCOMPARE(list->topLevelItemCount(), 0);
}

QTEST_MAIN(TestTagCommands)
#include "test_tag_commands.moc"
