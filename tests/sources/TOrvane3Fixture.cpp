/*
 * Builds a throwaway SQLite database in the layout that the source under test reads, and the
 * connection string that names such a file. makeSQLiteFile is the whole path: it opens a
 * connection of its own, has the tables made, then the rows filled, and drops the connection
 * again. The two steps also take an already open database, and then must be called in that order,
 * since the inserts need the tables. Each step hands its list of statements to the shared run
 * function and passes on its result and error text.
 */
#include "TOrvane3Fixture.h"

#include "TRezuzFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace orvane3fixture {

// Plain CREATE TABLE statements, so a database that already has one of these tables makes the call
// fail. No keys or constraints are declared: the database itself accepts repeated ids and links to
// rows that do not exist, and the fixture depends on that freedom for its odd cases.
bool makeTables(const QSqlDatabase &db, QString *error)
{
    // The order of the columns matters as much as their names, because fillClinic inserts without
    // a column list. A column added, removed or moved here needs the same change in each INSERT
    // for that table.
    return run(db,
               {QStringLiteral("CREATE TABLE PEDCORE (PedID INTEGER, UPedID VARCHAR(20), "
                               "PedNo VARCHAR(20), PedName VARCHAR(80), Created DATE, "
                               "Author VARCHAR(40), Comments TEXT, PedSize INTEGER)"),
                QStringLiteral("CREATE TABLE INDCORE (PedID INTEGER, IndID INTEGER, UIndID "
                               "VARCHAR(20), IndGender INTEGER, Age INTEGER, DOB VARCHAR(8), DOD "
                               "VARCHAR(8), NumInd INTEGER, Proband INTEGER, HideInd INTEGER, "
                               "HideInfo INTEGER, Mortality INTEGER, Suicide INTEGER, NoIssue "
                               "INTEGER, NoIssueText VARCHAR(80), AdoptStat INTEGER, Xcoord "
                               "INTEGER, Ycoord INTEGER, SName VARCHAR(40), OName VARCHAR(40), "
                               "FName VARCHAR(40), MName VARCHAR(40), PrntMarID INTEGER, Address "
                               "TEXT, AddInfo TEXT, Comments TEXT)"),
                QStringLiteral("CREATE TABLE MARCORE (PedID INTEGER, MarID INTEGER, UMarID "
                               "VARCHAR(20), Spouse1 INTEGER, Spouse2 INTEGER, NoIssue INTEGER, "
                               "NoIssueText VARCHAR(80), Informal INTEGER, Consang INTEGER, "
                               "MarType INTEGER, Comments TEXT)"),
                QStringLiteral("CREATE TABLE MANIFEST (ManID INTEGER, Name VARCHAR(60), "
                               "Description VARCHAR(120), Colour1 INTEGER)"),
                QStringLiteral("CREATE TABLE INDMANIF (PedID INTEGER, IndID INTEGER, ManID "
                               "INTEGER, Age INTEGER, Comments TEXT)"),
                QStringLiteral("CREATE TABLE ANNOTATION (PedID INTEGER, AnnoteText TEXT)"),
                QStringLiteral("CREATE TABLE UDFCORE (FieldID INTEGER, Name VARCHAR(40), Format "
                               "VARCHAR(4))"),
                QStringLiteral("CREATE TABLE UDFDATA (PedID INTEGER, IndID INTEGER, FieldID "
                               "INTEGER, NumValue VARCHAR(20), TextValue TEXT)")},
               error);
}

