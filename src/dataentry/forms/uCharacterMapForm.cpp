#include "dataentry/forms/uCharacterMapForm.h"

#include "foundation/uPresenter.h"
#include "ui_uCharacterMapForm.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QListWidgetItem>

namespace {

// Big enough to tell similar signs apart, small enough to show a few hundred at once.
constexpr int kGlyphPoints = 16;

bool showable(char32_t code)
{
    // Surrogate halves are no characters of their own; controls and unassigned codes draw
    // nothing the user could choose.
    if (code >= 0xD800 && code <= 0xDFFF)
        return false;
    return QChar::isPrint(code);
}

} // namespace

TCharacterMapForm::TCharacterMapForm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , fUi(std::make_unique<Ui::TCharacterMapForm>())
{
    fUi->setupUi(this);
    connect(fUi->FontCB, &QFontComboBox::currentFontChanged, this, [this] { FontCBChange(); });
    connect(
        fUi->CharGrid, &QListWidget::itemDoubleClicked, this, &TCharacterMapForm::CharGridDblClick);
    connect(fUi->CopyBtn, &QPushButton::clicked, this, &TCharacterMapForm::CopyBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &TCharacterMapForm::CancelBtnClick);
    FontCBChange();
}

TCharacterMapForm::~TCharacterMapForm() = default;

QString TCharacterMapForm::fontFamily() const
{
    // Before the user picks a font the box holds the application's, whose family may be an
    // alias ("Sans Serif"); the set must name the family the characters were drawn from.
    return QFontInfo(fUi->FontCB->currentFont()).family();
}

QString TCharacterMapForm::characters() const
{
    return fUi->CharsEdit->text();
}

void TCharacterMapForm::FontCBChange()
{
    // Characters of another font would be stored under this font's name.
    fUi->CharsEdit->clear();
    fUi->CharGrid->clear();
    QFont font = fUi->FontCB->currentFont();
    font.setPointSize(kGlyphPoints);
    // Without this the font machinery draws a missing character from another font, and the
    // grid would show characters the set's font cannot draw.
    font.setStyleStrategy(QFont::NoFontMerging);
    fUi->CharGrid->setFont(font);
    const QFontMetrics metrics(font);
    fUi->CharGrid->setUpdatesEnabled(false);
    for (char32_t code = 0x20; code <= 0xFFFF; ++code) {
        if (!showable(code) || !metrics.inFontUcs4(code))
            continue;
        auto *item = new QListWidgetItem(QString(QChar(char16_t(code))), fUi->CharGrid);
        item->setTextAlignment(Qt::AlignCenter);
        item->setToolTip(QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
    }
    fUi->CharGrid->setUpdatesEnabled(true);
}

void TCharacterMapForm::CharGridDblClick(QListWidgetItem *item)
{
    if (item)
        fUi->CharsEdit->setText(fUi->CharsEdit->text() + item->text());
}

void TCharacterMapForm::CopyBtnClick()
{
    accept();
}

void TCharacterMapForm::CancelBtnClick()
{
    reject();
}

std::optional<TCharacterChoice> chooseCharacters(QWidget *parent)
{
    TCharacterMapForm form(parent);
    if (presenter().execModal(form) != QDialog::Accepted)
        return std::nullopt;
    return TCharacterChoice{form.fontFamily(), form.characters()};
}
