/*
 * Runs the pedigree find searches against a stored test database and checks which rows come back,
 * who may see them, how the last search is repeated and how a found family is opened. Criteria are
 * turned into SQL lines and bound values by buildFindStatement, run by a TFindResultsModel and
 * read back by field name. Opening goes another way: readFindOpenRow reads the family's row afresh
 * and decideFindOpen judges it at a given time. Tests that depend on the user log on before the
 * run or the open, and lock tests hold the clock still so that a lock's age is exact to the
 * second.
 */
#include "TPauseRecorder.h"
#include "TStoredFindFamilies.h"
#include "dataentry/uFindPedigreeSearch.h"
#include "database/uSqlDialect.h"
#include "foundation/uClock.h"

#include <QSqlRecord>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace {

// Used for the search criteria only; kNow below serves the lock tests, so the two dates need not
// agree.
const QDate kToday(2026, 12, 13);
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc());

// The fixture families and three of the find searches' own.
class FindPedigreeStored : public TStoredFindFamilies
{
protected:
    // Takes dialect and engine kind from the open connection, so the statements built fit the
    // database they will run on.
    TFindTarget here() const
    {
        TFindTarget t;
        t.dialect = fModule->PedigreeDBConnection.dialect();
        t.indexedEngine = fModule->PedigreeDBConnection.dialect()->makesTables();
        return t;
    }
    // Today and the birth date start out equal, which leaves the birth date out of the search: the
    // surname test finds people born around January 1980 although both dates are in 2026. The
    // filler runs last and can override either one.
    TFindStatement statement(const std::function<void(TFindCriteria &)> &fill) const
    {
        TFindCriteria c;
        c.today = kToday;
        c.birthDate = kToday;
        fill(c);
        return buildFindStatement(c, here());
    }
    /** The values of a field in any order (the engine orders texts by its own collation). */
    QStringList found(TFindResultsModel &model, const QString &field)
    {
        QStringList values = column(model, field);
        // Without the case-insensitive sort, "fq2" would land after "FQ3", because lower-case
        // letters follow the capitals.
        values.sort(Qt::CaseInsensitive);
        return values;
    }
    // Keeps the model's row order, so tests of sorting use this directly, while found() serves
    // those where the order does not matter.
    QStringList column(TFindResultsModel &model, const QString &field)
    {
        QStringList values;
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.value(row, field).toString();
        return values;
    }
    QStringList search(const std::function<void(TFindCriteria &)> &fill, const QString &field)
    {
        const TFindStatement s = statement(fill);
        TFindResultsModel model;
        // Not an ASSERT, because GoogleTest's fatal checks need a function returning void. After a
        // failed run the test is marked failed and goes on with whatever rows the model holds.
        EXPECT_TRUE(model.run(fModule->PedigreeDBConnection, s.lines, s.params))
            << model.lastError().text().toStdString();
        return found(model, field);
    }
    // Reads the family's row at the moment of the call and decides from that alone, so a lock
    // written just before it already counts.
    TFindOpenDecision open(const char *number, const QDateTime &now, bool readOnlyAsked = false)
    {
        QSqlError error;
        const std::optional<TFindOpenRow> row = readFindOpenRow(
            fModule->PedigreeDBConnection, QString::fromLatin1(number), true, &error);
        // An unknown number must still give a value here, as the refusal test relies on it. An
        // empty optional means the read itself failed; the default row below merely lets the
        // function finish.
        EXPECT_TRUE(row.has_value()) << error.text().toStdString();
        return decideFindOpen(*fSource, row.value_or(TFindOpenRow{}), readOnlyAsked, true, now);
    }
};

