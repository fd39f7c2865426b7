#include "risk/uIBIS.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uOutsidePrograms.h"
#include "foundation/uPlatformNames.h"
#include "foundation/uSendKeys.h"
#include "foundation/uX11Windows.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uRiskPreparation.h"

#include <QDir>
#include <QSaveFile>

#include <array>
#include <vector>

const QString kIBISSettingsSection =
    QStringLiteral("Software\\Local AppWizard-Generated Applications\\RiskFileCalc\\Settings");
const QString kIBISShowScreenKey = QStringLiteral("Show screen");

namespace {

const QString kTitle = QStringLiteral("Calculating IBIS risk");

constexpr int kBreastTag = 301;
constexpr int kOvarianTag = 302;
constexpr int kDCISTag = 304;
constexpr int kNumDiseases = 3;

// Pauses before each key text: the calculator's menu, then its file dialog.
constexpr int kMenuPauseMs = 50;
constexpr int kDialogPauseMs = 250;
// How long the calculator may take to show its window.
constexpr int kWindowWaitMs = 10000;

struct TCalculatorName
{
    const char *windows;
    int version;
};

// The newer calculator first.
constexpr TCalculatorName kCalculators[] = {
    {"RiskFileCalc.exe", 7},
    {"IBIS Risk Evaluator.exe", 6},
};

/** The three records read for each woman: breast cancer, ovarian cancer and DCIS. */
TAffectedRecs analysed(const TSymbol &symbol)
{
    TAffectedRecs records(16);
    records[0].tag = kBreastTag;
    records[1].tag = kOvarianTag;
    records[2].tag = kDCISTag;
    symbol.analysedManifestations(records, kNumDiseases);
    return records;
}

/** The fields of the data line, each ended by a TAB as it is added. */
class TFields
{
public:
    void add(const QString &text, const char *defaultText)
    {
        fLine += text.isEmpty() ? QString::fromLatin1(defaultText) : text;
        fLine += QLatin1Char('\t');
    }
    void add(int value) { add(QString::number(value), "-99"); }
    void add(bool value) { add(value ? 1 : 0); }
    const QString &line() const { return fLine; }

private:
    QString fLine;
};

std::function<bool(int)> ashkenaziEthnicityTest()
{
    return [](int ethnicity) {
        const TPedigreeDataModule *data = PedigreeDataModule();
        return data != nullptr && data->isAshkenaziEthnicity(ethnicity);
    };
}

int testCode(const TSymbol *symbol)
{
    if (symbol == nullptr)
        return 0;
    const TRiskInfoRec &info = symbol->RiskInfoRec();
    if (info.BoadiceaTest() != btScreen && info.BoadiceaTest() != btMutation)
        return 0;
    switch (info.BoadiceaTestResult()) {
    case trNegative:
        return 1;
    case trBRCA1Positive:
        return 2;
    case trBRCA2Positive:
        return 3;
    default:
        return 0;
    }
}

class TIBISWriter
{
public:
    TIBISWriter(TPedigree &pedigree, int proband, const TIBISFileOptions &options)
        : fPedigree(pedigree)
        , fOptions(options)
        , fProbandIndex(proband)
        , fProband(*pedigree.getSymbol(proband))
    {}

    QByteArray write();

private:
    TSymbol *symbol(int index) const
    {
        TSymbol *found = index < 0 ? nullptr : fPedigree.getSymbol(index);
        return found && !found->isDeleted() ? found : nullptr;
    }
    int indexOf(const TSymbol *s) const { return s ? fPedigree.indexOfSymbol(s) : -1; }

    /** Individuals (not deleted) that pass the test, in list order. */
    std::vector<TSymbol *> those(const std::function<bool(const TSymbol &, int)> &test) const
    {
        std::vector<TSymbol *> found;
        for (int i = 0; i < fPedigree.numSymbols(); ++i)
            if (TSymbol *s = symbol(i); s && test(*s, i))
                found.push_back(s);
        return found;
    }

