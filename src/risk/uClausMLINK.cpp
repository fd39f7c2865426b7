#include "risk/uClausMLINK.h"

#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uOutsideRun.h"
#include "foundation/uSettingsFiles.h"
#include "model/uManifestationStatus.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uRiskPreparation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr int kBreastTag = 301;
constexpr int kOvarianTag = 302;

const QString kCalculatingTitle = QStringLiteral("Calculating risks with MLINK");
const QString kDisplayTitle = QStringLiteral("Displaying risk from MLINK");
const QString kBatchFile = QStringLiteral("runml.sh");
const QString kParameterFile = QStringLiteral("mlink.dat");
const QString kPedigreeFile = QStringLiteral("mlink.pre");
const QString kProbandFile = QStringLiteral("mlink.pro");
const QString kLoopFile = QStringLiteral("mlink.lop");
const QString kOutputFile = QStringLiteral("outfile.dat");

void unableToOpenDataFiles()
{
    showMessageDialog(QStringLiteral("Calculating Claus risk using MLINK"),
                      QStringLiteral("Unable to open the data files."),
                      QStringLiteral("Please check that you have permission to overwrite these "
                                     "files."),
                      cbOK,
                      0,
                      tiError);
}

/** Lower case with the first character in upper case. */
QString recased(const QString &line)
{
    QString text = line.toLower();
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

bool hasHomozygote(const QString &line)
{
    return line.contains(QLatin1String("homozygote"), Qt::CaseInsensitive);
}

int programTimeLimit(TViewAttributes &options)
{
    TSettingsFiles *files = options.settingsFiles();
    return files ? programTimeLimitSeconds(files->userSettings()) : 600;
}

} // namespace

QString clausRunFolder()
{
    return folders::perUserDataFolder() + QStringLiteral("ClausMLINK/");
}

bool copyMlinkFolder(const QString &installation, const QString &runFolder)
{
    const QDir source(installation);
    QDir run(runFolder);
    // A run folder chosen as the installation itself is used as it is, never emptied.
    if (QFileInfo(source.absolutePath()).canonicalFilePath()
        == QFileInfo(run.absolutePath()).canonicalFilePath())
        return source.exists();
    if (run.exists() && !run.removeRecursively())
        return false;
    if (!QDir().mkpath(runFolder))
        return false;
    const QFileInfoList files = source.entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        // QFile::copy keeps the permissions: the batch file and the program stay executable.
        if (!QFile::copy(file.absoluteFilePath(), run.filePath(file.fileName())))
            return false;
    }
    return true;
}

TClausMLINKRisks::TClausMLINKRisks(QObject *owner)
    : TPedigreeRiskFunctions(owner)
{}

void TClausMLINKRisks::getMenuActions(TPedigree *pedigree,
                                      int &numMenuActions,
                                      QList<QAction *> &items)
{
    TPedigreeRiskFunctions::getMenuActions(pedigree, numMenuActions, items);
    numMenuActions = 1;
    items.append(menuAction(
        0, QStringLiteral("MLINK Claus BrCa calculator"), QKeySequence(Qt::Key_F9), [this] {
            itemClick();
        }));
}

void TClausMLINKRisks::setAffectionValues(const QString &name,
                                          eSexes sex,
                                          std::array<int, 50> &values,
                                          int idx)
{
    const TAffectedRec &breast = affectedRecs[0];
    const TAffectedRec &ovarian = affectedRecs[1];
    int unaffectedAge = breast.currentAge;
    if (!breast.affected && !ovarian.affected && sex != male && idx >= 0 && idx == fProband) {
        askAgeOf40(setAgeTo40, noMoreAgeChecking);
        if (setAgeTo40)
            unaffectedAge = 40;
        analysisAgeStr = QString::number(unaffectedAge);
    }
    const TClausLiability liability =
        clausLiability(name, sex, breast, ovarian, unaffectedAge, fClasses);
    values[4] = liability.status;
    values[5] = liability.liabilityClass;
    affectedStrList << liability.lines;
}

void TClausMLINKRisks::addAffectionToTwin(eSexes sex, int idx, int twin)
{
    if (!basePedigree || idx < 0 || twin < 0 || std::size_t(idx) >= RiskOutputRecs.size()
        || std::size_t(twin) >= RiskOutputRecs.size())
        return;
    std::array<int, 50> &left = RiskOutputRecs[std::size_t(idx)].ints;
    std::array<int, 50> &kept = RiskOutputRecs[std::size_t(twin)].ints;
    if (left[4] != 2)
        return;
    if (kept[4] == 1) {
        kept[4] = left[4];
        kept[5] = left[5];
        return;
    }
    const TSymbol *leftOut = basePedigree->getSymbol(idx);
    const TSymbol *coTwin = basePedigree->getSymbol(twin);
    if (leftOut == nullptr || coTwin == nullptr)
        return;
    // The merged individual exists only for this classing: the diagnoses both twins have
    // (the left-out twin's age first, the co-twin's second) and the co-twin's others.
    TSymbol merged;
    merged.setSex(coTwin->sex());
    merged.setAge(coTwin->age());
    for (int k = 0; k < coTwin->numManifestations(); ++k) {
        const TIndManifestation *own = coTwin->getManifestation(k);
        const int shared = leftOut->hasManifestation(own->ID());
        const TManifestationStatuses &statuses = own->ManifestationStatus();
        int age1 = statuses.getAgeDiagnosed(1);
        int age2 = statuses.getAgeDiagnosed(2);
        if (shared >= 0) {
            age2 = age1;
            age1 = leftOut->getManifestation(shared)->ManifestationStatus().getAgeDiagnosed(1);
        }
        int index = -1;
        bool changed = false;
        merged.addManifestation(own->ID(), age1, age2, 0, 0, index, changed, -1);
    }
    merged.analysedManifestations(affectedRecs, 2);
    setAffectionValues(QString(), sex, kept, -1);
}

