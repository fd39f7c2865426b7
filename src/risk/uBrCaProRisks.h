#pragma once

#include "risk/uBrCaProFiles.h"
#include "risk/uHNPCCPredictions.h"
#include "risk/uRiskFunctions.h"

#include <QString>
#include <QStringList>

#include <vector>

/**
 * Adds the analyses the mismatch-repair predictions beside MMRpro count to the analysis-disease
 * list: "Corvish et al", "Harvard PREMM Dunstel et al", "Edinburgh (Farquell et al", "Marsden
 * Amsterdam plus" and "Wijnen (Leiden)".
 */
void addMismatchRepairAnalyses();

/**
 * BRCAPRO, MMRpro, PancPRO and MelaPRO carrier probabilities from the BayesMendel package of the
 * workstation's R. The family goes to the data file "brcapro.dat" with the script "brcapro.batch"
 * (and "r.sh", the command for the record) in the per-user data folder; R runs the script there
 * within the program time limit, and its transcript "brcapro.batch.ROut", tidied, is shown in the
 * results window with the three files on its output pages. For MMRpro the mismatch-repair
 * predictions follow. A pedigree window without a BayesMendel licence adds one of these.
 */
class TBrCaProRisks : public TPedigreeRiskFunctions
{
public:
    explicit TBrCaProRisks(QObject *owner = nullptr);
    ~TBrCaProRisks() override;

    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    /** Adds the source row's breast and ovarian cancers to its identical co-twin's row. */
    void addAffectionToTwin(eSexes sex, int idx, int twin) override;
    /** Fills the row's entries 4 to 12 from the individual's analysed diseases. */
    void setAffectionValues(const QString &name,
                            eSexes sex,
                            std::array<int, 50> &values,
                            int idx) override;
    /** BRCAPRO with the parameters for Northern Europeans. */
    void itemClick() override;
    /** BRCAPRO for Ashkenazim. */
    void itemClick1();
    /** MMRpro. */
    void itemClick2();
    /** PancPRO. */
    void itemClick3();
    /** MelaPRO. */
    void itemClick4();
    /**
     * The checks, the package check (once per model), the family and the three files, then R's
     * run. True when R ran to its end (its transcript may still hold an error); False after a
     * message, or quietly when the user cancelled. `results` comes back empty.
     */
    bool calculateRisk(int proband, bool &probandAffected, QString &results) override;
    /** The tidied transcript in the results window; `results` is the parameter line. */
    void displayRisk(const QString &str, const QString &results) override;
    bool convertResultsToAnnotation(const QString &results, QStringList &annotation) override;

    /**
     * The part of calculateRisk before R runs: the family prepared and the rows and files written.
     * False after a message.
     */
    bool writeFiles(int proband, bool &probandAffected);
    /** The results window's lines from the transcript; False with the reason when it is unusable.
     */
    bool resultLines(const QString &parameterLine, QStringList &lines, QString &error);

    /**
     * Takes the package as checked at this version: the calculations ask R no more (the check
     * runs once per model anyway).
     */
    void setPackageVersion(const TBayesMendelVersion &version)
    {
        fVersion = version;
        firstTime = false;
    }
    /** Sets the model the next calculation runs, as the menu entries do. */
    void chooseModel(cancerTypes type, bool ashkenazim);

    const std::vector<TBrCaProFamilyOutputRec> &familyRows() const { return fRows; }
    const QStringList &affectedLines() const { return affectedStrList; }
    const QStringList &resultStrings() const { return resultStrs; }
    const TBayesMendelVersion &packageVersion() const { return fVersion; }
    /** The row of the individual calculated for, after writeFiles. */
    int counseleeRow() const { return calculand; }

    // The model's state, in the order the calculation sets it.
    int analysis = 1;
    QString brCaProDir;
    bool Ashkenazim = false;
    cancerTypes cancerType = brca;
    bool usingR = false;
    int currentPrbnd = -1;
    THNPCCCalc HNPCCCalc;
    TCorvish Corvish;
    bool firstTime = true;
    bool DCISAffected = false;

private:
    /** The package R loads, installed privately when the shipped copy is newer. */
    bool checkPackage();
    /** One family row of the prepared row `r`; false when it is not written. */
    bool familyRow(int r, TKinshipCalculator &kinship, std::vector<bool> &written);
    void dcisStep(TBrCaProFamilyOutputRec &row);
    /** A menu entry: the individual chosen (before or after the model), calculated and shown. */
    void runMenuEntry(cancerTypes type, bool ashkenazim, bool chooseFirst);
    void textLines(const TSymbol &symbol, TBrCaProFamilyOutputRec &row);
    void markerColumns(const TSymbol &symbol, TBrCaProFamilyOutputRec &row) const;

    std::vector<TBrCaProFamilyOutputRec> fRows;
    QStringList resultStrs;
    TBayesMendelVersion fVersion;
};
