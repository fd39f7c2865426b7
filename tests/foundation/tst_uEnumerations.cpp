/*
 * Guards the enumerations and sets whose numbers are stored outside the program, and the helpers
 * that read and write them. The static assertions fix ordinals and masks while compiling, so a
 * changed order stops the build before a test can run. The tests then cover set operations, the
 * text form of group sets, copying the clipboard to a stream, and the tables of member names. The
 * clipboard tests share the system clipboard and are skipped where it does not keep its data.
 */
#include "TScriptedPresenter.h"
#include "foundation/uEnumerations.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Ordinals are stored in databases, settings files and the action log. These guards fail the
// build when a member is inserted, removed or moved.
template <typename E> constexpr bool lastIs(E last)
{
    // Holds for members numbered from 0 without gaps: with 11 members the last one must be 10.
    return static_cast<int>(last) + 1 == enumCount<E>;
}

// The literal count is needed beside lastIs: if a member is inserted and the count follows, the
// last ordinal and the count grow together and lastIs still holds, but the 11 no longer does.
// Single ordinals such as Deceased catch members that change places in the middle, which neither
// of the other checks sees.
static_assert(lastIs(Blastocyst) && enumCount<eIndState> == 11 && Deceased == 3);
static_assert(lastIs(sexAmbiguous) && enumCount<eSexes> == 4 && sexUnknown == 2);
static_assert(lastIs(sdSurrogateOvumDonor) && enumCount<eSurrogateOrDonor> == 5);
static_assert(lastIs(Possibly_Into_Family) && enumCount<eAdoptionStatus> == 4);
static_assert(lastIs(Triplets_Etc) && enumCount<ePregnancyType> == 5);
static_assert(lastIs(Test_Verified) && enumCount<eTested> == 3);
static_assert(lastIs(proband) && enumCount<eProbands> == 3 && consultand == 1);
static_assert(lastIs(pLRight) && enumCount<eProbandPos> == 6 && pURight == 3);
static_assert(lastIs(wfChild) && enumCount<eFamPos> == 3);
static_assert(lastIs(hnfKennitala) && enumCount<eHealthNumFormats> == 4);
static_assert(lastIs(auGuess) && enumCount<eAgeUncertainties> == 5);
static_assert(lastIs(ptHasSurrogate) && enumCount<ePartnershipTypes> == 9 && ptOvumDonor == 4);
static_assert(lastIs(rlNoInfoOnParents) && enumCount<eRelLinePos> == 7 && rlDefault == 3);
static_assert(lastIs(laNoParentInfo) && enumCount<eLineAttributes> == 6);
static_assert(lastIs(lsArcBelow) && enumCount<eLineSlopes> == 5);
static_assert(lastIs(rlSurrogate) && enumCount<eRelationshipLineTypes> == 6);
static_assert(lastIs(eFilledSymbol) && enumCount<eSymbolTypes> == 25 && eCarrier == 10
              && stAffected == 17);
static_assert(lastIs(stBitmap) && enumCount<eSymbolDrawn> == 7);
static_assert(lastIs(oMarriageNode) && enumCount<eOutput> == 9 && oScreen == 2);
static_assert(lastIs(ssDragging) && enumCount<eSelectionStates> == 4);
static_assert(lastIs(dNone) && enumCount<eDirections> == 5);
static_assert(lastIs(sendToSnapshotFile) && enumCount<eMetafileTypes> == 6);
static_assert(lastIs(ltBoxes) && enumCount<eLineTypes> == 3);
static_assert(lastIs(iiGrade) && enumCount<eItemIDs> == 37 && iiDOB == 7 && iiIindid == 26
              && iiHNVerified == 29);
