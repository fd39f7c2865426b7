#pragma once

#include "foundation/uBaseClasses.h"
#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"
#include "foundation/uScopedInstance.h"
#include "model/uLines.h"

#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TDrawingString;
class TSymbol;
class TFamAttributes;

/** The owning list of a partnership's laid-out lines. */
using TLineList = std::vector<std::unique_ptr<TLine>>;

/**
 * How the line to a child standing below the row of its brothers and sisters passes the rows
 * between: down at x to turnY, just above the child's row, and across to the child. A member of a
 * multiple pregnancy reaches x from the pregnancy's apex at entryY, just above the highest
 * member's row (0 for a single child, whose line leaves the sibship line at x).
 */
struct TChildRoute
{
    const TSymbol *child = nullptr;
    int x = 0;
    int turnY = 0;
    int entryY = 0;
};

/**
 * The partner line of partners standing in different rows, laid along the free gaps between rows
 * and symbols: level and upright pieces (and a short slanted tick where it meets a partner from
 * above) from the upper partner to the lower one. The first piece carries the line's texts,
 * written from `label` rightwards; the descent line leaves the pieces at `junction`. No pieces
 * for a straight line.
 */
struct TPartnerRoute
{
    std::vector<std::pair<TPoint, TPoint>> pieces;
    TPoint junction;
    TPoint label;
    // The children stand between the partners' rows: their sibship line meets an upright piece
    // at the junction's x, and there is no descent line.
    bool descentOnSibshipLine = false;
    // The first piece turns aside above a row, below the sibship lines over it: a double line's
    // second line runs below it, not up against those sibship lines.
    bool firstPieceTurns = false;
};

/**
 * Twins, triplets and more of one partnership, hanging from one apex on the
 * sibship line. The members are the pedigree's symbols (not owned); a symbol is
 * a member at most once. The ID is the members' PregnancyNum.
 */
class TMultiplePregnancy
{
public:
    /** A pregnancy of one member, named by the child's PregnancyNum. */
    explicit TMultiplePregnancy(TSymbol *child);

    /** Appends the symbol unless it is already a member. */
    void addChild(TSymbol *sym);
    /** Removes the symbol, keeping the order of the others. */
    void removeChild(TSymbol *sym);
    bool isMember(const TSymbol *sym) const;
    /** The member at idx; nullptr outside the list. */
    TSymbol *getMember(int idx) const;

    int size() const { return int(fMembers.size()); }
    /** The members' pX summed and divided (truncating) by their count; 0 when empty. */
    int midPoint() const;
    /** The smallest top of the members' rectangles; 9999999 without members. */
    int yMin() const;
    int ID() const { return fID; }
    void setID(int value) { fID = value; }
    TColor LineColour() const { return fLineColour; }
    void setLineColour(TColor value) { fLineColour = value; }

    /**
     * Appends one line from the apex (midPoint, sibLineY) down to each member,
     * then for twins the identical-twin bar or the unknown-zygosity "?".
     */
    void CreateLines(TLineList &lines, int sibLineY) const { CreateLines(lines, sibLineY, {}, 0); }
    /**
     * The same, the members standing below the highest member's row reached by their routes,
     * and the bar where it would be were the sibship line not raised by `raisedBy` to keep it
     * apart from others.
     */
    void CreateLines(TLineList &lines,
                     int sibLineY,
                     const std::vector<TChildRoute> &routes,
                     int raisedBy) const;

private:
    std::vector<TSymbol *> fMembers;
    int fID = -1;
    TColor fLineColour = 0;
};

/**
 * One partnership: mother and father (either may be missing, neither owned) and
 * their children. Children of a multiple pregnancy are kept in that pregnancy,
 * all other children in the list of single children. The drawn lines are laid
 * out by the drawing code; this class keeps the data they are made from.
 */
class TRelationship : public TScreenObject
{
public:
    TRelationship();
    ~TRelationship() override;

    /**
     * Lays the lines out when they are not yet (from `f`, the partnership's
     * stored attributes, when given) and draws them.
     */
    void Draw(TCanvas &canvas, eOutput outputType, TFamAttributes *f, bool prelim);
    using TScreenObject::Draw;

