#!/usr/bin/env python3
"""Writes src/vocabulary/VocabularyData.cpp, the HTML and CSS names offered for completion.

Sources, both CC0 and installed by the Debian packages named in brackets:
  - MDN's browser compatibility data [node-mdn-browser-compat-data]: the HTML elements, their
    attributes and the global attributes, each with its deprecated flag; attribute values where
    the data names them as sub-features (input type_*, link rel, meta http-equiv, iframe
    sandbox-allow-*, ...); CSS properties' deprecated flags;
  - MDN's CSS data [node-mdn-data]: the CSS properties and the bare keywords of their `syntax`,
    following <type> references into syntaxes.json up to two levels and <'property'> references
    to that property's keywords.
The fixed values of the well-known enumerated attributes, the attributes the compatibility
data leaves out (legacy ones old pages use, the event handlers, current ones it has not caught
up with), WAI-ARIA 1.2's states, properties and roles, the CSS properties no longer in CSS and
the void elements are written below. The character references offered are the program's own:
the 特殊字符 toolbar page of src/snippets/Snippets.h; HTML's whole table of named references,
which a value's decoding reads, is Python's html.entities.html5.

Names are ranked by their use: the start tags, attributes and CSS declarations of the pages
under tests/ and dat/ are counted here, and the counts are written beside the names.

Python 3 standard library only. Run from anywhere:
    python3 tools/gen_vocabulary.py [--bcd DIR] [--mdn-data DIR] [--output FILE]
"""

import argparse
import html
import html.entities
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BCD_DIR = "/usr/share/nodejs/@mdn/browser-compat-data"
MDN_DATA_DIR = "/usr/share/nodejs/mdn-data"

# The elements whose start tag has no end tag (the HTML parser's list, legacy ones included).
VOID_ELEMENTS = {
    "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
    "keygen", "link", "meta", "param", "source", "track", "wbr",
}

# Elements the compatibility data has no entry for under html/: name -> deprecated.
EXTRA_ELEMENTS = {"basefont": True, "math": False, "svg": False}

# The states and properties of WAI-ARIA 1.2 (aria-dropeffect and aria-grabbed are deprecated there).
ARIA_ATTRIBUTES = [
    "activedescendant", "atomic", "autocomplete", "busy", "checked", "colcount", "colindex", "colspan",
    "controls", "current", "describedby", "details", "disabled", "dropeffect", "errormessage", "expanded",
    "flowto", "grabbed", "haspopup", "hidden", "invalid", "keyshortcuts", "label", "labelledby", "level",
    "live", "modal", "multiline", "multiselectable", "orientation", "owns", "placeholder", "posinset",
    "pressed", "readonly", "relevant", "required", "roledescription", "rowcount", "rowindex", "rowspan",
    "selected", "setsize", "sort", "valuemax", "valuemin", "valuenow", "valuetext",
]
ARIA_DEPRECATED = {"dropeffect", "grabbed"}
# The values of the ARIA attributes that take tokens, true/false included.
ARIA_TRUE_FALSE = ["true", "false"]
ARIA_TRISTATE = ["true", "false", "mixed", "undefined"]
ARIA_TRUE_FALSE_UNDEFINED = ["true", "false", "undefined"]
ARIA_VALUES = {
    "atomic": ARIA_TRUE_FALSE, "busy": ARIA_TRUE_FALSE, "disabled": ARIA_TRUE_FALSE, "modal": ARIA_TRUE_FALSE,
    "multiline": ARIA_TRUE_FALSE, "multiselectable": ARIA_TRUE_FALSE, "readonly": ARIA_TRUE_FALSE,
    "required": ARIA_TRUE_FALSE, "checked": ARIA_TRISTATE, "pressed": ARIA_TRISTATE,
    "expanded": ARIA_TRUE_FALSE_UNDEFINED, "grabbed": ARIA_TRUE_FALSE_UNDEFINED,
    "hidden": ARIA_TRUE_FALSE_UNDEFINED, "selected": ARIA_TRUE_FALSE_UNDEFINED,
    "autocomplete": ["inline", "list", "both", "none"],
    "current": ["page", "step", "location", "date", "time", "true", "false"],
    "dropeffect": ["copy", "execute", "link", "move", "none", "popup"],
    "haspopup": ["false", "true", "menu", "listbox", "tree", "grid", "dialog"],
    "invalid": ["grammar", "false", "spelling", "true"],
    "live": ["assertive", "off", "polite"],
    "orientation": ["horizontal", "vertical", "undefined"],
    "relevant": ["additions", "all", "removals", "text"],
    "sort": ["ascending", "descending", "none", "other"],
}
# The roles of WAI-ARIA 1.2 an author may write (the abstract ones left out).
ARIA_ROLES = [
    "alert", "alertdialog", "application", "article", "banner", "blockquote", "button", "caption", "cell",
    "checkbox", "code", "columnheader", "combobox", "complementary", "contentinfo", "definition", "deletion",
    "dialog", "directory", "document", "emphasis", "feed", "figure", "form", "generic", "grid", "gridcell",
    "group", "heading", "img", "insertion", "link", "list", "listbox", "listitem", "log", "main", "marquee",
    "math", "menu", "menubar", "menuitem", "menuitemcheckbox", "menuitemradio", "meter", "navigation", "none",
    "note", "option", "paragraph", "presentation", "progressbar", "radio", "radiogroup", "region", "row",
    "rowgroup", "rowheader", "scrollbar", "search", "searchbox", "separator", "slider", "spinbutton", "status",
    "strong", "subscript", "superscript", "switch", "tab", "table", "tablist", "tabpanel", "term", "textbox",
    "time", "timer", "toolbar", "tooltip", "tree", "treegrid", "treeitem",
]

