/*
 * Drives a pedigree data source against small SQLite fixture databases and checks how it proposes,
 * looks up, locks, stores and erases families and individuals. A test first queues the user's
 * answers on ui() or sets them in fForms, then calls fSource, and afterwards reads the recorded
 * messages and inputs. Stored rows are mostly read back with plain SQL, so a result does not rest
 * on the code under test alone. SQL Server behaviour is tested without a server: pedigreeDBType is
 * switched and a statement hook supplies the answer. The logged-on user, the history and the batch
 * log are shared state outside the fixture, which is why tests switch users explicitly and
 * TearDown clears the other two.
 */
#include "TFixtureFamilies.h"
#include "TSQLiteSource.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uClock.h"
#include "foundation/uHistory.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uPedigree.h"

#include <QSqlQuery>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The forms of later units as the tests answer them.
class TFakeForms final : public IPedigreeDBForms
{
public:
    // Plays the user in the information form. A number is set only if the test gave one, so an
    // empty numberTyped leaves the pedigree as it came, and infoResult decides on its own whether
    // the form was confirmed or cancelled.
    int editPedigreeInformation(TPedigree &pedigree) override
    {
        ++infoShown;
        if (!numberTyped.isEmpty())
            pedigree.setPedigreeNumber(numberTyped);
        return infoResult;
    }
    // Keeps the name it was asked about, so a test can tell that the chooser was reached and with
    // which text. The default answer of -1 is also what checkEthnicity returns for no ethnicity.
    int chooseEthnicity(const QString &ethnicity) override
    {
        chooserAsked = ethnicity;
        return chosenEthnicity;
    }
    void administerTests(const QString &newTestName) override { testsShown << newTestName; }
    int getGroupsForPedigree() override { return groups; }

    int infoShown = 0;
    QString numberTyped;
    int infoResult = mrOk;
    QString chooserAsked;
    int chosenEthnicity = -1;
    QStringList testsShown;
    // A bit mask: 6 is 0b110, so groups 1 and 2. Tests that create pedigrees with the forms in
    // place expect this 6 in GroupMembership.
    int groups = 6;
};

// The fixture families in both databases of a new installation, with the forms of later units
// answered by the test and the history and the batch log put back afterwards.
class PedigreeDBNumbers : public TSQLiteSourceTest
{
protected:
    // The base fixture is set up first. The forms are then put in place for the length of one test
    // through the scoped instance.
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        fFormsInPlace.emplace(fForms);
    }
    // Undoes SetUp in reverse order, the forms before the base fixture. Resetting an optional that
    // is already empty does nothing, so a test may remove the forms earlier itself.
    void TearDown() override
    {
        fFormsInPlace.reset();
        TMemIniFile empty;
        // Loading from an empty ini file drops entries a test has added, such as the "500" that an
        // import leaves under PedigreeNumber. Otherwise they would carry over into later tests.
        History().load(empty);
        CloseBatchLogFile();
        TSQLiteSourceTest::TearDown();
    }

    // Must be declared before fFormsInPlace: members are destroyed in reverse order, so the scoped
    // instance that refers to the forms goes first.
    TFakeForms fForms;
    // Optional so that it can be filled in SetUp, and emptied early by a test that wants to run
    // without forms.
    std::optional<TScopedInstance<IPedigreeDBForms>> fFormsInPlace;
};

// ---- Next number ----

TEST_F(PedigreeDBNumbers, nextNumberIsTheHighestNumberOfDigitsPlusOneWithACarry)
{
    // The fixtures hold "10", "99", "A-17" and two templates.
    EXPECT_EQ(fSource->getNextCaseNumberFromDB(), QStringLiteral("100"));

    struct Case
    {
        QStringList numbers;
        QString next;
    };
    // Only numbers made up of digits count. In the first case 1e5, $3, a leading blank, a minus
    // sign and 4.5e3 are all passed over, which leaves 41 and so 42. "0199" is read as 199 and
    // gives 200, without the leading zero. With no usable number, or no row, counting starts at 1.
    const Case cases[] = {
        {{QStringLiteral("41"),
          QStringLiteral("1e5"),
          QStringLiteral("$3"),
          QStringLiteral(" 50"),
          QStringLiteral("-60"),
          QStringLiteral("4.5e3")},
         QStringLiteral("42")},
        {{QStringLiteral("9"), QStringLiteral("10x")}, QStringLiteral("10")},
        {{QStringLiteral("0199")}, QStringLiteral("200")},
        {{QStringLiteral("Smith")}, QStringLiteral("1")},
        {{}, QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        // Each case needs the table to itself, since the maximum is taken over all rows. It also
        // lets the ids start from 1 again.
        exec(QStringLiteral("DELETE FROM Pedigrees"));
        int id = 1;
        for (const QString &number : c.numbers) {
            QSqlQuery q(pedigreeDB());
            q.prepare(QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID) "
                                     "VALUES (?, ?)"));
            q.addBindValue(id++);
            q.addBindValue(number);
            ASSERT_TRUE(q.exec());
        }
        EXPECT_EQ(fSource->getNextCaseNumberFromDB(), c.next) << c.numbers.join(u',').toStdString();
    }
}

