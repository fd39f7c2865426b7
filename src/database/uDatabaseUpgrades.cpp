/*
 * Brings a server database up to date by running the steps newer than its stored version, each
 * ending with the statement that records the step's own version. The version reached is carried
 * from step to step, so a stop halfway still answers the last one that succeeded.
 */
#include "database/uDatabaseUpgrades.h"

#include <QSqlDatabase>

const std::vector<TUpgradeStep> &serverUpgradeSteps()
{
    static const std::vector<TUpgradeStep> steps = {
        {1,
         QStringLiteral("1.35"),
         {QStringLiteral(
              "ALTER TABLE IndividualManifestations ADD DateOfDiagnosis3 DATETIME NULL; "),
          QStringLiteral(
              "ALTER TABLE IndividualManifestations ADD DateOfDiagnosis2 DATETIME NULL; "),
          QStringLiteral(
              "ALTER TABLE IndividualManifestations ADD DateOfDiagnosis1 DATETIME NULL; "),
          QStringLiteral("ALTER TABLE Pedigrees ADD DateTaken NVARCHAR(20) NULL;")}},
    };
    return steps;
}

QString versionStatement(const QString &version)
{
    return QStringLiteral("UPDATE DatabaseInformation SET DBVersion = '%1';").arg(version);
}

QString runUpgradeSteps(QSqlDatabase db,
                        const std::vector<TUpgradeStep> &steps,
                        const QString &version,
                        const TUpgradeStatementRunner &run)
{
    QString reached = version;
    for (const TUpgradeStep &step : steps) {
        // With "1.35" stored, the 1.35 step is skipped, because equal is not newer; with "1.34" it
        // runs.
        if (!(reached < step.version))
            continue;
        // A closed connection (statements sent elsewhere) runs the step without a transaction.
        const bool began = db.isOpen() && db.transaction();
        bool ok = true;
        for (const QString &sql : step.statements + QStringList{versionStatement(step.version)}) {
            ok = run(sql);
            if (!ok)
                break;
        }
        // A failed commit counts as a failed step, so the version reached stays at the step
        // before.
        if (ok && began)
            ok = db.commit();
        if (!ok) {
            if (began)
                db.rollback();
            break;
        }
        reached = step.version;
    }
    return reached;
}
