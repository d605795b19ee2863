// LinkDialog, MailLinkDialog and AnchorDialog: what 确 定 inserts, the scheme buttons, browse,
// cancel and fresh openings.
#include "ScriptedPlatform.h"
#include "dialogs/LinkDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using dialogs::DialogContext;
using dialogs::InsertDialog;

namespace {

std::unique_ptr<InsertDialog> makeDialog(const QString &name, const DialogContext &context)
{
    if (name == u"LinkDialog")
        return std::make_unique<dialogs::LinkDialog>(context);
    if (name == u"MailLinkDialog")
        return std::make_unique<dialogs::MailLinkDialog>(context);
    if (name == u"AnchorDialog")
        return std::make_unique<dialogs::AnchorDialog>(context);
    qFatal("unknown dialog");
}

// fields: control name, value, control name, value... Boxes are typed into (text that is not
// ASCII is inserted as typed text); a combo gets the
// item of that text picked, or the text typed when it is no item.
void fill(QWidget *dialog, const QStringList &fields)
{
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        QWidget *control = dialog->findChild<QWidget *>(fields[i]);
        QVERIFY2(control, qPrintable(fields[i]));
        if (auto *box = qobject_cast<QLineEdit *>(control)) {
            box->clear();
            const QString &value = fields[i + 1];
            if (std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 128; }))
                QTest::keyClicks(box, value);
            else
                box->insert(value); // key events carry ASCII only

        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            const int index = combo->findText(fields[i + 1]);
            if (index >= 0)
                combo->setCurrentIndex(index);
            else
                combo->setEditText(fields[i + 1]);
        }
    }
}

QPushButton *button(QWidget *dialog, const QString &name)
{
    auto *b = dialog->findChild<QPushButton *>(name);
    if (!b)
        qFatal("no button %s", qPrintable(name));
    return b;
}

QString okButtonOf(const QString &dialog)
{
    return QString(dialog).replace(QStringLiteral("Dialog"), QString())
        .replace(QStringLiteral("MailLink"), QStringLiteral("Mail"))
        + QStringLiteral("OkButton");
}

} // namespace

class TestLinkDialogs : public QObject {
    Q_OBJECT

    QList<QStringList> inserted;
    ScriptedPlatform platform;
    FileDialogState fileDialog;

    DialogContext context()
    {
        return {[this](const QStringList &texts) { inserted << texts; }, &platform, &fileDialog};
    }

private slots:
    void init()
    {
        inserted.clear();
        platform = ScriptedPlatform();
    }

    void composition_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("expected");

        QTest::newRow("link, defaults")
            << "LinkDialog" << QStringList()
            << "<a href=\"\" title=\"\" target=\"_top\"></a> ";
        QTest::newRow("link, all fields")
            << "LinkDialog"
            << QStringList{"LinkUrlBox", "http://例子.cn/a?b=1&c=2", "LinkTitleBox", "首页",
                           "LinkTargetCombo", "_blank"}
            << "<a href=\"http://例子.cn/a?b=1&c=2\" title=\"首页\" target=\"_blank\"></a> ";
        QTest::newRow("link, quotes and brackets go in unescaped")
            << "LinkDialog"
            << QStringList{"LinkUrlBox", " a b ", "LinkTitleBox", "say \"hi\" <b>",
                           "LinkTargetCombo", "_parent"}
            << "<a href=\" a b \" title=\"say \"hi\" <b>\" target=\"_parent\"></a> ";
        QTest::newRow("link, typed frame name")
            << "LinkDialog" << QStringList{"LinkTargetCombo", "main"}
            << "<a href=\"\" title=\"\" target=\"main\"></a> ";
        QTest::newRow("link, target cleared")
            << "LinkDialog" << QStringList{"LinkTargetCombo", ""}
            << "<a href=\"\" title=\"\" target=\"\"></a> ";

        QTest::newRow("mail, defaults") << "MailLinkDialog" << QStringList()
                                        << "<a href=\"mailto:?subject=\"></a>";
        QTest::newRow("mail, address behind mailto, text behind subject")
            << "MailLinkDialog"
            << QStringList{"MailAddressBox", "who@example.com", "MailTextBox", "问候 you"}
            << "<a href=\"mailto:who@example.com?subject=问候 you\"></a>";
        QTest::newRow("mail, text only") << "MailLinkDialog" << QStringList{"MailTextBox", "Hi"}
                                         << "<a href=\"mailto:?subject=Hi\"></a>";
        QTest::newRow("mail, address only")
            << "MailLinkDialog" << QStringList{"MailAddressBox", "a@b"}
            << "<a href=\"mailto:a@b?subject=\"></a>";

