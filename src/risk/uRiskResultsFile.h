#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFont;
class QObject;

/** The results file "risks.rtf" of the per-user data folder; it lasts only while the library is open. */
QString resultsFileName();
/** Removes the results file: one a crash left behind belongs to no run. */
void removeResultsFile();

/**
 * The lines as the results file shows them when written afresh: four rows of two blanks
 * above, three rows of one blank below, and eight blanks in front of every row.
 */
QStringList indentedResultLines(const QStringList &lines);

/**
 * Writes the results file afresh with the lines as they are, in the font. An empty answer when
 * written, else why it was not.
 */
QString writeResultsFile(const QStringList &lines, const QFont &font);

/**
 * Appends the lines, in the font, to the results file (made when it is missing). A file the
 * reader cannot hold whole is left as it is: saving it again would lose what was left out, so
 * the answer then says so. An empty answer when appended.
 */
QString appendResultsFile(const QStringList &lines, const QFont &font);

/**
 * The RTF of an annotation made from chosen result lines: the fixed header in Calibri, the
 * lines escaped (characters outside 7-bit ASCII as Unicode escapes), the fixed footer and a
 * terminating zero byte.
 */
QByteArray resultsAnnotationRtf(const QStringList &lines);

/**
 * Opens the results file with the program the desktop associates with RTF files. Without one
 * (`xdg-mime` answers nothing or fails) or when the desktop refuses, the user is told, the
 * message owned by `owner`.
 */
void showResultsFile(QObject *owner);
