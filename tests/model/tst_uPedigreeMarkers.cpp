/*
 * Checks how a TPedigree pastes, builds, recolours, swaps and saves the marker alleles of its
 * individuals. Tests add people with person(), usually give them alleles with typed(), call an
 * operation and compare two things: the alleles in memory, as pair() prints them, and the calls
 * that a recording writer took down. Answers to prompts and messages are queued before the
 * operation that asks for them. The logged-on user, the origin colours and the scripted presenter
 * outlive a single test, so the fixture sets them at the start and clears them at the end.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uGeneticMarkers.h"
#include "model/uPedigree.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

// The fixture lists D1S1 before D1S2. Tests that reload the list have the writer return the two
// the other way round, so a list that was not reloaded fails the comparison.
const QString kD1 = QStringLiteral("D1S1");
const QString kD2 = QStringLiteral("D1S2");

/** One marker's two alleles as "value:origin value:origin". */
QString pair(const TSymbol &symbol, const QString &name)
{
    // The lookup goes by name because two individuals may hold the same markers in a different
    // order.
    const TIndMarkers &markers = symbol.Markers();
    const TIndMarker *marker = markers.getMarker(markers.indexOfMarker(name));
    // A marker that is not found gives "none", so it shows up as a failed comparison and not as a
    // null access.
    if (!marker)
        return QStringLiteral("none");
    // For example "10:17 16:18" is allele 1 with value 10 and origin 17, then allele 2 with value
    // 16 and origin 18.
    return QStringLiteral("%1:%2 %3:%4")
        .arg(marker->getAllele(1).allele)
        .arg(marker->getAllele(1).origin)
        .arg(marker->getAllele(2).allele)
        .arg(marker->getAllele(2).origin);
}

// Base fixture: an empty pedigree, a logged-on editor, chromosome "1" chosen and two current
// markers. Derived fixtures that override SetUp have to call this one first.
class PedigreeMarkers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset here as well as in TearDown, so that a test does not depend on what ran before it
        // in the same process.
        scriptedPresenter().reset();
        resetOriginColours();
        TUserRow editor;
        editor.userID = QStringLiteral("tester");
        editor.permissions.include(TUserDetails::kEditor);
        UserDetails().fillFromLogOn(editor);
        fSettings.setChromosomeOrSet(QStringLiteral("1"));
        // Switched on so that a test can tell whether haplotype building turned it off: a
        // successful general build does, a failed one leaves it on.
        fSettings.setDrawHapotypeBox(true);
        // CurrentMarkers() gives access to the pedigree's own list, so the assignment changes it
        // without a call to the writer.
        fPedigree.CurrentMarkers() = {kD1, kD2};
    }
    void TearDown() override
    {
        // A default row replaces the editor, so the edit permission does not carry over into other
        // tests.
        UserDetails().fillFromLogOn(TUserRow{});
        resetOriginColours();
        // An answer still queued means that an expected prompt or message never came. This has to
        // be checked before the reset below empties the queue.
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        scriptedPresenter().reset();
    }

    /** An individual with its parents' indexes (-1: none), stored as 101 + index. */
    TSymbol &person(eSexes sex, int dad = -1, int mum = -1)
    {
        auto symbol = std::make_unique<TSymbol>();
        symbol->setSex(sex);
        symbol->setDadID(dad);
        symbol->setMumID(mum);
        // Read before the symbol is added, so it is the index the symbol is about to get. The
        // first person becomes ID0 with database id 101, the second ID1 with 102.
        const int index = fPedigree.numSymbols();
        symbol->setIndividualID(QStringLiteral("ID%1").arg(index));
        symbol->setDBID(PedigreeDB, QString::number(101 + index));
        return *fPedigree.addSymbol(std::move(symbol));
    }
    // Gives the individual one marker with allele values a1 and a2. The default origin 99 stands
    // for alleles not yet coded, which is why untouched alleles read as "10:99" in the
    // expectations.
    static void typed(TSymbol &symbol,
                      const QString &name,
                      int a1,
                      int a2,
                      int o1 = 99,
                      int o2 = 99,
                      const QString &chromosome = QStringLiteral("1"))
    {
        // AddMarker takes each allele's value and origin together, with one argument between them,
        // so o1 comes before a2 in the call.
        symbol.Markers().AddMarker(
            name, chromosome, a1, 0, o1, a2, 0, o2, 0, 0, 0, 0, 0, 0, 7, true);
    }
    /** The operations written, in order, with the individual's index for marker writes. */
    QStringList written() const
    {
        // A call that carries a symbol becomes, for example, "writeIndMarkers 2"; a call without
        // one is listed by its bare name, such as "beginTransaction".
        QStringList out;
        for (const TWriterCall &call : fWriter.calls())
            out << (call.symbol ? call.operation + QLatin1Char(' ')
                                      + QString::number(fPedigree.indexOfSymbol(call.symbol))
                                : call.operation);
        return out;
    }
    // Keeps the order of the individuals written but drops the transaction calls, for tests that
    // care only about who was written and when.
    QStringList markerWrites() const
    {
        QStringList out;
        for (const QString &call : written())
            if (call.startsWith(QLatin1String("writeIndMarkers")))
                out << call;
        return out;
    }

    // Has to be declared before the member that puts it in place by reference: members are built
    // in this order and destroyed in reverse, so the settings outlive their use.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TPedigree fPedigree;
    // Fixes the random numbers behind the founder colours, so that two drawings in one test can be
    // compared.
    TFixedRandomSeed fSeed{2024};
};

