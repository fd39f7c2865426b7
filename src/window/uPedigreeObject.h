#pragma once

#include "foundation/uBandedPng.h"
#include "foundation/uCanvas.h"
#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IQuickIndividualForm;
class QImage;
class QPicture;
class TScreenObject;
class TPedigree;
class TPedigreeDBSource;
class TPedigreeSources;
class TStructuredPedigree;
class TSymbol;

/**
 * What stands between the pedigree window and the family: it owns the family on screen and
 * its layout, loads a family through the window's sources, lays it out and draws it to the
 * screen, a bitmap, a metafile or a printer.
 */
class TPedigreeObject
{
public:
    using TSourceList = std::vector<std::unique_ptr<TPedigreeSources>>;

    /** Creates the family; nothing is drawn yet. */
    TPedigreeObject();
    /**
     * Draws a family it does not own (one being copied between databases), laid out already;
     * the family must outlive this object.
     */
    explicit TPedigreeObject(TPedigree &lent);
    /** Frees the layout, then the family. */
    ~TPedigreeObject();
    TPedigreeObject(const TPedigreeObject &) = delete;
    TPedigreeObject &operator=(const TPedigreeObject &) = delete;

    TPedigree &Pedigree() const { return *fPedigree; }
    /** The current layout; null until one was built. */
    TStructuredPedigree *StructuredPedigree() const { return fStructuredPedigree.get(); }

    // ---- life ----
    /** Empties the family; the family object itself lives on. */
    void FreeObjects();
    /**
     * A source read `added` to append it to this family: when it brought no places of its own,
     * it is laid out on its own first (its texts measured as this family's are).
     */
    void layOutBeforeJoining(TPedigree &added);
    /**
     * A source appended a family, its people from `firstAdded` on (-1: it did not join): the
     * layout is built again. Where the family keeps its places, the people added move right
     * as far as their texts need to stand clear of the others'; the key moves clear of the
     * family and the places are stored.
     */
    void pedigreeAppended(int firstAdded);

    // ---- loading and saving ----
    /**
     * Loads a family: the first source (in list order) that accepts inputType reads it. -1
     * and -2 from the source end the load at once (nothing laid out). The questionnaire's
     * merge request (34990) stores the new family and appends the stored one to it, giving 0.
     * A family the database does not hold yet is stored there; then the layout is built and
     * the positions written. No source accepting the code leaves the family empty and gives 0.
     * `PedigreeSources` must outlive the loaded family; pedDBSourceID is the database
     * source's place in it (-1 for none).
     */
    int loadPedigree(const QString &Num,
                     int indID,
                     int inputType,
                     QString &addPedInfo,
                     const QString &PedigreeIniFile,
                     const TSourceList &PedigreeSources,
                     int pedDBSourceID,
                     bool &manifestationBoxSet);
    /** The source stores the family as a new one. */
    bool savePedigreeToDatabase(const QString &pedigreeIniFile, TPedigreeSources &PedigreeSource);
    /**
     * Tells a source whether the family it reads is already in the pedigree database. When
     * it is there and not locked by someone else, it is loaded from there (after the user
     * agreed, when the settings warn before external updates) and addToPedigree says so.
     */
    bool checkDBPed(TPedigree &pedigree, bool &addToPedigree, bool AllowChangeOfNumber);

    // ---- layout ----
    /**
     * With initialise: the layout is built again in full and the partnerships made from it
     * (rewritten in the database when the layout asks for that). Without: the generations are
     * read again from where the symbols stand. Either way the family has no new individuals.
     */
    void resetStructuredPedigree(bool initialise, bool &useGraphWiz);
    /**
     * Every individual is placed again from the generations as they stand, a key nobody placed
     * moved clear of the family, and stored.
     */
    void ResetSymbolPositions(bool allowOverlap);
    /**
     * The layout built again from the graph program's layout (the built-in layout when the graph
     * gives none). True when the graph was used. A key nobody placed that the family now
     * reaches moves clear of it, stored with the positions.
     */
    bool SetPositionsUsingDirectedGraph();
    /** The automatic layout of the whole family; a key nobody placed moves as above. */
    void SetPositionsUsingPlainSystem();
    /** The family's own test of its horizontal spacing. */
    bool checkSymbolSpacing(TCanvas &Canvas);

