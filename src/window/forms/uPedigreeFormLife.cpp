#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uIndDataForm.h"
#include "foundation/forms/uFormPlacement.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uOpenPresentations.h"
#include "foundation/uPresenter.h"
#include "foundation/uSaveOptions.h"
#include "foundation/uSettingsFiles.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uGeneticMarkers.h"
#include "model/uKeyPlacement.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "ui_uPedigreeForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uDrawingExport.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"
#include "window/uWindowMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <exception>
#include <optional>
#include <utility>

// The pedigree window's life: a family loaded into it, the window shown and closed, and the
// window's private messages.

namespace {

constexpr int kBatchFamilyFiles = 419;
constexpr int kBatchOrvane3 = 719;
// The result of a family read from the GEDCOM file of the launcher's "/G" mode.
constexpr int kLauncherGedcomFamily = 1;

const QString kSnapshotTitle = QStringLiteral("Saving snapshot");

bool isBatchCode(int inputType)
{
    return inputType == kBatchFamilyFiles || inputType == kBatchOrvane3;
}

/** The thousands digit of the codes that run without the window: 5, 6 or 7, else 0. */
int withoutWindowDigit(int inputType)
{
    const int thousands = inputType / 1000;
    return thousands >= 5 && thousands <= 7 ? thousands : 0;
}

/** Reports an error the database layer did not; a message that cannot be shown is dropped. */
void tellFailure(const QString &title, const QString &instruction, const QString &content)
{
    try {
        showMessageDialog(title, instruction, content, cbClose, 0, tiError);
    } catch (...) {
    }
}

/** The form the presenter shows for the window's modal show: it runs `show` when executed. */
class TModalWindowShow : public QDialog
{
public:
    explicit TModalWindowShow(std::function<int()> show)
        : fShow(std::move(show))
    {
        setObjectName(QStringLiteral("TPedigreeForm"));
    }
    int exec() override
    {
        const int result = fShow();
        setResult(result);
        return result;
    }

private:
    std::function<int()> fShow;
};

TPedigreeDBSource *pedigreeDatabaseSourceOf(const TPedigreeForm &form)
{
    return dynamic_cast<TPedigreeDBSource *>(form.pedigreeDBSource());
}

} // namespace

