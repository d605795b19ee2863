// LinkDialog, MailLinkDialog and AnchorDialog: their windows, what 确 定 inserts, the scheme
// buttons, browse, cancel and fresh openings.
#include "DialogDriver.h"

// The recorder starts afresh before every test.
class TestLinkDialogs : public QObject, InsertRecorder {
    Q_OBJECT

private slots:
    // Called before each row, so a text inserted by one row cannot count for the next.
    void init() { reset(); }

    void conventions_data()
    {
        conventionsColumns();
        conventionsRows({"LinkDialog", "MailLinkDialog", "AnchorDialog"});
    }
    void conventions() { checkConventions(); }

    void composition_data()
    {
        compositionColumns();
        // The space after the closing tag belongs to the inserted text, and the link is one text,
        // not an opening and a closing part.
        confirmRow("link, defaults", "LinkDialog", {}, {{"<a href=\"\" title=\"\" target=\"_top\"></a> "}});
        // #2 counts from zero and picks "_blank". The address has equals signs of its own, so the
        // step is divided at the first one only.
        confirmRow("link, all fields", "LinkDialog",
                   {"LinkUrlBox=http://例子.cn/a?b=1&c=2", "LinkTitleBox=首页", "LinkTargetCombo=#2"},
                   {{"<a href=\"http://例子.cn/a?b=1&c=2\" title=\"首页\" target=\"_blank\"></a> "}});
        // The outer spaces of the address are kept as well; #3 is "_parent", the last item.
        confirmRow("link, quotes and brackets go in unescaped", "LinkDialog",
                   {"LinkUrlBox= a b ", "LinkTitleBox=say \"hi\" <b>", "LinkTargetCombo=#3"},
                   {{"<a href=\" a b \" title=\"say \"hi\" <b>\" target=\"_parent\"></a> "}});
        confirmRow("link, typed frame name", "LinkDialog", {"LinkTargetCombo=main"},
                   {{"<a href=\"\" title=\"\" target=\"main\"></a> "}});
        // A cleared target keeps its attribute with an empty value; it is neither dropped nor set
        // back to "_top".
        confirmRow("link, target cleared", "LinkDialog", {"LinkTargetCombo="},
                   {{"<a href=\"\" title=\"\" target=\"\"></a> "}});

        // The subject part is written even when both boxes are blank.
        confirmRow("mail, defaults", "MailLinkDialog", {}, {{"<a href=\"mailto:?subject=\"></a>"}});
        // The space and the Chinese characters enter the address as typed, without percent
        // encoding.
        confirmRow("mail, address behind mailto, text behind subject", "MailLinkDialog",
                   {"MailAddressBox=who@example.com", "MailTextBox=问候 you"},
                   {{"<a href=\"mailto:who@example.com?subject=问候 you\"></a>"}});
        confirmRow("mail, text only", "MailLinkDialog", {"MailTextBox=Hi"}, {{"<a href=\"mailto:?subject=Hi\"></a>"}});
        confirmRow("mail, address only", "MailLinkDialog", {"MailAddressBox=a@b"},
                   {{"<a href=\"mailto:a@b?subject=\"></a>"}});

        confirmRow("anchor, defaults", "AnchorDialog", {}, {{"<a name=\"\"></a>"}});
        // The name goes in whole, with its space, between the quotes.
        confirmRow("anchor, named", "AnchorDialog", {"AnchorNameBox=第1节 top"}, {{"<a name=\"第1节 top\"></a>"}});
    }
    void composition() { checkComposition(); }

    void targetCombo()
    {
        dialogs::LinkDialog d(context());
        auto *combo = child<QComboBox>(&d, QStringLiteral("LinkTargetCombo"));
        // The order matters as much as the texts, since the rows here pick targets by position: #1
        // is "_self", #2 "_blank" and #3 "_parent".
        QCOMPARE(itemsOf(combo), (QStringList{"_top", "_self", "_blank", "_parent"}));
        QCOMPARE(combo->currentText(), QStringLiteral("_top"));
    }

