/*
 * Formats health numbers and their edit masks, turns the chosen chromosome into an index, asks for
 * the columns of pasted marker records and keeps the log of a batch import. The log functions
 * share one file, gBatchLog: OpenBatchLogFile sets it, writeBatchLogLine appends to it and
 * CloseBatchLogFile clears it. Opening closes an earlier log first, and showing closes the current
 * one, so lines written after that are refused until the log is opened again.
 */
#include "uSettingsHelpers.h"

#include "uAttributes.h"
#include "uFolders.h"
#include "uIniFile.h"
#include "uMessageDialog.h"
#include "uPresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace {

const QString kPasteTitle = QStringLiteral("Getting marker paste format");
const QString kOpenLogTitle = QStringLiteral("Opening batch log file");
const QString kShowLogTitle = QStringLiteral("Showing batch log file");
const QString kBatchLogName = QStringLiteral("orvaneBatchFile.txt");

// Null while no log is open. A file is stored here only once it has been opened for writing, so
// the other functions need to test nothing but the pointer.
std::unique_ptr<QFile> gBatchLog;

bool inPerUserFolder(const QString &fileName)
{
    // Both paths are made absolute and clean, so ".." and doubled slashes cannot change the
    // outcome of a plain text comparison. The "/" added to the folder keeps a sibling out:
    // "/data/user2/a.txt" does not start with "/data/user/".
    const QString folder =
        QDir::cleanPath(QFileInfo(folders::perUserDataFolder()).absoluteFilePath());
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath())
        .startsWith(folder + QLatin1Char('/'));
}

void showPasteError(const QString &instruction)
{
    showMessageDialog(kPasteTitle, instruction, QString(), cbCancel, 0, tiError);
}

// Inserts `mark` before the character at `index` when the text is longer than `index` + 1.
void insertWhenLonger(QString &text, qsizetype index, QChar mark)
{
    // With `index` 3, "1234" stays as it is (4 is not above 4), while "12345" becomes "123 45".
    if (text.size() > index + 1)
        text.insert(index, mark);
}

} // namespace

QString checkHealthNum(const QString &healthNum, eHealthNumFormats Format)
{
    QString result = healthNum;
    switch (Format) {
    case hnfNHS:
        // A number that already has a blank anywhere counts as laid out and is returned unchanged.
        if (!result.contains(QLatin1Char(' '))) {
            insertWhenLonger(result, 3, QLatin1Char(' '));
            // Index 7 counts the blank just inserted: "1234567890" becomes "123 4567890", then
            // "123 456 7890". A seven-digit number gets the first blank only, as "123 4567" has 8
            // characters and more than 8 are needed.
            insertWhenLonger(result, 7, QLatin1Char(' '));
        }
        break;
    case hnfSocialSecurity:
        if (!result.contains(QLatin1Char('-'))) {
            insertWhenLonger(result, 3, QLatin1Char('-'));
            // Index 6 counts the first "-": "123456789" becomes "123-456789", then "123-45-6789".
            insertWhenLonger(result, 6, QLatin1Char('-'));
        }
        break;
    case hnfKennitala:
        if (!result.contains(QLatin1Char('-')))
            insertWhenLonger(result, 6, QLatin1Char('-'));
        break;
    case hnfNone:
        break;
    }
    return result;
}

QString healthNumMask(eHealthNumFormats format)
{
    switch (format) {
    case hnfNHS:
        return QStringLiteral("000 000 0000;1;_");
    case hnfSocialSecurity:
        return QStringLiteral("000-00-0000;1;_");
    case hnfKennitala:
        return QStringLiteral("000000-0000;1;_");
    case hnfNone:
        break;
    }
    // Without a format, up to thirty letters or digits are taken, none of them required. The blank
    // character is a space, so empty places show nothing.
    return QString(30, QLatin1Char('a')) + QStringLiteral(";1; ");
}

QString getHealthNumFormat()
{
    return healthNumMask(settings().HealthNumFormat());
}

