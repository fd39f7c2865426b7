#pragma once

// The family the risk models' benchmarks calculate for: a generated pedigree (cousin marriages,
// second partners, twins) with seeded cancers at rates a family clinic sees, DCIS and LCIS,
// ethnicities, recorded BRCA results, a few hidden relatives and a consultand in the youngest
// generation. The same seed gives the same family; building it is never timed.

#include "TGeneratedPedigree.h"
#include "foundation/uAgeCodes.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace riskbench {

/** One disease the family is seeded with: its analysis tag and how often it is met. */
struct TBenchDisease
{
    const char *name;
    int tag;
    eSexes onlySex;  // sexUnknown: both sexes
    int perThousand; // individuals of that sex (or all) with the diagnosis
    int youngest;    // ages at diagnosis are drawn from youngest to youngest + span
    int span;
    const char *snomedCode; // empty: the reference row has none, as some clinics' rows have not
};

// Rates of a family referred for a history of cancer: above the population's, as such families
// are; a second breast cancer is given to one in ten women with a first.
inline constexpr std::array<TBenchDisease, 9> kDiseases{{
    {"Breast cancer", 301, female, 120, 28, 55, "254837009"},
    {"Ovarian cancer", 302, female, 20, 35, 45, "363443007"},
    {"DCIS", 304, female, 25, 35, 40, "399935008"},
    {"LCIS", 305, female, 5, 35, 30, "77284006"},
    {"Colorectal cancer", 351, sexUnknown, 40, 30, 55, "363406005"},
    {"Endometrial cancer", 352, female, 25, 40, 40, "123843001"},
    {"Prostate cancer", 713, male, 100, 45, 40, ""},
    {"Pancreatic cancer", 714, sexUnknown, 12, 45, 40, "372003004"},
    {"Melanoma (not uveal)", 401, sexUnknown, 15, 25, 50, "372244006"},
}};

/** Ethnicity ids the family uses; a benchmark with a database stores them under these ids. */
inline constexpr int kAshkenaziEthnicity = 1; // "Ashkenazi Jewish"
inline constexpr int kOtherEthnicity = 2;     // "White British"
inline constexpr int kAshkenaziPerThousand = 40;
inline constexpr int kOtherPerThousand = 500;

/** A BRCA test result recorded for an individual, as the pedigree database holds it. */
struct TBrcaResult
{
    int symbol;   // index in the pedigree
    QString test; // "BRCA1" or "BRCA2"
    bool positive;
};

struct TRiskBenchFamily
{
    TPedigree pedigree;
    TGeneratedPedigree generated;
    /** The woman calculated for: the last daughter of two parents in the list, not a twin. */
    int consultand = -1;
    /** Every recorded result, also kept in each individual's risk information. */
    std::vector<TBrcaResult> brcaResults;
    /** Where each disease of kDiseases stands in the disease key. */
    std::array<int, kDiseases.size()> diseasePosition{};
};

/**
 * Fills `family` (its pedigree empty, the disease key fresh) with about `persons` individuals.
 */
inline void
buildRiskBenchFamily(TRiskBenchFamily &family, int persons = 5000, std::uint32_t seed = 4242)
{
    family.generated =
        TPedigreeGenerator::fill(family.pedigree, TPedigreeGenerator::plan(persons, seed));
    TSeededDraws draws(seed ^ 0xca5ceu);
    TManifestations &key = Manifestations();
    for (std::size_t d = 0; d < kDiseases.size(); ++d) {
        QString name = QString::fromLatin1(kDiseases[d].name);
        const int position = key.findByName(name, -1, 0, true, 9000 + int(d), QString());
        key.getManifestation(position)->addTag(kDiseases[d].tag);
        family.diseasePosition[d] = position;
    }

    TPedigree &pedigree = family.pedigree;
    const int n = pedigree.numSymbols();
    for (int i = 0; i < n; ++i) {
        TSymbol &symbol = *pedigree.getSymbol(i);
        symbol.setAge(textToAgeCode(QString::number(20 + draws.below(70))));
        const int ethnicity = draws.below(1000);
        symbol.setEthnicity(ethnicity < kAshkenaziPerThousand ? kAshkenaziEthnicity
                            : ethnicity < kAshkenaziPerThousand + kOtherPerThousand
                                ? kOtherEthnicity
                                : -1);
        for (std::size_t d = 0; d < kDiseases.size(); ++d) {
            const TBenchDisease &disease = kDiseases[d];
            if ((disease.onlySex != sexUnknown && symbol.sex() != disease.onlySex)
                || draws.below(1000) >= disease.perThousand)
                continue;
            const int first = disease.youngest + draws.below(disease.span);
            const int second =
                disease.tag == 301 && draws.below(10) == 0 ? first + 1 + draws.below(15) : 0;
            int index = -1;
            bool changed = false;
            symbol.addManifestation(family.diseasePosition[d],
                                    textToAgeCode(QString::number(first)),
                                    second ? textToAgeCode(QString::number(second)) : 0,
                                    0,
                                    0,
                                    index,
                                    changed,
                                    -1);
        }
        // About one in thirty has been tested for BRCA1 and BRCA2; one in ten of those carries
        // a mutation.
        if (draws.below(30) == 0) {
            const int outcome = draws.below(20);
            const eBRCATestResults result = outcome == 0   ? trBRCA1Positive
                                            : outcome == 1 ? trBRCA2Positive
                                                           : trNegative;
            symbol.RiskInfoRec().setBoadiceaTest(btMutation);
            symbol.RiskInfoRec().setBoadiceaTestResult(result);
            family.brcaResults.push_back({i, QStringLiteral("BRCA1"), result == trBRCA1Positive});
            family.brcaResults.push_back({i, QStringLiteral("BRCA2"), result == trBRCA2Positive});
        }
        // A few relatives are hidden in the drawing (their children get supplied parents).
        if (draws.below(200) == 0)
            symbol.setVisible(false);
    }

    for (int i = n - 1; i >= 0 && family.consultand < 0; --i) {
        TSymbol &symbol = *pedigree.getSymbol(i);
        if (symbol.sex() == female && symbol.MumID() >= 0 && symbol.DadID() >= 0
            && symbol.TwinID() < 0 && symbol.visible())
            family.consultand = i;
    }
    pedigree.getSymbol(family.consultand)->setProbandStatus(consultand);
}

