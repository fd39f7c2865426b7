#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uAnnotations.h"
#include "model/uLines.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "ui_uPedigreeForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uWindowMessages.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

// Painting, scrolling, zoom, the status bar and the side panels of the pedigree window.

namespace {

// The panel text as the status bar gives it, beside what its label shows.
const char *const kPanelHtml = "panelHtml";

constexpr int kStatusPanels = 9;
constexpr int kScrollMargin = 300;
// A drawing whose edge comes nearer than this to the top or left is moved away from it when
// the user scrolls back past the start.
constexpr int kEdgeRoom = 150;
constexpr int kLargestChange = 32767;
constexpr TColor kLegendColour = 0x4502F7;
constexpr TColor kQuickDiseaseColour = 0xFF8000;

const QString kManifestationsTitle = QStringLiteral("Manifestations");
const QString kSymbolsTitle = QStringLiteral("Symbols");

/** The scale as a whole percent, a half going to the even neighbour. */
int scalePercent()
{
    return roundHalfEven(double(::settings().scaling()) * 100.0);
}

QString htmlColour(TColor colour)
{
    return toQColor(colour).name(QColor::HexRgb).toUpper();
}

QString plural(int n, const QString &word)
{
    return n == 1 ? word : word + QLatin1Char('s');
}

void noSelectionMessage(const QString &title)
{
    showMessageDialog(title,
                      QStringLiteral("No symbol has been selected"),
                      QStringLiteral("Please select at least one symbol."),
                      0,
                      0,
                      tiInformation);
}

/** A write that failed was already reported where it failed; the click ends there. */
template <typename F> void panelAction(const char *what, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        qWarning("%s failed: %s", what, e.what());
    } catch (...) {
        qWarning("%s failed", what);
    }
}

/** The family's symbol meaning shown by the "Symbols" item at this position; -1 for none. */
int meaningOfSymbolsItem(int item)
{
    if (item >= 4 && item <= 7)
        return qUR + (item - 4);
    if (item == 8)
        return eHalfLeft;
    if (item == 9)
        return eHalfRight;
    if (item == 10)
        return mNormal;
    if (item >= 11 && item <= 21)
        return ePlus + (item - 11);
    if (item >= 22 && item <= 26)
        return eV + (item - 22);
    return -1;
}

/** The mark command of a "Symbols" item tag (4 and above). */
int markCommandOfTag(int tag)
{
    if (tag >= 4 && tag <= 7)
        return tag - 4;
    if (tag == 8 || tag == 9)
        return tag + 8;
    return tag - 6;
}

} // namespace

// ---- widgets ----

QScrollBar *TPedigreeForm::HorzScrollBar() const
{
    return fUi->HorzScrollBar;
}

QScrollBar *TPedigreeForm::VertScrollBar() const
{
    return fUi->VertScrollBar;
}

QSlider *TPedigreeForm::ScaleBar() const
{
    return fUi->ScaleBar;
}

QComboBox *TPedigreeForm::ChromosomeCB() const
{
    return fUi->ChromosomeCB;
}

QStatusBar *TPedigreeForm::PedigreeStatusBar() const
{
    return fUi->PedigreeStatusBar;
}

QToolBox *TPedigreeForm::SymbolsBar() const
{
    return fUi->SymbolsBar;
}

QLineEdit *TPedigreeForm::InPlaceEdit() const
{
    return fUi->InPlaceEdit;
}

QLabel *TPedigreeForm::statusPanel(int panel) const
{
    QStatusBar *bar = fUi->PedigreeStatusBar;
    const auto name = [](int i) { return QStringLiteral("StatusPanel%1").arg(i); };
    if (!bar->findChild<QLabel *>(name(0))) {
        for (int i = 0; i < kStatusPanels; ++i) {
            auto *label = new QLabel(bar);
            label->setObjectName(name(i));
            label->setTextFormat(i == 5 ? Qt::RichText : Qt::PlainText);
            label->setFrameShape(QFrame::StyledPanel);
            // A panel asks for its text's width but may be cut to less: a longer text never
            // widens the window.
            label->setMinimumWidth(1);
            bar->addPermanentWidget(label, i == 2 ? 1 : 0);
        }
    }
    return bar->findChild<QLabel *>(name(panel));
}

QString TPedigreeForm::statusPanelText(int panel) const
{
    if (panel < 0 || panel >= kStatusPanels)
        return QString();
    const QLabel *label = statusPanel(panel);
    const QVariant html = label->property(kPanelHtml);
    return html.isValid() ? html.toString() : label->text();
}

void TPedigreeForm::repaintDrawing()
{
    DisplayBox()->update();
}

// ---- painting ----

