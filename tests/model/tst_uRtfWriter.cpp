/*
 * Checks the RTF writer in two ways: against exact bytes and by reading its output back. A build
 * function fills a fresh QTextDocument through a cursor, rtfFromDocument turns it into bytes, and
 * these are compared with a literal. For the read-back tests readRtf loads the same bytes into a
 * second document, and describe() turns both documents into text that can be compared. The
 * writerCases table feeds both kinds of test, so a new row must hold for both. The default font
 * has to be set on each document first, because text without a font of its own is written and
 * described with it.
 */
#include "model/uRtfReader.h"
#include "model/uRtfWriter.h"

#include <QFont>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextListFormat>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Reads up to the first zero unit, so a case built with it cannot contain U+0000 itself.
QString text(const char16_t *utf16)
{
    return QString::fromUtf16(utf16);
}

// Sets the weight and no other property, so merge() can lay italic() and underlined() over it
// without either undoing the bold.
QTextCharFormat bold()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

QTextCharFormat italic()
{
    QTextCharFormat format;
    format.setFontItalic(true);
    return format;
}

QTextCharFormat underlined()
{
    QTextCharFormat format;
    format.setFontUnderline(true);
    return format;
}

// A run without this property has no colour of its own, which the writer cases expect as \cf0.
QTextCharFormat coloured(Qt::GlobalColor colour)
{
    QTextCharFormat format;
    format.setForeground(QColor(colour));
    return format;
}

// The size may be a half point, because RTF counts in half-points: 10.5 is expected as \fs21.
QTextCharFormat font(const char *family, double points)
{
    QTextCharFormat format;
    format.setFontFamilies({QString::fromLatin1(family)});
    format.setFontPointSize(points);
    return format;
}

QTextBlockFormat aligned(Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    return format;
}

// The header of a document whose only font is the default "Tahoma" at 10 points.
#define PLAIN_HEADER                                                                               \
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}\r\n"

struct TWriterCase
{
    const char *name;
    // Gets a cursor at the start of an empty document whose default font is already Tahoma at 10
    // points.
    std::function<void(QTextCursor &)> build;
    // The whole output, header and closing brace included, so a change to the header touches
    // nearly all rows.
    const char *expected;
};

