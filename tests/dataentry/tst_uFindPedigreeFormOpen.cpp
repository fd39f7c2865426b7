#include "TFindPedigreeFormFixture.h"
#include "TPauseRecorder.h"
#include "TSearchWizardStandIn.h"
#include "foundation/uClock.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

// Open in the find-pedigree dialog: the chosen family's lock, check-out and groups read again
// and decided as the loader decides, the messages that say why it opens read only, the
// individual chosen; the prompt the loader asks through; and the search wizard as a stand-in
// runs it.

namespace {

// Lock stamps are counted back from this instant: an age of 15 s is a stamp of 09:29:45 UTC.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc());

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

class FindPedigreeOpen : public TFindPedigreeFormTest
{
protected:
    // Writes the holder and the date even when checkedOut is 0, so the cases that open for writing
    // with 0 also show that the flag decides and not a name left in the row. The number goes into
    // the SQL text as it stands and must hold no quote.
    void setCheckOut(const char *number, int checkedOut)
    {
        exec(q("UPDATE Pedigrees SET CheckedOut = %1, CheckedOutBy = 'co', CheckedOutDate = "
               "'2026-03-01 08:00:00' WHERE UserPedigreeID = '%2'")
                 .arg(checkedOut)
                 .arg(QLatin1String(number)));
    }
};

// Lock kind x age around the liveness limits x holder x check-out x "Open Read-Only", on the
// database's clock.
TEST_F(FindPedigreeOpen, OpenDecidesByTheLockReadAgainAndSaysWhy)
{
    TFixedClock clock(kNow);
    struct Case
    {
        const char *name;
        int kind;
        qint64 ageSecs;
        const char *holder;
        int checkedOut;
        bool readOnlyAsked;
        bool readOnly;
        const char *message; // the beginning of the message; "" for none
    };
    // Each limit is tried from both sides: 14 s is live and 15 s stale for kind 1, 3599 s live and
    // 3600 s stale for kind 2, so a lock exactly at its limit no longer holds. The check-out
    // counts after the lock: another user's live lock hides it, a stale one lets it through, and
    // the user's own lock skips it, which is why that case opens for writing with CheckedOut 1.
    const Case cases[] = {
        {"ordinary, 14 s, another user",
         1,
         14,
         "ed2",
         0,
         false,
         true,
         "This pedigree is locked by ed2 on "},
        {"ordinary, 15 s: stale", 1, 15, "ed2", 0, false, false, ""},
        {"check-point, 59 min 59 s",
         2,
         3599,
         "ed2",
         0,
         false,
         true,
         "This pedigree is locked by ed2 on "},
        {"check-point, 1 h: stale", 2, 3600, "ed2", 0, false, false, ""},
        {"locked and checked out: the lock message only",
         1,
         1,
         "ed2",
         1,
         false,
         true,
         "This pedigree is locked by ed2 on "},
        {"a stale lock, checked out",
         1,
         60,
         "ed2",
         1,
         false,
         true,
         "This pedigree is checked out by co on "},
        {"this user's own lock: taken again, no check-out test",
         1,
         5,
         "tester",
         1,
         false,
         false,
         ""},
        {"no lock, read only asked", 0, 0, "", 0, true, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The loop shares one presenter; without the reset the message count below would include
        // the cases before.
        scriptedPresenter().reset();
        setLock("FQ1", c.kind, QString::fromLatin1(c.holder), kNow.addSecs(-c.ageSecs));
        setCheckOut("FQ1", c.checkedOut);
        const auto form = shown();
        findNumber(*form, q("FQ1"));
        child<QCheckBox>(*form, "ReadOnlyCB")->setChecked(c.readOnlyAsked);
        if (*c.message)
            scriptedPresenter().answerMessage(mrOk);
        press(*form, "OKBtn");
        EXPECT_EQ(form->result(), int(mrOk));
        EXPECT_EQ(form->pedigreeNumber, q("FQ1"));
        EXPECT_EQ(form->readonly, c.readOnly);
        if (*c.message) {
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            const TMessageRequest &message = scriptedPresenter().messages[0];
            EXPECT_EQ(message.title, q("Opening pedigree"));
            EXPECT_EQ(message.icon, int(tiWarning));
            EXPECT_TRUE(message.instruction.startsWith(q(c.message)))
                << message.instruction.toStdString();
            EXPECT_TRUE(message.instruction.endsWith(q("\r\nIt will be opened ReadOnly")));
        } else {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
        }
        fSource->clearPedigreeLock(9001);
    }
}

TEST_F(FindPedigreeOpen, ALockTakenAfterTheSearchIsSeenAtOpen)
{
    TFixedClock clock(kNow);
    const auto form = shown();
    findNumber(*form, q("FQ1"));
    // The row read by the search says Locked 0. The lock is written afterwards with no new search,
    // so readonly turns true below through what Open itself reads.
    EXPECT_EQ(form->results().value(0, q("Locked")).toInt(), 0);
    setLock("FQ1", 1, q("ed2"), kNow);
    scriptedPresenter().answerMessage(mrOk);
    press(*form, "OKBtn");
    EXPECT_TRUE(form->readonly);
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
}

TEST_F(FindPedigreeOpen, AFailedRewriteOfOnesOwnLockOpensReadOnlyWithTheLockMessage)
{
    TFixedClock clock(kNow);
    // The lock is this user's own and 2 s old, so Open gets as far as writing it again, which is
    // the step made to fail.
    setLock("FQ1", 1, q("tester"), kNow.addSecs(-2));
    const auto form = shown();
    findNumber(*form, q("FQ1"));
    int exits = 0;
    std::optional<TFreshInstance<TLockFailureExit>> exitHook(std::in_place, [&exits] { ++exits; });
    // From here on an UPDATE of Pedigrees aborts while reads still work. The trigger therefore
    // comes after the lock is set; created earlier, it would stop that write too.
    exec(q("CREATE TRIGGER noLock BEFORE UPDATE ON Pedigrees BEGIN "
           "SELECT RAISE(ABORT, 'disk gone'); END"));
    TPauseRecorder pauses;
    // The failure is told by the lock's writer, then the lock message.
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrOk);
    press(*form, "OKBtn");
    exitHook.reset();
    EXPECT_EQ(form->result(), int(mrOk));
    EXPECT_TRUE(form->readonly);
    ASSERT_FALSE(scriptedPresenter().messages.empty());
    EXPECT_TRUE(scriptedPresenter().messages.back().instruction.startsWith(
        q("This pedigree is locked by tester on ")));
}

TEST_F(FindPedigreeOpen, AFamilyGoneOrOfUnreadableGroupsIsRefusedAndTheDialogStays)
{
    TFixedClock clock(kNow);
    const auto form = shown();
    findNumber(*form, q("FQ"));
    ASSERT_EQ(form->results().rowCount(), 3);
    // Nothing picks a row by hand before the first press, so the refusal naming FQ1 depends on FQ1
    // standing in row 0 and being the row the search leaves chosen.
    ASSERT_EQ(form->results().value(0, q("UserPedigreeID")).toString(), q("FQ1"));
    // FQ1 is gone since the search.
    exec(q("DELETE FROM Pedigrees WHERE UserPedigreeID = 'FQ1'"));
    scriptedPresenter().answerMessage(mrOk);
    press(*form, "OKBtn");
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              q("No pedigree number \"FQ1\"\r\nor author is invalid"));
    EXPECT_TRUE(form->pedigreeNumber.isEmpty());
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(fSettings.DateTolerance(), 31);
    // FQ3's groups (2) are not this reader's (1), whatever the grid still shows.
    logOnAs({ICurrentUser::kGroupReader}, bitset{1});
    // Rows are found by number, not by position, because fq2 and FQ3 change places under a
    // case-sensitive order.
    const QStringList numbers = listed(*form, "UserPedigreeID");
    grid(*form).setCurrentIndex(form->results().index(int(numbers.indexOf(q("FQ3"))), 0));
    scriptedPresenter().answerMessage(mrOk);
    press(*form, "OKBtn");
    EXPECT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_EQ(form->result(), 0);
    // The reader's own group opens.
    grid(*form).setCurrentIndex(form->results().index(int(numbers.indexOf(q("fq2"))), 0));
    press(*form, "OKBtn");
    EXPECT_EQ(form->result(), int(mrOk));
    EXPECT_EQ(form->pedigreeNumber, q("fq2"));
}

