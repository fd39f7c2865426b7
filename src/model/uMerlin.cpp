// Haplotyping with the outside program Merlin.
#include "uMerlin.h"

#include "foundation/uAnalysisData.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uBusyCursor.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uProcessWait.h"
#include "uGeneticMarkers.h"
#include "uPedigree.h"
#include "uSymbols.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

#include <cmath>
#include <stdexcept>

namespace merlin {

namespace {

// Applies when no TTimeLimit is installed or the installed one is zero or negative. As 1,800,000
// ms it fits the int that runMerlin casts the limit to.
constexpr std::chrono::milliseconds kDefaultTimeLimit = std::chrono::minutes(30);

// The most lines of Merlin's error output a message repeats.
constexpr int kErrorLinesShown = 5;
// "View..." shows every file in a window this wide.
constexpr int kViewerWidth = 960;

// Works on its own copy, so the caller's marker name stays as it was. Only the plain blank goes,
// since it separates fields in Merlin's files; a tab would stay.
QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// The gaps between the ranges are what survives: 48 to 57 are the digits, 63 is "?", 65 to 90 and
// 97 to 122 the letters.
bool droppedFromFamilyID(char32_t code)
{
    return (code >= 32 && code <= 47) || (code >= 58 && code <= 62) || code == 64
           || (code >= 91 && code <= 96) || (code >= 123 && code <= 126) || code == 163
           || code == 172;
}

/** The written id of an individual: its list position plus one, 0 when it is not written. */
bool isWritten(const TSymbol *symbol)
{
    // The null test comes first, so callers may hand over whatever getSymbol answered.
    return symbol && symbol->visible() && !symbol->isDeleted();
}

// A parent without a line of its own becomes 0, so no written line refers to an id that the
// pedigree file lacks. A written symbol at index 4 gets id 5.
int writtenID(const TPedigree &pedigree, int index)
{
    return isWritten(pedigree.getSymbol(index)) ? index + 1 : 0;
}

/** The number in a haplotype field, other characters ignored; nothing when there is none. */
std::optional<int> fieldNumber(const QString &field)
{
    QString digits;
    for (const QChar c : field)
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'))
            digits.append(c);
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Rounds to the nearest whole number, halves away from zero: 2.4 becomes 2 and 2.5 becomes 3.
    return static_cast<int>(std::lround(value));
}

} // namespace

QString familyID(const QString &pedigreeNumber)
{
    QString id;
    // Goes by whole code points, so a character stored as two QChars is tested and kept as one.
    // "IV-12 (b)" becomes "IV12b".
    for (const char32_t code : pedigreeNumber.toUcs4())
        if (!droppedFromFamilyID(code))
            id.append(QString::fromUcs4(&code, 1));
    return id;
}

QString mapChromosome(const QString &chromosomeOrSet)
{
    // Blanks go before the comparison, so "X -2" is cut to "X " and then "X", which gives "23". A
    // text without "-" is taken whole: "7" stays "7", as does the front of "7-2".
    const QString chromosome = withoutBlanks(chromosomeOrSet.section(QLatin1Char('-'), 0, 0));
    return chromosome == QLatin1String("X") ? QStringLiteral("23") : chromosome;
}

// The order of the list is the order of the allele columns in the pedigree file and of the fields
// readHaplotypes expects. All of them must therefore be given the same list.
QStringList dataLines(const QStringList &markers)
{
    QStringList lines;
    lines.reserve(markers.size());
    for (const QString &name : markers)
        lines.append(QStringLiteral(" M ") + withoutBlanks(name));
    return lines;
}

QStringList mapLines(const QStringList &markers, const QString &chromosomeOrSet)
{
    const QString chromosome = mapChromosome(chromosomeOrSet);
    QStringList lines{QStringLiteral("CHR   MARKER     POS")};
    lines.reserve(markers.size() + 1);
    // Marker 1 lies at 0.0001, marker 10 at 0.0010 and marker 10000 at 1.0000. Four decimals are
    // just enough to keep neighbours apart.
    for (int i = 0; i < markers.size(); ++i)
        lines.append(QStringLiteral("    ") + chromosome + QLatin1Char(' ')
                     + withoutBlanks(markers.at(i)) + QStringLiteral("  ")
                     + QString::number((i + 1) / 10000.0, 'f', 4));
    return lines;
}

QStringList pedigreeLines(const TPedigree &pedigree, const QStringList &markers, bool xSet)
{
    const QString family = familyID(pedigree.PedigreeNumber());
    const QString gap = QStringLiteral("  ");
    QStringList lines;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        // Skipping leaves a gap in the ids instead of renumbering: with the second of three
        // individuals deleted, the ids are 1 and 3. readHaplotypes depends on this, as it finds
        // the individual again at id - 1.
        if (!isWritten(symbol))
            continue;
        QString line = gap + family + gap + QString::number(i + 1) + gap
                       + QString::number(writtenID(pedigree, symbol->DadID())) + gap
                       + QString::number(writtenID(pedigree, symbol->MumID())) + gap
                       + (symbol->sex() == male ? QStringLiteral("1") : QStringLiteral("2"));
        const TIndMarkers &own = symbol->Markers();
        for (const QString &name : markers) {
            // Looked up by name because an individual's own markers need not be in the order of
            // the list. A null answer becomes "0 0", which keeps the columns of later markers in
            // place.
            const TIndMarker *marker = own.getMarker(own.indexOfMarker(name));
            const int first = marker ? marker->getAllele(1).allele : 0;
            // With alleles 5 and 7 an X set gives "5 5", any other "5 7".
            const int second = marker ? (xSet ? first : marker->getAllele(2).allele) : 0;
            line += gap + QString::number(first) + QLatin1Char(' ') + QString::number(second);
        }
        lines.append(line);
    }
    return lines;
}

