#pragma once
// A change of the text made in the page shown, instead of loading it anew, when the result is
// what a load of the new text would show: one text node's data, one element's attributes, one
// style sheet's text, or the content of the smallest element around the change parsed again, in
// place, by the page's own parser. Anything else (the head, scripts, <% %>, a change the map
// cannot place, markup the parser would build differently in place than in a load) is a reload.
//
// The patch is a script for the program's own world. It first checks that the page holds what the
// map says it holds (the old text decoded by the page's parser, the elements where they were
// listed) and changes nothing when it does not: the answer is then false (or null), and the
// page is loaded anew. Text goes to the page as source, and the page's parser decodes it, so
// character references and line ends read exactly as in a load.
#include "preview/PageMap.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace markup {
class Markup;
}

namespace preview {

struct PagePatch {
    enum class Kind {
        Same,    // the page shows the text already
        Reload,  // no patch can be made
        Text,    // one text node
        Tag,     // one element's attributes
        Style,   // one style sheet's text
        Content, // one element's content
    };
    Kind kind = Kind::Reload;
    // To run in the program's world; answers true when done, false or null when not. The answer
    // is also left in the variable `answer`, for a script appended to this one.
    QString script;
    // Content: the source element (of the new text) whose content was replaced, and the names of
    // the elements in it as the page answers them when they are the source's own; and whether
    // the page listed its old ones as the source has them (if not, the map is made anew).
    int element = -1;
    bool listedInOrder = false;
    int inside = 0;
    QString names;
};

// The functions every patch calls, for the program's world of each document: run once the page
// has loaded, before any patch (PreviewOutline runs them with its list of the page's elements). A
// patch in a document without them changes nothing and answers no.
QString patchHelpers();

// The patch that takes the page from the map's text to text (walked as page).
PagePatch planPatch(const PageMap &shown, const QByteArray &text, const markup::Markup &page);

// The same from the text alone (walked here unless walked is given), with the map the page has once the patch is made:
// next is null when there is no patch, or when the page's elements are to be listed anew after
// it. Made off the GUI thread: shown is not changed, and nothing else is touched.
struct PlannedPatch {
    PagePatch patch;
    QByteArray text;
    std::shared_ptr<const PageMap> shown;
    std::shared_ptr<const PageMap> next;
};
// walked: the text's walk when there is one already (the document's snapshot), else null.
PlannedPatch planPatch(std::shared_ptr<const PageMap> shown, const QByteArray &text,
                       std::shared_ptr<const markup::Markup> walked = nullptr);

} // namespace preview
