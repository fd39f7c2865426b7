#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class TPedigreeCopyForm;
}

class QButtonGroup;
class QListWidget;
class TDataConnection;
class TPedigreeDataModule;

/** The pedigree numbers of the connection's database, in its order; a failure is reported. */
QStringList listPedigreeNumbers(TDataConnection &connection);

/**
 * Takes out of both lists every number they share, so that each offers only what the other
 * database lacks. Both lists are sorted in ordinal order first: the databases sort by their
 * collation, in which the walk would miss a shared number.
 */
void removeSharedPedigrees(QStringList &local, QStringList &external);

/**
 * The pedigree-copy dialog between the clinic's pair and the external pair of the data module
 * (`ExternalPedigreeConnection`, `externalUserConnection`): every family, or the ones checked,
 * copied to the external database, from it, or both ways. Only the families one side lacks are
 * listed.
 */
class TPedigreeCopyForm : public QDialog
{
    Q_OBJECT
public:
    /** The item of the choice that shows both lists. */
    static constexpr int kSelectFiles = 3;
    /** The heights with and without the lists. */
    static constexpr int kListsHeight = 700;
    static constexpr int kChoiceHeight = 224;

    /** Reads the numbers of both pedigree databases and lists those only one side has. */
    explicit TPedigreeCopyForm(TPedigreeDataModule &module, QWidget *parent = nullptr);
    ~TPedigreeCopyForm() override;

    /** The numbers the local database has and the external one lacks, in ordinal order. */
    QStringList LocalPedigrees;
    /** The numbers the external database has and the local one lacks, in ordinal order. */
    QStringList ExtPedigrees;

    /** How many families one side has and the other lacks. */
    int pedigreesToCopy() const { return int(LocalPedigrees.size() + ExtPedigrees.size()); }

    /** The form's height without the lists, then "Select the files to copy" chosen. */
    void FormShow();
    /** Heights by the choice, and the form centred vertically on its screen. */
    void CopyRGClick();
    /** Copies by the choice: all or the checked entries, to the external database, from it. */
    void CopyBtnClick();
    /** Help topic 1620. */
    void HelpBtnClick();

    /** The item chosen, -1 while none is. */
    int copyChoice() const;
    /** Chooses the item; a choice other than the current one counts as a click. */
    void setCopyChoice(int item);

    QListWidget *localLB = nullptr;
    QListWidget *extLB = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setFormHeight(int height);

    std::unique_ptr<Ui::TPedigreeCopyForm> fUi;
    TPedigreeDataModule &fModule;
    QButtonGroup *fChoice = nullptr;
};
