#pragma once

#include "foundation/uEnumerations.h"

#include <QString>

#include <array>
#include <optional>

// Small services over the settings object (settings()): health numbers,
// the chosen chromosome, the column positions of pasted marker records and
// the log of a batch import.

/** Lays a health number out for its format (blanks or "-" between the groups). */
QString checkHealthNum(const QString &healthNum, eHealthNumFormats Format);

/**
 * The edit mask of a health-number format, in the stored mask form
 * "mask;save literals;blank": "0" a required digit, "a" an optional letter or digit.
 */
QString healthNumMask(eHealthNumFormats format);
/** The edit mask for the settings' current HealthNumFormat. */
QString getHealthNumFormat();
/**
 * Translates a stored edit mask for QLineEdit::setInputMask: "0" becomes "9"
 * (required digit), "a" becomes "n" (optional letter or digit), and the blank
 * character is the one after the last ";".
 */
QString toInputMask(const QString &editMask);

/**
 * The index of the settings' ChromosomeOrSet: "X" 22, "Y" 23, otherwise its
 * number minus 1. Nothing when the setting is not one of these (or there are
 * no settings).
 */
std::optional<int> getChromosomeIndex();

/** Column positions of a pasted marker record: id (when asked for), marker name, alleles. */
using TMarkerPositions = std::array<int, 6>;
/**
 * Asks for the 1-based column positions of pasted marker records, starting
 * from the stored default, which takes the answer. With the id column at least
 * four items are needed, without it three; at most six. `positions` receives
 * them as typed (counted from 1), and -1 beyond the last item. False on Cancel or any error,
 * each error having been shown.
 */
bool getMrkrPasteFormat(bool includeID, TMarkerPositions &positions);

/** The batch log "orvaneBatchFile.txt" in the per-user data folder. */
QString batchLogFileName();
/** Creates (empties) the batch log and opens it for writing; false after a message when it cannot.
 */
bool OpenBatchLogFile();
/** Adds one line to the open batch log; false when none is open or the write failed. */
bool writeBatchLogLine(const QString &line);
/** Closes the batch log (showBatchLogFile does it too). */
void CloseBatchLogFile();
/** Shows the batch log and offers to save a copy where the user chooses. */
void showBatchLogFile();
