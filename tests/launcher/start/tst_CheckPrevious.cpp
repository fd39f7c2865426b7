#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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

    // The probe copied into the folder "name".
    QString copyOfProbe(const QString &name)
    {
        const QString folder = fDir.filePath(name);
        const QString program = folder + QStringLiteral("/instanceProbe");
        if (!QFile::exists(program)) {
            QDir().mkpath(folder);
            EXPECT_TRUE(QFile::copy(QStringLiteral(LINEACOR_INSTANCE_PROBE), program));
        }
        return program;
    }

    QProcess *start(const QString &program)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           fDir.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(environment);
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

} // namespace
