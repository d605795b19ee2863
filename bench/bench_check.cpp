// 检查网页 over a whole page: a legacy page of about 1 MB (tables with bgcolor and width, <font>
// and <center>, images without alt), Tidy's report and the vocabulary's together.
#include "check/PageCheck.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Nothing here is random, so every round and every run checks the same bytes and their times can
// be compared.
QByteArray legacyPage()
{
    QByteArray page = "<html><head><title>旧网页</title></head><body bgcolor=#ffffff>\r\n<center>\r\n";
    // The size is tested before each row is added, so the page passes 1,000,000 bytes by less than
    // one row, plus the closing tags.
    for (int i = 0; page.size() < 1000000; ++i)
        page += "<table width=760 align=center bgcolor=#eeeeee><tr><td nowrap><font color=red>第 " +
                QByteArray::number(i) +
                " 行</font><img src=a.gif border=0></td><td valign=top>文字 text</td>"
                "</tr></table>\r\n";
    page += "</center></body></html>\r\n";
    return page;
}

} // namespace

//   bench_check [--rounds N]   (5 by default)
int main(int argc, char **argv)
{
    int rounds = 5;
    // Text that is not a number gives 0, which is raised to 1: at least one round must run, as the
    // median and minimum below read from ms.
    if (argc > 2 && QByteArray(argv[1]) == "--rounds")
        rounds = std::max(1, QByteArray(argv[2]).toInt());
    const QByteArray page = legacyPage();
    std::vector<double> ms;
    qsizetype problems = 0, obsolete = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const QList<check::Problem> found = check::checkPage(page);
        const auto t1 = std::chrono::steady_clock::now();
        // Overwritten, not summed: the counts printed are those of the last round.
        problems = found.size();
        obsolete = std::count_if(found.begin(), found.end(),
                                 [](const check::Problem &p) { return p.level == check::Level::Obsolete; });
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    // The order gives both figures: with 5 rounds ms[2] is the median and the front the minimum;
    // with 4, ms[2] is the upper of the middle two.
    std::sort(ms.begin(), ms.end());
    std::printf("legacy page %6.2f MB  %lld problems (%lld obsolete)  median %8.1f ms  min %8.1f ms\n",
                page.size() / 1e6, static_cast<long long>(problems), static_cast<long long>(obsolete),
                ms[ms.size() / 2], ms.front());
    return 0;
}
