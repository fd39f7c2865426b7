/*
 * Runs the Rezuz source's load, refresh and write paths against small databases built by the test
 * fixture, with dialogs answered from a script. Most load tests queue the answers, call load, then
 * check its result code, the messages shown, the pedigree in memory and the rows in the pedigree
 * database. The disease list, the connections and the message script are shared, so the order of
 * steps matters: a connection must be open before a test changes a table through it, and answers
 * must be queued before the call that asks. In the load tests 0 means the family was read and
 * stored, while -1 and -2 mean that nothing was stored. Tests that refuse a write compare the
 * tables with a count or copy taken beforehand.
 */
#include "TEthnicityTakenBack.h"
#include "TLongTextsFamily.h"
#include "TRezuzSourceTest.h"
#include "TStoredRows.h"
#include "model/uManifestations.h"
#include "model/uSymbols.h"
#include "sources/uSourceChecks.h"
#include "sources/uXMLValues.h"

#include <QSqlField>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// Gives one line for each message shown, as title / instruction. The tests stream it into failed
// assertions, so that an unexpected dialog can be read in the failure itself.
QString messageTexts(const TScriptedPresenter &ui)
{
    QStringList lines;
    for (const TMessageRequest &m : ui.messages)
        lines << m.title + QStringLiteral(" / ") + m.instruction;
    return lines.join(QLatin1Char('\n'));
}

// Searches the shared disease list for an exact description and answers the index that
// hasManifestation takes, or -1 if the list lacks the name. A load can add to the list, so look
// the index up after the load.
int diseaseIndex(const QString &name)
{
    for (int i = 0; i < Manifestations().numManifestations(); ++i)
        if (Manifestations().getManifestation(i)->description() == name)
            return i;
    return -1;
}

/** A patient row of the named columns, each a text or null. */
QSqlRecord patientRow(const std::vector<std::pair<const char *, QVariant>> &columns)
{
    // A column that is not named is missing from the record altogether, which is another case than
    // a column that is there and null. The reader has to cope with both.
    QSqlRecord row;
    for (const auto &[name, value] : columns) {
        QSqlField field(QLatin1String(name), QMetaType(QMetaType::QString));
        field.setValue(value);
        row.append(field);
    }
    return row;
}

} // namespace

// ---- the whole load ----

TEST_F(TRezuzSourceTest, aFamilyIsReadWithItsPatientsDiagnosesAndTestsAndStored)
{
    ui().answerMessage(mrOk); // the new individuals
    TPedigree pedigree;
    // An assertion that ends the test, since all that follows reads the loaded family. The
    // streamed texts tell which dialog stopped the load.
    ASSERT_EQ(load(pedigree), 0) << messageTexts(ui()).toStdString();
    EXPECT_EQ(fFindCalls, 1);
    ASSERT_EQ(ui().messages.size(), 1u) << messageTexts(ui()).toStdString();
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("4 new individuals have been added."));

    // The family row.
    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("52"));
    EXPECT_EQ(pedigree.name(), QStringLiteral("Jones family"));
    EXPECT_EQ(pedigree.Comment(), QStringLiteral("Seen in clinic"));
    EXPECT_EQ(pedigree.ReviewBy(), QStringLiteral("Dr Wren"));
    EXPECT_EQ(pedigree.ReviewDate().AsDateTime(), qDateToDateTime(QDate(2020, 3, 4)));
    EXPECT_EQ(pedigree.DateCreated().AsDateTime(), qDateToDateTime(QDate(2019, 5, 6)));

    // The patients, linked to their parents.
    ASSERT_EQ(pedigree.numSymbols(), 4);
    EXPECT_EQ(pedigree.numNewInds, 4);
    TSymbol *john = byRezuz(pedigree, 1001);
    TSymbol *mary = byRezuz(pedigree, 1002);
    TSymbol *ann = byRezuz(pedigree, 1003);
    TSymbol *peter = byRezuz(pedigree, 1004);
    // The pointers are dereferenced from here on, so a patient who was not found must end the
    // test.
    ASSERT_TRUE(john && mary && ann && peter);
    EXPECT_EQ(ann->individualID(), QStringLiteral("52.7"));
    // Parents are held as positions in the pedigree and not as Rezuz ids, with -1 for no parent.
    // The expected value is therefore looked up from the symbol instead of being written as 1001.
    EXPECT_EQ(ann->DadID(), pedigree.indexOfSymbol(john));
    EXPECT_EQ(ann->MumID(), pedigree.indexOfSymbol(mary));
    EXPECT_EQ(peter->DadID(), pedigree.indexOfSymbol(john));
    EXPECT_EQ(john->DadID(), -1);
    EXPECT_EQ(mary->sex(), female);
    EXPECT_EQ(peter->sex(), male);
    EXPECT_EQ(john->IndState(), Deceased);
    EXPECT_EQ(john->DOD().AsDateTime(), qDateToDateTime(QDate(2001, 7, 8)));
    EXPECT_EQ(ann->DOB().AsDateTime(), qDateToDateTime(QDate(1970, 5, 1)));
    EXPECT_EQ(ann->probandStatus(), proband);
    EXPECT_EQ(pedigree.numProbands(), 1);
    EXPECT_EQ(ann->comment(), QStringList{QStringLiteral("Keeps a diary")});
    // Joined from two columns, the previous first name and the previous last name, with one space
    // between them.
    EXPECT_EQ(mary->PreviousName(), QStringLiteral("Ann Smith"));

    // Statuses with marks: F the disease, ? the query mark, C the carrier mark, T a line of
    // information; a status with an empty mark nothing.
    const int breast = diseaseIndex(QStringLiteral("Breast cancer"));
    // A missing disease would give -1, which is no index to ask hasManifestation about, so the
    // test ends here in that case.
    ASSERT_GE(breast, 0);
    EXPECT_GE(ann->hasManifestation(breast), 0);
    EXPECT_EQ(diseaseIndex(QStringLiteral("Ovarian cancer")), -1);
    EXPECT_TRUE(peter->SymbolSet().contains(eQuery));
    EXPECT_TRUE(mary->SymbolSet().contains(eCarrier));
    EXPECT_EQ(mary->hasManifestation(breast), -1);
    EXPECT_EQ(john->numManifestations(), 0);
    EXPECT_TRUE(john->AdditionalInfo().contains(QStringLiteral("Seen")));

    // The test result of the row with a test; the row without one gives none.
    ASSERT_EQ(ann->testResults().size(), 1u);
    EXPECT_EQ(ann->testResults()[0]->ttTest, QStringLiteral("BRCA1"));
    EXPECT_EQ(ann->testResults()[0]->ttDetail, QStringLiteral("c.68_69delAG"));
    EXPECT_TRUE(peter->testResults().empty());

    // Stored: the family, its individuals and the diagnosis.
    EXPECT_NE(pedigree.DBPedigreeID(), -1);
    // Counted with a query and not through the pedigree object, so that it proves what reached the
    // tables.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = %1")
                         .arg(pedigree.DBPedigreeID()))
                  .toInt(),
              4);
    // The family is reached through Individuals. The one row is Ann's breast cancer: the query and
    // carrier marks of Peter and Mary are kept as symbols and add no diagnosis row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IndividualManifestations im "
                                    "JOIN Individuals i ON i.InternalIndividualID = "
                                    "im.InternalIndividualID WHERE i.PedigreeID = %1")
                         .arg(pedigree.DBPedigreeID()))
                  .toInt(),
              1);
    EXPECT_EQ(fRezuz->sourceDataItemsDisabled, rezuzDisabledDataItems());
    EXPECT_TRUE(fRezuz->sourceDataItemsDisabled.contains(iiDod));
}

