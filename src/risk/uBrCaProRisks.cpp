/*
 * Runs the BayesMendel cancer risk models for breast and ovary, colorectal, pancreatic and
 * melanoma families as an R batch job and shows the outcome. A menu entry picks the model, and
 * runMenuEntry leads from the choice of the individual through calculateRisk to displayRisk.
 * writeFiles checks the program and its package, turns the prepared family into rows and writes
 * the input files; calculateRisk then runs R, and displayRisk reads the transcript. These steps
 * share cancerType, affectedRecs, fRows and the text lists as members, so the display describes
 * the family that writeFiles handled last.
 */
#include "risk/uBrCaProRisks.h"

#include "foundation/uAgeCodes.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uKinship.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uOutsideRun.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uRiskPreparation.h"
#include "risk/uRisks.h"
#include "risk/uWijsnen.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

const QString kCalculationsTitle = QStringLiteral("BayesMendel calculations");
const QString kUnableInstruction =
    QStringLiteral("Unable to run the calculation using BayesMendel");
const QString kWritingTitle = QStringLiteral("Calculating risks using BayesMendel");
const QString kPermissionContent =
    QStringLiteral("Please check that you have permission to overwrite this file.");
const QString kNoOutputTitle = QStringLiteral("Displaying risk from BrCaPro");
const QString kNoOutputInstruction = QStringLiteral("BrCaPro did not produce any output.");
const QString kNoOutputContent = QStringLiteral(
    "This is usually due to unconnected individuals,\r\nindividuals whose sex is unknown,\r\n"
    "marriages between person of the same sex,\r\nor unnoticed pedigree loops.");

const QString kDataFile = QStringLiteral("brcapro.dat");
const QString kRecordFile = QStringLiteral("r.sh");
const QString kScriptFile = QStringLiteral("brcapro.batch");
// calculateRisk removes this file before a run, and displayRisk takes its absence to mean that R
// produced nothing.
const QString kTranscriptFile = QStringLiteral("brcapro.batch.ROut");
const QString kOutputFile = QStringLiteral("outfil.out");

// File names are appended to this string without a separator, so the folder has to end in one.
QString dataFolder()
{
    return folders::perUserDataFolder();
}

// The analysed diseases of each model: the tags of its first records.
std::vector<int> modelTags(cancerTypes type)
{
    // The order of the tags matters: position 0 fills the first disease columns of a row, position
    // 1 the second, and so on, and textLines names the diseases by those positions. writeFiles
    // copies the list into 16 records, so a longer list would not fit.
    switch (type) {
    case brca:
        return {301, 302, 304};
    case crc:
        return {kHNPCCTags.begin(), kHNPCCTags.end()};
    case panc:
        return {714};
    case mela:
        return {401};
    }
    return {};
}

// The results window's caption and the source of stored results, per model.
struct TModelTexts
{
    const char *caption;
    const char *sourceType;
};
// Indexed directly by cancerType, so the order must follow the enum: breast, colorectal,
// pancreatic, melanoma. The disease and gene tables in textLines depend on the same order.
constexpr TModelTexts kModelTexts[] = {
    {"BrCaPro results", "BrCaPro Breast|Ovarian calculation"},
    {"MMRPro results", "MMRPro HNPPC calculation"},
    {"PancPro results", "PancPRO pancreatic cancer calculation"},
    {"MelaPro results", "MelaPRO melanoma calculation"},
};

// The Ashkenazim choice changes the text for the breast model alone. runMenuEntry hands this line
// to displayRisk as its results argument.
QString parameterLine(cancerTypes type, bool ashkenazim)
{
    if (type != brca)
        return QStringLiteral("Parameter values for White North Americans");
    return ashkenazim ? QStringLiteral("Parameter values for Ashkenazim")
                      : QStringLiteral("Parameter values for Northern Europeans");
}

// A marker of the risk information as the rows hold it: positive 2, negative 1, else 0.
int markerValue(eMrkrValues value)
{
    // This coding runs opposite to that of the gene results, where 1 is positive and 2 negative.
    // textLines therefore tests markers for 2 and genes for 1 when it writes "+ve".
    switch (value) {
    case mvPositive:
        return 2;
    case mvNegative:
        return 1;
    default:
        return 0;
    }
}

// A gene result of the risk information that takes the place of the recorded one (1 positive,
// 2 negative), or the recorded one.
int geneResult(eMrkrValues information, int recorded)
{
    // A positive or negative entry wins over the recorded result: a negative entry over a recorded
    // 1 gives 2, while any other entry leaves the 1 in place.
    return information == mvPositive || information == mvNegative ? int(information) : recorded;
}

// Keeps the age within 1 to 99 by turning everything outside into 1, so 99 stays 99 while 0 and
// 100 both become 1.
int firstAge(int age)
{
    return age >= 100 || age <= 0 ? 1 : age;
}

