#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPedigreeSources.h"
#include "foundation/uPresenter.h"
#include "model/forms/uAnnotationForm.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uAbout.h"
#include "window/forms/uFindIndividual.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uShortcutsList.h"
#include "window/uPedigreeObject.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include <exception>

// The pedigree window's actions on the selected individuals and drawn objects, the file
// actions that need no more than the controller, and the help actions. Each runs in the
// window's guard: a failure is told and never reaches the event loop.

namespace {

/** What "Anchor to symbol" shows until the next mouse release on the drawing. */
constexpr Qt::CursorShape kAnchoringCursor = Qt::CrossCursor;

constexpr int kHelpContents = 10;
constexpr int kHintsTopic = 140;
constexpr int kProblemsTopic = 4000;

/** Runs the action; a failed write is told as every edit of the window tells it. */
template <typename F> void runGuarded(F &&routine)
{
    try {
        routine();
    } catch (const std::exception &error) {
        TPedigreeForm::tellChangeNotCompleted(error);
    }
}

/**
 * The help page of the topic in the desktop's browser. When the help is not installed, or no
 * browser could be started, the user is told which file to open.
 */
void showHelpPage(int topic)
{
    const QString title = QStringLiteral("Help functions");
    const QString page = helpTopicPage(topic);
    if (page.isEmpty())
        showMessageDialog(title,
                          QStringLiteral("The help pages are not installed."),
                          QStringLiteral("They belong in the folder ") + helpFolder(),
                          cbOK,
                          0,
                          tiWarning);
    else if (!showHelpTopic(topic))
        showMessageDialog(title,
                          QStringLiteral("No web browser could be started to show the help."),
                          QStringLiteral("Open the file ") + page
                              + QStringLiteral(" in a browser."),
                          cbOK,
                          0,
                          tiWarning);
}

/** Runs the action in the guard, then the window repaints whatever came of it. */
template <typename F> void refreshAfter(TPedigreeForm &form, F &&routine)
{
    runGuarded(std::forward<F>(routine));
    form.repaintDrawing();
}

/**
 * The individual's id in the pedigree database as its informant entry names it; one not
 * stored yet is looked up as informant 0, as the family's own source edit does.
 */
int informantIdOf(const TSymbol &symbol)
{
    bool stored = false;
    const int id = symbol.getDBID(PedigreeDB).trimmed().toInt(&stored);
    return stored ? id : 0;
}

} // namespace

void TPedigreeForm::AliveDeadActionExecute()
{
    refreshAfter(*this, [this] {
        TPedigreeObject &object = PedigreeObject();
        object.storedOrTakenBack([&object] { object.Pedigree().toggleLiveState(); });
        // Dead, an age written under the initials.
        object.spaceRowsOfSelectedAfterTextEdit();
    });
}

void TPedigreeForm::ProbandActionExecute()
{
    refreshAfter(*this, [this] {
        TPedigreeObject &object = PedigreeObject();
        object.storedOrTakenBack([&object] { object.Pedigree().toggleProbandState(); });
    });
}

void TPedigreeForm::AdoptedActionExecute()
{
    refreshAfter(*this, [this] {
        TPedigreeObject &object = PedigreeObject();
        object.storedOrTakenBack([&object] { object.Pedigree().toggleAdoptionState(); });
    });
}

void TPedigreeForm::IndEditActionExecute()
{
    TPedigreeObject &object = PedigreeObject();
    TPedigree &pedigree = object.Pedigree();
    // As F6 alone: without a selection there is nobody to open the form for.
    if (pedigree.numSymbolsSelected() == 0)
        return;
    refreshAfter(*this, [this] { editDetailsOnPage(0); });
}

void TPedigreeForm::editDetailsOnPage(int page)
{
    TPedigreeObject &object = PedigreeObject();
    object.EditSymbolDetails(page);
    setManifestationsPanel();
    // The user-table fields may have changed on the form; the marker page leaves them.
    if (::settings().showUserFields() && page != 6)
        ::settings().getUserData(object.Pedigree().DBPedigreeID(), object.Pedigree());
    object.spaceRowsOfSelectedAfterTextEdit();
}

