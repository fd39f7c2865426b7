/*
 * Lists the rows of a search over an outside connection and answers the family number of the row
 * chosen. A derived dialog reads its inputs with boxText and passes a statement to search;
 * runStatement then copies the rows into the model and asks the derived columnTitles for headings.
 * The last statement that succeeded is kept, and a title click sorts from it.
 */
#include "sources/forms/uFindOutsidePedigree.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDateTimeFormat.h"
#include "foundation/uHistory.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>

namespace {

/** A value as the grid shows it: dates in the workstation's short form. */
QString shownValue(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return formatDateTime(shortDateFormat(), value.toDateTime());
    return value.toString();
}

} // namespace

// Controls are looked up by object name here, so the base constructor must already have made them.
// A name in `hidden` that matches no control is passed over.
TFindOutsidePedigreeForm::TFindOutsidePedigreeForm(TDataConnection &data,
                                                   const QString &numberHistory,
                                                   const QString &numberField,
                                                   std::initializer_list<const char *> hidden,
                                                   QWidget *parent)
    : TFindPedigreeForm(parent)
    , fData(data)
    , fNumberHistory(numberHistory)
    , fNumberField(numberField)
{
    fIgnoreIniFile = true;
    fRows = new QStandardItemModel(this);
    if (auto *grid = findChild<QTableView *>(QStringLiteral("PedigreeGrid")))
        grid->setModel(fRows);
    // No outside database has what these inputs search. (The base form's "Panel" holds the
    // number, name and birth-date inputs, so it stays.)
    for (const char *name : {"ReadOnlyCB",
                             "SSNLbl",
                             "edtSSN",
                             "DiseaseLbl",
                             "DiseaseCB",
                             "RepeatBtn",
                             "AdvancedBtn",
                             "UserIDLbl",
                             "UserIDEB",
                             "toleranceSE",
                             "DaysLbl",
                             "PlusMinusLbl"})
        if (auto *widget = findChild<QWidget *>(QLatin1String(name)))
            widget->hide();
    for (const char *name : hidden)
        if (auto *widget = findChild<QWidget *>(QLatin1String(name)))
            widget->hide();
}

TFindOutsidePedigreeForm::~TFindOutsidePedigreeForm() = default;

TDataConnection *TFindOutsidePedigreeForm::connection() const
{
    // Null only while FormShow is inside the base call; at other times callers get the outside
    // connection.
    return fShowing ? nullptr : &fData;
}

void TFindOutsidePedigreeForm::FormShow()
{
    fShowing = true;
    TFindPedigreeForm::FormShow();
    fShowing = false;
    fIgnoreIniFile = true;
    fRows->clear();
    fFields.clear();
    fPreviousColumnIndex = -1;
    if (auto *numbers = findChild<QComboBox *>(QStringLiteral("PedNumCB"))) {
        numbers->clear();
        numbers->addItems(History().GetHistoryList(fNumberHistory));
        // Filling an empty combo box selects its first item, so the selection is undone to keep an
        // old number out of a search where none was typed.
        numbers->setCurrentIndex(-1);
        numbers->clearEditText();
    }
}

void TFindOutsidePedigreeForm::search(const TRezuzFindStatement &statement)
{
    // A new search starts the sort order over, so the first title click after it sorts ascending.
    fPreviousColumnIndex = -1;
    if (!runStatement(statement))
        return;
    auto *ok = findChild<QPushButton *>(QStringLiteral("OKBtn"));
    auto *find = findChild<QPushButton *>(QStringLiteral("FindBtn"));
    const bool found = fRows->rowCount() > 0;
    if (find)
        find->setDefault(false);
    if (ok) {
        ok->setEnabled(found);
        ok->setDefault(found);
    }
    if (auto *grid = findChild<QTableView *>(QStringLiteral("PedigreeGrid"))) {
        if (found)
            grid->setCurrentIndex(fRows->index(0, 0));
        grid->setFocus();
    }
}

