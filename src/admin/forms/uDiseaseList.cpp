/*
 * Shows disease lists as trees and lets the user edit them. In the editor the list fList is the
 * data and the tree only a picture of it: a tree item carries the address of its list item, and a
 * change of structure is made in fList and then shown by filling the whole tree again. Typed text
 * is the exception and goes into both at once. TDiseaseListTree never moves items itself but
 * signals a drop, which the form carries out on fList. Other forms can show a list through the
 * free functions, whose file loader stores no addresses. A new list exists only in the choice box,
 * marked by isNewList and fNewListName, until it is written.
 */
#include "admin/forms/uDiseaseList.h"

#include "admin/uUserDetails.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uFolders.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "ui_uDiseaseList.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMetaObject>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

// The role under which a tree item keeps the address of its list item; diseaseListItem reads it
// back.
constexpr int kListItemRole = Qt::UserRole + 1;
constexpr int kHelpContext = 35;
const QString kEditingTitle = QStringLiteral("Editing disease lists");

// Adds the items beneath `parent` depth first, so siblings keep the order of the list. A null
// `parentItem` puts them at the top level of the tree.
void addChildren(QTreeWidgetItem *parentItem, QTreeWidget &tree, const TDiseaseListItem &parent)
{
    for (const auto &child : parent.children) {
        auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(&tree);
        item->setText(0, child->text);
        // The address is kept as a plain number. The tree neither owns the list item nor learns of
        // its end, so it must be filled again once list items are removed or replaced.
        item->setData(0, kListItemRole, QVariant::fromValue(quintptr(child.get())));
        addChildren(item, tree, *child);
    }
}

void tellNoListChosen()
{
    showMessageDialog(kEditingTitle,
                      QStringLiteral("There is no disease list selected"),
                      QStringLiteral("Please select one from the drop-down list."),
                      cbOK,
                      0,
                      tiError);
}

} // namespace

// The list has to outlive the tree's contents, as the tree items point into it.
void fillDiseaseTree(QTreeWidget &tree, const TDiseaseList &list)
{
    tree.clear();
    addChildren(nullptr, tree, list.root());
}

// Gives null for no item, and also for an item without a stored address, such as those from
// addTextItems, because a missing value converts to 0.
TDiseaseListItem *diseaseListItem(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<TDiseaseListItem *>(
               item->data(0, kListItemRole).value<quintptr>())
                : nullptr;
}

namespace {

// The same walk as addChildren, but without addresses: the list read by loadDiseaseTreeFile is
// local to it, so the addresses would dangle after its return.
void addTextItems(QTreeWidget &tree, const TDiseaseListItem &parent, QTreeWidgetItem *into)
{
    for (const std::unique_ptr<TDiseaseListItem> &child : parent.children) {
        auto *item = into ? new QTreeWidgetItem(into) : new QTreeWidgetItem(&tree);
        item->setText(0, child->text);
        addTextItems(tree, *child, item);
    }
}

} // namespace

// The file is read in full before the tree is cleared, so a failure leaves the earlier contents on
// show and returns false after telling the user.
bool loadDiseaseTreeFile(QTreeWidget &tree, const QString &fileName)
{
    TDiseaseList list;
    if (!list.read(fileName)) {
        showMessageDialog(QStringLiteral("Individual data form"),
                          QStringLiteral("Loading individual data"),
                          QStringLiteral("Unable to open the diagnosis file. \n") + fileName
                              + QStringLiteral("\nThis is often due to a restart of Lineacor.\n"
                                               "Try restarting after a short pause. Sorry."),
                          cbOK,
                          0,
                          tiError);
        return false;
    }
    // Painting is held back while the items are added one by one, and must be turned on again
    // before returning.
    tree.setUpdatesEnabled(false);
    tree.clear();
    addTextItems(tree, list.root(), nullptr);
    tree.setUpdatesEnabled(true);
    return true;
}

// The result ends with a slash, so callers can append a bare file name. The folder from the user's
// details goes first; the common data folder serves when that is empty.
QString diseaseListFolder()
{
    const QString folder = UserDetails().CommonDataPathName();
    return folders::withSlash(folder.isEmpty() ? folders::commonDataFolder() : folder);
}

