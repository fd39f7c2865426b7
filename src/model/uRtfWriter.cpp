/*
 * Turns a QTextDocument into RTF bytes in two passes over its blocks. The first pass gathers the
 * fonts and colours in use, since RTF puts those tables ahead of the text; the second writes each
 * block as a paragraph whose control words refer to table positions. Both passes split blocks with
 * the same helper, so a lookup in the second finds what the first stored. Character formatting is
 * written as differences from the previous run, and that state carries over from one paragraph to
 * the next.
 */
#include "model/uRtfWriter.h"

#include "foundation/uGraphics.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextList>

#include <utility>
#include <vector>

namespace {

// Document lengths are pixels at 96 per inch; RTF lengths are twips, 1440 per inch.
constexpr double twipsPerPixel = 1440.0 / 96.0;

// The rich-edit control's bullet: character 0xB7 of the Symbol font.
constexpr auto bulletFontName = "Symbol";

void appendUnicode(QByteArray &out, char16_t unit)
{
    out += "\\u";
    out += QByteArray::number(static_cast<int>(static_cast<qint16>(unit)));
    out += '?';
}

struct TRunFormat
{
    QString family;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool hasColour = false;
    QRgb colour = 0;
};

// Properties the format leaves unset come from the document's default font, so a run is complete
// in itself.
TRunFormat runFormat(const QTextCharFormat &format, const QFont &defaultFont)
{
    const QFont font = format.font().resolve(defaultFont);
    TRunFormat run;
    run.family = font.family();
    // Qt gives no positive point size for a font sized in pixels; 16 pixels then become 12 points,
    // hence 24 half points.
    double points = font.pointSizeF();
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 72.0 / 96.0;
    const int halfPoints = roundHalfEven(points * 2);
    run.halfPoints = halfPoints > 0 ? halfPoints : 24;
    run.bold = font.bold();
    run.italic = font.italic();
    run.underline = font.underline();
    if (format.hasProperty(QTextFormat::ForegroundBrush)
        && format.foreground().style() != Qt::NoBrush) {
        run.hasColour = true;
        // Alpha is masked off, so colours differing only in opacity share one table entry.
        run.colour = format.foreground().color().rgb() & 0xFFFFFFu;
    }
    return run;
}

// The runs of one paragraph; an empty paragraph is one empty run in the paragraph's own
// character format, so that its font and size are kept.
std::vector<std::pair<TRunFormat, QString>> blockRuns(const QTextBlock &block,
                                                      const QFont &defaultFont)
{
    std::vector<std::pair<TRunFormat, QString>> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid() && !fragment.text().isEmpty())
            runs.emplace_back(runFormat(fragment.charFormat(), defaultFont), fragment.text());
    }
    if (runs.empty())
        runs.emplace_back(runFormat(block.charFormat(), defaultFont), QString());
    return runs;
}

bool isBullet(const QTextBlock &block)
{
    return block.textList() != nullptr;
}

int twips(double pixels)
{
    return roundHalfEven(pixels * twipsPerPixel);
}

// Holds the document by reference, so it must outlive the writer. The tables and run state are not
// reset, so one instance serves one write().
class TRtfWriter
{
public:
    explicit TRtfWriter(const QTextDocument &document)
        : fDocument(document)
        , fDefaultFont(document.defaultFont())
    {}

    QByteArray write()
    {
        collectTables();
        fOut = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (qsizetype i = 0; i < fFonts.size(); ++i) {
            // collectTables puts the bullet font last; that entry alone gets the symbol character
            // set, 2.
            const bool symbol = fHasBullets && i == fFonts.size() - 1;
            fOut += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (symbol ? "2 " : "0 ");
            // A semicolon ends a name in the font table, so it may not occur inside one.
            fOut += rtfEscape(QString(fFonts.at(i)).remove(u';')) + ";}";
        }
        fOut += "}\r\n";
        if (!fColours.isEmpty()) {
            // The lone semicolon is entry 0, the automatic colour; collected colours therefore
            // count from 1.
            fOut += "{\\colortbl ;";
            for (const QRgb colour : std::as_const(fColours))
                fOut += "\\red" + QByteArray::number(qRed(colour)) + "\\green"
                        + QByteArray::number(qGreen(colour)) + "\\blue"
                        + QByteArray::number(qBlue(colour)) + ';';
            fOut += "}\r\n";
        }
        fOut += "\\viewkind4\\uc1";
        for (QTextBlock block = fDocument.begin(); block.isValid(); block = block.next()) {
            writeParagraph(block);
            fOut += "\\par\r\n";
            fNeedDelimiter = false;
        }
        fOut += '}';
        return fOut;
    }

private:
    void collectTables()
    {
        for (QTextBlock block = fDocument.begin(); block.isValid(); block = block.next()) {
            fHasBullets = fHasBullets || isBullet(block);
            for (const auto &[run, text] : blockRuns(block, fDefaultFont)) {
                if (!fFonts.contains(run.family))
                    fFonts.append(run.family);
                if (run.hasColour && !fColours.contains(run.colour))
                    fColours.append(run.colour);
            }
        }
        // Appended even when a run already uses this family, because the last position is how the
        // bullet entry is found later.
        if (fHasBullets)
            fFonts.append(QString::fromLatin1(bulletFontName));
    }

