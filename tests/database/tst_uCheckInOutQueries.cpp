/*
 * Calls the functions behind the check-in and check-out dialog directly, without a form. The first
 * group runs queries on the laptop and central databases of the fixture, filled anew by each test;
 * the second passes hand-made values to the verdict, statement and tree functions and needs no
 * database. Query results come back as optionals, so a test first asserts that there is a result
 * and then looks into it.
 */
#include "TCheckInOutDatabases.h"
#include "database/uCheckInOutQueries.h"
#include "database/uPedigreeDB.h"
#include "foundation/uClock.h"

#include <gtest/gtest.h>

// The check-in and check-out dialog's statements on two embedded databases: the laptop's lists
// and overdue test, the families the centre lacks, the Add look-up with its escaped prefix, and
// the clinic tree built from rows.

namespace {

using namespace checkinout;

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0));

class CheckInOutQueries : public TCheckInOutDatabases
{
protected:
    // familyOfNumber takes no time argument, so the age of a lock is measured against this clock.
    TFixedClock fClock{kNow};
};

TEST_F(CheckInOutQueries, OverdueCountsSevenDaysFromTheStartOfTheDay)
{
    struct Case
    {
        const char *name;
        int daysAgo;
        bool overdue;
    };
    // The bound for 15 December is 8 December 00:00. Eight days ago is 7 December at noon, before
    // the bound; seven days ago is 8 December at noon, twelve hours after it, and so not yet
    // overdue.
    const Case cases[] = {
        {"eight days ago", 8, true},
        {"seven days ago at noon: after the day's start", 7, false},
        {"six days ago", 6, false},
    };
    for (const Case &c : cases) {
        clearLaptop();
        addLaptopFamily(1, q("1001"), 2, kNow.addDays(-c.daysAgo));
        // A family made on the laptop is never overdue, however old.
        addLaptopFamily(2, q("1002"), 0, kNow.addDays(-30));
        const std::optional<bool> overdue = hasOverduePedigrees(laptop, kNow);
        // Tests that there is an answer at all; the answer itself, which may well be false, is
        // compared on the next line.
        ASSERT_TRUE(overdue) << c.name;
        EXPECT_EQ(*overdue, c.overdue) << c.name;
    }
}

TEST_F(CheckInOutQueries, OverdueTextsKeepTheirOwnDateForms)
{
    // The Access form writes the date into the text as DateSerial, while the other one takes a
    // parameter. The text is compared character by character, so the double space after AND
    // counts.
    EXPECT_EQ(accessOverdueStatement(QDate(2026, 12, 8)),
              q("SELECT userPedigreeID, PedigreeName FROM Pedigrees WHERE (CheckedOut=2) AND  "
                "(CheckedOutDate < DateSerial(2026,12,8)) ORDER BY userPedigreeID;"));
    EXPECT_TRUE(overdueStatement().contains(q("CheckedOutDate < ?")));
    // The bound is midnight seven days back, written in the same form as the lock times so that
    // the two can be compared.
    EXPECT_EQ(overdueBound(kNow), lockTimeText(QDateTime(QDate(2026, 12, 8), QTime(0, 0))));
}

TEST_F(CheckInOutQueries, CheckInListsShowTheLocalDateBeforeTheNumber)
{
    const QDateTime when(QDate(2026, 12, 10), QTime(9, 5));
    // 2002 goes in before 2001, so the result shows that the list is sorted by number. 2003
    // carries the mark 0, is not a checked-out copy and stays out.
    addLaptopFamily(1, q("2002"), 2, when);
    addLaptopFamily(2, q("2001"), 2, when);
    addLaptopFamily(3, q("2003"), 0, when);
    const auto entries = checkedOutEntries(laptop);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (QStringList{q("[2026-12-10 09:05] 2001"), q("[2026-12-10 09:05] 2002")}));
}

TEST_F(CheckInOutQueries, ExternalOnlyListsLaptopFamiliesTheCentreLacks)
{
    addLaptopFamily(1, q("3001"), 0, kNow);  // also at the centre
    addLaptopFamily(2, q("3002"), 0, kNow);  // only on the laptop
    addLaptopFamily(3, q("3003"), 2, kNow);  // a checked-out copy
    addLaptopFamily(4, q("3004"), -1, kNow); // made on the laptop, no mark at all
    addCentralFamily(10, q("3001"));
    // The two sides are matched by number, not by ID: 3001 has ID 1 on the laptop and ID 10 at the
    // centre and is still taken for the same family.
    const auto numbers = externalOnlyNumbers(laptop, central);
    ASSERT_TRUE(numbers);
    EXPECT_EQ(*numbers, (QStringList{q("3002"), q("3004")}));
}

