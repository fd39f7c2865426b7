/*
 * Feeds literal RTF and plain text to readRtf and checks the QTextDocument it fills as well as the
 * flag that tells whether content was dropped. Small helpers reduce a document to joined strings
 * or to a list of formatted runs, so most expectations are one line. The first tests cover text,
 * formatting, tables and bullets; the later ones go to the limits in TRtfLimits and just past
 * them, and end with cut-off and random input. Many tests read several inputs into one document,
 * which works because a reading replaces what the document held.
 */
#include "model/uRtfReader.h"

#include "TDrawingFixtures.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// A stretch of text with one character format, as Qt stores it. Qt merges neighbouring text of
// equal format, so a change in the RTF that has no effect does not start a new run.
struct TRun
{
    QString text;
    QTextCharFormat format;
};

QTextDocument *read(QTextDocument &document, const QByteArray &rtf, bool *dropped = nullptr)
{
    const TRtfReadResult result = readRtf(rtf, document);
    if (dropped != nullptr)
        *dropped = result.dropped;
    return &document;
}

// The paragraphs' raw texts joined by "|".
QString blocksOf(const QTextDocument &document)
{
    // A document has at least one block, so empty input gives an empty string, while an empty last
    // paragraph shows as a trailing bar: a line A followed by an empty one gives "A|".
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks.append(block.text());
    return blocks.join(u'|');
}

std::vector<TRun> runsOf(const QTextDocument &document)
{
    // Paragraph borders are lost here, and an empty paragraph contributes no run. Tests that need
    // the borders use blocksOf.
    std::vector<TRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs.push_back({it.fragment().text(), it.fragment().charFormat()});
    return runs;
}

// Runs as "text" with "*" for bold, "/" for italic and "_" for underline, joined by " ".
std::string stylesOf(const QTextDocument &document)
{
    std::string out;
    for (const TRun &run : runsOf(document)) {
        if (!out.empty())
            out += ' ';
        out += run.text.toStdString();
        if (run.format.fontWeight() == QFont::Bold)
            out += '*';
        if (run.format.fontItalic())
            out += '/';
        if (run.format.fontUnderline())
            out += '_';
    }
    return out;
}

struct TTextCase
{
    const char *name;
    // A QByteArray, because some cases hold a zero byte, which would end a plain C string.
    QByteArray rtf;
    const char *blocks; // UTF-8, paragraphs joined by "|"
};

