/*
 * Checks the helpers that work from the user's settings: layouts and edit masks of health numbers,
 * the chromosome index, the column positions of pasted markers, and the batch log file. The first
 * tests run through tables of cases and need no settings object. The later ones use a fixture that
 * puts a settings object in place for the helpers to read and change. Where a helper asks the user
 * something, the test queues the answers on the scripted presenter, calls the helper, then reads
 * back the requests recorded there. The batch log is a real file, which the fixture closes and
 * removes after each test.
 */
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uSettingsHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct HealthNumCase
{
    const char *name;
    eHealthNumFormats format;
    const char *number;
    const char *laidOut;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the bytes of the struct.
void PrintTo(const HealthNumCase &c, std::ostream *os)
{
    *os << c.name;
}

// A separator appears only once enough digits follow: five NHS digits become "123 45" but four
// stay "1234", and six social security digits become "123-456" with no second dash. A number that
// already holds a blank or a dash comes back as it was.
const HealthNumCase kHealthNums[] = {
    {"noneUnchanged", hnfNone, "1234567890", "1234567890"},
    {"nhsTenDigits", hnfNHS, "1234567890", "123 456 7890"},
    {"nhsFiveDigits", hnfNHS, "12345", "123 45"},
    {"nhsFourDigits", hnfNHS, "1234", "1234"},
    {"nhsWithBlankUnchanged", hnfNHS, "12 34567890", "12 34567890"},
    {"socialSecurityNine", hnfSocialSecurity, "123456789", "123-45-6789"},
    {"socialSecuritySix", hnfSocialSecurity, "123456", "123-456"},
    {"socialSecurityWithDash", hnfSocialSecurity, "12-3456789", "12-3456789"},
    {"kennitalaTen", hnfKennitala, "0101701234", "010170-1234"},
    {"kennitalaSeven", hnfKennitala, "0101701", "0101701"},
    {"empty", hnfNHS, "", ""},
};

class HealthNumbers : public ::testing::TestWithParam<HealthNumCase>
{
};

TEST_P(HealthNumbers, areLaidOutForTheirFormat)
{
    const HealthNumCase &c = GetParam();
    EXPECT_EQ(checkHealthNum(QString::fromLatin1(c.number), c.format),
              QString::fromLatin1(c.laidOut));
}

// The row's name ends the test's name, as in
// Numbers/HealthNumbers.areLaidOutForTheirFormat/nhsTenDigits. GoogleTest wants these names unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Numbers,
                         HealthNumbers,
                         ::testing::ValuesIn(kHealthNums),
                         [](const auto &info) { return std::string(info.param.name); });

// A mask in its two spellings: stored has three parts between semicolons, inputMask is what
// QLineEdit takes, the mask and its blank character. The middle part of stored is dropped on the
// way.
struct MaskCase
{
    const char *name;
    eHealthNumFormats format;
    QString stored;
    QString inputMask;
    const char *typed;
    const char *shown;
};

void PrintTo(const MaskCase &c, std::ostream *os)
{
    *os << c.name;
}

// The letters must change because Qt reads them differently: "0" is an optional digit there and
// "9" a required one, while "a" takes letters only and "n" takes letters and digits, so "AB12cd"
// needs "n".
const MaskCase kMasks[] = {
    {"none", hnfNone, QString(30, 'a') + ";1; ", QString(30, 'n') + "; ", "AB12cd", "AB12cd"},
    {"nhs", hnfNHS, "000 000 0000;1;_", "999 999 9999;_", "1234567890", "123 456 7890"},
    {"socialSecurity",
     hnfSocialSecurity,
     "000-00-0000;1;_",
     "999-99-9999;_",
     "123456789",
     "123-45-6789"},
    {"kennitala", hnfKennitala, "000000-0000;1;_", "999999-9999;_", "0101701234", "010170-1234"},
};

class HealthNumberMasks : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(HealthNumberMasks, translateForTheLineEdit)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(healthNumMask(c.format), c.stored);
    EXPECT_EQ(toInputMask(c.stored), c.inputMask);

    QLineEdit edit;
    edit.setInputMask(toInputMask(healthNumMask(c.format)));
    // Only the bare characters are set; the mask puts in the separators, so "0101701234" reads
    // back as "010170-1234".
    edit.setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown));
    // Six characters in the thirty places of the "none" mask are acceptable too, since "n" does
    // not require its place to be filled.
    EXPECT_TRUE(edit.hasAcceptableInput());
}

