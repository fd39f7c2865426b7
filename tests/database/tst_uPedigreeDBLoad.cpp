/*
 * Builds a small pedigree database for each test and checks what TPedigreeDBSource::getPedigree
 * reads from it, refuses, locks and tells the user. The fixture makes the schema and the fixture
 * families, logs a user on and opens the data module, and the source is created last because it
 * works through that module. A test then usually changes some rows or hides a table, scripts the
 * answers to message boxes, loads a family by code and number, and inspects the pedigree, the lock
 * columns and the recorded messages. The logged-on user, the presenter, the manifestation key and
 * the marker box are reached through global accessors, so state left in them has to be reset
 * between tests and often between the cases of one loop.
 */
#include "TFixtureFamilies.h"
#include "TScriptedPresenter.h"
#include "TTestFiles.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include "foundation/uDateDisplay.h"

#include <QLocale>
#include <QObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The instant handed to the fixture's fixed clock. Lock ages are written as offsets from it, so a
// lock dated kNow minus 5 seconds is exactly 5 seconds old however slowly the test runs.
const QDateTime kNow(QDate(2024, 5, 6), QTime(12, 0, 0), Qt::UTC);

// The text names the Jet provider although SetUp makes the file with the QSQLITE driver; the
// module opens it all the same, so the tests go through the ordinary lookup of a named connection.
QString jet(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
}

// The id doubles as the full name, so a text showing either one reads the same in a test. Without
// a groups argument the user belongs to no group at all.
TUserRow user(const QString &id, std::initializer_list<int> permissions, bitset groups = {})
{
    TUserRow row;
    row.userID = id;
    row.fullName = id;
    for (int p : permissions)
        row.permissions += p;
    row.groupMembership = groups;
    row.isValid = true;
    return row;
}

// The fixture families in a new pedigree database, the data module over it and the source.
class PedigreeLoad : public ::testing::Test
{
protected:
    // The database has to be complete and closed before the module opens it, and the user has to
    // be logged on before a load, because a load that takes the lock writes the user's id into the
    // family's row.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        scriptedPresenter().reset();
        const QString cst = fDir.filePath(QStringLiteral("Stirpex.cst"));
        DBConnections().cstFile = cst;
        const QString file = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
        {
            // The inner block ends the life of this handle before removeDatabase is called. Qt
            // warns and leaves queries unusable when a connection is removed while a QSqlDatabase
            // copy of it still exists.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("loadMaker"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QString error;
            ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree, &error))
                << error.toStdString();
            ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("loadMaker"));
        // The connections file holds pairs of lines, the name and then its connection string, each
        // ended by a carriage return and line feed. The name must be the one given to
        // openNamedConnection below.
        writeFile(cst, "PedigreeDB\r\n" + jet(file).toUtf8() + "\r\n");
        UserDetails().fillFromLogOn(
            user(QStringLiteral("adm1"), {TUserDetails::kEditor, TUserDetails::kAdministrator}));
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        // The source receives a bare pointer to the module and does not own it here, so the module
        // must outlive it.
        fSource = std::make_unique<TPedigreeDBSource>(&fOwner, fModule.get());
    }
    // The source goes before the module it points to. The prompt, the loading-without-window
    // switch, the logged-on user and the presenter are put back as well, so that a test that
    // changed them leaves nothing for the next one.
    void TearDown() override
    {
        fSource.reset();
        fModule.reset();
        fPrompt.reset();
        setLoadingWithoutWindow(false);
        UserDetails().fillFromLogOn(TUserRow{});
        scriptedPresenter().reset();
    }

    // getPedigree takes the number and the box flag as variables, so local copies stand in for
    // them and whatever it writes there is dropped. The last argument is the append flag, false
    // here. Tests that need the flag, or the changed variables, call getPedigree themselves. A
    // result of 0 is a finished load; the refused, cancelled and failed loads in these tests give
    // -2.
    int load(int code, const QString &number, TPedigree &pedigree)
    {
        QString info = number;
        bool boxSet = false;
        return fSource->getPedigree(code, pedigree, info, TCheckDBPedigree(), boxSet, false);
    }
    // A failed ASSERT inside a helper returns from the helper only: the test is marked as failed
    // but carries on after the call.
    void run(const QString &sql)
    {
        QSqlQuery q(fModule->PedigreeDBConnection.database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // A query stands before its first row after exec, so next() must succeed before a value can be
    // read. When either fails, the expectation is recorded and an invalid QVariant comes back.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(fModule->PedigreeDBConnection.database());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0);
    }
    // The ids come in the order the pedigree holds its symbols, so joining them checks the reading
    // order as well as the contents.
    QStringList dbIDs(const TPedigree &pedigree)
    {
        QStringList ids;
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            ids << pedigree.getSymbol(i)->getDBID(PedigreeDB);
        return ids;
    }
    // A missing id gives index -1, which is recorded as a failure and then raised to 0, so the
    // reference still points at a real symbol. The pedigree must therefore hold at least one, and
    // the reference lasts only as long as the pedigree.
    TSymbol &byID(TPedigree &pedigree, const QString &id)
    {
        const int index = dbIDs(pedigree).indexOf(id);
        EXPECT_GE(index, 0) << id.toStdString();
        return *pedigree.getSymbol(std::max(index, 0));
    }

    // Members are built from top to bottom and destroyed in reverse, so the clock is in place
    // before anything below it. fSettings must likewise stay above fSettingsInPlace, which is
    // constructed from it.
    TFixedClock fClock{kNow};
    TFreshInstance<TDBConnections> fConnections;
    TFreshInstance<TManifestations> fKey;
    TFreshInstance<TGeneticMarkerBox> fMarkerBox;
    QTemporaryDir fDir;
    QObject fOwner;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    std::unique_ptr<TPedigreeDataModule> fModule;
    std::unique_ptr<TPedigreeDBSource> fSource;
    // The find-pedigree form a test answers; none in place by default.
    std::optional<TFreshInstance<TFindPedigreePrompt>> fPrompt;
};