// ---- Pasting alleles ----

struct TPasteCase
{
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char *name;
    // Column numbers counted from 1, in the order individual, marker, then the alleles. With
    // "2,1,6,5,4,3" the individual is in column 2, the marker in column 1 and allele 1 in column
    // 6.
    const char *format;
    const char *text;
    QStringList rows;     // "individual id, marker id: alleles 1 to 4" of each row made
    QStringList messages; // the instructions told, in order
};

// GoogleTest finds this overload through the type's namespace and prints the case's name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const TPasteCase &c, std::ostream *os)
{
    *os << c.name;
}

class MarkerPaste : public PedigreeMarkers, public ::testing::WithParamInterface<TPasteCase>
{
};

// Runs one paste per case and checks three results: the rows created, the messages told, and the
// single transaction followed by a reload of the marker list.
TEST_P(MarkerPaste, writesKnownLinesAndTellsTheRest)
{
    const TPasteCase &c = GetParam();
    person(male);
    person(female).setDBID(PedigreeDB, QString()); // never stored: ID1 gets no rows
    // Only these two names are known to the writer, so "D9" in the last case is the unrecognised
    // marker.
    fWriter.markerIDs = {{kD1, 7}, {kD2, 8}};
    fWriter.markersByChromosome[QStringLiteral("1")] = {kD2, kD1};
    // Queued first because the paste asks for the column format while it runs.
    scriptedPresenter().answerInput(QString::fromLatin1(c.format));
    // One confirmation for each message expected. If fewer messages come, the leftover answer is
    // caught in TearDown.
    for (qsizetype i = 0; i < c.messages.size(); ++i)
        scriptedPresenter().answerMessage(mrOk);

    fPedigree.pasteMarkerText(QString::fromLatin1(c.text));

    // Each row is put together from the ids stored in the database, not from the names pasted: ID0
    // with D1S1 becomes "101,7:" and the four alleles.
    QStringList rows;
    for (const TWriterCall &call : fWriter.callsTo(QStringLiteral("CreateIndMarkerRecord")))
        rows << QStringLiteral("%1,%2:%3 %4 %5 %6")
                    .arg(call.indID)
                    .arg(call.markerID)
                    .arg(call.alleles[0])
                    .arg(call.alleles[1])
                    .arg(call.alleles[2])
                    .arg(call.alleles[3]);
    EXPECT_EQ(rows, c.rows);
    QStringList told;
    for (const TMessageRequest &message : scriptedPresenter().messages)
        told << message.instruction;
    // Comparing whole lists also fixes the order of the messages, which follows the order of the
    // pasted lines.
    EXPECT_EQ(told, c.messages);
    // One transaction, then the markers shown are read again.
    EXPECT_EQ(fWriter.count(QStringLiteral("beginTransaction")), 1);
    EXPECT_EQ(fWriter.count(QStringLiteral("commitTransaction")), 1);
    // The reload has to come last, after the commit, so that the list shown reflects what was
    // stored.
    EXPECT_EQ(fWriter.calls().back().operation, QStringLiteral("getCurrentMarkers"));
    EXPECT_EQ(fPedigree.CurrentMarkers(), (QStringList{kD2, kD1}));
}

