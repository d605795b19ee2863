// Every command that opens an insert dialog, driven through its real menu item or toolbar
// button: the right dialog, modal over MainWindow, in its designed start state. Then one
// dialog through the whole program: its insertions replace a selection, leave the caret
// behind the last, undo as one step, and a cancel inserts nothing (the cancel-and-reopen table
// of the dialog tests, run through the window).
#include "app/AppFixture.h"
#include "dialogs/DialogDriver.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The editor holds Before + Selected + After, with Selected (spanning a line end) selected.
const QString Before = QStringLiteral("头部\r\nxx ");
const QString Selected = QStringLiteral("abc yy\r\nline");
const QString After = QStringLiteral(" two\r\n尾");

// Every command that opens a dialog; a combo box of the dialog and the text it shows on
// opening (designed defaults).
const struct {
    const char *label, *dialog, *combo, *shows;
} Commands[] = {
    {"插入 > 超级链接", "LinkDialog", "LinkTargetCombo", "_top"},
    {"toolbar 常用 / 超连接", "LinkDialog", "LinkTargetCombo", "_top"},
    {"toolbar 常用 / E-mail", "MailLinkDialog", "", ""},
    {"toolbar 常用 / 命名标记", "AnchorDialog", "", ""},
    {"插入 > 图片", "ImageDialog", "ImageAlignCombo", ""},
    {"toolbar 常用 / 图片", "ImageDialog", "ImageAlignCombo", ""},
    {"插入 > 多媒体 > 媒体文件", "MediaFileDialog", "", ""},
    {"toolbar 媒体 / mp", "MediaFileDialog", "", ""},
    {"插入 > 多媒体 > 背景音乐", "BackgroundSoundDialog", "", ""},
    {"toolbar 媒体 / 背景音乐", "BackgroundSoundDialog", "", ""},
    {"插入 > 多媒体 > flash", "FlashDialog", "", ""},
    {"toolbar 常用 / flash元素", "FlashDialog", "", ""},
    {"toolbar 媒体 / flash", "FlashDialog", "", ""},
    {"插入 > 表单 > 表单", "FormDialog", "FormMethodCombo", "POST"},
    {"toolbar 表单 / 表域", "FormDialog", "FormMethodCombo", "POST"},
    {"插入 > 表单 > 文本框", "TextFieldDialog", "", ""},
    {"toolbar 表单 / 文本框", "TextFieldDialog", "", ""},
    {"插入 > 表单 > 按键", "ButtonDialog", "ButtonTypeCombo", "button"},
    {"toolbar 表单 / 按钮", "ButtonDialog", "ButtonTypeCombo", "button"},
    {"插入 > 表单 > 下拉式列表", "SelectDialog", "", ""},
    {"toolbar 表单 / 下拉框", "SelectDialog", "", ""},
    {"插入 > 表单 > 分组框", "LabelDialog", "", ""},
    {"toolbar 表单 / 分组框", "LabelDialog", "", ""},
    {"插入 > 表格 > 标题", "CaptionDialog", "", ""},
    {"插入 > 脚本对象 > 插入脚本", "ScriptDialog", "ScriptLanguageCombo", "JavaScript"},
    {"插入 > 脚本对象 > 插入JavaScript", "ScriptDialog", "ScriptLanguageCombo", "JavaScript"},
    {"插入 > 脚本对象 > 插入VBScript", "ScriptDialog", "ScriptLanguageCombo", "JavaScript"},
    {"toolbar 常用 / 脚本", "ScriptDialog", "ScriptLanguageCombo", "JavaScript"},
    {"插入 > 日期标签", "DateStampDialog", "WeekdayCombo", "星期二"},
    {"toolbar 常用 / 日期", "DateStampDialog", "WeekdayCombo", "星期二"},
    {"插入 > 插入样式表", "StyleSheetDialog", "", ""},
};

// The labels of the commands that open the dialog, in table order.
QStringList commandsOpening(const QString &dialog)
{
    QStringList labels;
    for (const auto &c : Commands) {
        if (dialog == QString::fromUtf8(c.dialog))
            labels << QString::fromUtf8(c.label);
    }
    return labels;
}

} // namespace

