/*
 * Checks the additional quick edit form: what it shows for a stored individual, how the health
 * number's input mask follows the chosen format, and what OK or Cancel leaves in the individual.
 * TFields carries the values in and out: a test applies one to the symbol, drives the form, then
 * compares a fresh snapshot with the expected one. Most editing goes through the fixture's run,
 * where the scripted presenter hands the dialog to a callback playing the user. Settings and
 * presenter are shared state that the fixture sets up for each test.
 */
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uEnumerations.h"
#include "foundation/uPresenter.h"
#include "model/uSymbols.h"
#include "window/forms/uAdditionEditForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <ostream>

namespace {

void press(QWidget &widget, int key, const QString &text = QString())
{
    // sendEvent delivers the key at once to this widget, so neither focus nor a running event loop
    // is needed.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&widget, &event);
}

/** Clears the health number's box and types `text` into it as a user would. */
void typeNumber(TAdditionEditForm &form, const QString &text)
{
    QLineEdit &box = *form.NHSEB();
    box.selectAll();
    press(box, Qt::Key_Delete);
    // The cursor must start at the mask's first position, so that the digits fill it from the left
    // and the separators fall between them.
    box.home(false);
    // A digit 7 becomes Qt::Key_0 + 7, and a letter uses its upper case code as Qt's key codes do;
    // the event's text keeps the case typed.
    for (const QChar c : text)
        press(box, c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode()), c);
}

void chooseFormat(TAdditionEditForm &form, eHealthNumFormats format)
{
    form.FormatRG()->button(format)->click();
}

void clickOK(TAdditionEditForm &form)
{
    // The button is found by object name, so renaming it in the form breaks this helper.
    form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
}

/** What OK may change in an individual, for comparison. */
struct TFields
{
    eSexes sex = male;
    int numInd = 1;
    QString healthNum;
    eHealthNumFormats format = hnfNone;
    bool verified = false;
    eAdoptionStatus adoption = Not_Adopted;

    static TFields of(const TSymbol &sym)
    {
        // Aggregate initialisation goes by position, so this order must match the declaration of
        // the fields.
        return {sym.sex(),
                sym.numIndsRepresented(),
                sym.healthNum(),
                sym.HealthNumFormat(),
                sym.healthNumVerified(),
                sym.AdoptionStatus()};
    }
    void applyTo(TSymbol &sym) const
    {
        sym.setSex(sex);
        sym.setNumIndsRepresented(numInd);
        sym.setHealthNumFormat(format);
        sym.setHealthNum(healthNum);
        sym.setHealthNumVerified(verified);
        sym.setAdoptionStatus(adoption);
    }
    // A field added later is compared without further work, but of, applyTo and PrintTo have to be
    // extended by hand.
    bool operator==(const TFields &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TFields
// to be used in failure messages.
void PrintTo(const TFields &f, std::ostream *os)
{
    *os << "{sex " << int(f.sex) << ", numInd " << f.numInd << ", \"" << f.healthNum.toStdString()
        << "\", format " << int(f.format) << ", verified " << f.verified << ", adoption "
        << int(f.adoption) << "}";
}

} // namespace

class AdditionEditForm : public ::testing::Test
{
protected:
    AdditionEditForm()
    {
        scriptedPresenter().reset();
        // An individual stored without a format therefore opens under the NHS mask unless a test
        // changes this setting.
        fSettings.setHealthNumFormat(hnfNHS);
    }
    ~AdditionEditForm() override
    {
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << "scripted answers left unused";
        scriptedPresenter().reset();
    }

    /** Shows the form on the individual as the window does, `act` being the user. */
    int run(bool readOnly, const std::function<void(TAdditionEditForm &)> &act)
    {
        // The answer has to be queued before the form is shown. The callback's clicks set the
        // dialog's result, which is passed on as the presenter's answer, so OK and Cancel are told
        // apart by the button pressed.
        scriptedPresenter().answerModal([&act](QDialog &dialog) {
            act(dynamic_cast<TAdditionEditForm &>(dialog));
            return dialog.result();
        });
        return TWindowAdditionEditForm().showAdditionalEdit(fSym, readOnly);
    }

