#pragma once
// Drives insert dialogs the way a person does: fields found by objectName, typed into,
// buttons and list rows clicked; records what the dialog hands to the editor.
#include "ScriptedPlatform.h"
#include "dialogs/DialogKit.h"
#include "dialogs/FormDialogs.h"
#include "dialogs/ImageDialog.h"
#include "dialogs/LinkDialogs.h"
#include "dialogs/MediaDialogs.h"
#include "dialogs/ScriptDialogs.h"
#include "dialogs/SelectDialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <memory>

// The insert calls a dialog made, each call's texts in order, and the services it was given.
struct InsertRecorder {
    QList<QStringList> inserted;
    ScriptedPlatform platform;
    FileDialogState fileDialog; // the shared FileDialog

    dialogs::DialogContext context(bool withFileDialog = true)
    {
        return {[this](const QStringList &texts) { inserted << texts; }, &platform,
                withFileDialog ? &fileDialog : nullptr};
    }
    // Forgets the calls; platform and FileDialog start afresh.
    void reset()
    {
        inserted.clear();
        platform = ScriptedPlatform();
        fileDialog = FileDialogState();
    }
};

// The dialogs a test builds by name, with the prefix of their button names.
struct NamedDialog {
    const char *name;
    const char *buttonPrefix;
    std::unique_ptr<dialogs::InsertDialog> (*make)(const dialogs::DialogContext &);
};

template <class T> std::unique_ptr<dialogs::InsertDialog> buildDialog(const dialogs::DialogContext &c)
{
    return std::make_unique<T>(c);
}

inline const NamedDialog &namedDialog(const QString &name)
{
    using namespace dialogs;
    static const NamedDialog dialogs[] = {
        {"LinkDialog", "Link", buildDialog<LinkDialog>},
        {"MailLinkDialog", "Mail", buildDialog<MailLinkDialog>},
        {"AnchorDialog", "Anchor", buildDialog<AnchorDialog>},
        {"ImageDialog", "Image", buildDialog<ImageDialog>},
        {"MediaFileDialog", "Media", buildDialog<MediaFileDialog>},
        {"BackgroundSoundDialog", "Sound", buildDialog<BackgroundSoundDialog>},
        {"FlashDialog", "Flash", buildDialog<FlashDialog>},
        {"FormDialog", "Form", buildDialog<FormDialog>},
        {"ButtonDialog", "Button", buildDialog<ButtonDialog>},
        {"LabelDialog", "Label", buildDialog<LabelDialog>},
        {"CaptionDialog", "Caption", buildDialog<CaptionDialog>},
        {"ScriptDialog", "Script", buildDialog<ScriptDialog>},
        {"DateStampDialog", "DateStamp", buildDialog<DateStampDialog>},
        {"StyleSheetDialog", "StyleSheet", buildDialog<StyleSheetDialog>},
        {"SelectDialog", "Select", buildDialog<SelectDialog>},
    };
    for (const NamedDialog &dialog : dialogs) {
        if (name == QLatin1String(dialog.name))
            return dialog;
    }
    qFatal("unknown dialog %s", qPrintable(name));
}

inline std::unique_ptr<dialogs::InsertDialog> makeDialog(const QString &name, const dialogs::DialogContext &context)
{
    return namedDialog(name).make(context);
}

// The objectName of a dialog's button: buttonOf("MailLinkDialog", "Ok") is "MailOkButton".
inline QString buttonOf(const QString &dialog, const char *role)
{
    return QLatin1String(namedDialog(dialog).buttonPrefix) + QLatin1String(role) + QStringLiteral("Button");
}

template <class T> T *child(QWidget *dialog, const QString &name)
{
    T *widget = dialog->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s in %s", qPrintable(name), qPrintable(dialog->objectName()));
    return widget;
}

inline void clickButton(QWidget *dialog, const QString &name)
{
    auto *button = child<QAbstractButton>(dialog, name);
    // A check or radio box reacts to its indicator and text, not to its empty right part.
    const bool box = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(8, button->height() / 2) : button->rect().center());
}

inline void typeInto(QWidget *field, const QString &text)
{
    // QTest types Latin-1 only; other text is set as a paste would.
    bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        edit->setFocus();
        edit->clear();
        if (latin1)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }
}

// Steps, in order: "!Name" clicks a button, check box or radio box; "Name=value" types value
// into a line edit, types it into an editable combo (or picks item n with "#n"), sets the text
// of a multi-line box, clicks row n of a list or tab n of a tab control.
inline void drive(QWidget *dialog, const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1Char('!'))) {
            clickButton(dialog, step.mid(1));
            continue;
        }
        const qsizetype eq = step.indexOf(QLatin1Char('='));
        const QString name = step.left(eq);
        const QString value = step.mid(eq + 1);
        QWidget *field = child<QWidget>(dialog, name);
        if (auto *combo = qobject_cast<QComboBox *>(field)) {
            if (value.startsWith(QLatin1Char('#'))) {
                combo->setCurrentIndex(value.mid(1).toInt());
            } else {
                combo->setFocus();
                combo->clearEditText();
                typeInto(combo->lineEdit(), value);
            }
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(field)) {
            text->setPlainText(value);
        } else if (auto *list = qobject_cast<QListWidget *>(field)) {
            QListWidgetItem *item = list->item(value.toInt());
            list->scrollToItem(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        } else if (auto *tabs = qobject_cast<QTabWidget *>(field)) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(value.toInt()).center());
        } else {
            typeInto(field, value);
        }
    }
}

