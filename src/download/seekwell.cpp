/*
 * Turns one C call into a blocking download. The exported function converts its texts, makes sure
 * a Qt application exists, looks up the entry's address and runs the transfer, with a progress
 * form if the application is a QApplication. An application made here and the fetched list outlast
 * the call, so later calls reuse them.
 */
#include "download/seekwell.h"

#include "download/forms/uProgressForm.h"
#include "download/uSeekwell.h"
#include "foundation/forms/uWidgetPresenter.h"
#include "foundation/uAnsi.h"

#include <QApplication>
#include <QCoreApplication>

#include <exception>
#include <memory>
#include <optional>

namespace {

QString ansiText(const char *text)
{
    return text ? fromWindows1252(QByteArray(text)) : QString();
}

// The application the library made for a caller that had none; it lives as long as the library.
struct TOwnApplication
{
    // QCoreApplication refers to argc and argv for its whole life, so they stand before it here
    // and are destroyed after it.
    int argc = 1;
    char name[9] = "Seekwell";
    char *argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
};

TOwnApplication &ownApplication()
{
    static TOwnApplication own;
    return own;
}

void makeApplicationIfNone()
{
    if (QCoreApplication::instance())
        return;
    TOwnApplication &own = ownApplication();
    if (seekwell::displayNamed(QProcessEnvironment::systemEnvironment()))
        own.application = std::make_unique<QApplication>(own.argc, own.argv);
    else
        own.application = std::make_unique<QCoreApplication>(own.argc, own.argv);
}

void locate(int32_t number,
            const QString &folder,
            const QString &settingsFile,
            const QString &section)
{
    makeApplicationIfNone();
    // The kind of application decides, not the display: a caller's own QCoreApplication gets no
    // form.
    const bool forms = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    // Messages appear as dialogs where forms can be shown; elsewhere they go to the error output.
    TWidgetPresenter widgetPresenter;
    // Declared after widgetPresenter, so it is taken out of place before the presenter it refers
    // to is destroyed. A presenter the caller already has stays.
    std::optional<TScopedInstance<TPresenter>> presenterInPlace;
    if (forms && !hasPresenter())
        presenterInPlace.emplace(widgetPresenter);

    seekwell::TSeekwellState &state = seekwell::seekwellState();
    const std::optional<QString> address =
        seekwell::entryAddress(state, number, folder, settingsFile);
    if (!address)
        return;
    // A copy, because downloadEntry() appends the file name to it.
    QString localFileName = state.downloadFolder;
    const QString key = QString::number(number);
    if (!forms) {
        (void)seekwell::downloadEntry(
            *address, localFileName, {settingsFile, section, key}, nullptr, state.stallLimit);
        return;
    }
    TProgressForm form;
    form.iniDir = settingsFile;
    form.Section = section;
    form.Rec = key;
    form.show();
    (void)form.Download_exe(*address, localFileName);
}

} // namespace

extern "C" Q_DECL_EXPORT void
locateFile(int32_t number, const char *folder, const char *settingsFile, const char *section)
{
    // No exception may cross the C interface into the caller.
    try {
        locate(number, ansiText(folder), ansiText(settingsFile), ansiText(section));
    } catch (const std::exception &e) {
        qWarning("download failed: %s", e.what());
    } catch (...) {
        qWarning("download failed");
    }
}
