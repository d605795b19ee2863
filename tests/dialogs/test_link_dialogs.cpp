// LinkDialog, MailLinkDialog and AnchorDialog: what 确 定 inserts, the scheme buttons, browse,
// cancel and fresh openings.
#include "DialogDriver.h"

using dialogs::InsertDialog;

// The recorder starts afresh before every test.
class TestLinkDialogs : public QObject, InsertRecorder {
    Q_OBJECT

private slots:
    void init() { reset(); }

    void composition_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");

        QTest::newRow("link, defaults") << "LinkDialog" << QStringList()
                                        << "<a href=\"\" title=\"\" target=\"_top\"></a> ";
        QTest::newRow("link, all fields")
            << "LinkDialog"
            << QStringList{"LinkUrlBox=http://例子.cn/a?b=1&c=2", "LinkTitleBox=首页", "LinkTargetCombo=#2"}
            << "<a href=\"http://例子.cn/a?b=1&c=2\" title=\"首页\" target=\"_blank\"></a> ";
        QTest::newRow("link, quotes and brackets go in unescaped")
            << "LinkDialog" << QStringList{"LinkUrlBox= a b ", "LinkTitleBox=say \"hi\" <b>", "LinkTargetCombo=#3"}
            << "<a href=\" a b \" title=\"say \"hi\" <b>\" target=\"_parent\"></a> ";
        QTest::newRow("link, typed frame name")
            << "LinkDialog" << QStringList{"LinkTargetCombo=main"} << "<a href=\"\" title=\"\" target=\"main\"></a> ";
        QTest::newRow("link, target cleared")
            << "LinkDialog" << QStringList{"LinkTargetCombo="} << "<a href=\"\" title=\"\" target=\"\"></a> ";

        QTest::newRow("mail, defaults") << "MailLinkDialog" << QStringList() << "<a href=\"mailto:?subject=\"></a>";
        QTest::newRow("mail, address behind mailto, text behind subject")
            << "MailLinkDialog" << QStringList{"MailAddressBox=who@example.com", "MailTextBox=问候 you"}
            << "<a href=\"mailto:who@example.com?subject=问候 you\"></a>";
        QTest::newRow("mail, text only") << "MailLinkDialog" << QStringList{"MailTextBox=Hi"}
                                         << "<a href=\"mailto:?subject=Hi\"></a>";
        QTest::newRow("mail, address only")
            << "MailLinkDialog" << QStringList{"MailAddressBox=a@b"} << "<a href=\"mailto:a@b?subject=\"></a>";

        QTest::newRow("anchor, defaults") << "AnchorDialog" << QStringList() << "<a name=\"\"></a>";
        QTest::newRow("anchor, named") << "AnchorDialog" << QStringList{"AnchorNameBox=第1节 top"}
                                       << "<a name=\"第1节 top\"></a>";
    }
    void composition()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        confirm(dialog, steps, {{expected}});
    }

    void targetCombo()
    {
        dialogs::LinkDialog d(context());
        auto *combo = child<QComboBox>(&d, QStringLiteral("LinkTargetCombo"));
        QCOMPARE(itemsOf(combo), (QStringList{"_top", "_self", "_blank", "_parent"}));
        QCOMPARE(combo->currentText(), QStringLiteral("_top"));
    }

    void schemeButtonsSetTheAddress_data()
    {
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
        QVERIFY(inserted.isEmpty());
        QVERIFY(d.isVisible());
    }

    void browse()
    {
        dialogs::LinkDialog d(context());
        d.show();
        auto *url = child<QLineEdit>(&d, QStringLiteral("LinkUrlBox"));
        drive(&d, {"LinkUrlBox=typed"});
        platform.files << QString() << QStringLiteral("/站点/页面 1.htm");
        clickButton(&d, QStringLiteral("LinkBrowseButton"));
        QCOMPARE(url->text(), QStringLiteral("typed"));
        clickButton(&d, QStringLiteral("LinkBrowseButton"));
        QCOMPARE(url->text(), QStringLiteral("/站点/页面 1.htm"));
        QCOMPARE(platform.calls, (QStringList{"open::", "open::"})); // all files
        clickButton(&d, QStringLiteral("LinkOkButton"));
        QCOMPARE(inserted, QList<QStringList>{{"<a href=\"/站点/页面 1.htm\" title=\"\" target=\"_top\"></a> "}});
    }

    // Cancel after typing inserts nothing, and the next opening starts from the defaults.
    void cancelThenReopen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("defaults");
        QTest::newRow("link") << "LinkDialog" << QStringList{"LinkUrlBox=u", "LinkTitleBox=t", "LinkTargetCombo=#1"}
                              << "<a href=\"\" title=\"\" target=\"_top\"></a> ";
        QTest::newRow("mail") << "MailLinkDialog" << QStringList{"MailAddressBox=a@b", "MailTextBox=s"}
                              << "<a href=\"mailto:?subject=\"></a>";
        QTest::newRow("anchor") << "AnchorDialog" << QStringList{"AnchorNameBox=n"} << "<a name=\"\"></a>";
    }
    void cancelThenReopen()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, steps);
        QFETCH(QString, defaults);
        {
            std::unique_ptr<InsertDialog> first = makeDialog(dialog, context());
            first->show();
            drive(first.get(), steps);
            clickButton(first.get(), buttonOf(dialog, "Cancel"));
            QVERIFY(!first->isVisible());
        }
        QVERIFY(inserted.isEmpty());
        std::unique_ptr<InsertDialog> second = makeDialog(dialog, context());
        second->show();
        QTest::keyClick(second.get(), Qt::Key_Return);
        QCOMPARE(inserted, QList<QStringList>{QStringList{defaults}});
    }
};

QTEST_MAIN(TestLinkDialogs)
#include "test_link_dialogs.moc"
