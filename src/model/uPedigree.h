#pragma once

#include "foundation/uBaseClasses.h"
#include "foundation/uEnumerations.h"
#include "foundation/uKinship.h"
#include "foundation/uPedigreeSources.h"
#include "foundation/uRezuzDate.h"
#include "model/uAnnotations.h"
#include "model/uDrawingStrings.h"
#include "model/uManifestations.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPersistent.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QString>
#include <QStringList>
#include <qnamespace.h>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TCanvas;
class TDrawnBox;
class TLine;
class TPedigreeBox;
class TProband;

/**
 * One individual drawn above or below its generation's row, by `Deviation` grid
 * rows. The pairs are made when a lone individual is dragged up or down and are
 * stored with the family comment.
 */
class TGenerationDeviationPair
{
public:
    TGenerationDeviationPair() = default;
    TGenerationDeviationPair(int symID, int deviation)
        : fSymID(symID)
        , FDeviation(deviation)
    {}

    int SymID() const { return fSymID; }
    void setSymID(int value) { fSymID = value; }
    int Deviation() const { return FDeviation; }
    void setDeviation(int value) { FDeviation = value; }

private:
    int fSymID = -1;
    int FDeviation = 0;
};

/** One Roman generation numeral and the grid row of its generation. */
class TRomanGenerations : public TScreenObject
{
public:
    QString RomanNum() const { return fRomanNum; }
    void setRomanNum(const QString &value) { fRomanNum = value; }
    int RomanGen() const { return fRomanGen; }
    void setRomanGen(int value) { fRomanGen = value; }

private:
    QString fRomanNum;
    int fRomanGen = 0;
};

/** The in-place edit of a text item under way. */
struct TStringEditDetail
{
    QString value;        // the text being edited; the window writes the edited text here
    QString currentValue; // the text as it was drawn
    int ind = -1;         // the individual's index
    TPoint position;      // the text item's top-left corner in drawing pixels
    eItemIDs itemID{};    // which field of the individual the text shows
};

/**
 * One family as held in memory: its individuals, partnerships and their
 * attributes, proband records, annotations, the text items beside the symbols,
 * the shared boxes drawn with it, the header data, the update history, the
 * family's symbol meanings and the state of the selection.
 *
 * Individuals are addressed by their index in the symbol list and are never
 * taken out of it while the family is open: deleting and hiding only mark them,
 * so every index and every parent link stays valid.
 *
 * Every change made through the editing operations is written through the
 * process-wide pedigree writer at once.
 */
class TPedigree : public TPersistent, public IKinshipFamily
{
public:
    TPedigree();
    ~TPedigree() override;

    // ---- lifecycle and adding ----
    /**
     * Empties the pedigree for the next family, keeping the object. The shared
     * disease key and marker box are cleared too, for every pedigree. The family
     * number, comment, group, header texts and dates, deletion number, reports
     * and the plastic and batch flags keep their values: the loader sets them.
     */
    void FreeObjects();
    /** Makes the family look never stored, before it is saved as a new family. */
    void ClearDBIDs(bool clearPrbnds);
    /** Before a copy to another database: risk records and markers count as not stored. */
    void PrepareForCopy();
    /**
     * Appends the symbol (a new blank one when null) and numbers it (PtNo): its index, or
     * the last individual's number + 1 when that is higher. Nothing is written.
     */
    TSymbol *addSymbol(std::unique_ptr<TSymbol> newSym = nullptr);
    /**
     * Gives back the last individual added (an addition that could not be stored); null for an
     * empty family. Nothing else names it yet: no link, selection or layout entry.
     */
    std::unique_ptr<TSymbol> takeLastSymbol();
    /**
     * Takes a partnership into the family, a woman as Mum and a man as Dad. One
     * without partners, or of a couple that already has one (in either order), is
     * refused and freed: the result is then nullptr and nothing is written. A new
     * partnership is written as new and gains an attributes entry; a stored one
     * is written with its type.
     */
    TRelationship *addRelationship(std::unique_ptr<TRelationship> relationship);
    /**
     * Takes a partnership the layout rebuilt from the family: partners ordered and a couple's
     * second one refused as addRelationship does, but nothing is written and no attributes
     * entry is added. The layout rebuilds every partnership at each load and change, so
     * writing them there would store the whole family again each time.
     */
    TRelationship *addLaidOutRelationship(std::unique_ptr<TRelationship> relationship);
    TAnnotation *addAnnotation(std::unique_ptr<TAnnotation> annotation);
    /**
     * Gives every selected individual a diagnosis of a disease, or clears their
     * diagnoses (DBID -1). DBID -2 names the disease by `name`; any other DBID by
     * its database id. With getAge the diagnosis details form asks for the ages
     * first; Cancel there adds nothing for that individual. A failure for one
     * individual does not stop the others.
     */
    void addManifestation(int DBID, const QString &name, bool getAge);
    /** The first selected individual represents num individuals (0 is taken as 1). */
    void addNumToSymbol(int num);
    void CreateFirstSymbol(bool isMale, int x, int y); // the first individual, at (x, y) in pixels

    // ---- properties ----
    QString PedigreeNumber() const { return fPedigreeNum; }
    /** Also becomes the settings' current pedigree. */
    void setPedigreeNumber(const QString &value);
    QString ExtPedigreeNumber() const { return fExtPedigreeNumber; }
    void setExtPedigreeNumber(const QString &value) { fExtPedigreeNumber = value; }
    TDBs OtherDBType() const { return fOtherDBType; }
    void setOtherDBType(TDBs value) { fOtherDBType = value; }
    QString Comment() const { return fComment; }
    void setComment(const QString &value) { fComment = value; }
    int Group() const { return fGroup; }
    void setGroup(int value) { fGroup = value; }
    QString name() const { return fName; }
    void setName(const QString &value) { fName = value; }
    QString CreatedBy() const { return fCreatedBy; }
    void setCreatedBy(const QString &value) { fCreatedBy = value; }
    QString CreatorUserCode() const { return fCreatorUserCode; }
    void setCreatorUserCode(const QString &value) { fCreatorUserCode = value; }
    QString ReviewBy() const { return fReviewBy; }
    void setReviewBy(const QString &value) { fReviewBy = value; }
    QString ReviewReason() const { return fReviewReason; }
    void setReviewReason(const QString &value) { fReviewReason = value; }
    QString UpdatedBy() const { return fUpdatedBy; }
    void setUpdatedBy(const QString &value) { fUpdatedBy = value; }

    // The date setters take the object over; null leaves an empty date.
    TRezuzDate &ReviewDate() const { return *fReviewDate; }
    void setReviewDate(std::unique_ptr<TRezuzDate> date);
    TRezuzDate &UpdatedDate() const { return *fUpdatedDate; }
    void setUpdatedDate(std::unique_ptr<TRezuzDate> date);
    TRezuzDate &DateCreated() const { return *fDateCreated; }
    void setDateCreated(std::unique_ptr<TRezuzDate> date);
    TRezuzDate &DateAddedToDatabase() const { return *fDateAddedToDatabase; }
    void setDateAddedToDatabase(std::unique_ptr<TRezuzDate> date);
    TRezuzDate &DatePedigreeTaken() const { return *fDatePedigreeTaken; }
    void setDatePedigreeTaken(std::unique_ptr<TRezuzDate> date);

