/*
 * Checks how disease colours and patterns are edited, for one family and for the global defaults,
 * against an SQLite test database. Load fills two parallel lists, a test edits changedColours, and
 * saving writes the rows that differ from colours. A recorder turns the statements into short
 * texts, so a test can compare the SQL sent with the stored values and the key. Recording starts
 * after the preparation and Load, which keeps their statements out of the expected lists.
 */
#include "TSQLiteSource.h"
#include "database/uManifestationColours.h"
#include "model/uPedigree.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The blue byte is the highest: 0xFF0000 shows up in the expected statements as 16711680, and
// yellow, red plus green, as 65535.
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kYellow = 0x00FFFF;
// As the fixture stores them: the defaults and the showcase family's own colours.
constexpr TColor kBreastDefault = 255;
// Differs from the family's 32768, whereas breast cancer has 255 both as default and in the
// family. Whether a default replaced a stored family colour therefore shows on ovarian cancer
// alone.
constexpr TColor kOvarianDefault = 65280;
constexpr TColor kBreastFamily = 255;
constexpr TColor kOvarianFamily = 32768;

/**
 * The showcase family with its two diseases in the shared key, in the fixture's database: the
 * ground of the colour editor in both modes. Statements are recorded as their verb and values.
 */
class ManifestationColours : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        fPedigree.setDBPedigreeID(fixtures::kShowcaseID);
        // The tests address the key by position, breast cancer at 0 and ovarian cancer at 1, so
        // the order of these two calls matters.
        Manifestations().addManifestation(
            QStringLiteral("Breast cancer"), kBreastFamily, 1, 501, QString());
        Manifestations().addManifestation(
            QStringLiteral("Ovarian cancer"), kOvarianFamily, 4, 502, QString());
    }

    void record()
    {
        fRecording.emplace([this](const QString &sql, const QVariantList &values) {
            QStringList texts;
            for (const QVariant &value : values)
                texts << value.toString();
            // The first word of the SQL and the bound values make the entry: an UPDATE bound to
            // 255 and 501 becomes "UPDATE 255,501".
            fStatements << sql.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                               + texts.join(QLatin1Char(','));
            // Returning false makes the statement fail. Its entry was added above, so refused
            // statements are counted too, which the tests of failing updates rely on.
            return !fRefuse || !sql.startsWith(QLatin1String(fRefuse));
        });
    }
    /** The showcase family's stored value of the disease ("colour" or "Pattern"); -1 without a
     * row. */
    int family(const char *column, int manifestationID)
    {
        // This read must stay out of the record: patternsAreWrittenAtOnceInEitherMode calls it
        // before it compares fStatements with a single UPDATE.
        const QVariant value =
            scalar(QStringLiteral("SELECT %1 FROM PedigreeManifestations WHERE PedigreeID=%2 AND "
                                  "ManifestationID=%3")
                       .arg(QLatin1String(column))
                       .arg(fixtures::kShowcaseID)
                       .arg(manifestationID));
        return value.isValid() ? value.toInt() : -1;
    }
    int defaultColour(int manifestationID)
    {
        return scalar(QStringLiteral("SELECT Colour FROM Manifestations WHERE ManifestationID=%1")
                          .arg(manifestationID))
            .toInt();
    }
    static TColor keyColour(int index)
    {
        return Manifestations().getManifestation(index)->colour();
    }

    TPedigree fPedigree;
    QStringList fStatements;
    // Start of the SQL to refuse; null refuses nothing. It is read at each statement, so it may be
    // set before or after record().
    const char *fRefuse = nullptr;
};

const QString kShowcase = QString::number(fixtures::kShowcaseID);

enum eReadOnly { roNone, roOpenedReadOnly, roReadingUser };

struct TPedigreeCloseCase
{
    const char *name;
    bool withoutOvarianRow;
    eReadOnly readOnly;
    std::vector<std::pair<int, TColor>> edits; // row, colour; a later edit of a row replaces it
    QStringList statements;
    int breastStored; // the family's stored colours afterwards; -1: no row
    int ovarianStored;
};

