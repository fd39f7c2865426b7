/*
 * Drives the pedigree database source against small SQLite files and checks its connections,
 * templates, markers, disease codes, symbols and loading. A test first builds a database and the
 * connections file naming it, then opens the source over the data module, and looks at what the
 * source answers, what the tables hold and what the scripted presenter was asked. Answers for the
 * presenter are queued before the call that will ask for them. The connections, the view settings
 * and the symbol list are shared by the whole program, so the fixture replaces or clears them
 * around each test.
 */
#include "TScriptedPresenter.h"
#include "TTestFiles.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbolTypes.h"

#include <QAction>
#include <QFile>
#include <QObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The string is in Jet form although makeDatabase writes an SQLite file, so the tests depend on
// the connection layer opening such a source with SQLite.
QString jet(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
           + QStringLiteral(";Persist Security Info=False");
}

// Makes an SQLite file with the statements run in order.
void makeDatabase(const QString &file, const QStringList &statements)
{
    {
        // The block ends the life of the handle and the query before removeDatabase runs below; Qt
        // warns that the connection is still in use if a copy of the handle exists at that moment.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sourceMaker"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &sql : statements)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sourceMaker"));
}

// The tables the data module reads on opening, and those the source reads.
const QStringList kTables = {
    QStringLiteral("CREATE TABLE Manifestations (ManifestationID INTEGER, Name TEXT, Colour "
                   "INTEGER, McKusick_Code TEXT, ICD10_Code TEXT, SNOMED_Code TEXT, Other_Code "
                   "TEXT)"),
    QStringLiteral("CREATE TABLE TestKinds (TestKindID INTEGER, TestDescription TEXT)"),
    QStringLiteral("CREATE TABLE Ethnicities (EthnicitiesID INTEGER, EthnicityDescription TEXT, "
                   "Provenance TEXT, ExternalCode TEXT)"),
    QStringLiteral("CREATE TABLE DatabaseInformation (DBVersion TEXT, OriginalDateFormat "
                   "INTEGER)"),
    QStringLiteral("CREATE TABLE Pedigrees (PedigreeID INTEGER, UserPedigreeID TEXT)"),
    QStringLiteral("CREATE TABLE Symbols (ID INTEGER, symbolType INTEGER, Description TEXT, "
                   "maleSymbol BLOB, femaleSymbol BLOB, unknownSexSymbols BLOB)"),
    QStringLiteral("CREATE TABLE GeneticMarkers (MarkerID INTEGER, MarkerName TEXT, Chromosome "
                   "TEXT, Rank INTEGER)"),
    QStringLiteral("CREATE TABLE MarkerSets (MarkerSetID INTEGER, Name TEXT, Chromosome TEXT)"),
    QStringLiteral("CREATE TABLE GeneticMarkersSets (MarkerAndSetID INTEGER, MarkerID INTEGER, "
                   "SetID INTEGER)"),
};

// A pedigree database named by a plain connections file, the data module over it and the
// source under test.
class PedigreeDBSource : public ::testing::Test
{
protected:
    // Prepares only the paths and the connections instance; no database exists until a test makes
    // one with the rows it needs. The fresh instance comes before the path is set, so that the
    // path lands on that instance.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fConnections.emplace();
        fCst = fDir.filePath(QStringLiteral("Stirpex.cst"));
        DBConnections().cstFile = fCst;
        fFile = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    }
    // The source goes first because it was built on a pointer to the module. The symbol list is
    // emptied because getSymbolImages fills a program-wide list that the next test would otherwise
    // find filled.
    void TearDown() override
    {
        fSource.reset();
        fModule.reset();
        SymbolTypes().clear();
        fConnections.reset();
    }

    // The rows are appended to the CREATE statements, so the tables exist when the inserts run.
    // The connections file then holds a name on one line and the connection string on the next;
    // openSource asks for that same name.
    void makePedigreeDatabase(const QStringList &rows)
    {
        makeDatabase(fFile, kTables + rows);
        writeFile(fCst, "PedigreeDB\r\n" + jet(fFile).toUtf8() + "\r\n");
    }
    // Made on first use, so a test can put its files in place beforehand, and made anew after
    // fModule.reset().
    TPedigreeDataModule &module()
    {
        if (!fModule)
            fModule = std::make_unique<TPedigreeDataModule>();
        return *fModule;
    }
    // Needs the database and the connections file to be in place. It uses EXPECT because an ASSERT
    // cannot leave a function that returns a reference. The reference holds until fSource is reset
    // or replaced.
    TPedigreeDBSource &openSource()
    {
        EXPECT_TRUE(module().openNamedConnection(module().PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        fSource = std::make_unique<TPedigreeDBSource>(&fOwner, &module());
        return *fSource;
    }
    // Reads over the module's connection, past the source, to see what is really stored. A failed
    // query is recorded as a test failure and gives an invalid value, which toInt turns into 0.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(module().PedigreeDBConnection.database());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0);
    }
    TScriptedPresenter &ui() { return scriptedPresenter(); }

    std::optional<TFreshInstance<TDBConnections>> fConnections;
    QTemporaryDir fDir;
    QString fCst;
    QString fFile;
    QObject fOwner;
    // Declared ahead of fSettingsInPlace, which refers to it: members are destroyed in reverse
    // order, so the settings outlive the object that puts them in place.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    std::unique_ptr<TPedigreeDataModule> fModule;
    std::unique_ptr<TPedigreeDBSource> fSource;
};

TEST_F(PedigreeDBSource, acceptsItsFourCodesOnly)
{
    TPedigreeDBSource source(nullptr, nullptr);
    for (int code : {601, 603, 617, 639})
        EXPECT_TRUE(source.actionsVersionNumber(code)) << code;
    // The refused codes include neighbours of accepted ones and 5617, whose last three digits are
    // the accepted 617, so matching by remainder would be noticed.
    for (int code : {0, 602, 600, 5617, 101, 701})
        EXPECT_FALSE(source.actionsVersionNumber(code)) << code;
    EXPECT_FALSE(source.wasDataSource());
    source.fDataSource = true;
    EXPECT_TRUE(source.wasDataSource());
}

TEST_F(PedigreeDBSource, creationReadsTheDateOrderAndMendsAnUnknownOne)
{
    struct Case
    {
        // Pasted into the INSERT as it stands, which lets NULL be a case as well as a number.
        QString stored;
        eDateTypes order;
        int after;
    };
    // The four known numbers stay as they are. For 7 or NULL the order is dtStandard and the table
    // itself is changed to 4, so a later opening reads a known number.
    const Case cases[] = {
        {QStringLiteral("1"), dtUSA, 1},
        {QStringLiteral("2"), dtUK, 2},
        {QStringLiteral("3"), dtEuropean, 3},
        {QStringLiteral("4"), dtStandard, 4},
        {QStringLiteral("7"), dtStandard, 4},
        {QStringLiteral("NULL"), dtStandard, 4},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A fresh database and connection each time.
        fSource.reset();
        fModule.reset();
        // The new instance does not know the path given in SetUp, so the next line sets it again.
        fConnections.emplace();
        DBConnections().cstFile = fCst;
        // Each case gets its own file, order1.mdb to order6.mdb, because the CREATE TABLE
        // statements would fail on a file that already has the tables.
        fFile = fDir.filePath(QStringLiteral("order%1.mdb").arg(++n));
        makePedigreeDatabase({QStringLiteral("INSERT INTO DatabaseInformation VALUES ('1.42', ")
                              + c.stored + QStringLiteral(")")});
        TPedigreeDBSource &source = openSource();
        EXPECT_EQ(source.dbDateOrder(), c.order) << c.stored.toStdString();
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT OriginalDateFormat FROM DatabaseInformation")).toInt(),
            c.after);
        // The lock timer is made stopped at 5 s, owned by the form.
        ASSERT_NE(source.LockTimer(), nullptr);
        EXPECT_EQ(source.LockTimer()->interval(), 5000);
        EXPECT_FALSE(source.LockTimer()->isActive());
        EXPECT_EQ(source.LockTimer()->parent(), &fOwner);
    }
}