TEST_F(CheckInOutQueries, AddLooksUpNumbersByTheirPrefixOnly)
{
    // "212" contains 12 but does not start with it. "1_2" and "1%9" hold the wildcards of LIKE:
    // without escaping, the prefix "1_" would also find 12 and 13, and "1%" would find every
    // number that starts with 1.
    for (const char *number : {"12", "120", "1234", "13", "1_2", "1%9", "212"})
        addCentralFamily(nextCentralId(), q(number));
    struct Case
    {
        const char *prefix;
        QStringList numbers;
    };
    const Case cases[] = {
        {"12", {q("12"), q("120"), q("1234")}},
        {"1_", {q("1_2")}},
        {"1%", {q("1%9")}},
        {"9", {}},
    };
    for (const Case &c : cases) {
        const auto families = familiesStartingWith(central, q(c.prefix));
        // A prefix without matches, such as "9", still gives a result: an empty list, not an empty
        // optional.
        ASSERT_TRUE(families) << c.prefix;
        QStringList numbers;
        for (const TCentralFamily &family : *families)
            numbers << family.number;
        EXPECT_EQ(numbers, c.numbers) << c.prefix;
    }
    // "!" is the escape character, so it is doubled itself: "!" becomes "!!", "_" becomes "!_" and
    // "%" becomes "!%". The last "%" is not escaped and stands for the rest of the number.
    EXPECT_EQ(likePrefix(q("a!_%")), q("a!!!_!%%"));
}

TEST_F(CheckInOutQueries, AddRefusesCheckedOutAndLiveLockedFamilies)
{
    struct Case
    {
        const char *number;
        int checkedOut;
        int isLocked;
        int isInUse;
        int lockAgeSeconds;
        bool add;
    };
    // 405 and 406 differ just in the age of the lock: after 5 seconds it still holds, after 20 it
    // no longer does. The lock of 407 is of another kind, with a longer life, and still holds
    // after 1800 seconds, half an hour.
    const Case cases[] = {
        {"401", 0, 0, 0, 0, true},
        {"402", 1, 0, 0, 0, false},
        {"403", 2, 0, 0, 0, false},
        {"404", 0, 1, 0, 0, false},
        {"405", 0, 0, 1, 5, false},    // an ordinary lock still live
        {"406", 0, 0, 1, 20, true},    // an ordinary lock gone stale
        {"407", 0, 0, 2, 1800, false}, // a check-point lock within its hour
    };
    for (const Case &c : cases) {
        addCentralFamily(nextCentralId(),
                         q(c.number),
                         c.checkedOut,
                         q("someone"),
                         c.isLocked,
                         c.isInUse,
                         kNow.addSecs(-c.lockAgeSeconds));
        const auto found = familyOfNumber(central, q(c.number));
        // There are two optionals, one inside the other: the outer says that the look-up gave a
        // result, the inner whether the family exists. For 999 below, the outer is set and the
        // inner is empty.
        ASSERT_TRUE(found && *found) << c.number;
        const TCheckOutVerdict verdict = verdictForAdd(**found);
        EXPECT_EQ(verdict.add, c.add) << c.number;
        // For a typed number there is an instruction exactly when the family is refused. This does
        // not hold for clinic numbers, where a family can be added with a warning.
        EXPECT_EQ(verdict.instruction.isEmpty(), c.add) << c.number;
    }
    const auto missing = familyOfNumber(central, q("999"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
}

TEST(ClinicNumberVerdicts, FollowTheCentralStateOfTheFamily)
{
    struct Case
    {
        const char *name;
        std::optional<TCentralFamily> family;
        bool add;
        const char *instruction;
        const char *content;
    };
    const auto family = [](int checkedOut, const char *by, bool locked) {
        return std::optional<TCentralFamily>(TCentralFamily{q("77"), checkedOut, q(by), locked});
    };
    // The second case is the one to mind: the family is added and there is a message as well,
    // because the copy will be read-only. A caller must go by the add flag and not by whether
    // there is text.
    const Case cases[] = {
        {"free", family(0, "", false), true, "", ""},
        {"checked out by another user",
         family(1, "other", false),
         true,
         "Pedigree \"77\" is already checked out          by another user.",
         "Your copy will be read only and any changes will not be saved."},
        {"checked out by this user",
         family(1, "tester", false),
         false,
         "Pedigree \"77\" is already checked out.",
         "You already have this pedigree checked out."},
        {"locked",
         family(0, "", true),
         false,
         "Pedigree \"77\" is Locked by another user.",
         "The pedigree cannot be checked out."},
        {"missing",
         std::nullopt,
         false,
         "Pedigree number \"77\" does not exist",
         "No pedigree found."},
    };
    for (const Case &c : cases) {
        // The last argument is the current user. It is compared with the holder of the family to
        // tell the user's own copy from another's.
        const TCheckOutVerdict verdict = verdictForClinicNumber(q("77"), c.family, q("tester"));
        EXPECT_EQ(verdict.add, c.add) << c.name;
        EXPECT_EQ(verdict.instruction, q(c.instruction)) << c.name;
        EXPECT_EQ(verdict.content, q(c.content)) << c.name;
    }
}

TEST(ClinicStatements, DateBoundFollowsTheRezuzServer)
{
    struct Case
    {
        const char *connection;
        int version;
        const char *bound;
    };
    // Jet gets the start of today whatever the version. The SQL Server cases go back seven days,
    // and the form depends on the version: the date type came with version 10, so version 9 has to
    // cut off the time with DATEDIFF.
    const Case cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=rezuz.mdb",
         12,
         "DATEADD(D, 0, DATEDIFF(day, 0, GETDATE()))"},
        {"Provider=SQLOLEDB.1;Data Source=srv", 9, "DATEADD(D, -7, DATEDIFF(day, 0, GETDATE()))"},
        {"Provider=SQLOLEDB.1;Data Source=srv", 10, "DateAdd(D, -7, CONVERT (date, GETDATE()))"},
    };
    for (const Case &c : cases) {
        const QString bound = clinicDateBound(q(c.connection), c.version);
        EXPECT_EQ(bound, q(c.bound)) << c.connection << c.version;
        // The bound is an SQL expression and is put into the text as it stands, while the staff
        // code stays a named parameter.
        const QString sql = clinicStatement(bound);
        EXPECT_TRUE(sql.contains(q("WHERE (CLINIC.BOOKED_DATE >= ") + bound + q(") AND ")));
        EXPECT_TRUE(sql.contains(q("(CLINIC.STAFF_CODE_1 = :StaffCode)")));
    }
}

