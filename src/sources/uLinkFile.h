#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/**
 * The link file of an outside clinical database: its first line names the database; then any
 * number of named queries, each a line holding the query's name, its SQL lines and a line
 * holding exactly "end". Names are matched without regard to case.
 */
namespace linkfile {

/**
 * The lines of the link file: its byte-order mark, else UTF-8 when valid, else Windows-1252;
 * CR LF or LF. Nothing when the file is missing, cannot be read or holds no line.
 */
std::optional<QStringList> read(const QString &fileName);
/**
 * The SQL lines of the named query, one per line, up to the line "end" or the end of the
 * file; nothing when no line names the query.
 */
std::optional<QStringList> namedQuery(const QStringList &lines, const QString &name);
/**
 * The named query as one statement, its lines joined by line breaks so that a "--" comment
 * ends at its own line.
 */
std::optional<QString> namedQueryText(const QStringList &lines, const QString &name);

} // namespace linkfile