QString toInputMask(const QString &editMask)
{
    // The part before the first ";" is the mask and the character after the last ";" is the blank;
    // what lies between is dropped. "000-00-0000;1;_" becomes "999-99-9999;_". Without any ";" the
    // whole text is the mask.
    const qsizetype firstSeparator = editMask.indexOf(QLatin1Char(';'));
    const qsizetype lastSeparator = editMask.lastIndexOf(QLatin1Char(';'));
    const QString mask = firstSeparator < 0 ? editMask : editMask.left(firstSeparator);
    QString result;
    result.reserve(mask.size() + 2);
    for (const QChar c : mask) {
        // "0" cannot pass unchanged: in a Qt input mask it stands for a digit that may be left
        // out, while the stored form means a required one.
        if (c == QLatin1Char('0'))
            result += QLatin1Char('9');
        else if (c == QLatin1Char('a'))
            result += QLatin1Char('n');
        else
            result += c;
    }
    // When nothing follows the last ";", no blank character is added and the line edit uses its
    // default.
    if (lastSeparator >= 0 && lastSeparator + 1 < editMask.size())
        result += QLatin1Char(';') + editMask.at(lastSeparator + 1);
    return result;
}

std::optional<int> getChromosomeIndex()
{
    const QString chromosome = settings().ChromosomeOrSet();
    // The numbered chromosomes 1 to 22 take the indexes 0 to 21, so X and Y follow at 22 and 23.
    if (chromosome == QLatin1String("X"))
        return 22;
    if (chromosome == QLatin1String("Y"))
        return 23;
    bool ok = false;
    const int number = chromosome.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number - 1;
}

bool getMrkrPasteFormat(bool includeID, TMarkerPositions &positions)
{
    // Without the id column a record needs the marker name and two alleles only,
    // as the stored default for that case ("1,2,3") has it.
    const int minimum = includeID ? 4 : 3;
    const QString count = includeID ? QStringLiteral("four") : QStringLiteral("three");
    const QString prompt = QStringLiteral("Each record must have at least %1 items.\r\n"
                                          "Please enter the positions of the Symbol ID, \r\n"
                                          "the Marker name, and of each of the alleles -\r\n"
                                          "at least 2!. Count from 1. For instance, \"1,3,4,5\".")
                               .arg(minimum);
    const QString former =
        includeID ? settings().defIDPlusMarkersPos() : settings().defIndMarkerPos();
    const QString answer = inputDialog(QStringLiteral("Paste marker definitions"), prompt, former);
    // An empty answer ends the call without a message and leaves the stored default and
    // `positions` as they were.
    if (answer.isEmpty())
        return false;
    // Stored before it is checked, so that a rejected answer can be offered again for correction
    // at the next call.
    if (includeID)
        settings().setDefIDPlusMarkersPos(answer);
    else
        settings().setDefIndMarkerPos(answer);

    const QStringList items = answer.split(QLatin1Char(','));
    // Empty items count here: "1,,3" has three items, and its middle one is rejected as not
    // numeric in the loop below.
    if (items.size() < minimum) {
        showPasteError(
            QStringLiteral("There must be at least %1 items in the list.\r\nE.G. %2")
                .arg(count, includeID ? QStringLiteral("2,3,5,7") : QStringLiteral("1,2,3")));
        return false;
    }
    // The "six" in the message is the size of TMarkerPositions written out; the two have to change
    // together.
    if (items.size() > static_cast<qsizetype>(positions.size())) {
        showPasteError(QStringLiteral("There must be at most six items in the list.\r\nE.G. %1")
                           .arg(includeID ? QStringLiteral("2,3,5,7") : QStringLiteral("1,2,3")));
        return false;
    }
    // The loop goes on after a bad item, so each one gets its own message. The entry of a bad item
    // keeps what the caller had in it, so `positions` may be used only when the result is true.
    bool result = true;
    for (qsizetype i = 0; i < items.size(); ++i) {
        bool ok = false;
        const int position = items.at(i).trimmed().toInt(&ok);
        if (!ok) {
            showPasteError(QStringLiteral("The value is not numeric - ") + items.at(i));
            result = false;
        } else if (position < 1) {
            // Columns count from 1, and -1 means "no column" to the paste.
            showPasteError(QStringLiteral("The value is not a column position - ") + items.at(i));
            result = false;
        } else {
            // Kept as typed, counted from 1: the paste reads the columns that way.
            positions[static_cast<size_t>(i)] = position;
        }
    }
    // Clears what an earlier call may have left: "1,3,4,5" gives 1, 3, 4, 5, -1, -1.
    for (size_t i = static_cast<size_t>(items.size()); i < positions.size(); ++i)
        positions[i] = -1;
    return result;
}

