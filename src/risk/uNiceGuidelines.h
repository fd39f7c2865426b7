#pragma once

#include "foundation/uEnumerations.h"
#include "model/uTestResults.h"
#include "risk/uRiskFunctions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TDataConnection;
class TKinshipCalculator;
class TPedigree;

/** One close relative with breast cancer, as the referral flowchart counts them. */
struct TAffectedRelative
{
    int age = 65; // at the first breast cancer; 65 when not known
    eSexes sex = female;
    bool bilateral = false;   // two breast-cancer diagnoses
    int relationship = 1;     // 1 or 2, as the guidance groups close relatives
    bool paternalRel = false; // counted on the father's side
};

/**
 * The analysed diagnoses of every symbol for the referral guidance, one record set per symbol:
 * breast cancer, ovarian cancer, sarcoma, glioma, adrenal cortical cancer and a tag no disease
 * carries in the first six records, the flag of a diagnosis before 45 in the sixteenth. The
 * individual calculated for and deleted symbols are not analysed (all unaffected). Every
 * affected individual's diagnoses are appended to `affectedStrList`, close relative or not.
 */
std::vector<TAffectedRecs>
analyseNiceRelatives(const TPedigree &pedigree, int proband, QStringList &affectedStrList);

/**
 * Whether the pedigree database records a positive BRCA1 or BRCA2 result (test names in any
 * case) for a visible member of the family related to `proband` by blood. A statement that
 * fails is reported on the connection and counts as no result. The hidden members with such a
 * result, who count as nobody's relative, are added to `hiddenCarriers` when it is given.
 */
bool relativeHasMutation(TDataConnection &connection,
                         const TPedigree &pedigree,
                         int proband,
                         TKinshipCalculator &kinship,
                         std::vector<int> *hiddenCarriers = nullptr);

/**
 * The referral flowchart of the familial breast cancer guidance for one calculation. An object
 * serves one calculation: its counts start at 0, so nothing of one family reaches the next.
 * `isAshkenazi` tells whether an ethnicity id is an Ashkenazi one.
 */
class TNiceFlowchart
{
public:
    TNiceFlowchart(const TPedigree &pedigree,
                   int proband,
                   const std::vector<TAffectedRecs> &analysed,
                   TKinshipCalculator &kinship,
                   std::function<bool(int ethnicity)> isAshkenazi);

    /**
     * The recommendation with its reasons: a heading line, CR LF, then the reasons (lines
     * joined by CR LF). `mutationInFamily` is the answer of relativeHasMutation.
     */
    QString recommendation(bool mutationInFamily);

    /** Enters the close relatives with breast cancer and counts those with ovarian cancer;
     * whether any breast-cancer relative was entered. Runs once per object. */
    bool collectCloseRelatives();
    /** The criteria of box A; their lines, each ending with CR LF, are appended to `reasons`. */
    bool boxA(QString &reasons) const;
    /** The criteria of box B, likewise. */
    bool boxB(QString &reasons) const;
    /** Whether more than one relative was entered on the father's side, likewise. */
    bool paternalRelatives(QString &reasons) const;
    /** The unusual cancers among all blood relatives, likewise. */
    bool unusualCancers(QString &reasons);

    const std::vector<TAffectedRelative> &affectedRelatives() const { return fRelatives; }
    int ovarianRel1() const { return fOvarianRel1; }
    int ovarianRel2() const { return fOvarianRel2; }
    bool hasJewishAncestry() const { return fHasJewishAncestry; }

private:
    bool breast(int index) const;
    bool ovarian(int index) const;
    void enter(int index, int relationship, bool paternal, bool ethnicityCheck);
    void countOvarian(int index, int relationship);
    bool fullSiblings(int a, int b) const;

    const TPedigree &fPedigree;
    int fProband;
    const std::vector<TAffectedRecs> &fAnalysed;
    TKinshipCalculator &fKinship;
    std::function<bool(int)> fIsAshkenazi;

    std::vector<TAffectedRelative> fRelatives;
    int fOvarianRel1 = 0;
    int fOvarianRel2 = 0;
    bool fHasJewishAncestry = false;
    bool fCollected = false;
};

/**
 * The lines of the results window: heading, family number, the affected relatives, the
 * individual's name with its symbol index and the recommendation as one entry holding its line
 * breaks. The hidden ones among `standingApart` (symbol indexes), whom the search for unusual
 * cancers and for a relative's mutation counts as nobody's relative, are named below the
 * affected relatives.
 */
QStringList niceResultLines(const TPedigree &pedigree,
                            int proband,
                            const QStringList &affectedStrList,
                            const QString &recommendation,
                            const std::vector<int> &standingApart = {});

/**
 * The familial breast cancer referral guidance as a risk model: one menu action, which works
 * out the recommendation for the chosen woman and shows it with its reasons. It keeps nothing
 * of one calculation for the next but what the results window shows.
 */
class TNiceGuidelines : public TPedigreeRiskFunctions
{
public:
    explicit TNiceGuidelines(QObject *owner = nullptr);

    /** "NICE guidelines...", Shift+F10. */
    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    /** Chooses the woman, calculates, shows the result and repaints the drawing. */
    void itemClick() override;
    /**
     * The shared preparation, then the flowchart: the recommendation is appended to
     * `recommendation`. False only when the preparation refuses the individual.
     */
    bool calculateRisk(int proband, bool &probandAffected, QString &recommendation) override;
    /** The results window with the relatives found and the recommendation (`str` is not shown). */
    void displayRisk(const QString &str, const QString &recommendation) override;

private:
    int baseProband = -1;
    /** The affected individuals and the mutation carriers of the latest calculation. */
    std::vector<int> fStandingApart;
};
