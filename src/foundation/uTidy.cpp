#include "foundation/uTidy.h"

#include "foundation/uProcessWait.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

QString tidyProgram(const QString &libraryFolder)
{
    if (!libraryFolder.isEmpty()) {
        const QFileInfo beside(QDir(libraryFolder), QStringLiteral("tidy"));
        if (beside.isFile() && beside.isExecutable())
            return beside.absoluteFilePath();
    }
    const QFileInfo system(QStringLiteral("/usr/bin/tidy"));
    return system.isFile() && system.isExecutable() ? system.absoluteFilePath() : QString();
}

bool runTidy(const QString &program, const QString &fileName, int limitMs)
{
    if (program.isEmpty() || fileName.isEmpty())
        return false;
    QProcess tidy;
    // Its report goes nowhere: the page shows the file, and warnings are expected.
    tidy.setStandardOutputFile(QProcess::nullDevice());
    tidy.setStandardErrorFile(QProcess::nullDevice());
    tidy.start(program,
               {QStringLiteral("-i"),
                QStringLiteral("-w"),
                QStringLiteral("80"),
                QStringLiteral("-xml"),
                QStringLiteral("-m"),
                QFileInfo(fileName).absoluteFilePath()});
    if (!tidy.waitForStarted(limitMs))
        return false;
    if (!finishedWithin(tidy, limitMs)) {
        tidy.kill();
        tidy.waitForFinished(1000);
        return false;
    }
    // 1 means warnings only: the file was still rewritten.
    return tidy.exitStatus() == QProcess::NormalExit
           && (tidy.exitCode() == 0 || tidy.exitCode() == 1);
}

bool tidyFile(const QString &libraryFolder, const QString &fileName)
{
    return runTidy(tidyProgram(libraryFolder), fileName);
}
