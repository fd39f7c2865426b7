#pragma once

#include <QString>

/**
 * The key texts typed into the earlier pedigree program's window, and the paths inside them.
 * Pure text: nothing here looks for a window or types a key.
 *
 * A path is typed as the program sees it (pathAsOrvaneSeesIt) and every character the key
 * language of sendKeys reads as a command is escaped in braces (escapeKeyText of uSendKeys),
 * so a folder named "a+b (old)" is typed as written rather than as Shift and a group.
 */
namespace orvane {

/** The [Orvane] "Path prefix" of the user settings: empty when the program sees Linux paths. */
QString orvanePathPrefix();

/**
 * A path as the program sees it. An empty prefix keeps the path as it is; otherwise the prefix
 * (a Wine drive such as "Z:") is put before the path with "\" as separator. A separator that
 * ends the prefix is not doubled.
 */
QString pathAsOrvaneSeesIt(const QString &path, const QString &prefix);
/** As above, with the prefix of the user settings. */
QString pathAsOrvaneSeesIt(const QString &path);

/**
 * Opens the family file, exports it as GEDCOM to gedFile and closes it without saving:
 * "%FO" + family file + "~%FEG%N%N" + GEDCOM file + "~~~^WN". Both paths as the program sees
 * them; they are escaped here.
 */
QString openAndExportKeys(const QString &familyFile, const QString &gedFile);

/** The keys that end the conversion of a folder of family files. */
QString folderConversionEndKeys();

/**
 * The keys of the program's GEDCOM import of the hand-over file: "%FIG" + the file, one more
 * "{ENTER}" when some individuals have only one known parent (the program asks about them),
 * then the fixed answers of its dialog, with its folder typed as "orvane{~}2".
 */
QString handOverKeys(const QString &gedFile, int nIsolated);

} // namespace orvane
