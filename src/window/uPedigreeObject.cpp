#include "window/uPedigreeObject.h"

#include "admin/uUserDetails.h"
#include "database/interfaces.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUnlistedTests.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uClock.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uDrawingStrings.h"
#include "model/uKeyPlacement.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uModelForms.h"
#include "model/uPedigreeBox.h"
#include "model/uSymbols.h"
#include "window/uQuickEditForms.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"

#include <QImage>
#include <QPicture>

#include <algorithm>
#include <optional>

namespace {

// The questionnaire's merge request and what separates the new number from the stored one.
constexpr int kMergeWithStored = 34990;
const QString kMergeSeparator = QStringLiteral("/|\\");
// Metafiles and copies are drawn with this margin above and left of the drawing.
constexpr int kCopyMargin = 64;

const QString kCheckingTitle = QStringLiteral("Checking pedigree DB");

} // namespace

TPedigreeObject::TPedigreeObject()
    : fPedigree(new TPedigree, TPedigreeRelease{true})
{}

TPedigreeObject::TPedigreeObject(TPedigree &lent)
    : fPedigree(&lent, TPedigreeRelease{false})
{}

void TPedigreeObject::TPedigreeRelease::operator()(TPedigree *pedigree) const
{
    if (owned)
        delete pedigree;
}

TPedigreeObject::~TPedigreeObject()
{
    fStructuredPedigree.reset();
    TPedigreeSources::forgetPedigree(fPedigree.get());
}

void TPedigreeObject::FreeObjects()
{
    fStructuredPedigree.reset();
    fPedigree->FreeObjects();
}

void TPedigreeObject::layOutBeforeJoining(TPedigree &added)
{
    if (added.PositionsSetOnInput() || added.numSymbols() == 0)
        return;
    TCanvas *const formerCanvas = added.boxCanvas;
    added.boxCanvas = fPedigree->boxCanvas;
    bool useGraphWiz = false;
    TStructuredPedigree::Create(added, false, useGraphWiz, true);
    added.boxCanvas = formerCanvas;
}

void TPedigreeObject::pedigreeAppended(int firstAdded)
{
    const bool joined = firstAdded >= 0 && firstAdded < fPedigree->numSymbols();
    // The people added stand beside the others as the append placed them, when the family
    // keeps its places; else the layout places everyone again.
    if (joined && fPedigree->PositionsSetOnInput())
        keepAddedTextsClear(firstAdded);
    bool useGraphWiz = false;
    resetStructuredPedigree(true, useGraphWiz);
    // An append that was refused or failed leaves the stored family as it was.
    if (!joined)
        return;
    // The family grew under the key: it moves clear of what is drawn now. The places the
    // layout gave, the added people's first of all, are stored with the key's, as a load
    // stores them, so that the family opens again as it is shown.
    keepKeyClearOfFamily();
    savePositions();
}

void TPedigreeObject::keepAddedTextsClear(int firstAdded)
{
    TPedigree &pedigree = *fPedigree;
    const int n = pedigree.numSymbols();
    onMeasuringCanvas(pedigree, [&](TCanvas &canvas) {
        std::vector<std::unique_ptr<TDrawingString>> scratch;
        for (int i = 0; i < n; ++i) {
            scratch.clear();
            pedigree.getSymbol(i)->addStrings(canvas, i, &scratch);
        }
    });
    const int units = std::max(settings().SeparationUnits(), 1);
    const int half = settings().symRadius() / 10;
    const auto shown = [&pedigree](int i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        return symbol && symbol->visible() && !symbol->isDeleted() ? symbol : nullptr;
    };
    // The columns the texts of two people side by side need, as the automatic layout spaces
    // them, where their symbols and texts reach over a common height.
    int more = 0;
    for (int a = 0; a < firstAdded; ++a) {
        const TSymbol *left = shown(a);
        if (!left)
            continue;
        for (int b = firstAdded; b < n; ++b) {
            const TSymbol *right = shown(b);
            if (!right || left->pY() + std::max(half, textsDepth(*left)) < right->pY() - half
                || right->pY() + std::max(half, textsDepth(*right)) < left->pY() - half)
                continue;
            const int widths = std::max(left->strWidth(), 0) + std::max(right->strWidth(), 0);
            more = std::max(more, widths * 10 / (units * 2) + 2 - (right->col() - left->col()));
        }
    }
    if (more <= 0)
        return;
    more += more % 2;
    for (int i = firstAdded; i < n; ++i)
        if (TSymbol *symbol = pedigree.getSymbol(i))
            symbol->setCol(symbol->col() + more);
}

