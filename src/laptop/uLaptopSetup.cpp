#include "laptop/uLaptopSetup.h"

#include "database/uDBConnections.h"
#include "database/uLaptopFiles.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPasswordHash.h"
#include "foundation/uPlatformNames.h"
#include "foundation/uPresenter.h"
#include "foundation/uProcessWait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QSqlRecord>

#include <cstdio>

namespace {

const QString kTitle = QStringLiteral("Setup Laptop for Lineacor");
const QString kUsersSection = QStringLiteral("Database users");
const QString kUserKey = QStringLiteral("Lineacor");
const QString kRezuzKey = QStringLiteral("Rezuz");
const QString kNoRezuzID = QStringLiteral("none");
const QString kNetworkCst = QStringLiteral("Stirpex.cst");
const QString kDesktopEntry = QStringLiteral("Laptop Lineacor.desktop");
const QString kDBConnectionColumn = QStringLiteral("CheckInOutDBConnectionString");
const QString kUserConnectionColumn = QStringLiteral("CheckInOutUserConnectionString");
constexpr int kMaxNetworkLocation = 256;

/** A failure that ends the program: the set-up's own message with its closing footer. */
void tellClosingDown(const QString &instruction, const QString &content)
{
    showMessageDialog(kTitle,
                      instruction,
                      content,
                      cbOK,
                      0,
                      tiWarning,
                      nullptr,
                      QString(),
                      QString(),
                      QString(),
                      0,
                      QStringLiteral("Closing down."),
                      tfiError);
}

std::optional<QString> askID(const QString &instruction, const QString &content)
{
    TInputRequest request;
    request.title = QStringLiteral("Lineacor User ID");
    // The question has no line of its own for the content: it follows the instruction.
    request.instruction = instruction + QStringLiteral("\n\n") + content;
    request.initialText = QStringLiteral("?");
    request.footer = QStringLiteral("Local user ID information");
    return presenter().input(request);
}

enum class eEntryKind {
    ekProgram,    // a Windows program or library: brought under this platform's name, if any
    ekFile,       // a data file, brought under its own name
    ekPattern,    // every matching file of the source folder itself
    ekDatabase,   // a laptop database: never replaced, made empty when missing in both places
    ekConnections // the laptop's connections file: written when missing in both places
};

struct TFileEntry
{
    const char *name;
    eEntryKind kind;
};

// In the order they are brought: the launcher first, the connections file after the databases
// it names.
constexpr TFileEntry kFiles[] = {
    {"Famyra.exe", eEntryKind::ekProgram},
    {"RunLaptopQZ.exe", eEntryKind::ekProgram},
    {"Pedigree database.upd", eEntryKind::ekFile},
    {"PEDIGREEDATA.cmd", eEntryKind::ekFile},
    {"Schemafix.exe", eEntryKind::ekProgram},
    {"Stirpex.dll", eEntryKind::ekProgram},
    {"Stirpex.chm", eEntryKind::ekProgram},
    {"QZAddOns.dll", eEntryKind::ekProgram},
    {"*.pdf", eEntryKind::ekPattern},
    {"*.dsl", eEntryKind::ekPattern},
    {"*.swf", eEntryKind::ekPattern},
    {"extDiseaseList.xml", eEntryKind::ekFile},
    {"laptopPedigreeDB.mdb", eEntryKind::ekDatabase},
    {"laptopUserDB.mdb", eEntryKind::ekDatabase},
    {"Laptop.cst", eEntryKind::ekConnections},
    {"RunQZLaptop.exe", eEntryKind::ekProgram},
};

const QString kIbisFolder = QStringLiteral("Calculations/IBIS/");
// The outside calculator keeps its own name: the analysis options look for it by that name.
const QString kIbisProgram = QStringLiteral("RiskFileCalc.exe");

/**
 * Copies the source to a new file beside the target, gives it the source's modification time
 * and renames it over the target, so that a failure at any point leaves the old target whole
 * and the next run sees the two as equal only when the copy is complete.
 */
bool replaceFile(const QFileInfo &source, const QString &target)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    const QString temporary = target
                              + QStringLiteral(".%1.tmp").arg(
                                  QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    bool done = QFile::copy(source.absoluteFilePath(), temporary);
    if (done) {
        QFile copy(temporary);
        done = copy.open(QIODevice::ReadOnly)
               && copy.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
    }
    // POSIX rename replaces the target in one step; QFile::rename would refuse an existing one.
    done = done
           && std::rename(QFile::encodeName(temporary).constData(),
                          QFile::encodeName(target).constData())
                  == 0;
    if (!done)
        QFile::remove(temporary);
    return done;
}

/** The value quoted for the Exec key of a desktop entry. */
QString desktopExecQuoted(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The entry's own escaping comes on top of the quoting: a backslash is written twice.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

/** The field of the record whose name equals `name` without regard to case; -1 when none. */
int fieldIndex(const QSqlRecord &record, const QString &name)
{
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

/**
 * Inserts the values of the source row into the target table, column by column where the target
 * has a column of that name; `overrides` set columns (by the target's name) to values of their
 * own. The statement names only columns of the target, values bound.
 */
bool insertRow(TDataConnection &target,
               const QString &table,
               const QSqlRecord &row,
               const QList<QPair<QString, QVariant>> &overrides = {})
{
    const QSqlRecord columns = target.database().record(table);
    const TSqlDialect *dialect = target.dialect();
    QStringList names;
    QVariantList values;
    for (int i = 0; i < row.count(); ++i) {
        const int at = fieldIndex(columns, row.fieldName(i));
        if (at < 0)
            continue;
        const QString name = columns.fieldName(at);
        QVariant value = row.value(i);
        for (const auto &[column, replacement] : overrides) {
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                value = replacement;
        }
        names << dialect->quoted(name);
        values << value;
    }
    if (names.isEmpty())
        return false;
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(dialect->quoted(table),
                 names.join(QLatin1String(", ")),
                 QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", ")));
    return target.run(sql, values).ok();
}

} // namespace

