#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class QUrl;

// The update check of the start-up form. It reads the update server's control file and tells
// whether a newer version exists; the program's files belong to the system's package manager,
// so nothing is downloaded or run.

/** The longest the check waits for the control file, in milliseconds. */
inline constexpr int kUpdateWaitLimit = 20000;

/** The control file: an ini text, section "Update". */
struct TUpdateControl
{
    /** "Version": four numbers split by ".". */
    QString version;
    /** "Date": "dd/mm/yyyy". */
    QDate date;
    /** "Notes": free text, may be empty. */
    QString notes;
};

/** How a check ended. */
enum class TUpdateOutcome {
    NoAddress,
    /** Neither https nor http to this computer. */
    RefusedAddress,
    Newer,
    NotNewer,
    TimedOut,
    HttpError,
    Unreadable,
};

struct TUpdateCheck
{
    TUpdateOutcome outcome = TUpdateOutcome::NoAddress;
    /** What the server offered (Newer, NotNewer). */
    TUpdateControl control;
    /** The installed version, as four numbers. */
    QString installedVersion;
    /** The server's or the network's own words for an error. */
    QString detail;

    /** The sentence told to the user. */
    QString message() const;
    /** What follows the sentence: the notes of a newer version, the error's details. */
    QString explanation() const;
};

/** Reads a control file; nothing when its version or date is missing or malformed. */
std::optional<TUpdateControl> parseUpdateControl(const QByteArray &text);

/** True for https, and for http to a loopback address ("localhost", 127.x.x.x, ::1). */
bool isUpdateAddressAllowed(const QUrl &address);

/** Compares two versions of four numbers: below 0, 0 or above 0 as a is older, the same, newer. */
int compareVersions(const QString &a, const QString &b);

/**
 * Fetches the control file from the address and compares its version with the installed one.
 * Waits at most waitMilliseconds (never more than kUpdateWaitLimit), running the event loop
 * meanwhile; a redirection is followed only to an address that is itself allowed.
 */
TUpdateCheck checkForUpdate(const QString &address,
                            const QString &installedVersion,
                            int waitMilliseconds = kUpdateWaitLimit);

/** Appends "dd/mm/yyyy hh:nn" and the line to the log file; false when it cannot be written. */
bool appendUpdateLog(const QString &fileName, const QDateTime &when, const QString &line);
