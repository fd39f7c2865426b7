#include "database/uOptionsQueries.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uAnsi.h"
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
    QSqlQuery query(connection->database());
    if (!connection->execBound(query,
                               QStringLiteral("SELECT Settings FROM DatabaseInformation;"))) {
        showDBErrors(connection->connection());
        return std::nullopt;
    }
    if (!query.next())
        return QByteArray();
    const QVariant value = query.value(0);
    if (value.isNull())
        return QByteArray();
    // A memo column comes back as text; a binary one as the stored bytes.
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return toWindows1252(value.toString());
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
