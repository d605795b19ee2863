#pragma once
// What every insert dialog shares: the fixed window, captionless group boxes,
// labelled fields, face-text buttons, the browse behaviour, JoinText and the
// main-button rule (compose -> insert every text in order -> close unless the
// dialog stays open). Each dialog only lays out its controls and says what it
// composes in insertions().
//
// The same dialog edits a tag that is already in the page: editTag() fills its fields from the
// tag's attributes and makes the main button close without inserting; the caller then reads
// attributeValues() and changes the tag itself.
#include "markup/TagEdit.h"
#include "platform/Platform.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace dialogs {

struct DialogContext {
    // Inserts the texts one after another at the caret (each one InsertAtCaret), as one undo step.
    std::function<void(const QStringList &)> insert;
    Platform *platform = nullptr;
    FileDialogState *fileDialog = nullptr; // MainWindow's shared FileDialog
};

// Concatenates the parts in order; an empty part contributes nothing.
QString JoinText(std::initializer_list<QString> parts);

class InsertDialog : public QDialog {
    Q_OBJECT
public:
    // objectName is the dialog's name (e.g. "LinkDialog"); size is the fixed window size.
    InsertDialog(const DialogContext &context, const QString &objectName, const QString &caption, QSize size,
                 QWidget *parent);

    // The texts that the main button inserts, in order (empty: nothing is inserted).
    virtual QStringList insertions() const = 0;
    // Whether the dialog stays open after its main button.
    virtual bool staysOpen() const { return false; }

    // ---- Editing a tag ----
    // The attributes (lower-case names) the dialog has fields for.
    virtual QList<QByteArray> attributeNames() const;
    // Fills the fields from the values of the tag's attributes (tag is its lower-case name) and
    // shows others, the attributes it has no field for, in a read-only line below its buttons
    // (none when empty). From now on the main button only closes (accepted), inserting nothing.
    void editTag(const QByteArray &tag, const markup::AttributeValues &values, const QString &others);
    bool editsTag() const { return m_editing; }
    const QByteArray &editedTag() const { return m_tag; }
    // The values the fields give for attributeNames(); a name missing is an attribute the tag
    // should not have. A field left empty adds nothing; emptied, it empties the tag's value.
    virtual markup::AttributeValues attributeValues() const;

public slots:
    // The main button (确 定, Enter): insert insertions(), then close unless staysOpen().
    void accept() override;
    // Closing also closes the open sub-dialog.
    void done(int result) override;

protected:
    const DialogContext &context() const { return m_context; }

    // A field that stands for an attribute when a tag is edited.
    void bindAttribute(const QByteArray &name, QLineEdit *box);
    void bindAttribute(const QByteArray &name, QComboBox *box);
    // Sets the bound fields: the value of an attribute the tag has, empty for one it has not. A
    // dialog with fields of other kinds sets them after calling this.
    virtual void fill(const markup::AttributeValues &values);
    // Whether the tag being edited had the attribute.
    bool hadAttribute(const QByteArray &name) const { return m_original.contains(name); }
    const markup::AttributeValues &originalValues() const { return m_original; }

    // Controls placed at fixed pixel rectangles inside container (the dialog or a group box).
    // A captionless group box; named "<dialog>Group<n>" (rename it if it has a better name).
    QGroupBox *addGroup(const QRect &rect);
    // A label whose buddy is field, so the field's accessible name is the label's text. Its font
    // is made a little smaller if the text would not fit the rectangle.
    QLabel *addLabel(QWidget *container, const QString &text, const QRect &rect, QWidget *buddy);
    QLineEdit *addLineEdit(QWidget *container, const QString &objectName, const QRect &rect,
                           const QString &text = QString());
    // No item is selected, so the combo shows empty text; a dialog that shows an item when
    // created calls setCurrentIndex(0) itself. Typed text never becomes an item.
    QComboBox *addCombo(QWidget *container, const QString &objectName, const QRect &rect, const QStringList &items,
                        bool editable = true);
    // A list box in which one row at a time can be selected; none is at first.
    QListWidget *addList(QWidget *container, const QString &objectName, const QRect &rect,
                         const QStringList &items = {});
    // A face-text button ("确 定", "取 消", "添 加", "删 除", "..."), its accessible name the face.
    // Enter presses the main button unless another button has the focus (then that one).
    QPushButton *addButton(QWidget *container, const QString &objectName, const QString &face, const QRect &rect);
    // The usual pair: 确 定 runs accept(), 取 消 closes (also Escape and the close box). They
    // are placed on container (the dialog itself when null); 确 定, returned, becomes the
    // default button.
    QPushButton *addOkCancel(const QString &namePrefix, const QRect &okRect, const QRect &cancelRect,
                             QWidget *container = nullptr);
    // A "..." button that browses into box with that filter (see browseInto).
    QPushButton *addBrowseButton(QWidget *container, const QString &objectName, const QRect &rect, QLineEdit *box,
                                 const QString &filter = QString());

    // Browse: show a file chooser (filter "description|pattern|...", empty for all files) and
    // put the chosen path into box. A cancelled chooser leaves the box as it was. The chooser
    // starts from the file chosen last in this opening of the dialog (empty at first).
    void browseInto(QLineEdit *box, const QString &filter);

    // A sub-dialog works beside this one, not modal, and exists once: while one is open it is
    // brought to the front; otherwise make() builds a new one, shown to the right of this
    // dialog and deleted when closed. It closes with this dialog.
    void showSubDialog(const std::function<InsertDialog *()> &make);

    // Deletes the selected row of list, if any; afterwards no row is selected.
    static void deleteSelectedRow(QListWidget *list);

private:
    struct Binding {
        QByteArray name;
        QLineEdit *box = nullptr;
        QComboBox *combo = nullptr;
    };

    DialogContext m_context;
    QList<Binding> m_bindings;
    bool m_editing = false;
    QByteArray m_tag;
    markup::AttributeValues m_original;
    QString m_chooserFileName; // the dialog's own file chooser's file name
    QPointer<InsertDialog> m_subDialog;
};

} // namespace dialogs