# The event handler content attributes of every HTML element (the HTML standard's global ones,
# with the pointer events), and those of the window that body and frameset carry.
GLOBAL_EVENT_HANDLERS = [
    "onabort", "onauxclick", "onbeforeinput", "onbeforematch", "onbeforetoggle", "onblur", "oncancel",
    "oncanplay", "oncanplaythrough", "onchange", "onclick", "onclose", "oncontextlost", "oncontextmenu",
    "oncontextrestored", "oncopy", "oncuechange", "oncut", "ondblclick", "ondrag", "ondragend", "ondragenter",
    "ondragleave", "ondragover", "ondragstart", "ondrop", "ondurationchange", "onemptied", "onended",
    "onerror", "onfocus", "onfocusin", "onfocusout", "onformdata", "oninput", "oninvalid", "onkeydown",
    "onkeypress", "onkeyup", "onload", "onloadeddata", "onloadedmetadata", "onloadstart", "onmousedown",
    "onmouseenter", "onmouseleave", "onmousemove", "onmouseout", "onmouseover", "onmouseup", "onpaste",
    "onpause", "onplay", "onplaying", "onpointercancel", "onpointerdown", "onpointerenter", "onpointerleave",
    "onpointermove", "onpointerout", "onpointerover", "onpointerup", "onprogress", "onratechange", "onreset",
    "onresize", "onscroll", "onscrollend", "onsecuritypolicyviolation", "onseeked", "onseeking", "onselect",
    "onslotchange", "onstalled", "onsubmit", "onsuspend", "ontimeupdate", "ontoggle", "ontransitionend",
    "onanimationstart", "onanimationend", "onanimationiteration", "onvolumechange", "onwaiting", "onwheel",
]
WINDOW_EVENT_HANDLERS = [
    "onafterprint", "onbeforeprint", "onbeforeunload", "onhashchange", "onlanguagechange", "onmessage",
    "onmessageerror", "onoffline", "ononline", "onpagehide", "onpageshow", "onpopstate",
    "onrejectionhandled", "onstorage", "onunhandledrejection", "onunload",
]

