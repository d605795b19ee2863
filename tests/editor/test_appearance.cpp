// Editor appearance: the font of the whole text through the shared FileDialog, and the
// background colour dialog.
#include "EditorInput.h"
#include "app/AppFixture.h"
#include "editor/Appearance.h"
#include "editor/SourceEditor.h"

#include <Qsci/qscilexerhtml.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cstdlib>

namespace {

// What Scintilla itself draws a style with.
struct StyleLook {
    QByteArray face;
    long size = 0;
    bool bold = false, italic = false, underline = false;
    QColor fore, back;
};

// Scintilla packs a colour with red in the lowest byte, the reverse of the usual RGB order. Navy,
// QColor(0, 0, 128), therefore arrives as 0x800000: the low byte gives red 0, the next green 0,
// the third blue 128.
QColor fromBgr(long bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

// Asks Scintilla directly instead of the lexer object, so a format that was stored in the lexer
// but never passed on shows up as a failure. The casts make the style number match the unsigned
// long first parameter of the SendScintilla overloads.
StyleLook look(SourceEditor *ed, int style)
{
    StyleLook s;
    char face[256] = {};
    ed->SendScintilla(QsciScintilla::SCI_STYLEGETFONT, static_cast<unsigned long>(style), face);
    s.face = face;
    s.size = ed->SendScintilla(QsciScintilla::SCI_STYLEGETSIZE, static_cast<unsigned long>(style));
    // QScintilla hands Qt's weight over negated; bold is any weight above normal.
    s.bold = std::abs(ed->SendScintilla(QsciScintilla::SCI_STYLEGETWEIGHT, static_cast<unsigned long>(style))) > 400;
    s.italic = ed->SendScintilla(QsciScintilla::SCI_STYLEGETITALIC, static_cast<unsigned long>(style));
    s.underline = ed->SendScintilla(QsciScintilla::SCI_STYLEGETUNDERLINE, static_cast<unsigned long>(style));
    s.fore = fromBgr(ed->SendScintilla(QsciScintilla::SCI_STYLEGETFORE, static_cast<unsigned long>(style)));
    s.back = fromBgr(ed->SendScintilla(QsciScintilla::SCI_STYLEGETBACK, static_cast<unsigned long>(style)));
    return s;
}

// Every style the HTML lexer colours text with, and the default style.
QList<int> usedStyles(SourceEditor *ed)
{
    // The default style is added by hand because the loop takes only the styles the lexer
    // describes. QScintilla's lexers return an empty description for a style number they don't
    // use.
    QList<int> styles{QsciScintillaBase::STYLE_DEFAULT};
    for (int style = 0; style < 128; ++style)
        if (!ed->htmlLexer()->description(style).isEmpty())
            styles << style;
    return styles;
}

// Selection start and end are ordered whichever end the caret is at, so the direction of the
// selection doesn't matter. The length must be above zero, or an empty document would pass with 0
// == 0 twice.
bool wholeTextSelected(SourceEditor *ed)
{
    return ed->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART) == 0 &&
           ed->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND) == ed->SendScintilla(QsciScintilla::SCI_GETLENGTH) &&
           ed->SendScintilla(QsciScintilla::SCI_GETLENGTH) > 0;
}

QFont font(const char *face, int size, bool bold, bool italic, bool underline)
{
    QFont f(QString::fromUtf8(face));
    f.setPointSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

// The colour shown by the picker of a BackgroundColorDialog.
QColor pickedColor(QWidget *dialog)
{
    return dialog->findChild<QComboBox *>(QStringLiteral("BackgroundColorPicker"))->currentData().value<QColor>();
}

// The colour must already be an entry of the picker: for an unknown one findData returns -1, which
// leaves nothing selected. Setting the index in code emits currentIndexChanged but not activated,
// which QComboBox keeps for user actions; otherColour sends a key for that reason.
void pick(QWidget *dialog, const QColor &color)
{
    auto *picker = dialog->findChild<QComboBox *>(QStringLiteral("BackgroundColorPicker"));
    picker->setCurrentIndex(picker->findData(color));
}

void click(QWidget *dialog, const char *button)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromUtf8(button)), Qt::LeftButton);
}

} // namespace

