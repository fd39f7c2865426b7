/*
 * Checks the path of an external disease list from its source to the rows a user picks from. A
 * definition names the source and its columns; the code under test turns it into a projection with
 * fixed field names, reads a sheet, CSV file or database table through that projection, and yields
 * rows sorted by name. The result can be stored as an XML list file and read back from it. The
 * failure tests matter as much as the successes: a refused source must leave the caller's list
 * data and the stored file as they were, while the loaders that fill a TExtDiseaseList empty it
 * and show one message. Those tests share the scripted presenter, so each resets it and queues an
 * answer before it provokes a failure.
 */
#include "TAddressSpaceCap.h"
#include "THostileWorkbook.h"
#include "TScriptedPresenter.h"
#include "database/uExtDiseaseList.h"
#include "database/uExtDiseaseListSource.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uWorkbookReader.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace extdiseaselist;

namespace {

// Decodes as UTF-8, which keeps the accented letters of literals such as "Ménière's disease"
// intact.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Reduces the projection to its field names, in projection order, so that a test can compare both
// the choice of fields and their sequence in one step.
QStringList fieldNamesOf(const TExtDiseaseListDefinition &definition)
{
    QStringList names;
    for (const TProjectedField &field : projectionFor(definition))
        names << field.name;
    return names;
}

// Builds a definition from its column names alone; a test that needs a source sets
// connectionString and table afterwards. An empty argument stands for a column the list does not
// have. The arguments are all plain strings, so only their order tells an ICD-10 column from a
// SNOMED one.
TExtDiseaseListDefinition columns(const char *name,
                                  const char *omim,
                                  const char *icd10,
                                  const char *snomed,
                                  const char *otherNum,
                                  const char *otherSys)
{
    TExtDiseaseListDefinition definition;
    definition.nameField = S(name);
    definition.omimField = S(omim);
    definition.icd10Field = S(icd10);
    definition.snomedField = S(snomed);
    definition.otherNumField = S(otherNum);
    definition.otherSysName = S(otherSys);
    return definition;
}

} // namespace

// The name is projected in each case, and the other fields follow in a fixed order, whatever the
// source calls its columns. OtherNum and OtherSys come as a pair or not at all, since a number
// means nothing without the system it belongs to.
TEST(ExtDiseaseListSource, theProjectionFollowsTheColumnsSet)
{
    struct Case
    {
        TExtDiseaseListDefinition definition;
        QStringList fields;
    };
    const Case cases[] = {
        {columns("Disease", "", "", "", "", ""), {S("Name")}},
        {columns("Disease", "", "Code", "", "", ""), {S("Name"), S("ICD10")}},
        {columns("D", "O", "I", "S", "N", "Orpha"),
         {S("Name"), S("OMIM"), S("ICD10"), S("SNOMED"), S("OtherNum"), S("OtherSys")}},
        // An other number without its system's name, or a name without the number: neither.
        {columns("D", "O", "", "", "N", ""), {S("Name"), S("OMIM")}},
        {columns("D", "", "", "S", "", "Orpha"), {S("Name"), S("SNOMED")}},
    };
    // The expected fields are joined into the failure text, because the cases have no names of
    // their own.
    for (const Case &c : cases)
        EXPECT_EQ(fieldNamesOf(c.definition), c.fields) << c.fields.join(u',').toStdString();
}

