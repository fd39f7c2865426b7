#include "sources/uOrvaneHandOver.h"

#include "TGedcomFamily.h"
#include "TScriptedPresenter.h"
#include "foundation/uFolders.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSendKeys.h"
#include "foundation/uSettingsFiles.h"
#include "model/uGedcomHooks.h"
#include "model/uPedigree.h"
#include "sources/uOrvaneKeys.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Records every key event the sender makes; it types into any window.
class TKeyRecorder final : public TKeyTarget
{
public:
    unsigned long focusedWindow() override { return 1; }
    bool canType(unsigned long) override { return true; }
    void sendModifier(TKeyModifier, bool) override { ++events; }
    void sendKey(unsigned long, bool) override { ++events; }
    void toggleNumLock() override { ++events; }

    int events = 0;
};

class OrvaneHandOver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptedPresenter().reset();
        folders::setFolderRoot(fRoot.path());
        fFixture.fill(fPedigree);
    }
    void TearDown() override { folders::setFolderRoot(QString()); }

    /** A window that is there or not; the keys typed go to the recorder and are kept. */
    orvane::TOrvaneWindow window(bool present)
    {
        return {[this, present](const QString &title) {
                    fActivated << title;
                    return present;
                },
                [this](const QString &keys) {
                    fTyped << keys;
                    return sendKeysTo(fRecorder, keys, false, false);
                }};
    }

    QByteArray handedOverFile() const
    {
        QFile file(orvane::handOverFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir fRoot;
    TSettingsFiles fFiles{QString(), QString(), QString()};
    TScopedInstance<TSettingsFiles> fFilesInPlace{fFiles};
    TGedcomFamilyFixture fFixture;
    TPedigree fPedigree;
    TKeyRecorder fRecorder;
    QStringList fActivated;
    QStringList fTyped;
};

} // namespace

TEST_F(OrvaneHandOver, writesTheFileForTheProgramAndTypesItsImportIntoItsWindow)
{
    struct Case
    {
        int preset;
        int nIsolated;
        const char *prefix;
        bool classes;
    };
    const Case cases[] = {{0, 0, "", true}, {3, 2, "Z:", false}};
    for (const Case &c : cases) {
        fTyped.clear();
        fActivated.clear();
        ASSERT_TRUE(fFiles.userSettings().WriteString(
            QStringLiteral("Orvane"), QStringLiteral("Path prefix"), QString::fromUtf8(c.prefix)));
        EXPECT_TRUE(orvane::sendToOrvane(fPedigree, c.preset, c.nIsolated, window(true)));

        const QByteArray file = handedOverFile();
        EXPECT_TRUE(file.contains("2 _POSITIONS F\r\n")) << c.preset;
        EXPECT_TRUE(file.contains("1 NAME John/Smith/\r\n")) << c.preset;
        EXPECT_EQ(file.contains("1 _CLASS"), c.classes) << c.preset;
        EXPECT_EQ(fActivated, QStringList{QStringLiteral("Orvane")});
        const QString typedPath =
            orvane::pathAsOrvaneSeesIt(orvane::handOverFileName(), QString::fromUtf8(c.prefix));
        EXPECT_EQ(fTyped, QStringList{orvane::handOverKeys(typedPath, c.nIsolated)});
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
    EXPECT_GT(fRecorder.events, 0);
}

TEST_F(OrvaneHandOver, withoutTheProgramsWindowNoKeyIsTypedAndTheUserIsTold)
{
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(orvane::sendToOrvane(fPedigree, 0, 1, window(false)));
    EXPECT_TRUE(fTyped.isEmpty());
    EXPECT_EQ(fRecorder.events, 0);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, QStringLiteral("Orvane is not running."));
    // The file is there for when the program runs.
    EXPECT_TRUE(handedOverFile().contains("0 TRLR\r\n"));
}

TEST_F(OrvaneHandOver, aFileThatCannotBeWrittenRaisesAndTypesNothing)
{
    // A folder where the file should be: the write fails.
    ASSERT_TRUE(QDir().mkpath(orvane::handOverFileName()));
    EXPECT_THROW(orvane::sendToOrvane(fPedigree, 0, 0, window(true)), std::runtime_error);
    EXPECT_TRUE(fActivated.isEmpty());
    EXPECT_TRUE(fTyped.isEmpty());
}

// The model reaches the hand-over the open library installs; the drive and folder it is given
// never reach the keys. Without one in place it raises.
TEST_F(OrvaneHandOver, theModelHandsOverThroughTheOneInPlace)
{
    EXPECT_THROW(fPedigree.sendToOrvane(0, u'g', QStringLiteral("orvane~2"), 0), std::runtime_error);
    int calls = 0;
    TOrvaneHandOver handOver{[&](TPedigree &pedigree, int diseaseIndex, int nIsolated) {
        ++calls;
        EXPECT_EQ(&pedigree, &fPedigree);
        EXPECT_EQ(diseaseIndex, 2);
        EXPECT_EQ(nIsolated, 3);
    }};
    const TScopedInstance<TOrvaneHandOver> inPlace(handOver);
    fPedigree.sendToOrvane(2, u'g', QStringLiteral("orvane~2"), 3);
    EXPECT_EQ(calls, 1);
}
