// The launcher: one copy per program file, then the start-up form, whose
// message loop is the program's.
#include "foundation/forms/uWidgetPresenter.h"
#include "foundation/uDesktopOpener.h"
#include "launcher/CheckPrevious.h"
#include "launcher/uTest.h"

#include <QApplication>
#include <QPointer>

namespace {
QPointer<QWidget> gMainForm;
}

int main(int argc, char *argv[])
{
    // Another copy from this program file runs: it comes to the front, and
    // this one ends before any window exists.
    if (checkPreviousInstance([] { return gMainForm.data(); }, 1))
        return 0;

    QApplication app(argc, argv);
    // The title that windows without their own caption show. The help file
    // name starts empty; the start-up form sets it.
    QCoreApplication::setApplicationName(QStringLiteral("Stirpex driver program"));
    installWidgetPresenter();
    // Documents, help pages and web addresses open through the desktop's opener, which says
    // when nothing could open one.
    TDesktopOpener desktopOpener;

    // Creating the form runs the whole start-up.
    TStartupForm form;
    gMainForm = &form;
    form.show();
    return app.exec();
}
