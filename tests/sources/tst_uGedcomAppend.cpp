#include "../database/TStoredRows.h"
#include "TAwaitedResults.h"
#include "TGedcomFamily.h"
#include "TCheckPointStores.h"
#include "TLineUpFirst.h"
#include "TOrvaneSourceFixture.h"
#include "TStoreFailsMidway.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uGedcomWriter.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

// A family file appended to a stored family stores what the same file stores as a new family:
// the added people's rows and every row below them (diagnoses, symbol marks, test results with
// their tests' kinds, alleles, risk details, partnerships, childless couples included), compared
// field by field, and the same again after both families are loaded from the database.

namespace {

using storedrows::loadedPeople;
using storedrows::rowDifferences;
using storedrows::rowsOfTable;
using storedrows::storedIdsFrom;
using storedrows::storedIdsOf;
using storedrows::storedRowsOf;

std::unique_ptr<TTestResult> testResult(const char *name, int kind, QDate date, double result)
{
    auto test = std::make_unique<TTestResult>();
    test->ttKind = kind;
    test->ttTest = QLatin1StringView(name);
    test->ttDate = qDateToDateTime(date);
    test->ttResult = result;
    test->ttDetail = QStringLiteral("detail of ") + QLatin1StringView(name);
    return test;
}

/** Bea with two tests and risk details, Bob her partner, no children. */
void fillChildlessCouple(TPedigree &pedigree)
{
    pedigree.setPedigreeNumber(QStringLiteral("BEA"));
    TSymbol *bea = pedigree.addSymbol();
    bea->setSex(female);
    bea->setFirstName(QStringLiteral("Bea"));
    bea->setLastName(QStringLiteral("Stone"));
    bea->setIndividualID(QStringLiteral("1"));
    bea->testResults().push_back(testResult("BRCA2", 2, QDate(2021, 4, 5), 1));
    bea->testResults().push_back(testResult("Panel X @ 12", 3, QDate(2022, 7, 8), 0.5));
    bea->RiskInfoRec().setER(mvPositive);
    bea->RiskInfoRec().setMenarcheAge(12);
    bea->RiskInfoRec().setHeight(1.62f);
    TSymbol *bob = pedigree.addSymbol();
    bob->setSex(male);
    bob->setFirstName(QStringLiteral("Bob"));
    bob->setLastName(QStringLiteral("Stone"));
    bob->setIndividualID(QStringLiteral("2"));
    bob->setCol(4);
    pedigree.noIssueRelationshipList.Add(0, 1, ptNormal);
}

struct TAppendCase
{
    const char *name;
    std::function<void(TPedigree &)> fill;
    /** A test the installation does not list: the user is asked and lets it be added. */
    const char *unlisted;
};

const TAppendCase kAppendCases[] = {
    {"childlessCouple", fillChildlessCouple, "Panel X @ 12"},
    {"fixtureFamily", fillGedcomFixtureFamily, nullptr},
    {"generatedSeed7",
     [](TPedigree &p) {
         fillGeneratedGedcomFamily(p, 150, 7u);
         addWhatTheGeneratorLeavesOut(p, 7u);
     },
     nullptr},
};

class GedcomAppendStored : public OrvaneSourceTest,
                           public ::testing::WithParamInterface<TAppendCase>
{
protected:
    /** The key started afresh, knowing the installation's diseases. */
    void newKey()
    {
        resetManifestationState();
        Manifestations().setDiseaseTable(&fModule->PedigreeDiseaseTable);
        Manifestations().setDefColourList(fModule->PedigreeDiseaseTable);
    }
    /** The installation lists the family's tests but the case's unlisted one, each of a kind of
     * its own (1, 2, 3, ...), whatever kind the file gives. */
    void listTests(const TPedigree &family, const char *unlisted)
    {
        std::set<QString> listed;
        for (int i = 0; i < family.numSymbols(); ++i)
            for (const auto &test : family.getSymbol(i)->testResults())
                if ((!unlisted || test->ttTest != QLatin1StringView(unlisted))
                    && listed.insert(test->ttTest).second)
                    exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (%1, "
                                        "'%2', %3)")
                             .arg(900 + listed.size())
                             .arg(test->ttTest)
                             .arg(listed.size() % 4 + 1));
    }
    /** A stored family of three ("BASE"), loaded as the window holds it. */
    void loadBase(TPedigree &base)
    {
        newKey();
        TPedigree imported;
        ASSERT_EQ(load(421, imported, place(QStringLiteral("base.ged"), familyFile(QStringLiteral("BASE")))), 1);
        Manifestations().clearAll();
        QString number = QStringLiteral("BASE");
        bool boxSet = false;
        ASSERT_EQ(fSource->getPedigree(601, base, number, TCheckDBPedigree(), boxSet, false), 0);
        ASSERT_EQ(base.numSymbols(), 3);
    }
    /**
     * Appends the file to the family through the source's "Append from GEDCOM", with the answers
     * `answers` scripts after the file's.
     */
    void appendFile(TPedigree &base, const QString &path, const std::function<void()> &answers = {})
    {
        TAppendRecorder host;
        const QList<QAction *> actions = appendActions(base);
        ASSERT_EQ(actions.size(), 2);
        ui().answerFile(path);
        if (answers)
            answers();
        actions[1]->trigger();
        ASSERT_EQ(host.appends, 1);
        EXPECT_EQ(host.told, 1);
    }
    /** The rows of the family's individuals and all below them. */
    QStringList familyRows(int pedigreeID)
    {
        return storedRowsOf(pedigreeDB(), storedIdsOf(pedigreeDB(), pedigreeID));
    }

    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> fMatch;
};

