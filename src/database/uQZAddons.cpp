#include "database/uQZAddons.h"

#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

const QString TQZAddons::kFileName = QStringLiteral("libQZAddOns.so");

bool TQZAddons::openDll(const QString &folder)
{
    if (fLibrary.isLoaded())
        return true;
    const QString from = folder.isEmpty() ? folders::libraryFolder() : folder;
    // Only the absolute path: no search of the loader's folders.
    const QString path = QDir(from).absoluteFilePath(kFileName);
    fLibrary.setFileName(path);
    fFailure.clear();
    if (fLibrary.load())
        return true;
    // A missing file is told as such: the loader's own text would name the other file names it
    // tried in its place.
    const QString reason =
        QFileInfo::exists(path)
            ? fLibrary.errorString()
            : QStringLiteral("%1: no such file.").arg(QDir::toNativeSeparators(path));
    fFailure = kFileName + QStringLiteral(" can not be loaded or not found. ") + reason;
    return false;
}

void TQZAddons::tellFailure(bool answerable)
{
    if (fFailure.isEmpty())
        return;
    const QString failure = std::exchange(fFailure, QString());
    if (!answerable) {
        qWarning("%s", qPrintable(failure));
        return;
    }
    showMessageDialog(failure, QString(), QString(), cbOK, 0, tiInformation);
}

void TQZAddons::closedll()
{
    if (fLibrary.isLoaded())
        fLibrary.unload();
}

QFunctionPointer TQZAddons::resolve(const char *name)
{
    return fLibrary.isLoaded() ? fLibrary.resolve(name) : nullptr;
}

TQZAddons &qzAddOns()
{
    static TQZAddons standIn;
    return TScopedInstance<TQZAddons>::installedOr(standIn);
}
