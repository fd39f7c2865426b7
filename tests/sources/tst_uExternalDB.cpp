/*
 * Tests the load of a family from a clinic's own database into the pedigree database, driven by
 * the queries of a link file. The fixture writes a small SQLite clinic file and a link file,
 * stands in for the find form with a lambda that answers a fixed family number, and calls
 * getPedigree on a TExternalSource. The tests then compare the pedigree in memory, the stored
 * tables and the messages shown. Answers to messages have to be queued before the call that shows
 * them, and a test that loads in a loop first renames or deletes the family stored by the pass
 * before. The last group drives the real find form against the same clinic file, without a
 * TExternalSource.
 */
#include "TEthnicityTakenBack.h"
#include "TSQLiteSource.h"
#include "TStoredRows.h"
#include "database/uDatabaseSchema.h"
#include "database/uLibraryDBSource.h"
#include "foundation/uHistory.h"
#include "foundation/uRezuzDate.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/forms/uFindExternalPedigree.h"
#include "sources/uExternalDB.h"
#include "sources/uIndividualMatch.h"
#include "sources/uSourceChecks.h"

#include <QComboBox>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The link file's queries over the clinic's own tables: Families, People and Diagnoses.
const QByteArray kPedigreesQuery = "extPedigrees\r\n"
                                   "SELECT FamNo AS pedigreeNumber, FamID AS pedigreeDBID,\r\n"
                                   "  FamName AS pedigreeName, Remarks AS Comments\r\n"
                                   "FROM Families\r\n"
                                   "WHERE FamNo = :famID\r\n"
                                   "ORDER BY FamNo;\r\n"
                                   "end\r\n";
// The column names differ in case from the agreed ones.
const QByteArray kIndividualsQuery =
    "EXTINDIVIDUALS\r\n"
    "SELECT PersonID AS INDDBID, Father AS fatherid, Mother AS MotherID, Gender AS sex,\r\n"
    "  Given AS FirstName, Family AS LastName, Spouse1 AS firstSpouse,\r\n"
    "  Spouse2 AS secondSpouse, Born AS DOB, Note AS AddInfo\r\n"
    "FROM People WHERE FamID = :pedID ORDER BY PersonID\r\n"
    "end\r\n";
// RowNo is the position of a diagnosis in the list given to writeClinic, so the rows arrive in the
// order a test wrote them. The colour table test counts on that order.
const QByteArray kDiseaseQuery = "extDiseaseStatus\r\n"
                                 "SELECT PersonID AS indDBID, Disease AS DiseaseName,\r\n"
                                 "  Age AS AgeDiag FROM Diagnoses WHERE FamID = :pedID\r\n"
                                 "ORDER BY RowNo\r\n"
                                 "end\r\n";

// One row of the clinic's People table. The links and the sex are QVariants so that a test can
// give a number, a text or nothing at all; a default QVariant is bound as NULL.
struct TPerson
{
    int id;
    // Parents and spouses are given as PersonIDs, not as positions in the list. After a load the
    // symbols refer to each other by position, so father 1 of kTrio becomes DadID 0.
    QVariant father;
    QVariant mother;
    QVariant sex;
    QString given;
    // The defaults let a braced row stop after the given name, or after the first spouse.
    QVariant spouse1 = {};
    QVariant spouse2 = {};
};

// One row of the clinic's Diagnoses table. The person is a PersonID, and the row number comes from
// the place in the list.
struct TDiagnosis
{
    int person;
    QString disease;
    // Held as a QVariant to allow an age of NULL or a text such as "x", as well as a number.
    QVariant age;
};

// Two parents who name each other as spouse, and their daughter. The ids 1, 2, 3 become the
// positions 0, 1, 2 in the loaded pedigree. Beth's sex is a small "f" on purpose, to show that the
// case of the letter does not matter.
const std::vector<TPerson> kTrio = {
    {1, {}, {}, QStringLiteral("M"), QStringLiteral("Adam"), 2},
    {2, {}, {}, QStringLiteral("f"), QStringLiteral("Beth"), 1},
    {3, 1, 2, QStringLiteral("F"), QStringLiteral("Cara")},
};

