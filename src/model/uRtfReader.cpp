/*
 * Reads bytes into a QTextDocument in one forward pass: as RTF when they open with its signature,
 * otherwise as plain Windows-1252 text. The parser keeps a stack of group states, and the current
 * group's destination decides whether a character becomes shown text, part of a font name, the end
 * of a colour entry or nothing. Shown characters gather into a run of one format, and runs wait
 * until the paragraph ends or too many are waiting, when its block goes into the document.
 * Character formats are made lazily from the font and colour tables, so a change to either table
 * must discard the cached ones. Limits on input length, depth, table entries and paragraphs bound
 * the work.
 */
#include "model/uRtfReader.h"

#include "foundation/uAnsi.h"
#include "foundation/uCanvas.h"
#include "foundation/uGraphics.h"

#include <QByteArrayView>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using L = TRtfLimits;

// Stands in for half a surrogate pair without its partner, and for a byte the decoder gave no
// character for.
constexpr QChar kReplacement(u'\uFFFD');

// The 256 Windows-1252 characters, decoded once.
const std::array<QChar, 256> &windows1252()
{
    // Built on the first call and shared by both readers; a function static is initialised once
    // even if threads race for it.
    static const std::array<QChar, 256> table = [] {
        QByteArray bytes(256, '\0');
        for (int i = 0; i < 256; ++i)
            bytes[i] = char(i);
        const QString decoded = fromWindows1252(bytes);
        std::array<QChar, 256> result{};
        // The size test covers a decoder that returns fewer than 256 characters, so that the table
        // is always full and a lookup by byte needs no check.
        for (int i = 0; i < 256; ++i)
            result[size_t(i)] = i < decoded.size() ? decoded[i] : kReplacement;
        return result;
    }();
    return table;
}

// Plain ASCII ranges: the locale has no say, and a negative char is simply not a letter, where
// isalpha() would be undefined for it.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digit's value, 0 to 15, or -1 for anything else; controlSymbol() takes -1 as a broken
// escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Characters that never go into the document: controls other than the tab.
bool isUnwanted(QChar c)
{
    // Carriage return and line feed count as unwanted too, so callers must deal with line ends
    // first. The line separator U+2028 passes, which is how \line reaches the text.
    return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F;
}

/** The family a document's font name is shown with. */
QString familyForName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty()) {
        // Must come before the question below, which would otherwise not see the substitutions it
        // installs.
        installFontSubstitutions();
        if (!QFont::substitutes(trimmed).isEmpty())
            return trimmed;
        // The font database needs a QGuiApplication; with only a core application, or none, the
        // cast gives null and the database is not asked.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
            && QFontDatabase::hasFamily(trimmed))
            return trimmed;
    }
    return TFont().Name;
}

// What a group's contents are for. A child group starts with its parent's value, so everything
// nested in a skipped group stays skipped until the brace that ends it.
enum class TDest : quint8 {
    Text,        // shown text
    FontTable,   // \fonttbl
    ColourTable, // \colortbl
    Bullet,      // {\*\pn ...}
    Skip,        // anything left out
};

struct TCharState
{
    int font = -1; // -1: the \deff font
    // RTF gives sizes in half points: 24 is 12 points.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0;
};

struct TParaState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    // Kept as the file gives them, negative values included. blockFormat() divides by 15, so 720
    // twips (half an inch) become 48 units.
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    bool bullet = false;

    /** Same block format (the bullet is a list, not part of it). */
    bool sameFormat(const TParaState &other) const
    {
        return alignment == other.alignment && leftTwips == other.leftTwips
               && rightTwips == other.rightTwips && firstTwips == other.firstTwips;
    }
};

/** What a run's character format is made of, once font and colour are looked up. */
struct TFormatKey
{
    // The number, not the family, with -1 for the default font; the same key therefore means
    // another format once the tables or \deff change, see formatsChanged().
    int font = 0;
    int halfPoints = 0;
    int colour = 0; // 0: no colour
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const TFormatKey &) const = default;
};

// Found by QHash through argument-dependent lookup. It may use only fields that operator==
// compares, or equal keys could hash apart.
size_t qHash(const TFormatKey &key, size_t seed = 0)
{
    return qHashMulti(
        seed, key.font, key.halfPoints, key.colour, key.bold, key.italic, key.underline);
}

// The state an opening brace saves and its closing brace restores. Whatever must end with its
// group belongs here; what lasts beyond it is a member of the parser.
struct TGroup
{
    TCharState chr;
    TParaState para;
    int uc = 1;
    TDest dest = TDest::Text;
    bool bulletLevel = false; // a {\*\pn} group that named \pnlvlblt
};

