/*
 * Checks how search form values become SQL text plus a separate list of bound values, for Access,
 * SQL Server, SQLite and MariaDB. Most tests fill a TSearchPages, pass it to buildQuery with a
 * page index, and then compare the returned lines, params or refusal; no statement is ever sent to
 * a database. The small helpers at the top fill one page and pick the engine, so that a test
 * states only the values it cares about. Further tests cover the guard on typed SQL, the headings
 * and clipboard texts, and the two files written to the user's folder. That last test changes the
 * global folder root and has to put it back.
 */
#include "dataentry/uAdvancedSearch.h"
#include "foundation/uFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Joins the lines into a std::string because gtest can stream that into a failure message.
std::string text(const QStringList &lines)
{
    return lines.join(u'\n').toStdString();
}

// The stored date order matters only to searches on dates, so other callers leave it at
// dtStandard.
TStatementTarget on(TStatementForm form, eDateTypes order = dtStandard)
{
    TStatementTarget target;
    target.form = form;
    target.storedDateOrder = order;
    return target;
}

// Number and age are passed as text, as TDiagnosisCountValues holds them, so that a test can also
// give blanks, words or negative numbers. The upper age is not set here; a test of the "between"
// choice fills it in afterwards.
TDiagnosisCountValues
count(int sex, int ageType, const char *number, const char *age, const char *diagnosis)
{
    TDiagnosisCountValues v;
    v.sex = sex;
    v.ageType = ageType;
    v.number = QString::fromLatin1(number);
    v.age = QString::fromLatin1(age);
    v.diagnosis = QString::fromUtf8(diagnosis);
    return v;
}

// Page index 0 reads only pages.one. The run type is a parameter because it changes the head of
// the statement, as HeadsByRunType checks.
TBuildResult
onePage(const TDiagnosisCountValues &v, TStatementForm form, TasfRunType run = asfSearch)
{
    TSearchPages pages;
    pages.one = v;
    return buildQuery(0, pages, run, on(form));
}

// The callback receives the default field values and sets just those its case needs; being a
// std::function, it can capture the row of a case table. Page index 2 is the one that reads
// pages.pedigree.
TBuildResult pedigreePage(const std::function<void(TPedigreeFieldValues &)> &fill,
                          TStatementForm form,
                          eDateTypes order = dtStandard)
{
    TSearchPages pages;
    fill(pages.pedigree);
    return buildQuery(2, pages, asfSearch, on(form, order));
}

// For rules that must hold whatever the engine; a test with engine-specific SQL names its forms
// itself.
const TStatementForm kForms[] = {TStatementForm::Access,
                                 TStatementForm::SqlServer,
                                 TStatementForm::SQLite,
                                 TStatementForm::MariaDb};

} // namespace

// ---- diagnosis counts ----

TEST(AdvancedSearchStatements, OneDiagnosisOnAccessIsThePartsCountPerFamily)
{
    // Sex 2 becomes gender 1 in the table, age type 1 means "before this age", and the number 2
    // ends up as ">=2" after the counting subquery.
    const TBuildResult r = onePage(count(2, 1, "2", "50", "Qz syndrome"), TStatementForm::Access);
    ASSERT_TRUE(r.ok());
    const QStringList &l = r.statement.lines;
    EXPECT_TRUE(l.contains(QStringLiteral("WHERE (Individuals.IndividualGender=1) AND ")))
        << text(l);
    // QStringList::contains compares whole lines, so the trailing "AND " counts too. The age is
    // the remainder modulo 256, and ">0" keeps a remainder of zero from passing as an age below
    // 50.
    EXPECT_TRUE(
        l.contains(QStringLiteral("((IndividualManifestations.AgeOfOnset1 Mod 256) >0) AND "
                                  "((IndividualManifestations.AgeOfOnset1 Mod 256) <50) AND ")))
        << text(l);
    // The last criterion stands directly before the ORDER BY line, hence size() - 2. It closes the
    // subquery and compares its count, so its brackets must match those opened in earlier lines.
    EXPECT_EQ(
        l.at(l.size() - 2).toStdString(),
        "(Manifestations.Name=:param0) AND (Individuals.PedigreeID=Pedigrees.PedigreeID))>=2) ");
    EXPECT_EQ(l.last(), QStringLiteral(" ORDER BY Pedigrees.UserPedigreeID;"));
    EXPECT_EQ(r.statement.params, QStringList{QStringLiteral("Qz syndrome")});
}

