#pragma once

#include "TLoopbackHttpServer.h"
#include "download/uSeekwell.h"
#include "foundation/uIniFile.h"
#include "foundation/uScopedInstance.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

/** The name of a table's row, from its `name` field. */
inline constexpr auto caseName = [](const auto &info) { return std::string(info.param.name); };

/** A file's bytes; empty when it is missing. */
inline QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/**
 * A download folder, a settings file whose "Download list" names the loopback server's
 * "/URLs.txt", and a fresh library state whose transfers wait for a server that sends (kStall).
 */
class TDownloadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        ASSERT_TRUE(fServer.isListening());
        fState->stallLimit = kStall;
        writeBytes(settingsFile(),
                   "[Download list]\r\nAddress="
                       + fServer.url(QStringLiteral("/URLs.txt")).toLatin1() + "\r\n");
    }

public:
    QString folder() const { return fDir.path(); }
    QString settingsFile() const { return fDir.filePath(QStringLiteral("caller.ini")); }
    QString address(const char *path) const { return fServer.url(QLatin1String(path)); }
    /** The entry the settings file holds for a number; empty when none. */
    QString entry(int number) const
    {
        return TMemIniFile(settingsFile()).ReadString(kSection, QString::number(number), QString());
    }
    /** Serves the list with these addresses, one a line. */
    void serveList(const QStringList &addresses)
    {
        fServer.answer("/URLs.txt",
                       TLoopbackHttpServer::ok(addresses.join(QLatin1String("\r\n")).toLatin1()));
    }

    /** Serves a body in two halves, pauseMs apart, after a header that gives its length. */
    void serveInHalves(const QByteArray &path, const QByteArray &body, int pauseMs)
    {
        const qsizetype half = body.size() / 2;
        fServer.answerInParts(
            path,
            {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n",
             body.left(half),
             body.mid(half)},
            pauseMs,
            false);
    }

    /**
     * The stall limit of a transfer whose server goes on sending: generous, since a busy machine
     * may hand the bytes over late. Only a case whose server falls silent ends at its stall
     * limit, and takes the short one.
     */
    static constexpr std::chrono::milliseconds kStall{30000};
    static constexpr std::chrono::milliseconds kSilentStall{1000};
    inline static const QString kSection = QStringLiteral("Downloads");

protected:
    QTemporaryDir fDir;
    TLoopbackHttpServer fServer;
    TFreshInstance<seekwell::TSeekwellState> fState;
};
