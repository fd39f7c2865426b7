/*
 * Shows the markers of one chromosome in an editable grid and adds new ones, asked for singly or
 * read from the clipboard. The chosen chromosome drives the form: loading it reopens the grid's
 * query, sets the adding buttons by the user's rights and remembers the choice. New markers do not
 * pass through the grid's model; the database source creates them, and the chromosome is then
 * loaded again to show them. Without a connection there is no grid model, and loading, adding and
 * pasting do nothing.
 */
#include "admin/forms/uGeneticMarkersForm.h"

#include "admin/forms/uMarkerSetsForm.h"
#include "admin/uMarkerDefinitions.h"
#include "database/uBoundQueryModel.h"
#include "database/uConnectionTransaction.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uGeneticMarkersForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>

namespace {

const QString kAddingTitle = QStringLiteral("Adding marker");
const QString kMarkersTitle = QStringLiteral("Genetic markers");

// Columns are made editable here regardless of the user; whether edits are possible is decided for
// the whole model by its read-only switch, set in the form's constructor.
TBoundQueryModel::TColumn
gridColumn(const char *field, const char *caption, TBoundQueryModel::eValueKind kind)
{
    TBoundQueryModel::TColumn column;
    column.field = QLatin1String(field);
    column.caption = QLatin1String(caption);
    column.editable = true;
    column.kind = kind;
    return column;
}

/** The grid's columns: the name and the provenance are text, the counts whole numbers. */
std::vector<TBoundQueryModel::TColumn> gridColumns()
{
    using K = TBoundQueryModel::eValueKind;
    // MarkerID and Chromosome are queried too but get no column: the first is the key for writing,
    // the second is the same in each row.
    return {gridColumn("MarkerName", "Name", K::vkText),
            gridColumn("NumAlleles", "Num Alleles", K::vkWholeNumber),
            gridColumn("Rank", "Rank", K::vkWholeNumber),
            gridColumn("Provenance", "Provenance", K::vkText)};
}

} // namespace

QString chromosomeMarkersStatement()
{
    // The statement must go on returning MarkerID, which the grid's model uses as its key, and
    // each field named in gridColumns. The one parameter takes the chromosome's text.
    return QStringLiteral("SELECT MarkerID, MarkerName, NumAlleles, Provenance, Chromosome, Rank "
                          "FROM GeneticMarkers WHERE Chromosome=:param0 ORDER BY Rank;");
}

TDataConnection *markersConnection(TPedigreeDBSource *source)
{
    // The result points into the data module, so it must not be kept longer than the module lives.
    TPedigreeDataModule *module = source ? source->dataModule() : nullptr;
    return module ? &module->PedigreeDBConnection : nullptr;
}

void editGeneticMarkers(QWidget *owner, TPedigreeDBSource *source)
{
    if (refuseAndTellBesideCheckPoint(kMarkersTitle))
        return;
    TGeneticMarkersForm form(owner, source);
    presenter().execModal(form);
}

void prepareGeneticMarkersForm()
{
    // With the type registered, a host can look it up by name, create the form through the
    // invokable constructor and call editMarkers without knowing the class.
    qRegisterMetaType<TGeneticMarkersForm *>();
}

// The library's source is taken once, at construction, and is not owned by the form.
TGeneticMarkersForm::TGeneticMarkersForm(QWidget *parent)
    : TGeneticMarkersForm(parent, libraryDBSource())
{}