TEST_F(TRezuzSourceTest, withoutTheMarkColumnOnlyTheStatusAffectedGivesADisease)
{
    // Builds a Rezuz without two columns of the patient and status tables' usual shape. The load
    // must find out that they are missing and go on without them instead of failing.
    rezuzfixture::TShape shape;
    shape.pedigreeSymbol = false;
    shape.previousFirstName = false;
    makeRezuz(shape);
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(pedigree), 0) << messageTexts(ui()).toStdString();
    const int breast = diseaseIndex(QStringLiteral("Breast cancer"));
    ASSERT_GE(breast, 0);
    EXPECT_GE(byRezuz(pedigree, 1003)->hasManifestation(breast), 0);
    // The same patients carry these symbols when the mark column is there, so the marks alone gave
    // them; the text of the status does not.
    EXPECT_FALSE(byRezuz(pedigree, 1004)->SymbolSet().contains(eQuery));
    EXPECT_FALSE(byRezuz(pedigree, 1002)->SymbolSet().contains(eCarrier));
    EXPECT_EQ(byRezuz(pedigree, 1002)->hasManifestation(breast), -1);
    // Without PREVIOUS_FIRSTNAME the previous name is PREVIOUS_NAME alone.
    EXPECT_EQ(byRezuz(pedigree, 1002)->PreviousName(), QStringLiteral("Smith"));
}

TEST_F(TRezuzSourceTest, aFamilyWithoutItsRowIsNamedByItsNumber)
{
    // Opens the connection first, because the row is deleted through it before the load runs.
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    // Empties the table but leaves it in place. Reading it then succeeds with no row, so the load
    // shows no failure, unlike the dropped table in the next test.
    rezuzExec(QStringLiteral("DELETE FROM PEDIGREE"));
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(pedigree), 0) << messageTexts(ui()).toStdString();
    EXPECT_EQ(pedigree.name(), QStringLiteral("52"));
    EXPECT_EQ(pedigree.CreatedBy(), QStringLiteral("tester"));
    EXPECT_EQ(pedigree.numSymbols(), 4);
}

// A step that cannot be read is told under its own title; the load goes on and answers 0.
TEST_F(TRezuzSourceTest, aStepThatCannotBeReadIsToldAndTheLoadGoesOn)
{
    struct Case
    {
        // The table taken away before the load. The flag below tells whether it lives in the
        // reference database or in the data file.
        const char *dropped;
        bool reference;
        const char *title;
        // The symbols expected in the pedigree. Only a missing PATIENT table leaves none; the
        // other steps lose their own data and keep all four patients.
        int individuals;
        size_t messages; // the new individuals' message included
    };
    // Two messages are the failed step and the new individuals. PATIENT gives three because
    // individuals, diagnoses and test results each fail, and with nobody added there is no message
    // about new individuals.
    const Case cases[] = {
        {"PEDIGREE", false, "Loading pedigree from REZUZ", 4, 2},
        // The diagnoses and tests are read through the patients too.
        {"PATIENT", false, "Loading individuals from REZUZ", 0, 3},
        {"DISEASE_STATUS", true, "Loading Disease_Status from REZUZ", 4, 2},
        {"PAT_DISEASE", false, "Loading manifestations from REZUZ", 4, 2},
        {"PAT_TEST", false, "Loading test results from REZUZ", 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dropped);
        // Each case drops a table, so the databases are built anew for the next one. The message
        // script is cleared too, as the checks below count messages from zero.
        makeRezuz(rezuzfixture::TShape{});
        ui().reset();
        ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
        // The connection must be open by now, since the table is dropped through the source's own
        // connection to the database that holds it.
        exec(QStringLiteral("DROP TABLE ") + QLatin1String(c.dropped),
             c.reference ? fRezuz->SMSRefConnection().database()
                         : fRezuz->RezuzConnection().database());
        fNumber = QStringLiteral("52");
        for (size_t i = 0; i < c.messages; ++i)
            ui().answerMessage(mrOk);
        TPedigree pedigree;
        // Each family is new to the pedigree database: the one stored before goes.
        exec(QStringLiteral("DELETE FROM Pedigrees WHERE UserPedigreeID = '52'"));
        // The load answers 0 although a step failed: what could be read is kept and stored, as the
        // database id below shows.
        EXPECT_EQ(load(pedigree), 0);
        ASSERT_EQ(ui().messages.size(), c.messages) << messageTexts(ui()).toStdString();
        // The failed step speaks first, and the message about the new individuals comes at the end
        // of the load.
        EXPECT_EQ(ui().messages[0].title, QLatin1String(c.title));
        EXPECT_TRUE(
            ui().messages[0].instruction.startsWith(QStringLiteral("Pedigree read failed: ")));
        EXPECT_EQ(pedigree.numSymbols(), c.individuals);
        EXPECT_NE(pedigree.DBPedigreeID(), -1);
        // Test results are read after the diagnoses, so this shows that a failed step does not
        // stop the one behind it.
        if (QLatin1String(c.dropped) == QLatin1String("PAT_DISEASE")) {
            EXPECT_EQ(byRezuz(pedigree, 1003)->testResults().size(), 1u);
        }
    }
}

// ---- loads that read nothing ----

