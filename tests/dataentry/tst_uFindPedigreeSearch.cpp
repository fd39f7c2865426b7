/*
 * Checks the search code without a dialog or a database, from criteria to statement, bound values,
 * column widths and the search kept for repeating. The parts meet in the layout number: numCol of
 * a built statement is the number that findLayout and the width functions take, and it is kept
 * with the previous search. Values travel beside the text as "paramN=value" strings until
 * boundFindValues turns them into a list by position. A TMemIniFile plays the settings file, where
 * list entries and statement lines end in the mark ¬. The shared previous search and the time zone
 * are replaced through local objects.
 */
#include "TEnvironmentOverride.h"
#include "dataentry/uFindPedigreeSearch.h"
#include "foundation/uIniFile.h"
#include "foundation/uScopedInstance.h"

#include "foundation/uDateDisplay.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QDate kToday(2026, 12, 13);

// A birth date equal to today stands for none given, so a case that leaves it alone gets no date
// window. fill runs last and may replace either date.
TFindCriteria criteria(std::function<void(TFindCriteria &)> fill)
{
    TFindCriteria c;
    c.today = kToday;
    c.birthDate = kToday;
    fill(c);
    return c;
}

// With dbtMSAccess, indexed true is the embedded engine of the cases below and false is Access
// itself. Version 1.42 has the check-out columns, 1.20 has not.
TFindTarget target(eDBTypes kind, bool indexed, const char *version = "1.42", bool network = false)
{
    TFindTarget t;
    t.dialect = &TSqlDialect::ofKind(kind);
    t.indexedEngine = indexed;
    t.dbVersion = QString::fromLatin1(version);
    t.runningFromNetwork = network;
    return t;
}

// ---- statements ----

TEST(FindPedigreeStatement, aPedigreeSearchOnAccessIsThePlainText)
{
    const TFindStatement s = buildFindStatement(
        criteria([](TFindCriteria &c) { c.pedigreeNumber = QStringLiteral("12"); }),
        target(dbtMSAccess, false));
    EXPECT_FALSE(s.selective);
    EXPECT_EQ(s.numCol, 11);
    // The lines before the last end in a blank, which keeps the words apart when they are joined
    // into one statement.
    EXPECT_EQ(s.lines,
              QStringList({QStringLiteral("SELECT Pedigrees.UserPedigreeID, Pedigrees.PedigreeName, "
                                          "Pedigrees.IsInUse AS Locked, Pedigrees.LockedBy, "
                                          "Pedigrees.LockDateTime AS Lock_Time, "),
                           QStringLiteral("Pedigrees.CheckedOut, Pedigrees.CheckedOutBy, "
                                          "Pedigrees.CheckedOutDate, "),
                           QStringLiteral("Pedigrees.GroupMembership, Pedigrees.PedigreeSize, "),
                           QStringLiteral("Pedigrees.Author FROM Pedigrees "),
                           QStringLiteral("WHERE (Pedigrees.UserPedigreeID LIKE :param0 ) "),
                           QStringLiteral("ORDER BY Pedigrees.UserPedigreeID;")}));
    // The typed 12 becomes a prefix pattern and travels beside the text under its marker's name.
    EXPECT_EQ(s.params, QStringList{QStringLiteral("param0=12%")});
}

