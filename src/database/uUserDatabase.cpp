/*
 * Reads the laboratory-style extra tables of the user database and turns their rows into lines of
 * text and marks for the individuals of a pedigree. Work starts with connect(), whose single
 * attempt is remembered; prepare() then sorts the tables by kind and loads the look-up lists into
 * a hash that later calls only read. findUserTables() offers fields by column position, and
 * readUserData() takes such positions back, so both depend on the column order of SELECT *. Coded
 * values are replaced through the look-up lists, and installed rules may rename a field or turn
 * its value into a mark.
 */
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

#include <algorithm>
#include <vector>

namespace {

// Key columns that make a table one of individuals; rows are selected by the second and assigned
// to an individual by the first.
const QString kAccessionNo = QStringLiteral("AccessionNo");
const QString kPedigreeID = QStringLiteral("PedigreeID");
// Positions 0 and 1 are taken to be the key columns and are not offered, whatever they are called.
// readUserData passes over positions outside 2 to 255.
constexpr int kFirstChoosable = 2;
constexpr int kHighestPosition = 255;

// Ignores case on both sides, so "ListSex", "LISTSEX" and "listsex" are treated alike.
bool startsWithUpper(const QString &name, QLatin1String prefix)
{
    return name.startsWith(prefix, Qt::CaseInsensitive);
}

// The type's name without its width or modifiers: "TINYINT(1) UNSIGNED" is TINYINT.
QString baseType(const QString &declaredType)
{
    const QString type = declaredType.trimmed().toUpper();
    // Stops at the first character that is not a letter, digit or underscore, so "double
    // precision" gives DOUBLE and "DECIMAL(10,2)" gives DECIMAL. A blank type gives an empty name,
    // which matches none of the type lists.
    qsizetype end = 0;
    while (end < type.size() && (type.at(end).isLetterOrNumber() || type.at(end) == u'_'))
        ++end;
    return type.left(end);
}

// A value as the field's look-up list shows it (checkUserDBForListText with the list found).
QString listText(const TUserDatabase::TLookup *list, const QString &idx)
{
    // With values {"Unknown", "Male"}, "1" becomes "Male", while "2", "-1", "x" and an empty text
    // come back unchanged. The range test must precede the indexing, since the code comes from the
    // database.
    if (!list)
        return idx;
    bool whole = false;
    const int at = idx.toInt(&whole);
    return whole && at >= 0 && at < list->values.size() ? list->values[at] : idx;
}

// The place of a key's list, -1 for a key met first.
template <typename Key> qsizetype &listIndex(QHash<Key, qsizetype> &lists, const Key &key)
{
    // Returns a reference so that the caller can store the new position directly in the hash. A
    // later insertion into the same hash may move the entry, so the reference must be used before
    // the next call.
    auto found = lists.find(key);
    if (found == lists.end())
        found = lists.insert(key, -1);
    return found.value();
}

} // namespace

// Opens nothing: the connection belongs to the module, which must outlive this object because only
// a reference is kept.
TUserDatabase::TUserDatabase(TPedigreeDataModule &module)
    : fModule(module)
{}

TUserDatabase::~TUserDatabase() = default;

// The order of the tests decides: a name prefix outranks the keys, so "ExtVisits" is external even
// when it has both key columns, and hasKeys matters only for names without a special prefix.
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

// Compares whole base names, so a type that merely begins with a listed one, such as "DATETIME2",
// falls through to the edit control. TINYINT and SMALLINT become check boxes only when the caller
// says that they hold flags; otherwise they are plain numbers in an edit.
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

// Uses the same base name as fieldControl, so case and width do not matter: "decimal(8,2)" is a
// float type, "INTEGER" is not.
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

