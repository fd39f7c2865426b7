/*
 * Google Test cases for the checks around loading and storing a pedigree: refusals, gathered row
 * messages, column lookup, and the mending of family links before they are stored. Two objects are
 * shared by the whole process, the scripted presenter and the logged-on user, so the tests that
 * use them set them up first. With the presenter the order is fixed: reset it, give one answer per
 * expected message, run the call, then read the recorded messages. The family tests build a small
 * pedigree from a table, run the check on it and compare both its report and the changed symbols.
 */
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uPresenter.h"
#include "model/uAncestorLoops.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uSourceChecks.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// Logs on a tester with one permission, or with none when the number is negative. The row is new
// on each call, so a permission from an earlier call is not in it.
void logOn(int permission)
{
    TUserRow row;
    row.userID = QStringLiteral("tester");
    if (permission >= 0)
        row.permissions.include(permission);
    UserDetails().fillFromLogOn(row);
}

} // namespace

TEST(SourceChecks, aUserWhoMayOnlyReadIsRefusedWithTheMessageAndAWriterIsNot)
{
    scriptedPresenter().reset();
    logOn(TUserDetails::kEditor);
    EXPECT_FALSE(sources::refuseReadOnlyUser(QStringLiteral("Rezuz")));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    logOn(-1);
    // The answer has to be ready before the call, because the message is put while
    // refuseReadOnlyUser runs.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_TRUE(sources::refuseReadOnlyUser(QStringLiteral("Rezuz")));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Rezuz"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, sources::kReadOnlyUser);
    // The logged-on user outlives this test, so an editor is put back for whatever runs next in
    // the process.
    logOn(TUserDetails::kEditor);
}

TEST(SourceChecks, aCodeWithoutFamilyIsTold)
{
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrOk);
    // The refusal shows in two ways: -1 comes back in place of a family, and the message quotes
    // the rejected number.
    EXPECT_EQ(sources::refuseCodeWithoutFamily(521), -1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Loading pedigree"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Input type 521 names no family to load."));
}

