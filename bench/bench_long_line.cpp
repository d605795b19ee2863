// What a key costs on a long line: 50,000 nested <div> and their end tags on one line (550 KB),
// the same bytes one tag per line, and a line as long without any nesting (<p>x</p> over and
// over). Each is typed into at its middle (inside the innermost div) in the program's editor with
// all help on, and, beside it, in a bare QsciScintilla (no lexer) and one with the HTML lexer
// alone: the widget's own share of the cost. Per key: the key event and the repaint it asks for
// (p50, wall), and the CPU time of the process from the first key until --rest ms after the last
// (the work the editor leaves for when the caret rests), divided by the keys.
//
//   bench_long_line [--keys N] [--rest MS]
//
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.
#include "BenchSupport.h"
#include "editor/SourceEditor.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include <sys/resource.h>

using namespace bench;

namespace {

double cpuMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The event loop for ms, asleep when there is nothing to do.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Page {
    const char *name;
    QByteArray bytes;
    long caret; // where the keys go
};

QList<Page> pages()
{
    const int depth = 50000;
    const QByteArray open = QByteArray("<div>").repeated(depth), close = QByteArray("</div>").repeated(depth);
    QByteArray perLine;
    for (int i = 0; i < depth; ++i)
        perLine += "<div>\r\n";
    const long perLineCaret = long(perLine.size());
    for (int i = 0; i < depth; ++i)
        perLine += "</div>\r\n";
    const qsizetype flatRepeats = (open.size() + close.size()) / 8;
    return {{"nested, one line", open + close, long(open.size())},
            {"no nesting, one line", QByteArray("<p>x</p>").repeated(flatRepeats), long(open.size())},
            {"nested, one tag per line", perLine, perLineCaret}};
}

struct Row {
    double p50 = 0, cpuPerKey = 0;
};

Row type(QsciScintilla &editor, const Page &page, int keys, int restMs,
         const std::function<void(const QByteArray &)> &load)
{
    editor.resize(1000, 700);
    editor.show();
    load(page.bytes);
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, page.caret);
    editor.setFocus();
    settle(1500); // the walk and the paint of the page as opened
    std::vector<double> ms;
    const double cpu0 = cpuMs();
    for (int i = 0; i < keys; ++i) {
        const auto t0 = Clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&editor, &press);
        QApplication::sendEvent(&editor, &release);
        QCoreApplication::processEvents();
        editor.viewport()->repaint();
        ms.push_back(msSince(t0));
        settle(50);
    }
    settle(restMs);
    Row r;
    r.cpuPerKey = (cpuMs() - cpu0) / keys;
    r.p50 = percentile(ms, 50);
    editor.hide();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    prepareEnvironment(true);
    QApplication app(argc, argv);
    int keys = 10, restMs = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!qstrcmp(argv[i], "--keys"))
            keys = std::max(1, atoi(argv[i + 1]));
        else if (!qstrcmp(argv[i], "--rest"))
            restMs = std::max(0, atoi(argv[i + 1]));
    }
    std::printf("| page | editor | key + repaint p50 | CPU per key |\n|---|---|---|---|\n");
    for (const Page &page : pages()) {
        const auto row = [&](const char *editorName, const Row &r) {
            std::printf("| %s (%lld KB) | %s | %.1f ms | %.1f ms |\n", page.name, (long long)(page.bytes.size() / 1024),
                        editorName, r.p50, r.cpuPerKey);
            std::fflush(stdout);
        };
        {
            SourceEditor e;
            row("Quillora's editor", type(e, page, keys, restMs, [&](const QByteArray &b) { e.setDocumentBytes(b); }));
        }
        {
            QsciScintilla bare;
            row("QsciScintilla, no lexer", type(bare, page, keys, restMs, [&](const QByteArray &b) {
                    bare.SendScintilla(QsciScintillaBase::SCI_SETTEXT, b.constData());
                }));
        }
        {
            QsciScintilla lexed;
            lexed.setUtf8(true);
            lexed.setLexer(new QsciLexerHTML(&lexed));
            row("QsciScintilla, HTML lexer", type(lexed, page, keys, restMs, [&](const QByteArray &b) {
                    lexed.SendScintilla(QsciScintillaBase::SCI_SETTEXT, b.constData());
                }));
        }
    }
    return 0;
}
