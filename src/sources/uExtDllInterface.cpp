#include "sources/uExtDllInterface.h"

#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPlatformNames.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uSettingsFiles.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/QZExtPlugin.h"
#include "sources/uExtPluginReply.h"
#include "sources/uSourceChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kReadTitle = QStringLiteral("Reading external pedigree");
const QString kPluginTitle = QStringLiteral("External plug-ins");

/** A load that cannot go on; its text follows "External read failed: ". */
class TLoadFailure : public std::runtime_error
{
public:
    explicit TLoadFailure(const QString &reason)
        : std::runtime_error(reason.toStdString())
    {}
};

QString notLoadedText(const QString &fileName, const QString &reason)
{
    return fileName + QStringLiteral(" library can not be loaded or not found. ") + reason;
}

/**
 * A plug-in library for one call sequence: loaded by its absolute path with every symbol
 * resolved at once and never unmapped; the handle is released when this goes.
 */
class TPluginLibrary
{
public:
    explicit TPluginLibrary(const QString &path)
        : fLibrary(path)
    {
        fLibrary.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
        fLoaded = fLibrary.load();
    }
    ~TPluginLibrary()
    {
        if (fLoaded)
            fLibrary.unload();
    }
    TPluginLibrary(const TPluginLibrary &) = delete;
    TPluginLibrary &operator=(const TPluginLibrary &) = delete;

    bool loaded() const { return fLoaded; }
    QString errorString() const { return fLibrary.errorString(); }
    template <typename Function> Function resolve(const char *symbol)
    {
        return reinterpret_cast<Function>(fLibrary.resolve(symbol));
    }

private:
    QLibrary fLibrary;
    bool fLoaded = false;
};

/**
 * The user settings file around a plug-in call: written out before, so that the plug-in reads
 * what the program holds, and read back after, so that what it wrote into its own section is
 * kept when the program writes the file at its end. A file that cannot be read back leaves the
 * settings as they were before the call, and one that cannot be written is not read back.
 */
class TSettingsAroundCall
{
public:
    TSettingsAroundCall()
        : fSettings(settingsFiles().userSettings())
        , fBefore(fSettings.Text())
    {
        fWritten = !fSettings.FileName().isEmpty() && fSettings.UpdateFile();
    }
    ~TSettingsAroundCall()
    {
        // A file that could not be written is not read back over what memory holds.
        if (fWritten && !fSettings.Reload())
            fSettings.SetText(fBefore);
    }
    TSettingsAroundCall(const TSettingsAroundCall &) = delete;
    TSettingsAroundCall &operator=(const TSettingsAroundCall &) = delete;

    std::u16string fileName() const
    {
        return QDir::toNativeSeparators(fSettings.FileName()).toStdU16String();
    }

private:
    TMemIniFile &fSettings;
    QString fBefore;
    bool fWritten = false;
};

/** The progress the window shows while it runs a load; null without the window. */
ILoadProgress *windowProgress()
{
    if (loadingWithoutWindow())
        return nullptr;
    ILoadProgress *progress = setLoadProgress(nullptr);
    setLoadProgress(progress);
    return progress;
}

QString pluginFolder(const QString &given)
{
    if (!given.isEmpty())
        return given;
    const QString library = UserDetails().dllPathname();
    return library.isEmpty() ? folders::libraryFolder() : library;
}

// ---- one load ----

/** A row of the reply as the parents' pass needs it. */
struct TRowRecord
{
    int individual = -1;
    QString fatherID;
    QString motherID;
};

enum eDiagnosisField { dfName, dfICD10, dfAge, dfDate };

/** The colours of the default table a load offers in turn to the diseases it adds to the key. */
constexpr int kLoadColours = 18;

/**
 * What one load keeps: the database, the rows read, the individuals by external id (the hash
 * spares a search of the whole family for every row and parent) and what it added, so that a
 * failed load can forget the ids of rows that were rolled back.
 */
class TPluginLoad
{
public:
    /** Without a database the family is made in memory only. */
    TPluginLoad(TPedigree &pedigree,
                TPedigreeDBSource *database,
                bool &addingToPedigree,
                std::function<int(TSymbol &)> match)
        : fPedigree(pedigree)
        , fDatabase(database)
        , fAdding(addingToPedigree)
        , fMatch(std::move(match))
        , fMessages(kReadTitle)
        , fKeyCountAtStart(Manifestations().numManifestations())
        , fPedigreeIDAtStart(pedigree.DBPedigreeID())
    {}

