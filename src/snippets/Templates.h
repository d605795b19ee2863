#pragma once
// The new documents. Each piece is one InsertAtCaret; line ends are part of the pieces.
#include <QStringList>

namespace snippets {

extern const QStringList StartupTemplate; // 227 bytes
extern const QStringList HtmlTemplate;    // 245 bytes
extern const QStringList AspTemplate;     // 8 bytes
extern const QStringList CssTemplate;     // 33 bytes

} // namespace snippets
