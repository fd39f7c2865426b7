/*
 * Checks that the individual data form, once registered as the model's forms, receives the
 * source's fixed items when a family loads and opens when a symbol asks for editing. Each modal
 * run is answered by a script queued beforehand, which works the controls by object name. The
 * results are then read from both the symbol and its database column, so an edit that reached only
 * one of them would show.
 */
#include "TEditingInDatabase.h"
#include "TScriptedPresenter.h"
#include "dataentry/forms/uIndDataForm.h"
#include "model/uModelForms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

// The individual data form as the window's family reaches it: through the model's forms, with
// what the loading source lets it change.

namespace {

class IndDataFormWiring : public EditingInDatabase
{
protected:
    void SetUp() override
    {
        EditingInDatabase::SetUp();
        fForm.emplace(&fOwner);
        fFormInPlace.emplace(*fForm);
    }
    void TearDown() override
    {
        // The registration refers to the form, so it goes first, and the form goes before the base
        // fixture takes the database down.
        fFormInPlace.reset();
        fForm.reset();
        EditingInDatabase::TearDown();
    }

    // Declared before the form, so it is destroyed after it; the form is given its address.
    QWidget fOwner;
    std::optional<TIndDataForm> fForm;
    std::optional<TScopedInstance<IModelForms>> fFormInPlace;
};

} // namespace

TEST_F(IndDataFormWiring, loadingAFamilyHandsTheSourcesFixedItemsToTheForm)
{
    fSource->sourceDataItemsDisabled = TDataItemIDs{iiDOB, iiSex};
    loadFamily("10");
    EXPECT_EQ(fForm->itemsToDisable(), (TDataItemIDs{iiDOB, iiSex}));
}

TEST_F(IndDataFormWiring, aDoubleClickOpensTheFirstPageAndOKReachesTheStoredRow)
{
    loadFamily("10");
    fForm->basePedigree = &fObject.Pedigree();
    TSymbol *sean = fObject.Pedigree().getSymbol(0);
    int opened = -1;
    // Queued before the double click, because that call runs the form and returns only once it is
    // answered.
    scriptedPresenter().answerModal([&](QDialog &form) {
        opened = form.findChild<QTabWidget *>(QStringLiteral("PageControl"))->currentIndex();
        form.findChild<QLineEdit *>(QStringLiteral("propKnownAs"))->setText(QStringLiteral("Pa"));
        form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return form.result();
    });
    EXPECT_TRUE(sean->performDblClick(false));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(sean->knownAs(), QStringLiteral("Pa"));
    EXPECT_EQ(column("OtherNameKnownAs", *sean).toString(), QStringLiteral("Pa"));

    // Another page, as F6 to F8 ask for it, read only: nothing changes.
    scriptedPresenter().answerModal([&](QDialog &form) {
        opened = form.findChild<QTabWidget *>(QStringLiteral("PageControl"))->currentIndex();
        form.findChild<QLineEdit *>(QStringLiteral("propKnownAs"))->setText(QStringLiteral("X"));
        form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return form.result();
    });
    sean->EditSymbolDetails(6, true);
    EXPECT_EQ(opened, 6);
    EXPECT_EQ(sean->knownAs(), QStringLiteral("Pa"));
    EXPECT_EQ(column("OtherNameKnownAs", *sean).toString(), QStringLiteral("Pa"));
}
