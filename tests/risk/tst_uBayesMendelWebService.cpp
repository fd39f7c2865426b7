#include "TFamilyHistoryChecks.h"
#include "TManchesterFamily.h"
#include "TPreparationFamily.h"
#include "TScriptedPresenter.h"
#include "TSoapStandIn.h"
#include "TWaitUntil.h"
#include "database/uDBConnections.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"
#include "model/uManifestations.h"
#include "risk/uBayesMendelWebService.h"
#include "risk/uRiskModels.h"
#include "risk/uRisks.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// The BayesMendel web-service model against the loopback stand-in: the calls, what the results
// window shows, what is kept, and every way the service can fail.

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 33));
const QString kLicence = QStringLiteral("licence-0042");

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(LINEACOR_RISK_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/**
 * The pedigree window: waits as the window does, without a form; told to, it presses Cancel
 * once the service has received as many requests as given.
 */
struct TWaitingPedigreeWindow final : IRiskPedigreeWindow
{
    void repaintPedigree() override { ++repaints; }
    QObject *ownerWidget() override { return nullptr; }
    TPedigreeDBSource *databaseSource() override { return nullptr; }
    bool saveSnapshot(TPedigree &, const QString &) override { return false; }
    TPoint annotationPlace() override { return {}; }
    TRiskWaitOutcome waitForWork(QObject &work,
                                 const char *finishedSignal,
                                 const QString &text,
                                 int limitMs) override
    {
        waitTexts << text;
        if (cancelAfterRequests > 0 && service) {
            waits::until([this] { return service->requests().size() >= cancelAfterRequests; });
            return TRiskWaitOutcome::cancelled;
        }
        return waitForWorkQuietly(work, finishedSignal, limitMs);
    }

    int repaints = 0;
    QStringList waitTexts;
    qsizetype cancelAfterRequests = 0;
    TSoapStandIn *service = nullptr;
};

using TWebModel = TRecordingModel<TBayesMendelRisks>;

class BayesMendelWebService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        fFormerRoot = folders::folderRoot();
        folders::setFolderRoot(fRoot.path());
        ASSERT_TRUE(makeDataFolders());
        fFormerLibrary = folders::libraryFolder();
        folders::setLibraryFolder(fRoot.filePath(QStringLiteral("library")));
        QDir().mkpath(folders::libraryFolder());
        scriptedPresenter().reset();
        ASSERT_TRUE(fService.listen());
        fWindow.service = &fService;

        TMemIniFile &global = fSettingsFiles.globalSettings();
        global.WriteString(kWebServicesSection,
                           kBayesMendelNamespaceKey,
                           QStringLiteral("http://converter.bayesmendel.test"));
        global.WriteInteger(kWebServicesSection, kWebServiceTimeoutKey, 30);

        fModel.bmLicence = kLicence;
        fModel.bmWSDL = fService.url();
        // The mother, the father, their daughter (the calculand) and her brother.
        makeFamily({{female}, {male}, {female, 0, 1}, {male, 0, 1}}, 2);
        TSymbol &calculand = *fPedigree->getSymbol(2);
        calculand.setFirstName(QStringLiteral("Ann"));
        calculand.setLastName(QStringLiteral("Vole"));
        calculand.setAgeStr(QStringLiteral("41"));
    }
    /** A family numbered "BM-1" for the model, with the calculand selected. */
    void makeFamily(const std::vector<TPreparationPerson> &people, int calculand)
    {
        fPedigree = std::make_unique<TPedigree>();
        buildPreparationFamily(*fPedigree, people);
        fPedigree->setPedigreeNumber(QStringLiteral("BM-1"));
        fPedigree->selectSymbol(calculand, false);
        int count = 0;
        QList<QAction *> actions;
        fModel.getMenuActions(fPedigree.get(), count, actions);
    }
    /** Grandparents 0 and 1, their children 2 and 3 with partners 4 and 5; cousins 6, 7 have 8. */
    void makeCousinsParents()
    {
        makeFamily({{male},
                    {female},
                    {female, 1, 0},
                    {male, 1, 0},
                    {male},
                    {female},
                    {female, 2, 4},
                    {male, 5, 3},
                    {female, 6, 7}},
                   8);
    }
    void TearDown() override
    {
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << "scripted answers left unused";
        scriptedPresenter().reset();
        folders::setLibraryFolder(fFormerLibrary);
        folders::setFolderRoot(fFormerRoot);
    }

    void answerRisks(const QByteArray &reply)
    {
        fService.setAnswer(QStringLiteral("getRiskHL7"),
                           {TStandInScript::Answer, QString::fromUtf8(reply), 0});
    }
    /** Puts a Tidy program beside the library: a shell script. */
    void placeTidy(const QByteArray &script)
    {
        QFile tidy(folders::libraryFolder() + QStringLiteral("/tidy"));
        ASSERT_TRUE(tidy.open(QIODevice::WriteOnly));
        tidy.write("#!/bin/sh\n" + script);
        tidy.close();
        tidy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList operations() const
    {
        QStringList names;
        for (const TStandInRequest &request : fService.requests())
            names << request.operation;
        return names;
    }
    static QByteArray replyFile()
    {
        QFile file(bayesMendelReplyFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    QTemporaryDir fRoot;
    QString fFormerRoot;
    QString fFormerLibrary;
    TFixedClock fClock{kNow};
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TSettingsFiles fSettingsFiles{QString(), QString(), QString()};
    TScopedInstance<TSettingsFiles> fSettingsFilesInPlace{fSettingsFiles};
    TSoapStandIn fService;
    TManchesterResultsWindow fResults; // answers "Close" with the store ticked
    TWaitingPedigreeWindow fWindow;
    TScopedInstance<IRiskPedigreeWindow> fWindowInPlace{fWindow};
    std::unique_ptr<TPedigree> fPedigree;
    TWebModel fModel;
};

const QStringList kHeader = {
    QStringLiteral("Calculation of risk using the BayesMendel web service"),
    QStringLiteral("          BayesMendel version 2.1-4"),
    QStringLiteral("                 05 Mar 2026  14:07"),
    QString(),
    QStringLiteral("Family number BM-1"),
    QString(),
    QStringLiteral("  Calculations for Ann Vole [2]"),
    QStringLiteral("                    at age 41"),
    QString(),
    QStringLiteral("Affected individuals :-"),
    QStringLiteral("      None"),
    QString(),
};

} // namespace

TEST_F(BayesMendelWebService, aValidFamilysRisksFillTheWindowAndAreStoredUnderTheVersion)
{
    const QByteArray reply = fixture("bayesmendel_brcapro_pancpro_reply.xml");
    ASSERT_FALSE(reply.isEmpty());
    answerRisks(reply);
    fModel.itemClick();

    EXPECT_EQ(operations(), QStringList({"checkHL7Valid", "getRiskHL7"}));
    const QList<TStandInRequest> requests = fService.requests();
    ASSERT_EQ(requests.size(), 2);
    ASSERT_EQ(requests[1].parameters.size(), 4);
    EXPECT_EQ(requests[1].parameters[0].text, fModel.request()) << "the request as checked";
    EXPECT_EQ(familyhistorychecks::schemaErrors(requests[0].parameters[0].text.toUtf8()),
              QString());
    EXPECT_EQ(requests[1].parameters[1].text, kLicence);
    EXPECT_EQ(requests[1].parameters[2].text, "true");
    EXPECT_EQ(requests[1].parameters[3].text, "false");

    QStringList expected = kHeader;
    expected << QStringLiteral(" Results of genetic tests:") << QString()
             << QStringLiteral("BrCaPro Breast|Ovarian calculation")
             << QStringLiteral(" Carrier probabilities")
             << QStringLiteral("  Overall       BRCA1         BRCA2         Both")
             << QStringLiteral("  0.1234        0.0800        0.0400        0.0034      ")
             << QStringLiteral("Cancer risks")
             << QStringLiteral("     Age   Breast         Ovarian")
             << QStringLiteral("      50   0.0512         0.0101      ")
             << QStringLiteral("      80   0.1700         0.0400      ") << QString()
             << QStringLiteral("PancPro results") << QStringLiteral(" Carrier probability")
             << QStringLiteral("  Pancreas") << QStringLiteral("  0.0021      ")
             << QStringLiteral("Cancer risks") << QStringLiteral("     Age   Pancreas")
             << QStringLiteral("      50   0.0009      ") << QString() << QString() << QString();
    EXPECT_EQ(fResults.shown, 1);
    EXPECT_EQ(fResults.shownLines, expected);
    EXPECT_EQ(replyFile(), reply) << "the reply is kept until the next calculation";
    EXPECT_EQ(QFile::permissions(bayesMendelReplyFileName())
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions())
        << "the user's alone";

    EXPECT_EQ(fModel.storedSource, "BayesMendel web service 2.1-4");
    EXPECT_EQ(fModel.storedRisk, 0);
    EXPECT_EQ(fModel.storedLines, expected);
    EXPECT_EQ(fWindow.waitTexts.size(), 2);
    EXPECT_EQ(fWindow.repaints, 1);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(BayesMendelWebService, theOutputPagesPassThroughTidyOnlyWhenItEndsWell)
{
    answerRisks(fixture("bayesmendel_brcapro_pancpro_reply.xml"));
    struct TidyCase
    {
        const char *name;
        QByteArray script;
        bool tidied;
    };
    const TidyCase cases[] = {
        {"tidied", "sed -i 's/^/~/' \"$6\"\nexit 0\n", true},
        {"tidied with warnings", "sed -i 's/^/~/' \"$6\"\nexit 1\n", true},
        {"failing half way", "sed -i 's/^/~/' \"$6\"\nexit 2\n", false},
    };
    for (const TidyCase &c : cases) {
        SCOPED_TRACE(c.name);
        placeTidy(c.script);
        fModel.itemClick();
        const TRiskOutputPages &pages = fResults.shownPages;
        EXPECT_EQ(pages.caption1, "Pedigree");
        EXPECT_EQ(pages.caption2, "Result string");
        EXPECT_TRUE(pages.xml);
        QStringList page1 = cutAfterTags(fModel.request());
        QStringList page2{fModel.answer().split(QLatin1Char('\n'))};
        if (c.tidied) {
            for (QString &line : page1)
                line.prepend(QLatin1Char('~'));
            for (QString &line : page2)
                line.prepend(QLatin1Char('~'));
        }
        EXPECT_EQ(pages.lines1.join(QLatin1Char('\n')), page1.join(QLatin1Char('\n')));
        EXPECT_EQ(pages.lines2.join(QLatin1Char('\n')), page2.join(QLatin1Char('\n')));
    }
}

TEST(BayesMendelRequestPage, theRequestIsCutAfterEveryTag)
{
    EXPECT_EQ(cutAfterTags(QStringLiteral("<?xml version=\"1.0\"?><a x=\"1\"><b>text</b></a>")),
              QStringList({"<?xml version=\"1.0\"?>", "<a x=\"1\">", "<b>", "text</b>", "</a>"}));
    EXPECT_EQ(cutAfterTags(QStringLiteral("<a/>tail")), QStringList({"<a/>", "tail"}));
    EXPECT_TRUE(cutAfterTags(QString()).isEmpty());
}

// Each failure is said in words and never shown as a result; an older reply file is neither read
// nor replaced.
struct FailureCase
{
    const char *name;
    TStandInAnswer check;
    std::optional<TStandInAnswer> risk;
    const char *title;       // the message's title; nullptr: no message
    const char *instruction; // the message's instruction
    const char *reason;      // in the message, or in the window's line and on the answer page
    bool stopped = false;    // the service is not running: nothing listens at its address
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class BayesMendelFailure : public BayesMendelWebService,
                           public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(BayesMendelFailure, saysWhyAndShowsNoResults)
{
    const FailureCase &c = GetParam();
    const QByteArray older = fixture("bayesmendel_brcapro_pancpro_reply.xml");
    QFile kept(bayesMendelReplyFileName());
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write(older);
    kept.close();
    fService.setAnswer(QStringLiteral("checkHL7Valid"), c.check);
    if (c.stopped) {
        TSoapStandIn gone;
        ASSERT_TRUE(gone.listen());
        fModel.bmWSDL = gone.url();
    }
    if (c.risk)
        fService.setAnswer(QStringLiteral("getRiskHL7"), *c.risk);
    // Only the service too slow to answer is given the short wait: an answer that comes is waited
    // for as long as a busy machine needs.
    if (c.check.delayMs > 0)
        fSettingsFiles.globalSettings().WriteInteger(kWebServicesSection, kWebServiceTimeoutKey, 2);
    if (c.title)
        scriptedPresenter().answerMessage(mrOk);

    fModel.itemClick();

    EXPECT_EQ(fService.requests().size(), c.stopped ? 0 : c.risk ? 2 : 1);
    if (c.title) {
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, c.title);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction, c.instruction);
        EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(QString::fromUtf8(c.reason)))
            << scriptedPresenter().messages[0].content.toStdString();
    } else {
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
    EXPECT_TRUE(fModel.results().isEmpty());
    EXPECT_EQ(replyFile(), older) << "an older reply is neither read nor replaced";
    if (c.title) {
        // A call that failed is only said: no results window, which could store a risk of 0.
        EXPECT_EQ(fResults.shown, 0);
        EXPECT_EQ(fModel.storedSource, QString());
        return;
    }
    ASSERT_EQ(fResults.shown, 1);
    QStringList expected = kHeader;
    expected[1] = QStringLiteral("          BayesMendel version ");
    ASSERT_EQ(fResults.shownLines.size(), expected.size() + 2);
    EXPECT_EQ(fResults.shownLines.mid(0, expected.size()), expected);
    const QString noResults = fResults.shownLines.at(expected.size());
    EXPECT_TRUE(noResults.startsWith(QStringLiteral("No BayesMendel results: ")));
    EXPECT_TRUE(noResults.contains(QString::fromUtf8(c.reason))) << noResults.toStdString();
    EXPECT_TRUE(
        fResults.shownPages.lines2.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.reason)));
    EXPECT_EQ(fModel.storedSource, "BayesMendel web service");
}