# Attributes the compatibility data leaves out: (element, name, deprecated); element "" is global.
EXTRA_ATTRIBUTES = [
    ("input", "type", False), ("input", "value", False), ("input", "size", False),
    ("input", "required", False), ("input", "autocomplete", False), ("input", "height", False),
    ("input", "width", False), ("menu", "type", True),
    ("p", "align", True), ("h1", "align", True), ("h2", "align", True), ("h3", "align", True),
    ("h4", "align", True), ("h5", "align", True), ("h6", "align", True),
    ("table", "background", True), ("table", "height", True), ("table", "bordercolor", True),
    ("td", "background", True), ("td", "height", True), ("td", "bordercolor", True),
    ("th", "background", True), ("th", "height", True), ("tr", "bordercolor", True),
    ("tr", "height", True), ("script", "charset", True), ("script", "event", True),
    ("script", "for", True), ("bgsound", "src", True), ("bgsound", "loop", True),
    ("bgsound", "balance", True), ("bgsound", "volume", True),
    ("basefont", "color", True), ("basefont", "face", True), ("basefont", "size", True),
    ("body", "marginheight", True), ("body", "marginwidth", True),
    ("svg", "width", False), ("svg", "height", False), ("svg", "viewBox", False),
    ("svg", "xmlns", False), ("math", "display", False), ("math", "xmlns", False),
    ("td", "nowrap", True), ("th", "nowrap", True),
    # Current attributes the compatibility data of this release has not caught up with.
    ("", "popover", False), ("button", "popovertarget", False), ("button", "popovertargetaction", False),
    ("input", "popovertarget", False), ("input", "popovertargetaction", False), ("", "role", False),
    ("", "virtualkeyboardpolicy", False), ("link", "blocking", False), ("script", "blocking", False),
    ("style", "blocking", False), ("template", "shadowrootmode", False), ("img", "elementtiming", False),
    ("dialog", "closedby", False),
] + [("", "aria-" + name, name in ARIA_DEPRECATED) for name in ARIA_ATTRIBUTES] + [
    ("", handler, False) for handler in GLOBAL_EVENT_HANDLERS] + [
    (element, handler, False) for element in ("body", "frameset") for handler in WINDOW_EVENT_HANDLERS]

# Sub-features of an attribute that are behaviours, not values.
NOT_VALUES = {"caret", "events", "typing", "multi-line-support"}

TARGETS = ["_blank", "_self", "_parent", "_top"]
ENCTYPES = ["application/x-www-form-urlencoded", "multipart/form-data", "text/plain"]
METHODS = ["get", "post", "dialog"]
REL = ["alternate", "author", "bookmark", "external", "help", "license", "next", "nofollow",
       "noopener", "noreferrer", "prev", "search", "tag"]
LINK_REL = ["stylesheet", "icon", "shortcut", "alternate", "canonical", "author", "help", "license",
            "next", "prev", "search", "preload", "prefetch", "preconnect", "dns-prefetch",
            "modulepreload", "manifest", "apple-touch-icon"]
ALIGN_BLOCK = ["left", "center", "right", "justify"]
ALIGN_CELL = ["left", "center", "right", "justify", "char"]
ALIGN_OBJECT = ["top", "middle", "bottom", "left", "right", "baseline", "absmiddle", "absbottom",
                "texttop"]
VALIGN = ["top", "middle", "bottom", "baseline"]
LIST_TYPES = ["1", "a", "A", "i", "I"]
BULLET_TYPES = ["disc", "circle", "square"]
REFERRER_POLICIES = ["no-referrer", "no-referrer-when-downgrade", "origin", "origin-when-cross-origin",
                     "same-origin", "strict-origin", "strict-origin-when-cross-origin", "unsafe-url"]
YES_NO = ["yes", "no", "auto"]
TRUE_FALSE = ["true", "false"]

