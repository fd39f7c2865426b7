/*
 * Reads the bytes of a family's GEDCOM file into a pedigree. readGedcom runs a TReader, which
 * decodes the text, joins it into logical lines, groups these into records and settles whether the
 * file can be read before it adds any individual. The header is read first, then the individuals
 * and families in file order, with their links kept as text because a record may name a later one.
 * Links, loops, families and twins follow in that order, each step using the one before. Data
 * waiting for further steps goes to TGedcomExtras, where applyDiagnoses and addMissingPartner find
 * it, and losses are counted in TReadReport.
 */
#include "sources/uGedcomReader.h"

#include "foundation/uAgeCodes.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBCommand.h"
#include "foundation/uRezuzDate.h"
#include "model/uAncestorLoops.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "sources/uSourceChecks.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace gedcom {

namespace {

// ---- lines ----

/** One GEDCOM line with its CONT and CONC lines already joined to its value. */
struct TLine
{
    // Counts physical lines, empty and continuation lines included, so a reported error gives the
    // number a text editor shows.
    int number = 0; // 1 the first line of the file
    int level = 0;
    QString xRef;
    QString tag;   // as written; the record boundaries are compared exactly
    QString upper; // upper case, for the tag tables
    QString value; // CONT lines after "\n", CONC text joined as it stands
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

enum class TLineKind { line, empty, notGedcom };

/**
 * Splits one text line: blanks before the level, the level, an optional cross-reference
 * between at-signs, the tag and, after one blank, the value as it stands (a CONC value keeps
 * its blanks).
 */
TLineKind splitLine(QStringView text, TLine &line)
{
    // Two traces: "0 @I1@ INDI" gives level 0, xRef "I1", tag "INDI" and an empty value; "1 NAME
    // Ann /Lee/" gives level 1, no xRef, tag "NAME" and the value "Ann /Lee/".
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && isBlank(text[i]))
        ++i;
    if (i == size)
        return TLineKind::empty;
    const qsizetype levelStart = i;
    int level = 0;
    // isDigit also accepts the digits of other scripts. The limit at 0x80 leaves the ASCII ones,
    // for which subtracting '0' gives 0 to 9.
    while (i < size && text[i].isDigit() && text[i].unicode() < 0x80) {
        // Capped after each digit, so a long run of digits cannot overflow: 99 followed by a 9
        // would be 999 and becomes 99 again.
        level = std::min(level * 10 + (text[i].unicode() - '0'), 99);
        ++i;
    }
    // A level needs a digit before it ends and a blank after it, so "NAME Ann", "1NAME" and a lone
    // "1" are all refused.
    if (i == levelStart || i == size || !isBlank(text[i]))
        return TLineKind::notGedcom;
    while (i < size && isBlank(text[i]))
        ++i;
    QStringView xRef;
    if (i < size && text[i] == QLatin1Char('@')) {
        // The search starts behind the opening sign, or it would find that one again. A
        // cross-reference that never closes makes the whole line no GEDCOM line.
        const qsizetype closing = text.indexOf(QLatin1Char('@'), i + 1);
        if (closing < 0)
            return TLineKind::notGedcom;
        xRef = text.mid(i + 1, closing - i - 1);
        // Blanks after the closing sign are optional: "0 @I1@INDI" also reads as the tag "INDI".
        i = closing + 1;
        while (i < size && isBlank(text[i]))
            ++i;
    }
    const qsizetype tagStart = i;
    while (i < size && !isBlank(text[i]))
        ++i;
    if (i == tagStart)
        return TLineKind::notGedcom;
    // The caller's line is written only once the text has passed every check. All its fields but
    // the number are set here, so nothing of the line before it stays behind.
    line.level = level;
    line.xRef = xRef.toString();
    line.tag = text.mid(tagStart, i - tagStart).toString();
    line.upper = line.tag.toUpper();
    // Here i stands on the blank that ended the tag, and only that one is skipped: "2 CONC  and"
    // with two blanks keeps the value " and", whose blank separates it from the text it continues.
    line.value = i < size ? text.mid(i + 1).toString() : QString();
    // "@@" is an at-sign in text; "_GENSTAT" is a code whose "@" fill marks empty positions.
    if (line.value.contains(QLatin1String("@@")) && line.upper != QLatin1String("_GENSTAT"))
        line.value.replace(QLatin1String("@@"), QLatin1String("@"));
    return TLineKind::line;
}

/** The text as logical lines, CONT and CONC joined; counts what is no GEDCOM line. */
std::vector<TLine> splitLines(const QString &text, TReadReport &report)
{
    std::vector<TLine> lines;
    // An estimate of 24 characters a line; a poor one costs only spare memory or a reallocation.
    lines.reserve(std::size_t(text.size() / 24));
    const QStringView all(text);
    qsizetype start = 0;
    int number = 0;
    TLine line;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != QLatin1Char('\r') && all[end] != QLatin1Char('\n'))
            ++end;
        ++number;
        switch (splitLine(all.mid(start, end - start), line)) {
        case TLineKind::empty:
            break;
        case TLineKind::notGedcom:
            ++report.notGedcom;
            break;
        case TLineKind::line:
            // A continuation joins the last logical line whatever its own level is. "1 _COMMENT
            // a", "2 CONT b" and "2 CONC c" become one line with the value "a\nbc", so the record
            // handlers never meet a continuation.
            if (line.upper == QLatin1String("CONT") || line.upper == QLatin1String("CONC")) {
                // A continuation before the first logical line has nothing to join, and calling
                // back() on the empty vector would be undefined.
                if (lines.empty()) {
                    ++report.notGedcom;
                } else {
                    if (line.upper == QLatin1String("CONT"))
                        lines.back().value += QLatin1Char('\n');
                    lines.back().value += line.value;
                }
            } else {
                line.number = number;
                lines.push_back(std::move(line));
                // The moved-from line is replaced by a fresh one, so the next round starts from
                // known values.
                line = TLine();
            }
            break;
        }
        // CR LF is one line end; a lone CR or LF is one too.
        if (end < all.size() && all[end] == QLatin1Char('\r') && end + 1 < all.size()
            && all[end + 1] == QLatin1Char('\n'))
            ++end;
        // Steps over the line end. At the end of the text this goes one past the size and stops
        // the loop: a last line without a line end is still read, and a final line end adds no
        // empty line.
        start = end + 1;
    }
    return lines;
}