    // ---- Lines ----
    /** Clears the lines and lays them out again from the partners and children. */
    void createLines();
    int numLines() const { return int(fLines.size()); }
    /** The line at idx; nullptr outside the list. */
    TLine *getLine(int idx) const;
    /**
     * Takes the stored attributes when they are this couple's (same mother and
     * father) and lays the lines out again; otherwise does nothing.
     */
    void setAttributes(TFamAttributes *f);
    /** Writes id into every line's relationshipID. */
    void setLineIDs(int id);
    /** Sets the drag limits of the line at idx by its kind. */
    void setLineLimits(int idx);
    /** Takes the descent offset from the dragged descent line and lays the lines out again. */
    void calculateDescentMove(TLine &line);
    /** Takes the sibship offset from the dragged sibship line and lays the lines out again. */
    void calculateSibMove(TLine &line);

    // ---- Partners and children ----
    TSymbol *Mum() const { return fMum; }
    void setMum(TSymbol *value) { fMum = value; }
    TSymbol *Dad() const { return fDad; }
    void setDad(TSymbol *value) { fDad = value; }
    /**
     * A child with PregnancyNum -1 joins the single children; any other joins
     * every multiple pregnancy of that number, or a new one in the partnership's
     * line colour when there is none.
     */
    void addChild(TSymbol *child);
    /**
     * Takes the symbol out of the single children and of every multiple pregnancy; a
     * pregnancy left without members goes.
     */
    void removeChild(TSymbol *child);
    /**
     * The single children first, then the members of each multiple pregnancy in
     * turn; nullptr when idx < 0 or idx >= numChildren.
     */
    TSymbol *getChild(int idx) const;
    /** Whether the symbol is one of the single children; pregnancies are not searched. */
    bool isChild(const TSymbol *child) const;
    /** Single children plus the members of every multiple pregnancy. */
    int numChildren() const;
    int numSingleChildren() const { return int(fChildren.size()); }
    int numMultiplePregnancies() const { return int(fMultiplePregnancies.size()); }
    /** The multiple pregnancy at idx; nullptr outside the list. */
    TMultiplePregnancy *getMultiplePregnancy(int idx) const;

    // ---- Flags and texts ----
    eRelLinePos lineType() const { return fLineType; }
    void setLineType(eRelLinePos value) { fLineType = value; }
    TColor LineColour() const { return fLineColour; }
    void setLineColour(TColor value) { fLineColour = value; }
    ePartnershipTypes partnershipType() const { return fPartnershipType; }
    void setPartnershipType(ePartnershipTypes value) { fPartnershipType = value; }
    int PRSChildID() const { return fPRSChildID; }
    void setPRSChildID(int value) { fPRSChildID = value; }
    bool Consanguineous() const { return fConsanguineous; }
    void setConsanguineous(bool value) { fConsanguineous = value; }
    /**
     * A kinship coefficient other than 0 makes the couple consanguineous; the
     * answer is also stored as the consanguineous flag.
     */
    bool isConsanguineous();
    /**
     * No children by choice or infertility. A couple with children (single or in
     * a multiple pregnancy) can never be marked so: reading then clears the flag
     * and answers false, and writing stores false.
     */
    bool Noissue();
    void setNoissue(bool value);
    bool isInformal() const { return fInformal; }
    void setIsInformal(bool value) { fInformal = value; }
    bool isPossibleRelationship() const { return fPossibleRelationship; }
    void setIsPossibleRelationship(bool value) { fPossibleRelationship = value; }
    QString name() const { return fName; }
    void setName(const QString &value) { fName = value; }
    double kinshipCoefficient() const { return fKinshipCoefficient; }
    void setKinshipCoefficient(double value) { fKinshipCoefficient = value; }
    QString Comments() const { return fComments; }
    void setComments(const QString &value) { fComments = value; }
    QString NoIssueReason() const { return fNoIssueReason; }
    void setNoIssueReason(const QString &value) { fNoIssueReason = value; }
    bool checkForLineCrossing() const { return fCheckForLineCrossing; }
    void setCheckForLineCrossing(bool value) { fCheckForLineCrossing = value; }

