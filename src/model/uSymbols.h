#pragma once

#include "foundation/uBaseClasses.h"
#include "foundation/uEnumerations.h"
#include "foundation/uProperties.h"
#include "foundation/uRezuzDate.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestationStatus.h"
#include "model/uTestResults.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <span>
#include <vector>

class TCanvas;
class TDrawingString;

/**
 * The named database connections, in their fixed order; the ordinal also indexes an
 * individual's id in each of those databases.
 */
enum TDBs : int { PedigreeDB, userDB, RezuzDB, VAZERADB, Orvane3DB, ExternalDB };
LINEACOR_ENUM_COUNT(TDBs, 6);

/**
 * Whether a family numbered in `system` (its OtherDBType) keeps its people's ids in that system
 * beside its own: the pedigree database's are its own, and Rezuz ids have a column of their own.
 */
constexpr bool hasOtherNumberSystem(TDBs system)
{
    return system != PedigreeDB && system != RezuzDB;
}

/** What a symbol mark stands for when marks are used as diagnoses. */
struct TSymDiagnosis
{
    int DBRecID = 0;
    int AgeOfOnset1 = 0; // age codes
    int AgeOfOnset2 = 0;
    bool Confirmed1 = false;
    bool Confirmed2 = false;
};

/**
 * One individual of a family: identity and personal data, life state, parents, twin and
 * pregnancy links, grid position, diagnoses, symbol marks, test results, samples and the risk
 * record. The pedigree owns its symbols and addresses them by their index in its list; `MumID`
 * and `DadID` are such indexes, -1 for none.
 *
 * Grid positions are in tenths of a symbol unit: `col` and `row` place the symbol by the
 * symbol radius, `setScreenPosition` by the separation unit (the two are equal unless the
 * user unaligns them).
 */
class TSymbol : public TScreenObject
{
public:
    TSymbol();
    ~TSymbol() override;

    // Overridden slots, in the order of the drawn-object base.
    /**
     * Paints the individual (uSymbolDraw.cpp): shape, diagnosis fill, marks, state texts, donor
     * letter, markers and the no-issue bar. Skipped outside the clip rectangle except for
     * metafiles; hidden symbols are left out by the caller.
     */
    void Draw(TCanvas &canvas, eOutput outputType, bool prelim) override;
    /**
     * The no-issue bar under the symbol and its reason below it, as Draw draws them with the
     * canvas's pen: the reason in the mark font made from `drawingFont` (the font the drawing
     * draws the symbol in), aligned by its top left corner. The drawing's extent measures them
     * with this too; it changes nothing of the symbol.
     */
    void drawNoIssueBar(TCanvas &canvas, const TFont &drawingFont);
    /**
     * Ends a drag by a pixel delta, snapping to whole tenths of a separation unit. For a lone
     * symbol dragged vertically (`SoleSymToMove`) only `RowDiff` is set, for the pedigree.
     */
    void endMove(TCanvas &canvas, const TPoint &delta) override;
    /** Moves by count steps: the outline, then the grid position. Nothing for a count of 0. */
    void move(eDirections direction, int count) override;
    /** Opens the individual data form at its first page; answers true. */
    bool performDblClick(bool readOnly) override;

    // ---- Details form ----
    /**
     * Shows the individual data form for this symbol at `page`. When markers are shown and the
     * pedigree may be written, the markers are then read again from the database, as the form
     * may have changed them.
     */
    void EditSymbolDetails(int page, bool readonly);

    // ---- Ids ----
    /** Read by reference: lookups scan every individual's id. */
    const QString &getDBID(TDBs index) const { return fDBIDs.at(std::size_t(index)); }
    void setDBID(TDBs index, const QString &id);
    /** Forgets every database id, the symbol's and its diagnoses'. */
    void clearDBIDs();
    QString PtNo() const { return fPtNo; }
    void setPtNo(const QString &value) { fPtNo = value; }
    QString RomanNum() const { return fRomanNo; }
    void setRomanNum(const QString &value) { fRomanNo = value; }
    QString individualID() const { return fIndividualID; }
    void setIndividualID(const QString &value) { fIndividualID = value; }
    /** "First Last [PtNo]", or "individualID [PtNo]" when there are no names. */
    QString generalID() const;