// Destinations left out without being reported as dropped, unlike pictures and objects, which
// wordOf() maps to Content.
constexpr const char *kSkippedDestinations[] = {
    "stylesheet",
    "info",
    "fldinst",
    "pntext",
    "listtable",
    "listoverridetable",
    "filetbl",
    "revtbl",
    "header",
    "headerl",
    "headerr",
    "headerf",
    "footer",
    "footerl",
    "footerr",
    "footerf",
};

enum class TWord : quint8 {
    Unknown,
    Content, // a picture or embedded object
    Skipped, // a destination left out
    B,
    Bin,
    Blue,
    Cf,
    Colortbl,
    Deff,
    F,
    Fi,
    Fonttbl,
    Fs,
    Green,
    I,
    Li,
    Line,
    Par,
    Pard,
    Plain,
    Pn,
    Pnlvlblt,
    Qc,
    Qj,
    Ql,
    Qr,
    Red,
    Ri,
    Tab,
    U,
    Uc,
    Ul,
    Ulnone,
};

/** The control words read, each once; any other is Unknown. */
TWord wordOf(QByteArrayView word)
{
    // The keys are views of string literals, which live as long as the program, so the map holds
    // no text of its own.
    static const std::unordered_map<std::string_view, TWord> known = [] {
        std::unordered_map<std::string_view, TWord> map{
            {"b", TWord::B},
            {"bin", TWord::Bin},
            {"blue", TWord::Blue},
            {"cf", TWord::Cf},
            {"colortbl", TWord::Colortbl},
            {"deff", TWord::Deff},
            {"f", TWord::F},
            {"fi", TWord::Fi},
            {"fonttbl", TWord::Fonttbl},
            {"fs", TWord::Fs},
            {"green", TWord::Green},
            {"i", TWord::I},
            {"li", TWord::Li},
            {"line", TWord::Line},
            {"par", TWord::Par},
            {"pard", TWord::Pard},
            {"plain", TWord::Plain},
            {"pn", TWord::Pn},
            {"pnlvlblt", TWord::Pnlvlblt},
            {"qc", TWord::Qc},
            {"qj", TWord::Qj},
            {"ql", TWord::Ql},
            {"qr", TWord::Qr},
            {"red", TWord::Red},
            {"ri", TWord::Ri},
            {"tab", TWord::Tab},
            {"u", TWord::U},
            {"uc", TWord::Uc},
            {"ul", TWord::Ul},
            {"ulnone", TWord::Ulnone},
            {"pict", TWord::Content},
            {"object", TWord::Content},
        };
        for (const char *name : kSkippedDestinations)
            map.emplace(name, TWord::Skipped);
        return map;
    }();
    // The lookup is case-sensitive and copies nothing: the view points into the input.
    const auto found = known.find(std::string_view(word.data(), size_t(word.size())));
    return found != known.end() ? found->second : TWord::Unknown;
}

// Serves one read() of one input. It owns neither the bytes nor the document, so both must outlive
// it.
class TRtfParser
{
public:
    TRtfParser(const char *begin, const char *end, QTextDocument &document)
        : fP(begin)
        , fEnd(end)
        , fCursor(&document)
    {}

    bool read();

private:
    void openGroup();
    bool closeGroup(); // false once the outermost group closes
    void controlSequence();
    void controlWord(QByteArrayView word, bool hasParameter, int value);
    void textWord(TWord id, bool hasParameter, int value);
    void controlSymbol(char c);
    void character(QChar c);
    void textCharacter(QChar c);
    void plainText();
    void append(QChar c);
    void paragraph();
    void startParagraph();
    void openBlock();
    void insertRuns();
    void finishParagraph();
    const QTextBlockFormat &blockFormat();
    void formatsChanged();
    void flush();
    const QTextCharFormat &currentFormat();
    QString familyFor(int fontNumber) const;
    void endFontEntry();
    void endColourEntry();
    void skipBinary(int count);

    const char *fP;
    const char *fEnd;
    QTextCursor fCursor;
    // Set once something is left out and not cleared again; read() returns it.
    bool fDropped = false;

    // The saved states of the enclosing groups; the innermost open group is in fGroup, not here.
    std::vector<TGroup> fStack;
    TGroup fGroup;
    int fOverflowDepth = 0; // groups open beyond the depth limit
    int fUcSkip = 0;        // fallback characters still to skip after \u

    // Fonts: number -> family, in the order the table gives them.
    QHash<int, QString> fFonts;
    // Font name -> family: asking the font database costs far more than reading an entry.
    QHash<QString, QString> fFamilies;
    int fFontEntries = 0; // entries read, a number given again counting again
    int fParagraphs = 0;  // paragraph marks read
    // Used for font -1 and for a number the font table does not have.
    int fDefaultFont = 0;
    bool fFontEntryOpen = false;
    int fFontNumber = 0;
    QString fFontName;

