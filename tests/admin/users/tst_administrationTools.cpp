// The administrator's tools over a new installation's SQLite databases: erasing families and
// relationships, compaction, the default disease list, the connections dialog, the data-link
// dialog and the external pairs.

#include "TSQLiteSource.h"
#include "admin/forms/uAdministrationTools.h"
#include "admin/forms/uConnectionsForm.h"
#include "admin/forms/uDiseaseList.h"
#include "database/forms/uConnectionStringForm.h"
#include "database/forms/uExternalConnectionsForm.h"
#include "database/uConnectionString.h"
#include "database/uEmbeddedCompaction.h"
#include "database/uUserTables.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Gives a lock time that many seconds in the past, in the text form in which locks are stored, so
// a case can have an old lock without waiting.
QString utcAgo(int seconds)
{
    return lockTimeText(QDateTime::currentDateTimeUtc().addSecs(-seconds));
}

// Adds a logged-on administrator to the SQLite database of the base class. A test that needs other
// rights logs on again, which replaces this user.
class AdministrationTools : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        logOn(ICurrentUser::kAdministrator);
    }
    // The table's name is put into the text because a name cannot be bound as a value. A result of
    // 0 means that nothing of the family is left in that table.
    int rows(const QString &table, int pedigreeID)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PedigreeID = %2")
                          .arg(table)
                          .arg(pedigreeID))
            .toInt();
    }
    // Turns the number a user types into the key of the other tables. It has to be asked before an
    // erasure, since afterwards the number finds no row.
    int familyID(const char *number)
    {
        return scalar(QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE UserPedigreeID = '")
                      + QLatin1String(number) + QStringLiteral("'"))
            .toInt();
    }
};

struct EraseCase
{
    const char *name;
    int permission;
    // The text typed into the tool's question. The state of the case is set on family 10 whatever
    // stands here.
    const char *number;
    // 0 is no lock, 1 an ordinary lock and 2 a check point lock, which stays live for longer.
    int isInUse;
    // Matters only with a lock: in the case "free" the lock time is the present moment and the
    // family is still erased.
    int lockAgeSecs;
    int checkedOut;
    /** The instruction of the first message; empty: none before the question. */
    const char *refusal;
    bool erased;
};

// GoogleTest finds this function through the type of its argument and prints the name; without it
// a failing case would appear as raw bytes.
void PrintTo(const EraseCase &c, std::ostream *os)
{
    *os << c.name;
}

// The ages lie on either side of the two limits: an ordinary lock is live after 5 seconds and
// stale after 20, a check point lock is live after 1800 and stale after 3700. A family that is
// checked out is refused without a lock. The number with quotes has to be looked up as plain text;
// as part of the SQL its OR would match the whole table.
const EraseCase kEraseCases[] = {
    {"free", ICurrentUser::kAdministrator, "10", 0, 0, 0, "", true},
    {"staleOrdinaryLock", ICurrentUser::kAdministrator, "10", 1, 20, 0, "", true},
    {"liveOrdinaryLock",
     ICurrentUser::kAdministrator,
     "10",
     1,
     5,
     0,
     "Family \"10\" is in use.",
     false},
    {"liveCheckPointLock",
     ICurrentUser::kAdministrator,
     "10",
     2,
     1800,
     0,
     "Family \"10\" is in use.",
     false},
    {"staleCheckPointLock", ICurrentUser::kAdministrator, "10", 2, 3700, 0, "", true},
    {"checkedOut", ICurrentUser::kAdministrator, "10", 0, 0, 1, "Family \"10\" is in use.", false},
    {"unknownNumber",
     ICurrentUser::kAdministrator,
     "10' OR '1'='1",
     0,
     0,
     0,
     "Family \"10' OR '1'='1\" does not exist.",
     false},
    {"editorWithoutRights",
     ICurrentUser::kEditor,
     "10",
     0,
     0,
     0,
     "You do not have the rights for this operation.",
     false},
};

class EraseFamilyTool : public AdministrationTools, public ::testing::WithParamInterface<EraseCase>
{
};

TEST_P(EraseFamilyTool, erasesOnlyAFreeKnownFamilyForTheAdministrator)
{
    const EraseCase &c = GetParam();
    logOn(c.permission);
    // Taken while the family still exists; the counts after the tool has run need the key.
    const int id = familyID("10");
    exec(QStringLiteral("UPDATE Pedigrees SET IsInUse = %1, LockDateTime = '%2', CheckedOut = %3 "
                        "WHERE PedigreeID = %4")
             .arg(c.isInUse)
             .arg(utcAgo(c.lockAgeSecs))
             .arg(c.checkedOut)
             .arg(id));
    const bool refused = *c.refusal != '\0';
    // Without the rights the tool refuses before it asks for a number, so a queued answer would be
    // left over and fail the check of pending().
    if (c.permission == ICurrentUser::kAdministrator)
        ui().answerInput(QString::fromLatin1(c.number));
    if (refused) {
        ui().answerMessage(mrOk);
    } else {
        ui().answerMessage(mrYes); // the question
        ui().answerMessage(mrOk);  // the done message
    }
    admintools::eraseFamily(nullptr);
    ASSERT_FALSE(ui().messages.empty());
    // The front message decides: a refusal comes in place of the question, not after it.
    if (refused)
        EXPECT_EQ(ui().messages.front().instruction, QString::fromLatin1(c.refusal));
    else
        EXPECT_TRUE(ui().messages.front().instruction.startsWith(
            QStringLiteral("Do you really want to remove family number \"10\"")));
    EXPECT_EQ(ui().pending(), 0u);
    EXPECT_EQ(rows(QStringLiteral("Pedigrees"), id), c.erased ? 0 : 1);
    // The members go with the family, and they stay when the family stays.
    EXPECT_EQ(rows(QStringLiteral("Individuals"), id) == 0, c.erased);
}

