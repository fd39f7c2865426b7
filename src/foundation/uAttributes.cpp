/*
 * Keeps the program's settings in one object and moves them between memory, three settings files
 * and several side files. Creation sets defaults, then reads the side lists and the second and
 * global files; loadAttributes(true) brings in the user file. Plain values travel through the
 * TSettingKeys tables, while values that need a check or a conversion have matching read and write
 * code. writeAttributes() saves chiefly the user file and side files, writeDialogCloseSettings()
 * the second and global files. The privacy view changes fields in memory and ends by reloading
 * them.
 */
#include "uAttributes.h"

#include "uAnalysisData.h"
#include "uAnsi.h"
#include "uCanvas.h"
#include "uCipher.h"
#include "uFolders.h"
#include "uIniFile.h"
#include "uMessageDialog.h"
#include "uSettingsFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QScreen>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

TViewAttributes &settings()
{
    if (TViewAttributes *const installed = TScopedInstance<TViewAttributes>::installed())
        return *installed;
    // The stand-in reads no settings files, so it holds every default. It does
    // not announce the program version to the messages: that stays the part of
    // the settings object the library puts in place. It lives until the process
    // ends, never destroyed, so no late reader finds it gone.
    static TViewAttributes *const standIn = [] {
        // The constructor sets the footer version as a side effect, so the value from before is
        // saved here and put back after it.
        const std::optional<QString> footer = messageFooterVersion();
        auto *made = new TViewAttributes(nullptr);
        setMessageFooterVersion(footer);
        return made;
    }();
    return *standIn;
}

// Used when the global settings name no phrase. Pass keys already stored under this text can only
// be deciphered with it, so changing it would make them unreadable.
const QString TViewAttributes::kDefaultPassKeyPhrase
    = QStringLiteral("Lineacor keeps this pass key for enciphered family files");
// Follows each set name in the stored heading string. It is part of the file format: writing and
// reading must use the same text, and a name that contained it would be read back as two names.
const QString TViewAttributes::kHeadingSeparator = QStringLiteral("\u00AC`");

namespace {

// These hooks belong to the process, not to one settings object. While they are set, the Rezuz
// user name is kept by whoever supplied them, and loading and writing go through them instead of
// through fRezuzUserName.
TViewAttributes::TRezuzNameReader gRezuzNameReader;
TViewAttributes::TRezuzNameWriter gRezuzNameWriter;

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// A Single goes to the file by its shortest decimal form, so 0.1 stays "0.1"
// instead of the digits of the nearest double.
double singleForFile(float value)
{
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same float. For
    // 0.1f that is "0.1", which strtod turns into the double 0.1; a plain widening would give
    // about 0.100000001490116.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return double(value);
    return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

// A stored number outside 0 to enumCount - 1 gives the default, because a cast would otherwise
// produce a value that no enumerator stands for. This relies on the enumeration being numbered
// from 0 without gaps.
template <typename E>
E readOrdinal(const TMemIniFile &ini, const QString &section, const QString &key, E defaultValue)
{
    const int value = ini.ReadInteger(section, key, int(defaultValue));
    return value >= 0 && value < enumCount<E> ? E(value) : defaultValue;
}

void showWarning(const QString &title, const QString &instruction, const QString &content)
{
    showMessageDialog(title, instruction, content, cbOK, 0, tiWarning);
}

} // namespace

// ---- The keys of the settings files ----

struct TSettingKeys
{
    using A = TViewAttributes;

    // One row ties a section and key to a member and its default. Defaults, reading and writing
    // all walk the same rows, so a new plain setting needs one row and cannot be read under one
    // name and written under another. The section and key texts are the file format, odd spellings
    // included: a corrected spelling would no longer find the value that existing files hold.
    template <typename T>
    struct Key
    {
        const char *section;
        const char *key;
        T A::*field;
        T defaultValue;
    };
    using BoolKey = Key<bool>;
    using IntKey = Key<int>;
    // The default is a plain character pointer so that the table can be constexpr; text() turns it
    // into a QString, as Latin-1, when it is used.
    struct TextKey
    {
        const char *section;
        const char *key;
        QString A::*field;
        const char *defaultValue;
    };

    // The user settings file.
    static constexpr BoolKey kUserBools[] = {
        {"Dimensions", "Keep print scale", &A::fKeepPrintScale, false},
        {"Dimensions", "Separation aligned", &A::fSymbolUnitsAligned, true},
        {"Screen items", "First names", &A::fShowFirstName, true},
        {"Screen items", "Last name", &A::fShowLastName, true},
        {"Screen items", "Previous name", &A::fShowPreviousName, true},
        {"Screen items", "Maiden name", &A::fShowMaiden, false},
        {"Screen items", "Known as", &A::fShowKnownAs, false},
        {"Screen items", "DOB", &A::fShowDOB, true},
        {"Screen items", "DOD", &A::fShowDOD, true},
        {"Screen items", "Age", &A::fShowAge, false},
        {"Screen items", "Age upper right", &A::fShowAgeUpR, false},
        {"Screen items", "Current age", &A::fShowCurrentAge, false},
        {"Screen items", "Age diagnosis", &A::fShowDiagAge, false},
        {"Screen items", "Full diagnosis", &A::fShowFullDiag, false},
        {"Screen items", "Confirmations", &A::fShowConfirmations, false},
        {"Screen items", "Test results", &A::fShowTestResults, true},
        {"Screen items", "Test date", &A::fShowTestDate, true},
        {"Screen items", "ID", &A::fShowIDs, true},
        {"Screen items", "DB ID", &A::fShowDBID, false},
        {"Screen items", "Given ID", &A::fShowGivenID, false},
        {"Screen items", "Sequence number", &A::fShowSeqNum, false},
        {"Screen items", "Roman numerals", &A::fShowRomanNumerals, false},
        {"Screen items", "Comment", &A::fShowComment, false},
        {"Screen items", "Comment top left", &A::fCommentTopLeft, false},
        {"Screen items", "Address", &A::fShowAddress, false},
        {"Screen items", "Street", &A::fShowStreet, false},
        {"Screen items", "Town", &A::fShowTown, false},
        {"Screen items", "County", &A::fShowCounty, false},
        {"Screen items", "Country", &A::fShowCountry, false},
        {"Screen items", "Zip", &A::fShowZip, false},
        {"Screen items", "Additional information", &A::fShowAddInfo, false},
        {"Screen items", "Sample number", &A::fShowSampleNum, false},
        {"Screen items", "Ethnicity", &A::fShowEthnicity, false},
        {"Screen items", "Health number", &A::fShowHealthNum, false},
        {"Screen items", "Sample details", &A::fShowSampleDetails, false},
        {"Screen items", "Suggest pedigre ID", &A::fSuggestPedID, false},
        {"Screen items", "Accession", &A::fShowAccession, true},
        {"Screen items", "External ID", &A::fShowExternalID, false},
        {"Screen items", "Use popup", &A::fUsePopup, false},
        {"Screen items", "Popup comment", &A::fPopupComment, false},
        {"Screen items", "Add Info Popup", &A::fAddInfoPopup, false},
        {"Screen items", "Address Popup", &A::fAddressPopup, false},
        {"Screen items", "Extra Popup", &A::fExtraPopup, false},
        {"Screen items", "Test Popup", &A::fTestPopup, false},
        {"Screen items", "Manifestations popup", &A::fManifPopup, false},
        {"Screen items", "Name Popup", &A::fNamePopup, false},
        {"Screen items", "Dates of birth and death", &A::fDOBDOD, false},
        {"Screen items", "Print Popup", &A::fPrintPopup, false},
        {"User item", "Letters from user DB", &A::fGetLettersFromUser, false},
        {"User item", "Letters from folder", &A::fGetLettersFromFolder, false},
        {"User item", "Simple realignment", &A::fUseSimplePositioning, false},
        {"User item", "Show Partners In Subsets", &A::fShowPartnersInSubsets, false},
        {"User item", "Measure in metres", &A::fMetric, true},
        {"User item", "Use defined patterns", &A::fUseDefinedPatterns, false},
        {"User item", "Use symbols", &A::fUseSymbolAssociations, false},
        {"User item", "Transfer DOB OK", &A::fTransferDOBOK, false},
        {"User item", "Warn on external update", &A::fWarnExtUpdate, false},
        {"User item", "Empty Pedigree", &A::fNewPedigreeIsEmpty, true},
        {"User item", "Always include PD", &A::fAlwaysShowPD, true},
        {"User item", "Use external disease list", &A::fUseExtDiseaseList, false},
        {"User item", "Consultand is c", &A::fConsultandC, false},
        {"User item", "Allow External data edit", &A::fAllowExtDBEdit, true},
        {"Manifestation", "Showing", &A::fShowManifestationsDetails, true},
        {"Manifestation", "Show box", &A::fDrawManifestationBox, false},
        {"Haplotypes", "Show box", &A::fDrawHapotypeBox, false},
        {"Haplotypes", "Haplotype patterns", &A::fUseHaplotypePatterns, false},
        {"Pedigree box", "Surrounding box", &A::fDrawPedigreeBox, false},
        {"Pedigree box", "Roman numerals on printout", &A::fShowRomanNumeralsOnPrintout, false},
        {"Pedigree box", "Print initials", &A::fShowInitials, false},
        {"Pedigree box", "McKusick", &A::fIncludeMcKusick, false},
        {"Pedigree box", "ICD10", &A::fIncludeICD10, false},
        {"Pedigree box", "SNOMED", &A::fIncludeSNOMED, false},
        {"Pedigree box", "Other code", &A::fIncludeOtherCode, false},
        {"Pedigree box", "Showing", &A::fDisplayPedigreeDescription, true},
        {"Pedigree box", "Position", &A::fDisplayAcrossTop, true},
        {"Pedigree box", "Number", &A::fPedNum, true},
        {"Pedigree box", "Size", &A::fPedSize, true},
        {"Pedigree box", "Name", &A::fPedName, true},
        {"Pedigree box", "Comment", &A::fPedComment, false},
        {"Pedigree box", "Created date", &A::fPedCreated, true},
        {"Pedigree box", "Created by", &A::fPedCreatedBy, true},
        {"Pedigree box", "Update date", &A::fPedUpdated, true},
        {"Pedigree box", "Updated by", &A::fPedUpdatedBy, true},
        {"Pedigree box", "Review date", &A::fPedReview, false},
        {"Pedigree box", "Review by", &A::fPedReviewBy, false},
        {"Pedigree box", "Review reason", &A::fPedReviewReason, false},
        {"Pedigree box", "Date printed", &A::fPedDatePrinted, true},
        {"Pedigree box", "Consnguinity shown", &A::fConsangShown, true},
        {"Pedigree box", "Information sources", &A::fInfoSrc, true},
        {"Pedigree box", "Ethnicities", &A::fEthnic, true},
        {"Risk information", "Show risk info", &A::fShowRiskInfo, false},
        {"Risk information", "MMR analysis", &A::fShowMMR, false},
        {"Risk information", "BRCA analysis", &A::fShowBRCA, false},
        {"Risk information", "ER analysis", &A::fShowER, false},
        {"Risk information", "PrR analysis", &A::fShowPrR, false},
        {"Risk information", "HER2 analysis", &A::fShowHER2, false},
        {"Risk information", "IDC Grade", &A::fShowGrade, false},
        {"Risk information", "MSI analysis", &A::fShowMSI, false},
        {"Risk information", "Oophorectomy", &A::fShowOophorectomy, false},
        {"Risk information", "Melanoma", &A::fShowMelanoma, false},
        {"Import types", "GEDCOM", &A::fAllowGEDCOM, true},
        {"Import types", "Orvane 2", &A::fAllowOrvane2, true},
        {"Proportional", "Shown", &A::fPropSpacing, true},
        {"Genetic markers", "Show markers", &A::fShowGeneticMarkers, false},
        {"Genetic markers", "Chromosome or set", &A::fUsingChromosomeSet, false},
        {"Directories", "CSV header", &A::fCSVHeader, false},
        {"Pass key", "Email", &A::fEmailEncrypt, false},
    };

