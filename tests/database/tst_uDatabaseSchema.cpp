/*
 * Makes pedigree and user databases as SQLite files in temporary folders and compares what the
 * engine reports with the schema description and with literals. The usual path is that
 * createEmbeddedDatabase or createNewInstallation writes a file, TOpenFile opens it, and queries,
 * QSqlRecord or the schemacheck helpers read it back. Other tests start from a file that is
 * already there, from a table that blocks creation, or from a database at version 1.34, and check
 * what is left untouched. The SQL Server form is examined as script text, without a server.
 */
#include "TFixtureFamilies.h"
#include "TSchemaCheck.h"
#include "TScriptedPresenter.h"
#include "database/uDatabaseSchema.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uAttributes.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kNewVersion = QString::fromLatin1(kNewDatabaseVersion);

// An SQLite file opened under its own connection name for the length of a test.
class TOpenFile
{
public:
    // The file path is part of the connection name, so a pedigree and a user file can be open side
    // by side. Two objects for the same path would share a name, and Qt replaces the earlier
    // connection when a name is added again.
    explicit TOpenFile(const QString &file)
        : fName(QStringLiteral("schema-") + file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fName);
        // SQLite creates the file on opening if it does not exist. The tests that build a schema
        // by hand rely on this to get an empty database.
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open()) << file.toStdString();
    }
    ~TOpenFile()
    {
        // Only a temporary handle is used here, and it is gone before removeDatabase, because Qt
        // warns about a connection that is still in use when removed. For the same reason, tests
        // declare their QSqlDatabase copies and queries after the TOpenFile, so that these are
        // destroyed first.
        QSqlDatabase::database(fName, false).close();
        QSqlDatabase::removeDatabase(fName);
    }
    // The false keeps Qt from opening the connection as a side effect of asking for it.
    QSqlDatabase db() const { return QSqlDatabase::database(fName, false); }

private:
    QString fName;
};

// Gives the first column of the first row. Without a row, or after a failed statement, the result
// is an invalid QVariant, which toInt() turns into 0 and toString() into an empty text; a failed
// statement also fails the test with its SQL and the engine's message.
QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
}

// Puts a list of differences into one text, so that a single comparison with an empty string means
// "no differences" and a failure shows them together.
QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

TEST(DatabaseSchema, newInstallationMakesBothFilesAsDescribed)
{
    // Declared before the TOpenFile objects and so destroyed after them: the connections are
    // closed by the time the folder and its files are deleted.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pedigreeFile = dir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    const QString userFile = dir.filePath(QStringLiteral("userPedigreeData.mdb"));
    QString error;
    ASSERT_TRUE(createNewInstallation(pedigreeFile, userFile, &error)) << error.toStdString();

    TOpenFile pedigree(pedigreeFile);
    EXPECT_EQ(joined(schemacheck::schemaDifferences(
                  pedigree.db(), eSchemaDatabase::sdPedigree, kNewVersion, true)),
              QString());
    TOpenFile user(userFile);
    EXPECT_EQ(joined(schemacheck::schemaDifferences(
                  user.db(), eSchemaDatabase::sdUser, kNewVersion, true)),
              QString());
    QStringList userTables = user.db().tables();
    // The engine promises no order of tables. The sort goes by character code, which puts capitals
    // first, so Tumours comes before extLetterData.
    userTables.sort();
    EXPECT_EQ(userTables,
              (QStringList{QStringLiteral("Tumours"),
                           QStringLiteral("extLetterData"),
                           QStringLiteral("extMenu")}));
}