    // Colours; an invalid colour is "auto".
    std::vector<QColor> fColours;
    int fRed = 0;
    int fGreen = 0;
    int fBlue = 0;
    // Tells an entry that named a colour part from an empty one, since black also has all three
    // parts at 0.
    bool fColourSet = false;

    // The run being gathered and its format.
    QString fRun;
    // The format of the text in fRun, while fFormat is the one the current state asks for;
    // append() closes the run when they differ.
    QTextCharFormat fRunFormat;
    QTextCharFormat fFormat;
    TFormatKey fFormatKey;
    bool fFormatKeyValid = false;
    // Set by whatever may change the character state; currentFormat() works the format out again
    // only then.
    bool fFormatDirty = true;
    // Goes up when currentFormat() takes up another format, so append() can compare two numbers
    // instead of two formats for each character.
    quint64 fFormatVersion = 0;
    // Starts unlike fFormatVersion, so the first character is sure to take up its format.
    quint64 fRunFormatVersion = ~quint64(0);
    // The first half of a pair, waiting for its second; null when none waits.
    QChar fHighSurrogate;
    // Formats made so far. Handing the document the same format object again lets it find the
    // format by the hash the object keeps, and compares equal formats by identity.
    QHash<TFormatKey, QTextCharFormat> fFormats;
    static constexpr qsizetype kMaxCachedFormats = 4096;
    TParaState fParaFormatState;
    QTextBlockFormat fParaFormat;
    bool fParaFormatValid = false;
    std::vector<std::pair<TParaState, QTextBlockFormat>> fParaFormats; // the last few made
    static constexpr size_t kMaxCachedParaFormats = 16;

    // The paragraph's runs wait for its end, when its block is put in with the formats the
    // paragraph mark carries; a paragraph of very many runs opens its block early.
    struct TRun
    {
        QString text;
        QTextCharFormat format;
    };
    std::vector<TRun> fRuns;
    static constexpr size_t kMaxWaitingRuns = 1024;
    bool fFirstBlock = true; // the document's own first block is still to be used
    bool fBlockOpen = false; // the current paragraph's block is in the document

    QTextBlockFormat fBlockFormat;    // as the current block was opened
    QTextCharFormat fBlockCharFormat; // as the current block was opened
    bool fBreakPending = false;       // a \par was read; its next paragraph opens on content
    // The list made last, owned by the document; finishParagraph() adds to it while bulleted
    // paragraphs follow one another.
    QTextList *fList = nullptr;
};

bool TRtfParser::read()
{
    // The stack stops growing at this depth, so it is not moved in memory while reading.
    fStack.reserve(size_t(L::maxGroupDepth));
    fCursor.beginEditBlock(); // one change for the document's listeners
    while (fP < fEnd) {
        const char c = *fP++;
        // Beyond the depth limit only nesting is followed. Control sequences are still read, so
        // that an escaped brace or one inside binary data is not counted.
        if (fOverflowDepth > 0) {
            if (c == '{')
                ++fOverflowDepth;
            else if (c == '}')
                --fOverflowDepth;
            else if (c == '\\')
                controlSequence();
            continue;
        }
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            if (!closeGroup()) {
                // Whatever follows the outermost group is not read; moving to the end lets the
                // loop finish.
                fP = fEnd;
                continue;
            }
            break;
        case '\\':
            controlSequence();
            break;
        case '\r':
        case '\n':
            break;
        default:
            // The quick path for whole stretches of text; it checks neither pending fallback
            // characters nor a waiting surrogate, so both must be absent. The step back returns
            // the character already taken.
            if (fGroup.dest == TDest::Text && fUcSkip == 0 && fHighSurrogate.isNull()) {
                --fP;
                plainText();
            } else {
                character(windows1252()[uchar(c)]);
            }
            break;
        }
    }
    flush();
    // A \par at the very end has closed its paragraph already; finishing again would touch it with
    // the formats in force now. Thus "a\par" gives one block, not two.
    if (!fBreakPending)
        finishParagraph();
    fCursor.endEditBlock();
    return fDropped;
}

void TRtfParser::openGroup()
{
    fUcSkip = 0;
    if (int(fStack.size()) >= L::maxGroupDepth) {
        fOverflowDepth = 1;
        fDropped = true;
        return;
    }
    // The current state is saved but also carried on, which is how a child inherits fonts,
    // paragraph format and destination.
    fStack.push_back(fGroup);
    // Each group must name its own bullet level; an inherited flag would mark the wrong group at
    // its closing brace.
    fGroup.bulletLevel = false;
}

