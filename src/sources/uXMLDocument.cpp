#include "sources/uXMLDocument.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace xmlframe {

namespace {

/**
 * True when the elements nest deeper than kMaxDepth. The scan stops there, and at the first
 * fault of the text, which the document's own parsing then reports.
 */
bool nestsTooDeep(const QByteArray &bytes)
{
    QXmlStreamReader scan(bytes);
    int depth = 0;
    while (!scan.atEnd()) {
        switch (scan.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth)
                return true;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

bool parseFamilyHistory(const QByteArray &bytes, QDomDocument &document, QString &error)
{
    if (bytes.size() > kMaxFileSize) {
        error = QStringLiteral("The file is larger than %1 MB.").arg(kMaxFileSize / (1024 * 1024));
        return false;
    }
    if (nestsTooDeep(bytes)) {
        error = QStringLiteral("The file nests its elements deeper than %1 levels.").arg(kMaxDepth);
        return false;
    }
    QString parseError;
    int line = 0;
    int column = 0;
    // Without namespace processing the root is found by its name alone, as the readers bind it,
    // whatever default namespace the writing program declared.
    if (!document.setContent(bytes, false, &parseError, &line, &column)) {
        error = QStringLiteral("%1 (line %2, column %3)").arg(parseError).arg(line).arg(column);
        return false;
    }
    if (document.documentElement().tagName() != QLatin1String("FamilyHistory")) {
        error = QStringLiteral("The file holds no family history (no root element FamilyHistory).");
        return false;
    }
    return true;
}

} // namespace xmlframe
