#pragma once
// The status bar panels that describe the document: lines, caret line and column, length.
#include <QtGlobal>

class QLabel;
class QString;
namespace codepage {
struct Format;
}
namespace text {
class TextDocument;
}

namespace app {

// Bytes as kilobytes rounded to the nearest hundredth (a half goes up), no trailing
// zeros, followed by "k": 1536 -> "1.5k", 1023 -> "1k", 5 -> "0k".
QString formatKilobytes(qint64 bytes);

// Any of the panels may be missing.
struct StatusPanels {
    QLabel *lineCount = nullptr;   // panel 1, after 程序行数
    QLabel *caretLine = nullptr;   // panel 3, after 光标行位
    QLabel *caretColumn = nullptr; // panel 5, after 光标列位
    QLabel *length = nullptr;      // panel 7, after 程序长度
    QLabel *encoding = nullptr;    // the document's code page, after the nine panels

    // After a change of the text: panels 7, 1, 3 and 5, and the format: the encoding, its
    // byte-order mark, whether the program chose it over another reading, and a declaration
    // that names another encoding.
    void showDocument(const text::TextDocument &document) const;
    // After a caret move that changed no text: panels 3 and 5.
    void showCaret(const text::TextDocument &document) const;

    // What the encoding panel's marks mean: the encoding chosen over a UTF-8 reading, and a
    // declaration naming another encoding than the bytes'.
    static QString chosenNote();
    static QString disagreementNote(const codepage::Format &format);
};

} // namespace app