    bool fromDatabase() const { return fFromDatabase; }
    /** Also tells the individual data form where the family came from. */
    void setFromDatabase(bool value);
    int DBPedigreeID() const { return fDBPedigreeID; }
    /** Also becomes the settings' current database pedigree id. */
    void setDBPedigreeID(int value);
    bool DBUpdated() const { return fDBUpdated; }
    void setDBUpdated(bool value) { fDBUpdated = value; }
    bool PositionsSetOnInput() const { return fPositionsSetOnInput; }
    void setPositionsSetOnInput(bool value) { fPositionsSetOnInput = value; }
    bool firstTimeDisplayed() const { return fFirstTimeDisplayed; }
    void setFirstTimeDisplayed(bool value) { fFirstTimeDisplayed = value; }
    TFamAttributesList &famAttributes() { return fFamAttributes; }
    const TFamAttributesList &famAttributes() const { return fFamAttributes; }
    bool lineSelected() const { return fLineSelected; }
    void setLineSelected(bool value) { fLineSelected = value; }
    QStringList &Reports() { return fReports; }
    const QStringList &Reports() const { return fReports; }
    bool IsPartOfBatch() const { return fIsPartOfBatch; }
    void setIsPartOfBatch(bool value) { fIsPartOfBatch = value; }
    int HorzSep() const { return fHorzSep; }
    void setHorzSep(int value) { fHorzSep = value; }
    int VertSep() const { return fVertSep; }
    void setVertSep(int value) { fVertSep = value; }

    // Read-only states. Any of them, or a user who may only read, makes the
    // family read only; the field behind IsTruelyReadOnly is the one the loader sets.
    bool IsTruelyReadOnly() const { return fIsReadOnly; }
    bool IsReadOnlyPedigree() const;
    /** Sets only the opened-read-only flag. */
    void setIsReadOnlyPedigree(bool value) { fIsReadOnly = value; }
    bool IsTemporarilyReadOnly() const { return fTempReadOnly; }
    void setIsTemporarilyReadOnly(bool value) { fTempReadOnly = value; }
    bool IsPartialPedigree() const { return fPartialPedigree; }
    void setIsPartialPedigree(bool value) { fPartialPedigree = value; }
    bool IsPlasticPedigree() const { return fPlasticPedigree; }
    void setIsPlasticPedigree(bool value) { fPlasticPedigree = value; }
    /**
     * Relatives cannot be added to a partial family: then the user is told so and
     * the answer is true.
     */
    bool CannotAddRelatives() const;

    int or_PedigreeSize() const { return for_PedigreeSize; }
    void setOr_PedigreeSize(int value) { for_PedigreeSize = value; }
    int or_currentSymbol() const { return for_currentSymbol; }
    void setOr_currentSymbol(int value) { for_currentSymbol = value; }
    int or_DeletedIndex() const { return for_DeletedIndex; }
    void setOr_DeletedIndex(int value) { for_DeletedIndex = value; }
    TSymbolMeanings &symbolMeaningsArray() { return fSymbolMeanings; }
    const TSymbolMeanings &symbolMeaningsArray() const { return fSymbolMeanings; }
    int nextDeletionNum() const { return fNextDeletionNum; }
    void setNextDeletionNum(int value) { fNextDeletionNum = value; }
    QStringList &CurrentMarkers() { return fCurrentMarkers; }
    const QStringList &CurrentMarkers() const { return fCurrentMarkers; }
    int Int1() const { return fInt1; }
    void setInt1(int value) { fInt1 = value; }
    int Int2() const { return fInt2; }
    void setInt2(int value) { fInt2 = value; }
    QString Text1() const { return fText1; }
    void setText1(const QString &value) { fText1 = value; }
    QString Text2() const { return fText2; }
    void setText2(const QString &value) { fText2 = value; }
    int familyConsanguinity() const { return fFamilialConsanguinity; }
    void setFamilyConsanguinity(int value) { fFamilialConsanguinity = value; }
    bool WasUpdated() const { return fWasUpdated; }
    void setWasUpdated(bool value) { fWasUpdated = value; }
    bool StoreMarkersAfterDisplay() const { return fStoreMarkersAfterDisplay; }
    void setStoreMarkersAfterDisplay(bool value) { fStoreMarkersAfterDisplay = value; }
    std::vector<std::unique_ptr<TGenerationDeviationPair>> &GenerationDeviationPairs()
    {
        return fGenerationDeviationPairs;
    }
    int NumAddedIndividuals() const { return fNumAddedIndividuals; }
    void setNumAddedIndividuals(int value) { fNumAddedIndividuals = value; }
    TSymbol *SelectedMarkerSym() const { return fSelectedMarkerSym; }
    int selectedMarker() const { return fSelectedMarker; }
    int selectedAllele() const { return fSelectedAllele; }
    TStringEditDetail *StringEditDetail() const { return fStringEditDetail.get(); }
    TPedigreeSourceDetails &DetailsOfSources() { return fDetailsOfSources; }
    const TPedigreeSourceDetails &DetailsOfSources() const { return fDetailsOfSources; }

    // Plain fields of the family.
    TNoIssueRelationshipList noIssueRelationshipList; // couples without children
    std::vector<int> newIndList;                      // individuals added by the user, for layout
    int numNewInds = 0;                               // entries used in newIndList
    TCanvas *boxCanvas = nullptr; // the window's drawing canvas (not owned), for measuring

    // ---- drawing and geometry (uPedigreeDraw.cpp) ----
    // Grid positions (col, row) count grid units of SeparationUnits / 10 pixels; annotations,
    // boxes and text items keep drawing pixels.
    /** Frees the generation numerals and makes len new ones (set by the layout). */
    void setGenerationPositionLength(int len);
    /** The grid row of generation idx (0 the top one); -1 outside the numerals. */
    int generationPos(int idx) const;
    /** Sets the grid row of generation idx; ignored outside the numerals. */
    void setGenerationPos(int idx, int value);
    int NumGenerations() const { return int(fGenerationPos.size()); }
    /**
     * Draws the whole family: numerals, annotations (none for a partial family), symbols with
     * their text items rebuilt, proband arrows, partnerships and their crossings, the text
     * items, the boxes, the comment (screen only) and the read-only or partial banner (screen,
     * canvas and trial outputs). leftPos is the x of the numerals; isPrinting and overlaps are
     * not used.
     */
    void draw(TCanvas &canvas, bool isPrinting, eOutput outputType, int leftPos, bool &overlaps);
    /** Paints one annotation where the drawing reaches it, its anchor already set. */
    using TAnnotationPainter = std::function<void(TAnnotation &, TCanvas &, eOutput)>;
    /** The same drawing, each annotation handed to paintAnnotation instead of drawn. */
    void draw(TCanvas &canvas,
              bool isPrinting,
              eOutput outputType,
              int leftPos,
              bool &overlaps,
              const TAnnotationPainter &paintAnnotation);
    /**
     * The extent of the drawing in drawing pixels: oX, oY the smallest left and top, width
     * and height the largest right and bottom plus one separation (edges, not sizes).
     */
    void getDimensions(TCanvas &canvas, int &oX, int &oY, int &width, int &height);
    /**
     * Moves the visible individuals so the leftmost stands in column 12 (18 with markers
     * shown) and the top row is 4; annotations and the disease key follow, never nearer the
     * edges than 50 pixels. Nothing is written.
     */
    void minimizePositions();
    /** Widens the horizontal separation to the widest text item; true when it changed. */
    bool checkSymbolSpacing(TCanvas &canvas);
    /** Places annotations without a position to the right of the drawing, one below another. */
    void checkAnnotationPositions(TCanvas &canvas);
    /** Runs the crossings pass of the partnerships on the window's canvas. */
    void checkLineCrossings();
    /** Moves every selected object one step; nothing is written. */
    void shiftSymbols(eDirections direction);
    /**
     * Shifts the drawing by a pixel offset in whole grid units: every individual not anchored
     * to another (written with its position), and with MoveAll every box and annotation not
     * anchored to an individual (written as drawn objects).
     */
    void moveObjects(const TPoint &movePt, bool MoveAll);
    /** The shift of moveObjects in memory only: nothing is written. */
    void shiftObjects(const TPoint &movePt, bool MoveAll);
    /** Writes what moveObjects moves, where it stands now. */
    void storeMovedObjects(bool MoveAll);
    /** The text items of the last drawing, in drawing order. */
    const std::vector<std::unique_ptr<TDrawingString>> &drawingStrings() const { return fStrings; }

