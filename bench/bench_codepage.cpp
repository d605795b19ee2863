// Throughput of the GB18030 <-> editor conversion on a 10 MB page of markup and Chinese text
// (the whole document is converted at every keystroke), and on all-ASCII and all-Chinese text.
#include "BenchPage.h"
#include "encoding/CodePage.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::page;

// Times each call of run separately and returns the middle time, so a few slow rounds don't shift
// the result. rounds must be at least 1, since an empty list has no middle element.
double medianMs(const std::function<qsizetype()> &run, int rounds)
{
    std::vector<double> ms;
    // Volatile, so the compiler must keep each sum and can't discard a conversion whose result is
    // otherwise unused.
    volatile qsizetype sink = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        sink = sink + run();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 21 rounds this is index 10, the 11th smallest; an even count would give the upper of
    // the two middle times.
    return ms[ms.size() / 2];
}

void measure(const char *name, const QByteArray &text)
{
    const QByteArray gb = codepage::toGb(text);
    qsizetype nonAscii = 0;
    // Counts bytes, not characters: a Chinese character adds three. The cast matters where char is
    // signed.
    for (char c : text)
        nonAscii += uchar(c) >= 0x80;
    std::printf("%s: %.1f MB editor bytes (%.0f%% non-ASCII), %.1f MB GB18030\n", name, text.size() / 1e6,
                100.0 * nonAscii / qMax<qsizetype>(1, text.size()), gb.size() / 1e6);
    const int rounds = 21;
    const double mb = text.size() / 1e6;
    const double gbMb = gb.size() / 1e6;
    const double toGb = medianMs([&] { return codepage::toGb(text).size(); }, rounds);
    const double length = medianMs([&] { return codepage::gbLength(text.constData(), text.size()); }, rounds);
    const double toEditor = medianMs([&] { return codepage::toEditor(gb).size(); }, rounds);
    // MB per ms times 1000: 10 MB in 5 ms prints as 2000 MB/s.
    std::printf("  toGb      %7.2f ms  %7.0f MB/s\n", toGb, mb / toGb * 1e3);
    std::printf("  gbLength  %7.2f ms  %7.0f MB/s\n", length, mb / length * 1e3);
    std::printf("  toEditor  %7.2f ms  %7.0f MB/s (of GB18030 input)\n", toEditor, gbMb / toEditor * 1e3);
}

} // namespace

//   bench_codepage [--size BYTES]   (10 MB by default)
int main(int argc, char **argv)
{
    qsizetype size = 10 * 1000 * 1000;
    if (argc > 2 && QByteArray(argv[1]) == "--size")
        size = std::max<qsizetype>(1000, QByteArray(argv[2]).toLongLong());
    codepage::toGb(QByteArray("\xE4\xB8\xAD")); // build the tables before timing
    measure("markup + Chinese (30% Chinese runs)", page(size, 30));
    measure("Chinese-heavy (80% Chinese runs)", page(size, 80));
    // At 0 percent no Chinese runs are drawn, but one markup string holds a Chinese font name.
    measure("markup only (almost all ASCII)", page(size, 0));
    return 0;
}
