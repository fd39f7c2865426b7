/*
 * Exercises the dialog that hides and shows individuals, both on its own and through the
 * pedigree's hide-and-show call. A test scripts the user's clicks, the pedigree runs the form
 * modally, and the outcome is read from the symbols' visibility and from the writes recorded by
 * the fixture's writer. A check mark means hidden, and a write is expected only for an individual
 * whose visibility really changed.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uGraphics.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"
#include "model/uProbands.h"
#include "model/uSymbols.h"
#include "window/forms/uHideUnhide.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

/** A family of five: named, unnamed, deleted, adopted into the family, a hyphenated name. */
void buildFamily(TPedigree &pedigree)
{
    // The order of the calls gives the indexes that the tests use: Ann 0, the unnamed 1, the
    // deleted 2, Ed 3 and Mary-Jo 4. The list leaves out 2 and 3, so its rows 0, 1, 2 stand for
    // the individuals 0, 1, 4.
    TSymbol *ann = pedigree.addSymbol();
    ann->setFirstName(QStringLiteral("Ann"));
    ann->setLastName(QStringLiteral("Oak"));
    pedigree.addSymbol(); // no names
    pedigree.addSymbol()->setDeleteSymbol(1);
    TSymbol *adopted = pedigree.addSymbol();
    adopted->setFirstName(QStringLiteral("Ed"));
    adopted->setAdoptionStatus(Into_Family);
    adopted->setVisible(false);
    TSymbol *mary = pedigree.addSymbol();
    mary->setFirstName(QStringLiteral("Mary-Jo"));
    mary->setLastName(QStringLiteral("Smith-Jones"));
}

QStringList itemTexts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

/** The item of the individual at idx (its text starts with the index). */
QListWidgetItem *itemOf(const QListWidget &list, int idx)
{
    // Only the part before the first hyphen is read, so hyphens in a name do no harm: "4 - Mary-Jo
    // Smith-Jones" gives "4 ", trimmed to 4. An entry without names, such as "1", has no hyphen
    // and is taken whole. An index that is not listed gives null.
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text().section(QLatin1Char('-'), 0, 0).trimmed().toInt() == idx)
            return list.item(i);
    return nullptr;
}