    // ---- lookups, walks, meanings, update list (uPedigreeLookups.cpp) ----
    /** The symbol's index in the list; -1 when it is not there. */
    int indexOfSymbol(const TSymbol *sym) const;
    // The member at idx; nullptr outside the list.
    TSymbol *getSymbol(int idx) const;
    TRelationship *getRelationship(int idx) const;
    TAnnotation *getAnnotation(int idx) const;
    TDrawnBox *getBox(int idx) const;
    /** Every individual, deleted and hidden ones included. */
    int numSymbols() const;
    int numRelationships() const;
    int numAnnotations() const;
    int numBoxes() const;
    int numUpdates() const;
    int numFamAttributes() const;
    int numSymsDeleted() const;
    /** Individuals (visible or not) moved off their place by either deviation. */
    int NumSymsMoved() const;
    /** The individuals firstSymbol and nextSymbol visit. */
    int numSymbolsForCalculation() const;
    /**
     * Visible individuals with a parent index of -1 and the other parent's index not 0, kept
     * in the field as well: the count the hand-over to the earlier pedigree program reads.
     */
    int nSingleParent();

    // Lookups by id: the first match from index 0, -1 when none. Numeric lookups read the
    // stored text as a whole number and pass over individuals whose id is empty or not one.
    /** By the pedigree-database id; includeVisible lets hidden and deleted individuals match. */
    int symbolIndexFromDBID(int ID, bool includeVisible) const;
    /** By the pedigree-database id among visible individuals, or all with includeDeleted. */
    int findByPedigreeDBID(int ID, bool includeDeleted) const;
    /** By the id of the outside source the family came from (OtherDBType), visible only. */
    int symbolIndexFromOtherDBID(int ID) const;
    int symbolIndexFromRezuzDBID(int ID) const;
    /** By the external id, as text (case matters), hidden individuals included. */
    int symbolIndexFromExternalDBID(const QString &ID) const;
    int symbolIndexFromIndidivualID(const QString &ID) const;
    int symbolIndexFromPtNo(const QString &ID) const;
    /** The general id; an individual without a first name is placed as the child of a parent. */
    QString getSymbolGeneralIDPlaced(int idx) const;
    /** The first partnership listing the symbol among its single children; nullptr when none. */
    TRelationship *relationshipOfChild(const TSymbol *child) const;
    /** Frees every partnership and empties the crossings list, for the layout to rebuild. */
    void clearRelationships();

    /**
     * The individuals that take part in calculations: not deleted and not adopted into the
     * family. Hidden ones are visited too (includeHidden is not looked at). ID becomes the
     * index, or -1 at the end (nullptr).
     */
    TSymbol *firstSymbol(int &ID, bool includeHidden);
    TSymbol *nextSymbol(int lastID, int &ID, bool includeHidden);
    // Visible children, full siblings and half-siblings of `rel`, each walk with its own cursor
    // kept on `rel`; nullptr at the end.
    TSymbol *firstChild(TSymbol *rel);
    TSymbol *nextChild(TSymbol *rel);
    TSymbol *firstSibling(TSymbol *rel);
    TSymbol *nextSibling(TSymbol *rel);
    TSymbol *firstHalfSibling(TSymbol *rel);
    TSymbol *nextHalfSibling(TSymbol *rel);
    /**
     * Marks the relatives of sym within numDegreesOfRelationship steps: newNums[i] becomes i
     * for a marked individual and -1 for any other. For an analysis nothing is done unless the
     * settings limit the generations output.
     */
    void limitGenerationsOutput(TSymbol *sym,
                                std::vector<int> &newNums,
                                int numDegreesOfRelationship,
                                bool isForAnalysis,
                                eSideOfPedigree sideOfPedigree) const;

    /** The family's meaning of a symbol mark (eSymbolTypes); empty outside the 25. */
    QString symbolMeaning(int idx) const;
    void setSymbolMeaning(int idx, const QString &value);
    /**
     * Asks for a new meaning of the mark. True when an answer other than the current one was
     * given with OK (an empty one clears it); Cancel keeps the meaning and answers false.
     */
    bool editSymbolMeaning(eSymbolTypes est);
    /**
     * Toggles the mark of the mark command `tag` on every selected individual, writing each.
     * A failure ends the loop and is passed on.
     */
    void changeSymbolSet(int tag);
    /**
     * Opens the individual data form at `page` for every selected individual in turn, read
     * only when the family is. A failure ends the loop and is passed on.
     */
    void EditSymbolDetails(int page);
    /** The information-source text of the individual as informant; empty for nullptr. */
    QString InformationText(const TSymbol *sym) const;

    void setUpdateList(int size);
    /** Appends an entry of the update history; pos is not used. */
    void addToUpdateList(int pos, const QString &desc, const QDateTime &d, int ID);
    /** The entry at idx; nullptr outside the list. */
    TDateListItem *updateItem(int idx) const;
    /** The entry's date and time, a tab and its description; empty outside the list. */
    QString getUpdateString(int idx) const;

private:
    /**
     * Orders the partners (a man given as Mum or a woman given as Dad moves over); false for a
     * partnership without partners or of a couple that already has one, in either order.
     */
    bool admitRelationship(TRelationship *relationship) const;
    enum RelativeKind { rkChild, rkSibling, rkHalfSibling };
    static bool isForCalculation(const TSymbol &sym);
    /** The first individual whose id in the slot reads as the number ID; -1 when none. */
    int indexFromNumericID(TDBs slot, int ID, bool visibleOnly) const;
    /** The selected individuals, in selection order. */
    std::vector<TSymbol *> selectedSymbolList() const;
    /** The index of the next relative of the kind from index `from` on; -1 when none. */
    int nextRelative(const TSymbol *rel, int from, RelativeKind kind) const;
    /** Starts (first) or continues the walk of the kind, keeping its cursor on rel. */
    TSymbol *walkRelatives(TSymbol *rel, RelativeKind kind, bool first);

public:
    // ---- selection (uPedigreeSelection.cpp) and mouse handling (uPedigreeMouse.cpp) ----
    // The selection holds drawn objects of any kind: symbols, partnership lines, boxes and
    // annotations. Its primary symbol is kept at the head, so the first selected individual of
    // an editing operation is the one picked last.
    /** Empties the selection; every member becomes notSelected. */
    void clearSelections();
    /**
     * Selects a visible symbol as the primary one, first clearing the selection
     * unless `add`; the others become secondary. The primary rule runs in any case.
     */
    void selectSymbol(int selectedSym, bool add);
    /** Without a primary selected symbol, selects the first visible symbol alone. */
    void selectFirstSymbol();
    /** Selects every visible symbol in list order, the first as primary. */
    void selectAll();
    /** The symbol becomes notSelected and leaves the selection. */
    void removeSelectedSymbolFromSelectionList(TSymbol *sym);
    /**
     * Puts the selected objects aside (while the drawing is scrolled or printed), marking them
     * notSelected; the selection itself is left for the caller to clear. A partnership line is
     * not put aside: the drawing lays its lines out anew.
     */
    void saveSelections();
    /** Appends the objects put aside to the selection, the first member primary, others secondary.
     */
    void restoreSelections();
    /**
     * Keeps the primary symbol at the head of the selection, so the first selected
     * individual of an editing operation is the one picked last. One selected
     * symbol is always primary; several without a primary all become primary.
     */
    void putPrimaryFirst();
    /**
     * Rubber band: the visible symbols, boxes and annotations overlapping r (either corner
     * order) are selected; without addToSelection the selection is cleared first. When adding,
     * a symbol already selected leaves the selection, as a Ctrl click does.
     */
    void checkObjectsSelected(bool addToSelection, const TRect &r);
    /** Lasso: adds every visible symbol whose position lies inside the polygon (winding rule). */
    void SelectSymbolsInPolygon(std::span<const TPoint> thePolygon);

