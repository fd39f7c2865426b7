/*
 * Finds the folder and the executable of an outside analysis program. A record holds no folder
 * itself: it reads and writes the one its owner keeps for its kind. executablePath() and
 * isAvailable() both take the folder from location(), which weighs the stored folder against the
 * one inside an installation, and then let findExecutable() list that directory. Nothing is
 * cached, so each answer follows the present state of the disk and of the settings.
 * chooseAnalysisFolder() writes a new folder back through the same record.
 */
#include "foundation/uAnalysisData.h"

#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uPlatformNames.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// An installed test whose function is empty falls through to the system's own answer.
bool libraryOnNetworkDrive()
{
    const auto *test = TScopedInstance<TAnalysisData::TNetworkDriveTest>::installed();
    return test && test->onNetworkDrive ? test->onNetworkDrive() : isOnNetworkDrive();
}

// canonicalFilePath() is empty for a path that does not exist; the cleaned path then takes its
// place, so two missing folders can still be compared.
QString canonicalFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return folders::withSlash(canonical.isEmpty() ? QDir::cleanPath(folder) : canonical);
}

} // namespace

TAnalysisData::TAnalysisData(TViewAttributes &owner, eAnalyses kind)
    : fOwner(owner)
    , fKind(kind)
{
}

QString TAnalysisData::storedLocation() const
{
    return fOwner.analysisLocation(fKind);
}

void TAnalysisData::setLocation(const QString &folder)
{
    fOwner.setAnalysisLocation(fKind, folder);
}

QStringList TAnalysisData::executableNames(eAnalyses kind)
{
    // One table, so that a later change of a program's name is one line.
    switch (kind) {
    case LINKAGEPackage:
        return {platformName(QStringLiteral("MLINK.exe"))};
    case BayesMendelPackage:
        return {platformName(QStringLiteral("rcmd.exe"))};
    case TyrerCuzickPackage:
        // The Windows names, then each calculator as a program of this platform or a script
        // that starts it (under a Windows compatibility layer, say).
        return {QStringLiteral("IBIS Risk Evaluator.exe"),
                QStringLiteral("RiskFileCalc.exe"),
                QStringLiteral("RiskFileCalc"),
                QStringLiteral("RiskFileCalc.sh"),
                QStringLiteral("IBIS Risk Evaluator"),
                QStringLiteral("IBIS Risk Evaluator.sh")};
    case eaDot:
        return {QStringLiteral("dot")};
    case eaMerlin:
        // The Windows build's name first, then the name of the Unix builds.
        return {QStringLiteral("Merlin.exe"), QStringLiteral("merlin")};
    }
    return {};
}

QString TAnalysisData::installationFolder(eAnalyses kind)
{
    switch (kind) {
    case LINKAGEPackage:
        return QStringLiteral("Calculations/Linkage/");
    case BayesMendelPackage:
        return QStringLiteral("Calculations/R/bin/i386/");
    case TyrerCuzickPackage:
        return QStringLiteral("Calculations/IBIS/");
    case eaDot:
        return QStringLiteral("Calculations/Graphviz/bin/");
    case eaMerlin:
        return QStringLiteral("Calculations/Merlin/");
    }
    return QString();
}

// The result uses the entry as the disk spells it, not the name from the table: "MERLIN.EXE"
// matches "Merlin.exe" and is returned as "MERLIN.EXE", which a case-sensitive file system needs
// to open it.
QString TAnalysisData::findExecutable(eAnalyses kind, const QString &folder)
{
    // The folder is used as given: a folder typed without its "/" never passes.
    if (folder.isEmpty() || !folder.endsWith(QLatin1Char('/')))
        return QString();
    const QDir dir(folder);
    if (!dir.exists())
        return QString();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The names are tried in order (the newer IBIS calculator first); each is
    // matched without regard to case, as the programs' names vary in case.
    for (const QString &name : executableNames(kind)) {
        for (const QString &entry : entries) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return folder + entry;
        }
    }
    return QString();
}

// On a network drive, or when the library runs from the laptop folder, the installation's own
// program wins and the stored folder is the fallback, returned unchecked. Anywhere else only the
// stored folder counts, and it is blanked when the executable is not in it. A non-empty result is
// therefore no proof that the program is there; isAvailable() gives that.
QString TAnalysisData::location() const
{
    const QString stored = storedLocation();
    const QString installation = installationFolder(fKind);
    const QString library = folders::libraryFolder();
    if (libraryOnNetworkDrive()) {
        const QString candidate = library + installation;
        return findExecutable(fKind, candidate).isEmpty() ? stored : candidate;
    }
    TSettingsFiles *files = fOwner.settingsFiles();
    const QString laptop = laptopFolder(files ? &files->globalSettings() : nullptr);
    // Compared in canonical form, so that a symbolic link or a missing "/" does not make one
    // folder look like two.
    if (canonicalFolder(library) != canonicalFolder(laptop))
        return findExecutable(fKind, stored).isEmpty() ? QString() : stored;
    const QString candidate = laptop + installation;
    return findExecutable(fKind, candidate).isEmpty() ? stored : candidate;
}

bool TAnalysisData::isAvailable() const
{
    return !executablePath().isEmpty();
}

// Searches again even though location() may have searched already, because location() can hand
// back a stored folder it found no executable in.
QString TAnalysisData::executablePath() const
{
    return findExecutable(fKind, location());
}

QString defaultAnalysisFolder(eAnalyses kind)
{
    if (kind != eaDot && kind != BayesMendelPackage)
        return QString();
    const QString folder = QStringLiteral("/usr/bin/");
    return TAnalysisData::findExecutable(kind, folder).isEmpty() ? QString() : folder;
}

TAnalysisChooser analysisChooser(eAnalyses kind)
{
    switch (kind) {
    case LINKAGEPackage:
        return {QStringLiteral("Location of mlink"), QStringLiteral("mlink")};
    case TyrerCuzickPackage:
        return {QStringLiteral("Location of \"IBIS Risk Evaluator.exe\" or \"RiskFileCalc.exe\""),
                QStringLiteral("*.exe")};
    case eaDot:
        return {QStringLiteral("Location of dot.exe"), QStringLiteral("dot")};
    case BayesMendelPackage:
        return {QStringLiteral("Location of R"), QStringLiteral("R")};
    case eaMerlin:
        return {QStringLiteral("Location of Merlin.exe"), QStringLiteral("Merlin.exe")};
    }
    return {};
}

// The dialog opens at the stored folder, not at the one location() would pick, since the stored
// one is what the choice replaces.
bool chooseAnalysisFolder(TViewAttributes &settings, eAnalyses kind)
{
    const TAnalysisChooser chooser = analysisChooser(kind);
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = chooser.title;
    request.folder = settings.getAnalysis(kind).storedLocation();
    request.fileName = chooser.fileName;
    const QString chosen = presenter().chooseFile(request);
    if (chosen.isEmpty())
        return false;
    // Only the folder of the chosen file is kept; which executable is started is decided later by
    // findExecutable(). The added "/" is what lets the folder pass there.
    settings.getAnalysis(kind).setLocation(folders::withSlash(QFileInfo(chosen).absolutePath()));
    return true;
}
