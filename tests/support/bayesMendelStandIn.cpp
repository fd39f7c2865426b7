// The BayesMendel web service's stand-in as a program, for trying the product by hand:
//   bayesMendelStandIn [--port N] [--check SCRIPT] [--risk SCRIPT] [--reply FILE] [--delay SECONDS]
// It listens on 127.0.0.1 (port 0: any free one), prints its endpoint address and answers until
// it is stopped. SCRIPT is one of valid, answer, fixture, fault, http500, malformed, noreturn,
// nilreturn, oversized, close; --check answers checkHL7Valid (default valid), --risk getRiskHL7
// (default fixture when --reply names a reply file, else a small empty reply). --delay holds
// every answer back that long.
#include "TSoapStandIn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for the BayesMendel web service."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port (0: any)."),
                                        QStringLiteral("N"),
                                        QStringLiteral("0"));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Answer to checkHL7Valid."),
                                         QStringLiteral("SCRIPT"),
                                         QStringLiteral("valid"));
    const QCommandLineOption riskOption(
        QStringLiteral("risk"), QStringLiteral("Answer to getRiskHL7."), QStringLiteral("SCRIPT"));
    const QCommandLineOption replyOption(QStringLiteral("reply"),
                                         QStringLiteral("Reply document for the fixture script."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption textOption(QStringLiteral("text"),
                                        QStringLiteral("Text of the answer or fault scripts."),
                                        QStringLiteral("TEXT"),
                                        QStringLiteral("INVALID"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("Seconds before each answer."),
                                         QStringLiteral("SECONDS"),
                                         QStringLiteral("0"));
    parser.addOptions({portOption, checkOption, riskOption, replyOption, textOption, delayOption});
    parser.process(application);

    QString reply;
    if (parser.isSet(replyOption)) {
        QFile file(parser.value(replyOption));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read the reply file %s\n", qPrintable(file.fileName()));
            return 2;
        }
        reply = QString::fromUtf8(file.readAll());
    }
    const int delayMs = parser.value(delayOption).toInt() * 1000;
    const auto answerFor = [&](const QString &name, TStandInAnswer &answer) {
        if (!TSoapStandIn::scriptFromName(name, answer.script)) {
            std::fprintf(stderr, "unknown script %s\n", qPrintable(name));
            return false;
        }
        answer.text = answer.script == TStandInScript::Fixture ? reply : parser.value(textOption);
        answer.delayMs = delayMs;
        return true;
    };

    TSoapStandIn standIn;
    TStandInAnswer check;
    TStandInAnswer risk;
    if (!answerFor(parser.value(checkOption), check))
        return 2;
    const QString riskScript = parser.isSet(riskOption) ? parser.value(riskOption)
                               : reply.isEmpty()        ? QStringLiteral("answer")
                                                        : QStringLiteral("fixture");
    if (!answerFor(riskScript, risk))
        return 2;
    if (riskScript == QLatin1String("answer") && !parser.isSet(textOption))
        risk.text = QStringLiteral(
            "<FamilyHistory xmlns=\"urn:hl7-org:v3\" classCode=\"OBS\" moodCode=\"EVN\"/>");
    standIn.setAnswer(QStringLiteral("checkHL7Valid"), check);
    standIn.setAnswer(QStringLiteral("getRiskHL7"), risk);
    if (!standIn.listen(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(
            stderr, "cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("%s\n", qPrintable(standIn.url()));
    std::fflush(stdout);
    return application.exec();
}
