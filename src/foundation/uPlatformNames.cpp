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
    // R's batch front end is R itself, run as "R CMD BATCH"; its one-line batch file becomes a
    // shell script kept for the record.
    {"rcmd.exe", "R"},
    {"r.bat", "r.sh"},
    // The linkage program as Debian's fastlink names it, and the clinic's script that runs it
    // (with /bin/sh).
    {"MLINK.EXE", "mlink"},
    {"runml.bat", "runml.sh"},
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
