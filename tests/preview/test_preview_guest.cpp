// The preview's page is a guest, tried with the real view: it cannot read the disk beyond what a
// page in its folder uses, nor send anything anywhere; its own style sheets, images, scripts and
// frames still work; its dialogs, windows, permissions, downloads and file pickers become notices;
// and a page that hangs, dies or grows too big is torn down and followed by a working one.
#include "document/Document.h"
#include "editor/SourceEditor.h"
#include "preview/PreviewGuestPages.h"
#include "preview/PreviewTestKit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace previewtest;

namespace {

// A TCP listener and a UDP socket on the same loopback port, counting what reaches them.
class Listener {
public:
    Listener()
    {
        m_tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_tcp, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_tcp, 16);
        ::getsockname(m_tcp, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::bind(m_udp, reinterpret_cast<sockaddr *>(&address), sizeof address);
        m_tcpNotifier = std::make_unique<QSocketNotifier>(m_tcp, QSocketNotifier::Read);
        QObject::connect(m_tcpNotifier.get(), &QSocketNotifier::activated, [this] {
            const int fd = ::accept4(m_tcp, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            ++connections;
            char buffer[512];
            ::usleep(50000);
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                received += QByteArray(buffer, int(n)).toHex(' ') + '\n';
            ::close(fd);
        });
        m_udpNotifier = std::make_unique<QSocketNotifier>(m_udp, QSocketNotifier::Read);
        QObject::connect(m_udpNotifier.get(), &QSocketNotifier::activated, [this] {
            char buffer[2048];
            while (::recv(m_udp, buffer, sizeof buffer, MSG_DONTWAIT) >= 0)
                ++datagrams;
        });
    }
    ~Listener()
    {
        m_tcpNotifier.reset();
        m_udpNotifier.reset();
        ::close(m_tcp);
        ::close(m_udp);
    }
    bool ok() const { return m_tcp >= 0 && m_udp >= 0 && port > 0; }

    int port = 0;
    int connections = 0;
    int datagrams = 0;
    QByteArray received;

private:
    int m_tcp = -1;
    int m_udp = -1;
    std::unique_ptr<QSocketNotifier> m_tcpNotifier, m_udpNotifier;
};

void writeImage(const QString &path, int width)
{
    QImage image(width, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(image.save(path, "PNG"));
}

bool processGone(qint64 pid)
{
    // Gone, or a zombie about to be reaped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
}

} // namespace

class TestPreviewGuest : public QObject {
    Q_OBJECT

    // root/page is the folder of the pages opened here, root/outside beyond it; the program runs
    // in root/cwd, where the preview file is written.
    QTemporaryDir m_root;
    QString m_oldDir;

    QString page(const QString &name) const { return m_root.filePath(QStringLiteral("page/") + name); }
    QString outside(const QString &name) const { return m_root.filePath(QStringLiteral("outside/") + name); }

private slots:
    void initTestCase()
    {
        privateStateFolder();
        QVERIFY(m_root.isValid());
        m_oldDir = QDir::currentPath();
        writeFile(outside(QStringLiteral("secret.txt")), "OUTSIDE-SECRET");
        writeImage(outside(QStringLiteral("pic.png")), 9);
        writeFile(page(QStringLiteral("sibling.txt")), "SIBLING-SECRET");
        writeFile(page(QStringLiteral("style.css")), "p { color: rgb(1, 2, 3) }");
        writeImage(page(QStringLiteral("img.png")), 7);
        writeImage(page(QStringLiteral("sub/deep.png")), 11);
        writeFile(page(QStringLiteral("sub/script.js")), "window.scriptRan = 42;");
        writeFile(page(QStringLiteral("sub/frame.htm")), "<p>frame</p>");
        QVERIFY(QFile::link(outside(QStringLiteral("pic.png")), page(QStringLiteral("link-out.png"))));
        QVERIFY(::mkfifo(QFile::encodeName(page(QStringLiteral("fifo.png"))).constData(), 0600) == 0);
        writeImage(m_root.filePath(QStringLiteral("cwd/img.png")), 5);
        QVERIFY(QDir::setCurrent(m_root.filePath(QStringLiteral("cwd"))));
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldDir); }