TEST_F(PedigreeDBNumbers, onSqlServerTheNextNumberQueryUsesADigitsOnlyTest)
{
    QStringList statements;
    // The hook captures this by reference, so assigning a new value later changes what the next
    // query returns without installing the hook again.
    std::optional<QVariant> answer = QVariant(41);
    fModule->setStatementHook([&](const QString &sql) {
        statements << sql;
        return answer;
    });
    // Only the type is switched; the connection underneath stays SQLite. The hook therefore has to
    // answer the SQL Server statement, which uses a LIKE pattern that SQLite would not read as a
    // character class.
    fModule->pedigreeDBType = dbtSQLServer;
    EXPECT_EQ(fSource->getNextCaseNumberFromDB(), QStringLiteral("42"));
    // Just the query for the maximum passes through the hook. The check whether the proposed
    // number is free does not, which is why the next step can meet the fixture's real "10".
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements[0],
              QStringLiteral("SELECT MAX(CAST(UserPedigreeID AS INT)) as MaxPedNum FROM Pedigrees "
                             "WHERE UserPedigreeID <> '' AND UserPedigreeID NOT LIKE "
                             "'%[^0-9]%';"));
    EXPECT_FALSE(statements[0].contains(QStringLiteral("ISNUMERIC")));
    // The proposal is checked on the pedigree connection: "10" is taken.
    answer = QVariant(9);
    // The hook's 9 gives 10, which a fixture family already has. The method then returns a prompt
    // text in place of a number and does not try 11.
    EXPECT_EQ(fSource->getNextCaseNumberFromDB(), QStringLiteral("Please enter a number"));
    // A failing query starts the count afresh.
    answer = QVariant();
    // The optional still holds a value here, but that value is an invalid QVariant. It stands for
    // the failed query and is treated like an empty table.
    EXPECT_EQ(fSource->getNextCaseNumberFromDB(), QStringLiteral("1"));
}

// ---- Look-up ----

TEST_F(PedigreeDBNumbers, locatePedigreeTellsTakenNumbersAndLiveLocks)
{
    // Lock ages are measured against the clock, so it is held still. A slow run could otherwise
    // push a lock over its time limit between the UPDATE and the look-up.
    const TFixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0), Qt::UTC));
    // Starts as true so that the check after the first call shows that locatePedigree sets it, not
    // that it was false to begin with.
    bool locked = true;
    EXPECT_TRUE(fSource->locatePedigree(QStringLiteral("10"), locked));
    EXPECT_FALSE(locked);
    EXPECT_FALSE(fSource->locatePedigree(QStringLiteral("12345"), locked));
    EXPECT_FALSE(fSource->locatePedigree(QString(), locked));

    struct Case
    {
        int isInUse;
        int secondsAgo;
        bool live;
    };
    // IsInUse picks the time limit: with 1 a lock of 5 seconds is live and one of 20 seconds has
    // lapsed, with 2 it still holds after 1800 seconds but not after 4000. With 0 there is no
    // lock, however recent the time stored beside it.
    const Case cases[] = {
        {1, 5, true}, {1, 20, false}, {2, 1800, true}, {2, 4000, false}, {0, 1, false}};
    for (const Case &c : cases) {
        QSqlQuery q(pedigreeDB());
        q.prepare(QStringLiteral("UPDATE Pedigrees SET IsInUse = ?, LockDateTime = ? WHERE "
                                 "UserPedigreeID = '10'"));
        q.addBindValue(c.isInUse);
        q.addBindValue(lockTimeText(clockNow().addSecs(-c.secondsAgo)));
        ASSERT_TRUE(q.exec());
        // The result says only that the number is taken. It stays true for a lapsed lock as well;
        // the lock is reported through the second argument alone.
        EXPECT_TRUE(fSource->locatePedigree(QStringLiteral("10"), locked));
        EXPECT_EQ(locked, c.live) << c.isInUse << " " << c.secondsAgo;
    }
}

TEST_F(PedigreeDBNumbers, aChangedNumberIsHandedBack)
{
    // Not const, because with the third argument true the method writes the number finally chosen
    // back into this variable.
    QString number = QStringLiteral("10");
    bool locked = true;
    ui().answerInput(QStringLiteral("99")); // taken as well
    ui().answerInput(QString());            // no number: asked again
    ui().answerInput(QStringLiteral("777"));
    EXPECT_FALSE(fSource->locatePedigree(number, locked, true));
    EXPECT_EQ(number, QStringLiteral("777"));
    ASSERT_EQ(ui().inputs.size(), 3u);
    EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Creating family record"));
    EXPECT_EQ(ui().inputs[0].instruction, QStringLiteral("Please enter a new ID for this family"));
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("10"));
    EXPECT_EQ(ui().inputs[1].initialText, QStringLiteral("99"));
    // An empty answer does not replace the number typed before it. The proposals therefore run 10,
    // 99, 99, and the loop ends with 777, the first answer that is neither empty nor taken.
    EXPECT_EQ(ui().inputs[2].initialText, QStringLiteral("99"));

    // Cancel keeps the number typed last.
    number = QStringLiteral("10");
    // nullopt is Cancel, unlike the empty string above, which is a confirmed box with no text and
    // leads to another question.
    ui().answerInput(std::nullopt);
    EXPECT_FALSE(fSource->locatePedigree(number, locked, true));
    EXPECT_EQ(number, QStringLiteral("10"));
}

