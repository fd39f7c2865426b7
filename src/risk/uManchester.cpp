#include "risk/uManchester.h"

#include "foundation/uAttributes.h"
#include "foundation/uKinship.h"
#include "model/uModelLookups.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QAction>
#include <QKeySequence>
#include <QLatin1String>

#include <array>
#include <bit>
#include <climits>
#include <unordered_map>
#include <utility>

namespace {

constexpr std::array<int, mtCount> kTags = {301, 302, 713, 714, 304, 305};

const std::array<const char *, mtCount> kCancerNames = {"breast cancer",
                                                        "ovarian cancer",
                                                        "prostate cancer",
                                                        "pancreatic cancer",
                                                        "DCIS",
                                                        "LCIS"};

/** A band of ages (below `below`) and the points a diagnosis in it adds. */
struct TBand
{
    int below;
    TManchesterPoints points;
};

// Columns: BrCa1, BrCa2, BrCa1 alone (BrCa2 -ve), BrCa2 alone (BrCa1 -ve), PAT.
// The two "alone" columns are the published Manchester points (Evans et al. 2004, and the same
// rows in the 2017 pathology update), so the combined score is the published one. The plain
// BrCa1 and BrCa2 columns differ from the publication in two cells: male breast cancer adds
// nothing to BrCa1 (published 5) and ovarian cancer nothing to BrCa2 (published 5). The PAT
// column is the published tool's (Hoskins et al. 2006): breast cancer 4 under 50 and 3 from 50,
// male breast cancer 8, ovarian cancer 5; Ashkenazi heritage adds its 4 per set below.
const TBand kFemaleBreast[] = {{30, {6, 5, 6, 5, 4}},
                               {40, {4, 4, 4, 4, 4}},
                               {50, {3, 3, 3, 3, 4}},
                               {60, {2, 2, 2, 2, 3}},
                               {INT_MAX, {1, 1, 1, 1, 3}}};
const TBand kOtherBreast[] = {{60, {0, 8, 5, 8, 8}}, {INT_MAX, {0, 5, 5, 5, 8}}};
const TBand kOvarian[] = {{60, {8, 0, 8, 5, 5}}, {INT_MAX, {5, 0, 5, 5, 5}}};
const TBand kProstate[] = {{60, {0, 2, 0, 2, 0}}, {INT_MAX, {0, 1, 0, 1, 0}}};
const TBand kPancreatic[] = {{INT_MAX, {0, 1, 0, 1, 0}}};

template <std::size_t N> TManchesterPoints inBand(const TBand (&bands)[N], int age)
{
    for (const TBand &band : bands) {
        if (age < band.below)
            return band.points;
    }
    return {};
}

int wordsFor(int size)
{
    return (std::max(size, 0) + 63) / 64;
}

/** Whether every two members of the set are blood relatives (`related`: one row per position). */
bool allRelated(const TManchesterSet &candidate, const std::vector<TManchesterSet> &related)
{
    for (int member : candidate.members()) {
        if (!candidate.isSubsetOf(related[std::size_t(member)]))
            return false;
    }
    return true;
}

/** The six Manchester analyses of one individual. */
TAffectedRecs analysed(const TSymbol &symbol)
{
    TAffectedRecs records = manchesterRecords();
    symbol.analysedManifestations(records, mtCount);
    return records;
}

/**
 * The points of one individual's diagnoses (its six analyses); `dcisScored` is set when a DCIS
 * counted.
 */
TManchesterPoints individualPoints(const TAffectedRecs &records,
                                   bool isFemale,
                                   eDCISTreatments dcis,
                                   bool &dcisScored)
{
    // Anybody not female scores every breast diagnosis at the age of the breast-cancer record.
    const int otherSexAge = records[mtBreast].age[1];
    TManchesterPoints points;
    const auto breastAt = [&](int age) {
        points += manchesterPoints(mdBreast, isFemale, isFemale ? age : otherSexAge);
    };

    const TAffectedRec &breast = records[mtBreast];
    if (breast.affected) {
        breastAt(breast.age[1]);
        if (breast.timesAffected == 2)
            breastAt(breast.age[2]);
    }
    const std::pair<TManchesterTag, TManchesterDiagnosis> others[] = {
        {mtOvarian, mdOvarian}, {mtProstate, mdProstate}, {mtPancreatic, mdPancreatic}};
    for (const auto &[tag, diagnosis] : others) {
        const TAffectedRec &record = records[tag];
        if (record.affected)
            points += manchesterPoints(diagnosis, isFemale, record.age[1]);
    }
    const TAffectedRec &ductal = records[mtDCIS];
    if (dcis != dtIgnore && ductal.affected) {
        dcisScored = true;
        breastAt(ductal.age[1] + (dcis == dtAdd10 ? 10 : 0));
    }
    return points;
}

bool isAshkenazi(const TSymbol &symbol)
{
    return symbol.Ethnicity() != -1
           && isAshkenaziDescription(modelLookups().EthnicityFromID(symbol.Ethnicity()));
}

QString ageText(const TAffectedRec &record, int entry)
{
    QString text = QString::number(record.age[entry]);
    if (record.ageEstimated[entry])
        text += QLatin1String("(estimated)");
    return text;
}

} // namespace

