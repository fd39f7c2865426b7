#pragma once

// Enumerated and set types shared across the system. Ordinals are written to the databases,
// settings files, the action log and the parameters between deliverables, so the order of every
// list below is part of a stored format: never insert, remove or reorder a member.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>

class QIODevice;
class QDataStream;

/** Number of members of an enumeration; specialised next to each enumeration below. */
template <typename E>
inline constexpr int enumCount = 0;

#define LINEACOR_ENUM_COUNT(type, count)                                                          \
    template <>                                                                                    \
    inline constexpr int enumCount<type> = count

/**
 * The identifiers of an enumeration's members in declared order, as forms show them and read
 * them back; specialised next to the enumerations that forms bind. Empty for the others.
 */
template <typename E>
inline constexpr std::span<const char *const> enumNames{};

// The table must name every member: a member added to the enumeration without its name fails
// to compile here rather than showing the wrong entry in a list.
#define LINEACOR_ENUM_NAMES(type, ...)                                                             \
    namespace enumNameTables {                                                                     \
    inline constexpr const char *type[] = {__VA_ARGS__};                                           \
    }                                                                                              \
    static_assert(int(std::size(enumNameTables::type)) == enumCount<type>,                         \
                  "every member of " #type " needs its name");                                     \
    template <>                                                                                    \
    inline constexpr std::span<const char *const> enumNames<type> = enumNameTables::type

/**
 * A set over the values 0 .. N-1 of an element type, held as a bit mask in which value n is
 * bit n (bit 0 the lowest). Where a set is stored as a number, `mask()` is that number.
 * Values outside 0 .. N-1 are never members: including one does nothing.
 * Operators follow the set algebra the stored formats were made with: `+` / `|` union,
 * `*` / `&` intersection, `-` difference.
 */
template <typename E, int N>
class TSet
{
    static_assert(N > 0 && N <= 64, "TSet holds at most 64 members");

public:
    using element_type = E;
    static constexpr int kCapacity = N;
    static constexpr std::uint64_t kAllBits = N == 64 ? ~std::uint64_t(0)
                                                      : ((std::uint64_t(1) << N) - 1);

    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> values)
    {
        for (E value : values)
            include(value);
    }

    /** The set whose members are the bits of `mask`; bits at N and above are dropped. */
    static constexpr TSet fromMask(std::uint64_t mask)
    {
        TSet result;
        result.fBits = mask & kAllBits;
        return result;
    }
    static constexpr TSet all() { return fromMask(kAllBits); }

    constexpr std::uint64_t mask() const { return fBits; }
    constexpr bool isEmpty() const { return fBits == 0; }
    constexpr int count() const
    {
        int n = 0;
        for (std::uint64_t bits = fBits; bits != 0; bits &= bits - 1)
            ++n;
        return n;
    }

    constexpr bool contains(E value) const
    {
        const int n = static_cast<int>(value);
        return n >= 0 && n < N && (fBits & bit(n)) != 0;
    }
    constexpr TSet &include(E value)
    {
        const int n = static_cast<int>(value);
        if (n >= 0 && n < N)
            fBits |= bit(n);
        return *this;
    }
    constexpr TSet &exclude(E value)
    {
        const int n = static_cast<int>(value);
        if (n >= 0 && n < N)
            fBits &= ~bit(n);
        return *this;
    }
    constexpr void clear() { fBits = 0; }

    constexpr TSet &operator+=(TSet other)
    {
        fBits |= other.fBits;
        return *this;
    }
    constexpr TSet &operator-=(TSet other)
    {
        fBits &= ~other.fBits;
        return *this;
    }
    constexpr TSet &operator*=(TSet other)
    {
        fBits &= other.fBits;
        return *this;
    }
    constexpr TSet &operator+=(E value) { return include(value); }
    constexpr TSet &operator-=(E value) { return exclude(value); }
    constexpr TSet &operator|=(TSet other) { return *this += other; }
    constexpr TSet &operator&=(TSet other) { return *this *= other; }

    friend constexpr TSet operator+(TSet a, TSet b) { return a += b; }
    friend constexpr TSet operator-(TSet a, TSet b) { return a -= b; }
    friend constexpr TSet operator*(TSet a, TSet b) { return a *= b; }
    friend constexpr TSet operator|(TSet a, TSet b) { return a += b; }
    friend constexpr TSet operator&(TSet a, TSet b) { return a *= b; }
    friend constexpr TSet operator+(TSet a, E value) { return a.include(value); }
    friend constexpr TSet operator-(TSet a, E value) { return a.exclude(value); }
    friend constexpr bool operator==(TSet a, TSet b) { return a.fBits == b.fBits; }

    /** True when every member of this set is also in `other`. */
    constexpr bool isSubsetOf(TSet other) const { return (fBits & ~other.fBits) == 0; }

private:
    static constexpr std::uint64_t bit(int n) { return std::uint64_t(1) << n; }

    std::uint64_t fBits = 0;
};