bool TPedigreeObject::keepKeyClearOfFamily()
{
    QImage probe(1, 1, QImage::Format_RGB32);
    TPainterCanvas canvas(&probe);
    return keepKeyClear(*fPedigree, canvas);
}

TPedigreeDBSource *TPedigreeObject::databaseSource() const
{
    if (!pedSources || fPedDBSourceID < 0 || fPedDBSourceID >= int(pedSources->size()))
        return nullptr;
    return dynamic_cast<TPedigreeDBSource *>((*pedSources)[std::size_t(fPedDBSourceID)].get());
}

// ---- loading and saving ----

int TPedigreeObject::loadPedigree(const QString &Num,
                                  int /*indID*/,
                                  int inputType,
                                  QString &addPedInfo,
                                  const QString & /*PedigreeIniFile*/,
                                  const TSourceList &PedigreeSources,
                                  int pedDBSourceID,
                                  bool &manifestationBoxSet)
{
    fPedigree->setPedigreeNumber(Num);
    fPedigree->setCreatedBy(UserDetails().userID());
    pedSources = &PedigreeSources;
    fPedDBSourceID = pedDBSourceID;
    fChosenSourceID = -1;
    fStoredNewFamily = false;

    TPedigreeSources *chosen = nullptr;
    for (std::size_t i = 0; i < PedigreeSources.size(); ++i) {
        TPedigreeSources *source = PedigreeSources[i].get();
        if (source && source->actionsVersionNumber(inputType)) {
            chosen = source;
            fChosenSourceID = int(i);
            break;
        }
    }

    int result = 0;
    if (chosen) {
        const TCheckDBPedigree check =
            [this](TPedigree &pedigree, bool &addToPedigree, bool allowChangeOfNumber) {
                return checkDBPed(pedigree, addToPedigree, allowChangeOfNumber);
            };
        const int r = chosen->getPedigree(
            inputType, *fPedigree, addPedInfo, check, manifestationBoxSet, false);
        if (r == -1 || r == -2)
            return r;
        if (r == kMergeWithStored)
            mergeQuestionnaire(addPedInfo);
        else {
            result = r;
            // The individual data form keeps the source's own data items from being changed.
            modelForms().setItemsToDisable(chosen->sourceDataItemsDisabled);
        }

        fPedigree->checkParentsAndSelf();
        if (fPedigree->DBPedigreeID() == -1)
            saveNewFamily();
        bool useGraphWiz = false;
        resetStructuredPedigree(true, useGraphWiz);
        if (useGraphWiz)
            placeFromGenerations(true);
        savePositions();
    }
    fPedigree->setDBUpdated(false);
    return result;
}

void TPedigreeObject::mergeQuestionnaire(QString &addPedInfo)
{
    const int at = addPedInfo.indexOf(kMergeSeparator);
    // Without the separator there is no stored family to merge with: the text is the number.
    const QString newNumber = at < 0 ? addPedInfo : addPedInfo.left(at);
    const QString storedNumber =
        at < 0 ? QString() : addPedInfo.mid(at + int(kMergeSeparator.size()));
    fPedigree->setPedigreeNumber(newNumber);
    if (at < 0)
        return;
    fPedigree->setName(QStringLiteral("From ") + storedNumber);
    fPedigree->setCreatedBy(UserDetails().Name());
    auto created = std::make_unique<TRezuzDate>();
    created->setAsDateTime(clockNow().date());
    fPedigree->setDateCreated(std::move(created));

    TPedigreeDBSource *db = databaseSource();
    if (!db)
        return;
    db->createPedigreeInDB(*fPedigree, true, true, nullptr, false);

    // Nothing the read brings is stored before the family joins, and stored with it.
    const TManifestations::THeldBack heldBack(Manifestations());
    TTemporaryPedigree stored;
    stored->setPedigreeNumber(storedNumber);
    QString info = storedNumber;
    bool boxSet = false;
    if (db->getPedigree(601, *stored, info, TCheckDBPedigree(), boxSet, true) < 0)
        return;
    if (IPedigreeAppendHost *host = pedigreeAppendHost())
        host->appendPedigree(*fPedigree, *stored);
}