// Joins the pedigree database of the base fixture with a clinic database in the same temporary
// directory. A test usually writes the link file, changes the clinic if kTrio does not suit it,
// makes a TExternalSource and calls load().
class ExternalDBTest : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        // The base has to be set up first, as the directory, the module and the source used below
        // come from it. A fatal assertion there only leaves the base's own function, so the
        // failure is asked for before going on.
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        fClinicFile = fDir.filePath(QStringLiteral("clinic.db"));
        // The clinic's connection string is set again for each test, which also undoes the change
        // made by the ODBC test.
        DBConnections().Connections[std::size_t(ExternalDB)].connectionStr = jet(fClinicFile);
        writeClinic(kTrio, {});
        // Makes fSource the TPedigreeDBSource in place for the length of the test. The member is
        // an optional because it can only be built once the base has been set up.
        fDBSourceInPlace.emplace(*fSource);
        // Stands in for the find dialog: it keeps the lines it was given and answers the number in
        // fChosenNumber. An empty fFindLines therefore tells a test that the load stopped before
        // asking for a family.
        fForms.findPedigree = [this](QObject *, const QStringList &lines, TDataConnection &) {
            fFindLines = lines;
            return std::optional<QString>(fChosenNumber);
        };
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the scoped instance ends and the clinic's
        // connection closes while the base's objects have not yet been torn down.
        fDBSourceInPlace.reset();
        fModule->ExternalPedigreeConnection.Close();
        TSQLiteSourceTest::TearDown();
    }

    /** The clinic's database: one family "F-7" (FamID 70) of the people and diagnoses. */
    void writeClinic(const std::vector<TPerson> &people, const std::vector<TDiagnosis> &diagnoses)
    {
        // A load may have left the connection open. Were it kept, the next load could go on
        // reading the removed file instead of the one written here.
        fModule->ExternalPedigreeConnection.Close();
        QFile::remove(fClinicFile);
        {
            // The inner block makes db and the queries on it go out of scope before removeDatabase
            // below. Qt warns, and leaves remaining queries unusable, when a connection is removed
            // while it is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("clinicFixture"));
            db.setDatabaseName(fClinicFile);
            ASSERT_TRUE(db.open());
            exec(QStringLiteral("CREATE TABLE Families (FamNo TEXT, FamID INTEGER, FamName TEXT, "
                                "Remarks TEXT)"),
                 db);
            // Only F-7 is given people. The other two families are there for the find form: their
            // numbers sort on either side of F-7, and the doubled quote stores the number O'Neil,
            // which has a quote inside it.
            exec(QStringLiteral("INSERT INTO Families VALUES ('F-7', 70, 'Seven', 'Seen 2024'), "
                                "('A-1', 10, 'One', NULL), ('O''Neil', 20, 'Twenty', NULL)"),
                 db);
            // Father, Mother and the spouse columns are declared without a type, so SQLite keeps
            // what is bound, be it 2, -1 or the text "none".
            exec(QStringLiteral("CREATE TABLE People (PersonID INTEGER, FamID INTEGER, Father, "
                                "Mother, Gender TEXT, Given TEXT, Family TEXT, Spouse1, Spouse2, "
                                "Born TEXT, Note TEXT)"),
                 db);
            for (const TPerson &p : people) {
                QSqlQuery insert(db);
                // The family, the surname, the birth date and the note are the same for everyone,
                // which is why messages name people as "Adam Stone" and the loaded birth date is 4
                // May 1970.
                insert.prepare(QStringLiteral("INSERT INTO People VALUES (?, 70, ?, ?, ?, ?, "
                                              "'Stone', ?, ?, '1970-05-04', 'from the clinic')"));
                // The values are bound by position, so this list has to keep the order of the
                // question marks: id, father, mother, sex, given name and the two spouses.
                for (const QVariant &value : {QVariant(p.id),
                                              p.father,
                                              p.mother,
                                              p.sex,
                                              QVariant(p.given),
                                              p.spouse1,
                                              p.spouse2})
                    insert.addBindValue(value);
                ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
            }
            exec(QStringLiteral("CREATE TABLE Diagnoses (RowNo INTEGER, PersonID INTEGER, "
                                "FamID INTEGER, Disease TEXT, Age)"),
                 db);
            // Rows are numbered from 1: the first diagnosis of the list gets RowNo 1, the 33rd
            // gets 33.
            int row = 0;
            for (const TDiagnosis &d : diagnoses) {
                QSqlQuery insert(db);
                insert.prepare(QStringLiteral("INSERT INTO Diagnoses VALUES (?, ?, 70, ?, ?)"));
                // A braced list is evaluated from left to right, and row is raised once for each
                // diagnosis. The age is bound as it is, so a default QVariant is stored as NULL.
                for (const QVariant &value :
                     {QVariant(++row), QVariant(d.person), QVariant(d.disease), d.age})
                    insert.addBindValue(value);
                ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
            }
        }
        // Frees the connection name, so that writeClinic can be called several times within one
        // test.
        QSqlDatabase::removeDatabase(QStringLiteral("clinicFixture"));
    }

    // Writes the bytes without any conversion, which lets a test choose the encoding and the line
    // ends, and points the settings at the file. The path is the same for each call, so a later
    // call replaces the earlier link file.
    QString writeLinkFile(const QByteArray &bytes)
    {
        const QString file = fDir.filePath(QStringLiteral("clinic.sql"));
        writeFile(file, bytes);
        fSettings.setExtDBQueryFileName(file);
        return file;
    }
    // The first line is the name of the database; the named queries follow, each closed by its own
    // "end" line.
    static QByteArray fullLinkFile()
    {
        return "Clinic Records\r\n" + kPedigreesQuery + kIndividualsQuery + kDiseaseQuery;
    }

    /** Loads "F-7" through the find form; answers queued for the messages expected. */
    int load(TExternalSource &source, const TCheckDBPedigree &check = {})
    {
        // The load fills the fixture's own pedigree. It is not emptied here, so a test that loads
        // several families calls FreeObjects before each load.
        TPedigree &pedigree = *fPedigree;
        QString info;
        bool boxSet = false;
        // The code 577 goes through the find form for the family's number, so info starts out
        // empty. The default check is an empty function; only the test of a second load passes a
        // real one.
        return source.getPedigree(577, pedigree, info, check, boxSet, false);
    }
    // Counts the whole table, whatever other families it holds, so tests compare it with a count
    // taken before the load.
    int storedCount(const QString &table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    QVariant storedIndividual(const QString &column, const QString &externalID)
    {
        // Looks a person up by the clinic's PersonID, kept in OtherDatabaseID, within the stored
        // family F-7. The column is put into the statement as it is; it carries the prefix "i." so
        // that it cannot be confused with a column of Pedigrees.
        return scalar(QStringLiteral("SELECT ") + column
                      + QStringLiteral(" FROM Individuals i JOIN Pedigrees p ON p.PedigreeID = "
                                       "i.PedigreeID WHERE p.UserPedigreeID = 'F-7' AND "
                                       "i.OtherDatabaseID = '")
                      + externalID + QLatin1Char('\''));
    }

    QString fClinicFile;
    QString fChosenNumber = QStringLiteral("F-7");
    QStringList fFindLines;
    TExternalSourceForms fForms;
    std::optional<TScopedInstance<TPedigreeDBSource>> fDBSourceInPlace;
    TTemporaryPedigree fPedigree;
};

// ---- the link file ----

TEST(ExternalLinkFile, namedQueriesRunToTheirEndLineAndNamesIgnoreCase)
{
    // The first line holds the name of a query but is the database's name, so the search has to
    // begin after it. If it did not, the answer would begin with the line EXTPEDIGREES.
    const QStringList lines = {QStringLiteral("extPedigrees"), // the database's name
                               QStringLiteral("EXTPEDIGREES"),
                               QStringLiteral("SELECT 1"),
                               QStringLiteral("End"),
                               QStringLiteral("FROM x"),
                               QStringLiteral("end"),
                               QStringLiteral("extIndividuals"),
                               QStringLiteral("SELECT 2")};
    // Names are compared without regard to case, the closing line is not: "End" stays part of the
    // query and only "end" closes it. A query may therefore have an "End" of its own, as in a CASE
    // expression written that way.
    EXPECT_EQ(
        linkfile::namedQuery(lines, QStringLiteral("extPedigrees")),
        QStringList({QStringLiteral("SELECT 1"), QStringLiteral("End"), QStringLiteral("FROM x")}));
    // The last query runs to the end of the file.
    EXPECT_EQ(linkfile::namedQuery(lines, QStringLiteral("extindividuals")),
              QStringList{QStringLiteral("SELECT 2")});
    // A query that is not there gives no value at all, which is not the same as a query without
    // lines.
    EXPECT_FALSE(linkfile::namedQuery(lines, QStringLiteral("extDiseaseStatus")));
    // The lines are joined with line breaks, not with spaces, so that a "--" comment in one line
    // does not swallow the next.
    EXPECT_EQ(linkfile::namedQueryText(lines, QStringLiteral("extPedigrees")),
              QStringLiteral("SELECT 1\nEnd\nFROM x"));
}