INSTANTIATE_TEST_SUITE_P(Cases, EraseFamilyTool, ::testing::ValuesIn(kEraseCases));

TEST_F(AdministrationTools, answeringNoOrNothingErasesNothing)
{
    const int id = familyID("10");
    // An empty answer ends the tool silently. The single message counted below is therefore the
    // question of the second run, which is answered with no.
    ui().answerInput(QString());
    admintools::eraseFamily(nullptr);
    ui().answerInput(QStringLiteral("10"));
    ui().answerMessage(mrNo);
    admintools::eraseFamily(nullptr);
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(rows(QStringLiteral("Pedigrees"), id), 1);
}

TEST_F(AdministrationTools, relationshipsAreRefusedWhileLockedAndErasedWhenFree)
{
    const int id = familyID("10");
    ASSERT_GT(rows(QStringLiteral("Relationships"), id), 0);
    // A lock of 2 seconds is still live, so the tool has to refuse.
    exec(QStringLiteral(
             "UPDATE Pedigrees SET IsInUse = 1, LockDateTime = '%1' WHERE PedigreeID = %2")
             .arg(utcAgo(2))
             .arg(id));
    ui().answerInput(QStringLiteral("10"));
    ui().answerMessage(mrOk);
    admintools::deleteRelationships(nullptr);
    EXPECT_EQ(ui().messages.back().title,
              QStringLiteral("Removing relationships from Pedigree database"));
    EXPECT_GT(rows(QStringLiteral("Relationships"), id), 0);

    // Just the flag is cleared and the recent lock time stays, so the flag alone makes the family
    // free.
    exec(QStringLiteral("UPDATE Pedigrees SET IsInUse = 0 WHERE PedigreeID = %1").arg(id));
    ui().answerInput(QStringLiteral("10"));
    ui().answerMessage(mrYes);
    ui().answerMessage(mrOk);
    admintools::deleteRelationships(nullptr);
    // The presenter keeps its messages over both runs: 0 is the refusal, 1 this question and 2 the
    // done message.
    EXPECT_EQ(ui().messages[1].instruction,
              QStringLiteral("Do you really want to remove the relationships of family 10?"));
    EXPECT_EQ(rows(QStringLiteral("Relationships"), id), 0);
    // The family itself stays; only its relationships are gone.
    EXPECT_EQ(rows(QStringLiteral("Pedigrees"), id), 1);
}

TEST_F(AdministrationTools, compactionKeepsTheFamiliesAndLeavesNoCopy)
{
    const QString file = fModule->PedigreeDBConnection.database().databaseName();
    const int families = scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt();
    exec(QStringLiteral("CREATE TABLE Padding (Filler TEXT)"));
    // A text of 400,000 characters, dropped again at once, leaves its pages free in the file. The
    // check of freelist_count makes sure that there is something to compact.
    exec(QStringLiteral("INSERT INTO Padding VALUES (hex(randomblob(200000)))"));
    exec(QStringLiteral("DROP TABLE Padding"));
    ASSERT_GT(scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);

    ui().answerFile(file);
    admintools::compactDatabase(nullptr);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(ui().files.at(0).title, QStringLiteral("Locate external database"));
    // The tool has compacted the file by now but does not hand out its result, so a direct second
    // run gives the outcome and the name of the copy.
    const TCompactionResult result = compactEmbeddedDatabase(file);
    EXPECT_EQ(result.outcome, TCompactionResult::Done) << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(result.copyFile));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
    // The open connection still reads the file.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt(), families);
}

TEST_F(AdministrationTools, compactionOfABusyFileChangesNothing)
{
    const QString file = fModule->PedigreeDBConnection.database().databaseName();
    // The module's connection holds the file for itself, so the compaction, coming from another
    // connection, cannot get at it.
    exec(QStringLiteral("BEGIN EXCLUSIVE"));
    exec(QStringLiteral("UPDATE Pedigrees SET PedigreeName = 'held'"));
    // This direct call supplies the error and the name of the copy. The check of the tool's
    // message relies on the same file giving the same copy name in both runs.
    const TCompactionResult result = compactEmbeddedDatabase(file, 50);
    // The tool tells SQLite's answer and the copy's name.
    ui().answerFile(file);
    ui().answerMessage(mrOk);
    admintools::compactDatabase(nullptr);
    // Ends the hold and takes back the name 'held' before the families are counted.
    exec(QStringLiteral("ROLLBACK"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Compacting/repairing external database"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("An error occurred in the instructions for this operation"));
    EXPECT_TRUE(ui().messages[0].content.endsWith(QStringLiteral(" - ") + result.copyFile
                                                  + QStringLiteral("?")));
    EXPECT_EQ(result.outcome, TCompactionResult::Failed);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(result.copyFile));
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt(), 0);
}

