/*
 * Tests the risk page of the individual data form at two levels. The first fixture keeps one woman
 * in memory with a recording writer, so tests can compare the form's change mask, the record after
 * closing and the fields passed to saveIndDetail. The second uses a stored family and reads the
 * risk table back. The scripted handler must be set before the form is shown, because showing the
 * form runs it.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "TStoredFamilyForm.h"
#include "dataentry/forms/uIndDataForm.h"
#include "foundation/uAttributes.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A missing widget is reported by name here, before the null pointer goes back to the caller.
template <typename W = QWidget> W *child(QWidget &form, const char *name)
{
    W *found = form.findChild<W *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// One stored individual in memory, edited on the page "Info for risks".
class RiskInfoOnTheForm : public ::testing::Test
{
protected:
    // ER and the ethnicity get known values so that a test can tell a kept value from an
    // overwritten one. The writer is cleared last, which drops any calls recorded during the
    // setup.
    RiskInfoOnTheForm()
    {
        scriptedPresenter().reset();
        fWoman = fPedigree.addSymbol();
        fWoman->setSex(female);
        fWoman->setDBID(PedigreeDB, QStringLiteral("7"));
        fWoman->setEthnicity(4);
        fWoman->RiskInfoRec().setER(mvPositive);
        fForm.basePedigree = &fPedigree;
        fWriter.clear();
    }
    ~RiskInfoOnTheForm() override { scriptedPresenter().reset(); }

    /** Shows the form on the risk page, acts, then ends by OK (true) or Cancel. */
    void edit(const std::function<void(TIndDataForm &)> &act, bool ok = true)
    {
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            // The dialog handed over is fForm itself, which makes the downcast valid.
            auto &form = static_cast<TIndDataForm &>(dialog);
            act(form);
            child<QPushButton>(form, ok ? "OKBtn" : "CancelBtn")->click();
            return form.result();
        });
        fForm.showIndividualDataForm(*fWoman, TIndDataForm::pgRiskInfo, false);
    }
    setSymInfo writtenFields() const
    {
        const auto calls = fWriter.callsTo(QStringLiteral("saveIndDetail"));
        return calls.empty() ? setSymInfo() : calls.back().symFields;
    }

    // The order of these members matters, as they are destroyed in reverse: fForm goes before
    // fOwner, which would otherwise try to delete a child that is not on the heap, and fSettings
    // outlives fSettingsInPlace.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TPedigree fPedigree;
    TSymbol *fWoman = nullptr;
    QWidget fOwner;
    TIndDataForm fForm{&fOwner};
};

} // namespace

TEST_F(RiskInfoOnTheForm, okCopiesTheChangedPageIntoTheRecordAndClosingWritesIt)
{
    edit([](TIndDataForm &form) {
        EXPECT_EQ(child<QComboBox>(form, "ERCB")->currentIndex(), int(mvPositive));
        child<QComboBox>(form, "MLH1CB")->setCurrentIndex(mvNegative);
        EXPECT_TRUE(form.changeMask().contains(siRiskInfo));
    });
    EXPECT_EQ(fWoman->RiskInfoRec().MLH1(), mvNegative);
    EXPECT_EQ(fWoman->RiskInfoRec().ER(), mvPositive);
    EXPECT_TRUE(writtenFields().contains(siRiskInfo));
}

TEST_F(RiskInfoOnTheForm, cancelAndAnUntouchedPageLeaveTheRecord)
{
    edit([](TIndDataForm &form) { child<QComboBox>(form, "MLH1CB")->setCurrentIndex(1); }, false);
    EXPECT_EQ(fWoman->RiskInfoRec().MLH1(), mvNotDone);
    // The same form object is shown again, so a change mask left over from the cancelled edit
    // would be seen here.
    edit([](TIndDataForm &form) { EXPECT_TRUE(form.changeMask().isEmpty()); });
    EXPECT_EQ(fWoman->RiskInfoRec().MLH1(), mvNotDone);
    EXPECT_TRUE(fWriter.callsTo(QStringLiteral("saveIndDetail")).empty());
}

TEST_F(RiskInfoOnTheForm, tickingAshkenaziChoosesTheFirstMatchingEthnicity)
{
    const struct
    {
        QStringList ethnicities;
        int ethnicityAfter;
    } cases[] = {
        {{QStringLiteral("White"),
          QStringLiteral("Ashkenazy"),
          QStringLiteral("Jewish (Ashkenazi)")},
         32},
        // No entry names Ashkenazi descent: nothing is chosen and the former ethnicity stays.
        {{QStringLiteral("White"), QStringLiteral("Sephardic")}, 4},
    };
    for (const auto &c : cases) {
        fWoman->setEthnicity(4);
        edit([&](TIndDataForm &form) {
            auto *list = child<QComboBox>(form, "EthnicityCB");
            list->clear();
            // The item data are 30, 31 and 32 by position. The first case ends at 32 because
            // "Ashkenazy" (31) does not count as a match and "Jewish (Ashkenazi)" does.
            for (int i = 0; i < c.ethnicities.size(); ++i)
                list->addItem(c.ethnicities.at(i), 30 + i);
            // A combo box selects the first item added to an empty list; undoing that leaves the
            // choice to the tick.
            list->setCurrentIndex(-1);
            child<QCheckBox>(form, "AshkenaziCB")->click();
            // The tick counts as a change of ethnicity even when no entry matches.
            EXPECT_TRUE(form.changeMask().contains(siEthnicity));
            EXPECT_FALSE(form.changeMask().contains(siRiskInfo));
        });
        EXPECT_EQ(fWoman->Ethnicity(), c.ethnicityAfter);
    }
}

TEST_F(RiskInfoOnTheForm, aReaderCannotChangeThePage)
{
    scriptedPresenter().answerModal([](QDialog &dialog) {
        EXPECT_FALSE(child(dialog, "MLH1CB")->isEnabled());
        return int(mrOk);
    });
    fForm.showIndividualDataForm(*fWoman, TIndDataForm::pgRiskInfo, true);
    EXPECT_TRUE(fWriter.callsTo(QStringLiteral("saveIndDetail")).empty());
}

// ---- Stored ----

namespace {

class StoredRiskInfo : public TStoredFamilyForm
{
};

} // namespace

TEST_F(StoredRiskInfo, okWritesThePageToTheRiskTableAtClosing)
{
    fSettings.setMetric(false);
    ui().answerModal([](QDialog &dialog) {
        child<QComboBox>(dialog, "MLH1CB")->setCurrentIndex(mvNegative);
        // 12 x 14 + 8 = 176 lb, about 79.83 kg, which is stored as 79.8; the tolerance below would
        // reject the unrounded value.
        child<QLineEdit>(dialog, "StonesEB")->setText(QStringLiteral("12"));
        child<QLineEdit>(dialog, "PoundsEB")->setText(QStringLiteral("8"));
        child<QPushButton>(dialog, "OKBtn")->click();
        return dialog.result();
    });
    fForm->showIndividualDataForm(*fWife, TIndDataForm::pgRiskInfo, false);
    // The highest RiskInfoID comes first, so the check reads the latest row if there are several.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MLH1 FROM CalcRiskInfo WHERE IndividualsID = 10012 "
                                    "ORDER BY RiskInfoID DESC"))
                  .toInt(),
              int(mvNegative));
    // 12 st 8 lb, kept in kilograms to the box's one decimal.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT Weight FROM CalcRiskInfo WHERE IndividualsID = "
                                      "10012 ORDER BY RiskInfoID DESC"))
                    .toDouble(),
                79.8,
                1e-4);
}
