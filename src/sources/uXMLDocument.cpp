#include "sources/uXMLDocument.h"

#include <QDomDocument>

namespace xmlframe {

bool parseFamilyHistory(const QByteArray &bytes, QDomDocument &document, QString &error)
{
    if (bytes.size() > kMaxFileSize) {
        error = QStringLiteral("The file is larger than %1 MB.").arg(kMaxFileSize / (1024 * 1024));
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
