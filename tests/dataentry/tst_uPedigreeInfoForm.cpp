/*
 * Drives the pedigree information form through its buttons and boxes and compares three things
 * afterwards: what the form ended with, the family object in memory and the row in the database.
 * In most scenarios a lambda is queued on the scripted presenter, the form is opened modally, and
 * the lambda acts on it while it is up; answers to nested dialogs and messages must be queued
 * before the click that opens them. The fixture records the UPDATE statements on Pedigrees, so a
 * test can tell which columns were written and whether anything was written at all. The date check
 * works differently: it builds the form itself and calls its handlers directly.
 */
#include "TStoredFamilyForm.h"
#include "admin/forms/uGroupsForm.h"
#include "database/uQZAddons.h"
#include "dataentry/forms/uMemoForm.h"
#include "dataentry/forms/uPedigreeInfoForm.h"
#include "foundation/uClock.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The pedigree information form over the fixture family "10" read from the pedigree database:
// OK writes the changed items in one update and the boxes into the family, Cancel and a refused
// number change nothing, and a reader changes nothing at all.

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

class PedigreeInfoForm : public TStoredFamilyForm
{
protected:
    void SetUp() override
    {
        TStoredFamilyForm::SetUp();
        // The helpers below address the row kShowcaseID. A failed assertion in SetUp keeps the
        // test body from running against another family.
        ASSERT_EQ(fPedigree.DBPedigreeID(), fixtures::kShowcaseID);
        fPedigree.setFromDatabase(true);
        // Installed after the base SetUp, so statements run while the fixture loads are not
        // counted. The match ignores case but needs the statement to begin with these words.
        fRecording.emplace([this](const QString &sql, const QVariantList &) {
            if (sql.startsWith(QLatin1String("UPDATE Pedigrees"), Qt::CaseInsensitive))
                fUpdates << sql;
            return true;
        });
    }

    // A missing child is reported by its name, but the null pointer is still returned: ASSERT
    // needs a function returning void, so only EXPECT works here. The names are the widgets'
    // object names, so renaming one in the form must be followed here.
    template <typename T> static T *child(QDialog &form, const char *name)
    {
        T *found = form.findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // QLineEdit::setText emits textChanged but neither textEdited nor editingFinished, and it
    // works on a read-only box too, which the reader test relies on.
    static void edit(QDialog &form, const char *name, const QString &text)
    {
        child<QLineEdit>(form, name)->setText(text);
    }
    // QPushButton::click does nothing on a disabled button, so a press also depends on the form
    // having enabled it.
    static void press(QDialog &form, const char *name) { child<QPushButton>(form, name)->click(); }
    /** Logs "tester" on as an administrator who may write, a member of `groups`. */
    static void logOnAdministratorIn(quint32 groups)
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        // Each right is one bit. Both are needed to use the groups button: an editor alone does
        // not see it, and an administrator without the right to write finds it disabled.
        row.permissions =
            bitset::fromMask((1u << TUserDetails::kEditor) | (1u << TUserDetails::kAdministrator));
        // Bit n stands for group n: (1 << 1) | (1 << 4) is 18, the groups 1 and 4.
        row.groupMembership = bitset::fromMask(groups);
        UserDetails().fillFromLogOn(row);
    }
    /** Shows the form for the family, lets `act` work on it and answers what it ends with. */
    int showAnd(const std::function<void(QDialog &)> &act, TPedigree *pedigree = nullptr)
    {
        // Queued before the form is opened, because the call below comes back only when the form
        // has ended. The result is read after `act`, so it reflects the button pressed there.
        scriptedPresenter().answerModal([act](QDialog &form) {
            act(form);
            return form.result();
        });
        return showPedigreeInformation(pedigree ? *pedigree : fPedigree, fSource.get(), nullptr);
    }
    // Reads the database rather than fPedigree, which tells a written value from one changed only
    // in memory. The column name goes into the statement as it is.
    QString stored(const char *column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Pedigrees WHERE PedigreeID = %2")
                          .arg(QLatin1String(column))
                          .arg(fixtures::kShowcaseID))
            .toString();
    }

    // Statement texts in the order they ran. A test that opens the form several times clears the
    // list before each count.
    QStringList fUpdates;
};