TEST_F(FindPedigreeStored, prefixesMatchWithoutRegardToCase)
{
    logOnAs({TUserDetails::kAdministrator});
    EXPECT_EQ(search([](TFindCriteria &c) { c.surname = QStringLiteral("qza"); },
                     QStringLiteral("Surname")),
              QStringList({QStringLiteral("Qzabc"), QStringLiteral("QZABD")}));
    // "fQ" is the spelling of none of the three stored numbers, so finding them all shows that the
    // case is ignored on both sides.
    EXPECT_EQ(search([](TFindCriteria &c) { c.pedigreeNumber = QStringLiteral("fQ"); },
                     QStringLiteral("UserPedigreeID")),
              QStringList({QStringLiteral("FQ1"), QStringLiteral("fq2"), QStringLiteral("FQ3")}));
    EXPECT_EQ(search([](TFindCriteria &c) { c.healthNumber = QStringLiteral("hn3"); },
                     QStringLiteral("Surname")),
              QStringList{QStringLiteral("qzx")});
    EXPECT_EQ(search([](TFindCriteria &c) { c.userIdentifier = QStringLiteral("uq-4"); },
                     QStringLiteral("Forenames")),
              QStringList{QStringLiteral("Dan")});
}

TEST_F(FindPedigreeStored, theBirthDateWindowHoldsBothBounds)
{
    logOnAs({TUserDetails::kAdministrator});
    EXPECT_EQ(search(
                  [](TFindCriteria &c) {
                      c.pedigreeNumber = QStringLiteral("FQ");
                      c.birthDate = QDate(1980, 1, 15);
                      // 31 days either way of 15 January 1980 gives 15 December 1979 to 15
                      // February 1980, with both end days included.
                      c.tolerance = 31;
                  },
                  QStringLiteral("Surname")),
              QStringList({QStringLiteral("Other"), QStringLiteral("Qzabc"),
                           QStringLiteral("QZABD")}));
}

TEST_F(FindPedigreeStored, aDiagnosisListsItsIndividualsWithTheDiseaseName)
{
    logOnAs({TUserDetails::kAdministrator});
    const TFindStatement s = statement([](TFindCriteria &c) {
        c.diagnosisText = QStringLiteral("qz SYNDROME");
        c.diagnosisID = 9201;
    });
    TFindResultsModel model;
    ASSERT_TRUE(model.run(fModule->PedigreeDBConnection, s.lines, s.params))
        << model.lastError().text().toStdString();
    // Read with column(), not found(), so the order of the rows is tested along with the names.
    EXPECT_EQ(column(model, QStringLiteral("Surname")),
              QStringList({QStringLiteral("Qzabc"), QStringLiteral("qzx")}));
    EXPECT_EQ(column(model, QStringLiteral("Name")),
              QStringList({QStringLiteral("Qz syndrome"), QStringLiteral("Qz syndrome")}));
    // The full width of a diagnosis result, so a column added to or dropped from its select shows
    // up here.
    EXPECT_EQ(model.columnCount(), 18);
}

TEST_F(FindPedigreeStored, aGroupReaderSeesOnlyItsGroupsAndAnAdministratorEverything)
{
    // Searches anew on each call: the rows are filtered for whoever is logged on when the model
    // runs, so an earlier result would not follow a change of user.
    const auto numbers = [this] {
        return search([](TFindCriteria &c) { c.pedigreeNumber = QStringLiteral("FQ"); },
                      QStringLiteral("UserPedigreeID"));
    };
    logOnAs({TUserDetails::kAdministrator});
    EXPECT_EQ(numbers().size(), 3);
    logOnAs({ICurrentUser::kGroupReader}, bitset{1});
    EXPECT_EQ(numbers(), QStringList{QStringLiteral("fq2")});
    // The editor is given no groups and still gets all three families; here only the group reader
    // is narrowed down.
    logOnAs({ICurrentUser::kEditor});
    EXPECT_EQ(numbers(), QStringList({QStringLiteral("FQ1"), QStringLiteral("fq2"),
                                      QStringLiteral("FQ3")}));
}

