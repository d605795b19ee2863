#include "document/Document.h"

#include "document/DocumentFile.h"
#include "encoding/FileNames.h"
#include "encoding/Format.h"
#include "text/ChangeSet.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace document {

Document::Document(Platform *platform, QWidget *window, QObject *parent)
    : QObject(parent), m_platform(platform), m_window(window)
{
    connect(&m_text, &text::TextDocument::changed, this, &Document::EditorTextChanged);
}

Document::~Document() = default;

// ---- Into the document ----------------------------------------------------------------------

void Document::InsertAtCaret(const QString &text)
{
    m_text.holder()->insertAtCaret({m_text.editorBytes(text)});
}

void Document::insertAtCaretBytes(const QByteArray &gb18030)
{
    // The editor's bytes of GB18030 bytes are what it holds of a file with them.
    m_text.holder()->insertAtCaret({codepage::toEditor(gb18030)});
}

void Document::insertTemplate(const QStringList &pieces)
{
    for (const QString &piece : pieces)
        InsertAtCaret(piece);
}

void Document::insertPieces(const QStringList &pieces)
{
    QList<QByteArray> bytes;
    for (const QString &piece : pieces)
        bytes << m_text.editorBytes(piece);
    m_text.holder()->insertAtCaret(bytes);
}

// ---- After every change ---------------------------------------------------------------------

void Document::EditorTextChanged()
{
    m_documentModified = 1;
    m_unsaved = true;
    emit changed();
}

// ---- New, open, save ------------------------------------------------------------------------

bool Document::ConfirmDiscard()
{
    if (m_documentModified != 1)
        return true;
    switch (
        m_platform->askYesNoCancel(m_window, QStringLiteral("询问"), QStringLiteral("文件已经被修改，是否保存？"))) {
    case Platform::Answer::Yes:
        // Unsaved work is given up only after an explicit No.
        return SaveDocument();
    case Platform::Answer::No:
        return true;
    case Platform::Answer::Cancel:
        break;
    }
    return false;
}

void Document::NewDocument(const QStringList &templatePieces)
{
    if (!ConfirmDiscard())
        return;
    // A new document is GB18030.
    if (m_text.editorLength() > 0 || m_text.encoding() != codepage::Encoding::Gb18030)
        m_text.load(QByteArray(), codepage::Format());
    insertTemplate(templatePieces);
    // A new document has no past: undo cannot bring the previous one back.
    m_text.holder()->startNewHistory();
    m_text.refreshFormat();
    m_file.clear();
    m_unsaved = false;
    emit documentReplaced(QString());
}

void Document::OpenDocument()
{
    if (!ConfirmDiscard())
        return;
    m_fileDialog.kind = FileDialogState::Kind::Open;
    const QString path = m_platform->chooseOpenFile(m_window, m_fileDialog.filter, m_fileDialog.fileName);
    if (path.isEmpty())
        return; // cancelled: nothing changes
    m_fileDialog.fileName = path;
    if (openElsewhere && openElsewhere(path))
        return;
    openFile(path);
}

bool Document::openFile(const QString &path, QString *why)
{
    if (!loadAsOpened(
            path, [&path](const Progress &progress) { return readDocumentFile(path, progress); }, path, {}, why))
        return false;
    m_fileDialog.fileName = path;
    return true;
}

