// The risk models on a generated family of 5,000 (bench/risk/TRiskBenchFamily.h), each timed with
// the shared preparation it runs first, on a new SQLite pedigree database holding the family's
// diseases with their analysis tags (or the loopback MariaDB server with --mariadb=DIR). Each
// model's cases are in a riskbench_*.cpp of their own. Run by hand (Release, one core):
//   taskset -c 7 lineacor-risk-bench [--mariadb=DIR] [--benchmark_filter=...]
// The BayesMendel web service's request and reply (riskwebbench_*.cpp) run under the same main
// as lineacor-risk-web-bench, and the models that run outside programs (riskprogbench_*.cpp) as
// lineacor-risk-programs-bench.

#include "TDatabaseBench.h"
#include "TRiskBenchFamily.h"

namespace {

bool prepareRiskDatabase(QSqlDatabase &db)
{
    QString error;
    if (!createSchema(db, eSchemaDatabase::sdPedigree, &error)) {
        std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
        return false;
    }
    return riskbench::storeRiskBenchReference(db);
}

} // namespace

int main(int argc, char **argv)
{
    const QString mariaDbDir = dbbench::mariaDbDirArgument(argc, argv);
    TPedigreeDataModule *module = nullptr;
    return dbbench::runInTemporaryRoot(argc,
                                       argv,
                                       mariaDbDir,
                                       QStringLiteral("1.42"),
                                       prepareRiskDatabase,
                                       QStringLiteral("Risk models on ")
                                           + (mariaDbDir.isEmpty() ? "SQLite" : "MariaDB"),
                                       module);
}
