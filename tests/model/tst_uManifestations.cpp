#include "TRecordingCanvas.h"
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"
#include "model/uDiseaseTable.h"
#include "model/uManifestations.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Gives each test a reset key, a drawing origin of 0, 0, and its own settings and writer.
// Resetting before as well as after means that a test does not depend on what ran earlier in the
// process.
class ManifestationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetManifestationState();
        setDrawingOrigin(0, 0);
    }
    void TearDown() override
    {
        resetManifestationState();
        setDrawingOrigin(0, 0);
    }

    TManifestations &key() { return Manifestations(); }

    TViewAttributes fSettings{nullptr};
    // Puts fSettings where the key looks for its settings, so tests change them directly on that
    // member. It is declared after fSettings and is therefore destroyed first, while the object it
    // refers to still exists.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    // Tests do not hand this to the key, yet the key's saves are recorded here. Its hooks let a
    // test choose the next id, make a call fail or fill in codes.
    TRecordingWriter fWriter;
};

// A table of diseases held in memory; a failing table answers failures, as a table that has
// reported its error does.
class TDiseaseList final : public IDiseaseTable
{
public:
    void add(int id, const QString &name, int colour, const QString &icd10)
    {
        fRows.push_back({{name, id, colour}, icd10});
    }
    // The code is noted before anything else, so even a failing look-up shows up in codesAsked.
    // The first matching row wins. With no match the disease stays unset and failed stays false,
    // which keeps "not found" apart from "could not look".
    TLookUp findByICD10(const QString &code) override
    {
        codesAsked << code;
        TLookUp found;
        found.failed = failing;
        for (const auto &[disease, icd10] : fRows)
            if (!failing && icd10 == code) {
                found.disease = disease;
                break;
            }
        return found;
    }
    std::optional<std::vector<TStoredDisease>> diseasesByName() override
    {
        // No value means the read failed; an empty vector would mean a table without diseases.
        if (failing)
            return std::nullopt;
        std::vector<TStoredDisease> diseases;
        for (const auto &row : fRows)
            diseases.push_back(row.first);
        return diseases;
    }

    bool failing = false;
    QStringList codesAsked;

private:
    std::vector<std::pair<TStoredDisease, QString>> fRows;
};

TEST_F(ManifestationsTest, DiseasesWithoutColourTakeTheDefaultColoursInTurn)
{
    // A colour of -1 asks for a default, and the ids from 100 upwards keep the writer out of it.
    // There are 32 defaults, so the disease at position 32 gets the first colour again.
    for (int i = 0; i < 33; ++i)
        key().addManifestation(QStringLiteral("d%1").arg(i), -1, 1, 100 + i, QString());
    EXPECT_EQ(key().getManifestation(0)->colour(), 16776960);
    EXPECT_EQ(key().getManifestation(1)->colour(), 16711680);
    EXPECT_EQ(key().getManifestation(2)->colour(), 15793151);
    EXPECT_EQ(key().getManifestation(31)->colour(), 0);
    EXPECT_EQ(key().getManifestation(32)->colour(), 16776960);
    // The counter starts at -1 and moves on before each use: the first disease takes place 0, the
    // 32nd takes place 31, and the 33rd wraps to 0.
    EXPECT_EQ(defaultColourCounter(), 0);
    // The list grew past its first room for 15 and 20.
    EXPECT_EQ(key().numManifestations(), 33);

    key().addManifestation(QStringLiteral("given"), 4242, 1, 200, QString());
    EXPECT_EQ(key().getManifestation(33)->colour(), 4242);
    EXPECT_EQ(defaultColourCounter(), 0) << "a given colour takes no default";
}

