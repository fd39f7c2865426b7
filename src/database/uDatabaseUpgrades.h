#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QSqlDatabase;

/**
 * One numbered upgrade of a server database: the version it raises the database to and the
 * statements that make the change. A released step is never edited; a later change is a new
 * step with the next number.
 */
struct TUpgradeStep
{
    int number;
    QString version;
    QStringList statements;
};

/** The upgrades of a server database, in the order they run. */
const std::vector<TUpgradeStep> &serverUpgradeSteps();

/** The statement that stores the version a step raised the database to, run last in its step. */
QString versionStatement(const QString &version);

/** Runs one statement of an upgrade; false when it failed (the caller has reported it). */
using TUpgradeStatementRunner = std::function<bool(const QString &sql)>;

/**
 * Raises the database from `version` by every step whose version is newer (compared as text, as
 * everywhere the version is compared), in order. Each step runs in its own transaction on `db`:
 * its statements, then its version statement. The first failing step is rolled back and ends the
 * upgrade. Answers the version the database then stands at.
 */
QString runUpgradeSteps(QSqlDatabase db,
                        const std::vector<TUpgradeStep> &steps,
                        const QString &version,
                        const TUpgradeStatementRunner &run);
