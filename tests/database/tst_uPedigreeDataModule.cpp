#include "TScriptedPresenter.h"
#include "database/forms/uConnectionStringForm.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uCipher.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSecret = QStringLiteral("Sekr3t;pw");

void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the connection-string form with a text, as a user typing it and pressing OK.
TScriptedPresenter::ModalAnswer typeConnectionString(const QString &text)
{
    return [text](QDialog &dialog) {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("ConnectionStringEdit"));
        EXPECT_NE(edit, nullptr);
        if (edit)
            edit->setText(text);
        return int(mrOk);
    };
}

// A folder with a small pedigree database and a plain connections file that
// names it; the data module under test reads that file.
class DataModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        resetDBConnectionsForTests();
        installConnectionStringForm();
        fCst = fDir.filePath(QStringLiteral("Stirpex.cst"));
        DBConnections().cstFile = fCst;
        fPedigreeFile = makeDatabase(QStringLiteral("PedigreeDatabase.mdb"));
    }
    void TearDown() override
    {
        fModule.reset();
        setRecordKeySource(nullptr);
        setConnectionStringPrompt(nullptr);
        resetDBConnectionsForTests();
    }

    QString makeDatabase(const QString &name)
    {
        const QString file = fDir.filePath(name);
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE Manifestations (ManifestationID INTEGER, Name "
                                  "TEXT, Colour INTEGER)"));
            q.exec(QStringLiteral(
                "CREATE TABLE TestKinds (TestKindID INTEGER, TestDescription TEXT)"));
            q.exec(QStringLiteral("INSERT INTO TestKinds VALUES (2, 'Second'), (1, 'First')"));
            q.exec(QStringLiteral("CREATE TABLE Ethnicities (EthnicitiesID INTEGER)"));
            q.exec(QStringLiteral("INSERT INTO Ethnicities VALUES (5)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        return file;
    }
    QString jet(const QString &file) const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
               + QStringLiteral(";Persist Security Info=False");
    }
    void writeConnections(const QStringList &lines)
    {
        writeFile(fCst, lines.join(QLatin1String("\r\n")).toUtf8() + "\r\n");
    }
    TPedigreeDataModule &module()
    {
        if (!fModule)
            fModule = std::make_unique<TPedigreeDataModule>();
        return *fModule;
    }
    TScriptedPresenter &ui() { return scriptedPresenter(); }

    QTemporaryDir fDir;
    QString fCst;
    QString fPedigreeFile;
    std::unique_ptr<TPedigreeDataModule> fModule;
};