bool TRtfParser::closeGroup()
{
    fUcSkip = 0;
    if (fStack.empty())
        return false;
    // An entry may end with its group and no semicolon, as in {\f0 Arial}. If the semicolon came,
    // the entry is closed and this does nothing.
    if (fGroup.dest == TDest::FontTable)
        endFontEntry();
    if (fStack.size() == 1)
        return false; // the document's own group: its state holds for the last paragraph
    // Taken before the restore overwrites the group. The bullet is then set on the enclosing text
    // group, where it holds until \pard or that group's end.
    const bool bullet = fGroup.dest == TDest::Bullet && fGroup.bulletLevel;
    fGroup = fStack.back();
    fStack.pop_back();
    if (bullet && fGroup.dest == TDest::Text)
        fGroup.para.bullet = true;
    fFormatDirty = true;
    return true;
}

// Called with fP just past the backslash; leaves it after the whole sequence, including the one
// space that may end a word.
void TRtfParser::controlSequence()
{
    if (fP >= fEnd)
        return;
    if (!isLetter(*fP)) {
        controlSymbol(*fP++);
        return;
    }
    const char *word = fP;
    while (fP < fEnd && isLetter(*fP))
        ++fP;
    const qsizetype letters = fP - word;
    bool negative = false;
    // A minus is a sign only with a digit after it; in "\b-x" it stays behind as text.
    if (fP + 1 < fEnd && *fP == '-' && isDigit(fP[1])) {
        negative = true;
        ++fP;
    }
    int digits = 0;
    qint64 value = 0;
    while (fP < fEnd && isDigit(*fP)) {
        // Digits beyond the limit are passed over and counted but not added; the count makes the
        // word be left out below.
        if (digits < L::maxParameterDigits)
            value = value * 10 + (*fP - '0');
        ++digits;
        ++fP;
    }
    // One space belongs to the word and is swallowed; a second one is text.
    if (fP < fEnd && *fP == ' ')
        ++fP;
    if (fOverflowDepth > 0) {
        // Even in groups left out, the raw bytes after \bin must be stepped over, since they may
        // contain braces or backslashes.
        if (QByteArrayView(word, letters) == QByteArrayView("bin") && digits > 0
            && digits <= L::maxParameterDigits && !negative)
            skipBinary(int(std::min<qint64>(value, std::numeric_limits<int>::max())));
        return;
    }
    if (letters > L::maxControlWordLetters || digits > L::maxParameterDigits) {
        fDropped = true;
        if (fUcSkip > 0)
            --fUcSkip;
        return;
    }
    if (negative)
        value = -value;
    value = std::clamp<qint64>(
        value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    controlWord(QByteArrayView(word, letters), digits > 0, int(value));
}

void TRtfParser::skipBinary(int count)
{
    if (count <= 0)
        return;
    fDropped = true;
    // Held to what is left, so a count larger than the input stops at its end.
    fP += std::min<qsizetype>(count, fEnd - fP);
}

void TRtfParser::controlWord(QByteArrayView word, bool hasParameter, int value)
{
    const TWord id = wordOf(word);
    // Comes before the fallback and destination tests, because the raw bytes follow whatever the
    // group is for. Without a parameter the value is 0 and nothing is skipped.
    if (id == TWord::Bin) {
        skipBinary(value);
        return;
    }
    // A whole control word counts as one fallback character and has no effect of its own.
    if (fUcSkip > 0) {
        --fUcSkip;
        return;
    }
    switch (fGroup.dest) {
    case TDest::Skip:
        // A picture inside a group already skipped, such as a header, is still reported as
        // dropped.
        if (id == TWord::Content)
            fDropped = true;
        return;
    case TDest::Bullet:
        if (id == TWord::Pnlvlblt)
            fGroup.bulletLevel = true;
        return;
    case TDest::ColourTable:
        if (id == TWord::Red)
            fRed = std::clamp(value, 0, 255);
        else if (id == TWord::Green)
            fGreen = std::clamp(value, 0, 255);
        else if (id == TWord::Blue)
            fBlue = std::clamp(value, 0, 255);
        else
            return;
        fColourSet = true;
        return;
    case TDest::FontTable:
        if (id == TWord::F) {
            // A new \f also closes an entry that had no semicolon.
            endFontEntry();
            fFontEntryOpen = true;
            fFontNumber = value;
        } else if (id == TWord::U) {
            character(QChar(char16_t(value < 0 ? value + 65536 : value)));
            fUcSkip = fGroup.uc;
        }
        // \fcharset and the family words change nothing: 8-bit text is Windows-1252.
        return;
    case TDest::Text:
        textWord(id, hasParameter, value);
        return;
    }
}

void TRtfParser::textWord(TWord id, bool hasParameter, int value)
{
    // A switch word is on without a parameter: \b and \b1 turn bold on, \b0 turns it off.
    const bool on = !hasParameter || value != 0;
    TCharState &chr = fGroup.chr;
    TParaState &para = fGroup.para;
    if (id == TWord::Par) {
        paragraph();
    } else if (id == TWord::Line) {
        // A line break inside the paragraph: the separator is ordinary text here and opens no new
        // block.
        textCharacter(QChar::LineSeparator);
    } else if (id == TWord::Tab) {
        textCharacter(u'\t');
    } else if (id == TWord::U) {
        const int code = value < 0 ? value + 65536 : value;
        if (code >= 0 && code <= 0xFFFF)
            textCharacter(QChar(char16_t(code)));
        // Set after the character went in, and also when the code was out of range, since its
        // fallback characters follow either way.
        fUcSkip = fGroup.uc;
    } else if (id == TWord::Uc) {
        fGroup.uc = std::max(value, 0);
    } else if (id == TWord::Pard) {
        // Clears the bullet as well as alignment and indents.
        para = TParaState();
    } else if (id == TWord::Ql) {
        para.alignment = Qt::AlignLeft;
    } else if (id == TWord::Qc) {
        para.alignment = Qt::AlignHCenter;
    } else if (id == TWord::Qr) {
        para.alignment = Qt::AlignRight;
    } else if (id == TWord::Qj) {
        para.alignment = Qt::AlignJustify;
    } else if (id == TWord::Li) {
        para.leftTwips = value;
    } else if (id == TWord::Ri) {
        para.rightTwips = value;
    } else if (id == TWord::Fi) {
        para.firstTwips = value;
    } else if (id == TWord::Plain) {
        chr = TCharState();
        fFormatDirty = true;
    } else if (id == TWord::B) {
        chr.bold = on;
        fFormatDirty = true;
    } else if (id == TWord::I) {
        chr.italic = on;
        fFormatDirty = true;
    } else if (id == TWord::Ul) {
        chr.underline = on;
        fFormatDirty = true;
    } else if (id == TWord::Ulnone) {
        chr.underline = false;
        fFormatDirty = true;
    } else if (id == TWord::Fs) {
        // A bare \fs would arrive as 0 and shrink the text to the smallest size, so it is ignored.
        if (hasParameter) {
            chr.halfPoints = value;
            fFormatDirty = true;
        }
    } else if (id == TWord::F) {
        chr.font = value;
        fFormatDirty = true;
    } else if (id == TWord::Cf) {
        chr.colour = value;
        fFormatDirty = true;
    } else if (id == TWord::Deff) {
        fDefaultFont = value;
        formatsChanged();
    } else if (id == TWord::Fonttbl) {
        // From here to its closing brace the group collects table entries; the brace brings the
        // text destination back.
        fGroup.dest = TDest::FontTable;
    } else if (id == TWord::Colortbl) {
        fGroup.dest = TDest::ColourTable;
    } else if (id == TWord::Pn) {
        fGroup.dest = TDest::Bullet;
    } else if (id == TWord::Content) {
        fGroup.dest = TDest::Skip;
        fDropped = true;
    } else if (id == TWord::Skipped) {
        fGroup.dest = TDest::Skip;
    }
    // \rtf, \ansi, \ansicpg and any word not known here change nothing.
}

void TRtfParser::controlSymbol(char c)
{
    // The caller has already moved past the symbol, which is all an escaped brace needs in groups
    // left out.
    if (fOverflowDepth > 0)
        return;
    // Looks ahead without consuming. The test for a following letter keeps \pntext and other
    // longer words from passing as \pn.
    if (c == '*') {
        // An ignorable destination; only the rich-edit bullet group is read.
        const bool bullet = fGroup.dest == TDest::Text && fEnd - fP >= 3
                            && std::memcmp(fP, "\\pn", 3) == 0
                            && (fEnd - fP == 3 || !isLetter(fP[3]));
        if (fGroup.dest != TDest::Bullet)
            fGroup.dest = bullet ? TDest::Bullet : TDest::Skip;
        return;
    }
    // Two hex digits give one byte: \'e9 is 14 * 16 + 9 = 233, an e with acute accent.
    if (c == '\'') {
        int high = fP < fEnd ? hexValue(fP[0]) : -1;
        int low = fP + 1 < fEnd ? hexValue(fP[1]) : -1;
        if (high < 0 || low < 0) {
            // Only a valid first digit is consumed. In "\'4}" the 4 goes and the brace is left to
            // close its group.
            if (high >= 0)
                ++fP; // a truncated escape
            return;
        }
        fP += 2;
        character(windows1252()[size_t(high * 16 + low)]);
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        character(QChar::fromLatin1(c));
        return;
    case '~':
        character(QChar(0x00A0));
        return;
    case '-':
        character(QChar(0x00AD));
        return;
    case '_':
        character(QChar(0x2011));
        return;
    // A backslash before a line end is a paragraph mark. With CR LF the backslash takes the CR and
    // read() passes over the LF, so there is one mark, not two.
    case '\r':
    case '\n':
        if (fUcSkip > 0)
            --fUcSkip;
        else if (fGroup.dest == TDest::Text)
            paragraph();
        return;
    default:
        if (fUcSkip > 0)
            --fUcSkip;
        return;
    }
}

// Takes a decoded character from an escape, a symbol or plain bytes and counts it as a fallback or
// hands it to the current destination.
void TRtfParser::character(QChar c)
{
    if (fUcSkip > 0) {
        --fUcSkip;
        return;
    }
    switch (fGroup.dest) {
    case TDest::Text:
        textCharacter(c);
        return;
    case TDest::FontTable:
        if (c == u';')
            endFontEntry();
        else if (fFontEntryOpen && fFontName.size() < L::maxFontNameLength)
            fFontName.append(c);
        return;
    case TDest::ColourTable:
        // Colour values come from control words alone; of the characters here only the semicolon
        // matters.
        if (c == u';')
            endColourEntry();
        return;
    case TDest::Bullet:
    case TDest::Skip:
        return;
    }
}

// Shown text up to the next brace, control or line end, as textCharacter() takes it one by one.
void TRtfParser::plainText()
{
    const auto &table = windows1252();
    const char *start = fP;
    while (fP < fEnd && *fP != '{' && *fP != '}' && *fP != '\\' && *fP != '\r' && *fP != '\n')
        ++fP;
    // No control word can come between these characters, so only the first needs append() and its
    // format check; the rest join the same run.
    bool first = true;
    for (const char *p = start; p < fP; ++p) {
        const QChar c = table[uchar(*p)];
        if (isUnwanted(c))
            continue;
        if (first) {
            append(c); // opens a waiting paragraph and starts a run if the format changed
            fRun.reserve(fRun.size() + (fP - p));
            first = false;
        } else {
            fRun.append(c);
        }
    }
}

void TRtfParser::textCharacter(QChar c)
{
    if (c.isHighSurrogate()) {
        if (!fHighSurrogate.isNull())
            append(kReplacement);
        fHighSurrogate = c;
        return;
    }
    if (c.isLowSurrogate()) {
        if (fHighSurrogate.isNull()) {
            append(kReplacement);
        } else {
            const QChar high = fHighSurrogate;
            fHighSurrogate = QChar();
            append(high);
            // Goes straight to the run append() has just written to, so the pair is not split
            // between two runs.
            fRun.append(c);
        }
        return;
    }
    if (!fHighSurrogate.isNull()) {
        fHighSurrogate = QChar();
        append(kReplacement);
    }
    if (!isUnwanted(c))
        append(c);
}

void TRtfParser::append(QChar c)
{
    if (fBreakPending)
        startParagraph();
    const QTextCharFormat &format = currentFormat();
    if (fRunFormatVersion != fFormatVersion) {
        // Formats are compared only when the state changed, not per character.
        fRunFormatVersion = fFormatVersion;
        // Two keys can give equal formats, such as two font numbers with one family; the run then
        // goes on unbroken.
        if (format != fRunFormat) {
            flush();
            fRunFormat = format;
        }
    }
    fRun.append(c);
}

void TRtfParser::flush()
{
    if (fRun.isEmpty())
        return;
    fRuns.push_back({std::move(fRun), fRunFormat});
    // A moved-from string has no promised content, so the next run starts from a fresh one.
    fRun = QString();
    if (fRuns.size() >= kMaxWaitingRuns)
        insertRuns();
}

void TRtfParser::insertRuns()
{
    // Opens the block even when no run waits, which is how an empty paragraph gets one.
    openBlock();
    for (const TRun &run : fRuns)
        fCursor.insertText(run.text, run.format);
    fRuns.clear();
}

// Must follow each change to the fonts, the colours or the default font: cached formats are kept
// by table number and would go on showing the old entry.
void TRtfParser::formatsChanged()
{
    fFormats.clear();
    fFormatKeyValid = false;
    fFormatDirty = true;
}

const QTextCharFormat &TRtfParser::currentFormat()
{
    if (!fFormatDirty)
        return fFormat;
    fFormatDirty = false;
    const TCharState &chr = fGroup.chr;
    TFormatKey key;
    key.font = chr.font;
    // Zero, negative and huge sizes are brought into range here, so they also share one cached
    // format.
    key.halfPoints = std::clamp(chr.halfPoints, 2 * L::minFontPoints, 2 * L::maxFontPoints);
    key.bold = chr.bold;
    key.italic = chr.italic;
    key.underline = chr.underline;
    // Number 0, a number beyond the table and an "auto" entry all become 0, which sets no
    // foreground.
    if (chr.colour > 0 && size_t(chr.colour) < fColours.size()
        && fColours[size_t(chr.colour)].isValid())
        key.colour = chr.colour;
    if (fFormatKeyValid && key == fFormatKey)
        return fFormat; // a group or control word that left the format as it was
    fFormatKey = key;
    fFormatKeyValid = true;
    ++fFormatVersion;
    if (const auto found = fFormats.constFind(key); found != fFormats.constEnd()) {
        fFormat = *found;
        return fFormat;
    }
    QTextCharFormat format;
    format.setFontFamilies({familyFor(key.font)});
    format.setFontPointSize(key.halfPoints / 2.0);
    format.setFontWeight(key.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(key.italic);
    format.setFontUnderline(key.underline);
    if (key.colour > 0)
        format.setForeground(fColours[size_t(key.colour)]);
    // Emptied whole when full. Formats already in runs are copies and stay as they are.
    if (fFormats.size() >= kMaxCachedFormats)
        fFormats.clear();
    fFormats.insert(key, format);
    fFormat = format;
    return fFormat;
}

// Falls back in steps: the font asked for, the default font, then the program's own family when
// the table has neither.
QString TRtfParser::familyFor(int fontNumber) const
{
    auto found = fFonts.constFind(fontNumber < 0 ? fDefaultFont : fontNumber);
    if (found == fFonts.constEnd())
        found = fFonts.constFind(fDefaultFont);
    return found != fFonts.constEnd() ? *found : familyForName(QString());
}

void TRtfParser::endFontEntry()
{
    // A semicolon, the next \f and the group's end all call this, so an entry closed already must
    // be left alone.
    if (!fFontEntryOpen)
        return;
    fFontEntryOpen = false;
    // A later entry with the same number replaces the earlier one, but it counts against the
    // limit as a new one would: a table naming one font a million times is no shorter to read.
    if (fFontEntries >= L::maxTableEntries) {
        fDropped = true;
        fFontName.clear();
        return;
    }
    ++fFontEntries;
    // Kept by the name as read, so a table that repeats a name asks the font database once.
    auto family = fFamilies.constFind(fFontName);
    if (family == fFamilies.constEnd())
        family = fFamilies.insert(fFontName, familyForName(fFontName));
    fFonts.insert(fFontNumber, *family);
    fFontName.clear();
    formatsChanged();
}

void TRtfParser::endColourEntry()
{
    if (fColours.size() >= size_t(L::maxTableEntries)) {
        fDropped = true;
    } else {
        // In {\colortbl;\red255\green0\blue0;} the first semicolon closes an empty entry 0,
        // "auto", and the second makes entry 1 red, so \cf1 is red.
        fColours.push_back(fColourSet ? QColor(fRed, fGreen, fBlue) : QColor());
        formatsChanged();
    }
    fRed = fGreen = fBlue = 0;
    fColourSet = false;
}

void TRtfParser::paragraph()
{
    // Each paragraph is a block of the document, and blocks cost far more than letters: past
    // the limit, paragraph marks are left out and the text runs on in the last paragraph.
    if (fParagraphs >= L::maxParagraphs) {
        fDropped = true;
        return;
    }
    ++fParagraphs;
    // A second \par in a row: the paragraph it ends has no content to open it, so it is opened
    // here and stays as an empty line.
    if (fBreakPending)
        startParagraph();
    // A half pair cannot wait across the paragraph end; its replacement must join the run before
    // the flush.
    if (!fHighSurrogate.isNull()) {
        fHighSurrogate = QChar();
        append(kReplacement);
    }
    flush();
    finishParagraph();
    // The next block is left until something needs it, so a closing \par adds no empty paragraph.
    fBreakPending = true;
}

const QTextBlockFormat &TRtfParser::blockFormat()
{
    const TParaState &para = fGroup.para;
    // Consecutive paragraphs mostly share one format: the same object is handed on.
    if (fParaFormatValid && para.sameFormat(fParaFormatState))
        return fParaFormat;
    fParaFormatState = para;
    fParaFormatValid = true;
    // Documents often alternate between a few layouts; a short search finds the object already
    // made.
    for (const auto &[state, made] : fParaFormats) {
        if (state.sameFormat(para)) {
            fParaFormat = made;
            return fParaFormat;
        }
    }
    QTextBlockFormat &format = fParaFormat;
    format = QTextBlockFormat();
    format.setAlignment(para.alignment);
    // Twips to the document's units of 1/96 inch.
    format.setLeftMargin(para.leftTwips / 15.0);
    format.setRightMargin(para.rightTwips / 15.0);
    format.setTextIndent(para.firstTwips / 15.0);
    // The oldest entry makes room.
    if (fParaFormats.size() >= kMaxCachedParaFormats)
        fParaFormats.erase(fParaFormats.begin());
    fParaFormats.emplace_back(para, format);
    return format;
}

void TRtfParser::startParagraph()
{
    // Only notes that the paragraph has begun; openBlock() puts its block in later, once its runs
    // are inserted.
    fBreakPending = false;
}

void TRtfParser::openBlock()
{
    if (fBlockOpen)
        return;
    fBlockOpen = true;
    // A QTextDocument has one empty block from the start. The first paragraph uses it, so no blank
    // line stands at the top.
    if (fFirstBlock) {
        fFirstBlock = false; // the document's empty block, with no formats of its own yet
        return;
    }
    // Opened with the formats in force: at the paragraph's end, those its mark carries.
    fBlockFormat = blockFormat();
    fBlockCharFormat = currentFormat();
    fCursor.insertBlock(fBlockFormat, fBlockCharFormat);
}

void TRtfParser::finishParagraph()
{
    insertRuns();
    fBlockOpen = false;
    const TParaState &para = fGroup.para;
    const QTextBlockFormat format = blockFormat();
    // Differs when the block was opened early and the state changed before the mark, or for the
    // first block, which was never given a format. Comparing first spares the document a needless
    // change.
    if (format != fBlockFormat)
        fCursor.setBlockFormat(format);
    if (currentFormat() != fBlockCharFormat)
        fCursor.setBlockCharFormat(currentFormat());
    if (!para.bullet)
        return;
    const QTextBlock block = fCursor.block();
    const QTextBlock previous = block.previous();
    // The list goes on only if the block just before is in it. Two bulleted paragraphs, a plain
    // one and another bulleted one give two lists.
    if (fList != nullptr && previous.isValid() && previous.textList() == fList) {
        fList->add(block);
    } else {
        QTextListFormat listFormat;
        listFormat.setStyle(QTextListFormat::ListDisc);
        listFormat.setIndent(0); // the paragraph's own indents place the bullet
        fList = fCursor.createList(listFormat);
    }
}

void readPlainText(const char *begin, const char *end, QTextDocument &document)
{
    const auto &table = windows1252();
    QString text;
    text.reserve(end - begin);
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        // CR LF, a lone CR and a lone LF each give one line break.
        if (c == '\r') {
            text.append(u'\n');
            if (p + 1 < end && p[1] == '\n')
                ++p;
        } else if (c == '\n') {
            text.append(u'\n');
        } else {
            const QChar decoded = table[uchar(c)];
            if (!isUnwanted(decoded))
                text.append(decoded);
        }
    }
    // One final line end closes the last line and does not start another: "a\n" is one paragraph.
    if (text.endsWith(u'\n'))
        text.chop(1);
    QTextCursor cursor(&document);
    cursor.insertText(text);
}

} // namespace

