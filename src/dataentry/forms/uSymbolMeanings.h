#pragma once

#include "model/uManifestations.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace Ui {
class TSymbolMeaningsForm;
}

/** Whose meanings the symbol-meanings dialog edits. */
enum TSymbolFormUsage { sfUser, sfDefault, sfAdmin };

/**
 * What the dialog allows for one usage and one state of the flag "use disease symbol meanings".
 * A mark whose disease meaning is in force shows it; `diseaseRowsReadOnly` says whether such a
 * row may still be edited. The lower "Default" button reads `lowerDefaultCaption`.
 */
struct TSymbolMeaningRules
{
    bool diseaseRowsReadOnly = false;
    bool upperDefaultShown = false;
    bool lowerDefaultShown = false;
    bool checkBoxShown = false;
    const char *lowerDefaultCaption = "Default";
};

/** The one table of usage x flag. */
TSymbolMeaningRules symbolMeaningRules(TSymbolFormUsage usage, bool useDiseaseMeanings);

/**
 * Edits one set of the 25 meanings of the marks in a two-column grid, for the meanings of the
 * family shown (sfUser), the default meanings (sfDefault) or the installation's disease meanings
 * (sfAdmin). The caller fills `symMeanings`, `symbolFormUsage` and `maxMeaningLength` and calls
 * FormShow; after OK `symMeanings` holds the grid, each meaning cut to the maximum length, and
 * the flag "use disease symbol meanings" takes the check box. Cancel changes nothing: neither
 * the meanings, nor the flag, nor the default meanings the upper "Default" button was given.
 */
class TSymbolMeaningsForm : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSymbolMeaningsForm(QWidget *parent = nullptr);
    ~TSymbolMeaningsForm() override;

    TSymbolMeanings symMeanings;
    TSymbolFormUsage symbolFormUsage = sfUser;
    /** Whether each mark's meaning may be edited; set by FormShow. */
    std::array<bool, enumCount<eSymbolTypes>> canEditRow{};
    /** The longest meaning stored, in characters; -1 or 0 when unknown (nothing is cut). */
    int maxMeaningLength = -1;

    /** Fills the grid and shows the buttons for the usage and the flag. */
    void FormShow();

    void OKBtnClick();
    /** The upper "Default": the grid becomes the default meanings (kept until OK). */
    void DefaultBtnClick();
    /** The lower "Default" ("Restore"): the default meanings come back into the grid. */
    void RestoreBtnClick();
    void HelpBtnClick();

    /**
     * Shows the dialog through the presenter for a usage (TSymbolFormUsage) on the program's
     * lists, as its entries do: sfUser on a copy of the meanings a new family takes (kept in
     * the dialog), sfDefault on the administrator's meanings, copied into the current ones
     * after OK, sfAdmin on the administrator's meanings. The longest meaning is the
     * `SymbolMeaning` column's width as the open library's pedigree database source reads it
     * (libraryDBSource(); unknown without one). The modal result.
     */
    Q_INVOKABLE int editProgramMeanings(int usage);
    /** The 25 meanings of `symMeanings`, in the marks' order. */
    Q_INVOKABLE QStringList meaningTexts() const;

private:
    QString gridMeaning(int mark) const;

    std::unique_ptr<Ui::TSymbolMeaningsForm> fUi;
    TSymbolMeanings fDefaults;
    bool fDefaultsChanged = false;
};

/**
 * Shows the dialog through the presenter on `meanings` with the caller's caption. `maxLength`
 * is the `SymbolMeaning` column's width as the pedigree database source reads it
 * (`symbolMeaningWidth`, which reads it while no family has been read). True after OK, with
 * `meanings` changed; false after Cancel, with nothing changed.
 */
bool editSymbolMeanings(TSymbolMeanings &meanings,
                        TSymbolFormUsage usage,
                        const QString &caption,
                        int maxLength,
                        QWidget *parent = nullptr);

/**
 * What opening the library does for the dialog: it is made known by its type name
 * ("TSymbolMeaningsForm*") so that a host can open it before the window's and the
 * administration form's entries do.
 */
void prepareSymbolMeanings();