/** The set over every member of an enumeration that has an `enumCount`. */
template <typename E>
using TEnumSet = TSet<E, enumCount<E>>;

// ---- The individual and the family ----

enum eIndState : int {
    IndStateUnknown,
    Alive,
    Pregnancy,
    Deceased,
    Suicide,
    Miscarriage,
    Termination,
    Stillbirth,
    NeonatalDeath,
    LivedLessThan1Day,
    Blastocyst
};
LINEACOR_ENUM_COUNT(eIndState, 11);
LINEACOR_ENUM_NAMES(eIndState,
                    "IndStateUnknown", "Alive", "Pregnancy", "Deceased", "Suicide", "Miscarriage",
                    "Termination", "Stillbirth", "NeonatalDeath", "LivedLessThan1Day",
                    "Blastocyst");

enum eSexes : int { male, female, sexUnknown, sexAmbiguous };
LINEACOR_ENUM_COUNT(eSexes, 4);
LINEACOR_ENUM_NAMES(eSexes, "male", "female", "sexUnknown", "sexAmbiguous");

enum eSurrogateOrDonor : int {
    sdNone,
    sdSpermDonor,
    sdOvumDonor,
    sdSurrogate,
    sdSurrogateOvumDonor
};
LINEACOR_ENUM_COUNT(eSurrogateOrDonor, 5);
LINEACOR_ENUM_NAMES(eSurrogateOrDonor,
                    "sdNone", "sdSpermDonor", "sdOvumDonor", "sdSurrogate",
                    "sdSurrogateOvumDonor");

enum eAdoptionStatus : int { Not_Adopted, Into_Family, Out_Of_Family, Possibly_Into_Family };
LINEACOR_ENUM_COUNT(eAdoptionStatus, 4);
LINEACOR_ENUM_NAMES(eAdoptionStatus,
                    "Not_Adopted", "Into_Family", "Out_Of_Family", "Possibly_Into_Family");

enum ePregnancyType : int {
    Singleton,
    Identical_Twin,
    Dizygous_Twin,
    Twin_Type_Unknown,
    Triplets_Etc
};
LINEACOR_ENUM_COUNT(ePregnancyType, 5);
LINEACOR_ENUM_NAMES(ePregnancyType,
                    "Singleton", "Identical_Twin", "Dizygous_Twin", "Twin_Type_Unknown",
                    "Triplets_Etc");

enum eTested : int { Not_Tested, Tested, Test_Verified };
LINEACOR_ENUM_COUNT(eTested, 3);
LINEACOR_ENUM_NAMES(eTested, "Not_Tested", "Tested", "Test_Verified");

enum eProbands : int { noProband, consultand, proband };
LINEACOR_ENUM_COUNT(eProbands, 3);
LINEACOR_ENUM_NAMES(eProbands, "noProband", "consultand", "proband");

// Lower left, left, upper left, upper right, right, lower right of the symbol.
enum eProbandPos : int { pLLeft, pLeft, pULeft, pURight, pRight, pLRight };
LINEACOR_ENUM_COUNT(eProbandPos, 6);
LINEACOR_ENUM_NAMES(eProbandPos, "pLLeft", "pLeft", "pULeft", "pURight", "pRight", "pLRight");

