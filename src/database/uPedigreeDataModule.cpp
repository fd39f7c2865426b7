#include "database/uPedigreeDataModule.h"

#include "database/uAccessFunctions.h"
#include "database/uConnectionString.h"
#include "database/uDBConnections.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "model/uManifestations.h"

#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace {

TPedigreeDataModule *gDataModule = nullptr;

constexpr int kKeyLimit = 2147483647; // keys run from 0 to one below this

TRecordKeySource &keySource()
{
    static TRecordKeySource source;
    return source;
}

int drawDefaultKey()
{
    // Seeded once from the system's random source; no other code reseeds it.
    static QRandomGenerator generator(QRandomGenerator::system()->generate());
    return int(generator.bounded(kKeyLimit));
}

TConnectionStringPrompt &connectionStringPrompt()
{
    static TConnectionStringPrompt prompt;
    return prompt;
}

QString setUpText(const QString &label)
{
    return QStringLiteral("for the ") + label + QStringLiteral(" database");
}

} // namespace

// ---- TDataConnection ----

TDataConnection::TDataConnection(const QString &name)
    : fName(name)
    , fQtName(name)
{
    // A second data module in the process (tests) gets its own Qt names.
    for (int n = 2; QSqlDatabase::contains(fQtName); ++n)
        fQtName = name + QLatin1Char('-') + QString::number(n);
}

TDataConnection::~TDataConnection() = default;

void TDataConnection::setConnectionString(const QString &text)
{
    if (text == fConnectionString)
        return;
    Close();
    fConnectionString = text;
}

bool TDataConnection::Connected() const
{
    return fConnection && fConnection->database().isOpen();
}

void TDataConnection::Close()
{
    if (fConnection) {
        QSqlDatabase db = fConnection->database();
        if (db.isOpen())
            db.close();
    }
}

void TDataConnection::useDriver(const QString &driver)
{
    if (fConnection && fConnection->driverName() == driver)
        return;
    fConnection.reset();
    fConnection = std::make_unique<TDBConnection>(fQtName, driver);
}

TDBConnection &TDataConnection::connection()
{
    if (!fConnection)
        useDriver(QStringLiteral("QSQLITE"));
    return *fConnection;
}

QSqlDatabase TDataConnection::database() const
{
    return fConnection ? fConnection->database() : QSqlDatabase();
}

bool TDataConnection::Open()
{
    if (Connected())
        return true;
    const TQtConnectionSpec spec = qtConnectionFor(fConnectionString);
    if (!spec.isValid()) {
        connection().clearErrors();
        connection().addError(fName,
                              QStringLiteral("The connection string names no database that this "
                                             "program can open."));
        return false;
    }
    useDriver(spec.driver);
    QSqlDatabase db = fConnection->database();
    db.setDatabaseName(spec.databaseName);
    db.setHostName(spec.hostName);
    db.setPort(spec.port);
    db.setUserName(spec.userName);
    db.setPassword(spec.password);
    const bool embedded = spec.driver == QLatin1String("QSQLITE");
    db.setConnectOptions(
        embedded ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(accessSql::kBusyTimeoutMs)
                 : spec.connectOptions);
    fConnection->clearErrors();
    // An embedded database that is missing is a failure: opening it would make an empty one.
    if (embedded && !QFileInfo(spec.databaseName).isFile()) {
        fConnection->addError(
            fName,
            QStringLiteral("The database file \"%1\" does not exist.").arg(spec.databaseName));
        return false;
    }
    if (!db.open()) {
        fConnection->setLastError(db.lastError());
        return false;
    }
    if (embedded && !accessSql::prepareEmbeddedConnection(db)) {
        fConnection->addError(fName, QStringLiteral("The database functions could not be set up."));
        db.close();
        return false;
    }
    return true;
}

// ---- TPedigreeDataModule ----

TPedigreeDataModule::TPedigreeDataModule()
{
    if (!gDataModule)
        gDataModule = this;
}

TPedigreeDataModule::~TPedigreeDataModule()
{
    if (gDataModule == this)
        gDataModule = nullptr;
}

TPedigreeDataModule *PedigreeDataModule()
{
    return gDataModule;
}

QString TPedigreeDataModule::DBFilesDir()
{
    if (fDBFilesDir.isEmpty())
        fDBFilesDir = isOnNetworkDrive() ? folders::libraryFolder() : folders::commonDataFolder();
    return fDBFilesDir;
}