QString batchLogFileName()
{
    // Joined without a separator, so the folder's path has to end with "/".
    return folders::perUserDataFolder() + kBatchLogName;
}

bool OpenBatchLogFile()
{
    CloseBatchLogFile();
    // The result is not looked at, because a folder that could not be made shows up as a failed
    // open just below.
    if (!QFileInfo::exists(folders::perUserDataFolder()))
        folders::makeFolder(folders::perUserDataFolder(), true);
    auto file = std::make_unique<QFile>(batchLogFileName());
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        showMessageDialog(kOpenLogTitle,
                          file->errorString(),
                          QStringLiteral("Please check the file source."),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }
    // Narrowed to the owner while the file is still empty, before any line is written to it.
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    gBatchLog = std::move(file);
    return true;
}

bool writeBatchLogLine(const QString &line)
{
    if (!gBatchLog)
        return false;
    // The file is not opened in text mode, so the "\r\n" reaches it exactly as written here. QFile
    // buffers the bytes: true means that it took them all, not that they are on the disk yet.
    const QByteArray bytes = (line + QLatin1String("\r\n")).toUtf8();
    return gBatchLog->write(bytes) == bytes.size();
}

void CloseBatchLogFile()
{
    // Does nothing when no log is open, which lets the open and show functions call it without
    // asking.
    if (gBatchLog) {
        gBatchLog->close();
        gBatchLog.reset();
    }
}

void showBatchLogFile()
{
    // Closing flushes the buffered lines; without it the file read below could lack the last ones.
    CloseBatchLogFile();
    QFile file(batchLogFileName());
    if (!file.open(QIODevice::ReadOnly)) {
        showMessageDialog(kShowLogTitle,
                          file.errorString(),
                          QStringLiteral("Please check the file source."),
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    QString text = TMemIniFile::decodeText(file.readAll());
    file.close();
    // The text is shown with "\n" and gets its "\r\n" back when a copy is saved.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    presenter().showText(TTextRequest{QStringLiteral("Batch log"), text});

    if (showMessageDialog(kShowLogTitle,
                          QStringLiteral("Save the log file?"),
                          QString(),
                          cbYes | cbNo,
                          0,
                          tiQuestion)
        != mrYes) {
        return;
    }
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("Save the log file");
    request.folder = folders::perUserDataFolder();
    request.fileName = kBatchLogName;
    request.filter = QStringLiteral("Text files (*.txt);;All files (*)");
    request.defaultSuffix = QStringLiteral("txt");
    const QString target = presenter().chooseFile(request);
    if (target.isEmpty())
        return;

    // A final line end leaves an empty last item, which is removed so that the copy gains no extra
    // blank line: "a\nb\n" gives "a" and "b", saved as "a\r\nb\r\n". An empty log ends as an empty
    // list and is saved as an empty file.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // leaves an existing file of that name as it was.
    QSaveFile copy(target);
    const QByteArray bytes =
        lines.isEmpty() ? QByteArray()
                        : (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
    bool saved = copy.open(QIODevice::WriteOnly);
    // Only a copy inside the per-user folder is narrowed to the owner, and before the text is
    // written; elsewhere the file keeps the rights it was made with.
    if (saved && inPerUserFolder(target))
        saved = copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The chain stops at the first failure, so a short write is never committed.
    saved = saved && copy.write(bytes) == bytes.size() && copy.commit();
    if (!saved) {
        showMessageDialog(QStringLiteral("Saving batch log file"),
                          copy.errorString(),
                          QStringLiteral("The log was not saved to \"%1\".").arg(target),
                          cbOK,
                          0,
                          tiError);
    }
}