    // ---- Layout state ----
    int relationshipNum() const { return fRelationshipNum; }
    void setRelationshipNum(int value) { fRelationshipNum = value; }
    /** Whether the lines are laid out. */
    bool setLines() const { return fLinesSet; }
    void setSetLines(bool value) { fLinesSet = value; }
    TPoint leftPartner() const { return fLeftPartner; }
    void setLeftPartner(const TPoint &value) { fLeftPartner = value; }
    TPoint rightPartner() const { return fRightPartner; }
    void setRightPartner(const TPoint &value) { fRightPartner = value; }
    TPoint topPoint() const { return fTopPoint; }
    void setTopPoint(const TPoint &value) { fTopPoint = value; }
    TPoint lowPoint() const { return fLowPoint; }
    void setLowPoint(const TPoint &value) { fLowPoint = value; }
    TPoint sibLeft() const { return fSibLeft; }
    TPoint sibRight() const { return fSibRight; }
    /** Sideways offset of the descent line, in thousandths of half the partner line. */
    int descentMove() const { return fDescentMove; }
    void setDescentMove(int value) { fDescentMove = value; }
    /** Upward offset of the sibship line, in line widths. */
    int sibLineMove() const { return fSibLineMove; }
    void setSibLineMove(int value) { fSibLineMove = value; }
    /**
     * The level the sibship line stands on: 0 at its usual height, each level one
     * `sibshipLevelStep` higher. The drawing gives it (`separateSibshipLines`); it is not stored.
     */
    int sibLineLevel() const { return fSibLineLevel; }
    void setSibLineLevel(int value) { fSibLineLevel = value; }
    /**
     * Where the descent line goes down when the usual place is taken: in a gap between the
     * symbols standing between the partners, or beside a single parent's texts. 0 for the usual
     * place. The drawing gives it (`placeDescentLinesInGaps`); it is not stored.
     */
    int descentGapX() const { return fDescentGapX; }
    void setDescentGapX(int value) { fDescentGapX = value; }
    /**
     * Below the texts of those standing between the partners: where the partner line's texts
     * go (their lower edge), beside the descent line in its gap; 0 for above the partner line.
     */
    int descentGapLabelY() const { return fDescentGapLabelY; }
    void setDescentGapLabelY(int value)
    {
        fDescentGapLabelY = value;
        fPartnerLabelAt = {};
    }
    /**
     * Where the partner line's texts go instead (their lower left corner) when a line runs
     * through their place; (0, 0) for that place. The drawing gives it (`keepLabelsOffLines`).
     */
    void setPartnerLabelAt(TPoint at) { fPartnerLabelAt = at; }
    /**
     * Where the line down to a child who stands below the row of its brothers and sisters
     * passes the rows between, clear of their symbols and texts: it leaves the sibship line
     * there and turns to the child at `childLineTurnY`, just above the child's row. 0 for
     * straight down. The drawing gives it (`placeDescentLinesInGaps`); it is not stored.
     */
    int childLineX(const TSymbol *child) const;
    int childLineTurnY(const TSymbol *child) const;
    void setChildLineX(const TSymbol *child, int x, int turnY, int entryY = 0);
    void clearChildLineXs() { fChildLineXs.clear(); }
    /**
     * What stands in the way of the descent line between the parents' row and the sibship line
     * (spans across, widened by the room the line needs, left to right and apart), and the
     * height just above the first of those rows where the line turns aside to a free place.
     * Empty when no row stands between. The drawing gives it (`placeDescentLinesInGaps`).
     */
    void setDescentDetour(std::vector<std::pair<int, int>> blocked, int turnY)
    {
        fDescentBlocked = std::move(blocked);
        fDescentTurnY = turnY;
    }
    /**
     * Where others stand between the partners of one row: the height of the partner line
     * raised above them, from one partner's top to the other's; 0 for the line's own position.
     * The drawing gives it (`placeDescentLinesInGaps`); it is not stored.
     */
    int raisedPartnerLineY() const { return fRaisedPartnerLineY; }
    void setRaisedPartnerLineY(int value) { fRaisedPartnerLineY = value; }
    /**
     * Where the partners stand in different rows: the partner line through the gaps between
     * rows and symbols. The drawing gives it (`placeDescentLinesInGaps`); it is not stored.
     */
    const TPartnerRoute &partnerRoute() const { return fPartnerRoute; }
    void setPartnerRoute(TPartnerRoute route) { fPartnerRoute = std::move(route); }

private:
    // The lines of createLines, with the partner line's texts in their usual places.
    void layLines();
    // The half ellipse of an arc partner line: half its width and its height.
    struct TArcShape
    {
        double halfWidth = 0;
        int height = 0;
    };

