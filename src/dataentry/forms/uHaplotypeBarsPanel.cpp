/*
 * Shows haplotype bars for a father, a mother and an individual, and lets the user recolour them
 * by picking from a palette or by dragging a colour from the list or another bar. The panel holds
 * one state, filled by showBars and emptied by reset; the bar widgets only paint the colour they
 * are handed and pass drags to handlers the panel installs. A pick and a drop end alike: the state
 * is changed, the bar is repainted from it and the owner's flag goes to the change callback. Until
 * showBars has run, both are refused, and showing the panel asks its user for the data.
 */
#include "dataentry/forms/uHaplotypeBarsPanel.h"

#include "model/forms/uPartnershipForm.h"
#include "ui_uHaplotypeBarsPanel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

using namespace hapbars;

namespace {

// Packs a colour with where it came from, a bar's number or kColourListSource, so that the target
// can judge the source as well as the colour. The result has no parent; the QDrag it is given to
// takes it over.
QMimeData *colourData(int source, TColor colour)
{
    auto *data = new QMimeData;
    data->setData(barColourMimeType(), barDragPayload({source, colour}));
    return data;
}

/** An entry of the colour list: a swatch from the left edge, the colour's name beside it. */
class TColourEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        const QString name = index.data(Qt::DisplayRole).toString();
        // The swatch is 20 pixels wide and 2 short of the row at top and bottom; the name starts
        // at 32, which leaves a gap of 12. In a row 18 high the swatch is 14 high.
        const QRect swatch(option.rect.left(), option.rect.top() + 2, 20, option.rect.height() - 4);
        painter->fillRect(swatch, toQColor(stringToColour(name).value_or(clNone)));
        painter->setPen(option.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(32, 0, 0, 0), Qt::AlignVCenter, name);
        painter->restore();
    }
};

} // namespace

// ---- the list of colours in use ----

TColourListWidget::TColourListWidget(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setItemDelegate(new TColourEntryDelegate(this));
}

// Replaces the entries. An entry keeps its colour only as text, which the delegate and dragData
// turn back with stringToColour, so the text must stay one that function can read.
void TColourListWidget::setColours(const std::vector<TColor> &colours)
{
    clear();
    for (TColor colour : colours)
        addItem(colourToString(colour));
}

// Gives the data for one colour even when several entries are selected. Null when none is selected
// or the entry's text is no colour; startDrag then starts nothing.
QMimeData *TColourListWidget::dragData() const
{
    // The first selected entry in list order, whichever was selected first.
    for (int row = 0; row < count(); ++row) {
        if (!item(row)->isSelected())
            continue;
        const std::optional<TColor> colour = stringToColour(item(row)->text());
        return colour ? colourData(kColourListSource, *colour) : nullptr;
    }
    return nullptr;
}

void TColourListWidget::startDrag(Qt::DropActions supportedActions)
{
    QMimeData *data = dragData();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Copy is preferred whenever it is offered: with copy and move offered only copy runs, with
    // move alone move does.
    drag->exec(supportedActions & Qt::CopyAction ? Qt::CopyAction : supportedActions);
}

// ---- a bar ----

TBarWidget::TBarWidget(eBar bar, QWidget *parent)
    : QFrame(parent)
    , fBar(bar)
{
    setFrameShape(QFrame::Box);
    setMinimumSize(24, 80);
    setAcceptDrops(true);
}

void TBarWidget::setColour(TColor colour)
{
    fColour = colour;
    update();
}

// The inner block ends the painter before QFrame paints its frame, because a widget can have only
// one active painter at a time.
void TBarWidget::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), toQColor(fColour));
    }
    QFrame::paintEvent(event);
}

void TBarWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        fPressedAt = event->position().toPoint();
    QFrame::mousePressEvent(event);
}

