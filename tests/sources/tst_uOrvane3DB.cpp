/*
 * Checks how families of a version-3 Orvane database become pedigrees and are stored in the
 * pedigree database. The first tests call the row helpers alone: dates, annotation text,
 * user-field tables and values, and find statements. The others run a TOrvane3Source over a SQLite
 * file built during set-up, with load() handing it an action code and a family number or id.
 * Messages are answered from what a test has registered beforehand, so the answers must be set
 * before the load that asks, in the order the messages come. The outcome is then compared in the
 * pedigree in memory, in the pedigree database and in the separate user database that holds the
 * user-field table.
 */
#include "TOrvane3Fixture.h"
#include "TSQLiteSource.h"
#include "database/uDatabaseSchema.h"
#include "database/uSqlDialect.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "sources/uOrvane3DB.h"
#include "sources/uOrvane3Rows.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

// ---- the rows without the database ----

TEST(Orvane3Rows, datesKeepWhatTheTextKnows)
{
    // The date and certainty count only where read is true, so the refused texts leave them empty.
    struct Case
    {
        const char *text;
        bool read;
        QDate date;
        TDateCertainties certainty;
    };
    // Eight digits as year, month and day are read and what follows them is ignored, as "19451203
    // extra" shows. Shorter texts, a letter among the digits, month 13 and 30 February are
    // refused, and year 0001 is refused whatever its month and day.
    const Case cases[] = {
        {"19451203", true, QDate(1945, 12, 3), {}},
        {"20120312", true, QDate(2012, 3, 12), {}},
        // Day 01 is how the program writes an unknown day: month and year stay.
        {"19400101", true, QDate(1940, 1, 1), TDateCertainties{dcNoDay}},
        {"20120301", true, QDate(2012, 3, 1), TDateCertainties{dcNoDay}},
        {"00010101", false, {}, {}},
        {"00011203", false, {}, {}},
        {"1974", false, {}, {}},
        {"", false, {}, {}},
        {"1976x101", false, {}, {}},
        {"19761301", false, {}, {}},
        {"19450230", false, {}, {}},
        {"19451203 extra", true, QDate(1945, 12, 3), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TRezuzDate date;
        EXPECT_EQ(orvane3::readDate(QLatin1String(c.text), date), c.read);
        // The null state has to agree with the return value, so a caller that looks only at the
        // date still sees a refused text as unknown.
        EXPECT_EQ(date.isNull(), !c.read);
        if (c.read) {
            EXPECT_EQ(date.toQDate(), c.date);
            EXPECT_EQ(date.certainty(), c.certainty);
        }
    }
}

TEST(Orvane3Rows, anAnnotationIsEscapedRichTextWithoutStrayWords)
{
    // The input gathers what RTF can't take as it stands: braces, a backslash, line breaks and two
    // characters outside ASCII. The run of 1100 letters has to be at least as long as the line
    // limit, or the check for a full line further down could find none.
    const QByteArray rtf = orvane3::annotationRtf(
        QStringLiteral("Branch {left}\r\nC:\\notes \u20AC \u2713\r\n") + QString(1100, u'x'));
    // The stream ends with a NUL byte. It is taken off before the other checks, because the test
    // of the closing brace would otherwise meet the NUL.
    ASSERT_TRUE(rtf.endsWith('\0'));
    const QByteArray text = rtf.chopped(1);
    EXPECT_TRUE(text.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl"));
    // A carriage return and line feed together give one \par, not two. Characters outside ASCII
    // become their decimal code with a question mark as fallback: U+20AC is 8364 and U+2713 is
    // 10003.
    EXPECT_TRUE(text.contains("\\f0\\fs24 Branch \\{left\\}\\par C:\\\\notes \\u8364? \\u10003?"
                              "\\par xxx"));
    EXPECT_TRUE(text.endsWith("\\par\\f1 \r\n\\par }"));
    EXPECT_FALSE(text.contains("or two"));
    // Each line is cut at its length limit.
    EXPECT_TRUE(text.contains(QByteArray(orvane3::kAnnotationLineLength, 'x') + "\\par\\f1"));
    // With the check above this pins the cut exactly: a run of the full limit exists, and a run
    // one letter longer does not.
    EXPECT_FALSE(text.contains(QByteArray(orvane3::kAnnotationLineLength + 1, 'x')));
    // The loop goes over the bytes, so a character that slipped through as UTF-8 or as a code page
    // byte would show up as a value of 0x80 or more.
    for (const char c : text)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

// The same five fields are given to two engines, because the rules for quoting names decide which
// fields can become columns at all.
TEST(Orvane3Rows, theUserFieldTableOnEachEngine)
{
    // The third value picks the column type: "0" gives text, "1" float, "2" int, "3" bit and "4"
    // varchar(1). The names with a bracket and a backtick are there to collide with the quotes of
    // one engine each.
    const std::vector<orvane3::TUserField> fields{
        {1, QStringLiteral("Notes"), QStringLiteral("0")},
        {2, QStringLiteral("Weight kg"), QStringLiteral("1")},
        {3, QStringLiteral("a]b"), QStringLiteral("2")},
        {4, QStringLiteral("Smoker"), QStringLiteral("3")},
        {5, QStringLiteral("Grade`s"), QStringLiteral("4")}};
    // The dbtMSAccess kind is the one used for the embedded SQLite engine. Its column names stand
    // in square brackets, which offer no way to write a closing bracket inside a name, so "a]b" is
    // refused while the other four fields still make a table.
    const orvane3::TUserFieldTable sqlite = orvane3::userFieldTable(
        QStringLiteral("Clinic3"), fields, TSqlDialect::ofKind(dbtMSAccess));
    EXPECT_EQ(sqlite.statements,
              (QStringList{QStringLiteral("CREATE TABLE Clinic3 (AccessionNo int, PedigreeID int, "
                                          "[Notes] text, [Weight kg] float, [Smoker] bit, "
                                          "[Grade`s] varchar(1));"),
                           QStringLiteral("CREATE UNIQUE INDEX idxPrimary_Clinic3 ON Clinic3 "
                                          "(AccessionNo, PedigreeID)"),
                           QStringLiteral("CREATE INDEX idxPed_Clinic3 ON Clinic3 (PedigreeID)"),
                           QStringLiteral("CREATE INDEX idxID_Clinic3 ON Clinic3 (AccessionNo)")}));
    ASSERT_EQ(sqlite.refused.size(), 1);
    EXPECT_TRUE(sqlite.refused.first().contains(QStringLiteral("\"a]b\"")));
    ASSERT_EQ(sqlite.fields.size(), 4u);
    // The insert has to list the accepted fields only, in the same order as sqlite.fields, or
    // values would be bound to the wrong columns. Two keys and four fields give six placeholders.
    EXPECT_EQ(sqlite.insert,
              QStringLiteral("INSERT INTO Clinic3 (AccessionNo, PedigreeID, [Notes], [Weight kg], "
                             "[Smoker], [Grade`s]) VALUES (?, ?, ?, ?, ?, ?)"));

    // MariaDB quotes with backticks and a backtick inside a name is doubled, so Grade`s becomes
    // `Grade``s`. A closing bracket means nothing there, which is why all five fields are kept.
    const orvane3::TUserFieldTable server = orvane3::userFieldTable(
        QStringLiteral("My \"clinic\""), fields, TSqlDialect::ofKind(dbtMySql));
    EXPECT_TRUE(server.refused.isEmpty());
    EXPECT_EQ(server.fields.size(), 5u);
    EXPECT_EQ(server.statements.first(),
              QStringLiteral("CREATE TABLE `My \"clinic\"` (AccessionNo int, PedigreeID int, "
                             "`Notes` text, `Weight kg` float, `a]b` int, `Smoker` bit, "
                             "`Grade``s` varchar(1));"));
    // The prefix is joined to the bare table name first and the whole is quoted after that.
    // Quoting the table name first would leave quotes in the middle of the index name.
    EXPECT_EQ(server.statements.at(1),
              QStringLiteral("CREATE UNIQUE INDEX `idxPrimary_My \"clinic\"` ON `My \"clinic\"` "
                             "(AccessionNo, PedigreeID)"));
    // On the embedded engine a name that is not plain is quoted there, its quotes doubled.
    EXPECT_EQ(orvane3::userFieldTable(
                  QStringLiteral("My \"clinic\""), {}, TSqlDialect::ofKind(dbtMSAccess))
                  .statements.first(),
              QStringLiteral("CREATE TABLE \"My \"\"clinic\"\"\" (AccessionNo int, PedigreeID "
                             "int);"));

    // The table is named after the database file without folder and extension. Backslashes and
    // slashes must both count as separators on whatever platform this runs, because the path can
    // come from a Windows connection string.
    EXPECT_EQ(orvane3::userFieldTableName(QStringLiteral("C:\\Data\\Clinic 3.mdb")),
              QStringLiteral("Clinic 3"));
    EXPECT_EQ(orvane3::userFieldTableName(QStringLiteral("/srv/v3/Orvane3Clinic.mdb")),
              QStringLiteral("Orvane3Clinic"));
}

// A stored value is converted by the format of its field. What can't be converted becomes a null
// value, not zero, so a missing weight is not mistaken for a weight of 0.
TEST(Orvane3Rows, valuesAreTakenAsTheirColumnsHoldThem)
{
    struct Case
    {
        const char *format;
        QVariant stored;
        QVariant taken;
    };
    // A decimal comma is accepted, so "71,5" gives 71.5, and blanks around a whole number are
    // ignored. Both "True" and "-1" mean yes and come out as 1, and a text for a one-letter column
    // keeps its first letter: "AB" gives "A".
    const Case cases[] = {
        {"0", QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
        {"1", QStringLiteral("71,5"), 71.5},
        {"1", QStringLiteral("heavy"), QVariant()},
        {"2", QStringLiteral(" 3 "), qlonglong(3)},
        {"3", QStringLiteral("True"), 1},
        {"3", QStringLiteral("-1"), 1},
        {"3", QStringLiteral("0"), 0},
        {"4", QStringLiteral("AB"), QStringLiteral("A")},
        {"0", QVariant(), QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const orvane3::TUserField field{1, QStringLiteral("F"), QLatin1String(c.format)};
        EXPECT_EQ(orvane3::userFieldValue(field, c.stored), c.taken);
    }
}

// User input may reach the database only as bound values. The statement is therefore checked both
// as built and as each engine's dialect rewrites it.
TEST(Orvane3Rows, theFindSearchesBindEveryValueOnEveryEngine)
{
    // The individuals flag tells whether the search has to go through the table of individuals,
    // which it does only when a name is given. The holds text is a fragment expected in the SQL.
    struct Case
    {
        const char *what;
        orvane3::TFindCriteria criteria;
        bool individuals;
        QVariantList values;
        QString holds;
    };
    // Criteria are trimmed and names get a trailing percent sign, so " O'Brien " is bound as
    // "O'Brien%". A family number is compared whole, without the percent sign. Alone it is looked
    // up in UPedID, but together with names the expected condition is on PedNo.
    const std::vector<Case> cases{
        {"nothing: every family", {}, false, {}, QStringLiteral("FROM PedCore")},
        {"a number: the family number",
         {QStringLiteral(" V3-1 "), {}, {}},
         false,
         {QStringLiteral("V3-1")},
         QStringLiteral("WHERE (PedCore.UPedID = ?)")},
        {"a surname: individuals by prefix",
         {{}, QStringLiteral(" O'Brien "), {}},
         true,
         {QStringLiteral("O'Brien%")},
         QStringLiteral("AND (IndCore.SName LIKE ?)")},
        {"everything, in the order of the lines",
         {QStringLiteral("N1"), QStringLiteral("Ash"), QStringLiteral("Ca")},
         true,
         {QStringLiteral("N1"), QStringLiteral("Ash%"), QStringLiteral("Ca%")},
         QStringLiteral("AND (PedCore.PedNo = ?)")},
    };
    const std::pair<const char *, eDBTypes> engines[] = {
        {"SQLite", dbtMSAccess}, {"MariaDB", dbtMySql}, {"SQL Server", dbtSQLServer}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const orvane3::TFindStatement statement = orvane3::findStatement(c.criteria);
        EXPECT_EQ(statement.values, c.values);
        // The sort has to stay the last line, so new conditions must go in before it.
        EXPECT_EQ(statement.lines.last(), QStringLiteral("ORDER BY PedCore.PedID"));
        EXPECT_EQ(statement.sql().contains(QStringLiteral("FROM (IndCore")), c.individuals);
        EXPECT_TRUE(statement.sql().contains(c.holds));
        for (const auto &[engine, kind] : engines) {
            SCOPED_TRACE(engine);
            const QString sent = TSqlDialect::ofKind(kind).statementText(statement.sql());
            // A placeholder gained or lost in the translation would shift the values that follow
            // it, so the count must still match the list of values.
            EXPECT_EQ(sent.count(QLatin1Char('?')), statement.values.size());
            // No quote character at all means that no text literal, and so no typed-in name such
            // as O'Brien, was pasted into the statement.
            EXPECT_FALSE(sent.contains(QLatin1Char('\'')));
            // In SQL a comparison with NULL by <> is not true for any row, so such a condition
            // would make the search come back empty. The surname has to be tested with IS NOT
            // NULL.
            EXPECT_FALSE(sent.contains(QStringLiteral("<> NULL"), Qt::CaseInsensitive));
            EXPECT_EQ(sent.contains(QStringLiteral("(IndCore.SName IS NOT NULL)")), c.individuals);
        }
    }
    EXPECT_EQ(orvane3::findColumns().size(), 4);
}

// ---- the source over the version-3 fixture ----

class Orvane3SourceTest : public TSQLiteSourceTest
{
protected:
    // A failed ASSERT in the base SetUp returns from that function only, hence the HasFatalFailure
    // check before going on. The file and its connection string have to be in place before the
    // source is built.
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        fFile = fDir.filePath(QStringLiteral("Orvane3Clinic.mdb"));
        QString error;
        ASSERT_TRUE(orvane3fixture::makeSQLiteFile(fFile, &error)) << error.toStdString();
        DBConnections().Connections[std::size_t(Orvane3DB)].connectionStr =
            orvane3fixture::jetConnection(fFile);
        makeSource();
    }
    // Runs against the order of SetUp: the log is closed and the source released while the module
    // it points to still exists, and only then is the base fixture taken down.
    void TearDown() override
    {
        CloseBatchLogFile();
        fOrvane3.reset();
        TSQLiteSourceTest::TearDown();
    }
    // Gives the source two callbacks: one fetches the current pedigree source when it is needed,
    // the other takes the place of the find dialog. A test that changes the connection string
    // calls this again.
    void makeSource()
    {
        fOrvane3 = std::make_unique<TOrvane3Source>(
            &fOwner,
            fModule.get(),
            [this] { return fSource.get(); },
            [this](QObject *, TDataConnection &) {
                // The counter doubles as the position in fFound: the first call returns entry 0,
                // the second entry 1. A list that isn't empty must hold an entry for each expected
                // call, and the counter must go back to 0 before another load starts the list
                // over. An empty list returns an empty string, which counts as cancelling the
                // dialog.
                ++fFindCalls;
                return fFound.empty() ? QString() : fFound[std::size_t(fFindCalls - 1)];
            });
    }
    // The number travels in the pedigree itself, as the family number for code 701 and as the
    // version-3 id for code 719. In these tests 0 means loaded, -2 that nothing was loaded and -1
    // that storing failed.
    int load(int code, TPedigree &pedigree, const QString &number = QString())
    {
        pedigree.setPedigreeNumber(number);
        QString info;
        bool boxSet = false;
        return fOrvane3->getPedigree(code, pedigree, info, {}, boxSet, false);
    }
    // Returns the first symbol with that first name, or nullptr, so the names in the fixture have
    // to differ within a family. The symbol still belongs to the pedigree and must not outlive it.
    static TSymbol *named(const TPedigree &pedigree, const char *first)
    {
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            if (pedigree.getSymbol(i)->FirstName() == QLatin1String(first))
                return pedigree.getSymbol(i);
        return nullptr;
    }
    // The table name is pasted into the statement, so pass fixed names only. Tests compare the
    // count before and after a load, so rows that were there already don't matter.
    int storedRows(const QString &table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // Closes the log first, so that all lines have reached the file before it is read. Lines
    // logged afterwards need the log opened again. A file that can't be opened gives an empty
    // string.
    QString batchLog()
    {
        CloseBatchLogFile();
        QFile log(batchLogFileName());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    // Prepares the answer to the note shown when the user-field table is made. The checks inside
    // run only when a message is shown, so tests that depend on the note also count the messages.
    void answerTableMessage()
    {
        ui().answerMessage([](const TMessageRequest &shown) {
            EXPECT_EQ(shown.title, QStringLiteral("Adding Orvane3 family"));
            EXPECT_EQ(shown.content,
                      QStringLiteral("The table name is \"Orvane3Clinic\" and the data is edited "
                                     "in the \"User DB info\" tab on the individual data "
                                     "dialog."));
            return int(mrOk);
        });
    }

    // Tests that change the version-3 data open this path through a connection of their own.
    QString fFile;
    std::unique_ptr<TOrvane3Source> fOrvane3;
    // Family numbers the find dialog is to return, in order; an empty string means cancelled.
    std::vector<QString> fFound;
    int fFindCalls = 0;
};

// The first family of the file, and each first individual and partnership, are read.
TEST_F(Orvane3SourceTest, aFamilyIsReadFromItsFirstRowsAndStored)
{
    const int pedigrees = storedRows(QStringLiteral("Pedigrees"));
    answerTableMessage();
    TPedigree pedigree;
    ASSERT_EQ(load(701, pedigree, QStringLiteral("V3-1")), 0);
    EXPECT_TRUE(ui().messages.size() == 1u);
    EXPECT_TRUE(fOrvane3->wasDataSource());
    EXPECT_EQ(fOrvane3->Orvane3PedID(), 1);

    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("V3-1"));
    EXPECT_EQ(pedigree.name(), QStringLiteral("Ashdown family"));
    EXPECT_EQ(pedigree.CreatedBy(), QStringLiteral("Dr Rowe"));
    EXPECT_EQ(pedigree.Comment(), QStringLiteral("Seen in clinic"));
    EXPECT_TRUE(pedigree.PositionsSetOnInput());
    EXPECT_TRUE(pedigree.fromDatabase());
    EXPECT_EQ(pedigree.OtherDBType(), Orvane3DB);
    ASSERT_EQ(pedigree.numSymbols(), 5);

    TSymbol *arthur = named(pedigree, "Arthur");
    TSymbol *beryl = named(pedigree, "Beryl");
    TSymbol *carol = named(pedigree, "Carol");
    TSymbol *dennis = named(pedigree, "Dennis");
    TSymbol *edward = named(pedigree, "Edward");
    ASSERT_TRUE(arthur && beryl && carol && dennis && edward);
    // MumID and DadID hold positions in the pedigree's symbol list, not database ids, so the
    // parents' positions are needed for the comparison. A position of -1 stands for no parent.
    const int arthurAt = pedigree.indexOfSymbol(arthur);
    const int berylAt = pedigree.indexOfSymbol(beryl);

    EXPECT_EQ(arthur->sex(), male);
    EXPECT_EQ(beryl->sex(), female);
    EXPECT_EQ(arthur->getDBID(Orvane3DB), QStringLiteral("11"));
    EXPECT_EQ(arthur->individualID(), QStringLiteral("I-11"));
    EXPECT_EQ(arthur->IndState(), Deceased);
    EXPECT_EQ(edward->IndState(), Suicide);
    EXPECT_EQ(arthur->AddressLineOne(), QStringLiteral("1 High Street"));
    EXPECT_EQ(arthur->AddressLineTwo(), QStringLiteral("Lowtown"));
    EXPECT_EQ(arthur->comment(), QStringList{QStringLiteral("Farmer")});
    EXPECT_TRUE(beryl->AdditionalInfo().endsWith(QStringLiteral("Line two")));
    EXPECT_EQ(beryl->maidenName(), QStringLiteral("Cole"));
    // The version-3 maiden name fills two fields, the maiden name and the previous name.
    EXPECT_EQ(beryl->PreviousName(), QStringLiteral("Cole"));
    EXPECT_TRUE(beryl->HideInfo());
    EXPECT_FALSE(dennis->visible());
    EXPECT_TRUE(dennis->NoIssue());
    EXPECT_EQ(dennis->NoIssueReason(), QStringLiteral("Vasectomy"));
    EXPECT_EQ(carol->AdoptionStatus(), Into_Family);
    EXPECT_EQ(carol->probandStatus(), proband);
    EXPECT_EQ(edward->probandStatus(), consultand);
    EXPECT_EQ(arthur->probandStatus(), noProband);

    // The dates by the rule of the program's texts.
    EXPECT_EQ(arthur->DOB().toQDate(), QDate(1940, 1, 1));
    EXPECT_EQ(arthur->DOB().certainty(), TDateCertainties{dcNoDay});
    EXPECT_EQ(arthur->DOD().toQDate(), QDate(2010, 3, 15));
    EXPECT_EQ(beryl->DOB().toQDate(), QDate(1945, 12, 3));
    EXPECT_TRUE(carol->DOB().isNull());
    EXPECT_TRUE(carol->DOD().isNull());
    EXPECT_TRUE(edward->DOB().isNull());

    // The first partnership names the man first: the partners are put the right way round.
    EXPECT_EQ(carol->MumID(), berylAt);
    EXPECT_EQ(carol->DadID(), arthurAt);
    EXPECT_EQ(edward->MumID(), berylAt);
    EXPECT_EQ(edward->DadID(), arthurAt);
    EXPECT_EQ(arthur->MumID(), -1);
    TFamAttributes *parents = pedigree.famAttributes().locate(beryl, arthur);
    ASSERT_NE(parents, nullptr);
    EXPECT_EQ(parents->name(), QStringLiteral("M-101"));
    EXPECT_EQ(parents->Comments(), QStringLiteral("Married 1968"));
    TFamAttributes *childless = pedigree.famAttributes().locate(carol, dennis);
    ASSERT_NE(childless, nullptr);
    EXPECT_TRUE(childless->noissue());
    EXPECT_TRUE(childless->informal());
    EXPECT_EQ(childless->NoIssueReason(), QStringLiteral("Vasectomy"));
    // A partnership without issue is kept twice: as attributes of the pair and as an entry in this
    // list, whose partners are again positions in the symbol list.
    ASSERT_EQ(pedigree.noIssueRelationshipList.Count(), 1);
    EXPECT_EQ(pedigree.noIssueRelationshipList.getRelationship(0)->partner1(),
              pedigree.indexOfSymbol(carol));
    // Edward's partner is of another family: that row joins nobody.
    EXPECT_EQ(pedigree.famAttributes().locate(nullptr, edward), nullptr);

    // Diagnoses by version-3 id, with their first age; the family's diseases only.
    ASSERT_EQ(carol->numManifestations(), 1);
    const TIndManifestation &carols = *carol->getManifestation(0);
    // An individual's diagnosis carries only an id; its text has to be looked up in the shared
    // list of manifestations.
    EXPECT_EQ(Manifestations().getManifestation(carols.ID())->description(),
              QStringLiteral("Breast cancer"));
    EXPECT_EQ(carols.ManifestationStatus().getAgeDiagnosed(1), 42);
    ASSERT_EQ(beryl->numManifestations(), 1);
    EXPECT_EQ(Manifestations().getManifestation(beryl->getManifestation(0)->ID())->description(),
              QStringLiteral("Ovarian cancer"));
    // A disease that nobody in this family has must not be added to the shared list by the load,
    // so the search is expected to give -1 for not found.
    QString unused = QStringLiteral("Colon cancer");
    EXPECT_EQ(Manifestations().findByName(unused, 0, 0, false, -1, QString()), -1);

    ASSERT_EQ(pedigree.numAnnotations(), 1);
    EXPECT_TRUE(pedigree.getAnnotation(0)->stream().contains("Branch \\{left\\}\\par C:\\\\notes"));

    // Parents above their children once the y axis is turned over.
    EXPECT_EQ(arthur->row(), beryl->row());
    EXPECT_GT(carol->row(), arthur->row());
    // The drawing is shifted so that the smallest x and the smallest y come out as 6.
    EXPECT_EQ(std::min({arthur->pX(), carol->pX(), dennis->pX()}), 6);
    EXPECT_EQ(std::min({arthur->pY(), carol->pY()}), 6);

    // Stored at once.
    EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), pedigrees + 1);
    ASSERT_GE(pedigree.DBPedigreeID(), 0);
    // The rows are counted by the id the pedigree received on storing, which shows that the id in
    // memory and the rows in the database belong together.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = %1")
                         .arg(pedigree.DBPedigreeID()))
                  .toInt(),
              5);
}

// The user fields reach the people they belong to, found by their version-3 id; an individual
// without every field gets no row; the table is made once.
TEST_F(Orvane3SourceTest, userFieldsAreCopiedByVersion3IdIntoOneTable)
{
    answerTableMessage();
    TPedigree pedigree;
    ASSERT_EQ(load(701, pedigree, QStringLiteral("V3-1")), 0);
    const QSqlDatabase user = userDB();
    ASSERT_TRUE(user.tables().contains(QStringLiteral("Orvane3Clinic")));
    // Of the five individuals only Arthur and Beryl have a value in every field, hence two rows.
    EXPECT_EQ(scalar(user, QStringLiteral("SELECT COUNT(*) FROM Orvane3Clinic")).toInt(), 2);
    for (const auto &[first, notes, weight, children, smoker, grade] :
         {std::tuple{"Arthur", "O'Brien said so", 71.5, 2, 1, "A"},
          std::tuple{"Beryl", "none", 60.0, 3, 0, "B"}}) {
        SCOPED_TRACE(first);
        const TSymbol *ind = named(pedigree, first);
        ASSERT_NE(ind, nullptr);
        QSqlQuery row(user);
        // AccessionNo is the individual's id in the pedigree database, not the version-3 id. That
        // id exists only once the individual is stored, so the user fields can't be written before
        // the family is.
        ASSERT_TRUE(row.exec(QStringLiteral("SELECT PedigreeID, [Notes], [Weight kg], "
                                            "[Children], [Smoker], [Grade] FROM Orvane3Clinic "
                                            "WHERE AccessionNo = ")
                             + ind->getDBID(PedigreeDB)));
        ASSERT_TRUE(row.next());
        EXPECT_EQ(row.value(0).toInt(), pedigree.DBPedigreeID());
        EXPECT_EQ(row.value(1).toString(), QLatin1String(notes));
        EXPECT_DOUBLE_EQ(row.value(2).toDouble(), weight);
        EXPECT_EQ(row.value(3).toInt(), children);
        EXPECT_EQ(row.value(4).toInt(), smoker);
        EXPECT_EQ(row.value(5).toString(), QLatin1String(grade));
    }
    // A unique index on both keys.
    EXPECT_EQ(scalar(user,
                     QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                    "tbl_name = 'Orvane3Clinic' AND sql LIKE 'CREATE UNIQUE%'"))
                  .toInt(),
              1);

    // The next family finds the table made: no message, and its incomplete fields give no row.
    ui().reset();
    TPedigree second;
    ASSERT_EQ(load(701, second, QStringLiteral("V3-2")), 0);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(scalar(user, QStringLiteral("SELECT COUNT(*) FROM Orvane3Clinic")).toInt(), 2);
}

