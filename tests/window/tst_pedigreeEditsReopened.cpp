/*
 * Runs a fixed series of edits on one stored family through the window's controller and, after
 * each, reads the family back from the database and compares. The steps build on each other: what
 * one adds is entered in fPeople by database id, and later steps select it by name. Individuals
 * are compared by id, not by list position, which a new reading need not keep. Two checks
 * complement each other: links() before and after reopening shows that storage lost nothing, and
 * the expected parents show that the edit itself was right.
 */
#include "TEditingInDatabase.h"
#include "TFamilyConsistency.h"
#include "TScriptedPresenter.h"
#include "foundation/uBaseClasses.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A stored family whose numbers are not 0 ... n-1 ("10": 1, 2, 3, 10, 11, 12, 20) edited in the
// window's controller and reopened after each edit: every individual comes back with its number
// and with the relatives its links named.

namespace {

class PedigreeEditsReopened : public EditingInDatabase
{
protected:
    void SetUp() override
    {
        EditingInDatabase::SetUp();
        // A fresh undo history for each test, made once the base fixture is ready and dropped in
        // TearDown before the base is taken down.
        fHistory.emplace();
        // The fixture's individuals by their database ids.
        fPeople = {{"grandfather", QStringLiteral("10011")},
                   {"grandmother", QStringLiteral("10012")},
                   {"daughter", QStringLiteral("10013")},
                   {"son", QStringLiteral("10014")},
                   {"hidden partner", QStringLiteral("10015")},
                   {"deleted", QStringLiteral("10016")},
                   {"daughter's partner", QStringLiteral("10017")}};
    }
    void TearDown() override
    {
        fHistory.reset();
        EditingInDatabase::TearDown();
    }
    TPedigree &pedigree() { return fObject.Pedigree(); }

    /** The family closed and read again, as a new window reads it. */
    void reopen()
    {
        fObject.FreeObjects();
        fHistory.emplace();
        QString number = QStringLiteral("10");
        bool boxSet = false;
        // A failure here leaves reopen() only; the caller has to ask HasFatalFailure() before it
        // goes on.
        ASSERT_EQ(fObject.loadPedigree(QString(), -1, 601, number, QString(), fSources, 0, boxSet),
                  0);
    }
    // Finds the present position by database id. A known name whose id is not in the family gives
    // -1; a name missing from fPeople makes at() throw.
    int indexOf(const std::string &name)
    {
        const QString id = fPeople.at(name);
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            if (pedigree().getSymbol(i)->getDBID(PedigreeDB) == id)
                return i;
        return -1;
    }
    void select(std::initializer_list<const char *> names)
    {
        // Drops the earlier selection first, so a step acts on the named individuals and on nobody
        // left over from the step before.
        pedigree().clearSelections();
        for (const char *name : names) {
            const int idx = indexOf(name);
            ASSERT_GE(idx, 0) << name;
            pedigree().selectSymbol(idx, true);
        }
    }
    /** The database id of the individual at idx, or "-" for none. */
    QString idAt(int idx)
    {
        // A negative index stands for no link and is caught before it reaches getSymbol().
        const TSymbol *symbol = idx >= 0 ? pedigree().getSymbol(idx) : nullptr;
        return symbol ? symbol->getDBID(PedigreeDB) : QStringLiteral("-");
    }
    /**
     * Every individual with what its links name, by database id, sorted: "id #number
     * mum dad twin pregnancy sex deletion visible".
     */
    QStringList links()
    {
        QStringList out;
        for (int i = 0; i < pedigree().numSymbols(); ++i) {
            const TSymbol &s = *pedigree().getSymbol(i);
            // TwinID() and PregnancyNum() go through idAt() like the parents, as they too are
            // positions in the list. A partner added without parents reads "mum - dad -".
            out << QStringLiteral("%1 #%2 mum %3 dad %4 twin %5 pregnancy %6 sex %7 del %8 vis %9")
                       .arg(s.getDBID(PedigreeDB), s.PtNo(), idAt(s.MumID()), idAt(s.DadID()))
                       .arg(idAt(s.TwinID()), idAt(s.PregnancyNum()))
                       .arg(int(s.sex()))
                       .arg(s.DeleteSymbol())
                       .arg(s.visible());
        }
        // Sorting takes the order of the list out of the comparison, as the family may be read
        // back in another order.
        out.sort();
        return out;
    }
    /** Individuals whose stored number is not the one they carry, and numbers used twice. */
    QStringList numberFaults()
    {
        QStringList out;
        QSet<QString> numbers;
        for (int i = 0; i < pedigree().numSymbols(); ++i) {
            const TSymbol &s = *pedigree().getSymbol(i);
            const QString stored = column("IDNum", s).toString();
            if (stored != s.PtNo())
                out << QStringLiteral("%1 stored as %2, carries %3")
                           .arg(s.getDBID(PedigreeDB), stored, s.PtNo());
            // Looks for repeats among the stored numbers, not the carried ones. The first holder
            // adds no line and each further one does, so a number held three times is reported
            // twice.
            if (numbers.contains(stored))
                out << QStringLiteral("number %1 twice").arg(stored);
            numbers.insert(stored);
        }
        return out;
    }