enum eFamPos : int { wfMum, wfDad, wfChild };
LINEACOR_ENUM_COUNT(eFamPos, 3);

enum eHealthNumFormats : int { hnfNone, hnfNHS, hnfSocialSecurity, hnfKennitala };
LINEACOR_ENUM_COUNT(eHealthNumFormats, 4);
LINEACOR_ENUM_NAMES(eHealthNumFormats, "hnfNone", "hnfNHS", "hnfSocialSecurity", "hnfKennitala");

enum eAgeUncertainties : int { auCertain, au1Yr, au5Yrs, au10Yrs, auGuess };
LINEACOR_ENUM_COUNT(eAgeUncertainties, 5);

enum ePartnershipTypes : int {
    ptNormal,
    ptSeparated,
    ptDivorced,
    ptSpermDonor,
    ptOvumDonor,
    ptSurrogate,
    ptSurrogateOvumDonor,
    ptPlannedAdoption,
    ptHasSurrogate
};
LINEACOR_ENUM_COUNT(ePartnershipTypes, 9);

enum eRelLinePos : int {
    rlNormal,
    rlAbove,
    rlBelow,
    rlDefault,
    rlArcAbove,
    rlArcBelow,
    rlNoInfoOnParents
};
LINEACOR_ENUM_COUNT(eRelLinePos, 7);

enum eLineAttributes : int {
    laNormal,
    laDotted,
    laTwinQuery,
    laLight,
    laPossible,
    laNoParentInfo
};
LINEACOR_ENUM_COUNT(eLineAttributes, 6);

enum eLineSlopes : int { lsHorizontal, lsVertical, lsNeither, lsArcAbove, lsArcBelow };
LINEACOR_ENUM_COUNT(eLineSlopes, 5);

enum eRelationshipLineTypes : int { rlPartner, rlDescent, rlSib, rlOther, rlDonor, rlSurrogate };
LINEACOR_ENUM_COUNT(eRelationshipLineTypes, 6);

enum eSymbolTypes : int {
    clearSymbol,
    mNormal,
    qUR,
    qLR,
    qLL,
    qUL,
    ePlus,
    eMinus,
    eO,
    eHearsay,
    eCarrier,
    eQuery,
    eSideBar,
    eBarAbove,
    eCross,
    eX,
    eCrossAbove,
    stAffected,
    eHalfLeft,
    eHalfRight,
    eV,
    eI,
    eQuestion,
    ePresymptomatic,
    eFilledSymbol
};
LINEACOR_ENUM_COUNT(eSymbolTypes, 25);
LINEACOR_ENUM_NAMES(eSymbolTypes,
                    "clearSymbol", "mNormal", "qUR", "qLR", "qLL", "qUL", "ePlus", "eMinus", "eO",
                    "eHearsay", "eCarrier", "eQuery", "eSideBar", "eBarAbove", "eCross", "eX",
                    "eCrossAbove", "stAffected", "eHalfLeft", "eHalfRight", "eV", "eI",
                    "eQuestion", "ePresymptomatic", "eFilledSymbol");

enum eSymbolDrawn : int { stChar, stFile, stJpeg, stPng, stGif, stTiff, stBitmap };
LINEACOR_ENUM_COUNT(eSymbolDrawn, 7);

// ---- Drawing and the screen ----

enum eOutput : int {
    oPrinter,
    oBitmap,
    oScreen,
    oCanvas,
    oMetafile,
    oCopy,
    oPrintPreview,
    oTrial,
    oMarriageNode
};
LINEACOR_ENUM_COUNT(eOutput, 9);

enum eSelectionStates : int { notSelected, ssPrimary, ssSecondary, ssDragging };
LINEACOR_ENUM_COUNT(eSelectionStates, 4);

enum eDirections : int { dLeft, dRight, dUp, dDown, dNone };
LINEACOR_ENUM_COUNT(eDirections, 5);

