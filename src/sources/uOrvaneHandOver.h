#pragma once

#include <QString>

#include <functional>

class TPedigree;

/**
 * The hand-over of a family to the earlier pedigree program: the family is written as
 * "question.ged" in the per-user data folder, meant for the program (its own layout), and the
 * keys of the program's GEDCOM import are typed into its window. Nothing comes back.
 */
namespace orvane {

/** The file the hand-over writes, overwritten each time. */
QString handOverFileName();

/** Where the keys go: the program's window found and brought to the front, then the typing. */
struct TOrvaneWindow
{
    /** Activates the top-level window with the title; false when there is none. */
    std::function<bool(const QString &title)> activate;
    /** Types the key text into the active window; false when it was not all typed. */
    std::function<bool(const QString &keys)> type;
};

/** The display's windows and keyboard (activateWindowByTitle, sendKeys). */
TOrvaneWindow displayWindow();

/**
 * Writes the family for the program (the writer's preset `diseaseIndex`, positions left to the
 * program) and types the import's keys (handOverKeys) into the window titled "Orvane", only
 * once it was found and activated; without it the user is told "Orvane is not running." and
 * no key is typed, so none lands in another program's window. True when the keys were typed.
 * Throws std::runtime_error when the file cannot be written; nothing is typed then.
 */
bool sendToOrvane(TPedigree &pedigree, int diseaseIndex, int nIsolated, const TOrvaneWindow &window);

/** The hand-over the open library puts in place for the model: on the display's windows. */
void sendToOrvaneWindow(TPedigree &pedigree, int diseaseIndex, int nIsolated);

} // namespace orvane