// Returns the file shown, or an empty string when no list was found or it could not be read; in
// the second case loadDiseaseTreeFile has already told the user.
QString loadUserDiseaseTree(QTreeWidget &tree)
{
    const QString folder = diseaseListFolder();
    TDiseaseListLocation found;
    // The user asked for no list here: while a check-point holds the pedigree connection, where
    // the user's choice cannot be stored, the fallback is shown without becoming the user's.
    const TPedigreeDataModule *module = PedigreeDataModule();
    // False only while a module exists and its check-point is open; with no module at all the
    // fallback may be adopted.
    const bool adoptFallback = !module || !module->PedigreeDBConnection.checkPointOpen();
    try {
        // If this throws, the assignment does not take place and `found` keeps its initial values,
        // so the handler has to supply the file name itself.
        found = findUserDiseaseList(UserDetails(), folder, adoptFallback);
    } catch (const TDatabaseError &) {
        // Only the fallback list's becoming the user's can fail, after the list was found: it is
        // the user's for this session and is shown all the same.
        found.fileName = folder + QString::fromUtf16(kFallbackDiseaseList);
    }
    // A bad name is only reported; loading goes on with the file that was found.
    if (found.badName)
        tellDiseaseListNotAvailable(UserDetails().diseaseList());
    if (found.fileName.isEmpty() || !loadDiseaseTreeFile(tree, found.fileName))
        return QString();
    return found.fileName;
}

// The texts come in tree order, collapsed items included, and equal texts are repeated. An empty
// search text matches every item.
QStringList diseaseTreeMatches(QTreeWidget &tree, const QString &text)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if ((*it)->text(0).contains(text, Qt::CaseInsensitive))
            texts << (*it)->text(0);
    return texts;
}

TDiseaseListTree::TDiseaseListTree(QWidget *parent)
    : QTreeWidget(parent)
{
    // With single selection the selected item is also the dragged one, which lets the form find it
    // without the drop signal naming it.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The owner moves the item in its list and fills the tree again; a move action would have
    // the view remove the dragged rows of the new tree afterwards.
    setDefaultDropAction(Qt::CopyAction);
}

// Goes by the selection and not by the current item, as an item can stay current after the
// selection has been cleared.
TDiseaseListItem *TDiseaseListTree::selectedListItem() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : diseaseListItem(selected.first());
}

// Finds the tree item by the stored address and not by its text, since several items may share a
// text. An item that is not in the tree leaves the selection as it was.
void TDiseaseListTree::selectListItem(const TDiseaseListItem *item)
{
    if (!item) {
        clearSelection();
        return;
    }
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (diseaseListItem(*it) == item) {
            setCurrentItem(*it);
            (*it)->setSelected(true);
            scrollToItem(*it);
            return;
        }
}

// An ignored event refuses the drag, so items from other widgets, which have no place in this
// list, cannot be dropped here.
bool TDiseaseListTree::fromItself(QDropEvent *event)
{
    if (event->source() == this)
        return true;
    event->ignore();
    return false;
}

void TDiseaseListTree::acceptAsCopy(QDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TDiseaseListTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (!fromItself(event))
        return;
    // The base handler runs first because it gives its own answer to the event; acceptAsCopy then
    // has the last word.
    QTreeWidget::dragEnterEvent(event);
    acceptAsCopy(event);
}

void TDiseaseListTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (!fromItself(event))
        return;
    // The base handler also updates the drop indicator, whose position dropEvent reads to tell
    // where the item goes.
    QTreeWidget::dragMoveEvent(event);
    acceptAsCopy(event);
}

// The base handler is deliberately not called: it would insert copies of the dragged rows into the
// tree without the list knowing of them.
void TDiseaseListTree::dropEvent(QDropEvent *event)
{
    if (!fromItself(event))
        return;
    // The list item is what the queued signal carries, not the tree item, which a refill would
    // delete. It is null when there is no item under the pointer.
    TDiseaseListItem *target = diseaseListItem(itemAt(event->position().toPoint()));
    // A drop below an item keeps this value, as its case sets no other; TDiseaseList::drop decides
    // what it means.
    TDiseaseList::eDropPlace place = TDiseaseList::dpElsewhere;
    switch (dropIndicatorPosition()) {
    case QAbstractItemView::OnItem:
        place = TDiseaseList::dpOnItem;
        break;
    case QAbstractItemView::AboveItem:
        place = TDiseaseList::dpAboveItem;
        break;
    case QAbstractItemView::OnViewport:
        place = TDiseaseList::dpEmptySpace;
        target = nullptr;
        break;
    case QAbstractItemView::BelowItem:
        break;
    }
    acceptAsCopy(event);
    // The tree is filled again from the list once the drag has finished with its items.
    QMetaObject::invokeMethod(
        this,
        [this, target, place] { Q_EMIT listItemDropped(target, place); },
        Qt::QueuedConnection);
}

