/*
 * Builds a VAZERA database for tests: patients, their relatives and diagnoses, code lists and
 * medical histories, all sent as SQL through Qt. Rows join by value alone, as the tables declare
 * no keys: VAZERAID leads from a patient to relatives and history, and RelsID from a relative to
 * diagnoses. makeTables has to come first; fillPatients then stores four patients, and
 * addLargePatient can add one with as many generated rows as asked. makeSQLiteDatabase runs the
 * first two steps on a file and leaves the large patient to the caller.
 */
#include "TVAZERAFixture.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace vazerafixture {

namespace {

bool isSQLite(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QSQLITE");
}

/** A relative row: RelsID, VAZERAID, RelCode, Self, then the texts in column order. */
QString relative(int relsID, const QString &patient, int code, const QString &rest)
{
    // `rest` has to bring fourteen values, RelSurname to MatPat, as SQL with their own quotes. It
    // goes in last because each arg call replaces the lowest numbered marker left in the text, so
    // a percent sign in it stays untouched. Self follows from the code: code 1 stores -1, and
    // Mary's code 8 stores 0.
    return QStringLiteral("INSERT INTO RelativesDetails (RelsID, VAZERAID, RelCode, Self, "
                          "RelSurname, RelForename1, RelForename2, RelSex, RelSurnameBirth, "
                          "RelAlive, RelDOBd, RelDOBm, RelDOBy, RelDODd, RelDODm, RelDODy, "
                          "DeathAge, MatPat) VALUES (%1, '%2', %3, %4, %5)")
        .arg(relsID)
        .arg(patient)
        .arg(code)
        .arg(code == 1 ? -1 : 0)
        .arg(rest);
}

/** A diagnosis row: RelsID, then Diagnosis, Notes, Confirmed, AgeDiag and the list codes. */
QString diagnosis(int relsID, const QString &rest)
{
    // `rest` brings seven values. The database does not check the RelsID, so it has to match a row
    // made by relative(): 11 ties 'Ca ovarian' to Mary.
    return QStringLiteral("INSERT INTO RelativesDiagnosis (RelsID, Diagnosis, Notes, Confirmed, "
                          "AgeDiag, LatCode, MorphCode, SiteCode) VALUES (%1, %2)")
        .arg(relsID)
        .arg(rest);
}

} // namespace

// Stops at the first refusal and leaves the effect of earlier statements in place; a caller that
// wants all or nothing has to open a transaction itself. `error` may be null and is not touched on
// success.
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