void TClausMLINKRisks::itemClick()
{
    TPedigreeRiskFunctions::itemClick();
    if (calculand != -1) {
        QString results;
        if (calculateRisk(calculand, probandAffected, results))
            displayRisk(results, QStringLiteral("Parameter values for Northern Europeans"));
    }
    repaintPedigree();
}

bool TClausMLINKRisks::calculateRisk(int proband, bool &affected, QString & /*results*/)
{
    if (!prepareRunFolder(proband, affected))
        return false;
    QFile::remove(MLINKDir + kOutputFile);
    TOutsideRunRequest request;
    request.program = QStringLiteral("/bin/sh");
    request.arguments = {kBatchFile};
    request.workingFolder = MLINKDir;
    request.timeLimitSeconds = programTimeLimit(settings());
    request.waitingText = QStringLiteral("Calculating the carrier probability with MLINK...");
    request.wait = riskRunWaiter();
    const TOutsideRunResult run = runOutside(request);
    if (run.outcome == TOutsideRunOutcome::Cancelled)
        return false;
    if (!run.succeeded()) {
        showMessageDialog(kCalculatingTitle,
                          QStringLiteral("MLINK did not finish."),
                          outsideRunMessage(run, kBatchFile),
                          cbOK,
                          0,
                          tiError);
        return false;
    }
    return true;
}

bool TClausMLINKRisks::prepareRunFolder(int proband, bool &affected)
{
    if (!basePedigree)
        return false;
    TViewAttributes &options = settings();
    TAnalysisData &analysis = options.getAnalysis(LINKAGEPackage);
    if (!analysis.isAvailable()) {
        showMessageDialog(
            kCalculatingTitle,
            QStringLiteral("The linkage program \"mlink\" is not available."),
            QStringLiteral("Please put \"mlink\" and \"runml.sh\" in a folder and give "
                           "that folder in the pedigree window: \"Management\", "
                           "\"Attributes...\", tab \"Analyses\", box \"Linkage "
                           "(MLINK)\"."),
            cbOK,
            0,
            tiError);
        return false;
    }
    const QString location = analysis.location();
    if (!QFileInfo::exists(location + kBatchFile)) {
        showMessageDialog(kCalculatingTitle,
                          QStringLiteral("The script \"runml.sh\" that runs \"mlink\" is not "
                                         "available."),
                          QStringLiteral("Please put \"runml.sh\" in %1, beside \"mlink\".")
                              .arg(QDir::toNativeSeparators(location)),
                          cbOK,
                          0,
                          tiError);
        return false;
    }

    // Nothing of an earlier calculation is carried into this one.
    fClasses = TClausCombinedClasses();
    fHeRisk = fHoRisk = fCarrierRisk = 0;
    fRiskStrings.clear();
    setAgeTo40 = false;
    fProband = proband;
    for (auto &record : affectedRecs)
        record.tag = 0;
    affectedRecs[0].tag = kBreastTag;
    affectedRecs[1].tag = kOvarianTag;
    numDiseases = 2;
    // MLINK reads the whole family: no generation limit, whatever the user set.
    const bool prepared = prepareWholeRiskFamily(*basePedigree, proband, affected, *this, *this);
    if (!prepared)
        return false;

    MLINKDir = clausRunFolder();
    if (!copyMlinkFolder(location, MLINKDir)) {
        unableToOpenDataFiles();
        return false;
    }
    std::optional<QStringList> parameters = readMlinkFile(MLINKDir + kParameterFile);
    if (!parameters || !updateLiabilityClasses(*parameters, fClasses)) {
        showMessageDialog(kCalculatingTitle,
                          QStringLiteral("MLINK.DAT is not in the correct format."),
                          QString(),
                          cbCancel,
                          0,
                          tiError);
        return false;
    }
    if (!writeMlinkFile(MLINKDir + kParameterFile, *parameters)) {
        unableToOpenDataFiles();
        return false;
    }
    if (!writeMlinkFiles())
        return false;
    fClasses = TClausCombinedClasses();
    return true;
}