TDiseaseListForm::TDiseaseListForm(QWidget *parent, const QString &folder)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , fUi(std::make_unique<Ui::TDiseaseListForm>())
{
    fUi->setupUi(this);
    fFolder = folder;
    // An empty `folder` falls back in the same order as diseaseListFolder. The slash added at the
    // end lets fFolder + name form a path.
    if (fFolder.isEmpty())
        fFolder = UserDetails().CommonDataPathName();
    if (fFolder.isEmpty())
        fFolder = folders::commonDataFolder();
    fFolder = folders::withSlash(fFolder);

    // QComboBox::activated comes only from the user's choice, so setting the index in code loads
    // nothing. Methods here rely on that when they add or remove entries.
    connect(fUi->DiseaseListCB,
            &QComboBox::activated,
            this,
            &TDiseaseListForm::DiseaseListCBSelectionChange);
    // The box follows the selection however it changes: a drag selects its item on the press
    // without a click, and a stale box would rename the item with another's text.
    connect(fUi->DiseaseList,
            &QTreeWidget::itemSelectionChanged,
            this,
            &TDiseaseListForm::DiseaseListClick);
    connect(fUi->DiseaseList,
            &TDiseaseListTree::listItemDropped,
            this,
            &TDiseaseListForm::DiseaseListDragDrop);
    // textChanged is raised by setText as well as by typing; fChangingItems tells the two apart.
    connect(fUi->ItemEB, &QLineEdit::textChanged, this, &TDiseaseListForm::ItemEBChange);
    // Enter would otherwise reach the dialog's default button and close the editor.
    fUi->ItemEB->installEventFilter(this);
    connect(fUi->NewBtn, &QPushButton::clicked, this, &TDiseaseListForm::NewBtnClick);
    connect(fUi->NewSubBtn, &QPushButton::clicked, this, &TDiseaseListForm::NewSubBtnClick);
    connect(fUi->DelItemBtn, &QPushButton::clicked, this, &TDiseaseListForm::DelItemBtnClick);
    connect(fUi->UpBtn, &QToolButton::clicked, this, &TDiseaseListForm::UpBtnClick);
    connect(fUi->DownBtn, &QToolButton::clicked, this, &TDiseaseListForm::DownBtnClick);
    connect(fUi->btnSave, &QPushButton::clicked, this, &TDiseaseListForm::btnSaveClick);
    connect(fUi->NewListBtn, &QPushButton::clicked, this, &TDiseaseListForm::NewListBtnClick);
    connect(fUi->CopyListBtn, &QPushButton::clicked, this, &TDiseaseListForm::CopyListBtnClick);
    connect(
        fUi->MakeDefaultBtn, &QPushButton::clicked, this, &TDiseaseListForm::MakeDefaultBtnClick);
    connect(fUi->OKBtn, &QPushButton::clicked, this, &TDiseaseListForm::OKBtnClick);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });

    // Sorted without regard to case, so "asthma" comes before "Cancer"; the first name is the list
    // opened at the start.
    QStringList names = diseaseListFiles(fFolder);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    fUi->DiseaseListCB->addItems(names);
    if (!names.isEmpty()) {
        fUi->DiseaseListCB->setCurrentIndex(0);
        loadList(names.first());
    }
}

// Defined here, where the Ui class is complete, because unique_ptr needs the full type to delete
// it.
TDiseaseListForm::~TDiseaseListForm() = default;

void TDiseaseListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs at showing and not in the constructor, so the label displays DefaultDSL as it stands then.
// DSLChanged starts false and turns true only through MakeDefaultBtnClick.
void TDiseaseListForm::FormShow()
{
    DSLChanged = false;
    fChangingItems = false;
    fUi->DefaultLabel->setText(QStringLiteral("Default .dsl = ") + DefaultDSL);
    setArrowsEnabled(false);
}

