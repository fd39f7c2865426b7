/*
 * Applies a breast cancer referral flowchart to one individual's family and words the outcome as a
 * report. calculateRisk() drives it: after the shared preparation, analyseNiceRelatives() gives
 * one set of disease records per symbol, relativeHasMutation() searches stored test results for
 * BRCA carriers, and TNiceFlowchart turns both into a recommendation. The records are indexed by
 * symbol number, so a position in that list and a position in the pedigree mean the same
 * individual. Inside the flowchart, collectCloseRelatives() must run before the boxes, because
 * they judge only the list and counters it fills. displayRisk() then shows the text together with
 * the lists the latest calculateRisk() left in the members.
 */
#include "risk/uNiceGuidelines.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "foundation/uKinship.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QAction>
#include <QKeySequence>

#include <algorithm>
#include <utility>

namespace {

// The records of the analysis, in the order the guidance reads them.
constexpr int kBreast = 0;
constexpr int kOvarian = 1;
constexpr int kSarcoma = 2;
constexpr int kGlioma = 3;
constexpr int kAdrenal = 4;
// Index of the last of the sixteen records, outside the tagged ones. unusualCancers() reads it, so
// a record list must never be shorter than sixteen.
constexpr int kEarly = 15;
// Breast, ovarian, sarcoma, glioma, adrenal cortical cancer, and a tag no disease carries: the
// sixth record only pads the analysis to the count the shared analysis is asked for.
constexpr int kTags[] = {301, 302, 929, 930, 931, 999999};
// Must equal the length of kTags: unaffectedRecords() copies this many tags, and the same count
// goes to analysedManifestations().
constexpr int kAnalysedCount = 6;

// A first cousin's coefficient of kinship is 1/16: "close" for ovarian cancer reaches that far.
constexpr double kCloseKinship = 0.0624;

const QString kCrLf = QStringLiteral("\r\n");

// The three openings end with a line break, so the reasons joined to them start on a line of their
// own.
QString toGenetics()
{
    return QStringLiteral("  Refer this patient to Clinical Genetics - ") + kCrLf;
}

QString toSecondaryCare()
{
    return QStringLiteral("  Refer this patient to secondary care - ") + kCrLf;
}

QString manageYourself()
{
    return QStringLiteral("  You should manage this patient yourself - ") + kCrLf;
}

void addLine(QString &reasons, const QString &line)
{
    reasons += line + kCrLf;
}

// Builds one line of the affected list: the symbol's general ID followed by, for example, " -
// sarcoma at 47(estimated)". The suffix appears only for an estimated age.
QString diagnosisLine(const TSymbol &symbol, const QString &name, int age, bool estimated)
{
    return symbol.generalID() + QStringLiteral(" - ") + name + QStringLiteral(" at ")
           + QString::number(age) + (estimated ? QStringLiteral("(estimated)") : QString());
}

TAffectedRecs unaffectedRecords()
{
    // Sixteen records although only six get a tag, so that index kEarly (15) exists.
    TAffectedRecs records(16);
    for (int r = 0; r < kAnalysedCount; ++r)
        records[std::size_t(r)].tag = kTags[r];
    return records;
}

} // namespace

