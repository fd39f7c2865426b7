#include "TMariaDbFixtureDatabase.h"
#include "database/uManifestationColours.h"
#include "database/uPedigreeDataModule.h"
#include "model/uManifestations.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The installation's colours on the server: loaded by name, a changed colour written to every row
// of its name (an apostrophe in it bound, not spliced), a colour set back not written, the
// defaults given to every family as loaded, and a pattern written at once.
TEST(ManifestationColoursMariaDb, globalColoursDefaultsAndPatterns)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("manifestationColours")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TDataConnection connection(QStringLiteral("PedigreeDBConnection"));
    connection.setConnectionString(mariaDbConnectionString(server));
    ASSERT_TRUE(connection.Open());
    QSqlQuery setup(connection.database());
    for (const char *sql :
         {"DELETE FROM Manifestations", "DELETE FROM PedigreeManifestations",
          "INSERT INTO Manifestations (ManifestationID, Name, Colour, Pattern) VALUES "
          "(1, 'Crohn''s disease', 10, 0), (2, 'Crohn''s disease', 11, 0), "
          "(3, 'Ovarian cancer', 20, 0)",
          "INSERT INTO PedigreeManifestations (PedigreeID, ManifestationID, colour, Pattern) "
          "VALUES (5, 1, 99, 0), (6, 3, 98, 0)"})
        ASSERT_TRUE(setup.exec(QString::fromLatin1(sql))) << sql;

    TManifestationColours colours(Manifestations(), &connection);
    ASSERT_TRUE(colours.Load(false));
    ASSERT_EQ(colours.numColours, 3);
    EXPECT_EQ(colours.descriptions[2], QStringLiteral("Ovarian cancer"));
    EXPECT_EQ(colours.DBIDs[2], 3);

    colours.changedColours[0] = 0x00FFFF;
    colours.changedColours[2] = 0xFF0000;
    colours.changedColours[2] = colours.colours[2]; // set back
    colours.saveChangedColours(nullptr, nullptr);
    EXPECT_EQ(tableRows(connection, "SELECT ManifestationID, Colour FROM Manifestations ORDER BY 1"),
              (QStringList{"1|65535", "2|65535", "3|20"}));

    // "Set colours to default...": the colours as loaded, in every family.
    EXPECT_TRUE(colours.setAllColours());
    EXPECT_EQ(tableRows(connection,
                   "SELECT PedigreeID, ManifestationID, colour FROM PedigreeManifestations "
                   "ORDER BY 1"),
              (QStringList{"5|1|10", "6|3|20"}));

    EXPECT_TRUE(manifestationPatterns::setGlobalPattern(connection, 3, 7));
    const auto patterns = manifestationPatterns::globalRows(connection);
    ASSERT_TRUE(patterns.has_value());
    ASSERT_EQ(patterns->size(), 3u);
    EXPECT_EQ(patterns->at(2).name, QStringLiteral("Ovarian cancer"));
    EXPECT_EQ(patterns->at(2).pattern, 7);
}

} // namespace
