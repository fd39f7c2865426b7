#include "launcher/uLibraryBinding.h"

#include <QFileInfo>

TMainLibrary::TMainLibrary() = default;

TMainLibrary::~TMainLibrary() = default;

bool TMainLibrary::load(const QString &absolutePath)
{
    // QLibrary would try other names beside the one given; only that very file will do.
    if (!QFileInfo(absolutePath).isAbsolute() || !QFileInfo(absolutePath).isFile()) {
        fLibrary.setFileName(QString());
        fMissing = absolutePath;
        return false;
    }
    fMissing.clear();
    fLibrary.setFileName(absolutePath);
    // The library makes widgets, registers meta-types and may leave deferred deletions in the
    // event queue when it closes. Unmapping its code after closedll would leave those pointing
    // into nothing, so the code stays mapped when the library is let go.
    fLibrary.setLoadHints(QLibrary::PreventUnloadHint);
    return fLibrary.load();
}

void TMainLibrary::unload()
{
    if (fLibrary.isLoaded())
        fLibrary.unload();
}

QString TMainLibrary::errorString() const
{
    if (!fMissing.isEmpty())
        return QStringLiteral("The file %1 does not exist").arg(fMissing);
    return fLibrary.errorString();
}