static_assert(lastIs(dcShowRelComment) && enumCount<eDrawingControls> == 7);
static_assert(lastIs(mpBoxed) && enumCount<eMarkerPrintTypes> == 3);
static_assert(lastIs(spPaternal) && enumCount<eSideOfPedigree> == 3);
static_assert(lastIs(drFifth) && enumCount<eDegreesOfRelationship> == 6);
static_assert(lastIs(ssDirect) && enumCount<eSubsets> == 6);
static_assert(lastIs(pfsUnmoved) && enumCount<ePedigreeFormState> == 3);
static_assert(lastIs(bsXp) && enumCount<eBarStyles> == 7);
static_assert(lastIs(tdsSymbListAddSelect) && enumCount<eTaskDlgShowStates> == 3);
static_assert(lastIs(dcNoDay) && enumCount<eDateCertainties> == 7 && dcDay == 2 && dcYear == 4);
static_assert(lastIs(dtStandard) && enumCount<eDateTypes> == 4 && dtEuropean == 2);
static_assert(lastIs(up15) && enumCount<eUserPermissions> == 16 && upAdministrator == 12);
static_assert(lastIs(uaSavePNG) && enumCount<eUserActionKinds> == 18 && uaSavePNG == 17
              && uaExportGEDCOM == 6);
static_assert(lastIs(dbtOracle) && enumCount<eDBTypes> == 4 && dbtMySql == 2);
static_assert(lastIs(ckJustCheckIn) && enumCount<eCopyKinds> == 7);
static_assert(lastIs(pskIndPermissionOK) && enumCount<ePedigreeSourceKinds> == 4);
static_assert(lastIs(eaMerlin) && enumCount<eAnalyses> == 5);
static_assert(lastIs(ehNoCrossOver) && enumCount<eHaplotyping> == 5);
static_assert(lastIs(soName) && enumCount<eSaveOptionsName> == 4);
static_assert(lastIs(soBMP) && enumCount<eSaveOptionsFileType> == 4);
static_assert(lastIs(soOnCommand) && enumCount<eSaveOptionsClose> == 4);
static_assert(lastIs(btWaiting) && enumCount<eBRCATests> == 4);
static_assert(lastIs(trWaiting) && enumCount<eBRCATestResults> == 6);
static_assert(lastIs(mvNegative) && enumCount<eMrkrValues> == 3);
static_assert(lastIs(bg3) && enumCount<eBrGrades> == 4);
static_assert(lastIs(clDistal) && enumCount<eCRCLocs> == 3);
static_assert(lastIs(dtAsBrCa) && enumCount<eDCISTreatments> == 3);
static_assert(lastIs(piDateTaken) && enumCount<ePedInfo> == 16 && piCIO == 9);
static_assert(lastIs(riPossible) && enumCount<eRelInfo> == 12 && riUserMarriageID == 8);
// With 51 members a set of these does not fit into 32 bits; siNHSNum is the last bit of the lower
// half and siRezuzDB lies in the upper one.
static_assert(lastIs(siTested) && enumCount<eSymInfo> == 51 && siDOB == 22 && siNHSNum == 31
              && siRezuzDB == 40);
static_assert(lastIs(psiComment) && enumCount<ePedSourceInfo> == 7);

// A stored set is the bit mask: value n is bit n.
static_assert(TDateCertainties{dcDay, dcYear}.mask() == 0b10100);
// siTested has ordinal 50. The 1 is widened before the shift, since shifting an ordinary int that
// far is undefined.
static_assert(setSymInfo{siTested}.mask() == (std::uint64_t(1) << 50));
static_assert(setSymInfo::all().count() == 51);
static_assert(bitset::all().mask() == 0xFFFFFFFFu);

TEST(SetType, holdsMoreThanThirtyTwoMembersAndRoundTripsItsMask)
{
    // The members lie on both sides of bit 32. A mask cut to 32 bits on the way would lose
    // siRezuzDB and siTested and fail the round trip.
    setSymInfo fields{siDelete, siNHSNum, siRezuzDB, siTested};
    EXPECT_TRUE(fields.contains(siRezuzDB));
    EXPECT_FALSE(fields.contains(siHNFormat));
    EXPECT_EQ(fields.count(), 4);
    EXPECT_EQ(setSymInfo::fromMask(fields.mask()), fields);

    fields -= siRezuzDB;
    fields += siHNFormat;
    EXPECT_EQ(fields, (setSymInfo{siDelete, siNHSNum, siHNFormat, siTested}));
    // The product of two sets is their intersection: siDOB is not in fields, so siTested alone
    // remains.
    EXPECT_EQ(fields * (setSymInfo{siTested, siDOB}), setSymInfo{siTested});
    EXPECT_TRUE(setSymInfo{siTested}.isSubsetOf(fields));
}

