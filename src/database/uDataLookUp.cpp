#include "database/uDataLookUp.h"

#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uGeneralRoutines.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <utility>

namespace {

const QString kTable = QStringLiteral("DataLookUp");

/**
 * The key a text is found by. Compared here rather than by the engine: SQLite's `lower` and
 * `LIKE` fold ASCII letters only, so "ÅLAND" would never find "åland" there.
 */
QString foldedKey(const QString &text)
{
    return text.toCaseFolded();
}

[[noreturn]] void fail(const TStatementResult &result)
{
    throw TDatabaseError(result.error.text().toStdString());
}

} // namespace

TDataLookUp::TDataLookUp(TDataConnection &connection, QString tableName)
    : fConnection(connection)
    , fTableName(std::move(tableName))
    , fInputWidth(keptTextWidth(connection.database(), kTable, QStringLiteral("InputValue")))
{}

void TDataLookUp::read()
{
    fRows.clear();
    fByInput.clear();
    TStatementResult result =
        fConnection.run(QStringLiteral("SELECT InputValue, ValueID, TableValue FROM DataLookUp "
                                       "WHERE TableName = ?"),
                        {fTableName},
                        eStatementUse::suForwardOnly);
    if (!result)
        fail(result);
    while (result.query.next()) {
        bool isNumber = false;
        const int id = result.query.value(1).toInt(&isNumber);
        keep({result.query.value(0).toString(),
              isNumber ? id : -1,
              result.query.value(2).toString()});
    }
}

const TDataLookUp::TRow *TDataLookUp::find(const QString &inputValue) const
{
    const auto found = fByInput.constFind(lookUpKey(inputValue));
    return found == fByInput.cend() ? nullptr : &fRows[std::size_t(*found)];
}

QStringList TDataLookUp::append(const QString &inputValue, int valueID, const QString &tableValue)
{
    QString input = inputValue;
    QString value = tableValue;
    QStringList cut;
    cutToColumn(input, fInputWidth, "imported name", cut);
    cutToColumn(value,
                keptTextWidth(fConnection.database(), kTable, QStringLiteral("TableValue")),
                "matched name",
                cut);
    const TStatementResult result = fConnection.run(
        QStringLiteral("INSERT INTO DataLookUp (InputValue, ValueID, TableValue, TableName) "
                       "VALUES (?, ?, ?, ?)"),
        {input, valueID, value, fTableName});
    if (!result)
        fail(result);
    keep({input, valueID, value});
    return cut;
}

QString TDataLookUp::lookUpKey(const QString &inputValue) const
{
    // A text stored whole before its column was kept to its width is found by the same key.
    return foldedKey(fInputWidth > 0 ? cutToWidth(inputValue, fInputWidth) : inputValue);
}

void TDataLookUp::keep(TRow row)
{
    // The table has no unique text: the first row of a text is the one found, as before.
    const QString key = lookUpKey(row.InputValue);
    if (!fByInput.contains(key))
        fByInput.insert(key, int(fRows.size()));
    fRows.push_back(std::move(row));
}