// QtTest calls init and cleanup around every test function and every data row, so each one starts
// with a fresh window and no format carries over. QObject has to stay the first base class, as moc
// requires.
class TestAppearance : public QObject, WindowFixture {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    // The chosen face, size and effects go to every style of the whole text; the effects are
    // exactly the dialog's, whatever they were before.
    void fontAppliesToWholeText_data()
    {
        // Column names and types must match the QFETCH lines of the test. Every row is reached
        // from its opposite: "plain" starts with all three effects on and so proves that they are
        // cleared, while "bold italic underline" starts with none.
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::newRow("plain") << false << false << false;
        QTest::newRow("bold") << true << false << false;
        QTest::newRow("italic") << false << true << false;
        QTest::newRow("underline") << false << false << true;
        QTest::newRow("bold italic underline") << true << true << true;
    }
    void fontAppliesToWholeText()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        SourceEditor *ed = w.sourceEditor();
        insertAtCaret(*ed, QStringLiteral("<html><!-- 注释 --><b>粗</b>\r\n<script>var a = 1;</script></html>"));
        // Only bytes 3 to 5 are selected beforehand, so the whole-text selection checked at the
        // end must come from the font command.
        ed->SendScintilla(QsciScintilla::SCI_SETSEL, 3L, 5L);
        // The copy and the spy come after the insertion, so they measure the font command alone. A
        // change of format must neither alter a byte nor be announced as a change of the document.
        const QByteArray text = ed->documentBytes();
        QSignalSpy changed(ed, &SourceEditor::documentChanged);

        // First the opposite effects, then the ones under test.
        platform.fontAnswers << true << true;
        // The two queued answers serve the two openings of the dialog below.
        platform.fontToChoose = font("DejaVu Serif", 15, !bold, !italic, !underline);
        // The qualified name is needed because QsciLexerHTML declares defaultFont(int), which
        // hides the base class overload without arguments.
        const QFont initial = ed->htmlLexer()->QsciLexer::defaultFont();
        trigger(w, "选项 > 字体设置");
        QCOMPARE(platform.presetFont.family(), initial.family());
        QCOMPARE(platform.presetFont.pointSize(), initial.pointSize());
        platform.fontToChoose = font("DejaVu Sans Mono", 13, bold, italic, underline);
        trigger(w, "选项 > 字体设置");
        QCOMPARE(platform.presetFont.family(), QStringLiteral("DejaVu Serif")); // preset from the current format
        QCOMPARE(platform.presetFont.pointSize(), 15);

        for (int style : usedStyles(ed)) {
            const StyleLook s = look(ed, style);
            const QByteArray where = "style " + QByteArray::number(style);
            QVERIFY2(s.face == "DejaVu Sans Mono", where + " " + s.face);
            QVERIFY2(s.size == 13, where);
            QVERIFY2(s.bold == bold, where);
            QVERIFY2(s.italic == italic, where);
            QVERIFY2(s.underline == underline, where);
        }
        // The lexer keeps its own fonts beside those in Scintilla, so both are checked; they could
        // otherwise drift apart unnoticed.
        const QFont tagFont = ed->htmlLexer()->font(QsciLexerHTML::Tag);
        QCOMPARE(tagFont.family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(QList<bool>({tagFont.bold(), tagFont.italic(), tagFont.underline()}),
                 QList<bool>({bold, italic, underline}));
        QVERIFY(wholeTextSelected(ed));
        QCOMPARE(ed->documentBytes(), text);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(w.fileDialog().kind, FileDialogState::Kind::Font);
        QCOMPARE(platform.calls, (QStringList{QStringLiteral("font"), QStringLiteral("font")}));
    }