QPushButton *button(QDialog &form, const char *name)
{
    return form.findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class HideUnhideForm : public ::testing::Test
{
protected:
    HideUnhideForm()
    {
        scriptedPresenter().reset();
        buildFamily(fPedigree);
    }
    ~HideUnhideForm() override
    {
        fPedigree.FreeObjects();
        scriptedPresenter().reset();
    }

    /** The individuals written, in order; each with the visibility field alone. */
    std::vector<int> written() const
    {
        // The writer keeps its calls until it is cleared, so the result covers every run of the
        // form since then. Each call is also checked on the way, which makes any other kind of
        // write fail the test that asks.
        std::vector<int> indexes;
        for (const TWriterCall &call : fWriter.calls()) {
            EXPECT_EQ(call.operation, QStringLiteral("saveIndDetail"));
            EXPECT_TRUE(call.symFields == setSymInfo{siHidden});
            indexes.push_back(fPedigree.indexOfSymbol(call.symbol));
        }
        return indexes;
    }

    /** Runs the hide-and-show of the pedigree with `act` on the form as the user. */
    bool runForm(const std::function<void(THideUnhideForm &)> &act)
    {
        // The script must be in place before the pedigree opens the form, as it runs inside that
        // call. Capturing the action by reference is enough because it is used before this method
        // returns. An exception from the pedigree passes through to the test.
        scriptedPresenter().answerModal([&act](QDialog &dialog) {
            auto &form = dynamic_cast<THideUnhideForm &>(dialog);
            act(form);
            return dialog.result();
        });
        return fPedigree.HideUnhideSymbols();
    }

    // Comes before the scoped instance that refers to it, so it outlives that instance when the
    // members are destroyed in reverse order.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFreshInstance<TWindowHideUnhideForm, IHideUnhideForm> fForm;
    TRecordingWriter fWriter;
    TPedigree fPedigree;
};

TEST_F(HideUnhideForm, ListsTheIndexAloneOrWithTheNamesCheckedWhenHidden)
{
    fPedigree.getSymbol(1)->setVisible(false);
    THideUnhideForm form;
    form.setPedigree(&fPedigree);
    form.FormShow();
    QListWidget &list = *form.HiddenCheckList();
    EXPECT_EQ(itemTexts(list),
              (QStringList{QStringLiteral("0 - Ann Oak"),
                           QStringLiteral("1"),
                           QStringLiteral("4 - Mary-Jo Smith-Jones")}))
        << "deleted individuals and those adopted into the family are not listed";
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
    // Row 1 is the individual hidden above; the others are visible and stay unchecked.
    EXPECT_EQ(list.item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Hide/Unhide symbols form"));
    EXPECT_EQ(list.palette().color(QPalette::Base), toQColor(10930928));
}

TEST_F(HideUnhideForm, OkWritesOnlyTheIndividualsWhoseVisibilityChanged)
{
    struct Case
    {
        const char *name;
        std::function<void(THideUnhideForm &)> act;
        std::vector<bool> visible; // of 0, 1, 4 afterwards
        std::vector<int> written;
    };
    // Every case starts with 0 and 4 visible and 1 hidden. Showing 1 and hiding 4 therefore writes
    // both, while hiding all writes 0 and 4 only, since 1 is already hidden. Showing all and then
    // cancelling must leave that starting state and write nothing.
    const Case cases[] = {
        {"the unnamed and the hyphenated are matched by index",
         [](THideUnhideForm &f) {
             itemOf(*f.HiddenCheckList(), 1)->setCheckState(Qt::Unchecked);
             itemOf(*f.HiddenCheckList(), 4)->setCheckState(Qt::Checked);
             button(f, "OKBtn")->click();
         },
         {true, true, false},
         {1, 4}},
        {"hide all hides everyone listed, the hidden one is not written again",
         [](THideUnhideForm &f) {
             button(f, "HideAllBtn")->click();
             button(f, "OKBtn")->click();
         },
         {false, false, false},
         {0, 4}},
        {"cancel after changes changes nothing",
         [](THideUnhideForm &f) {
             button(f, "ShowAllBtn")->click();
             button(f, "CancelBtn")->click();
         },
         {true, false, true},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pedigree and the writer are shared by the cases, so the writes and the three
        // visibilities are reset before each one.
        fWriter.clear();
        fPedigree.getSymbol(0)->setVisible(true);
        fPedigree.getSymbol(1)->setVisible(false);
        fPedigree.getSymbol(4)->setVisible(true);
        runForm(c.act);
        EXPECT_EQ(fPedigree.getSymbol(0)->visible(), c.visible[0]);
        EXPECT_EQ(fPedigree.getSymbol(1)->visible(), c.visible[1]);
        EXPECT_EQ(fPedigree.getSymbol(4)->visible(), c.visible[2]);
        // The deleted and the adopted individual are not in the list, so even showing or hiding
        // all must not reach them.
        EXPECT_FALSE(fPedigree.getSymbol(2)->visible()) << "the deleted stays hidden";
        EXPECT_FALSE(fPedigree.getSymbol(3)->visible()) << "the adopted-in keeps its visibility";
        EXPECT_EQ(written(), c.written);
    }
}

// A write that fails ends the writes and closes the form; the failure reaches the caller once
// the form is closed, so that the window takes the whole edit back and tells it.
TEST_F(HideUnhideForm, AFailedWriteEndsTheWritesAndIsPassedOnAfterTheFormCloses)
{
    // Makes every write fail, so the first one, for individual 0, is the one that ends the
    // sequence.
    fWriter.failWhen = [](const TWriterCall &) { return true; };
    bool closed = false;
    EXPECT_THROW(runForm([&closed](THideUnhideForm &f) {
                     itemOf(*f.HiddenCheckList(), 0)->setCheckState(Qt::Checked);
                     itemOf(*f.HiddenCheckList(), 4)->setCheckState(Qt::Checked);
                     button(f, "OKBtn")->click();
                     // This line is reached only if the click returns normally, so it shows that
                     // the failure was held back while the form closed with OK and was thrown
                     // afterwards.
                     closed = f.result() == mrOk;
                 }),
                 std::runtime_error);
    EXPECT_TRUE(closed);
    // The failed call is recorded too, hence the 0. Individual 4 was also checked, but no write
    // for it was attempted.
    EXPECT_EQ(written(), std::vector<int>{0}) << "the writes ended at the failure";
}

TEST_F(HideUnhideForm, HidingTwoThenShowAllBringsThemBack)
{
    // Both the status on the symbol and the entry in the pedigree's list are set up, giving one
    // proband to start with. Hiding drops the list entry, and showing the symbol again has to
    // restore it.
    fPedigree.getSymbol(4)->setProbandStatus(proband);
    fPedigree.addProband(fPedigree.getSymbol(4));

    EXPECT_TRUE(runForm([](THideUnhideForm &f) {
        itemOf(*f.HiddenCheckList(), 0)->setCheckState(Qt::Checked);
        itemOf(*f.HiddenCheckList(), 4)->setCheckState(Qt::Checked);
        button(f, "OKBtn")->click();
    }));
    EXPECT_FALSE(fPedigree.getSymbol(0)->visible());
    EXPECT_FALSE(fPedigree.getSymbol(4)->visible());
    EXPECT_EQ(fPedigree.numProbands(), 0) << "a hidden proband leaves the proband list";

    EXPECT_TRUE(runForm([](THideUnhideForm &f) {
        // The second form is filled afresh from the pedigree, so the check mark proves that the
        // first run's change was kept.
        EXPECT_EQ(itemOf(*f.HiddenCheckList(), 0)->checkState(), Qt::Checked);
        button(f, "ShowAllBtn")->click();
        button(f, "OKBtn")->click();
    }));
    for (int i : {0, 1, 4})
        EXPECT_TRUE(fPedigree.getSymbol(i)->visible()) << i;
    EXPECT_EQ(fPedigree.numProbands(), 1) << "shown again, the proband has its record back";
    // The first pair comes from hiding and the second from showing again. Individual 1 was visible
    // all along, so showing all does not write it.
    EXPECT_EQ(written(), (std::vector<int>{0, 4, 0, 4}));
    EXPECT_EQ(scriptedPresenter().modals.size(), 2u);
}
