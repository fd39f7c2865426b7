/*
 * Runs the writers of partnerships and positions against a SQLite fixture and compares the SQL
 * text with its bound values, the stored rows, the state left in memory and the messages shown.
 * The fixture builds seven individuals of one family and hands out predictable keys; record()
 * installs a hook that logs statements and can make chosen ones fail. A test prepares objects,
 * sets the refusal and the answer to an expected message, calls the source or the writer, then
 * reads the log and the tables. Log, key counter and refusal last for the whole test, so steps
 * that count statements clear the log first.
 */
#include "TSQLiteSource.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uScopedInstance.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QSqlError>
#include <QSqlRecord>

#include <stdexcept>
#include <vector>

namespace {

// One statement as the hook saw it: numbers may stand in the text itself, while bound values stand
// there as :param0, :param1 and so on, with their contents in `values` in the same order.
struct TRecorded
{
    QString sql;
    QVariantList values;
};

// The showcase family "10" (row 1001) as far as these writers need it: its individuals by
// their stored ids (10011 .. 10017) and, with `withCouples`, its three stored couples as new
// partnerships: 10012 + 10011, 10013 + 10017, 10015 + 10014.
class PedigreeDBRelationships : public TSQLiteSourceTest
{
protected:
    // The base set-up comes first; on top of it come the key generator and the seven individuals.
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // Keys start at 5001, well above the stored partnerships 931 to 933, so a row written by a
        // test can be told from a fixture row by its number alone. The first key is 5001, the next
        // 5002.
        fKeys.emplace([this] { return fNextKey++; });
        fPedigree.setDBPedigreeID(fixtures::kShowcaseID);
        // The ascending order matters: sym() finds an individual by its place in the family, so
        // 10011 has to be added first and no id may be skipped.
        for (int id = 10011; id <= 10017; ++id) {
            TSymbol *sym = fPedigree.addSymbol();
            sym->setDBID(PedigreeDB, QString::number(id));
            // The three males are the fathers used in addCouples(); the other four, 10016 among
            // them, are female and serve as mothers.
            sym->setSex(id == 10011 || id == 10014 || id == 10017 ? male : female);
        }
    }
    // Undoes the set-up in reverse. The key generator captures this object, so it goes before the
    // base is torn down, and the drawing origin is global state that would otherwise leak into the
    // next test.
    void TearDown() override
    {
        fKeys.reset();
        setDrawingOrigin(0, 0);
        TSQLiteSourceTest::TearDown();
    }

