// The markup walk over a whole page, as the editor's questions need it after a change: a balanced
// page of about 1 MB (a table of rows with cells, bold text and comments), a 10 MB page of markup
// and Chinese text, and 16,000 <div>s left open, each with a closed <span> in it.
//
// Then the walks a typed key costs in the real main window (offscreen, 预览 hidden), every reader
// of the markup at work: tag pairs and folds (marked when the caret rests), the assist, the
// preview's file, and 检查网页 after the last key. Keys on pages of 100 KB and 2 MB (below and
// above the size walked aside), each followed by a rest; the walks made (markup::Markup::walksMade)
// and the bytes walked, as pages, per key. On a page longer than markup::WalkWindow a letter that
// begins a name has the assist walk the window before the caret too: a walk, a fraction of a page.
#include "BenchPage.h"
#include "BenchSupport.h"
#include "ScriptedPlatform.h"
#include "app/EditorSwitches.h"
#include "app/MainWindow.h"
#include "document/Document.h"
#include "editor/SourceEditor.h"
#include "markup/Markup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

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

void rest(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
}

// Keys typed at the end of a page of about size bytes in the window, on an empty line, a letter
// (which begins a name there) and a BackSpace in turn, each followed by a rest long enough for
// the marks of a resting caret; then 检查网页 once. Returns false when the keys did not reach the
// editor.
bool walksPerKey(MainWindow &window, qsizetype size, int keys)
{
    SourceEditor *editor = window.sourceEditor();
    editor->setDocumentBytes(bench::page(size, 30) + "\r\n");
    editor->showPosition(long(window.document().text().editorLength()));
    rest(1500);
    const qsizetype page = editor->documentLength();
    const double walkedPage = double(window.document().text().editorLength()); // as the walk has it
    const quint64 walks0 = markup::Markup::walksMade(), bytes0 = markup::Markup::bytesWalked();
    bool typed = false;
    for (int i = 0; i < keys; ++i) {
        const bool letter = i % 2 == 0;
        const QString text = letter ? QString(QChar(u'a' + i / 2 % 26)) : QString();
        const int code = letter ? int(Qt::Key_A) + i / 2 % 26 : int(Qt::Key_Backspace);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
        typed = typed || editor->documentLength() != page;
        rest(size > (qsizetype(1) << 20) ? 900 : 200);
    }
    const quint64 walks = markup::Markup::walksMade() - walks0;
    const double pages = double(markup::Markup::bytesWalked() - bytes0) / walkedPage;
    const quint64 before = markup::Markup::walksMade();
    window.checkPage();
    rest(200);
    std::printf("%-34s %8.2f MB %4d keys  walks per key %5.2f  pages walked per key %5.2f  检查网页 after them: %llu "
                "more\n",
                "typed keys, caret resting after each", double(page) / 1e6, keys, double(walks) / keys, pages / keys,
                static_cast<unsigned long long>(markup::Markup::walksMade() - before));
    return typed;
}

} // namespace

//   bench_markup [--rounds N] [--keys K]   (11 rounds, 12 keys by default; --keys 0 leaves the
//                                            window out)
int main(int argc, char **argv)
{
    int rounds = 11, keys = 12;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(1, QByteArray(argv[i + 1]).toInt());
        else if (QByteArray(argv[i]) == "--keys")
            keys = std::max(0, QByteArray(argv[i + 1]).toInt());
    }
    measure("balanced page", balancedPage(), rounds);
    measure("markup + Chinese (30% Chinese)", bench::page(10 * 1000 * 1000, 30), rounds);
    measure("16,000 unclosed <div><span>x</span>", QByteArray("<div><span>x</span>").repeated(16000), rounds);
    if (keys == 0)
        return 0;

    bench::prepareEnvironment(true);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::enterScratchFolder(dir))
        return 1;
    ScriptedPlatform platform;
    MainWindow window(&platform);
    window.startUp();
    for (app::EditorSwitch on : {app::EditorSwitch::Completion, app::EditorSwitch::TagClosing,
                                 app::EditorSwitch::TagPairs, app::EditorSwitch::Folding})
        app::setEditorSwitch(window, on, true);
    window.sourceEditor()->setFocus();
    bool typed = true;
    for (qsizetype size : {qsizetype(100) * 1000, qsizetype(2) * 1000 * 1000})
        typed = walksPerKey(window, size, keys) && typed;
    return typed ? 0 : 1;
}