// A drag starts only once the pointer is far enough from where the left button went down, so a
// slightly shaky click is no drag. With a start distance of 10, a move of 6 across and 3 down
// counts 9 and is ignored; 6 and 4 starts it.
void TBarWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !fDragData
        || (event->position().toPoint() - fPressedAt).manhattanLength()
               < QApplication::startDragDistance())
        return;
    QMimeData *data = fDragData();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

// Passes false to the handler, which then only answers whether the drop would be taken; dropEvent
// passes true to carry it out.
void TBarWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (fDrop && fDrop(*event->mimeData(), false))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TBarWidget::dropEvent(QDropEvent *event)
{
    if (fDrop && fDrop(*event->mimeData(), true))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- the page ----

THaplotypeBarsPanel::THaplotypeBarsPanel(QWidget *parent)
    : QWidget(parent)
    , fUi(std::make_unique<Ui::THaplotypeBarsPanel>())
{
    fUi->setupUi(this);
    setObjectName(QStringLiteral("THaplotypeBarsPanel"));
    // The names stand in the order of eBar, since the loop uses one index for both.
    static const char *const kBarNames[kBarCount] = {"FatherLeftBar",
                                                     "FatherRightBar",
                                                     "MotherLeftBar",
                                                     "MotherRightBar",
                                                     "IndividualLeftBar",
                                                     "IndividualRightBar"};
    QHBoxLayout *const rows[kOwnerCount] = {fUi->FatherBars, fUi->MotherBars, fUi->IndividualBars};
    for (int i = 0; i < kBarCount; ++i) {
        const auto which = eBar(i);
        auto *barWidget = new TBarWidget(which, this);
        barWidget->setObjectName(QLatin1String(kBarNames[i]));
        barWidget->setDropHandler([this, which](const QMimeData &data, bool drop) {
            if (drop)
                return dropOn(which, data);
            const std::optional<TBarDrag> drag = readBarDrag(data.data(barColourMimeType()));
            // A bar dragged onto itself is refused here, on entry, so Qt delivers no drop for it.
            return !fReadOnly && drag && drag->source != which && acceptsDrop(which, drag->source);
        });
        barWidget->setDragData([this, which] { return dragData(which); });

        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(kBarNames[i]) + QStringLiteral("Selector"));
        auto *menu = new QMenu(button);
        auto *palette = new TColourSelector(menu);
        palette->setObjectName(QLatin1String(kBarNames[i]) + QStringLiteral("Palette"));
        palette->setAutomaticColour(kBarColour);
        auto *action = new QWidgetAction(menu);
        action->setDefaultWidget(palette);
        menu->addAction(action);
        button->setMenu(menu);
        connect(palette, &TColourSelector::colourPicked, this, [this, which, menu](TColor colour) {
            // A widget inside a menu does not close it when used, so the pick has to.
            menu->close();
            chooseColour(which, colour);
        });
        // A parent's selector also gives its colour by a click on the button itself.
        if (ownerOf(which) == boIndividual) {
            button->setPopupMode(QToolButton::InstantPopup);
        } else {
            button->setPopupMode(QToolButton::MenuButtonPopup);
            connect(button, &QToolButton::clicked, this, [this, which, palette] {
                // The palette's colour is read at the click, not when the connection is made, so
                // the latest pick is given again.
                chooseColour(which, palette->colour());
            });
        }

        auto *column = new QVBoxLayout;
        column->addWidget(barWidget, 0, Qt::AlignHCenter);
        column->addWidget(button, 0, Qt::AlignHCenter);
        rows[ownerOf(which)]->addLayout(column);
        fBars[std::size_t(i)] = barWidget;
        fSelectors[std::size_t(i)] = button;
        fPalettes[std::size_t(i)] = palette;
    }
    // The rows' bars line up under each other whatever the labels' lengths.
    int labelWidth = 0;
    // The widest label sets the minimum for the others: hints of 40, 55 and 70 make each label at
    // least 70 wide.
    for (int owner = 0; owner < kOwnerCount; ++owner)
        labelWidth = std::max(labelWidth, rowLabel(eBarOwner(owner))->sizeHint().width());
    for (int owner = 0; owner < kOwnerCount; ++owner)
        rowLabel(eBarOwner(owner))->setMinimumWidth(labelWidth);
    reset();
}

