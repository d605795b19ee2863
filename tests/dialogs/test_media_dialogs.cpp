// MediaFileDialog, BackgroundSoundDialog and FlashDialog: what 确 定 inserts, browse with each
// dialog's own chooser, cancel and fresh openings.
#include "DialogDriver.h"

#include <QRegularExpression>

using dialogs::InsertDialog;

namespace {

const QString kFlashlet =
    QStringLiteral("flashlet={imageLinkTarget:'_blank',captionFont:'Verdana',titleFont:'Verdana',"
                   "showControls:true,frameShow:false,slideDelay:5,captionSize:10,captionColor:#333333,"
                   "titleSize:10,transitionsType:'Random',titleColor:#333333,slideAutoPlay:false,"
                   "imageURLs:['img1.jpg','img2.jpg','img3.jpg'],slideLoop:false,frameThickness:2,"
                   "imageLinks:['http://www.macromedia.com/','http://www.macromedia.com/',"
                   "'http://www.macromedia.com/'],frameColor:#333333,bgColor:#FFFFFF,imageCaptions:[]}");

QStringList flashBlock(const QString &path)
{
    return {
        "<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" "
        "codebase=\"http://download.macromedia.com/pub/shockwave/cabs/flash/"
        "swflash.cab#version=7,0,0,0\" width=\"400\" height=\"325\">\r\n",
        "<param name=\"flash_component\" value=\"ImageViewer.swc\">\r\n",
        "<param name=\"movie\" value=\"file:///" + path + "\">\r\n",
        "<param name=\"quality\" value=\"high\">\r\n",
        "<param name=\"FlashVars\" value=\"" + kFlashlet + "\">\r\n",
        "<embed src=\"file:///" + path + "\" quality=\"high\" flashvars=\"" + kFlashlet +
            "\" pluginspage=\"http://www.macromedia.com/shockwave/download/"
            "index.cgi?P1_Prod_Version=ShockwaveFlash\" "
            "type=\"application/x-shockwave-flash\" width=\"400\" height=\"325\"></embed>\r\n",
        "</object>",
    };
}

} // namespace

// The recorder starts afresh before every test.
class TestMediaDialogs : public QObject, InsertRecorder {
    Q_OBJECT

private slots:
    void init() { reset(); }

    void composition_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("media, defaults") << "MediaFileDialog" << QStringList()
                                         << QStringList{"<embed src=\"\" width= height=></embed>"};
        QTest::newRow("media, width from 宽度, height from 高度")
            << "MediaFileDialog"
            << QStringList{"MediaPathBox=D:\\影片\\a b.avi", "MediaHeightBox=300", "MediaWidthBox=200"}
            << QStringList{"<embed src=\"D:\\影片\\a b.avi\" width=200 height=300></embed>"};
        QTest::newRow("media, width only") << "MediaFileDialog" << QStringList{"MediaWidthBox=50%"}
                                           << QStringList{"<embed src=\"\" width=50% height=></embed>"};

        QTest::newRow("sound, defaults") << "BackgroundSoundDialog" << QStringList()
                                         << QStringList{"<bgsound src=\"\" loop=>"};
        QTest::newRow("sound, endless") << "BackgroundSoundDialog"
                                        << QStringList{"SoundPathBox=music/背景.mid", "SoundLoopBox=-1"}
                                        << QStringList{"<bgsound src=\"music/背景.mid\" loop=-1>"};

        QTest::newRow("flash, defaults: the block with an empty path")
            << "FlashDialog" << QStringList() << flashBlock(QString());
        QTest::newRow("flash, path twice behind file:///, unchanged")
            << "FlashDialog" << QStringList{"FlashPathBox=C:\\动画\\intro.swf"}
            << flashBlock(QStringLiteral("C:\\动画\\intro.swf"));
    }
    void composition()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        confirm(dialog, steps, {expected});
    }

    void browse_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("browseButton");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("filter");
        QTest::newRow("media") << "MediaFileDialog"
                               << "MediaBrowseButton"
                               << "MediaPathBox"
                               << "";
        QTest::newRow("sound") << "BackgroundSoundDialog"
                               << "SoundBrowseButton"
                               << "SoundPathBox"
                               << "";
        QTest::newRow("flash") << "FlashDialog"
                               << "FlashBrowseButton"
                               << "FlashPathBox"
                               << "flash文件|*swf|所有文件|*.*";
    }
    void browse()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, browseButton);
        QFETCH(QString, box);
        QFETCH(QString, filter);
        std::unique_ptr<InsertDialog> d = makeDialog(dialog, context());
        d->show();
        auto *path = child<QLineEdit>(d.get(), box);
        drive(d.get(), {box + QStringLiteral("=typed")});
        platform.files << QStringLiteral("/媒体/one.swf") << QString();
        clickButton(d.get(), browseButton); // confirmed
        QCOMPARE(path->text(), QStringLiteral("/媒体/one.swf"));
        path->setText(QStringLiteral("edited"));
        clickButton(d.get(), browseButton); // cancelled
        QCOMPARE(path->text(), QStringLiteral("edited"));
        QCOMPARE(platform.calls, (QStringList{"open:" + filter + ":", "open:" + filter + ":/媒体/one.swf"}));
        QVERIFY(inserted.isEmpty());
        QVERIFY(d->isVisible());
    }

    // "*swf" has no dot: any name ending in swf is a Flash file.
    void flashPatternMatchesNamesEndingInSwf()
    {
        const QString qtFilter = qtNameFilter(dialogs::FlashDialog::chooserFilter());
        QCOMPARE(qtFilter, QStringLiteral("flash文件 (*swf);;所有文件 (*.*)"));
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression("*swf"));
        for (const char *name : {"movie.swf", "movieswf", "动画.swf"})
            QVERIFY2(pattern.match(QString::fromUtf8(name)).hasMatch(), name);
        QVERIFY(!pattern.match(QStringLiteral("movie.swf.bak")).hasMatch());
    }

    void cancelThenReopen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("defaults");
        QTest::newRow("media") << "MediaFileDialog"
                               << QStringList{"MediaPathBox=a", "MediaHeightBox=1", "MediaWidthBox=2"}
                               << QStringList{"<embed src=\"\" width= height=></embed>"};
        QTest::newRow("sound") << "BackgroundSoundDialog" << QStringList{"SoundPathBox=a", "SoundLoopBox=3"}
                               << QStringList{"<bgsound src=\"\" loop=>"};
        QTest::newRow("flash") << "FlashDialog" << QStringList{"FlashPathBox=x.swf"} << flashBlock(QString());
    }
    void cancelThenReopen()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, defaults);
        {
            std::unique_ptr<InsertDialog> first = makeDialog(dialog, context());
            first->show();
            drive(first.get(), steps);
            first->close(); // the close box
        }
        QVERIFY(inserted.isEmpty());
        std::unique_ptr<InsertDialog> second = makeDialog(dialog, context());
        second->show();
        QTest::keyClick(second.get(), Qt::Key_Return);
        QCOMPARE(inserted, QList<QStringList>{defaults});
    }
};

QTEST_MAIN(TestMediaDialogs)
#include "test_media_dialogs.moc"