TEST(AdvancedSearchStatements, RunnableFormsCountOnceFromTheDiagnosis)
{
    // These two forms collect the matching families in one grouped subquery, with HAVING doing the
    // comparison, instead of counting again for every pedigree. The derived table needs its own
    // alias, Counted0, because MariaDB rejects one without a name.
    for (const TStatementForm form : {TStatementForm::SQLite, TStatementForm::MariaDb}) {
        const TBuildResult r = onePage(count(2, 1, "2", "50", "Qz"), form);
        ASSERT_TRUE(r.ok());
        const QString all = r.statement.lines.join(u'\n');
        EXPECT_TRUE(
            all.contains(QStringLiteral("Pedigrees.PedigreeID IN (SELECT Counted0.PedigreeID FROM "
                                        "(SELECT Individuals.PedigreeID")))
            << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("AgeOfOnset1 % 256) <50) AND ")))
            << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral(
            "(Manifestations.Name=:param0) GROUP BY Individuals.PedigreeID HAVING Count(*)>=2) AS "
            "Counted0) ")))
            << all.toStdString();
        // "Mod" as an operator between blanks is the Access spelling; the other forms must use "%"
        // throughout.
        EXPECT_FALSE(all.contains(QStringLiteral(" Mod ")));
    }
    // SQL Server keeps the Part's subquery, with "%".
    const TBuildResult server = onePage(count(0, 2, "1", "40", "Qz"), TStatementForm::SqlServer);
    const QString all = server.statement.lines.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("( (SELECT Count(*) FROM Individuals")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("AgeOfOnset1 % 256) >40) AND "))) << all.toStdString();
}

// Unusable input falls back instead of failing: an age that is empty, zero or not a number becomes
// 65, and a number below 1 becomes 1. A number that is not numeric at all is refused, which
// RefusalsOfTheDiagnosisPages covers.
TEST(AdvancedSearchStatements, AgesAndNumbersAsWholeNumbers)
{
    struct Case
    {
        const char *number;
        const char *age;
        int ageType;
        const char *expectAge;   // the age line's bound, empty when there is no age line
        const char *expectCount; // ">=N"
    };
    // For example, " 4 " with age "x" gives ">=4" and "<65": the blanks around the number are
    // ignored and the age takes its default. Age type 0 means any age, so the given 30 must leave
    // no trace in the statement.
    const Case cases[] = {
        {"2", "0", 1, "<65)", ">=2"},
        {"2", "", 2, ">65)", ">=2"},
        {"0", "30", 1, "<30)", ">=1"},
        {"-3", "30", 1, "<30)", ">=1"},
        {" 4 ", "x", 1, "<65)", ">=4"},
        {"3", "30", 0, "", ">=3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.number) + "/" + c.age);
        const TBuildResult r =
            onePage(count(0, c.ageType, c.number, c.age, "D"), TStatementForm::Access);
        ASSERT_TRUE(r.ok());
        const QString all = r.statement.lines.join(u'\n');
        // An empty expectAge has the terminating zero as its first character, which selects the
        // check that no age condition was written.
        if (*c.expectAge)
            EXPECT_TRUE(all.contains(QLatin1String(c.expectAge))) << all.toStdString();
        else
            EXPECT_FALSE(all.contains(QStringLiteral("AgeOfOnset1"))) << all.toStdString();
        // The closing bracket and blank after the number make the match exact; without them ">=1"
        // would also be found in ">=10".
        EXPECT_TRUE(all.contains(QLatin1String(c.expectCount) + QStringLiteral(") ")))
            << all.toStdString();
    }
}

TEST(AdvancedSearchStatements, EachSexAndAgeType)
{
    // Indexed by the sex value of the page: 0 is either sex and adds no condition, 1 is stored
    // gender 0, and 2 is stored gender 1. The page value is thus one higher than the stored one.
    const char *sexes[] = {"WHERE ",
                           "WHERE (Individuals.IndividualGender=0) AND ",
                           "WHERE (Individuals.IndividualGender=1) AND "};
    for (int sex = 0; sex < 3; ++sex) {
        const TBuildResult r = onePage(count(sex, 0, "1", "65", "D"), TStatementForm::SQLite);
        // This compares a whole line, so for sex 0 the bare "WHERE " must stand alone; a line with
        // a gender condition would not match.
        EXPECT_TRUE(r.statement.lines.contains(QLatin1String(sexes[sex]))) << sex;
    }
    // Age type 3 takes both bounds, and both are exclusive: with 20 and 40, the ages 21 to 39
    // match.
    TDiagnosisCountValues between = count(0, 3, "1", "20", "D");
    between.upperAge = QStringLiteral("40");
    QString all = onePage(between, TStatementForm::Access).statement.lines.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral(
        "((IndividualManifestations.AgeOfOnset1 Mod 256) >0) AND "
        "((IndividualManifestations.AgeOfOnset1 "
        "Mod 256) >20) AND ((IndividualManifestations.AgeOfOnset1 Mod 256) <40) AND ")))
        << all.toStdString();
    // An empty upper age: no upper bound, and the line still ends before the diagnosis.
    between.upperAge.clear();
    all = onePage(between, TStatementForm::Access).statement.lines.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("Mod 256) >20) AND \n(Manifestations.Name=")))
        << all.toStdString();
    // With the upper bound gone, no "less than" comparison may remain; the two conditions left,
    // ">0" and ">20", both use "greater than".
    EXPECT_FALSE(all.contains(QStringLiteral(") <"))) << all.toStdString();
}

