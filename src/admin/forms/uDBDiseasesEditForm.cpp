/*
 * Lists the diseases of the pedigree database with their five codes and changes them there:
 * renaming, editing codes, merging synonyms and filling in codes from a file. Each row carries its
 * database id, which the database calls use instead of the name. Renames and codes go to the
 * database first and reach the list only when stored, while a merge reads the whole list again. A
 * code file stays open between runs of addCodes together with the kind it was chosen for, and
 * addco closes it. Most handlers end in updateActions, which works out the state of the buttons.
 */
#include "admin/forms/uDBDiseasesEditForm.h"

#include "admin/forms/uAdministratorRight.h"
#include "admin/forms/uDiseaseCodeForms.h"
#include "database/uConnectionTransaction.h"
#include "database/uManifestationsEditing.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uDBDiseasesEditForm.h"

#include <QMenu>
#include <QShortcut>

#include <utility>
#include <vector>

namespace me = manifestationsediting;

namespace {

constexpr int kHelpContext = 930;
const QString kCodesTitle = QStringLiteral("Disease codes");

/** The disease list's columns: the name (with the id), then the five codes. */
constexpr int kIdRole = Qt::UserRole;

// The cast needs both enums to count the codes in the same order. `noKind` has no column, and
// addCodes turns it away before it can get here.
me::eCodeColumn columnOf(TDBDiseasesEditForm::CodeKinds kind)
{
    return me::eCodeColumn(int(kind));
}

/** The list column of a kind's code. */
int listColumn(TDBDiseasesEditForm::CodeKinds kind)
{
    // Column 0 holds the name, so the codes are shifted by one: OMIMCodeKind (0) is column 1 and
    // SystemCodeKind (4) is column 5.
    return int(kind) + 1;
}

int idOf(const QTreeWidgetItem *item)
{
    return item->data(0, kIdRole).toInt();
}

} // namespace

// The connection may still be null after the fallback, which is why the methods that reach the
// database test it first.
TDBDiseasesEditForm::TDBDiseasesEditForm(QWidget *parent, TDataConnection *connection)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TDBDiseasesEditForm>())
    , fConnection(connection ? connection : pedigreeDBConnection())
{
    fUi->setupUi(this);
    QTreeWidget *list = fUi->DiseasesLB;
    list->setColumnWidth(0, 256);
    for (int column = 1; column <= 4; ++column)
        list->setColumnWidth(column, 72);
    list->setColumnWidth(5, 144);

    fCodesMenu = new QMenu(this);
    const std::pair<const char *, CodeKinds> kinds[] = {{"OMIM", CodeKinds::OMIMCodeKind},
                                                        {"ICD10", CodeKinds::ICD10CodeKind},
                                                        {"SNOMED", CodeKinds::SNOMEDCodeKind},
                                                        {"Other", CodeKinds::OtherCodeKind},
                                                        {"System", CodeKinds::SystemCodeKind}};
    for (const auto &[text, kind] : kinds) {
        QAction *action = fCodesMenu->addAction(QString::fromLatin1(text));
        // A structured binding cannot be captured directly before C++20, hence the copy made in
        // the capture.
        connect(action, &QAction::triggered, this, [this, kind = kind] { addCodes(kind); });
    }
    fUi->AddCodesBtn->setMenu(fCodesMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &at) {
        // A scroll area reports the position in the coordinates of its viewport, so the viewport
        // does the mapping.
        fCodesMenu->popup(list->viewport()->mapToGlobal(at));
    });

    connect(list, &QTreeWidget::itemSelectionChanged, this, &TDBDiseasesEditForm::DiseasesLBClick);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &TDBDiseasesEditForm::LoadBtnClick);
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), list);
    // F10 works only while the list itself has the focus.
    f10->setContext(Qt::WidgetShortcut);
    connect(f10, &QShortcut::activated, this, &TDBDiseasesEditForm::LoadBtnClick);
    connect(fUi->LoadBtn, &QPushButton::clicked, this, &TDBDiseasesEditForm::LoadBtnClick);
    connect(fUi->DeleteBtn, &QPushButton::clicked, this, &TDBDiseasesEditForm::DeleteBtnClick);
    connect(fUi->CoalesceBtn, &QPushButton::clicked, this, &TDBDiseasesEditForm::CoalesceBtnClick);
    connect(fUi->EditTextBtn, &QPushButton::clicked, this, &TDBDiseasesEditForm::EditTextBtnClick);
    connect(
        fUi->EditCodesBtn, &QPushButton::clicked, this, &TDBDiseasesEditForm::EditCodesBtnClick);
    connect(fUi->SearchBtn, &QPushButton::clicked, this, &TDBDiseasesEditForm::SearchActionExecute);
    connect(fUi->NextBtn, &QPushButton::clicked, this, &TDBDiseasesEditForm::NextActionExecute);
    // New search text starts the search over, so Search is offered again instead of Next.
    // textEdited reports typing only; code that changes the box itself has to reset `firstClicked`
    // on its own, as findFrom does.
    connect(fUi->SearchEdit, &QLineEdit::textEdited, this, [this] {
        firstClicked = false;
        updateActions();
    });
    connect(fUi->NameEdit, &QLineEdit::textChanged, this, &TDBDiseasesEditForm::updateActions);
    connect(fUi->SynonymsLB,
            &QListWidget::itemSelectionChanged,
            this,
            &TDBDiseasesEditForm::updateActions);
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