TAffectedRecs manchesterRecords()
{
    TAffectedRecs records(16);
    for (int t = 0; t < mtCount; ++t)
        records[std::size_t(t)].tag = kTags[std::size_t(t)];
    return records;
}

TManchesterSet::TManchesterSet(int size)
    : fWords(std::size_t(wordsFor(size)), 0)
{}

void TManchesterSet::insert(int position)
{
    fWords[std::size_t(position / 64)] |= std::uint64_t(1) << (position % 64);
}

bool TManchesterSet::contains(int position) const
{
    const std::size_t word = std::size_t(position / 64);
    return position >= 0 && word < fWords.size() && (fWords[word] >> (position % 64)) & 1u;
}

bool TManchesterSet::isSubsetOf(const TManchesterSet &other) const
{
    for (std::size_t w = 0; w < fWords.size(); ++w) {
        const std::uint64_t theirs = w < other.fWords.size() ? other.fWords[w] : 0;
        if (fWords[w] & ~theirs)
            return false;
    }
    return true;
}

std::vector<int> TManchesterSet::members() const
{
    std::vector<int> found;
    for (std::size_t w = 0; w < fWords.size(); ++w) {
        for (std::uint64_t bits = fWords[w]; bits != 0; bits &= bits - 1)
            found.push_back(int(w * 64) + std::countr_zero(bits));
    }
    return found;
}

std::size_t TManchesterSet::hash() const
{
    std::size_t seed = fWords.size();
    for (std::uint64_t word : fWords)
        seed ^= std::hash<std::uint64_t>{}(word) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    return seed;
}

TManchesterPoints &TManchesterPoints::operator+=(const TManchesterPoints &other)
{
    brca1 += other.brca1;
    brca2 += other.brca2;
    brca1Alone += other.brca1Alone;
    brca2Alone += other.brca2Alone;
    pat += other.pat;
    return *this;
}

TManchesterPoints manchesterPoints(TManchesterDiagnosis diagnosis, bool female, int age)
{
    switch (diagnosis) {
    case mdBreast:
        return female ? inBand(kFemaleBreast, age) : inBand(kOtherBreast, age);
    case mdOvarian:
        return inBand(kOvarian, age);
    case mdProstate:
        return inBand(kProstate, age);
    case mdPancreatic:
        return inBand(kPancreatic, age);
    }
    return {};
}