// One row into an individual whose sex and birth date are known already: a column the query
// does not have, or a value that says nothing, leaves them as they are.
TEST(ExternalRow, sexAndDatesChangeOnlyWhenTheRowSaysSo)
{
    // The columns of one row and what is expected of an individual who was female and born on 1
    // January 1950 before the row was read.
    struct Case
    {
        const char *name;
        std::vector<std::pair<const char *, QVariant>> columns; // IndDBID is always there
        eSexes sex;
        bool birthDateKept;
    };
    // The column names are matched in any case: Sex, SEX and sex. An unknown letter, an empty text
    // and a null keep the female set beforehand, while a row without a sex column gives
    // sexUnknown. The birth date is kept both when its column is missing and when it is null.
    const Case cases[] = {
        {"f", {{"Sex", QStringLiteral("f")}}, female, true},
        {"m", {{"SEX", QStringLiteral("male")}}, male, true},
        {"a", {{"sex", QStringLiteral("a")}}, sexAmbiguous, true},
        {"u", {{"Sex", QStringLiteral("U")}}, sexUnknown, true},
        {"other letter", {{"Sex", QStringLiteral("X")}}, female, true},
        {"empty", {{"Sex", QString()}}, female, true},
        {"null", {{"Sex", QVariant(QMetaType(QMetaType::QString))}}, female, true},
        {"no sex column", {}, sexUnknown, true},
        {"null birth date",
         {{"Sex", QStringLiteral("F")}, {"DOB", QVariant(QMetaType(QMetaType::QString))}},
         female,
         true},
        {"a birth date",
         {{"Sex", QStringLiteral("F")}, {"dob", QStringLiteral("1980-02-03")}},
         female,
         false},
    };
    QObject owner;
    // getSymbolValues only turns a given row into an individual, so the source needs neither a
    // data module nor forms here.
    TExternalSource source(&owner, nullptr, {});
    TPedigree pedigree;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSqlRecord row;
        row.append(QSqlField(QStringLiteral("IndDBID"), QMetaType(QMetaType::Int)));
        // The number 12 is compared below as the text "12", because external ids are kept as
        // strings.
        row.setValue(0, 12);
        for (const auto &[name, value] : c.columns) {
            row.append(QSqlField(QLatin1String(name), QMetaType(QMetaType::QString)));
            // The value goes into the field just appended, which is the last one. Each value is
            // put into a text field, the birth date too, so "1980-02-03" has to be read from its
            // text.
            row.setValue(row.count() - 1, value);
        }
        TSymbol ind;
        ind.setSex(female);
        auto born = std::make_unique<TRezuzDate>();
        born->setAsDateTime(QDate(1950, 1, 1));
        // Taken before the date is handed over, since born is empty after the move. A date left
        // alone gives back the very same double, so comparing with == is enough.
        const double before = born->AsDateTime();
        ind.setDOB(std::move(born));
        source.getSymbolValues(row, ind, pedigree);
        EXPECT_EQ(ind.sex(), c.sex);
        EXPECT_EQ(ind.getDBID(ExternalDB), QStringLiteral("12"));
        EXPECT_EQ(ind.DOB().AsDateTime() == before, c.birthDateKept);
        EXPECT_FALSE(ind.DOD().AsDateTime() < 0); // no column: no date
        // No parent columns: none.
        EXPECT_EQ(ind.DadID(), -1);
        EXPECT_EQ(ind.MumID(), -1);
    }
}

// The order of the attempts matters: a byte order mark decides first, then valid UTF-8, and
// Windows-1252 takes what is left.
TEST_F(ExternalDBTest, theLinkFileIsDecodedByItsMarkElseAsUtf8ElseAsWindows1252)
{
    struct Case
    {
        const char *name;
        QByteArray firstLine;
        QString expected;
    };
    // The literals are split before the last "e" because a hex escape takes in all hex digits that
    // follow it: "\x9Fe" would be read as one number. F6 DF is not valid UTF-8, so that case falls
    // through to Windows-1252, where 80 is the euro sign; in Latin-1 it would be a control
    // character. The UTF-16 text needs its length of 10 given, since its zero bytes would
    // otherwise end it after the "K".
    const Case cases[] = {
        {"utf8 with mark",
         "\xEF\xBB\xBF"
         "Klinik Gr\xC3\xB6\xC3\x9F"
         "e\r\n",
         QStringLiteral("Klinik Größe")},
        {"utf8 without mark",
         "Klinik Gr\xC3\xB6\xC3\x9F"
         "e\n",
         QStringLiteral("Klinik Größe")},
        {"windows-1252",
         "Klinik Gr\xF6\xDF"
         "e \x80\r\n",
         QStringLiteral("Klinik Größe €")},
        {"utf16 with mark", QByteArray("\xFF\xFEK\0l\0\r\0\n\0", 10), QStringLiteral("Kl")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The line ends differ as well, CR LF and a single LF, and neither may be left in the
        // name.
        writeLinkFile(c.firstLine);
        TExternalSource source(&fOwner, fModule.get(), fForms);
        EXPECT_EQ(source.DBName(), c.expected);
    }
}

// A missing or empty link file is told about once, at the first read of the name; a load then
// finds no connection and reads nothing.
TEST_F(ExternalDBTest, aMissingOrEmptyLinkFileIsToldOnceAndEveryLoadAnswersMinusTwo)
{
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        ui().reset();
        // The file is written in both passes because writeLinkFile also sets the path in the
        // settings; the first pass then removes it. Both passes get the same message, so an empty
        // file is treated as a missing one.
        const QString file = writeLinkFile(QByteArray());
        if (!exists)
            QFile::remove(file);
        TExternalSource source(&fOwner, fModule.get(), fForms);
        // One answer is queued for two reads of the name: the second read must not ask again.
        ui().answerMessage(mrOk);
        EXPECT_TRUE(source.DBName().isEmpty());
        EXPECT_TRUE(source.DBName().isEmpty());
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("External databases"));
        EXPECT_EQ(ui().messages[0].instruction,
                  QStringLiteral("The link file (") + file + QStringLiteral(") does not exist."));

        // The failed connection is told about once too: two loads add a single message, which
        // brings the total to two.
        ui().answerMessage(mrOk);
        EXPECT_EQ(load(source), -2);
        EXPECT_EQ(load(source), -2);
        ASSERT_EQ(ui().messages.size(), 2u);
        EXPECT_EQ(ui().messages[1].instruction,
                  QStringLiteral("Unable to open External data source."));
        EXPECT_TRUE(fFindLines.isEmpty());
    }
}

// Every load stores what it reads: a user who may only read is refused before the find form,
// and the code that names no family loads nothing.
TEST_F(ExternalDBTest, readersAndTheCodeWithoutAFamilyAreRefusedBeforeAnyDialog)
{
    // A way to be refused: who is logged on, which input code is used, and the result and message
    // expected.
    struct Case
    {
        const char *name;
        bool readOnly;
        int code;
        int result;
        QString instruction;
    };
    // The two refusals have results of their own: -2 for the missing right to write, -1 for a code
    // that leads to no family.
    const Case cases[] = {
        {"a user who may only read", true, 577, -2, sources::kReadOnlyUser},
        {"code 561", false, 561, -1, QStringLiteral("Input type 561 names no family to load.")},
    };
    // The link file is complete and the clinic readable, so nothing but the right or the code can
    // stop the load.
    writeLinkFile(fullLinkFile());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnly)
            logOnReadOnly();
        ui().reset();
        ui().answerMessage(mrOk);
        TExternalSource source(&fOwner, fModule.get(), fForms);
        QString info;
        bool boxSet = false;
        EXPECT_EQ(source.getPedigree(c.code, *fPedigree, info, {}, boxSet, false), c.result);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].instruction, c.instruction);
        // No lines reached the find form and the pedigree has no symbols, so the refusal came
        // before anything was asked or read.
        EXPECT_TRUE(fFindLines.isEmpty());
        EXPECT_EQ(fPedigree->numSymbols(), 0);
        // The right to write is given back after each case. Otherwise the second case would run as
        // a reader and could be refused for that instead of for its code.
        logOn(TUserDetails::kEditor);
    }
}