// The lookup before an UPDATE binds the disease first and the family second. The SELECT before an
// INSERT binds them the other way round, which tells the two apart in the expected lists.
const QString kFindBreast = QStringLiteral("SELECT 501,") + kShowcase;
const QString kFindOvarian = QStringLiteral("SELECT 502,") + kShowcase;

// In aMissingRowIsAdded the lookup of 502 finds nothing, so a second SELECT and an INSERT follow,
// with 16711680 for blue and 4, the pattern SetUp gave the disease in the key. An unchanged row
// does not even cause a lookup: onlyTheChangedRowIsWritten lists nothing for 501.
const TPedigreeCloseCase kPedigreeCloseCases[] = {
    {"nothingChanged", false, roNone, {}, {}, kBreastFamily, kOvarianFamily},
    {"aRowSetBackIsNotWritten",
     false,
     roNone,
     {{1, kBlue}, {1, kOvarianFamily}},
     {},
     kBreastFamily,
     kOvarianFamily},
    {"onlyTheChangedRowIsWritten",
     false,
     roNone,
     {{1, kBlue}},
     {kFindOvarian, QStringLiteral("UPDATE 16711680,502,") + kShowcase},
     kBreastFamily,
     kBlue},
    {"aMissingRowIsAdded",
     true,
     roNone,
     {{0, kYellow}, {1, kBlue}},
     {kFindBreast,
      QStringLiteral("UPDATE 65535,501,") + kShowcase,
      kFindOvarian,
      QStringLiteral("SELECT ") + kShowcase + QStringLiteral(",502"),
      QStringLiteral("INSERT ") + kShowcase + QStringLiteral(",502,16711680,4")},
     kYellow,
     kBlue},
    {"aFamilyOpenedReadOnlyWritesNothing",
     true,
     roOpenedReadOnly,
     {{0, kYellow}, {1, kBlue}},
     {},
     kBreastFamily,
     -1},
    {"aReadingUserWritesNothing",
     false,
     roReadingUser,
     {{0, kYellow}},
     {},
     kBreastFamily,
     kOvarianFamily},
};

class PedigreeModeClose : public ManifestationColours,
                          public ::testing::WithParamInterface<TPedigreeCloseCase>
{
};

