#pragma once

#include "risk/uRiskFunctions.h"

#include <QString>
#include <QStringList>

#include <optional>

class TPedigree;
class TSymbol;
struct TRiskPreparedFamily;
class IRiskPreparationHooks;

/** The Wijnen estimate of a family: what its logistic formula takes and gives. */
struct TWijnenEstimate
{
    double meanAge = 0; // mean age at colorectal-cancer diagnosis
    int v2 = 0;         // 1 when anybody has endometrial cancer
    int v3 = 0;         // 1 when the family criterion is met
    double risk = 0;    // probability of a mismatch-repair mutation
};

/**
 * The Wijnen estimate over every individual of the pedigree who is not deleted; nothing when
 * nobody has colorectal cancer.
 */
std::optional<TWijnenEstimate> wijnenEstimate(const TPedigree &pedigree);

/**
 * "age = ..; v2 = ..; v3 = ..; risk = .." with "." as the decimal point whatever the locale:
 * the text the mismatch-repair display reads back.
 */
QString wijnenResultText(const TWijnenEstimate &estimate);

/**
 * The whole Wijnen calculation for the individual at `proband`: the shared preparation (False
 * when it refuses), then the estimate; when nobody has colorectal cancer the user is told and
 * the answer is False. On True `results` holds the result text.
 */
bool calculateWijnen(TPedigree &pedigree,
                     int proband,
                     TRiskPreparedFamily &family,
                     IRiskPreparationHooks &hooks,
                     bool &probandAffected,
                     QString &results);
/**
 * The same, for callers that keep nothing of the preparation: the mismatch-repair results, whose
 * own preparation named the diagnoses that no analysis counts, so this one does not ask again.
 */
bool calculateWijnen(TPedigree &pedigree, int proband, QString &results);

/**
 * What the Wijnen results window shows: the family's number, the individual calculated for
 * (name and symbol index) and the affected individuals the preparation listed.
 */
QStringList
wijnenDisplayLines(const TPedigree &pedigree, const TSymbol *proband, const QStringList &affected);

/**
 * The Wijnen estimate as a risk model (number 457). It offers no menu action: the
 * mismatch-repair display calls `calculateRisk` on the one instance in the risk-object list
 * (`wijnenRisks`) and reads the result text, after its own preparation named the diagnoses
 * that no analysis counts: this one's does not ask again. Stored results read "Wijsnen HNPCC
 * calculation".
 */
class TWijnenRisks : public TPedigreeRiskFunctions
{
public:
    explicit TWijnenRisks(QObject *owner = nullptr);

    void itemClick() override;
    /** The whole calculation (`calculateWijnen`) for the family of the latest menu. */
    bool calculateRisk(int proband, bool &probandAffected, QString &results) override;
    /** The family, the individual and the affected individuals listed, in the results window. */
    void displayRisk(const QString &str, const QString &results) override;
};

/** The Wijnen model of the risk-object list in place; nullptr when none is listed. */
TWijnenRisks *wijnenRisks();
