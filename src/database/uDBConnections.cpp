/*
 * Keeps the program's named connection strings in memory and moves them to and from one enciphered
 * file. firstUse() finds the file's path, then either loads the file or fills in two defaults;
 * LoadFromFile() turns the lines into entries, and Save() turns the entries back into lines. The
 * path is worked out once and kept in cstFile, which loading, saving and the read-only test share.
 * Loading reports failure by throwing, whereas saving tells the user and returns false.
 */
#include "database/uDBConnections.h"

#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAnsi.h"
#include "foundation/uCipher.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsFiles.h"
#include "foundation/uSharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

const QString kCstName = QStringLiteral("Stirpex.cst");
const QString kLaptopCstName = QStringLiteral("Laptop.cst");
const QString kPlainFirstLine = QStringLiteral("PedigreeDB");

struct TEntryName
{
    const char *label;
    const char *description;
};

// The rows stand in the order of TDBs, because the constructor copies row i into entry i. The
// labels are also the keys in the stored file: after renaming one, LoadFromFile() would no longer
// find the string saved under the old label.
const TEntryName kEntries[] = {
    {"PedigreeDB", "Pedigree database"},
    {"UserDB", "User database"},
    {"SMSData", "Rezuz database"},
    {"VAZERADB", "VAZERA database"},
    {"Orvane3DB", "Orvane3 database"},
    {"ExternalDB", "External database"},
};

// Gives a folder one spelling, so that connectionsFileFor() can compare two of them as text:
// "/data/lib/" and "/data/x/../lib" both become "/data/lib/".
QString normalFolder(const QString &folder)
{
    return folders::withSlash(QDir::cleanPath(folder));
}

// The plain form: its first line is exactly the first label.
bool isPlain(const QByteArray &bytes)
{
    if (!bytes.startsWith(kPlainFirstLine.toLatin1()))
        return false;
    // What follows the label must be nothing or a line end: "PedigreeDB2" also starts with the
    // label, but leaves "2" and so does not count as plain.
    const QByteArray rest = bytes.mid(kPlainFirstLine.size());
    return rest.isEmpty() || rest.startsWith('\n') || rest.startsWith("\r\n")
           || rest.startsWith('\r');
}

QStringList linesOf(const QString &text)
{
    QString normal = text;
    // CRLF has to go first. Turning each CR into LF beforehand would make two line ends of it and
    // put a blank line between a label and its string.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normal.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    return lines;
}

void wipe(QByteArray &bytes)
{
    // Overwrites before releasing, since clear() alone would give the memory back with the text
    // still in it.
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

const QString TDBConnections::kDefaultCipherPhrase = QStringLiteral(
    "Lineacor named connections: the one fixed phrase of the main library and its laptop program.");

TDBConnections::TDBConnections()
{
    for (int i = 0; i < enumCount<TDBs>; ++i) {
        Connections[std::size_t(i)].cLabel = QString::fromLatin1(kEntries[i].label);
        Connections[std::size_t(i)].description = QString::fromLatin1(kEntries[i].description);
    }
}

TDBs TDBConnections::connectionID(const QString &label) const
{
    // Case counts here, unlike in the label search of LoadFromFile(): "userdb" gives ExternalDB,
    // not UserDB.
    for (int i = 0; i < enumCount<TDBs>; ++i) {
        if (Connections[std::size_t(i)].cLabel == label)
            return TDBs(i);
    }
    return ExternalDB;
}

QString TDBConnections::connectionsFileFor(bool libraryOnNetworkDrive,
                                           const QString &libraryFolder,
                                           const QString &laptopFolder,
                                           const QString &commonDataFolder)
{
    // The network drive is tested first, so a library there uses the shared file even when its
    // folder is also the laptop folder.
    if (libraryOnNetworkDrive)
        return normalFolder(libraryFolder) + kCstName;
    // An unset laptop folder must not pass as equal to an empty library folder, hence the test
    // before the comparison.
    if (!laptopFolder.isEmpty() && normalFolder(libraryFolder) == normalFolder(laptopFolder))
        return normalFolder(laptopFolder) + kLaptopCstName;
    return normalFolder(commonDataFolder) + kCstName;
}

QString TDBConnections::defaultAccessConnection(const QString &fileName)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
           + folders::commonDataFolder() + fileName
           + QStringLiteral(";Persist Security Info=False");
}

