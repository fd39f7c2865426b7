// A clinic's server installation on the loopback MariaDB server, as a new site makes it: the
// script makes the pedigree and user databases and the application account, and writes the
// connections file for that account; the library then opens on them, logs the first
// administrator on (who changes the default password) and opens a family stored there.

#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "foundation/uFolders.h"
#include "foundation/uPasswordHash.h"
#include "foundation/uScopedInstance.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uStirpexExports.h"
#include "window/uLauncherProtocol.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace {

const QString kPedigreeDatabase = QStringLiteral("lineacor_site_pedigree");
const QString kUserDatabase = QStringLiteral("lineacor_site_user");
const QString kAppAccount = QStringLiteral("lineacor_site_app");
// Quotes and a blank: the password goes through no statement and is quoted in the file.
const QString kAppPassword = QStringLiteral("Site app's \"key\" 9");

struct TRun
{
    int exitCode = -1;
    QString output;
};

class ServerInstallation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fServer.load())
            GTEST_SKIP() << "no loopback MariaDB server";
        for (const QString &name : {kPedigreeDatabase, kUserDatabase})
            ASSERT_TRUE(onServer(QStringLiteral("DROP DATABASE IF EXISTS ") + name));
        ASSERT_TRUE(onServer(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(kAppAccount)));
        fConnections.emplace();
        fLibrary.emplace();
        fNoPrinter.emplace([] { return false; });
        QFile::remove(connectionsFile());
    }
    void TearDown() override
    {
        fLibrary.reset();
        fConnections.reset();
        if (fServer.port > 0) {
            EXPECT_TRUE(onServer(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(kAppAccount)));
        }
        fNoPrinter.reset();
        QFile::remove(connectionsFile());
        scriptedPresenter().reset();
    }

    /** The connections file as the library finds it, in the tests' common data folder. */
    static QString connectionsFile()
    {
        return folders::commonDataFolder() + QStringLiteral("Stirpex.cst");
    }

    ::testing::AssertionResult onServer(const QString &sql, QVariant *value = nullptr)
    {
        TMariaDbServer admin = fServer;
        admin.database.clear();
        const QString name = QStringLiteral("site-check");
        QString error;
        bool ok = admin.open(name, &error);
        if (ok) {
            QSqlQuery q(QSqlDatabase::database(name));
            ok = q.exec(sql);
            error = q.lastError().text();
            if (ok && value && q.next())
                *value = q.value(0);
        }
        QSqlDatabase::removeDatabase(name);
        if (ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << sql.toStdString() << ": " << error.toStdString();
    }

    /** Runs a statement as `account` on the server; whether the server took it. */
    bool runsAs(const TMariaDbServer &account, const QString &sql)
    {
        const QString name = QStringLiteral("site-account");
        bool ok = account.open(name);
        if (ok) {
            QSqlQuery q(QSqlDatabase::database(name));
            ok = q.exec(sql);
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    /** The application account as a workstation uses it, on no database. */
    TMariaDbServer applicationAccount() const
    {
        TMariaDbServer account = fServer;
        account.user = kAppAccount;
        account.password = kAppPassword;
        account.database.clear();
        return account;
    }

    /**
     * The script as an administrator runs it, in this test's folders; the passwords from the
     * environment, or from standard input when `passwordOnInput`.
     */
    TRun runScript(const QStringList &extra = {},
                   bool passwordOnInput = false,
                   const QString &appPassword = kAppPassword)
    {
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LINEACOR_SERVER_SETUP"),
                           QStringLiteral(LINEACOR_SERVER_SETUP));
        // The folders the library finds below the tests' root: user/ and common/Lineacor/.
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           folders::folderRoot() + QStringLiteral("user"));
        environment.insert(QStringLiteral("LINEACOR_COMMON_DATA"),
                           folders::folderRoot() + QStringLiteral("common"));
        environment.remove(QStringLiteral("LINEACOR_DB_PASSWORD"));
        environment.remove(QStringLiteral("LINEACOR_APP_PASSWORD"));
        if (!passwordOnInput) {
            environment.insert(QStringLiteral("LINEACOR_DB_PASSWORD"), fServer.password);
            environment.insert(QStringLiteral("LINEACOR_APP_PASSWORD"), appPassword);
        }
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{QStringLiteral(LINEACOR_CREATE_SCRIPT),
                              QStringLiteral("--host"),
                              fServer.host,
                              QStringLiteral("--port"),
                              QString::number(fServer.port),
                              QStringLiteral("--user"),
                              fServer.user,
                              QStringLiteral("--app-user"),
                              kAppAccount,
                              QStringLiteral("--pedigree-database"),
                              kPedigreeDatabase,
                              QStringLiteral("--user-database"),
                              kUserDatabase};
        script.start(QStringLiteral("bash"), arguments + extra);
        if (passwordOnInput)
            script.write(fServer.password.toUtf8() + "\n" + appPassword.toUtf8() + "\n");
        script.closeWriteChannel();
        TRun run;
        if (!script.waitForFinished(120000)) {
            script.kill();
            script.waitForFinished();
            run.output = QStringLiteral("the script did not end");
            return run;
        }
        run.exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
        run.output = QString::fromLocal8Bit(script.readAll());
        return run;
    }

    /** A family of three stored on the server as a workstation would find it. */
    void storeFamily()
    {
        ASSERT_TRUE(onServer(QStringLiteral("INSERT INTO %1.Pedigrees (PedigreeID, "
                                            "UserPedigreeID, PedigreeName, NumberSystem, Author, "
                                            "PedigreeSize, IsInUse, LockedBy) VALUES (501, "
                                            "'SITE-1', 'Site', 0, 'admin', 3, 0, 'Nil')")
                                 .arg(kPedigreeDatabase)));
        // Parents by their numbers in the family, as the stored rows keep them.
        const char *const people[] = {"(9001, 501, '1', 0, -1, -1, 'Tom', 0, 15, 4)",
                                      "(9002, 501, '2', 1, -1, -1, 'Ann', 0, 21, 4)",
                                      "(9003, 501, '3', 1, 0, 1, 'Eve', 1, 18, 16)"};
        for (const char *person : people)
            ASSERT_TRUE(onServer(
                QStringLiteral("INSERT INTO %1.Individuals (InternalIndividualID, PedigreeID, "
                               "IDNum, IndividualGender, DadID, MumID, Forenames, Proband, pX, "
                               "pY) VALUES ")
                    .arg(kPedigreeDatabase)
                + QLatin1String(person)));
        ASSERT_TRUE(onServer(QStringLiteral("UPDATE %1.Individuals SET IndividualState = 0, "
                                            "Surname = 'Site', NumIndividualsRepresented = 1, "
                                            "ProbandPos = 0, Visible = -1, HideInfo = 0, "
                                            "DeletionNum = -1, PregnancyNumber = -1, TwinID = -1, "
                                            "lockToSymbol = -1 WHERE PedigreeID = 501")
                                 .arg(kPedigreeDatabase)));
    }

    TMariaDbServer fServer;
    std::optional<TFreshInstance<TPedigreeForm::TPrinterProbe>> fNoPrinter;
    TFreshInstance<stirpex::TLibraryArguments> fArguments{
        QStringList{QStringLiteral("--no-flags")}};
    std::optional<TFreshInstance<TDBConnections>> fConnections;
    std::optional<stirpex::TFreshLibrary> fLibrary;
};