TEST(AdvancedSearchStatements, RefusalsOfTheDiagnosisPages)
{
    // A search needs both a diagnosis and a readable number. Compare "two", refused here, with "0"
    // and "-3", which are numbers and are raised to 1.
    EXPECT_EQ(onePage(count(0, 1, "2", "65", ""), TStatementForm::SQLite).refusal,
              TBuildRefusal::MissingDiagnosisOrNumber);
    EXPECT_EQ(onePage(count(0, 1, "", "65", "D"), TStatementForm::SQLite).refusal,
              TBuildRefusal::MissingDiagnosisOrNumber);
    EXPECT_EQ(onePage(count(0, 1, "two", "65", "D"), TStatementForm::SQLite).refusal,
              TBuildRefusal::MissingDiagnosisOrNumber);

    // Two diagnoses are checked on their own page, not on the first.
    TSearchPages pages;
    // The first page stays empty on purpose: if page index 1 looked at it, the build would be
    // refused for a missing diagnosis.
    pages.twoA = count(1, 0, "1", "65", "A");
    pages.twoB = count(2, 1, "2", "30", "B");
    const TBuildResult two = buildQuery(1, pages, asfSearch, on(TStatementForm::SQLite));
    ASSERT_TRUE(two.ok());
    // Placeholder numbers run on across both halves, so the order of the params must follow the
    // order in which the conditions are written: A is :param0 and B is :param1.
    EXPECT_EQ(two.statement.params, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    const QString all = two.statement.lines.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("(Manifestations.Name=:param1)"))) << all.toStdString();
    EXPECT_TRUE(two.statement.lines.contains(QStringLiteral(" AND ")));
    pages.twoB.diagnosis.clear();
    EXPECT_EQ(buildQuery(1, pages, asfSearch, on(TStatementForm::SQLite)).refusal,
              TBuildRefusal::MissingDiagnosisOrNumber);
    // B is made complete again first, so that the missing number of A is the sole reason for the
    // next refusal.
    pages.twoB.diagnosis = QStringLiteral("B");
    pages.twoA.number.clear();
    EXPECT_EQ(buildQuery(1, pages, asfSearch, on(TStatementForm::SQLite)).refusal,
              TBuildRefusal::MissingDiagnosisOrNumber);
}

TEST(AdvancedSearchStatements, ApostrophesAreBoundNeverWritten)
{
    // The value must reach the params unchanged, with its apostrophes not doubled, since a bound
    // value is not parsed as SQL.
    for (const TStatementForm form : kForms) {
        const TBuildResult r = onePage(count(0, 0, "1", "65", "O'Brien's disease"), form);
        EXPECT_FALSE(r.statement.lines.join(u'\n').contains(QStringLiteral("O'Brien")));
        EXPECT_EQ(r.statement.params, QStringList{QStringLiteral("O'Brien's disease")});
    }
}

TEST(AdvancedSearchStatements, HeadsByRunType)
{
    for (const TStatementForm form : kForms) {
        const QStringList search = onePage(count(0, 0, "1", "65", "D"), form).statement.lines;
        EXPECT_TRUE(search.contains(
            QStringLiteral("FROM Pedigrees LEFT JOIN users ON Pedigrees.Author=users.userID ")));
        // Search statements have a fixed head: the author column is the line at index 3 and the
        // conditions start at index 5. Adding or removing a head line means adjusting both
        // positions.
        EXPECT_EQ(search.at(5), QStringLiteral("WHERE "));
        const QString author = search.at(3);
        // The LEFT JOIN leaves users.Name null when no user matches, and the column then shows the
        // raw Pedigrees.Author. Access gets IIf for this where the other forms get COALESCE.
        if (form == TStatementForm::Access)
            EXPECT_TRUE(author.endsWith(QStringLiteral(
                "IIf(users.Name Is Null, Pedigrees.Author, users.Name) AS Author ")));
        else
            EXPECT_TRUE(author.endsWith(
                QStringLiteral("COALESCE(users.Name, Pedigrees.Author) AS Author ")));
        // For editing, the columns, the table and the WHERE share the first line, and that line
        // does not join the users table.
        const QStringList edit =
            onePage(count(0, 0, "1", "65", "D"), form, asfEdit).statement.lines;
        EXPECT_TRUE(
            edit.first().startsWith(QStringLiteral("SELECT UserPedigreeID, PedigreeName, ")));
        EXPECT_TRUE(edit.first().endsWith(QStringLiteral("IsInUse FROM Pedigrees WHERE ")));
    }
}

// ---- pedigree characteristics ----

