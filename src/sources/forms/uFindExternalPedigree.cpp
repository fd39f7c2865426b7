/*
 * Searches an outside clinical database with a statement taken from the link file and hands back
 * the number of the family picked. FindBtnClick prepares the lines and bound values, and
 * runStatement runs them into the grid. A title click replaces the last line and runs the rest
 * again, so it depends on an earlier search. OKBtnClick turns the current row into the number that
 * findExternalPedigree returns.
 */
#include "sources/forms/uFindExternalPedigree.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "foundation/uHistory.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "sources/uExternalDB.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>

#include <utility>

namespace {

const QString kHistory = QStringLiteral("ExternalDBNumber");
const QString kNumberField = QStringLiteral("pedigreeNumber");

/** The titles of the first columns, by position, with their widths. */
struct TColumnTitle
{
    const char *title;
    int width;
};
// Matched by position, not by field name, so the link file's query has to select its columns in
// this order for the titles to fit. Fields past the sixth keep the name the database gives them.
constexpr TColumnTitle kTitles[] = {{"Pedigree No", 96},
                                    {"Pedigree name", 96},
                                    {"Pedigree ID", 80},
                                    {"Comment", 360},
                                    {"Date created", 80},
                                    {"Deleted", 56}};

/** The column a title click sorts by, as the pedigree database names it. */
QString sortField(const QString &field)
{
    // Compared with exact case; a name not listed passes through unchanged. A first click on a
    // column named PedID gives "ORDER BY UserPedigreeID ASC;".
    static const std::pair<const char *, const char *> renamed[] = {
        {"PedID", "UserPedigreeID"}, {"Lock_Time", "LockDateTime"}, {"Locked", "IsLocked"}};
    for (const auto &[shown, stored] : renamed)
        if (field == QLatin1String(shown))
            return QLatin1String(stored);
    return field;
}

} // namespace

TFindExternalPedigreeForm::TFindExternalPedigreeForm(TDataConnection &connection,
                                                     QStringList queryTxt,
                                                     QWidget *parent)
    : TFindPedigreeForm(parent)
    , fConnection(connection)
    , fQueryTxt(std::move(queryTxt))
    , fRows(new QStandardItemModel(this))
{
    setWindowTitle(QStringLiteral("Find External Pedigree Form"));
    fRows->setObjectName(QStringLiteral("ExtQuery"));
    // The outside database's rows belong to no group of the pedigree database: they are
    // listed as found, in the order the database sorts them.
    findChild<QTableView *>(QStringLiteral("PedigreeGrid"))->setModel(fRows);
}

TFindExternalPedigreeForm::~TFindExternalPedigreeForm() = default;

void TFindExternalPedigreeForm::FormShow()
{
    TFindPedigreeForm::FormShow();
    fIgnoreIniFile = true;
    for (const char *name : {"NameLbl",
                             "NameEB",
                             "ForenameLbl",
                             "ForenameEB",
                             "DOBLbl",
                             "DOBEB",
                             "PlusMinusLbl",
                             "toleranceSE",
                             "DaysLbl",
                             "SSNLbl",
                             "edtSSN",
                             "DiseaseLbl",
                             "DiseaseCB",
                             "UserIDLbl",
                             "UserIDEB",
                             "ReadOnlyCB",
                             "AdvancedBtn",
                             "RepeatBtn"})
        if (QWidget *widget = findChild<QWidget *>(QLatin1String(name)))
            widget->hide();
    auto *number = findChild<QComboBox *>(QStringLiteral("PedNumCB"));
    number->clear();
    number->addItems(History().GetHistoryList(kHistory));
    // A combo box selects the first item added to it when empty. Without this, a number from the
    // history would be searched for when the user typed none.
    number->setCurrentIndex(-1);
    number->clearEditText();
    fRows->clear();
    fFields.clear();
    fLines.clear();
    fValues.clear();
    fPreviousColumnIndex = -1;
}

void TFindExternalPedigreeForm::FindBtnClick()
{
    // Read anew for each search, because the previous one may have dropped the number line or
    // replaced the sort line. A missing query and an empty one both end in the message below.
    fLines =
        linkfile::namedQuery(fQueryTxt, QStringLiteral("extPedigrees")).value_or(QStringList());
    if (fLines.isEmpty()) {
        showMessageDialog(QStringLiteral("Locating pedigree in external database"),
                          QStringLiteral("Unable to locate query for pedigrees"),
                          QStringLiteral("Please check the external queries file"),
                          cbOK,
                          0,
                          tiInformation,
                          this);
        return;
    }
    fValues.clear();
    fPreviousColumnIndex = -1;
    const QString number = findChild<QComboBox *>(QStringLiteral("PedNumCB"))->currentText();
    // With SELECT, FROM, WHERE and ORDER BY on four lines, the number line is index 2. With no
    // number typed it is removed, leaving three lines and nothing bound. The ORDER BY line stays
    // last either way, which the title click relies on. A query of a single line runs as written.
    if (fLines.size() >= 2) {
        // The number is bound, never written into the statement.
        const qsizetype numberLine = fLines.size() - 2;
        if (number.isEmpty())
            fLines.removeAt(numberLine);
        else if (fLines[numberLine].contains(QLatin1String(":famID"), Qt::CaseInsensitive))
            fValues << number;
    }
    // A failed search closes the dialog as cancelled, while a failed sort only reports the error
    // and leaves it open.
    if (!runStatement()) {
        showDBErrors(fConnection.connection());
        fIgnoreIniFile = true;
        done(mrCancel);
    }
}