/** A one-line value: CONT lines joined by a blank, the ends trimmed. */
QString oneLine(const QString &value)
{
    // Trimming comes first so that line ends at either end vanish instead of turning into blanks:
    // "a\nb\n" gives "a b".
    QString result = value.trimmed();
    if (result.contains(QLatin1Char('\n')))
        result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

/** A pointer value "@I12@" without its at-signs; a bare id as it is. */
QString pointerId(const QString &value)
{
    const QString text = value.trimmed();
    // A lone "@" both starts and ends with the sign; the size check returns it unchanged.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('@')) && text.endsWith(QLatin1Char('@')))
        return text.mid(1, text.size() - 2);
    return text;
}

/**
 * The file's text. The dialect is Windows-1252, but a byte-order mark is unambiguous: an editor
 * that saved the file as UTF-8 or UTF-16 put it there, and reading such a file as Windows-1252
 * would store every accented name garbled. Nothing when the text breaks the mark's encoding.
 */
std::optional<QString> decodedText(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> marked =
        QStringConverter::encodingForData(bytes);
    if (!marked)
        return fromWindows1252(bytes);
    // A file cut inside a character: the decoder would keep the bytes for more that never come.
    qsizetype unit = 2;
    if (*marked == QStringConverter::Utf8)
        unit = 1;
    else if (*marked == QStringConverter::Utf32LE || *marked == QStringConverter::Utf32BE)
        unit = 4;
    // A UTF-16 file of 7 bytes leaves a remainder of 1 and is refused here, before decoding.
    if (bytes.size() % unit != 0)
        return std::nullopt;
    // The decoder drops the mark itself.
    QStringDecoder decoder(*marked);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// ---- tag tables, in the dialect's order; a tag's position selects its handling ----

enum THeaderTag : int {
    // The order must stay that of kHeaderTags. makeTable hands out array positions and
    // readHeaderLine takes them for these names, so an entry added to one list alone shifts the
    // meaning of those after it.
    hFamNum,
    hFamName,
    hDisease,
    hColour,
    hPattern,
    hInfoDate,
    hDrawnBy,
    hDesc,
    hQCol,
    hPositions,
    hAccessNums,
    hNumMark,
    hAlleles,
    hDesNum,
    hComment,
    hUpdate,
    hAnnotation,
    hCont,
    hFont,
    hColourAgain, // never reached: a tag is looked up by its first position
    hPX,
    hXDef,
    hPY,
    hYDef,
    hW,
    hAlign,
    hChromosome,
    hName,
    hType,
};

const char *const kHeaderTags[] = {
    "_FAMNUM",  "_FAMNAME", "_DISEASE",    "_COLOUR",    "_PATTERN",    "_INFODATE",
    "_DRAWNBY", "_DESC",    "_QCOL",       "_POSITIONS", "_ACCESSNUMS", "_NUMMARK",
    "_ALLELES", "_DESNUM",  "_COMMENT",    "_UPDATE",    "_ANNOTATION", "CONT",
    "_FONT",    "_COLOUR",  "_PX",         "_XDEF",      "_PY",         "_YDEF",
    "_W",       "_ALIGN",   "_CHROMOSOME", "_NAME",      "_TYPE"};

// Kept in step with kIndTags, position by position: iPX is 14, and "_PX" is element 14 of the
// array counted from 0. A new tag goes to the same place in both lists.
enum TIndTag : int {
    iIndi,
    iSex,
    iDad,
    iMum,
    iAccess,
    iPedNum,
    iName,
    iBirt,
    iDeat,
    iMaiden,
    iInfo,
    iDate,
    iAge,
    iGenStat,
    iPX,
    iPY,
    iClass,
    iAff,
    iId,
    iKnownAs,
    iOtherSur,
    iComment,
    iAddr,
    iSampleNum,
    iBld,
    iDna,
    iCell,
    iWhDnaStor,
    iWhBlStor,
    iWhClStor,
    iTwinId,
    iNInd,
    iPhens,
    iTest,
    iTestKind,
    iTestDate,
    iTestReceived,
    iTestDetail,
    iTestResult,
    iBTest,
    iBTestRes,
    iER,
    iPR,
    iHER2,
    iCK14,
    iCK56,
    iIDC,
    iOophor,
    iOoAge,
    iMLH1,
    iMSH2,
    iMSH6,
    iCDKN2A,
    iMSI,
    iCRCL,
    iExCol,
    iMenAge,
    iMenoStatus,
    iMenoAge,
    iHyperBR,
    iAtypBR,
    iLCIS,
    iHRTUse,
    iHRTLen,
    iHRTType,
    iHRTAgo,
    iHeight,
    iWeight,
};

// Spelling in mixed case, as in "_BTest", does not matter for reading: makeTable stores the tags
// in upper case and the lines are looked up by their upper-case tag.
const char *const kIndTags[] = {
    "INDI",          "SEX",         "_DAD",        "_MUM",        "_ACCESS",   "_PEDNUM",
    "NAME",          "BIRT",        "DEAT",        "_MAIDEN",     "_INFO",     "DATE",
    "_AGE",          "_GENSTAT",    "_PX",         "_PY",         "_CLASS",    "_AFF",
    "_ID",           "_KNOWNAS",    "_OTHERSUR",   "_COMMENT",    "ADDR",      "_SAMPLENUM",
    "_BLD",          "_DNA",        "_CELL",       "_WHDNASTOR",  "_WHBLSTOR", "_WHCLSTOR",
    "_TWINID",       "_NIND",       "_PHENS",      "_TEST",       "_TESTKIND", "_TESTDATE",
    "_TESTRECEIVED", "_TESTDETAIL", "_TESTRESULT", "_BTest",      "_BTestRes", "_ER",
    "_PR",           "_HER2",       "_CK14",       "_CK56",       "_IDC",      "_OOPHOR",
    "_OOAGE",        "_MLH1",       "_MSH2",       "_MSH6",       "_CDKN2A",   "_MSI",
    "_CRCL",         "_ExCol",      "_MenAge",     "_MenoStatus", "_MenoAge",  "_HyperBR",
    "_AtypBR",       "_LCIS",       "_HRTUse",     "_HRTLen",     "_HRTType",  "_HRTAgo",
    "_Height",       "_Weight"};

// Matches kFamTags by position, as the other two lists do.
enum TFamTag : int { fFam, fHusb, fWife, fChil, fType, fName };

const char *const kFamTags[] = {"FAM", "HUSB", "WIFE", "CHIL", "_TYPE", "NAME"};

// Tags the writer puts in the header that no handler reads: known, so not counted as unknown.
const char *const kHeaderIgnored[] = {"_ROMANNUMS", "_NUMALLELES"};

using TTagTable = QHash<QString, int>;

// Maps each tag to its array position. The first of two equal tags wins: insert alone would
// overwrite, giving "_COLOUR" 19 instead of 3, and readHeaderLine has no case for 19.
template <std::size_t N> TTagTable makeTable(const char *const (&tags)[N])
{
    TTagTable table;
    for (std::size_t i = 0; i < N; ++i) {
        const QString tag = QString::fromLatin1(tags[i]).toUpper();
        if (!table.contains(tag))
            table.insert(tag, int(i));
    }
    return table;
}

// Built at the first call and shared by later readings; nothing changes it afterwards.
const TTagTable &headerTable()
{
    static const TTagTable table = makeTable(kHeaderTags);
    return table;
}

const TTagTable &indTable()
{
    static const TTagTable table = makeTable(kIndTags);
    return table;
}

const TTagTable &famTable()
{
    static const TTagTable table = makeTable(kFamTags);
    return table;
}

// Used for membership only; the positions stored in it carry no meaning.
const TTagTable &headerIgnored()
{
    static const TTagTable table = makeTable(kHeaderIgnored);
    return table;
}

// The key must already be in upper case. An unknown tag gives -1, which is no array position, so
// each switch can give it a case of its own.
int lookUp(const TTagTable &table, const QString &upper)
{
    return table.value(upper, -1);
}

// ---- values ----

/** A line the individual handler cannot take: the message says why. */
struct TBadLine
{
    // Thrown for one line and caught per line: readHeader drops it, readIndividual puts this text
    // into the report. The rest of the record is read on in both cases.
    QString text;
};

// Throws for an empty text, for "3.5" or "12a", and for a number too large for int, so a caller
// never gets a made-up 0.
int wholeNumber(const QString &value)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok)
        throw TBadLine{QStringLiteral("\"%1\" is not a whole number.").arg(value.trimmed())};
    return number;
}

/** "." or "," as the decimal separator, whichever locale wrote the file. */
double realNumber(const QString &value)
{
    // Every comma becomes a point: "1,5" reads as 1.5, while "1,234.5" turns into "1.234.5" and is
    // refused.
    QString text = value.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        throw TBadLine{QStringLiteral("\"%1\" is not a number.").arg(value.trimmed())};
    return number;
}

// The bounds are checked before the cast, so no enum receives a number below 0 or from
// enumCount<E> upwards: with a count of 4, the numbers 0 to 3 pass and 4 throws.
template <typename E> E enumValue(const QString &value)
{
    const int number = wholeNumber(value);
    if (number < 0 || number >= enumCount<E>)
        throw TBadLine{QStringLiteral("%1 is outside the values of this field.").arg(number)};
    return E(number);
}

/**
 * A column, or a row the writer divided by 4, as a grid position. Positions far outside any
 * drawing are refused: in pixels they would not fit the symbol's coordinates.
 */