inline QStringList rowsOf(QWidget *dialog, const QString &listName)
{
    QStringList rows;
    auto *list = child<QListWidget>(dialog, listName);
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

inline QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

inline int selectedRowOf(QWidget *dialog, const QString &listName)
{
    auto *list = child<QListWidget>(dialog, listName);
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// What every insert dialog shares: caption, fixed size, close box only, its main button as
// the default button, labelled fields, named face-text buttons, and every control whole and
// clear of its neighbours. The dialog must be shown. Check QTest::currentTestFailed() after.
inline void checkDialogConventions(QDialog *d, const QString &name, const QString &caption, QSize size,
                                   const QString &mainButton)
{
    QCOMPARE(d->objectName(), name);
    QCOMPARE(d->windowTitle(), caption);
    QCOMPARE(d->size(), size);
    QCOMPARE(d->minimumSize(), size);
    QCOMPARE(d->maximumSize(), size);
    const Qt::WindowFlags flags = d->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(child<QPushButton>(d, mainButton)->isDefault());

    QList<QLabel *> buddied;
    for (QLabel *label : d->findChildren<QLabel *>()) {
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(label->text() + QStringLiteral(" is cut off")));
        QVERIFY2(metrics.height() <= label->height(), qPrintable(label->text()));
        if (label->buddy())
            buddied << label;
    }
    for (QWidget *field : d->findChildren<QWidget *>()) {
        if (!qobject_cast<QLineEdit *>(field) && !qobject_cast<QComboBox *>(field) &&
            !qobject_cast<QListWidget *>(field) && !qobject_cast<QPlainTextEdit *>(field))
            continue;
        if (qobject_cast<QComboBox *>(field->parentWidget()))
            continue; // the combo's own line edit
        QVERIFY2(!field->objectName().isEmpty(), "unnamed field");
        QVERIFY2(std::any_of(buddied.cbegin(), buddied.cend(), [field](QLabel *l) { return l->buddy() == field; }),
                 qPrintable(field->objectName() + QStringLiteral(" has no label")));
    }
    for (QAbstractButton *button : d->findChildren<QAbstractButton *>()) {
        if (qobject_cast<QTabBar *>(button->parentWidget()))
            continue; // the tab row's scroll arrows
        QVERIFY2(!button->objectName().isEmpty(), qPrintable(button->text()));
        if (qobject_cast<QPushButton *>(button))
            QCOMPARE(button->accessibleName(), button->text());
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                 qPrintable(button->objectName()));
    }
    // The controls of a group box lie whole inside it and clear of one another.
    for (QGroupBox *group : d->findChildren<QGroupBox *>()) {
        if (!group->isVisible())
            continue;
        const QList<QWidget *> inside = group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *w : inside) {
            QVERIFY2(group->rect().contains(w->geometry()), qPrintable(w->objectName()));
            for (QWidget *other : inside) {
                QVERIFY2(other == w || !w->geometry().intersects(other->geometry()),
                         qPrintable(w->objectName() + QStringLiteral(" overlaps ") + other->objectName()));
            }
        }
    }
    // Outside the group boxes, the controls on the dialog and the buttons (those on tab pages
    // too) lie inside the window and clear of their neighbours. A group box that holds no
    // controls is a bare frame: controls on the dialog may lie whole inside it. Group boxes and
    // tab controls themselves may run past the window's edge, as they are drawn.
    auto isContainer = [](QWidget *w) { return qobject_cast<QGroupBox *>(w) || qobject_cast<QTabWidget *>(w); };
    auto isFrame = [](QWidget *w) {
        return qobject_cast<QGroupBox *>(w) && w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
    };
    for (QWidget *w : d->findChildren<QWidget *>()) {
        QWidget *parent = w->parentWidget();
        const bool looseButton = qobject_cast<QAbstractButton *>(w) && !qobject_cast<QGroupBox *>(parent) &&
                                 !qobject_cast<QTabBar *>(parent);
        if (!w->isVisible() || w->window() != d || isContainer(w) || (parent != d && !looseButton))
            continue;
        QVERIFY2(d->rect().contains(QRect(w->mapTo(d, QPoint()), w->size())), qPrintable(w->objectName()));
        for (QWidget *other : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other == w || !other->isVisible() || other->isWindow() ||
                (isFrame(other) && other->geometry().contains(w->geometry())))
                continue;
            QVERIFY2(!w->geometry().intersects(other->geometry()),
                     qPrintable(w->objectName() + QStringLiteral(" overlaps ") + other->objectName()));
        }
    }
}

// Builds the dialog by name, runs the steps and presses its 确 定: it must insert expected
// and close.
inline void confirm(const QString &dialog, const QStringList &steps, const QList<QStringList> &expected)
{
    InsertRecorder recorder;
    std::unique_ptr<dialogs::InsertDialog> d = makeDialog(dialog, recorder.context());
    d->show();
    drive(d.get(), steps);
    clickButton(d.get(), buttonOf(dialog, "Ok"));
    QCOMPARE(recorder.inserted, expected);
    QVERIFY(!d->isVisible());
}

// The sub-dialog of type T (OptionDialog, TextInsertDialog) that opener shows now, or null.
template <class T> T *openSubDialog(QWidget *opener)
{
    T *visible = nullptr;
    for (T *d : opener->findChildren<T *>()) {
        if (d->isVisible()) {
            if (visible)
                qFatal("more than one %s is open", T::staticMetaObject.className());
            visible = d;
        }
    }
    return visible;
}
