#pragma once

#include "model/uCsvExport.h"

#include <QDialog>
#include <QHash>
#include <QSqlRecord>
#include <QStringList>

#include <array>
#include <memory>

class QListWidget;
class QTabWidget;
class TPedigreeDataModule;
class TSymbol;
class TUserDatabase;

namespace Ui {
class TcsvOutputForm;
}

/**
 * Lets the user choose which data of a family's individuals go into a comma-separated file and
 * builds its lines: the standard fields of the pedigree database, the diseases of the disease key
 * with their diagnosis details, the tests with their result details and the fields of the user
 * database's tables of individuals. The choices are kept in the settings, so the form reopens
 * with the last selection.
 */
class TcsvOutputForm : public QDialog, public ICsvOutputForm
{
    Q_OBJECT
public:
    /** `module` lists the tests, `userDB` the user tables; either may be null (none listed). */
    TcsvOutputForm(TPedigreeDataModule *module, TUserDatabase *userDB, QWidget *parent = nullptr);
    ~TcsvOutputForm() override;

    bool Execute(QStringList &output, TPedigree &pedigree) override;

    /** Fills every list from the databases and checks the stored choices. */
    void FormShow();

    void ClearAllBtnClick();
    void SelectAllBtnClick();
    void PedClearBitBtnClick();
    void PedSelAllBitBtnClick();

    QListWidget *FieldCheckListBox() const;
    QTabWidget *additionalPgCtl() const;
    QListWidget *ResultsFieldsCheckbox() const;
    QListWidget *ManifestationsFieldsCheckbox() const;
    /** The check list of user tab `tab`; null past the tabs. */
    QListWidget *checkList(int tab) const;
    int tabCount() const { return nTabs; }
    int testCount() const { return nTests; }
    int diseaseCount() const { return nDiseases; }

    // The key layout of the stored choices.
    static constexpr int kStandardFields = 25;
    static constexpr int kFirstDiseaseKey = 65;
    static constexpr int kMaxDiseases = 64;
    static constexpr int kFirstTestKey = 129;
    static constexpr int kMaxTests = 95;
    static constexpr int kFirstResultKey = 224;
    static constexpr int kResultFields = 4;
    static constexpr int kFirstManifestationKey = 240;
    static constexpr int kManifestationFields = 8;
    static constexpr int kMaxTabs = 12;
    static constexpr int kFieldsPerTab = 100;

    /**
     * A value as a column: unchanged when it holds no comma, quotation mark, CR or LF; otherwise
     * between quotation marks with its own quotation marks doubled.
     */
    static QString csvColumn(const QString &value);

private:
    void storeChoices();
    QString headerLine() const;
    /** Each tab's rows of the family, by "AccessionNo"; one read per export. */
    void readUserRows(int pedigreeID);
    QString individualLine(const TSymbol &symbol, int index) const;
    bool checked(const QListWidget *list, int row) const;

    std::unique_ptr<Ui::TcsvOutputForm> fUi;
    TPedigreeDataModule *fModule;
    TUserDatabase *fUserDB;
    QStringList fTableList;
    QStringList fUserTableNames;
    int nTabs = 0;
    int nTests = 0;
    int nDiseases = 0;
    TPedigree *basePedigree = nullptr;
    std::array<QListWidget *, kMaxTabs> checkLists{};
    /** Per tab, the family's rows by accession number. */
    std::array<QHash<int, QSqlRecord>, kMaxTabs> userRows;
};