# The fixed values of enumerated attributes: (element, attribute) -> values, in the order they
# are offered. Element "*" is any element with no row of its own for that attribute.
HAND_VALUES = {
    ("*", "align"): ALIGN_BLOCK,
    ("*", "valign"): VALIGN,
    ("*", "dir"): ["ltr", "rtl", "auto"],
    ("*", "autocomplete"): ["on", "off"],
    ("*", "crossorigin"): ["anonymous", "use-credentials"],
    ("*", "referrerpolicy"): REFERRER_POLICIES,
    ("*", "loading"): ["lazy", "eager"],
    ("*", "decoding"): ["sync", "async", "auto"],
    ("*", "fetchpriority"): ["high", "low", "auto"],
    ("*", "contenteditable"): TRUE_FALSE + ["plaintext-only"],
    ("*", "draggable"): TRUE_FALSE,
    ("*", "spellcheck"): TRUE_FALSE,
    ("*", "translate"): ["yes", "no"],
    ("*", "hidden"): ["hidden", "until-found"],
    ("*", "inputmode"): ["none", "text", "decimal", "numeric", "tel", "search", "email", "url"],
    ("*", "enterkeyhint"): ["enter", "done", "go", "next", "previous", "search", "send"],
    ("*", "autocapitalize"): ["off", "none", "on", "sentences", "words", "characters"],
    ("*", "preload"): ["none", "metadata", "auto"],
    ("*", "shape"): ["rect", "circle", "poly", "default"],
    ("*", "scrolling"): YES_NO,
    ("*", "frameborder"): ["0", "1"],
    ("*", "frame"): ["void", "above", "below", "hsides", "lhs", "rhs", "vsides", "box", "border"],
    ("*", "rules"): ["none", "groups", "rows", "cols", "all"],
    ("*", "scope"): ["row", "col", "rowgroup", "colgroup"],
    ("*", "wrap"): ["soft", "hard", "off"],
    ("*", "method"): METHODS,
    ("*", "formmethod"): METHODS,
    ("*", "enctype"): ENCTYPES,
    ("*", "formenctype"): ENCTYPES,
    ("*", "formtarget"): TARGETS,
    ("a", "target"): TARGETS,
    ("area", "target"): TARGETS,
    ("base", "target"): TARGETS,
    ("form", "target"): TARGETS,
    ("a", "rel"): REL,
    ("area", "rel"): REL,
    ("form", "rel"): REL,
    ("link", "rel"): LINK_REL,
    ("link", "type"): ["text/css"],
    ("link", "as"): ["script", "style", "font", "image", "fetch", "document"],
    ("style", "type"): ["text/css"],
    ("script", "type"): ["text/javascript", "module", "importmap", "text/vbscript"],
    ("script", "language"): ["JavaScript", "VBScript", "JScript"],
    ("button", "type"): ["submit", "reset", "button"],
    ("input", "type"): ["text", "password", "checkbox", "radio", "submit", "reset", "button",
                        "hidden", "file", "image"],
    ("input", "autocomplete"): ["on", "off", "name", "email", "username", "current-password",
                                "new-password", "tel", "url"],
    ("img", "align"): ALIGN_OBJECT,
    ("input", "align"): ALIGN_OBJECT,
    ("iframe", "align"): ALIGN_OBJECT,
    ("object", "align"): ALIGN_OBJECT,
    ("embed", "align"): ALIGN_OBJECT,
    ("applet", "align"): ALIGN_OBJECT,
    ("caption", "align"): ["top", "bottom", "left", "right"],
    ("table", "align"): ["left", "center", "right"],
    ("hr", "align"): ["left", "center", "right"],
    ("td", "align"): ALIGN_CELL,
    ("th", "align"): ALIGN_CELL,
    ("tr", "align"): ALIGN_CELL,
    ("col", "align"): ALIGN_CELL,
    ("colgroup", "align"): ALIGN_CELL,
    ("tbody", "align"): ALIGN_CELL,
    ("thead", "align"): ALIGN_CELL,
    ("tfoot", "align"): ALIGN_CELL,
    ("ol", "type"): LIST_TYPES,
    ("ul", "type"): BULLET_TYPES,
    ("li", "type"): LIST_TYPES + BULLET_TYPES,
    ("iframe", "sandbox"): ["allow-forms", "allow-scripts", "allow-same-origin", "allow-popups",
                            "allow-top-navigation", "allow-modals", "allow-downloads",
                            "allow-pointer-lock", "allow-orientation-lock"],
    ("track", "kind"): ["subtitles", "captions", "descriptions", "chapters", "metadata"],
    ("marquee", "behavior"): ["scroll", "slide", "alternate"],
    ("marquee", "direction"): ["left", "right", "up", "down"],
    ("meta", "charset"): ["utf-8", "gb2312", "gbk", "gb18030", "big5"],
    ("meta", "http-equiv"): ["content-type", "refresh", "content-language", "x-ua-compatible",
                             "expires", "pragma", "cache-control"],
    ("meta", "name"): ["viewport", "description", "keywords", "author", "generator", "robots"],
    ("textarea", "wrap"): ["soft", "hard", "off"],
    ("th", "scope"): ["row", "col", "rowgroup", "colgroup"],
    ("*", "popover"): ["auto", "manual"],
    ("*", "popovertargetaction"): ["toggle", "show", "hide"],
    ("*", "virtualkeyboardpolicy"): ["auto", "manual"],
    ("*", "blocking"): ["render"],
    ("template", "shadowrootmode"): ["open", "closed"],
    ("dialog", "closedby"): ["any", "closerequest", "none"],
    ("*", "role"): ARIA_ROLES,
}
HAND_VALUES.update({("*", "aria-" + name): values for name, values in ARIA_VALUES.items()})

