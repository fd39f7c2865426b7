/*
 * Links the diseases of the pedigree database to analyses and stores every change at once. The
 * constructor reads the diseases with their analyses into `manifestations`, whose order matches
 * the rows of the disease list, and a click on a disease splits the analyses between the assigned
 * list and the list of the others. The arrows and a drop both end in changeAssignment(), which
 * writes to the database first, then updates the tags and then moves the entry, so a failed
 * statement leaves memory and lists as they were.
 */
#include "admin/forms/uManifestationAnalysesForm.h"

#include "admin/forms/uAnalysisLists.h"
#include "admin/forms/uSymbolAnalysesForm.h"
#include "database/uConnectionTransaction.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uManifestations.h"
#include "ui_uManifestationAnalysesForm.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QPushButton>

#include <exception>

namespace {

const QString kTitle = QStringLiteral("Manifestations and analyses");

} // namespace

TManifestationAnalysesForm::TManifestationAnalysesForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TManifestationAnalysesForm>())
{
    fUi->setupUi(this);
    fUi->AnalysesLB1->setAcceptDrops(true);
    // Qt delivers the drag and drop events of an item view to its viewport, so a filter on the
    // list itself would not see them.
    fUi->AnalysesLB1->viewport()->installEventFilter(this);
    connect(fUi->ManifestationsLB, &QListWidget::itemClicked, this, [this] {
        ManifestationsLBClick();
    });
    connect(fUi->AnalysesLB1, &QListWidget::itemClicked, this, [this] { AnalysesLB1Click(); });
    connect(fUi->AnalysesLB2, &QListWidget::itemClicked, this, [this] { AnalysesLB2Click(); });
    connect(fUi->AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(fUi->RemoveBtn, &QPushButton::clicked, this, [this] { RemoveBtnClick(); });
    connect(fUi->SymbolsBtn, &QPushButton::clicked, this, [this] { SymbolsBtnClick(); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(240); });
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    try {
        loadManifestations();
    } catch (const std::exception &) {
        // The form shows what it had read.
    }
}

TManifestationAnalysesForm::~TManifestationAnalysesForm() = default;

void TManifestationAnalysesForm::loadManifestations()
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        return;
    TDataConnection &connection = module->PedigreeDBConnection;
    if (!connection.Connected()
        && !module->openNamedConnection(connection, QStringLiteral("PedigreeDB"))) {
        showMessageDialog(QStringLiteral("Creating manifestations and analyses form"),
                          QStringLiteral("Unable to open pedigreeDB data source"),
                          QStringLiteral("Please check that the pedigree database is available."),
                          cbOK,
                          0,
                          tiInformation);
    }
    // The LEFT JOIN keeps diseases without an analysis, which arrive once with a null AnalysisID.
    // For example, the rows (3, "A", 1), (3, "A", 4) and (7, "B", null) give two entries: "A" with
    // the tags 1 and 4, and "B" with none.
    TStatementResult rows = connection.run(
        QStringLiteral("SELECT Manifestations.ManifestationID, Manifestations.Name, "
                       "ManifestationAnalyses.AnalysisID FROM Manifestations LEFT JOIN "
                       "ManifestationAnalyses ON Manifestations.ManifestationID = "
                       "ManifestationAnalyses.ManifestationID ORDER BY Manifestations.Name;"),
        {},
        eStatementUse::suForwardOnly);
    if (!rows) {
        showDBErrors(connection.connection(), kTitle);
    } else {
        // Rows come ordered by name: a new name starts a new entry, and every analysis of the
        // rows of one name goes to that entry, whatever their ids.
        QString previous;
        while (rows.query.next()) {
            const QString name = rows.query.value(1).toString();
            if (manifestations.empty() || name != previous) {
                auto manifestation = std::make_unique<TManifestation>();
                manifestation->setDescription(name);
                manifestation->setDBID(rows.query.value(0).toInt());
                // The entry shows the name; the row's id travels with it unseen.
                auto *item = new QListWidgetItem(name, fUi->ManifestationsLB);
                item->setData(Qt::UserRole, manifestation->DBID());
                // Stored in the same pass that adds the list entry, so row n of the list is
                // manifestations[n]. chosen() depends on this, so the list must not be sorted or
                // filtered on its own.
                manifestations.push_back(std::move(manifestation));
                previous = name;
            }
            // A null would read as 0 through toInt() and give the disease a tag it does not have.
            if (!rows.query.value(2).isNull())
                manifestations.back()->addTag(rows.query.value(2).toInt());
        }
    }
    // No disease is chosen yet, so no analysis counts as assigned, and the lists and arrows are
    // switched off because a change would have nothing to apply to.
    analysislists::fill(*fUi->AnalysesLB1, *fUi->AnalysesLB2, [](int) { return false; });
    fUi->AnalysesLB1->setEnabled(false);
    fUi->AnalysesLB2->setEnabled(false);
    fUi->AddBtn->setEnabled(false);
    fUi->RemoveBtn->setEnabled(false);
}