void TDiseaseListForm::loadList(const QString &name)
{
    currentFilename = fFolder + name;
    TDiseaseList read;
    if (!read.read(currentFilename))
        showMessageDialog(kEditingTitle,
                          QStringLiteral("Unable to open the disease list."),
                          currentFilename + QLatin1Char('\n') + read.errorString(),
                          cbOK,
                          0,
                          tiError);
    // The addresses in the tree belong to the items replaced here, so the tree must be filled
    // again straight after.
    fList = std::move(read);
    showTree(nullptr);
}

// Call this after each change to the structure of fList. `selected` must be an item still in the
// list, or null for no selection, which also disables the arrows. Selecting an item raises
// itemSelectionChanged, so DiseaseListClick puts its text in the box before this returns.
void TDiseaseListForm::showTree(const TDiseaseListItem *selected)
{
    fillDiseaseTree(*fUi->DiseaseList, fList);
    // Newly made tree items start collapsed, so the refilled tree would otherwise hide everything
    // below the top level.
    fUi->DiseaseList->expandAll();
    fUi->DiseaseList->selectListItem(selected);
    setArrowsEnabled(selected != nullptr);
}

void TDiseaseListForm::setItemBoxText(const QString &text)
{
    // Only a real change raises the box's change event that clears the flag again; setting the
    // same text must not leave the flag to swallow the user's next keystroke.
    if (fUi->ItemEB->text() == text)
        return;
    // Going from "Flu" to "Asthma", setText raises textChanged before it returns; ItemEBChange
    // sees the flag, clears it and leaves the list alone. Without the flag the text would be
    // written into the selected item.
    fChangingItems = true;
    fUi->ItemEB->setText(text);
}

void TDiseaseListForm::setArrowsEnabled(bool enabled)
{
    fUi->UpBtn->setEnabled(enabled);
    fUi->DownBtn->setEnabled(enabled);
}

void TDiseaseListForm::DiseaseListCBSelectionChange(int index)
{
    // The name is taken before dropUnsavedNewList removes an entry and is looked up again
    // afterwards, so nothing depends on the old position.
    const QString name = fUi->DiseaseListCB->itemText(index);
    // Picking the unsaved new list again keeps it: it has no file to load yet.
    if (isNewList && name == fNewListName)
        return;
    dropUnsavedNewList();
    fUi->DiseaseListCB->setCurrentIndex(fUi->DiseaseListCB->findText(name));
    loadList(name);
    isNewList = false;
    setItemBoxText(QString());
}

// An empty selection is passed over, which also covers the moment when showTree clears the tree.
// The box then keeps its text until a caller sets it.
void TDiseaseListForm::DiseaseListClick()
{
    TDiseaseListItem *selected = fUi->DiseaseList->selectedListItem();
    if (!selected)
        return;
    setItemBoxText(selected->text);
    setArrowsEnabled(true);
}

// Each keystroke goes into the list item and the tree item directly, without showTree, so the
// selection and the focus stay where they are. With nothing selected the typing changes no item.
void TDiseaseListForm::ItemEBChange(const QString &text)
{
    if (fChangingItems) {
        fChangingItems = false;
        return;
    }
    QTreeWidgetItem *current = fUi->DiseaseList->currentItem();
    TDiseaseListItem *selected = fUi->DiseaseList->selectedListItem();
    if (!selected || !current)
        return;
    selected->text = text;
    current->setText(0, text);
}

// Key_Return is the main key and Key_Enter the one on the keypad. Returning true ends the key
// press here; other events take the usual way.
bool TDiseaseListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fUi->ItemEB && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ItemEBEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ItemEBChange has normally stored the text already, so this copies it only where the two differ,
// then hands the focus to the tree.
void TDiseaseListForm::ItemEBEnter()
{
    TDiseaseListItem *selected = fUi->DiseaseList->selectedListItem();
    QTreeWidgetItem *current = fUi->DiseaseList->currentItem();
    if (selected && current && selected->text != fUi->ItemEB->text()) {
        selected->text = fUi->ItemEB->text();
        current->setText(0, selected->text);
    }
    fUi->DiseaseList->setFocus();
}

