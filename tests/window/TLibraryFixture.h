#pragma once

#include "TWindowFixture.h"
#include "admin/uUserDetails.h"
#include "database/TFixtureFamilies.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uFolders.h"
#include "foundation/uSaveOptions.h"
#include "foundation/uScopedInstance.h"
#include "model/uPedigree.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uStirpexExports.h"
#include "window/uLauncherProtocol.h"
#include "window/uPedigreeObject.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

/**
 * Logs the launcher's batch user (an editor) on through the export, which writes the session row;
 * true when valid.
 */
inline bool logOnAsBatchUser()
{
    char name[kUserNameBufferSize] = "@FAMREC@)";
    bool valid = false;
    bool cancelled = true;
    isUserAdministrator(&valid, &cancelled, name);
    return valid;
}

/**
 * The library opened on a new installation in a folder of its own, holding the fixture
 * families, with a user who may write logged on.
 */
class LibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        fFormerRoot = folders::folderRoot();
        folders::setFolderRoot(fRoot.path());
        fConnections.emplace();
        fLibrary.emplace();
    }
    void TearDown() override
    {
        fLibrary.reset();
        UserDetails().fillFromLogOn(TUserRow{});
        fConnections.reset();
        folders::setFolderRoot(fFormerRoot);
    }

    /** openDll, the fixture families and the user; makers for stand-ins are set before. */
    void open(std::initializer_list<int> permissions = {TUserDetails::kEditor})
    {
        std::string buffer = "/opt/lineacor/Famyra" + std::string(508, ' ');
        TStirpexRoutine none = nullptr;
        ASSERT_TRUE(openDll(0, buffer.data(), &none, &none));
        QSqlDatabase db = database();
        QString error;
        ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
        logOn(permissions);
    }
    /** Logs "tester" on with the permissions (none: the user may only read). */
    static void logOn(std::initializer_list<int> permissions)
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        for (const int permission : permissions)
            row.permissions.include(permission);
        row.isValid = true;
        UserDetails().fillFromLogOn(row);
    }
    static QSqlDatabase database() { return PedigreeDataModule()->PedigreeDBConnection.database(); }
    static QVariant scalar(const QString &sql)
    {
        QSqlQuery q(database());
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    static TPedigreeForm &window() { return *stirpex::pedigreeForm(); }
    static TPedigree &family() { return window().PedigreeObject().Pedigree(); }

    TNoPrinter fNoPrinter;
    QTemporaryDir fRoot;
    QString fFormerRoot;
    TFreshInstance<TSaveOptions> fSaveOptions;
    TFreshInstance<stirpex::TSourceMakers> fMakers;
    TFreshInstance<stirpex::TLibraryArguments> fArguments{
        QStringList{QStringLiteral("--no-flags")}};
    std::optional<TFreshInstance<TDBConnections>> fConnections;
    std::optional<stirpex::TFreshLibrary> fLibrary;
};
