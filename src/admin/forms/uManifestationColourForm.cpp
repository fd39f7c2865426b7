/*
 * Shows the diseases with a colour swatch each and lets the user change the colours, either for
 * one family or for the installation's defaults. showManifestationColours() sets the mode, calls
 * FormShow() to load the list and then runs the dialog. `fColours` holds the stored colours beside
 * the edited ones, both indexed by list row; edits touch only the second set until CloseBtnClick()
 * saves them. Resetting to the defaults and editing patterns take effect without waiting for that
 * save.
 */
#include "admin/forms/uManifestationColourForm.h"

#include "admin/forms/uManifestationPatternForm.h"
#include "database/uConnectionTransaction.h"
#include "database/uLibraryDBSource.h"
#include "database/uManifestationColours.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uBusyCursor.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uManifestations.h"
#include "ui_uManifestationColourForm.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kHelpTopic = 250;
constexpr int kSwatchSize = 16;
constexpr int kRowHeight = 20;

// Null when there is no data module; the constructor hands the result on to the colours object as
// it is.
TDataConnection *pedigreeConnection()
{
    TPedigreeDataModule *module = PedigreeDataModule();
    return module ? &module->PedigreeDBConnection : nullptr;
}

/** A framed square filled with the colour. */
QIcon colourSwatch(TColor colour)
{
    QPixmap swatch(kSwatchSize, kSwatchSize);
    swatch.fill(toQColor(colour));
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    // The one-pixel pen draws on the far edges too, so a 16-pixel swatch needs a rectangle of 15
    // by 15; a full 16 would put the right and bottom lines outside the pixmap.
    painter.drawRect(0, 0, kSwatchSize - 1, kSwatchSize - 1);
    return QIcon(swatch);
}

} // namespace

// With an icon 16 wide, a spacing of 2 and a text 60 wide, the row is 16 + 6 + 8 + 60 = 90 wide.
// The list's icon size, spacing and font must therefore be set before the rows are measured.
QSize swatchRowSize(const QListWidget &list, const QString &text, int height)
{
    // The swatch, the gaps beside it and the name.
    const int width = list.iconSize().width() + 3 * list.spacing() + 8
                      + list.fontMetrics().horizontalAdvance(text);
    return QSize(width, height);
}

// Nothing is loaded here: `isUser` still has its initial value, and the caller sets the mode only
// after construction. FormShow() does the loading.
TManifestationColourForm::TManifestationColourForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TManifestationColourForm>())
    , fColours(std::make_unique<TManifestationColours>(Manifestations(), pedigreeConnection()))
{
    fUi->setupUi(this);
    setObjectName(QStringLiteral("TManifestationColourForm"));
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &TManifestationColourForm::CloseBtnClick);
    // Leaves without saving, so the edited colours are dropped together with the form.
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(fUi->EditColourBtn,
            &QPushButton::clicked,
            this,
            &TManifestationColourForm::EditColourClick);
    connect(fUi->ManifestationsLB,
            &QListWidget::itemDoubleClicked,
            this,
            &TManifestationColourForm::EditColourClick);
    connect(fUi->EditPatternsBtn,
            &QPushButton::clicked,
            this,
            &TManifestationColourForm::EditPatternsClick);
    connect(
        fUi->DefaultBtn, &QPushButton::clicked, this, &TManifestationColourForm::DefaultBtnClick);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpTopic); });
}

TManifestationColourForm::~TManifestationColourForm() = default;

void TManifestationColourForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the form on the part of its screen that is free of taskbars, again at each show. On
    // a free area of 1920 by 1040 at the origin, a form of 400 by 300 moves to (959 - 199, 519 -
    // 149) = (760, 370).
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TPedigreeDBSource *TManifestationColourForm::source() const
{
    return libraryDBSource();
}

