// The watchdog's word for a silent renderer: an endless loop only for a page that can run a script
// of its own, else a page too large or too deep to lay out.
#include "preview/PreviewNotices.h"
#include "preview/PreviewWatchdog.h"

#include <QTest>

using preview::GuestNotice;

class TestPreviewNotices : public QObject {
    Q_OBJECT
private slots:
    void runsScripts_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("scripted");
        QTest::newRow("nested blocks on one line") << QByteArray("<div><div><div>x</div></div></div>") << false;
        QTest::newRow("a script element") << QByteArray("<p>a</p><SCRIPT src=a.js></SCRIPT>") << true;
        QTest::newRow("an event handler") << QByteArray("<body onLoad=\"go()\">") << true;
        QTest::newRow("a javascript: address") << QByteArray("<a href=\" JavaScript:void(0)\">x</a>") << true;
        QTest::newRow("words that only look like them")
            << QByteArray("<p title=\"javascript\">&lt;script&gt; <!-- <script> --></p>") << false;
    }
    void runsScripts()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, scripted);
        QCOMPARE(preview::PreviewWatchdog::runsScripts(page), scripted);
    }

    void silentPageWording()
    {
        const QString heavy = preview::noticeText(GuestNotice::Heavy, QStringLiteral("4"));
        QCOMPARE(heavy, QStringLiteral("页面过大或嵌套过深，4 秒未能显示完，已停止；修改文档或重新显示时再载入"));
        QVERIFY(preview::noticeText(GuestNotice::Hung, QStringLiteral("4")).contains(QStringLiteral("死循环")));
    }
};

QTEST_GUILESS_MAIN(TestPreviewNotices)
#include "test_preview_notices.moc"
