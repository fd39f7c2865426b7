#include "foundation/uOutsideRun.h"

#include "foundation/uIniFile.h"

TOutsideRunResult runOutside(const TOutsideRunRequest &request)
{
    Q_UNUSED(request);
    TOutsideRunResult result;
    result.reason = QStringLiteral("not available");
    return result;
}

QString outsideRunMessage(const TOutsideRunResult &result, const QString &programName)
{
    Q_UNUSED(result);
    return programName;
}

int programTimeLimitSeconds(const TMemIniFile &userSettings)
{
    return userSettings.ReadInteger(
        QStringLiteral("Risk information"), QStringLiteral("Program time limit"), 600);
}
