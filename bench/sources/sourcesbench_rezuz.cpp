// The Rezuz source on a generated family of 5,000 individuals (parents, spouses who marry in,
// two diagnoses each on average under the clinic's statuses, a test result for one in eight)
// kept in a Rezuz pair of SQLite files: the whole load from getPedigree to its result, storing
// every row (goal into SQLite: under 1 s), and the same family again as an update of the stored
// one.

#include "TClinicFamily.h"
#include "TFamilyGenerator.h"
#include "TRezuzFixture.h"
#include "TSourcesBench.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "model/uPedigree.h"
#include "sources/uRezuzSource.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

/** The clinic's statuses, the disease's own ("Affected") drawn as often as the rest together. */
const char *const kStatuses[] = {
    "Affected", "Affected", "Affected", "Affected", "Query", "Carrier", "Seen", "Unaffected"};

/** The clinic's family number of the n-th load. */
QString familyNumber(int load)
{
    return QStringLiteral("RZ-%1").arg(load);
}

/** The rows of the generated family and the clinic's reference rows, in one transaction each. */
bool fillRezuz(const QSqlDatabase &data,
               const QSqlDatabase &reference,
               const std::vector<sourcesbench::TClinicPerson> &family,
               QString *error)
{
    // The statuses and tests are drawn apart, so that the family is the same as the others'.
    TSeededDraws draws(5001u);
    const QString number = familyNumber(1);
    const auto intID = [](int index) { return index < 0 ? QVariant() : QVariant(10000 + index); };
    std::vector<QVariantList> patients;
    std::vector<QVariantList> diagnoses;
    std::vector<QVariantList> tests;
    for (std::size_t i = 0; i < family.size(); ++i) {
        const sourcesbench::TClinicPerson &person = family[i];
        const int index = int(i);
        const bool proband = i + 1 == family.size();
        patients.push_back({intID(index),
                            number,
                            QString::number(i + 1),
                            50000 + index,
                            intID(person.father),
                            intID(person.mother),
                            person.male ? QStringLiteral("M") : QStringLiteral("F"),
                            person.firstName,
                            person.lastName,
                            person.born.toString(Qt::ISODate),
                            0,
                            proband ? -1 : 0});
        for (const sourcesbench::TClinicDiagnosis &diagnosis : person.diagnoses)
            diagnoses.push_back({intID(index),
                                 QString::fromLatin1(kStatuses[draws.below(8)]),
                                 QStringLiteral("D%1").arg(diagnosis.disease + 1)});
        if (draws.below(8) == 0)
            tests.push_back({intID(index),
                             QStringLiteral("BRCA1"),
                             person.born.addYears(40).toString(Qt::ISODate),
                             draws.coin() ? QStringLiteral("c.68_69delAG")
                                          : QStringLiteral("No variant found")});
    }
    std::vector<QVariantList> diseases;
    for (int d = 0; d < sourcesbench::kClinicDiseases; ++d)
        diseases.push_back({QStringLiteral("D%1").arg(d + 1), sourcesbench::diseaseName(d)});
    const std::vector<QVariantList> statuses = {
        {QStringLiteral("Affected"), QStringLiteral("F")},
        {QStringLiteral("Query"), QStringLiteral("?")},
        {QStringLiteral("Carrier"), QStringLiteral("C")},
        {QStringLiteral("Seen"), QStringLiteral("T")},
        {QStringLiteral("Unaffected"), QString()},
    };

    QSqlDatabase dataDB = data;
    QSqlDatabase referenceDB = reference;
    if (!dataDB.transaction() || !referenceDB.transaction()) {
        *error = QStringLiteral("no transaction");
        return false;
    }
    const bool filled =
        sourcesbench::insertRows(
            data,
            QStringLiteral("INSERT INTO PEDIGREE (PEDNO, PEDIGREE_NAME, PEDIGREE_COMMENT, "
                           "CREATED_DATE) VALUES (?, ?, ?, ?)"),
            {{number,
              QStringLiteral("Generated family"),
              QStringLiteral("Seen in clinic"),
              QStringLiteral("2019-05-06")}},
            error)
        && sourcesbench::insertRows(
            data,
            QStringLiteral("INSERT INTO PATIENT (INTID, PEDNO, REGNO, PTNO, "
                           "FATHERINTID, MOTHERINTID, SEX, FIRSTNAME, LASTNAME, DOB, "
                           "DECEASED, PROBAND) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?)"),
            patients,
            error)
        && sourcesbench::insertRows(
            data,
            QStringLiteral("INSERT INTO PAT_DISEASE (INTID, STATUS, DISEASE_CODE) "
                           "VALUES (?, ?, ?)"),
            diagnoses,
            error)
        && sourcesbench::insertRows(
            data,
            QStringLiteral("INSERT INTO PAT_TEST (INTID, TEST, DATE_REQUESTED, RESULT) "
                           "VALUES (?, ?, ?, ?)"),
            tests,
            error)
        && sourcesbench::insertRows(
            data,
            QStringLiteral("INSERT INTO PARAMETER (NEXT_PTNO, NEXTPTID) VALUES (?, ?)"),
            {{60000, 20000}},
            error)
        && sourcesbench::insertRows(
            reference,
            QStringLiteral("INSERT INTO DISEASE (DISEASE_CODE, DESCRIPTION) VALUES (?, "
                           "?)"),
            diseases,
            error)
        && sourcesbench::insertRows(reference,
                                    QStringLiteral("INSERT INTO DISEASE_STATUS (DISEASE_STATUS, "
                                                   "PEDIGREE_SYMBOL) VALUES (?, ?)"),
                                    statuses,
                                    error);
    if (!filled) {
        dataDB.rollback();
        referenceDB.rollback();
        return false;
    }
    return dataDB.commit() && referenceDB.commit();
}

