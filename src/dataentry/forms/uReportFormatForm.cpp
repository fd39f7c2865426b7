/*
 * Lets the user edit a report's orientation, the text shown under its title and one width per
 * field. Values go from the public fields into the widgets whenever the dialog is shown, and back
 * only on OK, so the caller sets those fields first. OK reads every row into a local list and
 * copies nothing back until all rows have proved valid.
 */
#include "dataentry/forms/uReportFormatForm.h"

#include "dataentry/uWizardReport.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "ui_uReportFormatForm.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <optional>

namespace {

constexpr int kHelpContext = 306;
constexpr int kNameColumn = 0;
constexpr int kWidthColumn = 1;

/** The width column's editor takes digits only. */
class TWidthDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The validator belongs to the line edit and goes away with it when editing ends. Six digits
    // keep a typed width at 999999 or less, well inside an int; an empty text passes here and is
    // refused later by readWidth.
    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,6}")), line));
        return editor;
    }
};

/** A width as typed: a whole number, blanks around it allowed. */
std::optional<int> readWidth(const QString &text)
{
    // toInt reports failure for an empty text, so a cleared cell gives no width rather than 0,
    // while "0" itself is accepted and " 95 " gives 95.
    bool ok = false;
    const int width = text.trimmed().toInt(&ok);
    if (!ok || width < 0)
        return std::nullopt;
    return width;
}

} // namespace

TReportFormatForm::TReportFormatForm(const QStringList &fieldNames, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TReportFormatForm>())
    , fFieldNames(fieldNames)
{
    fUi->setupUi(this);
    // The table does not take ownership of a column delegate, so the grid is passed as the parent
    // that deletes it.
    fUi->FieldGrid->setItemDelegateForColumn(kWidthColumn, new TWidthDelegate(fUi->FieldGrid));
    fUi->FieldGrid->horizontalHeader()->setSectionResizeMode(kNameColumn,
                                                             QHeaderView::ResizeToContents);
    connect(fUi->OKBtn, &QPushButton::clicked, this, &TReportFormatForm::OKBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &TReportFormatForm::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

TReportFormatForm::~TReportFormatForm() = default;

void TReportFormatForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TReportFormatForm::FormShow()
{
    QTableWidget &grid = *fUi->FieldGrid;
    grid.setRowCount(int(fFieldNames.size()));
    for (int i = 0; i < fFieldNames.size(); ++i) {
        auto *name = new QTableWidgetItem(fFieldNames[i]);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grid.setItem(i, kNameColumn, name);
        // With three fields and colWidths holding only 80, row 0 shows 80 and rows 1 and 2 show
        // the fallback.
        const int width = i < colWidths.size() ? colWidths[i] : TWizardReport::kFallbackWidth;
        grid.setItem(i, kWidthColumn, new QTableWidgetItem(QString::number(width)));
    }
    (isLandscape ? fUi->LandscapeRB : fUi->PortraitRB)->setChecked(true);
    (showSQL ? fUi->SqlForQueryRB : fUi->BriefDescriptionRB)->setChecked(true);
}

void TReportFormatForm::OKBtnClick()
{
    QTableWidget &grid = *fUi->FieldGrid;
    QVector<int> widths;
    widths.reserve(grid.rowCount());
    for (int row = 0; row < grid.rowCount(); ++row) {
        QTableWidgetItem *cell = grid.item(row, kWidthColumn);
        const QString text = cell ? cell->text() : QString();
        const std::optional<int> width = readWidth(text);
        if (!width) {
            const QTableWidgetItem *name = grid.item(row, kNameColumn);
            showMessageDialog(windowTitle(),
                              QStringLiteral("'%1' is not a valid width.").arg(text),
                              QStringLiteral("The width of the field %1 is a whole number, such as "
                                             "95.")
                                  .arg(name ? name->text() : QString()),
                              cbOK,
                              0,
                              tiError,
                              this);
            grid.setCurrentCell(row, kWidthColumn);
            grid.setFocus();
            return;
        }
        widths.append(*width);
    }
    // Reached only when every row was valid, so colWidths ends up with exactly one entry per row,
    // in field order.
    colWidths = widths;
    isLandscape = fUi->LandscapeRB->isChecked();
    showSQL = fUi->SqlForQueryRB->isChecked();
    fApplied = true;
    done(mrOk);
}

void TReportFormatForm::reject()
{
    // QDialog's own reject would end with result 0; Escape arrives here too and gives the same
    // result as Cancel.
    done(mrCancel);
}
