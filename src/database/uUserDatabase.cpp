#include "database/uUserDatabase.h"

#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uDBErrors.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QSqlDriver>
#include <QSqlRecord>

namespace {

const QString kAccessionNo = QStringLiteral("AccessionNo");
const QString kPedigreeID = QStringLiteral("PedigreeID");
constexpr int kFirstChoosable = 2;
constexpr int kHighestPosition = 255;

bool startsWithUpper(const QString &name, QLatin1String prefix)
{
    return name.startsWith(prefix, Qt::CaseInsensitive);
}

// The type's name without its width or modifiers: "TINYINT(1) UNSIGNED" is TINYINT.
QString baseType(const QString &declaredType)
{
    const QString type = declaredType.trimmed().toUpper();
    qsizetype end = 0;
    while (end < type.size() && (type.at(end).isLetterOrNumber() || type.at(end) == u'_'))
        ++end;
    return type.left(end);
}

} // namespace

TUserDatabase::TUserDatabase(TPedigreeDataModule &module)
    : fModule(module)
{}

TUserDatabase::~TUserDatabase() = default;

TUserDatabase::eTableKind TUserDatabase::tableKind(const QString &name, bool hasKeys)
{
    if (startsWithUpper(name, QLatin1String("EXT")))
        return eTableKind::tkExternal;
    if (name.startsWith(u'~'))
        return eTableKind::tkHidden;
    if (startsWithUpper(name, QLatin1String("LIST")))
        return eTableKind::tkLookup;
    if (startsWithUpper(name, QLatin1String("USER")))
        return eTableKind::tkUser;
    return hasKeys ? eTableKind::tkData : eTableKind::tkOther;
}

TUserDatabase::eFieldControl TUserDatabase::fieldControl(const QString &declaredType,
                                                         bool smallIntegersAreFlags)
{
    const QString type = baseType(declaredType);
    const auto is = [&type](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (type == QLatin1String(name))
                return true;
        return false;
    };
    if (is({"BOOLEAN", "BOOL", "BIT", "YESNO"})
        || (smallIntegersAreFlags && is({"TINYINT", "SMALLINT"})))
        return eFieldControl::fcCheckBox;
    if (is({"DATE", "DATETIME", "TIMESTAMP"}))
        return eFieldControl::fcDate;
    if (is({"MEMO", "LONGTEXT", "MEDIUMTEXT", "NTEXT", "CLOB"}))
        return eFieldControl::fcMemo;
    if (is({"BLOB", "IMAGE", "LONGBLOB", "MEDIUMBLOB"}))
        return eFieldControl::fcPicture;
    return eFieldControl::fcEdit;
}

bool TUserDatabase::isFloatType(const QString &declaredType)
{
    static const QStringList kFloats{QStringLiteral("REAL"),
                                     QStringLiteral("FLOAT"),
                                     QStringLiteral("DOUBLE"),
                                     QStringLiteral("SINGLE"),
                                     QStringLiteral("DECIMAL"),
                                     QStringLiteral("NUMERIC"),
                                     QStringLiteral("CURRENCY"),
                                     QStringLiteral("MONEY")};
    return kFloats.contains(baseType(declaredType));
}

bool TUserDatabase::isHiddenField(const QString &name)
{
    return name.startsWith(QLatin1String("s_")) || name.startsWith(QLatin1String("H$"));
}

TDataConnection &TUserDatabase::connection()
{
    return fModule.UserDataConnection;
}

bool TUserDatabase::connect()
{
    if (fTried)
        return fConnectionSet;
    fTried = true;
    TDataConnection &user = connection();
    fConnectionSet =
        user.Connected() || fModule.openNamedConnection(user, QStringLiteral("UserDB"));
    if (!fConnectionSet)
        showMessageDialog(QStringLiteral("Checking connection is available"),
                          QStringLiteral("Unable to open data source for \r\nthe extra data "
                                         "defined by the user"),
                          QStringLiteral("Have you lost a network connection?"),
                          cbOK,
                          0,
                          tiInformation);
    return fConnectionSet;
}

bool TUserDatabase::smallIntegersAreFlags() const
{
    const TSqlDialect *dialect = fModule.UserDataConnection.dialect();
    return dialect && dialect->smallIntegersAreFlags();
}

QString TUserDatabase::quotedTable(const QString &name) const
{
    const QSqlDatabase db = fModule.UserDataConnection.database();
    return db.driver() ? db.driver()->escapeIdentifier(name, QSqlDriver::TableName) : name;
}