// The kind of source and the header setting are read from the connection string alone, but the
// file may need the table as well: a workbook's path stands in the string, whereas for CSV the
// table names the file inside the folder.
TEST(ExtDiseaseListSource, connectionStringsTellTheKindOfSourceAndItsFile)
{
    struct Case
    {
        QString connection;
        QString table;
        eSourceKind kind;
        QString file;
        bool header;
    };
    // With the table "diseases.csv" this string must lead back to /data/lists/diseases.csv, and
    // with "../secret.csv" to no file at all, although the string is the same.
    const QString csv = csvConnectionString(S("/data/lists/diseases.csv"));
    const Case cases[] = {
        {workbookConnectionString(S("/data/list.xls"), true),
         S("Sheet1"),
         eSourceKind::skWorkbook,
         S("/data/list.xls"),
         true},
        {workbookConnectionString(S("/data/list.xlsx"), false),
         S("Sheet1"),
         eSourceKind::skWorkbook,
         S("/data/list.xlsx"),
         false},
        {csv, S("diseases.csv"), eSourceKind::skCsv, S("/data/lists/diseases.csv"), true},
        // Only a file of the folder: a table that names another place reaches nothing.
        {csv, S("../secret.csv"), eSourceKind::skCsv, QString(), true},
        // A Jet string without spreadsheet properties is an embedded database.
        {S("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/PedigreeDatabase.mdb"),
         S("T"),
         eSourceKind::skDatabase,
         QString(),
         true},
        {S("Provider=MSDASQL;Driver={MySQL ODBC 8.0};Server=localhost;Database=lists"),
         S("T"),
         eSourceKind::skDatabase,
         QString(),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.connection.toStdString());
        // The kind does not depend on the table: the CSV string whose table is refused is still a
        // CSV source, only without a file.
        EXPECT_EQ(sourceKindOf(c.connection), c.kind);
        TExtDiseaseListDefinition definition;
        definition.connectionString = c.connection;
        definition.table = c.table;
        EXPECT_EQ(spreadsheetFileOf(definition), c.file);
        // Sources that are no spreadsheets also report a header row, so false comes only from a
        // string that was built with false.
        EXPECT_EQ(spreadsheetHasHeaderRow(c.connection), c.header);
    }
    // The properties are compared as exact text, quotes included, because the kind of source and
    // the header setting are recognised from the string.
    EXPECT_TRUE(csv.contains(S("Extended Properties=\"text;HDR=YES;FMT=Delimited\"")))
        << csv.toStdString();
}

// Follows one sheet through the projection: columns are found by heading without regard to case,
// the output takes the projection's order instead of the sheet's, and a failure leaves the former
// result in place.
TEST(ExtDiseaseListSource, aSheetIsProjectedAndSortedByNameWithoutCase)
{
    workbook::TSheet sheet;
    sheet.name = S("Diseases");
    sheet.columns = {S("Code"), S("Disease name"), S("omim")};
    // The last row is one cell short, so its OMIM value is missing and not merely empty; both must
    // end as null.
    sheet.rows = {{S("C50"), S("breast cancer"), S("114480")},
                  {S(""), S("Alport syndrome"), S("")},
                  {S("Q87"), S("Breast cancer"), S("")},
                  {S("C18"), S("colon cancer")}};
    // The spellings differ in case from the sheet's headings on purpose. "DISEASE NAME" has to
    // find "Disease name", the sheet's second column, and "code" its first.
    TExtDiseaseListDefinition definition = columns("DISEASE NAME", "OMIM", "code", "", "", "");
    TListData list;
    QString error;
    ASSERT_TRUE(listFromSheet(sheet, definition, list, error)) << error.toStdString();
    EXPECT_EQ(list.fieldNames, QStringList({S("Name"), S("OMIM"), S("ICD10")}));
    // Rows of one name in any case keep their order; empty and missing cells are null.
    const QList<QVariantList> expected = {
        {S("Alport syndrome"), QVariant(), QVariant()},
        {S("breast cancer"), S("114480"), S("C50")},
        {S("Breast cancer"), QVariant(), S("Q87")},
        {S("colon cancer"), QVariant(), S("C18")},
    };
    EXPECT_EQ(list.rows, expected);

    // One source column may feed two fields: "Code" now fills both ICD10 and OtherNum.
    definition.otherNumField = S("Code");
    definition.otherSysName = S("Orpha");
    ASSERT_TRUE(listFromSheet(sheet, definition, list, error));
    EXPECT_EQ(list.fieldNames.last(), S("OtherSys"));
    // The system's name is a constant of the definition and not a cell, so even the Alport row,
    // whose codes are all null, carries it.
    EXPECT_EQ(list.rows.first().last(), QVariant(S("Orpha")));

    // The sheet has no such column. The error has to name it, so that the user can tell which
    // setting to correct.
    definition.snomedField = S("Snomed");
    // A copy taken before the failing call, to prove that the call does not touch the list it was
    // given.
    const TListData before = list;
    EXPECT_FALSE(listFromSheet(sheet, definition, list, error));
    EXPECT_TRUE(error.contains(S("Snomed"))) << error.toStdString();
    EXPECT_EQ(list.rows, before.rows);
}

