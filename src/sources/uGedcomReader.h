#pragma once

#include "foundation/uEnumerations.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <span>
#include <vector>

class TPedigree;

/**
 * The reader of the pedigree program's GEDCOM dialect: bytes in, a family and a report out. It
 * never touches the database, the settings files or the screen: the source that calls it shows
 * the report, creates the family's row, stores the individuals, markers and typings, and saves
 * the partners it had to add.
 *
 * The bytes are Windows-1252 whatever the file's CHAR line says, unless they begin with a
 * byte-order mark: that names the encoding beyond doubt (UTF-8, UTF-16 or UTF-32), and text
 * that does not decode in it refuses the file. Lines may end in CR, LF or CR LF, mixed. The header
 * block runs from "_FHDR" to the end of the header record; after it each level-0 line starts a
 * record: INDI and FAM records in any order, every other record skipped whole. Links are resolved
 * after the last record.
 */
namespace gedcom {

/** Files above this size are refused before anything is decoded. */
inline constexpr qsizetype kMaxFileSize = qsizetype(256) * 1024 * 1024;

enum class TReadOutcome {
    read,           // the family was read; the report says what was skipped
    tooLarge,       // over kMaxFileSize: nothing read
    noHead,         // no "0 HEAD" record: not a GEDCOM file
    noFamilyHeader, // a header without "1 _FHDR": another program's file, nothing readable
    noIndividuals,  // the dialect's header but no individual record
    noTrailer,      // no "0 TRLR": the file was cut off, and a cut record cannot be told
    badEncoding,    // a byte-order mark whose encoding the text does not keep to
};

/** A disease of the header's "_DISEASE" lines; the k-th line is disease number k. */
struct THeaderDisease
{
    QString name;    // as the file has it, the few names of the earlier program mapped
    int colour = -1; // "_COLOUR" after it; -1 when none was given
    int pattern = -1;
};

/** A marker the header defines ("_NAME" under "_NUMMARK"), with the chromosome seen before it. */
struct TMarkerDefinition
{
    QString chromosome;
    QString name;
};

/** One "_PHENS" line: alleles of the marker with this number in the file (1 the first). */
struct TTypingLine
{
    int marker = 0;
    QString allele1;
    QString allele2;
};

/** "_AFF T k" and the "_AGE" line after it: the individual has header disease k. */
struct TGedcomDiagnosis
{
    int individual = -1; // index in the pedigree read
    int disease = 0;     // header disease number, 1 the first
    int age1 = 0;        // years; 0 when not given
    int age2 = 0;
};

/** The attributes a family record gives its couple ("_TYPE", "NAME"). */
struct TFamilyRecord
{
    int father = -1; // index in the pedigree read, -1 when not given or not found
    int mother = -1;
    QString name;
    ePartnershipTypes type = ptNormal;
    bool consanguineous = false;
    bool informal = false;
    bool noIssue = false;
};

/**
 * A family record that names one partner only. When the settings ask for missing parents, the
 * source adds an individual of `sex` (see addMissingPartner), saves it, and saves `children`
 * again with both parents.
 */
struct TMissingPartner
{
    TFamilyRecord family; // the known partner in father or mother, the other -1
    eSexes sex = sexUnknown;
    std::vector<int> children; // individuals whose known parent is the known partner
};

/** What the source stores or applies after the read. */
struct TGedcomExtras
{
    QString familyNumber; // "_FAMNUM"; the source sets it (setting it changes the settings)
    QString familyName;   // "_FAMNAME", also set on the pedigree
    std::vector<THeaderDisease> diseases;
    std::vector<TGedcomDiagnosis> diagnoses; // mapped by applyDiagnoses once the key has them
    QString chromosome;                      // the last "_CHROMOSOME"; empty when none
    bool chromosomeSeen = false;
    int markerCount = 0; // "_NUMMARK"
    std::vector<TMarkerDefinition> markers;
    std::vector<std::vector<TTypingLine>> typings; // per individual read, in pedigree order
    std::vector<TFamilyRecord> partnerships;       // couples with both partners, in file order
    std::vector<TMissingPartner> missingPartners;
    std::map<int, int> quarterColours; // quadrant 1 to 4 -> colour ("_QCOL", already + 1)
    // "_DESC", also set on the pedigree.
    std::vector<std::pair<eSymbolTypes, QString>> symbolMeanings;
    bool positionsSet = false; // "_POSITIONS T"
};

/** One individual line that could not be taken, as the message shows it. */
struct TLineError
{
    int line = 0;        // 1 the first line of the file
    QString instruction; // tag + " " + value + " " + cross-reference
    QString text;        // what was wrong
};

/** What was read and what was skipped, by kind. */
struct TReadReport
{
    int individuals = 0;
    int families = 0;
    std::map<QString, int> skippedRecords; // records other than INDI and FAM, by tag
    int unknownTags = 0;                // tags no table names (the dialect's ignored ones are not)
    int missingPointers = 0;            // a parent, partner or child that names no individual
    int duplicateIds = 0;               // individual records whose id an earlier one has
    int datesDropped = 0;               // dates the routines cannot read: no date kept
    int notGedcom = 0;                  // lines that are no GEDCOM line (no level, no tag)
    QStringList loopsCut;               // parent links cut for an ancestor loop, each named
    std::vector<TLineError> lineErrors; // the first kMaxLineErrors kept
    int lineErrorCount = 0;             // all of them

    static constexpr int kMaxLineErrors = 21; // the first shown alone, then 20 gathered

    /** True when something was skipped, dropped or cut: the source shows message(). */
    bool anythingSkipped() const;
    /** The title of the one message. */
    static QString title() { return QStringLiteral("Reading GEDCOM file"); }
    /** The individuals and families read, then each kind of skipping that happened. */
    QString message() const;
    /** One line for the batch log, without the leading blanks. */
    QString logLine() const;
};

/** The message of each outcome other than read; empty for read. */
QString outcomeMessage(TReadOutcome outcome);

/**
 * Reads the file's bytes into `pedigree`, which should be empty: individuals with parents,
 * statuses, marks, names, dates, ages, samples, tests, risk details and positions; twins grouped
 * into pregnancies; probands added; childless couples and the couples' attributes. Diagnoses,
 * markers, typings and missing partners go to `extras` for the source. Anything but
 * TReadOutcome::read leaves the pedigree as empty as it was given.
 */
[[nodiscard]] TReadOutcome readGedcom(const QByteArray &bytes,
                                      TPedigree &pedigree,
                                      TGedcomExtras &extras,
                                      TReadReport &report);

/**
 * Gives each individual its diagnoses, `keyIndex[k - 1]` being the disease key's index of header
 * disease k (the source adds the header's diseases to the key first). A disease without an
 * entry, or with a negative one, is passed over.
 */
void applyDiagnoses(TPedigree &pedigree,
                    const TGedcomExtras &extras,
                    std::span<const int> keyIndex);

/**
 * Adds the missing partner as a new individual (placed beside the known one) and makes it the
 * other parent of its children. Nothing is written. The new individual's index.
 */
int addMissingPartner(TPedigree &pedigree, const TMissingPartner &missing);

} // namespace gedcom