TEST_F(PedigreeDBSource, aFailedConnectionIsRememberedUntilAForcedCheckSucceeds)
{
    // This file is complete and working; copying it to the missing name later is how the database
    // appears midway.
    makePedigreeDatabase({});
    // The connections file names a database that is not there yet; the file is read-only,
    // so no set-up is offered.
    const QString missing = fDir.filePath(QStringLiteral("later.mdb"));
    writeFile(fCst, "PedigreeDB\r\n" + jet(missing).toUtf8() + "\r\n");
    QFile::setPermissions(fCst, QFileDevice::ReadOwner);
    TPedigreeDBSource source(&fOwner, &module());

    ui().answerMessage(mrOk); // the database error
    ui().answerMessage(mrOk); // "Unable to open pedigreeDB data source."
    EXPECT_FALSE(source.checkPedigreeConnection(false));
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[1].title, QStringLiteral("Checking pedigree database connection"));
    EXPECT_EQ(ui().messages[1].instruction,
              QStringLiteral("Unable to open pedigreeDB data source."));

    // Now the database is there, but unforced checks do not try again, and every load says so.
    QFile::copy(fFile, missing);
    // No answer is queued here, and the count of three after the load shows that this check put up
    // no message of its own.
    EXPECT_FALSE(source.checkPedigreeConnection(false));
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    QString info = QStringLiteral("12");
    bool boxSet = true;
    EXPECT_EQ(source.getPedigree(601, pedigree, info, {}, boxSet, false), -2);
    ASSERT_EQ(ui().messages.size(), 3u);
    EXPECT_EQ(ui().messages[2].title, QStringLiteral("Loading pedigree"));
    EXPECT_EQ(ui().messages[2].instruction, QStringLiteral("No connection available"));
    EXPECT_FALSE(module().PedigreeDBConnection.Connected());

    // Forcing opens the connection and clears the remembered failure, so the unforced check after
    // it answers true as well.
    EXPECT_TRUE(source.checkPedigreeConnection(true));
    EXPECT_TRUE(module().PedigreeDBConnection.Connected());
    EXPECT_TRUE(source.checkPedigreeConnection(false));
    EXPECT_EQ(ui().messages.size(), 3u);
}

