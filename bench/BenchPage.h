#pragma once
// A realistic page for benchmarks: markup runs and Chinese text runs, CR LF line ends,
// generated deterministically. Returned in the editor's form (UTF-8).
#include <QByteArray>
#include <QRandomGenerator>

#include <iterator>

namespace bench {

inline void putUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// About size bytes of UTF-8; chinesePercent is the share of runs that are Chinese text.
inline QByteArray page(qsizetype size, int chinesePercent = 40)
{
    static const char *const markup[] = {
        "<p class=\"text\">",
        "</p>\r\n",
        "<div align=\"center\">",
        "</div>\r\n",
        "<a href=\"news/2003/index.htm\" target=\"_blank\">",
        "</a>",
        "<br>\r\n",
        "&nbsp;&nbsp;",
        "<td width=\"120\" bgcolor=\"#EBECFA\">",
        "</td>\r\n",
        "<font face=\"宋体\" size=\"2\">",
        "</font>",
        "<img src=\"images/logo.gif\" width=\"88\" height=\"31\" border=\"0\">",
    };
    static const char16_t punctuation[] = u"，。、；：？！“”（）《》";
    QRandomGenerator rng(2003);
    QByteArray out;
    out.reserve(size + 256);
    while (out.size() < size) {
        if (int(rng.bounded(100)) >= chinesePercent) {
            out += markup[rng.bounded(int(std::size(markup)))];
            continue;
        }
        for (int i = rng.bounded(4, 40); i > 0; --i) {
            if (rng.bounded(10) == 0)
                putUtf8(out, punctuation[rng.bounded(int(std::size(punctuation)) - 1)]);
            else
                putUtf8(out, 0x4E00 + rng.bounded(0x9FA6 - 0x4E00));
        }
    }
    out.truncate(size);
    while (!out.isEmpty() && (uchar(out.back()) & 0xC0) == 0x80) // whole characters only
        out.chop(1);
    while (!out.isEmpty() && uchar(out.back()) >= 0xC0)
        out.chop(1);
    return out;
}

} // namespace bench