/**
 * The Rezuz pair of the generated family in a temporary folder, named by the "SMSData"
 * connection while it lives, and the Rezuz source over it and the bench's pedigree database,
 * whose find dialog answers the clinic's number of the family.
 */
class TRezuzBench final : public sourcesbench::TClinicBench
{
public:
    explicit TRezuzBench(int persons)
    {
        const std::vector<sourcesbench::TClinicPerson> family =
            sourcesbench::generatedClinicFamily(persons, 5000u);
        fIndividuals = int(family.size());
        const QString dataFile = fFolder.filePath(QStringLiteral("smsData.mdb"));
        const QString dataName = QStringLiteral("rezuz-bench-data");
        const QString referenceName = QStringLiteral("rezuz-bench-ref");
        QString error;
        {
            QSqlDatabase data = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), dataName);
            data.setDatabaseName(dataFile);
            QSqlDatabase reference =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), referenceName);
            reference.setDatabaseName(fFolder.filePath(QStringLiteral("smsRef.mdb")));
            fReady = fFolder.isValid() && data.open() && reference.open()
                     && rezuzfixture::makeTables(data, reference, rezuzfixture::TShape{}, &error)
                     && fillRezuz(data, reference, family, &error);
        }
        QSqlDatabase::removeDatabase(dataName);
        QSqlDatabase::removeDatabase(referenceName);
        if (!fReady)
            std::fprintf(stderr, "cannot make the Rezuz pair: %s\n", qPrintable(error));
        setDataConnection(rezuzfixture::jetConnection(dataFile));
        TPedigreeDBSource *database = &fDatabase;
        fSource.emplace(
            &fOwner,
            sourcesbench::gModule,
            [database] { return database; },
            [this](QObject *, TDataConnection &) { return familyNumber(fLoad); });
    }
    ~TRezuzBench()
    {
        fSource->closeConnections();
        setDataConnection(QString());
    }

    sourcesbench::TBenchLoad load() { return sourcesbench::sourceLoad(*fSource, 517); }
    /**
     * Gives the clinic's family the next number, which the pedigree database has not stored:
     * the source reads the clinic's rows by the number the family is stored under.
     */
    bool readyNext()
    {
        QSqlDatabase data = fSource->RezuzConnection().database();
        for (const char *table : {"PATIENT", "PEDIGREE"}) {
            QSqlQuery update(data);
            if (!update.prepare(QStringLiteral("UPDATE %1 SET PEDNO = ? WHERE PEDNO = ?")
                                    .arg(QLatin1String(table))))
                return false;
            update.addBindValue(familyNumber(fLoad + 1));
            update.addBindValue(familyNumber(fLoad));
            if (!update.exec())
                return false;
        }
        ++fLoad;
        return true;
    }

private:
    static void setDataConnection(const QString &text)
    {
        TDBConnections &list = DBConnections();
        list.Connections[std::size_t(list.connectionID(QStringLiteral("SMSData")))].connectionStr =
            text;
    }

    int fLoad = 1;
    std::optional<TRezuzSource> fSource;
};

// The whole load: both Rezuz connections, the family's row, its patients, their diagnoses with
// the clinic's statuses and their tests, every row stored in the pedigree database in one
// transaction.
void BM_RezuzLoadStored(benchmark::State &state)
{
    sourcesbench::timeNewLoadsOf<TRezuzBench>(state);
}
BENCHMARK(BM_RezuzLoadStored)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same family again into the stored one: every patient found by its Rezuz id, read again
// and written again.
void BM_RezuzUpdateStored(benchmark::State &state)
{
    sourcesbench::timeUpdatesOf<TRezuzBench>(state);
}
BENCHMARK(BM_RezuzUpdateStored)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
