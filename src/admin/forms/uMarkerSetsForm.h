#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TMarkerSetsForm;
}
class TPedigreeDBSource;

/**
 * The marker sets of one chromosome: a set is created, chosen, and markers are moved into it
 * and out of it with the two arrow buttons. Each list entry carries its marker's or set's id;
 * a set's members are found by the set's id, so same-named sets of two chromosomes stay apart.
 * The chromosome and the set chosen last are remembered (`ChromosomeOrSet`,
 * `DefMarkerSetName`). A user who may only read changes nothing.
 */
class TMarkerSetsForm : public QDialog
{
    Q_OBJECT
public:
    TMarkerSetsForm(QWidget *parent, TPedigreeDBSource *source);
    ~TMarkerSetsForm() override;

    /** The chromosome last chosen and its set of the name last chosen, when there is one. */
    void FormShow();
    /** The chosen chromosome's markers and sets; "No set" is chosen. */
    void ChromosomeCBChange();
    /** The chosen set's members move to the set's list. */
    void SetCBChange();
    /** The selected marker joins the set. */
    void AddToSetBtnClick();
    /** The selected member leaves the set, back to the end of the markers list. */
    void RemoveFromSetBtnClick();
    /** Asks for a name new to the chromosome and a description, then makes and chooses the set. */
    void NewSetBtnClick();
    void HelpBtnClick();

    /** The id of the chosen set; -1 for "No set". */
    int chosenSetID() const;

private:
    void fillMarkers();
    void setArrowsEnabled(bool enabled);

    std::unique_ptr<Ui::TMarkerSetsForm> fUi;
    TPedigreeDBSource *fSource;
};