        QTest::newRow("anchor, defaults") << "AnchorDialog" << QStringList()
                                          << "<a name=\"\"></a>";
        QTest::newRow("anchor, named") << "AnchorDialog" << QStringList{"AnchorNameBox", "第1节 top"}
                                       << "<a name=\"第1节 top\"></a>";
    }
    void composition()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, fields);
        QFETCH(QString, expected);
        std::unique_ptr<InsertDialog> d = makeDialog(dialog, context());
        d->show();
        fill(d.get(), fields);
        QTest::mouseClick(button(d.get(), okButtonOf(dialog)), Qt::LeftButton);
        QCOMPARE(inserted, QList<QStringList>{QStringList{expected}});
        QVERIFY(!d->isVisible());
    }

    void targetCombo()
    {
        dialogs::LinkDialog d(context());
        auto *combo = d.findChild<QComboBox *>(QStringLiteral("LinkTargetCombo"));
        QVERIFY(combo);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, (QStringList{"_top", "_self", "_blank", "_parent"}));
        QCOMPARE(combo->currentText(), QStringLiteral("_top"));
    }

    void schemeButtonsSetTheAddress_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << "LinkHttpButton" << "http" << "http://";
        QTest::newRow("https") << "LinkHttpsButton" << "https" << "https://";
        QTest::newRow("ftp") << "LinkFtpButton" << "ftp" << "ftp://";
        QTest::newRow("mailto") << "LinkMailtoButton" << "mailto" << "mailto:";
    }
    void schemeButtonsSetTheAddress()
    {
        QFETCH(QString, button);
        QFETCH(QString, face);
        QFETCH(QString, expected);
        dialogs::LinkDialog d(context());
        d.show();
        fill(&d, {"LinkUrlBox", "www.typed.cn/page"});
        QPushButton *scheme = ::button(&d, button);
        QCOMPARE(scheme->text(), face);
        QTest::mouseClick(scheme, Qt::LeftButton);
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("LinkUrlBox"))->text(), expected);
        QVERIFY(inserted.isEmpty());
        QVERIFY(d.isVisible());
    }

    void browse()
    {
        dialogs::LinkDialog d(context());
        d.show();
        auto *url = d.findChild<QLineEdit *>(QStringLiteral("LinkUrlBox"));
        fill(&d, {"LinkUrlBox", "typed"});
        platform.files << QString() << QStringLiteral("/站点/页面 1.htm");
        QTest::mouseClick(button(&d, "LinkBrowseButton"), Qt::LeftButton);
        QCOMPARE(url->text(), QStringLiteral("typed"));
        QTest::mouseClick(button(&d, "LinkBrowseButton"), Qt::LeftButton);
        QCOMPARE(url->text(), QStringLiteral("/站点/页面 1.htm"));
        QCOMPARE(platform.calls, (QStringList{"open::", "open::"})); // all files
        QTest::mouseClick(button(&d, "LinkOkButton"), Qt::LeftButton);
        QCOMPARE(inserted, QList<QStringList>{
                               {"<a href=\"/站点/页面 1.htm\" title=\"\" target=\"_top\"></a> "}});
    }

    // Cancel after typing inserts nothing, and the next opening starts from the defaults.
    void cancelThenReopen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("defaults");
        QTest::newRow("link") << "LinkDialog"
                              << QStringList{"LinkUrlBox", "u", "LinkTitleBox", "t",
                                             "LinkTargetCombo", "_self"}
                              << "<a href=\"\" title=\"\" target=\"_top\"></a> ";
        QTest::newRow("mail") << "MailLinkDialog"
                              << QStringList{"MailAddressBox", "a@b", "MailTextBox", "s"}
                              << "<a href=\"mailto:?subject=\"></a>";
        QTest::newRow("anchor") << "AnchorDialog" << QStringList{"AnchorNameBox", "n"}
                                << "<a name=\"\"></a>";
    }
    void cancelThenReopen()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, fields);
        QFETCH(QString, defaults);
        {
            std::unique_ptr<InsertDialog> first = makeDialog(dialog, context());
            first->show();
            fill(first.get(), fields);
            QTest::mouseClick(button(first.get(), okButtonOf(dialog).replace("Ok", "Cancel")),
                              Qt::LeftButton);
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