// The names the statements of the program spell, read from the made file
// rather than from the description, so a slip in the description shows.
TEST(DatabaseSchema, defaultConnectionsGetTheirFiles)
{
    QTemporaryDir dir;
    const QString pedigreeFile = dir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    const QString userFile = dir.filePath(QStringLiteral("userPedigreeData.mdb"));
    // Builds the connection string of an embedded database. The provider named is Jet, yet the
    // file made at the Data Source path is opened below as SQLite.
    const auto jet = [](const QString &file) {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
               + QStringLiteral(";Persist Security Info=False");
    };
    // A server string makes nothing; an embedded one its file.
    QString error;
    ASSERT_TRUE(createNewInstallationFor(
        QStringLiteral("Provider=MSDASQL;Driver={MySQL ODBC 8.0 Unicode Driver};Server=db;"
                       "Database=pedigree"),
        jet(userFile),
        &error))
        << error.toStdString();
    EXPECT_TRUE(QFile::exists(userFile));
    EXPECT_FALSE(QFile::exists(pedigreeFile));
    // The user file is there from the first call. That is no error: the call succeeds and adds the
    // pedigree file.
    ASSERT_TRUE(createNewInstallationFor(jet(pedigreeFile), jet(userFile), &error))
        << error.toStdString();
    TOpenFile pedigree(pedigreeFile);
    EXPECT_EQ(scalar(pedigree.db(), QStringLiteral("SELECT DBVersion FROM DatabaseInformation"))
                  .toString(),
              QStringLiteral("1.42"));
    TOpenFile user(userFile);
    EXPECT_TRUE(user.db().tables().contains(QStringLiteral("Tumours")));
}

TEST(DatabaseSchema, columnsKeepTheirSpellingsAndOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
    TOpenFile f(file);
    const QSqlRecord meanings = f.db().record(QStringLiteral("SymbolMeanings"));
    // Asserted, so that the three reads by position below have a column to read.
    ASSERT_GE(meanings.count(), 3);
    EXPECT_EQ(meanings.fieldName(0), QStringLiteral("SymbolID"));
    EXPECT_EQ(meanings.fieldName(1), QStringLiteral("PedigreeID"));
    EXPECT_EQ(meanings.fieldName(2), QStringLiteral("SymbolMeaning"));

    // Names that a reader might be tempted to tidy, such as IndividualManiestationsfID. SQL that
    // uses them depends on these letters, so they are written out here and not taken from the
    // description.
    const struct
    {
        const char *table;
        const char *column;
    } spelled[] = {{"IndividualManifestations", "IndividualManiestationsfID"},
                   {"CalcRiskInfo", "IndividualsID"},
                   {"Users", "CheckInOutConnection"},
                   {"Users", "CheckInOutDBConnectionString"},
                   {"Pedigrees", "DateTaken"},
                   {"IndividualManifestations", "DateOfDiagnosis1"},
                   {"DatabaseInformation", "OnCloseOption"},
                   {"UserGroups", "GroupDescription"},
                   {"userPermissions", "PermissionsID"}};
    for (const auto &c : spelled) {
        const QSqlRecord record = f.db().record(QString::fromLatin1(c.table));
        // QSqlRecord::indexOf ignores case, so this proves only that the column exists. Reading
        // the name back at the index found then compares the exact spelling.
        EXPECT_GE(record.indexOf(QString::fromLatin1(c.column)), 0) << c.table << "." << c.column;
        EXPECT_EQ(record.fieldName(record.indexOf(QString::fromLatin1(c.column))),
                  QString::fromLatin1(c.column));
    }
}