TDBDiseasesEditForm::~TDBDiseasesEditForm()
{
    // Covers a form that was used without editDiseases. After editDiseases this closes the same
    // code file object a second time.
    addco();
}

int TDBDiseasesEditForm::editDiseases()
{
    // Fills the form before it appears; the constructor loads nothing.
    FormShow();
    const int result = presenter().execModal(*this);
    addco();
    return result;
}

void TDBDiseasesEditForm::FormShow()
{
    fUi->NameEdit->clear();
    fUi->SearchEdit->clear();
    firstClicked = false;
    fUi->EditCodesBtn->setEnabled(false);
    // With no kind remembered, the next addCodes asks for a code file even if one is still open.
    currentCodeKind = CodeKinds::noKind;
    loadDiseases();
    updateActions();
}

void TDBDiseasesEditForm::reportErrors()
{
    if (fConnection)
        showDBErrors(fConnection->connection());
}

void TDBDiseasesEditForm::loadDiseases()
{
    QTreeWidget *list = fUi->DiseasesLB;
    list->clear();
    if (!fConnection)
        return;
    const auto rows = me::readManifestations(*fConnection);
    // A failed read gives no rows object at all and leaves the list empty; a database without
    // diseases gives an empty one and no error.
    if (!rows) {
        reportErrors();
        return;
    }
    // The items are built outside the list and handed over in one call, so the view is not updated
    // for each row. The list owns them from then on.
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows->size()));
    for (const me::TManifestationRow &row : *rows) {
        QStringList texts{row.name};
        for (const QString &code : row.codes)
            texts << code;
        auto *item = new QTreeWidgetItem(texts);
        item->setData(0, kIdRole, row.id);
        items << item;
    }
    list->addTopLevelItems(items);
}

void TDBDiseasesEditForm::updateActions()
{
    // A list can have a current item that is not selected, so both are asked.
    const bool synonymChosen =
        fUi->SynonymsLB->currentItem() != nullptr && !fUi->SynonymsLB->selectedItems().isEmpty();
    fUi->CoalesceBtn->setEnabled(fUi->SynonymsLB->count() >= 2 && synonymChosen);
    fUi->EditTextBtn->setEnabled(!fUi->NameEdit->text().isEmpty()
                                 && fUi->DiseasesLB->currentItem() != nullptr);
    const bool searchText = !fUi->SearchEdit->text().isEmpty();
    // At most one of the two search buttons is enabled, and neither while the search box is empty.
    fUi->SearchBtn->setEnabled(searchText && !firstClicked);
    fUi->NextBtn->setEnabled(searchText && firstClicked);
}

void TDBDiseasesEditForm::DiseasesLBClick()
{
    const QTreeWidgetItem *item = fUi->DiseasesLB->currentItem();
    fUi->NameEdit->setText(item ? item->text(0) : QString());
    fUi->EditCodesBtn->setEnabled(item != nullptr);
    updateActions();
}

void TDBDiseasesEditForm::LoadBtnClick()
{
    const QTreeWidgetItem *item = fUi->DiseasesLB->currentItem();
    if (!item)
        return;
    const QString name = item->text(0);
    if (!fUi->SynonymsLB->findItems(name, Qt::MatchExactly).isEmpty())
        return;
    auto *synonym = new QListWidgetItem(name, fUi->SynonymsLB);
    // The id is kept with the synonym, so that merging needs no lookup by name.
    synonym->setData(kIdRole, idOf(item));
    updateActions();
}

void TDBDiseasesEditForm::DeleteBtnClick()
{
    // Deleting an item also takes it out of its list, and with no current item the delete of a
    // null pointer does nothing.
    delete fUi->SynonymsLB->currentItem();
    updateActions();
}

