#pragma once
// Quirks mode, as a browser's tree builder decides it from the page's doctype.
#include <QByteArrayView>

namespace markup {

// Whether a doctype (its bytes from "<!" to before its '>') puts the page in quirks mode: a name
// other than html, a public identifier of the old DTDs, or one of HTML 4.01 Transitional or
// Frameset without a system identifier. A page without a doctype is in quirks mode too.
bool quirksDoctype(QByteArrayView doctype);

// Whether text starts with prefix (lower case) in any case of ASCII letters.
bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix);

} // namespace markup
