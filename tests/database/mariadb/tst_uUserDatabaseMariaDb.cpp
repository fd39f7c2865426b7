/*
 * Builds a small user database on a MariaDB server and follows it from table discovery to the text
 * lines shown for one person. TUserDatabase connects, lists the usable tables and prepares the
 * look-ups. It is then put in place as the reader through which the view attributes fetch a
 * family's values.
 */
#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserDatabase.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QFile>

namespace {

// A user database on the server: its tables are found, its identifiers quoted with back-ticks
// (the brackets of the embedded files fail here), small integers taken for flags, and the
// values of a family read with their look-up texts.
TEST(UserDatabaseMariaDb, tablesLookupsFlagsAndValuesOnTheServer)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    // LISTColour supplies the texts for the codes in Findings.Colour. UserNotes has both key
    // columns and Loose has neither, and the list checked below must contain neither table.
    ASSERT_TRUE(makeMariaDbDatabase(
        server,
        QStringLiteral("lineacor_userdb"),
        {"CREATE TABLE LISTColour (id INT, Colour VARCHAR(20))",
         "INSERT INTO LISTColour VALUES (0, 'Red'), (1, 'Green')",
         "CREATE TABLE Findings (AccessionNo INT, PedigreeID INT, Colour INT, Seen "
         "TINYINT(1), Notes LONGTEXT)",
         "INSERT INTO Findings VALUES (11, 7, 1, 1, 'first'), (12, 8, 0, 0, 'other family')",
         "CREATE TABLE `Odd name-1` (AccessionNo INT, PedigreeID INT, `Blood group` "
         "VARCHAR(5))",
         "INSERT INTO `Odd name-1` VALUES (11, 7, 'O+')",
         "CREATE TABLE UserNotes (AccessionNo INT, PedigreeID INT, Note TEXT)",
         "CREATE TABLE Loose (Anything TEXT)"}));

    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    ASSERT_TRUE(writeMariaDbConnectionsFile(DBConnections().cstFile, server, true));
    TPedigreeDataModule dm;
    TUserDatabase userDB(dm);
    ASSERT_TRUE(userDB.connect());
    EXPECT_TRUE(userDB.smallIntegersAreFlags());

    const QList<TUserTable> tables = userDB.findUserTables();
    QStringList names;
    for (const TUserTable &table : tables)
        names << table.name;
    // The server may keep table names in small letters.
    for (QString &table : names)
        table = table.toLower();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("findings"), QStringLiteral("odd name-1")}));

    userDB.prepare();
    EXPECT_EQ(userDB.checkUserDBForListText(QStringLiteral("Colour"), QStringLiteral("1")),
              QStringLiteral("Green"))
        << "a stored code is its text's position in the table: Red, Green";
    // The type map is asked with upper-case column names, although the table was created with Seen
    // and Notes.
    const QHash<QString, QString> types = userDB.declaredColumnTypes(QStringLiteral("Findings"));
    // Seen is TINYINT(1), which becomes a check box here because small integers count as flags on
    // this connection.
    EXPECT_EQ(TUserDatabase::fieldControl(types.value(QStringLiteral("SEEN")),
                                          userDB.smallIntegersAreFlags()),
              TUserDatabase::eFieldControl::fcCheckBox);
    EXPECT_EQ(TUserDatabase::fieldControl(types.value(QStringLiteral("NOTES")),
                                          userDB.smallIntegersAreFlags()),
              TUserDatabase::eFieldControl::fcMemo);

    const TScopedInstance<IUserDataReader> readerInPlace(userDB);
    TViewAttributes &settings = installation.settings;
    settings.findUserTables();
    // Field positions count from 0. In Findings, 2 is Colour and 4 is Notes, which leaves out Seen
    // at 3. The other table has only position 2, Blood group, so its 4 matches no column.
    for (int idx = 0; idx < settings.numUserTables(); ++idx)
        settings.setUserFields(idx, {2, 4});
    TPedigree pedigree;
    // The symbol's id equals AccessionNo 11, and the call below asks for family 7. Row 12 belongs
    // to family 8 and must not appear.
    pedigree.addSymbol()->setDBID(PedigreeDB, QStringLiteral("11"));
    settings.getUserData(7, pedigree);
    QStringList lines;
    settings.getSymbolStrings(QStringLiteral("11"), lines);
    // The lines are sorted so that the check does not depend on the order of the tables.
    lines.sort();
    // The stored Colour of 1 appears as its look-up text Green, while Notes and Blood group appear
    // as stored.
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("Blood  group = O+"),
                           QStringLiteral("Colour = Green"),
                           QStringLiteral("Notes = first")}));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

} // namespace
