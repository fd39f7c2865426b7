/*
 * Builds a few small tables on a running MariaDB server and reads them back through
 * TPedigreeDBSource, to show that template and marker set names with awkward characters are
 * matched exactly. The rows go in over a separate setup connection, which is closed before the
 * application's own objects come into play. The test then writes a connections file that describes
 * the server, and the data module opens its pedigree connection by name from there. The order
 * matters: tables and connections file must exist before the module connects, and the settings
 * object must be in place before the source is asked for markers.
 */
#include "TMariaDbConnection.h"
#include "TMariaDbServer.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"

#include <QFile>
#include <QObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// On MariaDB a backslash escapes inside quoted text, so a set name with a backslash and an
// apostrophe shows whether the values reach the server bound.
TEST(PedigreeDBSourceMariaDb, markerSetAndTemplateNamesAreBound)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    {
        // The query lives in this inner block so that it is gone before removeDatabase; Qt warns
        // and leaves queries unusable when a connection is removed while still in use.
        ASSERT_TRUE(server.open(QStringLiteral("sourceSetup")));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("sourceSetup")));
        // The leading DROP clears tables left behind by a run that stopped at an ASSERT before its
        // final DROP. The set name passes two layers of escaping: C++ turns four backslashes into
        // two, and the server's default literal rules turn those into one, so the stored name is
        // O'Brien\'s set.
        for (const char *sql :
             {"DROP TABLE IF EXISTS Ethnicities, Manifestations, TestKinds, DatabaseInformation, "
              "Pedigrees, GeneticMarkers, MarkerSets, GeneticMarkersSets",
              "CREATE TABLE Ethnicities (EthnicitiesID INT, EthnicityDescription TEXT, "
              "Provenance TEXT, ExternalCode TEXT)",
              "CREATE TABLE Manifestations (ManifestationID INT, Name TEXT, Colour INT)",
              "CREATE TABLE TestKinds (TestKindID INT, TestDescription TEXT)",
              "CREATE TABLE DatabaseInformation (DBVersion TEXT, OriginalDateFormat INT)",
              "INSERT INTO DatabaseInformation VALUES ('1.42', 2)",
              "CREATE TABLE Pedigrees (PedigreeID INT, UserPedigreeID VARCHAR(50))",
              "INSERT INTO Pedigrees VALUES (1, 'Template_Breast'), (2, 'TemplateXColon')",
              "CREATE TABLE GeneticMarkers (MarkerID INT, MarkerName TEXT, Chromosome TEXT, "
              "`Rank` INT)",
              "INSERT INTO GeneticMarkers VALUES (10, 'D17S250', '17', 2), "
              "(11, 'D17S579', '17', 1)",
              "CREATE TABLE MarkerSets (MarkerSetID INT, Name TEXT, Chromosome TEXT)",
              "INSERT INTO MarkerSets VALUES (1, 'O''Brien\\\\''s set', '17')",
              "CREATE TABLE GeneticMarkersSets (MarkerAndSetID INT, MarkerID INT, SetID INT)",
              "INSERT INTO GeneticMarkersSets VALUES (1, 10, 1)"}) {
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sourceSetup"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TFreshInstance<TDBConnections> connections;
    const QString cst = dir.filePath(QStringLiteral("Stirpex.cst"));
    DBConnections().cstFile = cst;
    ASSERT_TRUE(writeMariaDbConnectionsFile(cst, server));
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        EXPECT_EQ(source.dbDateOrder(), dtUK);

        QStringList templates;
        // An underscore is a wildcard in LIKE, so an unescaped pattern would also accept
        // TemplateXColon. Only Template_Breast may match, and its prefix is cut off.
        source.GetListOfTemplates(templates);
        EXPECT_EQ(templates, QStringList{QStringLiteral("Breast")});

        QStringList names;
        // The markers were inserted as D17S250 (rank 2), then D17S579 (rank 1), so the expected
        // order shows sorting by Rank rather than by insertion or name.
        source.getCurrentMarkers(QStringLiteral("17"), names);
        EXPECT_EQ(names, (QStringList{QStringLiteral("D17S579"), QStringLiteral("D17S250")}));
        settings.setUsingChromosomeSet(true);
        // With chromosome sets on, the argument is the chromosome, a hyphen and the set name. Set
        // 1 links only marker 10, and the list still holds two names from the call before, so one
        // name also shows that old contents are replaced.
        source.getCurrentMarkers(QStringLiteral("17-O'Brien\\'s set"), names);
        EXPECT_EQ(names, QStringList{QStringLiteral("D17S250")});

        QSqlQuery q(dm.PedigreeDBConnection.database());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "DROP TABLE Ethnicities, Manifestations, TestKinds, DatabaseInformation, "
            "Pedigrees, GeneticMarkers, MarkerSets, GeneticMarkersSets")));
    }
}

} // namespace