const FailureCase kFailures[] = {
    {"refused",
     {TStandInScript::Answer, QStringLiteral("INVALID: no relatives"), 0},
     std::nullopt,
     nullptr,
     nullptr,
     "INVALID: no relatives"},
    {"checkFault",
     {TStandInScript::Fault, QStringLiteral("Unknown licence"), 0},
     std::nullopt,
     "Checking BayesMendel input",
     "There was a problem checking the format of the xml string",
     "Unknown licence"},
    {"checkTooSlow",
     {TStandInScript::Valid, QString(), 30000},
     std::nullopt,
     "Checking BayesMendel input",
     "There was a problem checking the format of the xml string",
     "The BayesMendel web service did not answer within 2 seconds."},
    {"serviceStopped",
     {TStandInScript::Valid, QString(), 0},
     std::nullopt,
     "Checking BayesMendel input",
     "There was a problem checking the format of the xml string",
     "refused",
     true},
    {"riskHttp500",
     {TStandInScript::Valid, QString(), 0},
     TStandInAnswer{TStandInScript::Http500, QString(), 0},
     "Running BayesMendel web service",
     "There was a problem with the server",
     "500"},
    {"riskFault",
     {TStandInScript::Valid, QString(), 0},
     TStandInAnswer{TStandInScript::Fault, QStringLiteral("R stopped"), 0},
     "Running BayesMendel web service",
     "There was a problem with the server",
     "R stopped"},
};