// Two workbooks with widely spaced cells: the first must be refused with an error that speaks of
// cells, the second must load although most of its area is empty. What counts is how much would
// have to be held, not merely how far apart two cells lie.
TEST(ExtDiseaseListSource, aWorkbookOfFarApartCellsIsRefusedAndEmptyRowsAreNoDiseases)
{
    QTemporaryDir dir;
    const QString far = dir.filePath(S("far.xlsx"));
    ASSERT_TRUE(
        hostile::writeFile(far, hostile::workbookOf({{"Diseases", hostile::farCellRows(4000)}})));
    TExtDiseaseListDefinition definition = columns("F1", "", "", "", "", "");
    definition.connectionString = workbookConnectionString(far, false);
    definition.table = S("Diseases");
    TDataConnection connection(S("ExtDiseaseListFar"));
    TListData list;
    // A marker row: if it is still there after the refusal, nothing was written to the list on the
    // way to the error.
    list.rows = {{S("earlier")}};
    QString error;
    {
        // The cap exists for the read only; the block ends before the expectations, which build
        // strings and messages of their own.
        const TAddressSpaceCap cap;
        EXPECT_FALSE(listFromSource(connection, definition, list, error));
    }
    EXPECT_TRUE(error.contains(S("cells"))) << error.toStdString();
    EXPECT_EQ(list.rows, QList<QVariantList>{{S("earlier")}});

    // Two diseases a thousand rows apart, under a note far to the right: the rows between
    // are no diseases.
    const QString apart = dir.filePath(S("apart.xlsx"));
    // The cells reach from A1 to XFD1 and down to row 1024. XFD is column 16384, so a full grid
    // would hold 16384 × 1024, about 16.8 million cells, while only four have text. A reader that
    // fills the whole rectangle would not fit under the cap below.
    ASSERT_TRUE(hostile::writeFile(
        apart,
        hostile::workbookOf(
            {{"Diseases",
              R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Name</t></is></c>)"
              R"(<c r="XFD1" t="inlineStr"><is><t>note</t></is></c></row>)"
              R"(<row r="2"><c r="A2" t="inlineStr"><is><t>Wilson</t></is></c></row>)"
              R"(<row r="1024"><c r="A1024" t="inlineStr"><is><t>Alport</t></is>)"
              R"(</c></row>)"}})));
    definition = columns("Name", "", "", "", "", "");
    definition.connectionString = workbookConnectionString(apart, true);
    definition.table = S("Diseases");
    {
        const TAddressSpaceCap cap;
        ASSERT_TRUE(listFromSource(connection, definition, list, error)) << error.toStdString();
    }
    // Alport comes from row 1024 and Wilson from row 2, so this order also shows the sorting. The
    // rows between them have no name and bring no entries, and the header row is not taken for a
    // disease.
    EXPECT_EQ(list.rows, (QList<QVariantList>{{S("Alport")}, {S("Wilson")}}));
}

