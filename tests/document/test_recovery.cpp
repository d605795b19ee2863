// The recovery copy while editing: written a moment after a change with the document's exact
// bytes, gone once the document is settled (new, opened, saved) or the program ends normally;
// copies of runs that are over are found at the next start, this run's own never.
#include "document/Recovery.h"
#include "editor/SourceEditor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

    QTemporaryDir m_state;

private slots:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        QCOMPARE(document::Recovery::folder(), m_state.path() + QStringLiteral("/quillora"));
    }

    void copyFollowsTheDocument()
    {
        SourceEditor e;
        document::Recovery recovery(&e);
        e.setDocumentBytes("as opened"); // before watching: nothing to keep
        recovery.watch();
        QVERIFY(!QFile::exists(recovery.filePath()));
        e.setDocumentBytes(QByteArray("typed \x80\x00", 8));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(recovery.filePath()), QByteArray("typed \x80\x00", 8), 10000);
        e.insertAtCaret(QStringLiteral("中"));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(recovery.filePath()), QByteArray("\xD6\xD0typed \x80\x00", 10), 10000);

        recovery.settle(); // saved: nothing unsaved is left
        QVERIFY(!QFile::exists(recovery.filePath()));
        recovery.writeNow();
        QVERIFY(!QFile::exists(recovery.filePath()));

        e.insertAtCaret(QStringLiteral("x"));
        recovery.writeNow(); // a signal: at once, no waiting for the timer
        QCOMPARE(readAll(recovery.filePath()), e.documentBytes());
        QVERIFY(!document::Recovery::leftBehind().contains(recovery.filePath())); // this run's own
        recovery.discard();
        QVERIFY(!QFile::exists(recovery.filePath()));
    }

    // Gone with the object (a window closed without the close question, as in tests), unless the
    // program is ending from outside.
    void copyGoesWithTheObjectUnlessKept()
    {
        SourceEditor e;
        QString path;
        for (bool keep : {false, true}) {
            {
                document::Recovery recovery(&e);
                recovery.watch();
                e.insertAtCaret(QStringLiteral("unsaved"));
                recovery.writeNow();
                path = recovery.filePath();
                QVERIFY(QFile::exists(path));
                if (keep)
                    recovery.keepAtExit();
            }
            QCOMPARE(QFile::exists(path), keep);
        }
        QFile::remove(path);
    }

    // A copy named after a process that no longer runs is offered, newest first.
    void copiesOfEndedRuns()
    {
        QDir().mkpath(document::Recovery::folder());
        const QString older = document::Recovery::folder() + QStringLiteral("/recovery-999999998.htm");
        const QString newer = document::Recovery::folder() + QStringLiteral("/recovery-999999999.htm");
        for (const QString &path : {older, newer}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("left");
            f.close();
        }
        QFile file(older);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(document::Recovery::leftBehind(), QStringList({newer, older}));
    }
};

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
