#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TManifestationColourForm;
}
class QListWidget;
class QSize;
class QString;
class TManifestationColours;
class TPedigree;
class TPedigreeDBSource;

/**
 * The diseases and their colours. Pedigree mode (`isUser`, with `basePedigree` the family shown)
 * edits the colours of the family's key and its `PedigreeManifestations` rows; global mode
 * (`isUser` false, no pedigree) edits the installation's defaults in `Manifestations`.
 *
 * Edited colours stay in the list until "&Close" writes the changed ones; Cancel and the close
 * box discard them. Patterns are edited in the pattern form, which writes each one at once, so
 * Cancel here does not undo them.
 *
 * The caller sets the public fields, runs FormShow and shows the form modally.
 */
class TManifestationColourForm : public QDialog
{
    Q_OBJECT
public:
    explicit TManifestationColourForm(QWidget *parent = nullptr);
    ~TManifestationColourForm() override;

    bool isUser = false;
    TPedigree *basePedigree = nullptr;

    /** Loads the colours of the mode (the hourglass meanwhile) and fills the list. */
    void FormShow();
    /**
     * "Edit colour..." and a double click: the selected row's colour in the colour dialog. The
     * first change of an installation's default tells that stored families keep their colours.
     */
    void EditColourClick();
    /** "Edit patterns...": the pattern form in the same mode. */
    void EditPatternsClick();
    /** "Set colours to default...". */
    void DefaultBtnClick();
    /** "&Close": the changed colours are written, then the form closes with OK. */
    void CloseBtnClick();

    TManifestationColours &colours() { return *fColours; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void drawSwatch(int row);
    TPedigreeDBSource *source() const;

    std::unique_ptr<Ui::TManifestationColourForm> fUi;
    std::unique_ptr<TManifestationColours> fColours;
    bool fToldFamiliesKeepColours = false;
};

/**
 * Shows the colour form modally: pedigree mode for `basePedigree` when `isUser`, else global
 * mode, which is refused before it shows while the window holds a check-point (the default
 * colours and patterns are the installation's). Answers the modal result.
 */
int showManifestationColours(TPedigree *basePedigree, bool isUser, QWidget *owner);

/** The size of a row of a list of swatches: fixed in height, wide enough for the icon and text. */
QSize swatchRowSize(const QListWidget &list, const QString &text, int height);
