#pragma once

#include "database/interfaces.h"
#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TNoIssueRelationship;
class TPedigree;
class TRelationship;
class TRezuzDate;
class TScreenObject;
class TSymbol;

/**
 * One individual placed in a generation. X and Y are screen pixels while generations are
 * read from a drawing, and layout units while the automatic layout works.
 */
class TInd
{
public:
    TInd(int x, int y, int mum, int dad, const TRezuzDate *dateOfBirth, eSexes sexOf, int id)
        : dob(dateOfBirth)
        , sex(sexOf)
        , X(x)
        , Y(y)
        , Mum(mum)
        , Dad(dad)
        , ID(id)
    {}

    int distanceMoved = 0;
    const TRezuzDate *dob = nullptr; // the symbol's date, not owned
    eSexes sex = sexUnknown;
    int X = 0;
    int Y = 0;
    int Mum = -1; // symbol indices, -1 for none
    int Dad = -1;
    // Positions of the first and last child in the generation below; the edit-time moves
    // fill them.
    int firstChild = 0;
    int lastChild = 0;
    int ID = -1; // symbol index
};

/**
 * The individuals of one generation, left to right; the list owns them. An individual
 * (by ID) stands in a list at most once: adding or inserting it again is refused.
 *
 * Lookups by ID are answered from an index, so placing and locating stay cheap in large
 * families; the positions are worked out again only after an edit in the middle of the list.
 */
class TIndList
{
public:
    TIndList();
    ~TIndList();
    TIndList(const TIndList &) = delete;
    TIndList &operator=(const TIndList &) = delete;

    /** Appends and returns the index; -1 (the entry is freed) when its ID is in the list. */
    int Add(std::unique_ptr<TInd> ind);
    /**
     * Inserts at index (0 for a negative index, appended at or past the end) and returns
     * where it went; -1 (the entry is freed) when its ID is in the list.
     */
    int Insert(int index, std::unique_ptr<TInd> ind);
    /** Whether an entry with the same ID is in the list. */
    bool isInList(const TInd &ind) const { return containsID(ind.ID); }
    bool containsID(int id) const;
    /** The position of this entry; -1 when it is not in the list. */
    int IndexOf(const TInd *ind) const;
    /** The position of the (first) entry with this ID; -1 when none. */
    int indexOfID(int id) const;
    /** Frees the entry and returns its former position; -1 when it is not in the list. */
    int Remove(TInd *ind);
    /** Takes the entry at idx out without freeing it; nullptr outside the list. */
    std::unique_ptr<TInd> take(int idx);
    /**
     * Exchanges two entries, putting a copy of each in the other's place: the copies keep
     * X, Y, ID, parents, date of birth and sex; their other fields start at 0.
     */
    void swap(int i, int j);
    /** The entry at idx; nullptr outside the list. */
    TInd *GetItems(int idx) const;
    /** Replaces (and frees) the entry at idx; nothing outside the list. */
    void SetItems(int idx, std::unique_ptr<TInd> ind);
    int Count() const { return int(fItems.size()); }
    bool isEmpty() const { return fItems.empty(); }
    void clear();
    /**
     * Reorders the entries by a three-way comparison (negative: a before b). The merge
     * keeps equal entries in their order and is safe with a tolerance comparison, which
     * is not transitive.
     */
    void sortBy(const std::function<int(const TInd &, const TInd &)> &compare);

private:
    void forget(const TInd &ind);
    void remember(const TInd &ind, int position);

    std::vector<std::unique_ptr<TInd>> fItems;
    std::unordered_map<int, int> fCount;            // ID -> entries with that ID
    mutable std::unordered_map<int, int> fPosition; // ID -> first position, while valid
    mutable bool fPositionsValid = true;
};

/** One generation (a row of the drawing). */
class TGeneration
{
public:
    TIndList inds;

    /**
     * From start on, passes over individuals without mother and father; at the first with
     * a parent, first = last = its index, and last moves to the last index (anywhere to
     * the right) of an individual with the same mother and father. False when none is
     * found or start is past the end.
     */
    bool getNextSibship(int start, int &first, int &last) const;
    /**
     * dLeft: by X ascending. dRight: by Y, counting Ys within the settings' generation
     * tolerance as equal. dNone: as dRight, and equal ones by X. Others: nothing.
     */
    void sortByPosition(eDirections dir);
};

