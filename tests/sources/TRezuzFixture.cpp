/*
 * Builds the small clinic database the Rezuz tests read, by running lists of SQL statements over
 * Qt connections. makeTables and fillFamily each turn a TShape into SQL text and hand it to run,
 * which stops at the first statement the database refuses. The tables have to exist before the
 * rows go in, and both steps need the same shape, because it decides which columns the inserts
 * name. makeSQLitePair does the whole sequence on two files, while a caller with its own
 * connections can take the steps one by one.
 */
#include "TRezuzFixture.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace rezuzfixture {

namespace {

bool isSQLite(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QSQLITE");
}

// Picks the type by driver: TEXT under QSQLITE, so the ISO strings of fillFamily are kept as
// written, and DATE under any other driver.
QString dateType(const QSqlDatabase &db)
{
    return isSQLite(db) ? QStringLiteral("TEXT") : QStringLiteral("DATE");
}

} // namespace

// Opens no transaction of its own, so what ran before a failing statement is not undone here. An
// empty list counts as success.
bool run(const QSqlDatabase &db, const QStringList &statements, QString *error)
{
    for (const QString &sql : statements) {
        QSqlQuery query(db);
        if (!query.exec(sql)) {
            if (error)
                *error = sql + QStringLiteral(": ") + query.lastError().text();
            return false;
        }
    }
    return true;
}

bool makeTables(const QSqlDatabase &data,
                const QSqlDatabase &reference,
                const TShape &shape,
                QString *error)
{
    const QString text = QStringLiteral("VARCHAR(255)");
    const QString date = dateType(data);
    // Column order is part of the contract, since fillFamily fills every table here but PATIENT
    // without naming columns. In PEDIGREE the three dates land by position: '2020-03-04' as review
    // date, '2021-01-02' in UPDATEDDATE and '2019-05-06' in CREATED_DATE.
    const QStringList dataTables{
        QStringLiteral("CREATE TABLE PEDIGREE (PEDNO %1, PEDIGREE_NAME %1, PEDIGREE_COMMENT %1, "
                       "PEDIGREE_REVIEW_BY %1, PEDIGREE_REVIEW_REASON %1, PEDIGREE_REVIEW_DATE %2, "
                       "UPDATEDDATE %2, CREATED_DATE %2, Disease_Code %1)")
            .arg(text, date),
        QStringLiteral("CREATE TABLE PATIENT (INTID INTEGER, PEDNO %1, REGNO %1, PTNO INTEGER, "
                       "TYPE %1, FATHERINTID INTEGER, MOTHERINTID INTEGER, SEX %1, FIRSTNAME %1, "
                       "LASTNAME %1, %3PREVIOUS_NAME %1, DOB %2, DECEASED_DATE %2, DECEASED "
                       "INTEGER, ADDRESS %1, DISTRICT_OF_RESIDENCE %1, CITY %1, STATE %1, "
                       "COUNTRY %1, ZIP %1, ETHNICITY %1, SOCIAL_SECURITY %1, ADDITIONAL_NOTES "
                       "%1, PROBAND INTEGER, SOUNDEX %1)")
            .arg(text,
                 date,
                 shape.previousFirstName ? QStringLiteral("PREVIOUS_FIRSTNAME VARCHAR(255), ")
                                         : QString()),
        QStringLiteral("CREATE TABLE PAT_DISEASE (INTID INTEGER, STATUS %1, DISEASE_CODE %1)")
            .arg(text),
        QStringLiteral("CREATE TABLE PAT_TEST (INTID INTEGER, TEST %1, DATE_REQUESTED %2, "
                       "RESULT %1)")
            .arg(text, date),
        QStringLiteral("CREATE TABLE PARAMETER (NEXT_PTNO INTEGER, NEXTPTID INTEGER)"),
    };
    const QStringList referenceTables{
        QStringLiteral("CREATE TABLE DISEASE (DISEASE_CODE %1, DESCRIPTION %1)").arg(text),
        shape.pedigreeSymbol
            ? QStringLiteral("CREATE TABLE DISEASE_STATUS (DISEASE_STATUS %1, PEDIGREE_SYMBOL %1)")
                  .arg(text)
            : QStringLiteral("CREATE TABLE DISEASE_STATUS (DISEASE_STATUS %1)").arg(text),
    };
    // The reference tables are tried only after the data tables succeed, so `error` keeps the
    // first failure. No table name occurs in both lists, which lets one database take both.
    return run(data, dataTables, error) && run(reference, referenceTables, error);
}