TEST_F(PedigreeDBSource, boundConnectionServesEveryReaderAndItsKindIsReadAgain)
{
    makePedigreeDatabase({QStringLiteral("INSERT INTO DatabaseInformation VALUES ('1.42', 4)"),
                          QStringLiteral("INSERT INTO Pedigrees VALUES (1, 'Template_Main')")});
    const QString otherFile = fDir.filePath(QStringLiteral("other.mdb"));
    makeDatabase(
        otherFile,
        kTables
            + QStringList{QStringLiteral("INSERT INTO Pedigrees VALUES (1, 'Template_Other')")});
    TPedigreeDBSource &source = openSource();
    EXPECT_EQ(source.pedigreeConnection(), &module().PedigreeDBConnection);

    TDataConnection other(QStringLiteral("otherConnection"));
    other.setConnectionString(jet(otherFile));
    ASSERT_TRUE(other.Open());
    // A wrong kind is planted first, so that dbtMSAccess afterwards can come only from the source
    // reading the kind of the new connection.
    module().pedigreeDBType = dbtMySql;
    source.SetPedigreeConnection(other);
    EXPECT_EQ(module().pedigreeDBType, dbtMSAccess);
    EXPECT_EQ(source.pedigreeConnection(), &other);
    QStringList templates;
    source.GetListOfTemplates(templates);
    EXPECT_EQ(templates, QStringList{QStringLiteral("Other")});
    // A check of a bound connection checks that one.
    EXPECT_TRUE(source.checkPedigreeConnection(true));

    // Binding back also matters for lifetime: other is a local and is destroyed before the source
    // that the fixture holds.
    source.SetPedigreeConnection(module().PedigreeDBConnection);
    templates.clear();
    source.GetListOfTemplates(templates);
    EXPECT_EQ(templates, QStringList{QStringLiteral("Main")});
}