enum eMetafileTypes : int {
    sendToFile,
    sendToClipboard,
    sendToMemoryForPrinter,
    sendToNone,
    sendToTempFile,
    sendToSnapshotFile
};
LINEACOR_ENUM_COUNT(eMetafileTypes, 6);

enum eLineTypes : int { ltSymbols, ltRelationships, ltBoxes };
LINEACOR_ENUM_COUNT(eLineTypes, 3);

enum eItemIDs : int {
    iiFirstName,
    iiLastName,
    iiComment,
    iiAddInfo,
    iiSampleNum,
    iiSampleLocations,
    iiSamples,
    iiDOB,
    iiAge,
    iiCurrentAge,
    iiDiagnosisAge,
    iiTests,
    iiIDs,
    iiAddress1,
    iiAddress2,
    iiCity,
    iiCounty,
    iiCountry,
    iiZip,
    iiEthnicity,
    iiHealthNum,
    iiProband,
    iiSex,
    iiMaidenname,
    iiKnownas,
    iiDod,
    iiIindid,
    iiNull,
    iiFullDiagnosis,
    iiHNVerified,
    iiHNFormat,
    iiMMR,
    iiBRCA,
    iiReceptors,
    iiMSI,
    iiOophorectomy,
    iiGrade
};
LINEACOR_ENUM_COUNT(eItemIDs, 37);

enum eDrawingControls : int {
    dcDetectCon,
    dcShowKinship,
    dcShowMarriageNames,
    dcShowCommentOnScreen,
    dcCheckForCrossedLines,
    dcAutodetectNoIssue,
    dcShowRelComment
};
LINEACOR_ENUM_COUNT(eDrawingControls, 7);

enum eMarkerPrintTypes : int { mpText, mpSeparated, mpBoxed };
LINEACOR_ENUM_COUNT(eMarkerPrintTypes, 3);

enum eSideOfPedigree : int { spBoth, spMaternal, spPaternal };
LINEACOR_ENUM_COUNT(eSideOfPedigree, 3);

enum eDegreesOfRelationship : int { drAll, drFirst, drSecond, drThird, drFourth, drFifth };
LINEACOR_ENUM_COUNT(eDegreesOfRelationship, 6);

enum eSubsets : int { ssAll, ssDesc, ssPat, ssMat, ssPatMat, ssDirect };
LINEACOR_ENUM_COUNT(eSubsets, 6);

enum ePedigreeFormState : int { pfsNormal, pfsLookingForAnchor, pfsUnmoved };
LINEACOR_ENUM_COUNT(ePedigreeFormState, 3);

enum eBarStyles : int { bsStandard, bsSilver, bsOlive, bsBlue, bsClassic, bsAuto, bsXp };
LINEACOR_ENUM_COUNT(eBarStyles, 7);

enum eTaskDlgShowStates : int { tdsSymListAddImage, tdsSymListAddChar, tdsSymbListAddSelect };
LINEACOR_ENUM_COUNT(eTaskDlgShowStates, 3);

// ---- Dates, users, databases and files ----

enum eDateCertainties : int { dcNoDate, dcEntire, dcDay, dcMonth, dcYear, dcNoMonth, dcNoDay };
LINEACOR_ENUM_COUNT(eDateCertainties, 7);

// Month/day/year, day/month/year, year/month/day, and the compact year-month-day form.
enum eDateTypes : int { dtUSA, dtUK, dtEuropean, dtStandard };
LINEACOR_ENUM_COUNT(eDateTypes, 4);

enum eUserPermissions : int {
    upStandard,
    up1,
    up2,
    up3,
    up4,
    up5,
    up6,
    up7,
    up8,
    up9,
    up10,
    up11,
    upAdministrator,
    up13,
    up14,
    up15
};
LINEACOR_ENUM_COUNT(eUserPermissions, 16);