    int numSelectedObjects() const { return fSelectedObjects.Count(); }
    /** The selected object at idx; nullptr outside the selection. */
    TScreenObject *getSelection(int idx) const;
    /** The number of selected symbols. */
    int numSymbolsSelected() const;
    /** The first selected primary symbol, moving the cursor to it; nullptr when none. */
    TSymbol *firstSelectedSymbol();
    /** The next selected symbol (any state) after the cursor; nullptr when none is left. */
    TSymbol *nextSelectedSymbol();
    /** The index of firstSelectedSymbol; -1 when none. */
    int selectedSymbol();
    /** Makes the symbol at idx the only, primary member (its visibility is not tested). */
    void setSelectedSymbol(int idx);
    /** Whether the disease key is selected. */
    bool manifestationsSelected() const;
    /** The first selected annotation; nullptr when none. */
    TAnnotation *AnnotationSelected() const;
    /**
     * True unless exactly one symbol is selected and some individual of the list (deleted and
     * hidden ones too) has it as mother or father.
     */
    bool SymbolSelectedHasNoChildren();
    /** True when exactly one symbol is selected and it has neither a mother nor a father. */
    bool SymbolSelectedHasNoParents();
    /** True when exactly one symbol is selected and it is a partner of exactly one partnership. */
    bool SymbolSelectedHasOneMarriage();
    /** True when a selected symbol is anchored (both deviations non-zero). */
    bool selectedSymbolsAnchored() const;
    /** The partnership whose line is selected; -1 when none. */
    int relationshipSelected() const { return fRelationshipSelected; }

    // Mouse gestures. The window turns its mouse events into these calls: a press into
    // clickedOnObject (mouseDown true); then, when it answered true, each move into
    // drawSelection and the release after moving into endMove; a release without moving into
    // mouseUp and clickedOnObject (mouseDown false). Nothing here paints: the drag outline is
    // state that drawDragOutlines paints at each repaint of the drawing.
    /**
     * The hit test at pt and the selection it implies. Symbols are tried first (the last in the
     * list wins where they overlap), then partnership lines, boxes, annotations, the text items
     * (which select their symbol) and, with genetic markers shown, the drawn alleles. Only the
     * object hit is marked. A press appends an unselected hit (clearing the selection first
     * without Shift or Ctrl); a release without Shift or Ctrl leaves the hit alone selected,
     * and with Ctrl takes out a hit that was already selected at the press. alreadyPresent
     * carries that from the press to the release. True when a symbol, line, box or annotation
     * was hit (a text item gives false); the selected objects are then ready to be dragged.
     */
    bool clickedOnObject(Qt::KeyboardModifiers shift,
                         const TPoint &pt,
                         bool &alreadyPresent,
                         bool mouseDown);
    /** Whether pt lies over a symbol; idx becomes the last such symbol's index. */
    bool mouseOverSymbol(int &idx, int x, int y) const;
    /** The drag has reached mouseDelta from the press: the outline follows (lines clamped). */
    void drawSelection(const TPoint &mouseDelta);
    /**
     * Paints the outline of every dragged object at its offset, while a drag is shown. The
     * window calls it after every drawing of the screen (draw lays the lines out anew, and this
     * keeps a selected line, as keepSelectedLine does).
     */
    void drawDragOutlines(TCanvas &canvas);
    /** Whether a drag outline is to be painted. */
    bool dragOutlineShown() const { return fDragShown; }
    /**
     * Drops the dragged selection at mouseDelta: every object ends its drag and its position is
     * written. A lone symbol dropped with exactly Shift and Ctrl keeps its row and records the
     * move as its generation deviation (stored with the family comment); reset then asks for a
     * new layout and movedGen tells the last symbol was so moved. isALine tells a partnership
     * line was dragged; it is then handled as mouseUp does.
     */
    void endMove(const TPoint &mouseDelta,
                 Qt::KeyboardModifiers shift,
                 bool &isALine,
                 bool &reset,
                 bool &movedGen);
    /**
     * The release of a click on a partnership line. A right click on a descent line toggles the
     * partnership between possible and certain and leaves the line selected; a dragged descent
     * or sibship line stores its offset in the partnership and its attributes. aborting is set
     * when the partnership was removed (mum and dad then name the couple). The selection is
     * cleared otherwise and Button becomes the left button.
     */
    void mouseUp(
        bool &aborting, Qt::MouseButton &Button, Qt::KeyboardModifiers shift, int &mum, int &dad);
    /**
     * A double click on the selection: an individual opens its data form, a text item starts
     * its in-place edit, the disease key opens the diseases and colours form, an annotation its
     * editor (an emptied one is deleted), and a clicked allele asks for its value. A read-only
     * family opens the forms for reading only and starts no edit. False when nothing was
     * selected and no allele clicked, or when an object failed.
     */
    bool performDblClick();
    /** Every selected symbol loses its anchor and is written. */
    void RemoveAnchor();
    /** Every anchored symbol (every symbol when always) loses its anchor and is written. */
    void RemoveAnchors(bool always);
    /**
     * Opens the annotation's editor (read only when the family is). A changed annotation that
     * still holds text is written; one whose text was emptied is deleted from the database and
     * the answer is true: the caller then takes it out of the family.
     */
    bool editAnnotation(TAnnotation &annotation);
    /** Deletes the annotation from the family and takes it out of every selection list. */
    void removeAnnotationObject(TAnnotation *annotation);
    /**
     * Every drawing lays the partnership lines out anew, freeing the old ones: this puts the
     * new line in the place of a selected one in the selection (and in a drag under way), or
     * drops it when its partnership has no such line any more. Run it after laying lines out;
     * the selection and mouse calls run it first.
     */
    void keepSelectedLine();

private:
    /** One dragged object and the offset its outline was last accepted at. */
    struct TDragOutline
    {
        TScreenObject *object = nullptr;
        TPoint delta;
    };
    /** The symbol becomes primary and every other selected object secondary. */
    void makePrimary(TSymbol *symbol);
    /** Sets the selected line, its partnership and its index in that partnership. */
    void selectLine(TLine *line, int relationship, int lineIndex);
    void startDragOutlines();
    /** The symbol loses its anchor (both deviations 0) and is written. */
    void unanchor(TSymbol &symbol, int idx);
    /** Asks for the value of the clicked allele and writes the individual's markers. */
    void editSelectedAllele();