// Returns one entry per symbol, in symbol order, and appends a line to affectedStrList for each
// diagnosis found. The individual assessed, null symbols and deleted ones keep the blank entry.
// They are not dropped, because that would shift the indexes the flowchart relies on.
std::vector<TAffectedRecs>
analyseNiceRelatives(const TPedigree &pedigree, int proband, QStringList &affectedStrList)
{
    const TAffectedRecs blank = unaffectedRecords();
    // The lower bound of 0 keeps a negative symbol count from becoming a huge unsigned size.
    std::vector<TAffectedRecs> analysed(std::size_t(std::max(pedigree.numSymbols(), 0)), blank);
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        if (i == proband || !symbol || symbol->isDeleted())
            continue;
        TAffectedRecs &records = analysed[std::size_t(i)];
        symbol->analysedManifestations(records, kAnalysedCount);

        const TAffectedRec &breast = records[kBreast];
        const QString breastName = QStringLiteral("breast cancer");
        if (breast.affected) {
            affectedStrList << diagnosisLine(
                *symbol, breastName, breast.age[1], breast.ageEstimated[1]);
            // Ages are read from index 1: age[1] belongs to the first breast cancer and age[2] to
            // the second, which gets a line of its own.
            if (breast.timesAffected == 2)
                affectedStrList << diagnosisLine(
                    *symbol, breastName, breast.age[2], breast.ageEstimated[2]);
        }
        const std::pair<int, QString> others[] = {
            {kOvarian, QStringLiteral("ovarian cancer")},
            {kSarcoma, QStringLiteral("sarcoma")},
            {kGlioma, QStringLiteral("glioma")},
            {kAdrenal, QStringLiteral("adrenal cortical cancer")},
        };
        for (const auto &[record, name] : others) {
            const TAffectedRec &found = records[std::size_t(record)];
            if (found.affected)
                affectedStrList << diagnosisLine(
                    *symbol, name, found.age[1], found.ageEstimated[1]);
        }
    }
    return analysed;
}

// Tells whether somebody with a stored positive BRCA1 or BRCA2 result is a blood relative of the
// individual, meaning a kinship coefficient other than 0. When hiddenCarriers is given, hidden
// symbols matching a carrier's number are appended to it. What the list already holds is kept, and
// duplicates are not looked for.
bool relativeHasMutation(TDataConnection &connection,
                         const TPedigree &pedigree,
                         int proband,
                         TKinshipCalculator &kinship,
                         std::vector<int> *hiddenCarriers)
{
    // Access compares text without case, and results were recorded under "BRCA1" as often as
    // under "brca1"; lower() makes SQLite and MariaDB compare the same way.
    TStatementResult result = connection.run(
        QStringLiteral(
            "SELECT Individuals.IDNum, IndividualTestResults.Individual, Tests.Name, "
            "IndividualTestResults.TestResult, Individuals.PedigreeID FROM Individuals INNER JOIN "
            "(Tests RIGHT JOIN IndividualTestResults ON Tests.TestID = IndividualTestResults.Test) "
            "ON Individuals.InternalIndividualID = IndividualTestResults.Individual WHERE "
            "((lower(Tests.Name)='brca1') OR (lower(Tests.Name)='brca2')) AND "
            "(IndividualTestResults.TestResult=1) AND (Individuals.PedigreeID=:PedID);"),
        {pedigree.DBPedigreeID()},
        eStatementUse::suForwardOnly);
    // A failed query is shown to the user and then gives the same answer as finding no carrier, so
    // the assessment goes on.
    if (!result.ok()) {
        showDBErrors(connection.connection());
        return false;
    }
    bool found = false;
    while (result.query.next()) {
        const QString number = result.query.value(0).toString();
        const int index = pedigree.symbolIndexFromPtNo(number);
        // Once a relative is found the kinship lookup is skipped, but the loop still reads the
        // remaining rows, because later ones may add hidden carriers.
        found = found || (index >= 0 && kinship.kinshipCoefficient(proband, index) != 0);
        // Runs only for a number that symbolIndexFromPtNo() could not place, and only when the
        // caller wants the hidden carriers. These do not set found.
        for (int i = 0; index < 0 && hiddenCarriers && i < pedigree.numSymbols(); ++i) {
            const TSymbol *symbol = pedigree.getSymbol(i);
            if (symbol && !symbol->visible() && !symbol->isDeleted() && symbol->PtNo() == number)
                hiddenCarriers->push_back(i);
        }
    }
    return found;
}

// The ancestry test is passed in as a function, so the flowchart needs no database access itself.
// With an empty function no Jewish ancestry is ever recorded.
TNiceFlowchart::TNiceFlowchart(const TPedigree &pedigree,
                               int proband,
                               const std::vector<TAffectedRecs> &analysed,
                               TKinshipCalculator &kinship,
                               std::function<bool(int ethnicity)> isAshkenazi)
    : fPedigree(pedigree)
    , fProband(proband)
    , fAnalysed(analysed)
    , fKinship(kinship)
    , fIsAshkenazi(std::move(isAshkenazi))
{}

