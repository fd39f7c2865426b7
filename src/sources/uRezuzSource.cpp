/*
 * Loads a family from the Rezuz database into a pedigree and stores it in the pedigree database,
 * refreshes one individual from its Rezuz row, and writes a new individual back to Rezuz.
 * getPedigree drives a load through a TLoad, whose steps share a look-up from Rezuz id to position
 * in the family; patients must therefore be read before tests are attached or diagnoses given.
 * What a load writes is held in one transaction of the pedigree database, with TFormerIds undoing
 * the ids in memory when it is rolled back. addSymbol goes the other way, in a transaction of the
 * Rezuz connection.
 */
#include "sources/uRezuzSource.h"

#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uSqlDialect.h"
#include "database/uUnlistedTests.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uDBErrors.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "sources/uIndividualMatch.h"
#include "sources/uLoadProgressSteps.h"
#include "sources/uSourceChecks.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

const QString kCheckingTitle = QStringLiteral("Checking Rezuz datasource");
const QString kPedigreeTitle = QStringLiteral("Loading pedigree from REZUZ");
const QString kIndividualsTitle = QStringLiteral("Loading individuals from REZUZ");
const QString kStatusTitle = QStringLiteral("Loading Disease_Status from REZUZ");
const QString kDiagnosesTitle = QStringLiteral("Loading manifestations from REZUZ");
const QString kTestsTitle = QStringLiteral("Loading test results from REZUZ");
const QString kReadFailed = QStringLiteral("Pedigree read failed: ");

constexpr int kLoadCode = 517;
constexpr int kNoFamilyCode = 501;

using sources::column;
using sources::flag;
using sources::text;

void tellReadFailed(const QString &title, const QString &error)
{
    showMessageDialog(title, kReadFailed + error, QString(), cbOK, 0, tiError);
}

/** The text of a connection's last error, for the step messages. */
QString lastErrorText(const TStatementResult &result)
{
    return result.error.text().trimmed();
}

/** A step that could not be read: its message, and the load goes on. */
class TStepFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The type matters: inside the transaction getPedigree catches TStepFailed around a single step
// and goes on with the next, whereas another exception reaches its outer catch and rolls the whole
// load back.
[[noreturn]] void failStep(const TStatementResult &result)
{
    throw TStepFailed(lastErrorText(result).toStdString());
}

/** Every row a statement gave, read before anything else runs. */
std::vector<QSqlRecord> allRows(TStatementResult &read)
{
    std::vector<QSqlRecord> rows;
    while (read.query.next())
        rows.push_back(read.query.record());
    // The records are copies that outlive the query, so the result set can be released here
    // instead of staying open while the caller works through the rows.
    read.query.finish();
    return rows;
}

/** Every row of a step's statement; a statement that fails fails the step. */
std::vector<QSqlRecord>
stepRows(TDataConnection &connection, const QString &sql, const QVariantList &values = {})
{
    TStatementResult read = connection.run(sql, values, eStatementUse::suForwardOnly);
    if (!read.ok())
        failStep(read);
    return allRows(read);
}

void tellNewIndividuals(int count)
{
    showMessageDialog(kPedigreeTitle,
                      QString::number(count) + QStringLiteral(" new individuals have been added."),
                      QString(),
                      cbOK,
                      0,
                      tiInformation);
}

/**
 * The pedigree-database ids a load may give the family, its individuals, their diagnoses and
 * the disease key; a load whose writes were rolled back puts them back, so that nothing in
 * memory points at a row that was never kept.
 */
class TFormerIds
{
public:
    // Ids are recorded by position: individual by index in the family, diagnosis by index in the
    // individual, disease by index in the key. restore reads them by the same positions, so this
    // must be built before the load adds anything.
    explicit TFormerIds(const TPedigree &pedigree)
        : fPedigreeID(pedigree.DBPedigreeID())
    {
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TSymbol &sym = *pedigree.getSymbol(i);
            std::vector<int> diagnoses;
            for (int d = 0; d < sym.numManifestations(); ++d)
                diagnoses.push_back(sym.getManifestation(d)->IndManifestationDBID());
            fIndividuals.push_back({sym.getDBID(PedigreeDB), std::move(diagnoses)});
        }
        for (int i = 0; i < Manifestations().numManifestations(); ++i)
            fDiseases.push_back(Manifestations().getManifestation(i)->DBID());
    }

    void restore(TPedigree &pedigree) const
    {
        pedigree.setDBPedigreeID(fPedigreeID);
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            TSymbol &sym = *pedigree.getSymbol(i);
            // An index past the recorded ones belongs to an individual the load added. With 5
            // recorded, individual 5 gets an empty id, and its diagnoses get -1.
            const bool before = i < int(fIndividuals.size());
            sym.setDBID(PedigreeDB, before ? fIndividuals[std::size_t(i)].id : QString());
            for (int d = 0; d < sym.numManifestations(); ++d) {
                const std::vector<int> *kept =
                    before ? &fIndividuals[std::size_t(i)].diagnoses : nullptr;
                // An individual known before may have gained diagnoses: with two recorded, the
                // first two get their former ids back and a third gets -1.
                sym.getManifestation(d)->setIndManifestationDBID(
                    kept && d < int(kept->size()) ? (*kept)[std::size_t(d)] : -1);
            }
        }
        for (int i = 0; i < Manifestations().numManifestations(); ++i)
            Manifestations().getManifestation(i)->setDBID(
                i < int(fDiseases.size()) ? fDiseases[std::size_t(i)] : -1);
    }

private:
    struct TIndividual
    {
        QString id;
        std::vector<int> diagnoses;
    };
    int fPedigreeID;
    std::vector<TIndividual> fIndividuals;
    // The disease key is reached through Manifestations(), not through the pedigree, so its ids
    // need putting back separately.
    std::vector<int> fDiseases;
};

using TProgress = sources::TLoadProgressSteps;

// Looks at the first letter only, in either case, so "f" and "Female" both give female. An empty
// value or another letter returns `unchanged`, which keeps a row without a usable sex from erasing
// the one the individual has.
eSexes sexOf(const QString &value, eSexes unchanged)
{
    if (value.isEmpty())
        return unchanged;
    switch (value.at(0).toUpper().unicode()) {
    case 'A':
        return sexAmbiguous;
    case 'F':
        return female;
    case 'M':
        return male;
    case 'U':
        return sexUnknown;
    default:
        return unchanged;
    }
}

