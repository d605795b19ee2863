#pragma once
// The notice strip along the top of PreviewBrowser, on the 预览 page: what the page asked for and did not get
// (its alert, confirm and prompt messages, windows, permissions, downloads) and what happened to
// it (torn down as hung, crashed, too big or too busy). It never takes the focus and never blocks; a notice
// that comes again counts up instead of adding a line; "×" puts the strip away until the next one.
#include "preview/PreviewGuest.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QLabel;
class QToolButton;

namespace preview {

// The strip's wording of one notice.
QString noticeText(GuestNotice kind, const QString &detail);
// The preview file could not be written: the page shown is an older one, or none.
QString previewNotWrittenText(const QString &path, const QString &reason);

class NoticeStrip : public QFrame {
    Q_OBJECT
public:
    static constexpr int MaxLines = 4;    // shown, the newest
    static constexpr int MaxEntries = 32; // remembered, with their counts
    static constexpr int RefreshMs = 100;

    // Kept along the top edge of view, above it: a sibling, so that no surface the view makes
    // for a new page can cover it. The preview's strip by default; the window has one of its own
    // docked above the editors (dockAbove).
    explicit NoticeStrip(QWidget *view, const QString &objectName = QStringLiteral("PreviewNoticeStrip"),
                         const QString &accessibleName = QStringLiteral("预览提示"));

    // Takes a place of its own in the layout that holds the view, just above it, instead of
    // lying over the view's top edge: what the view shows there stays in sight (the editor's
    // first lines).
    void dockAbove();

    void add(const QString &text);
    void clear();
    // The lines shown, oldest first, counts included.
    QStringList lines() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    struct Entry {
        QString text;
        int count = 1;
    };
    QList<Entry> m_entries;
    QPointer<QWidget> m_view;
    QLabel *m_label;
    QToolButton *m_close;
    QTimer m_refresh;
    bool m_docked = false;
};

} // namespace preview
