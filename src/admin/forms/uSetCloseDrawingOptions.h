#pragma once

#include "foundation/uEnumerations.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TSetCloseDrawingOptionsForm;
}
class QButtonGroup;
class QWidget;

/**
 * The administrator's choice of how a drawing is saved when a pedigree closes: the file's title,
 * spacer and date, its kind, when to save and the folder. The caller sets the public fields,
 * shows the form and, after OK, reads them back.
 */
class TSetCloseDrawingOptionsForm : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSetCloseDrawingOptionsForm(QWidget *parent = nullptr);
    ~TSetCloseDrawingOptionsForm() override;

    eSaveOptionsName useN = soNumericNumber;
    QString spc = QStringLiteral("!");
    QString dtFormat = QStringLiteral("yyyymmddHHmmss");
    eSaveOptionsFileType fileType = soPNG;
    eSaveOptionsClose saveOpt = soNever;
    /** The folder, ending in "/"; empty when none is chosen. */
    QString fileLoc;

    /** The 21 characters offered for the spacer, row by row of the grid's 7 columns. */
    static const QStringList &spacerCharacters();

    /** Puts the public fields into the controls; run before each showing. */
    void FormShow();
    /** Appends the selected grid cell's character to the spacer. */
    void AddBtnClick();
    /** The folder picker; a chosen folder becomes the location. */
    void LocationBtnClick();
    /** Takes the controls into the public fields, checks them and closes with OK. */
    void CloseBtnClick();

    /**
     * "Draw on close" on this form: the program's options into the fields, the form shown
     * modally and, after OK, the fields stored back in the options and on the pedigree
     * database. True when they were stored.
     */
    Q_INVOKABLE bool editProgramOptions();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TSetCloseDrawingOptionsForm> fUi;
    QButtonGroup *fTitles;
    QButtonGroup *fFileTypes;
    QButtonGroup *fSaveOptions;
};

/**
 * "Draw on close": the program's close-drawing options shown in the form; after OK they are taken
 * back and stored on the pedigree database. True when they were stored.
 */
bool editCloseDrawingOptions(QWidget *owner);

/** Registers the form's type, so a host can find it by name. */
void prepareCloseDrawingOptions();
