/*
 * Holds four small dialogs around disease codes: choosing a worksheet, choosing the code and name
 * columns, searching a code file, and editing the codes of one disease. They share one pattern:
 * the caller sets the public members, calls FormShow to copy them into the widgets, runs the
 * dialog, and reads the members back if it was accepted. At the end, codeFileQuestions wraps the
 * first two dialogs as callbacks, so that the code that opens a file can ask the user without
 * knowing the forms.
 */
#include "admin/forms/uDiseaseCodeForms.h"

#include "admin/uDiseaseCodes.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uEditDiseaseCodesForm.h"
#include "ui_uSearchDiseaseCodeForm.h"
#include "ui_uSelectCodeFieldsForm.h"
#include "ui_uSelectStringListForm.h"

namespace {

constexpr int kSearchHelpContext = 950;
constexpr int kCodesHelpContext = 935;
/** The search filters from this many characters on. */
constexpr int kSearchFrom = 3;

} // namespace

// ---- worksheet choice ----

TSelectStringListForm::TSelectStringListForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TSelectStringListForm>())
{
    fUi->setupUi(this);
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] {
        idx = fUi->WorksheetsCB->currentIndex();
        accept();
    });
    // Escape rejects the dialog without passing through here and leaves `idx` as it was, so
    // codeFileQuestions looks at the dialog's result before it uses `idx`.
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] {
        idx = -1;
        reject();
    });
}

TSelectStringListForm::~TSelectStringListForm() = default;

void TSelectStringListForm::FormShow()
{
    fUi->WorksheetsCB->clear();
    fUi->WorksheetsCB->addItems(worksheets);
    // The first worksheet is preselected, so OK without a choice gives 0; an empty list gives -1.
    fUi->WorksheetsCB->setCurrentIndex(worksheets.isEmpty() ? -1 : 0);
    idx = fUi->WorksheetsCB->currentIndex();
}

// ---- column choice ----

TSelectCodeFieldsForm::TSelectCodeFieldsForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TSelectCodeFieldsForm>())
{
    fUi->setupUi(this);
    connect(
        fUi->CodeFieldBtn, &QPushButton::clicked, this, &TSelectCodeFieldsForm::CodeFieldBtnClick);
    connect(
        fUi->NameFieldBtn, &QPushButton::clicked, this, &TSelectCodeFieldsForm::NameFieldBtnClick);
    connect(fUi->OKBtn, &QPushButton::clicked, this, &TSelectCodeFieldsForm::OKBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kSearchHelpContext); });
}

TSelectCodeFieldsForm::~TSelectCodeFieldsForm() = default;

void TSelectCodeFieldsForm::FormShow()
{
    fUi->HeadersLB->clear();
    fUi->HeadersLB->addItems(headers);
    // The labels hold the choice while the dialog is open. They start with the caller's proposal,
    // which need not be among the headers.
    fUi->CodeFieldLabel->setText(codeField);
    fUi->NameFieldLabel->setText(nameField);
}

void TSelectCodeFieldsForm::CodeFieldBtnClick()
{
    // With no current header the label keeps its text.
    if (const QListWidgetItem *item = fUi->HeadersLB->currentItem())
        fUi->CodeFieldLabel->setText(item->text());
}

void TSelectCodeFieldsForm::NameFieldBtnClick()
{
    if (const QListWidgetItem *item = fUi->HeadersLB->currentItem())
        fUi->NameFieldLabel->setText(item->text());
}

void TSelectCodeFieldsForm::OKBtnClick()
{
    codeField = fUi->CodeFieldLabel->text();
    nameField = fUi->NameFieldLabel->text();
    // Both names must match a header exactly, including case. On a mismatch the dialog closes as
    // rejected; the members have been overwritten by then, but codeFileQuestions copies them only
    // after an accepted result.
    if (!headers.contains(codeField) || !headers.contains(nameField)) {
        showMessageDialog(QStringLiteral("Selecting code fields"),
                          codeField + QStringLiteral(" or ") + nameField
                              + QStringLiteral(" do not exist in this file."),
                          QStringLiteral("Please start again and check the fields"),
                          cbOK,
                          0,
                          tiInformation);
        reject();
        return;
    }
    accept();
}

// ---- code search ----

TSearchDiseaseCodeForm::TSearchDiseaseCodeForm(const diseasecodes::TCodeFile &codes,
                                               QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TSearchDiseaseCodeForm>())
    , fCodes(codes)
{
    fUi->setupUi(this);
    connect(
        fUi->SearchEdit, &QLineEdit::textEdited, this, &TSearchDiseaseCodeForm::SearchEditChange);
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &TSearchDiseaseCodeForm::CloseBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kSearchHelpContext); });
}

TSearchDiseaseCodeForm::~TSearchDiseaseCodeForm() = default;

