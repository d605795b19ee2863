// detectFormat on any bytes: it returns, its stray bytes describe the chosen encoding, its
// declarations point at their names, and the bytes read in the chosen encoding come back exactly.
#include "FuzzSupport.h"
#include "encoding/Format.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const codepage::Format f = codepage::detectFormat(bytes);

    // The stray bytes are counted again from scratch in the chosen encoding, so figures kept from
    // some other candidate encoding would show up here as a mismatch.
    const codepage::StrayCount stray = codepage::countStrayBytes(f.encoding, bytes.constData(), bytes.size());
    FUZZ_CHECK(stray.count == f.strayBytes && stray.first == f.firstStray);
    FUZZ_CHECK((f.strayBytes == 0) == (f.firstStray == -1));
    FUZZ_CHECK(!f.chosenOverUtf8 || f.encoding == codepage::Encoding::Gb18030);

    const QByteArray editor = codepage::toEditor(f.encoding, bytes);
    FUZZ_CHECK(fuzz::editorForm(editor));
    FUZZ_CHECK(codepage::fromEditor(f.encoding, editor.constData(), editor.size()) == bytes);
    FUZZ_CHECK(codepage::encodedLength(f.encoding, editor.constData(), editor.size()) == bytes.size());
    FUZZ_CHECK(codepage::firstUnfaithful(f.encoding, editor.constData(), editor.size()) == -1);

    // Declaration offsets count in the editor's UTF-8 form for a UTF-16 document, and in the raw
    // bytes for the others.
    const bool utf16 = f.encoding == codepage::Encoding::Utf16Le || f.encoding == codepage::Encoding::Utf16Be;
    const QByteArray &text = utf16 ? editor : bytes;
    for (const codepage::Declaration &d : f.declarations) {
        // The range is checked before mid() is used, because mid() cuts an oversized range short
        // instead of failing.
        FUZZ_CHECK(d.offset >= 0 && d.length > 0 && d.offset + d.length <= text.size());
        FUZZ_CHECK(text.mid(d.offset, d.length) == d.name);
    }
    // Having no declaration is a valid answer; one that is returned must name an encoding that
    // encoding() can resolve.
    if (const codepage::Declaration *declared = f.declared())
        FUZZ_CHECK(declared->encoding().has_value());
    return 0;
}
