/*
 * Checks how a couple's relationship lines are laid out, dragged, loaded from stored attributes
 * and drawn, and how a list of stored couples swaps partners and deletes entries. A fixture builds
 * a family at round coordinates under fixed settings, so expected positions can be worked out by
 * hand. For the layout table, a setup function changes that family, createLines produces the
 * lines, and describe turns them into strings compared in order with the expected ones. The drag
 * tests store an offset through the couple and then read the lines laid out from it. The last two
 * tests need no fixture and work on a bare list of couples.
 */
#include "TRecordingCanvas.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Settings at 254 pixels per inch and scale 1 make a stored size its own pixel
// count: symRadius 100, SeparationUnits 360 (tick 22, double line 8, slash 18,
// no-issue bar half width 36, hop radius 27), sibship 40 above the children,
// relationship lines 3 wide, symbol lines 8 (child lines end 2 above the child);
// a sibship line may be raised up to 180 above the children.
//
// The family: the father centred at x 200 and the mother at 600, both with
// their tops at 0 (rectangles 200 high, pY 100); children with their tops at 500.
class RelationshipLines : public ::testing::Test
{
protected:
    // The couple gets raw pointers to the two symbols, so they are placed and given their sexes
    // first. A case can still change or remove either partner afterwards, because nothing is laid
    // out here.
    RelationshipLines()
    {
        setDrawingOrigin(0, 0);
        place(dad, 200, 0);
        place(mum, 600, 0);
        dad.setSex(male);
        mum.setSex(female);
        couple.setDad(&dad);
        couple.setMum(&mum);
    }

    static void place(TSymbol &sym, int centreX, int top)
    {
        // The centre and the rectangle are set separately and must agree. For centreX 200 and top
        // 0 the centre is (200,100) and the rectangle runs from (100,0) to (300,200), which is why
        // a plain partner line starts at x 300.
        sym.setPX(centreX);
        sym.setPY(top + 100);
        sym.setObjectRect({centreX - 100, top, centreX + 100, top + 200});
    }

    // Makes a child owned by the fixture and returns it for addChild; the child is not yet part of
    // the couple. Children given the same pregnancy number become twins, and the default of -1
    // leaves a child single.
    TSymbol &child(int centreX, int pregnancy = -1, int top = 500)
    {
        // Each symbol is allocated on its own, so the pointers held by the couple stay valid when
        // the vector grows.
        fChildren.push_back(std::make_unique<TSymbol>());
        TSymbol &sym = *fChildren.back();
        place(sym, centreX, top);
        sym.setPregnancyNum(pregnancy);
        return sym;
    }

    // Two single children at 200 and 600.
    void twoChildren()
    {
        couple.addChild(&child(200));
        couple.addChild(&child(600));
    }

    // The sizes and controls are set before the couple below is made: it reads
    // whether to check its lines for crossings when it is made.
    static TViewAttributes &sized(TViewAttributes &settings)
    {
        settings.setResolution(254, 254);
        settings.setScaling(1.0f);
        settings.setHalfSymWidth(100);
        settings.setSeparationUnits(360);
        settings.setRelLineWidth(3);
        settings.setSymLineWidth(8);
        settings.setSibLineHt(40);
        settings.setVerticalSeparation(10);
        // The fallback for a couple without a line type of its own. Most cases rely on it, and two
        // override it to show that the setting is read at layout time.
        settings.setRelLinePosSetting(rlNormal);
        settings.setDrawingControls({});
        return settings;
    }

    // The order of these members matters, since they are made from top to bottom and destroyed in
    // reverse. The settings are filled in while fSettingsInPlace is made, before the couple
    // exists, and the couple comes last so that it goes away before the symbols it points to.
    TFreshInstance<TCrossingsList> fCrossings;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{sized(fSettings)};
    TSymbol mum;
    TSymbol dad;
    std::vector<std::unique_ptr<TSymbol>> fChildren;
    TRelationship couple;
};

// Turns one line into a compact string: kind, slope, then just the properties that differ from the
// default, then both end points. A plain child line reads "other V (200,460)-(200,498)". Because
// defaults are left out, an unexpected mark, colour or number shows up as extra text and fails the
// comparison.
std::string describe(const TLine &line)
{
    // The three tables are indexed by enum value, so their order has to follow the enums. A new
    // enum value needs a name here, or the lookup reads past the end.
    static const char *const kinds[] = {"partner", "descent", "sib", "other", "donor", "surrogate"};
    static const char *const slopes[] = {"H", "V", "N", "arcA", "arcB"};
    static const char *const attributes[] = {
        "normal", "dotted", "twin?", "light", "possible", "noParent"};
    std::string s = kinds[line.lineRelationshipType()];
    s += std::string(" ") + slopes[line.lineSlope()];
    if (line.isSelectable)
        s += " sel";
    // The bound is the number of names in attributes. They are added in enum order, so a line with
    // several marks reads the same way each time, for example "dotted possible".
    for (int a = 0; a < 6; ++a)
        if (line.lineAttributes().contains(eLineAttributes(a)))
            s += std::string(" ") + attributes[a];
    if (line.Colour() != 0)
        s += " c" + std::to_string(line.Colour());
    if (line.relationshipID() != 0)
        s += " #" + std::to_string(line.relationshipID());
    if (line.checkCrossing())
        s += " cross";
    if (!line.noIssueReason().isEmpty())
        s += " '" + line.noIssueReason().toStdString() + "'";
    s += " (" + std::to_string(line.x0()) + "," + std::to_string(line.y0()) + ")-("
         + std::to_string(line.x1()) + "," + std::to_string(line.y1()) + ")";
    return s;
}

