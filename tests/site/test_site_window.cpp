// The site in the real window: the 站点 page last in the left panel, 打开站点文件夹... choosing the
// folder, a GB18030-named page of it opened by activating it (after the question about a changed
// document), and the site of the last start back at the next.
#include "app/AppFixture.h"
#include "encoding/CodePage.h"
#include "session/OpenDocuments.h"
#include "site/SiteFixture.h"
#include "site/SitePanel.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

class TestSiteWindow : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir m_config;

    site::SitePanel &sitePanel() { return *window().sitePanel(); }
    QTabWidget &referenceTabs() { return *window().findChild<QTabWidget *>(QStringLiteral("ReferenceTabs")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    void chosenSiteOpensItsPages()
    {
        SiteFolder site;
        const QByteArray page = codepage::toGb(QStringLiteral("<p>中文</p>\r\n"));
        QVERIFY(site.file(GbPageName, page));
        QVERIFY(site.file("b.htm", "<b>b</b>"));

        // The last page of the left panel, a button while there is no site.
        QTabWidget &tabs = referenceTabs();
        QCOMPARE(tabs.count(), 6);
        QCOMPARE(tabs.tabText(5), QStringLiteral("站点"));
        QVERIFY(tabs.widget(5)->isAncestorOf(&sitePanel()));
        QVERIFY(!sitePanel().findChild<QPushButton *>(QStringLiteral("SiteOpenButton"))->isHidden());

        m_platform.folders << site.path();
        trigger(window(), QStringLiteral("文件 > 打开站点文件夹..."));
        QCOMPARE(m_platform.calls, QStringList({"folder:打开站点文件夹:"}));
        QCOMPARE(tabs.currentIndex(), 5);
        QCOMPARE(sitePanel().folder(), site.path());
        QVERIFY(sitePanel().findChild<QPushButton *>(QStringLiteral("SiteOpenButton"))->isHidden());
        site::SiteModel &model = *sitePanel().model();
        QTRY_COMPARE(shownRows(model), QStringList({"首页.htm", "b.htm"}));

        // Activated: the page's bytes in the editor, in the start-up document's tab.
        QTreeView *tree = sitePanel().tree();
        const QModelIndex gb = model.childNamed({}, encoding::fileNameFromBytes(GbPageName));
        emit tree->activated(gb);
        QCOMPARE(window().sourceEditor()->documentBytes(), page);
        // Another page comes in a tab of its own: the changed one stays as it is, and nothing is asked.
        document().InsertAtCaret(QStringLiteral("x"));
        const QByteArray changed = window().sourceEditor()->documentBytes();
        m_platform.calls.clear();
        emit tree->activated(model.childNamed({}, QStringLiteral("b.htm")));
        QVERIFY(m_platform.calls.isEmpty());
        QCOMPARE(window().sourceEditor()->documentBytes(), QByteArray("<b>b</b>"));
        QCOMPARE(window().openDocuments().count(), 2);
        // A page already open is brought to the front, not opened again.
        emit tree->activated(gb);
        QCOMPARE(window().openDocuments().count(), 2);
        QCOMPARE(window().sourceEditor()->documentBytes(), changed);
    }

    void siteComesBackAtTheNextStart()
    {
        SiteFolder site;
        QVERIFY(site.file("a.htm"));
        window().startSite(site.path()); // as named on the command line
        QCOMPARE(referenceTabs().currentIndex(), 5);
        QVERIFY(openWindow());
        QCOMPARE(referenceTabs().currentIndex(), 4); // the start-up page until the site is back
        window().startSite(QString());
        QCOMPARE(sitePanel().folder(), site.path());
        QCOMPARE(referenceTabs().currentIndex(), 5);
        QTRY_COMPARE(shownRows(*sitePanel().model()), QStringList({"a.htm"}));
    }
};

QTEST_MAIN(TestSiteWindow)
#include "test_site_window.moc"
