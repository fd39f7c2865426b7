#include "risk/uHNPCCPredictions.h"

#include "foundation/uKinship.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uRiskPreparation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTermBase = 45;

const TAffectedRec &record(const TAffectedRecs &records, THNPCCRecord which)
{
    return records.at(std::size_t(which));
}

bool has(const TAffectedRecs &records, THNPCCRecord which)
{
    return record(records, which).affected;
}

// The ages of a relative's colorectal diagnoses as the MMRpro rows hold them: two at most, an
// age of 100 or more as 1, a first age of 0 or less as 1, a second age below 0 as 0.
std::array<int, 2> writtenColorectalAges(const TAffectedRec &colorectal, int &count)
{
    count = std::min(colorectal.timesAffected, 2);
    int first = colorectal.age[1];
    if (first >= 100 || first <= 0)
        first = 1;
    int second = colorectal.timesAffected < 2 ? 0 : colorectal.age[2];
    if (second >= 100)
        second = 1;
    if (second < 0)
        second = 0;
    return {first, second};
}

QString probability(const char *label, double value)
{
    // asprintf formats in the C locale: "." whatever the user's settings.
    return QString::asprintf("%s = %6.4f", label, value);
}

double logistic(double x)
{
    return 1.0 / (1.0 + std::exp(-x));
}

int sumOfTerms(std::initializer_list<int> terms)
{
    int sum = 0;
    for (int term : terms)
        if (term < kNoAgeTerm)
            sum += term;
    return sum;
}

} // namespace

int hnpccRelationCode(int relationshipDegree)
{
    switch (relationshipDegree) {
    case 1:
        return rcProband;
    case 2:
        return rcFirstDegree;
    case 3:
        return rcSecondDegree;
    default:
        return rcOther;
    }
}

void THNPCCCalc::reset()
{
    *this = THNPCCCalc();
}

void THNPCCCalc::ageTerm(int &term, const TAffectedRec &record)
{
    term = std::min(term, record.age[1] - kTermBase);
    if (record.timesAffected > 1)
        term = std::min(term, record.age[2] - kTermBase);
}

void THNPCCCalc::probandStep(const TSymbol &proband, const TAffectedRecs &records)
{
    probandStep(records, proband.sex() == male, proband.RiskInfoRec().CRClocation() == clProximal);
}

void THNPCCCalc::probandStep(const TAffectedRecs &records, bool male, bool proximalTumour)
{
    reset();
    if (!has(records, hrColorectal) && !has(records, hrEndometrial) && !has(records, hrAdenoma)
        && !has(records, hrBethesdaOther))
        return;
    isAffectedCRC = true;

    const TAffectedRec &colorectal = record(records, hrColorectal);
    if (colorectal.affected) {
        if (colorectal.age[1] > 1) {
            ageDiagnosis = colorectal.age[1];
            V1 = 1;
            ageTerm(V11a, colorectal);
        }
        if (colorectal.timesAffected > 1 && colorectal.age[2] > 1)
            ageDiagnosis = std::min(ageDiagnosis, colorectal.age[2]);
    }
    if (male)
        sex = 1;
    if (proximalTumour)
        proximal = 1;
    if (colorectal.affected && colorectal.timesAffected > 1) {
        moreThanOne = 1;
        V2 = 1;
    }
    if (has(records, hrEndometrial)) {
        V3 = 1;
        ageTerm(V12a, record(records, hrEndometrial));
    }
    const TAffectedRec &adenoma = record(records, hrAdenoma);
    if (adenoma.affected) {
        V5 = 1;
        if (adenoma.age[1] > 1)
            ageTerm(V11b, adenoma);
    }
    if (has(records, hrBethesdaOther))
        V4 = 1;
}

void THNPCCCalc::relativeStep(int relationCode, const TAffectedRecs &records)
{
    const bool first = relationCode == rcFirstDegree;
    if (!first && relationCode != rcSecondDegree && relationCode != rcOther)
        return;
    const TAffectedRec &colorectal = record(records, hrColorectal);
    const TAffectedRec &endometrialRecord = record(records, hrEndometrial);
    if (colorectal.affected)
        ++(first ? V6a : V6b);
    if (endometrialRecord.affected)
        ++(first ? V8a : V8b);
    if (has(records, hrBethesdaOther))
        ++(first ? V10a : V10b);
    if (colorectal.affected)
        ageTerm(first ? V11c : V11d, colorectal);
    if (endometrialRecord.affected)
        ageTerm(first ? V12b : V12c, endometrialRecord);

    if (!first)
        return;
    if (colorectal.affected) {
        int count = 0;
        const std::array<int, 2> ages = writtenColorectalAges(colorectal, count);
        for (int i = 0; i < count; ++i)
            (ages[std::size_t(i)] < 50 ? young : old) = 1;
    }
    if (endometrialRecord.affected)
        endometrial = 1;
}

void TCorvish::reset()
{
    *this = TCorvish();
}

void TCorvish::count(const TAffectedRecs &records)
{
    const TAffectedRec &colorectal = record(records, hrColorectal);
    if (colorectal.affected) {
        ++NCRC;
        MEANAGE += colorectal.age[1];
        if (colorectal.timesAffected > 1)
            ++NTWOPRIM;
    }
    const TAffectedRec &endometrial = record(records, hrEndometrial);
    if (endometrial.affected) {
        ++NENDOCA;
        MEANAGE += endometrial.age[1];
    }
    if (has(records, hrMoreThanFourAdenomas))
        ++NFIVEADS;
}