void TPedigreeForm::DisplayBoxPaint(TCanvas &canvas)
{
    if (fIgnorePaint || !fPedigreeObject)
        return;
    TPedigree &pedigree = PedigreeObject().Pedigree();

    // 1. The in-place editor lives through the paints of the double click that opened it and
    // of the button's release; any later paint ends the edit without taking its text.
    QLineEdit *editor = fUi->InPlaceEdit;
    if (editCount < 2) {
        if (!editor->isHidden())
            editor->setFocus();
    } else if (!editor->isHidden()) {
        editor->hide();
        pedigree.editCompleted(false);
    }
    if (editCount < 2)
        ++editCount;

    // 2.
    keepSelectionInView(false);

    // 3.
    paintBackground(canvas);

    // 4.
    updateStatusPanels();

    // 5.
    canvas.setFont(::settings().textFont());
    PedigreeObject().getDimensions(
        canvas, pedigree, pedXorigin, pedYorigin, pedigreeWidth, pedigreeHeight);
    if (fCheckCentrePositions) {
        const int clientWidth = DisplayBox()->width();
        const int unit = ::settings().SeparationUnits();
        if (pedigreeWidth < clientWidth && unit > 0) {
            const int by = (clientWidth - pedigreeWidth) / 2;
            pedigree.shiftObjects({by, 0}, false);
            storeAfterPaint(false);
            // A free annotation keeps its distance from the individuals, which moved by whole
            // columns; the close stores it with them.
            const int px = by * 10 / unit * unit / 10;
            for (int i = 0; i < pedigree.numAnnotations(); ++i) {
                TAnnotation &annotation = *pedigree.getAnnotation(i);
                if (annotation.anchorToSymbol() != -1)
                    continue;
                const TPoint at = annotation.position();
                annotation.setPosition({at.X + px, at.Y});
                annotation.setObjectRect(offsetRect(annotation.objectRect(), px, 0));
            }
            // The extent moved with the family.
            PedigreeObject().getDimensions(
                canvas, pedigree, pedXorigin, pedYorigin, pedigreeWidth, pedigreeHeight);
        }
        fCheckCentrePositions = false;
    }
    // What is drawn left of or above every individual (lines routed there, a couple's name
    // written over their line, an arc, a reason under a symbol, a note) may reach past the
    // drawing's left or top edge, where no scrolling shows it: the family moves right or down
    // until the drawing's extent starts inside, as it does when the user scrolls past that edge.
    // Where lines and texts go depends on where the family stands, so the extent is measured
    // again after each move; a few moves bring it in. A move that brings nothing in (what
    // overhangs does not move with the family) is taken back, so no paint moves it for nothing.
    bool movedIn = false;
    for (int tries = 0; tries < 3 && (pedXorigin < 0 || pedYorigin < 0); ++tries) {
        const int column = std::max(1, ::settings().SeparationUnits() / 10);
        const TPoint by{pedXorigin < 0 ? column - pedXorigin : 0,
                        pedYorigin < 0 ? column - pedYorigin : 0};
        const int overhang = std::min(pedXorigin, 0) + std::min(pedYorigin, 0);
        pedigree.shiftObjects(by, true);
        PedigreeObject().getDimensions(
            canvas, pedigree, pedXorigin, pedYorigin, pedigreeWidth, pedigreeHeight);
        if (std::min(pedXorigin, 0) + std::min(pedYorigin, 0) <= overhang) {
            pedigree.shiftObjects({-by.X, -by.Y}, true);
            PedigreeObject().getDimensions(
                canvas, pedigree, pedXorigin, pedYorigin, pedigreeWidth, pedigreeHeight);
            break;
        }
        movedIn = true;
    }
    if (movedIn)
        storeAfterPaint(true);

    // 6. The family, then what the mouse is doing over it.
    PedigreeObject().PaintTo(canvas);
    PedigreeObject().drawMouseOverlays(canvas);

    // 7.
    PedigreeObject().getDimensions(
        canvas, pedigree, pedXorigin, pedYorigin, pedigreeWidth, pedigreeHeight);
    setDrawingExtent(pedigreeWidth, pedigreeHeight);
    setScrollBars(pedigreeWidth + kScrollMargin, pedigreeHeight + kScrollMargin);

    // 8.
    if (::settings().QuickEdit())
        drawQuickEditLegend(canvas);

    // 9.
    QComboBox *chromosomes = fUi->ChromosomeCB;
    const bool markers = ::settings().ShowGeneticMarkers();
    if (chromosomes->isHidden() == markers)
        chromosomes->setVisible(markers);
    chromosomes->setEnabled(false);
    if (markers) {
        const QString current = ::settings().ChromosomeOrSet();
        int index = chromosomes->findText(current);
        if (index < 0) {
            chromosomes->addItem(current);
            index = chromosomes->count() - 1;
        }
        chromosomes->setCurrentIndex(index);
    }
    // Keys go to the window unless the label is being edited.
    if (QWidget *focused = focusWidget(); focused && focused != editor)
        focused->clearFocus();
    // The question about the markers comes once per request, after the paint.
    if (pedigree.StoreMarkersAfterDisplay()) {
        if (!fStoreMarkersPosted)
            postWindowMessage(this, kStoreMarkersMessage);
        fStoreMarkersPosted = true;
    } else {
        fStoreMarkersPosted = false;
    }
}

void TPedigreeForm::storeAfterPaint(bool movedAll)
{
    // A paint asks and tells nothing: a write that failed there would bring its message up
    // inside the paint and leave the family moved in part.
    fPaintMovedAll = fPaintMovedAll || movedAll;
    if (!fPaintMovesPosted)
        postWindowMessage(this, kStorePaintMovesMessage);
    fPaintMovesPosted = true;
}

void TPedigreeForm::storePaintMoves()
{
    if (!fPaintMovesPosted)
        return;
    const bool movedAll = fPaintMovedAll;
    fPaintMovesPosted = false;
    fPaintMovedAll = false;
    if (!fPedigreeObject)
        return;
    // A message of an edit under way runs the event loop: that edit is not broken into, also
    // when it could not begin its transaction. The places go in with the next write of the
    // family's places, at the close at the latest.
    if (PedigreeObject().editUnderWay())
        return;
    if (const TPedigreeDBSource *db = PedigreeObject().databaseSource();
        db && db->transactionOpen() && !db->PedigreeIsCheckPointed())
        return;
    try {
        PedigreeObject().storedOrTakenBack(
            [&] { PedigreeObject().Pedigree().storeMovedObjects(movedAll); });
    } catch (const std::exception &error) {
        // The family stays where it is drawn.
        tellChangeNotCompleted(error);
    }
    repaintDrawing();
}