    std::vector<TDragOutline> fDragOutlines;
    bool fDragShown = false;
    TLine *fSelectedLine = nullptr; // compared only until keepSelectedLine has checked it
    int fSelectedLineIndex = -1;

public:
    // ---- twins, partnerships and donor arrangements (uPedigreePartnerships.cpp) ----
    /**
     * Makes the first two selected individuals twins of kind pType, or (Triplets_Etc) adds the
     * one outside a multiple pregnancy to the other's. They must have the same parents, and
     * identical twins the same sex; a triplet needs one of the two already in a multiple
     * pregnancy. Every visible member of the pregnancy takes the kind and is written; the
     * partnerships are cleared for the layout to rebuild. False when refused (told why).
     */
    bool setTwins(ePregnancyType pType);
    /**
     * After sym's sex was changed and written: when the partnership attributes take the change
     * (a man left as a mother, a woman as a father), the first partnership sym is in has its
     * mother and father exchanged, its children's parent links follow and are written, and the
     * partnership is written. Answers whether the partners were exchanged.
     */
    bool partnersFollowSex(TSymbol &sym);
    /** Exactly two individuals are selected and they have the same mother and father. */
    bool twoSibsSelected();
    /**
     * The first selected individual leaves its multiple pregnancy; the rest become single
     * (twins), twins of unknown kind (triplets) or stay a multiple pregnancy, and each is
     * written. Outside a multiple pregnancy nothing happens.
     */
    void breakMultiplePregnancy();
    /**
     * The individual at leavingIndex leaves its multiple pregnancy as breakMultiplePregnancy
     * takes the first selected out of it; the partnerships stay as they are.
     */
    void leaveMultiplePregnancy(int leavingIndex);
    /**
     * Edits the partnership of the first selected individual (the first in which it is
     * mother or father) in the partnership form; with Ctrl alone its line goes back to the
     * default position without the form. mum and dad become the partners' indexes. aborting
     * is set when the form's Delete removed the partnership; the selection is then cleared.
     */
    void editCurrentMarriage(bool &aborting,
                             int &mum,
                             int &dad,
                             Qt::KeyboardModifiers shift = Qt::NoModifier);
    /**
     * Removes the partnership of the first selected individual, with its row, no-issue entry
     * and attributes; one with children is refused (told why). aborting is set, and mum and
     * dad name the partners, when it was removed.
     */
    void removeCurrentMarriage(bool &aborting, int &mum, int &dad);
    /**
     * Builds a pregnancy through a sperm donor, ovum donor, surrogate or surrogate ovum donor
     * from the one or two selected individuals (a woman, a man, a couple, or a parent and a
     * child at least four rows lower). addedPartner and addedChild tell whether a donor and a
     * pregnancy were made; ids, idp and idc name the adult the arrangement is built on, the
     * donor or partner and the child, for the layout. Other selections, and every check that
     * fails (told why), change nothing and answer false.
     */
    bool addPRS(eSurrogateOrDonor kind,
                bool &addedPartner,
                bool &addedChild,
                int &ids,
                int &idp,
                int &idc);
    /**
     * idr becomes the index of the first partnership with the individual at ID as a partner
     * when the individual takes part in a donor or surrogate arrangement, else -1.
     */
    void removeFromPRS(int ID, int &idr);

private:
    /**
     * The one editing path of a partnership, from its line or from the menu: the form (or
     * Ctrl alone) on its attributes entry, then applied and written, or removed after Delete.
     * With passPartners mum and dad name the partners whatever the answer.
     */
    void editPartnership(TRelationship &relationship,
                         Qt::KeyboardModifiers shift,
                         bool passPartners,
                         bool &aborting,
                         int &mum,
                         int &dad);
    /**
     * Removes a childless partnership with its row, no-issue entry and attributes; one with
     * children is refused with a message and false.
     */
    bool removePartnership(TRelationship &relationship);
    /** The first partnership in list order with sym as mother or father; nullptr when none. */
    TRelationship *firstPartnershipOf(const TSymbol *sym) const;
    /** Appends a new individual and writes it as new; the answer is its index. */
    int addArrangementMember(std::unique_ptr<TSymbol> symbol);

public:
    // ---- probands (uPedigreeProbands.cpp) ----
    /**
     * The proband record of ind (matched by its index); when it has none, a new one
     * with ind's proband status and arrow side is appended. An existing record is
     * returned unchanged, so an individual never has two. nullptr for no individual.
     */
    TProband *addProband(TSymbol *ind);
    /** The record of the individual at index ID; nullptr when none. */
    TProband *indIsProband(int ID) const;
    /** The individual of the record at idx; nullptr outside the list. */
    TSymbol *probands(int idx) const;
    int numProbands() const;
    /**
     * Every record's individual becomes noProband, and is written so when SaveInd;
     * then the list is emptied (also when a write fails, which is then rethrown).
     */
    void clearProbands(bool SaveInd);
    /**
     * Toggles each selected individual, in selection order: one without a status
     * takes probandState and gains a record, any other becomes noProband and loses
     * it. Each is written; a failure stops the loop.
     */
    void setProbands(eProbands probandState);
    /** Drops ind's first record and, while ind has a proband status, adds it afresh at the end. */
    void checkProbandStatus(TSymbol *ind);

    // ---- deleting, toggles, links and the host's individual edit (uPedigreeDeleting.cpp) ----
    /**
     * Deletes the selected individuals in selection order (see DeleteSymbols), then clears the
     * selection, so that a following BreakLinks meets an empty one. Answers every index
     * deleted, in order.
     */
    std::vector<int> DeleteSelectedSymbols();
    /**
     * Deletes the individuals at the given indexes, in that order, under one deletion number:
     * each is marked deleted (never taken out of the list, so every index stays), loses its
     * proband record, and is written. Its children lose their link to it; a couple that so
     * loses its last child becomes childless (a donor or adoption arrangement is dropped
     * instead), and the childless partnerships it was a partner of are removed. Afterwards
     * the next deletion number is raised and stored with the pedigree. A failed write puts the
     * family back as it stood before the call (restoreDeletion) and is passed on; the caller's
     * transaction takes back what was written. The selection is left as it is.
     */
    std::vector<int> DeleteSymbols(std::span<const int> indexes);