/** Runs one statement with its values bound in order. */
inline bool runBound(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &value : values)
        q.addBindValue(value);
    return q.exec();
}

/**
 * The reference rows the family names: each disease of kDiseases with its analysis tag and
 * SNOMED code (ids 9000 + its place), the tests BRCA1 (id 1) and BRCA2 (id 2), and the two
 * ethnicities. False after a message when a row cannot be written.
 */
inline bool storeRiskBenchReference(QSqlDatabase &db)
{
    QSqlQuery q(db);
    bool ok = true;
    for (std::size_t d = 0; ok && d < kDiseases.size(); ++d) {
        const int id = 9000 + int(d);
        ok = runBound(q,
                      QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name, "
                                     "SNOMED_Code) VALUES (?, ?, ?)"),
                      {id,
                       QString::fromLatin1(kDiseases[d].name),
                       QString::fromLatin1(kDiseases[d].snomedCode)})
             && runBound(q,
                         QStringLiteral("INSERT INTO ManifestationAnalyses (ManifestationID, "
                                        "AnalysisID) VALUES (?, ?)"),
                         {id, kDiseases[d].tag});
    }
    const QString test = QStringLiteral("INSERT INTO Tests (TestID, Name) VALUES (?, ?)");
    const QString ethnicity = QStringLiteral(
        "INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) VALUES (?, ?)");
    ok = ok && runBound(q, test, {1, QStringLiteral("BRCA1")})
         && runBound(q, test, {2, QStringLiteral("BRCA2")})
         && runBound(q, ethnicity, {kAshkenaziEthnicity, QStringLiteral("Ashkenazi Jewish")})
         && runBound(q, ethnicity, {kOtherEthnicity, QStringLiteral("White British")});
    if (!ok)
        std::fprintf(
            stderr, "cannot store the reference rows: %s\n", qPrintable(q.lastError().text()));
    return ok;
}

/**
 * Stores the family as pedigree `pedigreeID` as far as its recorded results need: the family's
 * row, a row of each tested individual (its number as the drawing has it) and every result of
 * the tests storeRiskBenchReference stored; gives the pedigree that database id. Keys are the
 * family's own, so the same family may be stored again under another id. False after a message
 * on failure.
 */
inline bool storeRiskBenchResults(QSqlDatabase db, TRiskBenchFamily &family, int pedigreeID)
{
    QSqlQuery q(db);
    db.transaction();
    bool ok =
        runBound(q,
                 QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID) VALUES (?, ?)"),
                 {pedigreeID, QStringLiteral("RISK-%1").arg(pedigreeID)});
    const int keyBase = (pedigreeID % 1000) * 1000000;
    int resultID = keyBase;
    int stored = -1;
    for (const TBrcaResult &result : family.brcaResults) {
        if (!ok)
            break;
        const int individual = keyBase + family.generated.dbID[std::size_t(result.symbol)];
        if (result.symbol != stored) {
            ok = runBound(
                q,
                QStringLiteral("INSERT INTO Individuals (InternalIndividualID, "
                               "PedigreeID, IDNum) VALUES (?, ?, ?)"),
                {individual, pedigreeID, family.pedigree.getSymbol(result.symbol)->PtNo()});
            stored = result.symbol;
        }
        ok = ok
             && runBound(q,
                         QStringLiteral("INSERT INTO IndividualTestResults (IndividualTestID, "
                                        "Individual, Test, TestResult) VALUES (?, ?, ?, ?)"),
                         {++resultID,
                          individual,
                          result.test == QLatin1String("BRCA1") ? 1 : 2,
                          result.positive ? 1 : 0});
    }
    if (!ok) {
        std::fprintf(stderr, "cannot store the results: %s\n", qPrintable(q.lastError().text()));
        db.rollback();
        return false;
    }
    db.commit();
    family.pedigree.setDBPedigreeID(pedigreeID);
    return true;
}

} // namespace riskbench
