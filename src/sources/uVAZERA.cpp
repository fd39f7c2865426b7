/*
 * Loads families from the VAZERA database and stores them in the pedigree database, joins them to
 * an open family or hands them to Orvane. getPedigree drives a load: it opens a connection through
 * TLoad, settles which IDs to read, then reads a patient and that patient's relatives for each ID.
 * Relatives arrive with relation codes, not parents; linkFamily turns the codes into parent
 * positions once all relatives of a patient are in. The input type then decides what becomes of
 * the family. Ethnicities added during the read stay only if the load reaches an end that keeps
 * them.
 */
#include "sources/uVAZERA.h"

#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uDBErrors.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uX11Windows.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "sources/uAppendFromSource.h"
#include "sources/uLoadProgressSteps.h"
#include "sources/uSourceChecks.h"

#include <QAction>
#include <QSqlRecord>

#include <cmath>
#include <exception>
#include <utility>

namespace {

const QString kConnectionLabel = QStringLiteral("VAZERADB");
const QString kOpeningTitle = QStringLiteral("Opening VAZERA pedigree");

// The last three digits of an input type choose the ending, so 1335 and 335 both store the family.
// 315 offers the hand-over and keeps the family in memory, 325 offers it and then ends with -2,
// 335 writes to the pedigree database, and 345 leaves the family in memory for the window's family
// to take over.
constexpr int kHandOverKept = 315;
constexpr int kHandOverOnly = 325;
constexpr int kStored = 335;
constexpr int kAppended = 345;

using sources::column;
using sources::text;

/** A whole number of the text; nothing for an empty text or one that is no whole number. */
std::optional<int> wholeNumber(const QString &value)
{
    // Spaces around the number are allowed, so " 45 " gives 45. "45.5" and a number beyond the
    // range of int give nothing.
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

/** A decimal column (a number, or text in either decimal point); 0 when none. */
double decimal(const QSqlRecord &row, const char *name)
{
    const QVariant value = column(row, name);
    if (value.isNull())
        return 0;
    bool ok = false;
    // The plain conversion is tried first; only if it fails is a comma exchanged for a point, so
    // that "1,75" gives 1.75. Text that still is no number counts as 0, the same as a missing
    // value.
    double number = value.toDouble(&ok);
    if (!ok)
        number =
            value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? number : 0;
}

/** Every row of the statement; nothing after a failure, which stays on the connection. */
std::optional<std::vector<QSqlRecord>>
readRows(TDataConnection &connection, const QString &sql, const QVariantList &values)
{
    TStatementResult read = connection.run(sql, values, eStatementUse::suForwardOnly);
    if (!read.ok())
        return std::nullopt;
    std::vector<QSqlRecord> rows;
    while (read.query.next())
        rows.push_back(read.query.record());
    // The rows are copies, so the statement can be closed here and other statements can run on the
    // connection while the caller walks through them. An empty list means that nothing matched,
    // which callers must keep apart from the failure above.
    read.query.finish();
    return rows;
}

void tellInformation(const QString &title, const QString &instruction, const QString &content)
{
    showMessageDialog(title, instruction, content, cbOK, 0, tiInformation);
}

/** A relative's value that is no whole number: the relative is read no further. */
class TConversionError : public std::exception
{
};

// Empty text throws as well, so callers with an optional column test for emptiness first.
// readRelative catches the error for the relative at hand.
int wholeOrFail(const QString &value)
{
    const std::optional<int> number = wholeNumber(value);
    if (!number)
        throw TConversionError();
    return *number;
}

/** Adds a disease of the key to the relative with the age at diagnosis. */
void giveDisease(TSymbol &ind, const QString &diseaseName, int age)
{
    QString name = diseaseName;
    const int position = Manifestations().findByName(name, -1, 0, true, -1, QString());
    // A disease that is not found in the key adds nothing here. The diagnosis is not lost, as
    // readRelative has already written its text into the relative's comment.
    if (position < 0)
        return;
    int index = -1;
    bool changed = false;
    ind.addManifestation(position, age, 0, 0, 0, index, changed, -1);
}

/** The disease a VAZERA diagnosis stands for; empty for one that gives none. */
QString diseaseOf(const QString &diagnosis)
{
    // The comparison is exact and knows two spellings for each disease: "Ca Breast" is matched,
    // "CA BREAST" gives an empty text.
    if (diagnosis == QLatin1String("Ca breast") || diagnosis == QLatin1String("Ca Breast"))
        return QStringLiteral("Breast cancer");
    if (diagnosis == QLatin1String("Ca colon") || diagnosis == QLatin1String("Ca Colon"))
        return QStringLiteral("Colorectal cancer");
    if (diagnosis == QLatin1String("Ca ovarian") || diagnosis == QLatin1String("Ca Ovarian"))
        return QStringLiteral("Ovarian cancer (i.e. epithelial origin)");
    return QString();
}

/** The first name of a forename and a second forename. */
QString firstNames(const QString &first, const QString &second)
{
    return second.isEmpty() ? first : first + QLatin1Char(' ') + second;
}

/**
 * The pedigree-database ids a store gave the family; a store that was rolled back forgets
 * them, so that nothing in memory names a row that was never kept.
 */
class TStoredFamily
{
public:
    // Must be built before the store begins, because the counts taken here mark what was there
    // beforehand. If the key held 12 diseases then and 14 at the time of forget, those at
    // positions 12 and 13 lose their ids.
    TStoredFamily(TPedigree &pedigree, TPedigreeDBSource &database, TPedigreeDataModule *module)
        : fPedigree(pedigree)
        , fDatabase(database)
        , fModule(module)
        , fDiseasesBefore(Manifestations().numManifestations())
        , fEthnicitiesBefore(module ? module->ethnicities().size() : 0)
    {}
    void forget() const
    {
        // The lock is found by the pedigree's id, so it has to be cleared before that id is reset
        // below.
        if (fPedigree.DBPedigreeID() != -1)
            fDatabase.clearPedigreeLock(fPedigree.DBPedigreeID());
        fPedigree.ClearDBIDs(false);
        fPedigree.setDBPedigreeID(-1);
        fDatabase.IntPedigreeID = -1;
        for (int i = fDiseasesBefore; i < Manifestations().numManifestations(); ++i)
            if (TManifestation *disease = Manifestations().getManifestation(i))
                disease->setDBID(-1);
        // Reloaded when the number of ethnicities has changed since construction. The rollback has
        // to come first, or the reload would read rows that are about to vanish.
        if (fModule && fModule->ethnicities().size() != fEthnicitiesBefore)
            fModule->loadEthnicitiesTable();
    }

private:
    TPedigree &fPedigree;
    TPedigreeDBSource &fDatabase;
    TPedigreeDataModule *fModule;
    int fDiseasesBefore;
    std::size_t fEthnicitiesBefore;
};

} // namespace

// ---- the statements and conversions ----

namespace vazera {

// Several patients may share a file number; TLoad::ids takes the VAZERAID of every row found.
QString fileNumberStatement()
{
    return QStringLiteral("SELECT VAZERAID, FileNo FROM View_MasterPatientTable_as_PatientDetails "
                          "WHERE FileNo=:fileNo;");
}

// The RIGHT JOIN keeps a patient whose ethnic code is missing or unlisted; Ethnicity is then null
// and readPatient gives no ethnicity. With an inner join such a patient would be reported as not
// found.
QString patientStatement()
{
    return QStringLiteral(
        "SELECT View_MasterPatientTable_as_PatientDetails.VAZERAID, "
        "View_MasterPatientTable_as_PatientDetails.PointNo, "
        "View_MasterPatientTable_as_PatientDetails.FileNo, "
        "View_MasterPatientTable_as_PatientDetails.RezuzNo, "
        "View_MasterPatientTable_as_PatientDetails.NHSNo, "
        "View_MasterPatientTable_as_PatientDetails.PtSurname, "
        "View_MasterPatientTable_as_PatientDetails.PtForename1, "
        "View_MasterPatientTable_as_PatientDetails.PtForename2, "
        "View_MasterPatientTable_as_PatientDetails.PtSurnameBirth, "
        "View_MasterPatientTable_as_PatientDetails.PtSex, "
        "View_MasterPatientTable_as_PatientDetails.PtDOB, "
        "View_MasterPatientTable_as_PatientDetails.Comments, "
        "View_MasterPatientTable_as_PatientDetails.PtDOD, "
        "View_MasterPatientTable_as_PatientDetails.RezuzNo, Ethnicity.Ethnicity FROM Ethnicity "
        "RIGHT JOIN View_MasterPatientTable_as_PatientDetails ON "
        "Ethnicity.EthnicCode=View_MasterPatientTable_as_PatientDetails.EthnicCode WHERE "
        "View_MasterPatientTable_as_PatientDetails.VAZERAID=:ID;");
}

// The patient has an entry of their own among the relatives, marked by Self, and the patient's
// diagnoses hang on it. The LEFT JOINs keep a diagnosis that has no site, laterality or
// morphology.
QString patientDiagnosesStatement()
{
    return QStringLiteral(
        "SELECT RelativesDetails.VAZERAID, RelativesDetails.RelCode, RelativesDiagnosis.Diagnosis, "
        "RelativesDiagnosis.Notes, RelativesDiagnosis.Confirmed, RelativesDiagnosis.AgeDiag, "
        "ListTumourSite.Site, ListTumourLat.Lat, ListTumourMorph.Morph FROM (((RelativesDetails "
        "INNER JOIN RelativesDiagnosis ON RelativesDetails.RelsID = RelativesDiagnosis.RelsID) "
        "LEFT JOIN ListTumourLat ON RelativesDiagnosis.LatCode = ListTumourLat.LatCode) LEFT "
        "JOIN ListTumourMorph ON RelativesDiagnosis.MorphCode = ListTumourMorph.MorphCode) LEFT "
        "JOIN ListTumourSite ON RelativesDiagnosis.SiteCode = ListTumourSite.SiteCode WHERE "
        "(RelativesDetails.VAZERAID=:VAZERAID) AND (RelativesDetails.Self<>0)");
}

QString historyStatement()
{
    return QStringLiteral("SELECT * FROM PatientMedicalHistory WHERE VAZERAID=:VAZERAID;");
}

// The order by RelsID is part of the contract with relativeDiagnosesStatement: readRelative walks
// both lists side by side and would miss diagnoses if either order changed.
QString relativesStatement()
{
    return QStringLiteral(
        "SELECT RelativesDetails.VAZERAID, RelativesDetails.RelCode, ListRelation.Relation, "
        "RelativesDetails.RelsID, RelativesDetails.RelSurname, RelativesDetails.RelForename1, "
        "RelativesDetails.RelForename2, RelativesDetails.RelSex, "
        "RelativesDetails.RelSurnameBirth, RelativesDetails.RelAlive, RelativesDetails.RelDOBd, "
        "RelativesDetails.RelDOBm, RelativesDetails.RelDOBy, RelativesDetails.RelDODd, "
        "RelativesDetails.RelDODm, RelativesDetails.RelDODy, RelativesDetails.DeathAge, "
        "RelativesDetails.MatPat FROM RelativesDetails LEFT JOIN ListRelation ON "
        "RelativesDetails.RelCode = ListRelation.RelCode WHERE "
        "RelativesDetails.VAZERAID=:VAZERAID ORDER BY RelativesDetails.RelsID;");
}

QString relativeDiagnosesStatement()
{
    return QStringLiteral(
        "SELECT RelativesDetails.VAZERAID, RelativesDetails.RelCode, RelativesDiagnosis.Diagnosis, "
        "RelativesDiagnosis.RelsID, RelativesDiagnosis.Confirmed, RelativesDiagnosis.AgeDiag, "
        "RelativesDiagnosis.Notes, ListTumourSite.Site, ListTumourLat.Lat, ListTumourMorph.Morph "
        "FROM (((RelativesDetails INNER JOIN RelativesDiagnosis ON RelativesDetails.RelsID = "
        "RelativesDiagnosis.RelsID) LEFT JOIN ListTumourLat ON RelativesDiagnosis.LatCode = "
        "ListTumourLat.LatCode) LEFT JOIN ListTumourMorph ON RelativesDiagnosis.MorphCode = "
        "ListTumourMorph.MorphCode) LEFT JOIN ListTumourSite ON RelativesDiagnosis.SiteCode = "
        "ListTumourSite.SiteCode WHERE RelativesDetails.VAZERAID=:VAZERAID ORDER BY "
        "RelativesDiagnosis.RelsID;");
}

// The first letter decides, in either case: "Male" and "m" give male, while an empty text or
// another letter gives sexUnknown.
eSexes sexOf(const QString &value)
{
    const QString letter = value.trimmed().left(1).toUpper();
    if (letter == QLatin1String("M"))
        return male;
    if (letter == QLatin1String("F"))
        return female;
    return sexUnknown;
}

// Whether an age was given makes no difference to the status; readHistory takes the age from its
// own column. Any other text, the empty one included, gives 3.
int menopauseStatus(const QString &text)
{
    if (text == QLatin1String("NOTYET"))
        return 0;
    if (text == QLatin1String("CURRENTAGE") || text == QLatin1String("CURRENTNOAGE"))
        return 1;
    if (text == QLatin1String("PASTAGE") || text == QLatin1String("PASTNOAGE"))
        return 2;
    return 3;
}

// Past use with a known age is split by the whole years since the start: 2343 days are 6 years and
// give 1, 2000 days are 5 years and give 2. Without a valid start date it gives 2. Texts not
// listed here, the empty one included, give 0.
int hrtUse(const QString &text, const QDate &start, const QDate &today)
{
    if (text == QLatin1String("CURRENTAGE") || text == QLatin1String("CURRENTNOAGE"))
        return 3;
    if (text == QLatin1String("PASTNOAGE"))
        return 2;
    if (text == QLatin1String("PASTAGE"))
        return start.isValid() && wholeYears(start, today) > 5 ? 1 : 2;
    return 0;
}

// Counts in years of 365.25 days, rounded down: 16000 days are 43.8 years and give 43. An invalid
// date gives 0, which callers cannot tell from an age below one year. Since floor rounds away from
// zero for negative numbers, a pair in the wrong order gives a negative result.
int wholeYears(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    return int(std::floor(double(from.daysTo(to)) / 365.25));
}

QString dateText(const QVariant &day, const QVariant &month, const QVariant &year)
{
    const auto positive = [](const QString &value) {
        const std::optional<int> number = wholeNumber(value);
        return number && *number > 0;
    };
    QString yearText = year.isNull() ? QString() : year.toString().trimmed();
    if (yearText.isEmpty())
        return QString();
    // A year may carry one stray character at its end: "1950?" fails at first, loses the question
    // mark and passes as "1950". If the shortened text is no positive whole number either, there
    // is no date at all, whatever the day and month hold.
    if (!positive(yearText)) {
        yearText.chop(1);
        if (!positive(yearText))
            return QString();
    }
    QString result;
    // Day and month are left out unless they are positive whole numbers: 12, 5 and 1950 give
    // "12/5/1950", and a day of 0 gives "5/1950".
    for (const QVariant &part : {day, month}) {
        const QString partText = part.isNull() ? QString() : part.toString().trimmed();
        if (positive(partText))
            result += partText + QLatin1Char('/');
    }
    return result + yearText;
}

// Works in two passes, because a relative may be listed before the parents it is to be linked to.
// The first notes the positions of the patient's parents and grandparents, the second gives
// everyone their parents from those positions. A position of -1 means that there is no such
// person, and it is passed on as "no parent". If two entries claim the same place, the later one
// counts.
void linkFamily(TPedigree &pedigree, const TCodeList &codes, int consultand)
{
    TSymbol *patient = pedigree.getSymbol(consultand);
    if (!patient)
        return;
    int mother = -1;
    int father = -1;
    int maternalGrandmother = -1;
    int paternalGrandmother = -1;
    int maternalGrandfather = -1;
    int paternalGrandfather = -1;
    for (const TFamilysetup &entry : codes) {
        switch (entry.relCode) {
        case 8:
            mother = entry.position;
            break;
        case 9:
            father = entry.position;
            break;
        // Grandparents are told apart by their side; one with neither side marked stays in the
        // family but is noted as nobody's parent.
        case 10:
            if (entry.isMaternal)
                maternalGrandmother = entry.position;
            else if (entry.isPaternal)
                paternalGrandmother = entry.position;
            break;
        case 11:
            if (entry.isMaternal)
                maternalGrandfather = entry.position;
            else if (entry.isPaternal)
                paternalGrandfather = entry.position;
            break;
        default:
            break;
        }
    }
    patient->setMumID(mother);
    patient->setDadID(father);
    const auto parents = [](TSymbol &ind, int mum, int dad) {
        ind.setMumID(mum);
        ind.setDadID(dad);
    };
    for (const TFamilysetup &entry : codes) {
        const int code = entry.relCode;
        // Code 0 is also what readRelative gives for a code that is no whole number. Codes 14 to
        // 20 and 28 pass without a message and reach the default below, so these relatives stay in
        // the family unlinked. The same default leaves the grandparents, 10 and 11, without
        // parents of their own.
        if (code == 0 || (code >= 21 && code <= 27) || code > 28) {
            tellInformation(QStringLiteral("Setting up VAZERA family"),
                            QStringLiteral("Unrecognised relative code - ") + QString::number(code),
                            QStringLiteral("This will be ignored."));
            continue;
        }
        // Code 1 is the patient's own entry, whose parents were set above.
        TSymbol *ind = code == 1 ? nullptr : pedigree.getSymbol(entry.position);
        if (!ind)
            continue;
        switch (code) {
        case 2:
        case 3:
            // Codes 2 and 3 are the patient's children. Any sex other than female enters the
            // patient as the father; the other parent stays open.
            if (patient->sex() == female)
                ind->setMumID(consultand);
            else
                ind->setDadID(consultand);
            break;
        case 4:
        case 6:
            // Codes 4 and 6 share both parents with the patient, while 5 and 7 below share the one
            // on their marked side and get no link when no side is marked.
            parents(*ind, mother, father);
            break;
        case 5:
        case 7:
            if (entry.isMaternal)
                ind->setMumID(mother);
            else if (entry.isPaternal)
                ind->setDadID(father);
            break;
        case 8:
            parents(*ind, maternalGrandmother, maternalGrandfather);
            break;
        case 9:
            parents(*ind, paternalGrandmother, paternalGrandfather);
            break;
        case 12:
        case 13:
            // These get the grandparents of their side as parents and so become siblings of the
            // patient's mother or father. With the maternal grandmother at position 3 and no
            // maternal grandfather, a maternal relative of code 12 gets mother 3 and father -1.
            if (entry.isMaternal)
                parents(*ind, maternalGrandmother, maternalGrandfather);
            else if (entry.isPaternal)
                parents(*ind, paternalGrandmother, paternalGrandfather);
            break;
        default:
            break;
        }
    }
}

} // namespace vazera

// Copies the installation's colour of each stored disease to the family's row and to the key in
// memory. The family's rows must already exist, as they are updated and not inserted. A failed
// look-up is reported and ends the pass, with the diseases done so far keeping their new colours.
void TVAZERASource::setManifestationColours(TPedigreeDBSource &source, int pedigreeID)
{
    TDataConnection *pedigreeConnection = source.pedigreeConnection();
    if (!pedigreeConnection)
        return;
    TManifestations &key = Manifestations();
    for (int i = 0; i < key.numManifestations(); ++i) {
        TManifestation *disease = key.getManifestation(i);
        // A negative id marks a disease that has no row in the database, so there is no colour to
        // look up.
        if (!disease || disease->DBID() < 0)
            continue;
        const std::optional<std::vector<QSqlRecord>> rows = readRows(
            *pedigreeConnection,
            QStringLiteral("SELECT Colour FROM Manifestations WHERE ManifestationID=:param0;"),
            {disease->DBID()});
        if (!rows) {
            showDBErrors(pedigreeConnection->connection());
            return;
        }
        if (rows->empty() || column(rows->front(), "Colour").isNull())
            continue;
        const int colour = intFromField(column(rows->front(), "Colour"), 0);
        // A row of the family: it goes in only while the family's lock is still ours.
        source.writeStatement(
            QStringLiteral("UPDATE PedigreeManifestations SET Colour=:param0 "
                           "WHERE PedigreeID=:param1 AND ManifestationID=:param2;"),
            {colour, pedigreeID, disease->DBID()});
        // Comes after the write, so a statement that throws leaves this disease's colour in memory
        // as it was.
        disease->setColour(TColor(colour));
    }
}

IVAZERAIDForm::~IVAZERAIDForm() = default;

// ---- one load ----

/** One load: its own connection, the patients read one after another into the family. */
class TVAZERASource::TLoad
{
public:
    TLoad(TVAZERASource &source, TPedigree &pedigree, bool withProgress)
        : fSource(source)
        , fPedigree(pedigree)
        , fProgress(withProgress)
    {}