// Needs `isUser` to be set, as it selects what is loaded. The rows are added in the order of the
// colours' arrays, so a list row serves directly as their index, and clearing first lets the
// method run again without doubling entries.
void TManifestationColourForm::FormShow()
{
    const TBusyCursor busy;
    fColours->Load(isUser);
    fUi->ManifestationsLB->clear();
    for (int row = 0; row < fColours->count(); ++row) {
        auto *item = new QListWidgetItem(fColours->descriptions[row], fUi->ManifestationsLB);
        item->setSizeHint(swatchRowSize(*fUi->ManifestationsLB, item->text(), kRowHeight));
        drawSwatch(row);
    }
}

void TManifestationColourForm::drawSwatch(int row)
{
    // item() gives null for a row the list does not have, and the swatch shows the edited colour
    // rather than the stored one.
    if (QListWidgetItem *item = fUi->ManifestationsLB->item(row))
        item->setIcon(colourSwatch(fColours->changedColours[std::size_t(row)]));
}

void TManifestationColourForm::EditColourClick()
{
    const QList<QListWidgetItem *> selected = fUi->ManifestationsLB->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = fUi->ManifestationsLB->row(selected.first());
    if (row < 0 || row >= fColours->count())
        return;
    QColorDialog dialog(toQColor(fColours->changedColours[std::size_t(row)]), this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    if (presenter().execModal(dialog) != QDialog::Accepted)
        return;
    const std::size_t index = std::size_t(row);
    fColours->changedColours[index] = fromQColor(dialog.currentColor());
    drawSwatch(row);
    // Every family holds its own copy of the colours: a new default does not repaint them.
    if (isUser || fToldFamiliesKeepColours
        || fColours->changedColours[index] == fColours->colours[index])
        return;
    // Set before the message, so it appears once for each form. Picking the stored colour again
    // returns earlier and does not use up the notice.
    fToldFamiliesKeepColours = true;
    showMessageDialog(QStringLiteral("Manifestations and Colours"),
                      QStringLiteral("Families already stored keep their own colours"),
                      QStringLiteral("The new colour becomes the default when you close this form "
                                     "with Close. A family that is already stored keeps the "
                                     "colour it has; to give every stored family the default "
                                     "colours, open this form again and choose \"Set colours to "
                                     "default...\"."),
                      cbOK,
                      0,
                      tiInformation,
                      this);
}

void TManifestationColourForm::EditPatternsClick()
{
    TManifestationPatternForm form(this);
    // The mode goes in before FormShow(), which reads it to decide where the patterns come from.
    form.isUser = isUser;
    form.basePedigree = basePedigree;
    form.FormShow();
    presenter().execModal(form);
}

void TManifestationColourForm::DefaultBtnClick()
{
    if (isUser) {
        // The family's colours are set back at once; edits in the list are not saved.
        if (basePedigree)
            fColours->setPedigreeColoursToDefault(*basePedigree, source());
        // Closes without saveChangedColours(), which would otherwise write the list's edits over
        // the defaults just restored.
        done(mrOk);
        return;
    }
    // Only an explicit Yes resets the colours; any other answer leaves them alone.
    if (showMessageDialog(QStringLiteral("Setting colours to their defaults"),
                          QStringLiteral("This process will reset all the manifestation colours "
                                         "for all pedigrees!"),
                          QStringLiteral("Do you really want to do this?"),
                          cbYes | cbCancel,
                          0,
                          tiInformation,
                          this)
        == mrYes)
        fColours->setAllColours();
}

void TManifestationColourForm::CloseBtnClick()
{
    // A null pedigree stands for global mode here, so `basePedigree` is passed on only when a
    // family is being edited.
    fColours->saveChangedColours(isUser ? basePedigree : nullptr, source());
    done(mrOk);
}

int showManifestationColours(TPedigree *basePedigree, bool isUser, QWidget *owner)
{
    // The check-point matters only in global mode: with `isUser` set, the condition stops at its
    // first half and no refusal can appear.
    if (!isUser && refuseAndTellBesideCheckPoint(QStringLiteral("Manifestations and Colours")))
        return mrCancel;
    TManifestationColourForm form(owner);
    form.isUser = isUser;
    form.basePedigree = isUser ? basePedigree : nullptr;
    form.FormShow();
    return presenter().execModal(form);
}
