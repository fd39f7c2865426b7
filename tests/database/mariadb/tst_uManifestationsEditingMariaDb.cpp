/*
 * Merges and renames manifestations on a MariaDB server and compares the affected tables row by
 * row. Small known rows are written first; then one merge succeeds, one is made to fail, and a
 * rename follows. The statement recorder is in place only for the merges and is gone before the
 * results are read.
 */
#include "TMariaDbFixtureDatabase.h"
#include "database/uManifestationsEditing.h"
#include "database/uPedigreeDataModule.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

namespace me = manifestationsediting;

// On the server the synonyms merge the same way, a failure is undone whole, and a name with an
// apostrophe and a backslash is stored as typed because it is bound.
TEST(ManifestationsEditingMariaDb, mergesRenamesAndRollsBack)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("manifestationsEditing")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TDataConnection connection(QStringLiteral("PedigreeDBConnection"));
    connection.setConnectionString(mariaDbConnectionString(server));
    ASSERT_TRUE(connection.Open());
    QSqlQuery setup(connection.database());
    for (const char *sql :
         {"DELETE FROM Manifestations", "DELETE FROM IndividualManifestations",
          "DELETE FROM PedigreeManifestations", "DELETE FROM ManifestationAnalyses",
          "INSERT INTO Manifestations (ManifestationID, Name) VALUES (1, 'A'), (2, 'B'), (3, 'C')",
          "INSERT INTO IndividualManifestations (IndividualManiestationsfID, InternalIndividualID, "
          "ManifestationID, AgeOfOnset1, Comments) VALUES (1, 10, 1, NULL, 'a'), "
          "(2, 10, 2, 40, 'b'), (3, 11, 2, 30, NULL), (4, 12, 3, 20, NULL)",
          "INSERT INTO PedigreeManifestations (PedigreeID, ManifestationID, colour) VALUES "
          "(5, 1, 10), (5, 2, 20), (6, 2, 30)",
          "INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) VALUES (1, 7), "
          "(2, 7), (2, 8)"})
        ASSERT_TRUE(setup.exec(QString::fromLatin1(sql))) << sql;

    // C's deletion fails: its merge is undone whole.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [](const QString &sql, const QVariantList &values) {
            // Returning false makes a statement fail, and only the deletion of manifestation 3
            // matches. The test counts on the ID being the first bound value; a statement without
            // values yields 0 and passes.
            return !(sql.startsWith(QLatin1String("DELETE FROM Manifestations"))
                     && values.value(0).toInt() == 3);
        });
    EXPECT_TRUE(me::mergeSynonym(connection, 1, 2));
    EXPECT_FALSE(me::mergeSynonym(connection, 1, 3));
    // Ends the recorder before the test does, which is why it is held in an optional.
    recording.reset();

    // 2 has gone into 1, while 3 remains because its merge was undone.
    EXPECT_EQ(tableRows(connection, "SELECT ManifestationID FROM Manifestations ORDER BY 1"),
              (QStringList{"1", "3"}));
    // Individual 10 had both A and B: row 1 stays, takes the missing onset age 40 from row 2 and
    // joins both comments with a line break. Individual 11 had only B, so row 3 just changes its
    // number to 1. Row 4 still points at 3.
    EXPECT_EQ(tableRows(connection,
                   "SELECT IndividualManiestationsfID, InternalIndividualID, ManifestationID, "
                   "AgeOfOnset1, Comments FROM IndividualManifestations ORDER BY 1"),
              (QStringList{"1|10|1|40|a\nb", "3|11|1|30|NULL", "4|12|3|20|NULL"}));
    // Pedigree 5 had both and keeps A's colour 10, losing 20; pedigree 6 had only B, so its row
    // moves to 1 with colour 30.
    EXPECT_EQ(tableRows(connection,
                   "SELECT PedigreeID, ManifestationID, colour FROM PedigreeManifestations "
                   "ORDER BY 1, 2"),
              (QStringList{"5|1|10", "6|1|30"}));
    // The rows (1, 7) and (2, 7) become one, and (2, 8) turns into (1, 8).
    EXPECT_EQ(tableRows(connection,
                   "SELECT ManifestationID, AnalysisID FROM ManifestationAnalyses ORDER BY 1, 2"),
              (QStringList{"1|7", "1|8"}));

    const QString name = QStringLiteral("O'Brien\\'s syndrome");
    EXPECT_TRUE(me::renameManifestation(connection, 1, name));
    EXPECT_EQ(tableRows(connection, "SELECT Name FROM Manifestations WHERE ManifestationID=1"),
              QStringList{name});
}

} // namespace
