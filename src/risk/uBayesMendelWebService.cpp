#include "risk/uBayesMendelWebService.h"

#include "database/uPedigreeDataModule.h"
#include "database/uSnomedCodeQuery.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uKinship.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsFiles.h"
#include "foundation/uSharedFiles.h"
#include "foundation/uTidy.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/BayesMendelConverter.h"
#include "risk/uBayesMendelReply.h"
#include "risk/uBayesMendelRequest.h"
#include "risk/uBrCaProFiles.h"
#include "risk/uRisks.h"

#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <memory>

const QString kWebServicesSection = QStringLiteral("Web services");
const QString kBayesMendelLicenceKey = QStringLiteral("BayesMendel License");
const QString kBayesMendelEndpointKey = QStringLiteral("BayesMendel WSDL");
const QString kBayesMendelNamespaceKey = QStringLiteral("BayesMendel namespace");
const QString kAllowHttpKey = QStringLiteral("Allow http");
const QString kWebServiceTimeoutKey = QStringLiteral("Timeout");
const QString kOrganisationKey = QStringLiteral("Organisation");

namespace {

const QString kCalculationsTitle = QStringLiteral("BayesMendel calculations");
const QString kWaitingText =
    QStringLiteral("<FONT color=\"#FF0000\" size=\"14\"><B>Waiting for HughesRiskApps BayesMendel "
                   "web service to return.</B></FONT>");
const QString kValid = QStringLiteral("VALID");
constexpr int kDefaultTimeoutSeconds = 120;
constexpr int kLongestTimeoutSeconds = 24 * 60 * 60;

void tellError(const QString &title, const QString &instruction, const QString &content)
{
    showMessageDialog(title, instruction, content, cbOK, 0, tiError);
}

/**
 * Waits for the call behind the window's waiting message. A wait that outlives the call's own
 * limit (which ends it with its message) is ended here too, with the same words.
 */
TRiskWaitOutcome waitForCall(TConverterCall &call, int timeoutSeconds)
{
    if (call.isFinished())
        return TRiskWaitOutcome::finished;
    const int limitMs = (timeoutSeconds + 1) * 1000;
    IRiskPedigreeWindow *window = riskPedigreeWindow();
    return window ? window->waitForWork(call, SIGNAL(finished()), kWaitingText, limitMs)
                  : waitForWorkQuietly(call, SIGNAL(finished()), limitMs);
}

/**
 * The SNOMED codes and names of the family's diseases. Without them the request would say that
 * nobody is affected, so a family with diseases needs the pedigree database: false with why.
 */
bool familySnomedCodes(const TPedigree &pedigree, TSnomedCodes &codes, QString &error)
{
    const QList<int> ids = familyDiseaseIDs(pedigree);
    if (ids.isEmpty())
        return true;
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module || !module->PedigreeDBConnection.Connected()) {
        error = QStringLiteral("The diseases' SNOMED codes cannot be read: the pedigree database "
                               "is not open.");
        return false;
    }
    return readSnomedCodes(module->PedigreeDBConnection, ids, codes, error);
}

QString timeoutText(int seconds)
{
    return seconds == 1
               ? QStringLiteral("The BayesMendel web service did not answer within 1 second.")
               : QStringLiteral("The BayesMendel web service did not answer within %1 seconds.")
                     .arg(seconds);
}

/**
 * Writes the text as UTF-8, whole or not at all, readable by the user alone (it holds the
 * family); the error's text, empty when written.
 */
QString saveUtf8(const QString &fileName, const QString &text)
{
    folders::makeFolder(folders::perUserDataFolder(), true);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray bytes = text.toUtf8();
    if (!folders::shareNewFile(file, fileName) || file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error.isEmpty() ? QStringLiteral("The file could not be written.") : error;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace

QString bayesMendelReplyFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("BayesMendel.tmp");
}

QString webServiceOutputFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("WSoutput.txt");
}

