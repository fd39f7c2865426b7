/*
 * Checks a set of small helpers for text, numbers, geometry, folders and sorting a dataset. The
 * larger text groups are tables run through parameterised tests, where a row's name becomes the
 * test's name and q() turns its UTF-8 bytes into a QString. Positions in the token and search
 * helpers count from 1, with 0 for not found. The sorting tests share a fixture that lays a
 * TClientDataSet over an item model and reads the rows back in sorted order.
 */
#include "foundation/uGeneralRoutines.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The tables hold plain char strings with characters outside ASCII written as UTF-8 bytes, so they
// must be decoded as UTF-8 and not as Latin-1.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

struct TextCase
{
    const char *name;
    const char *input;
    const char *expected;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

// Works for each case struct here because it relies only on a member called name. GoogleTest needs
// these names to be unique within a suite and free of blanks and punctuation.
auto caseName = [](const auto &info) { return std::string(info.param.name); };

// ---- Blanks and capitals ----

const TextCase kCollapse[] = {
    {"leadingTrailingAndDouble", "  two  words   here ", "two words here"},
    {"onlyBlanks", "    ", ""},
    {"nothingToDo", "a b", "a b"},
    {"tabsAreNotBlanks", "a\t\tb", "a\t\tb"},
};

class CollapseBlanks : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(CollapseBlanks, keepsSingleBlanksBetweenWordsOnly)
{
    QString text = q(GetParam().input);
    // The text is changed in place. Only the space character counts as a blank, so tabs pass
    // through untouched.
    collapseBlanks(text);
    EXPECT_EQ(text, q(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Texts, CollapseBlanks, ::testing::ValuesIn(kCollapse), caseName);

TEST(RemoveBlanks, removesEveryBlank)
{
    QString text = q(" a b  c ");
    removeBlanks(text);
    EXPECT_EQ(text, q("abc"));
}

const TextCase kCapitals[] = {
    {"camelCase", "firstName", "first Name"},
    {"trailingCapitals", "PedigreeID", "Pedigree ID"},
    {"lastCharacterNotExamined", "addressX", "addressX"},
    {"digitAfterLowerCase", "address1x", "address 1x"},
    {"allCapitals", "ABC", "ABC"},
    {"empty", "", ""},
    {"accentedLowerCase", "\xC3\xA9tatCivil", "\xC3\xA9tat Civil"},
};

class SpaceBeforeCapitals : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(SpaceBeforeCapitals, makesCaptionsOfFieldNames)
{
    EXPECT_EQ(spaceBeforeCapitals(q(GetParam().input)), q(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Names, SpaceBeforeCapitals, ::testing::ValuesIn(kCapitals), caseName);

// ---- Cutting to a width ----

struct CutCase
{
    const char *name;
    const char *input;
    // Counted in UTF-16 units, not in visible characters. "abcd" plus an emoji is 4 + 2 = 6 units,
    // one over a width of 5, so the whole emoji goes and 4 units remain. The flag case is 2 + 4 =
    // 6 units and is cut back to "ab".
    int width;
    const char *expected;
};

void PrintTo(const CutCase &c, std::ostream *os)
{
    *os << c.name;
}

// "\xF0\x9F\x98\x80" is an emoji (two UTF-16 units), "g\xCC\x88" a g with a combining
// diaeresis, and the flags and the family emoji are one character of several code points.
const CutCase kCuts[] = {
    {"fitsWhole", "Smith", 5, "Smith"},
    {"plainLetters", "Smithson", 5, "Smith"},
    {"emojiAcrossTheWidthIsLeftOut", "abcd\xF0\x9F\x98\x80", 5, "abcd"},
    {"emojiWithinTheWidthIsKept", "abc\xF0\x9F\x98\x80z", 5, "abc\xF0\x9F\x98\x80"},
    {"combiningMarkStaysWithItsLetter", "abcg\xCC\x88h", 4, "abc"},
    {"flagIsNotHalved", "ab\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7", 5, "ab"},
    {"familyEmojiIsNotHalved", "a\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 4, "a"},
    {"oneCharacterWiderThanTheWidth", "\xF0\x9F\x98\x80", 1, ""},
    {"noWidth", "abc", 0, ""},
};

class CutToWidth : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(CutToWidth, cutsBetweenCharactersWithinTheWidth)
{
    const CutCase &c = GetParam();
    const QString cut = cutToWidth(q(c.input), c.width);
    EXPECT_EQ(cut, q(c.expected));
    EXPECT_LE(cut.size(), std::max(c.width, 0));
    // A high surrogate at the end would be the first half of a character cut in two.
    EXPECT_FALSE(!cut.isEmpty() && cut.back().isHighSurrogate());
}

INSTANTIATE_TEST_SUITE_P(Texts, CutToWidth, ::testing::ValuesIn(kCuts), caseName);

// ---- Wrapping and lines ----

TEST(WrapText, shortTextIsOneIndentedLine)
{
    const QString text(24, QLatin1Char('a'));
    // A line gets an indent of two blanks and a CR LF even when nothing is wrapped, but an empty
    // text stays empty and gets neither.
    EXPECT_EQ(wrapText(text), q("  ") + text + q("\r\n"));
    EXPECT_EQ(wrapText(QString()), QString());
}

TEST(WrapText, textWithoutBlanksIsNeverCut)
{
    const QString text(60, QLatin1Char('x'));
    EXPECT_EQ(wrapText(text), q("  ") + text + q("\r\n"));
}

TEST(WrapText, breaksAtTheFirstBlankFromTheTwentyFifthCharacter)
{
    // Blanks at positions 20 and 30: the first line runs to the blank at 30.
    const QString text = QString(19, QLatin1Char('a')) + q(" ") + QString(9, QLatin1Char('b'))
                         + q(" ") + q("tail words");
    // The blank at 20 comes too early to break at and is kept; the one at 30 is replaced by the
    // line end. The remaining "tail words" has only 10 characters, so its own blank does not break
    // it.
    EXPECT_EQ(wrapText(text),
              q("  ") + QString(19, QLatin1Char('a')) + q(" ") + QString(9, QLatin1Char('b'))
                  + q("\r\n  tail words\r\n"));
}

struct LinesCase
{
    const char *name;
    const char *text;
    QStringList lines;
};

void PrintTo(const LinesCase &c, std::ostream *os)
{
    *os << c.name;
}

// A line end closes a line and does not open a new one, so "one\r\ntwo\r\n" gives two entries, not
// three. An empty line in the middle is kept as an empty entry. CR LF and a lone LF both end a
// line, while a lone CR stays in the text.
const LinesCase kLines[] = {
    {"twoTerminatedLines", "one\r\ntwo\r\n", {"one", "two"}},
    {"unterminatedLastLineKept", "one\r\ntwo", {"one", "two"}},
    {"singleUnterminatedLine", "only", {"only"}},
    {"emptyText", "", {}},
    {"emptyLineInside", "a\r\n\r\nb\r\n", {"a", "", "b"}},
    {"lineFeedAlone", "a\nb\n", {"a", "b"}},
    {"carriageReturnInsideLineKept", "a\rb\r\n", {"a\rb"}},
};

class SplitLines : public ::testing::TestWithParam<LinesCase>
{
};

TEST_P(SplitLines, losesNoText)
{
    QStringList list;
    splitLines(q(GetParam().text), list);
    EXPECT_EQ(list, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Texts, SplitLines, ::testing::ValuesIn(kLines), caseName);

TEST(SplitLinesLong, cutsNothingAndAppends)
{
    // Longer than 65535, the most a 16-bit length can hold, so a limit of that size would show up
    // as a cut line.
    const QString longLine(70000, QLatin1Char('z'));
    QStringList list{q("before")};
    splitLines(q("first\r\n") + longLine, list);
    // The entry already in the list stays first: the new lines are added after it and do not
    // replace it.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0), q("before"));
    EXPECT_EQ(list.at(2), longLine);
}

// ---- Tokens and positions ----

TEST(NextToken, skipsEmptyFieldsAndMovesPastTheDelimiter)
{
    const QString text = q(",ab,,cd");
    int position = 1;
    EXPECT_EQ(nextToken(text, QLatin1Char(','), position), q("ab"));
    // In ",ab,,cd" the leading comma is skipped, "ab" fills positions 2 and 3, and the comma at 4
    // is passed, which leaves 5. The next call skips the comma at 5, reads "cd" from 6 and 7 and
    // ends at 8, one past the text. From there each call gives an empty string.
    EXPECT_EQ(position, 5);
    EXPECT_EQ(nextToken(text, QLatin1Char(','), position), q("cd"));
    EXPECT_EQ(position, 8);
    EXPECT_EQ(nextToken(text, QLatin1Char(','), position), QString());
    EXPECT_EQ(nextToken(text, QLatin1Char(','), position), QString());
}

TEST(NextToken, endOfTextGivesEmpty)
{
    int position = 1;
    EXPECT_EQ(nextToken(q(",,,"), QLatin1Char(','), position), QString());
    // A start of 0 lies before the first character, and the token is still found from the
    // beginning.
    position = 0;
    EXPECT_EQ(nextToken(q("x"), QLatin1Char(','), position), q("x"));
}

struct PosCase
{
    const char *name;
    const char *sub;
    const char *text;
    int position;
};

void PrintTo(const PosCase &c, std::ostream *os)
{
    *os << c.name;
}

// In "a b a b" the pair " b" begins at 2 and at 6, and the later one wins. Matches may overlap:
// "aa" is found at 2 in "aaa". The accented case gives 8 because characters are counted, not UTF-8
// bytes. An empty search text counts as not found.
const PosCase kLastPos[] = {
    {"leadingBlankEnds", " b", "a b a b", 6},
    {"onlyBlank", " ", "a b c", 4},
    {"notFound", "x", "abc", 0},
    {"emptySub", "", "abc", 0},
    {"overlapping", "aa", "aaa", 2},
    {"wholeText", "abc", "abc", 1},
    {"windows1252Character", "\xC3\xA9", "caf\xC3\xA9 \xC3\xA9t\xC3\xA9", 8},
};

class LastPosAnsi : public ::testing::TestWithParam<PosCase>
{
};

TEST_P(LastPosAnsi, findsTheLastOccurrence)
{
    EXPECT_EQ(lastPosAnsi(q(GetParam().sub), q(GetParam().text)), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Texts, LastPosAnsi, ::testing::ValuesIn(kLastPos), caseName);

TEST(LastCharPos, isOneBased)
{
    EXPECT_EQ(lastCharPos(QLatin1Char('\\'), q("C:\\a\\b.txt")), 5);
    EXPECT_EQ(lastCharPos(QLatin1Char('/'), q("abc")), 0);
}

TEST(TextCleaning, lettersAndDigitsAndSafeFileNames)
{
    QString text = q("Ab-1 \xC3\xA9_2z!");
    lettersAndDigitsOnly(text);
    // Only ASCII letters and digits remain: the accented letter goes along with the blank, the
    // hyphen and the underscore.
    EXPECT_EQ(text, q("Ab12z"));
    // Each of the nine characters that are special in file names becomes one underscore, so the
    // length stays the same; the dot is kept.
    EXPECT_EQ(safeFileName(q("a<b>c|d\"e\\f/g:h*i?j.k")), q("a_b_c_d_e_f_g_h_i_j.k"));
}

TEST(ChromosomeName, numbersXYAndError)
{
    EXPECT_EQ(chromosomeName(1), q("1"));
    EXPECT_EQ(chromosomeName(22), q("22"));
    EXPECT_EQ(chromosomeName(23), q("X"));
    EXPECT_EQ(chromosomeName(24), q("Y"));
    EXPECT_EQ(chromosomeName(0), q("Error"));
    EXPECT_EQ(chromosomeName(-3), q("Error"));
}

// ---- Numbers and geometry ----

TEST(MinMax, ofIntegers)
{
    const std::int32_t values[] = {4, -7, 12, -7, 12};
    EXPECT_EQ(minOfIntegers(values), -7);
    EXPECT_EQ(maxOfIntegers(values), 12);
    // An empty list has no smallest value and gives 0, which cannot be told from a real minimum of
    // 0.
    EXPECT_EQ(minOfIntegers({}), 0);
}

TEST(InverseColour, invertsEachComponent)
{
    EXPECT_EQ(inverseColour(clWhite), clBlack);
    // Each component is taken from 255: 0xFF - 0x12 = 0xED, 0xFF - 0x34 = 0xCB and 0xFF - 0x56 =
    // 0xA9.
    EXPECT_EQ(inverseColour(rgbColour(0x12, 0x34, 0x56)), rgbColour(0xED, 0xCB, 0xA9));
    const TColor window = colorToRGB(clWindow);
    // clWindow stands for a system colour, so it has to be resolved to real components before they
    // can be inverted.
    EXPECT_EQ(inverseColour(clWindow),
              rgbColour(255 - redOf(window), 255 - greenOf(window), 255 - blueOf(window)));
}

TEST(PointInPolygon, usesTheWindingRule)
{
    const TPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(pointInPolygon(5, 5, square));
    EXPECT_FALSE(pointInPolygon(15, 5, square));
    // The centre of a five-pointed star drawn in one stroke is wound twice: inside under the
    // winding rule, outside under odd-even.
    const TPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    EXPECT_TRUE(pointInPolygon(50, 50, star));
    EXPECT_FALSE(pointInPolygon(50, 50, std::span<const TPoint>()));
}

TEST(ProcessMemoryUsed, isThisProcessResidentSize)
{
    const std::int64_t before = processMemoryUsed();
    EXPECT_GT(before, 0);
    // The bound is 64 GiB, wide enough for a test process but low enough to catch a size in the
    // wrong unit. The cast comes before the shift because the result does not fit in 32 bits.
    EXPECT_LT(before, std::int64_t(64) << 30);
}

// ---- Files and folders ----

TEST(Folders, countFilesAndEmptiness)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    EXPECT_TRUE(isFolderEmpty(folder));
    EXPECT_EQ(countFilesInFolder(folder), 0);

    QDir(folder).mkdir(q("sub"));
    // A subfolder makes the folder count as not empty, yet it is not counted as a file.
    EXPECT_FALSE(isFolderEmpty(folder));
    EXPECT_EQ(countFilesInFolder(folder), 0);
    for (const char *name : {"a.txt", ".hidden"}) {
        QFile file(folder + q(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The hidden file is counted as well.
    EXPECT_EQ(countFilesInFolder(folder), 2);
    // A missing folder is not reported as empty although its file count is 0, so a true answer
    // also means that the folder exists.
    EXPECT_FALSE(isFolderEmpty(folder + q("missing/")));
    EXPECT_EQ(countFilesInFolder(folder + q("missing/")), 0);
}

TEST(NetworkDrive, networkFileSystemTypes)
{
    // Two of the types in these lists begin with "fuse." and get opposite answers, so the prefix
    // alone does not decide.
    for (const char *type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"})
        EXPECT_TRUE(isNetworkFileSystemType(q(type))) << type;
    for (const char *type : {"ext4", "tmpfs", "overlay", "fuse.gvfsd-fuse", "btrfs", ""})
        EXPECT_FALSE(isNetworkFileSystemType(q(type))) << type;
}

TEST(NetworkDrive, localTemporaryFolderIsNotNetwork)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(isOnNetworkDrive(dir.path()));
    // A path that does not exist still gets an answer.
    EXPECT_FALSE(isOnNetworkDrive(dir.path() + q("/missing/deeper")));
}

// ---- Datasets ----

class SortDataSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fModel.setHorizontalHeaderLabels({q("Name"), q("Age"), q("Photo")});
        const std::tuple<const char *, int> rows[] = {{"Carol", 30}, {"alice", 50}, {"Bob", 40}};
        for (const auto &[name, age] : rows) {
            auto *nameItem = new QStandardItem(q(name));
            auto *ageItem = new QStandardItem;
            // Stored as a number and not as text, so that the column sorts by value.
            ageItem->setData(age, Qt::DisplayRole);
            auto *photo = new QStandardItem;
            // The byte array marks this column as binary, which is what the refusal test needs.
            photo->setData(QByteArray("\x89PNG"), Qt::DisplayRole);
            fModel.appendRow({nameItem, ageItem, photo});
        }
        fData.setSourceModel(&fModel);
    }

    // Reads through the dataset and not the model beneath it, so the list shows the current sort
    // order.
    QList<int> ages() const
    {
        QList<int> result;
        for (int row = 0; row < fData.rowCount(); ++row)
            result << fData.index(row, 1).data().toInt();
        return result;
    }

    // Declared before fData so that it is destroyed after it; the dataset uses this model as its
    // source.
    QStandardItemModel fModel;
    TClientDataSet fData;
};

TEST_F(SortDataSet, alternatesAscendingAndDescending)
{
    ASSERT_TRUE(sortClientDataSet(fData, q("Age")));
    // The index name holds the field, then A for ascending or D for descending. Sorting the same
    // field again switches between the two.
    EXPECT_EQ(fData.indexName(), q("Age__IdxA"));
    EXPECT_EQ(ages(), (QList<int>{30, 40, 50}));

    ASSERT_TRUE(sortClientDataSet(fData, q("Age")));
    EXPECT_EQ(fData.indexName(), q("Age__IdxD"));
    EXPECT_EQ(ages(), (QList<int>{50, 40, 30}));

    ASSERT_TRUE(sortClientDataSet(fData, q("Age")));
    EXPECT_EQ(fData.indexName(), q("Age__IdxA"));
    EXPECT_EQ(ages(), (QList<int>{30, 40, 50}));
}

TEST_F(SortDataSet, anotherFieldStartsAscending)
{
    ASSERT_TRUE(sortClientDataSet(fData, q("Age")));
    ASSERT_TRUE(sortClientDataSet(fData, q("name")));
    // The field is found without regard to case, but the index name keeps the spelling that was
    // asked for.
    EXPECT_EQ(fData.indexName(), q("name__IdxA"));
    // Case-sensitive order, as the stored indexes were made.
    EXPECT_EQ(fData.index(0, 0).data().toString(), q("Bob"));
    // Capitals have lower codes than small letters, so the order is Bob, Carol, alice.
    EXPECT_EQ(fData.index(2, 0).data().toString(), q("alice"));
}

TEST_F(SortDataSet, binaryAndUnknownFieldsChangeNothing)
{
    ASSERT_TRUE(sortClientDataSet(fData, q("Age")));
    EXPECT_FALSE(sortClientDataSet(fData, q("Photo")));
    EXPECT_FALSE(sortClientDataSet(fData, q("Nothing")));
    // A refused sort leaves the earlier index and row order in place.
    EXPECT_EQ(fData.indexName(), q("Age__IdxA"));
    EXPECT_EQ(ages(), (QList<int>{30, 40, 50}));

    // A declared type wins over the values.
    fModel.setHeaderData(
        1, Qt::Horizontal, int(QMetaType::QVariant), TClientDataSet::kFieldTypeRole);
    // The same integers sorted well above; only the type declared in the header turns the answer
    // to false.
    EXPECT_FALSE(sortClientDataSet(fData, q("Age")));
}

} // namespace

// Neither direction adds or drops a line end at the end of the text: "a\nb" stays unterminated
// after its conversion.
TEST(LineBreaks, storedAndEditedFormsConvertBothWays)
{
    EXPECT_EQ(crlfToLf(QStringLiteral("a\r\nb\r\n")), QStringLiteral("a\nb\n"));
    EXPECT_EQ(lfToCrlf(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    // A text that already has CR LF does not get a second CR.
    EXPECT_EQ(lfToCrlf(QStringLiteral("a\r\nb\nc")), QStringLiteral("a\r\nb\r\nc"));
}