TEST_F(FindPedigreeOpen, AnIndividualSearchAnswersTheChosenIndividualsNumber)
{
    TFixedClock clock(kNow);
    const auto form = shown();
    type(*form, "PedNumCB", q("FQ"));
    // The name turns the search into one for individuals, whose rows carry an IDNum; that number
    // comes back in selectedInd.
    type(*form, "NameEB", q("Other"));
    press(*form, "FindBtn");
    ASSERT_EQ(form->results().rowCount(), 1);
    // A double click is Open.
    Q_EMIT grid(*form).doubleClicked(form->results().index(0, 3));
    EXPECT_EQ(form->result(), int(mrOk));
    EXPECT_EQ(form->pedigreeNumber, q("fq2"));
    EXPECT_EQ(form->selectedInd, 4);
}

// ---- the prompt ----

TEST_F(FindPedigreeOpen, ThePromptShowsTheDialogAndAnswersTheChoice)
{
    TFixedClock clock(kNow);
    QWidget owner;
    // The callback takes the place of the dialog's own event loop: it works the live widgets and
    // returns the result that exec() would have given.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        EXPECT_EQ(dialog.parentWidget() != nullptr, true);
        type(dialog, "PedNumCB", q("FQ"));
        type(dialog, "ForenameEB", q("Carl"));
        press(dialog, "FindBtn");
        child<QCheckBox>(dialog, "ReadOnlyCB")->setChecked(true);
        press(dialog, "OKBtn");
        return dialog.result();
    });
    const std::optional<TFindPedigreeAnswer> answer = findPedigreeToOpen(&owner, fSource.get());
    ASSERT_EQ(scriptedPresenter().modals, std::vector<QString>{q("TFindPedigreeForm")});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->pedigreeNumber, q("FQ3"));
    EXPECT_TRUE(answer->readOnly);
    EXPECT_EQ(answer->selectedIndividual, 3);

    // Cancel, and a presenter that answers Cancel without a button, answer nothing.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        press(dialog, "CancelBtn");
        return dialog.result();
    });
    EXPECT_FALSE(findPedigreeToOpen(&owner, fSource.get()).has_value());
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_FALSE(findPedigreeToOpen(&owner, fSource.get()).has_value());
    // OK without a row chosen is no choice either.
    scriptedPresenter().answerModal(mrOk);
    EXPECT_FALSE(findPedigreeToOpen(&owner, fSource.get()).has_value());
}

