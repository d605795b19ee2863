#include "preview/PreviewGuest.h"

#include "preview/PreviewFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <iterator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace preview {

namespace {

using Info = QWebEngineUrlRequestInfo;

// What a page normally loads from its folder. Requests that read a file into the page's script
// (XHR and fetch), send something (pings, beacons, reports) or open a channel are not in it.
bool isPageResource(Info::ResourceType type)
{
    switch (type) {
    case Info::ResourceTypeSubFrame:
    case Info::ResourceTypeStylesheet:
    case Info::ResourceTypeScript:
    case Info::ResourceTypeImage:
    case Info::ResourceTypeFontResource:
    case Info::ResourceTypeSubResource:
    case Info::ResourceTypeObject:
    case Info::ResourceTypeMedia:
    case Info::ResourceTypeWorker:
    case Info::ResourceTypeSharedWorker:
    case Info::ResourceTypePrefetch:
    case Info::ResourceTypeFavicon:
        return true;
    default:
        return false;
    }
}

// Adds value to a comma-separated switch of the engine's flags, or the switch itself.
void addToSwitch(QByteArrayList &flags, const QByteArray &name, const QByteArray &value)
{
    const QByteArray prefix = "--" + name + '=';
    for (QByteArray &flag : flags)
        if (flag.startsWith(prefix)) {
            flag += ',' + value;
            return;
        }
    flags << prefix + value;
}

// A loopback port that refuses every connection: bound, never listened on, and held for the life
// of the process so that nothing else can listen there.
int refusingPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return 1; // tcpmux: as good as never served
    }
    return ntohs(address.sin_port);
}

QString leavePageQuestion()
{
    // The text Qt WebEngine asks the leave-page question with, in the language it would use.
    return QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

} // namespace

// --- GuestRequestFilter -------------------------------------------------------------------------

void GuestRequestFilter::setPage(const QString &previewFile, const QString &folder, const QByteArray &charset)
{
    m_previewFile = previewFile;
    m_charset = charset;
    m_folder = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
    m_pageUrl = QUrl();
    m_pageUrl.setScheme(QString::fromLatin1(PageScheme));
    m_pageUrl.setHost(QStringLiteral("page"));
    m_pageUrl.setPath((m_folder.isEmpty() ? QStringLiteral("/") : m_folder) + PreviewFile::Name);
}

QString GuestRequestFilter::fileFor(const QUrl &url) const
{
    if (url.scheme() != QLatin1String(PageScheme) || url.host() != m_pageUrl.host() || m_pageUrl.isEmpty())
        return QString();
    const QString path = url.path();
    if (path == m_pageUrl.path())
        return m_previewFile;
    if (m_folder.isEmpty() || !QDir::isAbsolutePath(path))
        return QString();
    // Where the file really is, links resolved; a FIFO or device would never finish loading.
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    if (!target.isFile() || !target.filePath().startsWith(m_folder))
        return QString();
    return target.filePath();
}

bool GuestRequestFilter::allows(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type) const
{
    const QString scheme = url.scheme();
    // Made by the page from what it already holds: nothing is read or sent.
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about"))
        return type != Info::ResourceTypeWebSocket;
    if (type == Info::ResourceTypeMainFrame)
        return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) == m_pageUrl;
    return isPageResource(type) && !fileFor(url).isEmpty();
}

void GuestRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const bool allowed = allows(info.requestUrl(), info.resourceType());
    if (!allowed)
        info.block(true);
    emit decided(info.requestUrl(), int(info.resourceType()), allowed);
}

// --- GuestFiles ---------------------------------------------------------------------------------

void GuestFiles::registerScheme()
{
    QWebEngineUrlScheme scheme(PageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // A page from the disk is a secure context, as it was under its file address: the engine
    // asks (and the guest refuses) rather than hiding the APIs that need one.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void GuestFiles::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    const QString path = m_filter->fileFor(url);
    auto *file = new QFile(path, job);
    if (path.isEmpty() || !file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The page in the document's own code page, whatever it declares; the rest as its name says.
    const QByteArray type =
        url.path() == m_filter->pageUrl().path()
            ? "text/html;charset=" + m_filter->charset()
            : QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
    job->reply(type, file);
}

// --- GuestPage ----------------------------------------------------------------------------------

GuestPage::GuestPage(QWebEngineProfile *profile, GuestRequestFilter *filter, QObject *parent)
    : QWebEnginePage(profile, parent), m_filter(filter)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
        static const char *const names[] = {"通知",           "位置",     "麦克风",   "摄像头",
                                            "麦克风和摄像头", "鼠标锁定", "屏幕录制", "屏幕和声音录制"};
        const int i = int(feature);
        emit notice(GuestNotice::Permission,
                    i >= 0 && i < int(std::size(names)) ? QString::fromUtf8(names[i]) : QString::number(i));
    });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this, [this](QWebEngineFileSystemAccessRequest request) {
        request.reject();
        emit notice(GuestNotice::FilePicker, QString());
    });
    // Full screen is off in the settings, which refuses it; requests for a protocol handler
    // nobody answers are refused too.
}

