#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uOpenPresentations.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "window/forms/uLimitViewForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The pedigree window's views of part of the family, its layout commands, and the commands
// that work on the pedigree database: check-points and the read-only status. A failure is told
// here and never reaches the event loop.

namespace {

/** Runs the command; a write that fails is told. */
template <typename F> void guardedCommand(F &&command)
{
    try {
        command();
    } catch (const std::exception &error) {
        TPedigreeForm::tellChangeNotCompleted(error);
    }
}

/** The hourglass for as long as it lives. */
class THourglass
{
public:
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;
};

/** The load code that reads the family again from the pedigree database. */
constexpr int kReloadFromDatabase = 601;

/** The family's positions as they stand, recorded as one step of Undo. */
void recordPositions(TPedigree &family)
{
    if (TUndoRedoManager *manager = undoManager())
        manager->ExecCommand(std::make_shared<TMoveUndoRec>(&family));
}

/**
 * The family laid out again by `layout`, under the hourglass, once the positions were recorded
 * for Undo. False, nothing recorded, when nobody is shown to be placed.
 */
template <typename F> bool relayoutRecorded(TPedigreeObject &object, F &&layout)
{
    if (object.pedigreeSize() == 0)
        return false;
    THourglass hourglass;
    recordPositions(object.Pedigree());
    layout(object);
    return true;
}

/**
 * A reload of the family on screen runs as loads without the window do, without progress,
 * and leaves both as it found them.
 */
class TQuietReload
{
public:
    TQuietReload()
        : fFormerWithoutWindow(loadingWithoutWindow())
        , fFormerProgress(setLoadProgress(nullptr))
    {
        setLoadingWithoutWindow(true);
    }
    ~TQuietReload()
    {
        setLoadingWithoutWindow(fFormerWithoutWindow);
        setLoadProgress(fFormerProgress);
    }
    TQuietReload(const TQuietReload &) = delete;
    TQuietReload &operator=(const TQuietReload &) = delete;

private:
    bool fFormerWithoutWindow;
    ILoadProgress *fFormerProgress;
};

} // namespace

// ---- partial views ----

void TPedigreeForm::dropPartialView()
{
    PedigreeObject().Pedigree().setIsPartialPedigree(false);
    if (!std::exchange(fViewOpenedTransaction, false))
        return;
    TUndoRedoManager *manager = undoManager();
    if (!manager || manager->transactLevel() <= 0)
        return;
    // What was done while the view was shown is one step, taken back with the view. A view
    // in which nothing was done leaves no step, and nothing older is taken back.
    const int before = manager->CanUndo();
    manager->EndTransaction();
    if (manager->CanUndo() > before)
        UndoActionExecute();
}

void TPedigreeForm::limitViewTo(int chosenIdx,
                                int degrees,
                                eSideOfPedigree side,
                                bool withTransaction)
{
    TPedigreeObject &object = PedigreeObject();
    TPedigree &family = object.Pedigree();
    TSymbol *chosen = family.getSymbol(chosenIdx);
    if (!chosen)
        return;
    std::vector<int> marks(std::size_t(family.numSymbols()), -1);
    family.limitGenerationsOutput(chosen, marks, degrees, false, side);
    family.setIsPartialPedigree(true);
    if (withTransaction)
        if (TUndoRedoManager *manager = undoManager()) {
            manager->BeginTransaction();
            fViewOpenedTransaction = true;
        }
    // Everyone outside the relationship is hidden; the chosen individual never is.
    family.clearSelections();
    for (int i = 0; i < family.numSymbols(); ++i) {
        const TSymbol *symbol = family.getSymbol(i);
        const bool related = i < int(marks.size()) && marks[std::size_t(i)] != -1;
        if (!related && i != chosenIdx && !symbol->isDeleted() && symbol->visible())
            family.selectSymbol(i, true);
    }
    if (family.numSymbolsSelected() > 0)
        object.HideSelectedSymbols();
    family.clearSelections();
    family.selectSymbol(chosenIdx, false);
}

namespace {

void tellNoSymbolForView()
{
    showMessageDialog(QStringLiteral("Limiting view of pedigree"),
                      QStringLiteral("No symbols are selected"),
                      QStringLiteral("Please select the symbol that this view relates to."),
                      cbOK,
                      0,
                      tiInformation);
}

} // namespace

void TPedigreeForm::ShowAllActionExecute()
{
    guardedCommand([this] {
        dropPartialView();
        PedigreeObject().ShowAll();
    });
    repaintDrawing();
}

