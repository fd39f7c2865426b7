#include "TDownloadFixture.h"
#include "download/seekwell.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <dlfcn.h>

namespace {

const QByteArray kInstaller = QByteArray(40'000, 'i');

class Host : public TDownloadFixture
{
protected:
    void SetUp() override
    {
        TDownloadFixture::SetUp();
        serveList({address("/unused.exe"), address("/R%20setup-win32.exe")});
        // Slow enough for the form to be seen while the file comes.
        serveInHalves("/R%20setup-win32.exe", kInstaller, 100);
    }
    QString expectedFile() const { return folder() + QStringLiteral("/R setup.exe"); }
};

// The test program is a Qt application: the library shows its form in it.
TEST_F(Host, aQtProgramSeesTheFormAndGetsTheFileAndTheEntry)
{
    void *library = dlopen(SEEKWELL_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto locate = reinterpret_cast<decltype(&locateFile)>(dlsym(library, "locateFile"));
    ASSERT_NE(locate, nullptr);

    QStringList formFiles;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible()
                && window->windowTitle() == QLatin1String("Download progress")) {
                if (const auto *file = window->findChild<QLabel *>(QStringLiteral("FileLbl")))
                    formFiles.append(file->text());
            }
        }
    });
    watch.start(20);
    locate(2, folder().toLatin1().constData(), settingsFile().toLatin1().constData(), "Downloads");
    watch.stop();

    ASSERT_FALSE(formFiles.isEmpty()) << "no progress form was seen";
    EXPECT_EQ(formFiles.last(), expectedFile());
    EXPECT_EQ(fileBytes(expectedFile()), kInstaller);
    EXPECT_EQ(entry(2), expectedFile());
    // The form is gone once the call returns.
    for (const QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()
                     && window->windowTitle() == QLatin1String("Download progress"));
    // The library stays loaded: its form's class is known to Qt for the rest of the run.
}

/** What an outside program run against the library left behind. */
struct THostRun
{
    bool ended = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

/**
 * Runs the host program on entry `number` while this process serves the loopback server; the
 * display variables are removed, and QT_QPA_PLATFORM set to `platform` unless it is null.
 */
THostRun runHost(const TDownloadFixture &fixture, int number, const char *platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    if (platform)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(platform));
    QProcess host;
    host.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&host, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&host, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    host.start(QStringLiteral(SEEKWELL_HOST),
               {QStringLiteral(SEEKWELL_FILE),
                QString::number(number),
                fixture.folder(),
                fixture.settingsFile(),
                TDownloadFixture::kSection});
    loop.exec();
    THostRun run;
    run.ended = host.state() == QProcess::NotRunning && host.exitStatus() == QProcess::NormalExit;
    run.exitCode = host.exitCode();
    run.output = host.readAllStandardOutput().trimmed();
    run.errors = host.readAllStandardError();
    return run;
}

struct ProgramCase
{
    const char *name;
    const char *platform; // QT_QPA_PLATFORM; nullptr: no display named at all
    const char *application;
};

class OutsideProgram : public Host, public ::testing::WithParamInterface<ProgramCase>
{
};

// A program without Qt: the library makes the application the environment allows.
TEST_P(OutsideProgram, getsTheFileAndTheEntry)
{
    const THostRun run = runHost(*this, 2, GetParam().platform);
    ASSERT_TRUE(run.ended) << run.errors.constData();
    EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
    EXPECT_EQ(run.output, QByteArray(GetParam().application));
    EXPECT_EQ(fileBytes(expectedFile()), kInstaller);
    EXPECT_EQ(entry(2), expectedFile());
}

INSTANTIATE_TEST_SUITE_P(Table,
                         OutsideProgram,
                         ::testing::Values(ProgramCase{"noDisplay", nullptr, "QCoreApplication"},
                                           ProgramCase{"offscreen", "offscreen", "QApplication"}),
                         caseName);

TEST_F(Host, anOutsideProgramWithoutDisplayIsToldOfAFailureOnItsErrorOutput)
{
    serveList({address("/missing.exe")});
    const THostRun run = runHost(*this, 1, nullptr);
    ASSERT_TRUE(run.ended) << run.errors.constData();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains("File download error - is the URL correct?"))
        << run.errors.constData();
    EXPECT_EQ(entry(1), QString());
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/missing.exe")));
}

} // namespace