// Alleles without a column in the format, without a cell in the line or with text that is no
// number are expected as 0. In "shortLineAndTextReadZero" allele 1 reads "x", alleles 2 and 3 lie
// past the end of the line and allele 4 has no column, which gives "0 0 0 0". A line that cannot
// be matched is told and skipped, and the lines after it are still written.
const TPasteCase kPasteCases[] = {
    {"oneLine", "1,2,3,4", "ID0\tD1S1\t5\t7", {QStringLiteral("101,7:5 7 0 0")}, {}},
    {"fourAllelesInOtherColumns",
     "2,1,6,5,4,3",
     "D1S2\tID0\t1\t2\t3\t4",
     {QStringLiteral("101,8:4 3 2 1")},
     {}},
    // An empty cell keeps its column: the second allele does not slide into the first.
    {"emptyFieldKeepsItsColumn",
     "1,2,3,4",
     "ID0\tD1S1\t\t7",
     {QStringLiteral("101,7:0 7 0 0")},
     {}},
    {"shortLineAndTextReadZero",
     "1,2,3,4,5",
     "ID0\tD1S1\tx",
     {QStringLiteral("101,7:0 0 0 0")},
     {}},
    {"emptyLinesAndBothLineEnds",
     "1,2,3,4",
     "\r\nID0\tD1S1\t1\t2\r\n\r\nID0\tD1S2\t3\t4\n\n",
     {QStringLiteral("101,7:1 2 0 0"), QStringLiteral("101,8:3 4 0 0")},
     {}},
    {"unknownAndUnstoredIndividualsAreToldAndSkipped",
     "1,2,3,4",
     "ID9\tD1S1\t1\t2\nID1\tD1S1\t1\t2\nID0\tD1S1\t3\t4",
     {QStringLiteral("101,7:3 4 0 0")},
     {QStringLiteral("ID not found - ID9"), QStringLiteral("ID not found - ID1")}},
    {"unknownMarkerIsToldAndSkipped",
     "1,2,3,4",
     "ID0\tD9\t1\t2\nID0\tD1S2\t3\t4",
     {QStringLiteral("101,8:3 4 0 0")},
     {QStringLiteral("Marker \"D9\" not recognised in the database.")}},
};