// One load with code 601 serves all the checks below. The ASSERT lines stand where a later line
// would otherwise index into an empty list or follow a null pointer.
TEST_F(PedigreeLoad, theShowcaseLoadsByNumberFieldByField)
{
    TPedigree pedigree;
    ASSERT_EQ(load(601, QStringLiteral("10"), pedigree), 0);
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    // The family row.
    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("10"));
    EXPECT_EQ(pedigree.DBPedigreeID(), fixtures::kShowcaseID);
    EXPECT_EQ(pedigree.name(), QStringLiteral("O'Brien"));
    EXPECT_EQ(pedigree.CreatedBy(), QStringLiteral("Ada Admin"));
    EXPECT_EQ(pedigree.CreatorUserCode(), QStringLiteral("adm1"));
    EXPECT_EQ(pedigree.ReviewReason(), QStringLiteral("New diagnosis"));
    EXPECT_EQ(pedigree.Comment(), QStringLiteral("Taken at clinic"));
    ASSERT_EQ(pedigree.GenerationDeviationPairs().size(), 2u);
    EXPECT_EQ(pedigree.GenerationDeviationPairs()[0]->SymID(), 10013);
    EXPECT_EQ(pedigree.GenerationDeviationPairs()[0]->Deviation(), -1);
    EXPECT_EQ(pedigree.GenerationDeviationPairs()[1]->Deviation(), 2);
    EXPECT_EQ(pedigree.Group(), 5);
    EXPECT_EQ(pedigree.VertSep(), 40);
    EXPECT_EQ(pedigree.HorzSep(), 60);
    // The position of the key is stored in the family's row but read into the global
    // manifestations object, not into the pedigree, so loading another family changes it.
    EXPECT_EQ(Manifestations().posX(), 4200);
    EXPECT_EQ(Manifestations().posY(), 150);
    EXPECT_EQ(pedigree.Reports(), (QStringList{"Report one", "Report two"}));
    EXPECT_EQ(pedigree.DateCreated().toQDate(), QDate(2020, 1, 15));
    EXPECT_EQ(pedigree.nextDeletionNum(), 3);
    EXPECT_EQ(pedigree.or_DeletedIndex(), 3);
    // This is an index, not an individual's number: 2 is the third symbol, the one numbered 3. The
    // tests of the find form rely on it as the fallback selection.
    EXPECT_EQ(pedigree.or_currentSymbol(), 2);
    EXPECT_EQ(pedigree.numUpdates(), 2);
    EXPECT_EQ(pedigree.UpdatedBy(), QStringLiteral("Ed O'Neill"));
    EXPECT_EQ(pedigree.DetailsOfSources().num(), 1);
    EXPECT_EQ(pedigree.symbolMeaning(3), QStringLiteral("Colonoscopy"));
    EXPECT_EQ(pedigree.symbolMeaning(24), QStringLiteral("Affected by report"));
    // Meanings 3 and 24 come from the family's own rows; for 6 the built-in text applies, which
    // shows that stored meanings are laid over the defaults one by one.
    EXPECT_EQ(pedigree.symbolMeaning(6), symbolMeanings()[6]);
    // The limit is compared with the width declared in the schema and not with a fixed number, so
    // this check still holds when the column is widened.
    EXPECT_EQ(fSource->symbolMeaningMaxLength,
              declaredTextWidth(fModule->PedigreeDBConnection.database(),
                                QStringLiteral("SymbolMeanings"),
                                QStringLiteral("SymbolMeaning")));
    EXPECT_TRUE(pedigree.fromDatabase());
    EXPECT_TRUE(fSource->wasDataSource());

    // Individuals in numeric order of their numbers (as text "10" would come before "2").
    EXPECT_EQ(dbIDs(pedigree).join(','),
              QStringLiteral("10011,10012,10015,10013,10014,10016,10017"));
    // Each keeps its stored number.
    QStringList numbers;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        numbers << pedigree.getSymbol(i)->PtNo();
    EXPECT_EQ(numbers.join(','), QStringLiteral("1,2,3,10,11,12,20"));
    EXPECT_EQ(pedigree.or_PedigreeSize(), 7);
    TSymbol &grandfather = byID(pedigree, QStringLiteral("10011"));
    EXPECT_EQ(grandfather.individualID(), QStringLiteral("P-0001"));
    EXPECT_EQ(grandfather.getDBID(RezuzDB), QStringLiteral("RZ77"));
    EXPECT_EQ(grandfather.FirstName(), QStringLiteral("Sean Patrick"));
    EXPECT_EQ(grandfather.DOB().toQDate(), QDate(1940, 3, 12));
    EXPECT_EQ(grandfather.comment(), QStringList{QStringLiteral("Smoker")});
    EXPECT_EQ(grandfather.Ethnicity(), 3);
    EXPECT_TRUE(grandfather.visible());
    ASSERT_EQ(grandfather.numManifestations(), 1);
    const TManifestationStatuses &status = grandfather.getManifestation(0)->ManifestationStatus();
    EXPECT_EQ(status.getConfirmationStatus(3), 2);
    EXPECT_EQ(status.getConfirmationSource(2), QStringLiteral("Clinic letter"));
    EXPECT_EQ(status.getHospital(2), QStringLiteral("St Mary's Hospital"));
    // Index 1 stays empty while index 2 is filled, so a hospital stored under a neighbouring index
    // would be noticed.
    EXPECT_EQ(status.getHospital(1), QString());
    EXPECT_EQ(grandfather.Markers().numMarkers(), 2);
    EXPECT_EQ(grandfather.getSymbolDiagnoses(eSymbolTypes(3)).AgeOfOnset2, 35);
    EXPECT_EQ(grandfather.getSymbolDiagnoses(eSymbolTypes(3)).DBRecID, -1);
    EXPECT_EQ(byID(pedigree, QStringLiteral("10012")).Ethnicity(), -1);
    EXPECT_EQ(byID(pedigree, QStringLiteral("10012")).RiskInfoRec().ID(), 921);
    EXPECT_EQ(byID(pedigree, QStringLiteral("10012")).RiskInfoRec().Hyperplasia(), 1);
    // Two risk rows are none.
    EXPECT_EQ(byID(pedigree, QStringLiteral("10013")).RiskInfoRec().ID(), -1);
    EXPECT_EQ(byID(pedigree, QStringLiteral("10013")).Markers().numMarkers(), 1);
    EXPECT_EQ(byID(pedigree, QStringLiteral("10013")).testResults().size(), 1u);
    // The hidden proband keeps its results but is no proband.
    EXPECT_EQ(byID(pedigree, QStringLiteral("10016")).testResults().size(), 1u);
    ASSERT_EQ(pedigree.numProbands(), 1);
    // The addresses are compared, not the ids: the proband list refers to the pedigree's own
    // symbol and holds no copy of it.
    EXPECT_EQ(pedigree.probands(0), &byID(pedigree, QStringLiteral("10013")));

    // Drawn objects: the empty annotation and the stored result are left out.
    EXPECT_EQ(pedigree.numAnnotations(), 1);
    EXPECT_EQ(geneticMarkerBox().posX(), 500);
    EXPECT_EQ(geneticMarkerBox().posY(), 10);

    // Relationships: the colour after the last "||" when a whole number follows.
    struct Expected
    {
        int id;
        const char *comment;
        TColor colour;
    };
    // In 932 no whole number follows the bars, so the whole text stays as the comment and the
    // colour is 0. In 933 only the last pair of bars splits the text: 16711680 becomes the colour
    // and the earlier bars remain in the comment.
    const Expected expected[] = {
        {931, "Met at school", 255}, {932, "a||b", 0}, {933, "Note||with bars", 16711680}};
    ASSERT_EQ(pedigree.famAttributes().number(), 3);
    // Each relationship is looked up by its database id, so the check does not depend on the order
    // in which the relationships were read.
    for (const Expected &e : expected) {
        const TFamAttributes *found = nullptr;
        for (int i = 0; i < pedigree.famAttributes().number(); ++i)
            if (pedigree.famAttributes().getAttributes(i)->relDBID() == e.id)
                found = pedigree.famAttributes().getAttributes(i);
        ASSERT_NE(found, nullptr) << e.id;
        EXPECT_EQ(found->Comments(), QString::fromLatin1(e.comment)) << e.id;
        EXPECT_EQ(found->LineColour(), e.colour) << e.id;
    }
    // Colours with the stored pattern.
    const int ovarian = Manifestations().findByDBID(502, QString(), 0, 0, false);
    ASSERT_GE(ovarian, 0);
    EXPECT_EQ(Manifestations().getManifestation(ovarian)->colour(), TColor(32768));
    EXPECT_EQ(Manifestations().getManifestation(ovarian)->pattern(), 4);

    // The lock is taken for this user.
    EXPECT_EQ(scalar(QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE PedigreeID = 1001")),
              QVariant(1));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT LockedBy FROM Pedigrees WHERE PedigreeID = 1001")).toString(),
        QStringLiteral("adm1"));
    EXPECT_FALSE(pedigree.IsReadOnlyPedigree());
}