TEST_F(DataModule, opensThePedigreeDatabaseAndReadsItsKindAndTestKinds)
{
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    TPedigreeDataModule &dm = module();
    dm.pedigreeDBType = dbtMySql;
    EXPECT_FALSE(dm.runTimeConnStringSet());
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    EXPECT_TRUE(dm.runTimeConnStringSet());
    EXPECT_EQ(dm.pedigreeDBType, dbtMSAccess);
    EXPECT_EQ(dm.MySQLFormat, QStringLiteral("YYYY-MM-DD"));
    EXPECT_EQ(dm.TestKinds, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    // The Access functions are there.
    QSqlQuery q(dm.PedigreeDBConnection.database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CLng(2.5)")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    // Open already: true at once, nothing read again.
    EXPECT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    EXPECT_EQ(dm.TestKinds.size(), 2);
}

TEST_F(DataModule, userDatabaseFollowsThePedigreeDatabaseWithoutSaving)
{
    const QString userFile = makeDatabase(QStringLiteral("userPedigreeData.mdb"));
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    const QByteArray before = readAll(fCst);
    TPedigreeDataModule &dm = module();
    dm.userDataType = dbtSQLServer;
    ASSERT_TRUE(dm.openNamedConnection(dm.UserDataConnection, QStringLiteral("UserDB")));
    EXPECT_EQ(dm.UserDataConnection.ConnectionString(), jet(userFile));
    EXPECT_EQ(dm.userDataType, dbtMSAccess);
    EXPECT_EQ(readAll(fCst), before);
}

TEST_F(DataModule, referenceDatabaseIsFoundUnderTheRezuzEntry)
{
    makeDatabase(QStringLiteral("smsRef.mdb"));
    writeConnections({QStringLiteral("PedigreeDB"),
                      jet(fPedigreeFile),
                      QStringLiteral("SMSData"),
                      jet(fDir.filePath(QStringLiteral("SMSDATA.mdb")))});
    TPedigreeDataModule &dm = module();
    TDataConnection reference(QStringLiteral("RezuzRefConnection"));
    ASSERT_TRUE(dm.openNamedConnection(reference, QStringLiteral("SMSRef")));
    EXPECT_EQ(reference.ConnectionString(), jet(fDir.filePath(QStringLiteral("smsRef.mdb"))));
}

TEST_F(DataModule, missingConnectionIsSetUpThroughTheFormAndSaved)
{
    const QString other = makeDatabase(QStringLiteral("vazera.mdb"));
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    ui().answerMessage(mrOk);
    ui().answerModal(typeConnectionString(jet(other)));
    TPedigreeDataModule &dm = module();
    TDataConnection vazera(QStringLiteral("VAZERAConnection"));
    ASSERT_TRUE(dm.openNamedConnection(vazera, QStringLiteral("VAZERADB")));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Lineacor"));
    EXPECT_EQ(
        ui().messages[0].instruction,
        QStringLiteral("You need to set up the database connection\n\rfor the VAZERADB database."));
    EXPECT_EQ(ui().modals, std::vector<QString>{QStringLiteral("TConnectionStringForm")});
    // Saved, enciphered, with the new entry.
    EXPECT_FALSE(readAll(fCst).startsWith("PedigreeDB"));
    TDBConnections next;
    next.cstFile = fCst;
    next.LoadFromFile(false);
    EXPECT_EQ(next.Connections[VAZERADB].connectionStr, jet(other));
}

TEST_F(DataModule, emptyAnswerToTheSetUpGivesFalseAndSavesNothing)
{
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    const QByteArray before = readAll(fCst);
    ui().answerMessage(mrOk);
    ui().answerModal(mrCancel);
    TPedigreeDataModule &dm = module();
    TDataConnection vazera(QStringLiteral("VAZERAConnection"));
    EXPECT_FALSE(dm.openNamedConnection(vazera, QStringLiteral("VAZERADB")));
    EXPECT_FALSE(vazera.Connected());
    EXPECT_EQ(readAll(fCst), before);
}

TEST_F(DataModule, readOnlyFileAsksNothing)
{
    writeConnections(
        {QStringLiteral("PedigreeDB"), jet(fDir.filePath(QStringLiteral("gone.mdb")))});
    QFile::setPermissions(fCst,
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    TPedigreeDataModule &dm = module();
    TDataConnection vazera(QStringLiteral("VAZERAConnection"));
    EXPECT_FALSE(dm.openNamedConnection(vazera, QStringLiteral("VAZERADB")));
    EXPECT_TRUE(ui().messages.empty());
    // A failing connection gets its error report, but no set-up question.
    ui().answerMessage(mrOk);
    EXPECT_FALSE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].content.contains(QLatin1String("does not exist")));
    // External: false without a word.
    TDataConnection external(QStringLiteral("ExternalConnection"));
    EXPECT_FALSE(dm.openNamedConnection(external, QStringLiteral("ExternalDB")));
    EXPECT_EQ(ui().messages.size(), 1u);
}

TEST_F(DataModule, failedConnectionOffersTheSetUpAgain)
{
    // A missing embedded file is a failure, never a new empty database.
    const QString gone = fDir.filePath(QStringLiteral("gone.mdb"));
    writeConnections({QStringLiteral("PedigreeDB"), jet(gone)});
    ui().answerMessage(mrOk);  // the error report
    ui().answerMessage(mrYes); // "The connection failed."
    ui().answerModal(typeConnectionString(jet(fPedigreeFile)));
    TPedigreeDataModule &dm = module();
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    EXPECT_FALSE(QFile::exists(gone));
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[1].instruction, QStringLiteral("The connection failed."));
    EXPECT_EQ(ui().messages[1].content,
              QStringLiteral(
                  "Do you want to set up the database connection\n\rfor the PedigreeDB database?"));
    EXPECT_EQ(ui().messages[1].commonButtons, TCommonButtons(cbYes | cbCancel));
    EXPECT_EQ(ui().messages[1].icon, tiError);

    // Cancel, or an empty answer, gives false.
    TPedigreeDataModule second;
    resetDBConnectionsForTests();
    DBConnections().cstFile = fCst;
    ui().answerMessage(mrOk);
    ui().answerMessage(mrYes);
    ui().answerModal(mrCancel);
    EXPECT_FALSE(
        second.openNamedConnection(second.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
}

TEST_F(DataModule, noMessageShowsThePassword)
{
    writeConnections(
        {QStringLiteral("PedigreeDB"),
         QStringLiteral("Provider=MSDASQL;Driver={MySQL ODBC 8.0};Server=127.0.0.1;Port=1;"
                        "Database=peds;User=ann;Password=\"")
             + kSecret + QLatin1Char('"')});
    ui().answerMessage(mrOk);
    ui().answerMessage(mrCancel);
    TPedigreeDataModule &dm = module();
    EXPECT_FALSE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    ASSERT_EQ(ui().messages.size(), 2u);
    for (const TMessageRequest &m : ui().messages) {
        const QString all = m.title + m.instruction + m.content + m.footer;
        EXPECT_FALSE(all.contains(QLatin1String("Sekr3t"))) << "a message holds the password";
    }
}

TEST_F(DataModule, undecipherableFileIsReportedAgainstThePedigreeConnection)
{
    const std::optional<QByteArray> otherKey =
        cipher::encipher(QByteArrayLiteral("PedigreeDB\r\nx\r\n"), QStringLiteral("not ours"));
    writeFile(fCst, *otherKey);
    ui().answerMessage(mrOk);
    TPedigreeDataModule &dm = module();
    EXPECT_FALSE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].title.startsWith(QLatin1String("PedigreeDBConnection")));
    EXPECT_TRUE(ui().messages[0].content.contains(QLatin1String("cannot be deciphered")));
}

