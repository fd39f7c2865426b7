#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uUserDataReader.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class TCanvas;
class TMemIniFile;
class TSettingsFiles;

/**
 * The colour of one quarter symbol. The quarters are the four quarter marks of
 * eSymbolTypes, qUR to qUL; any other value names no quarter.
 */
using eQuarters = eSymbolTypes;

/**
 * Carries one font through the font file "pedigreeViewerFonts.fnt". The file is
 * UTF-8 text: a header line, then one line per font with its name, height,
 * colour, style bits, character set, orientation and resolution, separated by
 * tabs.
 */
class TFontWrapper
{
public:
    TFontWrapper() = default;
    explicit TFontWrapper(const TFont &font);
    const TFont &Font() const { return FFont; }
    void SetFont(const TFont &font) { FFont = font; }

    /** The font's line in the font file. */
    QString toLine() const;
    /** Reads one line of the font file; nothing when it is not a font line. */
    static std::optional<TFontWrapper> fromLine(const QString &line);

private:
    TFont FFont;
};

// One setting: a private field "f" + Name with the property's reader and writer.
#define LINEACOR_SETTING(Type, reader, Name)                                                      \
public:                                                                                            \
    Type reader() const { return f##Name; }                                                        \
    void set##Name(Type value) { f##Name = value; }                                                \
                                                                                                   \
private:                                                                                           \
    Type f##Name {}

struct TSettingKeys;
struct TStyleSlots;

/**
 * The program-wide settings: everything the user settings file
 * "VantiroIniFile.ini", the second per-user file "UserVantiroIniFile.ini", the
 * global settings file and the side files of the per-user data folder hold,
 * with the drawing sizes worked out from them.
 *
 * The settings files are held in memory by TSettingsFiles; this object reads
 * and writes those in-memory files and never opens them itself. Only the side
 * files (fonts, textures, diagnoses lists, styles) are read and written here.
 */
class TAnalysisData;

class TViewAttributes
{
    friend struct TSettingKeys;
    friend struct TStyleSlots;

public:
    /**
     * Sets every default, then reads the second per-user file and the global
     * file of `files` (may be null: the defaults stay) and the side files.
     */
    explicit TViewAttributes(TSettingsFiles *files);
    ~TViewAttributes();
    TViewAttributes(const TViewAttributes &) = delete;
    TViewAttributes &operator=(const TViewAttributes &) = delete;

    TSettingsFiles *settingsFiles() const { return fFiles; }

    // ---- Loading and writing ----

    /** Reads the user settings file (when readIniFile) and then always the side files. */
    void loadAttributes(bool readIniFile);
    /** Writes every setting of the user settings file and the side files. */
    void writeAttributes();
    /**
     * Takes the settings the administrator left beside the library: the file of
     * the user settings file's name in the library's folder replaces the user's
     * file, whose unsaved changes are dropped, and is read again. Without that
     * file nothing changes; at start-up the user is told so.
     */
    void UpdateIniSettings(bool startingUp);

    // ---- Styles: named snapshots of the look of the drawing ("styles.txt") ----

    /** The number of slots of a style text, 0..98. */
    static constexpr int kStyleSlotCount = 99;
    /** The style text of the current settings: flags as "1"/"0", texts and numbers between U+00AC. */
    QString currentStyleToString() const;
    /**
     * Stores the current settings as style `Name`: replaces the entry of that name (compared
     * without regard to case) in its place, or adds one at the end; saves "styles.txt". A name
     * the file cannot hold, or settings whose texts would not read back, are told and refused.
     */
    bool StoreStyle(const QString &Name);
    /** Removes the style of that name (any case) and saves "styles.txt"; another name changes nothing. */
    void DeleteStyle(const QString &Name);
    /**
     * Applies the style of that name (any case). A name not stored changes nothing; a style text
     * that cannot be read is told and changes nothing. False when nothing was applied.
     */
    bool SetCurrentStyle(const QString &Name);
    /** Empties `Items` and fills it with the style names in stored order. */
    void SetStyleListBox(QStringList &Items) const;
    /**
     * Applies a style text; reads the whole text before changing anything, so a text that cannot
     * be read changes nothing (false; not told). Slots it does not hold keep their settings.
     */
    bool applyStyleText(const QString &text);
    /** Whether a style of that name may be stored ("=" or a line break would break the file); tells when not. */
    static bool checkStyleName(const QString &Name);
    /**
     * What the options dialog's closing stores: the checkout duration in the
     * global file (administrators only), the analysis locations and the other
     * settings of the second per-user file, and the personal diagnoses when
     * they were changed.
     */
    void writeDialogCloseSettings(bool userIsAdministrator);
    /** The privacy view: names as initials, identifying items hidden. */
    void SetPrivacy(bool isChecked);
    bool privacyView() const { return fPrivacyView; }
    /** Empties CurrentSurnames and clears useLocalDefinedPatterns before a family is loaded. */
    void ClearForNewPedigree();
    /** Works out OutputInColour (at creation and after the dialog's OK). */
    void updateOutputInColour();

    // ---- Background, probands ----
    LINEACOR_SETTING(TColor, bkColour, BkColour);
    LINEACOR_SETTING(int, Styler, Styler);
    LINEACOR_SETTING(int, Style, Style);
    LINEACOR_SETTING(int, ToolbarPageIndex, ToolbarPageIndex);
    LINEACOR_SETTING(eProbandPos, defaultProbandPos, DefaultProbandPos);

public:
    // ---- Dimensions and lines (drawing sizes) ----

    /** The drawing scale, 1.0 = natural size. */
    float scaling() const { return fScale; }
    /** Takes a scale only when 0.12 < scale <= 2.01; any other value is ignored. */
    void setScaling(float scale);
    /** Stores a scale without the range check (the options dialog's spin edit). */
    void setScalingUnchecked(float scale) { fScale = scale; }
    float printScale() const { return fPrintScale; }
    void setPrintScale(float value) { fPrintScale = value; }
    float graphScale() const { return fGraphScale; }
    void setGraphScale(float value) { fGraphScale = value; }
    bool KeepPrintScale() const { return fKeepPrintScale; }
    void setKeepPrintScale(bool value) { fKeepPrintScale = value; }

    /** Distance between generations, in separation units (not converted). */
    int VerticalSeparation() const { return fVertSep; }
    void setVerticalSeparation(int value) { fVertSep = value; }
    /** Distance between neighbouring symbols, in separation units (not converted). */
    int HorizontalSeparation() const { return fHorzSep; }
    void setHorizontalSeparation(int value) { fHorzSep = value; }

    /** The stored symbol radius, hundredths of a millimetre. */
    int HalfSymWidth() const { return fHalfSymWidth; }
    void setHalfSymWidth(int value) { fHalfSymWidth = value; }
    /** One separation unit as stored, hundredths of a millimetre. */
    int storedSeparationUnits() const { return fSepUnits; }
    /** Stores one separation unit, hundredths of a millimetre. */
    void setSeparationUnits(int value) { fSepUnits = value; }
    bool SymbolUnitsAligned() const { return fSymbolUnitsAligned; }
    void setSymbolUnitsAligned(bool value) { fSymbolUnitsAligned = value; }

    // Line widths as stored, tenths of a millimetre; the readers below give pixels.
    int storedSymLineWidth() const { return fSymLineWidth; }
    void setSymLineWidth(int value) { fSymLineWidth = value; }
    int storedBoxLineWidth() const { return fBoxLineWidth; }
    void setBoxLineWidth(int value) { fBoxLineWidth = value; }
    int storedRelLineWidth() const { return fRelLineWidth; }
    void setRelLineWidth(int value) { fRelLineWidth = value; }
    int storedSibLineHt() const { return fSibLineHt; }
    void setSibLineHt(int value) { fSibLineHt = value; }

    /** round(value x scale x pixelsPerInch / 254), halves to even; std::range_error beyond 32 bits. */
    int scaledPixels(double value) const;
    /** The symbol radius in tenths of a pixel. */
    int symRadius() const { return scaledPixels(fHalfSymWidth); }
    /** One separation unit in tenths of a pixel. */
    int SeparationUnits() const { return scaledPixels(fSepUnits); }
    int symLineWidth() const { return scaledPixels(fSymLineWidth); }
    int boxLineWidth() const { return scaledPixels(fBoxLineWidth); }
    /** The relationship line width in pixels, at least 1. */
    int relLineWidth() const;
    int SibLineHt() const { return scaledPixels(fSibLineHt); }
    /** Pen width for one kind of line: the setting of that kind in pixels. */
    int penWidth(eLineTypes lineType) const;
    /** Sets the canvas pen to penWidth(lineType). */
    template <typename Canvas>
    void setPenWidth(Canvas &canvas, eLineTypes lineType) const
    {
        canvas.pen().Width = penWidth(lineType);
    }

    void setResolution(int wPixels, int hPixels);
    int pixelsPerInch() const { return fHorzPixels; }
    int verticalPixelsPerInch() const { return fVertPixels; }
    int correction() const { return fCorrection; }
    /** Test support only: nothing in the program sets a correction but setResolution's 0. */
    void setCorrectionForTests(int value) { fCorrection = value; }
    /** The output resolution over the screen's (1.0 without a screen). */
    float currentPixelRatio() const;
    /** The screen's logical pixels per inch; 96 without a screen. */
    static int screenPixelsPerInch();

    /** outFont takes inFont with its height scaled (at least 4 in size, sign kept). */
    void ScaleFont(TFont &outFont, const TFont &inFont) const;
    void setGenerationTolerance(bool allowGenerationOverlap);
    int generationTolerance() const { return fGenerationTolerance; }
    /** Widens the horizontal separation for a text strWidth pixels wide; true when it changed. */
    bool setHorizontalSpacing(int strWidth);
    /** The largest horizontal separation the options dialog offers. */
    static constexpr int kMaxHorizontalSeparation = 16;

    void setCurrentCanvas(TCanvas *canvas) { fCanvas = canvas; }
    TCanvas *currentCanvas() const { return fCanvas; }

    LINEACOR_SETTING(eRelLinePos, RelLinePosSetting, RelLinePosSetting);

    // ---- Screen items: texts beside each symbol ----
    LINEACOR_SETTING(bool, showFirstName, ShowFirstName);
    LINEACOR_SETTING(bool, showLastName, ShowLastName);
    LINEACOR_SETTING(bool, showPreviousName, ShowPreviousName);
    LINEACOR_SETTING(bool, showMaiden, ShowMaiden);
    LINEACOR_SETTING(bool, showKnownAs, ShowKnownAs);
    LINEACOR_SETTING(bool, showDOB, ShowDOB);
    LINEACOR_SETTING(bool, showDOD, ShowDOD);
    LINEACOR_SETTING(bool, showAge, ShowAge);
    LINEACOR_SETTING(bool, showAgeUpR, ShowAgeUpR);
    LINEACOR_SETTING(bool, showCurrentAge, ShowCurrentAge);
    LINEACOR_SETTING(bool, showDiagAge, ShowDiagAge);
    LINEACOR_SETTING(bool, showFullDiag, ShowFullDiag);
    LINEACOR_SETTING(bool, ShowConfirmations, ShowConfirmations);
    LINEACOR_SETTING(bool, showTestResults, ShowTestResults);
    LINEACOR_SETTING(bool, ShowTestDate, ShowTestDate);
    LINEACOR_SETTING(bool, showIDs, ShowIDs);
    LINEACOR_SETTING(bool, showDBID, ShowDBID);
    LINEACOR_SETTING(bool, showGivenID, ShowGivenID);
    LINEACOR_SETTING(bool, showSeqNum, ShowSeqNum);
    LINEACOR_SETTING(bool, showRomanNumerals, ShowRomanNumerals);
    LINEACOR_SETTING(bool, showComment, ShowComment);
    LINEACOR_SETTING(bool, commentTopLeft, CommentTopLeft);
    LINEACOR_SETTING(bool, showAddress, ShowAddress);
    LINEACOR_SETTING(bool, showStreet, ShowStreet);
    LINEACOR_SETTING(bool, showTown, ShowTown);
    LINEACOR_SETTING(bool, showCounty, ShowCounty);
    LINEACOR_SETTING(bool, showCountry, ShowCountry);
    LINEACOR_SETTING(bool, showZip, ShowZip);
    LINEACOR_SETTING(bool, showAddInfo, ShowAddInfo);
    LINEACOR_SETTING(bool, showSampleNum, ShowSampleNum);
    LINEACOR_SETTING(bool, showEthnicity, ShowEthnicity);
    LINEACOR_SETTING(bool, showHealthNum, ShowHealthNum);
    LINEACOR_SETTING(bool, showSampleDetails, ShowSampleDetails);
    LINEACOR_SETTING(bool, suggestPedID, SuggestPedID);
    LINEACOR_SETTING(bool, showAccession, ShowAccession);
    LINEACOR_SETTING(bool, showExternalID, ShowExternalID);
    LINEACOR_SETTING(TDrawingControls, DrawingControls, DrawingControls);

public:
    /** Index of the chosen texture in TextureFileNames, -1 none. */
    int TextureFilenameIndex() const { return fTextureFilenameIndex; }
    void setTextureFilenameIndex(int value) { fTextureFilenameIndex = value; }
    /** The texture files, one full path each ("texture names.tfn"). */
    const QStringList &TextureFileNames() const { return fTextureFileNames; }
    void setTextureFileNames(const QStringList &names) { fTextureFileNames = names; }
    /** The chosen texture picture; null when there is none. */
    const QImage &Texture() const { return fTexture; }
    /** Chooses texture `index` of TextureFileNames and loads its picture; -1 frees it. */
    void chooseTexture(int index);

    // ---- Screen items: the pop-up information ----
    LINEACOR_SETTING(bool, UsePopup, UsePopup);
    LINEACOR_SETTING(bool, PopupComment, PopupComment);
    LINEACOR_SETTING(bool, AddInfoPopup, AddInfoPopup);
    LINEACOR_SETTING(bool, AddressPopup, AddressPopup);
    LINEACOR_SETTING(bool, ExtraPopup, ExtraPopup);
    LINEACOR_SETTING(bool, TestPopup, TestPopup);
    LINEACOR_SETTING(bool, ManifPopup, ManifPopup);
    LINEACOR_SETTING(bool, NamePopup, NamePopup);
    LINEACOR_SETTING(bool, DOBDOD, DOBDOD);
    LINEACOR_SETTING(bool, PrintPopup, PrintPopup);
    LINEACOR_SETTING(TColor, PopupColour, PopupColour);
    LINEACOR_SETTING(TColor, PopupGradientColour, PopupGradientColour);
    LINEACOR_SETTING(TColor, SrcTxtColour, SrcTxtColour);
    LINEACOR_SETTING(int, PopupMax, PopupMax);
    LINEACOR_SETTING(int, PopupLag, PopupLag);
    LINEACOR_SETTING(QString, PopupHeading, PopupHeading);

    // ---- User item ----
    LINEACOR_SETTING(bool, getLettersFromUser, GetLettersFromUser);
    LINEACOR_SETTING(bool, getLettersFromFolder, GetLettersFromFolder);
    LINEACOR_SETTING(bool, useSimplePositioning, UseSimplePositioning);
    LINEACOR_SETTING(bool, ShowPartnersInSubsets, ShowPartnersInSubsets);
    LINEACOR_SETTING(bool, Metric, Metric);
    LINEACOR_SETTING(bool, UseDefinedPatterns, UseDefinedPatterns);
    LINEACOR_SETTING(bool, UseSymbolAssociations, UseSymbolAssociations);
    LINEACOR_SETTING(int, DefFindIndType, DefFindIndType);
    LINEACOR_SETTING(eHealthNumFormats, HealthNumFormat, HealthNumFormat);
    LINEACOR_SETTING(bool, transferDOBOK, TransferDOBOK);
    LINEACOR_SETTING(bool, WarnExtUpdate, WarnExtUpdate);
    LINEACOR_SETTING(bool, NewPedigreeIsEmpty, NewPedigreeIsEmpty);
    LINEACOR_SETTING(bool, AlwaysShowPD, AlwaysShowPD);
    LINEACOR_SETTING(bool, UseExtDiseaseList, UseExtDiseaseList);
    LINEACOR_SETTING(bool, ConsultandC, ConsultandC);
    LINEACOR_SETTING(bool, AllowExtDBEdit, AllowExtDBEdit);
    LINEACOR_SETTING(QString, extDBQueryFileName, ExtDBQueryFileName);

public:
    /** Quick disease n (1..9); another index gives an empty text. */
    QString getQDiseases(int index) const;
    /** Sets quick disease n (1..9); another index is ignored. */
    void setQDiseases(int index, const QString &disease);
    bool GetQDiseasesAge(int index) const;
    void SetQDiseasesAge(int index, bool asksAge);
    /** Shows the quick-disease form, which sets the nine quick diseases (hook; nothing without one). */
    void setQuickDiseaseList();

    // ---- Text, diseases, haplotypes, pedigree box, risk, import, spacing ----
    LINEACOR_SETTING(QString, ManifestationListHeading, ManifestationListHeading);
    LINEACOR_SETTING(QString, heading, Heading);

public:
    bool ShowManifestationBox() const { return fShowManifestationsDetails; }
    void setShowManifestationBox(bool value) { fShowManifestationsDetails = value; }

private:
    bool fShowManifestationsDetails = true;

public:
    LINEACOR_SETTING(TColor, manifestationBoxColour, ManifestationBoxColour);
    LINEACOR_SETTING(bool, DrawManifestationBox, DrawManifestationBox);
    LINEACOR_SETTING(TSymbolSets, SymbolsChecked, SymbolsChecked);
    LINEACOR_SETTING(bool, DrawHapotypeBox, DrawHapotypeBox);
    LINEACOR_SETTING(bool, UseHaplotypePatterns, UseHaplotypePatterns);
    LINEACOR_SETTING(bool, drawPedigreeBox, DrawPedigreeBox);
    LINEACOR_SETTING(TColor, pedBoxColour, PedBoxColour);
    LINEACOR_SETTING(bool, showRomanNumeralsOnPrintout, ShowRomanNumeralsOnPrintout);
    LINEACOR_SETTING(bool, ShowInitials, ShowInitials);
    LINEACOR_SETTING(bool, IncludeMcKusick, IncludeMcKusick);
    LINEACOR_SETTING(bool, IncludeICD10, IncludeICD10);
    LINEACOR_SETTING(bool, IncludeSNOMED, IncludeSNOMED);
    LINEACOR_SETTING(bool, IncludeOtherCode, IncludeOtherCode);
    LINEACOR_SETTING(bool, displayPedigreeDescription, DisplayPedigreeDescription);
    LINEACOR_SETTING(bool, DisplayAcrossTop, DisplayAcrossTop);
    LINEACOR_SETTING(bool, pedNum, PedNum);
    LINEACOR_SETTING(bool, pedSize, PedSize);
    LINEACOR_SETTING(bool, pedName, PedName);
    LINEACOR_SETTING(bool, pedComment, PedComment);
    LINEACOR_SETTING(bool, pedCreated, PedCreated);
    LINEACOR_SETTING(bool, pedCreatedBy, PedCreatedBy);
    LINEACOR_SETTING(bool, pedUpdated, PedUpdated);
    LINEACOR_SETTING(bool, pedUpdatedBy, PedUpdatedBy);
    LINEACOR_SETTING(bool, pedReview, PedReview);
    LINEACOR_SETTING(bool, pedReviewBy, PedReviewBy);
    LINEACOR_SETTING(bool, pedReviewReason, PedReviewReason);
    LINEACOR_SETTING(bool, pedDatePrinted, PedDatePrinted);
    LINEACOR_SETTING(bool, consangShown, ConsangShown);
    LINEACOR_SETTING(bool, infoSrc, InfoSrc);
    LINEACOR_SETTING(bool, ethnic, Ethnic);
    LINEACOR_SETTING(bool, ShowRiskInfo, ShowRiskInfo);
    LINEACOR_SETTING(bool, ShowMMR, ShowMMR);
    LINEACOR_SETTING(bool, ShowBRCA, ShowBRCA);
    LINEACOR_SETTING(bool, ShowER, ShowER);
    LINEACOR_SETTING(bool, ShowPrR, ShowPrR);
    LINEACOR_SETTING(bool, ShowHER2, ShowHER2);
    LINEACOR_SETTING(bool, ShowGrade, ShowGrade);
    LINEACOR_SETTING(bool, ShowMSI, ShowMSI);
    LINEACOR_SETTING(bool, ShowOophorectomy, ShowOophorectomy);
    LINEACOR_SETTING(bool, ShowMelanoma, ShowMelanoma);
    LINEACOR_SETTING(bool, AllowGEDCOM, AllowGEDCOM);
    LINEACOR_SETTING(bool, AllowOrvane2, AllowOrvane2);
    LINEACOR_SETTING(bool, PropSpacing, PropSpacing);
    LINEACOR_SETTING(int, DateTolerance, DateTolerance);

    // ---- Genetic markers ----
    LINEACOR_SETTING(bool, ShowGeneticMarkers, ShowGeneticMarkers);
    LINEACOR_SETTING(QString, ChromosomeOrSet, ChromosomeOrSet);
    LINEACOR_SETTING(bool, usingChromosomeSet, UsingChromosomeSet);
    LINEACOR_SETTING(eMarkerPrintTypes, MarkerPrintType, MarkerPrintType);
    LINEACOR_SETTING(QString, DefMarkerSetName, DefMarkerSetName);
    LINEACOR_SETTING(QString, defMarkerPos, DefMarkerPos);
    LINEACOR_SETTING(QString, defIndMarkerPos, DefIndMarkerPos);
    LINEACOR_SETTING(QString, defIDPlusMarkersPos, DefIDPlusMarkersPos);

    // ---- Directories ----
    LINEACOR_SETTING(QString, metafileDir, MetafileDir);
    LINEACOR_SETTING(QString, JPEGDir, JPEGDir);
    LINEACOR_SETTING(QString, PNGDir, PNGDir);
    LINEACOR_SETTING(QString, BitmapDir, BitmapDir);
    LINEACOR_SETTING(QString, GEDCOMDir, GEDCOMDir);
    LINEACOR_SETTING(QString, PedsDir, PedsDir);
    LINEACOR_SETTING(QString, CsvDir, CsvDir);
    LINEACOR_SETTING(bool, CSVHeader, CSVHeader);

public:
    static constexpr int kCSVFieldCount = 256;
    static constexpr int kCSVUserFieldCount = 2048;
    /** -1 when CSV column `index` is chosen, 0 when not or outside the array. */
    int getCSVFields(int index) const;
    void putCSVFields(int index, int value);
    int getCSVUserFields(int index) const;
    void putCSVUserFields(int index, int value);
    /** The stored form of a CSV choice array: the chosen indexes joined by ", ". */
    static QString csvChoicesToText(const int *entries, int count);
    /** Reads a stored CSV choice text; an index that is no number or out of range stops it. */
    static void textToCSVChoices(const QString &text, int *entries, int count);

    // ---- Pass key and e-mail ----

    /**
     * The pass key for enciphered exports. While it is empty, the e-mail
     * settings form is opened first (through the hook) so that the user can
     * enter one. Code of this unit reads the field, never this.
     */
    QString PassKey();
    /** The pass key as held, without asking. */
    QString storedPassKey() const { return fPassKey; }
    void setPassKey(const QString &key);
    /**
     * Opens the e-mail settings form; it sets the pass key and the e-mail settings. The open
     * library puts one in place (`TScopedInstance<TEmailSettingsHook>`); without one an empty
     * pass key stays empty.
     */
    struct TEmailSettingsHook
    {
        std::function<void(TViewAttributes &)> edit;
    };
    /** The cipher phrase of the pass key: global file, "Cipher" / "Pass key phrase". */
    QString passKeyPhrase() const;
    static const QString kDefaultPassKeyPhrase;

    LINEACOR_SETTING(bool, emailEncrypt, EmailEncrypt);
    LINEACOR_SETTING(QString, TargetName, TargetName);
    LINEACOR_SETTING(QString, TargetAddr, TargetAddr);
    LINEACOR_SETTING(QString, SenderName, SenderName);
    LINEACOR_SETTING(QString, SenderAddr, SenderAddr);
    LINEACOR_SETTING(QString, MsgSubject, MsgSubject);
    /** The message text; its line breaks are stored as "$%" and read back as CR LF. */
    LINEACOR_SETTING(QString, MsgContent, MsgContent);

public:
    // ---- Haplotype headings ----
    LINEACOR_SETTING(int, HapStatusNum, HapStatusNum);

public:
    /** The names of the heading sets, and parallel to them their "normal;affected;query" texts. */
    const QStringList &HeadingSetNames() const { return fHeadingSetNames; }
    const QStringList &HeadingSetItems() const { return fHeadingSetItems; }
    /** Replaces the heading sets; the lists are kept parallel (the shorter length wins). */
    void setHeadingSets(const QStringList &names, const QStringList &items);
    /** Index of the chosen set, -1 none. */
    int CurrentHeading() const { return fCurrentHeading; }
    /** Chooses a set and splits its headings; an index out of range gives -1. */
    void setCurrentHeading(int index);
    QString CurrentNHeading() const { return fCurrentNHeading; }
    QString CurrentAHeading() const { return fCurrentAHeading; }
    QString CurrentQHeading() const { return fCurrentQHeading; }
    static const QString kHeadingSeparator;

    // ---- User fields to display ----
    LINEACOR_SETTING(bool, showUserFields, ShowUserFields);

public:
    /** The numbered "Fields" keys as stored ("Fields0" = "2 5 7 "), kept until the user tables are known. */
    const QList<std::pair<QString, QString>> &userFieldKeys() const { return fUserFieldKeys; }
    /**
     * Replaces `userStrings` by the user-database lines of the individual whose list starts with
     * `symbolID` (its pedigree-database id), without that first entry; leaves `userStrings` as it
     * was when the individual has no lines.
     */
    void getSymbolStrings(const QString &symbolID, QStringList &userStrings) const;
    /** The lines per individual that reading the user database rebuilds: entry 0 is the id. */
    QList<QStringList> &userStringLists() { return fUserStringLists; }
    /** The number of user tables found when the settings object was made. */
    int numUserTables() const { return int(fUserTables.size()); }
    /** The name of user table `idx`; empty beyond the end. */
    QString getTableNames(int idx) const;
    /** The fields of user table `idx` that may be chosen (none beyond the end). */
    QList<std::pair<int, QString>> userTableFields(int idx) const;
    /** The chosen field positions of user table `idx` (empty beyond the end). */
    TUserFieldSet userFields(int idx) const;
    /** Chooses the positions of user table `idx`; the numbered "Fields" key follows. */
    void setUserFields(int idx, const TUserFieldSet &positions);
    /**
     * Finds the user tables through the installed reader (done when the object is made; the
     * chosen positions are read again from the numbered "Fields" keys). Without a reader there
     * are none.
     */
    void findUserTables();
    /**
     * Rebuilds userStringLists from the chosen fields of every user table for the family
     * `PedID`, marking its symbols by the user-symbol rules, and lays out long lists in two
     * columns. Does nothing without a reader or without user tables.
     */
    void getUserData(int PedID, TPedigree &pedigree);
    /** The stored form of a set of positions: each number followed by one blank. */
    static QString userFieldsText(const TUserFieldSet &positions);
    /** Reads a stored set of positions; pieces that are not positions 0..255 are passed over. */
    static TUserFieldSet userFieldsFromText(const QString &text);
    /** Lists of more than six entries (the id and five lines) joined into two columns. */
    static void layOutUserLines(QList<QStringList> &lists);

    // ---- Second per-user file ----

    /** The stored folder of an analysis program ("File locations"). */
    QString analysisLocation(eAnalyses kind) const;
    void setAnalysisLocation(eAnalyses kind, const QString &folder);
    /** The key of each analysis program in "File locations". */
    static QString analysisKey(eAnalyses kind);
    /** Where the risk models would find a program by default; "" without a hook. */
    /** The record of an analysis program (its folder in use and availability). */
    TAnalysisData &getAnalysis(eAnalyses kind);

    /**
     * Where the risk models would find each program by default: the open library's risk models
     * put theirs in place (`TScopedInstance<TDefaultFolderHook>`); without one the default
     * analysis folder answers.
     */
    struct TDefaultFolderHook
    {
        std::function<QString(eAnalyses)> folderOf;
    };
    static QString riskModelDefaultFolder(eAnalyses kind);

    LINEACOR_SETTING(bool, LimitToGenerationsOutput, LimitToGenerationsOutput);
    LINEACOR_SETTING(int, GenerationsLimit, GenerationsLimit);
    LINEACOR_SETTING(bool, Age40, Age40);
    LINEACOR_SETTING(QString, BoadiceaURL, BoadiceaURL);
    LINEACOR_SETTING(eDCISTreatments, DCISTreatment, DCISTreatment);
    LINEACOR_SETTING(int, SymbolsToUse, SymbolsToUse);
    LINEACOR_SETTING(bool, IgnoreAnchors, IgnoreAnchors);
    LINEACOR_SETTING(bool, CentrePedigreeInWindow, CentrePedigreeInWindow);
    LINEACOR_SETTING(int, PBVertOffset, PBVertOffset);
    LINEACOR_SETTING(bool, SaveSnapshots, SaveSnapshots);
    LINEACOR_SETTING(bool, AddMissingParents, AddMissingParents);
    LINEACOR_SETTING(bool, haplotypeCloseMrkrs, HaplotypeCloseMrkrs);
    LINEACOR_SETTING(bool, showBoadiceaDialog, ShowBoadiceaDialog);
    LINEACOR_SETTING(TTaskDlgShowStates, TaskDialogStates, TaskDialogStates);
    LINEACOR_SETTING(bool, AlwaysOutputInColour, AlwaysOutputInColour);

    // ---- Global settings file ----
    LINEACOR_SETTING(int, checkOutDuration, CheckOutDuration);

public:
    // ---- Fonts ----
    static constexpr int kFontCount = 9;
    TFont &textFont() { return fTextFont; }
    TFont &ManifestationsFont() { return fManifestationsFont; }
    TFont &headingFont() { return fHeadingFont; }
    TFont &subHeadingFont() { return fSubHeadingFont; }
    TFont &pedigreeCommentFont() { return fPedigreeCommentFont; }
    TFont &markersFont() { return fMarkersFont; }
    TFont &PopupTextFont() { return fPopupTextFont; }
    TFont &LoginMemoFont() { return fLoginMemoFont; }
    TFont &AnnotationFont() { return fAnnotationFont; }
    const TFont &textFont() const { return fTextFont; }
    const TFont &ManifestationsFont() const { return fManifestationsFont; }
    const TFont &headingFont() const { return fHeadingFont; }
    const TFont &subHeadingFont() const { return fSubHeadingFont; }
    const TFont &pedigreeCommentFont() const { return fPedigreeCommentFont; }
    const TFont &markersFont() const { return fMarkersFont; }
    const TFont &PopupTextFont() const { return fPopupTextFont; }
    const TFont &LoginMemoFont() const { return fLoginMemoFont; }
    const TFont &AnnotationFont() const { return fAnnotationFont; }
    /** The stored fonts the options dialog edits, in the font file's order (0..6). */
    TFont &originalFont(int index);
    /** Writes the font file: the seven stored fonts, the annotation and the login memo font. */
    bool writeFontFile() const;
    /** Reads the font file into the working fonts; false when missing or incomplete. */
    bool readFontFile();

    // ---- Run-time state (not stored here) ----

    /** Colour of one quarter symbol (qUR .. qUL); clBlack for any other value. */
    TColor getQColour(eQuarters quarter) const;
    void setQColour(eQuarters quarter, TColor colour);

    bool OutputInColour() const { return fOutputInColour; }
    /** Test support only: black-and-white output, which no printer here reports. */
    void setOutputInColourForTests(bool value) { fOutputInColour = value; }
    LINEACOR_SETTING(int, inputType, InputType);
    LINEACOR_SETTING(QString, currentPrinterName, CurrentPrinterName);
    LINEACOR_SETTING(QString, currentPedigree, CurrentPedigree);
    LINEACOR_SETTING(int, currentDBPedigreeID, CurrentDBPedigreeID);
    LINEACOR_SETTING(QString, DBVersion, DBVersion);
    LINEACOR_SETTING(bool, CheckSpacing, CheckSpacing);
    LINEACOR_SETTING(bool, ShowManifestationDescriptions, ShowManifestationDescriptions);
    LINEACOR_SETTING(bool, BoxesChanged, BoxesChanged);
    LINEACOR_SETTING(bool, useLocalDefinedPatterns, UseLocalDefinedPatterns);
    LINEACOR_SETTING(bool, QuickEdit, QuickEdit);
    LINEACOR_SETTING(QString, userPassword, UserPassword);
    LINEACOR_SETTING(bool, userValidated, UserValidated);
    LINEACOR_SETTING(TUserPermissions, userPermissions, UserPermissions);
    LINEACOR_SETTING(bool, RunningFromNetwork, RunningFromNetwork);

public:
    /** The program's version (the build's project version); message footers show it. */
    QString VTVersion() const { return fVTVersion; }
    /** The diagnoses offered on the individual form ("FormManifestationsLB.txt"). */
    QStringList &FormManifestations() { return fFormManifestations; }
    /** The lines of "personalDiagnoses.dsl" (one node per line, children indented by a tab). */
    QStringList &personalDiagnoses() { return fPersonalDiagnoses; }
    /** Marks the personal list changed, so that the dialog's closing saves it. */
    void setPersonalDiagnosesChanged(bool changed) { fPersonalDiagnosesChanged = changed; }
    /** Surnames of the current family, sorted. */
    QStringList &CurrentSurnames() { return fCurrentSurnames; }
    /** The stored styles: "name=style text" per entry ("styles.txt"), lines kept as read. */
    QStringList &Styles() { return fStyles; }

    // ---- The logged-on user's Rezuz name ----
    using TRezuzNameReader = std::function<QString()>;
    using TRezuzNameWriter = std::function<void(const QString &)>;
    /** Where "Rezuz user name" goes: the logged-on user object. Without hooks it is kept here. */
    static void setRezuzUserNameHooks(TRezuzNameReader reader, TRezuzNameWriter writer);
    /**
     * The quick diseases form `setQuickDiseaseList` opens; the open library puts one in place
     * (`TScopedInstance<TQuickDiseaseHook>`), without one nothing is shown.
     */
    struct TQuickDiseaseHook
    {
        std::function<void(TViewAttributes &)> show;
    };

    // ---- Side files in the per-user data folder ----
    static QString fontFileName();
    static QString textureNamesFileName();
    static QString formManifestationsFileName();
    static QString personalDiagnosesFileName();
    static QString stylesFileName();

private:
    void setDefaults();
    void setFontDefaults();
    void readSecondAndGlobalFiles();
    void readSideListsAtCreation();
    void loadTexture();
    void readPassKey(const TMemIniFile &ini);
    void writePassKey(TMemIniFile &ini);
    void readHaplotypeHeadings(const TMemIniFile &ini);
    void writeHaplotypeHeadings(TMemIniFile &ini) const;
    void readCurrentHeading(const TMemIniFile &ini);
    void readUserFieldKeys(const TMemIniFile &ini);
    void writeUserFieldKeys(TMemIniFile &ini) const;
    void userFieldKeysToSets();
    void loadStyles();
    bool saveStyles() const;
    void reportWriteFailure(const QString &fileName) const;

    TSettingsFiles *fFiles = nullptr;

    float fScale = 1.0f;
    float fPrintScale = 1.0f;
    float fGraphScale = 1.0f;
    bool fKeepPrintScale = false;
    int fVertSep = 12;
    int fHorzSep = 6;
    int fHalfSymWidth = 300;
    int fSepUnits = 300;
    bool fSymbolUnitsAligned = true;
    int fSymLineWidth = 7;
    int fBoxLineWidth = 7;
    int fRelLineWidth = 7;
    int fSibLineHt = 40;
    int fHorzPixels = 96;
    int fVertPixels = 96;
    int fCorrection = 0;
    int fGenerationTolerance = 0;
    TCanvas *fCanvas = nullptr;

    int fTextureFilenameIndex = -1;
    QStringList fTextureFileNames;
    QImage fTexture;
    QString fReportedTexture;

    std::array<QString, 9> fQDiseases;
    std::array<bool, 9> fQDiseasesAge{};
    std::array<int, kCSVFieldCount> fCSVFields{};
    std::array<int, kCSVUserFieldCount> fCSVUserFields{};

    QString fPassKey;
    // A stored key that could not be deciphered stays in the file until the
    // user sets a key (or clears it); it is reported once.
    bool fPassKeyUnreadable = false;
    QString fReportedPassKeyValue;

    QStringList fHeadingSetNames;
    QStringList fHeadingSetItems;
    int fCurrentHeading = -1;
    QString fCurrentNHeading;
    QString fCurrentAHeading;
    QString fCurrentQHeading;

    QList<std::pair<QString, QString>> fUserFieldKeys;
    QList<QStringList> fUserStringLists;
    QList<TUserTable> fUserTables;
    QList<TUserFieldSet> fUserFields;
    std::array<QString, 5> fAnalysisLocations;
    std::array<std::unique_ptr<TAnalysisData>, 5> fAnalyses;

    TFont fTextFont;
    TFont fManifestationsFont;
    TFont fHeadingFont;
    TFont fSubHeadingFont;
    TFont fPedigreeCommentFont;
    TFont fMarkersFont;
    TFont fPopupTextFont;
    TFont fLoginMemoFont;
    TFont fAnnotationFont;
    TFont fOriginalTextFont;
    TFont fOriginalManifestationsFont;
    TFont fOriginalHeadingFont;
    TFont fOriginalSubHeadingFont;
    TFont fOriginalPedigreeCommentFont;
    TFont fOriginalMarkersFont;
    TFont fOriginalPopupTextFont;

    std::array<TColor, 4> fQColours{};
    bool fOutputInColour = true;
    QString fVTVersion;
    QStringList fFormManifestations;
    QStringList fPersonalDiagnoses;
    bool fPersonalDiagnosesChanged = false;
    QStringList fCurrentSurnames;
    QStringList fStyles;
    QString fRezuzUserName; // kept here only while no user object takes it
    bool fPrivacyView = false;
};

#undef LINEACOR_SETTING

/**
 * The one settings object of the library: the instance put in place with a
 * TScopedInstance<TViewAttributes> (the library's while it is open, a test's
 * for its scope), else a stand-in with every default, made on first use.
 */
/**
 * The sections of the user settings file that stay each user's own when the administrator's
 * settings are imposed, and that an upload leaves out: "Pass key", "User memos", "External
 * connections", "External userDB connections".
 */
const QStringList &personalSettingsSections();

TViewAttributes &settings();