    /** Has breast or ovarian cancer (a DCIS does not count here). */
    static bool affected(const TSymbol &s)
    {
        const TAffectedRecs records = analysed(s);
        return records[0].affected || records[1].affected;
    }

    std::vector<TSymbol *> affectedDaughters(const TSymbol &parent) const
    {
        const int index = indexOf(&parent);
        const bool mother = parent.sex() == female;
        return those([&](const TSymbol &s, int) {
            return s.sex() == female && (mother ? s.MumID() : s.DadID()) == index && affected(s);
        });
    }

    /** The parent's siblings of one sex: the same mother and father, the parent left out. */
    std::vector<TSymbol *> siblingsOfParent(const TSymbol *parent, eSexes sex) const
    {
        if (parent == nullptr || (parent->MumID() == -1 && parent->DadID() == -1))
            return {};
        const int index = indexOf(parent);
        return those([&](const TSymbol &s, int i) {
            return i != index && s.sex() == sex && s.MumID() == parent->MumID()
                   && s.DadID() == parent->DadID();
        });
    }

    void relativeBlock(const TSymbol *relative);
    void blocks(const std::vector<TSymbol *> &relatives)
    {
        fFields.add(int(relatives.size()));
        for (const TSymbol *relative : relatives)
            relativeBlock(relative);
    }
    void affectedDaughtersOf(const std::vector<TSymbol *> &parents)
    {
        for (const TSymbol *parent : parents)
            blocks(affectedDaughters(*parent));
    }
    int ageAtFirstBirth(const std::vector<TSymbol *> &children) const;