    /** fLineType, or the settings' position when it is rlDefault. */
    eRelLinePos effectiveLinePos() const;
    /** A line in the couple's colour and number, possible when the couple is. */
    std::unique_ptr<TLine> newLine(eRelationshipLineTypes kind,
                                   eLineSlopes slope,
                                   bool selectable,
                                   TPoint from,
                                   TPoint to) const;
    TLine *addLine(std::unique_ptr<TLine> line);
    /** The donor and surrogate lines; true when they are the whole layout. */
    bool layDonorLines();
    /**
     * The partner line with its ticks, double line and decorations; mid is its
     * middle. False when the layout ends with them.
     */
    bool layPartnerLines(eRelLinePos pos, TPoint &mid, TArcShape &arc);
    /** The partner line along its route, with its double line and marks; as layPartnerLines. */
    bool layRoutedPartnerLines(TPoint &mid);
    /** The marks at the middle of the partner line; false when the layout ends with them. */
    bool layPartnerMarks(TPoint mid);
    /** The height of the arc partner line at x. */
    int arcPoint(eRelLinePos pos, int x, TPoint mid, const TArcShape &arc) const;

    eRelLinePos fLineType = rlDefault;
    TColor fLineColour = 0;
    ePartnershipTypes fPartnershipType = ptNormal;
    int fPRSChildID = -1;
    bool fConsanguineous = false;
    bool fNoissue = false;
    bool fInformal = false;
    bool fPossibleRelationship = false;
    QString fName;
    double fKinshipCoefficient = 0;
    bool fCheckForLineCrossing = false;
    int fRelationshipNum = 0;
    bool fLinesSet = false;
    TSymbol *fMum = nullptr;
    TSymbol *fDad = nullptr;
    std::vector<TSymbol *> fChildren;
    std::vector<std::unique_ptr<TMultiplePregnancy>> fMultiplePregnancies;
    TPoint fLeftPartner;
    TPoint fRightPartner;
    TPoint fTopPoint;
    TPoint fLowPoint;
    TPoint fSibLeft;
    TPoint fSibRight;
    int fDescentMove = 0;
    int fSibLineMove = 0;
    int fSibLineLevel = 0;
    int fDescentGapX = 0;
    int fDescentGapLabelY = 0;
    TPoint fPartnerLabelAt;
    std::vector<TChildRoute> fChildLineXs;
    int fRaisedPartnerLineY = 0;
    TPartnerRoute fPartnerRoute;
    std::vector<std::pair<int, int>> fDescentBlocked;
    int fDescentTurnY = 0;
    QString fComments;
    QString fNoIssueReason;
    TLineList fLines;
};

/**
 * The stored attributes of one couple, keyed by mother and father. The pedigree
 * keeps them apart from the drawn partnerships, which the layout rebuilds.
 */
class TFamAttributes
{
public:
    TFamAttributes();
    TFamAttributes(TSymbol *mum, TSymbol *dad);

    /** The symbol is the mother or the father. */
    bool isPartner(const TSymbol *sym) const;

    TSymbol *Mum() const { return fMum; }
    TSymbol *Dad() const { return fDad; }
    bool consanguineous() const { return fConsanguineous; }
    void setConsanguineous(bool value) { fConsanguineous = value; }
    bool noissue() const { return fNoissue; }
    void setNoissue(bool value) { fNoissue = value; }
    bool informal() const { return fInformal; }
    void setInformal(bool value) { fInformal = value; }
    bool PossibleRelationship() const { return fPossibleRelationship; }
    void setPossibleRelationship(bool value) { fPossibleRelationship = value; }
    ePartnershipTypes famType() const { return fFamType; }
    void setFamType(ePartnershipTypes value) { fFamType = value; }
    int PRSChildID() const { return fPRSChildID; }
    void setPRSChildID(int value) { fPRSChildID = value; }
    QString name() const { return fName; }
    void setName(const QString &value) { fName = value; }
    double kinship() const { return fKinshipCoefficient; }
    void setKinship(double value) { fKinshipCoefficient = value; }
    int descentMoved() const { return fDescentMoved; }
    void setDescentMoved(int value) { fDescentMoved = value; }
    int sibLineMoved() const { return fSibLineMoved; }
    void setSibLineMoved(int value) { fSibLineMoved = value; }
    bool checkForLineCrossings() const { return fCheckForLineCrossings; }
    void setCheckForLineCrossings(bool value) { fCheckForLineCrossings = value; }
    QString Comments() const { return fComments; }
    void setComments(const QString &value) { fComments = value; }
    QString NoIssueReason() const { return fNoIssueReason; }
    void setNoIssueReason(const QString &value) { fNoIssueReason = value; }
    eRelLinePos lineType() const { return fLineType; }
    void setLineType(eRelLinePos value) { fLineType = value; }
    TColor LineColour() const { return fLineColour; }
    void setLineColour(TColor value) { fLineColour = value; }
    /** The partnership's database row; -1 while it has none. */
    int relDBID() const { return fRelDBID; }
    void setRelDBID(int value) { fRelDBID = value; }
    /** Width in pixels of the wider of name and comment, as last drawn. */
    int StrWidth() const { return fStrWidth; }
    void setStrWidth(int value) { fStrWidth = value; }

private:
    friend class TFamAttributesList;

