#pragma once

#include "foundation/uGraphics.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>

class QAbstractButton;
class QLabel;
class QShowEvent;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TViewAttributes;

namespace Ui {
class TOptionsForm;
}

/**
 * The settings dialog "View attributes": thirteen pages showing the settings object.
 *
 * Each showing fills every control from the settings as they stand. Check boxes, edits, spin
 * edits and lists reach the settings only through OK, and only those the user changed during
 * this showing. The buttons for colours, fonts, textures, line positions, heading sets, program
 * folders and the personal list change the settings at once; Cancel keeps those changes.
 *
 * Results: mrOk (1), mrCancel (2), and kSetAllLinePositions (101), after which the pedigree
 * window resets every partnership line. Closing by any button writes what the dialog's close
 * stores (`TViewAttributes::writeDialogCloseSettings`).
 */
class TOptionsForm : public QDialog
{
    Q_OBJECT
public:
    /** Works on the library's settings object. */
    explicit TOptionsForm(QWidget *parent);
    TOptionsForm(TViewAttributes &settings, QWidget *parent);
    ~TOptionsForm() override;

    /** The page to open on; set before showing. An index outside the pages is ignored. */
    int activeTab = 0;

    /** "Set all line positions": the partnership lines are set again by the caller. */
    static constexpr int kSetAllLinePositions = 101;

    /** The page indexes of an administrator's dialog; without "Users" the later ones move up. */
    enum ePage {
        pgGeneral,
        pgDrawing,
        pgSymbolItems,
        pgManifestations,
        pgDiagnoses,
        pgDescription,
        pgAnalyses,
        pgUsers,
        pgEncryption,
        pgMarkers,
        pgPersonal,
        pgPopup,
        pgFolders
    };

    /**
     * Fills every control from the settings and runs the showing steps: the "Users" page for
     * administrators only, the labels, the user tables, the programs, the disease and personal
     * trees, the page `activeTab` names and its page-show step. The first show of the dialog
     * runs it; callers that show the dialog some other way run it first.
     */
    void FormShow();
    /** OK: the changed controls into the settings in thirteen steps, then closes with mrOk. */
    void CloseBtnClick();
    /** The number of pages shown (12 without "Users"). */
    int pageCount() const;
    /** The page shown at `index`, by its place in an administrator's dialog; -1 outside. */
    int pageKind(int index) const;
    /** Whether the diagnoses offered on the individual form were changed ("added"). */
    bool manifestationsAdded() const { return fManifestationsAdded; }
    /** Whether a control was changed by the user during this showing. */
    bool changedThisShowing(const QString &objectName) const;

    /** "View Login Memo...": the administrator's memo, read from the pedigree database. */
    void LoginMemoBtnClick();
    /** Opens the user-symbol rules on the user tables the dialog lists. */
    void UserSymbolBtnClick();
    /** "View manifestations attached to analyses": the analyses and their diseases, read only. */
    void ConnectionsBtnClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void connectHandlers();
    void fillControls();
    void fillSymbolMeanings();
    void fillUserTables();
    void fillPrograms();
    void fillEncryption();
    void fillMarkersPage();
    void fillFoldersGrid();
    void loadDiseaseTree();
    void loadPersonalTree();
    void openUsersGrid();
    void remember();
    void rememberControl(QWidget *control);
    bool changed(const char *objectName) const;
    void pageShow(int index);

    // Immediate handlers.
    void chooseColour(TColor (TViewAttributes::*get)() const,
                      void (TViewAttributes::*set)(TColor),
                      QLabel *panel);
    void chooseFont(int stored);
    void AddTextureClick();
    void RemoveTextureClick();
    void radiusOrSeparationChanged(bool radius, int value);
    void ShowAllClick(bool checked);
    void RiskInfoClick(bool checked);
    void SymbolMeaningChanged(int row);
    void ClearChecksClick();
    void IndividualSymbolsClick();
    void ChangePasswordClick();
    void SelectDiseaseListClick();
    void LoadManifListClick();
    void EmailSettingsClick();
    void CheckOutChanged(const QString &text);
    void HapStatusChanged(const QString &text);
    void HeadingSetChanged(int index);
    void SaveHeadingSetClick();
    void SaveHeadingSetAsClick();
    void AddDiagnosisClick();
    void DeleteDiagnosisClick();
    void PersonalNodeClick(QTreeWidgetItem *item);
    void ItemTextEdited(const QString &text);
    void NewPersonalItem(bool subitem);
    void DeletePersonalItem();
    void personalListChanged();
    void programChosen(int kind);
    void HelpBtnClick();

    template <typename T> T *control(const char *objectName) const;

    std::unique_ptr<Ui::TOptionsForm> fUi;
    TViewAttributes &fSettings;
    QHash<QString, QWidget *> fControls;
    QHash<QWidget *, QVariant> fShown;
    // The sample labels' fonts, in the stored fonts' order (text, diseases, heading,
    // sub-heading, comment, markers, pop-up).
    std::array<TFont, 7> fSampleFonts;
    std::array<bool, 7> fSampleChanged{};
    QWidget *fUsersPage = nullptr;
    bool fUsersPageRemoved = false;
    bool fFilling = false;
    bool fShownThisTime = false;
    bool fManifestationsAdded = false;
};