// Unlike firstAge, an unusable second age becomes 0, the same value a row holds when there is no
// second occurrence.
int secondAge(int age)
{
    return age < 0 || age > 99 ? 0 : age;
}

void tellCannotWrite(const QString &instruction)
{
    showMessageDialog(kWritingTitle, instruction, kPermissionContent, cbOK, 0, tiError);
}

void tellNoOutput()
{
    showMessageDialog(kNoOutputTitle, kNoOutputInstruction, kNoOutputContent, cbCancel, 0, tiError);
}

} // namespace

void addMismatchRepairAnalyses()
{
    const std::pair<const char *, std::vector<int>> rows[] = {
        {"Corvish et al", {351, 352, 355}},
        {"Harvard PREMM Dunstel et al", {351, 352, 353, 355}},
        {"Edinburgh (Farquell et al", {351, 352, 353}},
        {"Marsden Amsterdam plus", {351, 352, 356}},
        {"Wijnen (Leiden)", {351, 352}},
    };
    // One entry is added for each pair of name and tag, 15 in all; a tag such as 351 recurs under
    // several names because each analysis has its own disease list.
    for (const auto &[name, tags] : rows)
        for (const int tag : tags)
            analysisDiseaseList().Add(QString::fromLatin1(name), tag);
}

TBrCaProRisks::TBrCaProRisks(QObject *owner)
    : TPedigreeRiskFunctions(owner)
{
    fID = 457;
}

TBrCaProRisks::~TBrCaProRisks() = default;

void TBrCaProRisks::getMenuActions(TPedigree *pedigree,
                                   int &numMenuActions,
                                   QList<QAction *> &items)
{
    TPedigreeRiskFunctions::getMenuActions(pedigree, numMenuActions, items);
    // Handler i belongs to caption i of bayesMendelMenuEntries(), so both lists must keep the same
    // order, or a caption would start another model.
    const std::function<void()> handlers[] = {[this] { itemClick(); },
                                              [this] { itemClick1(); },
                                              [this] { itemClick2(); },
                                              [this] { itemClick3(); },
                                              [this] { itemClick4(); }};
    // Whatever the base class put in the list is dropped, and its count is replaced below, so the
    // menu shows the five model entries alone.
    items.clear();
    for (int i = 0; i < 5; ++i) {
        const TBayesMendelMenuEntry &entry = bayesMendelMenuEntries()[std::size_t(i)];
        items << menuAction(i, entry.caption, entry.key, handlers[i]);
    }
    numMenuActions = 5;
}

void TBrCaProRisks::chooseModel(cancerTypes type, bool ashkenazim)
{
    cancerType = type;
    Ashkenazim = ashkenazim;
    // 1 is the breast model with general parameters, 2 the same model with Ashkenazi parameters,
    // and 3 stands for the other models together.
    analysis = type != brca ? 3 : (ashkenazim ? 2 : 1);
}

// chooseFirst decides whether the base class's choice of individual comes before or after the
// model is set. Either way both are settled before the calculation, which reads cancerType and
// Ashkenazim.
void TBrCaProRisks::runMenuEntry(cancerTypes type, bool ashkenazim, bool chooseFirst)
{
    if (chooseFirst)
        TPedigreeRiskFunctions::itemClick();
    chooseModel(type, ashkenazim);
    if (!chooseFirst)
        TPedigreeRiskFunctions::itemClick();
    // After the base choice, -1 means there is no individual to calculate for, so nothing is
    // written or run.
    if (calculand == -1)
        return;
    QString results;
    // calculand goes in by value as the symbol index. writeFiles later sets the member to a row
    // index, which leaves the proband argument of the running calculation unchanged. results comes
    // back empty; the outcome is read from the transcript.
    if (calculateRisk(calculand, probandAffected, results))
        displayRisk(QString(), parameterLine(cancerType, Ashkenazim));
    repaintPedigree();
}

void TBrCaProRisks::itemClick()
{
    // The base choice first, the model after it; the other entries choose the model first.
    runMenuEntry(brca, false, true);
}

void TBrCaProRisks::itemClick1()
{
    runMenuEntry(brca, true, false);
}

void TBrCaProRisks::itemClick2()
{
    runMenuEntry(crc, false, false);
}

void TBrCaProRisks::itemClick3()
{
    runMenuEntry(panc, false, false);
}

void TBrCaProRisks::itemClick4()
{
    runMenuEntry(mela, false, false);
}

