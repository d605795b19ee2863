// Real pages, round trip: every page of the corpus (pages, style sheets and ASP files of real
// websites, GB2312/GBK and UTF-8, with and without a byte-order mark, CR LF, LF and mixed line
// ends) is recognised in its own encoding, shown as its own text, written back byte for byte, and
// a typed 中 goes in in the page's encoding with every other byte unchanged: in the editor, and
// through opening and saving the file.
//
// The pages come from public repositories and are not kept in this repository: the corpus is the
// folder corpus/ of the shared folder beside it (or the folder QUILLORA_CORPUS_DIR names). Its
// ORIGIN.md says where each page comes from and what the test expects of it, one table row per
// file; a page added there with its row is tested without a change here.
#include "EditorInput.h"
#include "ScriptedPlatform.h"
#include "document/Document.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using codepage::Encoding;

namespace {

QString corpusDir()
{
    const QString named = qEnvironmentVariable("QUILLORA_CORPUS_DIR");
    if (!named.isEmpty())
        return named;
    // tests/document/ -> the folder that holds the repository and the shared folder.
    return QFINDTESTDATA("../../../shared/corpus");
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray Bom("\xEF\xBB\xBF");

// 中 as the page's encoding writes it.
QByteArray zhong(Encoding encoding)
{
    return encoding == Encoding::Utf8 ? QByteArray("\xE4\xB8\xAD") : QByteArray("\xD6\xD0");
}

// Empty when the bytes are equal; else where they first differ, with the bytes around it.
QString byteDifference(const QByteArray &got, const QByteArray &want)
{
    if (got == want)
        return {};
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 8);
    return QStringLiteral("%1 bytes where %2 were expected; first difference at byte %3: got %4, expected %5")
        .arg(got.size())
        .arg(want.size())
        .arg(at)
        .arg(QString::fromLatin1(got.mid(from, 24).toHex(' ')), QString::fromLatin1(want.mid(from, 24).toHex(' ')));
}

// Empty when the texts are equal; else where they first differ.
QString textDifference(const QString &got, const QString &want)
{
    if (got == want)
        return {};
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 10);
    return QStringLiteral("%1 characters where %2 were expected; first difference at %3: got \"%4\", expected \"%5\"")
        .arg(got.size())
        .arg(want.size())
        .arg(at)
        .arg(got.mid(from, 30), want.mid(from, 30));
}

// Empty when the text holds no character that stands for a stray byte; else the first of them.
QString strayCharacters(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        if (codePoints[i] >= codepage::StrayBase && codePoints[i] <= codepage::StrayBase + 0xFF)
            return QStringLiteral("a stray byte %1 at character %2")
                .arg(codePoints[i] - codepage::StrayBase, 2, 16, QLatin1Char('0'))
                .arg(i);
    }
    return {};
}

// QVERIFY2 with the difference as its message.
#define COMPARE_BYTES(got, want)                                                                                       \
    do {                                                                                                               \
        const QString difference_ = byteDifference((got), (want));                                                     \
        QVERIFY2(difference_.isEmpty(), qPrintable(difference_));                                                      \
    } while (false)
#define COMPARE_TEXT(got, want)                                                                                        \
    do {                                                                                                               \
        const QString difference_ = textDifference((got), (want));                                                     \
        QVERIFY2(difference_.isEmpty(), qPrintable(difference_));                                                      \
    } while (false)
#define VERIFY_NO_STRAY_BYTES(text)                                                                                    \
    do {                                                                                                               \
        const QString stray_ = strayCharacters(text);                                                                  \
        QVERIFY2(stray_.isEmpty(), qPrintable(stray_));                                                                \
    } while (false)

// Where a character typed "at the start" goes: after the byte-order mark when the editor holds
// it (as the character U+FEFF, which Qt's decoder leaves out of text()).
long startPosition(SourceEditor &editor)
{
    for (int i = 0; i < Bom.size(); ++i)
        if (char(editor.SendScintilla(QsciScintilla::SCI_GETCHARAT, i)) != Bom[i])
            return 0;
    return long(Bom.size());
}

} // namespace

class TestCorpus : public QObject {
    Q_OBJECT

    QString m_dir;
    QTemporaryDir m_saved;

    // One row per file of the corpus, from the table of its ORIGIN.md.
    void pages()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("shows");

