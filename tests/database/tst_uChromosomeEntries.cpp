/*
 * Checks the entries of the chromosome list: their order, how they are built and taken apart, and
 * which markers each one selects. The first two tests call the chromosomes functions on plain
 * strings and need no database. The fixture then adds marker sets to a SQLite source, and its
 * tests read the list through the module and the current markers through the source. Some set
 * names occur on more than one chromosome, so these tests depend on an entry such as 17-Panel
 * carrying both parts.
 */
#include "TMarkerSetsFixture.h"
#include "TSQLiteSource.h"
#include "database/uChromosomeEntries.h"

#include <gtest/gtest.h>

// The chromosome list: entries of chromosomes and marker sets, in the order the user looks
// for them, and the set an entry names found by its chromosome as well as its name.

namespace {

// Converts from UTF-8 literals, so that the tables below can be written as short lists of plain
// strings.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result << QString::fromUtf8(item);
    return result;
}

TEST(ChromosomeEntries, sortNaturally)
{
    struct Case
    {
        const char *name;
        QStringList given;
        QStringList sorted;
    };
    // Digits inside a set name also compare by value, so X-Panel 9 comes before X-Panel 10, and
    // letter case is ignored, so X-alpha comes before X-Panel 9. A set keeps the place of its
    // chromosome even when that chromosome is not listed: 5-Panel falls between 3 and 7.
    const Case cases[] = {
        {"numbers by value", list({"10", "2", "1", "22"}), list({"1", "2", "10", "22"})},
        {"X and Y after the numbers, others last",
         list({"Y", "MT", "X", "3", "0"}),
         list({"0", "3", "X", "Y", "MT"})},
        {"sets after their chromosome, by name",
         list({"X-Panel 10", "2-Panel", "X", "X-Panel 9", "2", "10", "X-alpha"}),
         list({"2", "2-Panel", "10", "X", "X-alpha", "X-Panel 9", "X-Panel 10"})},
        {"a set whose chromosome has no markers",
         list({"7", "5-Panel", "3"}),
         list({"3", "5-Panel", "7"})},
    };
    for (const Case &c : cases) {
        // The sort works in place, so it gets a copy of the constant row.
        QStringList entries = c.given;
        chromosomes::sortNaturally(entries);
        EXPECT_EQ(entries, c.sorted) << c.name;
    }
}

TEST(ChromosomeEntries, entriesAndTheirParts)
{
    // Numbers 23 and 24 are written as X and Y in an entry; other chromosomes, 0 among them, and a
    // letter already given stay as they are.
    EXPECT_EQ(chromosomes::setEntry(QStringLiteral("23"), QStringLiteral("Panel")),
              QStringLiteral("X-Panel"));
    EXPECT_EQ(chromosomes::setEntry(QStringLiteral("24"), QStringLiteral("P")),
              QStringLiteral("Y-P"));
    EXPECT_EQ(chromosomes::setEntry(QStringLiteral("7"), QStringLiteral("P")),
              QStringLiteral("7-P"));
    EXPECT_EQ(chromosomes::setEntry(QStringLiteral("X"), QStringLiteral("P")),
              QStringLiteral("X-P"));
    EXPECT_EQ(chromosomes::setEntry(QStringLiteral("0"), QStringLiteral("P")),
              QStringLiteral("0-P"));

    // The set name holds a hyphen itself. Only the first one separates the parts, which gives X
    // and Set-two, not X-Set and two.
    const QString entry = QStringLiteral("X-Set-two");
    EXPECT_TRUE(chromosomes::isSetEntry(entry));
    EXPECT_EQ(chromosomes::chromosomeOf(entry), QStringLiteral("X"));
    EXPECT_EQ(chromosomes::setNameOf(entry), QStringLiteral("Set-two"));
    EXPECT_FALSE(chromosomes::isSetEntry(QStringLiteral("17")));
    // The result has two texts even where number and name agree, so 7 gives 7 twice. A caller can
    // rely on two values for any of these chromosomes.
    EXPECT_EQ(chromosomes::storedChromosomeTexts(QStringLiteral("X")), list({"23", "X"}));
    EXPECT_EQ(chromosomes::storedChromosomeTexts(QStringLiteral("Y")), list({"24", "Y"}));
    EXPECT_EQ(chromosomes::storedChromosomeTexts(QStringLiteral("7")), list({"7", "7"}));
}

class ChromosomeSets : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, so the base has to be called, and before the
        // insert, which needs the database prepared there.
        TSQLiteSourceTest::SetUp();
        QString error;
        ASSERT_TRUE(fixtures::insertMarkerSets(pedigreeDB(), &error)) << error.toStdString();
    }
};

TEST_F(ChromosomeSets, theListNamesXSetsByTheirChromosome)
{
    // The leftover entry shows that getChromosomeList replaces the contents of the list instead of
    // appending to them.
    QStringList entries{QStringLiteral("old")};
    fModule->getChromosomeList(entries);
    // Panel exists on chromosomes 17 and X and so gives two entries, each directly after its own
    // chromosome.
    EXPECT_EQ(entries, list({"0", "2", "2-Linkage", "13", "17", "17-Panel", "X", "X-Panel"}));
}

TEST_F(ChromosomeSets, currentMarkersOfASetAreThoseOfItsChromosome)
{
    struct Case
    {
        const char *entry;
        bool usingSets;
        QStringList names;
        QList<int> ids;
    };
    // Panel exists, but not on chromosome 2, so 2-Panel must give nothing instead of the markers
    // of 17 or X. The rows 17 and 17-Panel give the same markers by the two different ways.
    const Case cases[] = {
        {"17", false, list({"D17S250", "D17S579"}), {601, 611}},
        {"X", false, list({"DXS101", "DXS102"}), {631, 632}},
        {"17-Panel", true, list({"D17S250", "D17S579"}), {601, 611}},
        {"X-Panel", true, list({"DXS101", "DXS102"}), {631, 632}},
        {"2-Panel", true, {}, {}},
        // A name alone (a setting kept from before) still finds its sets.
        {"Linkage", true, list({"D2S123"}), {621}},
    };
    for (const Case &c : cases) {
        // The setting decides whether the entry is read as a chromosome or as a set, so it has to
        // be in place before getCurrentMarkers is called.
        fSettings.setUsingChromosomeSet(c.usingSets);
        // For 2-Panel the expected list is empty, so the old name also proves that the output is
        // cleared when nothing is found.
        QStringList names{QStringLiteral("old")};
        QList<int> ids;
        fSource->getCurrentMarkers(QString::fromUtf8(c.entry), names, &ids);
        EXPECT_EQ(names, c.names) << c.entry;
        EXPECT_EQ(ids, c.ids) << c.entry;
    }
}

} // namespace