// Folds the diseases of the record at idx into the record at twin, after the base class has done
// its part. With a negative or too large index the base class's work is all that happens.
void TBrCaProRisks::addAffectionToTwin(eSexes sex, int idx, int twin)
{
    TPedigreeRiskFunctions::addAffectionToTwin(sex, idx, twin);
    if (idx < 0 || twin < 0 || std::size_t(std::max(idx, twin)) >= RiskOutputRecs.size())
        return;
    const auto &source = RiskOutputRecs[std::size_t(idx)].ints;
    auto &target = RiskOutputRecs[std::size_t(twin)].ints;
    // Ovary first: the flag and age, or the lower of two ages.
    if (source[7] == 1) {
        // An unaffected target holds its current age in 8, not an age at diagnosis, so it is
        // replaced rather than compared. If both are affected the earlier diagnosis counts: 55 and
        // 48 give 48.
        if (target[7] != 1) {
            target[7] = source[7];
            target[8] = source[8];
        } else {
            target[8] = std::min(target[8], source[8]);
        }
    }
    // Breast: count in 4, first and second age in 5 and 6.
    if (source[4] == 1) {
        // An unaffected target takes over the source's cancer. A target with one cancer gains the
        // source's as its second: 40 in the target and 45 in the source become a count of 2 with
        // ages 40 and 45.
        if (target[4] == 0) {
            target[4] = 1;
            target[5] = source[5];
        } else if (target[4] == 1) {
            target[4] = 2;
            target[6] = source[5];
        } else if (source[5] < target[6]) {
            target[6] = source[5];
        }
    } else if (source[4] >= 2) {
        if (target[4] == 0) {
            target[4] = source[4];
            target[5] = source[5];
            target[6] = source[6];
        } else if (target[4] == 1) {
            target[4] = 2;
            target[6] = std::min(source[5], source[6]);
        } else if (source[5] < target[6]) {
            target[6] = source[5];
        }
    }
}

void TBrCaProRisks::setAffectionValues(const QString & /*name*/,
                                       eSexes /*sex*/,
                                       std::array<int, 50> &values,
                                       int idx)
{
    // A supplied parent (past the symbols) has no diseases of its own.
    const bool symbolRow = basePedigree && idx >= 0 && idx < basePedigree->numSymbols();
    // Stands in for a disease that is not there. It is declared outside the lambda because the
    // lambda returns a reference, which has to stay valid after the call.
    const TAffectedRec none;
    // Gives the record of disease i, or the empty one when the model has fewer diseases or the row
    // has no symbol. The code below can thus fill all the disease columns for every model.
    const auto record = [&](int i) -> const TAffectedRec & {
        return symbolRow && i < numDiseases && std::size_t(i) < affectedRecs.size()
                   ? affectedRecs[std::size_t(i)]
                   : none;
    };
    // At least 1, so an individual without a known age, or a supplied parent, still gets a valid
    // age.
    const int current = std::max(symbolRow ? affectedRecs[0].currentAge : 0, 1);
    const TAffectedRec &first = record(0);
    // The rows have room for two occurrences, so a count of 3 is stored as 2. For an unaffected
    // individual the age column holds the current age instead of an age at diagnosis.
    values[4] = std::min(first.timesAffected, 2);
    values[5] = firstAge(first.affected ? first.age[1] : current);
    values[6] = first.timesAffected >= 2 ? secondAge(first.age[2]) : 0;
    for (const int disease : {1, 2, 3}) {
        const TAffectedRec &r = record(disease);
        // Diseases 1, 2 and 3 take the pairs 7 and 8, 9 and 10, 11 and 12, each a flag followed by
        // an age. Disease 3, for example, gives 7 + 2 * 2 = 11.
        const std::size_t flag = std::size_t(7 + (disease - 1) * 2);
        values[flag] = r.affected ? 1 : 0;
        values[flag + 1] = firstAge(r.affected ? r.age[1] : current);
    }
    if (!symbolRow || idx != currentPrbnd)
        return;
    // The age question concerns the proband of the breast model, and only while neither of the
    // first two diseases is present, since the ages then are current ages. With 52 in both
    // columns, a yes makes both 40.
    if (cancerType == brca && !record(0).affected && !record(1).affected) {
        askAgeOf40(setAgeTo40, noMoreAgeChecking);
        if (setAgeTo40) {
            values[5] = 40;
            if (values[8] > 40)
                values[8] = 40;
        }
    }
    // Kept for the report head, so the age shown is the one used in the calculation, including a
    // change to 40.
    analysisAgeStr = QString::number(values[5]);
}