void TPedigreeForm::paintBackground(TCanvas &canvas)
{
    const TRect client{0, 0, DisplayBox()->width(), DisplayBox()->height()};
    const QImage &texture = ::settings().Texture();
    if (!texture.isNull()) {
        const int w = texture.width();
        const int h = texture.height();
        if (client.width() >= w && client.height() >= h) {
            for (int y = 0; y < client.Bottom; y += h)
                for (int x = 0; x < client.Right; x += w)
                    canvas.stretchDraw({x, y, x + w, y + h}, texture);
        } else {
            canvas.stretchDraw(client, texture);
        }
        return;
    }
    const TBrush saved = canvas.brush();
    canvas.brush() = TBrush{};
    canvas.brush().Color = ::settings().bkColour();
    canvas.fillRect(client);
    canvas.brush() = saved;
}

void TPedigreeForm::updateStatusPanels()
{
    TPedigree &pedigree = PedigreeObject().Pedigree();
    const TPedigreeObject &controller = PedigreeObject();

    statusPanel(0)->setText(QStringLiteral(" User \"") + UserDetails().Name() + QLatin1Char('"'));

    const int deleted = controller.pedigreeNumDeleted();
    const int hidden = controller.pedigreeNumHidden();
    QString size = QStringLiteral(" Size = ") + QString::number(controller.pedigreeSize());
    if (pedigree.numSymbols() > 0 && deleted > 0) {
        size += QStringLiteral(" (") + QString::number(deleted) + QStringLiteral(" deleted");
        size += hidden > 0
                    ? QStringLiteral("; ") + QString::number(hidden) + QStringLiteral(" hidden)")
                    : QStringLiteral(")");
    } else if (deleted == 0 && hidden > 0) {
        size += QStringLiteral(" (") + QString::number(hidden) + QStringLiteral(" hidden)");
    }
    statusPanel(1)->setText(size);

    QString family = QStringLiteral(" Pedigree");
    if (!pedigree.name().isEmpty())
        family += QStringLiteral(" \"") + pedigree.name() + QLatin1Char('"');
    if (!pedigree.PedigreeNumber().isEmpty())
        family += QStringLiteral(" No. ") + pedigree.PedigreeNumber();
    statusPanel(2)->setText(family);

    const int percent = scalePercent();
    statusPanel(3)->setText(QStringLiteral(" Scale : ") + QString::number(percent)
                            + QLatin1Char('%'));
    statusPanel(4)->setText(QStringLiteral(" Versions : DB-") + ::settings().DBVersion()
                            + QStringLiteral("; VT-") + ::settings().VTVersion());

    QString state = QStringLiteral("Normal mode");
    TColor colour = clBlue;
    const TPedigreeDBSource *database = controller.databaseSource();
    if (database && database->PedigreeIsCheckPointed()) {
        state = database->PedigreeHasBeenLocked()
                    ? QStringLiteral(" Checkpoint set. Changes will be lost.")
                    : QStringLiteral(" Checkpoint set. ");
        colour = clRed;
    } else if (pedigree.IsReadOnlyPedigree()) {
        state = QStringLiteral(" Read only");
        colour = clRed;
    } else if (::settings().QuickEdit()) {
        // The legend's title: the keys it lists work only while this mode is on.
        state = QStringLiteral("Quick Edit Mode");
    }
    QLabel *statePanel = statusPanel(5);
    const QString html = QStringLiteral("<FONT color=\"#FFFFFF\" bgcolor=\"") + htmlColour(colour)
                         + QStringLiteral("\" size=11>") + state + QStringLiteral("</FONT>");
    // The panel's size is in points; Qt's rich text reads a font size as one of HTML's seven
    // steps, so the label shows the same text with the size given as points.
    statePanel->setProperty(kPanelHtml, html);
    statePanel->setText(QString(html).replace(QStringLiteral(" size=11>"),
                                              QStringLiteral(" style=\"font-size:11pt\">")));
    statePanel->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: #FFFFFF; }").arg(htmlColour(colour)));

    const int numDeleted = pedigree.numSymsDeleted();
    statusPanel(6)->setText(QStringLiteral("  ") + QString::number(numDeleted) + QLatin1Char(' ')
                            + plural(numDeleted, QStringLiteral("symbol"))
                            + QStringLiteral(" deleted"));
    const int moved = pedigree.NumSymsMoved();
    statusPanel(7)->setText(QStringLiteral("  ") + QString::number(moved) + QLatin1Char(' ')
                            + plural(moved, QStringLiteral("symbol")) + QStringLiteral(" moved"));
    const int generations = int(pedigree.GenerationDeviationPairs().size());
    statusPanel(8)->setText(QStringLiteral("  ") + QString::number(generations) + QLatin1Char(' ')
                            + plural(generations, QStringLiteral("generation"))
                            + QStringLiteral(" moved"));

    // Painting moves the bar; that is no request to scale.
    const bool former = NoScaleBarSignal;
    NoScaleBarSignal = true;
    fUi->ScaleBar->setValue(percent);
    NoScaleBarSignal = former;
}