CSS_WIDE_KEYWORDS = ["inherit", "initial", "unset", "revert"]

# Keywords a syntax reaches only through <custom-ident>: the predefined counter styles.
COUNTER_STYLES = ["disc", "circle", "square", "decimal", "decimal-leading-zero", "lower-roman", "upper-roman",
                  "lower-alpha", "upper-alpha", "lower-latin", "upper-latin", "lower-greek", "cjk-ideographic",
                  "simp-chinese-informal", "trad-chinese-informal", "disclosure-open", "disclosure-closed"]
CSS_EXTRA_VALUES = {"list-style-type": COUNTER_STYLES, "list-style": COUNTER_STYLES}
CSS_REFERENCE_LEVELS = 2

# Properties no longer in CSS (or renamed) that MDN's data of this release still has as standard.
CSS_OBSOLETE = {"font-stretch", "page-break-after", "page-break-before", "page-break-inside", "-moz-user-focus"}

CHARACTER_SECTION = "// Toolbar page 特殊字符"

# The pages whose use of names ranks them: the fixtures and the effects library.
CORPUS_FOLDERS = ["tests", "dat"]
CORPUS_SUFFIXES = (".htm", ".html", ".asp", ".shtml", ".css")
START_TAG = re.compile(rb"<([A-Za-z][A-Za-z0-9-]*)((?:[^<>\"']|\"[^\"]*\"|'[^']*')*)>")
ATTRIBUTE = re.compile(rb"([^\s\"'<>/=]+)(?:\s*=\s*(?:\"[^\"]*\"|'[^']*'|[^\s\"'=<>`]+))?")
STYLE_BLOCK = re.compile(rb"<style[^>]*>(.*?)</style", re.S | re.I)
STYLE_ATTRIBUTE = re.compile(rb"\sstyle\s*=\s*(?:\"([^\"]*)\"|'([^']*)')", re.I)
DECLARATION = re.compile(rb"(?:^|[{;\s])(-?[A-Za-z][A-Za-z-]*)\s*:")


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def deprecated(node):
    return bool(node.get("__compat", {}).get("status", {}).get("deprecated", False))


def features(node):
    return [(k, v) for k, v in node.items() if k != "__compat"]


def merge(into, tree):
    for key, value in tree.items():
        if isinstance(value, dict) and isinstance(into.get(key), dict):
            merge(into[key], value)
        else:
            into[key] = value


def load_bcd(directory):
    """The html and css trees, from data.json or from the one-file-per-feature layout."""
    single = os.path.join(directory, "data.json")
    if os.path.exists(single):
        data = load_json(single)
        return data["html"], data["css"], data.get("__meta", {}).get("version")
    data = {}
    for top in ("html", "css"):
        for folder, subfolders, files in os.walk(os.path.join(directory, top), followlinks=True):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(".json"):
                    merge(data, load_json(os.path.join(folder, name)))
    return data["html"], data["css"], None


