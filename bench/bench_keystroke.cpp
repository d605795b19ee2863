// The cost of one keystroke end to end in the real main window: from the key event through
// EditorTextChanged (reading the text, GB18030 encoding, counting, writing browse.htm) until the
// preview's load call has returned. 500 keystrokes with the caret at the start, the middle and the
// end of pages of 10 KB, 1 MB, 10 MB and 100 MB (and, when asked, of a page on one line); p50 and
// p99. Beside them, measured in the same run: the parts of EditorTextChanged on their own, the
// repaint that follows a keystroke, and the floor (a plain copy of the same bytes plus the file
// write).
//
// Then the cost in the web engine (--renderer-keys N, default 200, typed every --renderer-pause
// MS, default 100, on a --renderer-size page, default 1m): the CPU time of the web engine's helper
// processes (the page's renderer) per keystroke with 预览 hidden and shown, and the memory of the
// renderer and of all helpers after those keystrokes. --renderer-keys 0 leaves it out.
//
//   bench_keystroke [--keys N] [--pause MS] [--sizes 10k,1m,10m,100m] (5m-line: 5 MB on one line)
//                   [--renderer-keys N] [--renderer-pause MS] [--renderer-size 1m]
//
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise; works in a temporary folder.
#include "BenchPage.h"
#include "BenchSupport.h"
#include "ScriptedPlatform.h"
#include "app/MainWindow.h"
#include "document/Document.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"
#include "preview/Preview.h"
#include "preview/PreviewNotices.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>

using namespace bench;

namespace {

struct Options {
    int keys = 500;
    int pauseMs = 0;
    // Pages to type into; a size ending in "-line" is a page of that size on one line (a
    // minified page: "--sizes 5m-line --keys 20", as each of its keystrokes takes long).
    struct Page {
        qsizetype size;
        bool oneLine;
    };
    QList<Page> sizes{{10 * 1024, false}, {1024 * 1024, false}, {10 * 1024 * 1024, false}, {100 * 1024 * 1024, false}};
    int rendererKeys = 200;
    int rendererPauseMs = 100;
    qsizetype rendererSize = 1024 * 1024;
};

qsizetype parseSize(QByteArray s)
{
    s = s.toLower();
    qsizetype unit = 1;
    if (s.endsWith('k'))
        unit = 1024;
    else if (s.endsWith('m'))
        unit = 1024 * 1024;
    if (unit != 1)
        s.chop(1);
    return s.toLongLong() * unit;
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray key = argv[i], value = argv[i + 1];
        if (key == "--keys")
            o.keys = value.toInt();
        else if (key == "--pause")
            o.pauseMs = value.toInt();
        else if (key == "--renderer-keys")
            o.rendererKeys = value.toInt();
        else if (key == "--renderer-pause")
            o.rendererPauseMs = value.toInt();
        else if (key == "--renderer-size")
            o.rendererSize = parseSize(value);
        else if (key == "--sizes") {
            o.sizes.clear();
            for (QByteArray s : value.split(',')) {
                const bool oneLine = s.endsWith("-line");
                if (oneLine)
                    s.chop(5);
                o.sizes.append({parseSize(s), oneLine});
            }
        }
    }
    return o;
}

// CPU time (user and system) of every process descended from this one: the web engine's helpers,
// among them the page's renderer.
double descendantsCpuMs()
{
    const double msPerTick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const qint64 pid : descendantPids()) {
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 12)
            total += (fields[11].toDouble() + fields[12].toDouble()) * msPerTick; // utime, stime
    }
    return total;
}

// A page whose GB18030 form is close to the given size, ending with a whole line; on one line,
// without its line ends.
QByteArray gbPage(qsizetype gbSize, bool oneLine = false)
{
    const QByteArray sample = page(64 * 1024);
    const double ratio = double(codepage::toGb(sample).size()) / double(sample.size());
    QByteArray text = page(qsizetype(double(gbSize) / ratio));
    text.truncate(text.lastIndexOf('\n') + 1); // ends after a tag's line, not inside a tag
    if (oneLine)
        text.replace("\r\n", "");
    return codepage::toGb(text);
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
}

