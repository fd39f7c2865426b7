#include "TCheckInOutDatabases.h"
#include "TEnvironmentOverride.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/forms/uCheckInOutForm.h"
#include "database/forms/uCopyEntries.h"
#include "database/interfaces.h"
#include "foundation/uClock.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The check-in and check-out dialog on a central and a laptop pair of embedded databases: the
// page it opens on, the Add look-up and its choice list, the prefix search of the check-out
// list, the clinic tree's clicks, "Select All", and the laptop set-up program once a day.

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList texts(const QListWidget &list)
{
    QStringList result;
    for (int row = 0; row < list.count(); ++row)
        result << list.item(row)->text();
    return result;
}

// Returns the ticked entries in the order of the list, not of the ticking, so a comparison also
// checks where an added number was placed.
QStringList checkedTexts(const QListWidget &list)
{
    QStringList result;
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->checkState() == Qt::Checked)
            result << list.item(row)->text();
    return result;
}

// Noon leaves room on both sides: an hour later is still the same day, and a copy made whole days
// ago lies clear of midnight.
const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0));

/** A source that reports its connection as the test says. */
class TClinicSourceStandIn : public TPedigreeSources
{
public:
    explicit TClinicSourceStandIn(bool available)
        : TPedigreeSources(nullptr)
        , fAvailable(available)
    {}
    bool connectionIsAvailable() override { return fAvailable; }

private:
    bool fAvailable;
};

// Base for the dialog's tests. The fixed clock is a member, so it is in place before the test body
// makes a form and stays until after the form is gone.
class CheckInOutForm : public TCheckInOutDatabases
{
protected:
    /** The dialog on the fixture's pairs; the set-up program is looked for in the folder. */
    std::unique_ptr<TCheckInOutForm> makeForm(const QString &libraryFolder = QString())
    {
        // The form gets a pointer to the fixture's module but connection strings for the laptop,
        // which it opens and closes itself. The form must not outlive the fixture; the tests keep
        // it in a local variable.
        TCheckInOutSetup setup;
        setup.module = &module;
        setup.laptopPedigreeConnection = laptopConnection;
        setup.laptopUserConnection = laptopUserConnection;
        // The user name decides the clinic verdicts: a family checked out by "tester" counts as
        // this user's own copy, one by any other name as another user's.
        setup.userID = q("tester");
        setup.libraryFolder =
            libraryFolder.isEmpty() ? fDir.filePath(q("no-library")) : libraryFolder;
        setup.mayCheckInOut = [this] { return fMayCheckInOut; };
        return std::make_unique<TCheckInOutForm>(std::move(setup));
    }

    TFixedClock fClock{kNow};
    bool fMayCheckInOut = true;
};

// The limit is the start of the day seven days back, 8 December 00:00. A copy of eight days ago (7
// December, noon) is before it and overdue; one of six days ago (9 December) is not, and the
// dialog opens on the check-out page without a message.
TEST_F(CheckInOutForm, OpensOnTheCheckInPageOnlyWhenACopyIsOverdue)
{
    struct Case
    {
        int daysAgo;
        bool overdue;
    };
    for (const Case c : {Case{8, true}, Case{6, false}}) {
        // Both rounds share the same databases and presenter, so the family and the message of the
        // first round must go before the second.
        scriptedPresenter().reset();
        clearLaptop();
        addLaptopFamily(1, q("5001"), 2, kNow.addDays(-c.daysAgo));
        if (c.overdue)
            scriptedPresenter().answerMessage(mrOk);
        auto form = makeForm();
        form->FormShow();
        if (c.overdue) {
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      q("Please check back in expired pedigrees"));
            EXPECT_EQ(form->CheckInOutPageCtl->currentWidget(), form->CheckInTS);
            ASSERT_EQ(form->CheckedOutLB->count(), 1);
            // The entry starts with the check-out date in brackets, so just its end is compared
            // here.
            EXPECT_TRUE(form->CheckedOutLB->item(0)->text().endsWith(q("] 5001")));
        } else {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
            EXPECT_EQ(form->CheckInOutPageCtl->currentWidget(), form->CheckOutTS);
            EXPECT_EQ(form->CheckedOutLB->count(), 0);
        }
        // The laptop connection is opened for each list and closed after it.
        EXPECT_FALSE(laptop.Connected()) << c.daysAgo;
    }
}