// Expects a database without these tables: the statements have no IF NOT EXISTS, so a second run
// stops at Ethnicity.
bool makeTables(const QSqlDatabase &db, QString *error)
{
    const QString text = QStringLiteral("VARCHAR(255)");
    // Under QSQLITE a date such as '1960-04-05' is kept as the same text; other drivers get a real
    // DATE column, and DOUBLE for the measures.
    const QString date = isSQLite(db) ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    const QString real = isSQLite(db) ? QStringLiteral("REAL") : QStringLiteral("DOUBLE");
    // Order counts where one statement builds on another: the view and the indexes come after
    // their tables. The view holds no rows of its own, so a patient inserted into
    // MasterPatientTable shows through it at once. Date parts, ages and flags of relatives are
    // text columns, which lets fillPatients store '0', '5x' and 'abc' there. The index on VAZERAID
    // and RelsID serves reading one patient's relatives in RelsID order.
    return run(db,
               {
                   QStringLiteral("CREATE TABLE Ethnicity (EthnicCode INTEGER, Ethnicity %1)")
                       .arg(text),
                   QStringLiteral("CREATE TABLE MasterPatientTable (VAZERAID %1, PointNo %1, "
                                  "FileNo %1, RezuzNo %1, NHSNo %1, PtSurname %1, PtForename1 "
                                  "%1, PtForename2 %1, PtSurnameBirth %1, PtSex %1, PtDOB %2, "
                                  "PtDOD %2, Comments %1, EthnicCode INTEGER)")
                       .arg(text, date),
                   QStringLiteral(
                       "CREATE VIEW View_MasterPatientTable_as_PatientDetails AS SELECT * FROM "
                       "MasterPatientTable"),
                   QStringLiteral("CREATE TABLE RelativesDetails (RelsID INTEGER, VAZERAID %1, "
                                  "RelCode INTEGER, Self INTEGER, RelSurname %1, RelForename1 "
                                  "%1, RelForename2 %1, RelSex %1, RelSurnameBirth %1, RelAlive "
                                  "%1, RelDOBd %1, RelDOBm %1, RelDOBy %1, RelDODd %1, RelDODm "
                                  "%1, RelDODy %1, DeathAge %1, MatPat %1)")
                       .arg(text),
                   QStringLiteral("CREATE INDEX RelativesByPatient ON RelativesDetails "
                                  "(VAZERAID, RelsID)"),
                   QStringLiteral("CREATE TABLE RelativesDiagnosis (RelsID INTEGER, Diagnosis "
                                  "%1, Notes %1, Confirmed %1, AgeDiag %1, LatCode INTEGER, "
                                  "MorphCode INTEGER, SiteCode INTEGER)")
                       .arg(text),
                   QStringLiteral("CREATE INDEX DiagnosesByRelative ON RelativesDiagnosis "
                                  "(RelsID)"),
                   QStringLiteral("CREATE TABLE ListTumourSite (SiteCode INTEGER, Site %1)")
                       .arg(text),
                   QStringLiteral("CREATE TABLE ListTumourLat (LatCode INTEGER, Lat %1)")
                       .arg(text),
                   QStringLiteral("CREATE TABLE ListTumourMorph (MorphCode INTEGER, Morph %1)")
                       .arg(text),
                   QStringLiteral("CREATE TABLE ListRelation (RelCode INTEGER, Relation %1)")
                       .arg(text),
                   QStringLiteral("CREATE TABLE PatientMedicalHistory (VAZERAID %1, MenarcheAge "
                                  "%1, Menopause %1, MenopuaseAge %1, HRTStartDate %2, HRT %1, "
                                  "HRTTimeYrs %1, HeightInches %3, HeightFeet %3, HeightM %3, "
                                  "WeightLbs %3, WeightStones %3, WeightKg %3)")
                       .arg(text, date, real),
               },
               error);
}