void TPedigreeObject::saveNewFamily()
{
    TPedigreeDBSource *db = databaseSource();
    if (!db)
        return;
    // The tests of its results are settled first: a question waits on the user, never inside
    // the transaction. Those the user lets be added join the list inside it, with the family.
    std::vector<TNamedTest> testsToAdd;
    if (!settleUnlistedTests(*db, *fPedigree, QStringLiteral("Saving pedigree"), testsToAdd)) {
        fStoredNewFamily = false;
        return;
    }
    // The row and everything below it are stored together or not at all.
    TWriteTransaction transaction(*db);
    const bool saved = addUnlistedTests(*db, testsToAdd)
                       && db->createPedigreeInDB(*fPedigree, false, true, nullptr, false) == cpOK
                       && db->savePedigree(*fPedigree, true) && transaction.commit();
    fStoredNewFamily = saved;
    if (!saved) {
        transaction.rollback();
        // Nothing of the family was kept: no id of the rolled-back rows may stay in memory.
        fPedigree->ClearDBIDs(false);
        fPedigree->setDBPedigreeID(-1);
        db->IntPedigreeID = -1;
    }
}

bool TPedigreeObject::savePedigreeToDatabase(const QString & /*pedigreeIniFile*/,
                                             TPedigreeSources &PedigreeSource)
{
    return PedigreeSource.savePedigree(*fPedigree, false);
}

bool TPedigreeObject::checkDBPed(TPedigree &pedigree, bool &addToPedigree, bool AllowChangeOfNumber)
{
    addToPedigree = false;
    TPedigreeDBSource *db = databaseSource();
    if (!db)
        return false;
    bool locked = fChosenSourceID != -1 && fChosenSourceID == fPedDBSourceID;
    QString number = pedigree.PedigreeNumber();
    bool found = false;
    try {
        // The check looks for the stored family to update: a number that is taken is found, never
        // traded for another here (the look-up that may change it would answer "not found" and
        // so hide the stored family). A source offers a new number when it creates the family.
        Q_UNUSED(AllowChangeOfNumber)
        found = db->locatePedigree(number, locked, false);
    } catch (const TDatabaseError &) {
        return false;
    }
    if (!found)
        return false;
    if (locked) {
        showMessageDialog(kCheckingTitle,
                          QStringLiteral("This pedigree is in the pedigree database\r\nbut it is "
                                         "locked (being accessed by another user)!"),
                          QString(),
                          cbOK,
                          0,
                          tiError);
        return true;
    }
    const bool update =
        !settings().WarnExtUpdate()
        || showMessageDialog(
               kCheckingTitle,
               QStringLiteral("This pedigree is in the pedigree database."),
               QStringLiteral("Do you want to update that pedigree from the external database?"),
               cbYes | cbNo,
               0,
               tiQuestion)
               == mrYes;
    if (update) {
        pedigree.setPedigreeNumber(number);
        QString info = number;
        bool boxSet = false;
        db->getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false);
        addToPedigree = true;
    }
    return true;
}

// ---- layout ----

void TPedigreeObject::resetStructuredPedigree(bool initialise, bool &useGraphWiz)
{
    if (initialise || !fStructuredPedigree) {
        fStructuredPedigree.reset();
        fStructuredPedigree = TStructuredPedigree::Create(*fPedigree, false, useGraphWiz, true);
        fStructuredPedigree->createRelationships(*fPedigree, recreateDBRelationships);
        rewriteRelationships();
    } else {
        fStructuredPedigree->setInitialGenerations(true, 0);
    }
    fPedigree->numNewInds = 0;
}

void TPedigreeObject::rewriteRelationships()
{
    if (!recreateDBRelationships)
        return;
    TPedigreeDBSource *db = databaseSource();
    if (!db || fPedigree->DBPedigreeID() == -1)
        return;
    try {
        db->restoreRelationships(*fPedigree);
    } catch (const TDatabaseError &) {
        // The database layer told the user; the stored partnerships stay as they were.
    }
}

void TPedigreeObject::ResetSymbolPositions(bool allowOverlap)
{
    placeFromGenerations(allowOverlap);
    // The family laid out again may reach under a key nobody placed: it moves with the edit.
    keepKeyClearOfFamily();
    savePositions();
}

void TPedigreeObject::placeFromGenerations(bool allowOverlap)
{
    bool useGraphWiz = false;
    fStructuredPedigree.reset();
    fStructuredPedigree = TStructuredPedigree::Create(*fPedigree, true, useGraphWiz, allowOverlap);
    fStructuredPedigree->setIndividualPositions(true, false, -1, -1, false);
}

