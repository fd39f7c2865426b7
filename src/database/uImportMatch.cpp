/*
 * Turns an imported ethnic group or diagnosis name into a row of its reference list and records
 * the pairing. Both create functions take one path: the name is trimmed and cut, then sought among
 * the listed rows; a row found there just gets a mapping, otherwise the codes are cut to their
 * columns and a new row is written. The new row and its mapping share a transaction, which
 * `committed` closes as the last step. Ethnicities are also held in a list inside the module, so a
 * failed write must bring that list back in line, while diagnoses are read afresh from the
 * database.
 */
#include "database/uImportMatch.h"

#include "database/uConnectionTransaction.h"
#include "database/uDataLookUp.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uGeneralRoutines.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace importmatch {

namespace {

// For statements run here, whose result carries its own error; calls that answer with just a
// number or a flag go through `failOnConnection`.
[[noreturn]] void fail(const TStatementResult &result)
{
    throw TDatabaseError(result.error.text().toStdString());
}

/** A code left out is stored as no value rather than as an empty text. */
QVariant valueOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Trimmed before the cut so that leading blanks use up none of the width, and again after it
// because the cut may fall just behind a space: 71 letters, a space and more text end as the 71
// letters. The same result is looked up and stored, so a long name imported twice finds its first
// row.
QString cutName(const QString &name)
{
    return cutToWidth(name.trimmed(), kNewNameLength).trimmed();
}

/** The characters the column keeps in the pedigree database of `module`. */
int widthOf(TPedigreeDataModule &module, const char *table, const char *column)
{
    return keptTextWidth(
        module.PedigreeDBConnection.database(), QLatin1String(table), QLatin1String(column));
}

/** Names each cut under the head of its line, once. */
void noteCuts(const QString &head, const QStringList &cut, QStringList &lines)
{
    // The test compares the whole line, so one finding under two different heads is kept under
    // both.
    for (const QString &finding : cut)
        if (const QString line = head + finding; !lines.contains(line))
            lines.append(line);
}

/** The connection's last error, else `otherwise`, thrown. */
[[noreturn]] void failOnConnection(TPedigreeDataModule &module, const char *otherwise)
{
    const auto &errors = module.PedigreeDBConnection.connection().errors();
    throw TDatabaseError(errors.isEmpty() ? std::string(otherwise)
                                          : errors.first().description.toStdString());
}

/**
 * Commits the rows of a new reference row and its mapping, which `matched` names, with the cuts
 * of the reference row's texts named under `head`; a commit that fails is thrown.
 */
TMatched committed(TPedigreeDataModule &module,
                   TConnectionTransaction &transaction,
                   TMatched matched,
                   const QString &head,
                   const QStringList &cut)
{
    // The callers pass `recordMatch(...)` as an argument, so the mapping has been written inside
    // the transaction before this commit. The reference row's cuts are added after the commit,
    // behind those of the mapping.
    if (!transaction.commit())
        failOnConnection(module, "The new row and its mapping could not be stored.");
    noteCuts(head, cut, matched.textsCut);
    return matched;
}

/**
 * The row of the list named `name`: the one of that very spelling, else the first whose name
 * differs only in letter case or accents (one rule on every engine, TSqlDialect::nameKey).
 */
template <class Row>
const Row *listedRow(const std::vector<Row> &rows, QString Row::*nameOf, const QString &name)
{
    // The exact spelling gets a pass of its own over the whole list. With rows "asthma" and
    // "Asthma" and the name "Asthma", a single tolerant pass would stop at the first row; this way
    // the second is found. The answer points into `rows`, which must outlive it.
    for (const Row &row : rows)
        if (row.*nameOf == name)
            return &row;
    for (const Row &row : rows)
        if (TSqlDialect::sameName(row.*nameOf, name))
            return &row;
    return nullptr;
}

} // namespace

std::vector<TDiagnosisRow> readDiagnoses(TPedigreeDataModule &module)
{
    TStatementResult result = module.PedigreeDBConnection.run(
        QStringLiteral("SELECT Name, ManifestationID, Colour, Comments, McKusick_Code, "
                       "ICD10_Code, SNOMED_Code, Other_Code, Other_Code_Name FROM "
                       "Manifestations ORDER BY Name"),
        {},
        eStatementUse::suForwardOnly);
    if (!result)
        fail(result);
    std::vector<TDiagnosisRow> rows;
    QSqlQuery &q = result.query;
    // Fields are read by position, so the SELECT's column order and these indexes must change
    // together; the ID is the second column but the first member of the row. A NULL code becomes
    // an empty text and a NULL colour 0.
    while (q.next())
        rows.push_back({q.value(1).toInt(),
                        q.value(0).toString(),
                        TColor(q.value(2).toInt()),
                        q.value(3).toString(),
                        q.value(4).toString(),
                        q.value(5).toString(),
                        q.value(6).toString(),
                        q.value(7).toString(),
                        q.value(8).toString()});
    return rows;
}

TDiagnosisRow codesOf(const QString &code, const QString &codeSystemName)
{
    // Just the code members are filled; `id` stays -1 and `name` empty, as the caller takes
    // nothing else from this row.
    TDiagnosisRow row;
    if (code.isEmpty())
        return row;
    const QString system = codeSystemName.toUpper();
    // The order of the tests decides for a name holding two systems: "SNOMED to ICD map" goes to
    // SNOMED_Code, while "icd-10" reaches the ICD test thanks to the upper-casing.
    if (system.contains(QLatin1String("OMIM"))) {
        row.McKusick_Code = code;
    } else if (system.contains(QLatin1String("SNOMED"))) {
        row.SNOMED_Code = code;
    } else if (system.contains(QLatin1String("ICD"))) {
        row.ICD10_Code = code;
    } else {
        // The system's name is stored in its imported spelling, not in the upper-cased form used
        // for the tests.
        row.Other_Code = code;
        row.Other_Code_Name = codeSystemName;
    }
    return row;
}

