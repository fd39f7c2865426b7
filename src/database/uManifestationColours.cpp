/*
 * Keeps the colour editor's rows in parallel lists, filled by Load from the disease key in memory
 * or from the Manifestations table, and writes back the rows whose edited colour differs from the
 * loaded one. The mode given to Load is remembered and decides whether saveChangedColours goes to
 * the key and the family's row or to the table of defaults. In pedigree mode the disease in memory
 * changes before any statement runs, so a family that may not be written still takes the colour.
 * The pattern functions hold no state of their own and apply each choice at once.
 */
#include "database/uManifestationColours.h"

#include "database/uFamilyRowWrite.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

namespace {

const QString kLoadColours = QStringLiteral(
    "SELECT Name, ManifestationID, Colour FROM Manifestations ORDER BY Manifestations.Name;");
const QString kLoadPatterns = QStringLiteral(
    "SELECT Name, ManifestationID, Pattern FROM Manifestations ORDER BY Manifestations.Name;");
// Read only to learn whether the family has a row for the disease; no column of it is used.
const QString kFamilyRow =
    QStringLiteral("SELECT * FROM PedigreeManifestations WHERE (ManifestationID=:param0) AND "
                   "(PedigreeID=:param1);");
const QString kFamilyColour = QStringLiteral(
    "UPDATE PedigreeManifestations SET Colour=:param0 WHERE (ManifestationID=:param1) "
    "AND (PedigreeID=:param2);");
const QString kFamilyPattern =
    QStringLiteral("UPDATE PedigreeManifestations SET Pattern=:param0 WHERE "
                   "(ManifestationID=:param1) AND (PedigreeID=:param2);");
// By name: every row of the name takes the colour, as the list shows one entry per row.
const QString kDefaultColour =
    QStringLiteral("UPDATE Manifestations SET Colour=:param0 WHERE Name=:param1;");
const QString kDefaultPattern =
    QStringLiteral("UPDATE Manifestations SET Pattern=:param0 WHERE ManifestationID=:param1;");
const QString kEveryFamilyColour = QStringLiteral(
    "UPDATE PedigreeManifestations SET Colour=:param0 WHERE ManifestationID=:param1;");
const QString kStoredDefault =
    QStringLiteral("SELECT Colour FROM Manifestations WHERE ManifestationID=:param0;");

/** Runs a statement of the global mode; a failure is reported. */
bool runReported(TDataConnection &connection,
                 const QString &sql,
                 const QVariantList &values,
                 eStatementUse use = eStatementUse::suKept)
{
    if (connection.run(sql, values, use))
        return true;
    showDBErrors(connection.connection());
    return false;
}

/**
 * Whether the family's rows may be written: a family opened read only, a partial view or a user
 * who may only read changes the drawing in memory only.
 */
bool writesFamily(const TPedigree &pedigree, const TPedigreeDBSource *source)
{
    // The source is tested first, so a true answer also tells the callers that they may
    // dereference it.
    return source && !pedigree.IsReadOnlyPedigree();
}

} // namespace

TManifestationColours::TManifestationColours(TManifestations &diseases, TDataConnection *connection)
    : fDiseases(diseases)
    , fConnection(connection)
{}

void TManifestationColours::clear()
{
    colours.clear();
    changedColours.clear();
    descriptions.clear();
    DBIDs.clear();
    numColours = 0;
}

bool TManifestationColours::Load(bool isUser)
{
    // Emptying comes before anything can fail, so a false answer leaves empty lists rather than
    // the rows of an earlier load. It also resets numColours, which the pedigree branch does not
    // set again.
    clear();
    fIsUser = isUser;
    if (isUser) {
        // Row i is taken from disease i, and savePedigreeColour later uses the row as an index
        // into the key again. The key must therefore keep its order between loading and saving, or
        // DBIDs[row] and the disease at that row would no longer belong together.
        for (int i = 0; i < fDiseases.numManifestations(); ++i) {
            const TManifestation &disease = *fDiseases.getManifestation(i);
            descriptions << disease.description();
            colours.push_back(disease.colour());
            DBIDs.push_back(disease.DBID());
        }
        changedColours = colours;
        return true;
    }
    if (!fConnection)
        return false;
    TStatementResult result = fConnection->run(kLoadColours, {}, eStatementUse::suForwardOnly);
    if (!result) {
        showDBErrors(fConnection->connection());
        return false;
    }
    while (result.query.next()) {
        descriptions << result.query.value(0).toString();
        DBIDs.push_back(result.query.value(1).toInt());
        // A NULL colour converts to 0 here, which is black.
        colours.push_back(TColor(result.query.value(2).toInt()));
        ++numColours;
    }
    changedColours = colours;
    return true;
}

// The range is checked before the casts to size_t, since a row of -1 would turn into a huge index.
// A row outside the list counts as unchanged.
bool TManifestationColours::isChanged(int row) const
{
    return row >= 0 && row < count()
           && changedColours[std::size_t(row)] != colours[std::size_t(row)];
}

bool TManifestationColours::setAllColours()
{
    if (!fConnection)
        return false;
    // The bound is numColours and not count(), so after a load in pedigree mode the loop runs zero
    // times and the answer is true. No transaction is opened here: when the third statement fails,
    // the first two have already run.
    for (int i = 0; i < numColours; ++i) {
        if (!runReported(*fConnection,
                         kEveryFamilyColour,
                         {int(colours[std::size_t(i)]), DBIDs[std::size_t(i)]}))
            return false;
    }
    return true;
}

