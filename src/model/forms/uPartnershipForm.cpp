/*
 * Runs a modal dialog that edits a private copy of a couple's attributes and tracks what the user
 * touched. editPartnership takes the copy, FormShow fills the controls from it, and the controls'
 * signals then pass through record into fRelInfo. Closing goes through closeWith, which reads the
 * controls back into the copy before ending the dialog; only mrOk carries the copy and fRelInfo
 * out. Line type and line colour are stored by their own handlers, not by FormClose. The colour
 * selector holds its own current colour and reports user picks through a signal.
 */
#include "model/forms/uPartnershipForm.h"

#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"
#include "ui_uPartnershipForm.h"

#include <QButtonGroup>
#include <QColor>
#include <QColorDialog>
#include <QGridLayout>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

constexpr int kHelpContext = 430;
constexpr TColor kFormColour = 11464439;
// The palette's size must stay a multiple of this: 40 / 8 fills rows 1 to 5 and puts "More
// Colors..." on row 6, while a part-filled last row would share its row with that button.
constexpr int kColumns = 8;

struct TPaletteColour
{
    // Red is in the high byte, the reverse of TColor, so the value is converted before use: Brown
    // 0x993300 becomes 0x003399.
    unsigned rgb;
    const char *name;
};

// The office palette, row by row as the colour cube shows it.
constexpr std::array<TPaletteColour, 40> kPalette{{
    {0x000000, "Black"},
    {0x993300, "Brown"},
    {0x333300, "Olive Green"},
    {0x003300, "Dark Green"},
    {0x003366, "Dark Teal"},
    {0x000080, "Dark Blue"},
    {0x333399, "Indigo"},
    {0x333333, "Gray-80%"},
    {0x800000, "Dark Red"},
    {0xFF6600, "Orange"},
    {0x808000, "Dark Yellow"},
    {0x008000, "Green"},
    {0x008080, "Teal"},
    {0x0000FF, "Blue"},
    {0x666699, "Blue-Gray"},
    {0x808080, "Gray-50%"},
    {0xFF0000, "Red"},
    {0xFF9900, "Light Orange"},
    {0x99CC00, "Lime"},
    {0x339966, "Sea Green"},
    {0x33CCCC, "Aqua"},
    {0x3366FF, "Light Blue"},
    {0x800080, "Violet"},
    {0x969696, "Gray-40%"},
    {0xFF00FF, "Pink"},
    {0xFFCC00, "Gold"},
    {0xFFFF00, "Yellow"},
    {0x00FF00, "Bright Green"},
    {0x00FFFF, "Turquoise"},
    {0x00CCFF, "Sky Blue"},
    {0x993366, "Plum"},
    {0xC0C0C0, "Gray-25%"},
    {0xFF99CC, "Rose"},
    {0xFFCC99, "Tan"},
    {0xFFFF99, "Light Yellow"},
    {0xCCFFCC, "Light Green"},
    {0xCCFFFF, "Light Turquoise"},
    {0x99CCFF, "Pale Blue"},
    {0xCC99FF, "Lavender"},
    {0xFFFFFF, "White"},
}};

} // namespace

// ---- the colour selector ----