TRtfReadResult readRtf(const QByteArray &bytes, QTextDocument &document)
{
    TRtfReadResult result;
    // Whatever the document held is gone, even if the input turns out to be empty.
    document.clear();
    // Reading is one edit: no undo steps per run.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    // Puts the caller's undo setting back on both ways out, plain text and RTF.
    const auto restoreUndo = qScopeGuard([&] { document.setUndoRedoEnabled(undo); });
    const char *begin = bytes.constData();
    qsizetype length = std::min(bytes.size(), L::maxInputBytes);
    // The text ends at the first zero byte. Without one, input over the limit is cut there and
    // reported as dropped.
    if (const void *zero = std::memchr(begin, 0, size_t(length)))
        length = static_cast<const char *>(zero) - begin;
    else if (bytes.size() > L::maxInputBytes)
        result.dropped = true;
    const char *end = begin + length;

    static constexpr char kSignature[] = "{\\rtf";
    constexpr qsizetype kSignatureLength = sizeof(kSignature) - 1;
    // The signature must be the very first bytes, in lower case; a leading space or line end makes
    // the input plain text.
    if (length < kSignatureLength || std::memcmp(begin, kSignature, kSignatureLength) != 0) {
        readPlainText(begin, end, document);
        return result;
    }
    TRtfParser parser(begin, end, document);
    if (parser.read())
        result.dropped = true;
    return result;
}