// Turns the selected row into an index of `manifestations`. The result is null without a selection
// or for a row outside the vector, so callers must test it; the form keeps ownership.
TManifestation *TManifestationAnalysesForm::chosen() const
{
    const QListWidgetItem *item = analysislists::selectedEntry(*fUi->ManifestationsLB);
    const int row = item ? fUi->ManifestationsLB->row(item) : -1;
    return row >= 0 && row < numManifestations() ? manifestations[std::size_t(row)].get() : nullptr;
}

// A tag found in the disease's list has an index of 0 or more, which puts that analysis among the
// assigned ones.
void TManifestationAnalysesForm::fillAnalyses(const TManifestation &manifestation)
{
    analysislists::fill(*fUi->AnalysesLB1, *fUi->AnalysesLB2, [&manifestation](int tag) {
        return manifestation.tagInList(tag) >= 0;
    });
}

void TManifestationAnalysesForm::ManifestationsLBClick()
{
    if (const TManifestation *manifestation = chosen())
        fillAnalyses(*manifestation);
}

void TManifestationAnalysesForm::AnalysesLB1Click()
{
    analysislists::choose(*fUi->AnalysesLB2, *fUi->RemoveBtn, *fUi->AddBtn);
}

// The mirror of AnalysesLB1Click(): the other list and the two buttons trade places in the call.
void TManifestationAnalysesForm::AnalysesLB2Click()
{
    analysislists::choose(*fUi->AnalysesLB1, *fUi->AddBtn, *fUi->RemoveBtn);
}

// takeItem() hands the entry's ownership to this method and addItem() passes it on to the other
// list. The entry is never copied, so the caller's pointer stays valid after the move.
void TManifestationAnalysesForm::moveEntry(QListWidgetItem *item, bool toAssigned)
{
    QListWidget *from = toAssigned ? fUi->AnalysesLB2 : fUi->AnalysesLB1;
    QListWidget *to = toAssigned ? fUi->AnalysesLB1 : fUi->AnalysesLB2;
    QListWidgetItem *moved = from->takeItem(from->row(item));
    to->addItem(moved);
    to->setCurrentItem(moved);
}

void TManifestationAnalysesForm::AddBtnClick()
{
    changeAssignment(true);
}

void TManifestationAnalysesForm::RemoveBtnClick()
{
    changeAssignment(false);
}

// Assigning takes the entry selected in the second list, removing the one selected in the first.
// With disease 12 chosen and analysis 5 selected, assigning inserts (12, 5), adds tag 5 and moves
// the entry to the first list. Without a chosen disease, a selected entry or a data module nothing
// happens.
void TManifestationAnalysesForm::changeAssignment(bool assign)
{
    TManifestation *manifestation = chosen();
    QListWidgetItem *item =
        analysislists::selectedEntry(assign ? *fUi->AnalysesLB2 : *fUi->AnalysesLB1);
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!manifestation || !item || !module)
        return;
    const int tag = analysislists::analysisOf(*item);
    TDataConnection &connection = module->PedigreeDBConnection;
    const QString sql =
        assign ? QStringLiteral("INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) "
                                "VALUES (?, ?);")
               : QStringLiteral("DELETE FROM ManifestationAnalyses WHERE "
                                "(ManifestationAnalyses.ManifestationID = ?) AND "
                                "(ManifestationAnalyses.AnalysisID = ?);");
    // Both statements take the disease's id first and the analysis second, so one list of values
    // serves either. On failure the return comes before the tags and lists are touched.
    if (!connection.run(sql, {manifestation->DBID(), tag})) {
        showDBErrors(connection.connection(), kTitle);
        return;
    }
    if (assign)
        manifestation->addTag(tag);
    else
        manifestation->removeTag(tag);
    moveEntry(item, assign);
    (assign ? fUi->AddBtn : fUi->RemoveBtn)->setEnabled(false);
}

bool TManifestationAnalysesForm::AnalysesLB1DragOver(QObject *source) const
{
    return source == fUi->AnalysesLB2;
}

// The dropped data is not read: what gets assigned is the entry selected in the second list,
// exactly as for the arrow.
void TManifestationAnalysesForm::AnalysesLB1DragDrop(QObject *source)
{
    if (AnalysesLB1DragOver(source))
        AddBtnClick();
}

bool TManifestationAnalysesForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != fUi->AnalysesLB1->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (AnalysesLB1DragOver(drag->source()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        // The entry is moved by the assignment, not by the list's own drop.
        auto *drop = static_cast<QDropEvent *>(event);
        AnalysesLB1DragDrop(drop->source());
        // A drag that ends as a move makes the source view remove its selected entries. Reporting
        // no action prevents that, since moveEntry() has already taken the entry out.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TManifestationAnalysesForm::SymbolsBtnClick()
{
    if (refuseAndTellBesideCheckPoint(QStringLiteral("Analyses and symbols")))
        return;
    {
        // The inner block destroys the symbols' form before the meanings are applied, which
        // happens whatever result the form closed with.
        TSymbolAnalysesForm form(this);
        presenter().execModal(form);
    }
    applyGlobalSymbolMeanings();
}

void editManifestationAnalyses(QWidget *owner)
{
    // Tested before the form is built, because its constructor already goes to the database.
    if (refuseAndTellBesideCheckPoint(QStringLiteral("Manifestations and analyses")))
        return;
    TManifestationAnalysesForm form(owner);
    presenter().execModal(form);
}