const TWriterCase writerCases[] = {
    {"empty document keeps its font and size",
     [](QTextCursor &) {},
     PLAIN_HEADER "\\viewkind4\\uc1\\pard\\f0\\fs20\\par\r\n}"},
    {"plain paragraphs, each ending in \\par",
     [](QTextCursor &c) {
         c.insertText(QStringLiteral("Hello world"));
         // Two breaks in a row leave an empty paragraph between the texts. It is expected as
         // "\pard\par", with no space, since no text follows the control word.
         c.insertBlock();
         c.insertBlock();
         c.insertText(QStringLiteral("Third"));
     },
     PLAIN_HEADER "\\viewkind4\\uc1\\pard\\f0\\fs20 Hello world\\par\r\n\\pard\\par\r\n"
                  "\\pard Third\\par\r\n}"},
    {"bold, italic and underlined runs switch on and off",
     [](QTextCursor &c) {
         c.insertText(QStringLiteral("a"), QTextCharFormat());
         c.insertText(QStringLiteral("B"), bold());
         // The empty format is passed on purpose: insertText without a format takes the cursor's
         // current one and would carry the bold on into this run.
         c.insertText(QStringLiteral("c "), QTextCharFormat());
         c.insertText(QStringLiteral("I"), italic());
         c.insertText(QStringLiteral("U"), underlined());
         // The run before this one is already underlined, so only \b and \i are expected in front
         // of "all". The plain run after it has to switch all three off.
         QTextCharFormat all = bold();
         all.merge(italic());
         all.merge(underlined());
         c.insertText(QStringLiteral("all"), all);
         c.insertText(QStringLiteral("z"), QTextCharFormat());
     },
     PLAIN_HEADER "\\viewkind4\\uc1\\pard\\f0\\fs20 a\\b B\\b0 c \\i I\\i0\\ul U\\b\\i all"
                  "\\b0\\i0\\ulnone z\\par\r\n}"},
    {"colours in order of first use, the default colour is 0",
     [](QTextCursor &c) {
         c.insertText(QStringLiteral("red"), coloured(Qt::red));
         c.insertText(QStringLiteral("blue"), coloured(Qt::blue));
         // Going back to no colour is expected as \cf0, the empty entry before the first semicolon
         // of the colour table.
         c.insertText(QStringLiteral("plain"), QTextCharFormat());
         // The second red run must reuse entry 1; the table stays at two colours.
         c.insertText(QStringLiteral("red"), coloured(Qt::red));
     },
     PLAIN_HEADER
     "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
     "\\viewkind4\\uc1\\pard\\f0\\fs20\\cf1 red\\cf2 blue\\cf0 plain\\cf1 red\\par\r\n}"},
    {"two fonts and sizes in half-points",
     [](QTextCursor &c) {
         c.insertText(QStringLiteral("a"), QTextCharFormat());
         c.insertText(QStringLiteral("b"), font("Calibri", 14));
         // The family stays Calibri, so only \fs21 is expected here. The next run changes both
         // family and size and gets \f0\fs20.
         c.insertText(QStringLiteral("c"), font("Calibri", 10.5));
         c.insertText(QStringLiteral("d"), QTextCharFormat());
     },
     "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"
     "{\\f1\\fnil\\fcharset0 Calibri;}}\r\n"
     "\\viewkind4\\uc1\\pard\\f0\\fs20 a\\f1\\fs28 b\\fs21 c\\f0\\fs20 d\\par\r\n}"},
    {"alignment and indents in twips",
     [](QTextCursor &c) {
         // Left is what \pard resets a paragraph to, so no alignment word is expected for it.
         c.setBlockFormat(aligned(Qt::AlignLeft));
         c.insertText(QStringLiteral("left"));
         c.insertBlock(aligned(Qt::AlignHCenter));
         c.insertText(QStringLiteral("centre"));
         c.insertBlock(aligned(Qt::AlignRight));
         c.insertText(QStringLiteral("right"));
         QTextBlockFormat justified = aligned(Qt::AlignJustify);
         // One unit becomes 15 twips: 20 gives \li300, 10 gives \ri150 and the negative indent of
         // -8 gives \fi-120.
         justified.setLeftMargin(20);
         justified.setRightMargin(10);
         justified.setTextIndent(-8);
         c.insertBlock(justified);
         c.insertText(QStringLiteral("justified"));
     },
     PLAIN_HEADER "\\viewkind4\\uc1\\pard\\f0\\fs20 left\\par\r\n\\pard\\qc centre\\par\r\n"
                  "\\pard\\qr right\\par\r\n\\pard\\qj\\li300\\ri150\\fi-120 justified\\par\r\n}"},
    {"bullets in the rich-edit form with a Symbol font last",
     [](QTextCursor &c) {
         c.insertText(QStringLiteral("one"));
         // Turns the paragraph just typed into a list item. The plain insertBlock() below copies
         // the block format, list included, so "two" becomes a bullet without another call.
         c.createList(QTextListFormat::ListDisc);
         c.insertBlock();
         c.insertText(QStringLiteral("two"));
         // The empty block format belongs to no list, which is what ends the bullets before
         // "after".
         c.insertBlock(QTextBlockFormat());
         c.insertText(QStringLiteral("after"));
     },
     "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"
     "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n\\viewkind4\\uc1"
     "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\f0\\fs20 "
     "one\\par\r\n"
     "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}two\\par\r\n"
     "\\pard after\\par\r\n}"},
    {"tab and line break inside a paragraph",
     [](QTextCursor &c) { c.insertText(text(u"a\tb\u2028c")); },
     PLAIN_HEADER "\\viewkind4\\uc1\\pard\\f0\\fs20 a\\tab b\\line c\\par\r\n}"},
    {"braces and backslashes",
     [](QTextCursor &c) { c.insertText(QStringLiteral("{x}\\y\\par")); },
     PLAIN_HEADER "\\viewkind4\\uc1\\pard\\f0\\fs20 \\{x\\}\\\\y\\\\par\\par\r\n}"},
    {"non-ASCII as signed \\uN? and an emoji as two surrogates",
     [](QTextCursor &c) { c.insertText(text(u"\u00e9\u20ac\u4e2d\ufb01 \U0001F600!")); },
     PLAIN_HEADER "\\viewkind4\\uc1\\pard\\f0\\fs20 "
                  "\\u233?\\u8364?\\u20013?\\u-1279? \\u-10179?\\u-8704?!\\par\r\n}"},
};

// Holds no state of its own, since the test body builds a new document for each row.
class RtfWriterCases : public ::testing::TestWithParam<TWriterCase>
{
};

TEST_P(RtfWriterCases, writesTheDocumentByteForByte)
{
    QTextDocument document;
    // Must come before the build: the font table and the first \f0\fs20 follow from this font.
    document.setDefaultFont(QFont(QStringLiteral("Tahoma"), 10));
    QTextCursor cursor(&document);
    GetParam().build(cursor);
    const QByteArray rtf = rtfFromDocument(document);
    EXPECT_EQ(rtf, QByteArray(GetParam().expected)) << GetParam().name;
    // Where char is signed, a byte of 0x80 or more is negative and fails the first test; where it
    // is unsigned it fails the second. Zero and 0x7F are refused too.
    for (const char byte : rtf)
        EXPECT_TRUE(byte > 0 && byte < 0x7F) << "not 7-bit: " << int(byte);
}

