#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string>
#include <vector>

class TMemIniFile;

// The spreadsheet plug-in's reading: families kept in .xlsx and .xls files, one file a family,
// read into the family reply of the external-source contract (sources/QZExtPlugin.h) once the
// user has said which spreadsheet column holds which field. The assignment and the reply's date
// mask and female value live in the section "Excel data" of the user's settings file.
namespace spreadsheet {

/** The settings section of the plug-in, and the name it gives the launcher's menu. */
inline const QString kSection = QStringLiteral("Excel data");

/** The 42 field names, in the order of the reply's positions. */
const QStringList &fieldNames();
/** The place of a field name in the reply; -1 when it is none of them. */
int fieldPosition(const QString &field);
/**
 * The fields the main library reads and then leaves aside: "Pedigree ID", "Adoption status",
 * "Is dead" and "Ethnicity", in reply order. A column given one of them changes nothing.
 */
const QStringList &fieldsWithoutEffect();
/** The field a column's header names (blanks around it and case aside); empty for none. */
QString fieldOfHeader(const QString &header);

/** Columns the column map holds: A to AP. */
constexpr int kMapColumns = 42;
/** Columns the header row offers: A to AY. */
constexpr int kHeaderColumns = 51;

/** The letters of a column (0 "A", 25 "Z", 26 "AA", 41 "AP"). */
QString columnLetters(int column);
/** The column of one or two letters ("A" 0, "AP" 41); -1 for anything else. */
int columnIndex(const QString &letters);

/** One column assigned to one field. */
struct TPair
{
    QString column; // its letters
    QString field;

    bool operator==(const TPair &) const = default;
};

/** The pairs read from a stored "matches" text. */
struct TStoredPairs
{
    QList<TPair> pairs;
    /** Pairs left out: malformed, beyond AP, an unknown field, or a column or field again. */
    int dropped = 0;
};

/**
 * The pairs of a "matches" text, each column letters + "=" + field name + ";". Reading ends at
 * the end of the text: a last pair without its ";" is taken as far as it goes.
 */
TStoredPairs readMatches(const QString &matches);
/** The "matches" text of the pairs, in their order. */
QString matchesText(const QList<TPair> &pairs);

/** The column map: for each column A to AP, 0 when unassigned, else the field's position + 1. */
struct TColumnMap
{
    std::array<int, kMapColumns> fields{};
    /** The highest assigned column + 1; 0 when nothing is assigned. */
    int columnsUsed = 0;
};
TColumnMap buildColumnMap(const QList<TPair> &pairs);

/** The plug-in's settings, section "Excel data". */
struct TExcelSettings
{
    QString fileName;
    QString matches;
    bool header = false;
    QString dateFormat = QStringLiteral("yyyymmdd");
    QString female = QStringLiteral("2");

    static TExcelSettings read(const TMemIniFile &file);
    /** Writes every key of the section; nothing else of the file changes. */
    void write(TMemIniFile &file) const;
};

/**
 * The texts of a file's first row, columns A to AY (an empty text for an empty cell); nothing,
 * with `error` naming the file, when it cannot be read.
 */
std::optional<QStringList> readHeaderRow(const QString &file, QString &error);

/** One file block of the reply. */
struct TFileBlock
{
    QString fileName; // as chosen, for messages
    QString externalNumber;
    /** The rows, each the reply's 42 values. */
    std::vector<QStringList> rows;
};

/** The external number of a file: its name without folder, cut before its first ".". */
QString externalNumberOf(const QString &file);

/**
 * The file block of `file`: the rows counted down column A from row 1 to the first empty cell
 * (without the header row when `settings.header`), each value of columns A to the last assigned
 * one put at its field's position, a "Kenni" value also at "IndividualID". Numbers read as
 * their cells show them; an .xls date in the settings' date format. Nothing, with `error`
 * naming the file, when the file cannot be read.
 */
std::optional<TFileBlock> readFileBlock(const QString &file,
                                        const TColumnMap &map,
                                        const TExcelSettings &settings,
                                        QString &error);

/** The family reply of the blocks, its strings each followed by a zero. */
std::u16string familyReply(const std::vector<TFileBlock> &blocks, const TExcelSettings &settings);

/**
 * When the reply of the blocks needs more than `length` units: the message that says which
 * file does not fit and how many of its rows would; empty when it fits.
 */
QString
replyOverflow(const std::vector<TFileBlock> &blocks, const TExcelSettings &settings, qint64 length);

/** The column assignment form, shown by the plug-in's exports; the tests put in their own. */
class IFieldListForm
{
public:
    virtual ~IFieldListForm();
    /**
     * Shows the columns of `headerText` and the fields, with the pairs and values of
     * `settings`; on OK answers true with `settings` holding the form's pairs, header flag,
     * date format and female value.
     */
    virtual bool assignColumns(const QStringList &headerText, TExcelSettings &settings) = 0;
};

/**
 * One load: asks for the files, the column assignment, writes the settings file at
 * `settingsFile` back with its section changed, reads the files and writes the reply into
 * `buffer` (`length` units). True when a reply was written; nothing is written into the buffer
 * otherwise (cancelled, nothing assigned, a file that cannot be read, a reply too long).
 */
bool fillDllData(char16_t *buffer,
                 qint64 length,
                 const QString &settingsFile,
                 IFieldListForm &form);

} // namespace spreadsheet
