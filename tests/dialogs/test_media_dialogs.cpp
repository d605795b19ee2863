// MediaFileDialog, BackgroundSoundDialog and FlashDialog: their windows, what 确 定 inserts,
// browse with each dialog's own chooser, cancel and fresh openings.
#include "DialogDriver.h"

#include <QRegularExpression>

using dialogs::InsertDialog;

namespace {

// The settings hold single quotes only, so flashBlock() can put this text unchanged inside
// double-quoted attribute values. The adjacent literals join with nothing between them, so the
// comma that ends a piece is part of the text.
const QString kFlashlet =
    QStringLiteral("flashlet={imageLinkTarget:'_blank',captionFont:'Verdana',titleFont:'Verdana',"
                   "showControls:true,frameShow:false,slideDelay:5,captionSize:10,captionColor:#333333,"
                   "titleSize:10,transitionsType:'Random',titleColor:#333333,slideAutoPlay:false,"
                   "imageURLs:['img1.jpg','img2.jpg','img3.jpg'],slideLoop:false,frameThickness:2,"
                   "imageLinks:['http://www.macromedia.com/','http://www.macromedia.com/',"
                   "'http://www.macromedia.com/'],frameColor:#333333,bgColor:#FFFFFF,imageCaptions:[]}");

QStringList flashBlock(const QString &path)
{
    // Only a comma ends a list item: the three literals of the object tag form one line, and so do
    // the pieces of the embed tag. A comma added or lost would change the number of lines
    // compared, even with the joined text unchanged.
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
    // Qt Test calls this before each data row too, so the calls and insertions that browse()
    // compares do not include those of the row before.
    void init() { reset(); }

    // Qt Test runs a slot once for each row that the slot of the same name with _data adds. The
    // columns must exist before the first row.
    void conventions_data()
    {
        conventionsColumns();
        conventionsRows({"MediaFileDialog", "BackgroundSoundDialog", "FlashDialog"});
    }
    void conventions() { checkConventions(); }

    // A row gives its name, the dialog, the steps to take and the expected insertions. The outer
    // list has one entry for each insertion, the inner one its lines.
    void composition_data()
    {
        compositionColumns();
        confirmRow("media, defaults", "MediaFileDialog", {}, {{"<embed src=\"\" width= height=></embed>"}});
        // Height is filled before width, and with another number, so exchanged boxes would show up
        // as width=300 height=200.
        confirmRow("media, width from 宽度, height from 高度", "MediaFileDialog",
                   {"MediaPathBox=D:\\影片\\a b.avi", "MediaHeightBox=300", "MediaWidthBox=200"},
                   {{"<embed src=\"D:\\影片\\a b.avi\" width=200 height=300></embed>"}});
        // The width is free text: the percent sign goes through, and the empty height still leaves
        // its attribute name in the tag.
        confirmRow("media, width only", "MediaFileDialog", {"MediaWidthBox=50%"},
                   {{"<embed src=\"\" width=50% height=></embed>"}});

        confirmRow("sound, defaults", "BackgroundSoundDialog", {}, {{"<bgsound src=\"\" loop=>"}});
        confirmRow("sound, endless", "BackgroundSoundDialog", {"SoundPathBox=music/背景.mid", "SoundLoopBox=-1"},
                   {{"<bgsound src=\"music/背景.mid\" loop=-1>"}});

        confirmRow("flash, defaults: the block with an empty path", "FlashDialog", {}, {flashBlock(QString())});
        confirmRow("flash, path twice behind file:///, unchanged", "FlashDialog", {"FlashPathBox=C:\\动画\\intro.swf"},
                   {flashBlock(QStringLiteral("C:\\动画\\intro.swf"))});
    }
    void composition() { checkComposition(); }

    // The filter column is the text the chooser must receive. It is empty for media and sound,
    // while flash passes pairs of label and pattern split by bars.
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
        // Text that is already in the box must give way to the chosen file.
        drive(d.get(), {box + QStringLiteral("=typed")});
        // The answers are queued before the clicks that use them: the first click takes the path,
        // the second the null string, which stands for a cancelled chooser.
        platform.files << QStringLiteral("/媒体/one.swf") << QString();
        clickButton(d.get(), browseButton); // confirmed
        QCOMPARE(path->text(), QStringLiteral("/媒体/one.swf"));
        // The box now differs from the file chosen first, so a cancelled browse that wrote that
        // file again would be noticed.
        path->setText(QStringLiteral("edited"));
        clickButton(d.get(), browseButton); // cancelled
        QCOMPARE(path->text(), QStringLiteral("edited"));
        // The part after the last colon is not the text of the box: it is empty while the box
        // holds "typed", and it is the file chosen before while the box holds "edited".
        QCOMPARE(platform.calls, (QStringList{"open:" + filter + ":", "open:" + filter + ":/媒体/one.swf"}));
        QVERIFY(inserted.isEmpty());
        QVERIFY(d->isVisible());
    }

    // "*swf" has no dot: any name ending in swf is a Flash file.
    void flashPatternMatchesNamesEndingInSwf()
    {
        // Each label and pattern pair becomes "label (pattern)", and two semicolons join the
        // pairs, which is the form Qt's file dialogs read.
        const QString qtFilter = qtNameFilter(dialogs::FlashDialog::chooserFilter());
        QCOMPARE(qtFilter, QStringLiteral("flash文件 (*swf);;所有文件 (*.*)"));
        // The converted expression is anchored at both ends, so the whole name must fit. That is
        // why movie.swf.bak fails although it contains swf.
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression("*swf"));
        for (const char *name : {"movie.swf", "movieswf", "动画.swf"})
            QVERIFY2(pattern.match(QString::fromUtf8(name)).hasMatch(), name);
        QVERIFY(!pattern.match(QStringLiteral("movie.swf.bak")).hasMatch());
    }

    // The close box after typing inserts nothing; Enter in the next opening inserts the defaults.
    void cancelThenReopen_data()
    {
        cancelThenReopenColumns();
        // Every box gets some text first, so a value that lived on into the next opening would
        // appear in the expected empty tag.
        cancelThenReopenRows("MediaFileDialog", {"MediaPathBox=a", "MediaHeightBox=1", "MediaWidthBox=2"},
                             {"<close box>"}, {"<Return>"}, {{"<embed src=\"\" width= height=></embed>"}});
        cancelThenReopenRows("BackgroundSoundDialog", {"SoundPathBox=a", "SoundLoopBox=3"}, {"<close box>"},
                             {"<Return>"}, {{"<bgsound src=\"\" loop=>"}});
        cancelThenReopenRows("FlashDialog", {"FlashPathBox=x.swf"}, {"<close box>"}, {"<Return>"},
                             {flashBlock(QString())});
    }
    void cancelThenReopen() { checkCancelThenReopen(); }
};

// The generated main() creates the application object that widgets need. The moc file is included
// after it because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestMediaDialogs)
#include "test_media_dialogs.moc"