void TPedigreeForm::EditIndManifestationsActionExecute()
{
    refreshAfter(*this, [this] {
        PedigreeObject().EditSymbolDetails(1);
        setManifestationsPanel();
        PedigreeObject().spaceRowsOfSelectedAfterTextEdit();
    });
}

void TPedigreeForm::HideSymbolActionExecute()
{
    refreshAfter(*this, [this] { PedigreeObject().HideSelectedSymbols(); });
}

void TPedigreeForm::HideInfoActionExecute()
{
    refreshAfter(*this, [this] { PedigreeObject().HideSymbolInformation(); });
}

void TPedigreeForm::UnhideInfoActionExecute()
{
    refreshAfter(*this, [this] { PedigreeObject().UnhideSymbolInformation(); });
}

void TPedigreeForm::BreakPedigreeLinksActionExecute()
{
    refreshAfter(*this, [this] { PedigreeObject().BreakPedigreeLinks(); });
}

void TPedigreeForm::EditMarriageActionExecute()
{
    refreshAfter(*this, [this] { PedigreeObject().editCurrentMarriage(); });
}

void TPedigreeForm::DeleteMarriageActionExecute()
{
    refreshAfter(*this, [this] { PedigreeObject().removeCurrentMarriage(); });
}

bool TPedigreeForm::firstSelectedIsInformationSource() const
{
    TPedigree &pedigree = PedigreeObject().Pedigree();
    const TSymbol *symbol = pedigree.firstSelectedSymbol();
    return symbol && pedigree.DetailsOfSources().locateDetail(informantIdOf(*symbol));
}

void TPedigreeForm::InfoSrcActionExecute()
{
    refreshAfter(*this, [this] {
        TPedigreeObject &object = PedigreeObject();
        TSymbol *symbol = object.Pedigree().firstSelectedSymbol();
        if (!symbol)
            return;
        // A source already listed may go; No keeps it and lets the user edit its comment.
        if (firstSelectedIsInformationSource()
            && showMessageDialog(QStringLiteral("Information sources"),
                                 QStringLiteral("Do you want to remove this source from the list "
                                                "of information sources?"),
                                 QStringLiteral("Otherwise you can edit the source comment"),
                                 cbYes | cbNo,
                                 0,
                                 tiQuestion)
                   == mrYes) {
            object.Pedigree().DetailsOfSources().deleteDetail(informantIdOf(*symbol));
            return;
        }
        object.editInfoSrc();
    });
}

void TPedigreeForm::AnchorActionExecute()
{
    // The mouse release on the drawing ends the anchoring cursor, however it came.
    const TPedigree &pedigree = PedigreeObject().Pedigree();
    if (pedigree.manifestationsSelected() || pedigree.numSymbolsSelected() > 0)
        DisplayBox()->setCursor(kAnchoringCursor);
}

void TPedigreeForm::RemoveAnchorActionExecute()
{
    refreshAfter(*this, [this] { PedigreeObject().RemoveAnchor(); });
}

void TPedigreeForm::FindIndividualActionExecute()
{
    runGuarded([this] {
        TPedigree &pedigree = PedigreeObject().Pedigree();
        TFindIndividualForm form(this);
        form.setPedigree(&pedigree);
        form.FormShow();
        if (presenter().execModal(form) != mrYes)
            return;
        const int chosen = form.selectedIndex;
        if (chosen < 0 || chosen >= pedigree.numSymbols())
            return;
        pedigree.clearSelections();
        pedigree.setSelectedSymbol(chosen);
        repaintDrawing();
    });
}

void TPedigreeForm::AnnotationActionExecute()
{
    refreshAfter(*this, [this] {
        TPedigreeObject &object = PedigreeObject();
        if (object.Pedigree().AnnotationSelected())
            object.editAnnotation();
        // A read-only family stores nothing: a new note would be shown and then lost, so it
        // gets none, as a double click on the drawing makes none.
        else if (!object.Pedigree().IsReadOnlyPedigree())
            object.addAnnotation(*annotationEditor());
    });
}