    // A page that reads a file beyond its folder and one beside it by XHR and fetch, and tries
    // every way out to a local listener with whatever it got: nothing is read, nothing arrives.
    void nothingReadNothingSent()
    {
        Listener listener;
        QVERIFY(listener.ok());
        ScriptedPlatform platform;
        MainWindow w(&platform);
        QVERIFY(showPreview(w));
        preview::Preview *p = previewOf(w);
        QStringList blocked;
        connect(p->guest()->filter(), &preview::GuestRequestFilter::decided, this,
                [&](const QUrl &url, int type, bool allowed) {
                    if (!allowed)
                        blocked << QStringLiteral("%1 %2").arg(type).arg(url.fileName());
                });

        const QString target = QStringLiteral("127.0.0.1:%1").arg(listener.port);
        QString doc = QString::fromUtf16(guestpages::ExfiltrationPage);
        doc.replace(QStringLiteral("@T"), target);
        doc.replace(QStringLiteral("@SECRET"), QUrl::fromLocalFile(outside(QStringLiteral("secret.txt"))).toString());
        QVERIFY(showDocument(w, doc));
        QVERIFY(waitFor([&] { return p->page()->title() == QStringLiteral("done"); }));
        runFor(1500); // retries of anything that got out would come now

        QCOMPARE(listener.connections, 0);
        QCOMPARE(listener.datagrams, 0);
        QVERIFY2(listener.received.isEmpty(), listener.received.constData());
        const QVariantMap results = js(p->page(), QStringLiteral("results")).toMap();
        for (const char *key : {"xhr outside", "fetch outside", "xhr sibling", "fetch sibling"})
            QVERIFY2(results.value(QString::fromLatin1(key)) == QStringLiteral("failed"),
                     qPrintable(key + QStringLiteral(": ") + results.value(QString::fromLatin1(key)).toString()));
        // The frame beyond the folder is refused: it holds nothing, or is out of the page's reach.
        const QString frame = results.value(QStringLiteral("frame")).toString();
        QVERIFY2(frame == QStringLiteral("failed") || frame.isEmpty(), qPrintable(frame));
        // The read beside the page was asked for and refused by the filter, not merely failed in
        // the page (a file address the engine refuses by itself to a page of our own scheme).
        const int xhr = QWebEngineUrlRequestInfo::ResourceTypeXhr;
        QVERIFY2(blocked.contains(QStringLiteral("%1 sibling.txt").arg(xhr)), qPrintable(blocked.join(',')));
        // The page stayed where it was; its attempts to leave are told.
        QCOMPARE(p->page()->url(), p->guest()->filter()->pageUrl());
        QVERIFY2(notices(w).filter(QStringLiteral("网页要转到 http://") + target).size() == 2,
                 qPrintable(notices(w).join('\n')));
    }

    // What a page normally uses from its own folder still works, wherever the program runs:
    // relative style sheet, image, script, frame, also from a subfolder. Beyond the folder (also
    // through a link) nothing loads, and a FIFO in the folder does not hold the page up.
    void pageResourcesLoad()
    {
        ScriptedPlatform platform;
        MainWindow w(&platform);
        QVERIFY(showPreview(w));
        preview::Preview *p = previewOf(w);
        writeFile(page(QStringLiteral("index.htm")), QString::fromUtf16(guestpages::ResourcesPage).toUtf8());
        QVERIFY(w.document().openFile(page(QStringLiteral("index.htm"))));
        QVERIFY(
            waitFor([&] { return pageAtRest(w) && js(p->page(), QStringLiteral("window.scriptRan")).toInt() == 42; }));
        QWebEnginePage *pg = p->page();
        QCOMPARE(js(pg, QStringLiteral("getComputedStyle(document.getElementById('p')).color")).toString(),
                 QStringLiteral("rgb(1, 2, 3)"));
        QCOMPARE(js(pg, QStringLiteral("window.scriptRan")).toInt(), 42);
        QCOMPARE(js(pg, QStringLiteral("document.getElementById('f').contentDocument.body.innerText")).toString(),
                 QStringLiteral("frame"));
        const QVariantList widths = js(pg, QStringLiteral("['a', 'b', 'c', 'd', 'e'].map(function (id) { "
                                                          "return document.getElementById(id).naturalWidth; })"))
                                        .toList();
        QCOMPARE(widths, (QVariantList{7, 11, 0, 0, 0}));

        // A new document has no folder: it loads nothing from the disk, not even from the
        // folder the program runs in.
        platform.answers.enqueue(Platform::Answer::No);
        trigger(w, "文件 > 新建 > 新建html文件");
        QVERIFY(showDocument(w, QStringLiteral("<img id=\"a\" src=\"img.png\"><img id=\"b\" src=\"style.css\">")));
        QCOMPARE(js(p->page(), QStringLiteral("document.getElementById('a').naturalWidth")).toInt(), 0);
        QVERIFY(!p->guest()->filter()->pageUrl().path().contains(QStringLiteral("/page/")));
    }

