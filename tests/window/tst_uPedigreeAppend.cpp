/*
 * Tests appending one family to another by three routes: the append host that an open window
 * installs, a source whose answer asks for a merge during loadPedigree, and the action in the
 * window's insert menu. The scripted match form lines up the two families. The later fixtures put
 * a database writer in place as well, so the result is checked both in memory and as SQLite rows.
 * Those fixtures hand their database source over to a source list or to the window, and keep a raw
 * pointer to go on using it. Teardown withdraws the writer first and releases the sources before
 * the base fixture closes down.
 */
#include "../database/TSQLiteSource.h"
#include "../database/TStoredRows.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uPresenter.h"
#include "model/uHideMatchForms.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

#include <QAction>
#include <QMenu>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>

namespace {

/** A match form that picks the first individual of each family, or answers Cancel. */
class TFirstOfEach final : public IMatchGenerationsForm
{
public:
    // Index 0 on both sides lines up the first individual of each family. With another answer than
    // mrOk the two indexes are left as the caller passed them.
    int showMatchGenerations(TPedigree &, TPedigree &, int &base, int &added) override
    {
        ++shown;
        if (answer == mrOk)
            base = added = 0;
        return answer;
    }
    int answer = mrOk;
    int shown = 0;
};

// Does nothing when called. The test compares its address, to see who is the current host before
// and after the form lives.
class TSentinelHost final : public IPedigreeAppendHost
{
public:
    void appendPedigree(TPedigree &, TPedigree &) override {}
    void pedigreeAppended() override {}
};

/**
 * Answers one code with a new family of its own individuals (mother, father and child, or
 * nobody, as a family made from a template) asking to merge family "10" into it.
 */
class TQuestionnaireStandIn : public TPedigreeSources
{
public:
    explicit TQuestionnaireStandIn(bool withTrio)
        : TPedigreeSources(nullptr)
        , fWithTrio(withTrio)
    {}
    // 700 is the code that mergeAndCheck passes to loadPedigree, so that load comes to this
    // source.
    bool actionsVersionNumber(int num) override { return num == 700; }
    int getPedigree(int,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &,
                    bool &,
                    bool) override
    {
        // Parents are given as indexes into the family, so the order of the addSymbol calls
        // matters: mother 0, father 1, child 2. Without the trio the pedigree is left as it came
        // in.
        if (fWithTrio) {
            TSymbol *mum = pedigree.addSymbol();
            mum->setSex(female);
            TSymbol *dad = pedigree.addSymbol();
            dad->setSex(male);
            TSymbol *child = pedigree.addSymbol();
            child->setMumID(0);
            child->setDadID(1);
        }
        addPedInfo = QStringLiteral("500/|\\10");
        return 34990;
    }

private:
    bool fWithTrio;
};

} // namespace

// ---- the window answers the sources' appends ----

class PedigreeWindowAppend : public WindowFixture
{
};

TEST_F(PedigreeWindowAppend, TheWindowAppendsWhileItLivesAndPutsTheFormerHostBackAfter)
{
    TSentinelHost sentinel;
    // The sentinel must be in place before makeForm, so that the window finds a former host which
    // it can put back.
    const TScopedInstance<IPedigreeAppendHost> sentinelInPlace(sentinel);
    TFreshInstance<TFirstOfEach, IMatchGenerationsForm> match;
    makeForm();
    IPedigreeAppendHost *host = pedigreeAppendHost();
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host, &sentinel);

    pedigree().addSymbol()->setRow(4);
    TPedigree added;
    added.addSymbol()->setLastName(QStringLiteral("Elm"));
    // Lining up does not fuse the matched pair: one individual plus one gives two, with the
    // newcomer behind those already there, at index 1.
    host->appendPedigree(pedigree(), added);
    EXPECT_EQ(match->shown, 1);
    ASSERT_EQ(pedigree().numSymbols(), 2);
    EXPECT_EQ(pedigree().getSymbol(1)->LastName(), QStringLiteral("Elm"));
    // Appending and laying out are separate calls on the host. The layout is looked at after this
    // second one.
    host->pedigreeAppended();
    EXPECT_NE(object().StructuredPedigree(), nullptr) << "the whole family is laid out again";

    // Destroying the form is what ends its time as host. The sentinel is still alive here, so the
    // pointer put back is valid.
    fForm.reset();
    EXPECT_EQ(pedigreeAppendHost(), &sentinel);
}