void TPedigreeForm::drawQuickEditLegend(TCanvas &canvas)
{
    static const char *const kLines[] = {
        "Q=Quick edit mode on/off",
        "O=Son",
        "D=Daughter",
        "H=Child",
        "S=Sister",
        "B=Brother",
        "L=Sibling",
        "P=Parents",
        "U=No info about parents",
        "T=Twin",
        "M=Miscarriage",
        "E=Deceased",
        "I=Demographics form",
        "Shift+=Add to left",
        "C=Edit disease list",
    };
    const TFont saved = canvas.font();
    const unsigned savedAlign = canvas.setTextAlign(taLeft | taTop);
    TFont title = saved;
    title.setSize(18);
    title.Color = kLegendColour;
    TFont keys = title;
    keys.setSize(12);
    TFont diseases = keys;
    diseases.setSize(11);
    diseases.Color = kQuickDiseaseColour;
    QStringList quickDiseases;
    for (int i = 1; i <= 9; ++i) {
        const QString disease = ::settings().getQDiseases(i);
        quickDiseases << (disease.isEmpty() ? QString()
                                            : QString::number(i) + QLatin1Char('=') + disease);
    }

    // The legend's extent from its top left corner: the title, the keys, the quick diseases.
    constexpr int kKeysTop = 24;
    constexpr int kKeyStep = 16;
    constexpr int kDiseaseStep = 14;
    constexpr int kGap = 8;
    const int diseasesTop = kKeysTop + int(std::size(kLines)) * kKeyStep;
    int width = 0;
    const auto measure = [&](const TFont &font, const QString &text) {
        canvas.setFont(font);
        width = std::max(width, canvas.textWidth(text));
    };
    measure(title, QStringLiteral("Quick Edit Mode"));
    for (const char *line : kLines)
        measure(keys, QString::fromLatin1(line));
    int height = diseasesTop;
    for (int i = 0; i < quickDiseases.size(); ++i)
        if (!quickDiseases[i].isEmpty()) {
            measure(diseases, quickDiseases[i]);
            height = diseasesTop + (i + 1) * kDiseaseStep;
        }

    // At the top left, unless the disease key stands there: then beside the key, or below it
    // when the drawing area has no room beside it.
    int left = kGap;
    int top = kGap;
    const TManifestations &key = Manifestations();
    if (key.getIsVisible() && ::settings().ShowManifestationBox()) {
        const TRect keyRect = key.objectRect();
        const bool covers = left < keyRect.Right + kGap && keyRect.Left - kGap < left + width
                            && top < keyRect.Bottom + kGap && keyRect.Top - kGap < top + height;
        if (covers) {
            if (keyRect.Right + kGap + width <= DisplayBox()->width())
                left = keyRect.Right + kGap;
            else
                top = keyRect.Bottom + kGap;
        }
    }

    canvas.setFont(title);
    canvas.textOut(left, top, QStringLiteral("Quick Edit Mode"));
    canvas.setFont(keys);
    int y = top + kKeysTop;
    for (const char *line : kLines) {
        canvas.textOut(left, y, QString::fromLatin1(line));
        y += kKeyStep;
    }
    qDiseaseStart = y;

    canvas.setFont(diseases);
    for (int i = 0; i < quickDiseases.size(); ++i)
        if (!quickDiseases[i].isEmpty())
            canvas.textOut(left, qDiseaseStart + i * kDiseaseStep, quickDiseases[i]);
    canvas.setTextAlign(savedAlign);
    canvas.setFont(saved);
}

// ---- scroll bars ----

void TPedigreeForm::setScrollBars(int extentX, int extentY)
{
    setScrollBar(Qt::Horizontal, extentX, DisplayBox()->width());
    setScrollBar(Qt::Vertical, extentY, DisplayBox()->height());
}

void TPedigreeForm::setScrollBar(Qt::Orientation orientation, int extent, int page)
{
    const bool horizontal = orientation == Qt::Horizontal;
    TScrollState &state = horizontal ? fHorzScroll : fVertScroll;
    state.pageSize = state.largeChange = state.smallChange = 1;
    state.position = horizontal ? drawingOrigin().X : drawingOrigin().Y;
    state.min = 0;
    state.max = std::max(extent, page);
    state.pageSize = page;
    // A change outside the bar's range cannot be set; it, and any after it, stays 1.
    QString error;
    const auto settable = [](int change) { return change >= 1 && change <= kLargestChange; };
    if (!settable(page / 2)) {
        error = QStringLiteral("The large change %1 is not within 1 to %2.")
                    .arg(page / 2)
                    .arg(kLargestChange);
    } else {
        state.largeChange = page / 2;
        if (!settable(page / 5))
            error = QStringLiteral("The small change %1 is not within 1 to %2.")
                        .arg(page / 5)
                        .arg(kLargestChange);
        else
            state.smallChange = page / 5;
    }
    (horizontal ? maxHorzChange : maxVertChange) = extent - page;

    QScrollBar *bar = horizontal ? fUi->HorzScrollBar : fUi->VertScrollBar;
    const QSignalBlocker blocker(bar);
    bar->setRange(0, std::max(0, state.max - std::max(state.pageSize, 0)));
    bar->setPageStep(std::max(1, state.pageSize));
    bar->setSingleStep(state.smallChange);
    bar->setValue(state.position);

    if (error.isEmpty())
        return;
    // Painting cannot show a dialog, and a message shown at every paint of a tiny area would
    // come back as soon as it closed: it is told once per size of the area, after the paint.
    const QSize area = DisplayBox()->size();
    if (area == fScrollMessageArea)
        return;
    fScrollMessageArea = area;
    const QString instruction = QStringLiteral("%1 %2 %3 %4 %5")
                                    .arg(state.position)
                                    .arg(extent)
                                    .arg(page)
                                    .arg(state.pageSize)
                                    .arg(state.largeChange);
    QMetaObject::invokeMethod(
        this,
        [this, instruction, error] { showScrollBarMessage(instruction, error); },
        Qt::QueuedConnection);
}

