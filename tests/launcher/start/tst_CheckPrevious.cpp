#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Copies of the probe program in folders of their own, each started as a real
// process with a private runtime folder (where the locks and listeners live).
class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        ASSERT_TRUE(QDir().mkpath(fDir.filePath(QStringLiteral("runtime"))));
        QFile::setPermissions(fDir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        fEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                            fDir.filePath(QStringLiteral("runtime")));
        fEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void TearDown() override
    {
        for (const auto &process : fProcesses) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // The file copied into the folder "name", as fileName.
    QString copyInto(const QString &name, const QString &file, const QString &fileName)
    {
        const QString folder = fDir.filePath(name);
        const QString copy = folder + QLatin1Char('/') + fileName;
        if (!QFile::exists(copy)) {
            QDir().mkpath(folder);
            EXPECT_TRUE(QFile::copy(file, copy));
        }
        return copy;
    }

    QString copyOfProbe(const QString &name)
    {
        return copyInto(
            name, QStringLiteral(LINEACOR_INSTANCE_PROBE), QStringLiteral("instanceProbe"));
    }

    QProcess *start(const QString &program)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(fEnvironment);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(program, {});
        EXPECT_TRUE(process->waitForStarted(10000));
        fProcesses.push_back(std::move(process));
        return fProcesses.back().get();
    }

    // Waits until the process has printed the line; its whole output so far is kept.
    bool printed(QProcess *process, const QByteArray &line, int milliseconds = 15000)
    {
        QByteArray &output = fOutput[process];
        QElapsedTimer timer;
        timer.start();
        while (true) {
            output += process->readAllStandardOutput();
            if (output.split('\n').contains(line))
                return true;
            if (timer.elapsed() > milliseconds || process->state() == QProcess::NotRunning)
                return false;
            process->waitForReadyRead(200);
        }
    }

    QTemporaryDir fDir;
    QProcessEnvironment fEnvironment = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> fProcesses;
    std::map<QProcess *, QByteArray> fOutput;
};

TEST_F(SingleInstance, aSecondStartFromTheSamePathRaisesTheFirstAndEnds)
{
    const QString program = copyOfProbe(QStringLiteral("a"));
    QProcess *first = start(program);
    ASSERT_TRUE(printed(first, "running"));
    // However long the first copy has run, its lock holds.
    const QDir runtime(fDir.filePath(QStringLiteral("runtime")));
    const QStringList locks = runtime.entryList({QStringLiteral("*.lock")}, QDir::Files);
    ASSERT_EQ(locks.size(), 1);
    QFile lock(runtime.filePath(locks.front()));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
    lock.close();

    QProcess *second = start(program);
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardOutput(), QByteArray()) << "the second copy ran";

    // The first copy was asked, and its minimised window came back.
    EXPECT_TRUE(printed(first, "raise"));
    EXPECT_TRUE(printed(first, "restored"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstance, copiesFromAnotherFolderRunSideBySide)
{
    QProcess *first = start(copyOfProbe(QStringLiteral("a")));
    ASSERT_TRUE(printed(first, "running"));
    QProcess *other = start(copyOfProbe(QStringLiteral("b")));
    EXPECT_TRUE(printed(other, "running"));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_FALSE(fOutput[first].contains("raise"));
}

// A copy killed outright leaves its lock and its listener behind; the next
// start takes over both.
TEST_F(SingleInstance, aKilledCopyLeavesNothingThatStopsTheNextStart)
{
    const QString program = copyOfProbe(QStringLiteral("a"));
    QProcess *first = start(program);
    ASSERT_TRUE(printed(first, "running"));
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_FALSE(QDir(fDir.filePath(QStringLiteral("runtime"))).isEmpty());

    QProcess *next = start(program);
    ASSERT_TRUE(printed(next, "running"));
    // It listens again: a further start raises it.
    QProcess *third = start(program);
    ASSERT_TRUE(third->waitForFinished(15000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_TRUE(printed(next, "raise"));
}

#ifdef LINEACOR_STIRPEX_STUB
// The lines of the stand-in library's log that start with the call's name.
int callsIn(const QString &log, const QByteArray &call)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        count += line.startsWith(call + '\t') ? 1 : 0;
    return count;
}

bool waitForCalls(const QString &log, const QByteArray &call, int count)
{
    QElapsedTimer timer;
    timer.start();
    while (callsIn(log, call) < count) {
        if (timer.elapsed() > 20000)
            return false;
        QThread::msleep(50);
    }
    return true;
}
#endif

// The launcher itself, each copy with the recording stand-in of the main
// library beside it and a settings file that asks for nothing.
TEST_F(SingleInstance, theLauncherRunsOncePerProgramFile)
{
#ifndef LINEACOR_STIRPEX_STUB
    GTEST_SKIP() << "the stand-in of the main library is not built";
#else
    const QString log = fDir.filePath(QStringLiteral("calls.log"));
    const QString data = fDir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Lineacor")));
    QFile settings(data + QStringLiteral("/Lineacor/Famyra.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[User]\r\nUser name=tester\r\n");
    settings.close();
    fEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    fEnvironment.insert(QStringLiteral("HOME"), fDir.filePath(QStringLiteral("home")));
    fEnvironment.insert(QStringLiteral("LINEACOR_COMMON_DATA"),
                        fDir.filePath(QStringLiteral("common")));
    fEnvironment.insert(QStringLiteral("STIRPEX_STUB_LOG"), log);
    auto launcherIn = [this](const QString &folder) {
        copyInto(folder, QStringLiteral(LINEACOR_STIRPEX_STUB), QStringLiteral("libStirpex.so"));
        return copyInto(folder, QStringLiteral(LINEACOR_FAMYRA), QStringLiteral("famyra"));
    };
    const QString launcher = launcherIn(QStringLiteral("a"));

    QProcess *first = start(launcher);
    ASSERT_TRUE(waitForCalls(log, "isUserAdministrator", 1)) << "the first copy did not log on";

    // A second start ends at once with 0, before it loads anything.
    QProcess *second = start(launcher);
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(callsIn(log, "openDll"), 1);
    EXPECT_EQ(first->state(), QProcess::Running);

    // From another folder it runs beside the first.
    QProcess *other = start(launcherIn(QStringLiteral("b")));
    EXPECT_TRUE(waitForCalls(log, "isUserAdministrator", 2));
    EXPECT_EQ(other->state(), QProcess::Running);

    // Killed outright, the first copy stops nobody.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    QProcess *again = start(launcher);
    EXPECT_TRUE(waitForCalls(log, "isUserAdministrator", 3));
    EXPECT_EQ(again->state(), QProcess::Running);
#endif
}

} // namespace
