/*
 * Each open document is held as an entry of m_open together with its editor, its recovery object
 * and its untitled number, and is shown as a tab. An entry's index in m_open is also its tab's
 * index, so adding, moving and removing keep the two in step; the stack finds an editor by pointer
 * and needs no order. The tab bar decides which document is in front: its currentChanged signal
 * switches the editor and tells the listeners. A wish to close a tab is only passed on as
 * closeRequested, and remove() does the closing.
 */
#include "session/OpenDocuments.h"

#include "document/Document.h"
#include "document/Recovery.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"
#include "encoding/FileNames.h"
#include "encoding/Format.h"
#include "platform/FileResult.h"

#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace session {

OpenDocuments::OpenDocuments(Platform *platform, QWidget *window, QWidget *parent)
    : QWidget(parent), m_platform(platform), m_window(window), m_tabs(new QTabBar(this)),
      m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("DocumentArea"));
    m_tabs->setObjectName(QStringLiteral("DocumentTabs"));
    m_tabs->setAccessibleName(QStringLiteral("文档"));
    m_tabs->setMovable(true);
    m_tabs->setTabsClosable(true);
    m_tabs->setDocumentMode(true);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone); // whole names, the scroll buttons for the rest
    m_tabs->setFocusPolicy(Qt::NoFocus); // the keyboard stays in the editor
    // The row of tabs never makes the editors' place wider than the editor alone would be.
    m_tabs->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_tabs->installEventFilter(this);
    m_stack->setObjectName(QStringLiteral("DocumentStack"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(m_stack, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // The bar reports -1 when its last tab has gone, and there is no entry to show then.
        if (index < 0 || index >= count())
            return;
        // The editor is switched before the signals go out, so that listeners already find the new
        // one in front.
        m_stack->setCurrentWidget(m_open[index].editor);
        setFocusProxy(m_open[index].editor);
        emit frontChanged();
        emit tabsChanged();
    });
    connect(m_tabs, &QTabBar::tabMoved, this, [this](int from, int to) {
        m_open.move(from, to);
        emit tabsChanged();
    });
    connect(m_tabs, &QTabBar::tabCloseRequested, this, &OpenDocuments::closeRequested);
}

OpenDocuments::~OpenDocuments()
{
    // The editors go before the documents whose text they hold.
    for (const OpenDocument &open : std::as_const(m_open))
        delete open.editor;
}

QWidget *OpenDocuments::editorArea() const
{
    return m_stack;
}

// -1 when no document is open.
int OpenDocuments::currentIndex() const
{
    return m_tabs->currentIndex();
}

int OpenDocuments::indexOf(const document::Document *document) const
{
    for (int i = 0; i < count(); ++i)
        if (m_open[i].document == document)
            return i;
    return -1;
}

// A document without a file never matches. Names are compared first; an open file's stamp is taken
// only when its name differs, to find the same file under another name.
int OpenDocuments::indexOfFile(const QString &path) const
{
    const QString wanted = encoding::absoluteFileName(path);
    const platform::FileStamp wantedFile = platform::FileStamp::at(encoding::fileNameToBytes(path));
    for (int i = 0; i < count(); ++i) {
        const QString &file = m_open[i].document->file();
        if (!file.isEmpty() && (encoding::absoluteFileName(file) == wanted ||
                                platform::FileStamp::at(encoding::fileNameToBytes(file)).sameFile(wantedFile)))
            return i;
    }
    return -1;
}

