// The markup walk over any bytes: every span lies in the text, in order; parents come before
// their children and hold them; end tags and partners agree; the questions about an offset answer
// within what was walked. The folds of the page and of the bytes as a style sheet: one entry per
// line, depths never below 0, a header only where the next line goes deeper.
#include "markup/Folds.h"
#include "markup/Markup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkSpan(const markup::Span &s, qsizetype size)
{
    check(s.start >= 0 && s.start <= s.end && s.end <= size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    const markup::Markup m(text);
    const qsizetype n = text.size();
    check(m.size() == n);

    const QList<markup::Element> &elements = m.elements();
    const QList<markup::Attribute> &attributes = m.attributes();
    qsizetype previousStart = -1;
    int nextAttribute = 0;
    for (int i = 0; i < elements.size(); ++i) {
        const markup::Element &e = elements[i];
        check(e.start > previousStart); // in source order
        previousStart = e.start;
        check(e.start < e.tagEnd && e.tagEnd <= e.end && e.end <= n);
        check(text[e.start] == '<');
        checkSpan(e.nameSpan, n);
        check(e.nameSpan.start == e.start + 1 && e.nameSpan.end <= e.tagEnd && e.nameSpan.size() == e.name.size());
        check(e.unfinished || text[e.tagEnd - 1] == '>');
        if (!e.endTag.isNull()) {
            checkSpan(e.endTag, n);
            check(e.endTag.start >= e.tagEnd && e.endTag.end <= e.end);
            check(text[e.endTag.start] == '<' && text[e.endTag.start + 1] == '/');
        }
        if (e.parent >= 0) {
            check(e.parent < i);
            const markup::Element &p = elements[e.parent];
            check(e.start >= p.tagEnd && e.end <= p.end);
        }
        // Attributes in order, inside the tag, owned by one element each.
        check(e.firstAttribute == nextAttribute && e.attributeCount >= 0);
        nextAttribute += e.attributeCount;
        check(nextAttribute <= attributes.size());
        qsizetype after = e.nameSpan.end;
        for (int k = e.firstAttribute; k < e.firstAttribute + e.attributeCount; ++k) {
            const markup::Attribute &a = attributes[k];
            checkSpan(a.name, n);
            check(a.name.start >= after && a.name.size() > 0);
            after = a.name.end;
            if (a.equals >= 0) {
                check(a.equals >= a.name.end && text[a.equals] == '=');
                checkSpan(a.value, n);
                check(a.value.start > a.equals);
                after = a.value.end;
                if (a.quote)
                    check(text[a.value.start - 1] == a.quote && (a.value.end == n || text[a.value.end] == a.quote));
            } else {
                check(a.value.isNull() && !a.quote);
            }
            check(after <= e.tagEnd);
        }
    }
    check(nextAttribute == attributes.size());

    // Elements nest: the one after an element starts in it or after its end, unless the earlier one
    // is a formatting element whose end tag lies in the later one (a block it left open).
    for (int i = 1; i < elements.size(); ++i) {
        const markup::Element &e = elements[i];
        for (int p = i - 1; p >= 0 && p != e.parent; p = elements[p].parent) {
            const markup::Element &q = elements[p];
            check(q.end <= e.start ||
                  (!q.endTag.isNull() && q.endTag.end == q.end && q.endTag.start >= e.tagEnd && q.end <= e.end));
        }
    }

    qsizetype previousEnd = 0;
    for (int k = 0; k < m.endTags().size(); ++k) {
        const markup::EndTag &t = m.endTags()[k];
        checkSpan(t.span, n);
        check(t.span.start >= previousEnd);
        previousEnd = t.span.end;
        if (t.element >= 0)
            check(elements[t.element].endTag == t.span);
    }

    qsizetype previousRegion = -1;
    for (const markup::Region &r : m.regions()) {
        checkSpan(r.span, n);
        check(r.span.start >= previousRegion);
        previousRegion = r.span.start;
        check(r.element < elements.size() && r.attribute < attributes.size());
    }

    // The questions, at a few offsets.
    const qsizetype step = n / 64 + 1;
    for (qsizetype at = 0; at <= n; at += step) {
        const markup::Region r = m.regionAt(at);
        check(r.kind == markup::Kind::Text ? r.span.isNull() : r.span.contains(at));
        const int e = m.elementAt(at);
        check(e < elements.size());
        if (e >= 0)
            check(elements[e].start <= at && at < elements[e].end);
        const QList<int> open = m.openAt(at);
        check(open.isEmpty() ? e < 0 : open.back() == e);
        const markup::Span partner = m.partnerOf(at);
        if (!partner.isNull()) {
            checkSpan(partner, n);
            check(m.partnerOf(partner.start).contains(at)); // the partner's partner is this tag
        }
    }
    for (const markup::Markup *page : {&m, static_cast<const markup::Markup *>(nullptr)}) {
        const QList<int> folds = markup::foldDepths(text, page);
        check(folds.size() == 1 + text.count('\n') + text.count('\r') - text.count("\r\n"));
        for (qsizetype line = 0; line < folds.size(); ++line) {
            const int depth = folds[line] & (markup::FoldHeader - 1);
            check(depth >= 0 && depth < markup::FoldHeader);
            if (folds[line] & markup::FoldHeader)
                check(line + 1 < folds.size() && (folds[line + 1] & (markup::FoldHeader - 1)) > depth);
        }
    }
    return 0;
}
