/*
 * Hands a film file to an installed opener or else to the desktop, and reports the outcome as both
 * a dialog result and a bool. The form itself is never run modally here.
 */
#include "window/swf/forms/uSWFViewer.h"

#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kCaption = QStringLiteral("ShockWave Demonstration");

bool openFilm(const QUrl &url)
{
    // An installed opener's answer is final: when it returns false, the desktop is not tried as
    // well.
    const auto *given = TScopedInstance<TswfViewerForm::TFilmOpenerGiven>::installed();
    return given && given->opener ? given->opener(url) : QDesktopServices::openUrl(url);
}

} // namespace

TswfViewerForm::TswfViewerForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TswfViewerForm"));
    setWindowTitle(kCaption);
    resize(880, 660);
}

bool TswfViewerForm::FormShow()
{
    const QString path = QFileInfo(swfFileName).absoluteFilePath();
    // The tests run left to right, so the opener is called only for a named, existing file. An
    // empty name, a missing file and a refused film all end in the same warning.
    const bool handed = !swfFileName.isEmpty() && QFileInfo(path).isFile()
                        && openFilm(QUrl::fromLocalFile(path));
    if (!handed)
        showMessageDialog(kCaption,
                          QStringLiteral("This film cannot be played on this computer."),
                          swfFileName.isEmpty() ? QString() : path,
                          cbOK,
                          0,
                          tiWarning);
    done(handed ? mrOk : mrCancel);
    return handed;
}

bool playDemonstrationFilm(QWidget *owner, const QString &fileName)
{
    TswfViewerForm form(owner);
    form.swfFileName = fileName;
    return form.FormShow();
}