TEST_F(PedigreeDBSource, templatesNeedTheLiteralPrefix)
{
    // In SQL LIKE an underscore stands for any one character, so an unescaped Template_% would
    // also take TemplateXColon and Templates. The row that is the bare prefix counts as a template
    // with an empty name.
    makePedigreeDatabase({QStringLiteral("INSERT INTO DatabaseInformation VALUES ('1.42', 4)"),
                          QStringLiteral("INSERT INTO Pedigrees VALUES (1, 'Template_Breast'), "
                                         "(2, 'TemplateXColon'), (3, 'Templates'), (4, '123'), "
                                         "(5, 'Template_'), (6, 'Template_O''Neil')")});
    TPedigreeDBSource &source = openSource();
    QStringList templates{QStringLiteral("kept")};
    source.GetListOfTemplates(templates);
    // Appended after what the list held, in the order the engine reads them (the number's
    // index may give it).
    ASSERT_FALSE(templates.isEmpty());
    EXPECT_EQ(templates.first(), QStringLiteral("kept"));
    QStringList found = templates.mid(1);
    found.sort();
    EXPECT_EQ(found, (QStringList{QString(), QStringLiteral("Breast"), QStringLiteral("O'Neil")}));
}

TEST_F(PedigreeDBSource, markersOfAChromosomeOrOfASetWithAnApostrophe)
{
    makePedigreeDatabase({
        QStringLiteral("INSERT INTO DatabaseInformation VALUES ('1.42', 4)"),
        QStringLiteral("INSERT INTO GeneticMarkers VALUES (10, 'D17S250', '17', 2), "
                       "(11, 'D17S579', '17', 1), (12, 'D13S260', '13', 1)"),
        QStringLiteral("INSERT INTO MarkerSets VALUES (1, 'O''Brien''s set', '17'), "
                       "(2, 'Other', '17')"),
        QStringLiteral("INSERT INTO GeneticMarkersSets VALUES (1, 10, 1), (2, 12, 1), "
                       "(3, 11, 2)"),
    });
    TPedigreeDBSource &source = openSource();
    QStringList names{QStringLiteral("old")};
    QList<int> ids;
    // The old entry is gone afterwards: unlike GetListOfTemplates, this call replaces the list.
    // Marker 11 has rank 1 and marker 10 rank 2, so D17S579 comes first.
    source.getCurrentMarkers(QStringLiteral("17"), names, &ids);
    EXPECT_EQ(names, (QStringList{QStringLiteral("D17S579"), QStringLiteral("D17S250")}));
    EXPECT_EQ(ids, (QList<int>{11, 10}));

    // A chromosome with a quote finds nothing and breaks nothing.
    source.getCurrentMarkers(QStringLiteral("17' OR '1'='1"), names, &ids);
    EXPECT_TRUE(names.isEmpty());

    fSettings.setUsingChromosomeSet(true);
    // With the setting on, the text names a marker set, found here by what follows the dash. Its
    // markers are not limited to chromosome 17, so marker 12 of chromosome 13 is listed too.
    source.getCurrentMarkers(QStringLiteral("17-O'Brien's set"), names, &ids);
    EXPECT_EQ(names, (QStringList{QStringLiteral("D13S260"), QStringLiteral("D17S250")}));
    EXPECT_EQ(ids, (QList<int>{12, 10}));
    source.getCurrentMarkers(QStringLiteral("Other"), names);
    EXPECT_EQ(names, QStringList{QStringLiteral("D17S579")});
}

