// The outside clinical database source on a generated family of 5,000 individuals (parents,
// spouses who marry in named in the spouse columns, two diagnoses each on average) kept in a
// clinic's own SQLite tables and read through its link file: the whole load from getPedigree to
// its result, storing every row (goal into SQLite: under 1 s), and the same family again as an
// update of the stored one.

#include "TClinicFamily.h"
#include "TSourcesBench.h"
#include "database/uDBConnections.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "model/uPedigree.h"
#include "sources/uExternalDB.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

const QString kFamilyNumber = QStringLiteral("F-5000");
constexpr int kFamilyID = 70;

/** The link file: the clinic's name and its three queries over Families, People, Diagnoses. */
const QByteArray kLinkFile =
    "Clinic Records\r\n"
    "extPedigrees\r\n"
    "SELECT FamNo AS pedigreeNumber, FamName AS pedigreeName,\r\n"
    "  FamID AS pedigreeDBID, Remarks AS Comments\r\n"
    "FROM Families\r\n"
    "WHERE FamNo = :famID\r\n"
    "ORDER BY FamNo;\r\n"
    "end\r\n"
    "extIndividuals\r\n"
    "SELECT PersonID AS indDBID, Father AS fatherID, Mother AS motherID,\r\n"
    "  Gender AS sex, Given AS FirstName, Family AS LastName,\r\n"
    "  Spouse1 AS firstSpouse, Spouse2 AS secondSpouse, Born AS DOB,\r\n"
    "  Note AS AddInfo\r\n"
    "FROM People WHERE FamID = :pedID ORDER BY PersonID\r\n"
    "end\r\n"
    "extDiseaseStatus\r\n"
    "SELECT PersonID AS indDBID, Disease AS DiseaseName, Age AS AgeDiag\r\n"
    "FROM Diagnoses WHERE FamID = :pedID ORDER BY RowNo\r\n"
    "end\r\n";

/** The clinic's tables and the rows of the generated family, in one transaction. */
bool fillClinic(QSqlDatabase &db,
                const std::vector<sourcesbench::TClinicPerson> &family,
                QString *error)
{
    // The clinic's ids start at 1: 0 names no parent.
    const auto personID = [](int index) { return index < 0 ? QVariant() : QVariant(index + 1); };
    std::vector<QVariantList> people;
    std::vector<QVariantList> diagnoses;
    for (std::size_t i = 0; i < family.size(); ++i) {
        const sourcesbench::TClinicPerson &person = family[i];
        const std::size_t spouses = person.spouses.size();
        people.push_back({personID(int(i)),
                          kFamilyID,
                          personID(person.father),
                          personID(person.mother),
                          person.male ? QStringLiteral("M") : QStringLiteral("F"),
                          person.firstName,
                          person.lastName,
                          personID(spouses > 0 ? person.spouses[0] : -1),
                          personID(spouses > 1 ? person.spouses[1] : -1),
                          person.born.toString(Qt::ISODate),
                          i % 10 == 0 ? QVariant(QStringLiteral("from the clinic")) : QVariant()});
        for (const sourcesbench::TClinicDiagnosis &diagnosis : person.diagnoses)
            diagnoses.push_back({int(diagnoses.size()) + 1,
                                 personID(int(i)),
                                 kFamilyID,
                                 sourcesbench::diseaseName(diagnosis.disease),
                                 diagnosis.age});
    }
    const struct
    {
        const char *create;
        const char *insert;
        std::vector<QVariantList> rows;
    } tables[] = {
        {"CREATE TABLE Families (FamNo TEXT, FamID INTEGER, FamName TEXT, Remarks TEXT)",
         "INSERT INTO Families VALUES (?, ?, ?, ?)",
         {{kFamilyNumber, kFamilyID, QStringLiteral("Generated"), QStringLiteral("Seen 2024")}}},
        {"CREATE TABLE People (PersonID INTEGER, FamID INTEGER, Father, Mother, Gender TEXT, "
         "Given TEXT, Family TEXT, Spouse1, Spouse2, Born TEXT, Note TEXT)",
         "INSERT INTO People VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         std::move(people)},
        {"CREATE TABLE Diagnoses (RowNo INTEGER, PersonID INTEGER, FamID INTEGER, Disease "
         "TEXT, Age)",
         "INSERT INTO Diagnoses VALUES (?, ?, ?, ?, ?)",
         std::move(diagnoses)},
    };
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    for (const auto &table : tables) {
        QSqlQuery create(db);
        if (!create.exec(QLatin1String(table.create))) {
            *error = create.lastError().text();
            db.rollback();
            return false;
        }
        if (!sourcesbench::insertRows(db, QLatin1String(table.insert), table.rows, error)) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

/**
 * The clinic's database of the generated family and its link file in a temporary folder, named
 * by the "ExternalDB" connection and the settings while it lives; the outside-database source
 * over it, whose find form answers the family's number, and the bench's pedigree database in
 * place as the library's.
 */
class TExternalBench final : public sourcesbench::TClinicBench
{
public:
    explicit TExternalBench(int persons)
    {
        const std::vector<sourcesbench::TClinicPerson> family =
            sourcesbench::generatedClinicFamily(persons, 5000u);
        fIndividuals = int(family.size());
        const QString clinicFile = fFolder.filePath(QStringLiteral("clinic.db"));
        const QString name = QStringLiteral("clinic-bench");
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(clinicFile);
            fReady = fFolder.isValid() && db.open() && fillClinic(db, family, &error);
        }
        QSqlDatabase::removeDatabase(name);
        const QString linkFile = fFolder.filePath(QStringLiteral("clinic-queries.txt"));
        QFile out(linkFile);
        fReady =
            fReady && out.open(QIODevice::WriteOnly) && out.write(kLinkFile) == kLinkFile.size();
        out.close();
        if (!fReady)
            std::fprintf(stderr, "cannot make the clinic's database: %s\n", qPrintable(error));
        settings().setExtDBQueryFileName(linkFile);
        DBConnections().Connections[std::size_t(ExternalDB)].connectionStr =
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + clinicFile;
        TExternalSourceForms forms;
        forms.findPedigree = [](QObject *, const QStringList &, TDataConnection &) {
            return std::optional<QString>(kFamilyNumber);
        };
        fSource.emplace(&fOwner, sourcesbench::gModule, std::move(forms));
    }
    ~TExternalBench()
    {
        fSource->closeConnections();
        DBConnections().Connections[std::size_t(ExternalDB)].connectionStr.clear();
        settings().setExtDBQueryFileName(QString());
    }

    /** Nothing: the bench's presenter gives each load a new number. */
    static bool readyNext() { return true; }
    sourcesbench::TBenchLoad load() { return sourcesbench::sourceLoad(*fSource, 577); }

private:
    TScopedInstance<TPedigreeDBSource> fDatabaseInPlace{fDatabase};
    std::optional<TExternalSource> fSource;
};

// The whole load: the family's row, its individuals linked to their parents and spouses, their
// diagnoses, every row stored in the pedigree database in one transaction. The family's number
// is stored from the second load on, and the bench's presenter gives each load a new one.
void BM_ExternalLoadStored(benchmark::State &state)
{
    sourcesbench::timeNewLoadsOf<TExternalBench>(state);
}
BENCHMARK(BM_ExternalLoadStored)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same family again into the stored one: every individual found by its external id, read
// again and written again.
void BM_ExternalUpdateStored(benchmark::State &state)
{
    sourcesbench::timeUpdatesOf<TExternalBench>(state);
}
BENCHMARK(BM_ExternalUpdateStored)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
