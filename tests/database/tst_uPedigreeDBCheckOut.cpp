/*
 * Checks the check-out mark that CheckPedigreeOut writes on one fixture family, and that the call
 * answers false when no mark is written. Each kind starts from a row with known other values, is
 * written under a fixed clock, and is judged by the four mark columns read back. The base class of
 * the fixture supplies the database, the source and the presenter.
 */
#include "TSQLiteSource.h"
#include "foundation/uClock.h"
#include "model/uPedigree.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class PedigreeDBCheckOut : public TSQLiteSourceTest
{
protected:
    /** The family "99" as a mark sees it: its row id and nothing else. */
    TPedigree &family()
    {
        fPedigree.setDBPedigreeID(fixtures::kHighestID);
        return fPedigree;
    }
    // A missing row gives an empty list, and value() on it an empty string, so the comparisons
    // fail instead of running out of range.
    QStringList markOf99()
    {
        QSqlQuery q(pedigreeDB());
        q.exec(QStringLiteral("SELECT CheckedOut, CheckedOutBy, CheckedOutDate, "
                              "CheckedOutConnection FROM Pedigrees WHERE UserPedigreeID='99'"));
        if (!q.next())
            return {};
        return {q.value(0).toString(),
                q.value(1).toString(),
                q.value(2).toString(),
                q.value(3).toString()};
    }
    TPedigree fPedigree;
};

struct TMarkCase
{
    eCopyKinds kind;
    int state; // -1: no mark
};

TEST_F(PedigreeDBCheckOut, eachKindWritesItsStateTheUserTheTimeInUtcAndTheConnections)
{
    const TMarkCase cases[] = {
        {ckJustCopy, 0},
        {ckCheckIn, 0},
        {ckCheckOut, 1},
        {ckCheckedIn, 0},
        {ckCheckedOut, 2},
        {ckJustCheckIn, 0},
        {ckCopyAndDelete, -1},
    };
    // Half an hour before midnight in UTC, so a mark written in the local time of a zone an hour
    // ahead would show another date.
    const QDateTime now(QDate(2026, 7, 1), QTime(23, 30, 5), QTimeZone::utc());
    TFixedClock clock(now);
    // Two connection strings joined by the double sign; the password must be gone from both, while
    // the server and the path stay.
    const QString connections =
        QStringLiteral("Provider=MSDASQL;Server=h;Uid=u;Pwd=secret;Option=3")
        + QStringLiteral("\u00ac\u00ac") + QStringLiteral("Data Source=/x/user.mdb;Password=pw2");
    for (const TMarkCase &c : cases) {
        // No kind writes 7, so the row shows whether this case wrote its mark or left the row
        // alone.
        exec(QStringLiteral("UPDATE Pedigrees SET CheckedOut=7, CheckedOutBy='before' WHERE "
                            "UserPedigreeID='99'"));
        const bool written = fSource->CheckPedigreeOut(family(), c.kind, connections);
        const QStringList mark = markOf99();
        if (c.state < 0) {
            EXPECT_FALSE(written) << int(c.kind);
            EXPECT_EQ(mark.value(0), QStringLiteral("7"));
            continue;
        }
        EXPECT_TRUE(written) << int(c.kind);
        EXPECT_EQ(mark.value(0), QString::number(c.state)) << int(c.kind);
        EXPECT_EQ(mark.value(1), QStringLiteral("tester"));
        EXPECT_EQ(mark.value(2), QStringLiteral("2026-07-01 23:30:05"));
        EXPECT_FALSE(mark.value(3).contains(QStringLiteral("secret")))
            << mark.value(3).toStdString();
        EXPECT_FALSE(mark.value(3).contains(QStringLiteral("pw2")));
        EXPECT_TRUE(mark.value(3).contains(QStringLiteral("Server=h")));
        EXPECT_TRUE(mark.value(3).contains(QStringLiteral("\u00ac\u00acData Source=/x/user.mdb")));
    }
}

TEST_F(PedigreeDBCheckOut, aMarkThatCannotBeWrittenAnswersFalse)
{
    // The engine itself refuses the update, so the failure comes up as a real write error would.
    exec(QStringLiteral("CREATE TRIGGER noMark BEFORE UPDATE OF CheckedOut ON Pedigrees BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END"));
    for (int i = 0; i < 4; ++i)
        ui().answerMessage(mrOk);
    EXPECT_FALSE(fSource->CheckPedigreeOut(family(), ckCheckOut, QString()));
    ui().reset();
    // A family without a row id is not marked.
    TPedigree unsaved;
    EXPECT_FALSE(fSource->CheckPedigreeOut(unsaved, ckCheckOut, QString()));
}

} // namespace