// The four patients differ in how they can be found and how full they are. 1002 and 1003 share
// file number F-88, so a search by it meets two people, and 1004 has an empty one. 1003 has sex
// 'x' and no birth date, and the EthnicCode 99 of 1004 has no row in Ethnicity.
bool fillPatients(const QSqlDatabase &db, QString *error)
{
    // The values must follow the fourteen named columns in order, with NULL written out for what a
    // patient lacks.
    const auto patient = [](const QString &values) {
        return QStringLiteral("INSERT INTO MasterPatientTable (VAZERAID, PointNo, FileNo, "
                              "RezuzNo, NHSNo, PtSurname, PtForename1, PtForename2, "
                              "PtSurnameBirth, PtSex, PtDOB, PtDOD, Comments, EthnicCode) "
                              "VALUES (%1)")
            .arg(values);
    };
    // Jane, patient 1001, owns relatives 10 to 23, and row 10 is herself. Her history gives the
    // height as 1.63 in HeightM with feet and inches at 0; that of 1004 does the reverse, 5 feet 4
    // inches, which is 64 inches or about 1.63 m. Both give the weight as 10 stones 7 lbs, 147 lbs
    // in all, with WeightKg at 0.
    const QString jane = QStringLiteral("1001");
    // Jane's relatives mix the forms a reader meets. MatPat comes as 'M', 'm', 'Mat', 'P', 'p' and
    // NULL, and Confirmed as 'yes', 'Yes', 'Y', 'n', empty and NULL. Mary has birth day '0' and a
    // death age but no death date; Tom has RelAlive '-1' beside a full death date. ListRelation
    // names only codes 8 and 9, so an inner join on it drops the other relatives.
    return run(
        db,
        {
            QStringLiteral("INSERT INTO Ethnicity VALUES (1, 'White British')"),
            QStringLiteral("INSERT INTO ListTumourLat VALUES (1, 'Left')"),
            QStringLiteral("INSERT INTO ListTumourLat VALUES (2, 'Unknown')"),
            QStringLiteral("INSERT INTO ListTumourMorph VALUES (1, 'Serous')"),
            QStringLiteral("INSERT INTO ListTumourSite VALUES (1, 'Ovary')"),
            QStringLiteral("INSERT INTO ListTumourSite VALUES (2, 'Breast')"),
            QStringLiteral("INSERT INTO ListRelation VALUES (8, 'Mother')"),
            QStringLiteral("INSERT INTO ListRelation VALUES (9, 'Father')"),
            patient(QStringLiteral("'1001', 'P1', 'F-77', 'R5', '943 476 5919', 'Smith', "
                                   "'Jane', 'Ann', 'Brown', 'f', '1960-04-05', NULL, "
                                   "'Seen in clinic', 1")),
            patient(QStringLiteral("'1002', NULL, 'F-88', NULL, NULL, 'Green', 'Paul', '', "
                                   "NULL, 'M', '1950-01-02', '2010-03-04', NULL, NULL")),
            patient(QStringLiteral("'1003', NULL, 'F-88', NULL, NULL, 'Green', 'Sam', NULL, "
                                   "NULL, 'x', NULL, NULL, '', NULL")),
            patient(QStringLiteral("'1004', NULL, '', NULL, NULL, 'Hall', 'Ken', NULL, NULL, "
                                   "'m', NULL, NULL, NULL, 99")),
            // Jane's family.
            relative(10, jane, 1, QStringLiteral("'Smith', 'Jane', NULL, 'F', NULL, NULL, NULL, "
                                                 "NULL, NULL, NULL, NULL, NULL, NULL, NULL")),
            relative(11, jane, 8, QStringLiteral("'Brown', 'Mary', 'Ann', 'F', 'White', '0', "
                                                 "'0', '3', '1935', NULL, NULL, NULL, '70', "
                                                 "'M'")),
            relative(12, jane, 9, QStringLiteral("'Brown', 'Tom', NULL, 'm', NULL, '-1', '12', "
                                                 "'7', '1930', '1', '1', '2000', NULL, 'P'")),
            relative(13, jane, 10, QStringLiteral("'White', 'Edna', NULL, 'F', NULL, NULL, "
                                                  "NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                                                  "'m'")),
            relative(14, jane, 11, QStringLiteral("'White', 'Fred', NULL, 'M', NULL, NULL, "
                                                  "NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                                                  "'Mat'")),
            relative(15, jane, 4, QStringLiteral("'Smith', 'Lucy', NULL, 'F', NULL, '-1', NULL, "
                                                 "NULL, '1962', NULL, NULL, NULL, NULL, NULL")),
            relative(16, jane, 2, QStringLiteral("'Smith', 'Amy', NULL, 'F', NULL, NULL, NULL, "
                                                 "NULL, NULL, NULL, NULL, NULL, NULL, NULL")),
            relative(17, jane, 5, QStringLiteral("'Brown', 'Rob', NULL, 'M', NULL, NULL, NULL, "
                                                 "NULL, NULL, NULL, NULL, NULL, NULL, 'p'")),
            relative(18, jane, 12, QStringLiteral("'Brown', 'Iris', NULL, 'F', NULL, NULL, "
                                                  "NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                                                  "'M'")),
            relative(19, jane, 16, QStringLiteral("'Cole', 'Ian', NULL, 'M', NULL, NULL, NULL, "
                                                  "NULL, NULL, NULL, NULL, NULL, NULL, NULL")),
            relative(20, jane, 22, QStringLiteral("'Dunn', 'Ida', NULL, 'F', NULL, NULL, NULL, "
                                                  "NULL, NULL, NULL, NULL, NULL, NULL, NULL")),
            relative(21, jane, 6, QStringLiteral("'Smith', 'Joe', NULL, 'u', NULL, NULL, NULL, "
                                                 "NULL, NULL, NULL, NULL, NULL, 'abc', NULL")),
            relative(22, jane, 7, QStringLiteral("'Smith', 'Kim', NULL, 'F', NULL, NULL, NULL, "
                                                 "NULL, NULL, NULL, NULL, NULL, NULL, 'M'")),
            relative(23, jane, 3, QStringLiteral("'Smith', 'Max', NULL, 'M', NULL, NULL, NULL, "
                                                 "NULL, NULL, NULL, NULL, NULL, NULL, NULL")),
            // Jane's own diagnoses: confirmed with an age, unconfirmed with one, confirmed without.
            diagnosis(10, QStringLiteral("'Ca breast', NULL, 'yes', '45', 1, NULL, 2")),
            diagnosis(10, QStringLiteral("'Cyst', NULL, NULL, '30', NULL, NULL, NULL")),
            diagnosis(10, QStringLiteral("'Polyp', NULL, 'Y', '', NULL, NULL, NULL")),
            diagnosis(11, QStringLiteral("'Ca ovarian', 'Treated', 'Yes', '62', 1, 1, 1")),
            diagnosis(15, QStringLiteral("'Ca Breast', NULL, 'n', '', 2, NULL, 2")),
            diagnosis(22, QStringLiteral("'Ca colon', NULL, NULL, '5x', NULL, NULL, NULL")),
            diagnosis(22, QStringLiteral("'Ca colon', 'Second', NULL, '60', NULL, NULL, NULL")),
            diagnosis(23, QStringLiteral("'Ca Colon', NULL, '', '40', NULL, NULL, NULL")),
            QStringLiteral("INSERT INTO PatientMedicalHistory VALUES ('1001', '12', 'NOTYET', "
                           "NULL, NULL, 'NOTYET', '0', 0, 0, 1.63, 7, 10, 0)"),
            // The patients of one file number, each with a mother.
            relative(30, QStringLiteral("1002"), 8, QStringLiteral(
                         "'Green', 'Olive', NULL, 'F', NULL, NULL, NULL, NULL, NULL, NULL, "
                         "NULL, NULL, NULL, NULL")),
            relative(31, QStringLiteral("1003"), 8, QStringLiteral(
                         "'Green', 'Rose', NULL, 'F', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                         "NULL, NULL, NULL")),
            QStringLiteral("INSERT INTO PatientMedicalHistory VALUES ('1004', NULL, "
                           "'PASTAGE', '50', NULL, 'CURRENTAGE', '3', 4, 5, 0, 7, 10, 0)"),
        },
        error);
}

// Needs the tables, and the list rows of fillPatients if the codes written here are to find their
// names. The patient gets file number BIG and no relative row for itself.
bool addLargePatient(const QSqlDatabase &db, const QString &id, int relatives, int diagnoses,
                     QString *error)
{
    // Starting and ending a transaction are not const members, so a handle that is not const is
    // needed. A copy of a QSqlDatabase refers to the same connection, so the queries made on `db`
    // fall under the transaction too.
    QSqlDatabase handle = db;
    if (!run(db,
             {QStringLiteral("INSERT INTO MasterPatientTable (VAZERAID, FileNo, PtSurname, "
                             "PtForename1, PtSex, PtDOB, EthnicCode) VALUES ('%1', 'BIG', "
                             "'Large', 'Patient', 'F', '1970-01-01', 1)")
                  .arg(id)},
             error))
        return false;
    // One transaction round all the inserts spares a commit for each row, which is the slow part
    // on a SQLite file. The patient row is stored before it, so the rollbacks below take back
    // relatives and diagnoses but not that row.
    handle.transaction();
    // The fixed seed makes the same counts give the same rows on each run. The values hang on the
    // order of the draws, so a bounded call added, moved or removed shifts what later ones
    // receive.
    QRandomGenerator random(20261215);
    // This local query hides the helper function relative() for the rest of the method. It is
    // prepared once and run again with new values for each row.
    QSqlQuery relative(db);
    relative.prepare(QStringLiteral(
        "INSERT INTO RelativesDetails (RelsID, VAZERAID, RelCode, Self, RelSurname, "
        "RelForename1, RelSex, RelAlive, RelDOBd, RelDOBm, RelDOBy, DeathAge, MatPat) VALUES "
        "(?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, NULL, ?)"));
    // Lies far above the ids 10 to 31 of fillPatients. It is the same for every call, so one
    // database has room for one large patient: a second would repeat the ids and share the
    // diagnoses.
    const int firstID = 1000000;
    for (int i = 0; i < relatives; ++i) {
        // bounded(12) gives 0 to 11, so the codes run from 2 to 13. Code 1, the patient itself,
        // cannot come up, which agrees with the constant 0 for Self in the statement.
        const int code = 2 + int(random.bounded(12));
        // addBindValue fills the question marks from left to right, so these eleven calls must
        // keep the order of the columns. Self and DeathAge are constants in the statement and take
        // no call.
        relative.addBindValue(firstID + i);
        relative.addBindValue(id);
        relative.addBindValue(code);
        // Surnames repeat after 50 rows while the forename number goes on: row 53 is Name53
        // Surname3.
        relative.addBindValue(QStringLiteral("Surname%1").arg(i % 50));
        relative.addBindValue(QStringLiteral("Name%1").arg(i));
        relative.addBindValue(random.bounded(2) ? QStringLiteral("M") : QStringLiteral("F"));
        // bounded(4) is 0 about one time in four, so roughly a quarter of the relatives get '0'
        // and the others '-1'.
        relative.addBindValue(random.bounded(4) ? QStringLiteral("-1") : QStringLiteral("0"));
        // Days end at 28 so that each drawn month has the day, February included.
        relative.addBindValue(QString::number(1 + random.bounded(28)));
        relative.addBindValue(QString::number(1 + random.bounded(12)));
        relative.addBindValue(QString::number(1900 + random.bounded(100)));
        relative.addBindValue(random.bounded(2) ? QStringLiteral("M") : QStringLiteral("P"));
        if (!relative.exec()) {
            if (error)
                *error = relative.lastError().text();
            handle.rollback();
            return false;
        }
    }
    QSqlQuery diagnosis(db);
    diagnosis.prepare(QStringLiteral("INSERT INTO RelativesDiagnosis (RelsID, Diagnosis, Notes, "
                                     "Confirmed, AgeDiag, LatCode, MorphCode, SiteCode) VALUES "
                                     "(?, ?, 'Generated', ?, ?, 1, 1, 1)"));
    const QStringList names{QStringLiteral("Ca breast"), QStringLiteral("Ca colon"),
                            QStringLiteral("Ca ovarian"), QStringLiteral("Polyps")};
    // With no relatives there is no id to attach a diagnosis to, so the loop is skipped whatever
    // `diagnoses` says.
    for (int d = 0; d < diagnoses && relatives > 0; ++d) {
        // The draw runs from 0 to relatives - 1, so the id belongs to a row written above. One
        // relative can collect several diagnoses and another none.
        diagnosis.addBindValue(firstID + int(random.bounded(relatives)));
        diagnosis.addBindValue(names[int(random.bounded(names.size()))]);
        diagnosis.addBindValue(random.bounded(2) ? QStringLiteral("Y") : QStringLiteral("N"));
        // Ages run from 20 to 79 and are drawn without regard to the relative's birth year.
        diagnosis.addBindValue(QString::number(20 + random.bounded(60)));
        if (!diagnosis.exec()) {
            if (error)
                *error = diagnosis.lastError().text();
            handle.rollback();
            return false;
        }
    }
    return handle.commit();
}

// Needs an existing folder whose vazera.mdb, if there is one, does not hold these tables yet. The
// path comes back only when opening, tables and rows all succeeded.
QString makeSQLiteDatabase(const QString &folder, QString *error)
{
    const QString file = QDir(folder).filePath(QStringLiteral("vazera.mdb"));
    const QString name = QStringLiteral("vazera-fixture-") + QUuid::createUuid().toString();
    bool made = false;
    {
        // The handle stays inside this block so that it is destroyed before removeDatabase is
        // called; Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        made = db.open() && makeTables(db, error) && fillPatients(db, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return made ? file : QString();
}

// Only puts the text together: the file is neither opened nor checked, and its path stands
// unquoted between "Data Source=" and the next semicolon.
QString jetConnection(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
           + QStringLiteral(";Persist Security Info=False");
}

} // namespace vazerafixture
