#pragma once
// The lines of a text as an editor counts them: each ends after LF, CR LF or a CR alone. The
// starts are found once; the line of any offset is then a search.
#include <QByteArrayView>
#include <QList>

#include <algorithm>

namespace markup {

class Lines {
public:
    explicit Lines(QByteArrayView text)
    {
        m_starts.append(0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                m_starts.append(i + 1);
        }
    }
    qsizetype count() const { return m_starts.size(); }
    // The line (from 0) holding the offset.
    qsizetype lineOf(qsizetype offset) const
    {
        return std::upper_bound(m_starts.cbegin(), m_starts.cend(), offset) - m_starts.cbegin() - 1;
    }
    qsizetype start(qsizetype line) const { return m_starts[line]; }

private:
    QList<qsizetype> m_starts;
};

} // namespace markup