// ---- the search wizard ----

class FindPedigreeWizard : public FindPedigreeOpen
{
protected:
    void SetUp() override
    {
        FindPedigreeOpen::SetUp();
        // The lambda reads fQuery and fParams when a wizard is made, not when the factory is
        // installed, so a test may change them between two presses. It refers to this fixture, so
        // TearDown takes the factory out first.
        fFactory.emplace(TFindSearchWizardFactory{[this](QWidget *owner) {
            fOwners.push_back(owner);
            return std::make_unique<TSearchWizardStandIn>(owner, fQuery, fParams);
        }});
    }
    void TearDown() override
    {
        fFactory.reset();
        FindPedigreeOpen::TearDown();
    }
    int runCount()
    {
        return second().ReadInteger(QString::fromLatin1(kAdvancedSearchSection), q("Run count"), 0);
    }

    // A wizard's statement names its own columns: there is no lock, check-out or IDNum column
    // here, so Open cannot take those from the row.
    QStringList fQuery{q("SELECT Pedigrees.UserPedigreeID, Pedigrees.PedigreeName, "),
                       q("Pedigrees.GroupMembership AS Groups FROM Pedigrees "),
                       q("WHERE Pedigrees.UserPedigreeID LIKE :param0 ORDER BY UserPedigreeID;")};
    // A wizard gives bare values. The dialog adds the name by position, so this one is kept as
    // param0=FQ% and goes to :param0 above.
    QStringList fParams{q("FQ%")};
    std::vector<QWidget *> fOwners;
    std::optional<TFreshInstance<TFindSearchWizardFactory>> fFactory;
};

TEST_F(FindPedigreeWizard, TheFirstRunExplainsAndForgetItEndsThere)
{
    TFixedClock clock(kNow);
    const auto form = shown();
    ASSERT_TRUE(child<QPushButton>(*form, "AdvancedBtn")->isEnabled());
    // Custom buttons are numbered from mrCustomFirst in the order they are listed: +0 is Continue,
    // +1 is Forget it.
    scriptedPresenter().answerMessage(mrCustomFirst + 1);
    press(*form, "AdvancedBtn");
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages[0];
    EXPECT_EQ(message.title, q("Advanced search"));
    EXPECT_EQ(message.instruction, q("Search is carried out in four steps"));
    EXPECT_EQ(message.customButtons, QStringList({q("Continue"), q("Forget it")}));
    EXPECT_EQ(message.icon, int(tiInformation));
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    EXPECT_EQ(runCount(), 0);
}