    // These numbers are taken as the file gives them, without a range check. A setting that needs
    // one, such as a scale or an enumeration, is therefore read by hand in loadAttributes() and
    // has no row here. "Texture file" is an index into the texture names, with -1 for none;
    // loadTexture() checks it before use.
    static constexpr IntKey kUserInts[] = {
        {"Background", "Colour", &A::fBkColour, 0xD7FFFF},
        {"Background", "Styler", &A::fStyler, 0},
        {"Background", "Style", &A::fStyle, 0},
        {"Background", "Page Index", &A::fToolbarPageIndex, 0},
        {"Dimensions", "Vertical separation", &A::fVertSep, 12},
        {"Dimensions", "Horizontal separation", &A::fHorzSep, 6},
        {"Dimensions", "Symbol width", &A::fHalfSymWidth, 300},
        {"Dimensions", "Separation units", &A::fSepUnits, 300},
        {"Lines", "Symbol lines", &A::fSymLineWidth, 7},
        {"Lines", "Box lines", &A::fBoxLineWidth, 7},
        {"Lines", "Relationship lines", &A::fRelLineWidth, 7},
        {"Lines", "Sibling lines", &A::fSibLineHt, 40},
        {"Screen items", "Texture file", &A::fTextureFilenameIndex, -1},
        {"Screen items", "Popup colour", &A::fPopupColour, 0xD7FFFF},
        {"Screen items", "Popup gradient colour", &A::fPopupGradientColour, 0xD7FFFF},
        {"Screen items", "Source text colour", &A::fSrcTxtColour, 0},
        {"Screen items", "Popup max duration", &A::fPopupMax, 10},
        {"Screen items", "Popup lag time", &A::fPopupLag, 300},
        {"User item", "Default find ind type", &A::fDefFindIndType, 0},
        {"Manifestation", "Manifestation box colour", &A::fManifestationBoxColour, 255},
        {"Pedigree box", "Box colour", &A::fPedBoxColour, 0xFF0000},
        {"Tolerances", "Date search", &A::fDateTolerance, 31},
    };

    static constexpr TextKey kUserTexts[] = {
        {"Screen items", "Popup heading", &A::fPopupHeading, "Additional Information about Symbols"},
        {"User item", "External DB queries", &A::fExtDBQueryFileName, ""},
        {"Text", "Colour list", &A::fManifestationListHeading, "Definitions"},
        {"Text", "Heading", &A::fHeading, "Clinical Genetics Service"},
        {"Genetic markers", "Chromosome", &A::fChromosomeOrSet, ""},
        {"Genetic markers", "Default marker set", &A::fDefMarkerSetName, ""},
        {"Genetic markers", "General", &A::fDefMarkerPos, "1,2,3"},
        {"Genetic markers", "Ind", &A::fDefIndMarkerPos, "1,2,3"},
        {"Genetic markers", "IndID", &A::fDefIDPlusMarkersPos, "1,2,3,4"},
        {"Directories", "MetafileName", &A::fMetafileDir, ""},
        {"Directories", "JPEGFileDir", &A::fJPEGDir, ""},
        {"Directories", "PNGFileDir", &A::fPNGDir, ""},
        {"Directories", "BitmapFileDir", &A::fBitmapDir, ""},
        {"Directories", "GEDCOMFileDir", &A::fGEDCOMDir, ""},
        {"Directories", "Pedigree List files", &A::fPedsDir, ""},
        {"Directories", "CSV files", &A::fCsvDir, ""},
        {"Pass key", "Target", &A::fTargetName, ""},
        {"Pass key", "Target address", &A::fTargetAddr, ""},
        {"Pass key", "Sender", &A::fSenderName, ""},
        {"Pass key", "Sender address", &A::fSenderAddr, ""},
        {"Pass key", "Subject", &A::fMsgSubject, ""},
    };

    // The second per-user file.
    static constexpr BoolKey kSecondBools[] = {
        {"File locations", "Generations limited", &A::fLimitToGenerationsOutput, false},
        {"Risk information", "Age 40", &A::fAge40, false},
        {"Screen items", "Ignore anchors", &A::fIgnoreAnchors, false},
        {"Screen items", "Centre pedigrees", &A::fCentrePedigreeInWindow, true},
        {"Snapshots", "Snapshot on or off", &A::fSaveSnapshots, false},
        {"Import types", "Add missing parents", &A::fAddMissingParents, false},
        {"Genetic markers", "Keep close markers together", &A::fHaplotypeCloseMrkrs, false},
        {"User item", "Show Boadicea dialog when running", &A::fShowBoadiceaDialog, false},
        {"Manifestation", "Always in colour", &A::fAlwaysOutputInColour, false},
    };

    // The rows for the second file are read once, at creation, and written by
    // writeDialogCloseSettings(). loadAttributes() and writeAttributes() do not touch them, so
    // moving a row between the user tables and these changes when the setting is loaded and saved,
    // as well as where.
    static constexpr IntKey kSecondInts[] = {
        {"File locations", "Num generations", &A::fGenerationsLimit, 4},
        {"Screen items", "Symbols to use", &A::fSymbolsToUse, -1},
        {"Pedigree box", "Vertical offset", &A::fPBVertOffset, 0},
    };

    static constexpr TextKey kSecondTexts[] = {
        {"Risk information", "Boadicea URL", &A::fBoadiceaURL, ""},
    };

    // Covers only the members that have a row. TViewAttributes::setDefaults() calls this first and
    // then sets the remaining members by hand.
    static void setDefaults(A &a)
    {
        for (const auto &k : kUserBools)
            a.*k.field = k.defaultValue;
        for (const auto &k : kUserInts)
            a.*k.field = k.defaultValue;
        for (const auto &k : kUserTexts)
            a.*k.field = text(k.defaultValue);
        for (const auto &k : kSecondBools)
            a.*k.field = k.defaultValue;
        for (const auto &k : kSecondInts)
            a.*k.field = k.defaultValue;
        for (const auto &k : kSecondTexts)
            a.*k.field = text(k.defaultValue);
    }