int OpenDocuments::add()
{
    OpenDocument open;
    open.document = new document::Document(m_platform, m_window, this);
    open.editor = new SourceEditor(&open.document->text(), m_stack);
    open.recovery = new document::Recovery(&open.document->text(), open.document);
    open.untitled = ++m_untitled;
    m_stack->addWidget(open.editor);
    // The entry must be in the list before its tab is: the first tab of an empty bar becomes
    // current inside addTab, and the currentChanged handler then looks up m_open[0]. Later tabs
    // are added behind the one in front, which stays there.
    m_open << open;
    const int index = m_tabs->addTab(QString());
    updateTab(index);
    document::Document *document = open.document;
    document::Recovery *recovery = open.recovery;
    connect(document, &document::Document::changed, this, [this, document] {
        // Only the change mark coming or going touches the tab.
        const int at = indexOf(document);
        // The tab's data is the unsaved state it was last drawn with, so typing on in an unsaved
        // document redraws nothing. The index is looked up each time because tabs can be moved.
        if (at >= 0 && m_tabs->tabData(at).toBool() != document->isUnsaved())
            updateTab(at);
    });
    auto bound = [this, document, recovery](const QString &path) {
        recovery->setFile(path);
        follow(document);
    };
    connect(document, &document::Document::documentReplaced, this, bound);
    connect(document, &document::Document::documentSaved, this, bound);
    // Connected after bound, and slots run in the order of their connection: the recovery object
    // has the new path before it settles.
    connect(document, &document::Document::documentReplaced, recovery, &document::Recovery::settle);
    connect(document, &document::Document::documentSaved, recovery, &document::Recovery::settle);
    emit added(open);
    return index;
}

void OpenDocuments::follow(document::Document *document)
{
    const int at = indexOf(document);
    if (at < 0)
        return;
    // A document that has lost its file (新建 over it) is a new untitled one.
    OpenDocument &open = m_open[at];
    if (!document->file().isEmpty())
        open.untitled = 0;
    else if (open.untitled == 0)
        open.untitled = ++m_untitled;
    updateTab(at);
    emit tabsChanged();
}

void OpenDocuments::setCurrentIndex(int index)
{
    m_tabs->setCurrentIndex(index);
}

void OpenDocuments::step(int by)
{
    // Wraps at both ends: of three tabs, -1 from the first gives (0 - 1 + 3) % 3 = 2, the last. A
    // step below -count() could leave the sum negative.
    if (count() > 1)
        m_tabs->setCurrentIndex((currentIndex() + by + count()) % count());
}

// The index must be valid. Unsaved text is dropped without a question, so any asking comes before
// the call.
void OpenDocuments::remove(int index)
{
    // Taken from the list before the tab goes, since removeTab can emit currentChanged with an
    // index counted without the removed tab.
    const OpenDocument open = m_open.takeAt(index);
    m_tabs->removeTab(index); // another tab comes to the front first, while this one still exists
    open.recovery->discard();
    delete open.editor;
    delete open.document; // its copy with it
    emit tabsChanged();
}

QString OpenDocuments::name(int index) const
{
    const OpenDocument &open = m_open.at(index);
    const QString &file = open.document->file();
    // Only the part after the last slash is shown: /a/b.html gives b.html.
    return file.isEmpty() ? QStringLiteral("无标题-%1").arg(open.untitled)
                          : encoding::displayFileName(file.section(QLatin1Char('/'), -1));
}

QString OpenDocuments::caption(int index) const
{
    return m_open.at(index).document->isUnsaved() ? name(index) + QStringLiteral(" *") : name(index);
}

QString OpenDocuments::toolTip(int index) const
{
    const OpenDocument &open = m_open.at(index);
    const codepage::Format &format = open.document->text().format();
    const QString name = codepage::encodingName(format.encoding) + (format.bom ? QStringLiteral(" BOM") : QString());
    const QString &file = open.document->file();
    return (file.isEmpty() ? QStringLiteral("（未保存）") : encoding::displayFileName(file)) + QLatin1Char('\n') + name;
}

void OpenDocuments::updateTab(int index)
{
    m_tabs->setTabText(index, caption(index));
    m_tabs->setTabToolTip(index, toolTip(index));
    // Kept for the changed handler made in add(), which compares it with the document's state; it
    // has to be set whenever the caption is.
    m_tabs->setTabData(index, m_open.at(index).document->isUnsaved());
}

bool OpenDocuments::eventFilter(QObject *watched, QEvent *event)
{
    // A middle click closes the tab under it.
    if (watched == m_tabs && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int at = m_tabs->tabAt(mouse->position().toPoint());
        // A release beside the tabs gives -1 and, like the other buttons, goes on to the bar.
        if (mouse->button() == Qt::MiddleButton && at >= 0) {
            emit closeRequested(at);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace session
