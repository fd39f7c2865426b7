/*
 * Lets a user pick a chromosome and one of its marker sets, and moves markers between the list of
 * free markers and the list of the set's members. Control runs downwards: `ChromosomeCBChange`
 * reloads the sets and ends in `SetCBChange`, which refills both lists and sets the state of the
 * arrow buttons. The combo boxes are connected through `activated`, which Qt emits only for a
 * choice made by the user, so code that sets an index must call the matching handler itself. Moves
 * go to `fSource` at once, and the lists are then adjusted without a new query.
 */
#include "admin/forms/uMarkerSetsForm.h"

#include "admin/forms/uGeneticMarkersForm.h"
#include "admin/uMarkerDefinitions.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "ui_uMarkerSetsForm.h"

#include <QListWidgetItem>

namespace {

const QString kNoSet = QStringLiteral("No set");
const QString kSetsTitle = QStringLiteral("Marker Sets");
constexpr int kHelpTopic = 1690;

const QString kSetsStatement =
    QStringLiteral("SELECT Name, Description, MarkerSetID, Chromosome FROM MarkerSets "
                   "WHERE Chromosome=:param0 ORDER BY MarkerSetID;");
const QString kMembersStatement =
    QStringLiteral("SELECT MarkerSets.Name, GeneticMarkers.MarkerName, GeneticMarkers.MarkerID "
                   "FROM GeneticMarkers INNER JOIN (MarkerSets INNER JOIN GeneticMarkersSets "
                   "ON MarkerSets.MarkerSetID = GeneticMarkersSets.SetID) "
                   "ON GeneticMarkers.MarkerID = GeneticMarkersSets.MarkerID "
                   "WHERE MarkerSets.MarkerSetID = :param0;");

/** A list entry carrying its marker's id. */
void addMarker(QListWidget *list, const QString &name, int id)
{
    auto *item = new QListWidgetItem(name, list);
    item->setData(Qt::UserRole, id);
}

// Gives -1 for a null item, so that an empty selection cannot pass for a marker with the id 0.
int idOf(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

} // namespace

TMarkerSetsForm::TMarkerSetsForm(QWidget *parent, TPedigreeDBSource *source)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TMarkerSetsForm>())
    , fSource(source)
{
    fUi->setupUi(this);
    fUi->ChromosomeCB->addItems(TChromosome::texts());
    // Adding texts to an empty combo box selects its first entry, so that choice is taken back.
    // The arrows and the button for a new set stay disabled until there is a chromosome to work
    // on.
    fUi->ChromosomeCB->setCurrentIndex(-1);
    setArrowsEnabled(false);
    fUi->NewSetBtn->setEnabled(false);
    connect(fUi->ChromosomeCB, &QComboBox::activated, this, &TMarkerSetsForm::ChromosomeCBChange);
    connect(fUi->SetCB, &QComboBox::activated, this, &TMarkerSetsForm::SetCBChange);
    connect(fUi->AddToSetBtn, &QToolButton::clicked, this, &TMarkerSetsForm::AddToSetBtnClick);
    connect(fUi->RemoveFromSetBtn,
            &QToolButton::clicked,
            this,
            &TMarkerSetsForm::RemoveFromSetBtnClick);
    connect(fUi->NewSetBtn, &QPushButton::clicked, this, &TMarkerSetsForm::NewSetBtnClick);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, &TMarkerSetsForm::HelpBtnClick);
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

TMarkerSetsForm::~TMarkerSetsForm() = default;

int TMarkerSetsForm::chosenSetID() const
{
    // An entry without data, or no current entry at all, gives an invalid value and so -1; callers
    // test for a negative id.
    const QVariant id = fUi->SetCB->currentData();
    return id.isValid() ? id.toInt() : -1;
}

void TMarkerSetsForm::FormShow()
{
    const auto chosen = TChromosome::fromText(settings().ChromosomeOrSet());
    if (!chosen)
        return;
    fUi->ChromosomeCB->setCurrentIndex(chosen->index());
    ChromosomeCBChange();
    // The name is still the remembered one here, although `ChromosomeCBChange` has just chosen "No
    // set": `SetCBChange` returns for that entry before it stores a name. If it stored "No set" as
    // well, the set chosen last would be lost at this point.
    const QString remembered = settings().DefMarkerSetName();
    if (remembered != kNoSet) {
        // The first set of that name, else "No set".
        for (int i = 1; i < fUi->SetCB->count(); ++i) {
            if (fUi->SetCB->itemText(i) == remembered) {
                fUi->SetCB->setCurrentIndex(i);
                break;
            }
        }
    }
    SetCBChange();
}

void TMarkerSetsForm::fillMarkers()
{
    // Clearing comes before the checks, so that a missing connection, no chromosome or a failed
    // query leaves an empty list rather than the markers of the chromosome before.
    fUi->MarkersLB->clear();
    TDataConnection *connection = markersConnection(fSource);
    const auto chosen = TChromosome::fromIndex(fUi->ChromosomeCB->currentIndex());
    if (!connection || !chosen)
        return;
    TStatementResult result = connection->run(chromosomeMarkersStatement(), {chosen->text()});
    if (!result) {
        showDBErrors(connection->connection(), kSetsTitle);
        return;
    }
    while (result.query.next())
        addMarker(fUi->MarkersLB,
                  result.query.value(QStringLiteral("MarkerName")).toString(),
                  result.query.value(QStringLiteral("MarkerID")).toInt());
}