const TTextCase kTextCases[] = {
    {"one paragraph", R"({\rtf1\ansi Hello\par})", "Hello"},
    {"final paragraph mark opens nothing", R"({\rtf1 A\par B\par})", "A|B"},
    {"empty line kept", R"({\rtf1 A\par\par})", "A|"},
    {"unterminated last paragraph", R"({\rtf1 A\par B})", "A|B"},
    {"line and tab", R"({\rtf1 a\line b\tab c})", "a\u2028b\tc"},
    {"escapes", R"({\rtf1 \\\{\}\~\-\_})", "\\{}\u00A0\u00AD\u2011"},
    {"hex is Windows-1252", R"({\rtf1 \'80\'e9\'93\'9f})", "€é“Ÿ"},
    {"hex in a foreign code page is still Windows-1252", R"({\rtf1\ansi\ansicpg1251 \'e9})", "é"},
    {"unicode skips one fallback", R"({\rtf1\uc1\u8364?x})", "€x"},
    {"unicode negative", R"({\rtf1\u-3913?})", "\uF0B7"},
    {"unicode skips hex fallbacks", R"({\rtf1\uc2\u8364\'80\'80y})", "€y"},
    {"unicode without fallback", R"({\rtf1\uc0\u233 x})", "éx"},
    {"surrogate pair", R"({\rtf1\uc1\u-10179?\u-8704?})", "\U0001F600"},
    {"lone surrogate", R"({\rtf1\u55357?a})", "\uFFFDa"},
    {"group end stops skipping", R"({\rtf1{\uc3\u233}abc})", "éabc"},
    {"huge skip count ends with its group", R"({\rtf1{\uc99999999\u233 abc}def})", "édef"},
    {"raw line breaks ignored", "{\\rtf1 a\r\nb}", "ab"},
    {"escaped line break is a paragraph", "{\\rtf1 a\\\nb}", "a|b"},
    {"unknown words ignored", R"({\rtf1\viewkind4\lang2057\nosuchword12 A})", "A"},
    {"field keeps its result",
     R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt Link}} end})",
     "Link end"},
    {"field instruction without star", R"({\rtf1{\field{\fldinst PAGE}{\fldrslt 3}}})", "3"},
    {"metadata left out",
     R"({\rtf1{\*\generator Riched20 10.0;}{\info{\title T}}{\stylesheet{\s0 Normal;}}Text})",
     "Text"},
    {"tables are not text",
     R"({\rtf1{\fonttbl{\f0 Tahoma;}}{\colortbl;\red1\green2\blue3;}X})",
     "X"},
    {"bullet text skipped", R"({\rtf1{\pntext\'B7\tab}Item})", "Item"},
    {"picture left out", R"({\rtf1 a{\pict\wmetafile8 0102ff}b})", "ab"},
    {"binary data skipped with its braces", R"({\rtf1 a{\pict\bin3 {{{}b})", "ab"},
    {"object left out", R"({\rtf1 a{\object{\objdata 0102}{\result x}}b})", "ab"},
    {"missing closing braces", R"({\rtf1 abc)", "abc"},
    {"text after the document", R"({\rtf1 abc}} more)", "abc"},
    {"truncated hex", R"({\rtf1 a\'4)", "a"},
    {"truncated escape", R"({\rtf1 a\')", "a"},
    {"lone backslash at the end", "{\\rtf1 a\\", "a"},
    {"truncated unicode", R"({\rtf1 a\u)", "a"},
    {"bad hex digits", R"({\rtf1 a\'zz})", "azz"},
    {"signature only", R"({\rtf)", ""},
    {"zero byte ends reading", QByteArray("{\\rtf1 ab\0cd}", 13), "ab"},
    {"plain text", "Hello\r\nWorld\r\n", "Hello|World"},
    {"plain text is Windows-1252", "caf\xe9 \x80", "café €"},
    {"plain text with a zero byte", QByteArray("ab\0cd", 5), "ab"},
    {"plain text that looks almost like RTF", R"({\rt)", "{\\rt"},
    {"plain text keeps backslashes", R"(\b bold)", "\\b bold"},
    {"empty input", "", ""},
};

TEST(RtfReader, TextOfEachForm)
{
    for (const TTextCase &c : kTextCases) {
        // A new document per case, so that no case can pass on what an earlier one left behind.
        QTextDocument document;
        read(document, c.rtf);
        EXPECT_EQ(blocksOf(document), QString::fromUtf8(c.blocks)) << c.name;
    }
}

struct TDroppedCase
{
    const char *name;
    QByteArray rtf;
    bool dropped;
};

// Dropped means that something a reader would miss was left out: a picture, an object or at least
// one byte of binary data, even inside a group marked as ignorable. Metadata, field instructions,
// bullet texts and unknown words are left out without setting the flag.
const TDroppedCase kDroppedCases[] = {
    {"plain RTF", R"({\rtf1\ansi\deff0{\fonttbl{\f0 Tahoma;}} Hi\par})", false},
    {"metadata and field instruction",
     R"({\rtf1{\*\generator x;}{\info{\author a}}{\stylesheet{\s0 N;}}{\field{\*\fldinst X}{\fldrslt y}}})",
     false},
    {"unknown words", R"({\rtf1\lang2057\nosuchword A})", false},
    {"bullets", R"({\rtf1{\pntext\'B7\tab}{\*\pn\pnlvlblt{\pntxtb\'B7}}A})", false},
    {"picture", R"({\rtf1{\pict 00}A})", true},
    {"picture inside an ignorable group", R"({\rtf1{\*\shppict{\pict 00}}A})", true},
    {"object", R"({\rtf1{\object 00}A})", true},
    {"binary data", R"({\rtf1{\*\x\bin2 ab}A})", true},
    {"empty binary data", R"({\rtf1\bin0 A})", false},
    {"plain text", "just text", false},
};

