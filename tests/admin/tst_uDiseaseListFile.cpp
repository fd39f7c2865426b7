/*
 * These tests pin how indented text becomes a tree of items and goes back to text, how items are
 * moved, added and removed, and which list file is picked for a user. Tree checks mainly compare
 * `lines()`, the tab-indented form of the whole tree, so one string list covers names, order and
 * depth together. Reading and editing cases sit in tables run by parameterised suites. The user
 * tests share a fixture that collects stored list names through a hook and swaps the default list,
 * which it must put back afterwards.
 */
#include "admin/uDiseaseListFile.h"
#include "admin/uUserDetails.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A small list in its canonical (tab-indented) lines: two groups, the first two levels deep.
const QStringList kCancers = {QStringLiteral("Cancer"),
                              QStringLiteral("\tBreast"),
                              QStringLiteral("\t\tDuctal"),
                              QStringLiteral("\t\tLobular"),
                              QStringLiteral("\tOvary"),
                              QStringLiteral("\tBowel"),
                              QStringLiteral("Heart"),
                              QStringLiteral("\tCardiomyopathy")};

// Searches from the top down, so of two items with the same text the upper one is returned.
// Callers that dereference the result directly rely on the item being in the list.
TDiseaseListItem *itemNamed(const TDiseaseList &list, const QString &text)
{
    for (TDiseaseListItem *item : list.preOrder())
        if (item->text == text)
            return item;
    return nullptr;
}

// An ASSERT leaves only the function it stands in, and that function must return void. A failed
// open therefore marks the test as failed, but the caller carries on.
void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    // WriteOnly empties an existing file first, which the last test of this file needs when it
    // replaces a list. The data is flushed when `file` goes out of scope, so the caller can read
    // it at once.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(DiseaseListFile, writesTabsAndReadsBackTheSameTree)
{
    const QStringList lines = {QStringLiteral("Zero"),
                               QStringLiteral("\tOne"),
                               QStringLiteral("\t\tTwo"),
                               QStringLiteral("\tOne again")};
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("four.dsl"));
    TDiseaseList list = TDiseaseList::fromLines(lines);
    ASSERT_TRUE(list.write(fileName)) << list.errorString().toStdString();

    // The file is read back raw here rather than through TDiseaseList, so an error shared by
    // writing and reading cannot hide itself.
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QString expected;
    // Each line ends in CR LF, the last one included.
    for (const QString &line : lines)
        expected += line + QStringLiteral("\r\n");
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    // Skips the two-byte mark and compares the UTF-16 code units, two bytes for each: "Zero" with
    // its line end is 6 units, hence 12 bytes. `utf16()` gives them in the machine's own byte
    // order, so the comparison expects a little-endian machine.
    EXPECT_EQ(bytes.mid(2),
              QByteArray(reinterpret_cast<const char *>(expected.utf16()), expected.size() * 2));

    TDiseaseList back;
    ASSERT_TRUE(back.read(fileName));
    EXPECT_EQ(back.lines(), lines);
    // Index 2 in pre-order is "Two", written with two tabs. Depth counts from 0 at the top level.
    EXPECT_EQ(back.preOrder().at(2)->depth(), 2);
}

struct ReadCase
{
    const char *name;
    QByteArray bytes;
    QStringList lines; // canonical lines of the tree read
};

class DiseaseListReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(DiseaseListReading, readsEveryAcceptedFormIntoTheTree)
{
    EXPECT_EQ(TDiseaseList::fromBytes(GetParam().bytes).lines(), GetParam().lines);
}