TEST_F(CheckInOutForm, OpensCentredOnTheScreenEveryTime)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (int opening = 0; opening < 2; ++opening) {
        scriptedPresenter().reset();
        auto form = makeForm();
        // Moved away, as a user or the window system might leave it.
        form->move(area.topLeft() + QPoint(5, 5));
        QPoint offset;
        // The callback runs while the dialog is open, the one moment at which its final place can
        // be measured. Its return value ends the modal loop.
        scriptedPresenter().answerModal([&offset, &area](QDialog &dialog) {
            offset = dialog.frameGeometry().center() - area.center();
            return int(QDialog::Rejected);
        });
        form->showModalForm();
        // The centre of a rectangle is rounded to whole pixels, so a pixel in each direction is
        // allowed.
        EXPECT_LE(offset.manhattanLength(), 2) << opening;
    }
}

TEST_F(CheckInOutForm, ListsLaptopOnlyFamiliesAndHidesTheTreeWithoutTheRezuzSource)
{
    // 6001 is on both sides and 6002 on the laptop alone, so just 6002 is offered for copying to
    // the centre, and it starts unticked.
    addLaptopFamily(1, q("6001"), 0, kNow);
    addLaptopFamily(2, q("6002"), 0, kNow);
    addCentralFamily(nextCentralId(), q("6001"));
    // No Rezuz source, or one still waiting for its connection: no tree, a taller list.
    TClinicSourceStandIn waiting(false);
    for (TPedigreeSources *source :
         {static_cast<TPedigreeSources *>(nullptr), static_cast<TPedigreeSources *>(&waiting)}) {
        // The source is put in place before the form is made and, being declared first, is removed
        // after the form is destroyed.
        TClinicTreeSource inPlace{source};
        const TScopedInstance<TClinicTreeSource> slot(inPlace);
        auto form = makeForm();
        form->FormShow();
        EXPECT_EQ(texts(*form->CopyCentrallyLB), QStringList{q("6002")});
        EXPECT_TRUE(checkedTexts(*form->CopyCentrallyLB).isEmpty());
        EXPECT_EQ(form->PedigreesLB->height(), 401);
        EXPECT_TRUE(form->treeListClinics->isHidden());
        EXPECT_TRUE(form->lblTreeView->isHidden());
        EXPECT_TRUE(form->SelectLB->isHidden());
    }
}

TEST_F(CheckInOutForm, AddFindsOneOrOffersTheNumbersStartingWithTheText)
{
    // "12" is a number of its own and also the start of two others, which is what brings up the
    // choice list; "77" has no such company and is added at once.
    for (const char *number : {"12", "120", "1234", "77"})
        addCentralFamily(nextCentralId(), q(number));
    addCentralFamily(nextCentralId(), q("88"), 1, q("someone"));
    auto form = makeForm();

    form->LBEdit->setText(q("12"));
    form->AddBtnClick();
    EXPECT_FALSE(form->SelectLB->isHidden());
    EXPECT_TRUE(form->LBEdit->isHidden());
    EXPECT_EQ(texts(*form->SelectLB),
              (QStringList{q("None of these"), q("12"), q("120"), q("1234")}));
    // Row 0 is "None of these", so row 2 is "120". The choice also hides the list again and brings
    // back the empty edit field.
    form->SelectLBClick(2);
    EXPECT_EQ(checkedTexts(*form->PedigreesLB), QStringList{q("120")});
    EXPECT_TRUE(form->SelectLB->isHidden());
    EXPECT_FALSE(form->LBEdit->isHidden());
    EXPECT_TRUE(form->LBEdit->text().isEmpty());

    // "None of these" adds nothing.
    form->LBEdit->setText(q("12"));
    form->AddBtnClick();
    form->SelectLBClick(0);
    EXPECT_EQ(texts(*form->PedigreesLB), QStringList{q("120")});

    struct Case
    {
        const char *typed;
        const char *instruction; // empty: added
    };
    // "_" stands for any one character in an SQL LIKE pattern. Taken literally it starts no number
    // here, so it is refused rather than matching them all.
    const Case cases[] = {
        {"77", ""},
        {"88", "This pedigree is already checked out"},
        {"99", "Please enter a valid pedigree number"},
        {"_", "Please enter a valid pedigree number"},
    };
    for (const Case &c : cases) {
        scriptedPresenter().reset();
        if (*c.instruction)
            scriptedPresenter().answerMessage(mrOk);
        form->LBEdit->setText(q(c.typed));
        form->AddBtnClick();
        // The field is emptied after a refusal as well as after an addition.
        EXPECT_TRUE(form->LBEdit->text().isEmpty()) << c.typed;
        if (*c.instruction) {
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u) << c.typed;
            EXPECT_EQ(scriptedPresenter().messages[0].instruction, q(c.instruction));
        }
    }
    EXPECT_EQ(checkedTexts(*form->PedigreesLB), (QStringList{q("120"), q("77")}));
}