// ---- New rows for a host ----

TEST_F(PedigreeDBNumbers, createNewPedigreeAsksForAFreeNumberAndHandsItBack)
{
    TPedigree pedigree;
    // Taken by a fixture family, so the method has to ask. The answer comes back through the same
    // variable and must match the number stored in the row.
    QString number = QStringLiteral("10");
    ui().answerInput(QStringLiteral("700"));
    const int id = fSource->createNewPedigree(pedigree, number);
    ASSERT_GE(id, 0);
    EXPECT_EQ(number, QStringLiteral("700"));
    QSqlQuery q(pedigreeDB());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT UserPedigreeID, LockedBy, GroupMembership, "
                                      "CheckedOut FROM Pedigrees WHERE PedigreeID = %1")
                           .arg(id)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("700"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("nil"));
    // The same value as TFakeForms::groups, the answer of the groups form.
    EXPECT_EQ(q.value(2).toInt(), 6);
    EXPECT_EQ(q.value(3).toInt(), 0);

    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt();
    number = QStringLiteral("10");
    ui().answerInput(std::nullopt);
    // Cancelling gives -1 as the id. The row count around the call shows that nothing was inserted
    // before the question was answered.
    EXPECT_EQ(fSource->createNewPedigree(pedigree, number), -1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt(), before);
}

TEST_F(PedigreeDBNumbers, createNewIndividualNumbersAfterTheNumericMaximum)
{
    TPedigree pedigree;
    int idNum = 0;
    // The showcase's numbers run 1, 2, 3, 10, 11, 12, 20: as text the highest would be "3".
    const int id = fSource->createNewIndividual(pedigree, fixtures::kShowcaseID, idNum);
    ASSERT_GE(id, 0);
    EXPECT_EQ(idNum, 21);
    EXPECT_EQ(pedigree.NumAddedIndividuals(), 1);
    QSqlQuery q(pedigreeDB());
    ASSERT_TRUE(q.exec(
        QStringLiteral(
            "SELECT IndividualGender, IDNum, PregnancyNumber, Age, Proband, IndividualState, "
            "AdoptionStatus, TestStatus, SymbolSet, Ethnicity, TwinID, DeletionNum, "
            "NumIndividualsRepresented, MumID, DadID, PedigreeID FROM Individuals WHERE "
            "InternalIndividualID = %1")
            .arg(id)));
    ASSERT_TRUE(q.next());
    // Listed in the order of the columns in the SELECT above, since the loop compares by position.
    // A column added there needs a value here and a higher loop bound. The 21 is the new IDNum,
    // and the -1 values for MumID and DadID show an individual without parents.
    const int expected[] = {
        0, 21, -1, 0, 0, 1, 0, 0, 0, -1, -1, -1, 1, -1, -1, fixtures::kShowcaseID};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(q.value(i).toInt(), expected[i]) << i;

    // The first individual of an empty pedigree is number 0.
    EXPECT_GE(fSource->createNewIndividual(pedigree, 4242, idNum), 0);
    // An empty family starts at 0, not at 1 as pedigree numbers do.
    EXPECT_EQ(idNum, 0);

    // On SQL Server the maximum is asked in its own words.
    QStringList statements;
    fModule->setStatementHook([&](const QString &sql) {
        statements << sql;
        // The real table holds 21 by now, so a maximum read from it would give 22. Getting 8 shows
        // that the number came from the hook's 7.
        return std::optional<QVariant>(QVariant(7));
    });
    fModule->pedigreeDBType = dbtSQLServer;
    EXPECT_GE(fSource->createNewIndividual(pedigree, fixtures::kShowcaseID, idNum), 0);
    EXPECT_EQ(idNum, 8);
    EXPECT_EQ(statements,
              QStringList{QStringLiteral("SELECT MAX(CAST(IDNum as Int)) as ID FROM Individuals "
                                         "WHERE Individuals.PedigreeID = 1001;")});

    // Logs on a user with an empty record, so without permission to edit. The call is then refused
    // with -1, although it succeeded just before with the same arguments.
    UserDetails().fillFromLogOn(TUserRow{});
    EXPECT_EQ(fSource->createNewIndividual(pedigree, fixtures::kShowcaseID, idNum), -1);
}

