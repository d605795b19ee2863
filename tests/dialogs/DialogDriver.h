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
#include "dialogs/TextFieldDialogs.h"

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
#include <iterator>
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
        {"TextFieldDialog", "Field", buildDialog<TextFieldDialog>}, // the buttons of page 单行文本框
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

// The keys a step can press: Return, Enter and Escape.
inline Qt::Key keyNamed(const QString &name)
{
    static const struct {
        const char *name;
        Qt::Key key;
    } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
    for (const auto &k : keys) {
        if (name == QLatin1String(k.name))
            return k.key;
    }
    qFatal("unknown key %s", qPrintable(name));
}

// Steps, in order: "!Name" clicks a button, check box or radio box; "Name=value" types value
// into a line edit, types it into an editable combo (or picks item n with "#n"), sets the text
// of a multi-line box, clicks row n of a list or tab n of a tab control; "Name<Key>" presses
// the key in control Name, "<Key>" on the dialog itself; "<close box>" closes the dialog as
// its title bar's close box does.
inline void drive(QWidget *dialog, const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1Char('!'))) {
            clickButton(dialog, step.mid(1));
            continue;
        }
        if (step == u"<close box>") {
            dialog->close();
            continue;
        }
        const qsizetype eq = step.indexOf(QLatin1Char('='));
        const qsizetype key = step.indexOf(QLatin1Char('<'));
        if (eq < 0 && key >= 0 && step.endsWith(QLatin1Char('>'))) {
            QWidget *target = key == 0 ? dialog : child<QWidget>(dialog, step.left(key));
            QTest::keyClick(target, keyNamed(step.mid(key + 1).chopped(1)));
            continue;
        }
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

// ---- The three families of cases of every dialog test, each one table -------------------
// A test's _data function calls the columns function and adds its rows; the test function
// calls the check, which runs the current row.

// The window of each dialog as designed: caption, fixed size, main button and its face (every
// control's convention in checkDialogConventions). A sub-dialog, or a page of a dialog with
// pages, is reached by steps run in the dialog built first. The dialogs marked so draw their
// group boxes whole inside the window.
inline void conventionsColumns()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("mainButton");
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("groupsInside");
}

// The rows of the dialogs named.
inline void conventionsRows(const QStringList &names)
{
    static const struct {
        const char *tag, *name, *caption;
        QSize size;
        const char *mainButton, *face;
        bool groupsInside;
        const char *opener; // null: the dialog itself
        const char *steps[2];
    } windows[] = {
        {"LinkDialog", "LinkDialog", "超连接", {380, 250}, "LinkOkButton", "确 定", true, nullptr, {}},
        {"MailLinkDialog", "MailLinkDialog", "邮件地址", {380, 150}, "MailOkButton", "确 定", true, nullptr, {}},
        {"AnchorDialog", "AnchorDialog", "命名标记", {380, 115}, "AnchorOkButton", "确 定", true, nullptr, {}},
        {"ImageDialog", "ImageDialog", "图片设置", {380, 225}, "ImageOkButton", "确 定", true, nullptr, {}},
        {"MediaFileDialog", "MediaFileDialog", "媒体文件", {380, 202}, "MediaOkButton", "确 定", true, nullptr, {}},
        {"BackgroundSoundDialog",
         "BackgroundSoundDialog",
         "背景音乐",
         {380, 163},
         "SoundOkButton",
         "确 定",
         true,
         nullptr,
         {}},
        {"FlashDialog", "FlashDialog", "动画", {380, 120}, "FlashOkButton", "确 定", true, nullptr, {}},
        {"FormDialog", "FormDialog", "表域", {380, 157}, "FormOkButton", "确 定", false, nullptr, {}},
        {"ButtonDialog", "ButtonDialog", "按钮", {380, 188}, "ButtonOkButton", "确 定", false, nullptr, {}},
        {"LabelDialog", "LabelDialog", "标签", {344, 134}, "LabelOkButton", "确 定", false, nullptr, {}},
        {"CaptionDialog", "CaptionDialog", "标题", {380, 121}, "CaptionOkButton", "确 定", false, nullptr, {}},
        {"ScriptDialog", "ScriptDialog", "脚本设置", {380, 316}, "ScriptOkButton", "确 定", false, nullptr, {}},
        {"DateStampDialog", "DateStampDialog", "日期", {297, 244}, "DateStampOkButton", "确 定", false, nullptr, {}},
        {"StyleSheetDialog",
         "StyleSheetDialog",
         "样式表",
         {380, 120},
         "StyleSheetOkButton",
         "确 定",
         false,
         nullptr,
         {}},
        {"TextFieldDialog, 单行文本框",
         "TextFieldDialog",
         "文本框",
         {326, 270},
         "FieldOkButton",
         "确 定",
         false,
         nullptr,
         {"TextFieldTabs=0"}},
        {"TextFieldDialog, 多行文本框",
         "TextFieldDialog",
         "文本框",
         {326, 270},
         "AreaOkButton",
         "确 定",
         false,
         nullptr,
         {"TextFieldTabs=1"}},
        {"TextInsertDialog",
         "TextInsertDialog",
         "文本",
         {380, 123},
         "TextInsertOkButton",
         "确 定",
         false,
         "TextFieldDialog",
         {"TextFieldTabs=1", "!AreaAddButton"}},
        {"SelectDialog", "SelectDialog", "下拉框", {380, 326}, "SelectOkButton", "确 定", false, nullptr, {}},
        {"OptionDialog",
         "OptionDialog",
         "下拉菜单",
         {309, 166},
         "OptionAddButton",
         "添 加",
         false,
         "SelectDialog",
         {"!SelectAddButton"}},
    };
    for (const QString &name : names) {
        if (std::none_of(std::begin(windows), std::end(windows),
                         [&](const auto &w) { return name == QLatin1String(w.name); }))
            qFatal("no window %s", qPrintable(name));
    }
    for (const auto &w : windows) {
        if (!names.contains(QLatin1String(w.name)))
            continue;
        QStringList steps;
        for (const char *step : w.steps) {
            if (step)
                steps << QString::fromUtf8(step);
        }
        QTest::newRow(w.tag) << QString::fromUtf8(w.opener ? w.opener : w.name) << steps << QString::fromUtf8(w.name)
                             << QString::fromUtf8(w.caption) << w.size << QString::fromUtf8(w.mainButton)
                             << QString::fromUtf8(w.face) << w.groupsInside;
    }
}