TEST(AdvancedSearchStatements, GroupsAsBitsOnEachEngine)
{
    struct Case
    {
        TStatementForm form;
        QList<int> groups;
        QStringList params;
        const char *firstLine;
    };
    // Groups are stored as bits of one number. Most forms bind the mask, so group 3 becomes 8 and
    // group 31 becomes 2147483648, which no longer fits a signed 32-bit integer. Access binds the
    // group number itself and shifts by whole division: membership 9 with group 3 gives 9\8 = 1,
    // and 1 MOD 2 = 1, so the bit is set.
    const Case cases[] = {
        {TStatementForm::SqlServer,
         {0, 3},
         {"1", "8"},
         "   ((Pedigrees.GroupMembership & :param0)<>0) "},
        {TStatementForm::Access,
         {0, 3},
         {"0", "3"},
         " (([Pedigrees.GroupMembership]\\2^:param0) MOD 2 = 1) "},
        {TStatementForm::SQLite,
         {31},
         {"2147483648"},
         "   ((Pedigrees.GroupMembership & :param0)<>0) "},
        {TStatementForm::MariaDb,
         {3, 31},
         {"8", "2147483648"},
         "   ((Pedigrees.GroupMembership & :param0)<>0) "},
    };
    for (const Case &c : cases) {
        const TBuildResult r = pedigreePage(
            [&](TPedigreeFieldValues &v) {
                v.field = 8;
                v.groups = c.groups;
            },
            c.form);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.statement.params, c.params);
        // Looks up the bare "WHERE " line instead of a fixed index, so the check does not depend
        // on the length of the head. Each chosen group takes a line of its own, and the second one
        // starts with " OR " because membership of either group is enough.
        const qsizetype where = r.statement.lines.indexOf(QStringLiteral("WHERE "));
        EXPECT_EQ(r.statement.lines.at(where + 1), QLatin1String(c.firstLine));
        if (c.groups.size() > 1) {
            EXPECT_TRUE(r.statement.lines.at(where + 2).startsWith(QStringLiteral(" OR ")));
        }
    }
    // No chosen group would leave the WHERE without a condition, so the build is refused.
    const TBuildResult none =
        pedigreePage([](TPedigreeFieldValues &v) { v.field = 8; }, TStatementForm::SQLite);
    EXPECT_EQ(none.refusal, TBuildRefusal::NoGroupChosen);
}

TEST(AdvancedSearchStatements, ContentsOfTextAndSize)
{
    // Field 10 is the pedigree size, which reads size1 and size2; the "99" in text1 must not show
    // up anywhere. Contents 1 is a range that includes both ends, and the numbers are bound as
    // text.
    const TBuildResult range = pedigreePage(
        [](TPedigreeFieldValues &v) {
            v.field = 10;
            v.contents = 1;
            v.size1 = 2;
            v.size2 = 10;
            v.text1 = QStringLiteral("99");
        },
        TStatementForm::Access);
    EXPECT_TRUE(range.statement.lines.contains(QStringLiteral(
        "   (Pedigrees.PedigreeSize>=:param0) AND (Pedigrees.PedigreeSize<=:param1) ")));
    EXPECT_EQ(range.statement.params, (QStringList{QStringLiteral("2"), QStringLiteral("10")}));

    // Contents 4 means "contains". The percent signs belong to the bound value, not to the
    // statement, so "Smi" is bound as "%Smi%".
    const TBuildResult like = pedigreePage(
        [](TPedigreeFieldValues &v) {
            v.field = 1;
            v.contents = 4;
            v.text1 = QStringLiteral("Smi");
        },
        TStatementForm::SQLite);
    EXPECT_TRUE(
        like.statement.lines.contains(QStringLiteral("   Pedigrees.PedigreeName LIKE :param0 ")));
    EXPECT_EQ(like.statement.params, QStringList{QStringLiteral("%Smi%")});

    // Indexed by the contents choice: equal, range, less than, greater than. Only the range uses
    // text2, so the other choices must bind a single value although "z" is filled in every time.
    const char *contents[] = {"   Pedigrees.Author=:param0 ",
                              "   (Pedigrees.Author>=:param0) AND (Pedigrees.Author<=:param1) ",
                              "   Pedigrees.Author<:param0 ",
                              "   Pedigrees.Author>:param0 "};
    for (int choice = 0; choice < 4; ++choice) {
        const TBuildResult r = pedigreePage(
            [&](TPedigreeFieldValues &v) {
                v.field = 4;
                v.contents = choice;
                v.text1 = QStringLiteral("a'b");
                v.text2 = QStringLiteral("z");
            },
            TStatementForm::MariaDb);
        EXPECT_TRUE(r.statement.lines.contains(QLatin1String(contents[choice]))) << choice;
        EXPECT_EQ(r.statement.params.size(), choice == 1 ? 2 : 1);
        EXPECT_EQ(r.statement.params.first(), QStringLiteral("a'b"));
    }
}

TEST(AdvancedSearchStatements, TruthValuesMatchStoredFlags)
{
    struct Case
    {
        TStatementForm form;
        bool truth;
        const char *line;
    };
    // True is tested as "not zero", so a flag stored as 1 or as -1 matches alike. False has to
    // name null explicitly, because comparing null with 0 yields null and would drop rows whose
    // flag was never set.
    const Case cases[] = {
        {TStatementForm::SQLite, true, "   (Pedigrees.IsLocked<>0) "},
        {TStatementForm::SQLite, false, "   (COALESCE(Pedigrees.IsLocked, 0)=0) "},
        {TStatementForm::MariaDb, false, "   (COALESCE(Pedigrees.IsLocked, 0)=0) "},
        {TStatementForm::Access,
         false,
         "   ((Pedigrees.IsLocked=0) OR (Pedigrees.IsLocked Is Null)) "},
        {TStatementForm::Access, true, "   (Pedigrees.IsLocked<>0) "},
    };
    for (const Case &c : cases) {
        const TBuildResult r = pedigreePage(
            [&](TPedigreeFieldValues &v) {
                v.field = 11;
                v.truth1 = c.truth;
            },
            c.form);
        EXPECT_TRUE(r.statement.lines.contains(QLatin1String(c.line))) << text(r.statement.lines);
        EXPECT_TRUE(r.statement.params.isEmpty());
    }
}

