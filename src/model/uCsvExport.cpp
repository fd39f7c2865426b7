/*
 * Gets the CSV field form from the installed maker, and writes finished lines to disk in one call
 * after converting them in memory.
 */
#include "model/uCsvExport.h"

#include "foundation/uAnsi.h"

#include <QSaveFile>

ICsvOutputForm::~ICsvOutputForm() = default;

std::unique_ptr<ICsvOutputForm> makeCsvOutputForm()
{
    const auto *maker = TScopedInstance<TCsvOutputFormMaker>::installed();
    return maker && maker->make ? maker->make() : nullptr;
}

bool saveLinesAsText(const QString &fileName, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toWindows1252(line);
        bytes += "\r\n";
    }
    QSaveFile file(fileName);
    // A short write fails the size test before commit(), so the former file stays.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error != nullptr)
        *error = file.errorString();
    return false;
}