bool Document::loadAsOpened(const QString &name, const Reader &read, const QString &file,
                            const std::optional<codepage::Encoding> &encoding, QString *why)
{
    // A big file is read in pieces behind a progress box; the window keeps repainting and the
    // reading can be cancelled, which keeps the current document.
    std::unique_ptr<QProgressDialog> progressBox;
    auto progress = [&](qint64 done, qint64 total) {
        if (total < ProgressThreshold)
            return true;
        if (!progressBox) {
            progressBox =
                std::make_unique<QProgressDialog>(QStringLiteral("正在打开“%1”……").arg(encoding::displayFileName(name)),
                                                  QStringLiteral("取消"), 0, 1000, m_window);
            progressBox->setObjectName(QStringLiteral("OpenProgress"));
            progressBox->setWindowTitle(QStringLiteral("打开"));
            progressBox->setWindowModality(Qt::WindowModal);
            progressBox->setMinimumDuration(0);
        }
        progressBox->setValue(int(done * 1000 / total));
        QCoreApplication::processEvents();
        return !progressBox->wasCanceled();
    };
    const FileRead got = read(progress);
    progressBox.reset();
    if (got.result.isCancelled())
        return false;
    if (!got.result && why) {
        *why = got.result.reason();
        return false;
    }
    if (!got.result) {
        m_platform->showError(
            m_window, QStringLiteral("打开"),
            QStringLiteral("无法打开文件“%1”：%2").arg(encoding::displayFileName(name), got.result.reason()));
        return false;
    }
    m_text.load(got.bytes,
                encoding ? text::TextDocument::formatIn(got.bytes, *encoding) : codepage::detectFormat(got.bytes));
    m_file = file;
    m_stamp = m_told = got.stamp;
    m_unsaved = false;
    emit documentReplaced(file);
    return true;
}

bool Document::restoreUnsaved(const QString &name, const Reader &read, const QString &file,
                              const std::optional<codepage::Encoding> &encoding)
{
    // The file as it is now is the one the work belongs over: saving it is no surprise.
    const Reader bound = [&](const Progress &progress) {
        FileRead got = read(progress);
        got.stamp = platform::FileStamp::at(encoding::fileNameToBytes(file));
        return got;
    };
    if (!loadAsOpened(name, file.isEmpty() ? read : bound, file, encoding))
        return false;
    m_fileDialog.fileName = file;
    m_documentModified = 1;
    m_unsaved = true;
    emit changed();
    return true;
}

QString Document::fileChangedOnDisk()
{
    if (m_file.isEmpty())
        return QString();
    const platform::FileStamp now = platform::FileStamp::at(encoding::fileNameToBytes(m_file));
    if (now == m_stamp || now == m_told)
        return QString();
    m_told = now;
    const QString name = encoding::displayFileName(m_file);
    return now.exists ? QStringLiteral("文件“%1”已被其他程序修改；编辑器中的文档没有重新载入").arg(name)
                      : QStringLiteral("文件“%1”已被其他程序删除或移走；编辑器中的文档仍在").arg(name);
}

void Document::readAgainAs(codepage::Encoding encoding)
{
    // Edits since the file was read would be lost: asked about as for 打开.
    if (m_text.holder()->hasEdits() && !ConfirmDiscard())
        return;
    if (m_file.isEmpty()) {
        // Nothing on disk: the document's own bytes, taken in the other encoding.
        m_text.load(m_text.bytes(), encoding);
        return;
    }
    const QString file = m_file;
    loadAsOpened(
        file, [&file](const Progress &progress) { return readDocumentFile(file, progress); }, file, encoding);
}

void Document::convertTo(codepage::Encoding encoding)
{
    if (encoding == m_text.encoding())
        return;
    const text::TextDocument::Strays strays = m_text.strayBytes();
    if (strays.count > 0) {
        const text::TextDocument::Place first = m_text.placeOf(strays.first);
        const QString question =
            QStringLiteral(
                "文档中有 %1 个不能转换的字节（第一个在第 %2 行第 %3 列），它们将原样保留。是否仍然转换为 %4？")
                .arg(strays.count)
                .arg(first.line)
                .arg(first.column)
                .arg(codepage::encodingName(encoding));
        if (m_platform->askYesNoCancel(m_window, QStringLiteral("转换"), question) != Platform::Answer::Yes)
            return;
    }
    // The page's own declarations name the new encoding: those the prescan finds in the bytes as
    // they are and those it will find in the new ones (the same text is shorter in GB18030 than in
    // UTF-8), at offsets in the editor's text; a byte-order mark goes with an encoding that has
    // none. They change with the encoding, as one undo step.
    text::ChangeSet rewrites;
    for (const codepage::Encoding in : {m_text.encoding(), encoding})
        for (const codepage::Declaration &d : m_text.declarationsIn(in))
            if (d.encoding() && *d.encoding() != encoding) // a declaration found twice goes in once
                rewrites.replace(d.offset, d.offset + d.length, codepage::declarationName(encoding, d.name));
    // The first declaration's new name, as the message says it.
    const bool rewritten = !rewrites.isEmpty();
    const QByteArray declared = rewritten ? rewrites.replacements().first().bytes : QByteArray();
    if (m_text.format().bom && encoding == codepage::Encoding::Gb18030)
        rewrites.replace(0, 3, QByteArray()); // U+FEFF, three bytes of the editor's
    m_text.changeEncoding(encoding, rewrites);
    QString said = QStringLiteral("已转换为 %1").arg(codepage::encodingName(encoding));
    if (rewritten)
        said += QStringLiteral("；网页中声明的编码已改为“%1”").arg(QString::fromLatin1(declared));
    emit this->said(said);
}

