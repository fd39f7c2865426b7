#pragma once

#include "admin/forms/uUserAdministrationForm.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class TExtDiseaseList;
class TViewAttributes;

/**
 * "Quick diseases form": the ordered list of nine quick diseases of the settings, each with
 * whether its diagnosis age is asked, chosen from the user's disease-list tree or from the
 * external disease list. OK stores the rows in the settings; Cancel stores nothing.
 */
class TQDiseasesForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRows = 9;

    /**
     * `chooser` is the disease-list choice of "Other manifestation list"; `list` the external
     * disease list (by default the data module's).
     */
    TQDiseasesForm(TViewAttributes &settings,
                   adminforms::TDiseaseListChooser chooser,
                   QWidget *parent = nullptr);
    ~TQDiseasesForm() override;

    void setExtDiseaseList(TExtDiseaseList *list) { fExtList = list; }

    /** The showing: tree mode, an empty search box, the rows from the settings. */
    void FormShow();
    /** OK: each row's name and check box into the settings. */
    void CloseBtnClick();

    /**
     * Adds a name: nothing when a row holds it already or no row is free, else the first empty
     * row takes it with its box checked.
     */
    void addQuickDisease(const QString &name);
    /** The right arrow: the selected tree items while the tree shows, else the list's item. */
    void addSelected();
    /** The left arrow: the selected row goes, the rows below move up. */
    void DeleteBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    /** A drag from `source` dropped on the grid: the tree's selection or the list's item. */
    void dropFrom(QWidget *source);
    /** "Load external disease list" / "Load tree list". */
    void ReloadBtnClick();
    /** "Other manifestation list". */
    void ExternalListBtnClick();
    void DiseaseListEditChange(const QString &text);

    void useTreeList();
    void useExternalList();
    bool usingExternalList() const { return fUsingExternal; }
    QString listFileName() const { return fListFileName; }

    /** A row's name and check box (rows 1 to 9). */
    QString rowName(int row) const;
    bool rowAge(int row) const;
    void setRow(int row, const QString &name, bool age);

    // The controls, for the tests.
    QTableWidget *DiagnosisGrid = nullptr;
    QTreeWidget *DiseaseTree = nullptr;
    QListWidget *DiseaseList = nullptr;
    QLineEdit *DiseaseListEdit = nullptr;
    QPushButton *OtherListBtn = nullptr;
    QPushButton *ReloadBtn = nullptr;
    QLabel *NoteLabel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TExtDiseaseList *extList() const;
    bool extListAvailable() const;
    void fillFromExternalList();
    void showList();
    void addTexts(const QStringList &texts);
    QStringList treeSelection() const;
    int selectedRow() const;
    void swapRows(int a, int b);

    TViewAttributes &fSettings;
    adminforms::TDiseaseListChooser fChooser;
    TExtDiseaseList *fExtList = nullptr;
    QString fListFileName;
    bool fUsingExternal = false;
    bool fDiagnosisInitialised = false;
};

/** Shows the form over the settings, as the quick diseases key opens it; its modal result. */
int showQuickDiseases(TViewAttributes &settings,
                      adminforms::TDiseaseListChooser chooser,
                      QWidget *owner = nullptr);
