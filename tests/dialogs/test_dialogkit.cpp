// The shared dialog kit: JoinText, the fixed window, the main-button rule, keys, browse, labelled
// fields. The window conventions of each dialog built on it are checked with its own tests.
#include "DialogDriver.h"

#include <QAccessible>

using dialogs::DialogContext;
using dialogs::InsertDialog;

namespace {

// A dialog with one of each kind of control; what it inserts is set by the test.
class ProbeDialog : public InsertDialog {
public:
    // Each control is made after what it refers to: the group first because it is the parent, then
    // the box, because its label takes it as buddy. Rectangles given with the group count from the
    // group's corner, so the box at (60, 20) lies at (70, 20) in the window.
    explicit ProbeDialog(const DialogContext &context)
        : InsertDialog(context, QStringLiteral("ProbeDialog"), QStringLiteral("探针"), {300, 200}, nullptr)
    {
        group = addGroup({10, 0, 280, 120});
        box = addLineEdit(group, QStringLiteral("ProbePathBox"), {60, 20, 150, 20}, QStringLiteral("起始"));
        label = addLabel(group, QStringLiteral("路径："), {10, 20, 48, 20}, box);
        combo = addCombo(group, QStringLiteral("ProbeCombo"), {60, 50, 150, 20},
                         {QStringLiteral("one"), QStringLiteral("two")});
        addLabel(group, QStringLiteral("选项："), {10, 50, 48, 20}, combo);
        browse = addButton(group, QStringLiteral("ProbeBrowseButton"), QStringLiteral("..."), {220, 20, 32, 20});
        // The lambda reads filter when the click comes, not when the connection is made, so a test
        // may set it on a dialog that already exists.
        connect(browse, &QPushButton::clicked, this, [this] { browseInto(box, filter); });
        // The prefix makes the object names ProbeOkButton and ProbeCancelButton, by which the
        // tests find the two buttons.
        addOkCancel(QStringLiteral("Probe"), {150, 150, 50, 25}, {220, 150, 50, 25});
    }
    // The whole list is one insertion: the recorder keeps one entry per call, not one per text.
    QStringList insertions() const override { return texts; }
    bool staysOpen() const override { return stays; }

    // One text by default, so that a press of the main button leaves a trace in tests that set
    // nothing, such as keys().
    QStringList texts{QStringLiteral("<p>")};
    bool stays = false;
    QString filter;
    QGroupBox *group;
    QLineEdit *box;
    QLabel *label;
    QComboBox *combo;
    QPushButton *browse;
};

} // namespace

// The recorder starts afresh before every test.
class TestDialogKit : public QObject, InsertRecorder {
    Q_OBJECT

private slots:
    // QtTest calls init() before each data row as well as each plain test, so the checks can
    // compare the whole record instead of a difference.
    void init() { reset(); }

    void joinText_data()
    {
        // The rows hold the finished result: JoinText runs while the table is built, and
        // joinText() only compares.
        QTest::addColumn<QString>("joined");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << dialogs::JoinText({}) << QString();
        QTest::newRow("one") << dialogs::JoinText({QStringLiteral("a")}) << QStringLiteral("a");
        // The two empty parts add nothing and no separator appears: x=" followed by " gives x="".
        QTest::newRow("empty parts vanish")
            << dialogs::JoinText({QString(), QStringLiteral("x=\""), QString(), QStringLiteral("\"")})
            << QStringLiteral("x=\"\"");
        // The spaces around the last part must survive, so trimming the parts or the result would
        // fail here.
        QTest::newRow("order, CR LF and Chinese kept")
            << dialogs::JoinText({QStringLiteral("甲"), QStringLiteral("\r\n"), QStringLiteral(" 乙 ")})
            << QStringLiteral("甲\r\n 乙 ");
    }
    void joinText()
    {
        QFETCH(QString, joined);
        QFETCH(QString, expected);
        QCOMPARE(joined, expected);
    }