TEST(DatabaseSchema, declaredWidthsAreReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
    TOpenFile f(file);
    // A width of -1 means that no text width is declared: for the Comments text, for a key that is
    // not a text, and for an unknown column or table. The second row shows that both names are
    // matched in any case.
    const struct
    {
        const char *table;
        const char *column;
        int width;
    } cases[] = {{"SymbolMeanings", "SymbolMeaning", 50},
                 {"symbolmeanings", "SYMBOLMEANING", 50},
                 {"InformationSources", "Name", 120},
                 {"Pedigrees", "Comments", -1},
                 {"Pedigrees", "PedigreeID", -1},
                 {"Pedigrees", "NoSuchColumn", -1},
                 {"NoSuchTable", "Name", -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(
            declaredTextWidth(f.db(), QString::fromLatin1(c.table), QString::fromLatin1(c.column)),
            c.width)
            << c.table << "." << c.column;
    }
}

TEST(DatabaseSchema, seedRowsOfANewDatabase)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
    TOpenFile f(file);
    const QSqlDatabase db = f.db();
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM DatabaseInformation")).toInt(), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT DBVersion FROM DatabaseInformation")).toString(),
              QStringLiteral("1.42"));
    EXPECT_EQ(
        scalar(db, QStringLiteral("SELECT OriginalDateFormat FROM DatabaseInformation")).toInt(),
        4);
    EXPECT_EQ(scalar(db,
                     QStringLiteral("SELECT Name FROM InformationSources WHERE "
                                    "InformationSourceID = 0"))
                  .toString(),
              QStringLiteral("Individual Records only"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserPedigreeActions")).toInt(), 19);
    // SQLite's || turns the numbers into text, so one value carries both ends. With 19 rows and no
    // key repeated, a range of 0 to 18 leaves no gap.
    EXPECT_EQ(scalar(db,
                     QStringLiteral("SELECT MIN(PedigreeActionID) || '-' || "
                                    "MAX(PedigreeActionID) FROM UserPedigreeActions"))
                  .toString(),
              QStringLiteral("0-18"));
    EXPECT_EQ(scalar(db,
                     QStringLiteral("SELECT Description FROM UserPedigreeActions WHERE "
                                    "PedigreeActionID = 9"))
                  .toString(),
              QStringLiteral("Created pedigree"));
    // Equal to the row count, so no two actions share a description and none is NULL, which
    // COUNT(DISTINCT) would leave out.
    EXPECT_EQ(scalar(db,
                     QStringLiteral("SELECT COUNT(DISTINCT Description) FROM "
                                    "UserPedigreeActions"))
                  .toInt(),
              19);
    EXPECT_EQ(scalar(db,
                     QStringLiteral("SELECT Description FROM UserPedigreeActions WHERE "
                                    "PedigreeActionID = 18"))
                  .toString(),
              QStringLiteral("Opened without password"));
    // The names at 0 and 24 are checked as well as the count, so a list that keeps 25 rows but is
    // shifted by one number still fails.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM SymbolNames")).toInt(), 25);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT SymbolName FROM SymbolNames WHERE SymbolID = 0"))
                  .toString(),
              QStringLiteral("clearSymbol"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT SymbolName FROM SymbolNames WHERE SymbolID = 24"))
                  .toString(),
              QStringLiteral("eFilledSymbol"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM SymbolNames WHERE analysisTag <> 0"))
                  .toInt(),
              0);
    // The kinds of test the forms know, so that a test can be made numeric (kind 2).
    EXPECT_EQ(scalar(db,
                     QStringLiteral("SELECT GROUP_CONCAT(TestKindID || ' ' || TestDescription, "
                                    "'; ') FROM (SELECT * FROM TestKinds ORDER BY TestKindID)"))
                  .toString(),
              QStringLiteral("1 Positive or negative; 2 Numeric value; 3 Described outcome; "
                             "4 Other positive or negative"));
    // No users: the first administrator is made by the log-on.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Users")).toInt(), 0);
}

TEST(DatabaseSchema, flagsAreSignedAndNumbersUnique)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
    TOpenFile f(file);
    QSqlQuery q(f.db());
    ASSERT_TRUE(
        q.exec(QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, isLocked) "
                              "VALUES (7, '100', -1)")));
    // The flag has to come back with its sign. No WHERE is needed, as this is the only family in
    // the table so far.
    EXPECT_EQ(scalar(f.db(), QStringLiteral("SELECT isLocked FROM Pedigrees")).toInt(), -1);
    // A second family with the same number is refused; so is a second row with the same key.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID) VALUES "
                                       "(8, '100')")));
    // Here the number 101 is free and key 7 is taken, so the refusal comes from the key. The
    // insert above has the free key 8 and fails on the number 100. Each statement breaks one rule,
    // which tests the two apart.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID) VALUES "
                                       "(7, '101')")));
    // No relations: a detail row of a family that does not exist is stored as it is.
    EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO Individuals (InternalIndividualID, PedigreeID) "
                                      "VALUES (1, 99)")));
}