// The numbers offered for a check-out are those the window would open for the user: a group
// editor of group 1 is offered his groups' families, typed, chosen or clicked in the clinic tree,
// and none of another group's or of no group.
TEST_F(CheckInOutForm, OffersOnlyTheFamiliesTheUserMayOpen)
{
    // The logged-on user is shared by the whole program. The destructor puts an empty one back
    // even when an ASSERT leaves the test early, so later tests do not inherit the group rights.
    struct TLoggedOn
    {
        TLoggedOn()
        {
            TUserRow row;
            row.userID = q("tester");
            row.permissions.include(TUserDetails::kGroupEditor);
            // The mask has one bit per group: 2 is binary 10, so bit 1 is set, which stands for
            // group 1.
            row.groupMembership = bitset::fromMask(2);
            row.isValid = true;
            UserDetails().fillFromLogOn(row);
        }
        ~TLoggedOn() { UserDetails().fillFromLogOn(TUserRow{}); }
    } loggedOn;
    // A family is offered when its mask shares a bit with the user's 2. 2 (binary 10) and 6 (110)
    // do; 5 (101), 0 and NULL do not. So 31 and 34 are offered, and 32, 33 and 35 are not.
    const struct
    {
        const char *number;
        QVariant groups;
    } families[] = {{"31", 2}, {"32", 5}, {"33", QVariant()}, {"34", 6}, {"35", 0}};
    for (const auto &family : families) {
        addCentralFamily(nextCentralId(), q(family.number));
        QSqlQuery grouped(central.database());
        grouped.prepare(q("UPDATE Pedigrees SET GroupMembership=? WHERE UserPedigreeID=?"));
        grouped.addBindValue(family.groups);
        grouped.addBindValue(q(family.number));
        ASSERT_TRUE(grouped.exec()) << grouped.lastError().text().toStdString();
    }
    auto form = makeForm();

    form->LBEdit->setText(q("3"));
    form->AddBtnClick();
    EXPECT_EQ(texts(*form->SelectLB), (QStringList{q("None of these"), q("31"), q("34")}));
    // Closes the choice without adding anything, so that the next numbers are typed into the
    // visible edit field.
    form->SelectLBClick(0);
    // These families exist, but the user gets the same words as for a number that does not.
    for (const char *typed : {"32", "33", "35"}) {
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        form->LBEdit->setText(q(typed));
        form->AddBtnClick();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u) << typed;
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  q("Please enter a valid pedigree number"));
    }
    form->LBEdit->setText(q("34"));
    form->AddBtnClick();

    scriptedPresenter().reset();
    // The last of the five parts divided by semicolons is the pedigree number. The tree owns the
    // item, and the item owns its child, so neither is deleted here.
    auto *clinic = new QTreeWidgetItem(form->treeListClinics,
                                       QStringList{q("F1 clinic;2026-12-16;09:00;Ann Smith;31")});
    new QTreeWidgetItem(clinic, QStringList{q("---;2026-12-16;09:30;Bo Li;32")});
    scriptedPresenter().answerMessage(mrOk);
    // Clicking the parent takes its own number, 31, and that of its child. 32 is in the database
    // but outside the user's group, so it is reported as not existing.
    form->treeListClinicsClick(clinic);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              q("Pedigree number \"32\" does not exist"));
    EXPECT_EQ(checkedTexts(*form->PedigreesLB), (QStringList{q("34"), q("31")}));
}