// Code 717 asks for the family through the find dialog. The unknown "nobody" leads to a question,
// OK brings the dialog back, and its second answer, V3-2, is loaded, which makes two dialog calls.
TEST_F(Orvane3SourceTest, theFindDialogIsShownAgainUntilAFamilyIsReadOrCancelled)
{
    fFound = {QStringLiteral("nobody"), QStringLiteral("V3-2")};
    ui().answerMessage([](const TMessageRequest &shown) {
        EXPECT_EQ(shown.title, QStringLiteral("Loading pedigree from a Orvane 3 DB"));
        EXPECT_EQ(shown.instruction,
                  QStringLiteral("No Orvane3 pedigree number \"nobody\"\r\nor author is invalid"));
        EXPECT_EQ(shown.icon, int(tiQuestion));
        return int(mrOk);
    });
    answerTableMessage();
    TPedigree pedigree;
    EXPECT_EQ(load(717, pedigree), 0);
    EXPECT_EQ(fFindCalls, 2);
    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("V3-2"));
    ASSERT_EQ(pedigree.numSymbols(), 1);
    EXPECT_EQ(pedigree.getSymbol(0)->DOB().toQDate(), QDate(1992, 2, 29));

    // Cancel in the question, or in the dialog, ends the load.
    fFindCalls = 0;
    // One entry is enough here: cancelling the question must end the load without asking the
    // dialog a second time.
    fFound = {QStringLiteral("nobody")};
    ui().answerMessage(mrCancel);
    TPedigree cancelled;
    EXPECT_EQ(load(717, cancelled), -2);
    fFindCalls = 0;
    // With no entries the dialog itself returns an empty string, so the load ends after one call
    // and without a question.
    fFound.clear();
    EXPECT_EQ(load(717, cancelled), -2);
    EXPECT_EQ(fFindCalls, 1);
}