void TPedigreeObject::savePositions()
{
    TPedigreeDBSource *db = databaseSource();
    if (!db) {
        fPedigree->savePositions();
        return;
    }
    // One commit for the whole family rather than one per individual; what was written stays
    // written, as it would one by one.
    TWriteTransaction transaction(*db);
    fPedigree->savePositions();
    transaction.commit();
}

bool TPedigreeObject::SetPositionsUsingDirectedGraph()
{
    bool useGraphWiz = true;
    resetStructuredPedigree(true, useGraphWiz);
    if (keepKeyClearOfFamily())
        savePositions();
    return useGraphWiz;
}

int TPedigreeObject::ViewPedigreeGraph(QDialog &graphWindow)
{
    return presenter().execModal(graphWindow);
}

void TPedigreeObject::SetPositionsUsingPlainSystem()
{
    fPedigree->setPositionsSetOnInput(false);
    bool useGraphWiz = false;
    resetStructuredPedigree(true, useGraphWiz);
    fPedigree->setPositionsSetOnInput(true);
    if (keepKeyClearOfFamily())
        savePositions();
}

bool TPedigreeObject::checkSymbolSpacing(TCanvas &Canvas)
{
    return fPedigree->checkSymbolSpacing(Canvas);
}

// ---- drawing ----

void TPedigreeObject::PaintTo(TCanvas &theCanvas)
{
    drawPedigree(*fPedigree, theCanvas, clWhite, oScreen, sendToNone);
}

void TPedigreeObject::drawPedigree(TPedigree &pedigree,
                                   TCanvas &theCanvas,
                                   TColor colour,
                                   eOutput outputTo,
                                   eMetafileTypes metafileType,
                                   const TPictureFrame *measured)
{
    pedigree.setFirstTimeDisplayed(firstTime);
    firstTime = false;
    if (settings().ShowGeneticMarkers() && fStructuredPedigree)
        fStructuredPedigree->getLeftMost();
    // The generation numerals stand at the left edge of the drawing's extent, in the room it
    // keeps for them, on every output: the extent is measured for them where no frame gives it.
    const auto extentLeft = [&pedigree, &theCanvas] {
        if (!settings().showRomanNumeralsOnPrintout())
            return drawingOrigin().X; // nothing stands there
        int oX = 0;
        int oY = 0;
        int width = 0;
        int height = 0;
        pedigree.getDimensions(theCanvas, oX, oY, width, height);
        return oX;
    };
    theCanvas.brush().Color = colour;
    bool overlaps = false;
    switch (outputTo) {
    case oPrinter:
    case oPrintPreview: {
        const int left = extentLeft();
        theCanvas.setFont(settings().textFont());
        // The information box stands in the middle of the page while the family is printed.
        TPedigreeBox &box = pedigreeBox();
        const bool wasCentred = box.centre;
        box.centre = true;
        pedigree.draw(theCanvas, true, outputTo, left, overlaps);
        box.centre = wasCentred;
        break;
    }
    case oMetafile:
    case oCopy: {
        const TDrawingOriginScope keptOrigin;
        // Only a picture of the whole drawing needs its extent: the other outputs draw where
        // the origin stands, and the drawing lays everything out afresh itself.
        int left = 0;
        if (measured != nullptr) {
            setDrawingOrigin(measured->corner.X, measured->corner.Y);
            left = measured->corner.X + kCopyMargin;
        } else if (!(outputTo == oCopy && rubberBandDrawn)) {
            int oX = 0;
            int oY = 0;
            int width = 0;
            int height = 0;
            pedigree.getDimensions(theCanvas, oX, oY, width, height);
            setDrawingOrigin(oX - kCopyMargin, oY - kCopyMargin);
            left = oX;
        } else {
            left = extentLeft();
        }
        theCanvas.setFont(settings().textFont());
        pedigree.draw(theCanvas, metafileType == sendToMemoryForPrinter, outputTo, left, overlaps);
        break;
    }
    default: {
        const int left = extentLeft();
        theCanvas.setFont(settings().textFont());
        pedigree.draw(theCanvas, false, outputTo, left, overlaps);
        if (rubberBandDrawn && timesRectDrawn == 0) {
            timesRectDrawn = 1;
            const TPen pen = theCanvas.pen();
            const TBrush brush = theCanvas.brush();
            theCanvas.pen().Style = psDash;
            theCanvas.pen().Width = 1;
            theCanvas.pen().Color = clBlack;
            theCanvas.brush().Style = bsClear;
            theCanvas.rectangle(rubberBand);
            theCanvas.pen() = pen;
            theCanvas.brush() = brush;
        }
        break;
    }
    }
}