// An index of -1, which stands for an unrecorded parent, or one beyond the list answers false.
// enter() depends on this to ignore missing relatives.
bool TNiceFlowchart::breast(int index) const
{
    return index >= 0 && std::size_t(index) < fAnalysed.size()
           && fAnalysed[std::size_t(index)][kBreast].affected;
}

bool TNiceFlowchart::ovarian(int index) const
{
    return index >= 0 && std::size_t(index) < fAnalysed.size()
           && fAnalysed[std::size_t(index)][kOvarian].affected;
}

// Adds a relative to the close list if they had breast cancer, and otherwise does nothing. It does
// not check for an earlier entry, so each call for an affected relative adds to the counts;
// callers must choose the relatives with care.
void TNiceFlowchart::enter(int index, int relationship, bool paternal, bool ethnicityCheck)
{
    if (!breast(index))
        return;
    const TAffectedRec &record = fAnalysed[std::size_t(index)][kBreast];
    const TSymbol *symbol = fPedigree.getSymbol(index);
    TAffectedRelative relative;
    // A missing age counts as 65, so such a diagnosis cannot by itself satisfy the tests for
    // cancer before 50 or before 40.
    relative.age = record.age[1] > 0 ? record.age[1] : 65;
    relative.sex = symbol->sex();
    relative.bilateral = record.timesAffected == 2;
    relative.relationship = relationship;
    relative.paternalRel = paternal;
    fRelatives.push_back(relative);
    // Parents and grandparents tell the family's ancestry; the latest one recorded decides.
    if (ethnicityCheck && symbol->Ethnicity() != -1)
        fHasJewishAncestry = fIsAshkenazi && fIsAshkenazi(symbol->Ethnicity());
}

// Keeps first degree relatives apart from the others, because boxA() asks for a first degree
// ovarian cancer when the breast cancer is in a second degree relative.
void TNiceFlowchart::countOvarian(int index, int relationship)
{
    if (!ovarian(index))
        return;
    if (relationship == 1)
        ++fOvarianRel1;
    else
        ++fOvarianRel2;
}

// Unrecorded parents compare equal, as -1 with -1, so callers must first make sure that a real
// parent is shared. Two children of one mother, neither with a father recorded, count as full
// siblings.
bool TNiceFlowchart::fullSiblings(int a, int b) const
{
    return fPedigree.motherOf(a) == fPedigree.motherOf(b)
           && fPedigree.fatherOf(a) == fPedigree.fatherOf(b);
}

