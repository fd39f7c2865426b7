/*
 * Creates four embedded database files in a temporary folder before each test and opens three of
 * them; the laptop's user database exists just as a file and a connection text, for the code under
 * test to open. Tests then add families with addCentralFamily and addLaptopFamily and hand the two
 * laptop texts to whatever is being checked. The laptop's pedigree connection may have been closed
 * in between, so the helpers that write to it open it again when needed, while the central helper
 * counts on its connection being open.
 */
#pragma once

// A central pair of databases and a laptop pair, new embedded files held by a data module (the
// laptop's pedigree database as its `extDBConnection`), with families written row by row: just
// the columns the check-in and check-out lists read.

#include "database/uNewInstallation.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TCheckInOutDatabases : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        // A null connection means that the file is made but not opened, and a null text that
        // nobody needs its connection text. The laptop's pedigree database is the one entry with
        // both.
        const struct
        {
            TDataConnection *connection;
            QString *text;
            eSchemaDatabase kind;
        } databases[] = {
            {&central, nullptr, eSchemaDatabase::sdPedigree},
            {&module.UserDataConnection, nullptr, eSchemaDatabase::sdUser},
            {&laptop, &laptopConnection, eSchemaDatabase::sdPedigree},
            {nullptr, &laptopUserConnection, eSchemaDatabase::sdUser},
        };
        // Raised before use, so the files are db1.mdb to db4.mdb in the order of the table.
        int made = 0;
        for (const auto &database : databases) {
            const QString file = fDir.filePath(QStringLiteral("db%1.mdb").arg(++made));
            // The file has to exist with its schema before it is opened. A fatal failure here ends
            // SetUp, and GoogleTest then skips the test's body.
            ASSERT_TRUE(createEmbeddedDatabase(file, database.kind));
            const QString text = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                                 + file + QStringLiteral(";Persist Security Info=False");
            if (database.text)
                *database.text = text;
            if (database.connection) {
                database.connection->setConnectionString(text);
                ASSERT_TRUE(database.connection->Open());
            }
        }
    }

    /** A laptop family; a negative mark leaves CheckedOut empty, as a new laptop family may. */
    void addLaptopFamily(int id, const QString &number, int checkedOut, const QDateTime &when)
    {
        // Open() is tried just when the connection is closed, so a test may call this after the
        // code under test has let go of the laptop.
        ASSERT_TRUE(laptop.Connected() || laptop.Open());
        QSqlQuery query(laptop.database());
        query.prepare(QStringLiteral(
            "INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, PedigreeName, CheckedOut, "
            "CheckedOutBy, CheckedOutDate) VALUES (?, ?, ?, ?, ?, ?)"));
        query.addBindValue(id);
        query.addBindValue(number);
        // The name follows from the number: "12" gives "Family 12".
        query.addBindValue(QStringLiteral("Family ") + number);
        query.addBindValue(checkedOut < 0 ? QVariant() : QVariant(checkedOut));
        query.addBindValue(QStringLiteral("tester"));
        query.addBindValue(lockTimeText(when));
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }

    // With the defaults the family is free: not checked out, not locked, not in use, and without a
    // lock time. A test names just the state that it is about.
    void addCentralFamily(int id,
                          const QString &number,
                          int checkedOut = 0,
                          const QString &checkedOutBy = QString(),
                          int isLocked = 0,
                          int isInUse = 0,
                          const QDateTime &lockTime = QDateTime())
    {
        QSqlQuery query(central.database());
        query.prepare(QStringLiteral(
            "INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, PedigreeName, CheckedOut, "
            "CheckedOutBy, isLocked, IsInUse, LockDateTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        query.addBindValue(id);
        query.addBindValue(number);
        query.addBindValue(QStringLiteral("Family ") + number);
        query.addBindValue(checkedOut);
        query.addBindValue(checkedOutBy);
        query.addBindValue(isLocked);
        query.addBindValue(isInUse);
        // An invalid time, which is the default, is stored as null and not as an empty text.
        query.addBindValue(lockTime.isValid() ? QVariant(lockTimeText(lockTime)) : QVariant());
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }

    // Raises the counter first, so the first id is 101. Ids up to 100 are never handed out and
    // stay free for a test to choose itself.
    int nextCentralId() { return ++fCentralIds; }

    // Empties the table of families and leaves the file and its other tables as they are.
    void clearLaptop()
    {
        ASSERT_TRUE(laptop.Connected() || laptop.Open());
        QSqlQuery query(laptop.database());
        ASSERT_TRUE(query.exec(QStringLiteral("DELETE FROM Pedigrees")));
    }

    // Declared before the module so that it is destroyed after it: the folder can then be removed
    // when the module's connections no longer hold the files.
    QTemporaryDir fDir;
    TPedigreeDataModule module;
    // These two are other names for the module's own connections, not further connections. Closing
    // module.extDBConnection closes laptop as well.
    TDataConnection &laptop = module.extDBConnection;
    TDataConnection &central = module.PedigreeDBConnection;
    QString laptopConnection;
    QString laptopUserConnection;

private:
    int fCentralIds = 100;
};