    // ---- drawing ----
    /** Draws the family for the screen on a white ground. */
    void PaintTo(TCanvas &theCanvas);
    /** What a picture of the whole drawing covers, in drawing pixels. */
    struct TPictureFrame
    {
        /** Its top left corner: a margin above and left of the drawing's extent. */
        TPoint corner;
        /** Reaching to the extent's right and bottom edges, which keep a separation's room. */
        QSize size;
    };
    /**
     * Draws the pedigree for the output: printers and print preview from the drawing origin;
     * metafiles and copies from 64 pixels above and left of the drawing (the origin is put
     * back afterwards; a copy right after a rubber band keeps the origin), from the corner of
     * `measured` where the caller has measured the picture's frame already, so that the drawing
     * is measured once; any other output as it stands, with a finished rubber band drawn once
     * more.
     */
    void drawPedigree(TPedigree &pedigree,
                      TCanvas &theCanvas,
                      TColor colour,
                      eOutput outputTo,
                      eMetafileTypes metafileType,
                      const TPictureFrame *measured = nullptr);
    /**
     * The frame every picture of the whole drawing has (the image files, the SVG, the copies
     * made without the window), the drawing measured as it is drawn; `canvas` measures.
     */
    TPictureFrame pictureFrame(TCanvas &canvas);
    /**
     * The bitmap gets the picture's frame and the family drawn on it from its corner (the
     * origin is put back afterwards); `canvas` measures.
     */
    void copyToBitmap(QImage &bm, TCanvas &theCanvas);
    /**
     * Writes the bitmap's picture as a PNG file without making the whole bitmap: band by band
     * of about bandRows rows, the picture's frame from its corner (the origin is put back
     * afterwards). Returns false with error as "<fileName>: <reason>"; no file is left then.
     */
    bool copyToPngFile(const QString &fileName,
                       TCanvas &theCanvas,
                       QString &error,
                       int bandRows = bandedpng::kBandRows);
    /**
     * The family drawn into the metafile for the output, from the picture's frame's corner (the
     * origin is put back afterwards); the metafile's bounding rectangle is the frame.
     */
    void copyToMetafile(QPicture &metafile, eOutput putTo, eMetafileTypes metafileType);
    void getDimensions(TCanvas &canvas, TPedigree &pedigree, int &oX, int &oY, int &w, int &h);

    // ---- read-only properties ----
    /** Individuals neither deleted nor hidden. */
    int pedigreeSize() const;
    int pedigreeNumDeleted() const;
    /** Hidden individuals that are not deleted. */
    int pedigreeNumHidden() const;
    int numSymbolsSelected() const;
    TSymbol *firstSelectedSymbol() const;
    bool movingObject() const { return fMovingObject; }

    /** The place of the source chosen for the last load; -1 when none took it. */
    int chosenSourceID() const { return fChosenSourceID; }
    /** Whether the last load stored the family in the pedigree database as a new one. */
    bool storedNewFamily() const { return fStoredNewFamily; }
    /** The pedigree database source of the list, or null. */
    TPedigreeDBSource *databaseSource() const;
    /**
     * Whether the window holds the stored family with that key: read from the pedigree
     * database and locked by the database source of the list (shown read-only for the moment,
     * or in part, it is still held).
     */
    bool holdsStoredFamily(int pedigreeID) const;
    /**
     * An individual an outside host asks for while the window holds the family: a man, alive
     * and without parents, joins it as the window's next newcomer, is written at once and is
     * placed at the right of the top generation. His number is one the window's own newcomers
     * never take again, and his place in the stored order is the one the family's links count
     * by. Answers his row's key and, in idNum, his number. While the window shows the family
     * read-only (in part, say) nobody is added: the user is told, and the answer is -1. A write
     * that fails is passed on and leaves the family as it stood.
     */
    int addHostIndividual(int &idNum);

    // ---- state shared with the window's mouse handling ----
    bool firstTime = true;
    bool recreateDBRelationships = false;
    int timesRectDrawn = 0;
    /** A rubber-band selection has just finished, and where. */
    bool rubberBandDrawn = false;
    TRect rubberBand{};

