/*
 * Keeps the errors of a named database connection and decides whether, and how, the user hears of
 * them. A failing call starts the list with setLastError and may extend it with addError.
 * showDBErrors then drops the errors told elsewhere, offers the first one left to a standing hold,
 * and asks whether the open edit has already reported, before it shows a dialog for each. Holds
 * and edits are counted on the connection, so each beginning needs its matching end.
 */
#include "foundation/uDBErrors.h"

#include "foundation/uMessageDialog.h"

#include <QSqlError>

#include <utility>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// An ODBC "database name" may be a whole connection string, password included.
bool looksLikeConnectionString(const QString &text)
{
    return text.contains(QLatin1Char('=')) || text.contains(QLatin1Char(';'));
}

} // namespace

TDBConnection::TDBConnection(const QString &name, const QString &driver, bool fileDatabase)
    : fName(name)
    , fDriver(driver)
    , fFileDatabase(fileDatabase)
{
    QSqlDatabase::addDatabase(driver, name);
}

TDBConnection::~TDBConnection()
{
    {
        // The handle lives in its own block because Qt requires that no QSqlDatabase copy is left
        // when removeDatabase runs. The false argument keeps the lookup from opening a closed
        // connection.
        QSqlDatabase db = QSqlDatabase::database(fName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(fName);
}

QSqlDatabase TDBConnection::database() const
{
    return QSqlDatabase::database(fName, false);
}

std::optional<QString> TDBConnection::dataSource() const
{
    const QSqlDatabase db = database();
    const QString databaseName = db.databaseName();
    if (fFileDatabase)
        return databaseName.isEmpty() ? std::nullopt : std::optional<QString>(databaseName);
    const QString host = db.hostName();
    // Host "srv" with database "ped" shows "srv/ped"; a name holding "=" or ";" is dropped, which
    // leaves "srv" alone.
    const QString shownName = looksLikeConnectionString(databaseName) ? QString() : databaseName;
    if (host.isEmpty() && shownName.isEmpty())
        return std::nullopt;
    if (host.isEmpty())
        return shownName;
    if (shownName.isEmpty())
        return host;
    return host + QLatin1Char('/') + shownName;
}

void TDBConnection::addError(const QString &source, const QString &description)
{
    fErrors.append({source, description});
}

void TDBConnection::setLastError(const QSqlError &error, const QString &source)
{
    fErrors.clear();
    // A statement on a connection that is not open fails without a word from the driver; the
    // report says what failed all the same.
    QString description = error.text();
    if (description.trimmed().isEmpty())
        description = database().isOpen()
                          ? QStringLiteral("The database refused the call without giving a reason.")
                          : QStringLiteral("The connection to the database is closed or was lost.");
    addError(source.isEmpty() ? fDriver : source, description);
}

void TDBConnection::editEnded()
{
    // A surplus end leaves the count at 0. Only the outermost end clears the flag, so a nested
    // edit cannot cause a second report within the outer one.
    fEditsOpen = fEditsOpen > 0 ? fEditsOpen - 1 : 0;
    if (fEditsOpen == 0)
        fEditReported = false;
}

void TDBConnection::addToldDescription(const QString &description)
{
    if (!fTold.contains(description))
        fTold.append(description);
}

bool TDBConnection::holdReport(const TDBError &error) const
{
    if (fReportsHeld == 0)
        return false;
    // Later errors are swallowed too: they return true without replacing the first.
    if (!fHeldReport)
        fHeldReport = error;
    return true;
}

// The outer hold's report is set aside so that this one starts empty. Holds on one connection must
// end in reverse order, and the connection must outlive them.
THeldDBReports::THeldDBReports(TDBConnection &connection)
    : fConnection(connection)
    , fOuter(std::exchange(connection.fHeldReport, std::nullopt))
{
    ++fConnection.fReportsHeld;
}

THeldDBReports::~THeldDBReports()
{
    --fConnection.fReportsHeld;
    // What this hold caught is dropped here, so read first() or reason() before it ends.
    fConnection.fHeldReport = std::move(fOuter);
}

QString THeldDBReports::reason(const QString &fallback) const
{
    return first() ? first()->description : fallback;
}

bool TDBConnection::takesReport() const
{
    if (fEditsOpen == 0)
        return true;
    // Asking uses up the edit's one report: the first call returns true and sets the flag, later
    // ones return false. Call it only when about to show something.
    return !std::exchange(fEditReported, true);
}

void showDBErrors(const TDBConnection &Connection, const QString &Context, bool TryAgain)
{
    try {
        // Copied first: a message loop running under the dialog may start another call on the
        // same connection.
        QList<TDBError> errors = Connection.errors();
        errors.removeIf([&Connection](const TDBError &error) { return Connection.isTold(error); });
        // This comes before takesReport, so that a held error does not use up the report of the
        // open edit.
        if (!errors.isEmpty() && Connection.holdReport(errors.first()))
            return;
        if (errors.isEmpty() || !Connection.takesReport())
            return;
        const std::optional<QString> source = Connection.dataSource();
        const QString instruction = source ? QStringLiteral("An error occurred ")
                                                 + QStringLiteral("in the ") + *source
                                                 + QStringLiteral(" database") + kLineBreak
                                           : QStringLiteral("An error occurred ");
        const QString title = Connection.name() + QLatin1Char(' ') + Context;
        // The edit was asked once for the whole list, so all errors of this call are shown, not
        // just the first.
        for (const TDBError &error : errors) {
            QString content = QStringLiteral("Source: ") + error.source + kLineBreak
                              + QStringLiteral("Error: ") + error.description;
            if (TryAgain)
                content += kLineBreak + QStringLiteral("The program will try again once.");
            showMessageDialog(title, instruction, content, cbOK, 0, tiError);
        }
    } catch (...) {
        // A report about a failure must not become a second failure of its caller.
    }
}
