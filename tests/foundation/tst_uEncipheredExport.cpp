#include "TMailStandIn.h"
#include "TScriptedPresenter.h"
#include "database/TTestFiles.h"
#include "foundation/uAttributes.h"
#include "foundation/uCipher.h"
#include "foundation/uEncipheredExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The accented letter makes the key go beyond ASCII, so enciphering and deciphering must turn it
// into bytes in the same way.
const QString kPassKey = QStringLiteral("Kestrel \u00e9stuary");
const QString kTitle = QStringLiteral("Encrypting and sending mail");
// Not a multiple of the block size, with bytes that are not text.
const QByteArray kPlain("0 HEAD\r\n1 SOUR Lineacor\r\n0 @I1@ INDI\r\n\x00\xff\x80", 40);

// An exported pedigree file in a folder of its own, and settings with the e-mail texts.
class EncipheredExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        fPlain = fFolder.filePath(QStringLiteral("family.ged"));
        fTarget = fFolder.filePath(QStringLiteral("family.ebl"));
        fWork = fFolder.filePath(QStringLiteral("family.eb1"));
        writeFile(fPlain, kPlain);
        fSettings.setPassKey(kPassKey);
        fSettings.setTargetName(QStringLiteral("Dr Recipient"));
        fSettings.setTargetAddr(QStringLiteral("recipient@example.org"));
        fSettings.setSenderName(QStringLiteral("Sender"));
        fSettings.setSenderAddr(QStringLiteral("sender@example.org"));
        // The line break is deliberate: in a mail header it would begin a new field. The mail test
        // expects it to be gone from the subject, while the message body keeps its own.
        fSettings.setMsgSubject(QStringLiteral("Family\r\nBcc: x@example.net"));
        fSettings.setMsgContent(QStringLiteral("Dear colleague,\r\nthe family."));
    }
    void expectPlainKept() const
    {
        EXPECT_EQ(readAll(fPlain), kPlain);
        // The work file is looked for as well, because it must not remain after a run that stops
        // early.
        EXPECT_FALSE(QFile::exists(fWork));
    }

    QTemporaryDir fFolder;
    QString fPlain;
    QString fTarget;
    QString fWork;
    TViewAttributes fSettings{nullptr};
    // encryptAndMailFile receives only a path, so the settings have to be reached through this
    // instance. It is declared after fSettings because it is built from it, and so it is also
    // destroyed first.
    TScopedInstance<TViewAttributes> fInPlace{fSettings};
};

TEST_F(EncipheredExport, withoutPassKeyNothingIsDoneAndTheUserIsSentToTheSettings)
{
    fSettings.setPassKey(QString());
    // This leftover must disappear even though the run stops for want of a key; expectPlainKept
    // looks for it.
    writeFile(fWork, "left from an earlier run");
    scriptedPresenter().answerMessage(mrCancel);
    EXPECT_EQ(encryptAndMailFile(fPlain), 0);
    expectPlainKept();
    EXPECT_FALSE(QFile::exists(fTarget));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &shown = scriptedPresenter().messages[0];
    EXPECT_EQ(shown.title, kTitle);
    EXPECT_EQ(shown.instruction, QStringLiteral("Cannot encrypt the file without a pass key!"));
    EXPECT_EQ(shown.content, QStringLiteral("Open the Attributes dialog at the Encryption tab"));
    EXPECT_EQ(shown.icon, tiError);
    EXPECT_EQ(shown.commonButtons, TCommonButtons(cbCancel));
}

TEST_F(EncipheredExport, anEmptyPassKeyIsAskedForThroughTheSettingsForm)
{
    fSettings.setPassKey(QString());
    int asked = 0;
    // With this hook in place an empty key is no longer the end: the hook stores one and the
    // export goes on. In the test before, no hook supplies a key, so the user gets the error
    // message instead.
    TFreshInstance<TViewAttributes::TEmailSettingsHook> hook(
        TViewAttributes::TEmailSettingsHook{[&](TViewAttributes &settings) {
            ++asked;
            settings.setPassKey(kPassKey);
        }});
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_EQ(encryptAndMailFile(fPlain), 2);
    // One question is enough for the whole run, since the key is stored by then.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(cipher::decipherBytes(readAll(fTarget), kPassKey), kPlain);
}