void TPedigreeForm::showScrollBarMessage(const QString &instruction, const QString &content)
{
    showMessageDialog(
        QStringLiteral("Responding to scrollbars"), instruction, content, cbOK, 0, tiWarning);
}

// ---- scrolling ----

void TPedigreeForm::ScrollBarScroll(Qt::Orientation orientation, TScrollCode code, int position)
{
    TPedigree &pedigree = PedigreeObject().Pedigree();
    const bool horizontal = orientation == Qt::Horizontal;
    const TScrollState &state = horizontal ? fHorzScroll : fVertScroll;
    // A drawing smaller than the area has no room to scroll: a negative room would turn the
    // step round and push the drawing off its edge.
    const int room = std::max(0, horizontal ? maxHorzChange : maxVertChange);
    const int area = horizontal ? DisplayBox()->width() : DisplayBox()->height();
    const auto onAxis = [horizontal](int d) { return horizontal ? TPoint{d, 0} : TPoint{0, d}; };

    pedigree.saveSelections();
    pedigree.clearSelections();
    int shift = 0;
    switch (code) {
    case scLineUp:
        if (position > 0)
            shift = -std::min(room, state.smallChange);
        else if ((horizontal ? pedXorigin : pedYorigin) < kEdgeRoom) {
            // The places are stored after the scroll, as after a paint.
            pedigree.shiftObjects(onAxis(kEdgeRoom), true);
            storeAfterPaint(true);
        }
        break;
    case scLineDown:
        if (position < state.max - area)
            shift = std::min(room, state.smallChange);
        break;
    case scPageUp:
        shift = -std::min(room, state.largeChange);
        break;
    case scPageDown:
        shift = std::min(room, state.largeChange);
        break;
    case scPosition:
    case scTrack: {
        const TPoint origin = drawingOrigin();
        if (horizontal)
            setDrawingOrigin(position, origin.Y);
        else
            setDrawingOrigin(origin.X, position);
        break;
    }
    }
    if (shift != 0) {
        const TPoint step = onAxis(shift);
        TPoint rest;
        shiftDrawingOrigin(step.X, step.Y, rest);
        if (rest.X > 0 || rest.Y > 0) {
            pedigree.shiftObjects({std::max(rest.X, 0), std::max(rest.Y, 0)}, true);
            storeAfterPaint(true);
        }
    }
    pedigree.restoreSelections();
    keepSelectionInView(true);
    repaintDrawing();
}

void TPedigreeForm::scrollLine(Qt::Orientation orientation, int direction)
{
    const TPoint origin = drawingOrigin();
    ScrollBarScroll(orientation,
                    direction < 0 ? scLineUp : scLineDown,
                    orientation == Qt::Horizontal ? origin.X : origin.Y);
}

void TPedigreeForm::scrollBarAction(Qt::Orientation orientation, int action)
{
    QScrollBar *bar = orientation == Qt::Horizontal ? fUi->HorzScrollBar : fUi->VertScrollBar;
    const int position = bar->value();
    panelAction("Scrolling", [&] {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            ScrollBarScroll(orientation, scLineUp, position);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            ScrollBarScroll(orientation, scLineDown, position);
            break;
        case QAbstractSlider::SliderPageStepSub:
            ScrollBarScroll(orientation, scPageUp, position);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            ScrollBarScroll(orientation, scPageDown, position);
            break;
        case QAbstractSlider::SliderMove:
            ScrollBarScroll(orientation, scTrack, bar->sliderPosition());
            break;
        case QAbstractSlider::SliderToMinimum:
        case QAbstractSlider::SliderToMaximum:
            ScrollBarScroll(orientation, scPosition, bar->sliderPosition());
            break;
        default:
            return;
        }
    });
    // The bar shows where the drawing now stands, not where its own step would have put it.
    const TPoint origin = drawingOrigin();
    bar->setSliderPosition(orientation == Qt::Horizontal ? origin.X : origin.Y);
}

void TPedigreeForm::on_HorzScrollBar_actionTriggered(int action)
{
    scrollBarAction(Qt::Horizontal, action);
}

void TPedigreeForm::on_VertScrollBar_actionTriggered(int action)
{
    scrollBarAction(Qt::Vertical, action);
}