TEST_F(AdministrationTools, compactionOfADamagedFileTellsTheFindings)
{
    const QString file = fDir.filePath(QStringLiteral("damaged.mdb"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damaged"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        // SQLite takes a page size only before the first table is written. With pages of 1024
        // bytes the place of the damage below can be worked out.
        exec(QStringLiteral("PRAGMA page_size = 1024"), db);
        exec(QStringLiteral("CREATE TABLE T (A TEXT)"), db);
        // 200 rows of 200 characters are some 40,000 characters, far more than six pages, so the
        // overwritten page is one that is in use.
        for (int i = 0; i < 200; ++i)
            exec(QStringLiteral("INSERT INTO T VALUES (hex(randomblob(100)))"), db);
        exec(QStringLiteral("CREATE INDEX TA ON T (A)"), db);
        db.close();
    }
    // Called once the handle is out of scope. Nothing holds the file open while its bytes are
    // changed.
    QSqlDatabase::removeDatabase(QStringLiteral("damaged"));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
    // The write starts at 5 * 1024 + 100 = 5220 and ends at 5819, inside the sixth page, which
    // covers 5120 to 6143. The file's header on the first page stays whole, so it still opens as a
    // database.
    raw.seek(1024 * 5 + 100);
    raw.write(QByteArray(600, '\x5a'));
    raw.close();
    // Read after the damage, so the comparison at the end shows what the compaction itself did to
    // the file: nothing.
    const QByteArray damaged = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    const TCompactionResult result = compactEmbeddedDatabase(file);
    EXPECT_EQ(result.outcome, TCompactionResult::Failed);
    EXPECT_FALSE(result.error.isEmpty());
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), damaged);
}

TEST_F(AdministrationTools, compactingAFileThatIsNoEmbeddedDatabaseIsRefused)
{
    const QString file = fDir.filePath(QStringLiteral("notes.mdb"));
    // The ending .mdb is not enough: these bytes are no header of a SQLite database, and the tool
    // has to say so and leave the file where it is.
    writeFile(file, "Standard Jet DB");
    ui().answerFile(file);
    ui().answerMessage(mrOk);
    admintools::compactDatabase(nullptr);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("This file is not an embedded database."));
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(AdministrationTools, theDefaultDiseaseListIsStoredBound)
{
    TDataConnection &connection = fModule->PedigreeDBConnection;
    // The apostrophe would end a text literal if the name were joined into the statement.
    const QString name = QStringLiteral("O'Brien.dsl");
    ASSERT_TRUE(storeDefaultDiseaseList(connection, name));
    EXPECT_EQ(readDefaultDiseaseList(connection, QString()), std::optional<QString>(name));
}

// ---- the connections dialog ----

