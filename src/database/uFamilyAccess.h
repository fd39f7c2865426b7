#pragma once

// What opening a stored family asks of it for the logged-on user: its groups, and whether it has
// gone to a laptop. The window's open path, the find dialog and the host's create exports ask
// it alike.

#include <QString>
#include <QVariant>

#include <optional>

class TDataConnection;
class TPedigreeDBSource;

/** Whether the logged-on user may see a family of that `GroupMembership` (null: none). */
bool userMaySeeGroups(const QVariant &groupMembership);
/**
 * The window's refusal of a family the user may not open, under `title`: told as for a number it
 * does not find, so that the family's groups are not given away.
 */
void tellFamilyNotOpen(const QString &title, const QString &number);
/**
 * The window's words for a family checked out to a laptop: "This pedigree is checked out by "
 * + the holder + " on " + the mark's date as the workstation shows it (no date: the holder only).
 */
QString checkedOutWording(const QVariant &checkedOutBy, const QVariant &checkedOutDate);
/**
 * The window's words for a family another workstation holds open or at a check-point: "This
 * pedigree is locked by " + the holder + " on " + the lock's time as the workstation shows it.
 */
QString lockedWording(const QVariant &lockedBy, const QVariant &lockTime);
/** Who holds a family's lock, as `familyLockHolder` reads it. */
struct TFamilyLockHolder
{
    bool held = false; // by another workstation, open for writing or at a check-point
    QString by;        // the holder's name, or "another workstation" when the row does not say
    QVariant since;    // the time to show beside the name
};
/**
 * Reads the lock of the family with that key as opening the family reads it, on the source's
 * connection and inside its open transaction, the row held until that ends where the engine
 * locks rows: a workstation that would open the family meanwhile waits for it. A row another
 * workstation is writing now (a check-point's) is held by it. Nothing, after the database's
 * report, when the lock cannot be read.
 */
std::optional<TFamilyLockHolder> familyLockHolder(TPedigreeDBSource &source, int pedigreeID);
/** Whether a `CheckedOut` value marks a family checked out to a laptop: read only here. */
bool checkedOutToLaptop(const QVariant &checkedOut);
/**
 * Asked of the family with that key before an outside host adds to it: it exists and its groups
 * admit the user (else the open path's "No pedigree number" message), and it is not checked out
 * to a laptop (which the window opens read only). A refusal is told under `title`; true when the
 * family may take a row. Its lock is asked where the row is written. A row that cannot be read
 * is reported and thrown as TDatabaseError.
 */
bool familyOpenToUser(TDataConnection &connection, int pedigreeID, const QString &title);
