#pragma once
// What follows every change of the document: the status panels, DocumentModified
// and the preview refresh.
#include <QList>
#include <QObject>
#include <functional>

class QLabel;
class SourceEditor;

namespace editor {

// 0 at process start, 1 after the first change of the text; never set back.
extern int DocumentModified;

// Bytes as kilobytes rounded to the nearest hundredth (a half goes up), no trailing
// zeros, followed by "k": 1536 -> "1.5k", 1023 -> "1k", 5 -> "0k".
QString formatKilobytes(qint64 bytes);

class ChangeHandler : public QObject {
    Q_OBJECT
public:
    // panels are the nine StatusBar panels, index 0 to 8.
    ChangeHandler(SourceEditor *editor, QList<QLabel *> panels, QObject *parent = nullptr);

    // Step 7, RefreshPreview; set by the preview.
    void setRefreshPreview(std::function<void()> refresh) { m_refreshPreview = std::move(refresh); }

    void EditorTextChanged();
    // The caret panels (3 and 5) also follow caret moves that change no text.
    void updateCaretPanels();

private:
    SourceEditor *m_editor;
    QList<QLabel *> m_panels;
    std::function<void()> m_refreshPreview;
};

} // namespace editor