QString TDBConnections::connectionsFile()
{
    // A path already in cstFile wins, so later changes to the folders do not move the file within
    // this process.
    if (cstFile.isEmpty()) {
        cstFile = connectionsFileFor(isOnNetworkDrive(),
                                     folders::libraryFolder(),
                                     laptopFolder(),
                                     folders::commonDataFolder());
    }
    return cstFile;
}

bool TDBConnections::fileIsReadOnly()
{
    // Without write bits (as every save leaves it), or not writable by this user.
    const QFileInfo info(connectionsFile());
    // Both tests are needed: a superuser may write a file that has no write bits, and a file with
    // write bits may still be closed to this user. A missing file does not count as read-only.
    const auto writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && (!info.isWritable() || !(info.permissions() & writeBits));
}

QString TDBConnections::cipherPhrase()
{
    // Loading and saving both take the phrase from here, so a file enciphered under one setting
    // cannot be read once the setting has changed.
    const QString phrase = settingsFiles().globalSettings().ReadString(
        QStringLiteral("Cipher"), QStringLiteral("Connections phrase"), QString());
    return phrase.isEmpty() ? kDefaultCipherPhrase : phrase;
}

bool TDBConnections::firstUse()
{
    const QString file = connectionsFile();
    bool madeDefaults = false;
    if (QFileInfo::exists(file)) {
        LoadFromFile(false);
    } else {
        // Laid out as the file would be, label then string, so that LoadFromFile(true) can treat
        // them alike. The entries not named here end up with empty strings.
        connectionStrings = {QStringLiteral("PedigreeDB"),
                             defaultAccessConnection(QStringLiteral("PedigreeDatabase.mdb")),
                             QStringLiteral("UserDB"),
                             defaultAccessConnection(QStringLiteral("userPedigreeData.mdb"))};
        LoadFromFile(true);
        madeDefaults = true;
    }
    // Reached only when loading did not throw; after an error the flag keeps its earlier value.
    hasBeenLoaded = true;
    return madeDefaults;
}

void TDBConnections::LoadFromFile(bool alreadyFilled)
{
    if (!alreadyFilled) {
        connectionStrings.clear();
        const QString file = connectionsFile();
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            throw TConnectionsFileError(
                QStringLiteral("The connections file \"%1\" cannot be read.")
                    .arg(file)
                    .toStdString());
        }
        QByteArray bytes = in.readAll();
        if (isPlain(bytes)) {
            connectionStrings = linesOf(fromWindows1252(bytes));
        } else {
            std::optional<QByteArray> clear = cipher::decipher(bytes, cipherPhrase());
            if (!clear) {
                throw TConnectionsFileError(
                    QStringLiteral("The connections file \"%1\" cannot be deciphered.")
                        .arg(file)
                        .toStdString());
            }
            connectionStrings = linesOf(fromWindows1252(*clear));
            wipe(*clear);
            // A wrong phrase passes the padding check now and then (about one
            // file in 256); what it gives never starts with one of our labels.
            const bool startsWithLabel =
                !connectionStrings.isEmpty()
                && std::any_of(std::begin(Connections),
                               std::end(Connections),
                               [this](const TConnection &entry) {
                                   return connectionStrings.front().compare(entry.cLabel,
                                                                            Qt::CaseInsensitive)
                                          == 0;
                               });
            // The meaningless lines are dropped before throwing, so that nobody later takes them
            // for the file's content.
            if (!startsWithLabel) {
                connectionStrings.clear();
                throw TConnectionsFileError(
                    QStringLiteral("The connections file \"%1\" cannot be deciphered.")
                        .arg(file)
                        .toStdString());
            }
        }
        wipe(bytes);
        if (connectionStrings.isEmpty()) {
            throw TConnectionsFileError(
                QStringLiteral("The connections file \"%1\" is empty.").arg(file).toStdString());
        }
    }
    for (TConnection &entry : Connections) {
        // The list search matches whole lines, so a label that merely occurs inside a connection
        // string is not found. Escaping makes the label count as literal text.
        const qsizetype at = connectionStrings.indexOf(QRegularExpression(
            QRegularExpression::escape(entry.cLabel), QRegularExpression::CaseInsensitiveOption));
        if (at < 0) {
            entry.connectionStr.clear();
            continue;
        }
        // The string is taken from the next line, which must exist: with three lines and the label
        // at index 2, 3 >= 3 throws instead of reading past the end.
        if (at + 1 >= connectionStrings.size()) {
            throw TConnectionsFileError(
                QStringLiteral("The connections file names \"%1\" without a connection string.")
                    .arg(entry.cLabel)
                    .toStdString());
        }
        entry.connectionStr = connectionStrings.at(at + 1);
    }
}