TEST_F(PedigreeDBSource, diagnosisCodesAndUserSymbols)
{
    // In the row of type 0 the symbol columns hold character numbers as text: '74' becomes
    // QChar(74), while 'none' is no number and becomes QChar(0). The row of type 1 holds file
    // names, and its NULL gives an empty one.
    makePedigreeDatabase({
        QStringLiteral("INSERT INTO DatabaseInformation VALUES ('1.42', 4)"),
        QStringLiteral("INSERT INTO Manifestations VALUES (3, 'Breast', 255, '114480', 'C50', "
                       "'254837009', 'x1')"),
        QStringLiteral("INSERT INTO Symbols VALUES (1, 0, 'Wingdings', '74', '75', 'none'), "
                       "(2, 1, '', 'm.png', 'f.png', NULL), (3, 3, 'png', 'a', 'b', 'c')"),
    });
    TPedigreeDBSource &source = openSource();
    TManifestation breast;
    breast.setDBID(3);
    source.getManifestationCodes(breast);
    EXPECT_EQ(breast.McKusickCode(), QStringLiteral("114480"));
    EXPECT_EQ(breast.ICD10Code(), QStringLiteral("C50"));
    EXPECT_EQ(breast.SNOMEDCode(), QStringLiteral("254837009"));
    EXPECT_EQ(breast.OtherCode(), QStringLiteral("x1"));
    TManifestation unknown;
    // No row has id 99, and a look-up that finds nothing must leave the codes already held.
    unknown.setDBID(99);
    unknown.setICD10Code(QStringLiteral("keep"));
    source.getManifestationCodes(unknown);
    EXPECT_EQ(unknown.ICD10Code(), QStringLiteral("keep"));

    source.getSymbolImages();
    source.getSymbolImages(); // read again: not doubled
    const std::vector<TSymbolTypes> &types = SymbolTypes();
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].fKind, stChar);
    EXPECT_EQ(types[0].fDescription, QStringLiteral("Wingdings"));
    EXPECT_EQ(types[0].fMaleChar, QChar(74));
    EXPECT_EQ(types[0].fFemaleChar, QChar(75));
    EXPECT_EQ(types[0].fUnknownSexChar, QChar(0));
    EXPECT_EQ(types[1].fKind, stFile);
    EXPECT_EQ(types[1].fMaleSymbol, QStringLiteral("m.png"));
    EXPECT_EQ(types[1].fFemaleSymbol, QStringLiteral("f.png"));
    EXPECT_TRUE(types[1].fUnknownSexSymbol.isEmpty());
    EXPECT_EQ(types[2].fKind, stPng);
    EXPECT_TRUE(types[2].fMaleSymbol.isEmpty());
    // The search goes by the stored ID, so 2 is the second entry. The answer points into the
    // shared vector, and reading the symbols again could make such a pointer invalid.
    EXPECT_EQ(findSymbolType(2), &types[1]);
}

TEST_F(PedigreeDBSource, aMissingTableGoesToTheErrorReport)
{
    // Only the first three tables are made, and DatabaseInformation lacks OriginalDateFormat, so
    // reading the date order, the templates and the markers each fails in the engine.
    makeDatabase(fFile,
                 {kTables[0],
                  kTables[1],
                  kTables[2],
                  QStringLiteral("CREATE TABLE DatabaseInformation (DBVersion TEXT)")});
    writeFile(fCst, "PedigreeDB\r\n" + jet(fFile).toUtf8() + "\r\n");
    // Queued before openSource because creating the source already reads the date order.
    ui().answerMessage(mrOk); // date order unreadable: USA order
    TPedigreeDBSource &source = openSource();
    // An order that cannot be read gives dtUSA, whereas an unknown number that can be read gives
    // dtStandard.
    EXPECT_EQ(source.dbDateOrder(), dtUSA);
    ui().answerMessage(mrOk);
    QStringList templates;
    source.GetListOfTemplates(templates);
    ui().answerMessage(mrOk);
    QStringList markers{QStringLiteral("old")};
    source.getCurrentMarkers(QStringLiteral("17"), markers);
    EXPECT_TRUE(markers.isEmpty());
    EXPECT_EQ(ui().messages.size(), 3u);
}