// The words begin with the letters sexOf looks for, so a sex written by addSymbol is read back as
// the same one.
QString sexText(eSexes sex)
{
    switch (sex) {
    case male:
        return QStringLiteral("Male");
    case female:
        return QStringLiteral("Female");
    case sexAmbiguous:
        return QStringLiteral("Ambiguous");
    default:
        return QStringLiteral("Unknown");
    }
}

/** A date of the individual as Rezuz keeps dates; null when none was entered. */
QVariant rezuzDate(const TRezuzDate &date)
{
    // A date value of 0 stands for no date, as it does where rows are read. The null result makes
    // addSymbol leave the column out; for a real date the time of day is dropped.
    if (date.isNull() || date.AsDateTime() == 0)
        return {};
    return dateTimeToQDateTime(date.AsDateTime()).date();
}

/** The Rezuz id of an individual as a number; -1 for none. */
int rezuzID(const TSymbol &sym)
{
    return intFromField(QVariant(sym.getDBID(RezuzDB)), -1);
}

/**
 * A transaction of the Rezuz data connection that takes the write lock before its first read
 * on an embedded file (a reader there would otherwise share the file until its first write);
 * rolled back unless committed.
 */
class TRezuzTransaction
{
public:
    explicit TRezuzTransaction(TDataConnection &connection)
        : fConnection(connection)
    {
        // BEGIN IMMEDIATE has to be run as a statement, because transaction() offers no way to ask
        // for the early lock. Without a dialect the ordinary transaction is used. fOpen stays
        // false when neither begins, so the destructor then has nothing to roll back.
        const TSqlDialect *dialect = connection.dialect();
        if (dialect && dialect->isFileDatabase())
            fOpen = connection.run(QStringLiteral("BEGIN IMMEDIATE")).ok();
        else
            fOpen = connection.database().transaction();
    }
    ~TRezuzTransaction()
    {
        if (fOpen)
            fConnection.database().rollback();
    }
    // A copy would roll back the same transaction a second time when it is destroyed.
    TRezuzTransaction(const TRezuzTransaction &) = delete;
    TRezuzTransaction &operator=(const TRezuzTransaction &) = delete;

    bool began() const { return fOpen; }
    bool commit()
    {
        if (!fOpen)
            return false;
        // Cleared before the attempt: from here on this method settles the transaction itself, by
        // commit or by rollback, and the destructor must not touch it again.
        fOpen = false;
        QSqlDatabase db = fConnection.database();
        if (db.commit())
            return true;
        // The error is handed over before the rollback, which may leave an error of its own on the
        // database. addSymbol then shows it through the connection.
        fConnection.connection().setLastError(db.lastError());
        db.rollback();
        return false;
    }

private:
    TDataConnection &fConnection;
    bool fOpen = false;
};

} // namespace

// ---- the name code and the disabled items ----

QString rezuzSoundex(const QString &name)
{
    if (name.isEmpty())
        return QString();
    // The letters of each digit's group.
    static const std::pair<QLatin1String, QChar> groups[] = {
        {QLatin1String("BFPV"), QLatin1Char('1')},
        {QLatin1String("CGJKQSXZ"), QLatin1Char('2')},
        {QLatin1String("DT"), QLatin1Char('3')},
        {QLatin1String("L"), QLatin1Char('4')},
        {QLatin1String("MN"), QLatin1Char('5')},
        {QLatin1String("R"), QLatin1Char('6')},
    };
    // Gives the null character for a letter without a group, such as a vowel, H, W or Y, and for
    // anything that is not a letter; such characters add nothing to the code.
    const auto digit = [](QChar c) {
        for (const auto &[letters, group] : groups)
            if (letters.contains(c.toUpper()))
                return group;
        return QChar();
    };
    // The first character is kept as written, case included. "Smith" gives S, then 5 for m and 3
    // for t, and is filled up to "S530".
    QString code(name.at(0));
    for (qsizetype i = 1; i < name.size() && code.size() < 4; ++i) {
        // The second character is examined whatever the first was.
        if (i > 1 && name.at(i) == name.at(i - 1))
            continue;
        // Repeats are judged by character, not by group: in "Jackson" c, k and s each add a 2,
        // which gives "J222". Codes must go on being formed this way to compare equal with those
        // addSymbol has already stored in SOUNDEX.
        if (const QChar d = digit(name.at(i)); !d.isNull())
            code += d;
    }
    while (code.size() < 4)
        code += QLatin1Char('0');
    return code;
}

// The items a loaded family takes from its source, among them the names, addresses, sex and dates
// that getSymbolValues fills in. getPedigree puts the list in force only once a load has been
// committed.
TDataItemIDs rezuzDisabledDataItems()
{
    return {iiFirstName,
            iiLastName,
            iiComment,
            iiAddInfo,
            iiDOB,
            iiAge,
            iiCurrentAge,
            iiAddress1,
            iiAddress2,
            iiCity,
            iiCounty,
            iiCountry,
            iiZip,
            iiHealthNum,
            iiProband,
            iiSex,
            iiMaidenname,
            iiKnownas,
            iiDod};
}

// ---- the source ----

TRezuzSource::TRezuzSource(QObject *owner,
                           TPedigreeDataModule *module,
                           TDatabaseSource database,
                           TFindFamily findFamily)
    : TPedigreeSources(owner)
    , fModule(module)
    , fDatabase(std::move(database))
    , fFindFamily(std::move(findFamily))
    , fRezuz(QStringLiteral("RezuzConnection"))
    , fReference(QStringLiteral("SMSRefConnection"))
{
    sourceName = QStringLiteral("Rezuz Clinical Database");
}

TRezuzSource::~TRezuzSource() = default;

// Null when no callback was given or when the callback has no source to offer; callers test for
// it.
TPedigreeDBSource *TRezuzSource::database() const
{
    return fDatabase ? fDatabase() : nullptr;
}

// Only the last three digits count: 2517 % 1000 is 517 and is accepted, as is 1501, while 1518 is
// not.
bool TRezuzSource::actionsVersionNumber(int num)
{
    const int code = num % 1000;
    return code == kLoadCode || code == kNoFamilyCode;
}

void TRezuzSource::closeConnections()
{
    for (TDataConnection *connection : {&fRezuz, &fReference})
        if (connection->Connected())
            connection->Close();
}

bool TRezuzSource::connectionIsAvailable()
{
    return connectionIsAvailable(true);
}

