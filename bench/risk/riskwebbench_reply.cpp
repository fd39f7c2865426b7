// A BayesMendel reply of the six models read into the results window's lines (goal: 20 ms in
// Release on one core). Each model carries the tables the service fills for it, at least as long
// as the service's: a lifetime row for every age from 20 to 85 and a hazard-rate row for every
// year of age.

#include "risk/uBayesMendelReply.h"
#include "risk/uTestFamilyRisk.h"

#include <benchmark/benchmark.h>

namespace {

void fillRows(TXMLNodeCollection<TXMLRowType> table, int from, int to, bool hazard)
{
    for (int age = from; age <= to; ++age) {
        TXMLRowType row = table.add();
        row.setAge(age);
        const QString risk = QString::number(0.0011 * (age - from + 1), 'f', 4);
        row.setBreastCancerRisk(risk);
        row.setOvarianCancerRisk(risk);
        row.setColorectalCancerRisk(risk);
        row.setEndometrialCancerRisk(risk);
        row.setPancreaticCancerRisk(risk);
        row.setMelanomaRisk(risk);
        row.setPopulationBreastCancerRisk(risk);
        if (hazard) {
            row.setId(age);
            row.setHFX0(age);
            row.setHFY0(age);
            row.setHFX1(age);
            row.setHFY1(age);
            row.setHFX2(age);
            row.setHFY2(age);
        }
    }
}

void fillCarrier(TXMLRowType row)
{
    row.setProbCarrier(QStringLiteral("0.1234"));
    row.setProbBRCA1Mutation(QStringLiteral("0.0800"));
    row.setProbBRCA2Mutation(QStringLiteral("0.0400"));
    row.setProbBothMutation(QStringLiteral("0.0010"));
    row.setProbMLH1Mutation(QStringLiteral("0.0100"));
    row.setProbMSH2Mutation(QStringLiteral("0.0150"));
    row.setProbMSH6Mutation(QStringLiteral("0.0050"));
}

/** One model of the reply with the tables the service fills for it. */
struct TReplyModel
{
    const char *code;
    TXMLRowType (*carrier)(TXMLMethodCodeType &);
    TXMLNodeCollection<TXMLRowType> (*lifetime)(TXMLMethodCodeType &);
    TXMLNodeCollection<TXMLRowType> (*hazard)(TXMLMethodCodeType &); // null: none
};

const TReplyModel kReplyModels[] = {
    {"BRCAPRO",
     [](TXMLMethodCodeType &m) { return m.familyBrcaProbs().add(); },
     [](TXMLMethodCodeType &m) -> TXMLNodeCollection<TXMLRowType> { return m.lifetimeProbs(); },
     [](TXMLMethodCodeType &m) -> TXMLNodeCollection<TXMLRowType> { return m.hazardRates(); }},
    {"MMRPRO",
     [](TXMLMethodCodeType &m) { return m.familyMMRProbs().add(); },
     [](TXMLMethodCodeType &m) -> TXMLNodeCollection<TXMLRowType> { return m.lifetimeMMRProbs(); },
     [](TXMLMethodCodeType &m) -> TXMLNodeCollection<TXMLRowType> { return m.hazardMMRRates(); }},
    {"PANCPRO",
     [](TXMLMethodCodeType &m) { return m.familyPancProbs().add(); },
     [](TXMLMethodCodeType &m) -> TXMLNodeCollection<TXMLRowType> { return m.lifetimePancProbs(); },
     [](TXMLMethodCodeType &m) -> TXMLNodeCollection<TXMLRowType> { return m.hazardPancRates(); }},
    {"MELAPRO",
     [](TXMLMethodCodeType &m) { return m.familyMelaProbs().add(); },
     [](TXMLMethodCodeType &m) -> TXMLNodeCollection<TXMLRowType> { return m.lifetimeMelaProbs(); },
     [](TXMLMethodCodeType &m) -> TXMLNodeCollection<TXMLRowType> { return m.hazardMelaRates(); }},
    {"TYRER-CUZICK",
     [](TXMLMethodCodeType &m) { return m.familyTCProbs().row(); },
     [](TXMLMethodCodeType &m) -> TXMLNodeCollection<TXMLRowType> { return m.lifetimeTCProbs(); },
     nullptr},
    {"CCRAT",
     nullptr,
     [](TXMLMethodCodeType &m) -> TXMLNodeCollection<TXMLRowType> {
         return m.lifetimeCCRATProbs();
     },
     nullptr},
};

QByteArray sixModelReply()
{
    TXMLFamilyHistoryType history = NewFamilyHistory();
    TXMLPedigreeAnalysisResultsType results = history.risk().pedigreeAnalysisResults();
    for (const TReplyModel &model : kReplyModels) {
        TXMLMethodCodeType method = results.methodCode().add();
        method.setCode(QString::fromLatin1(model.code));
        method.setCodeSystemVersion(QStringLiteral("2.1-4"));
        method.setMessages(QStringLiteral(" Pedigree checked"));
        if (model.carrier)
            fillCarrier(model.carrier(method));
        fillRows(model.lifetime(method), 20, 85, false);
        if (model.hazard)
            fillRows(model.hazard(method), 1, 110, true);
    }
    return familyHistoryText(history).toUtf8();
}

void BM_BayesMendelReply(benchmark::State &state)
{
    const QByteArray reply = sixModelReply();
    int lines = 0;
    for (auto _ : state) {
        const TBayesMendelReply read = readBayesMendelReply(reply);
        if (!read.error.isEmpty()) {
            state.SkipWithError(qPrintable(read.error));
            return;
        }
        lines = int(read.lines.size());
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.counters["bytes"] = double(reply.size());
}
BENCHMARK(BM_BayesMendelReply)->Unit(benchmark::kMillisecond);

} // namespace
