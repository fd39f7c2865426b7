// The BayesMendel web service's whole calculation for the consultand of the family of 5,000,
// against the loopback stand-in service (reported beside the goals): checks, request, the two
// calls, the kept reply read, and the two output pages through Tidy, with the results window
// closed at once. And the request page alone: the request cut after its tags, indented by Tidy
// and styled as XML, as the results window shows it.

#include "TRiskBenchFamily.h"
#include "TSoapStandIn.h"
#include "dataentry/forms/uMemoForm.h"
#include "foundation/uClock.h"
#include "foundation/uIniFile.h"
#include "foundation/uPresenter.h"
#include "foundation/uSettingsFiles.h"
#include "risk/uBayesMendelWebService.h"

#include <QAction>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

/** Every question answered Yes: the generated family's consanguinity among them. */
class TYesPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &) override { return mrYes; }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return 0; }
};

/** The results window closed by its frame: nothing is stored or written. */
class TClosedResultsWindow final : public IRiskResultsWindow
{
public:
    TRiskResultsAnswer showResults(const QString &, const QStringList &lines) override
    {
        shownLines = int(lines.size());
        return {};
    }
    QString printLines(const QStringList &, const QFont &) override
    {
        return QStringLiteral("No printer is available.");
    }
    int shownLines = 0;
};

/**
 * A reply of the six models as the service gives them: a carrier row where the model has one,
 * a lifetime row for every age from 20 to 85, and hazard-rate rows for every year of age.
 */
QString sixModelReply()
{
    struct Model
    {
        const char *code, *carrier, *lifetime, *hazard;
    };
    const Model models[] = {
        {"BRCAPRO", "familyBrcaProbs", "lifetimeProbs", "hazardRates"},
        {"MMRPRO", "familyMMRProbs", "lifetimeMMRProbs", "hazardMMRRates"},
        {"PANCPRO", "familyPancProbs", "lifetimePancProbs", "hazardPancRates"},
        {"MELAPRO", "familyMelaProbs", "lifetimeMelaProbs", "hazardMelaRates"},
        {"TYRER-CUZICK", "familyTCProbs", "lifetimeTCProbs", nullptr},
        {"CCRAT", nullptr, "lifetimeCCRATProbs", nullptr},
    };
    const QString risks = QStringLiteral(
        "breastCancerRisk=\"%1\" ovarianCancerRisk=\"%1\" colorectalCancerRisk=\"%1\" "
        "endometrialCancerRisk=\"%1\" pancreaticCancerRisk=\"%1\" melanomaRisk=\"%1\" "
        "populationBreastCancerRisk=\"%1\"");
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><FamilyHistory "
                                 "classCode=\"OBS\" moodCode=\"EVN\"><risk typeCode=\"SUBJ\">"
                                 "<pedigreeAnalysisResults classCode=\"OBS\" moodCode=\"EVN\">");
    for (const Model &m : models) {
        xml += QStringLiteral("<methodCode code=\"%1\" codeSystemVersion=\"2.1-4\">")
                   .arg(QLatin1String(m.code));
        if (m.carrier)
            xml += QStringLiteral("<%1><row id=\"1\" probCarrier=\"0.1234\" probBRCA1Mutation="
                                  "\"0.0800\" probBRCA2Mutation=\"0.0400\" probBothMutation="
                                  "\"0.0010\" probMLH1Mutation=\"0.0100\" probMSH2Mutation="
                                  "\"0.0150\" probMSH6Mutation=\"0.0050\"/></%1>")
                       .arg(QLatin1String(m.carrier));
        for (const char *table : {m.lifetime, m.hazard}) {
            if (!table)
                continue;
            xml += QLatin1Char('<') + QLatin1String(table) + QLatin1Char('>');
            for (int age = 20; age <= 85; ++age)
                xml += QStringLiteral("<row id=\"%1\" age=\"%1\" ").arg(age)
                       + risks.arg(QString::number(0.0011 * (age - 19), 'f', 4))
                       + QStringLiteral("/>");
            xml += QStringLiteral("</") + QLatin1String(table) + QLatin1Char('>');
        }
        xml += QStringLiteral("</methodCode>");
    }
    return xml + QStringLiteral("</pedigreeAnalysisResults></risk></FamilyHistory>");
}

/**
 * The generated family, the stand-in service answering the six models, the settings that name
 * it, every question answered Yes, and the model offered for the family.
 */
struct TWebCallBench
{
    TWebCallBench()
    {
        riskbench::buildRiskBenchFamily(family);
        listening = service.listen();
        service.setAnswer(QStringLiteral("getRiskHL7"),
                          {TStandInScript::Answer, sixModelReply(), 0});
        files.globalSettings().WriteString(kWebServicesSection,
                                           kBayesMendelNamespaceKey,
                                           QStringLiteral("http://converter.bayesmendel.test"));
        model.bmLicence = QStringLiteral("bench-licence");
        model.bmWSDL = service.url();
        int count = 0;
        QList<QAction *> actions;
        model.getMenuActions(&family.pedigree, count, actions);
    }
    /** The whole calculation for the consultand; false when it gave no results. */
    bool calculate()
    {
        bool affected = false;
        QString answer;
        model.calculateRisk(family.consultand, affected, answer);
        return !model.results().isEmpty();
    }

    riskbench::TRiskBenchFamily family;
    TSoapStandIn service;
    bool listening = false;
    TSettingsFiles files{QString(), QString(), QString()};
    TScopedInstance<TSettingsFiles> filesInPlace{files};
    TYesPresenter yes;
    TScopedInstance<TPresenter> presenterInPlace{yes};
    TClosedResultsWindow results;
    TScopedInstance<IRiskResultsWindow> resultsInPlace{results};
    TFixedClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 5))};
    TBayesMendelRisks model;
};

void BM_BayesMendelWholeCall(benchmark::State &state)
{
    TWebCallBench bench;
    if (!bench.listening) {
        state.SkipWithError("the stand-in service cannot listen");
        return;
    }
    for (auto _ : state) {
        if (!bench.calculate()) {
            state.SkipWithError("the calculation gave no results");
            return;
        }
    }
    state.counters["request characters"] = double(bench.model.request().size());
    state.counters["reply characters"] = double(bench.model.answer().size());
    state.counters["window lines"] = double(bench.results.shownLines);
}
BENCHMARK(BM_BayesMendelWholeCall)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BayesMendelRequestPage(benchmark::State &state)
{
    // One calculation gives the family's request, as the window's first page takes it.
    TWebCallBench bench;
    if (!bench.listening || !bench.calculate()) {
        state.SkipWithError("no request was written");
        return;
    }
    const QString request = bench.model.request();
    qsizetype lines = 0;
    for (auto _ : state) {
        const QStringList page = tidiedOutputPage(cutAfterTags(request));
        QTextDocument document;
        TXmlHighlighter styler(&document);
        document.setPlainText(page.join(QLatin1Char('\n')));
        lines = page.size();
        benchmark::DoNotOptimize(document.blockCount());
    }
    state.counters["page lines"] = double(lines);
    state.counters["request characters"] = double(request.size());
}
BENCHMARK(BM_BayesMendelRequestPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
