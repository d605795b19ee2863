// The markup walk over a whole page, as the editor's questions need it after a change: a balanced
// page of about 1 MB (a table of rows with cells, bold text and comments), a 10 MB page of markup
// and Chinese text, and 16,000 <div>s left open, each with a closed <span> in it.
#include "BenchPage.h"
#include "markup/Markup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

QByteArray balancedPage()
{
    QByteArray page = "<html><body><h1 data-k=\"top\">big</h1><table border=1>\r\n";
    for (int i = 0; page.size() < 1000000; ++i)
        page += "<tr data-k=\"r" + QByteArray::number(i) + "\"><td>row " + QByteArray::number(i) +
                "<td><b>bold</b> text <!-- <p data-k=\"no\"> --> more text to fill the row\r\n";
    page += "</table><p data-k=\"end\">the end</p></body></html>\r\n";
    return page;
}

void measure(const char *name, const QByteArray &text, int rounds)
{
    std::vector<double> ms;
    qsizetype elements = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const markup::Markup m(text);
        const auto t1 = std::chrono::steady_clock::now();
        elements = m.elements().size();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s %8.2f MB %8lld elements  median %8.2f ms  min %8.2f ms\n", name, text.size() / 1e6,
                static_cast<long long>(elements), ms[ms.size() / 2], ms.front());
}

} // namespace

//   bench_markup [--rounds N]   (11 by default)
int main(int argc, char **argv)
{
    int rounds = 11;
    if (argc > 2 && QByteArray(argv[1]) == "--rounds")
        rounds = std::max(1, QByteArray(argv[2]).toInt());
    measure("balanced page", balancedPage(), rounds);
    measure("markup + Chinese (30% Chinese)", bench::page(10 * 1000 * 1000, 30), rounds);
    measure("16,000 unclosed <div><span>x</span>", QByteArray("<div><span>x</span>").repeated(16000), rounds);
    return 0;
}
