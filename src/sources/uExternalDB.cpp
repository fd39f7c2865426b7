#include "sources/uExternalDB.h"

#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uIndividualMatch.h"
#include "sources/uSourceChecks.h"

#include <QSqlField>
#include <QSqlRecord>

#include <stdexcept>
#include <utility>

namespace {

const QString kReadingTitle = QStringLiteral("Reading external pedigree");
const QString kPedigreesQuery = QStringLiteral("extPedigrees");
const QString kIndividualsQuery = QStringLiteral("extIndividuals");
const QString kDiseaseStatusQuery = QStringLiteral("extDiseaseStatus");
constexpr int kFindFormCode = 577;
constexpr int kNoFamilyCode = 561;

/** A failure of the load that the user is told about with the step it happened in. */
class TReadFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/**
 * Whether the query gave the column. Sites write the agreed names in any case ("IndDBID",
 * "indDBID"), and QSqlRecord matches them regardless of case.
 */
bool hasColumn(const QSqlRecord &row, const char *name)
{
    return row.indexOf(QLatin1String(name)) >= 0;
}

/** The field's value; null when the row has no such column. */
QVariant column(const QSqlRecord &row, const char *name)
{
    return row.value(QLatin1String(name));
}

/** A required external id: the column must be there and hold a whole number. */
int requiredID(const QSqlRecord &row, const char *name)
{
    if (!hasColumn(row, name))
        throw TReadFailure(
            QStringLiteral("The query has no column %1.").arg(QLatin1String(name)).toStdString());
    bool ok = false;
    const int id = column(row, name).toString().trimmed().toInt(&ok);
    if (!ok)
        throw TReadFailure(QStringLiteral("%1 \"%2\" is not a number.")
                               .arg(QLatin1String(name), column(row, name).toString())
                               .toStdString());
    return id;
}

/** An exact date of a date-time value; null when the value is null or 0. */
std::unique_ptr<TRezuzDate> dateOf(const QVariant &value)
{
    const double when = dateFromField(value);
    if (when == 0)
        return nullptr;
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(when);
    return date;
}

/** The progress form's steps, when a window runs the load. */
class TProgress
{
public:
    TProgress()
    {
        // The progress in place is read by putting it back at once: the seam has no reader.
        if (!loadingWithoutWindow()) {
            fProgress = setLoadProgress(nullptr);
            setLoadProgress(fProgress);
        }
    }
    void label(const QString &text, int percent = 0) const
    {
        if (fProgress) {
            fProgress->setLabel(text);
            fProgress->setPercent(percent);
        }
    }
    void percent(int value) const
    {
        if (fProgress)
            fProgress->setPercent(value);
    }

private:
    ILoadProgress *fProgress = nullptr;
};

} // namespace

// ---- spouse pairs ----

void checkMarriages(TPedigree &pedigree,
                    std::vector<TExternalSpousePair> &pairs,
                    const QHash<int, int> &byExternalID)
{
    const auto key = [](int male, int female) {
        return (quint64(quint32(male)) << 32) | quint32(female);
    };
    // 1. The first pair of each couple; later ones are duplicates.
    QHash<quint64, std::size_t> firstOfCouple;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const quint64 couple = key(pairs[i].male, pairs[i].female);
        if (firstOfCouple.contains(couple))
            pairs[i].duplicate = true;
        else
            firstOfCouple.insert(couple, i);
    }
    // 2. A couple with a common child.
    const auto externalID = [&pedigree](int index) -> std::optional<int> {
        const TSymbol *parent = pedigree.getSymbol(index);
        if (!parent)
            return std::nullopt;
        bool ok = false;
        const int id = parent->getDBID(ExternalDB).toInt(&ok);
        return ok ? std::optional<int>(id) : std::nullopt;
    };
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *child = pedigree.getSymbol(i);
        if (child->DadID() < 0 && child->MumID() < 0)
            continue;
        const std::optional<int> father = externalID(child->DadID());
        const std::optional<int> mother = externalID(child->MumID());
        if (!father || !mother)
            continue;
        const auto found = firstOfCouple.constFind(key(*father, *mother));
        if (found != firstOfCouple.constEnd())
            pairs[found.value()].hasChildren = true;
    }
    // 3. The rest are partnerships without issue, of partners both in the family.
    for (const TExternalSpousePair &pair : pairs) {
        if (pair.duplicate || pair.hasChildren)
            continue;
        const int woman = byExternalID.value(pair.female, -1);
        const int man = byExternalID.value(pair.male, -1);
        if (woman >= 0 && man >= 0)
            pedigree.noIssueRelationshipList.Add(woman, man, ptNormal);
    }
}