INSTANTIATE_TEST_SUITE_P(Answers,
                         BayesMendelFailure,
                         ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(BayesMendelWebService, cancelEndsTheCalculationWithNothingMoreSentOrKept)
{
    fService.setAnswer(QStringLiteral("checkHL7Valid"), {TStandInScript::Valid, QString(), 3000});
    fWindow.cancelAfterRequests = 1;
    fModel.itemClick();

    EXPECT_EQ(operations(), QStringList({"checkHL7Valid"}));
    EXPECT_EQ(fResults.shown, 0);
    EXPECT_EQ(fModel.storedSource, QString());
    EXPECT_FALSE(QFile::exists(bayesMendelReplyFileName()));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(BayesMendelWebService, aReplyThatCannotBeReadIsSaidAndKeepsNoResult)
{
    answerRisks("<FamilyHistory><risk><pedigreeAnalysisResults><methodCode code=\"BRCAPRO\">");
    scriptedPresenter().answerMessage(mrOk);
    fModel.itemClick();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, "Reading BayesMendel results");
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              "There was a problem reading the xml string");
    ASSERT_EQ(fResults.shown, 1);
    EXPECT_TRUE(fResults.shownLines.filter(QStringLiteral("No BayesMendel results: ")).size() == 1);
}

// Nothing is sent when the family or the settings do not allow it.
enum class TStop { oneIndividual, consanguinityNo, noNamespace, plainHttpElsewhere, noEndpoint };

