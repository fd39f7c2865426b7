// The main of every test program: an offscreen application, the scripted
// presenter, and the program's folders under a fresh temporary folder.
#include "TScriptedPresenter.h"
#include "foundation/uFolders.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test starts with an empty script and checks that it used all of it.
class TPresenterListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { scriptedPresenter().reset(); }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << "scripted answers left unused";
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    folders::setFolderRoot(root.path());
    const TScopedInstance<TPresenter> presenterInPlace(scriptedPresenter());
    ::testing::UnitTest::GetInstance()->listeners().Append(new TPresenterListener);
    return RUN_ALL_TESTS();
}