    /**
     * What deleting individuals changes of the family, as it stood when taken: each
     * individual's parents, place, deletion number, visibility, proband status and pregnancy,
     * the couples' attributes, the couples without children, the proband records and the next
     * deletion number.
     */
    class TDeletionRestorePoint
    {
        friend class TPedigree;
        struct TIndividual
        {
            int mum;
            int dad;
            int col;
            int row;
            int deletionNum;
            bool visible;
            eProbands proband;
            int pregnancyNum;
            ePregnancyType pregnancyType;
            int twinID;
        };
        struct TProbandRecord
        {
            eProbands status;
            eProbandPos pos;
            TSymbol *symbol;
            int symID;
        };
        std::vector<TIndividual> fIndividuals;
        std::vector<TFamAttributes> fAttributes;
        std::vector<TNoIssueRelationship> fChildless;
        std::vector<TProbandRecord> fProbands;
        int fNextDeletionNum = 0;
    };
    TDeletionRestorePoint deletionRestorePoint() const;
    /**
     * Puts the family back as the point holds it; individuals added since keep what they have.
     * The partnerships are cleared: the layout builds them again from the attributes, as it
     * does after every deletion.
     */
    void restoreDeletion(const TDeletionRestorePoint &point);
    /**
     * Every selected annotation, from the last selected to the first, is deleted from the
     * database and the family and leaves the selection. Individuals are left to the caller's
     * DeleteSelectedSymbols after asking.
     */
    void DeleteKeyPressed();
    /**
     * Cuts the selected individuals from their parents: a donor arrangement of the individual
     * or of a parent is undone (mum, dad name its partners), the parent links are cleared and
     * written, and a donor child's arrangement (mum1, dad1) or a single parent's one-child
     * partnership (mum, dad) is removed. The partnerships are then cleared for the layout to
     * rebuild. Answers the index of the last individual handled, -1 when none; a failed write
     * ends the run at once with the individual being handled.
     */
    int BreakLinks(int &mum, int &dad, int &mum1, int &dad1);
    /**
     * Alive becomes Deceased; Deceased becomes Alive only without a date of death; other
     * states stay. Each selected individual is written; a failure ends the loop quietly.
     */
    void toggleLiveState();
    /** Not adopted, into the family, out of the family, possibly into the family, and round. */
    void toggleAdoptionState();
    /** No proband, consultand, proband, and round; the proband records follow. */
    void toggleProbandState();

    /**
     * The host program's individual-edit routine, kept by the library's setupIndEdit
     * (`TScopedInstance<TIndEditHost>` while one is registered). The routine receives the
     * menu entry's tag, the individual's id in the host's database, the individual's data
     * as Windows-1252 text and the text's length in bytes, and answers whether it edited.
     */
    struct TIndEditHost
    {
        std::function<bool(int tag, int *id, const char *data, int length)> callback;
        TDBs slot = PedigreeDB; // which of the individual's ids the host knows
    };
    /** The host's buffer holds at most this many characters before its terminating zero. */
    static constexpr int kIndEditBufferChars = 8192;
    /**
     * The 27 lines handed to the host for the individual (names, health number, sex, life
     * state, dates of birth and death split in parts, address and postcode parts).
     */
    static QStringList indEditLines(const TSymbol &sym);
    /**
     * Hands the first selected individual (also answered in sym) to the host's routine with
     * the menu entry's tag. False without a routine or a selected individual; an id that is
     * not a whole number in the host's database is told to the user and gives false.
     * Otherwise the routine's answer.
     */
    bool editIndSymbol(int tag, TSymbol *&sym);

private:
    /** Marks i deleted and written, and cuts its children's links to it. */
    void deleteSymbolAndLinks(int i);
    /** The couple (m, d) lost its last child: childless now, or its arrangement dropped. */
    void lastChildDeleted(TSymbol &child, int m, int d);
    /** The childless couples i was a partner of go, with their stored rows; so does its record. */
    void dropChildlessPartnershipsOf(int i);
    /** The partnership stored under the entry's id, else the entry's couple's; -1 when none. */
    int partnershipOfAttributes(const TFamAttributes &entry) const;
    /** Ends the arrangement of partnership idr: roles cleared, the partnership removed. */
    void undoDonorArrangement(int idr, int &mum, int &dad);

public:
    // ---- checks (uPedigreeChecks.cpp) ----
    /**
     * Checks the parent links. An individual that is its own mother or father loses that link
     * (in memory only). A male mother or a female father is reported (to the batch log when
     * the family is part of a batch), and so is a parent who is also its parent's child.
     */
    void checkParentsAndSelf();
    /**
     * Gives every partnership the kinship of its partners, marks the consanguineous ones and
     * their attributes entries, and sets and writes the family's consanguinity mark. Parent
     * links in a circle are reported and counted as no kinship.
     */
    void detectConsanguinity();
    /** "Yes", "No" or "Not known", from the family's mark and the partnerships' flags. */
    QString anyConsanguinity() const;
    /**
     * The kinship of exactly two selected individuals, with their general ids; otherwise 0
     * and two empty texts.
     */
    double CalcKinship(QString &s1, QString &s2);
    /** Hides the disease at key position ID when no individual has it any more. */
    void checkManifestation(int ID);
    /** The family's distinct ethnicities, joined by ", "; "Not known" when there are none. */
    QString listEthnicities() const;
    /** Hands the drawing's origin and size to the debug dump writer. */
    void
    DocumentPedigreeForDebug(int pedXOrigin, int pedYOrigin, int pedigreeWidth, int pedigreeHeight);

    // The family as the kinship routines read it: list indexes, -1 for none.
    int individualCount() const override;
    int motherOf(int index) const override;
    int fatherOf(int index) const override;
    int twinOf(int index) const override;
    bool isIdenticalTwin(int index) const override;
    bool isDeleted(int index) const override;
    bool isVisible(int index) const override;
    int partnershipCount() const override;
    int partnershipMother(int partnership) const override;
    int partnershipFather(int partnership) const override;
    bool partnershipConsanguineous(int partnership) const override;

private:
    // Sets the family's mark from the last partnership's flag (or any partnership's) and
    // writes it with the pedigree.
    void markFamilyConsanguinity(bool lastConsanguineous);
    const TSymbol *checkedSymbol(int index) const;

public:
    // ---- saving hooks and exports (uPedigreeSaving.cpp) ----
    /**
     * Writes the position of every individual of the list (deleted ones included), of every
     * annotation and of the shared disease key.
     */
    void savePositions();
    /**
     * On closing: the positions, then the number of individuals (deleted ones included); when
     * the family was changed since it was opened, the update is logged for the current user.
     */
    void saveFinal();
    /** Every individual writes its test results (their statements go to outList when given). */
    void saveTestResults(QStringList *outList);
    /**
     * The full name under which the drawing is saved on closing, by the save-on-close options:
     * the base name (none, the number, its leading digits or the name), the spacer, the date
     * and time in the options' format, the extension, all in the options' folder. The base name
     * is made safe for a file name; when it is empty, or the name would leave the folder, the
     * user is told the drawing has not been saved and the answer is empty.
     */
    QString saveOnCloseFileName() const;
    /**
     * The CSV field-selection form builds the table's lines; the user names the file (proposed:
     * the family number + ".csv" in the settings' CSV folder, which then becomes the chosen
     * file's folder) and the lines are saved there. Cancel at either step writes nothing.
     */
    void ExportAsCSV();
    /**
     * Twelve fields joined by ", ": for each of the individual's first four diagnoses the
     * disease, the age at diagnosis as a number (0 for none) and that age again; three empty
     * fields for each diagnosis it does not have.
     */
    QString csvManifestations(const TSymbol &symbol) const;
    /** Hands the family to the XML export in place; tells the user when no file was written. */
    void ExportToXML();
    /**
     * Writes the family as a GEDCOM file of the dialect shared with the earlier pedigree
     * program, through the writer the open library puts in place (`TGedcomWriter`).
     * `itemIndex` picks the diseases that open the header's list (0 breast and ovarian cancer,
     * 1 HNPCC, 2 ovarian cancer, else none); `anonymous` leaves out whatever names the family
     * or its people; `toOrvane` marks the positions as not to be taken. Throws
     * std::runtime_error with the reason when no writer is in place or the file could not be
     * written; the caller's action shows it.
     */
    void ExportToGedcom(const QString &fileName, int itemIndex, bool anonymous, bool toOrvane);
    /**
     * Hands the family to the earlier pedigree program through its GEDCOM import, by the
     * hand-over the open library puts in place (`TOrvaneHandOver`). `diseaseIndex` is the
     * writer's `itemIndex`; `nIsolated` counts individuals with only one known parent. The
     * drive letter and folder name do not enter the keys typed. Throws std::runtime_error when
     * no hand-over is in place or the file could not be written.
     */
    void sendToOrvane(int diseaseIndex, QChar driveLetter, const QString &dirName, int nIsolated);

