#include "TEditorLogOn.h"
#include "TFamilyConsistency.h"
#include "TLayoutFixture.h"
#include "TScriptedPresenter.h"
#include "TPlacedFamilyWindow.h"
#include "TWindowFixture.h"
#include "database/interfaces.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uHelp.h"
#include "foundation/uPedigreeSources.h"
#include "model/TFakeModelForms.h"
#include "model/TRecordingWriter.h"
#include "model/uAnnotations.h"
#include "model/uCsvExport.h"
#include "model/uManifestations.h"
#include "model/uPartnershipEditor.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uFindIndividual.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

/** The partnership form, counting how often it was shown; the user cancels. */
class TCountingPartnershipForm final : public IPartnershipEditor
{
public:
    int editPartnership(TFamAttributes &, setRelInfo &) override
    {
        ++shown;
        return mrCancel;
    }
    int shown = 0;
};

/** A source that counts the individuals it was asked to read again. */
class TRefreshCountingSource final : public TPedigreeSources
{
public:
    TRefreshCountingSource()
        : TPedigreeSources(nullptr)
    {}
    void refreshSymbol(TSymbol &sym, TPedigree &) override { refreshed.push_back(&sym); }
    std::vector<TSymbol *> refreshed;
};

/** The CSV field selection with the user's choice made: two lines. */
class TChosenCsvForm final : public ICsvOutputForm
{
public:
    bool Execute(QStringList &output, TPedigree &) override
    {
        output = {QStringLiteral("\"Surname\""), QStringLiteral("\"Ash\"")};
        return true;
    }
};

/** Catches the pages the help opens instead of the desktop. */
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

using TRoutine = void (TPedigreeForm::*)();

/**
 * The pedigree window on the Ash family, grid units of 10 pixels:
 *
 *   row 10  Ada (0, f) = Ben (1, m)    Ivy (4, f) = Hal (5, m), childless
 *   row 30  Cara (2, f), Dan (3, m): Ada and Ben's
 */
class PedigreeFormIndividual : public PlacedFamilyWindowFixture
{
protected:
    static constexpr int kAda = 0, kBen = 1, kCara = 2, kDan = 3, kIvy = 4, kHal = 5;


    void build() override
    {
        object().FreeObjects();
        addPlacedPeople(pedigree(),
                        {{female, -1, -1, 10, 10},
                         {male, -1, -1, 30, 10},
                         {female, kAda, kBen, 10, 30},
                         {male, kAda, kBen, 30, 30},
                         {female, -1, -1, 50, 10},
                         {male, -1, -1, 70, 10}});
        pedigree().noIssueRelationshipList.Add(kIvy, kHal, ptNormal);
        layOutAsPlaced();
        startHistory();
        fWriter.clear();
        fForms.shown.clear();
        fPartnershipForm.shown = 0;
    }

    std::vector<int> selected()
    {
        std::vector<int> out;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            if (person(i).isSelected() != notSelected)
                out.push_back(i);
        return out;
    }

    TEditorLogOn fEditor;
    TFakeModelForms fForms;
    TCountingPartnershipForm fPartnershipForm;
    TScopedInstance<IPartnershipEditor> fPartnershipFormInPlace{fPartnershipForm};
};

} // namespace