TEST_P(PedigreeModeClose, writesTheChangedRowsOfAWritableFamilyOnly)
{
    const TPedigreeCloseCase &c = GetParam();
    // The row goes before Load, yet both diseases are still expected in the lists: pedigree mode
    // takes them from the key, not from the family's stored rows.
    if (c.withoutOvarianRow)
        exec(QStringLiteral("DELETE FROM PedigreeManifestations WHERE ManifestationID=502"));
    if (c.readOnly == roOpenedReadOnly)
        fPedigree.setIsReadOnlyPedigree(true);
    if (c.readOnly == roReadingUser)
        logOnReadOnly();
    TManifestationColours colours(Manifestations(), &fModule->PedigreeDBConnection);
    ASSERT_TRUE(colours.Load(true));
    EXPECT_EQ(colours.descriptions,
              QStringList({QStringLiteral("Breast cancer"), QStringLiteral("Ovarian cancer")}));
    EXPECT_EQ(colours.DBIDs, (std::vector<int>{501, 502}));
    EXPECT_EQ(colours.changedColours, colours.colours);
    EXPECT_EQ(colours.numColours, 0);
    // Edits apply in order, so after {1, kBlue}, {1, kOvarianFamily} row 1 is back at its loaded
    // 32768 and no statement is expected.
    std::vector<TColor> expected = colours.colours;
    for (const auto &[row, colour] : c.edits) {
        colours.changedColours[std::size_t(row)] = colour;
        expected[std::size_t(row)] = colour;
    }

    record();
    colours.saveChangedColours(&fPedigree, fSource.get());

    EXPECT_EQ(fStatements, c.statements);
    // The drawing takes the colours whether or not they could be stored.
    EXPECT_EQ(keyColour(0), expected[0]);
    EXPECT_EQ(keyColour(1), expected[1]);
    EXPECT_EQ(family("colour", 501), c.breastStored);
    EXPECT_EQ(family("colour", 502), c.ovarianStored);
    EXPECT_TRUE(ui().messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         PedigreeModeClose,
                         ::testing::ValuesIn(kPedigreeCloseCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ManifestationColours, aFailingRowIsReportedAndTheNextIsStillWritten)
{
    TManifestationColours colours(Manifestations(), &fModule->PedigreeDBConnection);
    ASSERT_TRUE(colours.Load(true));
    colours.changedColours = {kYellow, kBlue};
    fRefuse = "UPDATE";
    record();
    // The first row's update fails; the second is refused too, and each is reported.
    ui().answerMessage(mrOk);
    // One answer for each expected report, queued before the call that raises them.
    ui().answerMessage(mrOk);
    colours.saveChangedColours(&fPedigree, fSource.get());
    EXPECT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(fStatements.filter(QStringLiteral("UPDATE")).size(), 2);
    EXPECT_EQ(keyColour(0), kYellow);
}

TEST_F(ManifestationColours, globalModeLoadsByNameAndWritesChangedColoursByName)
{
    // A second row of the same name takes the colour with the first.
    exec(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name, Colour, Pattern) "
                        "VALUES (503, 'Breast cancer', 7, 2)"));
    TManifestationColours colours(Manifestations(), &fModule->PedigreeDBConnection);
    ASSERT_TRUE(colours.Load(false));
    ASSERT_EQ(colours.numColours, 3);
    EXPECT_EQ(colours.descriptions[2], QStringLiteral("Ovarian cancer"));
    EXPECT_EQ(colours.DBIDs[2], 502);
    EXPECT_EQ(colours.colours[2], kOvarianDefault);
    EXPECT_EQ(colours.changedColours, colours.colours);

    // Rows 501 and 503 share a name and the update is keyed by name, so one statement turns both
    // blue, although just one of the two list entries was edited.
    colours.changedColours[0] = kBlue;
    colours.changedColours[2] = kYellow;
    colours.changedColours[2] = kOvarianDefault; // set back
    record();
    colours.saveChangedColours(nullptr, nullptr);
    EXPECT_EQ(fStatements, QStringList{QStringLiteral("UPDATE 16711680,Breast cancer")});
    EXPECT_EQ(defaultColour(501), kBlue);
    EXPECT_EQ(defaultColour(503), kBlue);
    EXPECT_EQ(defaultColour(502), kOvarianDefault);
    // The families keep their own colours.
    EXPECT_EQ(family("colour", 501), kBreastFamily);
}

TEST_F(ManifestationColours, globalDefaultsGiveEveryFamilyTheColoursAsLoaded)
{
    // 99 is neither the default nor the showcase family's colour, so finding 65280 there later
    // proves that the update reached a second family.
    exec(QStringLiteral("INSERT INTO PedigreeManifestations (PedigreeID, ManifestationID, colour, "
                        "Pattern) VALUES (%1, 502, 99, 1)")
             .arg(fixtures::kNumbersID));
    TManifestationColours colours(Manifestations(), &fModule->PedigreeDBConnection);
    ASSERT_TRUE(colours.Load(false));
    colours.changedColours[1] = kBlue; // an edit in the list is not a default
    record();
    // Writes from colours, not changedColours: 502 goes out as 65280 despite the blue edit. The
    // statements bind no family, so one UPDATE per disease covers the rows of all families.
    EXPECT_TRUE(colours.setAllColours());
    EXPECT_EQ(fStatements,
              (QStringList{QStringLiteral("UPDATE 255,501"), QStringLiteral("UPDATE 65280,502")}));
    EXPECT_EQ(family("colour", 502), kOvarianDefault);
    EXPECT_EQ(scalar(QStringLiteral("SELECT colour FROM PedigreeManifestations WHERE "
                                    "PedigreeID=%1")
                         .arg(fixtures::kNumbersID))
                  .toInt(),
              kOvarianDefault);
    // The edit stays in the list until it is saved or discarded.
    EXPECT_EQ(colours.changedColours[1], kBlue);
}