// Like the expected bytes in the writing test, these units are in memory order, so the mark in
// front fits them on a little-endian machine.
QByteArray utf16le(const QString &text)
{
    return QByteArray("\xFF\xFE", 2)
           + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The UTF-8 mark stands in a literal of its own because the C of "Caf" is a hex digit and would be
// drawn into the escape before it. In the jump row "Deep" has three tabs but follows a line of
// depth 0, so it lands at depth 1, and "Back" with its single tab is its sibling. In the
// blank-lines row a lone LF ends "B" and a lone CR ends "C", so all three kinds of line end count.
const ReadCase kReadCases[] = {
    {"utf16_with_mark",
     utf16le(QStringLiteral("Caf\u00e9\r\n\tN\u00e4vus\r\n")),
     {QStringLiteral("Caf\u00e9"), QStringLiteral("\tN\u00e4vus")}},
    {"utf8_with_mark",
     QByteArray("\xEF\xBB\xBF"
                "Caf\xC3\xA9\r\n\tX\r\n"),
     {QStringLiteral("Caf\u00e9"), QStringLiteral("\tX")}},
    // Without a mark the bytes are Windows-1252, even when they would also be valid UTF-8.
    {"eight_bit_windows_1252",
     QByteArray("Caf\xE9\r\n\t\x80 fund\r\n\tCaf\xC3\xA9\r\n"),
     {QStringLiteral("Caf\u00e9"),
      QStringLiteral("\t\u20ac fund"),
      QStringLiteral("\tCaf\u00c3\u00a9")}},
    {"blank_indented_one_level_per_blank",
     QByteArray("Top\r\n Child\r\n  Grandchild\r\n Child two\r\n"),
     {QStringLiteral("Top"),
      QStringLiteral("\tChild"),
      QStringLiteral("\t\tGrandchild"),
      QStringLiteral("\tChild two")}},
    // Each jump is measured from the line before: the second deep line is the first's child.
    {"depth_jump_becomes_a_child",
     QByteArray("Top\r\n\t\t\tDeep\r\n\t\t\tDeep too\r\n\tBack\r\nNext\r\n"),
     {QStringLiteral("Top"),
      QStringLiteral("\tDeep"),
      QStringLiteral("\t\tDeep too"),
      QStringLiteral("\tBack"),
      QStringLiteral("Next")}},
    {"indented_first_line_is_top_level",
     QByteArray("\t\tFirst\r\n\t\t\tUnder\r\n"),
     {QStringLiteral("First"), QStringLiteral("\tUnder")}},
    {"empty_and_blank_lines_skipped",
     QByteArray("A\r\n\r\n\t \t\r\n\tB\nC\r"),
     {QStringLiteral("A"), QStringLiteral("\tB"), QStringLiteral("C")}},
    {"empty_file", QByteArray(), {}},
};

// The lambda uses the row's name as the test name, so names must be unique within the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files,
                         DiseaseListReading,
                         ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.name); });

enum eEdit { eUp, eDown, eDropOn, eDropAbove, eDropEmpty, eDropElsewhere };

// When `moved` is false, `lines` is not looked at and can stay empty, because the tree must then
// equal the starting list.
struct EditCase
{
    const char *name;
    eEdit edit;
    const char *item;
    const char *target; // drops only
    bool moved;
    QStringList lines; // after the edit
};

class DiseaseListEditing : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(DiseaseListEditing, movesAsTheEditorsRulesSay)
{
    const EditCase &c = GetParam();
    TDiseaseList list = TDiseaseList::fromLines(kCancers);
    TDiseaseListItem *item = itemNamed(list, QLatin1String(c.item));
    // Stops before the dereferences below if a row names an item that is not in the list.
    ASSERT_NE(item, nullptr);
    TDiseaseListItem *target = c.target ? itemNamed(list, QLatin1String(c.target)) : nullptr;
    bool moved = false;
    switch (c.edit) {
    case eUp:
        moved = list.moveUp(*item);
        break;
    case eDown:
        moved = list.moveDown(*item);
        break;
    case eDropOn:
        moved = list.drop(*item, target, TDiseaseList::dpOnItem);
        break;
    case eDropAbove:
        moved = list.drop(*item, target, TDiseaseList::dpAboveItem);
        break;
    // Empty space has no item under it, so nullptr is passed whatever the row gives as target.
    case eDropEmpty:
        moved = list.drop(*item, nullptr, TDiseaseList::dpEmptySpace);
        break;
    case eDropElsewhere:
        moved = list.drop(*item, target, TDiseaseList::dpElsewhere);
        break;
    }
    EXPECT_EQ(moved, c.moved);
    // A refused edit has to leave the whole tree as it was, not merely report false.
    EXPECT_EQ(list.lines(), c.moved ? c.lines : kCancers);
}

