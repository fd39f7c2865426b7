/*
 * Shows a query's result as an editable Qt table and writes each edited cell straight back to the
 * database. Opening a query copies all its rows into memory, and reads, searches and key values
 * are then served from that copy. Columns are matched to the result by field name, so their order
 * is independent of the SQL. An edit is checked and converted, sent as an UPDATE and entered in
 * the copy only after the write succeeded, followed by the change signals. Editing needs a target
 * table, its key fields, an editable column and a model that is not read-only.
 */
#include "uBoundQueryModel.h"

#include "foundation/uMessageDialog.h"
#include "uPedigreeDataModule.h"

#include <QLocale>
#include <QSqlRecord>

#include <algorithm>

TBoundQueryModel::TBoundQueryModel(TDataConnection &connection, QObject *parent)
    : QAbstractTableModel(parent)
    , fConnection(connection)
{}

TBoundQueryModel::~TBoundQueryModel() = default;

// The reset makes attached views ask for column count and headers again. Loaded rows stay as they
// are, since cells look up their field by name at each read.
void TBoundQueryModel::setColumns(std::vector<TColumn> columns)
{
    beginResetModel();
    fColumns = std::move(columns);
    endResetModel();
}

// The names go into the UPDATE text exactly as given. The key fields must also be among the
// query's result fields, because their values are read from the loaded row.
void TBoundQueryModel::setTarget(const QString &table, const QStringList &keyFields)
{
    fTable = table;
    fKeyFields = keyFields;
}

void TBoundQueryModel::setReadOnly(bool readOnly)
{
    fReadOnly = readOnly;
}

bool TBoundQueryModel::open(const QString &sql, const QVariantList &values)
{
    beginResetModel();
    // Kept even when the query then fails, so that reopen can try it again.
    fSql = sql;
    fValues = values;
    fRows.clear();
    fFieldNames.clear();
    fOpen = false;
    // The result can be read only once from front to back, which is why every row is copied below.
    TStatementResult result = fConnection.run(sql, values, eStatementUse::suForwardOnly);
    if (result) {
        const QSqlRecord record = result.query.record();
        for (int i = 0; i < record.count(); ++i)
            fFieldNames << record.fieldName(i);
        while (result.query.next()) {
            QVariantList row;
            row.reserve(record.count());
            for (int i = 0; i < record.count(); ++i)
                row << result.query.value(i);
            fRows << row;
        }
        // Also reached with no rows: an empty result is open, while a failed query leaves an empty
        // model that is not open.
        fOpen = true;
    }
    endResetModel();
    return fOpen;
}

bool TBoundQueryModel::reopen()
{
    // The statement is empty before the first open and after close, so there is nothing to repeat
    // then.
    if (fSql.isEmpty())
        return false;
    return open(fSql, fValues);
}

void TBoundQueryModel::close()
{
    beginResetModel();
    fRows.clear();
    fFieldNames.clear();
    fSql.clear();
    fValues.clear();
    fOpen = false;
    endResetModel();
}

// Ignores case, and the first match wins when two result fields share a name. An unknown field or
// a row out of range gives an invalid QVariant, which callers see as null.
QVariant TBoundQueryModel::fieldValue(int row, const QString &field) const
{
    if (row < 0 || row >= fRows.size())
        return {};
    for (int i = 0; i < fFieldNames.size(); ++i) {
        if (fFieldNames.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return fRows.at(row).at(i);
    }
    return {};
}

int TBoundQueryModel::findRow(const QString &field, const QVariant &value) const
{
    const QString text = value.toString();
    for (int row = 0; row < fRows.size(); ++row) {
        // Both sides are compared as text without regard to case, so the number 5 finds "5", and a
        // null value finds a row whose field is NULL or empty.
        if (fieldValue(row, field).toString().compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

int TBoundQueryModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell is being asked for its children; a table has none.
    return parent.isValid() ? 0 : int(fRows.size());
}

int TBoundQueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fColumns.size());
}

QVariant TBoundQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= int(fColumns.size()))
        return {};
    const TColumn &column = fColumns[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant value = fieldValue(index.row(), column.field);
        // An editor is given empty text for NULL, so it starts as a text field; for display the
        // cell has no value at all.
        if (value.isNull())
            return role == Qt::EditRole ? QVariant(QString()) : QVariant();
        // Fifteen significant digits hide binary rounding, so 0.30000000000000004 shows as 0.3.
        // The edit role skips this and hands out the stored value.
        if (column.kind == eValueKind::vkNumber && role == Qt::DisplayRole)
            return QLocale().toString(value.toDouble(), 'g', 15);
        return value;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    default:
        return {};
    }
}