// The keys typed, in turn: letters, Chinese characters (as an input method delivers them: text
// without a key code) and backspaces, so the page grows slowly and both inserts and deletes run.
struct Key {
    int code;
    const char16_t *text;
};
const Key keyCycle[] = {{Qt::Key_A, u"a"}, {Qt::Key_B, u"b"}, {0, u"汉"}, {Qt::Key_Backspace, u""},
                        {Qt::Key_C, u"c"}, {Qt::Key_D, u"d"}, {0, u"字"}, {Qt::Key_Backspace, u""}};

struct Row {
    QString label;
    double p50, p99;
};

void printRow(const char *what, std::vector<double> ms)
{
    const double p50 = percentile(ms, 50), p99 = percentile(ms, 99);
    std::printf("  %-34s p50 %8.3f ms   p99 %8.3f ms\n", what, p50, p99);
}

template <class F> std::vector<double> timeRuns(int n, F &&run, int pauseMs)
{
    std::vector<double> ms;
    ms.reserve(n);
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        run();
        ms.push_back(msSince(t0));
        settle(pauseMs);
    }
    return ms;
}

// Sends the i-th key of the cycle to the editor; returns how long the press took (ms).
double typeKey(SourceEditor *editor, int i)
{
    const Key &k = keyCycle[i % std::size(keyCycle)];
    const QString text = QString::fromUtf16(k.text);
    QKeyEvent press(QEvent::KeyPress, k.code, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, k.code, Qt::NoModifier, text);
    const auto t0 = Clock::now();
    QApplication::sendEvent(editor, &press);
    const double ms = msSince(t0);
    QApplication::sendEvent(editor, &release);
    return ms;
}

// Sends one key press and release with its text; returns how long the press took (ms).
double pressKey(QWidget *editor, int code, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    const auto t0 = Clock::now();
    QApplication::sendEvent(editor, &press);
    const double ms = msSince(t0);
    QApplication::sendEvent(editor, &release);
    return ms;
}