bool TPedigreeForm::loadPedigree(const QString &Num,
                                 const QString &indID,
                                 int inputType,
                                 const QString &addPedInfo)
{
    TPedigree &family = PedigreeObject().Pedigree();

    // 1.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TCursorBack
    {
        bool restored = false;
        void restore()
        {
            if (!restored)
                QApplication::restoreOverrideCursor();
            restored = true;
        }
        ~TCursorBack() { restore(); }
    } cursor;
    family.FreeObjects();
    ::settings().ClearForNewPedigree();
    setDrawingOrigin(0, 0);
    // Only the family this load reads may be erased when the window closes.
    destroyOnExit = false;

    // 2.
    QString info = addPedInfo;
    bool manifestationBoxSet = false;
    int r = 0;
    try {
        r = PedigreeObject().loadPedigree(Num,
                                          indID.toInt(),
                                          inputType % 1000,
                                          info,
                                          TSettingsFiles::userSettingsFileName(),
                                          PedigreeSources(),
                                          pedDBSourceID,
                                          manifestationBoxSet);
    } catch (const std::exception &error) {
        // A family that cannot be read or laid out is not shown; the lock its reading took is
        // given back and nothing of it stays in memory.
        tellFailure(QStringLiteral("Showing family - Loading pedigree"),
                    QString::fromLocal8Bit(error.what()),
                    QString());
        if (TPedigreeDBSource *db = pedigreeDatabaseSourceOf(*this))
            db->clearPedigreeLock(family.DBPedigreeID());
        family.FreeObjects();
        cursor.restore();
        close();
        return false;
    }
    if (r == -1 || r == -2) {
        cursor.restore();
        close();
        return false;
    }
    // The family's source is kept by its place in the list, as the host's entries read it.
    pedigreeSourceID = PedigreeObject().chosenSourceID();
    if (r == kLauncherGedcomFamily)
        destroyOnExit = true;
    const bool shown = !isBatchCode(inputType) && withoutWindowDigit(inputType) == 0;
    if (r == 0) {
        family.setNumAddedIndividuals(0);
        QFile::remove(TPedigreeDBSource::snapshotFileName());
        // Only a shown window offers the snapshot when it closes.
        if (shown && family.numSymbols() > 0)
            writeSnapshotFile();
    }

    // 3, 4.
    if (!manifestationBoxSet)
        Manifestations().setStoredPosition(0, 0);
    if (family.PedigreeNumber() == QLatin1String("0"))
        family.setPedigreeNumber(Num);
    family.minimizePositions();
    if (family.CreatedBy().isEmpty())
        family.setCreatedBy(UserDetails().userID());

    TPedigreeDBSource *db = pedigreeDatabaseSourceOf(*this);

    // 5. A new family of a batch is only stored. The load has already stored a family the
    // pedigree database lacked, or the source stored it itself (the earlier program's
    // version-3 database does): it is logged as saved and left unlocked the same way.
    if (isBatchCode(inputType)
        && (PedigreeObject().storedNewFamily() || family.DBPedigreeID() != -1)) {
        family.setIsPartOfBatch(true);
        writeBatchLogLine(QStringLiteral("     Saved"));
        if (db)
            db->clearPedigreeLock(family.DBPedigreeID());
        return true;
    }
    if (family.DBPedigreeID() == -1 && isBatchCode(inputType)) {
        family.setIsPartOfBatch(true);
        TPedigreeSources *store = pedigreeDBSource();
        if (store && !family.fromDatabase() && UserDetails().canWritePedigree()
            && PedigreeObject().savePedigreeToDatabase(TSettingsFiles::userSettingsFileName(),
                                                       *store)) {
            writeBatchLogLine(QStringLiteral("     Saved"));
            if (db)
                db->clearPedigreeLock(family.DBPedigreeID());
        }
        return true;
    }

    // 6. A family to be shown or written to a file. 6.1: the adding actions follow the
    // family (a partial view adds no one) with the rest of the enabling.
    updateActions();
    if (TPedigreeDataModule *module = PedigreeDataModule())
        module->readSymbolAssociations();
    applyGlobalSymbolMeanings();
    setSymbolsPanelMeanings();
    // A lock another user took first leaves the family read only.
    if (db && family.DBPedigreeID() != -1 && !family.IsReadOnlyPedigree()
        && !db->updatePedigreeLock(family.DBPedigreeID(), ltOrdinary))
        family.setIsReadOnlyPedigree(true);
    if (!manifestationBoxSet)
        Manifestations().setStoredPosition(50, 50);
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        TPainterCanvas canvas(&probe);
        family.checkAnnotationPositions(canvas);
        // A key nobody placed stands clear of the family, not over its first couple.
        if (!manifestationBoxSet)
            keepKeyClear(family, canvas);
    }
    PedNum = Num;
    cursor.restore();
    fCheckCentrePositions = ::settings().CentrePedigreeInWindow();

    if (!shown) {
        if (db)
            db->clearPedigreeLock(family.DBPedigreeID());
        switch (withoutWindowDigit(inputType)) {
        case 5:
            exportJPEGAnonymously(addPedInfo);
            break;
        case 6:
            exportPNGAnonymously(addPedInfo);
            break;
        default:
            // 7: "Save drawing", as the save-on-close options say.
            saveDrawingAs(SaveOptions().useFileType, &SaveOptions());
            break;
        }
    }
    return true;
}

void TPedigreeForm::FreeObjects()
{
    PedigreeObject().FreeObjects();
}

void TPedigreeForm::pedigreeAppended(int firstAdded)
{
    PedigreeObject().pedigreeAppended(firstAdded);
    DisplayBox()->update();
}

void TPedigreeForm::FormShow()
{
    // 1. A centring asked for by the load stays asked for.
    closingDown = false;
    fIgnorePaint = false;

    // 2. The printer chosen last; the user data.
    if (firstShowing) {
        restorePrinter();
        ::settings().setQuickEdit(false);
    }
    if (firstShowing && ::settings().showUserFields())
        ::settings().getUserData(PedigreeObject().Pedigree().DBPedigreeID(),
                                 PedigreeObject().Pedigree());

    // 3.
    if (TUndoRedoManager *history = undoManager())
        history->startAgain();
    if (auto *indData = findChild<TIndDataForm *>()) {
        indData->basePedigree = &PedigreeObject().Pedigree();
        indData->databaseSource = dynamic_cast<TPedigreeDBSource *>(pedigreeDBSource());
    }
    if (::settings().ShowGeneticMarkers())
        PedigreeObject().Pedigree().loadCurrentMarkers();

    // 4.
    showStoredStyles();
    setManifestationsPanel();
    fUi->InPlaceEdit->setFont(
        toQFont(::settings().textFont(), TViewAttributes::screenPixelsPerInch()));
    QPalette palette = fUi->InPlaceEdit->palette();
    palette.setColor(QPalette::Base, toQColor(::settings().bkColour()));
    fUi->InPlaceEdit->setPalette(palette);
    fUi->InPlaceEdit->hide();

    // 5. The letters menu, at the first showing; 6. the pop-up box reads its settings when it is
    // shown.
    if (firstShowing)
        buildLettersMenu();

    // 7.
    fCurrentPopupIdx = -1;
    firstShowing = false;
    sideOfPedigree = spBoth;
    numGenerations = 6;
    updateActions();
}