// Fills fRelatives and the ovarian counters on the first call; later calls only repeat the answer,
// since a second pass would double the counts. Returns whether a close relative had breast cancer,
// so ovarian cancer alone gives false.
bool TNiceFlowchart::collectCloseRelatives()
{
    if (fCollected)
        return !fRelatives.empty();
    fCollected = true;
    const int count = fPedigree.numSymbols();
    auto isChildOf = [this](int child, int parent) {
        return child != parent
               && (fPedigree.motherOf(child) == parent || fPedigree.fatherOf(child) == parent);
    };

    for (int child = 0; child < count; ++child) {
        if (!isChildOf(child, fProband))
            continue;
        enter(child, 1, false, false);
        countOvarian(child, 1);
        // Grandchildren are reached through each child, whether or not that child is affected.
        for (int grandchild = 0; grandchild < count; ++grandchild) {
            if (!isChildOf(grandchild, child))
                continue;
            enter(grandchild, 2, false, false);
            countOvarian(grandchild, 2);
        }
    }

    const int mother = fPedigree.motherOf(fProband);
    const int father = fPedigree.fatherOf(fProband);
    if (mother != -1) {
        enter(mother, 1, false, true);
        countOvarian(mother, 1);
        const int grandmother = fPedigree.motherOf(mother);
        if (grandmother != -1) {
            enter(grandmother, 1, false, true);
            countOvarian(grandmother, 1);
        }
        // Needs no test for -1, because enter() ignores an unrecorded grandfather.
        enter(fPedigree.fatherOf(mother), 1, false, true);
    }
    if (father != -1) {
        enter(father, 1, true, true);
        const int grandmother = fPedigree.motherOf(father);
        if (grandmother != -1) {
            enter(grandmother, 1, true, true);
            countOvarian(grandmother, 1);
        }
        enter(fPedigree.fatherOf(father), 1, true, true);
    }

    for (int sibling = 0; sibling < count; ++sibling) {
        if (sibling == fProband)
            continue;
        // Without the test for -1, an individual with no recorded mother would share that "mother"
        // with everybody else who lacks one. The father's line works the same way.
        const bool sameMother = mother != -1 && fPedigree.motherOf(sibling) == mother;
        const bool sameFather = father != -1 && fPedigree.fatherOf(sibling) == father;
        if (!sameMother && !sameFather)
            continue;
        const bool full = fullSiblings(sibling, fProband);
        const int relationship = full ? 1 : 2;
        // Only half siblings through the father are marked paternal; full siblings belong to both
        // sides of the family.
        enter(sibling, relationship, !full && sameFather, false);
        countOvarian(sibling, relationship);
    }

    // Aunts and uncles are the parent's full siblings: both grandparents must be recorded.
    for (const auto &[parent, paternal] : {std::pair{mother, false}, std::pair{father, true}}) {
        if (parent == -1)
            continue;
        const int grandmother = fPedigree.motherOf(parent);
        const int grandfather = fPedigree.fatherOf(parent);
        // With both grandparents unrecorded, fullSiblings() would match every individual without
        // recorded parents and turn them into aunts and uncles.
        if (grandmother == -1 || grandfather == -1)
            continue;
        for (int aunt = 0; aunt < count; ++aunt) {
            // A parent has the same parents as themselves, so without the first two tests they
            // would be entered again as their own sibling.
            if (aunt == mother || aunt == father || !fullSiblings(aunt, parent))
                continue;
            enter(aunt, 2, paternal, false);
        }
    }
    return !fRelatives.empty();
}

// Ticks the box when at least one of its criteria holds and adds a line for each to the reasons.
// It reads what collectCloseRelatives() gathered and changes nothing in the flowchart.
bool TNiceFlowchart::boxA(QString &reasons) const
{
    int maleFirst = 0;      // M
    int bilateralYoung = 0; // B
    int first = 0;          // F
    int second = 0;         // S
    int ages = 0;           // A
    for (const TAffectedRelative &relative : fRelatives) {
        // Each relative goes into the first counter that fits. A first degree male with bilateral
        // cancer at 45 therefore counts as a male relative and not as a young bilateral case.
        if (relative.relationship == 1 && relative.sex == male)
            ++maleFirst;
        else if (relative.relationship == 1 && relative.bilateral && relative.age < 50)
            ++bilateralYoung;
        else if (relative.relationship == 1)
            ++first;
        else
            ++second;
        ages += relative.age;
    }

    // Lines are gathered apart from reasons, so the result depends on this box alone, even when
    // the caller's text already holds something.
    QString lines;
    if (maleFirst >= 1)
        addLine(lines, QStringLiteral("     a male first degree relative had breast cancer"));
    if (bilateralYoung > 0) {
        addLine(lines, QStringLiteral("     a first degree relative had bilateral breast cancer"));
        addLine(lines,
                QStringLiteral("      - the first cancer was diagnosed before the age of 50"));
    }
    // For two relatives the average is a whole-number division. If the list holds just those two,
    // ages 45 and 52 give 97 / 2 = 48 and pass, while 49 and 51 give 50 and do not.
    if (second + first >= 3) {
        addLine(lines,
                QStringLiteral("     there are at least three close relatives with breast cancer"));
    } else if (second + first == 2 && ages / 2 < 50) {
        addLine(lines, QStringLiteral("     there are two close relatives with breast cancer"));
        addLine(lines, QStringLiteral("       diagnosed at an average age less than 50"));
    }
    if (second + first > 0) {
        const QString both =
            QStringLiteral("     there are close relatives with breast and ovarian cancer");
        // A first degree breast cancer needs an ovarian cancer in either counter; a second degree
        // one needs it in a first degree relative. One second degree relative of each kind is not
        // enough.
        if (first > 0 && fOvarianRel1 + fOvarianRel2 > 0)
            addLine(lines, both);
        if (second > 0 && fOvarianRel1 > 0)
            addLine(lines, both);
    }
    reasons += lines;
    return !lines.isEmpty();
}