QVariant TBoundQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles go to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= int(fColumns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const TColumn &column = fColumns[std::size_t(section)];
    return column.caption.isEmpty() ? column.field : column.caption;
}

Qt::ItemFlags TBoundQueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid() && !fReadOnly && !fTable.isEmpty() && index.column() < int(fColumns.size())
        && fColumns[std::size_t(index.column())].editable)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TBoundQueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Relies on flags for the whole permission check, including a valid index and column, so the
    // column access below needs no test of its own.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const TColumn &column = fColumns[std::size_t(index.column())];
    const QString text = value.toString().trimmed();
    QVariant bound;
    switch (column.kind) {
    case eValueKind::vkWholeNumber:
        if (!text.isEmpty()) {
            bool ok = false;
            const qlonglong number = QLocale().toLongLong(text, &ok);
            // The user's locale has the first say; the plain reading without locale rules is tried
            // only when that fails.
            const qlonglong plain = ok ? number : text.toLongLong(&ok);
            if (!ok) {
                showMessageDialog(fMessageTitle,
                                  QStringLiteral("The value is not a whole number - ") + text,
                                  QString(),
                                  cbOK,
                                  0,
                                  tiError);
                return false;
            }
            bound = plain;
        }
        break;
    case eValueKind::vkNumber:
        if (!text.isEmpty()) {
            bool ok = false;
            const double number = QLocale().toDouble(text, &ok);
            if (!ok) {
                showMessageDialog(fMessageTitle,
                                  QStringLiteral("The value is not numeric - ") + text,
                                  QString(),
                                  cbOK,
                                  0,
                                  tiError);
                return false;
            }
            bound = number;
        }
        break;
    case eValueKind::vkText:
        // Text keeps its leading and trailing spaces, unlike the numbers, which are parsed from
        // the trimmed form.
        if (!value.toString().isEmpty())
            bound = value.toString();
        break;
    }
    // Empty input leaves the value unset and is stored as NULL. The null carries a type, so it is
    // a valid QVariant that is bound as NULL.
    if (column.kind != eValueKind::vkText && !bound.isValid())
        bound = QVariant(QMetaType::fromType<double>()); // NULL
    if (column.kind == eValueKind::vkText && !bound.isValid())
        bound = QVariant(QMetaType::fromType<QString>());

    const QString target = column.targetColumn.isEmpty() ? column.field : column.targetColumn;
    // With one key field Id, the result reads UPDATE T SET Name=:param0 WHERE Id=:param1; the new
    // value is number 0 and key i is number i + 1, the same order as in the list of values.
    QString sql = QStringLiteral("UPDATE ") + fTable + QStringLiteral(" SET ") + target
                  + QStringLiteral("=:param0 WHERE ");
    QVariantList values{bound};
    for (int i = 0; i < fKeyFields.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(" AND ");
        sql += fKeyFields.at(i) + QStringLiteral("=:param") + QString::number(i + 1);
        // Key values come from the loaded row, which still holds the old content. An edit of a key
        // field therefore finds its record by the value before the change.
        values << fieldValue(index.row(), fKeyFields.at(i));
    }
    sql += QLatin1Char(';');
    // A cell writer, when set, takes the place of the connection. If it refuses, no message is
    // shown here and the loaded row stays unchanged.
    if (fCellWriter) {
        if (!fCellWriter(sql, values))
            return false;
    } else if (const TStatementResult result = fConnection.run(sql, values); !result) {
        // A refusal the connection has told in its own words is not told a second time.
        const QList<TDBError> &errors = fConnection.connection().errors();
        // The test for an empty list is needed because all_of is true for no elements, and a
        // failure without recorded errors would then pass in silence.
        const bool told = !errors.isEmpty()
                          && std::all_of(errors.begin(), errors.end(), [this](const TDBError &e) {
                                 return fConnection.connection().isTold(e);
                             });
        if (!told)
            showMessageDialog(fMessageTitle,
                              QStringLiteral("The value could not be stored."),
                              result.error.text(),
                              cbOK,
                              0,
                              tiError);
        return false;
    }
    // The copy takes the converted value without asking the database again; anything the database
    // changes by itself shows up after a reopen. The loop goes on after a match, so fields with
    // the same name stay alike.
    for (int i = 0; i < fFieldNames.size(); ++i) {
        if (fFieldNames.at(i).compare(column.field, Qt::CaseInsensitive) == 0)
            fRows[index.row()][i] = bound;
    }
    Q_EMIT dataChanged(index, index);
    // Sent last, when the database and the loaded row both hold the new value, so a receiver can
    // read either.
    Q_EMIT cellWritten(index.row(), column.field);
    return true;
}