    TViewAttributes fSettings{nullptr};
    // Declared after fSettings so that it is destroyed first, while the settings it refers to
    // still exist.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TSymbol fSym;
};

TEST_F(AdditionEditForm, ShowingFillsTheBoxesAndTakesTheFormatsMask)
{
    struct Case
    {
        const char *name;
        TFields stored;
        eHealthNumFormats settingsFormat;
        eHealthNumFormats shownFormat;
        QString mask;
        QString shownNumber;
        int shownNumInd;
    };
    // The mask supplies the separators: 1234567890 under the settings' hnfKennitala shows as
    // 123456-7890. An empty number under the NHS mask reads back as two spaces, because QLineEdit
    // drops the blanks but keeps the mask's literals. A stored count of -1 lies below the box's
    // minimum and shows as 1.
    const Case cases[] = {
        {"own format kept over the settings'",
         {female, 3, QStringLiteral("123-45-6789"), hnfSocialSecurity, true, Into_Family},
         hnfNHS,
         hnfSocialSecurity,
         QStringLiteral("999-99-9999;_"),
         QStringLiteral("123-45-6789"),
         3},
        {"unformatted opens with the settings' format",
         {sexAmbiguous, 20, QStringLiteral("1234567890"), hnfNone, false, Possibly_Into_Family},
         hnfKennitala,
         hnfKennitala,
         QStringLiteral("999999-9999;_"),
         QStringLiteral("123456-7890"),
         20},
        {"unformatted under unformatted settings: thirty letters or digits",
         {sexUnknown, 1, QStringLiteral("AB12"), hnfNone, false, Out_Of_Family},
         hnfNone,
         hnfNone,
         QString(30, QLatin1Char('n')), // a blank of " " is the mask's own
         QStringLiteral("AB12"),
         1},
        {"a number represented of \"n\" shows the least",
         {male, -1, QString(), hnfNHS, false, Not_Adopted},
         hnfNone,
         hnfNHS,
         QStringLiteral("999 999 9999;_"),
         QStringLiteral("  "),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fSettings.setHealthNumFormat(c.settingsFormat);
        c.stored.applyTo(fSym);
        TAdditionEditForm form;
        form.sym = &fSym;
        form.FormShow();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Additional QuickEdit Form"));
        EXPECT_EQ(form.FormatRG()->checkedId(), c.shownFormat);
        EXPECT_EQ(form.NHSEB()->inputMask(), c.mask);
        EXPECT_EQ(form.NHSEB()->text(), c.shownNumber);
        EXPECT_EQ(form.SexRG()->checkedId(), c.stored.sex);
        EXPECT_EQ(form.NumIndEB()->value(), c.shownNumInd);
        EXPECT_EQ(form.NumIndEB()->minimum(), 1);
        EXPECT_EQ(form.NumIndEB()->maximum(), 70);
        // The enumeration's value serves as the index, so the items must stay in the order of
        // eAdoptionStatus.
        EXPECT_EQ(form.AdoptionCB()->currentIndex(), c.stored.adoption);
        EXPECT_EQ(form.VerifiedCB()->isChecked(), c.stored.verified);
    }
}

TEST_F(AdditionEditForm, ChoosingAFormatSetsItsMask)
{
    TAdditionEditForm form;
    form.sym = &fSym;
    form.FormShow();
    const struct
    {
        eHealthNumFormats format;
        const char *mask;
    } cases[] = {{hnfSocialSecurity, "999-99-9999;_"},
                 {hnfKennitala, "999999-9999;_"},
                 {hnfNone, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
                 {hnfNHS, "999 999 9999;_"}};
    for (const auto &c : cases) {
        chooseFormat(form, c.format);
        EXPECT_EQ(form.NHSEB()->inputMask(), QLatin1String(c.mask)) << int(c.format);
    }
}

TEST_F(AdditionEditForm, OkWritesWhatTheUserChanged)
{
    // The letters cannot fit the digits-only NHS mask the form opens with, so this number would be
    // lost if OK wrote back an untouched box.
    const TFields stored{male, 1, QStringLiteral("AB12cd"), hnfNone, false, Not_Adopted};
    struct Case
    {
        const char *name;
        TFields stored;
        std::function<void(TAdditionEditForm &)> act;
        int result;
        TFields expected;
    };
    const Case cases[] = {
        {"untouched: an unformatted number keeps its letters under the settings' mask",
         stored,
         [](TAdditionEditForm &f) { clickOK(f); },
         mrOk,
         stored},
        {"a number typed takes the format shown",
         stored,
         [](TAdditionEditForm &f) {
             typeNumber(f, QStringLiteral("1234567890"));
             clickOK(f);
         },
         mrOk,
         {male, 1, QStringLiteral("123 456 7890"), hnfNHS, false, Not_Adopted}},
        {"a box emptied saves no number, not the mask's literals",
         {male, 1, QStringLiteral("123 456 7890"), hnfNHS, true, Not_Adopted},
         [](TAdditionEditForm &f) {
             // The emptied box still holds the mask's two spaces, and these must not be saved as a
             // number; the verified mark stays as it was.
             typeNumber(f, QString());
             clickOK(f);
         },
         mrOk,
         {male, 1, QString(), hnfNHS, true, Not_Adopted}},
        {"a format chosen is written with the box",
         stored,
         [](TAdditionEditForm &f) {
             // The format comes first because its mask places the separators: 123456789 is then
             // stored as 123-45-6789.
             chooseFormat(f, hnfSocialSecurity);
             typeNumber(f, QStringLiteral("123456789"));
             clickOK(f);
         },
         mrOk,
         {male, 1, QStringLiteral("123-45-6789"), hnfSocialSecurity, false, Not_Adopted}},
        {"a format chosen over an empty box writes no number",
         {male, 1, QString(), hnfNone, false, Not_Adopted},
         [](TAdditionEditForm &f) {
             chooseFormat(f, hnfKennitala);
             clickOK(f);
         },
         mrOk,
         {male, 1, QString(), hnfKennitala, false, Not_Adopted}},
        {"unformatted: blanks only save no number",
         {male, 1, QString(), hnfNone, false, Not_Adopted},
         [](TAdditionEditForm &f) {
             chooseFormat(f, hnfNone);
             typeNumber(f, QStringLiteral("   "));
             clickOK(f);
         },
         mrOk,
         {male, 1, QString(), hnfNone, false, Not_Adopted}},
        {"sex, number represented, verified and adoption by their items",
         stored,
         [](TAdditionEditForm &f) {
             f.SexRG()->button(sexAmbiguous)->click();
             f.NumIndEB()->setValue(20);
             f.VerifiedCB()->click();
             f.AdoptionCB()->setCurrentIndex(Possibly_Into_Family);
             clickOK(f);
         },
         mrOk,
         {sexAmbiguous, 20, QStringLiteral("AB12cd"), hnfNone, true, Possibly_Into_Family}},
        {"a number represented of \"?\" stays unless changed",
         {female, -2, QString(), hnfNHS, false, Out_Of_Family},
         [](TAdditionEditForm &f) { clickOK(f); },
         mrOk,
         {female, -2, QString(), hnfNHS, false, Out_Of_Family}},
        {"Cancel changes nothing",
         stored,
         [](TAdditionEditForm &f) {
             f.SexRG()->button(female)->click();
             typeNumber(f, QStringLiteral("1234567890"));
             f.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
         },
         mrCancel,
         stored},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.stored.applyTo(fSym);
        EXPECT_EQ(run(false, c.act), c.result);
        EXPECT_EQ(TFields::of(fSym), c.expected);
    }
    // Each case must have presented exactly one dialog.
    EXPECT_EQ(scriptedPresenter().modals.size(), std::size(cases));
}

TEST_F(AdditionEditForm, AReadOnlyFamilyIsShownAndOkChangesNothing)
{
    const TFields stored{female, 2, QStringLiteral("123 456 7890"), hnfNHS, true, Into_Family};
    stored.applyTo(fSym);
    // Starts true so that the check below fails if the callback never runs.
    bool editable = true;
    EXPECT_EQ(run(true,
                  [&editable](TAdditionEditForm &f) {
                      editable = f.NHSEB()->isEnabled() || f.NumIndEB()->isEnabled()
                                 || f.SexRG()->button(male)->isEnabled();
                      // setChecked and setValue take effect even on disabled widgets, where click
                      // would do nothing. The boxes thus differ from the individual when OK is
                      // pressed, and nothing of it may be written.
                      f.SexRG()->button(male)->setChecked(true);
                      f.NumIndEB()->setValue(5);
                      clickOK(f);
                  }),
              mrOk);
    EXPECT_FALSE(editable);
    EXPECT_EQ(TFields::of(fSym), stored);
}

TEST_F(AdditionEditForm, APresenterAnsweringOkForTheFormAppliesIt)
{
    fSym.setSex(male);
    // No button is clicked here: the returned mrOk alone must make the form write its values to
    // the individual.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        dynamic_cast<TAdditionEditForm &>(dialog).SexRG()->button(female)->setChecked(true);
        return int(mrOk);
    });
    EXPECT_EQ(TWindowAdditionEditForm().showAdditionalEdit(fSym, false), mrOk);
    EXPECT_EQ(fSym.sex(), female);
}
