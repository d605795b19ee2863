// Find and replace over the text as shown, and go to line: a table of replace-all cases (case,
// whole word, regular expressions, Chinese, stray bytes), the invalid expression, wrap-around,
// the selection scope, one undo step, and the clamped line.
#include "editor/FindReplaceDialog.h"
#include "editor/SourceEditor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

struct Fixture {
    SourceEditor editor;
    editor::FindReplaceDialog dialog{&editor, nullptr};
    explicit Fixture(const QByteArray &bytes) { editor.setDocumentBytes(bytes); }
    void set(const char *name, bool on) { dialog.findChild<QCheckBox *>(QString::fromUtf8(name))->setChecked(on); }
    void type(const QString &find, const QString &replace = QString())
    {
        dialog.findChild<QLineEdit *>(QStringLiteral("FindTextBox"))->setText(find);
        dialog.findChild<QLineEdit *>(QStringLiteral("ReplaceTextBox"))->setText(replace);
    }
    QString selected() const { return editor.selectedText(); }
    long selectionStart() const { return editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART); }
};

} // namespace

class TestFindReplace : public QObject {
    Q_OBJECT

private slots:
    void replaceAll_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("options"); // c = match case, w = whole word, r = regex
        QTest::addColumn<QString>("with");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("any case") << QByteArray("Ab ab AB") << "ab"
                                  << ""
                                  << "x" << 3 << QByteArray("x x x");
        QTest::newRow("match case") << QByteArray("Ab ab AB") << "ab"
                                    << "c"
                                    << "x" << 1 << QByteArray("Ab x AB");
        QTest::newRow("whole word") << QByteArray("cat concat cat_ cat.") << "cat"
                                    << "w"
                                    << "dog" << 2 << QByteArray("dog concat cat_ dog.");
        QTest::newRow("plain text is not a pattern") << QByteArray("a.b axb") << "a.b"
                                                     << ""
                                                     << "-" << 1 << QByteArray("- axb");
        QTest::newRow("regex with captures") << QByteArray("a1 b2") << "([a-z])(\\d)"
                                             << "r"
                                             << "\\2\\1" << 2 << QByteArray("1a 2b");
        QTest::newRow("Chinese") << QByteArray("\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4") << "文"
                                 << ""
                                 << "字" << 2 << QByteArray("\xD6\xD0\xD7\xD6\xD6\xD0\xD7\xD6");
        QTest::newRow("Chinese whole word") << QByteArray("\xD6\xD0 \xD6\xD0\xCE\xC4") << "中"
                                            << "w"
                                            << "x" << 1 << QByteArray("x \xD6\xD0\xCE\xC4");
        // Stray and zero bytes next to matches stay exactly as they were.
        QTest::newRow("stray bytes untouched") << hex("80610081ff61c3") << "a"
                                               << ""
                                               << "bb" << 2 << hex("8062620081ff6262c3");
        QTest::newRow("regex dot over a stray byte") << hex("3c80") + "><a>"
                                                     << "<.>"
                                                     << "r"
                                                     << "[]" << 2 << QByteArray("[][]");
        QTest::newRow("nothing found") << QByteArray("abc") << "z"
                                       << ""
                                       << "y" << 0 << QByteArray("abc");
        QTest::newRow("invalid regex") << QByteArray("a(b") << "("
                                       << "r"
                                       << "x" << 0 << QByteArray("a(b");
    }

    void replaceAll()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, find);
        QFETCH(QString, options);
        QFETCH(QString, with);
        QFETCH(int, count);
        QFETCH(QByteArray, saved);
        Fixture f(file);
        f.set("MatchCaseBox", options.contains(QLatin1Char('c')));
        f.set("WholeWordBox", options.contains(QLatin1Char('w')));
        f.set("RegexBox", options.contains(QLatin1Char('r')));
        f.type(find, with);
        QSignalSpy changes(&f.editor, &SourceEditor::documentChanged);
        QCOMPARE(f.dialog.replaceAll(), count);
        QCOMPARE(f.editor.documentBytes().toHex(' '), saved.toHex(' '));
        QCOMPARE(changes.count(), count > 0 ? 1 : 0);
        if (QTest::currentDataTag() == QLatin1String("invalid regex")) {
            QVERIFY2(f.dialog.status().startsWith(QStringLiteral("正则表达式有误")), qPrintable(f.dialog.status()));
        } else if (count == 0) {
            QCOMPARE(f.dialog.status(), QStringLiteral("找不到“%1”").arg(find));
        } else {
            QCOMPARE(f.dialog.status(), QStringLiteral("已替换 %1 处").arg(count));
            f.editor.undo(); // one undo step brings the whole text back
            QCOMPARE(f.editor.documentBytes().toHex(' '), file.toHex(' '));
        }
    }

    void findWrapsAroundOrSaysSo()
    {
        Fixture f("x a x");
        f.type(QStringLiteral("x"));
        f.editor.SendScintilla(QsciScintilla::SCI_GOTOPOS, 5L);
        QVERIFY(f.dialog.findNext());
        QCOMPARE(f.selectionStart(), 0L);
        QVERIFY(!f.dialog.status().isEmpty()); // wrapped: said so
        QVERIFY(f.dialog.findNext());
        QCOMPARE(f.selectionStart(), 4L);
        QVERIFY(f.dialog.findPrevious());
        QCOMPARE(f.selectionStart(), 0L);
        f.set("WrapBox", false);
        QVERIFY(!f.dialog.findPrevious());
        QCOMPARE(f.dialog.status(), QStringLiteral("找不到“x”"));
        QCOMPARE(f.selectionStart(), 0L); // the selection stays
    }

    void replaceOneThenFindNext()
    {
        Fixture f("ab ab");
        f.type(QStringLiteral("ab"), QStringLiteral("中"));
        QVERIFY(!f.dialog.replace()); // nothing selected yet: finds the first
        QCOMPARE(f.selected(), QStringLiteral("ab"));
        QVERIFY(f.dialog.replace());
        QCOMPARE(f.editor.documentBytes(), QByteArray("\xD6\xD0 ab"));
        QCOMPARE(f.selectionStart(), 4L); // the next one (中 is three bytes in the editor)
    }

    // A selection over several lines is the scope; one within a line fills the find box.
    void selectionScope()
    {
        Fixture f("a\r\na\r\na");
        f.editor.SendScintilla(QsciScintilla::SCI_SETSEL, 0L, 4L);
        f.dialog.showReplace();
        QVERIFY(f.dialog.findChild<QCheckBox *>(QStringLiteral("SelectionOnlyBox"))->isChecked());
        f.type(QStringLiteral("a"), QStringLiteral("bb"));
        QCOMPARE(f.dialog.replaceAll(), 2);
        QCOMPARE(f.editor.documentBytes(), QByteArray("bb\r\nbb\r\na"));
        QCOMPARE(f.dialog.replaceAll(), 0); // the scope grew with the text, nothing more in it

        f.editor.SendScintilla(QsciScintilla::SCI_SETSEL, 0L, 2L);
        f.dialog.showFind();
        QCOMPARE(f.dialog.findChild<QLineEdit *>(QStringLiteral("FindTextBox"))->text(), QStringLiteral("bb"));
        QVERIFY(!f.dialog.findChild<QCheckBox *>(QStringLiteral("SelectionOnlyBox"))->isEnabled());
        f.dialog.close();
    }

    void goToLineIsClamped()
    {
        SourceEditor e;
        e.setDocumentBytes("one\r\ntwo\r\nthree");
        for (auto [asked, line] : {std::pair{0, 1}, {2, 2}, {99, 3}, {-5, 1}}) {
            editor::goToLine(&e, asked);
            QCOMPARE(e.caretLine(), line);
            QCOMPARE(e.caretColumn(), 1);
        }
        editor::GoToLineDialog dialog(&e, nullptr);
        auto *box = dialog.findChild<QSpinBox *>(QStringLiteral("LineNumberBox"));
        QCOMPARE(box->maximum(), 3);
        QVERIFY(dialog.findChild<QLabel *>()->text().contains(QStringLiteral("1 - 3")));
        box->setValue(2);
        dialog.accept();
        QCOMPARE(e.caretLine(), 2);
    }
};

QTEST_MAIN(TestFindReplace)
#include "test_find_replace.moc"