/** The generations, from the top one down; the list owns them. */
class TGenerationList
{
public:
    TGenerationList();
    ~TGenerationList();
    TGenerationList(const TGenerationList &) = delete;
    TGenerationList &operator=(const TGenerationList &) = delete;

    int Add(std::unique_ptr<TGeneration> generation);
    /** Inserts at index (0 for a negative one, appended at or past the end); returns it. */
    int Insert(int index, std::unique_ptr<TGeneration> generation);
    /** Frees the generation and returns its former position; -1 when not in the list. */
    int Remove(TGeneration *generation);
    int IndexOf(const TGeneration *generation) const;
    /** The generation at idx; nullptr outside the list. */
    TGeneration *GetItems(int idx) const;
    /** Replaces (and frees) the generation at idx; nothing outside the list. */
    void SetItems(int idx, std::unique_ptr<TGeneration> generation);
    int Count() const { return int(fItems.size()); }
    void clear() { fItems.clear(); }
    /** distanceMoved := 0 for every individual of every generation. */
    void clearDistanceMoved();

private:
    std::vector<std::unique_ptr<TGeneration>> fItems;
};

/**
 * The extent of a family's children in the layout: generation and position of the
 * leftmost and rightmost child, and the ends of their chains of partners. lSibGen -1
 * marks a family without children (and a family not yet measured).
 */
struct TSibExtremes
{
    int lSibGen = -1;
    int lSibPos = -1;
    int rSibGen = -1;
    int rSibPos = -1;
    int lSibSpouseGen = -1;
    int lSibSpousePos = -1;
    int rSibSpouseGen = -1;
    int rSibSpousePos = -1;
};

/** A couple, or one parent, with its children (symbol indices). */
class TFamily
{
public:
    TFamily(int mum, int dad);

    /** Appends the child unless it is one already. */
    void addChildToFamily(int ID);
    /** Removes every occurrence of the child; true when there was one. */
    bool removeChildFromFamily(int ID);
    bool isChild(int ID) const;
    /** The child at idx; std::out_of_range outside 0 .. numKids() - 1. */
    int getKids(int idx) const;
    int numKids() const { return int(fKids.size()); }
    const std::vector<int> &kids() const { return fKids; }

    int Dad = -1;
    int Mum = -1;
    bool processed = false;
    ePartnershipTypes FamilyKind = ptNormal;
    bool fNoInfoOnParents = false;
    TSibExtremes extremes;

private:
    std::vector<int> fKids;
};

/** A node of a graph layout read back: its position and the individual's symbol index. */
struct Tnode
{
    double x = 0;
    double y = 0;
    int idx = -1;
};

/**
 * The layout's view of one family: its individuals in generations, each a row from left
 * to right, and its couples (or single parents) with their children as families. Made
 * afresh whenever the family is loaded or its structure changes; it reads the pedigree
 * and writes only the symbols' positions, labels and the pedigree's partnerships.
 */
class TStructuredPedigree
{
public:
    /** Builds the families of the pedigree; the generations start empty. */
    explicit TStructuredPedigree(TPedigree &pedigree);
    ~TStructuredPedigree();
    TStructuredPedigree(const TStructuredPedigree &) = delete;
    TStructuredPedigree &operator=(const TStructuredPedigree &) = delete;

    TPedigree &pedigree() const { return *basePedigree; }
    int numFamilies() const { return int(families.size()); }
    /** The family at idx; nullptr outside the list. */
    TFamily *family(int idx) const;
    TGenerationList &generationList() { return generations; }
    const TGenerationList &generationList() const { return generations; }
    /** Visible individuals outside every family, in symbol order. */
    const std::vector<int> &isolatedIndividuals() const { return isolated; }
    int nIsolated() const { return int(isolated.size()); }
    std::vector<TUnprocessedParent> &unprocessedParents() { return fUnprocessedParents; }

    /** A family for a childless partnership added while editing: partner 1 the mother. */
    void addPRS(const TNoIssueRelationship &relationship);

    /**
     * Remakes the pedigree's partnerships from the families and the current generations,
     * and places every visible symbol at its grid position. A family with a parent index
     * past the symbols sets relationshipsError and is passed over; the rest are built. A
     * couple of whom one was deleted gains no attributes: the deletion let its partnership go.
     */
    void createRelationships(TPedigree &pedigree, bool &relationshipsError);
    /** Both partners stand in one generation with someone between them. */
    bool thereAreInterveningSymbols(const TRelationship &relationship) const;

