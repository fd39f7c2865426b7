/*
 * Drives the options dialog through its named controls and checks what reaches the view
 * attributes, and when. A typical test sets the attributes, shows a fresh dialog on a chosen page,
 * works the controls, presses a button and reads the attributes back. Some settings wait for OK,
 * while others are written by their handler at once and so survive Cancel. Dialogs and messages
 * that the form opens are answered by a scripted presenter, whose answers must be queued before
 * the click that needs them.
 */
#include "TOptionsFormHost.h"
#include "TPrivateSettings.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uUserSymbols.h"
#include "admin/uSymFields.h"
#include "admin/uUserDetails.h"
#include "foundation/forms/uViewDrops.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uUserDataReader.h"
#include "window/forms/uOptionsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDropEvent>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Getter = bool (TViewAttributes::*)() const;
using Setter = void (TViewAttributes::*)(bool);

} // namespace

/** A settings dialog over settings of its own, shown to a user who is or is not an administrator.
 */
class OptionsForm : public ::testing::Test, protected TOptionsFormHost
{
protected:
    // The presenter and the user details are shared by the whole process, so each test starts with
    // an empty script and a copy of the user to put back. The administrator is the default,
    // because page numbers depend on it.
    void SetUp() override
    {
        scriptedPresenter().reset();
        fSavedUser = UserDetails();
        logOn(true);
    }
    // The dialog goes first, while the user it was shown for is still in place. An answer left in
    // the queue means that an expected dialog or message did not appear, so the test fails even if
    // its own checks passed.
    void TearDown() override
    {
        fForm.reset();
        UserDetails() = fSavedUser;
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        scriptedPresenter().reset();
    }
    static void logOn(bool administrator) { logOnAs(administrator); }
    /** A dialog made and shown afresh, on page `tab`. */
    TOptionsForm &show(int tab = 0) { return showOn(s(), tab); }
    // QPushButton::click does nothing on a disabled button, so a test whose button may be disabled
    // has to enable it first.
    void click(const char *name) { find<QPushButton>(name)->click(); }
    /** Ticks or unticks a box as the user does: the click handlers run. */
    void setChecked(const char *name, bool on)
    {
        QCheckBox *box = find<QCheckBox>(name);
        // A click toggles, so it is made only when the state differs. A box already in the wanted
        // state therefore runs no handler.
        if (box->isChecked() != on)
            box->click();
    }
    void type(const char *name, const QString &text)
    {
        QLineEdit *edit = find<QLineEdit>(name);
        edit->setText(text);
        // QLineEdit::setText emits textChanged but not textEdited, which Qt keeps for the user's
        // own edits. Handlers that store while the user types need the signal sent by hand.
        Q_EMIT edit->textEdited(text);
    }
    QString tabCaption() const
    {
        auto *pages = fForm->findChild<QTabWidget *>(QStringLiteral("AttributesPgCtl"));
        return pages->tabText(pages->currentIndex());
    }
    TViewAttributes &s() { return *fPrivate.settings; }

    // Holds the settings that s() hands out, so a test can change them and the dialog opened over
    // them sees the same object.
    TPrivateSettings fPrivate;
};

TEST_F(OptionsForm, eachBoxShowsItsFlagAndOkCopiesItOnlyWhenChanged)
{
    struct Row
    {
        const char *control;
        Getter get;
        Setter set;
    };
    // Each row ties a box to its getter and setter, so a box wired to a neighbouring flag fails
    // under its own name. A new plain flag needs just one more row.
    const Row rows[] = {
        {"FirstNameCB", &TViewAttributes::showFirstName, &TViewAttributes::setShowFirstName},
        {"DODCB", &TViewAttributes::showDOD, &TViewAttributes::setShowDOD},
        {"TestDateCB", &TViewAttributes::ShowTestDate, &TViewAttributes::setShowTestDate},
        {"SuggestPedIDCB", &TViewAttributes::suggestPedID, &TViewAttributes::setSuggestPedID},
        {"ConsultandCCB", &TViewAttributes::ConsultandC, &TViewAttributes::setConsultandC},
        {"AlignedCB",
         &TViewAttributes::SymbolUnitsAligned,
         &TViewAttributes::setSymbolUnitsAligned},
        {"ShowMarkersCB",
         &TViewAttributes::ShowGeneticMarkers,
         &TViewAttributes::setShowGeneticMarkers},
        {"DrawHapBoxCB", &TViewAttributes::DrawHapotypeBox, &TViewAttributes::setDrawHapotypeBox},
        {"PedNameCB", &TViewAttributes::pedName, &TViewAttributes::setPedName},
        {"ReviewReasonCB", &TViewAttributes::pedReviewReason, &TViewAttributes::setPedReviewReason},
        {"MelanomaCB", &TViewAttributes::ShowMelanoma, &TViewAttributes::setShowMelanoma},
        {"ShowUserFieldsCB", &TViewAttributes::showUserFields, &TViewAttributes::setShowUserFields},
        {"PropSpacingCB", &TViewAttributes::PropSpacing, &TViewAttributes::setPropSpacing},
        {"UsePopupCB", &TViewAttributes::UsePopup, &TViewAttributes::setUsePopup},
        {"PopupDatesCB", &TViewAttributes::DOBDOD, &TViewAttributes::setDOBDOD},
        {"UseAssocCB",
         &TViewAttributes::UseSymbolAssociations,
         &TViewAttributes::setUseSymbolAssociations},
        {"IgnoreAnchorsCB", &TViewAttributes::IgnoreAnchors, &TViewAttributes::setIgnoreAnchors},
        {"AlwaysColourCB",
         &TViewAttributes::AlwaysOutputInColour,
         &TViewAttributes::setAlwaysOutputInColour},
        {"CloseMarkersCB",
         &TViewAttributes::haplotypeCloseMrkrs,
         &TViewAttributes::setHaplotypeCloseMrkrs},
        {"AlwaysPDCB", &TViewAttributes::AlwaysShowPD, &TViewAttributes::setAlwaysShowPD},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.control);
        // Both starting values are needed: a box that ignored its flag would still look right for
        // one of them.
        for (const bool stored : {false, true}) {
            // Shown as stored; ticked the other way, OK stores it.
            (s().*row.set)(stored);
            show();
            EXPECT_EQ(find<QCheckBox>(row.control)->isChecked(), stored);
            // QCheckBox::setChecked does not emit clicked, so handlers for the user's clicks stay
            // out of this check and the other boxes are not changed through them.
            find<QCheckBox>(row.control)->setChecked(!stored);
            click("CloseBtn");
            EXPECT_EQ(fForm->result(), int(mrOk));
            EXPECT_EQ((s().*row.get)(), !stored);
            // Left alone, the box does not write back what it showed.
            (s().*row.set)(stored);
            // With stored false, the box shows unticked, the flag is then set to true behind the
            // dialog, and OK must leave it true. A dialog that wrote every box back would return
            // it to false.
            show();
            (s().*row.set)(!stored);
            click("CloseBtn");
            EXPECT_EQ((s().*row.get)(), !stored);
        }
    }
}

