/*
 * Ties one editor to its status panels, modified flag and preview, and replaces or saves its text
 * through platform dialogs. The constructor's connections lead text changes to EditorTextChanged,
 * which updates the panels, raises the flag and refreshes the preview, in that order. NewDocument
 * and OpenDocument pass ConfirmDiscard first, which may itself run SaveDocument. Opening and
 * saving share m_fileDialog, so kind is set just before each dialog. openFile asks nothing: a
 * caller that wants the question must call ConfirmDiscard beforehand.
 */
#include "editor/Document.h"

#include "editor/DocumentFile.h"
#include "editor/Preview.h"
#include "editor/SourceEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>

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

// A value panel shows its value; a screen reader hears its caption with it, and hears it change.
void setText(QLabel *panel, const char *caption, const QString &text)
{
    // An unchanged value is left alone: a caret moving along one line updates the column, but a
    // screen reader does not hear the same line number again.
    if (!panel || panel->text() == text)
        return;
    panel->setText(text);
    panel->setAccessibleName(QString::fromUtf8(caption) + QLatin1Char(' ') + text);
}
} // namespace

const QStringList StartupTemplate = htmlPieces(QString(), QString());
const QStringList HtmlTemplate = htmlPieces(QStringLiteral("e"), QStringLiteral("e.Editor.Document"));
const QStringList AspTemplate = {QStringLiteral("<%\r\n"), QStringLiteral("\r\n"), QStringLiteral("%>")};
const QStringList CssTemplate = {QStringLiteral("<Style Type=text/css>\r\n"), QStringLiteral("\r\n"),
                                 QStringLiteral("</Style>")};

QString formatKilobytes(qint64 bytes)
{
    // Hundredths of a kilobyte, rounded half up, in exact integer arithmetic.
    const qint64 hundredths = (bytes * 100 + 512) / 1024;
    const qint64 whole = hundredths / 100;
    const qint64 frac = hundredths % 100;
    QString text = QString::number(whole);
    // 1034 bytes give 101 hundredths: frac 1 is padded to 01, which makes 1.01k. With 1536 bytes
    // frac is 50 and loses its zero by the division: 1.5k.
    if (frac % 10 != 0)
        text += QStringLiteral(".%1").arg(frac, 2, 10, QLatin1Char('0'));
    else if (frac != 0)
        text += QStringLiteral(".%1").arg(frac / 10);
    return text + QLatin1Char('k');
}

Document::Document(QWidget *editorParent, Platform *platform, QWidget *window, QObject *parent)
    : QObject(parent), m_platform(platform), m_window(window)
{
    // A parent widget owns the editor made for it; without one, m_ownEditor does. m_editor points
    // to the editor in both cases, and the other methods use just that pointer.
    if (editorParent) {
        m_editor = new SourceEditor(editorParent);
    } else {
        m_ownEditor = std::make_unique<SourceEditor>();
        m_editor = m_ownEditor.get();
    }
    connect(m_editor, &SourceEditor::documentChanged, this, &Document::EditorTextChanged);
    connect(m_editor, &SourceEditor::caretMoved, this, &Document::updateCaretPanels);
}

// Defaulted here, where SourceEditor is a complete type, because unique_ptr needs that to delete
// m_ownEditor.
Document::~Document() = default;

void Document::setPreview(Preview *preview)
{
    // Not owned. The QPointer turns null when the preview is destroyed, so refreshPreview needs no
    // more than a null test.
    m_preview = preview;
}

// ---- Into the document ----------------------------------------------------------------------

void Document::InsertAtCaret(const QString &text)
{
    m_editor->insertAtCaret(text);
}

void Document::InsertAtCaretBytes(const QByteArray &gb18030)
{
    m_editor->insertAtCaretBytes(gb18030);
}

void Document::insertPieces(const QStringList &pieces)
{
    m_editor->insertPieces(pieces);
}

// ---- After every change ---------------------------------------------------------------------