TColor darkColour(QRandomGenerator &generator)
{
    // `bounded(15)` excludes 15. The three draws are separate statements so that their order is
    // fixed: inside one expression the language leaves it open, and a seeded generator could then
    // give another colour.
    const TColor red = TColor(generator.bounded(15));
    const TColor green = TColor(generator.bounded(15));
    const TColor blue = TColor(generator.bounded(15));
    // Red is the lowest byte: 14, 0 and 1 give 14 + 0 + 65536 = 65550, and the brightest result is
    // 921102.
    return red + green * 256 + blue * 65536;
}

TMatched recordMatch(TPedigreeDataModule &module,
                     const QString &tableName,
                     const QString &displayName,
                     int id,
                     const QString &name)
{
    // Starts no transaction of its own: inside the create functions it joins theirs. The answer
    // holds the reference row's name as given, even where the stored mapping text was cut; the
    // cuts are told in `textsCut`.
    TMatched matched{id, name, {}};
    noteCuts(kMappingsLine,
             TDataLookUp(module.PedigreeDBConnection, tableName).append(displayName, id, name),
             matched.textsCut);
    return matched;
}

TMatched createEthnicity(TPedigreeDataModule &module,
                         const QString &displayName,
                         const QString &newName,
                         const QString &code,
                         const QString &codeSystemName)
{
    const QString name = cutName(newName);
    if (const auto *listed =
            listedRow(module.ethnicities(), &TPedigreeDataModule::TEthnicity::description, name))
        return recordMatch(module, kEthnicities, displayName, listed->id, listed->description);
    // Copies, because the cut shortens the text in place and the parameters are constant.
    QString provenance = codeSystemName;
    QString externalCode = code;
    QStringList cut;
    cutToColumn(externalCode, widthOf(module, "Ethnicities", "ExternalCode"), "code", cut);
    cutToColumn(provenance, widthOf(module, "Ethnicities", "Provenance"), "code system", cut);
    // The length before the attempt lets the handler tell whether the module had already added the
    // new ethnicity to its list.
    const std::size_t listed = module.ethnicities().size();
    try {
        // Declared inside the `try`, so it is destroyed before the handler runs and the reload
        // there no longer meets the uncommitted row.
        TConnectionTransaction transaction(module.PedigreeDBConnection);
        const int id = module.createEthnicity(name, provenance, externalCode);
        // A negative number is this call's way of reporting failure; it has to become an exception
        // to reach the handler below.
        if (id < 0)
            failOnConnection(module, "The ethnicity could not be stored.");
        return committed(module,
                         transaction,
                         recordMatch(module, kEthnicities, displayName, id, name),
                         kEthnicityListLine,
                         cut);
    } catch (...) {
        // The row is gone with the transaction: the list forgets it too.
        if (module.ethnicities().size() != listed)
            module.loadEthnicitiesTable();
        throw;
    }
}

TMatched createDiagnosis(TPedigreeDataModule &module,
                         const QString &displayName,
                         const QString &newName,
                         const QString &code,
                         const QString &codeSystemName,
                         QRandomGenerator &colours)
{
    const QString name = cutName(newName);
    // Kept in a named variable because `listed` points into it.
    const std::vector<TDiagnosisRow> diagnoses = readDiagnoses(module);
    if (const TDiagnosisRow *listed = listedRow(diagnoses, &TDiagnosisRow::name, name))
        return recordMatch(module, kManifestations, displayName, listed->id, listed->name);
    TDiagnosisRow codes = codesOf(code, codeSystemName);
    QStringList cut;
    // Captures `cut` by reference, so the five calls below gather their findings in one list.
    const auto cutCode = [&](QString &text, const char *column, const char *label) {
        cutToColumn(text, widthOf(module, "Manifestations", column), label, cut);
    };
    cutCode(codes.McKusick_Code, "McKusick_Code", "OMIM code");
    cutCode(codes.ICD10_Code, "ICD10_Code", "ICD10 code");
    cutCode(codes.SNOMED_Code, "SNOMED_Code", "SNOMED code");
    cutCode(codes.Other_Code, "Other_Code", "other code");
    cutCode(codes.Other_Code_Name, "Other_Code_Name", "other code name");
    TConnectionTransaction transaction(module.PedigreeDBConnection);
    // Drawn once the transaction is open; the same number then goes into the row, the mapping and
    // the answer.
    const int id = module.nextRecordID(QStringLiteral("ManifestationID"), kManifestations);
    const TStatementResult result = module.PedigreeDBConnection.run(
        QStringLiteral("INSERT INTO Manifestations (Name, ManifestationID, Colour, Comments, "
                       "McKusick_Code, ICD10_Code, SNOMED_Code, Other_Code, Other_Code_Name) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {name,
         id,
         darkColour(colours),
         QString(),
         valueOrNull(codes.McKusick_Code),
         valueOrNull(codes.ICD10_Code),
         valueOrNull(codes.SNOMED_Code),
         valueOrNull(codes.Other_Code),
         valueOrNull(codes.Other_Code_Name)});
    // Throwing here leaves before `recordMatch`, so no mapping is written for a diagnosis that was
    // not stored.
    if (!result)
        fail(result);
    return committed(module,
                     transaction,
                     recordMatch(module, kManifestations, displayName, id, name),
                     kDiagnosisListLine,
                     cut);
}

} // namespace importmatch