    // ==== Mouse state machine and storing moved objects ====
    /** The most points the free-hand outline keeps. */
    static constexpr int kMaxOutlinePoints = 10000;
    /**
     * A button went down at (X, Y) on the drawing area. On an object the selection is made
     * ready to be dragged; elsewhere a rubber band starts, or with Ctrl a free-hand outline.
     * The press that belongs to a double-click is ignored.
     */
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    /**
     * The mouse moved: the drag, rubber band or outline follows (drawn at the next paint).
     * With nothing under way and the mouse over an individual, `window` gets the pop-up
     * information message with the individual's index.
     */
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y, class QObject *window);
    /**
     * The button came up: a drag drops the selection and stores what moved, a rubber band or
     * outline selects what lies inside, a click selects what is under the mouse. After any of
     * the first three Button becomes the left button. A drop is one edit and one step of Undo:
     * when it cannot be stored, everything that moved is back where it stood, Undo has no step
     * of it and the failure is passed on.
     */
    void MouseUp(Qt::MouseButton &Button, Qt::KeyboardModifiers Shift, int X, int Y);
    /**
     * The object under the mouse handles the double-click, as one edit; the next press is
     * ignored. An annotation double-clicked alone is edited as editAnnotation edits it; any
     * other edit that cannot be stored is taken back as EditSymbolDetails takes it back, and
     * the failure passed on.
     */
    bool DblClick();
    /** The family's first individual at (X, Y) on the drawing, after the user agreed. */
    void CreateFirstSymbol(bool isMale, int X, int Y);

    /** A move came since the button went down. */
    bool mouseMoved() const { return fMouseMoved; }
    bool drawingRectangle() const { return fDrawingRectangle; }
    bool drawingFree() const { return fDrawingFree; }
    /** The last drop moved an individual off its generation's row. */
    bool generationMoved() const { return fGenerationMoved; }
    /** The free-hand outline's kept points. */
    const std::vector<TPoint> &outline() const { return thePolygon; }

    /** The rubber band, the free-hand outline and the drag outline, over the screen drawing. */
    void drawMouseOverlays(TCanvas &canvas);
    /**
     * After a drag or a shift: generations read again from the positions, then each selected
     * object stored (an individual anchored by its move when `anchoring`). A failure to store
     * ends the loop; the drop or shift around it then takes the whole move back.
     */
    void storeMovedObjects(bool anchoring);
    /**
     * Anchors an annotation or the disease key to the individual nearest its corner, as a
     * move leaves it, and stores it. False (nothing stored) for other objects, or when no
     * individual is laid out.
     */
    bool anchorToNearestSymbol(TScreenObject &object);
    // ==== end of mouse ====

    // ==== Editing operations ====
    /**
     * Each selected individual takes the sex once the user agreed; it is written. When its
     * partnership attributes say so, its first partnership exchanges mother and father, and
     * that partnership's children follow.
     */
    void changeSex(eSexes sex);
    /** Toggles "no issue" of the first selected individual; one with children is refused. */
    void SetNoIssue();
    /** The selected objects move one step that way and are stored, anchored by their move. */
    void shiftSymbols(eDirections direction);
    /**
     * Selects the neighbour of the first selected individual in that direction, as the layout
     * finds it; with add it joins the selection. Nothing without a selection or a layout.
     */
    void moveSelection(eDirections direction, bool add);
    /** Every partnership with nobody standing between the partners takes the settings' line. */
    void resetMarriageLines();
    /**
     * The editor opens on a new, empty annotation; with OK it joins the family at the drawing
     * origin and is written. The editor is emptied afterwards. An annotation that cannot be
     * stored leaves the family again and the failure is passed on.
     */
    void addAnnotation(class IAnnotationEditor &form);
    void RemoveAnchor();
    /**
     * The selected individuals' proband marks toggle to probandState, as one edit; alone first
     * takes every proband mark of the family away.
     */
    void setProbands(eProbands probandState, bool alone = false);
    /** The mark goes to the selected individuals in one edit, taken back when not stored. */
    void changeSymbolSet(int tag);
    /**
     * The individual data form at the page, for each selected individual, as one edit: when
     * what the form wrote cannot be stored, the individuals get back what was typed, the
     * family is put back as storedOrTakenBack puts it, and the failure is passed on.
     */
    void EditSymbolDetails(int page);
    void ExportAsCSV();
    void selectAll();
    /** The diagnosis goes to the selected individuals; the ages are asked for. */
    void addManifestation(int DBID, const QString &name);
    // ---- the marriage-node graph ----
    /**
     * Shows the marriage-node graph window made for this family modally (it opens maximised)
     * through the presenter; the caller releases it afterwards. Answers the modal result.
     */
    int ViewPedigreeGraph(class QDialog &graphWindow);
    /** Switches quick-edit mode; switched on, the first individual is selected when none is. */
    void updateQuickEdit();

    // ---- adding relatives: the family's operation, then the layout follows and is stored ----
    // Each refusal of the family (told to the user) ends the sequence with nothing changed.
    void addParent(eSexes sex);
    void addParents(bool noInfoOnParents);
    void addSibling(eSexes sex, eDirections direction);
    void addChild(eSexes sex, bool addParent, bool isMiscarriage, bool toLeft);
    void addPartner(eDirections direction);
    /** True when the family built the arrangement; a refusal changes nothing. */
    bool addPRS(eSurrogateOrDonor kind);
    void setTwins(ePregnancyType twinType);
    void breakMultiplePregnancy();

    // ---- removing, partnerships, hiding and the family's own edits ----
    void BreakPedigreeLinks();
    /**
     * Runs an edit of the family written as one edit. When it cannot be stored (a write failed,
     * also one the family kept to itself), the family is put back as it stood before, its
     * steps of Undo are forgotten and the layout is built again without writing; the failure
     * is passed on. The toggles of an individual's marks run in it.
     */
    void storedOrTakenBack(const std::function<void()> &edit);
    /**
     * Runs an edit of the selected individuals' own details, as the individual data form and
     * the manifestations panel make it: what it changed of them (diagnoses, texts, results,
     * markers) is put back, and the family as storedOrTakenBack puts it, when it cannot be
     * stored; the failure is passed on.
     */
    void editedInIndividualForm(const std::function<void()> &edit);
    /**
     * Whether an edit run by storedOrTakenBack (or an addition) is under way: a message it
     * shows runs the event loop, in which no other edit may start on the half-made family.
     */
    bool editUnderWay() const { return fEditsUnderWay > 0; }
    /**
     * The selected individuals are deleted, in one edit; answers every index deleted, in order.
     * When a write of the edit fails, the family is put back as it stood, laid out again
     * without writing, and the failure passed on.
     */
    std::vector<int> DeleteSelectedSymbols();
    void removeCurrentMarriage();
    void editCurrentMarriage(Qt::KeyboardModifiers shift = Qt::NoModifier);
    /**
     * The editor opens on the selected annotation; what it gives is stored as one edit (an
     * emptied annotation leaves the family). When it cannot be stored the text is put back and
     * the failure passed on.
     */
    void editAnnotation();
    void editInfoSrc();
    /**
     * The selected annotations are deleted in one edit; when that cannot be stored they all
     * stay and the failure is passed on. Individuals are left to the caller.
     */
    void DeleteKeyPressed();
    /**
     * The selected individuals' information hidden or shown again (unhidden), stored as one
     * edit; where the texts shown again run into a neighbour's or down into the lines below,
     * the rows are spaced after it as after an edit of the texts (spaceRowsAfterTextEdit).
     */
    void HideSymbolInformation();
    void UnhideSymbolInformation();
    void ShowAll();
    void HideSelectedSymbols();
    void HideUnhideSymbols();
    /**
     * After an edit of these individuals' texts: in each of their rows where a text of one of
     * them now runs into a neighbour's, every pair of neighbours whose texts meet moves apart to
     * the gap "Adjust symbol positions" gives their texts, the rest of the row to the right
     * following. The move is a step of Undo of its own and is stored. A row in which a symbol
     * placed by hand would move is left as it stands, and the user is told what "Adjust symbol
     * positions" would do instead: space the whole family, those placed by hand too. A key nobody
     * placed that the texts or rows now reach moves below them, stored, in the step of Undo when
     * there is one. True when a row was spaced.
     */
    bool spaceRowsAfterTextEdit(const std::vector<int> &edited);
    /** The same after an edit of the selected individuals. */
    bool spaceRowsOfSelectedAfterTextEdit();
    /**
     * After an undo or redo: the layout is built again from where the individuals stand, as
     * ShowAll builds it, the partnerships made again, a key nobody placed moved clear of the
     * family, and the positions stored.
     */
    void relayoutAfterUndo();
    /**
     * After an edit that failed and was taken back: the layout is built again from where the
     * individuals stand and the partnerships made from it. Nothing is written.
     */
    void relayoutAfterFailedEdit();
    // ==== end of editing ====

