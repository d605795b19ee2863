// The site's tree on real folders: what it shows (a GB18030-named page, folders first, pictures
// with their size, hidden files left out), how it follows the disk (files added, removed,
// renamed, a burst of them, the site itself going), the folders it refuses, the pop-up's new pages
// and folders, and the site kept between starts.
#include "ScriptedPlatform.h"
#include "encoding/CodePage.h"
#include "site/SiteFixture.h"
#include "site/SiteMemory.h"
#include "site/SitePanel.h"
#include "snippets/Templates.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

using site::Kind;
using site::SiteModel;

class TestSiteTree : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;
    ScriptedPlatform m_platform;

    static QModelIndex childNamed(const SiteModel &model, const QModelIndex &folder, const QByteArray &name)
    {
        return model.childNamed(folder, encoding::fileNameFromBytes(name));
    }

private slots:
    void initTestCase()
    {
        // The site is kept in a folder of this test's own.
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    void showsTheFolder()
    {
        SiteFolder site;
        QVERIFY(site.file(GbPageName));
        for (const char *name : {"about.html", "page10.htm", "Page2.htm", "style.css", "notes.zip", ".hidden.htm"})
            QVERIFY(site.file(name));
        QVERIFY(site.file("logo.png", pngBytes(3, 2)));
        QVERIFY(site.file("broken.gif", "GIF89a"));
        for (const char *name : {"images", "Zeta", "\xe5\x9b\xbe\xe7\x89\x87" /* 图片 */})
            QVERIFY(site.folder(name));
        QVERIFY(site.file("images/b.gif", "GIF"));

        site::SitePanel panel(&m_platform);
        SiteModel &model = *panel.model();
        panel.show(); // a view lays out (and opens folders) only once shown
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.openFolder(site.path()));
        QTRY_VERIFY(!model.isListing());
        // Folders first; names as a Chinese reader sorts them (hanzi first, numbers by value,
        // letters regardless of case); the GB18030 name readable, the hidden file left out.
        QCOMPARE(shownRows(model), QStringList({"图片", "images", "Zeta", "首页.htm", "about.html", "broken.gif",
                                                "logo.png", "notes.zip", "Page2.htm", "page10.htm", "style.css"}));
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("SiteFolderLabel"))->text(),
                 site.path().section(QLatin1Char('/'), -1));

        const QModelIndex gb = childNamed(model, {}, GbPageName);
        QVERIFY(gb.isValid());
        QCOMPARE(encoding::fileNameToBytes(model.filePath(gb)), site.bytes(GbPageName));
        QCOMPARE(model.kind(gb), Kind::WebFile);
        QCOMPARE(gb.data(Qt::ToolTipRole).toString(), QStringLiteral("首页.htm"));
        // A picture tells its pixels and its bytes; one that cannot be read, its bytes.
        const QByteArray png = pngBytes(3, 2);
        QCOMPARE(childNamed(model, {}, "logo.png").data(Qt::ToolTipRole).toString(),
                 QStringLiteral("logo.png\n3 × 2 像素，%1 字节").arg(png.size()));
        QCOMPARE(childNamed(model, {}, "broken.gif").data(Qt::ToolTipRole).toString(),
                 QStringLiteral("broken.gif\n6 字节"));
        // Web files are drawn as text is; other files dimmed.
        QVERIFY(!childNamed(model, {}, "style.css").data(Qt::ForegroundRole).isValid());
        QVERIFY(childNamed(model, {}, "notes.zip").data(Qt::ForegroundRole).isValid());

        // A folder is read when it is opened.
        const QModelIndex images = childNamed(model, {}, "images");
        QVERIFY(model.hasChildren(images));
        QCOMPARE(model.rowCount(images), 0);
        panel.tree()->expand(images);
        QTRY_COMPARE(shownRows(model, images), QStringList({"b.gif"}));
        QCOMPARE(childNamed(model, images, "b.gif").data(Qt::ToolTipRole).toString(),
                 QStringLiteral("images/b.gif\n3 字节"));
        // An empty folder loses its arrow once read.
        const QModelIndex zeta = childNamed(model, {}, "Zeta");
        panel.tree()->expand(zeta);
        QTRY_VERIFY(!model.hasChildren(zeta));

        // Activating a page asks for it by its bytes; a picture and a folder are not pages.
        QSignalSpy activated(&panel, &site::SitePanel::fileActivated);
        for (const QModelIndex &index : {gb, childNamed(model, {}, "logo.png"), images})
            emit panel.tree()->activated(index);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(encoding::fileNameToBytes(activated.at(0).at(0).toString()), site.bytes(GbPageName));
    }

    void followsTheDisk()
    {
        SiteFolder site;
        QVERIFY(site.file("b.htm"));
        QVERIFY(site.folder("sub"));
        site::SitePanel panel(&m_platform);
        SiteModel &model = *panel.model();
        panel.show(); // a view lays out (and opens folders) only once shown
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.openFolder(site.path()));
        QTRY_COMPARE(shownRows(model), QStringList({"sub", "b.htm"}));
        const QPersistentModelIndex sub = childNamed(model, {}, "sub");
        panel.tree()->expand(sub);
        QTRY_VERIFY(!model.isListing());

        // Added: a GB18030-named page, in its place.
        QVERIFY(site.file(GbPageName));
        QVERIFY(site.file("a.htm"));
        QTRY_COMPARE(shownRows(model), QStringList({"sub", "首页.htm", "a.htm", "b.htm"}));
        QCOMPARE(encoding::fileNameToBytes(model.filePath(childNamed(model, {}, GbPageName))), site.bytes(GbPageName));
        // Renamed and removed.
        QCOMPARE(::rename(site.bytes("a.htm").constData(), site.bytes("c.htm").constData()), 0);
        QCOMPARE(::unlink(site.bytes(GbPageName).constData()), 0);
        QTRY_COMPARE(shownRows(model), QStringList({"sub", "b.htm", "c.htm"}));
        // In an open folder below, and a folder made with a page in it.
        QVERIFY(site.file("sub/inner.htm"));
        QVERIFY(site.folder("new"));
        QVERIFY(site.file("new/x.htm"));
        QTRY_COMPARE(shownRows(model, sub), QStringList({"inner.htm"}));
        QTRY_COMPARE(shownRows(model), QStringList({"new", "sub", "b.htm", "c.htm"}));
        const QModelIndex made = childNamed(model, {}, "new");
        panel.tree()->expand(made);
        QTRY_COMPARE(shownRows(model, made), QStringList({"x.htm"}));
        // A file replaced by a folder of the same name moves among the folders.
        QCOMPARE(::unlink(site.bytes("c.htm").constData()), 0);
        QVERIFY(site.folder("c.htm"));
        QTRY_COMPARE(shownRows(model), QStringList({"c.htm", "new", "sub", "b.htm"}));
        QCOMPARE(model.kind(childNamed(model, {}, "c.htm")), Kind::Folder);

        // A burst, more than one folder's changes at a time are applied one by one: all of it, in
        // order, and the open folder beside it still read and followed.
        QStringList burst;
        for (int i = 0; i < int(SiteModel::BulkChanges) + 40; ++i) {
            const QByteArray name = "p" + QByteArray::number(i) + ".htm";
            QVERIFY(site.file(name));
            burst << QString::fromLatin1(name);
        }
        std::sort(burst.begin(), burst.end(), [](const QString &a, const QString &b) {
            return a.mid(1).chopped(4).toInt() < b.mid(1).chopped(4).toInt();
        });
        QTRY_COMPARE(model.rowCount(), 4 + burst.size());
        QCOMPARE(shownRows(model), QStringList({"c.htm", "new", "sub", "b.htm"}) + burst);
        const QModelIndex subAgain = childNamed(model, {}, "sub");
        QCOMPARE(shownRows(model, subAgain), QStringList({"inner.htm"}));
        QVERIFY(site.file("sub/later.htm"));
        QTRY_COMPARE(shownRows(model, subAgain), QStringList({"inner.htm", "later.htm"}));
        for (const QString &name : burst)
            QCOMPARE(::unlink(site.bytes(name.toLatin1()).constData()), 0);
        QTRY_COMPARE(shownRows(model), QStringList({"c.htm", "new", "sub", "b.htm"}));

        // An open folder removed with what is in it.
        for (const char *name : {"sub/inner.htm", "sub/later.htm"})
            QCOMPARE(::unlink(site.bytes(name).constData()), 0);
        QCOMPARE(::rmdir(site.bytes("sub").constData()), 0);
        QTRY_COMPARE(shownRows(model), QStringList({"c.htm", "new", "b.htm"}));

        // The site itself going: said, and the tree empty.
        QSignalSpy said(&panel, &site::SitePanel::said);
        const QByteArray moved = site.bytes() + "-moved";
        QCOMPARE(::rename(site.bytes().constData(), moved.constData()), 0);
        QTRY_COMPARE(said.count(), 1);
        QVERIFY(said.at(0).at(0).toString().contains(QStringLiteral("已被删除或移走")));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(panel.folder().isEmpty());
        QCOMPARE(::rename(moved.constData(), site.bytes().constData()), 0);
    }

    // Folders named in GB18030 bytes, the site's own and one in it: read and followed by their
    // bytes (a watcher on Qt's names would watch some other path).
    void followsFoldersNamedInGb18030()
    {
        SiteFolder scratch;
        const QByteArray site = "\xd5\xbe\xb5\xe3", pictures = site + "/\xcd\xbc\xcf\xf1"; // 站点, 站点/图像
        QVERIFY(scratch.folder(site) && scratch.folder(pictures));
        site::SitePanel panel(&m_platform);
        SiteModel &model = *panel.model();
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.openFolder(scratch.path(site)));
        QTRY_COMPARE(shownRows(model), QStringList({"图像"}));
        const QModelIndex folder = childNamed(model, {}, "\xcd\xbc\xcf\xf1");
        panel.tree()->expand(folder);
        QTRY_VERIFY(!model.isListing());
        QVERIFY(scratch.file(pictures + "/logo.png", pngBytes(4, 4)));
        QVERIFY(scratch.file(site + "/" + GbPageName));
        QTRY_COMPARE(shownRows(model, folder), QStringList({"logo.png"}));
        QTRY_COMPARE(shownRows(model), QStringList({"图像", "首页.htm"}));
        const QModelIndex logo = childNamed(model, folder, "logo.png");
        QCOMPARE(encoding::fileNameToBytes(model.filePath(logo)), scratch.bytes(pictures + "/logo.png"));
        QVERIFY(logo.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("图像/logo.png\n4 × 4 像素，")));
    }

    void refusesWhatIsNotAFolder_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray("gone") << QStringLiteral("ENOENT");
        QTest::newRow("a file") << QByteArray("page.htm") << QStringLiteral("这不是文件夹");
        QTest::newRow("a pipe") << QByteArray("pipe") << QStringLiteral("这不是文件夹");
    }
    void refusesWhatIsNotAFolder()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, reason);
        SiteFolder site;
        QVERIFY(site.file("page.htm"));
        QCOMPARE(::mkfifo(site.bytes("pipe").constData(), 0644), 0);
        site::SitePanel panel(&m_platform);
        QVERIFY(panel.openFolder(site.path()));
        m_platform.calls.clear();
        QVERIFY(!panel.openFolder(site.path(name)));
        // Said, and the site open before is still the one shown.
        QCOMPARE(m_platform.calls.size(), 1);
        QVERIFY2(m_platform.calls[0].startsWith(QStringLiteral("error:打开站点文件夹:")),
                 qPrintable(m_platform.calls[0]));
        QVERIFY2(m_platform.calls[0].contains(reason), qPrintable(m_platform.calls[0]));
        QCOMPARE(panel.folder(), site.path());
        QCOMPARE(site::rememberedSite(), site.path());
    }

    void newPagesAndFoldersFromThePopup()
    {
        SiteFolder site;
        QVERIFY(site.folder("sub"));
        QVERIFY(site.file("sub/a.htm"));
        site::SitePanel panel(&m_platform);
        SiteModel &model = *panel.model();
        panel.show(); // a view lays out (and opens folders) only once shown
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.openFolder(site.path()));
        QTRY_VERIFY(!model.isListing());
        auto item = [&](const char *caption) {
            for (QAction *a : panel.popupItems())
                if (a->objectName() == QStringLiteral("站点 > ") + QString::fromUtf8(caption))
                    return a;
            qFatal("no pop-up item %s", caption);
        };
        QSignalSpy activated(&panel, &site::SitePanel::fileActivated);
        const QByteArray htmlTemplate = codepage::toGb(snippets::HtmlTemplate.join(QString()));

        // In the site itself (nothing chosen): the suggested name, the template's GB18030 bytes,
        // shown at once and opened.
        m_platform.calls.clear();
        m_platform.texts << QStringLiteral("新建网页.html");
        item("新建html文件")->trigger();
        QCOMPARE(m_platform.calls, QStringList({"text:新建html文件:文件名：:新建网页.html"}));
        const QByteArray made = site.bytes("\xe6\x96\xb0\xe5\xbb\xba\xe7\xbd\x91\xe9\xa1\xb5.html");
        QCOMPARE(readBytes(made), htmlTemplate);
        QVERIFY(model.childNamed({}, QStringLiteral("新建网页.html")).isValid());
        QCOMPARE(activated.count(), 1);
        QCOMPARE(encoding::fileNameToBytes(activated.at(0).at(0).toString()), made);
        // The same name again: refused, the file as it was. The next suggestion is free.
        QVERIFY(writeBytes(made, "mine"));
        m_platform.calls.clear();
        m_platform.texts << QStringLiteral("新建网页.html");
        item("新建html文件")->trigger();
        QCOMPARE(m_platform.calls.size(), 2);
        QCOMPARE(m_platform.calls[0], QStringLiteral("text:新建html文件:文件名：:新建网页 (2).html"));
        QVERIFY2(m_platform.calls[1].contains(QStringLiteral("已经有这个名字的文件或文件夹")),
                 qPrintable(m_platform.calls[1]));
        QCOMPARE(readBytes(made), QByteArray("mine"));
        // A name with a slash, and a cancelled question: nothing made.
        m_platform.calls.clear();
        m_platform.texts << QStringLiteral("sub/../x.htm");
        item("新建asp文件")->trigger();
        item("新建asp文件")->trigger();
        QCOMPARE(m_platform.calls.size(), 3);
        QVERIFY(m_platform.calls[1].startsWith(QStringLiteral("error:新建asp文件:")));
        QCOMPARE(::access(site.bytes("x.htm").constData(), F_OK), -1);
        QCOMPARE(activated.count(), 1);

        // On a file of a folder: in that folder; a folder, in the one chosen.
        const QModelIndex sub = model.childNamed({}, QStringLiteral("sub"));
        panel.tree()->expand(sub);
        QTRY_VERIFY(!model.isListing());
        panel.tree()->setCurrentIndex(model.childNamed(sub, QStringLiteral("a.htm")));
        m_platform.texts << QStringLiteral("b.asp") << QStringLiteral("子目录");
        item("新建asp文件")->trigger();
        QCOMPARE(readBytes(site.bytes("sub/b.asp")), codepage::toGb(snippets::AspTemplate.join(QString())));
        QCOMPARE(shownRows(model, sub), QStringList({"a.htm", "b.asp"}));
        panel.tree()->setCurrentIndex(sub);
        item("新建文件夹")->trigger();
        struct stat st;
        QVERIFY(::stat(site.bytes("sub/\xe5\xad\x90\xe7\x9b\xae\xe5\xbd\x95").constData(), &st) == 0 &&
                S_ISDIR(st.st_mode));
        QCOMPARE(shownRows(model, sub), QStringList({"子目录", "a.htm", "b.asp"}));
        QCOMPARE(activated.count(), 2); // the page, not the folder
    }

    void keepsTheSiteBetweenStarts()
    {
        SiteFolder site;
        QVERIFY(site.folder("\xca\xd7\xd2\xb3")); // a folder named in GB18030 bytes
        const QString folder = site.path("\xca\xd7\xd2\xb3");
        {
            site::SitePanel panel(&m_platform);
            QVERIFY(!panel.openRemembered() || !panel.folder().isEmpty());
            QVERIFY(panel.openFolder(folder));
        }
        site::SitePanel next(&m_platform);
        QVERIFY(next.openRemembered());
        QCOMPARE(encoding::fileNameToBytes(next.folder()), site.bytes("\xca\xd7\xd2\xb3"));
        // Gone by the next start: said once, and not looked for again.
        QCOMPARE(::rmdir(site.bytes("\xca\xd7\xd2\xb3").constData()), 0);
        site::SitePanel after(&m_platform);
        QSignalSpy said(&after, &site::SitePanel::said);
        QVERIFY(!after.openRemembered());
        QCOMPARE(said.count(), 1);
        QVERIFY(said.at(0).at(0).toString().contains(QStringLiteral("首页")));
        QVERIFY(site::rememberedSite().isEmpty());
        QVERIFY(!after.openRemembered());
        QCOMPARE(said.count(), 1);
    }
};

QTEST_MAIN(TestSiteTree)
#include "test_site_tree.moc"
