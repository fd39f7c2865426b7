#pragma once

// Names of tests, markers and ethnicities that differ only in letter case or accents: the
// embedded files would tell them apart and the MariaDB server's columns would not. Both store
// the same rows: a file's names of one such kind are taken as one (the check's message names
// them), and a name the list holds in another case or accents is that entry.

#include "database/uDataLookUp.h"
#include "database/uImportMatch.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "model/uGeneticMarkers.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace namecases {

/** "é" and "É", written as code points so the file's bytes are plain UTF-8. */
inline const QString kE = QString(QChar(0x00E9));
inline const QString kCapitalE = QString(QChar(0x00C9));

/** A typing of a marker (its number in the header, from 1) with two alleles. */
inline QByteArray typing(int marker, int a, int b)
{
    return "1 _PHENS " + QByteArray::number(marker) + ' ' + QByteArray::number(a) + '/'
           + QByteArray::number(b) + "\r\n";
}

/** A result of a test of that kind. */
inline QByteArray result(const QString &test, int kind)
{
    return "1 _CLASS 1 1\r\n2 _TEST " + test.toUtf8() + "\r\n3 _TESTKIND "
           + QByteArray::number(kind) + "\r\n3 _TESTRESULT 1.000\r\n";
}

/**
 * A family of three in the dialect, in UTF-8 with its byte-order mark, with the markers of its
 * header and what each of the three has.
 */
inline QByteArray familyFile(const QString &number,
                             const QStringList &names,
                             const QStringList &markers,
                             const QByteArray (&has)[3])
{
    QByteArray header = "\xEF\xBB\xBF"
                        "0 HEAD\r\n1 SOUR Lineacor\r\n1 _FHDR\r\n2 _FAMNUM "
                        + number.toUtf8() + "\r\n2 _CHROMOSOME 11\r\n3 _NUMMARK "
                        + QByteArray::number(markers.size()) + "\r\n";
    for (const QString &marker : markers)
        header += "4 _NAME " + marker.toUtf8() + "\r\n";
    return header + "0 @I1@ INDI\r\n1 SEX M\r\n1 NAME " + names[0].toUtf8() + "/Case/\r\n"
           + has[0] + "0 @I2@ INDI\r\n1 SEX F\r\n1 NAME " + names[1].toUtf8() + "/Case/\r\n"
           + has[1] + "0 @I3@ INDI\r\n1 SEX F\r\n1 _DAD @I1@\r\n1 _MUM @I2@\r\n1 NAME "
           + names[2].toUtf8() + "/Case/\r\n" + has[2]
           + "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n0 TRLR\r\n";
}

/**
 * The first family: two spellings each of an unlisted test (of two kinds) and of two markers,
 * Ada typed for both spellings of one; a listed test and a listed marker in another case.
 */
inline QByteArray firstFile()
{
    const QByteArray has[3] = {
        result(QStringLiteral("h-listed"), 3) + typing(5, 1, 1),
        result(QStringLiteral("H-Case"), 2) + typing(1, 1, 2) + typing(2, 3, 4) + typing(3, 5, 6),
        result(QStringLiteral("h-case"), 3) + typing(2, 7, 8) + typing(4, 9, 10),
    };
    return familyFile(QStringLiteral("CASE1"),
                      {QStringLiteral("Tom"), QStringLiteral("Ada"), QStringLiteral("Eve")},
                      {QStringLiteral("KM1"),
                       QStringLiteral("km1"),
                       QStringLiteral("KM") + kE,
                       QStringLiteral("KMe"),
                       QStringLiteral("kl1")},
                      has);
}

/** A later family naming the same tests and markers in yet other spellings. */
inline QByteArray laterFile()
{
    const QByteArray has[3] = {
        result(QStringLiteral("H-listed"), 1),
        result(QStringLiteral("h-CASE"), 3) + typing(1, 2, 2),
        typing(2, 3, 3),
    };
    return familyFile(QStringLiteral("CASE2"),
                      {QStringLiteral("Ben"), QStringLiteral("Cat"), QStringLiteral("Dan")},
                      {QStringLiteral("Km1"), QStringLiteral("KM") + kCapitalE},
                      has);
}

/** The listed test and marker the files name in another case. */
inline bool listEntries(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("INSERT INTO Tests (TestID, Name, Description, TestKind) VALUES "
                                 "(4801, 'H-LISTED', 'H-LISTED', 1)"))
           && q.exec(QStringLiteral("INSERT INTO GeneticMarkers (MarkerID, MarkerName, "
                                    "NumAlleles, Chromosome) VALUES (4802, 'KL1', 0, '11')"));
}

/** The check's one message of the first family. */
inline const QString kMergedInstruction =
    QStringLiteral("Names that differ only in letter case or accents were taken as one.");
inline QString mergedLines()
{
    return QStringLiteral("test \"h-case\" as \"H-Case\"\n"
                          "marker \"km1\" as \"KM1\"\n"
                          "marker \"KMe\" as \"KM")
           + kE
           + QStringLiteral("\"\n"
                            "2 (Ada Case): a second typing of marker \"KM1\" left out");
}

