#include "model/uCsvExport.h"

#include "foundation/uAnsi.h"

#include <QSaveFile>

namespace {

TCsvOutputFormMaker &formMaker()
{
    static TCsvOutputFormMaker maker;
    return maker;
}

} // namespace

ICsvOutputForm::~ICsvOutputForm() = default;

TCsvOutputFormMaker setCsvOutputFormMaker(TCsvOutputFormMaker maker)
{
    TCsvOutputFormMaker former = std::move(formMaker());
    formMaker() = std::move(maker);
    return former;
}

std::unique_ptr<ICsvOutputForm> makeCsvOutputForm()
{
    return formMaker() ? formMaker()() : nullptr;
}

bool saveLinesAsText(const QString &fileName, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toWindows1252(line);
        bytes += "\r\n";
    }
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error != nullptr)
        *error = file.errorString();
    return false;
}