struct StopCase
{
    const char *name;
    TStop stop;
    const char *said; // part of the message
};

void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.name;
}

class BayesMendelStop : public BayesMendelWebService, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(BayesMendelStop, nothingIsSent)
{
    const StopCase &c = GetParam();
    switch (c.stop) {
    case TStop::oneIndividual:
        makeFamily({{female}}, 0);
        break;
    case TStop::consanguinityNo:
        makeCousinsParents();
        break;
    case TStop::noNamespace:
        fSettingsFiles.globalSettings().WriteString(
            kWebServicesSection, kBayesMendelNamespaceKey, QString());
        break;
    case TStop::plainHttpElsewhere:
        fModel.bmWSDL = QStringLiteral("http://bayesmendel.clinic.invalid/services/Converter");
        break;
    case TStop::noEndpoint:
        fModel.bmWSDL.clear();
        break;
    }
    scriptedPresenter().answerMessage(c.stop == TStop::consanguinityNo ? mrNo : mrOk);
    fModel.itemClick();
    EXPECT_TRUE(fService.requests().isEmpty());
    EXPECT_EQ(fResults.shown, 0);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages[0];
    EXPECT_EQ(message.title, "BayesMendel calculations");
    EXPECT_TRUE((message.instruction + message.content).contains(QString::fromUtf8(c.said)))
        << (message.instruction + " / " + message.content).toStdString();
}