TManchesterScores scoreManchester(const TPedigree &pedigree,
                                  int calculand,
                                  TKinshipCalculator &kinship)
{
    TManchesterScores result;

    // The individual calculated for, then every affected relative (hidden, adopted and group
    // symbols too; a DCIS or LCIS alone makes nobody affected).
    const TSymbol *calculated = pedigree.getSymbol(calculand);
    result.affectedInds.push_back(calculand);
    result.records.push_back(calculated ? analysed(*calculated) : manchesterRecords());
    for (int s = 0; s < pedigree.numSymbols(); ++s) {
        const TSymbol *symbol = pedigree.getSymbol(s);
        if (s == calculand || symbol == nullptr || symbol->isDeleted())
            continue;
        TAffectedRecs records = analysed(*symbol);
        if (records[mtBreast].affected || records[mtOvarian].affected
            || records[mtProstate].affected || records[mtPancreatic].affected) {
            result.affectedInds.push_back(s);
            result.records.push_back(std::move(records));
        }
    }

    // Who is a blood relative of whom: a row per position, itself included. The calculator
    // answers 0 for a hidden individual, who so stands alone.
    const int count = int(result.affectedInds.size());
    std::vector<TManchesterSet> related(std::size_t(count), TManchesterSet{count});
    for (int i = 0; i < count; ++i) {
        related[std::size_t(i)].insert(i);
        for (int j = i + 1; j < count; ++j) {
            if (kinship.kinshipCoefficient(result.affectedInds[std::size_t(i)],
                                           result.affectedInds[std::size_t(j)])
                != 0.0) {
                related[std::size_t(i)].insert(j);
                related[std::size_t(j)].insert(i);
            }
        }
    }

    // Each position's relatives are a candidate; a candidate met before is not looked at again
    // (its answer would be the same), and one whose members are all related is a set.
    std::unordered_map<std::size_t, std::vector<int>> seen; // hash -> positions with that row
    for (int i = 0; i < count; ++i) {
        const TManchesterSet &candidate = related[std::size_t(i)];
        std::vector<int> &sameHash = seen[candidate.hash()];
        bool metBefore = false;
        for (int earlier : sameHash) {
            if (related[std::size_t(earlier)] == candidate) {
                metBefore = true;
                break;
            }
        }
        if (metBefore)
            continue;
        sameHash.push_back(i);
        if (allRelated(candidate, related))
            result.relatedSets.push_back(candidate);
    }

    const eDCISTreatments dcis = settings().DCISTreatment();
    const bool ashkenazi = calculated != nullptr && isAshkenazi(*calculated);
    for (const TManchesterSet &set : result.relatedSets) {
        TManchesterPoints points;
        for (int position : set.members()) {
            const TSymbol *symbol = pedigree.getSymbol(result.affectedInds[std::size_t(position)]);
            if (symbol != nullptr)
                points += individualPoints(result.records[std::size_t(position)],
                                           symbol->sex() == female,
                                           dcis,
                                           result.DCISAffected);
        }
        if (ashkenazi)
            points.pat += 4;
        result.scores.push_back(points);
    }
    return result;
}

