/*
 * Builds the controls of the insert dialogs at fixed rectangles and runs their two modes. When
 * inserting, accept() hands the texts of insertions() to the context's insert function. When
 * editing, editTag() keeps the tag's original values, fills the bound fields and switches accept()
 * to closing only; attributeValues() then compares the fields with those originals. The bindings
 * join both directions, so a derived constructor has to make them before editTag() is called.
 * Closing by either button goes through done(), which takes an open sub-dialog along.
 */
#include "dialogs/DialogKit.h"

#include <QAbstractItemView>

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace dialogs {

namespace {

// The layouts are fixed in pixels; a font wider than the one they were drawn for would cut a
// label's text off, so such a label gets a slightly smaller font.
void fitText(QLabel *label)
{
    QFont font = label->font();
    // The width is that of the label as already placed, so the geometry has to be set before this
    // function is called.
    const int room = label->contentsRect().width();
    bool changed = false;
    while (QFontMetrics(font).horizontalAdvance(label->text()) > room) {
        // A font sized in pixels reports a point size of -1, so each unit has its own branch. The
        // lower limit ends the loop when the text cannot fit: a 9 point font takes at most six
        // steps of 0.5 down to 6, and a 12 pixel font four steps down to 8.
        if (font.pointSizeF() > 0) {
            if (font.pointSizeF() <= 6)
                break;
            font.setPointSizeF(font.pointSizeF() - 0.5);
        } else {
            if (font.pixelSize() <= 8)
                break;
            font.setPixelSize(font.pixelSize() - 1);
        }
        changed = true;
    }
    if (changed)
        label->setFont(font);
}

} // namespace

QString JoinText(std::initializer_list<QString> parts)
{
    // The lengths are added up first so that the result is allocated once.
    qsizetype length = 0;
    for (const QString &part : parts)
        length += part.size();
    QString joined;
    joined.reserve(length);
    for (const QString &part : parts)
        joined += part;
    return joined;
}

InsertDialog::InsertDialog(const DialogContext &context, const QString &objectName, const QString &caption, QSize size,
                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_context(context)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setFixedSize(size);
    setSizeGripEnabled(false);
}

QList<QByteArray> InsertDialog::attributeNames() const
{
    QList<QByteArray> names;
    for (const Binding &b : m_bindings)
        names << b.name;
    return names;
}

void InsertDialog::bindAttribute(const QByteArray &name, QLineEdit *box)
{
    // Exactly one of the two pointers is set in a binding. fill() and attributeValues() test box
    // and otherwise use combo without a further check.
    m_bindings.append({name, box, nullptr});
}

void InsertDialog::bindAttribute(const QByteArray &name, QComboBox *box)
{
    m_bindings.append({name, nullptr, box});
}

void InsertDialog::editTag(const QByteArray &tag, const markup::AttributeValues &values, const QString &others)
{
    m_editing = true;
    m_tag = tag;
    m_original = values;
    fill(values);
    if (others.isEmpty())
        return;
    // One more row below the buttons for what the dialog cannot show in its fields.
    const QSize size = this->size();
    // The size was read before the window grows, so the old height is where the new row begins: a
    // dialog 157 high becomes 187, with the box at 159.
    setFixedSize(size.width(), size.height() + 30);
    auto *box = new QLineEdit(others, this);
    box->setObjectName(QStringLiteral("OtherAttributesBox"));
    box->setReadOnly(true);
    box->setCursorPosition(0);
    box->setToolTip(others);
    box->setGeometry(84, size.height() + 2, size.width() - 96, 20);
    addLabel(this, QStringLiteral("其他属性："), {12, size.height() + 2, 72, 20}, box);
}

void InsertDialog::fill(const markup::AttributeValues &values)
{
    for (const Binding &b : m_bindings) {
        // An attribute the tag lacks gives an empty string here, which also clears a preset such
        // as the first item of a combo.
        const QString value = values.value(b.name);
        if (b.box) {
            b.box->setText(value);
            b.box->setCursorPosition(0);
            continue;
        }
        // The match is exact and case-sensitive, so "post" does not find an item "POST" and is
        // shown with the tag's own spelling.
        const int index = b.combo->findText(value);
        if (index >= 0) {
            b.combo->setCurrentIndex(index);
        } else if (b.combo->isEditable()) {
            // Dropping the current item also clears the edit text, so this has to come before the
            // value is set.
            b.combo->setCurrentIndex(-1);
            b.combo->setEditText(value);
        } else {
            // A fixed list cannot show a foreign value, so the value becomes an item; otherwise
            // the combo would keep another choice and report that for the tag.
            b.combo->addItem(value);
            b.combo->setCurrentIndex(b.combo->count() - 1);
        }
    }
}

markup::AttributeValues InsertDialog::attributeValues() const
{
    markup::AttributeValues values;
    for (const Binding &b : m_bindings) {
        const QString text = b.box ? b.box->text() : b.combo->currentText();
        // An empty field counts only if the tag had the attribute: with action="x" cleared, action
        // is returned empty, but a name that was never there and is still blank is left out.
        if (!text.isEmpty() || hadAttribute(b.name))
            values.insert(b.name, text);
    }
    return values;
}

void InsertDialog::accept()
{
    if (m_editing) {
        QDialog::accept();
        return;
    }
    const QStringList texts = insertions();
    // Without texts or an insert function nothing is inserted, yet the dialog still closes unless
    // it stays open.
    if (!texts.isEmpty() && m_context.insert)
        m_context.insert(texts);
    if (!staysOpen())
        QDialog::accept();
}

void InsertDialog::done(int result)
{
    // The pointer is a QPointer, so it is null here if the sub-dialog was closed and deleted
    // earlier.
    if (m_subDialog)
        m_subDialog->close();
    QDialog::done(result);
}

QGroupBox *InsertDialog::addGroup(const QRect &rect)
{
    auto *group = new QGroupBox(this);
    // The new box is already a child and counts itself, so the numbering starts at 1, as in
    // "FormDialogGroup1".
    group->setObjectName(objectName() + QStringLiteral("Group") + QString::number(findChildren<QGroupBox *>().size()));
    group->setGeometry(rect);
    return group;
}

QLabel *InsertDialog::addLabel(QWidget *container, const QString &text, const QRect &rect, QWidget *buddy)
{
    auto *label = new QLabel(text, container);
    label->setGeometry(rect);
    fitText(label);
    if (buddy) {
        // The name comes from the buddy, which therefore needs its object name before the label is
        // made: "FormActionBox" gives "FormActionBoxLabel".
        label->setObjectName(buddy->objectName() + QStringLiteral("Label"));
        label->setBuddy(buddy);
        // Screen readers name a field by its label, as the label reads; lists and a combo's own
        // text box do not look at the buddy by themselves.
        const QString name = QString(text).remove(QLatin1Char('&'));
        if (buddy->accessibleName().isEmpty() && qobject_cast<QAbstractItemView *>(buddy))
            buddy->setAccessibleName(name);
        if (auto *combo = qobject_cast<QComboBox *>(buddy); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
    return label;
}

QLineEdit *InsertDialog::addLineEdit(QWidget *container, const QString &objectName, const QRect &rect,
                                     const QString &text)
{
    auto *box = new QLineEdit(text, container);
    box->setObjectName(objectName);
    box->setGeometry(rect);
    return box;
}

QComboBox *InsertDialog::addCombo(QWidget *container, const QString &objectName, const QRect &rect,
                                  const QStringList &items, bool editable)
{
    auto *combo = new QComboBox(container);
    combo->setObjectName(objectName);
    combo->setEditable(editable);
    // The item list is fixed: a typed text is read as shown, never added as an item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    // Adding items to an empty combo makes the first one current, so the selection is cleared
    // after they are added.
    combo->setCurrentIndex(-1);
    combo->setGeometry(rect);
    return combo;
}

QListWidget *InsertDialog::addList(QWidget *container, const QString &objectName, const QRect &rect,
                                   const QStringList &items)
{
    auto *list = new QListWidget(container);
    list->setObjectName(objectName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->addItems(items);
    list->setGeometry(rect);
    return list;
}

QPushButton *InsertDialog::addButton(QWidget *container, const QString &objectName, const QString &face,
                                     const QRect &rect)
{
    auto *button = new QPushButton(face, container);
    button->setObjectName(objectName);
    button->setAccessibleName(face);
    button->setGeometry(rect);
    return button;
}

QPushButton *InsertDialog::addOkCancel(const QString &namePrefix, const QRect &okRect, const QRect &cancelRect,
                                       QWidget *container)
{
    if (!container)
        container = this;
    QPushButton *ok = addButton(container, namePrefix + QStringLiteral("OkButton"), QStringLiteral("确 定"), okRect);
    QPushButton *cancel =
        addButton(container, namePrefix + QStringLiteral("CancelButton"), QStringLiteral("取 消"), cancelRect);
    ok->setDefault(true);
    // accept() is virtual, so a derived dialog that overrides it is reached through this
    // connection too.
    connect(ok, &QPushButton::clicked, this, &InsertDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &InsertDialog::reject);
    return ok;
}

QPushButton *InsertDialog::addBrowseButton(QWidget *container, const QString &objectName, const QRect &rect,
                                           QLineEdit *box, const QString &filter)
{
    QPushButton *browse = addButton(container, objectName, QStringLiteral("..."), rect);
    // The box is captured as a pointer and has to live as long as the button.
    connect(browse, &QPushButton::clicked, this, [this, box, filter] { browseInto(box, filter); });
    return browse;
}

void InsertDialog::browseInto(QLineEdit *box, const QString &filter)
{
    if (!box || !m_context.platform)
        return;
    // The last chosen name is shared by all browse buttons of this dialog, so a second field
    // starts from the first one's file.
    const QString chosen = m_context.platform->chooseOpenFile(this, filter, m_chooserFileName);
    if (chosen.isEmpty())
        return;
    m_chooserFileName = chosen;
    box->setText(chosen);
}

void InsertDialog::showSubDialog(const std::function<InsertDialog *()> &make)
{
    if (m_subDialog && m_subDialog->isVisible()) {
        m_subDialog->raise();
        m_subDialog->activateWindow();
        return;
    }
    // A sub-dialog that is hidden but not yet deleted is removed here, so two never exist at once;
    // deleting null does nothing. make() must not return null, as its result is used at once.
    delete m_subDialog;
    m_subDialog = make();
    m_subDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_subDialog->move(frameGeometry().right() + 8, frameGeometry().top());
    m_subDialog->show();
}

void InsertDialog::deleteSelectedRow(QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    // takeItem() hands ownership of the item to the caller, so it has to be deleted here.
    delete list->takeItem(list->row(selected.first()));
    // As after any deletion, no row is selected until the user picks one.
    list->clearSelection();
}

} // namespace dialogs