// A null `rows` lists the whole code file, while an empty list of rows shows nothing; the pointer
// keeps "no filter" apart from "no match".
void TSearchDiseaseCodeForm::fillList(const QList<int> *rows)
{
    QStringList entries;
    const int count = rows ? int(rows->size()) : fCodes.rowCount();
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int row = rows ? rows->at(i) : i;
        // The entry reads name{code}, such as "Gout{123}". CloseBtnClick takes the name back out
        // of this text, so the two have to change together.
        entries << fCodes.name(row) + QLatin1Char('{') + fCodes.code(row) + QLatin1Char('}');
    }
    // Painting is held back while the entries are exchanged, as there may be one for each row of
    // the file.
    fUi->CodesLB->setUpdatesEnabled(false);
    fUi->CodesLB->clear();
    fUi->CodesLB->addItems(entries);
    fUi->CodesLB->setUpdatesEnabled(true);
}

void TSearchDiseaseCodeForm::FormShow()
{
    fUi->NameLabel->setText(SearchTxt);
    Code_.clear();
    fillList(nullptr);
}

void TSearchDiseaseCodeForm::SearchEditChange()
{
    const QString text = fUi->SearchEdit->text();
    // Shorter text leaves the list as it is: going back from "abc" to "ab" still shows the matches
    // for "abc".
    if (text.size() < kSearchFrom)
        return;
    const QList<int> rows = fCodes.rowsContaining(text);
    fillList(&rows);
}

void TSearchDiseaseCodeForm::CloseBtnClick()
{
    // Accepting with no current entry therefore returns an empty code.
    Code_.clear();
    if (const QListWidgetItem *item = fUi->CodesLB->currentItem()) {
        const QString entry = item->text();
        // The name is what stands before the first brace: in "Gout{123}" the brace is at 4, so
        // "Gout" is looked up. The code comes from the file by that name and not from the braces;
        // a name without a code gives an empty string.
        const qsizetype brace = entry.indexOf(QLatin1Char('{'));
        Code_ = fCodes.codeFor(brace < 0 ? entry : entry.left(brace)).value_or(QString());
    }
    accept();
}

// ---- codes of one manifestation ----

TEditDiseaseCodesForm::TEditDiseaseCodesForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TEditDiseaseCodesForm>())
{
    fUi->setupUi(this);
    // textEdited fires for typing but not for setText, so filling the boxes in FormShow raises no
    // flag. The captured reference is to a member of this form, which is also the receiver of the
    // connection, so it stays valid as long as the slot can run.
    const auto flag = [this](QLineEdit *box, bool &changed) {
        connect(box, &QLineEdit::textEdited, this, [&changed] { changed = true; });
    };
    flag(fUi->OMIMEdit, OMIMChanged);
    flag(fUi->ICD10Edit, ICD10Changed);
    flag(fUi->SNOMEDEdit, SNOMEDChanged);
    flag(fUi->OtherCodeEdit, OtherCodeChanged);
    flag(fUi->OtherSystemEdit, OtherCodeSystemNameChanged);
    connect(fUi->OKBtn, &QPushButton::clicked, this, &TEditDiseaseCodesForm::OKBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kCodesHelpContext); });
}

TEditDiseaseCodesForm::~TEditDiseaseCodesForm() = default;

void TEditDiseaseCodesForm::FormShow()
{
    // The name and then the five codes, in the order of `items`. OKBtnClick reads the boxes in
    // this same order, and the disease list uses it for its columns.
    const std::array<QLineEdit *, 6> boxes = {fUi->NameEdit,
                                              fUi->OMIMEdit,
                                              fUi->ICD10Edit,
                                              fUi->SNOMEDEdit,
                                              fUi->OtherCodeEdit,
                                              fUi->OtherSystemEdit};
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(items[i]);
    // A form shown a second time starts again with nothing marked as edited.
    OMIMChanged = ICD10Changed = SNOMEDChanged = OtherCodeChanged = OtherCodeSystemNameChanged =
        false;
}

void TEditDiseaseCodesForm::OKBtnClick()
{
    // The texts are taken over whether edited or not; the flags tell the caller which codes to
    // store. After a cancel `items` keeps the values it was given.
    items = {fUi->NameEdit->text(),
             fUi->OMIMEdit->text(),
             fUi->ICD10Edit->text(),
             fUi->SNOMEDEdit->text(),
             fUi->OtherCodeEdit->text(),
             fUi->OtherSystemEdit->text()};
    accept();
}

// ---- the questions of opening a code file ----

diseasecodes::TCodeFileQuestions codeFileQuestions(QWidget *owner)
{
    diseasecodes::TCodeFileQuestions questions;
    questions.chooseFile = [] { return diseasecodes::chooseCodeFileName(); };
    // The callbacks keep only the pointer to the owner, so the owner has to outlive the questions.
    questions.chooseWorksheet = [owner](const QStringList &worksheets) {
        TSelectStringListForm form(owner);
        form.worksheets = worksheets;
        form.FormShow();
        // A cancelled choice is reported as -1, the same value an empty worksheet list gives.
        if (presenter().execModal(form) != mrOk)
            return -1;
        return form.idx;
    };
    questions.chooseColumns =
        [owner](const QStringList &headers, QString &codeField, QString &nameField) {
            TSelectCodeFieldsForm form(owner);
            form.headers = headers;
            form.codeField = codeField;
            form.nameField = nameField;
            form.FormShow();
            if (presenter().execModal(form) != mrOk)
                return false;
            // Copied back only after OK, so a cancel leaves the caller's two names untouched.
            codeField = form.codeField;
            nameField = form.nameField;
            return true;
        };
    return questions;
}