// Needs the tables of makeTables, empty: a second call would add every row again, as no key
// forbids it. Links go by number: Carol's PrntMarID 101 leads to marriage 101, whose spouses 11
// and 12 are her parents, while 0 means no parents are recorded. Line breaks and characters
// outside Latin-1 are put together with SQLite's char() and ||, so the statements are tied to that
// engine.
bool fillClinic(const QSqlDatabase &db, QString *error)
{
    // The rows vary on purpose. Birth dates are a full '19400101', a bare year '1974', '1976x101'
    // or NULL; disease 3 is given to nobody. In UDFDATA, fields 1 and 4 fill TextValue and fields
    // 2, 3 and 5 fill NumValue, with NULL in the other column. Carol has rows for fields 1 and 2
    // alone. PedSize agrees with the individuals inserted, 5 and 1, so a new person means changing
    // it too.
    return run(
        db,
        {QStringLiteral("INSERT INTO PEDCORE VALUES (1, 'V3-1', 'N1', 'Ashdown family', "
                        "'2003-04-05', 'Dr Rowe', 'Seen in clinic', 5)"),
         QStringLiteral("INSERT INTO PEDCORE VALUES (2, 'V3-2', 'N2', 'Birch', '2004-01-02', "
                        "'Dr Rowe', NULL, 1)"),
         // Family 1: Arthur (11) and Beryl (12), written with the man as the first spouse;
         // Carol (13), their daughter, the proband; her partner Dennis (14), no children;
         // Edward (15), their son, a consultand. The y axis points up: parents above.
         QStringLiteral("INSERT INTO INDCORE VALUES (1, 11, 'I-11', 2, 80, '19400101', "
                        "'20100315', 1, 0, 0, 0, 2, 0, 0, NULL, 0, 100, 400, 'Ashdown', NULL, "
                        "'Arthur', NULL, 0, '1 High Street' || char(13) || char(10) || "
                        "'Lowtown', NULL, 'Farmer')"),
         QStringLiteral("INSERT INTO INDCORE VALUES (1, 12, 'I-12', 1, 78, '19451203', NULL, 1, "
                        "0, 0, 1, 1, 0, 0, NULL, 0, 300, 400, 'Ashdown', 'Cole', 'Beryl', "
                        "'Cole', 0, NULL, 'Line one' || char(13) || char(10) || 'Line two', "
                        "NULL)"),
         QStringLiteral("INSERT INTO INDCORE VALUES (1, 13, 'I-13', 1, 50, '1974', '00010101', "
                        "1, 1, 0, 0, 1, 0, 0, NULL, 1, 150, 200, 'Dale', NULL, 'Carol', "
                        "'Ashdown', 101, NULL, NULL, NULL)"),
         QStringLiteral("INSERT INTO INDCORE VALUES (1, 14, 'I-14', 2, 52, NULL, NULL, 1, 0, 1, "
                        "0, 1, 0, 1, 'Vasectomy', 0, 250, 200, 'Dale', NULL, 'Dennis', NULL, 0, "
                        "NULL, NULL, NULL)"),
         QStringLiteral("INSERT INTO INDCORE VALUES (1, 15, 'I-15', 2, 48, '1976x101', NULL, 1, "
                        "5, 0, 0, 2, 1, 0, NULL, 0, 350, 200, 'Ashdown', NULL, 'Edward', NULL, "
                        "101, NULL, NULL, NULL)"),
         QStringLiteral("INSERT INTO INDCORE VALUES (2, 21, 'I-21', 1, 30, '19920229', NULL, 1, "
                        "1, 0, 0, 1, 0, 0, NULL, 0, 100, 100, 'Birch', NULL, 'Fay', NULL, 0, "
                        "NULL, NULL, NULL)"),
         QStringLiteral("INSERT INTO MARCORE VALUES (1, 101, 'M-101', 11, 12, 0, NULL, 0, 0, 0, "
                        "'Married 1968')"),
         QStringLiteral("INSERT INTO MARCORE VALUES (1, 102, 'M-102', 13, 14, 1, 'Vasectomy', 1, "
                        "0, 0, NULL)"),
         // A partnership with someone of another family joins nobody.
         QStringLiteral("INSERT INTO MARCORE VALUES (1, 103, 'M-103', 15, 21, 0, NULL, 0, 0, 0, "
                        "NULL)"),
         QStringLiteral("INSERT INTO MANIFEST VALUES (1, 'Breast cancer', 'Carcinoma of the "
                        "breast', 255)"),
         QStringLiteral("INSERT INTO MANIFEST VALUES (2, 'Ovarian cancer', 'Carcinoma of the "
                        "ovary', 65280)"),
         QStringLiteral("INSERT INTO MANIFEST VALUES (3, 'Colon cancer', 'Unused', 16711680)"),
         QStringLiteral("INSERT INTO INDMANIF VALUES (1, 13, 1, 42, NULL)"),
         QStringLiteral("INSERT INTO INDMANIF VALUES (1, 12, 2, 55, NULL)"),
         QStringLiteral("INSERT INTO INDMANIF VALUES (2, 21, 1, 29, NULL)"),
         QStringLiteral("INSERT INTO ANNOTATION VALUES (1, 'Branch {left}' || char(13) || "
                        "char(10) || 'C:\\notes ' || char(8364) || ' ' || char(10003))"),
         QStringLiteral("INSERT INTO UDFCORE VALUES (1, 'Notes', '0')"),
         QStringLiteral("INSERT INTO UDFCORE VALUES (2, 'Weight kg', '1')"),
         QStringLiteral("INSERT INTO UDFCORE VALUES (3, 'Children', '2')"),
         QStringLiteral("INSERT INTO UDFCORE VALUES (4, 'Smoker', '3')"),
         QStringLiteral("INSERT INTO UDFCORE VALUES (5, 'Grade', '4')"),
         // Arthur and Beryl have every field; Carol lacks one; family 2's Fay has IndID 21.
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 11, 1, NULL, 'O''Brien said so')"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 11, 2, '71.5', NULL)"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 11, 3, '2', NULL)"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 11, 4, NULL, 'True')"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 11, 5, 'A', NULL)"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 12, 1, NULL, 'none')"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 12, 2, '60', NULL)"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 12, 3, '3', NULL)"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 12, 4, NULL, '0')"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 12, 5, 'B', NULL)"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 13, 1, NULL, 'partial')"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (1, 13, 2, '55', NULL)"),
         QStringLiteral("INSERT INTO UDFDATA VALUES (2, 21, 1, NULL, 'Fay')")},
        error);
}

// SQLite creates the file if it is missing, but not its folder. After a failure the file may
// remain, with some of the tables or rows in it.
bool makeSQLiteFile(const QString &file, QString *error)
{
    // A fresh name for each call, because addDatabase replaces a connection that already has the
    // same name.
    const QString name = QStringLiteral("orvane3-fixture-") + QUuid::createUuid().toString();
    // Stays false when the file cannot be opened.
    bool made = false;
    {
        // The handle lives in a block of its own so that it is gone before removeDatabase; Qt
        // warns that a connection is still in use if a copy of it remains.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            // The caller may pass null when the text is not wanted.
            if (error)
                *error = db.lastError().text();
        } else {
            // The rows are tried only once all tables exist, so the error text is that of the
            // first step that failed.
            made = makeTables(db, error) && fillClinic(db, error);
            db.close();
        }
    }
    // Reached after a failed open as well, so no call leaves its connection registered.
    QSqlDatabase::removeDatabase(name);
    return made;
}

// Only puts the text together; the file need not exist and nothing is opened. The path goes in as
// given, without quotes, so it must not contain a semicolon, which separates the parts of the
// string.
QString jetConnection(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
           + QStringLiteral(";Persist Security Info=False");
}

} // namespace orvane3fixture