    /**
     * Reads the files of the reply. 0 when all were read, -1 or -2 as the load's result
     * otherwise. Database failures and bad values throw.
     */
    int readFiles(const extplugin::TFamilyReply &reply, const TCheckDBPedigree &checkDBPed);
    /** Gives each row's individual its parents, made when missing. */
    void setParents();
    /**
     * Writes what was read, once checked: the new individuals inserted whole, those the rows
     * refreshed updated with their parents, the rows' diagnoses, and what the check changed.
     */
    void storeIndividuals(const sources::TStoreCheck &check);
    /** Stores the markers of the marker reply and gives the individuals their alleles. */
    /** The markers' texts are cut as the marker list keeps them, and named in `check`. */
    void readMarkers(extplugin::TMarkerReply &reply, sources::TStoreCheck &check);
    /** Forgets the ids the rows rolled back gave to the family, its key and its individuals. */
    void forgetStoredIDs();
    void showGatheredMessages()
    {
        fKenniMessages.showGathered();
        fMessages.showGathered();
    }
    int newIndividuals() const { return fNewCount; }

private:
    void readRow(const QStringList &values);
    void applyValue(TSymbol &ind, TRowRecord &record, int position, const QString &value);
    void setDiagnosisField(eDiagnosisField field, const QString &value);
    void addRowDiagnoses(TSymbol &ind);
    int diagnosisAge(const TSymbol &ind, const TDiagnosis &diagnosis) const;
    void setDateFromMask(const QString &value, TRezuzDate &date);
    void setKenni(TSymbol &ind, const QString &value);
    int addNewIndividual(std::unique_ptr<TSymbol> ind);
    int findOrAddParent(eSexes sex, const QString &id);
    void indexIndividuals();
    int indexOfExternalID(const QString &id) const { return fByExternalID.value(id, -1); }
    TColor nextColour();

    TPedigree &fPedigree;
    TPedigreeDBSource *fDatabase;
    bool &fAdding;
    /** Offered each new individual; an answer of -1 keeps it new. */
    std::function<int(TSymbol &)> fMatch;
    sources::TRowMessages fMessages;
    sources::TRowMessages fKenniMessages{QStringLiteral("Import from Excel")};
    ILoadProgress *fProgress = windowProgress();

    QString fDateMask;
    QString fFemaleValue;
    bool fKenniMode = false;
    bool fDateErrorSignalled = false;
    int fColourCounter = 0;
    std::vector<TDiagnosis> fDiagnoses;
    QSet<QString> fUnknownICD10;
    std::vector<TRowRecord> fRows;
    QHash<QString, int> fByExternalID;
    std::vector<int> fAdded;
    int fNewCount = 0;
    int fKeyCountAtStart;
    int fPedigreeIDAtStart;
};

void TPluginLoad::indexIndividuals()
{
    // The first individual of an id answers, as the pedigree's own look-up does.
    fByExternalID.clear();
    for (int i = 0; i < fPedigree.numSymbols(); ++i)
        if (const TSymbol *sym = fPedigree.getSymbol(i);
            sym && !sym->getDBID(ExternalDB).isEmpty()
            && !fByExternalID.contains(sym->getDBID(ExternalDB)))
            fByExternalID.insert(sym->getDBID(ExternalDB), i);
}

TColor TPluginLoad::nextColour()
{
    const TColor colour = defaultColourTable()[std::size_t(fColourCounter)];
    fColourCounter = (fColourCounter + 1) % kLoadColours;
    return colour;
}

