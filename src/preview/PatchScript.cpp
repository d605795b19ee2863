// The page's side of the patches: the functions they call, run once in each document the
// preview loads (the program's own world, apart from the page's scripts).
#include "preview/PagePatch.h"

namespace preview {

namespace {

// The functions the patches call, defined once for each document in the program's world.
// The listed elements are window.__quilloraElements (PreviewOutline lists them after each load).
const char Helpers[] = R"JS(
window.__quilloraPatch = (function () {
    var list = [];
    // What the page's parser makes of source text: the text of a text node (in an element's
    // content, or rc: in a textarea's), or the attributes of a start tag whose name is cut off.
    function decode(source, rc) {
        if (source === '') return '';
        var t = document.createElement(rc ? 'textarea' : 'template');
        t.innerHTML = source;
        return rc ? t.textContent : t.content.textContent;
    }
    function attributesOf(tail) {
        var t = document.createElement('template');
        t.innerHTML = '<i' + tail;
        var i = t.content.firstChild;
        return i && i.localName === 'i' ? i.attributes : null;
    }
    function listed(k, name) {
        var e = list[k];
        return e && e.isConnected && e.localName === name ? e : null;
    }
    function withList(f) {
        return function () {
            list = window.__quilloraElements || [];
            return f.apply(null, arguments);
        };
    }
    return {
        // The text node that the source's text run stands for: parent p, after the listed
        // element a (or first, for -1) and the comments and text nodes of shape; next is the
        // element expected after it (-1: none) when the run was empty.
        text: withList(function (P, parentName, A, shape, next, before, after, rc) {
            var p = listed(P, parentName), n;
            if (!p) return false;
            if (A < 0) n = p.firstChild;
            else {
                var a = list[A];
                if (!a || a.parentNode !== p) return false;
                n = a.nextSibling;
            }
            for (var i = 0; i < shape.length; i++) {
                if (!n || n.nodeType !== (shape[i] === 'c' ? 8 : 3)) return false;
                n = n.nextSibling;
            }
            var was = decode(before, rc), now = decode(after, rc);
            if (was === '') {
                if (n !== (next < 0 ? null : list[next]) || (n && n.parentNode !== p)) return false;
                if (now !== '') p.insertBefore(document.createTextNode(now), n);
                return true;
            }
            if (!n || n.nodeType !== 3 || n.data !== was || (n.nextSibling && n.nextSibling.nodeType === 3)) return false;
            if (now === '') n.remove();
            else n.data = now;
            return true;
        }),
        tag: withList(function (E, name, before, after) {
            var e = listed(E, name), was = attributesOf(before), now = attributesOf(after), k;
            if (!e || !was || !now || was.length !== e.attributes.length) return false;
            for (k = 0; k < was.length; k++)
                if (e.getAttribute(was[k].name) !== was[k].value) return false;
            var kept = [];
            for (k = 0; k < was.length; k++)
                if (now.getNamedItem(was[k].name)) kept.push(was[k].name);
            var inOrder = kept.length <= now.length;
            for (k = 0; k < kept.length && inOrder; k++) inOrder = now[k].name === kept[k];
            for (k = e.attributes.length - 1; k >= 0; k--)
                if (!inOrder || !now.getNamedItem(e.attributes[k].name)) e.removeAttribute(e.attributes[k].name);
            for (k = 0; k < now.length; k++)
                if (e.getAttribute(now[k].name) !== now[k].value) e.setAttribute(now[k].name, now[k].value);
            return true;
        }),
        style: withList(function (E, before, after) {
            var e = listed(E, 'style');
            if (!e || e.textContent !== before) return false;
            e.textContent = after;
            return true;
        }),
        // The content of listed element E (whose elements are listed after it, none a script)
        // parsed anew in place; the list follows. Answers the names of its elements now.
        content: withList(function (E, name, source) {
            var e = listed(E, name);
            if (!e) return null;
            var inside = e.getElementsByTagName('*'), count = inside.length;
            for (var i = 0; i < count; i++)
                if (list[E + 1 + i] !== inside[i] || inside[i].localName === 'script') return null;
            e.innerHTML = source;
            var now = Array.prototype.slice.call(e.getElementsByTagName('*'));
            Array.prototype.splice.apply(list, [E + 1, count].concat(now));
            return now.map(function (x) { return x.localName; }).join(' ');
        })
    };
})();
)JS";

} // namespace

// The script sets window.__quilloraPatch to an object with four functions: text, tag, style and
// content. Each call reads window.__quilloraElements afresh, so that list may be set before or
// after this script runs, and running the script again loses no state. An element is named by its
// index in that list, so the indexes must match the map's. That is why content splices the same
// array in place: with E = 4 and three old elements inside, entries 5 to 7 go, and if the new
// source makes five, they take 5 to 9 and the former entry 8 becomes 10.
QString patchHelpers()
{
    // Latin-1 turns each byte into one character, so the script's text has to stay within ASCII:
    // an accented letter saved as two UTF-8 bytes, in a string or a name, would reach the page as
    // two wrong characters. Write such a character as a JavaScript escape instead. The raw literal
    // also ends at the first closing parenthesis followed by JS and a double quote, so the script
    // can't contain that sequence. Each call builds a new string, which the caller may extend, for
    // example with the script that sets the element list, without changing the constant.
    return QString::fromLatin1(Helpers);
}

} // namespace preview