    /** What the user was told since the last reset. */
    static QStringList told()
    {
        QStringList out;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            out << message.instruction;
        return out;
    }

    std::map<std::string, QString> fPeople;
    std::optional<TFreshInstance<TUndoRedoManager>> fHistory;
};

TEST_F(PedigreeEditsReopened, EveryLinkAndNumberComesBackAfterEachEdit)
{
    struct TExpected
    {
        const char *who;
        const char *mum; // nullptr: none
        const char *dad;
    };
    struct Step
    {
        const char *name;
        std::function<void()> run;
        // Names for the individuals the step adds, in the order it adds them.
        std::vector<const char *> newcomers;
        // Parents after reopening, checked by name. Comparing links() alone would pass if the edit
        // had linked the wrong parent and that was stored faithfully.
        std::vector<TExpected> expected;
    };
    const Step steps[] = {
        {"parents of the grandfather",
         [&] {
             select({"grandfather"});
             // The mother is added before the father: from a highest number of 20 she gets 21 and
             // he gets 22.
             fObject.addParents(false);
         },
         {"great-grandmother", "great-grandfather"},
         {{"grandfather", "great-grandmother", "great-grandfather"}}},
        {"a sister of the daughter",
         [&] {
             select({"daughter"});
             fObject.addSibling(female, dRight);
         },
         {"sister"},
         {{"sister", "grandmother", "grandfather"}, {"daughter", "grandmother", "grandfather"}}},
        {"a brother of the son",
         [&] {
             select({"son"});
             fObject.addSibling(male, dLeft);
         },
         {"brother"},
         {{"brother", "grandmother", "grandfather"}}},
        {"a partner of the son",
         [&] {
             select({"son"});
             fObject.addPartner(dRight);
         },
         {"son's partner"},
         {{"son's partner", nullptr, nullptr}}},
        {"a son of the son and his partner",
         [&] {
             select({"son", "son's partner"});
             // With both parents selected the child is the one newcomer, number 26. The brother's
             // step below selects one parent, so a partner, 27, is made before the child, 28.
             fObject.addChild(male, true, false, false);
         },
         {"grandson"},
         {{"grandson", "son's partner", "son"}}},
        {"a daughter of the brother, with a partner made for him",
         [&] {
             select({"brother"});
             fObject.addChild(female, true, false, false);
         },
         {"brother's partner", "granddaughter"},
         {{"granddaughter", "brother's partner", "brother"}}},
        {"a mother of the grandmother",
         [&] {
             select({"grandmother"});
             fObject.addParent(female);
         },
         {"grandmother's mother"},
         {{"grandmother", "grandmother's mother", nullptr}}},
        {"the sister deleted, and the deletion undone",
         [&] {
             const int sister = indexOf("sister");
             select({"sister"});
             // The record is built while the sister is still undeleted and handed over once she is
             // deleted. Her index stays usable because a deletion marks the symbol and leaves it
             // in the list.
             auto record = std::make_shared<TDelUndoRec>(&pedigree(), sister);
             ASSERT_EQ(fObject.DeleteSelectedSymbols(), std::vector<int>{sister});
             undoManager()->ExecCommand(record);
             undoManager()->Undo(1);
             fObject.relayoutAfterUndo();
             ASSERT_FALSE(pedigree().getSymbol(sister)->isDeleted());
         },
         {},
         {{"sister", "grandmother", "grandfather"}}},
        {"the granddaughter deleted",
         [&] {
             select({"granddaughter"});
             // No newcomers means the count must stay as it was: the deleted individual is still
             // listed, and her deletion flag has to come back in links().
             ASSERT_FALSE(fObject.DeleteSelectedSymbols().empty());
         },
         {},
         {}},
        {"the sister and the brother made twins",
         [&] {
             select({"sister", "brother"});
             fObject.setTwins(Dizygous_Twin);
             ASSERT_EQ(pedigree().getSymbol(indexOf("sister"))->TwinID(), indexOf("brother"));
         },
         {},
         {{"sister", "grandmother", "grandfather"}, {"brother", "grandmother", "grandfather"}}},
        {"the grandmother's mother hidden",
         [&] {
             select({"grandmother's mother"});
             // Hiding must keep the link: the grandmother still names this mother after reopening,
             // and "vis" in links() carries the flag.
             fObject.HideSelectedSymbols();
         },
         {},
         {{"grandmother", "grandmother's mother", nullptr}}},
        {"parents of the daughter's partner, after the rest",
         [&] {
             select({"daughter's partner"});
             // Comes after a deletion and a hiding to show that neither frees a number: these
             // parents get 30 and 31.
             fObject.addParents(false);
         },
         {"partner's mother", "partner's father"},
         {{"daughter's partner", "partner's mother", "partner's father"},
          {"grandson", "son's partner", "son"}}},
    };

    loadFamily("10");
    EXPECT_EQ(joined(numberFaults()), "");
    int highest = 20;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Reset once per step and not again before reopening: told() is checked to be empty after
        // the edit, so a message found after reopen() comes from the reading.
        scriptedPresenter().reset();
        // Newcomers are expected at the end of the list, so the one with index k stands at before
        // + k.
        const int before = pedigree().numSymbols();
        step.run();
        // An ASSERT inside a step's lambda or in select() leaves that function only, so the loop
        // has to stop here itself.
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(joined(told()), "");
        ASSERT_EQ(pedigree().numSymbols(), before + int(step.newcomers.size()));
        for (std::size_t k = 0; k < step.newcomers.size(); ++k) {
            const TSymbol &newcomer = *pedigree().getSymbol(before + int(k));
            ASSERT_FALSE(newcomer.getDBID(PedigreeDB).isEmpty()) << step.newcomers[k];
            fPeople[step.newcomers[k]] = newcomer.getDBID(PedigreeDB);
            // Each newcomer is numbered after every number the family has.
            EXPECT_EQ(newcomer.PtNo().toStdString(), std::to_string(++highest))
                << step.newcomers[k];
        }
        const QStringList edited = links();

        reopen();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(joined(told()), "") << "the checks of the family read back";
        EXPECT_EQ(links().join(QLatin1Char('\n')).toStdString(),
                  edited.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(joined(numberFaults()), "");
        for (const TExpected &e : step.expected) {
            const TSymbol *who = pedigree().getSymbol(indexOf(e.who));
            ASSERT_NE(who, nullptr) << e.who;
            EXPECT_EQ(idAt(who->MumID()), e.mum ? fPeople.at(e.mum) : QStringLiteral("-")) << e.who;
            EXPECT_EQ(idAt(who->DadID()), e.dad ? fPeople.at(e.dad) : QStringLiteral("-")) << e.who;
        }
    }
}

} // namespace
