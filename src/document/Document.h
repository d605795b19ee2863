#pragma once
// The one open document and its owner: its text (text::TextDocument, which the editor shows), the
// modified flag, new, open and save with the shared FileDialog, convert and read again, and the
// question before a modified document is given up.
// There is no current file: saving always asks for a name.
//
// The road of an insertion: a command calls InsertAtCaret (or insertPieces); the editor
// announces the change; EditorTextChanged sets DocumentModified and tells changed(), which the
// window follows with the status panels and then RefreshPreview (MainWindow.cpp).
#include "encoding/CodePage.h"
#include "platform/FileResult.h"
#include "platform/Platform.h"
#include "text/TextDocument.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace document {

class Document : public QObject {
    Q_OBJECT
public:
    // window is the parent of the questions, messages and file dialogs.
    Document(Platform *platform, QWidget *window, QObject *parent = nullptr);
    ~Document() override;

    // The text: the editor made for it holds it (memory until then).
    text::TextDocument &text() { return m_text; }
    const text::TextDocument &text() const { return m_text; }
    FileDialogState &fileDialog() { return m_fileDialog; }

    // 0 until the text first changes, then 1 for good: saving, opening and a new document
    // leave it at 1. ConfirmDiscard asks only when it is 1.
    int DocumentModified() const { return m_documentModified; }

    // InsertAtCaret: the text replaces the selection (or goes in at the caret); the caret ends
    // directly after it. The only way commands put text into the document.
    void InsertAtCaret(const QString &text);
    void insertAtCaretBytes(const QByteArray &gb18030);
    // A template's pieces one after another, each its own InsertAtCaret (and its own change).
    void insertTemplate(const QStringList &pieces);
    // Several texts one after another, each its own InsertAtCaret, undone as one step.
    void insertPieces(const QStringList &pieces);

    // Follows every change of the text, whatever made it: sets DocumentModified, then tells
    // changed() (the status panels and the preview follow it).
    void EditorTextChanged();

    // Asks "文件已经被修改，是否保存？" when the document was modified. Returns true to go on:
    // after No, or after Yes once the document has been saved; false after Cancel or when
    // the save after Yes was cancelled or failed.
    bool ConfirmDiscard();
    void NewDocument(const QStringList &templatePieces);
    void OpenDocument();
    // Shows the save dialog and writes the document; true when the file was written.
    bool SaveDocument();
    // Opens path as 打开 does once the file is chosen (messages included); true when it was.
    // The next save proposes its name. With why, a file that cannot be read is not said in a
    // message box: why gets the reason.
    bool openFile(const QString &path, QString *why = nullptr);
    // The step of 打开 after the choice, for any source of bytes (a file, a recovery copy): read
    // behind a progress box when big, a message naming `name` when the bytes cannot be had,
    // else they become the document and documentReplaced(file) follows. file: the file they came
    // from (the next save proposes it and looks whether it changed meanwhile), empty for none.
    // False when nothing was loaded (cancelled, failed). encoding, looked at once the bytes are
    // read: the bytes are taken in it (a recovery copy knows its document's), else seen from them.
    using Reader = std::function<platform::FileRead(const std::function<bool(qint64, qint64)> &progress)>;
    bool loadAsOpened(const QString &name, const Reader &read, const QString &file = QString(),
                      const std::optional<codepage::Encoding> &encoding = {}, QString *why = nullptr);
    // Unsaved work brought back (a recovery copy): loaded as loadAsOpened loads, then bound to
    // file (empty for an untitled one) as if it had been opened from it and edited since: the
    // next save proposes that file, and the document is unsaved.
    bool restoreUnsaved(const QString &name, const Reader &read, const QString &file,
                        const std::optional<codepage::Encoding> &encoding);

    // The file opened or last saved; empty for a new document.
    const QString &file() const { return m_file; }
    // Changes that are in no file yet: set by every change, cleared by new, open and save.
    bool isUnsaved() const { return m_unsaved; }
    // Asked by 打开 once a file is chosen: true when that file is open elsewhere (another tab) and
    // was brought forward there instead, so it is not read here. Unset: always read.
    std::function<bool(const QString &path)> openElsewhere;

    // The file opened or last saved, when it has changed on disk since this program read or wrote
    // it and the change has not been told yet: a notice naming it, else empty. The document is
    // not touched.
    QString fileChangedOnDisk();

    // The document's encoding, seen from its bytes when it was opened.
    codepage::Encoding encoding() const { return m_text.encoding(); }
    // Reads the file again, its bytes taken in encoding, when the guess was wrong; asks about
    // edits first, as 打开 does. A document with no file takes its own bytes in encoding.
    void readAgainAs(codepage::Encoding encoding);
    // Keeps the characters and writes them in encoding from now on, the page's declarations of its
    // encoding rewritten to name it and, in GB18030, the byte-order mark dropped (one change, one
    // undo step). Asks first when the document holds stray bytes, which stay as they are.
    void convertTo(codepage::Encoding encoding);

    // Files from this size on are read behind a progress box.
    static constexpr qint64 ProgressThreshold = qint64(16) << 20;

signals:
    // The text changed (after DocumentModified was set).
    void changed();
    // The document was replaced by a new one (path empty) or by the file at path.
    void documentReplaced(const QString &path);
    // The document's bytes were written to path.
    void documentSaved(const QString &path, const QByteArray &bytes);
    // A word for the status bar about what a command did.
    void said(const QString &text);

private:
    // Whether bytes, the document's, read back as the text the editor shows (in the document's
    // encoding, and in the one an open would see); where they do not, a question naming the
    // place: true to write them all the same.
    bool confirmUnfaithful(const QByteArray &bytes);

    text::TextDocument m_text;
    Platform *m_platform;
    QWidget *m_window;
    FileDialogState m_fileDialog;
    int m_documentModified = 0;
    bool m_unsaved = false;
    QString m_file;              // opened or last saved (empty for a new or restored document)
    platform::FileStamp m_stamp; // that file as this program last read or wrote it
    platform::FileStamp m_told;  // the change of it that has been told
};

} // namespace document