int TPedigreeForm::showModalWindow()
{
    FormShow();
    TModalWindowShow frame([this] {
        QEventLoop loop;
        fEndModalShow = [&loop] { loop.quit(); };
        setWindowModality(Qt::ApplicationModal);
        // The panels and bars filled since the window was placed can have widened it.
        keepFormOnScreen(this);
        show();
        raise();
        activateWindow();
        if (!closingDown)
            loop.exec(QEventLoop::DialogExec);
        fEndModalShow = nullptr;
        return int(mrOk);
    });
    int result = int(mrCancel);
    {
        // What waits for the messages and forms to close (the lock's tick, the family shown as
        // stored) runs under the window itself, which stays open while the user works.
        const TWorkingWindowShow working;
        result = presenter().execModal(frame);
    }
    // A show answered without the window being closed by the user closes it now.
    if (!closingDown)
        close();
    hide();
    return result;
}

void TPedigreeForm::closeEvent(QCloseEvent *event)
{
    try {
        FormClose();
    } catch (const std::exception &error) {
        tellFailure(QStringLiteral("Closing Lineacor window"),
                    QString::fromLocal8Bit(error.what()),
                    QString());
    } catch (...) {
        tellFailure(QStringLiteral("Closing Lineacor window"),
                    QStringLiteral("An unknown error occurred."),
                    QString());
    }
    event->accept();
    if (fEndModalShow)
        fEndModalShow();
}

void TPedigreeForm::FormClose()
{
    // 1.
    closingDown = true;
    clearShowInitialsOnly();
    // An open scale dialog closes with the window; so does the customise dialog, saving its
    // layout.
    releaseScaleDlg(fScaleDlg);
    if (fCustomizeDlg)
        fCustomizeDlg->close();
    NoScaleBarSignal = false;
    TPedigree &family = PedigreeObject().Pedigree();
    const QString number = family.PedigreeNumber();

    // 2. A failure is told; the family is freed all the same.
    if (!family.IsReadOnlyPedigree() && family.DBPedigreeID() != -1) {
        try {
            closeStoredFamily();
        } catch (const std::exception &error) {
            tellFailure(QStringLiteral("Closing Lineacor window"),
                        QString::fromLocal8Bit(error.what()),
                        QString());
        }
    }

    // 3.
    PedigreeObject().FreeObjects();

    // 4.
    if (destroyOnExit) {
        destroyOnExit = false;
        if (TPedigreeDBSource *db = pedigreeDatabaseSourceOf(*this))
            db->EraseFamily(number, false);
    }
}

void TPedigreeForm::closeStoredFamily()
{
    TPedigree &family = PedigreeObject().Pedigree();
    TPedigreeDBSource *db = pedigreeDatabaseSourceOf(*this);
    const int id = family.DBPedigreeID();

    // Whatever fails on the way, the lock is released and the close goes on.
    struct TLockRelease
    {
        TPedigreeDBSource *db;
        int id;
        ~TLockRelease()
        {
            try {
                if (db)
                    db->clearPedigreeLock(id);
            } catch (...) {
                // The database layer told the user; the lock ages out.
            }
        }
    } release{db, id};

    // 2.1 A failure was reported by the database layer.
    try {
        if (db)
            db->updateCurrentUserAndPedigree();
        family.saveFinal();
    } catch (const TDatabaseError &) {
    }

    // 2.2
    if (db && db->PedigreeIsCheckPointed()) {
        const int answer = showMessageDialog(
            QStringLiteral("Closing Lineacor window"),
            QStringLiteral("Do you want to save the changes to this pedigree?"),
            QStringLiteral("Click on \"Yes\" to save and \"No\" to exit without saving"),
            cbYes | cbNo,
            0,
            tiQuestion);
        if (answer == mrYes)
            db->PostFromCheckPoint();
        else
            db->ClearCheckPoint(family);
    }

    // 2.3
    offerSnapshot();

    // 2.4, then 2.5 as the release goes.
    saveDrawingOnClose();
}