// Centred on a window near the screen's right edge, the dialog still opens on the screen.
TEST_F(OptionsForm, opensOnTheScreenWhenItsOwnerIsNearTheEdge)
{
    QWidget owner;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The owner is 200 wide and starts 200 left of the last pixel column, so a dialog wider than
    // that, centred on it, would reach past the right edge unless it is moved.
    owner.setGeometry(area.right() - 200, area.top() + 100, 200, 200);
    owner.show();
    TOptionsForm form(s(), &owner);
    form.show();
    // The frame is measured, not the client area, so the title bar and borders must be on the
    // screen too.
    const QRect placed = form.frameGeometry();
    EXPECT_GE(placed.left(), area.left());
    EXPECT_GE(placed.top(), area.top());
    // A dialog wider than the screen cannot fit; then its left edge must meet the screen's left
    // edge, so that the overflow is on the right.
    if (placed.width() <= area.width())
        EXPECT_LE(placed.right(), area.right());
    else
        EXPECT_EQ(placed.left(), area.left());
    form.close();
}

TEST_F(OptionsForm, drawingControlsAreBitsOfOneSetting)
{
    // The order is the order of the bits: the name at index n belongs to bit n of the mask.
    const char *boxes[] = {"DetectConCB",
                           "KinshipCB",
                           "PartnershipNameCB",
                           "CommentOnScreenCB",
                           "CrossedLinesCB",
                           "NoIssueCB",
                           "RelCommentCB"};
    for (int bit = 0; bit < 7; ++bit) {
        SCOPED_TRACE(boxes[bit]);
        // All seven bits are set except one. For bit 2 the mask is 0x7F without 0x04, that is
        // 0x7B, so just the third box is unticked; ticking it must give 0x7F again without losing
        // the other six.
        s().setDrawingControls(TDrawingControls::fromMask(0x7Fu & ~(1u << bit)));
        show();
        for (int other = 0; other < 7; ++other)
            EXPECT_EQ(find<QCheckBox>(boxes[other])->isChecked(), other != bit);
        find<QCheckBox>(boxes[bit])->setChecked(true);
        click("CloseBtn");
        EXPECT_EQ(s().DrawingControls().mask(), 0x7Fu);
    }
}

