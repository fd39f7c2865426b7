/*
 * Drives the individual data form without a user and checks what it shows, what it marks as
 * changed and what reaches the model and the writer. Each test sets up a small family and its
 * settings, then queues a callback with the scripted presenter. Showing the form runs that
 * callback, which fills boxes or presses keys and ends with a modal result. Answers therefore have
 * to be queued before the step that asks for them. Afterwards the test compares the man, his
 * relatives and the recorded save calls with the expected outcome. The one form object is shown
 * repeatedly within a test, so many loops first put back what the previous round left.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "dataentry/forms/uIndDataForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TAction = std::function<void(TIndDataForm &)>;

// Looks through all levels below the form. A missing name is only recorded as a failure, and null
// is still returned, so a caller that dereferences the result crashes just after the name was
// reported.
template <typename W = QWidget> W *child(QWidget &form, const char *name)
{
    W *found = form.findChild<W *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Works for line edits only; combo boxes and memos are read through child() with their own type.
QString textOf(QWidget &form, const char *name)
{
    return child<QLineEdit>(form, name)->text();
}

// setText() emits textChanged but not textEdited, and it also works on a read-only or disabled
// box. The reader test relies on this to put text into a locked box.
void type(QWidget &form, const char *name, const QString &text)
{
    child<QLineEdit>(form, name)->setText(text);
}

// Selecting an index from code emits currentIndexChanged but not activated, so a handler that
// waits for a user's choice has to be triggered separately, as the pregnancy test does.
void choose(QWidget &form, const char *name, int index)
{
    child<QComboBox>(form, name)->setCurrentIndex(index);
}

// sendEvent() hands the key straight to the box and returns once it is handled, so the box needs
// no focus and the event can live on the stack. The text matters as well as the key, because a
// line edit inserts the text.
void press(QWidget *box, int key, const QString &text, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(box, &event);
}

// A family of three in memory: a man (stored, id 7), a partner of unknown sex and their child.
class DataForm : public ::testing::Test
{
protected:
    // The order of adding counts: the man is 0, the partner 1 and the child 2, and the child's
    // parent numbers refer to these positions. The writer is cleared last, so that a test starts
    // with no recorded calls.
    DataForm()
    {
        // The presenter outlives a single test, so answers or messages left from an earlier one
        // are dropped here, and again in the destructor.
        scriptedPresenter().reset();
        fMan = fPedigree.addSymbol();
        fMan->setSex(male);
        fMan->setFirstName(QStringLiteral("Sean"));
        fMan->setLastName(QStringLiteral("Quarrie"));
        fMan->setIndividualID(QStringLiteral("P-1"));
        fMan->setDBID(PedigreeDB, QStringLiteral("7"));
        fPartner = fPedigree.addSymbol();
        fPartner->setSex(sexUnknown);
        fChild = fPedigree.addSymbol();
        fChild->setMumID(1);
        fChild->setDadID(0);
        auto couple = std::make_unique<TRelationship>();
        // The partner is the mother in the couple although the sex is unknown, which leaves room
        // for the roles to swap when the man's sex is changed.
        couple->setMum(fPartner);
        couple->setDad(fMan);
        couple->addChild(fChild);
        fCouple = fPedigree.addRelationship(std::move(couple));
        fForm.basePedigree = &fPedigree;
        fWriter.clear();
    }
    ~DataForm() override { scriptedPresenter().reset(); }

    /** Shows the form for sym at page; `act` runs while it is shown and gives the result. */
    int show(TSymbol *sym, int page, std::function<int(TIndDataForm &)> act, bool readOnly = false)
    {
        // The answer must be in place before the call below, which needs it as soon as the form
        // opens. The cast holds because the only dialog opened through this helper is fForm.
        scriptedPresenter().answerModal(
            [act](QDialog &dialog) { return act(static_cast<TIndDataForm &>(dialog)); });
        return fForm.showIndividualDataForm(*sym, page, readOnly);
    }
    /** Shows the form for the man, acts, and presses OK. */
    void editAndOK(const TAction &act)
    {
        // form.result() is returned so that the showing ends with whatever the OK button set, not
        // with a value chosen by the test.
        show(fMan, 0, [&](TIndDataForm &form) {
            act(form);
            child<QPushButton>(form, "OKBtn")->click();
            return form.result();
        });
    }
    // Returns a copy holding only the saves of individuals' details, so it stays valid after
    // fWriter.clear(). Saved relationships are counted separately through fWriter.
    std::vector<TWriterCall> details() const
    {
        return fWriter.callsTo(QStringLiteral("saveIndDetail"));
    }

    // Declaration order matters here: members are built from top to bottom and destroyed in
    // reverse. The settings must exist before the scoped instance that puts them in place, and
    // both must outlive the form.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TPedigree fPedigree;
    TSymbol *fMan = nullptr;
    TSymbol *fPartner = nullptr;
    TSymbol *fChild = nullptr;
    TRelationship *fCouple = nullptr;
    // The parent widget has to stand before fForm. A QWidget deletes the children it still has,
    // and fForm is a member, so the form must be destroyed first and so leave its parent.
    QWidget fOwner;
    TIndDataForm fForm{&fOwner};
};

} // namespace

