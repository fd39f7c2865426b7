#include "window/uWaitingSources.h"

#include "foundation/uMessageDialog.h"

#include <utility>

TWaitingSource::TWaitingSource(QObject *owner, const QString &className, QList<int> codes)
    : TPedigreeSources(owner)
    , fClassName(className)
    , fCodes(std::move(codes))
{
    sourceName = className;
}

int TWaitingSource::getPedigree(int inputType,
                                TPedigree &pedigree,
                                QString &addPedInfo,
                                const TCheckDBPedigree &checkDBPed,
                                bool &manifestationBoxSet,
                                bool appending)
{
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
    showMessageDialog(QStringLiteral("Loading pedigree"),
                      QStringLiteral("This source of families is not available yet."),
                      QStringLiteral("Input type %1 (%2).").arg(inputType).arg(fClassName),
                      cbClose,
                      0,
                      tiInformation);
    return -1;
}

bool TWaitingSource::actionsVersionNumber(int num)
{
    return fCodes.contains(num);
}

QList<int> sourceInputTypes(const QString &className)
{
    static const std::pair<const char *, QList<int>> table[] = {
        {"TQuestionnaireSource", {201, 214}},
        {"TVAZERASource", {315, 325, 335}},
        {"TExternalDllSource", {521}},
        {"TPedigreeDBSource", {601, 603, 617, 639}},
    };
    for (const auto &[name, codes] : table)
        if (className == QLatin1String(name))
            return codes;
    return {};
}