bool TRezuzSource::connectionIsAvailable(bool silent)
{
    if (!connectionTried) {
        // A silent check (the check-in and check-out dialog) at a site without Rezuz asks
        // nobody to set a connection up.
        const TDBConnections &list = DBConnections();
        // This returns before connectionTried is set, so a later call that is not silent still
        // makes the one attempt.
        if (silent && list.hasBeenLoaded
            && list.Connections[std::size_t(list.connectionID(QStringLiteral("SMSData")))]
                   .connectionStr.isEmpty())
            return false;
        connectionTried = true;
        // Both connections are tried even if the first fails, but the source counts as available
        // only with both: patients come from the first, disease descriptions and statuses from the
        // second.
        const bool data =
            fModule && fModule->openNamedConnection(fRezuz, QStringLiteral("SMSData"));
        const bool reference =
            fModule && fModule->openNamedConnection(fReference, QStringLiteral("SMSRef"));
        connectionset = data && reference;
    }
    // The connections are tried once a session, but each load that finds them closed says so:
    // a later click on "Rezuz" must not end without a word.
    if (!connectionset && !silent)
        showMessageDialog(kCheckingTitle,
                          QStringLiteral("Unable to open Rezuz data source."),
                          QStringLiteral("Please check the Rezuz database is available."),
                          cbOK,
                          0,
                          tiInformation);
    return connectionset;
}

// Copies one PATIENT row onto an individual, be it new, matched, stored or refreshed. The fields
// differ in how they treat an empty column: most texts are overwritten with the empty text, while
// dates, sex and the deceased state keep what the individual had. The family is needed only for
// the proband.
void TRezuzSource::getSymbolValues(TSymbol &ind, TPedigree &pedigree, const QSqlRecord &row)
{
    ind.setDBID(RezuzDB, text(row, "INTID").trimmed());
    // dateFromField gives 0 when there is no date to take; the test keeps a date entered earlier
    // from being replaced by nothing.
    if (const double died = dateFromField(column(row, "DECEASED_DATE")); died != 0)
        ind.DOD().setAsDateTime(died);
    if (const double born = dateFromField(column(row, "DOB")); born != 0)
        ind.DOB().setAsDateTime(born);
    // Family number and number within the family, joined by a dot: PEDNO "F12" and REGNO "3" give
    // "F12.3".
    ind.setIndividualID(text(row, "PEDNO") + QLatin1Char('.') + text(row, "REGNO"));
    // Int1 and Int2 hold the parents' Rezuz ids, father first, not positions in the family. The
    // parents' own rows may not have been read yet, so readPatients turns the ids into positions
    // afterwards.
    ind.setInt1(intFromField(column(row, "FATHERINTID"), -1));
    ind.setInt2(intFromField(column(row, "MOTHERINTID"), -1));
    ind.setSex(sexOf(text(row, "SEX"), ind.sex()));
    ind.setFirstName(text(row, "FIRSTNAME"));
    ind.setLastName(text(row, "LASTNAME"));
    const QString previousName = text(row, "PREVIOUS_NAME");
    // The layout of the table decides. With the extra column the two parts are joined, "Ann" and
    // "Miller" giving "Ann Miller", and a missing part leaves no stray blank; without it
    // PREVIOUS_NAME stands alone.
    if (row.indexOf(QStringLiteral("PREVIOUS_FIRSTNAME")) >= 0) {
        QString previous = text(row, "PREVIOUS_FIRSTNAME");
        if (!previousName.isEmpty())
            previous =
                previous.isEmpty() ? previousName : previous + QLatin1Char(' ') + previousName;
        ind.setPreviousName(previous);
    } else {
        ind.setPreviousName(previousName);
    }
    ind.setAddressLineOne(text(row, "ADDRESS"));
    ind.setAddressLineTwo(text(row, "DISTRICT_OF_RESIDENCE"));
    ind.setCity(text(row, "CITY"));
    ind.setCounty(text(row, "STATE"));
    ind.setCountry(text(row, "COUNTRY"));
    ind.setZip(text(row, "ZIP"));
    // The text is turned into the value the individual keeps by the pedigree database, so without
    // one the ethnicity stays as it was.
    if (TPedigreeDBSource *db = database())
        ind.setEthnicity(db->checkEthnicity(text(row, "ETHNICITY")));
    ind.setHealthNum(text(row, "SOCIAL_SECURITY").trimmed());
    // Loading the family again reads the same note: it stays one line of the comment.
    if (const QString notes = text(row, "ADDITIONAL_NOTES");
        !notes.isEmpty() && !ind.comment().contains(notes))
        ind.comment().append(notes);
    // Set in one direction only: a row without the flag does not bring back to life an individual
    // already marked as deceased.
    if (flag(row, "DECEASED"))
        ind.setIndState(Deceased);
    // Individuals added to a stored pedigree leave its probands alone, whatever the row says.
    if (!addingToPedigree && flag(row, "PROBAND")) {
        ind.setProbandStatus(proband);
        ind.setProbandPos(settings().defaultProbandPos());
        // An incoming individual becomes a proband of the family once it is added.
        if (pedigree.indexOfSymbol(&ind) >= 0)
            pedigree.addProband(&ind);
    }
}

// Lets the user say which individual of the family an incoming patient is. Returns that
// individual's index after giving it the patient's Rezuz id, or -1 when there is nobody to offer
// or nobody was chosen, which makes readPatient add the patient as new. The rest of the row is
// left to the caller to copy.
int TRezuzSource::matchIndividual(TSymbol &individual, TPedigree &pedigree)
{
    if (unmatchedIndividuals(pedigree, RezuzDB, &individual).empty())
        return -1;
    const int index = listIndsForm().showListInds(pedigree, individual, RezuzDB);
    TSymbol *chosen = index >= 0 ? pedigree.getSymbol(index) : nullptr;
    if (!chosen)
        return -1;
    chosen->setDBID(RezuzDB, individual.getDBID(RezuzDB));
    return index;
}

// ---- the load ----

/** One load of a family: the family, the stored source and the look-up by Rezuz id. */
class TRezuzSource::TLoad
{
public:
    TLoad(TRezuzSource &source, TPedigree &pedigree, TPedigreeDBSource &db, bool withWindow)
        : fSource(source)
        , fPedigree(pedigree)
        , fRezuzNumber(pedigree.PedigreeNumber())
        , fDB(db)
        , fProgress(withWindow)
    {
        // Deleted individuals and those without a Rezuz id stay out of the look-up. If two share
        // an id, the one with the lower index is kept.
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TSymbol *sym = pedigree.getSymbol(i);
            const int id = rezuzID(*sym);
            if (id != -1 && !sym->isDeleted() && !fByRezuzID.contains(id))
                fByRezuzID.insert(id, i);
        }
        countUnmatched();
    }

    const TProgress &progress() const { return fProgress; }

    // getPedigree calls the steps as readFamilyRow, fetchTests, readPatients, attachTests,
    // readDiagnoses, readTests. Attaching tests and giving diagnoses find individuals by Rezuz id,
    // so both depend on readPatients having registered them.
    void readFamilyRow();
    void readPatients();
    void readDiagnoses();
    /**
     * Reads the family's test rows and answers the tests they name: read before anything is
     * written, so that the tests the installation lacks are settled outside the transaction. A
     * read that fails is told where the tests step stands (readTests), in the order of the steps.
     */
    QStringList fetchTests();
    /**
     * Gives the individuals read the results of the rows fetched, in memory only: the check
     * before storing then cuts their tests' names and details as the database keeps them, and
     * the family's save stores them with the rest.
     */
    void attachTests();
    /** The tests step: tells a fetch that failed. */
    void readTests();