    // Leaves the separating space to writeRun, as a following control word needs none. Text does:
    // \b directly followed by "old" would read as the word \bold.
    void control(const QByteArray &word)
    {
        fOut += word;
        fNeedDelimiter = true;
    }

    void writeParagraph(const QTextBlock &block)
    {
        // Resets paragraph formatting only, so defaults such as left alignment and zero indents
        // need no control word below, while character formatting continues.
        control("\\pard");
        if (isBullet(block)) {
            const QByteArray symbol = QByteArray::number(fFonts.size() - 1);
            // The braces keep the font change local, so fFont stays true after the bullet. A
            // closing brace needs no delimiter, and a space there would count as text.
            fOut += "{\\pntext\\f" + symbol + "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + symbol
                    + "\\pnindent0{\\pntxtb\\'B7}}";
            fNeedDelimiter = false;
        }
        const QTextBlockFormat format = block.blockFormat();
        const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
        if (horizontal & Qt::AlignHCenter)
            control("\\qc");
        else if (horizontal & Qt::AlignJustify)
            control("\\qj");
        else if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
            control("\\qr");
        if (const int left = twips(format.leftMargin()))
            control("\\li" + QByteArray::number(left));
        if (const int right = twips(format.rightMargin()))
            control("\\ri" + QByteArray::number(right));
        // Negative for a hanging indent: -24 pixels give \fi-360.
        if (const int first = twips(format.textIndent()))
            control("\\fi" + QByteArray::number(first));
        for (const auto &[run, text] : blockRuns(block, fDefaultFont))
            writeRun(run, text);
    }

    void writeRun(const TRunFormat &run, const QString &text)
    {
        const int font = int(fFonts.indexOf(run.family));
        // The first run always states font and size, since the initial field values could equal
        // its own. The other properties start out as RTF's defaults, so comparing is enough.
        if (!fStarted || font != fFont)
            control("\\f" + QByteArray::number(font));
        if (!fStarted || run.halfPoints != fCurrent.halfPoints)
            control("\\fs" + QByteArray::number(run.halfPoints));
        if (run.bold != fCurrent.bold)
            control(run.bold ? "\\b" : "\\b0");
        if (run.italic != fCurrent.italic)
            control(run.italic ? "\\i" : "\\i0");
        if (run.underline != fCurrent.underline)
            control(run.underline ? "\\ul" : "\\ulnone");
        // The third collected colour has index 2 and becomes \cf3; 0 returns to automatic.
        const int colour = run.hasColour ? int(fColours.indexOf(run.colour)) + 1 : 0;
        if (colour != fColour)
            control("\\cf" + QByteArray::number(colour));
        // Recorded before the return for empty text, because the control words are already written
        // and the next run must be compared with them.
        fStarted = true;
        fFont = font;
        fColour = colour;
        fCurrent = run;
        if (text.isEmpty())
            return;
        // The reader swallows this one space, so text with a leading space of its own keeps it.
        if (fNeedDelimiter)
            fOut += ' ';
        fOut += rtfEscape(text);
        fNeedDelimiter = false;
    }

    const QTextDocument &fDocument;
    const QFont fDefaultFont;
    QStringList fFonts;
    QList<QRgb> fColours;
    bool fHasBullets = false;
    QByteArray fOut;
    bool fNeedDelimiter = false;
    bool fStarted = false;
    int fFont = 0;
    int fColour = 0;
    TRunFormat fCurrent;
};

} // namespace

// Output is plain ASCII, and each control word in it brings its own terminator, so callers can
// append directly after it.
QByteArray rtfEscape(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'\\':
            out += "\\\\";
            break;
        case u'{':
            out += "\\{";
            break;
        case u'}':
            out += "\\}";
            break;
        case u'\t':
            out += "\\tab ";
            break;
        // A CR LF pair gives one line break, not two.
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += "\\line ";
            break;
        case u'\n':
        case QChar::LineSeparator:
            out += "\\line ";
            break;
        default:
            if (c >= 0x20 && c < 0x7F)
                out += char(c);
            else
                appendUnicode(out, c);
        }
    }
    return out;
}

QByteArray rtfFromDocument(const QTextDocument &document)
{
    return TRtfWriter(document).write();
}