void TDBDiseasesEditForm::CoalesceBtnClick()
{
    QListWidget *synonyms = fUi->SynonymsLB;
    const QListWidgetItem *kept = synonyms->currentItem();
    if (!kept || synonyms->count() < 2 || !fConnection)
        return;
    // The selected synonym survives. With ids 4, 9 and 12 in the list and 9 selected, 4 and then
    // 12 are merged into 9.
    const int keptID = kept->data(kIdRole).toInt();
    // Each synonym is merged on its own: a failed one is reported, left as it was, and the
    // next follows.
    for (int i = 0; i < synonyms->count(); ++i) {
        const int otherID = synonyms->item(i)->data(kIdRole).toInt();
        if (otherID != keptID && !me::mergeSynonym(*fConnection, keptID, otherID))
            reportErrors();
    }
    // Read again from the database, because some merges may have worked and others not. The
    // synonyms are emptied in either case, so a failed one has to be loaded again for another try.
    loadDiseases();
    synonyms->clear();
    fUi->NameEdit->clear();
    updateActions();
}

void TDBDiseasesEditForm::EditTextBtnClick()
{
    QTreeWidgetItem *item = fUi->DiseasesLB->currentItem();
    const QString name = fUi->NameEdit->text();
    if (!item || name.isEmpty() || !fConnection)
        return;
    // The row takes the new name only once the database has it, so after an error the old name
    // stays in the list.
    if (me::renameManifestation(*fConnection, idOf(item), name))
        item->setText(0, name);
    else
        reportErrors();
}

void TDBDiseasesEditForm::EditCodesBtnClick()
{
    QTreeWidgetItem *item = fUi->DiseasesLB->currentItem();
    if (!item || !fConnection)
        return;
    TEditDiseaseCodesForm form(this);
    // Six texts: the name in column 0 and the five codes after it, the same order as the boxes of
    // the codes dialog.
    for (int column = 0; column < 6; ++column)
        form.items[std::size_t(column)] = item->text(column);
    form.FormShow();
    if (presenter().execModal(form) != mrOk)
        return;
    // The order must be that of the code columns, since the position in this array picks the
    // column below.
    const bool changed[me::kCodeColumns] = {form.OMIMChanged,
                                            form.ICD10Changed,
                                            form.SNOMEDChanged,
                                            form.OtherCodeChanged,
                                            form.OtherCodeSystemNameChanged};
    // An untouched code stays without a value, which keeps it apart from a code the user emptied:
    // that one is present as an empty string. If only ICD10 was edited, `codes[1]` takes
    // `items[2]` and the other four have no value.
    std::array<std::optional<QString>, me::kCodeColumns> codes;
    for (int i = 0; i < me::kCodeColumns; ++i)
        if (changed[i])
            codes[std::size_t(i)] = form.items[std::size_t(i) + 1];
    // The name goes along whether or not it was edited, as the dialog keeps no flag for it.
    if (!me::storeNameAndCodes(*fConnection, idOf(item), form.items[0], codes)) {
        reportErrors();
        return;
    }
    for (int column = 0; column < 6; ++column)
        item->setText(column, form.items[std::size_t(column)]);
}

void TDBDiseasesEditForm::storeCode(QTreeWidgetItem *item, CodeKinds kind, const QString &code)
{
    if (!fConnection)
        return;
    if (me::storeCode(*fConnection, idOf(item), columnOf(kind), code))
        item->setText(listColumn(kind), code);
    else
        reportErrors();
}

void TDBDiseasesEditForm::searchCode(QTreeWidgetItem *item, CodeKinds kind)
{
    // The search runs over the open code file, so addCodes must have opened one before this is
    // called.
    TSearchDiseaseCodeForm form(fCodeFile, this);
    form.SearchTxt = item->text(0);
    form.FormShow();
    if (presenter().execModal(form) != mrOk)
        return;
    storeCode(item, kind, form.Code_);
}

