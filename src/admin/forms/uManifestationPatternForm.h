#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TManifestationPatternForm;
}
class QIcon;
class TPedigree;

/**
 * The diseases and their fill patterns, opened from the colour form in its mode. A pattern
 * chosen is shown and written at once; "&Close" keeps the check box in the setting of the mode
 * (`useLocalDefinedPatterns` for the family, `UseDefinedPatterns` for the installation).
 *
 * The caller sets the public fields, runs FormShow and shows the form modally.
 */
class TManifestationPatternForm : public QDialog
{
    Q_OBJECT
public:
    explicit TManifestationPatternForm(QWidget *parent = nullptr);
    ~TManifestationPatternForm() override;

    bool isUser = false;
    TPedigree *basePedigree = nullptr;

    /** Lists the manifestations of the mode, the ten patterns and the setting. */
    void FormShow();
    /** A click on the pattern at `entry` (0 to 9): the selected manifestation takes it. */
    void PatternClick(int entry);
    /** "&Close": the check box into the setting, then the form closes with OK. */
    void CloseBtnClick();

    /** The swatch of a numbered pattern (1 to 10): the drawing's own brush in black. */
    static QIcon patternSwatch(int pattern);

private:
    std::unique_ptr<Ui::TManifestationPatternForm> fUi;
};