INSTANTIATE_TEST_SUITE_P(Formats,
                         HealthNumberMasks,
                         ::testing::ValuesIn(kMasks),
                         [](const auto &info) { return std::string(info.param.name); });

// A plain TEST may share the suite's name, because the parameterized tests are registered under
// the prefix "Formats/".
TEST(HealthNumberMasks, aRequiredDigitMissingIsNotAcceptable)
{
    QLineEdit edit;
    edit.setInputMask(toInputMask(healthNumMask(hnfNHS)));
    edit.setText("12345");
    EXPECT_FALSE(edit.hasAcceptableInput());
    // Five of the ten digits are given, so the five open places show the mask's blank character.
    EXPECT_EQ(edit.displayText(), "123 45_ ____");
}

// A settings object of defaults, announced as the library's one for the test.
class SettingsHelpers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fAttributes = std::make_unique<TViewAttributes>(nullptr);
        fSettingsInPlace.emplace(*fAttributes);
    }
    void TearDown() override
    {
        // The settings object stops being the announced instance while it still exists; the
        // helpers would otherwise be left with a dangling one.
        fSettingsInPlace.reset();
        CloseBatchLogFile();
        // Keeps one test's log out of the next. This removes a file only, so a test that puts a
        // folder at this path has to remove it itself.
        QFile::remove(batchLogFileName());
    }

    std::unique_ptr<TViewAttributes> fAttributes;
    // Declared after fAttributes, which it refers to, so that it is also destroyed before it.
    std::optional<TScopedInstance<TViewAttributes>> fSettingsInPlace;
};

TEST_F(SettingsHelpers, healthNumberMaskFollowsTheSetting)
{
    fAttributes->setHealthNumFormat(hnfKennitala);
    EXPECT_EQ(getHealthNumFormat(), "000000-0000;1;_");
    // A second value shows that the mask is taken from the setting at each call and not kept from
    // the first.
    fAttributes->setHealthNumFormat(hnfNone);
    EXPECT_EQ(getHealthNumFormat(), QString(30, 'a') + ";1; ");
}

TEST_F(SettingsHelpers, chromosomeIndex)
{
    // The index counts from 0, so "1" gives 0 and "22" gives 21, with X and Y following at 22 and
    // 23. Text that names no chromosome, or none at all, gives no index.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"X", 22}, {"Y", 23}, {"1", 0}, {"22", 21}, {"abc", std::nullopt}, {"", std::nullopt}};
    for (const auto &[setting, index] : cases) {
        fAttributes->setChromosomeOrSet(QString::fromLatin1(setting));
        EXPECT_EQ(getChromosomeIndex(), index) << setting;
    }
}

struct PasteCase
{
    const char *name;
    bool includeID;
    const char *answer;
    bool result;
    // The whole array after the call. A 9 is a place the helper left as the test filled it, and -1
    // is a place for which the answer had no item.
    TMarkerPositions positions;
    QStringList messages; // instructions shown, in order
};

void PrintTo(const PasteCase &c, std::ostream *os)
{
    *os << c.name;
}

// The number of items is checked before anything is stored, so a wrong count leaves all six places
// at 9. A bad item only keeps its own place from being set, and the reading goes on: "a,2,b" gives
// 9, 2, 9, then -1 three times, with one message for "a" and one for "b".
const PasteCase kPastes[] = {
    {"fourWithId", true, "1,3,4,5", true, {1, 3, 4, 5, -1, -1}, {}},
    {"sixWithId", true, "2, 1, 3,4,5,6", true, {2, 1, 3, 4, 5, 6}, {}},
    {"threeWithId",
     true,
     "1,2,3",
     false,
     {9, 9, 9, 9, 9, 9},
     {"There must be at least four items in the list.\r\nE.G. 2,3,5,7"}},
    {"threeWithoutId", false, "1,2,3", true, {1, 2, 3, -1, -1, -1}, {}},
    {"twoWithoutId",
     false,
     "1,2",
     false,
     {9, 9, 9, 9, 9, 9},
     {"There must be at least three items in the list.\r\nE.G. 1,2,3"}},
    {"notNumeric", true, "1,3,4,x", false, {1, 3, 4, 9, -1, -1}, {"The value is not numeric - x"}},
    {"twoNotNumeric",
     false,
     "a,2,b",
     false,
     {9, 2, 9, -1, -1, -1},
     {"The value is not numeric - a", "The value is not numeric - b"}},
    {"zeroPosition",
     false,
     "0,2,3",
     false,
     {9, 2, 3, -1, -1, -1},
     {"The value is not a column position - 0"}},
    {"sevenItems",
     true,
     "1,2,3,4,5,6,7",
     false,
     {9, 9, 9, 9, 9, 9},
     {"There must be at most six items in the list.\r\nE.G. 2,3,5,7"}},
};

