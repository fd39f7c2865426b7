#pragma once

// What the sources' MariaDB cases of an all-or-nothing store share: the number of family rows
// in the pedigree database, and a second insert of an individual that the server is made to
// refuse.

#include "database/uPedigreeDataModule.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

/** The rows of `Pedigrees` and `Individuals` together; -1 when they cannot be counted. */
inline int familyRowCount(TPedigreeDataModule &module)
{
    QSqlQuery q(module.PedigreeDBConnection.database());
    return q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM Pedigrees) + (SELECT COUNT(*) "
                                 "FROM Individuals)"))
                   && q.next()
               ? q.value(0).toInt()
               : -1;
}

/** A recorder that makes the second insert of an individual fail; `inserts` counts them. */
inline TStatementRecorder failSecondIndividualInsert(int &inserts)
{
    return {[&inserts](const QString &sql, const QVariantList &) {
        return !(sql.contains(QStringLiteral("INSERT INTO Individuals"), Qt::CaseInsensitive)
                 && ++inserts == 2);
    }};
}