TEST(SetType, dropsBitsBeyondItsMembers)
{
    // A stored mask with bits the type does not have must not create phantom members.
    const auto set = TDateCertainties::fromMask(0xFF);
    // 0xFF has eight bits, but there are seven date certainties; bit 7 is dropped and 0x7F stays.
    EXPECT_EQ(set.count(), 7);
    EXPECT_EQ(set.mask(), 0x7Fu);
    bitset groups;
    // Groups run from 0 to 31. Numbers outside are ignored without an error, and each call returns
    // the set, so calls can be chained.
    groups.include(32).include(-1);
    EXPECT_TRUE(groups.isEmpty());
}

TEST(GroupSet, countsEveryBit)
{
    EXPECT_EQ(countSetBits(bitset::all()), 32);
    EXPECT_EQ(countSetBits(bitset{}), 0);
    // 0 and 31 are the outermost bits, where a loop one step short would miscount.
    EXPECT_EQ(countSetBits(bitset{0, 31}), 2);
}

TEST(GroupSet, writesAscendingNumbersOrOneBlank)
{
    // An empty set is written as one blank, not as an empty text. Reading accepts either form as
    // empty.
    EXPECT_EQ(groupSetToText(bitset{}), QStringLiteral(" "));
    // The numbers come out in ascending order, whatever order they were given in.
    EXPECT_EQ(groupSetToText(bitset{31, 3, 0}), QStringLiteral("0,3,31"));
}

struct GroupTextCase
{
    const char *name;
    const char *text;
    // Bit n stands for group n: 0, 3 and 31 give 1 + 8 + 0x80000000 = 0x80000009.
    std::uint64_t mask;
};

void PrintTo(const GroupTextCase &c, std::ostream *os)
{
    *os << c.name;
}

// Numbers outside 0 to 31 are skipped and the rest are kept. The last item must be read to its
// end: 123 is out of range and skipped, whereas its first two digits alone would wrongly add group
// 12. A number too large for 32 bits also counts as out of range, not as unreadable.
const GroupTextCase kGroupTexts[] = {
    {"threeNumbers", "0,3,31", 0x80000009u},
    {"blanksAround", "  5  ", 1u << 5},
    {"empty", "", 0},
    {"oneBlank", " ", 0},
    {"outOfRangeSkipped", "40,2", 1u << 2},
    {"lastItemReadWhole", "2,123", 1u << 2},
    {"lastItemTwoDigits", "2,12", (1u << 2) | (1u << 12)},
    {"blanksAfterCommas", "1, 4", (1u << 1) | (1u << 4)},
    {"negativeSkipped", "-1,7", 1u << 7},
    {"hugeNumberSkipped", "99999999999,0", 1u},
};

class GroupText : public ::testing::TestWithParam<GroupTextCase>
{
};

TEST_P(GroupText, readsEveryItemWhole)
{
    EXPECT_EQ(textToGroupSet(QString::fromLatin1(GetParam().text)).mask(), GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(Texts, GroupText, ::testing::ValuesIn(kGroupTexts), [](const auto &info) {
    return std::string(info.param.name);
});

TEST(GroupSet, notANumberReachesTheCaller)
{
    EXPECT_THROW(textToGroupSet(QStringLiteral("1,x")), EConvertError);
    // Once there is a comma, an empty item is an error, although a text that is empty altogether
    // gives the empty set.
    EXPECT_THROW(textToGroupSet(QStringLiteral("1,")), EConvertError);
    // Digits followed by a letter are refused as a whole, not read as 3.
    EXPECT_THROW(textToGroupSet(QStringLiteral("3a")), EConvertError);
}

TEST(GroupSet, textRoundTrip)
{
    // 9 and 10 stand side by side to cover the step from one digit to two, and 0 and 31 are the
    // ends of the range.
    const bitset groups{0, 1, 9, 10, 30, 31};
    EXPECT_EQ(textToGroupSet(groupSetToText(groups)), groups);
    EXPECT_EQ(textToGroupSet(groupSetToText(bitset::all())), bitset::all());
    EXPECT_TRUE(textToGroupSet(groupSetToText(bitset{})).isEmpty());
}

TEST(SafeIntToText, writesDecimal)
{
    EXPECT_EQ(safeIntToText(0), QStringLiteral("0"));
    // The lowest 32-bit value; its digits without the sign do not fit a 32-bit int, so negating it
    // in that width on the way would overflow.
    EXPECT_EQ(safeIntToText(-2147483648LL), QStringLiteral("-2147483648"));
}

class Clipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *data = new QMimeData;
        data->setText(QStringLiteral("plain"));
        data->setData(QStringLiteral("text/rtf"), kRtf);
        // The clipboard takes ownership of the data, so the object is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        // The data is read back because some platforms keep no clipboard; there the tests are
        // skipped rather than failed.
        const QMimeData *held = QGuiApplication::clipboard()->mimeData();
        if (held == nullptr || !held->formats().contains(QStringLiteral("text/rtf")))
            GTEST_SKIP() << "this platform keeps no clipboard";
        // A format is addressed by its position in the list the clipboard reports. The position is
        // looked up because the platform may order the list differently or add formats.
        fRtfFormat = int(held->formats().indexOf(QStringLiteral("text/rtf")));
    }
    // Runs after a skipped test as well, so no test leaves its data on the clipboard.
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    const QByteArray kRtf = QByteArrayLiteral("{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 a}");
    int fRtfFormat = -1;
};