class ConnectionsDialog : public AdministrationTools
{
protected:
    TDBConnections &connections() { return DBConnections(); }
    void load()
    {
        connections().LoadFromFile(false);
        // Taken after the loading, as the mark against which the tests see whether the dialog has
        // written.
        fFormerFile = readFile();
    }
    QByteArray readFile()
    {
        QFile f(connections().cstFile);
        // A file that cannot be opened counts as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray fFormerFile;
};

TEST_F(ConnectionsDialog, uncheckingALineAndOkWritesAndTellsTheRestart)
{
    load();
    // Shown as row 2 of the list. The password is there so that the memo can be seen to leave it
    // out.
    connections().Connections[size_t(TDBs::RezuzDB)].connectionStr =
        QStringLiteral("Provider=MySQL Provider;Server=h;Database=r;User=u;Password=secret");
    TConnectionsForm form(connections(), false, nullptr);
    form.DBCheckList->setCurrentRow(2);
    EXPECT_FALSE(form.ConnectionMemo->toPlainText().contains(QStringLiteral("secret")));
    // Setting the state from code emits the list's itemChanged signal, so the form reacts as it
    // does to a click.
    form.DBCheckList->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(form.connectionsChanged);
    ui().answerMessage(mrOk);
    // The file is written here and not at the unticking. The queued answer belongs to the message
    // that tells about the restart.
    form.CloseBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(connections().Connections[size_t(TDBs::RezuzDB)].connectionStr.isEmpty());
    EXPECT_NE(readFile(), fFormerFile);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Editing database connections"));
}

TEST_F(ConnectionsDialog, thePedigreeLineStaysCheckedAndOkWithoutChangeWritesNothing)
{
    load();
    TConnectionsForm form(connections(), false, nullptr);
    ui().answerMessage(mrOk);
    // The form ticks the line again and tells why. That counts as no change, which is why the OK
    // below leaves the file alone and adds no message.
    form.DBCheckList->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form.DBCheckList->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(ui().messages.at(0).instruction,
              QStringLiteral("The pedigree database is always needed."));
    EXPECT_FALSE(form.connectionsChanged);
    EXPECT_FALSE(form.DBCheckList->item(3)->flags() & Qt::ItemIsEnabled);
    form.CloseBtnClick();
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(readFile(), fFormerFile);
}

TEST_F(ConnectionsDialog, cancelRestoresEditedStrings)
{
    load();
    const QString former = connections().Connections[size_t(TDBs::userDB)].connectionStr;
    TConnectionsForm form(connections(), false, nullptr);
    form.DBCheckList->setCurrentRow(1);
    // The function runs in place of the shown dialog: it fills in a field and returns the result
    // that a user's OK would give.
    ui().answerModal([](QDialog &dialog) {
        auto &link = dynamic_cast<TConnectionStringForm &>(dialog);
        link.FileEdit->setText(QStringLiteral("/elsewhere/other.mdb"));
        return int(mrOk);
    });
    form.EditBtnClick();
    EXPECT_TRUE(form.connectionsChanged);
    // The edit goes into the shared connections at once, so cancelling has to put the former
    // string back and cannot just close.
    EXPECT_TRUE(connections().Connections[size_t(TDBs::userDB)].connectionStr.contains(
        QStringLiteral("/elsewhere/other.mdb")));
    form.reject();
    EXPECT_EQ(connections().Connections[size_t(TDBs::userDB)].connectionStr, former);
    EXPECT_EQ(readFile(), fFormerFile);
}

TEST(ConnectionsDialogSwitches, theVazeraLineFollowsTheHostSwitches)
{
    EXPECT_TRUE(
        TConnectionsForm::vazeraSwitchGiven({QStringLiteral("famyra"), QStringLiteral("/vazera")}));
    EXPECT_TRUE(TConnectionsForm::vazeraSwitchGiven({QStringLiteral("/WFC")}));
    // A switch needs its leading slash: the bare WFC does not count, and neither does the
    // different switch /WTOCX.
    EXPECT_FALSE(
        TConnectionsForm::vazeraSwitchGiven({QStringLiteral("/WTOCX"), QStringLiteral("WFC")}));
}

// ---- the data-link dialog ----

struct LinkCase
{
    const char *name;
    // The string the dialog starts with; the kind is what the dialog should read from it.
    const char *start;
    TConnectionStringForm::TKind kind;
};

void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

// The port 3307, the semicolon in a password and the port after a comma are parts easily lost when
// a string is rebuilt. The last case names a database and a driver but no provider, and is
// therefore of the kind "other".
const LinkCase kLinkCases[] = {
    {"embedded",
     "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/P.mdb;Persist Security Info=False",
     TConnectionStringForm::ckEmbedded},
    {"mariaDb",
     "Provider=MySQL Provider;Server=db;Port=3307;Database=ped;User=ann;Password=p;w",
     TConnectionStringForm::ckMariaDb},
    {"sqlServer",
     "Provider=SQLOLEDB;Data Source=srv,1500;Initial Catalog=ped;User ID=sa;Password=x",
     TConnectionStringForm::ckSqlServer},
    {"other", "DSN=something", TConnectionStringForm::ckOther},
    {"odbcDriver", "Driver={SQLite3};Database=/d/clinic.db", TConnectionStringForm::ckOther},
};

class DataLinkDialog : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(DataLinkDialog, readsItsKindKeepsAnUntouchedStringAndRebuildsAnEditedOne)
{
    const LinkCase &c = GetParam();
    const QString start = QString::fromLatin1(c.start);
    TConnectionStringForm form(QStringLiteral("Pedigree"));
    form.setConnectionString(start);
    EXPECT_EQ(form.kind(), c.kind);
    // Nothing has been edited yet, so the string comes back letter for letter and not rebuilt from
    // the fields.
    EXPECT_EQ(form.connectionString(), start);
    EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);
    // Rebuilding is tried for the three kinds that have a provider of their own.
    if (c.kind == TConnectionStringForm::ckOther)
        return;
    // An edit rebuilds the string, which reads back as the same database.
    const TQtConnectionSpec before = qtConnectionFor(start);
    form.DatabaseEdit->setText(form.DatabaseEdit->text());
    // QLineEdit reports a change only when the text differs. Adding a blank and trimming it makes
    // two real changes and ends with the same file name.
    form.FileEdit->setText(form.FileEdit->text() + QStringLiteral(" "));
    form.FileEdit->setText(form.FileEdit->text().trimmed());
    // The parsed parts are compared and not the texts, because a rebuilt string may be written
    // differently and still mean the same database.
    const TQtConnectionSpec after = qtConnectionFor(form.connectionString());
    EXPECT_EQ(after.driver, before.driver);
    EXPECT_EQ(after.databaseName, before.databaseName);
    EXPECT_EQ(after.hostName, before.hostName);
    EXPECT_EQ(after.port, before.port);
    EXPECT_EQ(after.password, before.password);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DataLinkDialog, ::testing::ValuesIn(kLinkCases));

TEST(DataLinkDialogCancel, answersTheStartString)
{
    const QString start = QStringLiteral("Provider=SQLOLEDB;Data Source=s");
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_EQ(editConnectionString(QStringLiteral("x"), start), start);
}

// ---- external pairs ----

TEST(ExternalConnections, pairsAreSavedWithoutPasswordsAndThePasswordIsAskedAtUse)
{
    TScriptedPresenter &ui = scriptedPresenter();
    TMemIniFile settings;
    settings.WriteString(QString::fromLatin1(kExternalSection),
                         QStringLiteral("Lab"),
                         QStringLiteral("Provider=MySQL Provider;Server=h;Database=p;User=ann"));
    // The user line exists but is empty, which the form shows as a ticked IgnoreUserCheckBox. A
    // title with no user line at all is another case, tested further down.
    settings.WriteString(
        QString::fromLatin1(kExternalUserSection), QStringLiteral("Lab"), QString());
    TExternalConnectionsForm form(settings);
    ASSERT_EQ(form.TitleList->count(), 1);
    form.TitleList->setCurrentRow(0);
    EXPECT_TRUE(form.IgnoreUserCheckBox->isChecked());

    // A new pair whose user string is left empty.
    ui.answerInput(QStringLiteral("Home"));
    ui.answerMessage(mrYes);
    // Answers the dialog for the pedigree string. The password typed here must appear neither in
    // the form's field nor in the saved settings.
    ui.answerModal([](QDialog &dialog) {
        auto &link = dynamic_cast<TConnectionStringForm &>(dialog);
        link.KindCombo->setCurrentIndex(TConnectionStringForm::ckMariaDb);
        link.ServerEdit->setText(QStringLiteral("db"));
        link.DatabaseEdit->setText(QStringLiteral("ped"));
        link.UserEdit->setText(QStringLiteral("bob"));
        link.PasswordEdit->setText(QStringLiteral("secret"));
        return int(mrOk);
    });
    ui.answerMessage(mrOk);
    // Cancelling the second dialog is what leaves the user string empty.
    ui.answerModal(mrCancel);
    form.newConnection();
    EXPECT_FALSE(form.PedigreeEdit->text().contains(QStringLiteral("secret")));
    form.save();
    EXPECT_FALSE(settings.Text().contains(QStringLiteral("secret")));
    // The default "?" would come back if the entry were missing, so the empty result proves a line
    // that was stored empty.
    EXPECT_EQ(settings.ReadString(QString::fromLatin1(kExternalUserSection),
                                  QStringLiteral("Home"),
                                  QStringLiteral("?")),
              QString());

    // Use: the stored pair has no password, so it is asked for and kept for this use only.
    form.TitleList->setCurrentRow(0);
    // The semicolon is also the separator of a connection string, so the password has to be joined
    // in such a way that it can be read back whole.
    ui.answerInput(QStringLiteral("pw;1"));
    form.useConnections();
    EXPECT_EQ(form.result(), int(mrOk));
    EXPECT_EQ(qtConnectionFor(form.ConnectionStr()).password, QStringLiteral("pw;1"));
    EXPECT_TRUE(form.userConnectionStr().isEmpty());
    // The password lives in the form's ConnectionStr() alone; using a pair writes nothing of it to
    // the settings.
    EXPECT_FALSE(settings.Text().contains(QStringLiteral("pw;1")));
}