// ---- the questionnaire's merge, stored in SQLite ----

class QuestionnaireMerge : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        ASSERT_TRUE(fLibrary.isValid());
        setDrawingOrigin(0, 0);
        // The window's own host does the append, and the database writer stores it, as when
        // the library runs.
        fWindow = std::make_unique<TPedigreeForm>(nullptr, false);
        // Needs the source that the base SetUp has made. Moving the unique_ptr fSource later
        // changes the owner but not the address of the source, so the writer can go on working
        // with it.
        fWriter = std::make_unique<TPedigreeDBWriter>(*fSource);
        // Held in an optional so that TearDown can withdraw the writer before the writer itself is
        // destroyed.
        fWriterInPlace.emplace(*fWriter);
    }
    void TearDown() override
    {
        // The order matters: the writer is withdrawn while it still exists, and it is destroyed
        // before the source it was built on. That source may by then belong to fSources or to the
        // window, so both are emptied before the base TearDown.
        fWriterInPlace.reset();
        fObject.reset();
        fWriter.reset();
        fSources.clear();
        fWindow.reset();
        scriptedPresenter().reset();
        TSQLiteSourceTest::TearDown();
    }

    /** The rows of a query, each as its values joined. */
    QStringList rows(const QString &sql)
    {
        // A failing query is reported but does not stop the test; the caller then gets an empty
        // list.
        QStringList result;
        QSqlQuery q(pedigreeDB());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            // A row with the values 12, 3 and -1 becomes "12|3|-1". A NULL reads as an empty
            // string, so it looks the same as empty text.
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString());
            result.append(values.join(QLatin1Char('|')));
        }
        return result;
    }
    /** Everything stored of the showcase family "10". */
    QStringList showcaseRows()
    {
        const QString ofShowcase = QString::number(fixtures::kShowcaseID);
        // The fixed sort orders make two snapshots comparable as plain lists, one taken before the
        // merge and one after. Diagnoses are reached through their individuals, by a join.
        QStringList all =
            rows(QStringLiteral("SELECT * FROM Individuals WHERE PedigreeID=%1 ORDER BY "
                                "InternalIndividualID")
                     .arg(ofShowcase));
        all += rows(QStringLiteral("SELECT m.* FROM IndividualManifestations m JOIN Individuals i "
                                   "ON m.InternalIndividualID=i.InternalIndividualID WHERE "
                                   "i.PedigreeID=%1 ORDER BY m.IndividualManiestationsfID")
                        .arg(ofShowcase));
        all += rows(QStringLiteral("SELECT * FROM PedigreeObjects WHERE PedigreeID=%1 ORDER BY "
                                   "ObjectID")
                        .arg(ofShowcase));
        return all;
    }

    /**
     * Loaded again from the database, the people appended from `own` on are those of the stored
     * family "10" as it loads: names, parents, tests with their kinds, risk details, diagnoses,
     * partners and markers. They load after the family's own people that are stored.
     */
    void expectAppendedAsStored(TPedigreeDBSource &db, const TPedigree &family, int own)
    {
        TPedigree showcase;
        TPedigree reloaded;
        for (auto [pedigree, number] : {std::pair{&showcase, QStringLiteral("10")},
                                        std::pair{&reloaded, family.PedigreeNumber()}}) {
            // Releases the lock on the family about to be loaded, so that an earlier load in the
            // same test does not get in the way of this one.
            db.clearPedigreeLock(number == family.PedigreeNumber() ? family.DBPedigreeID()
                                                                     : fixtures::kShowcaseID);
            bool boxSet = false;
            ASSERT_EQ(db.getPedigree(601, *pedigree, number, TCheckDBPedigree(), boxSet, false), 0);
        }
        const QStringList people = storedrows::loadedPeople(showcase, 0);
        // People without a stored row do not come back on reloading, so `own` itself may be too
        // large an offset. The difference counts the family's own people that are stored: with
        // eight stored people and `own` 1 it is 8 - 7 = 1, and comparison starts at index 1.
        const auto storedOwn = storedrows::storedIdsFrom(family, 0).size()
                               - storedrows::storedIdsFrom(family, own).size();
        EXPECT_EQ(storedrows::loadedPeople(reloaded, int(storedOwn)).join(u'\n').toStdString(),
                  people.join(u'\n').toStdString());
        // Keeps the comparison above from passing on a family without tests, where their loss
        // would not show.
        EXPECT_TRUE(people.join(u' ').contains(QStringLiteral(" kind ")))
            << "the family has tests to compare";
    }

    int diagnosesOf(int pedigreeID)
    {
        // One row per diagnosis, not per individual: somebody with two counts twice, somebody with
        // none not at all.
        return int(rows(QStringLiteral("SELECT m.IndividualManiestationsfID FROM "
                                       "IndividualManifestations m JOIN Individuals i ON "
                                       "m.InternalIndividualID=i.InternalIndividualID WHERE "
                                       "i.PedigreeID=%1")
                            .arg(pedigreeID))
                       .size());
    }

    /** Loads a new family that asks to merge "10" into it and checks what was stored. */
    void mergeAndCheck(bool withTrio, int own, int formShown)
    {
        // Both figures must be taken before the load, as they are what the stored family is held
        // against afterwards.
        const QStringList before = showcaseRows();
        const int showcaseDiagnoses = diagnosesOf(fixtures::kShowcaseID);
        fSources.push_back(std::make_unique<TQuestionnaireStandIn>(withTrio));
        // The raw pointer has to be taken before the move, which leaves fSource null. From then on
        // fSources owns the database source, and it is used again for the reload at the end.
        TPedigreeDBSource *db = fSource.get();
        fSources.push_back(std::move(fSource));
        QString info;
        bool boxSet = false;
        ASSERT_EQ(fObject->loadPedigree(QString(), -1, 700, info, QString(), fSources, 1, boxSet),
                  0);

        EXPECT_EQ(fMatch->shown, formShown);
        TPedigree &merged = fObject->Pedigree();
        const int id = merged.DBPedigreeID();
        ASSERT_NE(id, -1);
        ASSERT_GT(merged.numSymbols(), own) << "the stored family came in";
        EXPECT_EQ(showcaseRows(), before) << "the stored family's own rows are not touched";

        // Every individual appended has a row of the new family, with its parents among them.
        for (int i = own; i < merged.numSymbols(); ++i) {
            SCOPED_TRACE(i);
            const TSymbol *sym = merged.getSymbol(i);
            ASSERT_FALSE(sym->getDBID(PedigreeDB).isEmpty());
            // Parent indexes must have been shifted along with the people. With `own` 3, a mother
            // at 0 to 2 would be one of the trio and fails; -1 means no parent and passes.
            for (int parent : {sym->MumID(), sym->DadID()})
                EXPECT_TRUE(parent == -1 || (parent >= own && parent < merged.numSymbols()))
                    << parent;
            // The row holds parents as the same indexes as in memory, not as database IDs. In a
            // family with ID 12, parents 3 and 4 give "12|3|4", and no parents give "12|-1|-1".
            EXPECT_EQ(rows(QStringLiteral("SELECT PedigreeID, MumID, DadID FROM Individuals "
                                          "WHERE InternalIndividualID=%1")
                               .arg(sym->getDBID(PedigreeDB))),
                      QStringList{
                          QStringLiteral("%1|%2|%3").arg(id).arg(sym->MumID()).arg(sym->DadID())});
        }
        // The family's own people bring no diagnoses, so the totals must be equal: a higher count
        // would mean duplicates, a lower one a loss.
        EXPECT_EQ(diagnosesOf(id), showcaseDiagnoses) << "the diagnoses come along as new rows";
        expectAppendedAsStored(*db, merged, own);
    }

    TTemporaryLibrary fLibrary;
    TNoPrinter fNoPrinter;
    std::unique_ptr<TPedigreeForm> fWindow;
    std::unique_ptr<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    TFreshInstance<TFirstOfEach, IMatchGenerationsForm> fMatch;
    TPedigreeObject::TSourceList fSources;
    // Created with the fixture, before SetUp runs, but released in TearDown while the writer and
    // the sources still exist.
    std::unique_ptr<TPedigreeObject> fObject = std::make_unique<TPedigreeObject>();
};