    TPedigree &fPedigree;
    const TIBISFileOptions &fOptions;
    int fProbandIndex;
    TSymbol &fProband;
    TFields fFields;
};

void TIBISWriter::relativeBlock(const TSymbol *relative)
{
    if (relative == nullptr) {
        for (int i = 0; i < 7; ++i)
            fFields.add(0);
        return;
    }
    const TAffectedRecs records = analysed(*relative);
    const TAffectedRec &breast = records[0];
    const TAffectedRec &ovary = records[1];
    const int current = relative->currentAge();
    std::array<int, 4> breastAges{0, current, current, current}; // entries 1 to 3
    int count = breast.affected ? breast.timesAffected : 0;
    for (int e = 1; e <= count && e <= 3; ++e)
        breastAges[std::size_t(e)] = breast.age[e];
    // A DCIS (marked only when it is not ignored) counts as the next breast cancer.
    if (records[2].affected && count < 3) {
        const int dcisAge = records[2].age[1] + (fOptions.dcisTreatment == dtAdd10 ? 10 : 0);
        ++count;
        breastAges[std::size_t(count)] = dcisAge;
    }
    fFields.add(count > 0);
    fFields.add(count > 1);
    fFields.add(ovary.affected);
    fFields.add(breastAges[1]);
    fFields.add(breastAges[2]);
    fFields.add(ovary.affected ? ovary.age[1] : current);
    fFields.add(testCode(relative));
}

int TIBISWriter::ageAtFirstBirth(const std::vector<TSymbol *> &children) const
{
    const bool probandDated = !fProband.DOB().isNull();
    int best = 99;
    for (const TSymbol *child : children) {
        int d = 0;
        if (probandDated && !child->DOB().isNull())
            d = child->DOB().toQDate().year() - fProband.DOB().toQDate().year();
        // A child without a date, or years that make no sense, count by the current ages.
        if (d < 1 || d > 99)
            d = fProband.currentAge() - child->currentAge();
        if (d > 9 && d < best)
            best = d;
    }
    return best == 99 ? -99 : best;
}

QByteArray TIBISWriter::write()
{
    const TRiskInfoRec &info = fProband.RiskInfoRec();
    const TAffectedRecs own = analysed(fProband);
    const TSymbol *mother = symbol(fProband.MumID());
    const TSymbol *father = symbol(fProband.DadID());
    const bool v7 = fOptions.version >= 7;

    QString identifier = fPedigree.PedigreeNumber();
    identifier.remove(QLatin1Char(' '));
    fFields.add(identifier + QLatin1Char('/') + QString::number(fProbandIndex) + QLatin1Char(' '),
                "-99");
    fFields.add(fOptions.ageOf40 ? 40 : std::max(20, fProband.currentAge()));
    fFields.add(ageCodeYears(info.MenarcheAge()));

    const std::vector<TSymbol *> children =
        those([&](const TSymbol &s, int) { return s.MumID() == fProbandIndex; });
    fFields.add(!children.empty());
    fFields.add(ageAtFirstBirth(children));
    fFields.add(QString::number(info.MenopauseStatus()), "3");
    fFields.add(ageCodeYears(info.MenopauseAge()));
    fFields.add(QString::number(double(info.Height()), 'f', 2), "-99");
    fFields.add(QString::number(double(info.Weight()), 'f', 2), "-99");
    if (v7)
        fFields.add(info.Hyperplasia());
    else
        fFields.add(info.Hyperplasia() != 0);
    fFields.add(info.Atypical());
    fFields.add(info.LCIS());
    if (v7)
        fFields.add(0);
    fFields.add(own[1].affected);
    fFields.add(own[1].affected ? own[1].age[1] : fProband.currentAge());
    fFields.add(fOptions.isAshkenazi && fOptions.isAshkenazi(fProband.Ethnicity()));
    fFields.add(QString::number(info.HRTUse()), "0");
    fFields.add(QString::number(info.HRTType()), "0");
    fFields.add(ageCodeYears(info.HRTLength()));
    fFields.add(QString::number(ageCodeYears(info.HRTAgo())), "0");
    fFields.add(QString::number(ageCodeYears(info.HRTAgo())), "0");
    fFields.add(testCode(&fProband));
    fFields.add(testCode(father));

    relativeBlock(mother);

    // Full siblings, as the pedigree walks them.
    std::vector<TSymbol *> sisters;
    std::vector<TSymbol *> brothersWithAffectedDaughters;
    for (TSymbol *s = fPedigree.firstSibling(&fProband); s; s = fPedigree.nextSibling(&fProband)) {
        if (s->isDeleted())
            continue;
        if (s->sex() == female)
            sisters.push_back(s);
        else if (s->sex() == male && !affectedDaughters(*s).empty())
            brothersWithAffectedDaughters.push_back(s);
    }
    blocks(sisters);

    relativeBlock(father ? symbol(father->MumID()) : nullptr);
    relativeBlock(mother ? symbol(mother->MumID()) : nullptr);

    const std::vector<TSymbol *> paternalAunts = siblingsOfParent(father, female);
    const std::vector<TSymbol *> maternalAunts = siblingsOfParent(mother, female);
    blocks(paternalAunts);
    blocks(maternalAunts);

    std::vector<TSymbol *> daughters;
    for (TSymbol *child : children)
        if (child->sex() == female)
            daughters.push_back(child);
    blocks(daughters);

    fFields.add(int(sisters.size() + brothersWithAffectedDaughters.size()));
    affectedDaughtersOf(sisters);
    affectedDaughtersOf(brothersWithAffectedDaughters);

    const int mum = fProband.MumID();
    const int dad = fProband.DadID();
    blocks(dad == -1 ? std::vector<TSymbol *>{} : those([&](const TSymbol &s, int) {
        return s.sex() == female && s.DadID() == dad && s.MumID() != mum;
    }));
    blocks(mum == -1 ? std::vector<TSymbol *>{} : those([&](const TSymbol &s, int) {
        return s.sex() == female && s.MumID() == mum && s.DadID() != dad;
    }));

    fFields.add(int(paternalAunts.size()));
    affectedDaughtersOf(paternalAunts);
    fFields.add(int(maternalAunts.size()));
    affectedDaughtersOf(maternalAunts);

    for (const TSymbol *parent : {father, mother}) {
        std::vector<TSymbol *> uncles;
        for (TSymbol *uncle : siblingsOfParent(parent, male))
            if (!affectedDaughters(*uncle).empty())
                uncles.push_back(uncle);
        fFields.add(int(uncles.size()));
        affectedDaughtersOf(uncles);
    }

    if (v7) {
        fFields.add(father != nullptr && analysed(*father)[0].affected);
        fFields.add(0);
    }

    const QString text =
        QStringLiteral("v%1\r\n1\r\n").arg(v7 ? 7 : 6) + fFields.line() + QStringLiteral("\r\n");
    return toWindows1252(text);
}

} // namespace