TEST_F(PedigreeLoad, valuesOutOfBoundsAndAnUnclosedBlockAreReadSafely)
{
    TPedigree pedigree;
    ASSERT_EQ(load(603, QStringLiteral("A-17"), pedigree), 0);
    // The opening marks of a generation block count only when the closing marks follow. Without
    // them the text stays in the comment as it stands and no pairs are read.
    EXPECT_EQ(pedigree.Comment(), QStringLiteral("Plain comment \u00ac[ without end"));
    EXPECT_TRUE(pedigree.GenerationDeviationPairs().empty());
    // A stored position outside the accepted bounds is read as 0 and does not make the load fail.
    EXPECT_EQ(Manifestations().posX(), 0);
    EXPECT_EQ(Manifestations().posY(), 0);
    EXPECT_EQ(pedigree.CreatedBy(), QString());
    EXPECT_EQ(pedigree.numSymbols(), 1);
}

TEST_F(PedigreeLoad, theMeaningWidthIsReadWhenNoFamilyWasReadYet)
{
    // The administrator edits meanings before any family is read: the width is still unknown
    // and read from the table, not taken as -1 (which would cut every meaning).
    ASSERT_EQ(fSource->symbolMeaningMaxLength, -1);
    // -1 stands for a width not yet known, so the first question goes to the table and the answer,
    // 50, is kept in the field. That query is not counted among the statements of a load, so the
    // count below is still 0.
    EXPECT_EQ(fSource->symbolMeaningWidth(), 50);
    EXPECT_EQ(fSource->symbolMeaningMaxLength, 50);
    EXPECT_EQ(fSource->lastLoadStatementCount(), 0);

    // A width found once is kept; a load reads it again from the table.
    fSource->symbolMeaningMaxLength = 7;
    EXPECT_EQ(fSource->symbolMeaningWidth(), 7);
    TPedigree pedigree;
    ASSERT_EQ(load(603, QStringLiteral("A-17"), pedigree), 0);
    EXPECT_EQ(fSource->symbolMeaningWidth(), 50);
}

// With code 639 the number already set in the pedigree decides, and the info text, here a file
// path, is not taken as a number. The box flag starts as true so that the false found afterwards
// must have been written by the call.
TEST_F(PedigreeLoad, theFamilyNumberComesFromThePedigreeWhenGiven)
{
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("99"));
    QString info = QStringLiteral("/tmp/output.png");
    bool boxSet = true;
    ASSERT_EQ(fSource->getPedigree(639, pedigree, info, TCheckDBPedigree(), boxSet, false), 0);
    EXPECT_EQ(pedigree.DBPedigreeID(), fixtures::kHighestID);
    EXPECT_FALSE(boxSet);
}

// Code 602 reads the individuals, their manifestations and the partnerships. It leaves out the
// family's own meanings, the updates, annotations, sources, markers and risk information, and does
// not mark the pedigree as coming from the database.
TEST_F(PedigreeLoad, aReportsLoadTakesNoLockAndSkipsTheFamilyExtras)
{
    TPedigree pedigree;
    ASSERT_EQ(load(602, QStringLiteral("10"), pedigree), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE PedigreeID = 1001")),
              QVariant(0));
    // The family has its own text for meaning 3, as the load with code 601 shows, yet the built-in
    // one is found here.
    EXPECT_EQ(pedigree.symbolMeaning(3), symbolMeanings()[3]);
    EXPECT_EQ(pedigree.numUpdates(), 0);
    EXPECT_EQ(pedigree.numAnnotations(), 0);
    EXPECT_EQ(pedigree.DetailsOfSources().num(), 0);
    EXPECT_EQ(byID(pedigree, QStringLiteral("10011")).Markers().numMarkers(), 0);
    EXPECT_EQ(byID(pedigree, QStringLiteral("10012")).RiskInfoRec().ID(), -1);
    EXPECT_EQ(byID(pedigree, QStringLiteral("10011")).numManifestations(), 1);
    EXPECT_EQ(pedigree.famAttributes().number(), 3);
    EXPECT_FALSE(pedigree.fromDatabase());
}