// A window numbers its newcomers after its own last number, so an outside host's new individual
// must not go into a family a window of another session holds: the two would share a number.
// The lock the host's own source holds is no other session's.
TEST_F(PedigreeDBNumbers, anIndividualForAnOutsideHostWaitsUntilAnotherSessionHasClosedTheFamily)
{
    constexpr int kID = fixtures::kShowcaseID;
    const auto individuals = [this] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID=%1")
                          .arg(kID))
            .toInt();
    };
    // Replaces the one set of user details that both sources read. Whoever was logged on last is
    // the user for either source, so the user has to be switched before each call that should run
    // as someone else.
    const auto logOnAs = [](const char *user) {
        TUserRow row;
        row.userID = QString::fromLatin1(user);
        row.permissions.include(TUserDetails::kEditor);
        UserDetails().fillFromLogOn(row);
    };
    // The window of another user's session, on the same database.
    TPedigreeDBSource window(&fOwner, fModule.get());
    logOnAs("ed2");
    ASSERT_TRUE(window.updatePedigreeLock(kID, ltOrdinary));
    logOnAs("tester");
    const int before = individuals();
    TPedigree hostFamily;
    // An arbitrary value that no numbering here would produce. Finding it unchanged shows that a
    // refused call leaves the caller's number alone.
    int idNum = 77;
    // Queued before the call, because the refusal shows its message while createNewIndividual is
    // running.
    ui().answerMessage(mrOk);
    EXPECT_EQ(fSource->createNewIndividual(hostFamily, kID, idNum), -1);
    EXPECT_EQ(idNum, 77);
    EXPECT_EQ(individuals(), before);
    EXPECT_EQ(hostFamily.NumAddedIndividuals(), 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Creating individual"));
    EXPECT_TRUE(ui().messages[0].instruction.startsWith(
        QStringLiteral("This pedigree is locked by ed2 on ")))
        << ui().messages[0].instruction.toStdString();

    // Closed there: the host's individual goes in.
    logOnAs("ed2");
    window.clearPedigreeLock(kID);
    logOnAs("tester");
    // Drops the refusal message, so that the check for no messages at the end covers only the
    // calls made after the lock was released.
    ui().reset();
    EXPECT_GE(fSource->createNewIndividual(hostFamily, kID, idNum), 0);
    // The showcase's highest number is 20, so the refused attempt has used up no number. The next
    // insertion, under the host's own lock, gets 22.
    EXPECT_EQ(idNum, 21);
    // Held by the host's own source: its own lock, confirmed, and the row goes in.
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    EXPECT_GE(fSource->createNewIndividual(hostFamily, kID, idNum), 0);
    EXPECT_EQ(idNum, 22);
    EXPECT_EQ(individuals(), before + 2);
    EXPECT_TRUE(ui().messages.empty());
    fSource->clearPedigreeLock(kID);
}

TEST_F(PedigreeDBNumbers, withoutFormsANewPedigreeGetsOnlyGroupsNobodyNeedsToChoose)
{
    struct Case
    {
        const char *user;
        quint64 permissions;
        quint64 groups;
        int stored;
    };
    // Both masks use one bit per entry: 0b100 is group 2 alone, 0b10010 is groups 1 and 4. Only
    // the group editor with a single group has nothing to choose, so only there is the group
    // stored; the other cases end with 0, which is no group.
    const Case cases[] = {
        // An editor would be asked; unasked, the answer is No.
        {"editorInTwoGroups", 1u << TUserDetails::kEditor, 0b10010, 0},
        {"editorInOneGroup", 1u << TUserDetails::kEditor, 0b100, 0},
        {"groupEditorInOneGroup", 1u << TUserDetails::kGroupEditor, 0b100, 0b100},
        // Several groups need the groups dialog; unshown, it is cancelled.
        {"groupEditorInTwoGroups", 1u << TUserDetails::kGroupEditor, 0b10010, 0},
    };
    // Takes the fake forms away for the whole test, so the source has to manage with no form to
    // ask.
    fFormsInPlace.reset();
    // Counts up from 800 so that each case gets a number not yet taken. A taken one would bring up
    // the question for another number, which has no answer queued.
    int number = 800;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        TUserRow row;
        row.userID = QString::fromLatin1(c.user);
        row.permissions = bitset::fromMask(c.permissions);
        row.groupMembership = bitset::fromMask(c.groups);
        row.isValid = true;
        UserDetails().fillFromLogOn(row);
        TPedigree pedigree;
        QString free = QString::number(number++);
        const int id = fSource->createNewPedigree(pedigree, free);
        ASSERT_GE(id, 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT GroupMembership FROM Pedigrees WHERE PedigreeID = ")
                         + QString::number(id))
                      .toInt(),
                  c.stored);
    }
    // No case may fall back on a message box: a host without forms would have nobody to answer it.
    EXPECT_TRUE(ui().messages.empty());
    // Clears the last case's user from the shared details.
    UserDetails().fillFromLogOn(TUserRow{});
}

// ---- Storing an imported pedigree ----