TEST_F(OptionsForm, numbersAreShownInTheirUnitsAndStoredBack)
{
    // One setting taken through the dialog: it is stored in its own unit, shown in the spin box's
    // unit, perhaps changed there, and read back in its own unit.
    struct Row
    {
        const char *label;
        std::function<void(TViewAttributes &)> store;
        const char *control;
        int shown;
        int typed; // -1: left alone
        // The scale is a float shown as a percentage, so its readers round with lround; plain
        // truncation could turn a value just under 230 into 229.
        std::function<int(const TViewAttributes &)> read;
        int stored;
    };
    // Radius and separation are shown in tenths of the stored unit, so 250 shows as 25 and typing
    // 12 stores 120. Scale is shown in hundredths, so 0.5 shows as 50. The remaining rows have the
    // same number on both sides.
    const Row rows[] = {
        // A radius of 305 shows 30 and, left alone, stays 305.
        {"radius left alone",
         [](TViewAttributes &v) { v.setHalfSymWidth(305); },
         "SymRadiusSE",
         30,
         -1,
         [](const TViewAttributes &v) { return v.HalfSymWidth(); },
         305},
        {"radius changed",
         [](TViewAttributes &v) { v.setHalfSymWidth(305); },
         "SymRadiusSE",
         30,
         40,
         [](const TViewAttributes &v) { return v.HalfSymWidth(); },
         400},
        {"separation",
         [](TViewAttributes &v) { v.setSeparationUnits(250); },
         "SepUnitsSE",
         25,
         12,
         [](const TViewAttributes &v) { return v.storedSeparationUnits(); },
         120},
        {"scale",
         [](TViewAttributes &v) { v.setScaling(0.5f); },
         "ScalingSE",
         50,
         230,
         [](const TViewAttributes &v) { return int(std::lround(v.scaling() * 100)); },
         230},
        {"scale after a zoom",
         [](TViewAttributes &v) { v.setScaling(0.5f); },
         "ScalingSE",
         50,
         -1,
         [](const TViewAttributes &v) { return int(std::lround(v.scaling() * 100)); },
         50},
        {"symbol lines",
         [](TViewAttributes &v) { v.setSymLineWidth(7); },
         "SymLineSE",
         7,
         12,
         [](const TViewAttributes &v) { return v.storedSymLineWidth(); },
         12},
        {"box lines",
         [](TViewAttributes &v) { v.setBoxLineWidth(3); },
         "BoxLineSE",
         3,
         9,
         [](const TViewAttributes &v) { return v.storedBoxLineWidth(); },
         9},
        {"sibling line",
         [](TViewAttributes &v) { v.setSibLineHt(40); },
         "SibLineSE",
         40,
         55,
         [](const TViewAttributes &v) { return v.storedSibLineHt(); },
         55},
        {"vertical separation",
         [](TViewAttributes &v) { v.setVerticalSeparation(12); },
         "VertSepSE",
         12,
         20,
         [](const TViewAttributes &v) { return v.VerticalSeparation(); },
         20},
        {"horizontal separation",
         [](TViewAttributes &v) { v.setHorizontalSeparation(6); },
         "HorzSepSE",
         6,
         9,
         [](const TViewAttributes &v) { return v.HorizontalSeparation(); },
         9},
        {"generations",
         [](TViewAttributes &v) { v.setGenerationsLimit(3); },
         "GensLimitSE",
         3,
         7,
         [](const TViewAttributes &v) { return v.GenerationsLimit(); },
         7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // With alignment on, changing the radius would move the separation as well, and the rows
        // would no longer be independent.
        s().setSymbolUnitsAligned(false);
        row.store(s());
        show(1);
        EXPECT_EQ(find<QSpinBox>(row.control)->value(), row.shown);
        // Without this step OK finds the box as it was filled. That matters for the radius of 305,
        // which would come back as 300 if the shown 30 were multiplied out again.
        if (row.typed >= 0)
            find<QSpinBox>(row.control)->setValue(row.typed);
        click("CloseBtn");
        EXPECT_EQ(row.read(s()), row.stored);
    }
}

TEST_F(OptionsForm, alignedRadiusAndSeparationFollowEachOther)
{
    // Both start at 300, shown as 30. Setting the radius to 25 moves the separation box to 25
    // while the dialog is open, and OK stores 250 for each.
    s().setSymbolUnitsAligned(true);
    s().setHalfSymWidth(300);
    s().setSeparationUnits(300);
    show(1);
    find<QSpinBox>("SymRadiusSE")->setValue(25);
    EXPECT_EQ(find<QSpinBox>("SepUnitsSE")->value(), 25);
    click("CloseBtn");
    EXPECT_EQ(s().HalfSymWidth(), 250);
    EXPECT_EQ(s().storedSeparationUnits(), 250);

    // Not aligned: the other keeps its value.
    s().setSymbolUnitsAligned(false);
    // The link depends on the alignment setting, so the dialog is made again after it changes. The
    // radius box now shows 25 from the 250 stored above, and stays there when the separation goes
    // to 40.
    show(1);
    find<QSpinBox>("SepUnitsSE")->setValue(40);
    EXPECT_EQ(find<QSpinBox>("SymRadiusSE")->value(), 25);
}

TEST_F(OptionsForm, textsAndListsReachTheSettingsOnOk)
{
    // The values chosen here differ from the ones picked in the dialog below, so each check after
    // OK proves that something was written or deliberately kept.
    s().setPBVertOffset(12);
    s().setPopupMax(5);
    s().setDefaultProbandPos(pLeft);
    s().setMarkerPrintType(mpText);
    s().setDCISTreatment(dtIgnore);
    s().setHealthNumFormat(hnfNone);
    show();
    EXPECT_EQ(find<QLineEdit>("VertOffsetEdit")->text(), QStringLiteral("12"));
    EXPECT_EQ(find<QComboBox>("ProbandPosCB")->currentText(), QStringLiteral("Left"));
    // The two edits treat text that is no number differently: the offset falls to 0, while the
    // popup duration keeps its stored 5.
    find<QLineEdit>("VertOffsetEdit")->setText(QStringLiteral("ten"));
    find<QLineEdit>("PopupMaxEdit")->setText(QStringLiteral("many"));
    find<QLineEdit>("HeadingEdit")->setText(QStringLiteral("Family study"));
    // The enumerators serve as list indexes, so the order of the entries in these two combo boxes
    // must follow the order of their enums.
    find<QComboBox>("ProbandPosCB")->setCurrentIndex(pURight);
    find<QComboBox>("AlleleDisplayCB")->setCurrentIndex(mpBoxed);
    find<QRadioButton>("DCIS2")->setChecked(true);
    find<QRadioButton>("HealthNum3")->setChecked(true);
    click("CloseBtn");
    EXPECT_EQ(s().PBVertOffset(), 0) << "an offset that is no number";
    EXPECT_EQ(s().PopupMax(), 5) << "a duration that is no number changes nothing";
    EXPECT_EQ(s().heading(), QStringLiteral("Family study"));
    EXPECT_EQ(s().defaultProbandPos(), pURight);
    EXPECT_EQ(s().MarkerPrintType(), mpBoxed);
    EXPECT_EQ(s().DCISTreatment(), dtAsBrCa);
    EXPECT_EQ(s().HealthNumFormat(), hnfKennitala);
}

TEST_F(OptionsForm, symbolMeaningsAreBitsAndTheirClicksAreLinked)
{
    // Row 0 of the list is the \"Show all items\" entry, and symbol n stands on row 1 + n. With 26
    // rows there are 25 symbols, the last of them on row 25.
    s().setSymbolsChecked(TSymbolSets{qUR, eCarrier});
    show(3);
    QListWidget *list = find<QListWidget>("SymbolsCLB");
    ASSERT_EQ(list->count(), 26);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Show all items"));
    EXPECT_EQ(list->item(25)->text(), QStringLiteral("Filled symbol - black"));
    EXPECT_EQ(list->item(1 + qUR)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1 + eCarrier)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1 + eQuery)->checkState(), Qt::Unchecked);

    // Ticking row 0 ticks each symbol below it at once, through the list's own change handling and
    // not at OK.
    list->item(0)->setCheckState(Qt::Checked);
    for (int n = 1; n < list->count(); ++n)
        EXPECT_EQ(list->item(n)->checkState(), Qt::Checked) << n;
    list->item(1 + eQuery)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked) << "unticking leaves it";
    // Ticking a single symbol by hand takes the tick off row 0, even though this leaves all the
    // symbols ticked. Unticking one, just above, does not.
    list->item(1 + eQuery)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    list->item(0)->setCheckState(Qt::Checked);
    // Clearing covers the symbol rows and leaves row 0 as it was, so row 0 may be ticked over an
    // empty list.
    click("ClearChecksBtn");
    for (int n = 1; n < list->count(); ++n)
        EXPECT_EQ(list->item(n)->checkState(), Qt::Unchecked) << n;
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked) << "not cleared";
    // After the clearing this is the one symbol ticked, so OK must store a set with just this
    // member and nothing of the meanings stored at the start.
    list->item(1 + eX)->setCheckState(Qt::Checked);
    click("CloseBtn");
    EXPECT_EQ(s().SymbolsChecked(), (TSymbolSets{eX}));
}

