#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Letter templates of a letters folder, and letters filled from them with one individual's
// details: Word documents (".docx") through bookmarks named after the letter fields.
namespace addons {

enum class TDocFileKinds { fkUnknown, fkExcel, fkExcelx, fkWord, fkWordx };

/** One template of the letters folder. */
struct TDocs
{
    /** The file name up to, not including, its first "." (the name the menu shows). */
    QString fName;
    /** The file's real name, opened as it is. */
    QString fileName;
    TDocFileKinds fKind = TDocFileKinds::fkUnknown;
    int fTag = 0;
};

/** The kind of a template by its extension, whatever its case. */
TDocFileKinds docFileKind(const QString &fileName);

/** The 20 letter fields, in the order of the values of a letter's data text. */
const QStringList &letterFieldNames();

/**
 * The values of a letter's data text: items delimited by "¬", each quoted by the delimited-text
 * rule when it must be.
 */
QStringList letterValues(const QString &data);

/**
 * The main part of a Word document (`word/document.xml`) with each value put in after its
 * field's bookmark (and after the field's name + "1"), bookmark names compared without case:
 * a run right after the bookmark's end, with the run properties in force there, each further
 * "|" line of the value after a line break. Every other token goes through as it came.
 * Nothing, with `error`, when the part is not well-formed.
 */
std::optional<QByteArray>
filledDocument(const QByteArray &xml, const QStringList &values, QString &error);

/** The library's error message, naming what failed. */
void showAddOnsMessage(const QString &instruction);

/**
 * The letters state of the add-ons library, kept from one call of the main library to the next:
 * the templates of the latest listing (letter number 1000 + k names entry k), its folder, and
 * the folder last saved to.
 */
class TLetters
{
public:
    /** The longest reply and folder the caller's buffers take, without the closing zero. */
    static constexpr int kReplyUnits = 1023;

    /**
     * Lists the templates of `folder` (ending with a path delimiter): every regular file that
     * is not hidden, in name order without regard to case; a name holding ";" is left out. The
     * reply is name ";" number ";" for each, cut after the last whole pair that fits.
     */
    QString getLetterMenuItems(const QString &folder);

    /** Fills letter `letterNumber` of the latest listing with `data` and lets the user save it. */
    void fillLetterByKind(int letterNumber, const QString &data);

    QList<TDocs> letterTemplates;
    QString templateFolder;
    QString saveFolder;

private:
    void fillWordLetter(const TDocs &doc, const QStringList &values);
};

} // namespace addons