int gridPosition(const QString &value, int factor)
{
    constexpr int kLimit = 1000000;
    const int number = wholeNumber(value);
    // The limit is divided instead of the number multiplied, so the test itself cannot overflow.
    // With factor 4 the bound is 250000, which gives 1000000; 250001 is refused.
    if (number < -kLimit / factor || number > kLimit / factor)
        throw TBadLine{QStringLiteral("%1 lies outside the drawing.").arg(number)};
    return number * factor;
}

// The date is complete and valid in every result of parseDate; the flags tell which parts of it
// are fillers. "Mar 2012" is 1 March 2012 with noDay, and "2012" is 1 January 2012 with both
// flags.
struct TGedcomDate
{
    QDate date;
    bool noDay = false;
    bool noMonth = false;
};

/**
 * "5 Mar 2012", "Mar 2012" or "2012", the month in any case. The missing parts are filled with
 * 1 as the program's date routines do, and marked unknown so that they read back as written.
 */
std::optional<TGedcomDate> parseDate(const QString &value)
{
    const QStringList parts = value.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    // toInt takes a sign, which no day or year of this format has, so "+5 Mar 2012" is refused
    // here.
    auto number = [](const QString &text, int &out) {
        bool ok = false;
        out = text.toInt(&ok);
        return ok && !text.startsWith(QLatin1Char('+')) && !text.startsWith(QLatin1Char('-'));
    };
    TGedcomDate result;
    int day = 1;
    int month = 1;
    int year = 0;
    // The parts are read from the end, because the year is the one part that must be there.
    if (!number(parts.last(), year) || year < 1 || year > 9999)
        return std::nullopt;
    if (parts.size() >= 2) {
        const QString &name = parts.at(parts.size() - 2);
        const QStringList &months = monthAbbreviations();
        // Set to 0 so that an unmatched name can be told from January; the default of 1 is meant
        // for a year alone.
        month = 0;
        for (qsizetype i = 0; i < months.size(); ++i) {
            if (months.at(i).compare(name, Qt::CaseInsensitive) == 0)
                month = int(i) + 1;
        }
        if (month == 0)
            return std::nullopt;
    } else {
        result.noMonth = true;
    }
    if (parts.size() == 3) {
        if (!number(parts.first(), day))
            return std::nullopt;
    } else {
        result.noDay = true;
    }
    result.date = QDate(year, month, day);
    // Refuses days the month does not have, such as 30 Feb 2013, as well as a day of 0.
    if (!result.date.isValid())
        return std::nullopt;
    return result;
}

// A year alone gets both marks, since parseDate sets noDay whenever there are fewer than three
// parts.
std::unique_ptr<TRezuzDate> toRezuzDate(const TGedcomDate &date)
{
    auto result = std::make_unique<TRezuzDate>();
    result->setAsDateTime(date.date);
    TDateCertainties certainty;
    if (date.noDay)
        certainty.include(dcNoDay);
    if (date.noMonth)
        certainty.include(dcNoMonth);
    result->setCertainty(certainty);
    return result;
}

/** The name the program keeps for the few disease names the earlier program writes. */
QString diseaseName(const QString &name)
{
    // The comparison is exact, case included. A header naming both "HNPCC" and "Bowel cancer"
    // gives two entries of the same name, and both must stay, because individuals refer to a
    // disease by its position in the list.
    if (name == QLatin1String("BrCa - Breast cancer susceptibility"))
        return QStringLiteral("Breast cancer");
    if (name == QLatin1String("HNPCC") || name == QLatin1String("Bowel cancer"))
        return QStringLiteral("Colorectal cancer");
    return name;
}

/** The earlier program's symbol codes of "_DESC" lines; clearSymbol for a code it has none for. */
std::optional<eSymbolTypes> symbolOfCode(int code)
{
    // Code 0 yields clearSymbol as a real answer, while an unlisted code such as 2 yields nothing,
    // and readHeaderLine then keeps no meaning for the line.
    switch (code) {
    case 0:
        return clearSymbol;
    case 1:
        return mNormal;
    case 3:
        return eCarrier;
    case 4:
        return eQuery;
    case 5:
        return qUR;
    case 6:
        return qLR;
    case 7:
        return qLL;
    case 8:
        return qUL;
    case 19:
        return eCross;
    case 20:
        return ePlus;
    case 21:
        return eMinus;
    case 22:
        return eO;
    default:
        return std::nullopt;
    }
}

/** The shading of the symbol's quadrants, the first "_GENSTAT" character. */
TSymbolSets shadingOf(QChar code)
{
    // The letter's place in the alphabet is a sum of quadrants: qUL 1, qUR 2, qLR 4 and qLL 8. G,
    // the 7th, is 1 + 2 + 4 and so qUL, qUR and qLR. Two sums have a symbol of their own: F, 2 +
    // 4, is eHalfRight, and O, all four, is stAffected.
    switch (code.unicode()) {
    case 'A':
        return {qUL};
    case 'B':
        return {qUR};
    case 'C':
        return {qUR, qUL};
    case 'D':
        return {qLR};
    case 'E':
        return {qLR, qUL};
    case 'F':
        return {eHalfRight};
    case 'G':
        return {qUR, qLR, qUL};
    case 'H':
        return {qLL};
    case 'I':
        return {qLL, qUL};
    case 'J':
        return {qUR, qLL};
    case 'K':
        return {qUR, qLL, qUL};
    case 'L':
        return {qLR, qLL};
    case 'M':
        return {qLR, qLL, qUL};
    case 'N':
        return {qUR, qLR, qLL};
    case 'O':
        return {stAffected};
    case 'P':
        return {eQuery};
    case 0xA3: // the pound sign
        return {mNormal};
    default:
        return {};
    }
}

// Reads the characters after the first, where letters mean something else: "D" is eSideBar here
// but qLR in shadingOf. readGenStat asks this function before stateOf and twinTypeOf, so a letter
// added here must not be one of theirs, or it would hide it.
std::optional<eSymbolTypes> markOf(QChar code)
{
    switch (code.unicode()) {
    case '#':
        return ePlus;
    case '-':
        return eMinus;
    case '%':
        return eO;
    case 0xAC: // the not sign
        return eHearsay;
    case 'R':
        return eCarrier;
    case 'D':
        return eSideBar;
    case '^':
        return eBarAbove;
    case 'F':
        return eCross;
    case 'E':
        return eX;
    case 'Q':
        return eCrossAbove;
    case 'Y':
        return eHalfLeft;
    case 'Z':
        return eHalfRight;
    case 'V':
        return eV;
    case 'i':
        return eI;
    case 'q':
        return eQuestion;
    default:
        return std::nullopt;
    }
}

// Case matters: "I" is Pregnancy here, while "i" is a mark in markOf.
std::optional<eIndState> stateOf(QChar code)
{
    switch (code.unicode()) {
    case 'I':
        return Pregnancy;
    case 'G':
        return Miscarriage;
    case 'H':
        return Termination;
    case 'K':
        return Stillbirth;
    case 'J':
        return NeonatalDeath;
    case 'L':
        return LivedLessThan1Day;
    case 'A':
        return Deceased;
    default:
        return std::nullopt;
    }
}

// "O", "N" and "P" are shadings in the first position, so they mean twins only from the second
// character on.
std::optional<ePregnancyType> twinTypeOf(QChar code)
{
    switch (code.unicode()) {
    case 'O':
        return Identical_Twin;
    case 'N':
        return Dizygous_Twin;
    case 'P':
        return Twin_Type_Unknown;
    default:
        return std::nullopt;
    }
}

/** The couple's attributes from its family record, the line drawn as the settings say. */
void addCouple(TPedigree &pedigree, TSymbol *mum, TSymbol *dad, const TFamilyRecord &family)
{
    // Both callers pass two partners who are already in the pedigree. Flags, type and name come
    // from the family record; the other arguments are the same for each couple.
    pedigree.famAttributes().add(mum,
                                 dad,
                                 family.consanguineous,
                                 family.noIssue,
                                 family.informal,
                                 family.type,
                                 family.name,
                                 QString(),
                                 QString(),
                                 0,
                                 0,
                                 rlDefault,
                                 -1,
                                 -1,
                                 0,
                                 false);
}