    // Turns a stored id into a place in the family, so 10013 becomes index 2. It holds for 10011
    // to 10017; individuals added later by a test are not reached by their stored id.
    TSymbol *sym(int storedID) { return fPedigree.getSymbol(storedID - 10011); }
    // Installs the hook whose answer decides whether a statement goes ahead: false makes it fail.
    // The refusal settings are read at each call, so a test may change them while recording.
    // Calling this does not empty the log.
    void record()
    {
        fRecording.emplace([this](const QString &sql, const QVariantList &values) {
            // Logged before the decision, so a refused statement appears in the log as well.
            fRecorded.push_back({sql, values});
            // With fRefuse "INSERT" and fRefuseAfter 1, the first INSERT sees 1 > 0 and passes,
            // the second sees 0 > 0 and fails, and later ones fail too until fRefuse is cleared.
            // The counter moves just for statements that match, because && and || stop early.
            return fRefuse.isEmpty() || !sql.startsWith(fRefuse) || fRefuseAfter-- > 0;
        });
    }
    // The recorded statements that write (look-ups left out).
    std::vector<TRecorded> writes() const
    {
        std::vector<TRecorded> result;
        for (const TRecorded &each : fRecorded)
            if (!each.sql.startsWith(QLatin1String("SELECT")))
                result.push_back(each);
        return result;
    }
    // Adds the couples in the order mother, father. The ASSERT leaves this helper alone and not
    // the calling test, which would go on with fewer couples.
    void addCouples()
    {
        const int couples[][2] = {{10012, 10011}, {10013, 10017}, {10015, 10014}};
        for (const auto &couple : couples) {
            auto relationship = std::make_unique<TRelationship>();
            relationship->setMum(sym(couple[0]));
            relationship->setDad(sym(couple[1]));
            ASSERT_NE(fPedigree.addRelationship(std::move(relationship)), nullptr);
        }
    }
    // Gives an empty record when the query fails or the row does not exist. Each column then reads
    // as null and as 0, so a check for null needs another check beside it that proves the row is
    // there.
    QSqlRecord relationshipRow(int id)
    {
        QSqlQuery q(pedigreeDB());
        q.prepare(QStringLiteral("SELECT * FROM Relationships WHERE RelationshipID = ?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return {};
        return q.record();
    }
    // Sorted by id, because callers compare whole lists and the restore test pairs the n-th id
    // with the n-th partnership.
    QList<int> relationshipIDs()
    {
        QList<int> ids;
        QSqlQuery q(pedigreeDB());
        q.exec(QStringLiteral("SELECT RelationshipID FROM Relationships WHERE PedigreeID = 1001 "
                              "ORDER BY RelationshipID"));
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

    // The next key to be handed out; a test can read it before a save to know the id a new row
    // will get.
    int fNextKey = 5001;
    TPedigree fPedigree;
    std::vector<TRecorded> fRecorded;
    // Start of the statements to fail, compared case-sensitively; while it is empty nothing is
    // refused.
    QString fRefuse;
    // How many matching statements still pass before the refusals begin.
    int fRefuseAfter = 0;
};

// ---- saveRelationship ----

TEST_F(PedigreeDBRelationships, aNewPartnershipTakesTheRowOfItsCoupleAndNeverAnotherOnes)
{
    // A partnership of 10013 alone, beside her partnership with 10017.
    exec(QStringLiteral("INSERT INTO Relationships (RelationshipID, pedigreeID, Spouse1) VALUES "
                        "(960, 1001, 10013)"));
    // One couple and the row it should end up with. For a negative partner just the sign counts:
    // it selects the stranger, whatever the number.
    struct Case
    {
        const char *what;
        int mum; // stored id, 0 for none, negative for a partner without a row
        int dad;
        // The cases with the lone row must stand first, since row 960 is deleted at the first case
        // without it and not put back.
        bool withLoneRow;
        int expected; // the id taken; 0: a new row; -1: nothing written
    };
    const Case cases[] = {
        {"the couple in stored order", 10012, 10011, true, 931},
        {"the couple in the other order", 10011, 10012, true, 931},
        {"a mother alone takes the row without a partner", 10013, 0, true, 960},
        {"a father alone takes it on either side", 0, 10013, true, 960},
        {"a mother alone never takes her other partnership", 10013, 0, false, 0},
        {"a father alone never takes his other partnership", 0, 10017, false, 0},
        {"a partner without a row counts as none", -10011, 10017, false, 0},
        {"neither partner stored", -10011, -10012, false, -1},
        {"no partners at all", 0, 0, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.withLoneRow)
            exec(QStringLiteral("DELETE FROM Relationships WHERE RelationshipID = 960"));
        const int rowsBefore = relationshipIDs().size();
        // Has no stored id, which makes it the partner without a row. In the case where neither
        // partner is stored it plays both parts.
        TSymbol stranger;
        TRelationship relationship;
        relationship.setMum(c.mum > 0 ? sym(c.mum) : c.mum < 0 ? &stranger : nullptr);
        relationship.setDad(c.dad > 0 ? sym(c.dad) : c.dad < 0 ? &stranger : nullptr);
        // Read before the save, so that a new row can be checked against the exact key it must
        // have taken.
        const int key = fNextKey;
        fRecorded.clear();
        record();
        // The empty member set separates finding from updating: a couple that is found causes no
        // UPDATE, while a couple without a row is still inserted.
        fSource->saveRelationship(setRelInfo{}, relationship, fPedigree, nullptr);
        fRecording.reset();
        if (c.expected == -1) {
            // Checks the whole log and not just the writes: with no stored partner there is
            // nothing to search by, so not even a look-up runs.
            EXPECT_TRUE(fRecorded.empty());
            EXPECT_EQ(relationship.PedigreeDBID(), -1);
        } else if (c.expected == 0) {
            EXPECT_EQ(relationship.PedigreeDBID(), key);
            EXPECT_EQ(relationshipIDs().size(), rowsBefore + 1);
            const QSqlRecord row = relationshipRow(key);
            // The mother goes to Spouse1 and the father to Spouse2. A partner without a row leaves
            // the column null, just like no partner, hence the test for zero or below.
            EXPECT_EQ(row.value("Spouse1").isNull(), c.mum <= 0);
            EXPECT_EQ(row.value("Spouse2").isNull(), c.dad <= 0);
            // Each case needs the same starting rows. Left in place, the row of father 10017 alone
            // would be found by the next case, whose mother has no row, and that case would no
            // longer get a new one.
            exec(QStringLiteral("DELETE FROM Relationships WHERE RelationshipID = %1").arg(key));
        } else {
            EXPECT_EQ(relationship.PedigreeDBID(), c.expected);
            EXPECT_TRUE(writes().empty()); // found, and no member to update
            EXPECT_EQ(relationshipIDs().size(), rowsBefore);
        }
    }
}

// Fills nearly every member of a partnership without a row and pins the exact INSERT. Ids, the
// line type and texts are bound, the remaining numbers are written into the statement, and the
// empty reason for no issue has no column at all.
TEST_F(PedigreeDBRelationships, anInsertWritesItsColumnsInOrderAndLeavesEmptyTextsOut)
{
    TRelationship relationship;
    relationship.setMum(sym(10016));
    relationship.setDad(sym(10014));
    relationship.setLineType(rlBelow);
    relationship.setNoissue(true);
    relationship.setPartnershipType(ptDivorced);
    relationship.setIsPossibleRelationship(true);
    relationship.setIsInformal(true);
    // A quote, a backslash and a letter outside Latin-1 would each show up a text that was escaped
    // or converted on its way instead of being bound.
    relationship.setName(QStringLiteral("O'Brien \\ Łukasz"));
    relationship.setComments(QStringLiteral("first line\r\nsecond"));
    // The colour has no column of its own; it is appended to the comments after "||" as a decimal
    // number. 0x00FF8000 is 255 * 65536 + 128 * 256 = 16744448.
    relationship.setLineColour(0x00FF8000);
    relationship.setDescentMove(7);
    relationship.setSibLineMove(-2);
    record();
    // The full member set is given on purpose: the INSERT already carries the members, so no
    // UPDATE may follow it.
    fSource->saveRelationship(setRelInfo::all(), relationship, fPedigree, nullptr);

    const std::vector<TRecorded> written = writes();
    ASSERT_EQ(written.size(), 1u); // inserted, not updated as well
    // MarriageType holds two members in one number: divorced and possible give 10002 here,
    // separated and possible give 10001 in the update test. XShift takes the descent move and
    // YShift the sibling line move.
    EXPECT_EQ(written[0].sql,
              QStringLiteral("INSERT INTO Relationships (RelationshipID, pedigreeID, "
                             "relationshipType, Spouse1, Spouse2, NoIssue, MarriageType, Informal, "
                             "Consanguineous, UserMarriageID, Comments, XShift, YShift, PRSRelID) "
                             "VALUES (:param0, :param1, :param2, :param3, :param4, 1, 10002, 1, 0, "
                             ":param5, :param6, 7, -2, -1);"));
    EXPECT_EQ(written[0].values,
              (QVariantList{QStringLiteral("5001"),
                            QStringLiteral("1001"),
                            QStringLiteral("2"),
                            QStringLiteral("10016"),
                            QStringLiteral("10014"),
                            relationship.name(),
                            QStringLiteral("first line\r\nsecond||16744448")}));
    EXPECT_EQ(relationship.PedigreeDBID(), 5001);
    EXPECT_TRUE(fPedigree.WasUpdated());
    EXPECT_TRUE(fPedigree.DBUpdated());

    const QSqlRecord row = relationshipRow(5001);
    EXPECT_EQ(row.value("pedigreeID").toInt(), 1001);
    EXPECT_EQ(row.value("relationshipType").toInt(), 2);
    EXPECT_EQ(row.value("NoIssue").toInt(), 1);
    // The column was not named in the INSERT, so it stays null and not an empty text. The checks
    // around it prove that the row exists.
    EXPECT_TRUE(row.value("NoIssueReason").isNull());
    EXPECT_EQ(row.value("UserMarriageID").toString(), QStringLiteral("O'Brien \\ Łukasz"));
    EXPECT_EQ(row.value("Comments").toString(), QStringLiteral("first line\r\nsecond||16744448"));
}

// The order inside the save matters here: the id and the changed mark may be set only once the row
// is written. A partnership that kept an id without a row would later be updated in vain.
TEST_F(PedigreeDBRelationships, aFailedInsertIsThrownAndLeavesThePartnershipWithoutARow)
{
    TRelationship relationship;
    relationship.setMum(sym(10016));
    relationship.setDad(sym(10014));
    fRefuse = QStringLiteral("INSERT");
    record();
    // The answer has to be ready before the call, because the failure is reported to the user
    // first and thrown afterwards.
    ui().answerMessage(mrOk);
    EXPECT_THROW(fSource->saveRelationship(setRelInfo{}, relationship, fPedigree, nullptr),
                 TDatabaseError);
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(relationship.PedigreeDBID(), -1);
    EXPECT_FALSE(fPedigree.WasUpdated());
    EXPECT_EQ(relationshipIDs(), (QList<int>{931, 932, 933}));
}

// Pins the SET list for single members, for members that share a column and for the full set.
// Values are written as the object holds them, so each expected text below follows from the
// setters here.
TEST_F(PedigreeDBRelationships, anUpdateWritesTheColumnsOfItsMembersInOrderEachOnce)
{
    TRelationship relationship;
    // The id alone selects the row. With it set, no look-up by couple runs, which is why the whole
    // log may hold just one statement per save.
    relationship.setPedigreeDBID(931);
    relationship.setLineType(rlNoInfoOnParents);
    relationship.setNoissue(true);
    relationship.setPartnershipType(ptSeparated);
    relationship.setIsPossibleRelationship(true);
    relationship.setConsanguineous(true);
    relationship.setDescentMove(-4);
    relationship.setSibLineMove(3);
    relationship.setName(QStringLiteral("Partners"));
    relationship.setComments(QStringLiteral("It's"));
    relationship.setLineColour(255);
    // A set of members, the expected text between SET and WHERE, and the values bound to its
    // placeholders.
    struct Case
    {
        setRelInfo members;
        const char *set;
        QVariantList values;
    };
    // Type and possible mark share MarriageType, comments and colour share Comments; naming both
    // members of such a pair must still give the column once. The mark for no issue is -1 when
    // updated, though the INSERT writes 1.
    const Case cases[] = {
        {{riRelType}, "relationshipType=6", {}},
        {{riNoIssue}, "NoIssue=-1", {}},
        {{riMarriageType}, "MarriageType=10001", {}},
        {{riPossible}, "MarriageType=10001", {}},
        {{riMarriageType, riPossible}, "MarriageType=10001", {}},
        {{riInformal}, "Informal=0", {}},
        {{riConsanguineous}, "Consanguineous=-1", {}},
        {{riXShift}, "XShift=-4", {}},
        {{riYShift}, "YShift=3", {}},
        {{riUserMarriageID}, "UserMarriageID=:param0", {QStringLiteral("Partners")}},
        {{riComments}, "Comments=:param0", {QStringLiteral("It's||255")}},
        {{riColour, riComments}, "Comments=:param0", {QStringLiteral("It's||255")}},
        {setRelInfo::all(),
         "relationshipType=6, NoIssue=-1, NoIssueReason=:param0, MarriageType=10001, Informal=0, "
         "Consanguineous=-1, XShift=-4, YShift=3, UserMarriageID=:param1, Comments=:param2",
         {QStringLiteral(" "), QStringLiteral("Partners"), QStringLiteral("It's||255")}},
    };
    record();
    for (const Case &c : cases) {
        fRecorded.clear();
        fSource->saveRelationship(c.members, relationship, fPedigree, nullptr);
        // Ends the test when nothing was logged, since the next lines read the first entry.
        ASSERT_EQ(fRecorded.size(), 1u) << c.set;
        EXPECT_EQ(fRecorded[0].sql,
                  QStringLiteral("UPDATE Relationships SET ") + QLatin1String(c.set)
                      + QStringLiteral(" WHERE RelationshipID=931;"));
        EXPECT_EQ(fRecorded[0].values, c.values) << c.set;
    }
    // The empty reason became one blank in memory too, and the row holds every value.
    EXPECT_EQ(relationship.NoIssueReason(), QStringLiteral(" "));
    const QSqlRecord row = relationshipRow(931);
    EXPECT_EQ(row.value("relationshipType").toInt(), 6);
    EXPECT_EQ(row.value("NoIssue").toInt(), -1);
    EXPECT_EQ(row.value("MarriageType").toInt(), 10001);
    EXPECT_EQ(row.value("Comments").toString(), QStringLiteral("It's||255"));
    EXPECT_EQ(row.value("XShift").toInt(), -4);
}

// With a list given, the save adds statements to it instead of running them. They must be
// complete, with values written in as literals, because whoever runs the list has no bound values
// at hand.
TEST_F(PedigreeDBRelationships, theListFormCollectsCompleteStatementsAndWritesNothing)
{
    TRelationship added;
    added.setMum(sym(10016));
    added.setDad(sym(10014));
    added.setName(QStringLiteral("O'Neil \\"));
    // Needs neither partners nor children: its stored id makes it an update.
    TRelationship stored;
    stored.setPedigreeDBID(932);
    stored.setComments(QStringLiteral("Ann's\r\nnote"));
    QStringList list;
    record();
    fSource->saveRelationship(setRelInfo::all(), added, fPedigree, &list);
    fSource->saveRelationship(setRelInfo{riComments, riXShift}, stored, fPedigree, &list);
    // Checks the writes and not the whole log, so a look-up for the couple is allowed while
    // collecting.
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(relationshipIDs(), (QList<int>{931, 932, 933}));
    EXPECT_EQ(added.PedigreeDBID(), 5001); // the key is taken when collected
    EXPECT_FALSE(fPedigree.DBUpdated());
    // Recording ends before the collected statements are run by the test itself.
    fRecording.reset();

    ASSERT_EQ(list.size(), 2);
    // Running the statements is the real proof of the quoting: a quote that was not doubled would
    // break the SQL, and a changed backslash or line break would show in the rows read back.
    for (const QString &statement : list) {
        EXPECT_FALSE(statement.contains(QLatin1String(":param"))) << statement.toStdString();
        exec(statement);
    }
    EXPECT_EQ(relationshipRow(5001).value("UserMarriageID").toString(),
              QStringLiteral("O'Neil \\"));
    EXPECT_EQ(relationshipRow(932).value("Comments").toString(),
              QStringLiteral("Ann's\r\nnote||0"));
}

// Two separate conditions stop the writers: a user who may only read, and a family marked as
// read-only. Each pass switches on exactly one of them, so neither can hide behind the other.
TEST_F(PedigreeDBRelationships, aReadOnlyFamilyOrUserWritesNoPartnership)
{
    // Gives restoreRelationships() something to write; without couples its silence would prove
    // nothing.
    addCouples();
    TRelationship relationship;
    relationship.setMum(sym(10016));
    relationship.setDad(sym(10014));
    TRelationship stored;
    stored.setPedigreeDBID(931);
    for (bool userOnlyReads : {true, false}) {
        if (userOnlyReads)
            logOnReadOnly();
        else
            logOn(TUserDetails::kEditor);
        fPedigree.setIsReadOnlyPedigree(!userOnlyReads);
        fRecorded.clear();
        record();
        fSource->saveRelationship(setRelInfo::all(), relationship, fPedigree, nullptr);
        fSource->saveRelationship(setRelInfo::all(), stored, fPedigree, nullptr);
        fSource->removeRelationship(fPedigree, stored);
        fSource->restoreRelationships(fPedigree);
        // Even look-ups are ruled out, so the permission is checked before the first statement.
        EXPECT_TRUE(fRecorded.empty()) << userOnlyReads;
        EXPECT_EQ(relationship.PedigreeDBID(), -1);
    }
    EXPECT_EQ(relationshipIDs(), (QList<int>{931, 932, 933}));
}

// ---- removeRelationship and restoreRelationships ----

TEST_F(PedigreeDBRelationships, removingAPartnershipClearsItsChildrensParentsWithItsRow)
{
    TRelationship relationship;
    relationship.setPedigreeDBID(931);
    relationship.setMum(sym(10012));
    relationship.setDad(sym(10011));
    relationship.addChild(sym(10013));
    relationship.addChild(sym(10014));
    // Parent ids are places in the family and not stored ids: 10012 is index 1 and 10011 is index
    // 0.
    sym(10013)->setMumID(1);
    sym(10013)->setDadID(0);
    sym(10014)->setMumID(1);
    sym(10014)->setDadID(0);
    // Reads the stored parents. The pair -9, -9 stands for a row that was not found and cannot be
    // mistaken for -1, -1, which means no parents.
    const auto parents = [this](int id) {
        QSqlQuery q(pedigreeDB());
        q.exec(QStringLiteral("SELECT MumID, DadID FROM Individuals WHERE InternalIndividualID=")
               + QString::number(id));
        return q.next() ? QPair<int, int>{q.value(0).toInt(), q.value(1).toInt()}
                        : QPair<int, int>{-9, -9};
    };

    // Refused at the delete: rows and memory stay as they were.
    fRefuse = QStringLiteral("DELETE");
    record();
    ui().answerMessage(mrOk);
    EXPECT_THROW(fSource->removeRelationship(fPedigree, relationship), TDatabaseError);
    EXPECT_EQ(relationshipIDs(), (QList<int>{931, 932, 933}));
    EXPECT_EQ(parents(10013), (QPair<int, int>{1, 0}));
    // Memory may change only after the database has accepted the whole removal; otherwise family
    // and rows would disagree after the exception.
    EXPECT_EQ(sym(10013)->MumID(), 1);
    EXPECT_EQ(sym(10014)->DadID(), 0);

    // The same object is removed again, which works because the refused attempt left its id and
    // its children in place.
    fRefuse.clear();
    fSource->removeRelationship(fPedigree, relationship);
    EXPECT_EQ(relationshipIDs(), (QList<int>{932, 933}));
    for (int child : {10013, 10014}) {
        EXPECT_EQ(parents(child), (QPair<int, int>{-1, -1})) << child;
        EXPECT_EQ(sym(child)->MumID(), -1);
        EXPECT_EQ(sym(child)->DadID(), -1);
    }
    EXPECT_TRUE(fPedigree.WasUpdated());
}

// Restoring replaces the stored partnerships of the family by those in memory, each under a fresh
// key, and has to do so completely or not at all.
TEST_F(PedigreeDBRelationships, restoringWritesEveryPartnershipAsNewOrLeavesTheRowsAsTheyWere)
{
    addCouples();
    fPedigree.getRelationship(0)->setPedigreeDBID(931); // still carries its former row's id
    fPedigree.getRelationship(0)->setName(QStringLiteral("Kept"));

    // The second insert is refused: the rows and the ids are as they were.
    fRefuse = QStringLiteral("INSERT");
    // Lets the first INSERT through, so the failure comes when part of the work is already done
    // and has to be taken back.
    fRefuseAfter = 1;
    record();
    ui().answerMessage(mrOk);
    EXPECT_THROW(fSource->restoreRelationships(fPedigree), TDatabaseError);
    EXPECT_EQ(relationshipIDs(), (QList<int>{931, 932, 933}));
    // The first partnership had its new row for a moment, yet it must show its former id again,
    // and the others none.
    EXPECT_EQ(fPedigree.getRelationship(0)->PedigreeDBID(), 931);
    EXPECT_EQ(fPedigree.getRelationship(1)->PedigreeDBID(), -1);

    fRefuse.clear();
    fSource->restoreRelationships(fPedigree);
    const QList<int> ids = relationshipIDs();
    ASSERT_EQ(ids.size(), 3);
    // Keys rise and the partnerships are written in list order, so the sorted ids line up with
    // them. The check is for above 5000 and not for exact numbers, since the refused attempt may
    // have used up keys.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fPedigree.getRelationship(i)->PedigreeDBID(), ids[i]);
        EXPECT_GT(ids[i], 5000);
    }
    EXPECT_EQ(relationshipRow(ids[0]).value("UserMarriageID").toString(), QStringLiteral("Kept"));
}

// The writers must not commit or roll back a transaction that somebody else opened: its owner
// decides what becomes of the rows.
TEST_F(PedigreeDBRelationships, writersInsideAnOpenTransactionOrACheckPointJoinIt)
{
    addCouples();
    ASSERT_TRUE(fSource->beginTransaction());
    fSource->restoreRelationships(fPedigree);
    // Still open after the restore, and the new rows are already visible on the same connection.
    EXPECT_TRUE(fSource->transactionOpen());
    EXPECT_EQ(relationshipIDs().size(), 3);
    EXPECT_NE(relationshipIDs().first(), 931);
    fSource->rollbackTransaction(true);
    EXPECT_EQ(relationshipIDs(), (QList<int>{931, 932, 933}));

    // An edit inside a check-point is gone when the check-point is cleared.
    ui().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(fPedigree));
    // Removal goes by the stored id; an object without partners or children is enough and changes
    // no individual.
    TRelationship stored;
    stored.setPedigreeDBID(931);
    fSource->removeRelationship(fPedigree, stored);
    EXPECT_EQ(relationshipIDs(), (QList<int>{932, 933}));
    EXPECT_TRUE(fSource->PedigreeIsCheckPointed());
    fSource->ClearCheckPoint(fPedigree);
    EXPECT_EQ(relationshipIDs(), (QList<int>{931, 932, 933}));
}

// ---- savePosition ----

// An annotation whose position cannot be read.
class TBrokenAnnotation final : public TAnnotation
{
public:
    // Throws something other than a database error, so the test can tell a position that cannot be
    // read from a statement that failed.
    int pX() const override { throw std::runtime_error("no position"); }
};

// The origin is moved to (30, 40) to show that stored positions do not depend on it: an annotation
// at 130 is written as 130, not as 100 or 160. What is written differs by kind: annotations add
// their rectangle, the key its anchor, and individuals use column and row instead of the pixel
// position.
TEST_F(PedigreeDBRelationships, aMovedObjectWritesItsPositionByKind)
{
    setDrawingOrigin(30, 40);
    TAnnotation annotation;
    annotation.setPedigreeDBID(941);
    annotation.setPosition({130, 90});
    annotation.setObjectRect({130, 90, 330, 160});
    TManifestations &key = Manifestations();
    key.setAnchorToSymbol(10011);
    key.setAnchorXDev(15);
    key.setAnchorYDev(-20);
    key.setStoredPosition(120, 80);
    TSymbol *individual = sym(10012);
    individual->setCol(12);
    individual->setRow(4);
    individual->setPosition({240, 80});
    TSymbol unstored;
    unstored.setPosition({60, 60});
    TGeneticMarkerBox box;
    box.setPosition({5, 5});

    // A null `sql` means that the object must not cause a statement.
    struct Case
    {
        TScreenObject *item;
        const char *sql;
        QVariantList values;
    };
    const Case cases[] = {
        {&annotation,
         "UPDATE pedigreeObjects SET pX=130, pY=90, x0=130, y0=90, x1=330, y1=160 WHERE "
         "ObjectID=941;",
         {}},
        {&key,
         "UPDATE pedigrees SET manifestationsBoxLeft=120, manifestationsBoxTop=80, "
         "ManifLockToSymbol=:param0, ManifLockXDev=:param1, ManifLockYDev=:param2 WHERE "
         "PedigreeID=1001;",
         {QStringLiteral("10011"), QStringLiteral("15"), QStringLiteral("-20")}},
        {individual, "UPDATE individuals SET pX=12, pY=4 WHERE InternalIndividualID=10012;", {}},
        {&unstored, nullptr, {}},
        {&box, nullptr, {}},
    };
    record();
    // Saves each object twice. The second call must stay silent because the first made the present
    // position the reference against which a move is noticed.
    for (const Case &c : cases) {
        fRecorded.clear();
        fSource->savePosition(*c.item, fPedigree);
        if (c.sql) {
            ASSERT_EQ(fRecorded.size(), 1u) << c.sql;
            EXPECT_EQ(fRecorded[0].sql, QLatin1String(c.sql));
            EXPECT_EQ(fRecorded[0].values, c.values);
        } else {
            EXPECT_TRUE(fRecorded.empty());
        }
        EXPECT_EQ(drawingOrigin().X, 30);
        EXPECT_EQ(drawingOrigin().Y, 40);
        // Written once: the position is now the original one.
        fRecorded.clear();
        fSource->savePosition(*c.item, fPedigree);
        EXPECT_TRUE(fRecorded.empty());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT pX FROM Individuals WHERE InternalIndividualID=10012"))
                  .toInt(),
              12);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ManifLockXDev FROM Pedigrees WHERE PedigreeID=1001")).toInt(),
        15);