void TPedigreeForm::SubsetsActionExecute()
{
    if (PedigreeObject().Pedigree().IsPartialPedigree())
        ShowAllActionExecute();
}

void TPedigreeForm::LimitViewActionExecute()
{
    guardedCommand([this] {
        TPedigree &family = PedigreeObject().Pedigree();
        const int chosenIdx = family.indexOfSymbol(family.firstSelectedSymbol());
        dropPartialView();
        family.clearSelections();
        PedigreeObject().ShowAll();
        if (chosenIdx < 0) {
            repaintDrawing();
            tellNoSymbolForView();
            return;
        }
        if (editViewLimits(this, sideOfPedigree, numGenerations))
            limitViewTo(chosenIdx, numGenerations, sideOfPedigree, false);
    });
    repaintDrawing();
}

void TPedigreeForm::limitViewToDegrees(int degrees, eSideOfPedigree side)
{
    guardedCommand([this, degrees, side] {
        TPedigree &family = PedigreeObject().Pedigree();
        const int chosenIdx = family.indexOfSymbol(family.firstSelectedSymbol());
        // A view already shown goes first, as "Unhide all symbols" drops it.
        if (family.IsPartialPedigree() || fViewOpenedTransaction) {
            dropPartialView();
            PedigreeObject().ShowAll();
        }
        if (chosenIdx < 0) {
            repaintDrawing();
            tellNoSymbolForView();
            return;
        }
        limitViewTo(chosenIdx, degrees, side, true);
    });
    repaintDrawing();
}

// ---- kinship ----

void TPedigreeForm::KinshipActionExecute()
{
    guardedCommand([this] {
        TPedigree &family = PedigreeObject().Pedigree();
        if (family.numSymbolsSelected() != 2)
            return;
        QString first;
        QString second;
        const double kinship = family.CalcKinship(first, second);
        showMessageDialog(QStringLiteral("Kinship calculation"),
                          QStringLiteral("Kinship = ") + QString::number(kinship, 'g', 15),
                          QStringLiteral("Between ") + first + QStringLiteral(" and ") + second,
                          cbOK,
                          0,
                          tiInformation);
    });
    repaintDrawing();
}

// ---- layout ----

void TPedigreeForm::SetPositionsActionExecute()
{
    guardedCommand([this] {
        const bool placed = relayoutRecorded(PedigreeObject(), [this](TPedigreeObject &object) {
            object.ResetSymbolPositions(fAllowGenerationOverlap);
        });
        if (!placed)
            return;
        fAllowGenerationOverlap = true;
        fCheckCentrePositions = ::settings().CentrePedigreeInWindow();
    });
    repaintDrawing();
}

void TPedigreeForm::actResetPlainExecute()
{
    guardedCommand([this] {
        relayoutRecorded(PedigreeObject(),
                         [](TPedigreeObject &object) { object.SetPositionsUsingPlainSystem(); });
    });
    repaintDrawing();
}

void TPedigreeForm::ResetGenerationsActionExecute()
{
    guardedCommand([this] {
        TPedigree &family = PedigreeObject().Pedigree();
        family.GenerationDeviationPairs().clear();
        // The moves of generations are stored with the family comment.
        pedigreeWriter().refreshPedigreeData(
            family, setPedInfo{piComment}, QStringList{family.Comment()});
        fAllowGenerationOverlap = false;
    });
    SetPositionsActionExecute();
}

void TPedigreeForm::ActionMoveToOriginExecute()
{
    guardedCommand([this] {
        TPedigreeObject &object = PedigreeObject();
        TPedigree &family = object.Pedigree();
        if (object.pedigreeSize() == 0)
            return;
        int oX = 0;
        int oY = 0;
        int width = 0;
        int height = 0;
        {
            QImage probe(1, 1, QImage::Format_RGB32);
            TPainterCanvas canvas(&probe);
            canvas.setFont(::settings().textFont());
            object.getDimensions(canvas, family, oX, oY, width, height);
        }
        recordPositions(family);
        // Everything moved is written as a drop writes it, in one commit when the family is
        // the pedigree database's; the generations are read again from the new rows.
        auto *db = dynamic_cast<TPedigreeDBSource *>(pedigreeDBSource());
        std::optional<TWriteTransaction> transaction;
        if (db)
            transaction.emplace(*db);
        family.moveObjects(TPoint{-oX, -oY}, true);
        if (transaction)
            transaction->commit();
        if (TStructuredPedigree *layout = object.StructuredPedigree())
            layout->setInitialGenerations(true, 0);
    });
    repaintDrawing();
}