TEST_P(GedcomAppendStored, theFileAppendedStoresTheRowsItStoresAsANewFamily)
{
    const TAppendCase &c = GetParam();
    TPedigree original;
    c.fill(original);
    listTests(original, c.unlisted);
    gedcom::TWriteOptions options;
    options.fileName = QStringLiteral("/families/added.ged");
    options.today = QDate(2026, 12, 15);
    options.drawnBy = currentUser().Name();
    const QString path =
        place(QStringLiteral("added.ged"), gedcom::gedcomBytes(original, options).bytes);

    // As a new family.
    newKey();
    if (c.unlisted)
        ui().answerMessage(mrYes);
    TPedigree asNew;
    ASSERT_EQ(load(421, asNew, path), 1);
    const QStringList newRows =
        storedRowsOf(pedigreeDB(), storedIdsOf(pedigreeDB(), asNew.DBPedigreeID()));
    EXPECT_GT(rowsOfTable(newRows, QStringLiteral("IndividualTestResults")), 0);
    EXPECT_GT(rowsOfTable(newRows, QStringLiteral("CalcRiskInfo")), 0);
    EXPECT_GT(rowsOfTable(newRows, QStringLiteral("Relationships")), 0);

    // Appended to a stored family (the unlisted test was added with the new family: nothing is
    // asked now).
    TPedigree base;
    ASSERT_NO_FATAL_FAILURE(loadBase(base));
    const QStringList baseRows = familyRows(base.DBPedigreeID());
    ui().reset();
    ASSERT_NO_FATAL_FAILURE(appendFile(base, path));
    EXPECT_EQ(fMatch->shown, 1);
    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().instruction.toStdString();
    const QStringList added = storedIdsFrom(base, 3);
    ASSERT_EQ(storedIdsOf(pedigreeDB(), base.DBPedigreeID()).size(), 3 + added.size());
    EXPECT_EQ(rowDifferences(storedRowsOf(pedigreeDB(), added), newRows), "");
    EXPECT_EQ(rowDifferences(storedRowsOf(pedigreeDB(), storedIdsFrom(base, 0).mid(0, 3)), baseRows),
              "")
        << "the family's own rows are as they were";

    // Loaded again, the appended people are the new family's.
    TPedigree newLoaded;
    TPedigree baseLoaded;
    Manifestations().clearAll();
    ASSERT_EQ(readBack(asNew, newLoaded), 0);
    Manifestations().clearAll();
    base.setPedigreeNumber(QStringLiteral("BASE"));
    ASSERT_EQ(readBack(base, baseLoaded), 0);
    EXPECT_EQ(loadedPeople(baseLoaded, 3).join(u'\n').toStdString(),
              loadedPeople(newLoaded, 0).join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Families,
                         GedcomAppendStored,
                         ::testing::ValuesIn(kAppendCases),
                         [](const auto &info) { return std::string(info.param.name); });

/** The key's diseases by name, in order. */
QStringList keyNames()
{
    QStringList names;
    for (int i = 0; i < Manifestations().numManifestations(); ++i)
        names << Manifestations().getManifestation(i)->description();
    return names;
}

/** The bytes with `lines` put after the first line that holds `after`. */
QByteArray withLinesAfter(QByteArray bytes, const QByteArray &after, const QByteArray &lines)
{
    const qsizetype at = bytes.indexOf(after);
    EXPECT_GE(at, 0) << after.toStdString();
    bytes.insert(bytes.indexOf("\r\n", at) + 2, lines);
    return bytes;
}

// Nothing of an appended family is stored before it joins: the question about a test the
// installation does not list, the match form and the store itself may each stop the append, and
// then every row of every table and the disease key are as they were; the file's marker and
// disease, new to the installation, included. Once the family joins, they are stored with it.
TEST_F(GedcomAppendStored, aRefusedOrFailedAppendLeavesEveryTableAndTheKeyAsTheyWere)
{
    TPedigree added;
    fillChildlessCouple(added);
    listTests(added, "Panel X @ 12");
    gedcom::TWriteOptions options;
    options.fileName = QStringLiteral("/families/added.ged");
    options.drawnBy = currentUser().Name();
    QByteArray bytes = gedcom::gedcomBytes(added, options).bytes;
    bytes = withLinesAfter(bytes,
                           "1 _FHDR",
                           "2 _DISEASE Kidney cysts of the appended\r\n2 _CHROMOSOME 17\r\n"
                           "3 _NUMMARK 1\r\n4 _NAME Appended marker\r\n");
    bytes = withLinesAfter(
        bytes, "NAME Bea/Stone/", "1 _PHENS 1 3/5\r\n1 _AFF T 1\r\n2 _AGE 40\r\n");
    const QString path = place(QStringLiteral("added.ged"), bytes);
    TPedigree base;
    ASSERT_NO_FATAL_FAILURE(loadBase(base));
    const QStringList before = storedrows::everyRow(pedigreeDB());
    const QStringList keyBefore = keyNames();
    const QString markers = QStringLiteral(
        "SELECT COUNT(*) FROM GeneticMarkers WHERE MarkerName = 'Appended marker'");
    const QString diseases = QStringLiteral(
        "SELECT COUNT(*) FROM Manifestations WHERE Name = 'Kidney cysts of the appended'");

    struct Step
    {
        const char *name;
        std::function<void()> script;
        int messages;
    };
    const Step steps[] = {
        {"the match form cancelled", [this] { fMatch->answer = mrCancel; }, 0},
        {"the unlisted test refused",
         [this] {
             fMatch->answer = mrOk;
             ui().answerMessage(mrNo);
         },
         1},
        {"a risk row the database refuses",
         [this] {
             ui().answerMessage(mrYes);
             exec(QStringLiteral("CREATE TRIGGER noRisk BEFORE INSERT ON CalcRiskInfo BEGIN "
                                 "SELECT RAISE(ABORT, 'refused'); END"));
             ui().answerMessage(mrOk);
         },
         2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ui().reset();
        ASSERT_NO_FATAL_FAILURE(appendFile(base, path, step.script));
        EXPECT_EQ(int(ui().messages.size()), step.messages);
        ui().reset();
        EXPECT_EQ(base.numSymbols(), 3) << "nothing of the added family stays";
        EXPECT_EQ(base.noIssueRelationshipList.Count(), 0);
        EXPECT_EQ(keyNames(), keyBefore) << "the key holds no disease nobody has";
        EXPECT_EQ(rowDifferences(storedrows::everyRow(pedigreeDB()), before), "");
    }
    EXPECT_EQ(count(markers), 0);
    EXPECT_EQ(count(diseases), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Tests WHERE Name = 'Panel X @ 12'")), 0)
        << "a test the user let be added goes into the list with the family only";

    // Joined, the family brings its marker and its disease with it.
    exec(QStringLiteral("DROP TRIGGER noRisk"));
    ui().reset();
    ASSERT_NO_FATAL_FAILURE(appendFile(base, path, [this] { ui().answerMessage(mrYes); }));
    ASSERT_EQ(base.numSymbols(), 5);
    EXPECT_EQ(count(markers), 1);
    EXPECT_EQ(count(diseases), 1);
    EXPECT_EQ(keyNames(), QStringList(keyBefore) << QStringLiteral("Kidney cysts of the appended"));
    TPedigree loaded;
    Manifestations().clearAll();
    base.setPedigreeNumber(QStringLiteral("BASE"));
    ASSERT_EQ(readBack(base, loaded), 0);
    const TSymbol *bea = nullptr;
    for (int i = 0; i < loaded.numSymbols(); ++i)
        if (loaded.getSymbol(i)->FirstName() == QLatin1String("Bea"))
            bea = loaded.getSymbol(i);
    ASSERT_NE(bea, nullptr);
    ASSERT_EQ(bea->Markers().numMarkers(), 1);
    EXPECT_EQ(bea->Markers().getMarker(0)->Name(), QStringLiteral("Appended marker"));
    EXPECT_EQ(bea->Markers().getMarker(0)->getAllele(1).allele, 3);
    EXPECT_EQ(bea->Markers().getMarker(0)->getAllele(2).allele, 5);
    EXPECT_EQ(firstDiagnosis(*bea), QStringLiteral("Kidney cysts of the appended"));
}

} // namespace

namespace {

// The tests a family brings are added to the list in the family's own store, which the
// embedded database then refuses midway: opened or appended, nothing of it stays.
TEST_F(OrvaneSourceTest, aStoreThatFailsMidwayKeepsNeitherTheFamilyNorItsNewTests)
{
    midway::expectFailedStoresLeaveEveryTable(
        *fSource,
        *fOrvane,
        fFolder,
        QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON IndividualTestResults BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END"));
}

// Inside a check-point each store is whole or absent, and a list's failed store beside it
// neither joins nor dooms it.
TEST_F(OrvaneSourceTest, storesInsideACheckPointAreWholeOrAbsentAndPostStoresWhatIsShown)
{
    checkpointstores::expectCheckPointedStoresWholeOrAbsent(
        *fSource,
        *fOrvane,
        fFolder,
        {{QStringLiteral("CREATE TRIGGER refusedCode BEFORE UPDATE ON Manifestations WHEN "
                         "NEW.ICD10_Code = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused'); END")},
         QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON Individuals WHEN NEW.Forenames "
                        "= 'Pia' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
         QStringLiteral("DROP TRIGGER refused"),
         {QStringLiteral("DROP TRIGGER refusedCode")}});
}

// A result appended without a test date or a received date is stored without them (NULL), not
// as received on day 0, and reads as awaited, never as negative; a result received reads "-ve".
// Stored again, the family keeps one row per result, also beside a result an earlier store
// wrote with day 0 for its dates.
TEST_F(GedcomAppendStored, datesTheFileDoesNotGiveAreStoredAsNoneAndTheResultReadsAsAwaited)
{
    const struct TDatesHidden
    {
        bool shown = settings().ShowTestDate();
        ~TDatesHidden() { settings().setShowTestDate(shown); }
    } putBack;
    settings().setShowTestDate(false);
    for (const char *insert : awaited::kListTests)
        exec(QString::fromLatin1(insert));
    TPedigree base;
    ASSERT_NO_FATAL_FAILURE(loadBase(base));
    // Eve's result as the earlier stores wrote it: day 0 for both dates.
    exec(QStringLiteral("INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, "
                        "TestDate, TestResult, DateResultReceived) SELECT 9601, "
                        "InternalIndividualID, 962, '1899-12-30 00:00:00', 0, '1899-12-30 "
                        "00:00:00' FROM Individuals WHERE Forenames = 'Eve'"));

    ASSERT_NO_FATAL_FAILURE(
        appendFile(base, place(QStringLiteral("iris.ged"), awaited::familyFile())));
    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().instruction.toStdString();
    EXPECT_EQ(awaited::storedResults(pedigreeDB(), QStringLiteral("Iris")), awaited::kStored);
    EXPECT_EQ(awaited::shownResults(base, QStringLiteral("Iris")), awaited::kShown)
        << "drawn at once";

    TPedigree loaded;
    Manifestations().clearAll();
    ASSERT_EQ(readBack(base, loaded), 0);
    EXPECT_EQ(awaited::shownResults(loaded, QStringLiteral("Iris")), awaited::kShown);
    EXPECT_EQ(awaited::shownResults(loaded, QStringLiteral("Eve")),
              QStringList{QStringLiteral("MLH1 awaited")});

    ASSERT_TRUE(fSource->savePedigree(loaded, true));
    EXPECT_EQ(awaited::storedResults(pedigreeDB(), QStringLiteral("Iris")), awaited::kStored);
    EXPECT_EQ(awaited::storedResults(pedigreeDB(), QStringLiteral("Eve")),
              QStringList{QStringLiteral("MLH1 1899-12-30 1899-12-30 0")});
    fSource->clearPedigreeLock(loaded.DBPedigreeID());
}

} // namespace
