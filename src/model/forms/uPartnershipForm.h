#pragma once

#include "foundation/uGraphics.h"
#include "model/uPartnershipEditor.h"
#include "model/uRelationships.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QButtonGroup;
class QToolButton;

namespace Ui {
class TPartnershipForm;
}

/**
 * The line colour chooser of the partnership form: "Automatic" (black) first, a grid of the
 * office palette's forty colours, "More Colors..." last, which asks the colour dialog through
 * the presenter. Colours are the program's 0x00BBGGRR values.
 */
class TColourSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TColourSelector(QWidget *parent = nullptr);

    TColor colour() const { return fColour; }
    /** Shows the colour (its swatch checked when it is in the palette); no signal. */
    void setColour(TColor colour);
    /** A small square of the colour, as the selector's buttons show it. */
    static QIcon swatchIcon(TColor colour);
    /** The colour "Automatic" stands for (black unless set). */
    void setAutomaticColour(TColor colour);
    QToolButton *automaticButton() const { return fAutomatic; }
    QToolButton *moreColorsButton() const { return fMoreColors; }
    /** The palette's swatch of the colour; nullptr when the palette does not hold it. */
    QToolButton *swatch(TColor colour) const;

Q_SIGNALS:
    /** The user picked a colour (a swatch, "Automatic" or the colour dialog's OK). */
    void colourPicked(TColor colour);

private:
    void pick(TColor colour);
    void chooseMore();

    TColor fColour = 0;
    TColor fAutomaticColour = 0;
    QToolButton *fAutomatic = nullptr;
    QToolButton *fMoreColors = nullptr;
    std::vector<std::pair<TColor, QToolButton *>> fSwatches;
};

/**
 * The partnership form: edits a copy of one couple's stored attributes (type, flags, name,
 * reason for no issue, comment, line offsets, line position and colour, crossing check) and
 * records which kinds of value the user changed, so the caller writes only those columns.
 * One instance lives as long as the library; the pedigree reaches it as IPartnershipEditor.
 */
class TPartnershipForm : public QDialog, public IPartnershipEditor
{
    Q_OBJECT
public:
    explicit TPartnershipForm(QWidget *parent = nullptr);
    ~TPartnershipForm() override;

    /**
     * Shows the form modally through the presenter on a copy of `attributes`; OK (1) writes the
     * copy back and hands over the changed kinds, Cancel (2) and Delete (3) leave both alone.
     */
    int editPartnership(TFamAttributes &attributes, setRelInfo &changed) override;

    /** The copy being edited while the form is shown. */
    TFamAttributes &attributes() { return fAttributes; }
    /** The kinds of value changed since the form was shown. */
    setRelInfo fRelInfo;

    /**
     * The kinship as the read-only box shows it: at most six decimals, cut rather than rounded,
     * always with "." whatever the locale ("0.0" for none).
     */
    static QString kinshipText(double kinship);
    /** The box's text read back with "." (blanks ignored); 0 when it does not read. */
    static double kinshipFromText(const QString &text);

    /** Escape and the close box cancel. */
    void reject() override;

protected:
    /** Fills the controls from the copy; what filling them changes is not recorded. */
    void FormShow();
    /** Every way of closing: the copy takes the control values. */
    void FormClose();

private:
    void closeWith(int result);
    void record(eRelInfo kind);

    std::unique_ptr<Ui::TPartnershipForm> fUi;
    QButtonGroup *fTypeGroup = nullptr;
    QButtonGroup *fLinePosGroup = nullptr;
    TColourSelector *fLineColourSelector = nullptr;
    TFamAttributes fAttributes;
    bool fFilling = false;
};
