#pragma once

#include "model/uHideMatchForms.h"
#include "window/forms/uFindIndividual.h"

class QTreeWidget;

/**
 * Shows the family on screen and the family being appended side by side, so that the user picks
 * one individual in each that stand in the same generation. Both trees are filled and sorted as
 * the find-individual form fills its one.
 */
class TMatchGenerations : public TFindIndividualForm
{
    Q_OBJECT
public:
    explicit TMatchGenerations(QWidget *parent = nullptr);

    /** Stores both families (not owned) and fills both trees sorted by surname. */
    void setPedigrees(TPedigree *oldPedigree, TPedigree *newPedigree);
    void FormShow() override;

    /** The individuals picked with Select; -1 until then. */
    int selectedBaseIndex = -1;
    int selectedAddedIndex = -1;

    QTreeWidget *NewIndsTV() const { return fNewIndsTV; }

protected:
    void sortTypeChanged(int type) override;
    void SelectBtnClick() override;

private:
    QStringList baseStringList;
    QStringList newStringList;
    TPedigree *addedPedigree = nullptr;
    QTreeWidget *fNewIndsTV = nullptr;
};

/** The match form the window puts in place: a fresh form, without owner, per call. */
class TWindowMatchGenerations final : public IMatchGenerationsForm
{
public:
    int showMatchGenerations(TPedigree &basePedigree,
                             TPedigree &addedPedigree,
                             int &selectedBaseIndex,
                             int &selectedAddedIndex) override;
};