// Selects the added item, empties the box and gives it the focus, so the next keystrokes become
// the item's text. Until then the text is empty, and saveTo refuses to write such an item.
void TDiseaseListForm::startNewItem(const TDiseaseListItem *added)
{
    showTree(added);
    setItemBoxText(QString());
    fUi->ItemEB->setFocus();
}

void TDiseaseListForm::NewBtnClick()
{
    // Without a selection null is passed on and addSibling chooses the place, whereas a sub-item
    // needs a selected parent.
    startNewItem(fList.addSibling(fUi->DiseaseList->selectedListItem(), QString()));
}

void TDiseaseListForm::NewSubBtnClick()
{
    TDiseaseListItem *selected = fUi->DiseaseList->selectedListItem();
    if (!selected)
        return;
    startNewItem(fList.addFirstChild(*selected, QString()));
}

void TDiseaseListForm::DelItemBtnClick()
{
    TDiseaseListItem *selected = fUi->DiseaseList->selectedListItem();
    if (!selected)
        return;
    // `selected` must not be used after this call. The list names the item to select next, or
    // null, and the box follows it.
    TDiseaseListItem *next = fList.remove(*selected);
    showTree(next);
    setItemBoxText(next ? next->text : QString());
}

void TDiseaseListForm::UpBtnClick()
{
    if (TDiseaseListItem *selected = fUi->DiseaseList->selectedListItem()) {
        // The same address is selected again after the move, so moveUp has to keep the item object
        // and change only its place; moveDown and drop are relied on in the same way.
        fList.moveUp(*selected);
        showTree(selected);
    }
}

void TDiseaseListForm::DownBtnClick()
{
    if (TDiseaseListItem *selected = fUi->DiseaseList->selectedListItem()) {
        fList.moveDown(*selected);
        showTree(selected);
    }
}

// Runs from the event loop after the drag has ended. The dragged item is the selected one, and
// `target` may be null, as for a drop on empty space. When the list declines the move, the tree is
// left as it is.
void TDiseaseListForm::DiseaseListDragDrop(TDiseaseListItem *target, TDiseaseList::eDropPlace place)
{
    TDiseaseListItem *dragged = fUi->DiseaseList->selectedListItem();
    if (!dragged)
        return;
    if (fList.drop(*dragged, target, place))
        showTree(dragged);
}

// All items are checked before anything is written, so a blank one leaves the file untouched. The
// walk is in list order, so the first blank item from the top is selected for the user to correct.
// False means that nothing was saved and the user has been told.
bool TDiseaseListForm::saveTo(const QString &fileName)
{
    // A line that holds nothing after its indentation is no item when the file is read: the
    // item would vanish and the items beneath it would move under the one before it.
    for (TDiseaseListItem *item : fList.preOrder())
        if (TDiseaseList::isBlankName(item->text)) {
            showTree(item);
            showMessageDialog(kEditingTitle,
                              QStringLiteral("An item of the disease list has no text."),
                              QStringLiteral("Type its text or delete it, then save again."),
                              cbOK,
                              0,
                              tiError);
            return false;
        }
    if (fList.write(fileName))
        return true;
    showMessageDialog(kEditingTitle,
                      QStringLiteral("The disease list could not be saved."),
                      fList.errorString(),
                      cbOK,
                      0,
                      tiError);
    return false;
}

void TDiseaseListForm::btnSaveClick()
{
    // The name is empty until a list has been loaded or added to the choice.
    if (currentFilename.isEmpty()) {
        tellNoListChosen();
        return;
    }
    // Once written the new list is a file like any other and stays in the choice.
    if (saveTo(currentFilename))
        isNewList = false;
}

// Tells the caller whether it may go on: No gives true, and so does having no list open; only a
// failed save gives false.
bool TDiseaseListForm::askToSave(const QString &title)
{
    const int answer = showMessageDialog(title,
                                         QStringLiteral("Save the contents of the disease list?"),
                                         QString(),
                                         cbYes | cbNo,
                                         0,
                                         tiQuestion);
    if (answer != mrYes || currentFilename.isEmpty())
        return true;
    // A list the user wanted kept but that could not be written stays on screen.
    if (!saveTo(currentFilename))
        return false;
    isNewList = false;
    return true;
}

