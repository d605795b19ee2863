#pragma once
// Which element of the rendered page a place in the source stands for, and back.
//
// The source side is the page's start tags as the markup room walks them (markup/Markup.h), with
// their byte offsets and extents; a tag the page ends in is left out, as the browser drops it.
//
// The rendered side is the page's elements in document order, by name and attributes. The two are
// aligned as a shortest edit of those sequences: elements the parser adds (html, head, body, tbody, the
// copies made for misnested formatting tags, what scripts write) and source tags it drops or
// moves stay unmatched, and do not shift the elements after them.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>

namespace markup {
class Markup;
}

namespace preview {

struct SourceElement {
    QByteArray name;       // lower case
    quint32 signature = 0; // of its attributes, as the page's list gives it
    qsizetype start = 0;   // at its '<'
    qsizetype tagEnd = 0;  // after the '>' of its start tag
    qsizetype end = 0;     // after its end tag, or where it was ended
    int parent = -1;       // the element it is in, by index; -1 at the top
};

// The page's start tags in source order (text: the page's bytes in any code page that keeps ASCII
// bytes for ASCII characters, such as UTF-8 and the editor's form).
QList<SourceElement> sourceElements(QByteArrayView text);
// The same from the page's walk (of text).
QList<SourceElement> sourceElements(const markup::Markup &page, QByteArrayView text);

// For each source element, the index of its rendered element, or -1. rendered: the page's elements
// as "name:signature" (a name alone matches by name only). Names compare without case.
QList<int> alignElements(const QList<SourceElement> &source, const QList<QByteArray> &rendered);

class PageMap {
public:
    PageMap() = default;
    // rendered: the page's elements in document order, as the view listed them.
    PageMap(const QByteArray &text, const QList<QByteArray> &rendered);
    // The same from the text's walk made already (the document's snapshot).
    PageMap(const QByteArray &text, std::shared_ptr<const markup::Markup> page, const QList<QByteArray> &rendered);

    // The map of a page patched to text (walked as page), when every element kept its place in
    // the page: the same rendered elements, the source's offsets of the new text.
    PageMap followed(const QByteArray &text, std::shared_ptr<const markup::Markup> page) const;
    // The same when the content of source element `element` was parsed anew in the page: its
    // elements now are the `inside` rendered elements after its own, in order.
    PageMap spliced(const QByteArray &text, std::shared_ptr<const markup::Markup> page, int element, int inside) const;

    bool isEmpty() const { return m_source.isEmpty(); }
    // The text the map is of, and its walk (null for an empty map).
    const QByteArray &text() const { return m_text; }
    const markup::Markup *markup() const { return m_markup.get(); }
    // The rendered element of the innermost element whose start tag or content holds the
    // position (from its '<' to before its end); the nearest enclosing one that was rendered; -1
    // when none. The page as a whole (html, body) is none.
    int renderedAt(qsizetype position) const;
    // Where the start tag of a rendered element is in the source; -1 when it has none.
    qsizetype sourceOf(int rendered) const;

    const QList<SourceElement> &source() const { return m_source; }
    const QList<int> &rendered() const { return m_rendered; }

private:
    void index(qsizetype renderedCount);

    QByteArray m_text;
    std::shared_ptr<const markup::Markup> m_markup;
    QList<SourceElement> m_source;
    QList<int> m_rendered;      // by source element
    QList<qsizetype> m_startOf; // by rendered element
};

} // namespace preview