    // A missing key gives the default of its row, not the value the member holds at the moment. A
    // read therefore replaces the whole group, and changes not yet written are lost; leaving the
    // privacy view depends on this.
    template <typename BoolKeys, typename IntKeys, typename TextKeys>
    static void read(A &a,
                     const TMemIniFile &ini,
                     const BoolKeys &bools,
                     const IntKeys &ints,
                     const TextKeys &texts)
    {
        for (const auto &k : bools)
            a.*k.field = ini.ReadBool(text(k.section), text(k.key), k.defaultValue);
        for (const auto &k : ints)
            a.*k.field = ini.ReadInteger(text(k.section), text(k.key), k.defaultValue);
        for (const auto &k : texts)
            a.*k.field = ini.ReadString(text(k.section), text(k.key), text(k.defaultValue));
    }

    // Writes each row, also when the value equals the default. Once saved, a setting no longer
    // follows a later change of the default in the table.
    template <typename BoolKeys, typename IntKeys, typename TextKeys>
    static void write(const A &a,
                      TMemIniFile &ini,
                      const BoolKeys &bools,
                      const IntKeys &ints,
                      const TextKeys &texts)
    {
        for (const auto &k : bools)
            ini.WriteBool(text(k.section), text(k.key), a.*k.field);
        for (const auto &k : ints)
            ini.WriteInteger(text(k.section), text(k.key), a.*k.field);
        for (const auto &k : texts)
            ini.WriteString(text(k.section), text(k.key), a.*k.field);
    }
};

namespace {

const QString sDimensions = QStringLiteral("Dimensions");
const QString sUserItem = QStringLiteral("User item");
const QString sPassKey = QStringLiteral("Pass key");
const QString kPassKeyValue = QStringLiteral("Key");
const QString kPassKeyCheck = QStringLiteral("Key check");
const QString sHaplotypeHeadings = QStringLiteral("Haplotype headings");
const QString sUserFields = QStringLiteral("User fields to display");
const QString sDirectories = QStringLiteral("Directories");
const QString sFileLocations = QStringLiteral("File locations");
const QString kDotPath = QStringLiteral("Dot path");
// The first line of the font file must equal this text exactly; otherwise readFontFile() takes no
// font from the file.
const QString kFontFileHeader = QStringLiteral("Lineacor font file 1");

} // namespace

// ---- TFontWrapper ----

TFontWrapper::TFontWrapper(const TFont &font)
    : FFont(font)
{
}

// Writes seven parts separated by tabs, in the order fromLine() reads them by position. The pixel
// height is stored together with its resolution, so the pair comes back unchanged on a screen of
// another resolution.
QString TFontWrapper::toLine() const
{
    QString name = FFont.Name;
    // A tab inside the name would make an eighth part, and fromLine() refuses a line that does not
    // have exactly seven.
    name.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return QStringList{name,
                       QString::number(FFont.Height),
                       QString::number(FFont.Color),
                       QString::number(FFont.Style),
                       QString::number(FFont.Charset),
                       QString::number(FFont.Orientation),
                       QString::number(FFont.PixelsPerInch)}
        .join(QLatin1Char('\t'));
}

// All or nothing: a wrong number of parts, a blank name or one part that is not a number rejects
// the line, so no half-filled font gets out.
std::optional<TFontWrapper> TFontWrapper::fromLine(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() != 7 || parts[0].trimmed().isEmpty())
        return std::nullopt;
    bool ok[6] = {};
    TFont font;
    font.Name = parts[0];
    font.Height = parts[1].toInt(&ok[0]);
    font.Color = parts[2].toInt(&ok[1]);
    font.Style = parts[3].toUInt(&ok[2]);
    font.Charset = parts[4].toInt(&ok[3]);
    font.Orientation = parts[5].toInt(&ok[4]);
    font.PixelsPerInch = parts[6].toInt(&ok[5]);
    for (bool each : ok) {
        if (!each)
            return std::nullopt;
    }
    // The mask of all four flags together is the greatest style accepted. A resolution of 0 or
    // below is refused because no point size can be turned into a pixel height with it.
    if (font.PixelsPerInch <= 0 || font.Style > (fsBold | fsItalic | fsUnderline | fsStrikeOut))
        return std::nullopt;
    return TFontWrapper(font);
}

// ---- Creation ----

TViewAttributes::TViewAttributes(TSettingsFiles *files)
    : fFiles(files)
    , fVTVersion(QStringLiteral(LINEACOR_VERSION))
{
    // Stored font names stay as the files hold them; Qt draws the faces this
    // system lacks with metric-compatible ones.
    installFontSubstitutions();
    makeDataFolders();
    const int screenDpi = screenPixelsPerInch();
    // Has to come before setDefaults(): the default fonts take fHorzPixels as their resolution and
    // get their pixel height from it.
    setResolution(screenDpi, screenDpi);
    setDefaults();
    // The readers follow setDefaults() because it resets the members they fill; in the other order
    // the values just read would be overwritten.
    readSideListsAtCreation();
    // Apart from older analysis folders, the user settings file is not consulted during creation.
    // Its settings stay at their defaults until loadAttributes(true) is called.
    readSecondAndGlobalFiles();
    fRunningFromNetwork = fFiles && fFiles->libraryOnNetworkDrive();
    updateOutputInColour();
    setMessageFooterVersion(fVTVersion);
    findUserTables();
}

// Takes back the version that the constructor gave to the messages.
TViewAttributes::~TViewAttributes()
{
    setMessageFooterVersion(std::nullopt);
}

// Resets the settings in memory; no file is touched. The analysis folders and the side lists are
// not among the members reset here.
void TViewAttributes::setDefaults()
{
    TSettingKeys::setDefaults(*this);
    fScale = 1.0f;
    fPrintScale = 1.0f;
    fGraphScale = 1.0f;
    fDefaultProbandPos = pLLeft;
    fRelLinePosSetting = rlNormal;
    fHealthNumFormat = hnfNone;
    fMarkerPrintType = mpText;
    fDCISTreatment = dtIgnore;
    fSymbolsChecked = {};
    fTaskDialogStates = {};
    fDrawingControls = {dcDetectCon, dcShowKinship, dcCheckForCrossedLines};
    fQDiseases = {};
    fQDiseasesAge = {};
    fCSVFields = {};
    fCSVUserFields = {};
    fPassKey.clear();
    fMsgContent.clear();
    fHapStatusNum = 3;
    fHeadingSetNames.clear();
    fHeadingSetItems.clear();
    // With the sets emptied no index is valid; going through the setter also clears the three
    // texts taken from the current set.
    setCurrentHeading(-1);
    fShowUserFields = false;
    fCheckOutDuration = 7;
    // In the order of eQuarters starting at qUR, which is how getQColour() and setQColour() index
    // the array.
    fQColours = {255, 0x8000, 12632256, 15780518};
    setFontDefaults();
}

void TViewAttributes::setFontDefaults()
{
    const auto font = [this](const char *name, int points, TColor colour, TFontStyles style = 0) {
        TFont f;
        f.Name = text(name);
        // The resolution goes in ahead of the size, as in readFontFile(), because a point size
        // becomes a pixel height only through a resolution: 9 points are 12 pixels at 96 per inch.
        f.PixelsPerInch = fHorzPixels;
        f.setSize(points);
        f.Color = colour;
        f.Style = style;
        return f;
    };
    fTextFont = font("Cambria", 9, 0xFF0000);
    fManifestationsFont = font("Cambria", 10, 128);
    fHeadingFont = font("Constantia", 16, 128);
    fSubHeadingFont = font("Constantia", 14, 128);
    fPedigreeCommentFont = font("Constantia", 9, 0xFF0000);
    fMarkersFont = font("Cambria", 9, 0xFF0000);
    fPopupTextFont = font("Cambria", 11, 0);
    fLoginMemoFont = font("Cambria", 11, 0);
    // This font and the login memo font have no stored counterpart among the fOriginal members.
    // writeFontFile() takes these two from the working fonts.
    fAnnotationFont = font("Constantia", 11, 0);

    // The stored fonts are what the font file keeps and the next start draws with, so they start
    // as the working ones: with defaults of their own (black labels, another comment face), a
    // family looked different on the first start from every later one.
    fOriginalTextFont = fTextFont;
    fOriginalManifestationsFont = fManifestationsFont;
    fOriginalHeadingFont = fHeadingFont;
    fOriginalSubHeadingFont = fSubHeadingFont;
    fOriginalPedigreeCommentFont = fPedigreeCommentFont;
    fOriginalMarkersFont = fMarkersFont;
    fOriginalPopupTextFont = fPopupTextFont;
}

// A side file that gives no lines leaves its list as it is, which is empty at this point.
// loadAttributes() does not read these lists again, yet loadTexture() needs the texture names, so
// they have to be in place before it runs.
void TViewAttributes::readSideListsAtCreation()
{
    if (const auto lines = readSideFileLines(textureNamesFileName()))
        fTextureFileNames = *lines;
    if (const auto lines = readSideFileLines(formManifestationsFileName()))
        fFormManifestations = *lines;
    if (const auto lines = readSideFileLines(personalDiagnosesFileName()))
        fPersonalDiagnoses = *lines;
}

