#pragma once

#include "foundation/uGraphics.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TDataConnection;
class TManifestations;
class TPedigree;
class TPedigreeDBSource;

/**
 * The colours of the disease colour editor, in list order: row i of the form is entry i here.
 *
 * In pedigree mode the rows are the diseases of the family's key (all of them, hidden ones too,
 * so that row i is disease i of the key) and the family's `PedigreeManifestations` rows are
 * written. In global mode the rows are the `Manifestations` table by name, whose colours are the
 * installation's defaults.
 *
 * Colours stay stored `TColor` values (red in the low byte); only the form turns them into
 * QColor. Every statement binds its values and runs on the pedigree connection; a failure is
 * shown by the database error report of that connection.
 */
class TManifestationColours
{
public:
    /**
     * Over the shared disease key and the pedigree connection (null: no database, pedigree mode
     * only). Neither is owned; both outlive this object.
     */
    TManifestationColours(TManifestations &diseases, TDataConnection *connection);

    /** The colours as loaded. */
    std::vector<TColor> colours;
    /** The colours as edited; equal to `colours` after loading. */
    std::vector<TColor> changedColours;
    /** The manifestation names. */
    QStringList descriptions;
    /** The `ManifestationID` of each entry (-1 for a disease of the key not stored yet). */
    std::vector<int> DBIDs;
    /** The entries loaded in global mode; 0 in pedigree mode. */
    int numColours = 0;

    /**
     * Empties the lists and reads them again: the key's diseases (`isUser`), else every row of
     * `Manifestations` by name. False when the table could not be read (reported).
     */
    bool Load(bool isUser);
    int count() const { return int(descriptions.size()); }
    /** Whether the row's edited colour differs from the loaded one. */
    bool isChanged(int row) const;

    /**
     * Global mode, "Set colours to default...": every family's colour of each loaded
     * manifestation becomes the stored default, the colour as loaded (not as edited). Stops at
     * the first failing statement, after its report; false then.
     */
    bool setAllColours();

    /**
     * "&Close": writes the rows whose colour was changed, and only those.
     *
     * Pedigree mode: the key's disease takes the new colour. A family that is read only (another
     * workstation's lock, a user who may only read, a partial view) or has no database source
     * changes in memory only. Otherwise the family's row takes the colour; a family without a
     * row for the disease gets one through the source (`savePedigreeManifestation`).
     *
     * Global mode: every `Manifestations` row of the name takes the colour.
     *
     * A failing statement is reported and the next row is written.
     */
    void saveChangedColours(TPedigree *basePedigree, TPedigreeDBSource *source);

    /**
     * Pedigree mode, "Set colours to default...": each disease of the key takes its default
     * colour from `Manifestations` (a disease without a stored row keeps its colour), and the
     * family's rows are written unless the family is read only. The first failing statement is
     * reported and ends the operation; false then.
     */
    bool setPedigreeColoursToDefault(TPedigree &basePedigree, TPedigreeDBSource *source);

private:
    void clear();
    bool saveGlobalColour(int row);
    void savePedigreeColour(int row, TPedigree &pedigree, TPedigreeDBSource *source);

    TManifestations &fDiseases;
    TDataConnection *fConnection;
    bool fIsUser = true;
};

/** What the pattern editor lists of one manifestation. */
struct TManifestationPatternRow
{
    QString name;
    int pattern = 0;
    int id = -1;
};

namespace manifestationPatterns {

/** The key's diseases: name, pattern and database id, in key order. */
std::vector<TManifestationPatternRow> pedigreeRows(const TManifestations &diseases);
/** Every row of `Manifestations` by name; nothing when it could not be read (reported). */
std::optional<std::vector<TManifestationPatternRow>> globalRows(TDataConnection &connection);

/**
 * Pedigree mode: the key's disease at `index` takes the pattern at once, and so does the
 * family's row unless the family is read only or has no database source. False when the
 * statement failed (reported).
 */
bool setPedigreePattern(TManifestations &diseases,
                        int index,
                        int pattern,
                        TPedigree &pedigree,
                        TPedigreeDBSource *source);
/** Global mode: the manifestation's default pattern, at once. False when it failed (reported). */
bool setGlobalPattern(TDataConnection &connection, int manifestationID, int pattern);

} // namespace manifestationPatterns
