// MainWindow and its open documents: what follows each document, the window following the one in
// front, the tab commands, the session and what a run that did not end normally left behind.
#include "app/CheckPanel.h"
#include "app/EditorSwitches.h"
#include "app/MainWindow.h"
#include "document/Document.h"
#include "document/DocumentFile.h"
#include "document/Recovery.h"
#include "editor/FindReplaceDialog.h"
#include "editor/SourceEditor.h"
#include "encoding/FileNames.h"
#include "encoding/Format.h"
#include "platform/Signals.h"
#include "preview/Preview.h"
#include "session/OpenDocuments.h"
#include "session/Session.h"
#include "snippets/Templates.h"

#include <Qsci/qscilexerhtml.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QSettings>
#include <QUrl>

#include <sys/stat.h>

namespace {

bool exists(const QString &file)
{
    struct stat st {};
    return ::stat(encoding::fileNameToBytes(file).constData(), &st) == 0;
}

} // namespace

void MainWindow::adopt(const session::OpenDocument &open)
{
    document::Document *document = open.document;
    SourceEditor *editor = open.editor;
    text::TextDocument *text = &document->text();
    // What follows every change of the text of the one in front: the status panels, then the
    // preview.
    connect(document, &document::Document::changed, this, [this, document, text] {
        if (document != m_document || !m_preview)
            return;
        m_statusPanels.showDocument(*text);
        m_preview->RefreshPreview();
    });
    connect(text, &text::TextDocument::caretMoved, this, [this, document, text] {
        if (document == m_document)
            m_statusPanels.showCaret(*text);
    });
    connect(text, &text::TextDocument::changed, this, [this, document] {
        if (document == m_document && m_checkPanel)
            m_checkPanel->clearProblems();
    });
    connect(document, &document::Document::said, this, &MainWindow::notify);
    connect(open.recovery, &document::Recovery::copyFailed, this, &MainWindow::notify);
    connect(editor, &SourceEditor::rightButtonReleased, this, &MainWindow::showEditorContextMenu);
    connect(editor, &SourceEditor::coloursStopped, this, [this, document] {
        const QString file = document->file().isEmpty()
                                 ? QStringLiteral("这一页")
                                 : QStringLiteral("“%1”").arg(encoding::displayFileName(document->file()));
        notify(QStringLiteral("%1的语法着色出错（服务器脚本 <% %> 中），已停止着色；文本不受影响").arg(file));
    });
    // A style sheet's file gets CSS completion throughout.
    auto styleSheet = [editor](const QString &path) {
        editor->setCssDocument(path.endsWith(QLatin1String(".css"), Qt::CaseInsensitive));
    };
    connect(document, &document::Document::documentReplaced, editor, styleSheet);
    connect(document, &document::Document::documentSaved, editor, styleSheet);
    // A page opened whose encoding the program had to choose, or that declares another: said once.
    connect(document, &document::Document::documentReplaced, this, [this, text] {
        const codepage::Format &format = text->format();
        if (format.chosenOverUtf8)
            notify(app::StatusPanels::chosenNote());
        if (format.declarationDisagrees())
            notify(app::StatusPanels::disagreementNote(format));
    });
    connect(document, &document::Document::documentReplaced, this, [this, document](const QString &path) {
        if (document == m_document && m_preview)
            m_preview->documentReplaced(path);
    });
    connect(document, &document::Document::documentSaved, this, [this, document](const QString &path) {
        if (document == m_document && m_preview)
            m_preview->documentSaved(path);
    });
    // 打开 of a file that another tab holds brings that tab forward.
    document->openElsewhere = [this, document](const QString &path) {
        const int at = m_open->indexOfFile(path);
        if (at < 0 || m_open->at(at).document == document)
            return false;
        m_open->setCurrentIndex(at);
        return true;
    };
    if (m_started)
        open.recovery->watch();
}

