#include "markup/Folds.h"

#include "markup/Lines.h"

#include <algorithm>

namespace markup {

namespace {

qsizetype skipTo(QByteArrayView text, qsizetype from, qsizetype end, QByteArrayView what)
{
    const qsizetype at = QByteArrayView(text.data() + from, end - from).indexOf(what);
    return at < 0 ? end : from + at + what.size();
}

} // namespace

QList<Span> braceBlocks(QByteArrayView text, Span span, bool script)
{
    QList<Span> blocks;
    QList<qsizetype> open;
    const qsizetype end = std::min(span.end, text.size());
    qsizetype i = std::max<qsizetype>(span.start, 0);
    while (i < end) {
        const char c = text[i];
        const char next = i + 1 < end ? text[i + 1] : '\0';
        if (c == '/' && next == '*') {
            i = skipTo(text, i + 2, end, "*/");
        } else if (script && c == '/' && next == '/') {
            while (i < end && text[i] != '\n' && text[i] != '\r')
                ++i;
        } else if (c == '<' && next == '%') {
            i = skipTo(text, i + 2, end, "%>");
        } else if (c == '"' || c == '\'' || (script && c == '`')) {
            // A string ends at its quote; one of CSS or a plain script string also at the line's end.
            // A <% %> block in it is one whole, as the server sees it first.
            for (++i; i < end && text[i] != c; ++i) {
                if (text[i] == '\\')
                    ++i;
                else if (text[i] == '<' && i + 1 < end && text[i + 1] == '%')
                    i = skipTo(text, i + 2, end, "%>") - 1;
                else if (c != '`' && (text[i] == '\n' || text[i] == '\r'))
                    break;
            }
            ++i;
        } else if (c == '{') {
            open.append(i++);
        } else if (c == '}') {
            if (!open.isEmpty())
                blocks.append({open.takeLast(), i + 1});
            ++i;
        } else {
            ++i;
        }
    }
    while (!open.isEmpty())
        blocks.append({open.takeLast(), end});
    return blocks;
}

QList<int> foldDepths(QByteArrayView text, const Markup *page)
{
    const Lines lines(text);
    // Each block as its first and last lines, those on one line left out.
    QList<std::pair<qsizetype, qsizetype>> blocks;
    auto block = [&](qsizetype start, qsizetype last) {
        const qsizetype first = lines.lineOf(start);
        const qsizetype final = lines.lineOf(std::max(start, last));
        if (final > first)
            blocks.append({first, final});
    };
    auto braces = [&](Span span, bool script) {
        for (const Span &b : braceBlocks(text, span, script))
            block(b.start, b.end - 1);
    };

    if (!page) {
        braces({0, text.size()}, false);
    } else {
        for (const Element &element : page->elements())
            if (!element.endTag.isNull())
                block(element.start, element.endTag.start);
        for (const Region &region : page->regions()) {
            switch (region.kind) {
            case Kind::Comment:
            case Kind::Asp:
            case Kind::Cdata:
                block(region.span.start, region.span.end - 1);
                break;
            case Kind::Style:
                braces(region.span, false);
                break;
            case Kind::Script:
                braces(region.span, true);
                break;
            default:
                break;
            }
        }
    }

    // A block ending on the line where another starts ("</div><div>", "} else {") ends a line
    // earlier, so that the next one folds from that line.
    QList<bool> starts(lines.count(), false);
    for (const auto &[first, final] : blocks)
        starts[first] = true;
    // change[l]: how the depth at the start of line l differs from that of line l - 1.
    QList<int> change(lines.count() + 1, 0);
    QList<bool> header(lines.count(), false);
    for (auto [first, final] : blocks) {
        if (starts[final])
            --final;
        if (final <= first)
            continue;
        header[first] = true;
        ++change[first + 1];
        --change[final + 1];
    }
    // A header only where the next line goes deeper: blocks that cross (an end tag of a formatting
    // element over a block, a brace in a string that a <% %> block cut) can end one there.
    QList<int> depths(lines.count());
    int depth = 0;
    for (qsizetype line = 0; line < lines.count(); ++line) {
        depth += change[line];
        depths[line] = depth;
    }
    for (qsizetype line = 0; line + 1 < lines.count(); ++line)
        if (header[line] && depths[line + 1] > depths[line])
            depths[line] |= FoldHeader;
    return depths;
}

} // namespace markup