QString ibisFamilyFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("VantiroFamily.txt");
}

QString ibisRegistryFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("Registry.ini");
}

TIBISCalculator chooseIBISCalculator(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The names of the programs vary in case, as they do on Windows.
    const auto find = [&](const QString &name) -> QString {
        for (const QString &file : files)
            if (file.compare(name, Qt::CaseInsensitive) == 0)
                return dir.absoluteFilePath(file);
        return {};
    };
    const QString workingFolder = dir.absolutePath();
    for (const TCalculatorName &name : kCalculators) {
        const QString windows = QString::fromLatin1(name.windows);
        const QString here = platformName(windows);
        if (!here.isEmpty()) {
            if (const QString program = find(here); !program.isEmpty())
                return {program, {}, workingFolder, name.version};
            if (const QString script = find(here + QStringLiteral(".sh")); !script.isEmpty())
                return {QStringLiteral("/bin/sh"), {script}, workingFolder, name.version};
        }
        if (const QString program = find(windows); !program.isEmpty())
            return {program, {}, workingFolder, name.version};
    }
    return {};
}

void setIBISShowScreen(const QString &registryFile)
{
    TMemIniFile registry(registryFile);
    if (registry.ReadInteger(kIBISSettingsSection, kIBISShowScreenKey, 0) != 0)
        return;
    // A file that could not be read is never written over, and one that cannot be written
    // stays as it was: the calculator then shows its screen as it chooses.
    if (registry.WriteInteger(kIBISSettingsSection, kIBISShowScreenKey, 1))
        (void)registry.UpdateFile();
}

QByteArray ibisFamilyFile(TPedigree &pedigree, int proband, const TIBISFileOptions &options)
{
    return TIBISWriter(pedigree, proband, options).write();
}

bool writeIBISFamilyFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString ibisPathKeys(const QString &familyFile)
{
    return escapeKeyText(familyFile) + QLatin1Char('~');
}

bool handOverToIBIS(const TIBISCalculator &calculator, const QString &familyFile)
{
    TX11Window window = 0;
    qint64 process = 0;
    if (startProgram(calculator.program,
                     calculator.arguments,
                     calculator.folder,
                     kWindowWaitMs,
                     process,
                     window)
        != 0)
        return false;
    // The keys go only to the calculator's own window: found by its process, made active,
    // and typing stops as soon as another window takes the focus.
    bool typed = window != 0 && activateWindow(window);
    if (typed) {
        clockPause(kMenuPauseMs);
        typed = activeX11Window() == window && sendKeys(QStringLiteral("%FO"), true, false);
    }
    if (typed) {
        clockPause(kDialogPauseMs);
        // The calculator's file dialog is its own window: the calculator's window must not have
        // given the focus to another program in the meantime.
        const TX11Window active = activeX11Window();
        typed = (active == window || processOfWindow(active) == process)
                && sendKeys(ibisPathKeys(familyFile), true, false);
    }
    if (!typed)
        showMessageDialog(kTitle,
                          QStringLiteral("The calculator was started, but the family file could "
                                         "not be opened in it."),
                          QStringLiteral("Please open this file in the calculator (File, Open):")
                              + QStringLiteral("\r\n") + familyFile,
                          cbOK,
                          0,
                          tiInformation);
    return true;
}