// A round trip through the XML file, followed by a look at the text itself. Comparing only what is
// read back would not notice a change of format that the writer and the reader share.
TEST(ExtDiseaseListSource, theListFileKeepsEveryValueAndItsNulls)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(S("extDiseaseList.xml"));
    TListData list;
    list.fieldNames = {S("Name"), S("ICD10"), S("OtherSys")};
    // Each value is hard on XML in its own way: quotes, an ampersand and angle brackets need
    // escaping, outer blanks must not be trimmed, and an empty string must stay distinct from a
    // null.
    list.rows = {{S("Crohn's \"disease\" & <colitis>"), S("K50"), S("Orpha")},
                 {S("Ménière's disease"), QVariant(), S("Orpha")},
                 {S("  padded  "), S(""), QVariant()}};
    QString error;
    ASSERT_TRUE(writeListFile(path, list, error)) << error.toStdString();
    TListData read;
    ASSERT_TRUE(readListFile(path, read, error)) << error.toStdString();
    EXPECT_EQ(read.fieldNames, list.fieldNames);
    EXPECT_EQ(read.rows, list.rows);

    // The client-dataset packet: typed string fields with their widths, one attribute per value.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(S("<DATAPACKET"))) << text.toStdString();
    // WIDTH is the length of the longest value in the column: "K50" has three characters, and the
    // other two rows hold a null and an empty string.
    EXPECT_TRUE(text.contains(S("<FIELD attrname=\"ICD10\" fieldtype=\"string\" WIDTH=\"3\"/>")))
        << text.toStdString();
    // The null ICD10 has no attribute here. That absence is how the file tells a null from an
    // empty value.
    EXPECT_TRUE(text.contains(S("<ROW Name=\"Ménière's disease\" OtherSys=\"Orpha\"/>")))
        << text.toStdString();
}

// A packet written by hand with what the project's own writer does not show above: an integer
// field and a RowState attribute.
TEST(ExtDiseaseListSource, everyFieldTypeOfAListFileReadsAsText)
{
    const QByteArray packet =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"40\"/>"
        "<FIELD attrname=\"OMIM\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA>"
        "<ROWDATA><ROW RowState=\"4\" Name=\"Marfan syndrome\" OMIM=\"154700\"/><ROW OMIM=\"1\"/>"
        "</ROWDATA></DATAPACKET>";
    TListData list;
    QString error;
    ASSERT_TRUE(parseListFile(packet, list, error)) << error.toStdString();
    EXPECT_EQ(list.fieldNames, QStringList({S("Name"), S("OMIM")}));
    // OMIM is declared as i4 but arrives as the string 154700. RowState is not among the declared
    // fields and gives no column, and the second row's missing Name becomes a null.
    const QList<QVariantList> expected = {{S("Marfan syndrome"), S("154700")},
                                          {QVariant(), S("1")}};
    EXPECT_EQ(list.rows, expected);
}

// A list file is accepted whole or not at all. Whatever is wrong with it, the target ends empty
// and the user sees one message that names the file.
TEST(ExtDiseaseListSource, aDamagedOrForeignListFileLoadsNothing)
{
    // In order: an empty file, plain text, a packet cut off inside a value, a foreign root
    // element, a document type with an entity, rows before their field descriptions, a field
    // without a name, the same field twice, no fields, and an unknown element among the rows.
    // Several of these are well-formed XML, so a parser's own errors are not enough to refuse
    // them.
    const char *const files[] = {
        "",
        "not xml at all",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Name\"/></FIELDS></METADATA><ROWDATA>"
        "<ROW Name=\"cut off",
        "<?xml version=\"1.0\"?><Workbook><Row/></Workbook>",
        "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><DATAPACKET><METADATA><FIELDS>"
        "<FIELD attrname=\"Name\"/></FIELDS></METADATA><ROWDATA><ROW Name=\"&a;\"/></ROWDATA>"
        "</DATAPACKET>",
        "<DATAPACKET><ROWDATA><ROW Name=\"x\"/></ROWDATA><METADATA><FIELDS>"
        "<FIELD attrname=\"Name\"/></FIELDS></METADATA></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"string\"/></FIELDS></METADATA>"
        "</DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Name\"/><FIELD attrname=\"Name\"/>"
        "</FIELDS></METADATA></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS/></METADATA><ROWDATA/></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Name\"/></FIELDS></METADATA><ROWDATA>"
        "<Other/></ROWDATA></DATAPACKET>",
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(S("extDiseaseList.xml"));
    for (const char *content : files) {
        SCOPED_TRACE(content);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the buffered bytes, so that the load below reads the full content from
        // disk.
        file.close();
        TExtDiseaseList target;
        // The target starts with a row, otherwise the zero counts below would hold even if the
        // load had done nothing.
        target.setData({S("Name")}, {{S("earlier")}});
        scriptedPresenter().reset();
        // The message is raised inside loadListFile, so its answer has to be queued before the
        // call.
        scriptedPresenter().answerMessage(mrCancel);
        EXPECT_FALSE(loadListFile(target, path));
        EXPECT_EQ(target.fieldCount(), 0);
        EXPECT_EQ(target.recordCount(), 0);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, S("Opening ExtDiseaseListCDS"));
        EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(path));
    }
}

