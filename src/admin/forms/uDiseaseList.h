#pragma once

#include "admin/uDiseaseListFile.h"

#include <QDialog>
#include <QString>
#include <QTreeWidget>

#include <memory>

namespace Ui {
class TDiseaseListForm;
}

/**
 * Fills a tree widget with a disease list, every widget item knowing its list item (see
 * `diseaseListItem`). The individual data form's tree and the editor's show lists this way.
 */
void fillDiseaseTree(QTreeWidget &tree, const TDiseaseList &list);
/** The list item a widget item filled by `fillDiseaseTree` shows; null for none. */
TDiseaseListItem *diseaseListItem(const QTreeWidgetItem *item);

/**
 * A disease-list file shown in a tree of texts, for choosing diseases from it. A file that
 * cannot be read is told ("Unable to open the diagnosis file.") and leaves the tree as it was.
 */
bool loadDiseaseTreeFile(QTreeWidget &tree, const QString &fileName);
/** The common data folder the disease lists lie in, ending with "/". */
QString diseaseListFolder();
/**
 * The logged-on user's disease list loaded into the tree: the fallback list when the user's is
 * missing, which then becomes the user's (`findUserDiseaseList`) unless a check-point holds the
 * pedigree connection; a name that is no plain file name is told. The file loaded; empty when
 * none was.
 */
QString loadUserDiseaseTree(QTreeWidget &tree);
/** The texts of every item of the tree, whole tree in pre-order, containing `text` in any case. */
QStringList diseaseTreeMatches(QTreeWidget &tree, const QString &text);

/**
 * The editor's tree: drags start and end in the tree itself, and a drop moves nothing by
 * itself but is handed to the owner as the item and place it fell on.
 */
class TDiseaseListTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TDiseaseListTree(QWidget *parent = nullptr);

    /** The list item of the current item; null without one. */
    TDiseaseListItem *selectedListItem() const;
    /** Makes the widget item of the list item current and selected (nothing for null). */
    void selectListItem(const TDiseaseListItem *item);

Q_SIGNALS:
    /** The current item was dropped on `target` (null on empty space) at that place. */
    void listItemDropped(TDiseaseListItem *target, TDiseaseList::eDropPlace place);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    /** Whether the drag started in this tree; a drag from elsewhere is refused. */
    bool fromItself(QDropEvent *event);
    static void acceptAsCopy(QDropEvent *event);
};

/**
 * The administrator's editor of the disease lists of the common data folder. It edits one list
 * at a time; nothing reaches a file without Save, a Yes to the question before New and Copy, or
 * a copy. The caller sets `DefaultDSL` before showing and stores it when `DSLChanged` is set.
 */
class TDiseaseListForm : public QDialog
{
    Q_OBJECT
public:
    /** The lists of `folder`; without one, of the logged-on user's common data folder. */
    Q_INVOKABLE explicit TDiseaseListForm(QWidget *parent = nullptr,
                                          const QString &folder = QString());
    ~TDiseaseListForm() override;

    QString DefaultDSL;
    bool DSLChanged = false;

    // What is being edited.
    QString currentFilename;
    bool isNewList = false;
    bool fChangingItems = false;
    const TDiseaseList &diseaseList() const { return fList; }
    QString folder() const { return fFolder; }

    void FormShow();
    /** The user picked the list at `index` of the choice. */
    void DiseaseListCBSelectionChange(int index);
    void DiseaseListClick();
    void ItemEBChange(const QString &text);
    void NewBtnClick();
    void NewSubBtnClick();
    void DelItemBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    /** What dropping the selected item on `target` at `place` does. */
    void DiseaseListDragDrop(TDiseaseListItem *target, TDiseaseList::eDropPlace place);
    void btnSaveClick();
    void NewListBtnClick();
    void CopyListBtnClick();
    void MakeDefaultBtnClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /** Enter in the item box: the typed text stays the item's, and the tree takes the keys. */
    void ItemEBEnter();
    void loadList(const QString &name);
    void showTree(const TDiseaseListItem *selected);
    void setItemBoxText(const QString &text);
    /** Selects the item just added and waits in the empty item box for its text. */
    void startNewItem(const TDiseaseListItem *added);
    void setArrowsEnabled(bool enabled);
    bool saveTo(const QString &fileName);
    /** Asks to save before a new list; false when a wanted save failed and nothing may follow. */
    bool askToSave(const QString &title);
    QString askForNewName(const QString &title, const QString &instruction);
    void dropUnsavedNewList();
    void addToChoice(const QString &name);

    std::unique_ptr<Ui::TDiseaseListForm> fUi;
    QString fFolder;
    TDiseaseList fList;
    QString fNewListName;
};

/**
 * What opening the library does for the disease lists: puts the fallback list into the common
 * data folder when it is missing, and makes the editor known by its type name
 * ("TDiseaseListForm*") so that a host can open it without the administration form.
 */
void prepareDiseaseLists();