bool TFindOutsidePedigreeForm::runStatement(const TRezuzFindStatement &statement)
{
    TStatementResult read =
        fData.run(statement.sql(), statement.values, eStatementUse::suForwardOnly);
    // Checked before anything is cleared: after a failure the rows, fFields and fStatement still
    // belong together, all from the last statement that succeeded.
    if (!read.ok()) {
        showDBErrors(fData.connection());
        return false;
    }
    fStatement = statement;
    fRows->clear();
    const QSqlRecord record = read.query.record();
    fFields.clear();
    for (int i = 0; i < record.count(); ++i)
        fFields << record.fieldName(i);
    while (read.query.next()) {
        QList<QStandardItem *> row;
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = read.query.value(i);
            auto *item = new QStandardItem(shownValue(value));
            // The raw value stays beside the shown text, so OKBtnClick can read the number as the
            // database gave it, not as formatted for display.
            item->setData(value, Qt::UserRole);
            item->setEditable(false);
            row << item;
        }
        fRows->appendRow(row);
    }
    // An override must return no more entries than the count it is given, as the width loop below
    // runs over all of them. Fewer are fine: the remaining columns keep their field names.
    const QList<QPair<QString, int>> columns = columnTitles(record.count());
    QStringList titles = fFields;
    for (int i = 0; i < columns.size() && i < titles.size(); ++i)
        titles[i] = columns[i].first;
    // Setting the labels also creates the columns when no row came, so an empty result still has
    // headings.
    fRows->setHorizontalHeaderLabels(titles);
    if (auto *grid = findChild<QTableView *>(QStringLiteral("PedigreeGrid")))
        for (int i = 0; i < columns.size(); ++i)
            grid->setColumnWidth(i, columns[i].second);
    return true;
}

void TFindOutsidePedigreeForm::PedigreeGridTitleClick(int column)
{
    if (column < 0 || column >= fFields.size() || fStatement.lines.isEmpty())
        return;
    const bool descending = column == fPreviousColumnIndex;
    // Tried out first because runStatement reports a failure to the user; here a column the
    // database cannot sort by is passed over without a message.
    const TRezuzFindStatement sorted =
        rezuzSortedStatement(fStatement, fFields[column], descending);
    // A failed sort leaves the rows as they were.
    TStatementResult probe = fData.run(sorted.sql(), sorted.values, eStatementUse::suForwardOnly);
    if (!probe.ok())
        return;
    // Releases the trial result before the same statement runs again to fill the grid.
    probe.query.finish();
    // Returning to -1 after a descending sort makes the clicks alternate. Three clicks on column 2
    // sort ascending (index 2), descending (index -1), then ascending again.
    if (runStatement(sorted))
        fPreviousColumnIndex = descending ? -1 : column;
}

void TFindOutsidePedigreeForm::OKBtnClick()
{
    pedigreeNumber.clear();
    const auto *grid = findChild<QTableView *>(QStringLiteral("PedigreeGrid"));
    const int row = grid ? grid->currentIndex().row() : -1;
    int column = -1;
    for (int i = 0; i < fFields.size() && column < 0; ++i)
        if (fFields[i].compare(fNumberField, Qt::CaseInsensitive) == 0)
            column = i;
    // Trimmed so that a number padded by a fixed-width field, such as "123  ", is answered and
    // remembered as "123". A value of blanks alone becomes empty and cancels below.
    if (row >= 0 && row < fRows->rowCount() && column >= 0)
        pedigreeNumber = fRows->item(row, column)->data(Qt::UserRole).toString().trimmed();
    fIgnoreIniFile = true;
    if (pedigreeNumber.isEmpty()) {
        done(mrCancel);
        return;
    }
    History().AddHistoryString(fNumberHistory, pedigreeNumber);
    done(mrOk);
}

QString TFindOutsidePedigreeForm::boxText(const char *name) const
{
    // A combo box of that name is preferred to an edit box, which lets callers read either kind
    // the same way.
    if (const auto *box = findChild<QComboBox *>(QLatin1String(name)))
        return box->currentText();
    if (const auto *edit = findChild<QLineEdit *>(QLatin1String(name)))
        return edit->text();
    return QString();
}