QStringList cutAfterTags(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('>')) {
            lines.append(text.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QStringList tidiedOutputPage(const QStringList &lines)
{
    // An answer that is no document (a refusal, an error's text) would come back from Tidy as
    // nothing at all.
    if (!lines.join(QString()).trimmed().startsWith(QLatin1Char('<')))
        return lines;
    const QString fileName = webServiceOutputFileName();
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (!saveUtf8(fileName, text).isEmpty() || !tidyFile(folders::libraryFolder(), fileName))
        return lines;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    QString tidied = QString::fromUtf8(file.readAll());
    tidied.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (tidied.endsWith(QLatin1Char('\n')))
        tidied.chop(1);
    return tidied.split(QLatin1Char('\n'));
}

void addBayesMendelAnalyses()
{
    const std::pair<const char *, int> rows[] = {{"BrCaPro", 301},
                                                 {"BrCaPro", 302},
                                                 {"MMRPro", 351},
                                                 {"MMRPro", 352},
                                                 {"PancPro", 714},
                                                 {"MelaPro", 401}};
    for (const auto &[name, tag] : rows)
        analysisDiseaseList().Add(QString::fromLatin1(name), tag);
}

TBayesMendelRisks::TBayesMendelRisks(QObject *owner)
    : TPedigreeRiskFunctions(owner)
{}

TBayesMendelRisks::~TBayesMendelRisks() = default;

void TBayesMendelRisks::getMenuActions(TPedigree *pedigree,
                                       int &numMenuActions,
                                       QList<QAction *> &items)
{
    TPedigreeRiskFunctions::getMenuActions(pedigree, numMenuActions, items);
    // Every entry runs the one calculation: the service answers for all models at once.
    items.clear();
    for (int i = 0; i < 5; ++i) {
        const TBayesMendelMenuEntry &entry = bayesMendelMenuEntries()[std::size_t(i)];
        items << menuAction(i, entry.caption, entry.key, [this] { itemClick(); });
    }
    numMenuActions = 5;
}

void TBayesMendelRisks::itemClick()
{
    TPedigreeRiskFunctions::itemClick();
    if (calculand == -1)
        return;
    QString results;
    calculateRisk(calculand, probandAffected, results);
    repaintPedigree();
}

bool TBayesMendelRisks::calculateRisk(int proband,
                                      bool & /*probandAffected*/,
                                      QString & /*results*/)
{
    outputStr.clear();
    webStr.clear();
    resultStrs.clear();
    fVersion.clear();
    fReplyWritten = false;
    fNoResultsReason.clear();
    fAffectedLines.clear();
    prbndSym = nullptr;
    if (!basePedigree || !basePedigree->getSymbol(proband))
        return false;
    calculand = proband;

    // 1. Checks.
    TPedigree &pedigree = *basePedigree;
    if (pedigree.numSymbols() - pedigree.numSymsDeleted() < 2) {
        showMessageDialog(kCalculationsTitle,
                          QStringLiteral("Unable to run the calculation using BayesMendel"),
                          QStringLiteral("There must be at least two symbols in the pedigree"),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }
    if (hasConsanguinity(pedigree)
        && showMessageDialog(kCalculationsTitle,
                             QStringLiteral("BayesMendel will probably fail as there is at least "
                                            "one consanguineous relationship in the pedigree."),
                             QStringLiteral("Do you wish to continue?"),
                             cbYes | cbNo,
                             0,
                             tiInformation)
               != mrYes)
        return false;
    prbndSym = pedigree.getSymbol(proband);

    // The service and its settings: nothing is sent to an address the rule refuses.
    const TMemIniFile &global = settingsFiles().globalSettings();
    const int timeoutSeconds =
        global.ReadInteger(kWebServicesSection, kWebServiceTimeoutKey, kDefaultTimeoutSeconds);
    TConverterEndpoint endpoint;
    endpoint.address = bmWSDL;
    endpoint.targetNamespace =
        global.ReadString(kWebServicesSection, kBayesMendelNamespaceKey, QString());
    endpoint.allowHttp = global.ReadBool(kWebServicesSection, kAllowHttpKey, false);
    // A day is past any answer worth waiting for, and keeps the limit's milliseconds in range.
    endpoint.timeLimit =
        std::chrono::seconds(timeoutSeconds > 0 ? std::min(timeoutSeconds, kLongestTimeoutSeconds)
                                                : kDefaultTimeoutSeconds);
    const QString refusal = converterEndpointRefusal(endpoint);
    if (!refusal.isEmpty()) {
        tellError(kCalculationsTitle,
                  QStringLiteral("Unable to run the calculation using BayesMendel"),
                  refusal);
        return false;
    }

    // The analysed diseases, as the model through R sets them before its preparation.
    const int tags[] = {301, 302, 304, 351, 352, 714, 401};
    for (std::size_t i = 0; i < std::size(tags); ++i)
        affectedRecs[i].tag = tags[i];
    numDiseases = int(std::size(tags));

    // 2 to 5. The request.
    std::vector<TShortIndRec> relatives = buildRelativeList(pedigree, calculand);
    renumberRelatives(relatives, calculand);
    setRelationshipCodes(relatives, pedigree, calculand);
    TBayesMendelRequestInput input;
    input.organisation =
        global.ReadString(kWebServicesSection, kOrganisationKey, QStringLiteral("Lineacor"));
    input.now = clockNow();
    QString codesError;
    if (!familySnomedCodes(pedigree, input.codes, codesError)) {
        tellError(kCalculationsTitle,
                  QStringLiteral("Unable to run the calculation using BayesMendel"),
                  codesError);
        return false;
    }
    outputStr = buildHL7Request(pedigree, calculand, relatives, input);
    fAffectedLines = requestAffectedLines(pedigree, calculand, relatives, input.codes);
    analysisAgeStr = QString::number(prbndSym->currentAge());

    // 6. The calls.
    const int seconds =
        int(std::chrono::duration_cast<std::chrono::seconds>(endpoint.timeLimit).count());
    QNetworkAccessManager manager;
    ConverterPortType port(endpoint, manager);
    if (!callWebService(port, seconds))
        return false;

    // 7.
    displayRisk(outputStr, webStr);
    return false;
}

namespace {

/**
 * Runs one call to its end: false when the user cancelled (the call is stopped). A wait that
 * ran out stops the call with the time-limit message.
 */
bool waitForCallEnd(TConverterCall &call, int seconds, QString &error)
{
    switch (waitForCall(call, seconds)) {
    case TRiskWaitOutcome::cancelled:
        call.abort();
        return false;
    case TRiskWaitOutcome::timedOut:
        call.abort();
        error = timeoutText(seconds);
        return true;
    case TRiskWaitOutcome::finished:
        break;
    }
    error = call.failed() ? call.errorText() : QString();
    return true;
}

} // namespace

bool TBayesMendelRisks::callWebService(ConverterPortType &port, int seconds)
{
    QString error;
    std::unique_ptr<TConverterCall> check = port.checkHL7Valid(outputStr, bmLicence);
    if (!waitForCallEnd(*check, seconds, error))
        return false;
    if (!error.isEmpty()) {
        tellError(QStringLiteral("Checking BayesMendel input"),
                  QStringLiteral("There was a problem checking the format of the xml string"),
                  error);
        return false;
    }
    webStr = check->result();
    if (webStr != kValid) {
        fNoResultsReason =
            webStr.isEmpty() ? QStringLiteral("The service checked the request and gave no answer.")
                             : QStringLiteral("The service did not accept the request: ") + webStr;
        return true;
    }

    std::unique_ptr<TConverterCall> risk = port.getRiskHL7(outputStr, bmLicence, true, false);
    if (!waitForCallEnd(*risk, seconds, error))
        return false;
    if (!error.isEmpty()) {
        // Nothing of a failed request is kept or read.
        tellError(QStringLiteral("Running BayesMendel web service"),
                  QStringLiteral("There was a problem with the server"),
                  error);
        return false;
    }
    webStr = risk->result();
    const QString notWritten = saveUtf8(bayesMendelReplyFileName(), webStr);
    if (!notWritten.isEmpty()) {
        const QString reason = QStringLiteral("The reply could not be kept in %1: %2")
                                   .arg(bayesMendelReplyFileName(), notWritten);
        tellError(QStringLiteral("Running BayesMendel web service"),
                  QStringLiteral("There was a problem keeping the reply"),
                  reason);
        return false;
    }
    fReplyWritten = true;
    return true;
}

void TBayesMendelRisks::displayRisk(const QString &webInputStr, const QString &results)
{
    resultStrs.clear();
    // The header is the calculation's: without one there is nothing to show.
    if (!basePedigree || !prbndSym)
        return;
    // Only a reply this calculation kept is read: an older file belongs to another family.
    if (fReplyWritten) {
        QFile file(bayesMendelReplyFileName());
        TBayesMendelReply reply;
        if (file.open(QIODevice::ReadOnly))
            reply = readBayesMendelReply(file.readAll());
        else
            reply.error = file.errorString();
        fVersion = reply.version;
        resultStrs = reply.lines;
        if (!reply.error.isEmpty())
            tellError(QStringLiteral("Reading BayesMendel results"),
                      QStringLiteral("There was a problem reading the xml string"),
                      reply.error);
        if (resultStrs.isEmpty())
            fNoResultsReason = reply.error.isEmpty()
                                   ? QStringLiteral("The reply holds no model results.")
                                   : reply.error;
    }

    const TRiskOutputPages pages = outputPages(webInputStr, results);
    QString sourceType = QStringLiteral("BayesMendel web service");
    if (!fVersion.isEmpty())
        sourceType += QLatin1Char(' ') + fVersion;
    showResults(
        QStringLiteral("BayesMendel web service results"), windowLines(), 0, sourceType, &pages);
}

bool TBayesMendelRisks::convertResultsToAnnotation(const QString & /*results*/,
                                                   QStringList & /*annotation*/)
{
    return false;
}

QStringList TBayesMendelRisks::windowLines() const
{
    QStringList lines;
    lines << QStringLiteral("Calculation of risk using the BayesMendel web service")
          << QStringLiteral("          BayesMendel version ") + fVersion
          << QString(17, QLatin1Char(' '))
                 + QLocale(QLocale::English)
                       .toString(clockNow(), QStringLiteral("dd MMM yyyy  hh:mm"))
          << QString() << QStringLiteral("Family number ") + basePedigree->PedigreeNumber()
          << QString();
    lines << QStringLiteral("  Calculations for ") + prbndSym->FirstName() + QLatin1Char(' ')
                 + prbndSym->LastName() + QStringLiteral(" [") + QString::number(calculand)
                 + QLatin1Char(']');
    lines << QStringLiteral("                    at age ") + analysisAgeStr << QString();
    lines << QStringLiteral("Affected individuals :-");
    if (fAffectedLines.isEmpty())
        lines << QStringLiteral("      None");
    for (const QString &affected : fAffectedLines)
        lines << QStringLiteral("      ") + affected;
    lines << QString();
    if (!resultStrs.isEmpty())
        lines << QStringLiteral(" Results of genetic tests:") << QString() << resultStrs
              << QString();
    else
        lines << QStringLiteral("No BayesMendel results: ") + fNoResultsReason << QString();
    return lines;
}

TRiskOutputPages TBayesMendelRisks::outputPages(const QString &request, const QString &answer) const
{
    TRiskOutputPages pages;
    pages.caption1 = QStringLiteral("Pedigree");
    pages.lines1 = tidiedOutputPage(cutAfterTags(request));
    pages.caption2 = QStringLiteral("Result string");
    pages.lines2 = tidiedOutputPage({answer});
    pages.xml = true;
    return pages;
}