bool writeLines(const QString &fileName, const QStringList &lines, QString *error)
{
    // The whole text is built before the file is opened, so a single write can be checked against
    // a single size.
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toWindows1252(line);
        bytes += '\n';
    }
    QFile file(fileName);
    // QFile buffers, so a full count from write does not yet mean the bytes have left the program;
    // flush brings out a late failure such as a full disk. Truncate drops the former content, and
    // a failure part way can leave an incomplete file behind.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush())
        return true;
    if (error)
        *error = fileName + QStringLiteral(": ") + file.errorString();
    return false;
}

// An unreadable file gives nothing, while an empty one gives an empty list; callers tell the two
// apart.
std::optional<QStringList> readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "a\r\n\r\nb\r\n" splits into four parts, the last one empty. Dropping that and the CRs
    // leaves "a", "" and "b": empty lines inside the text stay, so line positions are kept.
    QStringList lines = fromWindows1252(file.readAll()).split(QLatin1Char('\n'));
    // The break after the last line ends it; it starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

bool writeInputFiles(const TPedigree &pedigree,
                     const QStringList &markers,
                     const QString &chromosomeOrSet,
                     const QString &folder,
                     QString *error)
{
    const bool xSet = chromosomeOrSet.startsWith(QLatin1Char('X'));
    // Stops at the first file that fails, so `error` holds that file's reason and the files before
    // it stay written. The names are appended directly, so the folder must end in "/".
    return writeLines(folder + kDataFile, dataLines(markers), error)
           && writeLines(folder + kMapFile, mapLines(markers, chromosomeOrSet), error)
           && writeLines(folder + kPedigreeFile, pedigreeLines(pedigree, markers, xSet), error);
}

TReport readReport(const QStringList &lines)
{
    TReport report;
    bool fatalSeen = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.contains(kHaplotypeFile))
            report.namesHaplotypeFile = true;
        // Tested before the flag is set, so the first "FATAL ERROR" line itself is left out while
        // a later one is taken over like any other line.
        if (fatalSeen)
            report.fatalText += line + QLatin1Char('\n');
        else if (line.contains(QLatin1String("FATAL ERROR")))
            fatalSeen = true;
        // The first line still counts for the haplotype file's name and "FATAL ERROR" above, but
        // not for the two tests below.
        if (i == 0)
            continue;
        // A line holding both marks counts as bad inheritance only and raises no warning.
        if (line.contains(QLatin1String("[BAD INHERITANCE]")))
            report.badInheritance += line + QLatin1Char('\n');
        else if (line.contains(QLatin1String("[WARNING]")))
            report.warning = true;
    }
    return report;
}