int TPluginLoad::readFiles(const extplugin::TFamilyReply &reply, const TCheckDBPedigree &checkDBPed)
{
    for (const extplugin::TReplyFile &file : reply.files) {
        // A plug-in that asks for no number cancels the load before anything of the file.
        if (file.promptFlag == 0)
            return -2;
        fDateMask = file.dateMask;
        fFemaleValue = file.femaleValue;
        fKenniMode = false;

        const QString external =
            fPedigree.ExtPedigreeNumber().isEmpty()
                ? file.externalNumber
                : fPedigree.ExtPedigreeNumber() + QLatin1Char('+') + file.externalNumber;
        fPedigree.setExtPedigreeNumber(external);
        fPedigree.setName(external);
        fPedigree.setPedigreeNumber(inputDialog(QStringLiteral("Pedigree number"),
                                                QStringLiteral("Please enter the pedigree number"),
                                                external));
        auto created = std::make_unique<TRezuzDate>();
        created->setAsDateTime(clockNow().date());
        fPedigree.setDateCreated(std::move(created));

        fAdding = false;
        const bool found = checkDBPed ? checkDBPed(fPedigree, fAdding, true) : false;
        if (found && !fAdding)
            return -2;
        if (!fAdding) {
            fPedigree.setOtherDBType(ExternalDB);
            if (fDatabase
                && fDatabase->createPedigreeInDB(fPedigree, false, false, nullptr, true) != cpOK)
                return -1;
        }
        // The check may have read the stored family into the pedigree.
        indexIndividuals();

        fRows.reserve(fRows.size() + file.rows.size());
        const int rowCount = int(file.rows.size());
        for (int r = 0; r < rowCount; ++r) {
            readRow(file.rows[std::size_t(r)]);
            if (fProgress)
                fProgress->setPercent(r * 100 / rowCount);
        }
    }
    return 0;
}

void TPluginLoad::readRow(const QStringList &values)
{
    fDiagnoses.clear();
    const QString id = values.value(QZEXT_POS_INDIVIDUAL_ID);
    // The contract asks for an id in every row: a row without one has nobody to describe.
    if (id.isEmpty())
        return;

    std::unique_ptr<TSymbol> made;
    TSymbol *ind = nullptr;
    const int found = fAdding ? indexOfExternalID(id) : -1;
    if (found >= 0) {
        ind = fPedigree.getSymbol(found);
    } else {
        made = std::make_unique<TSymbol>();
        ind = made.get();
        ind->setDBID(ExternalDB, id);
    }
    ind->AdditionalInfo().clear();
    ind->setIndividualID(id);

    TRowRecord record;
    for (int position = QZEXT_POS_FIRST_NAME; position < values.size(); ++position)
        if (const QString &value = values.at(position); !value.isEmpty())
            applyValue(*ind, record, position, value);

    if (made) {
        fMatch(*made);
        record.individual = addNewIndividual(std::move(made));
    } else {
        record.individual = found;
    }
    addRowDiagnoses(*ind);
    fRows.push_back(std::move(record));
}

int TPluginLoad::addNewIndividual(std::unique_ptr<TSymbol> ind)
{
    const QString id = ind->getDBID(ExternalDB);
    TSymbol *added = fPedigree.addSymbol(std::move(ind));
    const int index = fPedigree.indexOfSymbol(added);
    if (std::size_t(fPedigree.numNewInds) < fPedigree.newIndList.size())
        fPedigree.newIndList[std::size_t(fPedigree.numNewInds)] = index;
    else
        fPedigree.newIndList.push_back(index);
    ++fPedigree.numNewInds;
    ++fNewCount;
    fAdded.push_back(index);
    if (!id.isEmpty() && !fByExternalID.contains(id))
        fByExternalID.insert(id, index);
    return index;
}

