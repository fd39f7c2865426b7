#pragma once

#include "foundation/uEnumerations.h"
#include "risk/uRiskFunctions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TPedigree;

/**
 * The hand-over of a woman's family history to the IBIS breast-cancer risk calculator: the
 * calculator chosen in its folder, the family file it reads, and the keys that make it open the
 * file. The calculator shows its results itself; nothing is read back.
 */

/** The calculator's family file, in the per-user data folder. */
QString ibisFamilyFileName();
/** The per-user file that stands for the registry ("Registry.ini"). */
QString ibisRegistryFileName();

/** The section and key of the newer calculator's "show the screen" setting. */
extern const QString kIBISSettingsSection;
extern const QString kIBISShowScreenKey;

/** A calculator found in the folder: how to start it and the layout of the file it reads. */
struct TIBISCalculator
{
    QString program;       // the file started
    QStringList arguments; // a script is started by /bin/sh with the script as argument
    QString folder;        // the calculator's folder, its working folder
    int version = 0;       // 7 "RiskFileCalc", 6 "IBIS Risk Evaluator", 0 none found
};

/**
 * The calculator of a folder (ending in "/"): the newer "RiskFileCalc.exe" when it is there,
 * else "IBIS Risk Evaluator.exe". Each is looked for, in turn, as a program of this platform's
 * name, as that name + ".sh" (run by /bin/sh) and under its Windows name, each name matched
 * without regard to case. Version 0 when neither is there.
 */
TIBISCalculator chooseIBISCalculator(const QString &folder);

/**
 * Makes the newer calculator show its screen: "Show screen" in the registry file is written as
 * 1 when it reads 0 or cannot be read. A registry file that cannot be read or written is left
 * as it is.
 */
void setIBISShowScreen(const QString &registryFile);

/** What the family file needs beyond the family. */
struct TIBISFileOptions
{
    int version = 7;                          // layout "v6" or "v7"
    bool ageOf40 = false;                     // the consultand is taken as 40
    eDCISTreatments dcisTreatment = dtIgnore; // how a relative's DCIS counts
    std::function<bool(int)> isAshkenazi;     // of an ethnicity number; none: never
};

/**
 * The calculator's family file for the woman at `proband`: "v6" or "v7", "1", and the line of
 * fields, each followed by a TAB, in Windows-1252 with CRLF line ends and "." as decimal
 * separator. The relatives' diagnoses of breast cancer (301), ovarian cancer (302) and DCIS
 * (304) are read from the family as it is; deleted individuals are left out.
 */
QByteArray ibisFamilyFile(TPedigree &pedigree, int proband, const TIBISFileOptions &options);

/** Writes the bytes whole or not at all (QSaveFile); false when the file could not be written. */
bool writeIBISFamilyFile(const QString &fileName, const QByteArray &bytes);

/**
 * Starts the calculator without waiting for it and, when its own window appears, activates it
 * and types "%FO" (File, Open), then the path + Enter. Typing stops when the focus moves to
 * another window. Without X11, without the calculator's window or when typing stopped, the user
 * is told which file to open by hand. False when the calculator could not be started (the
 * start's own message was shown).
 */
bool handOverToIBIS(const TIBISCalculator &calculator, const QString &familyFile);

/** The keys typed once the calculator's file dialog is open: the path escaped, then Enter. */
QString ibisPathKeys(const QString &familyFile);

/**
 * The whole calculation for the individual at `proband`: the calculator chosen, the family
 * prepared into `family` through `hooks` (with the generation limit off, restored whatever the
 * outcome), the consultand-age question, the file written and the calculator started. False
 * after a message (no calculator, the preparation refused, not a woman, the file not written);
 * True once the file was written and the start tried. `calculator` is the one chosen.
 */
bool calculateIBISRisk(TPedigree &pedigree,
                       int proband,
                       bool &probandAffected,
                       TRiskPreparedFamily &family,
                       IRiskPreparationHooks &hooks,
                       bool &noMoreAgeChecking,
                       TIBISCalculator &calculator);

/**
 * The IBIS hand-over as a risk model: one action, "Ibis calculator" (F10). Nothing is shown
 * afterwards; the calculator shows its own results.
 */
class TIBISRisks : public TPedigreeRiskFunctions
{
public:
    explicit TIBISRisks(QObject *owner = nullptr);

    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    /** Chooses the woman, hands her family over, and repaints the drawing. */
    void itemClick() override;
    bool calculateRisk(int proband, bool &probandAffected, QString &results) override;
    /** Nothing to annotate: True, and the annotation stays as it is. */
    bool convertResultsToAnnotation(const QString &results, QStringList &annotation) override;

    /** The calculator of the last calculation: its program and its file layout (6 or 7). */
    const QString &executable() const { return fExecutable; }
    int version() const { return fVersion; }

private:
    QString fExecutable;
    int fVersion = 0;
};