// The first message stops the load as it comes; the rest wait for its end, at most 20 of them
// shown with the count of the others.
TEST(SourceChecks, rowMessagesShowTheFirstAtOnceAndGatherTheRest)
{
    struct Case
    {
        int added;
        int shown;    // messages on screen in all
        QString tail; // the last line of the gathered text
    };
    // With 21 rows the first is shown at once and the other 20 just fit, so the text ends with row
    // 21. With 25 rows 24 are left over: rows 2 to 21 are listed and the last line counts the
    // remaining 4.
    const Case cases[] = {
        {0, 0, QString()},
        {1, 1, QString()},
        {2, 2, QStringLiteral("row 2")},
        {21, 2, QStringLiteral("row 21")},
        {25, 2, QStringLiteral("... and 4 more.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.added);
        scriptedPresenter().reset();
        for (int i = 0; i < c.shown; ++i)
            scriptedPresenter().answerMessage(mrOk);
        {
            // The inner block matters: the gathered message appears when rows is destroyed at its
            // end. Inside the block one message at most has been shown, however many rows were
            // added.
            sources::TRowMessages rows(QStringLiteral("Loading"));
            for (int i = 1; i <= c.added; ++i)
                rows.add(QStringLiteral("row %1").arg(i));
            EXPECT_EQ(rows.count(), c.added);
            if (c.added > 0) {
                ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
                EXPECT_EQ(scriptedPresenter().messages[0].instruction, QStringLiteral("row 1"));
            }
        }
        ASSERT_EQ(int(scriptedPresenter().messages.size()), c.shown);
        if (c.shown == 2) {
            const TMessageRequest &gathered = scriptedPresenter().messages[1];
            EXPECT_EQ(
                gathered.instruction,
                QStringLiteral("%1 further messages while loading the pedigree:").arg(c.added - 1));
            const QStringList lines = gathered.content.split(QLatin1Char('\n'));
            EXPECT_EQ(lines.first(), QStringLiteral("row 2"));
            EXPECT_EQ(lines.last(), c.tail);
            // The extra line is the one that counts the rows left out.
            EXPECT_LE(lines.size(), sources::TRowMessages::kShownAtEnd + 1);
        }
    }
}

// Rows of different statements, read in turn with the same names, each give their own columns,
// also when the rows have as many fields and the names swap places.
TEST(SourceChecks, columnsAreFoundByNameInRowsOfEveryLayoutInTurn)
{
    // A connection name of its own keeps the test away from the default connection.
    const QString name = QStringLiteral("source-checks-columns");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        // The record is returned by value, so it keeps its names and values after the local query
        // is gone.
        const auto rowOf = [&db](const char *sql) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(QString::fromLatin1(sql)));
            EXPECT_TRUE(query.next());
            return query.record();
        };
        // Two names differ only in case here. Looking up "b" must give the first match, 2, and not
        // 3.
        const QSqlRecord first = rowOf("SELECT 1 AS a, 2 AS b, 3 AS B");
        // This row has three fields like the one before, but a and b have changed places. A
        // position remembered from the first row would give 5 for "b" instead of 4.
        const QSqlRecord swapped = rowOf("SELECT 4 AS b, 5 AS a, 6 AS c");
        QSqlRecord built;
        built.append(QSqlField(QStringLiteral("c"), QMetaType(QMetaType::Int)));
        built.append(QSqlField(QStringLiteral("B"), QMetaType(QMetaType::Int)));
        // Index 1 is the field "B", which the lookup of "b" must find despite the case. Unlike the
        // other rows, this record comes from no query.
        built.setValue(1, 7);
        // The second round repeats the lookups once all three layouts have been seen, so a
        // position kept from another layout would show up.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(sources::column(first, "b").toInt(), 2);
            EXPECT_EQ(sources::column(swapped, "b").toInt(), 4);
            EXPECT_EQ(sources::column(built, "b").toInt(), 7);
            EXPECT_EQ(sources::column(first, "a").toInt(), 1);
            EXPECT_EQ(sources::column(swapped, "a").toInt(), 5);
            // A column the row does not have gives a null value.
            EXPECT_TRUE(sources::column(built, "a").isNull());
            EXPECT_TRUE(sources::column(first, "c").isNull());
        }
    }
    // Qt wants no open handle on a connection when it is removed, so this stands after the block
    // in which db lives.
    QSqlDatabase::removeDatabase(name);
}

namespace {

/** One individual of a family the check is given: parents, twin link and pregnancy, ids. */
struct TPerson
{
    // Links are positions in the list of people, counted from 0, and -1 means no link. The tables
    // below fill the fields by position, so {0, 1} is mother 0 and father 1; a new field in
    // between would shift them.
    int mum = -1;
    int dad = -1;
    int twin = -1;
    int pregnancy = -1;
    ePregnancyType type = Singleton;
    const char *external = "";
};

// Symbols are added in list order, so in an empty pedigree the index of a person is the id the
// links use. A link may point to someone further down the list, as only the number is stored.
void build(TPedigree &pedigree, const std::vector<TPerson> &people)
{
    for (const TPerson &p : people) {
        TSymbol *s = pedigree.addSymbol();
        s->setMumID(p.mum);
        s->setDadID(p.dad);
        s->setTwinID(p.twin);
        s->setPregnancyNum(p.pregnancy);
        s->setPregnancyType(p.type);
        s->setDBID(ExternalDB, QLatin1String(p.external));
    }
}

} // namespace

