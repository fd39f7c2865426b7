#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class QTemporaryDir;

namespace office {
class TOfficeConverter;
}
namespace workbook {
struct TSheet;
}

// Letter templates of a letters folder, and letters filled from them with one individual's
// details: Word documents (".docx") through bookmarks named after the letter fields, workbooks
// (".xlsx") through a sheet "CellItems" that maps each field to cells of another sheet. The
// older kinds (".doc", ".xls") are converted by LibreOffice, and back when saved as such.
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

/** A Word document's main part with the letter's values in it. */
struct TFilledDocument
{
    QByteArray xml;
    /** The bookmarks of fields whose value found no place in the text, as the part names them. */
    QStringList unfilled;
};

/**
 * The main part of a Word document (`word/document.xml`) with each value put in after its
 * field's bookmark (and after the field's name + "1"), bookmark names compared without case:
 * a run right after the bookmark's end, with the run properties in force there, each further
 * "|" line of the value after a line break. A bookmark that ends between paragraphs puts its
 * value at the start of the next paragraph; one that ends in a table but outside its cells'
 * paragraphs (Word's bookmarks of table rows) at the end of the table's paragraph it spans, else
 * of the next in the table; one that ends after the last paragraph at the end of that paragraph.
 * A value that finds no place is listed in `unfilled`. Every other token goes through as it
 * came. Nothing, with `error`, when the part is not well-formed.
 */
std::optional<TFilledDocument>
filledDocument(const QByteArray &xml, const QStringList &values, QString &error);

/** One row of a "CellItems" sheet: a letter field and the cells its value goes to. */
struct TQZItem
{
    /** The letter field's name (column 1). */
    QString fBkMrk;
    /** The target column (column 2), from 1. */
    int fColumn = 0;
    /** The first target row (column 3), from 1. */
    int fCellFrom = 0;
    /** The last target row for the lines of a value (column 4). */
    int fCellTo = 0;
};

/** What a "CellItems" sheet says: the sheet to fill (cell B1) and the fields' cells. */
struct TCellItems
{
    QString sheetName;
    QList<TQZItem> items;
};

/**
 * The "CellItems" sheet read from A1: B1 names the sheet to fill; the items start at row 3,
 * which always counts, and go on while the next row's first cell names a field. Columns 2 to
 * 4 are whole numbers, 0 where a cell holds none.
 */
TCellItems cellItems(const workbook::TSheet &sheet);

/** Texts for a sheet's cells, by row and then column, both counted from 1. */
using TSheetCells = std::map<int, std::map<int, QString>>;

/**
 * The cells the values go to: each field's value at its item's first row, or, when it has
 * several "|" lines, line by line down from there as far as the item's last row; each comma is
 * followed by a blank. A field without an item, or beyond the values sent, fills nothing.
 * Nothing, with `error`, when an item that is used names no cell of a sheet.
 */
std::optional<TSheetCells>
letterCells(const QList<TQZItem> &items, const QStringList &values, QString &error);

/** A worksheet part with its cells filled. */
struct TFilledSheet
{
    QByteArray xml;
    /** A cell filled had held a formula. */
    bool formulaReplaced = false;
};

/**
 * A worksheet part (`xl/worksheets/sheetN.xml`) with `cells` put in as text: an existing cell
 * keeps its style and its place, its value and formula go; missing cells and rows are put in
 * in order. Every other token goes through as it came. Nothing, with `error`, when the part is
 * not well-formed or a cell to fill holds a formula that other cells share.
 */
std::optional<TFilledSheet>
filledSheet(const QByteArray &xml, const TSheetCells &cells, QString &error);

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
    /** A kind of file a letter may be saved as: its suffix and its caption in the filter. */
    struct TLetterFormat
    {
        QString suffix;
        QString caption;
    };
    /** How a filled letter is offered for saving. */
    struct TSaveOffer
    {
        QString title;
        /** The suffix of the filled letter, and of the file name offered. */
        QString filled;
        QList<TLetterFormat> formats;
        /** The kind a name of none of the formats is saved as. */
        QString defaultSuffix;
    };

    /**
     * A private copy of the template in the kind filled (.docx, .xlsx), converted by
     * LibreOffice from the older kinds; empty after telling why there is none.
     */
    QString privateCopy(const TDocs &doc,
                        const QString &suffix,
                        const QTemporaryDir &work,
                        office::TOfficeConverter &converter);
    /**
     * Fill the private copy `letter` of a template; false with `error` saying why, or with no
     * error when the user has been told already. Fields that found no place in the template at
     * `source` are told, and the letter is made without them.
     */
    bool fillWordLetter(const QString &letter,
                        const QString &source,
                        const QStringList &values,
                        QString &error);
    bool fillExcelLetter(const QString &letter,
                         const QString &source,
                         const QStringList &values,
                         QString &error);
    /**
     * Asks where the filled `letter` goes and saves it there (by a temporary file and a
     * rename), converted by LibreOffice when the name chosen asks for an older kind; the folder
     * becomes the save folder and the letter is opened. Cancel saves and opens nothing.
     */
    void saveLetter(const QString &letter,
                    const TSaveOffer &offer,
                    const QStringList &values,
                    office::TOfficeConverter &converter);
};

} // namespace addons
