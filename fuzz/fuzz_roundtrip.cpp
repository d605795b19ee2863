// Every code page on any bytes: document bytes -> editor -> bytes is exact, through a valid editor
// form; the same bytes taken as the editor's text (or as text from outside, through fromText) are
// written at the length encodedLength says, and firstUnfaithful says exactly whether and from
// where they read back as something else.
#include "FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    for (const codepage::Encoding encoding : fuzz::Encodings) {
        const QByteArray editor = codepage::toEditor(encoding, bytes);
        FUZZ_CHECK(fuzz::editorForm(editor));
        FUZZ_CHECK(codepage::fromEditor(encoding, editor.constData(), editor.size()) == bytes);
        FUZZ_CHECK(codepage::encodedLength(encoding, editor.constData(), editor.size()) == bytes.size());
        const codepage::StrayCount stray = codepage::countStrayBytes(encoding, bytes.constData(), bytes.size());
        FUZZ_CHECK(stray.count >= 0 && stray.count <= bytes.size() && (stray.count == 0) == (stray.first == -1));

        fuzz::checkFaithful(encoding, bytes);

        const QByteArray held = codepage::fromText(text, encoding);
        FUZZ_CHECK(fuzz::editorForm(held));
        fuzz::checkFaithful(encoding, held);
    }
    return 0;
}
