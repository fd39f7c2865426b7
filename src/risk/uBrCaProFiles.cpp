#include "risk/uBrCaProFiles.h"

#include "foundation/uAnsi.h"
#include "foundation/uFolders.h"
#include "foundation/uOutsideRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

const QString kProbsSlot = QStringLiteral("Slot \"probs\":");
const QString kPredictionsSlot = QStringLiteral("Slot \"predictions\":");
const QString kCounseleeSlot = QStringLiteral("Slot \"counselee.id\":");
const QString kProcTime = QStringLiteral("> proc.time()");
const QString kPackageFolder = QStringLiteral("BayesMendel");

QString modelTitle(cancerTypes model)
{
    switch (model) {
    case brca:
        return QStringLiteral("BrCaPro");
    case crc:
        return QStringLiteral("MMRpro");
    case panc:
        return QStringLiteral("PancPro");
    case mela:
        return QStringLiteral("MelaPro");
    }
    return QString();
}

// One value of a data row: left-justified in three characters and a blank, so that a value of
// four digits stays apart from the next.
QString rowValue(int value)
{
    return QString::number(value).leftJustified(3) + QLatin1Char(' ');
}

QString n(int value)
{
    return QString::number(value);
}

// The row as written: a first-disease count above 1 becomes 1, except for BRCAPRO, whose
// second-disease flag is capped instead and whose two breast ages come in order.
TBrCaProFamilyOutputRec writtenRow(cancerTypes model, TBrCaProFamilyOutputRec row)
{
    if (model == brca) {
        if (row[bcSecondFlag] > 1)
            row[bcSecondFlag] = 1;
        if (row[bcFirstSecondAge] > 1 && row[bcFirstSecondAge] < row[bcFirstAge])
            std::swap(row[bcFirstSecondAge], row[bcFirstAge]);
    } else {
        if (row[bcFirstCount] > 1)
            row[bcFirstCount] = 1;
        if (model == crc && row[bcSecondFlag] > 1)
            row[bcSecondFlag] = 1;
    }
    return row;
}

