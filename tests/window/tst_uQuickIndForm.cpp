/*
 * Drives the quick edit form for an individual without a user at the screen. The scripted
 * presenter stands between test and form: answers are queued first, then the form is run modally,
 * and a callback types into the boxes and clicks buttons found by object name. Some tests skip the
 * modal run and call handlers on a form that was only filled. The presenter and the logged-on user
 * are shared by the whole program, so the fixture sets them up before each test and clears them
 * afterwards.
 */
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/TRecordingWriter.h"
#include "model/uModelForms.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uQuickIndForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// A wrong name is reported with the name itself, but the test goes on, because a fatal assertion
// cannot be used in a function that returns a value. Callers use the result at once, so the name
// has to exist in the form with exactly the type W.
template <typename W> W *control(QDialog &form, const char *name)
{
    W *widget = form.findChild<W *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QLineEdit *edit(QDialog &form, const char *name)
{
    return control<QLineEdit>(form, name);
}

QString comboText(QDialog &form, const char *name)
{
    return control<QComboBox>(form, name)->currentText();
}

void click(QDialog &form, const char *name)
{
    control<QPushButton>(form, name)->click();
}

void pressCtrlD(QWidget *widget)
{
    // The event carries the control character 4 as its text, as a real Ctrl+D does. sendEvent()
    // delivers it before returning and needs neither focus nor a visible window, so callers can
    // check the boxes on the next line.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier, QStringLiteral("\x04"));
    QApplication::sendEvent(widget, &press);
}

/** Details editor of the model that remembers the pages it was opened at. */
class TCountingModelForms final : public IModelForms
{
public:
    int showIndividualDataForm(TSymbol &, int tabToShow, bool readOnly) override
    {
        // Recording each call in order lets a test check both the page and how often the editor
        // was opened.
        pages.push_back(tabToShow);
        readOnlyShown = readOnly;
        return mrOk;
    }
    int showDiagnosisDetailsForm(const QString &, TManifestationStatuses &) override
    {
        return mrCancel;
    }
    std::vector<int> pages;
    bool readOnlyShown = false;
};

/**
 * A family of four: Ann and Bob Oak with their daughter Cara and son Dan, neither named yet; Eve
 * (Cara's aunt by her mother) carries the name Ash.
 */
class QuickIndForm : public ::testing::Test
{
protected:
    QuickIndForm()
    {
        scriptedPresenter().reset();
        // Someone who may write: for anyone else every family is read-only.
        TUserRow editor;
        editor.userID = QStringLiteral("tester");
        editor.permissions.include(TUserDetails::kEditor);
        UserDetails().fillFromLogOn(editor);
        // The order of creation matters: the parent links below address Ann as 0 and Bob as 1.
        // Cara and Dan get no last name, which is what makes the form offer them one.
        fAnn = person(female, QStringLiteral("Ann"), QStringLiteral("Oak"));
        fBob = person(male, QStringLiteral("Bob"), QStringLiteral("Oak"));
        fCara = person(female, QStringLiteral("Cara"), QString());
        fDan = person(male, QStringLiteral("Dan"), QString());
        fCara->setMumID(0);
        fCara->setDadID(1);
        fDan->setMumID(0);
        fDan->setDadID(1);
        // A recognisable value in a field the form hides for men, so that a test can tell if
        // saving overwrites it.
        fDan->setMaidenName(QStringLiteral("Kept"));
    }
    ~QuickIndForm() override
    {
        // The individuals are released here, and an empty user row takes away the editor's rights,
        // so that the next test does not inherit them.
        fPedigree.FreeObjects();
        UserDetails().fillFromLogOn(TUserRow{});
        scriptedPresenter().reset();
    }

    TSymbol *person(eSexes sex, const QString &first, const QString &last)
    {
        TSymbol *sym = fPedigree.addSymbol();
        sym->setSex(sex);
        sym->setFirstName(first);
        sym->setLastName(last);
        return sym;
    }

    /**
     * Shows the form on `sym` with `act` as the user, answering the messages told meanwhile;
     * the modal result.
     */
    int run(TSymbol &sym, const std::function<void(TQuickIndForm &)> &act, int messages = 0)
    {
        // Showing the form does not return until it has been answered, so the answer must be
        // queued first. The clicks made by the callback set the dialog's result, which is handed
        // back as the modal result. The cast to a reference throws if some other dialog is shown.
        scriptedPresenter().answerModal([&act](QDialog &dialog) {
            act(dynamic_cast<TQuickIndForm &>(dialog));
            return dialog.result();
        });
        // One answer for each message that the callback is expected to provoke, also queued before
        // the form runs.
        for (int i = 0; i < messages; ++i)
            scriptedPresenter().answerMessage(mrOk);
        return fForm.showQuickIndividual(sym, fPedigree);
    }

    /** Fills the form for `sym` without showing it, for handlers called directly. */
    void fillFor(TSymbol &sym)
    {
        // Individual and pedigree have to be in place before FormShow(), which fills the boxes for
        // them.
        fForm.sym = &sym;
        fForm.basePedigree = &fPedigree;
        fForm.FormShow();
    }

    /** A fresh script answering the number of messages given. */
    static void scriptMessages(int messages)
    {
        // The reset also drops the messages recorded so far, so a later count covers just the
        // current case.
        scriptedPresenter().reset();
        for (int i = 0; i < messages; ++i)
            scriptedPresenter().answerMessage(mrOk);
    }

    // The order of these members matters. They are built from top to bottom, so the settings are
    // installed before the form is constructed, and destroyed in reverse, so the form goes before
    // the pedigree and the settings it works with.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TPedigree fPedigree;
    TQuickIndForm fForm;
    TSymbol *fAnn = nullptr;
    TSymbol *fBob = nullptr;
    TSymbol *fCara = nullptr;
    TSymbol *fDan = nullptr;
};

} // namespace