    // alert, confirm and prompt return at once and become notices, counted when they come again;
    // an onbeforeunload handler never holds up the next refresh; windows, permissions, downloads
    // and file pickers are refused with a notice. No window of any kind opens.
    void dialogsBecomeNotices()
    {
        ScriptedPlatform platform;
        MainWindow w(&platform);
        QVERIFY(showPreview(w));
        preview::Preview *p = previewOf(w);
        const QWidgetList before = QApplication::topLevelWidgets();
        QStringList told; // every notice, also those the strip has no room for
        connect(p->guest(), &preview::GuestProfile::notice, this,
                [&](preview::GuestNotice kind, const QString &detail) { told << preview::noticeText(kind, detail); });
        const QString doc = QString::fromUtf16(guestpages::DialogsPage);
        QVERIFY(showDocument(w, doc + QStringLiteral("one")));
        QWebEnginePage *pg = p->page();
        QCOMPARE(js(pg, QStringLiteral("r.c")), QVariant(false));
        QVERIFY(js(pg, QStringLiteral("r.p === null")).toBool());
        QCOMPARE(notices(w),
                 (QStringList{QStringLiteral("alert：hello"), QStringLiteral("confirm：sure?（已答“取消”）"),
                              QStringLiteral("prompt：name?（已答 null）")}));

        // A click gives the page what it needs to ask: a user's gesture.
        QWidget *surface = previewBrowser(w)->focusProxy();
        QVERIFY(surface);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(60, 180));
        QVERIFY(waitFor([&] { return js(pg, QStringLiteral("r.g")) == QVariant(QStringLiteral("no")); }));
        QVERIFY(waitFor([&] { return js(pg, QStringLiteral("r.n")) == QVariant(QStringLiteral("denied")); }));
        QVERIFY(waitFor([&] { return told.filter(QStringLiteral("网页要下载")).size() == 1; }));
        const QString all = told.join('\n');
        for (const QString &expected :
             {QStringLiteral("网页要选择文件，已拒绝"), QStringLiteral("网页请求权限（通知），已拒绝"),
              QStringLiteral("网页请求权限（位置），已拒绝"), QStringLiteral("网页要打开新窗口，已阻止")})
            QVERIFY2(all.contains(expected), qPrintable(all));

        // The next change: the leave-page question is passed over and the page is the new one.
        w.document().InsertAtCaret(QStringLiteral("two"));
        QVERIFY(waitFor([&] {
            return pageAtRest(w) &&
                   js(pg, QStringLiteral("document.body.innerText")).toString().endsWith(QStringLiteral("onetwo"));
        }));
        QVERIFY2(notices(w).contains(QStringLiteral("onbeforeunload：离开本页的询问已略过")),
                 qPrintable(notices(w).join('\n')));
        QVERIFY2(notices(w).contains(QStringLiteral("alert：hello（2 次）")), qPrintable(notices(w).join('\n')));
        QCOMPARE(QApplication::topLevelWidgets(), before);
        QVERIFY(!QApplication::activeModalWidget());