bool TPedigreeDataModule::openNamedConnection(TDataConnection &connection, const QString &label)
{
    fRunTimeConnStringSet = true;
    const bool reference = label == QLatin1String("SMSRef");
    const QString lookup = reference ? QStringLiteral("SMSData") : label;
    if (connection.Connected())
        return true;

    TDBConnections &list = DBConnections();
    bool toSave = false;
    // The list is saved on every way out once it was marked, so defaults just
    // made or a string just given are kept even when the opening fails.
    const auto finish = [&list, &toSave](bool result) {
        if (toSave)
            list.Save();
        return result;
    };
    try {
        if (!list.hasBeenLoaded)
            toSave = list.firstUse();

        const QString stored =
            list.Connections[std::size_t(list.connectionID(lookup))].connectionStr;
        if (!stored.isEmpty()) {
            QString text = stored;
            if (reference && text.toUpper().contains(QLatin1String(".MDB")))
                text.replace(
                    QLatin1String("smsData"), QLatin1String("smsRef"), Qt::CaseInsensitive);
            connection.setConnectionString(text);
        } else if (label == QLatin1String("UserDB")) {
            QString text = list.Connections[std::size_t(PedigreeDB)].connectionStr;
            const qsizetype at = text.indexOf(QLatin1String("PedigreeDatabase.mdb"));
            if (at >= 0)
                text.replace(at,
                             int(qstrlen("PedigreeDatabase.mdb")),
                             QStringLiteral("userPedigreeData.mdb"));
            connection.setConnectionString(text);
        } else if (label == QLatin1String("ExternalDB")) {
            return finish(false);
        } else {
            if (list.fileIsReadOnly())
                return finish(false);
            showMessageDialog(QStringLiteral("Lineacor"),
                              QStringLiteral("You need to set up the database connection\n\r")
                                  + setUpText(label) + QLatin1Char('.'),
                              QString(),
                              cbOK,
                              0,
                              tiInformation);
            const QString given = promptConnectionString(label, QString());
            if (given.isEmpty()) {
                connection.Close();
                return finish(false);
            }
            list.Connections[std::size_t(list.connectionID(lookup))].connectionStr = given;
            connection.setConnectionString(given);
            toSave = true;
        }

        if (!connection.Open())
            showDBErrors(connection.connection());

        if (!connection.Connected()) {
            if (list.fileIsReadOnly())
                return finish(false);
            const int answer = showMessageDialog(
                QStringLiteral("Opening the database"),
                QStringLiteral("The connection failed."),
                QStringLiteral("Do you want to set up the database connection\n\r")
                    + setUpText(label) + QLatin1Char('?'),
                cbYes | cbCancel,
                0,
                tiError);
            if (answer != mrYes)
                return finish(false);
            const QString given = promptConnectionString(label, QString());
            if (given.isEmpty())
                return finish(false);
            connection.setConnectionString(given);
            if (!connection.Open()) {
                showDBErrors(connection.connection());
                return finish(false);
            }
        }

        if (label == QLatin1String("PedigreeDB")) {
            Manifestations().setDefColourList(connection.connection());
            detectDBType(connection, pedigreeDBType);
            MySQLFormat = QStringLiteral("YYYY-MM-DD");
            LoadTestKinds();
        } else if (label == QLatin1String("UserDB")) {
            detectDBType(connection, userDataType);
        }
        return finish(true);
    } catch (const std::exception &error) {
        TDBConnection &pedigree = PedigreeDBConnection.connection();
        pedigree.clearErrors();
        pedigree.addError(QStringLiteral("Lineacor"), QString::fromStdString(error.what()));
        showDBErrors(pedigree);
        return finish(false);
    }
}

void TPedigreeDataModule::detectDBType(TDataConnection &connection, eDBTypes &kind)
{
    const QString text = connection.ConnectionString();
    if (text.contains(QLatin1String(".mdb"))) {
        kind = dbtMSAccess;
    } else if (text.contains(QLatin1String("SQLOLEDB"))
               || text.contains(QLatin1String("SQLNCLI"))) {
        kind = dbtSQLServer;
        fIsSQLServer = true;
        const std::optional<QVariant> version = runSQLServerStatement(
            PedigreeDBConnection,
            QStringLiteral("SELECT SERVERPROPERTY ('ProductVersion') AS  SQLversion"));
        if (version)
            fSQLVersion = version->toString().section(QLatin1Char('.'), 0, 0).toInt();
        setSQLServerDateFormat(PedigreeDBConnection);
    } else if (text.contains(QLatin1String("MySQL"))) {
        kind = dbtMySql;
        fIsSQLServer = false;
    }
}

