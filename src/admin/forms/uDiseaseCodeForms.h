#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace Ui {
class TSelectStringListForm;
class TSelectCodeFieldsForm;
class TSearchDiseaseCodeForm;
class TEditDiseaseCodesForm;
} // namespace Ui
namespace diseasecodes {
class TCodeFile;
struct TCodeFileQuestions;
} // namespace diseasecodes

/** The choice of a spreadsheet's worksheet. */
class TSelectStringListForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSelectStringListForm(QWidget *parent = nullptr);
    ~TSelectStringListForm() override;

    /** Fills the choice with the worksheets (filled by the caller); the first is chosen. */
    void FormShow();

    QStringList worksheets;
    /** The worksheet chosen: the first on showing, the one chosen on OK; -1 after Cancel. */
    int idx = -1;

private:
    std::unique_ptr<Ui::TSelectStringListForm> fUi;
};

/** The choice of the code file's code column and disease-name column. */
class TSelectCodeFieldsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSelectCodeFieldsForm(QWidget *parent = nullptr);
    ~TSelectCodeFieldsForm() override;

    /** Lists the headers and shows the two current columns. */
    void FormShow();
    void CodeFieldBtnClick();
    void NameFieldBtnClick();
    /** Takes both columns; one that is not among the headers is reported and ends with Cancel. */
    void OKBtnClick();

    QStringList headers;
    /** The remembered columns on entry, the chosen ones on exit. */
    QString codeField;
    QString nameField;

private:
    std::unique_ptr<Ui::TSelectCodeFieldsForm> fUi;
};

/** The search of a code file for one manifestation's code. */
class TSearchDiseaseCodeForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSearchDiseaseCodeForm(const diseasecodes::TCodeFile &codes,
                                    QWidget *parent = nullptr);
    ~TSearchDiseaseCodeForm() override;

    /** Lists every row of the code file: the name, "{", the code, "}". */
    void FormShow();
    /** From three characters on, lists the rows whose name holds the text. */
    void SearchEditChange();
    /** The code of the first row of the chosen entry's name, or empty with nothing chosen. */
    void CloseBtnClick();

    /** The manifestation's name, shown above the search. */
    QString SearchTxt;
    /** The code chosen. */
    QString Code_;

private:
    void fillList(const QList<int> *rows);

    std::unique_ptr<Ui::TSearchDiseaseCodeForm> fUi;
    const diseasecodes::TCodeFile &fCodes;
};

/** The editing of one manifestation's name and five codes. */
class TEditDiseaseCodesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditDiseaseCodesForm(QWidget *parent = nullptr);
    ~TEditDiseaseCodesForm() override;

    /** Shows the six values and clears the change flags. */
    void FormShow();
    /** Takes the six boxes back into `items` and ends with OK. */
    void OKBtnClick();

    /** The name and the five codes, as the editor's list item holds them. */
    std::array<QString, 6> items;
    bool OMIMChanged = false;
    bool ICD10Changed = false;
    bool SNOMEDChanged = false;
    bool OtherCodeChanged = false;
    bool OtherCodeSystemNameChanged = false;

private:
    std::unique_ptr<Ui::TEditDiseaseCodesForm> fUi;
};

/** The questions of opening a code file, put through these dialogs. */
diseasecodes::TCodeFileQuestions codeFileQuestions(QWidget *owner);
