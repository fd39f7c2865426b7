// The source of the earlier program's version-3 database on a seeded family of 1,000 (parents,
// spouses who marry in, cousin marriages, two diagnoses each on average, a user field of each
// format): the whole load from getPedigree to its result, every row read from the version-3
// file and stored in the pedigree database (reported beside the goals).

#include "TFamilyGenerator.h"
#include "TOrvane3Fixture.h"
#include "TSourcesBench.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "sources/uOrvane3DB.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

/** Writes the generated family as family "GEN-1" of a version-3 file; false when it cannot. */
bool writeGeneratedFamily(const QString &file, int persons, std::uint32_t seed)
{
    // Rows go in from the family outwards: the family, its diseases, its user fields, its
    // partnerships, then each person with diagnoses and field values, so the ids a row names are
    // already settled when it is written.
    TFamilyPlan plan;
    plan.seed = seed;
    plan.persons = persons;
    plan.generations = 6;
    plan.founderCouples = 6;
    const TMemoryFamily family = TFamilyGenerator::generate(plan);
    // One seeded sequence serves every random value below, so a seed repeats the same file. An
    // added, removed or reordered draw changes all values drawn after it.
    TSeededDraws draws(seed);
    bool written = false;
    {
        // The handle and its queries live in this inner block because Qt wants none of them left
        // when removeDatabase drops the connection by name.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("orvane3-bench"));
        db.setDatabaseName(file);
        QString error;
        if (db.open() && orvane3fixture::makeTables(db, &error)) {
            // One transaction for all rows: without it SQLite would commit each insert by itself,
            // which is far slower.
            db.transaction();
            QSqlQuery q(db);
            written = q.exec(QStringLiteral("INSERT INTO PEDCORE VALUES (1, 'GEN-1', 'G1', "
                                            "'Generated', '2020-01-01', 'Bench', NULL, 0)"));
            static const char *const diseases[] = {"Breast cancer",
                                                   "Ovarian cancer",
                                                   "Colorectal cancer",
                                                   "Prostate cancer",
                                                   "Melanoma",
                                                   "Lymphoma"};
            for (int m = 0; m < 6 && written; ++m) {
                q.prepare(QStringLiteral("INSERT INTO MANIFEST VALUES (?, ?, NULL, ?)"));
                q.addBindValue(m + 1);
                q.addBindValue(QLatin1String(diseases[m]));
                q.addBindValue(0x101010 * (m + 1));
                written = q.exec();
            }
            static const char *const formats[] = {"0", "1", "2", "3", "4"};
            // Field f + 1 gets format f, so field 1 has "0" and field 5 has "4". The values
            // written for each person further down depend on this pairing.
            for (int f = 0; f < 5 && written; ++f) {
                q.prepare(QStringLiteral("INSERT INTO UDFCORE VALUES (?, ?, ?)"));
                q.addBindValue(f + 1);
                q.addBindValue(QStringLiteral("Field%1").arg(f + 1));
                q.addBindValue(QLatin1String(formats[f]));
                written = q.exec();
            }
            // Each couple with children is one partnership; its children name it.
            std::map<std::pair<int, int>, int> marriages;
            // emplace leaves a couple already in the map alone, so numbers stay without gaps: the
            // first couple gets 1, its second child offers 2 in vain, and the next new couple
            // takes 2.
            for (int i = 0; i < family.individualCount(); ++i) {
                const auto &person = family.person(i);
                if (person.mother >= 0 && person.father >= 0)
                    marriages.emplace(std::pair{person.mother, person.father},
                                      int(marriages.size()) + 1);
            }
            // The map runs in order of mother, then father, so ids need not come out ascending.
            for (const auto &[couple, id] : marriages) {
                if (!written)
                    break;
                q.prepare(QStringLiteral("INSERT INTO MARCORE VALUES (1, ?, ?, ?, ?, 0, NULL, 0, "
                                         "0, 0, NULL)"));
                q.addBindValue(id);
                q.addBindValue(QStringLiteral("M%1").arg(id));
                // The key holds the mother first, but the row wants the father first. Adding 1
                // turns an index into the id the person's own row gets below.
                q.addBindValue(couple.second + 1);
                q.addBindValue(couple.first + 1);
                written = q.exec();
            }
            for (int i = 0; i < family.individualCount() && written; ++i) {
                const auto &person = family.person(i);
                // Only couples with both parents known were entered, so a founder finds nothing
                // here and is stored with partnership 0.
                const auto marriage = marriages.find({person.mother, person.father});
                q.prepare(QStringLiteral(
                    "INSERT INTO INDCORE (PedID, IndID, UIndID, IndGender, Age, DOB, NumInd, "
                    "Proband, Xcoord, Ycoord, SName, FName, PrntMarID) VALUES (1, ?, ?, ?, ?, ?, "
                    "1, ?, ?, ?, ?, ?, ?)"));
                q.addBindValue(i + 1);
                q.addBindValue(QStringLiteral("I%1").arg(i + 1));
                q.addBindValue(person.male ? 2 : 1);
                q.addBindValue(20 + draws.below(60));
                // Eight digits, year first: generation 2 with draws 4, 3 and 9 gives 1900 + 30 +
                // 4, month 4 and day 10, so "19340410". Days stop at 28 so that every month has
                // them.
                q.addBindValue(QStringLiteral("%1%2%3")
                                   .arg(1900 + person.generation * 15 + draws.below(10))
                                   .arg(1 + draws.below(12), 2, 10, QLatin1Char('0'))
                                   .arg(1 + draws.below(28), 2, 10, QLatin1Char('0')));
                // The last individual alone is marked as proband.
                q.addBindValue(i == family.individualCount() - 1 ? 1 : 0);
                q.addBindValue(100 + 40 * i);
                // Each generation sits 100 below the one before, from 1000 for generation 0, while
                // X grows by 40 for each person, so no two share a place.
                q.addBindValue(1000 - 100 * person.generation);
                q.addBindValue(QStringLiteral("Family%1").arg(draws.below(40)));
                q.addBindValue(QStringLiteral("Given%1").arg(i));
                q.addBindValue(marriage == marriages.end() ? 0 : marriage->second);
                written = q.exec();
                // 0 to 4 diagnoses: two on average.
                for (int d = draws.below(5); d > 0 && written; --d) {
                    q.prepare(QStringLiteral("INSERT INTO INDMANIF VALUES (1, ?, ?, ?, NULL)"));
                    q.addBindValue(i + 1);
                    q.addBindValue(1 + draws.below(6));
                    q.addBindValue(30 + draws.below(50));
                    written = q.exec();
                }
                for (int f = 1; f <= 5 && written; ++f) {
                    q.prepare(QStringLiteral("INSERT INTO UDFDATA VALUES (1, ?, ?, ?, ?)"));
                    q.addBindValue(i + 1);
                    q.addBindValue(f);
                    // Field 5 always holds 7 and takes no draw; the others hold 0 to 99.
                    q.addBindValue(QString::number(f == 5 ? 7 : draws.below(100)));
                    q.addBindValue(f == 4 ? QStringLiteral("True") : QStringLiteral("text"));
                    written = q.exec();
                }
            }
            // Commits only if every insert worked. After a failure the transaction is still open,
            // and closing the connection discards its rows.
            written = written && db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("orvane3-bench"));
    return written;
}

// One family read from the version-3 file and stored, user fields included. Each round stores
// a new family (the number already stored is answered with a new one).
void BM_Orvane3FamilyStored(benchmark::State &state)
{
    // The folder is deleted with this object, so it has to last until the timing is over.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Orvane3Bench.mdb"));
    if (!writeGeneratedFamily(file, int(state.range(0)), 3000u)) {
        state.SkipWithError("cannot write the version-3 file");
        return;
    }
    DBConnections().Connections[std::size_t(Orvane3DB)].connectionStr =
        orvane3fixture::jetConnection(file);
    // Declared first, so it outlives the database and source that are given its address.
    QObject owner;
    TPedigreeDBSource database(&owner, sourcesbench::gModule);
    TPedigreeDBWriter writer(database);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TPedigreeDBSource *databasePointer = &database;
    TOrvane3Source source(
        &owner, sourcesbench::gModule, [databasePointer] { return databasePointer; }, nullptr);
    const sourcesbench::TBenchLoad byNumber = sourcesbench::sourceLoad(source, 701);
    sourcesbench::timeNewLoads(
        state, database, [&byNumber](TPedigree &pedigree, const TCheckDBPedigree &check) {
            // The number written into PEDCORE above, the only family the file holds.
            pedigree.setPedigreeNumber(QStringLiteral("GEN-1"));
            return byNumber(pedigree, check);
        });
}
// The count is fixed at three instead of being left to the library, since each iteration adds
// another family to the database.
BENCHMARK(BM_Orvane3FamilyStored)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