void TPluginLoad::applyValue(TSymbol &ind, TRowRecord &record, int position, const QString &value)
{
    switch (position) {
    case QZEXT_POS_FIRST_NAME:
        ind.setFirstName(value);
        break;
    case QZEXT_POS_LAST_NAME:
        ind.setLastName(value);
        break;
    case QZEXT_POS_MAIDEN_NAME:
        ind.setMaidenName(value);
        break;
    case QZEXT_POS_PREVIOUS_NAME:
        ind.setPreviousName(value);
        break;
    case QZEXT_POS_NICKNAME:
        ind.setKnownAs(value);
        break;
    case QZEXT_POS_SEX:
        if (!fFemaleValue.isEmpty()) {
            ind.setSex(value == fFemaleValue ? female : male);
        } else {
            const QChar first = value.at(0).toUpper();
            ind.setSex(first == QLatin1Char('M')   ? male
                       : first == QLatin1Char('F') ? female
                                                   : sexUnknown);
        }
        break;
    case QZEXT_POS_DATE_OF_BIRTH:
        setDateFromMask(value, ind.DOB());
        break;
    case QZEXT_POS_DATE_OF_DEATH:
        setDateFromMask(value, ind.DOD());
        ind.setIndState(Deceased);
        break;
    case QZEXT_POS_CURRENT_AGE:
        ind.setAgeStr(value);
        break;
    case QZEXT_POS_FATHER_ID:
        record.fatherID = value;
        break;
    case QZEXT_POS_MOTHER_ID:
        record.motherID = value;
        break;
    case QZEXT_POS_HEALTH_NUMBER:
        ind.setHealthNum(value);
        break;
    case QZEXT_POS_ADDITIONAL:
        ind.setAdditionalInfo(value.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
        break;
    case QZEXT_POS_FULL_NAME: {
        const qsizetype blank = value.lastIndexOf(QLatin1Char(' '));
        if (blank < 0) {
            ind.setLastName(value);
        } else {
            ind.setFirstName(value.left(blank));
            ind.setLastName(value.mid(blank + 1));
        }
        break;
    }
    case QZEXT_POS_KENNI:
        setKenni(ind, value);
        break;
    case QZEXT_POS_TWIN_NUMBER: {
        bool ok = false;
        const int number = value.trimmed().toInt(&ok);
        ind.setTwinID(ok ? number - 1 : 0);
        break;
    }
    case QZEXT_POS_COMMENT:
        ind.comment().append(value);
        break;
    case QZEXT_POS_DIAGNOSIS:
        setDiagnosisField(dfName, value);
        break;
    case QZEXT_POS_AGE_AT_DIAGNOSIS:
        setDiagnosisField(dfAge, value);
        break;
    case QZEXT_POS_ICD10:
        setDiagnosisField(dfICD10, value);
        break;
    case QZEXT_POS_DATE_OF_DIAGNOSIS:
        setDiagnosisField(dfDate, value);
        break;
    default:
        // Diagnoses 2 to 5: name, age, code, date from each block's first position on.
        if (position >= QZEXT_POS_DIAGNOSIS_2 && position < extplugin::kRowValues) {
            static constexpr eDiagnosisField kBlock[] = {dfName, dfAge, dfICD10, dfDate};
            setDiagnosisField(kBlock[(position - QZEXT_POS_DIAGNOSIS_2) % 4], value);
        }
        // The pedigree id, adoption status, "is dead" and ethnicity change nothing.
        break;
    }
}

void TPluginLoad::setDiagnosisField(eDiagnosisField field, const QString &value)
{
    const auto slot = [field](TDiagnosis &diagnosis) -> QString & {
        switch (field) {
        case dfName:
            return diagnosis.fName;
        case dfICD10:
            return diagnosis.fICD10;
        case dfAge:
            return diagnosis.fAge;
        case dfDate:
            break;
        }
        return diagnosis.fDate;
    };
    bool placed = false;
    for (TDiagnosis &diagnosis : fDiagnoses)
        if (QString &text = slot(diagnosis); text.isEmpty()) {
            text = value;
            placed = true;
        }
    if (!placed) {
        TDiagnosis diagnosis;
        slot(diagnosis) = value;
        fDiagnoses.push_back(std::move(diagnosis));
    }
}

int TPluginLoad::diagnosisAge(const TSymbol &ind, const TDiagnosis &diagnosis) const
{
    if (diagnosis.fAge.isEmpty() && !diagnosis.fDate.isEmpty() && !ind.DOB().isNull()) {
        TRezuzDate date;
        date.setAsString(diagnosis.fDate);
        if (date.error() || date.isNull())
            return 0;
        return date.toQDate().year() - ind.DOB().toQDate().year();
    }
    bool ok = false;
    const int age = diagnosis.fAge.trimmed().toInt(&ok);
    return ok ? age : 0;
}

void TPluginLoad::addRowDiagnoses(TSymbol &ind)
{
    TManifestations &key = Manifestations();
    for (const TDiagnosis &diagnosis : fDiagnoses) {
        int position = -1;
        if (!diagnosis.fName.isEmpty()) {
            QString name = diagnosis.fName;
            position = key.findByName(name, 0, 0, false, -1, QString());
            if (position < 0)
                position = key.findByName(name, nextColour(), 0, true, -1, QString());
        } else if (!diagnosis.fICD10.isEmpty() && !fUnknownICD10.contains(diagnosis.fICD10)) {
            position = key.findBy_ICD10(diagnosis.fICD10, diagnosis.fName, 0, 0, false);
            if (position < 0) {
                const TColor colour = defaultColourTable()[std::size_t(fColourCounter)];
                position = key.findBy_ICD10(diagnosis.fICD10, diagnosis.fName, colour, 0, true);
                if (position < 0)
                    fUnknownICD10.insert(diagnosis.fICD10);
                else
                    nextColour();
            }
        }
        if (position < 0)
            continue;
        int index = -1;
        bool changed = false;
        ind.addManifestation(
            position, diagnosisAge(ind, diagnosis), -1, -1, -1, index, changed, -1);
    }
}

void TPluginLoad::setDateFromMask(const QString &value, TRezuzDate &date)
{
    QString day;
    QString month;
    QString year;
    const qsizetype length = std::min(fDateMask.size(), value.size());
    for (qsizetype p = 0; p < length; ++p) {
        const QChar letter = fDateMask.at(p);
        if (letter == QLatin1Char('d'))
            day += value.at(p);
        else if (letter == QLatin1Char('m'))
            month += value.at(p);
        else if (letter == QLatin1Char('y'))
            year += value.at(p);
    }
    const auto number = [](const QString &text) {
        bool ok = false;
        const int n = text.toInt(&ok);
        return ok ? n : -1;
    };
    if ((number(year) == -1 || number(month) == -1 || number(day) == -1) && !fDateErrorSignalled) {
        showMessageDialog(QStringLiteral("Interpreting date"),
                          QStringLiteral("Some dates may have formatting errors - e.g. ") + value,
                          QStringLiteral("Please check your date format string (") + fDateMask
                              + QLatin1Char(')'),
                          cbOK,
                          0,
                          tiWarning);
        fDateErrorSignalled = true;
    }
    // Digits alone are read as year, month and day in that order: four give a year, six a year
    // and month.
    TDateFormatGuard format;
    date.setLocale(dtEuropean);
    date.setAsString(year + month + day);
}

void TPluginLoad::setKenni(TSymbol &ind, const QString &value)
{
    fKenniMode = true;
    ind.setIndividualID(value);
    ind.setDBID(ExternalDB, value);
    ind.setHealthNum(value);
    if (value.size() <= 9) {
        fKenniMessages.add(QStringLiteral("Invalid Kenni"), value);
        return;
    }
    // Characters 1-2 the day, 3-4 the month, 5-6 the year in its century, which character 10
    // tells: 0 the 2000s, 1 to 9 the 1100s to 1900s.
    const QChar centuryMark = value.at(9);
    QString century;
    if (centuryMark == QLatin1Char('0'))
        century = QStringLiteral("20");
    else if (centuryMark >= QLatin1Char('1') && centuryMark <= QLatin1Char('9'))
        century = QLatin1Char('1') + centuryMark;
    bool dayOk = false;
    bool monthOk = false;
    bool yearOk = false;
    const int day = value.mid(0, 2).toInt(&dayOk);
    const int month = value.mid(2, 2).toInt(&monthOk);
    const int yearInCentury = value.mid(4, 2).toInt(&yearOk);
    if (!dayOk || !monthOk || !yearOk)
        return;
    const int year = century.isEmpty() ? fullYearOfTwoDigits(yearInCentury)
                                       : century.toInt() * 100 + yearInCentury;
    const QDate birth(year, month, day);
    if (birth.isValid())
        ind.DOB().setAsDateTime(birth);
}

int TPluginLoad::findOrAddParent(eSexes sex, const QString &id)
{
    if (const int found = indexOfExternalID(id); found >= 0)
        return found;
    auto parent = std::make_unique<TSymbol>();
    parent->setSex(sex);
    parent->setDBID(ExternalDB, id);
    if (fKenniMode) {
        parent->setIndividualID(id);
        parent->setHealthNum(id);
    }
    return addNewIndividual(std::move(parent));
}

void TPluginLoad::setParents()
{
    for (const TRowRecord &record : fRows) {
        TSymbol *ind = fPedigree.getSymbol(record.individual);
        if (!ind)
            continue;
        ind->setMumID(record.motherID.isEmpty() ? -1 : findOrAddParent(female, record.motherID));
        ind->setDadID(record.fatherID.isEmpty() ? -1 : findOrAddParent(male, record.fatherID));
    }
}

void TPluginLoad::storeIndividuals(const sources::TStoreCheck &check)
{
    if (!fDatabase)
        return;
    // A new individual has no row yet: the insert writes it whole.
    for (const int index : fAdded)
        fDatabase->saveIndividual(
            setSymInfo{}, *fPedigree.getSymbol(index), index, fPedigree, nullptr);
    setSymInfo refreshed = sources::kRefreshedFields;
    refreshed.include(siMum);
    refreshed.include(siDad);
    // 1: inserted above; 2: written for its row.
    std::vector<char> written(std::size_t(fPedigree.numSymbols()), 0);
    for (const int index : fAdded)
        written[std::size_t(index)] = 1;
    for (const TRowRecord &record : fRows) {
        TSymbol *ind = fPedigree.getSymbol(record.individual);
        if (!ind || written[std::size_t(record.individual)] == 2)
            continue;
        const bool inserted = written[std::size_t(record.individual)] == 1;
        written[std::size_t(record.individual)] = 2;
        if (!inserted)
            fDatabase->saveIndividual(refreshed, *ind, record.individual, fPedigree, nullptr);
        for (int idy = 0; idy < ind->numManifestations(); ++idy)
            fDatabase->saveIndividualManifestation(fPedigree, *ind, idy, nullptr);
    }
    sources::saveCheckedChanges(check, fPedigree, *fDatabase);
}

void TPluginLoad::readMarkers(extplugin::TMarkerReply &reply, sources::TStoreCheck &check)
{
    if (!fDatabase)
        return;
    std::vector<QString *> names;
    for (extplugin::TMarkerDefinition &marker : reply.markers)
        if (marker.defined) {
            sources::cutMarkerTexts(marker.name, marker.chromosome, fDatabase, check);
            names.push_back(&marker.name);
        }
    // Names cut alike are merged too.
    sources::mergeMarkerNames(names, check);
    std::vector<int> markerIDs;
    markerIDs.reserve(reply.markers.size());
    QString lastChromosome;
    for (const extplugin::TMarkerDefinition &marker : reply.markers) {
        if (!marker.defined) {
            markerIDs.push_back(-1);
            continue;
        }
        markerIDs.push_back(fDatabase->CreateMarkerRecord(marker.chromosome,
                                                          false,
                                                          marker.name,
                                                          QStringLiteral("0"),
                                                          QStringLiteral("0"),
                                                          marker.provenance));
        lastChromosome = marker.chromosome;
    }
    settings().setChromosomeOrSet(lastChromosome);
    settings().setUsingChromosomeSet(false);
    fPedigree.loadCurrentMarkers();

    for (const extplugin::TMarkerBlock &block : reply.individuals) {
        const int index = indexOfExternalID(block.individualID);
        TSymbol *ind = index >= 0 ? fPedigree.getSymbol(index) : nullptr;
        if (!ind) {
            fMessages.add(QStringLiteral("Invalid symbol ID - \"") + block.individualID
                          + QLatin1Char('"'));
            continue;
        }
        QSet<QString> typed;
        for (std::size_t i = 0; i < block.alleles.size() && i < reply.markers.size(); ++i) {
            const auto &[first, second] = block.alleles[i];
            const extplugin::TMarkerDefinition &marker = reply.markers[i];
            if (first.isEmpty() || second.isEmpty() || !marker.defined || markerIDs[i] < 0
                || sources::secondTyping(fPedigree, index, marker.name, typed, check))
                continue;
            bool firstOk = false;
            bool secondOk = false;
            const int allele1 = first.trimmed().toInt(&firstOk);
            const int allele2 = second.trimmed().toInt(&secondOk);
            try {
                if (!firstOk || !secondOk)
                    throw TLoadFailure(QStringLiteral("an allele is not a number"));
                fDatabase->CreateIndMarkerRecord(
                    ind->getDBID(PedigreeDB), markerIDs[i], allele1, allele2, 0, 0);
                // Stored: later writes of the individual's markers update the row.
                ind->Markers().AddMarker(marker.name,
                                         marker.chromosome,
                                         allele1,
                                         0,
                                         0,
                                         allele2,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         markerIDs[i],
                                         true);
            } catch (const std::exception &error) {
                fMessages.add(QStringLiteral("Invalid alleles: ")
                              + QString::fromStdString(error.what()) + QStringLiteral(" (") + first
                              + QLatin1Char('/') + second + QLatin1Char(')'));
            }
        }
    }
}

void TPluginLoad::forgetStoredIDs()
{
    for (const int index : fAdded)
        if (TSymbol *ind = fPedigree.getSymbol(index)) {
            const QString external = ind->getDBID(ExternalDB);
            ind->clearDBIDs();
            ind->setDBID(ExternalDB, external);
        }
    TManifestations &key = Manifestations();
    for (int i = fKeyCountAtStart; i < key.numManifestations(); ++i)
        if (TManifestation *disease = key.getManifestation(i))
            disease->setDBID(-1);
    if (fPedigree.DBPedigreeID() != fPedigreeIDAtStart && !fAdding)
        fPedigree.setDBPedigreeID(-1);
}

} // namespace