void MainWindow::showFront()
{
    const session::OpenDocument &front = m_open->front();
    if (front.document == m_document)
        return;
    if (editor::FindReplaceDialog *dialog = m_findDialogs.value(m_editor))
        dialog->hide();
    matchAppearance(m_editor, front.editor);
    m_document = front.document;
    m_editor = front.editor;
    if (!m_preview)
        return; // still being built
    m_preview->setDocument(&m_document->text(), m_document->file());
    m_statusPanels.showDocument(m_document->text());
    m_statusPanels.showCaret(m_document->text());
    app::applyEditorSwitches(*this);
    hideCheckPanel(); // its problems were the other document's
    if (m_editor->isVisible())
        m_editor->setFocus();
}

void MainWindow::matchAppearance(const SourceEditor *from, SourceEditor *to)
{
    // The font and colours chosen under 选项 are the window's: each editor takes them as it comes
    // to the front.
    const QsciLexerHTML *mine = from->htmlLexer();
    QsciLexerHTML *theirs = to->htmlLexer();
    bool changed = false;
    if (const QFont font = mine->QsciLexer::defaultFont(); theirs->QsciLexer::defaultFont() != font) {
        theirs->setDefaultFont(font);
        theirs->setFont(font, -1);
        to->fitLineNumberMargin(true);
        changed = true;
    }
    if (const QColor color = mine->QsciLexer::defaultColor(); theirs->QsciLexer::defaultColor() != color) {
        theirs->setDefaultColor(color);
        theirs->setColor(color, -1);
        changed = true;
    }
    if (changed)
        to->recolor();
    if (to->backgroundColor() != from->backgroundColor())
        to->setBackgroundColor(from->backgroundColor());
}

int MainWindow::tabToFill()
{
    const bool untouched = m_document == m_startupDocument && m_document->text().changeCount() == m_startupChanges;
    if (untouched || (m_document->file().isEmpty() && m_document->DocumentModified() == 0))
        return m_open->currentIndex();
    return m_open->add();
}

bool MainWindow::openInTab(const QString &path, QString *why)
{
    if (const int at = m_open->indexOfFile(path); at >= 0) {
        m_open->setCurrentIndex(at);
        return true;
    }
    document::Document *document = m_open->at(tabToFill()).document;
    if (!document->openFile(path, why)) {
        if (document != m_document)
            m_open->remove(m_open->indexOf(document));
        return false;
    }
    if (document == m_startupDocument)
        m_startupDocument = nullptr;
    m_open->setCurrentIndex(m_open->indexOf(document));
    return true;
}

void MainWindow::newTab()
{
    const int at = m_open->add();
    m_open->at(at).document->NewDocument(snippets::HtmlTemplate);
    m_open->setCurrentIndex(at);
}

void MainWindow::openInNewTab()
{
    FileDialogState &dialog = fileDialog();
    dialog.kind = FileDialogState::Kind::Open;
    const QString path = m_platform->chooseOpenFile(this, dialog.filter, dialog.fileName);
    if (!path.isEmpty())
        openInTab(path);
}

bool MainWindow::closeTab(int index)
{
    const session::OpenDocument open = m_open->at(index);
    m_open->setCurrentIndex(index); // the question is about the document shown
    // Only a document with changes in no file is asked about (one just opened is not).
    if (open.document->isUnsaved() && !open.document->ConfirmDiscard())
        return false;
    if (m_open->count() == 1)
        newTab(); // the window always has a document
    if (open.document == m_startupDocument)
        m_startupDocument = nullptr;
    m_open->remove(m_open->indexOf(open.document));
    return true;
}

void MainWindow::stepDocument(int by)
{
    m_open->step(by);
}

int MainWindow::documentStepKey(QObject *watched, QEvent *event) const
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return 0;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget->window() != this && (!m_previewWindow || widget->window() != m_previewWindow)))
        return 0;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier)
        return key->key() == Qt::Key_Tab || key->key() == Qt::Key_PageDown ? 1 : key->key() == Qt::Key_PageUp ? -1 : 0;
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab ? -1 : 0;
    return 0;
}