    // ---- Deletion ----
    int DeleteSymbol() const { return fDeletionNum; }
    /** Any number but -1 also hides the symbol; -1 does not show it again. */
    void setDeleteSymbol(int value);
    bool isDeleted() const { return fDeletionNum != -1; }

    // ---- Health number ----
    QString healthNum() const { return fHealthNum; }
    /** Stores the number laid out for this symbol's HealthNumFormat. */
    void setHealthNum(const QString &value);
    bool healthNumVerified() const { return fHealthNumVerified; }
    void setHealthNumVerified(bool value) { fHealthNumVerified = value; }
    eHealthNumFormats HealthNumFormat() const { return fHealthNumFormat; }
    void setHealthNumFormat(eHealthNumFormats value) { fHealthNumFormat = value; }

    // ---- Life state and roles ----
    eIndState IndState() const { return fIndState; }
    void setIndState(eIndState value) { fIndState = value; }
    eSurrogateOrDonor SurrogateOrDonor() const { return fSurrogateOrDonor; }
    void setSurrogateOrDonor(eSurrogateOrDonor value) { fSurrogateOrDonor = value; }
    eProbands probandStatus() const { return fProbandStatus; }
    void setProbandStatus(eProbands value) { fProbandStatus = value; }
    eProbandPos probandPos() const { return fProbandPos; }
    void setProbandPos(eProbandPos value) { fProbandPos = value; }
    eSexes sex() const { return fSex; }
    void setSex(eSexes value) { fSex = value; }
    eAdoptionStatus AdoptionStatus() const { return fAdoptionStatus; }
    void setAdoptionStatus(eAdoptionStatus value) { fAdoptionStatus = value; }
    eTested Tested() const { return fTested; }
    void setTested(eTested value) { fTested = value; }

    // ---- Dates and age ----
    TRezuzDate &DOB() const { return *fDOB; }
    /** Takes the date over; a null pointer leaves an empty date. */
    void setDOB(std::unique_ptr<TRezuzDate> date);
    TRezuzDate &DOD() const { return *fDOD; }
    void setDOD(std::unique_ptr<TRezuzDate> date);
    QString ageStr() const { return fAge; }
    void setAgeStr(const QString &value) { fAge = value; }
    /** The age text read as an age code. */
    int age() const;
    void setAge(int code);
    /** Whole years now (alive) or at death; see the rules in the implementation. */
    int currentAge() const;

    // ---- Parents ----
    int DadID() const { return fDadID < 0 ? -1 : fDadID; }
    void setDadID(int value) { fDadID = value; }
    int MumID() const { return fMumID < 0 ? -1 : fMumID; }
    void setMumID(int value) { fMumID = value; }
    void BreakLinks();

    // ---- Names ----
    QString FirstName() const { return fFirstName; }
    void setFirstName(const QString &value) { fFirstName = value; }
    /** The three surname writers also add a new surname to the settings' CurrentSurnames. */
    QString LastName() const { return fLastName; }
    void setLastName(const QString &value);
    QString maidenName() const { return fMaidenName; }
    void setMaidenName(const QString &value);
    QString PreviousName() const { return fPreviousName; }
    void setPreviousName(const QString &value);
    QString knownAs() const { return fKnownAs; }
    void setKnownAs(const QString &value) { fKnownAs = value; }

    // ---- Grid position ----
    int col() const { return fCol; }
    /** Also sets pX from the symbol radius (see the implementation for the overflow rule). */
    void setCol(int value);
    int row() const { return fRow; }
    void setRow(int value);
    int prevCol() const { return fPrevCol; }
    void setPrevCol(int value) { fPrevCol = value; }
    int prevRow() const { return fPrevRow; }
    void setPrevRow(int value) { fPrevRow = value; }
    /** Places the symbol by the separation unit and sets its rectangle. */
    void setScreenPosition();
    bool SoleSymToMove() const { return fSoleSymToMove; }
    void setSoleSymToMove(bool value) { fSoleSymToMove = value; }
    int RowDiff() const { return fRowDiff; }

