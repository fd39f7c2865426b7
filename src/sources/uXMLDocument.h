#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

namespace xmlframe {

/** Larger family files are refused unread. */
inline constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
/** Files whose elements nest deeper are refused before a document is built of them. */
inline constexpr int kMaxDepth = 256;

/**
 * Parses the bytes of a family-history file into `document`: an XML document whose root
 * element is `FamilyHistory`. False, with the reason in `error`, for more than kMaxFileSize
 * bytes, elements nested deeper than kMaxDepth, a document that is not well-formed, or another
 * root.
 *
 * The document's type is not read from outside: no DTD and no outside entity is fetched, and
 * a reference to one stays unresolved.
 */
bool parseFamilyHistory(const QByteArray &bytes, QDomDocument &document, QString &error);

} // namespace xmlframe
