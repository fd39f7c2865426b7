#include "sources/uOrvaneProgram.h"

#include "foundation/uMessageDialog.h"
#include "foundation/uOutsidePrograms.h"
#include "foundation/uPlatformNames.h"
#include "foundation/uPresenter.h"
#include "foundation/uSendKeys.h"
#include "foundation/uSettingsFiles.h"
#include "foundation/uSettingsHelpers.h"
#include "foundation/uX11Windows.h"
#include "sources/uOrvaneKeys.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

const QString kSection = QStringLiteral("Orvane");
const QString kProgramKey = QStringLiteral("Directory");
// The program is started as a user would start it: shown, in its normal size.
constexpr int kShowNormal = 1;

} // namespace

void tellFailure(const QString &reason, bool batch)
{
    if (batch)
        writeBatchLogLine(QStringLiteral("     Failed - ") + reason);
    else
        showMessageDialog(kLoadingTitle, reason, QString(), cbOK, 0, tiError);
}

QString programToStart(const QString &programFile)
{
    if (programFile.isEmpty())
        return {};
    const QFileInfo info(programFile);
    const QString here = platformName(info.fileName());
    if (!here.isEmpty()) {
        const QDir folder = info.absoluteDir();
        for (const QString &name : {here, here + QStringLiteral(".sh")})
            if (const QFileInfo candidate(folder.filePath(name)); candidate.isFile())
                return candidate.absoluteFilePath();
    }
    if (info.isFile() && info.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) != 0)
        return info.absoluteFilePath();
    return {};
}

bool endsWithTrailer(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The trailer is the file's last few bytes; a large export is not read whole each tick.
    constexpr qint64 kTail = 64;
    if (file.size() > kTail)
        file.seek(file.size() - kTail);
    const QByteArray tail = file.readAll().trimmed();
    const qsizetype lineStart = std::max(tail.lastIndexOf('\n'), tail.lastIndexOf('\r')) + 1;
    return tail.mid(lineStart).trimmed() == "0 TRLR";
}

TExportWait::TExportWait(QString file, int ticks)
    : fFile(std::move(file))
    , fTicksLeft(ticks)
{}

bool TExportWait::tick()
{
    --fTicksLeft;
    const QFileInfo info(fFile);
    if (!info.exists())
        return fTicksLeft <= 0;
    if (endsWithTrailer(fFile))
        return true;
    const qint64 size = info.size();
    fSteadyTicks = size == fLastSize ? fSteadyTicks + 1 : 0;
    fLastSize = size;
    return fSteadyTicks >= 2;
}

bool waitWithoutDialog(int intervalMs, const std::function<bool()> &tick)
{
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (tick())
            loop.quit();
    });
    timer.start();
    loop.exec();
    return true;
}

TOrvaneProgram::TOrvaneProgram(TWaitDialog waitDialog, TTiming timing)
    : fWaitDialog(std::move(waitDialog))
    , fTiming(timing)
    , fProgramFile(settingsFiles().userSettings().ReadString(kSection, kProgramKey, QString()))
{}

TOrvaneProgram::~TOrvaneProgram()
{
    settingsFiles().userSettings().WriteString(kSection, kProgramKey, fProgramFile);
}

void TOrvaneProgram::setProgramFile(const QString &file)
{
    fProgramFile = file;
    settingsFiles().userSettings().WriteString(kSection, kProgramKey, fProgramFile);
}

bool TOrvaneProgram::findOrStart(bool batch)
{
    while (!activateWindowByTitle(kWindowTitle)) {
        if (fProgramFile.isEmpty()) {
            TFileRequest request;
            request.kind = TFileRequest::Open;
            request.title = QStringLiteral("Locate the \"Orvane.exe\" program");
            request.fileName = QStringLiteral("orvane.exe");
            request.defaultSuffix = QStringLiteral("exe");
            const QString chosen = presenter().chooseFile(request);
            if (chosen.isEmpty()) {
                // A batch goes on with its next family: this one says why it failed.
                if (batch)
                    tellFailure(QStringLiteral("Orvane.exe not open"), true);
                return false;
            }
            setProgramFile(chosen);
        }
        // A program file that is not there is a failed start without the process's own message.
        const QString program = programToStart(fProgramFile);
        if (!program.isEmpty() && runAndWait(program, kShowNormal, false, QStringList()) == 0)
            return true;
        if (batch) {
            tellFailure(QStringLiteral("Orvane.exe not open"), true);
            return false;
        }
        if (showMessageDialog(kLoadingTitle,
                              QStringLiteral("Orvane not found at ") + fProgramFile,
                              QString(),
                              cbRetry | cbCancel,
                              0,
                              tiQuestion)
            != mrRetry)
            return false;
        setProgramFile(QString());
    }
    return true;
}

bool TOrvaneProgram::typeIntoProgram(const QString &keys, bool batch)
{
    if (!activateWindowByTitle(kWindowTitle)) {
        tellFailure(QStringLiteral("Orvane is not running."), batch);
        return false;
    }
    return sendKeys(keys, true, false);
}

bool TOrvaneProgram::handOver(const QString &familyFile, const QString &gedFile, bool batch)
{
    QFile::remove(gedFile);
    QString family = familyFile;
    QString ged = gedFile;
    shortPathName(family);
    shortPathName(ged);
    return typeIntoProgram(openAndExportKeys(pathAsOrvaneSeesIt(family), pathAsOrvaneSeesIt(ged)),
                           batch);
}

bool TOrvaneProgram::waitForFile(const QString &gedFile)
{
    TExportWait watch(gedFile, fTiming.ticks);
    const auto tick = [&watch] { return watch.tick(); };
    // Cancel ends the wait; whether the file is there decides all the same.
    if (fWaitDialog)
        fWaitDialog(fTiming.tickMs, tick);
    else
        waitWithoutDialog(fTiming.tickMs, tick);
    return QFileInfo::exists(gedFile);
}

bool TOrvaneProgram::exportFamily(const QString &familyFile, const QString &gedFile, bool batch)
{
    if (!findOrStart(batch))
        return false;
    if (batch)
        writeBatchLogLine(QStringLiteral("     ") + QFileInfo(familyFile).fileName());
    if (!handOver(familyFile, gedFile, batch))
        return false;
    if (waitForFile(gedFile))
        return true;
    tellFailure(QStringLiteral("Orvane did not create the file"), batch);
    return false;
}

bool TOrvaneProgram::convertFolder(const QString &folder)
{
    const QDir dir(folder);
    const QStringList files = folder.isEmpty()
                                  ? QStringList()
                                  : dir.entryList({QStringLiteral("*.fam")},
                                                  QDir::Files | QDir::Hidden | QDir::System,
                                                  QDir::Name);
    for (const QString &name : files) {
        const QString family = dir.filePath(name);
        const QFileInfo info(family);
        if (!handOver(family, info.dir().filePath(info.completeBaseName() + QStringLiteral(".ged")),
                      false))
            return false;
    }
    return typeIntoProgram(folderConversionEndKeys(), false);
}

} // namespace orvane
