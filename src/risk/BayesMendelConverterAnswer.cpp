#include "risk/BayesMendelConverterAnswer.h"

#include <QXmlStreamReader>

namespace {

const QString kSoapEnvelope = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kSchemaInstance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

bool isTrueNil(const QXmlStreamReader &reader)
{
    const QStringView nil = reader.attributes().value(kSchemaInstance, QStringLiteral("nil"));
    return nil == QLatin1String("true") || nil == QLatin1String("1");
}

} // namespace

namespace {

TConverterAnswer readEnvelope(const QByteArray &body)
{
    TConverterAnswer answer;
    QXmlStreamReader reader(body);
    int depth = 0;
    bool inEnvelope = false;
    bool inBody = false;
    int responseDepth = 0; // depth of the body's first child, 0 before it
    bool sawResponse = false;
    QString faultReason;
    QString faultCode;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            answer.error =
                QStringLiteral("The BayesMendel web service's answer carries a document type "
                               "declaration, which is not accepted.");
            return answer;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = reader.name();
            const QStringView ns = reader.namespaceUri();
            if (depth == 1) {
                if (name != QLatin1String("Envelope") || ns != kSoapEnvelope) {
                    answer.error = QStringLiteral(
                        "The BayesMendel web service's answer is not a SOAP 1.2 message.");
                    return answer;
                }
                inEnvelope = true;
            } else if (depth == 2 && inEnvelope && name == QLatin1String("Body")
                       && ns == kSoapEnvelope) {
                inBody = true;
            } else if (depth == 3 && inBody && !sawResponse) {
                sawResponse = true;
                responseDepth = depth;
                if (name == QLatin1String("Fault") && ns == kSoapEnvelope)
                    answer.fault = true;
            } else if (answer.fault && name == QLatin1String("Text") && ns == kSoapEnvelope
                       && faultReason.isEmpty()) {
                faultReason = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            } else if (answer.fault && name == QLatin1String("Value") && ns == kSoapEnvelope
                       && faultCode.isEmpty()) {
                faultCode = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            } else if (!answer.fault && depth == responseDepth + 1 && responseDepth > 0
                       && name == QLatin1String("return")) {
                // A nil `return` reads as empty, like an absent one: the element is optional.
                const bool nil = isTrueNil(reader);
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
                answer.result = nil ? QString() : text;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (depth == 1)
                inBody = false;
        }
    }
    if (reader.hasError()) {
        answer.error = QStringLiteral("The BayesMendel web service's answer could not be read: %1 "
                                      "(line %2, column %3).")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber());
        return answer;
    }
    if (!sawResponse) {
        answer.error = QStringLiteral("The BayesMendel web service's answer holds no response.");
        return answer;
    }
    if (answer.fault) {
        answer.error =
            !faultReason.trimmed().isEmpty() ? faultReason.trimmed()
            : !faultCode.isEmpty()
                ? QStringLiteral("The BayesMendel web service answered with the fault %1.")
                      .arg(faultCode.trimmed())
                : QStringLiteral("The BayesMendel web service answered with a fault.");
        return answer;
    }
    answer.read = true;
    return answer;
}

} // namespace

TConverterAnswer readConverterAnswer(const QByteArray &body)
{
    TConverterAnswer answer = readEnvelope(body);
    // A `return` read before the document broke off is no answer.
    if (!answer.read)
        answer.result.clear();
    return answer;
}