private:
    void mergeQuestionnaire(QString &addPedInfo);
    void saveNewFamily();
    void rewriteRelationships();
    /** Every individual's position written in one transaction of the database source. */
    void savePositions();
    /** Every individual placed again from the generations as they stand; nothing is written. */
    void placeFromGenerations(bool allowOverlap);
    /**
     * A key nobody placed (not anchored to an individual) that the family now reaches under
     * moves below it (`keepKeyClear`). True when it moved; the caller stores the positions, the
     * key's with the individuals' so that both are stored as they stand together.
     */
    bool keepKeyClearOfFamily();
    /**
     * The people from `firstAdded` on, standing right of all the others, move right together
     * until no text of theirs meets a text of the others at the same height.
     */
    void keepAddedTextsClear(int firstAdded);

    /** Frees the family unless it was lent. */
    struct TPedigreeRelease
    {
        bool owned = true;
        void operator()(TPedigree *pedigree) const;
    };
    std::unique_ptr<TPedigree, TPedigreeRelease> fPedigree;
    std::unique_ptr<TStructuredPedigree> fStructuredPedigree;
    /** The quick individual form, from switching quick-edit mode on to switching it off. */
    std::unique_ptr<IQuickIndividualForm> fQuickIndForm;
    const TSourceList *pedSources = nullptr;
    int fPedDBSourceID = -1;
    int fChosenSourceID = -1;
    bool fStoredNewFamily = false;
    int fEditsUnderWay = 0;
    bool fMovingObject = false;

    // ---- private members of mouse ----
    void clearMouseFlags();
    void endRubberBand(Qt::KeyboardModifiers Shift);
    void endFreeHand(const TPoint &point);
    void endDrag(Qt::KeyboardModifiers Shift, const TPoint &point);

    bool fDrawingRectangle = false;
    bool fDrawingFree = false;
    bool fMouseMoved = false;
    bool fPerformingDblClick = false;
    bool fGenerationMoved = false;
    bool mouseObjectPresent = false;
    TPoint fOrigin{};
    TPoint fMovePt{};
    std::vector<TPoint> thePolygon;
    // ---- end of mouse ----
    // ---- private members of editing ----
    /** G: the generations read again from the positions, with overlap allowed. */
    void reassignGenerations();
    /**
     * M: the positions of every individual as they stand, recorded for Undo; after an addition
     * only the first `existing` (those there before it), so that newcomers keep their places.
     */
    void recordMove(int existing = -1);
    /** P: the layout makes the partnerships again; they are rewritten when it asks. */
    void remakePartnerships();
    /**
     * U: the positions after an addition: laid out again, or room made around newSym; a key
     * nobody placed moves clear of the family; stored.
     */
    void updatePositionsAfterAddition(int newSym);
    // ---- end of editing ----
    // ---- private members of adding relatives ----
    /** The family's consanguinity worked out again when the drawing controls ask for it. */
    void detectConsanguinityWhenAsked();
    // ---- end of adding relatives ----

    // ---- quick forms and the rebuild after showing (uPedigreeObjectRemoving.cpp) ----
public:
    /**
     * Key I with a selected individual: the quick individual form edits the first selected;
     * on OK its names, dates, state, age, identifier and additional information are saved.
     */
    void QuickEdit(int vkVal);
    /**
     * The additional quick edit form for the first selected individual; on OK its sex, number
     * represented, adoption status and health number with format and verified mark are saved;
     * the individual's row is then spaced as after an edit of the texts.
     */
    void addEdit();

private:
    /**
     * The layout built again in set-up mode from where the individuals stand, overlap
     * allowed, and the partnerships made from it (rewritten when it asks).
     */
    void rebuildFromPositions();
    /**
     * Runs an edit, an addition of relatives among them; when it throws (a write failed, the
     * transaction took the rows back) the newcomers leave the family, the individuals there
     * before get their links, marks and places back, the edit's steps of Undo are forgotten and
     * the layout is built again without writing; the error is passed on.
     */
    void takenBackWhenNotStored(const std::function<void()> &adding);
    /** BreakPedigreeLinks' edit, inside an edit already begun. */
    void breakLinksOfSelected();
    /** DeleteSelectedSymbols' edit, written in one transaction. */
    std::vector<int> deleteSelectedAsOneEdit();
};
