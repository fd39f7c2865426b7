// The add-ons library's exports. Each catches everything: no exception crosses into the caller.

#include "addons/forms/uShowSnapshots.h"
#include "addons/uUtilities.h"
#include "foundation/forms/uWidgetPresenter.h"
#include "foundation/uAddOnsContract.h"
#include "foundation/uPresenter.h"

#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

namespace {

/** The letters state, from the library's load to its unload. */
addons::TLetters &letters()
{
    static addons::TLetters state;
    return state;
}

/** The caller's text up to its zero, at most `units` units. */
QString textOf(const char16_t *text, qsizetype units)
{
    if (!text)
        return QString();
    qsizetype length = 0;
    while (length < units && text[length] != 0)
        ++length;
    return QString::fromUtf16(text, length);
}

/**
 * Runs an export's body with a presenter in place: the caller's when it installed one here,
 * else dialogs of the library's own.
 */
template <typename Body> void guarded(const char *name, Body body)
{
    try {
        TWidgetPresenter widgets;
        std::optional<TScopedInstance<TPresenter>> inPlace;
        if (!TScopedInstance<TPresenter>::installed())
            inPlace.emplace(widgets);
        body();
    } catch (const std::exception &e) {
        qWarning("%s failed: %s", name, e.what());
    } catch (...) {
        qWarning("%s failed", name);
    }
}

} // namespace

extern "C" void LetterMenuItems(const char16_t *folder, char16_t *items)
{
    guarded("LetterMenuItems", [&] {
        if (!items)
            return;
        const QString reply = letters().getLetterMenuItems(textOf(folder, kAddOnsBufferUnits));
        if (reply.isEmpty()) // an unchanged buffer tells the caller there are no templates
            return;
        std::copy(reply.utf16(), reply.utf16() + reply.size(), items);
        // The reply is at most one unit shorter than the buffer: the zero always fits.
        items[reply.size()] = 0;
    });
}

extern "C" void fillLetter(std::int32_t letterNumber, const char16_t *data, char16_t *folder)
{
    guarded("fillLetter", [&] {
        addons::TLetters &state = letters();
        state.saveFolder = textOf(folder, kAddOnsBufferUnits);
        state.fillLetterByKind(letterNumber, textOf(data, std::numeric_limits<qsizetype>::max()));
        if (!folder)
            return;
        const QString saved = state.saveFolder.left(addons::TLetters::kReplyUnits);
        std::copy(saved.utf16(), saved.utf16() + saved.size(), folder);
        folder[saved.size()] = 0;
    });
}

// ---- The snapshot browser ----

extern "C" void
ShowSnapshots(const char16_t *connection, const char16_t *pedigreeNumber, std::int32_t pedigreeID)
{
    guarded("ShowSnapshots", [&] {
        constexpr qsizetype kWhole = std::numeric_limits<qsizetype>::max();
        addons::showSnapshots(
            textOf(connection, kWhole), textOf(pedigreeNumber, kWhole), int(pedigreeID));
    });
}