TEST_F(TRezuzSourceTest, aLoadThatCannotGoOnAnswersAtOnceAndStoresNothing)
{
    // Taken before the first of the four loads and compared once at the end, so a row left by any
    // of them would show.
    const int before = storedRows(QStringLiteral("Pedigrees"));

    // The find dialog cancelled.
    fNumber.clear();
    TPedigree cancelled;
    // -2 stands for a load that was called off or refused, with no message of its own here.
    // Failures answer -1.
    EXPECT_EQ(load(cancelled), -2);
    EXPECT_TRUE(ui().messages.empty());

    // A user who may only read: refused before any dialog.
    logOnReadOnly();
    // The cancelled load above has already counted a call, so the counter is cleared to show that
    // this one opens no dialog.
    fFindCalls = 0;
    ui().answerMessage(mrOk);
    TPedigree refused;
    EXPECT_EQ(load(refused), -2);
    EXPECT_EQ(fFindCalls, 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, sources::kReadOnlyUser);
    // Editing rights are given back, or the loads below would end at the read-only check instead
    // of at the point they are meant to test.
    logOn(TUserDetails::kEditor);

    // The code that names no family.
    ui().reset();
    ui().answerMessage(mrOk);
    TPedigree none;
    QString info;
    bool boxSet = false;
    // Called directly because the code itself is the case: 501 is accepted by
    // actionsVersionNumber, yet it ends here with -1 and without opening the find dialog.
    EXPECT_EQ(fRezuz->getPedigree(501, none, info, {}, boxSet, false), -1);
    EXPECT_EQ(fFindCalls, 0);

    // The family is stored and is not to be updated.
    ui().reset();
    fNumber = QStringLiteral("52");
    TPedigree stored;
    EXPECT_EQ(load(stored,
                   [](TPedigree &, bool &adding, bool) {
                       // Answering true while adding is false says that the family is known and is
                       // to be left as it is. The load then ends with -2 before any individual is
                       // read.
                       adding = false;
                       return true;
                   }),
              -2);
    EXPECT_EQ(stored.numSymbols(), 0);
    EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), before);
}

TEST_F(TRezuzSourceTest, aRezuzThatCannotBeReachedEndsTheLoadWithoutTheFindDialog)
{
    // The path leads into a subfolder called none, so that opening the data file fails.
    setRezuzConnection(
        rezuzfixture::jetConnection(fDir.filePath(QStringLiteral("none/smsData.mdb"))));
    // Each connection's failure and its offer to set it up (declined), then the source's own
    // message.
    answerUpTo(12, [](const TMessageRequest &m) {
        // Told apart by title: the source's own message is confirmed, and everything else, the
        // offers to set up a connection among them, is declined. Twelve answers are a ceiling and
        // not an expected count.
        return m.title == QStringLiteral("Checking Rezuz datasource") ? int(mrOk) : int(mrCancel);
    });
    TPedigree pedigree;
    EXPECT_EQ(load(pedigree), -1);
    EXPECT_EQ(fFindCalls, 0);
    // Takes the messages out of the script, which the check for silence further down relies on.
    const std::vector<TMessageRequest> shown = takeMessages();
    ASSERT_FALSE(shown.empty());
    // The source's message is looked for at the end, since the failures of the single connections
    // are reported before it.
    EXPECT_EQ(shown.back().title, QStringLiteral("Checking Rezuz datasource"));
    EXPECT_EQ(shown.back().instruction, QStringLiteral("Unable to open Rezuz data source."));
    // Tried once: later calls answer what the first found; a silent one says nothing, a load
    // says again that Rezuz cannot be reached.
    EXPECT_FALSE(fRezuz->connectionIsAvailable());
    EXPECT_TRUE(ui().messages.empty());
    ui().answerMessage(mrOk);
    EXPECT_EQ(load(pedigree), -1);
    EXPECT_EQ(fFindCalls, 0);
    const std::vector<TMessageRequest> again = takeMessages();
    // One message and not the whole series again, because the connections are not tried a second
    // time.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].instruction, QStringLiteral("Unable to open Rezuz data source."));
}

TEST_F(TRezuzSourceTest, withoutTheWindowNoFamilyIsChosenAndNothingIsStored)
{
    setLoadingWithoutWindow(true);
    const int before = storedRows(QStringLiteral("Pedigrees"));
    ui().answerMessage(mrOk); // the family has no number
    TPedigree pedigree;
    // The answer is -1 and not the -2 of a cancelled dialog: the find dialog does not appear at
    // all, so the load goes on without a number and fails on that.
    EXPECT_EQ(load(pedigree), -1);
    EXPECT_EQ(fFindCalls, 0);
    ASSERT_FALSE(ui().messages.empty());
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("The pedigree does not have a number. "));
    EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), before);
}

// A write that fails takes back everything the load wrote, and the ids it gave.
TEST_F(TRezuzSourceTest, aFailedWriteLeavesNoRowsAndNoIds)
{
    const int pedigrees = storedRows(QStringLiteral("Pedigrees"));
    const int individuals = storedRows(QStringLiteral("Individuals"));
    // Refuses the statement that inserts individuals by answering false, and lets all others run.
    // The match is on the whole word Individuals, so inserts into IndividualManifestations or
    // IndividualTestResults would pass. Held in an optional so that it can be taken away before
    // the test ends.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [](const QString &sql, const QVariantList &) {
            return !sql.contains(QStringLiteral("INSERT INTO Individuals"), Qt::CaseInsensitive);
        });
    // Counted before the load, because reading the diagnoses adds diseases to the shared list, and
    // the failed store has to take them out again.
    const int diseases = Manifestations().numManifestations();
    answerUpTo(8, okToAll);
    TPedigree pedigree;
    EXPECT_EQ(load(pedigree), -1);
    // The recorder goes first, so that the counts below run against the database without it.
    recording.reset();
    EXPECT_FALSE(takeMessages().empty());
    EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), pedigrees);
    EXPECT_EQ(storedRows(QStringLiteral("Individuals")), individuals);
    // An id left in memory would name a row that was taken back, and a later store could take the
    // family or the person for one already stored.
    EXPECT_EQ(pedigree.DBPedigreeID(), -1);
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        EXPECT_TRUE(pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty());
    EXPECT_EQ(Manifestations().numManifestations(), diseases);
}

// The ethnicity the user lets be added as the patients are read goes with a store that fails at
// any step: every table is as it was and the list does not offer it.
TEST_F(TRezuzSourceTest, aStoreThatFailsTakesBackTheEthnicityAddedAsThePatientsWereRead)
{
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    // The change goes into the Rezuz data file and not into the pedigree database. It gives Ann an
    // ethnicity for the load to bring in.
    exec(QStringLiteral("UPDATE PATIENT SET ETHNICITY = 'Cornish' WHERE INTID = 1003"),
         fRezuz->RezuzConnection().database());
    // Refuses the store at the individuals and at the test results, so both an early and a later
    // table are covered.
    expectEthnicityTakenBackAfterRefusedStores(pedigreeDB(),
                                               *fModule,
                                               QStringLiteral("Cornish"),
                                               QStringLiteral("C1"),
                                               {"Individuals", "IndividualTestResults"},
                                               [&] {
                                                   // A new pedigree for each run, so that no run starts
                                                   // with the symbols or ids of the one before.
                                                   TPedigree pedigree;
                                                   EXPECT_EQ(load(pedigree), -1);
                                               });
}