TEST(RtfReader, ReportsDroppedContent)
{
    for (const TDroppedCase &c : kDroppedCases) {
        QTextDocument document;
        // Starting from the opposite value makes sure that the result was really written.
        bool dropped = !c.dropped;
        read(document, c.rtf, &dropped);
        EXPECT_EQ(dropped, c.dropped) << c.name;
    }
}

TEST(RtfReader, BoldItalicAndUnderlineRuns)
{
    QTextDocument document;
    read(document, R"({\rtf1 a\b b\b0 c{\b d}e\b f\plain g\i h\ul i\ulnone j\i0\ul1 k\ul0 l})");
    EXPECT_EQ(stylesOf(document), "a b* c d* e f* g h/ i/_ j/ k_ l");
}

TEST(RtfReader, ParagraphAlignmentAndIndents)
{
    QTextDocument document;
    // The alignment stays in force over \par until it is changed. For e, \pard cancels the \qc
    // just before it, and f keeps that left alignment while it gets its indents.
    read(document,
         R"({\rtf1\qc a\par\qr b\par\qj c\par\ql d\par\qc\pard e\par\li720\ri1440\fi-360 f})");
    // Must hold before the loop, which indexes the six expected values by block number.
    ASSERT_EQ(blocksOf(document), QStringLiteral("a|b|c|d|e|f"));
    const Qt::Alignment expected[] = {Qt::AlignHCenter,
                                      Qt::AlignRight,
                                      Qt::AlignJustify,
                                      Qt::AlignLeft,
                                      Qt::AlignLeft,
                                      Qt::AlignLeft};
    int i = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++i)
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, expected[i]) << i;
    const QTextBlockFormat last = document.lastBlock().blockFormat();
    // RTF measures in twips and the document in pixels at 15 twips each: 720 / 15 = 48, 1440 / 15
    // = 96 and -360 / 15 = -24.
    EXPECT_DOUBLE_EQ(last.leftMargin(), 48.0);
    EXPECT_DOUBLE_EQ(last.rightMargin(), 96.0);
    EXPECT_DOUBLE_EQ(last.textIndent(), -24.0);
}

