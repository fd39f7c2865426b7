#pragma once

#include <QByteArray>
#include <QString>

// Every 8-bit text of the system (the launcher boundary, the connections file,
// GEDCOM, CSV, RTF, old settings files) is Windows-1252. Qt may or may not
// carry that codec, so the conversion is our own table.

/** Decodes Windows-1252 bytes; the five unassigned bytes map to U+0081 and the like. */
QString fromWindows1252(const QByteArray &bytes);
/** Encodes to Windows-1252; a character it cannot hold becomes "?" (and *lossless is false). */
QByteArray toWindows1252(const QString &text, bool *lossless = nullptr);