// Turns the ids of pedigreeLines back into list positions and overwrites alleles in place as it
// goes, with no way back. `markers` must be the list the input files were written from, since
// fields are matched to markers by position alone.
eHaplotypeReading
readHaplotypes(TPedigree &pedigree, const QStringList &markers, const QStringList &lines)
{
    // Decided before any allele is touched, so an uninformative result leaves the family as it
    // was.
    if (!lines.isEmpty() && lines.first().contains(QLatin1String("[Uninformative]")))
        return eHaplotypeReading::hrUninformative;
    // Lines of other labels fill allele 2, then 1, 2, 1, ... over the whole file.
    int alternate = 3;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        // Empty parts are kept, so two blanks after the id show up as an empty second field, which
        // labelIndex allows for.
        const QStringList fields = line.split(QLatin1Char(' '));
        bool ok = false;
        const int id = fields.first().toInt(&ok);
        // Undoes the plus one of the written id: id 3 is the symbol at index 2. A line that starts
        // with a word, such as a heading, gives null and is skipped below.
        TSymbol *symbol = ok ? pedigree.getSymbol(id - 1) : nullptr;
        if (!symbol || fields.size() < 2)
            continue;
        // "3  (PATERNAL) 2 4" splits into "3", "", "(PATERNAL)", "2", "4": the label is field 2
        // and the first marker's value field 3. With one blank after the id both move down by one.
        const int labelIndex = fields.at(1).isEmpty() && fields.size() > 2 ? 2 : 1;
        const QString &label = fields.at(labelIndex);
        int alleleIndex;
        if (label == QLatin1String("(MATERNAL)")) {
            alleleIndex = 2;
        } else if (label == QLatin1String("(PATERNAL)")) {
            alleleIndex = 1;
        } else {
            // From 3 it runs 2, 1, then 0, which is set back to 2. It moves on only for lines that
            // get this far and is not reset per individual, so the pairing rests on such lines
            // coming in twos.
            if (--alternate == 0)
                alternate = 2;
            alleleIndex = alternate;
        }
        TIndMarkers &own = symbol->Markers();
        for (int m = 0; m < markers.size(); ++m) {
            const int fieldIndex = labelIndex + 1 + m;
            // A line shorter than the marker list leaves the alleles of the remaining markers
            // unchanged.
            if (fieldIndex >= fields.size())
                break;
            const QString &field = fields.at(fieldIndex);
            TIndMarker *marker = own.getMarker(own.indexOfMarker(markers.at(m)));
            // Skips the value but not its place: the field index follows m, so the next field
            // still meets the next marker.
            if (!marker || field == QLatin1String("?"))
                continue;
            TAllele &allele = marker->getAllele(alleleIndex);
            // Independent of the number below: a field of just "A" clears the origin and keeps the
            // allele's value.
            if (field.contains(QLatin1Char('A')))
                allele.origin = 0;
            if (const std::optional<int> value = fieldNumber(field))
                allele.allele = *value;
        }
    }
    return eHaplotypeReading::hrRead;
}