// Written as the PedigreeAction column of the action log.
enum eUserActionKinds : int {
    uaNone,
    uaOpenPed,
    uaSaveMetafile,
    uaSaveJPeg,
    uaSaveBitmap,
    uaCopyPed,
    uaExportGEDCOM,
    uaUpdatePed,
    uaPrintPed,
    uaCreatePed,
    uaCheckedOut,
    uaCheckedIn,
    uaCopiedOut,
    uaCopiedIn,
    uaAnonymousGEDCOM,
    uaEmailed,
    uaEncrypted,
    uaSavePNG
};
LINEACOR_ENUM_COUNT(eUserActionKinds, 18);

enum eDBTypes : int { dbtMSAccess, dbtSQLServer, dbtMySql, dbtOracle };
LINEACOR_ENUM_COUNT(eDBTypes, 4);

enum eCopyKinds : int {
    ckJustCopy,
    ckCheckIn,
    ckCheckOut,
    ckCheckedIn,
    ckCheckedOut,
    ckCopyAndDelete,
    ckJustCheckIn
};
LINEACOR_ENUM_COUNT(eCopyKinds, 7);

enum ePedigreeSourceKinds : int { pskNotKnown, pskIndividual, pskOther, pskIndPermissionOK };
LINEACOR_ENUM_COUNT(ePedigreeSourceKinds, 4);

enum eAnalyses : int {
    LINKAGEPackage,
    BayesMendelPackage,
    TyrerCuzickPackage,
    eaDot,
    eaMerlin
};
LINEACOR_ENUM_COUNT(eAnalyses, 5);

enum eHaplotyping : int { ehGeneral, ehRecessive, ehDominant, ehMerlin, ehNoCrossOver };
LINEACOR_ENUM_COUNT(eHaplotyping, 5);

enum eSaveOptionsName : int { soNoTitle, soNumber, soNumericNumber, soName };
LINEACOR_ENUM_COUNT(eSaveOptionsName, 4);

enum eSaveOptionsFileType : int { soPNG, soJPG, soEMF, soBMP };
LINEACOR_ENUM_COUNT(eSaveOptionsFileType, 4);

enum eSaveOptionsClose : int { soNever, soAlways, soSometimes, soOnCommand };
LINEACOR_ENUM_COUNT(eSaveOptionsClose, 4);

// ---- Risk information ----

enum eBRCATests : int { btNone, btScreen, btMutation, btWaiting };
LINEACOR_ENUM_COUNT(eBRCATests, 4);

enum eBRCATestResults : int {
    trNoTest,
    trNegative,
    trBRCA1Positive,
    trBRCA2Positive,
    trBothPositive,
    trWaiting
};
LINEACOR_ENUM_COUNT(eBRCATestResults, 6);

enum eMrkrValues : int { mvNotDone, mvPositive, mvNegative };
LINEACOR_ENUM_COUNT(eMrkrValues, 3);

enum eBrGrades : int { bgUnknown, bg1, bg2, bg3 };
LINEACOR_ENUM_COUNT(eBrGrades, 4);

enum eCRCLocs : int { clUnknown, clProximal, clDistal };
LINEACOR_ENUM_COUNT(eCRCLocs, 3);

enum eDCISTreatments : int { dtIgnore, dtAdd10, dtAsBrCa };
LINEACOR_ENUM_COUNT(eDCISTreatments, 3);

// ---- Changed fields for saving: a save writes only the columns of the members passed ----

enum ePedInfo : int {
    piName,
    piNumber,
    piReason,
    piGroup,
    piDateRev,
    piWhoRev,
    piComment,
    piDeletionNum,
    piNumSymbols,
    piCIO,
    piCIOBy,
    piCIODate,
    piCIOConnections,
    piAnchors,
    piFamConsang,
    piDateTaken
};
LINEACOR_ENUM_COUNT(ePedInfo, 16);

enum eRelInfo : int {
    riRelType,
    riNoIssue,
    riNoIssueReason,
    riMarriageType,
    riInformal,
    riConsanguineous,
    riXShift,
    riYShift,
    riUserMarriageID,
    riComments,
    riColour,
    riPossible
};
LINEACOR_ENUM_COUNT(eRelInfo, 12);