def attributes_of(element, node, attributes, values):
    """Adds element's attributes (element "" for the globals) and the values its sub-features name."""
    for key, sub in features(node):
        if element == "input" and key.startswith("type_"):
            values.setdefault((element, "type"), {})[key[len("type_"):]] = deprecated(sub)
        elif element == "iframe" and key.startswith("sandbox-"):
            values.setdefault((element, "sandbox"), {})[key[len("sandbox-"):]] = deprecated(sub)
        elif "_" in key:
            continue  # a behaviour of the element, not an attribute
        else:
            attributes[(element, key)] = deprecated(sub)
            for value, feature in features(sub):
                if value.endswith("_value"):
                    value = value[:-len("_value")]
                if "_" in value or value in NOT_VALUES:
                    continue
                values.setdefault(("*" if element == "" else element, key), {})[value] = deprecated(feature)


def html_tables(bcd_html):
    elements = {}
    attributes = {}
    derived = {}  # (element, attribute) -> {value: deprecated}
    for name, node in bcd_html["elements"].items():
        elements[name] = deprecated(node)
        attributes_of(name, node, attributes, derived)
    attributes_of("", bcd_html["global_attributes"], attributes, derived)
    for name, old in EXTRA_ELEMENTS.items():
        elements.setdefault(name, old)
    for element, name, old in EXTRA_ATTRIBUTES:
        attributes.setdefault((element, name), old)

    values = {}
    for key in sorted(set(HAND_VALUES) | set(derived)):
        listed = list(HAND_VALUES.get(key, []))
        flags = dict.fromkeys(listed, False)
        for value in sorted(derived.get(key, {})):
            if value not in flags:
                listed.append(value)
            flags[value] = derived[key][value]
        values[key] = [(value, flags[value]) for value in listed]
    return elements, attributes, values


TOKEN = re.compile(r"<'([^']+)'>|<([^>]+)>|'[^']*'|([A-Za-z-][A-Za-z0-9-]*)(\()?|(\()|(\))")


class CssKeywords:
    """The bare keywords a property's syntax accepts."""

    def __init__(self, properties, syntaxes):
        self.properties = properties
        self.syntaxes = syntaxes
        self.done = {}
        self.busy = set()

    def of_property(self, name):
        if name in self.done:
            return self.done[name]
        if name in self.busy or name not in self.properties:
            return []
        self.busy.add(name)
        found = []
        self.collect(self.properties[name].get("syntax", ""), 0, found, set())
        self.busy.discard(name)
        self.done[name] = found
        return found

    def collect(self, syntax, level, found, seen):
        depth = 0  # inside a function's parentheses: its arguments are not values of their own
        for m in TOKEN.finditer(syntax):
            prop, ref, ident, call, opening, closing = m.groups()
            if opening or call:
                depth += 1
            elif closing:
                depth = max(0, depth - 1)
            elif depth:
                continue
            elif prop:
                for word in self.of_property(prop):
                    if word not in found:
                        found.append(word)
            elif ref:
                ref = ref.split(" ")[0]
                if ref.endswith("()") or ref in seen or level >= CSS_REFERENCE_LEVELS or ref not in self.syntaxes:
                    continue
                seen.add(ref)
                self.collect(self.syntaxes[ref]["syntax"], level + 1, found, seen)
            elif ident and ident not in found:
                found.append(ident)


def css_tables(mdn_dir, bcd_css):
    properties = load_json(os.path.join(mdn_dir, "css", "properties.json"))
    syntaxes = load_json(os.path.join(mdn_dir, "css", "syntaxes.json"))
    notes = {}
    l10n = os.path.join(mdn_dir, "l10n", "css.json")
    if os.path.exists(l10n):
        texts = load_json(l10n)
        for name in properties:
            text = texts.get(name, {}).get("zh-CN")
            if text:
                notes[name] = re.sub(r"<[^>]+>|\{\{[^}]*\}\}", "", text).strip()
    keywords = CssKeywords(properties, syntaxes)
    bcd_properties = bcd_css.get("properties", {})
    rows = []
    for name in sorted(properties):
        if "*" in name:
            continue  # a pattern ("--*", the custom properties), not a name to write
        old = (properties[name].get("status") == "obsolete" or deprecated(bcd_properties.get(name, {})) or
               name in CSS_OBSOLETE)
        words = [w for w in keywords.of_property(name) if w not in CSS_WIDE_KEYWORDS]
        words += [w for w in CSS_EXTRA_VALUES.get(name, []) if w not in words]
        rows.append((name, old, notes.get(name, ""), words))
    return rows