TEST(ExternalConnections, theUserGetsThePairAndTheCopyRunsWithACountOfZeroTold)
{
    {
        TFreshInstance<TExternalConnectionRun> run(TExternalConnectionRun{
            [] {
                return std::optional<TExternalPair>(
                    TExternalPair{QStringLiteral("a"), QStringLiteral("b")});
            },
            [](const TExternalPair &pair) {
                // The chosen pedigree string must already be in UserDetails() when the second
                // function runs, since that is where the code behind it can find the pair.
                EXPECT_EQ(UserDetails().ExternalConnectionStr(), pair.pedigree);
            }});
        EXPECT_TRUE(UserDetails().getExternalConnection());
        EXPECT_EQ(UserDetails().ExternalUserConnectionStr(), QStringLiteral("b"));
    }
    // No pair stands for a cancelled choice. The second function is left empty because it must not
    // be reached.
    TFreshInstance<TExternalConnectionRun> cancelled(
        TExternalConnectionRun{[] { return std::optional<TExternalPair>(); }, {}});
    EXPECT_FALSE(UserDetails().getExternalConnection());
}

} // namespace

namespace {

// ---- settings upload ----

class WithUserSettings : public AdministrationTools
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the files made below depend on the folders it sets
        // up.
        AdministrationTools::SetUp();
        ASSERT_TRUE(fLibrary.isValid());
        fFormerLibrary = folders::libraryFolder();
        folders::setLibraryFolder(fLibrary.path());
        // Made once the test's folders are in place, so the files lie in them.
        fFiles = std::make_unique<TSettingsFiles>();
        // The attributes are built on fFiles, then become the shared instance, and only then load
        // their values.
        fAttributes = std::make_unique<TViewAttributes>(fFiles.get());
        fAttributesInPlace.emplace(*fAttributes);
        fAttributes->loadAttributes(true);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the former shared instance comes back first, then the attributes
        // go, then the files they point to.
        fAttributesInPlace.reset();
        fAttributes.reset();
        fFiles.reset();
        folders::setLibraryFolder(fFormerLibrary);
        AdministrationTools::TearDown();
    }
    TMemIniFile &user() { return fFiles->userSettings(); }
    // The copy has the file name of the user's settings but lies in the library folder.
    QString uploaded() const
    {
        return QDir(fLibrary.path())
            .filePath(QFileInfo(fFiles->userSettings().FileName()).fileName());
    }

    QTemporaryDir fLibrary;
    // The library folder is a setting of the whole process, so it has to be put back after the
    // test.
    QString fFormerLibrary;
    std::unique_ptr<TSettingsFiles> fFiles;
    std::unique_ptr<TViewAttributes> fAttributes;
    std::optional<TScopedInstance<TViewAttributes>> fAttributesInPlace;
};

class UserSettingsTools : public WithUserSettings
{
};

TEST_F(UserSettingsTools, leavesThePersonalSectionsOutAndReplacesAnEarlierCopy)
{
    // Puts an entry into the personal sections, so that their absence from the copy means they
    // were left out and not that they were empty.
    for (const QString &section : personalSettingsSections())
        ASSERT_TRUE(user().WriteString(section, QStringLiteral("Mine"), QStringLiteral("own")));
    ASSERT_TRUE(user().WriteString(
        QStringLiteral("Text"), QStringLiteral("Heading"), QStringLiteral("first")));
    ui().answerMessage(mrOk);
    admintools::uploadSettings(nullptr);
    // The heading changes between the two uploads; finding "second" in the copy shows that the
    // earlier one was replaced.
    ASSERT_TRUE(user().WriteString(
        QStringLiteral("Text"), QStringLiteral("Heading"), QStringLiteral("second")));
    ui().answerMessage(mrOk);
    admintools::uploadSettings(nullptr);

    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[1].instruction,
              QStringLiteral("Settings copied to:-\r\n") + folders::withSlash(fLibrary.path()));
    const TMemIniFile copy(uploaded());
    EXPECT_EQ(copy.ReadString(QStringLiteral("Text"), QStringLiteral("Heading"), QString()),
              QStringLiteral("second"));
    for (const QString &section : personalSettingsSections())
        EXPECT_FALSE(copy.SectionExists(section)) << section.toStdString();
    // Users on other accounts have to be able to read the copy.
    EXPECT_TRUE(QFileInfo(uploaded()).permissions() & QFile::ReadOther);
    // The administrator's own file keeps them.
    EXPECT_EQ(
        user().ReadString(personalSettingsSections().at(1), QStringLiteral("Mine"), QString()),
        QStringLiteral("own"));
}

