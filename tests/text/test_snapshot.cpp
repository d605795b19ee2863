// The document's snapshots: one per change count, shared by every reader; a large page walked
// aside, its snapshot told by ready(); a walk finished after the text moved on dropped for one of
// the text as it is.
#include "text/Snapshot.h"
#include "text/TextDocument.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray largePage()
{
    QByteArray page = "<div>";
    while (page.size() <= text::Snapshots::MakeAtOnce)
        page += "<p>x</p><br>\r\n";
    return page + "</div>";
}

} // namespace

class TestSnapshot : public QObject {
    Q_OBJECT
private slots:
    void onePerChange()
    {
        text::TextDocument doc;
        doc.load("<b>x</b>", codepage::Encoding::Utf8);
        const text::SnapshotPtr first = doc.snapshots()->current();
        QVERIFY(first);
        QCOMPARE(doc.snapshots()->current(), first); // the same one, not walked again
        QCOMPARE(first->change, doc.changeCount());
        QCOMPARE(first->text, QByteArray("<b>x</b>"));
        QCOMPARE(first->page.elements().size(), 1);

        doc.holder()->replaceText(3, 3, "<i>y</i>");
        QVERIFY(!doc.snapshots()->madeForNow());
        const text::SnapshotPtr second = doc.snapshots()->current();
        QVERIFY(second != first);
        QCOMPARE(second->text, QByteArray("<b><i>y</i>x</b>"));
        QCOMPARE(second->page.elements().size(), 2);
        QCOMPARE(first->text, QByteArray("<b>x</b>")); // a reader's snapshot stays as it was
    }

    void largePageAside()
    {
        text::TextDocument doc;
        doc.load(largePage(), codepage::Encoding::Utf8);
        QSignalSpy ready(doc.snapshots(), &text::Snapshots::ready);
        QVERIFY(!doc.snapshots()->current());
        QVERIFY(ready.wait(20000));
        const text::SnapshotPtr made = doc.snapshots()->current();
        QVERIFY(made);
        QCOMPARE(made->change, doc.changeCount());
        QCOMPARE(made->page.elements().first().name, QByteArray("div"));
    }

    void olderWalkDropped()
    {
        text::TextDocument doc;
        doc.load(largePage(), codepage::Encoding::Utf8);
        QSignalSpy ready(doc.snapshots(), &text::Snapshots::ready);
        QVERIFY(!doc.snapshots()->current());
        doc.holder()->replaceText(0, 0, "<span>"); // while the first walk is under way
        QVERIFY(!doc.snapshots()->current());
        QVERIFY(ready.wait(20000));
        const text::SnapshotPtr made = doc.snapshots()->current();
        QVERIFY(made);
        QCOMPARE(made->change, doc.changeCount());
        QCOMPARE(made->page.elements().first().name, QByteArray("span"));
    }

    // One made elsewhere (the preview's planner) serves everyone when it is of the text as it is.
    void offered()
    {
        text::TextDocument doc;
        doc.load("<b>x</b>", codepage::Encoding::Utf8);
        const text::SnapshotPtr old = text::Snapshots::make(doc.changeCount(), doc.editorForm());
        doc.holder()->replaceText(0, 0, "<i>");
        doc.snapshots()->offer(old);
        QVERIFY(!doc.snapshots()->madeForNow());
        const text::SnapshotPtr made = text::Snapshots::make(doc.changeCount(), doc.editorForm());
        doc.snapshots()->offer(made);
        QCOMPARE(doc.snapshots()->current(), made);
    }

    void waitWalksHere()
    {
        text::TextDocument doc;
        doc.load(largePage(), codepage::Encoding::Utf8);
        QVERIFY(!doc.snapshots()->current());
        const text::SnapshotPtr made = doc.snapshots()->current(true);
        QVERIFY(made);
        QCOMPARE(made->change, doc.changeCount());
        QCOMPARE(doc.snapshots()->current(), made);
    }
};

QTEST_GUILESS_MAIN(TestSnapshot)
#include "test_snapshot.moc"
