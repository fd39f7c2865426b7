#pragma once

#include "foundation/uGraphics.h"

#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

// Small text, file and number routines shared by many units. Character positions are 1-based
// and 0 means "not found", as the callers count them. Failures give 0, false, -1 or an empty
// text rather than throwing, except processMemoryUsed.

// ---- Text ----

/** Removes every blank. */
void removeBlanks(QString &text);
/** Trims blanks at both ends and reduces every run of blanks inside to one. */
void collapseBlanks(QString &text);
/**
 * A blank before each character that is not lower case and follows a lower-case letter; the last
 * character is not examined ("firstName" gives "first Name", "PedigreeID" gives "Pedigree ID").
 */
QString spaceBeforeCapitals(const QString &text);
/**
 * Lines for pop-up texts: while more than 25 characters are left, a line ends at the first blank
 * at or after the 25th character (or at the end). Each line is trimmed and written as two blanks,
 * the line and CR LF.
 */
QString wrapText(const QString &text);
/**
 * The text cut to at most `width` UTF-16 units, at the end of a character as a reader sees it:
 * never inside a surrogate pair (half an emoji) or between a letter and its combining marks. A
 * cut text may thus be shorter than the width; a text that fits is returned whole, and a width
 * below 1 gives an empty text. It holds at most `width` code points too, so it fits a column
 * whose width counts either.
 */
QString cutToWidth(const QString &text, qsizetype width);
/** Stored texts keep CR LF between lines; edit boxes keep LF. These convert between the two. */
QString crlfToLf(const QString &text);
QString lfToCrlf(const QString &text);

/**
 * Appends each line of the text to `list`, without its line break (CR LF, or LF alone). A last
 * line without a line break is kept; an empty text adds nothing.
 */
void splitLines(const QString &text, QStringList &list);
/**
 * Skips delimiters from `position`, then returns the text up to the next delimiter or the end and
 * sets `position` after that delimiter; an empty text when the end is reached.
 */
QString nextToken(const QString &text, QChar delimiter, int &position);
/** The position of the last occurrence of `sub` in `text`, both as 8-bit text; 0 when none. */
int lastPosAnsi(const QString &sub, const QString &text);
/** The position of the last occurrence of the character; 0 when none. */
int lastCharPos(QChar character, const QString &text);
/** Keeps only the ASCII letters and digits. */
void lettersAndDigitsOnly(QString &text);
/**
 * Each of < > | " \ / : * ?, each control character and each dot at the start becomes "_", so
 * the result names one file in the folder it is put in (never ".", ".." or a hidden file).
 */
QString safeFileName(const QString &text);
/** 1 to 22 as the number, 23 "X", above 23 "Y", 0 or less "Error". */
QString chromosomeName(int number);

// ---- Numbers and geometry ----

/** The smallest value (the first one wins ties); 0 for no values. */
std::int32_t minOfIntegers(std::span<const std::int32_t> values);
/** The largest value (the first one wins ties); 0 for no values. */
std::int32_t maxOfIntegers(std::span<const std::int32_t> values);
/** Each of red, green and blue replaced by 255 minus itself; system colours are resolved first. */
TColor inverseColour(TColor colour);
/** Whether the point lies in the polygon under the non-zero winding rule. */
bool pointInPolygon(int x, int y, std::span<const TPoint> points);
/** The resident size of the running process in bytes; throws std::system_error when unreadable. */
std::int64_t processMemoryUsed();

// ---- Files and folders ----

/** The number of entries of the folder that are not folders; 0 when it cannot be read. */
int countFilesInFolder(const QString &folder);
/** True when the folder exists and holds no entry. */
bool isFolderEmpty(const QString &folder);
/** Whether the library itself runs from a network file system (nfs, cifs/smb, sshfs). */
bool isOnNetworkDrive();
/** Whether the folder lies on a network file system (nfs, cifs/smb, sshfs). */
bool isOnNetworkDrive(const QString &folder);
/** Whether a file-system type, as QStorageInfo names it, is a network file system. */
bool isNetworkFileSystemType(const QString &type);

// ---- Datasets ----

/**
 * An in-memory table whose fields are the source model's columns, named by its horizontal header.
 * Sorting goes through named indexes, made on demand, of which one at a time is current.
 * A field's data type is the meta type id held in the header at kFieldTypeRole, else the type of
 * its first value.
 */
class TClientDataSet : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    static constexpr int kFieldTypeRole = Qt::UserRole + 1;

    explicit TClientDataSet(QObject *parent = nullptr);

    /** The column of the field, compared without case; -1 when there is none. */
    int fieldColumn(const QString &fieldName) const;
    /** The field's data type; an invalid meta type when the field or its type is unknown. */
    QMetaType fieldType(int column) const;

    QString indexName() const { return fIndexName; }
    bool hasIndex(const QString &name) const;
    /** Adds an index on a column (replacing one of the same name). */
    void addIndex(const QString &name, int column, Qt::SortOrder order);
    /** Makes the named index current and sorts by it; false when there is no such index. */
    bool setIndexName(const QString &name);

private:
    struct TIndexDef
    {
        QString name;
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    const TIndexDef *findIndex(const QString &name) const;

    std::vector<TIndexDef> fIndexes;
    QString fIndexName;
};

/**
 * Sorts by a field, alternating direction: when the current index is fieldName + "__IdxA" the
 * descending index fieldName + "__IdxD" is made current, otherwise the ascending one; an index is
 * made when missing. Binary, object, aggregate, variant fields and unknown names give false and
 * change nothing.
 */
bool sortClientDataSet(TClientDataSet &dataset, const QString &fieldName);
