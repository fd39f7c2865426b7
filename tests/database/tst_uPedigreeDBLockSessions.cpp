// One user running two copies of the program on one computer, on the embedded database: each
// copy is a process of its own (lockWorkstation.cpp) on one database file.

#include "TFixtureFamilies.h"
#include "TTestFiles.h"
#include "TWorkstationProcess.h"
#include "database/uDatabaseSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kID = fixtures::kShowcaseID;
// Name under which SetUp, the test and TearDown all find the one open connection that reads the
// rows.
const QString kReader = QStringLiteral("lockSessionsReader");

class PedigreeDBLockSessions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        const QString file = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
        {
            // The handle lives in this inner block alone. The connection stays open under its
            // name, and no copy of the handle is left in the fixture when TearDown removes it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kReader);
            db.setDatabaseName(file);
            // Other processes write the same file, so a read here can meet their lock; SQLite then
            // retries for up to a second before it fails.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
            ASSERT_TRUE(db.open());
            QString error;
            ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree, &error))
                << error.toStdString();
            ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
        }
        fCst = fDir.filePath(QStringLiteral("Stirpex.cst"));
        writeFile(fCst,
                  "PedigreeDB\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file.toUtf8()
                      + "\r\n");
    }
    void TearDown() override { QSqlDatabase::removeDatabase(kReader); }

    // Static, so that its address can be handed on as a plain function. It therefore finds the
    // connection by name.
    static QString holder()
    {
        return lockHolderColumns(kReader, kID);
    }

    QTemporaryDir fDir;
    QString fCst;
};

TEST_F(PedigreeDBLockSessions, oneUserInTwoCopiesOnOneComputerHoldsAFamilyOnce)
{
    // Both rounds share one database file, so each first sets the row free; a lock left by the 0
    // ms round would otherwise spoil the 2000 ms one.
    for (const int apartMs : {0, 2000}) {
        SCOPED_TRACE(apartMs);
        QSqlQuery q(QSqlDatabase::database(kReader));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Pedigrees SET IsInUse=0, LockedBy='Nil', "
                                          "LockSession=NULL WHERE PedigreeID=%1")
                               .arg(kID)))
            << q.lastError().text().toStdString();
        expectTwoCopiesOfOneUser(
            fCst, kID, QStringLiteral("10"), apartMs, &PedigreeDBLockSessions::holder);
    }
}

} // namespace