void appendBrcaproScript(QStringList &out,
                         const TBayesMendelVersion &version,
                         bool ashkenazim,
                         const std::vector<TBrCaProFamilyOutputRec> &rows,
                         int counseleeId)
{
    const int theVersion = version.number();
    if (theVersion >= 200008)
        out << QStringLiteral(
            "data(BRCApenet.metaDSL.2008, death.othercauses, compriskSurv, CBRCApenet.2012)");
    else if (version.minorVersion != 0 || version.releaseNum > 2)
        out << QStringLiteral("data(BRCApenet.metaDSL.2008, death.othercauses, compriskSurv, "
                              "CBRCApenet.metaDSL.2009)");
    else
        out << QStringLiteral("data(BRCApenet.metaDSL.2008, death.othercauses, compriskSurv)");
    out << QStringLiteral("BRCA1 <- BRCA2 <- TestOrder <- rep(0,nrow(infam))");
    int order = 0;
    for (const auto &row : rows) {
        const QString id = n(row[bcID]);
        if (row[bcGene1] != 0)
            out << QStringLiteral("BRCA1[%1] <- %2").arg(id, n(row[bcGene1]));
        if (row[bcGene2] != 0)
            out << QStringLiteral("BRCA2[%1] <- %2").arg(id, n(row[bcGene2]));
        if (row[bcGene1] != 0 || row[bcGene2] != 0)
            out << QStringLiteral("TestOrder[%1] <- %2").arg(id, n(++order));
    }
    out << QStringLiteral("germline.testing <- data.frame(BRCA1,BRCA2,TestOrder)");
    out << QStringLiteral("marker.testing <- data.frame(matrix(rep(0,nrow(infam)*5), ncol=5))");
    out << QStringLiteral(
        "colnames(marker.testing) <- c(\"ER\",\"CK14\",\"CK5.6\",\"PR\",\"HER2\")");
    static const std::array<std::pair<int, const char *>, 5> markers = {{
        {bcER, "ER"},
        {bcCK14, "CK14"},
        {bcCK56, "CK5.6"},
        {bcPR, "PR"},
        {bcHER2, "HER2"},
    }};
    for (const auto &row : rows) {
        for (const auto &[column, name] : markers) {
            // The rows hold 2 for positive and 1 for negative; R takes 1 and 2.
            if (row[column] == 2 || row[column] == 1)
                out << QStringLiteral("marker.testing[%1, \"%2\"] <- %3")
                           .arg(n(row[bcID]), QLatin1String(name), row[column] == 2 ? "1" : "2");
        }
    }
    out << QStringLiteral("Oophorectomy <- c(rep(0,(nrow(infam))))");
    out << QStringLiteral("AgeOophorectomy <- c(rep(1,(nrow(infam))))");
    // The per-row lines set the data frame too, so they follow it.
    out << QStringLiteral("oophorectomy <- data.frame(Oophorectomy,AgeOophorectomy)");
    for (const auto &row : rows) {
        if (row[bcOophorectomy] == 0)
            continue;
        const QString id = n(row[bcID]);
        const QString age = n(row[bcOophorectomyAge]);
        out << QStringLiteral("Oophorectomy[%1] <- 1").arg(id)
            << QStringLiteral("AgeOophorectomy[%1] <- %2").arg(id, age)
            << QStringLiteral("oophorectomy[%1, \"Oophorectomy\"] <- 1").arg(id)
            << QStringLiteral("oophorectomy[%1, \"AgeOophorectomy\"] <- %2").arg(id, age);
    }
    const QString start = QStringLiteral("brcapro(family=infam, marker.testing=marker.testing, ");
    const QString middle = QStringLiteral(", germline.testing = germline.testing, "
                                          "oophorectomy=oophorectomy");
    if (theVersion >= 200008)
        out << start + n(counseleeId) + middle + QLatin1Char(')');
    else if (ashkenazim)
        out << start + n(counseleeId) + middle + QStringLiteral(", allef.type=\"AJ\")");
    else
        out << start + QStringLiteral("counselee.id=") + n(counseleeId) + middle
                   + QStringLiteral(", allef.type=\"nonAJ\")");
}

void appendMmrproScript(QStringList &out,
                        const std::vector<TBrCaProFamilyOutputRec> &rows,
                        int counseleeId)
{
    out << QStringLiteral("MLH1 <- MSH2 <- MSH6 <- TestOrder <- rep(0, nrow(infam))");
    static const std::array<std::pair<int, const char *>, 3> genes = {{
        {bcGene1, "MLH1"},
        {bcGene2, "MSH2"},
        {bcGene3, "MSH6"},
    }};
    for (const auto &row : rows)
        for (const auto &[column, name] : genes)
            if (row[column] != 0)
                out << QStringLiteral("%1[%2] <- %3")
                           .arg(QLatin1String(name), n(row[bcID]), n(row[column]));
    out << QStringLiteral("MSI <- location <- rep(0, nrow(infam))");
    out << QStringLiteral("marker.testing <- data.frame(MSI, location)");
    for (const auto &row : rows) {
        if (row[bcER] != 0)
            out << QStringLiteral("marker.testing[%1, \"MSI\"] <- %2")
                       .arg(n(row[bcID]), n(row[bcER]));
        if (row[bcCK14] != 0)
            out << QStringLiteral("marker.testing[%1, \"location\"] <- %2")
                       .arg(n(row[bcID]), n(row[bcCK14]));
    }
    out << QStringLiteral("germline.testing <- data.frame(MLH1, MSH2, MSH6, TestOrder)");
    out << QStringLiteral("data(MMRpenet.2008, death.othercauses)");
    out << QStringLiteral("MMRpro(family=infam, germline.testing=germline.testing, counselee.id=")
               + n(counseleeId) + QStringLiteral(", marker.testing=marker.testing)");
}