// Takes the parameter through WithParamInterface, since SettingsHelpers already derives from Test
// and TestWithParam would bring in a second Test base.
class MarkerPasteFormat : public SettingsHelpers, public ::testing::WithParamInterface<PasteCase>
{
};

TEST_P(MarkerPasteFormat, checksTheAnswerAndKeepsItAsTheDefault)
{
    const PasteCase &c = GetParam();
    // The two defaults differ, so the initial text of the question tells which of them was read.
    fAttributes->setDefIDPlusMarkersPos("1,2,3,4");
    fAttributes->setDefIndMarkerPos("1,2,3");
    scriptedPresenter().answerInput(QString::fromLatin1(c.answer));
    // One answer for each message the row expects; Cancel is the only button these messages offer.
    for (qsizetype i = 0; i < c.messages.size(); ++i)
        scriptedPresenter().answerMessage(mrCancel);

    TMarkerPositions positions;
    positions.fill(9);
    EXPECT_EQ(getMrkrPasteFormat(c.includeID, positions), c.result);
    EXPECT_EQ(positions, c.positions);

    // An assertion that stops the test, as front() on an empty list would be undefined.
    ASSERT_EQ(scriptedPresenter().inputs.size(), 1u);
    const TInputRequest &input = scriptedPresenter().inputs.front();
    EXPECT_EQ(input.title, "Paste marker definitions");
    EXPECT_EQ(input.initialText, c.includeID ? "1,2,3,4" : "1,2,3");
    EXPECT_TRUE(input.instruction.startsWith(c.includeID
                                                 ? "Each record must have at least 4 items."
                                                 : "Each record must have at least 3 items."));
    EXPECT_TRUE(input.instruction.endsWith("For instance, \"1,3,4,5\"."));

    QStringList shown;
    for (const TMessageRequest &message : scriptedPresenter().messages) {
        EXPECT_EQ(message.title, "Getting marker paste format");
        EXPECT_EQ(message.icon, tiError);
        EXPECT_EQ(message.commonButtons, unsigned(cbCancel));
        shown.append(message.instruction);
    }
    EXPECT_EQ(shown, c.messages);
    // The answer becomes the new default even when it was refused: after "1,2" the next question
    // would start from "1,2".
    EXPECT_EQ(c.includeID ? fAttributes->defIDPlusMarkersPos() : fAttributes->defIndMarkerPos(),
              QString::fromLatin1(c.answer));
}