// Without a name generator the tests are numbered by row. The row names contain spaces and commas,
// which gtest does not accept in test names, so they appear in the failure message instead.
INSTANTIATE_TEST_SUITE_P(RtfWriter, RtfWriterCases, ::testing::ValuesIn(writerCases));

TEST(RtfWriter, formatsCarryOverParagraphsAndAreWrittenOnlyWhereTheyChange)
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Tahoma"), 10));
    QTextCursor c(&document);
    c.insertText(QStringLiteral("one"), bold());
    // The new paragraph starts with \pard, which resets paragraph formatting but not character
    // formatting. Bold is therefore still on and \b must not be repeated before "two".
    c.insertBlock(QTextBlockFormat(), bold());
    c.insertText(QStringLiteral("two"), bold());
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("three"), QTextCharFormat());
    EXPECT_EQ(rtfFromDocument(document),
              QByteArray(PLAIN_HEADER "\\viewkind4\\uc1\\pard\\f0\\fs20\\b one\\par\r\n"
                                      "\\pard two\\par\r\n\\pard\\b0 three\\par\r\n}"));
}

// A semicolon ends an entry of the font table, so the one inside the name is left out, while the
// braces are escaped and kept: "Odd;{Name}" becomes "Odd\{Name\}".
TEST(RtfWriter, aFontNameCannotEndItsTableEntryEarly)
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Odd;{Name}"), 12));
    QTextCursor(&document).insertText(QStringLiteral("x"));
    EXPECT_EQ(rtfFromDocument(document),
              QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 "
                         "Odd\\{Name\\};}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs24 x\\par\r\n}"));
}