class TestDialogCommands : public QObject, WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void commandOpensItsDialog_data();
    void commandOpensItsDialog();
    void okInsertsWholeCompositionAsOneStep();
    void cancelThenReopen_data();
    void cancelThenReopen();

private:
    // Runs the command through its toolbar button or menu item. While its dialog is open,
    // inside() gets QApplication::activeModalWidget() (null when no modal dialog is up);
    // the dialog is then closed with its close box unless inside() closed it. Returns
    // whether inside() ran while the command was still running.
    bool runWithDialog(const QString &label, const std::function<void(QDialog *)> &inside);
    void selectMiddle();
};

void TestDialogCommands::initTestCase()
{
    QVERIFY(openWindow());
}

void TestDialogCommands::cleanupTestCase()
{
    closeWindow();
}

void TestDialogCommands::init()
{
    m_editor->setDocumentBytes(codepage::toGb(Before + Selected + After));
    selectMiddle();
}

void TestDialogCommands::selectMiddle()
{
    m_editor->setSelection(1, 3, 2, 4);
    QCOMPARE(m_editor->selectedText(), Selected);
}

bool TestDialogCommands::runWithDialog(const QString &label, const std::function<void(QDialog *)> &inside)
{
    bool ran = false;
    bool commandRunning = true;
    bool ranDuringCommand = false;
    // The guard cancels the callback if the command returned without opening anything.
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        ran = true;
        ranDuringCommand = commandRunning;
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        inside(dialog);
        if (dialog && dialog->isVisible())
            dialog->close();
    });
    if (!runCommand(*m_window, label))
        qFatal("no toolbar button or menu item %s", qPrintable(label));
    commandRunning = false;
    return ran && ranDuringCommand;
}

void TestDialogCommands::commandOpensItsDialog_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("shows");
    for (const auto &r : Commands)
        QTest::newRow(r.label) << QString::fromUtf8(r.label) << QString::fromUtf8(r.dialog)
                               << QString::fromUtf8(r.combo) << QString::fromUtf8(r.shows);
}

// The command does not return while its dialog is open; the dialog is a window of its own
// over MainWindow that blocks it; closing it with the close box changes nothing, and the
// dialog is gone once the command has returned.
void TestDialogCommands::commandOpensItsDialog()
{
    QFETCH(QString, label);
    QFETCH(QString, dialog);
    QFETCH(QString, combo);
    QFETCH(QString, shows);

    QString name;
    QWidget *parent = nullptr;
    bool modal = false, window = false, visible = false;
    QString shown;
    QPointer<QDialog> opened;
    QSignalSpy changes(m_editor, &SourceEditor::documentChanged);
    const bool ran = runWithDialog(label, [&](QDialog *d) {
        if (!d)
            return;
        opened = d;
        name = d->objectName();
        parent = d->parentWidget();
        modal = d->isModal() && d->windowModality() != Qt::NonModal;
        window = d->isWindow();
        visible = d->isVisible();
        if (!combo.isEmpty())
            shown = child<QComboBox>(d, combo)->currentText();
    });
    QVERIFY2(ran, "the command returned before a dialog was shown");
    QCOMPARE(name, dialog);
    QCOMPARE(parent, static_cast<QWidget *>(m_window.get()));
    QVERIFY(modal);
    QVERIFY(window && visible);
    if (!combo.isEmpty())
        QCOMPARE(shown, shows);
    QVERIFY2(!opened, "the dialog outlives its command");
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_editor->documentBytes(), codepage::toGb(Before + Selected + After));
    QCOMPARE(m_editor->selectedText(), Selected);
}