TEST(AdvancedSearchStatements, DatesInEachStoredOrder)
{
    const QDate from(2020, 6, 1);
    const QDate to(2020, 12, 31);
    struct Case
    {
        TStatementForm form;
        eDateTypes order;
        int contents;
        const char *columnStart; // how the line compares the column
        QStringList params;
    };
    // Values are bound as year, month, day without separators, so 1 June 2020 is "20200601" and
    // text order equals date order. With dtStandard the column is compared as it is; for the UK
    // and USA orders it is first rearranged into that form, even for a plain "equal".
    const Case cases[] = {
        {TStatementForm::SQLite, dtStandard, 3, "   Pedigrees.DateCreated>", {"20200601"}},
        {TStatementForm::SQLite, dtStandard, 0, "   Pedigrees.DateCreated=", {"20200601"}},
        {TStatementForm::SQLite, dtUK, 0, "   (substr(", {"20200601"}},
        {TStatementForm::SQLite, dtUK, 3, "   (substr(", {"20200601"}},
        {TStatementForm::MariaDb,
         dtUSA,
         1,
         "   (CONCAT(LEFT(SUBSTRING_INDEX(",
         {"20200601", "20201231"}},
        {TStatementForm::Access,
         dtStandard,
         1,
         "   (Pedigrees.DateCreated>=",
         {"20200601", "20201231"}},
        {TStatementForm::SqlServer, dtStandard, 2, "   Pedigrees.DateCreated<", {"20200601"}},
    };
    for (const Case &c : cases) {
        // The trace number holds both settings: the tens are the date order and the last digit is
        // the contents choice.
        SCOPED_TRACE(int(c.order) * 10 + c.contents);
        const TBuildResult r = pedigreePage(
            [&](TPedigreeFieldValues &v) {
                v.field = 2;
                v.contents = c.contents;
                // Both dates are set in every case; the second may appear in the params only for
                // contents 1, the range.
                v.date1 = from;
                v.date2 = to;
            },
            c.form,
            c.order);
        const qsizetype where = r.statement.lines.indexOf(QStringLiteral("WHERE "));
        EXPECT_TRUE(r.statement.lines.at(where + 1).startsWith(QLatin1String(c.columnStart)))
            << text(r.statement.lines);
        EXPECT_EQ(r.statement.params, c.params);
    }
}

TEST(AdvancedSearchStatements, StampsAreUtcOfWholeLocalDays)
{
    // The expected stamps are computed in the time zone of the machine, so the test holds wherever
    // it runs. In a zone one hour ahead of UTC, 14 March would run from 2026-03-13 23:00:00 to
    // 2026-03-14 22:59:59.
    const QDate day(2026, 3, 14);
    const QString start = day.startOfDay().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString end = day.endOfDay().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString nextEnd =
        day.addDays(2).endOfDay().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    struct Case
    {
        int contents;
        QStringList params;
        const char *line;
    };
    // "Equal to a day" turns into a range over that whole day, since a stamp also has a time.
    // "Before" uses the start of the day and "after" its end, so neither includes the day itself.
    // A range runs to the end of its second day, here 16 March.
    const Case cases[] = {
        {0,
         {start, end},
         "   (Pedigrees.LockDateTime>=:param0) AND (Pedigrees.LockDateTime<=:param1) "},
        {1,
         {start, nextEnd},
         "   (Pedigrees.LockDateTime>=:param0) AND (Pedigrees.LockDateTime<=:param1) "},
        {2, {start}, "   Pedigrees.LockDateTime<:param0 "},
        {3, {end}, "   Pedigrees.LockDateTime>:param0 "},
    };
    for (const Case &c : cases) {
        const TBuildResult r = pedigreePage(
            [&](TPedigreeFieldValues &v) {
                v.field = 13;
                v.contents = c.contents;
                v.date1 = day;
                v.date2 = day.addDays(2);
            },
            TStatementForm::SQLite);
        EXPECT_TRUE(r.statement.lines.contains(QLatin1String(c.line))) << text(r.statement.lines);
        EXPECT_EQ(r.statement.params, c.params) << c.contents;
    }
}

// ---- test results, select all, the guard ----