// The choice of numbers takes its room from the list of families: the dialog keeps its height, so
// its buttons stay on the screen.
TEST_F(CheckInOutForm, TheChoiceOfNumbersKeepsTheDialogsHeight)
{
    for (const char *number : {"12", "120"})
        addCentralFamily(nextCentralId(), q(number));
    auto form = makeForm();
    form->FormShow();
    form->show();
    // Layout changes are applied when events are processed. Without this call, and those after
    // each step below, the heights read would be the old ones.
    QApplication::processEvents();
    const int height = form->height();
    const int listHeight = form->PedigreesLB->height();

    form->LBEdit->setText(q("12"));
    form->AddBtnClick();
    QApplication::processEvents();
    ASSERT_FALSE(form->SelectLB->isHidden());
    EXPECT_EQ(form->height(), height);
    EXPECT_LT(form->PedigreesLB->height(), listHeight);
    // "None of these", "12" and "120" make three rows, and all of them must fit into the height
    // taken from the list of families.
    EXPECT_GE(form->SelectLB->height(), 3 * form->SelectLB->sizeHintForRow(0));

    // Row 1 is "12"; choosing it hides the choice list, and the families must get back exactly the
    // height they gave up.
    form->SelectLBClick(1);
    QApplication::processEvents();
    EXPECT_EQ(form->height(), height);
    EXPECT_EQ(form->PedigreesLB->height(), listHeight);
    form->hide();
}

TEST_F(CheckInOutForm, TypingSelectsTheFirstMatchAfterTheFirstEntry)
{
    auto form = makeForm();
    for (const char *number : {"210", "100", "200", "ab1"})
        form->PedigreesLB->addItem(q(number));
    struct Case
    {
        const char *typed;
        const char *selected; // empty: none
    };
    // For "2" the search passes 100 and stops at 200, though 210 stands above it. "21" matches
    // nothing from the second entry down, so the search wraps round to the first. "3" matches
    // nothing and clears the selection left by the case before.
    const Case cases[] = {
        {"2", "200"},  // the search starts at the second entry
        {"21", "210"}, // and comes round to the first
        {"1", "100"},
        {"AB", "ab1"}, // without regard to case
        {"3", ""},
    };
    for (const Case &c : cases) {
        // Setting the text is enough to start the search; no handler is called by hand.
        form->LBEdit->setText(q(c.typed));
        const auto selected = form->PedigreesLB->selectedItems();
        if (*c.selected) {
            ASSERT_EQ(selected.size(), 1) << c.typed;
            EXPECT_EQ(selected.front()->text(), q(c.selected)) << c.typed;
        } else {
            EXPECT_TRUE(selected.isEmpty()) << c.typed;
        }
    }
}