TEST(FindPedigreeStatement, theDiagnosisSearchKeepsThePartTextOnAccessAndSqlServer)
{
    // The ID is what gets bound: the result carries param7=42, and the text Marfan appears in
    // neither the lines compared nor the values.
    const TFindCriteria c = criteria([](TFindCriteria &c) {
        c.diagnosisText = QStringLiteral("Marfan");
        c.diagnosisID = 42;
    });
    const TFindStatement server = buildFindStatement(c, target(dbtSQLServer, false));
    EXPECT_EQ(server.numCol, 17);
    // The comparison is case-sensitive, so odd spellings such as lEFT JOIN are pinned too. The
    // first three lines are passed over.
    EXPECT_EQ(server.lines.mid(3),
              QStringList({QStringLiteral("users.Name AS Author, "),
                           QStringLiteral("Manifestations.Name, Pedigrees.GroupMembership, "
                                          "Individuals.IDNum "),
                           QStringLiteral("FROM Manifestations LEFT JOIN ((Pedigrees lEFT JOIN "),
                           QStringLiteral("(Individuals LEFT JOIN IndividualManifestations ON "),
                           QStringLiteral("Individuals.InternalIndividualID = "),
                           QStringLiteral("IndividualManifestations.InternalIndividualID) ON "),
                           QStringLiteral("Pedigrees.PedigreeID = Individuals.PedigreeID) "),
                           QStringLiteral("LEFT JOIN Users ON Pedigrees.Author = Users.UserID) "),
                           QStringLiteral("ON Manifestations.ManifestationID = "),
                           QStringLiteral("IndividualManifestations.ManifestationID "),
                           QStringLiteral("WHERE NOT((Surname IS NULL) AND (Forenames IS NULL)) "),
                           QStringLiteral("AND (IndividualManifestations.ManifestationID=:param7) "),
                           QStringLiteral("ORDER BY Individuals.Surname, Individuals.Forenames;")}));
    EXPECT_EQ(server.params, QStringList{QStringLiteral("param7=42")});
    const TFindStatement access = buildFindStatement(c, target(dbtMSAccess, false));
    EXPECT_TRUE(access.lines.contains(QStringLiteral(") ")));
    EXPECT_TRUE(access.lines.contains(QStringLiteral("Pedigrees.Author, ")));
}

