#pragma once

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class TSqlDialect;

/**
 * Whether the statement may change a stored row or the schema. A read does not (SELECT without
 * INTO, VALUES, SHOW, EXPLAIN, DESCRIBE, a WITH whose statement is a read; comments and opening
 * brackets before it change nothing), nor a statement that the engine's dialect knows to set
 * this session alone (TSqlDialect::onlySetsSession: SET, PRAGMA query_only, ...). Anything else
 * counts as a change, and so does every statement the program cannot read, one of several in a
 * text included. Without a dialect only the reads are known.
 */
bool changesRows(const QString &sql, const TSqlDialect *dialect);

/**
 * What a check-point lets into its transaction: the writes of the check-pointed family's own rows
 * (its row of `Pedigrees`, the rows of the tables that name the family, and those that name one
 * of its individuals, also one deleted since the check-point began), a new row of a list that a
 * family's edit may add to (a disease, a test, an ethnicity, ...) and later changes of such a row,
 * and every statement that changes no row. Whose rows a table holds is the schema's
 * (TTableDef::rowsOf). A write of any other row, of a list row the check-point did not make, of a
 * table the schema does not know, or one whose rows cannot be told from its text, is refused.
 *
 * An INSERT names its rows' family in its values; for an UPDATE or a DELETE the rule reads the
 * rows it would touch, with the statement's own condition and values, on the check-point's
 * connection before it runs, and checks the family an UPDATE gives them as well.
 */
class TCheckPointRule
{
public:
    /**
     * Reads the first column of every row a SELECT finds (written as the program writes its
     * statements, its values bound in order); nothing, with the database's error in `error`,
     * when it fails.
     */
    using TColumnReader = std::function<std::optional<QVariantList>(
        const QString &sql, const QVariantList &values, QSqlError &error)>;

    /** The rule of a check-point of the family whose `Pedigrees` key is `pedigreeID`. */
    TCheckPointRule(int pedigreeID, TColumnReader reader);

    /**
     * Reads the keys of the family's individuals as the check-point begins; false, with the
     * database's error in `error`, when they cannot be read.
     */
    bool begin(QSqlError &error);

    /** What the rule answers for one statement. */
    struct TVerdict
    {
        enum eAnswer {
            vaAdmitted,
            vaRefused,
            vaUnread // the rows it would touch could not be read: `error` says why
        };
        eAnswer answer = vaRefused;
        QSqlError error;
        // The keys of the rows an admitted write makes that are the check-point's from then on,
        // and the table they are keys of (the individuals' table for the family's individuals).
        QString madeIn;
        QStringList madeKeys;
    };
    /** Judges the statement, as the connection's engine (`dialect`) reads it, before it runs. */
    TVerdict judge(const QString &sql, const QVariantList &values, const TSqlDialect *dialect);
    /** The admitted statement has run: the rows it made are known as the check-point's. */
    void ran(const TVerdict &verdict);

    int pedigreeID() const { return fPedigreeID; }

private:
    int fPedigreeID;
    TColumnReader fReader;
    // The keys of the family's individuals, as texts (keyText).
    QSet<QString> fIndividuals;
    // The keys of the list rows the check-point made, by their table's name in lower case.
    QHash<QString, QSet<QString>> fMade;
};
