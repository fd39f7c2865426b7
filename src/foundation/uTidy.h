#pragma once

#include <QString>

/** How long Tidy may take on one file before it is stopped and the file shown as it was. */
inline constexpr int kTidyTimeLimitMs = 10000;

/**
 * The Tidy program to run: "tidy" in the library's folder when it is there, else the system's
 * /usr/bin/tidy; empty when neither exists.
 */
QString tidyProgram(const QString &libraryFolder);

/**
 * Indents the XML file in place with `program` ("-i -w 80 -xml -m <file>") and waits for it at
 * most limitMs. True when it ended with 0 (tidied) or 1 (tidied with warnings): the file may be
 * loaded. False when the program is missing, fails or is too slow (then stopped): the caller
 * shows the text it wrote, untidied, since the file may be half rewritten.
 */
bool runTidy(const QString &program, const QString &fileName, int limitMs = kTidyTimeLimitMs);

/** runTidy with tidyProgram(libraryFolder). */
bool tidyFile(const QString &libraryFolder, const QString &fileName);
