#include "check/PageCheck.h"

#include "encoding/CodePage.h"
#include "markup/Lines.h"
#include "markup/Markup.h"
#include "vocabulary/Vocabulary.h"

#include <QHash>
#include <QSet>

#include <tidy.h>
#include <tidybuffio.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace check {

namespace {

// The page as Tidy reads it, with the way back: for every character Tidy sees, the editor
// position it stands for, and where Tidy's lines start (indices into those characters).
struct Copy {
    QByteArray utf8;
    std::vector<long> origins;
    std::vector<qsizetype> lineStarts{0};
};

int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC0 && lead < 0xE0)
        return 2;
    if (lead >= 0xE0 && lead < 0xF0)
        return 3;
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    return 1;
}

Copy copyForTidy(QByteArrayView text, const markup::Markup &markup)
{
    const qsizetype n = text.size();
    // The <% %> blocks, byte by byte: as blanks, but as letters inside an attribute's value,
    // where blanks would be complained of ("<%= pic %>" stands for some address).
    std::vector<char> asp(size_t(n), 0);
    for (const markup::Region &r : markup.regions())
        if (r.kind == markup::Kind::Asp)
            std::fill(asp.begin() + r.span.start, asp.begin() + std::min(r.span.end, n), r.attribute >= 0 ? 'x' : ' ');

    Copy copy;
    copy.utf8.reserve(n);
    copy.origins.reserve(size_t(n));
    auto add = [&](QByteArrayView character, long origin) {
        copy.utf8 += character;
        copy.origins.push_back(origin);
        const char c = character[0];
        // A line ends after LF, and after a CR that no LF follows.
        if (c == '\n' || (c == '\r' && !(origin + 1 < n && text[origin + 1] == '\n')))
            copy.lineStarts.push_back(qsizetype(copy.origins.size()));
    };
    for (qsizetype i = 0; i < n;) {
        const char c = text[i];
        if (const char mask = asp[size_t(i)]) {
            add(c == '\r' || c == '\n' ? text.sliced(i, 1) : QByteArrayView(&mask, 1), long(i));
            ++i;
            continue;
        }
        const int length = int(std::min<qsizetype>(sequenceLength(uchar(c)), n - i));
        const bool stray = codepage::heldByte(text.data() + i, n - i) >= 0 || (length == 1 && uchar(c) >= 0x80);
        add(stray ? QByteArrayView("\xEF\xBF\xBD") : text.sliced(i, length), long(i));
        i += length;
    }
    return copy;
}

struct Report {
    QList<Problem> problems;
};

Bool TIDY_CALL collect(TidyMessage message)
{
    auto *report = static_cast<Report *>(tidyGetAppData(tidyGetMessageDoc(message)));
    Level level;
    switch (tidyGetMessageLevel(message)) {
    case TidyWarning:
        level = Level::Warning;
        break;
    case TidyAccess:
        level = Level::Access;
        break;
    case TidyError:
    case TidyBadDocument:
    case TidyFatal:
        level = Level::Error;
        break;
    default: // information, configuration, the summary
        return no;
    }
    // Obsolete markup is the vocabulary's to report (vocabularyProblems), each once.
    const uint code = tidyGetMessageCode(message);
    if (code == BAD_SUMMARY_HTML5 || code == REMOVED_HTML5)
        return no;
    Problem p;
    p.line = tidyGetMessageLine(message);
    p.column = tidyGetMessageColumn(message);
    p.level = level;
    p.message = QString::fromUtf8(tidyGetMessage(message)).trimmed();
    report->problems << p;
    return no; // collected here, written nowhere
}

void chooseLanguage()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!tidySetLanguage("zh_CN"))
            tidySetLanguage("en");
    });
}

Problem problemAt(QByteArrayView text, const markup::Lines &lines, qsizetype position, Level level,
                  const QString &message)
{
    Problem p;
    p.position = long(position);
    const qsizetype line = lines.lineOf(position);
    p.line = int(line) + 1;
    for (qsizetype i = lines.start(line); i < position; ++i)
        p.column += (uchar(text[i]) & 0xC0) != 0x80;
    p.level = level;
    p.message = message;
    return p;
}