TEST_F(Clipboard, savedStreamHoldsTheRichTextByteForByte)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    saveClipboardToStream(&stream);
    const QByteArray saved = stream.data();
    EXPECT_TRUE(saved.contains(kRtf));
    EXPECT_TRUE(saved.contains(QByteArrayLiteral("plain")));
    // Only the two ends are compared with fixed bytes, since what lies between depends on the
    // formats the platform offers.
    EXPECT_EQ(saved.front(), 1);
    EXPECT_EQ(saved.back(), 0);
}

TEST_F(Clipboard, copiesOneFormatAndRewinds)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    CopyStreamFromClipboard(fRtfFormat, &stream);
    // The stream is back at its start after the copy, so a caller can read it at once.
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.data(), kRtf);

    // A format the clipboard does not hold leaves the stream as it was.
    CopyStreamFromClipboard(1000, &stream);
    EXPECT_EQ(stream.data(), kRtf);
}

} // namespace

// Forms show these identifiers and read them back by position, so each table must name the
// members in declared order, every one of them.
template <typename E>
void expectNames(E first, const char *firstName, E last, const char *lastName)
{
    const auto names = enumNames<E>;
    // Fatal, because the lines below index the table: with a table that is too short they would
    // read past its end.
    ASSERT_EQ(int(names.size()), enumCount<E>);
    // Compares the characters; comparing the pointers would depend on where the literals are
    // stored.
    EXPECT_STREQ(names[std::size_t(first)], firstName);
    EXPECT_STREQ(names[std::size_t(last)], lastName);
}

TEST(EnumerationNames, nameEveryMemberInDeclaredOrder)
{
    expectNames(IndStateUnknown, "IndStateUnknown", Blastocyst, "Blastocyst");
    // The two members need not be the ends of the enumeration. This second pair checks places in
    // the middle, where two swapped names would pass the check of the first and last.
    expectNames(Deceased, "Deceased", LivedLessThan1Day, "LivedLessThan1Day");
    expectNames(male, "male", sexAmbiguous, "sexAmbiguous");
    expectNames(sexUnknown, "sexUnknown", female, "female");
    expectNames(sdNone, "sdNone", sdSurrogateOvumDonor, "sdSurrogateOvumDonor");
    expectNames(Not_Adopted, "Not_Adopted", Possibly_Into_Family, "Possibly_Into_Family");
    expectNames(Singleton, "Singleton", Triplets_Etc, "Triplets_Etc");
    expectNames(Not_Tested, "Not_Tested", Test_Verified, "Test_Verified");
    expectNames(noProband, "noProband", proband, "proband");
    expectNames(pLLeft, "pLLeft", pLRight, "pLRight");
    expectNames(hnfNone, "hnfNone", hnfKennitala, "hnfKennitala");
    expectNames(clearSymbol, "clearSymbol", eFilledSymbol, "eFilledSymbol");
    expectNames(stAffected, "stAffected", eCarrier, "eCarrier");
    // An enumeration without a table yields an empty one rather than failing to compile, so code
    // that fills a list from it has to expect no entries.
    EXPECT_TRUE(enumNames<eOutput>.empty()) << "enumerations no form binds have no table";
}
