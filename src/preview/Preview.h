#pragma once
// The live preview: the document's bytes in "browse.htm" in the current directory, shown by
// PreviewBrowser.
//
// The file follows every change: at once while 预览 is shown or the page is small; a page of
// more than WriteAtOnceBytes out of sight is written WriteAfterChangeMs after the last change of
// a run of them (rewriting megabytes from the first changed byte would be most of what a key
// costs), and at once when 预览 comes into sight. The page in the view is a guest
// (PreviewGuest.h) and loads only while the 预览 page is shown: hidden, it is discarded (no
// script, no sound, its renderer freed); shown again, it loads the current file once. After that
// a change is patched into the page where it can be (PagePatch.h: no reload, no script of the page run again, the state
// of its forms kept), and otherwise the page is loaded anew, at the same scroll position. Beside the source, a patch or
// load starts LoadAfterChangeMs after a change (after the editor has shown the keystroke), and changes that come while
// one is under way are shown by one more after it (a patch waits for the map of a page just loaded): the page keeps up
// with typing at its own pace. A patch is planned (the text walked, the change placed) on a thread of its own, against
// the map the page had when it began; a plan whose text or map is no longer the newest is made again. A watchdog tears
// down a page that hangs, crashes or grows too big; the next change or showing starts a fresh one. Notices about all
// this appear in a strip inside the view. Typing never waits for the view.
#include "preview/PagePatch.h"
#include "preview/PreviewFile.h"
#include "preview/PreviewGuest.h"
#include "preview/PreviewOutline.h"
#include "preview/PreviewWatchdog.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

class QWebEngineView;
namespace text {
class TextDocument;
}

namespace preview {

class NoticeStrip;

class Preview : public QObject {
    Q_OBJECT
public:
    explicit Preview(text::TextDocument *document, QObject *parent = nullptr);
    ~Preview() override;

    // The view may come later than the first refresh. It gets the guest page at once (give it
    // before showing the view), and loads when 预览 is shown.
    void setView(QWebEngineView *view);
    QWebEngineView *view() const;

    // The path of the moment: the current directory is read at each use.
    static QString previewPath();
    // Rewrites the file from the editor (a large page out of sight: a moment later) and, while
    // 预览 is shown, loads it anew; a failed write leaves the view as it was.
    void RefreshPreview();
    static constexpr qsizetype WriteAtOnceBytes = qsizetype(1) << 20;
    static constexpr int WriteAfterChangeMs = 400;
    // The page change of EditPreviewTabs: 预览 shown runs RefreshPreview; hidden, the page idles.
    void setShown(bool shown);
    // The view stands beside the editor (shown while the editor is typed in): loads follow one
    // another rather than cutting each other short.
    void setBeside(bool beside) { m_beside = beside; }

    // The end of the preview (the window's destruction, a signal): the preview file goes from the
    // current directory and files that were in its place come back. The result is not looked at.
    static void deletePreviewFile();

    // From the documents: the document was saved as path (a browse.htm there is the user's from
    // now on) / replaced by a new one (path empty) or the file at path (its preview starts
    // afresh, at the top). The page's relative addresses resolve against that file's folder.
    void documentSaved(const QString &path);
    void documentReplaced(const QString &path);
    // Another open document comes to the front (file: its file, empty for none): the preview file
    // is written whole from it and the page starts afresh, as for documentReplaced.
    void setDocument(text::TextDocument *document, const QString &file);

    // The parts, for tests and benchmarks.
    GuestPage *page() const { return m_page; }
    GuestProfile *guest() const { return m_guest; }
    PreviewWatchdog *watchdog() { return &m_watchdog; }
    NoticeStrip *notices() const;
    PreviewOutline *outline() const { return m_outline; }
    QThreadPool *planner() { return &m_planner; } // where patches are planned
    bool isPatching() const { return m_patching; }

private:
    bool write();
    void load();
    void loadWhenFree();
    // Shows what changed, by a patch or a load, when nothing is under way.
    void update();
    bool patch();
    void planned(const PlannedPatch &plan, QPointer<GuestPage> page, quint64 changes);
    void newPage();
    void idle();
    void tearDown(GuestNotice why, const QString &detail);
    void notice(GuestNotice kind, const QString &detail);
    void loadFinished(bool ok);

    text::TextDocument *m_document;
    int m_changes;                              // this reader's watch on the document's bytes
    QHash<text::TextDocument *, int> m_watches; // every document's watch, once shown
    bool m_wholeFile = false;                   // the file holds another document's bytes
    PreviewFile m_file;
    PreviewWatchdog m_watchdog;
    QPointer<QWebEngineView> m_view;
    GuestProfile *m_guest = nullptr;
    GuestPage *m_page = nullptr;
    QPointer<NoticeStrip> m_strip;
    PreviewOutline *m_outline;
    QString m_writeFailure;   // the notice of the failed write, until a write succeeds
    bool m_written = false;   // a file has been written that the view has not shown yet
    bool m_shown = false;     // 预览 is the current page
    bool m_freshPage = false; // the page has not shown the document yet, or not since discarded
    bool m_discarded = false; // discarded while hidden
    bool m_beside = false;
    bool m_loading = false;     // a load of ours is under way
    bool m_loadPending = false; // and the file has changed since it began
    bool m_patching = false;    // a patch is under way (being planned, or run in the page)
    QThreadPool m_planner;      // one thread: the walk of the text and the plan of a patch
    QByteArray m_loadText;      // the text the load under way shows (the editor's form)
    quint64 m_loadChanges = 0;  // and the editor's change count then
    QTimer m_loadSoon;          // the next load beside the editor, soon after a change
    static constexpr int LoadAfterChangeMs = 15;
    QTimer m_writeSoon; // the file of a large page out of sight, once the changes pause
    QPointF m_scroll;   // where the document was last scrolled to
    QString m_folder;   // the document's folder; empty when it has none
};

} // namespace preview
