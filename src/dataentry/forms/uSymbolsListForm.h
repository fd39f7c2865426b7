#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include <memory>

class TPedigreeDBSource;
struct TSymbolTypes;

namespace Ui {
class TSymbolsListForm;
}

/**
 * Adds, removes and chooses the user symbol sets: three pictures (male, female, unknown sex)
 * from image files or from a font's characters. Works on the one list `SymbolTypes()` and
 * stores through the pedigree database source; the choice is the setting SymbolsToUse (-1 for
 * the standard symbols). Only an administrator sees the buttons that add and remove. Ends with
 * OK after a choice, the standard symbols or "OK"; Cancel ends without a result.
 *
 * Each row of the box "Symbols for Individuals" is one set and keeps the set's id, so a set of
 * a kind the box does not show cannot shift the rows after it.
 */
class TSymbolsListForm : public QDialog
{
    Q_OBJECT
public:
    /** Stores through the open library's source (libraryDBSource()); `setSource` changes it. */
    Q_INVOKABLE explicit TSymbolsListForm(QWidget *parent = nullptr);
    ~TSymbolsListForm() override;

    void setSource(TPedigreeDBSource *source) { fSource = source; }
    TPedigreeDBSource *source() const { return fSource; }

    /** Makes the symbols folder when missing, loads the pictures, shows the administrator's
     * buttons. */
    void FormShow();
    /** One row of three pictures per set of characters or files, in list order. */
    void LoadImages();
    void AddBtnClick();
    void AddCharBtnClick();
    void DeleteBtnClick();
    void EditBtnClick();
    void StandardBtnClick();
    void CloseBtnClick();
    void HelpBtnClick();

    /** The folder "symbols" of the common data folder, with "/". */
    static QString symbolsFolder();
    /** The picture shown for one symbol of a set: 60 x 60 pixels. */
    static QImage symbolPicture(const TSymbolTypes &set, int sexIndex);
    /** The id of the set whose row is selected; -1 without a selection. */
    int selectedSetID() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /** False when the explanation's "Do not show again" bit is set; else shows it. */
    void
    explain(int state, const QString &title, const QString &instruction, const QString &content);
    /**
     * Copies the chosen files into the symbols folder under numbered names no file has yet;
     * false, with the reason told and no copy left, when one cannot be copied.
     */
    bool copyIntoSymbolsFolder();

    std::unique_ptr<Ui::TSymbolsListForm> fUi;
    TPedigreeDBSource *fSource = nullptr;
    QString maleFileName;
    QString femaleFileName;
    QString sexUnknownFileName;
    QString symbolImagesFolder;
};

/**
 * Makes the symbol sets form known by its type name ("TSymbolsListForm*") so that a host can
 * open it without the options dialog; it stores through the open library's source.
 */
void prepareSymbolsListForm();