private:
    TSymbol *byRezuzID(int id) const
    {
        const auto found = fByRezuzID.constFind(id);
        return found == fByRezuzID.constEnd() ? nullptr : fPedigree.getSymbol(found.value());
    }
    // The -1 for an unknown id is also the value that means no parent, so readPatients can pass
    // the answer straight on.
    int indexByRezuzID(int id) const { return fByRezuzID.value(id, -1); }
    // Registers an individual once it stands in the family, so that later steps find it. An id
    // already taken keeps its first holder, as in the constructor.
    void note(int index)
    {
        const int id = rezuzID(*fPedigree.getSymbol(index));
        if (id != -1 && !fByRezuzID.contains(id))
            fByRezuzID.insert(id, index);
    }
    void readPatient(const QSqlRecord &row);
    void giveDisease(TSymbol &ind, const QString &description, int rowNumber);
    /** Counts the individuals whom a new patient may be, as matchIndividual lists them. */
    void countUnmatched()
    {
        fUnmatched = int(unmatchedIndividuals(fPedigree, RezuzDB).size());
    }

    TRezuzSource &fSource;
    TPedigree &fPedigree;
    // The family's number in Rezuz, kept from the start: storing a family whose number is
    // taken gives it another one, while its rows are still read by this one.
    const QString fRezuzNumber;
    TPedigreeDBSource &fDB;
    TProgress fProgress;
    // Rezuz id to index in the family. The indexes stay valid because a load appends individuals
    // and removes none.
    QHash<int, int> fByRezuzID;
    /**
     * The individuals of the family without a Rezuz id, whom a new patient may be: while there
     * are none, nobody is asked, and the family is not searched for them once per patient.
     */
    int fUnmatched = 0;
    /** The individuals the patients step read, for their parents. */
    std::vector<int> fRead;
    /** The test rows fetchTests read, for readTests, or why they could not be read. */
    std::vector<QSqlRecord> fTestRows;
    std::optional<TStepFailed> fTestsFailed;
};

void TRezuzSource::TLoad::readFamilyRow()
{
    fProgress.label(QStringLiteral("Pedigree"));
    const std::vector<QSqlRecord> rows =
        stepRows(fSource.fRezuz,
                 QStringLiteral("SELECT * FROM PEDIGREE WHERE PEDIGREE.PEDNO = :param0"),
                 {fRezuzNumber});
    // Only the first row is used. Without one the family is treated as new: its number serves as
    // its name, the current user as its creator and today as its date of creation.
    if (!rows.empty()) {
        fProgress.percent(100);
        const QSqlRecord &row = rows.front();
        fPedigree.setComment(text(row, "PEDIGREE_COMMENT"));
        fPedigree.setName(text(row, "PEDIGREE_NAME"));
        fPedigree.setReviewBy(text(row, "PEDIGREE_REVIEW_BY"));
        fPedigree.setReviewReason(text(row, "PEDIGREE_REVIEW_REASON"));
        if (fPedigree.UpdatedBy().isEmpty())
            fPedigree.setUpdatedBy(fPedigree.CreatedBy());
        // The pointers lead to the family's own dates, so the loop can fill them directly and skip
        // those whose column is empty.
        const std::pair<const char *, TRezuzDate *> dates[] = {
            {"PEDIGREE_REVIEW_DATE", &fPedigree.ReviewDate()},
            {"UPDATEDDATE", &fPedigree.UpdatedDate()},
            {"CREATED_DATE", &fPedigree.DateCreated()},
        };
        for (const auto &[name, date] : dates)
            if (const double value = dateFromField(column(row, name)); value != 0)
                date->setAsDateTime(value);
    } else {
        fPedigree.setName(fPedigree.PedigreeNumber());
        fPedigree.setCreatedBy(UserDetails().userID());
        fPedigree.DateCreated().setAsDateTime(clockToday());
    }
}

// Settles a row in one of three ways: an individual already known by its Rezuz id is updated, one
// without an id that the user picks takes the row, and otherwise a new individual joins the
// family. In each case its index goes into fRead, for the parents.
void TRezuzSource::TLoad::readPatient(const QSqlRecord &row)
{
    const int id = intFromField(column(row, "INTID"), -1);
    // The look-up by id is used only when adding to a stored pedigree; otherwise a row is either
    // matched by the user or added.
    TSymbol *stored = fSource.addingToPedigree ? byRezuzID(id) : nullptr;
    if (stored) {
        stored->AdditionalInfo().clear();
        fSource.getSymbolValues(*stored, fPedigree, row);
        fRead.push_back(fPedigree.indexOfSymbol(stored));
        return;
    }
    // Owned here until addSymbol takes it over. It has to be filled before the family is searched,
    // because the user is shown this individual to compare with.
    auto incoming = std::make_unique<TSymbol>();
    incoming->AdditionalInfo().clear();
    fSource.getSymbolValues(*incoming, fPedigree, row);
    const int matched = fUnmatched > 0 ? fSource.matchIndividual(*incoming, fPedigree) : -1;
    if (matched >= 0) {
        incoming.reset();
        // matchIndividual has passed on only the Rezuz id, so the row is read a second time, now
        // onto the chosen individual, and the temporary one is dropped.
        TSymbol &chosen = *fPedigree.getSymbol(matched);
        fSource.getSymbolValues(chosen, fPedigree, row);
        // The chosen individual has an id now and can no longer be offered, so the count must
        // fall; at 0 the following patients are added without a question.
        countUnmatched();
        fDB.saveIndDetail(setSymInfo{siRezuzDB}, chosen, fPedigree);
        note(matched);
        fRead.push_back(matched);
        return;
    }
    TSymbol *added = fPedigree.addSymbol(std::move(incoming));
    // A patient whose row has no INTID joins the individuals who can still be offered for a later
    // row.
    if (added->getDBID(RezuzDB).isEmpty())
        ++fUnmatched;
    const int index = fPedigree.indexOfSymbol(added);
    // When getSymbolValues ran, the individual was not yet part of the family, so it could set the
    // status but not enter it among the probands.
    if (added->probandStatus() == proband)
        fPedigree.addProband(added);
    // The list and the counter must grow together; getPedigree reports the counter to the user at
    // the end.
    fPedigree.newIndList.push_back(index);
    ++fPedigree.numNewInds;
    note(index);
    fRead.push_back(index);
}