void TPedigreeForm::RemoveAnchorsActionExecute()
{
    TPedigree &pedigree = PedigreeObject().Pedigree();
    bool anchored = false;
    for (int i = 0; i < pedigree.numSymbols() && !anchored; ++i)
        anchored = pedigree.getSymbol(i)->anchorToSymbol() != -1;
    if (!anchored) {
        showMessageDialog(QStringLiteral("Remove anchors"),
                          QStringLiteral("No symbol is anchored to another."),
                          QStringLiteral("\"Anchor to symbol\" anchors the selected symbol."),
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    guardedCommand([&pedigree] { pedigree.RemoveAnchors(true); });
    SetPositionsActionExecute();
}

void TPedigreeForm::UpdateSettingsActionExecute()
{
    // The administrator uploads the settings beside the library, under the user file's name.
    const QString userFile = settings().userSettings().FileName();
    const QString serverCopy =
        folders::withSlash(folders::libraryFolder()) + QFileInfo(userFile).fileName();
    if (userFile.isEmpty() || !QFileInfo(serverCopy).isFile()) {
        showMessageDialog(QStringLiteral("Update settings from server"),
                          QStringLiteral("There are no settings on the server to update from."),
                          QStringLiteral("An administrator uploads them as the file ") + serverCopy,
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    guardedCommand([] { ::settings().UpdateIniSettings(false); });
    SetPositionsActionExecute();
}

// ---- check-points and the read-only status ----

TPedigreeDBSource *TPedigreeForm::checkPointSource() const
{
    return dynamic_cast<TPedigreeDBSource *>(pedigreeDBSource());
}

void TPedigreeForm::reloadFromDatabase()
{
    // The family's own number: the one it was asked for under is empty when the find dialog
    // chose it.
    const QString number = PedigreeObject().Pedigree().PedigreeNumber();
    {
        TQuietReload quiet;
        fViewOpenedTransaction = false;
        loadPedigree(number, QStringLiteral("0"), kReloadFromDatabase, number);
    }
    // What Undo held was done to the family just replaced.
    if (TUndoRedoManager *history = undoManager())
        history->startAgain();
}

void TPedigreeForm::showFamilyAsStoredWhenIdle()
{
    whenNoPresentationOpen(this, [this] {
        if (closingDown || !fPedigreeObject)
            return;
        // Reached from a turn of the event loop under the edit or store that found the end.
        const TPedigreeDBSource *db = PedigreeObject().databaseSource();
        if (PedigreeObject().editUnderWay() || (db && db->transactionOpen())) {
            showFamilyAsStoredWhenIdle();
            return;
        }
        guardedCommand([this] { reloadFromDatabase(); });
        updateActions();
        repaintDrawing();
    });
}

void TPedigreeForm::CheckPointStartActionExecute()
{
    guardedCommand([this] {
        if (TPedigreeDBSource *db = checkPointSource())
            db->CreateCheckPoint(PedigreeObject().Pedigree());
    });
    repaintDrawing();
}

void TPedigreeForm::CheckPointPostActionExecute()
{
    TPedigreeDBSource *db = checkPointSource();
    if (!db)
        return;
    if (db->PedigreeHasBeenLocked()) {
        CheckPointClearActionExecute();
        return;
    }
    guardedCommand([this, db] {
        // A post that failed took the check-point back: the family is shown as stored, unless
        // the connection was lost with it and the family was left read only.
        if (!db->PostFromCheckPoint() && !db->PedigreeIsCheckPointed()
            && !PedigreeObject().Pedigree().IsReadOnlyPedigree())
            reloadFromDatabase();
    });
    repaintDrawing();
}

void TPedigreeForm::CheckPointClearActionExecute()
{
    guardedCommand([this] {
        TPedigreeDBSource *db = checkPointSource();
        if (!db)
            return;
        db->ClearCheckPoint(PedigreeObject().Pedigree());
        reloadFromDatabase();
    });
    repaintDrawing();
}

void TPedigreeForm::ROActionExecute()
{
    PedigreeObject().Pedigree().setIsTemporarilyReadOnly(true);
    repaintDrawing();
}

void TPedigreeForm::ResetROActionExecute()
{
    guardedCommand([this] {
        TPedigree &family = PedigreeObject().Pedigree();
        // A family the pedigree database does not hold cannot be read again from it: it stays
        // as it is, writable again.
        if (!checkPointSource() || family.DBPedigreeID() == -1) {
            family.setIsTemporarilyReadOnly(false);
            return;
        }
        reloadFromDatabase();
    });
    repaintDrawing();
}
