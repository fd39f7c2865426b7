#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace Ui {
class TScaleDlg;
}

/** Which drawing scale of the settings the scale dialog changes. */
enum TScaleFor { sfScreen, sfPreview, sfMarriageNode };

/**
 * A small window that stays on top of its owner with a slider changing one drawing scale of the
 * settings while the owner repaints: the pedigree window's screen scale, the print preview's
 * scale or the marriage-node graph's scale. Nothing changes before the user moves the slider or
 * presses "100%". When it closes it posts window message 2025 to its owner, which then releases
 * it (releaseScaleDlg).
 */
class TScaleDlg : public QDialog
{
    Q_OBJECT
public:
    /** A tool window of the owner, on top of it; hidden until shown. */
    explicit TScaleDlg(QWidget *owner);
    ~TScaleDlg() override;

    TScaleFor ScaleFor() const { return fScaleFor; }
    /** Stores the purpose; the slider and label show its scale. */
    void setScaleFor(TScaleFor value);
    bool isFittedToPage() const { return fIsFittedToPage; }
    /** Stores the flag; the slider and label show the scale the purpose now means. */
    void setIsFittedToPage(bool value);

    /**
     * The scale of the purpose, 1.0 for 100%: the screen scale for the screen and the unfitted
     * preview, the print scale for the fitted preview, else the graph scale.
     */
    double purposeScale() const;

    /** Called for each showing: the slider shows the scale and "Keep scale" the setting. */
    void FormShow();
    /** The slider moved to position (percent): the label follows, the scale is set, the owner
     * repaints. */
    void ScaleSliderPositionChanged(int position);
    /** "100%": the scale 1.0, shown and repainted. */
    void Btn100Click();
    /** "Close": "Keep scale" is stored and the owner told (message 2025). */
    void CloseBtnClick();
    void HelpBtnClick();

    QSlider *ScaleSlider() const;
    QLabel *ScaleLabel() const;
    QCheckBox *KeepCB() const;
    QPushButton *Btn100() const;
    QPushButton *CloseBtn() const;

Q_SIGNALS:
    /** The scale of the purpose changed: the owner repaints at once. */
    void scaleChanged();

public Q_SLOTS:
    /** Escape and the system menu close the window as "Close" does. */
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    /** The purpose's scale set from the slider's percent; the screen scale keeps its limits. */
    void setPurposeScale(double scale);
    /** The purpose's scale rounded to the percent on the slider, without a change notification. */
    void showPurposeScale();
    void updateLabel();

    std::unique_ptr<Ui::TScaleDlg> fUi;
    TScaleFor fScaleFor = sfScreen;
    bool fIsFittedToPage = false;
};

/**
 * Opens the owner's scale dialog for the purpose, or brings forward the one already open; the
 * owner's repaint runs on every change of the scale. The dialog stays in `dialog` until released.
 */
TScaleDlg *openScaleDlg(QPointer<TScaleDlg> &dialog,
                        QWidget *owner,
                        TScaleFor purpose,
                        bool fittedToPage,
                        const std::function<void()> &repaintOwner);
/** Closes the dialog if it is still open and releases it; `dialog` is empty after. */
void releaseScaleDlg(QPointer<TScaleDlg> &dialog);