TEST_F(DataModule, firstStartMakesAndSavesTheDefaults)
{
    QFile::remove(fCst);
    ui().answerMessage(mrOk);     // the default file is not there yet
    ui().answerMessage(mrCancel); // no set-up now
    TPedigreeDataModule &dm = module();
    EXPECT_FALSE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    ASSERT_TRUE(QFile::exists(fCst));
    EXPECT_EQ(int(QFile::permissions(fCst)
                  & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)),
              0);
}

struct KindCase
{
    const char *text;
    eDBTypes before;
    eDBTypes after;
};

TEST_F(DataModule, detectDBTypeKeepsItsCaseSensitiveRules)
{
    const KindCase cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/p.mdb", dbtMySql, dbtMSAccess},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/p.accdb", dbtMySql, dbtMySql},
        {"Data Source=/d/p.MDB", dbtMySql, dbtMySql},
        {"Driver={MySQL ODBC 8.0};Server=h", dbtMSAccess, dbtMySql},
        {"Driver={mysql};Server=h", dbtMSAccess, dbtMSAccess},
        {"Provider=sqloledb;Data Source=s", dbtMySql, dbtMySql},
        {"Provider=OraOLEDB.Oracle", dbtSQLServer, dbtSQLServer},
    };
    TPedigreeDataModule &dm = module();
    TDataConnection c(QStringLiteral("kinds"));
    for (const KindCase &k : cases) {
        c.setConnectionString(QString::fromUtf8(k.text));
        eDBTypes kind = k.before;
        dm.detectDBType(c, kind);
        EXPECT_EQ(kind, k.after) << k.text;
    }
    EXPECT_FALSE(dm.isSQLServer());

    // SQL Server: the version query and the date order, as text.
    std::vector<QString> statements;
    dm.setStatementHook([&](const QString &sql) -> std::optional<QVariant> {
        statements.push_back(sql);
        return QVariant(QStringLiteral("15.0.2000.5"));
    });
    c.setConnectionString(QStringLiteral("Provider=SQLNCLI11;Data Source=s;Initial Catalog=c"));
    eDBTypes kind = dbtMSAccess;
    dm.detectDBType(c, kind);
    EXPECT_EQ(kind, dbtSQLServer);
    EXPECT_TRUE(dm.isSQLServer());
    EXPECT_EQ(dm.SQLVersion(), 15);
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0],
              QStringLiteral("SELECT SERVERPROPERTY ('ProductVersion') AS  SQLversion"));
    EXPECT_TRUE(statements[1].startsWith(QLatin1String("SET DATEFORMAT ")));
    // MySQL turns the SQL Server flag off again.
    c.setConnectionString(QStringLiteral("Driver=MySQL"));
    dm.detectDBType(c, kind);
    EXPECT_FALSE(dm.isSQLServer());
}

