#include "dataentry/forms/uTestResultsPage.h"

#include "database/uBoundQueryModel.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "database/uTestResultQueries.h"
#include "dataentry/forms/uTestAdministrationForm.h"
#include "dataentry/forms/uTestResultForm.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDateDisplay.h"
#include "model/uPedigree.h"
#include "model/uResultReading.h"
#include "model/uSymbols.h"
#include "model/uTextFormats.h"
#include "ui_uTestResultsPage.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMetaType>
#include <QPushButton>
#include <QTableView>

#include <limits>

namespace {

enum eResultColumn : int {
    rcBlank,
    rcName,
    rcResult,
    rcDescription,
    rcTestDate,
    rcReceived,
};

/** A number as the workstation writes it, with `precision` significant digits. */
QString localeNumberText(double value, int precision)
{
    QString text = formatGeneral(value, precision);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

/** The stored value of the row; invalid where the engine's statement reads none (Access). */
QVariant storedValueOf(const TBoundQueryModel &rows, int row)
{
    return rows.fieldValue(row, QStringLiteral("TestResult"));
}

bool isYesNoRow(const TBoundQueryModel &rows, int row)
{
    return TTestResultForm::isYesNoKind(rows.fieldValue(row, QStringLiteral("TestKind")).toInt());
}

/**
 * A measured result keeps its number; a yes/no one reads as under the individual in the
 * drawing and in the report: from its stored value and whether its result was received.
 */
QVariant resultOf(const TBoundQueryModel &rows, int row, int precision)
{
    const QVariant result = rows.fieldValue(row, QStringLiteral("Result"));
    QVariant number = storedValueOf(rows, row);
    if (isYesNoRow(rows, row)) {
        // Access's statement reads no value beside its word, which says whether it is 1.
        const double value =
            number.isValid()
                ? (number.isNull() ? std::numeric_limits<double>::quiet_NaN() : number.toDouble())
                : (result.toString() == positiveResultText() ? 1 : 0);
        return yesNoResultText(
            value,
            storedTestDate(rows.fieldValue(row, QStringLiteral("DateResultReceived"))).isValid());
    }
    if (!number.isValid())
        number = result;
    if (number.isNull())
        return QString();
    bool isNumber = false;
    const double value = number.toString().toDouble(&isNumber);
    return isNumber ? QVariant(localeNumberText(value, precision)) : result;
}

/**
 * The value the result dialog is given: the stored number in the workstation's form, empty for
 * none. Access's statement gives only the word of a yes/no result: "1" for "+ve", else "0".
 */
QString dialogValueOf(const TBoundQueryModel &rows, int row)
{
    if (!isYesNoRow(rows, row))
        return resultOf(rows, row, 15).toString();
    const QVariant number = storedValueOf(rows, row);
    if (!number.isValid())
        return rows.fieldValue(row, QStringLiteral("Result")).toString() == positiveResultText()
                   ? QStringLiteral("1")
                   : QStringLiteral("0");
    return number.isNull() ? QString() : localeNumberText(number.toDouble(), 15);
}

/** The grid's texts: numbers by formatGeneral, dates in the workstation's short format. */
class TResultsShown final : public QIdentityProxyModel
{
public:
    TResultsShown(TBoundQueryModel &rows, QObject *parent)
        : QIdentityProxyModel(parent)
        , fRows(rows)
    {
        setSourceModel(&rows);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        switch (index.column()) {
        case rcResult:
            return resultOf(fRows, index.row(), 4);
        case rcTestDate:
        case rcReceived: {
            const QDateTime when = storedTestDate(fRows.fieldValue(
                index.row(),
                index.column() == rcTestDate ? QStringLiteral("TestDate")
                                             : QStringLiteral("DateResultReceived")));
            return when.isValid() ? shownDateText(when.date()) : QString();
        }
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    TBoundQueryModel &fRows;
};

} // namespace

TTestResultsPage::TTestResultsPage(QWidget *parent)
    : QWidget(parent)
    , fUi(std::make_unique<Ui::TTestResultsPage>())
{
    fUi->setupUi(this);
    fUi->ResultsGrid->verticalHeader()->hide();
    fUi->ResultsGrid->horizontalHeader()->setStretchLastSection(true);
    connect(fUi->AddResultBtn, &QPushButton::clicked, this, &TTestResultsPage::addResult);
    connect(fUi->EditResultBtn, &QPushButton::clicked, this, &TTestResultsPage::editResult);
    connect(fUi->DeleteResultBtn, &QPushButton::clicked, this, &TTestResultsPage::deleteResult);
    connect(fUi->ResultsGrid, &QTableView::doubleClicked, this, &TTestResultsPage::editResult);
}

TTestResultsPage::~TTestResultsPage() = default;

QTableView *TTestResultsPage::grid() const
{
    return fUi->ResultsGrid;
}

QLabel *TTestResultsPage::note() const
{
    return fUi->TestsNotSavedLabel;
}

TPedigreeDataModule *TTestResultsPage::dataModule() const
{
    if (fSource && fSource->dataModule())
        return fSource->dataModule();
    return PedigreeDataModule();
}

TDataConnection *TTestResultsPage::connection() const
{
    if (fSource && fSource->pedigreeConnection())
        return fSource->pedigreeConnection();
    TPedigreeDataModule *module = PedigreeDataModule();
    return module ? &module->PedigreeDBConnection : nullptr;
}

void TTestResultsPage::showIndividual(TSymbol *symbol,
                                      TPedigree *pedigree,
                                      bool readOnly,
                                      TPedigreeDBSource *source)
{
    fSymbol = symbol;
    fPedigree = pedigree;
    fReadOnly = readOnly;
    fWrote = false;
    fSource = source;
    fIndividualID = symbol ? symbol->getDBID(PedigreeDB) : QString();
    const bool stored = !fIndividualID.isEmpty();
    TDataConnection *results = connection();
    // 1. The note belongs to the form's showing as well: it shows exactly without an id.
    fUi->TestsNotSavedLabel->setVisible(!stored);
    // What this page changes is stored at once, apart from the form's OK and Cancel.
    fUi->StoredAtOnceLabel->setVisible(stored);
    const bool usable = stored && results;
    fUi->ResultsGrid->setEnabled(usable);
    fUi->AddResultBtn->setEnabled(usable && !readOnly);
    fUi->EditResultBtn->setEnabled(false);
    fUi->DeleteResultBtn->setEnabled(usable && !readOnly);
    // 2. A new model for each showing: the connection may have changed.
    fUi->ResultsGrid->setModel(nullptr);
    delete fShown;
    fShown = nullptr;
    delete fModel;
    fModel = nullptr;
    if (!usable)
        return;
    fModel = new TBoundQueryModel(*results, this);
    fModel->setReadOnly(true);
    const auto column = [](const char *field, const char *caption) {
        TBoundQueryModel::TColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromLatin1(caption);
        return c;
    };
    std::vector<TBoundQueryModel::TColumn> columns{column("", " "),
                                                   column("Name", "Test name"),
                                                   column("Result", "Test result"),
                                                   column("Description", "Description of result"),
                                                   column("TestDate", "Test date"),
                                                   column("DateResultReceived", "Result date")};
    columns[rcResult].alignment = Qt::AlignRight | Qt::AlignVCenter;
    fModel->setColumns(std::move(columns));
    fShown = new TResultsShown(*fModel, this);
    fUi->ResultsGrid->setModel(fShown);
    // 3-5. The statement the engine runs, the id as a whole number (0 when it is none).
    bool isNumber = false;
    const int id = fIndividualID.toInt(&isNumber);
    const QString statement = results->dialect() ? results->dialect()->testResultsStatement()
                                                 : accessTestResultsStatement();
    if (!fModel->open(statement, {isNumber ? id : 0}))
        showDBErrors(results->connection());
    fUi->ResultsGrid->resizeColumnsToContents();
    fUi->ResultsGrid->setColumnWidth(rcBlank, 12);
    fUi->EditResultBtn->setEnabled(!fReadOnly && fModel->rowCount() > 0);
}

void TTestResultsPage::reopen()
{
    if (!fModel)
        return;
    if (!fModel->reopen())
        showDBErrors(connection()->connection());
    fUi->EditResultBtn->setEnabled(!fReadOnly && fModel->rowCount() > 0);
    fUi->ResultsGrid->viewport()->update();
}

int TTestResultsPage::rowToChange() const
{
    if (!fModel || fReadOnly || fModel->rowCount() == 0)
        return -1;
    const QModelIndexList rows = fUi->ResultsGrid->selectionModel()
                                     ? fUi->ResultsGrid->selectionModel()->selectedRows()
                                     : QModelIndexList();
    return rows.size() == 1 ? rows.first().row() : -1;
}

bool TTestResultsPage::write(const std::function<bool(TPedigreeDBSource &)> &statement)
{
    bool written = false;
    if (fSource && fSource->pedigreeConnection()) {
        written = statement(*fSource);
        // Another workstation has taken the family (the user has been told): nothing more is
        // written from this page.
        if (fSource->lockLost()) {
            fReadOnly = true;
            fUi->AddResultBtn->setEnabled(false);
            fUi->DeleteResultBtn->setEnabled(false);
        }
    } else if (TPedigreeDataModule *module = dataModule()) {
        // No window's source, so no lock of this workstation to keep: one of the data module.
        QObject owner;
        TPedigreeDBSource own(&owner, module);
        written = statement(own);
    }
    if (written)
        fWrote = true;
    reopen();
    return written;
}

bool TTestResultsPage::writeEntry(TTestResultForm &form,
                                  int key,
                                  const std::optional<QVariant> &keptValue)
{
    if (TPedigreeDataModule *module = dataModule())
        module->setSQLServerDateFormat(*connection());
    TTestResultEntry entry;
    entry.testID = form.testID;
    entry.testDate = form.TestDate;
    entry.received = form.DateReceived;
    entry.value =
        keptValue ? *keptValue : boundResultValue(form.Value, QLocale()).value_or(QVariant());
    entry.description = boundDescription(form.Desc);
    return write([&](TPedigreeDBSource &source) {
        return form.NewRecord ? testResults::insertResult(source, key, fIndividualID, entry)
                              : testResults::updateResult(source, key, entry);
    });
}

void TTestResultsPage::addResult()
{
    if (!fModel || fReadOnly)
        return;
    TTestResultForm form(*connection(), this);
    form.NewRecord = true;
    if (form.execute() != QDialog::Accepted)
        return;
    if (const std::optional<int> key = testResults::newKey(dataModule(),
                                                           QStringLiteral("IndividualTestID"),
                                                           QStringLiteral("IndividualTestResults")))
        writeEntry(form, *key);
}

void TTestResultsPage::editResult()
{
    const int row = rowToChange();
    if (row < 0)
        return;
    TTestResultForm form(*connection(), this);
    form.NewRecord = false;
    form.testID = fModel->fieldValue(row, QStringLiteral("TestID")).toInt();
    form.TestDate = storedTestDate(fModel->fieldValue(row, QStringLiteral("TestDate")));
    form.DateReceived =
        storedTestDate(fModel->fieldValue(row, QStringLiteral("DateResultReceived")));
    // The number in the workstation's own form, so that the box reads it back unchanged.
    const QString given = dialogValueOf(*fModel, row);
    form.Value = given;
    form.Desc = fModel->fieldValue(row, QStringLiteral("Description")).toString();
    const int key = fModel->fieldValue(row, QStringLiteral("IndividualTestID")).toInt();
    const QVariant stored = storedValueOf(*fModel, row);
    const int givenTest = form.testID;
    const QString givenDescription = form.Desc;
    const QDateTime givenDate = form.TestDate;
    const QDateTime givenReceived = form.DateReceived;
    if (form.execute() != QDialog::Accepted)
        return;
    // OK on what the user left as it was shown writes nothing: the row stays as it is stored
    // (a received date that stands for none included).
    if (form.testID == givenTest && form.Value == given && form.Desc == givenDescription
        && form.TestDate == givenDate && form.DateReceived == givenReceived)
        return;
    // A value the user left as it was is written back as it is stored: neither the yes/no tick
    // nor a text of 15 digits gives back every stored number (12.5 is neither 1 nor 0).
    writeEntry(form,
               key,
               form.Value == given && stored.isValid() ? std::optional<QVariant>(stored)
                                                       : std::nullopt);
}

void TTestResultsPage::deleteResult()
{
    const int row = rowToChange();
    if (row < 0)
        return;
    const int key = fModel->fieldValue(row, QStringLiteral("IndividualTestID")).toInt();
    write([key](TPedigreeDBSource &source) { return testResults::deleteResult(source, key); });
}

void TTestResultsPage::closePage()
{
    // What the page wrote is shown in the drawing: the individual's results are read again.
    if (fWrote && fSymbol && fPedigree) {
        if (TPedigreeDBSource *source = fSource) {
            source->getTestResults(*fPedigree, fSymbol);
        } else if (PedigreeDataModule()) {
            QObject owner;
            TPedigreeDBSource reader(&owner);
            reader.getTestResults(*fPedigree, fSymbol);
        }
    }
    fWrote = false;
    if (fModel)
        fModel->close();
    fUi->EditResultBtn->setEnabled(false);
}