// Ovary up and Breast down come to the same list.
const QStringList kOvaryBeforeBreast = {QStringLiteral("Cancer"),
                                        QStringLiteral("\tOvary"),
                                        QStringLiteral("\tBreast"),
                                        QStringLiteral("\t\tDuctal"),
                                        QStringLiteral("\t\tLobular"),
                                        QStringLiteral("\tBowel"),
                                        QStringLiteral("Heart"),
                                        QStringLiteral("\tCardiomyopathy")};

// Up and down stay among the children of one parent: "Bowel" does not go down into "Heart". A drop
// above takes the target's parent, so "Lobular" rises from depth 2 to 1 in front of "Ovary".
// Dropping "Ovary" above "Bowel" counts as moved although the order stays. There "Bowel" slides
// from index 2 to 1 once "Ovary" is taken out, so inserting at the old index 2 would wrongly put
// "Ovary" behind it. Drops into the item's own subtree are refused, since they would cut the
// branch off from the root.
const EditCase kEditCases[] = {
    {"up_first_child_stays", eUp, "Breast", nullptr, false, {}},
    {"up_first_of_tree_stays", eUp, "Cancer", nullptr, false, {}},
    {"up_passes_the_siblings_subtree", eUp, "Ovary", nullptr, true, kOvaryBeforeBreast},
    {"up_top_level_with_subtrees",
     eUp,
     "Heart",
     nullptr,
     true,
     {"Heart",
      "\tCardiomyopathy",
      "Cancer",
      "\tBreast",
      "\t\tDuctal",
      "\t\tLobular",
      "\tOvary",
      "\tBowel"}},
    {"down_last_child_stays", eDown, "Bowel", nullptr, false, {}},
    {"down_last_of_tree_stays", eDown, "Cardiomyopathy", nullptr, false, {}},
    {"down_takes_its_subtree_along", eDown, "Breast", nullptr, true, kOvaryBeforeBreast},
    {"drop_on_item_becomes_last_child",
     eDropOn,
     "Breast",
     "Heart",
     true,
     {"Cancer",
      "\tOvary",
      "\tBowel",
      "Heart",
      "\tCardiomyopathy",
      "\tBreast",
      "\t\tDuctal",
      "\t\tLobular"}},
    {"drop_above_goes_in_front",
     eDropAbove,
     "Lobular",
     "Ovary",
     true,
     {"Cancer",
      "\tBreast",
      "\t\tDuctal",
      "\tLobular",
      "\tOvary",
      "\tBowel",
      "Heart",
      "\tCardiomyopathy"}},
    {"drop_above_the_next_sibling_keeps_the_order", eDropAbove, "Ovary", "Bowel", true, kCancers},
    {"drop_on_empty_space_becomes_last_top_level",
     eDropEmpty,
     "Ductal",
     nullptr,
     true,
     {"Cancer",
      "\tBreast",
      "\t\tLobular",
      "\tOvary",
      "\tBowel",
      "Heart",
      "\tCardiomyopathy",
      "Ductal"}},
    {"drop_elsewhere_moves_nothing", eDropElsewhere, "Ductal", "Heart", false, {}},
    {"drop_on_itself_moves_nothing", eDropOn, "Breast", "Breast", false, {}},
    {"drop_into_own_subtree_moves_nothing", eDropOn, "Cancer", "Ductal", false, {}},
    {"drop_above_own_child_moves_nothing", eDropAbove, "Breast", "Lobular", false, {}},
};

