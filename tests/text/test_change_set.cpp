// A change set: replacements given in any order, kept in text order, overlapping ones refused,
// made from the last to the first as one change of the document; where a position stands after.
#include "text/ChangeSet.h"
#include "text/TextDocument.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct Edit {
    qsizetype start, end;
    const char *bytes;
};

} // namespace

Q_DECLARE_METATYPE(QList<Edit>)

class TestChangeSet : public QObject {
    Q_OBJECT
private slots:
    void applied_data()
    {
        QTest::addColumn<QList<Edit>>("edits");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("taken");
        // The text is "0123456789".
        QTest::newRow("in text order") << QList<Edit>{{1, 2, "a"}, {5, 7, "bcd"}} << QByteArray("0a234bcd789") << 2;
        QTest::newRow("last first") << QList<Edit>{{8, 10, ""}, {0, 1, "xy"}, {4, 4, "+"}} << QByteArray("xy123+4567")
                                    << 3;
        QTest::newRow("touching spans") << QList<Edit>{{3, 5, "B"}, {1, 3, "A"}} << QByteArray("0AB56789") << 2;
        QTest::newRow("overlap refused") << QList<Edit>{{2, 5, "x"}, {4, 6, "y"}, {0, 3, "z"}} << QByteArray("01x56789")
                                         << 1;
        QTest::newRow("insertion inside a span refused")
            << QList<Edit>{{2, 5, "x"}, {3, 3, "y"}} << QByteArray("01x56789") << 1;
        // At one place: insertions in the order given, before a span that begins there.
        QTest::newRow("insertions at one place")
            << QList<Edit>{{4, 6, "S"}, {4, 4, "a"}, {4, 4, "b"}, {6, 6, "c"}} << QByteArray("0123abSc6789") << 4;
        QTest::newRow("a byte-order mark and a declaration")
            << QList<Edit>{{3, 8, "GB18030"}, {0, 3, ""}} << QByteArray("GB1803089") << 2;
        QTest::newRow("out of the text refused")
            << QList<Edit>{{-1, 2, "x"}, {5, 4, "y"}} << QByteArray("0123456789") << 0;
    }
    void applied()
    {
        QFETCH(QList<Edit>, edits);
        QFETCH(QByteArray, after);
        QFETCH(int, taken);
        text::TextDocument document;
        document.load("0123456789", codepage::Encoding::Utf8);
        text::ChangeSet change;
        int accepted = 0;
        for (const Edit &e : edits)
            accepted += change.replace(e.start, e.end, e.bytes);
        QCOMPARE(accepted, taken);
        QCOMPARE(change.isEmpty(), taken == 0);
        for (qsizetype k = 1; k < change.replacements().size(); ++k)
            QVERIFY(change.replacements()[k - 1].end <= change.replacements()[k].start);

        QSignalSpy changed(&document, &text::TextDocument::changed);
        change.applyTo(document);
        QCOMPARE(document.editorForm(), after);
        QCOMPARE(changed.size(), taken == 0 ? 0 : 1); // one change, whatever the replacements
    }

    void mapped_data()
    {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("expected");
        // "0123456789" with [2, 4) -> "abc", an insertion "+" at 6, [8, 9) -> "".
        const QList<std::pair<qsizetype, qsizetype>> cases = {
            {0, 0},  {2, 2},   // before, and at the start of a span: where it was
            {3, 5},            // inside a span: after its new text
            {4, 5},            // at a span's end: after its new text
            {5, 6},  {6, 7},   // after it; at an insertion: before the inserted text
            {7, 9},  {8, 10},  // after the insertion; at the start of a deleted span
            {9, 10}, {10, 11}, // at a deleted span's end, and after it
        };
        for (const auto &[position, expected] : cases)
            QTest::addRow("%lld", qlonglong(position)) << position << expected;
    }
    void mapped()
    {
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, expected);
        const text::ChangeSet change({{8, 9, ""}, {6, 6, "+"}, {2, 4, "abc"}});
        QCOMPARE(change.replacements().size(), 3);
        QCOMPARE(change.mapped(position), expected);
    }
};

QTEST_GUILESS_MAIN(TestChangeSet)
#include "test_change_set.moc"