    // A chosen text colour colours all of the text; without one the syntax colours stay.
    void fontColour()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        SourceEditor *ed = w.sourceEditor();
        insertAtCaret(*ed, QStringLiteral("<p>text</p>"));
        // Both colours are read before any font is chosen. They must differ, or the later check on
        // the tag colour would also pass if the plain text colour had been spread over everything.
        const QColor tagColour = look(ed, QsciLexerHTML::Tag).fore;
        const QColor textColour = look(ed, QsciLexerHTML::Default).fore;
        QVERIFY(tagColour != textColour);
        platform.fontAnswers << true << true;
        platform.fontToChoose = font("DejaVu Sans", 11, false, false, false);
        trigger(w, "选项 > 字体设置");
        QCOMPARE(look(ed, QsciLexerHTML::Tag).fore, tagColour);
        // The dialog is offered the colour of ordinary text, not that of tags, although the two
        // styles differ at this point.
        QCOMPARE(platform.presetColor, textColour);
        platform.colorToChoose = QColor(160, 0, 0);
        trigger(w, "选项 > 字体设置");
        for (int style : usedStyles(ed))
            if (style != QsciScintillaBase::STYLE_DEFAULT) // no text is drawn in it
                QVERIFY2(look(ed, style).fore == QColor(160, 0, 0), qPrintable(QString::number(style)));
        // This third opening is cancelled and serves to read the presets, which must be the colour
        // and the face accepted last.
        platform.fontAnswers << false;
        trigger(w, "选项 > 字体设置");
        QCOMPARE(platform.presetColor, QColor(160, 0, 0));
        QCOMPARE(platform.presetFont.family(), QStringLiteral("DejaVu Sans"));
    }

    // Cancel: the whole text selected, text and format as they were, the dialog left in its
    // font kind until open or save sets another.
    void fontCancelled()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        SourceEditor *ed = w.sourceEditor();
        insertAtCaret(*ed, QStringLiteral("<p>中文</p>\r\n"));
        // The caret is placed without a selection, so the selection found after the cancel was
        // made by the command.
        ed->SendScintilla(QsciScintilla::SCI_GOTOPOS, 2L);
        const StyleLook before = look(ed, QsciLexerHTML::Tag);
        const QByteArray text = ed->documentBytes();
        trigger(w, "选项 > 字体设置");
        QCOMPARE(platform.calls, QStringList{QStringLiteral("font")});
        QVERIFY(wholeTextSelected(ed));
        // <p> is 3 characters, 中文 2, </p> 4 and CR LF 2, which makes 11. In the editor's UTF-8 the
        // same text is 15 bytes, since each Chinese character takes 3.
        QCOMPARE(ed->selectionLength(), 11); // characters, not bytes
        QCOMPARE(ed->documentBytes(), text);
        const StyleLook after = look(ed, QsciLexerHTML::Tag);
        QCOMPARE(after.face, before.face);
        QCOMPARE(after.size, before.size);
        QCOMPARE(after.bold, before.bold);
        QCOMPARE(w.fileDialog().kind, FileDialogState::Kind::Font);
        QCOMPARE(w.fileDialog().filter, QStringLiteral("*.html|*.html|*.asp|*.asp|*.css|*.css|*.*|*.*"));
        // The kind turns to Open even though no file is opened, so it follows which dialog was
        // asked for last and not whether it succeeded.
        platform.answers << Platform::Answer::No;
        trigger(w, "文件 > 打开"); // cancelled
        QCOMPARE(w.fileDialog().kind, FileDialogState::Kind::Open);
    }

    // Each style has a background of its own in Scintilla. One that was missed would show as
    // patches behind its text while backgroundColor() still looked right, so every style is
    // checked too.
    void editorStartsPaleBlue()
    {
        MainWindow &w = window();
        SourceEditor *ed = w.sourceEditor();
        QCOMPARE(ed->backgroundColor(), QColor(235, 236, 250));
        for (int style : usedStyles(ed))
            QVERIFY2(look(ed, style).back == QColor(235, 236, 250), qPrintable(QString::number(style)));
    }

    // 背景颜色: modal; 确 定 applies and stays open, twice in a row; 取 消 closes and keeps what
    // was applied; each opening starts from the picker's own colour.
    void backgroundDialog()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        SourceEditor *ed = w.sourceEditor();
        insertAtCaret(*ed, QStringLiteral("<p>x</p>"));
        const QColor white(255, 255, 255), navy(0, 0, 128);

        // The timer callback only records here, and the checks follow once the dialog has closed.
        // A failing QVERIFY inside the callback would return from the callback alone, before the
        // click on Cancel, and leave the modal dialog waiting.
        struct Seen {
            QString name, title, label, ok, cancel;
            QSize size;
            bool modal = false;
            QColor initial, afterPickOnly, afterFirstOk, afterSecondOk;
            bool openAfterOk = false;
        } seen;
        // Queued before the menu command because that call doesn't return until the dialog closes;
        // the timer fires inside the dialog's own event loop. If no modal dialog is up, the fields
        // stay empty and the check of the name fails.
        QTimer::singleShot(0, &w, [&] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d)
                return;
            seen.name = d->objectName();
            seen.title = d->windowTitle();
            seen.size = d->size();
            seen.modal = d->isModal();
            // The texts of all labels are joined, so an additional label with text would also fail
            // the comparison.
            for (QLabel *l : d->findChildren<QLabel *>())
                seen.label += l->text();
            seen.ok = d->findChild<QPushButton *>(QStringLiteral("BackgroundOkButton"))->text();
            seen.cancel = d->findChild<QPushButton *>(QStringLiteral("BackgroundCancelButton"))->text();
            seen.initial = pickedColor(d);
            pick(d, white);
            seen.afterPickOnly = ed->backgroundColor();
            click(d, "BackgroundOkButton");
            seen.afterFirstOk = ed->backgroundColor();
            seen.openAfterOk = d->isVisible();
            pick(d, navy);
            click(d, "BackgroundOkButton");
            seen.afterSecondOk = ed->backgroundColor();
            // Has to come last: closing the dialog is what lets the trigger call below return.
            click(d, "BackgroundCancelButton");
        });
        trigger(w, "选项 > 背景颜色");
        QCOMPARE(seen.name, QStringLiteral("BackgroundColorDialog"));
        QCOMPARE(seen.title, QStringLiteral("背景设置"));
        QCOMPARE(seen.size, QSize(321, 135));
        QVERIFY(seen.modal);
        QCOMPARE(seen.label, QStringLiteral("编辑区背景设置："));
        QCOMPARE(seen.ok, QStringLiteral("确 定"));
        QCOMPARE(seen.cancel, QStringLiteral("取 消"));
        QVERIFY(seen.initial.isValid());
        QCOMPARE(seen.afterPickOnly, QColor(235, 236, 250)); // picking alone changes nothing
        QCOMPARE(seen.afterFirstOk, white);
        QVERIFY(seen.openAfterOk);
        QCOMPARE(seen.afterSecondOk, navy);
        QCOMPARE(ed->backgroundColor(), navy); // kept after 取 消
        QCOMPARE(look(ed, QsciLexerHTML::Tag).back, navy);
        QCOMPARE(look(ed, QsciScintillaBase::STYLE_DEFAULT).back, navy);
        // The dialog must be gone from the window's children by now, or every opening would leave
        // another one behind.
        QVERIFY(w.findChildren<QDialog *>().isEmpty());

        // Opened again: the picker's own first colour, not the editor's; picking then
        // cancelling leaves the background alone.
        QColor initialAgain;
        QTimer::singleShot(0, &w, [&] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d)
                return;
            initialAgain = pickedColor(d);
            // White differs from the navy in force, so a pick that was wrongly applied would show
            // in the background check.
            pick(d, white);
            click(d, "BackgroundCancelButton");
        });
        trigger(w, "选项 > 背景颜色");
        QCOMPARE(initialAgain, seen.initial);
        QCOMPARE(ed->backgroundColor(), navy);
        QCOMPARE(ed->documentBytes(), QByteArray("<p>x</p>"));
        QVERIFY(platform.calls.isEmpty());
    }

    // The picker's last entry asks for any other colour; cancelling that keeps the colour
    // that was picked before.
    void otherColour()
    {
        MainWindow &w = window();
        ScriptedPlatform &platform = m_platform;
        SourceEditor *ed = w.sourceEditor();
        // Built directly and shown without blocking, so the test can drive it step by step without
        // a timer. As a local it is destroyed before cleanup closes its parent window, which would
        // otherwise delete it as a child.
        editor::BackgroundColorDialog d(ed, &platform, &w);
        d.show();
        auto *picker = d.findChild<QComboBox *>(QStringLiteral("BackgroundColorPicker"));
        // The answer must be queued before the key press, because the colour is asked for while
        // the key is being handled.
        auto answerColourDialog = [&](const QColor &c) { platform.colors.enqueue(c); };
        answerColourDialog(QColor(12, 34, 56));
        picker->setFocus();
        // A key press counts as a user action, so the combo box emits activated as well as
        // changing its index.
        QTest::keyClick(picker, Qt::Key_End); // the last entry
        QCOMPARE(d.pickedColor(), QColor(12, 34, 56));
        QCOMPARE(ed->backgroundColor(), QColor(235, 236, 250));
        click(&d, "BackgroundOkButton");
        QCOMPARE(ed->backgroundColor(), QColor(12, 34, 56));

        // Gives the cancelled request a known colour to fall back to, and moves the picker off its
        // last entry: End does nothing in a combo box that is already there.
        pick(&d, QColor(255, 255, 255));
        // An invalid QColor stands for a cancelled colour dialog, as it does in
        // QColorDialog::getColor.
        answerColourDialog(QColor());
        QTest::keyClick(picker, Qt::Key_End);
        QCOMPARE(d.pickedColor(), QColor(255, 255, 255));
        click(&d, "BackgroundOkButton");
        QCOMPARE(ed->backgroundColor(), QColor(255, 255, 255));
    }
};

// Supplies a main with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAppearance)
#include "test_appearance.moc"
