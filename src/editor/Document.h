#pragma once
// The one open document and its owner: the editor that holds it, what follows every change
// (the status panels, the modified flag, the preview), new, open and save with the shared
// FileDialog, and the question before a modified document is given up. There is no current
// file: saving always asks for a name.
//
// The road of an insertion, all in Document.cpp: a command calls InsertAtCaret (or
// insertPieces); the editor announces the change; EditorTextChanged writes the status panels,
// sets DocumentModified and refreshes the preview.
#include "platform/Platform.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QLabel;
class QWidget;
class SourceEditor;

namespace editor {

class Preview;

// Each piece is one InsertAtCaret; line ends are part of the pieces.
extern const QStringList StartupTemplate; // 227 bytes
extern const QStringList HtmlTemplate;    // 245 bytes
extern const QStringList AspTemplate;     // 8 bytes
extern const QStringList CssTemplate;     // 33 bytes

// Bytes as kilobytes rounded to the nearest hundredth (a half goes up), no trailing
// zeros, followed by "k": 1536 -> "1.5k", 1023 -> "1k", 5 -> "0k".
QString formatKilobytes(qint64 bytes);

// The status bar panels that describe the document; any of them may be missing.
struct StatusPanels {
    QLabel *lineCount = nullptr;   // panel 1, after 程序行数
    QLabel *caretLine = nullptr;   // panel 3, after 光标行位
    QLabel *caretColumn = nullptr; // panel 5, after 光标列位
    QLabel *length = nullptr;      // panel 7, after 程序长度
};

class Document : public QObject {
    Q_OBJECT
public:
    // The editor is made here as a child of editorParent (owned by the document when that is
    // null). window is the parent of the questions, messages and file dialogs.
    Document(QWidget *editorParent, Platform *platform, QWidget *window, QObject *parent = nullptr);
    ~Document() override;

    SourceEditor *editor() const { return m_editor; }
    FileDialogState &fileDialog() { return m_fileDialog; }
    void setStatusPanels(const StatusPanels &panels) { m_panels = panels; }
    // The preview that follows every change (none at first).
    void setPreview(Preview *preview);

    // 0 until the text first changes, then 1 for good: saving, opening and a new document
    // leave it at 1. ConfirmDiscard asks only when it is 1.
    int DocumentModified() const { return m_documentModified; }

    // InsertAtCaret: the text replaces the selection (or goes in at the caret); the caret ends
    // directly after it. The only way commands put text into the document.
    void InsertAtCaret(const QString &text);
    void InsertAtCaretBytes(const QByteArray &gb18030);
    // Several texts one after another, each its own InsertAtCaret, undone as one step.
    void insertPieces(const QStringList &pieces);

    // Follows every change of the text, whatever made it: panels 7, 1, 3 and 5, then
    // DocumentModified, then the preview.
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
    bool openFile(const QString &path);

    // Files from this size on are read behind a progress box.
    static constexpr qint64 ProgressThreshold = qint64(16) << 20;

signals:
    // The document was replaced by a new one (path empty) or by the file at path.
    void documentReplaced(const QString &path);
    // The document's bytes were written to path.
    void documentSaved(const QString &path, const QByteArray &bytes);

private:
    // The caret panels (3 and 5) also follow caret moves that change no text.
    void updateCaretPanels();
    void refreshPreview();

    std::unique_ptr<SourceEditor> m_ownEditor; // when there is no parent widget
    SourceEditor *m_editor;
    Platform *m_platform;
    QWidget *m_window;
    FileDialogState m_fileDialog;
    StatusPanels m_panels;
    QPointer<Preview> m_preview;
    int m_documentModified = 0;
};

} // namespace editor