        if (m_dir.isEmpty())
            QSKIP("No corpus of real pages: it is the shared folder's corpus/ or the folder QUILLORA_CORPUS_DIR names");
        QFile origin(QDir(m_dir).filePath(QStringLiteral("ORIGIN.md")));
        QVERIFY2(origin.open(QIODevice::ReadOnly | QIODevice::Text), "the corpus has no ORIGIN.md");
        QStringList header;
        QStringList listed;
        const QStringList lines = QString::fromUtf8(origin.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1Char('|')))
                continue;
            QStringList cells = line.trimmed().split(QLatin1Char('|'));
            cells = cells.mid(1, cells.size() - 2);
            for (QString &cell : cells) {
                cell = cell.trimmed();
                if (cell.size() >= 2 && cell.startsWith(QLatin1Char('`')) && cell.endsWith(QLatin1Char('`')))
                    cell = cell.mid(1, cell.size() - 2);
            }
            if (header.isEmpty()) {
                header = cells;
                continue;
            }
            if (cells.value(0).startsWith(QLatin1Char('-')))
                continue; // the line under the header
            auto cell = [&](const char *column) { return cells.value(header.indexOf(QLatin1String(column))); };
            const QString file = cell("file");
            const QString encoding = cell("encoding");
            QVERIFY2(encoding == QLatin1String("GB18030") || encoding == QLatin1String("UTF-8"),
                     qPrintable(file + QStringLiteral(": encoding is GB18030 or UTF-8, not ") + encoding));
            QVERIFY2(QFile::exists(QDir(m_dir).filePath(file)), qPrintable(file + QStringLiteral(" is not there")));
            listed << file;
            QTest::newRow(qPrintable(file))
                << file << (encoding == QLatin1String("UTF-8")) << (cell("BOM") == QLatin1String("yes"))
                << cell("size").toLongLong() << cell("shows");
        }
        QVERIFY2(!listed.isEmpty(), "ORIGIN.md lists no page");
        const QStringList present = QDir(m_dir).entryList(QDir::Files | QDir::Hidden);
        for (const QString &file : present)
            QVERIFY2(file == QLatin1String("ORIGIN.md") || listed.contains(file),
                     qPrintable(file + QStringLiteral(" has no row in ORIGIN.md")));
    }

private slots:
    void initTestCase()
    {
        m_dir = corpusDir();
        QVERIFY(m_saved.isValid());
    }

    void editor_data() { pages(); }
    // The bytes in the editor: detected, shown, kept and typed into.
    void editor()
    {
        QFETCH(QString, file);
        QFETCH(bool, utf8);
        QFETCH(bool, bom);
        QFETCH(qint64, size);
        QFETCH(QString, shows);
        const Encoding encoding = utf8 ? Encoding::Utf8 : Encoding::Gb18030;
        const QByteArray bytes = readAll(QDir(m_dir).filePath(file));
        QCOMPARE(qint64(bytes.size()), size);
        QCOMPARE(bytes.startsWith(Bom), bom);

        QCOMPARE(codepage::encodingName(codepage::detectEncoding(bytes)), codepage::encodingName(encoding));

        SourceEditor editor;
        editor.setDocumentBytes(bytes, encoding);
        COMPARE_BYTES(editor.documentBytes(), bytes);
        QCOMPARE(qint64(editor.documentLength()), size);

        // The page's own text: every byte part of a character, nothing held as a stray byte.
        const QString text = editor.text();
        VERIFY_NO_STRAY_BYTES(text);
        QVERIFY2(text.contains(shows), qPrintable(QStringLiteral("the editor does not show \"%1\"").arg(shows)));
        if (utf8) {
            // Qt's own UTF-8 decoder says what the text is (with or without the mark).
            QString want = QString::fromUtf8(bytes);
            if (want.startsWith(QChar(0xFEFF)))
                want.remove(0, 1);
            const QString got = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
            COMPARE_TEXT(got, want);
        }

        // 中 typed at the end, then at the start (after the byte-order mark).
        editor.SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        insertAtCaret(editor, QStringLiteral("中"));
        QByteArray want = bytes + zhong(encoding);
        COMPARE_BYTES(editor.documentBytes(), want);
        editor.SendScintilla(QsciScintilla::SCI_GOTOPOS, startPosition(editor));
        insertAtCaret(editor, QStringLiteral("中"));
        want.insert(bom ? Bom.size() : 0, zhong(encoding));
        COMPARE_BYTES(editor.documentBytes(), want);
        QCOMPARE(editor.documentLength(), want.size());
    }

    void openAndSave_data() { pages(); }
    // The file opened as 打开 opens it, saved unchanged, then saved with a typed 中.
    void openAndSave()
    {
        QFETCH(QString, file);
        QFETCH(bool, utf8);
        QFETCH(bool, bom);
        const Encoding encoding = utf8 ? Encoding::Utf8 : Encoding::Gb18030;
        const QByteArray bytes = readAll(QDir(m_dir).filePath(file));

        ScriptedPlatform platform;
        document::Document document{&platform, nullptr};
        SourceEditor editor{&document.text()};
        QVERIFY(document.openFile(QDir(m_dir).filePath(file)));
        QCOMPARE(codepage::encodingName(editor.encoding()), codepage::encodingName(encoding));
        VERIFY_NO_STRAY_BYTES(editor.text());

        const QString saved = m_saved.filePath(file);
        platform.files.enqueue(saved);
        QVERIFY(document.SaveDocument());
        COMPARE_BYTES(readAll(saved), bytes);

        editor.SendScintilla(QsciScintilla::SCI_GOTOPOS, startPosition(editor));
        document.InsertAtCaret(QStringLiteral("中"));
        editor.SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        document.InsertAtCaret(QStringLiteral("中"));
        platform.files.enqueue(saved);
        QVERIFY(document.SaveDocument());
        QByteArray want = bytes + zhong(encoding);
        want.insert(bom ? Bom.size() : 0, zhong(encoding));
        COMPARE_BYTES(readAll(saved), want);
        QCOMPARE(codepage::encodingName(editor.encoding()), codepage::encodingName(encoding));
        QCOMPARE(platform.calls.filter(QStringLiteral("error:")), QStringList());
    }
};

QTEST_MAIN(TestCorpus)
#include "test_corpus.moc"
