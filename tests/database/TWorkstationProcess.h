#pragma once

// A workstation, or one copy of the program, in a process of its own (lockWorkstation.cpp), and
// the case of one user running two copies of the program on one computer, on any engine.

#include <QDateTime>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

/** One workstation process; see lockWorkstation.cpp for its commands. */
class TWorkstationProcess
{
public:
    bool start(const QString &cst, const QString &user, const QString &computer)
    {
        fUser = user;
        fProcess.setProgram(QStringLiteral(LINEACOR_LOCK_WORKSTATION));
        fProcess.setArguments({cst, user, computer});
        fProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fProcess.start();
        return fProcess.waitForStarted(10000) && answer() == QLatin1String("ready");
    }
    ~TWorkstationProcess()
    {
        if (fProcess.state() != QProcess::NotRunning) {
            send(QStringLiteral("quit"));
            if (!fProcess.waitForFinished(5000))
                fProcess.kill();
        }
    }
    void send(const QString &command)
    {
        fProcess.write((command + QLatin1Char('\n')).toUtf8());
        // Written now: the test waits without an event loop.
        fProcess.waitForBytesWritten(5000);
    }
    /** The next answer; the messages shown before it are kept. */
    QString answer(int timeoutMs = 15000)
    {
        for (;;) {
            while (!fProcess.canReadLine()) {
                if (!fProcess.waitForReadyRead(timeoutMs))
                    return QStringLiteral("no answer");
            }
            const QString line = QString::fromUtf8(fProcess.readLine()).trimmed();
            if (line.startsWith(QLatin1String("message ")))
                messages << line.mid(8);
            else
                return line;
        }
    }
    QString ask(const QString &command)
    {
        send(command);
        return answer();
    }
    QString user() const { return fUser; }
    QStringList messages;

private:
    QProcess fProcess;
    QString fUser;
};

/** The lock columns of the family as "IsInUse|LockedBy|LockSession". */
using TLockHolderReader = std::function<QString()>;

/** The lock columns of family `id` read through `connection`, as TLockHolderReader gives them. */
inline QString lockHolderColumns(const QString &connection, int id)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    if (!q.exec(QStringLiteral("SELECT IsInUse, LockedBy, LockSession FROM Pedigrees WHERE "
                               "PedigreeID=%1")
                    .arg(id))
        || !q.next())
        return QStringLiteral("?");
    return q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
           + q.value(2).toString();
}

/**
 * One user starts two copies of the program on this computer (the connections file `cst`) and
 * opens family `id` (numbered `number`) in both, the second `apartMs` after the first took it
 * (0: within the same second of the database's clock). The second opens read only with the lock
 * message naming the user, and is refused the lock when it asks again; the first keeps the
 * family, refreshes and writes; neither releases the other's lock.
 */
inline void expectTwoCopiesOfOneUser(
    const QString &cst, int id, const QString &number, int apartMs, const TLockHolderReader &holder)
{
    TWorkstationProcess first;
    TWorkstationProcess second;
    ASSERT_TRUE(first.start(cst, QStringLiteral("ed2"), QStringLiteral("WS-A")));
    ASSERT_TRUE(second.start(cst, QStringLiteral("ed2"), QStringLiteral("WS-A")));
    const QString firstSession = first.ask(QStringLiteral("session"));
    const QString secondSession = second.ask(QStringLiteral("session"));
    ASSERT_NE(firstSession, secondSession);
    const QString lock = QStringLiteral("lock %1").arg(id);
    const QString write = QStringLiteral("write %1").arg(id);
    const QString release = QStringLiteral("release %1").arg(id);
    const QString open = QStringLiteral("open ") + number;

    // Both at the start of a second, so that both lock times read the same second. A busy
    // machine may take longer over the two openings: then both let the family go and try again
    // at the start of a later second.
    bool withinOneSecond = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (apartMs == 0)
            while (QDateTime::currentMSecsSinceEpoch() % 1000 > 100)
                QThread::msleep(5);
        const qint64 began = QDateTime::currentSecsSinceEpoch();
        ASSERT_EQ(first.ask(open), QStringLiteral("opened"));
        QThread::msleep(apartMs);
        ASSERT_EQ(second.ask(open), QStringLiteral("read only"));
        if (apartMs != 0 || QDateTime::currentSecsSinceEpoch() == began) {
            withinOneSecond = true;
            break;
        }
        ASSERT_EQ(second.ask(release), QStringLiteral("released"));
        ASSERT_EQ(first.ask(release), QStringLiteral("released"));
        second.messages.clear();
    }
    EXPECT_TRUE(withinOneSecond) << "never both within one second";
    EXPECT_EQ(holder(), QStringLiteral("1|ed2|") + firstSession);
    // Asked for the lock itself, the second is refused it with the same message.
    EXPECT_EQ(second.ask(lock), QStringLiteral("refused"));
    ASSERT_EQ(second.messages.size(), 2) << second.messages.join(u'/').toStdString();
    for (const QString &message : std::as_const(second.messages)) {
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("Opening pedigree|This pedigree is locked by ed2 on ")))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral(" It will be opened ReadOnly")));
    }
    EXPECT_EQ(holder(), QStringLiteral("1|ed2|") + firstSession);

    // The first goes on: its refresh keeps the family, its writes go in; the second, asked
    // again, is refused again and its release leaves the first's lock alone.
    EXPECT_EQ(first.ask(QStringLiteral("tick")), QStringLiteral("held"));
    EXPECT_EQ(first.ask(write), QStringLiteral("written"));
    EXPECT_EQ(second.ask(lock), QStringLiteral("refused"));
    EXPECT_EQ(second.ask(release), QStringLiteral("released"));
    EXPECT_EQ(first.ask(QStringLiteral("tick")), QStringLiteral("held"));
    EXPECT_EQ(first.ask(write), QStringLiteral("written"));
    EXPECT_EQ(holder(), QStringLiteral("1|ed2|") + firstSession);
    EXPECT_TRUE(first.messages.isEmpty()) << first.messages.join(u'/').toStdString();

    // Once the first has closed the family the second takes it, and the first, releasing it
    // again, leaves it to the second.
    EXPECT_EQ(first.ask(release), QStringLiteral("released"));
    EXPECT_EQ(second.ask(lock), QStringLiteral("taken"));
    EXPECT_EQ(first.ask(release), QStringLiteral("released"));
    EXPECT_EQ(holder(), QStringLiteral("1|ed2|") + secondSession);
    EXPECT_EQ(second.ask(write), QStringLiteral("written"));
}