// ---- The frame ----

TEST_F(DataForm, everyPageHasItsCaptionHelpContextAndContent)
{
    // What is expected of one tab; content is the object name of a widget that must exist
    // somewhere inside that tab.
    struct Page
    {
        const char *caption;
        int helpContext;
        const char *content; // the container a later page fills, or the notice's label
        bool notAvailable;
    };
    // A row's position is the page number other tests pass when showing the form: Manifestations
    // is 1, Symbols 2, Markers 6 and Haplotype bars 8. Moving a page means changing those numbers
    // too.
    const Page pages[] = {
        {"Identifying information", 440, "propFirstName", false},
        {"Manifestations", 450, "ManifestationsPage", false},
        {"Symbols", 243, "SymbolsPage", false},
        {"Test results", 455, "TestResultsPage", false},
        {"Info for risks", 0, "RiskInfoPage", false},
        {"User DB info", 460, "UserDBPage", false},
        {"Markers", 1820, "MarkersPage", false},
        {"Information for popup", 0, "PopupMemo", false},
        {"Haplotype bars", 2050, "HaplotypeBarsPage", false},
    };
    auto *tabs = child<QTabWidget>(fForm, "PageControl");
    // These two stop the test on a mismatch, because the loop below uses the tab index to read
    // pages[].
    ASSERT_EQ(tabs->count(), int(std::size(pages)));
    ASSERT_EQ(tabs->count(), int(TIndDataForm::kPageCount));
    for (int i = 0; i < tabs->count(); ++i) {
        const Page &page = pages[i];
        EXPECT_EQ(tabs->tabText(i), QLatin1String(page.caption));
        // The help context is kept in a property named tag. A tab without that property would also
        // read as 0.
        EXPECT_EQ(tabs->widget(i)->property("tag").toInt(), page.helpContext) << page.caption;
        QWidget *content = tabs->widget(i)->findChild<QWidget *>(QLatin1String(page.content));
        ASSERT_NE(content, nullptr) << page.caption;
        if (page.notAvailable) {
            EXPECT_EQ(static_cast<QLabel *>(content)->text(),
                      QStringLiteral("This page is not available yet."));
        }
    }
    // This is the title before any showing; showing the form for an individual replaces it.
    EXPECT_EQ(fForm.windowTitle(), QStringLiteral("Individual data editing form"));
}

// Finds the controls by their "prop" name prefix at any depth and then compares the direct parent,
// so one that was moved into a group box is still found and reported.
TEST_F(DataForm, everyBoundControlIsADirectChildOfTheFirstPage)
{
    // Applying reaches direct children only: a bound control nested deeper would never be saved.
    QWidget *page = child(fForm, "IdentifyingPage");
    const auto bound = fForm.findChildren<QWidget *>();
    int count = 0;
    for (QWidget *control : bound) {
        if (!control->objectName().startsWith(QLatin1String("prop")))
            continue;
        ++count;
        EXPECT_EQ(control->parentWidget(), page) << control->objectName().toStdString();
    }
    // Keeps the loop from passing because it matched too little, for instance after a rename.
    // Adding or removing a control with the prefix means changing this number. Boxes such as
    // DOBEB, AgeEB and CommentEB lack the prefix and are not counted.
    EXPECT_EQ(count, 27);
}