// A test the list lacks, which the user lets be added, goes into the list with the family's
// store: a store that fails keeps neither, and every table is as it was.
TEST_F(TRezuzSourceTest, aStoreThatFailsKeepsNoTestItBrought)
{
    // The fixture lists BRCA1. With its row gone the load has to ask whether to add the test that
    // Ann's result names.
    exec(QStringLiteral("DELETE FROM Tests WHERE Name = 'BRCA1'"));
    // The trigger refuses each new test result. RAISE(ABORT) undoes only the statement that set it
    // off, so the rows written earlier vanish only if the store rolls its transaction back.
    exec(QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON IndividualTestResults BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END"));
    // Taken after the test was deleted and the trigger made, so that any difference found later
    // comes from the load.
    const QStringList before = storedrows::everyRow(pedigreeDB());
    answerUpTo(10, [](const TMessageRequest &asked) {
        // Adding the test needs a Yes; the other messages need an Ok. Declining the test would
        // leave nothing for the trigger to refuse.
        const bool tests = asked.instruction.contains(QStringLiteral("not in the list of tests"));
        return tests ? int(mrYes) : int(mrOk);
    });
    TPedigree pedigree;
    EXPECT_EQ(load(pedigree), -1);
    const std::vector<TMessageRequest> shown = takeMessages();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown[0].instruction.contains(QStringLiteral("\"BRCA1\"")))
        << shown[0].instruction.toStdString();
    // Compares the rows of every table and not just the counts, so a changed row would be found as
    // well as an added one.
    EXPECT_EQ(storedrows::rowDifferences(storedrows::everyRow(pedigreeDB()), before), "");
}

// ---- the row reader and the name code ----

TEST_F(TRezuzSourceTest, aPatientRowIsReadIntoTheIndividual)
{
    struct Case
    {
        // Names the case in a failure through SCOPED_TRACE. Each case gives only the columns it is
        // about, and its check looks at those alone.
        const char *what;
        std::vector<std::pair<const char *, QVariant>> columns;
        std::function<void(const TSymbol &)> check;
    };
    // A variant without a value, as a database null. Some cases use an empty QString instead,
    // since a column without content can come in either form and both must count as nothing given.
    const QVariant null;
    const std::vector<Case> cases{
        {"id from family and registration numbers",
         {{"PEDNO", QStringLiteral("52")},
          {"REGNO", QStringLiteral("7")},
          {"INTID", QStringLiteral("9")}},
         [](const TSymbol &s) {
             EXPECT_EQ(s.individualID(), QStringLiteral("52.7"));
             // The internal id is kept as the Rezuz id, while 52.7 is the number people see.
             // Matching, refreshing and parent links go by the internal one.
             EXPECT_EQ(s.getDBID(RezuzDB), QStringLiteral("9"));
         }},
        {"both previous names",
         {{"PREVIOUS_FIRSTNAME", QStringLiteral("Ann")},
          {"PREVIOUS_NAME", QStringLiteral("Jones")}},
         [](const TSymbol &s) { EXPECT_EQ(s.PreviousName(), QStringLiteral("Ann Jones")); }},
        {"no previous first name",
         {{"PREVIOUS_FIRSTNAME", QString()}, {"PREVIOUS_NAME", QStringLiteral("Jones")}},
         [](const TSymbol &s) { EXPECT_EQ(s.PreviousName(), QStringLiteral("Jones")); }},
        {"previous first name alone",
         {{"PREVIOUS_FIRSTNAME", QStringLiteral("Ann")}, {"PREVIOUS_NAME", null}},
         [](const TSymbol &s) { EXPECT_EQ(s.PreviousName(), QStringLiteral("Ann")); }},
        {"parents' ids, absent and not numbers",
         {{"FATHERINTID", QStringLiteral(" 12 ")}, {"MOTHERINTID", QStringLiteral("x")}},
         [](const TSymbol &s) {
             // The two fields hold the parents' Rezuz ids as numbers, not positions in the family,
             // which is still empty here. The text with spaces around 12 gives 12, and a text that
             // is no number gives -1, as for no parent.
             EXPECT_EQ(s.Int1(), 12);
             EXPECT_EQ(s.Int2(), -1);
         }},
        {"ambiguous sex in lower case",
         {{"SEX", QStringLiteral("ambiguous")}},
         [](const TSymbol &s) { EXPECT_EQ(s.sex(), sexAmbiguous); }},
        {"unknown sex",
         {{"SEX", QStringLiteral("U")}},
         [](const TSymbol &s) { EXPECT_EQ(s.sex(), sexUnknown); }},
        {"an empty sex leaves it",
         {{"SEX", QString()}},
         [](const TSymbol &s) { EXPECT_EQ(s.sex(), male); }},
        {"another letter leaves it",
         {{"SEX", QStringLiteral("X")}},
         [](const TSymbol &s) { EXPECT_EQ(s.sex(), male); }},
        {"proband 1 counts as yes",
         {{"PROBAND", QStringLiteral("1")}},
         [](const TSymbol &s) { EXPECT_EQ(s.probandStatus(), proband); }},
        {"proband 0 is no",
         {{"PROBAND", QStringLiteral("0")}},
         [](const TSymbol &s) { EXPECT_EQ(s.probandStatus(), noProband); }},
        {"deceased and dates",
         {{"DECEASED", QStringLiteral("1")},
          {"DOB", QStringLiteral("1950-01-02")},
          {"DECEASED_DATE", null}},
         [](const TSymbol &s) {
             EXPECT_EQ(s.IndState(), Deceased);
             EXPECT_EQ(s.DOB().AsDateTime(), qDateToDateTime(QDate(1950, 1, 2)));
             // A null date has to stay null although the patient is marked as deceased, so that no
             // date of death is made up.
             EXPECT_TRUE(s.DOD().isNull());
         }},
        {"address, health number and notes",
         {{"ADDRESS", QStringLiteral("1 Mill Lane")},
          {"DISTRICT_OF_RESIDENCE", QStringLiteral("Headingley")},
          {"STATE", QStringLiteral("Yorkshire")},
          {"SOCIAL_SECURITY", QStringLiteral("  123  ")},
          {"ADDITIONAL_NOTES", QStringLiteral("Twin")}},
         [](const TSymbol &s) {
             EXPECT_EQ(s.AddressLineOne(), QStringLiteral("1 Mill Lane"));
             EXPECT_EQ(s.AddressLineTwo(), QStringLiteral("Headingley"));
             EXPECT_EQ(s.County(), QStringLiteral("Yorkshire"));
             EXPECT_EQ(s.comment(), QStringList{QStringLiteral("Twin")});
         }},
    };
    TPedigree pedigree;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TSymbol ind;
        // Set before the row is read, so that the cases in which the sex is left alone can be told
        // from those in which it is set to unknown.
        ind.setSex(male);
        fRezuz->getSymbolValues(ind, pedigree, patientRow(c.columns));
        c.check(ind);
    }
    EXPECT_TRUE(ui().messages.empty());
}