TEST(RtfEscape, escapesEachKindOfCharacterByOneRule)
{
    struct TCase
    {
        QString in;
        const char *out;
    };
    const TCase cases[] = {
        {QString(), ""},
        {QStringLiteral("Plain text 123 ~!@#$%^&*()_+;:'\",.<>/?"),
         "Plain text 123 ~!@#$%^&*()_+;:'\",.<>/?"},
        {QStringLiteral("\\{}"), "\\\\\\{\\}"},
        {QStringLiteral("a\tb"), "a\\tab b"},
        {QStringLiteral("1\r\n2\n3\r4"), "1\\line 2\\line 3\\line 4"},
        {text(u"x\u2028 y"), "x\\line  y"},
        {text(u"\u00e9\u00a0\u0080"), "\\u233?\\u160?\\u128?"},
        {text(u"\u20ac\u2019\u0178"), "\\u8364?\\u8217?\\u376?"},
        {text(u"\u0001\u007f"), "\\u1?\\u127?"},
        {text(u"\u7fff\u8000\uffff"), "\\u32767?\\u-32768?\\u-1?"},
        {text(u"\U0001F600\U0010FFFF"), "\\u-10179?\\u-8704?\\u-9217?\\u-8193?"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(rtfEscape(c.in), QByteArray(c.out)) << c.in.toStdString();
}

// A document as text: each paragraph's alignment, indents and list membership, then its runs,
// each with the format it shows (font resolved against the document's default font).
QString describe(const QTextDocument &document)
{
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        // The mask drops the vertical alignment flags, so only the horizontal alignment is
        // compared.
        out += QStringLiteral("\n[align %1 li %2 ri %3 fi %4%5]")
                   .arg(int(format.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(format.leftMargin())
                   .arg(format.rightMargin())
                   .arg(format.textIndent())
                   .arg(block.textList() ? QStringLiteral(" bullet") : QString());
        // Starts empty in each paragraph, so the first run of a paragraph states its format even
        // if it equals the last run of the paragraph before.
        QString lastRun;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat charFormat = fragment.charFormat();
            // Fills in whatever the run leaves unset from the default font. A run with no font and
            // a run set to Tahoma at 10 points therefore read the same.
            const QFont font = charFormat.font().resolve(document.defaultFont());
            // A missing colour is shown as "auto" and explicit black as "#000000", so a reader
            // that mixes up the two is noticed.
            const bool hasColour = charFormat.hasProperty(QTextFormat::ForegroundBrush)
                                   && charFormat.foreground().style() != Qt::NoBrush;
            const QString run = QStringLiteral("{%1 %2%3%4%5 %6}")
                                    .arg(font.family())
                                    .arg(font.pointSizeF())
                                    .arg(font.bold() ? QStringLiteral(" b") : QString())
                                    .arg(font.italic() ? QStringLiteral(" i") : QString())
                                    .arg(font.underline() ? QStringLiteral(" ul") : QString())
                                    .arg(hasColour ? charFormat.foreground().color().name()
                                                   : QStringLiteral("auto"));
            // Neighbouring fragments that show the same format are joined. The two documents may
            // cut their text into fragments differently, and that must not count as a difference.
            if (run != lastRun)
                out += run;
            lastRun = run;
            out += fragment.text();
        }
    }
    return out;
}

// Seeded documents of random paragraphs and runs, written and read back: the same text in the
// same formats.
TEST(RtfWriter, generatedDocumentsReadBackTheSame)
{
    // Chosen to trip up a reader or writer: text that looks like RTF, and "12", which would be
    // taken as the number of a preceding control word if the space that ends the word were
    // missing.
    const QString pieces[] = {QStringLiteral("word"),
                              QStringLiteral(" "),
                              QStringLiteral("{}\\"),
                              QStringLiteral("\t"),
                              text(u"\u2028"),
                              text(u"\u00e9\u20ac\u00a0"),
                              text(u"\u4e2d\ufb01"),
                              text(u"\U0001F600"),
                              QStringLiteral("\\par x;"),
                              QStringLiteral("12")};
    const Qt::Alignment alignments[] = {
        Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    const QColor colours[] = {QColor(Qt::red), QColor(0, 128, 64), QColor(Qt::black)};
    // The fixed seed gives the same forty documents in each run, so a failing round can be
    // repeated. One more or one fewer pick() shifts all the documents after it.
    std::mt19937 random(20261212);
    // Gives 0 to n - 1, so n must be above zero. The plain remainder is used because the standard
    // distributions may give different numbers in different libraries.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 40; ++round) {
        QTextDocument written;
        written.setDefaultFont(QFont(QStringLiteral("Tahoma"), 10));
        QTextCursor c(&written);
        const int paragraphs = 1 + pick(4);
        for (int p = 0; p < paragraphs; ++p) {
            QTextBlockFormat block;
            block.setAlignment(alignments[pick(4)]);
            if (pick(3) == 0) {
                block.setLeftMargin(pick(60));
                block.setRightMargin(pick(30));
                block.setTextIndent(pick(40) - 20);
            }
            // A new document already has one paragraph. Inserting a block for the first would
            // leave an empty one ahead of it.
            if (p == 0)
                c.setBlockFormat(block);
            else
                c.insertBlock(block);
            if (pick(4) == 0)
                c.createList(QTextListFormat::ListDisc);
            // Zero runs is allowed and leaves an empty paragraph, possibly a bulleted one.
            const int runs = pick(5);
            for (int r = 0; r < runs; ++r) {
                QTextCharFormat format;
                // About half of the runs keep the default font; the others get 8 to 12.5 points in
                // half-point steps.
                if (pick(2) == 0)
                    format = font(pick(2) ? "Calibri" : "Tahoma", 8 + pick(10) * 0.5);
                format.setFontWeight(pick(2) ? QFont::Bold : QFont::Normal);
                format.setFontItalic(pick(2));
                format.setFontUnderline(pick(3) == 0);
                if (pick(2) == 0)
                    format.setForeground(colours[pick(3)]);
                QString runText;
                for (int k = 1 + pick(3); k > 0; --k)
                    runText += pieces[pick(10)];
                c.insertText(runText, format);
            }
        }
        QTextDocument read;
        // Needed because describe() resolves unset fonts against the default font of the document
        // it is given.
        read.setDefaultFont(written.defaultFont());
        readRtf(rtfFromDocument(written), read);
        EXPECT_EQ(describe(read).toStdString(), describe(written).toStdString())
            << "round " << round << '\n'
            << rtfFromDocument(written).toStdString();
    }
}

TEST(RtfWriter, eachWrittenCaseReadsBackTheSame)
{
    // Runs each row through the reader as well, so that the expected bytes are also shown to mean
    // the same document.
    for (const TWriterCase &c : writerCases) {
        QTextDocument written;
        written.setDefaultFont(QFont(QStringLiteral("Tahoma"), 10));
        QTextCursor cursor(&written);
        c.build(cursor);
        QTextDocument read;
        read.setDefaultFont(written.defaultFont());
        readRtf(rtfFromDocument(written), read);
        EXPECT_EQ(describe(read).toStdString(), describe(written).toStdString()) << c.name;
    }
}

} // namespace
