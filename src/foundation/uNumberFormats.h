#pragma once

#include <QDate>
#include <QString>

#include <memory>

// The text a spreadsheet shows for a number, through the number format of its cell: a format id
// (the built-in ones go without a code in the file) and the code of a custom format.
//
// - Dates and times: the built-in ids 14-22 and 45-47, and every code with d, m, y, h or s
//   outside quotes, brackets and escapes. The number is a day count from the workbook's start
//   (1900, where day 60 is the 29 February that year did not have, or 1904). Id 14 and the date
//   of id 22 follow the process-wide short date format.
// - Plain numeric codes ("0", "0.00", "#,##0", "000", "#,##0.0 \"kg\""): zero padding, the
//   decimals, thousands separators (with "." and ","), text in quotes and the usual literal
//   characters; a code of two or three sections takes the one for the number's sign.
// - Everything else shows as General: a whole number without a decimal part, other numbers with
//   up to 15 significant digits.
namespace numberformats {

/** The built-in id of the General format. */
constexpr int kGeneral = 0;

/** The code of a built-in format id that has a fixed one here; empty for General and others. */
QString builtInCode(int formatId);

/** Whether numbers of this format are dates or times. */
bool isDateFormat(int formatId, const QString &code);

/**
 * The text shown for `value` in the format (`code` the custom format's code; empty for a
 * built-in id). `date1904` is the workbook's date system.
 */
QString displayedText(double value, int formatId, const QString &code, bool date1904);

/** A number format read once, to show many numbers through it. */
class TNumberFormat
{
public:
    /** General. */
    TNumberFormat();
    /** The format of the id, with the custom format's `code` (empty for a built-in id). */
    TNumberFormat(int formatId, const QString &code);
    ~TNumberFormat();
    TNumberFormat(const TNumberFormat &other);
    TNumberFormat &operator=(const TNumberFormat &other);
    TNumberFormat(TNumberFormat &&) noexcept;
    TNumberFormat &operator=(TNumberFormat &&) noexcept;

    bool isDate() const;
    /** The text shown for `value`; `date1904` is the workbook's date system. */
    QString text(double value, bool date1904) const;

private:
    struct TParsed;
    std::unique_ptr<TParsed> fParsed; // null for General
};

/** A number as General shows it. */
QString generalText(double value);

/**
 * A date written into a positional date mask: each run of "d", "m" or "y" (lower case) takes the
 * day, the month or the year with as many digits as the run is long (a shorter year run takes the
 * year's last digits); every other character is copied.
 */
QString textInDateMask(const QDate &date, const QString &mask);

} // namespace numberformats