TEST_F(PedigreeDBNumbers, anImportedPedigreeIsStoredLockedWithApostrophesKept)
{
    // Fixes the time so that LockDateTime can be compared as exact text below.
    const TFixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0), Qt::UTC));
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("500"));
    pedigree.setName(QStringLiteral("O'Hara"));
    pedigree.setComment(QStringLiteral("Don't lose"));
    // Deviation pairs have no column of their own in the row read below. They are appended to the
    // comment between two U+00AC signs, so the pair 3 and 1 turns "Don't lose" into "Don't
    // lose¬[3;1;]¬".
    pedigree.GenerationDeviationPairs().push_back(std::make_unique<TGenerationDeviationPair>(3, 1));
    pedigree.setVertSep(5);
    pedigree.setHorzSep(3);
    pedigree.setSymbolMeaning(2, QStringLiteral("Carrier's mark"));

    // With no output list the rows are written straight away, and the family is left locked for
    // the current user. The last argument, false, means that a taken number is refused and not
    // asked for again.
    EXPECT_EQ(fSource->createPedigreeInDB(pedigree, false, false, nullptr, false), cpOK);
    const int id = pedigree.DBPedigreeID();
    ASSERT_GE(id, 0);
    QSqlQuery q(pedigreeDB());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT UserPedigreeID, PedigreeName, Comments, IsInUse, "
                                      "LockedBy, LockDateTime, GroupMembership, pedigreeTop, "
                                      "Author, CheckedOut FROM Pedigrees WHERE PedigreeID = %1")
                           .arg(id)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("500"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("O'Hara"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("Don't lose\u00ac[3;1;]\u00ac"));
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("tester"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("2026-03-01 12:00:00"));
    EXPECT_EQ(q.value(6).toInt(), 6);
    // Both separations share one column: the vertical one is added to the horizontal one times
    // 1024. Here that is 5 + 3072 = 3077, so the two can be told apart only while the vertical
    // value stays below 1024.
    EXPECT_EQ(q.value(7).toInt(), 5 + 3 * 1024);
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("tester"));
    EXPECT_EQ(q.value(9).toInt(), 0);
    EXPECT_EQ(pedigree.Group(), 6);
    EXPECT_EQ(fSource->LockedPedigreeID, id);
    EXPECT_TRUE(fSource->LockTimer()->isActive());
    EXPECT_EQ(fSource->lockTimerKind(), ltOrdinary);
    // In milliseconds. It has to stay below the age at which a lock with IsInUse 1 lapses; the
    // look-up test finds such a lock live after 5 seconds and dead after 20.
    EXPECT_EQ(fSource->LockTimer()->interval(), 5000);
    EXPECT_TRUE(pedigree.WasUpdated());
    // Only the meaning that differs from its mark's name is kept.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM SymbolMeanings WHERE PedigreeID = %1").arg(id))
            .toInt(),
        1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SymbolMeaning FROM SymbolMeanings WHERE PedigreeID "
                                    "= %1 AND SymbolID = 2")
                         .arg(id))
                  .toString(),
              QStringLiteral("Carrier's mark"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT PedigreeAction FROM UserActionLog WHERE PedigreeID "
                                    "= %1")
                         .arg(id))
                  .toInt(),
              int(uaCreatePed));
    EXPECT_TRUE(
        History().GetHistoryList(QStringLiteral("PedigreeNumber")).contains(QStringLiteral("500")));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(PedigreeDBNumbers, anImportedPedigreeWithoutANumberOrWithATakenOne)
{
    // A name stands in for a missing number.
    TPedigree named;
    named.setName(QStringLiteral("Kelly"));
    // Differs from the other imports in its second argument, true. The family then gets no groups,
    // although the forms would answer 6.
    EXPECT_EQ(fSource->createPedigreeInDB(named, true, false, nullptr, false), cpOK);
    EXPECT_EQ(named.PedigreeNumber(), QStringLiteral("Kelly"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GroupMembership FROM Pedigrees WHERE UserPedigreeID "
                                    "= 'Kelly'"))
                  .toInt(),
              0);

    // In a batch, failures go to the batch log and nothing is shown.
    ASSERT_TRUE(OpenBatchLogFile());
    TPedigree nameless;
    nameless.setIsPartOfBatch(true);
    EXPECT_EQ(fSource->createPedigreeInDB(nameless, false, false, nullptr, false), cpNoNum);
    TPedigree taken;
    taken.setIsPartOfBatch(true);
    taken.setPedigreeNumber(QStringLiteral("10"));
    EXPECT_EQ(fSource->createPedigreeInDB(taken, false, false, nullptr, false), cpExistsAlready);
    // Closed before it is read, so that both lines are certain to have reached the file.
    CloseBatchLogFile();
    EXPECT_EQ(QString::fromUtf8(readAll(batchLogFileName())),
              QStringLiteral("        Failed - no pedigree number\r\n"
                             "        Failed - already exists in database\r\n"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(taken.DBPedigreeID(), -1);
    // Neither the two failures nor the import of "Kelly" above, with its second argument true,
    // leaves the lock timer running.
    EXPECT_FALSE(fSource->LockTimer()->isActive());

    // Outside a batch the user is told, and may type a number in the information form.
    TPedigree typed;
    ui().answerMessage(mrOk);
    // The error message comes first, then the information form. The fake form sets 501 on the
    // pedigree and confirms, and the import goes on with that number.
    fForms.numberTyped = QStringLiteral("501");
    EXPECT_EQ(fSource->createPedigreeInDB(typed, false, false, nullptr, false), cpOK);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Creating pedigree record"));
    EXPECT_EQ(ui().messages[0].icon, tiError);
    EXPECT_EQ(fForms.infoShown, 1);
    EXPECT_EQ(typed.PedigreeNumber(), QStringLiteral("501"));

    TPedigree cancelled;
    ui().answerMessage(mrOk);
    fForms.numberTyped.clear();
    // Without a number and with the form cancelled, the import ends as cpNoNum, the same result as
    // in a batch.
    fForms.infoResult = mrCancel;
    EXPECT_EQ(fSource->createPedigreeInDB(cancelled, false, false, nullptr, false), cpNoNum);

    TPedigree again;
    again.setPedigreeNumber(QStringLiteral("10"));
    ui().answerMessage(mrOk);
    EXPECT_EQ(fSource->createPedigreeInDB(again, false, false, nullptr, false), cpExistsAlready);
    // Messages have been collected since the start of the test, so the latest one is looked at
    // instead of the first.
    EXPECT_EQ(ui().messages.back().title,
              QStringLiteral("Creating pedigree \"10\" in the database"));
    EXPECT_EQ(ui().messages.back().instruction,
              QStringLiteral("Pedigree already saved to database\r\n- cannot open it again."));

    // A change allowed: the number typed becomes the pedigree's.
    TPedigree changed;
    changed.setPedigreeNumber(QStringLiteral("10"));
    ui().answerInput(QStringLiteral("502"));
    // The same taken number as before; only the last argument has changed. It turns the refusal
    // into a question, and the answer ends up in both the pedigree and the row.
    EXPECT_EQ(fSource->createPedigreeInDB(changed, false, false, nullptr, true), cpOK);
    EXPECT_EQ(changed.PedigreeNumber(), QStringLiteral("502"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE UserPedigreeID = "
                                    "'502'"))
                  .toInt(),
              changed.DBPedigreeID());
}