// The detail rows are read by the columns that tie them to their family or
// individual; each such column has an index.
TEST(DatabaseSchema, loaderFilterColumnsAreIndexed)
{
    const struct
    {
        const char *table;
        const char *column;
    } filters[] = {{"PedigreeUpdates", "PedigreeID"},
                   {"PedigreeSources", "PedigreeID"},
                   {"SymbolMeanings", "PedigreeID"},
                   {"PedigreeObjects", "PedigreeID"},
                   {"Individuals", "PedigreeID"},
                   {"IndividualManifestations", "InternalIndividualID"},
                   {"IndAlleles", "IndividualID"},
                   {"individualSymbols", "IndividualID"},
                   {"CalcRiskInfo", "IndividualsID"},
                   {"IndividualTestResults", "Individual"},
                   {"Relationships", "pedigreeID"},
                   // A partnership is looked up by either partner while a family is saved.
                   {"Relationships", "Spouse1"},
                   {"Relationships", "Spouse2"},
                   {"PedigreeManifestations", "PedigreeID"}};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
    TOpenFile f(file);
    for (const auto &filter : filters) {
        bool found = false;
        for (const auto &index :
             schemacheck::readIndexes(f.db(), QString::fromLatin1(filter.table), true)) {
            // A table may have several indexes, and one on this column is enough. The comparison
            // is case-sensitive, so the column of Relationships has to be reported as pedigreeID,
            // with a small p.
            found = found || index.column == QString::fromLatin1(filter.column);
        }
        EXPECT_TRUE(found) << filter.table << "." << filter.column;
    }
    // The family is read by its number, which no two families share.
    bool unique = false;
    // Both conditions must hold for the same index. A plain index on UserPedigreeID, or a unique
    // one on another column, does not count.
    for (const auto &index : schemacheck::readIndexes(f.db(), QStringLiteral("Pedigrees"), true))
        unique = unique || (index.column == QLatin1String("UserPedigreeID") && index.unique);
    EXPECT_TRUE(unique);
}