// ---- the reading ----

/** What an individual record names that is resolved after the last record. */
struct TIndLinks
{
    // Ids as the file writes them, without at-signs; individualOf ignores their case when it looks
    // them up.
    QString mum;
    QString dad;
    QString twin;
};

/** A family record as read, resolved after the last record. */
struct TFamLinks
{
    QString husband;
    QString wife;
    QStringList children;
    TFamilyRecord family;
};

// Serves one reading. Record number i of the individuals is element i of fLinks and of
// fExtras.typings and individual fBase + i of the pedigree; readIndividual extends all three
// together, and no other method may add individuals in between.
class TReader
{
public:
    TReader(TPedigree &pedigree, TGedcomExtras &extras, TReadReport &report)
        : fPedigree(pedigree)
        , fExtras(extras)
        , fReport(report)
    {}

    TReadOutcome read(const QByteArray &bytes);

private:
    TSymbol &symbolRead(std::size_t i) { return *fPedigree.getSymbol(fBase + int(i)); }

    void readHeader(std::span<const TLine> lines);
    void readHeaderLine(const TLine &line);
    void readIndividual(std::span<const TLine> lines);
    void readIndividualLine(const TLine &line, TSymbol &sym, int index);
    void readGenStat(const QString &value, TSymbol &sym);
    void readFamily(std::span<const TLine> lines);
    void takeDate(const QString &value, std::unique_ptr<TRezuzDate> &date);
    TTestResult &currentTest(TSymbol &sym);

    int individualOf(const QString &id, bool countMissing);
    void resolveLinks();
    void cutAncestorLoops();
    void finishFamilies();
    void groupTwins();

    TPedigree &fPedigree;
    TGedcomExtras &fExtras;
    TReadReport &fReport;
    // Initialised from fPedigree, which is therefore declared before it: members are initialised
    // in the order of their declaration.
    const int fBase = fPedigree.numSymbols(); // individuals the pedigree had before

    QHash<QString, int> fIndIds; // upper-case cross-reference -> individual
    std::vector<TIndLinks> fLinks;
    std::vector<TFamLinks> fFamilies;

    // The individual record being read.
    enum class TDateOwner { none, birth, death };
    // Tells a DATE line whether it belongs to the BIRT or the DEAT line before it.
    TDateOwner fDateOwner = TDateOwner::none;
    // Index into the individual's test results of the latest "_TEST" line, or -1 before the first.
    int fTestNum = -1;
    int fDiagnosis = -1; // in fExtras.diagnoses, for the "_AGE" lines under "_AFF T"
};

// Returns every outcome but success before the first individual is added, so a refused file leaves
// the pedigree as it was.
TReadOutcome TReader::read(const QByteArray &bytes)
{
    // Checked first, so that no memory is spent on decoding a file that is refused anyway.
    if (bytes.size() > kMaxFileSize)
        return TReadOutcome::tooLarge;
    std::optional<QString> decoded = decodedText(bytes);
    if (!decoded)
        return TReadOutcome::badEncoding;
    QString text = std::move(*decoded);
    const std::vector<TLine> lines = splitLines(text, fReport);
    // The lines hold copies of their texts, so the decoded text can be released before the records
    // are built.
    text.clear();

    // The records: each level-0 line starts one. The outcome is settled before anything is
    // put into the pedigree, which stays empty when nothing can be read.
    std::vector<std::span<const TLine>> records;
    // Position among the records of the first HEAD, which need not open the file. A further HEAD
    // is counted with the skipped records.
    std::optional<std::size_t> head;
    std::size_t individuals = 0;
    bool trailer = false;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].level > 0)
            ++end;
        if (lines[i].level > 0) {
            // Possible only at the start of the file, since the inner loop gives all deeper lines
            // to the level-0 line before them.
            fReport.notGedcom += int(end - i); // lines before the first record
        } else if (lines[i].tag == QLatin1String("TRLR")) {
            trailer = true;
            // Whatever follows the trailer is neither read nor counted.
            break;
        } else {
            if (lines[i].tag == QLatin1String("HEAD") && !head)
                head = records.size();
            if (lines[i].tag == QLatin1String("INDI"))
                ++individuals;
            // The spans point into `lines`, which is const and lives until read returns.
            records.emplace_back(lines.data() + i, end - i);
        }
        i = end;
    }
    if (!head)
        return TReadOutcome::noHead;
    const std::span<const TLine> header = records[*head];
    // The family header may stand at any level inside the HEAD record. The lines of HEAD before it
    // are passed over without being counted as unknown.
    const auto familyHeader = std::find_if(header.begin(), header.end(), [](const TLine &line) {
        return line.tag == QLatin1String("_FHDR");
    });
    if (familyHeader == header.end())
        return TReadOutcome::noFamilyHeader;
    if (individuals == 0)
        return TReadOutcome::noIndividuals;
    if (!trailer)
        return TReadOutcome::noTrailer;

    // Read before any individual, wherever HEAD stands in the file: an "_AFF" line is checked
    // against the diseases defined here. The 1 added skips the "_FHDR" line itself.
    readHeader(header.subspan(std::size_t(familyHeader - header.begin()) + 1));
    for (std::size_t r = 0; r < records.size(); ++r) {
        const std::span<const TLine> record = records[r];
        const QString &tag = record.front().tag;
        if (r == *head)
            continue;
        if (tag == QLatin1String("INDI"))
            readIndividual(record);
        else if (tag == QLatin1String("FAM"))
            readFamily(record);
        else
            ++fReport.skippedRecords[tag];
    }
    // The order matters. Links need the ids of all records, loops can be found only once the
    // parents are linked, and the families must see the parentage that is left after the cuts.
    resolveLinks();
    cutAncestorLoops();
    finishFamilies();
    groupTwins();
    // Counts every INDI record, those without an id or with a repeated one included.
    fReport.individuals = int(fLinks.size());
    fReport.families = int(fFamilies.size());
    return TReadOutcome::read;
}

void TReader::readHeader(std::span<const TLine> lines)
{
    for (const TLine &line : lines) {
        // Header lines the reader cannot take are passed over one by one.
        try {
            readHeaderLine(line);
        } catch (const TBadLine &) {
        }
    }
}