// Each finding of the check before storing: what it mends in the family, the line that names
// the individuals, and the fields it marks for writing. A family without faults is left alone.
TEST(SourceChecks, theCheckBeforeStoringMendsEachFaultAndNamesTheIndividuals)
{
    struct Case
    {
        const char *name;
        std::vector<TPerson> people;
        std::vector<TPerson> after; // parents, twin, pregnancy and type after the check
        // The lines count individuals from 1 while the links count from 0, so symbol 0 is named
        // "1".
        QStringList loops;
        // A mutual pair stays as it is. A larger circle keeps its links, but all its members get
        // one pregnancy number and the type Triplets_Etc, even if some were already grouped as
        // Identical_Twin. Links between children of different parents, or to oneself, are cut.
        QStringList twins;
        QStringList duplicates;
    };
    const TPerson none;
    // Loops are cut where the walk up from the first individual closes. In "own grandfather" it
    // goes from 0 to father 2, to father 1 and back to 0, so symbol 1 loses its father, told as
    // "2: father 1". A parent id outside the family, such as 7, costs only that link; the other
    // parent stays.
    const Case cases[] = {
        {"a whole family", {none, none, {0, 1}}, {none, none, {0, 1}}, {}, {}, {}},
        {"own parent", {{0, -1}, none}, {none, none}, {QStringLiteral("1: mother 1")}, {}, {}},
        {"mothers of each other",
         {{1, -1}, {0, -1}},
         {{1, -1}, none},
         {QStringLiteral("2: mother 1")},
         {},
         {}},
        {"own grandfather",
         {{-1, 2}, {-1, 0}, {-1, 1}},
         {{-1, 2}, none, {-1, 1}},
         {QStringLiteral("2: father 1")},
         {},
         {}},
        {"a parent the family does not hold",
         {{7, -1}},
         {none},
         {QStringLiteral("1: mother nobody of the family")},
         {},
         {}},
        // A parentage is one partnership: the loop takes both its links, each named.
        {"his own wife's son",
         {{1, 0}, none},
         {none, none},
         {QStringLiteral("1: mother 2"), QStringLiteral("1: father 1")},
         {},
         {}},
        {"the son of his own son, by one wife",
         {{1, 2}, none, {1, 0}},
         {{1, 2}, none, none},
         {QStringLiteral("3: mother 2"), QStringLiteral("3: father 1")},
         {},
         {}},
        {"a father beside a mother the family does not hold",
         {{7, 1}, none},
         {{-1, 1}, none},
         {QStringLiteral("1: mother nobody of the family")},
         {},
         {}},
        {"a twin pair as the source gave it",
         {{-1, -1, 1}, {-1, -1, 0}},
         {{-1, -1, 1}, {-1, -1, 0}},
         {},
         {},
         {}},
        {"a circle of twins",
         {{-1, -1, 1}, {-1, -1, 2}, {-1, -1, 0}},
         {{-1, -1, 1, 0, Triplets_Etc}, {-1, -1, 2, 0, Triplets_Etc}, {-1, -1, 0, 0, Triplets_Etc}},
         {},
         {QStringLiteral("1, 2, 3: one pregnancy")},
         {}},
        {"a circle of twins grouped in part",
         {{-1, -1, 1, 0, Identical_Twin}, {-1, -1, 2}, {-1, -1, 0, 0, Identical_Twin}},
         {{-1, -1, 1, 0, Triplets_Etc}, {-1, -1, 2, 0, Triplets_Etc}, {-1, -1, 0, 0, Triplets_Etc}},
         {},
         {QStringLiteral("1, 2, 3: one pregnancy")},
         {}},
        {"twins of other parents and a twin of itself",
         {none, {0, -1, 2}, {-1, -1, 1}, {-1, -1, 3}},
         {none, {0, -1}, none, none},
         {},
         {QStringLiteral("2: twin link to 3 cut (other parents)"),
          QStringLiteral("3: twin link to 2 cut (other parents)"),
          QStringLiteral("4: twin link to nobody cut")},
         {}},
        {"shared outside ids",
         {{-1, -1, -1, -1, Singleton, "A1"},
          {-1, -1, -1, -1, Singleton, "A2"},
          {-1, -1, -1, -1, Singleton, "A1"}},
         {none, none, none},
         {},
         {},
         {QStringLiteral("outside database id \"A1\": 1, 3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPedigree pedigree;
        build(pedigree, c.people);
        // The check mends the pedigree in place, so the symbols compared below are the ones it has
        // changed.
        const sources::TStoreCheck check = sources::checkBeforeStoring(pedigree);
        EXPECT_EQ(check.loopsCut, c.loops);
        EXPECT_EQ(check.twinsMended, c.twins);
        EXPECT_EQ(check.duplicateIDs, c.duplicates);
        EXPECT_TRUE(check.textsCut.isEmpty());
        EXPECT_EQ(check.empty(), c.loops.isEmpty() && c.twins.isEmpty() && c.duplicates.isEmpty());
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            SCOPED_TRACE(i);
            const TSymbol &s = *pedigree.getSymbol(int(i));
            const TPerson &want = c.after[i];
            EXPECT_EQ(s.MumID(), want.mum);
            EXPECT_EQ(s.DadID(), want.dad);
            EXPECT_EQ(s.TwinID(), want.twin);
            EXPECT_EQ(s.PregnancyNum(), want.pregnancy);
            EXPECT_EQ(s.PregnancyType(), want.type);
        }
        // A second check finds nothing left to mend.
        const sources::TStoreCheck again = sources::checkBeforeStoring(pedigree);
        // This asks about changed and not about empty(), so it says nothing on whether shared ids
        // are reported again.
        EXPECT_TRUE(again.changed.empty());
    }
}

// A chain of 40,000 own mothers closed into a circle is cut once, in one pass.
TEST(SourceChecks, aLongChainOfMothersIsCutOnceWhereItClosesTheCircle)
{
    constexpr int kLength = 40000;
    TPedigree pedigree;
    std::vector<TPerson> chain(kLength);
    // The modulo closes the circle: the last individual, 39999, gets (39999 + 1) % 40000 = 0 as
    // mother.
    for (int i = 0; i < kLength; ++i)
        chain[std::size_t(i)].mum = (i + 1) % kLength;
    build(pedigree, chain);
    const std::vector<TCutParentLink> cut = cutAncestorLoops(pedigree);
    ASSERT_EQ(cut.size(), 1u);
    // Starting at 0, the walk meets a known individual again only at 39999, whose mother is 0.
    // That link goes, and the one before it must survive.
    EXPECT_EQ(cut[0].child, kLength - 1);
    EXPECT_TRUE(cut[0].mother);
    EXPECT_EQ(cut[0].parent, 0);
    EXPECT_EQ(pedigree.getSymbol(kLength - 1)->MumID(), -1);
    EXPECT_EQ(pedigree.getSymbol(kLength - 2)->MumID(), kLength - 1);
}

// Every finding in one message, each under its own sentence; one kind alone leads with its own.
TEST(SourceChecks, theFindingsAreToldInOneMessage)
{
    sources::TStoreCheck check;
    scriptedPresenter().reset();
    // A check without findings shows no message, so no answer is prepared.
    sources::tellStoreCheck(check, QStringLiteral("Loading"));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    check.loopsCut = {QStringLiteral("1: mother 1")};
    scriptedPresenter().answerMessage(mrOk);
    sources::tellStoreCheck(check, QStringLiteral("Loading"));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Loading"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Parent links were cut because they made an individual their own "
                             "ancestor."));
    EXPECT_EQ(scriptedPresenter().messages[0].content, QStringLiteral("1: mother 1"));

    // The loop finding from above is still in check, so there are now two kinds to tell.
    check.duplicateIDs = {QStringLiteral("individual id \"x\": 2, 3")};
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrOk);
    sources::tellStoreCheck(check, QStringLiteral("Loading"));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    // With two kinds a general sentence becomes the instruction, and the sentence of each kind
    // moves into the content above its lines, with a blank line between the kinds.
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("The family was checked before it was stored."));
    EXPECT_EQ(scriptedPresenter().messages[0].content,
              QStringLiteral("Parent links were cut because they made an individual their own "
                             "ancestor.\n1: mother 1\n\nSome individuals share an id.\n"
                             "individual id \"x\": 2, 3"));
}
