#include "database/uSnomedCodeQuery.h"

#include "database/uPedigreeDataModule.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

void TSnomedCodes::insert(int manifestationID, const QString &code, const QString &name)
{
    const QString trimmed = code.trimmed();
    if (!trimmed.isEmpty())
        fCodes.insert(manifestationID, {trimmed, name});
}

const TSnomedCode *TSnomedCodes::find(int manifestationID) const
{
    const auto it = fCodes.constFind(manifestationID);
    return it == fCodes.constEnd() ? nullptr : &it.value();
}

QList<int> familyDiseaseIDs(const TPedigree &pedigree)
{
    QList<int> ids;
    const TManifestations &key = Manifestations();
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol &symbol = *pedigree.getSymbol(i);
        for (int k = 0; k < symbol.numManifestations(); ++k) {
            const TManifestation *disease = key.getManifestation(symbol.getManifestation(k)->ID());
            if (disease != nullptr && disease->DBID() >= 0 && !ids.contains(disease->DBID()))
                ids << disease->DBID();
        }
    }
    return ids;
}

bool readSnomedCodes(TDataConnection &connection,
                     const QList<int> &manifestationIDs,
                     TSnomedCodes &codes,
                     QString &error)
{
    if (manifestationIDs.isEmpty())
        return true;
    // A statement prepared on a closed connection fails without an error of its own.
    if (!connection.database().isOpen()) {
        error = QStringLiteral("The pedigree database is not open.");
        return false;
    }
    QStringList marks;
    QVariantList values;
    for (const int id : manifestationIDs) {
        marks << QStringLiteral("?");
        values << id;
    }
    TStatementResult result = connection.run(
        QStringLiteral("SELECT ManifestationID, SNOMED_Code, Name FROM Manifestations "
                       "WHERE ManifestationID IN (")
            + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
        values,
        eStatementUse::suForwardOnly);
    if (!result) {
        error = result.error.text();
        return false;
    }
    while (result.query.next())
        codes.insert(result.query.value(0).toInt(),
                     result.query.value(1).toString(),
                     result.query.value(2).toString());
    return true;
}
