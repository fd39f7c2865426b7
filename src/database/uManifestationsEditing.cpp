/*
 * Runs the manifestations editor's statements and merges one disease into another. Single edits
 * are one UPDATE each, while storeCodes and mergeSynonym group theirs in a TConnectionTransaction
 * that takes effect only when commit is reached. A merge first moves or folds the diagnoses, then
 * the family and analysis rows, and deletes the synonym last, when no row in those tables names it
 * any more. The merging helpers read the rows of both diseases into memory before they write, and
 * any failed statement ends the whole chain with false.
 */
#include "database/uManifestationsEditing.h"

#include "database/uConnectionTransaction.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

namespace manifestationsediting {

namespace {

// Indexed by the value of eCodeColumn, and readManifestations selects its code columns in this
// same order. A change of order has to be made in all three places, or codes end up under the
// wrong heading.
const char *const kCodeColumnNames[kCodeColumns] = {
    "McKusick_Code", "ICD10_Code", "SNOMED_Code", "Other_Code", "Other_Code_Name"};

// Serves both as SQL text and as the field name looked up in the records, so it must match the
// column's spelling exactly.
const QString kDiagnosisKey = QStringLiteral("IndividualManiestationsfID");

/** A code as stored: NULL for an empty one. */
QVariant storedCode(const QString &code)
{
    // The null carries the string type, so it is bound as a text value. Only a truly empty code
    // becomes NULL; one made of blanks is stored as it is.
    return code.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(code);
}

/** The rows a statement reads, whole; nothing when it fails. */
std::optional<QList<QSqlRecord>>
readRows(TDataConnection &connection, const QString &sql, const QVariantList &values)
{
    TStatementResult read = connection.run(sql, values, eStatementUse::suForwardOnly);
    if (!read.ok())
        return std::nullopt;
    // Copying the records lets the callers issue updates and deletes on the same tables without a
    // read still in progress.
    QList<QSqlRecord> rows;
    while (read.query.next())
        rows.append(read.query.record());
    return rows;
}

/** The rows a statement bound to one disease reads, for the kept disease and the synonym. */
std::optional<std::pair<QList<QSqlRecord>, QList<QSqlRecord>>>
readBoth(TDataConnection &connection, const QString &sql, int keptID, int otherID)
{
    auto kept = readRows(connection, sql, {keptID});
    if (!kept)
        return std::nullopt;
    auto other = readRows(connection, sql, {otherID});
    if (!other)
        return std::nullopt;
    return std::make_pair(std::move(*kept), std::move(*other));
}

// Tells whether a field holds nothing worth keeping: NULL, blank text, or for a number anything
// not above zero, so an age of 0 is missing and 45 is not.
bool isMissing(const QSqlRecord &row, const QString &column, bool number)
{
    const int at = row.indexOf(column);
    // A column the table does not have is not reported as missing, so the kept diagnosis never
    // asks for it and no UPDATE names it.
    if (at < 0)
        return false;
    const QVariant value = row.value(at);
    if (value.isNull())
        return true;
    if (number)
        return value.toInt() <= 0;
    return value.toString().trimmed().isEmpty();
}

/**
 * The columns of the kept diagnosis that take the synonym's values: an age the kept one lacks,
 * a date it lacks (the date text and the date together), and the comments joined.
 */
QList<QPair<QString, QVariant>> mergedValues(const QSqlRecord &kept, const QSqlRecord &other)
{
    QList<QPair<QString, QVariant>> values;
    for (int slot = 1; slot <= 3; ++slot) {
        const QString age = QStringLiteral("AgeOfOnset%1").arg(slot);
        if (isMissing(kept, age, true) && !isMissing(other, age, true))
            values.append({age, other.value(age)});
        const QString text = QStringLiteral("DateDiagnosed%1").arg(slot);
        const QString date = QStringLiteral("DateOfDiagnosis%1").arg(slot);
        // A slot may come without a DateOfDiagnosis column; the text alone then decides.
        const bool hasDate = kept.indexOf(date) >= 0;
        const bool keptLacks =
            isMissing(kept, text, false) && (!hasDate || isMissing(kept, date, false));
        const bool otherHas =
            !isMissing(other, text, false) || (hasDate && !isMissing(other, date, false));
        // Text and date move as a pair, and only when the kept diagnosis has neither. If it has
        // the text "1990" but no date, the synonym's date is not taken, since the two could then
        // describe different days.
        if (keptLacks && otherHas) {
            values.append({text, other.value(text)});
            if (hasDate)
                values.append({date, other.value(date)});
        }
    }
    const QString keptComments = kept.value(QStringLiteral("Comments")).toString();
    const QString otherComments = other.value(QStringLiteral("Comments")).toString();
    // Equal comments are not doubled. "A" and "B" become "A", a line break and "B"; a blank kept
    // comment is simply replaced by "B".
    if (!otherComments.trimmed().isEmpty() && otherComments != keptComments)
        values.append({QStringLiteral("Comments"),
                       keptComments.trimmed().isEmpty()
                           ? otherComments
                           : keptComments + QLatin1Char('\n') + otherComments});
    return values;
}

/** The synonym's diagnoses: merged where the individual has the kept disease, else re-pointed. */
bool mergeDiagnoses(TDataConnection &connection, int keptID, int otherID)
{
    // The order by key makes the first diagnosis of an individual the one with the lowest key, so
    // the same row receives the merged values on every run.
    const QString select =
        QStringLiteral(
            "SELECT * FROM IndividualManifestations WHERE ManifestationID=:param0 ORDER BY ")
        + kDiagnosisKey + QLatin1Char(';');
    const auto both = readBoth(connection, select, keptID, otherID);
    if (!both)
        return false;
    const auto &[keptRows, otherRows] = *both;
    const QString individual = QStringLiteral("InternalIndividualID");
    // Each individual's first diagnosis of the kept disease takes what the synonym adds.
    QHash<int, QSqlRecord> keptByIndividual;
    for (const QSqlRecord &row : keptRows) {
        const int id = row.value(individual).toInt();
        if (!keptByIndividual.contains(id))
            keptByIndividual.insert(id, row);
    }
    for (const QSqlRecord &other : otherRows) {
        const auto kept = keptByIndividual.find(other.value(individual).toInt());
        // Individuals without the kept disease are left alone here; the UPDATE at the end
        // re-points their rows all at once.
        if (kept == keptByIndividual.end())
            continue;
        const QList<QPair<QString, QVariant>> values = mergedValues(*kept, other);
        if (!values.isEmpty()) {
            QStringList assignments;
            QVariantList bound;
            for (const auto &[column, value] : values) {
                // The number of values bound so far is the next parameter number. With two columns
                // to write they get :param0 and :param1, and the key in the WHERE clause gets
                // :param2.
                assignments << column + QStringLiteral("=:param") + QString::number(bound.size());
                bound << value;
                // The copy in memory follows the database, because an individual may have several
                // diagnoses of the synonym. With kept comments "A" and synonym rows "B" and "C",
                // the second round starts from "A" and "B" joined and appends "C"; without this
                // line it would overwrite "B".
                kept->setValue(column, value);
            }
            const QString sql = QStringLiteral("UPDATE IndividualManifestations SET ")
                                + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                + kDiagnosisKey + QStringLiteral("=:param")
                                + QString::number(bound.size()) + QLatin1Char(';');
            bound << kept->value(kDiagnosisKey);
            if (!connection.run(sql, bound).ok())
                return false;
        }
        // The merged row has to go before the closing UPDATE, which would otherwise turn it into a
        // second diagnosis of the kept disease for the same individual.
        if (!connection
                 .run(QStringLiteral("DELETE FROM IndividualManifestations WHERE ") + kDiagnosisKey
                          + QStringLiteral("=:param0;"),
                      {other.value(kDiagnosisKey)})
                 .ok())
            return false;
    }
    // Only rows of individuals who lacked the kept disease are left under the synonym by now.
    return connection
        .run(QStringLiteral("UPDATE IndividualManifestations SET ManifestationID=:param0 "
                            "WHERE ManifestationID=:param1;"),
             {keptID, otherID})
        .ok();
}

/**
 * The synonym's rows of a table keyed by the disease and `owner` (a family, an analysis):
 * re-pointed to the kept disease, or dropped where the owner has a row of the kept one.
 */
bool repointRows(TDataConnection &connection,
                 const QString &table,
                 const QString &owner,
                 int keptID,
                 int otherID)
{
    // Table and owner column become part of the SQL text, so they must be fixed names and not user
    // input; mergeSynonym passes literals.
    const QString select = QStringLiteral("SELECT ") + owner + QStringLiteral(" FROM ") + table
                           + QStringLiteral(" WHERE ManifestationID=:param0;");
    const auto both = readBoth(connection, select, keptID, otherID);
    if (!both)
        return false;
    const auto &[keptRows, otherRows] = *both;
    QSet<QString> keptOwners;
    for (const QSqlRecord &row : keptRows)
        keptOwners.insert(row.value(0).toString());
    // Each statement below covers all rows of one owner, so an owner listed twice is handled once.
    QSet<QString> done;
    for (const QSqlRecord &row : otherRows) {
        const QString key = row.value(0).toString();
        if (done.contains(key))
            continue;
        done.insert(key);
        // If the kept disease has rows for families 3 and 5 and the synonym for 5 and 8, the row
        // of family 5 is deleted and that of family 8 re-pointed. Owners are compared as text, but
        // the value is bound as it was read.
        const bool ok =
            keptOwners.contains(key)
                ? connection
                      .run(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ")
                               + owner + QStringLiteral("=:param0 AND ManifestationID=:param1;"),
                           {row.value(0), otherID})
                      .ok()
                : connection
                      .run(QStringLiteral("UPDATE ") + table
                               + QStringLiteral(" SET ManifestationID=:param0 WHERE ") + owner
                               + QStringLiteral("=:param1 AND ManifestationID=:param2;"),
                           {keptID, row.value(0), otherID})
                      .ok();
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QString codeColumnName(eCodeColumn column)
{
    return QString::fromLatin1(kCodeColumnNames[int(column)]);
}

std::optional<std::vector<TManifestationRow>> readManifestations(TDataConnection &connection)
{
    TStatementResult read = connection.run(
        QStringLiteral("SELECT Name, ManifestationID, Colour, Comments, McKusick_Code, ICD10_Code, "
                       "SNOMED_code, Other_Code, Other_Code_Name FROM Manifestations ORDER BY "
                       "Manifestations.Name;"),
        {},
        eStatementUse::suForwardOnly);
    if (!read.ok())
        return std::nullopt;
    std::vector<TManifestationRow> rows;
    while (read.query.next()) {
        TManifestationRow row;
        row.name = read.query.value(0).toString();
        row.id = read.query.value(1).toInt();
        // The codes are columns 4 to 8 of the statement. Columns 2 and 3, colour and comments, are
        // selected but not carried into the row.
        for (int i = 0; i < kCodeColumns; ++i)
            row.codes[i] = read.query.value(4 + i).toString();
        rows.push_back(std::move(row));
    }
    return rows;
}

bool renameManifestation(TDataConnection &connection, int id, const QString &name)
{
    return connection
        .run(
            QStringLiteral("UPDATE Manifestations SET Name=:param0 WHERE ManifestationID=:param1;"),
            {name, id})
        .ok();
}

// The column name comes from the fixed table of names, as a column cannot be bound; code and id
// are bound.
bool storeCode(TDataConnection &connection, int id, eCodeColumn column, const QString &code)
{
    return connection
        .run(QStringLiteral("UPDATE Manifestations SET ") + codeColumnName(column)
                 + QStringLiteral("=:param0 WHERE ManifestationID=:param1;"),
             {storedCode(code), id},
             eStatementUse::suKept)
        .ok();
}

bool storeCodes(TDataConnection &connection,
                eCodeColumn column,
                const std::vector<std::pair<int, QString>> &codes)
{
    if (codes.empty())
        return true;
    TConnectionTransaction transaction(connection);
    // Leaving early skips the commit, and the transaction's end then undoes the codes already
    // stored.
    for (const auto &[id, code] : codes)
        if (!storeCode(connection, id, column, code))
            return false;
    return transaction.commit();
}

bool storeNameAndCodes(TDataConnection &connection,
                       int id,
                       const QString &name,
                       const std::array<std::optional<QString>, kCodeColumns> &codes)
{
    QString sql = QStringLiteral("UPDATE Manifestations SET Name=:param0");
    // The name takes :param0, so the size of the list is the next free number. With only the
    // second and fourth codes given, they get :param1 and :param2 and the id gets :param3.
    QVariantList values{name};
    for (int i = 0; i < kCodeColumns; ++i) {
        // An absent code leaves its column out of the statement, whereas a code that is present
        // but empty is written as NULL.
        if (!codes[i])
            continue;
        sql += QStringLiteral(", ") + QString::fromLatin1(kCodeColumnNames[i])
               + QStringLiteral("=:param") + QString::number(values.size());
        values << storedCode(*codes[i]);
    }
    sql += QStringLiteral(" WHERE ManifestationID=:param") + QString::number(values.size())
           + QLatin1Char(';');
    values << id;
    return connection.run(sql, values).ok();
}

bool mergeSynonym(TDataConnection &connection, int keptID, int otherID)
{
    // Merging a disease into itself would end with the DELETE below removing the very disease to
    // be kept.
    if (keptID == otherID)
        return true;
    TConnectionTransaction transaction(connection);
    if (!mergeDiagnoses(connection, keptID, otherID)
        || !repointRows(connection,
                        QStringLiteral("PedigreeManifestations"),
                        QStringLiteral("PedigreeID"),
                        keptID,
                        otherID)
        || !repointRows(connection,
                        QStringLiteral("ManifestationAnalyses"),
                        QStringLiteral("AnalysisID"),
                        keptID,
                        otherID))
        return false;
    if (!connection
             .run(QStringLiteral("DELETE FROM Manifestations WHERE ManifestationID=:param0;"),
                  {otherID})
             .ok())
        return false;
    // The commit's own result is the answer, so true means the merge has been stored and not just
    // that the statements ran.
    return transaction.commit();
}

} // namespace manifestationsediting