TEST_F(ManifestationsTest, DiseasesWithoutPatternGetTenUntilMadeDistinct)
{
    // Pattern 0 means none was given, and 10 is filled in for it. The counter does not advance, so
    // two such diseases share the pattern until they are made distinct.
    key().addManifestation(QStringLiteral("a"), 1, 0, 1, QString());
    key().addManifestation(QStringLiteral("b"), 1, 0, 2, QString());
    key().addManifestation(QStringLiteral("c"), 1, 7, 3, QString());
    EXPECT_EQ(key().getManifestation(0)->pattern(), 10);
    EXPECT_EQ(key().getManifestation(1)->pattern(), 10);
    EXPECT_EQ(key().getManifestation(2)->pattern(), 7);
    EXPECT_EQ(defaultPatternCounter(), 10);

    // Numbering goes by position plus one and replaces given patterns too: the third disease loses
    // its 7 for a 3.
    key().checkPatternsDistinct();
    EXPECT_EQ(key().getManifestation(0)->pattern(), 1);
    EXPECT_EQ(key().getManifestation(1)->pattern(), 2);
    EXPECT_EQ(key().getManifestation(2)->pattern(), 3);
}

TEST_F(ManifestationsTest, DistinctPatternsReachPositionTenOnly)
{
    for (int i = 0; i < 13; ++i)
        key().addManifestation(QStringLiteral("d%1").arg(i), 1, 5, 1 + i, QString());
    key().checkPatternsDistinct();
    // Position 10 is the last to be renumbered, to 11. Later diseases keep the pattern they had,
    // here 5.
    EXPECT_EQ(key().getManifestation(10)->pattern(), 11);
    EXPECT_EQ(key().getManifestation(11)->pattern(), 5);
    EXPECT_EQ(key().getManifestation(12)->pattern(), 5);
}

TEST_F(ManifestationsTest, DefinedPatternsAreKept)
{
    key().addManifestation(QStringLiteral("a"), 1, 4, 1, QString());
    // Either of the two flags is enough to leave patterns alone. Each is tried by itself; without
    // one, the 4 would become 1.
    fSettings.setUseDefinedPatterns(true);
    key().checkPatternsDistinct();
    EXPECT_EQ(key().getManifestation(0)->pattern(), 4);
    fSettings.setUseDefinedPatterns(false);
    fSettings.setUseLocalDefinedPatterns(true);
    key().checkPatternsDistinct();
    EXPECT_EQ(key().getManifestation(0)->pattern(), 4);
}

TEST_F(ManifestationsTest, NewDiseaseWithoutIdIsSavedAtOnceFromItsPlace)
{
    fWriter.nextManifestationID = 77;
    QString seen;
    // The hook runs during the save and looks the disease up by the index it was given. The new
    // disease must therefore already be in the list when the writer is called. Returning false
    // lets the save succeed.
    fWriter.failWhen = [&seen](const TWriterCall &call) {
        if (const TManifestation *m = Manifestations().getManifestation(call.index))
            seen = m->description();
        return false;
    };
    key().addManifestation(QStringLiteral("Known"), 1, 1, 5, QString());
    key().addManifestation(QStringLiteral("New"), 1, 1, -1, QString());

    // Only "New" came with id -1; "Known" has id 5 and causes no save. The assertion must hold
    // before front() is used below.
    ASSERT_EQ(fWriter.count(QStringLiteral("savePedigreeManifestation")), 1);
    const TWriterCall call = fWriter.callsTo(QStringLiteral("savePedigreeManifestation")).front();
    EXPECT_EQ(call.index, 1);
    EXPECT_FALSE(call.withOutList);
    EXPECT_EQ(seen, QStringLiteral("New"));
    // The id handed out by the writer ends up on the disease.
    EXPECT_EQ(key().getManifestation(1)->DBID(), 77);
}

TEST_F(ManifestationsTest, FailedSaveOfANewDiseaseAddsNothing)
{
    fWriter.failWhen = [](const TWriterCall &) { return true; };
    // At the moment of saving the disease is already in the list, so a failure has to take it out
    // again before the error reaches the caller. The list is then empty and the key stays hidden.
    EXPECT_ANY_THROW(key().addManifestation(QStringLiteral("New"), 1, 1, -1, QString()));
    EXPECT_EQ(key().numManifestations(), 0);
    EXPECT_EQ(key().getManifestation(0), nullptr);
    EXPECT_FALSE(key().getIsVisible());
}