// The help while typing where the caret is: from a typed '<' until the completion list is on the
// screen (the key, then the paint of the editor and of the list's window), the same from a letter
// that begins an attribute's name in a start tag and a CSS property's in a style element, and a
// typed "</" that writes the end tag of the element open there. Each is taken back before the next.
void typingHelp(SourceEditor *editor, const char *where, int n, int pauseMs)
{
    std::vector<double> list, attribute, property, endTag;
    int missed[3] = {}; // the '<', attribute and property lists that did not come
    // From the key that begins a name in what was typed before it until its list is on the screen.
    auto nameBegun = [&](const char *before, std::vector<double> &times, int &misses) {
        const qsizetype length = editor->documentLength();
        editor->replaceRange(editor->caretPosition(), editor->caretPosition(), QString::fromLatin1(before),
                             SourceEditor::Caret::AfterText);
        pressKey(editor, Qt::Key_Escape, QString());
        settle(pauseMs);
        const auto t0 = Clock::now();
        pressKey(editor, Qt::Key_A, QStringLiteral("a"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        times.push_back(msSince(t0));
        misses += !editor->isListActive();
        pressKey(editor, Qt::Key_Escape, QString());
        for (int k = 0; k < 5 && editor->documentLength() != length; ++k)
            editor->undo();
        settle(pauseMs);
    };
    const qsizetype before = editor->documentLength();
    auto takeBack = [&] {
        for (int k = 0; k < 5 && editor->documentLength() != before; ++k)
            editor->undo();
    };
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        pressKey(editor, Qt::Key_Less, QStringLiteral("<"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        list.push_back(msSince(t0));
        missed[0] += !editor->isListActive();
        pressKey(editor, Qt::Key_Escape, QString());
        takeBack();
        settle(pauseMs);
        pressKey(editor, Qt::Key_Less, QStringLiteral("<"));
        endTag.push_back(pressKey(editor, Qt::Key_Slash, QStringLiteral("/")));
        pressKey(editor, Qt::Key_Escape, QString());
        takeBack();
        settle(pauseMs);
        nameBegun("<img src=\"a.png\" ", attribute, missed[1]);
        nameBegun("<style>\r\np {\r\n  color: red;\r\n  ", property, missed[2]);
    }
    printRow(qPrintable(QStringLiteral("'<' to list on screen, caret at %1").arg(QLatin1String(where))), list);
    printRow("  an attribute's name begun to its list", attribute);
    printRow("  a CSS property's name begun to its list", property);
    printRow("  \"</\" to its end tag", endTag);
    if (missed[0] + missed[1] + missed[2] > 0)
        std::printf("  (lists that did not come: '<' %d, attribute %d, property %d of %d)\n", missed[0], missed[1],
                    missed[2], n);
}

// Runs the event loop until the preview's page has no load under way (at most ms).
void settleView(preview::Preview *preview, int ms)
{
    QElapsedTimer t;
    t.start();
    do
        settle(20);
    while (preview->page() && preview->page()->isLoading() && t.elapsed() < ms);
}

// Types keys at the end of the page with 预览 hidden, then shown: the helpers' CPU per keystroke,
// the keystroke itself, and the memory once the typing is over.
void rendererCost(MainWindow &window, const Options &opt)
{
    SourceEditor *editor = window.sourceEditor();
    auto *preview = window.findChild<preview::Preview *>();
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("EditPreviewTabs"));
    const QByteArray doc = gbPage(opt.rendererSize);
    std::printf("\nWeb engine cost: %d keys every %d ms at the end of a %lld-byte page\n", opt.rendererKeys,
                opt.rendererPauseMs, static_cast<long long>(doc.size()));
    for (const bool shown : {false, true}) {
        tabs->setCurrentIndex(shown ? 1 : 0);
        editor->setDocumentBytes(doc);
        settleView(preview, 60000);
        settle(1000);
        editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        editor->setFocus();
        const double cpuBefore = descendantsCpuMs();
        std::vector<double> key;
        for (int i = 0; i < opt.rendererKeys; ++i) {
            key.push_back(typeKey(editor, i));
            settle(opt.rendererPauseMs);
        }
        // The last load belongs to the typing too.
        settleView(preview, 60000);
        settle(1000);
        const double cpu = descendantsCpuMs() - cpuBefore;
        // A page torn down meanwhile would take its renderer's CPU time with it.
        if (preview->notices() && !preview->notices()->lines().isEmpty())
            std::printf("  (the preview said: %s)\n",
                        qPrintable(preview->notices()->lines().join(QLatin1String(" | "))));
        const qint64 pid = preview->page() ? preview->page()->renderProcessPid() : 0;
        int helpers = 0;
        const qint64 helpersKb = descendantsRssKb(&helpers);
        std::printf("  预览 %s: helpers' CPU %.2f ms per keystroke (%.0f ms in all); keystroke p50 %.2f ms;\n"
                    "    after the typing: renderer %s, %d helpers %.0f MB\n",
                    shown ? "shown " : "hidden", cpu / opt.rendererKeys, cpu, percentile(key, 50),
                    pid > 0 ? qPrintable(QStringLiteral("%1 MB").arg(statusKb(QString::number(pid), "VmRSS") / 1024))
                            : "none (no page, or discarded)",
                    helpers, double(helpersKb) / 1024);
    }
    tabs->setCurrentIndex(0);
}

} // namespace

int main(int argc, char **argv)
{
    prepareEnvironment(true);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const Options opt = parse(argc, argv);

    QTemporaryDir dir;
    if (!enterScratchFolder(dir))
        return 1;

    ScriptedPlatform platform;
    MainWindow window(&platform);
    window.startUp();
    SourceEditor *editor = window.sourceEditor();
    document::Document &document = window.document();
    auto *preview = window.findChild<preview::Preview *>();
    // 编辑 in front: the preview is its file alone (the view comes when 预览 is first shown).
    settle(500);
    editor->setFocus();

    std::printf("Keystroke benchmark: %d keys per caret position, %s, accessibility %s, pause %d ms\n", opt.keys,
                qPrintable(QGuiApplication::platformName()), QAccessible::isActive() ? "active" : "inactive",
                opt.pauseMs);

    bool failed = false;
    for (const auto &[size, oneLine] : opt.sizes) {
        const QByteArray doc = gbPage(size, oneLine);
        editor->setDocumentBytes(doc);
        settle(200);
        std::printf("\n%s page%s: %lld GB18030 bytes, %d lines\n",
                    size >= 1024 * 1024 ? qPrintable(QStringLiteral("%1 MB").arg(size >> 20))
                                        : qPrintable(QStringLiteral("%1 KB").arg(size >> 10)),
                    oneLine ? " on one line" : "", static_cast<long long>(editor->documentLength()),
                    editor->lineCount());

        for (const char *where : {"start", "middle", "end"}) {
            long pos = 0;
            if (!std::strcmp(where, "middle")) {
                // The start of the middle line; on one line, the character in the middle.
                const long half = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) / 2;
                const long line = editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, half);
                pos = oneLine ? editor->SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, half + 1)
                              : editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
            } else if (!std::strcmp(where, "end")) {
                pos = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            }
            editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
            settle(50);
            const qsizetype before = editor->documentLength();
            std::vector<double> key, paint;
            for (int i = 0; i < opt.keys; ++i) {
                key.push_back(typeKey(editor, i));
                const auto t1 = Clock::now();
                editor->viewport()->repaint();
                paint.push_back(msSince(t1));
                settle(opt.pauseMs);
            }
            if (editor->documentLength() == before) {
                std::printf("  (the keys did not reach the editor)\n");
                failed = true;
            }
            printRow(qPrintable(QStringLiteral("keystroke, caret at %1").arg(QLatin1String(where))), key);
            printRow("  repaint after it", paint);
            typingHelp(editor, where, std::min(opt.keys, 50), std::max(opt.pauseMs, 20));
        }

        // The parts of EditorTextChanged on their own (caret at the end), and the floor.
        const int n = opt.keys;
        printRow("EditorTextChanged alone", timeRuns(
                                                n, [&] { document.EditorTextChanged(); }, opt.pauseMs));
        printRow("  RefreshPreview (预览 hidden: read, encode, write)",
                 timeRuns(
                     n, [&] { preview->RefreshPreview(); }, opt.pauseMs));
        volatile qsizetype sink = 0;
        printRow("  read + encode (documentBytes)", timeRuns(
                                                        n, [&] { sink = sink + editor->documentBytes().size(); }, 0));
        printRow("  count (documentLength)", timeRuns(
                                                 n, [&] { sink = sink + editor->documentLength(); }, 0));
        const QByteArray bytes = editor->documentBytes();
        // The floor writes the file as the preview does (in place, then cut to length); the
        // plain truncate-and-write is shown beside it.
        printRow("floor: copy + file write", timeRuns(
                                                 n,
                                                 [&] {
                                                     QByteArray copy(bytes.size(), Qt::Uninitialized);
                                                     std::memcpy(copy.data(), bytes.constData(), size_t(bytes.size()));
                                                     QFile f(QStringLiteral("floor.htm"));
                                                     if (f.open(QIODevice::ReadWrite) && f.write(copy) == copy.size())
                                                         f.resize(copy.size());
                                                 },
                                                 0));
        printRow("  the same, truncating first", timeRuns(
                                                     n,
                                                     [&] {
                                                         QByteArray copy(bytes.size(), Qt::Uninitialized);
                                                         std::memcpy(copy.data(), bytes.constData(),
                                                                     size_t(bytes.size()));
                                                         QFile f(QStringLiteral("floor.htm"));
                                                         if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                                                             f.write(copy);
                                                     },
                                                     0));
        QFile::remove(QStringLiteral("floor.htm"));
    }
    if (opt.rendererKeys > 0)
        rendererCost(window, opt);
    return failed ? 1 : 0;
}