TEST_F(PedigreeLoad, anUnknownNumberOrAFamilyOfOtherGroupsIsRefusedAlike)
{
    // Family "10" is of groups 0 and 2; the window's open and the reports' load ask alike.
    struct Case
    {
        const char *number;
        bool groupMember;
        int code;
        int permission;
    };
    // The first user shares group 0 with the family, so only the unknown number can cause the
    // refusal. The other two are in group 1, which the family does not have. All three get the
    // same result and the same message, so the user cannot tell a family kept from him from one
    // that does not exist.
    const Case cases[] = {{"404", true, 601, TUserDetails::kEditor},
                          {"10", false, 601, TUserDetails::kEditor},
                          {"10", false, 602, TUserDetails::kGroupReader}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        scriptedPresenter().reset();
        UserDetails().fillFromLogOn(user(
            QStringLiteral("ed2"), {c.permission}, c.groupMember ? bitset{0} : bitset{1}));
        // The answer is queued before the load because the message is put up and answered inside
        // the call.
        scriptedPresenter().answerMessage(mrOk);
        TPedigree pedigree;
        EXPECT_EQ(load(c.code, QString::fromLatin1(c.number), pedigree), -2) << c.number;
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u) << c.number;
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Loading pedigree"));
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("No pedigree number \"") + QString::fromLatin1(c.number)
                      + QStringLiteral("\"\r\nor author is invalid"));
        EXPECT_EQ(pedigree.numSymbols(), 0);
    }
    // A refused load must leave the row as it was, so the lock flag is still 0 after all the
    // cases.
    EXPECT_EQ(scalar(QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE PedigreeID = 1001")),
              QVariant(0));
}

// A family whose row the database fails to give is not called unknown: the database's report
// says why, and nothing more is told.
TEST_F(PedigreeLoad, aDatabaseThatFailsUnderTheRowIsReportedNeverAsAnUnknownFamily)
{
    struct Case
    {
        const char *table;
        int code;
    };
    const Case cases[] = {
        {"Pedigrees", 601},       // the row itself
        {"Pedigrees", 602},       // the same for the reports
        {"PedigreeUpdates", 601}, // the history read with the row
    };
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(c.table + std::string(" ") + std::to_string(c.code));
        // Renaming the table makes the engine itself fail with "no such table" while the rows are
        // kept, so the second renaming restores the database for the next case.
        run(QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(table));
        scriptedPresenter().reset();
        // The number of reports for one failure is left open, so four answers are queued and each
        // message that came is checked for the database's wording.
        for (int i = 0; i < 4; ++i)
            scriptedPresenter().answerMessage(mrOk);
        TPedigree pedigree;
        EXPECT_EQ(load(c.code, QStringLiteral("10"), pedigree), -2);
        EXPECT_EQ(pedigree.numSymbols(), 0);
        ASSERT_FALSE(scriptedPresenter().messages.empty());
        for (const TMessageRequest &message : scriptedPresenter().messages) {
            EXPECT_TRUE(message.instruction.startsWith(QStringLiteral("An error occurred")))
                << message.instruction.toStdString();
            EXPECT_TRUE(message.content.contains(QStringLiteral("no such table")))
                << message.content.toStdString();
        }
        run(QStringLiteral("ALTER TABLE Gone RENAME TO %1").arg(table));
        // The lock state of this case is dropped here, so that the next load starts without one.
        fSource->disableLocking();
    }
}

TEST_F(PedigreeLoad, withoutAConnectionNothingIsRead)
{
    fModule->PedigreeDBConnection.Close();
    // With the connection closed, these two flags put the source in the state where connecting was
    // tried and did not succeed. The load then ends with a single message instead of a database
    // error.
    fSource->connectionTried = true;
    fSource->connectionset = false;
    scriptedPresenter().answerMessage(mrOk);
    TPedigree pedigree;
    EXPECT_EQ(load(601, QStringLiteral("10"), pedigree), -2);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("No connection available"));
}

TEST_F(PedigreeLoad, theFindFormChoosesTheFamily)
{
    int asked = 0;
    // The first call answers as a cancelled form, the second chooses family "10" without an
    // individual. One prompt thus covers both outcomes, and the owner given to the source must
    // reach it unchanged.
    fPrompt.emplace(TFindPedigreePrompt{[&](QObject *owner) -> std::optional<TFindPedigreeAnswer> {
        ++asked;
        EXPECT_EQ(owner, &fOwner);
        if (asked == 1)
            return std::nullopt;
        return TFindPedigreeAnswer{QStringLiteral("10"), false, -1};
    }});
    TPedigree cancelled;
    // A cancelled form gives -2 like a refusal, but the user chose it himself, so no message is
    // shown.
    EXPECT_EQ(load(617, QString(), cancelled), -2);
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    TPedigree pedigree;
    ASSERT_EQ(load(617, QString(), pedigree), 0);
    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("10"));
    EXPECT_EQ(pedigree.selectedSymbol(), 2) << "the family's own current individual";
}

// The form answers the chosen individual's number (IDNum). Family "10" numbers its individuals
// 1, 2, 3, 10, 11, 12 and 20, read in that order, and remembers the third as its current one.
TEST_F(PedigreeLoad, theFindFormsIndividualIsSelectedByItsNumber)
{
    struct Case
    {
        int idNum;
        int selected; // the index in the family
    };
    // The answer carries a number, while selectedSymbol is an index. In the order 1, 2, 3, 10, 11,
    // 12, 20, number 10 stands at index 3 and 20 at index 6. The numbers 4 and -1 match nobody, so
    // the stored current index 2 is used.
    for (const Case &c : {Case{10, 3},
                          Case{20, 6},
                          Case{1, 0},
                          Case{3, 2},
                          Case{4, 2}, // a number the family does not hold: its current one
                          Case{-1, 2}}) {
        SCOPED_TRACE(c.idNum);
        fPrompt.reset();
        fPrompt.emplace(TFindPedigreePrompt{[&](QObject *) -> std::optional<TFindPedigreeAnswer> {
            return TFindPedigreeAnswer{QStringLiteral("10"), true, c.idNum};
        }});
        TPedigree pedigree;
        ASSERT_EQ(load(617, QString(), pedigree), 0);
        EXPECT_EQ(pedigree.selectedSymbol(), c.selected);
        EXPECT_EQ(pedigree.numSymbols(), 7);
    }
}