int TExternalDllSource::familyFromReply(const extplugin::TFamilyReply &reply, TPedigree &pedigree)
{
    bool adding = false;
    TPluginLoad load(pedigree, nullptr, adding, [](TSymbol &) { return -1; });
    const int result = load.readFiles(reply, {});
    if (result == 0)
        load.setParents();
    return result;
}

namespace {

void tellReadFailure(const QString &reason)
{
    showMessageDialog(kReadTitle,
                      QStringLiteral("External read failed: ") + reason,
                      QString(),
                      cbCancel,
                      0,
                      tiError);
}

} // namespace

TExternalDllSource::TExternalDllSource(QObject *owner,
                                       TDatabaseSource database,
                                       const QString &folder)
    : TPedigreeSources(owner)
    , fFolder(pluginFolder(folder))
    , fDatabase(std::move(database))
{
    sourceName = QStringLiteral("External Clinical Database;");
    const QDir dir(fFolder);
    QFileInfoList files = dir.entryInfoList({platformName(QStringLiteral("QZExt*.dll"))},
                                            QDir::Files | QDir::Hidden | QDir::System);
    // By name, so that codes do not follow the file system's order.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileName() < b.fileName();
    });
    QStringList entries;
    for (const QFileInfo &file : files) {
        if (!file.isFile())
            continue;
        const int code = kFirstCode + int(fDllPathsArray.size());
        fDllPathsArray.append(file.fileName());
        TPluginLibrary library(file.absoluteFilePath());
        if (!library.loaded()) {
            showMessageDialog(kPluginTitle,
                              notLoadedText(file.fileName(), library.errorString()),
                              QString(),
                              cbOK,
                              0,
                              tiError);
            continue;
        }
        const auto sourceName = library.resolve<QZExtSourceNameFunction>(QZEXT_SOURCE_NAME_SYMBOL);
        if (!sourceName)
            continue;
        std::vector<char16_t> name(QZEXT_NAME_LENGTH, 0);
        try {
            sourceName(name.data());
        } catch (...) {
            continue;
        }
        const auto end = std::find(name.begin(), name.end(), char16_t(0));
        // A name that fills the buffer without its terminator is no name.
        const QString text = end == name.end()
                                 ? QString()
                                 : QString::fromUtf16(name.data(), qsizetype(end - name.begin()));
        entries.append(QString::number(code) + text);
    }
    fDBName = entries.join(QLatin1Char(';'));
}