void gatherHNPCCInputs(const TPedigree &pedigree,
                       int proband,
                       const std::vector<int> &rows,
                       TKinshipCalculator &kinship,
                       THNPCCCalc &calc,
                       TCorvish &corvish)
{
    TAffectedRecs records(16);
    for (std::size_t i = 0; i < kHNPCCTags.size(); ++i)
        records[i].tag = kHNPCCTags[i];
    const int count = int(kHNPCCTags.size());
    corvish.reset();
    const TSymbol *probandSymbol = pedigree.getSymbol(proband);
    if (!probandSymbol)
        return;
    probandSymbol->analysedManifestations(records, count);
    calc.probandStep(*probandSymbol, records);
    for (int row : rows) {
        const TSymbol *symbol = pedigree.getSymbol(row);
        if (!symbol)
            continue;
        symbol->analysedManifestations(records, count);
        calc.relativeStep(hnpccRelationCode(kinship.relationshipDegree(row, proband)), records);
        corvish.count(records);
    }
}

std::vector<int> hnpccWrittenRows(const TPedigree &pedigree, const TRiskPreparedFamily &family)
{
    std::vector<int> rows;
    const int symbols = std::min(int(family.RiskOutputRecs.size()), pedigree.numSymbols());
    for (int row = 0; row < symbols; ++row)
        if (family.RiskOutputRecs[std::size_t(row)].ints[0] != -1)
            rows.push_back(row);
    return rows;
}

int wijnenCriterionV3(const QString &wijnenText)
{
    const qsizetype v = wijnenText.indexOf(QLatin1String("v3"));
    if (v < 0)
        return 0;
    QString value = wijnenText.mid(v + 5, 10);
    const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        value.truncate(semicolon);
    return value.trimmed().startsWith(QLatin1Char('1')) ? 1 : 0;
}

QStringList
hnpccPredictionLines(THNPCCCalc &c, TCorvish &corvish, const std::optional<QString> &wijnenText)
{
    QStringList lines;

    lines << QStringLiteral(" ")
          << QStringLiteral("Edinburgh (Farquell et al NEJM 2006;354:2751) :-");
    double odds = 1.39 * std::pow(0.89, c.ageDiagnosis);
    if (c.sex == 1)
        odds *= 2.57;
    if (c.proximal == 1)
        odds *= 4.45;
    if (c.moreThanOne == 1)
        odds *= 9.53;
    if (c.young == 1) {
        odds *= 46.26;
        c.old = 0;
    }
    if (c.old == 1)
        odds *= 7.04;
    if (c.V8a > 0)
        odds *= 59.36;
    lines << probability("  carrier probability", odds / (odds + 1));

    lines << QString() << QStringLiteral("Harvard PREMM (Dunstel et al JAMA 2006;296:1469) :-");
    double s = -3.87 + 1.33 * c.V1 + 2.78 * c.V2 + 1.44 * c.V3 + 0.59 * c.V4 + 0.413 * c.V5;
    if (c.V6a == 1)
        s += 0.951;
    if (c.V6a > 1)
        s += 1.27;
    if (c.V6b > 0)
        s += 0.4755;
    if (c.V6b > 1)
        s += 0.4755;
    if (c.V8a == 1)
        s += 0.964;
    if (c.V8a > 1)
        s += 2.48;
    if (c.V8b > 0)
        s += 0.482;
    if (c.V8b > 1)
        s += 0.482;
    if (c.V10a > 0)
        s += 0.404;
    if (c.V10b > 0)
        s += 0.202;
    c.V11 = sumOfTerms({c.V11a, c.V11b, c.V11c, c.V11d});
    s -= 0.358 * c.V11 / 10.0;
    c.V12 = sumOfTerms({c.V12a, c.V12b, c.V12c});
    s -= 0.293 * c.V12 / 10.0;
    lines << probability("  carrier probability", logistic(s));

    if (!wijnenText)
        return lines;

    lines << QString()
          << QStringLiteral("Marsden Amsterdam plus (Corvish et al JCO  4934-4943) :-");
    corvish.AMSPOS = wijnenCriterionV3(*wijnenText);
    const int diagnosed = corvish.NCRC + corvish.NENDOCA;
    if (diagnosed == 0) {
        lines << QStringLiteral(
            "  not computable (no colorectal or endometrial cancer in the rows written)");
    } else {
        corvish.MEANAGE = corvish.MEANAGE / diagnosed;
        const double m = 0.97 + 0.34 * corvish.NCRC + 1.3 * corvish.AMSPOS + 0.92 * corvish.NTWOPRIM
                         + 1.15 * corvish.NENDOCA - 0.085 * corvish.MEANAGE
                         - 1.14 * corvish.NFIVEADS;
        lines << probability("  carrier probability", logistic(m));
        const double a = 1.07 + 1.08 * corvish.NTWOPRIM + 1.37 * corvish.NENDOCA
                         + 0.56 * corvish.NCRC - 0.07 * corvish.MEANAGE - 1.11 * corvish.NFIVEADS;
        lines << probability("          alternative", logistic(a));
    }

    lines << QString() << QStringLiteral("Wijnen (Leiden) calculation :-");
    const qsizetype risk = wijnenText->indexOf(QLatin1String("risk = "));
    lines << QString(17, QLatin1Char(' '))
                 + (risk < 0 ? *wijnenText : wijnenText->mid(risk + 7, 12));
    return lines;
}
