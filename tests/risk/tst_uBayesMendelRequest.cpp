#include "TFamilyHistoryChecks.h"
#include "TPreparationFamily.h"
#include "database/uDBConnections.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"
#include "model/uManifestations.h"
#include "risk/uBayesMendelRequest.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <tuple>

namespace {

using namespace familyhistorychecks;

// The reference rows of the fixtures' diseases; ovarian cancer has no SNOMED code.
constexpr int kBreastID = 9001;
constexpr int kProstateID = 9002;
constexpr int kColonID = 9003;
constexpr int kOvarianID = 9004;

TSnomedCodes fixtureCodes()
{
    TSnomedCodes codes;
    codes.insert(kBreastID, QStringLiteral("254837009"), QStringLiteral("Breast cancer"));
    codes.insert(kProstateID, QStringLiteral("399068003"), QStringLiteral("Prostate cancer"));
    codes.insert(kColonID, QStringLiteral("363406005"), QStringLiteral("Colon cancer"));
    return codes;
}

std::unique_ptr<TRezuzDate> date(int year, int month, int day, TDateCertainties certainty = {})
{
    auto d = std::make_unique<TRezuzDate>();
    d->setAsDateTime(QDate(year, month, day));
    d->setCertainty(certainty);
    return d;
}

/** The settings, the disease key and the clock every request is written under. */
class BayesMendelRequest : public ::testing::Test
{
protected:
    BayesMendelRequest()
    {
        for (const auto &[name, id] : {std::pair{"Breast cancer", kBreastID},
                                       std::pair{"Prostate cancer", kProstateID},
                                       std::pair{"Colon cancer", kColonID},
                                       std::pair{"Ovarian cancer", kOvarianID}}) {
            QString text = QString::fromLatin1(name);
            fPosition[id] = Manifestations().findByName(text, -1, 0, true, id, QString());
        }
    }

    void diagnose(int index, int diseaseID, const QString &age)
    {
        int position = -1;
        bool changed = false;
        fPedigree.getSymbol(index)->addManifestation(fPosition[diseaseID],
                                                     age.isEmpty() ? 0 : textToAgeCode(age),
                                                     0,
                                                     0,
                                                     0,
                                                     position,
                                                     changed,
                                                     -1);
    }
    TSymbol &at(int index) { return *fPedigree.getSymbol(index); }
    void name(const QString &surname, int ptNoBase)
    {
        for (int i = 0; i < fPedigree.numSymbols(); ++i) {
            at(i).setLastName(surname);
            at(i).setPtNo(QString::number(ptNoBase + i));
        }
    }

    /** The request as the model writes it: relatives built, numbered and coded, then written. */
    QString request(int calculand)
    {
        fRelatives = buildRelativeList(fPedigree, calculand);
        renumberRelatives(fRelatives, calculand);
        setRelationshipCodes(fRelatives, fPedigree, calculand);
        return buildHL7Request(fPedigree,
                               calculand,
                               fRelatives,
                               {QStringLiteral("Lineacor"), clockNow(), fixtureCodes()});
    }

    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFreshInstance<TManifestations> fKey;
    TFixedClock fClock{QDateTime(QDate(2026, 3, 14), QTime(9, 5))};
    std::map<int, int> fPosition;
    TPedigree fPedigree;
    std::vector<TShortIndRec> fRelatives;
};

/** One row of a fixture's table: an individual's record after numbering and coding. */
struct TExpectedRecord
{
    int index;
    int degree;
    int number; // 0: not in the request
    int motherNumber;
    int fatherNumber;
    const char *code;
};

void expectRecords(const std::vector<TShortIndRec> &records,
                   const std::vector<TExpectedRecord> &expected)
{
    // The records come in the order expected: by degree, then by their place in the family.
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TShortIndRec &r = records[i];
        const TExpectedRecord &e = expected[i];
        SCOPED_TRACE(testing::Message() << "individual " << e.index);
        EXPECT_EQ(r.idNum, e.number == 0 ? -1 : e.index);
        EXPECT_EQ(r.degree, e.degree);
        EXPECT_EQ(r.newIDNum, e.number);
        EXPECT_EQ(r.newMumID, e.motherNumber);
        EXPECT_EQ(r.newDadID, e.fatherNumber);
        EXPECT_EQ(r.relationshipAbrev, QString::fromLatin1(e.code));
    }
}