TEST(SQLServerDateFormat, lettersFollowTheShortDateFormat)
{
    const std::pair<const char *, const char *> cases[] = {
        {"dd/MM/yyyy", "SET DATEFORMAT dmy; "},
        {"M/d/yyyy", "SET DATEFORMAT mdy; "},
        {"yyyy-MM-dd", "SET DATEFORMAT ymd; "},
        {"dd.MM.yy", "SET DATEFORMAT dmy; "},
        {"d/M", "SET DATEFORMAT dm; "},
    };
    for (const auto &[format, expected] : cases) {
        EXPECT_EQ(TPedigreeDataModule::sqlServerDateFormatStatement(QString::fromUtf8(format))
                      .toStdString(),
                  expected);
    }
}

TEST_F(DataModule, keysAreDrawnAgainUntilNoRowHoldsThem)
{
    writeConnections({QStringLiteral("PedigreeDB"), jet(fPedigreeFile)});
    TPedigreeDataModule &dm = module();
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    std::vector<int> drawn = {5, 5, 9};
    setRecordKeySource([&drawn]() {
        const int key = drawn.front();
        drawn.erase(drawn.begin());
        return key;
    });
    EXPECT_EQ(dm.nextRecordID(QStringLiteral("EthnicitiesID"), QStringLiteral("Ethnicities")), 9);
    EXPECT_TRUE(drawn.empty());

    // The default generator stays below 2147483647.
    setRecordKeySource(nullptr);
    for (int i = 0; i < 20; ++i) {
        const int key = dm.NewRecID(QStringLiteral("Ethnicities"), QStringLiteral("EthnicitiesID"));
        EXPECT_GE(key, 0);
        EXPECT_LT(key, 2147483647);
    }

    // A failing query is reported and passed on.
    ui().answerMessage(mrOk);
    EXPECT_THROW(dm.nextRecordID(QStringLiteral("x"), QStringLiteral("NoSuchTable")),
                 TRecordKeyError);
}

TEST(DataModuleFlags, asBoolReadsEveryEnginesFlags)
{
    EXPECT_TRUE(TPedigreeDataModule::asBool(QVariant(true)));
    EXPECT_FALSE(TPedigreeDataModule::asBool(QVariant(false)));
    EXPECT_TRUE(TPedigreeDataModule::asBool(QVariant(-1)));
    EXPECT_TRUE(TPedigreeDataModule::asBool(QVariant(1)));
    EXPECT_FALSE(TPedigreeDataModule::asBool(QVariant(0)));
    EXPECT_TRUE(TPedigreeDataModule::asBool(QVariant(QStringLiteral("-1"))));
    EXPECT_FALSE(TPedigreeDataModule::asBool(QVariant(QStringLiteral("0"))));
    EXPECT_FALSE(TPedigreeDataModule::asBool(QVariant()));
}

} // namespace