TEST_F(PedigreeLoad, aLockOfAnotherUserOrACheckOutOpensReadOnly)
{
    struct Case
    {
        const char *name;
        int isInUse;
        const char *lockedBy;
        int secondsOld;
        int checkedOut;
        bool readOnly;
    };
    // An ordinary lock counts as live after 5 seconds and as stale after 20; a check point is live
    // after 1800 seconds and stale after 3700. A stale lock does not hinder the load, and neither
    // does the user's own. A family that is checked out opens read-only even though nobody holds a
    // lock on it.
    const Case cases[] = {
        {"live ordinary lock of another", 1, "ed2", 5, 0, true},
        {"stale ordinary lock of another", 1, "ed2", 20, 0, false},
        {"live check-point of another", 2, "ed2", 1800, 0, true},
        {"stale check-point of another", 2, "ed2", 3700, 0, false},
        {"own live lock", 1, "adm1", 5, 0, false},
        {"checked out", 0, "Nil", 0, 1, true},
    };
    for (const Case &c : cases) {
        // The user's own lock is this session's.
        const QString session = QLatin1String(c.lockedBy) == QLatin1String("adm1")
                                    ? QLatin1Char('\'') + lockSessionText() + QLatin1Char('\'')
                                    : QStringLiteral("NULL");
        // Each case rewrites all the lock columns, since the case before may have written its own
        // lock into the same row.
        run(QStringLiteral("UPDATE Pedigrees SET IsInUse = %1, LockedBy = '%2', LockDateTime = "
                           "'%3', CheckedOut = %4, LockSession = %5 WHERE PedigreeID = 1003")
                .arg(c.isInUse)
                .arg(QString::fromLatin1(c.lockedBy))
                .arg(kNow.addSecs(-c.secondsOld).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .arg(c.checkedOut)
                .arg(session));
        TPedigree pedigree;
        // Another's live lock is told with its holder and time.
        const bool told = c.readOnly && c.checkedOut == 0;
        scriptedPresenter().reset();
        if (told)
            scriptedPresenter().answerMessage(mrOk);
        ASSERT_EQ(load(601, QStringLiteral("99"), pedigree), 0) << c.name;
        EXPECT_EQ(pedigree.IsReadOnlyPedigree(), c.readOnly) << c.name;
        ASSERT_EQ(scriptedPresenter().messages.size(), told ? 1u : 0u) << c.name;
        if (told) {
            // The lock time is written to the row in UTC but shown in local time, so the expected
            // text converts it first.
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      QStringLiteral("This pedigree is locked by ed2 on ")
                          + shownDateTimeText(kNow.addSecs(-c.secondsOld).toLocalTime())
                          + QStringLiteral("\r\nIt will be opened ReadOnly"))
                << c.name;
        }
        const QString holder =
            scalar(QStringLiteral("SELECT LockedBy FROM Pedigrees WHERE PedigreeID = 1003"))
                .toString();
        // A read-only load leaves the holder as it was, "ed2" or "Nil". A writable one puts this
        // user in his place, also where a stale lock was taken over.
        EXPECT_EQ(holder, c.readOnly ? QString::fromLatin1(c.lockedBy) : QStringLiteral("adm1"))
            << c.name;
        fSource->disableLocking();
    }
}

// A failing step does not empty the pedigree: when the tests or relationships fail, the
// individuals read before them are still there. Callers therefore have to go by the result and not
// by whether symbols exist.
TEST_F(PedigreeLoad, aFailingStepEndsTheLoadWithItsResult)
{
    struct Case
    {
        const char *name;
        const char *sql;
        bool individualsRead;
    };
    const Case cases[] = {
        {"test results", "ALTER TABLE IndividualTestResults RENAME TO Gone", true},
        {"relationships", "ALTER TABLE Relationships RENAME TO Gone", true},
        {"individuals", "ALTER TABLE individualSymbols RENAME TO Gone", false},
    };
    for (const Case &c : cases) {
        run(QString::fromLatin1(c.sql));
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage([](const TMessageRequest &) { return int(mrOk); });
        TPedigree pedigree;
        EXPECT_EQ(load(601, QStringLiteral("10"), pedigree), -2) << c.name;
        EXPECT_EQ(pedigree.numSymbols() > 0, c.individualsRead) << c.name;
        EXPECT_FALSE(scriptedPresenter().messages.empty()) << c.name;
        // The third word of the statement is the table's name: "ALTER TABLE Relationships RENAME
        // TO Gone" gives Relationships, which is then renamed back for the next case.
        run(QStringLiteral("ALTER TABLE Gone RENAME TO %1")
                .arg(QString::fromLatin1(c.sql).section(' ', 2, 2)));
        fSource->disableLocking();
    }
}

