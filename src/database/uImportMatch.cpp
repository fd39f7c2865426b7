#include "database/uImportMatch.h"

#include "database/uDataLookUp.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uGeneralRoutines.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace importmatch {

namespace {

[[noreturn]] void fail(const TStatementResult &result)
{
    throw TDatabaseError(result.error.text().toStdString());
}

/** A code left out is stored as no value rather than as an empty text. */
QVariant valueOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString cutName(const QString &name)
{
    return cutToWidth(name.trimmed(), kNewNameLength).trimmed();
}

/**
 * The row of the list named `name`: the one of that very spelling, else the first whose name
 * differs only in letter case or accents (one rule on every engine, TSqlDialect::nameKey).
 */
template <class Row>
const Row *listedRow(const std::vector<Row> &rows, QString Row::*nameOf, const QString &name)
{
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
    TDiagnosisRow row;
    if (code.isEmpty())
        return row;
    const QString system = codeSystemName.toUpper();
    if (system.contains(QLatin1String("OMIM"))) {
        row.McKusick_Code = code;
    } else if (system.contains(QLatin1String("SNOMED"))) {
        row.SNOMED_Code = code;
    } else if (system.contains(QLatin1String("ICD"))) {
        row.ICD10_Code = code;
    } else {
        row.Other_Code = code;
        row.Other_Code_Name = codeSystemName;
    }
    return row;
}

TColor darkColour(QRandomGenerator &generator)
{
    const TColor red = TColor(generator.bounded(15));
    const TColor green = TColor(generator.bounded(15));
    const TColor blue = TColor(generator.bounded(15));
    return red + green * 256 + blue * 65536;
}

TMatched recordMatch(TPedigreeDataModule &module,
                     const QString &tableName,
                     const QString &displayName,
                     int id,
                     const QString &name)
{
    TDataLookUp(module.PedigreeDBConnection, tableName).append(displayName, id, name);
    return {id, name};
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
    const int id = module.createEthnicity(name, codeSystemName, code);
    if (id < 0) {
        const auto &errors = module.PedigreeDBConnection.connection().errors();
        throw TDatabaseError(errors.isEmpty() ? std::string("The ethnicity could not be stored.")
                                              : errors.first().description.toStdString());
    }
    return recordMatch(module, kEthnicities, displayName, id, name);
}

TMatched createDiagnosis(TPedigreeDataModule &module,
                         const QString &displayName,
                         const QString &newName,
                         const QString &code,
                         const QString &codeSystemName,
                         QRandomGenerator &colours)
{
    const QString name = cutName(newName);
    const std::vector<TDiagnosisRow> diagnoses = readDiagnoses(module);
    if (const TDiagnosisRow *listed = listedRow(diagnoses, &TDiagnosisRow::name, name))
        return recordMatch(module, kManifestations, displayName, listed->id, listed->name);
    const int id = module.nextRecordID(QStringLiteral("ManifestationID"), kManifestations);
    const TDiagnosisRow codes = codesOf(code, codeSystemName);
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
    if (!result)
        fail(result);
    return recordMatch(module, kManifestations, displayName, id, name);
}

} // namespace importmatch