QLineEdit *box(QDialog &form, const char *name)
{
    return form.findChild<QLineEdit *>(QLatin1String(name));
}

} // namespace

TEST_F(ServerInstallation, theScriptMakesASiteTheLibraryLogsOnToAndOpensAFamilyFrom)
{
    // A password is never taken from the command line.
    TRun run = runScript({QStringLiteral("--password=x")});
    EXPECT_EQ(run.exitCode, 2) << run.output.toStdString();

    run = runScript();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(fServer.password)) << "the output never shows the password";
    EXPECT_FALSE(run.output.contains(kAppPassword)) << run.output.toStdString();
    QFile cst(connectionsFile());
    ASSERT_TRUE(cst.exists()) << run.output.toStdString();
    struct stat mode{};
    ASSERT_EQ(::stat(QFile::encodeName(cst.fileName()).constData(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 07777, 0444u);
    ASSERT_TRUE(cst.open(QIODevice::ReadOnly));
    const QByteArray stored = cst.readAll();
    EXPECT_FALSE(stored.startsWith("PedigreeDB")) << "the file is kept enciphered";
    EXPECT_FALSE(stored.contains(fServer.password.toUtf8()));
    EXPECT_FALSE(stored.contains(kAppPassword.toUtf8()));

    // The databases are there with their first rows and a hashed first administrator; a second
    // run refuses them as they now hold tables (the password read from standard input).
    QVariant value;
    ASSERT_TRUE(onServer(
        QStringLiteral("SELECT DBVersion FROM %1.DatabaseInformation").arg(kPedigreeDatabase),
        &value));
    EXPECT_EQ(value.toString(), QStringLiteral("1.42"));
    ASSERT_TRUE(onServer(
        QStringLiteral("SELECT Password FROM %1.Users WHERE UserID = 'admin'").arg(kPedigreeDatabase),
        &value));
    EXPECT_TRUE(passwords::isHashed(value.toString()));
    EXPECT_TRUE(passwords::verifyPassword(passwords::defaultPassword(), value.toString()));
    ASSERT_TRUE(onServer(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                        "table_schema = '%1'")
                             .arg(kUserDatabase),
                         &value));
    EXPECT_GT(value.toInt(), 0);
    run = runScript({}, true);
    EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("already holds tables")))
        << run.output.toStdString();

    // A workstation with that connections file: the library opens on the server, the first
    // administrator logs on and changes the default password, and a stored family opens.
    ASSERT_NO_FATAL_FAILURE(storeFamily());
    std::string reply = "/opt/lineacor/Famyra" + std::string(508, ' ');
    TStirpexRoutine none = nullptr;
    TStirpexRoutine help = [] {};
    ASSERT_TRUE(openDll(0, reply.data(), &none, &help));
    // Every statement from here on runs as the application account: the file names no other.
    for (const TDBs database : {PedigreeDB, userDB}) {
        const QString text = DBConnections().Connections[database].connectionStr;
        EXPECT_TRUE(text.contains(QStringLiteral("Uid=\"%1\"").arg(kAppAccount)))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Uid=\"%1\"").arg(fServer.user)))
            << text.toStdString();
        EXPECT_FALSE(text.contains(fServer.password)) << "the creating account's password";
    }

    scriptedPresenter().answerMessage(mrOk); // the default password must be changed
    scriptedPresenter().answerModal([](QDialog &form) {
        EXPECT_EQ(form.objectName(), QStringLiteral("TChangePasswordForm"));
        box(form, "Password1")->setText(QStringLiteral("Site2026"));
        box(form, "Password2")->setText(QStringLiteral("Site2026"));
        form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return form.result();
    });
    char name[kUserNameBufferSize] = "admin|tinkerel";
    bool valid = false;
    bool cancelled = true;
    EXPECT_TRUE(isUserAdministrator(&valid, &cancelled, name));
    ASSERT_TRUE(valid);
    EXPECT_FALSE(cancelled);
    EXPECT_STREQ(name, "admin");
    EXPECT_EQ(scriptedPresenter().pending(), 0u);

    QTemporaryDir out;
    const QByteArray png = QFile::encodeName(out.filePath(QStringLiteral("site.png")));
    int32_t type = 6601;
    showFamily(&type, "SITE-1", "", "", png.constData(), nullptr);
    QImage drawn;
    EXPECT_TRUE(drawn.load(QFile::decodeName(png), "PNG"));
    EXPECT_GT(drawn.width(), 50);
    closedll();

    // The drawing written without the window is logged as a PNG saved (17) by the session.
    ASSERT_TRUE(onServer(QStringLiteral("SELECT COUNT(*) FROM %1.UserActionLog a JOIN "
                                        "%1.UserSessionLog s ON s.UserSessionID = a.UserSessionID "
                                        "WHERE a.PedigreeID = 501 AND a.PedigreeAction = 17 AND "
                                        "s.UserID = 'admin'")
                             .arg(kPedigreeDatabase),
                         &value));
    EXPECT_EQ(value.toInt(), 1) << "the drawing is logged";
    ASSERT_TRUE(onServer(
        QStringLiteral("SELECT IsInUse FROM %1.Pedigrees WHERE PedigreeID = 501").arg(kPedigreeDatabase),
        &value));
    EXPECT_EQ(value.toInt(), 0) << "the lock is released";
    ASSERT_TRUE(onServer(
        QStringLiteral("SELECT Password FROM %1.Users WHERE UserID = 'admin'").arg(kPedigreeDatabase),
        &value));
    EXPECT_TRUE(passwords::verifyPassword(QStringLiteral("Site2026"), value.toString()));

    // The application account's rights: rows of the two databases and what the program's
    // upgrades run there; nothing on the server beyond them.
    const struct
    {
        const char *sql;
        bool taken;
    } rights[] = {
        {"SELECT COUNT(*) FROM lineacor_site_pedigree.Users", true},
        {"UPDATE lineacor_site_pedigree.DatabaseInformation SET DBVersion = DBVersion", true},
        {"CREATE TABLE lineacor_site_user.SiteCheck (a INT)", true},
        {"ALTER TABLE lineacor_site_user.SiteCheck ADD b INT NULL", true},
        {"CREATE INDEX SiteCheckA ON lineacor_site_user.SiteCheck (a)", true},
        {"INSERT INTO lineacor_site_user.SiteCheck (a, b) VALUES (1, 2)", true},
        {"DELETE FROM lineacor_site_user.SiteCheck", true},
        {"DROP TABLE lineacor_site_user.SiteCheck", false},
        {"DROP DATABASE lineacor_site_user", false},
        {"CREATE DATABASE lineacor_site_other", false},
        {"SELECT COUNT(*) FROM mysql.user", false},
        {"CREATE USER 'lineacor_site_x'@'%'", false},
        {"GRANT SELECT ON lineacor_site_pedigree.* TO 'lineacor'@'localhost'", false},
    };
    for (const auto &right : rights)
        EXPECT_EQ(runsAs(applicationAccount(), QString::fromLatin1(right.sql)), right.taken)
            << right.sql;
}