void Document::EditorTextChanged()
{
    setText(m_panels.length, "程序长度", formatKilobytes(m_editor->documentLength()));
    setText(m_panels.lineCount, "程序行数", QString::number(m_editor->lineCount()));
    updateCaretPanels();
    // Raised before the refresh, so code that runs from the preview already sees the document as
    // modified.
    m_documentModified = 1;
    refreshPreview();
}

void Document::updateCaretPanels()
{
    setText(m_panels.caretLine, "光标行位", QString::number(m_editor->caretLine()));
    setText(m_panels.caretColumn, "光标列位", QString::number(m_editor->caretColumn()));
}

// The one place that drives the preview.
void Document::refreshPreview()
{
    if (m_preview)
        m_preview->RefreshPreview();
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
    if (m_editor->length() > 0)
        m_editor->setDocumentBytes(QByteArray());
    // The caret ends directly after the inserted piece, which puts the pieces in list order.
    for (const QString &piece : templatePieces)
        InsertAtCaret(piece);
    // A new document has no past: undo cannot bring the previous one back.
    m_editor->startNewHistory();
    // Sent last, so that receivers find the template complete and the history already restarted.
    emit documentReplaced(QString());
}

void Document::OpenDocument()
{
    if (!ConfirmDiscard())
        return;
    // Set after ConfirmDiscard, because a save made there switches kind to Save and clears
    // fileName.
    m_fileDialog.kind = FileDialogState::Kind::Open;
    const QString path = m_platform->chooseOpenFile(m_window, m_fileDialog.filter, m_fileDialog.fileName);
    if (path.isEmpty())
        return; // cancelled: nothing changes
    // Remembered even if openFile then fails. The next save dialog is offered this name once,
    // since SaveDocument clears it.
    m_fileDialog.fileName = path;
    openFile(path);
}

bool Document::openFile(const QString &path)
{
    // A big file is read in pieces behind a progress box; the window keeps repainting and the
    // reading can be cancelled, which keeps the current document.
    std::unique_ptr<QProgressDialog> progressBox;
    // The reader passes bytes done and total; a false result asks it to stop. Below 16 MiB the
    // lambda returns before a box is made.
    auto progress = [&](qint64 done, qint64 total) {
        if (total < ProgressThreshold)
            return true;
        if (!progressBox) {
            progressBox =
                std::make_unique<QProgressDialog>(QStringLiteral("正在打开“%1”……").arg(QDir::toNativeSeparators(path)),
                                                  QStringLiteral("取消"), 0, 1000, m_window);
            progressBox->setObjectName(QStringLiteral("OpenProgress"));
            progressBox->setWindowTitle(QStringLiteral("打开"));
            // Input to the parent window stays blocked while processEvents runs below, so a click
            // there cannot start another command in the middle of the read.
            progressBox->setWindowModality(Qt::WindowModal);
            // Shows the box at once; Qt would otherwise wait four seconds.
            progressBox->setMinimumDuration(0);
        }
        // Thousandths, worked out in 64 bits before the cast: 8 MiB of 32 MiB gives 250. total is
        // at least 16 MiB here, so the division cannot be by zero.
        progressBox->setValue(int(done * 1000 / total));
        QCoreApplication::processEvents();
        return !progressBox->wasCanceled();
    };
    const ReadResult read = readDocumentFile(path, progress);
    // Removed before an error message can come up over it.
    progressBox.reset();
    if (read.cancelled)
        return false;
    if (!read.error.isEmpty()) {
        m_platform->showError(m_window, QStringLiteral("打开"),
                              QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), read.error));
        return false;
    }
    m_editor->setDocumentBytes(read.bytes);
    emit documentReplaced(path);
    return true;
}

bool Document::SaveDocument()
{
    m_fileDialog.kind = FileDialogState::Kind::Save;
    const QString path = m_platform->chooseSaveFile(m_window, m_fileDialog.filter, m_fileDialog.fileName);
    // Cleared after a cancel or a failed write too, so the next save does not suggest this name
    // again.
    m_fileDialog.fileName.clear();
    if (path.isEmpty())
        return false; // cancelled: nothing is written
    // One snapshot serves both the file and the signal, so receivers get exactly the bytes that
    // were written.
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

} // namespace editor
