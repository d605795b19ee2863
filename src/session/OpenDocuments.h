#pragma once
// The open documents, one tab each: a row of tabs (DocumentTabs) over the editors (DocumentStack),
// one SourceEditor per document so that each keeps its own undo history, caret, scroll, folds and
// marks, and a tab switch only raises another widget. Each document has its own recovery copy,
// which names the file it belongs to. The window acts on the document in front.
#include "platform/Platform.h"

#include <QList>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class SourceEditor;
namespace document {
class Document;
class Recovery;
} // namespace document

namespace session {

// What one tab holds.
struct OpenDocument {
    document::Document *document = nullptr;
    SourceEditor *editor = nullptr;
    document::Recovery *recovery = nullptr;
    int untitled = 0; // the N of "无标题-N" while the document has no file
};

class OpenDocuments : public QWidget {
    Q_OBJECT
public:
    // window: the parent of the documents' questions and dialogs.
    OpenDocuments(Platform *platform, QWidget *window, QWidget *parent = nullptr);
    ~OpenDocuments() override;

    int count() const { return int(m_open.size()); }
    int currentIndex() const;
    const OpenDocument &at(int index) const { return m_open.at(index); }
    const OpenDocument &front() const { return m_open.at(currentIndex()); }
    int indexOf(const document::Document *document) const;
    // The tab of the file at path (the same name, or another name of the same file), -1 when it is
    // not open.
    int indexOfFile(const QString &path) const;
    QTabBar *tabBar() const { return m_tabs; }
    // Where the editors are shown, under the tabs.
    QWidget *editorArea() const;

    // A new empty document in a tab after the last one, not brought to the front; added() has
    // been told (the window makes its connections there). Its index.
    int add();
    void setCurrentIndex(int index);
    // The next (1) or previous (-1) tab, round from the last to the first.
    void step(int by);
    // The tab goes with its document, its editor and its copy, without a question.
    void remove(int index);

    // The name of a tab's document: its file's name as the file-name room shows it, "无标题-N"
    // for none. Its caption adds a change mark while it is unsaved.
    QString name(int index) const;
    QString caption(int index) const;
    // Its tooltip: the full path and the format.
    QString toolTip(int index) const;

signals:
    void added(const session::OpenDocument &open);
    // Another document is in front (also when the one in front was removed).
    void frontChanged();
    // The close button or a middle click on a tab.
    void closeRequested(int index);
    // The list of tabs changed: added, removed, moved, a document opened or saved into one.
    void tabsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateTab(int index);
    void follow(document::Document *document);

    Platform *m_platform;
    QWidget *m_window;
    QTabBar *m_tabs;
    QStackedWidget *m_stack;
    QList<OpenDocument> m_open; // in tab order
    int m_untitled = 0;         // the last N given
};

} // namespace session
