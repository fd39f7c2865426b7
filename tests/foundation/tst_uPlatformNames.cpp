#include "foundation/uPlatformNames.h"

#include <gtest/gtest.h>

TEST(PlatformNames, windowsNamesMapToTheirCounterpartsHere)
{
    const struct
    {
        const char *windows;
        const char *here;
    } cases[] = {
        {"Famyra.exe", "famyra"},
        {"PORTAVEL.EXE", "portavel"},
        {"Stirpex.dll", "libStirpex.so"},
        {"qzaddons.dll", "libQZAddOns.so"},
        {"Stirpex.chm", "Stirpex.help"},
        {"Schemafix.exe", "schemafix"},
        // The name pattern of the external-source plug-ins.
        {"QZExt*.dll", "libQZExt*.so"},
        // The earlier pedigree program, as its settings name it.
        {"orvane.EXE", "orvane"},
        // The IBIS risk calculators.
        {"RiskFileCalc.exe", "RiskFileCalc"},
        {"ibis risk evaluator.EXE", "IBIS Risk Evaluator"},
        // R run as "R CMD BATCH", its batch file kept as a script; the linkage program both ways
        // its name is spelled, and the script that runs it.
        {"rcmd.exe", "R"},
        {"r.bat", "r.sh"},
        {"MLINK.EXE", "mlink"},
        {"MLINK.exe", "mlink"},
        {"runml.bat", "runml.sh"},
        // Windows starters this system has no counterpart of, and names outside the table.
        {"RunLaptopQZ.exe", ""},
        {"RunQZLaptop.exe", ""},
        {"Pedigree database.upd", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platformName(QString::fromLatin1(c.windows)), QString::fromLatin1(c.here)) << c.windows;
}