TEST(RtfReader, ParagraphFormatIsScopedToGroups)
{
    QTextDocument document;
    // The \par stands inside the group, so a is finished while \qc still applies. The closing
    // brace then restores the left alignment for b.
    read(document, R"({\rtf1{\qc a\par}b\par})");
    EXPECT_EQ(document.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(document.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

TEST(RtfReader, Colours)
{
    QTextDocument document;
    // The first entry is empty and stands for the automatic colour, so \cf1 is red and \cf2 blue.
    // In the third entry 300 is lowered to 255 and -5 raised to 0.
    read(document,
         R"({\rtf1{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;\red300\green-5\blue7;})"
         R"(\cf1 r\cf2 b\cf0 a\cf9 x\cf3 c})");
    const auto runs = runsOf(document);
    // Five letters give four runs, because a and x have the same format and Qt joins them.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, QStringLiteral("r"));
    EXPECT_EQ(runs[0].format.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(runs[1].format.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(runs[2].text, QStringLiteral("ax")); // auto, and a colour the table lacks
    // No brush is set at all, rather than black, so the text can follow the colour of whatever
    // displays it.
    EXPECT_FALSE(runs[2].format.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(runs[3].format.foreground().color(), QColor(255, 0, 7));
}

TEST(RtfReader, FontSizesInHalfPointsClamped)
{
    // The number is in half points, so 17 gives 8.5. Results are held between 1 and 1638 points,
    // and without \fs, or after \plain, the size is 12. In the last case the size of y ends with
    // its group and x returns to 20 / 2 = 10.
    const struct
    {
        const char *rtf;
        double points;
    } cases[] = {
        {R"({\rtf1 x})", 12.0},
        {R"({\rtf1\fs17 x})", 8.5},
        {R"({\rtf1\fs0 x})", 1.0},
        {R"({\rtf1\fs-40 x})", 1.0},
        {R"({\rtf1\fs99999 x})", 1638.0},
        {R"({\rtf1\fs9999999999 x})", 1638.0},
        {R"({\rtf1\fs20\plain x})", 12.0},
        {R"({\rtf1\fs20{\fs40 y}x})", 10.0},
    };
    for (const auto &c : cases) {
        QTextDocument document;
        read(document, c.rtf);
        const auto runs = runsOf(document);
        ASSERT_FALSE(runs.empty()) << c.rtf;
        // The last run is the one meant, since the final case has a run in another size before it.
        EXPECT_DOUBLE_EQ(runs.back().format.fontPointSize(), c.points) << c.rtf;
    }
}

TEST(RtfReader, FontsThroughTheSubstitutionTable)
{
    QTextDocument document;
    // The text starts in font 0 through \deff0. Font 2 has a name that is not known and becomes MS
    // Sans Serif, while number 7 is not in the table and gives Tahoma, the default font. The name
    // of font 3 follows a nested group, which must not become part of it.
    read(document,
         R"({\rtf1\deff0{\fonttbl{\f0\fnil\fcharset0 Tahoma;}{\f1\fswiss Calibri;})"
         R"({\f2 No Such Font Xyzzy;}{\f3{\*\panose 0}Cambria;}})"
         R"(a\f1 b\f2 c\f7 d\f3 e})");
    const auto runs = runsOf(document);
    ASSERT_EQ(runs.size(), 5u);
    const char *families[] = {"Tahoma", "Calibri", "MS Sans Serif", "Tahoma", "Cambria"};
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].format.fontFamilies().toStringList(),
                  QStringList{QString::fromLatin1(families[i])})
            << i;
}

TEST(RtfReader, FontTableWithoutInnerGroupsAndDefaultFont)
{
    QTextDocument document;
    // Entries may follow one another without braces, each ended by its semicolon. \deff1 comes
    // before the table, so the default number can be turned into a font only once the table has
    // been read; a shows this, as no \f precedes it.
    read(document, R"({\rtf1\deff1{\fonttbl\f0 Georgia;\f1 Constantia;}a\f0 b})");
    const auto runs = runsOf(document);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].format.fontFamilies().toStringList(),
              QStringList{QStringLiteral("Constantia")});
    EXPECT_EQ(runs[1].format.fontFamilies().toStringList(), QStringList{QStringLiteral("Georgia")});

    // With neither a table nor a default number, the fallback font is used.
    QTextDocument bare;
    read(bare, R"({\rtf1 a})");
    EXPECT_EQ(runsOf(bare).at(0).format.fontFamilies().toStringList(),
              QStringList{QStringLiteral("MS Sans Serif")});
}

TEST(RtfReader, RichEditBullets)
{
    QTextDocument document;
    // \pnlvlblt makes bullets of the paragraphs that follow until \pard ends them. The second
    // paragraph has only its \pntext, whose text is skipped, and is still in the list because no
    // \pard came between. The indents carry over in the same way.
    read(document,
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Tahoma;}{\\f1\\fnil\\fcharset2 "
         "Symbol;}}\r\n\\viewkind4\\uc1\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt"
         "\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720\\f0\\fs20 one\\par\r\n{\\pntext"
         "\\f1\\'B7\\tab}two\\par\r\n\\pard three\\par\r\n{\\*\\pn\\pnlvlbody\\pndec}four"
         "\\par\r\n}");
    ASSERT_EQ(blocksOf(document), QStringLiteral("one|two|three|four"));
    const QTextBlock one = document.begin();
    const QTextBlock two = one.next();
    ASSERT_NE(one.textList(), nullptr);
    // Neighbouring bullets share one list object; two lists would look alike but be edited
    // separately.
    EXPECT_EQ(one.textList(), two.textList());
    EXPECT_EQ(one.textList()->format().style(), QTextListFormat::ListDisc);
    // 720 twips make 48 pixels, and the first line is moved back by the same amount, to the place
    // of the bullet.
    EXPECT_DOUBLE_EQ(one.blockFormat().leftMargin(), 48.0);
    EXPECT_DOUBLE_EQ(one.blockFormat().textIndent(), -48.0);
    EXPECT_EQ(two.next().textList(), nullptr);
    EXPECT_EQ(two.next().next().textList(), nullptr); // numbering is not a bullet
}

TEST(RtfReader, BulletsSeparatedByAPlainParagraphStartNewLists)
{
    QTextDocument document;
    read(document, R"({\rtf1{\*\pn\pnlvlblt}a\par\pard b\par{\*\pn\pnlvlblt}c\par})");
    const QTextBlock a = document.begin();
    const QTextBlock c = a.next().next();
    ASSERT_NE(a.textList(), nullptr);
    ASSERT_NE(c.textList(), nullptr);
    // The plain paragraph b ends the first list, so c must not be joined to it.
    EXPECT_NE(a.textList(), c.textList());
}

TEST(RtfReader, StoredAnnotationForms)
{
    // The form that wraps a note kept as plain text, and the form of a results annotation.
    QTextDocument note;
    // Set to true first, so that the check for false depends on the reading.
    bool dropped = true;
    // The zero byte is appended separately because a literal would be cut at it. It counts as the
    // end of the text and not as dropped content. The last \par opens no fourth paragraph.
    read(note,
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 CentSchbook BT;}{\\f1"
         "\\fnil CentSchbook BT;}}\r\n{\\colortbl ;\\red0\\green0\\blue255;}\r\n\\viewkind4\\uc1"
         "\\pard\\qc\\cf1\\lang2057\\f0\\fs24 Carrier\\par tested 2019\\par or two\\f1 \r\n\\par }"
             + QByteArray(1, '\0'),
         &dropped);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(blocksOf(note), QStringLiteral("Carrier|tested 2019|or two"));
    EXPECT_EQ(note.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(runsOf(note).at(0).format.foreground().color(), QColor(0, 0, 255));

    QTextDocument results;
    // Bold is switched off only after \par, so the whole first paragraph is bold and the second is
    // not. \fs18 gives 9 points.
    read(results,
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\fnil "
         "Calibri;}}\r\n{\\colortbl ;\\red0\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\cf1"
         "\\lang2057\\b\\f0\\fs18 Risk\\par\\b0 Lifetime 12.5%\\par}");
    EXPECT_EQ(stylesOf(results), "Risk* Lifetime 12.5%");
    EXPECT_DOUBLE_EQ(runsOf(results).at(0).format.fontPointSize(), 9.0);
}

QByteArray nested(int groups, const char *inner)
{
    // The braces balance, so "after" belongs to the outer group whatever happens to the inner
    // ones. Its presence shows that the reader found its way back.
    return "{\\rtf1 " + QByteArray(groups, '{') + inner + QByteArray(groups, '}') + "after}";
}

TEST(RtfReader, GroupDepthLimit)
{
    // The document's own group counts: 199 groups inside it are read.
    const int inside = TRtfLimits::maxGroupDepth - 1;
    QTextDocument document;
    bool dropped = true;
    read(document, nested(inside, "deep"), &dropped);
    EXPECT_EQ(blocksOf(document), QStringLiteral("deepafter"));
    EXPECT_FALSE(dropped);

    // One group more passes the limit: the text in the innermost group is lost and reported, yet
    // reading goes on behind its closing brace.
    read(document, nested(inside + 1, "deep"), &dropped);
    EXPECT_EQ(blocksOf(document), QStringLiteral("after"));
    EXPECT_TRUE(dropped);

    // A skipped group hides its binary data's braces as well.
    read(document, nested(inside + 1, "\\bin2 }}"), &dropped);
    // Taken as braces, the two bytes would close two groups too many, the document among them, and
    // "after" would be lost as text behind the end.
    EXPECT_EQ(blocksOf(document), QStringLiteral("after"));

    // A million groups are opened and none is closed. What came before them is kept.
    read(document, "{\\rtf1 x" + QByteArray(1000000, '{'), &dropped);
    EXPECT_EQ(blocksOf(document), QStringLiteral("x"));
    EXPECT_TRUE(dropped);
}

TEST(RtfReader, ParameterLimits)
{
    QTextDocument document;
    bool dropped = false;
    read(document, R"({\rtf1\fs12345678901 a\b99999999999 b\u12345678901 ?c})", &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(blocksOf(document), QStringLiteral("ab?c"));
    EXPECT_EQ(stylesOf(document), "ab?c");
    EXPECT_DOUBLE_EQ(runsOf(document).at(0).format.fontPointSize(), 12.0);

    // Ten digits are read, clamped to 32 bits.
    read(document, R"({\rtf1\li-9999999999\ri9999999999 a})", &dropped);
    EXPECT_FALSE(dropped);
    // The clamped values are the smallest and largest 32-bit integers, divided by the 15 twips of
    // a pixel.
    EXPECT_DOUBLE_EQ(document.begin().blockFormat().leftMargin(), -2147483648.0 / 15);
    EXPECT_DOUBLE_EQ(document.begin().blockFormat().rightMargin(), 2147483647.0 / 15);
}

TEST(RtfReader, ControlWordLengthLimit)
{
    // A word of many b letters is one unknown word, not a series of \b, so it is ignored without
    // loss and a is not affected.
    const QByteArray longest(TRtfLimits::maxControlWordLetters, 'b');
    QTextDocument document;
    bool dropped = true;
    read(document, "{\\rtf1\\" + longest + " a}", &dropped);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(blocksOf(document), QStringLiteral("a"));

    // One letter too many sets the flag. The rest of the word and its number 12 must be consumed
    // too, or they would show up in front of a.
    read(document, "{\\rtf1\\" + longest + "b12 a}", &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(blocksOf(document), QStringLiteral("a"));

    read(document, "{\\rtf1\\" + QByteArray(5000000, 'b') + " a}", &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(blocksOf(document), QStringLiteral("a"));
}

QByteArray colourTable(int entries)
{
    // Entry i has the red value i % 256 and no green or blue. There is no empty first entry, so
    // the numbers start at 0 with a real colour.
    QByteArray table = "{\\colortbl";
    for (int i = 0; i < entries; ++i)
        table += "\\red" + QByteArray::number(i % 256) + ";";
    return table + "}";
}

QByteArray fontTable(int entries)
{
    QByteArray table = "{\\fonttbl";
    for (int i = 0; i < entries; ++i)
        table += "{\\f" + QByteArray::number(i) + " Tahoma;}";
    return table + "}";
}

TEST(RtfReader, TableLimits)
{
    const int limit = TRtfLimits::maxTableEntries;
    QTextDocument document;
    bool dropped = true;
    // The numbers in the text go with a limit of 1024 entries, the last being 1023, and must
    // change along with it. That entry has red 1023 % 256 = 255, hence the pure red below.
    read(document,
         "{\\rtf1" + colourTable(limit) + fontTable(limit) + "\\cf1023\\f1023 a}",
         &dropped);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(runsOf(document).at(0).format.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(runsOf(document).at(0).format.fontFamilies().toStringList(),
              QStringList{QStringLiteral("Tahoma")});

    read(document, "{\\rtf1" + colourTable(limit + 1) + "\\cf1024 a}", &dropped);
    EXPECT_TRUE(dropped);
    // Had entry 1024 been kept, it would have set a brush with red 0. The missing brush shows that
    // it was left out.
    EXPECT_FALSE(runsOf(document).at(0).format.hasProperty(QTextFormat::ForegroundBrush));

    read(document, "{\\rtf1" + fontTable(limit + 1) + "\\f1024 a}", &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(blocksOf(document), QStringLiteral("a"));
}

TEST(RtfReader, AFontNumberGivenAgainCountsAgainstTheLimit)
{
    const int limit = TRtfLimits::maxTableEntries;
    // Makes the given number of entries, all for font 0. The loop starts at 1 to leave room for
    // the last one, which alone has the name to look for.
    const auto sameNumber = [](int entries, const QByteArray &last) {
        QByteArray table = "{\\fonttbl";
        for (int i = 1; i < entries; ++i)
            table += "{\\f0 Nowhere " + QByteArray::number(i) + ";}";
        return table + "{\\f0 " + last + ";}}";
    };
    QTextDocument document;
    bool dropped = true;
    // Exactly as many entries as allowed: the last still fits and replaces the name given before
    // it.
    read(document, "{\\rtf1" + sameNumber(limit, "Tahoma") + "\\f0 a}", &dropped);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(runsOf(document).at(0).format.fontFamilies().toStringList(),
              QStringList{QStringLiteral("Tahoma")})
        << "the last entry of a number counts";

    // The unknown names now use up the whole limit, although they all share one number, and Tahoma
    // comes one entry too late. Counting distinct numbers instead would let such a table grow
    // without bound.
    read(document, "{\\rtf1" + sameNumber(limit + 1, "Tahoma") + "\\f0 a}", &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_NE(runsOf(document).at(0).format.fontFamilies().toStringList(),
              QStringList{QStringLiteral("Tahoma")})
        << "an entry past the limit is left out";
}

TEST(RtfReader, ParagraphsPastTheLimitJoinTheLastOne)
{
    const int limit = TRtfLimits::maxParagraphs;
    // Each \par up to the limit starts a paragraph, so the text after them is in block limit + 1.
    // The two marks that follow are past the limit: they are dropped, but their text is kept and
    // joined on.
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < limit; ++i)
        rtf += "p\\par ";
    rtf += "last\\par more\\par end}";
    QTextDocument document;
    bool dropped = false;
    read(document, rtf, &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(document.blockCount(), limit + 1);
    EXPECT_EQ(document.lastBlock().text(), QStringLiteral("lastmoreend"));

    // Cutting before "last" leaves exactly the allowed number of marks.
    read(document, rtf.left(rtf.indexOf("last")) + "last}", &dropped);
    EXPECT_FALSE(dropped) << "the limit itself is kept";
    EXPECT_EQ(document.blockCount(), limit + 1);
}

// The time bound is generous: it fails only a reading that grows with the square of the input
// or asks the font database for every entry (tens of seconds). The figures are in the
// benchmark BM_readHostileRtf.
TEST(RtfReader, HostileDocumentsAreReadInBoundedTimeAndSpace)
{
    for (const TRtfSample &sample : hostileDocuments()) {
        SCOPED_TRACE(sample.name.toStdString());
        QTextDocument document;
        bool dropped = false;
        QElapsedTimer timer;
        timer.start();
        read(document, sample.rtf, &dropped);
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_TRUE(dropped);
        // One more than the limit, for the paragraph that follows the last counted mark.
        EXPECT_LE(document.blockCount(), TRtfLimits::maxParagraphs + 1);
        if (sample.name.startsWith(QStringLiteral("one font"))) {
            EXPECT_EQ(blocksOf(document), QStringLiteral("x"));
        }
    }
}

TEST(RtfReader, OversizedInputIsCut)
{
    const qsizetype limit = TRtfLimits::maxInputBytes;
    const QByteArray head = "{\\rtf1 ";
    QTextDocument document;
    bool dropped = false;
    // The cut counts bytes of input, so the 7 bytes of the head use up part of the limit and only
    // limit - 7 letters arrive. characterCount includes the separator that ends the last block,
    // hence the - 1.
    read(document, head + QByteArray(limit, 'a') + "}", &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(document.characterCount() - 1, limit - head.size());

    // The limit holds for plain text as well, where there is no head and the full number of
    // letters arrives.
    read(document, QByteArray(limit + 10, 'p'), &dropped);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(document.characterCount() - 1, limit);

    // A terminating zero inside the limit: the rest is not content.
    QByteArray terminated = head + "ok}" + QByteArray(1, '\0') + QByteArray(limit, 'z');
    read(document, terminated, &dropped);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(blocksOf(document), QStringLiteral("ok"));
}

TEST(RtfReader, RereadingReplacesTheDocument)
{
    QTextDocument document;
    read(document, R"({\rtf1\qc first\par})");
    // Plain text sets no alignment itself, so a centred result would have come from the first
    // reading.
    read(document, "second");
    EXPECT_EQ(blocksOf(document), QStringLiteral("second"));
    EXPECT_EQ(document.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

// Random and cut-off input must finish, whatever it holds.
TEST(RtfReader, RandomAndTruncatedInputFinishes)
{
    // Touches most of what the reader knows: tables, a bullet, a field, a picture with binary
    // braces, Unicode with a fallback, hex and escapes. Cutting it at any byte therefore stops the
    // reader in many different states.
    const QByteArray sample =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}{\\f1\\fnil"
        "\\fcharset2 Symbol;}}{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard{\\pntext"
        "\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720\\cf1"
        "\\b\\f0\\fs20 one \\u8364?\\'e9\\par{\\field{\\*\\fldinst X}{\\fldrslt y}}{\\pict\\bin2 "
        "{}}\\pard\\qc\\i two\\line\\tab\\~\\{\\}\\par}";
    QTextDocument document;
    // The end is included, so the last round reads the complete sample and leaves the document
    // that is checked next.
    for (qsizetype n = 0; n <= sample.size(); ++n)
        read(document, sample.left(n));
    EXPECT_EQ(blocksOf(document), QString::fromUtf8("one €é|ytwo\u2028\t\u00A0{}"));

    static const char *const kPieces[] = {
        "{",         "}",          "\\",         "\\'",
        "\\u",       "-",          "65",         "9999999999999",
        "\\uc",      "\\b",        "\\par",      "\\pard",
        "\\*",       "\\pn",       "\\pnlvlblt", "\\bin",
        "\\fonttbl", "\\colortbl", ";",          "\\f",
        "\\fs",      "\\cf",       "\\red",      "a",
        " ",         "\\'ff",      "\\pict",     "\\li",
        "\\fi",      "\\qc",       "\r\n",       "\\line",
        "\\tab",     "\\plain",    "?",          "0",
    };
    // A fixed seed gives the same inputs on every run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> piece(0, int(std::size(kPieces)) - 1);
    std::uniform_int_distribution<int> length(0, 200);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 2000; ++round) {
        // Half of the rounds begin with the signature and are read as RTF; the others mostly go
        // through the path for plain text.
        QByteArray input = round % 2 == 0 ? QByteArray("{\\rtf1") : QByteArray();
        const int count = length(random);
        for (int i = 0; i < count; ++i) {
            // Every third round uses raw bytes, the others fragments. As 2 and 3 have no common
            // factor, both kinds occur with and without the signature.
            if (round % 3 == 0)
                input += char(byte(random));
            else
                input += kPieces[piece(random)];
        }
        bool dropped = false;
        read(document, input, &dropped);
        // No byte of input may yield more than one character; the 1 is for the separator at the
        // end. Text that outgrows its input would mean that something was read twice.
        EXPECT_LE(document.characterCount(), input.size() + 1);
    }
}

} // namespace