// Follows one family the whole way: from the clinic's rows to the pedigree in memory and from
// there to the stored tables.
TEST_F(ExternalDBTest, aFamilyIsReadStoredAndItsSpousesWithAChildNeedNoPartnership)
{
    writeLinkFile(fullLinkFile());
    // Replaces the clinic from SetUp, which had no diagnoses. Adam's has no age, to see that it is
    // stored all the same.
    writeClinic(
        kTrio,
        {{3, QStringLiteral("Breast cancer"), 41}, {1, QStringLiteral("Colon"), QVariant()}});
    TExternalSource source(&fOwner, fModule.get(), fForms);
    const int pedigreesBefore = storedCount(QStringLiteral("Pedigrees"));
    ui().answerMessage(mrOk); // the new individuals
    ASSERT_EQ(load(source), 0);

    // The find form was given the link file's lines.
    EXPECT_EQ(fFindLines.first(), QStringLiteral("Clinic Records"));
    TPedigree &pedigree = *fPedigree;
    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("F-7"));
    // The two numbers have different uses: F-7 is the number the user finds the family by, while
    // 70 is the clinic's own key, the one that People and Diagnoses are selected by.
    EXPECT_EQ(pedigree.ExtPedigreeNumber(), QStringLiteral("70"));
    EXPECT_EQ(pedigree.name(), QStringLiteral("Seven"));
    EXPECT_EQ(pedigree.OtherDBType(), ExternalDB);
    ASSERT_EQ(pedigree.numSymbols(), 3);
    const TSymbol &cara = *pedigree.getSymbol(2);
    EXPECT_EQ(cara.FirstName(), QStringLiteral("Cara"));
    EXPECT_EQ(cara.sex(), female);
    // Parents are positions in the pedigree: the clinic's father 1 is Adam at position 0 and
    // mother 2 is Beth at position 1.
    EXPECT_EQ(cara.DadID(), 0);
    EXPECT_EQ(cara.MumID(), 1);
    EXPECT_EQ(cara.comment(), QStringList{QStringLiteral("from the clinic")});
    EXPECT_EQ(cara.DOB().AsDateTime(), qDateToDateTime(QDate(1970, 5, 4)));
    EXPECT_EQ(pedigree.getSymbol(1)->sex(), female); // "f"
    ASSERT_EQ(cara.numManifestations(), 1);
    EXPECT_EQ(cara.getManifestation(0)->ManifestationStatus().getAgeDiagnosed(1), 41);
    EXPECT_EQ(pedigree.numNewInds, 3);
    EXPECT_EQ(ui().messages.back().instruction,
              QStringLiteral("3 new individuals have been added."));
    // Adam and Beth name each other and have Cara: no partnership without issue.
    EXPECT_EQ(pedigree.noIssueRelationshipList.Count(), 0);

    // Exactly one family was added, whatever the database held before.
    EXPECT_EQ(storedCount(QStringLiteral("Pedigrees")), pedigreesBefore + 1);
    EXPECT_EQ(storedIndividual(QStringLiteral("i.Forenames"), QStringLiteral("3")),
              QVariant(QStringLiteral("Cara")));
    // Counted through the individuals of this pedigree alone: one diagnosis of Cara and one of
    // Adam, so the missing age did not cost him his row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IndividualManifestations m JOIN "
                                    "Individuals i ON i.InternalIndividualID = "
                                    "m.InternalIndividualID WHERE i.PedigreeID = ")
                     + QString::number(pedigree.DBPedigreeID()))
                  .toInt(),
              2);
}

// The ethnicity the user lets be added as the individuals are read goes with a store that fails
// at any step: every table is as it was and the list does not offer it.
TEST_F(ExternalDBTest, aStoreThatFailsTakesBackTheEthnicityAddedAsTheIndividualsWereRead)
{
    QByteArray link = fullLinkFile();
    // Adds a fixed text as an Ethnicity column to the people query, so that each person read has
    // it. The text searched for has to match kIndividualsQuery to the letter, including the line
    // end; otherwise nothing is replaced and no ethnicity would be read.
    link.replace("Note AS AddInfo\r\n", "Note AS AddInfo, 'Cornish' AS Ethnicity\r\n");
    writeLinkFile(link);
    writeClinic(kTrio, {{3, QStringLiteral("Breast cancer"), 41}});
    TExternalSource source(&fOwner, fModule.get(), fForms);
    // The helper is given the tables concerned and calls the lambda for each refused store. The
    // load must then answer something other than 0.
    expectEthnicityTakenBackAfterRefusedStores(pedigreeDB(),
                                               *fModule,
                                               QStringLiteral("Cornish"),
                                               QStringLiteral("C1"),
                                               {"Individuals", "IndividualManifestations"},
                                               [&] { EXPECT_NE(load(source), 0); });
}

// The progress form follows the load only when a window runs it.
TEST_F(ExternalDBTest, progressIsShownOnlyWhenAWindowRunsTheLoad)
{
    // Keeps the labels in the order they come and ignores the percentages, so the test depends on
    // the steps and not on how finely they are counted.
    class TRecorder final : public ILoadProgress
    {
    public:
        void setLabel(const QString &text) override { labels << text; }
        void setPercent(int) override {}
        QStringList labels;
    };
    writeLinkFile(fullLinkFile());
    for (const bool withoutWindow : {false, true}) {
        SCOPED_TRACE(withoutWindow);
        TRecorder recorder;
        // The former receiver is kept and put back below, before recorder goes out of scope at the
        // end of the pass. The pointer would otherwise outlive the object.
        ILoadProgress *former = setLoadProgress(&recorder);
        const bool formerWithout = loadingWithoutWindow();
        setLoadingWithoutWindow(withoutWindow);
        // Removes the family stored by the pass before, so that both passes load it as new and
        // show the one message that is answered below.
        exec(QStringLiteral("DELETE FROM Pedigrees WHERE UserPedigreeID = 'F-7'"));
        TExternalSource source(&fOwner, fModule.get(), fForms);
        ui().reset();
        ui().answerMessage(mrOk);
        fPedigree->FreeObjects();
        EXPECT_EQ(load(source), 0);
        // Both settings are put back before anything is checked, so a failed expectation does not
        // carry them into other tests.
        setLoadingWithoutWindow(formerWithout);
        setLoadProgress(former);
        // With a window the four steps are named in the order the load takes them; without one the
        // recorder is not called with any label.
        EXPECT_EQ(recorder.labels,
                  withoutWindow ? QStringList()
                                : QStringList({QStringLiteral("Connection"),
                                               QStringLiteral("Pedigree"),
                                               QStringLiteral("Individuals"),
                                               QStringLiteral("Individual diseases")}));
    }
}

