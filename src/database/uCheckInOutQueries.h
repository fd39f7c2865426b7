#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TDataConnection;

// What the check-in and check-out dialog reads of the two pedigree databases and of the Rezuz
// clinic database. The laptop holds the families checked out to it with CheckedOut 2 and its
// own new families with anything else; the centre marks its checked-out families with 1.

namespace checkinout {

/** A checked-out family's copy counts as overdue this many days after its check-out date. */
inline constexpr int kOverdueDays = 7;

/** The laptop's checked-out families, by number. */
QString checkedOutStatement();
/**
 * The laptop's checked-out families older than a bound (":param0", a UTC date-time text).
 * The machine-written check-out dates are UTC, so the bound is one too.
 */
QString overdueStatement();
/** The same test as the laptop database ran it in Access, the day spelt as DateSerial. */
QString accessOverdueStatement(const QDate &bound);
/** The UTC bound of the overdue test: local midnight seven days before `now`'s day. */
QString overdueBound(const QDateTime &now);

/**
 * The entries of the check-in lists, "[" + check-out date in local time + "]" + number, in
 * number order; nothing after a failure, which is kept on the connection.
 */
std::optional<QStringList> checkedOutEntries(TDataConnection &laptop);
/** Whether a laptop copy is overdue at `now`; nothing after a failure. */
std::optional<bool> hasOverduePedigrees(TDataConnection &laptop, const QDateTime &now);

/**
 * The laptop's families the centre does not hold: its numbers without CheckedOut 2 (a family
 * made on the laptop may hold no value there at all) whose number finds no central row. A
 * failing look-up of one number leaves that number out; nothing when the laptop list fails.
 */
std::optional<QStringList> externalOnlyNumbers(TDataConnection &laptop, TDataConnection &central);

/** The central state of a family as the check-out choices see it. */
struct TCentralFamily
{
    QString number;
    int checkedOut = 0;
    QString checkedOutBy;
    /** The old lock flag or a lock written less than its lifetime ago. */
    bool locked = false;
};

/** A LIKE pattern for the numbers starting with the prefix: "!" escapes "%", "_" and itself. */
QString likePrefix(const QString &prefix);
/**
 * The central families whose number starts with the prefix and whose groups admit the logged-on
 * user (as the window asks), in number order, the prefix bound as a pattern; nothing after a
 * failure.
 */
std::optional<std::vector<TCentralFamily>> familiesStartingWith(TDataConnection &central,
                                                                const QString &prefix);
/**
 * The central family of exactly this number; an empty optional inside when there is none or the
 * user may not open it.
 */
std::optional<std::optional<TCentralFamily>> familyOfNumber(TDataConnection &central,
                                                            const QString &number);

/** A message of the check-out choices: an empty instruction when the family may be added. */
struct TCheckOutVerdict
{
    bool add = false;
    QString instruction;
    QString content;
};
/**
 * Whether a family typed or chosen by its number may go to the check-out list: not while it is
 * checked out or locked.
 */
TCheckOutVerdict verdictForAdd(const TCentralFamily &family);
/**
 * Whether a family of the clinic tree may go to the check-out list. One checked out by another
 * user is added with a warning that the laptop copy opens read only; one checked out by this
 * user, a locked one and a missing one are not.
 */
TCheckOutVerdict verdictForClinicNumber(const QString &number,
                                        const std::optional<TCentralFamily> &family,
                                        const QString &userID);

/**
 * The date bound of the clinic query: today for a Rezuz database that is not SQL Server,
 * else a week ago in the form the server's major version understands.
 */
QString clinicDateBound(const QString &rezuzConnectionString, int sqlServerMajorVersion);
/** The clinic query, its one parameter the staff code (the user's Rezuz user name). */
QString clinicStatement(const QString &dateBound);

/** One appointment row of the clinic query, its values as text. */
struct TClinicRow
{
    QString facility;
    QString facilityName;
    QString bookedDate;
    QString bookedTime;
    QString firstName;
    QString lastName;
    QString pedigreeNumber;
};

/** The rows of the clinic query for the staff code; nothing after a failure. */
std::optional<std::vector<TClinicRow>>
readClinicRows(TDataConnection &rezuz, const QString &dateBound, const QString &staffCode);

/** A clinic of the tree: its first appointment as the node's text, the others below it. */
struct TClinicNode
{
    QString text;
    QStringList appointments;
};

/**
 * The clinic tree of the rows in their order: a row of another facility or day than the row
 * before starts a clinic "name;date;time;first last;number", the others follow below it as
 * "---;date;time;first last;number".
 */
std::vector<TClinicNode> clinicTree(const std::vector<TClinicRow> &rows);
/** The pedigree number of a tree node's text: what follows its fourth ";". */
QString clinicNodeNumber(const QString &nodeText);

} // namespace checkinout