    // An older database keeps no anchor of the key.
    fSettings.setDBVersion(QStringLiteral("1.21"));
    // Moved again, since the loop already saved the key and an unmoved key would write nothing.
    key.setStoredPosition(60, 70);
    fRecorded.clear();
    fSource->savePosition(key, fPedigree);
    ASSERT_EQ(fRecorded.size(), 1u);
    EXPECT_EQ(fRecorded[0].sql,
              QStringLiteral("UPDATE pedigrees SET manifestationsBoxLeft=60, "
                             "manifestationsBoxTop=70 WHERE PedigreeID=1001;"));
}

// Three ways in which no position reaches the database, with different ends: an unreadable one is
// passed over quietly, a failed UPDATE is thrown, and a user who may only read keeps the move in
// memory.
TEST_F(PedigreeDBRelationships, aPositionThatCannotBeTakenOrStoredWritesNothing)
{
    setDrawingOrigin(30, 40);
    // It has a stored id and has been moved, so nothing but the throwing pX() keeps it from being
    // written.
    TBrokenAnnotation broken;
    broken.setPedigreeDBID(941);
    broken.setPosition({10, 10});
    record();
    fSource->savePosition(broken, fPedigree);
    EXPECT_TRUE(fRecorded.empty());
    // The origin must be put back on the way out through the exception as well.
    EXPECT_EQ(drawingOrigin().X, 30);
    EXPECT_EQ(drawingOrigin().Y, 40);

    // A failed run is thrown after the report.
    fRefuse = QStringLiteral("UPDATE");
    sym(10011)->setPosition({180, 40});
    ui().answerMessage(mrOk);
    EXPECT_THROW(fSource->savePosition(*sym(10011), fPedigree), TDatabaseError);
    EXPECT_EQ(ui().messages.size(), 1u);

    // A user who may only read moves in memory: the position becomes the original one.
    logOnReadOnly();
    fRecorded.clear();
    sym(10012)->setPosition({400, 40});
    fSource->savePosition(*sym(10012), fPedigree);
    EXPECT_TRUE(fRecorded.empty());
    // Counted as saved although no row changed, so the same move is not tried again at the next
    // save.
    EXPECT_EQ(sym(10012)->originalPosition().X, sym(10012)->position().X);
}