// The lambda names each test after its case, so a failure shows the case and not a running number.
INSTANTIATE_TEST_SUITE_P(PedigreeMarkers,
                         MarkerPaste,
                         ::testing::ValuesIn(kPasteCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PedigreeMarkers, pasteReadsTheClipboard)
{
    person(male);
    fWriter.markerIDs = {{kD1, 7}};
    // The clipboard belongs to the application object, so the test needs a running
    // QGuiApplication.
    QGuiApplication::clipboard()->setText(QStringLiteral("ID0\tD1S1\t5\t7"));
    scriptedPresenter().answerInput(QStringLiteral("1,2,3,4"));
    fPedigree.pasteMarkers();
    EXPECT_EQ(fWriter.count(QStringLiteral("CreateIndMarkerRecord")), 1);

    // Nothing on the clipboard: nothing is asked or read.
    fWriter.clear();
    QGuiApplication::clipboard()->clear();
    // No answer is queued for this second paste. Not even the marker list is reloaded, unlike a
    // paste whose format prompt is cancelled.
    fPedigree.pasteMarkers();
    EXPECT_TRUE(fWriter.calls().empty());
}

TEST_F(PedigreeMarkers, pasteWithoutAFormatWritesNothingButReadsTheMarkersShown)
{
    person(male);
    // An empty optional plays the user cancelling the prompt. The paste then opens no transaction
    // but still reloads the marker list.
    scriptedPresenter().answerInput(std::nullopt);
    fPedigree.pasteMarkerText(QStringLiteral("ID0\tD1S1\t5\t7"));
    EXPECT_EQ(written(), QStringList{QStringLiteral("getCurrentMarkers")});
}

// The failure comes on the second of three lines, when the first line's row has already been
// created. That row has to be undone, the third line must not be reached, and the exception must
// get through to the caller.
TEST_F(PedigreeMarkers, pasteFailureRollsBackTheWholePasteAndEndsIt)
{
    person(male);
    fWriter.markerIDs = {{kD1, 7}, {kD2, 8}};
    // The predicate picks out the lookup of D1S2, so the lookup of D1S1 before it succeeds.
    fWriter.failWhen = [](const TWriterCall &call) {
        return call.operation == QLatin1String("markerIDByName") && call.markerText == kD2;
    };
    scriptedPresenter().answerInput(QStringLiteral("1,2,3,4"));
    EXPECT_THROW(fPedigree.pasteMarkerText(
                     QStringLiteral("ID0\tD1S1\t1\t2\nID0\tD1S2\t3\t4\nID0\tD1S1\t5\t6")),
                 std::runtime_error);
    // The failing lookup is itself recorded, which is why markerIDByName appears twice. No reload
    // follows the rollback.
    EXPECT_EQ(written(),
              (QStringList{QStringLiteral("beginTransaction"),
                           QStringLiteral("markerIDByName"),
                           QStringLiteral("CreateIndMarkerRecord"),
                           QStringLiteral("markerIDByName"),
                           QStringLiteral("rollbackTransaction")}));
}

TEST_F(PedigreeMarkers, loadCurrentMarkersReadsTheSettingsChromosome)
{
    // The whole setting text is the key, including what follows the number.
    fWriter.markersByChromosome[QStringLiteral("17-Breast set")] = {kD2, kD1};
    fSettings.setChromosomeOrSet(QStringLiteral("17-Breast set"));
    fPedigree.loadCurrentMarkers();
    EXPECT_EQ(fPedigree.CurrentMarkers(), (QStringList{kD2, kD1}));
    // The writer has no markers for "2". The old list must be emptied, not kept.
    fSettings.setChromosomeOrSet(QStringLiteral("2"));
    fPedigree.loadCurrentMarkers();
    EXPECT_TRUE(fPedigree.CurrentMarkers().isEmpty());
}

// ---- General building and founder colours ----

/** Father and mother typed, their child typed; the child's list in another order. */
class Trio : public PedigreeMarkers
{
protected:
    void SetUp() override
    {
        // Has to run first, since it resets the shared state and sets the marker list that the
        // building works through.
        PedigreeMarkers::SetUp();
        TSymbol &father = person(male);
        TSymbol &mother = person(female);
        // The parents are given as indexes 0 and 1, so father and mother have to be added before
        // the child and in this order.
        TSymbol &child = person(female, 0, 1);
        typed(father, kD1, 10, 12);
        typed(father, kD2, 20, 22);
        typed(mother, kD1, 14, 16);
        typed(mother, kD2, 24, 26);
        // A marker of another chromosome first, then the listed ones the other way round: only
        // the names tie the child's markers to its parents'.
        typed(child, QStringLiteral("DXS1"), 1, 2, 99, 99, QStringLiteral("X"));
        // The child's markers end up as DXS1 at index 0, D1S2 at 1 and D1S1 at 2, while the
        // parents hold D1S1 at 0 and D1S2 at 1. Later tests use these indexes.
        typed(child, kD2, 22, 24);
        typed(child, kD1, 10, 16);
    }
    TSymbol &father() { return *fPedigree.getSymbol(0); }
    TSymbol &mother() { return *fPedigree.getSymbol(1); }
    TSymbol &child() { return *fPedigree.getSymbol(2); }
};

// The father gets codes 16 and 17, the mother 18 and 19. The child has 10 from the father and 16
// from the mother at D1S1, so its alleles take 17 and 18.
TEST_F(Trio, generalBuildingCodesFoundersAndPassesTheirCodesDownByName)
{
    fPedigree.makeHaplotypes(ehGeneral);

    // Each founder is put in the order its child shows and gets two codes of its own.
    EXPECT_EQ(pair(father(), kD1), QStringLiteral("12:16 10:17"));
    // In the father the allele passed on is placed second, here 22 with code 17; in the mother it
    // is placed first, here 24 with code 18. Each code thus stays with one haplotype across both
    // markers.
    EXPECT_EQ(pair(father(), kD2), QStringLiteral("20:16 22:17"));
    EXPECT_EQ(pair(mother(), kD1), QStringLiteral("16:18 14:19"));
    EXPECT_EQ(pair(mother(), kD2), QStringLiteral("24:18 26:19"));
    // The child takes the code of the haplotype each allele came down on.
    EXPECT_EQ(pair(child(), kD1), QStringLiteral("10:17 16:18"));
    EXPECT_EQ(pair(child(), kD2), QStringLiteral("22:17 24:18"));
    // DXS1 is not among the current markers, so its order and origins stay as they were.
    EXPECT_EQ(pair(child(), QStringLiteral("DXS1")), QStringLiteral("1:99 2:99"));
    // The origin code is stored as the allele's colour too.
    EXPECT_EQ(father().Markers().getMarker(0)->getAllele(1).colour, 16);

    // Everyone written once, with the colours, in list order and one transaction; the key box
    // goes.
    EXPECT_EQ(written(),
              (QStringList{QStringLiteral("beginTransaction"),
                           QStringLiteral("writeIndMarkers 0"),
                           QStringLiteral("writeIndMarkers 1"),
                           QStringLiteral("writeIndMarkers 2"),
                           QStringLiteral("commitTransaction")}));
    EXPECT_FALSE(fSettings.DrawHapotypeBox());
    EXPECT_FALSE(geneticMarkerBox().visible());
}

TEST_F(Trio, founderColoursComeFromTheSeedAndOnlyForCodesWithoutOne)
{
    // Code 17 gets a fill of its own before the build, which must survive it.
    setOriginColour(17, clWhite, 0x123456);
    fPedigree.makeHaplotypes(ehGeneral);
    EXPECT_EQ(originFillColour(17), 0x123456);
    std::vector<TColor> drawn;
    // The other three codes the trio receives; 17 is left out because its colour was set by hand.
    for (const int code : {16, 18, 19}) {
        const TColor fill = originFillColour(code);
        ASSERT_NE(fill, origins::kUnset);
        // A TColor holds red in its lowest byte, then green, then blue: 0x123456 has red 0x56,
        // green 0x34 and blue 0x12.
        const int r = fill & 0xFF, g = (fill >> 8) & 0xFF, b = (fill >> 16) & 0xFF;
        EXPECT_TRUE(r < 255 && g < 255 && b < 255) << code;
        // Dark fills take white text, light ones black.
        const bool light = r >= 144 || g >= 144 || b >= 144;
        // One component of 144 or more is enough for black text. A colour chosen by the user is
        // judged by 128 instead, as the test of ChangeHaplotypeColour shows.
        EXPECT_EQ(originTextColour(code), light ? clBlack : clWhite) << code;
        drawn.push_back(fill);
    }
    // The same seed draws the same colours again.
    resetOriginColours();
    setOriginColour(17, clWhite, 0x123456);
    // Run on its own, the colouring step must give the same fills as it did within the full build.
    fPedigree.setFounderHaplotypeColours();
    EXPECT_EQ(
        (std::vector<TColor>{originFillColour(16), originFillColour(18), originFillColour(19)}),
        drawn);
}

TEST_F(Trio, noCrossOverBuildsAsGeneral)
{
    fPedigree.makeHaplotypes(ehNoCrossOver);
    EXPECT_EQ(pair(child(), kD1), QStringLiteral("10:17 16:18"));
}

// The dominant choice is accepted without a message, but it neither codes an allele nor writes
// anything.
TEST_F(Trio, dominantChangesNothing)
{
    fPedigree.makeHaplotypes(ehDominant);
    EXPECT_TRUE(fWriter.calls().empty());
    EXPECT_EQ(pair(child(), kD1), QStringLiteral("10:99 16:99"));
}

TEST_F(Trio, aFailingWriteRollsBackAndPutsEveryAlleleBack)
{
    // The child is written third, so both parents have been written by the time this fails.
    fWriter.failWhen = [this](const TWriterCall &call) {
        return call.operation == QLatin1String("writeIndMarkers") && call.symbol == &child();
    };
    EXPECT_THROW(fPedigree.makeHaplotypes(ehGeneral), std::runtime_error);
    EXPECT_EQ(fWriter.calls().back().operation, QStringLiteral("rollbackTransaction"));
    EXPECT_EQ(fWriter.count(QStringLiteral("commitTransaction")), 0);
    // Both the order and the origins must return: the build had turned this pair into "12:16
    // 10:17".
    EXPECT_EQ(pair(father(), kD1), QStringLiteral("10:99 12:99"));
    EXPECT_EQ(pair(mother(), kD1), QStringLiteral("14:99 16:99"));
    EXPECT_EQ(pair(child(), kD2), QStringLiteral("22:99 24:99"));
    EXPECT_TRUE(fSettings.DrawHapotypeBox());
}

TEST_F(PedigreeMarkers, deletedParentCountsAsMissingAndChildlessFounderKeepsItsOrder)
{
    TSymbol &hidden = person(male);
    // The symbol keeps index 0 after deletion, so the child still refers to it as its father.
    hidden.setDeleteSymbol(1);
    TSymbol &mother = person(female);
    TSymbol &child = person(male, 0, 1);
    TSymbol &loner = person(female);
    typed(hidden, kD1, 30, 32);
    typed(mother, kD1, 14, 16);
    typed(child, kD1, 30, 16);
    typed(loner, kD1, 12, 10);

    fPedigree.makeHaplotypes(ehGeneral);

    // The mother is the only typed founder with a child here: 16 and 17. The child stands
    // without a father: its paternal side is a founder haplotype of its own, 18, while its
    // maternal allele came from the mother's first. The childless founder is only coded.
    EXPECT_EQ(pair(mother, kD1), QStringLiteral("16:16 14:17"));
    EXPECT_EQ(pair(child, kD1), QStringLiteral("30:18 16:16"));
    // Without a child to show an order, 12 stays before 10; the values are not sorted.
    EXPECT_EQ(pair(loner, kD1), QStringLiteral("12:19 10:20"));
    EXPECT_EQ(pair(hidden, kD1), QStringLiteral("30:99 32:99"));
    EXPECT_FALSE(markerWrites().contains(QStringLiteral("writeIndMarkers 0")));
}

TEST_F(PedigreeMarkers, founderCodesPast135StartAgainAt16)
{
    // Sixty typed founders take codes 16 to 135; the next one starts again.
    for (int i = 0; i < 61; ++i)
        typed(person(i % 2 ? female : male), kD1, 1, 2);
    fPedigree.setFounderHaplotypeColours();
    // Founder i takes codes 16 + 2i and 17 + 2i, so index 59 gets 134 and 135. Index 60 would
    // reach 136 and goes back to 16.
    EXPECT_EQ(pair(*fPedigree.getSymbol(59), kD1), QStringLiteral("1:134 2:135"));
    EXPECT_EQ(pair(*fPedigree.getSymbol(60), kD1), QStringLiteral("1:16 2:17"));
}

// ---- Recessive building ----

/** Father, mother, the affected child (selected), a sibling and a half-sibling. */
class Recessive : public PedigreeMarkers
{
protected:
    void SetUp() override
    {
        PedigreeMarkers::SetUp();
        // One marker is enough here. The indexes are 0 father, 1 mother, 2 affected child, 3 full
        // sibling, 4 the other father and 5 the half-sibling.
        fPedigree.CurrentMarkers() = {kD1};
        typed(person(male), kD1, 10, 12);
        typed(person(female), kD1, 14, 16);
        typed(person(female, 0, 1), kD1, 10, 14);
        typed(person(male, 0, 1), kD1, 12, 16);
        typed(person(male), kD1, 30, 32);
        typed(person(female, 4, 1), kD1, 30, 16);
    }
};

TEST_F(Recessive, affectedChildPhasesParentsAndSiblings)
{
    // The selection is how the building learns which child is the affected one.
    fPedigree.selectSymbol(2, false);
    fPedigree.makeHaplotypes(ehRecessive);
    EXPECT_EQ(pair(*fPedigree.getSymbol(2), kD1), QStringLiteral("10:5 14:6"));
    // The sibling has 12 and 16, the two parental alleles the affected child did not get, so it
    // takes the other pair of codes, 4 and 3.
    EXPECT_EQ(pair(*fPedigree.getSymbol(3), kD1), QStringLiteral("12:4 16:3"));
    // The parents re-coded after the siblings read them, and written last.
    EXPECT_EQ(pair(*fPedigree.getSymbol(0), kD1), QStringLiteral("12:13 10:14"));
    EXPECT_EQ(pair(*fPedigree.getSymbol(1), kD1), QStringLiteral("14:12 16:11"));
    // The half-sibling shares only the mother. It keeps its uncoded alleles and is missing from
    // the writes below.
    EXPECT_EQ(pair(*fPedigree.getSymbol(5), kD1), QStringLiteral("30:99 16:99"));
    EXPECT_EQ(markerWrites(),
              (QStringList{QStringLiteral("writeIndMarkers 2"),
                           QStringLiteral("writeIndMarkers 3"),
                           QStringLiteral("writeIndMarkers 1"),
                           QStringLiteral("writeIndMarkers 0")}));
}

TEST_F(Recessive, refusedWithoutAnAffectedChildWithBothParents)
{
    // The three ways to be refused: nothing selected, a selected father without parents, and a
    // child with only one parent left.
    for (const int selected : {-1, 0, 5}) {
        SCOPED_TRACE(selected);
        if (selected == 5)
            fPedigree.getSymbol(4)->setDeleteSymbol(1); // the half-sibling's father is gone
        fPedigree.clearSelections();
        if (selected >= 0)
            fPedigree.selectSymbol(selected, false);
        // Clears the messages of the pass before, so that the count below covers this pass alone.
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        fPedigree.makeHaplotypes(ehRecessive);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Haplotypes"));
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("Select the affected individual, with both parents in the "
                                 "pedigree, first."));
        EXPECT_TRUE(fWriter.calls().empty());
    }
}

