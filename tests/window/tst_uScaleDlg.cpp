/*
 * Tests the scaling dialog alone and under the two windows that open it. A purpose, together with
 * the fitted-to-page flag, picks which of three scales in the shared TViewAttributes the slider
 * shows and changes: screen, print or graph. Moving the slider writes the scale at once and
 * signals a repaint, while "Keep scale" is stored on closing. Closing also posts a message to the
 * owner, so the tests deliver posted events before they look at the message count or at whether
 * the dialog was released.
 */
#include "TWindowFixture.h"
#include "foundation/uAttributes.h"
#include "foundation/uGraphics.h"
#include "model/TRecordingWriter.h"
#include "model/uPedigree.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uPedigreeGraphForm.h"
#include "window/forms/uScaleDlg.h"
#include "window/uStructureUtils.h"
#include "window/uWindowMessages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <string>

namespace {

/** An owner that counts the closing messages the dialog posts to it. */
class TRecordingOwner : public QWidget
{
public:
    int closedMessages = 0;

protected:
    // A posted message arrives here when events are delivered, so the count stays 0 until
    // deliverPosted runs; other custom events are ignored.
    void customEvent(QEvent *event) override
    {
        if (event->type() == TWindowMessage::eventType(kScaleDialogClosedMessage))
            ++closedMessages;
    }
};

/** Counts the dialog's requests to repaint its owner. */
struct TRepaintCount
{
    explicit TRepaintCount(TScaleDlg &dialog)
    {
        // No context object is given, so the counter must live as long as the dialog can still
        // send the signal.
        QObject::connect(&dialog, &TScaleDlg::scaleChanged, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};

/** A key pressed and released on the widget, as the user types it. */
void typeKey(QWidget *widget, int key)
{
    // Sent straight to the widget, so neither focus nor a running event loop is needed.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

/** Delivers posted messages and releases what was released. */
void deliverPosted()
{
    // Two calls in this order: the first lets the owner handle the closing message, which may
    // release the dialog. Outside an event loop that call leaves deferred deletions waiting, so
    // the second asks for them by type.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct TScales
{
    float screen;
    float print;
    float graph;
};

class ScaleDlg : public ::testing::Test
{
protected:
    void setScales(const TScales &scales)
    {
        // The screen scale refuses values outside its limits, so the starting values of the tests
        // lie within them.
        fSettings.setScaling(scales.screen);
        fSettings.setPrintScale(scales.print);
        fSettings.setGraphScale(scales.graph);
    }
    void expectScales(const TScales &scales)
    {
        EXPECT_FLOAT_EQ(fSettings.scaling(), scales.screen);
        EXPECT_FLOAT_EQ(fSettings.printScale(), scales.print);
        EXPECT_FLOAT_EQ(fSettings.graphScale(), scales.graph);
    }

    // In place before a test builds its dialog, which reads and writes the scales here;
    // expectScales looks at the same object.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingOwner fOwner;
};

const char *purposeName(TScaleFor purpose)
{
    switch (purpose) {
    case sfScreen:
        return "screen";
    case sfPreview:
        return "preview";
    case sfMarriageNode:
        return "marriage node";
    }
    return "?";
}

} // namespace

TEST_F(ScaleDlg, isAToolWindowOnTopOfItsOwnerInItsColour)
{
    TScaleDlg dialog(&fOwner);
    EXPECT_EQ(dialog.parentWidget(), &fOwner);
    EXPECT_EQ(dialog.windowType(), Qt::Tool);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), "Set pedigree scaling");
    // The number holds blue in its highest byte and red in its lowest: 11464439 is AE EE F7 in
    // hexadecimal, which the next line expects as red F7, green EE and blue AE.
    EXPECT_EQ(dialog.palette().color(QPalette::Window), toQColor(11464439));
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(0xF7, 0xEE, 0xAE));
    // The slider counts in percent, so it spans scales from 0.05 to 2.00.
    EXPECT_EQ(dialog.ScaleSlider()->minimum(), 5);
    EXPECT_EQ(dialog.ScaleSlider()->maximum(), 200);
    EXPECT_EQ(dialog.ScaleSlider()->singleStep(), 5);
}

// Each purpose shows its own scale rounded to the percent (0.7 is 70, not 69) and changes
// nothing, not even with the flag switched, before the user moves the slider.
TEST_F(ScaleDlg, showsThePurposesScaleAndChangesNothingBeforeAMove)
{
    // Three different values, so the slider tells which scale was read. The fitted flag matters
    // for the preview alone: it shows the print scale, 57, when fitted and the screen scale, 70,
    // when not.
    const TScales start{0.7f, 0.57f, 1.33f};
    struct Case
    {
        TScaleFor purpose;
        bool fitted;
        int slider;
        const char *label;
    };
    const Case cases[] = {
        {sfScreen, false, 70, " 70.0%"},
        {sfScreen, true, 70, " 70.0%"},
        {sfPreview, true, 57, " 57.0%"},
        {sfPreview, false, 70, " 70.0%"},
        {sfMarriageNode, false, 133, "133.0%"},
        {sfMarriageNode, true, 133, "133.0%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(purposeName(c.purpose)) + (c.fitted ? " fitted" : ""));
        setScales(start);
        fSettings.setKeepPrintScale(true);
        TScaleDlg dialog(&fOwner);
        TRepaintCount repaints(dialog);
        dialog.setScaleFor(c.purpose);
        // Setting the opposite first makes the second call a real change, which must neither write
        // a scale nor ask for a repaint.
        dialog.setIsFittedToPage(!c.fitted);
        dialog.setIsFittedToPage(c.fitted);
        dialog.show();
        EXPECT_EQ(dialog.ScaleSlider()->value(), c.slider);
        EXPECT_EQ(dialog.ScaleLabel()->text(), c.label);
        EXPECT_TRUE(dialog.KeepCB()->isChecked());
        EXPECT_EQ(repaints.count(), 0);
        expectScales(start);
        dialog.hide();
    }
}

// Moves around the screen scale's limits (above 0.12, at most 2.01) for every purpose: only
// the purpose's scale changes, the screen scale refusing what lies outside its limits.
TEST_F(ScaleDlg, aMoveSetsThePurposesScaleOnly)
{
    const TScales start{1.0f, 1.0f, 1.0f};
    struct Case
    {
        TScaleFor purpose;
        bool fitted;
        int move;
        TScales after;
        const char *label;
    };
    // A refused move still changes the label and signals once: screen at 12 shows " 12.0%" while
    // the scale stays 1.0, and 13 is the first whole percent taken. The print and graph scales
    // take 5 as 0.05. An unfitted preview writes the screen scale and so meets its limit as well.
    // The label pads the number to five characters.
    const Case cases[] = {
        {sfScreen, false, 5, {1.0f, 1.0f, 1.0f}, "  5.0%"},
        {sfScreen, false, 10, {1.0f, 1.0f, 1.0f}, " 10.0%"},
        {sfScreen, false, 12, {1.0f, 1.0f, 1.0f}, " 12.0%"},
        {sfScreen, false, 13, {0.13f, 1.0f, 1.0f}, " 13.0%"},
        {sfScreen, false, 15, {0.15f, 1.0f, 1.0f}, " 15.0%"},
        {sfScreen, true, 15, {0.15f, 1.0f, 1.0f}, " 15.0%"},
        {sfScreen, false, 200, {2.0f, 1.0f, 1.0f}, "200.0%"},
        {sfPreview, true, 5, {1.0f, 0.05f, 1.0f}, "  5.0%"},
        {sfPreview, true, 200, {1.0f, 2.0f, 1.0f}, "200.0%"},
        {sfPreview, false, 5, {1.0f, 1.0f, 1.0f}, "  5.0%"},
        {sfPreview, false, 15, {0.15f, 1.0f, 1.0f}, " 15.0%"},
        {sfMarriageNode, false, 5, {1.0f, 1.0f, 0.05f}, "  5.0%"},
        {sfMarriageNode, false, 12, {1.0f, 1.0f, 0.12f}, " 12.0%"},
        {sfMarriageNode, true, 200, {1.0f, 1.0f, 2.0f}, "200.0%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(purposeName(c.purpose)) + (c.fitted ? " fitted, " : ", ")
                     + std::to_string(c.move));
        setScales(start);
        TScaleDlg dialog(&fOwner);
        dialog.setScaleFor(c.purpose);
        dialog.setIsFittedToPage(c.fitted);
        dialog.show();
        // Attached after the dialog is shown, so it counts the move alone.
        TRepaintCount repaints(dialog);
        dialog.ScaleSlider()->setValue(c.move);
        EXPECT_EQ(dialog.ScaleLabel()->text(), c.label);
        EXPECT_EQ(repaints.count(), 1);
        expectScales(c.after);
        dialog.hide();
    }
}

TEST_F(ScaleDlg, theFirstMoveAfterShowingCounts)
{
    setScales({1.0f, 1.0f, 1.0f});
    TScaleDlg dialog(&fOwner);
    dialog.setScaleFor(sfScreen);
    dialog.setIsFittedToPage(false);
    dialog.show();
    // One key step is 5, so 100 becomes 95 and the scale 0.95; a dialog that passed over its first
    // change would leave 1.0 here.
    typeKey(dialog.ScaleSlider(), Qt::Key_Left);
    EXPECT_EQ(dialog.ScaleSlider()->value(), 95);
    EXPECT_FLOAT_EQ(fSettings.scaling(), 0.95f);
    EXPECT_EQ(dialog.ScaleLabel()->text(), " 95.0%");
}

// "100%" sets the purpose's scale only: in the fitted preview the print scale.
TEST_F(ScaleDlg, hundredPercentSetsThePurposesScale)
{
    struct Case
    {
        TScaleFor purpose;
        bool fitted;
        TScales after;
    };
    const Case cases[] = {
        {sfScreen, false, {1.0f, 0.5f, 0.5f}},
        {sfPreview, true, {0.5f, 1.0f, 0.5f}},
        {sfPreview, false, {1.0f, 0.5f, 0.5f}},
        {sfMarriageNode, false, {0.5f, 0.5f, 1.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(purposeName(c.purpose)) + (c.fitted ? " fitted" : ""));
        setScales({0.5f, 0.5f, 0.5f});
        TScaleDlg dialog(&fOwner);
        dialog.setScaleFor(c.purpose);
        dialog.setIsFittedToPage(c.fitted);
        dialog.show();
        // Makes sure that the click has something to change; at 100 already, the slider would send
        // no change.
        ASSERT_EQ(dialog.ScaleSlider()->value(), 50);
        TRepaintCount repaints(dialog);
        dialog.Btn100()->click();
        EXPECT_EQ(dialog.ScaleSlider()->value(), 100);
        EXPECT_EQ(dialog.ScaleLabel()->text(), "100.0%");
        EXPECT_EQ(repaints.count(), 1);
        expectScales(c.after);
        dialog.hide();
    }
}

// However it is closed, "Keep scale" is stored and the owner told once.
TEST_F(ScaleDlg, closingStoresKeepScaleAndTellsTheOwnerOnce)
{
    enum TWay { byButton, byEscape, byClose };
    struct Case
    {
        TWay way;
        bool keptBefore;
        bool checked;
    };
    const Case cases[] = {
        {byButton, false, true},
        {byButton, true, false},
        {byEscape, false, true},
        {byClose, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.way)) + (c.checked ? " checked" : " clear"));
        fSettings.setKeepPrintScale(c.keptBefore);
        // The owner is shared by the rounds, so its count starts again.
        fOwner.closedMessages = 0;
        TScaleDlg dialog(&fOwner);
        dialog.setScaleFor(sfPreview);
        dialog.setIsFittedToPage(true);
        dialog.show();
        EXPECT_EQ(dialog.KeepCB()->isChecked(), c.keptBefore);
        dialog.KeepCB()->setChecked(c.checked);
        EXPECT_EQ(fSettings.KeepPrintScale(), c.keptBefore) << "stored only on closing";
        switch (c.way) {
        case byButton:
            dialog.CloseBtn()->click();
            break;
        case byEscape:
            typeKey(&dialog, Qt::Key_Escape);
            break;
        case byClose:
            dialog.close();
            break;
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(fSettings.KeepPrintScale(), c.checked);
        // A second close of the hidden dialog must not post the message again; the count is read
        // after delivery, when a duplicate would have arrived.
        dialog.close();
        deliverPosted();
        EXPECT_EQ(fOwner.closedMessages, 1);
    }
}

namespace {

class ScaleDlgOwners : public WindowFixture
{
protected:
    void SetUp() override
    {
        // Leaves SetUp if the base failed, so that no form is made on a half-prepared fixture.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        makeForm();
    }

    // Members exist before SetUp runs, so these settings are in place when makeForm builds the
    // window.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFreshInstance<TIndRelsList> fRels;
    TRecordingWriter fWriter;
};

} // namespace

TEST_F(ScaleDlgOwners, thePedigreeWindowScalesTheScreenUntil2025ReleasesTheDialog)
{
    fSettings.setScaling(1.0f);
    fSettings.setGraphScale(1.0f);
    fForm->ScaleActionExecute();
    // A QPointer turns null when its object is deleted, which lets the test see the release after
    // deliverPosted.
    QPointer<TScaleDlg> dialog = fForm->scaleDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), fForm.get());
    EXPECT_EQ(dialog->ScaleFor(), sfScreen);
    EXPECT_FALSE(dialog->isFittedToPage());
    EXPECT_TRUE(fForm->NoScaleBarSignal);