TEST_F(CheckInOutForm, AClinicClickOffersEveryFamilyOfTheClinic)
{
    // The clinic covers four outcomes: 501 is free, 502 is checked out by this user, 503 is not at
    // the centre, and 504 is checked out by someone else.
    addCentralFamily(nextCentralId(), q("501"));
    addCentralFamily(nextCentralId(), q("502"), 1, q("tester"));
    addCentralFamily(nextCentralId(), q("504"), 1, q("other"));
    auto form = makeForm();
    auto *clinic = new QTreeWidgetItem(form->treeListClinics,
                                       QStringList{q("F1 clinic;2026-12-16;09:00;Ann Smith;501")});
    for (const char *number : {"502", "503", "504"})
        new QTreeWidgetItem(clinic, QStringList{q("---;2026-12-16;09:30;Bo Li;") + q(number)});
    auto *other = new QTreeWidgetItem(form->treeListClinics,
                                      QStringList{q("F2 clinic;2026-12-17;09:00;Cy Ng;601")});

    // A click that comes with an expansion does nothing.
    form->treeListClinicsExpanding();
    // 601 is not at the centre, so a click that was acted on would bring a message. Just this one
    // click is swallowed; the next one below works.
    form->treeListClinicsClick(other);
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    for (int i = 0; i < 3; ++i)
        scriptedPresenter().answerMessage(mrOk);
    // The click lands on 503, a child, and still takes in the parent and its siblings. The other
    // clinic is left alone, or 601 would add a fourth message.
    form->treeListClinicsClick(clinic->child(1));
    std::vector<QString> instructions;
    for (const TMessageRequest &message : scriptedPresenter().messages)
        instructions.push_back(message.instruction);
    EXPECT_EQ(instructions,
              (std::vector<QString>{q("Pedigree \"502\" is already checked out."),
                                    q("Pedigree number \"503\" does not exist"),
                                    q("Pedigree \"504\" is already checked out          by "
                                      "another user.")}));
    // 504 is added in spite of its message, as a copy to read; 502 and 503 are not.
    EXPECT_EQ(checkedTexts(*form->PedigreesLB), (QStringList{q("501"), q("504")}));
}

TEST_F(CheckInOutForm, SelectAllChecksEveryEntryOfItsPage)
{
    // The mark 2 makes both families checked-out copies, which fill the list of the ignore page
    // and that of the check-in page alike. Two lists with the same entries show whether a button
    // ticks its own page or the other.
    addLaptopFamily(1, q("7001"), 2, kNow);
    addLaptopFamily(2, q("7002"), 2, kNow);
    auto form = makeForm();
    form->CheckInOutPageCtl->setCurrentWidget(form->tsIgnore);
    ASSERT_EQ(form->chklstIgnore->count(), 2);
    EXPECT_TRUE(checkedTexts(*form->chklstIgnore).isEmpty());
    form->btn2Click();
    EXPECT_EQ(checkedTexts(*form->chklstIgnore).size(), 2);
    EXPECT_TRUE(checkedTexts(*form->CheckedOutLB).isEmpty());
    form->btnCheckAllClick();
    EXPECT_EQ(checkedTexts(*form->CheckedOutLB).size(), 2);
}

// The adapter works on the list it is given and keeps no copy of the items: what is set through it
// is read back from the widget, and the widget's own states are read through it.
TEST(ListWidgetCopyEntries, ReadAndMarkTheListsItems)
{
    QListWidget list;
    for (const auto &[text, state] :
         {std::pair{"11", Qt::Checked}, std::pair{"12", Qt::Unchecked}}) {
        // Made with the list as parent, the item is appended to it and owned by it.
        auto *item = new QListWidgetItem(q(text), &list);
        item->setCheckState(state);
    }
    TListWidgetCopyEntries entries(list);
    ASSERT_EQ(entries.count(), 2);
    EXPECT_TRUE(entries.isChecked(0));
    EXPECT_FALSE(entries.isChecked(1));
    entries.setText(1, q("12 copied"));
    entries.setSelected(1, true);
    EXPECT_EQ(list.item(1)->text(), q("12 copied"));
    EXPECT_TRUE(list.item(1)->isSelected());
    EXPECT_EQ(entries.text(0), q("11"));
    entries.setSelected(1, false);
    EXPECT_FALSE(list.item(1)->isSelected());
}

