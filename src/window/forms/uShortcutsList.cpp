/*
 * Shows a fixed table of keyboard shortcuts as a read-only list in a modal dialog. The constructor
 * fills the list from shortcutsListItems and then sizes the window to the widest line.
 * showShortcutsList drives the rest in order: it stores the button's corner in the form, calls
 * FormShow to place it, and hands it to the presenter to run.
 */
#include "window/forms/uShortcutsList.h"

#include "foundation/uPresenter.h"
#include "ui_uShortcutsList.h"

#include <QColor>
#include <QFont>
#include <QLayout>
#include <QListWidget>
#include <QStyle>

#include <algorithm>

namespace {

// The least width; the constructor widens the form when a line needs more.
constexpr int kWidth = 205;
constexpr int kHeight = 600;
constexpr int kGapBelowButton = 3;
/** The modified keys' lines are maroon. */
const QColor kSecondLineColour(128, 0, 0);

} // namespace

const std::vector<TShortcutsListItem> &shortcutsListItems()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The rows are display text only: editing one changes what the list says, not what a
    // key does.
    static const std::vector<TShortcutsListItem> items = {
        {QStringLiteral("F1"), QStringLiteral("Opens help file"), {}},
        {QStringLiteral("F2"), QStringLiteral("Edit attributes"), {}},
        {QStringLiteral("F3"), QStringLiteral("Redraw pedigree using dot"), {}},
        {QStringLiteral("F4"), QStringLiteral("Reset symbol positions"),
         QStringLiteral("+Ctrl -> Remove symbol anchors")},
        {QStringLiteral("F5"), QStringLiteral("Toggles symbol popup info"), {}},
        {QStringLiteral("F6"), QStringLiteral("Edit symbol identifying info"),
         QStringLiteral("+Shft -> Edit marker alleles")},
        {QStringLiteral("F7"), QStringLiteral("Edit manifestations"),
         QStringLiteral("+Shft -> Edit user DB info")},
        {QStringLiteral("F8"), QStringLiteral("Edit disease associated symbols"),
         QStringLiteral("+Ctrl -> Edit haplotype bars")},
        {QStringLiteral("F9"), QStringLiteral("Claus MLINK calculation"),
         QStringLiteral("+Shft+Ctrl -> Boadicea online")},
        {QStringLiteral("F10"), QStringLiteral("Ibis Risk Evaluator"), {}},
        {QStringLiteral("F11"), QStringLiteral("MMRPro"), QStringLiteral("+Ctrl -> PancPro")},
        {QStringLiteral("F12"), QStringLiteral("BrCaPro"), {}},
        {QStringLiteral("Home"), QStringLiteral("Select first symbol"), {}},
        {QStringLiteral("Left"), QStringLiteral("Move selection left"),
         QStringLiteral("+Shft+Ctrl -> Move selection left")},
        {QStringLiteral("Up"), QStringLiteral("Move selection up"),
         QStringLiteral("+Shft+Ctrl -> Move selection up")},
        {QStringLiteral("Right"), QStringLiteral("Move selection right"),
         QStringLiteral("+Shft+Ctrl -> Move selection right")},
        {QStringLiteral("Down"), QStringLiteral("Move selection down"),
         QStringLiteral("+Shft+Ctrl -> Move selection down")},
        {QStringLiteral("Delete"), QStringLiteral("Delete selected annotation"), {}},
        {QStringLiteral("A"), QStringLiteral("Additional edit form"),
         QStringLiteral("+Alt -> Create Annotation")},
        {QStringLiteral("Ctrl+A"), QStringLiteral("Select all symbols"),
         QStringLiteral("Alt+A -> Create annotation")},
        {QStringLiteral("C"), QStringLiteral("Set quick edit diseases"),
         QStringLiteral("+Ctrl -> Copy drawing to a metafile")},
        {QStringLiteral("E"), QStringLiteral("Toggle live state"), {}},
        {QStringLiteral("Ctrl+F"), QStringLiteral("Find individual"), {}},
        {QStringLiteral("Ctrl+I"), QStringLiteral("Individual identifying info"), {}},
        {QStringLiteral("Alt+M"), QStringLiteral("Manifestations panel at left"), {}},
        {QStringLiteral("Ctrl+N"), QStringLiteral("Change \"No issue\" state"), {}},
        // The print preview's shortcut is the window's action shortcut, Ctrl+P.
        {QStringLiteral("Ctrl+P"), QStringLiteral("Show print preview"), {}},
        {QStringLiteral("Q"), QStringLiteral("Toggle Quick edit mode"),
         QStringLiteral("+Ctrl -> Setup printer")},
        {QStringLiteral("Alt+R"), QStringLiteral("Relatives panel at left"), {}},
        {QStringLiteral("Ctrl+R"), QStringLiteral("Toggle proband status"),
         QStringLiteral("+Alt -> Make a consultand")},
        {QStringLiteral("Ctrl+Shft+R"), QStringLiteral("Make sole proband"), {}},
        {QStringLiteral("Alt+S"), QStringLiteral("Symbols panel at left"), {}},
        {QStringLiteral("Ctrl+X"), QStringLiteral("Exit program"),
         QStringLiteral("Alt+X -> Exit drawing")},
        {QStringLiteral("Ctrl+Z"), QStringLiteral("Undo"), {}},
    };
    return items;
}