TEST_F(OptionsForm, linkedChecks)
{
    show(5);
    // These are unticked first so that the step below has something to change; ConsangCB is the
    // control that must stay unticked.
    for (const char *item : {"PedNumCB", "ReviewReasonCB", "ConsangCB"})
        setChecked(item, false);
    // This goes through a click and not QCheckBox::setChecked, because the link between the boxes
    // is made in the click handlers.
    setChecked("ShowAllCB", true);
    for (const char *item : {"PedNumCB",
                             "PedSizeCB",
                             "PedNameCB",
                             "PedCommentCB",
                             "DatePrintedCB",
                             "DateCreatedCB",
                             "CreatedByCB",
                             "DateUpdatedCB",
                             "UpdatedByCB",
                             "ReviewDateCB",
                             "ReviewByCB",
                             "ReviewReasonCB"})
        EXPECT_TRUE(find<QCheckBox>(item)->isChecked()) << item;
    EXPECT_FALSE(find<QCheckBox>("ConsangCB")->isChecked()) << "not one of the twelve";
    setChecked("ShowAllCB", false);
    EXPECT_TRUE(find<QCheckBox>("PedNumCB")->isChecked()) << "unticking does nothing";

    // All ten are ticked first, so that after RiskInfoCB is unticked the six boxes that follow it
    // can be told from the three that do not.
    for (const char *item : {"RiskInfoCB",
                             "MMRCB",
                             "BRCACB",
                             "ERCB",
                             "PrRCB",
                             "HER2CB",
                             "GradeCB",
                             "MSICB",
                             "OophorectomyCB",
                             "MelanomaCB"})
        setChecked(item, true);
    setChecked("RiskInfoCB", false);
    for (const char *item : {"MMRCB", "BRCACB", "ERCB", "PrRCB", "MSICB", "OophorectomyCB"})
        EXPECT_FALSE(find<QCheckBox>(item)->isChecked()) << item;
    for (const char *item : {"HER2CB", "GradeCB", "MelanomaCB"})
        EXPECT_TRUE(find<QCheckBox>(item)->isChecked()) << item;
}

TEST_F(OptionsForm, marriageLinePositionSkipsTheDefault)
{
    // The radio buttons begin at rlNormal; rlDefault has no row, so a position must be mapped to
    // its button and not used as an index without thought.
    const std::pair<const char *, eRelLinePos> rows[] = {{"RelLine0", rlNormal},
                                                         {"RelLine1", rlAbove},
                                                         {"RelLine2", rlBelow},
                                                         {"RelLine3", rlArcAbove},
                                                         {"RelLine4", rlArcBelow}};
    for (const auto &[radio, value] : rows) {
        SCOPED_TRACE(radio);
        s().setRelLinePosSetting(value);
        show(1);
        EXPECT_TRUE(find<QRadioButton>(radio)->isChecked());
        // The setting is moved off the expected value behind the dialog, so that the final check
        // can be met only by the click on the button.
        s().setRelLinePosSetting(rlDefault);
        // At once, and kept after Cancel.
        find<QRadioButton>(radio == std::string("RelLine0") ? "RelLine4" : "RelLine0")->click();
        // Another button was chosen just before, so this click is a real change of choice. It
        // stores the position at once, which is why the Cancel that follows does not undo it.
        find<QRadioButton>(radio)->click();
        click("BitBtn2");
        EXPECT_EQ(s().RelLinePosSetting(), value);
    }
}