const TLaptopSetup::TReferenceTable TLaptopSetup::kReferenceTables[11] = {
    {"Tests", "Name"},
    {"Ethnicities", "EthnicityDescription"},
    {"Manifestations", "Name"},
    {"ManifestationAnalyses", "ManifestationID"},
    {"GeneticMarkers", "MarkerName"},
    {"Symbols", "Description"},
    // A kind is its number: a new laptop lists the four kinds already, under its own names.
    {"TestKinds", "TestKindID"},
    {"SymbolNames", "SymbolName"},
    {"UserPedigreeActions", "Description"},
    {"UserPermissions", "Description"},
    {"UserRoles", "RoleDescription"},
};

TLaptopCommandLine readLaptopCommandLine(const QStringList &arguments, const QString &programFolder)
{
    TLaptopCommandLine line{programFolder, false};
    for (const QString &argument : arguments) {
        if (argument.left(2).compare(QLatin1String("qz"), Qt::CaseInsensitive) == 0) {
            line.networkLocation = argument.mid(2, kMaxNetworkLocation);
        } else if (argument == QLatin1String("-s")) {
            // What follows the quiet switch is not read.
            line.runQuietly = true;
            break;
        }
    }
    return line;
}

bool laptopIsOnline(const QString &networkLocation, const QString &laptopFolder)
{
    const QString network = folders::withSlash(networkLocation);
    return QFileInfo::exists(network + platformName(QStringLiteral("Famyra.exe")))
           && network != folders::withSlash(laptopFolder);
}

TLaptopSetup::TLaptopSetup(const TLaptopPlaces &places,
                           const TLaptopCommandLine &commandLine,
                           ILaptopSetupView &view)
    : fPlaces(places)
    , fCommandLine(commandLine)
    , fView(view)
{}

TLaptopSetup::~TLaptopSetup() = default;

QString TLaptopSetup::settingsPath() const
{
    return fPlaces.laptopFolder + TLaptopFiles::settingsFile;
}

eLaptopSetupEnd TLaptopSetup::run()
{
    fView.showStep(QStringLiteral("Checking Brevold network"));
    QDir().mkpath(fPlaces.laptopFolder);
    fView.showStep(QStringLiteral("Checking user IDs"));
    checkUserIDs();
    if (!laptopIsOnline(fCommandLine.networkLocation, fPlaces.laptopFolder)) {
        tellClosingDown(QStringLiteral("You are not connected to your local network"),
                        QStringLiteral("Please connect to the network to proceed."));
        return eLaptopSetupEnd::lsEndProgram;
    }
    fView.showStep(QStringLiteral("Checking files"));
    if (const eLaptopSetupEnd end = findConnectionsFile(); end != eLaptopSetupEnd::lsCompleted)
        return end;
    copyProgramFiles();
    runDatabaseUpdater();
    if (copyLaptopUser() != eLaptopSetupEnd::lsCompleted
        || updateDataTables() != eLaptopSetupEnd::lsCompleted)
        return eLaptopSetupEnd::lsStopped;
    createShortcut();
    return eLaptopSetupEnd::lsCompleted;
}