// Covers the way from model to boxes; closingTurnsTheBoxesIntoTheModelsValues covers the way back.
// The count -1, for example, appears as "n" here and "n" is stored as -1 there.
TEST_F(DataForm, showingFillsTheFirstPageFromTheIndividual)
{
    fMan->setNumIndsRepresented(-1);
    fMan->DOB().setAsString(QStringLiteral("1950"));
    fMan->setComment({QStringLiteral("one"), QStringLiteral("two")});
    show(fMan, 0, [&](TIndDataForm &form) {
        EXPECT_EQ(textOf(form, "propFirstName"), QStringLiteral("Sean"));
        EXPECT_EQ(child<QComboBox>(form, "propLastName")->currentText(), QStringLiteral("Quarrie"));
        auto *sex = child<QComboBox>(form, "propSex");
        EXPECT_EQ(sex->count(), 4);
        EXPECT_EQ(sex->currentText(), QStringLiteral("Male"));
        EXPECT_EQ(child<QComboBox>(form, "propIndState")->currentText(), QStringLiteral("Alive"));
        EXPECT_EQ(textOf(form, "numIndsEB"), QStringLiteral("n"));
        EXPECT_EQ(textOf(form, "DOBEB"), QStringLiteral("1950"));
        EXPECT_EQ(textOf(form, "DBIDEB"), QStringLiteral("7"));
        EXPECT_EQ(child<QPlainTextEdit>(form, "CommentEB")->toPlainText(),
                  QStringLiteral("one\ntwo"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Individual data for: Sean Quarrie"));
        EXPECT_TRUE(form.changeMask().isEmpty()) << "filling marks nothing";
        return int(mrCancel);
    });
    // Proves that the form was really shown once. Without a showing the callback, and with it
    // every check inside, would be skipped silently.
    EXPECT_TRUE(scriptedPresenter().modals.size() == 1u);
}

TEST_F(DataForm, captionFallsBackToTheIdentifiersInWordsAndKeepsAnEmptyText)
{
    struct Case
    {
        const char *first, *last, *id, *number;
        const char *caption;
    };
    // A name wins over the identifiers. Without one, the identifier and the number are joined with
    // a comma, and a part that is empty is left out together with its separator. When all four are
    // empty the title is not touched. The number "0" counts as present.
    const Case cases[] = {
        {"Ann", "Lee", "X", "0", "Individual data for: Ann Lee"},
        {"", "", "P-9", "0", "Individual data for: P-9, Id number 0"},
        {"", "", "", "0", "Individual data for: Id number 0"},
        {"", "", "P-9", "", "Individual data for: P-9"},
        {"", "", "", "", "kept"},
    };
    for (const Case &c : cases) {
        fMan->setFirstName(QLatin1String(c.first));
        fMan->setLastName(QLatin1String(c.last));
        fMan->setIndividualID(QLatin1String(c.id));
        fMan->setPtNo(QLatin1String(c.number));
        // Set anew for each case, since the form still carries the previous case's caption and the
        // last row has to find this text unchanged.
        fForm.setWindowTitle(QStringLiteral("kept"));
        show(fMan, 0, [&](TIndDataForm &form) {
            EXPECT_EQ(form.windowTitle(), QLatin1String(c.caption)) << c.caption;
            return int(mrCancel);
        });
    }
}

TEST_F(DataForm, healthNumberMaskAndLabelFollowTheirFormats)
{
    struct Case
    {
        eHealthNumFormats own, setting;
        const char *mask, *label;
    };
    // The individual's own format decides both mask and label. If it is hnfNone, the mask comes
    // from the setting while the label stays "unformatted": the fourth row has the NHS mask
    // without the NHS label. If both are hnfNone, a mask of optional characters remains.
    const Case cases[] = {
        {hnfNHS, hnfNone, "999 999 9999;_", "NHS number:"},
        {hnfSocialSecurity, hnfNHS, "999-99-9999;_", "Social Security number:"},
        {hnfKennitala, hnfNone, "999999-9999;_", "Kennitala:"},
        {hnfNone, hnfNHS, "999 999 9999;_", "Health number (unformatted):"},
        {hnfNone, hnfNone, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "Health number (unformatted):"},
    };
    for (const Case &c : cases) {
        fMan->setHealthNumFormat(c.own);
        fSettings.setHealthNumFormat(c.setting);
        show(fMan, 0, [&](TIndDataForm &form) {
            EXPECT_EQ(child<QLineEdit>(form, "propHealthNum")->inputMask(), QLatin1String(c.mask));
            EXPECT_EQ(child<QLabel>(form, "HealthNumLabel")->text(), QLatin1String(c.label));
            return int(mrCancel);
        });
    }
}

// Asks for a page by number and reads which one is current once the form is up. A page that is not
// available to this individual or under these settings gives way to page 0.
TEST_F(DataForm, pageToOpenFallsBackToTheFirstPage)
{
    struct Case
    {
        const char *name;
        int tab;
        bool stored;
        bool symbolPage;
        bool haplotypes;
        int opened;
    };
    // Each condition appears with and without its requirement: markers (6) need a stored
    // individual, symbols (2) need associations, bars (8) need markers to be shown. Diagnoses (1)
    // open even for an unsaved individual. 12 lies beyond the last page.
    const Case cases[] = {
        {"diagnoses of an unsaved individual", 1, false, false, false, 1},
        {"markers of an unsaved individual", 6, false, false, false, 0},
        {"markers of a stored individual", 6, true, false, false, 6},
        {"marks without associations", 2, true, false, false, 0},
        {"marks with associations", 2, true, true, false, 2},
        {"bars without markers shown", 8, true, false, false, 0},
        {"bars with markers on chromosome 0", 8, true, false, true, 8},
        {"a page beyond the last", 12, true, false, false, 0},
    };
    for (const Case &c : cases) {
        fMan->setDBID(PedigreeDB, c.stored ? QStringLiteral("7") : QString());
        fSettings.setUseSymbolAssociations(c.symbolPage);
        fSettings.setShowGeneticMarkers(c.haplotypes);
        fSettings.setChromosomeOrSet(QStringLiteral("0"));
        // The tab control keeps its page between showings, so without this a fallback to page 0
        // could not be told from a page left over from the previous case.
        child<QTabWidget>(fForm, "PageControl")->setCurrentIndex(0);
        // -1 is no page, so a callback that never ran cannot pass for a fallback to page 0.
        int opened = -1;
        show(fMan, c.tab, [&](TIndDataForm &form) {
            opened = child<QTabWidget>(form, "PageControl")->currentIndex();
            // The page's one note on unsaved individuals, and only for them.
            int notesShown = 0;
            // isVisibleTo() asks whether the label would show if its tab did. Plain isVisible()
            // would be false here, because the tab is not the current one and the dialog itself
            // need not be on screen.
            for (const QLabel *label : child(form, "UserDBTab")->findChildren<QLabel *>())
                if (label->text().startsWith(QLatin1String("Only accessible"))
                    && label->isVisibleTo(child(form, "UserDBTab")))
                    ++notesShown;
            EXPECT_EQ(notesShown, c.stored ? 0 : 1) << c.name;
            return int(mrCancel);
        });
        EXPECT_EQ(opened, c.opened) << c.name;
    }
}

// ---- Marking and writing ----

TEST_F(DataForm, userActionsMarkExactlyTheirFieldsAndOKWritesThemOnce)
{
    // marked holds exactly the fields the single save must carry: one field too many fails the
    // comparison just as a missing one does.
    struct Case
    {
        const char *name;
        TAction act;
        setSymInfo marked;
    };
    // The cases build on each other: each OK changes the same man and nothing is put back. A new
    // value must therefore differ from what is already there, and the checks after the loop look
    // at the sum of all cases.
    const Case cases[] = {
        {"nothing", [](TIndDataForm &) {}, {}},
        {"first name",
         [](TIndDataForm &f) { type(f, "propFirstName", QStringLiteral("Ian")); },
         {siFirstName}},
        {"surname typed",
         [](TIndDataForm &f) {
             child<QComboBox>(f, "propLastName")->setEditText(QStringLiteral("Rowe"));
         },
         {siSurname}},
        {"status", [](TIndDataForm &f) { choose(f, "propIndState", int(Deceased)); }, {siIndState}},
        {"date of birth and age",
         [](TIndDataForm &f) {
             type(f, "DOBEB", QStringLiteral("1960"));
             type(f, "AgeEB", QStringLiteral("40"));
         },
         {siDOB, siAge}},
        {"comment",
         [](TIndDataForm &f) {
             child<QPlainTextEdit>(f, "CommentEB")->setPlainText(QStringLiteral("new"));
         },
         {siComment}},
        {"verified alone",
         [](TIndDataForm &f) { child<QCheckBox>(f, "propHealthNumVerified")->toggle(); },
         {siHNVerified}},
        {"hidden details",
         [](TIndDataForm &f) { child<QCheckBox>(f, "propHideInfo")->toggle(); },
         {siDetailsHidden}},
        {"pop-up text",
         [](TIndDataForm &f) {
             child<QPlainTextEdit>(f, "PopupMemo")->setPlainText(QStringLiteral("pop"));
         },
         {siPopupInfo}},
        {"number of individuals",
         [](TIndDataForm &f) { type(f, "numIndsEB", QStringLiteral("3")); },
         {siNumInd}},
    };
    for (const Case &c : cases) {
        fWriter.clear();
        editAndOK(c.act);
        const auto written = details();
        // An untouched form must produce no call at all, not a call with an empty set of fields.
        if (c.marked.isEmpty()) {
            EXPECT_TRUE(written.empty()) << c.name << ": an untouched page writes nothing";
            continue;
        }
        ASSERT_EQ(written.size(), 1u) << c.name;
        EXPECT_EQ(written[0].symFields, c.marked) << c.name;
        EXPECT_EQ(written[0].symbol, fMan);
    }
    EXPECT_EQ(fMan->FirstName(), QStringLiteral("Ian"));
    EXPECT_EQ(fMan->LastName(), QStringLiteral("Rowe"));
    EXPECT_TRUE(fMan->healthNumVerified());
    EXPECT_EQ(fMan->numIndsRepresented(), 3);
    EXPECT_EQ(fMan->PopupInfo(), QStringList{QStringLiteral("pop")});
}

// Makes the same three edits before each way of closing. Closing by the window frame counts as OK
// and saves, while Escape counts as Cancel and drops the edits.
TEST_F(DataForm, okFrameCloseAndCancelKeepWhatEachPromises)
{
    struct Case
    {
        const char *name;
        std::function<void(TIndDataForm &)> end;
        bool saved;
        int result;
    };
    const Case cases[] = {
        {"OK", [](TIndDataForm &f) { child<QPushButton>(f, "OKBtn")->click(); }, true, mrOk},
        {"frame",
         [](TIndDataForm &f) {
             // The form is shown first so that close() acts on a visible window, as the frame's
             // own button would.
             f.show();
             f.close();
         },
         true,
         mrOk},
        {"Cancel",
         [](TIndDataForm &f) { child<QPushButton>(f, "CancelBtn")->click(); },
         false,
         mrCancel},
        {"Escape",
         [](TIndDataForm &f) {
             // Sent to the dialog itself and not to a box, so no edit control can take the key
             // first.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&f, &escape);
         },
         false,
         mrCancel},
    };
    for (const Case &c : cases) {
        fWriter.clear();
        // The saving cases change the man, so his values are put back; otherwise a later Cancel
        // could not be told from an earlier save.
        fMan->setFirstName(QStringLiteral("Sean"));
        fMan->DOB().setAsString(QString());
        fMan->setComment({});
        const int result = show(fMan, 0, [&](TIndDataForm &form) {
            type(form, "propFirstName", QStringLiteral("Ian"));
            type(form, "DOBEB", QStringLiteral("1961"));
            child<QPlainTextEdit>(form, "CommentEB")->setPlainText(QStringLiteral("typed"));
            c.end(form);
            return form.result();
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(fMan->FirstName(), c.saved ? QStringLiteral("Ian") : QStringLiteral("Sean"))
            << c.name;
        EXPECT_EQ(fMan->DOB().AsString(), c.saved ? QStringLiteral("1961") : QString()) << c.name;
        EXPECT_EQ(fMan->comment(), c.saved ? QStringList{QStringLiteral("typed")} : QStringList())
            << c.name;
        EXPECT_EQ(details().size(), c.saved ? 1u : 0u) << c.name;
    }
}

// Checks the lock twice over: the controls refuse input, and pressing OK saves nothing even when
// the text in the boxes has changed.
TEST_F(DataForm, aReaderSeesAllAndChangesNothing)
{
    show(
        fMan,
        0,
        [&](TIndDataForm &form) {
            EXPECT_TRUE(child<QLineEdit>(form, "propFirstName")->isReadOnly());
            EXPECT_FALSE(child<QComboBox>(form, "propSex")->isEnabled());
            EXPECT_FALSE(child<QCheckBox>(form, "propNoIssue")->isEnabled());
            EXPECT_TRUE(child<QPlainTextEdit>(form, "CommentEB")->isReadOnly());
            EXPECT_EQ(textOf(form, "propFirstName"), QStringLiteral("Sean"));
            // Setting text from code gets past the read-only state, so the boxes now differ from
            // the model. OK must still leave the man alone.
            type(form, "propFirstName", QStringLiteral("Ian"));
            type(form, "DODEB", QStringLiteral("2001"));
            child<QPushButton>(form, "OKBtn")->click();
            return form.result();
        },
        true);
    EXPECT_EQ(fMan->FirstName(), QStringLiteral("Sean"));
    EXPECT_TRUE(fMan->DOD().AsString().isEmpty());
    // A date of death would make him deceased on a normal OK, so the status has to be checked as
    // well as the date.
    EXPECT_EQ(fMan->IndState(), Alive);
    // Looks at calls of every kind, not only at saves of details.
    EXPECT_TRUE(fWriter.calls().empty());

    // The next writer's showing has its controls back.
    show(fMan, 0, [&](TIndDataForm &form) {
        EXPECT_FALSE(child<QLineEdit>(form, "propFirstName")->isReadOnly());
        EXPECT_TRUE(child<QComboBox>(form, "propSex")->isEnabled());
        // This box is read-only for writers too. Unlocking must bring back each control's own
        // state and not simply open everything.
        EXPECT_TRUE(child<QLineEdit>(form, "propPtNo")->isReadOnly()) << "as designed";
        return int(mrCancel);
    });
}

// Searches the tabs themselves instead of a fixed list of names, so a control added later is
// covered without a change here.
TEST_F(DataForm, aReaderFindsNoEditableFieldOnAnyPage)
{
    // Every control a reader can type into or change, page by page: none is left.
    fSettings.setUseSymbolAssociations(true);
    fSettings.setShowGeneticMarkers(true);
    // Returns the name and class of each control on the page that is still open to change; an
    // empty list is the wanted result. Disabled or hidden controls do not count.
    const auto editable = [](QWidget &page) {
        QStringList names;
        for (QWidget *w : page.findChildren<QWidget *>()) {
            if (!w->isEnabled() || !w->isVisibleTo(&page))
                continue;
            bool open = false;
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                open = !edit->isReadOnly();
            else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
                open = !memo->isReadOnly();
            else if (auto *text = qobject_cast<QTextEdit *>(w))
                open = !text->isReadOnly();
            else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
                open = !spin->isReadOnly();
            else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
                // A list or grid whose cells take typing.
                const QAbstractItemModel *model = view->model();
                // A view is left out if it has no model, is a header, never starts editing or sits
                // directly in a combo box. For the others one editable cell is enough, and both
                // loops stop there.
                if (!model || qobject_cast<QHeaderView *>(w)
                    || view->editTriggers() == QAbstractItemView::NoEditTriggers
                    || qobject_cast<QComboBox *>(w->parentWidget()))
                    continue;
                for (int r = 0; r < model->rowCount() && !open; ++r)
                    for (int c = 0; c < model->columnCount() && !open; ++c)
                        open = model->flags(model->index(r, c)) & Qt::ItemIsEditable;
            }
            else if (qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w)
                     || qobject_cast<QRadioButton *>(w))
                open = true;
            else if (auto *button = qobject_cast<QPushButton *>(w))
                open = true, (void)button;
            // Finding and choosing what to look at is not a change.
            static const QStringList looking{QStringLiteral("SearchEdit"),
                                              QStringLiteral("ChromosomeCB")};
            if (open && !looking.contains(w->objectName()))
                names << w->objectName() + QLatin1Char('(') + w->metaObject()->className()
                             + QLatin1Char(')');
        }
        return names;
    };
    {
        show(
            fMan,
            0,
            [&](TIndDataForm &form) {
                auto *pages = child<QTabWidget>(form, "PageControl");
                for (int i = 0; i < pages->count(); ++i) {
                    if (!pages->isTabVisible(i))
                        continue;
                    pages->setCurrentIndex(i);
                    // Comparing with an empty list, rather than checking its size, makes a failure
                    // print which controls were left open.
                    EXPECT_EQ(editable(*pages->widget(i)), QStringList())
                        << pages->widget(i)->objectName().toStdString();
                }
                return int(mrCancel);
            },
            true);
    }
    EXPECT_TRUE(fWriter.calls().empty());
}

// The man becomes female and so moves to the mother's place, which pushes the partner to the
// father's. The child's numbers swap with them: mother 1 and father 0 become mother 0 and father
// 1.
TEST_F(DataForm, aSexChangeMakesThePartnershipFollowAsTheWindowsOwnDoes)
{
    editAndOK([](TIndDataForm &f) { choose(f, "propSex", int(female)); });
    EXPECT_EQ(fMan->sex(), female);
    EXPECT_EQ(fCouple->Mum(), fMan);
    EXPECT_EQ(fCouple->Dad(), fPartner);
    EXPECT_EQ(fChild->MumID(), 0);
    EXPECT_EQ(fChild->DadID(), 1);
    const auto written = details();
    // Two detail saves are expected, the changed individual first and then the child with both
    // parent fields. The partner gets none, since only the partner's role in the couple changed,
    // and that is stored with the relationship.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].symFields, setSymInfo{siSex});
    EXPECT_EQ(written[1].symbol, fChild);
    EXPECT_EQ(written[1].symFields, (setSymInfo{siMum, siDad}));
    EXPECT_EQ(fWriter.count(QStringLiteral("saveRelationship")), 1);
}

TEST_F(DataForm, closingTurnsTheBoxesIntoTheModelsValues)
{
    struct Case
    {
        const char *count;
        int represented;
    };
    // "n" means -1 and "?" means -2. Text that is no number, such as "x", also gives -2. Zero and
    // an empty box fall back to 1, 4 is taken as it is, and 25 is too large to be kept as a count
    // and becomes -1.
    const Case cases[] = {{"n", -1}, {"?", -2}, {"x", -2}, {"0", 1}, {"25", -1}, {"", 1}, {"4", 4}};
    for (const Case &c : cases) {
        editAndOK([&](TIndDataForm &f) { type(f, "numIndsEB", QLatin1String(c.count)); });
        EXPECT_EQ(fMan->numIndsRepresented(), c.represented) << c.count;
    }

    // A date of death makes a living individual deceased, and that is written too.
    fWriter.clear();
    editAndOK([](TIndDataForm &f) { type(f, "DODEB", QStringLiteral("2010")); });
    EXPECT_EQ(fMan->IndState(), Deceased);
    ASSERT_EQ(details().size(), 1u);
    EXPECT_EQ(details()[0].symFields, (setSymInfo{siDOD, siIndState}));

    // A health-number box with only its mask's literals is an empty number.
    fMan->setHealthNumFormat(hnfNHS);
    fMan->setHealthNum(QStringLiteral("9434765919"));
    editAndOK([](TIndDataForm &f) { type(f, "propHealthNum", QString()); });
    EXPECT_EQ(fMan->healthNum(), QString());
    // The ten digits go in without spaces, but the number comes back with the mask's spaces in it:
    // the stored value is the formatted text.
    editAndOK([](TIndDataForm &f) { type(f, "propHealthNum", QStringLiteral("9434765919")); });
    EXPECT_EQ(fMan->healthNum(), QStringLiteral("943 476 5919"));
}

// Pressing U in the birth date box is a command only if transfer is on and the identifier is
// empty. Otherwise it is an ordinary key and its letter lands in the box.
TEST_F(DataForm, theUKeyTurnsAFullBirthDateIntoTheUserIdentifier)
{
    struct Case
    {
        const char *name;
        bool transfer;
        const char *id;
        const char *dob;
        const char *idAfter;
        bool keyDropped;
    };
    // 12/03/1940 is read day first and gives 19400312 followed by a hyphen. A year alone or an
    // unreadable date gives no identifier, but the key is swallowed all the same, so idAfter and
    // keyDropped are checked separately.
    const Case cases[] = {
        {"full date", true, "", "12/03/1940", "19400312-", true},
        {"year only", true, "", "1940", "", true},
        {"unreadable", true, "", "40/40/40", "", true},
        {"identifier given", true, "P-2", "12/03/1940", "P-2", false},
        {"transfer off", false, "", "12/03/1940", "", false},
    };
    // Fixes day-month order and the separator for the whole test, so that 12/03 means 12 March
    // whatever the machine's own date format is.
    const TDateFormatGuard ukDates(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));
    for (const Case &c : cases) {
        fSettings.setTransferDOBOK(c.transfer);
        fMan->setIndividualID(QLatin1String(c.id));
        show(fMan, 0, [&](TIndDataForm &form) {
            auto *dob = child<QLineEdit>(form, "DOBEB");
            dob->setText(QLatin1String(c.dob));
            // With the cursor at the start, a letter that was not swallowed becomes the first
            // character, which is where the check below looks for it.
            dob->setCursorPosition(0);
            press(dob, Qt::Key_U, QStringLiteral("u"));
            EXPECT_EQ(textOf(form, "propIndividualID"), QLatin1String(c.idAfter)) << c.name;
            EXPECT_EQ(dob->text().startsWith(QLatin1Char('u')), !c.keyDropped) << c.name;
            return int(mrCancel);
        });
    }
}

TEST_F(DataForm, ctrlDTurnsTheAgeIntoAYearByTheClock)
{
    // Pins the current year to 2013, since the expected years are counted from it.
    const TFixedClock in2013(QDate(2013, 6, 1));
    struct Case
    {
        const char *age, *dob;
        const char *dobAfter, *dodAfter;
    };
    // With a birth year the age is added to give the year of death: 1950 + 42 = 1992. Without one
    // the age is taken from the current year to give the year of birth: 2013 - 42 = 1971, and
    // "40s" counts as 40, giving 1973. A letter before or after the digits does not get in the
    // way.
    const Case cases[] = {
        {"c42", "1950", "1950", "1992"},
        {"c42", "", "1971", ""},
        {"40s", "", "1973", ""},
    };
    for (const Case &c : cases) {
        show(fMan, 0, [&](TIndDataForm &form) {
            type(form, "DOBEB", QLatin1String(c.dob));
            type(form, "DODEB", QString());
            type(form, "AgeEB", QLatin1String(c.age));
            // The text is the control character that Ctrl+D carries, so the event looks like a
            // real key press.
            press(child(form, "AgeEB"), Qt::Key_D, QStringLiteral("\x04"), Qt::ControlModifier);
            EXPECT_EQ(textOf(form, "DOBEB"), QLatin1String(c.dobAfter)) << c.age << c.dob;
            EXPECT_EQ(textOf(form, "DODEB"), QLatin1String(c.dodAfter)) << c.age << c.dob;
            return int(mrCancel);
        });
    }
}

// An age out of range is reported and cleared, while an unreadable date is reported but left for
// correction. On the way to Cancel there is no message.
TEST_F(DataForm, leavingADateOrAgeBoxChecksItUnlessTheFocusGoesToCancel)
{
    show(fMan, 0, [&](TIndDataForm &form) {
        // Needed for the focus step further down: a widget in a hidden window does not become the
        // application's focus widget.
        form.show();
        auto *age = child<QLineEdit>(form, "AgeEB");
        age->setText(QStringLiteral("300"));
        scriptedPresenter().answerMessage(mrOk);
        // Sent by hand, so the first two checks do not depend on the focus really moving. The
        // event is reused because sendEvent() does not take ownership.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(age, &leave);
        EXPECT_TRUE(age->text().isEmpty());
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u);

        auto *dob = child<QLineEdit>(form, "DOBEB");
        dob->setText(QStringLiteral("40/40/40"));
        scriptedPresenter().answerMessage(mrOk);
        QApplication::sendEvent(dob, &leave);
        EXPECT_EQ(scriptedPresenter().messages.size(), 2u);
        EXPECT_EQ(dob->text(), QStringLiteral("40/40/40")) << "the text stays";

        child(form, "CancelBtn")->setFocus();
        // The focus moves only if the platform makes the window active. Where it does not, this
        // check is skipped, because the condition it tests has not come about.
        if (QApplication::focusWidget() == child(form, "CancelBtn")) {
            QApplication::sendEvent(dob, &leave);
            EXPECT_EQ(scriptedPresenter().messages.size(), 2u);
        }
        child<QPushButton>(form, "CancelBtn")->click();
        return form.result();
    });
}

