/*
 * Runs the dialog that keeps the list of named display styles in step with the settings object it
 * was given. The buttons are wired to the handlers in the constructor, but the list stays empty
 * until FormShow is called. New and Edit change the live settings through the options dialog, then
 * store them under a name. Edit alone takes a snapshot first, so that a cancelled edit can be
 * undone.
 */
#include "window/forms/uStylesForm.h"

#include "foundation/uAttributes.h"
#include "foundation/uGraphics.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uStylesForm.h"
#include "window/forms/uOptionsForm.h"

#include <QListWidget>

#include <array>

namespace {

constexpr int kHelpContext = 1740;
constexpr int kStoredFontCount = 7;

/**
 * What editing a style may change and Cancel must bring back: the settings a style carries,
 * and the fonts, which the settings dialog's reload takes from the font file.
 */
class TSettingsInForce
{
public:
    // Copies the style text and both sets of fonts by value, so later edits to the settings leave
    // the snapshot untouched. The settings are held by reference and must outlive this object.
    explicit TSettingsInForce(TViewAttributes &settings)
        : fSettings(settings)
        , fStyleText(settings.currentStyleToString())
    {
        for (int n = 0; n < kStoredFontCount; ++n) {
            fStored[size_t(n)] = settings.originalFont(n);
            fWorking[size_t(n)] = *workingFont(n);
        }
    }
    // The fonts go back after the style text, so the saved copies win over anything the text sets
    // in them.
    void restore()
    {
        fSettings.applyStyleText(fStyleText);
        for (int n = 0; n < kStoredFontCount; ++n) {
            fSettings.originalFont(n) = fStored[size_t(n)];
            *workingFont(n) = fWorking[size_t(n)];
        }
    }

private:
    /** The working font beside stored font n (the font file's order). */
    TFont *workingFont(int n) const
    {
        // These point into the live settings, so restore() writes straight through them. The order
        // must match the stored font numbers, and n must lie in 0 to 6.
        TFont *fonts[kStoredFontCount] = {&fSettings.textFont(),
                                          &fSettings.ManifestationsFont(),
                                          &fSettings.headingFont(),
                                          &fSettings.subHeadingFont(),
                                          &fSettings.pedigreeCommentFont(),
                                          &fSettings.markersFont(),
                                          &fSettings.PopupTextFont()};
        return fonts[n];
    }

    TViewAttributes &fSettings;
    QString fStyleText;
    std::array<TFont, kStoredFontCount> fStored;
    std::array<TFont, kStoredFontCount> fWorking;
};

} // namespace

TStylesForm::TStylesForm(TViewAttributes &settings, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TStylesForm>())
    , fSettings(settings)
{
    fUi->setupUi(this);
    connect(fUi->NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(fUi->EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    connect(fUi->DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(fUi->CloseBtn, &QPushButton::clicked, this, [this] { done(mrClose); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

// Defined here because the unique_ptr needs the complete Ui::TStylesForm to delete it, and the
// header only declares that type.
TStylesForm::~TStylesForm() = default;

QListWidget *TStylesForm::StylesListBox() const
{
    return fUi->StylesListBox;
}

void TStylesForm::FormShow()
{
    QStringList names;
    fSettings.SetStyleListBox(names);
    // Clearing deletes the old items, so no item pointer may be kept across a refill.
    fUi->StylesListBox->clear();
    fUi->StylesListBox->addItems(names);
}

QString TStylesForm::selectedStyle() const
{
    const QListWidgetItem *item = fUi->StylesListBox->currentItem();
    // A list's current item can be unselected, so both are tested before its name is used.
    return item && item->isSelected() ? item->text() : QString();
}

bool TStylesForm::showSettingsDialog()
{
    TOptionsForm options(fSettings, this);
    return presenter().execModal(options) == mrOk;
}

void TStylesForm::NewBtnClick()
{
    const QString name = inputDialog(QStringLiteral("Name of the new style"),
                                     QStringLiteral("Please enter the name"),
                                     QString());
    if (name.isEmpty() || !TViewAttributes::checkStyleName(name))
        return;
    // Cancelling here stores nothing under the new name.
    if (!showSettingsDialog())
        return;
    if (fSettings.StoreStyle(name))
        FormShow();
}

void TStylesForm::EditBtnClick()
{
    const QString name = selectedStyle();
    if (name.isEmpty())
        return;
    // Must precede SetCurrentStyle: taken later, the snapshot would hold the chosen style and
    // Cancel could not bring back the earlier settings. After OK the edited style stays in force.
    TSettingsInForce before(fSettings);
    if (!fSettings.SetCurrentStyle(name))
        return;
    // The dialog shows the style as applied, its own fonts included.
    if (showSettingsDialog())
        fSettings.StoreStyle(name);
    else
        before.restore();
}

void TStylesForm::DeleteBtnClick()
{
    const QString name = selectedStyle();
    if (name.isEmpty())
        return;
    fSettings.DeleteStyle(name);
    FormShow();
}

void showStylesForm(QWidget *owner)
{
    TStylesForm form(settings(), owner);
    form.FormShow();
    presenter().execModal(form);
}