TEST_F(ManifestationColours, pedigreeDefaultsSetTheKeyAndWriteOnlyAWritableFamily)
{
    // The read-only pass has to come first: it expects 32768 to be stored still, and the writable
    // pass replaces that with 65280.
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        fPedigree.setIsReadOnlyPedigree(readOnly);
        fStatements.clear();
        Manifestations().getManifestation(0)->setColour(kBlue);
        Manifestations().getManifestation(1)->setColour(kYellow);
        TManifestationColours colours(Manifestations(), &fModule->PedigreeDBConnection);
        record();
        EXPECT_TRUE(colours.setPedigreeColoursToDefault(fPedigree, fSource.get()));
        EXPECT_EQ(keyColour(0), kBreastDefault);
        EXPECT_EQ(keyColour(1), kOvarianDefault);
        EXPECT_EQ(fStatements.filter(QStringLiteral("UPDATE")).size(), readOnly ? 0 : 2);
        EXPECT_EQ(family("colour", 502), readOnly ? kOvarianFamily : kOvarianDefault);
    }
}

TEST_F(ManifestationColours, aFailingPedigreeDefaultIsReportedAndEndsTheOperation)
{
    Manifestations().getManifestation(0)->setColour(kBlue);
    Manifestations().getManifestation(1)->setColour(kYellow);
    TManifestationColours colours(Manifestations(), &fModule->PedigreeDBConnection);
    fRefuse = "UPDATE";
    record();
    ui().answerMessage(mrOk);
    // saveChangedColours goes on after a failed row; this stops at the first failure and returns
    // false. One queued answer is therefore enough, and ovarian cancer keeps its yellow in the
    // key.
    EXPECT_FALSE(colours.setPedigreeColoursToDefault(fPedigree, fSource.get()));
    EXPECT_EQ(ui().messages.size(), 1u);
    // The second disease was not reached.
    EXPECT_EQ(fStatements.filter(QStringLiteral("502")).size(), 0);
    EXPECT_EQ(keyColour(1), kYellow);
}

TEST_F(ManifestationColours, patternsAreWrittenAtOnceInEitherMode)
{
    record();
    // The 1 is the disease's position in the key, not its id. Unlike saving a colour, this sends
    // its UPDATE without a lookup first.
    EXPECT_TRUE(manifestationPatterns::setPedigreePattern(
        Manifestations(), 1, 7, fPedigree, fSource.get()));
    EXPECT_EQ(Manifestations().getManifestation(1)->pattern(), 7);
    EXPECT_EQ(family("Pattern", 502), 7);
    EXPECT_EQ(fStatements, QStringList{QStringLiteral("UPDATE 7,502,") + kShowcase});

    // A family opened read only takes the pattern in its drawing only.
    fStatements.clear();
    fPedigree.setIsReadOnlyPedigree(true);
    EXPECT_TRUE(manifestationPatterns::setPedigreePattern(
        Manifestations(), 0, 9, fPedigree, fSource.get()));
    EXPECT_EQ(Manifestations().getManifestation(0)->pattern(), 9);
    EXPECT_EQ(family("Pattern", 501), 0);
    EXPECT_TRUE(fStatements.isEmpty());

    // Here the disease is given by its id, 502. No pedigree is passed, so the read-only flag set
    // above plays no part.
    EXPECT_TRUE(manifestationPatterns::setGlobalPattern(fModule->PedigreeDBConnection, 502, 10));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Pattern FROM Manifestations WHERE ManifestationID=502"))
                  .toInt(),
              10);

    const auto rows = manifestationPatterns::globalRows(fModule->PedigreeDBConnection);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(1).name, QStringLiteral("Ovarian cancer"));
    EXPECT_EQ(rows->at(1).pattern, 10);
    EXPECT_EQ(rows->at(1).id, 502);
    // These rows come from the key, hence 9 for breast cancer although its stored pattern stayed
    // 0.
    const auto key = manifestationPatterns::pedigreeRows(Manifestations());
    ASSERT_EQ(key.size(), 2u);
    EXPECT_EQ(key[0].pattern, 9);
    EXPECT_EQ(key[0].id, 501);
}

} // namespace
