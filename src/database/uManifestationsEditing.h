#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class TDataConnection;

// The statements of the manifestations editor on the pedigree database: the diseases read with
// their codes, renamed, their codes stored, and synonyms merged into one disease. Every value is
// bound. A failure answers false with the error kept on the connection for the error report.
namespace manifestationsediting {

/** The code columns of `Manifestations`, in the editor's order. */
enum class eCodeColumn { ccOMIM, ccICD10, ccSNOMED, ccOther, ccSystem };
inline constexpr int kCodeColumns = 5;

/** The column a code is stored in ("McKusick_Code", ... "Other_Code_Name"). */
QString codeColumnName(eCodeColumn column);

/** One disease as the editor lists it. */
struct TManifestationRow
{
    int id = 0;
    QString name;
    /** The five codes, in eCodeColumn order; empty for NULL. */
    std::array<QString, kCodeColumns> codes;
};

/** Every disease, by name; nothing when the read fails. */
std::optional<std::vector<TManifestationRow>> readManifestations(TDataConnection &connection);

/** Gives the disease its new name. */
bool renameManifestation(TDataConnection &connection, int id, const QString &name);

/** Stores one code of a disease; an empty code clears it (NULL). */
bool storeCode(TDataConnection &connection, int id, eCodeColumn column, const QString &code);

/**
 * Stores codes of one column for many diseases (id, code) in one transaction: all of them, or
 * none when a statement fails.
 */
bool storeCodes(TDataConnection &connection,
                eCodeColumn column,
                const std::vector<std::pair<int, QString>> &codes);

/**
 * Stores the name and the codes given of a disease in one statement; a code left out
 * (nullopt) is not written.
 */
bool storeNameAndCodes(TDataConnection &connection,
                       int id,
                       const QString &name,
                       const std::array<std::optional<QString>, kCodeColumns> &codes);

/**
 * Merges the synonym `otherID` into the disease `keptID`, in one transaction: the diagnoses of
 * the synonym are re-pointed to the kept disease, or merged into an individual's own diagnosis of
 * it (an age or a date it lacks is taken from the synonym's, the comments are joined, the
 * synonym's row goes); a family's colour row and the analyses follow the same way, dropped
 * where the kept disease has its own; then the synonym is deleted. A failure rolls everything
 * back and answers false.
 */
bool mergeSynonym(TDataConnection &connection, int keptID, int otherID);

} // namespace manifestationsediting