void MainWindow::previewInBrowser()
{
    const QString &file = m_document->file();
    QString page = file;
    if (file.isEmpty() || m_document->isUnsaved()) {
        // Beside the file, so that its pictures and style sheets are found as they will be.
        const QString folder = file.isEmpty() ? encoding::currentDirectory() : file.section(QLatin1Char('/'), 0, -2);
        const QString name = file.isEmpty() ? QStringLiteral("quillora") : file.section(QLatin1Char('/'), -1);
        page = folder + QLatin1Char('/') + name + QStringLiteral(".preview-%1.htm").arg(m_open->currentIndex() + 1);
        if (const document::FileResult written = document::writeDocumentFile(page, m_document->text().bytes());
            !written) {
            notify(QStringLiteral("无法写入“%1”：%2").arg(encoding::displayFileName(page), written.reason()));
            return;
        }
        if (!m_browserCopies.contains(page))
            m_browserCopies << page;
    }
    const QUrl url = QUrl::fromEncoded("file://" + encoding::fileNameToBytes(page).toPercentEncoding("/"));
    m_platform->openInBrowser(url, app::programSettings().value(QStringLiteral("preview/browser")).toString());
}

void MainWindow::chooseBrowser()
{
    const QString program = m_platform->chooseOpenFile(
        this, QString(), app::programSettings().value(QStringLiteral("preview/browser")).toString());
    if (!program.isEmpty())
        app::programSettings().setValue(QStringLiteral("preview/browser"), program);
}

void MainWindow::saveSession()
{
    session::SessionState state;
    for (int i = 0; i < m_open->count(); ++i) {
        const document::Document *document = m_open->at(i).document;
        if (document->file().isEmpty())
            continue; // an untitled one comes back from its copy alone
        if (i == m_open->currentIndex())
            state.current = int(state.tabs.size());
        state.tabs << session::SessionTab{document->file(), document->text().caretPosition()};
    }
    state.window = session::SessionWindow{saveGeometry(), isMaximized(), m_beside, m_besideShare};
    session::writeSession(state);
}