void appendMelaproScript(QStringList &out,
                         const std::vector<TBrCaProFamilyOutputRec> &rows,
                         int counseleeId)
{
    out << QStringLiteral("P16 <- TestOrder <- rep(0, nrow(infam))");
    int order = 0;
    for (const auto &row : rows) {
        if (row[bcGene1] > 0)
            out << QStringLiteral("P16[%1] <- %2").arg(n(row[bcID]), n(row[bcGene1]))
                << QStringLiteral("TestOrder[%1] <- %2").arg(n(row[bcID]), n(++order));
    }
    out << QStringLiteral("germline.testing <- data.frame(P16, TestOrder)");
    out << QStringLiteral("data(melapenet.HBI.2009, death.othercauses)");
    out << QStringLiteral("melapro(family=infam, counselee.id=") + n(counseleeId)
               + QStringLiteral(", germline.testing=germline.testing, print=TRUE)");
}

QString quoted(const QString &path)
{
    QString inner = path;
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            if (!copyFolder(entry.filePath(), target))
                return false;
        } else if (entry.isFile() && !QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

TOutsideRunRequest rRequest(const TBayesMendelPackage &package, const QString &workingFolder)
{
    TOutsideRunRequest request;
    request.program = package.rProgram;
    request.workingFolder = workingFolder;
    request.extraEnvironment = rEnvironment(package.privateLibrary);
    request.timeLimitSeconds = package.timeLimitSeconds;
    request.wait = package.wait;
    return request;
}

// The outcome of an R run in words (empty for a run that ended well or was cancelled).
bool rRunSucceeded(const TOutsideRunResult &result, QString &error, bool *cancelled)
{
    if (cancelled)
        *cancelled = result.outcome == TOutsideRunOutcome::Cancelled;
    if (result.succeeded())
        return true;
    error = outsideRunMessage(result, QStringLiteral("R"));
    return false;
}

} // namespace

const std::array<TBayesMendelMenuEntry, 5> &bayesMendelMenuEntries()
{
    static const std::array<TBayesMendelMenuEntry, 5> entries = {{
        {QStringLiteral("BrcaPro - caucasian"), QKeySequence(Qt::Key_F12)},
        {QStringLiteral("BrcaPro - Ashkenazi"), QKeySequence(Qt::SHIFT | Qt::Key_F12)},
        {QStringLiteral("MMRPro - colorectal && endometrial"), QKeySequence(Qt::Key_F11)},
        {QStringLiteral("PancPro - pancreatic cancer"), QKeySequence(Qt::CTRL | Qt::Key_F11)},
        {QStringLiteral("MelaPro - malignant melanoma"), QKeySequence(Qt::ALT | Qt::Key_F11)},
    }};
    return entries;
}

void parsePackageVersion(const QString &text, TBayesMendelVersion &version)
{
    const QString trimmed = text.trimmed();
    version.versionStr = trimmed;
    const qsizetype dot = trimmed.indexOf(QLatin1Char('.'));
    const qsizetype dash = trimmed.indexOf(QLatin1Char('-'));
    bool ok = false;
    const int major = trimmed.left(dot < 0 ? trimmed.size() : dot).toInt(&ok);
    if (!ok)
        return;
    version.majorVersion = major;
    if (dot < 0)
        return;
    const int minor = trimmed.mid(dot + 1, dash < 0 ? -1 : dash - dot - 1).toInt(&ok);
    if (!ok)
        return;
    version.minorVersion = minor;
    if (dash < 0)
        return;
    const int release = trimmed.mid(dash + 1, 5).toInt(&ok);
    if (ok)
        version.releaseNum = release;
}

TBayesMendelVersion readPackageVersion(const QString &descriptionFile)
{
    TBayesMendelVersion version;
    QFile file(descriptionFile);
    if (!file.open(QIODevice::ReadOnly))
        return version;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Version:"))) {
            parsePackageVersion(line.mid(8), version);
            break;
        }
    }
    return version;
}