TEST_F(QuestionnaireMerge, TheStoredFamilyIsCopiedIntoAFamilyOfThreeLinedUpByTheForm)
{
    // The trio takes indexes 0 to 2, so the stored family starts at 3, and the match form is shown
    // once.
    mergeAndCheck(true, 3, 1);
}

TEST_F(QuestionnaireMerge, AnEmptyFamilyMadeFromATemplateTakesTheStoredOneWithoutAsking)
{
    // With nobody to line up the form stays away. `own` is 0, so the whole merged family is
    // checked as appended.
    mergeAndCheck(false, 0, 0);
}

// ---- the insert menu and "Append from Pedigree database" ----

namespace {

/** A source with a number of append actions of its own, captioned with its name. */
class TActionsSource final : public TPedigreeSources
{
public:
    TActionsSource(QObject *owner, QString name, int count)
        : TPedigreeSources(owner)
        , fName(std::move(name))
        , fCount(count)
    {}
    // The actions are children of the source's own parent, so Qt deletes them with that owner and
    // not with the source. Numbering starts at 1, which gives captions such as "Before 1" and
    // "Before 2".
    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override
    {
        setBasePedigree(pedigree);
        numMenuActions = fCount;
        for (int i = 1; i <= fCount; ++i)
            items.append(new QAction(fName + QLatin1Char(' ') + QString::number(i), parent()));
    }

private:
    QString fName;
    int fCount;
};

/** Counts what a load reports, to see that an append shows no progress. */
class TCountingProgress final : public ILoadProgress
{
public:
    void setLabel(const QString &) override { ++reports; }
    void setPercent(int) override { ++reports; }
    int reports = 0;
};

QStringList captions(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->text());
    return texts;
}

} // namespace

