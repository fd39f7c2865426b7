#include "foundation/uTidy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writeScript(const QDir &folder, const QString &name, const QByteArray &body)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TidyCase
{
    const char *name;
    const char *script; // nullptr: no program at all
    bool loadTidied;
};

// Stand-ins for Tidy: each rewrites the file as Tidy would, or fails, or hangs. Only a run
// that ended with 0 or 1 lets the caller load the file.
const TidyCase kTidyCases[] = {
    {"tidied", "echo '<tidied/>' > \"$6\"\nexit 0\n", true},
    {"tidiedWithWarnings", "echo '<tidied/>' > \"$6\"\nexit 1\n", true},
    {"failing", "exit 2\n", false},
    {"killedBySignal", "kill -9 $$\n", false},
    {"slow", "exec sleep 30\n", false},
    {"missing", nullptr, false},
};

class TidyRun : public ::testing::TestWithParam<TidyCase>
{
};

TEST_P(TidyRun, letsTheFileBeLoadedOnlyAfterASuccessfulRun)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("WSoutput.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    const QString program =
        GetParam().script
            ? writeScript(QDir(folder.path()), QStringLiteral("tidy"), GetParam().script)
            : QDir(folder.path()).filePath(QStringLiteral("no-such-tidy"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runTidy(program, file, 500), GetParam().loadTidied);
    EXPECT_LT(clock.elapsed(), 5000);
}

INSTANTIATE_TEST_SUITE_P(Cases, TidyRun, ::testing::ValuesIn(kTidyCases), [](const auto &info) {
    return std::string(info.param.name);
});

TEST(Tidy, getsItsOptionsAndTheWholeFileNameAsSeparateArguments)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString arguments = dir.filePath(QStringLiteral("arguments"));
    const QString program =
        writeScript(dir,
                    QStringLiteral("tidy"),
                    "for a in \"$@\"; do echo \"$a\"; done > '" + arguments.toUtf8() + "'\n");
    const QString file = dir.filePath(QStringLiteral("a \"quoted\" name; rm -rf x.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_TRUE(runTidy(program, file));
    EXPECT_EQ(readAll(arguments), "-i\n-w\n80\n-xml\n-m\n" + file.toUtf8() + "\n");
}

TEST(Tidy, prefersTheProgramBesideTheLibrary)
{
    QTemporaryDir folder;
    const QString beside = writeScript(QDir(folder.path()), QStringLiteral("tidy"), "exit 0\n");
    EXPECT_EQ(tidyProgram(folder.path()), beside);
    QTemporaryDir empty;
    const QString system = QFile::exists(QStringLiteral("/usr/bin/tidy"))
                               ? QStringLiteral("/usr/bin/tidy")
                               : QString();
    EXPECT_EQ(tidyProgram(empty.path()), system);
}

// Names in the request are UTF-8 and must come back as they were.
TEST(Tidy, theSystemsTidyIndentsAnXmlFileKeepingItsText)
{
    if (tidyProgram(QString()).isEmpty())
        GTEST_SKIP() << "Tidy is not installed (scripts/setup-debian.sh installs it)";
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("WSoutput.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<a><b>Ren\xc3\xa9"
              "e &amp; \xe6\x9d\x8e</b><c/></a>");
    out.close();
    ASSERT_TRUE(tidyFile(QString(), file));
    EXPECT_EQ(readAll(file),
              "<a>\n  <b>Ren\xc3\xa9"
              "e &amp; \xe6\x9d\x8e</b>\n  <c />\n</a>\n");
}

} // namespace
