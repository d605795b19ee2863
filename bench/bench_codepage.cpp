// Throughput of the GB18030 <-> editor conversion on a 10 MB page of markup and Chinese text
// (the whole document is converted at every keystroke), and on all-ASCII and all-Chinese text.
#include "editor/CodePage.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void putUtf8(QByteArray &out, char32_t cp)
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

// chinesePercent: share of text runs that are Chinese rather than markup.
QByteArray page(qsizetype size, int chinesePercent)
{
    static const char *const markup[] = {
        "<p class=\"text\">", "</p>\r\n", "<div align=\"center\">", "</div>\r\n",
        "<a href=\"news/2003/index.htm\" target=\"_blank\">", "</a>", "<br>\r\n", "&nbsp;&nbsp;",
        "<td width=\"120\" bgcolor=\"#EBECFA\">", "</td>\r\n", "<font face=\"宋体\" size=\"2\">",
        "</font>", "<img src=\"images/logo.gif\" width=\"88\" height=\"31\" border=\"0\">",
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

double medianMs(const std::function<qsizetype()> &run, int rounds)
{
    std::vector<double> ms;
    volatile qsizetype sink = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        sink = sink + run();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void measure(const char *name, const QByteArray &text)
{
    const QByteArray gb = codepage::toGb(text);
    qsizetype nonAscii = 0;
    for (char c : text)
        nonAscii += uchar(c) >= 0x80;
    std::printf("%s: %.1f MB editor bytes (%.0f%% non-ASCII), %.1f MB GB18030\n", name,
                text.size() / 1e6, 100.0 * nonAscii / qMax<qsizetype>(1, text.size()),
                gb.size() / 1e6);
    const int rounds = 21;
    const double mb = text.size() / 1e6;
    const double gbMb = gb.size() / 1e6;
    const double toGb = medianMs([&] { return codepage::toGb(text).size(); }, rounds);
    const double length = medianMs([&] { return codepage::gbLength(text.constData(), text.size()); }, rounds);
    const double toEditor = medianMs([&] { return codepage::toEditor(gb).size(); }, rounds);
    std::printf("  toGb      %7.2f ms  %7.0f MB/s\n", toGb, mb / toGb * 1e3);
    std::printf("  gbLength  %7.2f ms  %7.0f MB/s\n", length, mb / length * 1e3);
    std::printf("  toEditor  %7.2f ms  %7.0f MB/s (of GB18030 input)\n", toEditor, gbMb / toEditor * 1e3);
}

} // namespace

int main()
{
    const qsizetype size = 10 * 1000 * 1000;
    codepage::toGb(QByteArray("\xE4\xB8\xAD")); // build the tables before timing
    measure("markup + Chinese (30% Chinese runs)", page(size, 30));
    measure("Chinese-heavy (80% Chinese runs)", page(size, 80));
    measure("markup only (almost all ASCII)", page(size, 0));
    return 0;
}