    // ---- Counts, twins and pregnancies ----
    int numIndsRepresented() const { return fNumIndRepresented; }
    /** 0 and values below -2 become 1, values above 20 become -1 ("n"). */
    void setNumIndsRepresented(int value);
    ePregnancyType PregnancyType() const { return fPregnancyType; }
    void setPregnancyType(ePregnancyType value) { fPregnancyType = value; }
    int TwinID() const { return fTwinID; }
    void setTwinID(int value) { fTwinID = value; }
    int PregnancyNum() const { return fPregnancyNum; }
    void setPregnancyNum(int value) { fPregnancyNum = value; }
    bool NoIssue() const { return fNoIssue; }
    void setNoIssue(bool value) { fNoIssue = value; }
    QString NoIssueReason() const { return fNoIssueReason; }
    void setNoIssueReason(const QString &value) { fNoIssueReason = value; }

    // ---- Texts ----
    QStringList &AdditionalInfo() { return fAdditionalInfo; }
    const QStringList &AdditionalInfo() const { return fAdditionalInfo; }
    void setAdditionalInfo(const QStringList &value) { fAdditionalInfo = value; }
    QStringList &PopupInfo() { return fPopupInfo; }
    const QStringList &PopupInfo() const { return fPopupInfo; }
    void setPopupInfo(const QStringList &value) { fPopupInfo = value; }
    QStringList &comment() { return fComment; }
    const QStringList &comment() const { return fComment; }
    void setComment(const QStringList &value) { fComment = value; }
    /** Appends the lines of a CR LF separated text; an empty rest after the last CR LF is not. */
    void addInformation(const QString &text);
    void addPopupInformation(const QString &text);
    bool HideInfo() const { return fHideInfo; }
    void setHideInfo(bool value) { fHideInfo = value; }
    int SelectedStr() const { return fSelectedStr; }
    void setSelectedStr(int value) { fSelectedStr = value; }
    int strWidth() const { return fStrWidth; }
    int lastStringY() const { return fLastStringY; }

    // ---- Text items, pop-up text and the letter record (uSymbolTexts.cpp) ----
    /**
     * Builds the text items drawn round the symbol, in their fixed order, from the display
     * options of the settings, and appends them to `list` when one is given.
     * Sets strWidth to the widest item below the symbol (-1 for none) and, unless HideInfo is
     * set, lastStringY to the line below the last item. `index` is the symbol's place in its
     * pedigree.
     */
    void addStrings(TCanvas &canvas, int index, std::vector<std::unique_ptr<TDrawingString>> *list);
    /** The hover text: lines joined by CR LF, labelled values after a TAB. */
    QString getPopupText(TCanvas &canvas, bool includeNumber) const;
    /**
     * The individual's record for the letter templates: 18 texts joined by "¬", quoted where
     * needed. Without an individual id the user is asked for one on every call; the answer is
     * used for this record only. Cancel leaves the id empty and sets `cancelled` when given.
     */
    QString getSymbolString(bool *cancelled = nullptr) const;

    // ---- Address ----
    QString AddressLineOne() const { return fAddressLine1; }
    void setAddressLineOne(const QString &value) { fAddressLine1 = value; }
    QString AddressLineTwo() const { return fAddressLine2; }
    void setAddressLineTwo(const QString &value) { fAddressLine2 = value; }
    QString City() const { return fCity; }
    void setCity(const QString &value) { fCity = value; }
    QString County() const { return fCounty; }
    void setCounty(const QString &value) { fCounty = value; }
    QString Country() const { return fCountry; }
    void setCountry(const QString &value) { fCountry = value; }
    QString Zip() const { return fZip; }
    void setZip(const QString &value) { fZip = value; }
    int Ethnicity() const { return fEthnicity; }
    void setEthnicity(int value) { fEthnicity = value; }