TEST_F(DataForm, thePregnancyQuestionKeepsItsTitleAndCancelRestores)
{
    // The combo box is disabled by default and is enabled only when the host in place has a
    // callback, so one is installed before the form is shown.
    TPedigree::TIndEditHost host;
    host.callback = [](int, int *, const char *, int) { return true; };
    const TScopedInstance<TPedigree::TIndEditHost> hostInPlace(host);
    show(fMan, 0, [&](TIndDataForm &form) {
        // This local hides the helper type() for the rest of the lambda.
        auto *type = child<QComboBox>(form, "propPregnancyType");
        EXPECT_TRUE(type->isEnabled()) << "a host's edit callback enables every control";
        scriptedPresenter().answerMessage(mrCancel);
        type->setCurrentIndex(int(Identical_Twin));
        // Qt sends activated only for a user's choice, so it is emitted here after the index was
        // set. The answer was queued before, since the question comes up during this call.
        Q_EMIT type->activated(int(Identical_Twin));
        // Singleton was the value before the choice, so Cancel has to bring back the old selection
        // and not just skip the save.
        EXPECT_EQ(type->currentIndex(), int(Singleton));
        const TMessageRequest &asked = scriptedPresenter().messages.back();
        EXPECT_EQ(asked.title, QStringLiteral("Pasting marker data"));
        EXPECT_EQ(asked.instruction,
                  QStringLiteral("Really change the pregnancy type?\n\rThis is irrevocable!"));
        scriptedPresenter().answerMessage(mrYes);
        type->setCurrentIndex(int(Dizygous_Twin));
        Q_EMIT type->activated(int(Dizygous_Twin));
        child<QPushButton>(form, "OKBtn")->click();
        return form.result();
    });
    EXPECT_EQ(fMan->PregnancyType(), Dizygous_Twin);
}

