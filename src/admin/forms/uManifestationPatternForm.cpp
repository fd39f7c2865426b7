/*
 * Assigns numbered fill patterns to diseases, for one family or for the installation as a whole.
 * FormShow() must run after the mode is set; it fills the tree of diseases and the list of
 * patterns. A click on a pattern then applies it to the selected disease through PatternClick(),
 * without waiting for the form to close. The check box is different: its setting is stored only by
 * the close button.
 */
#include "admin/forms/uManifestationPatternForm.h"

#include "admin/forms/uManifestationColourForm.h"
#include "database/uLibraryDBSource.h"
#include "database/uManifestationColours.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "model/uFillPatterns.h"
#include "model/uManifestations.h"
#include "ui_uManifestationPatternForm.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

constexpr int kHelpTopic = 253;
constexpr int kSwatchSize = 16;
constexpr int kPatternRowHeight = 17;

// The order must match the texts FormShow() gives each row, since PatternClick() reads the id and
// rewrites the pattern by these numbers.
enum eColumn { colName, colPattern, colID };

} // namespace

TManifestationPatternForm::TManifestationPatternForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TManifestationPatternForm>())
{
    fUi->setupUi(this);
    setObjectName(QStringLiteral("TManifestationPatternForm"));
    fUi->ManifestationsLB->setHeaderHidden(true);
    fUi->ManifestationsLB->setColumnWidth(colName, 192);
    fUi->ManifestationsLB->setColumnWidth(colPattern, 32);
    fUi->ManifestationsLB->setColumnWidth(colID, 100);
    connect(fUi->PatternsLB, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        PatternClick(fUi->PatternsLB->row(item));
    });
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &TManifestationPatternForm::CloseBtnClick);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpTopic); });
}

TManifestationPatternForm::~TManifestationPatternForm() = default;

QIcon TManifestationPatternForm::patternSwatch(int pattern)
{
    QPixmap swatch(kSwatchSize, kSwatchSize);
    // A new pixmap has undefined content, so white is laid down first for the pixels the pattern's
    // brush leaves open.
    swatch.fill(Qt::white);
    QPainter painter(&swatch);
    painter.fillRect(swatch.rect(), QBrush(fillPattern(pattern)));
    return QIcon(swatch);
}

void TManifestationPatternForm::FormShow()
{
    std::vector<TManifestationPatternRow> rows;
    if (isUser) {
        rows = manifestationPatterns::pedigreeRows(Manifestations());
    } else if (TPedigreeDataModule *module = PedigreeDataModule()) {
        // Without a data module, or when the read yields nothing, the tree stays empty but the
        // patterns are still listed.
        if (auto read = manifestationPatterns::globalRows(module->PedigreeDBConnection))
            rows = std::move(*read);
    }
    fUi->ManifestationsLB->clear();
    for (const TManifestationPatternRow &row : rows) {
        auto *item =
            new QTreeWidgetItem(fUi->ManifestationsLB,
                                {row.name, QString::number(row.pattern), QString::number(row.id)});
        item->setTextAlignment(colPattern, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(colID, Qt::AlignRight | Qt::AlignVCenter);
    }
    fUi->PatternsLB->clear();
    // Patterns count from 1 and list rows from 0: row 0 shows pattern 1, and the last row shows
    // pattern kFillPatternCount.
    for (int pattern = 1; pattern <= kFillPatternCount; ++pattern) {
        auto *item =
            new QListWidgetItem(patternSwatch(pattern), QString::number(pattern), fUi->PatternsLB);
        item->setSizeHint(swatchRowSize(*fUi->PatternsLB, item->text(), kPatternRowHeight));
    }
    // Each mode has its own setting, and CloseBtnClick() makes the same choice when it writes the
    // value back.
    fUi->AlwaysUsePatternsCB->setChecked(isUser ? settings().useLocalDefinedPatterns()
                                                : settings().UseDefinedPatterns());
}

void TManifestationPatternForm::PatternClick(int entry)
{
    QTreeWidgetItem *row = fUi->ManifestationsLB->currentItem();
    // A tree can have a current row that is not selected, so both are tested before a disease is
    // changed.
    if (!row || !row->isSelected()) {
        showMessageDialog(QStringLiteral("Changing patterns"),
                          QStringLiteral("Please select an item from the manifestations First"),
                          QStringLiteral("Selecting one of these patterns will then change the "
                                         "record for the manifestation"),
                          cbOK,
                          0,
                          tiInformation,
                          this);
        return;
    }
    if (entry < 0 || entry >= kFillPatternCount)
        return;
    // Undoes the offset of the list: a click on row 4 means pattern 5.
    const int pattern = entry + 1;
    row->setText(colPattern, QString::number(pattern));
    const int id = row->text(colID).toInt();
    // A family's pattern is addressed by the row's position in the tree, so the rows must stay in
    // the order pedigreeRows() gave them. The global pattern goes by the id read back from the
    // row's text, which must remain a plain number.
    if (isUser) {
        if (basePedigree)
            manifestationPatterns::setPedigreePattern(
                Manifestations(),
                fUi->ManifestationsLB->indexOfTopLevelItem(row),
                pattern,
                *basePedigree,
                libraryDBSource());
    } else if (TPedigreeDataModule *module = PedigreeDataModule()) {
        manifestationPatterns::setGlobalPattern(module->PedigreeDBConnection, id, pattern);
    }
}

// Leaving by Escape does not come through here: the check box is then not stored, while patterns
// already applied stay.
void TManifestationPatternForm::CloseBtnClick()
{
    if (isUser)
        settings().setUseLocalDefinedPatterns(fUi->AlwaysUsePatternsCB->isChecked());
    else
        settings().setUseDefinedPatterns(fUi->AlwaysUsePatternsCB->isChecked());
    done(mrOk);
}