bool TBrCaProRisks::checkPackage()
{
    // Once a check has succeeded, fVersion stays valid for this object and later runs skip the
    // check.
    if (!firstTime)
        return true;
    TBayesMendelPackage package;
    package.rProgram = TAnalysisData::findExecutable(BayesMendelPackage, brCaProDir);
    package.privateLibrary = privateRLibrary();
    package.shippedFolder =
        folders::withSlash(folders::libraryFolder()) + QStringLiteral("BayesMendel/");
    package.timeLimitSeconds = programTimeLimitSeconds(settingsFiles().userSettings());
    package.wait = riskRunWaiter();
    QString error;
    TBayesMendelVersion installed;
    switch (checkBayesMendelPackage(package, installed, error)) {
    case TPackageCheck::Cancelled:
        return false;
    case TPackageCheck::Failed:
        showMessageDialog(QStringLiteral("BayesMendel output"),
                          QStringLiteral("R could not tell which BayesMendel package it has"),
                          error,
                          cbOK,
                          0,
                          tiError);
        return false;
    case TPackageCheck::Ready:
        break;
    }
    // The package is ready here in spite of the message: a newer one could not be installed, so
    // the user is warned and the run goes on with the version found.
    if (!error.isEmpty())
        showMessageDialog(QStringLiteral("BayesMendel output"),
                          QStringLiteral("The newer BayesMendel package was not installed"),
                          error,
                          cbOK,
                          0,
                          tiWarning);
    fVersion = installed;
    // Cleared on success alone, so after a cancelled or failed check the next run checks again.
    firstTime = false;
    return true;
}

// Writes the input, runs R in the data folder and waits for it. True means that R finished, not
// that it calculated risks, and results stays empty. probandAffected is set by writeFiles.
bool TBrCaProRisks::calculateRisk(int proband, bool &probandAffected, QString &results)
{
    results.clear();
    if (!writeFiles(proband, probandAffected))
        return false;

    // An old transcript must never pass for this family's.
    const QString folder = dataFolder();
    QFile::remove(folder + kTranscriptFile);
    QFile::remove(folder + kOutputFile);
    TOutsideRunRequest request;
    // brCaProDir was set by writeFiles just before, so a changed program folder takes effect with
    // this run.
    request.program = TAnalysisData::findExecutable(BayesMendelPackage, brCaProDir);
    request.arguments = rBatchArguments();
    request.workingFolder = folder;
    request.extraEnvironment = rEnvironment(privateRLibrary());
    request.outputFile = folder + kOutputFile;
    request.timeLimitSeconds = programTimeLimitSeconds(settingsFiles().userSettings());
    request.waitingText =
        QStringLiteral("<b>Waiting for R to calculate the BayesMendel risks.</b>");
    request.wait = riskRunWaiter();
    const TOutsideRunResult run = runOutside(request);
    switch (run.outcome) {
    case TOutsideRunOutcome::Finished:
        // R's own errors are in its transcript, which the results show.
        return true;
    // The user stopped the run, so no message is needed; the other unsuccessful outcomes are
    // explained below.
    case TOutsideRunOutcome::Cancelled:
        return false;
    default:
        showMessageDialog(kWritingTitle,
                          QStringLiteral("R did not calculate the risks."),
                          outsideRunMessage(run, QStringLiteral("R")),
                          cbOK,
                          0,
                          tiError);
        return false;
    }
}