// Spouse pairs become partnerships without issue unless named twice or parents of a child.
TEST_F(ExternalDBTest, spousePairsBecomePartnershipsWithoutIssue)
{
    struct Case
    {
        const char *name;
        std::vector<TPerson> people;
        // Given as first names, the woman first, because partner1 is expected to be the woman and
        // partner2 the man.
        std::vector<std::pair<QString, QString>> partnerships; // woman, man
    };
    // A pair that names each other counts once. With two wives each gets a partnership, but a
    // child takes its own parents off the list: Eli has father 1 and mother 4, so Dora goes and
    // Beth stays. The sex "X" leaves Adam without a known sex, yet he is put down as the man
    // because Beth is the woman. A spouse of 99, "none" or -1 matches nobody in the family and
    // gives no partnership.
    const Case cases[] = {
        {"each names the other",
         {{1, {}, {}, QStringLiteral("M"), QStringLiteral("Adam"), 2},
          {2, {}, {}, QStringLiteral("F"), QStringLiteral("Beth"), 1}},
         {{QStringLiteral("Beth"), QStringLiteral("Adam")}}},
        {"a common child",
         {{1, {}, {}, QStringLiteral("M"), QStringLiteral("Adam"), 2},
          {2, {}, {}, QStringLiteral("F"), QStringLiteral("Beth"), 1},
          {3, 1, 2, QStringLiteral("F"), QStringLiteral("Cara")}},
         {}},
        {"two wives",
         {{1, {}, {}, QStringLiteral("M"), QStringLiteral("Adam"), 2, 4},
          {2, {}, {}, QStringLiteral("F"), QStringLiteral("Beth")},
          {4, {}, {}, QStringLiteral("F"), QStringLiteral("Dora")}},
         {{QStringLiteral("Beth"), QStringLiteral("Adam")},
          {QStringLiteral("Dora"), QStringLiteral("Adam")}}},
        {"a child of one wife",
         {{1, {}, {}, QStringLiteral("M"), QStringLiteral("Adam"), 2, 4},
          {2, {}, {}, QStringLiteral("F"), QStringLiteral("Beth")},
          {4, {}, {}, QStringLiteral("F"), QStringLiteral("Dora")},
          {5, 1, 4, QStringLiteral("M"), QStringLiteral("Eli")}},
         {{QStringLiteral("Beth"), QStringLiteral("Adam")}}},
        {"a wife named by a woman", // the other partner is the man
         {{2, {}, {}, QStringLiteral("F"), QStringLiteral("Beth"), 1},
          {1, {}, {}, QStringLiteral("X"), QStringLiteral("Adam")}},
         {{QStringLiteral("Beth"), QStringLiteral("Adam")}}},
        {"a spouse outside the family",
         {{1, {}, {}, QStringLiteral("M"), QStringLiteral("Adam"), 99}},
         {}},
        {"no spouse, zero and text",
         {{1, {}, {}, QStringLiteral("M"), QStringLiteral("Adam"), QStringLiteral("none"), -1}},
         {}},
    };
    writeLinkFile(fullLinkFile());
    // Counts the renamed families. The first pass finds no F-7 to rename, the second turns the one
    // just stored into old-2, and so on, so each case is loaded as a new family and not as a
    // change to the last one.
    int family = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeClinic(c.people, {});
        fChosenNumber = QStringLiteral("F-7");
        // Each family under a number of its own.
        exec(QStringLiteral("UPDATE Pedigrees SET UserPedigreeID = 'old-%1' WHERE "
                            "UserPedigreeID = 'F-7'")
                 .arg(++family));
        TExternalSource source(&fOwner, fModule.get(), fForms);
        ui().reset();
        ui().answerMessage(mrOk);
        fPedigree->FreeObjects();
        // Emptied along with the symbols, so that only partnerships made by this load can be
        // found.
        fPedigree->noIssueRelationshipList.clear();
        ASSERT_EQ(load(source), 0);
        std::vector<std::pair<QString, QString>> found;
        const TNoIssueRelationshipList &list = fPedigree->noIssueRelationshipList;
        for (int i = 0; i < list.Count(); ++i) {
            // A partnership holds positions in the pedigree, which are turned into names here to
            // compare with the case. The order counts as well: Adam's first spouse comes before
            // his second.
            const TNoIssueRelationship &r = *list.getRelationship(i);
            found.emplace_back(fPedigree->getSymbol(r.partner1())->FirstName(),
                               fPedigree->getSymbol(r.partner2())->FirstName());
        }
        EXPECT_EQ(found, c.partnerships);
    }
}

// Clinic families the pedigree database should not keep as they stand: the check before storing
// mends them and names the individuals in one message, and the family read back from the
// pedigree database is the family mended.
TEST_F(ExternalDBTest, hostileFamiliesAreMendedBeforeTheyAreStored)
{
    const QString longName(5000, QLatin1Char('g'));
    // A family that needs mending, the headline of the message expected, the people or texts it
    // should name, and any diagnoses.
    struct Case
    {
        const char *name;
        std::vector<TPerson> people;
        QString says;
        QString content; // empty: not compared
        std::vector<TDiagnosis> diagnoses = {};
    };
    // Where two mothers are each other's child, cutting one link is enough to end the circle: the
    // message names only Bea's link to Ann, and Ann keeps Bea as her mother. The long given name
    // is checked by its length below and not by the content of the message.
    const Case cases[] = {
        {"own father",
         {{1, 1, {}, QStringLiteral("M"), QStringLiteral("Adam")}},
         QStringLiteral("Parent links were cut because they made an individual their own "
                        "ancestor."),
         QStringLiteral("1 (Adam Stone): father 1 (Adam Stone)")},
        {"mothers of each other",
         {{1, {}, 2, QStringLiteral("F"), QStringLiteral("Ann")},
          {2, {}, 1, QStringLiteral("F"), QStringLiteral("Bea")}},
         QStringLiteral("Parent links were cut because they made an individual their own "
                        "ancestor."),
         QStringLiteral("2 (Bea Stone): mother 1 (Ann Stone)")},
        {"a given name longer than its column",
         {{1, {}, {}, QStringLiteral("M"), longName}},
         QStringLiteral("Some texts were longer than the pedigree database keeps and were cut."),
         QString()},
        // The key cuts the name as the diagnosis is added, after the family's check.
        {"a disease name longer than the key keeps",
         {{1, {}, {}, QStringLiteral("F"), QStringLiteral("Ann")}},
         QStringLiteral("Some texts were longer than the pedigree database keeps and were cut."),
         QStringLiteral("The disease key: disease name (to 72 characters)"),
         {{1, QString(500, QLatin1Char('D')), 40}}},
    };
    // Reduces a pedigree to one line per person with the external id, the first name and the
    // positions of mother and father, where -1 means no parent. Two pedigrees agree when these
    // lists are equal, so the order of the people counts too.
    const auto fields = [](const TPedigree &pedigree) {
        QStringList lines;
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TSymbol &s = *pedigree.getSymbol(i);
            lines << QStringLiteral("%1|%2|%3|%4")
                         .arg(s.getDBID(ExternalDB), s.FirstName())
                         .arg(s.MumID())
                         .arg(s.DadID());
        }
        return lines;
    };
    const int width =
        keptTextWidth(pedigreeDB(), QStringLiteral("Individuals"), QStringLiteral("Forenames"));
    // The length check in the loop needs a real column width. With 0 or a negative one it would
    // say nothing about whether the name was cut correctly.
    ASSERT_GT(width, 0);
    writeLinkFile(fullLinkFile());
    int family = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeClinic(c.people, c.diagnoses);
        // Each family under a number of its own.
        exec(QStringLiteral("UPDATE Pedigrees SET UserPedigreeID = 'hostile-%1' WHERE "
                            "UserPedigreeID = 'F-7'")
                 .arg(++family));
        TExternalSource source(&fOwner, fModule.get(), fForms);
        ui().reset();
        // The answers are used in the order of the messages: first the findings of the check, then
        // the count of new individuals. This also shows that the mending comes before the family
        // is reported as added.
        ui().answerMessage(mrOk); // the check's findings
        ui().answerMessage(mrOk); // the new individuals
        fPedigree->FreeObjects();
        ASSERT_EQ(load(source), 0);
        ASSERT_EQ(ui().messages.size(), 2u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Reading external pedigree"));
        EXPECT_EQ(ui().messages[0].instruction, c.says);
        if (!c.content.isEmpty()) {
            EXPECT_EQ(ui().messages[0].content, c.content);
        }
        // Holds for each case, but only the name of 5000 letters puts it to the test.
        EXPECT_LE(fPedigree->getSymbol(0)->FirstName().size(), width);

        // The lock on the loaded family is cleared before the family is read again through the
        // pedigree database's own source, and the lock of that second read is cleared after it.
        fSource->clearPedigreeLock(fPedigree->DBPedigreeID());
        TTemporaryPedigree stored;
        stored->setPedigreeNumber(QStringLiteral("F-7"));
        QString info = QStringLiteral("F-7");
        bool boxSet = false;
        // The code 601 reads a stored family by the number in info, so this is what the database
        // kept and not what is still in memory.
        ASSERT_EQ(fSource->getPedigree(601, *stored, info, {}, boxSet, false), 0);
        fSource->clearPedigreeLock(stored->DBPedigreeID());
        EXPECT_EQ(fields(*stored), fields(*fPedigree));
    }
}