    /**
     * Rebuilds the generations from where the symbols stand on the drawing. A row is every
     * visible symbol whose screen Y lies within the generation tolerance (none unless
     * allowGenerationOverlap) of the row's highest symbol. The last newSymCount symbols, new
     * to a drawn family, are then placed beside their relatives.
     */
    void setInitialGenerations(bool allowGenerationOverlap, int newSymCount);
    /**
     * Places a symbol new to a drawn family: a founder right of the top generation, a child
     * right of its last sibling (the sibling's neighbours make room) or, without siblings,
     * at the right end of the generation below its parent. Its layout entry gets the
     * screen position the symbol got. Nothing for -1 or when no parent is placed.
     */
    void placeNewIndividual(int ID);
    /** Marks the first individual of every generation as its leftmost symbol. */
    void getLeftMost();
    /**
     * The individual an annotation or box is anchored to, from its anchor point: in the
     * first generation from the top whose row is not above the point (else the last), the
     * first individual from the left whose column is not left of it (else the last).
     * -1 without generations.
     */
    int getNearestSymbol(const TScreenObject &item) const;

    /**
     * Where an individual stands: the first occurrence from the top generation down and
     * from the left. False (and -1, -1) when it is not placed or ID is -1.
     */
    bool locate(int ID, int &generation, int &position) const;

private:
    void buildFamilies();
    void reorderFamilies();
    /** Labels and generation rows from the generations as they stand. */
    void numberGenerations();
    bool interveningSymbols(int mum, int dad) const;
    TSymbol *visibleSymbol(int idx) const;

    TPedigree *basePedigree = nullptr;
    std::vector<std::unique_ptr<TFamily>> families;
    TGenerationList generations;
    std::vector<int> isolated;
    // Scratch list of one individual's partners for the automatic layout (29 kept at most).
    std::array<int, 30> partnersArray{};
    int nPartners = 0;
    std::vector<TUnprocessedParent> fUnprocessedParents;

    // ---- automatic layout (uAutoLayout.cpp) ----
public:
    /**
     * Where a graph layout comes from (`layout`): the plain lines of one run, empty when none
     * came. The open library puts dot's in place (`TScopedInstance<TPlainLayoutSource>`);
     * without one there is no graph layout.
     */
    struct TPlainLayoutSource
    {
        std::function<QStringList(TStructuredPedigree &)> layout;
    };

    /**
     * The structure of a pedigree, laid out. A family with stored positions (or setupOnly)
     * takes its generations from them, unless useGraphWiz asks for a graph. Otherwise it is
     * laid out, by a graph when useGraphWiz is set or the program is at hand for a family in
     * which someone has several partners, else (also when the graph gives nothing) by the
     * built-in layout; useGraphWiz comes back telling whether a graph was used. The symbols
     * get columns, rows and Roman labels.
     */
    static std::unique_ptr<TStructuredPedigree>
    Create(TPedigree &pedigree, bool setupOnly, bool &useGraphWiz, bool allowGenerationOverlap);
    /**
     * Spreads the generations (evenly first when setPositions), centres each sibship under
     * its parents, applies the generation deviations and writes columns, rows and labels.
     * The last four arguments do not change the result.
     */
    void setIndividualPositions(
        bool setPositions, bool usedGraphWinViz, int newSymCount, int generation, int indPos);
    /**
     * Builds the generations from a graph's plain output: every person's node (marriage nodes
     * start with "m"; y 0 is passed over), rows from the top down, each left to right.
     */
    void readPlainLayout(const QStringList &list);

private:
    void indexLayoutFamilies();
    const std::vector<int> &familiesOfParent(int ID) const;
    std::unique_ptr<TInd> layoutEntry(int ID) const;
    /** Generation g, appending empty generations up to it. */
    TGeneration &generationAt(int g);
    TInd *indAt(int g, int p) const;
    /** The partners of x in family order into partnersArray (29 at most); their number. */
    int collectPartners(int x);
    int rightEndOfPartners(int g, int p) const;
    int leftEndOfPartners(int g, int p) const;
    int rightEndOfChildren(int g, int x, int y) const;
    int leftEndOfChildren(int g, int x, int y) const;
    int endOfChildren(int g, int x, int y, bool right) const;