INSTANTIATE_TEST_SUITE_P(Moves,
                         DiseaseListEditing,
                         ::testing::ValuesIn(kEditCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DiseaseListFile, newItemsAndDeletionPickTheNeighbour)
{
    TDiseaseList list;
    // With no item to stand beside, the new one goes to the top level; this is how an empty list
    // gets its first entry.
    TDiseaseListItem *first = list.addSibling(nullptr, QStringLiteral("First"));
    TDiseaseListItem *second = list.addSibling(first, QStringLiteral("Second"));
    TDiseaseListItem *child = list.addFirstChild(*first, QStringLiteral("Child"));
    // Goes in front of "Child", whereas `addSibling` below puts its item directly after the one
    // given.
    list.addFirstChild(*first, QStringLiteral("Earlier child"));
    list.addSibling(child, QStringLiteral("Last child"));
    EXPECT_EQ(list.lines(),
              QStringList({"First", "\tEarlier child", "\tChild", "\tLast child", "Second"}));

    // `remove` answers with the item that takes the removed one's place: the next sibling if there
    // is one, here "Last child".
    EXPECT_EQ(list.remove(*child)->text, QStringLiteral("Last child"));
    // Nothing follows "Last child", so the sibling before it is the answer.
    EXPECT_EQ(list.remove(*itemNamed(list, QStringLiteral("Last child")))->text,
              QStringLiteral("Earlier child"));
    // With no sibling left the parent is the answer. At the top level, below, the last removal has
    // no neighbour at all and gives nullptr.
    EXPECT_EQ(list.remove(*itemNamed(list, QStringLiteral("Earlier child"))), first);
    EXPECT_EQ(list.remove(*first), second);
    EXPECT_EQ(list.remove(*second), nullptr);
    EXPECT_TRUE(list.isEmpty());
}

TEST(DiseaseListFile, blanksInFrontOfANameAreNotWrittenAsIndentation)
{
    TDiseaseList list;
    TDiseaseListItem *group = list.addSibling(nullptr, QStringLiteral("Group"));
    // Reading counts each leading blank or tab as one level, so written unchanged these two would
    // add two levels to the item's own tab. They are therefore left out of the line.
    list.addFirstChild(*group, QStringLiteral(" \tLeading blanks"));
    EXPECT_EQ(list.lines(), QStringList({"Group", "\tLeading blanks"}));
    // The text form has to survive a round trip, or saving and reopening would change the tree.
    EXPECT_EQ(TDiseaseList::fromBytes(list.toBytes()).lines(), list.lines());
    // A null name and one of blanks and tabs alone are both blank; a single other character is
    // enough to make it a name.
    EXPECT_TRUE(TDiseaseList::isBlankName(QString()));
    EXPECT_TRUE(TDiseaseList::isBlankName(QStringLiteral(" \t ")));
    EXPECT_FALSE(TDiseaseList::isBlankName(QStringLiteral(" x")));
}

TEST(DiseaseListFile, aFailedReadOrWriteSaysWhyAndKeepsTheList)
{
    TDiseaseList list = TDiseaseList::fromLines(kCancers);
    EXPECT_FALSE(list.read(QStringLiteral("/nonexistent/none.dsl")));
    EXPECT_FALSE(list.errorString().isEmpty());
    // The tree read earlier must still be there, so a read may replace it only after it has
    // succeeded.
    EXPECT_EQ(list.lines(), kCancers);
    // The folder does not exist, and `write` reports that instead of creating it.
    EXPECT_FALSE(list.write(QStringLiteral("/nonexistent/folder/none.dsl")));
    EXPECT_FALSE(list.errorString().isEmpty());
}

TEST(DiseaseListFile, onlyBareFileNamesNameAList)
{
    // Separators of both kinds are refused on every platform, as is a leading dot, which covers
    // ".." as well as hidden files. A blank inside the name is accepted.
    struct
    {
        const char *name;
        bool bare;
    } const cases[] = {{"Mine.dsl", true},
                       {"My list.dsl", true},
                       {"", false},
                       {"../x.dsl", false},
                       {"sub/x.dsl", false},
                       {"/etc/passwd", false},
                       {"..\\x.dsl", false},
                       {".hidden.dsl", false},
                       {"..", false}};
    for (const auto &c : cases)
        EXPECT_EQ(isBareListName(QString::fromUtf8(c.name)), c.bare) << c.name;
}

// A logged-on user whose disease list is stored through a hook the test reads.
class UserDiseaseList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that could not be made.
        ASSERT_TRUE(fFolder.isValid());
        // Only the list name is recorded. An empty `stored` thus means that nothing was written
        // for the user.
        fHooks.writeDiseaseList = [this](const QString &, const QString &name) { stored << name; };
        // The default outlives the fixture, so it is remembered before being cleared; otherwise
        // one test's setting would reach the next.
        fFormerDefault = defaultDiseaseList();
        setDefaultDiseaseList({});
    }
    void TearDown() override { setDefaultDiseaseList(fFormerDefault); }
    // The name comes in through the log-on row because `setDiseaseList` would store it and would
    // refuse names with a path. Only this way can a test start with a user whose name is already
    // bad and with `stored` still empty.
    TUserDetails userWithList(const QString &name)
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        row.isValid = true;
        row.diseaseList = name;
        TUserDetails user;
        user.fillFromLogOn(row);
        return user;
    }
    QString file(const QString &name) { return fFolder.filePath(name); }
    void touch(const QString &name) { writeBytes(file(name), QByteArray("A\r\n")); }

    QTemporaryDir fFolder;
    QStringList stored;
    TUserTableHooks fHooks;
    // Must stay below `fHooks`: members are built in the order declared and destroyed in reverse,
    // so this one goes before the hooks it was given.
    TScopedInstance<TUserTableHooks> fHooksInPlace{fHooks};
    QString fFormerDefault;
};