TEST_F(EncipheredExport, withoutMailTheFileIsEncipheredInPlaceOfThePlainOne)
{
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_EQ(encryptAndMailFile(fPlain), 2);
    // The plain file is gone after a successful run, so the pedigree is left in enciphered form
    // alone.
    EXPECT_FALSE(QFile::exists(fPlain));
    EXPECT_FALSE(QFile::exists(fWork));
    const QByteArray stored = readAll(fTarget);
    // The IV, then the whole blocks and the block that carries the leftover count, as bytes.
    EXPECT_EQ(stored.size(), 8 + (kPlain.size() / 8 + 1) * 8);
    EXPECT_EQ(cipher::decipherBytes(stored, kPassKey), kPlain);
    // A wrong key is not expected to raise an error, only to give something other than the plain
    // bytes.
    EXPECT_FALSE(cipher::decipherBytes(stored, QStringLiteral("another key")) == kPlain);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &shown = scriptedPresenter().messages[0];
    EXPECT_EQ(shown.title, kTitle);
    EXPECT_EQ(shown.instruction,
              QStringLiteral("Pedigree has been exported to the encrypted file -\n") + fTarget);
    EXPECT_EQ(shown.icon, tiInformation);
    EXPECT_EQ(shown.commonButtons, TCommonButtons(cbOK));
}

TEST_F(EncipheredExport, eachFileHasItsOwnIvAndAnOlderFileIsReplaced)
{
    writeFile(fTarget, "an older enciphered file");
    scriptedPresenter().answerMessage(mrOk);
    ASSERT_EQ(encryptAndMailFile(fPlain), 2);
    const QByteArray first = readAll(fTarget);
    // The first run removed the plain file, so it has to be written again before the second.
    writeFile(fPlain, kPlain);
    scriptedPresenter().answerMessage(mrOk);
    ASSERT_EQ(encryptAndMailFile(fPlain), 2);
    const QByteArray second = readAll(fTarget);
    // The first eight bytes are the IV. With the same text and key, a fresh one for each run is
    // what makes the two files differ, and storing it in the file is what lets both be deciphered.
    EXPECT_NE(first.left(8), second.left(8));
    EXPECT_EQ(cipher::decipherBytes(first, kPassKey), kPlain);
    EXPECT_EQ(cipher::decipherBytes(second, kPassKey), kPlain);
}

TEST_F(EncipheredExport, withMailTheEncipheredFileGoesToTheComposer)
{
    fSettings.setEmailEncrypt(true);
    TMailStandIn composer(0);
    EXPECT_EQ(encryptAndMailFile(fPlain), 1);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    ASSERT_EQ(composer.calls.size(), 1u);
    // The arguments are compared as a list, so the line break in the body and any blank in the
    // path stay within one argument. The address comes last, as a mailto address.
    EXPECT_EQ(composer.calls[0],
              (QStringList{QStringLiteral("--utf8"),
                           QStringLiteral("--subject"),
                           QStringLiteral("FamilyBcc: x@example.net"),
                           QStringLiteral("--body"),
                           QStringLiteral("Dear colleague,\r\nthe family."),
                           QStringLiteral("--attach"),
                           fTarget,
                           QStringLiteral("mailto:recipient@example.org")}));
    EXPECT_EQ(cipher::decipherBytes(readAll(fTarget), kPassKey), kPlain);
}

TEST_F(EncipheredExport, aFailedHandOverLeavesTheFileEncipheredOnly)
{
    fSettings.setEmailEncrypt(true);
    TMailStandIn composer(4);
    scriptedPresenter().answerMessage(mrCancel);
    // The result is 2, as without mail: by the time the mail program fails, the file is already
    // enciphered and the plain one removed. The message bears the title of the mail step, not that
    // of the enciphering.
    EXPECT_EQ(encryptAndMailFile(fPlain), 2);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Sending mail"));
    EXPECT_FALSE(QFile::exists(fPlain));
    EXPECT_EQ(cipher::decipherBytes(readAll(fTarget), kPassKey), kPlain);
}

