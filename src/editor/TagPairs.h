#pragma once
// Tag pairs in the editor, apart from the widget: which tag holds the caret and which is its
// partner (from the page's markup), and a tag name being typed in followed through the edits, so
// that its partner's name can follow it. Offsets are in the editor's form of the text,
// where every ASCII byte is where it is in the document.
#include "markup/Markup.h"

#include <QByteArray>

namespace editor {

// The tag holding an offset and its partner.
struct TagPair {
    markup::Span tag;         // from its '<' to after its '>'; null when the offset is in no tag
    markup::Span name;        // its name
    markup::Span partner;     // the partner tag; null when it has none (a void element, an
                              // implied end, an end tag that ends nothing)
    markup::Span partnerName; // the partner's name

    bool hasPartner() const { return !partner.isNull(); }
};

// The tag whose bytes hold the caret at offset: the tag after the caret, else the one before it
// (a caret just behind a '>' is still at that tag). Tags inside comments, <% %> blocks and
// raw text are no tags.
TagPair tagPairAt(const markup::Markup &page, qsizetype offset);

// A tag name being edited and its partner's name, moved along with every edit made while it is
// followed. An edit inside the name (or at either end of it) grows or shrinks it; an edit that
// reaches outside it, or touches the partner's name, ends the following.
class FollowedName {
public:
    void follow(const TagPair &pair);
    void stop() { m_following = false; }
    bool following() const { return m_following; }
    // Whether offset is in the followed name or at one of its ends.
    bool holds(qsizetype offset) const { return m_following && offset >= m_name.start && offset <= m_name.end; }

    // An edit about to be made: length bytes inserted at position, or [position, +length)
    // deleted. True when it is inside the name.
    bool edit(bool insert, qsizetype position, qsizetype length);
    // The partner's name has been replaced by one of newLength bytes.
    void partnerRenamed(qsizetype newLength);
    // The name and the partner's name where they are now.
    markup::Span name() const { return m_name; }
    markup::Span partnerName() const { return m_partnerName; }

private:
    markup::Span m_name;
    markup::Span m_partnerName;
    bool m_following = false;
};

// What an edited name says the partner's name is to become: the letters, digits and '-', '_',
// ':', '.' it starts with. Empty when the name no longer starts with one (nothing to rename to);
// whole is false when something else follows them (the name has ended: "div class").
struct NameReading {
    QByteArray name;
    bool whole = true;
};
NameReading readTagName(QByteArrayView edited);

} // namespace editor