TEST(AdvancedSearchStatements, TestResultsInEachForm)
{
    // Choice 1 limits the statement to the named tests. Each name gets its own placeholder, and
    // the params keep the order of chosenTests.
    TTestResultsValues tests;
    tests.testsChoice = 1;
    tests.chosenTests = {QStringLiteral("BRCA1"), QStringLiteral("O'Neil panel")};
    struct Case
    {
        TStatementForm form;
        const char *age;
        const char *result;
    };
    const Case cases[] = {
        {TStatementForm::Access,
         "Individuals.Age MOD 256 AS Age",
         "IIf([TestKinds]![TestKindID]=2,"},
        {TStatementForm::SqlServer,
         "Individuals.Age % 256 AS Age",
         "CAST(IndividualTestResults.TestResult AS nvarchar)"},
        {TStatementForm::SQLite,
         "Individuals.Age % 256 AS Age",
         "CAST(IndividualTestResults.TestResult AS TEXT)"},
        {TStatementForm::MariaDb,
         "Individuals.Age % 256 AS Age",
         "CAST(IndividualTestResults.TestResult AS CHAR)"},
    };
    for (const Case &c : cases) {
        const TBuiltStatement s = buildTestResultsQuery(tests, on(c.form));
        const QString all = s.lines.join(u'\n');
        EXPECT_TRUE(all.contains(QLatin1String(c.age))) << all.toStdString();
        EXPECT_TRUE(all.contains(QLatin1String(c.result))) << all.toStdString();
        EXPECT_TRUE(s.lines.contains(
            QStringLiteral("WHERE (Tests.Name=:param0) OR (Tests.Name=:param1) ")));
        EXPECT_EQ(s.params, tests.chosenTests);
        EXPECT_EQ(s.lines.last(),
                  QStringLiteral("ORDER BY Pedigrees.UserPedigreeID, Individuals.Surname, "
                                 "Individuals.Forenames, Tests.Name;"));
    }
    // Choice 0 means any test. The names are still filled in but must be ignored, and the place of
    // the WHERE line stays as an empty line before the ORDER BY.
    tests.testsChoice = 0;
    const TBuiltStatement any = buildTestResultsQuery(tests, on(TStatementForm::SQLite));
    EXPECT_EQ(any.lines.at(any.lines.size() - 2), QString());
    EXPECT_TRUE(any.params.isEmpty());
}

TEST(AdvancedSearchStatements, SelectAllPedigrees)
{
    // The search list renames columns with AS, while the edit list keeps the names of the table;
    // no " AS " may appear in it.
    const QStringList search = selectAllPedigreesStatement(asfSearch);
    ASSERT_EQ(search.size(), 2);
    EXPECT_TRUE(search.first().contains(QStringLiteral("GroupMembership AS Groups")));
    EXPECT_TRUE(search.first().contains(
        QStringLiteral("CheckedOutDate AS CO_Date, CheckedOutBy AS CO_By")));
    EXPECT_EQ(search.last(), QStringLiteral("ORDER BY UserPedigreeID;"));
    const QStringList edit = selectAllPedigreesStatement(asfEdit);
    EXPECT_FALSE(edit.first().contains(QStringLiteral(" AS ")));
    EXPECT_TRUE(edit.first().endsWith(QStringLiteral("FROM Pedigrees ")));
}

// Typed SQL passes only as one statement whose first word is SELECT, in any case and with no
// blanks before it. Two checks work side by side: one looks for words such as delete and update
// between blanks, even inside quotes, and the other looks for INTO or for text after a semicolon,
// and does skip quotes and comments.
TEST(AdvancedSearchGuard, OnlyOneSelectRuns)
{
    struct Case
    {
        QStringList memo;
        bool accepted;
    };
    const Case cases[] = {
        {{"select * from Pedigrees"}, true},
        // The words are found between blanks, quoted or not.
        {{"SELECT *", "FROM Pedigrees", "WHERE Name='x delete y';"}, false},
        {{"SELECT *", "FROM Pedigrees", "WHERE Name='x;delete';"}, true},
        {{"SELECT * FROM Pedigrees", "delete"}, false},
        {{"SELECT * FROM Pedigrees WHERE x=1 DELETE"}, false},
        {{"SELECT * FROM Pedigrees WHERE delete;"}, true},
        {{"SELECT * FROM Pedigrees Update"}, false},
        {{"SELECT 1; DROP TABLE Pedigrees"}, false},
        {{"SELECT 1;", "DROP TABLE Pedigrees"}, false},
        {{"SELECT 1;  ", "  "}, true},
        {{"SELECT 1 -- ; DROP TABLE Pedigrees", "FROM Pedigrees"}, true},
        {{"SELECT 1 /* ; DROP TABLE x */ FROM Pedigrees"}, true},
        {{"SELECT 1 /*! ; DROP TABLE x */ FROM Pedigrees"}, false},
        {{"SELECT 1--1; DROP TABLE x"}, false},
        {{"SELECT 'a;b', \"c;d\" FROM Pedigrees"}, true},
        {{"SELECT 'it''s; fine' FROM Pedigrees"}, true},
        {{"SELECT * INTO Copy FROM Pedigrees"}, false},
        {{"SELECT *", "into Copy", "FROM Pedigrees"}, false},
        {{"SELECT 'into', Into1, `INTO` FROM Pedigrees"}, true},
        {{"  SELECT 1"}, false},
        {{"WITH x AS (SELECT 1) SELECT * FROM x"}, false},
        {{}, false},
    };
    for (const Case &c : cases) {
        TSearchPages pages;
        // Page index 3 takes the lines typed by the user; the other pages stay empty and play no
        // part.
        pages.generalSql = c.memo;
        const TBuildResult r = buildQuery(3, pages, asfReport, on(TStatementForm::SQLite));
        EXPECT_EQ(r.ok(), c.accepted) << text(c.memo);
        if (!c.accepted) {
            EXPECT_EQ(r.refusal, TBuildRefusal::GeneralSqlRefused);
        }
    }
}

