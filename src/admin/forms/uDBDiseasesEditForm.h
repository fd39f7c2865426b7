#pragma once

#include "admin/uDiseaseCodes.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TDBDiseasesEditForm;
}
class QMenu;
class QTreeWidgetItem;
class TDataConnection;

/**
 * The diseases (manifestations) of the pedigree database: renamed, their codes edited or filled
 * from a code file, and synonyms merged into one disease.
 */
class TDBDiseasesEditForm : public QDialog
{
    Q_OBJECT
public:
    /** The kinds of code, in the order of the code menu; each but noKind writes one column. */
    enum class CodeKinds {
        OMIMCodeKind,
        ICD10CodeKind,
        SNOMEDCodeKind,
        OtherCodeKind,
        SystemCodeKind,
        noKind
    };

    /** On the pedigree database's connection (the open library's when null). */
    explicit TDBDiseasesEditForm(QWidget *parent = nullptr, TDataConnection *connection = nullptr);
    ~TDBDiseasesEditForm() override;

    /** Shows the form modally and closes the code file afterwards. */
    int editDiseases();

    /** Empties the boxes, forgets the code kind and lists the diseases. */
    void FormShow();
    /** The selected disease's name goes into the name box. */
    void DiseasesLBClick();
    /** The selected disease joins the synonyms, unless one of its name is there. */
    void LoadBtnClick();
    /** The selected synonym leaves the list. */
    void DeleteBtnClick();
    /** Every synonym but the selected one is merged into the selected one. */
    void CoalesceBtnClick();
    /** The selected disease takes the name in the box. */
    void EditTextBtnClick();
    /** The selected disease's name and codes, edited in the codes dialog. */
    void EditCodesBtnClick();
    /** Codes of a kind from a code file: for the selected disease, or every one without. */
    void addCodes(CodeKinds kind);
    /** The first disease whose name holds the search text. */
    void SearchActionExecute();
    /** The next such disease after the selected one. */
    void NextActionExecute();
    /** Closes the code file. */
    void addco();

    CodeKinds currentCodeKind = CodeKinds::noKind;
    QString codeHeader;
    QString nameHeader;
    QString extension;
    bool firstClicked = false;

    /** The code file open for currentCodeKind. */
    const diseasecodes::TCodeFile &codeFile() const { return fCodeFile; }
    /** The menu of the code kinds ("Add codes" and the list's pop-up menu). */
    QMenu *codesMenu() const { return fCodesMenu; }

private:
    void loadDiseases();
    void updateActions();
    /** The code search for one disease; its code stored on OK. */
    void searchCode(QTreeWidgetItem *item, CodeKinds kind);
    void storeCode(QTreeWidgetItem *item, CodeKinds kind, const QString &code);
    /** Finds from the row given; false when nothing matched. */
    bool findFrom(int row);
    void reportErrors();

    std::unique_ptr<Ui::TDBDiseasesEditForm> fUi;
    TDataConnection *fConnection;
    diseasecodes::TCodeFile fCodeFile;
    QMenu *fCodesMenu = nullptr;
};

/** Opens the editor of the pedigree database's diseases modally. */
void editDatabaseDiseases(QWidget *owner);