    TSymbol *fMum = nullptr;
    TSymbol *fDad = nullptr;
    bool fConsanguineous = false;
    bool fNoissue = false;
    bool fInformal = false;
    bool fPossibleRelationship = false;
    ePartnershipTypes fFamType = ptNormal;
    int fPRSChildID = 0;
    QString fName;
    double fKinshipCoefficient = 0;
    int fDescentMoved = 0;
    int fSibLineMoved = 0;
    bool fCheckForLineCrossings = false;
    QString fComments;
    QString fNoIssueReason;
    eRelLinePos fLineType = rlNormal;
    TColor fLineColour = 0;
    int fRelDBID = -1;
    int fStrWidth = 0;
};

/**
 * The attributes of every couple of a family, in the order they were added, at
 * most one entry per (mother, father) pair. The list owns its entries.
 */
class TFamAttributesList
{
public:
    TFamAttributesList();
    ~TFamAttributesList();
    TFamAttributesList(const TFamAttributesList &) = delete;
    TFamAttributesList &operator=(const TFamAttributesList &) = delete;

    /**
     * Appends the entry unless one for its mother and father exists; a refused
     * entry is freed. Returns the entry taken, or nullptr.
     */
    TFamAttributes *add(std::unique_ptr<TFamAttributes> f);
    /**
     * Unless the pair has an entry: a new one with these values, checking line
     * crossings as the drawing controls of the settings say. Returns the new
     * entry, or nullptr when the pair already had one.
     */
    TFamAttributes *add(TSymbol *Mum,
                        TSymbol *Dad,
                        bool Consanguineous,
                        bool Noissue,
                        bool Informal,
                        ePartnershipTypes FamType,
                        const QString &name,
                        const QString &comment,
                        const QString &reason,
                        int fMoved,
                        int sMoved,
                        eRelLinePos sRelType,
                        int DBID,
                        int PRSRelID,
                        TColor lc,
                        bool possible);
    /** The entry of exactly this mother and father; nullptr when both are null or none matches. */
    TFamAttributes *locate(const TSymbol *Mum, const TSymbol *Dad) const;
    /** As locate; when none matches, a new entry with every default is added and returned. */
    TFamAttributes *locateWithCreate(TSymbol *Mum, TSymbol *Dad);
    /** Removes the last entry (searching from the end) of exactly this mother and father. */
    void Delete(const TSymbol *mum, const TSymbol *dad);
    void clear();
    /** Hands every entry over in list order, leaving the list empty. */
    std::vector<std::unique_ptr<TFamAttributes>> takeAll();
    /** The entry at idx; nullptr outside the list. */
    TFamAttributes *getAttributes(int idx) const;
    int number() const { return int(fList.size()); }
    /**
     * After a partner's sex changed: the first entry with sym as mother or
     * father swaps them unless both partners are present and now of one sex.
     * True when the entry was swapped; the caller then swaps the drawn couple.
     */
    bool changeSymbolSex(const TSymbol *sym, eSexes sex);

private:
    using TCouple = std::pair<const TSymbol *, const TSymbol *>;
    struct TCoupleHash
    {
        std::size_t operator()(const TCouple &couple) const noexcept
        {
            const std::size_t mum = std::hash<const void *>()(couple.first);
            return mum
                   ^ (std::hash<const void *>()(couple.second) + 0x9e3779b9u + (mum << 6)
                      + (mum >> 2));
        }
    };
    /** Appends the entry and indexes it by its couple; returns it. */
    TFamAttributes *append(std::unique_ptr<TFamAttributes> entry);
    /** Builds the index again (after a couple of an entry changed or an entry went). */
    void reindex();

    std::vector<std::unique_ptr<TFamAttributes>> fList;
    // The first entry of each couple, so that a large family finds its couples at once.
    std::unordered_map<TCouple, TFamAttributes *, TCoupleHash> fIndex;
};