// ---- the source ----

TExternalSource::TExternalSource(QObject *owner,
                                 TPedigreeDataModule *module,
                                 TExternalSourceForms forms)
    : TPedigreeSources(owner)
    , fModule(module)
    , fForms(std::move(forms))
{
    sourceName = QStringLiteral("External Clinical Database");
}

TExternalSource::~TExternalSource() = default;

TDataConnection *TExternalSource::connection() const
{
    TPedigreeDataModule *module = fModule ? fModule : PedigreeDataModule();
    return module ? &module->ExternalPedigreeConnection : nullptr;
}

QString TExternalSource::DBName()
{
    if (fLinkFileRead || !fDBName.isEmpty())
        return fDBName;
    const QString fileName = settings().extDBQueryFileName();
    if (fileName.isEmpty())
        return fDBName;
    fLinkFileRead = true;
    if (const std::optional<QStringList> lines = linkfile::read(fileName)) {
        fExtQueries = *lines;
        fDBName = fExtQueries.first();
    } else {
        showMessageDialog(QStringLiteral("External databases"),
                          QStringLiteral("The link file (") + fileName
                              + QStringLiteral(") does not exist."),
                          QStringLiteral("Ask your administrator to correct this"),
                          cbOK,
                          0,
                          tiInformation);
    }
    return fDBName;
}

bool TExternalSource::actionsVersionNumber(int num)
{
    return num == kNoFamilyCode || num == kFindFormCode;
}

void TExternalSource::closeConnections()
{
    if (TDataConnection *external = connection(); external && external->Connected())
        external->Close();
}

bool TExternalSource::openExternalConnection()
{
    if (connectionTried)
        return connectionset;
    connectionTried = true;
    TPedigreeDataModule *module = fModule ? fModule : PedigreeDataModule();
    connectionset = !fExtQueries.isEmpty() && module
                    && module->openNamedConnection(module->ExternalPedigreeConnection,
                                                   QStringLiteral("ExternalDB"));
    if (!connectionset)
        showMessageDialog(QStringLiteral("Checking external data source is available"),
                          QStringLiteral("Unable to open External data source."),
                          QStringLiteral("Please check the existence and the format of the "
                                         "database."),
                          cbOK,
                          0,
                          tiInformation);
    return connectionset;
}

void TExternalSource::addSpouse(const QVariant &value, const TSymbol &ind, int ownID)
{
    const int spouse = intFromField(value, -1);
    if (spouse == -1)
        return;
    TExternalSpousePair pair;
    pair.male = ind.sex() == male ? ownID : spouse;
    pair.female = ind.sex() == male ? spouse : ownID;
    fSpouses.push_back(pair);
}

void TExternalSource::getSymbolValues(const QSqlRecord &row, TSymbol &ind, TPedigree &pedigree)
{
    const int ownID = requiredID(row, "IndDBID");
    ind.setDBID(ExternalDB, QString::number(ownID));

    // Dates only from columns that are there: a query without one says nothing about them.
    if (hasColumn(row, "DOB"))
        if (std::unique_ptr<TRezuzDate> date = dateOf(column(row, "DOB")))
            ind.setDOB(std::move(date));
    if (hasColumn(row, "DOD"))
        if (std::unique_ptr<TRezuzDate> date = dateOf(column(row, "DOD")))
            ind.setDOD(std::move(date));
    if (hasColumn(row, "Deceased") && TPedigreeDataModule::asBool(column(row, "Deceased")))
        ind.setIndState(Deceased);
    // The parents stay external ids until every individual of the family is read.
    ind.setDadID(intFromField(column(row, "FatherID"), -1));
    ind.setMumID(intFromField(column(row, "MotherID"), -1));

    if (!hasColumn(row, "Sex")) {
        ind.setSex(sexUnknown);
    } else {
        // A null or empty value says nothing: the sex stays as it is.
        const QString sex = stringFromField(column(row, "Sex"));
        if (!sex.isEmpty()) {
            switch (sex.at(0).toUpper().unicode()) {
            case 'A':
                ind.setSex(sexAmbiguous);
                break;
            case 'F':
                ind.setSex(female);
                break;
            case 'M':
                ind.setSex(male);
                break;
            case 'U':
                ind.setSex(sexUnknown);
                break;
            default:
                break;
            }
        }
    }
    // The texts taken as they are, each when the query has its column.
    using TTextSetter = void (TSymbol::*)(const QString &);
    static const std::pair<const char *, TTextSetter> texts[] = {
        {"IndUserID", &TSymbol::setIndividualID},
        {"FirstName", &TSymbol::setFirstName},
        {"LastName", &TSymbol::setLastName},
        {"MaidenName", &TSymbol::setMaidenName},
        {"NHSNumber", &TSymbol::setHealthNum},
        {"addressLine1", &TSymbol::setAddressLineOne},
        {"addressLine2", &TSymbol::setAddressLineTwo},
        {"county", &TSymbol::setCounty},
        {"city", &TSymbol::setCity},
        {"country", &TSymbol::setCountry},
    };
    for (const auto &[name, setter] : texts)
        if (hasColumn(row, name))
            (ind.*setter)(stringFromField(column(row, name)));
    if (const QString info = stringFromField(column(row, "AddInfo")); !info.isEmpty())
        ind.comment().append(info);
    if (intFromField(column(row, "proband"), 0) != 0) {
        ind.setProbandStatus(proband);
        ind.setProbandPos(settings().defaultProbandPos());
        // One not yet in the family is added to the probands once it is placed.
        if (!addingToPedigree && pedigree.indexOfSymbol(&ind) >= 0)
            pedigree.addProband(&ind);
    }
    if (hasColumn(row, "Ethnicity")) {
        const QString ethnicity = stringFromField(column(row, "Ethnicity"));
        TPedigreeDBSource *db = libraryDBSource();
        if (!ethnicity.isEmpty() && db)
            ind.setEthnicity(db->checkEthnicity(ethnicity));
    }
    for (const char *spouse : {"firstSpouse", "secondSpouse"})
        if (hasColumn(row, spouse))
            addSpouse(column(row, spouse), ind, ownID);
}