QStringList manchesterReport(const TPedigree &pedigree,
                             const TManchesterScores &scores,
                             int prbndIndex)
{
    QStringList lines;
    const TSymbol *proband = pedigree.getSymbol(prbndIndex);
    lines << QStringLiteral("Manchester BrCa score calculation") << QString()
          << QStringLiteral("Family number ") + pedigree.PedigreeNumber() << QString()
          << QStringLiteral("  Calculations for family of ")
                 + (proband ? proband->FirstName() + QLatin1Char(' ') + proband->LastName()
                            : QString())
                 + QStringLiteral(" [") + QString::number(prbndIndex) + QLatin1Char(']')
          << QString();
    // A hidden relative is scored apart from the family, which can lower every set's scores:
    // the report says so before the scores, and names each one.
    const QStringList hidden = hiddenApartLines(
        pedigree,
        scores.affectedInds,
        QStringLiteral(" Hidden individuals are not counted as anyone's relative: each is scored "
                       "in a set of its own, apart from the family:"));
    if (!hidden.isEmpty())
        lines << hidden << QString();

    for (std::size_t i = 0; i < scores.relatedSets.size(); ++i) {
        const TManchesterPoints &p = scores.scores[i];
        const QString number = QString::number(i);
        lines << QStringLiteral("Scores for relationship set ") + number + QLatin1Char(';')
              << QStringLiteral("    BrCa1 score  : ") + QString::number(p.brca1)
              << QStringLiteral("      (BrCa2 -ve): ") + QString::number(p.brca1Alone)
              << QStringLiteral("    BrCa2 score  : ") + QString::number(p.brca2)
              << QStringLiteral("      (BrCa1 -ve): ") + QString::number(p.brca2Alone)
              << QStringLiteral("   Combined score: ") + QString::number(p.combined())
              << QStringLiteral(
                     "        (It is suggested >=17 -> 20% chance of a mutation (or 15 -> 10%))")
              << QString() << QStringLiteral("    PAT score    : ") + QString::number(p.pat)
              << QStringLiteral(
                     "        (It is suggested >=8 indicates a mutation screen may be useful)")
              << QString() << QStringLiteral(" Affected individuals in set ") + number + QLatin1Char(':');
        for (int position : scores.relatedSets[i].members()) {
            const TSymbol *member = pedigree.getSymbol(scores.affectedInds[std::size_t(position)]);
            if (member == nullptr || std::size_t(position) >= scores.records.size())
                continue;
            const TAffectedRecs &records = scores.records[std::size_t(position)];
            for (int t = 0; t < mtCount; ++t) {
                const TAffectedRec &record = records[std::size_t(t)];
                if (!record.affected)
                    continue;
                QString line = QStringLiteral("      ") + member->generalID() + QStringLiteral(" - ")
                               + QLatin1String(kCancerNames[std::size_t(t)])
                               + QStringLiteral(" at ") + ageText(record, 1);
                if (record.timesAffected == 2)
                    line += QStringLiteral(" and at ") + ageText(record, 2);
                if (!member->visible())
                    line += QStringLiteral(" (hidden)");
                lines << line;
            }
        }
        lines << QString() << QString();
    }

    lines << QStringLiteral("Manchester score: Evans DGR et al., J Med Genet 2004;41:474-480.")
          << QStringLiteral("PAT score: Hoskins KF et al., Cancer 2006;107:1769-1776.");
    if (scores.DCISAffected) {
        lines << QString() << QString()
              << (settings().DCISTreatment() == dtAdd10
                      ? QStringLiteral("Note: DCIS \u2261 breast cancer at age + 10 years")
                      : QStringLiteral("Note: DCIS \u2261 breast cancer"));
    }
    return lines;
}

// ---- TManchesterRisks ----

TManchesterRisks::TManchesterRisks(QObject *owner)
    : TPedigreeRiskFunctions(owner)
{}

void TManchesterRisks::getMenuActions(TPedigree *pedigree,
                                      int &numMenuActions,
                                      QList<QAction *> &items)
{
    TPedigreeRiskFunctions::getMenuActions(pedigree, numMenuActions, items);
    items = {menuAction(0,
                        QStringLiteral("BrCa &Scores..."),
                        QKeySequence(Qt::SHIFT | Qt::Key_F9),
                        [this] { itemClick(); })};
    numMenuActions = 1;
}

void TManchesterRisks::itemClick()
{
    TPedigreeRiskFunctions::itemClick();
    if (calculand != -1) {
        QString text;
        if (calculateRisk(calculand, probandAffected, text))
            displayRisk(text, QStringLiteral("Parameter values for Northern Europeans"));
    }
    repaintPedigree();
}

bool TManchesterRisks::calculateRisk(int proband, bool &probandAffected, QString &results)
{
    // The preparation is given the four cancers that score, so that it refuses a database in
    // which no disease counts as any of them.
    numDiseases = mtDCIS;
    for (int t = 0; t < mtDCIS; ++t)
        affectedRecs[std::size_t(t)].tag = kTags[std::size_t(t)];
    if (!basePedigree || !TPedigreeRiskFunctions::calculateRisk(proband, probandAffected, results))
        return false;
    std::shared_ptr<TKinshipCalculator> shared = kinship;
    if (!shared)
        shared = std::make_shared<TKinshipCalculator>(*basePedigree);
    fScores = scoreManchester(*basePedigree, proband, *shared);
    fProband = proband;
    prbndSym = basePedigree->getSymbol(proband);
    return true;
}

void TManchesterRisks::displayRisk(const QString & /*str*/, const QString & /*results*/)
{
    if (!basePedigree)
        return;
    showResults(QStringLiteral("Manchester BrCa score results"),
                manchesterReport(*basePedigree, fScores, fProband),
                0,
                QStringLiteral("Manchester breast|ovarian scores"));
}
