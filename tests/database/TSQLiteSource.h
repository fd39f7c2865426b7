#pragma once

// A new installation's two SQLite databases holding the fixture families, opened by a data
// module through a plain connections file, a user who may write, and the pedigree source bound
// to the pedigree database: the ground the writers' tests stand on.

#include "TFixtureFamilies.h"
#include "TScriptedPresenter.h"
#include "TTestFiles.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class TSQLiteSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fFormerRoot = folders::folderRoot();
        folders::setFolderRoot(fDir.path());
        fSettings.setDBVersion(QStringLiteral("1.42"));
        const QString cst = fDir.filePath(QStringLiteral("Stirpex.cst"));
        DBConnections().cstFile = cst;
        const QString pedFile = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
        const QString userFile = fDir.filePath(QStringLiteral("userPedigreeData.mdb"));
        ASSERT_TRUE(createEmbeddedDatabase(pedFile, eSchemaDatabase::sdPedigree));
        ASSERT_TRUE(createEmbeddedDatabase(userFile, eSchemaDatabase::sdUser));
        writeFile(cst,
                  "PedigreeDB\r\n" + jet(pedFile).toUtf8() + "\r\nUserDB\r\n"
                      + jet(userFile).toUtf8() + "\r\n");
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        ASSERT_TRUE(
            fModule->openNamedConnection(fModule->UserDataConnection, QStringLiteral("UserDB")));
        QString error;
        QSqlDatabase db = pedigreeDB();
        ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
        fSource = std::make_unique<TPedigreeDBSource>(&fOwner, fModule.get());
        ASSERT_TRUE(fSource->checkPedigreeConnection(false));
        logOn(TUserDetails::kEditor);
        resetManifestationState();
    }
    void TearDown() override
    {
        fRecording.reset();
        fKeys.reset();
        fModule->setStatementHook({});
        fSource.reset();
        fModule.reset();
        UserDetails().fillFromLogOn(TUserRow{});
        resetManifestationState();
        folders::setFolderRoot(fFormerRoot);
    }

    static QString jet(const QString &file)
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
               + QStringLiteral(";Persist Security Info=False");
    }
    /** Logs "tester" on with the permission (TUserDetails::kEditor writes; none only reads). */
    static void logOn(int permission)
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        if (permission >= 0)
            row.permissions.include(permission);
        UserDetails().fillFromLogOn(row);
    }
    static void logOnReadOnly() { logOn(-1); }

    QSqlDatabase pedigreeDB() { return fModule->PedigreeDBConnection.database(); }
    QSqlDatabase userDB() { return fModule->UserDataConnection.database(); }
    static QVariant scalar(const QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    QVariant scalar(const QString &sql) { return scalar(pedigreeDB(), sql); }
    static void exec(const QString &sql, const QSqlDatabase &db)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    void exec(const QString &sql) { exec(sql, pedigreeDB()); }
    TScriptedPresenter &ui() { return scriptedPresenter(); }
    /**
     * Reads the family `loaded` back from the pedigree database by its number into `stored`, as
     * the window opens a stored family; neither keeps its lock. The load's result.
     */
    int readBack(const TPedigree &loaded, TPedigree &stored)
    {
        fSource->clearPedigreeLock(loaded.DBPedigreeID());
        stored.setPedigreeNumber(loaded.PedigreeNumber());
        QString info = loaded.PedigreeNumber();
        bool boxSet = false;
        const int result = fSource->getPedigree(601, stored, info, {}, boxSet, false);
        if (result == 0)
            fSource->clearPedigreeLock(stored.DBPedigreeID());
        return result;
    }

    TFreshInstance<TDBConnections> fConnections;
    QTemporaryDir fDir;
    QString fFormerRoot;
    QObject fOwner;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    std::unique_ptr<TPedigreeDataModule> fModule;
    std::unique_ptr<TPedigreeDBSource> fSource;
    /** The record keys a test puts in place, taken back at its end. */
    std::optional<TFreshInstance<TRecordKeySource>> fKeys;
    /** The statement recorder a fixture or test puts in place, taken back first at its end. */
    std::optional<TFreshInstance<TStatementRecorder>> fRecording;
};
