/*
 * Checks copying families between two database pairs, the clinic's and a laptop's, each with a
 * main and a user database. The tests check families out and in through a shared fixture, then
 * compare dumps or single values on both sides. Check-out marks the centre's family 1 and, unless
 * someone else holds it there, the laptop's 2; check-in replaces the centre's family, clears its
 * mark and erases the laptop's copy. Answers to the messages must be queued before the call that
 * shows them. The later tables of cases cover failures midway, changes made at the centre in
 * between and saved drawings.
 */
#include "TCopyPairs.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uSaveOptions.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using copypairs::databaseDump;
using copypairs::familyDump;
using copypairs::pedigreeID;
using copypairs::withoutStrangers;

// The user database tables that the family dumps include. Private and LISTColour stay out, because
// the copy leaves them where they are and comparing them would report a difference that is
// intended.
const QStringList kCopiedUserTables{QStringLiteral("Findings"), QStringLiteral("Visits")};

/** Answers every message with `answer`, however many come. */
void answerAll(TScriptedPresenter &ui, int answer, int count = 12)
{
    // The answers are queued ahead, so a run showing more than `count` messages finds none left,
    // and a run showing fewer leaves a surplus. Callers therefore reset the presenter afterwards,
    // and tests that check `pending()` for zero queue their answers singly.
    for (int i = 0; i < count; ++i)
        ui.answerMessage(answer);
}

// ---- the kinds of copy ----

class CopyKinds : public CopyPairsTest, public ::testing::WithParamInterface<copypairs::TKindCase>
{
};

TEST_P(CopyKinds, marksDrawingEraseAndLogFollowTheKind)
{
    expectKind(GetParam());
}