TEST_F(ManifestationsTest, DefaultColourListWinsCaseInsensitivelyAndKeepsFirstValues)
{
    TDiseaseList db;
    db.add(11, QStringLiteral("Cystic fibrosis"), 255, QString());
    db.add(12, QStringLiteral("Huntington"), 65280, QString());
    key().setDefColourList(db);

    // A second read adds new names only: the lists are never emptied, first values stay.
    TDiseaseList other;
    // The name differs from the first list's only in case, so it counts as known and its id 99 and
    // colour 1 are dropped. Marfan is new and is taken in.
    other.add(99, QStringLiteral("CYSTIC FIBROSIS"), 1, QString());
    other.add(13, QStringLiteral("Marfan"), 128, QString());
    key().setDefColourList(other);

    // Three mixes of given and missing values. The listed colour 255 beats the given 4242, and an
    // id of -1 is filled from the list. Huntington takes its colour from the list but keeps its
    // own id 50.
    key().addManifestation(QStringLiteral("cystic FIBROSIS"), 4242, 1, -1, QString());
    key().addManifestation(QStringLiteral("Huntington"), -1, 1, 50, QString());
    key().addManifestation(QStringLiteral("Marfan"), -1, 1, -1, QString());

    EXPECT_EQ(key().getManifestation(0)->colour(), 255);
    EXPECT_EQ(key().getManifestation(0)->DBID(), 11);
    EXPECT_EQ(key().getManifestation(1)->colour(), 65280);
    EXPECT_EQ(key().getManifestation(1)->DBID(), 50) << "a given id is kept";
    EXPECT_EQ(key().getManifestation(2)->DBID(), 13);
    // Ids found in the list make a save needless, and colours found there leave the default
    // counter at its starting -1.
    EXPECT_EQ(fWriter.count(QStringLiteral("savePedigreeManifestation")), 0);
    EXPECT_EQ(defaultColourCounter(), -1);
}

TEST_F(ManifestationsTest, FailingDefaultColourReadChangesNothing)
{
    // The table reports its own failure (see the database's disease table).
    TDiseaseList db;
    db.add(11, QStringLiteral("anything"), 255, QString());
    db.failing = true;
    // The failed read is passed over without a message from the key, and no part of the table
    // enters the default colours.
    key().setDefColourList(db);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_FALSE(key().defaultColour(QStringLiteral("anything")).has_value());
}

// A code text and the five values expected from it. Pairs are written as [value|kind], and a kind
// with no pair leaves its value empty.
struct TCodesCase
{
    const char *name;
    const char *codes;
    const char *icd10;
    const char *omim;
    const char *snomed;
    const char *other;
    const char *otherName;
};

void PrintTo(const TCodesCase &c, std::ostream *os)
{
    *os << c.name;
}

// Codes are read by a single disease object, so this fixture resets the shared state but sets up
// no settings or writer.
class CodesTest : public ::testing::TestWithParam<TCodesCase>
{
protected:
    void SetUp() override { resetManifestationState(); }
    void TearDown() override { resetManifestationState(); }
};

TEST_P(CodesTest, BracketedPairsSetTheirCodes)
{
    const TCodesCase &c = GetParam();
    TManifestation m;
    m.initialise(QStringLiteral("x"), 1, 1, 1, QString::fromUtf8(c.codes));
    EXPECT_EQ(m.ICD10Code(), QString::fromUtf8(c.icd10));
    EXPECT_EQ(m.McKusickCode(), QString::fromUtf8(c.omim));
    EXPECT_EQ(m.SNOMEDCode(), QString::fromUtf8(c.snomed));
    EXPECT_EQ(m.OtherCode(), QString::fromUtf8(c.other));
    EXPECT_EQ(m.OtherCodeName(), QString::fromUtf8(c.otherName));
}

