#pragma once

#include "foundation/forms/uFormPlacement.h"
#include "sources/uIndividualMatch.h"

#include <QDialog>

#include <memory>

class QLabel;
class QListWidget;
class TPedigree;
class TSymbol;

namespace Ui {
class TListIndsForm;
}

/**
 * Asks whether a record coming from an outside database is an individual already in the
 * family: the record above, and below it a check list of the family's individuals that have no
 * id of that database yet (the slot the caller names: RezuzDB, ExternalDB). OK takes the first
 * checked one; Cancel none.
 */
class TListIndsForm : public QDialog
{
    Q_OBJECT
public:
    /** Centred on `parent` (the main form, when there is one). */
    explicit TListIndsForm(TDBs matchedSlot, QWidget *parent = mainForm());
    ~TListIndsForm() override;

    /** Fills the record's label and the list from `pedigree` and `ind`; indPos becomes -1. */
    void FormShow();
    /**
     * indPos := the index of the first checked individual, and the form closes with OK; with
     * none checked the user is told to check one or cancel, and the form stays open.
     */
    void OKBtnClick();
    /** FormShow, then the form modally through the presenter; its modal result. */
    int execute();

    QLabel *IndLabel() const;
    QListWidget *NamesLB() const;

    /** The family listed and the incoming record (neither owned); set before showing. */
    TPedigree *pedigree = nullptr;
    TSymbol *ind = nullptr;
    /** The chosen individual's index; -1 for none. */
    int indPos = -1;

private:
    std::unique_ptr<Ui::TListIndsForm> fUi;
    TDBs fMatchedSlot;
};

/** The match form the sources' forms put in place: a fresh form over the main form per call. */
class TWindowListIndsForm final : public IListIndsForm
{
public:
    int showListInds(TPedigree &pedigree, TSymbol &ind, TDBs matchedSlot) override;
};