// Builds the opener, runs the steps, and checks the dialog that is then shown.
inline void checkConventions()
{
    QFETCH(QString, opener);
    QFETCH(QStringList, steps);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(QString, mainButton);
    QFETCH(QString, face);
    QFETCH(bool, groupsInside);
    InsertRecorder recorder;
    std::unique_ptr<dialogs::InsertDialog> built = makeDialog(opener, recorder.context());
    built->show();
    drive(built.get(), steps);
    QDialog *d = built.get();
    if (name != opener) {
        d = nullptr;
        for (QDialog *sub : built->findChildren<QDialog *>(name)) {
            QVERIFY2(!d || !sub->isVisible(), qPrintable(name + QStringLiteral(" is open twice")));
            if (sub->isVisible())
                d = sub;
        }
    }
    QVERIFY2(d, qPrintable(name + QStringLiteral(" is not open")));
    checkDialogConventions(d, name, caption, size, mainButton);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(child<QPushButton>(d, mainButton)->text(), face);
    if (groupsInside) {
        for (QGroupBox *group : d->findChildren<QGroupBox *>())
            QVERIFY2(d->rect().contains(group->geometry()), qPrintable(group->objectName()));
    }
}

// What a dialog inserts: the dialog built by name, the steps run in it, the insert calls they
// must make (each call's texts in order), and whether the dialog must then still be open.
inline void compositionColumns()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::addColumn<bool>("open");
}

// A row whose steps press the main button themselves, as often as the case needs.
inline void compositionRow(const char *tag, const QString &dialog, const QStringList &steps,
                           const QList<QStringList> &expected, bool open)
{
    QTest::newRow(tag) << dialog << steps << expected << open;
}

// A row whose 确 定 is pressed once after the steps: it inserts expected and closes the dialog.
inline void confirmRow(const char *tag, const QString &dialog, const QStringList &steps,
                       const QList<QStringList> &expected)
{
    compositionRow(tag, dialog, steps + QStringList{QLatin1Char('!') + buttonOf(dialog, "Ok")}, expected, false);
}

inline void checkComposition()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, steps);
    QFETCH(QList<QStringList>, expected);
    QFETCH(bool, open);
    InsertRecorder recorder;
    std::unique_ptr<dialogs::InsertDialog> d = makeDialog(dialog, recorder.context());
    d->show();
    drive(d.get(), steps);
    QCOMPARE(recorder.inserted, expected);
    QCOMPARE(d->isVisible(), open);
}

// Closing without 确 定 (取 消, Escape, the close box) after typing inserts nothing; the next
// opening starts from the designed defaults. Columns: the dialog, the steps of the first opening
// (typing, then the closing), the steps that confirm the next opening, and what that inserts.
inline void cancelThenReopenColumns()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("confirming");
    QTest::addColumn<QList<QStringList>>("defaults");
}

// One row for each way of closing ("!LinkCancelButton", "<Escape>", "FormActionBox<Escape>",
// "<close box>"), each after the typed steps.
inline void cancelThenReopenRows(const QString &dialog, const QStringList &typed, const QStringList &closings,
                                 const QStringList &confirming, const QList<QStringList> &defaults)
{
    for (const QString &closing : closings)
        QTest::addRow("%s, %s", qPrintable(dialog), qPrintable(closing))
            << dialog << typed + QStringList{closing} << confirming << defaults;
}

inline void checkCancelThenReopen()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, confirming);
    QFETCH(QList<QStringList>, defaults);
    InsertRecorder recorder;
    {
        std::unique_ptr<dialogs::InsertDialog> first = makeDialog(dialog, recorder.context());
        first->show();
        drive(first.get(), steps);
        QVERIFY(!first->isVisible());
        QCOMPARE(first->result(), int(QDialog::Rejected));
    }
    QVERIFY(recorder.inserted.isEmpty());
    std::unique_ptr<dialogs::InsertDialog> again = makeDialog(dialog, recorder.context());
    again->show();
    drive(again.get(), confirming);
    QCOMPARE(recorder.inserted, defaults);
    QVERIFY(!again->isVisible());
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