void TDBDiseasesEditForm::addCodes(CodeKinds kind)
{
    if (kind == CodeKinds::noKind)
        return;
    // Choosing the same kind again reuses the open file without asking; another kind asks for a
    // new one.
    if (kind != currentCodeKind || !fCodeFile.isOpen()) {
        // The file open so far stays until another one is open in its place.
        diseasecodes::TCodeFile chosen;
        if (!diseasecodes::openCodeFile(chosen, codeFileQuestions(this)))
            return;
        // The old file is closed before the new one is moved into its place. The kind and the
        // three texts below describe the open file and have to change together with it.
        addco();
        fCodeFile = std::move(chosen);
        currentCodeKind = kind;
        codeHeader = fCodeFile.codeHeader();
        nameHeader = fCodeFile.nameHeader();
        extension = fCodeFile.extension();
    }
    QTreeWidget *list = fUi->DiseasesLB;
    if (QTreeWidgetItem *selected = list->currentItem()) {
        // Yes handles this one disease and ends; any other answer goes on to the whole list.
        if (showMessageDialog(kCodesTitle,
                              QStringLiteral("Do you want to look just for a code for the "
                                             "selected disease?"),
                              QStringLiteral("Yes or no"),
                              cbYes | cbNo,
                              0,
                              tiQuestion)
            == mrYes) {
            searchCode(selected, kind);
            return;
        }
    }
    // Codes found are stored together, before each question and at the end.
    const int column = listColumn(kind);
    std::vector<std::pair<int, QString>> found;
    std::vector<QTreeWidgetItem *> foundItems;
    // `found` and `foundItems` run in parallel: entry i of one belongs to entry i of the other, so
    // they are filled and emptied together. They are emptied after an error too, so a batch that
    // failed is reported once and not sent again with the next.
    const auto storeFound = [&] {
        if (found.empty() || !fConnection)
            return;
        if (me::storeCodes(*fConnection, columnOf(kind), found)) {
            for (std::size_t i = 0; i < found.size(); ++i)
                foundItems[i]->setText(column, found[i].second);
        } else {
            reportErrors();
        }
        found.clear();
        foundItems.clear();
    };
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        // Rows that have a code of this kind are passed over, so nothing is overwritten and a run
        // that was cancelled can be taken up later where codes are still lacking.
        if (!item->text(column).isEmpty())
            continue;
        if (const std::optional<QString> code = fCodeFile.codeFor(item->text(0))) {
            found.emplace_back(idOf(item), *code);
            foundItems.push_back(item);
            continue;
        }
        // Writes the batch before the user is asked, so it does not depend on the answer. If A and
        // B are in the file and C is not, A and B are stored in one call and then the question
        // about C appears.
        storeFound();
        const int answer = showMessageDialog(kCodesTitle,
                                             QStringLiteral("Do you want to search for this item?"),
                                             QLatin1Char('"') + item->text(0)
                                                 + QStringLiteral("\" was not found in the list."),
                                             cbYes | cbNo | cbCancel,
                                             0,
                                             tiQuestion);
        // Yes searches by hand for this disease, No moves on to the next, and anything else ends
        // the run.
        if (answer == mrYes)
            searchCode(item, kind);
        else if (answer != mrNo)
            break;
    }
    storeFound();
}

// Searches the names from `row` to the end, ignoring case, and does not wrap round to the top.
// Without a match it empties the search box and resets `firstClicked`; callers run updateActions
// afterwards to bring the buttons in line.
bool TDBDiseasesEditForm::findFrom(int row)
{
    QTreeWidget *list = fUi->DiseasesLB;
    const QString text = fUi->SearchEdit->text();
    for (; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        if (item->text(0).contains(text, Qt::CaseInsensitive)) {
            // Making the row current also selects it, and the selection signal then puts its name
            // into the name box.
            list->setCurrentItem(item);
            list->scrollToItem(item);
            return true;
        }
    }
    showMessageDialog(QStringLiteral("Editing database disease record"),
                      QStringLiteral("The search string was not found"),
                      QString(),
                      cbOK,
                      0,
                      tiInformation);
    fUi->SearchEdit->clear();
    firstClicked = false;
    return false;
}

void TDBDiseasesEditForm::SearchActionExecute()
{
    if (fUi->SearchEdit->text().isEmpty())
        return;
    // Only a hit switches from Search to Next.
    if (findFrom(0))
        firstClicked = true;
    updateActions();
}

void TDBDiseasesEditForm::NextActionExecute()
{
    if (fUi->SearchEdit->text().isEmpty())
        return;
    QTreeWidget *list = fUi->DiseasesLB;
    QTreeWidgetItem *current = list->currentItem();
    // Starts one row below the current one: from row 4 the search begins at row 5, and with no
    // current row at 0. On the last row the start lies past the end, so the loop is skipped and
    // the message appears.
    findFrom(current ? list->indexOfTopLevelItem(current) + 1 : 0);
    updateActions();
}

void TDBDiseasesEditForm::addco()
{
    diseasecodes::closeCodeFile(fCodeFile);
}

void editDatabaseDiseases(QWidget *owner)
{
    // A true result means the editor is refused, and the form is not even built.
    if (refuseAndTellBesideCheckPoint(QStringLiteral("Edit database diseases")))
        return;
    TDBDiseasesEditForm form(owner);
    form.editDiseases();
}
