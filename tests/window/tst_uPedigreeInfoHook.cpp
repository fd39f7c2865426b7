/*
 * Calls createPedigreeInDB on one-symbol pedigrees without a number and checks three ways it can
 * go: a number is supplied, the form is abandoned or left empty, or the pedigree belongs to a
 * batch. Answers are queued in the scripted presenter before the call, which consumes them as it
 * runs. Afterwards the tests look at the result code, the pedigree in memory and the presenter's
 * records.
 */
#include "TLibraryHooksSource.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uPedigreeInfoForm.h"
#include "model/uPedigree.h"
#include "window/forms/uLibraryHooks.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Storing a family without a number offers the pedigree information form through the window's
// forms object: the number typed there is the family's, Cancel stores nothing, and a batch is
// never asked.
class PedigreeInfoHook : public TLibraryHooksSource
{
protected:
    /** The message about the missing number, then the form answered by typing and a button. */
    void scriptForm(const QString &number, const char *button)
    {
        scriptedPresenter().answerMessage(mrOk);
        // The callback works on the live dialog and returns form.result(), so the caller receives
        // what the click really set, not a code chosen by the test.
        scriptedPresenter().answerModal([number, button](QDialog &form) {
            form.findChild<QLineEdit *>(QStringLiteral("propPedigreeNumber"))->setText(number);
            form.findChild<QPushButton *>(QLatin1String(button))->click();
            return form.result();
        });
    }
    // The number goes into the SQL text as it is, so it must not contain a single quote.
    int rowsNumbered(const QString &number)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID = '%1'")
                          .arg(number))
            .toInt();
    }
};

TEST_F(PedigreeInfoHook, theNumberTypedInTheFormIsStored)
{
    TPedigree pedigree;
    pedigree.addSymbol();
    scriptForm(QStringLiteral("NEW-21"), "OKBtn");
    EXPECT_EQ(fSource->createPedigreeInDB(pedigree, false, false, nullptr, false), cpOK);
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TPedigreeInfoForm")});
    EXPECT_EQ(scriptedPresenter().messages.at(0).title, QStringLiteral("Creating pedigree record"));
    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("NEW-21"));
    EXPECT_EQ(rowsNumbered(QStringLiteral("NEW-21")), 1);
    pedigree.FreeObjects();
}

TEST_F(PedigreeInfoHook, cancelOrAnEmptyNumberStoresNothing)
{
    struct Case
    {
        const char *name;
        QString number;
        const char *button;
        int messages;
    };
    const Case cases[] = {
        {"Cancel", QStringLiteral("NEW-22"), "CancelBtn", 1},
        {"OK without a number", QString(), "OKBtn", 2},
    };
    for (const Case &c : cases) {
        // Both cases share one fixture: without the reset, the second would count 3 messages
        // instead of 2.
        scriptedPresenter().reset();
        TPedigree pedigree;
        pedigree.addSymbol();
        scriptForm(c.number, c.button);
        if (c.messages > 1)
            scriptedPresenter().answerMessage(mrOk);
        EXPECT_EQ(fSource->createPedigreeInDB(pedigree, false, false, nullptr, false), cpNoNum)
            << c.name;
        EXPECT_TRUE(pedigree.PedigreeNumber().isEmpty()) << c.name;
        EXPECT_EQ(int(scriptedPresenter().messages.size()), c.messages) << c.name;
        EXPECT_EQ(rowsNumbered(QStringLiteral("NEW-22")), 0) << c.name;
        pedigree.FreeObjects();
    }
}

TEST_F(PedigreeInfoHook, aBatchIsNeverAsked)
{
    TPedigree pedigree;
    pedigree.addSymbol();
    // No answer is queued here. cpNoNum is also what a cancelled form gives, so only the empty
    // list of modals tells the two apart.
    pedigree.setIsPartOfBatch(true);
    EXPECT_EQ(fSource->createPedigreeInDB(pedigree, false, false, nullptr, false), cpNoNum);
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    pedigree.FreeObjects();
}

} // namespace
