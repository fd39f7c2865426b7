// Writers of a pedigree's own rows: symbol meanings.

#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

[[noreturn]] void reportAndThrow(TDataConnection &connection)
{
    showDBErrors(connection.connection());
    const QString text = connection.connection().errors().isEmpty()
                             ? QStringLiteral("The statement failed.")
                             : connection.connection().errors().constLast().description;
    throw TDatabaseError(text.toStdString());
}

QString textLiteral(const QSqlDatabase &db, const QString &text)
{
    QSqlField field(QStringLiteral("v"), QMetaType(QMetaType::QString));
    field.setValue(text);
    return db.driver()
               ? db.driver()->formatValue(field)
               : QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))
                     + QLatin1Char('\'');
}

} // namespace

void TPedigreeDBSource::saveSymbolMeanings(int pedigreeID,
                                           const TSymbolMeanings &symMeanings,
                                           TPedigree &pedigree,
                                           QStringList *outList)
{
    if (UserDetails().UserCanReadOnly() || !fPedigreeConnection)
        return;
    TDataConnection &connection = *fPedigreeConnection;
    const QString pedID = QString::number(pedigreeID);

    // Collecting statements: every mark, default or not, its text written in.
    if (outList) {
        const QSqlDatabase db = connection.database();
        for (int i = 0; i < int(symMeanings.size()); ++i)
            outList->append(QStringLiteral("INSERT INTO SymbolMeanings(SymbolID, PedigreeID, "
                                           "SymbolMeaning) VALUES(")
                            + QString::number(i) + QStringLiteral(", ") + pedID
                            + QStringLiteral(", ") + textLiteral(db, symMeanings[std::size_t(i)])
                            + QStringLiteral(");"));
        return;
    }

    QSqlQuery stored(connection.database());
    if (!connection.execBound(stored,
                              QStringLiteral("SELECT * FROM SymbolMeanings WHERE PedigreeID=")
                                  + pedID + QStringLiteral(";")))
        reportAndThrow(connection);
    QHash<int, QString> rows;
    while (stored.next())
        rows.insert(intFromField(stored.record().value(QStringLiteral("SymbolID")), -1),
                    stringFromField(stored.record().value(QStringLiteral("SymbolMeaning"))));
    stored.finish();

    for (int i = 0; i < int(symMeanings.size()); ++i) {
        const QString &meaning = symMeanings[std::size_t(i)];
        const QString name = symbolTypeName(eSymbolTypes(i));
        QSqlQuery query(connection.database());
        const QString where = QStringLiteral(" WHERE PedigreeID=") + pedID
                              + QStringLiteral(" AND SymbolID=") + QString::number(i)
                              + QStringLiteral(";");
        if (rows.contains(i)) {
            if (meaning == name) {
                if (!connection.execBound(query,
                                          QStringLiteral("DELETE FROM SymbolMeanings") + where))
                    reportAndThrow(connection);
            } else if (meaning != rows.value(i)) {
                if (!connection.execBound(
                        query,
                        QStringLiteral("UPDATE SymbolMeanings SET SymbolMeaning=:param0") + where,
                        {meaning}))
                    reportAndThrow(connection);
            }
            continue;
        }
        if (meaning == name)
            continue;
        const QString insert = QStringLiteral("INSERT INTO SymbolMeanings(SymbolID, PedigreeID, "
                                              "SymbolMeaning) VALUES(")
                               + QString::number(i) + QStringLiteral(", ") + pedID
                               + QStringLiteral(", :param0);");
        const QString value = meaning.isEmpty() ? name : meaning;
        if (connection.execBound(query, insert, {value}))
            continue;
        // Refused: the mark's name is missing from the names table; add it and try again.
        QSqlQuery names(connection.database());
        if (!connection.execBound(
                names,
                QStringLiteral("INSERT INTO SymbolNames (SymbolID, SymbolName) VALUES(")
                    + QString::number(i) + QStringLiteral(", :param0);"),
                {name}))
            reportAndThrow(connection);
        QSqlQuery again(connection.database());
        if (!connection.execBound(again, insert, {meaning}))
            reportAndThrow(connection);
    }
    pedigree.setWasUpdated(true);
}