// Columns the query leaves out are left alone; a required one missing ends the load with the
// step it failed in, and nothing of the family stays stored.
TEST_F(ExternalDBTest, columnsMissingFromTheQueries)
{
    // An individuals query, the result of the load and, where it succeeds, the state of the first
    // person. The sex and the birth date are not looked at for a load that fails.
    struct Case
    {
        const char *name;
        QByteArray individuals;
        int result;
        eSexes sex; // of the first individual
        bool hasBirthDate;
    };
    // A column left out and a column without a value come to the same here, as a person just made
    // has no known sex and no birth date. The third query runs but gives the id under another
    // name, the fourth cannot run at all; both end with -2 in the same step.
    const Case cases[] = {
        {"no sex and no birth date",
         "extIndividuals\nSELECT PersonID AS IndDBID FROM People WHERE FamID = :pedID\nend\n",
         0,
         sexUnknown,
         false},
        {"sex empty", // the sex stays as made
         "extIndividuals\nSELECT PersonID AS IndDBID, '' AS Sex, NULL AS DOB FROM People\n"
         "WHERE FamID = :pedID\nend\n",
         0,
         sexUnknown,
         false},
        {"no IndDBID",
         "extIndividuals\nSELECT PersonID AS Ident FROM People WHERE FamID = :pedID\nend\n",
         -2,
         sexUnknown,
         false},
        {"a query that fails",
         "extIndividuals\nSELECT PersonID AS IndDBID FROM Nobody WHERE FamID = :pedID\nend\n",
         -2,
         sexUnknown,
         false},
    };
    int family = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The diagnosis query is left out of each of these link files, so the individuals query is
        // the only one that differs between the cases.
        writeLinkFile("Clinic\n" + kPedigreesQuery + c.individuals);
        exec(QStringLiteral("UPDATE Pedigrees SET UserPedigreeID = 'old-%1' WHERE "
                            "UserPedigreeID = 'F-7'")
                 .arg(++family));
        // Counted after the rename and before the load, so any difference afterwards is the work
        // of this load.
        const int pedigrees = storedCount(QStringLiteral("Pedigrees"));
        const int individuals = storedCount(QStringLiteral("Individuals"));
        TExternalSource source(&fOwner, fModule.get(), fForms);
        ui().reset();
        // A load that succeeds reports the three new individuals, one that fails reports the
        // error. There is one message either way, but it is answered differently.
        ui().answerMessage(c.result == 0 ? mrOk : mrCancel);
        fPedigree->FreeObjects();
        ASSERT_EQ(load(source), c.result);
        if (c.result == 0) {
            ASSERT_EQ(fPedigree->numSymbols(), 3);
            EXPECT_EQ(fPedigree->getSymbol(0)->sex(), c.sex);
            EXPECT_EQ(fPedigree->getSymbol(0)->DOB().isNull(), !c.hasBirthDate);
            EXPECT_EQ(storedCount(QStringLiteral("Individuals")), individuals + 3);
        } else {
            ASSERT_EQ(ui().messages.size(), 1u);
            EXPECT_TRUE(
                ui().messages[0].instruction.startsWith(QStringLiteral("External read failed: ")));
            EXPECT_EQ(ui().messages[0].content, QStringLiteral("Opening Individuals table"));
            // The family's row went with the rest of the load.
            EXPECT_EQ(storedCount(QStringLiteral("Pedigrees")), pedigrees);
            EXPECT_EQ(storedCount(QStringLiteral("Individuals")), individuals);
            // The id of the row that was taken back must not stay in the pedigree, or a later
            // store would refer to a family that does not exist.
            EXPECT_EQ(fPedigree->DBPedigreeID(), -1);
        }
    }
}

// A link file without the diagnosis query loads the family without diagnoses; a "--" comment
// ends at its own line, so the lines after it still count.
TEST_F(ExternalDBTest, aLinkFileWithCommentsAndWithoutTheDiagnosisQuery)
{
    // The first comment line also has an apostrophe in it. It must not count as the start of a
    // text, since :pedID further down would then lie inside that text and not be bound.
    writeLinkFile("Clinic\n" + kPedigreesQuery
                  + "extIndividuals\n"
                    "-- the clinic's people, one row each\n"
                    "SELECT PersonID AS IndDBID, Given AS FirstName -- as registered\n"
                    "FROM People\n"
                    "WHERE FamID = :pedID\n"
                    "end\n");
    // Cara does have a diagnosis in the clinic, so finding none below comes from the missing query
    // and not from an empty table.
    writeClinic(kTrio, {{3, QStringLiteral("Breast cancer"), 41}});
    TExternalSource source(&fOwner, fModule.get(), fForms);
    ui().answerMessage(mrOk);
    ASSERT_EQ(load(source), 0);
    ASSERT_EQ(fPedigree->numSymbols(), 3);
    EXPECT_EQ(fPedigree->getSymbol(2)->FirstName(), QStringLiteral("Cara"));
    EXPECT_EQ(fPedigree->getSymbol(2)->numManifestations(), 0);
}

// Rows past the 32 colours of the table take them again from the first, instead of failing.
TEST_F(ExternalDBTest, diagnosisRowsPastTheColourTableTakeItsEntriesAgain)
{
    writeLinkFile(fullLinkFile());
    std::vector<TDiagnosis> diagnoses;
    // The people take turns by 1 + n % 3: disease 1 goes to person 2, disease 2 to person 3, and
    // disease 33 to person 1, who is Adam. The age "x" is a text, to see that it is read as no
    // age.
    for (int n = 1; n <= 34; ++n)
        diagnoses.push_back({1 + n % 3, QStringLiteral("Disease %1").arg(n), QStringLiteral("x")});
    writeClinic(kTrio, diagnoses);
    TExternalSource source(&fOwner, fModule.get(), fForms);
    ui().answerMessage(mrOk);
    ASSERT_EQ(load(source), 0);
    const auto &colours = defaultColourTable();
    QString first = QStringLiteral("Disease 1");
    QString thirtyThird = QStringLiteral("Disease 33");
    const int a = Manifestations().findByName(first, 0, 0, false, -1, QString());
    const int b = Manifestations().findByName(thirtyThird, 0, 0, false, -1, QString());
    // Both names have to be known before their entries are used; a negative answer means that the
    // name was not found.
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Disease 33 is the 33rd row, at index 32 counted from 0. With 32 colours it starts again at
    // index 0 and takes the first colour.
    EXPECT_EQ(Manifestations().getManifestation(b)->colour(), colours[0]);
    // An age that is no number is none.
    const TSymbol &adam = *fPedigree->getSymbol(0);
    // Gives the place of the disease among Adam's own diagnoses, which is a different number from
    // its place b in the common list.
    const int at = adam.hasManifestation(b);
    ASSERT_GE(at, 0);
    EXPECT_EQ(adam.getManifestation(at)->ManifestationStatus().getAgeDiagnosed(1), -1);
}