TGeneticMarkersForm::TGeneticMarkersForm(QWidget *parent, TPedigreeDBSource *source)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TGeneticMarkersForm>())
    , fSource(source)
{
    fUi->setupUi(this);
    fUi->ChromosomeCB->addItems(TChromosome::texts());
    // Adding entries to an empty combo box selects the first one. Setting -1 takes that back, so
    // no chromosome counts as chosen until the user or FormShow picks one.
    fUi->ChromosomeCB->setCurrentIndex(-1);
    // Without a connection fMarkers stays null, which mayWrite and loadChromosome test for. The
    // model belongs to the form as its child.
    if (TDataConnection *connection = markersConnection(fSource)) {
        fMarkers = new TBoundQueryModel(*connection, this);
        fMarkers->setColumns(gridColumns());
        // Edits in the grid go to this table, and MarkerID tells which row is meant.
        fMarkers->setTarget(QStringLiteral("GeneticMarkers"), {QStringLiteral("MarkerID")});
        fMarkers->setMessageTitle(QStringLiteral("Genetic markers"));
        // This has to follow the creation of the model: mayWrite is false while fMarkers is null,
        // and the grid would be read-only for everybody.
        fMarkers->setReadOnly(!mayWrite());
        fUi->MarkersGrid->setModel(fMarkers);
    }
    fUi->MarkersGrid->horizontalHeader()->setStretchLastSection(true);
    // Only a choice by the user raises this signal, so code that sets the index has to load the
    // chromosome itself.
    connect(
        fUi->ChromosomeCB, &QComboBox::activated, this, &TGeneticMarkersForm::ChromosomeCBChange);
    connect(fUi->AddBtn, &QPushButton::clicked, this, &TGeneticMarkersForm::AddBtnClick);
    connect(fUi->PasteBtn, &QPushButton::clicked, this, &TGeneticMarkersForm::PasteBtnClick);
    connect(fUi->SetsBtn, &QPushButton::clicked, this, &TGeneticMarkersForm::SetsBtnClick);
    connect(fUi->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here and not in the header, because destroying the unique pointer needs the complete Ui
// class, which the header only declares.
TGeneticMarkersForm::~TGeneticMarkersForm() = default;

bool TGeneticMarkersForm::mayWrite() const
{
    return fSource && fMarkers && !fSource->readOnlyUser();
}

QString TGeneticMarkersForm::chromosome() const
{
    const auto chosen = TChromosome::fromIndex(fUi->ChromosomeCB->currentIndex());
    return chosen ? chosen->text() : QString();
}

int TGeneticMarkersForm::editMarkers()
{
    if (refuseAndTellBesideCheckPoint(kMarkersTitle))
        return QDialog::Rejected;
    // The form is prepared before it shows, and the query is closed whichever way the dialog ends.
    FormShow();
    const int result = presenter().execModal(*this);
    FormClose();
    return result;
}

void TGeneticMarkersForm::FormShow()
{
    // Markers are added to a chosen chromosome only.
    fUi->AddBtn->setEnabled(false);
    fUi->PasteBtn->setEnabled(false);
    // With nothing remembered the method ends here, and both buttons stay disabled until the user
    // chooses a chromosome.
    const QString remembered = settings().ChromosomeOrSet();
    if (remembered.isEmpty())
        return;
    // The settings dialog may have added a set's name after a "-".
    if (const auto chosen = TChromosome::fromText(remembered)) {
        fUi->ChromosomeCB->setCurrentIndex(chosen->index());
        loadChromosome();
    }
}

void TGeneticMarkersForm::ChromosomeCBChange()
{
    loadChromosome();
}

void TGeneticMarkersForm::loadChromosome()
{
    const QString chosen = chromosome();
    if (chosen.isEmpty() || !fMarkers)
        return;
    // The former rows are let go first, so a failed query does not leave them standing under the
    // new chromosome's label.
    fMarkers->close();
    // The connection needs no null test here: fMarkers exists only if this same source had one at
    // construction.
    if (!fMarkers->open(chromosomeMarkersStatement(), {chosen}))
        showDBErrors(markersConnection(fSource)->connection(), QStringLiteral("Genetic markers"));
    fUi->GridLabel->setText(QStringLiteral("Markers for chromosome ") + chosen + QLatin1Char(':'));
    fUi->AddBtn->setEnabled(mayWrite());
    fUi->PasteBtn->setEnabled(mayWrite());
    settings().setChromosomeOrSet(chosen);
}

void TGeneticMarkersForm::AddBtnClick()
{
    const QString chosen = chromosome();
    if (chosen.isEmpty() || !mayWrite())
        return;
    // The questions form a chain: a cancelled one gives no value, and the later ones are then not
    // asked. For a chromosome whose text is "7" the name box starts with "D7S".
    const std::optional<QString> name =
        inputDialogOrCancel(kAddingTitle,
                            QStringLiteral("Please enter the marker Name"),
                            QLatin1Char('D') + chosen + QLatin1Char('S'));
    const std::optional<QString> alleles =
        name ? inputDialogOrCancel(kAddingTitle,
                                   QStringLiteral("Please enter the number of alleles\n"
                                                  "The number can be zero if you do not know\n"
                                                  "or it is many"),
                                   QStringLiteral("0"))
             : std::nullopt;
    const std::optional<QString> rank =
        alleles ? inputDialogOrCancel(kAddingTitle,
                                      QStringLiteral("Please enter the chromosomal ranking for "
                                                     "this marker\n(It must be a number)"),
                                      QStringLiteral("0"))
                : std::nullopt;
    // A rank can only be there if name and alleles were answered too, so both may be read without
    // a further test. A blank name adds nothing and gives no message.
    if (rank && !name->trimmed().isEmpty()) {
        const std::optional<int> numAlleles = markerNumber(*alleles);
        const std::optional<int> rankNumber = markerNumber(*rank);
        if (!numAlleles || !rankNumber) {
            // One message is shown even if both answers fail: with "abc" for the alleles and "x"
            // for the rank it names "abc".
            showMessageDialog(kAddingTitle,
                              QStringLiteral("The value is not numeric - ")
                                  + (numAlleles ? *rank : *alleles),
                              QString(),
                              cbOK,
                              0,
                              tiError);
        } else {
            try {
                // The counts are sent as the numbers read from the answers, turned back into text,
                // not as they were typed.
                fSource->CreateMarkerRecord(chosen,
                                            true,
                                            *name,
                                            QString::number(*numAlleles),
                                            QString::number(*rankNumber),
                                            QString());
            } catch (const TDatabaseError &) {
                // Told by the database source.
            }
        }
    }
    loadChromosome();
}

void TGeneticMarkersForm::PasteBtnClick()
{
    const QString chosen = chromosome();
    if (chosen.isEmpty() || !mayWrite())
        return;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QStringList lines = pastedMarkerLines(clipboard ? clipboard->text() : QString());
    if (lines.isEmpty())
        return;
    // The positions given last time are offered again; "1,2,3" stands in before the first paste.
    const QString remembered = settings().defMarkerPos();
    // The item count in the question comes from the first line only; lines further down may have
    // more or fewer.
    const std::optional<QString> answer = inputDialogOrCancel(
        QStringLiteral("Paste marker definitions"),
        QStringLiteral("Each record has %1 items.\n").arg(pastedItemCount(lines.first()))
            + QStringLiteral("Please enter the positions of the Name, the number of alleles, and "
                             "the rank\nCount from 1. For instance, \"1,4,3\". Enter -1 for an "
                             "item that is missing, for instance \"1,4,-1\"."),
        remembered.isEmpty() ? QStringLiteral("1,2,3") : remembered);
    if (!answer)
        return;
    // Remembered before it is checked, so a mistyped answer is offered for correction at the next
    // paste.
    settings().setDefMarkerPos(*answer);
    const TMarkerColumnsAnswer read = readMarkerColumns(*answer);
    // Faulty positions end the paste before a single marker is made.
    if (!read.fault.isEmpty()) {
        showMessageDialog(kPastingMarkersTitle, read.fault, read.content, cbOK, 0, tiError);
        return;
    }
    // The try block encloses the whole loop, so the first failure ends the paste and the remaining
    // lines are not tried. A line that yields no marker is passed over.
    try {
        for (const QString &line : lines)
            if (const std::optional<TMarkerDefinition> marker = pastedMarker(line, read.columns))
                fSource->CreateMarkerRecord(
                    chosen, true, marker->name, marker->numAlleles, marker->rank, QString());
    } catch (const TDatabaseError &) {
        // Told by the database source; the markers made until then stay.
    }
    loadChromosome();
}

void TGeneticMarkersForm::SetsBtnClick()
{
    if (refuseAndTellBesideCheckPoint(QStringLiteral("Marker sets")))
        return;
    TMarkerSetsForm sets(this, fSource);
    sets.FormShow();
    presenter().execModal(sets);
}

void TGeneticMarkersForm::FormClose()
{
    // Only the query is closed; the model stays, so the form can be shown and loaded again.
    if (fMarkers)
        fMarkers->close();
}
