#pragma once

#include <QString>

#include <optional>

class TDataConnection;

// The lists of the pedigree database that a family's rows name by their names (tests, markers,
// ethnicities, diseases) are searched by one rule on every engine (TSqlDialect::nameKey), in the
// program: the embedded files would compare names exactly and the server engines without regard to
// case and accents, so the same family would store other rows on each.

/** A list of names with their ids: its table and the two columns. */
struct TNameList
{
    const char *table;
    const char *idColumn;
    const char *nameColumn;
};

inline constexpr TNameList kTestList{"Tests", "TestID", "Name"};
inline constexpr TNameList kMarkerList{"GeneticMarkers", "MarkerID", "MarkerName"};
inline constexpr TNameList kDiseaseList{"Manifestations", "ManifestationID", "Name"};
inline constexpr TNameList kEthnicityList{"Ethnicities", "EthnicitiesID", "EthnicityDescription"};

/** A row of a list: its id and its name as the list holds it. */
struct TListedName
{
    int id = -1;
    QString name;
};

/**
 * The row of the list that stands for `name`: the row of that very spelling, else the first row
 * (by id) whose name differs from it only in letter case, accents or trailing blanks; nothing
 * when the list holds neither. Throws `TDatabaseError` when the list cannot be read, its error
 * kept on the connection for showDBErrors.
 */
std::optional<TListedName>
findListedName(TDataConnection &connection, const TNameList &list, const QString &name);

/** findListedName, whose failure is also shown (showDBErrors) before it is thrown. */
std::optional<TListedName>
findListedNameOrTell(TDataConnection &connection, const TNameList &list, const QString &name);