void TLaptopSetup::checkUserIDs()
{
    fTypedPassword.reset();
    TMemIniFile ini(settingsPath());
    QZUserID = ini.ReadString(kUsersSection, kUserKey, QString());
    if (QZUserID.isEmpty()) {
        const std::optional<QString> typed =
            askID(QStringLiteral("Please enter the Lineacor ID for the user of this laptop."),
                  QStringLiteral("The details about this user will be entered into the Pedigree "
                                 "database on the laptop."));
        if (!typed || typed->isEmpty())
            return;
        // Whoever sets up the laptop proves to be that user before the user's row and password
        // hash come to the laptop.
        const std::optional<QString> password = fView.askPassword(*typed);
        if (!password)
            return;
        QZUserID = *typed;
        fTypedPassword = password;
    }
    RezuzUserID = ini.ReadString(kUsersSection, kRezuzKey, QString());
    if (RezuzUserID.isEmpty()) {
        const std::optional<QString> typed =
            askID(QStringLiteral("Please enter the Rezuz ID for the user of this laptop."),
                  QStringLiteral("This Rezuz user ID will be used to obtain the clinic information "
                                 "from Rezuz. Leave it empty if the clinic has no Rezuz ID."));
        if (!typed)
            return;
        // A clinic without Rezuz answers with nothing (or leaves the placeholder); that answer
        // is kept as "none", or every later set-up would ask again.
        const QString answer = typed->trimmed();
        RezuzUserID = answer.isEmpty() || answer == QLatin1String("?") ? kNoRezuzID : answer;
    }
    // A typed id is stored once its password matched.
    ini.WriteString(kUsersSection, kUserKey, fTypedPassword ? QString() : QZUserID);
    ini.WriteString(kUsersSection, kRezuzKey, RezuzUserID);
    ini.WriteString(QStringLiteral("Network"),
                    QStringLiteral("Network folder"),
                    folders::withSlash(fPlaces.programFolder));
    QString reason;
    fSettingsWritten = saveLaptopSettings(ini, settingsPath(), &reason);
    if (!fSettingsWritten)
        showMessageDialog(kTitle,
                          QStringLiteral("The laptop settings file cannot be written."),
                          reason,
                          cbOK,
                          0,
                          tiWarning);
}

void TLaptopSetup::storeTypedUserID()
{
    if (!fSettingsWritten)
        return;
    TMemIniFile ini(settingsPath());
    ini.WriteString(kUsersSection, kUserKey, QZUserID);
    QString reason;
    if (!saveLaptopSettings(ini, settingsPath(), &reason))
        showMessageDialog(kTitle,
                          QStringLiteral("The laptop settings file cannot be written."),
                          reason,
                          cbOK,
                          0,
                          tiWarning);
}

eLaptopSetupEnd TLaptopSetup::findConnectionsFile()
{
    DBFilesDir = fPlaces.commonDataFolder;
    for (const QString &folder :
         {fPlaces.sourceFolder, fPlaces.programFolder, fPlaces.commonDataFolder}) {
        if (QFileInfo::exists(folder + kNetworkCst)) {
            DBFilesDir = folder;
            break;
        }
    }
    const QString file = DBFilesDir + kNetworkCst;
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly)) {
        showMessageDialog(kTitle, probe.errorString(), file, cbOK, 0, tiError);
        return eLaptopSetupEnd::lsStopped;
    }
    probe.close();
    // The one reader of the main library: the same plain form, and the cipher deciphered in
    // memory only.
    TDBConnections connections;
    connections.cstFile = file;
    QString reason;
    try {
        connections.LoadFromFile(false);
    } catch (const TConnectionsFileError &error) {
        reason = QString::fromStdString(error.what());
    }
    pedigreeConnection = connections.Connections[PedigreeDB].connectionStr;
    if (pedigreeConnection.isEmpty()) {
        tellClosingDown(QStringLiteral("There is no connection to the pedigree database"),
                        QStringLiteral("Is this program in the correct folder? It should "
                                       "contain the Lineacor files.")
                            + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
        return eLaptopSetupEnd::lsEndProgram;
    }
    return eLaptopSetupEnd::lsCompleted;
}

