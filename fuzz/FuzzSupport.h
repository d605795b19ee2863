#pragma once
// What the fuzz targets share: a failed check stops the run with what failed.
#include "encoding/CodePage.h"
#include "encoding/Format.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace fuzz {

constexpr codepage::Encoding Encodings[] = {codepage::Encoding::Gb18030, codepage::Encoding::Utf8,
                                            codepage::Encoding::Utf16Le, codepage::Encoding::Utf16Be};

// The editor's form must be valid UTF-8 without a zero byte: Scintilla holds it as text, and
// passes pasted text as C strings.
inline bool editorForm(const QByteArray &text)
{
    return !text.contains('\0') && codepage::utf8Text(text.constData(), text.size()).toUtf8() == text;
}

// firstUnfaithful agrees with writing the text and reading it back: -1 exactly when the text comes
// back, else the start of a character before which the texts agree.
inline void checkFaithful(codepage::Encoding encoding, const QByteArray &text)
{
    const QByteArray written = codepage::fromEditor(encoding, text.constData(), text.size());
    FUZZ_CHECK(codepage::encodedLength(encoding, text.constData(), text.size()) == written.size());
    const QByteArray read = codepage::toEditor(encoding, written);
    const qsizetype at = codepage::firstUnfaithful(encoding, text.constData(), text.size());
    if (read == text) {
        FUZZ_CHECK(at == -1);
        return;
    }
    FUZZ_CHECK(at >= 0 && at < text.size());
    FUZZ_CHECK(text.first(at) == read.first(std::min(at, read.size())));
    FUZZ_CHECK((uchar(text[at]) & 0xC0) != 0x80 || at == 0);
}

} // namespace fuzz