// Without settings files the defaults stay and the analysis folders remain empty. Reads what
// writeDialogCloseSettings() writes, so a key added to one belongs in the other too.
void TViewAttributes::readSecondAndGlobalFiles()
{
    if (!fFiles)
        return;
    const TMemIniFile &user = fFiles->userSettings();
    const TMemIniFile &second = fFiles->secondUserSettings();
    for (int kind = 0; kind < enumCount<eAnalyses>; ++kind) {
        const QString key = analysisKey(eAnalyses(kind));
        QString location = second.ReadString(sFileLocations, key, QString());
        // Three sources in turn: the second file, then the user file, then the default folder of
        // the program. An empty text counts as missing, so a folder that was blanked and saved is
        // looked up again in the other two at the next start.
        if (location.isEmpty())
            location = user.ReadString(sFileLocations, key, riskModelDefaultFolder(eAnalyses(kind)));
        fAnalysisLocations[size_t(kind)] = location;
    }
    TSettingKeys::read(*this,
                       second,
                       TSettingKeys::kSecondBools,
                       TSettingKeys::kSecondInts,
                       TSettingKeys::kSecondTexts);
    fDCISTreatment = readOrdinal(second,
                                 QStringLiteral("Risk information"),
                                 QStringLiteral("DCIS treatment"),
                                 dtIgnore);
    const QString states = second.ReadString(sUserItem,
                                             QStringLiteral("Showing task dialogs"),
                                             QString());
    fTaskDialogStates = {};
    // One character per state, by ordinal, with "1" for on: "101" switches on states 0 and 2. A
    // string shorter than the enumeration leaves the rest off, and extra characters are ignored,
    // so files from before and after an added state can both be read.
    for (int n = 0; n < enumCount<eTaskDlgShowStates> && n < states.size(); ++n) {
        if (states[n] == QLatin1Char('1'))
            fTaskDialogStates.include(eTaskDlgShowStates(n));
    }
    fCheckOutDuration = fFiles->globalSettings().ReadInteger(sUserItem,
                                                             QStringLiteral("Checkout duration"),
                                                             7);
}

void TViewAttributes::updateOutputInColour()
{
    // The colour flag of a printer's stored device mode is never written on
    // this platform, and an unknown answer has always meant colour.
    fOutputInColour = true;
}

// ---- Loading ----

void TViewAttributes::loadAttributes(bool readIniFile)
{
    // With readIniFile false, or without settings files, the table values in memory stay as they
    // are. The texture, the fonts and the styles are loaded in any case; the current heading and
    // the user field keys need the user file but do not depend on readIniFile.
    TMemIniFile *user = fFiles ? &fFiles->userSettings() : nullptr;
    if (readIniFile && user) {
        TSettingKeys::read(*this,
                           *user,
                           TSettingKeys::kUserBools,
                           TSettingKeys::kUserInts,
                           TSettingKeys::kUserTexts);
        const float scale = float(user->ReadFloat(sDimensions, QStringLiteral("Scaling"), 1.0));
        // A scale of 0, below 0 or not finite would make sizes in scaledPixels() vanish, turn
        // negative or fail, so 1 is used instead. The test comes after the conversion to float,
        // which can itself turn a large double into infinity. Values outside the narrower range of
        // setScaling() are accepted here.
        fScale = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
        const float printScale = float(
            user->ReadFloat(sDimensions, QStringLiteral("PrintoutScale"), 1.0));
        fPrintScale = std::isfinite(printScale) && printScale > 0 ? printScale : 1.0f;
        fDefaultProbandPos = readOrdinal(*user,
                                         QStringLiteral("Probands"),
                                         QStringLiteral("DefaultPosition"),
                                         pLLeft);
        fRelLinePosSetting = readOrdinal(*user,
                                         QStringLiteral("Lines"),
                                         QStringLiteral("Relationship line position"),
                                         rlNormal);
        fHealthNumFormat = readOrdinal(*user,
                                       sUserItem,
                                       QStringLiteral("Health num format"),
                                       hnfNone);
        fMarkerPrintType = readOrdinal(*user,
                                       QStringLiteral("Genetic markers"),
                                       QStringLiteral("Print type"),
                                       mpText);
        // The set is stored as one whole number with a bit per member. The cast to unsigned
        // matches the cast to int on writing, so the highest bit survives as a negative number in
        // the file.
        fSymbolsChecked = TSymbolSets::fromMask(quint32(
            user->ReadInteger(QStringLiteral("Manifestation"), QStringLiteral("Show symbols"), 0)));
        fDrawingControls = TDrawingControls::fromMask(quint32(
            user->ReadInteger(QStringLiteral("Screen items"), QStringLiteral("Drawing controls"), 0)));
        // The keys count from 1 and the arrays from 0: "Quick disease1" goes to element 0 and
        // "Quick disease9" to element 8. getQDiseases() and its companions take the number as the
        // keys have it.
        for (int n = 1; n <= 9; ++n) {
            fQDiseases[size_t(n - 1)] = user->ReadString(sUserItem,
                                                         QStringLiteral("Quick disease%1").arg(n),
                                                         QString());
            fQDiseasesAge[size_t(n - 1)]
                = user->ReadBool(sUserItem, QStringLiteral("Quick disease age%1").arg(n), false);
        }
        // The settings file keeps the message's line breaks as "$%" and gives them back as CR LF.
        fMsgContent = user->ReadString(sPassKey, QStringLiteral("Content"), QString());
        const QString rezuzName = user->ReadString(sUserItem,
                                                   QStringLiteral("Rezuz user name"),
                                                   QString());
        // With a writer in place the name goes straight to its owner and fRezuzUserName is not
        // set, so there is one holder of the name at a time.
        if (gRezuzNameWriter)
            gRezuzNameWriter(rezuzName);
        else
            fRezuzUserName = rezuzName;
        readPassKey(*user);
        textToCSVChoices(user->ReadString(sDirectories, QStringLiteral("CSV array"), QString()),
                         fCSVFields.data(),
                         kCSVFieldCount);
        textToCSVChoices(user->ReadString(sDirectories, QStringLiteral("CSV user array"), QString()),
                         fCSVUserFields.data(),
                         kCSVUserFieldCount);
        readHaplotypeHeadings(*user);
        // The dot path lives in the second per-user file; older installations
        // kept it in the user settings file. It is empty until a user sets it, even where
        // GraphViz is installed: the built-in layout places every family until then.
        QString dotPath =
            fFiles->secondUserSettings().ReadString(sDirectories, kDotPath, QString());
        if (dotPath.isEmpty())
            dotPath = user->ReadString(sDirectories, kDotPath, QString());
        // Replaces what readSecondAndGlobalFiles() put here from the "GraphViz" key or from the
        // default folder, even when the dot path is empty.
        fAnalysisLocations[size_t(eaDot)] = dotPath;
        fShowUserFields = user->ReadBool(sUserFields, QStringLiteral("Fields"), false);
    }
    // Comes after the tables, since the index of the chosen texture is one of their values.
    loadTexture();
    readFontFile();
    if (user) {
        // The index means something only once readHaplotypeHeadings() has filled the sets above;
        // resolved earlier, it would fall outside the empty list and become -1.
        readCurrentHeading(*user);
        readUserFieldKeys(*user);
    }
    loadStyles();
}

// An index outside the list means no texture and is stored as -1. The picture is loaded at once,
// and loadTexture() may itself reset the index when the file is no picture.
void TViewAttributes::chooseTexture(int index)
{
    fTextureFilenameIndex = index >= 0 && index < fTextureFileNames.size() ? index : -1;
    loadTexture();
}

void TViewAttributes::loadTexture()
{
    // Cleared first, so that each early return leaves no picture from an earlier choice behind.
    fTexture = QImage();
    if (fTextureFilenameIndex < 0 || fTextureFilenameIndex >= fTextureFileNames.size())
        return;
    const QString fileName = fTextureFileNames[fTextureFilenameIndex];
    QImage picture(fileName);
    if (!picture.isNull()) {
        fTexture = picture;
        return;
    }
    // A missing or broken picture must not stop the library from opening:
    // drop the choice, say so once, and draw without a texture.
    fTextureFilenameIndex = -1;
    // loadAttributes() comes here on each load, so the name last reported is remembered and the
    // same file is not announced twice in a row. Another broken picture is reported and takes its
    // place. The index of -1 set above reaches the user file with the next writeAttributes().
    if (fReportedTexture != fileName) {
        fReportedTexture = fileName;
        showWarning(QStringLiteral("Loading the texture"),
                    QStringLiteral("The texture picture could not be loaded"),
                    QStringLiteral("\"%1\" is missing or is not a picture. The drawing is shown "
                                   "without a texture; choose another on the General page of "
                                   "the options.")
                        .arg(fileName));
    }
}