void TReader::readHeaderLine(const TLine &line)
{
    const QString value = oneLine(line.value);
    const int tag = lookUp(headerTable(), line.upper);
    switch (tag) {
    case hFamNum:
        fExtras.familyNumber = value;
        break;
    case hFamName:
        fExtras.familyName = value;
        fPedigree.setName(value);
        break;
    case hDisease:
        // The place in this list, counted from 1, is the number individuals use in "_AFF". The
        // list stops growing at 255 entries.
        if (fExtras.diseases.size() < 255)
            fExtras.diseases.push_back({diseaseName(value), -1, -1});
        break;
    case hColour:
        // Colour and pattern belong to the latest disease. Before the first one there is nothing
        // to set, and the value is not even parsed.
        if (!fExtras.diseases.empty())
            fExtras.diseases.back().colour = wholeNumber(value);
        break;
    case hPattern:
        if (!fExtras.diseases.empty())
            fExtras.diseases.back().pattern = wholeNumber(value);
        break;
    case hInfoDate:
    case hUpdate: {
        const std::optional<TGedcomDate> date = parseDate(value);
        // An unreadable date leaves the pedigree's own as it was and is counted.
        if (!date) {
            ++fReport.datesDropped;
            break;
        }
        if (tag == hInfoDate)
            fPedigree.setDateCreated(toRezuzDate(*date));
        else
            fPedigree.setUpdatedDate(toRezuzDate(*date));
        break;
    }
    case hDrawnBy:
        fPedigree.setCreatedBy(value);
        break;
    case hDesc: {
        // "19 Deaf" splits into code 19, which is eCross, and the meaning "Deaf". A code without a
        // blank gets an empty meaning.
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        const std::optional<eSymbolTypes> mark =
            symbolOfCode(wholeNumber(blank < 0 ? value : value.left(blank)));
        if (mark) {
            const QString meaning = blank < 0 ? QString() : value.mid(blank + 1).trimmed();
            fExtras.symbolMeanings.emplace_back(*mark, meaning);
            fPedigree.setSymbolMeaning(*mark, meaning);
        }
        break;
    }
    case hQCol: {
        // A digit for the quadrant, one separator and the colour: "2 255" puts 255 into
        // quarterColours[3]. A shorter value has no room for a colour, and element 0 is never
        // written here.
        if (value.size() < 3)
            break;
        const int quadrant = wholeNumber(value.left(1));
        if (quadrant >= 0 && quadrant < 4)
            fExtras.quarterColours[quadrant + 1] = wholeNumber(value.mid(2));
        break;
    }
    case hPositions:
        fExtras.positionsSet = value.startsWith(QLatin1Char('T'));
        fPedigree.setPositionsSetOnInput(fExtras.positionsSet);
        break;
    case hNumMark:
        fExtras.markerCount = wholeNumber(value);
        break;
    case hChromosome:
        // Stays in force for the marker names that follow until the next "_CHROMOSOME" line. The
        // flag beside it tells an empty value from a missing line.
        fExtras.chromosome = value;
        fExtras.chromosomeSeen = true;
        break;
    case hName:
        fExtras.markers.push_back({fExtras.chromosome, value});
        break;
    case -1:
        // The date the pedigree was taken: the writer's, outside the earlier program's table.
        if (line.upper == QLatin1String("_TAKENDATE")) {
            if (const std::optional<TGedcomDate> date = parseDate(value))
                fPedigree.setDatePedigreeTaken(toRezuzDate(*date));
            else
                ++fReport.datesDropped;
        } else if (!headerIgnored().contains(line.upper)) {
            ++fReport.unknownTags;
        }
        break;
    default:
        break; // the dialect's tags that carry nothing this program keeps
    }
}

void TReader::readIndividual(std::span<const TLine> lines)
{
    // Taken before the lists grow, so it is this record's place in them. With 3 individuals
    // already in the pedigree, the first record has index 0 and becomes individual 3.
    const int index = int(fLinks.size());
    TSymbol &sym = *fPedigree.addSymbol();
    // A record without an id is read, but nothing can point to it.
    const QString id = lines.front().xRef.toUpper();
    // A record with a repeated id is still read as an individual; only the links go to the earlier
    // one. Empty ids are never entered, so they do not count as repeated.
    if (fIndIds.contains(id))
        ++fReport.duplicateIds;
    else if (!id.isEmpty())
        fIndIds.insert(id, fBase + index);
    fLinks.emplace_back();
    fExtras.typings.emplace_back();
    // These three belong to one record. Left over from the record before, they would let a stray
    // date, test detail or age attach to something this individual does not have.
    fDateOwner = TDateOwner::none;
    fTestNum = -1;
    fDiagnosis = -1;
    for (const TLine &line : lines.subspan(1)) {
        try {
            readIndividualLine(line, sym, index);
        } catch (const TBadLine &bad) {
            // The count goes on after the list is full, so the report's total stays right. An
            // entry reads like "_PX abc I7": tag, value and the record's id.
            ++fReport.lineErrorCount;
            if (int(fReport.lineErrors.size()) < TReadReport::kMaxLineErrors) {
                fReport.lineErrors.push_back({line.number,
                                              line.tag + QLatin1Char(' ') + oneLine(line.value)
                                                  + QLatin1Char(' ') + lines.front().xRef,
                                              bad.text});
            }
        }
    }
}

void TReader::takeDate(const QString &value, std::unique_ptr<TRezuzDate> &date)
{
    // On an unreadable text the caller's date stays as it was, here empty, so no date is set on
    // the individual.
    const std::optional<TGedcomDate> parsed = parseDate(value);
    if (parsed)
        date = toRezuzDate(*parsed);
    else
        ++fReport.datesDropped;
}

TTestResult &TReader::currentTest(TSymbol &sym)
{
    // The throw makes a detail without a test a reported line instead of an access at index -1.
    if (fTestNum < 0)
        throw TBadLine{QStringLiteral("This test detail comes before any \"_TEST\" line.")};
    return *sym.testResults()[std::size_t(fTestNum)];
}