bool calculateIBISRisk(TPedigree &pedigree,
                       int proband,
                       bool &probandAffected,
                       TRiskPreparedFamily &family,
                       IRiskPreparationHooks &hooks,
                       bool &noMoreAgeChecking,
                       TIBISCalculator &calculator)
{
    TViewAttributes &options = settings();
    TAnalysisData &analysis = options.getAnalysis(TyrerCuzickPackage);
    calculator =
        analysis.isAvailable() ? chooseIBISCalculator(analysis.location()) : TIBISCalculator();
    if (calculator.version == 0) {
        showMessageDialog(kTitle,
                          QStringLiteral("The IBIS calculator \"RiskFileCalc\" is not available."),
                          QStringLiteral("Please put \"RiskFileCalc\" (or the older \"IBIS Risk "
                                         "Evaluator\") in a folder and give that folder in the "
                                         "pedigree window: \"Management\", \"Attributes...\", tab "
                                         "\"Analyses\", box \"Tyrer-Cuzick IBIS Risk Evaluator\"."),
                          cbOK,
                          0,
                          tiError);
        return false;
    }
    if (calculator.version == 7)
        setIBISShowScreen(ibisRegistryFileName());

    for (auto &record : family.affectedRecs)
        record.tag = 0;
    family.affectedRecs[0].tag = kBreastTag;
    family.affectedRecs[1].tag = kOvarianTag;
    family.affectedRecs[2].tag = kDCISTag;
    family.numDiseases = kNumDiseases;
    // The calculator reads the whole family: no generation limit, whatever the user set.
    const bool prepared = prepareWholeRiskFamily(pedigree, proband, probandAffected, family, hooks);
    if (!prepared)
        return false;

    TSymbol *woman = pedigree.getSymbol(proband);
    if (woman == nullptr || woman->sex() != female) {
        showMessageDialog(
            kTitle, QStringLiteral("The proband is male."), QString(), cbOK, 0, tiError);
        return false;
    }
    askAgeOf40(family.setAgeTo40, noMoreAgeChecking);

    TIBISFileOptions fileOptions;
    fileOptions.version = calculator.version;
    fileOptions.ageOf40 = family.setAgeTo40;
    fileOptions.dcisTreatment = options.DCISTreatment();
    fileOptions.isAshkenazi = ashkenaziEthnicityTest();
    const QString fileName = ibisFamilyFileName();
    if (!writeIBISFamilyFile(fileName, ibisFamilyFile(pedigree, proband, fileOptions))) {
        showMessageDialog(kTitle,
                          QStringLiteral("Unable to open the pedigree file."),
                          QStringLiteral("Please check that you have permission to overwrite this "
                                         "file."),
                          cbOK,
                          0,
                          tiError);
        return false;
    }
    handOverToIBIS(calculator, fileName);
    return true;
}

// ---- The model ----

TIBISRisks::TIBISRisks(QObject *owner)
    : TPedigreeRiskFunctions(owner)
{
    numDiseases = kNumDiseases;
}

void TIBISRisks::getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items)
{
    TPedigreeRiskFunctions::getMenuActions(pedigree, numMenuActions, items);
    numMenuActions = 1;
    items.append(menuAction(
        0, QStringLiteral("Ibis calculator"), QKeySequence(Qt::Key_F10), [this] { itemClick(); }));
}

void TIBISRisks::itemClick()
{
    TPedigreeRiskFunctions::itemClick();
    if (calculand < 0)
        return;
    QString results;
    if (calculateRisk(calculand, probandAffected, results))
        displayRisk(QString(), results);
    repaintPedigree();
}

bool TIBISRisks::calculateRisk(int proband, bool &affected, QString & /*results*/)
{
    if (!basePedigree)
        return false;
    TIBISCalculator calculator;
    const bool done = calculateIBISRisk(
        *basePedigree, proband, affected, *this, *this, noMoreAgeChecking, calculator);
    if (calculator.version != 0) {
        fExecutable =
            calculator.arguments.isEmpty() ? calculator.program : calculator.arguments.constFirst();
        fVersion = calculator.version;
    }
    return done;
}

bool TIBISRisks::convertResultsToAnnotation(const QString & /*results*/,
                                            QStringList & /*annotation*/)
{
    return true;
}
