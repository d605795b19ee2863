#pragma once
// Text put in at the caret of an editor without a document::Document, by the road the document's
// InsertAtCaret takes: the text's bytes in the editor's form, handed to the holder of the text.
#include "editor/SourceEditor.h"

#include <QString>

inline void insertAtCaret(SourceEditor &editor, const QString &text)
{
    editor.insertAtCaret(QList<QByteArray>{editor.editorBytes(text)});
}