void TReader::readIndividualLine(const TLine &line, TSymbol &sym, int index)
{
    const QString value = oneLine(line.value);
    const int tag = lookUp(indTable(), line.upper);
    // Any line at level 1 other than DATE closes the event before it. After "1 BIRT", a "1 BURI"
    // with its "2 DATE" is therefore not taken for the birth; BIRT and DEAT set the owner again
    // below.
    if (line.level <= 1 && tag != iDate)
        fDateOwner = TDateOwner::none;
    TRiskInfoRec &risk = sym.RiskInfoRec();
    switch (tag) {
    case -1:
        ++fReport.unknownTags;
        break;
    case iSex:
        sym.setSex(textToSex(value));
        break;
    case iDad:
        fLinks[std::size_t(index)].dad = pointerId(value);
        break;
    case iMum:
        fLinks[std::size_t(index)].mum = pointerId(value);
        break;
    case iName: {
        // "Ann /Lee/" gives the first name "Ann" and the last name "Lee". Without a second slash
        // the length is -1, which takes the rest of the text.
        const qsizetype first = value.indexOf(QLatin1Char('/'));
        if (first < 0) {
            sym.setFirstName(value);
        } else {
            const qsizetype second = value.indexOf(QLatin1Char('/'), first + 1);
            sym.setFirstName(value.left(first).trimmed());
            sym.setLastName(value.mid(first + 1, second < 0 ? -1 : second - first - 1).trimmed());
        }
        break;
    }
    case iBirt:
        fDateOwner = TDateOwner::birth;
        break;
    case iDeat:
        fDateOwner = TDateOwner::death;
        // The line alone records the death, with or without a date. A state letter in a later
        // "_GENSTAT" line replaces it.
        sym.setIndState(Deceased);
        break;
    case iDate:
        // A "?" under DEAT says that the date is unknown, so it is not counted as a date that was
        // lost.
        if (fDateOwner == TDateOwner::birth || (fDateOwner == TDateOwner::death && value != u"?")) {
            std::unique_ptr<TRezuzDate> date;
            takeDate(value, date);
            if (date && fDateOwner == TDateOwner::birth)
                sym.setDOB(std::move(date));
            else if (date)
                sym.setDOD(std::move(date));
        }
        // Only the first DATE of an event is taken; a second one finds no owner and is ignored.
        fDateOwner = TDateOwner::none;
        break;
    case iMaiden:
        sym.setMaidenName(value);
        break;
    case iKnownAs:
        sym.setKnownAs(value);
        break;
    case iOtherSur:
        sym.setPreviousName(value);
        break;
    case iId:
        sym.setIndividualID(value);
        break;
    case iInfo:
        // Works on the raw value, since oneLine would have turned the line ends into blanks.
        // Repeated lines add to the text already there.
        sym.AdditionalInfo() += line.value.split(QLatin1Char('\n'));
        break;
    case iComment:
        sym.comment() += line.value.split(QLatin1Char('\n'));
        break;
    case iAge:
        // At level 1 this is the individual's own age. Deeper down it gives the ages of the
        // diagnosis that the last "_AFF T" line opened, and is ignored when none is open.
        if (line.level <= 1) {
            sym.setAgeStr(value);
        } else if (fDiagnosis >= 0) {
            QString ages = value;
            // "45&52" and "45 52" both give 45 and 52; one number alone leaves the second age 0.
            ages.replace(QLatin1Char('&'), QLatin1Char(' '));
            const QStringList numbers = ages.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            TGedcomDiagnosis &diagnosis = fExtras.diagnoses[std::size_t(fDiagnosis)];
            diagnosis.age1 = numbers.size() > 0 ? wholeNumber(numbers.at(0)) : 0;
            diagnosis.age2 = numbers.size() > 1 ? wholeNumber(numbers.at(1)) : 0;
            if (diagnosis.age1 < 0 || diagnosis.age1 > kAgeNumberMask || diagnosis.age2 < 0
                || diagnosis.age2 > kAgeNumberMask) {
                // Reset before the throw, because the diagnosis is already in the list and stays
                // there: it keeps no age out of range.
                diagnosis.age1 = diagnosis.age2 = 0;
                throw TBadLine{QStringLiteral("An age at diagnosis lies outside 0 to 255.")};
            }
        }
        break;
    case iGenStat:
        readGenStat(value, sym);
        break;
    case iPX:
        sym.setCol(gridPosition(value, 1));
        break;
    case iPY:
        sym.setRow(gridPosition(value, 4));
        break;
    case iAff: {
        // Cleared even when the value is not "T", so that ages below such a line do not change the
        // diagnosis before it.
        fDiagnosis = -1;
        if (!value.startsWith(QLatin1Char('T')))
            break;
        // The whole number after "T ": a family with more than nine diseases has two digits.
        const int disease = wholeNumber(value.mid(1));
        // Disease numbers start at 1. The check also keeps later uses of the number within the
        // list.
        if (disease < 1 || disease > int(fExtras.diseases.size()))
            throw TBadLine{QStringLiteral("The header defines no disease %1.").arg(disease)};
        // The individual's own age serves as first age when its "_AGE" line came earlier in the
        // record, else 0. An "_AGE" line below this one replaces it.
        const int age = textToAgeCode(sym.ageStr());
        fExtras.diagnoses.push_back({fBase + index, disease, age > 0 ? ageCodeYears(age) : 0, 0});
        fDiagnosis = int(fExtras.diagnoses.size()) - 1;
        break;
    }
    case iAddr: {
        const QStringList parts = line.value.split(QLatin1Char('\n'));
        // Address lines are told apart by position alone, so an empty line must keep its place.
        // Missing ones give empty fields, and lines after the fifth are not used.
        auto part = [&parts](int i) {
            return i < parts.size() ? parts.at(i).trimmed() : QString();
        };
        sym.setAddressLineOne(part(0));
        sym.setAddressLineTwo(part(1));
        sym.setCity(part(2));
        sym.setCounty(part(3));
        sym.setZip(part(4));
        break;
    }
    case iSampleNum:
        sym.sample().sampleNum = value;
        break;
    case iBld:
        // Exactly "T" means stored; any other value, an empty one included, means not stored.
        sym.sample().Blood.isStored = value == u"T";
        break;
    case iDna:
        sym.sample().DNA.isStored = value == u"T";
        break;
    case iCell:
        sym.sample().Cells.isStored = value == u"T";
        break;
    case iWhDnaStor:
        sym.sample().DNA.location = value;
        break;
    case iWhBlStor:
        sym.sample().Blood.location = value;
        break;
    case iWhClStor:
        sym.sample().Cells.location = value;
        break;
    case iTwinId:
        // "_TWINID" gives the writer's number of the twin, which counts hidden individuals too:
        // it is the twin's record id, not its place among the records read.
        fLinks[std::size_t(index)].twin =
            value.startsWith(QLatin1Char('@'))
                ? pointerId(value)
                : QStringLiteral("I") + QString::number(wholeNumber(value));
        break;
    case iNInd:
        sym.setNumIndsRepresented(wholeNumber(value));
        break;
    case iPhens: {
        // "3 120/124" is marker 3 with the alleles "120" and "124". The slash is sought after the
        // blank, and each allele is cut to 10 characters.
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        const qsizetype slash = value.indexOf(QLatin1Char('/'), blank + 1);
        if (blank < 0 || slash < 0)
            throw TBadLine{QStringLiteral("A typing is a marker number, a blank and two alleles "
                                          "joined by \"/\".")};
        const int marker = wholeNumber(value.left(blank));
        fExtras.typings[std::size_t(index)].push_back(
            {marker,
             value.mid(blank + 1, slash - blank - 1).trimmed().left(10),
             value.mid(slash + 1).trimmed().left(10)});
        break;
    }
    case iTest: {
        auto test = std::make_unique<TTestResult>();
        test->ttTest = value;
        sym.testResults().push_back(std::move(test));
        // Detail lines that follow, up to the next "_TEST", go to this test through currentTest.
        fTestNum = int(sym.testResults().size()) - 1;
        break;
    }
    case iTestKind:
        currentTest(sym).ttKind = wholeNumber(value);
        break;
    case iTestDetail:
        currentTest(sym).ttDetail = value;
        break;
    case iTestResult:
        // A line without a value is a result without one, as the writer gives it.
        currentTest(sym).ttResult = value.trimmed().isEmpty()
                                        ? std::numeric_limits<double>::quiet_NaN()
                                        : realNumber(value);
        break;
    case iTestDate:
    case iTestReceived: {
        // Fetched before the date is parsed, so a date without a test is refused as a line and not
        // counted as a dropped date too. In the test a missing date is 0.
        TTestResult &test = currentTest(sym);
        const std::optional<TGedcomDate> date = parseDate(value);
        // A test without a date has an empty "_TESTDATE" line: no date to read, none lost.
        if (!date && !value.isEmpty())
            ++fReport.datesDropped;
        (tag == iTestDate ? test.ttDate : test.ttDateReceived) =
            date ? qDateToDateTime(date->date) : 0;
        break;
    }
    case iBTest:
        // In this and the other enum fields enumValue throws before the setter runs, so a number
        // out of range leaves the field as it was.
        risk.setBoadiceaTest(enumValue<eBRCATests>(value));
        break;
    case iBTestRes:
        risk.setBoadiceaTestResult(enumValue<eBRCATestResults>(value));
        break;
    case iER:
        risk.setER(enumValue<eMrkrValues>(value));
        break;
    case iPR:
        risk.setPR(enumValue<eMrkrValues>(value));
        break;
    case iHER2:
        risk.setHER2(enumValue<eMrkrValues>(value));
        break;
    case iCK14:
        risk.setCK14(enumValue<eMrkrValues>(value));
        break;
    case iCK56:
        risk.setCK56(enumValue<eMrkrValues>(value));
        break;
    case iIDC:
        risk.setIDCGrade(enumValue<eBrGrades>(value));
        break;
    case iOophor:
        // The presence of the line is what counts; its value is not looked at. "_ExCol", "_AtypBR"
        // and "_LCIS" work the same way.
        risk.setOophorectomy(true);
        break;
    case iOoAge:
        risk.setOophorectomyAge(wholeNumber(value));
        break;
    case iMLH1:
        risk.setMLH1(enumValue<eMrkrValues>(value));
        break;
    case iMSH2:
        risk.setMSH2(enumValue<eMrkrValues>(value));
        break;
    case iMSH6:
        risk.setMSH6(enumValue<eMrkrValues>(value));
        break;
    case iCDKN2A:
        risk.setCDKN2A(enumValue<eMrkrValues>(value));
        break;
    case iMSI:
        risk.setMSI(enumValue<eMrkrValues>(value));
        break;
    case iCRCL:
        risk.setCRClocation(enumValue<eCRCLocs>(value));
        break;
    case iExCol:
        risk.setExtraColonic(true);
        break;
    case iMenAge:
        risk.setMenarcheAge(wholeNumber(value));
        break;
    case iMenoStatus:
        risk.setMenopauseStatus(wholeNumber(value));
        break;
    case iMenoAge:
        risk.setMenopauseAge(wholeNumber(value));
        break;
    case iHyperBR:
        risk.setHyperplasia(wholeNumber(value));
        break;
    case iAtypBR:
        risk.setAtypical(true);
        break;
    case iLCIS:
        risk.setLCIS(true);
        break;
    case iHRTUse:
        risk.setHRTUse(wholeNumber(value));
        break;
    case iHRTLen:
        risk.setHRTLength(wholeNumber(value));
        break;
    case iHRTType:
        risk.setHRTType(wholeNumber(value));
        break;
    case iHRTAgo:
        risk.setHRTAgo(wholeNumber(value));
        break;
    case iHeight:
        risk.setHeight(float(realNumber(value)));
        break;
    case iWeight:
        risk.setWeight(float(realNumber(value)));
        break;
    default:
        break; // "_ACCESS", "_PEDNUM", "_CLASS" and a second "INDI" carry nothing to keep
    }
}