QIcon TColourSelector::swatchIcon(TColor colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(toQColor(colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

TColourSelector::TColourSelector(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);

    fAutomatic = new QToolButton(this);
    fAutomatic->setObjectName(QStringLiteral("AutomaticColour"));
    fAutomatic->setText(QStringLiteral("Automatic"));
    fAutomatic->setIcon(swatchIcon(0));
    fAutomatic->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    fAutomatic->setCheckable(true);
    fAutomatic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // fAutomaticColour is read at the click, so a later setAutomaticColour needs no new
    // connection.
    connect(fAutomatic, &QToolButton::clicked, this, [this] { pick(fAutomaticColour); });
    grid->addWidget(fAutomatic, 0, 0, 1, kColumns);

    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        const TColor colour = fromQColor(QColor::fromRgb(kPalette[i].rgb));
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("Swatch%1").arg(i));
        button->setToolTip(QString::fromLatin1(kPalette[i].name));
        button->setIcon(swatchIcon(colour));
        button->setCheckable(true);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, colour] { pick(colour); });
        // Row 0 belongs to "Automatic", so swatch 10 lands on row 2, column 2.
        grid->addWidget(button, 1 + int(i) / kColumns, int(i) % kColumns);
        fSwatches.emplace_back(colour, button);
    }

    fMoreColors = new QToolButton(this);
    fMoreColors->setObjectName(QStringLiteral("MoreColors"));
    fMoreColors->setText(QStringLiteral("More Colors..."));
    fMoreColors->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    fMoreColors->setCheckable(true);
    fMoreColors->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(fMoreColors, &QToolButton::clicked, this, &TColourSelector::chooseMore);
    grid->addWidget(fMoreColors, 1 + int(kPalette.size()) / kColumns, 0, 1, kColumns);
    // Comes last because setColour touches both wide buttons and the swatches; it leaves
    // "Automatic" and the black swatch checked.
    setColour(0);
}

QToolButton *TColourSelector::swatch(TColor colour) const
{
    for (const auto &[value, button] : fSwatches)
        if (value == colour)
            return button;
    return nullptr;
}

void TColourSelector::setAutomaticColour(TColor colour)
{
    fAutomaticColour = colour;
    fAutomatic->setIcon(swatchIcon(colour));
    // The current colour stays, but whether it equals the automatic one may have changed, so the
    // checks are worked out again.
    setColour(fColour);
}

void TColourSelector::setColour(TColor colour)
{
    fColour = colour;
    // "Automatic" stands for its colour (black unless set); that colour's swatch shows it too.
    fAutomatic->setChecked(colour == fAutomaticColour);
    bool inPalette = false;
    // The buttons share no exclusive group, so the loop visits each swatch to clear the old check
    // and does not stop at a match.
    for (const auto &[value, button] : fSwatches) {
        button->setChecked(value == colour);
        inPalette = inPalette || value == colour;
    }
    fMoreColors->setChecked(!inPalette);
    fMoreColors->setIcon(inPalette ? QIcon() : swatchIcon(colour));
}

void TColourSelector::pick(TColor colour)
{
    // Comes before the signal so that a listener calling colour() gets the new value. It also
    // restores the check that clicking an already checked button has just toggled off.
    setColour(colour);
    Q_EMIT colourPicked(colour);
}

void TColourSelector::chooseMore()
{
    QColorDialog dialog(toQColor(fColour), this);
    dialog.setObjectName(QStringLiteral("LineColourDialog"));
    if (presenter().execModal(dialog) == QDialog::Accepted)
        pick(fromQColor(dialog.currentColor()));
    else
        setColour(fColour); // the button's own check goes back to what it was
}

// ---- the form ----