def character_references(snippets_header):
    """The references of the 特殊字符 toolbar page, with the character each stands for."""
    refs = []
    with open(snippets_header, encoding="utf-8") as f:
        inside = False
        for line in f:
            if line.startswith(CHARACTER_SECTION):
                inside = True
            elif inside and not line.strip():
                break
            elif inside:
                refs += re.findall(r'"(&#?[A-Za-z0-9]+;)"', line)
    return sorted((ref, html.unescape(ref)) for ref in refs)


class Uses:
    """How often the pages of the corpus use each element, attribute (on its element and on any)
    and CSS property."""

    def __init__(self, root):
        self.elements = {}
        self.attributes = {}  # (element, name) and ("", name)
        self.properties = {}
        self.pages = 0
        for folder in CORPUS_FOLDERS:
            for top, subfolders, files in os.walk(os.path.join(root, folder)):
                subfolders.sort()
                for name in sorted(files):
                    if name.lower().endswith(CORPUS_SUFFIXES):
                        with open(os.path.join(top, name), "rb") as f:
                            self.count(f.read(), name.lower().endswith(".css"))
                        self.pages += 1

    @staticmethod
    def add(table, key):
        table[key] = table.get(key, 0) + 1

    def count(self, page, css):
        if css:
            self.count_css(page)
            return
        for m in START_TAG.finditer(page):
            element = m.group(1).decode("ascii").lower()
            self.add(self.elements, element)
            for a in ATTRIBUTE.finditer(m.group(2)):
                name = a.group(1).decode("latin-1").lower()
                self.add(self.attributes, (element, name))
                self.add(self.attributes, ("", name))
        for m in STYLE_BLOCK.finditer(page):
            self.count_css(m.group(1))
        for m in STYLE_ATTRIBUTE.finditer(page):
            self.count_css(m.group(1) or m.group(2) or b"")

    def count_css(self, text):
        for m in DECLARATION.finditer(text):
            self.add(self.properties, m.group(1).decode("ascii").lower())


def debian_version(package, fallback):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], capture_output=True, text=True,
                             check=True).stdout.strip()
        return out or fallback
    except (OSError, subprocess.CalledProcessError):
        return fallback


def c_string(text):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        elif ord(ch) < 0x20:
            out.append("\\%03o" % ord(ch))  # octal: a following hex digit is no part of it
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def flag(value):
    return "true" if value else "false"


def attribute_uses(uses, elements, attributes):
    """The counted uses of the known attributes: (element, name) on that element, ("", name) anywhere."""
    known = {name for (_, name) in attributes}
    rows = {}
    for (element, name), count in uses.attributes.items():
        if name not in known:
            continue
        if element == "" or (element in elements and ((element, name) in attributes or ("", name) in attributes)):
            rows[(element, name)] = count
    return rows


def named_references():
    """HTML's named references as written after the '&', with the characters they stand for."""
    return sorted((name.encode("ascii"), text) for name, text in html.entities.html5.items())