void TReader::readGenStat(const QString &value, TSymbol &sym)
{
    // The first character is the shading, the up to five after it may come in any order. "O#CA"
    // gives stAffected, then ePlus, then proband, then Deceased. Characters that no branch knows,
    // such as the "@" fill, change nothing.
    const QString text = value.left(6);
    TSymbolSets marks;
    if (!text.isEmpty())
        marks = shadingOf(text.at(0));
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Tested first and by case: "C" is the proband, "c" the consultand. Both join the
        // pedigree's list of probands.
        if (c == QLatin1Char('C') || c == QLatin1Char('c')) {
            sym.setProbandStatus(c == QLatin1Char('C') ? proband : consultand);
            sym.setProbandPos(settings().defaultProbandPos());
            fPedigree.addProband(&sym);
        } else if (const std::optional<eSymbolTypes> mark = markOf(c)) {
            marks.include(*mark);
        } else if (const std::optional<eIndState> state = stateOf(c)) {
            sym.setIndState(*state);
        } else if (const std::optional<ePregnancyType> twins = twinTypeOf(c)) {
            sym.setPregnancyType(*twins);
        } else if (c == QLatin1Char('B')) {
            sym.setAdoptionStatus(Into_Family);
        }
    }
    // Set once after the loop, because the shading and the later marks form one set.
    sym.setSymbolSet(marks);
}

void TReader::readFamily(std::span<const TLine> lines)
{
    TFamLinks family;
    for (const TLine &line : lines.subspan(1)) {
        const QString value = oneLine(line.value);
        switch (lookUp(famTable(), line.upper)) {
        case fHusb:
            family.husband = pointerId(value);
            break;
        case fWife:
            family.wife = pointerId(value);
            break;
        case fChil:
            family.children.append(pointerId(value));
            break;
        case fType:
            // A family may have several "_TYPE" lines. CON, INF and NOI each set a flag of their
            // own, so they add up; DIV and SEP share one field, and the later one wins.
            if (value.compare(QLatin1String("CON"), Qt::CaseInsensitive) == 0)
                family.family.consanguineous = true;
            else if (value.compare(QLatin1String("DIV"), Qt::CaseInsensitive) == 0)
                family.family.type = ptDivorced;
            else if (value.compare(QLatin1String("SEP"), Qt::CaseInsensitive) == 0)
                family.family.type = ptSeparated;
            else if (value.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0)
                family.family.informal = true;
            else if (value.compare(QLatin1String("NOI"), Qt::CaseInsensitive) == 0)
                family.family.noIssue = true;
            break;
        case fName:
            family.family.name = value;
            break;
        case -1:
            ++fReport.unknownTags;
            break;
        default:
            break;
        }
    }
    // Kept even without any partner, since it counts as a family read; finishFamilies decides what
    // becomes of it.
    fFamilies.push_back(std::move(family));
}

// Turns an id of the file into an index in the pedigree, or -1. With countMissing each unresolved
// mention counts, so one absent id named by three records adds 3.
int TReader::individualOf(const QString &id, bool countMissing)
{
    // The writer names an unknown partner individual 0, which no record has.
    if (id.isEmpty() || id == u"I0")
        return -1;
    const auto found = fIndIds.constFind(id.toUpper());
    if (found != fIndIds.cend())
        return found.value();
    if (countMissing)
        ++fReport.missingPointers;
    return -1;
}

void TReader::resolveLinks()
{
    for (std::size_t i = 0; i < fLinks.size(); ++i) {
        TSymbol &sym = symbolRead(i);
        sym.setMumID(individualOf(fLinks[i].mum, true));
        sym.setDadID(individualOf(fLinks[i].dad, true));
        if (!fLinks[i].twin.isEmpty()) {
            const int twin = individualOf(fLinks[i].twin, true);
            // An individual naming itself as its twin is left without one.
            if (twin >= 0 && twin != fBase + int(i)) {
                sym.setTwinID(twin);
                // Left open for groupTwins, which starts a pregnancy only for individuals whose
                // number is negative.
                sym.setPregnancyNum(-1);
                // A type read from "_GENSTAT" is kept; only an individual with a twin link but
                // still marked Singleton gets the default.
                if (sym.PregnancyType() == Singleton)
                    sym.setPregnancyType(Identical_Twin);
            }
        }
    }
}

// The "::" in the loop is needed: without it the name would mean this method. Each link that was
// cut becomes one line of the report.
void TReader::cutAncestorLoops()
{
    // A parentage that closes a loop is cut whole, so that no walk up the family (the layout's
    // generations above all) can run forever.
    for (const TCutParentLink &link : ::cutAncestorLoops(fPedigree))
        fReport.loopsCut.append(sources::cutLinkLine(fPedigree, link));
}

void TReader::finishFamilies()
{
    // The couples that have a child, and for each individual the children it has without a
    // second parent: looked up per family record, never by a walk over the whole family.
    QSet<std::pair<int, int>> parents;
    QHash<int, std::vector<int>> onlyMother;
    QHash<int, std::vector<int>> onlyFather;
    // Runs over the whole pedigree, individuals from before this reading included. Entries with an
    // unknown parent also enter `parents`, but they are never asked for, since the lookup below
    // needs both partners.
    for (int i = 0; i < fPedigree.numSymbols(); ++i) {
        const TSymbol &sym = *fPedigree.getSymbol(i);
        parents.insert({sym.MumID(), sym.DadID()});
        if (sym.MumID() >= 0 && sym.DadID() < 0)
            onlyMother[sym.MumID()].push_back(i);
        else if (sym.DadID() >= 0 && sym.MumID() < 0)
            onlyFather[sym.DadID()].push_back(i);
    }
    for (TFamLinks &links : fFamilies) {
        TFamilyRecord &family = links.family;
        family.father = individualOf(links.husband, true);
        family.mother = individualOf(links.wife, true);
        // Only counts children the file does not hold. Who belongs to which parents is settled by
        // the "_MUM" and "_DAD" lines of the individuals.
        for (const QString &child : std::as_const(links.children))
            individualOf(child, true);
        if (family.father < 0 && family.mother < 0)
            continue;
        if (family.father >= 0 && family.mother >= 0) {
            // The mother comes first in the key, as in the loop that filled the set; the other way
            // round no couple would be found.
            if (!parents.contains({family.mother, family.father}))
                fPedigree.noIssueRelationshipList.Add(family.mother, family.father, ptNormal);
            addCouple(fPedigree,
                      fPedigree.getSymbol(family.mother),
                      fPedigree.getSymbol(family.father),
                      family);
            fExtras.partnerships.push_back(family);
            continue;
        }
        // One partner is known. The couple is noted with the sex of the absent one and the
        // children that lack that parent, so that addMissingPartner can complete it: for mother 4
        // with the fatherless children 7 and 9, the sex is male and the list is 7, 9.
        TMissingPartner missing;
        missing.family = family;
        missing.sex = family.father < 0 ? male : female;
        missing.children =
            family.father < 0 ? onlyMother.value(family.mother) : onlyFather.value(family.father);
        fExtras.missingPartners.push_back(std::move(missing));
    }
}