struct FailureCase
{
    const char *name;
    const char *blocker; // a folder put in the way, beside the plain file
    bool removePlain;
};

class EncipheringFailure : public EncipheredExport,
                           public ::testing::WithParamInterface<FailureCase>
{
};

// A failure keeps the plain file as it was, leaves no work file, and is told.
TEST_P(EncipheringFailure, keepsThePlainFileAndGivesZero)
{
    const FailureCase &c = GetParam();
    // An empty name means that no folder is put in the way.
    if (c.blocker[0] != '\0') {
        // A folder that is not empty can be neither deleted nor replaced.
        ASSERT_TRUE(
            QDir(fFolder.path()).mkpath(QString::fromUtf8(c.blocker) + QStringLiteral("/x")));
    }
    if (c.removePlain) {
        ASSERT_TRUE(QFile::remove(fPlain));
    }
    // Mail is switched on so that the empty call list below proves something: a failed enciphering
    // must stop before the hand-over.
    fSettings.setEmailEncrypt(true);
    TMailStandIn composer(0);
    scriptedPresenter().answerMessage(mrCancel);
    EXPECT_EQ(encryptAndMailFile(fPlain), 0);
    if (!c.removePlain) {
        EXPECT_EQ(readAll(fPlain), kPlain);
    }
    // Asks for a file and not for mere existence, because in two of the cases the blocking folder
    // bears this very name or the target's.
    EXPECT_FALSE(QFileInfo(fWork).isFile());
    EXPECT_FALSE(QFileInfo(fTarget).isFile());
    EXPECT_TRUE(composer.calls.empty());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, kTitle);
    EXPECT_EQ(scriptedPresenter().messages[0].icon, tiError);
    // The message names the plain file first, even when the work file or the target was the
    // obstacle.
    EXPECT_TRUE(scriptedPresenter().messages[0].content.startsWith(fPlain));
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         EncipheringFailure,
                         ::testing::Values(FailureCase{"plainFileMissing", "", true},
                                           FailureCase{"workFileInTheWay", "family.eb1", false},
                                           FailureCase{"targetInTheWay", "family.ebl", false}),
                         [](const ::testing::TestParamInfo<FailureCase> &info) {
                             return std::string(info.param.name);
                         });

struct NameCase
{
    const char *name;
    const char *plain;
    const char *target;
};

class EncipheredName : public EncipheredExport, public ::testing::WithParamInterface<NameCase>
{
};

// Only what follows the last dot of the file name is replaced: fam.12.ged gives fam.12.ebl. A dot
// in the folder does not count, so v1.2/family gains .ebl instead of being cut at v1.
TEST_P(EncipheredName, takesTheExtensionOfTheFileItself)
{
    const NameCase &c = GetParam();
    const QString plain = fFolder.filePath(QString::fromUtf8(c.plain));
    // Creates the subfolder for the row that has one; for the others the folder exists already and
    // the call still succeeds.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(plain).path()));
    writeFile(plain, kPlain);
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_EQ(encryptAndMailFile(plain), 2);
    EXPECT_EQ(
        cipher::decipherBytes(readAll(fFolder.filePath(QString::fromUtf8(c.target))), kPassKey),
        kPlain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    EncipheredName,
    ::testing::Values(NameCase{"gedcom", "12.ged", "12.ebl"},
                      NameCase{"twoDots", "fam.12.ged", "fam.12.ebl"},
                      NameCase{"noExtension", "family12", "family12.ebl"},
                      NameCase{"dottedFolder", "v1.2/family", "v1.2/family.ebl"},
                      // The e-mail's save dialog proposes ".ebl": the file becomes itself,
                      // enciphered, and is not deleted as the plain one.
                      NameCase{"alreadyEnciphersName", "12.ebl", "12.ebl"}),
    [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

} // namespace