TEST_F(UserSettingsTools, imposingKeepsTheUsersPersonalSections)
{
    {
        // Plays the uploaded copy, but with personal sections in it. So the test shows that they
        // are also skipped when settings are imposed, not just left out at the upload.
        TMemIniFile server(uploaded());
        for (const QString &section : personalSettingsSections())
            ASSERT_TRUE(
                server.WriteString(section, QStringLiteral("Seen"), QStringLiteral("admin's")));
        ASSERT_TRUE(server.WriteString(
            QStringLiteral("Text"), QStringLiteral("Heading"), QStringLiteral("Imposed")));
        ASSERT_TRUE(server.UpdateFile());
    }
    for (const QString &section : personalSettingsSections())
        ASSERT_TRUE(user().WriteString(section, QStringLiteral("Seen"), QStringLiteral("user's")));
    // Written to disk first, so that the imposing meets a user file that already has its own
    // entries.
    ASSERT_TRUE(user().UpdateFile());
    fAttributes->UpdateIniSettings(false);
    // Opened anew from the file, so the check covers what was written and not what is held in
    // memory.
    const TMemIniFile written(user().FileName());
    EXPECT_EQ(fAttributes->heading(), QStringLiteral("Imposed"));
    for (const QString &section : personalSettingsSections())
        EXPECT_EQ(written.ReadString(section, QStringLiteral("Seen"), QString()),
                  QStringLiteral("user's"))
            << section.toStdString();
}

TEST_F(UserSettingsTools, aFolderThatCannotBeWrittenIsTold)
{
    // A folder in the way of the file: no rename can replace it.
    ASSERT_TRUE(QDir().mkpath(uploaded()));
    ui().answerMessage(mrOk);
    admintools::uploadSettings(nullptr);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].icon, int(tiError));
    EXPECT_TRUE(ui().messages[0].instruction.endsWith(folders::withSlash(fLibrary.path())));
    // The instruction names the folder, and the content must not be empty, so that the user gets
    // more than the bare failure.
    EXPECT_FALSE(ui().messages[0].content.isEmpty());
}

TEST_F(UserSettingsTools, theSettingsDialogWorksOnFreshlyReadFilesAndIsWrittenBack)
{
    ASSERT_TRUE(user().WriteString(
        QStringLiteral("Text"), QStringLiteral("Heading"), QStringLiteral("Stored")));
    // Changed in memory alone. If the dialog finds "Stored", the values were read from the user's
    // settings again before it opened.
    fAttributes->setHeading(QStringLiteral("Not saved"));
    {
        TFreshInstance<admintools::TSettingsDialog> dialog(
            admintools::TSettingsDialog{[this](QWidget *) {
                EXPECT_EQ(fAttributes->heading(), QStringLiteral("Stored"));
                // The new heading is set on the shared attributes; writing it back after OK is the
                // tool's work, checked below.
                fAttributes->setHeading(QStringLiteral("Chosen"));
                return int(mrOk);
            }});
        admintools::editAttributes(nullptr);
    }
    EXPECT_EQ(user().ReadString(QStringLiteral("Text"), QStringLiteral("Heading"), QString()),
              QStringLiteral("Chosen"));
}

TEST_F(UserSettingsTools, theBatchFolderIsKeptInTheUserSettings)
{
    ui().answerFile(QStringLiteral("/data/families/"));
    QString folder;
    ASSERT_TRUE(admintools::chooseBatchFolder(nullptr, folder));
    EXPECT_EQ(folder, QStringLiteral("/data/families/"));
    // The caller gets the folder as answered, with its slash, while the settings keep it without
    // one.
    EXPECT_EQ(user().ReadString(
                  QStringLiteral("Batch directory=ies"), QStringLiteral("Orvane"), QString()),
              QStringLiteral("/data/families"));
    ui().answerFile(QString());
    // An empty answer is a cancelled choice. The stored folder stays and is where that second
    // choice started.
    EXPECT_FALSE(admintools::chooseBatchFolder(nullptr, folder));
    EXPECT_EQ(ui().files.back().folder, QStringLiteral("/data/families"));
}

} // namespace