// The name of each case becomes part of the test's name, so within one table the names must be
// unique and made of letters, digits and underscores; GoogleTest rejects others. The same holds
// for the other tables of cases here.
INSTANTIATE_TEST_SUITE_P(Kinds,
                         CopyKinds,
                         ::testing::ValuesIn(copypairs::kKindCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- what travels ----

TEST_F(CopyPairsTest, aRichFamilyIsTheSameAfterCheckingOutAndBackIn)
{
    const QString number = QStringLiteral("RT-1");
    storeRichFamily(number);
    // Check-in puts a new family in place of this one, so the old id is kept now to count later
    // what is left under it.
    const int id = pedigreeID(pedigreeDB(), number);
    const auto before =
        withoutStrangers(familyDump(pedigreeDB(), userDB(), number, kCopiedUserTables));
    // Two empty tables compare as equal, so the round trip proves something only if the family has
    // rows in each of these. The "user:" prefix marks a table of the user database in the dump.
    for (const char *table : {"PedigreeObjects",
                              "PedigreeSources",
                              "PedigreeUpdates",
                              "pedigreeSnapshots",
                              "Relationships",
                              "user:Findings"})
        ASSERT_FALSE(before.at(QLatin1String(table)).isEmpty()) << table;

    // The laptop lacks some of the clinic's user tables, and check-out says so before copying. The
    // message has to name Private but not LISTColour, although neither is carried over.
    ui().answerMessage([](const TMessageRequest &request) {
        EXPECT_TRUE(request.instruction.contains(QStringLiteral("Private")))
            << request.instruction.toStdString();
        EXPECT_FALSE(request.instruction.contains(QStringLiteral("LISTColour")));
        return int(mrOk);
    });
    ASSERT_EQ(checkOut({number}).copied, 1);
    const auto onLaptop =
        familyDump(laptop().database(), laptopUser().database(), number, kCopiedUserTables);
    copypairs::expectSameFamily(before, onLaptop, true);
    EXPECT_FALSE(laptopUser().database().tables().contains(QStringLiteral("Private")));

    // A list entry may carry a bracketed text before the number. The other tests pass the bare
    // number or a date in brackets, and the same family has to be found each time.
    ASSERT_EQ(checkIn({QStringLiteral("[x]") + number}).copied, 1);
    const auto after = familyDump(pedigreeDB(), userDB(), number, kCopiedUserTables);
    copypairs::expectSameFamily(before, after, false);
    EXPECT_EQ(checkedOut(pedigreeDB(), number), 0);
    // An id of -1 means that the database holds no family of that number, so this shows the
    // laptop's copy was erased once the centre had it back.
    EXPECT_EQ(pedigreeID(laptop().database(), number), -1);
    EXPECT_EQ(
        scalar(laptopUser().database(), QStringLiteral("SELECT COUNT(*) FROM Findings")).toInt(),
        0);
    // The replaced family's rows of the copied tables are gone, strangers' included; tables the
    // copy did not carry keep theirs.
    EXPECT_EQ(scalar(userDB(),
                     QStringLiteral("SELECT COUNT(*) FROM Findings WHERE PedigreeID=")
                         + QString::number(id))
                  .toInt(),
              0);
    EXPECT_EQ(scalar(userDB(), QStringLiteral("SELECT COUNT(*) FROM Private")).toInt(), 1);
    EXPECT_EQ(scalar(userDB(), QStringLiteral("SELECT COUNT(*) FROM LISTColour")).toInt(), 1);
    // The information source new to the laptop was added there by its name.
    EXPECT_EQ(scalar(laptop().database(),
                     QStringLiteral("SELECT COUNT(*) FROM InformationSources WHERE "
                                    "Name='Dr O''Neil''s surgery'"))
                  .toInt(),
              1);
}

// A check-in erases the laptop's copy: a result whose test the centre's list lacks would be left
// out by the save and lost with it, so the family stays on the laptop until the test is listed.
TEST_F(CopyPairsTest, checkingInAResultOfATestTheCentreDoesNotListKeepsTheLaptopCopy)
{
    const QString number = QStringLiteral("RT-2");
    storeRichFamily(number);
    ui().answerMessage(mrOk); // the user tables the laptop lacks
    ASSERT_EQ(checkOut({number}).copied, 1);
    // Takes the alphabetically first test that has a result at all, so the rename below is certain
    // to hit a test in use.
    const QString test =
        scalar(pedigreeDB(),
               QStringLiteral("SELECT MIN(t.Name) FROM Tests t JOIN IndividualTestResults r ON "
                              "r.Test=t.TestID"))
            .toString();
    ASSERT_FALSE(test.isEmpty());
    // Only the centre's list is changed. The laptop still knows the test by its old name, and
    // since tests are matched by name, the centre now appears not to list it.
    exec(QStringLiteral("UPDATE Tests SET Name='renamed' WHERE Name='%1'").arg(test));
    // Both dumps are taken after the rename, so a difference found later can come only from the
    // refused check-in.
    const auto centreBefore = familyDump(pedigreeDB(), userDB(), number, kCopiedUserTables);
    const auto laptopBefore =
        familyDump(laptop().database(), laptopUser().database(), number, kCopiedUserTables);

    ui().answerMessage([&test](const TMessageRequest &request) {
        EXPECT_EQ(request.title, QStringLiteral("Copying pedigrees"));
        EXPECT_TRUE(request.content.contains(test)) << request.content.toStdString();
        return int(mrOk);
    });
    EXPECT_EQ(checkIn({number}).copied, 0);
    EXPECT_EQ(familyDump(pedigreeDB(), userDB(), number, kCopiedUserTables), centreBefore);
    EXPECT_EQ(familyDump(laptop().database(), laptopUser().database(), number, kCopiedUserTables),
              laptopBefore);
    // The centre's mark has to stay at 1 after the refusal: the family is still out on the laptop,
    // and the second check-in below starts from that state.
    EXPECT_EQ(checkedOut(pedigreeDB(), number), 1);

    // Listed again, the family comes in whole.
    exec(QStringLiteral("UPDATE Tests SET Name='%1' WHERE Name='renamed'").arg(test));
    // No answer is queued for this run, because with the test listed again there is nothing to
    // report.
    ASSERT_EQ(checkIn({number}).copied, 1);
    EXPECT_EQ(pedigreeID(laptop().database(), number), -1);
    EXPECT_EQ(checkedOut(pedigreeDB(), number), 0);
}

// A test added at the centre after the laptop's last set-up travels with the family to the
// laptop's list, so the check-in that replaces the centre's family brings every result back.
TEST_F(CopyPairsTest, testsTheLaptopDoesNotListTravelWithTheFamilySoCheckingInLosesNoResult)
{
    const QString number = QStringLiteral("RT-3");
    storeRichFamily(number);
    // "Mammogram" is missing on the laptop, and the key of "BRCA1 screen" names another test
    // there.
    exec(QStringLiteral("DELETE FROM Tests WHERE Name='Mammogram'"), laptop().database());
    // Together with the deletion above this gives two different clashes. Mammogram, key 702 at the
    // centre, is missing on the laptop and its key is free there; BRCA1 screen, key 701 at the
    // centre, is missing too, but 701 now belongs to "Laptop scan". Copying keys unchanged would
    // turn a BRCA1 result into a result of the laptop's scan.
    exec(QStringLiteral("UPDATE Tests SET Name='Laptop scan' WHERE Name='BRCA1 screen'"),
         laptop().database());
    const auto before =
        withoutStrangers(familyDump(pedigreeDB(), userDB(), number, kCopiedUserTables));
    ASSERT_EQ(before.at(QStringLiteral("IndividualTestResults")).size(), 2);
    // Each result with every column of its test, as the test's name finds it in either list.
    const auto results = [&number](const QSqlDatabase &db) {
        // The join runs over the keys of one database, while the selected columns hold names and
        // values but no keys. The lists from the two sides can thus be equal although BRCA1 screen
        // has a different key on each.
        return copypairs::rowsOf(
            db,
            QStringLiteral("SELECT t.Name, t.TestKind, t.Description, t.Units, t.Sensitivity, "
                           "t.Specificity, r.TestDate, r.TestResult, r.DateResultReceived, "
                           "r.ResultPlusMinus, r.Description FROM IndividualTestResults r JOIN "
                           "Tests t ON t.TestID=r.Test JOIN Individuals i ON "
                           "i.InternalIndividualID=r.Individual JOIN Pedigrees p ON "
                           "p.PedigreeID=i.PedigreeID WHERE p.UserPedigreeID='")
                + number + QStringLiteral("'"),
            {},
            {},
            {});
    };
    const QStringList centreResults = results(pedigreeDB());
    // The inner joins drop a result whose test is not found, so the count makes sure that both
    // results are in the list before it serves as the yardstick.
    ASSERT_EQ(centreResults.size(), 2);

    ui().answerMessage(mrOk); // the clinic's user table the laptop lacks
    ASSERT_EQ(checkOut({number}).copied, 1);
    EXPECT_EQ(results(laptop().database()), centreResults);
    // A free key stays the centre's; a taken one is drawn anew.
    EXPECT_EQ(scalar(laptop().database(),
                     QStringLiteral("SELECT TestID FROM Tests WHERE Name='Mammogram'"))
                  .toInt(),
              702);
    EXPECT_NE(scalar(laptop().database(),
                     QStringLiteral("SELECT TestID FROM Tests WHERE Name='BRCA1 screen'"))
                  .toInt(),
              701);
    // The laptop's own test must survive under its key: the incoming test has to give way, not
    // overwrite the row.
    EXPECT_EQ(scalar(laptop().database(), QStringLiteral("SELECT Name FROM Tests WHERE TestID=701"))
                  .toString(),
              QStringLiteral("Laptop scan"));

    ASSERT_EQ(checkIn({QStringLiteral("[x]") + number}).copied, 1);
    copypairs::expectSameFamily(
        before, familyDump(pedigreeDB(), userDB(), number, kCopiedUserTables), false);
    EXPECT_EQ(results(pedigreeDB()), centreResults);
    // The one message is the check-out's, about the user table. Check-in adds none, because the
    // tests it meets are listed at the centre.
    EXPECT_EQ(ui().messages.size(), 1u);
}

// ---- markers and tests named otherwise on one side ----

class NamedListsTravel : public CopyPairsTest,
                         public ::testing::WithParamInterface<copypairs::TNamedListCase>
{
};

TEST_P(NamedListsTravel, eachTypingAndResultKeepsItsOwnMarkerAndTest)
{
    expectNamedListsTravel(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lists,
                         NamedListsTravel,
                         ::testing::ValuesIn(copypairs::kNamedListCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- a laptop round trip ----

class LaptopRoundTrip : public CopyPairsTest,
                        public ::testing::WithParamInterface<copypairs::TLaptopEdit>
{
};

TEST_P(LaptopRoundTrip, eachSideGetsTheOthersFamilyRowForRow)
{
    expectLaptopRoundTrip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Edits,
                         LaptopRoundTrip,
                         ::testing::ValuesIn(copypairs::kLaptopEdits),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- atomicity ----

struct TFailureCase
{
    // A step of the copy that is made to fail, given as the place and the condition of a trigger.
    const char *name;
    // True puts the trigger into the laptop's user database, false into its main one. The injected
    // failure is thus on the receiving side of a check-out.
    bool inUserDatabase;
    // The middle of a CREATE TRIGGER statement: event, table and WHEN condition. The test adds the
    // trigger's name in front and the body behind.
    const char *trigger;
};

// ROW is a string literal that the compiler joins to its neighbours: FAMILY_10("NEW.PedigreeID")
// looks up the number of the pedigree the new row points to. If that pedigree is not stored yet,
// the subquery gives NULL and the trigger stays silent, so these cases depend on the Pedigrees row
// being written first.
#define FAMILY_10(ROW) "(SELECT UserPedigreeID FROM Pedigrees WHERE PedigreeID=" ROW ")='10'"
// For tables whose rows name an individual instead of a pedigree. It likewise matches only once
// the individual and the pedigree are stored.
#define OF_FAMILY_10(ID)                                                                           \
    ID " IN (SELECT InternalIndividualID FROM Individuals i JOIN Pedigrees p ON "                  \
       "i.PedigreeID=p.PedigreeID WHERE p.UserPedigreeID='10')"

// Nearly all conditions are tied to family 10, so that family 99 can pass with the trigger still
// in place; userRows relies on the text in Seen instead. The pedigreeRow case reads the number
// from NEW, since a BEFORE INSERT trigger cannot find the row in the table yet. The targetMark
// case lets the whole row in and fails only when its mark is set to 2.
const TFailureCase kFailureCases[] = {
    {"pedigreeRow", false, "BEFORE INSERT ON Pedigrees WHEN NEW.UserPedigreeID='10'"},
    {"individuals", false, "BEFORE INSERT ON Individuals WHEN " FAMILY_10("NEW.PedigreeID")},
    {"diagnoses",
     false,
     "BEFORE INSERT ON IndividualManifestations WHEN " OF_FAMILY_10("NEW.InternalIndividualID")},
    {"alleles", false, "BEFORE INSERT ON IndAlleles WHEN " OF_FAMILY_10("NEW.IndividualID")},
    {"partnerships", false, "BEFORE INSERT ON Relationships WHEN " FAMILY_10("NEW.pedigreeID")},
    {"storedObjects", false, "BEFORE INSERT ON PedigreeObjects WHEN " FAMILY_10("NEW.PedigreeID")},
    {"updateHistory", false, "BEFORE INSERT ON PedigreeUpdates WHEN " FAMILY_10("NEW.PedigreeID")},
    {"sources", false, "BEFORE INSERT ON PedigreeSources WHEN " FAMILY_10("NEW.PedigreeID")},
    {"targetMark",
     false,
     "BEFORE UPDATE OF CheckedOut ON Pedigrees WHEN NEW.UserPedigreeID='10' AND NEW.CheckedOut=2"},
    {"userRows", true, "BEFORE INSERT ON Visits WHEN NEW.Seen LIKE 'seen%'"},
};

class CopyFailures : public CopyPairsTest, public ::testing::WithParamInterface<TFailureCase>
{
};

TEST_P(CopyFailures, aFailureAtAnyStepLeavesBothPairsAsTheyWere)
{
    const TFailureCase &c = GetParam();
    // Gives family 10 rows in the user tables. Without them the userRows trigger would have
    // nothing to fire on and the copy would succeed.
    addUserRows(QStringLiteral("10"));
    // In SQLite, ABORT undoes only the failing statement and leaves the transaction open with the
    // earlier rows in it. The databases can match their former state only if the copy itself rolls
    // back what it had written.
    exec(QStringLiteral("CREATE TRIGGER injected ") + QLatin1String(c.trigger)
             + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'injected'); END"),
         c.inUserDatabase ? laptopUser().database() : laptop().database());
    // Taken with the trigger and the added rows in place, so these belong to the expected state.
    // All four databases are recorded, because a failure in one must leave no trace in the other
    // three.
    const auto centreBefore = databaseDump(pedigreeDB());
    const auto centreUserBefore = databaseDump(userDB());
    const auto laptopBefore = databaseDump(laptop().database());
    const auto laptopUserBefore = databaseDump(laptopUser().database());

    answerAll(ui(), mrOk);
    const TCopyOutcome failed = checkOut({QStringLiteral("10")});
    ui().reset();
    EXPECT_EQ(failed.copied, 0);
    EXPECT_EQ(failed.notCopied, 1);
    EXPECT_EQ(copypairs::asText(copypairs::databaseDump(pedigreeDB())),
              copypairs::asText(centreBefore));
    EXPECT_EQ(copypairs::asText(copypairs::databaseDump(userDB())),
              copypairs::asText(centreUserBefore));
    EXPECT_EQ(copypairs::asText(copypairs::databaseDump(laptop().database())),
              copypairs::asText(laptopBefore));
    EXPECT_EQ(copypairs::asText(copypairs::databaseDump(laptopUser().database())),
              copypairs::asText(laptopUserBefore));

    // The next family of the same run is copied.
    answerAll(ui(), mrOk);
    // The trigger still exists, so family 10 fails again. It stands first in the list to show that
    // its failure neither ends the run nor spoils the transaction of family 99.
    const TCopyOutcome next = checkOut({QStringLiteral("10"), QStringLiteral("99")});
    ui().reset();
    EXPECT_EQ(next.copied, 1);
    EXPECT_EQ(next.notCopied, 1);
    EXPECT_EQ(checkedOut(laptop().database(), QStringLiteral("99")), 2);
    EXPECT_EQ(checkedOut(pedigreeDB(), QStringLiteral("99")), 1);
    EXPECT_EQ(checkedOut(pedigreeDB(), QStringLiteral("10")), 0);
    EXPECT_EQ(pedigreeID(laptop().database(), QStringLiteral("10")), -1);
}

INSTANTIATE_TEST_SUITE_P(Steps,
                         CopyFailures,
                         ::testing::ValuesIn(kFailureCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the clinic's state at check-out ----

struct TCheckOutCase
{
    const char *name;
    const char *centreRow; // SET clause for family 99
    bool copied;
    // The mark on the laptop: 2 for a copy that may be checked in, 1 when the centre's family is
    // held by someone else.
    int laptopState; // -1: not copied
    int centreState;
    // The name expected in the centre's CheckedOutBy after the run, whether or not the family was
    // copied.
    const char *centreHolder;
};

// A lock from the year 2000 is passed over, while one set at the moment of the test (%1) blocks
// the copy. A family the user already holds is refused. One held by another user is still copied,
// but the laptop's copy gets mark 1 instead of 2 and the centre keeps the other's name.
const TCheckOutCase kCheckOutCases[] = {
    {"free", "CheckedOut=0", true, 2, 1, "tester"},
    {"staleLock",
     "IsInUse=1, LockedBy='other', LockDateTime='2000-01-01 00:00:00'",
     true,
     2,
     1,
     "tester"},
    {"liveLockElsewhere", "IsInUse=1, LockedBy='other', LockDateTime=%1", false, -1, 0, ""},
    {"checkedOutByMe", "CheckedOut=1, CheckedOutBy='tester'", false, -1, 1, "tester"},
    {"checkedOutByAnother", "CheckedOut=1, CheckedOutBy='other'", true, 1, 1, "other"},
};

class CheckOutRules : public CopyPairsTest, public ::testing::WithParamInterface<TCheckOutCase>
{
};

TEST_P(CheckOutRules, theCentreIsReadAgainAtCopyTime)
{
    const TCheckOutCase &c = GetParam();
    // Gives every case a known holder to start from. The case with a live lock expects an empty
    // name at the end, which shows that a refused check-out writes none.
    exec(QStringLiteral("UPDATE Pedigrees SET CheckedOutBy='' WHERE UserPedigreeID='99'"));
    QString change = QString::fromLatin1(c.centreRow);
    // Only the live lock has a place for the time. It is filled in here, not in the table, because
    // the lock must be fresh when the test runs; calling `arg` on text without a place marker
    // would draw a warning from Qt.
    if (change.contains(QLatin1String("%1")))
        change = change.arg(QLatin1Char('\'') + lockTimeText(QDateTime::currentDateTimeUtc())
                            + QLatin1Char('\''));
    exec(QStringLiteral("UPDATE Pedigrees SET ") + change
         + QStringLiteral(" WHERE UserPedigreeID='99'"));
    // Answers are used in the order they are queued. The message about the tables comes before the
    // families are looked at, so it appears even when the only family is then refused.
    ui().answerMessage(mrOk); // the clinic's table the laptop lacks
    if (!c.copied)
        ui().answerMessage([](const TMessageRequest &request) {
            EXPECT_EQ(request.instruction, QStringLiteral("Pedigree \"99\" was not copied."));
            return int(mrOk);
        });
    const TCopyOutcome outcome = checkOut({QStringLiteral("99")});
    EXPECT_EQ(outcome.copied, c.copied ? 1 : 0);
    EXPECT_EQ(checkedOut(laptop().database(), QStringLiteral("99")), c.laptopState);
    EXPECT_EQ(checkedOut(pedigreeDB(), QStringLiteral("99")), c.centreState);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CheckedOutBy FROM Pedigrees WHERE UserPedigreeID='99'"))
                  .toString(),
              QLatin1String(c.centreHolder));
    // Nothing left over means that the expected messages really appeared; otherwise the checks
    // inside a queued answer could go unrun without notice.
    EXPECT_EQ(ui().pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Centre,
                         CheckOutRules,
                         ::testing::ValuesIn(kCheckOutCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the clinic's state at check-in ----

struct TCheckInCase
{
    const char *name;
    const char *change; // run on the clinic's database after the check-out; %1: family id
    // Whether check-in has to ask before it replaces the centre's family.
    bool asks;
    // The button pressed when asked; 0 where no question is expected.
    int answer;
    // Whether the laptop's version ends up at the centre. If not, both main databases must be
    // unchanged.
    bool replaced;
    bool folderBlocked = false; // the folder for the centre's copy cannot be made
    bool refused = false;       // refused with its reason, without a question
};

// The check-out is fixed at 10:00 on 2 March 2026. An update recorded at 09:00 the day before is
// already in the laptop's copy and raises no question; one at 11:00 the same day is not, so
// replacing the family would lose it. A cleared mark also leads to the question, while another
// holder leads to a refusal.
const TCheckInCase kCheckInCases[] = {
    {"untouched", "", false, 0, true},
    {"editedBeforeTheCheckOut",
     "INSERT INTO PedigreeUpdates VALUES (7, %1, '2026-03-01 09:00:00', 'tester')",
     false,
     0,
     true},
    {"editedAfterwards",
     "INSERT INTO PedigreeUpdates VALUES (7, %1, '2026-03-02 11:00:00', 'x')",
     true,
     mrNo,
     false},
    {"setCheckedIn", "UPDATE Pedigrees SET CheckedOut=0 WHERE PedigreeID=%1", true, mrNo, false},
    {"checkedOutByAnother",
     "UPDATE Pedigrees SET CheckedOutBy='other' WHERE PedigreeID=%1",
     false,
     0,
     false,
     false,
     true},
    {"releasedAndSaveFails",
     "UPDATE Pedigrees SET CheckedOut=0 WHERE PedigreeID=%1",
     true,
     mrYes,
     false,
     true},
    {"releasedAndSaved",
     "UPDATE Pedigrees SET CheckedOut=0 WHERE PedigreeID=%1",
     true,
     mrYes,
     true},
};

class CheckInRules : public CopyPairsTest, public ::testing::WithParamInterface<TCheckInCase>
{
};

TEST_P(CheckInRules, noChangeAtTheCentreIsLostSilently)
{
    const TCheckInCase &c = GetParam();
    {
        // The block limits the fixed clock to the check-out, whose time is what the updates in the
        // cases are measured against.
        TFixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc()));
        ui().answerMessage(mrOk);
        ASSERT_EQ(checkOut({QStringLiteral("99")}).copied, 1);
    }
    const int centreID = pedigreeID(pedigreeDB(), QStringLiteral("99"));
    // The untouched case has an empty text, whose first character is the terminator, so no
    // statement is run.
    if (*c.change)
        exec(QString::fromLatin1(c.change).arg(centreID));
    // The laptop's copy changed while it was away.
    exec(QStringLiteral("UPDATE Pedigrees SET PedigreeName='changed on the laptop' WHERE "
                        "UserPedigreeID='99'"),
         laptop().database());
    const QString replacedFolder =
        folders::perUserDataFolder() + QStringLiteral("Replaced pedigrees");
    if (c.folderBlocked) {
        // The folder for the centre's copy cannot be made: nothing is replaced.
        QFile blocker(replacedFolder);
        // An ordinary file is put where the folder should go, which keeps a folder of that name
        // from being created. Its parent has to exist first, or the file itself could not be
        // opened for writing.
        ASSERT_TRUE(folders::makeFolder(folders::perUserDataFolder(), true));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Recorded after the changes on both sides, so that a check-in that is declined or refused can
    // be compared with exactly what it found.
    const auto centreBefore = databaseDump(pedigreeDB());
    const auto laptopBefore = databaseDump(laptop().database());
    if (c.asks) {
        ui().answerMessage([&](const TMessageRequest &request) {
            EXPECT_EQ(request.title, QStringLiteral("Checking pedigrees in"));
            EXPECT_EQ(request.instruction,
                      QStringLiteral("99 was changed or released in the central database after "
                                     "it was checked out."));
            EXPECT_TRUE(request.content.contains(QStringLiteral("Replaced pedigrees")));
            // No is the default, so confirming without reading leaves the centre's changes alone.
            EXPECT_EQ(request.defaultButton, int(mrNo));
            return c.answer;
        });
        // Yes was answered, but the centre's copy cannot be saved. A second message follows, and
        // the case expects the family not to be replaced.
        if (c.folderBlocked)
            ui().answerMessage(mrOk); // not saved, so not replaced
    }
    if (c.refused)
        ui().answerMessage([](const TMessageRequest &request) {
            EXPECT_EQ(request.title, QStringLiteral("Checking pedigrees in"));
            // Another user holds it: the window's words name him and the date.
            EXPECT_TRUE(request.instruction.startsWith(
                QStringLiteral("This pedigree is checked out by other on ")))
                << request.instruction.toStdString();
            EXPECT_EQ(request.content, QStringLiteral("Pedigree \"99\" was not checked in."));
            return int(mrOk);
        });
    const TCopyOutcome outcome = checkIn({QStringLiteral("[2026-03-02]99")});
    EXPECT_EQ(outcome.copied, c.replaced ? 1 : 0);
    EXPECT_EQ(ui().pending(), 0u);
    // The file 99.sql must exist only where Yes was answered. In the untouched and
    // editedBeforeTheCheckOut cases the family is replaced without a question, and no such file
    // may appear.
    if (c.replaced) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE "
                                        "UserPedigreeID='99'"))
                      .toString(),
                  QStringLiteral("changed on the laptop"));
        EXPECT_EQ(pedigreeID(laptop().database(), QStringLiteral("99")), -1);
        // Replaced after the centre's copy was saved as a file of statements.
        EXPECT_EQ(QFile::exists(replacedFolder + QStringLiteral("/99.sql")), c.answer == mrYes);
    } else {
        EXPECT_EQ(copypairs::asText(copypairs::databaseDump(pedigreeDB())),
                  copypairs::asText(centreBefore));
        EXPECT_EQ(copypairs::asText(copypairs::databaseDump(laptop().database())),
                  copypairs::asText(laptopBefore));
    }
}

INSTANTIATE_TEST_SUITE_P(Centre,
                         CheckInRules,
                         ::testing::ValuesIn(kCheckInCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the drawing at check-in ----

struct TDrawingCase
{
    const char *name;
    eSaveOptionsClose option;
    // With soSometimes the user decides; with soNever and soAlways the option alone does, and a
    // message would find no answer queued.
    int answer; // to "Closing drawing"; 0: not asked
    bool drawn;
};

const TDrawingCase kDrawingCases[] = {
    {"never", soNever, 0, false},
    {"sometimesCancelled", soSometimes, mrCancel, false},
    {"sometimesAccepted", soSometimes, mrOk, true},
    {"always", soAlways, 0, true},
};

class CheckInDrawing : public CopyPairsTest, public ::testing::WithParamInterface<TDrawingCase>
{
};

TEST_P(CheckInDrawing, theWindowsServicesDrawTheFamilyAsTheCloseOptionsSay)
{
    const TDrawingCase &c = GetParam();
    ui().answerMessage(mrOk);
    ASSERT_EQ(checkOut({QStringLiteral("99")}).copied, 1);

    TSaveOptions options;
    options.saveOption = c.option;
    options.useFileType = soPNG;
    options.useNameOrNumber = soNumber;
    options.spacer = QStringLiteral("_");
    options.dateFormat.clear();
    // A folder of its own inside the fixture's directory, so that the files counted below can only
    // be drawings from this check-in.
    options.fileLocation = fDir.filePath(QStringLiteral("drawings"));
    ASSERT_TRUE(QDir().mkpath(options.fileLocation));
    const TScopedInstance<TSaveOptions> optionsInPlace(options);
    // Only the drawing service is taken from the window; the fixture's other services stay as they
    // are. This has to happen before the check-in, which is when the drawing is made.
    fServices.saveDrawing = copyWindowServices().saveDrawing;
    if (c.answer != 0)
        ui().answerMessage([&](const TMessageRequest &request) {
            EXPECT_EQ(request.title, QStringLiteral("Closing drawing"));
            EXPECT_TRUE(request.instruction.endsWith(QStringLiteral("png file?")));
            return c.answer;
        });
    // The family is checked in whatever happens to the drawing: cancelling the question skips the
    // picture, not the copy.
    EXPECT_EQ(checkIn({QStringLiteral("99")}).copied, 1);
    const QStringList drawn = QDir(options.fileLocation).entryList(QDir::Files);
    EXPECT_EQ(drawn.size(), c.drawn ? 1 : 0) << drawn.join(QLatin1Char(',')).toStdString();
    // A failed EXPECT does not end the test, so the list is checked again before `front()`, which
    // must not be called on an empty list. Loading the image shows that the file holds a readable
    // picture and not just the right ending.
    if (c.drawn && !drawn.isEmpty()) {
        EXPECT_TRUE(drawn.front().endsWith(QStringLiteral(".png")));
        EXPECT_FALSE(QImage(QDir(options.fileLocation).filePath(drawn.front())).isNull());
    }
    EXPECT_EQ(ui().pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Options,
                         CheckInDrawing,
                         ::testing::ValuesIn(kDrawingCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- releasing and erasing from the right pair ----

TEST_F(CopyPairsTest, releasingClearsTheCentreAndErasesTheWholeLaptopFamilyOnly)
{
    addUserRows(QStringLiteral("10"));
    ui().answerMessage(mrOk);
    ASSERT_EQ(checkOut({QStringLiteral("10"), QStringLiteral("99")}).copied, 2);
    // Each database numbers its families itself, so an id from the laptop says nothing about the
    // clinic's rows. The row inserted next has the laptop's id in the clinic's database and would
    // vanish if the erasing went to the wrong pair.
    const int laptopID = pedigreeID(laptop().database(), QStringLiteral("10"));
    // A clinic row that happens to carry the laptop family's id is not the laptop's to erase.
    exec(QStringLiteral("INSERT INTO Findings VALUES (1, %1, 'clinic row', 0)").arg(laptopID),
         userDB());

    TCopyEntryList list = entries({QStringLiteral("[2026-01-01]10")});
    // Family 99 is in the list with both flags false, so releasing must pass it over: its marks
    // stay 1 at the centre and 2 on the laptop.
    list.entries.push_back({QStringLiteral("[2026-01-01]99"), false, false});
    // The databases are not passed in matching pairs: the laptop's main one comes first, then the
    // centre's main and user ones, and the laptop's user one last.
    ignoreCheckedOutPedigrees(list, laptop(), central(), centralUser(), laptopUser());

    EXPECT_EQ(checkedOut(pedigreeDB(), QStringLiteral("10")), 0);
    EXPECT_EQ(checkedOut(pedigreeDB(), QStringLiteral("99")), 1);
    EXPECT_TRUE(
        familyDump(laptop().database(), laptopUser().database(), QStringLiteral("10"), {}).empty());
    // Counting by the id noted earlier also finds rows left behind after their Pedigrees row is
    // gone.
    for (const char *table : {"Individuals", "Relationships", "PedigreeObjects", "PedigreeSources"})
        EXPECT_EQ(scalar(laptop().database(),
                         QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PedigreeID=%2")
                             .arg(QLatin1String(table))
                             .arg(laptopID))
                      .toInt(),
                  0)
            << table;
    // The whole table can be expected empty, because only family 10 was given user rows.
    EXPECT_EQ(
        scalar(laptopUser().database(), QStringLiteral("SELECT COUNT(*) FROM Findings")).toInt(),
        0);
    EXPECT_EQ(
        scalar(userDB(), QStringLiteral("SELECT COUNT(*) FROM Findings WHERE Note='clinic row'"))
            .toInt(),
        1);
    EXPECT_EQ(checkedOut(laptop().database(), QStringLiteral("99")), 2);
    EXPECT_EQ(list.entries[0].text, QStringLiteral("[2026-01-01]10"));
}

TEST_F(CopyPairsTest, checkingInErasesTheLaptopCopyFromTheLaptopPairOnly)
{
    addUserRows(QStringLiteral("10"));
    ui().answerMessage(mrOk);
    ASSERT_EQ(checkOut({QStringLiteral("10")}).copied, 1);
    const int laptopID = pedigreeID(laptop().database(), QStringLiteral("10"));
    // The same trap as for releasing, set for check-in: the row bears the laptop's id but lies in
    // the clinic's user database, so erasing the laptop's copy must not reach it.
    exec(QStringLiteral("INSERT INTO Visits VALUES (1, %1, 'clinic row')").arg(laptopID), userDB());

    ASSERT_EQ(checkIn({QStringLiteral("10")}).copied, 1);
    EXPECT_EQ(
        scalar(userDB(), QStringLiteral("SELECT COUNT(*) FROM Visits WHERE Seen='clinic row'"))
            .toInt(),
        1);
    EXPECT_EQ(
        scalar(laptopUser().database(), QStringLiteral("SELECT COUNT(*) FROM Visits")).toInt(), 0);
}

TEST_F(CopyPairsTest, withoutTheWindowsServicesNothingIsCopied)
{
    TCopyWindowServices empty;
    // Puts a default-made set of services in place of the fixture's until the test ends.
    TScopedInstance<TCopyWindowServices> none(empty);
    ui().answerMessage([](const TMessageRequest &request) {
        EXPECT_EQ(request.title, QStringLiteral("Copying pedigrees"));
        return int(mrOk);
    });
    // Two families are asked for but one answer is queued: the run is refused as a whole with a
    // single message, and both families count as not copied.
    const TCopyOutcome outcome = checkOut({QStringLiteral("99"), QStringLiteral("10")});
    EXPECT_EQ(outcome.copied, 0);
    EXPECT_EQ(outcome.notCopied, 2);
    EXPECT_EQ(checkedOut(pedigreeDB(), QStringLiteral("99")), 0);
    EXPECT_EQ(pedigreeID(laptop().database(), QStringLiteral("99")), -1);
}

} // namespace
