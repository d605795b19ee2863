/*
 * Words the guest page's notices as single lines of Chinese text and shows the newest of them in a
 * strip along a view. Everything shown is derived from m_entries: add() changes that list and
 * starts a short timer, and refresh() redraws the label from it when the timer fires. Closing the
 * strip, and moves, resizes, shows and hides of the view, reach refresh() directly. Until
 * dockAbove() succeeds the strip places itself over the view; after that the layout places it.
 */
#include "preview/PreviewNotices.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace preview {

namespace {

const QString Reload = QStringLiteral("；修改文档或重新显示时再载入");

// One line of text, however long or broken the page's message.
QString oneLine(QString text)
{
    // Pairs go first, so that "a\r\nb" becomes "a b"; the loop below alone would leave two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text.left(300);
}

} // namespace

// What detail must hold depends on the kind: a message, an address, or a bare number whose unit is
// in the wording, so "95" for Busy reads 95%. Kinds whose text has no %1 ignore it.
QString noticeText(GuestNotice kind, const QString &detail)
{
    const QString d = oneLine(detail);
    switch (kind) {
    case GuestNotice::Alert:
        return QStringLiteral("alert：%1").arg(d);
    case GuestNotice::Confirm:
        return QStringLiteral("confirm：%1（已答“取消”）").arg(d);
    case GuestNotice::Prompt:
        return QStringLiteral("prompt：%1（已答 null）").arg(d);
    case GuestNotice::LeavePage:
        return QStringLiteral("onbeforeunload：离开本页的询问已略过");
    case GuestNotice::Window:
        return QStringLiteral("网页要打开新窗口，已阻止");
    case GuestNotice::Navigation:
        return QStringLiteral("网页要转到 %1，预览只显示本页").arg(d);
    case GuestNotice::Permission:
        return QStringLiteral("网页请求权限（%1），已拒绝").arg(d);
    case GuestNotice::Download:
        return QStringLiteral("网页要下载 %1，已拒绝").arg(d);
    case GuestNotice::FilePicker:
        return QStringLiteral("网页要选择文件，已拒绝");
    case GuestNotice::Hung:
        return QStringLiteral("页面 %1 秒无响应（死循环？），已停止").arg(d) + Reload;
    case GuestNotice::Heavy:
        return QStringLiteral("页面过大或嵌套过深，%1 秒未能显示完，已停止").arg(d) + Reload;
    case GuestNotice::Crashed:
        return QStringLiteral("页面的进程意外结束") + Reload;
    case GuestNotice::Memory:
        return QStringLiteral("页面占用内存 %1 MB，超过上限，已停止").arg(d) + Reload;
    case GuestNotice::Busy:
        return QStringLiteral("页面持续占用处理器（%1%），已暂停").arg(d) + Reload;
    }
    // Reached only by a value that is none of the enumerators, as each case returns.
    return d;
}

QString previewNotWrittenText(const QString &path, const QString &reason)
{
    // Both values go in with one arg() call: chained calls would take a "%2" inside the path for
    // the place of the reason.
    return QStringLiteral("无法写入预览文件“%1”：%2；预览没有更新").arg(path, oneLine(reason));
}

NoticeStrip::NoticeStrip(QWidget *view, const QString &objectName, const QString &accessibleName)
    : QFrame(view->parentWidget()), m_view(view)
{
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#%1 { background: #fff6c8; border-bottom: 1px solid #c8b560; }"
                                 "QLabel { color: #303030; }"
                                 "QToolButton { border: none; padding: 0px 4px; }")
                      .arg(objectName));
    m_label = new QLabel(this);
    // "PreviewNoticeStrip" holds "PreviewNoticeText" and "PreviewNoticeClose".
    const QString base = objectName.endsWith(QLatin1String("Strip")) ? objectName.chopped(5) : objectName;
    m_label->setObjectName(base + QStringLiteral("Text"));
    // QLabel's default format guesses, and would render a page's message that looks like HTML as
    // rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_close = new QToolButton(this);
    m_close->setObjectName(base + QStringLiteral("Close"));
    m_close->setText(QStringLiteral("×"));
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    m_close->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 2, 2);
    row->addWidget(m_label, 1);
    // Top alignment keeps the button beside the first line when the label has several.
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, &NoticeStrip::clear);
    view->installEventFilter(this);
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &NoticeStrip::refresh);
    // Hidden explicitly, so that showing the parent does not bring up an empty strip.
    hide();
}

// Works only when the view sits directly in a box layout of its parent; otherwise nothing changes
// and the strip goes on lying over the view.
void NoticeStrip::dockAbove()
{
    auto *layout =
        m_view && m_view->parentWidget() ? qobject_cast<QBoxLayout *>(m_view->parentWidget()->layout()) : nullptr;
    const int at = layout ? layout->indexOf(m_view) : -1;
    if (at < 0)
        return;
    // With the width ignored, a long line cannot force the window wider; the height follows the
    // size hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->insertWidget(at, this);
    m_docked = true;
}

// A repeated text moves to the newest place with its count: A, B, C and then A again gives B, C, A
// (2).
void NoticeStrip::add(const QString &text)
{
    bool known = false;
    for (qsizetype i = 0; i < m_entries.size() && !known; ++i)
        if (m_entries[i].text == text) {
            Entry entry = m_entries.takeAt(i);
            ++entry.count;
            m_entries.append(entry);
            known = true;
        }
    if (!known) {
        m_entries.append({text});
        // A text dropped here has lost its count and starts again at 1.
        while (m_entries.size() > MaxEntries)
            m_entries.removeFirst();
    }
    // A page can send thousands a second (alert in a loop): the strip is redrawn a few times a
    // second at most, and the editor keeps the rest of the time.
    if (!m_refresh.isActive())
        m_refresh.start();
}

void NoticeStrip::clear()
{
    m_entries.clear();
    refresh();
}

QStringList NoticeStrip::lines() const
{
    QStringList out;
    // With 6 entries this starts at index 2 and gives the last four; with 2 the difference is
    // negative and is raised to 0.
    for (qsizetype i = std::max<qsizetype>(0, m_entries.size() - MaxLines); i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        out << (e.count > 1 ? e.text + QStringLiteral("（%1 次）").arg(e.count) : e.text);
    }
    return out;
}

bool NoticeStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && !m_entries.isEmpty()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            refresh();
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void NoticeStrip::refresh()
{
    // isHidden() tells only of the view's own hiding. While just an ancestor is hidden the strip
    // is still prepared, and appears together with it.
    if (m_entries.isEmpty() || !m_view || m_view->isHidden()) {
        hide();
        return;
    }
    const int width = m_view->width();
    const QFontMetrics metrics(m_label->font());
    // Never below 40, however narrow the view: 400 pixels with a 20 pixel button leave 364 for the
    // text.
    const int textWidth = std::max(40, width - m_close->sizeHint().width() - 16);
    QStringList shown;
    for (const QString &line : lines())
        shown << metrics.elidedText(line, Qt::ElideRight, textWidth);
    m_label->setText(shown.join(QLatin1Char('\n')));
    m_label->setToolTip(lines().join(QLatin1Char('\n'))); // the lines whole, where they were cut
    if (!m_docked) {
        // Must follow setText(), as the height comes from the number of lines now in the label.
        setGeometry(m_view->x(), m_view->y(), width, sizeHint().height());
        raise();
    }
    show();
}

} // namespace preview