// A load that fails once it has taken the family's lock gives the lock back and stops its
// refreshing: the family is not shown here, and another user opens it writable at once.
TEST_F(PedigreeLoad, aLoadThatFailsAfterTakingTheLockGivesItBack)
{
    struct Case
    {
        const char *table; // renamed away for the load
        bool throws;       // the failure comes as an exception rather than a result
    };
    const Case cases[] = {
        {"PedigreeUpdates", false},       // read with the family's row
        {"individualSymbols", false},     // the individuals
        {"CalcRiskInfo", true},           // the individuals' risk information
        {"IndividualTestResults", false}, // the tests
        {"Relationships", false},         // the partnerships
    };
    // The placeholder takes a column name, so one text serves for both lock columns. The family is
    // found by the number users know, "10", not by its internal id.
    const QString lockOf10 =
        QStringLiteral("SELECT %1 FROM Pedigrees WHERE UserPedigreeID = '10'");
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(c.table);
        // Each case ends with "ed2" logged on, so the first user has to be logged on again before
        // the load that is to fail.
        UserDetails().fillFromLogOn(
            user(QStringLiteral("adm1"), {TUserDetails::kEditor, TUserDetails::kAdministrator}));
        run(QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(table));
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage([](const TMessageRequest &) { return int(mrOk); });
        TPedigree failed;
        // A missing CalcRiskInfo table leaves getPedigree as a TDatabaseError, while the other
        // tables give -2. The lock has to be given back on both ways out, which is why the checks
        // below are the same for both.
        if (c.throws)
            EXPECT_THROW(load(601, QStringLiteral("10"), failed), TDatabaseError);
        else
            EXPECT_EQ(load(601, QStringLiteral("10"), failed), -2);
        // The table returns before the lock is looked at, because the second user's load further
        // down needs it to succeed.
        run(QStringLiteral("ALTER TABLE Gone RENAME TO %1").arg(table));

        // A free family has 0 in IsInUse and the text "Nil" in LockedBy, not an empty or null
        // holder.
        EXPECT_EQ(scalar(lockOf10.arg(QStringLiteral("IsInUse"))), QVariant(0));
        EXPECT_EQ(scalar(lockOf10.arg(QStringLiteral("LockedBy"))).toString(),
                  QStringLiteral("Nil"));
        EXPECT_EQ(fSource->heldLockID(), -1);
        // The timer object remains after the failure; it only has to be stopped, as a running one
        // would go on refreshing a lock that is no longer held.
        ASSERT_NE(fSource->LockTimer(), nullptr);
        EXPECT_FALSE(fSource->LockTimer()->isActive()) << "nothing refreshes the lock";

        // Another user, at once.
        UserDetails().fillFromLogOn(user(QStringLiteral("ed2"), {TUserDetails::kEditor}));
        scriptedPresenter().reset();
        // A second source over the same module keeps its own lock state, so it can play another
        // user's program while fSource still exists. "ed2" belongs to no group here, and that is
        // not refused, unlike a membership in a wrong group.
        TPedigreeDBSource other(&fOwner, fModule.get());
        TPedigree opened;
        QString number = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(other.getPedigree(601, opened, number, TCheckDBPedigree(), boxSet, false), 0);
        EXPECT_FALSE(opened.IsReadOnlyPedigree());
        EXPECT_TRUE(scriptedPresenter().messages.empty()) << "nobody is told of a lock";
        EXPECT_EQ(scalar(lockOf10.arg(QStringLiteral("LockedBy"))).toString(),
                  QStringLiteral("ed2"));
        // The lock taken by the second user must be cleared, or the next case would find a live
        // lock of "ed2" and open the family read-only.
        other.clearPedigreeLock(opened.DBPedigreeID());
    }
}

// The family grows from 1 individual to 41, each new one with a manifestation and a marker. An
// equal statement count shows that rows are fetched for the family as a whole and not by a query
// for each individual.
TEST_F(PedigreeLoad, theStatementsDoNotGrowWithTheFamily)
{
    TPedigree small;
    ASSERT_EQ(load(602, QStringLiteral("99"), small), 0);
    const int few = fSource->lastLoadStatementCount();
    for (int i = 0; i < 40; ++i) {
        const int id = 20000 + i;
        // The ids start at 20000 and the manifestation rows at 30000, clear of the fixture's own.
        // The numbers run from 2 to 41.
        run(QStringLiteral("INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum, "
                           "Visible) VALUES (%1, 1003, '%2', -1)")
                .arg(id)
                .arg(i + 2));
        run(QStringLiteral("INSERT INTO IndividualManifestations (IndividualManiestationsfID, "
                           "InternalIndividualID, ManifestationID) VALUES (%1, %2, 501)")
                .arg(30000 + i)
                .arg(id));
        run(QStringLiteral("INSERT INTO IndAlleles (IndividualID, MarkerID, Allele1) VALUES "
                           "(%1, 601, 2)")
                .arg(id));
    }
    TPedigree large;
    ASSERT_EQ(load(602, QStringLiteral("99"), large), 0);
    EXPECT_EQ(large.numSymbols(), 41);
    EXPECT_EQ(fSource->lastLoadStatementCount(), few);
    // Code 602 leaves markers out, so a full load is needed to see them. Index 40 is the last of
    // the 41 individuals, which shows that rows fetched together still reach the right owner at
    // the end of the list.
    TPedigree full;
    ASSERT_EQ(load(601, QStringLiteral("99"), full), 0);
    EXPECT_EQ(full.getSymbol(40)->Markers().numMarkers(), 1);
    EXPECT_EQ(full.getSymbol(40)->numManifestations(), 1);
}

TEST_F(PedigreeLoad, individualsAreOrderedByTheEnginesOwnNumericCast)
{
    struct Case
    {
        eDBTypes kind;
        const char *order;
    };
    const Case cases[] = {
        {dbtSQLServer, "ORDER BY CAST(Individuals.IDNum AS INT);"},
        {dbtMySql, "ORDER BY CAST(Individuals.IDNum AS SIGNED INTEGER);"},
        {dbtMSAccess, "ORDER BY Clng(Individuals.IDNum);"},
    };
    for (const Case &c : cases) {
        QStringList seen;
        // The recorder sits in an optional so that it can be taken away straight after the load,
        // before the statements are checked and before the next case installs its own.
        std::optional<TFreshInstance<TStatementRecorder>> recording(
            std::in_place, [&seen](const QString &sql, const QVariantList &) {
                seen << sql;
                return true; // SQLite takes each of these casts as a cast to an integer
            });
        // Only the kind that shapes the SQL text is changed; the statements still run on the same
        // SQLite file.
        fModule->pedigreeDBType = c.kind;
        TPedigree pedigree;
        EXPECT_EQ(load(602, QStringLiteral("10"), pedigree), 0);
        recording.reset();
        const auto individuals = std::find_if(seen.cbegin(), seen.cend(), [](const QString &sql) {
            return sql.startsWith(QLatin1String("SELECT * FROM Individuals WHERE"));
        });
        ASSERT_NE(individuals, seen.cend()) << c.order;
        EXPECT_TRUE(individuals->endsWith(QLatin1String(c.order))) << individuals->toStdString();
        // More than one individual shows that the statement was carried out and gave rows, not
        // just that its text was right.
        EXPECT_GT(pedigree.numSymbols(), 1) << c.order;
    }
    fModule->pedigreeDBType = dbtMSAccess;
}