// Ticked by a first degree diagnosis before 40, with a line for each such relative, or by two
// entries in the close list at whatever ages.
bool TNiceFlowchart::boxB(QString &reasons) const
{
    QString lines;
    for (const TAffectedRelative &relative : fRelatives)
        if (relative.relationship == 1 && relative.age < 40)
            addLine(lines,
                    QStringLiteral(
                        "     a first degree relative had breast cancer before the age of 40"));
    if (fRelatives.size() >= 2)
        addLine(lines,
                QStringLiteral("     at least two close relatives were affected by breast cancer"));
    reasons += lines;
    return !lines.isEmpty();
}

// Needs at least two relatives marked paternal; with fewer it returns false and leaves the reasons
// as they were.
bool TNiceFlowchart::paternalRelatives(QString &reasons) const
{
    int paternal = 0;
    for (const TAffectedRelative &relative : fRelatives)
        if (relative.paternalRel)
            ++paternal;
    if (paternal <= 1)
        return false;
    addLine(
        reasons,
        QStringLiteral("     there are %1 paternal relatives with breast cancer").arg(paternal));
    return true;
}

// Looks through the whole pedigree instead of the close list, and adds a line for each finding
// with the relative's symbol index in brackets. Kinship to the individual decides who counts, so
// both the kinship calculator and the analysed records must belong to this pedigree.
bool TNiceFlowchart::unusualCancers(QString &reasons)
{
    QString lines;
    bool ovarianListed = false;
    int young = 0;
    for (int i = 0; i < fPedigree.numSymbols() && std::size_t(i) < fAnalysed.size(); ++i) {
        if (i == fProband)
            continue;
        // Any blood relative counts here, however distant; those married in do not.
        const double kinship = fKinship.kinshipCoefficient(fProband, i);
        if (kinship == 0)
            continue;
        const TAffectedRecs &records = fAnalysed[std::size_t(i)];
        const QString index = QString::number(i);
        const TAffectedRec &breastRecord = records[kBreast];
        if (breastRecord.affected && breastRecord.timesAffected == 2)
            addLine(lines,
                    QStringLiteral("     relative with bilateral breast cancer (%1)").arg(index));
        if (breastRecord.affected && fPedigree.getSymbol(i)->sex() == male)
            addLine(lines, QStringLiteral("     male relative with breast cancer (%1)").arg(index));
        // The limit lies just under 1/16 = 0.0625, so a first cousin passes in spite of rounding,
        // while a kinship of 1/32 = 0.03125 does not. Only the first such relative is listed.
        if (records[kOvarian].affected && kinship > kCloseKinship && !ovarianListed) {
            ovarianListed = true;
            addLine(lines,
                    QStringLiteral("     at least one close relative with ovarian cancer (%1)")
                        .arg(index));
            // No breast cancer is tested here: recommendation() calls this method only after
            // collectCloseRelatives() has found at least one.
            addLine(lines, QStringLiteral("     plus at least one with breast cancer"));
        }
        if (records[kSarcoma].affected && records[kSarcoma].age[1] < 45)
            addLine(
                lines,
                QStringLiteral("     relative with a sarcoma aged less than 45 (%1)").arg(index));
        if (records[kGlioma].affected)
            addLine(lines, QStringLiteral("     relative with a glioma (%1)").arg(index));
        if (records[kAdrenal].affected && records[kAdrenal].age[1] < 20)
            addLine(lines,
                    QStringLiteral("     relative with childhood adrenal cortical cancer (%1)")
                        .arg(index));
        if (records[kEarly].affected)
            ++young;
    }
    // Counted over the whole family, so this line can only be decided after the loop.
    if (young > 2)
        addLine(lines, QStringLiteral("     three or more young relatives with cancer"));
    reasons += lines;
    return !lines.isEmpty();
}