void TPedigreeForm::offerSnapshot()
{
    TPedigree &family = PedigreeObject().Pedigree();
    const QString file = TPedigreeDBSource::snapshotFileName();
    const int added = family.NumAddedIndividuals();
    if (added <= 0 || !::settings().SaveSnapshots() || !QFile::exists(file))
        return;
    const QString count = added == 1 ? QStringLiteral("1 individual.")
                                     : QString::number(added) + QStringLiteral(" individuals.");
    if (showMessageDialog(kSnapshotTitle,
                          QStringLiteral("Do you wish to save a snapshot of this pedigree?"),
                          QStringLiteral("If so, press Yes - you added ") + count,
                          cbYes | cbNo,
                          0,
                          tiQuestion)
        == mrYes) {
        const std::optional<QString> reason = inputDialogOrCancel(
            kSnapshotTitle, QStringLiteral("Add reason for saving this snapshot"), QString());
        // Cancel at the reason stores nothing; a snapshot the user asked for that cannot be
        // stored is told about.
        if (reason) {
            bool stored = false;
            QString why;
            try {
                TPedigreeDBSource *db = pedigreeDatabaseSourceOf(*this);
                stored = db && db->saveSnapshot(family, *reason);
            } catch (const std::exception &error) {
                why = QString::fromLocal8Bit(error.what());
            }
            if (!stored)
                tellFailure(
                    kSnapshotTitle, QStringLiteral("The snapshot has not been saved."), why);
        }
    }
    QFile::remove(file);
}

void TPedigreeForm::saveDrawingOnClose()
{
    const TSaveOptions &options = SaveOptions();
    if (closeOptionsWantDrawing(options, this))
        saveDrawingAs(options.useFileType, &options);
}

bool TPedigreeForm::writeSnapshotFile()
{
    return makePedigreeMetafile(sendToSnapshotFile);
}

bool TPedigreeForm::exportBitmap(const QString &FileName, eSaveOptionsFileType type)
{
    std::optional<QString> error;
    if (FileName.isEmpty()) {
        error = QStringLiteral("No file was named.");
    } else {
        // Written as the window's exports write it: the picture of the whole drawing.
        QImage probe(1, 1, QImage::Format_RGB32);
        TPainterCanvas canvas(&probe);
        error = writeDrawingImage(type, PedigreeObject(), canvas, FileName, sharedMetafile());
    }
    if (error) {
        if (type == soJPG)
            showMessageDialog(QStringLiteral("Creating a JPEG file"),
                              QStringLiteral("There was a problem, probably with the size of "
                                             "the pedigree drawing"),
                              *error,
                              cbOK,
                              0,
                              tiError);
        else
            tellFailure(QStringLiteral("Save to PNG file"),
                        QStringLiteral("The drawing could not be written."),
                        *error);
        return false;
    }
    return true;
}

void TPedigreeForm::exportJPEGAnonymously(const QString &FileName)
{
    if (exportBitmap(FileName, soJPG))
        recordDrawingSaved(uaSaveJPeg, PedigreeObject().Pedigree());
}

void TPedigreeForm::exportPNGAnonymously(const QString &FileName)
{
    if (exportBitmap(FileName, soPNG))
        recordDrawingSaved(uaSavePNG, PedigreeObject().Pedigree());
}

void TPedigreeForm::customEvent(QEvent *event)
{
    const auto is = [event](int message) {
        return event->type() == TWindowMessage::eventType(message);
    };
    if (is(kScaleDialogClosedMessage)) {
        // The scale dialog has closed: it is released and the scale bar follows again.
        releaseScaleDlg(fScaleDlg);
        NoScaleBarSignal = false;
    } else if (is(kPopupInformationMessage)) {
        showPopupInformation(static_cast<TWindowMessage *>(event)->wParam());
    } else if (is(kStorePaintMovesMessage)) {
        storePaintMoves();
    } else if (is(kStoreMarkersMessage)) {
        // Nothing may leave an event handler.
        try {
            storeMarkersAfterDisplay();
        } catch (const std::exception &error) {
            tellFailure(QStringLiteral("Haplotyping using Merlin"),
                        QString::fromLocal8Bit(error.what()),
                        QString());
        }
    } else {
        QMainWindow::customEvent(event);
    }
}

void TPedigreeForm::storeMarkersAfterDisplay()
{
    TPedigree &family = PedigreeObject().Pedigree();
    if (!family.StoreMarkersAfterDisplay())
        return;
    family.setStoreMarkersAfterDisplay(false);
    // A family open read only keeps its stored alleles: the user is told before being asked.
    if (!markersMayChange(family.IsReadOnlyPedigree()))
        return;
    if (showMessageDialog(QStringLiteral("Haplotyping using Merlin"),
                          QStringLiteral("Do you want to store these haplotypes?"),
                          QStringLiteral("Click on \"Yes\" if so"),
                          cbYes | cbNo,
                          0,
                          tiQuestion)
        != mrYes)
        return;
    try {
        family.saveIndMarkers();
    } catch (const TDatabaseError &) {
        // Told by the database layer; nothing of the save was kept.
    }
}
