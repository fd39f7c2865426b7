#include "TScriptedPresenter.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/forms/uListIndsForm.h"
#include "sources/uIndividualMatch.h"

#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

QStringList itemTexts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

void check(QListWidget &list, int row)
{
    list.item(row)->setCheckState(Qt::Checked);
}

void clickOK(TListIndsForm &form)
{
    form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
}

} // namespace

/**
 * A family of five, each marked otherwise: Ann matched to Rezuz, Bob to the external database,
 * an individual without names or ids, a deleted individual without ids, and Eve without ids and
 * with a date of birth. The incoming record is Zoe, born in 1990.
 */
class ListIndsForm : public ::testing::Test
{
protected:
    ListIndsForm()
    {
        scriptedPresenter().reset();
        TSymbol *ann = add(QStringLiteral("Ann"), QStringLiteral("Oak"));
        ann->setDBID(RezuzDB, QStringLiteral("17"));
        TSymbol *bob = add(QStringLiteral("Bob"), QStringLiteral("Oak"));
        bob->setDBID(ExternalDB, QStringLiteral("X-4"));
        TSymbol *unnamed = fPedigree.addSymbol();
        unnamed->setIndividualID(QStringLiteral("III.2"));
        unnamed->setPtNo(QStringLiteral("9"));
        add(QStringLiteral("Gone"), QStringLiteral("Away"))->setDeleteSymbol(1);
        add(QStringLiteral("Eve"), QStringLiteral("Elm"))->DOB().setAsDateTime(QDate(1961, 4, 5));
        fIncoming.setFirstName(QStringLiteral("Zoe"));
        fIncoming.setLastName(QStringLiteral("Ash"));
        fIncoming.setPtNo(QStringLiteral("123"));
        fIncoming.DOB().setAsDateTime(QDate(1990, 2, 3));
    }
    ~ListIndsForm() override
    {
        fPedigree.FreeObjects();
        scriptedPresenter().reset();
    }

    TSymbol *add(const QString &first, const QString &last)
    {
        TSymbol *sym = fPedigree.addSymbol();
        sym->setFirstName(first);
        sym->setLastName(last);
        return sym;
    }

    /** How the form names the individual at idx. */
    QString shown(int idx) const
    {
        const TSymbol &sym = *fPedigree.getSymbol(idx);
        return sym.generalID() + QLatin1Char(' ') + sym.DOB().AsString();
    }

    void fill(TListIndsForm &form)
    {
        form.pedigree = &fPedigree;
        form.ind = &fIncoming;
        form.FormShow();
    }

    TPedigree fPedigree;
    TSymbol fIncoming;
};

// An id in the slot the caller names marks an individual as matched already; ids of other
// databases do not. Deleted individuals are never offered.
TEST_F(ListIndsForm, listsInPedigreeOrderTheIndividualsWithoutAnIdOfTheCallersDatabase)
{
    struct Case
    {
        TDBs slot;
        std::vector<int> listed;
    };
    const Case cases[] = {
        {RezuzDB, {1, 2, 4}},
        {ExternalDB, {0, 2, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.slot));
        EXPECT_EQ(unmatchedIndividuals(fPedigree, c.slot), c.listed);
        TListIndsForm form(c.slot, nullptr);
        fill(form);
        QStringList expected;
        for (const int idx : c.listed)
            expected << shown(idx);
        EXPECT_EQ(itemTexts(*form.NamesLB()), expected);
        for (int row = 0; row < form.NamesLB()->count(); ++row)
            EXPECT_EQ(form.NamesLB()->item(row)->checkState(), Qt::Unchecked);
        EXPECT_EQ(form.IndLabel()->text(),
                  QStringLiteral("Zoe Ash [123] ") + fIncoming.DOB().AsString());
        EXPECT_TRUE(form.IndLabel()->text().contains(QLatin1String("1990")));
        EXPECT_EQ(form.indPos, -1);
    }
    // The individual without names is shown by its individual id.
    EXPECT_TRUE(shown(2).startsWith(QLatin1String("III.2 [9]")));
}

TEST_F(ListIndsForm, theIncomingRecordIsNotOfferedAsItsOwnMatch)
{
    TSymbol *already = add(QStringLiteral("Zoe"), QStringLiteral("Ash"));
    EXPECT_EQ(unmatchedIndividuals(fPedigree, RezuzDB, already), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(unmatchedIndividuals(fPedigree, RezuzDB), (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(ListIndsForm, okWithoutACheckTellsTheUserAndStaysOpenThenTakesTheFirstCheckedIndividual)
{
    TListIndsForm form(RezuzDB, nullptr);
    fill(form);
    scriptedPresenter().answerMessage(mrOk);
    clickOK(form);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &told = scriptedPresenter().messages[0];
    EXPECT_EQ(told.title, QStringLiteral("Matching individuals"));
    EXPECT_EQ(told.instruction,
              QStringLiteral("You must select a match or click on the \"Cancel\" button."));
    EXPECT_EQ(told.icon, tiInformation);
    EXPECT_EQ(form.result(), 0); // not closed
    EXPECT_EQ(form.indPos, -1);

    // Rows 1 and 2 are the individuals at 2 and 4: the answer is the pedigree's index.
    check(*form.NamesLB(), 2);
    check(*form.NamesLB(), 1);
    clickOK(form);
    EXPECT_EQ(form.result(), int(mrOk));
    EXPECT_EQ(form.indPos, 2);
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
}

// The form the library puts in place answers the index chosen with OK, and -1 for Cancel,
// whatever was checked; nothing installed answers -1 without asking.
TEST_F(ListIndsForm, theInstalledFormAnswersTheChosenIndexOrMinusOne)
{
    EXPECT_EQ(listIndsForm().showListInds(fPedigree, fIncoming, RezuzDB), -1);
    EXPECT_TRUE(scriptedPresenter().modals.empty());

    TWindowListIndsForm window;
    const TScopedInstance<IListIndsForm> inPlace(window);
    struct Case
    {
        const char *button;
        int answer;
    };
    const Case cases[] = {{"OKBtn", 4}, {"CancelBtn", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        scriptedPresenter().reset();
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            auto &form = dynamic_cast<TListIndsForm &>(dialog);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Match Individuals Form"));
            EXPECT_EQ(form.NamesLB()->count(), 3);
            check(*form.NamesLB(), 2);
            form.findChild<QPushButton *>(QLatin1String(c.button))->click();
            return form.result();
        });
        EXPECT_EQ(listIndsForm().showListInds(fPedigree, fIncoming, ExternalDB), c.answer);
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
    }
}
