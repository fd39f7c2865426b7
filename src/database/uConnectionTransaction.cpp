#include "database/uConnectionTransaction.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uMessageDialog.h"

#include <QRegularExpression>

TConnectionTransaction::TConnectionTransaction(TDataConnection &connection)
    : fConnection(connection)
{
    fOpen = fConnection.beginTransaction();
}

TConnectionTransaction::~TConnectionTransaction()
{
    if (fOpen)
        fConnection.rollbackTransaction();
}

bool TConnectionTransaction::commit()
{
    if (!fOpen)
        return true;
    fOpen = false;
    if (fConnection.commitTransaction())
        return true;
    fConnection.rollbackTransaction();
    return false;
}

bool refusedBesideCheckPoint(std::initializer_list<const TDataConnection *> connections,
                             const QString &title)
{
    for (const TDataConnection *connection : connections) {
        if (!connection || !connection->checkPointOpen())
            continue;
        tellHeldByCheckPoint(title);
        return true;
    }
    return false;
}

bool refusedBesideCheckPoint(const QString &title)
{
    const TPedigreeDataModule *module = PedigreeDataModule();
    return module && refusedBesideCheckPoint({&module->PedigreeDBConnection}, title);
}

// ---- Writes beside a check-point ----

namespace {

const QString kHeldByCheckPoint = QStringLiteral("The pedigree window holds a checkpoint, so "
                                                 "nothing else can be written to the database "
                                                 "now.");

// The first word of the statement, upper-cased, past blanks and opening brackets.
QString firstWord(const QString &sql, qsizetype from = 0)
{
    qsizetype at = from;
    while (at < sql.size() && (sql.at(at).isSpace() || sql.at(at) == QLatin1Char('(')))
        ++at;
    qsizetype end = at;
    while (end < sql.size() && (sql.at(end).isLetter() || sql.at(end) == QLatin1Char('_')))
        ++end;
    return sql.mid(at, end - at).toUpper();
}

} // namespace

const QString &heldByCheckPointText()
{
    return kHeldByCheckPoint;
}

void tellHeldByCheckPoint(const QString &title)
{
    showMessageDialog(title,
                      kHeldByCheckPoint,
                      QStringLiteral("Post the changes or clear the checkpoint, and try again."),
                      cbOK,
                      0,
                      tiWarning);
}

bool changesRows(const QString &sql)
{
    static const QStringList reads{QStringLiteral("SELECT"),
                                   QStringLiteral("SHOW"),
                                   QStringLiteral("EXPLAIN"),
                                   QStringLiteral("DESCRIBE"),
                                   QStringLiteral("DESC"),
                                   QStringLiteral("VALUES"),
                                   QStringLiteral("SET")};
    const QString word = firstWord(sql);
    if (reads.contains(word))
        return false;
    // A setting read, not written.
    if (word == QLatin1String("PRAGMA"))
        return sql.contains(QLatin1Char('='));
    // A read of named rows, unless one of its parts writes.
    if (word == QLatin1String("WITH")) {
        static const QRegularExpression writes(
            QStringLiteral("\\b(INSERT|UPDATE|DELETE|REPLACE)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        return sql.contains(writes);
    }
    return true;
}