    void fieldsAreLabelledAndPlaced()
    {
        ProbeDialog d(context());
        QCOMPARE(d.group->title(), QString());
        QCOMPARE(d.group->geometry(), QRect(10, 0, 280, 120));
        QCOMPARE(d.box->parentWidget(), d.group);
        QCOMPARE(d.box->geometry(), QRect(60, 20, 150, 20));
        QCOMPARE(d.box->text(), QStringLiteral("起始"));
        QCOMPARE(d.label->buddy(), d.box);

        // The name is asked of the accessibility interface, as a screen reader would do, so this
        // checks that the label reaches the field and not merely that a buddy is set.
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(d.box);
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("路径："));
        QAccessibleInterface *combo = QAccessible::queryAccessibleInterface(d.combo);
        QVERIFY(combo);
        QCOMPARE(combo->text(QAccessible::Name), QStringLiteral("选项："));
        // QWidget leaves this property empty unless it is set, whatever the button's face says, so
        // the kit has to fill it in itself.
        QCOMPARE(d.browse->accessibleName(), QStringLiteral("..."));
        QCOMPARE(child<QPushButton>(&d, "ProbeOkButton")->accessibleName(), QStringLiteral("确 定"));
        QCOMPARE(child<QPushButton>(&d, "ProbeCancelButton")->text(), QStringLiteral("取 消"));
    }

    void comboShowsNothingAndKeepsItsItems()
    {
        ProbeDialog d(context());
        // QComboBox selects the first item by itself when items are added to an empty one, so -1
        // holds only if the kit clears the selection afterwards.
        QCOMPARE(d.combo->currentIndex(), -1);
        QCOMPARE(d.combo->currentText(), QString());
        d.show();
        d.combo->setFocus();
        // By default an editable QComboBox adds the typed text to its list on Return. The count
        // must stay 2 while the text remains readable, even though the same key also triggers the
        // main button.
        QTest::keyClicks(d.combo, QStringLiteral("three"));
        QTest::keyClick(d.combo, Qt::Key_Return);
        QCOMPARE(d.combo->count(), 2);
        QCOMPARE(d.combo->currentText(), QStringLiteral("three"));
    }

    void mainButton_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<int>("presses");
        QTest::newRow("one text, closes") << QStringList{QStringLiteral("<a>")} << false << 1;
        // The empty middle text must arrive as well: the list is passed on as it is, with three
        // entries.
        QTest::newRow("several texts in one call, in order")
            << QStringList{QStringLiteral("1\r\n"), QString(), QStringLiteral("3")} << false << 1;
        // An empty list means no call at all, not a call with an empty list, yet the dialog still
        // ends as accepted.
        QTest::newRow("nothing to insert, closes all the same") << QStringList() << false << 1;
        QTest::newRow("stays open, inserts on every press")
            << QStringList{QStringLiteral("<li>"), QStringLiteral("</li>")} << true << 2;
    }
    void mainButton()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, stays);
        QFETCH(int, presses);
        ProbeDialog d(context());
        d.texts = texts;
        d.stays = stays;
        d.show();
        for (int i = 0; i < presses; ++i)
            QTest::mouseClick(child<QPushButton>(&d, "ProbeOkButton"), Qt::LeftButton);
        // One equal list per press, or none when there is nothing to insert: two presses with <li>
        // and </li> give two lists of two texts, and the empty row gives an empty record.
        const QList<QStringList> expected(texts.isEmpty() ? 0 : presses, texts);
        QCOMPARE(inserted, expected);
        QCOMPARE(d.isVisible(), stays);
        // The result means something only once the dialog has ended, so the row that stays open
        // skips it.
        if (!stays)
            QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void cancelAndCloseBoxInsertNothing()
    {
        // Both ways out run against the same recorder, so the one check after the loop covers them
        // together.
        for (bool closeBox : {false, true}) {
            ProbeDialog d(context());
            d.show();
            d.box->setText(QStringLiteral("typed"));
            if (closeBox)
                d.close();
            else
                QTest::mouseClick(child<QPushButton>(&d, "ProbeCancelButton"), Qt::LeftButton);
            QVERIFY(!d.isVisible());
            // Rejected is also the value a QDialog starts with, so it is the visibility check
            // above that shows the dialog has ended.
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
        QVERIFY(inserted.isEmpty());
    }

    // Enter is the main button, Escape is cancel; a button with the focus takes Enter itself.
    void keys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inserts");
        QTest::addColumn<bool>("browses");
        QTest::newRow("Enter in a box") << "ProbePathBox" << int(Qt::Key_Return) << true << false;
        // Qt gives the keypad its own key code, so both codes need a row.
        QTest::newRow("keypad Enter in a box") << "ProbePathBox" << int(Qt::Key_Enter) << true << false;
        QTest::newRow("Enter in a combo") << "ProbeCombo" << int(Qt::Key_Return) << true << false;
        // No file is queued, so the chooser is called but returns nothing, and the dialog stays
        // open.
        QTest::newRow("Enter on the browse button") << "ProbeBrowseButton" << int(Qt::Key_Return) << false << true;
        QTest::newRow("Enter on cancel") << "ProbeCancelButton" << int(Qt::Key_Return) << false << false;
        QTest::newRow("Escape") << "ProbePathBox" << int(Qt::Key_Escape) << false << false;
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, inserts);
        QFETCH(bool, browses);
        ProbeDialog d(context());
        d.show();
        QWidget *target = d.findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(inserted.size(), inserts ? 1 : 0);
        QCOMPARE(platform.calls.size(), browses ? 1 : 0);
        // Browsing is the one outcome that leaves the dialog open; inserting and cancelling both
        // close it.
        QCOMPARE(d.isVisible(), browses);
    }

    void browseConfirmedAndCancelled()
    {
        ProbeDialog d(context());
        d.filter = QStringLiteral("css文件|*.css|所有文件|*.*");
        d.show();
        // One answer is used up per click, in order, and an empty string stands for a cancelled
        // chooser.
        platform.files << QStringLiteral("/home/u/a b/样式.css") << QString() << QStringLiteral("C:\\web\\two.css");

        QTest::mouseClick(d.browse, Qt::LeftButton); // confirmed
        QCOMPARE(d.box->text(), QStringLiteral("/home/u/a b/样式.css"));
        d.box->setText(QStringLiteral("typed after"));
        QTest::mouseClick(d.browse, Qt::LeftButton); // cancelled
        QCOMPARE(d.box->text(), QStringLiteral("typed after"));
        QTest::mouseClick(d.browse, Qt::LeftButton); // confirmed again
        QCOMPARE(d.box->text(), QStringLiteral("C:\\web\\two.css"));

        // The chooser starts from the last confirmed file; a cancel does not forget it.
        const QString open = QStringLiteral("open:css文件|*.css|所有文件|*.*:");
        // Each call is recorded as "open:", the filter, a colon and the starting file. The first
        // has no file yet. The other two both start from the first confirmed file, because the
        // second click was cancelled and the text typed into the box is not used as a start.
        QCOMPARE(platform.calls, (QStringList{open, open + QStringLiteral("/home/u/a b/样式.css"),
                                              open + QStringLiteral("/home/u/a b/样式.css")}));
        QVERIFY(inserted.isEmpty());
        QVERIFY(d.isVisible());

        // A new opening has a fresh chooser.
        ProbeDialog again(context());
        // The recorder outlives the first dialog, so its three calls must go before the new one is
        // compared. The queue is used up by now, which makes this click a cancel and leaves the
        // box at its initial text.
        platform.calls.clear();
        QTest::mouseClick(again.browse, Qt::LeftButton);
        QCOMPARE(platform.calls, QStringList{QStringLiteral("open::")});
        QCOMPARE(again.box->text(), QStringLiteral("起始"));
    }

    void missingServicesAreHarmless()
    {
        // A default-made context stands in for the recorder's. Browsing must then leave the box
        // alone, and the main button must still close the dialog although its text has nowhere to
        // go.
        ProbeDialog d(DialogContext{});
        d.show();
        QTest::mouseClick(d.browse, Qt::LeftButton);
        QCOMPARE(d.box->text(), QStringLiteral("起始"));
        QTest::mouseClick(child<QPushButton>(&d, "ProbeOkButton"), Qt::LeftButton);
        QVERIFY(!d.isVisible());
    }
};

// The class is declared in a source file, so the moc output has to be included below it; without
// that the meta-object that QtTest searches for the slots is not built.
QTEST_MAIN(TestDialogKit)
#include "test_dialogkit.moc"