void GuestPage::javaScriptAlert(const QUrl &, const QString &message)
{
    emit notice(GuestNotice::Alert, message);
}

bool GuestPage::javaScriptConfirm(const QUrl &, const QString &message)
{
    // The engine asks an onbeforeunload handler's question through confirm as well: the page
    // is always let go, so the next refresh is never held up.
    if (message == leavePageQuestion()) {
        emit notice(GuestNotice::LeavePage, QString());
        return true;
    }
    emit notice(GuestNotice::Confirm, message);
    return false;
}

bool GuestPage::javaScriptPrompt(const QUrl &, const QString &message, const QString &, QString *)
{
    emit notice(GuestNotice::Prompt, message);
    return false; // the page's prompt() returns null
}

void GuestPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
    // The page's console is its own affair.
}

QWebEnginePage *GuestPage::createWindow(WebWindowType)
{
    emit notice(GuestNotice::Window, QString());
    return nullptr;
}

QStringList GuestPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    emit notice(GuestNotice::FilePicker, QString());
    return {};
}

bool GuestPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // Frames are the filter's affair. The page itself shows the preview file and nothing else:
    // a link or a script that would go elsewhere leaves it where it is (a blocked load would
    // replace it with an error page).
    if (!isMainFrame || url.adjusted(QUrl::RemoveFragment) == m_filter->pageUrl())
        return true;
    if (type != NavigationTypeReload && type != NavigationTypeBackForward)
        emit notice(GuestNotice::Navigation, url.toDisplayString());
    return false;
}

// --- GuestProfile -------------------------------------------------------------------------------

void GuestProfile::prepareEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    GuestFiles::registerScheme();
    QByteArrayList flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
    flags.removeAll(QByteArray());
    // WebTransport connects without a request the filter could see.
    addToSwitch(flags, "disable-blink-features", "WebTransport");
    // So does WebRTC: its servers are reached over TCP, through the proxy, which refuses (also
    // for loopback addresses), and never over UDP.
    flags << "--proxy-server=http://127.0.0.1:" + QByteArray::number(refusingPort())
          << "--proxy-bypass-list=<-loopback>"
          << "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' '));
}

GuestProfile::GuestProfile(QObject *parent) : QObject(parent)
{
    prepareEngine();
    m_profile = new QWebEngineProfile(this); // no storage name: off the record
    m_filter = new GuestRequestFilter(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_profile->setUrlRequestInterceptor(m_filter);
    m_profile->installUrlSchemeHandler(PageScheme, new GuestFiles(m_filter, this));
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest *download) {
        download->cancel();
        emit notice(GuestNotice::Download, download->url().toDisplayString());
    });

    using S = QWebEngineSettings;
    S *s = m_profile->settings();
    for (S::WebAttribute off :
         {S::JavascriptCanOpenWindows, S::JavascriptCanAccessClipboard, S::JavascriptCanPaste,
          S::LocalContentCanAccessRemoteUrls, S::HyperlinkAuditingEnabled, S::PluginsEnabled,
          S::FullScreenSupportEnabled, S::ScreenCaptureEnabled, S::AutoLoadIconsForPage, S::TouchIconsEnabled,
          S::FocusOnNavigationEnabled, S::AllowRunningInsecureContent, S::AllowGeolocationOnInsecureOrigins,
          S::AllowWindowActivationFromJavaScript, S::DnsPrefetchEnabled, S::PdfViewerEnabled, S::NavigateOnDropEnabled})
        s->setAttribute(off, false);
    // The page's own style sheets, images and scripts come through its own scheme, kept to its
    // folder; file addresses are refused.
    for (S::WebAttribute off : {S::LocalContentCanAccessFileUrls})
        s->setAttribute(off, false);
    for (S::WebAttribute on : {S::PlaybackRequiresUserGesture, S::WebRTCPublicInterfacesOnly})
        s->setAttribute(on, true);
    s->setUnknownUrlSchemePolicy(S::DisallowUnknownUrlSchemes);
}

GuestProfile::~GuestProfile()
{
    // Pages go before their profile (the preview deletes its page first).
    m_profile->setUrlRequestInterceptor(nullptr);
}

GuestPage *GuestProfile::newPage(QObject *parent)
{
    auto *page = new GuestPage(m_profile, m_filter, parent);
    connect(page, &GuestPage::notice, this, &GuestProfile::notice);
    return page;
}

} // namespace preview