// ---- Read only ----

struct TReadOnlyCase
{
    const char *name;
    std::function<void(TPedigree &)> operation;
};

void PrintTo(const TReadOnlyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadOnlyFamily : public Trio, public ::testing::WithParamInterface<TReadOnlyCase>
{
};

TEST_P(ReadOnlyFamily, getsOneMessageAndNoChange)
{
    fPedigree.setIsReadOnlyPedigree(true);
    // The child and one of its alleles are selected so that recessive building and swapping have
    // what they need. What stops them is then the read-only state.
    fPedigree.selectSymbol(2, false);
    fPedigree.selectAllele(&child(), 1, 1);
    scriptedPresenter().answerMessage(mrOk);
    GetParam().operation(fPedigree);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Genetic markers"));
    // The paste must be refused before it asks for its format, not after.
    EXPECT_TRUE(scriptedPresenter().inputs.empty());
    EXPECT_TRUE(fWriter.calls().empty());
    EXPECT_EQ(pair(child(), kD2), QStringLiteral("22:99 24:99"));
    EXPECT_EQ(pair(father(), kD1), QStringLiteral("10:99 12:99"));
}

const TReadOnlyCase kReadOnlyCases[] = {
    {"general", [](TPedigree &p) { p.makeHaplotypes(ehGeneral); }},
    {"recessive", [](TPedigree &p) { p.makeHaplotypes(ehRecessive); }},
    {"merlin", [](TPedigree &p) { p.makeHaplotypes(ehMerlin); }},
    {"founderColours", [](TPedigree &p) { p.setFounderHaplotypeColours(); }},
    {"swap", [](TPedigree &p) { p.SwapAlleles(); }},
    {"save", [](TPedigree &p) { p.saveIndMarkers(); }},
    {"paste", [](TPedigree &p) { p.pasteMarkerText(QStringLiteral("ID0\tD1S1\t1\t2")); }},
};

INSTANTIATE_TEST_SUITE_P(PedigreeMarkers,
                         ReadOnlyFamily,
                         ::testing::ValuesIn(kReadOnlyCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Changes on the drawing ----

TEST(PedigreeMarkerTags, boxColourCodesByTag)
{
    // The position in the array is the tag: tag 1 gives code 5, tag 5 gives code 0 and tag 15
    // gives code 12.
    const int expected[] = {15, 5, 6, 4, 3, 0, 1, 2, 7, 8, 9, 10, 11, 13, 14, 12, 15};
    for (int tag = 0; tag <= 16; ++tag)
        EXPECT_EQ(TPedigree::boxColourCode(tag), expected[tag]) << tag;
    EXPECT_EQ(TPedigree::boxColourCode(-1), origins::kMendelianError);
}

TEST_F(Trio, changeBoxColoursRecodesEveryAlleleOfTheChosenOriginAndWritesNothing)
{
    // Origin 17 is spread over father, child and a deleted symbol, while one allele of the child
    // gets 18. Recoding 17 must reach the first two and leave the rest.
    father().Markers().getMarker(0)->getAllele(2).origin = 17;
    child().Markers().getMarker(2)->getAllele(1).origin = 17;
    child().Markers().getMarker(1)->getAllele(2).origin = 18;
    TSymbol &gone = person(male);
    typed(gone, kD1, 1, 2, 17, 17);
    gone.setDeleteSymbol(1);

    fPedigree.ChangeBoxColours(5); // nothing chosen yet
    EXPECT_EQ(pair(child(), kD1), QStringLiteral("10:17 16:99"));

    // Marker index 2 of the child is D1S1 and its allele 1 has origin 17, so 17 is the origin to
    // be replaced. Tag 5 stands for code 0.
    fPedigree.selectAllele(&child(), 2, 1);
    fPedigree.ChangeBoxColours(5);
    EXPECT_EQ(pair(father(), kD1), QStringLiteral("10:99 12:0"));
    EXPECT_EQ(pair(child(), kD1), QStringLiteral("10:0 16:99"));
    EXPECT_EQ(pair(child(), kD2), QStringLiteral("22:99 24:18"));
    // The deleted symbol keeps 17, although it has the chosen origin.
    EXPECT_EQ(pair(gone, kD1), QStringLiteral("1:17 2:17"));
    EXPECT_TRUE(fWriter.calls().empty());
}

TEST_F(Trio, changeHaplotypeColourFillsTheChosenOriginWithTextByDarkness)
{
    struct
    {
        TColor colour;
        bool accepted;
        // For the refused colour this is the text colour that the reset leaves behind.
        TColor text;
    } const cases[] = {
        {0x7F7F7F, true, clWhite},   // every component below 128
        {0x000080, true, clBlack},   // red at 128
        {0x008000, true, clBlack},   // green at 128
        {0x800000, true, clBlack},   // blue at 128
        {-16777201, false, clBlack}, // a system colour
    };
    EXPECT_FALSE(fPedigree.ChangeHaplotypeColour(0x123456)); // nothing chosen
    child().Markers().getMarker(2)->getAllele(2).origin = 20;
    fPedigree.selectAllele(&child(), 2, 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        // Without a reset in each pass, the refused colour would find the fill of the case before
        // it instead of none.
        resetOriginColours();
        EXPECT_EQ(fPedigree.ChangeHaplotypeColour(c.colour), c.accepted);
        EXPECT_EQ(originFillColour(20), c.accepted ? c.colour : origins::kUnset);
        EXPECT_EQ(originTextColour(20), c.text);
    }
}

TEST_F(Trio, swapAllelesSwapsWholeAllelesAndWritesTheIndividual)
{
    TIndMarker &marker = *child().Markers().getMarker(2);
    // A colour on one allele only shows whether the swap moves the whole allele or just its value.
    marker.getAllele(1).colour = 0x0000FF;
    fPedigree.SwapAlleles(); // nothing chosen
    EXPECT_TRUE(fWriter.calls().empty());

    fPedigree.selectAllele(&child(), 2, 1);
    fPedigree.SwapAlleles();
    EXPECT_EQ(pair(child(), kD1), QStringLiteral("16:99 10:99"));
    EXPECT_EQ(marker.getAllele(2).colour, 0x0000FF);
    EXPECT_EQ(written(),
              (QStringList{QStringLiteral("beginTransaction"),
                           QStringLiteral("writeIndMarkers 2"),
                           QStringLiteral("commitTransaction")}));
}

TEST_F(Trio, saveIndMarkersWritesEveryoneDeletedOnesIncluded)
{
    // Saving includes a deleted individual, whereas general building passes over one.
    mother().setDeleteSymbol(1);
    fPedigree.saveIndMarkers();
    EXPECT_EQ(markerWrites(),
              (QStringList{QStringLiteral("writeIndMarkers 0"),
                           QStringLiteral("writeIndMarkers 1"),
                           QStringLiteral("writeIndMarkers 2")}));
}

TEST_F(PedigreeMarkers, haplotypeBoxFollowsTheCall)
{
    // The box is reached through a free function and outlives the test, which ends with it hidden.
    TPedigree::setHaplotypeBox(true);
    EXPECT_TRUE(geneticMarkerBox().visible());
    TPedigree::setHaplotypeBox(false);
    EXPECT_FALSE(geneticMarkerBox().visible());
}

} // namespace