bool TClausMLINKRisks::writeMlinkFiles()
{
    const QStringList pedigreeLines = clausPedigreeLines(*this);
    const QStringList probandLines = clausProbandLines(*basePedigree, *this);
    const QStringList loopLines = clausLoopLines(*basePedigree, *this);
    if (!writeMlinkFile(MLINKDir + kPedigreeFile, pedigreeLines)
        || !writeMlinkFile(MLINKDir + kProbandFile, probandLines)
        || !writeMlinkFile(MLINKDir + kLoopFile, loopLines)) {
        unableToOpenDataFiles();
        return false;
    }
    return true;
}

QStringList TClausMLINKRisks::resultLines(const QStringList &outputLines, const QString &results)
{
    QStringList output;
    output.reserve(outputLines.size());
    for (const QString &line : outputLines)
        output << recased(line);
    const auto first = std::find_if(output.cbegin(), output.cend(), hasHomozygote);
    output.erase(output.cbegin(), first);

    const TSymbol *proband = prbndSym;
    QStringList lines;
    lines << QStringLiteral("MLINK BrCa calculations using Claus figures") << QString() << results
          << QString() << QStringLiteral("Family number ") + basePedigree->PedigreeNumber()
          << QString()
          << QStringLiteral("  Calculations for ")
                 + (proband ? proband->FirstName() + QLatin1Char(' ') + proband->LastName()
                            : QString())
                 + QStringLiteral(" [") + QString::number(basePedigree->indexOfSymbol(proband))
                 + QLatin1Char(']')
          << QStringLiteral("                    at age ") + analysisAgeStr << QString()
          << QStringLiteral("Affected individuals :-");
    for (const QString &line : std::as_const(affectedStrList))
        lines << QStringLiteral("      ") + line;
    lines << QString();
    lines << output;

    // The carrier probability of this output only: none read, no risk table.
    fRiskStrings.clear();
    const std::optional<TClausCarrier> carrier = readCarrier(lines, &fCarrierRefused);
    const std::optional<QStringList> parameters = readMlinkFile(MLINKDir + kParameterFile);
    const auto breast = parameters ? populationBreast(*parameters) : std::nullopt;
    if (carrier && breast) {
        fHoRisk = carrier->homozygote;
        fHeRisk = carrier->heterozygote;
        fCarrierRisk = fHeRisk + fHoRisk;
        fPopulationBreast = *breast;
        const int age = setAgeTo40 || !proband ? 40 : proband->currentAge();
        fRiskStrings = consultandRisks(age, fCarrierRisk, fPopulationBreast).lines;
    }
    if (!fRiskStrings.isEmpty()) {
        lines << QString() << QStringLiteral("Cancer risks for consultand")
              << QStringLiteral("  (Population figures in brackets)") << QString()
              << QStringLiteral("  Years   Breast cancer      Ovarian cancer") << fRiskStrings;
    }
    return lines;
}

void TClausMLINKRisks::displayRisk(const QString & /*str*/, const QString &results)
{
    if (!basePedigree)
        return;
    const QString outputFile = MLINKDir + kOutputFile;
    const std::optional<QStringList> output =
        QFileInfo::exists(outputFile) ? readMlinkFile(outputFile) : std::nullopt;
    if (!output) {
        showMessageDialog(kDisplayTitle,
                          QStringLiteral("There was no output file."),
                          QString(),
                          cbCancel,
                          0,
                          tiError);
        return;
    }
    if (output->size() <= 10) {
        showMessageDialog(kDisplayTitle,
                          QStringLiteral("MLINK did not produce any output."),
                          QStringLiteral("This is usually due to unconnected individuals,\r\n"
                                         "individuals whose sex is unknown,\r\n"
                                         "marriages between person of the same sex,\r\n"
                                         "or unnoticed pedigree loops."),
                          cbCancel,
                          0,
                          tiError);
        return;
    }
    const QStringList lines = resultLines(*output, results);
    // Not a probability: no risk to show or store, only why.
    if (fCarrierRefused) {
        showMessageDialog(kDisplayTitle,
                          QStringLiteral("MLINK did not give a carrier probability."),
                          QStringLiteral("The homozygote and heterozygote lines of its output must "
                                         "hold numbers from 0 to 1 that add up to at most 1. No "
                                         "risks are shown or stored."),
                          cbCancel,
                          0,
                          tiError);
        return;
    }
    TRiskOutputPages pages;
    pages.caption1 = QStringLiteral("Pedigree");
    pages.lines1 = readMlinkFile(MLINKDir + kPedigreeFile).value_or(QStringList());
    pages.caption2 = QStringLiteral("Batch file");
    pages.lines2 = readMlinkFile(MLINKDir + kParameterFile).value_or(QStringList());
    // Truncated, as the stored risk has always been a whole number.
    const int risk = int(std::trunc(double(fCarrierRisk) * 100000));
    showResults(QStringLiteral("MLINK BrCa risk results"),
                lines,
                risk,
                QStringLiteral("Clause MLINK calculation"),
                &pages);
}

bool TClausMLINKRisks::convertResultsToAnnotation(const QString & /*results*/,
                                                  QStringList & /*annotation*/)
{
    return false;
}