void TRezuzSource::TLoad::readPatients()
{
    fProgress.label(QStringLiteral("Individuals"));
    const std::vector<QSqlRecord> rows =
        stepRows(fSource.fRezuz,
                 QStringLiteral("SELECT * FROM PATIENT WHERE PATIENT.PEDNO = :param0"),
                 {fRezuzNumber});
    for (std::size_t n = 1; n <= rows.size(); ++n) {
        readPatient(rows[n - 1]);
        // Whole percents, rounded down: row 3 of 8 shows 37 and the last row shows 100. With no
        // rows the loop never runs, so there is no division by zero.
        fProgress.percent(int(n * 100 / rows.size()));
    }
    // Parents: each read individual without a parent takes the one its row names.
    for (const int index : fRead) {
        // A second pass, because a child's row may come before its parent's. If a row names father
        // 40 and patient 40 stands at index 6, DadID becomes 6; a father outside the family gives
        // -1 and the individual stays without one. A parent already set is not replaced.
        TSymbol &ind = *fPedigree.getSymbol(index);
        if (ind.MumID() == -1 && ind.Int2() != -1)
            ind.setMumID(indexByRezuzID(ind.Int2()));
        if (ind.DadID() == -1 && ind.Int1() != -1)
            ind.setDadID(indexByRezuzID(ind.Int1()));
    }
}

// Finds or enters the disease in the key and gives it to the individual. The diagnosis is written
// at once, since the family's save has already run by the time readDiagnoses gets here.
void TRezuzSource::TLoad::giveDisease(TSymbol &ind, const QString &description, int rowNumber)
{
    const auto &colours = defaultColourTable();
    QString name = description;
    // The row number picks the colour and starts again at the end of the table: with 10 colours,
    // rows 1 and 11 both use entry 0. Row numbers must start at 1, or the index would turn
    // negative.
    const int disease = Manifestations().findByName(
        name, colours[std::size_t((rowNumber - 1) % int(colours.size()))], 0, true, -1, QString());
    if (disease < 0)
        return;
    // Stays -1 unless addManifestation reports a position, and without one there is nothing to
    // save.
    int index = -1;
    bool changed = false;
    ind.addManifestation(disease, 0, 0, 0, 0, index, changed, -1);
    if (index >= 0)
        fDB.saveIndividualManifestation(fPedigree, ind, index, nullptr);
}

void TRezuzSource::TLoad::readDiagnoses()
{
    // The clinic's statuses with the marks they draw, when its table has the column for them.
    fProgress.label(QStringLiteral("Disease List"));
    bool withStatuses = false;
    QHash<QString, QString> statuses;
    try {
        // The condition is never true, so no row is fetched, yet the record still lists the
        // columns. That answers whether PEDIGREE_SYMBOL exists without naming it in a statement
        // that would fail where it does not.
        TStatementResult shape =
            fSource.fReference.run(QStringLiteral("SELECT * FROM DISEASE_STATUS WHERE 1=0"));
        if (!shape.ok())
            failStep(shape);
        withStatuses = shape.query.record().indexOf(QStringLiteral("PEDIGREE_SYMBOL")) >= 0;
        if (withStatuses) {
            const std::vector<QSqlRecord> rows = stepRows(
                fSource.fReference,
                QStringLiteral("SELECT DISEASE_STATUS, PEDIGREE_SYMBOL FROM DISEASE_STATUS"));
            for (const QSqlRecord &row : rows) {
                const QString status = text(row, "DISEASE_STATUS");
                const QString symbol = text(row, "PEDIGREE_SYMBOL");
                // Empty marks are kept out, and the switch below relies on it when it takes the
                // first character of a mark.
                if (!status.isEmpty() && !symbol.isEmpty())
                    statuses.insert(status, symbol);
            }
        }
    } catch (const TStepFailed &error) {
        // The second read can fail after withStatuses was set, so both are put back. The step then
        // goes on as if the column did not exist, by the plain "Affected" rule.
        withStatuses = false;
        statuses.clear();
        tellReadFailed(kStatusTitle, QString::fromStdString(error.what()));
    }

    fProgress.label(QStringLiteral("Individual diseases"));
    const std::vector<QSqlRecord> rows = stepRows(
        fSource.fRezuz,
        QStringLiteral("SELECT PAT_DISEASE.STATUS, PAT_DISEASE.DISEASE_CODE, PATIENT.INTID, "
                       "PATIENT.PEDNO FROM (PATIENT INNER JOIN PAT_DISEASE ON PATIENT.INTID = "
                       "PAT_DISEASE.INTID) WHERE PATIENT.PEDNO=:param0"),
        {fRezuzNumber});
    // The descriptions of the reference database, read once per code.
    QHash<QString, QString> descriptions;
    // Counted from 1 because n serves both as the row number for giveDisease and as the numerator
    // of the percentage.
    for (int n = 1; n <= int(rows.size()); ++n) {
        const QSqlRecord &row = rows[std::size_t(n - 1)];
        const QString status = text(row, "STATUS");
        const QString code = text(row, "DISEASE_CODE");
        auto known = descriptions.constFind(code);
        // A code without a description is remembered as an empty text, so it too is asked for only
        // once. A read that fails here ends the step, but the rows handled before it keep their
        // effect.
        if (known == descriptions.constEnd()) {
            const std::vector<QSqlRecord> disease = stepRows(
                fSource.fReference,
                QStringLiteral("SELECT DISEASE.DISEASE_CODE, DISEASE.DESCRIPTION FROM DISEASE "
                               "WHERE DISEASE.DISEASE_CODE=:param0"),
                {code});
            known = descriptions.insert(
                code, disease.empty() ? QString() : text(disease.front(), "DESCRIPTION"));
        }
        const QString description = known.value();
        TSymbol *ind = byRezuzID(intFromField(column(row, "INTID"), -1));
        // When the marks are available they alone decide, and a status without a mark does
        // nothing, not even "Affected". Only the first character of the mark counts, in its exact
        // case: a mark "Fill" gives the disease, "fill" does not.
        if (ind && withStatuses) {
            const auto symbol = statuses.constFind(status);
            if (symbol != statuses.constEnd()) {
                switch (symbol.value().at(0).unicode()) {
                case '?':
                    ind->setSymbolSet(ind->SymbolSet() + eQuery);
                    break;
                case 'C':
                    ind->setSymbolSet(ind->SymbolSet() + eCarrier);
                    break;
                case 'F':
                    if (!description.isEmpty())
                        giveDisease(*ind, description, n);
                    break;
                case 'T':
                    ind->addInformation(status);
                    break;
                default:
                    break;
                }
            }
        } else if (ind && status == QLatin1String("Affected") && !description.isEmpty()) {
            // Reached only without the marks: the status must then be exactly "Affected", and
            // other statuses leave the individual as it was.
            giveDisease(*ind, description, n);
        }
        fProgress.percent(n * 100 / int(rows.size()));
    }
}