void TMarkerSetsForm::ChromosomeCBChange()
{
    const auto chosen = TChromosome::fromIndex(fUi->ChromosomeCB->currentIndex());
    if (!chosen)
        return;
    settings().setChromosomeOrSet(chosen->text());
    fillMarkers();
    fUi->SetMarkersLB->clear();
    fUi->SetCB->clear();
    // This entry must come first and carry no id: `chosenSetID` recognises it by the missing data,
    // and the searches through the box start at index 1 to pass over it.
    fUi->SetCB->addItem(kNoSet);
    fUi->NewSetBtn->setEnabled(fSource && !fSource->readOnlyUser());
    if (TDataConnection *connection = markersConnection(fSource)) {
        // A set keeps its chromosome as its number: "X" is 23, "Y" 24.
        TStatementResult sets =
            connection->run(kSetsStatement, {QString::number(chosen->setNumber())});
        if (!sets) {
            showDBErrors(connection->connection(), kSetsTitle);
        } else {
            while (sets.query.next())
                fUi->SetCB->addItem(sets.query.value(QStringLiteral("Name")).toString(),
                                    sets.query.value(QStringLiteral("MarkerSetID")).toInt());
        }
    }
    fUi->SetCB->setCurrentIndex(0);
    SetCBChange();
}

void TMarkerSetsForm::SetCBChange()
{
    fUi->SetMarkersLB->clear();
    // The list starts again from all markers of the chromosome, which brings back the members of
    // the set chosen before; those of the new set are taken out below. With the markers 1, 2 and 3
    // and a set holding 2, the lists end as 1, 3 and 2.
    fillMarkers();
    const int setID = chosenSetID();
    if (setID < 0) {
        setArrowsEnabled(false);
        return;
    }
    settings().setDefMarkerSetName(fUi->SetCB->currentText());
    TDataConnection *connection = markersConnection(fSource);
    if (!connection)
        return;
    TStatementResult members = connection->run(kMembersStatement, {setID});
    if (!members) {
        showMessageDialog(QStringLiteral("Marker sets"),
                          kMembersStatement,
                          members.error.text(),
                          cbOK,
                          0,
                          tiWarning);
    } else {
        while (members.query.next()) {
            const int id = members.query.value(QStringLiteral("MarkerID")).toInt();
            addMarker(fUi->SetMarkersLB,
                      members.query.value(QStringLiteral("MarkerName")).toString(),
                      id);
            // Counting down keeps the rows still to be visited in place when one is taken out.
            // `takeItem` hands the item over to the caller, so it has to be deleted here.
            for (int i = fUi->MarkersLB->count() - 1; i >= 0; --i)
                if (idOf(fUi->MarkersLB->item(i)) == id)
                    delete fUi->MarkersLB->takeItem(i);
        }
    }
    setArrowsEnabled(true);
}

void TMarkerSetsForm::setArrowsEnabled(bool enabled)
{
    // A user who may only read moves nothing.
    const bool may = enabled && fSource && !fSource->readOnlyUser();
    fUi->AddToSetBtn->setEnabled(may);
    fUi->RemoveFromSetBtn->setEnabled(may);
}

void TMarkerSetsForm::AddToSetBtnClick()
{
    QListWidgetItem *item = fUi->MarkersLB->currentItem();
    const int setID = chosenSetID();
    // An enabled arrow also means that `fSource` is not null, since `setArrowsEnabled` requires
    // it; the call below relies on that.
    if (!item || setID < 0 || !fUi->AddToSetBtn->isEnabled())
        return;
    fSource->addMarkerSetMarker(item->text(), idOf(item), setID);
    // The same item changes lists and keeps the id in its user data. `takeItem` releases it from
    // the first list and `addItem` gives it to the second, so nothing is deleted.
    fUi->SetMarkersLB->addItem(fUi->MarkersLB->takeItem(fUi->MarkersLB->row(item)));
}

void TMarkerSetsForm::RemoveFromSetBtnClick()
{
    QListWidgetItem *item = fUi->SetMarkersLB->currentItem();
    const int setID = chosenSetID();
    if (!item || setID < 0 || !fUi->RemoveFromSetBtn->isEnabled())
        return;
    fSource->removeMarkerSetMarker(idOf(item), setID);
    fUi->MarkersLB->addItem(fUi->SetMarkersLB->takeItem(fUi->SetMarkersLB->row(item)));
}

void TMarkerSetsForm::NewSetBtnClick()
{
    const auto chosen = TChromosome::fromIndex(fUi->ChromosomeCB->currentIndex());
    if (!chosen || !fSource || fSource->readOnlyUser())
        return;
    const std::optional<QString> name =
        inputDialogOrCancel(kSetsTitle,
                            QStringLiteral("Please enter the name of the new set of markers\n"
                                           "for chromosome ")
                                + chosen->text(),
                            QString());
    if (!name || name->isEmpty())
        return;
    // Names are compared without regard to case, and only with the sets listed for this
    // chromosome: "Panel a" is refused beside "PANEL A", while another chromosome may have a set
    // of that name.
    for (int i = 1; i < fUi->SetCB->count(); ++i) {
        if (fUi->SetCB->itemText(i).compare(*name, Qt::CaseInsensitive) == 0) {
            showMessageDialog(kSetsTitle,
                              QStringLiteral("This chromosome already has a marker set of that "
                                             "name."),
                              QString(),
                              cbOK,
                              0,
                              tiError);
            return;
        }
    }
    const QString description = inputDialog(
        kSetsTitle, QStringLiteral("Please enter a description of this marker set"), QString());
    int id = -1;
    // The entry is added only after `addMarkerSet` reports success, because `chosenSetID` will
    // read the set's id from it; a failed call leaves the box as it was.
    if (!fSource->addMarkerSet(*name, description, id, chosen->setNumber()))
        return;
    fUi->SetCB->addItem(*name, id);
    fUi->SetCB->setCurrentIndex(fUi->SetCB->count() - 1);
    SetCBChange();
}

void TMarkerSetsForm::HelpBtnClick()
{
    showHelpTopic(kHelpTopic);
}