// Returns the file name with its extension, or an empty string when the user typed nothing or the
// name was refused. Callers must stop on an empty result, before they have changed anything.
QString TDiseaseListForm::askForNewName(const QString &title, const QString &instruction)
{
    const QString typed = inputDialog(title, instruction, QString());
    if (typed.isEmpty())
        return {};
    const QString name = typed + QString::fromUtf16(kDiseaseListExtension);
    // The name becomes a file of the common data folder: a folder in it would reach elsewhere.
    if (!isBareListName(name)) {
        showMessageDialog(kEditingTitle,
                          QStringLiteral("\"%1\" cannot name a disease list.").arg(typed),
                          QStringLiteral("Use a plain file name, without folders and not "
                                         "starting with a dot."),
                          cbOK,
                          0,
                          tiError);
        return {};
    }
    // Both places are checked because an unsaved new list stands in the choice but has no file
    // yet.
    if (QFileInfo::exists(fFolder + name) || fUi->DiseaseListCB->findText(name) >= 0) {
        showMessageDialog(kEditingTitle,
                          QStringLiteral("The disease list \"%1\" exists already.").arg(name),
                          QStringLiteral("Please choose another name."),
                          cbOK,
                          0,
                          tiError);
        return {};
    }
    return name;
}

// Removes only the entry in the choice; fList and currentFilename still belong to the dropped list
// until the caller replaces them. Does nothing when there is no unsaved list.
void TDiseaseListForm::dropUnsavedNewList()
{
    if (!isNewList)
        return;
    const int at = fUi->DiseaseListCB->findText(fNewListName);
    if (at >= 0)
        fUi->DiseaseListCB->removeItem(at);
    isNewList = false;
    fNewListName.clear();
}

// Makes the name current without loading anything, as an index set in code does not raise
// activated. fList keeps its items, which CopyListBtnClick needs.
void TDiseaseListForm::addToChoice(const QString &name)
{
    fUi->DiseaseListCB->addItem(name);
    fUi->DiseaseListCB->setCurrentIndex(fUi->DiseaseListCB->count() - 1);
    currentFilename = fFolder + name;
}

// Saving and naming come first, so giving up at either step leaves the present list and its entry
// in place. No file is made here; that waits for a save.
void TDiseaseListForm::NewListBtnClick()
{
    if (!askToSave(QStringLiteral("Creating new disease list")))
        return;
    const QString name = askForNewName(QStringLiteral("New disease list"),
                                       QStringLiteral("Please enter the name of the new list."));
    if (name.isEmpty())
        return;
    dropUnsavedNewList();
    addToChoice(name);
    fList.clear();
    showTree(nullptr);
    setItemBoxText(QString());
    // Set only now, since dropUnsavedNewList clears both marks and would otherwise remove the
    // entry just added.
    isNewList = true;
    fNewListName = name;
}

// The copy is fList itself written under another name: copying list A to B changes currentFilename
// from A to B and saves the same items there. Later edits and saves then go to B.
void TDiseaseListForm::CopyListBtnClick()
{
    if (!askToSave(QStringLiteral("Copying disease list")))
        return;
    const QString name = askForNewName(QStringLiteral("Copy disease list"),
                                       QStringLiteral("Please enter the name of the copy."));
    if (name.isEmpty())
        return;
    dropUnsavedNewList();
    addToChoice(name);
    // A copy that could not be written is no more than a new list: it leaves the choice
    // again unless it is saved.
    if (!saveTo(currentFilename)) {
        isNewList = true;
        fNewListName = name;
    }
}

// Only notes the choice in DefaultDSL and DSLChanged; nothing is stored here. The name is the bare
// entry of the choice, without its folder.
void TDiseaseListForm::MakeDefaultBtnClick()
{
    if (fUi->DiseaseListCB->currentIndex() < 0) {
        tellNoListChosen();
        return;
    }
    DefaultDSL = fUi->DiseaseListCB->currentText();
    DSLChanged = true;
    fUi->DefaultLabel->setText(QStringLiteral("Default .dsl = ") + DefaultDSL);
}

void TDiseaseListForm::OKBtnClick()
{
    accept();
}

void prepareDiseaseLists()
{
    ensureFallbackDiseaseList(UserDetails().CommonDataPathName());
    // Registration lets Qt find the pointer type by its name at run time, so this must run before
    // such a look-up.
    qRegisterMetaType<TDiseaseListForm *>();
}