TEST(DatabaseSchema, anExistingFileIsNeverTouched)
{
    QTemporaryDir dir;
    const QString pedigreeFile = dir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    const QString userFile = dir.filePath(QStringLiteral("userPedigreeData.mdb"));
    {
        // The inner block closes the file, so its bytes are on disk before creation is tried. They
        // form no valid database, so a file that was opened and rewritten would differ from them
        // afterwards.
        QFile f(pedigreeFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    QString error;
    // Asked for directly, an existing file is a failure with a reason. createNewInstallation below
    // meets the same file and succeeds, since for it a file that exists needs no work.
    EXPECT_FALSE(createEmbeddedDatabase(pedigreeFile, eSchemaDatabase::sdPedigree, &error));
    EXPECT_FALSE(error.isEmpty());
    // The installation makes only the file that is missing.
    ASSERT_TRUE(createNewInstallation(pedigreeFile, userFile, &error)) << error.toStdString();
    QFile f(pedigreeFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a database"));
    EXPECT_TRUE(QFile::exists(userFile));
}

TEST(DatabaseSchema, aFailedCreationLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("half.mdb"));
    // createSchema works on an open connection, not on a path, so the file is made here by opening
    // it.
    TOpenFile f(file);
    QSqlDatabase db = f.db();
    QSqlQuery q(db);
    // A table made by someone else stands in the way of the last tables.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE UserQueries (x INTEGER)")));
    QString error;
    // The tables described before UserQueries can be made; creation then stops at the name already
    // taken. What was made up to that point has to be undone.
    EXPECT_FALSE(createSchema(db, eSchemaDatabase::sdPedigree, &error));
    // The message has to name the table that stood in the way, or the cause could not be found
    // from it.
    EXPECT_TRUE(error.contains(QStringLiteral("UserQueries"))) << error.toStdString();
    // Exactly one table remains: those made by the call are gone, and the one that was there
    // before is not dropped with them.
    EXPECT_EQ(db.tables(), QStringList{QStringLiteral("UserQueries")});

    // A folder that cannot be made: no file appears.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // A plain file takes the name that the folder would need, so the path below it cannot be
    // created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString below = dir.filePath(QStringLiteral("blocker/PedigreeDatabase.mdb"));
    EXPECT_FALSE(createEmbeddedDatabase(below, eSchemaDatabase::sdPedigree, &error));
    EXPECT_FALSE(QFile::exists(below));
}

TEST(DatabaseSchema, olderEmbeddedDatabaseOnlyBringsTheMessage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    {
        // The block ends this connection before the data module opens the same file under its own.
        TOpenFile f(file);
        QSqlQuery q(f.db());
        // Given a version, createStatements leaves out the columns that came later. For 1.34 that
        // means Pedigrees without DateTaken, which is checked below, as the rest of the test
        // depends on it.
        for (const QString &sql : createStatements(
                 TSqliteDialect(), eSchemaDatabase::sdPedigree, QStringLiteral("1.34"))) {
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        // The statements above make the structure; the row that tells the version is added by
        // hand, so that the file calls itself 1.34.
        ASSERT_TRUE(
            q.exec(QStringLiteral("INSERT INTO DatabaseInformation (DBVersion) VALUES ('1.34')")));
        EXPECT_LT(f.db().record(QStringLiteral("Pedigrees")).indexOf(QStringLiteral("DateTaken")),
                  0);
    }
    // Declared before the scoped instance that refers to it, and so outlives it. Both outlive the
    // data module, which lives in the block below.
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    settings.setDBVersion(QStringLiteral("1.34"));
    {
        TPedigreeDataModule dm;
        dm.PedigreeDBConnection.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
        ASSERT_TRUE(dm.PedigreeDBConnection.Open());
        dm.pedigreeDBType = dbtMSAccess;
        // The answer is queued before the call, because CheckDBVersions shows its message while it
        // runs and needs a reply at once.
        scriptedPresenter().answerMessage(mrOk);
        dm.CheckDBVersions();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages.back().title, QStringLiteral("Database version"));
        const QSqlDatabase db = dm.PedigreeDBConnection.database();
        // The message is the only effect: the newer column is still absent, the stored version is
        // still 1.34, and the comparison with the 1.34 description finds no other change.
        EXPECT_LT(db.record(QStringLiteral("Pedigrees")).indexOf(QStringLiteral("DateTaken")), 0);
        EXPECT_EQ(
            scalar(db, QStringLiteral("SELECT DBVersion FROM DatabaseInformation")).toString(),
            QStringLiteral("1.34"));
        EXPECT_EQ(joined(schemacheck::schemaDifferences(
                      db, eSchemaDatabase::sdPedigree, QStringLiteral("1.34"), true)),
                  QString());
        // Read against the new version, the four later columns are missed.
        const QStringList missing =
            schemacheck::schemaDifferences(db, eSchemaDatabase::sdPedigree, kNewVersion, true);
        const QString text = joined(missing);
        // A difference reads "table.column is found, described expected". For a column that does
        // not exist the found part is empty, which leaves the space before the comma.
        EXPECT_TRUE(text.contains(QStringLiteral("Pedigrees.DateTaken is , described VARCHAR(20)")))
            << text.toStdString();
        for (const char *column : {"DateOfDiagnosis1", "DateOfDiagnosis2", "DateOfDiagnosis3"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(column))) << column;
    }
    // Checked after the data module is gone, so a version written to the settings while it closes
    // would be noticed too.
    EXPECT_EQ(settings.DBVersion(), QStringLiteral("1.34"));
}

// The SQL Server script is checked as text: each table once, with the
// described columns in order and the engine's types.
TEST(DatabaseSchema, sqlServerScriptNamesTheSameTablesAndColumns)
{
    const QString script = sqlServerScript(QStringLiteral("stored"));
    // The first group is the table's name. The second takes the following lines as long as they
    // are indented by two spaces, and ends at the line that starts with the closing bracket.
    const QRegularExpression createTable(
        QStringLiteral(R"(CREATE TABLE \[(\w+)\] \(\n((?:  .*\n)+)\))"));
    // The multiline option lets ^ match at each line of the block. From "  [EMF] VARBINARY(MAX)
    // NULL" it takes EMF and VARBINARY(MAX), stopping at the space before NULL. A line such as
    // PRIMARY KEY ([PedigreeID]) does not start with a square bracket and is passed over.
    const QRegularExpression columnLine(QStringLiteral(R"(^  \[(\w+)\] (\S+))"),
                                        QRegularExpression::MultilineOption);
    QStringList tablesInScript;
    for (auto m = createTable.globalMatch(script); m.hasNext();) {
        const auto match = m.next();
        const QString name = match.captured(1);
        tablesInScript << name;
        const TTableDef *table = schemaTable(name);
        // An assertion, since the table is dereferenced below. It also catches a table in the
        // script that the description does not know.
        ASSERT_NE(table, nullptr) << name.toStdString();
        QStringList columns;
        for (auto c = columnLine.globalMatch(match.captured(2)); c.hasNext();) {
            const auto column = c.next();
            columns << column.captured(1);
            const TColumnDef *def = table->column(column.captured(1));
            ASSERT_NE(def, nullptr);
            EXPECT_EQ(column.captured(2), columnTypeText(*def, TSqlServerDialect()));
        }
        QStringList described;
        for (const TColumnDef &c : table->columns)
            described << QString::fromLatin1(c.name);
        // Comparing whole lists finds a missing, repeated or misplaced column, which the look-up
        // by name above would let through.
        EXPECT_EQ(columns, described) << name.toStdString();
    }
    QStringList allTables;
    for (const TTableDef &t : schemaTables())
        allTables << QString::fromLatin1(t.name);
    // Also guards the loop itself: if the pattern matched nothing, no check inside would run, and
    // the empty list would fail here. The tables are not filtered by database, so one script has
    // to hold all that are described.
    EXPECT_EQ(tablesInScript, allTables);

    // The loop takes its expected types from columnTypeText. These literals do not depend on it,
    // so a wrong type there shows here.
    EXPECT_TRUE(script.contains(QStringLiteral("[content] NVARCHAR(MAX) NULL")));
    EXPECT_TRUE(script.contains(QStringLiteral("[EMF] VARBINARY(MAX) NULL")));
    EXPECT_TRUE(script.contains(QStringLiteral("[isLocked] SMALLINT NULL")));
    EXPECT_TRUE(script.contains(QStringLiteral("[DateTaken] NVARCHAR(20) NULL")));
    EXPECT_TRUE(script.contains(QStringLiteral("PRIMARY KEY ([PedigreeID])")));
    EXPECT_TRUE(script.contains(QStringLiteral(
        "CREATE UNIQUE INDEX [ix_Pedigrees_UserPedigreeID] ON [Pedigrees] ([UserPedigreeID])")));
    // The first rows, with the texts quoted for the server.
    EXPECT_TRUE(script.contains(QStringLiteral("INSERT INTO [DatabaseInformation] ([DBVersion], "
                                               "[OriginalDateFormat]) VALUES (N'1.42', 4);")));
    EXPECT_TRUE(
        script.contains(QStringLiteral("INSERT INTO [UserPedigreeActions] ([PedigreeActionID], "
                                       "[Description]) VALUES (9, N'Created pedigree');")));
    EXPECT_EQ(script.count(QStringLiteral("INSERT INTO [SymbolNames]")), 25);
    EXPECT_FALSE(script.contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive));
    EXPECT_FALSE(script.contains(QStringLiteral("REFERENCES"), Qt::CaseInsensitive));
}

TEST(FixtureFamilies, loadIntoANewDatabaseAndCoverWhatTheLoaderReads)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
    TOpenFile f(file);
    QSqlDatabase db = f.db();
    // Before loading, some columns must count as uncovered. Without this, a check that finds
    // nothing at all would also satisfy the empty result expected after loading.
    EXPECT_FALSE(fixtures::uncoveredColumns(db).isEmpty());
    QString error;
    ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
    EXPECT_EQ(joined(fixtures::uncoveredColumns(db)), QString());
    // Individual numbers whose text order is not their numeric order.
    EXPECT_EQ(fixtures::showcaseNumbers(db, QStringLiteral("IDNum")),
              QStringLiteral("1,10,11,12,2,20,3"));
}

} // namespace