TEST_F(FindPedigreeStored, aResultWithoutAGroupColumnShowsRowsOnlyToAnAdministrator)
{
    const QStringList lines{QStringLiteral("SELECT UserPedigreeID FROM Pedigrees "
                                           "WHERE UserPedigreeID LIKE :param0;")};
    // Values travel as "name=value" texts, and the name before the equals sign picks the
    // placeholder, here :param0.
    const QStringList params{QStringLiteral("param0=FQ%")};
    TFindResultsModel model;
    logOnAs({ICurrentUser::kEditor});
    ASSERT_TRUE(model.run(fModule->PedigreeDBConnection, lines, params));
    // The run succeeds and the rows are held back afterwards, so an empty result is no sign of an
    // error. The same editor sees all three families when the select brings a group column.
    EXPECT_EQ(model.rowCount(), 0);
    logOnAs({TUserDetails::kAdministrator});
    ASSERT_TRUE(model.run(fModule->PedigreeDBConnection, lines, params));
    EXPECT_EQ(model.rowCount(), 3);
    // The wizard's "Groups" serves as the group column.
    logOnAs({ICurrentUser::kGroupReader}, bitset{2});
    ASSERT_TRUE(model.run(fModule->PedigreeDBConnection,
                          {QStringLiteral("SELECT UserPedigreeID, GroupMembership AS Groups FROM "
                                          "Pedigrees WHERE UserPedigreeID LIKE :param0;")},
                          params));
    EXPECT_EQ(column(model, QStringLiteral("UserPedigreeID")), QStringList{QStringLiteral("FQ3")});
    // The group column is shown like any other, besides deciding which rows appear.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("2"));
}

TEST_F(FindPedigreeStored, valuesKeepTheirTypeAndSortStablyThreeClicksAscendingThenDescending)
{
    logOnAs({TUserDetails::kAdministrator});
    // With fq2 at 3, the sizes are 10, 3 and 9. Sorted as texts they would run "10", "3", "9",
    // that is FQ1, fq2, FQ3; sorted as numbers they give fq2, FQ3, FQ1.
    exec(QStringLiteral("UPDATE Pedigrees SET PedigreeSize = 10 WHERE UserPedigreeID = 'FQ1'"));
    exec(QStringLiteral("UPDATE Pedigrees SET PedigreeSize = 9 WHERE UserPedigreeID = 'FQ3'"));
    const TFindStatement s =
        statement([](TFindCriteria &c) { c.pedigreeNumber = QStringLiteral("FQ"); });
    TFindResultsModel model;
    ASSERT_TRUE(model.run(fModule->PedigreeDBConnection, s.lines, s.params));
    const int size = model.fieldColumn(QStringLiteral("PedigreeSize"));
    // Stops the test here, as a negative column would make the clicks below meaningless.
    ASSERT_GE(size, 0);
    EXPECT_EQ(model.titleClicked(size), Qt::AscendingOrder);
    // Numbers, not texts: 3, 9, 10.
    EXPECT_EQ(column(model, QStringLiteral("UserPedigreeID")),
              QStringList({QStringLiteral("fq2"), QStringLiteral("FQ3"), QStringLiteral("FQ1")}));
    EXPECT_EQ(model.titleClicked(size), Qt::DescendingOrder);
    // The third click stays on descending; it does not turn the order back.
    EXPECT_EQ(model.titleClicked(size), Qt::DescendingOrder);
    EXPECT_EQ(column(model, QStringLiteral("UserPedigreeID")),
              QStringList({QStringLiteral("FQ1"), QStringLiteral("FQ3"), QStringLiteral("fq2")}));
    // Equal values keep the order they had.
    const int lock = model.fieldColumn(QStringLiteral("Locked"));
    // A click on another title starts at ascending again, although the size column was left
    // descending.
    EXPECT_EQ(model.titleClicked(lock), Qt::AscendingOrder);
    EXPECT_EQ(column(model, QStringLiteral("UserPedigreeID")),
              QStringList({QStringLiteral("FQ1"), QStringLiteral("FQ3"), QStringLiteral("fq2")}));
}