// Criteria x database kind x version x network: the layout, the lines that tell and the values.
TEST(FindPedigreeStatement, criteriaKindVersionAndNetworkGiveLayoutLinesAndValues)
{
    const QString checkOut =
        QStringLiteral("Pedigrees.CheckedOut, Pedigrees.CheckedOutBy, Pedigrees.CheckedOutDate, ");
    const QString usersName = QStringLiteral("users.Name AS Author, ");
    const QString plainAuthor = QStringLiteral("Pedigrees.Author, ");
    struct Case
    {
        const char *name;
        TFindCriteria criteria;
        TFindTarget target;
        int numCol;
        bool selective;
        QStringList present;
        QStringList absent;
        QStringList params;
    };
    // The layout number follows from the criteria and the version: 11 for pedigrees, 16 for
    // individuals, 17 with a diagnosis filled in. At 1.20 the three check-out columns fall away,
    // giving 8 and 13.
    const Case cases[] = {
        {"every pedigree, embedded: no users join",
         criteria([](TFindCriteria &) {}),
         target(dbtMSAccess, true),
         11,
         false,
         {QStringLiteral("Pedigrees.Author FROM Pedigrees ")},
         {QStringLiteral("WHERE (Pedigrees.UserPedigreeID LIKE :param0 ) ")},
         {}},
        {"every pedigree from a network drive: the users join",
         criteria([](TFindCriteria &) {}),
         target(dbtMSAccess, true, "1.42", true),
         11,
         false,
         {QStringLiteral("users.Name AS Author FROM Pedigrees LEFT JOIN Users ON "
                         "Pedigrees.Author = Users.UserID ")},
         {},
         {}},
        {"every pedigree at 1.20: no check-out columns",
         criteria([](TFindCriteria &) {}),
         target(dbtMySql, true, "1.20"),
         8,
         false,
         {},
         {checkOut},
         {}},
        {"a one-character health number alone is a pedigree search",
         criteria([](TFindCriteria &c) { c.healthNumber = QStringLiteral(" 7 "); }),
         target(dbtMySql, true),
         11,
         false,
         {},
         {QStringLiteral("AND (Individuals.HealthNumber LIKE :param6) ")},
         {}},
        {"with a surname the one-character health number is the condition",
         criteria([](TFindCriteria &c) {
             // The blanks are trimmed before the length counts: " 7 " is one character and is
             // bound as 7%. Alone it is too short to make a search for individuals; beside a
             // surname it is used.
             c.healthNumber = QStringLiteral(" 7 ");
             c.surname = QStringLiteral("O'Brien");
         }),
         target(dbtMySql, true),
         16,
         true,
         {QStringLiteral("AND (Individuals.HealthNumber LIKE :param6) "),
          QStringLiteral("AND (Surname LIKE :param1 ) "),
          usersName,
          QStringLiteral("FROM Individuals INNER JOIN Pedigrees ON ")},
         {},
         {QStringLiteral("param1=O'Brien%"), QStringLiteral("param6=7%")}},
        {"health number, diagnosis and identifier: only the health number",
         criteria([](TFindCriteria &c) {
             // One of these three conditions is used, the health number before the diagnosis
             // before the identifier. The diagnosis still widens the layout to 17 although its
             // condition is dropped.
             c.healthNumber = QStringLiteral("AB12");
             c.diagnosisText = QStringLiteral("x");
             c.diagnosisID = 3;
             c.userIdentifier = QStringLiteral("U");
         }),
         target(dbtSQLServer, false),
         17,
         true,
         {QStringLiteral("AND (Individuals.HealthNumber LIKE :param6) ")},
         {QStringLiteral("AND (IndividualManifestations.ManifestationID=:param7) "),
          QStringLiteral("AND (Individuals.UserIndividualID LIKE :param5) ")},
         {QStringLiteral("param6=AB12%")}},
        {"diagnosis before identifier, inner joins on an indexed engine",
         criteria([](TFindCriteria &c) {
             c.diagnosisText = QStringLiteral("x");
             c.diagnosisID = 3;
             c.userIdentifier = QStringLiteral("U");
         }),
         target(dbtMSAccess, true),
         17,
         true,
         {QStringLiteral("AND (IndividualManifestations.ManifestationID=:param7) "),
          QStringLiteral("FROM Individuals INNER JOIN IndividualManifestations ON "),
          plainAuthor},
         {QStringLiteral("AND (Individuals.UserIndividualID LIKE :param5) ")},
         {QStringLiteral("param7=3")}},
        {"an identifier alone at 1.20",
         criteria([](TFindCriteria &c) { c.userIdentifier = QStringLiteral("U-1"); }),
         target(dbtSQLServer, false, "1.20"),
         13,
         true,
         {QStringLiteral("AND (Individuals.UserIndividualID LIKE :param5) "),
          QStringLiteral("FROM (Pedigrees LEFT JOIN Individuals ON ")},
         {checkOut},
         {QStringLiteral("param5=U-1%")}},
        {"a birth date before today: the window, bound",
         criteria([](TFindCriteria &c) {
             // The window is the date less and plus the tolerance: 31 days before 15 January 1980
             // is 15 December 1979, and 31 days after is 15 February 1980. Both are bound as year,
             // month and day digits, whose text order is their date order, so Between can compare
             // them as text.
             c.birthDate = QDate(1980, 1, 15);
             c.tolerance = 31;
             // Beside an individual's field the pedigree number no longer makes a pedigree search;
             // it is one more condition.
             c.pedigreeNumber = QStringLiteral("P");
             c.forename = QStringLiteral("ann");
         }),
         target(dbtMySql, true),
         16,
         true,
         {QStringLiteral("AND ((BirthDate Is Not Null) And (BirthDate<>'') AND (BirthDate "
                         "Between :param3 And :param4))"),
          QStringLiteral("AND (Pedigrees.UserPedigreeID LIKE :param0) "),
          QStringLiteral("AND (Forenames LIKE :param2) ")},
         {},
         {QStringLiteral("param0=P%"),
          QStringLiteral("param2=ann%"),
          QStringLiteral("param3=19791215"),
          QStringLiteral("param4=19800215")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TFindStatement s = buildFindStatement(c.criteria, c.target);
        EXPECT_EQ(s.numCol, c.numCol);
        EXPECT_EQ(s.selective, c.selective);
        for (const QString &line : c.present)
            EXPECT_TRUE(s.lines.contains(line)) << line.toStdString();
        for (const QString &line : c.absent)
            EXPECT_FALSE(s.lines.contains(line)) << line.toStdString();
        EXPECT_EQ(s.params, c.params);
        // No typed value is ever written into the text.
        const QString text = s.lines.join(QLatin1Char('\n'));
        // These two texts are looked for in every case; O'Brien comes from a surname and 1979 from
        // the lower bound 19791215 worked out for the date window.
        EXPECT_FALSE(text.contains(QStringLiteral("O'Brien")));
        EXPECT_FALSE(text.contains(QStringLiteral("1979")));
    }
}

TEST(FindPedigreeStatement, aBirthDateLeftAtTodayAddsNoWindow)
{
    const TFindStatement s = buildFindStatement(
        criteria([](TFindCriteria &c) { c.surname = QStringLiteral("A"); }),
        target(dbtMySql, true));
    EXPECT_FALSE(s.lines.join(QString()).contains(QStringLiteral("BirthDate Between")));
}

TEST(FindPedigreeStatement, theDiagnosisBoxNamesItsItemRegardlessOfCase)
{
    const QList<QPair<int, QString>> items{{4, QStringLiteral("Marfan")},
                                           {9, QStringLiteral("Fabry")}};
    // The last argument is an ID already known: 4 is returned as it is, even for a text that names
    // nothing. With -1 the text must equal a whole name, case aside, so Fabr finds nothing and -1
    // comes back.
    EXPECT_EQ(findDiagnosisID(items, QStringLiteral("fABRY"), -1), 9);
    EXPECT_EQ(findDiagnosisID(items, QStringLiteral("Fabr"), -1), -1);
    EXPECT_EQ(findDiagnosisID(items, QStringLiteral("whatever"), 4), 4);
}

TEST(FindPedigreeStatement, valuesAreBoundInTheOrderTheirNamesAppear)
{
    const QString sql = QStringLiteral("WHERE a LIKE :param6 AND b BETWEEN :param3 AND :param4 "
                                       "AND c LIKE :param10 AND d = :param1");
    // The result is a list by position, filled in the order of the markers in the text: param6, 3,
    // 4, 10, 1. :param1 is also the beginning of :param10, so the marker's whole number must be
    // read. A value may hold an equals sign, so param1=x=y is split at the first one and gives
    // x=y.
    const QVariantList values = boundFindValues(
        sql,
        {QStringLiteral("param1=x=y"), QStringLiteral("param3=1"), QStringLiteral("param4=2"),
         QStringLiteral("param6=h%"), QStringLiteral("param10=ten")});
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(values[0], QVariant(QStringLiteral("h%")));
    EXPECT_EQ(values[1], QVariant(QStringLiteral("1")));
    EXPECT_EQ(values[2], QVariant(QStringLiteral("2")));
    EXPECT_EQ(values[3], QVariant(QStringLiteral("ten")));
    EXPECT_EQ(values[4], QVariant(QStringLiteral("x=y")));
    // A wizard statement repeated without its values binds NULL.
    const QVariantList none = boundFindValues(QStringLiteral("x = :param0"), {});
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none[0].isNull());
}

TEST(FindPedigreeStatement, onlyOneSelectMayBeRepeated)
{
    // The lines are judged as one text. After leading blanks it must begin with the word SELECT,
    // case aside, so SELECTION fails. One semicolon at the end is allowed, and one inside quotes
    // does not count. A second statement, a comment mark, an open quote and an empty list are
    // refused.
    const struct
    {
        QStringList lines;
        bool repeatable;
    } cases[] = {
        {{QStringLiteral("SELECT a FROM b "), QStringLiteral("ORDER BY a;")}, true},
        {{QStringLiteral("  select a FROM b WHERE c = ';'")}, true},
        {{QStringLiteral("DELETE FROM Pedigrees;")}, false},
        {{QStringLiteral("SELECT 1; DELETE FROM Pedigrees;")}, false},
        {{QStringLiteral("SELECT 1;"), QStringLiteral("DROP TABLE Users")}, false},
        {{QStringLiteral("SELECTION")}, false},
        {{QStringLiteral("SELECT 1 -- ; DROP")}, false},
        {{QStringLiteral("SELECT 'open")}, false},
        {{}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isRepeatableStatement(c.lines), c.repeatable) << c.lines.join(u'|').toStdString();
}

// ---- widths ----

TEST(FindPedigreeWidths, storedListsReadWithDefaultsForMissingBadAndShortEntries)
{
    // An entry ends with its mark, so 5¬6¬99 holds two entries and the 99 is dropped. Places not
    // filled take the defaults of the list asked for, from the same position on: the third entry
    // of fwl16 is 48. An unreadable entry gives 16, not its default, which is 88 for the second of
    // fwl11.
    const struct
    {
        const char *name;
        QString text;
        eFindWidthList list;
        QList<int> widths;
    } cases[] = {
        {"missing", QString(), fwl11, {72, 88, 48, 56, 124, 40, 56, 72, 62, 32, 88}},
        {"a bad entry reads 16",
         QStringLiteral("1¬x¬3¬4¬5¬6¬7¬8¬9¬10¬11¬"),
         fwl11,
         {1, 16, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"text after the last mark is ignored, a shorter list takes defaults",
         QStringLiteral("5¬6¬99"),
         fwl16,
         {5, 6, 48, 56, 124, 40, 56, 72, 56, 72, 60, 72, 80, 32, 88, 64}},
        {"a longer list gives its first entries",
         QStringLiteral("1¬2¬3¬4¬5¬6¬7¬8¬9¬10¬11¬12¬13¬14¬15¬16¬17¬18¬19¬"),
         fwl17,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseFindWidths(c.text, c.list), c.widths);
    }
}

TEST(FindPedigreeWidths, eachLayoutTakesItsColumnsFromItsLists)
{
    TFindColumnWidths widths;
    // The numbers tell their origin: list times 100 plus entry, both counted from 1, so 209 is the
    // ninth entry of fwl16 and 317 the last of fwl17. The lists start empty here, unlike those
    // from defaults().
    for (int list = 0; list < kFindWidthListCount; ++list)
        for (int entry = 0; entry < (list == 0 ? 11 : list == 1 ? 16 : 17); ++entry)
            widths.lists[list] << (list + 1) * 100 + entry + 1;
    EXPECT_EQ(findLayoutWidths(11, 11, widths),
              QList<int>({101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}));
    // The arguments are the layout, the grid's column count and the lists. Layout 16 takes eight
    // columns from the first list and eight from the second. The grid has one column more, IDNum,
    // which has no stored width and gets -1.
    EXPECT_EQ(findLayoutWidths(16, 17, widths),
              QList<int>({101, 102, 103, 104, 105, 106, 107, 108, 209, 210, 211, 212, 213, 214,
                          215, 216, -1}));
    EXPECT_EQ(findLayoutWidths(17, 18, widths),
              QList<int>({101, 102, 103, 104, 105, 106, 107, 108, 209, 210, 211, 212, 213, 214,
                          215, 316, 317, -1}));
    // Without check-out columns the others keep their entries.
    EXPECT_EQ(findLayoutWidths(8, 8, widths),
              QList<int>({101, 102, 103, 104, 105, 109, 110, 111}));
    // Entries 106 to 108 belong to the check-out columns and are passed over, so 105 is followed
    // by 209.
    EXPECT_EQ(findLayoutWidths(14, 15, widths),
              QList<int>({101, 102, 103, 104, 105, 209, 210, 211, 212, 213, 214, 215, 316, 317,
                          -1}));
    // Titles, with the individual layouts' IDNum under its field name.
    const std::vector<TFindLayoutColumn> layout = findLayout(17);
    ASSERT_EQ(layout.size(), 18u);
    EXPECT_EQ(layout[3].title, QStringLiteral("  By"));
    EXPECT_EQ(layout[15].title, QStringLiteral("Manifestation"));
    EXPECT_EQ(layout[17].title, QStringLiteral("IDNum"));
    // Without the three check-out columns Surname stands at index 5 instead of 8.
    EXPECT_EQ(findLayout(13)[5].title, QStringLiteral("Surname"));
}

TEST(FindPedigreeWidths, gridWidthsAreStoredByTheLayoutNotByTheGridsColumnCount)
{
    // An individual layout with a diagnosis has 18 grid columns: its widths go to its own lists
    // and never over the pedigree layout's "Groups", "Size" and "Author".
    TFindColumnWidths widths = TFindColumnWidths::defaults();
    QList<int> grid;
    for (int i = 0; i < 18; ++i)
        grid << 500 + i;
    const QList<eFindWidthList> changed = storeFindLayoutWidths(17, grid, widths);
    EXPECT_EQ(changed, QList<eFindWidthList>({fwl11, fwl16, fwl17}));
    EXPECT_EQ(widths.lists[fwl11].mid(8), QList<int>({62, 32, 88}));
    EXPECT_EQ(widths.lists[fwl11].mid(0, 8), grid.mid(0, 8));
    // fwl17 is given the first 17 widths, though reading uses just its last two; the 18th, that of
    // IDNum, is left out.
    EXPECT_EQ(widths.lists[fwl17], grid.mid(0, 17));
    EXPECT_EQ(widths.lists[fwl16].mid(8, 7), grid.mid(8, 7));
    // Layout 17 takes its 16th column from fwl17, so the 16th entry of this list keeps its default
    // of 64.
    EXPECT_EQ(widths.lists[fwl16][15], 64);
    // Read back, the layout shows what was dragged.
    EXPECT_EQ(findLayoutWidths(17, 18, widths).mid(0, 17), grid.mid(0, 17));

    TMemIniFile file;
    for (const eFindWidthList list : changed)
        widths.write(file, list);
    // The number in the key is not the count of entries: 17 marks, one after each entry, make this
    // the list fwl17.
    EXPECT_EQ(file.ReadString(QStringLiteral("Column widths"), QStringLiteral("Column widths 16"),
                              QString())
                  .count(QStringLiteral("¬")),
              17);
    const TFindColumnWidths read = TFindColumnWidths::read(file);
    EXPECT_EQ(read.lists, widths.lists);
}

// ---- the previous search ----

TEST(FindPedigreePrevious, theKeptSearchTravelsThroughTheSettingsFile)
{
    TMemIniFile file;
    TPreviousFindSearch kept;
    kept.statement = {QStringLiteral("SELECT a "), QStringLiteral("FROM b;")};
    kept.params = {QStringLiteral("param1=O'Brien%")};
    kept.numCol = 16;
    kept.write(file);
    // The mark follows the last line too, and the blank at the end of a line is kept, as the words
    // need it when the lines are joined.
    EXPECT_EQ(file.ReadString(QStringLiteral("Advanced search"), QStringLiteral("Previous SQL"),
                              QString()),
              QStringLiteral("SELECT a ¬FROM b;¬"));

    TPreviousFindSearch read;
    read.readIfEmpty(file);
    EXPECT_EQ(read.statement, kept.statement);
    EXPECT_EQ(read.params, kept.params);
    EXPECT_EQ(read.numCol, 16);
    EXPECT_TRUE(read.canRepeat());

    // Kept in this run already: the file is not read again.
    TPreviousFindSearch running;
    // A statement already present is what stops the reading, so the file's statement does not
    // replace it.
    running.statement = {QStringLiteral("SELECT 1;")};
    running.readIfEmpty(file);
    EXPECT_EQ(running.statement, QStringList{QStringLiteral("SELECT 1;")});

    // A stored statement that is no SELECT is not offered.
    file.WriteString(QStringLiteral("Advanced search"), QStringLiteral("Previous SQL"),
                     QStringLiteral("DELETE FROM Pedigrees;¬"));
    TPreviousFindSearch edited;
    edited.readIfEmpty(file);
    EXPECT_FALSE(edited.canRepeat());

    TPreviousFindSearch empty;
    empty.readIfEmpty(TMemIniFile());
    EXPECT_EQ(empty.numCol, 11);
    EXPECT_FALSE(empty.canRepeat());
}

TEST(FindPedigreePrevious, everyDialogOfARunSharesTheInstalledSearch)
{
    TFreshInstance<TPreviousFindSearch> shared;
    // Written through the accessor and read through the installed object: equal texts show that
    // both are the same instance.
    previousFindSearch().statement = {QStringLiteral("SELECT 2;")};
    EXPECT_EQ(shared->statement, QStringList{QStringLiteral("SELECT 2;")});
}

// ---- the results model without a database ----

TEST(FindPedigreeResults, aStoredTimeShowsInLocalTime)
{
    const QDateTime utc(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc());
    // The stored text carries no zone and is read as UTC. The expected value is converted too, so
    // this check holds in whatever zone the machine runs.
    EXPECT_EQ(findShownTime(QStringLiteral("2026-03-14 09:30:00")),
              shownDateTimeText(utc.toLocalTime()));
    EXPECT_EQ(findShownTime(QVariant()), QString());
    // Five and a half hours ahead of UTC: the stamp as text, and as the server engine's
    // date-time value (the UTC wall time without a zone), both show the workstation's time.
    const TEnvironmentOverride zone("TZ", QByteArray("XST-5:30"));
    // POSIX writes zones with the sign reversed: XST-5:30 lies east of UTC, so 09:30 is shown as
    // 15:00.
    const QString local =
        shownDateTimeText(QDateTime(QDate(2026, 3, 14), QTime(15, 0)));
    EXPECT_EQ(findShownTime(QStringLiteral("2026-03-14 09:30:00")), local);
    // A QDateTime built without a zone counts as local time, so its wall time must be taken over
    // as UTC; converting it as it stands would leave 09:30.
    EXPECT_EQ(findShownTime(QDateTime(QDate(2026, 3, 14), QTime(9, 30))), local);
}

} // namespace