TEST_F(OptionsForm, immediateHandlersSurviveCancelAndBoxesDoNot)
{
    s().setBkColour(clWhite);
    s().setShowFirstName(true);
    // A copy taken before the dialog opens, to compare with the working font after Cancel.
    const TFont working = s().textFont();
    show();
    // The answer is queued before the click because the click opens the colour dialog and returns
    // after it is answered. The function plays the user: it sees the current colour, picks another
    // and accepts.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &colours = dynamic_cast<QColorDialog &>(dialog);
        EXPECT_EQ(colours.currentColor(), QColor(Qt::white));
        colours.setCurrentColor(QColor(0x11, 0x22, 0x33));
        return int(mrOk);
    });
    click("bkColourBtn");
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &fonts = dynamic_cast<QFontDialog &>(dialog);
        QFont font = fonts.currentFont();
        font.setFamily(QStringLiteral("DejaVu Serif"));
        font.setPointSize(14);
        fonts.setCurrentFont(font);
        return int(mrOk);
    });
    click("TextFontBtn");
    EXPECT_EQ(find<QLabel>("TextFontLbl")->width(), 360);
    // The counterpart to the colour and the font: a box waits for OK, so after Cancel the flag
    // must still be true.
    setChecked("FirstNameCB", false);
    click("BitBtn2");
    EXPECT_EQ(fForm->result(), int(mrCancel));
    // TColor keeps red in the lowest byte, so red 0x11, green 0x22 and blue 0x33 make 0x332211.
    EXPECT_EQ(s().bkColour(), TColor(0x332211));
    // The font button writes the stored font at once, size 14 here, while the working font that
    // textFont returns stays equal to the copy taken above.
    EXPECT_EQ(s().originalFont(0).size(), 14);
    EXPECT_EQ(s().textFont(), working) << "the working font follows only OK";
    EXPECT_TRUE(s().showFirstName());

    // A colour dialog closed with Cancel changes nothing.
    show();
    scriptedPresenter().answerModal(mrCancel);
    click("bkColourBtn");
    EXPECT_EQ(s().bkColour(), TColor(0x332211));
}

TEST_F(OptionsForm, fontsAreFilledFromTheStoredFontsAndOkTakesTheChangedOnes)
{
    // Stored and working fonts get different face names, so the checks can tell which of the two
    // filled a sample label and which was replaced at OK.
    s().originalFont(1).Name = QStringLiteral("Stored diseases face");
    s().originalFont(1).setSize(11);
    s().ManifestationsFont().Name = QStringLiteral("Working diseases face");
    s().PopupTextFont().Name = QStringLiteral("Working popup face");
    show(3);
    EXPECT_EQ(find<QLabel>("DiseasesFontLbl")->font().family(),
              QStringLiteral("Stored diseases face"));
    // The font dialog is accepted without a change. That still counts as a choice, so OK copies
    // the stored font over the working diseases font; the popup font, whose button is not pressed,
    // keeps its working face.
    scriptedPresenter().answerModal(mrOk);
    click("DiseasesFontBtn");
    click("CloseBtn");
    EXPECT_EQ(s().ManifestationsFont(), s().originalFont(1));
    EXPECT_EQ(s().PopupTextFont().Name, QStringLiteral("Working popup face"))
        << "an unchanged sample leaves its working font";
}

TEST_F(OptionsForm, resultsOfTheButtons)
{
    struct Row
    {
        const char *button;
        int result;
    };
    // The third button closes the dialog with a result of its own, by which the caller can tell it
    // from OK and Cancel.
    for (const Row &row : {Row{"CloseBtn", mrOk},
                           Row{"BitBtn2", mrCancel},
                           Row{"SetAllLinesBtn", TOptionsForm::kSetAllLinePositions}}) {
        SCOPED_TRACE(row.button);
        show(1);
        click(row.button);
        EXPECT_EQ(fForm->result(), row.result);
    }
    // "Reports..." may be pressed: it shows the search wizard (the library's tests follow it).
    show();
    EXPECT_TRUE(find<QPushButton>("BitBtn3")->isEnabled());
}

TEST_F(OptionsForm, theAnalysesButtonShowsTheirDiseasesReadOnly)
{
    // Every user may look: the button waits for no right.
    logOn(false);
    // The user is changed before the dialog is made, since the pages and controls on offer depend
    // on who is logged on when it is shown.
    show(1);
    scriptedPresenter().answerModal(mrOk);
    click("ViewAnalysisManifBtn");
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TManifestationsAndAnalysesForm")});
}

TEST_F(OptionsForm, usersPageOnlyForAdministrators)
{
    struct Row
    {
        bool administrator;
        int tab;
        int pages;
        const char *shown;
    };
    // Without the Users page the later pages move down by one: index 7 is \"Users\" among 13 pages
    // but \"Encryption\" among 12, and \"Popup info\" goes from 11 to 10. An index below 0 or at
    // the page count or above leaves the first page, \"General\".
    const Row rows[] = {
        {true, 7, 13, "Users"},
        {true, 11, 13, "Popup info"},
        {false, 7, 12, "Encryption"},
        {false, 10, 12, "Popup info"},
        {false, 12, 12, "General"}, // beyond the pages: ignored
        {true, 13, 13, "General"},
        {true, -1, 13, "General"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tab);
        logOn(row.administrator);
        TOptionsForm &form = show(row.tab);
        EXPECT_EQ(form.pageCount(), row.pages);
        EXPECT_EQ(tabCaption(), QLatin1String(row.shown));
        // A second showing of the same dialog removes nothing more.
        form.FormShow();
        EXPECT_EQ(form.pageCount(), row.pages);
        // isHidden tells whether the edit itself was hidden; isVisible would also be false just
        // because its page is not the current one.
        EXPECT_EQ(!find<QLineEdit>("CheckOutEdit")->isHidden(), row.administrator);
    }
}