// Walks the flowchart from the strongest finding down and returns at the first step that settles
// the matter. A known mutation decides at once, before relatives are collected.
QString TNiceFlowchart::recommendation(bool mutationInFamily)
{
    if (mutationInFamily)
        return toGenetics() + QStringLiteral("  A relative has a mutation in BrCa1|BrCa2");
    if (!collectCloseRelatives())
        return manageYourself()
               + QStringLiteral("  There are no first or second degree relatives with breast "
                                "cancer");

    QString reasons;
    // A single relative diagnosed at 41 or later, or at an unknown age (taken as 65), is settled
    // in this branch. One diagnosed at exactly 40 goes on to the boxes.
    if (fRelatives.size() == 1 && fRelatives.front().age > 40) {
        if (unusualCancers(reasons) || paternalRelatives(reasons) || fHasJewishAncestry) {
            // Asked again because another finding may have opened this branch. When that happens
            // the ancestry is still added to the reasons.
            if (fHasJewishAncestry)
                addLine(reasons, QStringLiteral("     has Jewish ancestry"));
            return toSecondaryCare() + reasons;
        }
        return manageYourself()
               + QStringLiteral("  there is only one close relative with breast cancer, ") + kCrLf
               + QStringLiteral("     who was aged over 40") + kCrLf
               + QStringLiteral("     and there are no unusual cancers in the family");
    }

    // Box A comes first because it leads to secondary care whatever the individual's age. When it
    // is not ticked it adds nothing, so box B starts with empty reasons.
    if (boxA(reasons))
        return toSecondaryCare() + QStringLiteral("  BoxA is ticked") + kCrLf + reasons;

    if (boxB(reasons)) {
        const TSymbol *individual = fPedigree.getSymbol(fProband);
        // From 50 on, box B alone no longer refers the individual; an unusual cancer in the family
        // then decides between secondary care and own management.
        if (individual && individual->currentAge() < 50)
            return toSecondaryCare() + QStringLiteral("  Box B ticked and aged below 50") + kCrLf
                   + reasons;
        addLine(reasons,
                QStringLiteral("     although this woman would not usually be offered early "
                               "mammography, "));
        addLine(reasons,
                QStringLiteral(
                    "     consider offering risk counselling or consideration for prevention "
                    "trials."));
        addLine(reasons, QStringLiteral("     If so, seek advice from secondary care"));
        // Must be a statement of its own before the return: the call appends its findings to
        // reasons, which the return expression then reads.
        const bool unusual = unusualCancers(reasons);
        return (unusual ? toSecondaryCare() : manageYourself()) + reasons;
    }

    if (unusualCancers(reasons))
        return toSecondaryCare() + reasons;
    return manageYourself()
           + QStringLiteral("  average age of diagnosis in close relatives is over 50");
}

// Puts the report together from finished parts and calculates nothing itself. A missing symbol
// leaves the name empty, but the index in brackets is still printed.
QStringList niceResultLines(const TPedigree &pedigree,
                            int proband,
                            const QStringList &affectedStrList,
                            const QString &recommendation,
                            const std::vector<int> &standingApart)
{
    const TSymbol *individual = pedigree.getSymbol(proband);
    QStringList lines;
    lines << QStringLiteral("NICE Familial Breast Cancer Guidance Assessment") << QString()
          << QStringLiteral("Family number ") + pedigree.PedigreeNumber() << QString()
          << QStringLiteral(" Affected 1st and 2nd degree relatives:");
    lines << affectedStrList;
    const QStringList hidden = hiddenApartLines(
        pedigree,
        standingApart,
        QStringLiteral(" Hidden individuals are not counted as anyone's relative in the search for "
                       "unusual cancers or for a relative's mutation:"));
    // The paragraph about hidden individuals, with its blank line, is left out when there is
    // nobody to name.
    if (!hidden.isEmpty())
        lines << QString() << hidden;
    lines << QString() << QString()
          << QStringLiteral("The NICE recommendation for individual ")
                 + (individual ? individual->FirstName() + QLatin1Char(' ') + individual->LastName()
                               : QString())
                 + QStringLiteral(" [") + QString::number(proband) + QStringLiteral("]:")
          << QString() << recommendation;
    return lines;
}