void TReader::groupTwins()
{
    // An individual joins the pregnancy of the twin it names when that twin comes before it and
    // has a pregnancy with room left (32 at most); otherwise it starts one of its own. Each
    // pregnancy is known by its first individual, so one pass in file order groups them all,
    // however long a chain of twins the file holds.
    constexpr std::size_t kMostInOnePregnancy = 32;
    const int count = fPedigree.numSymbols();
    std::vector<int> pregnancyOf(std::size_t(count), -1);
    QHash<int, std::vector<int>> pregnancies; // first individual -> every member
    for (int i = fBase; i < count; ++i) {
        TSymbol &sym = *fPedigree.getSymbol(i);
        const int twin = sym.TwinID();
        if (twin < 0)
            continue;
        // If 5 names 6, 6 names 5 and 7 names 6, then 5 starts a pregnancy because 6 comes later,
        // 6 joins it, and 7 finds pregnancyOf[6] = 5 and joins it too. A twin from before this
        // reading is never joined.
        const int joined = twin < i && twin >= fBase ? pregnancyOf[std::size_t(twin)] : -1;
        if (joined >= 0 && pregnancies[joined].size() < kMostInOnePregnancy) {
            pregnancies[joined].push_back(i);
            pregnancyOf[std::size_t(i)] = joined;
        } else if (sym.PregnancyNum() < 0) {
            pregnancies[i].push_back(i);
            pregnancyOf[std::size_t(i)] = i;
        }
    }
    // Numbers and types are written only now, when the sizes are final. Each individual is in one
    // group only, so the order in which the hash gives them makes no difference.
    for (auto it = pregnancies.cbegin(); it != pregnancies.cend(); ++it) {
        for (const int member : it.value()) {
            TSymbol &sym = *fPedigree.getSymbol(member);
            sym.setPregnancyNum(it.key());
            // A third member replaces the twin type of all of them, the first two included.
            if (it.value().size() > 2)
                sym.setPregnancyType(Triplets_Etc);
        }
    }
}

} // namespace

// Must test the same fields as skippedKinds: one missing here would hide a loss that the message
// names.
bool TReadReport::anythingSkipped() const
{
    return !skippedRecords.empty() || unknownTags > 0 || missingPointers > 0 || duplicateIds > 0
           || datesDropped > 0 || notGedcom > 0 || !loopsCut.isEmpty() || lineErrorCount > 0;
}

namespace {

/** The kinds of skipping that happened, one sentence each. */
QStringList skippedKinds(const TReadReport &report)
{
    QStringList kinds;
    if (!report.skippedRecords.empty()) {
        QStringList records;
        // Two unread SOUR records appear as "2 SOUR".
        for (const auto &[tag, count] : report.skippedRecords)
            records << QStringLiteral("%1 %2").arg(count).arg(tag);
        kinds << QStringLiteral("Records this reader does not read: %1.")
                     .arg(records.join(QStringLiteral(", ")));
    }
    // The text needs one "%1" for the count; a count of 0 adds no sentence.
    auto add = [&kinds](int count, const char *text) {
        if (count > 0)
            kinds << QString::fromLatin1(text).arg(count);
    };
    add(report.unknownTags, "Lines with a tag this reader does not know: %1.");
    add(report.missingPointers, "Links to an individual the file does not hold: %1.");
    add(report.duplicateIds,
        "Individual records with an id an earlier record has (links go to the first): %1.");
    add(report.datesDropped, "Dates that could not be read, left empty: %1.");
    add(report.notGedcom, "Lines that are no GEDCOM lines: %1.");
    if (!report.loopsCut.isEmpty())
        kinds << QStringLiteral("Parent links cut because they made an individual their own "
                                "ancestor: %1.")
                     .arg(report.loopsCut.join(QStringLiteral("; ")));
    add(report.lineErrorCount, "Individual lines that could not be read: %1.");
    return kinds;
}

} // namespace

QString TReadReport::message() const
{
    // Refused lines appear here as a count only; their texts and line numbers stay in lineErrors.
    QStringList lines{
        QStringLiteral("%1 individuals and %2 families were read.").arg(individuals).arg(families)};
    lines += skippedKinds(*this);
    return lines.join(QLatin1Char('\n'));
}

QString TReadReport::logLine() const
{
    // The same facts as message(), joined by blanks so that they fit on a single line.
    QStringList parts{QStringLiteral("%1 individuals, %2 families.").arg(individuals).arg(families)};
    parts += skippedKinds(*this);
    return parts.join(QLatin1Char(' '));
}

QString outcomeMessage(TReadOutcome outcome)
{
    switch (outcome) {
    case TReadOutcome::read:
        // Success has no message, so an empty text means that the file was read.
        return {};
    case TReadOutcome::tooLarge:
        // The size in the text is written out by hand and has to follow kMaxFileSize.
        return QStringLiteral("This file is larger than 256 MB: it cannot be a family's GEDCOM "
                              "file.");
    case TReadOutcome::noHead:
        return QStringLiteral("There is no HEAD record.");
    case TReadOutcome::noFamilyHeader:
        return QStringLiteral("This file has no family header (\"1 _FHDR\"), so no family could "
                              "be read from it.");
    case TReadOutcome::noIndividuals:
        return QStringLiteral("This GEDCOM file holds no individuals.");
    case TReadOutcome::noTrailer:
        return QStringLiteral("The file ends before its trailer (\"0 TRLR\"): it may have been "
                              "cut off, so nothing of it was stored.");
    case TReadOutcome::badEncoding:
        return QStringLiteral("The file begins with a byte-order mark, but its text is not in "
                              "the encoding the mark names, so nothing of it was stored.");
    }
    return {};
}

// The individuals are added behind those the pedigree already holds, and the indices in `extras`
// count from the start of the whole pedigree. It must therefore keep its order until
// applyDiagnoses and addMissingPartner have run.
TReadOutcome
readGedcom(const QByteArray &bytes, TPedigree &pedigree, TGedcomExtras &extras, TReadReport &report)
{
    // Emptied so that nothing of an earlier reading mixes with this one.
    extras = {};
    report = {};
    TReader reader(pedigree, extras, report);
    const TReadOutcome outcome = reader.read(bytes);
    // A refused file may already have counted lines that are no GEDCOM lines; these go too, and
    // the outcome alone tells what happened.
    if (outcome != TReadOutcome::read) {
        extras = {};
        report = {};
    }
    return outcome;
}

void applyDiagnoses(TPedigree &pedigree, const TGedcomExtras &extras, std::span<const int> keyIndex)
{
    for (const TGedcomDiagnosis &diagnosis : extras.diagnoses) {
        // keyIndex holds the place in the disease key of each disease of the header, negative for
        // one that is not to be applied: disease 2 uses keyIndex[1]. A number below 1 would wrap
        // to a huge k, and the checks below stop it before the element is read.
        const std::size_t k = std::size_t(diagnosis.disease - 1);
        TSymbol *sym = pedigree.getSymbol(diagnosis.individual);
        if (!sym || diagnosis.disease < 1 || k >= keyIndex.size() || keyIndex[k] < 0)
            continue;
        // Filled in by the call and not used afterwards.
        int index = -1;
        bool changed = false;
        sym->addManifestation(
            keyIndex[k], diagnosis.age1, diagnosis.age2, 0, 0, index, changed, -1);
    }
}

int addMissingPartner(TPedigree &pedigree, const TMissingPartner &missing)
{
    // The absent partner is -1, so the larger index is the known one: father -1 and mother 4 give
    // 4.
    const int known = std::max(missing.family.father, missing.family.mother);
    TSymbol *knownSym = pedigree.getSymbol(known);
    if (!knownSym)
        return -1;
    // Taken before the individual is added, so it is the index the new one gets.
    const int index = pedigree.numSymbols();
    TSymbol &added = *pedigree.addSymbol();
    added.setSex(missing.sex);
    added.setRow(knownSym->row());
    // Placed in the partner's row, 10 columns further on.
    added.setCol(knownSym->col() + 10);
    for (const int child : missing.children) {
        if (TSymbol *sym = pedigree.getSymbol(child)) {
            // The children still lack exactly the parent that was missing, so only that side is
            // set.
            if (missing.family.father < 0)
                sym->setDadID(index);
            else
                sym->setMumID(index);
        }
    }
    // Exactly one side is negative in the entries finishFamilies makes, so the new individual
    // takes that place and the known partner the other.
    TSymbol *mum = missing.family.mother < 0 ? &added : knownSym;
    TSymbol *dad = missing.family.father < 0 ? &added : knownSym;
    addCouple(pedigree, mum, dad, missing.family);
    return index;
}

} // namespace gedcom