THaplotypeBarsPanel::~THaplotypeBarsPanel() = default;

TColourListWidget *THaplotypeBarsPanel::colourList() const
{
    return fUi->ColourList;
}

QWidget *THaplotypeBarsPanel::rowLabel(eBarOwner owner) const
{
    QWidget *const labels[kOwnerCount] = {fUi->FatherLabel, fUi->MotherLabel, fUi->IndividualLabel};
    return labels[owner];
}

// Forgets the state and clears fPrepared, so the next show event asks for data again and picks and
// drops are refused until showBars runs.
void THaplotypeBarsPanel::reset()
{
    fPrepared = false;
    fState = TBarsState();
    fUi->ColourList->clear();
}

// Takes over a new state and brings the widgets in line with it. The state is moved into fState
// first, so everything after must read fState and not the parameter.
void THaplotypeBarsPanel::showBars(TBarsState state, bool readOnly)
{
    fState = std::move(state);
    fReadOnly = readOnly;
    fPrepared = true;
    fUi->ColourList->setColours(fState.colours);
    fUi->ColourList->setDragEnabled(!readOnly);
    for (int i = 0; i < kBarCount; ++i) {
        const auto which = eBar(i);
        // Whether a bar shows is decided by its owner's row, so both bars of an owner, their
        // selectors and the label appear or vanish together.
        const bool shown = fState.rows[std::size_t(ownerOf(which))].shown();
        fPalettes[std::size_t(i)]->setColour(0);
        fSelectors[std::size_t(i)]->setIcon(TColourSelector::swatchIcon(0));
        fSelectors[std::size_t(i)]->setVisible(shown);
        fSelectors[std::size_t(i)]->setEnabled(!readOnly);
        fBars[std::size_t(i)]->setVisible(shown);
        showColour(which);
    }
    for (int owner = 0; owner < kOwnerCount; ++owner)
        rowLabel(eBarOwner(owner))->setVisible(fState.rows[std::size_t(owner)].shown());
}

void THaplotypeBarsPanel::showColour(eBar which)
{
    fBars[std::size_t(which)]->setColour(fState.colour(which));
}

// Gives a bar the colour picked. The state is set before showColour, which reads it, and before
// the callback, so a listener already finds the new colour there.
void THaplotypeBarsPanel::chooseColour(eBar which, TColor colour)
{
    if (fReadOnly || !fPrepared || !fState.rows[std::size_t(ownerOf(which))].shown())
        return;
    fSelectors[std::size_t(which)]->setIcon(TColourSelector::swatchIcon(colour));
    fState.setColour(which, colour);
    showColour(which);
    if (fChanged)
        fChanged(flagOf(ownerOf(which)));
}

// Carries out a drop and answers whether it was taken; data that does not decode or a source the
// target does not accept changes nothing. The selector's icon and palette are left alone, so a
// parent's button still gives the colour last picked there.
bool THaplotypeBarsPanel::dropOn(eBar target, const QMimeData &data)
{
    if (fReadOnly || !fPrepared || !fState.rows[std::size_t(ownerOf(target))].shown())
        return false;
    const std::optional<TBarDrag> drag = readBarDrag(data.data(barColourMimeType()));
    if (!drag || !acceptsDrop(target, drag->source))
        return false;
    fState.setColour(target, drag->colour);
    showColour(target);
    if (fChanged)
        fChanged(flagOf(ownerOf(target)));
    return true;
}

QMimeData *THaplotypeBarsPanel::dragData(eBar source) const
{
    return colourData(source, fState.colour(source));
}

// Asks for the data only when the panel is first shown after a reset. The fShowing handler is
// expected to lead to showBars; if it does not, fPrepared stays false and the next show asks
// again.
void THaplotypeBarsPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!fPrepared && fShowing)
        fShowing();
}
