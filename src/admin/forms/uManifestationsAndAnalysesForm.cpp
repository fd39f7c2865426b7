/*
 * Fills a read-only tree with the analyses of the risk models and the diseases assigned to them.
 * Whenever the form is shown, `showEvent` runs `FormShow`, which first reads the assignments from
 * the database and then walks the registered analyses, matching the two by analysis number. That
 * number is the only link between them, so an assignment whose number no registered analysis
 * carries does not appear.
 */
#include "admin/forms/uManifestationsAndAnalysesForm.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"
#include "risk/uRisks.h"
#include "ui_uManifestationsAndAnalysesForm.h"

#include <QPushButton>
#include <QTreeWidget>

#include <utility>
#include <vector>

TManifestationsAndAnalysesForm::TManifestationsAndAnalysesForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TManifestationsAndAnalysesForm>())
{
    fUi->setupUi(this);
    connect(fUi->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(2070); });
}

TManifestationsAndAnalysesForm::~TManifestationsAndAnalysesForm() = default;

void TManifestationsAndAnalysesForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TManifestationsAndAnalysesForm::FormShow()
{
    QTreeWidget &tree = *fUi->AnalysesTree;
    // The tree owns its items, so clearing deletes those of the last showing; without it they
    // would be listed again.
    tree.clear();
    // The assignments, by analysis number: (number, disease name).
    std::vector<std::pair<int, QString>> assigned;
    if (TPedigreeDataModule *module = PedigreeDataModule()) {
        TDataConnection &connection = module->PedigreeDBConnection;
        TStatementResult rows = connection.run(
            QStringLiteral("SELECT ManifestationAnalyses.AnalysisID, Manifestations.Name FROM "
                           "Manifestations INNER JOIN ManifestationAnalyses ON "
                           "Manifestations.ManifestationID = ManifestationAnalyses.ManifestationID "
                           "ORDER BY ManifestationAnalyses.AnalysisID;"),
            {},
            eStatementUse::suForwardOnly);
        if (!rows)
            showDBErrors(connection.connection(),
                         QStringLiteral("Analyses and their associated Manifestations"));
        // The function goes on after a failed query, so `rows` is tested again here; `assigned`
        // then stays empty.
        while (rows && rows.query.next())
            assigned.emplace_back(rows.query.value(0).toInt(), rows.query.value(1).toString());
    }
    QTreeWidgetItem *model = nullptr;
    QString previous;
    for (const TAnalysisDiseaseListRec &rec : analysisDiseaseList().recs) {
        // A new top item starts whenever the model name changes, so the records of one model must
        // be adjacent: A, A, B gives two top items, but A, B, A gives three.
        if (!model || rec.Analysis != previous) {
            model = new QTreeWidgetItem(&tree, {rec.Analysis});
            previous = rec.Analysis;
        }
        bool found = false;
        // The search does not stop at the first match, because an analysis may be assigned to
        // several diseases and gets one line for each.
        for (const auto &[tag, name] : assigned) {
            if (tag != rec.Tag)
                continue;
            new QTreeWidgetItem(model, {rec.Name + QLatin1Char('=') + name});
            found = true;
        }
        if (!found)
            new QTreeWidgetItem(model, {rec.Name + QStringLiteral(" [is not assigned]")});
    }
    tree.expandAll();
}

void showManifestationsAndAnalyses(QWidget *owner)
{
    TManifestationsAndAnalysesForm form(owner);
    presenter().execModal(form);
}