// Tidy says nothing of an attribute HTML does not know ("frobnicate", a misspelt "heigth"), nor
// of obsolete markup (<center>, <font>, bgcolor, align, a table's width): both are reported here
// from the vocabulary, for the elements HTML knows. Event handlers (on...), data-*, aria-* and
// names holding <% %> or other odd bytes are taken as they are, and so is SVG and MathML.
QList<Problem> vocabularyProblems(QByteArrayView text, const markup::Markup &m)
{
    static const QHash<QByteArray, bool> knownElements = [] {
        QHash<QByteArray, bool> names; // name -> deprecated
        for (const vocabulary::Entry &e : vocabulary::elements())
            names.insert(e.name, e.deprecated);
        return names;
    }();
    // Names of HTML 4.01 that the compatibility data leaves out.
    static const QSet<QByteArray> alsoKnown = {"frame longdesc", "input ismap"};
    QHash<QByteArray, QHash<QByteArray, bool>> known; // element -> attribute -> deprecated
    const markup::Lines lines(text);
    // SVG and MathML are not HTML: their elements and everything in them are passed over.
    auto foreign = [&m](const markup::Element &e) {
        for (const markup::Element *in = &e;; in = &m.elements()[in->parent]) {
            if (in->name == "svg" || in->name == "math")
                return true;
            if (in->parent < 0)
                return false;
        }
    };
    QList<Problem> problems;
    for (const markup::Element &e : m.elements()) {
        const auto element = knownElements.constFind(e.name);
        if (element == knownElements.constEnd() || foreign(e))
            continue;
        // An obsolete element is one problem, whatever its attributes.
        if (*element) {
            problems << problemAt(text, lines, e.start, Level::Obsolete,
                                  QStringLiteral("<%1> 元素已废弃").arg(QString::fromLatin1(e.name)));
            continue;
        }
        // Any attribute of an embed is the plug-in's parameter.
        if (e.name == "embed")
            continue;
        auto names = known.find(e.name);
        if (names == known.end()) {
            QHash<QByteArray, bool> set;
            for (const vocabulary::Entry &a : vocabulary::attributes(e.name))
                set.insert(a.name, a.deprecated);
            names = known.insert(e.name, set);
        }
        for (int k = 0; k < e.attributeCount; ++k) {
            const markup::Span span = m.attributes()[e.firstAttribute + k].name;
            const QByteArray name = text.sliced(span.start, span.size()).toByteArray().toLower();
            const QString written = QString::fromUtf8(text.sliced(span.start, span.size()));
            if (const auto attribute = names->constFind(name); attribute != names->constEnd()) {
                if (*attribute)
                    problems << problemAt(
                        text, lines, span.start, Level::Obsolete,
                        QStringLiteral("<%1> 的属性 \"%2\" 已废弃").arg(QString::fromLatin1(e.name), written));
                continue;
            }
            const bool plain = std::all_of(name.cbegin(), name.cend(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
            });
            if (name.isEmpty() || !plain || name.startsWith("on") || name.startsWith("data-") ||
                name.startsWith("aria-") || name.contains(':') || alsoKnown.contains(e.name + ' ' + name))
                continue;
            problems << problemAt(
                text, lines, span.start, Level::Warning,
                QStringLiteral("<%1> 的属性 \"%2\" 不是 HTML 的属性").arg(QString::fromLatin1(e.name), written));
        }
    }
    return problems;
}

} // namespace

QByteArray tidyInput(QByteArrayView editorForm)
{
    return copyForTidy(editorForm, markup::Markup(editorForm)).utf8;
}

QList<Problem> checkPage(QByteArrayView editorForm)
{
    return checkPage(editorForm, markup::Markup(editorForm));
}

QList<Problem> checkPage(QByteArrayView editorForm, const markup::Markup &markup)
{
    chooseLanguage();
    const Copy copy = copyForTidy(editorForm, markup);

    Report report;
    TidyDoc doc = tidyCreate();
    tidySetAppData(doc, &report);
    tidySetMessageCallback(doc, collect);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetBool(doc, TidyShowInfo, no);
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetBool(doc, TidyForceOutput, no);
    tidyOptSetInt(doc, TidyShowErrors, 100000);
    // A tab is one column, as in the editor's count.
    tidyOptSetInt(doc, TidyTabSize, 1);
    tidySetInCharEncoding(doc, "utf8");
    TidyBuffer errors;
    tidyBufInit(&errors);
    tidySetErrorBuffer(doc, &errors); // anything not sent to collect ends here, unread
    TidyBuffer input;
    tidyBufInit(&input);
    tidyBufAppend(&input, const_cast<char *>(copy.utf8.constData()), uint(copy.utf8.size()));
    if (tidyParseBuffer(doc, &input) >= 0)
        tidyRunDiagnostics(doc);
    tidyBufFree(&input);
    tidyBufFree(&errors);
    tidyRelease(doc);

    // Tidy's lines and columns (characters of its copy) back to the editor's.
    const qsizetype characters = qsizetype(copy.origins.size());
    const qsizetype lines = qsizetype(copy.lineStarts.size());
    QList<Problem> problems;
    for (Problem p : report.problems) {
        if (p.line < 1)
            continue;
        const qsizetype line = std::min<qsizetype>(p.line, lines);
        const qsizetype start = copy.lineStarts[size_t(line - 1)];
        const qsizetype next = line < lines ? copy.lineStarts[size_t(line)] : characters;
        const qsizetype at = std::min(start + std::max(p.column, 1) - 1, std::max(start, next - 1));
        const long lineStart = start < characters ? copy.origins[size_t(start)] : long(editorForm.size());
        p.position = at < characters ? copy.origins[size_t(at)] : long(editorForm.size());
        p.line = int(line);
        p.column = 1;
        for (long i = lineStart; i < p.position; ++i)
            p.column += (uchar(editorForm[i]) & 0xC0) != 0x80;
        problems << p;
    }
    problems += vocabularyProblems(editorForm, markup);
    std::stable_sort(problems.begin(), problems.end(), [](const Problem &a, const Problem &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return problems;
}

QString levelName(Level level)
{
    switch (level) {
    case Level::Error:
        return QStringLiteral("错误");
    case Level::Access:
        return QStringLiteral("无障碍");
    case Level::Obsolete:
        return QStringLiteral("已废弃");
    case Level::Warning:
        break;
    }
    return QStringLiteral("警告");
}

} // namespace check