TPartnershipForm::TPartnershipForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TPartnershipForm>())
{
    fUi->setupUi(this);
    setObjectName(QStringLiteral("TPartnershipForm"));

    QPalette colours = palette();
    colours.setColor(QPalette::Window, toQColor(kFormColour));
    colours.setColor(QPalette::WindowText, Qt::blue);
    setPalette(colours);
    setAutoFillBackground(true);

    // The group ids are the enumerations' ordinals.
    fTypeGroup = new QButtonGroup(this);
    fTypeGroup->addButton(fUi->typeNormal, ptNormal);
    fTypeGroup->addButton(fUi->typeSeparated, ptSeparated);
    fTypeGroup->addButton(fUi->typeDivorced, ptDivorced);
    fLinePosGroup = new QButtonGroup(this);
    fLinePosGroup->addButton(fUi->linePosBetween, rlNormal);
    fLinePosGroup->addButton(fUi->linePosAbove, rlAbove);
    fLinePosGroup->addButton(fUi->linePosBelow, rlBelow);
    fLinePosGroup->addButton(fUi->linePosDefault, rlDefault);
    fLinePosGroup->addButton(fUi->linePosArcAbove, rlArcAbove);
    fLinePosGroup->addButton(fUi->linePosArcBelow, rlArcBelow);

    auto *colourLayout = new QVBoxLayout(fUi->LineColourBox);
    colourLayout->setContentsMargins(0, 0, 0, 0);
    fLineColourSelector = new TColourSelector(fUi->LineColourBox);
    fLineColourSelector->setObjectName(QStringLiteral("LineColourSelector"));
    colourLayout->addWidget(fLineColourSelector);

    // idClicked does not fire for setChecked, so filling the form does not reach this handler. The
    // type is stored at once because FormClose does not read this group.
    connect(fLinePosGroup, &QButtonGroup::idClicked, this, [this](int id) {
        record(riRelType);
        fAttributes.setLineType(eRelLinePos(id));
    });
    connect(fTypeGroup, &QButtonGroup::idClicked, this, [this] { record(riMarriageType); });
    // Unticking disables the reason field but keeps its text, which FormClose still stores.
    connect(fUi->NoissueCB, &QCheckBox::clicked, this, [this](bool checked) {
        record(riNoIssue);
        fUi->ReasonEB->setEnabled(checked);
    });
    // Fires for code as well as for typing, so only the fFilling test in record keeps FormShow's
    // own setText out of the changed kinds. The spin boxes and the name box depend on it too.
    connect(fUi->ReasonEB, &QLineEdit::textChanged, this, [this] { record(riNoIssueReason); });
    connect(fUi->informalCB, &QCheckBox::clicked, this, [this] { record(riInformal); });
    connect(fUi->ConsanguineousCB, &QCheckBox::clicked, this, [this] { record(riConsanguineous); });
    connect(fUi->PossibleCB, &QCheckBox::clicked, this, [this] { record(riPossible); });
    connect(fUi->descentSE, &QSpinBox::valueChanged, this, [this] { record(riXShift); });
    // setValue emits nothing when the box is already 0, so the reset records the kind itself and
    // counts as a change even then.
    connect(fUi->DescentResetBtn, &QPushButton::clicked, this, [this] {
        fUi->descentSE->setValue(0);
        record(riXShift);
    });
    connect(fUi->SibLineSE, &QSpinBox::valueChanged, this, [this] { record(riYShift); });
    connect(fUi->SibResetBtn, &QPushButton::clicked, this, [this] {
        fUi->SibLineSE->setValue(0);
        record(riYShift);
    });
    connect(fUi->nameCB, &QComboBox::editTextChanged, this, [this] { record(riUserMarriageID); });
    connect(fUi->CommentEB, &QLineEdit::textChanged, this, [this] { record(riComments); });
    connect(
        fLineColourSelector, &TColourSelector::colourPicked, this, [this] { record(riColour); });
    // setColour emits no signal, so the reset has to record the change itself.
    connect(fUi->ResetColourBtn, &QPushButton::clicked, this, [this] {
        fLineColourSelector->setColour(0);
        record(riColour);
    });
    // CheckCrossingCB records nothing: the crossing check has no column and lasts until
    // the family is closed.

    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] {
        fAttributes.setLineColour(fLineColourSelector->colour());
        closeWith(mrOk);
    });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { closeWith(mrCancel); });
    connect(fUi->DeleteBtn, &QPushButton::clicked, this, [this] { closeWith(mrAbort); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

// Defined here, where Ui::TPartnershipForm is complete, because unique_ptr needs the full type to
// destroy it.
TPartnershipForm::~TPartnershipForm() = default;

int TPartnershipForm::editPartnership(TFamAttributes &attributes, setRelInfo &changed)
{
    fAttributes = attributes;
    FormShow();
    const int result = presenter().execModal(*this);
    if (result == mrOk) {
        attributes = fAttributes;
        changed = fRelInfo;
    }
    return result;
}

QString TPartnershipForm::kinshipText(double kinship)
{
    // Catches NaN and the infinities as well as values outside the open range 0 to 1; the cut to
    // eight characters relies on a single digit before the point.
    if (!std::isfinite(kinship) || kinship <= 0 || kinship >= 1)
        return QStringLiteral("0.0");
    // The box holds "0." and six digits: the rest is cut off, not rounded.
    QString text = QString::number(kinship, 'f', 12).left(8);
    // Drops trailing zeros but keeps one after the point: 0.0625 gives "0.062500" and then
    // "0.0625", while 0.0000004 gives "0.000000" and then "0.0".
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text;
}

double TPartnershipForm::kinshipFromText(const QString &text)
{
    QString trimmed = text;
    trimmed.remove(QLatin1Char(' '));
    bool ok = false;
    // The C locale matches the "." that kinshipText writes. FormClose reads the box through here,
    // so the copy ends up with the cut value: 0.0078125 is shown, and read back, as 0.007812.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    return ok ? value : 0;
}

void TPartnershipForm::FormShow()
{
    // Stays raised until the last control is set; a return added in between would leave record
    // ignoring the user's edits.
    fFilling = true;
    // A value the group cannot show checks no item and stays unless the user picks one.
    const auto show = [](QButtonGroup *group, int id) {
        if (QAbstractButton *button = group->button(id)) {
            button->setChecked(true);
            return;
        }
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // the buttons are cleared. Otherwise the previous couple's choice would still show and,
        // for the type, be stored by FormClose.
        group->setExclusive(false);
        for (QAbstractButton *button : group->buttons())
            button->setChecked(false);
        group->setExclusive(true);
    };
    show(fTypeGroup, fAttributes.famType());
    fUi->nameCB->setEditText(fAttributes.name());
    fUi->ConsanguineousCB->setChecked(fAttributes.consanguineous());
    fUi->informalCB->setChecked(fAttributes.informal());
    fUi->PossibleCB->setChecked(fAttributes.PossibleRelationship());
    fUi->NoissueCB->setChecked(fAttributes.noissue());
    fUi->ReasonEB->setEnabled(fAttributes.noissue());
    fUi->descentSE->setValue(fAttributes.descentMoved());
    fUi->SibLineSE->setValue(fAttributes.sibLineMoved());
    fUi->kinshipEB->setText(kinshipText(fAttributes.kinship()));
    fUi->CheckCrossingCB->setChecked(fAttributes.checkForLineCrossings());
    fUi->ReasonEB->setText(fAttributes.NoIssueReason());
    fUi->CommentEB->setText(fAttributes.Comments());
    show(fLinePosGroup, fAttributes.lineType());
    fRelInfo = setRelInfo{};
    fLineColourSelector->setColour(fAttributes.LineColour());
    fFilling = false;
}

// Runs for Cancel and Delete as well, where the copy it fills is then not handed over.
void TPartnershipForm::FormClose()
{
    // checkedId is -1 when no button is checked, as for a type the group cannot show; the copy
    // then keeps the type it came with.
    if (const int type = fTypeGroup->checkedId(); type != -1)
        fAttributes.setFamType(ePartnershipTypes(type));
    fAttributes.setName(fUi->nameCB->currentText());
    fAttributes.setConsanguineous(fUi->ConsanguineousCB->isChecked());
    fAttributes.setInformal(fUi->informalCB->isChecked());
    fAttributes.setPossibleRelationship(fUi->PossibleCB->isChecked());
    fAttributes.setNoissue(fUi->NoissueCB->isChecked());
    fAttributes.setDescentMoved(fUi->descentSE->value());
    fAttributes.setSibLineMoved(fUi->SibLineSE->value());
    fAttributes.setKinship(kinshipFromText(fUi->kinshipEB->text()));
    fAttributes.setCheckForLineCrossings(fUi->CheckCrossingCB->isChecked());
    fAttributes.setNoIssueReason(fUi->ReasonEB->text());
    fAttributes.setComments(fUi->CommentEB->text());
}

void TPartnershipForm::record(eRelInfo kind)
{
    if (!fFilling)
        fRelInfo.include(kind);
}

void TPartnershipForm::closeWith(int result)
{
    // The order matters: done ends the modal loop, and editPartnership then copies fAttributes, so
    // the controls must be read first.
    FormClose();
    done(result);
}

void TPartnershipForm::reject()
{
    closeWith(mrCancel);
}
