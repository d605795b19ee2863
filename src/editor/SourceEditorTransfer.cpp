// Text from outside as the editor takes it in: copy, cut, paste, drag and drop (between editors
// of this program the exact bytes travel; text from other programs comes in as its Unicode text,
// files dragged here are left to the window), and typed or committed text that Scintilla would
// not hold as the code page does. All of it goes in by the one road, replaceRange().
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"
#include "encoding/FileNames.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>

namespace {
// The clipboard format that carries a selection's exact editor bytes between editors of this
// program (stray bytes and zero bytes included); other programs get the text.
const QString EditorBytesFormat = QStringLiteral("application/x-quillora-editor-bytes");
} // namespace

void SourceEditor::paste()
{
    pasteFrom(QClipboard::Clipboard);
}

void SourceEditor::pasteFrom(QClipboard::Mode mode)
{
    // Scintilla's own paste turns every line end into CR LF; a paste here inserts exactly what
    // was copied. A rectangular piece, or several selections, are left to Scintilla.
    const QMimeData *source = QApplication::clipboard()->mimeData(mode);
    bool rectangular = false;
    if (!source || !canInsertFromMimeData(source))
        return;
    QsciScintilla::fromMimeData(source, rectangular);
    if (rectangular || SendScintilla(SCI_GETSELECTIONS) > 1) {
        if (mode == QClipboard::Clipboard)
            QsciScintilla::paste();
        reportChanges();
        return;
    }
    replaceRange(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND), insertionFrom(source),
                 Caret::AfterText);
}

QStringList SourceEditor::localFiles(const QMimeData *mime)
{
    QStringList files;
    if (mime && mime->hasUrls())
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile())
                files << encoding::fileNameFromUrl(url); // the name's bytes kept
    return files;
}

void SourceEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    QsciScintilla::dragEnterEvent(event);
}

void SourceEditor::dropEvent(QDropEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // Scintilla's own drop turns every line end into CR LF; here the dropped text goes in as it
    // is. A rectangular piece is left to Scintilla.
    const QMimeData *mime = event->mimeData();
    bool rectangular = false;
    if (mime)
        QsciScintilla::fromMimeData(mime, rectangular);
    if (rectangular || isReadOnly() || !mime || !canInsertFromMimeData(mime)) {
        QsciScintilla::dropEvent(event);
        reportChanges();
        return;
    }
    const bool fromHere = event->source() == this || event->source() == viewport();
    const bool moving = fromHere && event->proposedAction() == Qt::MoveAction;
    event->setDropAction(moving ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    const QPoint at = event->position().toPoint();
    long pos = SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()), static_cast<long>(at.y()));
    const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
    const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
    if (fromHere && pos >= selStart && pos <= selEnd)
        return; // dropped onto itself
    const Insertion dropped = insertionFrom(mime);
    Compound change(this);
    if (moving) {
        SendScintilla(SCI_DELETERANGE, selStart, selEnd - selStart);
        if (pos > selEnd)
            pos -= selEnd - selStart;
    }
    replaceRange(pos, pos, dropped, Caret::SelectText);
}

bool SourceEditor::typedAsItself(const QString &text) const
{
    // Scintilla types a character beyond the BMP (a surrogate pair) not at all.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }) &&
           editorBytes(text) == text.toUtf8();
}

bool SourceEditor::typeSpecial(const QString &text)
{
    if (text.isEmpty() || isReadOnly() || SendScintilla(SCI_GETSELECTIONS) > 1 || typedAsItself(text))
        return false;
    replaceRange(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND), text, Caret::AfterText);
    return true;
}

QMimeData *SourceEditor::toMimeData(const QByteArray &text, bool rectangular) const
{
    QMimeData *mime = QsciScintilla::toMimeData(text, rectangular);
    mime->setText(codepage::toText(text.constData(), text.size()));
    mime->setData(EditorBytesFormat, text);
    return mime;
}

QByteArray SourceEditor::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    // What Scintilla inserts by itself (a rectangular piece): the same bytes as the one road.
    QsciScintilla::fromMimeData(source, rectangular); // sets rectangular
    return bytesOf(insertionFrom(source));
}

SourceEditor::Insertion SourceEditor::insertionFrom(const QMimeData *source) const
{
    if (source->hasFormat(EditorBytesFormat)) {
        // Taken only when it is what this editor holds: valid UTF-8.
        const QByteArray exact = source->data(EditorBytesFormat);
        if (codepage::utf8Text(exact.constData(), exact.size()).toUtf8() == exact)
            return Insertion().addHeld(exact);
    }
    if (source->hasText())
        return Insertion(source->text());
    bool rectangular = false;
    return Insertion(QString::fromUtf8(QsciScintilla::fromMimeData(source, rectangular)));
}
