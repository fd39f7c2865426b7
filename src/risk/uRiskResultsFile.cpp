/*
 * Keeps the latest risk results as one RTF file in the per-user data folder, builds a separate RTF
 * byte string in memory, and shows the file on the desktop. Writing and appending both go through
 * a text document in memory: writing starts from an empty one, appending first loads the existing
 * file into it, and either way the whole file is then replaced. Both return an empty string on
 * success and otherwise the text to tell the user.
 */
#include "risk/uRiskResultsFile.h"

#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSharedFiles.h"
#include "model/uRtfReader.h"
#include "model/uRtfWriter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QProcess>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

/** Appends each line as a paragraph of its own in the font. */
void appendLines(QTextDocument &document, const QStringList &lines, const QFont &font)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFont(font);
    // An empty document has one empty paragraph already: the first line goes there.
    bool first = document.isEmpty();
    // For a fresh document, three lines give three paragraphs, not four; for one with content,
    // each line starts a new paragraph after it.
    for (const QString &line : lines) {
        if (!first)
            cursor.insertBlock();
        first = false;
        cursor.insertText(line, format);
    }
}

// The save file writes to a temporary and replaces the old results only at commit, so a failure on
// the way leaves the earlier file as it was.
QString saveDocument(const QTextDocument &document)
{
    QDir().mkpath(folders::perUserDataFolder());
    QSaveFile file(resultsFileName());
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Risk results name the family: private to the user, as the rest of the per-user folder.
    if (!folders::shareNewFile(file, resultsFileName())) {
        // The error text is taken before the writing is cancelled, so that it still tells why the
        // sharing failed.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    const QByteArray bytes = rtfFromDocument(document);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return QString();
}

} // namespace

QString resultsFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("risks.rtf");
}

void removeResultsFile()
{
    QFile::remove(resultsFileName());
}

QStringList indentedResultLines(const QStringList &lines)
{
    QStringList rows;
    // Seven is the four blank rows above plus the three below: two lines give nine rows.
    rows.reserve(lines.size() + 7);
    for (int i = 0; i < 4; ++i)
        rows.append(QStringLiteral("  "));
    rows.append(lines);
    for (int i = 0; i < 3; ++i)
        rows.append(QStringLiteral(" "));
    // The blank rows are indented too, so they hold ten spaces above and nine below rather than
    // being empty.
    for (QString &row : rows)
        row.prepend(QString(8, QLatin1Char(' ')));
    return rows;
}

QString writeResultsFile(const QStringList &lines, const QFont &font)
{
    QTextDocument document;
    document.setDefaultFont(font);
    appendLines(document, indentedResultLines(lines), font);
    return saveDocument(document);
}

// Unlike a fresh write, the lines are added as given, without indent or blank rows. A file that
// does not exist yet counts as empty.
QString appendResultsFile(const QStringList &lines, const QFont &font)
{
    QTextDocument document;
    document.setDefaultFont(font);
    QFile existing(resultsFileName());
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return existing.errorString();
        // The save rewrites the whole file from this document, so anything the reader dropped
        // would be lost for good; hence the refusal.
        const TRtfReadResult read = readRtf(existing.readAll(), document);
        if (read.dropped)
            return QStringLiteral("The results file holds content this program cannot keep, so "
                                  "the results were not added to it: ")
                   + resultsFileName();
    }
    appendLines(document, lines, font);
    return saveDocument(document);
}

QByteArray resultsAnnotationRtf(const QStringList &lines)
{
    QByteArray rtf = QByteArrayLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
        "{\\f1\\fnil Calibri;}}\r\n"
        "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\cf1\\lang2057\\b\\f0\\fs18 ");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first line follows the header directly, whose last space only ends the font size
        // control word; each later line starts with its own paragraph break.
        if (i == 0) {
            rtf += rtfEscape(lines.at(i));
        } else {
            rtf += "\\par ";
            rtf += rtfEscape(lines.at(i));
            rtf += "\r\n";
        }
    }
    rtf += "\\par \\f1\r\n\\par }";
    // The terminating zero is part of the array, so its size is one more than the text.
    rtf.append('\0');
    return rtf;
}

void showResultsFile(QObject *owner)
{
    // The desktop opens anything through its default handler; ask first whether a program
    // takes RTF, so that a missing association is told rather than silently ignored.
    QProcess query;
    query.start(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/rtf")});
    bool associated = false;
    // The wait blocks for at most five seconds; a timeout, a failed start or an error exit all
    // count as no association.
    if (query.waitForFinished(5000) && query.exitStatus() == QProcess::NormalExit
        && query.exitCode() == 0)
        associated = !query.readAllStandardOutput().trimmed().isEmpty();
    else
        query.kill();
    if (associated && QDesktopServices::openUrl(QUrl::fromLocalFile(resultsFileName())))
        return;
    showMessageDialog(QStringLiteral("Showing results file"),
                      QStringLiteral("You do not have a program associated with rtf files."),
                      QStringLiteral("Please create a file association for .rtf files."),
                      0,
                      0,
                      tiError,
                      owner,
                      QStringLiteral("Sorry"));
}
