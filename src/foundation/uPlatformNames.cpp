#include "foundation/uPlatformNames.h"

#include <iterator>

namespace {

struct TNameRow
{
    const char *windows;
    const char *here;
};

constexpr TNameRow kNames[] = {
    {"Famyra.exe", "famyra"},
    {"Portavel.exe", "portavel"},
    {"Stirpex.dll", "libStirpex.so"},
    {"QZAddOns.dll", "libQZAddOns.so"},
    {"Stirpex.chm", "Stirpex.help"},
    {"Schemafix.exe", "schemafix"},
    {"QZExt*.dll", "libQZExt*.so"},
    // The earlier pedigree program: its own build here, or a script that starts it (under Wine).
    {"Orvane.exe", "orvane"},
    // The IBIS risk calculators, newer and older: a build here, or a script beside it.
    {"RiskFileCalc.exe", "RiskFileCalc"},
    {"IBIS Risk Evaluator.exe", "IBIS Risk Evaluator"},
};

} // namespace

QString platformName(const QString &windowsName)
{
    for (const TNameRow &row : kNames) {
        if (windowsName.compare(QLatin1String(row.windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.here);
    }
    return {};
}