void TLaptopSetup::copyProgramFiles()
{
    fView.showStep(QStringLiteral("Checking files"));
    QStringList failed;
    for (const TFileEntry &entry : kFiles) {
        const QString name = QString::fromLatin1(entry.name);
        switch (entry.kind) {
        case eEntryKind::ekProgram:
            // Windows starters have no counterpart here and leave the list.
            if (const QString here = platformName(name); !here.isEmpty())
                copyEntry(here, false, failed);
            break;
        case eEntryKind::ekFile:
            copyEntry(name, false, failed);
            break;
        case eEntryKind::ekPattern: {
            const QStringList matches =
                QDir(fPlaces.sourceFolder).entryList({name}, QDir::Files, QDir::Name);
            for (const QString &match : matches)
                copyFileIfNeeded(match, false, failed);
            break;
        }
        case eEntryKind::ekDatabase:
            copyFileIfNeeded(name, true, failed);
            makeMissingDatabase(name, failed);
            break;
        case eEntryKind::ekConnections:
            copyFileIfNeeded(name, false, failed);
            if (!QFileInfo::exists(fPlaces.laptopFolder + name))
                writeLaptopConnections(failed);
            break;
        }
    }
    if (QFileInfo(fPlaces.sourceFolder + kIbisFolder).isDir()) {
        QDir().mkpath(fPlaces.laptopFolder + kIbisFolder);
        copyFileIfNeeded(kIbisFolder + kIbisProgram, false, failed);
    }
    fView.showItem(QString());
    if (!failed.isEmpty())
        showMessageDialog(kTitle,
                          QStringLiteral("Some files could not be brought to the laptop."),
                          QStringLiteral("The laptop keeps its former copies of:\n")
                              + failed.join(QLatin1Char('\n')),
                          cbOK,
                          0,
                          tiWarning);
}