// The individuals of a family that moved are written together, up to kPositionsPerStatement in
// one statement; one alone as savePosition writes it; those without a row move in memory only.
TEST_F(PedigreeDBRelationships, aFamilysMovedIndividualsAreWrittenTogether)
{
    // The pedigree reaches the database through the installed IPedigreeWriter. The writer is
    // declared before the scope that installs it and therefore outlives it.
    TPedigreeDBWriter writer(*fSource);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TSymbol &unstored = *fPedigree.addSymbol();
    // Keeps cell and pixel position in step at 20 pixels a cell: column 12, row 4 becomes (240,
    // 80). The pixel position is what marks a move, the cell is what gets stored.
    const auto move = [](TSymbol &individual, int col, int row) {
        individual.setCol(col);
        individual.setRow(row);
        individual.setPosition({col * 20, row * 20});
    };
    // Picks out the individuals' updates, so that other positions written by the same call do not
    // disturb the comparison.
    const auto individualUpdates = [this] {
        QStringList updates;
        for (const TRecorded &each : writes())
            if (each.sql.startsWith(QLatin1String("UPDATE individuals")))
                updates << each.sql;
        return updates;
    };
    record();

    fPedigree.savePositions();
    EXPECT_TRUE(individualUpdates().empty()) << "nothing moved";

    move(*sym(10012), 12, 4);
    // Moves along with a stored individual to show that one without a row is left out of the
    // statement and does not turn a single update into a grouped one.
    move(unstored, 9, 9);
    fPedigree.savePositions();
    EXPECT_EQ(individualUpdates(),
              QStringList{"UPDATE individuals SET pX=12, pY=4 WHERE InternalIndividualID=10012;"});

    fRecorded.clear();
    // Three moves share one statement: a CASE for pX and one for pY choose the value by id, and
    // the IN list keeps other rows from being set to null.
    move(*sym(10011), 1, 2);
    move(*sym(10013), 3, 2);
    move(*sym(10015), 5, 3);
    fPedigree.savePositions();
    EXPECT_EQ(individualUpdates(),
              QStringList{"UPDATE individuals SET pX = CASE InternalIndividualID WHEN 10011 THEN 1 "
                          "WHEN 10013 THEN 3 WHEN 10015 THEN 5 END, pY = CASE "
                          "InternalIndividualID WHEN 10011 THEN 2 WHEN 10013 THEN 2 WHEN 10015 "
                          "THEN 3 END WHERE InternalIndividualID IN (10011, 10013, 10015);"});
    QStringList stored;
    QSqlQuery q(pedigreeDB());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT InternalIndividualID, pX, pY FROM Individuals WHERE "
                                      "InternalIndividualID IN (10011, 10012, 10013, 10015) "
                                      "ORDER BY 1")));
    while (q.next())
        stored << QStringLiteral("%1 %2 %3")
                      .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    EXPECT_EQ(stored, (QStringList{"10011 1 2", "10012 12 4", "10013 3 2", "10015 5 3"}));

    // Written once: the positions are the original ones now.
    fRecorded.clear();
    fPedigree.savePositions();
    EXPECT_TRUE(individualUpdates().empty());

    // One more than a statement holds: the last one goes alone.
    QStringList rowsOfMore;
    // The rows must exist before the updates, as an UPDATE of an unknown id changes nothing and
    // reports no error.
    for (int i = 0; i < kPositionsPerStatement; ++i)
        rowsOfMore << QStringLiteral("(%1, %2)").arg(20000 + i).arg(fixtures::kShowcaseID);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Individuals (InternalIndividualID, PedigreeID) "
                                      "VALUES ")
                       + rowsOfMore.join(QStringLiteral(", "))))
        << q.lastError().text().toStdString();
    for (int i = 0; i < kPositionsPerStatement; ++i) {
        TSymbol &more = *fPedigree.addSymbol();
        more.setDBID(PedigreeDB, QString::number(20000 + i));
        move(more, i, 1);
    }
    // Stands before the added ones in the family, so it takes the first place in the full
    // statement. That pushes the last added individual, 20000 + kPositionsPerStatement - 1, into a
    // statement of its own.
    move(*sym(10016), 7, 7);
    fRecorded.clear();
    fPedigree.savePositions();
    const QStringList updates = individualUpdates();
    ASSERT_EQ(updates.size(), 2);
    EXPECT_TRUE(updates[0].startsWith(QLatin1String("UPDATE individuals SET pX = CASE WHEN "
                                                    "InternalIndividualID <= ")));
    // Each individual once in each CASE, in runs each under a WHEN on its last id.
    const qsizetype runs =
        (kPositionsPerStatement + kPositionsInOneCase - 1) / kPositionsInOneCase;
    // Each CASE has one WHEN per individual and one per run except the last, which needs no bound;
    // the factor 2 stands for pX and pY. Five individuals in three runs would give 2 * (5 + 3 - 1)
    // = 14.
    EXPECT_EQ(updates[0].count(QLatin1String(" WHEN ")), 2 * (kPositionsPerStatement + runs - 1));
    EXPECT_EQ(updates[1],
              QStringLiteral("UPDATE individuals SET pX=%1, pY=1 WHERE InternalIndividualID=%2;")
                  .arg(kPositionsPerStatement - 1)
                  .arg(20000 + kPositionsPerStatement - 1));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT InternalIndividualID, pX, pY FROM Individuals WHERE "
                                      "InternalIndividualID = 10016 OR InternalIndividualID >= "
                                      "20000 ORDER BY 1")));
    QStringList expected{QStringLiteral("10016 7 7")};
    for (int i = 0; i < kPositionsPerStatement; ++i)
        expected << QStringLiteral("%1 %2 1").arg(20000 + i).arg(i);
    // List and query are used a second time, so the earlier rows have to go first.
    stored.clear();
    while (q.next())
        stored << QStringLiteral("%1 %2 %3")
                      .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    EXPECT_EQ(stored, expected);
}

// A failed statement is thrown after the report; its individuals are written again next time.
TEST_F(PedigreeDBRelationships, aFailedStatementOfPositionsIsWrittenAgain)
{
    // Called directly here, without being installed as the pedigree's writer.
    TPedigreeDBWriter writer(*fSource);
    sym(10011)->setCol(3);
    sym(10011)->setPosition({60, 0});
    sym(10012)->setCol(4);
    sym(10012)->setPosition({80, 0});
    fRefuse = QStringLiteral("UPDATE individuals");
    record();
    ui().answerMessage(mrOk);
    EXPECT_THROW(writer.savePositions(fPedigree), TDatabaseError);
    EXPECT_EQ(ui().messages.size(), 1u);
    fRefuse.clear();
    fRecorded.clear();
    // Nothing is moved in between. That both individuals are written shows that the failed attempt
    // did not mark their positions as saved.
    writer.savePositions(fPedigree);
    const std::vector<TRecorded> written = writes();
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(written[0].sql.startsWith(QLatin1String("UPDATE individuals SET pX = CASE")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT pX FROM Individuals WHERE InternalIndividualID=10012"))
                  .toInt(),
              4);
}

} // namespace
