// The GB18030 form kept per block equals the full conversion after every change: random pages
// (stray bytes, zero bytes, four-byte codes, Chinese, CR LF) several blocks long, x random edit
// scripts (typing, pasting big pieces, deleting across blocks, replacing, undo and redo, a whole
// new text), compared with codepage::toGb of the editor's text after every step.
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"
#include "encoding/EncodedBlocks.h"

#include <QRandomGenerator>
#include <QtTest>

// Lets the enum be a QTest data column and be read back with QFETCH; the macro has to stand at
// global scope, outside the namespace below.
Q_DECLARE_METATYPE(codepage::Encoding)

namespace {

// The result is GB18030 as it would lie on disk, not editor text: callers either load it with
// setDocumentBytes or pass it through toEditor first. The size is counted in pieces, not bytes.
QByteArray randomPage(QRandomGenerator &rng, int pieces)
{
    // Pieces are joined without separators, so a lone lead such as c3 is stray before "<p>" but
    // pairs with the "a" of "abc ". The zero byte needs its explicit length, since a plain literal
    // would end at it. The last two four-byte codes are those of U+10FFFF and U+FFFF, which the
    // editor holds as stray bytes.
    static const QList<QByteArray> kinds = {"<p>",
                                            "</td>\r\n",
                                            "abc ",
                                            "\r\n",
                                            "\n",
                                            QByteArray("\x00", 1),
                                            "\x80",
                                            "\xff",
                                            "\xc3",
                                            "\xd6\xd0\xce\xc4",
                                            "\x81\x30\x81\x30",
                                            "\x95\x32\x90\x31",
                                            "\xe3\x32\x9a\x35",
                                            "\x84\x31\xa4\x39",
                                            "\xb0\xa1\xb0\xa2\xb0\xa3"};
    QByteArray page;
    for (int i = 0; i < pieces; ++i)
        page += kinds[rng.bounded(kinds.size())];
    return page;
}

// The start of the character at pos in the editor's UTF-8.
long charStart(const QByteArray &text, long pos)
{
    // Callers add random lengths to a valid position, so pos may lie past the end.
    pos = std::min(pos, long(text.size()));
    // Skips continuation bytes (10xxxxxx), so it rounds up: in e4 b8 ad 41, position 1 becomes 3.
    while (pos < text.size() && (uchar(text.at(qsizetype(pos))) & 0xC0) == 0x80)
        ++pos;
    return pos;
}

// Unlike the overload above, this one rounds down: inside e4 b8 ad at 0, position 1 becomes 0.
// Both leave a character start where it is, so a range from one start to a later rounded position
// never has negative length.
long charStart(SourceEditor &e, long pos)
{
    const long length = e.SendScintilla(QsciScintilla::SCI_GETLENGTH);
    if (pos >= length)
        return length;
    return e.SendScintilla(QsciScintilla::SCI_POSITIONBEFORE, pos + 1);
}

} // namespace

