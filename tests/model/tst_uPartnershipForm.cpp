/*
 * Drives the partnership form as a user would and checks what it hands back. run() queues a
 * session with the scripted presenter and calls editPartnership, which shows the form modally; the
 * session presses controls found by object name and closes the dialog, and the test then inspects
 * the result code, the attributes and the set of changed kinds. The attributes start from
 * sample(), so expected values such as 120 or red come from there. The answer has to be queued
 * before the dialog opens, because the call does not return until the dialog is closed.
 */
#include "TScriptedPresenter.h"
#include "model/forms/uPartnershipForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A missing or differently typed control is recorded as a failure with its name, but the null
// pointer is still returned, so a caller that uses the result directly needs the control to exist.
template <typename T> T *control(QWidget &form, const char *name)
{
    auto *found = form.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The lookup by QAbstractButton covers radio buttons, check boxes, push and tool buttons alike.
// QAbstractButton::click() emits the same signals as a mouse press and does nothing on a disabled
// button.
void click(QWidget &form, const char *name)
{
    if (auto *button = control<QAbstractButton>(form, name))
        button->click();
}

/** The attributes of a couple as the layout would hand them over. */
TFamAttributes sample()
{
    // The values differ from what the tests later enter, so a change is visible. Colours carry red
    // in the low byte: 0x0000FF is red and 0xFF0000 blue.
    TFamAttributes a;
    a.setFamType(ptSeparated);
    a.setName(QStringLiteral("First marriage"));
    a.setConsanguineous(false);
    a.setInformal(true);
    a.setPossibleRelationship(false);
    a.setNoissue(true);
    a.setNoIssueReason(QStringLiteral("by choice"));
    a.setComments(QStringLiteral("met abroad"));
    a.setDescentMoved(120);
    a.setSibLineMoved(-3);
    a.setKinship(0.0625);
    a.setLineType(rlBelow);
    a.setLineColour(0x0000FF);
    a.setCheckForLineCrossings(false);
    return a;
}

class PartnershipForm : public ::testing::Test
{
protected:
    // The presenter is shared between tests, so it is reset to keep anything queued earlier from
    // answering this one.
    PartnershipForm() { scriptedPresenter().reset(); }
    // QLocale::setDefault works on the whole process; without this a default set by one test would
    // stay in force for the tests after it.
    ~PartnershipForm() override { QLocale::setDefault(fFormerLocale); }

    /** Shows the form on `attributes`; the session acts on it and closes it. */
    int run(TFamAttributes &attributes,
            setRelInfo &changed,
            const std::function<void(TPartnershipForm &)> &session)
    {
        // The session has to close the form itself, by a button or reject(), since the result is
        // read right after it. Copying session into the lambda keeps it valid for however long the
        // presenter holds the answer.
        scriptedPresenter().answerModal([this, session](QDialog &dialog) {
            EXPECT_EQ(&dialog, &fForm);
            session(fForm);
            return dialog.result();
        });
        return fForm.editPartnership(attributes, changed);
    }

    QLocale fFormerLocale;
    TPartnershipForm fForm;
};

TEST_F(PartnershipForm, showsTheAttributesAndOkUntouchedChangesNothing)
{
    TFamAttributes attributes = sample();
    // The set starts with an entry on purpose: it must come back empty, so editPartnership has to
    // replace what the caller passed in and not add to it.
    setRelInfo changed{riComments};
    const int result = run(attributes, changed, [](TPartnershipForm &form) {
        EXPECT_TRUE(control<QRadioButton>(form, "typeSeparated")->isChecked());
        EXPECT_TRUE(control<QRadioButton>(form, "linePosBelow")->isChecked());
        EXPECT_EQ(control<QComboBox>(form, "nameCB")->currentText(), "First marriage");
        EXPECT_TRUE(control<QCheckBox>(form, "informalCB")->isChecked());
        EXPECT_TRUE(control<QCheckBox>(form, "NoissueCB")->isChecked());
        EXPECT_TRUE(control<QLineEdit>(form, "ReasonEB")->isEnabled());
        EXPECT_EQ(control<QSpinBox>(form, "descentSE")->value(), 120);
        EXPECT_EQ(control<QSpinBox>(form, "SibLineSE")->value(), -3);
        EXPECT_EQ(control<QLineEdit>(form, "kinshipEB")->text(), "0.0625");
        EXPECT_TRUE(control<QToolButton>(form, "Swatch16")->isChecked()) << "red";
        click(form, "OKBtn");
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(attributes.famType(), ptSeparated);
    EXPECT_EQ(attributes.Comments(), "met abroad");
    EXPECT_EQ(attributes.LineColour(), TColor(0x0000FF));
    EXPECT_EQ(attributes.kinship(), 0.0625);
}

struct TChangeCase
{
    const char *name;
    std::function<void(TPartnershipForm &)> action;
    setRelInfo recorded;
    std::function<bool(const TFamAttributes &)> kept; // what OK hands back
};

TEST_F(PartnershipForm, eachUserActionRecordsItsKindOfValue)
{
    // An action has to move a control away from sample(): NoissueCB starts checked, so a click
    // clears it, and the descent spin box goes from 120 to -40 or, by its reset button, to 0.
    const TChangeCase cases[] = {
        {"line position",
         [](auto &f) { click(f, "linePosArcAbove"); },
         {riRelType},
         [](const auto &a) { return a.lineType() == rlArcAbove; }},
        {"no issue",
         [](auto &f) { click(f, "NoissueCB"); },
         {riNoIssue},
         [](const auto &a) { return !a.noissue() && a.NoIssueReason() == "by choice"; }},
        {"reason",
         [](auto &f) { control<QLineEdit>(f, "ReasonEB")->setText("infertile"); },
         {riNoIssueReason},
         [](const auto &a) { return a.NoIssueReason() == "infertile"; }},
        {"type",
         [](auto &f) { click(f, "typeDivorced"); },
         {riMarriageType},
         [](const auto &a) { return a.famType() == ptDivorced; }},
        {"informal",
         [](auto &f) { click(f, "informalCB"); },
         {riInformal},
         [](const auto &a) { return !a.informal(); }},
        {"consanguineous",
         [](auto &f) { click(f, "ConsanguineousCB"); },
         {riConsanguineous},
         [](const auto &a) { return a.consanguineous(); }},
        {"descent offset",
         [](auto &f) { control<QSpinBox>(f, "descentSE")->setValue(-40); },
         {riXShift},
         [](const auto &a) { return a.descentMoved() == -40; }},
        {"descent reset",
         [](auto &f) { click(f, "DescentResetBtn"); },
         {riXShift},
         [](const auto &a) { return a.descentMoved() == 0; }},
        {"sibship offset above a drag's limit",
         [](auto &f) { control<QSpinBox>(f, "SibLineSE")->setValue(25); },
         {riYShift},
         [](const auto &a) { return a.sibLineMoved() == 25; }},
        {"sibship reset",
         [](auto &f) { click(f, "SibResetBtn"); },
         {riYShift},
         [](const auto &a) { return a.sibLineMoved() == 0; }},
        {"name",
         [](auto &f) { control<QComboBox>(f, "nameCB")->setEditText("Second"); },
         {riUserMarriageID},
         [](const auto &a) { return a.name() == "Second"; }},
        {"comment",
         [](auto &f) { control<QLineEdit>(f, "CommentEB")->setText("none"); },
         {riComments},
         [](const auto &a) { return a.Comments() == "none"; }},
        {"palette colour",
         [](auto &f) { click(f, "Swatch13"); },
         {riColour},
         [](const auto &a) { return a.LineColour() == TColor(0xFF0000); }}, // blue
        {"automatic colour",
         [](auto &f) { click(f, "AutomaticColour"); },
         {riColour},
         [](const auto &a) { return a.LineColour() == 0; }},
        {"colour reset",
         [](auto &f) { click(f, "ResetColourBtn"); },
         {riColour},
         [](const auto &a) { return a.LineColour() == 0; }},
        {"possible",
         [](auto &f) { click(f, "PossibleCB"); },
         {riPossible},
         [](const auto &a) { return a.PossibleRelationship(); }},
        {"crossing check has no column",
         [](auto &f) { click(f, "CheckCrossingCB"); },
         {},
         [](const auto &a) { return a.checkForLineCrossings(); }},
    };
    // One form serves the whole table. A fresh sample and an empty set per row mean that a control
    // left over from the previous row would show up as an extra entry in changed or as a wrong
    // value.
    for (const TChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        TFamAttributes attributes = sample();
        setRelInfo changed;
        const int result = run(attributes, changed, [&c](TPartnershipForm &form) {
            c.action(form);
            click(form, "OKBtn");
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(changed, c.recorded);
        EXPECT_TRUE(c.kept(attributes));
    }
}

TEST_F(PartnershipForm, unCheckingNoIssueDisablesTheReasonButKeepsIt)
{
    TFamAttributes attributes = sample();
    setRelInfo changed;
    run(attributes, changed, [](TPartnershipForm &form) {
        click(form, "NoissueCB");
        EXPECT_FALSE(control<QLineEdit>(form, "ReasonEB")->isEnabled());
        click(form, "OKBtn");
    });
    EXPECT_FALSE(attributes.noissue());
    EXPECT_EQ(attributes.NoIssueReason(), "by choice");
}

TEST_F(PartnershipForm, cancelAndDeleteLeaveTheAttributesAsTheyWere)
{
    // The null button stands for closing the window by reject(), which gives mrCancel like the
    // Cancel button, while Delete is told apart by mrAbort.
    const struct
    {
        const char *button;
        int result;
    } cases[] = {{"CancelBtn", mrCancel}, {"DeleteBtn", mrAbort}, {nullptr, mrCancel}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button ? c.button : "close box");
        TFamAttributes attributes = sample();
        setRelInfo changed;
        const int result = run(attributes, changed, [&c](TPartnershipForm &form) {
            click(form, "typeDivorced");
            click(form, "linePosAbove");
            click(form, "Swatch13");
            control<QLineEdit>(form, "CommentEB")->setText("changed");
            if (c.button)
                click(form, c.button);
            else
                form.reject();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_EQ(attributes.famType(), ptSeparated);
        EXPECT_EQ(attributes.lineType(), rlBelow);
        EXPECT_EQ(attributes.LineColour(), TColor(0x0000FF));
        EXPECT_EQ(attributes.Comments(), "met abroad");
    }
}

TEST_F(PartnershipForm, aValueTheGroupsCannotShowIsKeptUnlessTheUserPicksOne)
{
    const struct
    {
        const char *name;
        const char *pick; // nullptr: the user picks nothing
        ePartnershipTypes type;
        eRelLinePos line;
    } cases[] = {{"kept", nullptr, ptSurrogate, rlNoInfoOnParents},
                 {"type picked", "typeNormal", ptNormal, rlNoInfoOnParents},
                 {"line picked", "linePosDefault", ptSurrogate, rlDefault}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFamAttributes attributes = sample();
        // Neither ptSurrogate nor rlNoInfoOnParents has a radio button, so both groups start with
        // nothing checked. OK must then leave the value alone rather than take a default from an
        // empty group.
        attributes.setFamType(ptSurrogate);
        attributes.setLineType(rlNoInfoOnParents);
        setRelInfo changed;
        run(attributes, changed, [&c](TPartnershipForm &form) {
            for (const char *item : {"typeNormal",
                                     "typeSeparated",
                                     "typeDivorced",
                                     "linePosBetween",
                                     "linePosAbove",
                                     "linePosBelow",
                                     "linePosDefault",
                                     "linePosArcAbove",
                                     "linePosArcBelow"})
                EXPECT_FALSE(control<QRadioButton>(form, item)->isChecked()) << item;
            // A pick in one group leaves the other group's value as it was: linePosDefault gives
            // rlDefault while the type stays ptSurrogate.
            if (c.pick)
                click(form, c.pick);
            click(form, "OKBtn");
        });
        EXPECT_EQ(attributes.famType(), c.type);
        EXPECT_EQ(attributes.lineType(), c.line);
    }
}

TEST_F(PartnershipForm, theKinshipIsWrittenAndReadWithAPointInEveryLocale)
{
    // OK reads the kinship back from its text, so an untouched 0.00390625, shown as 0.003906, is
    // kept as 0.003906. Zero is written with a decimal, 0.0.
    const struct
    {
        double kinship;
        const char *shown;
        double kept;
    } cases[] = {{0.00390625, "0.003906", 0.003906},
                 {0.0625, "0.0625", 0.0625},
                 {0.25, "0.25", 0.25},
                 {0, "0.0", 0}};
    // German writes a decimal comma, so text made by the default locale would be 0,0625 there; the
    // C locale is the counterpart with a point.
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        QLocale::setDefault(locale);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.shown);
            TFamAttributes attributes = sample();
            attributes.setKinship(c.kinship);
            setRelInfo changed;
            run(attributes, changed, [&c](TPartnershipForm &form) {
                EXPECT_EQ(control<QLineEdit>(form, "kinshipEB")->text(),
                          QString::fromLatin1(c.shown));
                click(form, "OKBtn");
            });
            EXPECT_DOUBLE_EQ(attributes.kinship(), c.kept);
        }
    }
}

TEST_F(PartnershipForm, moreColorsAsksTheColourDialogThroughThePresenter)
{
    const struct
    {
        const char *name;
        bool accept;
        // The chosen colour is red 0x12, green 0x34, blue 0x56, which with red in the low byte is
        // 0x563412; a cancelled dialog leaves the red of the sample.
        TColor colour;
        setRelInfo recorded;
    } cases[] = {{"a colour chosen", true, 0x563412, {riColour}},
                 {"the dialog cancelled", false, 0x0000FF, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFamAttributes attributes = sample();
        setRelInfo changed;
        run(attributes, changed, [&c](TPartnershipForm &form) {
            // This second answer is queued while the form's own session is running, and before the
            // click that opens the colour dialog, because that click needs it at once.
            scriptedPresenter().answerModal([&c](QDialog &dialog) {
                auto *colours = qobject_cast<QColorDialog *>(&dialog);
                EXPECT_NE(colours, nullptr);
                if (colours)
                    colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
                // The colour is set in both rows, so the cancelled one shows that the return code
                // decides and not the dialog's current colour.
                return c.accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
            click(form, "MoreColors");
            click(form, "OKBtn");
        });
        EXPECT_EQ(attributes.LineColour(), c.colour);
        EXPECT_EQ(changed, c.recorded);
    }
}

} // namespace