// The first letter is kept in its own case, the others become digits, and the code is filled with
// zeros or cut to four places. Pfister gives P, f 1, s 2, t 3, and r no longer fits, so P123;
// common Soundex gives P236, as it drops an f after P. In Ball the second l repeats the first and
// counts once, so B400. An empty name stays empty and is not filled up.
TEST(RezuzSoundex, codesANameByItsLettersGroups)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Smith", "S530"},
        {"smith", "s530"},
        {"Lloyd", "L430"}, // the second letter is coded, compared with nothing
        {"Ball", "B400"},
        {"Lee", "L000"},
        {"X", "X000"},
        {"Pfister", "P123"},
        {"", ""},
    };
    for (const auto &[name, code] : cases)
        EXPECT_EQ(rezuzSoundex(QString::fromUtf8(name)), QString::fromUtf8(code)) << name;
}

// ---- matching and refreshing ----

TEST_F(TRezuzSourceTest, anIncomingRecordIsMatchedOnlyWhenSomeoneIsLeftToMatch)
{
    // Declared before the object that puts it in place, so it is destroyed after it and the source
    // cannot be left with a form that is gone.
    TScriptedMatch match;
    TScopedInstance<IListIndsForm> inPlace(match);
    TPedigree pedigree;
    TSymbol incoming;
    incoming.setDBID(RezuzDB, QStringLiteral("1003"));

    // An empty family: nobody to ask about.
    EXPECT_EQ(fRezuz->matchIndividual(incoming, pedigree), -1);
    // Everybody matched already.
    pedigree.addSymbol()->setDBID(RezuzDB, QStringLiteral("1001"));
    // The one member already has a Rezuz id, so there is nobody left to offer and the dialog is
    // not opened.
    EXPECT_EQ(fRezuz->matchIndividual(incoming, pedigree), -1);
    EXPECT_EQ(match.calls, 0);

    // One typed by hand: asked; cancelled, then chosen.
    TSymbol *typed = pedigree.addSymbol();
    // The script answers -1 until it is told otherwise, which stands for a cancelled dialog. The
    // member typed by hand must then stay without an id.
    EXPECT_EQ(fRezuz->matchIndividual(incoming, pedigree), -1);
    EXPECT_EQ(match.calls, 1);
    EXPECT_EQ(match.lastSlot, RezuzDB);
    EXPECT_TRUE(typed->getDBID(RezuzDB).isEmpty());
    // The answer is a position in the family: 1 is the second symbol, the one typed by hand.
    match.answer = [](TPedigree &, TSymbol &) { return 1; };
    EXPECT_EQ(fRezuz->matchIndividual(incoming, pedigree), 1);
    // The id is written by matchIndividual itself, so the caller gets a symbol already tied to its
    // Rezuz patient.
    EXPECT_EQ(typed->getDBID(RezuzDB), QStringLiteral("1003"));
}

// Loading a stored family again adds the new patients and matches one to a relative typed by
// hand, whose row takes the Rezuz id.
TEST_F(TRezuzSourceTest, updatingAStoredFamilyMatchesARelativeTypedByHand)
{
    TScriptedMatch match;
    TScopedInstance<IListIndsForm> inPlace(match);
    // 0 is the position of the woman typed by hand, the first symbol of the family. -1 says that
    // an incoming patient is nobody in it and is to be added.
    match.answer = [](TPedigree &, TSymbol &incoming) {
        // Ann is the woman typed by hand.
        return incoming.FirstName() == QStringLiteral("Ann") ? 0 : -1;
    };
    TPedigree pedigree;
    // Called within the load when it asks about a stored family. It creates one with a single
    // hand-typed woman, saves it, and sets adding so that the load goes on as an update of that
    // family.
    const auto check = [this](TPedigree &target, bool &adding, bool) {
        TSymbol *typed = target.addSymbol();
        typed->setFirstName(QStringLiteral("Ann"));
        typed->setSex(female);
        EXPECT_EQ(fSource->createPedigreeInDB(target, false, false, nullptr, true), cpOK);
        EXPECT_TRUE(fSource->savePedigree(target, false));
        adding = true;
        return true;
    };
    ui().answerMessage(mrOk);
    ASSERT_EQ(load(pedigree, check), 0) << messageTexts(ui()).toStdString();
    EXPECT_EQ(pedigree.numSymbols(), 4);
    // John, Mary and Peter are new. Ann is matched, so she is not counted, and the family has 1 +
    // 3 = 4 members.
    EXPECT_EQ(pedigree.numNewInds, 3);
    // John and Mary are asked about and answered with -1, then Ann is matched. From there
    // everybody has a Rezuz id, so Peter is added without a question.
    EXPECT_EQ(match.calls, 3); // Peter comes when nobody is left to match
    TSymbol *ann = pedigree.getSymbol(0);
    EXPECT_EQ(ann->getDBID(RezuzDB), QStringLiteral("1003"));
    EXPECT_EQ(ann->LastName(), QStringLiteral("Jones"));
    // Ann keeps position 0 and her father is added behind her, so the link can be made only once
    // both are in the family. It is found by his Rezuz id.
    EXPECT_EQ(ann->DadID(), pedigree.symbolIndexFromRezuzDBID(1001));
    // A stored family keeps its own probands.
    EXPECT_EQ(ann->probandStatus(), noProband);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = %1")
                         .arg(pedigree.DBPedigreeID()))
                  .toInt(),
              4);
}

// Loading the stored family again updates it: each patient's note stays one comment line and
// no test result is stored a second time.
TEST_F(TRezuzSourceTest, loadingTheFamilyAgainAddsNoSecondNoteOrTestResult)
{
    TScriptedMatch match;
    TScopedInstance<IListIndsForm> inPlace(match);
    // A test the pedigree database knows (the fixture lists BRCA1) is stored at once for an
    // individual already stored.
    TPedigree pedigree;
    ui().answerMessage(mrOk);
    ASSERT_EQ(load(pedigree), 0) << messageTexts(ui()).toStdString();
    const QString results =
        QStringLiteral("SELECT COUNT(*) FROM IndividualTestResults t JOIN Individuals i ON "
                       "i.InternalIndividualID = t.Individual WHERE i.PedigreeID = %1")
            .arg(pedigree.DBPedigreeID());
    // Says that the family is stored and is to be updated, the opposite of the answer that ends a
    // load with -2.
    const auto storedFamily = [](TPedigree &, bool &adding, bool) {
        adding = true;
        return true;
    };
    // Loaded twice more, so that something added by each update, and not only by the first, would
    // show as well.
    for (int again = 1; again <= 2; ++again) {
        SCOPED_TRACE(again);
        // The same object is loaded again, so the 4 counted by the first load is cleared before
        // the next.
        pedigree.numNewInds = 0;
        ASSERT_EQ(load(pedigree, storedFamily), 0) << messageTexts(ui()).toStdString();
        EXPECT_EQ(pedigree.numSymbols(), 4);
        const TSymbol *ann = byRezuz(pedigree, 1003);
        ASSERT_NE(ann, nullptr);
        EXPECT_EQ(ann->comment(), QStringList{QStringLiteral("Keeps a diary")});
        EXPECT_EQ(scalar(results).toInt(), 1);
    }
}