TEST(AdvancedSearchGuard, KeepsLongLinesAndTheValuesMoved)
{
    TSearchPages pages;
    // Lines that are empty or hold only blanks are dropped, while the others stay as typed,
    // including the blank after ":param0 ".
    pages.generalSql = {QStringLiteral("SELECT *"),
                        QStringLiteral(""),
                        QStringLiteral("  "),
                        QStringLiteral("FROM Pedigrees"),
                        QStringLiteral("WHERE x=:param0 ")};
    // Typed SQL may contain placeholders whose values came from elsewhere, so the caller hands
    // those values in and they must come back unchanged.
    const QStringList kept{QStringLiteral("v")};
    const TBuildResult r = buildQuery(3, pages, asfReport, on(TStatementForm::SQLite), kept);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.statement.lines,
              (QStringList{QStringLiteral("SELECT *"),
                           QStringLiteral("FROM Pedigrees"),
                           QStringLiteral("WHERE x=:param0 ")}));
    EXPECT_EQ(r.statement.params, kept);
    // Other kinds start from no values.
    pages.one = count(0, 0, "1", "65", "D");
    EXPECT_EQ(buildQuery(0, pages, asfSearch, on(TStatementForm::SQLite), kept).statement.params,
              QStringList{QStringLiteral("D")});
}

TEST(AdvancedSearchGuard, ContainsWordSplitsOnBlanksOnly)
{
    // Case is ignored, but punctuation stays part of a word: the first line splits into "SELECT",
    // "a,", "Delete", "FROM" and "t". That is why "a" is not found and "a," is, and why "x;update"
    // does not contain "update".
    const QStringList lines{QStringLiteral("SELECT a,   Delete  FROM t"),
                            QStringLiteral("x;update")};
    EXPECT_TRUE(containsWord(lines, QStringLiteral("DELETE")));
    EXPECT_FALSE(containsWord(lines, QStringLiteral("update")));
    EXPECT_FALSE(containsWord(lines, QStringLiteral("a")));
    EXPECT_TRUE(containsWord(lines, QStringLiteral("a,")));
}

// ---- texts ----

TEST(AdvancedSearchTexts, SubHeadings)
{
    TSearchPages pages;
    // Headings number the pages from 1 where buildQuery counts from 0, so heading 1 reads
    // pages.one and heading 3 reads pages.pedigree.
    pages.one = count(2, 3, "1", "20", "Qz");
    pages.one.upperAge = QStringLiteral("40");
    pages.twoA = count(1, 1, "1", "50", "A");
    pages.twoB = count(0, 0, "3", "65", "B");
    pages.pedigree.field = 10;
    pages.pedigree.contents = 1;
    pages.pedigree.size1 = 2;
    pages.pedigree.size2 = 10;
    pages.tests.testsChoice = 1;
    pages.tests.chosenTests = {QStringLiteral("T1"), QStringLiteral("T2")};
    EXPECT_EQ(searchSubHeading(1, pages).toStdString(),
              "Search for families containing at least 1 female(s) who had a diagnosis of Qz\r\n"
              "and who was diagnosed aged between 20 and 40");
    // The number also decides the grammar: 1 gives "was diagnosed", 2 gives "were diagnosed".
    // Upper age 40 is still set, but age type 1 must ignore it.
    pages.one.number = QStringLiteral("2");
    pages.one.ageType = 1;
    EXPECT_TRUE(searchSubHeading(1, pages).endsWith(
        QStringLiteral("and who were diagnosed before the age of 20")));
    // Sex 1 reads "males" and sex 0 "individuals". B holds the age 65, yet age type 0 gives "at
    // any age".
    EXPECT_EQ(searchSubHeading(2, pages).toStdString(),
              "Search for families containing males with a diagnosis of A\r\n"
              "with at least 1 person diagnosed before 50\r\n"
              "and containing individuals with a diagnosis of B\r\n"
              "with at least 3 persons diagnosed at any age");
    EXPECT_EQ(
        searchSubHeading(3, pages).toStdString(),
        "Search for families with contents of the field PedigreeSize ranges from \"2\" to \"10\"");
    EXPECT_EQ(searchSubHeading(4, pages), searchSubHeading(6, pages));
    EXPECT_EQ(searchSubHeading(4, pages).toStdString(),
              "Search for individuals who have been tested for the following tests: T1, T2");

    pages.pedigree.field = 8;
    // Each text starts with the group number and some blanks. The heading drops just that prefix;
    // the blanks inside and at the end of the rest are kept.
    pages.pedigree.groupTexts = {QStringLiteral("0   Clinic    Main clinic"),
                                 QStringLiteral("3   Research  ")};
    EXPECT_EQ(searchSubHeading(3, pages).toStdString(),
              "Search for families with contents of the field GroupMembership Includes "
              "\"Clinic    Main clinic\" or \"Research  \"");
    // A true flag is shown as "-1" in the heading, although the statement itself tests for "not
    // zero".
    pages.pedigree.field = 14;
    pages.pedigree.contents = 0;
    pages.pedigree.truth1 = true;
    EXPECT_TRUE(searchSubHeading(3, pages).endsWith(QStringLiteral("CheckedOut equal to \"-1\"")));
}