/** The horizontal extent of a sibship line, from its left end to its right end. */
struct TSibshipSpan
{
    int left = 0;
    int right = 0;
};

/**
 * The level of each of one row's sibship lines (in the order given), so that lines whose
 * extents come within `margin` of each other stand on different levels: each line on the
 * lowest level free where it starts, which needs no more levels than lines meet at one place.
 */
std::vector<int> sibshipLevels(const std::vector<TSibshipSpan> &spans, int margin);

/** The height in pixels between two levels of sibship lines: twice the line width. */
int sibshipLevelStep();

/**
 * Lays out every partnership's lines at their usual heights and gives the sibship lines of
 * each row that would run into each other their own levels, to be laid out again with them.
 */
void separateSibshipLines(const std::vector<std::unique_ptr<TRelationship>> &relationships);

/**
 * Gives the descent line of each partnership a place clear of symbols and texts
 * (`TRelationship::setDescentGapX`): where others stand between the partners of one row, the gap
 * between them next to the partner with fewer partnerships; below a single parent whose texts
 * hang where the line would go, beside those texts, on the side free of the parent's partner
 * lines. A descent line the user moved keeps its place. A child standing below the row of its
 * brothers and sisters is reached through a gap of the rows between
 * (`TRelationship::setChildLineX`), a twin from the pregnancy's apex. A partner line with others
 * standing between the partners goes over them (`TRelationship::setRaisedPartnerLineY`), each
 * such line of a row at a height of its own where they reach over each other. Lines turning
 * aside keep off the upright lines, the turns placed before them and the partner lines' texts
 * standing below a row, measured on the canvas; where the room below a row's sibship lines is
 * taken, they turn above those lines, half way between two of their levels. The symbols' texts
 * must be built.
 */
void placeDescentLinesInGaps(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                             const std::vector<std::unique_ptr<TSymbol>> &symbols,
                             TCanvas &canvas);

/**
 * The texts below a symbol that a line runs through, from the first line of the first item
 * crossed (a test result with its description, a text broken into lines) to the last text,
 * moved up beside the texts that stay (to their right, else to their left), no higher than the
 * symbol's top, where no line runs through them and they meet no symbol and no other text: so
 * the texts of people placed closer than their texts reach stay off the lines to the children.
 * Nothing moves where there is no such place. The lines must be placed
 * (`placeDescentLinesInGaps`, `separateSibshipLines`); they are laid out again. The texts'
 * positions hold the drawing origin.
 */
void keepTextsOffLines(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                       const std::vector<std::unique_ptr<TSymbol>> &symbols,
                       const std::vector<std::unique_ptr<TDrawingString>> &texts);

/**
 * The texts of the level and upright partner lines, moved where no line runs through them and
 * clear of what is taken (symbols and texts) and of each other where their place is crossed:
 * those beside a descent line below a row to its other side or lower, the others aside, up or
 * down. The lines must be placed (`placeDescentLinesInGaps`, `separateSibshipLines`); they are
 * laid out again.
 */
void keepLabelsOffLines(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                        std::vector<TRect> taken,
                        TCanvas &canvas);

/**
 * Whether a line of the couples, as they stand when this is called and drawn with the
 * partnership pen, runs through a box; the answer holds after the lines are laid out again.
 */
std::function<bool(const TRect &)>
laidOutLinesThrough(const std::vector<std::unique_ptr<TRelationship>> &relationships);

/** A stretch of sibship line drawn by the crossings routine after all partnerships. */
struct TCrossingListItem
{
    TRect lineRect;
    int relationshipID = 0;
    TColor colour = 0;
};

using TCrossingsList = std::vector<TCrossingListItem>;

/**
 * The one crossings list of the process, filled while partnerships are drawn: the installed one
 * (`TScopedInstance<TCrossingsList>`, a test's fresh one starts empty), else its own.
 */
TCrossingsList &crossingsList();
void addCrossing(const TRect &rect, int relationshipID, TColor colour);
/** Empties the crossings list, as the pedigree does when it clears its partnerships. */
void clearCrossings();
/**
 * The crossings routine, run after every partnership has been drawn: raises
 * overlapping sibship lines and draws the listed sibship lines with hops over
 * other partnerships' vertical lines, then empties the list. False when the
 * list was empty.
 */
bool drawLineCrossings(TCanvas &canvas,
                       const std::vector<std::unique_ptr<TRelationship>> &relationships);
