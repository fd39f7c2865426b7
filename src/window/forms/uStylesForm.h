#pragma once

#include <QDialog>

#include <memory>

class QListWidget;
class QWidget;
class TViewAttributes;

namespace Ui {
class TStylesForm;
}

/**
 * Lists the stored display styles and lets the user make, edit and delete them. New and Edit
 * show the settings dialog; its OK stores the settings as the style.
 */
class TStylesForm : public QDialog
{
    Q_OBJECT
public:
    /** Works on `settings` (not owned). */
    TStylesForm(TViewAttributes &settings, QWidget *parent = nullptr);
    ~TStylesForm() override;

    /** Fills the list with the stored style names, in stored order. */
    void FormShow();
    QListWidget *StylesListBox() const;

    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();

private:
    /** The name of the selected style; empty when none is selected. */
    QString selectedStyle() const;
    /** Shows the settings dialog modally; true on OK. */
    bool showSettingsDialog();

    std::unique_ptr<Ui::TStylesForm> fUi;
    TViewAttributes &fSettings;
};

/**
 * Shows the styles dialog modally over `owner` for the program's settings; the caller refills
 * its style box and repaints afterwards.
 */
void showStylesForm(QWidget *owner);
