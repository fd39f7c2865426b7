#include "database/uOptionsQueries.h"

#include "database/uPedigreeDataModule.h"
#include "database/uUserTables.h"
#include "foundation/uDBErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

namespace {

TDataConnection *pedigreeConnection()
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module || !module->PedigreeDBConnection.Connected())
        return nullptr;
    return &module->PedigreeDBConnection;
}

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
    auto *model = new QSqlTableModel(parent, connection->database());
    model->setTable(QStringLiteral("Users"));
    model->setEditStrategy(QSqlTableModel::OnRowChange);
    const int userID = model->record().indexOf(QStringLiteral("UserID"));
    if (userID >= 0)
        model->setSort(userID, Qt::AscendingOrder);
    if (!model->select()) {
        connection->connection().setLastError(model->lastError());
        showDBErrors(connection->connection(), QStringLiteral("Users"));
        delete model;
        return nullptr;
    }
    return model;
}