namespace {

// Deciphering alone cannot always tell a wrong phrase: about one stored key in 256 deciphers
// under another phrase into a last block that looks whole, and garbage would be taken for the
// key. So the key's stored text gets a check value beside it: a fingerprint of the stored text,
// the same under any phrase, then a digest of that text keyed by the phrase.
QByteArray passKeyCheck(const QByteArray &stored, const QString &phrase)
{
    // The result is 40 bytes: the first 8 of the SHA-256 digest of the stored text, then the 32
    // bytes of the digest keyed by the phrase. passKeyFromOtherPhrase() compares the two parts
    // separately and so depends on this layout.
    return QCryptographicHash::hash(stored, QCryptographicHash::Sha256).left(8)
           + QMessageAuthenticationCode::hash(stored,
                                              toWindows1252(phrase),
                                              QCryptographicHash::Sha256);
}

// A key stored without a check value reads as it always did. So does one whose check was made
// for another stored text: a program that knows no checks wrote the key anew and left the old
// check behind.
bool passKeyFromOtherPhrase(const QByteArray &stored, const QString &check, const QString &phrase)
{
    const QByteArray expected = passKeyCheck(stored, phrase);
    const QByteArray found = QByteArray::fromBase64(check.trimmed().toLatin1());
    // Must equal the number of digest bytes that passKeyCheck() puts in front.
    const qsizetype fingerprint = 8;
    // True in one case: the fingerprint matches, so the check belongs to this stored text, but the
    // keyed part differs, so another phrase made it. A missing check decodes to no bytes, its
    // fingerprint cannot match, and the answer is false.
    return found.left(fingerprint) == expected.left(fingerprint) && found != expected;
}

} // namespace

// Ends in one of three states. Nothing stored: an empty key and no flag. Deciphered: the key in
// fPassKey and no flag. Not deciphered: an empty key with fPassKeyUnreadable set, which is how
// writePassKey() tells this case from a key the user has cleared.
void TViewAttributes::readPassKey(const TMemIniFile &ini)
{
    const QString stored = ini.ReadString(sPassKey, kPassKeyValue, QString()).trimmed();
    fPassKey.clear();
    fPassKeyUnreadable = false;
    if (stored.isEmpty())
        return;
    const QString phrase = passKeyPhrase();
    const QString check = ini.ReadString(sPassKey, kPassKeyCheck, QString());
    // A check made under another phrase is treated like a failed decipherment, and the
    // decipherment is then not even tried. Either way the result is empty and the same report
    // follows.
    const auto clear = passKeyFromOtherPhrase(stored.toLatin1(), check, phrase)
                           ? std::nullopt
                           : cipher::decipher(stored.toLatin1(), phrase);
    if (clear) {
        fPassKey = fromWindows1252(*clear);
        return;
    }
    fPassKeyUnreadable = true;
    // The settings are loaded repeatedly, for instance when the privacy view ends. Remembering the
    // stored text limits the warning to once per unreadable value.
    if (fReportedPassKeyValue != stored) {
        fReportedPassKeyValue = stored;
        showWarning(QStringLiteral("Reading the pass key"),
                    QStringLiteral("The stored pass key could not be deciphered"),
                    QStringLiteral("It is kept as it is. Enter the pass key again on the "
                                   "Encryption page of the options to replace it."));
    }
}

// "Heading string" lists the names, and each name is itself a key in the same section whose value
// holds the items of that set. Names and items are appended together, so the same index in both
// lists belongs to one set.
void TViewAttributes::readHaplotypeHeadings(const TMemIniFile &ini)
{
    fHapStatusNum = ini.ReadInteger(sHaplotypeHeadings, QStringLiteral("Status markers"), 3);
    fHeadingSetNames.clear();
    fHeadingSetItems.clear();
    const QStringList parts = ini.ReadString(sHaplotypeHeadings,
                                             QStringLiteral("Heading string"),
                                             QString())
                                  .split(kHeadingSeparator);
    // For two sets A and B the string holds A, separator, B, separator, which splits into "A", "B"
    // and an empty piece.
    for (const QString &name : parts) {
        // The last piece is the remainder after the last separator; an empty
        // name cannot be a key, so empty pieces name no set.
        if (name.isEmpty())
            continue;
        fHeadingSetNames << name;
        fHeadingSetItems << ini.ReadString(sHaplotypeHeadings, name, QString());
    }
}

// A stored index that no longer fits the sets needs no check here; setCurrentHeading() turns it
// into -1.
void TViewAttributes::readCurrentHeading(const TMemIniFile &ini)
{
    setCurrentHeading(ini.ReadInteger(sHaplotypeHeadings, QStringLiteral("Current heading"), -1));
}

