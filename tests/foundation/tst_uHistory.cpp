/*
 * Tests the splitting of delimited text and the history lists built on stored text of that kind.
 * Entries go in through AddHistoryString, newest first, and come back through GetHistoryList.
 * HistoryStartup fills the lists from the [History] section of an ini object, and HistoryShutdown
 * writes them there and empties them. The settings live in memory, so no test here touches a file.
 */
#include "foundation/uHistory.h"
#include "foundation/uIniFile.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char *name;
    const char *text;
    QStringList fields;
};

void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

// A delimiter ends a field rather than parting two, so "12," gives one field and "," gives one
// empty field. An empty field before a delimiter is kept, and blanks are not trimmed.
const SplitCase kSplitCases[] = {
    {"empty", "", {}},
    {"one", "12", {"12"}},
    {"two", "12,34", {"12", "34"}},
    {"emptyMiddle", "12,,34", {"12", "", "34"}},
    {"trailingDelimiter", "12,", {"12"}},
    {"leadingDelimiter", ",12", {"", "12"}},
    {"onlyDelimiter", ",", {""}},
    {"blanksKept", " 1 , 2", {" 1 ", " 2"}},
};

class DelimitedString : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(DelimitedString, splitsIntoFields)
{
    const SplitCase &c = GetParam();
    const auto split = TDelimitedString::CreateAssign(QString::fromLatin1(c.text));
    ASSERT_EQ(split->FieldCount(), c.fields.size());
    for (int i = 0; i < split->FieldCount(); ++i)
        EXPECT_EQ(split->GetField(i), c.fields.at(i)) << "field " << i;
    // Indexes just outside the range, -1 and the count itself, give an empty text and no error.
    EXPECT_EQ(split->GetField(-1), "");
    EXPECT_EQ(split->GetField(split->FieldCount()), "");
}

