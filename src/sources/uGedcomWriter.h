#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

class TPedigree;

/**
 * The writer of the GEDCOM dialect shared with the earlier pedigree program: GEDCOM 5.5
 * lines with the program's underscore tags for what a drawing needs (statuses, marks,
 * positions, twins, tests and risk details).
 *
 * The bytes are Windows-1252 with CR LF line ends and no byte-order mark, although the header
 * says "1 CHAR Ansel" as the program expects; a character Windows-1252 cannot hold is written
 * "?" and counted. Numbers are written with "." whatever the workstation's locale, so a file
 * reads the same everywhere.
 */
namespace gedcom {

/** The numbering table's size: symbol indexes 0 to 9999 can be numbered. */
inline constexpr int kMaxSymbols = 10000;

/** How one family is written. */
struct TWriteOptions
{
    QString fileName; // named by "1 FILE" (the bare name when anonymous)
    /** The diseases that open the header's list: 0 breast and ovarian, 1 HNPCC, 2 ovarian. */
    int itemIndex = 3;
    /** Leaves out names, dates of birth and death, texts, and who and what the family is. */
    bool anonymous = false;
    /** "_POSITIONS F": the earlier program lays the family out itself. */
    bool toOrvane = false;
    QDate today;     // "1 DATE"
    QString drawnBy; // "_DRAWNBY": the logged-on user's full name
};

/** A family written into memory. */
struct TWrittenGedcom
{
    QByteArray bytes;
    int replacedCharacters = 0; // characters outside Windows-1252, written as "?"
};

/**
 * The family's file in memory. Hidden individuals are numbered but get no record; deleted ones
 * have the number 0. The families come from the window's layout, built in set-up-only mode,
 * which moves no one. Throws std::runtime_error for more than kMaxSymbols symbols.
 */
TWrittenGedcom gedcomBytes(TPedigree &pedigree, const TWriteOptions &options);

/**
 * Writes the family to the file, with today's date and the logged-on user as its author. The
 * file is replaced only once it is complete, so a failed write leaves the former file as it
 * was. Throws std::runtime_error with the reason when the family has too many symbols (before
 * any file is touched) or the file cannot be written. Answers how many characters were written
 * as "?".
 */
int writeGedcomFile(TPedigree &pedigree,
                    const QString &fileName,
                    int itemIndex,
                    bool anonymous,
                    bool toOrvane);

/**
 * The writer the open library puts in place for the model: writeGedcomFile, then, when some
 * characters were written as "?", one message saying how many.
 */
void exportToGedcom(TPedigree &pedigree,
                    const QString &fileName,
                    int itemIndex,
                    bool anonymous,
                    bool toOrvane);

/** The message's title and text for characters written as "?"; the text empty for none. */
QString replacedCharactersTitle();
QString replacedCharactersText(int count);

} // namespace gedcom