/** The user settings files and the laptop set-up program's stand-in, which logs its runs. */
class TLaptopSetupStandIn
{
public:
    // Returns one entry per run. A log that cannot be opened counts as no runs, since there is no
    // file before the first one; empty pieces are dropped, so the line break at the end does not
    // count as a run.
    QStringList runs() const
    {
        QFile file(fSetupDir.filePath(q("runs.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The order of these members matters: the folder comes first because the paths below are built
    // from it, and the settings files must exist before they are put in place. Destruction runs
    // backwards, so the folder goes last.
    QTemporaryDir fSetupDir;
    TSettingsFiles fFiles{fSetupDir.filePath(q("user.ini")),
                          fSetupDir.filePath(q("second.ini")),
                          fSetupDir.filePath(q("global.ini"))};
    const TScopedInstance<TSettingsFiles> fFilesInPlace{fFiles};
    const TEnvironmentOverride fLog{"LINEACOR_PORTAVEL_LOG",
                                    fSetupDir.filePath(q("runs.log")).toUtf8()};
    const QString fFolder = QFileInfo(q(LINEACOR_PORTAVEL_STANDIN)).absolutePath();
};

class LaptopSetupDaily : public ::testing::Test, protected TLaptopSetupStandIn
{
};

class CheckInOutActions : public CheckInOutForm, protected TLaptopSetupStandIn
{
};

TEST_F(CheckInOutActions, EachActionStartsTheSetUpProgramOnlyOnItsFirstRunOfTheDay)
{
    auto form = makeForm(fFolder);
    form->FormShow();
    for (int i = 0; i < 3; ++i)
        scriptedPresenter().answerMessage(mrOk);
    // All four actions ask for the day's run. The first one starts the program and marks the day;
    // the other three find the mark, so the log holds a single line.
    form->CheckOutBtnClick();
    form->CheckBackInBtnClick();
    form->CopyToCentreBtnClick();
    form->btnIgnoreClick();
    EXPECT_EQ(runs(), QStringList{fFolder + q("\t1")});
    // With nothing ticked, each copy says so rather than leaving its list as it was.
    ASSERT_EQ(scriptedPresenter().messages.size(), 3u);
    for (const TMessageRequest &message : scriptedPresenter().messages)
        EXPECT_EQ(message.instruction, q("No pedigree is ticked in the list."));
    // Both laptop connections are closed again after each action.
    EXPECT_FALSE(laptop.Connected());
    EXPECT_FALSE(form->extUserConnection.Connected());
    // Closing the connection must leave its string in place, as the next action opens it again.
    EXPECT_EQ(form->extUserConnection.ConnectionString(), laptopUserConnection);
}

TEST_F(LaptopSetupDaily, RunsOnceADayFromItsOwnFolderWithTheQuietSwitch)
{
    {
        // The second clock is an hour ahead on the same day, so the call is refused by date. The
        // block ends both clocks before the next day's is put in place.
        const TFixedClock clock(kNow);
        EXPECT_TRUE(runLaptopSetupDaily(fFolder));
        const TFixedClock later(kNow.addSecs(3600));
        EXPECT_FALSE(runLaptopSetupDaily(fFolder));
    }
    EXPECT_EQ(runs(), QStringList{fFolder + q("\t1")});

    // The file is read as raw bytes because reading it through the settings object would hide its
    // encoding. FF FE is the byte order mark of little-endian UTF-16.
    QFile settings(fFiles.userSettings().FileName());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray bytes = settings.readAll();
    EXPECT_TRUE(bytes.startsWith("\xff\xfe")) << "written as UTF-16";
    // The mark is the date alone, as year, month and day: 15 December 2026 becomes 20261215. The
    // time of day plays no part.
    EXPECT_EQ(fFiles.userSettings().ReadString(q("Checking in or out"), q("Last checked"), {}),
              q("20261215"));

    const TFixedClock nextDay(kNow.addDays(1));
    EXPECT_TRUE(runLaptopSetupDaily(fFolder));
    EXPECT_EQ(runs().size(), 2);
}

TEST_F(LaptopSetupDaily, AMissingProgramIsToldAndNotTriedAgainThatDay)
{
    const TFixedClock clock(kNow);
    scriptedPresenter().answerMessage(mrCancel);
    // True means that the day's attempt was made, not that the program ran. The day is marked even
    // when the start fails, so the second call returns false and brings no second message.
    EXPECT_TRUE(runLaptopSetupDaily(fSetupDir.filePath(q("empty"))));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, q("Starting new process"));
    EXPECT_FALSE(runLaptopSetupDaily(fSetupDir.filePath(q("empty"))));
    EXPECT_TRUE(runs().isEmpty());
}

} // namespace
