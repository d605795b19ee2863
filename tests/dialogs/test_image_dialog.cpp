// ImageDialog: its window, the four texts of 确 定, browsing with the shared file dialog, cancel
// and reopening.
#include "DialogDriver.h"

using dialogs::ImageDialog;

// The recorder starts afresh before every test.
class TestImageDialog : public QObject, InsertRecorder {
    Q_OBJECT

private slots:
    // This runs before each row too. The three browse rows each compare the full list of calls,
    // which would otherwise grow from row to row.
    void init() { reset(); }

    void conventions_data()
    {
        conventionsColumns();
        conventionsRows({"ImageDialog"});
    }
    void conventions() { checkConventions(); }

    void composition_data()
    {
        compositionColumns();
        // Confirming gives four texts in one call, each but the last ending in a line break. Blank
        // fields keep their attributes, and a blank map name leaves a bare # in usemap and nothing
        // after name=.
        confirmRow("defaults", "ImageDialog", {},
                   {{"<img src=\"\" width=\"\" height=\"\" align=\"\" border=\"\" alt=\"\" usemap=#>\r\n",
                     "<map name=>\r\n", "<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">\r\n", "</map>"}});
        // Item 1 of the align combo is "middle". The two neighbouring literals in the expected tag
        // join into one string, so the list still holds four texts.
        confirmRow("all fields", "ImageDialog",
                   {"ImageSourceBox=images/标志.gif", "ImageWidthBox=120", "ImageHeightBox=60", "ImageAlignCombo=#1",
                    "ImageBorderBox=0", "ImageAltBox=公司 logo", "ImageMapBox=nav"},
                   {{"<img src=\"images/标志.gif\" width=\"120\" height=\"60\" "
                     "align=\"middle\" border=\"0\" alt=\"公司 logo\" usemap=#nav>\r\n",
                     "<map name=nav>\r\n", "<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">\r\n", "</map>"}});
        // One box feeds both places, usemap=#my map and name=my map, and neither gets quotes even
        // when the name has a space.
        confirmRow("map name twice, unquoted; other align items", "ImageDialog",
                   {"ImageMapBox=my map", "ImageAlignCombo=#2"},
                   {{"<img src=\"\" width=\"\" height=\"\" align=\"bottom\" border=\"\" "
                     "alt=\"\" usemap=#my map>\r\n",
                     "<map name=my map>\r\n", "<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">\r\n", "</map>"}});
        // "left" is not an item of the combo, so this covers free text as well as quotes inside an
        // attribute.
        confirmRow("typed align, quotes unescaped", "ImageDialog", {"ImageAlignCombo=left", "ImageAltBox=a \"b\" <c>"},
                   {{"<img src=\"\" width=\"\" height=\"\" align=\"left\" border=\"\" "
                     "alt=\"a \"b\" <c>\" usemap=#>\r\n",
                     "<map name=>\r\n", "<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">\r\n", "</map>"}});
    }
    void composition() { checkComposition(); }

    void alignComboStartsEmpty()
    {
        ImageDialog d(context());
        auto *align = child<QComboBox>(&d, QStringLiteral("ImageAlignCombo"));
        // No item is selected at first although three exist, which is why the default tag has
        // align="".
        QCOMPARE(align->currentText(), QString());
        QCOMPARE(itemsOf(align), (QStringList{"top", "middle", "bottom"}));
    }

    // The shared file dialog is shown as it stands, whatever it was last used as; a confirmed
    // name stays in it, a cancel changes nothing.
    void browseWithTheSharedFileDialog_data()
    {
        // The kind travels as a plain int, so the enum need not be known to Qt's meta-type system;
        // the test casts it back.
        QTest::addColumn<int>("kind");
        QTest::newRow("after open") << int(FileDialogState::Kind::Open);
        QTest::newRow("after save") << int(FileDialogState::Kind::Save);
        QTest::newRow("after font") << int(FileDialogState::Kind::Font);
    }
    void browseWithTheSharedFileDialog()
    {
        QFETCH(int, kind);
        fileDialog.kind = FileDialogState::Kind(kind);
        // Filter and name are filled in beforehand, so that the recorded call shows whether the
        // dialog uses the shared state or values of its own.
        fileDialog.filter = QStringLiteral("*.html|*.html|*.*|*.*");
        fileDialog.fileName = QStringLiteral("/docs/上次.html");
        ImageDialog d(context());
        d.show();
        auto *source = child<QLineEdit>(&d, QStringLiteral("ImageSourceBox"));
        drive(&d, {"ImageSourceBox=typed.png"});

        // The empty answer comes first: the cancel is tried while the box holds typed text, and
        // the confirmation follows in the same opening.
        platform.files << QString() << QStringLiteral("/pics/图 1.png");
        clickButton(&d, QStringLiteral("ImageBrowseButton")); // cancelled
        QCOMPARE(source->text(), QStringLiteral("typed.png"));
        // The shared name is written only on confirmation, so after the cancel it is still the
        // earlier one.
        QCOMPARE(fileDialog.fileName, QStringLiteral("/docs/上次.html"));
        clickButton(&d, QStringLiteral("ImageBrowseButton")); // confirmed
        QCOMPARE(source->text(), QStringLiteral("/pics/图 1.png"));
        QCOMPARE(fileDialog.fileName, QStringLiteral("/pics/图 1.png"));

        // Both calls start from the earlier file, the second too, because the cancel before it
        // changed nothing. The typed.png in the box is not offered as a start.
        const QString open = QStringLiteral("open:*.html|*.html|*.*|*.*:/docs/上次.html");
        QCOMPARE(platform.calls, (QStringList{open, open}));
        QCOMPARE(fileDialog.filter, QStringLiteral("*.html|*.html|*.*|*.*"));
        // The kind is left as it was, and the calls above begin with "open:" in the save and font
        // rows too, so it does not decide which chooser appears.
        QCOMPARE(int(fileDialog.kind), kind);
        QVERIFY(inserted.isEmpty());
    }

    void browseWithoutSharedFileDialog()
    {
        // With this context the chosen file must still reach the box, so the browse button may not
        // depend on the shared state being there.
        ImageDialog d(context(false));
        d.show();
        platform.files << QStringLiteral("/a.png");
        clickButton(&d, QStringLiteral("ImageBrowseButton"));
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("ImageSourceBox"))->text(), QStringLiteral("/a.png"));
    }

    // Escape after typing inserts nothing; Enter in the next opening inserts the defaults.
    void cancelThenReopen_data()
    {
        cancelThenReopenColumns();
        // A key without a control name is pressed without choosing a field. Item 0 is "top", so
        // the empty align in the result shows that the choice was not kept, just as the source and
        // map name were not.
        cancelThenReopenRows(
            "ImageDialog", {"ImageSourceBox=a.gif", "ImageAlignCombo=#0", "ImageMapBox=m"}, {"<Escape>"}, {"<Return>"},
            {{"<img src=\"\" width=\"\" height=\"\" align=\"\" border=\"\" alt=\"\" usemap=#>\r\n", "<map name=>\r\n",
              "<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">\r\n", "</map>"}});
    }
    void cancelThenReopen() { checkCancelThenReopen(); }
};

QTEST_MAIN(TestImageDialog)
#include "test_image_dialog.moc"