INSTANTIATE_TEST_SUITE_P(Answers,
                         MarkerPasteFormat,
                         ::testing::ValuesIn(kPastes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsHelpers, cancellingThePasteFormatChangesNothing)
{
    fAttributes->setDefIndMarkerPos("1,2,3");
    // An answer without a value stands for the user cancelling the question.
    scriptedPresenter().answerInput(std::nullopt);
    TMarkerPositions positions;
    positions.fill(9);
    EXPECT_FALSE(getMrkrPasteFormat(false, positions));
    EXPECT_EQ(positions, (TMarkerPositions{9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(fAttributes->defIndMarkerPos(), "1,2,3");
}

TEST_F(SettingsHelpers, batchLogIsShownAndSavedWhereTheUserChooses)
{
    ASSERT_TRUE(OpenBatchLogFile());
    // The mask keeps the owner, group and other bits and drops the separate "user" bits Qt reports
    // for the current user. What remains must be reading and writing for the owner alone.
    EXPECT_EQ(QFileInfo(batchLogFileName()).permissions() & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(writeBatchLogLine("Family 1 loaded"));
    EXPECT_TRUE(writeBatchLogLine(QStringLiteral("Family \u00e9 failed")));

    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("copy.txt");
    // Answers for the three steps of showing the log: the text window, the question whether to
    // save, and the choice of the target file.
    scriptedPresenter().acceptText();
    scriptedPresenter().answerMessage(mrYes);
    scriptedPresenter().answerFile(target);
    showBatchLogFile();

    ASSERT_EQ(scriptedPresenter().texts.size(), 1u);
    EXPECT_EQ(scriptedPresenter().texts.front().text,
              QStringLiteral("Family 1 loaded\nFamily \u00e9 failed\n"));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &question = scriptedPresenter().messages.front();
    EXPECT_EQ(question.title, "Showing batch log file");
    EXPECT_EQ(question.instruction, "Save the log file?");
    EXPECT_EQ(question.icon, tiQuestion);
    EXPECT_EQ(question.commonButtons, unsigned(cbYes | cbNo));
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_EQ(scriptedPresenter().files.front().kind, TFileRequest::Save);
    // Compared as QDir, so that a trailing slash on either side makes no difference.
    EXPECT_EQ(QDir(scriptedPresenter().files.front().folder), QDir(folders::perUserDataFolder()));
    EXPECT_EQ(scriptedPresenter().files.front().fileName, "orvaneBatchFile.txt");

    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The saved copy ends its lines with CR LF, while the text shown above has bare line feeds.
    EXPECT_EQ(QString::fromUtf8(copy.readAll()),
              QStringLiteral("Family 1 loaded\r\nFamily \u00e9 failed\r\n"));
    // Showing the log also closes it, so a later line is refused.
    EXPECT_FALSE(writeBatchLogLine("after closing"));
}

TEST_F(SettingsHelpers, batchLogNotSavedOnNo)
{
    ASSERT_TRUE(OpenBatchLogFile());
    scriptedPresenter().acceptText();
    scriptedPresenter().answerMessage(mrNo);
    showBatchLogFile();
    EXPECT_TRUE(scriptedPresenter().files.empty());
    EXPECT_EQ(scriptedPresenter().texts.front().text, "");
}

TEST_F(SettingsHelpers, reopeningTheBatchLogEmptiesIt)
{
    ASSERT_TRUE(OpenBatchLogFile());
    ASSERT_TRUE(writeBatchLogLine("old run"));
    // Opened again without closing first, which must still drop the old line.
    ASSERT_TRUE(OpenBatchLogFile());
    CloseBatchLogFile();
    EXPECT_EQ(QFileInfo(batchLogFileName()).size(), 0);
}

// The assertion on the count leaves only this function when it fails; the calling test goes on.
void expectOpenFailureMessage()
{
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages.front();
    EXPECT_EQ(message.title, "Opening batch log file");
    EXPECT_FALSE(message.instruction.isEmpty());
    EXPECT_EQ(message.content, "Please check the file source.");
    EXPECT_EQ(message.icon, tiInformation);
    EXPECT_EQ(message.commonButtons, unsigned(cbOK));
}

TEST_F(SettingsHelpers, aBatchLogThatCannotBeMadeFailsAfterAMessage)
{
    // A folder where the log should be: no user, root included, can write it.
    ASSERT_TRUE(QDir().mkpath(batchLogFileName()));
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(OpenBatchLogFile());
    expectOpenFailureMessage();
    EXPECT_FALSE(writeBatchLogLine("nowhere"));
    // TearDown cannot remove a folder with QFile::remove, and one left here would make the next
    // test's opening fail.
    QDir(batchLogFileName()).removeRecursively();
}

TEST_F(SettingsHelpers, aBatchLogInAReadOnlyFolderFailsAfterAMessage)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = folders::perUserDataFolder();
    ASSERT_TRUE(folders::makeFolder(folder, true));
    // A log that already exists could still be opened for writing, since the folder's permissions
    // only govern making and removing entries.
    QFile::remove(batchLogFileName());
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(OpenBatchLogFile());
    // Given back before the message is checked, so that TearDown and later tests can write in the
    // folder again whatever the outcome.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    expectOpenFailureMessage();
}

} // namespace