bool fillFamily(const QSqlDatabase &data,
                const QSqlDatabase &reference,
                const TShape &shape,
                QString *error)
{
    const QString previousFirst =
        shape.previousFirstName ? QStringLiteral("PREVIOUS_FIRSTNAME, ") : QString();
    // Builds one PATIENT insert. The marker inside `values` stands just before the PREVIOUS_NAME
    // value and takes `previous`, which brings its own comma, only when the column exists. Names
    // and values so stay paired: Mary gets 'Ann', 'Smith' with the column and 'Smith' alone
    // without it.
    const auto patient = [&](const QString &values, const QString &previous) {
        return QStringLiteral(
                   "INSERT INTO PATIENT (INTID, PEDNO, REGNO, PTNO, TYPE, FATHERINTID, "
                   "MOTHERINTID, SEX, FIRSTNAME, LASTNAME, %1PREVIOUS_NAME, DOB, "
                   "DECEASED_DATE, DECEASED, SOCIAL_SECURITY, ADDITIONAL_NOTES, PROBAND, "
                   "CITY) VALUES (%2)")
            .arg(previousFirst, values.arg(shape.previousFirstName ? previous : QString()));
    };
    // The rows hold uneven forms: sex as 'M', 'f', 'F' and 'm', yes as -1, a number with blanks
    // round it, and REGNO as text, where '10' sorts before '2'. The PARAMETER numbers, 5100 and
    // 2000, lie above every PTNO and INTID used here.
    const QStringList dataRows{
        QStringLiteral("INSERT INTO PEDIGREE VALUES ('52', 'Jones family', 'Seen in clinic', "
                       "'Dr Wren', 'Annual', '2020-03-04', '2021-01-02', '2019-05-06', 'BRCA')"),
        patient(QStringLiteral("1001, '52', '1', 5001, 'B', NULL, NULL, 'M', 'John', 'Jones', "
                               "%1'', '1940-02-03', '2001-07-08', -1, NULL, NULL, 0, 'Leeds'"),
                QStringLiteral("'', ")),
        patient(QStringLiteral("1002, '52', '2', 5002, NULL, NULL, NULL, 'f', 'Mary', 'Jones', "
                               "%1'Smith', '1942-06-07', NULL, 0, NULL, NULL, 0, 'Leeds'"),
                QStringLiteral("'Ann', ")),
        patient(QStringLiteral("1003, '52', '7', 5003, NULL, 1001, 1002, 'F', 'Ann', 'Jones', "
                               "%1NULL, '1970-05-01', NULL, 0, ' 943 476 5919 ', 'Keeps a diary', "
                               "-1, 'York'"),
                QStringLiteral("NULL, ")),
        patient(QStringLiteral("1004, '52', '10', 5004, NULL, 1001, 1002, 'm', 'Peter', 'Jones', "
                               "%1NULL, '1972-09-10', NULL, 0, NULL, NULL, 0, 'York'"),
                QStringLiteral("NULL, ")),
        QStringLiteral("INSERT INTO PAT_DISEASE VALUES (1003, 'Affected', 'D1')"),
        QStringLiteral("INSERT INTO PAT_DISEASE VALUES (1004, 'Query', 'D2')"),
        QStringLiteral("INSERT INTO PAT_DISEASE VALUES (1002, 'Carrier', 'D1')"),
        QStringLiteral("INSERT INTO PAT_DISEASE VALUES (1001, 'Seen', 'D2')"),
        QStringLiteral("INSERT INTO PAT_DISEASE VALUES (1001, 'Unaffected', 'D1')"),
        QStringLiteral("INSERT INTO PAT_TEST VALUES (1003, 'BRCA1', '2020-01-15', "
                       "'c.68_69delAG')"),
        QStringLiteral("INSERT INTO PAT_TEST VALUES (1004, NULL, NULL, NULL)"),
        QStringLiteral("INSERT INTO PARAMETER VALUES (5100, 2000)"),
    };
    QStringList referenceRows{
        QStringLiteral("INSERT INTO DISEASE VALUES ('D1', 'Breast cancer')"),
        QStringLiteral("INSERT INTO DISEASE VALUES ('D2', 'Ovarian cancer')"),
    };
    // The rows must have as many values as makeTables gave the table columns. Without the symbol
    // column only Affected and Query are listed, while PAT_DISEASE still uses Carrier, Seen and
    // Unaffected, so a lookup of those three finds no row.
    if (shape.pedigreeSymbol)
        referenceRows << QStringLiteral("INSERT INTO DISEASE_STATUS VALUES ('Affected', 'F')")
                      << QStringLiteral("INSERT INTO DISEASE_STATUS VALUES ('Query', '?')")
                      << QStringLiteral("INSERT INTO DISEASE_STATUS VALUES ('Carrier', 'C')")
                      << QStringLiteral("INSERT INTO DISEASE_STATUS VALUES ('Seen', 'T')")
                      << QStringLiteral("INSERT INTO DISEASE_STATUS VALUES ('Unaffected', '')");
    else
        referenceRows << QStringLiteral("INSERT INTO DISEASE_STATUS VALUES ('Affected')")
                      << QStringLiteral("INSERT INTO DISEASE_STATUS VALUES ('Query')");
    return run(data, dataRows, error) && run(reference, referenceRows, error);
}

// The folder must exist already; SQLite then creates the files on opening. A second call on the
// same folder fails at the first CREATE TABLE, which is why a test that wants another shape takes
// a new folder.
QString makeSQLitePair(const QString &folder, const TShape &shape, QString *error)
{
    const QString dataFile = QDir(folder).filePath(QStringLiteral("smsData.mdb"));
    const QString referenceFile = QDir(folder).filePath(QStringLiteral("smsRef.mdb"));
    // Qt registers connections by name and replaces one whose name is added again, so a new UUID
    // in each name keeps this pair apart from other connections.
    const QString dataName = QStringLiteral("rezuz-data-") + QUuid::createUuid().toString();
    const QString referenceName = QStringLiteral("rezuz-ref-") + QUuid::createUuid().toString();
    bool made = false;
    {
        // Both handles live in this inner block so that they are gone before removeDatabase, which
        // expects no QSqlDatabase object to be using the connection still.
        QSqlDatabase data = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), dataName);
        data.setDatabaseName(dataFile);
        QSqlDatabase reference =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), referenceName);
        reference.setDatabaseName(referenceFile);
        made = data.open() && reference.open() && makeTables(data, reference, shape, error)
               && fillFamily(data, reference, shape, error);
        data.close();
        reference.close();
    }
    QSqlDatabase::removeDatabase(dataName);
    QSqlDatabase::removeDatabase(referenceName);
    return made ? dataFile : QString();
}

// Only joins text and does not look at the file. The Rezuz test fixture stores the result as the
// connection string of "SMSData", which is how the source learns where the pair lies.
QString jetConnection(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
           + QStringLiteral(";Persist Security Info=False");
}

} // namespace rezuzfixture