namespace {

// ---- rights ----

struct RightsCase
{
    const char *name;
    // An initializer_list does not own its elements. They last here because kRightsCases is filled
    // directly from braces; a list taken from a temporary would dangle.
    std::initializer_list<int> bits;
    bool allowed;
};

void PrintTo(const RightsCase &c, std::ostream *os)
{
    *os << c.name;
}

// kAdministratorReply gives no right by itself and takes none away beside kAdministrator. The
// empty list stands for a user without a single bit.
const RightsCase kRightsCases[] = {
    {"administrator", {ICurrentUser::kAdministrator}, true},
    {"administratorWithBit4",
     {ICurrentUser::kAdministrator, ICurrentUser::kAdministratorReply},
     true},
    {"bit4Alone", {ICurrentUser::kAdministratorReply}, false},
    {"editor", {ICurrentUser::kEditor}, false},
    {"groupEditor", {ICurrentUser::kGroupEditor}, false},
    {"reader", {ICurrentUser::kReader}, false},
    {"nobody", {}, false},
};

class ToolRights : public AdministrationTools, public ::testing::WithParamInterface<RightsCase>
{
};

TEST_P(ToolRights, everyToolNeedsTheAdministratorsBitAndARefusalRunsNothing)
{
    const RightsCase &c = GetParam();
    // The row is filled by hand because a case may hold two bits or none.
    TUserRow row;
    row.userID = QStringLiteral("tester");
    for (int bit : c.bits)
        row.permissions.include(bit);
    UserDetails().fillFromLogOn(row);
    // hasToolRights() tells the refusal itself, so even this direct call needs an answer.
    if (!c.allowed)
        ui().answerMessage(mrOk);
    EXPECT_EQ(admintools::hasToolRights(), c.allowed);
    if (c.allowed)
        return;
    int statements = 0;
    // Counts the statements of the refused tools. It stays in place to the end of the test, so the
    // final 0 covers the whole loop.
    const TFreshInstance<TStatementRecorder> recording([&](const QString &, const QVariantList &) {
        ++statements;
        return true;
    });
    QString folder;
    const std::function<void()> tools[] = {
        [] { admintools::eraseFamily(nullptr); },
        [] { admintools::deleteRelationships(nullptr); },
        [] { admintools::compactDatabase(nullptr); },
        [] { admintools::uploadSettings(nullptr); },
        [] { admintools::editDiseaseLists(nullptr); },
        [] { admintools::editSymbolMeanings(nullptr); },
        [] { admintools::editAttributes(nullptr); },
        [] { admintools::editConnections(nullptr); },
        [] { admintools::copyPedigrees(nullptr); },
        [&] { EXPECT_FALSE(admintools::chooseBatchFolder(nullptr, folder)); },
    };
    for (const auto &tool : tools) {
        // Clears what the tool before left behind, so that the one message counted is this tool's
        // own.
        ui().reset();
        ui().answerMessage(mrOk);
        tool();
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("User administration"));
        EXPECT_EQ(ui().messages[0].instruction,
                  QStringLiteral("You do not have the rights for this operation."));
        // The refusal comes before a question, a file choice or a dialog could appear.
        EXPECT_TRUE(ui().inputs.empty() && ui().files.empty() && ui().modals.empty());
    }
    EXPECT_EQ(statements, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolRights, ::testing::ValuesIn(kRightsCases));

TEST_F(AdministrationTools, theDiseaseListEditorStoresAChangedDefault)
{
    const std::optional<QString> before =
        readDefaultDiseaseList(fModule->PedigreeDBConnection, QString());
    // In the first round OK is given with nothing touched, and the stored default must stay as it
    // was.
    ui().answerModal([&](QDialog &dialog) {
        auto &form = dynamic_cast<TDiseaseListForm &>(dialog);
        EXPECT_EQ(std::optional<QString>(form.DefaultDSL), before);
        return int(mrOk);
    });
    admintools::editDiseaseLists(nullptr);
    EXPECT_EQ(readDefaultDiseaseList(fModule->PedigreeDBConnection, QString()), before);

    ui().answerModal([](QDialog &dialog) {
        auto &form = dynamic_cast<TDiseaseListForm &>(dialog);
        form.DefaultDSL = QStringLiteral("Clinic's.dsl");
        // The form reports its choice in two fields, the name and this flag, and the test sets
        // both.
        form.DSLChanged = true;
        return int(mrOk);
    });
    admintools::editDiseaseLists(nullptr);
    EXPECT_EQ(readDefaultDiseaseList(fModule->PedigreeDBConnection, QString()),
              std::optional<QString>(QStringLiteral("Clinic's.dsl")));
}

TEST_F(ConnectionsDialog, aFailedWriteIsToldAndTheDialogStaysOpen)
{
    load();
    TConnectionsForm form(connections(), false, nullptr);
    form.DBCheckList->item(1)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(form.connectionsChanged);
    // The hook runs when the temporary file is written but not yet renamed. Removing that file
    // makes the rename fail, while the real file still has its old content.
    const TFreshInstance<TDBConnections::TBeforeRename> failing(
        [](const QString &temporary) { QFile::remove(temporary); });
    ui().answerMessage(mrOk);
    form.CloseBtnClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(ui().messages.size(), 1u);
    // The one message is the failure and not the notice about the restart, which belongs to a
    // successful write.
    EXPECT_NE(ui().messages[0].title, QStringLiteral("Editing database connections"));
    EXPECT_EQ(readFile(), fFormerFile);
}

} // namespace

namespace {

// ---- copying pedigrees over an external pair ----

class CopyPedigrees : public WithUserSettings
{
protected:
    void SetUp() override
    {
        WithUserSettings::SetUp();
        // Puts the real run in place, the one that asks through the dialog of external
        // connections.
        fRun.emplace(admintools::externalConnections());
        // The external database is the very file the module has open, so both sides hold the same
        // families.
        fExternal = jet(fModule->PedigreeDBConnection.database().databaseName());
        ASSERT_TRUE(user().WriteString(
            QString::fromLatin1(kExternalSection), QStringLiteral("Twin"), fExternal));
    }
    void TearDown() override
    {
        fCopyDialog.reset();
        fRun.reset();
        WithUserSettings::TearDown();
    }
    void choosePair()
    {
        // Queues the choice of the first stored pair, "Twin". One call serves one run of
        // copyPedigrees(), so it is repeated before the next.
        ui().answerModal([](QDialog &dialog) {
            auto &form = dynamic_cast<TExternalConnectionsForm &>(dialog);
            form.TitleList->setCurrentRow(0);
            // useConnections() sets the form's result, which is then handed back as the dialog's
            // answer.
            form.useConnections();
            return form.result();
        });
    }