QStringList TRezuzSource::TLoad::fetchTests()
{
    try {
        fTestRows = stepRows(
            fSource.fRezuz,
            QStringLiteral("SELECT PATIENT.INTID, PAT_TEST.TEST, PAT_TEST.DATE_REQUESTED, "
                           "PAT_TEST.RESULT FROM PATIENT LEFT JOIN PAT_TEST ON PATIENT.INTID = "
                           "PAT_TEST.INTID WHERE ((PAT_TEST.TEST IS NOT NULL) AND "
                           "(PATIENT.PEDNO=:param0));"),
            {fRezuzNumber});
    } catch (const TStepFailed &error) {
        // Kept instead of thrown, for readTests to throw later. fTestRows is still empty at this
        // point, so attachTests has nothing to do and the load goes on without results.
        fTestsFailed = error;
        return {};
    }
    QStringList names;
    for (const QSqlRecord &row : fTestRows) {
        const QString name = text(row, "TEST");
        // Each name is listed once however many rows carry it, so a test is settled once for the
        // family.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

void TRezuzSource::TLoad::readTests()
{
    fProgress.label(QStringLiteral("Test results"));
    if (fTestsFailed)
        throw *fTestsFailed;
}

void TRezuzSource::TLoad::attachTests()
{
    // Added as results of the family, not written one by one: a result written at once would
    // go past the check with its whole texts. An individual that holds the result already (the
    // family loaded again) does not take it twice.
    const QSqlDatabase database =
        fDB.pedigreeConnection() ? fDB.pedigreeConnection()->database() : QSqlDatabase();
    const auto kept = [&](const QString &value, const char *table, const char *name) {
        // A width of 0 or less means no limit is known, and the value is then compared whole.
        const int width = keptTextWidth(database, QLatin1String(table), QLatin1String(name));
        return width > 0 ? cutToWidth(value, width) : value;
    };
    for (const QSqlRecord &row : fTestRows) {
        TSymbol *ind = byRezuzID(intFromField(column(row, "INTID"), -1));
        // A row whose patient is not in the look-up is passed over, as when the patients could not
        // be read.
        if (!ind)
            continue;
        const double date = dateFromField(column(row, "DATE_REQUESTED"));
        const QString test = text(row, "TEST");
        const QString result = text(row, "RESULT");
        // Results stored by an earlier load were cut to the column, so the incoming texts are cut
        // the same way before comparing. With a width of 50, a stored text of 50 characters would
        // otherwise never equal the 60 it came from, and each load would add it again.
        const QString keptTest = kept(test, "Tests", "Name");
        const QString keptResult = kept(result, "IndividualTestResults", "Description");
        const auto &held = ind->testResults();
        // Date, test and text must all agree; the same test on another date is a result of its
        // own.
        if (std::any_of(held.begin(), held.end(), [&](const auto &r) {
                return r->ttDate == date && r->ttTest == keptTest && r->ttDetail == keptResult;
            }))
            continue;
        ind->addTestResult(true, date, 0, 0, 1, test, result, true, false);
    }
}

// Returns 0 when the family was loaded and stored, -1 when something failed and -2 when the load
// was refused or given up: a read-only user, no family picked, or a stored family that is not to
// be added to. A code for no family returns what refuseCodeWithoutFamily answers.
int TRezuzSource::getPedigree(int inputType,
                              TPedigree &pedigree,
                              QString &addPedInfo,
                              const TCheckDBPedigree &checkDBPed,
                              bool &manifestationBoxSet,
                              bool appending)
{
    // Every load stores what it reads.
    if (sources::refuseReadOnlyUser(kPedigreeTitle))
        return -2;
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
    if (inputType % 1000 == kNoFamilyCode)
        return sources::refuseCodeWithoutFamily(inputType);
    setBasePedigree(&pedigree);
    TPedigreeDBSource *db = database();
    if (!db)
        return -1;

    // A load without a window takes the number the pedigree already has: it opens no connection
    // here, asks for no family and does not read the family row, so the connections must be open
    // beforehand.
    const bool withWindow = !loadingWithoutWindow();
    const TProgress progress(withWindow);
    progress.label(QStringLiteral("Connection"));
    if (withWindow) {
        if (!connectionIsAvailable(false))
            return -1;
        const QString number = fFindFamily ? fFindFamily(parent(), fRezuz) : QString();
        if (number.isEmpty())
            return -2;
        pedigree.setPedigreeNumber(number);
        bool adding = false;
        // Without a checking callback the family counts as not stored.
        const bool stored = checkDBPed ? checkDBPed(pedigree, adding, false) : false;
        addingToPedigree = adding;
        if (stored && !addingToPedigree)
            return -2;
        progress.percent(100);
    }

    // Built only after the number is set, because the constructor copies it and indexes the
    // individuals present at that moment.
    TLoad load(*this, pedigree, *db, withWindow);
    if (withWindow) {
        // A family row that cannot be read is told, and the load goes on with the number the
        // family has.
        try {
            load.readFamilyRow();
        } catch (const std::exception &error) {
            tellReadFailed(kPedigreeTitle, QString::fromLocal8Bit(error.what()));
        }
    }

    // The tests of the results are settled before anything is written: a question waits on
    // the user, never inside the transaction.
    // Those the user lets be added join the list inside it, with the family.
    std::vector<TNamedTest> tests;
    for (const QString &name : load.fetchTests())
        tests.push_back({name, 1});
    std::vector<TNamedTest> testsToAdd;
    // Nothing has been written yet, so giving up here needs no rollback.
    if (!settleUnlistedTests(*db, tests, kPedigreeTitle, testsToAdd))
        return -1;

    // Everything the load writes is one transaction: a load that fails leaves nothing stored,
    // and nothing in memory points at rows that were rolled back.
    const TFormerIds formerIds(pedigree);
    // Compared in rollBack: a different count means that ethnicities joined the list during the
    // load, and their rows go with the rollback.
    const std::size_t ethnicitiesBefore = fModule ? fModule->ethnicities().size() : 0;
    TWriteTransaction transaction(*db);
    // The order counts. The database is rolled back first, then the lock is cleared while the
    // pedigree still holds the id this load gave it, and only then does restore put the former id
    // back. A pedigree that was being added to keeps its lock. Individuals already read stay in
    // memory; just their ids are reset.
    const auto rollBack = [&] {
        if (!transaction.began())
            return;
        transaction.rollback();
        if (!addingToPedigree && pedigree.DBPedigreeID() != -1)
            db->clearPedigreeLock(pedigree.DBPedigreeID());
        formerIds.restore(pedigree);
        if (fModule && fModule->ethnicities().size() != ethnicitiesBefore)
            fModule->loadEthnicitiesTable();
    };

    int result = -1;
    sources::TStoreCheck check;
    try {
        if (!addUnlistedTests(*db, testsToAdd)) {
            rollBack();
            return -1;
        }
        // A family being added to has its row already; any other must get one before its
        // individuals can be saved. An answer other than cpOK undoes the tests added just above as
        // well.
        if (!addingToPedigree
            && db->createPedigreeInDB(pedigree, false, false, nullptr, true) != cpOK) {
            rollBack();
            if (pedigree.numNewInds > 0)
                tellNewIndividuals(pedigree.numNewInds);
            return -1;
        }
        try {
            // TStepFailed comes from the read that precedes the loop over the patients, so after
            // this catch none of them has been taken in, rather than some of them.
            load.readPatients();
        } catch (const TStepFailed &error) {
            tellReadFailed(kIndividualsTitle, QString::fromStdString(error.what()));
        }
        // Must come after the patients, whose ids it looks up, and before the check and the save,
        // which handle the results together with the family.
        load.attachTests();
        check = sources::checkBeforeStoring(pedigree, db);
        if (!db->savePedigree(pedigree, false)) {
            rollBack();
            return -1;
        }
        try {
            // Runs after the save because giveDisease writes diagnoses for individuals who must be
            // stored by then. A failure part way is told, and the diagnoses already given are
            // committed with the rest.
            load.readDiagnoses();
        } catch (const TStepFailed &error) {
            tellReadFailed(kDiagnosesTitle, QString::fromStdString(error.what()));
        }
        // The key cut the diseases' names as it took them, after the check.
        sources::addDiseaseNamesCut(check);
        try {
            load.readTests();
        } catch (const TStepFailed &error) {
            tellReadFailed(kTestsTitle, QString::fromStdString(error.what()));
        }
        if (!transaction.commit()) {
            // Shown before rollBack runs, while the connection still holds the error of the
            // commit.
            showDBErrors(db->pedigreeConnection()->connection());
            rollBack();
            return -1;
        }
        result = 0;
        sourceDataItemsDisabled = rezuzDisabledDataItems();
    } catch (const std::exception &error) {
        // The writer that failed has shown the database's report.
        rollBack();
        showMessageDialog(kPedigreeTitle,
                          kReadFailed + QString::fromLocal8Bit(error.what()),
                          QString(),
                          cbOK,
                          0,
                          tiError);
        return -1;
    }
    // Told only for a load that was committed; the failing paths above return before it.
    sources::tellStoreCheck(check, kPedigreeTitle);
    if (pedigree.numNewInds > 0)
        tellNewIndividuals(pedigree.numNewInds);
    return result;
}

// ---- one individual ----

void TRezuzSource::refreshSymbol(TSymbol &sym, TPedigree &pedigree)
{
    // Does nothing for an individual who has no Rezuz id, and asks silently for the connections.
    // The row is copied in memory only; saving is left to the caller.
    const int id = rezuzID(sym);
    if (id == -1 || !connectionIsAvailable(true))
        return;
    TStatementResult read =
        fRezuz.run(QStringLiteral("SELECT * FROM PATIENT WHERE PATIENT.IntID = :param0;"),
                   {id},
                   eStatementUse::suForwardOnly);
    if (!read.ok()) {
        showDBErrors(fRezuz.connection());
        return;
    }
    const std::vector<QSqlRecord> rows = allRows(read);
    // Anything but exactly one row, be it none or several, leaves the individual unchanged.
    if (rows.size() == 1)
        getSymbolValues(sym, pedigree, rows.front());
}

// Gives the individual the next patient number and id from PARAMETER, inserts its PATIENT row and
// points its children in Rezuz to it, all in one transaction. Without the connections it ends
// after the base class's part. A failure is shown and then thrown as TDatabaseError; unwinding
// destroys the transaction, which rolls back.
void TRezuzSource::addSymbol(TSymbol &sym, TPedigree &pedigree)
{
    TPedigreeSources::addSymbol(sym, pedigree);
    if (!connectionIsAvailable(true))
        return;
    // Does not return. `why` is added to the connection's errors only when there are none, so a
    // report from the database is shown in preference to the general sentence.
    const auto fail = [this](const QString &why) {
        if (fRezuz.connection().errors().isEmpty())
            fRezuz.connection().addError(fRezuz.name(), why);
        showDBErrors(fRezuz.connection());
        throw TDatabaseError(why.toStdString());
    };
    TRezuzTransaction transaction(fRezuz);
    if (!transaction.began())
        fail(QStringLiteral("The Rezuz database could not begin a transaction."));

    // The row of the next ids stays held until the commit: no other program takes them.
    const TSqlDialect *dialect = fRezuz.dialect();
    TStatementResult next = fRezuz.run(QStringLiteral("SELECT NEXT_PTNO, NEXTPTID FROM PARAMETER")
                                           + (dialect ? dialect->lockingReadSuffix() : QString()),
                                       {},
                                       eStatementUse::suForwardOnly);
    if (!next.ok())
        fail(lastErrorText(next));
    // Without a row in PARAMETER there is no id to give: the method ends, the destructor closes
    // the transaction and no patient is written.
    if (!next.query.next())
        return;
    bool numbers = false;
    bool ids = false;
    // Read as trimmed text and then converted, so a number kept in a padded text column works as
    // well. The two flags tell a real 0 from a text that is no number.
    const qlonglong patientNumber = next.query.value(0).toString().trimmed().toLongLong(&numbers);
    const qlonglong newID = next.query.value(1).toString().trimmed().toLongLong(&ids);
    // Closes the read before the UPDATE below writes to the same table on the same connection.
    next.query.finish();
    if (!numbers || !ids)
        fail(QStringLiteral("PARAMETER holds no next patient number and id."));

    // Kept for the catch at the end: the new id must not stay on the individual if its row is
    // rolled back.
    const QString formerID = sym.getDBID(RezuzDB);
    try {
        // PARAMETER holds the next free values: with 1204 and 8811 in it, the patient takes these
        // two and 1205 and 8812 are written back. This comes before the insert, within the same
        // transaction.
        const QString update =
            QStringLiteral("UPDATE PARAMETER SET NEXT_PTNO = ") + QString::number(patientNumber + 1)
            + QStringLiteral(", NEXTPTID = ") + QString::number(newID + 1) + QLatin1Char(';');
        if (const TStatementResult run = fRezuz.run(update); !run.ok())
            fail(lastErrorText(run));

        TStatementResult family =
            fRezuz.run(QStringLiteral("SELECT TYPE, REGNO FROM PATIENT WHERE PedNo = :param0 "
                                      "ORDER BY PATIENT.REGNO;"),
                       {pedigree.PedigreeNumber()},
                       eStatementUse::suForwardOnly);
        if (!family.ok())
            fail(lastErrorText(family));
        QString familyType;
        qlonglong highest = -1;
        while (family.query.next()) {
            // The last type that is not empty wins, in the order of REGNO; the new patient takes
            // it over.
            if (const QString type = stringFromField(family.query.value(0)); !type.isEmpty())
                familyType = type;
            bool number = false;
            // The highest number is found by comparing values, not taken from the last row, so 10
            // beats 9 even where the column sorts as text. A REGNO that is no number is passed
            // over.
            const qlonglong regno = family.query.value(1).toString().trimmed().toLongLong(&number);
            if (number && regno > highest)
                highest = regno;
        }
        family.query.finish();
        // The first patient of a family gets 0; with 7 as the highest, the next one gets 8.
        const qlonglong regno = highest == -1 ? 0 : highest + 1;

        sym.setDBID(RezuzDB, QString::number(newID));
        // Every value bound; an empty one left out.
        QStringList fields;
        QVariantList values;
        // Fields and values grow together, so the value at position i belongs to field i and to
        // the mark :param i. Skipping both at once for an empty value is what keeps them aligned.
        const auto add = [&fields, &values](const char *field, const QVariant &value) {
            if (value.isNull()
                || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                return;
            fields << QLatin1String(field);
            values << value;
        };
        add("IntID", newID);
        add("PtNo", patientNumber);
        add("REGNO", regno);
        add("PedNo", pedigree.PedigreeNumber());
        add("DOB", rezuzDate(sym.DOB()));
        add("DECEASED_DATE", rezuzDate(sym.DOD()));
        // A parent is named only if it is in the family and has a Rezuz id itself. One who is
        // added later is filled in by that parent's own call, in the loop over the children below.
        for (const auto &[field, parent] :
             {std::pair{"FATHERINTID", sym.DadID()}, std::pair{"MOTHERINTID", sym.MumID()}}) {
            const TSymbol *parentSym = parent >= 0 ? pedigree.getSymbol(parent) : nullptr;
            if (parentSym && rezuzID(*parentSym) != -1)
                add(field, rezuzID(*parentSym));
        }
        add("LASTNAME", sym.LastName());
        add("FIRSTNAME", sym.FirstName());
        add("PREVIOUS_NAME", sym.PreviousName());
        add("ADDRESS", sym.AddressLineOne());
        add("DISTRICT_OF_RESIDENCE", sym.AddressLineTwo());
        add("CITY", sym.City());
        add("STATE", sym.County());
        add("COUNTRY", sym.Country());
        add("ZIP", sym.Zip());
        if (sym.Ethnicity() != -1)
            add("ETHNICITY", QString::number(sym.Ethnicity()));
        add("TYPE", familyType);
        add("SOCIAL_SECURITY", sym.healthNum());
        add("SEX", sexText(sym.sex()));
        if (!sym.LastName().isEmpty())
            add("SOUNDEX", rezuzSoundex(sym.LastName()));
        // Each line of the comment is closed by a line break, the last included: "a" and "b"
        // become "a", break, "b", break. No comment gives an empty text, which add leaves out.
        QString notes;
        for (const QString &line : sym.comment())
            notes += line + QStringLiteral("\r\n");
        add("ADDITIONAL_NOTES", notes);
        // -1 is how Access keeps a true Yes/No value. When it does not apply, the column is left
        // out of the insert rather than set to 0.
        if (sym.IndState() == Deceased)
            add("DECEASED", -1);
        if (sym.probandStatus() == proband)
            add("PROBAND", -1);
        // Has to precede the insert, whose bound values may include the dates of birth and death.
        if (fModule && dialect && dialect->setsDateOrderBeforeWriting())
            fModule->setSQLServerDateFormat(fRezuz);
        QStringList marks;
        // The marks are made after the last add, when the number of fields is final: three fields
        // give :param0, :param1, :param2.
        for (int i = 0; i < fields.size(); ++i)
            marks << QStringLiteral(":param") + QString::number(i);
        const QString insert = QStringLiteral("INSERT INTO PATIENT (")
                               + fields.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                               + marks.join(QStringLiteral(", ")) + QStringLiteral(");");
        if (const TStatementResult run = fRezuz.run(insert, values); !run.ok())
            fail(lastErrorText(run));

        // Children already in Rezuz now name their new parent.
        const int index = pedigree.indexOfSymbol(&sym);
        // If the individual is not in the pedigree the index is negative and the loop does not
        // run. Otherwise it would match children without a parent, whose DadID or MumID is -1 as
        // well.
        for (int i = 0; index >= 0 && i < pedigree.numSymbols(); ++i) {
            const TSymbol &child = *pedigree.getSymbol(i);
            const int childID = rezuzID(child);
            if (childID == -1 || (child.DadID() != index && child.MumID() != index))
                continue;
            // The test above has made sure that one of the two parents is this individual, so not
            // being the father means being the mother.
            const QString parentColumn = child.DadID() == index ? QStringLiteral("FATHERINTID")
                                                                : QStringLiteral("MOTHERINTID");
            if (const TStatementResult run =
                    fRezuz.run(QStringLiteral("UPDATE PATIENT SET ") + parentColumn
                                   + QStringLiteral(" = :param0 WHERE INTID = :param1;"),
                               {newID, childID});
                !run.ok())
                fail(lastErrorText(run));
        }
        // A failed commit has already rolled back and left its error on the connection; fail shows
        // it and throws into the catch below, which takes the new id away again.
        if (!transaction.commit())
            fail(QStringLiteral("The new patient could not be committed."));
    } catch (...) {
        sym.setDBID(RezuzDB, formerID);
        throw;
    }
}