// A family whose number is taken in the pedigree database is stored under the number the user
// gives; its rows are still read by its Rezuz number, so the whole family is stored.
TEST_F(TRezuzSourceTest, aFamilyGivenAnotherNumberIsStillReadWhole)
{
    ui().answerMessage(mrOk);
    TPedigree first;
    ASSERT_EQ(load(first), 0) << messageTexts(ui()).toStdString();

    // The first load has taken 52, so the second asks for another number and gets 52-R. The script
    // needs this answer before the one about the new individuals.
    ui().answerInput(QStringLiteral("52-R"));
    ui().answerMessage(mrOk);
    TPedigree second;
    ASSERT_EQ(load(second), 0) << messageTexts(ui()).toStdString();
    EXPECT_EQ(second.PedigreeNumber(), QStringLiteral("52-R"));
    EXPECT_EQ(second.numSymbols(), 4);
    // Looking up patient 1003 shows that the rows of family 52 were read. Had they been searched
    // under 52-R, the family would be empty.
    EXPECT_NE(byRezuz(second, 1003), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals i JOIN Pedigrees p ON "
                                    "p.PedigreeID = i.PedigreeID WHERE p.UserPedigreeID = '52-R'"))
                  .toInt(),
              4);
}

TEST_F(TRezuzSourceTest, refreshingAnIndividualReadsItsRowAgainByItsBoundId)
{
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    rezuzExec(
        QStringLiteral("UPDATE PATIENT SET FIRSTNAME = 'Annie', CITY = 'Hull' WHERE INTID = 1003"));
    QStringList statements;
    QVariantList bound;
    // Put in place after the row was changed, so it records only what the refresh sends. It
    // answers true, which lets each statement run.
    const TFreshInstance<TStatementRecorder> recording(
        [&](const QString &sql, const QVariantList &values) {
            statements << sql;
            bound << values;
            return true;
        });
    TPedigree pedigree;
    TSymbol *ind = pedigree.addSymbol();
    ind->setDBID(RezuzDB, QStringLiteral("1003"));
    fRezuz->refreshSymbol(*ind, pedigree);
    EXPECT_EQ(ind->FirstName(), QStringLiteral("Annie"));
    EXPECT_EQ(ind->City(), QStringLiteral("Hull"));
    ASSERT_EQ(statements.size(), 1);
    // The id must not stand in the text of the statement. It is bound as the integer 1003 although
    // the symbol holds it as text.
    EXPECT_FALSE(statements[0].contains(QStringLiteral("1003")));
    EXPECT_EQ(bound, QVariantList{1003});

    // No Rezuz id, or no row: nothing changes.
    TSymbol *typed = pedigree.addSymbol();
    typed->setFirstName(QStringLiteral("Kept"));
    fRezuz->refreshSymbol(*typed, pedigree);
    typed->setDBID(RezuzDB, QStringLiteral("4711"));
    fRezuz->refreshSymbol(*typed, pedigree);
    EXPECT_EQ(typed->FirstName(), QStringLiteral("Kept"));
    // One statement for Ann, none for the symbol without a Rezuz id, and one for 4711, which finds
    // no row: 1 + 0 + 1 = 2.
    EXPECT_EQ(statements.size(), 2);
    EXPECT_TRUE(ui().messages.empty());
}

// ---- writing a new patient ----

