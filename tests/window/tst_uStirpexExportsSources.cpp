#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "database/TTestFiles.h"
#include "database/uDBConnections.h"
#include "foundation/uFolders.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using LibrarySources = LibraryFixture;

// The outside database's name, the link file's first line, becomes the description of its
// connection as the library opens, before the launcher's menu is told about it.
TEST_F(LibrarySources, theOutsideDatabasesNameDescribesItsConnection)
{
    const QString linkFile = fRoot.filePath(QStringLiteral("clinic.sql"));
    writeFile(linkFile, "Clinic Records\r\nextPedigrees\r\nSELECT 1\r\nend\r\n");
    ASSERT_TRUE(QDir().mkpath(folders::perUserDataFolder()));
    writeFile(folders::perUserDataFolder() + QStringLiteral("VantiroIniFile.ini"),
              "[User item]\r\nExternal DB queries=" + linkFile.toUtf8() + "\r\n");
    scriptedPresenter().reset();
    open();
    EXPECT_EQ(DBConnections().Connections[std::size_t(ExternalDB)].description,
              QStringLiteral("Clinic Records"));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// Without a link file nothing is told and the description stays the default one.
TEST_F(LibrarySources, aMissingLinkFileIsToldAndLeavesTheDescription)
{
    ASSERT_TRUE(QDir().mkpath(folders::perUserDataFolder()));
    writeFile(folders::perUserDataFolder() + QStringLiteral("VantiroIniFile.ini"),
              "[User item]\r\nExternal DB queries="
                  + fRoot.filePath(QStringLiteral("gone.sql")).toUtf8() + "\r\n");
    const QString before = TDBConnections().Connections[std::size_t(ExternalDB)].description;
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrOk);
    open();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("External databases"));
    EXPECT_EQ(DBConnections().Connections[std::size_t(ExternalDB)].description, before);
}

} // namespace