QString TUserDatabase::quotedField(const QString &name) const
{
    const QSqlDatabase db = fModule.UserDataConnection.database();
    return db.driver() ? db.driver()->escapeIdentifier(name, QSqlDriver::FieldName) : name;
}

bool TUserDatabase::hasKeyFields(const QString &table) const
{
    const QSqlRecord record = fModule.UserDataConnection.database().record(table);
    return record.contains(kAccessionNo) && record.contains(kPedigreeID);
}

QStringList TUserDatabase::fieldNames(const QString &table)
{
    TDataConnection &user = connection();
    TStatementResult result = user.run(QStringLiteral("SELECT * FROM ") + quotedTable(table)
                                       + QStringLiteral(" WHERE (AccessionNo = 0) AND "
                                                        "(PedigreeID = 0);"));
    if (!result.ok()) {
        showDBErrors(user.connection());
        return {};
    }
    const QSqlRecord record = result.query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

void TUserDatabase::prepare()
{
    if (fPrepared || !connect())
        return;
    fPrepared = true;
    const QSqlDatabase db = connection().database();
    fTableList = db.tables(QSql::Tables);
    for (int idx = 0; idx < fTableList.size(); ++idx) {
        const QString &table = fTableList[idx];
        switch (tableKind(table, hasKeyFields(table))) {
        case eTableKind::tkExternal:
            // Only opened to see that it can be; its errors are told.
            if (table.compare(QLatin1String("EXTDBINFORMATION"), Qt::CaseInsensitive) == 0) {
                if (!connection().run(QStringLiteral("SELECT * FROM ") + quotedTable(table)
                                      + QLatin1Char(';')))
                    showDBErrors(connection().connection());
            }
            break;
        case eTableKind::tkLookup:
            readLookup(table);
            break;
        case eTableKind::tkData:
            if (fButtonTables.size() < kMaxButtons)
                fButtonTables << idx;
            break;
        case eTableKind::tkHidden:
        case eTableKind::tkUser:
        case eTableKind::tkOther:
            break;
        }
    }
}

void TUserDatabase::readLookup(const QString &table)
{
    TDataConnection &user = connection();
    const QString key = table.mid(4).toUpper();
    TStatementResult result =
        user.run(QStringLiteral("SELECT * FROM ") + quotedTable(table)
                 + QStringLiteral(" ORDER BY ") + quotedField(table.mid(4)) + QLatin1Char(';'));
    if (!result.ok()) {
        showDBErrors(user.connection());
        return;
    }
    TLookup lookup;
    lookup.table = table;
    const int count = result.query.record().count();
    lookup.numFields = count - 1;
    const int shown = count > 1 ? 1 : 0;
    while (result.query.next()) {
        const QString last = result.query.value(count - 1).toString();
        if (!isHiddenField(last))
            lookup.values << last;
        lookup.keys << result.query.value(0);
        lookup.texts << result.query.value(shown).toString();
    }
    // A table of codes and texts is read again in its own order: a stored code is the position
    // of its text in the table, so the texts under the symbols must not be sorted.
    if (count > 1) {
        TStatementResult inTableOrder =
            user.run(QStringLiteral("SELECT * FROM ") + quotedTable(table) + QLatin1Char(';'));
        if (!inTableOrder.ok()) {
            showDBErrors(user.connection());
            return;
        }
        lookup.values.clear();
        while (inTableOrder.query.next()) {
            const QString last = inTableOrder.query.value(count - 1).toString();
            if (!isHiddenField(last))
                lookup.values << last;
        }
    }
    fLookupList.insert(key, lookup);
}

const TUserDatabase::TLookup *TUserDatabase::lookup(const QString &fieldName) const
{
    const auto found = fLookupList.constFind(fieldName.toUpper());
    return found == fLookupList.cend() ? nullptr : &found.value();
}

QString TUserDatabase::checkUserDBForListText(const QString &FieldName, const QString &idx) const
{
    bool whole = false;
    const int at = idx.toInt(&whole);
    if (!whole || at < 0)
        return idx;
    const TLookup *list = lookup(FieldName);
    return list && at < list->values.size() ? list->values[at] : idx;
}

QHash<QString, QString> TUserDatabase::declaredColumnTypes(const QString &table) const
{
    const TSqlDialect *dialect = fModule.UserDataConnection.dialect();
    if (!dialect)
        return {};
    return dialect->declaredColumnTypes(fModule.UserDataConnection.database(), table);
}

QList<TUserTable> TUserDatabase::findUserTables()
{
    QList<TUserTable> tables;
    if (!connect())
        return tables;
    const QSqlDatabase db = connection().database();
    for (const QString &name : db.tables(QSql::Tables)) {
        if (tables.size() >= kMaxUserTables)
            break;
        if (name.startsWith(u'~') || startsWithUpper(name, QLatin1String("LIST"))
            || startsWithUpper(name, QLatin1String("USER")) || !hasKeyFields(name))
            continue;
        TUserTable table{name, {}};
        const QStringList names = fieldNames(name);
        for (int position = kFirstChoosable; position < names.size(); ++position) {
            if (!isHiddenField(names[position]))
                table.fields.append({position, names[position]});
        }
        tables << table;
    }
    return tables;
}

QList<QStringList> TUserDatabase::readUserData(
    int PedID, TPedigree &pedigree, const QList<std::pair<QString, TUserFieldSet>> &chosen)
{
    QList<QStringList> lists;
    if (!connect())
        return lists;
    prepare();
    // Rows find their individuals through one index per call, not a search per row.
    QHash<int, TSymbol *> byID;
    for (int i = pedigree.numSymbols() - 1; i >= 0; --i) {
        TSymbol *symbol = pedigree.getSymbol(i);
        bool ok = false;
        const int id = symbol ? symbol->getDBID(PedigreeDB).trimmed().toInt(&ok) : 0;
        if (ok)
            byID.insert(id, symbol); // from the end, so the first holder of an id wins
    }
    QHash<QString, qsizetype> listOf;
    QStringList badIDs;
    TDataConnection &user = connection();
    for (const auto &[table, positions] : chosen) {
        if (positions.empty())
            continue;
        const QStringList names = fieldNames(table);
        if (names.isEmpty())
            continue;
        TStatementResult rows = user.run(QStringLiteral("SELECT * FROM ") + quotedTable(table)
                                             + QStringLiteral(" WHERE (PedigreeID = ")
                                             + QString::number(PedID) + QStringLiteral(");"),
                                         {},
                                         eStatementUse::suForwardOnly);
        if (!rows.ok()) {
            showDBErrors(user.connection());
            continue;
        }
        QSqlQuery &query = rows.query;
        const int accessionAt = query.record().indexOf(kAccessionNo);
        while (query.next()) {
            const QString accession = query.value(accessionAt).toString().trimmed();
            bool numeric = false;
            const int id = accession.toInt(&numeric);
            if (!numeric) {
                badIDs << table + QStringLiteral(": \"") + accession + QLatin1Char('"');
                continue;
            }
            TSymbol *symbol = byID.value(id);
            TSymbolSets marks;
            bool ruled = false;
            for (int position : positions) {
                if (position < kFirstChoosable || position > kHighestPosition
                    || position >= names.size())
                    continue;
                const QString &field = names[position];
                const QString value = query.value(position).toString();
                const std::optional<TFieldRule> rule =
                    fRules ? fRules(table, field) : std::optional<TFieldRule>();
                if (rule && rule->checkSymbol && rule->checkSymbol(pedigree, marks, value)) {
                    ruled = true;
                    continue;
                }
                if (value.isEmpty())
                    continue;
                QString prefix;
                if (!rule)
                    prefix = spaceBeforeCapitals(field) + QStringLiteral(" = ");
                else if (rule->Abbreviation.toUpper() != QLatin1String("NIL"))
                    prefix = rule->Abbreviation + QStringLiteral(" = ");
                auto at = listOf.constFind(accession);
                if (at == listOf.cend()) {
                    at = listOf.insert(accession, lists.size());
                    lists.append(QStringList{accession});
                }
                lists[at.value()] << prefix + checkUserDBForListText(field, value);
            }
            // Only a rule that marks symbols speaks for the marks: without one the row says
            // nothing about them, and the marks entered on the form stay.
            if (symbol && ruled)
                symbol->setSymbolSet(marks);
        }
    }
    if (!badIDs.isEmpty())
        showMessageDialog(QStringLiteral("Reading user data"),
                          QStringLiteral("Rows whose AccessionNo is not a number were passed over"),
                          badIDs.join(QStringLiteral("\r\n")),
                          cbOK,
                          0,
                          tiWarning);
    Manifestations().addAbbreviations();
    return lists;
}