void TLaptopSetup::copyEntry(const QString &name, bool keepExisting, QStringList &failed)
{
    const QString source = fPlaces.sourceFolder + name;
    if (!QFileInfo(source).isDir()) {
        copyFileIfNeeded(name, keepExisting, failed);
        return;
    }
    // A help folder stands where Windows has one help file: its files follow the same rules.
    QDirIterator files(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList names;
    while (files.hasNext())
        names << name + QLatin1Char('/') + QDir(source).relativeFilePath(files.next());
    names.sort();
    for (const QString &file : std::as_const(names))
        copyFileIfNeeded(file, keepExisting, failed);
}

void TLaptopSetup::copyFileIfNeeded(const QString &name, bool keepExisting, QStringList &failed)
{
    fView.showItem(name + QStringLiteral("..."));
    const QFileInfo source(fPlaces.sourceFolder + name);
    const QString target = fPlaces.laptopFolder + name;
    const QFileInfo existing(target);
    // A file the network lacks stays on the laptop as it is.
    if (!source.isFile())
        return;
    if (existing.exists() && (keepExisting || existing.lastModified() == source.lastModified()))
        return;
    if (!replaceFile(source, target))
        failed << name;
}

void TLaptopSetup::makeMissingDatabase(const QString &name, QStringList &failed)
{
    const QString file = fPlaces.laptopFolder + name;
    if (QFileInfo::exists(file))
        return;
    const eSchemaDatabase database =
        name == TLaptopFiles::pedigreeDB ? eSchemaDatabase::sdPedigree : eSchemaDatabase::sdUser;
    QString error;
    if (!createEmbeddedDatabase(file, database, &error))
        failed << name + QStringLiteral(": ") + error;
}

void TLaptopSetup::writeLaptopConnections(QStringList &failed)
{
    TDBConnections connections;
    connections.cstFile = fPlaces.laptopFolder + TLaptopFiles::connectionsFile;
    connections.Connections[PedigreeDB].connectionStr =
        laptopConnectionString(fPlaces.laptopFolder, TLaptopFiles::pedigreeDB);
    connections.Connections[userDB].connectionStr =
        laptopConnectionString(fPlaces.laptopFolder, TLaptopFiles::userDB);
    // Save tells the user itself when the file cannot be written.
    if (!connections.Save())
        failed << TLaptopFiles::connectionsFile;
}

void TLaptopSetup::runDatabaseUpdater()
{
    fView.showStep(QStringLiteral("Checking database versions"));
    fView.showItem(QStringLiteral("............"));
    QProcess updater;
    updater.setProgram(fPlaces.laptopFolder + platformName(QStringLiteral("Schemafix.exe")));
    updater.setArguments({QStringLiteral("-f"), QStringLiteral("-s")});
    updater.setWorkingDirectory(fPlaces.sourceFolder);
    updater.start();
    // No time limit: the updater may have whole databases to bring up to date.
    if (updater.waitForStarted()) {
        while (!finishedWithin(updater, 1000)) {
        }
    }
    QFile::remove(fPlaces.laptopFolder + QStringLiteral("PEDIGREEDATA.cmd"));
}

bool TLaptopSetup::openBoth()
{
    const auto open = [](std::unique_ptr<TDataConnection> &connection,
                         const QString &name,
                         const QString &text,
                         const QString &context) {
        if (!connection) {
            connection = std::make_unique<TDataConnection>(name);
            connection->setConnectionString(text);
        }
        if (connection->Connected() || connection->Open())
            return true;
        showDBErrors(connection->connection(), context);
        return false;
    };
    return open(fNetwork,
                QStringLiteral("portavelNetworkDB"),
                pedigreeConnection,
                QStringLiteral("Opening the network pedigree database"))
           && open(fLaptop,
                   QStringLiteral("portavelLaptopDB"),
                   laptopConnectionString(fPlaces.laptopFolder, TLaptopFiles::pedigreeDB),
                   QStringLiteral("Opening the laptop pedigree database"));
}

bool TLaptopSetup::typedPasswordMatches(const QString &storedPassword)
{
    return fTypedPassword && passwords::verifyPassword(*fTypedPassword, storedPassword);
}

eLaptopSetupEnd TLaptopSetup::copyLaptopUser()
{
    fView.showStep(QStringLiteral("Checking laptop user"));
    if (QZUserID.isEmpty())
        return eLaptopSetupEnd::lsCompleted;
    if (!openBoth())
        return eLaptopSetupEnd::lsStopped;
    const QString users = QStringLiteral("Users");
    TStatementResult network =
        fNetwork->run(QStringLiteral("SELECT * FROM Users WHERE UserID = ?"), {QZUserID});
    if (!network) {
        showDBErrors(fNetwork->connection(), QStringLiteral("Reading the laptop user"));
        return eLaptopSetupEnd::lsCompleted;
    }
    QList<QSqlRecord> rows;
    while (network.query.next())
        rows << network.query.record();
    network.query.finish();

    if (fTypedPassword) {
        const bool matches =
            rows.size() == 1
            && typedPasswordMatches(rows.front().value(QStringLiteral("Password")).toString());
        if (!matches) {
            showMessageDialog(kTitle,
                              QStringLiteral("The user ID and password do not match."),
                              QStringLiteral("The details of ") + QZUserID
                                  + QStringLiteral(" are not copied to the laptop."),
                              cbOK,
                              0,
                              tiWarning);
            QZUserID.clear();
            fTypedPassword.reset();
            return eLaptopSetupEnd::lsCompleted;
        }
        storeTypedUserID();
    }

    const QString laptopDB = laptopConnectionString(fPlaces.laptopFolder, TLaptopFiles::pedigreeDB);
    const QString laptopUserDB = laptopConnectionString(fPlaces.laptopFolder, TLaptopFiles::userDB);
    std::optional<QString> laptopID;
    if (TStatementResult laptop = fLaptop->run(QStringLiteral("SELECT UserID FROM Users"))) {
        while (laptop.query.next() && !laptopID) {
            const QString id = laptop.query.value(0).toString();
            if (id.compare(QZUserID, Qt::CaseInsensitive) == 0)
                laptopID = id;
        }
    }
    bool written = true;
    if (!laptopID) {
        for (const QSqlRecord &row : std::as_const(rows)) {
            if (insertRow(
                    *fLaptop,
                    users,
                    row,
                    {{kDBConnectionColumn, laptopDB}, {kUserConnectionColumn, laptopUserDB}})) {
                laptopID = laptopID.value_or(row.value(QStringLiteral("UserID")).toString());
            } else {
                written = false;
            }
        }
    }
    if (rows.size() == 1) {
        const QSqlRecord &row = rows.front();
        // The password may have changed on the network since the laptop got the row.
        if (laptopID)
            written = fLaptop
                          ->run(QStringLiteral("UPDATE Users SET Password = ? WHERE UserID = ?"),
                                {row.value(QStringLiteral("Password")), *laptopID})
                          .ok()
                      && written;
        if (!fNetwork->run(QStringLiteral("UPDATE Users SET %1 = ?, %2 = ? WHERE UserID = ?")
                               .arg(kDBConnectionColumn, kUserConnectionColumn),
                           {laptopDB, laptopUserDB, row.value(QStringLiteral("UserID"))}))
            showDBErrors(fNetwork->connection(), QStringLiteral("Pointing the user at the laptop"));
    }
    if (!written)
        showDBErrors(fLaptop->connection(), QStringLiteral("Copying the laptop user"));
    return eLaptopSetupEnd::lsCompleted;
}

eLaptopSetupEnd TLaptopSetup::updateDataTables()
{
    fView.showStep(QStringLiteral("Updating data tables..."));
    if (!openBoth())
        return eLaptopSetupEnd::lsStopped;
    for (const TReferenceTable &table : kReferenceTables) {
        const QString name = QString::fromLatin1(table.table);
        fView.showItem(name + QStringLiteral(" ..."));
        QString error;
        const int failed = appendMissingRows(table, &error);
        if (failed == 0 && error.isEmpty())
            continue;
        showMessageDialog(
            QString(),
            QStringLiteral("Error updating table ") + name + QStringLiteral(" in Laptop DB"),
            error.isEmpty() ? QStringLiteral("%1 row(s) could not be added.").arg(failed) : error,
            cbOK);
    }
    fView.showItem(QString());
    return eLaptopSetupEnd::lsCompleted;
}

int TLaptopSetup::appendMissingRows(const TReferenceTable &table, QString *error)
{
    const QString name = QString::fromLatin1(table.table);
    const QString key = QString::fromLatin1(table.key);
    const auto selectText = [&](const TDataConnection &connection, const QString &columns) {
        const TSqlDialect *dialect = connection.dialect();
        return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(columns, dialect->quoted(name), dialect->quoted(key));
    };
    // Keys differing only in case name the same row: the laptop keeps its own spelling.
    QSet<QString> present;
    TStatementResult laptop = fLaptop->run(selectText(*fLaptop, fLaptop->dialect()->quoted(key)));
    if (!laptop) {
        *error = laptop.error.text();
        return 0;
    }
    while (laptop.query.next())
        present.insert(laptop.query.value(0).toString().toUpper());
    laptop.query.finish();

    TStatementResult network =
        fNetwork->run(selectText(*fNetwork, QStringLiteral("*")), {}, eStatementUse::suForwardOnly);
    if (!network) {
        *error = network.error.text();
        return 0;
    }
    int failed = 0;
    while (network.query.next()) {
        const QSqlRecord row = network.query.record();
        const QString rowKey = row.value(key).toString().toUpper();
        if (present.contains(rowKey))
            continue;
        // A row the laptop refuses is skipped; the rest of the table still comes.
        if (insertRow(*fLaptop, name, row))
            present.insert(rowKey);
        else
            ++failed;
    }
    return failed;
}

void TLaptopSetup::createShortcut()
{
    fView.showStep(QStringLiteral("Creating shortcut"));
    const QString entry = fPlaces.desktopFolder + kDesktopEntry;
    if (QFileInfo::exists(entry))
        return;
    const QString launcher = fPlaces.laptopFolder + platformName(QStringLiteral("Famyra.exe"));
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Laptop Lineacor\n"
                                        "Exec=%1\n"
                                        "Path=%2\n"
                                        "Terminal=false\n")
                             .arg(desktopExecQuoted(launcher), fPlaces.laptopFolder);
    QDir().mkpath(fPlaces.desktopFolder);
    QSaveFile file(entry);
    // Desktops start only entries that may be run.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther)
        || !file.commit()) {
        showMessageDialog(kTitle,
                          QStringLiteral("The desktop entry cannot be written."),
                          file.errorString(),
                          cbOK,
                          0,
                          tiWarning);
    }
}