        // 关闭 puts the strip away.
        auto *close = previewOf(w)->notices()->findChild<QAbstractButton *>(QStringLiteral("PreviewNoticeClose"));
        QVERIFY(close);
        QTRY_VERIFY(close->isVisible()); // shown a moment after its lines come (NoticeStrip::RefreshMs)
        close->click();
        QVERIFY(notices(w).isEmpty());
        QVERIFY(!close->isVisible());
    }

    // A page that hangs (while loading or later), whose renderer dies, or that holds more memory
    // than the bound is torn down with a notice; its renderer goes; the next change shows the
    // current document in a fresh page.
    void brokenPageRecovers_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<qint64>("memoryBound");
        QTest::addColumn<QString>("notice");
        QTest::newRow("endless loop while loading")
            << QStringLiteral("<script>var i = 0; while (i < 3) {}</script>loop") << false << qint64(0)
            << QStringLiteral("秒无响应");
        QTest::newRow("endless loop after loading")
            << QStringLiteral("<script>setTimeout(function () { for (;;) {} }, 200);</script>later") << false
            << qint64(0) << QStringLiteral("秒无响应");
        QTest::newRow("alerts without end") << QStringLiteral("<script>for (;;) alert('again');</script>") << false
                                            << qint64(0) << QStringLiteral("秒无响应");
        QTest::newRow("renderer killed") << QStringLiteral("victim") << true << qint64(0)
                                         << QStringLiteral("进程意外结束");
        QTest::newRow("memory above the bound")
            << QStringLiteral("<script>var keep = []; for (var i = 0; i < 60; i++) { var a = new Uint8Array(10 << 20);"
                              " a.fill(1); keep.push(a); }</script>heavy")
            << false << qint64(350) << QStringLiteral("超过上限");
    }
    void brokenPageRecovers()
    {
        QFETCH(QString, doc);
        QFETCH(bool, kill);
        QFETCH(qint64, memoryBound);
        QFETCH(QString, notice);
        ScriptedPlatform platform;
        MainWindow w(&platform);
        QVERIFY(showPreview(w));
        preview::Preview *p = previewOf(w);
        if (memoryBound) {
            preview::PreviewWatchdog::Limits limits;
            limits.memoryBytes = memoryBound << 20;
            limits.memoryPerPageByte = 0;
            p->watchdog()->setLimits(limits);
        }
        QWebEnginePage *broken = p->page();
        w.sourceEditor()->selectAll();
        w.document().InsertAtCaret(doc);
        QVERIFY(waitFor([&] { return broken->renderProcessPid() > 0; }));
        const qint64 pid = broken->renderProcessPid();
        if (kill)
            QVERIFY(::kill(pid_t(pid), SIGKILL) == 0);
        // Typing goes on meanwhile and reaches the file.
        w.document().InsertAtCaret(QStringLiteral(" "));
        QCOMPARE(readFile(QStringLiteral("browse.htm")), w.sourceEditor()->documentBytes());

        QVERIFY(waitFor([&] { return p->page() != broken; }, 30000));
        const QStringList told = notices(w);
        QVERIFY2(!told.isEmpty() && told.last().contains(notice), qPrintable(told.join('\n')));
        QVERIFY(waitFor([&] { return processGone(pid); }));
        QCOMPARE(previewBrowser(w)->page(), p->page());

        QVERIFY(showDocument(w, QStringLiteral("<p>normal</p>")));
        QCOMPARE(js(p->page(), QStringLiteral("document.body.innerText")).toString(), QStringLiteral("normal"));
        QCOMPARE(notices(w), told);
        // The notice is in sight, above the new page's surface.
        QWebEngineView *view = previewBrowser(w);
        QVERIFY(waitFor([&] {
            QWidget *onTop = view->parentWidget()->childAt(view->geometry().topLeft() + QPoint(4, 4));
            return onTop && (onTop == p->notices() || p->notices()->isAncestorOf(onTop));
        }));
    }
};

QTEST_MAIN(TestPreviewGuest)
#include "test_preview_guest.moc"