TEST_F(OptionsForm, checkoutDurationIsStoredAtOnceWithinItsRange)
{
    struct Row
    {
        const char *typed;
        bool told;
        int stored;
        const char *shown;
    };
    // Numbers from 1 to 31 are stored as typed. For 45, 0 or x the user is told, the edit goes
    // back to 7 and the stored 9 stays. An empty edit is accepted in silence and stores nothing,
    // so the user can clear it and type anew.
    const Row rows[] = {
        {"12", false, 12, "12"},
        {"31", false, 31, "31"},
        {"45", true, 9, "7"},
        {"0", true, 9, "7"},
        {"x", true, 9, "7"},
        {"", false, 9, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        // Messages are counted for each row, so those of the row before must go first.
        scriptedPresenter().reset();
        s().setCheckOutDuration(9);
        show();
        if (row.told)
            scriptedPresenter().answerMessage(mrOk);
        // No button is pressed after this: the duration is stored by the edit's own handler while
        // the user types.
        type("CheckOutEdit", QLatin1String(row.typed));
        EXPECT_EQ(s().checkOutDuration(), row.stored) << "putting 7 back stores nothing";
        EXPECT_EQ(find<QLineEdit>("CheckOutEdit")->text(), QLatin1String(row.shown));
        ASSERT_EQ(scriptedPresenter().messages.size(), row.told ? 1u : 0u);
        if (row.told) {
            EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Program attributes"));
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      QStringLiteral("The range for checked out duration is 1 to 31 days"));
        }
    }
}

TEST_F(OptionsForm, headingSetsAreSavedUnderNamesTheFileCanHold)
{
    // A set is a name and an item of three titles joined by semicolons. The second title fills
    // AffectedEdit and the third QueryEdit, so \"N;A;Q\" shows A as the affected title.
    s().setHeadingSets({QStringLiteral("Plain")}, {QStringLiteral("N;A;Q")});
    s().setCurrentHeading(0);
    show(9);
    EXPECT_EQ(find<QComboBox>("HeadingSetCB")->currentText(), QStringLiteral("Plain"));
    EXPECT_EQ(find<QLineEdit>("AffectedEdit")->text(), QStringLiteral("A"));

    // An empty heading: told, nothing added.
    find<QLineEdit>("AffectedEdit")->clear();
    // With a title empty the handler stops before it asks for a name, so only a message is
    // answered here and no input.
    scriptedPresenter().answerMessage(mrCancel);
    click("SaveSetAsBtn");
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Both haplotypes need a title!"));
    EXPECT_EQ(s().HeadingSetNames().size(), 1);

    find<QLineEdit>("AffectedEdit")->setText(QStringLiteral("Aff"));
    // Names that could not be told from the file's own text are refused: those with an equals sign
    // or the heading separator, those starting with a bracket or semicolon, and two names in
    // particular. Upper and lower case differ among these samples.
    for (const QString &refused :
         {QStringLiteral("a=b"),
          QStringLiteral("[x"),
          QStringLiteral(";x"),
          QStringLiteral("heading string"),
          QStringLiteral("Status markers"),
          QStringLiteral("a") + TViewAttributes::kHeadingSeparator + QStringLiteral("b")}) {
        SCOPED_TRACE(refused.toStdString());
        scriptedPresenter().reset();
        // The name is asked for first and judged afterwards, so each round needs an input answer
        // and then a message answer. The list must still hold just \"Plain\".
        scriptedPresenter().answerInput(refused);
        scriptedPresenter().answerMessage(mrOk);
        click("SaveSetAsBtn");
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(s().HeadingSetNames(), QStringList{QStringLiteral("Plain")});
    }

    scriptedPresenter().reset();
    scriptedPresenter().answerInput(QStringLiteral("Family"));
    click("SaveSetAsBtn");
    EXPECT_EQ(s().HeadingSetNames(),
              (QStringList{QStringLiteral("Plain"), QStringLiteral("Family")}));
    // The new item is built from the edits, with \"Aff\" as typed above and N and Q left from the
    // first set. It is appended as the second set and becomes the current one.
    EXPECT_EQ(s().HeadingSetItems()[1], QStringLiteral("N;Aff;Q"));
    EXPECT_EQ(s().CurrentHeading(), 1);
    EXPECT_EQ(find<QComboBox>("HeadingSetCB")->count(), 2);

    // "Save" replaces the chosen set; choosing a set fills the edits.
    find<QComboBox>("HeadingSetCB")->setCurrentIndex(0);
    EXPECT_EQ(find<QLineEdit>("AffectedEdit")->text(), QStringLiteral("A"));
    // Typing here stores nothing by itself; the save button writes the three edits over the chosen
    // set, turning \"N;A;Q\" into \"N;A;?\" and leaving its name.
    find<QLineEdit>("QueryEdit")->setText(QStringLiteral("?"));
    click("SaveSetBtn");
    EXPECT_EQ(s().HeadingSetItems()[0], QStringLiteral("N;A;?"));

    const int before = s().HapStatusNum();
    // This number is stored while typing, like the checkout duration, but text that is no number
    // is passed over without a message.
    type("HapStatusEdit", QStringLiteral("x"));
    EXPECT_EQ(s().HapStatusNum(), before) << "not a number: nothing";
    type("HapStatusEdit", QStringLiteral("5"));
    EXPECT_EQ(s().HapStatusNum(), 5);
}

TEST_F(OptionsForm, passKeyIsMaskedAndStoredAsEightBitText)
{
    s().setPassKey(QStringLiteral("secret"));
    s().setEmailEncrypt(false);
    // For an administrator, page 8 is the encryption page; it has to be the current one for the
    // visibility checks on EmailPanel below.
    show(8);
    QLineEdit *key = find<QLineEdit>("PassKeyEdit");
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_EQ(key->text(), QStringLiteral("secret"));
    setChecked("ShowPassKeyCB", true);
    EXPECT_EQ(key->echoMode(), QLineEdit::Normal);
    // isVisibleTo asks whether the panel would show if the form did, so the answer does not depend
    // on the window being on the screen. The panel follows the Encrypt1 choice at once, before OK.
    EXPECT_FALSE(find("EmailPanel")->isVisibleTo(fForm.get()));
    find<QRadioButton>("Encrypt1")->setChecked(true);
    EXPECT_TRUE(find("EmailPanel")->isVisibleTo(fForm.get()));
    // An accented letter and the euro sign are both beyond ASCII, so the check after OK shows that
    // such a key comes back from the settings unchanged.
    key->setText(QStringLiteral("caf\u00e9 \u20ac"));
    find<QLineEdit>("TargetAddrEdit")->setText(QStringLiteral("clinic@example.org"));
    click("CloseBtn");
    EXPECT_EQ(s().storedPassKey(), QStringLiteral("caf\u00e9 \u20ac"));
    EXPECT_TRUE(s().emailEncrypt());
    EXPECT_EQ(s().TargetAddr(), QStringLiteral("clinic@example.org"));
}