void TPedigreeForm::keepSelectionInView(bool deselect)
{
    if (!fPedigreeObject)
        return;
    TPedigree &pedigree = PedigreeObject().Pedigree();
    const int s = ::settings().SeparationUnits();
    if (s <= 0 || pedigree.numSymbolsSelected() == 0)
        return;
    const TPoint origin = drawingOrigin();
    const int ox = origin.X * 10 / s;
    const int oy = origin.Y * 10 / s;
    const int w = (DisplayBox()->width() - fUi->VertScrollBar->width()) * 10 / s;
    const int h = (DisplayBox()->height() - fUi->HorzScrollBar->height()) * 10 / s;

    if (deselect) {
        std::vector<TSymbol *> outside;
        for (int i = 0; i < pedigree.numSelectedObjects(); ++i) {
            auto *symbol = dynamic_cast<TSymbol *>(pedigree.getSelection(i));
            if (symbol
                && (symbol->col() < ox || symbol->col() > ox + w || symbol->row() < oy
                    || symbol->row() > oy + h))
                outside.push_back(symbol);
        }
        for (TSymbol *symbol : outside)
            pedigree.removeSelectedSymbolFromSelectionList(symbol);
        return;
    }

    const TSymbol *first = pedigree.firstSelectedSymbol();
    if (!first)
        return;
    const int col = first->col();
    const int row = first->row();
    int dx = 0;
    int dy = 0;
    if (col < ox)
        dx = (-(ox - col) - w / 2) * s / 10;
    else if (col > ox + w)
        dx = (col - ox - w / 2) * s / 10;
    if (row < oy)
        dy = (-(oy - row + 5) - h / 2) * s / 10;
    else if (row > oy + h)
        dy = (row - oy - h / 2) * s / 10;
    if (dx != 0 || dy != 0) {
        TPoint rest;
        shiftDrawingOrigin(dx, dy, rest);
    }
}

// ---- zoom ----

void TPedigreeForm::DisplayBoxMouseWheel(int angleDelta, Qt::KeyboardModifiers Shift)
{
    // One step per notch of 120; finer wheels add up to one.
    fWheelRest += angleDelta;
    const int notches = fWheelRest / 120;
    fWheelRest -= notches * 120;
    for (int i = 0; i < std::abs(notches); ++i) {
        const bool up = notches > 0;
        if (Shift.testFlag(Qt::ControlModifier)) {
            ::settings().setScaling(float(::settings().scaling() + (up ? 0.05 : -0.05)));
        } else {
            scrollLine(Shift.testFlag(Qt::ShiftModifier) ? Qt::Horizontal : Qt::Vertical,
                       up ? -1 : 1);
        }
    }
    repaintDrawing();
}

void TPedigreeForm::zoomBy(double delta)
{
    ::settings().setScaling(float(::settings().scaling() + delta));
    repaintDrawing();
}

void TPedigreeForm::FitToScreen()
{
    if (pedigreeWidth <= 0 || pedigreeHeight <= 0)
        return;
    const double r1 = double(DisplayBox()->height()) / pedigreeHeight;
    const double r2 = double(DisplayBox()->width()) / pedigreeWidth;
    // The drawing was measured at the current scale, so the ratios scale it, not replace it.
    if (r1 > 1.0 && r2 > 1.0)
        return;
    const double scale = std::min(double(::settings().scaling()) * std::min(r1, r2), 1.0);
    ::settings().setScaling(float(scale));
    setDrawingOrigin(0, 0);
    repaintDrawing();
}

void TPedigreeForm::ScaleTo100()
{
    ::settings().setScaling(1.0f);
    if (::settings().CentrePedigreeInWindow())
        fCheckCentrePositions = true;
    repaintDrawing();
}

void TPedigreeForm::ScaleBarChange(int position)
{
    if (NoScaleBarSignal)
        return;
    // Steps of ten percent: 25 gives 0.2 and 35 gives 0.4.
    ::settings().setScaling(float(roundHalfEven(position / 10.0) / 10.0));
    if (::settings().CentrePedigreeInWindow())
        fCheckCentrePositions = true;
    repaintDrawing();
}

void TPedigreeForm::ScaleActionExecute()
{
    NoScaleBarSignal = true;
    openScaleDlg(fScaleDlg, this, sfScreen, false, [this] { repaintDrawing(); });
}

void TPedigreeForm::on_ScaleBar_valueChanged(int value)
{
    ScaleBarChange(value);
}

// ---- pop-up information ----

void TPedigreeForm::togglePopups()
{
    ::settings().setUsePopup(!::settings().UsePopup());
    if (!::settings().UsePopup()) {
        fPopupTimer.stop();
        if (fSymbolMessageBox)
            fSymbolMessageBox->hide();
        fCurrentPopupIdx = -1;
    }
}

void TPedigreeForm::showPopupInformation(int index)
{
    if (!::settings().UsePopup() || closingDown || index == fCurrentPopupIdx)
        return;
    fCurrentPopupIdx = index;
    fPopupTimer.stop();
    fPopupText.clear();
    TPedigree &pedigree = PedigreeObject().Pedigree();
    const TSymbol *symbol = pedigree.getSymbol(index);
    if (!symbol)
        return;
    QImage scratch(1, 1, QImage::Format_RGB32);
    TPainterCanvas measure(&scratch);
    measure.setFont(::settings().textFont());
    const QString text = symbol->getPopupText(measure, false) + pedigree.InformationText(symbol);
    if (text.length() <= 2)
        return;

    if (!fSymbolMessageBox) {
        fSymbolMessageBox = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        fSymbolMessageBox->setObjectName(QStringLiteral("SymbolMessageBox"));
        fSymbolMessageBox->setTextFormat(Qt::PlainText);
        fSymbolMessageBox->setMargin(6);
        fSymbolMessageBox->setPalette(fInformationBoxPalette);
        fPopupHideTimer.setSingleShot(true);
        connect(&fPopupHideTimer, &QTimer::timeout, fSymbolMessageBox, &QWidget::hide);
    }
    const TFont &font = ::settings().PopupTextFont();
    fSymbolMessageBox->setFont(toQFont(font, logicalDpiY()));
    fSymbolMessageBox->setStyleSheet(
        QStringLiteral("QLabel { color: %1; border: 1px solid #808080; background: "
                       "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3); }")
            .arg(htmlColour(font.Color),
                 htmlColour(::settings().PopupColour()),
                 htmlColour(::settings().PopupGradientColour())));
    fSymbolMessageBox->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    fSymbolMessageBox->adjustSize();
    fPopupHideTimer.setInterval(std::max(100, ::settings().PopupMax() * 1000));
    fPopupText = text;

    connect(&fPopupTimer,
            &QTimer::timeout,
            this,
            &TPedigreeForm::PopupTimerTimer,
            Qt::UniqueConnection);
    fPopupTimer.setInterval(std::clamp(::settings().PopupLag(), 0, 1000));
    fPopupTimer.start();
}