void expectGolden(const QString &request, const QString &goldenName)
{
    EXPECT_TRUE(request.startsWith(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><FamilyHistory")));
    const QByteArray bytes = request.toUtf8();
    EXPECT_EQ(schemaErrors(bytes), QString());
    const QByteArray actual = canonical(bytes);
    ASSERT_FALSE(actual.isEmpty());
    EXPECT_EQ(actual, canonical(readData(goldenName), true)) << "canonical request:\n"
                                                             << actual.constData();
}

// The calculand (3) is the fourth individual: it takes number 1 and the first individual (its
// father) number 4, and the children of both refer to the exchanged numbers. Around them: a
// partner who married in, twin daughters, a child of unrecorded sex, a half brother, a hidden
// sister with a child, a deleted brother, a deceased father and diagnoses with and without
// codes and ages, markers, BRCA and mismatch-repair tests, height, weight and MSI.
void buildRenumberedFamily(TPedigree &pedigree)
{
    buildPreparationFamily(pedigree,
                           {{male},
                            {female},
                            {male, 1, 0},
                            {female, 1, 0},
                            {male},
                            {female, 3, 4},
                            {female, 3, 4},
                            {sexUnknown, 3, 4},
                            {male},
                            {male, 1, 8},
                            {female, 1, 0},
                            {male, 1, 0},
                            {male},
                            {female, 10, 12}});
}

TEST_F(BayesMendelRequest, renumberedFamilyTableAndRequest)
{
    buildRenumberedFamily(fPedigree);
    name(QStringLiteral("Vole"), 20);
    fPedigree.setPedigreeNumber(QStringLiteral("FAM-7"));

    at(0).setIndState(Deceased);
    at(0).setAge(textToAgeCode(QStringLiteral("70")));
    diagnose(0, kProstateID, QStringLiteral("130"));

    at(1).setDOB(date(1945, 1, 1, {dcNoMonth, dcNoDay}));
    diagnose(1, kBreastID, QStringLiteral("45"));
    at(1).RiskInfoRec().setER(mvPositive);
    at(1).RiskInfoRec().setPR(mvNegative);
    at(1).RiskInfoRec().setBoadiceaTest(btMutation);
    at(1).RiskInfoRec().setBoadiceaTestResult(trBRCA1Positive);

    at(2).setAge(textToAgeCode(QStringLiteral("52")));
    diagnose(2, kColonID, QString());
    at(2).RiskInfoRec().setMSI(mvPositive);
    at(2).RiskInfoRec().setBoadiceaTest(btScreen);
    at(2).RiskInfoRec().setBoadiceaTestResult(trNegative);

    at(3).setFirstName(QStringLiteral("Ann & <Vole>"));
    at(3).setDOB(date(1970, 3, 14));
    diagnose(3, kOvarianID, QStringLiteral("50"));
    at(3).RiskInfoRec().setHeight(1.65f);
    at(3).RiskInfoRec().setWeight(62.5f);
    at(3).RiskInfoRec().setBoadiceaTest(btWaiting);

    for (const int twin : {5, 6}) {
        at(twin).setPregnancyType(Identical_Twin);
        at(twin).setPregnancyNum(2);
        at(twin).setTwinID(twin == 5 ? 6 : 5);
    }
    at(9).RiskInfoRec().setMLH1(mvPositive);
    at(9).RiskInfoRec().setMSH2(mvNegative);
    at(10).setVisible(false);
    at(11).setDeleteSymbol(1);

    const QString text = request(3);
    expectRecords(fRelatives,
                  {{4, -1, 5, 0, 0, "NotAvailable"},
                   {8, -1, 9, 0, 0, "NotAvailable"},
                   {10, -1, 0, 2, 4, "NotAvailable"},
                   {11, -1, 0, 2, 4, "NotAvailable"},
                   {12, -1, 13, 0, 0, "NotAvailable"},
                   {3, 0, 1, 2, 4, "NotAvailable"},
                   {0, 1, 4, 0, 0, "NFTH"},
                   {1, 1, 2, 0, 0, "NMTH"},
                   {2, 1, 3, 2, 4, "NBRO"},
                   {5, 1, 6, 1, 5, "DAU"},
                   {6, 1, 7, 1, 5, "DAU"},
                   {7, 1, 8, 1, 5, "SON"},
                   {9, 2, 10, 2, 9, "NotAvailable"},
                   {13, 2, 14, 11, 13, "NotAvailable"}});
    expectGolden(text, QStringLiteral("bayesmendel/renumbered_family.xml"));

    EXPECT_EQ(requestAffectedLines(fPedigree, 3, fRelatives, fixtureCodes()),
              QStringList({QStringLiteral("P0 Vole [20] - Prostate cancer at 130"),
                           QStringLiteral("P1 Vole [21] - Breast cancer at 45"),
                           QStringLiteral("P2 Vole [22] - Colon cancer")}));
}

// First cousins (6, 7) married; their daughter (8) is calculated for, with her identical twin
// (9). The loop brings the grandparents on the father's side as close as degree 1, yet they are
// not named as siblings.
TEST_F(BayesMendelRequest, consanguineousLoopWithTwinsTableAndRequest)
{
    buildPreparationFamily(fPedigree,
                           {{male},
                            {female},
                            {female, 1, 0},
                            {male, 1, 0},
                            {male},
                            {female},
                            {male, 2, 4},
                            {female, 5, 3},
                            {female, 7, 6},
                            {female, 7, 6}});
    name(QStringLiteral("Shrew"), 1);
    fPedigree.setPedigreeNumber(QStringLiteral("LOOP-1"));
    for (const int twin : {8, 9}) {
        at(twin).setPregnancyType(Identical_Twin);
        at(twin).setPregnancyNum(1);
        at(twin).setTwinID(twin == 8 ? 9 : 8);
        at(twin).setDOB(date(2000, 6, 1, {dcNoDay}));
    }
    diagnose(9, kBreastID, QStringLiteral("25"));

    const QString text = request(8);
    expectRecords(fRelatives,
                  {{8, 0, 1, 8, 7, "NotAvailable"},
                   {9, 0, 10, 8, 7, "NotAvailable"},
                   {2, 1, 3, 2, 9, "NotAvailable"},
                   {3, 1, 4, 2, 9, "NotAvailable"},
                   {6, 1, 7, 3, 5, "NFTH"},
                   {7, 1, 8, 6, 4, "NMTH"},
                   {0, 2, 9, 0, 0, "NotAvailable"},
                   {1, 2, 2, 0, 0, "NotAvailable"},
                   {4, 2, 5, 0, 0, "NotAvailable"},
                   {5, 2, 6, 0, 0, "NotAvailable"}});
    expectGolden(text, QStringLiteral("bayesmendel/consanguineous_loop_with_twins.xml"));
}

// The calculand first in the list keeps its number; a partner who married in comes first, a
// half sibling keeps "NotAvailable", a full sister is named.
TEST_F(BayesMendelRequest, calculandFirstKeepsNumbersAndNamesOnlyCloseRelatives)
{
    buildPreparationFamily(fPedigree,
                           {{female, 3, 4},
                            {male},
                            {female, 0, 1},
                            {female},
                            {male},
                            {female, 3, 4},
                            {male, 3, 7},
                            {male}});
    request(0);
    expectRecords(fRelatives,
                  {{1, -1, 2, 0, 0, "NotAvailable"},
                   {7, -1, 8, 0, 0, "NotAvailable"},
                   {0, 0, 1, 4, 5, "NotAvailable"},
                   {2, 1, 3, 1, 2, "DAU"},
                   {3, 1, 4, 0, 0, "NMTH"},
                   {4, 1, 5, 0, 0, "NFTH"},
                   {5, 1, 6, 4, 5, "NSIS"},
                   {6, 2, 7, 4, 8, "NotAvailable"}});
}

TEST_F(BayesMendelRequest, anIndividualWithoutObservationsGetsNoSubjectOf2)
{
    buildPreparationFamily(fPedigree, {{female}, {male, 0}});
    diagnose(1, kOvarianID, QStringLiteral("40")); // no SNOMED code: not written
    const QString text = request(0);
    EXPECT_EQ(schemaErrors(text.toUtf8()), QString());
    EXPECT_FALSE(text.contains(QStringLiteral("subjectOf2")));
    EXPECT_TRUE(requestAffectedLines(fPedigree, 0, fRelatives, fixtureCodes()).isEmpty());
    EXPECT_EQ(buildHL7Request(fPedigree, 2, fRelatives, {}), QString());
}

// The codes come from the pedigree database's reference table, in one statement for the
// family: rows without a code, and diseases the family does not carry, are left out.
TEST_F(BayesMendelRequest, snomedCodesAreReadForTheFamilysDiseases)
{
    TFreshInstance<TDBConnections> connections;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
    TPedigreeDataModule module;
    module.PedigreeDBConnection.setConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    ASSERT_TRUE(module.PedigreeDBConnection.Open());
    QSqlQuery q(module.PedigreeDBConnection.database());
    for (const auto &[id, name, code] : {std::tuple{kBreastID, "Breast cancer", "254837009"},
                                         std::tuple{kProstateID, "Prostate cancer", " 399068003 "},
                                         std::tuple{kColonID, "Colon cancer", ""},
                                         std::tuple{kOvarianID, "Ovarian cancer", "363443007"}}) {
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "INSERT INTO Manifestations (ManifestationID, Name, SNOMED_Code) VALUES (?, ?, ?)")));
        q.addBindValue(id);
        q.addBindValue(QString::fromLatin1(name));
        q.addBindValue(QString::fromLatin1(code));
        ASSERT_TRUE(q.exec());
    }

    buildPreparationFamily(fPedigree, {{female}, {male}, {female, 0, 1}});
    diagnose(0, kBreastID, QStringLiteral("40"));
    diagnose(1, kProstateID, QStringLiteral("60"));
    diagnose(2, kColonID, QStringLiteral("30"));
    diagnose(2, kBreastID, QStringLiteral("35"));
    const QList<int> ids = familyDiseaseIDs(fPedigree);
    EXPECT_EQ(ids, QList<int>({kBreastID, kProstateID, kColonID}));

    TSnomedCodes codes;
    QString error;
    ASSERT_TRUE(readSnomedCodes(module.PedigreeDBConnection, ids, codes, error))
        << error.toStdString();
    ASSERT_NE(codes.find(kBreastID), nullptr);
    EXPECT_EQ(codes.find(kBreastID)->name, QStringLiteral("Breast cancer"));
    ASSERT_NE(codes.find(kProstateID), nullptr);
    EXPECT_EQ(codes.find(kProstateID)->code, QStringLiteral("399068003"));
    EXPECT_EQ(codes.find(kColonID), nullptr);
    EXPECT_EQ(codes.find(kOvarianID), nullptr);

    module.PedigreeDBConnection.Close();
    TSnomedCodes none;
    EXPECT_FALSE(readSnomedCodes(module.PedigreeDBConnection, ids, none, error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
