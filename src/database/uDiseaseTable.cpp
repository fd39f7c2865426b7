/*
 * Answers questions about the Manifestations table by running a SELECT on the borrowed connection
 * and copying the rows into TStoredDisease values. A statement that fails is shown to the user
 * here and also marked in the answer, so callers can tell it from a search that found nothing.
 */
#include "database/uDiseaseTable.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"

TDiseaseTable::TDiseaseTable(TDataConnection &connection)
    : fConnection(connection)
{}

IDiseaseTable::TLookUp TDiseaseTable::findByICD10(const QString &code)
{
    TLookUp found;
    TStatementResult read = fConnection.run(
        QStringLiteral("SELECT * FROM Manifestations WHERE ICD10_Code=:param0;"), {code});
    if (!read.ok()) {
        showDBErrors(fConnection.connection());
        found.failed = true;
        return found;
    }
    // Only the first match is taken, with 0 in place of its colour. No match leaves the disease
    // empty and failed unset.
    if (read.query.next())
        found.disease = TStoredDisease{read.query.value(QStringLiteral("Name")).toString(),
                                       read.query.value(QStringLiteral("ManifestationID")).toInt(),
                                       0};
    return found;
}

std::optional<std::vector<TStoredDisease>> TDiseaseTable::diseasesByName()
{
    TStatementResult read =
        fConnection.run(QStringLiteral("SELECT Name, ManifestationID, Colour FROM Manifestations "
                                       "ORDER BY Manifestations.Name;"),
                        {},
                        eStatementUse::suForwardOnly);
    if (!read.ok()) {
        showDBErrors(fConnection.connection());
        return std::nullopt;
    }
    // An empty table gives an empty vector; nullopt is kept for a failed read.
    std::vector<TStoredDisease> diseases;
    while (read.query.next())
        diseases.push_back({read.query.value(QStringLiteral("Name")).toString(),
                            read.query.value(QStringLiteral("ManifestationID")).toInt(),
                            TColor(read.query.value(QStringLiteral("Colour")).toInt())});
    return diseases;
}
