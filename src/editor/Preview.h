#pragma once
// The live preview: the document's bytes in "browse.htm" in the current directory,
// shown by PreviewBrowser.
#include <QObject>
#include <QString>

class QWebEngineView;
class SourceEditor;

namespace editor {

class Preview : public QObject {
    Q_OBJECT
public:
    explicit Preview(SourceEditor *editor, QObject *parent = nullptr);

    // The view may come later than the first refresh; it then loads the file at once.
    void setView(QWebEngineView *view);
    QWebEngineView *view() const { return m_view; }

    // The path of the moment: the current directory is read at each use.
    static QString previewPath();
    // Rewrites the file from the editor and loads it anew; a failed write leaves the view as it was.
    void RefreshPreview();
    // Deletes "browse.htm" from the current directory; the result is not looked at.
    static void deletePreviewFile();

private:
    void load();

    SourceEditor *m_editor;
    QWebEngineView *m_view = nullptr;
    bool m_written = false; // a file has been written that the view has not shown yet
};

} // namespace editor