// Case matters here, unlike in the table prefixes: "s_note" is hidden, "S_note" is not. The same
// test is applied to the values of look-up lists as well as to field names.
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
    // Set before the attempt, so a failure is remembered too: later callers get false at once and
    // the user sees the message a single time.
    fTried = true;
    TDataConnection &user = connection();
    // A connection that is already open is taken over as it is; opening by name is tried only
    // otherwise.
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
    // Without a dialect the answer is false, so small integers are then shown as numbers.
    const TSqlDialect *dialect = fModule.UserDataConnection.dialect();
    return dialect && dialect->smallIntegersAreFlags();
}

// Table names come from the installation and may contain spaces or reserved words, so they pass
// through here before being joined into a statement. Without a driver the name is returned as it
// is.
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

// QSqlRecord compares field names without regard to case, so "ACCESSIONNO" counts. A table whose
// record cannot be read gives an empty record and therefore false.
bool TUserDatabase::hasKeyFields(const QString &table) const
{
    const QSqlRecord record = fModule.UserDataConnection.database().record(table);
    return record.contains(kAccessionNo) && record.contains(kPedigreeID);
}

// The condition names both key columns, so this suits only tables that have them; on another table
// the statement fails and is reported. The names come from the result's column description, which
// is there even when no row is.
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
    // Set only once the connection is open, and before the reading, so a list that fails to load
    // is reported once and not tried again.
    fPrepared = true;
    const QSqlDatabase db = connection().database();
    // fButtonTables holds indexes into this list, so its order must not change afterwards.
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
            // Data tables beyond the limit get no button but remain in fTableList.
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

