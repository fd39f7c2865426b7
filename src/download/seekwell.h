#pragma once

#include <QtGlobal>

#include <cstdint>

// The download library's one export, for an outside caller; none of the other programs loads the
// library.

/**
 * Downloads entry `number` (1 for the first line) of the download list into `folder` and records
 * the file's full local name in the ini-form settings file `settingsFile`, section `section`, key
 * `number`. The three texts are zero-terminated Windows-1252; the folder is given without a
 * trailing separator (at most 255 characters are taken). The list is fetched once per process
 * from key "Address" of section "Download list" of the settings file (else a built-in address)
 * and again while it is empty. A progress form shows the transfer when forms can be shown.
 * Blocks the caller until the transfer ends; returns nothing, and tells a failure in a message.
 * Without a Qt application in the caller the library makes one: a QApplication when a display is
 * named, else a QCoreApplication without the form.
 */
extern "C" Q_DECL_EXPORT void
locateFile(int32_t number, const char *folder, const char *settingsFile, const char *section);
