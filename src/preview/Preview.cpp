#include "preview/Preview.h"

#include "encoding/CodePage.h"
#include "encoding/FileNames.h"
#include "preview/PagePatch.h"
#include "preview/PreviewNotices.h"
#include "text/Snapshot.h"
#include "text/TextDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <csignal>
#include <sys/resource.h>

namespace preview {

Preview::Preview(text::TextDocument *document, QObject *parent)
    : QObject(parent), m_document(document), m_changes(document->watchChanges()),
      m_outline(new PreviewOutline(document, this))
{
    // Before any part of the web engine exists: its start-up switches are part of the sandbox.
    GuestProfile::prepareEngine();
    m_planner.setMaxThreadCount(1);
    m_loadSoon.setSingleShot(true);
    connect(&m_loadSoon, &QTimer::timeout, this, &Preview::update);
    m_writeSoon.setSingleShot(true);
    connect(&m_writeSoon, &QTimer::timeout, this, &Preview::write);
    // A change that came while the page was being loaded is patched in once the page is mapped.
    connect(m_outline, &PreviewOutline::mapped, this, &Preview::update);
    connect(&m_watchdog, &PreviewWatchdog::failed, this, [this](PreviewWatchdog::Failure failure, qint64 detail) {
        if (failure == PreviewWatchdog::Failure::Hung)
            tearDown(PreviewWatchdog::runsScripts(m_document->editorForm()) ? GuestNotice::Hung : GuestNotice::Heavy,
                     QString::number((detail + 500) / 1000));
        else if (failure == PreviewWatchdog::Failure::Busy)
            tearDown(GuestNotice::Busy, QString::number(detail));
        else
            tearDown(GuestNotice::Memory, QString::number(detail >> 20));
    });
}

Preview::~Preview()
{
    // Pages (torn-down ones still waiting for deletion too) go before their profile; the
    // answers they still owe the outline are dropped (the editor may have gone already).
    m_planner.clear();
    m_planner.waitForDone();
    m_watchdog.watch(nullptr);
    m_outline->setPage(nullptr);
    qDeleteAll(findChildren<GuestPage *>(Qt::FindDirectChildrenOnly));
    delete m_guest;
}

void Preview::setView(QWebEngineView *view)
{
    m_view = view;
    if (!m_guest) {
        m_guest = new GuestProfile(this);
        connect(m_guest, &GuestProfile::notice, this, &Preview::notice);
    }
    m_strip = new NoticeStrip(view);
    m_outline->setView(view);
    if (!m_writeFailure.isEmpty())
        m_strip->add(m_writeFailure);
    newPage();
    m_watchdog.setActive(m_shown);
    if (m_written && m_shown)
        load();
}

QWebEngineView *Preview::view() const
{
    return m_view;
}

NoticeStrip *Preview::notices() const
{
    return m_strip;
}

QString Preview::previewPath()
{
    return encoding::currentDirectory() + QLatin1Char('/') + PreviewFile::Name;
}

void Preview::RefreshPreview()
{
    if (!m_shown && m_document->length() > WriteAtOnceBytes) {
        m_writeSoon.start(WriteAfterChangeMs);
        return;
    }
    if (write() && m_view && m_shown)
        loadWhenFree();
}

void Preview::loadWhenFree()
{
    m_loadPending = true;
    if (m_patching)
        return; // the patch's end takes it up
    if (!m_beside) {
        if (m_loading)
            load(); // the newer load replaces the one under way
        else
            update();
        return;
    }
    // A moment later (the keystroke's own repaint in the editor comes first), or after the load
    // under way: a load cut short would never show the rest of a big page, nor answer the
    // watchdog, while someone types.
    if (!m_loading && !m_loadSoon.isActive())
        m_loadSoon.start(LoadAfterChangeMs);
}

void Preview::update()
{
    if (!m_loadPending || !m_shown || !m_page || m_loading || m_patching)
        return;
    if (!patch())
        load();
}

bool Preview::patch()
{
    if (m_freshPage || !m_outline->hasPageMap())
        return m_outline->isMapping(); // (then the map's coming brings the change in)
    // The walk of the text and the plan take tens of milliseconds for a big page: not on the
    // thread that types. They work on the text of this moment and the map the outline has now
    // (which nothing changes); the answer is dropped when either has moved on by then.
    m_loadPending = false;
    m_patching = true;
    // The document's snapshot of this change when the page marks have made it; else it is made
    // there and offered back, so that the change is walked once whoever asks first.
    text::SnapshotPtr made = m_document->snapshots()->madeForNow();
    const QByteArray text = made ? made->text : m_document->editorForm();
    const quint64 changes = m_document->changeCount();
    std::shared_ptr<const PageMap> shown = m_outline->mapSnapshot();
    QPointer<Preview> self(this);
    QPointer<GuestPage> page(m_page);
    m_planner.start([self, page, shown = std::move(shown), text, changes, made]() mutable {
        if (!made)
            made = text::Snapshots::make(changes, text);
        auto plan = std::make_shared<const PlannedPatch>(
            planPatch(std::move(shown), text, std::shared_ptr<const markup::Markup>(made, &made->page)));
        QMetaObject::invokeMethod(
            qApp,
            [self = std::move(self), page = std::move(page), plan, changes, made = std::move(made)] {
                if (!self)
                    return;
                self->m_document->snapshots()->offer(made);
                self->planned(*plan, page, changes);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void Preview::planned(const PlannedPatch &plan, QPointer<GuestPage> page, quint64 changes)
{
    if (!page || page != m_page || !m_patching)
        return; // a page of its own since: nothing of this one's applies
    m_patching = false;
    if (changes != m_document->changeCount() || !m_outline->hasPageMap() || m_outline->mapSnapshot() != plan.shown) {
        // Newer text, or another map: planned again from what there is now.
        m_loadPending = true;
        update();
        return;
    }
    if (plan.patch.kind == PagePatch::Kind::Reload) {
        m_loadPending = true;
        load();
        return;
    }
    if (plan.patch.kind == PagePatch::Kind::Same) { // (an edit undone): the map is of the text as it is
        m_outline->patched(plan.patch, QVariant(), plan.text, plan.next, changes);
        update();
        return;
    }
    m_patching = true;
    // The outline's box comes with the patch's answer: one round trip to the page instead of two.
    const int boxed = plan.next ? m_outline->outlineAfter(*plan.next) : -1;
    QString script = plan.patch.script;
    if (boxed >= 0)
        script += QStringLiteral("[answer, answer === null || answer === false ? null : %1]")
                      .arg(PreviewOutline::boxScript(boxed, false));
    QPointer<Preview> self(this);
    m_page->runJavaScript(
        script, QWebEngineScript::ApplicationWorld, [self, page, plan, changes, boxed](const QVariant &reply) {
            if (!self || !page || page != self->m_page)
                return;
            self->m_patching = false;
            self->m_watchdog.alive();
            const QVariantList parts = boxed >= 0 ? reply.toList() : QVariantList{reply, QVariant()};
            const QVariant answer = parts.value(0);
            const bool done =
                plan.patch.kind == PagePatch::Kind::Content ? answer.typeId() == QMetaType::QString : answer.toBool();
            if (!done) {
                // The page is not what the map says (a script changed it): loaded
                // anew, with whatever came since.
                self->m_loadPending = true;
                self->load();
                return;
            }
            self->m_outline->patched(plan.patch, answer, plan.text, plan.next, changes, boxed, parts.value(1));
            self->update();
        });
}

bool Preview::write()
{
    m_writeSoon.stop();
    // Only what changed since the last write goes to the disk (when the file still holds it).
    qsizetype from = m_document->takeFirstChange(m_changes);
    if (m_wholeFile)
        from = 0;
    const platform::FileResult written = m_file.write(encoding::currentDirectory(), m_document->pieces(), from);
    if (!written) {
        // Said once, in the strip, until a write succeeds again (the page shown is older).
        const QString text = written.isCancelled()
                                 ? QString()
                                 : previewNotWrittenText(encoding::displayFileName(previewPath()), written.reason());
        if (!text.isEmpty() && text != m_writeFailure && m_strip)
            m_strip->add(text);
        m_writeFailure = text;
        return false;
    }
    m_writeFailure.clear();
    m_wholeFile = false;
    m_written = true;
    m_watchdog.setPageSize(m_document->length());
    return true;
}

void Preview::setShown(bool shown)
{
    m_shown = shown;
    m_watchdog.setActive(shown && m_view);
    m_outline->setActive(shown);
    if (m_page)
        m_page->setAudioMuted(!shown);
    if (!shown) {
        idle();
        return;
    }
    // A discarded page that has come into sight is already being loaded again by the engine,
    // from the same address: the file is rewritten before the engine reads it, and one load is
    // enough.
    const bool revived = m_discarded && m_page && m_page->lifecycleState() == QWebEnginePage::LifecycleState::Active &&
                         m_page->url() == m_guest->filter()->pageUrl();
    m_discarded = false;
    if (revived)
        write();
    else
        RefreshPreview();
}

void Preview::load()
{

    // A new navigation replaces one still in flight. The same address again is a reload to the
    // engine: the file is read anew (file addresses are not cached) and the page keeps its place.
    m_guest->filter()->setPage(previewPath(), m_folder, codepage::encodingName(m_document->encoding()).toLatin1());
    m_loading = true;
    m_loadPending = false;
    m_loadSoon.stop();
    m_outline->pageChanging();
    m_loadText = m_document->editorForm();
    m_loadChanges = m_document->changeCount();
    m_page->load(m_guest->filter()->pageUrl());
}

void Preview::newPage()
{
    GuestPage *old = m_page;
    m_page = m_guest->newPage(this);
    m_page->setAudioMuted(!m_shown);
    m_freshPage = true;
    m_discarded = false;
    m_loading = m_loadPending = m_patching = false;
    m_loadSoon.stop();
    m_outline->setPage(m_page);
    connect(m_page, &QWebEnginePage::loadFinished, this, &Preview::loadFinished);
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        if (m_loading)
            return;
        // A load of the page's own (or of the engine's, bringing a discarded page back): it reads
        // the file as it is now.
        m_outline->pageChanging();
        m_loadText = m_document->editorForm();
        m_loadChanges = m_document->changeCount();
    });
    connect(m_page, &QWebEnginePage::visibleChanged, this, [this](bool visible) {
        if (!visible)
            idle();
    });
    connect(m_page, &QWebEnginePage::scrollPositionChanged, this, [this](const QPointF &position) {
        // The reader's position: not the engine's while a load is under way (on its way back to
        // where it was), nor the reset of a page that has gone.
        if (m_shown && !m_page->isLoading() && m_page->renderProcessPid() > 0 &&
            m_page->lifecycleState() == QWebEnginePage::LifecycleState::Active)
            m_scroll = position;
    });
    // The page's renderer gives way to the program: beside the editor it reloads at every
    // change, and a keystroke must not wait for it on a machine with few cores.
    connect(m_page, &QWebEnginePage::renderProcessPidChanged, this, [](qint64 pid) {
        if (pid > 0)
            ::setpriority(PRIO_PROCESS, id_t(pid), 10);
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    tearDown(GuestNotice::Crashed, QString());
            });
    if (m_view)
        m_view->setPage(m_page);
    m_watchdog.watch(m_page);
    if (old) {
        disconnect(old, nullptr, this, nullptr);
        disconnect(old, nullptr, m_guest, nullptr); // nothing more from it reaches the strip
        old->deleteLater();
    }
}

void Preview::idle()
{
    // Discarded, the page holds no document, runs no script and plays nothing; its renderer
    // can go. Only a page out of sight can be discarded: this runs again once it is.
    if (m_shown || !m_page || m_page->isVisible() || m_page->url().isEmpty())
        return;
    if (m_page->lifecycleState() != QWebEnginePage::LifecycleState::Discarded) {
        m_page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
        m_discarded = m_freshPage = true;
    }
    m_page->setAudioMuted(true); // the engine's page after the discard is a new one
}

void Preview::tearDown(GuestNotice why, const QString &detail)
{
    const qint64 pid = m_page->renderProcessPid();
    newPage();
    // A hung renderer might otherwise be kept for the next page of the same folder.
    if (pid > 0 && why != GuestNotice::Crashed)
        ::kill(pid_t(pid), SIGKILL);
    notice(why, detail);
}

void Preview::notice(GuestNotice kind, const QString &detail)
{
    if (m_strip)
        m_strip->add(noticeText(kind, detail));
}

void Preview::loadFinished(bool ok)
{

    if (!ok && m_page->isLoading())
        return; // replaced by the load that is under way now
    m_loading = false;
    if (!ok) {
        if (m_loadPending && m_shown)
            load(); // what changed meanwhile
        return;
    }
    // The engine brings a reloaded page back to its place; a fresh page is placed here.
    if (m_freshPage) {
        m_freshPage = false;
        m_page->runJavaScript(QStringLiteral("window.scrollTo(%1, %2)").arg(m_scroll.x()).arg(m_scroll.y()),
                              QWebEngineScript::ApplicationWorld);
    }
    // What changed meanwhile is patched in once the page is mapped.
    m_outline->pageLoaded(m_loadText, m_loadChanges);
    m_loadText.clear();
}

void Preview::documentSaved(const QString &path)
{
    m_file.savedByUser(path);
    m_folder = QFileInfo(path).absolutePath();
}

void Preview::documentReplaced(const QString &path)
{
    m_folder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    // A page of its own, with nothing of the old document's: no history to scroll back to, no
    // script state.
    m_scroll = QPointF();
    if (!m_guest)
        return;
    newPage();
    if (m_written && m_shown)
        load(); // the new document, already in the file, under its own folder's address
}

void Preview::setDocument(text::TextDocument *document, const QString &file)
{
    if (document == m_document)
        return;
    if (!m_watches.contains(m_document)) {
        m_watches.insert(m_document, m_changes);
        connect(m_document, &QObject::destroyed, this, [this, gone = m_document] { m_watches.remove(gone); });
    }
    m_document = document;
    m_changes = m_watches.contains(document) ? m_watches.value(document) : document->watchChanges();
    m_outline->setDocument(document);
    m_wholeFile = true;
    write();
    documentReplaced(file);
}

void Preview::deletePreviewFile()
{
    PreviewFile::cleanUpAll();
}

} // namespace preview