TNiceGuidelines::TNiceGuidelines(QObject *owner)
    : TPedigreeRiskFunctions(owner)
{}

void TNiceGuidelines::getMenuActions(TPedigree *pedigree,
                                     int &numMenuActions,
                                     QList<QAction *> &items)
{
    // The base class goes first, so the action is added to the list it leaves and the count set
    // below is the final one.
    TPedigreeRiskFunctions::getMenuActions(pedigree, numMenuActions, items);
    items.append(menuAction(
        0, QStringLiteral("NICE guidelines..."), QKeySequence(Qt::SHIFT | Qt::Key_F10), [this] {
            itemClick();
        }));
    numMenuActions = 1;
}

// The base call comes first and calculand is read after it; -1 means there is nobody to assess.
// The pedigree is repainted even when the calculation refuses, and only the display is skipped.
void TNiceGuidelines::itemClick()
{
    TPedigreeRiskFunctions::itemClick();
    if (calculand == -1)
        return;
    QString recommendation;
    if (calculateRisk(calculand, probandAffected, recommendation))
        displayRisk(QStringLiteral("NICE breast cancer guidelines 2004"), recommendation);
    repaintPedigree();
}

bool TNiceGuidelines::calculateRisk(int proband, bool &probandAffected, QString &recommendation)
{
    // These five tags are for the shared preparation and must be in place before the base call.
    // The relatives are analysed with kTags instead, so a change of disease belongs in both lists.
    const int tags[] = {301, 302, 929, 930, 931};
    numDiseases = int(std::size(tags));
    for (int i = 0; i < numDiseases; ++i)
        affectedRecs[std::size_t(i)].tag = tags[i];
    // Nothing below may run when the preparation refuses: basePedigree is dereferenced next
    // without a test for null.
    if (!TPedigreeRiskFunctions::calculateRisk(proband, probandAffected, recommendation))
        return false;
    TPedigree &pedigree = *basePedigree;

    baseProband = proband;
    affectedRecsList = analyseNiceRelatives(pedigree, proband, affectedStrList);
    prbndSym = pedigree.getSymbol(proband);
    // An existing calculator is reused, and one is made for this pedigree only when there is none.
    if (!kinship)
        kinship = std::make_shared<TKinshipCalculator>(pedigree);

    TNiceFlowchart flowchart(pedigree, proband, affectedRecsList, *kinship, [](int ethnicity) {
        const TPedigreeDataModule *module = PedigreeDataModule();
        return module && module->isAshkenaziEthnicity(ethnicity);
    });
    // Every individual listed as affected, and every carrier found, may be a hidden one.
    fStandingApart.clear();
    // The position in the list is the symbol index, so it can be stored as it is. Only the six
    // tagged records count here, not the one at kEarly.
    for (std::size_t i = 0; i < affectedRecsList.size(); ++i) {
        const TAffectedRecs &records = affectedRecsList[i];
        if (std::any_of(records.begin(), records.begin() + kAnalysedCount, [](const auto &r) {
                return r.affected;
            }))
            fStandingApart.push_back(int(i));
    }
    TPedigreeDataModule *module = PedigreeDataModule();
    // Without a data module the search is skipped and counts as no mutation. The call also adds
    // hidden carriers to fStandingApart, so it has to follow the clearing above.
    const bool mutation =
        module
        && relativeHasMutation(
            module->PedigreeDBConnection, pedigree, proband, *kinship, &fStandingApart);
    // Appended to the caller's text, so a caller wanting the recommendation alone must pass an
    // empty string, as itemClick() does.
    recommendation += flowchart.recommendation(mutation);
    return true;
}

// Relies on members set by the latest calculateRisk(): the individual, the affected list and those
// standing apart. The text passed in must come from that same calculation, or the report would mix
// two individuals.
void TNiceGuidelines::displayRisk(const QString & /*str*/, const QString &recommendation)
{
    if (!basePedigree)
        return;
    showResults(QStringLiteral("Result of applying NICE guidelines"),
                niceResultLines(
                    *basePedigree, baseProband, affectedStrList, recommendation, fStandingApart),
                0,
                QStringLiteral("NICE guideline flowchart"));
}