// Loads the family, adds a relative by hand, changes the clinic and loads again. The second load
// has to find the stored people by their external id, let the user match the one without an id,
// and add only those who are really new.
TEST_F(ExternalDBTest, loadingAgainUpdatesTheStoredFamilyMatchingARelativeTypedByHand)
{
    writeLinkFile(fullLinkFile());
    TExternalSource first(&fOwner, fModule.get(), fForms);
    ui().answerMessage(mrOk);
    ASSERT_EQ(load(first), 0);
    // Kept to show after the second load that the same stored family was updated and no second one
    // was made.
    const int pedigreeID = fPedigree->DBPedigreeID();

    // Dora is typed by hand into the stored family, without an external id.
    fSource->clearPedigreeLock(pedigreeID);
    {
        TTemporaryPedigree stored;
        stored->setPedigreeNumber(QStringLiteral("F-7"));
        QString info = QStringLiteral("F-7");
        bool boxSet = false;
        ASSERT_EQ(fSource->getPedigree(601, *stored, info, {}, boxSet, false), 0);
        TSymbol *dora = stored->addSymbol();
        dora->setFirstName(QStringLiteral("Dora"));
        dora->setSex(female);
        // Saves Dora alone, straight into the stored family. She has no external id, so the next
        // load cannot recognise her by it.
        fSource->saveIndividual(setSymInfo{}, *dora, stored->indexOfSymbol(dora), *stored, nullptr);
    }
    fSource->clearPedigreeLock(pedigreeID);
    // The clinic now has Dora, her husband Eli, and Cara under another name.
    std::vector<TPerson> people = kTrio;
    // Cara keeps her id 3 and changes only her name, so she has to be found by the id and written
    // again under the new one.
    people[2].given = QStringLiteral("Carla");
    // Dora names Eli, person 5, as her spouse. He comes after her in the list, so the pair can
    // only be put together once both have been read.
    people.push_back({4, {}, {}, QStringLiteral("F"), QStringLiteral("Dora"), 5});
    people.push_back({5, {}, {}, QStringLiteral("M"), QStringLiteral("Eli")});
    writeClinic(people, {});

    // The match form takes Dora as the relative typed by hand.
    class TMatchByName final : public IListIndsForm
    {
    public:
        // Answers the position of the person with the same first name, or -1 for nobody, and notes
        // each person it is asked about.
        int showListInds(TPedigree &pedigree, TSymbol &incoming, TDBs slot) override
        {
            offered.push_back(incoming.FirstName());
            EXPECT_EQ(slot, ExternalDB);
            for (int i = 0; i < pedigree.numSymbols(); ++i)
                if (pedigree.getSymbol(i)->FirstName() == incoming.FirstName())
                    return i;
            return -1;
        }
        std::vector<QString> offered;
    } match;
    const TScopedInstance<IListIndsForm> matchInPlace(match);
    bool allowedChange = false;
    // Stands in for the check that finds the family already stored: it reads that family into the
    // pedigree, so that the clinic's rows meet the people already there. Setting adding and
    // answering true lets the load go on.
    const TCheckDBPedigree check = [&](TPedigree &pedigree, bool &adding, bool allowChange) {
        allowedChange = allowChange;
        // The number is copied first, because the pedigree it comes from is filled anew by the
        // read below.
        const QString number = pedigree.PedigreeNumber();
        QString info = number;
        bool boxSet = false;
        fSource->getPedigree(601, pedigree, info, {}, boxSet, false);
        adding = true;
        return true;
    };
    fPedigree->FreeObjects();
    TExternalSource second(&fOwner, fModule.get(), fForms);
    ui().answerMessage(mrOk); // Eli is new
    ASSERT_EQ(load(second, check), 0);
    EXPECT_TRUE(allowedChange);
    EXPECT_EQ(fPedigree->DBPedigreeID(), pedigreeID);
    // Only a row not found by its external id is offered, and only while someone of the family
    // has no external id: Dora was taken, so Eli came in as new without being offered.
    EXPECT_EQ(match.offered, std::vector<QString>{QStringLiteral("Dora")});
    EXPECT_EQ(ui().messages.back().instruction,
              QStringLiteral("1 new individuals have been added."));
    // Three from the first load, Dora typed by hand and Eli. A sixth would mean that Dora had been
    // added a second time.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = %1")
                         .arg(pedigreeID))
                  .toInt(),
              5);
    // Dora can now be found under the clinic's id 4, so the match gave her stored row its external
    // id.
    EXPECT_EQ(storedIndividual(QStringLiteral("i.Forenames"), QStringLiteral("4")),
              QVariant(QStringLiteral("Dora")));
    // A refreshed individual is written whole, not only its parents.
    EXPECT_EQ(storedIndividual(QStringLiteral("i.Forenames"), QStringLiteral("3")),
              QVariant(QStringLiteral("Carla")));
    // Dora and Eli have no child: one partnership without issue.
    ASSERT_EQ(fPedigree->noIssueRelationshipList.Count(), 1);
}

// Any make the site reaches through an ODBC driver: here SQLite's, under unixODBC.
TEST_F(ExternalDBTest, aFamilyIsReadThroughAnOdbcDriver)
{
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    // The driver is an optional package at a path of its own, so a machine without it skips the
    // test and does not fail it.
    if (!QFile::exists(driver))
        GTEST_SKIP() << "SQLite's ODBC driver (libsqliteodbc) is not installed";
    // MSDASQL is the OLE DB provider for ODBC. It replaces the string from SetUp, while the clinic
    // file behind it stays the same, so any difference in the result comes from the driver.
    DBConnections().Connections[std::size_t(ExternalDB)].connectionStr =
        QStringLiteral("Provider=MSDASQL;Driver=") + driver + QStringLiteral(";Database=")
        + fClinicFile;
    writeLinkFile(fullLinkFile());
    writeClinic(kTrio, {{3, QStringLiteral("Breast cancer"), 41}});
    TExternalSource source(&fOwner, fModule.get(), fForms);
    ui().answerMessage(mrOk);
    ASSERT_EQ(load(source), 0);
    // Makes sure that the load really went through Qt's ODBC driver and not through the SQLite
    // driver the other tests use.
    EXPECT_EQ(fModule->ExternalPedigreeConnection.database().driverName(), QStringLiteral("QODBC"));
    ASSERT_EQ(fPedigree->numSymbols(), 3);
    EXPECT_EQ(fPedigree->getSymbol(2)->FirstName(), QStringLiteral("Cara"));
    EXPECT_EQ(fPedigree->getSymbol(2)->DadID(), 0);
    EXPECT_EQ(fPedigree->getSymbol(2)->numManifestations(), 1);
}

