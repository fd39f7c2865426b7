#include "foundation/uTidy.h"

QString tidyProgram(const QString &libraryFolder)
{
    return {};
}

bool runTidy(const QString &program, const QString &fileName, int limitMs)
{
    return false;
}

bool tidyFile(const QString &libraryFolder, const QString &fileName)
{
    return runTidy(tidyProgram(libraryFolder), fileName);
}
