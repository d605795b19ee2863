// One walk of the page per change, whoever asks for it: the tag pairs and folds of the resting
// caret, the assist and 检查网页 all read the document's snapshot of the change.
#include "AppFixture.h"
#include "app/EditorSwitches.h"
#include "markup/Markup.h"

#include <QTest>

class TestOneWalk : public QObject, WindowFixture {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(openWindow());
        for (app::EditorSwitch on : {app::EditorSwitch::Completion, app::EditorSwitch::TagClosing,
                                     app::EditorSwitch::TagPairs, app::EditorSwitch::Folding})
            app::setEditorSwitch(window(), on, true);
    }
    void cleanup() { closeWindow(); }

    // After a typed key, the readers in the row's order (r: the caret rests, c: 检查网页).
    void oneWalkPerChange_data()
    {
        QTest::addColumn<QString>("readers");
        QTest::newRow("the caret rests") << "r";
        QTest::newRow("检查网页") << "c";
        QTest::newRow("rest, then 检查网页") << "rc";
        QTest::newRow("检查网页, then rest") << "cr";
        QTest::newRow("检查网页 twice") << "cc";
    }
    void oneWalkPerChange()
    {
        QFETCH(QString, readers);
        m_editor->setDocumentBytes("<html><body>\r\n<div><p>x</p>\r\n<table><tr><td>y</td></tr></table>\r\n</div>"
                                   "</body></html>\r\n");
        m_editor->showPosition(22); // in the text of the <p>, before its x
        m_editor->setFocus();
        QTest::qWait(100);
        const quint64 before = markup::Markup::walksMade();
        QTest::keyClick(m_editor, Qt::Key_Z);
        for (QChar reader : readers) {
            if (reader == u'r')
                QTest::qWait(200);
            else
                window().checkPage();
        }
        QCOMPARE(markup::Markup::walksMade() - before, quint64(1));
    }
};

QTEST_MAIN(TestOneWalk)
#include "test_one_walk.moc"