TPedigreeObject::TPictureFrame TPedigreeObject::pictureFrame(TCanvas &canvas)
{
    // The marker names stand left of the leftmost individuals, as the drawing writes them.
    if (settings().ShowGeneticMarkers() && fStructuredPedigree)
        fStructuredPedigree->getLeftMost();
    int oX = 0;
    int oY = 0;
    int width = 0;
    int height = 0;
    fPedigree->getDimensions(canvas, oX, oY, width, height);
    return {{oX - kCopyMargin, oY - kCopyMargin},
            QSize(std::max(width - oX + kCopyMargin, 1), std::max(height - oY + kCopyMargin, 1))};
}

void TPedigreeObject::copyToBitmap(QImage &bm, TCanvas &theCanvas)
{
    const TPictureFrame frame = pictureFrame(theCanvas);
    const TDrawingOriginScope atCorner(frame.corner.X, frame.corner.Y);
    bm = QImage(frame.size, QImage::Format_RGB32);
    bm.fill(Qt::white);
    TPainterCanvas bitmapCanvas(&bm);
    bitmapCanvas.setFont(settings().textFont());
    bool overlaps = false;
    fPedigree->draw(bitmapCanvas, false, oBitmap, frame.corner.X + kCopyMargin, overlaps);
}

bool TPedigreeObject::copyToPngFile(const QString &fileName,
                                    TCanvas &theCanvas,
                                    QString &error,
                                    int bandRows)
{
    const TPictureFrame frame = pictureFrame(theCanvas);
    const TDrawingOriginScope atCorner(frame.corner.X, frame.corner.Y);
    const int leftPos = frame.corner.X + kCopyMargin;
    // As copyToBitmap draws, the annotations' rich text painted in its place on each band.
    const auto drawing = [this, leftPos](TCanvas &canvas,
                                         const std::function<void(bandedpng::TPainting)> &later) {
        canvas.setFont(settings().textFont());
        bool overlaps = false;
        fPedigree->draw(canvas,
                        false,
                        oBitmap,
                        leftPos,
                        overlaps,
                        [&later](TAnnotation &annotation, TCanvas &, eOutput outputType) {
                            later([&annotation, outputType](TCanvas &band) {
                                annotation.Draw(band, outputType, false);
                            });
                        });
    };
    return bandedpng::writePng(
        fileName, frame.size.width(), frame.size.height(), drawing, error, bandRows);
}

void TPedigreeObject::copyToMetafile(QPicture &metafile, eOutput putTo, eMetafileTypes metafileType)
{
    TPainterCanvas canvas(&metafile);
    // A picture being recorded is as large as what it holds so far: nothing at first. What lays
    // itself out in the area being drawn (an annotation's text, which draws only the lines in
    // it) takes the picture's frame as that area. Afterwards the picture's bounds are its frame
    // again, not what it holds, which leaves its texts out. The drawing is measured once: it is
    // drawn from the frame measured here.
    const TPictureFrame measured = pictureFrame(canvas);
    const QRect frame(QPoint(0, 0), measured.size);
    metafile.setBoundingRect(frame);
    drawPedigree(*fPedigree, canvas, clWhite, putTo, metafileType, &measured);
    metafile.setBoundingRect(frame);
}

void TPedigreeObject::getDimensions(
    TCanvas &canvas, TPedigree &pedigree, int &oX, int &oY, int &w, int &h)
{
    pedigree.getDimensions(canvas, oX, oY, w, h);
}

// ---- properties ----

int TPedigreeObject::pedigreeSize() const
{
    int n = 0;
    for (int i = 0; i < fPedigree->numSymbols(); ++i)
        if (!fPedigree->isDeleted(i) && fPedigree->isVisible(i))
            ++n;
    return n;
}

int TPedigreeObject::pedigreeNumDeleted() const
{
    int n = 0;
    for (int i = 0; i < fPedigree->numSymbols(); ++i)
        if (fPedigree->isDeleted(i))
            ++n;
    return n;
}

int TPedigreeObject::pedigreeNumHidden() const
{
    int n = 0;
    for (int i = 0; i < fPedigree->numSymbols(); ++i)
        if (!fPedigree->isDeleted(i) && !fPedigree->isVisible(i))
            ++n;
    return n;
}

int TPedigreeObject::numSymbolsSelected() const
{
    return fPedigree->numSymbolsSelected();
}

TSymbol *TPedigreeObject::firstSelectedSymbol() const
{
    return fPedigree->firstSelectedSymbol();
}