INSTANTIATE_TEST_SUITE_P(Texts,
                         DelimitedString,
                         ::testing::ValuesIn(kSplitCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DelimitedStringDelimiter, changingItSplitsAgain)
{
    TDelimitedString split;
    split.setText("a;b,c");
    // The comma splits this text into "a;b" and "c". The semicolon also gives two fields, so it is
    // the contents below that prove the new split.
    EXPECT_EQ(split.FieldCount(), 2);
    split.setDelimiter(';');
    EXPECT_EQ(split.FieldCount(), 2);
    EXPECT_EQ(split.GetField(0), "a");
    EXPECT_EQ(split.GetField(1), "b,c");
}

QStringList numbers(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(QString::number(i));
    return list;
}

class HistoryLists : public ::testing::Test
{
protected:
    // The one history is shared by the library; every test starts it empty.
    void SetUp() override { HistoryStartup(TMemIniFile()); }
    void TearDown() override
    {
        TMemIniFile scratch;
        // Shutdown needs an ini object to write to; this one is thrown away with the lists it
        // receives.
        HistoryShutdown(scratch);
    }
};

TEST_F(HistoryLists, anEntryAddedAgainMovesToTheFront)
{
    History().AddHistoryString("PedigreeNumber", "67");
    History().AddHistoryString("PedigreeNumber", "123");
    History().AddHistoryString("PedigreeNumber", "45");
    History().AddHistoryString("pedigreenumber", "123");
    // The list grows as 67, then 123 67, then 45 123 67; the repeated 123 then moves to the front
    // without a second copy. List names match without case too.
    EXPECT_EQ(History().GetHistoryList("PEDIGREENUMBER"), (QStringList{"123", "45", "67"}));
}

TEST_F(HistoryLists, matchingIgnoresCaseAndKeepsTheNewSpelling)
{
    History().AddHistoryString("RezuzNumber", "ab1");
    History().AddHistoryString("RezuzNumber", "AB1");
    EXPECT_EQ(History().GetHistoryList("RezuzNumber"), QStringList{"AB1"});
}

TEST_F(HistoryLists, aThirteenthEntryDropsTheOldest)
{
    for (const QString &n : numbers(1, 12))
        History().AddHistoryString("PedigreeNumber", n);
    History().AddHistoryString("PedigreeNumber", "13");
    // Twelve entries are the limit: 13 goes in front and 1, the oldest, falls off the end.
    const QStringList &list = History().GetHistoryList("PedigreeNumber");
    EXPECT_EQ(list.size(), 12);
    EXPECT_EQ(list.first(), "13");
    EXPECT_EQ(list.last(), "2");
    EXPECT_FALSE(list.contains("1"));
}

TEST_F(HistoryLists, anUnknownListIsMadeEmpty)
{
    // Asking for a list is enough to create it, as the next line shows.
    EXPECT_TRUE(History().GetHistoryList("Orvane3Number").isEmpty());
    EXPECT_EQ(History().listNames(), QStringList{"Orvane3Number"});
}

TEST_F(HistoryLists, readsTheStoredForm)
{
    TMemIniFile settings;
    settings.SetText(
        "[History]\r\nPedigreeNumber=12,,34\r\nRezuzNumber=12,\r\nExternalDBNumber=\r\n");
    HistoryStartup(settings);
    EXPECT_EQ(History().GetHistoryList("pedigreenumber"), (QStringList{"12", "", "34"}));
    EXPECT_EQ(History().GetHistoryList("RezuzNumber"), QStringList{"12"});
    // The stored but empty ExternalDBNumber makes no list.
    EXPECT_EQ(History().listNames(), (QStringList{"PedigreeNumber", "RezuzNumber"}));
}

TEST_F(HistoryLists, aListStoredTooLongIsCutToItsNewest)
{
    TMemIniFile settings;
    settings.WriteString("History", "PedigreeNumber", numbers(1, 15).join(','));
    HistoryStartup(settings);
    // The stored order is newest first, so the cut keeps 1 to 12 and drops 13 to 15. Adding 99
    // then pushes out 12, which leaves 11 last.
    EXPECT_EQ(History().GetHistoryList("PedigreeNumber"), numbers(1, 12));
    History().AddHistoryString("PedigreeNumber", "99");
    const QStringList &list = History().GetHistoryList("PedigreeNumber");
    EXPECT_EQ(list.size(), 12);
    EXPECT_EQ(list.first(), "99");
    EXPECT_EQ(list.last(), "11");
}

TEST_F(HistoryLists, shutdownWritesListsWithEntriesAndFreesThem)
{
    TMemIniFile settings;
    settings.SetText("[History]\r\nStale=1,2\r\n[Other]\r\nKept=yes\r\n");
    HistoryStartup(settings);
    History().AddHistoryString("PedigreeNumber", "7");
    History().AddHistoryString("PedigreeNumber", "8");
    (void)History().GetHistoryList("RezuzNumber"); // empty: not written
    History().AddHistoryString("Stale", "3");
    HistoryShutdown(settings);

    EXPECT_TRUE(History().listNames().isEmpty());
    // Stale comes first because it was read at startup, and its new entry 3 stands before the
    // stored 1,2. RezuzNumber is absent because it has no entries.
    EXPECT_EQ(settings.ReadSectionValues("History"),
              (QStringList{"Stale=3,1,2", "PedigreeNumber=8,7"}));
    EXPECT_EQ(settings.ReadString("Other", "Kept", ""), "yes");

    HistoryStartup(settings);
    EXPECT_EQ(History().listNames(), (QStringList{"Stale", "PedigreeNumber"}));
    EXPECT_EQ(History().GetHistoryList("PedigreeNumber"), (QStringList{"8", "7"}));
}

TEST_F(HistoryLists, anEntryHoldingACommaComesBackSplit)
{
    History().AddHistoryString("ExternalDBNumber", "A,B");
    TMemIniFile settings;
    HistoryShutdown(settings);
    // Entries are joined with plain commas and no quoting, so the next startup can't tell this one
    // entry from two.
    EXPECT_EQ(settings.ReadString("History", "ExternalDBNumber", ""), "A,B");
    HistoryStartup(settings);
    EXPECT_EQ(History().GetHistoryList("ExternalDBNumber"), (QStringList{"A", "B"}));
}

} // namespace
