/*
 * Shows two families in two trees and gives back the index of one individual picked in each. The
 * base class supplies the first tree and the sort choice; the constructor adds the second tree
 * beside it. SelectBtnClick closes with mrOk when both trees have a current item, and
 * showMatchGenerations copies the indexes out on that result alone.
 */
#include "window/forms/uMatchGenerations.h"

#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kSelectionTitle = QStringLiteral("Selection pedigree");

} // namespace

TMatchGenerations::TMatchGenerations(QWidget *parent)
    : TFindIndividualForm(parent)
{
    setObjectName(QStringLiteral("TMatchGenerations"));
    setWindowTitle(QStringLiteral("Match generations"));
    selectionBox()->setTitle(QStringLiteral("Sort by ..."));
    fHelpContext = 1790;

    auto *column = new QVBoxLayout;
    auto *label = new QLabel(QStringLiteral("List of individuals in the appended family:"), this);
    fNewIndsTV = new QTreeWidget(this);
    fNewIndsTV->setObjectName(QStringLiteral("NewIndsTV"));
    fNewIndsTV->setHeaderHidden(true);
    label->setBuddy(fNewIndsTV);
    column->addWidget(label);
    column->addWidget(fNewIndsTV);
    treesLayout()->addLayout(column);
}

void TMatchGenerations::setPedigrees(TPedigree *oldPedigree, TPedigree *newPedigree)
{
    // This is the base class's field, so it is in place when FormShow calls the base's FormShow.
    basePedigree = oldPedigree;
    addedPedigree = newPedigree;
    fillTree(*IndsTV(), baseStringList, basePedigree, fiSurnames);
    fillTree(*fNewIndsTV, newStringList, addedPedigree, fiSurnames);
}

void TMatchGenerations::FormShow()
{
    TFindIndividualForm::FormShow();
    // Clears the picks of an earlier showing, so that closing without Select leaves -1 in both.
    selectedBaseIndex = -1;
    selectedAddedIndex = -1;
    fillTree(*IndsTV(), baseStringList, basePedigree, sortType());
    fillTree(*fNewIndsTV, newStringList, addedPedigree, sortType());
}

void TMatchGenerations::sortTypeChanged(int type)
{
    // The choice becomes the default sort type in the settings, and both trees follow it so that
    // they stay in the same order.
    settings().setDefFindIndType(type);
    fillTree(*IndsTV(), baseStringList, basePedigree, type);
    fillTree(*fNewIndsTV, newStringList, addedPedigree, type);
}

void TMatchGenerations::SelectBtnClick()
{
    const QTreeWidgetItem *baseNode = IndsTV()->currentItem();
    const QTreeWidgetItem *addedNode = fNewIndsTV->currentItem();
    if (!baseNode || !addedNode) {
        // With nothing picked in either tree, baseNode is null and the text names the original
        // pedigree; the added one is named once the first has a pick.
        showMessageDialog(kSelectionTitle,
                          baseNode ? QStringLiteral("No individual has been selected in the added "
                                                    "pedigree!")
                                   : QStringLiteral("No individual has been selected in the "
                                                    "original pedigree!"),
                          QString(),
                          cbOK,
                          0,
                          tiWarning);
        return;
    }
    selectedBaseIndex = indexOfNode(baseNode);
    selectedAddedIndex = indexOfNode(addedNode);
    done(mrOk);
}

int TWindowMatchGenerations::showMatchGenerations(TPedigree &basePedigree,
                                                  TPedigree &addedPedigree,
                                                  int &selectedBaseIndex,
                                                  int &selectedAddedIndex)
{
    TMatchGenerations form;
    form.setPedigrees(&basePedigree, &addedPedigree);
    form.FormShow();
    const int result = presenter().execModal(form);
    // After another result the caller's variables keep what they held, which need not be -1.
    if (result == mrOk) {
        selectedBaseIndex = form.selectedBaseIndex;
        selectedAddedIndex = form.selectedAddedIndex;
    }
    return result;
}
