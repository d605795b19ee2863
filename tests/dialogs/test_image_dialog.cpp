// ImageDialog: the four texts of 确 定, browsing with the shared file dialog, cancel and reopening.
#include "ScriptedPlatform.h"
#include "dialogs/ImageDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using dialogs::DialogContext;
using dialogs::ImageDialog;

namespace {

// fields: control name, value, ... Boxes are typed into (text that is not ASCII is inserted as
// typed text); a combo gets the item of that text picked, or the text typed when it is no item.
void fill(QWidget *dialog, const QStringList &fields)
{
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        QWidget *control = dialog->findChild<QWidget *>(fields[i]);
        QVERIFY2(control, qPrintable(fields[i]));
        const QString &value = fields[i + 1];
        if (auto *box = qobject_cast<QLineEdit *>(control)) {
            box->clear();
            if (std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 128; }))
                QTest::keyClicks(box, value);
            else
                box->insert(value);
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            const int index = combo->findText(value);
            if (index >= 0)
                combo->setCurrentIndex(index);
            else
                combo->setEditText(value);
        }
    }
}

void click(QWidget *dialog, const char *name)
{
    auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestImageDialog : public QObject {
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
        fileDialog = FileDialogState();
    }

    void composition_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("defaults")
            << QStringList()
            << QStringList{"<img src=\"\" width=\"\" height=\"\" align=\"\" border=\"\" alt=\"\" "
                           "usemap=#>\r\n",
                           "<map name=>\r\n",
                           "<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">\r\n", "</map>"};
        QTest::newRow("all fields")
            << QStringList{"ImageSourceBox", "images/标志.gif", "ImageWidthBox", "120",
                           "ImageHeightBox", "60", "ImageAlignCombo", "middle", "ImageBorderBox",
                           "0", "ImageAltBox", "公司 logo", "ImageMapBox", "nav"}
            << QStringList{"<img src=\"images/标志.gif\" width=\"120\" height=\"60\" "
                           "align=\"middle\" border=\"0\" alt=\"公司 logo\" usemap=#nav>\r\n",
                           "<map name=nav>\r\n",
                           "<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">\r\n", "</map>"};
        QTest::newRow("map name twice, unquoted; other align items")
            << QStringList{"ImageMapBox", "my map", "ImageAlignCombo", "bottom"}
            << QStringList{"<img src=\"\" width=\"\" height=\"\" align=\"bottom\" border=\"\" "
                           "alt=\"\" usemap=#my map>\r\n",
                           "<map name=my map>\r\n",
                           "<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">\r\n", "</map>"};
        QTest::newRow("typed align, quotes unescaped")
            << QStringList{"ImageAlignCombo", "left", "ImageAltBox", "a \"b\" <c>"}
            << QStringList{"<img src=\"\" width=\"\" height=\"\" align=\"left\" border=\"\" "
                           "alt=\"a \"b\" <c>\" usemap=#>\r\n",
                           "<map name=>\r\n",
                           "<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">\r\n", "</map>"};
    }
    void composition()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        ImageDialog d(context());
        d.show();
        fill(&d, fields);
        click(&d, "ImageOkButton");
        QCOMPARE(inserted, QList<QStringList>{expected});
        QVERIFY(!d.isVisible());
    }

    void alignComboStartsEmpty()
    {
        ImageDialog d(context());
        auto *align = d.findChild<QComboBox *>(QStringLiteral("ImageAlignCombo"));
        QVERIFY(align);
        QCOMPARE(align->currentText(), QString());
        QStringList items;
        for (int i = 0; i < align->count(); ++i)
            items << align->itemText(i);
        QCOMPARE(items, (QStringList{"top", "middle", "bottom"}));
    }

    // The shared file dialog is shown as it stands, whatever it was last used as; a confirmed
    // name stays in it, a cancel changes nothing.
    void browseWithTheSharedFileDialog_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("after open") << int(FileDialogState::Kind::Open);
        QTest::newRow("after save") << int(FileDialogState::Kind::Save);
        QTest::newRow("after font") << int(FileDialogState::Kind::Font);
    }
    void browseWithTheSharedFileDialog()
    {
        QFETCH(int, kind);
        fileDialog.kind = FileDialogState::Kind(kind);
        fileDialog.filter = QStringLiteral("*.html|*.html|*.*|*.*");
        fileDialog.fileName = QStringLiteral("/docs/上次.html");
        ImageDialog d(context());
        d.show();
        auto *source = d.findChild<QLineEdit *>(QStringLiteral("ImageSourceBox"));
        fill(&d, {"ImageSourceBox", "typed.png"});

        platform.files << QString() << QStringLiteral("/pics/图 1.png");
        click(&d, "ImageBrowseButton"); // cancelled
        QCOMPARE(source->text(), QStringLiteral("typed.png"));
        QCOMPARE(fileDialog.fileName, QStringLiteral("/docs/上次.html"));
        click(&d, "ImageBrowseButton"); // confirmed
        QCOMPARE(source->text(), QStringLiteral("/pics/图 1.png"));
        QCOMPARE(fileDialog.fileName, QStringLiteral("/pics/图 1.png"));

        const QString open = QStringLiteral("open:*.html|*.html|*.*|*.*:/docs/上次.html");
        QCOMPARE(platform.calls, (QStringList{open, open}));
        QCOMPARE(fileDialog.filter, QStringLiteral("*.html|*.html|*.*|*.*"));
        QCOMPARE(int(fileDialog.kind), kind);
        QVERIFY(inserted.isEmpty());
    }

    void browseWithoutSharedFileDialog()
    {
        ImageDialog d(DialogContext{[this](const QStringList &t) { inserted << t; }, &platform,
                                    nullptr});
        d.show();
        platform.files << QStringLiteral("/a.png");
        click(&d, "ImageBrowseButton");
        QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("ImageSourceBox"))->text(),
                 QStringLiteral("/a.png"));
    }

    void cancelThenReopen()
    {
        {
            ImageDialog first(context());
            first.show();
            fill(&first, {"ImageSourceBox", "a.gif", "ImageAlignCombo", "top", "ImageMapBox", "m"});
            QTest::keyClick(&first, Qt::Key_Escape);
            QVERIFY(!first.isVisible());
        }
        QVERIFY(inserted.isEmpty());
        ImageDialog second(context());
        second.show();
        QTest::keyClick(&second, Qt::Key_Return);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0].value(0),
                 QStringLiteral("<img src=\"\" width=\"\" height=\"\" align=\"\" border=\"\" "
                                "alt=\"\" usemap=#>\r\n"));
    }
};

QTEST_MAIN(TestImageDialog)
#include "test_image_dialog.moc"