void TViewAttributes::readUserFieldKeys(const TMemIniFile &ini)
{
    // At least one digit is required because the plain key "Fields" in the same section is the
    // on/off switch that writeUserFieldKeys() stores; it must not be taken for a field.
    static const QRegularExpression numbered(QStringLiteral("^Fields[0-9]+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    fUserFieldKeys.clear();
    for (const QString &key : ini.ReadSection(sUserFields)) {
        if (numbered.match(key).hasMatch())
            fUserFieldKeys.append({key, ini.ReadString(sUserFields, key, QString())});
    }
    // Runs after the loop, when the list of keys is complete.
    userFieldKeysToSets();
}

// When the file gives no lines, the styles in memory are kept rather than emptied.
void TViewAttributes::loadStyles()
{
    if (const auto lines = readSideFileLines(stylesFileName()))
        fStyles = *lines;
}

// True only when all the fonts were read. A file that breaks off is still used up to that point:
// the fonts read so far take effect and the others keep the values they had.
bool TViewAttributes::readFontFile()
{
    const auto lines = readSideFileLines(fontFileName());
    if (!lines)
        return false;
    // The order is the file format, as lines carry no name for their use. It must match the array
    // in writeFontFile(), and its first seven entries must match originalFont().
    TFont *working[kFontCount] = {&fTextFont,
                                  &fManifestationsFont,
                                  &fHeadingFont,
                                  &fSubHeadingFont,
                                  &fPedigreeCommentFont,
                                  &fMarkersFont,
                                  &fPopupTextFont,
                                  &fAnnotationFont,
                                  &fLoginMemoFont};
    int read = 0;
    if (!lines->isEmpty() && lines->first() == kFontFileHeader) {
        // Stops at the first line that cannot be read instead of skipping it. Fonts are known by
        // position alone, so a skipped line would hand each later font to the wrong use.
        for (int n = 1; n < lines->size() && read < kFontCount; ++n) {
            const auto wrapper = TFontWrapper::fromLine(lines->at(n));
            if (!wrapper)
                break;
            *working[read++] = wrapper->Font();
        }
    }
    // Applies only when the ninth line, the login memo font, was really read. A memo font stored
    // under this old face name is replaced by 11 point bold Cambria at the present resolution.
    if (read >= 9 && fLoginMemoFont.Name == QStringLiteral("MS Sans Serif")) {
        fLoginMemoFont.Name = QStringLiteral("Cambria");
        fLoginMemoFont.PixelsPerInch = fHorzPixels;
        fLoginMemoFont.setSize(11);
        fLoginMemoFont.Style = fsBold;
    }
    // Only the first seven working fonts have a stored counterpart. Copying them keeps
    // writeFontFile(), which writes the stored ones, from putting defaults over what was just
    // read.
    for (int n = 0; n < read && n < 7; ++n)
        originalFont(n) = *working[n];
    return read == kFontCount;
}

// ---- Writing ----

void TViewAttributes::writeAttributes()
{
    // SetPrivacy() saved the settings before it hid anything, so the files hold the state from
    // before the view. The flag is cleared before the reload, and nothing is written in this call.
    if (fPrivacyView) {
        // The privacy view never reaches the files: bring back the stored
        // settings instead, which ends the view.
        fPrivacyView = false;
        loadAttributes(true);
        return;
    }
    // Without settings files this block is skipped, but the side files below are still written, as
    // they depend only on the per-user data folder.
    if (TMemIniFile *user = fFiles ? &fFiles->userSettings() : nullptr) {
        TSettingKeys::write(*this,
                            *user,
                            TSettingKeys::kUserBools,
                            TSettingKeys::kUserInts,
                            TSettingKeys::kUserTexts);
        // Both scales pass through singleForFile(), so that a scale of 0.1 is written as 0.1 and
        // repeated loading and saving does not change the text in the file.
        user->WriteFloat(sDimensions, QStringLiteral("Scaling"), singleForFile(fScale));
        user->WriteFloat(sDimensions, QStringLiteral("PrintoutScale"), singleForFile(fPrintScale));
        user->WriteInteger(QStringLiteral("Probands"),
                           QStringLiteral("DefaultPosition"),
                           fDefaultProbandPos);
        user->WriteInteger(QStringLiteral("Lines"),
                           QStringLiteral("Relationship line position"),
                           fRelLinePosSetting);
        user->WriteInteger(sUserItem, QStringLiteral("Health num format"), fHealthNumFormat);
        user->WriteInteger(QStringLiteral("Genetic markers"),
                           QStringLiteral("Print type"),
                           fMarkerPrintType);
        // A set goes to the file as its bit mask, the form that fromMask() takes in
        // loadAttributes().
        user->WriteInteger(QStringLiteral("Manifestation"),
                           QStringLiteral("Show symbols"),
                           int(fSymbolsChecked.mask()));
        user->WriteInteger(QStringLiteral("Screen items"),
                           QStringLiteral("Drawing controls"),
                           int(fDrawingControls.mask()));
        for (int n = 1; n <= 9; ++n) {
            user->WriteString(sUserItem,
                              QStringLiteral("Quick disease%1").arg(n),
                              fQDiseases[size_t(n - 1)]);
            user->WriteBool(sUserItem,
                            QStringLiteral("Quick disease age%1").arg(n),
                            fQDiseasesAge[size_t(n - 1)]);
        }
        user->WriteString(sPassKey, QStringLiteral("Content"), fMsgContent);
        // Asks the reader hook first, since fRezuzUserName stays empty once the name has an owner
        // elsewhere.
        user->WriteString(sUserItem,
                          QStringLiteral("Rezuz user name"),
                          gRezuzNameReader ? gRezuzNameReader() : fRezuzUserName);
        writePassKey(*user);
        // Goes to the second file, where loadAttributes() looks before it falls back to the user
        // file. A path from an older user file moves over with the first save.
        fFiles->secondUserSettings().WriteString(sDirectories,
                                                 kDotPath,
                                                 fAnalysisLocations[size_t(eaDot)]);
        user->WriteString(sDirectories,
                          QStringLiteral("CSV array"),
                          csvChoicesToText(fCSVFields.data(), kCSVFieldCount));
        user->WriteString(sDirectories,
                          QStringLiteral("CSV user array"),
                          csvChoicesToText(fCSVUserFields.data(), kCSVUserFieldCount));
        // After loading or creation the current heading and the sets agree, so the whole section
        // can be rebuilt from memory here.
        writeHaplotypeHeadings(*user);
        writeUserFieldKeys(*user);
    }
    // Each side file is tried on its own: a failure is reported and the remaining files are still
    // written.
    if (!writeSideFileLines(textureNamesFileName(), fTextureFileNames))
        reportWriteFailure(textureNamesFileName());
    if (!writeSideFileLines(formManifestationsFileName(), fFormManifestations))
        reportWriteFailure(formManifestationsFileName());
    if (!writeFontFile())
        reportWriteFailure(fontFileName());
    if (!saveStyles())
        reportWriteFailure(stylesFileName());
}

// Saves the key, deletes it, or leaves the stored text alone, depending on fPassKey and on the
// flag that readPassKey() sets. The key is enciphered as Windows-1252 bytes, the form
// readPassKey() decodes.
void TViewAttributes::writePassKey(TMemIniFile &ini)
{
    if (fPassKey.isEmpty()) {
        // A cleared key is gone from the file; a stored key we could not read
        // stays until the user enters a new one.
        if (!fPassKeyUnreadable) {
            ini.DeleteKey(sPassKey, kPassKeyValue);
            ini.DeleteKey(sPassKey, kPassKeyCheck);
        }
        return;
    }
    const QString phrase = passKeyPhrase();
    const auto stored = cipher::encipher(toWindows1252(fPassKey), phrase);
    if (!stored) {
        showWarning(QStringLiteral("Saving the pass key"),
                    QStringLiteral("The pass key could not be enciphered"),
                    QStringLiteral("It was not saved. The pass key stored before is kept."));
        return;
    }
    ini.WriteString(sPassKey, kPassKeyValue, QString::fromLatin1(*stored));
    // The check is made from the enciphered text just written, so the two values have to be
    // replaced together. It uses the same phrase as the encipherment; another phrase here would
    // make the next read reject a good key.
    ini.WriteString(sPassKey,
                    kPassKeyCheck,
                    QString::fromLatin1(passKeyCheck(*stored, phrase).toBase64()));
    // Forgets the value reported before, so that a later failure is announced even if it concerns
    // the same text.
    fReportedPassKeyValue.clear();
}

void TViewAttributes::writeHaplotypeHeadings(TMemIniFile &ini) const
{
    // Each set is a key of its own, so a removed or renamed set would leave its old key behind if
    // the section were not emptied first. The other values of the section are lost with it and are
    // therefore written again below.
    ini.EraseSection(sHaplotypeHeadings);
    ini.WriteInteger(sHaplotypeHeadings, QStringLiteral("Status markers"), fHapStatusNum);
    QString names;
    // The separator follows the last name too, which gives the empty last piece that
    // readHaplotypeHeadings() passes over.
    for (const QString &name : fHeadingSetNames)
        names += name + kHeadingSeparator;
    ini.WriteString(sHaplotypeHeadings, QStringLiteral("Heading string"), names);
    // A set's name is its key: a name the file cannot hold as a key is told about, not lost quietly.
    for (int n = 0; n < fHeadingSetNames.size(); ++n) {
        // value(n) gives an empty text when there are fewer items than names, where an index would
        // run past the end. A failed set does not stop the sets after it from being written.
        if (!ini.WriteString(sHaplotypeHeadings, fHeadingSetNames[n], fHeadingSetItems.value(n)))
            showWarning(QStringLiteral("Saving settings"),
                        QStringLiteral("A heading set could not be saved"),
                        ini.errorString());
    }
    ini.WriteInteger(sHaplotypeHeadings, QStringLiteral("Current heading"), fCurrentHeading);
}

void TViewAttributes::writeUserFieldKeys(TMemIniFile &ini) const
{
    // Emptied first so that the keys of removed fields do not come back at the next load. The
    // switch "Fields" lives in the same section and is written again for that reason.
    ini.EraseSection(sUserFields);
    ini.WriteBool(sUserFields, QStringLiteral("Fields"), fShowUserFields);
    for (const auto &[key, value] : fUserFieldKeys)
        ini.WriteString(sUserFields, key, value);
}

bool TViewAttributes::writeFontFile() const
{
    // The first seven lines come from the stored fonts, so a change made to a working font alone
    // does not reach the file. The last two come from the working fonts because they have no
    // stored counterpart. The order must match readFontFile().
    const TFont *fonts[kFontCount] = {&fOriginalTextFont,
                                      &fOriginalManifestationsFont,
                                      &fOriginalHeadingFont,
                                      &fOriginalSubHeadingFont,
                                      &fOriginalPedigreeCommentFont,
                                      &fOriginalMarkersFont,
                                      &fOriginalPopupTextFont,
                                      &fAnnotationFont,
                                      &fLoginMemoFont};
    QStringList lines{kFontFileHeader};
    for (const TFont *font : fonts)
        lines << TFontWrapper(*font).toLine();
    return writeSideFileLines(fontFileName(), lines);
}

// An emptied list is still written when the file exists, since otherwise the old styles would
// return at the next load.
bool TViewAttributes::saveStyles() const
{
    // Nothing to keep and no file yet: leave the folder as it is.
    if (fStyles.isEmpty() && !QFile::exists(stylesFileName()))
        return true;
    return writeSideFileLines(stylesFileName(), fStyles);
}

void TViewAttributes::reportWriteFailure(const QString &fileName) const
{
    showWarning(QStringLiteral("Saving settings"),
                QStringLiteral("A settings file could not be written"),
                QStringLiteral("\"%1\" could not be written; its former content is kept.")
                    .arg(fileName));
}

// Saves what readSecondAndGlobalFiles() reads at creation, and the personal diagnoses if they
// changed. Unlike writeAttributes() it does not look at the privacy view: none of the fields that
// the view hides is written here.
void TViewAttributes::writeDialogCloseSettings(bool userIsAdministrator)
{
    if (fFiles) {
        // The global file is shared, so the checkout duration is saved for an administrator only;
        // for others a changed value lasts as long as this object.
        if (userIsAdministrator) {
            fFiles->globalSettings().WriteInteger(sUserItem,
                                                  QStringLiteral("Checkout duration"),
                                                  fCheckOutDuration);
        }
        TMemIniFile &second = fFiles->secondUserSettings();
        // All folders are written, including those that came from a default. From then on the
        // second file names them and the default is no longer asked, unless the folder was empty.
        for (int kind = 0; kind < enumCount<eAnalyses>; ++kind) {
            second.WriteString(sFileLocations,
                               analysisKey(eAnalyses(kind)),
                               fAnalysisLocations[size_t(kind)]);
        }
        TSettingKeys::write(*this,
                            second,
                            TSettingKeys::kSecondBools,
                            TSettingKeys::kSecondInts,
                            TSettingKeys::kSecondTexts);
        second.WriteInteger(QStringLiteral("Risk information"),
                            QStringLiteral("DCIS treatment"),
                            fDCISTreatment);
        QString states;
        // Writes one character per state in ordinal order, the exact form that
        // readSecondAndGlobalFiles() takes apart.
        for (int n = 0; n < enumCount<eTaskDlgShowStates>; ++n)
            states += fTaskDialogStates.contains(eTaskDlgShowStates(n)) ? QLatin1Char('1')
                                                                        : QLatin1Char('0');
        second.WriteString(sUserItem, QStringLiteral("Showing task dialogs"), states);
        // The folder of dot is also stored under "GraphViz" by the loop above. This key is the one
        // loadAttributes() goes by, so both have to carry the same value.
        second.WriteString(sDirectories, kDotPath, fAnalysisLocations[size_t(eaDot)]);
    }
    if (fPersonalDiagnosesChanged) {
        if (!writeSideFileLines(personalDiagnosesFileName(), fPersonalDiagnoses, true))
            reportWriteFailure(personalDiagnosesFileName());
        // The list is read back, so memory holds what the file holds, also after a failed write.
        // If the file gives no lines, the list in memory stays.
        if (const auto lines = readSideFileLines(personalDiagnosesFileName()))
            fPersonalDiagnoses = *lines;
        fPersonalDiagnosesChanged = false;
    }
}

// ---- Privacy view ----

void TViewAttributes::SetPrivacy(bool isChecked)
{
    if (isChecked) {
        // A second call must not reach writeAttributes(): with the view on, that would reload the
        // settings and end the view instead of saving.
        if (fPrivacyView)
            return;
        // Has to run before the first field is hidden and while fPrivacyView is still false.
        // Otherwise the hidden state would be saved, or nothing would be, and the reload at the
        // end of the view would not restore the user's choices.
        writeAttributes();
        fShowGeneticMarkers = false;
        fShowIDs = false;
        fShowDOD = false;
        fShowDOB = false;
        fShowAge = false;
        fShowCurrentAge = false;
        fShowTestResults = false;
        fShowSampleNum = false;
        fShowSampleDetails = false;
        fShowComment = false;
        fShowAddInfo = false;
        fShowAddress = false;
        fShowEthnicity = false;
        fShowUserFields = false;
        // The one field that is switched on rather than off.
        fShowInitials = true;
        fPrivacyView = true;
    } else {
        fPrivacyView = false;
        // The reload restores the fields from the user file, so changes made to the settings
        // during the view go with it.
        loadAttributes(true);
    }
}

void TViewAttributes::ClearForNewPedigree()
{
    fCurrentSurnames.clear();
    fUseLocalDefinedPatterns = false;
}

// ---- Quick diseases, CSV choices, quarters ----

QString TViewAttributes::getQDiseases(int index) const
{
    // The number runs from 1 to 9. Outside that range reading gives an empty text or false and
    // writing does nothing, so callers need no check of their own.
    return index >= 1 && index <= 9 ? fQDiseases[size_t(index - 1)] : QString();
}

void TViewAttributes::setQDiseases(int index, const QString &disease)
{
    if (index >= 1 && index <= 9)
        fQDiseases[size_t(index - 1)] = disease;
}

bool TViewAttributes::GetQDiseasesAge(int index) const
{
    return index >= 1 && index <= 9 && fQDiseasesAge[size_t(index - 1)];
}

void TViewAttributes::SetQDiseasesAge(int index, bool asksAge)
{
    if (index >= 1 && index <= 9)
        fQDiseasesAge[size_t(index - 1)] = asksAge;
}

void TViewAttributes::setQuickDiseaseList()
{
    // The list is shown by whoever installed the hook; without one the call does nothing.
    const auto *hook = TScopedInstance<TQuickDiseaseHook>::installed();
    if (hook && hook->show)
        hook->show(*this);
}

int TViewAttributes::getCSVFields(int index) const
{
    // Counted from 0, unlike the quick diseases. An index outside the array reads as 0, which
    // means not chosen, and is ignored on writing.
    return index >= 0 && index < kCSVFieldCount ? fCSVFields[size_t(index)] : 0;
}

void TViewAttributes::putCSVFields(int index, int value)
{
    if (index >= 0 && index < kCSVFieldCount)
        fCSVFields[size_t(index)] = value;
}

int TViewAttributes::getCSVUserFields(int index) const
{
    return index >= 0 && index < kCSVUserFieldCount ? fCSVUserFields[size_t(index)] : 0;
}

void TViewAttributes::putCSVUserFields(int index, int value)
{
    if (index >= 0 && index < kCSVUserFieldCount)
        fCSVUserFields[size_t(index)] = value;
}

// Lists the positions of the entries that are not 0: {0, -1, 0, -1} gives "1, 3". The values
// themselves are not stored, so each nonzero entry comes back as -1.
QString TViewAttributes::csvChoicesToText(const int *entries, int count)
{
    QStringList chosen;
    for (int n = 0; n < count; ++n) {
        if (entries[n] != 0)
            chosen << QString::number(n);
    }
    return chosen.join(QStringLiteral(", "));
}

// Clears all entries first, so an empty text means that nothing is chosen. Reading stops at the
// first item that is no number or lies outside the array, and keeps what came before: "1, x, 3"
// chooses 1 only.
void TViewAttributes::textToCSVChoices(const QString &text, int *entries, int count)
{
    std::fill(entries, entries + count, 0);
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString &item : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int index = item.toInt(&ok);
        if (!ok || index < 0 || index >= count)
            return;
        entries[index] = -1;
    }
}

TColor TViewAttributes::getQColour(eQuarters quarter) const
{
    // Quarters are counted from qUR, so qUR itself is element 0. An enumerator outside the four
    // gives black on reading and is ignored on writing.
    const int n = int(quarter) - int(qUR);
    return n >= 0 && n < 4 ? fQColours[size_t(n)] : clBlack;
}

void TViewAttributes::setQColour(eQuarters quarter, TColor colour)
{
    const int n = int(quarter) - int(qUR);
    if (n >= 0 && n < 4)
        fQColours[size_t(n)] = colour;
}

// ---- Pass key ----

QString TViewAttributes::PassKey()
{
    // An empty key makes the hook open its editor on this object, which may then call
    // setPassKey(). The result can still be empty, when no hook is installed or no key was
    // entered, and callers must be ready for that.
    if (fPassKey.isEmpty()) {
        const auto *hook = TScopedInstance<TEmailSettingsHook>::installed();
        if (hook && hook->edit)
            hook->edit(*this);
    }
    return fPassKey;
}

void TViewAttributes::setPassKey(const QString &key)
{
    fPassKey = key;
    // With the flag gone, writePassKey() no longer protects an unreadable stored key: the next
    // save replaces it, or deletes it if the key given here is empty.
    fPassKeyUnreadable = false;
}

// The phrase comes from the global settings, so it is common to the users who share that file.
// After it changes, a key with a check value made under the old phrase is reported as unreadable
// until it is entered again.
QString TViewAttributes::passKeyPhrase() const
{
    if (!fFiles)
        return kDefaultPassKeyPhrase;
    const QString phrase = fFiles->globalSettings().ReadString(QStringLiteral("Cipher"),
                                                                QStringLiteral("Pass key phrase"),
                                                                QString());
    return phrase.isEmpty() ? kDefaultPassKeyPhrase : phrase;
}

// ---- Haplotype heading sets ----

void TViewAttributes::setHeadingSets(const QStringList &names, const QStringList &items)
{
    // Both lists are cut to the shorter length, so each name keeps an item text and each index is
    // valid in both.
    const qsizetype count = std::min(names.size(), items.size());
    fHeadingSetNames = names.mid(0, count);
    fHeadingSetItems = items.mid(0, count);
    if (fCurrentHeading >= count)
        setCurrentHeading(-1);
}

// Splits the set's text at its first two semicolons: "1,2;3,4;5" gives "1,2" to fCurrentNHeading,
// "3,4" to fCurrentAHeading and "5" to fCurrentQHeading. Parts that are absent stay empty because
// all three are cleared first. An index outside the sets leaves them empty and is stored as -1.
void TViewAttributes::setCurrentHeading(int index)
{
    fCurrentNHeading.clear();
    fCurrentAHeading.clear();
    fCurrentQHeading.clear();
    if (index < 0 || index >= fHeadingSetItems.size()) {
        fCurrentHeading = -1;
        return;
    }
    fCurrentHeading = index;
    const QString &item = fHeadingSetItems[index];
    const qsizetype first = item.indexOf(QLatin1Char(';'));
    if (first < 0) {
        fCurrentNHeading = item;
        return;
    }
    fCurrentNHeading = item.left(first);
    const QString rest = item.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char(';'));
    if (second < 0) {
        fCurrentAHeading = rest;
        return;
    }
    fCurrentAHeading = rest.left(second);
    // The last part is cut to 50 characters and may itself contain semicolons, as the text is not
    // split a third time.
    fCurrentQHeading = rest.mid(second + 1, 50);
}