TEST_F(PedigreeLoad, progressIsShownOnlyWithTheWindowAndNeverWhileAppending)
{
    struct TRecordingProgress : ILoadProgress
    {
        QStringList labels;
        QList<int> percents;
        void setLabel(const QString &text) override { labels << text; }
        void setPercent(int percent) override { percents << percent; }
    } progress;
    // The progress object lives only in this test, so the former one is kept and put back at the
    // end; otherwise the global setting would point to an object that is gone.
    ILoadProgress *former = setLoadProgress(&progress);
    TPedigree shown;
    ASSERT_EQ(load(601, QStringLiteral("10"), shown), 0);
    EXPECT_EQ(progress.labels,
              (QStringList{"Pedigree database ...",
                           "Individuals ...",
                           "Relationships ...",
                           "Colours ...",
                           "Final checks ...",
                           "Finishing ..."}));
    EXPECT_EQ(progress.percents.first(), 0);
    EXPECT_EQ(progress.percents.last(), 100);
    // Equal neighbours are allowed, so a step may report the same percentage twice, but the bar
    // must not move backwards.
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));

    progress.labels.clear();
    progress.percents.clear();
    // Family "10" was opened with a lock, which is given up before the next family is loaded
    // through the same source.
    fSource->disableLocking();
    TPedigree appended;
    QString info = QStringLiteral("99");
    bool boxSet = false;
    // The last argument says that the family is appended to one already open, which silences the
    // progress even with code 601. The load after it is silent because it runs without a window.
    ASSERT_EQ(fSource->getPedigree(601, appended, info, TCheckDBPedigree(), boxSet, true), 0);
    setLoadingWithoutWindow(true);
    TPedigree withoutWindow;
    ASSERT_EQ(load(602, QStringLiteral("99"), withoutWindow), 0);
    EXPECT_TRUE(progress.labels.isEmpty());
    EXPECT_TRUE(progress.percents.isEmpty());
    setLoadProgress(former);
}

// An appending load made while a check point is open must leave both flags alone, as they belong
// to the family already open. The second load has neither the check point nor the append flag, and
// it clears the accessed flag.
TEST_F(PedigreeLoad, anOpenCheckPointKeepsItsFlagsThroughAnotherLoad)
{
    fSource->fHasCheckPoint = true;
    fSource->fHasBeenAccessed = true;
    TPedigree pedigree;
    QString info = QStringLiteral("99");
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, true), 0);
    EXPECT_TRUE(fSource->fHasCheckPoint);
    EXPECT_TRUE(fSource->fHasBeenAccessed);
    fSource->fHasCheckPoint = false;
    TPedigree next;
    ASSERT_EQ(load(601, QStringLiteral("99"), next), 0);
    EXPECT_FALSE(fSource->fHasBeenAccessed);
}

TEST_F(PedigreeLoad, theGenerationBlockIsTakenOutWhereverItStands)
{
    struct Case
    {
        const char *stored;
        const char *comment;
        std::vector<std::pair<int, int>> pairs;
    };
    // A block holds pairs of symbol id and deviation, each value ended by a semicolon. In "4;1;7;"
    // the 7 has no partner and is dropped, leaving only (4, 1); an id that is no number, such as
    // x, becomes -1. The marks in front of the first block are taken out with it, so just "Notes"
    // remains.
    const Case cases[] = {
        {"\u00ac\u00a7\u00ac[4;1;]\u00acNotes", "Notes", {{4, 1}}},
        {"Notes\u00ac[4;1;]\u00ac", "Notes", {{4, 1}}},
        {"\u00ac[4;1;7;]\u00ac", "", {{4, 1}}},
        {"\u00ac[x;2;]\u00ac", "", {{-1, 2}}},
        {"Notes only", "Notes only", {}},
    };
    for (const Case &c : cases) {
        QSqlQuery q(fModule->PedigreeDBConnection.database());
        // The text is bound as a value and not put into the statement, so its special marks reach
        // the column unchanged and need no quoting.
        q.prepare(QStringLiteral("UPDATE Pedigrees SET Comments = ? WHERE PedigreeID = 1003"));
        q.addBindValue(QString::fromUtf8(c.stored));
        ASSERT_TRUE(q.exec());
        TPedigree pedigree;
        ASSERT_EQ(load(602, QStringLiteral("99"), pedigree), 0) << c.stored;
        EXPECT_EQ(pedigree.Comment(), QString::fromUtf8(c.comment)) << c.stored;
        // The pedigree hands its pairs out through pointers, so they are copied into plain number
        // pairs to compare contents instead of addresses.
        std::vector<std::pair<int, int>> pairs;
        for (const auto &pair : pedigree.GenerationDeviationPairs())
            pairs.emplace_back(pair->SymID(), pair->Deviation());
        EXPECT_EQ(pairs, c.pairs) << c.stored;
    }
}