TEST_F(FindPedigreeStored, aKeptStatementRunsReadOnlyAndAFailureKeepsNoRows)
{
    logOnAs({TUserDetails::kAdministrator});
    TFindResultsModel model;
    // A statement that would write fails in the read-only run and changes nothing.
    EXPECT_FALSE(model.run(fModule->PedigreeDBConnection,
                           {QStringLiteral("UPDATE Pedigrees SET PedigreeName = 'x';")},
                           {},
                           true));
    // Asks the database itself, since a false result alone would not prove that the name was left
    // as it was.
    EXPECT_EQ(scalar(QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE UserPedigreeID = "
                                    "'FQ1'"))
                  .toString(),
              QStringLiteral("Family FQ1"));
    // The connection writes again afterwards.
    exec(QStringLiteral("UPDATE Pedigrees SET PedigreeName = 'y' WHERE UserPedigreeID = 'FQ1'"));
    ASSERT_TRUE(model.run(fModule->PedigreeDBConnection,
                          {QStringLiteral("SELECT GroupMembership FROM Pedigrees;")}, {}, true));
    EXPECT_GT(model.rowCount(), 0);
    // Comes straight after a run that did find rows, so the count of 0 shows that a failure drops
    // the earlier rows too.
    EXPECT_FALSE(model.run(fModule->PedigreeDBConnection, {QStringLiteral("SELECT nonsense")}, {}));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_NE(model.lastError().type(), QSqlError::NoError);
}

// ---- Repeat ----

TEST_F(FindPedigreeStored, repeatRunsTheLastSearchThatRanWithItsOwnValues)
{
    logOnAs({TUserDetails::kAdministrator});
    TPreviousFindSearch previous;
    TFindResultsModel model;
    const TFindStatement first =
        statement([](TFindCriteria &c) { c.surname = QStringLiteral("qza"); });
    // A search that succeeds leaves its lines, values and numCol in previous, and this is all that
    // a repeat has to work with.
    ASSERT_TRUE(runFindSearch(model, fModule->PedigreeDBConnection, first, previous));
    EXPECT_EQ(previous.statement, first.lines);
    EXPECT_EQ(previous.params, first.params);
    EXPECT_EQ(previous.numCol, 16);

    // A failed search changes neither the statement nor its values.
    TFindStatement failing = first;
    // The failing search differs in its lines as well as its values. If its values were kept, the
    // comparison below would fail; if its lines were kept, the repeat would.
    failing.lines.replace(0, QStringLiteral("SELECT nonsense "));
    failing.params = {QStringLiteral("param1=Other%")};
    EXPECT_FALSE(runFindSearch(model, fModule->PedigreeDBConnection, failing, previous));
    EXPECT_EQ(previous.params, first.params);

    ASSERT_TRUE(repeatFindSearch(model, fModule->PedigreeDBConnection, previous));
    EXPECT_EQ(found(model, QStringLiteral("Surname")),
              QStringList({QStringLiteral("Qzabc"), QStringLiteral("QZABD")}));
}