    void layOutGenerations(bool &useGraphWiz);
    /** The family's children in family order, each multiple birth gathered at its first. */
    std::vector<int> childrenInOrder(const TFamily &fam) const;
    /**
     * In every row, the children of one multiple birth stand next to each other (the partners
     * of the outer ones on the outside), and the partners of a couple in which neither has
     * another partner in the row stand side by side. In rows read from the graph program
     * (`graphRows`), someone with one partner in the row also stands beside a partner who
     * has several.
     */
    void keepBirthsAndCouplesTogether(bool graphRows);
    /**
     * Leaves each person in one row: someone married into an older generation is otherwise
     * followed in two rows, and the drawing shows him in only one of them. He keeps the
     * highest of his rows below his own and his partners' parents (a partner without parents
     * his partner's row).
     */
    void keepOnePlaceEach();
    /**
     * In a family with loops, ranks the rows by descent: partners, and their other partners,
     * share the row just below the lowest of all their parents, founders' couples stand just
     * above their highest child, and each row keeps the order it had. Taken only when the
     * widest row comes out no wider.
     */
    void rankRowsByDescent();
    /** Whether a and b are partners, or children of one multiple birth. */
    bool partnersOrCoTwins(int a, int b) const;
    /** The same for one row's order of symbol indices; whether the order changed. */
    bool keepRowTogether(std::vector<int> &order, bool graphRows) const;
    /**
     * Where the children of a family stand among strangers (the loops of cousin marriages and
     * second partners), sorts each row's runs of partners and multiple births by the middle of
     * their parents above, and of their children below, sweeping down and up, and keeps the
     * order in which the fewest strangers stand among brothers and sisters and between
     * partners.
     */
    void orderRowsByParents();
    void placeRootFamily(TFamily &fam);
    int placeBesidePartner(TFamily &fam, int partner, int p, int g);
    void placeDescendants(int x, int a, int g);
    void attachParentFamilies();
    /** Returns the child's generation, one lower when a generation was opened above it. */
    int placeParentsAbove(int j, int g, int mother, int father);
    void placeAfterLeftNeighbours(int pg, int j, int who);
    void placeRemainingFamily(TFamily &fam, int g, int dadPos, int mumPos);

    void setIndRelsListPositions();
    void newPositioningRoutine();
    void spaceProportionally();
    int familyOffset(const TFamily &fam, int &counted) const;
    void shiftFrom(int d, int g, int p);
    int nextFamilyBelow(int g, int p, bool &ownFamily, int &familyID) const;
    int rightEndBelow(int g, int lo, int hi) const;
    void shiftSibship(int d, int familyID);
    void shiftParents(int d, int familyID, int counted);
    /** Whether a child of one family stands among the children of another in some row. */
    bool sibshipsInterleave() const;
    /** Whether the family has a loop: two people joined by two lines of parenthood. */
    bool hasLoops() const;
    /** Every row in order, and no column past twice the rows' spaced widths summed. */
    bool withinWidth() const;
    /**
     * Centres the rows by packing: each sibship under its parents and each couple over its
     * children, as near as the order and spacing of every row allow (least squares), sweeping
     * down and up. Partners side by side and children of one birth keep their spacing, and no
     * row reaches past the widest row as spaced.
     */
    void centreByPacking();
    /**
     * Lowers each row, and the rows below it, by the levels its sibship lines need beyond the
     * first where they would run into each other (as the drawing raises them).
     */
    void makeRoomForSibshipLines();

    // Indexes that keep the placing cheap in large families.
    std::vector<std::vector<int>> fFamiliesOfParent; // symbol -> families, list order
    std::vector<std::vector<int>> fChildrenOf;       // symbol -> its children's symbols
    std::unordered_set<std::uint64_t> fDescended;    // (person, generation) already followed
    std::unordered_map<std::uint64_t, std::vector<int>> fBirthFamilies; // (mother, father)
    std::vector<int> fPendingChildren; // whose birth family may still be attached
    bool fPendingChildrenReady = false;
    // How far each symbol's texts reach below it (textsDepth), as the proportional spacing
    // measured them in this placing; -1 where they were not measured. Nothing the placing does
    // after that changes the texts, so the room for the sibship lines is taken from here.
    std::vector<int> fTextsDepth;