// Checks what the run needs, prepares the family, builds the rows and writes the data, record and
// script files. Each failure ends in false, so R is not started on incomplete input.
bool TBrCaProRisks::writeFiles(int proband, bool &probandAffected)
{
    if (!basePedigree || !basePedigree->getSymbol(proband))
        return false;
    TPedigree &pedigree = *basePedigree;
    TAnalysisData &program = settings().getAnalysis(BayesMendelPackage);
    if (!program.isAvailable()) {
        showMessageDialog(QStringLiteral("Calculating BayesMendel risk"),
                          QStringLiteral("The program \"R\" is not available."),
                          QStringLiteral("Please give the folder that holds \"R\" (for example "
                                         "/usr/bin) in the pedigree window: \"Management\", "
                                         "\"Attributes...\", tab \"Analyses\", box \"BayesMendel "
                                         "package (BrCaPro, PancPro and MMRPro)\"."),
                          cbOK,
                          0,
                          tiError);
        return false;
    }
    // Deleted symbols still count in numSymbols(), so they are subtracted: three symbols with two
    // deleted leave one, which is too few.
    if (pedigree.numSymbols() - pedigree.numSymsDeleted() < 2) {
        showMessageDialog(kCalculationsTitle,
                          kUnableInstruction,
                          QStringLiteral("There must be at least two symbols in the pedigree"),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }
    // Must come before checkPackage, which looks for the R executable in this folder.
    brCaProDir = program.location();
    usingR = true;
    // familyRow adds to these counts row by row, so they start afresh for each family.
    Corvish.reset();
    if (!checkPackage())
        return false;
    // Major version 0 means that no installed package was found. It is tested before the check for
    // versions below 2, which would otherwise catch it with the wrong advice.
    if (fVersion.majorVersion == 0) {
        showMessageDialog(QStringLiteral("BayesMendel output"),
                          QStringLiteral("You do not appear to have installed BayesMendel"),
                          QStringLiteral("Please download the latest version and install it."),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }
    if (fVersion.majorVersion < 2) {
        showMessageDialog(QStringLiteral("BayesMendel output"),
                          QStringLiteral("Your version of BayesMendel is prior to version 2"),
                          QStringLiteral("Please download the latest version."),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }

    // The family, prepared with this model's diseases.
    const std::vector<int> tags = modelTags(cancerType);
    // setAffectionValues reads affectedRecs, numDiseases and currentPrbnd, so all three are set
    // before the family is prepared. Fresh records also keep tags of an earlier model from
    // lingering beyond numDiseases.
    affectedRecs = TAffectedRecs(16);
    for (std::size_t i = 0; i < tags.size(); ++i)
        affectedRecs[i].tag = tags[i];
    numDiseases = int(tags.size());
    currentPrbnd = proband;
    if (!prepareRiskFamily(pedigree, proband, probandAffected, *this, *this))
        return false;
    affectedStrList.clear();
    fRows.clear();
    fRows.reserve(RiskOutputRecs.size());
    switch (cancerType) {
    case brca:
        // The gene results go into the columns from 14 on in the order of the names, so BrCa1
        // lands in 14 and BrCa2 in 15, where familyRow picks them up.
        addTestResults(
            pedigree, RiskOutputRecs, 14, {QStringLiteral("BrCa1"), QStringLiteral("BrCa2")});
        break;
    case crc:
        // The risk information's first entries are the BRCA results and the ER status: the
        // mismatch-repair genes take only their recorded results here, and the individual's own
        // MLH1, MSH2 and MSH6 entries below.
        addRecordedTestResults(
            pedigree,
            RiskOutputRecs,
            14,
            {QStringLiteral("MLH1"), QStringLiteral("MSH2"), QStringLiteral("MSH6")});
        break;
    case mela:
        addRecordedTestResults(pedigree, RiskOutputRecs, 14, {QStringLiteral("CDKN2A")});
        break;
    case panc:
        break;
    }
    resultStrs.clear();
    prbndSym = pedigree.getSymbol(proband);
    // Loads the proband's diseases into the shared records; probandStep and the affected test
    // below depend on it.
    prbndSym->analysedManifestations(affectedRecs, numDiseases);
    if (cancerType == crc)
        HNPCCCalc.probandStep(*prbndSym, affectedRecs);
    const int included = includedIndex(*this, pedigree, proband);
    if (included == -1) {
        showMessageDialog(kCalculationsTitle,
                          kUnableInstruction,
                          QStringLiteral("The proband has no relatives."),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }
    // Must be read before the rows are built, because familyRow refills affectedRecs for each
    // individual. Models with a single disease have no second record to look at.
    probandAffected = affectedRecs[0].affected || (numDiseases > 1 && affectedRecs[1].affected);

    // The rows, one per kept individual, with their relation to the proband.
    std::shared_ptr<TKinshipCalculator> kin =
        kinship ? kinship : std::make_shared<TKinshipCalculator>(pedigree);
    // Marks the record numbers that already have a row, so familyRow can leave out a repeated one.
    std::vector<bool> written(RiskOutputRecs.size() + 1, false);
    for (std::size_t r = 0; r < RiskOutputRecs.size(); ++r)
        familyRow(int(r), *kin, written);
    // The counselee is named by its row's place in the data file, so the rows are numbered by
    // their places too.
    renumberBrcaproRows(fRows);
    calculand = -1;
    for (std::size_t r = 0; r < fRows.size(); ++r) {
        // Rows without a symbol hold -1 here and cannot match, since included is not -1 at this
        // point. From here on calculand is a place in fRows, no longer a symbol index.
        if (fRows[r][bcSymbol] == included) {
            fRows[r][bcRelation] = rcProband;
            calculand = int(r);
        }
    }
    if (calculand == -1) {
        showMessageDialog(kCalculationsTitle,
                          kUnableInstruction,
                          QStringLiteral("The proband has no relatives."),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }

    const QString folder = dataFolder();
    folders::makeFolder(folder, true);
    if (!writeWindowsLines(folder + kDataFile,
                           brcaproDataLines(cancerType, fVersion.number(), Ashkenazim, fRows))) {
        tellCannotWrite(
            QStringLiteral("Unable to open the .dat file in the common application data folder."));
        return false;
    }
    const QString rProgram = TAnalysisData::findExecutable(BayesMendelPackage, brCaProDir);
    // calculateRisk starts R itself with its own arguments, yet a failure to write this file still
    // ends the run.
    if (!writeWindowsLines(folder + kRecordFile, rRecordLines(rProgram, folder))) {
        tellCannotWrite(
            QStringLiteral("Unable to open the r.sh file in the common application data folder."));
        return false;
    }
    // Rows are counted from 0 here but from 1 in R, so the counselee in fRows[4] is passed as 5.
    if (!writeWindowsLines(
            folder + kScriptFile,
            brcaproScriptLines(cancerType, fVersion, Ashkenazim, fRows, calculand + 1))) {
        tellCannotWrite(QStringLiteral(
            "Unable to save the .batch file in the common application data folder."));
        return false;
    }
    return true;
}

// Builds the row of record r and appends it to fRows, and also adds the individual's share to the
// HNPCC counts and to the report's text lists. Returns false without a row when the record number
// is out of range or already used.
bool TBrCaProRisks::familyRow(int r, TKinshipCalculator &kinship, std::vector<bool> &written)
{
    TPedigree &pedigree = *basePedigree;
    const auto &ints = RiskOutputRecs[std::size_t(r)].ints;
    const int s = ints[49];
    // Null for a parent supplied during preparation, whose number lies outside the pedigree's
    // symbols. Such a row gets rcOther as its relation and no markers or text.
    const TSymbol *symbol = s >= 0 && s < pedigree.numSymbols() ? pedigree.getSymbol(s) : nullptr;
    if (symbol)
        symbol->analysedManifestations(affectedRecs, numDiseases);
    const int relation =
        symbol ? hnpccRelationCode(kinship.relationshipDegree(s, currentPrbnd)) : rcOther;
    const int id = ints[0];
    // Leaving here, before the counts and texts below, keeps a repeated individual from being
    // counted or listed twice.
    if (id < 0 || std::size_t(id) >= written.size() || written[std::size_t(id)])
        return false;
    written[std::size_t(id)] = true;

    TBrCaProFamilyOutputRec row{};
    // Numbers start at 1 so that 0 can mean "no parent": record 0 becomes 1, and a father at index
    // 3 becomes 4.
    row[bcID] = id + 1;
    row[bcRelation] = relation;
    row[bcGender] = ints[3] == 1 ? 1 : 0;
    // The parent columns of second-degree relatives keep the zeros from the row's initialisation,
    // so these rows have no link to parents.
    if (relation != rcSecondDegree) {
        row[bcFather] = ints[1] >= 0 ? ints[1] + 1 : 0;
        row[bcMother] = ints[2] >= 0 ? ints[2] + 1 : 0;
    }
    row[bcFirstCount] = ints[4];
    row[bcFirstAge] = ints[5];
    row[bcFirstSecondAge] = ints[6];
    row[bcSecondFlag] = ints[7];
    row[bcSecondAge] = ints[8];
    row[bcThirdFlag] = ints[9];
    row[bcThirdAge] = ints[10];
    row[bcFourthFlag] = ints[11];
    row[bcFourthAge] = ints[12];
    switch (cancerType) {
    case brca:
        row[bcGene1] = ints[14];
        row[bcGene2] = ints[15];
        break;
    case crc:
        row[bcGene1] = ints[14];
        row[bcGene2] = ints[15];
        row[bcGene3] = ints[16];
        if (symbol) {
            const TRiskInfoRec &info = symbol->RiskInfoRec();
            // The individual's own entry is laid over the recorded result from column 14 and up,
            // which stays when there is no positive or negative entry.
            row[bcGene1] = geneResult(info.MLH1(), row[bcGene1]);
            row[bcGene2] = geneResult(info.MSH2(), row[bcGene2]);
            row[bcGene3] = geneResult(info.MSH6(), row[bcGene3]);
        }
        break;
    case mela:
        row[bcGene1] = symbol ? geneResult(symbol->RiskInfoRec().CDKN2A(), ints[14]) : ints[14];
        break;
    case panc:
        break;
    }
    row[bcSymbol] = symbol ? s : -1;
    if (symbol) {
        // dcisStep sets this flag and textLines reads it, so it is cleared for each individual;
        // otherwise one person's DCIS would be reported for the next.
        DCISAffected = false;
        if (cancerType == crc) {
            HNPCCCalc.relativeStep(relation, affectedRecs);
            Corvish.count(affectedRecs);
        }
        // dcisStep and markerColumns change the row that textLines then describes, so textLines
        // has to come last.
        if (cancerType == brca)
            dcisStep(row);
        markerColumns(*symbol, row);
        textLines(*symbol, row);
    }
    fRows.push_back(row);
    return true;
}

// Counts a DCIS as a breast cancer, at its own age or ten years later depending on the setting. It
// does nothing when DCIS is ignored or absent, or when both breast cancer places are taken.
void TBrCaProRisks::dcisStep(TBrCaProFamilyOutputRec &row)
{
    const eDCISTreatments treatment = settings().DCISTreatment();
    if (treatment == dtIgnore || row[bcThirdFlag] == 0 || row[bcFirstCount] == 2)
        return;
    // The third disease column keeps the real age, which textLines reports. With the ten-year
    // setting a DCIS at 45 counts as breast cancer at 55.
    const int dcisAge = row[bcThirdAge] + (treatment == dtAdd10 ? 10 : 0);
    ++row[bcFirstCount];
    if (row[bcFirstCount] == 1) {
        row[bcFirstAge] = dcisAge;
    } else {
        // The two ages are kept in ascending order: a cancer at 60 and a DCIS counted at 55 end as
        // first age 55 and second age 60.
        row[bcFirstSecondAge] = dcisAge;
        if (row[bcFirstSecondAge] < row[bcFirstAge])
            std::swap(row[bcFirstSecondAge], row[bcFirstAge]);
    }
    DCISAffected = true;
}

void TBrCaProRisks::markerColumns(const TSymbol &symbol, TBrCaProFamilyOutputRec &row) const
{
    // Read from the individual the row stands for: a row left out never shifts another's markers.
    const TRiskInfoRec &info = symbol.RiskInfoRec();
    if (cancerType == brca) {
        row[bcER] = markerValue(info.ER());
        row[bcCK14] = markerValue(info.CK14());
        row[bcCK56] = markerValue(info.CK56());
        row[bcPR] = markerValue(info.PR());
        row[bcOophorectomy] = info.Oophorectomy() ? 1 : 0;
        // The stored value is an age code, so it is converted to years; without an oophorectomy
        // the age is 0.
        row[bcOophorectomyAge] = info.Oophorectomy() ? ageCodeYears(info.OophorectomyAge()) : 0;
        row[bcHER2] = markerValue(info.HER2());
    } else if (cancerType == crc) {
        // The colorectal model reuses two breast marker columns: ER holds the MSI result and CK14
        // the tumour's location. The values go in unconverted, so 1 is MSI positive here, whereas
        // 2 is positive for the breast markers.
        row[bcER] = int(info.MSI());
        row[bcCK14] = int(info.CRClocation());
    }
}

// Adds the individual's diseases and markers to affectedStrList and the gene results to
// resultStrs, the two lists shown in the report. It takes ages from the finished row, but whether
// an age is estimated from affectedRecs, which must still belong to this individual.
void TBrCaProRisks::textLines(const TSymbol &symbol, TBrCaProFamilyOutputRec &row)
{
    const QString prefix = symbol.generalID();
    const auto age = [](int value, bool estimated) {
        return QString::number(value) + (estimated ? QStringLiteral("(estimated)") : QString());
    };
    static const char *const firstDisease[] = {" - breast cancer at ",
                                               " - colorectal cancer at ",
                                               " - pancreatic cancer at ",
                                               " - melanoma at "};
    const TAffectedRec &first = affectedRecs[0];
    // Occurrences are numbered from 1, as in the ageEstimated array. The count includes a DCIS
    // added by dcisStep, which then appears here as breast cancer and again in its own line below.
    for (int i = 1; i <= row[bcFirstCount] && i <= 2; ++i)
        affectedStrList << prefix + QLatin1String(firstDisease[cancerType])
                               + age(i == 1 ? row[bcFirstAge] : row[bcFirstSecondAge],
                                     first.ageEstimated[i]);
    if (row[bcSecondFlag] == 1 && (cancerType == brca || cancerType == crc))
        affectedStrList << prefix
                               + (cancerType == brca ? QStringLiteral(" - ovarian cancer at ")
                                                     : QStringLiteral(" - endometrial cancer at "))
                               + age(row[bcSecondAge], affectedRecs[1].ageEstimated[1]);
    if (cancerType == crc && row[bcThirdFlag] == 1)
        affectedStrList << prefix + QStringLiteral(" - colorectal adenoma at ")
                               + QString::number(row[bcThirdAge]);
    if (DCISAffected)
        affectedStrList << prefix + QStringLiteral(" - DCIS at ") + QString::number(row[bcThirdAge])
                               + (settings().DCISTreatment() == dtAdd10
                                      ? QStringLiteral(" (≡ BrCa 10 yrs later)")
                                      : QStringLiteral(" (≡ as BrCa)"));
    // Marker lines are indented instead of repeating the name, so they read as belonging to the
    // individual named above them.
    const QString blanks(5, QLatin1Char(' '));
    if (cancerType == brca) {
        const std::pair<int, const char *> markers[] = {
            {bcER, "ER"}, {bcCK14, "CK14"}, {bcCK56, "CK5/6"}, {bcPR, "PR"}, {bcHER2, "HER2"}};
        for (const auto &[column, label] : markers)
            if (row[column] != 0)
                affectedStrList << blanks + QLatin1String(label)
                                       + (row[column] == 2 ? QStringLiteral(" +ve")
                                                           : QStringLiteral(" -ve"));
        // An oophorectomy is a fact with an age, not a test result.
        if (row[bcOophorectomy] != 0)
            affectedStrList << blanks + QStringLiteral("Oophorectomy at ")
                                   + QString::number(row[bcOophorectomyAge]);
    } else if (cancerType == crc) {
        if (row[bcFourthFlag] != 0)
            affectedStrList << prefix + QStringLiteral(" - other HNPCC cancer at ")
                                   + age(row[bcFourthAge], affectedRecs[3].ageEstimated[1]);
        if (row[bcER] == 1 || row[bcER] == 2)
            affectedStrList << blanks
                                   + (row[bcER] == 1 ? QStringLiteral("MSI +ve")
                                                     : QStringLiteral("MSI -ve"));
        if (row[bcCK14] == 1 || row[bcCK14] == 2)
            affectedStrList << blanks
                                   + (row[bcCK14] == 1 ? QStringLiteral("proximal tumour")
                                                       : QStringLiteral("distal tumour"));
    }

    static const char *const genes[][3] = {{"BrCa1", "BrCa2", nullptr},
                                           {"hMLH1", "hMSH2", "hMSH6"},
                                           {nullptr, nullptr, nullptr},
                                           {"P16", nullptr, nullptr}};
    // A null name ends the matter for that column, so the pancreatic model lists no genes. Results
    // other than 1 and 2 are left out as well.
    for (int k = 0; k < 3; ++k) {
        const char *gene = genes[cancerType][k];
        const int value = row[bcGene1 + k];
        if (gene && (value == 1 || value == 2))
            resultStrs << prefix
                              + (value == 1 ? QStringLiteral(" +ve for ")
                                            : QStringLiteral(" -ve for "))
                              + QLatin1String(gene) + QStringLiteral(" mutation");
    }
}

// Reads R's transcript and turns it into the report. It relies on members filled by the last
// writeFiles, such as the version, the proband and the text lists. On failure it returns false
// with the reason in error.
bool TBrCaProRisks::resultLines(const QString &parameterLine, QStringList &lines, QString &error)
{
    if (!readTranscriptLines(dataFolder() + kTranscriptFile, lines)) {
        error = QStringLiteral("The file %1 could not be read.").arg(kTranscriptFile);
        return false;
    }
    TBrCaProReportHead head;
    head.model = cancerType;
    head.versionStr = fVersion.versionStr;
    head.parameterLine = parameterLine;
    head.pedigreeNumber = basePedigree ? basePedigree->PedigreeNumber() : QString();
    if (prbndSym) {
        head.firstName = prbndSym->FirstName();
        head.lastName = prbndSym->LastName();
        head.symbolIndex = basePedigree ? basePedigree->indexOfSymbol(prbndSym) : -1;
    }
    head.analysisAge = analysisAgeStr;
    head.affected = affectedStrList;
    head.results = resultStrs;
    if (!tidyBrCaProTranscript(lines, head, &error))
        return false;
    // The HNPCC predictions are added for the colorectal model alone, when isAffectedCRC is set.
    // They come from counts made while the rows were built, not from R.
    if (cancerType == crc && HNPCCCalc.isAffectedCRC && basePedigree) {
        QString wijnen;
        // Stays empty when calculateWijnen gives no result, so the prediction lines can tell a
        // missing value from a text.
        std::optional<QString> wijnenText;
        if (calculateWijnen(*basePedigree, currentPrbnd, wijnen))
            wijnenText = wijnen;
        lines << hnpccPredictionLines(HNPCCCalc, Corvish, wijnenText);
    }
    return true;
}

// The second argument carries the parameter line for the report head, not results; these are read
// from the transcript.
void TBrCaProRisks::displayRisk(const QString & /*str*/, const QString &results)
{
    const QString folder = dataFolder();
    if (!QFileInfo::exists(folder + kTranscriptFile)) {
        tellNoOutput();
        return;
    }
    QStringList lines;
    QString error;
    if (!resultLines(results, lines, error)) {
        showMessageDialog(QStringLiteral("Creating the results memo"),
                          QStringLiteral("There was a problem - the results file was too short"),
                          error,
                          cbOK,
                          0,
                          tiError);
        tellNoOutput();
        return;
    }
    // The extra pages show the files of this run as they are. The transcript is read again for the
    // third page because resultLines has already reshaped the copy in lines.
    TRiskOutputPages pages;
    pages.caption1 = QStringLiteral("Pedigree");
    readTranscriptLines(folder + kDataFile, pages.lines1);
    pages.caption2 = QStringLiteral("Batch file");
    readTranscriptLines(folder + kScriptFile, pages.lines2);
    pages.caption3 = QStringLiteral("Output file");
    readTranscriptLines(folder + kTranscriptFile, pages.lines3);
    const TModelTexts &texts = kModelTexts[cancerType];
    showResults(QLatin1String(texts.caption), lines, 0, QLatin1String(texts.sourceType), &pages);
}

bool TBrCaProRisks::convertResultsToAnnotation(const QString & /*results*/,
                                               QStringList & /*annotation*/)
{
    // No annotation is made from these results; both arguments are left untouched.
    return false;
}