/**
 * The window shows family "99" (one individual) from the fixture database; the pedigree
 * database source is registered between two sources of other kinds, and the find dialog is
 * scripted.
 */
class AppendFromDatabase : public QuestionnaireMerge
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function; the macro stops this
        // one too, before it uses a source or window that may not exist.
        ASSERT_NO_FATAL_FAILURE(QuestionnaireMerge::SetUp());
        QString number = QStringLiteral("99");
        bool boxSet = false;
        // Loads straight into the window's pedigree without laying it out, so a later
        // StructuredPedigree shows that an append took place.
        ASSERT_EQ(fSource->getPedigree(601, base(), number, TCheckDBPedigree(), boxSet, false), 0);
        ASSERT_EQ(base().numSymbols(), 1);
        // Taken before the source is moved into the window, which empties fSource.
        fDBSource = fSource.get();
        fWindow->AddPedigreeSource(std::make_unique<TActionsSource>(&fOwner, "Before", 2), false);
        fWindow->AddPedigreeSource(std::move(fSource), true);
        fWindow->AddPedigreeSource(std::make_unique<TActionsSource>(&fOwner, "After", 1), false);
        // Comes after the sources are added, since the menu is built from them in the order of
        // their registration.
        fWindow->setupAppendMenu();
    }
    void TearDown() override { QuestionnaireMerge::TearDown(); }

    // Refers into the window's own object, so it is valid until TearDown destroys the window.
    TPedigree &base() { return fWindow->PedigreeObject().Pedigree(); }
    QAction *appendAction()
    {
        for (QAction *action : fWindow->InsertMenu()->actions())
            if (action->text() == QLatin1String("Append from Pedigree database"))
                return action;
        return nullptr;
    }
    // For queries with a single column, as rows joins several into one text. No row at all gives 0
    // too.
    int stored(const QString &sql) { return rows(sql).value(0).toInt(); }

    /** Runs the menu entry as a click does, counting what the load reports meanwhile. */
    int appendCounted()
    {
        QAction *action = appendAction();
        EXPECT_NE(action, nullptr);
        // -1 cannot be mistaken for a count of reports, which starts at 0.
        if (!action)
            return -1;
        TCountingProgress progress;
        // The counter lives on this stack frame, so the former progress must be put back before
        // returning.
        ILoadProgress *former = setLoadProgress(&progress);
        action->trigger();
        setLoadProgress(former);
        return progress.reports;
    }

    std::optional<TFindPedigreeAnswer> fAnswer;
    // The lambda reads fAnswer when the dialog is asked for, so a test sets its answer before
    // triggering the action. An empty optional stands for a cancelled dialog.
    TFreshInstance<TFindPedigreePrompt> fPrompt{TFindPedigreePrompt{
        [this](QObject *) -> std::optional<TFindPedigreeAnswer> { return fAnswer; }}};
    TPedigreeDBSource *fDBSource = nullptr;
};

