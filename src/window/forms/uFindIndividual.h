#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPedigree;

namespace Ui {
class TFindIndividualForm;
}

/**
 * Shows the individuals of a family as a two-level tree sorted by surname, first name, date of
 * birth or individual id, and gives back the one the user picks. The sort type is shared with
 * the match-generations form through the setting DefFindIndType.
 */
class TFindIndividualForm : public QDialog
{
    Q_OBJECT
public:
    /** The sort types, in the order of the radio group. */
    enum eFindIndType : int { fiSurnames, fiFirstNames, fiDatesOfBirth, fiIndividualID };

    explicit TFindIndividualForm(QWidget *parent = nullptr);
    ~TFindIndividualForm() override;

    /** Stores the family (not owned) and fills the tree sorted by surname. */
    void setPedigree(TPedigree *pedigree);
    /** The radio group takes DefFindIndType, nothing is picked yet, and the tree is filled so. */
    virtual void FormShow();

    /** The individual picked with Select; -1 until then. */
    int selectedIndex = -1;

    QTreeWidget *IndsTV() const;
    QPushButton *SelectBtn() const;
    /** Radio-group ids are the sort types. */
    QButtonGroup *SelectionRG() const;

    /**
     * Fills a tree from the family's individuals (not deleted, not adopted into it) sorted by
     * type; `entries` receives the sorted entry texts. Each run of entries with the same group
     * key (surname, first name, year of birth, first two characters of the id) becomes one
     * top-level node carrying the first entry's text, with the others as its children.
     */
    static void fillTree(QTreeWidget &tree, QStringList &entries, TPedigree *pedigree, int type);
    /** The individual's index a node names: the number between its "{" and its last character. */
    static int indexOfNode(const QTreeWidgetItem *node);

protected:
    int sortType() const;
    /** The user picked another sort type: it is kept for next time and the trees refilled. */
    virtual void sortTypeChanged(int type);
    virtual void SelectBtnClick();
    QHBoxLayout *treesLayout() const;
    QGroupBox *selectionBox() const;

    QStringList sl;
    TPedigree *basePedigree = nullptr;
    int fHelpContext = 100;

private:
    void selectSortType(int type);

    std::unique_ptr<Ui::TFindIndividualForm> fUi;
    QButtonGroup *fSelectionGroup = nullptr;
};