void TPedigreeForm::PopupTimerTimer()
{
    fPopupTimer.stop();
    if (fCurrentPopupIdx == -1 || !fSymbolMessageBox || fPopupText.isEmpty())
        return;
    const TSymbol *symbol = PedigreeObject().Pedigree().getSymbol(fCurrentPopupIdx);
    const QPoint screen = QCursor::pos();
    const QPoint local = DisplayBox()->mapFromGlobal(screen);
    if (!symbol || !symbol->mouseIsOver({local.x(), local.y()}))
        return;
    fSymbolMessageBox->move(screen + QPoint(12, 12));
    fSymbolMessageBox->show();
    fPopupHideTimer.start();
}

// ---- side panels ----

void TPedigreeForm::showSidePanel(TSidePanel panel)
{
    fUi->SymbolsBar->setCurrentIndex(int(panel));
}

void TPedigreeForm::on_AddRelativesGroup_buttonClicked(QAbstractButton *button)
{
    AddRelativesClick(button->property("tag").toInt());
}

void TPedigreeForm::on_SymbolsGroup_buttonClicked(QAbstractButton *button)
{
    SymbolsClick(button->property("tag").toInt());
}

void TPedigreeForm::AddRelativesClick(int tag)
{
    // Shift and Ctrl count as they are held when the item is clicked.
    if (tag == 1001)
        showHelpTopic(15);
    else
        addRelativesItem(tag, QGuiApplication::keyboardModifiers());
    repaintDrawing();
}

void TPedigreeForm::SymbolsClick(int tag)
{
    TPedigree &pedigree = PedigreeObject().Pedigree();
    if (pedigree.numSymbolsSelected() == 0) {
        noSelectionMessage(kSymbolsTitle);
        repaintDrawing();
        return;
    }
    // Alive|Dead, Proband +|- and Adoption +|- toggle states; the rest are marks. A change that
    // cannot be stored is taken back; a failure is told.
    try {
        TPedigreeObject &object = PedigreeObject();
        switch (tag) {
        case 1:
            object.storedOrTakenBack([&pedigree] { pedigree.toggleLiveState(); });
            // Dead, an age written under the initials.
            object.spaceRowsOfSelectedAfterTextEdit();
            break;
        case 2:
            object.storedOrTakenBack([&pedigree] { pedigree.toggleProbandState(); });
            break;
        case 3:
            object.storedOrTakenBack([&pedigree] { pedigree.toggleAdoptionState(); });
            break;
        default:
            object.changeSymbolSet(tag == 0 ? -1 : markCommandOfTag(tag));
            // A mark with an age of onset writes its diagnosis under the symbol.
            object.spaceRowsOfSelectedAfterTextEdit();
        }
    } catch (const std::exception &error) {
        tellChangeNotCompleted(error, QStringLiteral("Changing the marks"));
    }
    repaintDrawing();
}

void TPedigreeForm::setSymbolsPanelMeanings()
{
    const TPedigree &pedigree = PedigreeObject().Pedigree();
    for (int item = 4; item <= 26; ++item) {
        auto *button = findChild<QAbstractButton *>(QStringLiteral("SymbolsItem%1").arg(item));
        if (!button)
            continue;
        // The caption the form gave stays for a mark the family has no meaning for. A meaning
        // that is still the mark's own name ("qUR") is the program's default, not a meaning a
        // user gave: it is not shown, and the hint then says what the mark is.
        if (!button->property("defaultCaption").isValid())
            button->setProperty("defaultCaption", button->text());
        const auto mark = eSymbolTypes(meaningOfSymbolsItem(item));
        const QString meaning = pedigree.symbolMeaning(mark);
        const bool given = !meaning.isEmpty() && meaning != symbolTypeName(mark);
        button->setText(given ? QString(meaning).replace(QLatin1Char('&'), QStringLiteral("&&"))
                              : button->property("defaultCaption").toString());
        button->setToolTip(given ? meaning : symbolTypeCaption(mark));
    }
}

QStringList TPedigreeForm::manifestationsPanelCaptions() const
{
    return fManifestationCaptions;
}

