#include "foundation/uOfficeConverter.h"

#include "foundation/uProcessWait.h"
#include "foundation/uScopedInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

namespace office {

int converterTimeLimitMs()
{
    const TConverterTimeLimit *limit = TScopedInstance<TConverterTimeLimit>::installed();
    return limit ? limit->milliseconds : kConverterTimeLimitMs;
}

QString converterProgram()
{
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString program = QStandardPaths::findExecutable(QLatin1StringView(name));
        if (!program.isEmpty())
            return program;
    }
    return QString();
}

std::optional<QString>
TOfficeConverter::convert(const QString &path, const QString &format, QString &error)
{
    const QString program = converterProgram();
    if (program.isEmpty()) {
        error = QStringLiteral("LibreOffice is not installed");
        return std::nullopt;
    }
    if (!fFolder.isValid()) {
        error = QStringLiteral("no folder for the conversion: %1").arg(fFolder.errorString());
        return std::nullopt;
    }
    const QString outFolder = fFolder.filePath(QStringLiteral("out%1").arg(++fConversions));
    const QString profile = fFolder.filePath(QStringLiteral("profile"));
    if (!QDir().mkpath(outFolder) || !QDir().mkpath(profile)) {
        error = QStringLiteral("no folder for the conversion in %1")
                    .arg(QDir::toNativeSeparators(fFolder.path()));
        return std::nullopt;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("--headless"),
                          QStringLiteral("--norestore"),
                          QStringLiteral("-env:UserInstallation=")
                              + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                          QStringLiteral("--convert-to"),
                          format,
                          QStringLiteral("--outdir"),
                          outFolder,
                          QFileInfo(path).absoluteFilePath()});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A group of its own: LibreOffice's starter runs the office as a child, and stopping it
    // must stop that child too.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted()) {
        error = QStringLiteral("LibreOffice did not start (%1)").arg(process.errorString());
        return std::nullopt;
    }
    const int limit = converterTimeLimitMs();
    if (!finishedWithin(process, limit)) {
        const qint64 group = process.processId();
        if (group > 0)
            ::kill(-pid_t(group), SIGKILL);
        process.kill();
        process.waitForFinished(-1);
        error = QStringLiteral("LibreOffice did not finish within %1 s and was stopped")
                    .arg(limit / 1000.0);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("LibreOffice failed (exit code %1)").arg(process.exitCode());
        return std::nullopt;
    }
    const QString suffix = format.section(u':', 0, 0);
    const QString converted =
        QDir(outFolder).filePath(QFileInfo(path).completeBaseName() + u'.' + suffix);
    if (!QFileInfo(converted).isFile()) {
        error = QStringLiteral("LibreOffice wrote no .%1 file").arg(suffix);
        return std::nullopt;
    }
    return converted;
}

} // namespace office