TEST(AdvancedSearchTexts, ClipboardExpressionsPerEngine)
{
    struct Case
    {
        const char *table;
        const char *field;
        TStatementForm form;
        const char *expected;
    };
    // Known columns get an expression and an alias, found whatever the case of the names, and the
    // output keeps the spelling given. Dates are cut before the first "{": for "1950{x" the
    // position is 5, so 4 characters remain, and a text without "{" is returned whole. The table
    // counts as well as the field, so Pedigrees.Age gets no "% 256".
    const Case cases[] = {
        {"Individuals", "Age", TStatementForm::Access, "Individuals.Age MOD 256 AS CurrentAge"},
        {"Individuals", "Age", TStatementForm::SQLite, "Individuals.Age % 256 AS CurrentAge"},
        {"individualsymbols",
         "ageofonset2",
         TStatementForm::MariaDb,
         "individualsymbols.ageofonset2 % 256 AS AgeOnset2"},
        {"Individuals",
         "BirthDate",
         TStatementForm::Access,
         " IIf(InStr(1,Individuals.BirthDate,'{')>0,Left(Individuals.BirthDate,InStr(1,Individuals."
         "BirthDate,'{')-1),"
         "Individuals.BirthDate) AS DateOfBirth"},
        {"Individuals",
         "DeathDate",
         TStatementForm::SqlServer,
         "CASE WHEN CHARINDEX('{', Individuals.DeathDate)>0 THEN SUBSTRING(Individuals.DeathDate, "
         "1, "
         "CHARINDEX('{', Individuals.DeathDate)-1) ELSE Individuals.DeathDate END AS DateOfDeath"},
        {"Individuals",
         "BirthDate",
         TStatementForm::SQLite,
         "CASE WHEN instr(Individuals.BirthDate, '{')>0 THEN substr(Individuals.BirthDate, 1, "
         "instr(Individuals.BirthDate, '{')-1) ELSE Individuals.BirthDate END AS DateOfBirth"},
        {"IndividualManifestations",
         "DateDiagnosed2",
         TStatementForm::MariaDb,
         "CASE WHEN LOCATE('{', IndividualManifestations.DateDiagnosed2)>0 THEN "
         "SUBSTRING(IndividualManifestations.DateDiagnosed2, 1, LOCATE('{', "
         "IndividualManifestations.DateDiagnosed2)-1) ELSE IndividualManifestations.DateDiagnosed2 "
         "END AS "
         "DiagnosedDate2"},
        {"Pedigrees", "Age", TStatementForm::SQLite, "Pedigrees.Age"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fieldClipboardExpression(QLatin1String(c.table), QLatin1String(c.field), c.form)
                      .toStdString(),
                  c.expected);
    EXPECT_EQ(linkClipboardText(QStringLiteral("Pedigrees"),
                                TTableLink{QStringLiteral("Individuals"),
                                           QStringLiteral("PedigreeID"),
                                           QStringLiteral("PedigreeID")})
                  .toStdString(),
              "Pedigrees LEFT JOIN Individuals ON Pedigrees.PedigreeID=Individuals.PedigreeID");
}

TEST(AdvancedSearchTexts, StatementFilesAreTheUsersOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The root is shared by the whole process, so the old value is kept for the end of the test.
    const QString former = folders::folderRoot();
    folders::setFolderRoot(dir.path());
    TBuiltStatement s;
    s.lines = {QStringLiteral("SELECT 1"), QStringLiteral("FROM t")};
    s.params = {QStringLiteral("O'Brien")};
    ASSERT_TRUE(writeStatementFiles(s));
    // A second, shorter statement shows that the files are replaced, not appended to. The params
    // are left as they were, so params.txt must hold the same single value after both writes.
    s.lines = {QStringLiteral("SELECT 2")};
    ASSERT_TRUE(writeStatementFiles(s));
    const QString folder = folders::perUserDataFolder();
    for (const char *name : {"sql.txt", "params.txt"}) {
        // The name is added without a separator, so the folder path has to end with one.
        QFile file(folder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // The files can hold names and other search values, so group and others may neither read
        // nor write them.
        EXPECT_EQ(file.permissions()
                      & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                         | QFileDevice::WriteOther),
                  QFileDevice::Permissions())
            << name;
        EXPECT_EQ(QString::fromUtf8(file.readAll()),
                  QLatin1String(name) == QLatin1String("sql.txt") ? QStringLiteral("SELECT 2\n")
                                                                  : QStringLiteral("O'Brien\n"));
    }
    // Nothing may be written to the temp folder shared by all users. An older sql.txt there is
    // tolerated; only one changed within the last five seconds fails the test.
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/sql.txt"))
                 && QFileInfo(QDir::tempPath() + QStringLiteral("/sql.txt")).lastModified()
                        > QDateTime::currentDateTime().addSecs(-5));
    // This has to come before dir goes out of scope, because QTemporaryDir then deletes the folder
    // the root points to.
    folders::setFolderRoot(former);
}
