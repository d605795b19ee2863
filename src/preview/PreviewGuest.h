#pragma once
// The page in PreviewBrowser is a guest: whatever the user typed or opened, hostile or broken.
//
// - It runs in a profile of its own, off the record: no cache, cookies or storage on disk.
// - It is shown under an address of our own, PageScheme://page/<the page's folder>/browse.htm,
//   served from the preview file, so that its relative addresses resolve against the folder the
//   document was opened from or saved to, wherever the preview file lies. A new document that has
//   no folder yet is shown as PageScheme://page/browse.htm.
// - Its requests pass a filter: it may load only that page and, for frames, style sheets,
//   scripts, images, fonts, media and objects, regular files at or below the page's folder (none
//   for a document without a folder). Nothing by XHR, fetch, beacon or WebSocket, no file address,
//   and nothing from the network at all: remote images and scripts of a page are not shown, so no
//   request can carry anything out.
// - The engine is started with WebTransport off and WebRTC held to a proxy that refuses every
//   connection, the two ways out that bypass the filter.
// - It gets no permission, window, download, file picker or full screen; alert, confirm, prompt
//   and the leave-page question return at once and become notices.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace preview {

// What a notice is about; the preview's notice strip words them.
enum class GuestNotice {
    Alert,
    Confirm,
    Prompt,
    LeavePage,
    Window,
    Navigation,
    Permission,
    Download,
    FilePicker,
    Hung,
    Heavy, // silent as Hung, for a page that runs no script
    Crashed,
    Memory,
    Busy,
};

inline constexpr char PageScheme[] = "quillora-page";

// The request filter of the guest profile, which also knows which file an address of the page's
// scheme stands for.
class GuestRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // The page being shown: the preview file that holds it, the folder it belongs to (empty for
    // a document that has none), and its character set ("UTF-8", "GB18030").
    void setPage(const QString &previewFile, const QString &folder, const QByteArray &charset);
    QUrl pageUrl() const { return m_pageUrl; }
    QByteArray charset() const { return m_charset; }

    // The regular file an address of the page's scheme stands for (the preview file for the
    // page's own address), or an empty string when it is none the page may load.
    QString fileFor(const QUrl &url) const;

    bool allows(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type) const;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

signals:
    // Every decision, for whoever wants to watch the guest.
    void decided(const QUrl &url, int resourceType, bool allowed);

private:
    QUrl m_pageUrl;
    QString m_previewFile; // where the page's bytes are
    QString m_folder;      // the page's canonical folder, ending in '/'; empty when it has none
    QByteArray m_charset;
};

// Serves the page's scheme: the page from the preview file, the rest from the page's folder.
class GuestFiles : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    GuestFiles(const GuestRequestFilter *filter, QObject *parent) : QWebEngineUrlSchemeHandler(parent), m_filter(filter)
    {
    }
    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // The scheme, made known to the engine before it starts.
    static void registerScheme();

private:
    const GuestRequestFilter *m_filter;
};

class GuestPage : public QWebEnginePage {
    Q_OBJECT
public:
    GuestPage(QWebEngineProfile *profile, GuestRequestFilter *filter, QObject *parent = nullptr);

signals:
    void notice(preview::GuestNotice kind, const QString &text);

protected:
    void javaScriptAlert(const QUrl &origin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &origin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &origin, const QString &message, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    GuestRequestFilter *m_filter;
};

// The profile, its settings and its filter, made once per preview; pages come from newPage().
class GuestProfile : public QObject {
    Q_OBJECT
public:
    explicit GuestProfile(QObject *parent = nullptr);
    ~GuestProfile() override;

    GuestRequestFilter *filter() const { return m_filter; }
    QWebEngineProfile *profile() const { return m_profile; }
    GuestPage *newPage(QObject *parent);

    // The engine's start-up switches for the guest; effective only before the engine starts
    // (the first profile or page of the process).
    static void prepareEngine();

signals:
    void notice(preview::GuestNotice kind, const QString &text);

private:
    QWebEngineProfile *m_profile = nullptr;
    GuestRequestFilter *m_filter = nullptr;
};

} // namespace preview