bool TDBConnections::Save()
{
    const QString file = connectionsFile();
    QStringList lines;
    for (const TConnection &entry : Connections) {
        // An entry without a string is left out together with its label; the next load does not
        // find the label and clears the entry, which gives the same state.
        if (!entry.connectionStr.isEmpty())
            lines << entry.cLabel << entry.connectionStr;
    }
    QByteArray plain = toWindows1252(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
    const std::optional<QByteArray> stored = cipher::encipher(plain, cipherPhrase());
    // Wiped before the result is looked at, so that the failure path leaves no clear text behind
    // either.
    wipe(plain);

    const auto cannotSave = [&file]() {
        showMessageDialog(
            QStringLiteral("Saving the connections file"),
            QStringLiteral("Unable to save the connections file to \"%1\".").arg(file),
            QStringLiteral("Please check your permissions."),
            cbOK,
            0,
            tiInformation);
        return false;
    };
    if (!stored)
        return cannotSave();

    // Only the enciphered form is ever written: into a new file of our own,
    // which then replaces the target in one step.
    folders::makeFolder(QFileInfo(file).absolutePath(), false);
    // The temporary file lies in the target's own folder, since a rename can replace a file in one
    // step only within one file system. The random number is padded to eight hex digits: 255 gives
    // ".000000ff.tmp".
    const QString temporary = file
                              + QStringLiteral(".%1.tmp").arg(
                                  QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    {
        QFile out(temporary);
        // Readable by its owner alone until it is complete; in the common data folder it
        // belongs to the installation's group.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            return cannotSave();
        }
        folders::shareNewFile(out, file);
        const bool written = out.write(*stored) == stored->size() && out.flush();
        out.close();
        // Buffered data may fail to reach the disk as late as the close, so the error is checked
        // after it; an incomplete file never replaces the good one.
        if (!written || out.error() != QFileDevice::NoError) {
            QFile::remove(temporary);
            return cannotSave();
        }
        // Write bits are removed only now that the content is complete. The next save still works,
        // because a rename replaces the directory entry and does not write into the old file.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup
                           | QFileDevice::ReadOther);
    }
    if (const TBeforeRename *beforeRename = TScopedInstance<TBeforeRename>::installed())
        beforeRename->hook(temporary);
    // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses to
    // when the target exists.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData())
        != 0) {
        // Taken at once, because removing the temporary file may change errno before the message
        // is built.
        const int error = errno;
        QFile::remove(temporary);
        showMessageDialog(
            QString(), QStringLiteral("Error in encoding -%1").arg(error), QString(), cbOK);
        return false;
    }
    return true;
}

TDBConnections &DBConnections()
{
    if (TDBConnections *const installed = TScopedInstance<TDBConnections>::installed())
        return *installed;
    // Made on first use; it lives until the process ends.
    static TDBConnections connections;
    return connections;
}