TEST_F(PedigreeDBNumbers, aPedigreeThatCannotBeStoredFailsAndKeepsNoId)
{
    // No connection.
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("600"));
    // Set by hand to look like a connection that was tried and did not come about. The second flag
    // is put back afterwards, because the next step needs the database.
    fSource->connectionTried = true;
    fSource->connectionset = false;
    EXPECT_EQ(fSource->createPedigreeInDB(pedigree, false, false, nullptr, false), cpFailed);
    EXPECT_EQ(pedigree.DBPedigreeID(), -1);
    fSource->connectionset = true;

    // The symbol meanings cannot be written: the row goes too.
    exec(QStringLiteral("DROP TABLE SymbolMeanings"));
    ui().answerMessage(mrOk); // the database error
    EXPECT_EQ(fSource->createPedigreeInDB(pedigree, false, false, nullptr, false), cpFailed);
    // The id must be -1 again. The caller would otherwise hold the id of a row that no longer
    // exists.
    EXPECT_EQ(pedigree.DBPedigreeID(), -1);
    EXPECT_FALSE(fSource->LockTimer()->isActive());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID = "
                                    "'600'"))
                  .toInt(),
              0);
    // A failed import leaves no trace in the action log either.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserActionLog")).toInt(), 0);
}

TEST_F(PedigreeDBNumbers, theOutputListHoldsCompleteStatements)
{
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("800"));
    pedigree.setName(QStringLiteral("O'Hara"));
    pedigree.setSymbolMeaning(4, QStringLiteral("Twin's sign"));
    QStringList list;
    // Given a list, the method collects statements and does not run them. The id is still settled
    // and set on the pedigree, because the statements contain it.
    EXPECT_EQ(fSource->createPedigreeInDB(pedigree, false, false, &list, false), cpOK);
    // Entry 0 is the id as plain text, not SQL, which is why the loop below starts at entry 1.
    // Entry 1 holds the pedigree's name, and 25 more statements follow.
    ASSERT_EQ(list.size(), 2 + 25);
    bool isNumber = false;
    const int id = list[0].toInt(&isNumber);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(pedigree.DBPedigreeID(), id);
    EXPECT_EQ(pedigree.Group(), 6);
    for (const QString &statement : list.mid(1)) {
        // Whoever runs the list has no values to bind, so each placeholder must already be
        // replaced by its value, with apostrophes doubled as in 'O''Hara'.
        EXPECT_FALSE(statement.contains(QStringLiteral(":param"))) << statement.toStdString();
        exec(statement);
    }
    EXPECT_TRUE(list[1].contains(QStringLiteral("'O''Hara'")));
    // Nothing else was done, and the statements store the family as given.
    EXPECT_FALSE(fSource->LockTimer()->isActive());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID = %1").arg(id))
            .toString(),
        QStringLiteral("O'Hara"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SymbolMeaning FROM SymbolMeanings WHERE PedigreeID "
                                    "= %1 AND SymbolID = 4")
                         .arg(id))
                  .toString(),
              QStringLiteral("Twin's sign"));
}

// ---- Symbol meanings ----

TEST_F(PedigreeDBNumbers, symbolMeaningsKeepOnlyWhatDiffersFromTheMarksNames)
{
    TSymbolMeanings meanings;
    // Every mark starts out with its own name, which counts as nothing to store. The two changed
    // below are therefore the only rows expected.
    for (int i = 0; i < int(meanings.size()); ++i)
        meanings[std::size_t(i)] = symbolTypeName(eSymbolTypes(i));
    meanings[1] = QStringLiteral("Affected");
    meanings[7] = QStringLiteral("O'Neill's sign");
    TPedigree pedigree;
    // The family is named by the id passed in. The pedigree object is a fresh one without that id
    // and serves to take the note that something was updated.
    fSource->saveSymbolMeanings(fixtures::kHighestID, meanings, pedigree, nullptr);
    auto count = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM SymbolMeanings WHERE PedigreeID = %1")
                          .arg(fixtures::kHighestID))
            .toInt();
    };
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(pedigree.WasUpdated());

    // Changed, then back to the name (deleted).
    meanings[1] = QStringLiteral("Affected twice");
    meanings[7] = symbolTypeName(eSymbolTypes(7));
    fSource->saveSymbolMeanings(fixtures::kHighestID, meanings, pedigree, nullptr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SymbolMeaning FROM SymbolMeanings WHERE PedigreeID "
                                    "= %1 AND SymbolID = 1")
                         .arg(fixtures::kHighestID))
                  .toString(),
              QStringLiteral("Affected twice"));

    // A user who may only read writes nothing.
    UserDetails().fillFromLogOn(TUserRow{});
    // Going back to the name would delete the last row if the user were allowed to write. The
    // count staying at 1 therefore shows that the save was refused.
    meanings[1] = symbolTypeName(eSymbolTypes(1));
    fSource->saveSymbolMeanings(fixtures::kHighestID, meanings, pedigree, nullptr);
    EXPECT_EQ(count(), 1);
}

