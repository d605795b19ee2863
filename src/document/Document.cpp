#include "document/Document.h"

#include "document/DocumentFile.h"
#include "editor/SourceEditor.h"

#include <QCoreApplication>
#include <QDir>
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
    // A big file is read in pieces behind a progress box; the window keeps repainting and the
    // reading can be cancelled, which keeps the current document.
    std::unique_ptr<QProgressDialog> progressBox;
    auto progress = [&](qint64 done, qint64 total) {
        if (total < ProgressThreshold)
            return true;
        if (!progressBox) {
            progressBox =
                std::make_unique<QProgressDialog>(QStringLiteral("正在打开“%1”……").arg(QDir::toNativeSeparators(path)),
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
    const ReadResult read = readDocumentFile(path, progress);
    progressBox.reset();
    if (read.cancelled)
        return false;
    if (!read.error.isEmpty()) {
        m_platform->showError(m_window, QStringLiteral("打开"),
                              QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), read.error));
        return false;
    }
    m_editor->setDocumentBytes(read.bytes, codepage::detectEncoding(read.bytes));
    emit documentReplaced(path);
    return true;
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
    const QByteArray bytes = m_editor->documentBytes();
    const QString error = writeDocumentFile(path, bytes);
    if (!error.isEmpty()) {
        m_platform->showError(m_window, QStringLiteral("保存"),
                              QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    emit documentSaved(path, bytes);
    return true;
}

} // namespace document