    void schemeButtonsSetTheAddress_data()
    {
        // Each row gives the object name of a button, the text on it and what the address box
        // holds after the click.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << "LinkHttpButton"
                              << "http"
                              << "http://";
        QTest::newRow("https") << "LinkHttpsButton"
                               << "https"
                               << "https://";
        QTest::newRow("ftp") << "LinkFtpButton"
                             << "ftp"
                             << "ftp://";
        // This scheme ends in a colon alone, while the other three end in a colon and two slashes.
        QTest::newRow("mailto") << "LinkMailtoButton"
                                << "mailto"
                                << "mailto:";
    }
    void schemeButtonsSetTheAddress()
    {
        QFETCH(QString, button);
        QFETCH(QString, face);
        QFETCH(QString, expected);
        dialogs::LinkDialog d(context());
        d.show();
        drive(&d, {"LinkUrlBox=www.typed.cn/page"});
        QCOMPARE(child<QPushButton>(&d, button)->text(), face);
        clickButton(&d, button);
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("LinkUrlBox"))->text(), expected);
        // A scheme button only fills in the box; it neither inserts nor closes.
        QVERIFY(inserted.isEmpty());
        QVERIFY(d.isVisible());
    }

    void browse()
    {
        dialogs::LinkDialog d(context());
        d.show();
        auto *url = child<QLineEdit>(&d, QStringLiteral("LinkUrlBox"));
        drive(&d, {"LinkUrlBox=typed"});
        // The first click gets the empty answer, a cancel, and the second gets the file.
        platform.files << QString() << QStringLiteral("/站点/页面 1.htm");
        clickButton(&d, QStringLiteral("LinkBrowseButton"));
        QCOMPARE(url->text(), QStringLiteral("typed"));
        clickButton(&d, QStringLiteral("LinkBrowseButton"));
        QCOMPARE(url->text(), QStringLiteral("/站点/页面 1.htm"));
        // Both calls are the same because a cancel leaves no file to start from, and the typed
        // address is not handed to the chooser either.
        QCOMPARE(platform.calls, (QStringList{"open::", "open::"})); // all files
        clickButton(&d, QStringLiteral("LinkOkButton"));
        // The chosen path goes into href as it is, space included, while the untouched fields give
        // their defaults.
        QCOMPARE(inserted, QList<QStringList>{{"<a href=\"/站点/页面 1.htm\" title=\"\" target=\"_top\"></a> "}});
    }

    // 取 消 after typing inserts nothing; Enter in the next opening inserts the defaults.
    void cancelThenReopen_data()
    {
        cancelThenReopenColumns();
        // Item 1 is "_self", so "_top" in the result shows that the target, like the two boxes,
        // starts afresh in the next opening.
        cancelThenReopenRows("LinkDialog", {"LinkUrlBox=u", "LinkTitleBox=t", "LinkTargetCombo=#1"},
                             {"!LinkCancelButton"}, {"<Return>"}, {{"<a href=\"\" title=\"\" target=\"_top\"></a> "}});
        // The buttons of this dialog have the prefix Mail, not MailLink, so the step must name
        // MailCancelButton.
        cancelThenReopenRows("MailLinkDialog", {"MailAddressBox=a@b", "MailTextBox=s"}, {"!MailCancelButton"},
                             {"<Return>"}, {{"<a href=\"mailto:?subject=\"></a>"}});
        cancelThenReopenRows("AnchorDialog", {"AnchorNameBox=n"}, {"!AnchorCancelButton"}, {"<Return>"},
                             {{"<a name=\"\"></a>"}});
    }
    void cancelThenReopen() { checkCancelThenReopen(); }
};

QTEST_MAIN(TestLinkDialogs)
#include "test_link_dialogs.moc"
