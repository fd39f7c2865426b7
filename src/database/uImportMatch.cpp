#include "database/uImportMatch.h"

#include "database/uDataLookUp.h"
#include "database/uPedigreeDataModule.h"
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

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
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
    for (const TPedigreeDataModule::TEthnicity &ethnicity : module.ethnicities())
        if (sameName(ethnicity.description, name))
            return recordMatch(
                module, kEthnicities, displayName, ethnicity.id, ethnicity.description);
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
    for (const TDiagnosisRow &row : readDiagnoses(module))
        if (sameName(row.name, name))
            return recordMatch(module, kManifestations, displayName, row.id, row.name);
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
