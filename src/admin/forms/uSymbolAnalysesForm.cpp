/*
 * Attaches an analysis to a symbol mark and keeps the SymbolNames table and the
 * symbolAnalysisTags() array in step. The constructor lists the marks and loads the tags; a click
 * on a mark then splits the analyses between the two lists, and a click in either list decides
 * which button applies. Add and Remove write the database first, change the array only once that
 * succeeded, and replay the mark click to refill the lists and disable both buttons.
 */
#include "admin/forms/uSymbolAnalysesForm.h"

#include "admin/forms/uAnalysisLists.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uCanvas.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "model/uManifestations.h"
#include "model/uSymbols.h"
#include "ui_uSymbolAnalysesForm.h"

#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("Analyses and symbols");
constexpr int kPictureSize = 32;

} // namespace

TSymbolAnalysesForm::TSymbolAnalysesForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TSymbolAnalysesForm>())
{
    fUi->setupUi(this);
    for (int m = 0; m < enumCount<eSymbolTypes>; ++m) {
        auto *item = new QListWidgetItem(QPixmap::fromImage(symbolPicture(eSymbolTypes(m))),
                                         globalSymbolMeanings()[std::size_t(m)],
                                         fUi->SymbolsLB);
        // The mark's number travels with the item, so chosen() does not depend on the row.
        item->setData(Qt::UserRole, m);
    }
    readAnalyses();
    // No mark is chosen yet, so the predicate claims no analysis for the first list, and the lists
    // and buttons are disabled until there is a mark to work on.
    analysislists::fill(*fUi->AnalysesLB1, *fUi->AnalysesLB2, [](int) { return false; });
    fUi->AnalysesLB1->setEnabled(false);
    fUi->AnalysesLB2->setEnabled(false);
    fUi->AddBtn->setEnabled(false);
    fUi->RemoveBtn->setEnabled(false);

    connect(fUi->SymbolsLB, &QListWidget::itemClicked, this, [this] { SymbolsLBClick(); });
    connect(fUi->AnalysesLB1, &QListWidget::itemClicked, this, [this] { AnalysesLB1Click(); });
    connect(fUi->AnalysesLB2, &QListWidget::itemClicked, this, [this] { AnalysesLB2Click(); });
    connect(fUi->AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(fUi->RemoveBtn, &QPushButton::clicked, this, [this] { RemoveBtnClick(); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(243); });
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

TSymbolAnalysesForm::~TSymbolAnalysesForm() = default;

QImage TSymbolAnalysesForm::symbolPicture(eSymbolTypes mark)
{
    QImage picture(kPictureSize, kPictureSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    TSymbol symbol;
    symbol.setSymbolSet(TSymbolSets{mark});
    symbol.setPX(15);
    symbol.setPY(15);
    {
        // The inner block destroys the canvas before the picture is returned, so no painting is
        // still open on it.
        TPainterCanvas canvas(&picture);
        symbol.Draw(canvas, oBitmap, false);
    }
    return picture;
}

void TSymbolAnalysesForm::readAnalyses()
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        return;
    TDataConnection &connection = module->PedigreeDBConnection;
    TStatementResult rows =
        connection.run(QStringLiteral("SELECT SymbolID, analysisTag FROM SymbolNames;"),
                       {},
                       eStatementUse::suForwardOnly);
    if (!rows) {
        // The tags are cleared only after this return, so a failed query leaves them as they were.
        showDBErrors(connection.connection(), kTitle);
        return;
    }
    // Rows are taken by their mark's number, not by their place; a mark without a row has
    // no analysis.
    auto &tags = symbolAnalysisTags();
    tags.fill(0);
    while (rows.query.next()) {
        bool ok = false;
        const int id = rows.query.value(0).toInt(&ok);
        // An ID that is no number or lies outside the enumeration is skipped, as it would index
        // past the array. A NULL analysisTag becomes 0 through toInt, so a mark set to -1 by
        // RemoveBtnClick reads as 0 after the next load.
        if (ok && id >= 0 && id < enumCount<eSymbolTypes>)
            tags[std::size_t(id)] = rows.query.value(1).toInt();
    }
}

int TSymbolAnalysesForm::chosen() const
{
    const QListWidgetItem *item = analysislists::selectedEntry(*fUi->SymbolsLB);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TSymbolAnalysesForm::SymbolsLBClick()
{
    const int mark = chosen();
    if (mark < 0)
        return;
    const int current = symbolAnalysisTags()[std::size_t(mark)];
    analysislists::fill(
        *fUi->AnalysesLB1, *fUi->AnalysesLB2, [current](int tag) { return tag == current; });
    fUi->AddBtn->setEnabled(false);
    fUi->RemoveBtn->setEnabled(false);
}

void TSymbolAnalysesForm::AnalysesLB1Click()
{
    // An analysis in the first list already belongs to the mark, so Remove is passed ahead of Add;
    // AnalysesLB2Click passes the two the other way round.
    analysislists::choose(*fUi->AnalysesLB2, *fUi->RemoveBtn, *fUi->AddBtn);
}

void TSymbolAnalysesForm::AnalysesLB2Click()
{
    analysislists::choose(*fUi->AnalysesLB1, *fUi->AddBtn, *fUi->RemoveBtn);
}

bool TSymbolAnalysesForm::writeAnalysis(int mark, const QVariant &tag)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        return false;
    TDataConnection &connection = module->PedigreeDBConnection;
    // The values are bound in the order of the placeholders: the tag first, then the mark.
    if (connection.run(QStringLiteral("UPDATE SymbolNames SET analysisTag = ? WHERE SymbolID = ?;"),
                       {tag, mark}))
        return true;
    showDBErrors(connection.connection(), kTitle);
    return false;
}

void TSymbolAnalysesForm::AddBtnClick()
{
    const int mark = chosen();
    const QListWidgetItem *item = analysislists::selectedEntry(*fUi->AnalysesLB2);
    if (mark < 0 || !item)
        return;
    const int tag = analysislists::analysisOf(*item);
    if (!writeAnalysis(mark, tag))
        return;
    symbolAnalysisTags()[std::size_t(mark)] = tag;
    SymbolsLBClick();
}

void TSymbolAnalysesForm::RemoveBtnClick()
{
    const int mark = chosen();
    if (mark < 0 || !analysislists::selectedEntry(*fUi->AnalysesLB1))
        return;
    // A null of type int is bound, so the column is emptied rather than set to a number.
    if (!writeAnalysis(mark, QVariant(QMetaType(QMetaType::Int))))
        return;
    // Removed here, as against never given (0).
    symbolAnalysisTags()[std::size_t(mark)] = -1;
    SymbolsLBClick();
}
