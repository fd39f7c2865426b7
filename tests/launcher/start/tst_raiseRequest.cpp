#include "TEnvironmentOverride.h"
#include "TWaitUntil.h"
#include "launcher/CheckPrevious.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A request reaches the window the user sees: an open modal window (a family's
// window runs modally inside the launcher) before the registered main form,
// restored when it was minimised.
TEST(RaiseRequest, restoresTheOpenModalWindowBeforeTheMainForm)
{
    // Registered once per process, the lock stays to the end: so does its folder.
    static QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    TEnvironmentOverride runtimeFolder("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

    QWidget mainForm;
    int asked = 0;
    ASSERT_FALSE(checkPreviousInstance(
        [&] {
            ++asked;
            return &mainForm;
        },
        1));
    const QStringList sockets = QDir(runtime.path()).entryList(QDir::System);
    ASSERT_EQ(sockets.size(), 1) << "no listener in the runtime folder";
    auto ask = [&] {
        QLocalSocket socket;
        socket.connectToServer(runtime.filePath(sockets.front()));
        ASSERT_TRUE(socket.waitForConnected(waits::kComesWithinMs));
        socket.write("raise\n");
        socket.waitForBytesWritten(waits::kComesWithinMs);
        socket.disconnectFromServer();
    };

    mainForm.showMinimized();
    QDialog family(&mainForm);
    family.setModal(true);
    family.showMinimized();
    ASSERT_EQ(QApplication::activeModalWidget(), &family);

    ask();
    waits::until([&] { return asked == 1 && !family.isMinimized(); });
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(family.isMinimized());
    EXPECT_TRUE(mainForm.isMinimized());

    // With the modal window closed, the main form itself.
    family.close();
    ask();
    waits::until([&] { return asked == 2 && !mainForm.isMinimized(); });
    EXPECT_FALSE(mainForm.isMinimized());
}

} // namespace
