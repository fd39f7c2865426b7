#pragma once

#include "model/uTestResults.h"
#include "risk/uRiskFunctions.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

class TPedigree;
class TKinshipCalculator;

/** The analyses the Manchester and PAT scores count, in the order of their records. */
enum TManchesterTag : int {
    mtBreast,     // 301
    mtOvarian,    // 302
    mtProstate,   // 713
    mtPancreatic, // 714
    mtDCIS,       // 304
    mtLCIS,       // 305
    mtCount
};

/** Sixteen analysis records whose first six ask for the Manchester analyses, in tag order. */
TAffectedRecs manchesterRecords();

/**
 * A group of affected individuals, one bit per position in the list of affected individuals
 * (position 0: the individual calculated for). Sized to the list, however long.
 */
class TManchesterSet
{
public:
    explicit TManchesterSet(int size = 0);

    void insert(int position);
    bool contains(int position) const;
    /** True when every member of this set is also one of `other`. */
    bool isSubsetOf(const TManchesterSet &other) const;
    /** The members' positions, in ascending order. */
    std::vector<int> members() const;
    std::size_t hash() const;
    bool operator==(const TManchesterSet &other) const { return fWords == other.fWords; }

private:
    std::vector<std::uint64_t> fWords;
};

/** The points of one diagnosis, or the scores of a set: the five rows of the report. */
struct TManchesterPoints
{
    int brca1 = 0;          // "BrCa1 score"
    int brca2 = 0;          // "BrCa2 score"
    int brca1Alone = 0;     // "(BrCa2 -ve)"
    int brca2Alone = 0;     // "(BrCa1 -ve)"
    int pat = 0;            // "PAT score"

    int combined() const { return brca1Alone + brca2Alone; }
    TManchesterPoints &operator+=(const TManchesterPoints &other);
    bool operator==(const TManchesterPoints &other) const = default;
};

/** A diagnosis the scores count. */
enum TManchesterDiagnosis { mdBreast, mdOvarian, mdProstate, mdPancreatic };

/**
 * The points a diagnosis at `age` (whole years) adds. Breast cancer of anybody not female
 * scores in the men's rows.
 */
TManchesterPoints manchesterPoints(TManchesterDiagnosis diagnosis, bool female, int age);

/** The scoring of one family for one individual. */
struct TManchesterScores
{
    /** Entry 0: the individual calculated for; then the affected relatives, by symbol index. */
    std::vector<int> affectedInds;
    /** The six analyses of each of them, as `manchesterRecords` asks (one per entry above). */
    std::vector<TAffectedRecs> records;
    /** The groups of affected individuals who are all blood relatives of one another. */
    std::vector<TManchesterSet> relatedSets;
    /** One per set. */
    std::vector<TManchesterPoints> scores;
    /** Some member had a DCIS that was scored. */
    bool DCISAffected = false;
};

/**
 * Scores `calculand`'s family: collects the affected relatives (hidden, adopted and group
 * symbols too; deleted ones never), groups them into sets of mutual blood relatives and adds
 * each member's points. DCIS follows the settings' treatment; an Ashkenazi ethnicity of the
 * individual calculated for adds 4 to the PAT score of every set.
 */
TManchesterScores scoreManchester(const TPedigree &pedigree,
                                  int calculand,
                                  TKinshipCalculator &kinship);

/**
 * The report of the scores, for the individual at `prbndIndex`, ready for the results window.
 * Hidden individuals among the affected are named before the scores, as scored apart from the
 * family, and their diagnoses are marked "(hidden)".
 */
QStringList manchesterReport(const TPedigree &pedigree,
                             const TManchesterScores &scores,
                             int prbndIndex);

/**
 * The Manchester and PAT scores as a risk model: "BrCa &Scores..." (Shift+F9) scores the
 * chosen individual's family and shows the report; stored results read "Manchester
 * breast|ovarian scores" with risk 0.
 */
class TManchesterRisks : public TPedigreeRiskFunctions
{
public:
    explicit TManchesterRisks(QObject *owner = nullptr);

    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    void itemClick() override;
    /** The shared preparation, then the scores; False when the preparation refuses. */
    bool calculateRisk(int proband, bool &probandAffected, QString &results) override;
    /** The report of the latest scores in the results window. */
    void displayRisk(const QString &str, const QString &results) override;

    /** The scores of the latest calculation. */
    const TManchesterScores &scores() const { return fScores; }

private:
    TManchesterScores fScores;
    int fProband = -1;
};