bool Document::confirmUnfaithful(const QByteArray &bytes)
{
    // Read back in its own encoding, or in the one an open would see in the bytes.
    const QByteArray form = m_text.editorForm();
    qsizetype at = codepage::firstUnfaithful(m_text.encoding(), form.constData(), form.size());
    QString question;
    if (at < 0) {
        const codepage::Encoding seen = codepage::detectFormat(bytes).encoding;
        if (seen == m_text.encoding())
            return true;
        const QByteArray back = codepage::toEditor(seen, bytes);
        at = std::mismatch(form.begin(), form.end(), back.begin(), back.end()).first - form.begin();
        if (at == form.size() && back.size() == form.size())
            return true; // the same text either way (ASCII)
        question =
            QStringLiteral("文件重新打开时会按 %1 读取，从第 %2 行第 %3 列起与编辑器中显示的不同。是否仍然保存？")
                .arg(codepage::encodingName(seen));
    } else {
        question = QStringLiteral(
            "第 %2 行第 %3 列的字节保存后会与相邻的字节连成别的字符，文件重新打开时与编辑器中显示的不同。"
            "是否仍然保存？");
    }
    const text::TextDocument::Place place = m_text.placeOf(long(at));
    return m_platform->askYesNoCancel(m_window, QStringLiteral("保存"),
                                      question.replace(QStringLiteral("%2"), QString::number(place.line))
                                          .replace(QStringLiteral("%3"), QString::number(place.column))) ==
           Platform::Answer::Yes;
}

bool Document::SaveDocument()
{
    m_fileDialog.kind = FileDialogState::Kind::Save;
    const QString path = m_platform->chooseSaveFile(m_window, m_fileDialog.filter, m_fileDialog.fileName);
    m_fileDialog.fileName.clear();
    if (path.isEmpty())
        return false; // cancelled: nothing is written
    const QByteArray name = encoding::fileNameToBytes(path);
    // The file this document came from or went to last, changed by someone else since: their
    // change is not replaced without asking.
    if (path == m_file) {
        const platform::FileStamp now = platform::FileStamp::at(name);
        if (now.exists && now != m_stamp &&
            m_platform->askYesNoCancel(
                m_window, QStringLiteral("保存"),
                QStringLiteral("文件“%1”已被其他程序修改，是否仍然保存？").arg(encoding::displayFileName(path))) !=
                Platform::Answer::Yes)
            return false;
    }
    // Bytes that would read back as other characters than the editor shows are written only
    // when the user says so, knowing where.
    const QByteArray bytes = m_text.bytes();
    if (!confirmUnfaithful(bytes))
        return false;
    const FileResult written = writeDocumentFile(path, bytes);
    if (!written) {
        m_platform->showError(
            m_window, QStringLiteral("保存"),
            QStringLiteral("无法保存文件“%1”：%2").arg(encoding::displayFileName(path), written.reason()));
        return false;
    }
    m_file = path;
    m_stamp = m_told = platform::FileStamp::at(name);
    m_unsaved = false;
    emit documentSaved(path, bytes);
    return true;
}

} // namespace document
