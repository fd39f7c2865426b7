#pragma once

#include "risk/uRiskFunctions.h"

#include <QString>
#include <QStringList>

class ConverterPortType;

/** The section of the global settings file that names the web services and their accounts. */
extern const QString kWebServicesSection;
/** The service account; a window offers the BayesMendel web service only when it is set. */
extern const QString kBayesMendelLicenceKey;
/** The service's endpoint address. */
extern const QString kBayesMendelEndpointKey;
/** The target namespace of the service's messages. */
extern const QString kBayesMendelNamespaceKey;
/** True lets the request go over plain http to a host that is not this computer. */
extern const QString kAllowHttpKey;
/** The most seconds one call to the service may take. */
extern const QString kWebServiceTimeoutKey;
/** The organisation named as the assigning authority of the identifiers sent. */
extern const QString kOrganisationKey;

/** The reply of the last risk request, in the per-user data folder. */
QString bayesMendelReplyFileName();
/** The scratch file each output page passes through on its way through Tidy. */
QString webServiceOutputFileName();

/**
 * The request text cut into lines after every ">" (each line ends with its ">"), as the request
 * page shows it before Tidy has indented it.
 */
QStringList cutAfterTags(const QString &text);

/**
 * One output page: written to the scratch file, indented there by Tidy and read back once Tidy
 * has finished with it. A page that is no document, or one Tidy is missing for, fails on or takes
 * too long over, keeps the lines as they came.
 */
QStringList tidiedOutputPage(const QStringList &lines);

/**
 * Adds the analyses the BayesMendel models count to the analysis-disease list: "BrCaPro" (301,
 * 302), "MMRPro" (351, 352), "PancPro" (714) and "MelaPro" (401).
 */
void addBayesMendelAnalyses();

/**
 * The BayesMendel carrier probabilities and cancer risks of one individual from the web service:
 * the family goes as an HL7 family history document, is checked by the service and, once it is
 * "VALID", its risks are asked for; every model of the answer is shown in the results window,
 * with the request and the answer on its output pages. Five menu entries run the one calculation.
 */
class TBayesMendelRisks : public TPedigreeRiskFunctions
{
public:
    explicit TBayesMendelRisks(QObject *owner = nullptr);
    ~TBayesMendelRisks() override;

    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    /** Chooses the individual and, when there is one, calculates and repaints the drawing. */
    void itemClick() override;
    void itemClick1() { itemClick(); }
    void itemClick2() { itemClick(); }
    void itemClick3() { itemClick(); }
    void itemClick4() { itemClick(); }
    /** The whole calculation, the results window included; always False. */
    bool calculateRisk(int proband, bool &probandAffected, QString &results) override;
    /** The results window for the request `webInputStr` and the service's answer `results`. */
    void displayRisk(const QString &webInputStr, const QString &results) override;
    /** False: the results window's own annotation command puts results on the drawing. */
    bool convertResultsToAnnotation(const QString &results, QStringList &annotation) override;

    /** The service account, sent with every call. */
    QString bmLicence;
    /** The address of the service's endpoint. */
    QString bmWSDL;

    /** The request of the last calculation. */
    const QString &request() const { return outputStr; }
    /** The answer of the last calculation, or why there was none. */
    const QString &answer() const { return webStr; }
    /** The result lines of the last calculation's reply. */
    const QStringList &results() const { return resultStrs; }

private:
    /**
     * The check and, after "VALID", the risk request, each behind the waiting message; the
     * reply is kept in the reply file. False when the user cancelled or a call failed (the
     * failure told): no results window follows, as it could store a risk that was never
     * calculated.
     */
    bool callWebService(ConverterPortType &port, int seconds);
    /** The window's lines for the result lines read (none: why there are none). */
    QStringList windowLines() const;
    /** The two output pages, each passed through Tidy. */
    TRiskOutputPages outputPages(const QString &request, const QString &answer) const;

    QString outputStr;
    QString webStr;
    QStringList resultStrs;
    /** The reply's version text. */
    QString fVersion;
    /** This calculation wrote the reply file: only then it is read. */
    bool fReplyWritten = false;
    /** Why the reply holds no model results, for the window's line; empty when it may have. */
    QString fNoResultsReason;
    /** The header's "Affected individuals" lines, from the diagnoses the request carries. */
    QStringList fAffectedLines;
};