// The image dialog's four texts replace the selection one after another: four changes,
// the caret behind "</map>", nothing selected; one 撤消 takes all four away again.
void TestDialogCommands::okInsertsWholeCompositionAsOneStep()
{
    const QString inserted =
        QStringLiteral("<img src=\"图片/猫.gif\" width=\"120\" height=\"80\" align=\"middle\" border=\"0\" "
                       "alt=\"小猫\" usemap=#m1>\r\n"
                       "<map name=m1>\r\n"
                       "<area shape=\"rect\" coords=\"0,0,16,16\" href=\"#\">\r\n"
                       "</map>");
    QList<QByteArray> seen;
    auto connection =
        connect(m_editor, &SourceEditor::documentChanged, this, [&] { seen << m_editor->documentBytes(); });
    const bool ran = runWithDialog(QStringLiteral("插入 > 图片"), [](QDialog *d) {
        QVERIFY(d);
        drive(d, {QStringLiteral("ImageSourceBox=图片/猫.gif"), QStringLiteral("ImageWidthBox=120"),
                  QStringLiteral("ImageHeightBox=80"), QStringLiteral("ImageAlignCombo=#1"),
                  QStringLiteral("ImageBorderBox=0"), QStringLiteral("ImageAltBox=小猫"),
                  QStringLiteral("ImageMapBox=m1"), QStringLiteral("!ImageOkButton")});
        QVERIFY2(!d->isVisible(), "确 定 did not close the dialog");
    });
    disconnect(connection);
    QVERIFY(ran);
    QVERIFY(!QTest::currentTestFailed());

    const QByteArray expected = codepage::toGb(Before + inserted + After);
    QCOMPARE(m_editor->documentBytes(), expected);
    QVERIFY(!m_editor->hasSelectedText());
    const long caret = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    QCOMPARE(caret, long((Before + inserted).toUtf8().size()));
    // One change per text, the first replacing the selection.
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen.first(),
             codepage::toGb(Before + inserted.section(QStringLiteral("\r\n"), 0, 0) + QStringLiteral("\r\n") + After));
    QCOMPARE(seen.last(), expected);
    QCOMPARE(readFile(QStringLiteral("browse.htm")), expected);

    trigger(*m_window, QStringLiteral("编辑 > 撤消"));
    QCOMPARE(m_editor->documentBytes(), codepage::toGb(Before + Selected + After));
}

// The first opening, through the dialog's last command, is closed without 确 定 after typing:
// document and selection stay as they were. The next opening, through its first command, starts
// from the designed defaults: confirmed at once, it puts them in place of the selection.
void TestDialogCommands::cancelThenReopen_data()
{
    cancelThenReopenColumns();
    cancelThenReopenRows("LinkDialog", {"LinkUrlBox=http://example.org/", "LinkTargetCombo=#2"}, {"!LinkCancelButton"},
                         {"!LinkOkButton"}, {{"<a href=\"\" title=\"\" target=\"_top\"></a> "}});
}

void TestDialogCommands::cancelThenReopen()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, confirming);
    QFETCH(QList<QStringList>, defaults);
    const QStringList labels = commandsOpening(dialog);
    QVERIFY(labels.size() >= 2);

    QSignalSpy changes(m_editor, &SourceEditor::documentChanged);
    int result = -1;
    QVERIFY(runWithDialog(labels.last(), [&](QDialog *d) {
        QVERIFY(d);
        QCOMPARE(d->objectName(), dialog);
        drive(d, steps);
        QVERIFY2(!d->isVisible(), "the dialog did not close");
        result = d->result();
    }));
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_editor->documentBytes(), codepage::toGb(Before + Selected + After));
    QCOMPARE(m_editor->selectedText(), Selected);

    QVERIFY(runWithDialog(labels.first(), [&](QDialog *d) {
        QVERIFY(d);
        QCOMPARE(d->objectName(), dialog);
        drive(d, confirming);
        QVERIFY2(!d->isVisible(), "确 定 did not close the dialog");
    }));
    QVERIFY(!QTest::currentTestFailed());
    QString inserted;
    qsizetype texts = 0;
    for (const QStringList &call : defaults) {
        inserted += call.join(QString());
        texts += call.size();
    }
    QCOMPARE(m_editor->documentBytes(), codepage::toGb(Before + inserted + After));
    QCOMPARE(changes.count(), texts); // one change per text
}

QTEST_MAIN(TestDialogCommands)
#include "test_dialog_commands.moc"