    // ---- Symbol marks ----
    TSymbolSets SymbolSet() const { return fSymbolSet; }
    void setSymbolSet(TSymbolSets value) { fSymbolSet = value; }
    /**
     * Toggles the mark the pedigree's mark command `tag` stands for (its own numbering, not
     * the order of eSymbolTypes); -1 empties the set, an unknown tag does nothing.
     */
    void changeSymbolSet(int tag);
    /** The mark of a mark-command tag; clearSymbol for -1 and for tags that name none. */
    static eSymbolTypes markOfTag(int tag);

    // ---- Walk cursors ----
    int currentChildPos() const { return fCurrentChildPos; }
    void setCurrentChildPos(int value) { fCurrentChildPos = value; }
    int currentSibPos() const { return fCurrentSibPos; }
    void setCurrentSibPos(int value) { fCurrentSibPos = value; }
    int currentHalfSibPos() const { return fCurrentHalfSibPos; }
    void setCurrentHalfSibPos(int value) { fCurrentHalfSibPos = value; }

    // ---- Genetic markers ----
    TIndMarkers &Markers() { return *fMarkers; }
    const TIndMarkers &Markers() const { return *fMarkers; }
    /** False when both are null; otherwise true when a given parent has a marker list. */
    static bool parentsHaveMarkers(const TSymbol *father, const TSymbol *mother);
    QStringList *pedigreeMarkerList() const { return fPedigreeMarkerList; }
    void setPedigreeMarkerList(QStringList *list) { fPedigreeMarkerList = list; }
    bool isLeftMost() const { return fIsLeftMost; }
    void setIsLeftMost(bool value) { fIsLeftMost = value; }

    // ---- Free values ----
    int Int1() const { return fInt1; }
    void setInt1(int value) { fInt1 = value; }
    int Int2() const { return fInt2; }
    void setInt2(int value) { fInt2 = value; }
    QString Text1() const { return fText1; }
    void setText1(const QString &value) { fText1 = value; }
    QString Text2() const { return fText2; }
    void setText2(const QString &value) { fText2 = value; }

    // ---- Samples, tests and risk record ----
    TSamples &sample() { return *fSamples; }
    const TSamples &sample() const { return *fSamples; }
    std::vector<std::unique_ptr<TTestResult>> &testResults() { return fTestResults; }
    const std::vector<std::unique_ptr<TTestResult>> &testResults() const { return fTestResults; }
    TRiskInfoRec &RiskInfoRec() { return *fRiskInfoRec; }
    const TRiskInfoRec &RiskInfoRec() const { return *fRiskInfoRec; }

    // ---- Test results and analysed diagnoses (uPedigreeResults.cpp) ----
    /**
     * Adds a test result. One not read from the database, of a test the database knows, is
     * written at once and not kept here; one meant for the additional information becomes a
     * line there. Dates are date-times, 0 for none.
     */
    void addTestResult(bool fromDB,
                       double testDate,
                       double dateReceived,
                       double result,
                       int kind,
                       const QString &testName,
                       const QString &description,
                       bool plusMinus,
                       bool toAdditionalInfo);
    /** Writes every test result, in order, as a new row of a new test. */
    void saveTestResults(QStringList *outList);
    /**
     * Fills records 0 to count - 1 with the symbol's diagnoses (and symbol marks, when the
     * settings use them) for the tags they ask about; record 15 takes the early-onset flag.
     * Throws std::out_of_range, with every record left as it was, when there are fewer than
     * 16 records or fewer than `count`.
     */
    void analysedManifestations(TAffectedRecs &records, int count) const;