TEST_F(TRezuzSourceTest, aNewPatientTakesTheNextIdsAndTheNextRegistrationNumber)
{
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("52"));
    // Father and child carry ids of patients already in Rezuz, and the mother has none, so she is
    // the one to be written.
    TSymbol *father = pedigree.addSymbol();
    father->setDBID(RezuzDB, QStringLiteral("1001"));
    TSymbol *child = pedigree.addSymbol();
    child->setDBID(RezuzDB, QStringLiteral("1004"));
    TSymbol *mother = pedigree.addSymbol();
    mother->setFirstName(QStringLiteral("Siobhan"));
    mother->setLastName(QStringLiteral("O'Brien"));
    mother->setSex(female);
    mother->DOB().setAsDateTime(QDate(1944, 8, 9));
    mother->comment() << QStringLiteral("First line") << QStringLiteral("Second line");
    mother->setIndState(Deceased);
    // The child is linked to her before she is written, as addSymbol also has to enter her new id
    // in the rows of children already in Rezuz.
    child->setMumID(pedigree.indexOfSymbol(mother));
    child->setDadID(pedigree.indexOfSymbol(father));
    mother->setDadID(-1);

    fRezuz->addSymbol(*mother, pedigree);

    // Both numbers come from the PARAMETER row: she takes 2000 and 5100, and the row moves on to
    // 2001 and 5101 for the next patient.
    EXPECT_EQ(mother->getDBID(RezuzDB), QStringLiteral("2000"));
    EXPECT_EQ(rezuzScalar(QStringLiteral("SELECT NEXT_PTNO FROM PARAMETER")).toInt(), 5101);
    EXPECT_EQ(rezuzScalar(QStringLiteral("SELECT NEXTPTID FROM PARAMETER")).toInt(), 2001);
    QSqlQuery row(fRezuz->RezuzConnection().database());
    ASSERT_TRUE(row.exec(QStringLiteral("SELECT PTNO, REGNO, LASTNAME, SEX, SOUNDEX, DOB, "
                                        "ADDITIONAL_NOTES, DECEASED, PROBAND, TYPE, FATHERINTID "
                                        "FROM PATIENT WHERE INTID = 2000")));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toInt(), 5100);
    // REGNO 1, 2, 7 and 10 are there: numbers, not texts, are compared.
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("11"));
    // The apostrophe must reach the row unchanged and must not end the text within the statement.
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("Female"));
    // O is kept, the apostrophe and the vowels give no digit, B is 1, r is 6 and n is 5.
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("O165"));
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("1944-08-09"));
    // Each comment line ends with a carriage return and line feed, the last one too.
    EXPECT_EQ(row.value(6).toString(), QStringLiteral("First line\r\nSecond line\r\n"));
    // True is written as -1, as Jet databases store a yes, and not as 1.
    EXPECT_EQ(row.value(7).toInt(), -1);
    // Null and not 0: she was not marked as a proband, and that is left open in the row.
    EXPECT_TRUE(row.value(8).isNull());
    EXPECT_EQ(row.value(9).toString(), QStringLiteral("B"));
    EXPECT_TRUE(row.value(10).isNull());
    // The child already in Rezuz names its new mother.
    EXPECT_EQ(
        rezuzScalar(QStringLiteral("SELECT MOTHERINTID FROM PATIENT WHERE INTID = 1004")).toInt(),
        2000);

    // A family without patients starts at 0.
    TPedigree fresh;
    // Family 77 has no patients to take a highest number from, so its first one gets 0. The
    // internal id goes on across families, hence 2001.
    fresh.setPedigreeNumber(QStringLiteral("77"));
    TSymbol *first = fresh.addSymbol();
    fRezuz->addSymbol(*first, fresh);
    EXPECT_EQ(
        rezuzScalar(QStringLiteral("SELECT REGNO FROM PATIENT WHERE INTID = 2001")).toString(),
        QStringLiteral("0"));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(TRezuzSourceTest, aNewPatientWaitsForNoOtherWriterAndIsNotHalfWritten)
{
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("52"));
    TSymbol *ind = pedigree.addSymbol();
    ind->setLastName(QStringLiteral("Held"));

    // Another program holds the Rezuz file for writing: nothing is read, nothing written.
    {
        // A second connection under its own name plays the other program. It stands in a block of
        // its own because Qt wants all objects using a connection gone before removeDatabase is
        // called.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherWriter"));
        other.setDatabaseName(fDataFile);
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        // BEGIN IMMEDIATE takes the SQLite write lock at once, though nothing is written. A new
        // patient has to get that lock before the next ids are read, or two programs could take
        // the same ones.
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        answerUpTo(4, okToAll); // the database's report
        // The failure is shown to the user and then thrown, so a caller has to expect
        // TDatabaseError. The symbol must have no id by then, as it has no row.
        EXPECT_THROW(fRezuz->addSymbol(*ind, pedigree), TDatabaseError);
        EXPECT_FALSE(takeMessages().empty());
        EXPECT_TRUE(ind->getDBID(RezuzDB).isEmpty());
        // Gives the lock back, so that the later steps fail for their own reasons and not because
        // the file is held.
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otherWriter"));
    EXPECT_EQ(rezuzScalar(QStringLiteral("SELECT NEXTPTID FROM PARAMETER")).toInt(), 2000);

    // The insert fails: the ids taken are given back.
    rezuzExec(QStringLiteral("ALTER TABLE PATIENT RENAME COLUMN SOUNDEX TO SOUNDEX_GONE"));
    answerUpTo(4, okToAll);
    // The renamed column makes the insert fail after the ids were taken. With both in one
    // transaction NEXTPTID goes back to 2000 and PATIENT keeps its four rows.
    EXPECT_THROW(fRezuz->addSymbol(*ind, pedigree), TDatabaseError);
    EXPECT_FALSE(takeMessages().empty());
    EXPECT_TRUE(ind->getDBID(RezuzDB).isEmpty());
    EXPECT_EQ(rezuzScalar(QStringLiteral("SELECT NEXTPTID FROM PARAMETER")).toInt(), 2000);
    EXPECT_EQ(rezuzScalar(QStringLiteral("SELECT COUNT(*) FROM PATIENT")).toInt(), 4);

    // Without a PARAMETER row nothing is written.
    rezuzExec(QStringLiteral("DELETE FROM PARAMETER"));
    // No exception and no message this time: without the row there are no ids to give, so the call
    // returns with the symbol unchanged.
    fRezuz->addSymbol(*ind, pedigree);
    EXPECT_TRUE(ind->getDBID(RezuzDB).isEmpty());
    EXPECT_EQ(rezuzScalar(QStringLiteral("SELECT COUNT(*) FROM PATIENT")).toInt(), 4);
    EXPECT_TRUE(ui().messages.empty());
}

// The check-in and check-out dialog asks silently; a site without Rezuz is asked nothing.
TEST_F(TRezuzSourceTest, aSilentCheckWithoutARezuzConnectionAsksNothing)
{
    setRezuzConnection(QString());
    EXPECT_FALSE(fRezuz->connectionIsAvailable());
    // An empty connection string does not count as a try. A failed try is remembered and would
    // answer false from then on, while here the connection set below is still opened.
    EXPECT_FALSE(fRezuz->connectionTried);
    EXPECT_TRUE(ui().messages.empty());

    setRezuzConnection(rezuzfixture::jetConnection(fDataFile));
    EXPECT_TRUE(fRezuz->connectionIsAvailable());
    EXPECT_TRUE(fRezuz->RezuzConnection().Connected());
    // Only the data file's connection was set by this test, yet the reference connection names
    // smsRef.mdb as its own database.
    EXPECT_TRUE(
        fRezuz->SMSRefConnection().ConnectionString().contains(QStringLiteral("smsRef.mdb")));
    fRezuz->closeConnections();
    EXPECT_FALSE(fRezuz->RezuzConnection().Connected());
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(TRezuzSourceTest, acceptsItsTwoCodesInEveryRunMode)
{
    // The digit in front of the last three does not matter: 5517 is taken like 517, and 7501 like
    // 501. Near neighbours such as 516 are refused.
    for (const int code : {517, 501, 5517, 7501})
        EXPECT_TRUE(fRezuz->actionsVersionNumber(code)) << code;
    for (const int code : {521, 527, 577, 601, 516})
        EXPECT_FALSE(fRezuz->actionsVersionNumber(code)) << code;
    EXPECT_EQ(fRezuz->sourceName, QStringLiteral("Rezuz Clinical Database"));
}

// Rows past the 32 default colours still give their diseases: the colours start again.
TEST_F(TRezuzSourceTest, diagnosisRowsPastTheColourTableGoOn)
{
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    // Ann gets 36 more diagnoses, which is more than the 32 colours. The diagnosis goes into the
    // data file and the name for its code into the reference database, and the load needs both.
    for (int n = 1; n <= 36; ++n) {
        rezuzExec(
            QStringLiteral("INSERT INTO PAT_DISEASE VALUES (1003, 'Affected', 'X%1')").arg(n));
        exec(QStringLiteral("INSERT INTO DISEASE VALUES ('X%1', 'Disease %1')").arg(n),
             fRezuz->SMSRefConnection().database());
    }
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(pedigree), 0) << messageTexts(ui()).toStdString();
    // Her breast cancer and the 36 added ones make 37.
    EXPECT_EQ(byRezuz(pedigree, 1003)->numManifestations(), 37);
    ASSERT_GE(diseaseIndex(QStringLiteral("Disease 36")), 0);
}