enum eSymInfo : int {
    siDelete,
    siHidden,
    siMum,
    siDad,
    siPx,
    siPy,
    siTwinID,
    siPregnancyNum,
    siPregnancyType,
    siHideInfo,
    siSymSet,
    siIndState,
    siProbandStatus,
    siAdoptionStatus,
    siFirstName,
    siSurname,
    siSex,
    siNumInd,
    siEthnicity,
    siMaidenName,
    siKnownAs,
    siPreviousName,
    siDOB,
    siDOD,
    siAge,
    siAddress1,
    siAddress2,
    siCity,
    siCounty,
    siCountry,
    siZip,
    siNHSNum,
    siComment,
    siAddInfo,
    siNoIssue,
    siNoIssueReason,
    siDetailsHidden,
    siID,
    siProbandPos,
    siSurrogateOrDonor,
    siRezuzDB,
    siAnchors,
    siPopupInfo,
    siOtherDBID,
    siRiskInfo,
    siHapBar,
    siPaBar,
    siMaBar,
    siHNVerified,
    siHNFormat,
    siTested
};
LINEACOR_ENUM_COUNT(eSymInfo, 51);

enum ePedSourceInfo : int {
    psiPedigreeSourceID,
    psiPedigreeID,
    psiUpdateDate,
    psiSourceKind,
    psiSourceID,
    psiOtherSourceID,
    psiComment
};
LINEACOR_ENUM_COUNT(ePedSourceInfo, 7);

// ---- Set types ----

using TDateCertainties = TEnumSet<eDateCertainties>;
using TSymbolSets = TEnumSet<eSymbolTypes>;
using TLineAttributes = TEnumSet<eLineAttributes>;
using TDrawingControls = TEnumSet<eDrawingControls>;
using TUserPermissions = TEnumSet<eUserPermissions>;
using TDataItemIDs = TEnumSet<eItemIDs>;
using TTaskDlgShowStates = TEnumSet<eTaskDlgShowStates>;
using eWhoInFam = TEnumSet<eFamPos>;
using setPedInfo = TEnumSet<ePedInfo>;
using setRelInfo = TEnumSet<eRelInfo>;
using setSymInfo = TEnumSet<eSymInfo>;
using setPedSourceInfo = TEnumSet<ePedSourceInfo>;

/** A group number 0 .. 31: users' permissions and group memberships. */
using bits = int;
/** The 32-bit group set; stored as its bit mask (`mask()`, `fromMask`). */
using bitset = TSet<bits, 32>;

/** One dated entry of a pedigree's update history. */
struct TDateListItem
{
    QString description;
    QDateTime date;
    std::int32_t DBID = 0;
};

// ---- Routines ----

/** A text that should hold a number and does not. */
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The number of groups in the set. */
int countSetBits(bitset set);
/** The group numbers in ascending order joined by ","; the empty set gives " " (one blank). */
QString groupSetToText(bitset set);
/**
 * The groups named by a comma-separated text; the text is trimmed and an empty text gives the
 * empty set. Numbers outside 0 .. 31 are skipped. An item that is not a whole number throws
 * `EConvertError` to the caller.
 */
bitset textToGroupSet(const QString &text);

/** The decimal text of `value`. */
QString safeIntToText(qint64 value);

/**
 * Appends the bytes the clipboard holds in the format with index `format` (an index into the
 * clipboard's list of formats) to `stream` and rewinds it to position 0. A format without data
 * leaves the stream untouched. `stream` must not be null.
 */
void CopyStreamFromClipboard(int format, QIODevice *stream);
/**
 * Writes the clipboard format with index `format` when it has data: the format number (qint32),
 * its name (a QString: the MIME type), the data size (qint64) and the data bytes, unchanged.
 */
void writeClipboardFormat(int format, QDataStream &writer);
/**
 * Writes the list-start marker, every clipboard format in the clipboard's order, and the
 * list-end marker. When there is no clipboard it shows "Opening clipboard" and writes nothing.
 */
void saveClipboardToStream(QIODevice *stream);