def write(output, versions, elements, attributes, values, css, refs, uses):
    lines = [
        "// Generated by tools/gen_vocabulary.py from MDN's data as the Debian packages ship it:",
        "// node-mdn-browser-compat-data %s and node-mdn-data %s, both CC0-1.0." % versions,
        "// Do not edit; regenerate with: python3 tools/gen_vocabulary.py",
        '#include "vocabulary/VocabularyData.h"',
        "",
        "#include <iterator>",
        "",
        "namespace vocabulary::data {",
        "",
        "namespace {",
        "",
        "// clang-format off",
        "const Element elementRows[] = {",
    ]
    for name in sorted(elements):
        lines.append("    {%s, %s, %s, %d}," % (c_string(name), flag(elements[name]), flag(name in VOID_ELEMENTS),
                                                uses.elements.get(name, 0)))
    lines += ["};", "", "const Attribute attributeRows[] = {"]
    for (element, name) in sorted(attributes):
        lines.append("    {%s, %s, %s}," % (c_string(element), c_string(name), flag(attributes[(element, name)])))
    lines += ["};", "", "// Uses in the %d pages under %s, by element (\"\" for any)." % (uses.pages, " and ".join(
        folder + "/" for folder in CORPUS_FOLDERS)), "const AttributeUse attributeUseRows[] = {"]
    for (element, name), count in sorted(attribute_uses(uses, elements, attributes).items()):
        lines.append("    {%s, %s, %d}," % (c_string(element), c_string(name), count))
    lines += ["};", "", "const Value valueRows[] = {"]
    for (element, attribute) in sorted(values):
        for value, old in values[(element, attribute)]:
            lines.append("    {%s, %s, %s, %s}," % (c_string(element), c_string(attribute), c_string(value), flag(old)))
    lines += ["};", "", "const CssProperty cssPropertyRows[] = {"]
    for name, old, note, _ in css:
        lines.append("    {%s, %s, %s, %d}," % (c_string(name), flag(old), c_string(note), uses.properties.get(name, 0)))
    lines += ["};", "", "const CssValue cssValueRows[] = {"]
    for name, _, _, words in css:
        for word in words:
            lines.append("    {%s, %s}," % (c_string(name), c_string(word)))
    lines += ["};", "", "const char *const cssWideKeywordRows[] = {"]
    lines += ["    %s," % c_string(word) for word in CSS_WIDE_KEYWORDS]
    lines += ["};", "", "const CharacterReference characterReferenceRows[] = {"]
    lines += ["    {%s, %s}," % (c_string(ref), c_string(ch)) for ref, ch in refs]
    lines += ["};", "", "const NamedReference namedReferenceRows[] = {"]
    lines += ["    {%s, %s}," % (c_string(name.decode("ascii")), c_string(text)) for name, text in named_references()]
    lines += ["};", "// clang-format on", "", "} // namespace", ""]
    for function, table, kind in [
        ("elements", "elementRows", "Element"),
        ("attributes", "attributeRows", "Attribute"),
        ("attributeUses", "attributeUseRows", "AttributeUse"),
        ("values", "valueRows", "Value"),
        ("cssProperties", "cssPropertyRows", "CssProperty"),
        ("cssValues", "cssValueRows", "CssValue"),
        ("cssWideKeywords", "cssWideKeywordRows", "const char *const"),
        ("characterReferences", "characterReferenceRows", "CharacterReference"),
        ("namedReferences", "namedReferenceRows", "NamedReference"),
    ]:
        element_type = kind if kind.startswith("const ") else "const " + kind
        lines += [
            "std::span<%s> %s()" % (element_type, function),
            "{",
            "    return {%s, std::size(%s)};" % (table, table),
            "}",
            "",
        ]
    lines.append("} // namespace vocabulary::data")
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bcd", default=BCD_DIR, help="node-mdn-browser-compat-data's folder")
    parser.add_argument("--mdn-data", default=MDN_DATA_DIR, help="node-mdn-data's folder")
    parser.add_argument("--output", default=os.path.join(ROOT, "src", "vocabulary", "VocabularyData.cpp"))
    args = parser.parse_args()

    bcd_html, bcd_css, bcd_version = load_bcd(args.bcd)
    bcd_version = load_json(os.path.join(args.bcd, "package.json")).get("version", bcd_version)
    mdn_version = load_json(os.path.join(args.mdn_data, "package.json")).get("version")
    versions = (debian_version("node-mdn-browser-compat-data", bcd_version),
                debian_version("node-mdn-data", mdn_version))

    elements, attributes, values = html_tables(bcd_html)
    css = css_tables(args.mdn_data, bcd_css)
    refs = character_references(os.path.join(ROOT, "src", "snippets", "Snippets.h"))
    uses = Uses(ROOT)
    write(args.output, versions, elements, attributes, values, css, refs, uses)
    print("%s: %d elements, %d attributes, %d attribute values, %d CSS properties, %d CSS values, "
          "%d character references" % (os.path.relpath(args.output), len(elements), len(attributes),
                                       sum(len(v) for v in values.values()), len(css),
                                       sum(len(c[3]) for c in css), len(refs)), file=sys.stderr)


if __name__ == "__main__":
    main()