/** The rows a family's names give, each as text, sorted by the program (not the engine). */
inline QStringList storedRows(const QSqlDatabase &db)
{
    const char *statements[] = {
        "SELECT 'test', Name, TestKind FROM Tests WHERE Name LIKE 'h-%'",
        "SELECT 'marker', MarkerName, '' FROM GeneticMarkers WHERE MarkerName LIKE 'k%'",
        "SELECT i.Forenames, g.MarkerName, a.Allele1 * 100 + a.Allele2 FROM IndAlleles a "
        "INNER JOIN Individuals i ON i.InternalIndividualID = a.IndividualID "
        "INNER JOIN GeneticMarkers g ON g.MarkerID = a.MarkerID WHERE i.Surname = 'Case'",
        "SELECT i.Forenames, t.Name, r.TestResult FROM IndividualTestResults r "
        "INNER JOIN Individuals i ON i.InternalIndividualID = r.Individual "
        "INNER JOIN Tests t ON t.TestID = r.Test WHERE i.Surname = 'Case'",
    };
    QStringList rows;
    for (const char *statement : statements) {
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(statement)))
            return {QStringLiteral("failed: ") + QString::fromLatin1(statement)};
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString()
                        + QLatin1Char(' ') + QString::number(q.value(2).toDouble());
    }
    rows.sort();
    return rows;
}

/** The rows as one text, for a readable failure. */
inline QString storedText(const QSqlDatabase &db)
{
    return storedRows(db).join(QLatin1Char('\n'));
}

/** The rows of the first family, stored on every engine. */
inline QStringList firstRows()
{
    QStringList rows{
        QStringLiteral("Ada H-Case 1"),
        QStringLiteral("Ada KM1 102"),
        QStringLiteral("Ada KM") + kE + QStringLiteral(" 506"),
        QStringLiteral("Eve H-Case 1"),
        QStringLiteral("Eve KM1 708"),
        QStringLiteral("Eve KM") + kE + QStringLiteral(" 910"),
        QStringLiteral("Tom H-LISTED 1"),
        QStringLiteral("Tom KL1 101"),
        QStringLiteral("marker KL1 0"),
        QStringLiteral("marker KM1 0"),
        QStringLiteral("marker KM") + kE + QStringLiteral(" 0"),
        QStringLiteral("test H-Case 2"),
        QStringLiteral("test H-LISTED 1"),
    };
    rows.sort();
    return rows;
}

/** Ada's typing of KM1 edited (and written), the others as they were. */
inline QStringList rowsAfterEdit()
{
    QStringList rows = firstRows();
    rows.replace(rows.indexOf(QStringLiteral("Ada KM1 102")), QStringLiteral("Ada KM1 404"));
    rows.sort();
    return rows;
}

/** Gives Ada's typing of KM1 the alleles 4 and 4 and writes her typings. */
inline bool editAdasTyping(TPedigree &pedigree, TPedigreeDBSource &db)
{
    TSymbol &ada = *pedigree.getSymbol(1);
    const int at = ada.Markers().indexOfMarker(QStringLiteral("KM1"));
    if (at < 0 || ada.Markers().numMarkers() != 2)
        return false;
    TIndMarker &marker = *ada.Markers().getMarker(at);
    marker.getAllele(1).allele = 4;
    marker.getAllele(2).allele = 4;
    db.writeIndMarkers(ada, nullptr);
    return true;
}

/** The rows after the later family too. */
inline QStringList rowsAfterLater()
{
    QStringList rows = rowsAfterEdit();
    rows << QStringLiteral("Ben H-LISTED 1") << QStringLiteral("Cat H-Case 1")
         << QStringLiteral("Cat KM1 202") << QStringLiteral("Dan KM") + kE + QStringLiteral(" 303");
    rows.sort();
    return rows;
}

/**
 * Ethnicities: an import's name in another case or accents maps to the listed one, and so does
 * a source's (checkEthnicity), without a question and without a row more, also when the list
 * holds two such spellings already. Answers what went otherwise, empty when all went so.
 */
inline QStringList ethnicityFindings(TPedigreeDataModule &module, TPedigreeDBSource &db)
{
    QStringList wrong;
    const int kwelsh = module.createEthnicity(QStringLiteral("Kwelsh"), QString(), QString());
    const auto rows = [&] {
        QSqlQuery q(module.PedigreeDBConnection.database());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM Ethnicities"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    const int before = rows();
    const QString accented = QStringLiteral("Kw") + kE + QStringLiteral("lsh");
    const importmatch::TMatched matched = importmatch::createEthnicity(
        module, accented, accented, QStringLiteral("K1"), QStringLiteral("Local"));
    if (matched.id != kwelsh || matched.name != QStringLiteral("Kwelsh"))
        wrong << QStringLiteral("import matched %1 \"%2\"").arg(matched.id).arg(matched.name);
    TDataLookUp lookUp(module.PedigreeDBConnection, importmatch::kEthnicities);
    lookUp.read();
    const TDataLookUp::TRow *mapped =
        lookUp.find(QStringLiteral("KW") + kCapitalE + QStringLiteral("LSH"));
    if (!mapped || mapped->ValueID != kwelsh)
        wrong << QStringLiteral("the next import is not mapped");
    if (const int id = db.checkEthnicity(QStringLiteral("KW") + kCapitalE + QStringLiteral("LSH"));
        id != kwelsh)
        wrong << QStringLiteral("checkEthnicity answered %1").arg(id);
    if (rows() != before)
        wrong << QStringLiteral("%1 rows added").arg(rows() - before);
    // An older list that holds both spellings: each is found, the other's spelling finds the
    // first of them.
    const int second = module.createEthnicity(QStringLiteral("KWELSH"), QString(), QString());
    if (db.checkEthnicity(QStringLiteral("KWELSH")) != second
        || db.checkEthnicity(QStringLiteral("Kwelsh")) != kwelsh
        || db.checkEthnicity(QStringLiteral("kwelsh")) != std::min(kwelsh, second))
        wrong << QStringLiteral("two listed spellings are not told apart");
    return wrong;
}

} // namespace namecases