// Each action works on the selection as its row says, and asks the user nothing more than its
// own form: the states go round one step, the data form opens at its page, links and anchors
// go, and a partnership is edited or removed.
TEST_F(PedigreeFormIndividual, EachActionDoesWhatItsRowSaysToTheSelection)
{
    struct Case
    {
        const char *name;
        TRoutine routine;
        std::initializer_list<int> selection;
        std::function<void()> prepare; // empty: nothing
        std::function<void()> check;
    };
    const auto pagesWere = [this](std::vector<int> pages) {
        std::vector<int> shown;
        for (const TFakeModelForms::TShown &form : fForms.shown) {
            EXPECT_EQ(form.form, QStringLiteral("individual"));
            EXPECT_EQ(form.symbol, &person(kDan));
            shown.push_back(form.page);
        }
        EXPECT_EQ(shown, pages);
    };
    const Case cases[] = {
        {"Alive|Dead",
         &TPedigreeForm::AliveDeadActionExecute,
         {kDan},
         {},
         [this] {
             EXPECT_EQ(person(kDan).IndState(), Deceased);
             EXPECT_EQ(person(kCara).IndState(), Alive);
         }},
        {"Proband +|-",
         &TPedigreeForm::ProbandActionExecute,
         {kDan},
         {},
         [this] { EXPECT_EQ(person(kDan).probandStatus(), consultand); }},
        {"Adopted +|-",
         &TPedigreeForm::AdoptedActionExecute,
         {kDan, kCara},
         {},
         [this] {
             EXPECT_EQ(person(kDan).AdoptionStatus(), Into_Family);
             EXPECT_EQ(person(kCara).AdoptionStatus(), Into_Family);
         }},
        {"Edit individual details",
         &TPedigreeForm::IndEditActionExecute,
         {kDan},
         {},
         [&] { pagesWere({0}); }},
        {"Edit individual details without a selection",
         &TPedigreeForm::IndEditActionExecute,
         {},
         {},
         [&] { pagesWere({}); }},
        {"Edit manifestations",
         &TPedigreeForm::EditIndManifestationsActionExecute,
         {kDan},
         {},
         [&] { pagesWere({1}); }},
        {"Hide symbol",
         &TPedigreeForm::HideSymbolActionExecute,
         {kDan},
         {},
         [this] {
             EXPECT_FALSE(person(kDan).visible());
             EXPECT_TRUE(person(kCara).visible());
         }},
        {"Hide|Show information shows hidden information",
         &TPedigreeForm::HideInfoActionExecute,
         {kDan, kCara},
         [this] { person(kCara).setHideInfo(true); },
         [this] {
             EXPECT_TRUE(person(kDan).HideInfo());
             EXPECT_FALSE(person(kCara).HideInfo());
         }},
        {"Unhide information",
         &TPedigreeForm::UnhideInfoActionExecute,
         {kDan, kCara},
         [this] { person(kCara).setHideInfo(true); },
         [this] {
             EXPECT_FALSE(person(kDan).HideInfo());
             EXPECT_FALSE(person(kCara).HideInfo());
         }},
        {"Break pedigree links",
         &TPedigreeForm::BreakPedigreeLinksActionExecute,
         {kDan},
         {},
         [this] {
             EXPECT_EQ(person(kDan).MumID(), -1);
             EXPECT_EQ(person(kDan).DadID(), -1);
             EXPECT_EQ(person(kCara).MumID(), kAda) << "her sister keeps her parents";
         }},
        {"Edit marriage",
         &TPedigreeForm::EditMarriageActionExecute,
         {kIvy},
         {},
         [this] {
             EXPECT_EQ(fPartnershipForm.shown, 1);
             EXPECT_EQ(joined(couplesOf(pedigree())), "0+1:2,3 4+5:");
         }},
        {"Delete marriage",
         &TPedigreeForm::DeleteMarriageActionExecute,
         {kIvy},
         {},
         [this] {
             EXPECT_EQ(fPartnershipForm.shown, 0);
             EXPECT_EQ(joined(couplesOf(pedigree())), "0+1:2,3");
         }},
        {"Remove anchor",
         &TPedigreeForm::RemoveAnchorActionExecute,
         {kDan},
         [this] {
             for (const int i : {kDan, kCara}) {
                 person(i).setAnchorXDev(12);
                 person(i).setAnchorYDev(-7);
             }
         },
         [this] {
             EXPECT_EQ(person(kDan).anchorXDev(), 0);
             EXPECT_EQ(person(kDan).anchorYDev(), 0);
             EXPECT_EQ(person(kCara).anchorXDev(), 12) << "not selected";
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        scriptedPresenter().reset();
        if (c.prepare)
            c.prepare();
        select(c.selection);
        (fForm.get()->*c.routine)();
        c.check();
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        EXPECT_TRUE(scriptedPresenter().modals.empty());
    }
}

// "Information source" asks about an individual already listed: Yes takes it off the list,
// No keeps it and opens its comment; one not listed is not asked about and gets an entry. An
// individual not stored yet counts as informant 0.
TEST_F(PedigreeFormIndividual, AnInformationSourceIsRemovedOnYesAndEditedOtherwise)
{
    struct Case
    {
        const char *name;
        const char *storedId; // Dan's pedigree-database id
        int listed;           // the informant id of the entry already there; -1: none
        int answer;           // to the question; 0: not asked
        bool listedBefore;    // what the check of the menu shows
        bool listedAfter;
        int editorShown;
    };
    const Case cases[] = {
        {"listed, Yes", "812", 812, mrYes, true, false, 0},
        {"listed, No", "812", 812, mrNo, true, true, 1},
        {"not listed", "812", 77, 0, false, true, 1},
        {"not stored yet, informant 0", "", 0, mrYes, true, false, 0},
        {"not stored yet, not listed", "", 812, 0, false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        scriptedPresenter().reset();
        person(kDan).setDBID(PedigreeDB, QString::fromLatin1(c.storedId));
        const int informant = *c.storedId ? QString::fromLatin1(c.storedId).toInt() : 0;
        TPedigreeSourceDetails &sources = pedigree().DetailsOfSources();
        auto entry = std::make_unique<TPedigreeSourceDetail>();
        entry->setSourceID(c.listed);
        entry->setComment(QStringLiteral("before"));
        sources.addSource(std::move(entry));
        int editorShown = 0;
        std::optional<TFreshInstance<TPedigreeSourceEditor>> editor(
            std::in_place, TPedigreeSourceEditor{[&](TPedigreeSourceEdit &edit) {
                ++editorShown;
                edit.comment = QStringLiteral("told us");
                return true;
            }});
        if (c.answer)
            scriptedPresenter().answerMessage(c.answer);
        select({kDan});

        EXPECT_EQ(fForm->firstSelectedIsInformationSource(), c.listedBefore);
        fForm->InfoSrcActionExecute();
        editor.reset();

        EXPECT_EQ(editorShown, c.editorShown);
        EXPECT_EQ(fForm->firstSelectedIsInformationSource(), c.listedAfter);
        const TPedigreeSourceDetail *kept = sources.locateDetail(informant);
        EXPECT_EQ(kept != nullptr, c.listedAfter);
        if (kept && c.editorShown) {
            EXPECT_EQ(kept->Comment(), QStringLiteral("told us"));
        }
        if (!c.answer) {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
            continue;
        }
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &asked = scriptedPresenter().messages[0];
        EXPECT_EQ(asked.title, QStringLiteral("Information sources"));
        EXPECT_EQ(asked.instruction,
                  QStringLiteral(
                      "Do you want to remove this source from the list of information sources?"));
        EXPECT_EQ(asked.content, QStringLiteral("Otherwise you can edit the source comment"));
        EXPECT_EQ(asked.commonButtons, TCommonButtons(cbYes | cbNo));
        EXPECT_EQ(asked.icon, int(tiQuestion));
    }

    // Nobody selected: nobody is a source, and nothing is asked or edited.
    build();
    scriptedPresenter().reset();
    pedigree().clearSelections();
    EXPECT_FALSE(fForm->firstSelectedIsInformationSource());
    fForm->InfoSrcActionExecute();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// "Find individual..." shows the family in the find dialog; the one picked becomes the only
// selected individual, and Cancel leaves the selection as it was.
TEST_F(PedigreeFormIndividual, FindSelectsTheIndividualPickedAlone)
{
    person(kDan).setLastName(QStringLiteral("Ash"));
    person(kDan).setFirstName(QStringLiteral("Dan"));
    person(kHal).setLastName(QStringLiteral("Birch"));
    person(kHal).setFirstName(QStringLiteral("Hal"));
    struct Case
    {
        const char *name;
        const char *pick; // the tree entry picked; null: Cancel
        std::vector<int> selectedAfter;
    };
    const Case cases[] = {
        {"Dan", "Ash, Dan", {kDan}},
        {"Hal", "Birch, Hal", {kHal}},
        {"Cancel", nullptr, {kAda, kCara}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        select({kAda, kCara});
        QStringList listed;
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            auto &form = dynamic_cast<TFindIndividualForm &>(dialog);
            QTreeWidget *tree = form.IndsTV();
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                listed << tree->topLevelItem(i)->text(0);
            if (!c.pick)
                return int(mrCancel);
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                if (tree->topLevelItem(i)->text(0).startsWith(QString::fromUtf8(c.pick)))
                    tree->setCurrentItem(tree->topLevelItem(i));
            form.SelectBtn()->click();
            return form.result();
        });
        fForm->FindIndividualActionExecute();
        EXPECT_EQ(selected(), c.selectedAfter);
        EXPECT_EQ(scriptedPresenter().modals,
                  std::vector<QString>{QStringLiteral("TFindIndividualForm")});
        // The dialog lists the family sorted by surname; those without one are left out.
        ASSERT_EQ(listed.size(), 2) << listed.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(listed[0].startsWith(QStringLiteral("Ash, Dan")));
        EXPECT_TRUE(listed[1].startsWith(QStringLiteral("Birch, Hal")));
    }
}

// "Anchor to symbol" shows the anchoring cursor over the drawing while the disease key or an
// individual is selected, and the next release on the drawing ends it.
TEST_F(PedigreeFormIndividual, AnchoringShowsItsCursorUntilTheNextRelease)
{
    QWidget *drawing = fForm->DisplayBox();
    struct Case
    {
        const char *name;
        std::function<void()> selectWhat;
        bool anchoring;
    };
    const Case cases[] = {
        {"an individual", [this] { select({kDan}); }, true},
        {"the disease key",
         [this] {
             pedigree().clearSelections();
             // The key is drawn, and so can be selected, once it lists a disease.
             Manifestations().addManifestation(QStringLiteral("Diabetes"), clRed, 1, 7, QString());
             Manifestations().setObjectRect({5000, 5000, 5100, 5100});
             pedigree().checkObjectsSelected(false, {4990, 4990, 5200, 5200});
             ASSERT_TRUE(pedigree().manifestationsSelected());
         },
         true},
        {"nothing", [this] { pedigree().clearSelections(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        drawing->unsetCursor();
        c.selectWhat();
        fForm->AnchorActionExecute();
        EXPECT_EQ(drawing->cursor().shape() != Qt::ArrowCursor, c.anchoring);
        fForm->DisplayBoxMouseUp(Qt::LeftButton, Qt::NoModifier, 3000, 3000);
        EXPECT_EQ(drawing->cursor().shape(), Qt::ArrowCursor);
    }
    pedigree().clearSelections();
    // The key is shared by every family: the next test finds it empty.
    Manifestations().clearAll();
}

// "Annotation..." edits the selected annotation in place; with none selected it opens the
// editor on a new one, which joins the family when the user wrote something.
TEST_F(PedigreeFormIndividual, AnnotationEditsTheSelectedOneOrMakesANewOne)
{
    scriptedPresenter().answerModal([](QDialog &dialog) {
        dynamic_cast<IAnnotationEditor &>(dialog).annotationStream() =
            QByteArray("{\\rtf1 A new note}");
        return int(mrOk);
    });
    pedigree().clearSelections();
    fForm->AnnotationActionExecute();
    ASSERT_EQ(pedigree().numAnnotations(), 1);
    TAnnotation *made = pedigree().getAnnotation(0);
    EXPECT_TRUE(made->stream().startsWith("{\\rtf1 A new note}"));

    // Selected now, the same annotation is edited: no second one.
    const TRect box{6000, 6000, 6100, 6050};
    made->setObjectRect(box);
    pedigree().checkObjectsSelected(false, box);
    ASSERT_EQ(pedigree().AnnotationSelected(), made);
    fWriter.clear();
    scriptedPresenter().answerModal([](QDialog &dialog) {
        dynamic_cast<IAnnotationEditor &>(dialog).annotationStream() =
            QByteArray("{\\rtf1 Changed}");
        return int(mrOk);
    });
    fForm->AnnotationActionExecute();
    EXPECT_EQ(pedigree().numAnnotations(), 1);
    EXPECT_EQ(scriptedPresenter().modals.size(), 2u);
    EXPECT_EQ(fWriter.count(QStringLiteral("savePedigreeObject")), 1);

    // A read-only family, which stores nothing, gets no new note: the editor does not open.
    pedigree().clearSelections();
    for (const bool temporarily : {false, true}) {
        SCOPED_TRACE(temporarily ? "temporarily read only" : "read only");
        pedigree().setIsReadOnlyPedigree(!temporarily);
        pedigree().setIsTemporarilyReadOnly(temporarily);
        fForm->AnnotationActionExecute();
        EXPECT_EQ(pedigree().numAnnotations(), 1);
        EXPECT_EQ(scriptedPresenter().modals.size(), 2u);
    }
    pedigree().setIsReadOnlyPedigree(false);
    pedigree().setIsTemporarilyReadOnly(false);
}

// ".csv file..." runs the export through the field selection and writes what it chose.
TEST_F(PedigreeFormIndividual, CsvWritesTheChosenLines)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.path() + QStringLiteral("/ash.csv");
    {
        TFreshInstance<TCsvOutputFormMaker> maker(
            TCsvOutputFormMaker{[] { return std::make_unique<TChosenCsvForm>(); }});
        scriptedPresenter().answerFile(file);
        fForm->CSVActionExecute();
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("\"Surname\"\r\n\"Ash\"\r\n"));
}

// The help actions open their own pages.
TEST_F(PedigreeFormIndividual, TheHelpActionsOpenTheirTopics)
{
    const QString folder = helpFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *page : {"10.html", "140.html", "4000.html", "index.html"}) {
        QFile file(folder + QString::fromLatin1(page));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<p>help</p>");
    }
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    struct Case
    {
        const char *name;
        TRoutine routine;
        const char *page;
    };
    const Case cases[] = {
        {"Help", &TPedigreeForm::HelpActionExecute, "10.html"},
        {"Hints & Tips", &TPedigreeForm::HintsActionExecute, "140.html"},
        {"Problems", &TPedigreeForm::ProblemHelpActionExecute, "4000.html"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        catcher.urls.clear();
        (fForm.get()->*c.routine)();
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls[0].toLocalFile(), folder + QString::fromLatin1(c.page));
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDir(folder).removeRecursively();
}

// "About viewer" shows the about box modally; "Kbd shortcuts" opens the list under the ribbon
// button that shows the action, or at the drawing's corner when no such button is shown.
TEST_F(PedigreeFormIndividual, AboutAndTheShortcutListShowTheirForms)
{
    scriptedPresenter().answerModal(mrOk);
    fForm->AboutActionExecute();
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{QStringLiteral("TAboutBox")});

    struct Case
    {
        const char *name;
        bool button;
        bool buttonShown;
    };
    const Case cases[] = {
        {"no button", false, false},
        {"a button on a page not shown", true, false},
        {"a button shown", true, true},
    };
    fForm->move(40, 30);
    fForm->resize(900, 700);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        QWidget page(fForm.get());
        page.setGeometry(100, 20, 300, 80);
        QAction action(QStringLiteral("Kbd shortcuts"));
        action.setObjectName(QStringLiteral("ShortcutListAction"));
        std::unique_ptr<QToolButton> button;
        if (c.button) {
            button = std::make_unique<QToolButton>(&page);
            button->setDefaultAction(&action);
            button->setGeometry(50, 10, 60, 40);
        }
        if (!c.buttonShown)
            page.hide();
        // The list keeps a gap of 3 pixels below the point it is given.
        const QPoint expected = (c.buttonShown ? button->mapToGlobal(QPoint(0, 0)) + QPoint(0, 40)
                                               : fForm->DisplayBox()->mapToGlobal(QPoint(0, 0)))
                                + QPoint(0, 3);
        QPoint placed;
        scriptedPresenter().answerModal([&placed](QDialog &dialog) {
            placed = dialog.pos();
            return int(mrCancel);
        });
        fForm->ShortcutListActionExecute();
        EXPECT_EQ(scriptedPresenter().modals,
                  std::vector<QString>{QStringLiteral("TShortcutsListForm")});
        EXPECT_EQ(fForm->shortcutListButtonRect().isEmpty(), !c.buttonShown);
        EXPECT_EQ(placed, expected);
    }
}

// "Exit" closes the window, which lets the family go.
TEST_F(PedigreeFormIndividual, ExitClosesTheWindow)
{
    fForm->ExitActionExecute();
    EXPECT_TRUE(fForm->closingDown);
    EXPECT_EQ(pedigree().numSymbols(), 0);
}

// A host entry hands the first selected individual to the host; when the host edited it, the
// source at the window's loading position reads it again (position 0 included). A failure in
// the host is told and goes no further.
TEST_F(PedigreeFormIndividual, AHostEntryRefreshesTheIndividualThroughTheLoadingSource)
{
    std::vector<TRefreshCountingSource *> sources;
    for (int i = 0; i < 2; ++i) {
        auto source = std::make_unique<TRefreshCountingSource>();
        sources.push_back(source.get());
        fForm->AddPedigreeSource(std::move(source), i == 0);
    }
    struct Case
    {
        const char *name;
        int sourcePosition;
        bool hostEdits;
        bool hostFails;
        std::vector<int> refreshes; // per source
    };
    const Case cases[] = {
        {"first source", 0, true, false, {1, 0}},
        {"second source", 1, true, false, {0, 1}},
        {"no loading source", -1, true, false, {0, 0}},
        {"beyond the list", 2, true, false, {0, 0}},
        {"host did not edit", 0, false, false, {0, 0}},
        {"host failed", 0, true, true, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        for (TRefreshCountingSource *source : sources)
            source->refreshed.clear();
        std::vector<int> tags;
        TPedigree::TIndEditHost host;
        host.callback = [&](int tag, int *id, const char *, int) {
            tags.push_back(tag);
            EXPECT_EQ(*id, 58);
            if (c.hostFails)
                throw std::runtime_error("the host's database is gone");
            return c.hostEdits;
        };
        TScopedInstance<TPedigree::TIndEditHost> hostInPlace(host);
        person(kCara).setDBID(PedigreeDB, QStringLiteral("58"));
        select({kCara});
        fForm->pedigreeSourceID = c.sourcePosition;
        if (c.hostFails)
            scriptedPresenter().answerMessage(mrOk);

        fForm->hostEntryClick(3);

        EXPECT_EQ(tags, std::vector<int>{3});
        for (size_t s = 0; s < sources.size(); ++s) {
            EXPECT_EQ(int(sources[s]->refreshed.size()), c.refreshes[s]) << "source " << s;
            for (TSymbol *refreshed : sources[s]->refreshed)
                EXPECT_EQ(refreshed, &person(kCara));
        }
        if (c.hostFails) {
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Editing pedigree"));
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      QStringLiteral("The change could not be completed."));
        } else {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
        }
    }
    fForm->pedigreeSourceID = -1;
}

#include "tst_uPedigreeFormIndividual.moc"