// In the first case "[Q61.3|ICD10]" sets the ICD10 code and "[173900|OMIM]" the McKusick code. An
// unknown kind is passed over without stopping the pairs after it, while a pair lacking its
// closing bracket sets nothing.
const TCodesCase kCodesCases[] = {
    {"Icd10ThenOmim", "[Q61.3|ICD10][173900|OMIM]", "Q61.3", "173900", "", "", ""},
    {"UnknownKindSkipped", "[zz|FOO][123|SNOMED]", "", "", "123", "", ""},
    {"OtherCodeAndSystem", "[42|OtherNum][Orpha|OtherSys]", "", "", "", "42", "Orpha"},
    {"TextAroundPairs", "see [E84|ICD10] and more", "E84", "", "", "", ""},
    {"KindIsCaseSensitive", "[E84|icd10]", "", "", "", "", ""},
    {"UnclosedPairIgnored", "[E84|ICD10", "", "", "", "", ""},
    {"Empty", "", "", "", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Manifestations, CodesTest, ::testing::ValuesIn(kCodesCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ManifestationTags, AddedOnceRemovedWhenPresentAndCopiedExactly)
{
    TManifestation m;
    m.addTag(304);
    m.addTag(7);
    // Adding 304 again changes neither the count nor the order, so 7 stays at position 1.
    m.addTag(304);
    EXPECT_EQ(m.numTags(), 2);
    EXPECT_EQ(m.tagInList(7), 1);
    EXPECT_EQ(m.tagInList(8), -1);
    EXPECT_EQ(m.getTag(0), 304);
    EXPECT_EQ(m.getTag(2), -1);
    EXPECT_EQ(m.getTag(-1), -1);

    TManifestation other;
    other.addTag(99);
    // The copy goes from m into the argument, replacing what was there: the 99 is gone afterwards.
    m.assignTags(other);
    EXPECT_EQ(other.numTags(), 2);
    EXPECT_EQ(other.tagInList(99), -1);
    EXPECT_EQ(other.getTag(1), 7);

    // Removing a tag that is absent does nothing. Removing 304 closes the gap, so 7 moves from
    // position 1 to 0.
    m.removeTag(8);
    m.removeTag(304);
    EXPECT_EQ(m.numTags(), 1);
    EXPECT_EQ(m.getTag(0), 7);
    m.removeAllTags();
    EXPECT_EQ(m.numTags(), 0);
    EXPECT_EQ(other.numTags(), 2) << "copies stay apart";
}

TEST_F(ManifestationsTest, CodesAreReadForEveryDiseaseThroughTheWriter)
{
    key().addManifestation(QStringLiteral("a"), 1, 1, 1, QString());
    key().addManifestation(QStringLiteral("b"), 1, 1, 2, QString());
    // The writer's hook stands in for the stored codes and builds each one from the disease's id,
    // so "C2" on the second disease shows that the right object was passed.
    fWriter.manifestationCodes = [](TManifestation &m) {
        m.setICD10Code(QStringLiteral("C") + QString::number(m.DBID()));
    };
    key().getCodes();
    EXPECT_EQ(fWriter.count(QStringLiteral("getManifestationCodes")), 2);
    EXPECT_EQ(key().getManifestation(1)->ICD10Code(), QStringLiteral("C2"));
}

TEST_F(ManifestationsTest, FindByNameCutsToSeventyTwoCharacters)
{
    // 72 letters "a" and 8 letters "b" make 80 characters, and the cut falls exactly between them.
    const QString longName = QString(72, QLatin1Char('a')) + QStringLiteral("bbbbbbbb");
    QString name = longName;
    EXPECT_EQ(key().findByName(name, 1, 1, false, 1, QString()), -1);
    // The name is passed by reference and comes back shortened, even when nothing is found or
    // added.
    EXPECT_EQ(name, QString(72, QLatin1Char('a')));

    name = longName;
    EXPECT_EQ(key().findByName(name, 1, 1, true, 1, QStringLiteral("[X1|ICD10]")), 0);
    EXPECT_EQ(key().getManifestation(0)->description(), QString(72, QLatin1Char('a')));
    EXPECT_EQ(key().getManifestation(0)->ICD10Code(), QStringLiteral("X1"));

    // The full name finds the shortened entry because the cut comes before the comparison.
    // Comparing first would add the disease a second time.
    QString again = longName;
    EXPECT_EQ(key().findByName(again, 1, 1, true, 1, QString()), 0);
    EXPECT_EQ(key().numManifestations(), 1);
}

TEST_F(ManifestationsTest, FindByIdAndByBeginning)
{
    key().addManifestation(QStringLiteral("Breast cancer"), 1, 1, 10, QString());
    key().addManifestation(QStringLiteral("Bowel cancer"), 1, 1, 20, QString());
    // A known id decides alone and the name is not looked at. An unknown id adds a disease under
    // that name, but only when the last argument allows it.
    EXPECT_EQ(key().findByDBID(20, QStringLiteral("ignored"), 1, 1, false), 1);
    EXPECT_EQ(key().findByDBID(30, QStringLiteral("Ovarian"), 1, 1, false), -1);
    EXPECT_EQ(key().findByDBID(30, QStringLiteral("Ovarian"), 1, 1, true), 2);
    EXPECT_EQ(key().getManifestation(2)->DBID(), 30);
    EXPECT_EQ(key().getManifestation(2)->description(), QStringLiteral("Ovarian"));

    // Matching is by the beginning of the name and is case-sensitive; text further inside the name
    // does not count.
    EXPECT_EQ(key().findManifestationTruncated(QStringLiteral("Bo")), 1);
    EXPECT_EQ(key().findManifestationTruncated(QStringLiteral("bo")), -1);
    EXPECT_EQ(key().findManifestationTruncated(QStringLiteral("cancer")), -1);
}

TEST_F(ManifestationsTest, Icd10LookUpAddsFromTheDatabase)
{
    TDiseaseList db;
    db.add(31, QStringLiteral("Polycystic kidney"), 255, QStringLiteral("Q61.3"));
    key().setDiseaseTable(&db);

    // Without leave to add, an unlisted code gives -1 and the table is not even asked, as the
    // record of codes further down shows.
    EXPECT_EQ(key().findBy_ICD10(QStringLiteral("Q61.3"), QString(), 1, 1, false), -1);
    EXPECT_EQ(key().numManifestations(), 0);

    // The table's name and id are used for the new disease in preference to the "n" passed in.
    EXPECT_EQ(key().findBy_ICD10(QStringLiteral("Q61.3"), QStringLiteral("n"), 1, 1, true), 0);
    const TManifestation *m = key().getManifestation(0);
    EXPECT_EQ(m->description(), QStringLiteral("Polycystic kidney"));
    EXPECT_EQ(m->DBID(), 31);
    EXPECT_EQ(m->ICD10Code(), QStringLiteral("Q61.3"));

    // Found in the list now, without another row added.
    EXPECT_EQ(key().findBy_ICD10(QStringLiteral("Q61.3"), QString(), 1, 1, true), 0);
    EXPECT_EQ(key().numManifestations(), 1);
    // Three searches led to one question: the first was not allowed to add, and the third was
    // answered from the list.
    EXPECT_EQ(db.codesAsked, QStringList{QStringLiteral("Q61.3")});

    // Without a table nothing is looked up.
    key().setDiseaseTable(nullptr);
    EXPECT_EQ(key().findBy_ICD10(QStringLiteral("Q61.4"), QString(), 1, 1, true), -1);
    EXPECT_EQ(key().numManifestations(), 1);
}

TEST_F(ManifestationsTest, Icd10LookUpPassesTheCodeAsItIsAndSaysWhenNotFound)
{
    TDiseaseList db;
    db.add(31, QStringLiteral("Polycystic kidney"), 255, QStringLiteral("Q61.3"));
    key().setDiseaseTable(&db);
    // Queues the answer for the one message the search is expected to show.
    scriptedPresenter().answerMessage(mrOk);

    // Quotes in the code must arrive at the table and in the message unchanged, with no escaping
    // or trimming by the key.
    const QString hostile = QStringLiteral("x' OR '1'='1");
    EXPECT_EQ(key().findBy_ICD10(hostile, QString(), 1, 1, true), -1);
    EXPECT_EQ(db.codesAsked, QStringList{hostile});
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages.front();
    EXPECT_EQ(message.title, QStringLiteral("Manifestation search"));
    EXPECT_EQ(message.instruction,
              QStringLiteral("ICD10 code ") + hostile
                  + QStringLiteral(" was not found in the database"));
    EXPECT_EQ(message.content, QStringLiteral("Sorry"));
    EXPECT_EQ(key().numManifestations(), 0);
}

TEST_F(ManifestationsTest, Icd10LookUpThatFailsAddsNothingAndSaysNoMore)
{
    // The table reports its own failure (see the database's disease table).
    TDiseaseList db;
    db.add(31, QStringLiteral("Polycystic kidney"), 255, QStringLiteral("Q61.3"));
    // The row does match, so only the failure flag keeps it from being found. The key must read
    // that flag as different from "not found", or it would show its own message on top.
    db.failing = true;
    key().setDiseaseTable(&db);
    EXPECT_EQ(key().findBy_ICD10(QStringLiteral("Q61.3"), QString(), 1, 1, true), -1);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_EQ(key().numManifestations(), 0);
}

TEST_F(ManifestationsTest, RemovingHidesAndKeepsPositions)
{
    for (const char *name : {"a", "b", "c"})
        key().addManifestation(QString::fromLatin1(name), 1, 1, 1, QString());
    // Removal only hides the disease. Later ones keep their positions, so "c" is still found at 2.
    // The calls with 3 and -1 are outside the list and change nothing.
    key().removeManifestation(1);
    key().removeManifestation(3);
    key().removeManifestation(-1);
    EXPECT_EQ(key().numManifestations(), 3);
    EXPECT_FALSE(key().getManifestation(1)->isVisible());
    EXPECT_TRUE(key().getManifestation(0)->isVisible());
    QString c = QStringLiteral("c");
    EXPECT_EQ(key().findByName(c, 1, 1, false, 1, QString()), 2);
    EXPECT_EQ(key().getManifestation(3), nullptr);
    EXPECT_EQ(key().getManifestation(-1), nullptr);
    EXPECT_EQ(key().getManifestation(1000), nullptr);

    // Clears the ids but not the diseases; -1 is the same value that marks a disease as not yet
    // saved.
    key().clearDBIDs();
    EXPECT_EQ(key().getManifestation(0)->DBID(), -1);
}

TEST_F(ManifestationsTest, MarksStayInEnumerationOrderOnce)
{
    TSymbolMeanings meanings;
    meanings[eCarrier] = QStringLiteral("carrier");
    meanings[ePlus] = QStringLiteral("positive");
    meanings[eFilledSymbol] = QStringLiteral("affected");
    EXPECT_FALSE(key().getIsVisible());

    key().addSymbol(TSymbolSets{eFilledSymbol, eCarrier}, meanings);
    // The carrier mark is already listed, so its second meaning is ignored and the first text
    // stays.
    meanings[eCarrier] = QStringLiteral("changed");
    key().addSymbol(TSymbolSets{ePlus, eCarrier}, meanings);

    // Four marks were passed in two calls, one of them twice, which leaves three. They are ordered
    // by the enumeration: the plus mark was added last but comes first.
    ASSERT_EQ(key().numSymbols(), 3);
    EXPECT_EQ(key().getSymbol(0)->symbol, ePlus);
    EXPECT_EQ(key().getSymbol(1)->symbol, eCarrier);
    EXPECT_EQ(key().getSymbol(1)->meaning, QStringLiteral("carrier"));
    EXPECT_EQ(key().getSymbol(2)->symbol, eFilledSymbol);
    EXPECT_EQ(key().getSymbol(3), nullptr);
    EXPECT_TRUE(key().getIsVisible());
}

TEST_F(ManifestationsTest, AbbreviationsAreMadeAfreshAndDoNotShowTheKey)
{
    // The optional allows the source to be taken away in the middle of the test, while the key is
    // still in use.
    std::optional<TFreshInstance<TAbbreviationSource>> abbreviations(
        std::in_place, [](QStringList &lines) { lines << QStringLiteral("BRCA = BRCA1 status"); });
    key().addAbbreviations();
    // A second call must not double the line: the list is rebuilt from the source each time. With
    // no source left, the rebuild gives an empty list.
    key().addAbbreviations();
    EXPECT_EQ(key().abbreviations(), QStringList{QStringLiteral("BRCA = BRCA1 status")});
    EXPECT_FALSE(key().getIsVisible());
    abbreviations.reset();
    key().addAbbreviations();
    EXPECT_TRUE(key().abbreviations().isEmpty());
}

TEST_F(ManifestationsTest, MeaningsRoundTripThroughSettingsFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString user = dir.filePath(QStringLiteral("user.ini"));
    const QString second = dir.filePath(QStringLiteral("second.ini"));
    const QString global = dir.filePath(QStringLiteral("global.ini"));

    EXPECT_EQ(symbolMeanings()[eCarrier], QStringLiteral("eCarrier"));
    EXPECT_EQ(globalSymbolMeanings()[eCarrier], QString());
    {
        // The inner block ends the life of the first settings object, so the second one below has
        // to get its values from the written files.
        TSettingsFiles files(user, second, global);
        symbolMeanings()[eCarrier] = QStringLiteral("Carrier of the family variant");
        // An empty meaning behaves differently in the two sets: the user's reads back as the
        // mark's name, the global one stays empty.
        symbolMeanings()[eQuery] = QString();
        globalSymbolMeanings()[ePlus] = QStringLiteral("Tested positive");
        setUseDiseaseSymbols(true);
        saveSymbolMeanings(files.userSettings());
        saveGlobalSymbolMeanings(files.globalSettings());
        ASSERT_TRUE(files.writeAll()) << files.errorString().toStdString();
    }
    // Puts the meanings in memory back to their defaults; otherwise the checks below could pass
    // without anything being loaded.
    resetManifestationState();

    TSettingsFiles files(user, second, global);
    loadSymbolMeanings(files.userSettings());
    loadGlobalSymbolMeanings(files.globalSettings());
    EXPECT_EQ(symbolMeanings()[eCarrier], QStringLiteral("Carrier of the family variant"));
    EXPECT_EQ(symbolMeanings()[eQuery], QStringLiteral("eQuery")) << "empty reads as the name";
    EXPECT_EQ(globalSymbolMeanings()[ePlus], QStringLiteral("Tested positive"));
    EXPECT_EQ(globalSymbolMeanings()[eMinus], QString()) << "written empty, read empty";
    EXPECT_TRUE(useDiseaseSymbols());

    // Missing keys give the marks' names and no flag.
    TMemIniFile empty;
    // Loading also overwrites what the files gave a moment ago. For a global meaning, a missing
    // key gives the mark's name, unlike a key that is present but empty.
    loadSymbolMeanings(empty);
    loadGlobalSymbolMeanings(empty);
    EXPECT_EQ(symbolMeanings()[eCarrier], QStringLiteral("eCarrier"));
    EXPECT_EQ(globalSymbolMeanings()[eFilledSymbol], QStringLiteral("eFilledSymbol"));
    EXPECT_FALSE(useDiseaseSymbols());
}

TEST_F(ManifestationsTest, GlobalMeaningsApplyToMarksWithoutTagZero)
{
    globalSymbolMeanings()[eCarrier] = QStringLiteral("global carrier");
    globalSymbolMeanings()[ePlus] = QStringLiteral("global plus");
    // Tag 0 shields a mark from the global text, so plus keeps its own name. The carrier, with tag
    // 7, takes the global meaning.
    symbolAnalysisTags()[ePlus] = 0;
    symbolAnalysisTags()[eCarrier] = 7;
    applyGlobalSymbolMeanings();
    EXPECT_EQ(symbolMeanings()[eCarrier], QStringLiteral("global carrier"));
    EXPECT_EQ(symbolMeanings()[ePlus], QStringLiteral("ePlus"));
}

TEST_F(ManifestationsTest, PositionWriterStoresOnlyOnAnAnchoredKey)
{
    key().setPosX(40);
    key().setPosY(30);
    EXPECT_EQ(key().posX(), 0);
    EXPECT_EQ(key().posY(), 0);
    // Without an anchor the setters leave the position at 0. The anchor must be set first for 40
    // and 30 to be stored.
    key().setAnchorToSymbol(3);
    key().setPosX(40);
    key().setPosY(30);
    EXPECT_EQ(key().posX(), 40);
    EXPECT_EQ(key().posY(), 30);

    key().clearAll();
    EXPECT_EQ(key().anchorToSymbol(), -1);
    EXPECT_EQ(key().posX(), 0);
}

TEST_F(ManifestationsTest, MovesChangeThePositionDirectly)
{
    // Uses the same integer division as the move is expected to, so any rounding agrees. One move
    // right, two down and one up leave one step on each axis. No anchor is needed, unlike with the
    // setters.
    const int step = 3 * fSettings.SeparationUnits() / 10;
    key().move(dRight, 3);
    key().move(dDown, 3);
    key().move(dDown, 3);
    key().move(dUp, 3);
    EXPECT_EQ(key().posX(), step);
    EXPECT_EQ(key().posY(), step);
    key().move(dLeft, 3);
    EXPECT_EQ(key().posX(), 0);
}

TEST_F(ManifestationsTest, EndMoveScalesTheDeltaAndStopsAtZero)
{
    fSettings.setScaling(2.0f);
    setDrawingOrigin(5, 0);
    TRecordingCanvas canvas;
    // With scaling 2 the delta of 21 becomes 10.5 and is stored as 10, while -50 becomes -25 and
    // is held at 0. The drawn x is 10 * 2 - 5 = 15, the stored position scaled up less the origin.
    key().endMove(canvas, TPoint{21, -50});
    EXPECT_EQ(key().posX(), 10) << "10.5 rounds half to even";
    EXPECT_EQ(key().posY(), 0) << "raised to 0";
    EXPECT_EQ(key().drawnX0(), 15);
    EXPECT_EQ(key().drawnY0(), 0);
    const TRect r = key().calculatedPosition();
    // The rectangle starts at the stored position, not at the drawn 15.
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 0);
}

TEST_F(ManifestationsTest, ScreenPositionFollowsTheAnchorSymbol)
{
    fSettings.setScaling(2.0f);
    setDrawingOrigin(6, 0);
    key().setAnchorToSymbol(2);
    key().setAnchorXDev(10);
    key().setAnchorYDev(4);
    key().setAnchorx0(100);
    key().setAnchory0(50);
    // Drawn x is the symbol's 100 plus the scaled deviation 10 * 2, so 120, and y is 50 + 4 * 2 =
    // 58. The stored position goes the other way: (120 + 6) / 2 = 63 and 58 / 2 = 29.
    key().setScreenPosition();
    EXPECT_EQ(key().drawnX0(), 120);
    EXPECT_EQ(key().drawnY0(), 58);
    EXPECT_EQ(key().posX(), 63);
    EXPECT_EQ(key().posY(), 29);

    // With the anchor gone the call leaves the last drawn position as it was.
    key().setAnchorToSymbol(-1);
    key().setScreenPosition();
    EXPECT_EQ(key().drawnX0(), 120);
    EXPECT_EQ(key().drawnY0(), 58);
}

TEST_F(ManifestationsTest, SharedKeyIsResetWithTheUnitState)
{
    // A colour of -1 and a pattern of 0 make the key use its defaults, so the colour counter has
    // moved when the reset comes. The anchor is set before the position because the 9 would
    // otherwise not be stored.
    key().addManifestation(QStringLiteral("a"), -1, 0, 1, QString());
    key().setAnchorToSymbol(1);
    key().setPosX(9);
    resetManifestationState();
    EXPECT_EQ(key().numManifestations(), 0);
    EXPECT_EQ(key().anchorToSymbol(), -1);
    EXPECT_EQ(key().posX(), 0);
    EXPECT_EQ(defaultColourCounter(), -1);
    EXPECT_EQ(defaultPatternCounter(), 10);
    EXPECT_EQ(symbolMeanings()[clearSymbol], QStringLiteral("clearSymbol"));
    EXPECT_EQ(symbolAnalysisTags()[eCarrier], -1);
}

} // namespace