// After the question for a family that is not there, nothing is loaded whatever the answer.
TEST_F(Orvane3SourceTest, aFamilyThatCannotBeFoundStoresNothing)
{
    const int pedigrees = storedRows(QStringLiteral("Pedigrees"));
    // Code 701 has no dialog to go back to, so OK and Cancel must both end in -2 with an empty
    // pedigree.
    for (const int answer : {int(mrOk), int(mrCancel)}) {
        ui().answerMessage([answer](const TMessageRequest &shown) {
            EXPECT_EQ(shown.instruction,
                      QStringLiteral("No pedigree number \"V3-9\"\r\nor author is invalid"));
            return answer;
        });
        TPedigree pedigree;
        EXPECT_EQ(load(701, pedigree, QStringLiteral("V3-9")), -2);
        EXPECT_EQ(pedigree.numSymbols(), 0);
    }
    EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), pedigrees);
    EXPECT_FALSE(fOrvane3->wasDataSource());
}

// A version-3 database that fails under the family's row is reported: the family is not called
// unknown, and the find dialog is not shown again.
TEST_F(Orvane3SourceTest, aDatabaseThatFailsUnderTheFamilyIsReportedNeverAsAnUnknownFamily)
{
    {
        // The inner block destroys the database handle and the query before removeDatabase is
        // called, since Qt requires that nothing refers to a connection that is being removed.
        QSqlDatabase file =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v3gone"));
        file.setDatabaseName(fFile);
        ASSERT_TRUE(file.open());
        QSqlQuery gone(file);
        // With the table renamed the file still opens but the query for the family fails. This
        // separates a failing database from a family that is simply absent.
        ASSERT_TRUE(gone.exec(QStringLiteral("ALTER TABLE PEDCORE RENAME TO Gone")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v3gone"));
    const int pedigrees = storedRows(QStringLiteral("Pedigrees"));
    for (const int code : {717, 701}) {
        SCOPED_TRACE(code);
        ui().reset();
        fFindCalls = 0;
        // If the dialog were wrongly shown again, the empty second entry would cancel it. The test
        // would then fail on the number of calls instead of running past the list.
        fFound = {QStringLiteral("V3-1"), QString()};
        ui().answerMessage(mrOk);
        TPedigree pedigree;
        EXPECT_EQ(load(code, pedigree, QStringLiteral("V3-1")), -2);
        EXPECT_EQ(pedigree.numSymbols(), 0);
        EXPECT_EQ(fFindCalls, code == 717 ? 1 : 0);
        ASSERT_EQ(ui().messages.size(), 1u);
        for (const TMessageRequest &shown : ui().messages) {
            EXPECT_TRUE(shown.instruction.startsWith(QStringLiteral("An error occurred")))
                << shown.instruction.toStdString();
            EXPECT_TRUE(shown.content.contains(QStringLiteral("no such table")))
                << shown.content.toStdString();
        }
    }
    EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), pedigrees);
    EXPECT_FALSE(fOrvane3->wasDataSource());
}

// Loading a family also stores it, so the right to write is checked before anything is asked. The
// dialog callback must therefore not be called at all.
TEST_F(Orvane3SourceTest, aUserWhoMayOnlyReadIsRefusedBeforeTheDialog)
{
    logOnReadOnly();
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    EXPECT_EQ(load(717, pedigree), -2);
    EXPECT_EQ(fFindCalls, 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("This user may only read pedigrees."));
}

// The batch hands out every family, the first one too, and logs what fails without asking.
TEST_F(Orvane3SourceTest, theBatchListsEveryFamilyAndLogsFailures)
{
    ASSERT_TRUE(OpenBatchLogFile());
    int count = 0;
    ASSERT_TRUE(fOrvane3->initOrvane3Batch(count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(fOrvane3->DatabaseName(), fFile);
    QStringList ids;
    QString id;
    // The ids come one per call until the function returns false. They are version-3 ids as text
    // and are what code 719 expects as its number.
    while (fOrvane3->nextOrvane3Batch(id))
        ids << id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    answerTableMessage();
    TPedigree first;
    // The "1" is the version-3 id, while the pedigree ends up with its family number, V3-1, which
    // is also what the log shows for a success.
    EXPECT_EQ(load(719, first, QStringLiteral("1")), 0);
    EXPECT_TRUE(first.IsPartOfBatch());
    EXPECT_EQ(first.PedigreeNumber(), QStringLiteral("V3-1"));
    TPedigree missing;
    EXPECT_EQ(load(719, missing, QStringLiteral("7")), -2);
    EXPECT_EQ(batchLog(), QStringLiteral("     V3-1\r\n     Failed - no family 7\r\n"));
    EXPECT_EQ(ui().messages.size(), 1u); // the table's note only

    // A database of one family is a batch of one.
    QSqlDatabase file = fOrvane3->Orvane3Connection().database();
    // The family is deleted through the source's own connection, so the next initOrvane3Batch
    // counts anew and finds one.
    orvane3fixture::run(file, {QStringLiteral("DELETE FROM PEDCORE WHERE PedID = 2")}, nullptr);
    ASSERT_TRUE(fOrvane3->initOrvane3Batch(count));
    EXPECT_EQ(count, 1);
}

// The failed connection is tried once per source. The first load brings up the connection's
// messages, and later calls only state that there is none.
TEST_F(Orvane3SourceTest, withoutAConnectionTheBatchLogsItAndALoadTellsIt)
{
    QFile::remove(fFile);
    DBConnections().Connections[std::size_t(Orvane3DB)].connectionStr =
        orvane3fixture::jetConnection(fDir.filePath(QStringLiteral("missing.mdb")));
    // The source is built again after the string has changed, so that nothing opened for the
    // earlier file is still in use.
    makeSource();
    // The connection's own report and its offer to set it up, then this source's messages.
    ui().answerMessage(mrOk);
    ui().answerMessage(mrCancel);
    ui().answerMessage([](const TMessageRequest &shown) {
        EXPECT_EQ(shown.instruction, QStringLiteral("Unable to open Orvane3 data source."));
        return int(mrOk);
    });
    ASSERT_TRUE(OpenBatchLogFile());
    TPedigree batch;
    EXPECT_EQ(load(719, batch, QStringLiteral("1")), -2);
    EXPECT_EQ(batchLog(), QStringLiteral("     Failed - no connection to the database\r\n"));
    // Tried once: the next load only tells that there is none.
    ui().answerMessage([](const TMessageRequest &shown) {
        EXPECT_EQ(shown.instruction, QStringLiteral("No Orvane3 connection available"));
        return int(mrCancel);
    });
    TPedigree pedigree;
    EXPECT_EQ(load(701, pedigree, QStringLiteral("V3-1")), -2);
    // Starts at -1 so that the 0 checked below proves that the count is set even when the batch
    // can't start.
    int count = -1;
    EXPECT_FALSE(fOrvane3->initOrvane3Batch(count));
    EXPECT_EQ(count, 0);
}

// An individual placed at a negative y says the axis points down: rows keep their order.
TEST_F(Orvane3SourceTest, aNegativeYKeepsTheRowsInOrder)
{
    QString error;
    QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v3y"));
    file.setDatabaseName(fFile);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(orvane3fixture::run(
        file, {QStringLiteral("UPDATE INDCORE SET Ycoord = -400 WHERE IndID = 11")}, &error))
        << error.toStdString();
    file.close();
    // The handle is replaced by an empty one because removeDatabase must not be called while a
    // QSqlDatabase object still refers to the connection.
    file = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("v3y"));

    answerTableMessage();
    TPedigree pedigree;
    ASSERT_EQ(load(701, pedigree, QStringLiteral("V3-1")), 0);
    const TSymbol *arthur = named(pedigree, "Arthur");
    const TSymbol *carol = named(pedigree, "Carol");
    ASSERT_TRUE(arthur && carol);
    EXPECT_LT(carol->row(), arthur->row());
}

// A write that fails takes back everything the load wrote: no row, no ids, no user fields.
TEST_F(Orvane3SourceTest, aFailedWriteLeavesNothingStored)
{
    const int pedigrees = storedRows(QStringLiteral("Pedigrees"));
    // The callback sees each statement, and a false return makes it fail, here at the insert of
    // the individuals, so the load breaks off in the middle of storing. It is held in an optional
    // so that the recording can end before the test does.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [](const QString &sql, const QVariantList &) {
            return !sql.contains(QStringLiteral("INSERT INTO Individuals"), Qt::CaseInsensitive);
        });
    // More answers than needed are prepared, because the number of messages is not what is tested.
    // The reset further down drops those left over.
    for (int i = 0; i < 8; ++i)
        ui().answerMessage(mrOk);
    TPedigree pedigree;
    EXPECT_EQ(load(701, pedigree, QStringLiteral("V3-1")), -1);
    // Recording has to stop here, so that the queries below run without the callback.
    recording.reset();
    ui().reset();
    EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), pedigrees);
    // Ids handed out during the failed load would refer to rows that were taken back, so the
    // pedigree and its symbols must be without them again.
    EXPECT_EQ(pedigree.DBPedigreeID(), -1);
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        EXPECT_TRUE(pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty());
    EXPECT_FALSE(userDB().tables().contains(QStringLiteral("Orvane3Clinic")));
    EXPECT_FALSE(fOrvane3->wasDataSource());
}

