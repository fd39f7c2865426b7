#include "foundation/forms/uPdfPrintFile.h"

#include "foundation/rezuzViewerUtils.h"
#include "foundation/uPresenter.h"
#include "foundation/uSharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

/**
 * Whether a PDF file came out whole: it ends with its trailer, and the cross-reference table
 * stands where the trailer says. A job cut short (a full disk, a size limit) ends elsewhere.
 */
bool isWholePdf(QFile &file)
{
    const qint64 size = file.size();
    if (size < 16 || !file.seek(size - std::min<qint64>(size, 1024)))
        return false;
    const QByteArray tail = file.readAll().trimmed();
    if (!tail.endsWith("%%EOF"))
        return false;
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        return false;
    const qsizetype from = at + qsizetype(std::strlen("startxref"));
    bool number = false;
    const qint64 table = tail.mid(from, tail.size() - 5 - from).trimmed().toLongLong(&number);
    return number && table >= 0 && table < size && file.seek(table) && file.read(4) == "xref";
}

} // namespace

bool choosePdfOutputFile(QPrinter &printer, const QString &fileName)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return true;
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("Print to PDF file");
    request.folder = fileDialogFolder(QString());
    request.fileName = fileName;
    request.filter = QStringLiteral("PDF files (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    const QString file = presenter().chooseFile(request);
    if (file.isEmpty())
        return false;
    printer.setOutputFileName(file);
    return true;
}

void proposePdfOutputFile(QPrinter &printer, const QString &fileName)
{
    printer.setDocName(QFileInfo(fileName).completeBaseName());
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        printer.setOutputFileName(fileDialogFolder(QString()) + fileName);
}

TPdfPrintFile::TPdfPrintFile(QPrinter &printer)
    : fPrinter(printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    fChosen = printer.outputFileName();
    const QFileInfo chosen(fChosen);
    const QDir folder = chosen.absoluteDir();
    // A new file of its own, hidden beside the chosen one so that it can take its name in one
    // step; made here so that no other file of that name is written over.
    for (int attempt = 0; attempt < 16 && fWriting.isEmpty(); ++attempt) {
        const QString name =
            folder.filePath(QStringLiteral(".%1.%2.pdf")
                                .arg(chosen.fileName())
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            fWriting = name;
            // The rights of the file it replaces, or of a new file in that place.
            fReplaces = chosen.exists();
            const bool given = fReplaces ? file.setPermissions(QFile(fChosen).permissions())
                                         : folders::shareNewFile(file, fChosen);
            if (!given) {
                fError = fChosen + QStringLiteral(": ") + file.errorString();
                file.close();
                QFile::remove(fWriting);
                fWriting.clear();
                return;
            }
        } else if (!QFileInfo::exists(name)) {
            // Not a name taken by chance: the folder is missing or closed.
            fError = fChosen + QStringLiteral(": ") + file.errorString();
            return;
        }
    }
    if (fWriting.isEmpty()) {
        if (fError.isEmpty())
            fError = fChosen + QStringLiteral(": no file could be made in its folder.");
        return;
    }
    printer.setOutputFileName(fWriting);
}

TPdfPrintFile::~TPdfPrintFile()
{
    if (fChosen.isEmpty())
        return;
    if (!fWriting.isEmpty())
        QFile::remove(fWriting);
    fPrinter.setOutputFileName(fChosen);
}

bool TPdfPrintFile::ready(QString &error) const
{
    if (fChosen.isEmpty() || !fWriting.isEmpty())
        return true;
    error = fError;
    return false;
}

bool TPdfPrintFile::putInPlace(QString &error)
{
    if (fChosen.isEmpty())
        return true;
    if (fWriting.isEmpty()) {
        error = fError;
        return false;
    }
    const QString notWhole = (fReplaces ? QStringLiteral("The PDF file %1 could not be written "
                                                         "whole; the file there before is kept.")
                                        : QStringLiteral("The PDF file %1 could not be written "
                                                         "whole; no file was made."))
                                 .arg(QDir::toNativeSeparators(fChosen));
    QFile file(fWriting);
    if (!file.open(QIODevice::ReadOnly) || !isWholePdf(file)) {
        error = notWhole;
        return false;
    }
    // On the disk before it takes the name: a full disk may tell only now.
    if (::fsync(file.handle()) != 0) {
        error = notWhole;
        return false;
    }
    file.close();
    if (std::rename(QFile::encodeName(fWriting).constData(), QFile::encodeName(fChosen).constData())
        != 0) {
        error = fChosen + QStringLiteral(": ") + qt_error_string(errno);
        return false;
    }
    fWriting.clear();
    return true;
}