    // ---- texts (uPedigreeTexts.cpp) ----
    /**
     * For the letter templates: today's date, "¬", the family number, "¬" and the first
     * selected individual's record (nothing after the second "¬" when none is selected).
     * `cancelled` reports a Cancel of the question for a missing individual id.
     */
    QString SymbolString(bool *cancelled = nullptr);

    // ---- test results and analysed diagnoses (uPedigreeResults.cpp) ----

    // ---- information box (uPedigreeBox.cpp) ----

    // ---- in-place text editing (uPedigreeStringEdit.cpp) ----
    /**
     * Starts the in-place edit of text item `item` of the individual at `ind`, replacing one
     * left over: the item's text (for an age item the individual's age text) at the item's
     * top-left corner. A read-only family starts none: nullptr, as for an index outside the list.
     */
    TStringEditDetail *beginStringEdit(int ind, const TDrawingString &item);
    /**
     * Shows the individual data form for sym at its first page, focused on the field the text
     * item `str` shows (read only when the family is). Returns the modal result.
     */
    int EditString(TSymbol &sym, const TDrawingString &str);
    /**
     * Ends the in-place edit, always freeing it. With OK the edited text is read back into the
     * individual's fields by the kind of item and the fields changed are written; a date or age
     * that does not read is reported and kept as it was. A read-only family takes nothing.
     */
    void editCompleted(bool OK);

public:
    // ---- genetic markers of the whole family: paste, haplotypes, colours (uPedigreeMarkers.cpp) ----
    // Every operation that writes asks once, before anything changes, whether the family's
    // markers may change (a family open read only is told so and keeps them), and writes in one
    // transaction of the writer: a failure rolls it back, puts every allele in memory back as it
    // was and is passed on. Markers are always found by name, never by their place in an
    // individual's list, which differs between individuals.
    /**
     * Writes the alleles of the clipboard's text (lines of tab-separated fields, columns as the
     * settings' paste format with the individual id asks) as new individual-marker rows, then
     * reloads the markers shown. `clipText` is not used. An unknown individual or marker is told
     * and its line skipped; a database failure is told and ends the paste, nothing of it kept.
     */
    void pasteMarkers(const QString &clipText = QString());
    /** The same on the text given rather than the clipboard's. */
    void pasteMarkerText(const QString &text);
    /** CurrentMarkers becomes the database's markers of the settings' chromosome or set. */
    void loadCurrentMarkers();
    /**
     * Builds the haplotypes: `ehGeneral` and `ehNoCrossOver` every individual from its parents,
     * then the founder colours, and the marker key box is hidden; `ehRecessive` from the first
     * selected individual (refused without one whose parents are both in the family);
     * `ehMerlin` by the outside program; `ehDominant` changes nothing.
     */
    void makeHaplotypes(eHaplotyping kind);
    /**
     * Gives every founder haplotype an origin code of its own from 16 up (past 135 the codes
     * start again at 16) with a random colour when the code has none yet, passes the codes
     * down to the descendants and writes everyone. `kind` is not used.
     */
    void setFounderHaplotypeColours(eHaplotyping kind = ehGeneral);
    /**
     * Every allele 1 and 2 of the family that shares the chosen allele's origin takes the code
     * the menu tag names. Nothing is written.
     */
    void ChangeBoxColours(int tag);
    /** Chooses allele `allele` (1 to 4) of marker `marker` of `symbol`, as a click on it does. */
    void selectAllele(TSymbol *symbol, int marker, int allele);
    /** The origin code a colour-menu tag stands for. */
    static int boxColourCode(int tag);
    /** The chosen allele's origin code; -1 when no allele is chosen. */
    int selectedAlleleOrigin() const;
    /**
     * The chosen allele's origin code is filled with `colour` from now on, its text white when
     * the colour is dark (every component below 128), else black. False, changing nothing, when
     * no allele is chosen or the colour is a system colour (negative).
     */
    bool ChangeHaplotypeColour(TColor colour);
    /** Shows or hides the shared marker key box. */
    static void setHaplotypeBox(bool showBox);
    /** Alleles 1 and 2 of the chosen marker change places; the individual's markers are written. */
    void SwapAlleles();
    /** Has no effect. */
    void SwapStatus() {}
    /** Writes the markers of every individual of the list, deleted ones included. */
    void saveIndMarkers();

private:
    // The founder colouring and passing down, inside an operation that already asked and began.
    void colourFounderHaplotypes();
    void buildRecessiveHaplotypes();

public:
    // ---- end of genetic markers of the whole family ----

    // ---- haplotypes by Merlin (uMerlin.cpp) ----
    /** Builds the family's haplotypes with the outside program Merlin and tells the outcome. */
    void setHaplotypesWithMerlin();
    // ---- end of haplotypes by Merlin ----

public:
    // ---- growing the family: parents, children, siblings, partners (uPedigreeBuilding.cpp) ----
    // Each works on the selected individuals (the primary one first), writes every new or changed
    // individual and partnership at once, new rows before the links that name them, and leaves
    // placing the newcomers to the layout. A refusal is a message or a silent result and changes
    // nothing. Indexes returned are list indexes, -1 for none.
    /**
     * Gives childSym a pair of parents. A missing mother is made unless mumSym is given or sex is
     * male; a missing father unless dadSym is given or sex is female (so sexUnknown makes
     * whichever is missing). With noInfoOnParents each one made is deleted with the next
     * deletion number, which is written with the pedigree. When one parent is given, the other
     * children of childSym's partnership follow it to the new parent and are written. The
     * couple's partnership (found, or made with the child) is `relationship`; the child's links
     * are set and written with [siMum, siDad].
     */
    void createFamily(eSexes sex,
                      TSymbol *&mumSym,
                      TSymbol *&dadSym,
                      int &mum,
                      int &dad,
                      TRelationship *&relationship,
                      TSymbol *childSym,
                      bool noInfoOnParents);
    /**
     * Parents for the selection. One selected (or any with justAddTo1): both parents are made
     * (result 2). Two: the one on the lower row is the child, the other its mother (a woman) or
     * father, and the missing parent is made (result 1). Three: the lowest drawn is the child of
     * the other two, the earlier selected of them the mother when a woman; partners take the
     * child into their partnership, others get one (result 0). -1 when refused. With onlyIfNone
     * a first selected that has a parent refuses (silently with noMessageIfNone). mum, dad and
     * sym return the mother, father and child.
     */
    int addParents(int &mum,
                   int &dad,
                   int &sym,
                   bool onlyIfNone,
                   bool justAddTo1,
                   bool noMessageIfNone,
                   bool noInfoOnParents);
    /**
     * One parent of the sex (male: a father, female: a mother). One selected: the parent is made
     * (result 1). Two selected: the one on the upper row becomes the lower one's parent, nobody
     * is made (result 0). -1 when refused or for any other count.
     */
    int addParent(int &mum, int &dad, int &sym, eSexes sex);
    /**
     * A child of the one selected individual (with its last partner, else alone) or of the two
     * selected (the woman its mother; two partners whose sexes do not tell it, in their
     * partnership's order); isMiscarriage makes it a miscarriage. The couple's entry of couples
     * without children goes. selectedInd and partner are not used.
     */
    bool addChild(eSexes indSex,
                  int &sym,
                  int &mum,
                  int &dad,
                  int selectedInd,
                  int partner,
                  bool isMiscarriage);
    /**
     * A sibling of the one selected individual (selectedInd), given parents first when it has
     * none: 1, or 3 when the parents were made. Two selected: the one without parents joins the
     * other's sibship and its links are written (-1; sym the one joined). 0 when refused.
     */
    int addSibling(eSexes indSex, int &mum, int &dad, int &sym, int &selectedInd);
    /**
     * A partner for the one selected individual, made new (result 1), or the two selected made
     * partners (result 0). A partner may take over the children of a single-parent partnership
     * when the user agrees (givenChildren). A new partnership without children is listed among
     * the couples without children, the woman first: the caller adds no entry of its own.
     * onlyIfNone: nothing for an individual that already has a partner. direction is not used.
     * -1 when taking over the children would make someone his own ancestor: told, nothing changed.
     */
    int addPartner(
        eDirections &direction, int &sym, int &selectedInd, bool onlyIfNone, bool &givenChildren);
    /**
     * Makes the two selected siblings: the one without parents takes the other's (both are
     * given new parents when neither has any) and joins its sibship. newSym is the one linked;
     * addedToSibship tells that the other's parents were there already.
     */
    bool connectSiblings(int &newSym, int &mum, int &dad, bool &addedToSibship);
    /** The first partnership of the two, in either order; false and nullptr when none. */
    bool arePartners(TSymbol *mumSym, TSymbol *dadSym, TRelationship *&relationship) const;
    /** An individual without a last name takes the father's, or else the mother's. */
    void assignLastName(TSymbol *sym) const;
    /**
     * Lets the user record the individual as an informant of the family; on OK the comment and
     * permission are written (a new informant as a new row).
     */
    void AddSymAsSource(TSymbol *sym);

