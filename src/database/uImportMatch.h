#pragma once

#include "foundation/uGraphics.h"

#include <QString>
#include <QStringList>

#include <vector>

class QRandomGenerator;
class TPedigreeDataModule;

/**
 * What the import's match forms write to the pedigree database: the imported name of an ethnic
 * group or a diagnosis matched to a row of the reference list (`Ethnicities`, `Manifestations`),
 * or a new row made from it, and the mapping (`DataLookUp`) that spares the next import the
 * question. Every value is bound, and every text is cut to the width its column keeps; a match's
 * rows are stored whole or not at all, in one transaction. A database error is thrown as
 * TDatabaseError.
 */
namespace importmatch {

inline const QString kEthnicities = QStringLiteral("Ethnicities");
inline const QString kManifestations = QStringLiteral("Manifestations");

/**
 * New names are cut to the length the disease key keeps of a name: a longer one would be
 * stored whole and never found again by its key.
 */
inline constexpr int kNewNameLength = 72;

/**
 * The heads of the lines that name the texts a match cut to the widths their columns keep, as
 * the check before storing names cuts: the new diagnosis's codes, the new ethnicity's code and
 * code system, and the mapping's imported text and name.
 */
inline const QString kDiagnosisListLine = QStringLiteral("The diagnosis list: ");
inline const QString kEthnicityListLine = QStringLiteral("The ethnicity list: ");
inline const QString kMappingsLine = QStringLiteral("The import's mappings: ");

/** The reference row a name was matched to. */
struct TMatched
{
    int id = -1;
    QString name;
    /** The texts cut as they were stored: each line one of the heads above and one cut. */
    QStringList textsCut;
};

/** One diagnosis of the reference list, with the columns the match form shows. */
struct TDiagnosisRow
{
    int id = -1;
    QString name;
    TColor colour = 0;
    QString comments;
    QString McKusick_Code;
    QString ICD10_Code;
    QString SNOMED_Code;
    QString Other_Code;
    QString Other_Code_Name;
};

/** Every diagnosis of the pedigree database, by name. */
std::vector<TDiagnosisRow> readDiagnoses(TPedigreeDataModule &module);

/**
 * Where an imported code goes, by its code system's name in any case: one holding "OMIM" to
 * McKusick_Code, else "SNOMED" to SNOMED_Code, else "ICD" to ICD10_Code, else the code to
 * Other_Code with the system's name in Other_Code_Name. No code: nothing at all.
 */
TDiagnosisRow codesOf(const QString &code, const QString &codeSystemName);

/** A very dark colour for a new diagnosis: each of red, green and blue from 0 to 14. */
TColor darkColour(QRandomGenerator &generator);

/** Records that `displayName` stands for the row (id, name) of `tableName`; answers the row. */
TMatched recordMatch(TPedigreeDataModule &module,
                     const QString &tableName,
                     const QString &displayName,
                     int id,
                     const QString &name);

/**
 * Maps `displayName` to the ethnicity named `newName` (cut to kNewNameLength): one already of
 * that name (that very spelling, else in any letter case or accents), else a new one with the
 * code system's name as its provenance and the code as its external code. A new ethnicity that
 * could not be stored whole is not in the module's list either.
 */
TMatched createEthnicity(TPedigreeDataModule &module,
                         const QString &displayName,
                         const QString &newName,
                         const QString &code,
                         const QString &codeSystemName);

/**
 * Maps `displayName` to the diagnosis named `newName` (cut to kNewNameLength): one already of
 * that name (that very spelling, else in any letter case or accents; the table does not refuse
 * a second), else a new one with the code placed by codesOf, a colour from darkColour and empty
 * comments.
 */
TMatched createDiagnosis(TPedigreeDataModule &module,
                         const QString &displayName,
                         const QString &newName,
                         const QString &code,
                         const QString &codeSystemName,
                         QRandomGenerator &colours);

} // namespace importmatch
