#include "sources/uOrvaneHandOver.h"

#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uOutsidePrograms.h"
#include "foundation/uSendKeys.h"
#include "foundation/uX11Windows.h"
#include "sources/uGedcomWriter.h"
#include "sources/uOrvaneKeys.h"

#include <QDir>

namespace orvane {

QString handOverFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("question.ged");
}

TOrvaneWindow displayWindow()
{
    return {&activateWindowByTitle,
            [](const QString &keys) { return sendKeys(keys, true, false); }};
}

bool sendToOrvane(TPedigree &pedigree, int diseaseIndex, int nIsolated, const TOrvaneWindow &window)
{
    const QString file = handOverFileName();
    QDir().mkpath(folders::perUserDataFolder());
    gedcom::exportToGedcom(pedigree, file, diseaseIndex, false, true);

    // Keys sent with no window of the program go to whatever window is active, a terminal
    // say: type only into the program's own window.
    if (!window.activate || !window.activate(QStringLiteral("Orvane"))) {
        showMessageDialog(QStringLiteral("Sending the family to Orvane"),
                          QStringLiteral("Orvane is not running."),
                          QStringLiteral("The family has been written to ")
                              + QDir::toNativeSeparators(file)
                              + QStringLiteral("; start Orvane and send it again."),
                          cbOK,
                          0,
                          tiWarning);
        return false;
    }
    QString typed = file;
    shortPathName(typed);
    return window.type && window.type(handOverKeys(pathAsOrvaneSeesIt(typed), nIsolated));
}

void sendToOrvaneWindow(TPedigree &pedigree, int diseaseIndex, int nIsolated)
{
    sendToOrvane(pedigree, diseaseIndex, nIsolated, displayWindow());
}

} // namespace orvane