namespace {

// A source database of its own: an embedded file with a list table of awkward names.
class ExtDiseaseListDatabase : public ::testing::Test
{
protected:
    // Writes the source file through a connection of its own, then describes it in a definition
    // whose spellings deliberately differ from the real ones. By the time a test runs, that
    // connection is gone and fConnection is the one that reads the file.
    ExtDiseaseListDatabase()
    {
        fFile = fDir.filePath(S("lists.mdb"));
        {
            // The handle and the query live in this block because Qt expects no object to use a
            // connection when removeDatabase is called for it.
            QSqlDatabase db = QSqlDatabase::addDatabase(S("QSQLITE"), S("ExtListFixture"));
            db.setDatabaseName(fFile);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            // Inside a quoted SQL name a doubled quote stands for one, so the first column is
            // really called: Disease "Name" text. The table's name contains a blank and another
            // column a hyphen, so none of the three can be used unquoted.
            EXPECT_TRUE(
                query.exec(S("CREATE TABLE \"Clinic List\" (\"Disease \"\"Name\"\" text\" TEXT, "
                             "\"ICD-10\" TEXT, Orpha TEXT)")));
            struct Row
            {
                const char *name;
                const char *code;
                const char *orpha;
            };
            for (const Row &row : {Row{"Wilson's disease", "E83.0", "905"},
                                   Row{"Alport syndrome", "", "63"},
                                   Row{"Gaucher disease", nullptr, nullptr}}) {
                const auto &[name, code, orpha] = row;
                query.prepare(S("INSERT INTO \"Clinic List\" VALUES (?, ?, ?)"));
                query.addBindValue(S(name));
                // A null pointer is bound as SQL NULL and an empty literal as an empty string.
                // Gaucher gets the first and Alport the second, so a test can tell whether the
                // reader keeps them apart.
                query.addBindValue(code ? QVariant(S(code)) : QVariant());
                query.addBindValue(orpha ? QVariant(S(orpha)) : QVariant());
                EXPECT_TRUE(query.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(S("ExtListFixture"));
        fDefinition.connectionString = S("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + fFile;
        // Table and name column are given in another case than in the database; the code under
        // test has to find the real spelling.
        fDefinition.table = S("clinic list");
        fDefinition.nameField = S("disease \"name\" TEXT");
        fDefinition.icd10Field = S("ICD-10");
        fDefinition.otherNumField = S("Orpha");
        // The apostrophe would end a string literal early if this name were ever pasted into a
        // statement.
        fDefinition.otherSysName = S("O'Rare");
        scriptedPresenter().reset();
    }
    // Members are destroyed in reverse order, so the folder declared first outlives fConnection,
    // which works on a file inside it.
    QTemporaryDir fDir;
    QString fFile;
    TExtDiseaseListDefinition fDefinition;
    TDataConnection fConnection{S("ExtDiseaseListTest")};
};

} // namespace

TEST_F(ExtDiseaseListDatabase,
       theTableIsReadWithItsOwnNamesQuotedAndTheSystemNameKeptOutOfTheStatement)
{
    QStringList statements;
    QList<QVariantList> bound;
    // The recorder sees each statement with its bound values for as long as this object lives.
    // Returning true lets the statement run, so the rows checked below come from the real table.
    const TFreshInstance<TStatementRecorder> recording(
        [&](const QString &sql, const QVariantList &values) {
            statements << sql;
            bound << values;
            return true;
        });
    TListData list;
    QString error;
    ASSERT_TRUE(listFromDatabase(fConnection, fDefinition, list, error)) << error.toStdString();
    // The real names are found without a further recorded statement. "clinic list" in the
    // definition has become "Clinic List" in the single SELECT.
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements[0],
              S("SELECT \"Disease \"\"Name\"\" text\" AS Name, \"ICD-10\" AS ICD10, \"Orpha\" AS "
                "OtherNum FROM \"Clinic List\" ORDER BY \"Disease \"\"Name\"\" text\";"));
    // The system's name reaches the rows, never the statement.
    EXPECT_TRUE(bound[0].isEmpty());
    EXPECT_EQ(list.fieldNames, QStringList({S("Name"), S("ICD10"), S("OtherNum"), S("OtherSys")}));
    // Alport's empty code stays an empty string, whereas an empty cell of a sheet becomes null.
    // The system's name is added to every row, including Gaucher's, which has no number.
    const QList<QVariantList> expected = {
        {S("Alport syndrome"), S(""), S("63"), S("O'Rare")},
        {S("Gaucher disease"), QVariant(), QVariant(), S("O'Rare")},
        {S("Wilson's disease"), S("E83.0"), S("905"), S("O'Rare")},
    };
    EXPECT_EQ(list.rows, expected);
}

// A good load first writes the list file; then each broken definition is tried against the same
// target and path. The target is emptied on failure, but the file from the last good load must
// survive byte for byte.
TEST_F(ExtDiseaseListDatabase, aFailedSourceKeepsTheEarlierFileAndLoadsNoList)
{
    const QString path = fDir.filePath(S("extDiseaseList.xml"));
    TExtDiseaseList target;
    ASSERT_TRUE(loadListSource(fConnection, target, fDefinition, path));
    EXPECT_EQ(target.recordCount(), 3);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Kept as raw bytes, so that even a rewrite with equal content but another layout would show.
    const QByteArray earlier = written.readAll();
    written.close();

    struct Case
    {
        const char *what;
        TExtDiseaseListDefinition definition;
        const char *reason;
    };
    // Each failing definition is a copy of the working one with a single setting changed, so the
    // failure can have only that cause.
    TExtDiseaseListDefinition noTable = fDefinition;
    noTable.table = S("Other list");
    TExtDiseaseListDefinition noColumn = fDefinition;
    noColumn.snomedField = S("SNOMED");
    TExtDiseaseListDefinition noFile = fDefinition;
    // The folder "none" does not exist, so the database cannot be created on the fly when it is
    // opened.
    noFile.connectionString =
        S("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + fDir.filePath(S("none/x.mdb"));
    // The password in the string must appear in the message as asterisks; the loop checks both
    // that "***" is there and that the word itself is not.
    TExtDiseaseListDefinition nothing = fDefinition;
    nothing.connectionString = S("Provider=Unknown;Password=secret");
    const Case cases[] = {{"a missing table", noTable, "Other list"},
                          {"a missing column", noColumn, "SNOMED"},
                          {"a database that cannot be opened", noFile, ""},
                          {"no database at all", nothing, "***"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, the messages of the former case would add up and the count of one
        // below would fail.
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrCancel);
        EXPECT_FALSE(loadListSource(fConnection, target, c.definition, path));
        EXPECT_EQ(target.fieldCount(), 0);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &told = scriptedPresenter().messages[0];
        EXPECT_EQ(told.title, S("Opening ExtDiseaseListCDS"));
        EXPECT_TRUE(told.content.contains(S(c.reason))) << told.content.toStdString();
        EXPECT_FALSE(told.content.contains(S("secret")));
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), earlier);
    }
}