// The first spouse of a stored partnership is the mother and the second the father, as the
// window writes them; a row that names a woman second or a man first is read the other way round.
TEST_F(PedigreeLoad, aPartnershipKeepsItsWrittenMotherUnlessTheSexesSayOtherwise)
{
    struct Case
    {
        const char *name;
        int daughterSex; // 10013; 0 male, 1 female, 2 not known
        int partnerSex;  // 10017
        bool partnerFirst;
        const char *couple; // "mum+dad" read, by database id
    };
    // In the second case 10017, a man, is stored first and 10013, a woman, second, so the two are
    // exchanged and read as 10013+10017. One known sex is enough for this, as the fifth case
    // shows. When neither sex is known the written order stands, so the last case gives
    // 10017+10013.
    const Case cases[] = {
        {"a woman first and a man second", 1, 0, false, "10013+10017"},
        {"a man first and a woman second", 1, 0, true, "10013+10017"},
        {"a woman first, a partner of no known sex second", 1, 2, false, "10013+10017"},
        {"no known sex first, a man second", 2, 0, false, "10013+10017"},
        {"a man first, no known sex second", 2, 0, true, "10013+10017"},
        {"both of no known sex", 2, 2, false, "10013+10017"},
        {"both of no known sex, the other way round", 2, 2, true, "10017+10013"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets both sexes and both spouses, so nothing from the case before can decide
        // the result.
        run(QStringLiteral("UPDATE Individuals SET IndividualGender=%1 WHERE "
                           "InternalIndividualID=10013")
                .arg(c.daughterSex));
        run(QStringLiteral("UPDATE Individuals SET IndividualGender=%1 WHERE "
                           "InternalIndividualID=10017")
                .arg(c.partnerSex));
        run(QStringLiteral("UPDATE Relationships SET Spouse1=%1, Spouse2=%2 WHERE "
                           "RelationshipID=932")
                .arg(c.partnerFirst ? 10017 : 10013)
                .arg(c.partnerFirst ? 10013 : 10017));
        TPedigree pedigree;
        ASSERT_EQ(load(603, QStringLiteral("10"), pedigree), 0);
        QStringList couples;
        for (int k = 0; k < pedigree.famAttributes().number(); ++k) {
            const TFamAttributes &a = *pedigree.famAttributes().getAttributes(k);
            const QString mum = a.Mum() ? a.Mum()->getDBID(PedigreeDB) : QStringLiteral("-");
            const QString dad = a.Dad() ? a.Dad()->getDBID(PedigreeDB) : QStringLiteral("-");
            // The family has other partnerships too; only the one whose row was changed is
            // collected. If it were read twice, both entries would appear in the text and the
            // comparison would fail.
            if (a.relDBID() == 932)
                couples << mum + QLatin1Char('+') + dad;
        }
        EXPECT_EQ(couples.join(QLatin1Char(' ')).toStdString(), c.couple);
    }
}

// The row names 10031 as both spouses. It must turn up neither among the partnerships nor in the
// list of couples without children, and the load still succeeds.
TEST_F(PedigreeLoad, aPartnershipOfOneIndividualWithHimselfIsSkipped)
{
    run(QStringLiteral("INSERT INTO Relationships (RelationshipID, pedigreeID, relationshipType, "
                       "Spouse1, Spouse2, MarriageType) VALUES (990, 1003, 0, 10031, 10031, 0)"));
    TPedigree pedigree;
    ASSERT_EQ(load(602, QStringLiteral("99"), pedigree), 0);
    EXPECT_EQ(pedigree.famAttributes().number(), 0);
    EXPECT_EQ(pedigree.noIssueRelationshipList.Count(), 0);
}

// A hidden partner keeps the partnership whole: both partners and no second, empty one beside
// it. A partnership whose stored row still names someone deleted is not read, unless it is the
// line of parents nothing is known about.
TEST_F(PedigreeLoad, aHiddenPartnerKeepsHisPartnershipsAndADeletedOneLeavesThem)
{
    struct Case
    {
        const char *name;
        const char *change;
        // "mum+dad" of each couple read, by database id ("-" for none), sorted.
        const char *couples;
    };
    // Hiding sets Visible to 0 and keeps the couple. Deleting also gives a DeletionNum, here 4,
    // and drops the couple, as with 10013+10017. The exception is 10015+10014, which stays
    // although 10015 is deleted, because it is the line of unknown parents.
    const Case cases[] = {
        {"as stored", "", "10012+10011 10013+10017 10015+10014"},
        {"the mother hidden",
         "UPDATE Individuals SET Visible=0 WHERE InternalIndividualID=10012",
         "10012+10011 10013+10017 10015+10014"},
        {"the father without children hidden",
         "UPDATE Individuals SET Visible=0 WHERE InternalIndividualID=10017",
         "10012+10011 10013+10017 10015+10014"},
        {"the father without children deleted",
         "UPDATE Individuals SET Visible=0, DeletionNum=4 WHERE InternalIndividualID=10017",
         "10012+10011 10015+10014"},
        {"a partner of the line of unknown parents deleted",
         "UPDATE Individuals SET DeletionNum=4 WHERE InternalIndividualID=10015",
         "10012+10011 10013+10017 10015+10014"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The changes of a case stay in the database, so the three individuals are first set back
        // to their starting state. For 10015 that state is hidden but not deleted.
        run(QStringLiteral("UPDATE Individuals SET Visible=-1, DeletionNum=-1 WHERE "
                           "InternalIndividualID IN (10012, 10017)"));
        run(QStringLiteral("UPDATE Individuals SET Visible=0, DeletionNum=-1 WHERE "
                           "InternalIndividualID=10015"));
        if (*c.change)
            run(QString::fromLatin1(c.change));
        TPedigree pedigree;
        ASSERT_EQ(load(603, QStringLiteral("10"), pedigree), 0);
        const auto id = [](const TSymbol *s) {
            return s ? s->getDBID(PedigreeDB) : QStringLiteral("-");
        };
        QStringList couples;
        for (int k = 0; k < pedigree.famAttributes().number(); ++k) {
            const TFamAttributes &a = *pedigree.famAttributes().getAttributes(k);
            couples << id(a.Mum()) + QLatin1Char('+') + id(a.Dad());
        }
        // Sorting makes the comparison independent of the order in which the couples were read;
        // the expected texts are written in the same sorted form.
        couples.sort();
        EXPECT_EQ(couples.join(QLatin1Char(' ')).toStdString(), c.couples);
        // Couples without children are those whose partners are both read.
        for (int k = 0; k < pedigree.noIssueRelationshipList.getNumInList(); ++k) {
            // The partners are given as indexes, so a negative one would mean that a couple was
            // listed with someone who was not read.
            const TNoIssueRelationship &couple = *pedigree.noIssueRelationshipList.getRelationship(k);
            EXPECT_GE(couple.partner1(), 0);
            EXPECT_GE(couple.partner2(), 0);
        }
    }
}

// The parts of 3 February 2001 all differ, so a text that began with the day or the month could
// not pass for one that begins with the year. The form of the rest is left open.
TEST_F(PedigreeLoad, datesGoToTheDatabaseInItsOrder)
{
    TRezuzDate date;
    date.setAsDateTime(QDate(2001, 2, 3));
    const QString text = fSource->dateToDBText(date);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.startsWith(QStringLiteral("2001"))) << text.toStdString();
}

} // namespace