TEST_F(FindPedigreeStored, aRepeatedWizardSearchBindsItsKeptValues)
{
    logOnAs({TUserDetails::kAdministrator});
    // What a stand-in wizard returns: its lines and its values by number.
    const TFindStatement wizard = wizardFindStatement(
        {QStringLiteral("SELECT Pedigrees.UserPedigreeID, Pedigrees.GroupMembership AS Groups "),
         QStringLiteral("FROM Pedigrees WHERE Pedigrees.UserPedigreeID LIKE :param0 "),
         QStringLiteral("AND Pedigrees.PedigreeSize > :param1 ORDER BY UserPedigreeID;")},
        {QStringLiteral("FQ%"), QStringLiteral("2")});
    // The wizard hands over bare values in order; each gets its name from its position, so the
    // first becomes "param0=FQ%" and the second "param1=2".
    EXPECT_EQ(wizard.params,
              QStringList({QStringLiteral("param0=FQ%"), QStringLiteral("param1=2")}));
    EXPECT_EQ(wizard.numCol, 11);
    TPreviousFindSearch previous;
    TFindResultsModel model;
    ASSERT_TRUE(runFindSearch(model, fModule->PedigreeDBConnection, wizard, previous));
    EXPECT_EQ(model.rowCount(), 3);
    // Emptied first, so that the three rows counted below can only come from the repeat.
    model.clear();
    ASSERT_TRUE(repeatFindSearch(model, fModule->PedigreeDBConnection, previous));
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(FindPedigreeStored, aStoredStatementThatIsNoSelectIsNeverRun)
{
    logOnAs({TUserDetails::kAdministrator});
    TPreviousFindSearch previous;
    previous.statement = {QStringLiteral("DELETE FROM Pedigrees;")};
    std::vector<QString> run;
    // Takes note of each statement that reaches it. It sits in an optional so that it can be
    // removed in mid-test, before the database is asked for real again.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&run](const QString &sql, const QVariantList &) {
            run.push_back(sql);
            return true;
        });
    TFindResultsModel model;
    EXPECT_FALSE(repeatFindSearch(model, fModule->PedigreeDBConnection, previous));
    // Nor does a statement that may run while a check-point's transaction is open.
    previous.statement = {QStringLiteral("SELECT UserPedigreeID FROM Pedigrees;")};
    EXPECT_FALSE(repeatFindSearch(model, fModule->PedigreeDBConnection, previous, true));
    recording.reset();
    // Two false results could also come from statements that ran and failed; the empty record
    // shows that none got that far.
    EXPECT_TRUE(run.empty());
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt(), 0);
}

// ---- Open ----