void renumberBrcaproRows(std::vector<TBrCaProFamilyOutputRec> &rows)
{
    QHash<int, int> numbers;
    for (std::size_t r = 0; r < rows.size(); ++r)
        numbers.insert(rows[r][bcID], int(r) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        TBrCaProFamilyOutputRec &row = rows[r];
        row[bcID] = int(r) + 1;
        for (const int column : {int(bcFather), int(bcMother)}) {
            if (row[std::size_t(column)] != 0)
                row[std::size_t(column)] = numbers.value(row[std::size_t(column)], 0);
        }
    }
}

QStringList brcaproDataLines(cancerTypes model,
                             int theVersion,
                             bool ashkenazim,
                             const std::vector<TBrCaProFamilyOutputRec> &rows)
{
    static const QString kBreastHeader = QStringLiteral(
        "ID Relation Gender FatherID MotherID AffectedBreast AffectedOvary AgeBreast AgeOvary "
        "AgeBreastContralateral");
    QString header;
    std::vector<int> columns;
    QString ending;
    switch (model) {
    case brca:
        header = kBreastHeader;
        columns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        if (theVersion >= 200006) {
            header += QStringLiteral(" Twins");
            columns.push_back(bcTwins);
        }
        if (theVersion >= 200008) {
            header += QStringLiteral(" ethnic");
            ending = ashkenazim ? QStringLiteral(" AJ") : QStringLiteral(" nonAJ");
        }
        break;
    case crc:
        header = QStringLiteral("ID Relation Gender FatherID MotherID AffectedColon "
                                "AffectedEndometrium AgeColon AgeEndometrium");
        columns = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        break;
    case panc:
        header =
            QStringLiteral("ID Relation Gender FatherID MotherID AffectedPancreas AgePancreas");
        columns = {0, 1, 2, 3, 4, 5, 7};
        break;
    case mela:
        header = QStringLiteral("ID Gender FatherID MotherID AffectedSkin AgeSkin");
        columns = {0, 2, 3, 4, 5, 7};
        break;
    }
    QStringList lines{header};
    lines.reserve(qsizetype(rows.size()) + 1);
    for (const auto &original : rows) {
        const TBrCaProFamilyOutputRec row = writtenRow(model, original);
        QString line;
        line.reserve(qsizetype(columns.size()) * 4 + 6);
        for (const int column : columns)
            line += rowValue(row[column]);
        lines << line + ending;
    }
    return lines;
}

QStringList brcaproScriptLines(cancerTypes model,
                               const TBayesMendelVersion &version,
                               bool ashkenazim,
                               const std::vector<TBrCaProFamilyOutputRec> &rows,
                               int counseleeId)
{
    QStringList out{QStringLiteral("library(BayesMendel)"),
                    QStringLiteral("infam <- read.table(\"brcapro.dat\", header=TRUE)")};
    switch (model) {
    case brca:
        appendBrcaproScript(out, version, ashkenazim, rows, counseleeId);
        break;
    case crc:
        appendMmrproScript(out, rows, counseleeId);
        break;
    case panc:
        out << QStringLiteral("data(pancpenet.2008, death.othercauses)")
            << QStringLiteral("pancpro(family=infam, counselee.id=") + n(counseleeId)
                   + QLatin1Char(')');
        break;
    case mela:
        appendMelaproScript(out, rows, counseleeId);
        break;
    }
    return out;
}

QStringList rBatchArguments()
{
    return {QStringLiteral("CMD"),
            QStringLiteral("BATCH"),
            QStringLiteral("--vanilla"),
            QStringLiteral("brcapro.batch"),
            QStringLiteral("brcapro.batch.ROut")};
}