TEST_F(OptionsForm, individualSymbolsAppliesAStyleAndClosesWithCancel)
{
    // The style in force is saved as text, a style \"Symbols\" with a telling heading is stored,
    // and the saved text is applied again. The heading therefore shows later whether that style
    // was applied.
    const QString inForce = s().currentStyleToString();
    s().setHeading(QStringLiteral("Symbols style"));
    ASSERT_TRUE(s().StoreStyle(QStringLiteral("Symbols")));
    ASSERT_TRUE(s().applyStyleText(inForce));

    // The symbols set before the dialog opens, what the scripted user answers and leaves chosen,
    // and whether a style is then applied and the options dialog closed.
    struct Row
    {
        const char *label;
        int before;
        int answer;
        int chosen;
        bool applied;
        bool closed;
    };
    // Accepting counts only if the choice changed. From -1 to 3 applies \"Symbols\" and closes; -1
    // to -1 with OK does neither; and 3 with Cancel does neither, though the value was written.
    // From 3 to -1 closes, but the heading stays.
    const Row rows[] = {
        {"cancelled", -1, mrCancel, 3, false, false},
        {"same symbols", -1, mrOk, -1, false, false},
        {"symbols chosen", -1, mrOk, 3, true, true},
        // No style "Standard" is stored: nothing is applied, and none is made.
        {"standard chosen", 3, mrOk, -1, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // Each row starts again from the same style, since the third row leaves \"Symbols\"
        // applied.
        ASSERT_TRUE(s().applyStyleText(inForce));
        s().setSymbolsToUse(row.before);
        const QStringList styles = s().Styles();
        show(1);
        // This plays the symbols dialog, which writes its choice straight into the settings before
        // it closes. The row is captured by copy, so the queued function does not depend on the
        // loop variable.
        scriptedPresenter().answerModal([this, row](QDialog &) {
            s().setSymbolsToUse(row.chosen);
            return row.answer;
        });
        click("IndividualSymbolsBtn");
        EXPECT_EQ(s().heading() == QStringLiteral("Symbols style"), row.applied);
        // A result of 0 is that of a dialog not yet closed, so the user can go on; the closing
        // cases end with mrCancel although the symbols were accepted.
        EXPECT_EQ(fForm->result(), row.closed ? int(mrCancel) : 0);
        EXPECT_EQ(s().Styles(), styles);
    }
}

TEST_F(OptionsForm, personalListAndDiagnosesOnTheForm)
{
    // A leading tab makes an entry a child of the one above it, so this list gives one top item,
    // Heart, with Valve below it.
    s().personalDiagnoses() = QStringList{QStringLiteral("Heart"), QStringLiteral("\tValve")};
    s().FormManifestations() = QStringList{QStringLiteral("Asthma")};
    show(10);
    QTreeWidget *tree = find<QTreeWidget>("PersonalTree");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Valve"));

    // Typing with nothing chosen: told.
    tree->setCurrentItem(nullptr);
    scriptedPresenter().answerMessage(mrOk);
    type("ItemTextEdit", QStringLiteral("x"));
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);

    tree->setCurrentItem(tree->topLevelItem(0));
    // The new item becomes the current one, so the text typed next names it and not Heart.
    click("NewItemBtn");
    type("ItemTextEdit", QStringLiteral("Lung"));
    tree->setCurrentItem(tree->topLevelItem(1));
    click("NewSubitemBtn");
    type("ItemTextEdit", QStringLiteral("Asthma"));
    // The list follows the tree at each step, without waiting for OK, and the tab marks Asthma as
    // the child of Lung.
    EXPECT_EQ(s().personalDiagnoses(),
              (QStringList{QStringLiteral("Heart"),
                           QStringLiteral("\tValve"),
                           QStringLiteral("Lung"),
                           QStringLiteral("\tAsthma")}));
    tree->setCurrentItem(tree->topLevelItem(0));
    // Deleting a top item takes its children with it, so Valve goes along with Heart.
    click("DeleteItemBtn");
    EXPECT_EQ(s().personalDiagnoses(),
              (QStringList{QStringLiteral("Lung"), QStringLiteral("\tAsthma")}));

    // The diagnoses offered on the individual form: added from the tree once each.
    EXPECT_FALSE(fForm->manifestationsAdded());
    EXPECT_FALSE(find<QPushButton>("AddDiagBtn")->isEnabled());
    QTreeWidget *diseases = find<QTreeWidget>("DiseaseTree");
    // An item constructed with the tree as its parent joins the tree and is owned by it, so
    // nothing here needs deleting.
    new QTreeWidgetItem(diseases, QStringList{QStringLiteral("Asthma")});
    new QTreeWidgetItem(diseases, QStringList{QStringLiteral("Gout")});
    diseases->topLevelItem(0)->setSelected(true);
    diseases->topLevelItem(1)->setSelected(true);
    // The button is enabled by hand, as a click on it would otherwise do nothing. Two diseases are
    // selected, but Asthma is on the list already, so Gout alone is added.
    find<QPushButton>("AddDiagBtn")->setEnabled(true);
    click("AddDiagBtn");
    EXPECT_TRUE(fForm->manifestationsAdded());
    click("CloseBtn");
    EXPECT_EQ(s().FormManifestations(),
              (QStringList{QStringLiteral("Asthma"), QStringLiteral("Gout")}));
}