TEST(ClinicTree, GroupsAppointmentsByFacilityAndDay)
{
    const auto row = [](const char *facility, const char *date, const char *time, const char *ped) {
        return TClinicRow{q(facility),
                          q(facility) + q(" clinic"),
                          q(date),
                          q(time),
                          q("Ann"),
                          q("Smith"),
                          q(ped)};
    };
    // A new node starts when the facility or the day changes. The first row of a group becomes the
    // node's own text, and the following ones become its appointments, with "---" in place of the
    // facility's name. F2 has two days and so gives two nodes, three in all.
    const std::vector<TClinicNode> tree = clinicTree({
        row("F1", "2026-12-16", "09:00", "11"),
        row("F1", "2026-12-16", "09:30", "12"),
        row("F2", "2026-12-16", "10:00", "13"),
        row("F2", "2026-12-17", "10:00", "14"),
        row("F2", "2026-12-17", "11:00", ""),
    });
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].text, q("F1 clinic;2026-12-16;09:00;Ann Smith;11"));
    EXPECT_EQ(tree[0].appointments, QStringList{q("---;2026-12-16;09:30;Ann Smith;12")});
    EXPECT_EQ(tree[1].text, q("F2 clinic;2026-12-16;10:00;Ann Smith;13"));
    EXPECT_TRUE(tree[1].appointments.isEmpty());
    EXPECT_EQ(tree[2].appointments, QStringList{q("---;2026-12-17;11:00;Ann Smith;")});
    EXPECT_TRUE(clinicTree({}).empty());

    // The number is read back out of the node's text, so the text and this function must keep to
    // the same layout. An appointment without a number ends in a semicolon and gives an empty
    // string.
    EXPECT_EQ(clinicNodeNumber(tree[0].text), q("11"));
    EXPECT_EQ(clinicNodeNumber(tree[0].appointments.front()), q("12"));
    EXPECT_EQ(clinicNodeNumber(tree[2].appointments.front()), QString());
}

} // namespace
