/*
 * Estimates the probability of a mismatch-repair mutation in a family with a logistic formula over
 * three figures: mean age at colorectal diagnosis, endometrial cancer and a family criterion. A
 * snapshot of the individuals is taken first, and one pass over it collects the figures without
 * changing the pedigree. The calculation puts the shared family preparation in front, stops when
 * that refuses, and turns the estimate into text. The risk model hands itself over as both
 * prepared family and hooks, so its results window can later draw on what the preparation left in
 * it.
 */
#include "risk/uWijsnen.h"

#include "foundation/uMessageDialog.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uRiskModels.h"
#include "risk/uRiskPreparation.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kColorectalTag = 351;
constexpr int kEndometrialTag = 352;

/** What the estimate reads of one individual. */
struct TWijnenCase
{
    bool counted = false; // present and not deleted
    bool colorectal = false;
    bool endometrial = false;
    int times = 0; // colorectal diagnoses: 1 or 2
    int firstAge = 0;
    int secondAge = 0; // the current age with a single diagnosis
    int mother = -1;
    int father = -1;
};

std::vector<TWijnenCase> readCases(const TPedigree &pedigree)
{
    TAffectedRecs records(16);
    records[0].tag = kColorectalTag;
    records[1].tag = kEndometrialTag;
    // One slot per symbol index, deleted ones included: mother and father are symbol indices and
    // are used directly as positions in this vector. A skipped symbol keeps counted = false.
    std::vector<TWijnenCase> cases(std::size_t(pedigree.numSymbols()));
    for (int s = 0; s < pedigree.numSymbols(); ++s) {
        const TSymbol *symbol = pedigree.getSymbol(s);
        if (symbol == nullptr || symbol->isDeleted())
            continue;
        // The 2 covers the two tags set above, so records[0] answers for colorectal and records[1]
        // for endometrial cancer. The same records serve every symbol, so their values are copied
        // out before the next call.
        symbol->analysedManifestations(records, 2);
        TWijnenCase &c = cases[std::size_t(s)];
        c.counted = true;
        c.colorectal = records[0].affected;
        c.endometrial = records[1].affected;
        c.times = records[0].timesAffected;
        c.firstAge = records[0].age[1];
        c.secondAge = records[0].age[2];
        c.mother = symbol->MumID();
        c.father = symbol->DadID();
    }
    return cases;
}

} // namespace

std::optional<TWijnenEstimate> wijnenEstimate(const TPedigree &pedigree)
{
    const std::vector<TWijnenCase> cases = readCases(pedigree);
    // Takes any parent index: -1 for no parent, an index out of range or a deleted individual all
    // answer false instead of reading outside the vector.
    const auto colorectalAt = [&cases](int index) {
        return index >= 0 && std::size_t(index) < cases.size() && cases[std::size_t(index)].counted
               && cases[std::size_t(index)].colorectal;
    };
    std::vector<int> colorectal;
    for (std::size_t s = 0; s < cases.size(); ++s) {
        if (colorectalAt(int(s)))
            colorectal.push_back(int(s));
    }

    // The mean is taken over diagnoses, not over people: someone diagnosed at 40 and 50 and a
    // relative diagnosed once at 60 give (40 + 50 + 60) / 3 = 50.
    double sumOfAges = 0;
    int numAges = 0;
    int endometrial = 0;
    int v3 = 0;
    bool young = false;
    for (std::size_t j = 0; j < cases.size(); ++j) {
        const TWijnenCase &c = cases[j];
        if (!c.counted)
            continue;
        // Counted before the colorectal test below, so somebody with endometrial cancer alone
        // still sets v2.
        if (c.endometrial)
            ++endometrial;
        if (!c.colorectal)
            continue;

        sumOfAges += c.firstAge;
        ++numAges;
        young = young || c.firstAge < 50;
        // Only with two diagnoses is the second age a diagnosis age; with one it is the current
        // age and would distort the mean.
        if (c.times == 2) {
            sumOfAges += c.secondAge;
            ++numAges;
            young = young || c.secondAge < 50;
        }

        const bool parentAffected = colorectalAt(c.mother) || colorectalAt(c.father);
        bool siblingAffected = false;
        bool childAffected = false;
        // Only affected individuals are in this list, so a sibling or child found here is an
        // affected one. The individual itself is skipped, since it shares both parents with itself
        // and would count as its own sibling.
        for (int k : colorectal) {
            if (std::size_t(k) == j)
                continue;
            const TWijnenCase &other = cases[std::size_t(k)];
            // Siblings share both recorded parents; nobody is a sibling through parents not
            // recorded.
            const bool sibling = c.mother >= 0 && c.father >= 0 && other.mother == c.mother
                                 && other.father == c.father;
            const bool child = other.mother == int(j) || other.father == int(j);
            siblingAffected = siblingAffected || sibling;
            childAffected = childAffected || child;
            // A relative's second age is its current age when it had one diagnosis; an age
            // never recorded (0) says nothing about youth.
            if ((sibling || child) && other.secondAge > 0 && other.secondAge < 50)
                young = true;
        }
        // One individual with the right affected relatives is enough, and v3 is never reset in the
        // loop. The last two pairs, sibling with child and parent with child, are accepted here
        // without looking at age.
        if ((young && siblingAffected && parentAffected) || (siblingAffected && childAffected)
            || (parentAffected && childAffected))
            v3 = 1;
    }

    // No age was added exactly when no counted individual has colorectal cancer; leaving here also
    // keeps the division below from dividing by zero.
    if (numAges == 0)
        return std::nullopt;
    TWijnenEstimate estimate;
    estimate.meanAge = sumOfAges / numAges;
    // Applies the age condition to the pairs that the loop accepted without it: v3 stays 1 only if
    // an age under 50 turned up somewhere in the pass.
    estimate.v3 = young ? v3 : 0;
    estimate.v2 = endometrial > 0 ? 1 : 0;
    // Wijnen et al. (N Engl J Med 1998): mean age at colorectal diagnosis, endometrial cancer in
    // the family and the family criterion (v3 stands in for the Amsterdam criteria).
    const double logit = 1.4 - 0.1 * estimate.meanAge + 1.7 * estimate.v2 + 2.4 * estimate.v3;
    // The logistic function maps the sum into 0 to 1. Mean age 45 with v2 = 1 and v3 = 1 gives 1.4
    // - 4.5 + 1.7 + 2.4 = 1.0, a risk of about 0.731; mean age 60 with both 0 gives -4.6, about
    // 0.010.
    estimate.risk = std::exp(logit) / (1 + std::exp(logit));
    return estimate;
}