// ---- the find form ----

class FindExternalPedigreeTest : public ExternalDBTest
{
protected:
    void SetUp() override
    {
        ExternalDBTest::SetUp();
        if (HasFatalFailure())
            return;
        // In a load the connection is opened before the form is shown. Here the form is used by
        // itself, so the test has to open it.
        ASSERT_TRUE(fModule->openNamedConnection(fModule->ExternalPedigreeConnection,
                                                 QStringLiteral("ExternalDB")));
    }
    std::unique_ptr<TFindExternalPedigreeForm> form(const QByteArray &linkFile)
    {
        // Splits at CR LF only, so a link text given here has to use those line ends throughout.
        QStringList lines = QString::fromUtf8(linkFile).split(QStringLiteral("\r\n"));
        auto made =
            std::make_unique<TFindExternalPedigreeForm>(fModule->ExternalPedigreeConnection, lines);
        // Called directly, as the form is never put on the screen and nothing else would run its
        // preparation.
        made->FormShow();
        return made;
    }
    // Does what a user would do: types the number into the box, which is found by its object name,
    // and presses the find button. An empty number asks for all families.
    static void find(TFindExternalPedigreeForm &form, const QString &number)
    {
        form.findChild<QComboBox *>(QStringLiteral("PedNumCB"))->setEditText(number);
        form.FindBtnClick();
    }
    // Reads one column of the result from top to bottom, which shows both the rows found and their
    // order.
    static QStringList column(const TFindExternalPedigreeForm &form, int at)
    {
        QStringList values;
        for (int row = 0; row < form.rows().rowCount(); ++row)
            values << form.rows().item(row, at)->text();
        return values;
    }
};

// Shows that the typed number reaches the database as a value and never as part of the statement,
// and that leaving it out drops the condition.
TEST_F(FindExternalPedigreeTest, aTypedNumberIsBoundAndNoNumberRemovesItsLine)
{
    struct Case
    {
        QString number;
        QStringList found;
    };
    // Put between quotes in the statement, the second text would make the condition true for every
    // family and find all three. Bound, it is compared as a whole and finds none. The first shows
    // that a quote inside a number does no harm.
    const Case cases[] = {
        {QStringLiteral("O'Neil"), {QStringLiteral("O'Neil")}},
        {QStringLiteral("F-7' OR '1'='1"), {}},
        {QString(), {QStringLiteral("A-1"), QStringLiteral("F-7"), QStringLiteral("O'Neil")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        auto found = form("Clinic\r\n" + kPedigreesQuery);
        find(*found, c.number);
        EXPECT_EQ(column(*found, 0), c.found);
        const QStringList &lines = found->statementLines();
        if (c.number.isEmpty()) {
            EXPECT_TRUE(found->statementValues().isEmpty());
            // The query has five lines; without a number the WHERE line goes and four are left.
            // The placeholder goes with it, so there must be no value to bind either.
            EXPECT_EQ(lines.size(), 4);
            EXPECT_FALSE(lines.join(QLatin1Char(' ')).contains(QLatin1String("WHERE")));
        } else {
            EXPECT_EQ(found->statementValues(), QVariantList{c.number});
            ASSERT_EQ(lines.size(), 5);
            // The line still has its placeholder when a number is given; the number itself is
            // found only among the values.
            EXPECT_EQ(lines[3], QStringLiteral("WHERE FamNo = :famID"));
        }
        EXPECT_EQ(found->rows().headerData(0, Qt::Horizontal).toString(),
                  QStringLiteral("Pedigree No"));
        EXPECT_EQ(found->rows().headerData(3, Qt::Horizontal).toString(),
                  QStringLiteral("Comment"));
    }
}

TEST_F(FindExternalPedigreeTest, aSecondClickOnAColumnSortsItDescendingAndOkAnswersTheRow)
{
    // Written out here because the last column is named Comment, where kPedigreesQuery has
    // Comments.
    auto found = form("Clinic\r\nextPedigrees\r\n"
                      "SELECT FamNo AS pedigreeNumber, FamID AS pedigreeDBID, FamName AS "
                      "pedigreeName, Remarks AS Comment\r\nFROM Families\r\nWHERE FamNo = "
                      ":famID\r\nORDER BY FamNo;\r\nend\r\n");
    find(*found, QString());
    // Columns count from 0, so 2 is the name. The first click replaces the ORDER BY line of the
    // link file and runs the query again, the second click on the same column turns the direction
    // round.
    found->PedigreeGridTitleClick(2); // the names: One, Seven, Twenty
    EXPECT_EQ(found->statementLines().last(), QStringLiteral("ORDER BY pedigreeName ASC;"));
    EXPECT_EQ(
        column(*found, 2),
        QStringList({QStringLiteral("One"), QStringLiteral("Seven"), QStringLiteral("Twenty")}));
    found->PedigreeGridTitleClick(2);
    EXPECT_EQ(found->statementLines().last(), QStringLiteral("ORDER BY pedigreeName DESC;"));
    EXPECT_EQ(
        column(*found, 2),
        QStringList({QStringLiteral("Twenty"), QStringLiteral("Seven"), QStringLiteral("One")}));
    // The comment column is not sorted by.
    found->PedigreeGridTitleClick(3);
    EXPECT_EQ(found->statementLines().last(), QStringLiteral("ORDER BY pedigreeName DESC;"));

    // No row has been picked, so the first one is answered. After the descending sort that is
    // Twenty, whose number is O'Neil.
    found->OKBtnClick();
    EXPECT_EQ(found->result(), int(mrOk));
    EXPECT_EQ(found->pedigreeNumber, QStringLiteral("O'Neil"));
    // The number is also put at the head of the list of numbers used before.
    EXPECT_EQ(History().GetHistoryList(QStringLiteral("ExternalDBNumber")).first(),
              QStringLiteral("O'Neil"));
}

// A query that cannot run closes the form, whereas a link file without the query leaves it with an
// empty list; each case shows one message.
TEST_F(FindExternalPedigreeTest, aFailingQueryIsReportedAndClosesTheFormCancelled)
{
    auto found = form("Clinic\r\nextPedigrees\r\nSELECT * FROM Nowhere\r\nWHERE x = :famID\r\n"
                      "ORDER BY 1;\r\nend");
    ui().answerMessage(mrOk);
    // The table does not exist, so the statement fails although its placeholder could be bound.
    find(*found, QStringLiteral("F-7"));
    EXPECT_EQ(found->result(), int(mrCancel));
    EXPECT_TRUE(found->pedigreeNumber.isEmpty());
    EXPECT_EQ(ui().messages.size(), 1u);

    // Without the query the form only says so.
    auto none = form("Clinic\r\n");
    ui().answerMessage(mrOk);
    find(*none, QString());
    // The messages are not reset between the two forms, so the second form's message is the one at
    // index 1.
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[1].instruction, QStringLiteral("Unable to locate query for pedigrees"));
    EXPECT_EQ(none->rows().rowCount(), 0);
}

} // namespace