// Copies the whole result into the model, so the forward-only query is not needed once this
// returns. The old rows go and OK is disabled before the statement runs, so a failure leaves an
// empty grid with nothing to accept.
bool TFindExternalPedigreeForm::runStatement()
{
    fRows->clear();
    fFields.clear();
    auto *ok = findChild<QPushButton *>(QStringLiteral("OKBtn"));
    ok->setEnabled(false);
    TStatementResult result =
        fConnection.run(fLines.join(QLatin1Char('\n')), fValues, eStatementUse::suForwardOnly);
    if (!result.ok())
        return false;
    const QSqlRecord record = result.query.record();
    for (int i = 0; i < record.count(); ++i)
        fFields << record.fieldName(i);
    // Set even when no row follows: the model takes header titles only for columns it has, and
    // this lets an empty result still show them.
    fRows->setColumnCount(int(fFields.size()));
    while (result.query.next()) {
        QList<QStandardItem *> row;
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = result.query.value(i);
            // The comment is shown as plain text, whatever its type in the database.
            auto *item = new QStandardItem(value.isNull() ? QString() : value.toString());
            item->setEditable(false);
            item->setData(value, Qt::UserRole);
            row << item;
        }
        fRows->appendRow(row);
    }
    auto *grid = findChild<QTableView *>(QStringLiteral("PedigreeGrid"));
    for (int i = 0; i < int(fFields.size()); ++i) {
        const bool titled = i < int(std::size(kTitles));
        fRows->setHeaderData(
            i, Qt::Horizontal, titled ? QString::fromLatin1(kTitles[i].title) : fFields[i]);
        if (titled)
            grid->setColumnWidth(i, kTitles[i].width);
    }
    const bool found = fRows->rowCount() > 0;
    ok->setEnabled(found);
    ok->setDefault(found);
    findChild<QPushButton *>(QStringLiteral("FindBtn"))->setDefault(!found);
    if (found)
        grid->setCurrentIndex(fRows->index(0, 0));
    grid->setFocus();
    return true;
}

void TFindExternalPedigreeForm::PedigreeGridTitleClick(int column)
{
    if (column < 0 || column >= int(fFields.size()) || fLines.isEmpty()
        || fFields[column] == QLatin1String("Comment"))
        return;
    const bool again = column == fPreviousColumnIndex;
    fPreviousColumnIndex = column;
    // Leaves fValues alone, so the same family number is bound again. Further clicks on the same
    // column stay descending until another column is clicked or a new search resets the index.
    fLines.last() = QStringLiteral("ORDER BY ") + sortField(fFields[column])
                    + (again ? QStringLiteral(" DESC;") : QStringLiteral(" ASC;"));
    if (!runStatement())
        showDBErrors(fConnection.connection());
}

void TFindExternalPedigreeForm::OKBtnClick()
{
    pedigreeNumber.clear();
    int numberColumn = -1;
    for (int i = 0; i < int(fFields.size()) && numberColumn < 0; ++i)
        if (fFields[i].compare(kNumberField, Qt::CaseInsensitive) == 0)
            numberColumn = i;
    const int row = findChild<QTableView *>(QStringLiteral("PedigreeGrid"))->currentIndex().row();
    // With no current row the index row is -1, and without a pedigreeNumber field numberColumn
    // stays -1. Both leave the number empty, and the dialog then closes as cancelled with no
    // history entry.
    if (numberColumn >= 0 && row >= 0 && row < fRows->rowCount())
        pedigreeNumber = fRows->item(row, numberColumn)->text();
    fIgnoreIniFile = true;
    if (pedigreeNumber.isEmpty()) {
        done(mrCancel);
        return;
    }
    History().AddHistoryString(kHistory, pedigreeNumber);
    done(mrOk);
}

void TFindExternalPedigreeForm::HelpBtnClick()
{
    TFindPedigreeForm::HelpBtnClick();
    showHelpTopic(1200);
}

std::optional<QString>
findExternalPedigree(QObject *owner, const QStringList &linkLines, TDataConnection &connection)
{
    // An owner that is not a widget casts to null, and the dialog then has no parent.
    TFindExternalPedigreeForm form(connection, linkLines, qobject_cast<QWidget *>(owner));
    if (form.showFind() != mrOk)
        return std::nullopt;
    return form.pedigreeNumber;
}