TShortcutsListForm::TShortcutsListForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TShortcutsListForm>())
{
    fUi->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Must come before the measuring below: the lines have to be in the list for the column's size
    // hint, and removing the frame changes frameWidth.
    FormCreate();
    // As wide as the longest line and a scroll bar need, so that no line is cut.
    QListWidget *list = fUi->ShortcutsLB;
    const QMargins margins = layout()->contentsMargins();
    const int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth()
                       + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list)
                       + margins.left() + margins.right();
    // With a longest line of 180, a scroll bar of 17 and side margins of 9 each, 215 is needed and
    // wins over 205; a line of 150 needs 185, so 205 stays. The height is fixed, so a longer list
    // scrolls.
    setFixedSize(std::max(kWidth, needed), kHeight);
}

// Defaulted here, where the Ui class is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
TShortcutsListForm::~TShortcutsListForm() = default;

QListWidget *TShortcutsListForm::ShortcutsLB() const
{
    return fUi->ShortcutsLB;
}

void TShortcutsListForm::FormCreate()
{
    // The list draws on the form's own background.
    setAutoFillBackground(false);
    // The viewport is a widget of its own that paints behind the lines, so clearing the form's
    // flag alone would not reach it.
    fUi->ShortcutsLB->viewport()->setAutoFillBackground(false);
    fUi->ShortcutsLB->setFrameShape(QFrame::NoFrame);
    QListWidget *list = fUi->ShortcutsLB;
    for (const TShortcutsListItem &entry : shortcutsListItems()) {
        // Passing the list to the constructor appends the item and gives the list ownership. F4
        // becomes two items: the key, a tab and "Reset symbol positions", then an indented maroon
        // "+Ctrl -> Remove symbol anchors". F1 has no second text and stays one item.
        auto *item = new QListWidgetItem(entry.key + QLatin1Char('\t') + entry.text, list);
        // Enabled without the selectable flag: the line is drawn in normal colours but cannot be
        // selected.
        item->setFlags(Qt::ItemIsEnabled);
        if (entry.secondLine.isEmpty())
            continue;
        auto *second = new QListWidgetItem(QStringLiteral("    ") + entry.secondLine, list);
        second->setFlags(Qt::ItemIsEnabled);
        second->setForeground(kSecondLineColour);
    }
}

void TShortcutsListForm::FormShow()
{
    // An explicit move also keeps QDialog from choosing its own position over the parent when
    // shown. A button bottom at 100 puts the top at 103.
    move(btnLeft, btnBottom + kGapBelowButton);
}

int showShortcutsList(QWidget *owner, int btnLeft, int btnBottom)
{
    TShortcutsListForm form(owner);
    form.btnLeft = btnLeft;
    form.btnBottom = btnBottom;
    // Called by hand, since no show event triggers it; both edges must be set first, or the form
    // would be placed from their zero defaults.
    form.FormShow();
    // The form lives on the stack, so it and its items are gone once the modal run returns; only
    // the result code leaves.
    return presenter().execModal(form);
}