// Each test keeps a reference made by converting the whole text afresh, and holds the incremental
// result against it after random edits.
class TestEncodedBlocks : public QObject {
    Q_OBJECT

private slots:
    void equalsTheFullConversion()
    {
        // Fixed seeds make a failing run repeat exactly; the log then lists the edits that led to
        // it.
        QRandomGenerator rng(14);
        for (int page = 0; page < 6; ++page) {
            SourceEditor e;
            e.setDocumentBytes(randomPage(rng, 20000 + rng.bounded(40000)));
            QString log;
            for (int step = 0; step < 120; ++step) {
                const long length = e.SendScintilla(QsciScintilla::SCI_GETLENGTH);
                // The bound is exclusive, so the + 1 lets an edit also fall at the very end, and
                // keeps the call valid for an empty document.
                const long at = charStart(e, rng.bounded(int(length) + 1));
                switch (rng.bounded(7)) {
                case 0:
                case 1: { // a few characters typed
                    const QByteArray text = codepage::toEditor(randomPage(rng, rng.bounded(1, 4)));
                    // This message reads up to a terminating zero. That works because zero bytes
                    // of the page have become characters of their own in the editor's form.
                    e.SendScintilla(QsciScintilla::SCI_INSERTTEXT, at, text.constData());
                    log += QStringLiteral("ins%1+%2 ").arg(at).arg(text.size());
                    break;
                }
                case 2: { // a big paste
                    const QByteArray text = codepage::toEditor(randomPage(rng, rng.bounded(2000, 30000)));
                    // An empty target makes the replacement a pure insertion, with the length
                    // passed explicitly.
                    e.SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, at, at);
                    e.SendScintilla(QsciScintilla::SCI_REPLACETARGET, static_cast<unsigned long>(text.size()),
                                    text.constData());
                    log += QStringLiteral("paste%1+%2 ").arg(at).arg(text.size());
                    break;
                }
                case 3: { // a deletion, small or across blocks
                    // One deletion in four may span up to 199999 bytes, the others at most 7.
                    // Rounding down can give to == at, which deletes nothing.
                    const long to = charStart(e, at + (rng.bounded(4) == 0 ? rng.bounded(200000) : rng.bounded(8)));
                    e.SendScintilla(QsciScintilla::SCI_DELETERANGE, at, to - at);
                    log += QStringLiteral("del%1-%2 ").arg(at).arg(to);
                    break;
                }
                case 4: { // a replacement
                    const long to = charStart(e, at + rng.bounded(3000));
                    const QByteArray text = codepage::toEditor(randomPage(rng, rng.bounded(1, 50)));
                    e.SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, at, to);
                    e.SendScintilla(QsciScintilla::SCI_REPLACETARGET, static_cast<unsigned long>(text.size()),
                                    text.constData());
                    log += QStringLiteral("rep%1-%2 ").arg(at).arg(to);
                    break;
                }
                case 5:
                    rng.bounded(2) ? e.undo() : e.redo();
                    log += QStringLiteral("undo/redo ");
                    break;
                case 6:
                    // Nine times out of ten nothing happens here, so the comparison also runs on
                    // an unchanged document.
                    if (rng.bounded(10) == 0) {
                        e.setDocumentBytes(randomPage(rng, rng.bounded(100, 30000)));
                        log += QStringLiteral("new ");
                    }
                    break;
                }
                // The pointer holds only until the next change to the document, so it is fetched
                // anew after each step and used at once.
                const auto *raw =
                    reinterpret_cast<const char *>(e.SendScintilla(QsciScintilla::SCI_GETCHARACTERPOINTER));
                const long n = e.SendScintilla(QsciScintilla::SCI_GETLENGTH);
                const QByteArray full = codepage::toGb(raw, n);
                QVERIFY2(e.documentLength() == full.size(), qPrintable(log));
                // Between these steps only the length is asked for, so the bytes must also come
                // out right after several edits. Step 119 is named because it is not a multiple of
                // three.
                if (step % 3 == 0 || step == 119)
                    QVERIFY2(e.documentBytes() == full, qPrintable(log));
            }
        }
    }

    // Every code page, on a plain text without the editor: the blocks' bytes are fromEditor() of
    // the whole text after every change.
    void everyEncoding_data()
    {
        QTest::addColumn<codepage::Encoding>("encoding");
        for (const auto encoding : {codepage::Encoding::Gb18030, codepage::Encoding::Utf8, codepage::Encoding::Utf16Le,
                                    codepage::Encoding::Utf16Be})
            QTest::newRow(qPrintable(codepage::encodingName(encoding))) << encoding;
    }
    void everyEncoding()
    {
        QFETCH(codepage::Encoding, encoding);
        QRandomGenerator rng(16);
        // The same byte pieces are read as each encoding in turn, so for the others they are
        // largely foreign or broken input.
        QByteArray text = codepage::toEditor(encoding, randomPage(rng, 40000));
        encoding::EncodedBlocks blocks;
        blocks.setEncoding(encoding);
        // Captures text by reference and so sees its current content. The length can be ignored
        // because the whole text is contiguous.
        const encoding::EncodedBlocks::TextRange range = [&](long position, long) {
            return text.constData() + position;
        };
        for (int step = 0; step < 150; ++step) {
            const long at = charStart(text, rng.bounded(int(text.size()) + 1));
            if (rng.bounded(2)) {
                const QByteArray piece = codepage::toEditor(encoding, randomPage(rng, rng.bounded(1, 3000)));
                // Only position and length are reported; the bytes are fetched through range
                // later, when text already holds them.
                blocks.inserted(at, long(piece.size()));
                text.insert(at, piece);
            } else {
                const long to = charStart(text, at + rng.bounded(rng.bounded(4) == 0 ? 200000 : 8));
                blocks.deleted(at, to - at);
                text.remove(at, to - at);
            }
            const QByteArray full = codepage::fromEditor(encoding, text.constData(), text.size());
            QCOMPARE(blocks.encodedLength(range, long(text.size())), full.size());
            if (step % 5 == 0)
                QVERIFY2(blocks.bytes(range, long(text.size())) == full, qPrintable(QString::number(step)));
        }
    }

    // Where the bytes begin to differ from the last ones taken: never after the real first
    // difference, so a writer that starts there writes every changed byte.
    void firstChangeIsNeverLate()
    {
        QRandomGenerator rng(15);
        SourceEditor e;
        e.setDocumentBytes(randomPage(rng, 60000));
        const int watcher = e.document().watchChanges();
        QCOMPARE(e.document().takeFirstChange(watcher), qsizetype(0)); // the first time: everything
        // Taken with no edit since the first take, so both start from the same state.
        QByteArray before = e.documentBytes();
        for (int step = 0; step < 200; ++step) {
            const long length = e.SendScintilla(QsciScintilla::SCI_GETLENGTH);
            const long at = charStart(e, rng.bounded(int(length) + 1));
            if (rng.bounded(2)) {
                // Editor bytes, hence UTF-8: four bytes here become three in GB18030, 78 d6 d0.
                e.SendScintilla(QsciScintilla::SCI_INSERTTEXT, at, "x\xe4\xb8\xad");
            } else {
                e.SendScintilla(QsciScintilla::SCI_DELETERANGE, at, charStart(e, at + rng.bounded(5)) - at);
            }
            if (rng.bounded(3) == 0)
                e.documentBytes(); // another reader in between changes nothing for this one
            // Taken at every step, so a claim covers just that step's edit.
            const qsizetype claimed = e.document().takeFirstChange(watcher);
            const QByteArray after = e.documentBytes();
            // From "abc" to "abxc" the real value is 2: a claim of 0 to 2 passes, 3 fails. Equal
            // contents have no first difference, so they are not judged.
            qsizetype real = 0;
            while (real < before.size() && real < after.size() && before[real] == after[real])
                ++real;
            if (before != after)
                QVERIFY2(claimed <= real,
                         qPrintable(QStringLiteral("step %1: %2 > %3").arg(step).arg(claimed).arg(real)));
            before = after;
        }
    }
};

// The editor is a widget and needs a full application object, unlike the converter's test.
QTEST_MAIN(TestEncodedBlocks)
#include "test_encoded_blocks.moc"