    // ---- hide and show, appending a family (uPedigreeHiding.cpp, uPedigreeAppend.cpp) ----
    /**
     * Every individual that is neither deleted nor visible is shown again and written with
     * [siHidden]; the family is no longer partial.
     */
    void ShowAll();
    /**
     * reload becomes true exactly for the whole family (ssAll with drAll): the window then
     * loads the family again. Nothing else changes here.
     */
    void showSubset(eDegreesOfRelationship Degree,
                    eSubsets Subset,
                    bool showPartners,
                    bool includeDescendants,
                    bool &reload);
    /**
     * Each selected individual is hidden, loses its proband status and record, and is written
     * with [siHidden].
     */
    void HideSelectedSymbols();
    /** Only the selected individuals stay visible; nothing is written. */
    void HideUnselectedSymbols();
    /**
     * Opens the hide-and-show form on the family; on OK the proband records are made again
     * from the visible individuals with a proband status, in list order. True for OK.
     */
    bool HideUnhideSymbols();
    /** Each selected individual's texts are hidden, or shown when hidden; written [siHideInfo]. */
    void HideSymbolInformation();
    /** Each selected individual's texts are shown again; written with [siHideInfo]. */
    void UnhideSymbolInformation();
    /**
     * Merges tempPedigree into this family after the match form named one individual of each
     * that stand in the same generation (Cancel changes nothing); a family without anyone the
     * form could list takes tempPedigree as it is, without asking. Its individuals, attributes
     * entries, childless couples, annotations and proband records move over, every index raised
     * by this family's count and every database id of the other family cleared; the individuals
     * are placed in this family's generations to the right of it and stored as new with all that
     * hangs below them (the writer's saveAppendedIndividuals). The added people's ids in their
     * family's number system are kept when this family has none (it takes theirs) or the same;
     * under another, the user is told whose cannot be kept before the store. When the form is
     * cancelled or the store fails, nothing of the added family stays in this one, nor any
     * disease it brought to the key (TManifestations::THeldBack). tempPedigree is left empty.
     */
    void appendPedigree(TPedigree &tempPedigree);

private:
    /** The lengths of the lists an append adds to, as they were before it. */
    struct TAppendedParts
    {
        int attributes;
        int childless;
        std::size_t annotations;
        std::size_t probands;
        TDBs otherDBType;
    };
    /** Takes off what an append added after the family's first numBase individuals. */
    void dropAppended(int numBase, const TAppendedParts &before);
    /**
     * The shared boxes every pedigree lists (key, markers, information), those in place now:
     * never kept, so a box put in place for a scope is never reached after it is gone.
     */
    static std::array<TDrawnBox *, 3> boxes();

    std::vector<std::unique_ptr<TSymbol>> fSymbols;
    std::vector<std::unique_ptr<TProband>> fProbands;
    std::vector<std::unique_ptr<TRelationship>> fRelationships;
    TFamAttributesList fFamAttributes;
    std::vector<std::unique_ptr<TDrawingString>> fStrings;
    std::vector<std::unique_ptr<TAnnotation>> fAnnotations;
    TSelectedList fSelectedObjects;
    TSelectedList fSavedSelections;
    std::vector<std::unique_ptr<TDateListItem>> fUpdateList;
    bool fFromDatabase = false;
    bool fLineSelected = false;
    int fRelationshipSelected = -1;
    int fDBPedigreeID = -1;
    int fGroup = 0;
    TDBs fOtherDBType = PedigreeDB;
    QString fPedigreeNum;
    QString fExtPedigreeNumber;
    QString fComment;
    QString fName;
    QString fCreatedBy;
    QString fCreatorUserCode;
    QString fReviewBy;
    QString fReviewReason;
    QString fUpdatedBy;
    std::unique_ptr<TRezuzDate> fReviewDate;
    std::unique_ptr<TRezuzDate> fDateAddedToDatabase;
    std::unique_ptr<TRezuzDate> fUpdatedDate;
    std::unique_ptr<TRezuzDate> fDateCreated;
    std::unique_ptr<TRezuzDate> fDatePedigreeTaken;
    bool fDBUpdated = false;
    bool fPositionsSetOnInput = false;
    bool fFirstTimeDisplayed = false;
    TSymbolMeanings fSymbolMeanings;
    int fSelectionCounter = 0;
    int fnSingleParent = 0;
    int fNextDeletionNum = 0;
    QStringList fReports;
    bool fIsPartOfBatch = false;
    bool fPlasticPedigree = false;
    bool fIsReadOnly = false;
    bool fTempReadOnly = false;
    bool fPartialPedigree = false;
    int fHorzSep = 0;
    int fVertSep = 0;
    int fInt1 = 0;
    int fInt2 = 0;
    QString fText1;
    QString fText2;
    QStringList fCurrentMarkers;
    int currentSymbolIndex = 0;
    int for_currentSymbol = -1;
    int for_DeletedIndex = -1;
    int for_PedigreeSize = -1;
    std::vector<std::unique_ptr<TRomanGenerations>> fGenerationPos;
    int fSelectedMarker = 0;
    int fSelectedAllele = 0;
    TSymbol *fSelectedMarkerSym = nullptr; // not owned
    std::unique_ptr<TStringEditDetail> fStringEditDetail;
    int fFamilialConsanguinity = -1;
    TPedigreeSourceDetails fDetailsOfSources;
    bool fWasUpdated = false;
    bool fStoreMarkersAfterDisplay = false;
    std::vector<std::unique_ptr<TGenerationDeviationPair>> fGenerationDeviationPairs;
    int fNumAddedIndividuals = 0;
};
