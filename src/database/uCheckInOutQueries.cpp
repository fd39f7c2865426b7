/*
 * Builds the SQL for the check-in and check-out lists, runs it on the connection it is handed and
 * turns the rows into plain texts and structs. The functions that run a statement return an empty
 * optional when it fails, so an empty list means that nothing was found. Central families pass a
 * group check before their state is read, and the two verdict functions then decide from that
 * state alone, without a database. Clinic appointments go from a date bound through the statement
 * to rows, then to a tree whose node texts are later cut apart again to get the pedigree number.
 */
#include "database/uCheckInOutQueries.h"

#include "database/interfaces.h"
#include "database/uFamilyAccess.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDateDisplay.h"

#include <QSqlRecord>
#include <QTimeZone>

namespace checkinout {

namespace {

const QString kQuote = QStringLiteral("\"");

/** The family of the row: number, check-out mark and either kind of lock. */
TCentralFamily familyOfRow(const QSqlQuery &query)
{
    // The query must stand on a row selected with `kFamilyColumns`. Values are fetched by column
    // name, so the order of the columns is free but their names are not.
    const QSqlRecord record = query.record();
    TCentralFamily family;
    family.number = stringFromField(record.value(QStringLiteral("userPedigreeID")));
    family.checkedOut = intFromField(record.value(QStringLiteral("CheckedOut")), 0);
    family.checkedOutBy = stringFromField(record.value(QStringLiteral("CheckedOutBy")));
    // Either lock is enough; the timed one is judged from its flag and its time stamp together.
    family.locked = intFromField(record.value(QStringLiteral("isLocked")), 0) != 0
                    || isLockLive(intFromField(record.value(QStringLiteral("IsInUse")), 0),
                                  record.value(QStringLiteral("LockDateTime")));
    return family;
}

// Shared by both central look-ups, which append their WHERE directly, hence the trailing space.
// `familyOfRow` and `userMayOpen` read these columns by name, so one dropped here is missed there.
const QString kFamilyColumns = QStringLiteral(
    "SELECT userPedigreeID, PedigreeName, CheckedOut, CheckedOutBy, isLocked, IsInUse, "
    "LockDateTime, GroupMembership FROM Pedigrees ");

/** Whether the logged-on user may open the family of the row, as the window asks it. */
bool userMayOpen(const QSqlQuery &query)
{
    return userMaySeeGroups(query.record().value(QStringLiteral("GroupMembership")));
}

} // namespace

QString checkedOutStatement()
{
    // `checkedOutEntries` reads the number as column 0 and the date as column 2, so the order of
    // this list matters.
    return QStringLiteral("SELECT userPedigreeID, PedigreeName, CheckedOutDate FROM Pedigrees "
                          "WHERE CheckedOut=2 ORDER BY userPedigreeID;");
}

QString overdueStatement()
{
    // The comparison is strict: a copy stamped exactly at the bound is not overdue, nor is one
    // without a date, since a comparison with NULL is not true.
    return QStringLiteral("SELECT userPedigreeID, PedigreeName FROM Pedigrees "
                          "WHERE (CheckedOut=2) AND (CheckedOutDate < ?) "
                          "ORDER BY userPedigreeID;");
}

QString accessOverdueStatement(const QDate &bound)
{
    // The day is written into the text and nothing is bound; 5 March 2024 gives
    // "DateSerial(2024,3,5)".
    return QStringLiteral("SELECT userPedigreeID, PedigreeName FROM Pedigrees ")
           + QStringLiteral("WHERE (CheckedOut=2) AND ")
           + QStringLiteral(" (CheckedOutDate < DateSerial(") + QString::number(bound.year())
           + QLatin1Char(',') + QString::number(bound.month()) + QLatin1Char(',')
           + QString::number(bound.day()) + QStringLiteral(")) ")
           + QStringLiteral("ORDER BY userPedigreeID;");
}

QString overdueBound(const QDateTime &now)
{
    // Days are taken from the calendar date and midnight is set afterwards, so a change to summer
    // time cannot shift the bound by an hour. At 14:30 on 15 March the bound is 00:00 on 8 March:
    // a copy taken late on 7 March is overdue, one taken on 8 March is not.
    const QDate day = now.toLocalTime().date().addDays(-kOverdueDays);
    return lockTimeText(QDateTime(day, QTime(0, 0)));
}

std::optional<QStringList> checkedOutEntries(TDataConnection &laptop)
{
    TStatementResult result = laptop.run(checkedOutStatement());
    if (!result)
        return std::nullopt;
    QStringList entries;
    while (result.query.next()) {
        const QVariant stamped = result.query.value(2);
        const QDateTime when = lockTimeFromField(stamped);
        // A stamp that cannot be read as a time is shown as stored, so the family still appears in
        // the list.
        const QString date =
            when.isValid() ? shownDateTimeText(when.toLocalTime()) : stringFromField(stamped);
        entries << QLatin1Char('[') + date + QStringLiteral("] ")
                       + stringFromField(result.query.value(0));
    }
    return entries;
}

std::optional<bool> hasOverduePedigrees(TDataConnection &laptop, const QDateTime &now)
{
    TStatementResult result = laptop.run(overdueStatement(), {overdueBound(now)});
    if (!result)
        return std::nullopt;
    // One row settles the question, so the rest are not read.
    return result.query.next();
}

std::optional<QStringList> externalOnlyNumbers(TDataConnection &laptop, TDataConnection &central)
{
    // NULL needs its own test: "CheckedOut<>2" is not true for NULL and would drop those families.
    TStatementResult laptopRows =
        laptop.run(QStringLiteral("SELECT userPedigreeID, PedigreeName FROM Pedigrees "
                                  "WHERE (CheckedOut IS NULL) OR (CheckedOut<>2) "
                                  "ORDER BY userPedigreeID;"));
    if (!laptopRows)
        return std::nullopt;
    QStringList numbers;
    while (laptopRows.query.next()) {
        const QString number = stringFromField(laptopRows.query.value(0));
        TStatementResult centralRow =
            central.run(QStringLiteral("SELECT userPedigreeID, PedigreeName FROM Pedigrees "
                                       "WHERE userPedigreeID=?;"),
                        {number});
        // A failed look-up must not pass for an absent family, so both the success and the missing
        // row are tested.
        if (centralRow && !centralRow.query.next())
            numbers << number;
    }
    return numbers;
}

QString likePrefix(const QString &prefix)
{
    // "A_1" becomes "A!_1%", and an empty prefix becomes "%", which matches every number that is
    // not NULL. The escape sign must stay the one named in the ESCAPE clause of
    // `familiesStartingWith`.
    QString pattern;
    pattern.reserve(prefix.size() + 1);
    for (const QChar c : prefix) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('!');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

std::optional<std::vector<TCentralFamily>> familiesStartingWith(TDataConnection &central,
                                                                const QString &prefix)
{
    TStatementResult result =
        central.run(kFamilyColumns
                        + QStringLiteral("WHERE userPedigreeID LIKE ? ESCAPE '!' "
                                         "ORDER BY userPedigreeID;"),
                    {likePrefix(prefix)});
    if (!result)
        return std::nullopt;
    std::vector<TCentralFamily> families;
    while (result.query.next()) {
        // Rows are filtered here and not in the SQL, so a family the user may not open is left out
        // without a message.
        if (userMayOpen(result.query))
            families.push_back(familyOfRow(result.query));
    }
    return families;
}

std::optional<std::optional<TCentralFamily>> familyOfNumber(TDataConnection &central,
                                                            const QString &number)
{
    TStatementResult result = central.run(
        kFamilyColumns + QStringLiteral("WHERE userPedigreeID=? ORDER BY userPedigreeID;"),
        {number});
    if (!result)
        return std::nullopt;
    // `next` has to come first, as it moves the query onto the row that `userMayOpen` reads. The
    // inner optional is spelt out because `std::nullopt` would empty the outer one and report a
    // failure.
    if (!result.query.next() || !userMayOpen(result.query))
        return std::optional<TCentralFamily>();
    return std::optional<TCentralFamily>(familyOfRow(result.query));
}

TCheckOutVerdict verdictForAdd(const TCentralFamily &family)
{
    // Any mark but 0 refuses, whoever set it. A family both checked out and locked gets this
    // message, not the one about the lock.
    if (family.checkedOut != 0)
        return {false, QStringLiteral("This pedigree is already checked out"), QString()};
    if (family.locked)
        return {false,
                QStringLiteral("This pedigree is locked by another user"),
                QStringLiteral("The pedigree cannot be checked out.")};
    return {true, QString(), QString()};
}

TCheckOutVerdict verdictForClinicNumber(const QString &number,
                                        const std::optional<TCentralFamily> &family,
                                        const QString &userID)
{
    const QString quoted = kQuote + number + kQuote;
    if (!family)
        return {false,
                QStringLiteral("Pedigree number ") + quoted + QStringLiteral(" does not exist"),
                QStringLiteral("No pedigree found.")};
    // The check-out mark is tested before the lock, so the lock counts only for a family that
    // nobody has checked out.
    if (family->checkedOut != 0) {
        if (family->checkedOutBy == userID)
            return {false,
                    QStringLiteral("Pedigree ") + quoted
                        + QStringLiteral(" is already checked out."),
                    QStringLiteral("You already have this pedigree checked out.")};
        // This verdict adds the family and still carries a message, so callers must decide by
        // `add`, not by an empty instruction.
        return {true,
                QStringLiteral("Pedigree ") + quoted + QStringLiteral(" is already checked out ")
                    + QStringLiteral("         by another user."),
                QStringLiteral("Your copy will be read only and any changes will not be saved.")};
    }
    if (family->locked)
        return {false,
                QStringLiteral("Pedigree ") + quoted
                    + QStringLiteral(" is Locked by another user."),
                QStringLiteral("The pedigree cannot be checked out.")};
    return {true, QString(), QString()};
}

QString clinicDateBound(const QString &rezuzConnectionString, int sqlServerMajorVersion)
{
    // The provider name is matched with regard to case.
    if (!rezuzConnectionString.contains(QLatin1String("SQLOLEDB")))
        return QStringLiteral("DATEADD(D, 0, DATEDIFF(day, 0, GETDATE()))");
    // The `date` type exists from major version 10 on; older servers cut the time off by counting
    // whole days from day 0.
    if (sqlServerMajorVersion < 10)
        return QStringLiteral("DATEADD(D, -7, DATEDIFF(day, 0, GETDATE()))");
    return QStringLiteral("DateAdd(D, -7, CONVERT (date, GETDATE()))");
}

QString clinicStatement(const QString &dateBound)
{
    // The bound is an expression for the server to evaluate, so it is joined into the text, while
    // the staff code is bound. The inner joins leave out appointments without a matching facility
    // or patient. Sorting by date and then facility keeps the rows of one clinic together, which
    // `clinicTree` relies on.
    return QStringLiteral(
               "SELECT CLINIC.CLINICNO, CLINIC.STAFF_CODE_1, CLINIC.FACILITY, "
               "CLIN_FACILITIES.NAME, CLINIC.BOOKED_DATE, CLINIC.BOOKED_TIME, CLINIC.INTID, "
               "CLINIC.PATIENT_TYPE, PATIENT.PEDNO, PATIENT.FIRSTNAME, PATIENT.LASTNAME \n")
           + QStringLiteral("FROM (CLINIC INNER JOIN CLIN_FACILITIES ON CLINIC.FACILITY = "
                            "CLIN_FACILITIES.FACILITY) INNER JOIN PATIENT ON CLINIC.INTID = "
                            "PATIENT.INTID\n")
           + QStringLiteral("WHERE (CLINIC.BOOKED_DATE >= ") + dateBound + QStringLiteral(") AND ")
           + QStringLiteral("(CLINIC.STAFF_CODE_1 = :StaffCode) AND ")
           + QStringLiteral("((CLINIC.COUNSELED Is Null) or (CLINIC.COUNSELED=''))\n")
           + QStringLiteral("ORDER BY CLINIC.BOOKED_DATE, CLINIC.FACILITY, CLINIC.BOOKED_TIME, "
                            "CLINIC.INTID;");
}

std::optional<std::vector<TClinicRow>>
readClinicRows(TDataConnection &rezuz, const QString &dateBound, const QString &staffCode)
{
    TStatementResult result = rezuz.run(clinicStatement(dateBound), {staffCode});
    if (!result)
        return std::nullopt;
    std::vector<TClinicRow> rows;
    while (result.query.next()) {
        const QSqlRecord record = result.query.record();
        const auto text = [&record](const char *column) {
            return stringFromField(record.value(QLatin1String(column)));
        };
        // The values are matched to the fields of `TClinicRow` by position. All are strings, so a
        // swapped pair would still compile.
        rows.push_back({text("FACILITY"),
                        text("NAME"),
                        text("BOOKED_DATE"),
                        text("BOOKED_TIME"),
                        text("FIRSTNAME"),
                        text("LASTNAME"),
                        text("PEDNO")});
    }
    return rows;
}

std::vector<TClinicNode> clinicTree(const std::vector<TClinicRow> &rows)
{
    std::vector<TClinicNode> clinics;
    QString previousKey;
    // Each row is compared only with the one before it. Rows of facilities A, A, B on one day give
    // two clinics, the first with one appointment below it; in the order A, B, A they would give
    // three.
    for (const TClinicRow &row : rows) {
        const QString entry = row.bookedDate + QLatin1Char(';') + row.bookedTime + QLatin1Char(';')
                              + row.firstName + QLatin1Char(' ') + row.lastName + QLatin1Char(';')
                              + row.pedigreeNumber;
        // The key holds the facility's code, the node's text its name, so two facilities of the
        // same name stay apart.
        const QString key = row.facility + QLatin1Char(';') + row.bookedDate;
        if (clinics.empty() || key != previousKey)
            clinics.push_back({row.facilityName + QLatin1Char(';') + entry, {}});
        else
            clinics.back().appointments << QStringLiteral("---;") + entry;
        previousKey = key;
    }
    return clinics;
}

QString clinicNodeNumber(const QString &nodeText)
{
    // Sections count from 0, so this takes everything after the fourth ";", including further
    // ones. "---;date;time;first last;123" gives "123", and a clinic's own text has the same
    // layout. A text with fewer separators gives an empty string.
    return nodeText.section(QLatin1Char(';'), 4);
}

} // namespace checkinout
