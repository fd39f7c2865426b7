#pragma once

#include "risk/uClausCurves.h"
#include "risk/uRiskFunctions.h"

#include <QString>
#include <QStringList>

#include <array>

/** The folder each calculation runs MLINK in: the per-user data folder + "ClausMLINK/". */
QString clausRunFolder();

/**
 * Makes `runFolder` afresh as a copy of the files at the top of the installation's MLINK folder
 * (which is only read). False when a file could not be copied.
 */
bool copyMlinkFolder(const QString &installation, const QString &runFolder);

/**
 * The Claus model through MLINK: the consultand's probability of carrying the dominant breast
 * and ovarian cancer allele, computed by MLINK from the family written as a linkage pedigree,
 * and her breast and ovarian cancer risks over the coming decades from the cumulative-risk
 * curves. One action, "MLINK Claus BrCa calculator" (F9). Stored results read
 * "Clause MLINK calculation" with the carrier probability x 100000.
 */
class TClausMLINKRisks : public TPedigreeRiskFunctions
{
public:
    explicit TClausMLINKRisks(QObject *owner = nullptr);

    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    /**
     * An affected twin left out for its co-twin: an unaffected co-twin takes its status and
     * class; an affected one is classed again from the diagnoses of both.
     */
    void addAffectionToTwin(eSexes sex, int idx, int twin) override;
    /** The row's affection status (entry 4) and liability class (entry 5). */
    void setAffectionValues(const QString &name,
                            eSexes sex,
                            std::array<int, 50> &values,
                            int idx) override;
    void itemClick() override;
    /**
     * Prepares the family (no generation limit), writes the four MLINK files into a fresh run
     * folder and runs "runml.sh" there within the time limit. False after a message, or quietly
     * when the user cancelled the run.
     */
    bool calculateRisk(int proband, bool &probandAffected, QString &results) override;
    /** MLINK's output with the family, the carrier probability and the risk table. */
    void displayRisk(const QString &str, const QString &results) override;
    /** Nothing to annotate from: False, the annotation untouched. */
    bool convertResultsToAnnotation(const QString &results, QStringList &annotation) override;

    /**
     * calculateRisk up to the run: the family prepared, a fresh run folder with the four MLINK
     * files. False after a message.
     */
    bool prepareRunFolder(int proband, bool &probandAffected);

    /** The run folder of the latest calculation (ends with "/"). */
    const QString &mlinkDir() const { return MLINKDir; }
    /** The carrier probability of the latest display; 0 when MLINK gave none. */
    float carrierRisk() const { return fCarrierRisk; }
    /** The rows of the consultand's risk table of the latest display. */
    const QStringList &riskStrings() const { return fRiskStrings; }

    /**
     * The results window's lines from MLINK's output lines (more than ten): each re-cased,
     * cut to the first "homozygote" line, under the family's header; the risk table appended
     * when the output gave a carrier probability.
     */
    QStringList resultLines(const QStringList &outputLines, const QString &results);

private:
    /** The four input files in MLINKDir; false after a message. */
    bool writeMlinkFiles();

    QString MLINKDir;
    QStringList fRiskStrings;
    float fHeRisk = 0;
    float fHoRisk = 0;
    float fCarrierRisk = 0;
    /** The latest output's genotype lines gave no probabilities (readCarrier). */
    bool fCarrierRefused = false;
    std::array<std::array<float, 3>, 7> fPopulationBreast{};
    TClausCombinedClasses fClasses;
    int fProband = -1;
};
