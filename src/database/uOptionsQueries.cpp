/*
 * Gives the settings dialog its data from the pedigree database: the log-in memo and an editable
 * model of the users' table. Both entry points first ask pedigreeConnection for the data module's
 * open connection and return an empty result without one. The model keeps a reference to that
 * connection, so that each row it writes later is checked against an open check-point first.
 */
#include "database/uOptionsQueries.h"

#include "database/uPedigreeDataModule.h"
#include "database/uUserTables.h"
#include "foundation/uDBErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

namespace {

// Borrowed from the data module, so callers must not delete it. A closed connection gives null; it
// is not opened here.
TDataConnection *pedigreeConnection()
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module || !module->PedigreeDBConnection.Connected())
        return nullptr;
    return &module->PedigreeDBConnection;
}

// The users' rows as the grid edits them. Its writes do not go through the connection's run:
// each asks the connection first whether a check-point refuses it.
class TUsersTableModel final : public QSqlTableModel
{
public:
    TUsersTableModel(QObject *parent, TDataConnection &connection)
        : QSqlTableModel(parent, connection.database())
        , fConnection(connection)
    {}

protected:
    bool updateRowInTable(int row, const QSqlRecord &values) override
    {
        // The check comes first so that a refusal short-circuits the write; false tells the model
        // that the row was not stored.
        return !refused() && QSqlTableModel::updateRowInTable(row, values);
    }
    bool insertRowIntoTable(const QSqlRecord &values) override
    {
        return !refused() && QSqlTableModel::insertRowIntoTable(values);
    }
    bool deleteRowFromTable(int row) override
    {
        return !refused() && QSqlTableModel::deleteRowFromTable(row);
    }

private:
    bool refused()
    {
        if (!fConnection.refuseAndTellWrite(QStringLiteral("Users")))
            return false;
        // Copies the refusal into the model's own lastError, where a view looks after a failed
        // submit. constLast needs a non-empty list, so the refusal must already be recorded in the
        // connection's errors.
        setLastError(QSqlError(QString(),
                               fConnection.connection().errors().constLast().description,
                               QSqlError::StatementError));
        return true;
    }

    TDataConnection &fConnection;
};

} // namespace

std::optional<QByteArray> readLoginMemo()
{
    TDataConnection *connection = pedigreeConnection();
    if (!connection)
        return std::nullopt;
    return readStoredLoginMemo(*connection);
}

QSqlTableModel *openUsersModel(QObject *parent)
{
    TDataConnection *connection = pedigreeConnection();
    if (!connection)
        return nullptr;
    auto *model = new TUsersTableModel(parent, *connection);
    model->setTable(QStringLiteral("Users"));
    model->setEditStrategy(QSqlTableModel::OnRowChange);
    // The column is looked up after setTable, which fills the record, and the sort is set before
    // select, which builds the query from it. Without a UserID column the index is -1 and the rows
    // stay unsorted.
    const int userID = model->record().indexOf(QStringLiteral("UserID"));
    if (userID >= 0)
        model->setSort(userID, Qt::AscendingOrder);
    if (!model->select()) {
        // The select ran through the model, so its error is handed to the connection that
        // showDBErrors is given.
        connection->connection().setLastError(model->lastError());
        showDBErrors(connection->connection(), QStringLiteral("Users"));
        delete model;
        return nullptr;
    }
    return model;
}