// Records what the window is asked when a family is appended.
class TRecordingAppendHost final : public IPedigreeAppendHost
{
public:
    // Keeps the address of the base but only a copy of the appended family's number, since the
    // appended pedigree may be gone when the test looks.
    void appendPedigree(TPedigree &base, TPedigree &appended) override
    {
        appendedTo = &base;
        appendedNumber = appended.PedigreeNumber();
    }
    void pedigreeAppended() override { ++notices; }

    TPedigree *appendedTo = nullptr;
    QString appendedNumber = QStringLiteral("none");
    int notices = 0;
};

// A source whose find step is scripted: answers a number, or -2 for a family not found.
class TScriptedLoadSource final : public TPedigreeDBSource
{
public:
    using TPedigreeDBSource::TPedigreeDBSource;
    // The real load runs first, so its handling of the base pedigree is tested too, but its answer
    // is dropped and result is given instead. A result of 0 also numbers the family 42, as a found
    // one would be.
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override
    {
        TPedigreeDBSource::getPedigree(
            inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
        loads.push_back({inputType, appending});
        if (result == 0)
            pedigree.setPedigreeNumber(QStringLiteral("42"));
        return result;
    }
    int result = 0;
    std::vector<std::pair<int, bool>> loads;
};

TEST_F(PedigreeDBSource, appendActionAppendsAFoundFamilyToTheBasePedigree)
{
    makePedigreeDatabase({QStringLiteral("INSERT INTO DatabaseInformation VALUES ('1.42', 4)")});
    ASSERT_TRUE(
        module().openNamedConnection(module().PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    TScriptedLoadSource source(&fOwner, &module());
    TRecordingAppendHost host;
    const TScopedInstance<IPedigreeAppendHost> hostInPlace(host);
    TPedigree shown;

    int count = 0;
    QList<QAction *> items;
    source.getMenuActions(&shown, count, items);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Append from Pedigree database"));
    EXPECT_EQ(items[0]->parent(), &fOwner);
    EXPECT_EQ(source.basePedigree(), &shown);

    // Not found: nothing appended.
    source.result = -2;
    items[0]->trigger();
    EXPECT_EQ(host.notices, 0);
    EXPECT_EQ(host.appendedTo, nullptr);

    source.result = 0;
    items[0]->trigger();
    EXPECT_EQ(source.loads, (std::vector<std::pair<int, bool>>{{617, true}, {617, true}}));
    EXPECT_EQ(host.appendedTo, &shown);
    EXPECT_EQ(host.appendedNumber, QStringLiteral("42"));
    EXPECT_EQ(host.notices, 1);
    // The passing family never became the base pedigree.
    EXPECT_EQ(source.basePedigree(), &shown);
}

TEST_F(PedigreeDBSource, aPassingFamilyNeverStaysTheBasePedigree)
{
    makePedigreeDatabase({QStringLiteral("INSERT INTO DatabaseInformation VALUES ('1.42', 4)")});
    TPedigreeDBSource &source = openSource();
    // The family's tables are missing: the error report says why, and nothing calls the
    // family unknown.
    ui().answerMessage(mrOk);
    {
        // The block ends the family's life while the source still lives. Afterwards basePedigree
        // must be null and not point at a destroyed object.
        TTemporaryPedigree report;
        QString info = QStringLiteral("1");
        bool boxSet = false;
        source.getPedigree(601, *report, info, {}, boxSet, false);
        EXPECT_EQ(source.basePedigree(), report.get());
    }
    EXPECT_EQ(source.basePedigree(), nullptr);
    // An appending load on a source without a base pedigree leaves it without one.
    TPedigree appended;
    QString info = QStringLiteral("1");
    bool boxSet = false;
    source.getPedigree(617, appended, info, {}, boxSet, true);
    EXPECT_EQ(source.basePedigree(), nullptr);
    EXPECT_TRUE(source.addingToPedigree);
}

} // namespace