// ---- Analysis locations ----

QString TViewAttributes::analysisKey(eAnalyses kind)
{
    // These texts are keys in the settings files. Another spelling would lose the folders that
    // users have stored.
    switch (kind) {
    case LINKAGEPackage:
        return QStringLiteral("MLINK");
    case BayesMendelPackage:
        return QStringLiteral("BayesMendel");
    case TyrerCuzickPackage:
        return QStringLiteral("Tyrer-Cuzick");
    case eaDot:
        return QStringLiteral("GraphViz");
    case eaMerlin:
        return QStringLiteral("Merlin");
    }
    return QString();
}

QString TViewAttributes::analysisLocation(eAnalyses kind) const
{
    const int n = int(kind);
    return n >= 0 && n < enumCount<eAnalyses> ? fAnalysisLocations[size_t(n)] : QString();
}

void TViewAttributes::setAnalysisLocation(eAnalyses kind, const QString &folder)
{
    const int n = int(kind);
    if (n >= 0 && n < enumCount<eAnalyses>)
        fAnalysisLocations[size_t(n)] = folder;
}

// Creates the record on first use and returns the same one afterwards. The record refers back to
// this object, so it must not be used once this object is gone. A kind outside the container makes
// at() throw, where analysisLocation() would give an empty text.
TAnalysisData &TViewAttributes::getAnalysis(eAnalyses kind)
{
    auto &record = fAnalyses.at(static_cast<size_t>(kind));
    if (!record)
        record = std::make_unique<TAnalysisData>(*this, kind);
    return *record;
}

// An installed hook replaces defaultAnalysisFolder() completely: an empty answer from it is final
// and the system folders are not tried.
QString TViewAttributes::riskModelDefaultFolder(eAnalyses kind)
{
    const auto *hook = TScopedInstance<TDefaultFolderHook>::installed();
    return hook && hook->folderOf ? hook->folderOf(kind) : defaultAnalysisFolder(kind);
}

