/*
 * Runs the font choice and the background colour dialog for a SourceEditor. Both get the user's
 * choice through Platform and change the editor only when a choice comes back. The font path works
 * on the editor's HTML lexer and notes the values in FileDialogState. The dialog keeps its state
 * in the picker: an entry carries its colour as item data, the last entry opens the colour chooser
 * instead, and the editor's background changes only on the OK button.
 */
#include "editor/Appearance.h"

#include "editor/SourceEditor.h"

#include <Qsci/qscilexerhtml.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace editor {

void ChooseEditorFont(SourceEditor *editor, Platform *platform, FileDialogState *fileDialog, QWidget *parent)
{
    editor->selectAll();
    QsciLexerHTML *lexer = editor->htmlLexer();
    fileDialog->kind = FileDialogState::Kind::Font;
    // The class name is spelled out because QsciLexerHTML's per-style overloads hide the versions
    // without an argument.
    fileDialog->font = lexer->QsciLexer::defaultFont();
    fileDialog->color = lexer->QsciLexer::defaultColor();
    // The chooser edits these copies, so after a cancel fileDialog still holds the lexer's present
    // defaults.
    QFont font = fileDialog->font;
    QColor color = fileDialog->color;
    if (!platform->chooseFont(parent, font, color))
        return;
    fileDialog->font = font;
    fileDialog->color = color;
    // Face, size and the three effects exactly as chosen; the syntax colours stay
    // unless another text colour was chosen.
    lexer->setDefaultFont(font);
    // Style -1 means every style; setDefaultFont alone leaves the styles' own fonts as they are.
    lexer->setFont(font, -1);
    // Setting a colour for style -1 paints all syntax styles alike, so an unchanged colour must
    // not get that far.
    if (color.isValid() && color != lexer->QsciLexer::defaultColor()) {
        lexer->setDefaultColor(color); // the next preset is the text's colour now
        lexer->setColor(color, -1);
    }
    editor->fitLineNumberMargin(true);
    editor->recolor();
}

static QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    // A one-pixel outline 15 wide ends on pixel 15, the last of 16. The temporary painter is
    // finished before the icon takes the pixmap.
    QPainter(&pixmap).drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

BackgroundColorDialog::BackgroundColorDialog(SourceEditor *editor, Platform *platform, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_platform(platform)
{
    setObjectName(QStringLiteral("BackgroundColorDialog"));
    setWindowTitle(QStringLiteral("背景设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(321, 135);

    auto *group = new QGroupBox(this);
    group->setGeometry(10, 0, 295, 72);
    auto *label = new QLabel(QStringLiteral("编辑区背景设置："), group);
    label->setGeometry(21, 22, 96, 30);
    m_picker = new QComboBox(group);
    m_picker->setObjectName(QStringLiteral("BackgroundColorPicker"));
    m_picker->setGeometry(133, 22, 128, 30);
    label->setBuddy(m_picker);
    const QList<std::pair<QColor, const char *>> colors = {
        {QColor(235, 236, 250), "淡蓝"}, {Qt::white, "白色"},
        {QColor(255, 251, 240), "米色"}, {QColor(240, 250, 235), "淡绿"},
        {QColor(255, 245, 230), "淡橙"}, {QColor(250, 240, 245), "淡粉"},
        {QColor(255, 255, 204), "淡黄"}, {QColor(224, 224, 224), "浅灰"},
        {QColor(192, 192, 192), "银色"}, {QColor(0, 0, 128), "深蓝"},
        {QColor(0, 64, 0), "深绿"},      {Qt::black, "黑色"},
    };
    for (const auto &[color, name] : colors)
        m_picker->addItem(swatch(color), QString::fromUtf8(name), color);
    m_picker->addItem(QStringLiteral("其他..."));
    // "其他..." is not a colour: the picker goes back to the colour shown before it, or to
    // the one chosen in the colour dialog.
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The last entry is never remembered: with the 12 presets it is index 12, and it moves up
        // as colours are inserted.
        if (index >= 0 && index != m_picker->count() - 1)
            m_lastIndex = index;
    });
    // Only a user's pick emits activated, so the setCurrentIndex calls below cannot open the
    // chooser again.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index != m_picker->count() - 1)
            return;
        const QColor chosen = m_platform->chooseColor(this, m_editor->backgroundColor());
        // Done before the result is looked at, so a cancelled chooser also leaves a real colour
        // selected.
        m_picker->setCurrentIndex(m_lastIndex);
        if (chosen.isValid())
            setPickedColor(chosen);
    });

    auto *ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName(QStringLiteral("BackgroundOkButton"));
    ok->setGeometry(158, 77, 50, 25);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("BackgroundCancelButton"));
    cancel->setGeometry(248, 79, 50, 25);
    connect(ok, &QPushButton::clicked, this, &BackgroundColorDialog::ApplyBackgroundColor);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QColor BackgroundColorDialog::pickedColor() const
{
    return m_picker->currentData().value<QColor>();
}

void BackgroundColorDialog::setPickedColor(const QColor &color)
{
    int index = m_picker->findData(color);
    if (index < 0) {
        // The first colour outside the presets takes index 12 and "其他..." moves to 13, still last
        // as the handlers expect. Picking that colour again finds its entry and adds none.
        index = m_picker->count() - 1; // before "其他..."
        m_picker->insertItem(index, swatch(color), color.name(), color);
    }
    m_picker->setCurrentIndex(index);
}

void BackgroundColorDialog::ApplyBackgroundColor()
{
    const QColor color = pickedColor();
    // "其他..." has no item data and so gives an invalid colour, which leaves the background alone.
    if (color.isValid())
        m_editor->setBackgroundColor(color);
}

} // namespace editor
