// The spreadsheet plug-in's exports (see sources/QZExtPlugin.h). Each catches everything: no
// exception crosses into the main library.

#include "foundation/forms/uWidgetPresenter.h"
#include "foundation/uPresenter.h"
#include "plugins/spreadsheet/forms/uGetFieldList.h"
#include "plugins/spreadsheet/uMain.h"
#include "sources/QZExtPlugin.h"

#include <QApplication>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

/** The caller's zero-terminated text; empty for none. */
QString textOf(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

extern "C" void externalSourceName(char16_t *name)
{
    try {
        if (!name)
            return;
        const QString text = spreadsheet::kSection.left(QZEXT_NAME_LENGTH - 1);
        std::copy(text.utf16(), text.utf16() + text.size(), name);
        name[text.size()] = 0;
    } catch (...) {
        qWarning("externalSourceName failed");
    }
}

extern "C" uint8_t getDllData(char16_t *reply, int32_t replyLength, const char16_t *settingsFile)
{
    try {
        // Dialogs need the caller's widget application; without one nothing can be asked.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
            qWarning("getDllData needs a widget application");
            return 0;
        }
        // The dialogs go through a presenter of the plug-in's own: the main library's is not
        // reachable from here.
        TWidgetPresenter widgets;
        std::optional<TScopedInstance<TPresenter>> inPlace;
        if (!TScopedInstance<TPresenter>::installed())
            inPlace.emplace(widgets);
        TFieldListDialog form;
        return spreadsheet::fillDllData(reply, replyLength, textOf(settingsFile), form) ? 1 : 0;
    } catch (const std::exception &e) {
        qWarning("getDllData failed: %s", e.what());
    } catch (...) {
        qWarning("getDllData failed");
    }
    return 0;
}