bool MainWindow::restoreSession()
{
    const std::optional<session::SessionState> state = session::readSession();
    if (!state)
        return false;
    if (const std::optional<session::SessionWindow> &window = state->window) {
        restoreGeometry(window->geometry);
        if (window->maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        m_besideShare = std::clamp(window->share, 0.1, 0.9);
        if (window->beside)
            setSideBySide(true);
    }
    // What cannot come back is said once, in the strip, not in a box per file.
    QStringList gone, refused;
    int front = -1;
    for (int i = 0; i < state->tabs.size(); ++i) {
        const session::SessionTab &tab = state->tabs[i];
        if (tab.file.isEmpty())
            continue;
        const QString name = QStringLiteral("“%1”").arg(encoding::displayFileName(tab.file));
        if (!exists(tab.file)) {
            gone << name;
            continue;
        }
        QString why;
        if (!openInTab(tab.file, &why)) {
            if (!why.isEmpty())
                refused << QStringLiteral("%1（%2）").arg(name, why);
            continue;
        }
        m_document->text().showPosition(std::min(tab.caret, m_document->text().editorLength()));
        if (i <= state->current)
            front = m_open->currentIndex();
    }
    if (!gone.isEmpty())
        notify(QStringLiteral("上次打开的文件已不存在：%1").arg(gone.join(QStringLiteral("、"))));
    if (!refused.isEmpty())
        notify(QStringLiteral("上次打开的文件无法再打开：%1").arg(refused.join(QStringLiteral("、"))));
    if (front >= 0)
        m_open->setCurrentIndex(front);
    return front >= 0;
}

bool MainWindow::confirmClose()
{
    // One document: the question of the Part. More: one question naming those with unsaved
    // changes (one alone is asked as ConfirmDiscard asks).
    if (m_open->count() == 1)
        return m_document->ConfirmDiscard();
    QList<document::Document *> changed;
    QStringList names;
    for (int i = 0; i < m_open->count(); ++i)
        if (m_open->at(i).document->isUnsaved()) {
            changed << m_open->at(i).document;
            names << QStringLiteral("“%1”").arg(m_open->name(i));
        }
    if (changed.size() <= 1) {
        if (changed.isEmpty())
            return true;
        m_open->setCurrentIndex(m_open->indexOf(changed.first()));
        return changed.first()->ConfirmDiscard();
    }
    const QString question =
        QStringLiteral("%1 个文档已经被修改：%2。是否保存？").arg(changed.size()).arg(names.join(QStringLiteral("、")));
    switch (m_platform->askYesNoCancel(this, QStringLiteral("询问"), question)) {
    case Platform::Answer::Yes:
        for (document::Document *document : changed) {
            m_open->setCurrentIndex(m_open->indexOf(document));
            if (!document->SaveDocument())
                return false;
        }
        return true;
    case Platform::Answer::No:
        return true;
    case Platform::Answer::Cancel:
        break;
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    m_sessionSoon.stop();
    saveSession();
    for (int i = 0; i < m_open->count(); ++i)
        m_open->at(i).recovery->discard(); // kept or given up by the user: no copy is left
    event->accept();
}

void MainWindow::offerRecovery()
{
    // The copies left by a run that did not end normally are offered with one question: Yes
    // brings each back in the tab of its file (opened now if the session did not), bound to it
    // and unsaved, an untitled one in a tab of its own; No deletes them; closing the question
    // keeps them for the next start. Files that only look like copies are named and left alone.
    const document::LeftBehind left = document::Recovery::leftBehind();
    for (const QString &note : left.notOffered)
        notify(note);
    if (left.copies.empty() || platform::handledSignal()) // closed by a signal: the program is ending
        return;
    const document::LeftCopy &newest = left.copies.front();
    const QString when = newest.written().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString text;
    if (left.copies.size() == 1) {
        text = QStringLiteral("上次没有正常退出，留下了一份未保存的文档（%1，%2 字节）。").arg(when).arg(newest.size());
        if (newest.isOlder())
            text += QStringLiteral("这份副本比当时的文档旧：此后的修改没能写入副本。");
        text += QStringLiteral("是否恢复它？");
    } else {
        text = QStringLiteral("上次没有正常退出，留下了 %1 份未保存的文档（最近的一份写于 %2）。是否全部恢复？")
                   .arg(left.copies.size())
                   .arg(when);
    }
    const auto answer = m_platform->askYesNoCancel(this, QStringLiteral("恢复"), text);
    if (answer == Platform::Answer::Cancel)
        return;
    int first = -1;
    for (const document::LeftCopy &copy : left.copies) {
        if (answer == Platform::Answer::No) {
            copy.remove();
            continue;
        }
        std::optional<codepage::Encoding> encoding; // the copy says it, once read
        const QString file = copy.belongsTo();
        const int existing = file.isEmpty() ? -1 : m_open->indexOfFile(file);
        const int at = existing >= 0 ? existing : tabToFill();
        const session::OpenDocument open = m_open->at(at);
        const long caret = open.document->text().caretPosition(); // where the session left it
        if (!open.document->restoreUnsaved(
                copy.path(), [&](const auto &progress) { return copy.read(progress, encoding); }, file, encoding)) {
            if (at != m_open->currentIndex() && existing < 0)
                m_open->remove(at);
            continue; // unreadable (and said): kept
        }
        if (open.document == m_startupDocument)
            m_startupDocument = nullptr;
        open.document->text().showPosition(std::min(caret, open.document->text().editorLength()));
        // Still unsaved: this run's own copy takes over, and the old one goes once it has.
        if (open.recovery->keepDocument())
            copy.remove();
        if (first < 0)
            first = m_open->indexOf(open.document);
    }
    if (first >= 0 && m_open->front().document->isUnsaved() == false)
        m_open->setCurrentIndex(first);
}