TEST_F(OptionsForm, diseasesDraggedFromTheTreeJoinTheDiagnosesOnTheFormOnceEach)
{
    s().FormManifestations() = QStringList{QStringLiteral("Asthma")};
    show(10);
    QTreeWidget *diseases = find<QTreeWidget>("DiseaseTree");
    auto *list = find<QListWidget>("FormManifLB");
    new QTreeWidgetItem(diseases, QStringList{QStringLiteral("Asthma")});
    new QTreeWidgetItem(diseases, QStringList{QStringLiteral("Gout")});
    diseases->topLevelItem(0)->setSelected(true);
    diseases->topLevelItem(1)->setSelected(true);

    // The list takes drags from the tree only; the add button may stay disabled meanwhile.
    EXPECT_TRUE(diseases->dragEnabled());
    // The drop handler is attached to the list and looked up from it; takes judges a drag by the
    // view it comes from, and a null source is refused.
    TDropsFromViews *drops = TDropsFromViews::of(*list);
    ASSERT_NE(drops, nullptr);
    EXPECT_FALSE(drops->takes(list));
    EXPECT_FALSE(drops->takes(nullptr)); // a drag from another program
    QMimeData outside;
    outside.setText(QStringLiteral("Gout"));
    // The event goes to the viewport because item views receive their drops there. It has text but
    // no source view, so it must be neither accepted nor counted as an addition.
    QDropEvent foreign(QPointF(5, 5), Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &foreign);
    EXPECT_FALSE(foreign.isAccepted());
    EXPECT_FALSE(fForm->manifestationsAdded());

    EXPECT_FALSE(find<QPushButton>("AddDiagBtn")->isEnabled());
    // A drop from the tree follows the same rule as the button: the selected diseases are added
    // unless they are on the list, so just Gout joins.
    EXPECT_TRUE(drops->dropFrom(diseases));
    EXPECT_TRUE(fForm->manifestationsAdded());
    click("CloseBtn");
    EXPECT_EQ(s().FormManifestations(),
              (QStringList{QStringLiteral("Asthma"), QStringLiteral("Gout")}));
}

namespace {

/** A user database of two tables. */
class TTwoTables final : public IUserDataReader
{
public:
    // The positions skip 4, so a field's position and its row in the list differ: Size is at
    // position 5 but on row 2. Code that mixed the two up would show here.
    QList<TUserTable> findUserTables() override
    {
        return {TUserTable{QStringLiteral("Findings"),
                           {{2, QStringLiteral("Grade")},
                            {3, QStringLiteral("Stage")},
                            {5, QStringLiteral("Size")}}},
                TUserTable{QStringLiteral("Samples"), {{2, QStringLiteral("Tube")}}}};
    }
    QList<QStringList>
    readUserData(int, TPedigree &, const QList<std::pair<QString, TUserFieldSet>> &) override
    {
        // These tests need just the tables' layout, so no data rows are supplied.
        return {};
    }
};

} // namespace

TEST_F(OptionsForm, userTableFieldsAreTickedFromTheirPositionsAndOkRebuildsThem)
{
    TTwoTables reader;
    // The reader has to be in place before findUserTables asks for the tables, and it is declared
    // first so that it outlives this registration.
    const TScopedInstance<IUserDataReader> readerInPlace(reader);
    s().findUserTables();
    // Position 3 is Stage, on row 1 of the first table, which is why that row is ticked when the
    // page opens. Ticking row 2 and unticking row 1 makes OK store the set with position 5.
    s().setUserFields(0, {3});
    s().setUserFields(1, {2});
    show(2);
    auto *tables = find<QTabWidget>("UserTablesPgCtl");
    ASSERT_EQ(tables->count(), 2);
    EXPECT_EQ(tables->tabText(0), QStringLiteral("Findings"));
    auto *findings = qobject_cast<QListWidget *>(tables->widget(0));
    ASSERT_NE(findings, nullptr);
    ASSERT_EQ(findings->count(), 3);
    EXPECT_EQ(findings->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(findings->item(1)->checkState(), Qt::Checked);
    findings->item(2)->setCheckState(Qt::Checked);
    findings->item(1)->setCheckState(Qt::Unchecked);
    // The second table is left alone: its set stays even when changed behind the dialog.
    s().setUserFields(1, {});
    click("CloseBtn");
    EXPECT_EQ(s().userFields(0), (TUserFieldSet{5}));
    EXPECT_EQ(s().userFields(1), TUserFieldSet{});
}

TEST_F(OptionsForm, userSymbolsOpensTheRulesOnTheListedTables)
{
    TTwoTables reader;
    const TScopedInstance<IUserDataReader> readerInPlace(reader);
    s().findUserTables();
    const TFreshInstance<TSymFields> rulesOfUser;
    show(2);
    ASSERT_TRUE(find<QPushButton>("UserSymbolsBtn")->isEnabled());
    QStringList tables;
    // The table names are copied out while the dialog is being answered, when the form is sure to
    // exist. For a dialog of another type the list stays empty and the checks below fail instead
    // of the cast.
    scriptedPresenter().answerModal([&tables](QDialog &dialog) {
        if (auto *form = dynamic_cast<TUserSymbolsForm *>(&dialog))
            tables = form->tables;
        return int(mrOk);
    });
    click("UserSymbolsBtn");
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TUserSymbolsForm")});
    EXPECT_EQ(tables, (QStringList{QStringLiteral("Findings"), QStringLiteral("Samples")}));
}