TEST_F(QuickIndForm, ShowingFillsTheBoxesAndChangesNothing)
{
    // Bob is dead but has no date of death, the state the form has to show as "?".
    fBob->setIndState(Deceased);
    fAnn->setAgeStr(QStringLiteral("c42"));
    fAnn->setIndividualID(QStringLiteral("ID-7"));
    fAnn->setMaidenName(QStringLiteral("Ash"));
    fAnn->AdditionalInfo() = QStringList{QStringLiteral("one"), QStringLiteral("two")};
    fAnn->DOB().setAsString(QStringLiteral("1950"));
    struct Case
    {
        const char *name;
        TSymbol *sym;
        const char *lastName;
        bool maidenShown;
        const char *maidenName;
        const char *death;
    };
    const Case cases[] = {
        {"a woman with her names", fAnn, "Oak", true, "Ash", ""},
        {"a deceased man without a date of death", fBob, "Oak", false, "", "?"},
        {"a nameless daughter is offered her father's name, also as maiden name",
         fCara,
         "Oak",
         true,
         "Oak",
         ""},
        {"a nameless son is offered it without a maiden name", fDan, "Oak", false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the form runs, because an offered name may appear in the boxes but must not
        // stay in the individual after Cancel.
        const QString lastBefore = c.sym->LastName();
        const QString maidenBefore = c.sym->maidenName();
        EXPECT_EQ(
            run(*c.sym,
                [&c](TQuickIndForm &form) {
                    EXPECT_EQ(comboText(form, "LastNameCB"), QLatin1String(c.lastName));
                    // isVisibleTo() asks whether the box would be visible if the form were, so the
                    // check does not depend on the form really being on the screen.
                    EXPECT_EQ(control<QComboBox>(form, "MNCB")->isVisibleTo(&form), c.maidenShown);
                    EXPECT_EQ(control<QLabel>(form, "MNCBLbl")->isVisibleTo(&form), c.maidenShown);
                    if (c.maidenShown) {
                        EXPECT_EQ(comboText(form, "MNCB"), QLatin1String(c.maidenName));
                    }
                    EXPECT_EQ(edit(form, "DODEB")->text(), QLatin1String(c.death));
                    EXPECT_EQ(edit(form, "FNEB")->text(), form.sym->FirstName());
                    click(form, "CancelBtn");
                }),
            mrCancel);
        EXPECT_EQ(c.sym->LastName(), lastBefore) << "Cancel leaves no assigned name behind";
        EXPECT_EQ(c.sym->maidenName(), maidenBefore);
    }
    EXPECT_EQ(fForm.windowTitle(), QStringLiteral("Quick Individual Edit Form"));
    // A second run on Ann covers the remaining boxes, whose values do not vary between the cases
    // above.
    run(*fAnn, [](TQuickIndForm &form) {
        EXPECT_EQ(edit(form, "DOBEB")->text(), form.sym->DOB().AsString());
        EXPECT_EQ(edit(form, "AgeEB")->text(), QStringLiteral("c42"));
        EXPECT_EQ(edit(form, "IDEB")->text(), QStringLiteral("ID-7"));
        EXPECT_EQ(control<QPlainTextEdit>(form, "AddInfo")->toPlainText(),
                  QStringLiteral("one\ntwo"));
        EXPECT_TRUE(control<QComboBox>(form, "LastNameCB")->findText(QStringLiteral("Ash")) >= 0)
            << "the settings' surnames are offered";
        click(form, "CancelBtn");
    });
}

TEST_F(QuickIndForm, OkWritesTheBoxesIntoTheIndividual)
{
    EXPECT_EQ(
        run(*fCara,
            [](TQuickIndForm &form) {
                edit(form, "FNEB")->setText(QStringLiteral("Cara Jo"));
                edit(form, "DOBEB")->setText(QStringLiteral("1970"));
                // Cara is still alive at this point. The question mark says that she died at an
                // unknown time, so it has to change her state while leaving the date itself null
                // and without an error.
                edit(form, "DODEB")->setText(QStringLiteral("?"));
                edit(form, "AgeEB")->setText(QStringLiteral("40s"));
                edit(form, "IDEB")->setText(QStringLiteral("X1"));
                control<QPlainTextEdit>(form, "AddInfo")->setPlainText(QStringLiteral("a\nb"));
                click(form, "OKBtn");
            }),
        mrOk);
    EXPECT_EQ(fCara->FirstName(), QStringLiteral("Cara Jo"));
    EXPECT_EQ(fCara->LastName(), QStringLiteral("Oak")) << "the offered name is taken on OK";
    EXPECT_EQ(fCara->maidenName(), QStringLiteral("Oak"));
    EXPECT_EQ(fCara->IndState(), Deceased) << "a date of death was typed for the living";
    EXPECT_TRUE(fCara->DOD().isNull()) << "\"?\" keeps the date of death unknown";
    EXPECT_FALSE(fCara->DOD().error());
    EXPECT_EQ(fCara->DOB().toQDate().year(), 1970);
    EXPECT_EQ(fCara->ageStr(), QStringLiteral("40s"));
    EXPECT_EQ(fCara->individualID(), QStringLiteral("X1"));
    EXPECT_EQ(fCara->AdditionalInfo(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // The same form on a man next: his maiden name is not taken from the hidden box.
    EXPECT_EQ(run(*fDan, [](TQuickIndForm &form) { click(form, "OKBtn"); }), mrOk);
    // For Cara the offered name went into the maiden name as well; for Dan that box is hidden and
    // his own value must survive OK.
    EXPECT_EQ(fDan->maidenName(), QStringLiteral("Kept"));
    EXPECT_EQ(fDan->IndState(), Alive);

    // A presenter answering OK without the button saves as OK does.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        edit(dialog, "IDEB")->setText(QStringLiteral("Y2"));
        return int(mrOk);
    });
    EXPECT_EQ(fForm.showQuickIndividual(*fBob, fPedigree), mrOk);
    EXPECT_EQ(fBob->individualID(), QStringLiteral("Y2"));
}

TEST_F(QuickIndForm, AnUnreadableDateOrAgeOrAReadOnlyFamilyChangesNothing)
{
    fAnn->DOB().setAsString(QStringLiteral("1950"));
    const QString birthBefore = fAnn->DOB().AsString();
    struct Case
    {
        const char *name;
        const char *box;
        const char *typed;
        bool readOnly;
        const char *message; // title of the message told; null: none
    };
    // Three cases fail on what was typed and are told so; the last is refused because of the
    // family and ends without a message.
    const Case cases[] = {
        {"a date of birth that cannot be read", "DOBEB", "45/45/1950", false, "Error in date"},
        {"a date of death that cannot be read", "DODEB", "1950/99/99/1", false, "Error in date"},
        {"an age that cannot be read, OK by Enter",
         "AgeEB",
         "300",
         false,
         "Editing age at last observation"},
        {"a read-only family", "IDEB", "changed", true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        fPedigree.setIsReadOnlyPedigree(c.readOnly);
        const int result = run(
            *fAnn,
            [&c](TQuickIndForm &form) {
                // A valid change goes along with each bad one, to prove that saving is all or
                // nothing: the first name must stay "Ann" even though only another box is wrong.
                edit(form, "FNEB")->setText(QStringLiteral("Changed"));
                edit(form, c.box)->setText(QLatin1String(c.typed));
                click(form, "OKBtn");
                // After a message the result is still 0, so the callback has to press Cancel to
                // end the run. For the read-only family OK itself already leads to mrCancel.
                if (c.message) {
                    EXPECT_EQ(form.result(), 0) << "the form stays open";
                    // The focus can be demanded only of a form that is visible, which depends on
                    // how the presenter runs it.
                    EXPECT_TRUE(edit(form, c.box)->hasFocus() || !form.isVisible());
                    click(form, "CancelBtn");
                }
            },
            c.message ? 1 : 0);
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(fAnn->FirstName(), QStringLiteral("Ann"));
        EXPECT_EQ(fAnn->DOB().AsString(), birthBefore);
        EXPECT_EQ(fAnn->individualID(), QString());
        // Fatal on a mismatch, since the title is read from the first message below.
        ASSERT_EQ(scriptedPresenter().messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(scriptedPresenter().messages[0].title, QLatin1String(c.message));
        }
    }
    fPedigree.setIsReadOnlyPedigree(false);
}

TEST_F(QuickIndForm, AReaderOrAFamilyOpenElsewhereFindsNoFieldToTypeIn)
{
    struct Case
    {
        const char *name;
        bool reader;
        bool openElsewhere;
        bool editable;
    };
    const Case cases[] = {
        {"an editor", false, false, true},
        {"a reader", true, false, false},
        {"an editor on a family open elsewhere", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new row for each case, so that the user holds exactly one permission and nothing is
        // left from the case before.
        TUserRow user;
        user.userID = QStringLiteral("tester");
        user.permissions.include(c.reader ? TUserDetails::kReader : TUserDetails::kEditor);
        UserDetails().fillFromLogOn(user);
        fPedigree.setIsReadOnlyPedigree(c.openElsewhere);
        // Filled again after user and family have been set, so that FormShow() meets the new
        // rights.
        fillFor(*fAnn);
        // Line edits are locked by making them read-only, which still lets their text be selected.
        // A QComboBox has no such state and is disabled instead, hence the separate loop.
        for (const char *name : {"FNEB", "DOBEB", "DODEB", "AgeEB", "IDEB"})
            EXPECT_EQ(!edit(fForm, name)->isReadOnly(), c.editable) << name;
        for (const char *name : {"LastNameCB", "MNCB"})
            EXPECT_EQ(fForm.findChild<QComboBox *>(QLatin1String(name))->isEnabled(), c.editable)
                << name;
        EXPECT_EQ(!fForm.findChild<QPlainTextEdit *>(QStringLiteral("AddInfo"))->isReadOnly(),
                  c.editable);
    }
    fPedigree.setIsReadOnlyPedigree(false);
}

TEST_F(QuickIndForm, LeavingTheAgeBoxChecksTheAgeUnlessForCancel)
{
    struct Case
    {
        const char *name;
        const char *typed;
        const char *next;
        bool told;
    };
    const Case cases[] = {
        {"a readable age", "c42", "IDEB", false},
        {"an age without a number", "adult", "IDEB", false},
        {"an empty box", "", "IDEB", false},
        {"an unreadable age", "300", "IDEB", true},
        {"an unreadable age, to OK", "-1", "OKBtn", true},
        {"an unreadable age, to Cancel", "300", "CancelBtn", false},
    };
    // One filling serves all the cases, because each of them replaces the text of the age box, the
    // only input that varies besides the next control.
    fillFor(*fAnn);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptMessages(c.told ? 1 : 0);
        edit(fForm, "AgeEB")->setText(QLatin1String(c.typed));
        // The handler is given the control that receives the focus next, and this decides whether
        // the age is checked: "300" is reported on the way to IDEB but passes on the way to
        // CancelBtn.
        fForm.AgeEBExit(fForm.findChild<QWidget *>(QLatin1String(c.next)));
        ASSERT_EQ(scriptedPresenter().messages.size(), c.told ? 1u : 0u);
        if (c.told) {
            const TMessageRequest &told = scriptedPresenter().messages[0];
            EXPECT_EQ(told.title, QStringLiteral("Editing age at last observation"));
            EXPECT_EQ(told.instruction,
                      QStringLiteral("This format of the age is incorrect. Please reenter it."));
            EXPECT_EQ(
                told.content,
                QStringLiteral("It should be something like: 41, c42, 40s, 40+, 40-45, 40-50"));
        }
        // A reported age is cleared from the box. Otherwise the text stays as typed, even the
        // unreadable one left behind for Cancel.
        EXPECT_EQ(edit(fForm, "AgeEB")->text(), c.told ? QString() : QLatin1String(c.typed));
    }
}

TEST_F(QuickIndForm, CtrlDTurnsAnAgeIntoAYear)
{
    // Fixes today's year, on which the first case depends: 2014 - 35 gives 1979.
    TFixedClock clock(QDate(2014, 6, 1));
    struct Case
    {
        const char *name;
        const char *box; // where Ctrl+D is pressed
        const char *birth, *age, *death;
        const char *birthAfter, *deathAfter;
        bool told;
    };
    // With an age in its own box the birth year is the base: 1950 + 42 gives 1992 as year of
    // death, and for the range 40-45 the lower end counts, 1950 + 40 = 1990. In the birth box, 0
    // and 120 are left as typed without a message. An unreadable age is reported and leaves the
    // year of death already entered, 2000, alone.
    const Case cases[] = {
        {"an age in the birth box", "DOBEB", "35", "", "", "1979", "", false},
        {"a birth year and an age", "AgeEB", "1950", "c42", "", "1950", "1992", false},
        {"an age range counts its first years",
         "AgeEB",
         "1950",
         "40-45",
         "",
         "1950",
         "1990",
         false},
        {"no date of birth", "AgeEB", "", "42", "", "", "", false},
        {"an unreadable age", "AgeEB", "1950", "300", "2000", "1950", "2000", true},
        {"an age of 120 in the birth box", "DOBEB", "120", "", "", "120", "", false},
        {"an age of 0 in the birth box", "DOBEB", "0", "", "", "0", "", false},
        {"a date in the birth box", "DOBEB", "1/2/1950", "", "", "1/2/1950", "", false},
    };
    fillFor(*fAnn);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptMessages(c.told ? 1 : 0);
        // All three boxes are set each time, since the form is shared and would otherwise keep the
        // years worked out in the previous case.
        edit(fForm, "DOBEB")->setText(QLatin1String(c.birth));
        edit(fForm, "AgeEB")->setText(QLatin1String(c.age));
        edit(fForm, "DODEB")->setText(QLatin1String(c.death));
        pressCtrlD(edit(fForm, c.box));
        EXPECT_EQ(edit(fForm, "DOBEB")->text(), QLatin1String(c.birthAfter));
        EXPECT_EQ(edit(fForm, "DODEB")->text(), QLatin1String(c.deathAfter));
        EXPECT_EQ(scriptedPresenter().messages.size(), c.told ? 1u : 0u);
    }
}

TEST_F(QuickIndForm, ManifestationSavesThenOpensTheDetailsAtItsSecondPage)
{
    TCountingModelForms details;
    TScopedInstance<IModelForms> detailsInPlace(details);
    fPedigree.selectSymbol(0, false);
    // The button ends the form with mrOk although OK was not pressed, so the typed ID must have
    // reached Ann.
    EXPECT_EQ(run(*fAnn,
                  [](TQuickIndForm &form) {
                      edit(form, "IDEB")->setText(QStringLiteral("M1"));
                      click(form, "ManifestationsBtn");
                  }),
              mrOk);
    EXPECT_EQ(fAnn->individualID(), QStringLiteral("M1"));
    // Pages count from 0, so 1 is the second. Comparing the whole list also proves that the
    // details were opened exactly once.
    EXPECT_EQ(details.pages, std::vector<int>{1});
}

TEST_F(QuickIndForm, QuickEditModeMakesTheFormAndIShowsIt)
{
    TFreshInstance<TIndRelsList> rels;
    // Brings a pedigree of its own, so the individual edited here is none of the fixture's four.
    TPedigreeObject object;
    TSymbol *sym = object.Pedigree().addSymbol();
    sym->setSex(female);
    TQuickIndividualFormMaker maker = quickIndFormMaker();
    int made = 0;
    // Wraps the real maker to count the forms made. It refers to maker and made by reference, so
    // both are declared before it and outlive its installation.
    TQuickIndividualFormMaker counting{[&] {
        ++made;
        return maker.make();
    }};
    TScopedInstance<TQuickIndividualFormMaker> makerInPlace(counting);
    // The mode starts switched off, so the first updateQuickEdit() turns it on and makes the form,
    // and the second turns it off again.
    fSettings.setQuickEdit(false);

    object.updateQuickEdit();
    ASSERT_EQ(made, 1);
    const QDialog *shown[2] = {nullptr, nullptr};
    // Each round stores the address of the dialog it was shown. Equal addresses together with a
    // count of one show that the form is reused and not made anew for each key press.
    for (const QDialog *&dialog : shown) {
        scriptedPresenter().answerModal([&dialog](QDialog &form) {
            dialog = &form;
            edit(form, "FNEB")->setText(QStringLiteral("Fay"));
            click(form, "OKBtn");
            return form.result();
        });
        object.QuickEdit(Qt::Key_I);
    }
    EXPECT_EQ(
        scriptedPresenter().modals,
        (std::vector<QString>{QStringLiteral("TQuickIndForm"), QStringLiteral("TQuickIndForm")}));
    EXPECT_NE(shown[0], nullptr);
    EXPECT_EQ(shown[0], shown[1]) << "one form for the whole mode";
    EXPECT_EQ(sym->FirstName(), QStringLiteral("Fay"));
    // Each OK saves, including the second, which enters the same first name again.
    EXPECT_EQ(fWriter.count(QStringLiteral("saveIndividual")), 2);

    // Switched off: the form is gone, and the stand-in answers Cancel.
    object.updateQuickEdit();
    // Clears the two recorded runs, so that an empty list afterwards means that this key press
    // showed no form.
    scriptedPresenter().reset();
    object.QuickEdit(Qt::Key_I);
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    EXPECT_EQ(made, 1);
    object.FreeObjects();
}

TEST_F(QuickIndForm, TheAgeIsCheckedWhenTheFocusLeavesItsBox)
{
    fillFor(*fAnn);
    fForm.show();
    fForm.activateWindow();
    // Activation comes through the event loop, so pending events must run before it can be tested.
    // Without an active window Qt moves no real keyboard focus and the checks below would mean
    // nothing, hence the skip.
    QApplication::processEvents();
    if (QApplication::activeWindow() != &fForm)
        GTEST_SKIP() << "the platform gives the form no activation";
    QLineEdit *age = edit(fForm, "AgeEB");
    // No answer is queued for the move to Cancel, as no message is expected there.
    scriptMessages(0);
    age->setFocus();
    age->setText(QStringLiteral("300"));
    control<QPushButton>(fForm, "CancelBtn")->setFocus();
    EXPECT_TRUE(scriptedPresenter().messages.empty()) << "nothing is checked on the way to Cancel";
    EXPECT_EQ(age->text(), QStringLiteral("300"));

    // The unreadable age is still in the box, so going back and leaving for another field has to
    // trigger the check that Cancel was spared.
    age->setFocus();
    scriptMessages(1);
    edit(fForm, "IDEB")->setFocus();
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(age->text().isEmpty());
    // The focus is looked at only after pending events have run, so that a return of the focus
    // posted to the event queue counts as well.
    QApplication::processEvents();
    EXPECT_TRUE(age->hasFocus()) << "the box gets the focus back";
    fForm.hide();
}