void TPedigreeForm::CSVActionExecute()
{
    refreshAfter(*this, [this] { PedigreeObject().ExportAsCSV(); });
}

void TPedigreeForm::ExitActionExecute()
{
    close();
}

void TPedigreeForm::HelpActionExecute()
{
    refreshAfter(*this, [] { showHelpPage(kHelpContents); });
}

void TPedigreeForm::HintsActionExecute()
{
    runGuarded([] { showHelpPage(kHintsTopic); });
}

void TPedigreeForm::ProblemHelpActionExecute()
{
    runGuarded([] { showHelpPage(kProblemsTopic); });
}

void TPedigreeForm::AboutActionExecute()
{
    refreshAfter(*this, [this] { showAboutBox(this); });
}

QRect TPedigreeForm::shortcutListButtonRect() const
{
    // The ribbon's button shows the action itself; one on a page not shown is no place to be.
    for (const QToolButton *button : findChildren<QToolButton *>()) {
        const QAction *action = button->defaultAction();
        if (action && action->objectName() == QLatin1String("ShortcutListAction")
            && button->isVisibleTo(this))
            return QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    }
    return QRect();
}

void TPedigreeForm::ShortcutListActionExecute()
{
    runGuarded([this] {
        // Under its button; without one the list opens at the drawing's top left corner.
        const QRect button = shortcutListButtonRect();
        const QPoint corner = button.isEmpty()
                                  ? DisplayBox()->mapToGlobal(QPoint(0, 0))
                                  : QPoint(button.left(), button.top() + button.height());
        showShortcutsList(this, corner.x(), corner.y());
    });
}

void TPedigreeForm::buildLettersMenu()
{
    QAction *letters = action(QStringLiteral("LettersAction"));
    if (!letters)
        return;
    if (!fLettersMenu) {
        fLettersMenu = new QMenu(this);
        letters->setMenu(fLettersMenu);
    }
    fLettersMenu->clear();
    TPedigreeDataModule *module = PedigreeDataModule();
    if (module)
        module->GetUserLetters();
    const auto &list = module ? module->userLetters : decltype(module->userLetters){};
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Folder templates keep their own number, the user database's letters their place.
        const int t = list[i].second >= 1000 ? list[i].second : int(i) + 1;
        QAction *entry = fLettersMenu->addAction(list[i].first);
        connect(entry, &QAction::triggered, this, [this, t] { lettersClick(t); });
    }
    // Templates placed in the folder stay unlisted until the switch is on, and none are listed
    // from an empty folder: say what lists them.
    const QString hint = TPedigreeDataModule::folderLettersHint();
    if (!hint.isEmpty())
        fLettersMenu->addAction(hint)->setEnabled(false);
    letters->setVisible(!list.empty() || !hint.isEmpty());
}

void TPedigreeForm::lettersClick(int t)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hide();
    runGuarded([this, module, t] {
        TPedigree &pedigree = PedigreeObject().Pedigree();
        if (t < 1000) {
            if (const TSymbol *symbol = pedigree.firstSelectedSymbol())
                module->WriteLetter(symbol->getDBID(PedigreeDB), t);
            return;
        }
        bool cancelled = false;
        const QString data = pedigree.SymbolString(&cancelled);
        if (!cancelled)
            module->writeUserForm(t, data);
    });
    show();
    QApplication::restoreOverrideCursor();
    activateWindow();
    setFocus();
}

void TPedigreeForm::hostEntryClick(int k)
{
    runGuarded([this, k] {
        TPedigree &pedigree = PedigreeObject().Pedigree();
        TSymbol *symbol = nullptr;
        if (!pedigree.editIndSymbol(k, symbol) || !symbol)
            return;
        // The source that loaded the family reads the individual again; position 0 is a
        // source as much as any other.
        if (pedigreeSourceID >= 0 && pedigreeSourceID < int(fPedigreeSources.size()))
            fPedigreeSources[size_t(pedigreeSourceID)]->refreshSymbol(*symbol, pedigree);
    });
    activateWindow();
    setFocus();
    repaintDrawing();
}
