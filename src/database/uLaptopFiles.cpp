/*
 * Builds the connection string for a laptop database, saves the laptop settings and runs the
 * set-up program. The last two report failure by returning false; saving hands its reason to the
 * caller, while running shows it in a dialog.
 */
#include "database/uLaptopFiles.h"

#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uProcessWait.h"

#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

QString laptopConnectionString(const QString &laptopFolder, const QString &database)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
           + folders::withSlash(laptopFolder) + database
           + QStringLiteral(";Persist Security Info=False;");
}

bool saveLaptopSettings(const TMemIniFile &ini, const QString &path, QString *reason)
{
    QSaveFile file(path);
    // The order matters: commit, which replaces the target, is reached only after a successful
    // open and write, so a failure leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(ini.Text().toUtf8()) < 0 || !file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

bool runLaptopProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.start();
    if (!process.waitForStarted()) {
        showMessageDialog(QStringLiteral("Starting new process"),
                          process.errorString(),
                          QString(),
                          cbCancel,
                          0,
                          tiError);
        return false;
    }
    // The wait itself happens inside the condition. Returning earlier would destroy `process`, and
    // QProcess kills a program still running then. The exit code is not read, so true does not
    // mean the program succeeded.
    while (!finishedWithin(process, 1000)) {
    }
    return true;
}