const StopCase kStops[] = {
    {"oneIndividual", TStop::oneIndividual, "There must be at least two symbols in the pedigree"},
    {"consanguinityNo", TStop::consanguinityNo, "at least one consanguineous relationship"},
    {"noNamespace", TStop::noNamespace, "BayesMendel namespace"},
    {"plainHttpElsewhere", TStop::plainHttpElsewhere, "Allow http"},
    {"noEndpoint", TStop::noEndpoint, "BayesMendel WSDL"},
};

INSTANTIATE_TEST_SUITE_P(Checks,
                         BayesMendelStop,
                         ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(BayesMendelWebService, aConsanguineousFamilyIsSentOnYes)
{
    makeCousinsParents();
    scriptedPresenter().answerMessage(mrYes);
    answerRisks(fixture("bayesmendel_brcapro_pancpro_reply.xml"));
    fModel.itemClick();
    EXPECT_EQ(operations(), QStringList({"checkHL7Valid", "getRiskHL7"}));
    EXPECT_EQ(fResults.shown, 1);
    EXPECT_EQ(familyhistorychecks::schemaErrors(fModel.request().toUtf8()), QString());
}

// The header names the affected as the request carries them: a diagnosis whose disease has a
// SNOMED code in the reference table. Without the table a diagnosed family is not sent, since
// its request would say that nobody is affected.
TEST_F(BayesMendelWebService, theHeaderNamesTheDiagnosesTheRequestCarries)
{
    TFreshInstance<TManifestations> key;
    QString breast = QStringLiteral("Breast cancer");
    const int position = Manifestations().findByName(breast, -1, 0, true, 31, QString());
    int added = -1;
    bool changed = false;
    fPedigree->getSymbol(0)->addManifestation(
        position, textToAgeCode(QStringLiteral("45")), 0, 0, 0, added, changed, -1);

    scriptedPresenter().answerMessage(mrOk);
    fModel.itemClick();
    EXPECT_TRUE(fService.requests().isEmpty());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(QStringLiteral("SNOMED")));
    scriptedPresenter().reset();

    TFreshInstance<TDBConnections> connections;
    const QString file = fRoot.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
    TPedigreeDataModule module;
    module.PedigreeDBConnection.setConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    ASSERT_TRUE(module.PedigreeDBConnection.Open());
    QSqlQuery q(module.PedigreeDBConnection.database());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name, "
                                      "SNOMED_Code) VALUES (31, 'Breast cancer', '254837009')")));

    answerRisks(fixture("bayesmendel_brcapro_pancpro_reply.xml"));
    fModel.itemClick();
    ASSERT_EQ(fResults.shown, 1);
    const QStringList &lines = fResults.shownLines;
    const qsizetype affected = lines.indexOf(QStringLiteral("Affected individuals :-"));
    ASSERT_GE(affected, 0);
    ASSERT_GT(lines.size(), affected + 2);
    EXPECT_TRUE(lines[affected + 1].startsWith(QStringLiteral("      ")));
    EXPECT_TRUE(lines[affected + 1].endsWith(QStringLiteral(" - Breast cancer at 45")))
        << lines[affected + 1].toStdString();
    EXPECT_EQ(lines[affected + 2], QString());
    EXPECT_TRUE(fModel.request().contains(QStringLiteral("254837009")));
    EXPECT_EQ(familyhistorychecks::schemaErrors(fModel.request().toUtf8()), QString());
}

// The BayesMendel analyses are listed when the library starts, before any window makes a model.
TEST(BayesMendelAnalyses, theFourAnalysesAreListedWithTheBuiltInModels)
{
    TFreshInstance<TAnalysisTags> tags;
    TFreshInstance<TAnalysisDiseaseListRecs> rows;
    TRiskObjectList list;
    fillRiskObjectList(list);
    QStringList bayesMendel;
    for (const TAnalysisDiseaseListRec &row : rows->recs)
        if (row.Analysis.endsWith(QLatin1String("Pro")))
            bayesMendel << row.Analysis + QStringLiteral(" %1 ").arg(row.Tag) + row.Name;
    EXPECT_EQ(bayesMendel,
              QStringList({"BrCaPro 301 Breast cancer",
                           "BrCaPro 302 Ovarian cancer",
                           "MMRPro 351 Colorectal cancer",
                           "MMRPro 352 Endometrial cancer",
                           "PancPro 714 Pancreatic cancer",
                           "MelaPro 401 Melanoma (not uveal)"}));
}