    // Has to succeed before the other methods are used, since their statements run on this
    // connection.
    bool open()
    {
        fProgress.label(QStringLiteral("Connection"));
        return fSource.fModule
               && fSource.fModule->openNamedConnection(fConnection, kConnectionLabel);
    }

    /** The VAZERA IDs to read; nothing when the load ends here. */
    std::optional<QStringList> ids()
    {
        // A number already in the pedigree is taken as the VAZERA ID itself and no form is shown.
        // This has to be settled before the first readPatient, which replaces the number with the
        // patient's file number.
        if (const QString number = fPedigree.PedigreeNumber(); !number.isEmpty())
            return QStringList{number};
        auto *form = TScopedInstance<IVAZERAIDForm>::installed();
        QString id;
        QString fileNumber;
        if (!form || !form->ask(fSource.parent(), id, fileNumber))
            return std::nullopt;
        // An ID wins over a file number if the form gives both.
        if (!id.isEmpty())
            return QStringList{id};
        if (fileNumber.isEmpty())
            return QStringList{};
        const auto rows = readRows(fConnection, vazera::fileNumberStatement(), {fileNumber});
        if (!rows) {
            showDBErrors(fConnection.connection());
            return std::nullopt;
        }
        if (rows->empty()) {
            tellInformation(kOpeningTitle,
                            QStringLiteral("No record with this file number was found"),
                            QStringLiteral("Please try again."));
            return std::nullopt;
        }
        QStringList found;
        for (const QSqlRecord &row : *rows)
            found << text(row, "VAZERAID");
        return found;
    }