QString TPedigreeDataModule::sqlServerDateFormatStatement(const QString &shortDateFormat)
{
    QString format = shortDateFormat;
    QChar separator = QLatin1Char('.');
    if (format.contains(QLatin1Char('/')))
        separator = QLatin1Char('/');
    else if (format.contains(QLatin1Char('-')))
        separator = QLatin1Char('-');
    QString letters = format.isEmpty() ? QString() : QString(format.at(0).toLower());
    for (int round = 0; round < 2; ++round) {
        const qsizetype at = format.indexOf(separator);
        if (at < 0 || at + 1 >= format.size())
            break;
        letters += format.at(at + 1).toLower();
        format[at] = QLatin1Char(' ');
    }
    return QStringLiteral("SET DATEFORMAT ") + letters + QStringLiteral("; ");
}

void TPedigreeDataModule::setSQLServerDateFormat(TDataConnection &connection)
{
    if (!fIsSQLServer)
        return;
    runSQLServerStatement(
        connection,
        sqlServerDateFormatStatement(QLocale::system().dateFormat(QLocale::ShortFormat)));
}

std::optional<QVariant> TPedigreeDataModule::runSQLServerStatement(TDataConnection &connection,
                                                                   const QString &sql)
{
    if (fStatementHook)
        return fStatementHook(sql);
    QSqlQuery query(connection.database());
    if (!query.exec(sql)) {
        connection.connection().setLastError(query.lastError());
        showDBErrors(connection.connection());
        return std::nullopt;
    }
    return query.next() ? query.value(0) : QVariant();
}

int TPedigreeDataModule::nextRecordID(const QString &FieldName, const QString &TableName)
{
    for (;;) {
        const int key = keySource() ? keySource()() : drawDefaultKey();
        QSqlQuery query(PedigreeDBConnection.database());
        const QString sql = QStringLiteral("SELECT ") + FieldName + QStringLiteral(" FROM ")
                            + TableName + QStringLiteral(" WHERE ") + FieldName + QLatin1Char('=')
                            + QString::number(key) + QStringLiteral(" ;");
        if (!query.exec(sql)) {
            PedigreeDBConnection.connection().setLastError(query.lastError());
            showDBErrors(PedigreeDBConnection.connection());
            throw TRecordKeyError(query.lastError().text().toStdString());
        }
        if (!query.next())
            return key;
    }
}

int TPedigreeDataModule::NewRecID(const QString &tableName, const QString &fieldName)
{
    return nextRecordID(fieldName, tableName);
}

bool TPedigreeDataModule::asBool(const QVariant &field)
{
    if (field.isNull())
        return false;
    if (field.typeId() == QMetaType::Bool)
        return field.toBool();
    bool ok = false;
    const qlonglong n = field.toLongLong(&ok);
    if (ok)
        return n != 0;
    const double d = field.toDouble(&ok);
    return ok && d != 0.0;
}

void TPedigreeDataModule::LoadTestKinds()
{
    QSqlQuery query(PedigreeDBConnection.database());
    if (!query.exec(QStringLiteral("SELECT TestDescription FROM TestKinds ORDER BY TestKindID;"))) {
        PedigreeDBConnection.connection().setLastError(query.lastError());
        showDBErrors(PedigreeDBConnection.connection());
        return;
    }
    while (query.next())
        TestKinds << query.value(0).toString();
}

TRecordKeySource setRecordKeySource(TRecordKeySource source)
{
    TRecordKeySource former = std::move(keySource());
    keySource() = std::move(source);
    return former;
}

TConnectionStringPrompt setConnectionStringPrompt(TConnectionStringPrompt prompt)
{
    TConnectionStringPrompt former = std::move(connectionStringPrompt());
    connectionStringPrompt() = std::move(prompt);
    return former;
}

QString promptConnectionString(const QString &label, const QString &startText)
{
    return connectionStringPrompt() ? connectionStringPrompt()(label, startText) : QString();
}