TEST_F(AppendFromDatabase, TheInsertMenuListsEverySourcesActionsInTheirOrder)
{
    EXPECT_EQ(captions(*fWindow->InsertMenu()),
              (QStringList{"Before 1", "Before 2", "Append from Pedigree database", "After 1"}));
    EXPECT_EQ(fDBSource->basePedigree(), &base()) << "the window's family is the base";

    // At most 64 entries over all sources; a second build starts afresh.
    fWindow->AddPedigreeSource(std::make_unique<TActionsSource>(&fOwner, "Many", 70), false);
    // The sources now offer 2 + 1 + 1 + 70 = 74 actions. Had the first build's entries stayed, the
    // opening four captions would be followed by themselves again.
    fWindow->setupAppendMenu();
    const QStringList all = captions(*fWindow->InsertMenu());
    ASSERT_EQ(all.size(), 64);
    EXPECT_EQ(all.mid(0, 4),
              (QStringList{"Before 1", "Before 2", "Append from Pedigree database", "After 1"}));
    // The first three sources take 4 of the 64 places, which leaves 60 for this one.
    EXPECT_EQ(all.last(), QStringLiteral("Many 60"));
}

TEST_F(AppendFromDatabase, AChosenFamilyIsAppendedWithoutLockOrProgressAndLaidOut)
{
    fAnswer = TFindPedigreeAnswer{QStringLiteral("10"), false, -1};
    EXPECT_EQ(appendCounted(), 0) << "no progress form";
    EXPECT_EQ(fMatch->shown, 1);
    // One individual was there already and seven are added: 1 + 7 = 8, the matched pair staying
    // two people.
    ASSERT_EQ(base().numSymbols(), 8) << "the seven of family \"10\" came in";
    EXPECT_NE(fWindow->PedigreeObject().StructuredPedigree(), nullptr) << "laid out again";
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID=%1")
                         .arg(fixtures::kHighestID)),
              8)
        << "the appended individuals are stored in the base family";
    EXPECT_EQ(stored(QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE PedigreeID=%1")
                         .arg(fixtures::kShowcaseID)),
              0)
        << "the appended family was not locked";
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    // The window's family had one individual, so the appended ones start at index 1.
    expectAppendedAsStored(*fDBSource, base(), 1);
}

TEST_F(AppendFromDatabase, ACancelledOrFailedSearchAppendsNothing)
{
    struct Case
    {
        const char *name;
        std::optional<TFindPedigreeAnswer> answer;
        const char *message; // the load's message, or nothing
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, nullptr},
        {"no number", TFindPedigreeAnswer{QString(), false, -1}, nullptr},
        {"unknown number",
         TFindPedigreeAnswer{QStringLiteral("NOPE"), false, -1},
         "No pedigree number \"NOPE\"\r\nor author is invalid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the messages of the case before, so that the counts below belong to this case
        // alone.
        scriptedPresenter().reset();
        fAnswer = c.answer;
        // The reply has to be scripted before the action runs, as the message is answered during
        // the load.
        if (c.message)
            scriptedPresenter().answerMessage(mrOk);
        appendCounted();
        EXPECT_EQ(fMatch->shown, 0);
        // The cases share one window, so this also makes sure that the next one starts from the
        // same single individual.
        EXPECT_EQ(base().numSymbols(), 1);
        EXPECT_EQ(fWindow->PedigreeObject().StructuredPedigree(), nullptr) << "not laid out";
        if (c.message) {
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].instruction, QLatin1String(c.message));
        } else {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
        }
    }
    // Asked once after the loop: a row stored by one of the three cases would raise the count
    // above 1.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID=%1")
                         .arg(fixtures::kHighestID)),
              1);
}