// For "ListSex" the list is stored under "SEX" and sorted by the column "Sex", so a list table
// needs a column named like the rest of its own name. On a failed query nothing is stored, and
// lookup() then finds no list for that field.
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
    // With three columns, numFields is 2, texts come from column 1 and values from column 2. With
    // a single column, keys, texts and values all come from column 0.
    lookup.numFields = count - 1;
    const int shown = count > 1 ? 1 : 0;
    while (result.query.next()) {
        const QString last = result.query.value(count - 1).toString();
        if (!isHiddenField(last))
            lookup.values << last;
        // Keys and texts grow together, so the same index in both means the same row. Hidden
        // values are left out of values only, so an index into values must not be used for these
        // two.
        lookup.keys << result.query.value(0);
        lookup.texts << result.query.value(shown).toString();
    }
    // A table of codes and texts is read again in its own order: a stored code is the position
    // of its text in the table, so the texts under the symbols must not be sorted.
    if (count > 1) {
        // Only values is rebuilt from this second reading; keys and texts keep the sorted order. A
        // list with one column skips this step and keeps its values sorted.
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

// The pointer leads into fLookupList and stays valid while nothing is inserted there. Insertions
// happen only during prepare(), so before that call the result is null.
const TUserDatabase::TLookup *TUserDatabase::lookup(const QString &fieldName) const
{
    const auto found = fLookupList.constFind(fieldName.toUpper());
    return found == fLookupList.cend() ? nullptr : &found.value();
}

QString TUserDatabase::checkUserDBForListText(const QString &FieldName, const QString &idx) const
{
    return listText(lookup(FieldName), idx);
}

QHash<QString, QString> TUserDatabase::declaredColumnTypes(const QString &table) const
{
    const TSqlDialect *dialect = fModule.UserDataConnection.dialect();
    if (!dialect)
        return {};
    return dialect->declaredColumnTypes(fModule.UserDataConnection.database(), table);
}

// Reads the table names afresh and does not need prepare(). Tables starting with "EXT" are not
// excluded here, although prepare() gives them no button.
QList<TUserTable> TUserDatabase::findUserTables()
{
    QList<TUserTable> tables;
    if (!connect())
        return tables;
    const QSqlDatabase db = connection().database();
    for (const QString &name : db.tables(QSql::Tables)) {
        if (tables.size() >= kMaxUserTables)
            break;
        // The name tests come first because hasKeyFields has to ask the database about the table's
        // columns.
        if (name.startsWith(u'~') || startsWithUpper(name, QLatin1String("LIST"))
            || startsWithUpper(name, QLatin1String("USER")) || !hasKeyFields(name))
            continue;
        TUserTable table{name, {}};
        const QStringList names = fieldNames(name);
        // The original column position is kept, not a running count: with AccessionNo, PedigreeID,
        // Height, s_note, Weight the fields offered are Height at 2 and Weight at 4.
        for (int position = kFirstChoosable; position < names.size(); ++position) {
            if (!isHiddenField(names[position]))
                table.fields.append({position, names[position]});
        }
        tables << table;
    }
    return tables;
}

// Each list returned starts with the accession, followed by one line per non-empty value, in the
// order the accessions are first met across the chosen tables. An accession without a matching
// symbol still gets its list; an individual whose values are all empty or turned into marks gets
// none.
QList<QStringList> TUserDatabase::readUserData(
    int PedID, TPedigree &pedigree, const QList<std::pair<QString, TUserFieldSet>> &chosen)
{
    QList<QStringList> lists;
    if (!connect())
        return lists;
    // The look-up lists must be loaded before the fields are prepared below, because the pointers
    // to them are kept for the whole reading.
    prepare();
    // Rows find their individuals through one index per call, not a search per row: the ids in
    // order, the first holder of an id first.
    std::vector<std::pair<int, TSymbol *>> byID;
    byID.reserve(std::size_t(pedigree.numSymbols()));
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol *symbol = pedigree.getSymbol(i);
        bool ok = false;
        const int id = symbol ? symbol->getDBID(PedigreeDB).trimmed().toInt(&ok) : 0;
        // Symbols without a whole-number database id are left out of the index, so no row can set
        // marks on them.
        if (ok)
            byID.emplace_back(id, symbol);
    }
    // The stable sort keeps symbols with the same id in pedigree order, which is what makes
    // lower_bound find the first holder.
    std::stable_sort(byID.begin(), byID.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    const auto symbolOf = [&byID](int id) -> TSymbol * {
        const auto found = std::lower_bound(byID.cbegin(), byID.cend(), id, [](const auto &a, int b) {
            return a.first < b;
        });
        return found != byID.cend() && found->first == id ? found->second : nullptr;
    };
    // Each accession's list: one written as its number is found by that number, any other form
    // ("012", " 12") by its text, as a list of its own.
    QHash<int, qsizetype> listOfNumber;
    QHash<QString, qsizetype> listOfText;
    listOfNumber.reserve(pedigree.numSymbols());
    lists.reserve(pedigree.numSymbols());
    // An individual's lines at most: its id and every chosen field.
    qsizetype linesAtMost = 1;
    // Merely a capacity to reserve: several rows for one individual in a table may make its list
    // longer.
    for (const auto &each : chosen)
        linesAtMost += qsizetype(each.second.size());
    QStringList badIDs;
    TDataConnection &user = connection();
    // What each chosen field writes is worked out once per table: its prefix, its rule and its
    // look-up list do not change from row to row.
    struct TChosenField
    {
        int position;
        QString prefix;
        std::optional<TFieldRule> rule;
        const TLookup *list;
    };
    for (const auto &[table, positions] : chosen) {
        if (positions.empty())
            continue;
        // The rows are read forward only, so they are passed through once, and everything needed
        // from the column description is taken from the record.
        TStatementResult rows = user.run(QStringLiteral("SELECT * FROM ") + quotedTable(table)
                                             + QStringLiteral(" WHERE (PedigreeID = ")
                                             + QString::number(PedID) + QStringLiteral(");"),
                                         {},
                                         eStatementUse::suForwardOnly);
        if (!rows.ok()) {
            // A table that cannot be read is reported and skipped; the remaining tables are still
            // read.
            showDBErrors(user.connection());
            continue;
        }
        // The fields by position, as the rows hold them.
        const QSqlRecord record = rows.query.record();
        std::vector<TChosenField> fields;
        for (int position : positions) {
            // Chosen positions may come from an earlier state of the table, so one past its
            // present columns is passed over instead of being read.
            if (position < kFirstChoosable || position > kHighestPosition
                || position >= record.count())
                continue;
            const QString field = record.fieldName(position);
            const auto *rules = TScopedInstance<TFieldRules>::installed();
            TChosenField chosenField{position,
                                     QString(),
                                     rules && rules->ruleFor ? rules->ruleFor(table, field)
                                                             : std::optional<TFieldRule>(),
                                     lookup(field)};
            // Without a rule the prefix is the field name with its capitals spaced out. A rule
            // with "Ht" gives "Ht = ", and one with "nil" leaves the prefix empty, so the bare
            // value is written.
            if (!chosenField.rule)
                chosenField.prefix = spaceBeforeCapitals(field) + QStringLiteral(" = ");
            else if (chosenField.rule->Abbreviation.toUpper() != QLatin1String("NIL"))
                chosenField.prefix = chosenField.rule->Abbreviation + QStringLiteral(" = ");
            fields.push_back(std::move(chosenField));
        }
        QSqlQuery &query = rows.query;
        const int accessionAt = query.record().indexOf(kAccessionNo);
        while (query.next()) {
            // An accession stored as a number is read as one; its text is made when it is needed.
            const QVariant stored = query.value(accessionAt);
            const bool whole =
                stored.typeId() == QMetaType::Int || stored.typeId() == QMetaType::LongLong;
            // Text is trimmed before it is read as a number, so surrounding blanks make no
            // difference to the number found.
            QString accession = whole ? QString() : stored.toString().trimmed();
            bool numeric = whole;
            const int id = whole ? stored.toInt() : accession.toInt(&numeric);
            // A 64-bit number too large for int, such as 3000000000, changes when narrowed. The
            // comparison catches this, and the row is reported with its full number instead of
            // being given to another individual.
            if (whole && stored.toLongLong() != id) {
                accession = stored.toString();
                numeric = false;
            }
            if (!numeric) {
                badIDs << table + QStringLiteral(": \"") + accession + QLatin1Char('"');
                continue;
            }
            // Text "12" shares the list of the number 12, while "012" gets its own. Both still
            // find the symbol with id 12, since the symbol is sought by number.
            const bool asNumber = whole || accession == QString::number(id);
            TSymbol *symbol = symbolOf(id);
            TSymbolSets marks;
            bool ruled = false;
            QStringList *lines = nullptr;
            for (const TChosenField &field : fields) {
                const QString value = query.value(field.position).toString();
                // Asked before the test for an empty value, so a rule sees empty values too. When
                // it returns true no line is written, and the marks gathered so far will be set on
                // the symbol even if none was added.
                if (field.rule && field.rule->checkSymbol
                    && field.rule->checkSymbol(pedigree, marks, value)) {
                    ruled = true;
                    continue;
                }
                if (value.isEmpty())
                    continue;
                // The list is looked up or started at the row's first line of text. The pointer
                // then holds for the rest of the row, because lists grows only here, while lines
                // is still null.
                if (!lines) {
                    qsizetype &at = asNumber ? listIndex(listOfNumber, id)
                                             : listIndex(listOfText, accession);
                    if (at == -1) {
                        // The position is stored before the list is appended, so it equals the
                        // index the new list receives.
                        at = lists.size();
                        QStringList started;
                        started.reserve(linesAtMost);
                        started << (asNumber ? QString::number(id) : accession);
                        lists.append(std::move(started));
                    }
                    lines = &lists[at];
                }
                *lines << field.prefix + listText(field.list, value);
            }
            // Only a rule that marks symbols speaks for the marks: without one the row says
            // nothing about them, and the marks entered on the form stay.
            if (symbol && ruled)
                symbol->setSymbolSet(marks);
        }
    }
    // Bad accessions from all the chosen tables are gathered into one message, each with its
    // table's name.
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