// ---- Ethnicities and tests ----

TEST_F(PedigreeDBNumbers, ethnicitiesAreLookedUpAndUnknownOnesOffered)
{
    exec(QStringLiteral("INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) VALUES "
                        "(31, 'Ashkenazi Jew''s line')"));
    // An empty text and the usual words for unknown give -1 without a question, whatever their
    // case and with blanks around them ignored.
    for (const QString &unknown : {QString(),
                                   QStringLiteral("unknown"),
                                   QStringLiteral("Not Known"),
                                   QStringLiteral(" UNKNOWN ")})
        EXPECT_EQ(fSource->checkEthnicity(unknown), -1) << unknown.toStdString();
    EXPECT_EQ(fSource->checkEthnicity(QStringLiteral("Ashkenazi Jew's line")), 31);
    EXPECT_TRUE(ui().messages.empty());

    // Yes: added with its provenance and code.
    ui().answerMessage(mrYes);
    ui().answerInput(QStringLiteral("Census"));
    ui().answerInput(QStringLiteral("X'1"));
    const int added = fSource->checkEthnicity(QStringLiteral("Martian"));
    ASSERT_GE(added, 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Checking ethinicities"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Martian is not in the list of ethnicities."));
    EXPECT_EQ(ui().messages[0].commonButtons, unsigned(cbYes | cbNo | cbRetry));
    EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Martian"));
    EXPECT_EQ(ui().inputs[0].instruction, QStringLiteral("Enter the new provenance"));
    EXPECT_EQ(ui().inputs[1].instruction, QStringLiteral("Enter the new external code"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ExternalCode FROM Ethnicities WHERE EthnicitiesID = %1")
                         .arg(added))
                  .toString(),
              QStringLiteral("X'1"));

    // Retry: the chooser decides; No: none.
    fForms.chosenEthnicity = 31;
    ui().answerMessage(mrRetry);
    // The chooser's answer is returned as it is, here 31, and "Venusian" is not added.
    EXPECT_EQ(fSource->checkEthnicity(QStringLiteral("Venusian")), 31);
    EXPECT_EQ(fForms.chooserAsked, QStringLiteral("Venusian"));
    ui().answerMessage(mrNo);
    // chosenEthnicity is still 31, so -1 shows that No does not go through the chooser.
    EXPECT_EQ(fSource->checkEthnicity(QStringLiteral("Venusian")), -1);
}

TEST_F(PedigreeDBNumbers, unknownTestsAreOfferedToTheTestForm)
{
    EXPECT_TRUE(fSource->testInDB(QStringLiteral("Mammogram")));
    EXPECT_TRUE(ui().messages.empty());

    ui().answerMessage(mrNo);
    EXPECT_FALSE(fSource->testInDB(QStringLiteral("Brain's scan")));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Test in pedigree database"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Add the test Brain's scan to the database?"));
    EXPECT_TRUE(fForms.testsShown.isEmpty());

    ui().answerMessage(mrYes);
    // The fake form only records the name and adds no row, so the true result follows from the Yes
    // and not from a second look in the database.
    EXPECT_TRUE(fSource->testInDB(QStringLiteral("Brain's scan")));
    EXPECT_EQ(fForms.testsShown, QStringList{QStringLiteral("Brain's scan")});
}

// ---- Erasing ----