void TViewAttributes::setRezuzUserNameHooks(TRezuzNameReader reader, TRezuzNameWriter writer)
{
    gRezuzNameReader = std::move(reader);
    gRezuzNameWriter = std::move(writer);
    // A name read before the user object took it over goes there now.
    TViewAttributes &current = settings();
    // The name is handed over and then cleared here, so a later call with other hooks does not
    // pass on an outdated name. With an empty writer it stays in the field.
    if (gRezuzNameWriter && !current.fRezuzUserName.isEmpty()) {
        gRezuzNameWriter(current.fRezuzUserName);
        current.fRezuzUserName.clear();
    }
}

// ---- Fonts ----

TFont &TViewAttributes::originalFont(int index)
{
    // The same order as the first seven lines of the font file. readFontFile() fills the fonts by
    // this index, so both arrays have to change together.
    TFont *fonts[7] = {&fOriginalTextFont,
                       &fOriginalManifestationsFont,
                       &fOriginalHeadingFont,
                       &fOriginalSubHeadingFont,
                       &fOriginalPedigreeCommentFont,
                       &fOriginalMarkersFont,
                       &fOriginalPopupTextFont};
    if (index < 0 || index >= 7)
        throw std::out_of_range("originalFont: index outside 0..6");
    return *fonts[index];
}

// ---- Side files ----

QString TViewAttributes::fontFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("pedigreeViewerFonts.fnt");
}

QString TViewAttributes::textureNamesFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("texture names.tfn");
}

QString TViewAttributes::formManifestationsFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("FormManifestationsLB.txt");
}

QString TViewAttributes::personalDiagnosesFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("personalDiagnoses.dsl");
}

QString TViewAttributes::stylesFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("styles.txt");
}

// ---- Drawing sizes ----

int TViewAttributes::scaledPixels(double value) const
{
    // Sizes are in tenths of a millimetre, and 254 of them make an inch. A width of 300 at scale 1
    // and 96 pixels per inch is 300 * 96 / 254 = 113.4, rounded to 113.
    const double pixels = std::nearbyint(value * double(fScale) * double(fHorzPixels) / 254.0);
    // Written as a negated "inside the range" so that a result that is not a number, for which
    // each comparison is false, is caught too. Casting such a value to int would be undefined.
    if (!(pixels >= double(std::numeric_limits<int>::min())
          && pixels <= double(std::numeric_limits<int>::max())))
        throw std::range_error("scaledPixels: the size does not fit in 32 bits");
    return int(pixels);
}

int TViewAttributes::relLineWidth() const
{
    const int width = scaledPixels(fRelLineWidth);
    // A thin line at a small scale rounds to nothing: 7 units at scale 0.15 and 96 pixels per inch
    // are 0.4 pixels. The width is then raised to 1.
    return width == 0 ? 1 : width;
}

// Unlike relLineWidth() this does not raise a width of 0 to 1, so the caller may receive 0 at
// small scales. An unknown line type is drawn one unit wide.
int TViewAttributes::penWidth(eLineTypes lineType) const
{
    switch (lineType) {
    case ltSymbols:
        return scaledPixels(fSymLineWidth);
    case ltRelationships:
        return scaledPixels(fRelLineWidth);
    case ltBoxes:
        return scaledPixels(fBoxLineWidth);
    }
    return scaledPixels(1);
}

void TViewAttributes::setScaling(float scale)
{
    const double value = double(scale);
    // A scale outside the range is dropped without notice and the present one stays. The lower
    // limit is itself excluded, and a value that is not a number fails both comparisons.
    if (value > 0.12 && value <= 2.01)
        fScale = scale;
}

// Fonts that exist already keep the resolution they were given; only sizes worked out afterwards
// follow the new one.
void TViewAttributes::setResolution(int wPixels, int hPixels)
{
    fHorzPixels = wPixels;
    fVertPixels = hPixels;
    fCorrection = 0;
}

int TViewAttributes::screenPixelsPerInch()
{
    // Screens can be asked only while a QGuiApplication exists. With a plain QCoreApplication, or
    // with none, the usual 96 is used, as it is when there is no screen or it reports no usable
    // value.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 96;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    const int dpi = qRound(screen->logicalDotsPerInchX());
    return dpi > 0 ? dpi : 96;
}

float TViewAttributes::currentPixelRatio() const
{
    // How many pixels of the drawing surface go to one on the screen: 300 against 96 gives 3.125.
    // The divisor is at least 1, because screenPixelsPerInch() does not return 0 or less.
    return float(fHorzPixels) / float(screenPixelsPerInch());
}

void TViewAttributes::ScaleFont(TFont &outFont, const TFont &inFont) const
{
    outFont = inFont;
    int height = int(std::nearbyint(double(inFont.Height) * double(fScale)));
    // Keeps a scaled font from becoming too small to draw, and keeps the sign, since a font height
    // may be negative. A height of -16 at scale 0.2 gives -3, which becomes -4. A height of 0 is
    // left alone.
    if (height != 0 && std::abs(height) < 4)
        height = height < 0 ? -4 : 4;
    outFont.Height = height;
}

void TViewAttributes::setGenerationTolerance(bool allowGenerationOverlap)
{
    if (!allowGenerationOverlap) {
        fGenerationTolerance = 0;
        return;
    }
    // Whole-number division comes before the scale: 300 units and a vertical separation of 12 give
    // 3600 / 20 = 180, and at scale 0.5 the tolerance is 90. It is worked out with the scale of
    // this moment, so it has to be set again after the scale changes.
    const int spacing = (SeparationUnits() * fVertSep) / 20;
    fGenerationTolerance = int(std::trunc(double(spacing) * double(fScale)));
}

// Widens the spacing to fit a text and does not narrow it. False means that the present spacing is
// enough or that there is no usable unit, which would otherwise be a division by zero.
bool TViewAttributes::setHorizontalSpacing(int strWidth)
{
    const int unit = SeparationUnits();
    if (unit <= 0)
        return false;
    const int units = (strWidth * 10) / unit;
    if (units <= fHorzSep)
        return false;
    // Odd counts go up to the next even one. With a unit of 300, a width of 280 gives 2800 / 300 =
    // 9, which becomes 10; a width of 250 gives 8 and stays 8. The upper limit is applied last.
    fHorzSep = std::min(units + units % 2, kMaxHorizontalSeparation);
    return true;
}

// ---- Settings from the server ----

const QStringList &personalSettingsSections()
{
    // A section named here survives UpdateIniSettings() with the user's own values. A section left
    // out is replaced by what the server's file holds.
    static const QStringList sections{sPassKey,
                                      QStringLiteral("User memos"),
                                      QStringLiteral("External connections"),
                                      QStringLiteral("External userDB connections")};
    return sections;
}

void TViewAttributes::UpdateIniSettings(bool startingUp)
{
    if (!fFiles || fFiles->userSettings().FileName().isEmpty())
        return;
    TMemIniFile &user = fFiles->userSettings();
    // The server's copy is the file in the library folder that has the same name as the user's
    // settings file.
    const QString serverCopy =
        folders::withSlash(folders::libraryFolder()) + QFileInfo(user.FileName()).fileName();
    if (!QFileInfo(serverCopy).isFile()) {
        // During a start the missing file is reported; at other times the call ends without a
        // word. The user's settings are left as they are in both cases.
        if (startingUp)
            showMessageDialog(QStringLiteral("Updating stored settings"),
                              QStringLiteral("Cannot update."),
                              QStringLiteral("The settings file is not on the server."),
                              cbCancel,
                              0,
                              tiError);
        return;
    }
    // The server's file imposes the look and the working settings, but each user keeps the own
    // personal sections: one pass key copied to every user would open everyone's files, and the
    // memo's seen mark and the external connections are the user's.
    TMemIniFile imposed;
    // The merge happens in a separate object. It reads from the server's path and is given the
    // user's path before it is written, so the server's file is only read, and the user's settings
    // in memory stay whole until the end.
    imposed.setFileName(serverCopy);
    bool copied = imposed.Reload();
    if (copied) {
        for (const QString &section : personalSettingsSections()) {
            // The section is emptied even when the user has none, so that the server's personal
            // values do not reach the user's file. The user's keys are then copied from the
            // settings in memory.
            imposed.EraseSection(section);
            for (const QString &key : user.ReadSection(section))
                imposed.WriteString(section, key, user.ReadString(section, key, QString()));
        }
        // Has to come after Reload() and before UpdateFile(): earlier, the user's own file would
        // be read, and later, the server's file would be written.
        imposed.setFileName(user.FileName());
        copied = imposed.UpdateFile();
    }
    // A copy that fails leaves the user's file as it was; it is read again all the same.
    if (!copied)
        showMessageDialog(QStringLiteral("Updating stored settings"),
                          QStringLiteral("Cannot update."),
                          QStringLiteral("The settings file could not be copied from the server:\r\n")
                              + imposed.errorString(),
                          cbCancel,
                          0,
                          tiError);
    // The settings object in use still holds the content from before the copy. It is read again
    // first, and loadAttributes() then carries the values into the fields.
    user.Reload();
    loadAttributes(true);
}
