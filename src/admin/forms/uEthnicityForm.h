#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TEthnicityForm;
}

/**
 * The installation's ethnicities with their provenance and code, as the data module holds
 * them: added and edited through three questions each, written at once.
 */
class TEthnicityForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEthnicityForm(QWidget *parent = nullptr);
    ~TEthnicityForm() override;

    /** Lists every ethnicity; "&Edit..." waits for a row. */
    void FormShow();
    /** Asks for the description, the provenance and the code; any empty answer stops. */
    void AddBtnClick();
    /** Asks for the selected row's three values again; any empty answer stops. */
    void EditBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TEthnicityForm> fUi;
};

/** The administration's ethnicities editor, shown modally. */
void editEthnicities(QWidget *owner);
