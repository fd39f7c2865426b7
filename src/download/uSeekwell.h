#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class QUrl;

// The download library's work without widgets: the list of addresses, the name a download is
// saved under, the transfer itself and the settings entry that records it. The progress form
// (forms/uProgressForm) watches a transfer through IDownloadObserver; the export (seekwell.cpp)
// puts the pieces together.

namespace seekwell {

/** A transfer that receives nothing for this long is ended. */
inline constexpr std::chrono::milliseconds kStallLimit{30000};
/** The most characters of the caller's folder that are taken. */
inline constexpr qsizetype kMaxFolderLength = 255;
/** The most characters of an address's last part that make the file name. */
inline constexpr qsizetype kMaxNameLength = 125;
/** The list's own local name while it is read. */
inline constexpr char kListFileName[] = "URLs.txt";

/** Where the list of addresses lies when the caller's settings file names none. */
QString builtInListAddress();

/**
 * The list's address: key "Address" of section "Download list" in the caller's settings file,
 * else builtInListAddress().
 */
QString listAddress(const QString &settingsFile);

/** The list file's lines, one address each (Windows-1252; the first line is entry 1). */
QStringList listLines(const QByteArray &bytes);

/**
 * The name a download is saved under: the address's part after its last "/" (a "/" at the very
 * end does not count), at most kMaxNameLength characters; cut before "-win32" with ".exe"
 * appended; every "%20" a blank; "GraphViz.exe" for a name holding "GraphViz". Not checked:
 * see isSafeFileName().
 */
QString localFileName(const QString &address);

/** Whether a name stays inside the target folder: no "/" or "\", and not "", "." or "..". */
bool isSafeFileName(const QString &name);

/**
 * Whether a transfer may follow a redirection: the target must be allowed on its own
 * (isWebAddressAllowed) and no less safe than where it came from (never https to http).
 */
bool isRedirectAllowed(const QUrl &from, const QUrl &to);

/** Received as a percentage of total, in 64-bit arithmetic; 0 for no total, at most 100. */
int downloadPercent(qint64 received, qint64 total);

/** Whether forms can be shown: a display is named (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM). */
bool displayNamed(const QProcessEnvironment &environment);

/** What the progress form is told while a file comes in. */
class IDownloadObserver
{
public:
    virtual ~IDownloadObserver();
    /** The local file name is known; nothing has been fetched yet. */
    virtual void fileNamed(const QString &localFileName) = 0;
    /** Bytes received so far of total (0 while the total is unknown); status names the address. */
    virtual void progressed(qint64 received, qint64 total, const QString &status) = 0;
};

struct TTransfer
{
    bool ok = false;
    /** Why it failed, in a sentence. */
    QString error;
};

/**
 * Fetches an address into a file. The file is written under a temporary name and takes its own
 * name only once the whole answer has come, so a failure leaves no partial file and the file
 * that was there before untouched. Only addresses isWebAddressAllowed() takes are fetched, and
 * redirections only as isRedirectAllowed() says; a transfer that receives nothing for
 * stallLimit ends. Runs a local event loop meanwhile.
 */
TTransfer transfer(const QString &address,
                   const QString &fileName,
                   IDownloadObserver *observer,
                   std::chrono::milliseconds stallLimit);

/**
 * Writes key = value into a section of an ini-form settings file, keeping the file's encoding
 * (UTF-16 or UTF-8 as it was, otherwise Windows-1252, which a new file is written in too) and
 * replacing the file only once the new one is whole. False, with the reason in error, when it
 * could not.
 */
bool writeSettingsEntry(const QString &settingsFile,
                        const QString &section,
                        const QString &key,
                        const QString &value,
                        QString &error);

/** Where a download is recorded: the caller's settings file, its section, the entry number. */
struct TEntryTarget
{
    QString settingsFile;
    QString section;
    QString key;
};

/**
 * Downloads an entry's address into the folder that localFileNameInOut holds (it ends in "/"),
 * extending localFileNameInOut by the file name; the settings entry is written only after the
 * whole file has come. A refused name, address or transfer is told in the message "File
 * download error - is the URL correct?" with the address. True when the file came and was
 * recorded.
 */
bool downloadEntry(const QString &address,
                   QString &localFileNameInOut,
                   const TEntryTarget &target,
                   IDownloadObserver *observer,
                   std::chrono::milliseconds stallLimit);

/**
 * What the library keeps from one call to the next, for as long as it is loaded (tests put a
 * fresh one in place, TFreshInstance<TSeekwellState>).
 */
struct TSeekwellState
{
    /** The target folder of the last call, ending in "/". */
    QString downloadFolder;
    /** The list's addresses; empty until a list with lines has been fetched. */
    QStringList urlList;
    std::chrono::milliseconds stallLimit = kStallLimit;
};

/** The state in place: a test's, else the library's own. */
TSeekwellState &seekwellState();

/**
 * Fetches the list into the download folder as kListFileName, reads it into urlList and removes
 * the file. A failure is told in a plain message and leaves the list empty, so the next call
 * tries again. False when no list came.
 */
bool fetchURLList(TSeekwellState &state, const QString &settingsFile);

/**
 * Steps 1 to 3 of a call: keeps the folder, fetches the list while it is empty, and answers the
 * address of entry number (1 for the first line), or nothing when there is no such entry.
 */
std::optional<QString>
entryAddress(TSeekwellState &state, int number, const QString &folder, const QString &settingsFile);

/** "File download error - is the URL correct?", a line break and the address, told plainly. */
void tellDownloadError(const QString &address);

} // namespace seekwell
