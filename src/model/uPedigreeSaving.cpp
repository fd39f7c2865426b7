// Saving hooks of the pedigree (positions, the final state, test results), the name of the
// drawing saved on closing, and the CSV and XML exports.
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uDateTimeFormat.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSaveOptions.h"
#include "model/uCsvExport.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uPedigreeXMLExport.h"
#include "model/uPositionsWriter.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The number itself when it reads as a whole number; else its digits up to the first other
// character (none when it starts with one, or has none and still does not read).
QString numericPart(const QString &number)
{
    bool isNumber = false;
    number.toInt(&isNumber);
    if (isNumber)
        return number;
    for (qsizetype i = 0; i < number.size(); ++i)
        if (!number.at(i).isDigit() || number.at(i).unicode() > 0x7F)
            return number.left(i);
    return QString();
}

QString fileTypeExtension(eSaveOptionsFileType type)
{
    switch (type) {
    case soPNG:
        return QStringLiteral(".png");
    case soJPG:
        return QStringLiteral(".jpg");
    case soEMF:
        return QStringLiteral(".svg");
    case soBMP:
        return QStringLiteral(".bmp");
    }
    return QString();
}

// Whether a name taken relative to a folder still names something inside it.
bool staysInsideFolder(const QString &name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return false;
    const QString clean = QDir::cleanPath(name);
    return clean != QLatin1String(".") && clean != QLatin1String("..")
           && !clean.startsWith(QLatin1String("../"));
}

// A diagnosis' age at diagnosis for the CSV table: the number of its first entry's age code.
QString csvAge(int code)
{
    return QString::number(code > 0 ? code & kAgeNumberMask : 0);
}

} // namespace

void TPedigree::savePositions()
{
    IPedigreeWriter &writer = pedigreeWriter();
    if (auto *whole = dynamic_cast<IPositionsWriter *>(&writer)) {
        whole->savePositions(*this);
        return;
    }
    for (const auto &symbol : fSymbols)
        writer.savePosition(*symbol, *this);
    for (const auto &annotation : fAnnotations)
        writer.savePosition(*annotation, *this);
    writer.savePosition(Manifestations(), *this);
}

void TPedigree::saveFinal()
{
    savePositions();
    IPedigreeWriter &writer = pedigreeWriter();
    writer.refreshPedigreeData(
        *this, setPedInfo{piNumSymbols}, QStringList{QString::number(fSymbols.size())});
    if (fWasUpdated)
        writer.recordUserAction(uaUpdatePed, *this);
}

void TPedigree::saveTestResults(QStringList *outList)
{
    for (const auto &symbol : fSymbols)
        symbol->saveTestResults(outList);
}

QString TPedigree::saveOnCloseFileName() const
{
    const TSaveOptions &options = SaveOptions();
    QString base;
    switch (options.useNameOrNumber) {
    case soNoTitle:
        break;
    case soNumber:
        base = fPedigreeNum;
        break;
    case soNumericNumber:
        base = numericPart(fPedigreeNum);
        break;
    case soName:
        base = fName.isEmpty() ? fPedigreeNum : fName;
        break;
    }

    // The base name comes from the family's data: it may not reach outside the folder.
    QString name;
    if (!base.isEmpty()) {
        name = safeFileName(base) + options.spacer;
        if (!options.dateFormat.isEmpty())
            name += formatDateTime(options.dateFormat, clockNow());
        name += fileTypeExtension(options.useFileType);
    }
    if (!staysInsideFolder(name)) {
        showMessageDialog(QStringLiteral("Save pedigree drawing on close"),
                          fPedigreeNum,
                          QStringLiteral("This does not provide a valid file name.\r\n"
                                         "The drawing has not been saved."),
                          cbOK,
                          0,
                          tiError);
        return QString();
    }
    const QString &folder = options.fileLocation;
    return folder.isEmpty() ? name : folders::withSlash(folder) + name;
}

void TPedigree::ExportAsCSV()
{
    const std::unique_ptr<ICsvOutputForm> form = makeCsvOutputForm();
    if (!form) {
        showMessageDialog(
            QStringLiteral("Export as CSV"),
            QStringLiteral("The field selection for the CSV export is not available."),
            QStringLiteral("Nothing has been written."),
            cbOK,
            0,
            tiInformation);
        return;
    }
    QStringList lines;
    if (!form->Execute(lines, *this))
        return;

    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.folder = settings().CsvDir();
    request.fileName = fPedigreeNum + QStringLiteral(".csv");
    request.filter = QStringLiteral("CSV files (*.csv)");
    request.defaultSuffix = QStringLiteral("csv");
    const QString fileName = presenter().chooseFile(request);
    if (fileName.isEmpty())
        return;
    settings().setCsvDir(folders::withSlash(QFileInfo(fileName).absolutePath()));
    QString error;
    if (!saveLinesAsText(fileName, lines, &error))
        showMessageDialog(QStringLiteral("Export as CSV"),
                          QStringLiteral("The file could not be written."),
                          fileName + QStringLiteral("\r\n") + error,
                          cbOK,
                          0,
                          tiError);
}

QString TPedigree::csvManifestations(const TSymbol &symbol) const
{
    constexpr int kDiagnoses = 4;
    QStringList fields;
    for (int i = 0; i < kDiagnoses; ++i) {
        const TIndManifestation *diagnosis = symbol.getManifestation(i);
        if (diagnosis == nullptr) {
            fields << QString() << QString() << QString();
            continue;
        }
        const TManifestation *disease = Manifestations().getManifestation(diagnosis->ID());
        const QString age = csvAge(diagnosis->ManifestationStatus().getAgeDiagnosed(1));
        fields << (disease != nullptr ? disease->description() : QString()) << age << age;
    }
    return fields.join(QStringLiteral(", "));
}

void TPedigree::ExportToXML()
{
    const auto *xmlExport = TScopedInstance<TPedigreeXMLExport>::installed();
    if (xmlExport && xmlExport->savePedigree && xmlExport->savePedigree(*this))
        return;
    // The family-history source only reads: it writes no file, and the user is told so rather
    // than left looking for one.
    showMessageDialog(QStringLiteral("Export to XML"),
                      QStringLiteral("No XML file has been written."),
                      QStringLiteral("Family-history XML files can be read into the pedigree "
                                     "database, but a family is not written as one."),
                      cbOK,
                      0,
                      tiInformation);
}
