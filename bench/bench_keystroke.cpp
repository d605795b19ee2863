// The cost of one keystroke end to end in the real main window: from the key event through
// EditorTextChanged (reading the text, GB18030 encoding, counting, writing browse.htm) until the
// preview's load call has returned. 500 keystrokes with the caret at the start, the middle and the
// end of pages of 10 KB, 1 MB and 10 MB; p50 and p99. Beside them, measured in the same run: the
// parts of EditorTextChanged on their own, the repaint that follows a keystroke, and the floor (a
// plain copy of the same bytes plus the file write).
//
//   bench_keystroke [--keys N] [--pause MS] [--sizes 10k,1m,10m]
//
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise; works in a temporary folder.
#include "BenchPage.h"
#include "BenchSupport.h"
#include "ScriptedPlatform.h"
#include "app/MainWindow.h"
#include "editor/Document.h"
#include "editor/CodePage.h"
#include "editor/Preview.h"
#include "editor/SourceEditor.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>

using namespace bench;

namespace {

struct Options {
    int keys = 500;
    int pauseMs = 0;
    QList<qsizetype> sizes{10 * 1024, 1024 * 1024, 10 * 1024 * 1024};
};

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray key = argv[i], value = argv[i + 1];
        if (key == "--keys")
            o.keys = value.toInt();
        else if (key == "--pause")
            o.pauseMs = value.toInt();
        else if (key == "--sizes") {
            o.sizes.clear();
            for (QByteArray s : value.toLower().split(',')) {
                qsizetype unit = 1;
                if (s.endsWith('k'))
                    unit = 1024;
                else if (s.endsWith('m'))
                    unit = 1024 * 1024;
                if (unit != 1)
                    s.chop(1);
                o.sizes << s.toLongLong() * unit;
            }
        }
    }
    return o;
}

// A page whose GB18030 form is close to the given size.
QByteArray gbPage(qsizetype gbSize)
{
    const QByteArray sample = page(64 * 1024);
    const double ratio = double(codepage::toGb(sample).size()) / double(sample.size());
    return codepage::toGb(page(qsizetype(double(gbSize) / ratio)));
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
    editor::Document &document = window.document();
    auto *preview = window.findChild<editor::Preview *>();
    // Wait for the preview view, which comes once the window is on screen.
    for (int i = 0; i < 500 && !preview->view(); ++i)
        settle(10);
    settle(500);
    editor->setFocus();

    std::printf("Keystroke benchmark: %d keys per caret position, %s, accessibility %s, pause %d ms\n",
                opt.keys, qPrintable(QGuiApplication::platformName()),
                QAccessible::isActive() ? "active" : "inactive", opt.pauseMs);

    bool failed = false;
    for (const qsizetype size : opt.sizes) {
        const QByteArray doc = gbPage(size);
        editor->setDocumentBytes(doc);
        settle(200);
        std::printf("\n%s page: %lld GB18030 bytes, %d lines\n",
                    size >= 1024 * 1024 ? qPrintable(QStringLiteral("%1 MB").arg(size >> 20))
                                        : qPrintable(QStringLiteral("%1 KB").arg(size >> 10)),
                    static_cast<long long>(editor->documentLength()), editor->lineCount());

        for (const char *where : {"start", "middle", "end"}) {
            long pos = 0;
            if (!std::strcmp(where, "middle")) {
                const long line = editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                        editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) / 2);
                pos = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
            } else if (!std::strcmp(where, "end")) {
                pos = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            }
            editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
            settle(50);
            const qsizetype before = editor->documentLength();
            std::vector<double> key, paint;
            for (int i = 0; i < opt.keys; ++i) {
                const Key &k = keyCycle[i % std::size(keyCycle)];
                const QString text = QString::fromUtf16(k.text);
                QKeyEvent press(QEvent::KeyPress, k.code, Qt::NoModifier, text);
                QKeyEvent release(QEvent::KeyRelease, k.code, Qt::NoModifier, text);
                const auto t0 = Clock::now();
                QApplication::sendEvent(editor, &press);
                key.push_back(msSince(t0));
                QApplication::sendEvent(editor, &release);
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
        }

        // The parts of EditorTextChanged on their own (caret at the end), and the floor.
        const int n = opt.keys;
        printRow("EditorTextChanged alone", timeRuns(n, [&] { document.EditorTextChanged(); }, opt.pauseMs));
        printRow("  RefreshPreview (read, encode, write, load)", timeRuns(n, [&] { preview->RefreshPreview(); }, opt.pauseMs));
        volatile qsizetype sink = 0;
        printRow("  read + encode (documentBytes)", timeRuns(n, [&] { sink = sink + editor->documentBytes().size(); }, 0));
        printRow("  count (documentLength)", timeRuns(n, [&] { sink = sink + editor->documentLength(); }, 0));
        const QByteArray bytes = editor->documentBytes();
        // The floor writes the file as the preview does (in place, then cut to length); the
        // plain truncate-and-write is shown beside it.
        printRow("floor: copy + file write", timeRuns(n, [&] {
                     QByteArray copy(bytes.size(), Qt::Uninitialized);
                     std::memcpy(copy.data(), bytes.constData(), size_t(bytes.size()));
                     QFile f(QStringLiteral("floor.htm"));
                     if (f.open(QIODevice::ReadWrite) && f.write(copy) == copy.size())
                         f.resize(copy.size());
                 }, 0));
        printRow("  the same, truncating first", timeRuns(n, [&] {
                     QByteArray copy(bytes.size(), Qt::Uninitialized);
                     std::memcpy(copy.data(), bytes.constData(), size_t(bytes.size()));
                     QFile f(QStringLiteral("floor.htm"));
                     if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                         f.write(copy);
                 }, 0));
        QFile::remove(QStringLiteral("floor.htm"));
    }
    return failed ? 1 : 0;
}