// Families of the version-3 database that the pedigree database should not keep as they stand:
// the check before storing mends them and names the individuals in one message, and the family
// read back from the pedigree database is the family mended.
TEST_F(Orvane3SourceTest, hostileFamiliesAreMendedBeforeTheyAreStored)
{
    // Long enough to exceed the column; the width it is cut to is asked of the database, not
    // assumed.
    const QString longName(5000, QLatin1Char('x'));
    const int width = keptTextWidth(pedigreeDB(), QStringLiteral("Individuals"),
                                        QStringLiteral("Forenames"));
    ASSERT_GT(width, 0);
    // Each case changes the version-3 file, names the message expected from the check, and undoes
    // its change afterwards, because all cases share one file.
    struct Case
    {
        const char *name;
        QString change; // on the version-3 file
        QString undo;
        QString says;
        QString content; // empty: not compared
    };
    // Partnership 101 is that of Arthur and Beryl, so the first case makes Arthur the child of his
    // own marriage and both his parent links are cut. In the second case two rows carry id 11
    // after the change, so the undo has to pick Edward's row by name; by id it would renumber
    // Arthur as well.
    const Case cases[] = {
        {"own father",
         QStringLiteral("UPDATE INDCORE SET PrntMarID = 101 WHERE IndID = 11"),
         QStringLiteral("UPDATE INDCORE SET PrntMarID = 0 WHERE IndID = 11"),
         QStringLiteral("Parent links were cut because they made an individual their own "
                        "ancestor."),
         QStringLiteral("1 (Arthur Ashdown): mother 2 (Beryl Ashdown)\n"
                        "1 (Arthur Ashdown): father 1 (Arthur Ashdown)")},
        {"one id twice",
         QStringLiteral("UPDATE INDCORE SET IndID = 11 WHERE IndID = 15"),
         QStringLiteral("UPDATE INDCORE SET IndID = 15 WHERE FName = 'Edward'"),
         QStringLiteral("Some individuals share an id."),
         QStringLiteral("Orvane3 id \"11\": 1 (Arthur Ashdown), 2 (Edward Ashdown)")},
        {"a first name longer than its column",
         QStringLiteral("UPDATE INDCORE SET FName = '%1' WHERE IndID = 13").arg(longName),
         QStringLiteral("UPDATE INDCORE SET FName = 'Carol' WHERE IndID = 13"),
         QStringLiteral("Some texts were longer than the pedigree database keeps and were cut."),
         QString()},
    };
    // Runs statements on the file through a short-lived connection. A failed ASSERT in here leaves
    // only the lambda, so the test itself goes on and reports what follows too.
    const auto onFile = [this](const QStringList &statements) {
        QString error;
        {
            QSqlDatabase file =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v3h"));
            file.setDatabaseName(fFile);
            ASSERT_TRUE(file.open());
            ASSERT_TRUE(orvane3fixture::run(file, statements, &error)) << error.toStdString();
            file.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("v3h"));
    };
    // Puts each individual on one line as first name, last name, id, mother and father. Two
    // pedigrees can then be compared as lists, and the parents are the parts from number 3 on.
    const auto fields = [](const TPedigree &pedigree) {
        QStringList lines;
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TSymbol &s = *pedigree.getSymbol(i);
            lines << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(s.FirstName(), s.LastName(), s.individualID())
                         .arg(s.MumID())
                         .arg(s.DadID());
        }
        return lines;
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        // Each case loads the family under a number of its own, V3-H1 to V3-H3, so it is stored
        // and read back apart from the others.
        const QString number = QStringLiteral("V3-H%1").arg(++n);
        onFile({QStringLiteral("UPDATE PEDCORE SET UPedID = '%1' WHERE PedID = 1").arg(number),
                c.change});
        // The user-field table is made, and told of, by the first load only.
        if (n == 1)
            answerTableMessage();
        ui().answerMessage(mrOk);
        TPedigree pedigree;
        ASSERT_EQ(load(701, pedigree, number), 0);
        // Undone right after the load, before the checks that could end the test. The family
        // number is left changed, since the next case overwrites it.
        onFile({c.undo});
        ASSERT_FALSE(ui().messages.empty());
        // In the first case the note about the user-field table comes before it, so the message of
        // the check is the last one.
        const TMessageRequest &told = ui().messages.back();
        EXPECT_EQ(told.title, QStringLiteral("Loading pedigree from a Orvane3 DB"));
        EXPECT_EQ(told.instruction, c.says);
        if (!c.content.isEmpty()) {
            EXPECT_EQ(told.content, c.content);
        }
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            EXPECT_LE(pedigree.getSymbol(i)->FirstName().size(), width);

        ASSERT_EQ(pedigree.PedigreeNumber(), number);
        TPedigree stored;
        ASSERT_EQ(readBack(pedigree, stored), 0);
        EXPECT_EQ(fields(stored), fields(pedigree));
        // Arthur is nobody's child in any case: never his own wife's son.
        ASSERT_GT(stored.numSymbols(), 0);
        // Taking everything from part 3 on leaves mother and father, so a line such as
        // "Arthur|Ashdown|I-11|-1|-1" gives "-1|-1".
        EXPECT_EQ(fields(stored).value(0).section(QLatin1Char('|'), 3), QStringLiteral("-1|-1"));
    }
}

// The codes are single values and not a range: 700 and 718 lie right beside served ones and are
// refused.
TEST_F(Orvane3SourceTest, theCodesItServes)
{
    for (const int code : {701, 717, 719, 5701})
        EXPECT_TRUE(fOrvane3->actionsVersionNumber(code)) << code;
    for (const int code : {700, 718, 601, 419})
        EXPECT_FALSE(fOrvane3->actionsVersionNumber(code)) << code;
    EXPECT_EQ(fOrvane3->sourceName, QStringLiteral("Orvane3 Database"));
}

} // namespace