int TExternalSource::getPedigree(int inputType,
                                 TPedigree &pedigree,
                                 QString &addPedInfo,
                                 const TCheckDBPedigree &checkDBPed,
                                 bool &manifestationBoxSet,
                                 bool appending)
{
    // Every load stores what it reads: a user who may only read goes no further.
    if (sources::refuseReadOnlyUser(kReadingTitle))
        return -2;
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
    // No caller names a family with this code: it has nothing to load.
    if (inputType == kNoFamilyCode)
        return sources::refuseCodeWithoutFamily(inputType);
    fSpouses.clear();
    setBasePedigree(&pedigree);
    DBName();
    const TProgress progress;
    progress.label(QStringLiteral("Connection"));
    if (!openExternalConnection())
        return -2;
    return loadFamily(inputType, pedigree, checkDBPed);
}

int TExternalSource::loadFamily(int inputType,
                                TPedigree &pedigree,
                                const TCheckDBPedigree &checkDBPed)
{
    TDataConnection &external = *connection();
    TPedigreeDBSource *db = libraryDBSource();
    const TProgress progress;
    QString step;
    // What the family takes in memory while its rows are written, to be forgotten when
    // the rows are rolled back.
    const int diseasesBefore = Manifestations().numManifestations();
    // The ethnicities the user lets be added as the individuals are read belong to the store.
    TEthnicitiesOfRead ethnicities(db ? db->dataModule() : nullptr);
    std::optional<TWriteTransaction> transaction;
    const auto run = [&external](const QString &sql, const QVariantList &values) {
        TStatementResult result = external.run(sql, values, eStatementUse::suForwardOnly);
        if (!result.ok())
            throw TReadFailure(result.error.text().toStdString());
        return std::move(result.query);
    };
    const auto forgetStored = [&] {
        if (!transaction)
            return;
        transaction->rollback();
        for (int i = diseasesBefore; i < Manifestations().numManifestations(); ++i)
            if (TManifestation *disease = Manifestations().getManifestation(i))
                disease->setDBID(-1);
        if (!addingToPedigree) {
            pedigree.ClearDBIDs(false);
            pedigree.setDBPedigreeID(-1);
            db->IntPedigreeID = -1;
        }
    };
    try {
        // The family's row, by the number chosen.
        QString number;
        if (inputType == kFindFormCode) {
            step = QStringLiteral("Find External Pedigree form");
            std::optional<QString> chosen;
            if (fForms.findPedigree)
                chosen = fForms.findPedigree(parent(), fExtQueries, external);
            if (!chosen || chosen->isEmpty())
                return -2;
            number = *chosen;
        }
        step = QStringLiteral("Opening Pedigrees table");
        const std::optional<QString> pedigreesSql =
            linkfile::namedQueryText(fExtQueries, kPedigreesQuery);
        if (!pedigreesSql)
            throw TReadFailure("The link file has no query " + kPedigreesQuery.toStdString() + ".");
        QSqlQuery found = run(*pedigreesSql, {number});
        if (!found.next()) {
            showMessageDialog(kReadingTitle,
                              QStringLiteral("Pedigree \"") + number
                                  + QStringLiteral("\" is not in the database."),
                              QStringLiteral("Sorry."),
                              cbCancel,
                              0,
                              tiError);
            return -2;
        }
        const QSqlRecord pedigreeRow = found.record();
        (void)requiredID(pedigreeRow, "pedigreeDBID");
        if (!hasColumn(pedigreeRow, "pedigreeNumber"))
            throw TReadFailure("The query has no column pedigreeNumber.");
        const QString extNumber = stringFromField(column(pedigreeRow, "pedigreeDBID")).trimmed();
        pedigree.setExtPedigreeNumber(extNumber);
        pedigree.setPedigreeNumber(number);
        if (hasColumn(pedigreeRow, "pedigreeName"))
            pedigree.setName(stringFromField(column(pedigreeRow, "pedigreeName")));
        if (hasColumn(pedigreeRow, "Comments"))
            pedigree.setComment(stringFromField(column(pedigreeRow, "Comments")));
        if (hasColumn(pedigreeRow, "DateCreated"))
            if (std::unique_ptr<TRezuzDate> created = dateOf(column(pedigreeRow, "DateCreated")))
                pedigree.setDateCreated(std::move(created));
        found = QSqlQuery();

        // A family stored already is updated, when the check says so.
        addingToPedigree = false;
        if (checkDBPed && checkDBPed(pedigree, addingToPedigree, true) && !addingToPedigree)
            return -2;
        // The stored family read by the check keeps the outside number this load reads with.
        pedigree.setExtPedigreeNumber(extNumber);

        progress.label(QStringLiteral("Pedigree"));
        pedigree.setOtherDBType(ExternalDB);
        if (!db)
            throw TReadFailure("The pedigree database is not open.");
        transaction.emplace(*db);
        // A diagnosis or disease row that cannot be written is reported where it fails and not
        // passed on: the family is then not stored without it.
        const int failuresBefore = db->writeFailuresNotPassedOn();

        // A family that cannot be stored is not read: an empty one would be laid out.
        if (!addingToPedigree
            && db->createPedigreeInDB(pedigree, false, false, nullptr, true) != cpOK) {
            forgetStored();
            return -1;
        }

        // Individuals by their external id, kept as the family grows.
        QHash<int, int> byExternalID;
        int withoutExternalID = 0;
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            bool ok = false;
            const int id = pedigree.getSymbol(i)->getDBID(ExternalDB).toInt(&ok);
            if (ok && !pedigree.getSymbol(i)->isDeleted())
                byExternalID.insert(id, i);
            else if (!ok)
                ++withoutExternalID;
        }

        // The individuals, found by their external id, matched or new.
        progress.label(QStringLiteral("Individuals"));
        step = QStringLiteral("Opening Individuals table");
        const std::optional<QString> individualsSql =
            linkfile::namedQueryText(fExtQueries, kIndividualsQuery);
        if (!individualsSql)
            throw TReadFailure("The link file has no query " + kIndividualsQuery.toStdString()
                               + ".");
        QSqlQuery individuals = run(*individualsSql, {extNumber});
        std::vector<QSqlRecord> rows;
        while (individuals.next())
            rows.push_back(individuals.record());
        individuals = QSqlQuery();
        // Individuals refreshed from their rows, stored or matched; the rest are new.
        std::vector<std::pair<int, bool>> read;
        read.reserve(rows.size());
        for (std::size_t n = 0; n < rows.size(); ++n) {
            const QSqlRecord &row = rows[n];
            const int id = requiredID(row, "IndDBID");
            const int known = addingToPedigree ? byExternalID.value(id, -1) : -1;
            if (known >= 0) {
                TSymbol &ind = *pedigree.getSymbol(known);
                ind.AdditionalInfo().clear();
                getSymbolValues(row, ind, pedigree);
                read.emplace_back(known, true);
            } else {
                auto incoming = std::make_unique<TSymbol>();
                const std::size_t spousesBefore = fSpouses.size();
                getSymbolValues(row, *incoming, pedigree);
                const int chosen =
                    withoutExternalID > 0
                        ? listIndsForm().showListInds(pedigree, *incoming, ExternalDB)
                        : -1;
                TSymbol *matched = pedigree.getSymbol(chosen);
                if (matched && matched->getDBID(ExternalDB).isEmpty()) {
                    // The record is read again into the one typed by hand, whose sex the
                    // record may leave as it is: its spouses are named by that one.
                    incoming.reset();
                    fSpouses.resize(spousesBefore);
                    matched->AdditionalInfo().clear();
                    getSymbolValues(row, *matched, pedigree);
                    db->saveIndDetail(setSymInfo{siOtherDBID}, *matched, pedigree);
                    --withoutExternalID;
                    byExternalID.insert(id, chosen);
                    read.emplace_back(chosen, true);
                } else {
                    TSymbol *added = pedigree.addSymbol(std::move(incoming));
                    const int index = pedigree.numSymbols() - 1; // appended
                    if (!addingToPedigree && added->probandStatus() == proband)
                        pedigree.addProband(added);
                    pedigree.newIndList.push_back(index);
                    ++pedigree.numNewInds;
                    byExternalID.insert(id, index);
                    read.emplace_back(index, false);
                }
            }
            progress.percent(int((n + 1) * 100 / rows.size()));
        }

        // Parents by external id; individuals refreshed by this load are written whole.
        setSymInfo refreshed = sources::kRefreshedFields;
        refreshed.include(siMum);
        refreshed.include(siDad);
        for (const auto &[index, stored] : read) {
            TSymbol &ind = *pedigree.getSymbol(index);
            const auto parent = [&byExternalID](int id) {
                return id == 0 ? -1 : byExternalID.value(id, -1);
            };
            ind.setDadID(parent(ind.DadID()));
            ind.setMumID(parent(ind.MumID()));
        }
        sources::TStoreCheck check = sources::checkBeforeStoring(pedigree, db);
        for (const auto &[index, stored] : read)
            db->saveIndividual(stored ? refreshed : setSymInfo{siMum, siDad},
                               *pedigree.getSymbol(index),
                               index,
                               pedigree,
                               nullptr);
        sources::saveCheckedChanges(check, pedigree, *db);

        // The diagnoses, when the link file has their query.
        if (const std::optional<QString> diseasesSql =
                linkfile::namedQueryText(fExtQueries, kDiseaseStatusQuery)) {
            step = QStringLiteral("Opening Disease statuses table");
            progress.label(QStringLiteral("Individual diseases"));
            QSqlQuery diseases = run(*diseasesSql, {extNumber});
            std::vector<QSqlRecord> diagnosisRows;
            while (diseases.next())
                diagnosisRows.push_back(diseases.record());
            diseases = QSqlQuery();
            const auto &colours = defaultColourTable();
            for (std::size_t n = 1; n <= diagnosisRows.size(); ++n) {
                const QSqlRecord &row = diagnosisRows[n - 1];
                const int index = byExternalID.value(requiredID(row, "indDBID"), -1);
                if (TSymbol *ind = pedigree.getSymbol(index)) {
                    QString name = stringFromField(column(row, "DiseaseName"));
                    // The colour table has 32 entries; later rows take them again in turn.
                    const int disease = Manifestations().findByName(
                        name, colours[(n - 1) % colours.size()], 0, true, -1, QString());
                    int at = -1;
                    bool changed = false;
                    ind->addManifestation(disease,
                                          intFromField(column(row, "AgeDiag"), -1),
                                          0,
                                          0,
                                          0,
                                          at,
                                          changed,
                                          -1);
                    db->saveIndividualManifestation(pedigree, *ind, at, nullptr);
                }
                progress.percent(int(n * 100 / diagnosisRows.size()));
            }
            for (int i = 0; i < pedigree.numSymbols(); ++i) {
                TSymbol &ind = *pedigree.getSymbol(i);
                for (int k = 0; k < ind.numManifestations(); ++k)
                    db->saveIndividualManifestation(pedigree, ind, k, nullptr);
            }
            // The key cut the diseases' names as it took them, after the check.
            sources::addDiseaseNamesCut(check);
        }

        step = QStringLiteral("Checking marriages");
        checkMarriages(pedigree, fSpouses, byExternalID);

        if (db->writeFailuresNotPassedOn() != failuresBefore || !transaction->commit())
            throw TReadFailure("The family could not be stored.");
        transaction.reset();
        ethnicities.keep();
        sources::tellStoreCheck(check, kReadingTitle);

        if (pedigree.numNewInds > 0)
            showMessageDialog(kReadingTitle,
                              QString::number(pedigree.numNewInds)
                                  + QStringLiteral(" new individuals have been added."),
                              QString(),
                              cbOK,
                              0,
                              tiInformation);
        return 0;
    } catch (const std::exception &error) {
        forgetStored();
        showMessageDialog(kReadingTitle,
                          QStringLiteral("External read failed: ")
                              + QString::fromUtf8(error.what()),
                          step,
                          cbCancel,
                          0,
                          tiError);
        return -2;
    }
}