TEST_F(FindPedigreeWizard, TheWizardsRowsAreListedAndRepeatedWithTheirValues)
{
    TFixedClock clock(kNow);
    {
        // This dialog has its own block so that it is destroyed before restart() begins the next
        // run.
        const auto form = shown();
        scriptedPresenter().answerMessage(mrCustomFirst);
        scriptedPresenter().answerModal(mrOk);
        press(*form, "AdvancedBtn");
        EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{q("TAdvancedSearchForm")});
        ASSERT_EQ(fOwners.size(), 1u);
        EXPECT_EQ(fOwners[0], form.get());
        EXPECT_EQ(runCount(), 1);
        QStringList numbers = listed(*form, "UserPedigreeID");
        // A case-sensitive ORDER BY gives FQ1, FQ3, fq2 and a case-insensitive one FQ1, fq2, FQ3.
        // Sorting here accepts both; FQ1 is in row 0 either way, which the Open below relies on.
        numbers.sort(Qt::CaseInsensitive);
        EXPECT_EQ(numbers, QStringList({q("FQ1"), q("fq2"), q("FQ3")}));
        ASSERT_EQ(form->results().value(0, q("UserPedigreeID")).toString(), q("FQ1"));
        EXPECT_EQ(label(*form, "NumPedsLbl"), q("    3 pedigrees selected"));
        EXPECT_EQ(form->numCol(), 11);
        EXPECT_EQ(previousFindSearch().params, QStringList{q("param0=FQ%")});
        EXPECT_TRUE(child<QPushButton>(*form, "OKBtn")->isDefault());
        // The wizard's row has no lock columns: Open reads them.
        setLock("FQ1", 1, q("ed2"), kNow);
        scriptedPresenter().answerMessage(mrOk);
        press(*form, "OKBtn");
        EXPECT_EQ(form->result(), int(mrOk));
        EXPECT_TRUE(form->readonly);
        EXPECT_EQ(form->selectedInd, -1);
    }
    // The second run asks no more; a new run of the program repeats the wizard's search.
    restart();
    // With a count of 1 the explanation is skipped, which is why the press on AdvancedBtn further
    // down has a modal answer queued and no message answer.
    second().WriteInteger(QString::fromLatin1(kAdvancedSearchSection), q("Run count"), 1);
    const auto form = shown();
    press(*form, "RepeatBtn");
    EXPECT_EQ(form->results().rowCount(), 3);
    scriptedPresenter().answerModal(mrOk);
    fParams = QStringList{q("fq2")};
    press(*form, "AdvancedBtn");
    EXPECT_EQ(listed(*form, "UserPedigreeID"), QStringList{q("fq2")});
}

TEST_F(FindPedigreeWizard, AWizardCancelledClosesTheDialogWritingNothing)
{
    TFixedClock clock(kNow);
    second().WriteInteger(QString::fromLatin1(kAdvancedSearchSection), q("Run count"), 1);
    const auto form = shown();
    // The search gives the dialog a filled grid and a kept statement, so there is something that
    // closing could write; the checks below find neither in the settings.
    findNumber(*form, q("FQ"));
    scriptedPresenter().answerModal(mrCancel);
    press(*form, "AdvancedBtn");
    EXPECT_EQ(form->result(), int(mrCancel));
    EXPECT_FALSE(second().SectionExists(QString::fromLatin1(kColumnWidthsSection)));
    EXPECT_FALSE(
        second().ValueExists(QString::fromLatin1(kAdvancedSearchSection), q("Previous SQL")));
}

TEST_F(FindPedigreeWizard, AFailingWizardStatementIsInvalidInputAndTheDialogStays)
{
    TFixedClock clock(kNow);
    second().WriteInteger(QString::fromLatin1(kAdvancedSearchSection), q("Run count"), 1);
    const auto form = shown();
    findNumber(*form, q("FQ"));
    // Copied after the plain search, so the last check shows that a failing statement does not
    // replace the one kept before it.
    const QStringList kept = previousFindSearch().statement;
    fQuery = QStringList{q("SELECT nothing FROM nowhere;")};
    scriptedPresenter().answerModal(mrOk);
    // The failure raises two messages in this order: one closed with OK, then the one with the Try
    // again button, checked below as messages[1].
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrCustomFirst);
    press(*form, "AdvancedBtn");
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    const TMessageRequest &message = scriptedPresenter().messages[1];
    EXPECT_EQ(message.title, q("Advanced search"));
    EXPECT_EQ(message.instruction, q("Invalid input"));
    EXPECT_EQ(message.content,
              q("The information you entered created an error. Please try again."));
    EXPECT_EQ(message.customButtons, QStringList{q("Try again")});
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(form->results().rowCount(), 0);
    EXPECT_EQ(previousFindSearch().statement, kept);
}

} // namespace
