#pragma once

#include "foundation/uEnumerations.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TLimitViewForm;
}

/**
 * The limits of a partial view: which side of the family and how many degrees of relationship
 * the view keeps. The opener sets both, shows the form and reads them back after OK only.
 */
class TLimitViewForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLimitViewForm(QWidget *parent = nullptr);
    ~TLimitViewForm() override;

    eSideOfPedigree sideOfPedigree = spBoth;
    int numGenerations = 6;

    /** Puts the side and the number of degrees into the controls. */
    void FormShow();
    /** Reads the side and the number of degrees back from the controls. */
    void FormClose();
    /** Closes the form; the controls are read back on every close. */
    void done(int result) override;

private:
    std::unique_ptr<Ui::TLimitViewForm> fUi;
};

/**
 * Shows the limit-view form with the side and degrees given; after OK both hold the user's
 * choice and true is answered, after Cancel both stay as they were.
 */
bool editViewLimits(QWidget *owner, eSideOfPedigree &side, int &numGenerations);