void TPedigreeForm::setManifestationsPanel()
{
    QStringList names = ::settings().FormManifestations();
    const TManifestations &key = Manifestations();
    for (int i = 0; i < key.numManifestations(); ++i)
        if (const TManifestation *disease = key.getManifestation(i))
            names << disease->description();
    names.removeAll(QString());
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    names.erase(std::unique(names.begin(),
                            names.end(),
                            [](const QString &a, const QString &b) {
                                return QString::compare(a, b, Qt::CaseInsensitive) == 0;
                            }),
                names.end());

    QStringList captions{QStringLiteral("Clear manifestations")};
    captions << names;
    if (::settings().AlwaysShowPD()) {
        // Up to three levels, indented by tabs; each line is known by its headings' path.
        QString headings[3];
        for (const QString &line : ::settings().personalDiagnoses()) {
            int tabs = 0;
            while (tabs < line.size() && line.at(tabs) == QLatin1Char('\t'))
                ++tabs;
            const QString text = line.mid(tabs).trimmed();
            if (text.isEmpty())
                continue;
            const int level = std::min(tabs, 2);
            headings[level] = text;
            QString fullName = headings[0];
            for (int l = 1; l <= level; ++l)
                fullName += QLatin1Char('-') + headings[l];
            const QString caption = QString(2 * level, QLatin1Char(' ')) + text
                                    + QString(19, QLatin1Char(' ')) + QLatin1Char('|') + fullName;
            if (!captions.contains(caption))
                captions << caption;
        }
    }
    fManifestationCaptions = captions;

    QWidget *items = fUi->ManifestationsPageItems;
    auto *layout = static_cast<QVBoxLayout *>(items->layout());
    for (QToolButton *old : items->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        layout->removeWidget(old);
        delete old;
    }
    for (int n = 0; n < captions.size(); ++n) {
        auto *button = new QToolButton(items);
        button->setObjectName(QStringLiteral("ManifestationsItem%1").arg(n));
        const QString shown = captions[n].section(QLatin1Char('|'), 0, 0).trimmed();
        button->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setToolTip(captions[n].section(QLatin1Char('|'), 1));
        button->setProperty("tag", n);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, n] {
            if (PedigreeObject().Pedigree().numSymbolsSelected() == 0) {
                noSelectionMessage(kManifestationsTitle);
                repaintDrawing();
                return;
            }
            diagnosisItem(n, QGuiApplication::keyboardModifiers());
        });
        layout->insertWidget(n, button);
    }
}

void TPedigreeForm::diagnosisItem(int n, Qt::KeyboardModifiers Shift)
{
    TPedigree &pedigree = PedigreeObject().Pedigree();
    // The diagnoses of the selection change as on the individual data form: as one edit that
    // is taken back and told when it cannot be stored.
    const auto diagnosesEdited = [this](const QString &title, const std::function<void()> &edit) {
        try {
            PedigreeObject().editedInIndividualForm(edit);
            return true;
        } catch (const std::exception &error) {
            tellChangeNotCompleted(error, title);
            return false;
        }
    };
    if (n == 0) {
        diagnosesEdited(QStringLiteral("Clearing the manifestations"),
                        [&] { pedigree.addManifestation(-1, QString(), true); });
        repaintDrawing();
        return;
    }
    QString name;
    bool getAge = true;
    if (n > 1001) {
        name = ::settings().getQDiseases(n - 1001);
        getAge = ::settings().GetQDiseasesAge(n - 1001);
    } else if (n > 0 && n < fManifestationCaptions.size()) {
        const QString &caption = fManifestationCaptions[n];
        const qsizetype bar = caption.indexOf(QLatin1Char('|'));
        name = bar >= 0 ? caption.mid(bar + 1) : caption;
    }
    if (name.isEmpty())
        return;

    if (Shift.testFlag(Qt::ShiftModifier)) {
        panelAction("Changing the colour", [&] {
            TManifestations &key = Manifestations();
            QString keyName = name;
            const TColor random =
                TColor(QRandomGenerator::global()->bounded(0x1000000u) & 0xFFFFFF);
            TManifestation *disease =
                key.getManifestation(key.findByName(keyName, random, 0, true, -1, QString()));
            if (!disease)
                return;
            QColorDialog dialog(toQColor(disease->colour()), this);
            if (presenter().execModal(dialog) == mrOk)
                disease->setColour(fromQColor(dialog.selectedColor()));
        });
    } else {
        if (!diagnosesEdited(QStringLiteral("Adding the manifestation"),
                             [&] { pedigree.addManifestation(-2, name, getAge); })) {
            repaintDrawing();
            return;
        }
        // The diagnosis and its age written under each symbol, and a disease new to the key a
        // line more in it.
        try {
            PedigreeObject().spaceRowsOfSelectedAfterTextEdit();
        } catch (const std::exception &error) {
            tellChangeNotCompleted(error, QStringLiteral("Adding the manifestation"));
        }
    }
    repaintDrawing();
}

void TPedigreeForm::ParentsUnknown()
{
    TPedigree &pedigree = PedigreeObject().Pedigree();
    const TSymbol *first = pedigree.firstSelectedSymbol();
    if (!first) {
        showMessageDialog(QStringLiteral("Showing no information about family"),
                          QStringLiteral("A symbol without parents should be selected"),
                          QString(),
                          0,
                          0,
                          tiInformation);
        return;
    }
    if (first->MumID() == -1 && first->DadID() == -1) {
        AddParentActionExecute(true);
        return;
    }
    showMessageDialog(QStringLiteral("Adding Parent"),
                      QStringLiteral("To indicate information about parents is not available, "
                                     "they must not have any parents in the drawing."),
                      QStringLiteral("This individual already has at least one Parent"),
                      0,
                      0,
                      tiInformation);
}