    /** Reads the patient as a new consultand; false when the patient cannot be read. */
    bool readPatient(const QString &id);
    /** Reads the relatives of the patient last read and links them to that patient. */
    void readRelatives(const QString &id);

private:
    void readPatientDiagnoses(TSymbol &patient, const QString &id);
    void readHistory(TSymbol &patient, const QString &id);
    /** Reads one relative; its diagnoses from `next` on, which moves past them. */
    void readRelative(const QSqlRecord &row,
                      TFamilysetup &entry,
                      const std::vector<QSqlRecord> &diagnoses,
                      std::size_t &next);

    TVAZERASource &fSource;
    TPedigree &fPedigree;
    sources::TLoadProgressSteps fProgress;
    TDataConnection fConnection{QStringLiteral("VAZERAConnection")};
    // Position of the patient last read, and -1 before the first one. readPatient sets it, and
    // readRelatives relies on it for the patient's own entry and for the links, so the two have to
    // run in that order for each ID.
    int fPatient = -1;
};

bool TVAZERASource::TLoad::readPatient(const QString &id)
{
    fProgress.label(QStringLiteral("Patient details"));
    const auto rows = readRows(fConnection, vazera::patientStatement(), {id});
    if (!rows) {
        showDBErrors(fConnection.connection());
        return false;
    }
    // The ID has to match exactly one row; several rows end the load with the same message as
    // none.
    if (rows->size() != 1) {
        tellInformation(QStringLiteral("VAZERA getting patient details"),
                        QStringLiteral("VAZERAID ") + id + QStringLiteral(" not found"),
                        QString());
        return false;
    }
    const QSqlRecord &row = rows->front();
    const QString fileNo = text(row, "FileNo");
    // With several patients in one load each call overwrites the number and name, so the family
    // ends up with those of the last one.
    fPedigree.setPedigreeNumber(fileNo.isEmpty() ? text(row, "VAZERAID") : fileNo);
    fPedigree.setName(text(row, "PtSurname"));

    TSymbol &patient = *fPedigree.addSymbol();
    fPatient = fPedigree.indexOfSymbol(&patient);
    patient.setProbandStatus(consultand);
    patient.setProbandPos(settings().defaultProbandPos());
    fPedigree.addProband(&patient);
    patient.setMumID(-1);
    patient.setDadID(-1);
    patient.setLastName(text(row, "PtSurname"));
    patient.setFirstName(firstNames(text(row, "PtForename1"), text(row, "PtForename2")));
    patient.setMaidenName(text(row, "PtSurnameBirth"));
    patient.setSex(vazera::sexOf(text(row, "PtSex")));
    patient.setHealthNum(text(row, "NHSNo"));
    patient.setDBID(VAZERADB, text(row, "VAZERAID"));
    if (!column(row, "RezuzNo").isNull())
        patient.setDBID(RezuzDB, text(row, "RezuzNo"));
    // A field without a date comes back as 0 and leaves the date of birth unset.
    if (const double born = dateFromField(column(row, "PtDOB")); born != 0)
        patient.DOB().setAsDateTime(born);
    if (const double died = dateFromField(column(row, "PtDOD")); died != 0) {
        patient.DOD().setAsDateTime(died);
        patient.setIndState(Deceased);
    } else {
        patient.setIndState(Alive);
    }
    const QVariant ethnicity = column(row, "Ethnicity");
    TPedigreeDBSource *db = fSource.database();
    // Without an ethnicity or a pedigree database the patient gets -1. Otherwise the look-up may
    // add a new ethnicity to the database, which is why getPedigree holds a TEthnicitiesOfRead
    // around the whole read.
    patient.setEthnicity(ethnicity.isNull() || !db ? -1 : db->checkEthnicity(ethnicity.toString()));
    patient.comment().append(text(row, "Comments"));

    readPatientDiagnoses(patient, id);
    fProgress.percent(100);
    return true;
}

// Reads the patient's own diagnoses, then works out a missing age of a living patient from the
// date of birth, and last reads the medical history. A failure here does not undo the patient:
// readPatient still answers true.
void TVAZERASource::TLoad::readPatientDiagnoses(TSymbol &patient, const QString &id)
{
    const auto rows = readRows(fConnection, vazera::patientDiagnosesStatement(), {id});
    if (!rows) {
        // The rest of the patient stays unread; the patient is read.
        showDBErrors(fConnection.connection());
        return;
    }
    fProgress.percent(50);
    for (const QSqlRecord &row : *rows) {
        const QString confirmed = text(row, "Confirmed");
        QString letter;
        // No confirmation and "N" give the cross, "Y" gives the bar, and any other letter gives no
        // mark but is still shown in the line below.
        if (confirmed.isEmpty()) {
            patient.setSymbolSet(patient.SymbolSet() + eCrossAbove);
        } else {
            letter = confirmed.left(1).toUpper();
            if (letter == QLatin1String("N"))
                patient.setSymbolSet(patient.SymbolSet() + eCrossAbove);
            else if (letter == QLatin1String("Y"))
                patient.setSymbolSet(patient.SymbolSet() + eBarAbove);
        }
        // A diagnosis is written down only with its age: "Ca breast", "Yes" and 45 give "Ca
        // breast(Y) @45". Without an age it leaves just its mark.
        if (const QString age = text(row, "AgeDiag"); !age.isEmpty()) {
            QString line = text(row, "Diagnosis");
            if (!letter.isEmpty())
                line += QLatin1Char('(') + letter + QLatin1Char(')');
            patient.addInformation(line + QStringLiteral(" @") + age);
        }
    }
    // No age yet reads as 0 or less.
    if (patient.age() <= 0 && !patient.DOB().isNull() && patient.IndState() == Alive)
        patient.setAge(vazera::wholeYears(patient.DOB().toQDate(), clockToday()));
    readHistory(patient, id);
}

void TVAZERASource::TLoad::readHistory(TSymbol &patient, const QString &id)
{
    const auto rows = readRows(fConnection, vazera::historyStatement(), {id});
    if (!rows) {
        showDBErrors(fConnection.connection());
        return;
    }
    // A patient without a history keeps the risk information untouched; if there are several rows,
    // the first is used.
    if (rows->empty())
        return;
    const QSqlRecord &row = rows->front();
    TRiskInfoRec &risk = patient.RiskInfoRec();
    // Written with the individual by the pedigree database source.
    risk.setID(-2);
    risk.setMenarcheAge(wholeNumber(text(row, "MenarcheAge")).value_or(0));
    risk.setMenopauseStatus(vazera::menopauseStatus(text(row, "Menopause")));
    risk.setMenopauseAge(wholeNumber(text(row, "MenopuaseAge")).value_or(0));
    const double started = dateFromField(column(row, "HRTStartDate"));
    // A missing start date becomes an invalid QDate, which hrtUse handles as "start unknown".
    risk.setHRTUse(vazera::hrtUse(
        text(row, "HRT"), started != 0 ? dateTimeToQDate(started) : QDate(), clockToday()));
    risk.setHRTLength(wholeNumber(text(row, "HRTTimeYrs")).value_or(0));
    const double metres = decimal(row, "HeightM");
    // Metres are used if given, otherwise feet and inches are converted: 5 feet 6 inches give
    // 1.524 + 0.1524 = 1.6764. With neither, the height is 0.
    risk.setHeight(float(metres != 0 ? metres
                                     : decimal(row, "HeightFeet") * 0.3048
                                           + decimal(row, "HeightInches") * 0.0254));
    const double kilograms = decimal(row, "WeightKg");
    // Kilograms go first in the same way: 10 stones 4 pounds give 63.503 + 1.814, about 65.317.
    risk.setWeight(float(kilograms != 0 ? kilograms
                                        : decimal(row, "WeightStones") * 6.35029318
                                              + decimal(row, "WeightLbs") * 0.45359237));
}

// Either read may fail without ending the load. Without relatives, only the patient is left to
// link; without diagnoses, the relatives are still read and linked.
void TVAZERASource::TLoad::readRelatives(const QString &id)
{
    std::vector<QSqlRecord> relatives;
    if (auto rows = readRows(fConnection, vazera::relativesStatement(), {id}))
        relatives = std::move(*rows);
    else
        showDBErrors(fConnection.connection());
    std::vector<QSqlRecord> diagnoses;
    if (auto rows = readRows(fConnection, vazera::relativeDiagnosesStatement(), {id}))
        diagnoses = std::move(*rows);
    else
        showDBErrors(fConnection.connection());

    // One entry for each relative at the same index, filled by readRelative and used by linkFamily
    // after the loop.
    TCodeList codes(relatives.size());
    const int n = int(relatives.size());
    fProgress.label(QStringLiteral("Relatives details"));
    // One cursor through the diagnoses, shared by all relatives of this patient. It only moves
    // forward, which works because both lists are ordered by RelsID.
    std::size_t next = 0;
    for (int i = 0; i < n; ++i) {
        readRelative(relatives[std::size_t(i)], codes[std::size_t(i)], diagnoses, next);
        // With 8 relatives the first gives 12 and the last 100. With none the loop does not run,
        // so nothing is divided by zero.
        fProgress.percent((i + 1) * 100 / n);
    }
    fProgress.label(QStringLiteral("Setting up family"));
    fProgress.label(QStringLiteral("Setting up relationships"));
    vazera::linkFamily(fPedigree, codes, fPatient);
    fProgress.percent(100);
}

// Code and side are noted before anything that can throw, so a relative with a bad age is still
// linked by linkFamily. The relative joins the pedigree before its details are read and stays
// there if reading them breaks off.
void TVAZERASource::TLoad::readRelative(const QSqlRecord &row,
                                        TFamilysetup &entry,
                                        const std::vector<QSqlRecord> &diagnoses,
                                        std::size_t &next)
{
    entry.relCode = wholeNumber(text(row, "RelCode")).value_or(0);
    const QString side = text(row, "MatPat").left(1).toUpper();
    entry.isMaternal = side == QLatin1String("M");
    entry.isPaternal = side == QLatin1String("P");
    const QString relsID = text(row, "RelsID");
    const std::optional<int> relsNumber = wholeNumber(relsID);
    // The diagnoses are ordered by RelsID as the relatives are: rows before this relative's
    // (the patient's own, a relative whose rows were left) are passed over.
    const auto before = [&](const QSqlRecord &diagnosis) {
        // The patient's own diagnoses are in this list too, although readPatientDiagnoses has
        // already dealt with them.
        if (text(diagnosis, "RelCode") == QLatin1String("1"))
            return true;
        const std::optional<int> at = wholeNumber(text(diagnosis, "RelsID"));
        // If the cursor stands on rows for 11, 11 and 14 and the relative is 14, both rows for 11
        // are passed over. If either id is no whole number the two cannot be ordered, and the
        // cursor stays where it is.
        return at && relsNumber ? *at < *relsNumber : false;
    };
    const auto isOwn = [&](const QSqlRecord &diagnosis) {
        return text(diagnosis, "RelsID") == relsID;
    };
    // This entry is the patient, who is in the family already: it takes the known position and
    // adds no second person.
    if (entry.relCode == 1) {
        entry.position = fPatient;
        return;
    }
    TSymbol &ind = *fPedigree.addSymbol();
    entry.position = fPedigree.indexOfSymbol(&ind);
    ind.setMumID(-1);
    ind.setDadID(-1);
    try {
        ind.setIndividualID(relsID);
        ind.setDBID(VAZERADB, relsID);
        ind.setLastName(text(row, "RelSurname"));
        ind.setFirstName(firstNames(text(row, "RelForename1"), text(row, "RelForename2")));
        ind.setSex(vazera::sexOf(text(row, "RelSex")));
        ind.setMaidenName(text(row, "RelSurnameBirth"));
        if (const QString alive = text(row, "RelAlive"); !alive.isEmpty())
            if (wholeNumber(alive).value_or(0) == 0)
                ind.setIndState(Deceased);
        if (const QString born = vazera::dateText(
                column(row, "RelDOBd"), column(row, "RelDOBm"), column(row, "RelDOBy"));
            !born.isEmpty())
            ind.DOB().setAsString(born);
        if (const QString died = vazera::dateText(
                column(row, "RelDODd"), column(row, "RelDODm"), column(row, "RelDODy"));
            !died.isEmpty()) {
            ind.DOD().setAsString(died);
            // A date of death marks the relative as deceased whatever RelAlive says.
            ind.setIndState(Deceased);
        }
        if (const QString deathAge = text(row, "DeathAge"); !deathAge.isEmpty())
            ind.setAge(wholeOrFail(deathAge));

        // Brings the cursor to this relative's first row, or to a later relative's row if this one
        // has no diagnoses.
        while (next < diagnoses.size() && before(diagnoses[next]))
            ++next;
        int age = 0;
        for (; next < diagnoses.size() && isOwn(diagnoses[next]); ++next) {
            const QSqlRecord &diagnosis = diagnoses[next];
            const QString name = text(diagnosis, "Diagnosis");
            const QString ageText = text(diagnosis, "AgeDiag");
            ind.comment().append(ageText.isEmpty()
                                     ? name
                                     : name + QStringLiteral(" (") + ageText + QLatin1Char(')'));
            const QString lat = text(diagnosis, "Lat");
            QString laterality;
            // The side reaches the comment only along with a confirmation: "Breast", "Left" and
            // "Y" give "Breast (Left)(Y)", while without a confirmation the site stands alone.
            if (lat == QLatin1String("Unknown"))
                laterality = QStringLiteral("; Side unknown");
            else if (!lat.isEmpty())
                laterality = QStringLiteral(" (") + lat + QLatin1Char(')');
            const QString confirmed = text(diagnosis, "Confirmed").toUpper();
            // Anything that does not start with Y gives the cross, an empty confirmation included.
            // This differs from the patient, for whom letters other than N and Y give no mark.
            ind.setSymbolSet(ind.SymbolSet()
                             + (confirmed.startsWith(QLatin1Char('Y')) ? eBarAbove : eCrossAbove));
            QString site = text(diagnosis, "Site");
            if (!confirmed.isEmpty())
                site += laterality + QLatin1Char('(') + confirmed + QLatin1Char(')');
            ind.comment().append(site);
            ind.comment().append(text(diagnosis, "Morph"));
            if (const QString notes = text(diagnosis, "Notes"); !notes.isEmpty())
                ind.comment().append(notes);
            if (!ageText.isEmpty()) {
                // May throw while the cursor is still on this row. The handler below then moves
                // past it and the relative's remaining rows, so the next relative starts at the
                // right place.
                age = wholeOrFail(ageText);
                ind.setAge(age);
            }
            if (const QString disease = diseaseOf(name); !disease.isEmpty())
                giveDisease(ind, disease, age);
        }

        // An age that is still missing is worked out from the dates: up to the death if its date
        // is known, else up to today. Someone deceased without a date of death gets no age,
        // because today's would be too high.
        if (ind.age() <= 0 && !ind.DOB().isNull()) {
            const QDate born = ind.DOB().toQDate();
            if (!ind.DOD().isNull())
                ind.setAge(vazera::wholeYears(born, ind.DOD().toQDate()));
            else if (ind.IndState() != Deceased)
                ind.setAge(vazera::wholeYears(born, clockToday()));
        }
    } catch (const TConversionError &) {
        // The relative stays as far as it was read; its diagnoses left are passed over.
        while (next < diagnoses.size() && isOwn(diagnoses[next]))
            ++next;
        // The load goes on with the next relative after this message.
        tellInformation(QStringLiteral("Getting details of relative"),
                        QStringLiteral("Conversion error for ") + relsID + QLatin1Char('\n')
                            + QLatin1Char('(') + ind.FirstName() + QLatin1Char(' ') + ind.LastName()
                            + QLatin1Char(')'),
                        QStringLiteral("Please check dates of birth and death and ages."));
    }
}

// ---- the source ----

TVAZERASource::TVAZERASource(QObject *owner,
                             TPedigreeDataModule *module,
                             TDatabaseSource database,
                             TProgramRunning programRunning)
    : TPedigreeSources(owner)
    , fModule(module)
    , fDatabase(std::move(database))
    , fProgramRunning(programRunning ? std::move(programRunning) : TProgramRunning(isOrvaneRunning))
{
    sourceName = QStringLiteral("VAZERA database");
}

TVAZERASource::~TVAZERASource()
{
    // The action belongs to the parent object and could outlive this source, while its handler
    // calls back into the source. It therefore has to go first.
    delete fAppendAction.data();
}

// Null when no database was supplied or the supplier has none at the moment; callers have to
// check.
TPedigreeDBSource *TVAZERASource::database() const
{
    return fDatabase ? fDatabase() : nullptr;
}

// Answers success without writing anything. Storing a loaded family is done in getPedigree,
// through the pedigree database.
bool TVAZERASource::savePedigree(TPedigree &, bool)
{
    return true;
}

// The appending mode is not accepted here; it is started by AppendVAZERAClick.
bool TVAZERASource::actionsVersionNumber(int num)
{
    return num == kHandOverKept || num == kHandOverOnly || num == kStored;
}

void TVAZERASource::getMenuActions(TPedigree *pedigree,
                                   int &numMenuActions,
                                   QList<QAction *> &items)
{
    const TDBConnections &list = DBConnections();
    // The entry is offered only if the connection is listed and has a connection string. Otherwise
    // the count is 0 and the list of items is left as it came.
    const int index = list.connectionID(kConnectionLabel);
    if (index < 0 || index >= int(list.Connections.size())
        || list.Connections[std::size_t(index)].connectionStr.isEmpty()) {
        numMenuActions = 0;
        return;
    }
    // AppendVAZERAClick later takes the family to append to from here.
    setBasePedigree(pedigree);
    // The menu is built again for each family; the action made for the last one goes.
    delete fAppendAction.data();
    auto *action = new QAction(QStringLiteral("Append from VAZERA"), parent());
    QObject::connect(action, &QAction::triggered, action, [this] { AppendVAZERAClick(); });
    fAppendAction = action;
    items.append(action);
    numMenuActions = 1;
}

void TVAZERASource::AppendVAZERAClick()
{
    TPedigree *base = basePedigree();
    // The number of individuals is the test for success: if it is unchanged after the append,
    // nothing has joined. All later steps depend on this comparison.
    const int before = base ? base->numSymbols() : 0;
    // An ethnicity the user let be added while the family was read is stored at once, as the
    // question is answered; a family that did not join takes it away again, so that a refused
    // or failed append leaves every table as it was.
    {
        TEthnicitiesOfRead ethnicities(fModule);
        sources::appendFromSource(*this, kAppended);
        if (base && base->numSymbols() != before)
            ethnicities.keep();
    }
    // The window's family takes the installation's colours of the diseases once the family read
    // has joined it and is stored: a refused or failed append changes none of its rows.
    TPedigreeDBSource *db = database();
    if (!base || base->numSymbols() == before || base->DBPedigreeID() == -1
        || base->IsReadOnlyPedigree() || !db || !db->pedigreeConnection())
        return;
    try {
        setManifestationColours(*db, base->DBPedigreeID());
    } catch (const TDatabaseError &) {
        // The failing statement has been reported.
    }
}

int TVAZERASource::getPedigree(int inputType,
                               TPedigree &pedigree,
                               QString &addPedInfo,
                               const TCheckDBPedigree &checkDBPed,
                               bool &manifestationBoxSet,
                               bool appending)
{
    // Every load ends in a stored family or a hand-over: a user who may only read goes no
    // further than this.
    if (sources::refuseReadOnlyUser(kOpeningTitle))
        return -2;
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
    // Keeps the last three digits, which are compared with the modes at the top.
    fMode = inputType % 1000;
    // The ethnicities added as the patients are read are stored at once; a load that ends
    // without its family takes them out again.
    TEthnicitiesOfRead ethnicities(fModule);
    const bool withProgress = fMode != kAppended && !loadingWithoutWindow();

    try {
        // The connection and its statements end with the load.
        TLoad load(*this, pedigree, withProgress);
        if (!load.open()) {
            // Without a connection and with the connections file locked, as every save leaves
            // it, nothing was asked or said: the load must not end without a word.
            TDBConnections &list = DBConnections();
            const QString given =
                list.Connections[std::size_t(list.connectionID(QStringLiteral("VAZERADB")))]
                    .connectionStr;
            if (given.trimmed().isEmpty() && list.fileIsReadOnly())
                showMessageDialog(kOpeningTitle,
                                  QStringLiteral("Unable to open VAZERA data source."),
                                  QStringLiteral("Please check the VAZERA database connection "
                                                 "is set up."),
                                  cbOK,
                                  0,
                                  tiInformation);
            return -2;
        }
        const std::optional<QStringList> ids = load.ids();
        if (!ids)
            return -2;
        // All IDs go into the same family, each patient with their own relatives. One patient that
        // cannot be read ends the load for all of them.
        for (const QString &id : *ids) {
            if (!load.readPatient(id))
                return -2;
            load.readRelatives(id);
        }
    } catch (const TDatabaseError &) {
        // A look-up or an addition of the pedigree database that failed (the ethnicities) has
        // been reported: the load ends there, and nothing of the family is kept.
        return -2;
    } catch (const std::exception &error) {
        showMessageDialog(
            kOpeningTitle, QString::fromLocal8Bit(error.what()), QString(), cbOK, 0, tiError);
        return -2;
    }
    pedigree.setOtherDBType(VAZERADB);

    if (fMode == kHandOverKept || fMode == kHandOverOnly) {
        const int group = showMessageDialog(QStringLiteral("Cancer diagnoses"),
                                            QStringLiteral("Please select major cancer group"),
                                            QString(),
                                            0,
                                            0,
                                            tiInformation,
                                            parent(),
                                            QStringLiteral("Breast/ovarian;Colorectal;Other"));
        // The buttons of the question answer 100, 101 and 102 from left to right; any other answer
        // means no hand-over. "Colorectal" gives 101 and is sent as index 1.
        bool handOver = group >= 100 && group <= 102;
        // Asked only if the program is not found running. The first button, 100, is taken at its
        // word and there is no second check.
        if (handOver && !fProgramRunning())
            handOver =
                showMessageDialog(QStringLiteral("Run Orvane"),
                                  QStringLiteral("Orvane is not running. Please start it up"),
                                  QString(),
                                  0,
                                  0,
                                  tiInformation,
                                  parent(),
                                  QStringLiteral("I have started it;I don't want it"))
                == 100;
        if (handOver) {
            try {
                // The group answers 1 to 3; the hand-over's disease index counts from 0.
                pedigree.sendToOrvane(group - 100,
                                      QLatin1Char('g'),
                                      QStringLiteral("orvane~2"),
                                      pedigree.nSingleParent());
            } catch (const std::exception &error) {
                showMessageDialog(kOpeningTitle,
                                  QString::fromLocal8Bit(error.what()),
                                  QString(),
                                  cbOK,
                                  0,
                                  tiError);
            }
        }
        // The mode decides the result, not the hand-over: a declined or failed one still ends in 0
        // when the family is kept. In the other mode -2 is returned even after a successful
        // hand-over, and the ethnicities added are taken out again.
        if (fMode != kHandOverKept)
            return -2;
        ethnicities.keep();
        return 0;
    }

    // What is stored, here or with the window's family, is checked before any of it is written.
    const sources::TStoreCheck check = sources::checkBeforeStoring(pedigree, database());
    if (fMode == kAppended) {
        // Built in memory: the window's family takes it over and stores it with itself; the
        // colours of its diseases follow once it has joined (AppendVAZERAClick).
        sources::tellStoreCheck(check, kOpeningTitle);
        ethnicities.keep();
        return 0;
    }

    TPedigreeDBSource *db = database();
    if (!db || !db->pedigreeConnection())
        return -2;
    // The row and the family are one transaction: a store that fails keeps neither.
    const TStoredFamily stored(pedigree, *db, fModule);
    // Declared after the ethnicities' guard and therefore destroyed before it: the guard does its
    // taking out when this transaction is over.
    TWriteTransaction transaction(*db);
    // The rollback comes first, since forget may reload the ethnicities and has to see the table
    // without the undone rows.
    const auto rollBack = [&] {
        transaction.rollback();
        stored.forget();
        return -2;
    };
    try {
        if (db->createPedigreeInDB(pedigree, false, false, nullptr, true) != cpOK)
            return rollBack();
        if (!db->savePedigree(pedigree, false))
            return rollBack();
        pedigree.AddSymAsSource(pedigree.getSymbol(0));
        // Needs the id and the disease rows that the two steps above have written, and stays
        // inside the transaction so that the colours are undone with the rest.
        setManifestationColours(*db, pedigree.DBPedigreeID());
        if (!transaction.commit()) {
            // The errors are shown before the rollback uses the connection again.
            showDBErrors(db->pedigreeConnection()->connection());
            return rollBack();
        }
    } catch (const std::exception &error) {
        // Undone before the message, so that no transaction stays open while the dialog waits for
        // the user.
        rollBack();
        showMessageDialog(
            kOpeningTitle, QString::fromLocal8Bit(error.what()), QString(), cbOK, 0, tiError);
        return -2;
    }
    // Kept only after the commit; every earlier way out of the storing leaves the added
    // ethnicities to be removed.
    ethnicities.keep();
    sources::tellStoreCheck(check, kOpeningTitle);
    return 0;
}
