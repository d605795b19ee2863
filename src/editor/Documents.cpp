/*
 * Replaces and saves the text of an editor that it does not own, with questions and file dialogs
 * supplied by the platform object. NewDocument and OpenDocument go through ConfirmDiscard, which
 * reads the global DocumentModified and may run SaveDocument before they continue. A file's bytes
 * reach the editor after a complete read, so a cancelled or failed one leaves the current text in
 * place. The dialog state is shared with the caller through a pointer, and signals tell others
 * when the document was replaced or written.
 */
#include "editor/Documents.h"

#include "editor/ChangeHandling.h"
#include "editor/SourceEditor.h"

#include "editor/DocumentFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressDialog>

#include <memory>

namespace editor {

namespace {
QStringList htmlPieces(const QString &generator, const QString &progId)
{
    const QString crlf = QStringLiteral("\r\n");
    return {
        QStringLiteral("<html>") + crlf,
        QStringLiteral("<head>") + crlf,
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">") + crlf,
        QStringLiteral("<meta name=\"GENERATOR\" content=\"%1\">").arg(generator) + crlf,
        QStringLiteral("<meta http-equiv=\"ProgId\" content=\"%1\">").arg(progId) + crlf,
        QStringLiteral("<title>New Page 1</title>") + crlf,
        QStringLiteral("</head>") + crlf,
        crlf,
        QStringLiteral("<body>") + crlf,
        crlf,
        QStringLiteral("</body>") + crlf,
        QStringLiteral("</html>") + crlf,
    };
}
} // namespace

const QStringList StartupTemplate = htmlPieces(QString(), QString());
const QStringList HtmlTemplate = htmlPieces(QStringLiteral("e"), QStringLiteral("e.Editor.Document"));
const QStringList AspTemplate = {QStringLiteral("<%\r\n"), QStringLiteral("\r\n"), QStringLiteral("%>")};
const QStringList CssTemplate = {QStringLiteral("<Style Type=text/css>\r\n"), QStringLiteral("\r\n"),
                                 QStringLiteral("</Style>")};

// The window becomes the QObject parent and so deletes this object. The editor, platform and
// dialog state are borrowed and must outlive its use.
Documents::Documents(SourceEditor *editor, Platform *platform, FileDialogState *fileDialog, QWidget *window)
    : QObject(window), m_editor(editor), m_platform(platform), m_fileDialog(fileDialog), m_window(window)
{
}

bool Documents::ConfirmDiscard()
{
    // ChangeHandler raises this flag and nothing here lowers it, so the question comes again even
    // right after a successful save.
    if (DocumentModified != 1)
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

void Documents::NewDocument(const QStringList &templatePieces)
{
    if (!ConfirmDiscard())
        return;
    // An editor that is already empty is not cleared again; the pieces then go in from the caret,
    // one behind the other.
    if (m_editor->length() > 0)
        m_editor->setDocumentBytes(QByteArray());
    for (const QString &piece : templatePieces)
        m_editor->insertAtCaret(piece);
    // A new document has no past: undo cannot bring the previous one back.
    m_editor->startNewHistory();
    emit documentReplaced(QString());
}

void Documents::OpenDocument()
{
    if (!ConfirmDiscard())
        return;
    // Must follow ConfirmDiscard: saving there leaves kind at Save and fileName empty in this same
    // state.
    m_fileDialog->kind = FileDialogState::Kind::Open;
    const QString path = m_platform->chooseOpenFile(m_window, m_fileDialog->filter, m_fileDialog->fileName);
    if (path.isEmpty())
        return; // cancelled: nothing changes
    m_fileDialog->fileName = path;
    openFile(path);
}

bool Documents::openFile(const QString &path)
{
    // A big file is read in pieces behind a progress box; the window keeps repainting and the
    // reading can be cancelled, which keeps the current document.
    std::unique_ptr<QProgressDialog> progressBox;
    // Runs inside readDocumentFile. The box is made on the first call for a file of 16 MiB or
    // more, and small files get by without one.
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
        // The bar runs from 0 to 1000: 4 MiB of 16 MiB gives 250. The product is taken in 64 bits,
        // as it would overflow an int.
        progressBox->setValue(int(done * 1000 / total));
        // Lets the box repaint and take the click that wasCanceled reports next.
        QCoreApplication::processEvents();
        return !progressBox->wasCanceled();
    };
    const ReadResult read = readDocumentFile(path, progress);
    progressBox.reset();
    // A cancel ends silently, before the error test, since the user needs no message about it.
    if (read.cancelled)
        return false;
    if (!read.error.isEmpty()) {
        m_platform->showError(m_window, QStringLiteral("打开"),
                              QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), read.error));
        return false;
    }
    m_editor->setDocumentBytes(read.bytes);
    // Comes after the new bytes are in, so undo cannot step back from the opened file into the
    // previous document.
    m_editor->startNewHistory();
    emit documentReplaced(path);
    return true;
}

bool Documents::SaveDocument()
{
    m_fileDialog->kind = FileDialogState::Kind::Save;
    const QString path = m_platform->chooseSaveFile(m_window, m_fileDialog->filter, m_fileDialog->fileName);
    // The suggestion serves one dialog, whatever its outcome.
    m_fileDialog->fileName.clear();
    if (path.isEmpty())
        return false; // cancelled: nothing is written
    const QByteArray bytes = m_editor->documentBytes();
    // An empty string means success; otherwise it holds the reason shown to the user.
    const QString error = writeDocumentFile(path, bytes);
    if (!error.isEmpty()) {
        m_platform->showError(m_window, QStringLiteral("保存"),
                              QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    emit documentSaved(path, bytes);
    return true;
}

} // namespace editor