TEST_F(PedigreeInfoForm, ShowsTheFamilyItsUpdatesAndItsResults)
{
    logOn(TUserDetails::kAdministrator);
    showAnd([](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), q("Pedigree information"));
        EXPECT_EQ(child<QLineEdit>(form, "propName")->text(), q("O'Brien"));
        EXPECT_EQ(child<QLineEdit>(form, "propPedigreeNumber")->text(), q("10"));
        EXPECT_EQ(child<QLineEdit>(form, "propReviewReason")->text(), q("New diagnosis"));
        // The box lists the numbers of the set bits, so 0 and 2 stand for the mask 1 + 4 = 5.
        EXPECT_EQ(child<QLineEdit>(form, "GroupEB")->text(), q("0,2"));
        EXPECT_TRUE(child<QRadioButton>(form, "ConsanguinityUnknownRB")->isChecked());
        // The administrator sees the groups button; without the right to write it is disabled.
        EXPECT_FALSE(child<QPushButton>(form, "GroupsBtn")->isHidden());
        EXPECT_FALSE(child<QPushButton>(form, "GroupsBtn")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(form, "btnViewSnapshots")->isEnabled());
        auto *updates = child<QTableWidget>(form, "UpdatesGrid");
        // Inside a lambda ASSERT leaves only the lambda, not the test. It guards item(0, 0), which
        // is null in an empty grid.
        ASSERT_EQ(updates->rowCount(), 2);
        EXPECT_EQ(updates->item(0, 0)->text(), q("Ed O'Neill"));
        EXPECT_EQ(updates->horizontalHeaderItem(1)->text(), q("Date & time"));
        auto *results = child<QTableWidget>(form, "ObjectsGrid");
        ASSERT_EQ(results->rowCount(), 1);
        EXPECT_EQ(results->item(0, 2)->text(), q("Manchester"));
        EXPECT_EQ(results->horizontalHeaderItem(2)->text(), q("Type of calculation"));
        // Filling the boxes marks nothing.
        EXPECT_TRUE(static_cast<TPedigreeInfoForm &>(form).pedInfo().isEmpty());
    });
    logOn(TUserDetails::kEditor);
    showAnd([](QDialog &form) { EXPECT_TRUE(child<QPushButton>(form, "GroupsBtn")->isHidden()); });
}

