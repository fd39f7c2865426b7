#include "risk/uBayesMendelReply.h"

#include "risk/uTestFamilyRisk.h"

#include <array>
#include <initializer_list>

namespace {

using TRowTable = TXMLNodeCollection<TXMLRowType>;
using TRowText = QString (TXMLRowType::*)() const;

/** How the results window shows one model of the reply. */
struct TModelVocabulary
{
    const char *code;
    const char *heading;
    /** An error text ends the model's lines at once; the other models go on to their table. */
    bool errorEndsLines;
    /** Without a lifetime row the model shows no carrier or risk lines. */
    bool needsLifetimeRows;
    /** The element holding the carrier row; null for a model without one. */
    const char *carrierTable;
    const char *carrierHeading;
    const char *carrierColumns;
    std::initializer_list<TRowText> carrierValues;
    TRowTable (*lifetimeTable)(const TXMLMethodCodeType &);
    const char *risksHeading;
    const char *riskColumns;
    std::initializer_list<TRowText> riskValues;
    int emptyLinesAfter;
};

const std::array<TModelVocabulary, 6> kModels{{
    {"BRCAPRO",
     "BrCaPro Breast|Ovarian calculation",
     true,
     false,
     "familyBrcaProbs",
     " Carrier probabilities",
     "  Overall       BRCA1         BRCA2         Both",
     {&TXMLRowType::probCarrier,
      &TXMLRowType::probBRCA1Mutation,
      &TXMLRowType::probBRCA2Mutation,
      &TXMLRowType::probBothMutation},
     [](const TXMLMethodCodeType &m) -> TRowTable { return m.lifetimeProbs(); },
     "Cancer risks",
     "     Age   Breast         Ovarian",
     {&TXMLRowType::breastCancerRisk, &TXMLRowType::ovarianCancerRisk},
     1},
    {"MMRPRO",
     "MMRPro HNPPC calculation",
     true,
     false,
     "familyMMRProbs",
     " Carrier probabilities",
     "  Overall       MLH1          MSH2          MSH6",
     {&TXMLRowType::probCarrier,
      &TXMLRowType::probMLH1Mutation,
      &TXMLRowType::probMSH2Mutation,
      &TXMLRowType::probMSH6Mutation},
     [](const TXMLMethodCodeType &m) -> TRowTable { return m.lifetimeMMRProbs(); },
     "Cancer risks",
     "     Age   Colon          Endometrium",
     {&TXMLRowType::colorectalCancerRisk, &TXMLRowType::endometrialCancerRisk},
     2},
    {"PANCPRO",
     "PancPro results",
     true,
     false,
     "familyPancProbs",
     " Carrier probability",
     "  Pancreas",
     {&TXMLRowType::probCarrier},
     [](const TXMLMethodCodeType &m) -> TRowTable { return m.lifetimePancProbs(); },
     "Cancer risks",
     "     Age   Pancreas",
     {&TXMLRowType::pancreaticCancerRisk},
     2},
    {"MELAPRO",
     "MelaPRO melanoma calculation",
     true,
     false,
     "familyMelaProbs",
     " Carrier probability",
     "  Melanoma",
     {&TXMLRowType::probCarrier},
     [](const TXMLMethodCodeType &m) -> TRowTable { return m.lifetimeMelaProbs(); },
     "Cancer risks",
     "     Age   Melanoma",
     {&TXMLRowType::melanomaRisk},
     2},
    {"TYRER-CUZICK",
     "Tyrer-Cuzick Breast|Ovarian calculation",
     false,
     true,
     "familyTCProbs",
     " Carrier probability",
     "  Overall       BRCA1         BRCA2",
     {&TXMLRowType::probCarrier, &TXMLRowType::probBRCA1Mutation, &TXMLRowType::probBRCA2Mutation},
     [](const TXMLMethodCodeType &m) -> TRowTable { return m.lifetimeTCProbs(); },
     "Cancer risks",
     "     Age   Breast         Population",
     {&TXMLRowType::breastCancerRisk, &TXMLRowType::populationBreastCancerRisk},
     2},
    {"CCRAT",
     "CCRAT colorectal calculation",
     false,
     true,
     nullptr,
     nullptr,
     nullptr,
     {},
     [](const TXMLMethodCodeType &m) -> TRowTable { return m.lifetimeCCRATProbs(); },
     " Cancer risks",
     "     Age   Colorectal",
     {&TXMLRowType::colorectalCancerRisk},
     2},
}};

const TModelVocabulary *modelOf(const QString &code)
{
    for (const TModelVocabulary &model : kModels)
        if (code == QLatin1String(model.code))
            return &model;
    return nullptr;
}

QString leftJustified(const QString &text)
{
    return text.leftJustified(12, QLatin1Char(' '));
}

QString withoutLeadingBlanks(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

/** Adds the model's lines one by one, so that a failure keeps the lines before it. */
void addModelLines(const TModelVocabulary &model, TXMLMethodCodeType method, QStringList &lines)
{
    lines << QString::fromLatin1(model.heading);
    const QString messages = method.messages();
    if (!messages.isEmpty())
        lines << QStringLiteral("Messages:") << withoutLeadingBlanks(messages);
    const QString error = method.Error();
    if (!error.isEmpty()) {
        lines << QStringLiteral("Error message:") << error;
        if (model.errorEndsLines)
            return;
    }
    const QString rowTag = QStringLiteral("row");
    const TXMLElement firstRow = model.lifetimeTable(method).element().firstChildElement(rowTag);
    if (model.needsLifetimeRows && firstRow.isNull())
        return;

    // A reply without a carrier row shows the risks alone rather than empty probabilities.
    if (model.carrierTable) {
        const TXMLElement table =
            method.element().firstChildElement(QString::fromLatin1(model.carrierTable));
        const TXMLRowType carrier(table.firstChildElement(rowTag));
        if (!carrier.isNull()) {
            lines << QString::fromLatin1(model.carrierHeading)
                  << QString::fromLatin1(model.carrierColumns);
            QString line;
            for (const TRowText value : model.carrierValues)
                line += QStringLiteral("  ") + leftJustified((carrier.*value)());
            lines << line;
        }
    }

    lines << QString::fromLatin1(model.risksHeading) << QString::fromLatin1(model.riskColumns);
    for (TXMLElement e = firstRow; !e.isNull(); e = e.nextSiblingElement(rowTag)) {
        const TXMLRowType row(e);
        QString line = QStringLiteral("%1").arg(row.age(), 8);
        for (const TRowText value : model.riskValues)
            line += QStringLiteral("   ") + leftJustified((row.*value)());
        lines << line;
    }
    for (int i = 0; i < model.emptyLinesAfter; ++i)
        lines << QString();
}

} // namespace

TBayesMendelReply readBayesMendelReply(const QByteArray &xml)
{
    TBayesMendelReply reply;
    try {
        TXMLDocument document = loadFamilyHistoryDocument(xml);
        TXMLFamilyHistoryType history = GetFamilyHistory(document);
        // Read without making what the reply left out: a reply without results stays one.
        const TXMLElement results =
            history.element()
                .firstChildElement(QStringLiteral("risk"))
                .firstChildElement(QStringLiteral("pedigreeAnalysisResults"));
        if (results.isNull())
            return reply;
        const QString methodTag = QStringLiteral("methodCode");
        for (TXMLElement e = results.firstChildElement(methodTag); !e.isNull();
             e = e.nextSiblingElement(methodTag)) {
            const TXMLMethodCodeType method(e);
            if (e == results.firstChildElement(methodTag))
                reply.version = method.codeSystemVersion();
            if (const TModelVocabulary *model = modelOf(method.code()))
                addModelLines(*model, method, reply.lines);
        }
    } catch (const EXMLBindingError &e) {
        reply.error = QString::fromStdString(e.what());
    }
    return reply;
}