// Keeps the couple's own order of lines, so the expected lists also pin down that order, which the
// tests using getLine with a fixed index depend on.
std::vector<std::string> describe(const TRelationship &couple)
{
    std::vector<std::string> result;
    for (int i = 0; i < couple.numLines(); ++i)
        result.push_back(describe(*couple.getLine(i)));
    return result;
}

using Lines = std::vector<std::string>;

// The lines of the family below the partner line (descent at 400, sibship at 460,
// the two children) that most cases share.
Lines below(int fromY, const std::string &attrs = "")
{
    // The descent stands at x 400, midway between the partners, and the sibship at 500 - 40 = 460.
    // Child lines stop at 498, 2 short of the child's top. Only the start of the descent varies,
    // as it depends on where the partner line lies. The attrs text goes on all four lines and
    // needs its own leading space.
    return {"descent V sel" + attrs + " (400," + std::to_string(fromY) + ")-(400,460)",
            "sib H sel" + attrs + " (200,460)-(600,460)",
            "other V" + attrs + " (200,460)-(200,498)",
            "other V" + attrs + " (600,460)-(600,498)"};
}

// Takes the first list by value, so it can be extended and returned without touching the caller's.
Lines join(Lines a, const Lines &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Declared ahead because a case's setup function takes a LayoutTable, while LayoutTable itself
// returns a list of cases.
class LayoutTable;

struct LayoutCase
{
    const char *name;
    std::function<void(LayoutTable &)> setup;
    Lines expected;
};

// One family per case of the table.
class LayoutTable : public RelationshipLines
{
public:
    // The table is a member so that its lambdas may reach the protected parts of the fixture
    // through a LayoutTable reference.
    static const std::vector<LayoutCase> &cases();
    // The base class leaves TestBody pure virtual. The empty body lets the table test create
    // fixtures itself; googletest does not run them, so all the preparation has to happen in the
    // constructor.
    void TestBody() override {}

    /** Sets the case up, lays the lines out and describes them. */
    Lines layOut(const LayoutCase &c)
    {
        // The setup runs before createLines, since the layout reads the family as it is at that
        // moment. Creating the lines directly leaves the setLines flag false; in the drawing test
        // it is Draw that sets it.
        c.setup(*this);
        couple.createLines();
        EXPECT_FALSE(couple.setLines()) << c.name;
        return describe(couple);
    }
};

const std::vector<LayoutCase> &LayoutTable::cases()
{
    using F = LayoutTable;
    // Built once, on first use. The lambdas capture nothing and work on whichever family they are
    // given, so the cases share no state. The expected lines are in layout order, with the partner
    // lines and their ticks ahead of the descent, sibship and children.
    static const std::vector<LayoutCase> table = {
        {"normal",
         [](F &f) { f.twoChildren(); },
         join({"partner H sel (300,100)-(500,100)"}, below(100))},
        {"normalConsanguineous",
         [](F &f) {
             // The double line lies 8 either side of the middle height 100, at 92 and 108. The
             // descent starts at the lower one, so it does not cross the gap.
             f.twoChildren();
             f.couple.setConsanguineous(true);
         },
         join({"partner H sel (300,92)-(500,92)", "partner H sel (300,108)-(500,108)"},
              below(108))},
        {"above",
         [](F &f) {
             // The ticks lead from the middle of each symbol's top, 22 across and 22 up: (200,0)
             // to (222,-22). The partner line joins their ends, and the descent starts at its
             // height of -22.
             f.twoChildren();
             f.couple.setLineType(rlAbove);
         },
         join({"other H (200,0)-(222,-22)",
               "other H (578,-22)-(600,0)",
               "partner H sel (222,-22)-(578,-22)"},
              below(-22))},
        {"aboveConsanguineous",
         [](F &f) {
             // The second line lies 8 nearer the symbols, at -22 + 8 = -14, and is 8 longer at
             // each end (214 to 586), so its ends still meet the slanting ticks.
             f.couple.setLineType(rlAbove);
             f.couple.setConsanguineous(true);
         },
         {"other H (200,0)-(222,-22)",
          "other H (578,-22)-(600,0)",
          "partner H sel (214,-14)-(586,-14)",
          "partner H sel (222,-22)-(578,-22)"}},
        {"belowFromTheSetting",
         [](F &f) {
             // The couple has no line type of its own here, so the general setting decides. The
             // ticks start at the symbols' bottoms, and the line lies at 200 + 22 = 222.
             f.twoChildren();
             f.fSettings.setRelLinePosSetting(rlBelow);
         },
         join({"other H (200,200)-(222,222)",
               "other H (600,200)-(578,222)",
               "partner H sel (222,222)-(578,222)"},
              below(222))},
        {"aSettingOfDefaultIsNormal",
         [](F &f) {
             // With neither the couple nor the setting naming a position, the layout falls back to
             // the plain line between the symbols.
             f.twoChildren();
             f.fSettings.setRelLinePosSetting(rlDefault);
         },
         join({"partner H sel (300,100)-(500,100)"}, below(100))},
        {"belowConsanguineous",
         [](F &f) {
             // Mirrors the case above the symbols: the inner line is at 222 - 8 = 214 and again
             // reaches 8 further out to meet the ticks.
             f.couple.setLineType(rlBelow);
             f.couple.setConsanguineous(true);
         },
         {"other H (200,200)-(222,222)",
          "other H (600,200)-(578,222)",
          "partner H sel (214,214)-(586,214)",
          "partner H sel (222,222)-(578,222)"}},
        {"arcAboveMeetsTheDescentAtItsTop",
         [](F &f) {
             // The arc keeps the end points of the straight line and rises 20 at its middle, so
             // the descent starts at 100 - 20 = 80 and not at the height of the ends.
             f.twoChildren();
             f.couple.setLineType(rlArcAbove);
         },
         join({"partner arcA sel (300,100)-(500,100)"}, below(80))},
        {"arcBelowConsanguineousKeepsAStraightSecondLine",
         [](F &f) {
             // Only one of the two lines is curved. The straight one lies 16 above the ends of the
             // arc, on the side away from the bulge, and the descent starts at the arc's lowest
             // point, 100 + 20 = 120.
             f.twoChildren();
             f.couple.setLineType(rlArcBelow);
             f.couple.setConsanguineous(true);
         },
         join({"partner H sel (300,84)-(500,84)", "partner arcB sel (300,100)-(500,100)"},
              below(120))},
        {"arcAboveWithMovedDescent", // x 450: the arc at half its half width is 17 high
         [](F &f) {
             // A descent move counts thousandths of half the partner line: 500 of 1000 on a half
             // width of 100 moves it 50 to the right, to x 450. The start has to follow the curve,
             // 20 * sqrt(1 - 0.25) = 17 above the ends, giving 83.
             f.couple.addChild(&f.child(450));
             f.couple.setLineType(rlArcAbove);
             f.couple.setDescentMove(500);
         },
         {"partner arcA sel (300,100)-(500,100)",
          "descent V sel (450,83)-(450,460)",
          "other V (450,460)-(450,498)"}},
        {"arcAboveAtDifferentHeights", // a quarter ellipse centred (300,200), radii 200 and 100
         [](F &f) {
             // At x 400 the ellipse stands 100 * sqrt(1 - 0.25) = 86 above its centre height of
             // 200, so the descent starts at 114. The child is straight below it, so no sibship
             // line is needed.
             place(f.mum, 600, 100);
             f.couple.addChild(&f.child(400));
             f.couple.setLineType(rlArcAbove);
         },
         {"partner arcA sel (300,100)-(500,200)",
          "descent V sel (400,114)-(400,460)",
          "other V (400,460)-(400,498)"}},
        {"slopedPartnerLineWithMovedDescent",
         [](F &f) {
             // The start of the descent is read off the slope: x 350 is a quarter of the way from
             // 300 to 500, so y is 100 + 25 = 125. The only child stands elsewhere, so a sibship
             // line bridges from the descent at 350 to the child at 500.
             place(f.mum, 600, 100);
             f.couple.addChild(&f.child(500));
             f.couple.setDescentMove(-500);
         },
         {"partner N sel (300,100)-(500,200)",
          "descent V sel (350,125)-(350,460)",
          "sib H sel (350,460)-(500,460)",
          "other V (500,460)-(500,498)"}},
        {"descentMovedToTheRightPartner",
         [](F &f) {
             // The largest move puts the descent at the very end of the partner line, x 500. The
             // sibship line keeps its extent, since x 500 is already within it.
             f.twoChildren();
             f.couple.setDescentMove(1000);
         },
         {"partner H sel (300,100)-(500,100)",
          "descent V sel (500,100)-(500,460)",
          "sib H sel (200,460)-(600,460)",
          "other V (200,460)-(200,498)",
          "other V (600,460)-(600,498)"}},
        {"sibshipRaisedAsStoredBeyondTheDragRange",
         [](F &f) {
             // A stored move counts line widths: 25 * 3 = 75 raises the sibship from 460 to 385.
             // The layout takes the value as stored; the limit of 15 is applied when a drag is
             // worked out.
             f.twoChildren();
             f.couple.setSibLineMove(25);
         },
         {"partner H sel (300,100)-(500,100)",
          "descent V sel (400,100)-(400,385)",
          "sib H sel (200,385)-(600,385)",
          "other V (200,385)-(200,498)",
          "other V (600,385)-(600,498)"}},
        {"separated",
         [](F &f) { f.couple.setPartnershipType(ptSeparated); },
         {"partner H sel (300,100)-(500,100)", "other H (418,64)-(382,136)"}},
        {"divorcedTwoSlashes",
         [](F &f) { f.couple.setPartnershipType(ptDivorced); },
         {"partner H sel (300,100)-(500,100)",
          "other H (436,64)-(400,136)",
          "other H (409,64)-(373,136)"}},
        {"hasSurrogateEndsAtTheChild",
         [](F &f) {
             // The surrogate line runs from the middle of the partner line to the top of the first
             // child and replaces the descent, sibship and child lines. It takes the colour but
             // neither the possible mark nor the number.
             f.twoChildren();
             f.couple.setPartnershipType(ptHasSurrogate);
             f.couple.setIsPossibleRelationship(true);
             f.couple.setLineColour(255);
             f.couple.setRelationshipNum(3);
         },
         {"partner H sel possible c255 #3 (300,100)-(500,100)",
          "surrogate N c255 (400,100)-(200,500)"}},
        {"hasSurrogateWithoutChildren",
         [](F &f) { f.couple.setPartnershipType(ptHasSurrogate); },
         {"partner H sel (300,100)-(500,100)"}},
        {"noIssueBarsWithoutThePossibleMark",
         [](F &f) {
             // A stem drops 25 from the middle of the partner line to two bars reaching 36 to each
             // side, 364 to 436, the second one 18 below the first. The reason text sits on the
             // lower bar. Colour and number pass to all three lines, while the possible mark stays
             // on the partner line.
             f.couple.setNoissue(true);
             f.couple.setNoIssueReason(QStringLiteral("infertile"));
             f.couple.setIsPossibleRelationship(true);
             f.couple.setLineColour(255);
             f.couple.setRelationshipNum(3);
         },
         {"partner H sel possible c255 #3 (300,100)-(500,100)",
          "other H c255 #3 (400,100)-(400,125)",
          "other H c255 #3 (364,125)-(436,125)",
          "other H c255 #3 'infertile' (364,143)-(436,143)"}},
        {"noIssueIgnoredOnceThereAreChildren",
         [](F &f) {
             // The flag is set before the children are added, to show that children override a
             // flag already stored.
             f.couple.setNoissue(true);
             f.twoChildren();
         },
         join({"partner H sel (300,100)-(500,100)"}, below(100))},
        {"possibleColouredNumberedInformal",
         [](F &f) {
             // Informal dots just the partner lines, whereas the possible mark, the colour and the
             // number carry on down to the children.
             f.twoChildren();
             f.couple.setIsPossibleRelationship(true);
             f.couple.setIsInformal(true);
             f.couple.setConsanguineous(true);
             f.couple.setLineColour(255);
             f.couple.setRelationshipNum(3);
         },
         join({"partner H sel dotted possible c255 #3 (300,92)-(500,92)",
               "partner H sel dotted possible c255 #3 (300,108)-(500,108)"},
              below(108, " possible c255 #3"))},
        {"spermDonorFromBothToTheFirstChild",
         [](F &f) {
             // Donor lines run from the bottom of each partner to the top of the first child and
             // stand in for the whole usual set of lines. The mother's line comes first, and only
             // the father's can be selected.
             f.twoChildren();
             f.couple.setPartnershipType(ptSpermDonor);
         },
         {"donor V (600,200)-(200,500)", "donor V sel (200,200)-(200,500)"}},
        {"ovumDonorFromTheMotherOnly",
         [](F &f) {
             f.twoChildren();
             f.couple.setPartnershipType(ptOvumDonor);
         },
         {"donor V (600,200)-(200,500)"}},
        {"surrogateOvumDonorWithTwinsOnlyEndsAtTheFirstTwin",
         [](F &f) {
             // Without a single child the lines go to the first twin itself, at x 300, and not to
             // the point midway between the twins.
             f.couple.addChild(&f.child(300, 1));
             f.couple.addChild(&f.child(500, 1));
             f.couple.setPartnershipType(ptSurrogateOvumDonor);
         },
         {"donor V (600,200)-(300,500)", "donor V sel (200,200)-(300,500)"}},
        {"donorWithoutChildrenIsAnOrdinaryCouple",
         [](F &f) { f.couple.setPartnershipType(ptSurrogate); },
         {"partner H sel (300,100)-(500,100)"}},
        {"noFatherHangsFromTheMotherInLight",
         [](F &f) {
             // With no father there is no partner line, so the descent starts at the mother's
             // bottom, (600,200). The light mark stays on the descent and does not pass to the
             // sibship.
             f.couple.setDad(nullptr);
             f.twoChildren();
         },
         {"descent V sel light (600,200)-(600,460)",
          "sib H sel (200,460)-(600,460)",
          "other V (200,460)-(200,498)",
          "other V (600,460)-(600,498)"}},
        {"hiddenFatherHangsFromTheMother",
         [](F &f) {
             // A father who exists but is hidden also moves the descent to the mother, but without
             // the light mark that a missing father brings.
             f.dad.setVisible(false);
             f.couple.addChild(&f.child(600));
         },
         {"descent V sel (600,200)-(600,460)", "other V (600,460)-(600,498)"}},
        {"hiddenMotherHangsFromTheFather",
         [](F &f) {
             f.mum.setVisible(false);
             f.couple.addChild(&f.child(200));
         },
         {"descent V sel (200,200)-(200,460)", "other V (200,460)-(200,498)"}},
        {"hiddenPartnersLayOutNothing",
         [](F &f) {
             // With both partners hidden no lines are made, not even the sibship line between the
             // visible children.
             f.mum.setVisible(false);
             f.dad.setVisible(false);
             f.twoChildren();
         },
         {}},
        {"unknownParentsMarkTheSibship",
         [](F &f) {
             // The sibship comes first, as there is nothing above it. The added noParent line
             // marks the middle of the sibship with its start point; its end point stays at (0,0).
             // It takes neither the colour nor the number.
             f.couple.setMum(nullptr);
             f.couple.setDad(nullptr);
             f.couple.setLineType(rlNoInfoOnParents);
             f.couple.setLineColour(255);
             f.couple.setRelationshipNum(3);
             f.twoChildren();
         },
         {"sib H sel c255 #3 (200,460)-(600,460)",
          "other V c255 #3 (200,460)-(200,498)",
          "other V c255 #3 (600,460)-(600,498)",
          "other H noParent (400,460)-(0,0)"}},
        {"unknownParentsWithVisiblePartnersDrawNoPartnerLine",
         [](F &f) {
             // This line type suppresses the partner line and the descent even though both
             // partners are visible. The mark follows the raised sibship: 460 - 2 * 3 = 454.
             f.couple.setLineType(rlNoInfoOnParents);
             f.couple.setSibLineMove(2);
             f.twoChildren();
         },
         {"sib H sel (200,454)-(600,454)",
          "other V (200,454)-(200,498)",
          "other V (600,454)-(600,498)",
          "other H noParent (400,454)-(0,0)"}},
        {"unknownParentsOfTwinsOnly",
         [](F &f) {
             // Twins alone need no sibship line. Their lines meet at the midpoint (400,460), and
             // the mark is placed there.
             f.couple.setMum(nullptr);
             f.couple.setDad(nullptr);
             f.couple.setLineType(rlNoInfoOnParents);
             f.couple.addChild(&f.child(300, 1));
             f.couple.addChild(&f.child(500, 1));
         },
         {"other N (400,460)-(300,498)",
          "other N (400,460)-(500,498)",
          "other H noParent (400,460)-(0,0)"}},
        {"adoptedChildDottedAndNearChildOnTheDescent",
         [](F &f) {
             // A child one pixel off the descent is drawn at the descent's x, so the lines join
             // without a one-pixel step. Adoption dots only the adopted child's own line, here the
             // one at 600.
             f.couple.addChild(&f.child(401));
             f.couple.addChild(&f.child(600));
             f.fChildren.back()->setAdoptionStatus(Into_Family);
         },
         {"partner H sel (300,100)-(500,100)",
          "descent V sel (400,100)-(400,460)",
          "sib H sel (400,460)-(600,460)",
          "other V (400,460)-(400,498)",
          "other V dotted (600,460)-(600,498)"}},
        {"identicalTwinsInThePregnancyColour",
         [](F &f) {
             // The twins' lines meet at x 600, midway between 500 and 700, so the sibship ends
             // there and not at the last child. The bar for identical twins joins the middles of
             // both lines: x 550 and 650, y (460 + 498) / 2 = 479. These three lines take the
             // pregnancy's colour and leave out the couple's possible mark and number.
             f.couple.addChild(&f.child(200));
             f.couple.addChild(&f.child(500, 7));
             f.couple.addChild(&f.child(700, 7));
             f.fChildren[1]->setPregnancyType(Identical_Twin);
             f.couple.getMultiplePregnancy(0)->setLineColour(128);
             f.couple.setIsPossibleRelationship(true);
             f.couple.setRelationshipNum(3);
         },
         {"partner H sel possible #3 (300,100)-(500,100)",
          "descent V sel possible #3 (400,100)-(400,460)",
          "sib H sel possible #3 (200,460)-(600,460)",
          "other V possible #3 (200,460)-(200,498)",
          "other N c128 (600,460)-(500,498)",
          "other N c128 (600,460)-(700,498)",
          "other H c128 (550,479)-(650,479)"}},
        {"twinsOfUnknownZygosityAndAnAdoptedTwin",
         [](F &f) {
             // The type is set on the first twin, but the question mark lands on the second twin's
             // line. It combines with the dots of that twin's adoption.
             f.couple.addChild(&f.child(300, 7));
             f.couple.addChild(&f.child(500, 7));
             f.fChildren[0]->setPregnancyType(Twin_Type_Unknown);
             f.fChildren[1]->setAdoptionStatus(Into_Family);
         },
         {"partner H sel (300,100)-(500,100)",
          "descent V sel (400,100)-(400,460)",
          "other N (400,460)-(300,498)",
          "other N dotted twin? (400,460)-(500,498)"}},
        {"dizygousTwinsNoMark",
         [](F &f) {
             f.couple.addChild(&f.child(300, 7));
             f.couple.addChild(&f.child(500, 7));
             f.fChildren[0]->setPregnancyType(Dizygous_Twin);
         },
         {"partner H sel (300,100)-(500,100)",
          "descent V sel (400,100)-(400,460)",
          "other N (400,460)-(300,498)",
          "other N (400,460)-(500,498)"}},
        {"identicalTripletsNoMark",
         [](F &f) {
             // The bar is meant for two, so three children of one pregnancy get none although each
             // is set as identical. The middle child's line is written with slope N even though it
             // is upright.
             for (int x : {300, 400, 500}) {
                 f.couple.addChild(&f.child(x, 7));
                 f.fChildren.back()->setPregnancyType(Identical_Twin);
             }
         },
         {"partner H sel (300,100)-(500,100)",
          "descent V sel (400,100)-(400,460)",
          "other N (400,460)-(300,498)",
          "other N (400,460)-(400,498)",
          "other N (400,460)-(500,498)"}},
        {"checkedSibshipAndTheSibshipHeightFromTheHighestChild",
         [](F &f) {
             // The sibship height follows the highest child, 500 - 40 = 460, while each child line
             // ends 2 above its own child, so the lower one reaches 518. Of all the lines, only
             // the sibship is marked for the crossing check.
             f.couple.addChild(&f.child(200, -1, 520));
             f.couple.addChild(&f.child(600));
             f.couple.setCheckForLineCrossing(true);
         },
         {"partner H sel (300,100)-(500,100)",
          "descent V sel (400,100)-(400,460)",
          "sib H sel cross (200,460)-(600,460)",
          "other V (200,460)-(200,518)",
          "other V (600,460)-(600,498)"}},
    };
    return table;
}

TEST(RelationshipLayout, createLinesLaysOutEachConfiguration)
{
    for (const LayoutCase &c : LayoutTable::cases()) {
        // A new family for each case, so that settings, children and recorded lines from one case
        // cannot affect the next.
        LayoutTable family;
        EXPECT_EQ(family.layOut(c), c.expected) << c.name;
    }
}

TEST_F(RelationshipLines, theDragLimitsAndTheKeptPoints)
{
    twoChildren();
    couple.createLines();
    // Partner, descent, sibship and two child lines, in that order; the indexes below rely on it.
    ASSERT_EQ(couple.numLines(), 5);
    for (int i = 0; i < 3; ++i)
        couple.setLineLimits(i);
    couple.setLineLimits(4); // a child line keeps its limits
    couple.setLineLimits(9); // outside the list: nothing
    const TLine &partner = *couple.getLine(0);
    // The partner line is limited sideways to its own ends, and -1 stands in both vertical limits.
    EXPECT_EQ(
        (std::vector<int>{
            partner.leftLimit(), partner.rightLimit(), partner.topLimit(), partner.bottomLimit()}),
        (std::vector<int>{300, 500, -1, -1}));
    // The descent may slide between the ends of the partner line, 300 to 500, and spans from the
    // partner line at 100 to the sibship at 460.
    const TLine &descent = *couple.getLine(1);
    EXPECT_EQ(
        (std::vector<int>{
            descent.leftLimit(), descent.rightLimit(), descent.topLimit(), descent.bottomLimit()}),
        (std::vector<int>{300, 500, 100, 460}));
    // The highest position is 500 - 180 = 320 and the lowest is the children's top, 500.
    const TLine &sib = *couple.getLine(2);
    EXPECT_EQ(
        (std::vector<int>{sib.leftLimit(), sib.rightLimit(), sib.topLimit(), sib.bottomLimit()}),
        (std::vector<int>{200, 600, 320, 500}));
    // The child line was passed to setLineLimits too, yet its right limit is still 0. An index
    // outside the list gives a null pointer.
    EXPECT_EQ(couple.getLine(4)->rightLimit(), 0);
    EXPECT_EQ(couple.getLine(-1), nullptr);
    EXPECT_EQ(couple.getLine(5), nullptr);

    couple.setLineIDs(8);
    for (int i = 0; i < couple.numLines(); ++i)
        EXPECT_EQ(couple.getLine(i)->relationshipID(), 8);
}

TEST_F(RelationshipLines, aDraggedDescentLineStoresItsOffsetWithinTheCouple)
{
    twoChildren();
    couple.createLines();
    TRecordingCanvas canvas;
    struct Drag
    {
        int dx;
        int expected;
    };
    // The offset is the distance from the middle in thousandths of the half width 100, held within
    // -1000 to 1000. So 25 pixels store 250, and 300 pixels store 1000.
    for (const Drag &d :
         {Drag{100, 1000}, Drag{300, 1000}, Drag{-50, -500}, Drag{-400, -1000}, Drag{25, 250}}) {
        // Back to the middle with fresh lines, so each drag starts at x 400 and the results do not
        // add up.
        couple.setDescentMove(0);
        couple.createLines();
        // The limits go on before the move starts, as a newly laid out line does not have them
        // yet.
        couple.setLineLimits(1);
        TLine &descent = *couple.getLine(1);
        descent.startMove(canvas);
        TPoint delta{d.dx, 0};
        descent.hasMoved(canvas, delta);
        descent.endMove(canvas, delta);
        couple.calculateDescentMove(descent);
        EXPECT_EQ(couple.descentMove(), d.expected) << d.dx;
        // The line is fetched again because working out the move lays the couple out anew.
        // Dividing by 10 turns thousandths of 100 pixels back into pixels.
        EXPECT_EQ(couple.getLine(1)->x0(), 400 + d.expected / 10) << "laid out again";
    }
}

TEST_F(RelationshipLines, aDescentMoveNeedsAPartnerLine)
{
    couple.setDad(nullptr);
    twoChildren();
    couple.createLines();
    // Without a partner line there is no width to measure against, so the stored value has to
    // survive unchanged. With the father missing, the descent is the first line.
    couple.setDescentMove(300);
    TLine &descent = *couple.getLine(0);
    couple.calculateDescentMove(descent);
    EXPECT_EQ(couple.descentMove(), 300);
}

TEST_F(RelationshipLines, aDraggedSibshipLineClampsItsOffsetToFifteen)
{
    twoChildren();
    TRecordingCanvas canvas;
    struct Drag
    {
        int before;
        int dy; // downward, in pixels; a line width is 3
        int expected;
    };
    // The new offset is the old one minus dy / 3, held within -15 to 15. Thus -60 gives 20 and is
    // cut to 15, and -2 is less than one line width and changes nothing. The last case shows that
    // a stored 25 is cut to 15 even when the line has not moved.
    for (const Drag &d : {Drag{0, -30, 10},
                          Drag{0, -60, 15},
                          Drag{10, 30, 0},
                          Drag{0, -2, 0},
                          Drag{-10, 60, -15},
                          Drag{25, 0, 15}}) {
        couple.setSibLineMove(d.before);
        // A free-standing line is enough, since the calculation needs only the height at the start
        // of the move and the present one. The start can therefore be 460 whatever offset was
        // stored before.
        TLine dragged;
        dragged.setY1(460);
        dragged.startMove(canvas);
        dragged.setY1(460 + d.dy);
        couple.calculateSibMove(dragged);
        EXPECT_EQ(couple.sibLineMove(), d.expected) << d.before << " " << d.dy;
        ASSERT_EQ(couple.getLine(2)->lineRelationshipType(), rlSib);
        EXPECT_EQ(couple.getLine(2)->y0(), 460 - 3 * d.expected) << "laid out again";
    }
}

TEST_F(RelationshipLines, setAttributesTakesOnlyItsOwnCouple)
{
    couple.addChild(&child(300, 2));
    couple.addChild(&child(500, 2));
    TFamAttributesList list;
    TSymbol stranger;
    // The father matches but the mother does not, so the couple must ignore the entry. Both
    // partners have to be the same for it to be taken.
    TFamAttributes *other = list.add(&stranger,
                                     &dad,
                                     false,
                                     false,
                                     false,
                                     ptDivorced,
                                     {},
                                     {},
                                     {},
                                     0,
                                     0,
                                     rlAbove,
                                     12,
                                     -1,
                                     255,
                                     false);
    couple.setAttributes(other);
    couple.setAttributes(nullptr);
    EXPECT_EQ(couple.numLines(), 0);
    EXPECT_EQ(couple.PedigreeDBID(), -1);

    // The numbers and texts all differ, so values stored in the wrong field would show up in the
    // checks below.
    TFamAttributes *own = list.add(&mum,
                                   &dad,
                                   true,
                                   true,
                                   true,
                                   ptSeparated,
                                   QStringLiteral("name"),
                                   QStringLiteral("comment"),
                                   QStringLiteral("reason"),
                                   300,
                                   4,
                                   rlBelow,
                                   34,
                                   9,
                                   255,
                                   true);
    own->setKinship(0.125);
    own->setCheckForLineCrossings(true);
    // Taking the attributes also lays the lines out, which is why lines can be read below without
    // a call to createLines.
    couple.setAttributes(own);
    EXPECT_EQ(couple.PedigreeDBID(), 34);
    EXPECT_EQ(couple.partnershipType(), ptSeparated);
    EXPECT_TRUE(couple.Consanguineous());
    EXPECT_TRUE(couple.isInformal());
    EXPECT_TRUE(couple.isPossibleRelationship());
    EXPECT_FALSE(couple.Noissue()); // the couple has children
    EXPECT_EQ(couple.name(), QStringLiteral("name"));
    EXPECT_EQ(couple.Comments(), QStringLiteral("comment"));
    EXPECT_EQ(couple.NoIssueReason(), QStringLiteral("reason"));
    EXPECT_EQ(couple.descentMove(), 300);
    EXPECT_EQ(couple.sibLineMove(), 4);
    EXPECT_EQ(couple.kinshipCoefficient(), 0.125);
    EXPECT_TRUE(couple.checkForLineCrossing());
    EXPECT_EQ(couple.lineType(), rlBelow);
    EXPECT_EQ(couple.LineColour(), 255);
    EXPECT_EQ(couple.PRSChildID(), 9);
    // The twins made before the colour was known take it.
    EXPECT_EQ(couple.getMultiplePregnancy(0)->LineColour(), 255);
    // An empty list would make getLine(3) null, so the test stops here before using it.
    ASSERT_GT(couple.numLines(), 0);
    // Below: two ticks, then the double line and the partner line with its texts.
    EXPECT_EQ(couple.getLine(3)->name(), QStringLiteral("name"));
    EXPECT_EQ(couple.getLine(3)->kinship(), 0.125);
}

// A child whose position cannot be read while the flag is set.
class TFailingSymbol : public TSymbol
{
public:
    // Throws in the middle of a layout, which is how the test below reaches the error path, and
    // also how it notices a layout that should not have happened.
    int pX() const override
    {
        if (fail)
            throw std::runtime_error("no position");
        return TSymbol::pX();
    }
    bool fail = true;
};

TEST_F(RelationshipLines, drawLaysOutOnceMeasuresTheTextsAndSwallowsALayoutError)
{
    TFailingSymbol failing;
    place(failing, 400, 500);
    couple.addChild(&failing);
    couple.setName(QStringLiteral("ab"));
    couple.setComments(QStringLiteral("abcd"));
    TFamAttributes attributes(&mum, &dad);
    TRecordingCanvas canvas;

    // The error must not leave Draw. Nothing is drawn, no half-finished lines remain, and the flag
    // stays false so that the next call tries again.
    couple.Draw(canvas, oScreen, &attributes, false);
    EXPECT_TRUE(canvas.records().empty());
    EXPECT_FALSE(couple.setLines());
    EXPECT_EQ(couple.numLines(), 0);
    EXPECT_EQ(attributes.StrWidth(), 0);

    failing.fail = false;
    // The same call now succeeds. The attributes receive the width of the comment "abcd", the
    // longer of the two texts.
    couple.Draw(canvas, oScreen, &attributes, false);
    EXPECT_TRUE(couple.setLines());
    EXPECT_EQ(attributes.StrWidth(), canvas.textWidth(QStringLiteral("abcd")));
    // Partner, descent and child line; the sibship of one point is dropped.
    EXPECT_EQ(couple.numLines(), 3);
    EXPECT_EQ(canvas.recordsOf(TCanvasOp::LineTo).size(), 3u);

    // Laid out: the next drawing keeps the lines, even in preliminary mode.
    failing.fail = true;
    canvas.clearRecords();
    // With the position failing again, a second layout would lose the lines, so three drawn lines
    // prove that the kept ones were used. Passing no attributes is allowed here.
    couple.Draw(canvas, oScreen, nullptr, true);
    EXPECT_EQ(canvas.recordsOf(TCanvasOp::LineTo).size(), 3u);
}

TEST(FamAttributesSex, theFirstEntryOfThePartnerDecidesTheSwap)
{
    struct Case
    {
        const char *name;
        eSexes mum;
        eSexes dad;
        bool withDad;
        bool swapped;
    };
    // The partners swap when the symbol's sex no longer suits its place or the partner's sex shows
    // the same, but not when both have the same sex. A missing partner also leads to a swap, even
    // for a female symbol.
    for (const Case &c : {Case{"sameSex", male, male, true, false},
                          Case{"unchangedCouple", female, male, true, false},
                          Case{"motherNowMale", male, sexUnknown, true, true},
                          Case{"fatherNowFemale", sexUnknown, female, true, true},
                          Case{"missingPartner", female, male, false, true}}) {
        TSymbol mum;
        TSymbol dad;
        TSymbol later;
        mum.setSex(c.mum);
        dad.setSex(c.dad);
        TFamAttributesList list;
        TFamAttributes *entry =
            list.add(std::make_unique<TFamAttributes>(&mum, c.withDad ? &dad : nullptr));
        // Here the same symbol stands as the father. This entry must stay as it is whatever
        // happens to the first.
        list.add(std::make_unique<TFamAttributes>(&later, &mum)); // later entries do not count
        EXPECT_EQ(list.changeSymbolSex(&mum, c.mum), c.swapped) << c.name;
        // After a swap the two places are exchanged, and a missing father becomes a missing
        // mother.
        EXPECT_EQ(entry->Mum(), c.swapped ? (c.withDad ? &dad : nullptr) : &mum) << c.name;
        EXPECT_EQ(entry->Dad(), c.swapped ? &mum : (c.withDad ? &dad : nullptr)) << c.name;
        EXPECT_EQ(list.getAttributes(1)->Mum(), &later) << c.name;
    }
    TFamAttributesList empty;
    TSymbol nobody;
    // An empty list or a null symbol reports no swap.
    EXPECT_FALSE(empty.changeSymbolSex(&nobody, male));
    EXPECT_FALSE(empty.changeSymbolSex(nullptr, male));
}

TEST(FamAttributesOwnership, deleteRemovesOnlyTheExactCouple)
{
    TSymbol mum;
    TSymbol dad;
    TFamAttributesList list;
    list.add(std::make_unique<TFamAttributes>(&mum, &dad));
    list.add(std::make_unique<TFamAttributes>(&mum, nullptr));
    // Neither call matches an entry: the first has the partners the wrong way round, and the
    // second names no one. Both entries must remain.
    list.Delete(&dad, &mum); // the order counts
    list.Delete(nullptr, nullptr);
    EXPECT_EQ(list.number(), 2);
    // A null partner is matched exactly and does not act as a wildcard, so the entry with the
    // father survives.
    list.Delete(&mum, nullptr);
    ASSERT_EQ(list.number(), 1);
    EXPECT_EQ(list.getAttributes(0)->Dad(), &dad);
    EXPECT_EQ(list.locate(&mum, nullptr), nullptr);
}

} // namespace