// The key cuts a disease's long name as the diagnoses are read, after the family's check: the
// check's one message names it all the same.
TEST_F(TRezuzSourceTest, aDiseaseNameTheKeyCutsIsNamedInTheCheckMessage)
{
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    // The code LONG leads to a name of 500 characters in the reference database, far beyond the 72
    // that the key keeps.
    rezuzExec(QStringLiteral("INSERT INTO PAT_DISEASE VALUES (1003, 'Affected', 'LONG')"));
    exec(QStringLiteral("INSERT INTO DISEASE VALUES ('LONG', '%1')")
             .arg(QString(500, QLatin1Char('D'))),
         fRezuz->SMSRefConnection().database());
    ui().answerMessage(mrOk); // the check's findings
    ui().answerMessage(mrOk); // the new individuals
    TPedigree pedigree;
    ASSERT_EQ(load(pedigree), 0) << messageTexts(ui()).toStdString();
    ASSERT_EQ(ui().messages.size(), 2u) << messageTexts(ui()).toStdString();
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Some texts were longer than the pedigree database keeps and were "
                             "cut."));
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("The disease key: disease name (to 72 characters)"));
    // diseaseIndex compares the whole description, so finding 72 letters shows that the list
    // itself holds the cut name.
    EXPECT_GE(diseaseIndex(QString(72, QLatin1Char('D'))), 0);
}

/** Keeps the progress a load shows. */
class TRecordedProgress final : public ILoadProgress
{
public:
    // Keeps every label in the order shown, so that a missing, repeated or misplaced step can be
    // seen. Of the percentages only the last is kept.
    void setLabel(const QString &text) override { labels << text; }
    void setPercent(int percent) override { last = percent; }
    QStringList labels;
    int last = -1;
};

TEST_F(TRezuzSourceTest, aLoadInTheWindowShowsItsStepsInOrder)
{
    TRecordedProgress progress;
    // The former receiver has to be put back after the load, because this one is a local object
    // and the shared pointer would outlive it.
    ILoadProgress *former = setLoadProgress(&progress);
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    // Checked without ending the test here: an ASSERT would return before the former receiver is
    // back in place.
    EXPECT_EQ(load(pedigree), 0);
    setLoadProgress(former);
    EXPECT_EQ(progress.labels,
              (QStringList{QStringLiteral("Connection"),
                           QStringLiteral("Pedigree"),
                           QStringLiteral("Individuals"),
                           QStringLiteral("Disease List"),
                           QStringLiteral("Individual diseases"),
                           QStringLiteral("Test results")}));
}

// A patient who is his own father comes in without that link, told in one message; the family
// read back from the pedigree database is the family mended.
TEST_F(TRezuzSourceTest, anOwnFatherIsCutBeforeTheFamilyIsStored)
{
    {
        // Changes the file through a connection of its own before the source has opened it. The
        // block ends before removeDatabase, so that no object still uses the connection.
        QSqlDatabase file =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rezuzOwnFather"));
        file.setDatabaseName(fDataFile);
        ASSERT_TRUE(file.open());
        exec(QStringLiteral("UPDATE PATIENT SET FATHERINTID = 1001 WHERE INTID = 1001"), file);
        file.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rezuzOwnFather"));
    ui().answerMessage(mrOk); // the check's findings
    ui().answerMessage(mrOk); // the new individuals
    TPedigree pedigree;
    ASSERT_EQ(load(pedigree), 0) << messageTexts(ui()).toStdString();
    ASSERT_EQ(ui().messages.size(), 2u) << messageTexts(ui()).toStdString();
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Parent links were cut because they made an individual their own "
                             "ancestor."));
    const TSymbol *john = byRezuz(pedigree, 1001);
    ASSERT_NE(john, nullptr);
    EXPECT_EQ(john->DadID(), -1);
    const int johnAt = pedigree.indexOfSymbol(john);
    // The message counts individuals from 1 while positions start at 0, so position 0 is told as
    // 1.
    EXPECT_TRUE(ui().messages[0].content.startsWith(QString::number(johnAt + 1)));

    // Writes each individual as Rezuz id, mother's position and father's position. As positions
    // are compared, the family read back must also have its members in the same order.
    const auto parents = [](const TPedigree &family) {
        QStringList lines;
        for (int i = 0; i < family.numSymbols(); ++i)
            lines << QStringLiteral("%1|%2|%3")
                         .arg(family.getSymbol(i)->getDBID(RezuzDB))
                         .arg(family.getSymbol(i)->MumID())
                         .arg(family.getSymbol(i)->DadID());
        return lines;
    };
    // The load leaves the family locked, so the lock is cleared before the family is read again,
    // and once more after that reading.
    fSource->clearPedigreeLock(pedigree.DBPedigreeID());
    TPedigree stored;
    stored.setPedigreeNumber(pedigree.PedigreeNumber());
    QString info = pedigree.PedigreeNumber();
    bool boxSet = false;
    // Read by the pedigree database's own source with code 601, which the Rezuz source refuses, so
    // the family comes from the stored rows and not from Rezuz.
    ASSERT_EQ(fSource->getPedigree(601, stored, info, {}, boxSet, false), 0);
    fSource->clearPedigreeLock(stored.DBPedigreeID());
    EXPECT_EQ(parents(stored), parents(pedigree));
}

// A result whose test name and text are longer than the pedigree database keeps is stored cut at
// a character, as every other text: the question that adds the test (under the name cut so), then
// the check's one message naming the cut, and the family is stored.
TEST_F(TRezuzSourceTest, anOverLongTestNameAndResultAreStoredCutWithTheCheckMessage)
{
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    ASSERT_TRUE(longtexts::writeLongRezuzResult(fRezuz->RezuzConnection().database(), 1003));
    // The answers in the order of the dialogs: Yes to adding the test, then Ok to the message
    // about the cuts and Ok to the new individuals.
    ui().answerMessage(mrYes);
    ui().answerMessage(mrOk);
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(pedigree), 0) << messageTexts(ui()).toStdString();
    const std::vector<TMessageRequest> shown = takeMessages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].instruction, longtexts::kToldInstruction);
    EXPECT_EQ(shown[1].content,
              longtexts::toldRezuzCuts(
                  xmlvalues::individualLabel(pedigree, pedigree.symbolIndexFromRezuzDBID(1003))));
    // The rows are compared with the expected cut texts, so this covers where each text is cut and
    // not only that a cut was told.
    EXPECT_EQ(longtexts::storedRezuzTexts(pedigreeDB()), longtexts::keptRezuzTexts());
    const TSymbol *ann = byRezuz(pedigree, 1003);
    ASSERT_NE(ann, nullptr);
    ASSERT_EQ(ann->testResults().size(), 1u);
    // The result in memory carries the cut name as well, so that it names the test as the database
    // has it.
    EXPECT_EQ(ann->testResults()[0]->ttTest, longtexts::rezuzTexts()[0].stored);
}