TEST_F(PedigreeDBNumbers, erasingAFamilyLeavesNoRowOfItInEitherDatabase)
{
    const QString family = QString::number(fixtures::kShowcaseID);
    exec(QStringLiteral("INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, userID, pedigreeID) "
                        "VALUES (1, 'adm1', %1)")
             .arg(family));
    exec(QStringLiteral("INSERT INTO UserActionLog (UserActionID, UserSessionID, PedigreeID, "
                        "PedigreeAction) VALUES (1, 1, %1, 1)")
             .arg(family));
    // User tables with awkward names, a list table and one without families.
    const QSqlDatabase user = userDB();
    // One name with a blank and one that is an SQL keyword: statements built from table names work
    // on them only if the names are quoted.
    exec(QStringLiteral("CREATE TABLE \"Family notes\" (Note TEXT, PedigreeID INTEGER)"), user);
    exec(QStringLiteral("CREATE TABLE \"Order\" (PedigreeID INTEGER)"), user);
    exec(QStringLiteral("CREATE TABLE ListColours (PedigreeID INTEGER)"), user);
    // Has no PedigreeID column, so a DELETE by family would fail on it. Erasing has to pick its
    // tables by their columns.
    exec(QStringLiteral("CREATE TABLE Settings (Name TEXT)"), user);
    for (const QString &table : {QStringLiteral("\"Family notes\""),
                                 QStringLiteral("\"Order\""),
                                 QStringLiteral("ListColours"),
                                 QStringLiteral("Tumours")}) {
        // Each table gets one row for the family to be erased and one for another family.
        // Afterwards a count of 1 means that just the right row went, while the list table keeps
        // both.
        exec(QStringLiteral("INSERT INTO %1 (PedigreeID) VALUES (%2)").arg(table, family), user);
        exec(QStringLiteral("INSERT INTO %1 (PedigreeID) VALUES (%2)")
                 .arg(table)
                 .arg(fixtures::kHighestID),
             user);
    }
    const int otherIndividuals =
        scalar(
            QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID <> %1").arg(family))
            .toInt();

    ui().answerMessage(mrOk);
    fSource->EraseFamily(QStringLiteral("10"), true);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Erasing records of a family"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("All records for family 10\r\nin the pedigree and user database have "
                             "been removed."));

    // These tables are tied to individuals, not to the family, and the name of the linking column
    // varies. They are checked by the id range 10011 to 10017, since the rows in Individuals that
    // would lead to them are gone by now.
    const char *const byIndividual[][2] = {{"IndividualManifestations", "InternalIndividualID"},
                                           {"individualSymbols", "IndividualID"},
                                           {"IndividualTestResults", "Individual"},
                                           {"IndAlleles", "IndividualID"},
                                           {"CalcRiskInfo", "IndividualsID"}};
    for (const auto &table : byIndividual)
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 BETWEEN 10011 AND 10017")
                             .arg(QString::fromLatin1(table[0]), QString::fromLatin1(table[1])))
                      .toInt(),
                  0)
            << table[0];
    for (const char *table : {"Individuals",
                              "Relationships",
                              "PedigreeObjects",
                              "PedigreeManifestations",
                              "SymbolMeanings",
                              "PedigreeUpdates",
                              "PedigreeSources",
                              "pedigreeSnapshots",
                              "Pedigrees"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PedigreeID = %2")
                             .arg(QString::fromLatin1(table), family))
                      .toInt(),
                  0)
            << table;
    // The log stays, other families stay.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserActionLog")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals")).toInt(), otherIndividuals);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID = '99'"))
                  .toInt(),
              1);
    // In the user database, the family's rows are gone but for the list table's.
    for (const QString &table : {QStringLiteral("\"Family notes\""),
                                 QStringLiteral("\"Order\""),
                                 QStringLiteral("Tumours")}) {
        EXPECT_EQ(
            scalar(
                user,
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PedigreeID = %2").arg(table, family))
                .toInt(),
            0)
            << table.toStdString();
        EXPECT_EQ(scalar(user, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
    }
    EXPECT_EQ(scalar(user, QStringLiteral("SELECT COUNT(*) FROM ListColours")).toInt(), 2);
}

TEST_F(PedigreeDBNumbers, erasingAnUnknownNumberChangesNothingAndSaysSo)
{
    const int pedigrees = scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt();
    ui().answerMessage(mrOk);
    // Placed unescaped in a WHERE clause, this text would close the string and make the condition
    // true for every family. It has to be treated as an ordinary number that no family has, and
    // the row count must stay the same.
    fSource->EraseFamily(QStringLiteral("10' OR '1'='1"), false);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Erasing family from the Pedigree database"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Pedigree 10' OR '1'='1 is not in the database!"));
    EXPECT_EQ(ui().messages[0].icon, tiError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt(), pedigrees);

    fSource->EraseFamily(QString(), true);
    // An empty number ends the call quietly: the count still includes only the message from the
    // call before.
    EXPECT_EQ(ui().messages.size(), 1u);
}

TEST_F(PedigreeDBNumbers, erasingRelationshipsTakesOnlyThose)
{
    const QString family = QString::number(fixtures::kShowcaseID);
    ASSERT_GT(
        scalar(
            QStringLiteral("SELECT COUNT(*) FROM Relationships WHERE pedigreeID = %1").arg(family))
            .toInt(),
        0);
    ui().answerMessage(mrOk);
    fSource->EraseRelationships(QStringLiteral("10"), true);
    EXPECT_EQ(ui().messages.back().instruction,
              QStringLiteral("All relationships for family 10\r\nhave been removed."));
    EXPECT_EQ(
        scalar(
            QStringLiteral("SELECT COUNT(*) FROM Relationships WHERE pedigreeID = %1").arg(family))
            .toInt(),
        0);
    // The individuals stay, so a family can lose its relationships and have them entered afresh.
    EXPECT_GT(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = %1").arg(family))
            .toInt(),
        0);

    ui().answerMessage(mrOk);
    // An unknown number brings up a message here too, under a title that names relationships and
    // not the family.
    fSource->EraseRelationships(QStringLiteral("nope"), false);
    EXPECT_EQ(ui().messages.back().title,
              QStringLiteral("Erasing relationships from the Pedigree database"));
}

} // namespace
