#pragma once
// The editor font and background commands of the 选项 menu.
#include "platform/Platform.h"

#include <QDialog>

class QComboBox;
class SourceEditor;

namespace editor {

// Selects the whole text and applies the font chosen in the shared FileDialog (font kind)
// to all of it; the whole text stays selected, also after a cancel.
void ChooseEditorFont(SourceEditor *editor, Platform *platform, FileDialogState *fileDialog, QWidget *parent);

// "背景设置": pick a colour; 确 定 applies it and keeps the dialog open, 取 消 closes.
class BackgroundColorDialog : public QDialog {
    Q_OBJECT
public:
    BackgroundColorDialog(SourceEditor *editor, Platform *platform, QWidget *parent = nullptr);
    QColor pickedColor() const;
    void setPickedColor(const QColor &color);
    void ApplyBackgroundColor();

private:
    SourceEditor *m_editor;
    Platform *m_platform;
    QComboBox *m_picker;
    int m_lastIndex = 0; // the colour entry shown last
};

} // namespace editor
