#pragma once
// The notice strip along the top of PreviewBrowser: what the page asked for and did not get
// (its alert, confirm and prompt messages, windows, permissions, downloads) and what happened to
// it (torn down as hung, crashed or too big). It never takes the focus and never blocks; a notice
// that comes again counts up instead of adding a line; "×" puts the strip away until the next one.
#include "editor/PreviewGuest.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QToolButton;

namespace editor {

// The strip's wording of one notice.
QString noticeText(GuestNotice kind, const QString &detail);

class NoticeStrip : public QFrame {
    Q_OBJECT
public:
    static constexpr int MaxLines = 4;    // shown, the newest
    static constexpr int MaxEntries = 32; // remembered, with their counts

    // A child of view, kept along its top edge.
    explicit NoticeStrip(QWidget *view);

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
    QLabel *m_label;
    QToolButton *m_close;
};

} // namespace editor
