#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

namespace Ui {
class TDiseaseListSelectForm;
}

/**
 * Picks one disease-list file of the common data folder. The caller sets `diseaseListName` (the
 * current choice) before showing and reads it afterwards; closing with OK or Cancel alike sets it
 * from the box, so callers act on it only after OK. A typed name that matches no file comes back
 * as typed.
 */
class TDiseaseListSelectForm : public QDialog
{
    Q_OBJECT
public:
    /** Lists the ".dsl" files of `folder`; without one, of the logged-on user's common data folder.
     */
    explicit TDiseaseListSelectForm(QWidget *parent = nullptr, const QString &folder = QString());
    ~TDiseaseListSelectForm() override;

    QString diseaseListName;

    /** Puts `diseaseListName` into the box. */
    void FormShow();
    /** Takes the box's text into `diseaseListName`. */
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TDiseaseListSelectForm> fUi;
};

/**
 * Shows the chooser with the current list name. The chosen name after OK; nothing after Cancel,
 * and nothing for a name that is no bare file name of the folder, which the user is told is not
 * available (such a name could reach outside the common data folder).
 */
std::optional<QString> chooseDiseaseList(const QString &current, QWidget *parent = nullptr);
