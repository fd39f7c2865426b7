/*
 * Writes one family from a source database to an SQL file, runs that file in a second database on
 * the same server, and checks that both hold the same family. The comparison goes through
 * familyRows, which turns the family's contents into sorted text. The source is read before and
 * after the file is written, and the target after the last statement has run. Both databases are
 * dropped at the end.
 */
#include "../TCopyLayoutStandIn.h"
#include "../TRoundTripFamily.h"
#include "../TScriptStatements.h"
#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeCopy.h"
#include "database/uPedigreeDB.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/** The family's rows that carry no key of their own: names, diagnoses, partnerships, notes. */
QStringList familyRows(const QSqlDatabase &db, const QString &number)
{
    QStringList rows;
    // The family is found by its user-visible number, because its PedigreeID may differ between
    // the two databases. Each statement below therefore has exactly one placeholder, filled by the
    // single bound value in the loop.
    const QString ofFamily = QStringLiteral("(SELECT PedigreeID FROM Pedigrees WHERE "
                                            "UserPedigreeID=?)");
    const QString statements[] = {
        QStringLiteral("SELECT PedigreeName, Comments FROM Pedigrees WHERE UserPedigreeID=?"),
        QStringLiteral(
            "SELECT Forenames, Surname, RezuzDatabaseID FROM Individuals WHERE PedigreeID IN ")
            + ofFamily,
        QStringLiteral("SELECT COUNT(*) FROM Relationships WHERE PedigreeID IN ") + ofFamily,
        QStringLiteral("SELECT content FROM PedigreeObjects WHERE PedigreeID IN ") + ofFamily,
        QStringLiteral("SELECT COUNT(*) FROM IndividualManifestations WHERE InternalIndividualID "
                       "IN (SELECT InternalIndividualID FROM Individuals WHERE PedigreeID IN ")
            + ofFamily + QLatin1Char(')'),
    };
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        // The checks here are EXPECT and not ASSERT, since a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
        q.addBindValue(number);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << q.lastError().text().toStdString();
        QStringList found;
        while (q.next()) {
            // The cells of a row are joined with a bar, so a NULL and an empty text look the same
            // in the comparison.
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            found << cells.join(QLatin1Char('|'));
        }
        // The statements have no ORDER BY, so the server may give rows in differing order. Sorting
        // within each statement makes two databases comparable while the groups stay in statement
        // order.
        found.sort();
        rows += found;
    }
    return rows;
}

// The server's file runs in a plain session of another database (whose mode reads a backslash
// as an escape) and gives the family's rows with their apostrophes and backslashes.
TEST(PedigreeSQLCopyMariaDb, theFileRunsInAPlainSessionOfAnotherDatabase)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_sqlfile_target")));
    // The copy is taken between the two calls that make databases, so that target stays with the
    // first one while server goes on to the second.
    TMariaDbServer target = server;
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_sqlfile")));
    const TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    // The C++ literal stands for the text SQL'\9, which puts both an apostrophe and a backslash
    // into the family's number.
    const QString number = QStringLiteral("SQL'\\9");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList sourceRows;
    QString fileName;
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        TPedigree original;
        roundtrip::buildFamily(original);
        original.setPedigreeNumber(number);
        ASSERT_EQ(source.createPedigreeInDB(original, true, true, nullptr, false), cpOK);
        ASSERT_TRUE(source.savePedigree(original, false));
        source.clearPedigreeLock(original.DBPedigreeID());
        sourceRows = familyRows(dm.PedigreeDBConnection.database(), number);
        const TCopyLayoutStandIn layout;
        QString reason;
        ASSERT_TRUE(writePedigreeSQLFile(
            dm.PedigreeDBConnection, number, folder.path(), &fileName, &reason))
            << reason.toStdString();
        // Writing the file must leave the source family as it was.
        EXPECT_EQ(familyRows(dm.PedigreeDBConnection.database(), number)
                      .join(QLatin1Char('\n'))
                      .toStdString(),
                  sourceRows.join(QLatin1Char('\n')).toStdString());
    }
    // familyRows uses the number only to find the family and does not return it, so the backslash
    // must come from the family's own contents. Without one, the comparison below would say
    // nothing about how backslashes survive.
    EXPECT_TRUE(sourceRows.join(QString()).contains(QLatin1Char('\\')));

    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList statements = scriptStatements(QString::fromUtf8(file.readAll()));
    const QString plain = QStringLiteral("plain-session");
    {
        ASSERT_TRUE(target.open(plain));
        QSqlDatabase db = QSqlDatabase::database(plain);
        // The disease the family brought, which the other database's list lacks.
        QSqlQuery copyDiseases(db);
        // Qualified names reach both databases from one session. Only the missing ManifestationIDs
        // are copied, so rows the target already has do not clash.
        EXPECT_TRUE(copyDiseases.exec(
            QStringLiteral("INSERT INTO lineacor_sqlfile_target.Manifestations SELECT * FROM "
                           "lineacor_sqlfile.Manifestations WHERE ManifestationID NOT IN (SELECT "
                           "ManifestationID FROM lineacor_sqlfile_target.Manifestations)")))
            << copyDiseases.lastError().text().toStdString();
        // The statements run one at a time and in file order, so a failure names the statement
        // that caused it.
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
        }
        EXPECT_EQ(familyRows(db, number).join(QLatin1Char('\n')).toStdString(),
                  sourceRows.join(QLatin1Char('\n')).toStdString());
        // The handle is closed and leaves scope with this block, because removeDatabase must not
        // be called while a QSqlDatabase for that name is still alive.
        db.close();
    }
    QSqlDatabase::removeDatabase(plain);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_TRUE(
        onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_sqlfile")));
    EXPECT_TRUE(
        onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_sqlfile_target")));
}

} // namespace