TExternalDllSource::~TExternalDllSource() = default;

bool TExternalDllSource::savePedigree(TPedigree &, bool)
{
    return false;
}

bool TExternalDllSource::actionsVersionNumber(int num)
{
    return num == 521 || (num >= kFirstCode && num < kFirstCode + fDllPathsArray.size());
}

void TExternalDllSource::closeConnections() {}

int TExternalDllSource::matchIndividual(TSymbol &)
{
    return -1;
}

int TExternalDllSource::getPedigree(int inputType,
                                    TPedigree &pedigree,
                                    QString &addPedInfo,
                                    const TCheckDBPedigree &checkDBPed,
                                    bool &manifestationBoxSet,
                                    bool appending)
{
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
    if (sources::refuseReadOnlyUser(kReadTitle))
        return -2;
    const int entry = inputType - kFirstCode;
    if (entry < 0 || entry >= fDllPathsArray.size())
        return sources::refuseCodeWithoutFamily(inputType);
    setBasePedigree(&pedigree);

    TPedigreeDBSource *database = fDatabase ? fDatabase() : nullptr;
    if (!database || !database->checkPedigreeConnection(false)) {
        tellReadFailure(QStringLiteral("the pedigree database is not open."));
        return -1;
    }

    const QString fileName = fDllPathsArray.at(entry);
    TPluginLibrary library(QDir(fFolder).absoluteFilePath(fileName));
    if (!library.loaded()) {
        showMessageDialog(kReadTitle,
                          notLoadedText(fileName, library.errorString()),
                          QString(),
                          cbOK,
                          0,
                          tiError);
        return -1;
    }
    const auto getDllData = library.resolve<QZExtFamilyFunction>(QZEXT_FAMILY_SYMBOL);
    if (!getDllData) {
        tellReadFailure(fileName + QStringLiteral(" delivers no families (no getDllData)."));
        return -1;
    }

    std::vector<char16_t> buffer(QZEXT_REPLY_LENGTH, 0);
    bool delivered = false;
    {
        TSettingsAroundCall settingsFile;
        const std::u16string settingsName = settingsFile.fileName();
        try {
            delivered = getDllData(buffer.data(), QZEXT_REPLY_LENGTH, settingsName.c_str()) != 0;
        } catch (...) {
            delivered = false;
        }
    }
    if (!delivered)
        return -1;

    const extplugin::TFamilyReply reply =
        extplugin::readFamilyReply(buffer.data(), QZEXT_REPLY_LENGTH);
    if (!reply.errorString.isEmpty()) {
        tellReadFailure(reply.errorString);
        return -1;
    }
    const QString markerKind = reply.files.empty() ? QString() : reply.files.back().markerKind;
    const bool withMarkers = !reply.files.empty() && markerKind != QLatin1String("0");
    const auto getMarkerData = library.resolve<QZExtMarkerFunction>(QZEXT_MARKER_SYMBOL);
    if (withMarkers && !getMarkerData) {
        tellReadFailure(
            fileName + QStringLiteral(" announces markers but delivers none (no getMarkerData)."));
        return -1;
    }

    // Everything one load stores goes in one transaction: a failed load keeps nothing.
    TPluginLoad load(pedigree, database, addingToPedigree, [this](TSymbol &ind) {
        return matchIndividual(ind);
    });
    int result = -1;
    sources::TStoreCheck check;
    {
        TWriteTransaction transaction(*database);
        try {
            result = load.readFiles(reply, checkDBPed);
            if (result == 0) {
                load.setParents();
                check = sources::checkBeforeStoring(pedigree, database);
                load.storeIndividuals(check);
                if (withMarkers) {
                    {
                        TSettingsAroundCall settingsFile;
                        const std::u16string settingsName = settingsFile.fileName();
                        getMarkerData(buffer.data(), settingsName.c_str());
                    }
                    extplugin::TMarkerReply markers =
                        extplugin::readMarkerReply(buffer.data(), QZEXT_REPLY_LENGTH);
                    if (!markers.errorString.isEmpty())
                        throw TLoadFailure(markers.errorString);
                    load.readMarkers(markers, check);
                    if (markerKind == QLatin1String("2"))
                        pedigree.makeHaplotypes(ehGeneral);
                }
                if (!transaction.commit())
                    throw TLoadFailure(QStringLiteral("what was read could not be stored."));
            }
        } catch (const std::exception &error) {
            tellReadFailure(QString::fromStdString(error.what()));
            result = -1;
        }
        if (result != 0) {
            transaction.rollback();
            load.forgetStoredIDs();
        }
    }
    if (result != 0)
        return result;

    load.showGatheredMessages();
    sources::tellStoreCheck(check, kReadTitle);
    if (load.newIndividuals() > 0)
        showMessageDialog(kReadTitle,
                          QString::number(load.newIndividuals())
                              + QStringLiteral(" new individuals have been added."),
                          QString(),
                          cbOK,
                          0,
                          tiInformation);
    return 0;
}