TEST_F(PedigreeInfoForm, OKWritesOnlyTheChangedItemsInOneUpdate)
{
    struct Case
    {
        const char *name;
        std::function<void(QDialog &)> act;
        QStringList columns;
    };
    // The cases run in this order on the same family, so each one opens the form on what the
    // earlier ones changed. Had an earlier change stayed marked, its column would turn up in a
    // later case: "name and reason" expects two columns, not the comment as well.
    const Case cases[] = {
        {"untouched", [](QDialog &) {}, {}},
        {"comment",
         [](QDialog &f) { child<QPlainTextEdit>(f, "propComment")->setPlainText(q("Seen again")); },
         {q("comments")}},
        {"name and reason",
         [](QDialog &f) {
             edit(f, "propName", q("O'Brien-Kelly"));
             edit(f, "propReviewReason", q("Second diagnosis"));
         },
         {q("pedigreename"), q("reviewreason")}},
        {"consanguinity",
         [](QDialog &f) { child<QRadioButton>(f, "ConsanguinityYesRB")->click(); },
         {q("consanguinitychecked")}},
        {"date taken", [](QDialog &f) { edit(f, "DateTakenEB", q("2018")); }, {q("datetaken")}},
    };
    for (const Case &c : cases) {
        // Without this the count of one below would include the updates of earlier cases.
        fUpdates.clear();
        const int result = showAnd([&c](QDialog &form) {
            c.act(form);
            press(form, "OKBtn");
        });
        EXPECT_EQ(result, mrOk) << c.name;
        // OK on an untouched form still ends with mrOk but sends no statement, so there is no
        // first update to look into.
        if (c.columns.isEmpty()) {
            EXPECT_TRUE(fUpdates.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(fUpdates.size(), 1) << c.name;
        // The lists are compared in order, so the columns must come as the case names them.
        EXPECT_EQ(setColumns(fUpdates[0]), c.columns) << c.name;
    }
    EXPECT_EQ(fPedigree.Comment(), q("Seen again"));
    EXPECT_EQ(fPedigree.name(), q("O'Brien-Kelly"));
    // The click on the "Yes" button arrives in the family as 2.
    EXPECT_EQ(fPedigree.familyConsanguinity(), 2);
    EXPECT_EQ(stored("PedigreeName"), q("O'Brien-Kelly"));
    EXPECT_EQ(stored("ReviewReason"), q("Second diagnosis"));
    EXPECT_TRUE(stored("Comments").startsWith(q("Seen again")));
    // Columns nobody touched keep their values.
    EXPECT_EQ(stored("ReviewBy"), q("ed2"));
    EXPECT_EQ(stored("UserPedigreeID"), q("10"));
}

TEST_F(PedigreeInfoForm, CancelAndRefusedNumbersChangeNothing)
{
    // This second family exists only to own the number 'TAKEN', which the last case then types for
    // the family under test.
    exec(q("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, PedigreeName, IsInUse, LockedBy) "
           "VALUES (1099, 'TAKEN', 'Other', 0, 'Nil')"));
    struct Case
    {
        const char *name;
        QString number;
        bool cancel;
        bool told;
    };
    const Case cases[] = {
        {"Cancel", q("11"), true, false},
        {"empty number", QString(), false, true},
        {"blank number", q("   "), false, true},
        {"another family's number", q("TAKEN"), false, true},
    };
    for (const Case &c : cases) {
        fUpdates.clear();
        // Drops the messages of the previous case, so the size checked below counts this case
        // alone. It has to come before the new answer is queued.
        scriptedPresenter().reset();
        QString shownAfterwards;
        const int result = showAnd([&](QDialog &form) {
            if (c.told)
                scriptedPresenter().answerMessage(mrOk);
            edit(form, "propPedigreeNumber", c.number);
            // Name and comment are changed along with the number to show that a refused number
            // holds back the valid changes too.
            edit(form, "propName", q("Changed"));
            child<QPlainTextEdit>(form, "propComment")->setPlainText(q("Changed"));
            press(form, c.cancel ? "CancelBtn" : "OKBtn");
            shownAfterwards = child<QLineEdit>(form, "propPedigreeNumber")->text();
        });
        // This holds for the refused numbers as well, although OK was pressed there.
        EXPECT_EQ(result, mrCancel) << c.name;
        EXPECT_TRUE(fUpdates.isEmpty()) << c.name;
        EXPECT_EQ(fPedigree.PedigreeNumber(), q("10")) << c.name;
        EXPECT_EQ(fPedigree.name(), q("O'Brien")) << c.name;
        EXPECT_NE(fPedigree.Comment(), q("Changed")) << c.name;
        ASSERT_EQ(scriptedPresenter().messages.size(), c.told ? 1u : 0u) << c.name;
        if (c.told) {
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      q("Please ensure that the pedigree has a number"));
            // After a refusal the box holds the family's old number again: typing three blanks and
            // pressing OK leaves "10", not the blanks.
            EXPECT_EQ(shownAfterwards, q("10")) << c.name;
        }
    }
    EXPECT_EQ(stored("PedigreeName"), q("O'Brien"));
    // Its own number again is no other family's.
    fUpdates.clear();
    showAnd([](QDialog &form) {
        // setText emits textChanged only when the text differs, so writing "10" over "10" would go
        // unnoticed. The detour over "1" marks the number as changed, and the update names its
        // column even though the final text equals the stored one.
        edit(form, "propPedigreeNumber", q("1"));
        edit(form, "propPedigreeNumber", q("10"));
        press(form, "OKBtn");
    });
    ASSERT_EQ(fUpdates.size(), 1);
    EXPECT_EQ(setColumns(fUpdates[0]), QStringList{q("userpedigreeid")});
}

TEST_F(PedigreeInfoForm, AReaderOrAFamilyOpenedReadOnlyChangesNothing)
{
    // The first way takes the right to write from the user, the second closes the family itself to
    // a user who may write.
    const std::function<void()> readOnlyWays[] = {
        [this] { logOnReadOnly(); },
        [this] { fPedigree.setIsReadOnlyPedigree(true); },
    };
    for (const auto &makeReadOnly : readOnlyWays) {
        makeReadOnly();
        fUpdates.clear();
        showAnd([](QDialog &form) {
            EXPECT_TRUE(child<QLineEdit>(form, "propName")->isReadOnly());
            EXPECT_TRUE(child<QPlainTextEdit>(form, "propComment")->isReadOnly());
            EXPECT_FALSE(child<QRadioButton>(form, "ConsanguinityNoRB")->isEnabled());
            // setText ignores the read-only flag, so the box really does hold another name when OK
            // is pressed. The form must refuse to write it, not merely keep the user from typing.
            child<QLineEdit>(form, "propName")->setText(q("Changed anyway"));
            press(form, "OKBtn");
        });
        EXPECT_TRUE(fUpdates.isEmpty());
        EXPECT_EQ(fPedigree.name(), q("O'Brien"));
        // Both ways are undone after each pass; otherwise the second pass would still run with the
        // read-only user and prove nothing about the family's own flag.
        logOn(TUserDetails::kEditor);
        fPedigree.setIsReadOnlyPedigree(false);
    }
}

TEST_F(PedigreeInfoForm, TheGroupsButtonOffersTheUsersGroupsAndOKWritesTheChoice)
{
    // The dialog is always given group 4, so after mrOk the box reads "4" and the column holds 1
    // << 4 = 16. After Cancel both keep groups 0 and 2, mask 5. A user without groups is offered
    // the mask with all 32 bits set.
    const struct
    {
        const char *label;
        quint32 membership;
        quint32 offered;
        int answer;
        QString box;
        QString stored;
    } cases[] = {
        {"a user in groups", (1u << 1) | (1u << 4), (1u << 1) | (1u << 4), mrOk, "4", "16"},
        {"a user in no group is offered every group", 0, 0xFFFFFFFFu, mrOk, "4", "16"},
        {"Cancel keeps the groups",
         (1u << 1) | (1u << 4),
         (1u << 1) | (1u << 4),
         mrCancel,
         "0,2",
         "5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TUserRow row;
        row.userID = QStringLiteral("tester");
        row.permissions =
            bitset::fromMask((1u << TUserDetails::kEditor) | (1u << TUserDetails::kAdministrator));
        row.groupMembership = bitset::fromMask(c.membership);
        UserDetails().fillFromLogOn(row);
        // An earlier case may have left 16 behind, so the groups are put back to 5 in memory and
        // in the row alike.
        fPedigree.setGroup(5);
        exec(QStringLiteral("UPDATE Pedigrees SET GroupMembership = 5 WHERE PedigreeID = %1")
                 .arg(fixtures::kShowcaseID));
        bitset shownChosen;
        bitset shownOffered;
        QString box;
        showAnd([&](QDialog &form) {
            EXPECT_TRUE(child<QPushButton>(form, "GroupsBtn")->isEnabled());
            // Queued from inside the outer answer, once the information form is open and before
            // the click that opens the groups dialog. The captured locals are still alive then,
            // because the click returns only after the dialog has ended.
            scriptedPresenter().answerModal([&](QDialog &dialog) {
                // The cast to a reference throws if some other dialog was opened, so a wrong
                // window cannot pass unnoticed.
                auto &groups = dynamic_cast<TGroupsForm &>(dialog);
                EXPECT_EQ(groups.usage, forPedigree);
                shownChosen = groups.userGroups;
                shownOffered = groups.ownerGroups;
                // Set in the Cancel case too: the changed choice is there to be taken, and the
                // form has to ignore it.
                groups.userGroups = bitset::fromMask(1u << 4);
                return c.answer;
            });
            press(form, "GroupsBtn");
            // Read between the two clicks, so it shows what the groups dialog alone changed,
            // before OK writes anything.
            box = child<QLineEdit>(form, "GroupEB")->text();
            press(form, "OKBtn");
        });
        // The dialog opens with the family's groups 0 and 2 ticked, even where the user belongs to
        // neither.
        EXPECT_EQ(shownChosen.mask(), 5u);
        EXPECT_EQ(shownOffered.mask(), c.offered);
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(stored("GroupMembership"), c.stored);
    }
}

// The groups form's words fit the administrator who opens it from here: in several groups, in
// one, or in none (and then offered every group).
TEST_F(PedigreeInfoForm, TheGroupsFormSpeaksOfTheAdministratorsOwnGroups)
{
    const struct
    {
        const char *label;
        quint32 membership;
        const char *says;
    } cases[] = {
        {"several groups", (1u << 1) | (1u << 4), "You are a member of more than one group."},
        {"one group", 1u << 4, "You are a member of one group."},
        {"no group", 0, "You are not a member of any group, so every group can be assigned"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        logOnAdministratorIn(c.membership);
        QString said;
        showAnd([&](QDialog &form) {
            scriptedPresenter().answerModal([&](QDialog &dialog) {
                // The text is copied while the dialog is still open, and mrCancel leaves the
                // family's groups alone for the next case.
                said = dynamic_cast<TGroupsForm &>(dialog).PedLabel->text();
                return int(mrCancel);
            });
            press(form, "GroupsBtn");
            press(form, "CancelBtn");
        });
        // Only the beginning is compared, so the label may go on after these words.
        EXPECT_TRUE(said.startsWith(q(c.says))) << said.toStdString();
    }
}

// A group the list of groups names is shown by its name, one it does not name by its number; the
// choice is written as the groups' numbers all the same.
TEST_F(PedigreeInfoForm, TheGroupBoxNamesTheGroupsTheListNames)
{
    logOnAdministratorIn(0);
    // Group 0 gets no row at all and group 3 a row whose name is its own number; both must appear
    // as plain numbers beside "Oncology".
    exec(QStringLiteral("INSERT INTO UserGroups (GroupID, Name, Exclusive, GroupDescription) "
                        "VALUES (2, 'Oncology', 0, 'Cancer clinic'), (3, '3', 0, ''), "
                        "(4, 'Cardiac', 0, 'Heart clinic')"));
    // The mask is 1 + 4 + 8 = 13, the groups 0, 2 and 3.
    fPedigree.setGroup((1 << 0) | (1 << 2) | (1 << 3));
    QString shown;
    showAnd([&](QDialog &form) {
        shown = child<QLineEdit>(form, "GroupEB")->text();
        press(form, "CancelBtn");
    });
    EXPECT_EQ(shown, q("0,Oncology,3"));

    showAnd([&](QDialog &form) {
        scriptedPresenter().answerModal([](QDialog &dialog) {
            auto &groups = dynamic_cast<TGroupsForm &>(dialog);
            // The mask is 4 + 16 = 20: the box turns it into two names, the column keeps the
            // number.
            groups.userGroups = bitset::fromMask((1u << 2) | (1u << 4));
            return int(mrOk);
        });
        press(form, "GroupsBtn");
        shown = child<QLineEdit>(form, "GroupEB")->text();
        press(form, "OKBtn");
    });
    EXPECT_EQ(shown, q("Oncology,Cardiac"));
    EXPECT_EQ(stored("GroupMembership"), q("20"));
}

TEST_F(PedigreeInfoForm, AFamilyWithoutARowChangesInMemoryOnly)
{
    // The id -1 means that no row exists which an update could address, so the new number may
    // reach the object only.
    TPedigree numberless;
    ASSERT_EQ(numberless.DBPedigreeID(), -1);
    const int result = showAnd(
        [](QDialog &form) {
            EXPECT_EQ(child<QTableWidget>(form, "UpdatesGrid")->rowCount(), 0);
            EXPECT_EQ(child<QTableWidget>(form, "ObjectsGrid")->rowCount(), 0);
            EXPECT_FALSE(child<QPushButton>(form, "btnViewSnapshots")->isEnabled());
            edit(form, "propPedigreeNumber", q("NEW-7"));
            press(form, "OKBtn");
        },
        &numberless);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(numberless.PedigreeNumber(), q("NEW-7"));
    EXPECT_TRUE(fUpdates.isEmpty());
}

TEST_F(PedigreeInfoForm, ADateBoxIsCheckedByItsOwnText)
{
    // With today fixed at 1 June 2024, 1999 stays past and 2031 future whenever the test runs.
    const TFixedClock clock(QDate(2024, 6, 1));
    struct Case
    {
        const char *name;
        const char *box;
        const char *text;
        bool told;
    };
    // A date taken may not lie ahead, whereas a review date may: 2031 is refused in the one box
    // and accepted in the other.
    const Case cases[] = {
        {"date taken in the past", "DateTakenEB", "1999", false},
        {"date taken in the future", "DateTakenEB", "2031", true},
        {"review date in the future", "ReviewDateEB", "2031", false},
        {"review date unreadable", "ReviewDateEB", "31/31/31x", true},
    };
    for (const Case &c : cases) {
        scriptedPresenter().reset();
        if (c.told)
            scriptedPresenter().answerMessage(mrOk);
        // No modal run here, so the test makes the form's calls itself: family and source are set
        // before FormShow, the box texts only after it, and FormClose ends each pass.
        TPedigreeInfoForm form;
        form.setPedigree(&fPedigree);
        form.setSource(fSource.get());
        form.FormShow();
        // The creation date's box cannot be read: leaving the date taken must not read it.
        form.findChild<QLineEdit *>(q("DateCreatedEB"))->setText(q("not a date"));
        form.findChild<QLineEdit *>(QLatin1String(c.box))->setText(QLatin1String(c.text));
        // Compared as strings, since == on the two char pointers would compare addresses. The date
        // taken is checked through DateCreatedEBExit.
        if (QLatin1String(c.box) == QLatin1String("DateTakenEB"))
            form.DateCreatedEBExit();
        else
            form.ReviewDateEBExit();
        EXPECT_EQ(scriptedPresenter().messages.size(), c.told ? 1u : 0u) << c.name;
        form.FormClose();
    }
}

TEST_F(PedigreeInfoForm, AStoredResultIsShownAndPrinted)
{
    {
        // The fixed time applies only while the result is stored; the block ends it before the
        // form is opened.
        const TFixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        fSource->storeCalcResults(
            fPedigree, q("BRCAPRO"), {q("Risk of carrying"), q("BRCA1 12%")}, 12000);
    }
    // Holds copies of what the window showed, because the window is gone by the time the test
    // compares them.
    struct TShown
    {
        QString title, text, family;
        QColor colour;
        int pointSize = 0;
        QStringList visible; // the buttons shown
        QObject *owner = nullptr;
    };
    std::vector<TShown> shown;
    // A QPointer turns null when its object is deleted, which is how the last check sees that the
    // window went with the form.
    QPointer<TMemoForm> window;
    showAnd([&](QDialog &dialog) {
        auto &form = static_cast<TPedigreeInfoForm &>(dialog);
        window = form.resultsWindow();
        ASSERT_TRUE(window) << "made with the form";
        const auto answerShown = [&](QDialog &memo) {
            auto &text = static_cast<TMemoForm &>(memo);
            TShown seen{text.windowTitle(),
                        text.Memo()->toPlainText(),
                        text.Memo()->font().family(),
                        text.Memo()->palette().color(QPalette::Text),
                        text.Memo()->font().pointSize(),
                        {},
                        text.parent()};
            // isHidden asks whether the button itself was hidden; isVisible would also be false
            // for a button whose window is not on screen. Sorting makes the list independent of
            // the order of the children, with "&Help" before "Close".
            for (QPushButton *button : text.findChildren<QPushButton *>())
                if (!button->isHidden())
                    seen.visible << button->text();
            seen.visible.sort();
            shown.push_back(seen);
            return int(TMemoForm::mrMemoClose);
        };
        auto *grid = child<QTableWidget>(form, "ObjectsGrid");
        // One result comes from the fixture and one was stored above. The new one is in row 1, so
        // shown[0] is the new result and shown[1] the fixture's.
        ASSERT_EQ(grid->rowCount(), 2);
        // "Show result..." and a double click show the current result, each time anew.
        grid->setCurrentCell(1, 0);
        scriptedPresenter().answerModal(answerShown);
        form.showResultAction()->trigger();
        grid->setCurrentCell(0, 0);
        // An answer serves one window, so a new one is queued before the second showing.
        scriptedPresenter().answerModal(answerShown);
        Q_EMIT grid->cellDoubleClicked(0, 0);

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Landscape is set on purpose: the portrait page found afterwards can then only come from
        // printResult. The PDF file spares the test a real printer.
        printer.setPageOrientation(QPageLayout::Landscape);
        const QString pdf = fDir.filePath(q("result.pdf"));
        printer.setOutputFileName(pdf);
        grid->setCurrentCell(1, 0);
        EXPECT_TRUE(form.printResult(printer));
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
        EXPECT_EQ(printer.docName(), q("Printing results"));
        EXPECT_GT(QFileInfo(pdf).size(), 0);
    });
    EXPECT_TRUE(scriptedPresenter().texts.empty()) << "not the presenter's plain window";
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, q("Results of risk calculations"));
    EXPECT_EQ(shown[0].text, q("Risk of carrying\nBRCA1 12%"));
    EXPECT_EQ(shown[0].family, q("Courier New"));
    EXPECT_EQ(shown[0].pointSize, 10);
    EXPECT_EQ(shown[0].colour, QColor(0x00, 0x00, 0x80)) << "navy";
    // The results actions stay hidden: only "Close" and "&Help".
    EXPECT_EQ(shown[0].visible, (QStringList{q("&Help"), q("Close")}));
    EXPECT_NE(shown[0].owner, nullptr);
    EXPECT_FALSE(shown[1].text.isEmpty());
    EXPECT_NE(shown[1].text, shown[0].text) << "the fixture's own result";
    EXPECT_FALSE(window) << "let go with the form";
}

TEST_F(PedigreeInfoForm, SnapshotsWaitForTheViewer)
{
    exec(q("INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, userID, pedigreeID, Comment) "
           "VALUES (2, 'adm1', 1001, 'before the review')"));
    showAnd([](QDialog &form) {
        scriptedPresenter().answerMessage(mrOk);
        auto *button = child<QPushButton>(form, "btnViewSnapshots");
        // A click on a disabled button would do nothing, and the missing message would then hide
        // the real cause.
        ASSERT_TRUE(button->isEnabled());
        button->click();
    });
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, q("Snapshot Viewer"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, q("The Viewer is not available."));
}

TEST_F(PedigreeInfoForm, SnapshotsOpenInTheLoadedAddOnsBrowser)
{
    exec(q("INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, userID, pedigreeID, Comment) "
           "VALUES (2, 'adm1', 1001, 'before the review')"));
    const QString connection = fSource->pedigreeConnection()->ConnectionString();
    // Where the browser exists, snapshots.txt must hold three lines: the connection string, the
    // family's number 10 and its id, with no line break at the end.
    const struct
    {
        const char *why;
        const char *builtFile;
        QString shown; // empty: the viewer is not available
    } cases[] = {
        {"the browser gets the family's database, number and id",
         LINEACOR_ADDONS_STANDIN,
         connection + q("\n10\n") + QString::number(fixtures::kShowcaseID)},
        {"an add-ons library without the browser", LINEACOR_ADDONS_BARE, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh folder for each case, so a snapshots.txt left by the first cannot be found by
        // the second. It is declared before the add-ons object and therefore removed after that
        // object is gone.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // The built library is copied under the name kFileName, the one openDll is expected to
        // find in the folder.
        ASSERT_TRUE(
            QFile::copy(QString::fromUtf8(c.builtFile), folder.filePath(TQZAddons::kFileName)));
        TQZAddons addOns;
        const TScopedInstance<TQZAddons> inPlace(addOns);
        ASSERT_TRUE(addOns.openDll(folder.path()));
        scriptedPresenter().reset();
        const bool told = c.shown.isEmpty();
        showAnd([told](QDialog &form) {
            if (told)
                scriptedPresenter().answerMessage(mrOk);
            press(form, "btnViewSnapshots");
        });
        QFile shown(folder.filePath(q("snapshots.txt")));
        // A file that was never written reads as an empty string, which is just what the case
        // without a browser expects.
        EXPECT_EQ(shown.open(QIODevice::ReadOnly) ? QString::fromUtf8(shown.readAll()) : QString(),
                  c.shown);
        EXPECT_EQ(scriptedPresenter().messages.size(), told ? 1u : 0u);
    }
}

} // namespace
