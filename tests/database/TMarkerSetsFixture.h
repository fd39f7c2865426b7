#pragma once

// Markers and marker sets beside the fixture families' own two markers (D17S250 601 on 17,
// rank 1; D13S260 602 on 13): D17S579 (611, rank 3) on 17, D2S123 (621) on 2, DXS101 (631)
// and DXS102 (632) on X, and the sets "Panel" on 17 (601, 611) and on X (631, 632, stored by
// the number 23), "Linkage" on 2 (621).

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace fixtures {

inline bool insertMarkerSets(const QSqlDatabase &db, QString *error)
{
    const char *statements[] = {
        "INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, Rank) VALUES "
        "(611, 'D17S579', '17', 3), (631, 'DXS101', 'X', 1), (632, 'DXS102', 'X', 2), "
        "(621, 'D2S123', '2', 1)",
        "INSERT INTO MarkerSets (MarkerSetID, Name, Chromosome) VALUES (1, 'Panel', '17'), "
        "(2, 'Panel', '23'), (3, 'Linkage', '2')",
        "INSERT INTO GeneticMarkersSets (MarkerAndSetID, MarkerID, SetID) VALUES (1, 611, 1), "
        "(2, 601, 1), (3, 632, 2), (4, 631, 2), (5, 621, 3)",
    };
    for (const char *sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(sql))) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace fixtures
