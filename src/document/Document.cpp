#include "document/Document.h"

#include "document/DocumentFile.h"
#include "editor/SourceEditor.h"
#include "encoding/FileNames.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace document {

Document::Document(QWidget *editorParent, Platform *platform, QWidget *window, QObject *parent)
    : QObject(parent), m_platform(platform), m_window(window)
{
    if (editorParent) {
        m_editor = new SourceEditor(editorParent);
    } else {
        m_ownEditor = std::make_unique<SourceEditor>();
        m_editor = m_ownEditor.get();
    }
    connect(m_editor, &SourceEditor::documentChanged, this, &Document::EditorTextChanged);
}

Document::~Document() = default;

// ---- Into the document ----------------------------------------------------------------------

void Document::InsertAtCaret(const QString &text)
{
    m_editor->insertAtCaret(text);
}

void Document::insertAtCaretBytes(const QByteArray &gb18030)
{
    m_editor->insertAtCaretBytes(gb18030);
}

void Document::insertTemplate(const QStringList &pieces)
{
    for (const QString &piece : pieces)
        InsertAtCaret(piece);
}

void Document::insertPieces(const QStringList &pieces)
{
    m_editor->insertPieces(pieces);
}

// ---- After every change ---------------------------------------------------------------------

void Document::EditorTextChanged()
{
    m_documentModified = 1;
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
    if (m_editor->length() > 0)
        m_editor->setDocumentBytes(QByteArray(), codepage::Encoding::Gb18030);
    else
        m_editor->setEncoding(codepage::Encoding::Gb18030);
    insertTemplate(templatePieces);
    // A new document has no past: undo cannot bring the previous one back.
    m_editor->startNewHistory();
    m_file.clear();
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
    openFile(path);
}

bool Document::openFile(const QString &path)
{
    if (!loadAsOpened(
            path, [&path](const Progress &progress) { return readDocumentFile(path, progress); }, path))
        return false;
    m_fileDialog.fileName = path;
    return true;
}

bool Document::loadAsOpened(const QString &name, const Reader &read, const QString &file)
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
    if (!got.result) {
        m_platform->showError(
            m_window, QStringLiteral("打开"),
            QStringLiteral("无法打开文件“%1”：%2").arg(encoding::displayFileName(name), got.result.reason()));
        return false;
    }
    m_editor->setDocumentBytes(got.bytes, codepage::detectEncoding(got.bytes));
    m_file = file;
    m_stamp = m_told = got.stamp;
    emit documentReplaced(file);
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
    // Edits since the file was read would lose their history: asked about as for 打开.
    if (m_editor->isModified() && !ConfirmDiscard())
        return;
    // The document's own bytes, unchanged since the file was read (or as they were just saved),
    // are taken for characters of the other code page; the history goes with the old reading.
    m_editor->setDocumentBytes(m_editor->documentBytes(), encoding);
}

codepage::Encoding Document::encoding() const
{
    return m_editor->encoding();
}

void Document::convertTo(codepage::Encoding encoding)
{
    m_editor->setEncoding(encoding);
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
    const QByteArray bytes = m_editor->documentBytes();
    const FileResult written = writeDocumentFile(path, bytes);
    if (!written) {
        m_platform->showError(
            m_window, QStringLiteral("保存"),
            QStringLiteral("无法保存文件“%1”：%2").arg(encoding::displayFileName(path), written.reason()));
        return false;
    }
    m_file = path;
    m_stamp = m_told = platform::FileStamp::at(name);
    emit documentSaved(path, bytes);
    return true;
}

} // namespace document
