#include "database/uQZAddons.h"

#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"

#include <QDir>

const QString TQZAddons::kFileName = QStringLiteral("libQZAddOns.so");

bool TQZAddons::openDll(const QString &folder)
{
    if (fLibrary.isLoaded())
        return true;
    const QString from = folder.isEmpty() ? folders::libraryFolder() : folder;
    // Only the absolute path: no search of the loader's folders.
    fLibrary.setFileName(QDir(from).absoluteFilePath(kFileName));
    if (fLibrary.load())
        return true;
    showMessageDialog(kFileName + QStringLiteral(" can not be loaded or not found. ")
                          + fLibrary.errorString(),
                      QString(),
                      QString(),
                      cbOK,
                      0,
                      tiInformation);
    return false;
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