    // A second "Scale drawing" brings the same dialog forward.
    fForm->ScaleActionExecute();
    EXPECT_EQ(fForm->scaleDialog(), dialog.data());

    dialog->ScaleSlider()->setValue(15);
    EXPECT_FLOAT_EQ(fSettings.scaling(), 0.15f);
    EXPECT_FLOAT_EQ(fSettings.graphScale(), 1.0f);

    // Closing posts the message to the window, so the release and the cleared NoScaleBarSignal are
    // checked after delivery.
    dialog->CloseBtn()->click();
    deliverPosted();
    EXPECT_FALSE(dialog) << "released on message 2025";
    EXPECT_EQ(fForm->scaleDialog(), nullptr);
    EXPECT_FALSE(fForm->NoScaleBarSignal);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(ScaleDlgOwners, closingThePedigreeWindowClosesTheDialog)
{
    fForm->show();
    fForm->ScaleActionExecute();
    QPointer<TScaleDlg> dialog = fForm->scaleDialog();
    ASSERT_TRUE(dialog);
    fForm->close();
    deliverPosted();
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(fForm->NoScaleBarSignal);
    // The window lives on for the next family: the dialog opens again.
    fForm->ScaleActionExecute();
    EXPECT_NE(fForm->scaleDialog(), nullptr);
}

TEST_F(ScaleDlgOwners, theGraphWindowScalesTheGraphUntil2025ReleasesTheDialog)
{
    fSettings.setScaling(1.0f);
    fSettings.setGraphScale(1.0f);
    // Declared outside the block, so it outlives the graph window that is built on it; its objects
    // are freed after the window is gone.
    TPedigree family;
    {
        TPedigreeGraphForm form(nullptr, family);
        form.ScaleActionExecute();
        QPointer<TScaleDlg> dialog = form.scaleDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->parentWidget(), &form);
        EXPECT_EQ(dialog->ScaleFor(), sfMarriageNode);
        EXPECT_FALSE(dialog->isFittedToPage());
        EXPECT_EQ(dialog->ScaleSlider()->value(), 100);

        // 5 is below the screen scale's limit but is taken for the graph: 0.05, with the screen
        // scale untouched.
        dialog->ScaleSlider()->setValue(5);
        EXPECT_FLOAT_EQ(fSettings.graphScale(), 0.05f);
        EXPECT_FLOAT_EQ(fSettings.scaling(), 1.0f);
        EXPECT_EQ(dialog->ScaleLabel()->text(), "  5.0%");

        dialog->CloseBtn()->click();
        deliverPosted();
        EXPECT_FALSE(dialog) << "released on message 2025";
        EXPECT_EQ(form.scaleDialog(), nullptr);

        // Closing the graph window (Exit, Escape and the title bar all end in reject) closes an
        // open dialog.
        form.ScaleActionExecute();
        // The old pointer went null with the first dialog, so it is set to the new one.
        dialog = form.scaleDialog();
        ASSERT_TRUE(dialog);
        form.reject();
        deliverPosted();
        EXPECT_FALSE(dialog);
    }
    family.FreeObjects();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}