    // ---- Diagnoses ----
    /**
     * Sets entries 1 and 2 of the symbol's diagnosis of disease `position`, making it when
     * missing. `changed` is always true.
     */
    void addManifestation(int position,
                          int age1,
                          int age2,
                          int confirmation1,
                          int confirmation2,
                          int &index,
                          bool &changed,
                          int dbRowID);
    /** As above from whole statuses (copied; the caller keeps its object). */
    void addManifestation(int position,
                          const TManifestationStatuses &statuses,
                          int &index,
                          bool &changed,
                          int dbRowID,
                          int diseaseTableID);
    /** nullptr when index is not below the count (or negative). */
    TIndManifestation *getManifestation(int index) const;
    /** Index of the symbol's diagnosis of disease `position`; -1 when none. */
    int hasManifestation(int position) const;
    /** An index outside the list is ignored. */
    void deleteManifestation(int index);
    void clearManifestations();
    int numManifestations() const { return int(fManifestations.size()); }
    /**
     * Whether the symbol has a diagnosis of the disease the shared disease key names `name`
     * (cut to 72 characters first); `position` answers the key's position, -1 when missing.
     */
    bool isAffectedBy(const QString &name, int &position) const;
    /** Index of the diagnosis of the first key disease beginning with `text`; -1 when none. */
    int findManifestationTruncated(const QString &text) const;
    TSymDiagnosis getSymbolDiagnoses(eSymbolTypes mark) const;
    void setSymbolDiagnoses(eSymbolTypes mark, const TSymDiagnosis &record);

    // ---- Published properties (uSymbolProperties.cpp) ----
    /**
     * The individual's published properties under their stored names, for the forms that
     * bind controls by name: every plain value above, the object-valued ones (dates, lists,
     * markers, records) left out.
     */
    static std::span<const TPropertyInfo<TSymbol>> propertyTable();

private:
    int fDeletionNum = -1;
    std::array<QString, enumCount<TDBs>> fDBIDs;
    QString fPtNo;
    QString fRomanNo;
    QString fIndividualID;
    QString fHealthNum;
    bool fHealthNumVerified = false;
    eHealthNumFormats fHealthNumFormat = hnfNone;
    eIndState fIndState = Alive;
    eSurrogateOrDonor fSurrogateOrDonor = sdNone;
    eProbands fProbandStatus = noProband;
    eProbandPos fProbandPos = pLLeft;
    std::unique_ptr<TRezuzDate> fDOB;
    std::unique_ptr<TRezuzDate> fDOD;
    QString fAge;
    int fDadID = -1;
    int fMumID = -1;
    QString fFirstName;
    QString fLastName;
    QString fPreviousName;
    QString fMaidenName;
    QString fKnownAs;
    eSexes fSex = sexUnknown;
    int fCol = 0;
    int fRow = 0;
    int fPrevCol = 0;
    int fPrevRow = 0;
    int fNumIndRepresented = 1;
    std::vector<std::unique_ptr<TIndManifestation>> fManifestations;
    std::array<TSymDiagnosis, enumCount<eSymbolTypes>> fSymbolDiagnoses{};
    std::vector<std::unique_ptr<TTestResult>> fTestResults;
    QStringList fAdditionalInfo;
    QStringList fPopupInfo;
    QStringList fComment;
    bool fHideInfo = false;
    QString fAddressLine1;
    QString fAddressLine2;
    QString fCity;
    QString fCounty;
    QString fCountry;
    QString fZip;
    int fEthnicity = -1;
    TSymbolSets fSymbolSet;
    eAdoptionStatus fAdoptionStatus = Not_Adopted;
    ePregnancyType fPregnancyType = Singleton;
    int fTwinID = -1;
    int fPregnancyNum = -1;
    std::unique_ptr<TSamples> fSamples;
    bool fNoIssue = false;
    QString fNoIssueReason;
    int fCurrentChildPos = 0;
    int fCurrentSibPos = 0;
    int fCurrentHalfSibPos = 0;
    int fSelectedStr = -1;
    int fStrWidth = -1;
    std::unique_ptr<TIndMarkers> fMarkers;
    QStringList *fPedigreeMarkerList = nullptr; // not owned
    bool fIsLeftMost = false;
    int fLastStringY = 0;
    int fInt1 = -1;
    int fInt2 = -1;
    QString fText1;
    QString fText2;
    std::unique_ptr<TRiskInfoRec> fRiskInfoRec;
    eTested fTested = Not_Tested;
    bool fSoleSymToMove = false;
    int fRowDiff = 0;
};