TEST_F(UserDiseaseList, theUsersOwnListIsFoundInTheFolder)
{
    touch(QStringLiteral("Mine.dsl"));
    TUserDetails user = userWithList(QStringLiteral("Mine.dsl"));
    // The name already fits, so nothing has to be stored for the user.
    const TDiseaseListLocation found = findUserDiseaseList(user, fFolder.path());
    EXPECT_EQ(found.fileName, file(QStringLiteral("Mine.dsl")));
    EXPECT_FALSE(found.badName);
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(UserDiseaseList, theFallbackListBecomesTheUsersWhenTheirsIsMissing)
{
    touch(QStringLiteral("RidozaRovoVudu.dsl"));
    TUserDetails user = userWithList(QStringLiteral("Gone.dsl"));
    // Without a third argument the fallback is adopted: the user's list name changes and is stored
    // exactly once.
    const TDiseaseListLocation found = findUserDiseaseList(user, fFolder.path());
    EXPECT_EQ(found.fileName, file(QStringLiteral("RidozaRovoVudu.dsl")));
    EXPECT_EQ(user.diseaseList(), QStringLiteral("RidozaRovoVudu.dsl"));
    EXPECT_EQ(stored, QStringList{QStringLiteral("RidozaRovoVudu.dsl")});
}

// Where the user's choice cannot be stored (a check-point holds the database), the fallback is
// found and shown, but the user's list and its row stay as they were.
TEST_F(UserDiseaseList, theFallbackNotAdoptedLeavesTheUsersListAndItsRowAlone)
{
    touch(QStringLiteral("RidozaRovoVudu.dsl"));
    TUserDetails user = userWithList(QStringLiteral("Gone.dsl"));
    // The false turns adoption off; the search itself gives the same file as in the test above.
    const TDiseaseListLocation found = findUserDiseaseList(user, fFolder.path(), false);
    EXPECT_EQ(found.fileName, file(QStringLiteral("RidozaRovoVudu.dsl")));
    EXPECT_EQ(user.diseaseList(), QStringLiteral("Gone.dsl"));
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(UserDiseaseList, anUnsafeNameIsNeverReadAndTheFallbackTakesItsPlace)
{
    // A list beside the folder that "../" would reach.
    QDir(fFolder.path()).mkdir(QStringLiteral("common"));
    touch(QStringLiteral("outside.dsl"));
    const QString common = file(QStringLiteral("common"));
    // This file does exist one level above `common`, so only the check of the name can keep it
    // from being found.
    TUserDetails user = userWithList(QStringLiteral("../outside.dsl"));
    // There is no fallback in the folder yet, so the bad name is reported with an empty file name
    // and nothing is adopted.
    TDiseaseListLocation found = findUserDiseaseList(user, common);
    EXPECT_TRUE(found.badName);
    EXPECT_TRUE(found.fileName.isEmpty());
    EXPECT_TRUE(stored.isEmpty());

    writeBytes(common + QStringLiteral("/RidozaRovoVudu.dsl"), QByteArray("A\r\n"));
    // The same user still holds the bad name. It is reported again although a file is now found,
    // so `badName` does not mean that the search failed.
    found = findUserDiseaseList(user, common);
    EXPECT_TRUE(found.badName);
    EXPECT_EQ(found.fileName, common + QStringLiteral("/RidozaRovoVudu.dsl"));
    EXPECT_EQ(stored, QStringList{QStringLiteral("RidozaRovoVudu.dsl")});
}

TEST_F(UserDiseaseList, aNameThatIsNoBareFileNameNeverBecomesTheUsers)
{
    TUserDetails user = userWithList(QStringLiteral("Mine.dsl"));
    // Refused names are dropped silently: the setter keeps the former name and does not call the
    // hook.
    for (const char *name : {"../x.dsl", "/etc/x.dsl", "sub\\x.dsl", ".x.dsl"})
        user.setDiseaseList(QString::fromUtf8(name));
    EXPECT_EQ(user.diseaseList(), QStringLiteral("Mine.dsl"));
    EXPECT_TRUE(stored.isEmpty());
    // Shows that the hook does answer to an accepted name, so the empty `stored` above is not due
    // to a hook that never fires.
    user.setDiseaseList(QStringLiteral("Yours.dsl"));
    EXPECT_EQ(stored, QStringList{QStringLiteral("Yours.dsl")});
}

TEST_F(UserDiseaseList, theInstallationDefaultGivenAsAFullPathInTheFolderIsUsed)
{
    touch(QStringLiteral("Clinic.dsl"));
    // Unlike a user's own list, the default may be a full path. The user has no list here, so the
    // default is used, and its path does not count as a bad name.
    setDefaultDiseaseList(file(QStringLiteral("Clinic.dsl")));
    TUserDetails user = userWithList(QString());
    const TDiseaseListLocation found = findUserDiseaseList(user, fFolder.path());
    EXPECT_EQ(found.fileName, file(QStringLiteral("Clinic.dsl")));
    EXPECT_FALSE(found.badName);
}

TEST_F(UserDiseaseList, anEmptyFolderFindsNothing)
{
    TUserDetails user = userWithList(QStringLiteral("Mine.dsl"));
    const TDiseaseListLocation found = findUserDiseaseList(user, fFolder.path());
    EXPECT_TRUE(found.fileName.isEmpty());
    // A well-formed name whose file is missing is not a bad one; only the empty file name tells
    // that nothing was found.
    EXPECT_FALSE(found.badName);
    EXPECT_TRUE(diseaseListFiles(fFolder.path()).isEmpty());
}

TEST(DiseaseListFile, theFallbackListIsPutInPlaceOnceAndNeverOverwritten)
{
    QTemporaryDir folder;
    // Neither "new" nor "common" exists yet, so the call has to create both levels.
    const QString common = folder.filePath(QStringLiteral("new/common"));
    ASSERT_TRUE(ensureFallbackDiseaseList(common));
    TDiseaseList list;
    ASSERT_TRUE(list.read(common + QStringLiteral("/RidozaRovoVudu.dsl")));
    // Checks the shape only, at least three groups with none of them empty, so the wording of the
    // supplied list can change without touching this test.
    EXPECT_GE(list.root().children.size(), 3u);
    for (const auto &group : list.root().children)
        EXPECT_FALSE(group->children.empty()) << group->text.toStdString();
    EXPECT_EQ(diseaseListFiles(common), QStringList{QStringLiteral("RidozaRovoVudu.dsl")});

    // Stands for a list the user has altered. The second call must succeed and still leave this
    // single line in place.
    writeBytes(common + QStringLiteral("/RidozaRovoVudu.dsl"), QByteArray("Ours\r\n"));
    ASSERT_TRUE(ensureFallbackDiseaseList(common));
    ASSERT_TRUE(list.read(common + QStringLiteral("/RidozaRovoVudu.dsl")));
    EXPECT_EQ(list.lines(), QStringList{QStringLiteral("Ours")});
}

} // namespace