QStringList rRecordLines(const QString &rProgram, const QString &dataFolder)
{
    const QString folder = folders::withSlash(dataFolder);
    return {QStringLiteral("#!/bin/sh"),
            QStringLiteral("cd ") + quoted(folder) + QStringLiteral(" && ") + quoted(rProgram)
                + QStringLiteral(" CMD BATCH --vanilla ")
                + quoted(folder + QStringLiteral("brcapro.batch")) + QLatin1Char(' ')
                + quoted(folder + QStringLiteral("brcapro.batch.ROut")) + QStringLiteral(" >")
                + quoted(folder + QStringLiteral("outfil.out"))};
}

bool writeWindowsLines(const QString &fileName, const QStringList &lines, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toWindows1252(line);
        bytes += "\r\n";
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool readTranscriptLines(const QString &fileName, QStringList &lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = fromWindows1252(bytes);
    text.remove(QLatin1Char('\r'));
    lines = text.split(QLatin1Char('\n'));
    // A last line end ends the last line; it begins no new one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

QString bayesMendelHeader(const QString &versionStr)
{
    return QStringLiteral("Calculations using the R BayesMendel Package (") + versionStr
           + QLatin1Char(')');
}

bool tidyBrCaProTranscript(QStringList &lines, const TBrCaProReportHead &head, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const qsizetype probs = lines.indexOf(kProbsSlot);
    if (probs >= 0) {
        lines[probs] = QString();
        if (probs > 6)
            lines.remove(6, probs - 6);
        lines.removeFirst();
        const QString blanks(3, QLatin1Char(' '));
        lines.insert(0, blanks);
        lines.insert(0, blanks);
        lines.insert(0, blanks);
        lines[0] = QStringLiteral("     ") + modelTitle(head.model) + QLatin1Char(' ')
                   + bayesMendelHeader(head.versionStr);
        lines.removeOne(kPredictionsSlot);
        const qsizetype prompt = lines.indexOf(QStringLiteral("> "));
        if (prompt > 0)
            lines.remove(prompt - 1, 2);
        else if (prompt == 0)
            lines.removeFirst();
        const qsizetype counselee = lines.indexOf(kCounseleeSlot);
        if (counselee < 0)
            return fail(QStringLiteral("The transcript has no line \"%1\".").arg(kCounseleeSlot));
        while (counselee < lines.size() && lines.at(counselee) != kProcTime)
            lines.removeAt(counselee);
    }
    if (lines.size() < 3)
        return fail(QStringLiteral("The transcript has only %1 lines.").arg(lines.size()));
    QStringList head7{head.parameterLine,
                      QString(),
                      QStringLiteral("Family number ") + head.pedigreeNumber,
                      QString(),
                      QStringLiteral("  Calculations for %1 %2 [%3]")
                          .arg(head.firstName, head.lastName, n(head.symbolIndex)),
                      QStringLiteral("                    at age ") + head.analysisAge,
                      QString(),
                      QStringLiteral("Affected individuals :-")};
    const QString indent(6, QLatin1Char(' '));
    if (head.affected.isEmpty())
        head7 << indent + QStringLiteral("None");
    for (const QString &line : head.affected)
        head7 << indent + line;
    head7 << QString();
    if (!head.results.isEmpty()) {
        head7 << QString() << QStringLiteral(" Results of genetic tests:");
        for (const QString &line : head.results)
            head7 << indent + line;
        head7 << QString();
    }
    for (qsizetype i = 0; i < head7.size(); ++i)
        lines.insert(3 + i, head7.at(i));
    return true;
}

QString privateRLibrary()
{
    return folders::perUserDataFolder() + QStringLiteral("R/library/");
}

QProcessEnvironment rEnvironment(const QString &privateLibrary)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    environment.insert(QStringLiteral("R_LIBS"), privateLibrary);
    return environment;
}

bool loadedPackageVersion(const TBayesMendelPackage &package,
                          TBayesMendelVersion &version,
                          QString &error,
                          bool *cancelled)
{
    QTemporaryDir work;
    if (!work.isValid()) {
        error = work.errorString();
        return false;
    }
    TOutsideRunRequest request = rRequest(package, work.path());
    request.arguments = {
        QStringLiteral("--vanilla"),
        QStringLiteral("--slave"),
        QStringLiteral("-e"),
        QStringLiteral("cat(system.file(\"DESCRIPTION\", package = \"BayesMendel\"))")};
    request.outputFile = work.filePath(QStringLiteral("description.txt"));
    request.waitingText = QStringLiteral("<b>Asking R for its BayesMendel package.</b>");
    if (!rRunSucceeded(runOutside(request), error, cancelled))
        return false;
    QFile answer(request.outputFile);
    if (!answer.open(QIODevice::ReadOnly)) {
        error = answer.errorString();
        return false;
    }
    const QString description = QString::fromUtf8(answer.readAll()).trimmed();
    version = description.isEmpty() ? TBayesMendelVersion() : readPackageVersion(description);
    return true;
}

bool installBayesMendel(const TBayesMendelPackage &package, QString &error, bool *cancelled)
{
    const QString library = folders::withSlash(package.privateLibrary);
    if (!folders::makeFolder(library, true)) {
        error = QStringLiteral("The folder %1 could not be made.").arg(library);
        return false;
    }
    // The work folder lies beside the library, so the installed copy moves in by a rename.
    QTemporaryDir work(QFileInfo(library + QStringLiteral("..")).absoluteFilePath()
                       + QStringLiteral("/install-XXXXXX"));
    if (!work.isValid()) {
        error = work.errorString();
        return false;
    }
    const QString source = work.filePath(QStringLiteral("source/") + kPackageFolder);
    const QString built = work.filePath(QStringLiteral("library"));
    if (!copyFolder(package.shippedFolder, source) || !QDir().mkpath(built)) {
        error = QStringLiteral("The package in %1 could not be copied.").arg(package.shippedFolder);
        return false;
    }
    TOutsideRunRequest request = rRequest(package, work.path());
    request.arguments = {QStringLiteral("CMD"),
                         QStringLiteral("INSTALL"),
                         QStringLiteral("--library=") + built,
                         source};
    request.outputFile = work.filePath(QStringLiteral("install.out"));
    request.waitingText = QStringLiteral("<b>Installing the BayesMendel package for R.</b>");
    if (!rRunSucceeded(runOutside(request), error, cancelled)) {
        if (!error.isEmpty())
            error = QStringLiteral("The BayesMendel package could not be installed. ") + error;
        return false;
    }
    const QString target = library + kPackageFolder;
    const QString old = work.filePath(QStringLiteral("old"));
    const bool hadOld = QFileInfo::exists(target);
    if (hadOld && !QDir().rename(target, old)) {
        error = QStringLiteral("The installed package in %1 could not be replaced.").arg(target);
        return false;
    }
    if (!QDir().rename(built + QLatin1Char('/') + kPackageFolder, target)) {
        if (hadOld)
            QDir().rename(old, target);
        error = QStringLiteral("The new package could not be moved to %1.").arg(target);
        return false;
    }
    return true;
}

TPackageCheck checkBayesMendelPackage(const TBayesMendelPackage &package,
                                      TBayesMendelVersion &installed,
                                      QString &error)
{
    bool cancelled = false;
    if (!loadedPackageVersion(package, installed, error, &cancelled))
        return cancelled ? TPackageCheck::Cancelled : TPackageCheck::Failed;
    const TBayesMendelVersion shipped =
        readPackageVersion(package.shippedFolder + QStringLiteral("DESCRIPTION"));
    if (shipped.number() <= installed.number())
        return TPackageCheck::Ready;
    if (!installBayesMendel(package, error, &cancelled))
        return cancelled ? TPackageCheck::Cancelled : TPackageCheck::Ready;
    TBayesMendelVersion now;
    if (!loadedPackageVersion(package, now, error, &cancelled))
        return cancelled ? TPackageCheck::Cancelled : TPackageCheck::Failed;
    installed = now;
    return TPackageCheck::Ready;
}
