// Ended by signals: the first runs the program's handling (which writes the recovery copy) and
// ends it through the event loop; a second that comes meanwhile waits for that handling and then
// ends the program at once; a third ends it at once whatever runs. Ended at once, the program
// leaves no half-written file behind. The program here is this test run again as a child, whose
// handling of the signal lasts until the test lets it finish.
#include "platform/Signals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char ChildVariable[] = "QUILLORA_SIGNAL_CHILD";

void say(const char *line)
{
    [[maybe_unused]] const ssize_t n = ::write(1, line, std::strlen(line));
}

// The child: a half-written file registered, then the event loop; the signal's handling writes
// "copy" once the file "go" appears in its folder.
int child(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray dir = qgetenv(ChildVariable);
    const QByteArray scratch = dir + "/.copy.htm.Xy12Zw";
    ::close(::open(scratch.constData(), O_WRONLY | O_CREAT, 0600));
    platform::addScratchFile(scratch);
    QObject context;
    platform::handleTerminationSignals(&context, [&](int) {
        say("handling\n");
        while (::access((dir + "/go").constData(), F_OK) != 0)
            ::usleep(5000);
        ::close(::open((dir + "/copy").constData(), O_WRONLY | O_CREAT, 0600));
    });
    say("ready\n");
    return app.exec();
}

// No SIGTERM of the process is waiting to be handled (the last one sent has reached a handler).
bool termDelivered(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true; // gone
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:"))
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGTERM - 1)))
                return false;
    return true;
}

} // namespace

class TestSignals : public QObject {
    Q_OBJECT

private slots:
    void signalsInARow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("copied");      // the handling finished
        QTest::addColumn<bool>("endedAtOnce"); // killed by the signal rather than ended by the loop
        QTest::newRow("one") << 1 << true << false;
        QTest::newRow("two: the second waits for the copy") << 2 << true << true;
        QTest::newRow("three: the third does not wait") << 3 << false << true;
    }
    void signalsInARow()
    {
        QFETCH(int, count);
        QFETCH(bool, copied);
        QFETCH(bool, endedAtOnce);
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), dir.path());
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {});
        auto waitForLine = [&](const QByteArray &line) {
            while (!process.canReadLine())
                if (!process.waitForReadyRead(30000))
                    return false;
            return process.readLine() == line + '\n';
        };
        QVERIFY(waitForLine("ready"));
        for (int i = 0; i < count; ++i) {
            ::kill(pid_t(process.processId()), SIGTERM);
            if (i == 0)
                QVERIFY(waitForLine("handling"));
            QTRY_VERIFY_WITH_TIMEOUT(termDelivered(process.processId()), 30000);
        }
        if (count < 3) {
            QFile go(dir.filePath(QStringLiteral("go")));
            QVERIFY(go.open(QIODevice::WriteOnly));
        }
        QVERIFY(process.state() == QProcess::NotRunning || process.waitForFinished(30000));
        QCOMPARE(process.exitStatus() == QProcess::CrashExit, endedAtOnce);
        if (!endedAtOnce)
            QCOMPARE(process.exitCode(), 128 + SIGTERM);
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("copy"))), copied);
        // Ended at once, it removed its half-written file; ended through the loop, that is the
        // writer's own business.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral(".copy.htm.Xy12Zw"))), !endedAtOnce);
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    TestSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_signals.moc"