// The items to disable are set once and stay set; whether they take effect depends on the host's
// callback and the setting for editing external data.
TEST_F(DataForm, theExternalDatabaseRuleHoldsOnlyWithAHostsCallback)
{
    fMan->setDBID(RezuzDB, QStringLiteral("RZ1"));
    fForm.setItemsToDisable(TDataItemIDs{iiFirstName, iiDOB});
    struct Case
    {
        const char *name;
        bool callback;
        bool allowEdit;
        bool firstNameEnabled, dobEnabled, surnameEnabled, ageEnabled, pregnancyEnabled;
    };
    // Without a callback the set is ignored and the pregnancy box stays off. With one, the listed
    // items go off, and the surname with them although the set names only iiFirstName and iiDOB.
    // When editing is allowed, the last row must also turn on again what the second turned off.
    const Case cases[] = {
        {"no callback: as designed", false, false, true, true, true, true, false},
        {"callback: the source's items off", true, false, false, false, false, true, true},
        {"callback, editing allowed", true, true, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        TPedigree::TIndEditHost host;
        if (c.callback)
            host.callback = [](int, int *, const char *, int) { return true; };
        // A host is put in place in every case, so it is the callback and not the mere presence of
        // a host that makes the difference.
        const TScopedInstance<TPedigree::TIndEditHost> hostInPlace(host);
        fSettings.setAllowExtDBEdit(c.allowEdit);
        show(fMan, 0, [&](TIndDataForm &form) {
            EXPECT_EQ(child(form, "propFirstName")->isEnabled(), c.firstNameEnabled) << c.name;
            EXPECT_EQ(child(form, "DOBEB")->isEnabled(), c.dobEnabled) << c.name;
            EXPECT_EQ(child(form, "propLastName")->isEnabled(), c.surnameEnabled) << c.name;
            EXPECT_EQ(child(form, "AgeEB")->isEnabled(), c.ageEnabled) << c.name;
            EXPECT_EQ(child(form, "propPregnancyType")->isEnabled(), c.pregnancyEnabled) << c.name;
            return int(mrCancel);
        });
    }
}

// The pedigree keeps its own list of probands next to each individual's status; OK must update
// both. The size is asserted first because entry 0 is read next.
TEST_F(DataForm, aProbandStatusChangeSyncsTheProbandList)
{
    editAndOK([](TIndDataForm &f) { choose(f, "propProbandStatus", int(proband)); });
    EXPECT_EQ(fMan->probandStatus(), proband);
    ASSERT_EQ(fPedigree.numProbands(), 1);
    EXPECT_EQ(fPedigree.probands(0), fMan);
}

// Queues its answer directly because the show() helper uses the call without a field. The last
// argument, siAge, has to lead to the age box.
TEST_F(DataForm, theFocusGoesWhereTheCallerAsks)
{
    scriptedPresenter().answerModal([](QDialog &dialog) {
        dialog.show();
        // The dialog's own focusWidget() names the child that was last given the focus in that
        // window, so this holds even if the window is not active.
        EXPECT_EQ(dialog.focusWidget(), child(dialog, "AgeEB"));
        return int(mrCancel);
    });
    fForm.showIndividualDataFormAt(*fMan, 0, false, siAge);
}