    // ---- edit-time layout (uEditLayout.cpp) ----
public:
    /**
     * Fits a new child into the generations: a missing parent is first put beside
     * selectedInd, then the child goes below its parents (beside the lower one when they
     * stand in different generations, in a new bottom generation when they stand in the last
     * one, else where addChildToGeneration puts it) and every generation is spread again.
     */
    void addChild(int newSym, int mum, int dad, int selectedInd, bool toLeft);
    /**
     * Inserts ind, a new child, into generation generationNum beside its parents' other
     * children (left of them with toLeft), or between the children of the people around its
     * parents when it is their first; idc tells where it went (-1 when it was already
     * there). selectedInd is not used.
     */
    void addChildToGeneration(
        int generationNum, std::unique_ptr<TInd> ind, int &idc, int selectedInd, bool toLeft);
    /**
     * Gives sym's layout entry its new parents; with placeParents they are placed above it
     * and their row is opened by moving the entries to their right (and those the moves pull
     * along) out of the way.
     */
    void addParents(int sym, int mum, int dad, bool placeParents);
    /**
     * With numAdded above 0, places newSym beside selectedInd; then records the partnership:
     * a new childless family, or with givenChildren the missing parent of selectedInd's
     * first single-parent family.
     */
    void addPartner(eDirections direction,
                    int newSym,
                    int selectedInd,
                    int numAdded,
                    bool moveSymbols,
                    bool givenChildren);
    /** Places newSym beside selectedInd, giving selectedInd its parents first when new. */
    void addSibling(
        int newSym, eDirections direction, int mum, int dad, int selectedInd, bool moveSymbols);
    /**
     * Inserts newSym left of selectedInd's chain of partners (dLeft) or right of it; with
     * moveSymbols it takes selectedInd's row beside it and the entries to its right make
     * room, their children and parents following. isPartner is not used.
     */
    void addSymbolToGeneration(
        int newSym, int selectedInd, eDirections direction, bool isPartner, bool moveSymbols);
    /** Opens gaps of one horizontal separation on both sides of a new symbol. */
    void spaceFromNewSym(int symID);
    /**
     * Draws an only child's line of descent from where the child stands: the offset from the
     * middle of its parents is kept in the couple's attributes and the partnership, and the
     * partnership's shift is written.
     */
    void checkOnlyChildLinePositions(TSymbol &newInd);
    /** Makes ID a child of the family of sym's parents, adding the family when new. */
    void checkFamily(int ID, const TSymbol *sym);
    /**
     * Takes ID out of the families in the roles of who. A family that loses a parent and has
     * no children is deleted, and the walk ends there.
     */
    void deleteFromFamilies(int ID, eWhoInFam who);
    /** Deletes the first family of exactly this mother and father. */
    void removeFamily(int rmum, int rdad);
    /** Takes ID out of the children of the first family that has it. */
    void BreakLinksToParents(int ID);
    /**
     * The symbol the arrow keys select next from selSymbol: its neighbour in the row
     * (dLeft, dRight) or the nearest by column in the row above or below (dUp, dDown),
     * staying at the ends. -1 when selSymbol is not placed or the row is empty.
     */
    int moveSelection(eDirections direction, const TSymbol &selSymbol);

    // Operations of the structure that the window does not call.
    /**
     * The first individual not anchored to another, from ID rightwards in its row, else
     * leftwards; else in the row above (the second row for the top one) the first right of
     * ID's column, or its last. -1 when ID is not placed.
     */
    int getAdjacentSymbol(int ID) const;
    /**
     * Among the first nPartners collected partners: the right end of the children of the
     * nearest one with children standing left of lParent, else the left end of those of the
     * nearest one right of rParent; -1 when none.
     */
    int fitChildBetweenPartnersChildren(int nPartners, int lParent, int rParent);
    /** Pushes every entry from idc on, in generationNum and below, to at least nextIndPos. */
    void adjustGeneration(int generationNum, int idc, int nextIndPos);
    /** Moves ID once per partnership it is a parent in, and its descendants below alike. */
    void adjustIndFamily(int difference, int ID);
    /** The layout entry of sym takes the symbol's mother and father. */
    void checkLinks(int sym);

private:
    /** Everyone some layout entry, in any generation, names as mother or father. */
    std::unordered_set<int> parentsInLayout() const;
    /** The column of the entry's symbol; 0 for none. */
    int columnOf(const TInd *ind) const;
    /** Moves an entry and its symbol right by d. */
    void shiftEntry(TInd &ind, int d);
    /** Moves every entry of generation g from position from on right by d, as a move. */
    void moveRowFrom(int g, int from, int d);
    void copySymbolPositions();
    void propagateMoves(int g);
    void recentreParents(int p, int g);
    void shiftChildrenBelow(int d, int b, int g);
};