// Refused before anything is made: an application account that is the creating one, a name the
// statements cannot carry, no password for it, or an account that exists already (which keeps
// its password).
TEST_F(ServerInstallation, theScriptMakesOnlyANewApplicationAccount)
{
    ASSERT_TRUE(
        onServer(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'earlier1'").arg(kAppAccount)));
    const struct
    {
        const char *name;
        QStringList extra;
        QString appPassword;
        int exitCode;
        const char *told;
    } cases[] = {
        {"the creating account",
         {QStringLiteral("--app-user"), fServer.user},
         kAppPassword,
         2,
         "must differ from --user"},
        {"not a plain name",
         {QStringLiteral("--app-user"), QStringLiteral("site-app")},
         kAppPassword,
         2,
         "must differ from --user"},
        {"no password", {}, QString(), 2, "needs a password"},
        {"an existing account", {}, kAppPassword, 3, "already exists"},
    };
    for (const auto &c : cases) {
        for (const bool onInput : {false, true}) {
            const TRun run = runScript(c.extra, onInput, c.appPassword);
            EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.output.toStdString();
            EXPECT_TRUE(run.output.contains(QLatin1String(c.told)))
                << c.name << ": " << run.output.toStdString();
            QVariant made;
            ASSERT_TRUE(onServer(QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata "
                                                "WHERE schema_name IN ('%1', '%2')")
                                     .arg(kPedigreeDatabase, kUserDatabase),
                                 &made));
            EXPECT_EQ(made.toInt(), 0) << c.name;
            EXPECT_FALSE(QFile::exists(connectionsFile())) << c.name;
        }
    }
    TMariaDbServer earlier = applicationAccount();
    earlier.password = QStringLiteral("earlier1");
    EXPECT_TRUE(runsAs(earlier, QStringLiteral("SELECT 1")));
}