// Saving does not copy the edited colours over the loaded ones, so isChanged keeps its answers
// until the next Load. The results of the single rows are not looked at, which is what lets the
// loop go on after a failure.
void TManifestationColours::saveChangedColours(TPedigree *basePedigree, TPedigreeDBSource *source)
{
    for (int row = 0; row < count(); ++row) {
        if (!isChanged(row))
            continue;
        if (!fIsUser)
            saveGlobalColour(row);
        else if (basePedigree)
            savePedigreeColour(row, *basePedigree, source);
    }
}

bool TManifestationColours::saveGlobalColour(int row)
{
    return fConnection
           && runReported(*fConnection,
                          kDefaultColour,
                          {int(changedColours[std::size_t(row)]), descriptions[row]});
}

void TManifestationColours::savePedigreeColour(int row,
                                               TPedigree &pedigree,
                                               TPedigreeDBSource *source)
{
    TManifestation *disease = fDiseases.getManifestation(row);
    if (!disease)
        return;
    const TColor colour = changedColours[std::size_t(row)];
    disease->setColour(colour);
    if (!writesFamily(pedigree, source))
        return;
    const int id = DBIDs[std::size_t(row)];
    try {
        // An empty optional means the read failed, which is different from a read that finds no
        // row; only the latter leads to a new row below.
        std::optional<QSqlQuery> found =
            source->readStatement(kFamilyRow, {id, pedigree.DBPedigreeID()});
        if (!found)
            return;
        const bool exists = found->next();
        // The query is finished before the write, so no open read remains on the connection while
        // the row is changed.
        found->finish();
        // An UPDATE that matches no row succeeds without storing anything, so the missing row has
        // to be told apart beforehand. savePedigreeManifestation is handed no colour; the key's
        // disease already carries the new one at this point.
        if (exists)
            writeFamilyRow(*source, kFamilyColour, {int(colour), id, pedigree.DBPedigreeID()});
        else
            source->savePedigreeManifestation(pedigree, row, nullptr);
    } catch (const TDatabaseError &) {
        // Reported where it failed; the next row is written all the same.
    }
}

bool TManifestationColours::setPedigreeColoursToDefault(TPedigree &basePedigree,
                                                        TPedigreeDBSource *source)
{
    if (!source || !source->pedigreeConnection())
        return false;
    const bool writes = writesFamily(basePedigree, source);
    // Works on the key and the database only: colours and changedColours keep their entries, so a
    // list on display needs a new Load to show the defaults. On a failure the diseases handled so
    // far keep their new colours in memory.
    for (int i = 0; i < fDiseases.numManifestations(); ++i) {
        TManifestation &disease = *fDiseases.getManifestation(i);
        std::optional<QSqlQuery> stored = source->readStatement(kStoredDefault, {disease.DBID()});
        if (!stored)
            return false;
        const bool found = stored->next();
        // The value has to be read before finish() releases the result. Without a stored row, as
        // for a disease whose id is still -1, the loop moves on and neither the key nor the
        // family's row is touched.
        const TColor colour = found ? TColor(stored->value(0).toInt()) : disease.colour();
        stored->finish();
        if (!found)
            continue;
        disease.setColour(colour);
        if (writes
            && !writeFamilyRow(
                *source, kFamilyColour, {int(colour), disease.DBID(), basePedigree.DBPedigreeID()}))
            return false;
    }
    return true;
}

namespace manifestationPatterns {

// A row's position in the result is the index that setPedigreePattern expects.
std::vector<TManifestationPatternRow> pedigreeRows(const TManifestations &diseases)
{
    std::vector<TManifestationPatternRow> rows;
    rows.reserve(std::size_t(diseases.numManifestations()));
    for (int i = 0; i < diseases.numManifestations(); ++i) {
        const TManifestation &disease = *diseases.getManifestation(i);
        rows.push_back({disease.description(), disease.pattern(), disease.DBID()});
    }
    return rows;
}

std::optional<std::vector<TManifestationPatternRow>> globalRows(TDataConnection &connection)
{
    TStatementResult result = connection.run(kLoadPatterns, {}, eStatementUse::suForwardOnly);
    if (!result) {
        showDBErrors(connection.connection());
        return std::nullopt;
    }
    std::vector<TManifestationPatternRow> rows;
    // The statement yields name, id, pattern, while the struct is filled as name, pattern, id,
    // hence column 2 before column 1. An empty table gives an empty vector, not nullopt.
    while (result.query.next())
        rows.push_back({result.query.value(0).toString(),
                        result.query.value(2).toInt(),
                        result.query.value(1).toInt()});
    return rows;
}

bool setPedigreePattern(TManifestations &diseases,
                        int index,
                        int pattern,
                        TPedigree &pedigree,
                        TPedigreeDBSource *source)
{
    // An index without a disease answers false before anything is changed or run.
    TManifestation *disease = diseases.getManifestation(index);
    if (!disease)
        return false;
    disease->setPattern(pattern);
    // A change in memory alone counts as success, as nothing failed.
    if (!writesFamily(pedigree, source))
        return true;
    return writeFamilyRow(
        *source, kFamilyPattern, {pattern, disease->DBID(), pedigree.DBPedigreeID()});
}

bool setGlobalPattern(TDataConnection &connection, int manifestationID, int pattern)
{
    // Addresses one row by its id, unlike the default colour, which goes to every row of the name.
    return runReported(connection, kDefaultPattern, {pattern, manifestationID});
}

} // namespace manifestationPatterns
