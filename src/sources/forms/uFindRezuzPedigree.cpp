#include "sources/forms/uFindRezuzPedigree.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uClock.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDateTimeFormat.h"
#include "foundation/uHelp.h"
#include "foundation/uHistory.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>

namespace {

const QString kNumberHistory = QStringLiteral("RezuzNumber");
constexpr int kHelpTopic = 1200;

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

TFindRezuzPedigreeForm::TFindRezuzPedigreeForm(TDataConnection &data, QWidget *parent)
    : TFindPedigreeForm(parent)
    , fData(data)
{
    setWindowTitle(QStringLiteral("Find Rezuz Pedigree Form"));
    fIgnoreIniFile = true;
    fRows = new QStandardItemModel(this);
    if (auto *grid = findChild<QTableView *>(QStringLiteral("PedigreeGrid")))
        grid->setModel(fRows);
    // The inputs the Rezuz search has no use for.
    for (const char *name : {"Panel",
                             "ReadOnlyCB",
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
}

TFindRezuzPedigreeForm::~TFindRezuzPedigreeForm() = default;

TDataConnection *TFindRezuzPedigreeForm::connection() const
{
    return fShowing ? nullptr : &fData;
}

void TFindRezuzPedigreeForm::FormShow()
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
        numbers->addItems(History().GetHistoryList(kNumberHistory));
        numbers->setCurrentIndex(-1);
        numbers->clearEditText();
    }
}

void TFindRezuzPedigreeForm::FindBtnClick()
{
    TRezuzFindCriteria criteria;
    if (auto *numbers = findChild<QComboBox *>(QStringLiteral("PedNumCB")))
        criteria.pedigreeNumber = numbers->currentText();
    if (auto *surname = findChild<QLineEdit *>(QStringLiteral("NameEB")))
        criteria.surname = surname->text();
    if (auto *forename = findChild<QLineEdit *>(QStringLiteral("ForenameEB")))
        criteria.forename = forename->text();
    if (auto *born = findChild<QDateEdit *>(QStringLiteral("DOBEB")))
        criteria.birthDate = born->date();
    if (auto *tolerance = findChild<QSpinBox *>(QStringLiteral("toleranceSE")))
        criteria.tolerance = tolerance->value();
    criteria.today = clockToday();
    fPreviousColumnIndex = -1;
    if (!runStatement(rezuzFindStatement(criteria)))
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

bool TFindRezuzPedigreeForm::runStatement(const TRezuzFindStatement &statement)
{
    TStatementResult read =
        fData.run(statement.sql(), statement.values, eStatementUse::suForwardOnly);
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
    fNumCol = record.count();
    while (read.query.next()) {
        QList<QStandardItem *> row;
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = read.query.value(i);
            auto *item = new QStandardItem(shownValue(value));
            item->setData(value, Qt::UserRole);
            item->setEditable(false);
            row << item;
        }
        fRows->appendRow(row);
    }
    const QList<QPair<QString, int>> columns = rezuzFindColumns(fNumCol);
    QStringList titles = fFields;
    for (int i = 0; i < columns.size() && i < titles.size(); ++i)
        titles[i] = columns[i].first;
    fRows->setHorizontalHeaderLabels(titles);
    if (auto *grid = findChild<QTableView *>(QStringLiteral("PedigreeGrid")))
        for (int i = 0; i < columns.size(); ++i)
            grid->setColumnWidth(i, columns[i].second);
    return true;
}

void TFindRezuzPedigreeForm::PedigreeGridTitleClick(int column)
{
    if (column < 0 || column >= fFields.size() || fStatement.lines.isEmpty())
        return;
    const bool descending = column == fPreviousColumnIndex;
    const TRezuzFindStatement sorted =
        rezuzSortedStatement(fStatement, fFields[column], descending);
    // A failed sort leaves the rows as they were.
    TStatementResult probe = fData.run(sorted.sql(), sorted.values, eStatementUse::suForwardOnly);
    if (!probe.ok())
        return;
    probe.query.finish();
    if (runStatement(sorted))
        fPreviousColumnIndex = descending ? -1 : column;
}

void TFindRezuzPedigreeForm::OKBtnClick()
{
    pedigreeNumber.clear();
    const auto *grid = findChild<QTableView *>(QStringLiteral("PedigreeGrid"));
    const int row = grid ? grid->currentIndex().row() : -1;
    int column = -1;
    for (int i = 0; i < fFields.size() && column < 0; ++i)
        if (fFields[i].compare(QLatin1String("PedNo"), Qt::CaseInsensitive) == 0)
            column = i;
    if (row >= 0 && row < fRows->rowCount() && column >= 0)
        pedigreeNumber = fRows->item(row, column)->data(Qt::UserRole).toString().trimmed();
    fIgnoreIniFile = true;
    if (pedigreeNumber.isEmpty()) {
        done(mrCancel);
        return;
    }
    History().AddHistoryString(kNumberHistory, pedigreeNumber);
    done(mrOk);
}

void TFindRezuzPedigreeForm::HelpBtnClick()
{
    showHelpTopic(kHelpTopic);
}

QString findRezuzFamily(QObject *owner, TDataConnection &data)
{
    TFindRezuzPedigreeForm form(data, qobject_cast<QWidget *>(owner));
    return form.showFind() == mrOk ? form.pedigreeNumber : QString();
}