// Lock kind x age around the liveness limits x holder x check-out, at the database's time.
TEST_F(FindPedigreeStored, openDecidesByTheLoadersLivenessAndHolder)
{
    logOnAs({ICurrentUser::kEditor});
    // Stands at the same moment that is passed to open(), so a lock of 14 s cannot turn into one
    // of 15 s while the test runs.
    TFixedClock clock(kNow);
    const QString lockText = QStringLiteral("This pedigree is locked by ed2 on ");
    struct Case
    {
        const char *name;
        // 0 is no lock, 1 an ordinary lock and 2 a check-point, which lives much longer.
        int kind;
        qint64 ageSecs;
        const char *holder;
        int checkedOut;
        bool readOnly;
        // Only the start is compared, as a date follows the name. An empty text means that no
        // message may come at all.
        const char *messageStart;
    };
    // The cases stand on either side of each limit, and the limit itself already counts as stale:
    // an ordinary lock holds at 14 s but not at 15 s, a check-point at 3599 s but not at 3600 s. A
    // live lock of another user is reported before a check-out, which is looked at only once the
    // lock has gone stale.
    const Case cases[] = {
        {"ordinary, 14 s, another user", 1, 14, "ed2", 0, true, "This pedigree is locked by ed2"},
        {"ordinary, 15 s: stale", 1, 15, "ed2", 0, false, ""},
        {"check-point, 59 min 59 s", 2, 3599, "ed2", 0, true, "This pedigree is locked by ed2"},
        {"check-point, 1 h: stale", 2, 3600, "ed2", 0, false, ""},
        {"locked and checked out: the lock message only", 1, 1, "ed2", 1, true,
         "This pedigree is locked by ed2"},
        {"stale lock, checked out", 1, 60, "ed2", 1, true, "This pedigree is checked out by co"},
        {"no lock kind", 0, 0, "ed2", 0, false, ""},
        {"this user here: taken again, no check-out test", 1, 5, "tester", 1, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setLock("FQ1", c.kind, QString::fromLatin1(c.holder), kNow.addSecs(-c.ageSecs));
        // Written in every round, also with 0, or the flag of the case before would linger. The
        // name 'co' stays in place even then, so it is the flag that decides and not the name.
        exec(QStringLiteral("UPDATE Pedigrees SET CheckedOut = %1, CheckedOutBy = 'co', "
                            "CheckedOutDate = '2026-03-01 08:00:00' WHERE UserPedigreeID = 'FQ1'")
                 .arg(c.checkedOut));
        const TFindOpenDecision d = open("FQ1", kNow);
        // Locks and check-outs cost the user write access at most; they do not keep the family
        // from being opened.
        EXPECT_FALSE(d.refused);
        EXPECT_EQ(d.readOnly, c.readOnly);
        // Needs its own branch because every text starts with the empty text, so startsWith()
        // would pass on any message.
        if (*c.messageStart == '\0') {
            EXPECT_TRUE(d.message.isEmpty()) << d.message.toStdString();
        } else {
            EXPECT_TRUE(d.message.startsWith(QString::fromLatin1(c.messageStart)))
                << d.message.toStdString();
        }
        if (!d.message.isEmpty()) {
            EXPECT_TRUE(d.message.endsWith(QStringLiteral("\r\nIt will be opened ReadOnly")));
        }
        // 9001 is the PedigreeID of FQ1. Opening may have written this user's lock there, and it
        // must not reach the next case.
        fSource->clearPedigreeLock(9001);
    }
    // The own lock was written again as an ordinary one at the database's time.
    setLock("FQ1", 2, QStringLiteral("tester"), kNow.addSecs(-10));
    // The lock goes in as kind 2 and IsInUse reads 1 afterwards, so opening replaced the
    // check-point and did not merely accept it.
    EXPECT_FALSE(open("FQ1", kNow).readOnly);
    EXPECT_EQ(scalar(QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE PedigreeID = 9001")).toInt(),
              1);
    fSource->clearPedigreeLock(9001);
}

TEST_F(FindPedigreeStored, thisUserInAnotherSessionCountsAsAnotherUser)
{
    logOnAs({ICurrentUser::kEditor});
    TFixedClock clock(kNow);
    // Another computer, and another copy of the program on this one (process 1 always runs).
    for (const QString &session : {QStringLiteral("elsewhere-computer|4711|8801"),
                                   localComputerName() + QStringLiteral("|1|8802")}) {
        SCOPED_TRACE(session.toStdString());
        // User and age would pass as this user's own live lock; only the session text differs. In
        // the second round even the computer matches, so the process part has to tell the two
        // copies apart.
        setLock("FQ1", 1, QStringLiteral("tester"), kNow.addSecs(-3), session);
        const TFindOpenDecision d = open("FQ1", kNow);
        EXPECT_TRUE(d.readOnly);
        EXPECT_TRUE(d.message.startsWith(QStringLiteral("This pedigree is locked by tester on ")));
        // Opening read-only must leave the lock with the session that holds it, not take it over.
        EXPECT_EQ(scalar(QStringLiteral("SELECT LockSession FROM Pedigrees WHERE PedigreeID = "
                                        "9001"))
                      .toString(),
                  session);
    }
}

TEST_F(FindPedigreeStored, aLockTakenAfterTheSearchIsSeenAtOpen)
{
    logOnAs({ICurrentUser::kEditor});
    TFixedClock clock(kNow);
    const TFindStatement s =
        statement([](TFindCriteria &c) { c.pedigreeNumber = QStringLiteral("FQ1"); });
    TFindResultsModel model;
    ASSERT_TRUE(model.run(fModule->PedigreeDBConnection, s.lines, s.params));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.value(0, QStringLiteral("Locked")).toInt(), 0);
    // Set after the search, so the model's row still says unlocked. Only a fresh read in open()
    // can notice the lock.
    setLock("FQ1", 1, QStringLiteral("ed2"), kNow);
    EXPECT_TRUE(open("FQ1", kNow).readOnly);
}

TEST_F(FindPedigreeStored, aFamilyOfGroupsTheUserMayNotReadIsRefusedLikeAnUnknownNumber)
{
    logOnAs({ICurrentUser::kGroupReader}, bitset{1});
    EXPECT_TRUE(open("FQ3", kNow).refused);
    // A forbidden family and a missing one raise the same flag, so a caller cannot tell them apart
    // by it.
    EXPECT_TRUE(open("no such number", kNow).refused);
    EXPECT_FALSE(open("fq2", kNow).refused);
}

TEST_F(FindPedigreeStored, aFailedRewriteOfOnesOwnLockOpensReadOnlyWithTheLockMessage)
{
    logOnAs({ICurrentUser::kEditor});
    TFixedClock clock(kNow);
    setLock("FQ1", 1, QStringLiteral("tester"), kNow.addSecs(-2));
    int exits = 0;
    // Counts the calls that the lock failure makes; taken down again before the results are
    // checked.
    std::optional<TFreshInstance<TLockFailureExit>> exitHook(std::in_place, [&exits] { ++exits; });
    // Aborts any update of Pedigrees from here on, so it must be created after setLock() has
    // written the lock. Rewriting the user's own lock then fails inside open().
    exec(QStringLiteral("CREATE TRIGGER noLock BEFORE UPDATE ON Pedigrees BEGIN "
                        "SELECT RAISE(ABORT, 'disk gone'); END"));
    TPauseRecorder pauses;
    // Queued beforehand, because a message would be put while open() is still running.
    ui().answerMessage(mrOk);
    const TFindOpenDecision d = open("FQ1", kNow);
    exitHook.reset();
    EXPECT_TRUE(d.readOnly);
    EXPECT_TRUE(d.message.startsWith(QStringLiteral("This pedigree is locked by tester on ")));
    EXPECT_EQ(exits, 1);
}

// ---- the indexes ----

// No prefix search reads the individuals' table through: each starts from an index.
TEST_F(FindPedigreeStored, noPrefixSearchScansTheIndividuals)
{
    for (const auto &fill : findfixtures::indexedSearches()) {
        const TFindStatement s = statement(fill);
        // With this prefix SQLite returns its plan for the statement as rows and does not run the
        // search.
        const QString sql = QStringLiteral("EXPLAIN QUERY PLAN ") + s.lines.join(u'\n');
        SCOPED_TRACE(s.lines.join(u' ').toStdString());
        TStatementResult plan =
            fModule->PedigreeDBConnection.run(sql, boundFindValues(sql, s.params));
        ASSERT_TRUE(plan.ok()) << plan.error.text().toStdString();
        QStringList steps;
        // Field 3 of a plan row is its description, such as a SEARCH or SCAN step with the table
        // and index it uses.
        while (plan.query.next())
            steps << plan.query.value(3).toString();
        // An empty plan would let the loop below pass without having checked anything.
        ASSERT_FALSE(steps.isEmpty());
        // The search goes through one of the find indexes.
        EXPECT_TRUE(steps.join(u'\n').contains(QStringLiteral("USING INDEX ix_")))
            << steps.join(QStringLiteral(" / ")).toStdString();
        for (const QString &step : steps) {
            // SCAN means reading a table through from end to end. It is barred for the two tables
            // named here; a scan of some other table is let through.
            EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN"))
                         && (step.contains(QStringLiteral("Individuals"))
                             || step.contains(QStringLiteral("Pedigrees"))))
                << steps.join(QStringLiteral(" / ")).toStdString();
        }
    }
}

TEST_F(FindPedigreeStored, anOlderWritableDatabaseGetsTheIndexesAtOpen)
{
    // Dropping two of the indexes makes the database look like one created before they existed.
    exec(QStringLiteral("DROP INDEX ix_Individuals_Surname"));
    exec(QStringLiteral("DROP INDEX ix_Pedigrees_UserPedigreeID_prefix"));
    // A second data module opens the same database by its name, and that opening has to put the
    // indexes back.
    TPedigreeDataModule again;
    ASSERT_TRUE(again.openNamedConnection(again.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    // Compares the whole definition because the collation matters: SQLite's LIKE ignores case by
    // default and can use an index for a prefix only if that index is NOCASE.
    EXPECT_EQ(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = "
                                    "'ix_Individuals_Surname'"))
                  .toString(),
              QStringLiteral("CREATE INDEX \"ix_Individuals_Surname\" ON \"Individuals\" "
                             "(\"Surname\" COLLATE NOCASE)"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = "
                                      "'ix_Pedigrees_UserPedigreeID_prefix'"))
                    .isValid());
}

} // namespace