    std::optional<TFreshInstance<TExternalConnectionRun>> fRun;
    // The copy dialog a test puts in place; none by default.
    std::optional<TFreshInstance<admintools::TPedigreeCopyDialog>> fCopyDialog;
    QString fExternal;
};

TEST_F(CopyPedigrees, theCopyDialogSeesThePairAndNothingToCopyIsTold)
{
    TDataConnection &external = fModule->ExternalPedigreeConnection;
    int shown = 0;
    int counted = 0;
    fCopyDialog.emplace(admintools::TPedigreeCopyDialog{[&] {
                                                            EXPECT_TRUE(external.Connected());
                                                            EXPECT_EQ(external.ConnectionString(),
                                                                      fExternal);
                                                            // The first run is told 0 families to copy and the
                                                            // second 3. With 0 the tool must tell so and not
                                                            // show the dialog.
                                                            return counted++ == 0 ? 0 : 3;
                                                        },
                                                        [&] { ++shown; }});
    choosePair();
    ui().answerMessage(mrOk);
    admintools::copyPedigrees(nullptr);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("External connection"));
    EXPECT_EQ(shown, 0);
    // The chosen string stays in UserDetails() even after a run that had nothing to copy.
    EXPECT_EQ(UserDetails().ExternalConnectionStr(), fExternal);

    choosePair();
    admintools::copyPedigrees(nullptr);
    EXPECT_EQ(shown, 1);
    // Still the one message of the first run: with families to copy, the dialog is shown in its
    // place.
    EXPECT_EQ(ui().messages.size(), 1u);
    // The external connection is given back as it was: closed, without a string.
    EXPECT_FALSE(external.Connected());
    EXPECT_TRUE(external.ConnectionString().isEmpty());
}

TEST_F(CopyPedigrees, withoutACopyDialogTheCountIsZeroAndCancelDoesNothing)
{
    // Cancelling the choice of a pair ends the tool without a word, unlike a count of zero, which
    // is told.
    ui().answerModal(mrCancel);
    admintools::copyPedigrees(nullptr);
    EXPECT_TRUE(ui().messages.empty());
    choosePair();
    ui().answerMessage(mrOk);
    admintools::copyPedigrees(nullptr);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("There are no pedigrees that can be copied -\r\nthe two databases "
                             "contain the same set of pedigrees."));
}

} // namespace

namespace {

TEST_F(ConnectionsDialog, theExternalLineAlsoChoosesTheQueryFileAndAnUntickedLineIsNotEdited)
{
    load();
    TConnectionsForm form(connections(), false, nullptr);
    form.DBCheckList->setCurrentRow(5);
    form.EditBtnClick(); // unticked: nothing is asked
    EXPECT_TRUE(ui().modals.empty());

    // Ticking the line makes it editable, so the same button now opens the dialog.
    form.DBCheckList->item(5)->setCheckState(Qt::Checked);
    ui().answerModal([](QDialog &dialog) {
        dynamic_cast<TConnectionStringForm &>(dialog).FileEdit->setText(
            QStringLiteral("/x/ext.mdb"));
        return int(mrOk);
    });
    // The button asks for the query file after the connection string, so both answers are queued
    // before the click.
    ui().answerFile(QStringLiteral("/x/queries.txt"));
    form.EditBtnClick();
    EXPECT_EQ(ui().files.at(0).title, QStringLiteral("SQL Queries for external database"));
    // The name of the query file goes into the settings, while the string is shown in the memo.
    EXPECT_EQ(settings().extDBQueryFileName(), QStringLiteral("/x/queries.txt"));
    EXPECT_TRUE(form.ConnectionMemo->toPlainText().contains(QStringLiteral("/x/ext.mdb")));
}

} // namespace

namespace {

TEST(ExternalConnections, aTitleWithoutAUserLineOffersNoUserEdit)
{
    TMemIniFile settings;
    const QString pedigree = QString::fromLatin1(kExternalSection);
    settings.WriteString(pedigree, QStringLiteral("One"), QStringLiteral("Data Source=/a/1.mdb"));
    // "Two" has no line in the user section, whereas "One" has a line in both.
    settings.WriteString(pedigree, QStringLiteral("Two"), QStringLiteral("Data Source=/a/2.mdb"));
    settings.WriteString(QString::fromLatin1(kExternalUserSection),
                         QStringLiteral("One"),
                         QStringLiteral("Data Source=/a/u1.mdb"));
    TExternalConnectionsForm form(settings);
    form.TitleList->setCurrentRow(0);
    EXPECT_TRUE(form.UserEditBtn->isEnabled());
    EXPECT_FALSE(form.IgnoreUserCheckBox->isChecked());
    // The user field must be emptied on the change of row, or the string of "One" would still
    // stand beside "Two".
    form.TitleList->setCurrentRow(1);
    EXPECT_TRUE(form.PedigreeEditBtn->isEnabled());
    EXPECT_FALSE(form.UserEditBtn->isEnabled());
    EXPECT_TRUE(form.UserEdit->text().isEmpty());
    // Row -1 clears the selection in Qt, so there is no pair left that the edit button could work
    // on.
    form.TitleList->setCurrentRow(-1);
    EXPECT_FALSE(form.PedigreeEditBtn->isEnabled());
    EXPECT_EQ(form.fCurIndex, -1);
}

} // namespace