// The casts are needed because %f reads a double from the variable arguments and v2 and v3 are
// ints. The example of mean age 45 with both set reads "age = 45.00; v2 =  1.00; v3 =  1.00; risk
// =  0.731059".
QString wijnenResultText(const TWijnenEstimate &estimate)
{
    // asprintf formats as the C locale does: "." whatever the user's locale.
    return QString::asprintf("age = %5.2f; v2 = %5.2f; v3 = %5.2f; risk = %9.6f",
                             estimate.meanAge,
                             double(estimate.v2),
                             double(estimate.v3),
                             estimate.risk);
}

bool calculateWijnen(TPedigree &pedigree,
                     int proband,
                     TRiskPreparedFamily &family,
                     IRiskPreparationHooks &hooks,
                     bool &probandAffected,
                     QString &results)
{
    // The tags and their number are set before the preparation is called with this family. The
    // estimate does not read these records: it fills its own from the pedigree.
    family.affectedRecs = TAffectedRecs(16);
    family.affectedRecs[0].tag = kColorectalTag;
    family.affectedRecs[1].tag = kEndometrialTag;
    family.numDiseases = 2;
    if (!prepareRiskFamily(pedigree, proband, probandAffected, family, hooks))
        return false;
    const std::optional<TWijnenEstimate> estimate = wijnenEstimate(pedigree);
    if (!estimate) {
        showMessageDialog(QStringLiteral("Calculating Wijnen risk"),
                          QStringLiteral("No individuals affected with colorectal cancer!"),
                          QString(),
                          cbOK,
                          0,
                          tiWarning);
        return false;
    }
    results = wijnenResultText(*estimate);
    return true;
}

bool calculateWijnen(TPedigree &pedigree, int proband, QString &results)
{
    // Part of the mismatch-repair results, whose own preparation named the unlinked diagnoses.
    TRiskPreparedFamily family;
    family.nameUnlinkedDiagnoses = false;
    IRiskPreparationHooks hooks;
    bool probandAffected = false;
    return calculateWijnen(pedigree, proband, family, hooks, probandAffected, results);
}

// ---- TWijnenRisks ----

TWijnenRisks::TWijnenRisks(QObject *owner)
    : TPedigreeRiskFunctions(owner)
{
    fID = 457;
    // The one instance calculates within the mismatch-repair results, which asked already.
    nameUnlinkedDiagnoses = false;
}

// calculand is looked at only after the inherited click has run; -1 means there is nobody to
// calculate for. The pedigree is repainted in either case, also after a failed calculation.
void TWijnenRisks::itemClick()
{
    TPedigreeRiskFunctions::itemClick();
    if (calculand != -1) {
        QString text;
        if (calculateRisk(calculand, probandAffected, text))
            displayRisk(text, text);
    }
    repaintPedigree();
}

bool TWijnenRisks::calculateRisk(int proband, bool &probandAffected, QString &results)
{
    if (!basePedigree)
        return false;
    return calculateWijnen(*basePedigree, proband, *this, *this, probandAffected, results);
}

QStringList
wijnenDisplayLines(const TPedigree &pedigree, const TSymbol *proband, const QStringList &affected)
{
    QStringList lines;
    // Without a proband the name is left empty, while the brackets still show what indexOfSymbol
    // answers.
    lines << QStringLiteral("Family number ") + pedigree.PedigreeNumber() << QString()
          << QStringLiteral("  Calculations for ")
                 + (proband ? proband->FirstName() + QLatin1Char(' ') + proband->LastName()
                            : QString())
                 + QStringLiteral(" [") + QString::number(pedigree.indexOfSymbol(proband))
                 + QLatin1Char(']')
          << QString() << QStringLiteral("Affected individuals :-");
    for (const QString &line : affected)
        lines << QStringLiteral("      ") + line;
    lines << QString();
    return lines;
}

// Both texts are ignored. The window is built from the pedigree and affectedStrList, so a
// calculation has to come first for the list to match the family.
void TWijnenRisks::displayRisk(const QString & /*str*/, const QString & /*results*/)
{
    if (!basePedigree)
        return;
    const TSymbol *proband = prbndSym ? prbndSym : basePedigree->getSymbol(calculand);
    showResults(QStringLiteral("Wijnen results"),
                wijnenDisplayLines(*basePedigree, proband, affectedStrList),
                0,
                QStringLiteral("Wijsnen HNPCC calculation"));
}

TWijnenRisks *wijnenRisks()
{
    const TRiskObjectList *list = TScopedInstance<TRiskObjectList>::installed();
    // A missing list ends the loop at once, and the cast passes over the other models; the first
    // match is returned.
    for (int i = 0; list && i < list->Count(); ++i) {
        if (auto *model = dynamic_cast<TWijnenRisks *>(list->getItem(i)))
            return model;
    }
    return nullptr;
}