QString viewerText(const QString &folder)
{
    // Also used after failed runs, when some files may not exist, so a missing one counts as
    // having no lines.
    QStringList lines = readLines(folder + kReportFile).value_or(QStringList());
    for (const QString &name : {kHaplotypeFile, kPedigreeFile, kMapFile, kDataFile}) {
        lines << QString() << QString(29, QLatin1Char('*')) << folder + name << QString();
        lines << readLines(folder + name).value_or(QStringList());
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList arguments(const QString &folder)
{
    // Each element reaches Merlin as one argument, so a folder with blanks in its path needs no
    // quotes.
    return {QStringLiteral("-d"),
            folder + kDataFile,
            QStringLiteral("-p"),
            folder + kPedigreeFile,
            QStringLiteral("-m"),
            folder + kMapFile,
            QStringLiteral("--best"),
            QStringLiteral("--horizontal")};
}

std::chrono::milliseconds timeLimit()
{
    const TTimeLimit *given = TScopedInstance<TTimeLimit>::installed();
    // A limit of zero does not mean "stop at once" or "no limit"; it falls back to the default.
    return given && given->limit.count() > 0 ? given->limit : kDefaultTimeLimit;
}

} // namespace merlin

namespace {

using namespace merlin;

/** A run that could not give Merlin's answer: the cause and what Merlin said on its way out. */
struct TMerlinFailure : std::runtime_error
{
    // The base class gets the cause for what(); the handler shows the two QStrings instead.
    TMerlinFailure(const QString &cause, const QString &details = QString())
        : std::runtime_error(cause.toStdString())
        , cause(cause)
        , details(details)
    {}
    QString cause;
    QString details;
};

QString lastErrorLines(QProcess &process)
{
    // Reading empties the process's buffer, so a second call would find only newer output. Each
    // path through runMerlin that needs the text calls this once.
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Of 8 lines, mid(3) keeps the last 5; with 2 lines the start would be -3 and is raised to 0,
    // which keeps both.
    return lines.mid(std::max<qsizetype>(0, lines.size() - kErrorLinesShown))
        .join(QLatin1Char('\n'))
        .trimmed();
}

QString durationText(std::chrono::milliseconds limit)
{
    // Whole seconds, cut off: 1,800,000 ms reads "30 minutes", 90,000 ms "90 seconds", and 400 ms
    // comes to 0, which is raised to 1 below.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    if (seconds >= 60 && seconds % 60 == 0)
        return QStringLiteral("%1 minutes").arg(seconds / 60);
    return QStringLiteral("%1 seconds").arg(std::max<long long>(1, seconds));
}

/**
 * Runs Merlin on the files of the folder, its report going to "merlin.txt"; the former report
 * and haplotype file are gone first, so that nothing of an earlier run is ever read. Answers the
 * last lines of Merlin's error output.
 */
QString runMerlin(const TPedigree &pedigree, const QStringList &markers, const QString &folder)
{
    // Comes before every other step that can fail, because the existence of these files is later
    // taken as proof that this run wrote them.
    for (const QString &name : {kReportFile, kHaplotypeFile}) {
        QFile stale(folder + name);
        if (stale.exists() && !stale.remove())
            throw TMerlinFailure(
                QStringLiteral("The output of an earlier run could not be removed."),
                stale.fileName() + QStringLiteral(": ") + stale.errorString());
    }
    const QString program = settings().getAnalysis(eaMerlin).executablePath();
    if (program.isEmpty())
        throw TMerlinFailure(
            QStringLiteral("Merlin was not found: choose the folder it is in in the options."),
            settings().getAnalysis(eaMerlin).storedLocation());
    QString error;
    if (!writeInputFiles(pedigree, markers, settings().ChromosomeOrSet(), folder, &error))
        throw TMerlinFailure(QStringLiteral("The input files of Merlin could not be written."),
                             error);

    TBusyCursor busy;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments(folder));
    // No argument says where the haplotype file goes. Running in the folder makes a relative
    // "merlin.chr" land where it is read afterwards.
    process.setWorkingDirectory(folder);
    // Merlin finds the end of input at once, so a question from it cannot hold up the run until
    // the time limit.
    process.setStandardInputFile(QProcess::nullDevice());
    // With the report going straight to its file, only the error output is left for lastErrorLines
    // to read. Like the other settings, this must precede start().
    process.setStandardOutputFile(folder + kReportFile);
    process.start();
    if (!process.waitForStarted(-1))
        throw TMerlinFailure(QStringLiteral("Merlin could not be started."), process.errorString());
    if (!finishedWithin(process, static_cast<int>(timeLimit().count()))) {
        process.kill();
        // Waits until the killed process is really gone, so that its remaining error output can be
        // collected for the message.
        process.waitForFinished(-1);
        throw TMerlinFailure(QStringLiteral("Merlin did not finish within %1 and was stopped.")
                                 .arg(durationText(timeLimit())),
                             lastErrorLines(process));
    }
    const QString lastWords = lastErrorLines(process);
    // A program that stopped on its own error without a word in its report tells it elsewhere.
    const bool failed = process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0;
    // A failed exit alone is no reason to throw: if the report has content, the caller reads it
    // and can show Merlin's own fatal text. Only a missing report, or an empty one after a
    // failure, ends the run here.
    if (!QFile::exists(folder + kReportFile) || (failed && QFile(folder + kReportFile).size() == 0))
        throw TMerlinFailure(QStringLiteral("Merlin wrote no report (%1).").arg(kReportFile),
                             lastWords);
    return lastWords;
}

/** The outcome under the title, with "View..." showing every file of the run. */
void tellOutcome(const QString &folder,
                 const QString &instruction,
                 const QString &content,
                 int icon)
{
    // The files are read only once "View..." is chosen, so the text shows what is on disk at that
    // moment.
    if (showMessageDialog(
            kTitle, instruction, content, cbOK, 0, icon, nullptr, QStringLiteral("View..."))
        == mrCustomFirst) {
        presenter().showText(
            {QStringLiteral("Merlin's input and output"), viewerText(folder), kViewerWidth});
    }
}

/** The folder as the user knows it, without its closing "/". */
QString folderText(const QString &folder)
{
    // cleanPath is what takes off the closing "/"; on Windows "C:/Users/a/" becomes "C:\Users\a".
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

} // namespace

// Runs Merlin, then judges its report before opening the haplotype file, so every outcome but
// success is told with the alleles unchanged. Failures in the steps arrive as TMerlinFailure and
// end in the same kind of message; other exceptions pass on to the caller.
void TPedigree::setHaplotypesWithMerlin()
{
    const QString folder = folders::perUserDataFolder();
    // Taken once and used for both writing and reading, so that the columns cannot shift between
    // the two.
    const QStringList markers = CurrentMarkers();
    // Cleared up front and set again only after the haplotypes were read, so each early return and
    // each failure leaves it off.
    setStoreMarkersAfterDisplay(false);
    try {
        folders::makeFolder(folder, true);
        const QString lastWords = runMerlin(*this, markers, folder);

        const std::optional<QStringList> reportLines = readLines(folder + kReportFile);
        if (!reportLines)
            throw TMerlinFailure(
                QStringLiteral("Merlin's report (%1) could not be read.").arg(kReportFile));
        const TReport report = readReport(*reportLines);
        // Checked first, because without that name there is no sign that Merlin got as far as
        // haplotypes; whatever followed its fatal error is then the best explanation to show.
        if (!report.namesHaplotypeFile) {
            tellOutcome(
                folder,
                QStringLiteral("There is an error in the input to Merlin. If you cannot see "
                               "what might be the problem, please submit a bug report. The "
                               "pedigree file is merlin.ped and the output file is "
                               "merlin.txt in the users ")
                    + folderText(folder) + QStringLiteral(" folder."),
                report.fatalText,
                tiError);
            return;
        }
        // Must stay ahead of readHaplotypes: the haplotype file is named in this case too, but its
        // values are not to reach the family.
        if (!report.badInheritance.isEmpty()) {
            tellOutcome(
                folder,
                QStringLiteral("Merlin reports that the pedigree contains errors - these are "
                               "the reported problems. Unfortunately, Merlin does not tell "
                               "us where the problem is."),
                report.badInheritance,
                tiError);
            return;
        }
        const std::optional<QStringList> haplotypes = readLines(folder + kHaplotypeFile);
        // The report can name the file without it being readable, so this is tested separately;
        // Merlin's last error lines go along as details.
        if (!haplotypes)
            throw TMerlinFailure(
                QStringLiteral("Merlin wrote no haplotype file (%1).").arg(kHaplotypeFile),
                lastWords);
        if (readHaplotypes(*this, markers, *haplotypes) == eHaplotypeReading::hrUninformative) {
            tellOutcome(folder,
                        QStringLiteral("Merlin reports that the pedigree was uninformative for "
                                       "haplotyping."),
                        QStringLiteral("Please check the alleles for any problems."),
                        tiError);
            return;
        }
        // From here on the individuals carry Merlin's alleles. A mere warning does not prevent
        // this and only changes the wording of the message.
        setStoreMarkersAfterDisplay(true);
        tellOutcome(
            folder,
            QStringLiteral("Merlin did not report any errors")
                + (report.warning ? QStringLiteral(", but there was a warning") : QString())
                + QLatin1Char('.'),
            QStringLiteral("If you want to see all the output, use the \"View...\" button."),
            tiInformation);
    } catch (const TMerlinFailure &failure) {
        tellOutcome(folder, failure.cause, failure.details, tiError);
    }
}
