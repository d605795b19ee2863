#pragma once
// New, open and save, the templates, and the question before discarding a modified
// document. There is no current file: saving always asks for a name.
#include "platform/Platform.h"

#include <QObject>
#include <QStringList>

class QWidget;
class SourceEditor;

namespace editor {

// Each piece is one InsertAtCaret; line ends are part of the pieces.
extern const QStringList StartupTemplate; // 227 bytes
extern const QStringList HtmlTemplate;    // 245 bytes
extern const QStringList AspTemplate;     // 8 bytes
extern const QStringList CssTemplate;     // 33 bytes

class Documents : public QObject {
    Q_OBJECT
public:
    Documents(SourceEditor *editor, Platform *platform, FileDialogState *fileDialog, QWidget *window);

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
    SourceEditor *m_editor;
    Platform *m_platform;
    FileDialogState *m_fileDialog;
    QWidget *m_window;
};

} // namespace editor
