/*
 * Runs the VAZERA source against SQLite files that the fixture creates, and checks the families it
 * builds, the messages it shows and the rows it stores. A fixture test queues answers for the
 * expected messages, puts an ID or file number in the scripted form, and then calls load with a
 * code or triggers the append action. Code 335 stores the family in the pedigree database, 315 and
 * 325 hand it over without storing, and the action joins it to a family already held. The form,
 * append host, writer, clock and progress are put in place as shared instances for a limited
 * scope, so the order of setting and releasing them matters. Tests outside the fixture check the
 * value conversions, the statement texts and the real ID form on their own.
 */
#include "TEthnicityTakenBack.h"
#include "TLineUpFirst.h"
#include "TSQLiteSource.h"
#include "TStoredRows.h"
#include "TVAZERAFixture.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uSqlDialect.h"
#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"
#include "model/uGedcomHooks.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "sources/forms/uVAZERAIDForm.h"
#include "sources/uSourceChecks.h"
#include "sources/uVAZERA.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/** The ID form of the tests: answers the ID or file number given, or Cancel; counts its calls. */
class TScriptedIDForm final : public IVAZERAIDForm
{
public:
    // Stands in for the dialog without an event loop: the members set beforehand by the test are
    // copied into the two reference arguments, and true means the user pressed OK.
    bool ask(QObject *, QString &vazeraID, QString &fileNumber) override
    {
        // Counted before the cancel check, so a cancelled dialog counts as shown; tests that
        // expect a refusal before any dialog rely on calls staying 0.
        ++calls;
        // On cancel the caller's two texts are left as they came in, and only the false result
        // tells the outcome.
        if (cancel)
            return false;
        vazeraID = id;
        fileNumber = file;
        return true;
    }
    QString id;
    QString file;
    bool cancel = false;
    int calls = 0;
};

/** The window's side of an append: records what it was given. */
class TRecordingAppendHost final : public IPedigreeAppendHost
{
public:
    // Takes note of the hand-over without merging: base stays as it was, so a test can tell what
    // the source passed from what a merge would have made of it.
    void appendPedigree(TPedigree &base, TPedigree &appended) override
    {
        ++appends;
        // Only the address is kept, to prove that the action passes the very pedigree given to
        // getMenuActions and not another one.
        baseGiven = &base;
        // Count and names are taken during the call, so the checks made afterwards do not depend
        // on the appended pedigree still existing.
        appendedIndividuals = appended.numSymbols();
        for (int i = 0; i < appended.numSymbols(); ++i)
            names << appended.getSymbol(i)->FirstName();
    }
    // Counted apart from appends, so a test can see that one append is followed by exactly one
    // notice.
    void pedigreeAppended() override { ++notices; }
    int appends = 0;
    int notices = 0;
    int appendedIndividuals = 0;
    QStringList names;
    TPedigree *baseGiven = nullptr;
};

/** The window's side of an append as the window does it: the family is merged and stored. */
class TMergingHost final : public IPedigreeAppendHost
{
public:
    // Passes the work to TPedigree's own merge, which the tests need when they look at stored
    // rows, colours or the match form; with the recording host base would keep its old size.
    void appendPedigree(TPedigree &base, TPedigree &appended) override
    {
        base.appendPedigree(appended);
    }
    void pedigreeAppended() override {}
};

/** The progress form: the labels shown, in order. */
class TRecordingProgress final : public ILoadProgress
{
public:
    // Keeps each label instead of drawing it, so an empty list afterwards proves that no progress
    // was shown while this object was in place.
    void setLabel(const QString &text) override { labels << text; }
    void setPercent(int) override {}
    QStringList labels;
};

// Joins title and instruction of every message shown, one per line. It is streamed into assertions
// so that a wrong count or result tells at once which messages did appear.
QString messageTexts(const TScriptedPresenter &ui)
{
    QStringList lines;
    for (const TMessageRequest &m : ui.messages)
        lines << m.title + QStringLiteral(" / ") + m.instruction;
    return lines.join(QLatin1Char('\n'));
}

// Looks a disease up by its exact description in the shared disease key. The position depends on
// what has been read so far, so it is looked up again when needed and not kept over a reset; -1
// means the key does not hold the name.
int diseaseIndex(const QString &name)
{
    for (int i = 0; i < Manifestations().numManifestations(); ++i)
        if (Manifestations().getManifestation(i)->description() == name)
            return i;
    return -1;
}

// An answer that accepts whatever is asked. It has the shape answerMessage takes for a callable,
// so it fits messages whose wording is checked afterwards or does not matter.
int okToAll(const TMessageRequest &)
{
    return mrOk;
}

} // namespace

class TVAZERASourceTest : public TSQLiteSourceTest
{
protected:
    // Builds on the base class: its database and data module must exist before the ethnicity is
    // inserted and before the source is given the module pointer.
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that method, so it has to be asked
        // for here; going on would use a module or database that was not set up.
        if (HasFatalFailure())
            return;
        // Gives the list one entry with a known id, so that the load of patient 1001 can be
        // checked to map her ethnicity to 901 by its description.
        exec(QStringLiteral("INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription, "
                            "Provenance, ExternalCode) VALUES (901, 'White British', '', '')"));
        // The module holds its own list in memory; without reloading it the row just inserted
        // would not be found when a patient is read.
        fModule->loadEthnicitiesTable();
        makeVAZERA();
        // Held in an optional so that a test can replace the recording host by a merging one with
        // emplace, which destroys the former scope before it starts the new one.
        fHostInPlace.emplace(fHost);
    }
    // Undoes SetUp in reverse: first the host, then the source, and the base class last, because
    // the source keeps a pointer to the module and callbacks that read fSource.
    void TearDown() override
    {
        fHostInPlace.reset();
        fVAZERA.reset();
        TSQLiteSourceTest::TearDown();
    }

    /** A fresh VAZERA file in a folder of its own, named by the connections file. */
    void makeVAZERA()
    {
        // The counter gives each call its own folder, vazera1, vazera2 and so on, so a test that
        // calls this in a loop starts every case from unchanged clinic data.
        const QString folder = fDir.filePath(QStringLiteral("vazera%1").arg(++fFiles));
        ASSERT_TRUE(QDir().mkpath(folder));
        QString error;
        // An empty path is the fixture's sign of failure, and error then holds the reason. The
        // ASSERT macros return from the function they stand in, which is why the helpers using
        // them return void.
        fFile = vazerafixture::makeSQLiteDatabase(folder, &error);
        ASSERT_FALSE(fFile.isEmpty()) << error.toStdString();
        // The source finds the clinic's file through the shared connection list and looks there
        // when it is used, so tests can change the entry after the source has been created.
        setVAZERAConnection(vazerafixture::jetConnection(fFile));
        // The pedigree source and the running flag are passed as callbacks and not as values: a
        // test that sets fRunning between two loads changes what the same source object sees.
        fVAZERA = std::make_unique<TVAZERASource>(
            &fOwner, fModule.get(), [this] { return fSource.get(); }, [this] { return fRunning; });
    }
    // Overwrites the text of the existing VAZERADB entry in the process-wide list. An empty text
    // stands for no connection given, which hides the append action and makes a load end before
    // the form.
    static void setVAZERAConnection(const QString &text)
    {
        TDBConnections &list = DBConnections();
        list.Connections[std::size_t(list.connectionID(QStringLiteral("VAZERADB")))].connectionStr =
            text;
    }
    /** A statement on the VAZERA file, outside the source. */
    void vazeraExec(const QString &sql)
    {
        // A connection name of its own keeps this access apart from the source's connection, so a
        // test can alter or drop tables without touching the source's state.
        const QString name = QStringLiteral("vazera-test");
        {
            // The handle lives in an inner block because Qt wants every QSqlDatabase copy gone
            // before removeDatabase; otherwise it warns that the connection is still in use and
            // its queries stop working.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(fFile);
            ASSERT_TRUE(db.open());
            exec(sql, db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Runs one load as the program would: the form is primed with the ID and file number, then
    // getPedigree is called with the code. The result is 0 for a completed load and -2 for one
    // that ended early, except that 325 answers -2 even when the family was sent. The other
    // arguments are placeholders that the tests do not look at.
    int load(int code, TPedigree &pedigree, const QString &id, const QString &file = {})
    {
        fForm.id = id;
        fForm.file = file;
        QString info;
        bool boxSet = false;
        return fVAZERA->getPedigree(code, pedigree, info, {}, boxSet, false);
    }
    // Counts rows in the pedigree database, not in the VAZERA file. Tests compare the count before
    // and after a load, since the base class's data already holds families.
    int storedRows(const QString &table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // Returns the first person with exactly this first name, or nullptr. That is enough because
    // the people looked up in one family have different first names; check the pointer before
    // using it.
    static TSymbol *named(const TPedigree &pedigree, const QString &firstName)
    {
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            if (pedigree.getSymbol(i)->FirstName() == firstName)
                return pedigree.getSymbol(i);
        return nullptr;
    }
    // Turns a name into the position that MumID and DadID use, so parent links can be compared
    // without fixing the order in which relatives are read.
    static int indexOf(const TPedigree &pedigree, const QString &firstName)
    {
        return pedigree.indexOfSymbol(named(pedigree, firstName));
    }
    // Queues this many OK answers ahead of the load. The number matters where a test counts
    // messages; tests that cannot foresee the database's reports queue plenty and call
    // ui().reset() when done.
    void answerMany(int count)
    {
        for (int i = 0; i < count; ++i)
            ui().answerMessage(okToAll);
    }

    // Fixes day-month-year order and the slash for the whole test, so that date texts such as
    // 12/7/1930 are read alike on every machine, whatever its regional settings.
    TDateFormatGuard fDates{QStringLiteral("dd/MM/yyyy"), QLatin1Char('/')};
    // Ages are counted up to this day: someone born on 5 April 1960 is 66 on 1 June 2026. With the
    // real clock the expected ages would change every year.
    TFixedClock fClock{QDate(2026, 6, 1)};
    TScriptedIDForm fForm;
    TScopedInstance<IVAZERAIDForm> fFormInPlace{fForm};
    TRecordingAppendHost fHost;
    std::optional<TScopedInstance<IPedigreeAppendHost>> fHostInPlace;
    std::unique_ptr<TVAZERASource> fVAZERA;
    QString fFile;
    // Raised by makeVAZERA before use, so the first folder gets number 1.
    int fFiles = 0;
    // What the source is told when it asks whether Orvane is running. True by default, so that
    // only tests which set it to false meet the question about starting it.
    bool fRunning = true;
};

// ---- the whole load ----

TEST_F(TVAZERASourceTest, aPatientIsReadWithHerHistoryDiagnosesAndFamilyAndStored)
{
    answerMany(3); // two conversion errors, then the unknown code
    // Taken before the load because the database already holds families; only the difference of
    // one is meaningful.
    const int before = storedRows(QStringLiteral("Pedigrees"));
    TPedigree pedigree;
    ASSERT_EQ(load(335, pedigree, QStringLiteral("1001")), 0) << messageTexts(ui()).toStdString();
    // A fatal check, since the lines below index the first three messages.
    ASSERT_EQ(ui().messages.size(), 3u) << messageTexts(ui()).toStdString();
    // The 21 and 22 in the conversion errors are ids of relatives, Joe and Kim, while the 22 in
    // the third message is a relationship code. The equal numbers are a coincidence of the data;
    // Kim's own code is 7.
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("Conversion error for 21\n(Joe Smith)"));
    EXPECT_EQ(ui().messages[1].instruction, QStringLiteral("Conversion error for 22\n(Kim Smith)"));
    EXPECT_EQ(ui().messages[1].content,
              QStringLiteral("Please check dates of birth and death and ages."));
    EXPECT_EQ(ui().messages[2].title, QStringLiteral("Setting up VAZERA family"));
    EXPECT_EQ(ui().messages[2].instruction, QStringLiteral("Unrecognised relative code - 22"));

    // The family and the consultand.
    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("F-77"));
    EXPECT_EQ(pedigree.name(), QStringLiteral("Smith"));
    EXPECT_EQ(pedigree.OtherDBType(), VAZERADB);
    ASSERT_EQ(pedigree.numSymbols(), 14);
    // The patient is read before her relatives and so stands at index 0; the links of her children
    // use that 0 as their mother.
    const TSymbol &jane = *pedigree.getSymbol(0);
    EXPECT_EQ(jane.FirstName(), QStringLiteral("Jane Ann"));
    EXPECT_EQ(jane.LastName(), QStringLiteral("Smith"));
    EXPECT_EQ(jane.maidenName(), QStringLiteral("Brown"));
    EXPECT_EQ(jane.sex(), female); // "f"
    EXPECT_EQ(jane.probandStatus(), consultand);
    EXPECT_EQ(jane.healthNum(), QStringLiteral("943 476 5919"));
    // One person can hold an id in several number systems at once, and getDBID picks the one asked
    // for: 1001 in VAZERA's and R5 in Rezuz's.
    EXPECT_EQ(jane.getDBID(VAZERADB), QStringLiteral("1001"));
    EXPECT_EQ(jane.getDBID(RezuzDB), QStringLiteral("R5"));
    EXPECT_EQ(jane.DOB().toQDate(), QDate(1960, 4, 5));
    EXPECT_EQ(jane.IndState(), Alive);
    EXPECT_EQ(jane.Ethnicity(), 901);
    EXPECT_EQ(jane.comment(), QStringList{QStringLiteral("Seen in clinic")});
    EXPECT_EQ(jane.age(), 66);
    // Her own diagnoses: a line only with an age, the letter only when confirmed; both marks.
    EXPECT_EQ(jane.AdditionalInfo(),
              (QStringList{QStringLiteral("Ca breast(Y) @45"), QStringLiteral("Cyst @30")}));
    EXPECT_TRUE(jane.SymbolSet().contains(eBarAbove));
    EXPECT_TRUE(jane.SymbolSet().contains(eCrossAbove));
    // The patient's own diagnoses become text lines and marks only. Relatives' diagnoses are
    // entered as diseases as well, as the checks on Mary and Max below show.
    EXPECT_EQ(jane.numManifestations(), 0);
    // Her history: "NOTYET" is no use of HRT; the height in metres read as a decimal; the
    // weight from stones and pounds.
    const TRiskInfoRec &risk = jane.RiskInfoRec();
    EXPECT_EQ(risk.MenarcheAge(), 12);
    EXPECT_EQ(risk.MenopauseStatus(), 0);
    EXPECT_EQ(risk.HRTUse(), 0);
    EXPECT_FLOAT_EQ(risk.Height(), 1.63f);
    // 10 stone 7 pounds are 147 pounds, and 147 x 0.45359237 gives 66.678 kg. The tolerance allows
    // for rounding in the conversion.
    EXPECT_NEAR(risk.Weight(), 66.678, 0.001);

    // The mother: month and year of birth, dead, her diagnosis's lines, mark, disease and age.
    const TSymbol *mary = named(pedigree, QStringLiteral("Mary Ann"));
    ASSERT_TRUE(mary);
    EXPECT_EQ(mary->individualID(), QStringLiteral("11"));
    EXPECT_EQ(mary->getDBID(VAZERADB), QStringLiteral("11"));
    EXPECT_EQ(mary->maidenName(), QStringLiteral("White"));
    EXPECT_EQ(mary->IndState(), Deceased);
    // Year and month are checked apart and the day is not, because only month and year are on
    // record and any day in the date is a filler.
    EXPECT_EQ(mary->DOB().toQDate().year(), 1935);
    EXPECT_EQ(mary->DOB().toQDate().month(), 3);
    EXPECT_EQ(mary->comment(),
              (QStringList{QStringLiteral("Ca ovarian (62)"),
                           QStringLiteral("Ovary (Left)(YES)"),
                           QStringLiteral("Serous"),
                           QStringLiteral("Treated")}));
    EXPECT_TRUE(mary->SymbolSet().contains(eBarAbove));
    // No exact birthday is on record, so the age comes from her diagnosis at 62 and not from the
    // year of birth.
    EXPECT_EQ(mary->age(), 62);
    const int ovarian = diseaseIndex(QStringLiteral("Ovarian cancer (i.e. epithelial origin)"));
    ASSERT_GE(ovarian, 0);
    // Despite its name this answers a position in her list of diseases and not yes or no. Position
    // 0 is a hit, hence the comparison with at least 0, and the value is used as an index below.
    const int at = mary->hasManifestation(ovarian);
    ASSERT_GE(at, 0);
    EXPECT_EQ(mary->getManifestation(at)->ManifestationStatus().getAgeDiagnosed(1), 62);

    // The father: dates of birth and death give his age at death.
    const TSymbol *tom = named(pedigree, QStringLiteral("Tom"));
    ASSERT_TRUE(tom);
    EXPECT_EQ(tom->sex(), male); // "m"
    EXPECT_EQ(tom->IndState(), Deceased);
    EXPECT_EQ(tom->DOD().toQDate(), QDate(2000, 1, 1));
    EXPECT_EQ(tom->age(), 69);

    // A sister with an unknown side and an unconfirmed breast cancer without an age.
    const TSymbol *lucy = named(pedigree, QStringLiteral("Lucy"));
    ASSERT_TRUE(lucy);
    // Texts that are empty in the clinic's data still take their line, so the list ends with an
    // empty string; dropping it would make the comparison fail.
    EXPECT_EQ(lucy->comment(),
              (QStringList{QStringLiteral("Ca Breast"),
                           QStringLiteral("Breast; Side unknown(N)"),
                           QString()}));
    EXPECT_TRUE(lucy->SymbolSet().contains(eCrossAbove));
    EXPECT_GE(lucy->hasManifestation(diseaseIndex(QStringLiteral("Breast cancer"))), 0);
    // A son with colorectal cancer at 40.
    const TSymbol *max = named(pedigree, QStringLiteral("Max"));
    ASSERT_TRUE(max);
    EXPECT_GE(max->hasManifestation(diseaseIndex(QStringLiteral("Colorectal cancer"))), 0);
    // As with the mother, the age at diagnosis serves as his age.
    EXPECT_EQ(max->age(), 40);

    // Relatives whose values are no whole numbers stay as far as they were read.
    const TSymbol *joe = named(pedigree, QStringLiteral("Joe"));
    ASSERT_TRUE(joe);
    EXPECT_EQ(joe->sex(), sexUnknown); // "u"
    EXPECT_TRUE(joe->ageStr().isEmpty());
    const TSymbol *kim = named(pedigree, QStringLiteral("Kim"));
    ASSERT_TRUE(kim);
    // The age "5x" cannot be turned into a number, yet the line keeps it as written, so the text
    // is not lost. The conversion error comes before the disease is entered, which leaves him with
    // none.
    EXPECT_EQ(kim->comment(), (QStringList{QStringLiteral("Ca colon (5x)"), QString(), QString()}));
    EXPECT_EQ(kim->numManifestations(), 0);

    // Stored: one new family with its individuals.
    EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), before + 1);
    // -1 is the value of a family that has no row yet; a real id here shows that the pedigree in
    // memory was told where it was stored.
    EXPECT_NE(pedigree.DBPedigreeID(), -1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = %1")
                         .arg(pedigree.DBPedigreeID()))
                  .toInt(),
              14);
}

// The linking table by relationship code, maternal and paternal flags included.
TEST_F(TVAZERASourceTest, relativesAreLinkedByTheirRelationshipCodes)
{
    answerMany(3);
    TPedigree pedigree;
    ASSERT_EQ(load(335, pedigree, QStringLiteral("1001")), 0) << messageTexts(ui()).toStdString();
    const int mother = indexOf(pedigree, QStringLiteral("Mary Ann"));
    const int father = indexOf(pedigree, QStringLiteral("Tom"));
    const int grandmother = indexOf(pedigree, QStringLiteral("Edna"));
    const int grandfather = indexOf(pedigree, QStringLiteral("Fred"));
    // Strictly above 0, not at least 0: index 0 is the consultand, so a parent or grandparent
    // found there would be wrong.
    ASSERT_TRUE(mother > 0 && father > 0 && grandmother > 0 && grandfather > 0);
    struct Case
    {
        const char *name;
        int mum;
        int dad;
    };
    // Parents are given as indexes, with -1 for none. Half-siblings get one parent only, chosen by
    // the flag: Rob's "p" leads to Tom, Kim's "M" to Mary Ann. Iris, a maternal aunt, gets the
    // mother's own parents. Upper and lower case flags both occur in the data.
    const Case cases[] = {
        {"Jane Ann", mother, father},           // the consultand
        {"Mary Ann", grandmother, grandfather}, // 8: the maternal grandparents
        {"Tom", -1, -1},                        // 9: no paternal grandparents recorded
        {"Edna", -1, -1},                       // 10
        {"Lucy", mother, father},               // 4: a sister
        {"Joe", mother, father},                // 6: linked though read only in part
        {"Amy", 0, -1},                         // 2: a daughter of a female consultand
        {"Max", 0, -1},                         // 3: a son
        {"Rob", -1, father},                    // 5 "p": a paternal half-sibling
        {"Kim", mother, -1},                    // 7 "M": a maternal half-sibling
        {"Iris", grandmother, grandfather},     // 12 "M": a maternal aunt
        {"Ian", -1, -1},                        // 16: read, not linked
        {"Ida", -1, -1},                        // 22: unknown, not linked
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TSymbol *ind = named(pedigree, QLatin1String(c.name));
        ASSERT_TRUE(ind);
        EXPECT_EQ(ind->MumID(), c.mum);
        EXPECT_EQ(ind->DadID(), c.dad);
    }
}

// The conversions of the clinic's values.
TEST(VAZERAConversions, sexesHistoryCodesAgesAndDateTexts)
{
    // The first letter decides in either case, and a value that fits neither sex gives sexUnknown
    // instead of an error, including the empty text.
    for (const auto &[text, sex] : std::vector<std::pair<const char *, eSexes>>{{"M", male},
                                                                                {"m", male},
                                                                                {"Male", male},
                                                                                {"F", female},
                                                                                {"f", female},
                                                                                {"", sexUnknown},
                                                                                {"U", sexUnknown},
                                                                                {"x", sexUnknown}})
        EXPECT_EQ(vazera::sexOf(QLatin1String(text)), sex) << text;

    // The codes are compared with their case: "NOTYET" gives 0, but "notyet" falls through to 3,
    // the value for unknown or empty texts.
    for (const auto &[text, status] : std::vector<std::pair<const char *, int>>{{"NOTYET", 0},
                                                                                {"CURRENTAGE", 1},
                                                                                {"CURRENTNOAGE", 1},
                                                                                {"PASTAGE", 2},
                                                                                {"PASTNOAGE", 2},
                                                                                {"", 3},
                                                                                {"notyet", 3}})
        EXPECT_EQ(vazera::menopauseStatus(QLatin1String(text)), status) << text;

    const QDate today(2026, 6, 1);
    struct HRTCase
    {
        const char *text;
        QDate start;
        int use;
    };
    // For past use the start date decides between 2 and 1. Counted from 1 June 2026, five years
    // and 200 days back is 13 November 2020 and still gives 2, while six years and a day back is
    // 31 May 2020 and gives 1. Without a date the answer is 2. For current use the date does not
    // matter.
    const HRTCase hrt[] = {
        {"CURRENTAGE", {}, 3},
        {"CURRENTNOAGE", {}, 3},
        {"PASTNOAGE", {}, 2},
        {"PASTAGE", today.addYears(-5).addDays(-200), 2},
        {"PASTAGE", today.addYears(-6).addDays(-1), 1},
        {"PASTAGE", {}, 2},
        {"NOTYET", {}, 0},
        {"", {}, 0},
    };
    for (const HRTCase &c : hrt)
        EXPECT_EQ(vazera::hrtUse(QLatin1String(c.text), c.start, today), c.use)
            << c.text << " " << c.start.toString(Qt::ISODate).toStdString();

    EXPECT_EQ(vazera::wholeYears(QDate(1960, 4, 5), today), 66);
    // The years differ by 70, but the birthday on 12 July has not come round by 1 January, so only
    // 69 whole years have passed.
    EXPECT_EQ(vazera::wholeYears(QDate(1930, 7, 12), QDate(2000, 1, 1)), 69);

    struct DateCase
    {
        QVariant day, month, year;
        const char *text;
    };
    // The year carries the text: without a usable one the result is empty, even when day and month
    // are good. A day or month that is zero, negative or not a number is left out, so 0, 3, 1950
    // becomes 3/1950. A trailing mark as in "1971?" is dropped, while "19x?" does not count as a
    // year.
    const DateCase dates[] = {
        {QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("1930"), "12/7/1930"},
        {QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("1950"), "3/1950"},
        {QVariant(), QVariant(), QStringLiteral("1962"), "1962"},
        {QStringLiteral("x"), QStringLiteral("-2"), 1962, "1962"},
        {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1971?"), "5/6/1971"},
        {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("19x?"), ""},
        {QStringLiteral("5"), QStringLiteral("6"), QVariant(), ""},
        {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral(""), ""},
    };
    for (const DateCase &c : dates)
        EXPECT_EQ(vazera::dateText(c.day, c.month, c.year), QLatin1String(c.text)) << c.text;
}

// ---- the IDs to read ----

TEST_F(TVAZERASourceTest, aFileNumberReadsEachOfItsPatientsWithTheirOwnRelatives)
{
    TPedigree pedigree;
    // The ID is left empty, which makes the source look up the patients by file number.
    ASSERT_EQ(load(335, pedigree, QString(), QStringLiteral("F-88")), 0)
        << messageTexts(ui()).toStdString();
    EXPECT_TRUE(ui().messages.empty()) << messageTexts(ui()).toStdString();
    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("F-88"));
    // Two patients with one mother each: Paul with Olive and Sam with Rose.
    ASSERT_EQ(pedigree.numSymbols(), 4);
    const int paul = indexOf(pedigree, QStringLiteral("Paul"));
    const int sam = indexOf(pedigree, QStringLiteral("Sam"));
    ASSERT_TRUE(paul >= 0 && sam >= 0);
    // Each patient is a consultand with his own mother; the second leaves the first's alone.
    EXPECT_EQ(pedigree.getSymbol(paul)->MumID(), indexOf(pedigree, QStringLiteral("Olive")));
    // The second patient's mother must not be linked to the first patient. A link made over the
    // whole pedigree, and not only over the patient just read with his relatives, would show here
    // as Paul having Rose.
    EXPECT_EQ(pedigree.getSymbol(sam)->MumID(), indexOf(pedigree, QStringLiteral("Rose")));
    EXPECT_EQ(pedigree.getSymbol(paul)->probandStatus(), consultand);
    EXPECT_EQ(pedigree.getSymbol(sam)->probandStatus(), consultand);
    EXPECT_EQ(pedigree.getSymbol(paul)->sex(), male);
    // The patients of one file are read one by one, each with his own values; Sam's sex stays
    // unknown although Paul's is known.
    EXPECT_EQ(pedigree.getSymbol(sam)->sex(), sexUnknown);
    EXPECT_EQ(pedigree.getSymbol(paul)->IndState(), Deceased);
    EXPECT_EQ(pedigree.getSymbol(paul)->FirstName(), QStringLiteral("Paul"));
}

TEST_F(TVAZERASourceTest, aLoadThatFindsNoPatientOrIsCancelledStoresNothing)
{
    // The three ways a load ends without a patient: a file number without patients, an ID that is
    // not there, and Cancel. The first two tell the user, Cancel stays silent, and all give -2.
    struct Case
    {
        const char *id;
        const char *file;
        bool cancel;
        const char *message; // empty: none
    };
    const Case cases[] = {
        {"", "NONE", false, "No record with this file number was found"},
        {"9999", "", false, "VAZERAID 9999 not found"},
        {"", "", true, ""},
    };
    const int before = storedRows(QStringLiteral("Pedigrees"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id + std::string("/") + c.file);
        // Clears what the case before has left, since the count of messages below is meant for
        // this case alone.
        ui().reset();
        fForm.cancel = c.cancel;
        // Looks at the first character, so an empty text means that no message is expected and no
        // answer is queued.
        if (*c.message)
            ui().answerMessage(mrOk);
        TPedigree pedigree;
        EXPECT_EQ(load(335, pedigree, QLatin1String(c.id), QLatin1String(c.file)), -2);
        EXPECT_EQ(ui().messages.size(), *c.message ? 1u : 0u) << messageTexts(ui()).toStdString();
        if (*c.message && !ui().messages.empty()) {
            EXPECT_EQ(ui().messages[0].instruction, QLatin1String(c.message));
        }
        EXPECT_EQ(pedigree.numSymbols(), 0);
        EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), before);
    }
}

TEST_F(TVAZERASourceTest, aPatientWithoutFileNumberIsNumberedByHisIDAndMeasuredInFeetAndStones)
{
    TPedigree pedigree;
    ASSERT_EQ(load(335, pedigree, QStringLiteral("1004")), 0) << messageTexts(ui()).toStdString();
    // With no file number on record the patient's ID takes its place, so the family still has a
    // number to be stored under.
    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("1004"));
    const TSymbol &ken = *pedigree.getSymbol(0);
    EXPECT_EQ(ken.sex(), male);
    // An ethnic code without its row is no ethnicity.
    EXPECT_EQ(ken.Ethnicity(), -1);
    const TRiskInfoRec &risk = ken.RiskInfoRec();
    EXPECT_FLOAT_EQ(risk.Height(), 1.6256f);
    EXPECT_NEAR(risk.Weight(), 66.678, 0.001);
    EXPECT_EQ(risk.MenopauseStatus(), 2);
    EXPECT_EQ(risk.MenopauseAge(), 50);
    EXPECT_EQ(risk.HRTUse(), 3);
    EXPECT_EQ(risk.HRTLength(), 3);
}

// ---- refusals and failures ----

TEST_F(TVAZERASourceTest, aUserWhoMayOnlyReadIsRefusedBeforeAnyDialogAndNothingIsWritten)
{
    // Switches the session to a user without write permission; the source must find that out
    // before it shows the form.
    logOnReadOnly();
    ui().answerMessage(mrOk);
    // Counted after the log-on, so that only the load itself could change the number.
    const int before = storedRows(QStringLiteral("Pedigrees"));
    TPedigree pedigree;
    EXPECT_EQ(load(335, pedigree, QStringLiteral("1001")), -2);
    // No call means the refusal came first, and the user does not type an ID in vain.
    EXPECT_EQ(fForm.calls, 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, sources::kReadOnlyUser);
    EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), before);
}

TEST_F(TVAZERASourceTest, aConnectionThatDoesNotOpenEndsTheLoadBeforeTheForm)
{
    // The folders in this path do not exist, so the file can be neither opened nor created there.
    setVAZERAConnection(
        vazerafixture::jetConnection(fDir.filePath(QStringLiteral("missing/folder/vazera.mdb"))));
    for (int i = 0; i < 5; ++i)
        ui().answerMessage(mrCancel); // the errors, and no new connection wanted
    TPedigree pedigree;
    EXPECT_EQ(load(335, pedigree, QStringLiteral("1001")), -2);
    EXPECT_EQ(fForm.calls, 0);
    EXPECT_FALSE(ui().messages.empty());
    // The failed connection must also be taken out of Qt's register; a left-over entry under this
    // name would be in the way of the next attempt.
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("VAZERAConnection")));
    ui().reset(); // the database's reports are its own number
}

// No VAZERA connection given and the connections file locked, as every save leaves it: nothing
// can be asked, and the user is told why the load ends.
TEST_F(TVAZERASourceTest, aMissingConnectionThatCannotBeSetUpIsTold)
{
    TDBConnections &list = DBConnections();
    // The connection list is shared by the whole process, so its file name is put back at the end
    // of the test.
    const QString formerFile = list.cstFile;
    list.cstFile = fDir.filePath(QStringLiteral("locked.cst"));
    {
        // Opening for writing creates the file, and the inner block closes it again before its
        // permissions are taken away.
        QFile locked(list.cstFile);
        ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(
        QFile::setPermissions(list.cstFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    setVAZERAConnection(QString());
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    EXPECT_EQ(load(335, pedigree, QStringLiteral("1001")), -2);
    EXPECT_EQ(fForm.calls, 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("Unable to open VAZERA data source."));
    // Write permission comes back before the test ends, because some platforms do not delete a
    // read-only file and the folder has to be cleaned up.
    QFile::setPermissions(list.cstFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    list.cstFile = formerFile;
}

// A store that fails keeps no row of the family: the row and the family are one transaction.
TEST_F(TVAZERASourceTest, aStoreThatFailsLeavesNoRowOfTheFamily)
{
    // Refuses the family's own row first and then the rows of its people. The second case is the
    // telling one, since the family's row may already have been written and has to be taken back.
    for (const char *refused : {"INSERT INTO Pedigrees", "INSERT INTO Individuals"}) {
        SCOPED_TRACE(refused);
        const int pedigrees = storedRows(QStringLiteral("Pedigrees"));
        const int individuals = storedRows(QStringLiteral("Individuals"));
        // The predicate sees each statement and answers false for those to be refused. The
        // optional lets the test end the recording before the end of the loop body.
        std::optional<TFreshInstance<TStatementRecorder>> recording(
            std::in_place, [refused](const QString &sql, const QVariantList &) {
                return !sql.contains(QLatin1String(refused), Qt::CaseInsensitive);
            });
        answerMany(8);
        TPedigree pedigree;
        EXPECT_EQ(load(335, pedigree, QStringLiteral("1002")), -2);
        // From here statements run as usual again, so the counts below read the database without
        // the refusal in between.
        recording.reset();
        EXPECT_FALSE(ui().messages.empty());
        ui().reset(); // the database's reports are its own number
        EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), pedigrees);
        EXPECT_EQ(storedRows(QStringLiteral("Individuals")), individuals);
        // The pedigree in memory must not keep ids handed out during the failed store. They would
        // point at rows that do not exist, and a later save would take the family for one already
        // stored.
        EXPECT_EQ(pedigree.DBPedigreeID(), -1);
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            EXPECT_TRUE(pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty());
    }
}

// The ethnicity the user lets be added as the patient is read goes with a store that fails at
// any step: every table is as it was and the list does not offer it.
TEST_F(TVAZERASourceTest, aStoreThatFailsTakesBackTheEthnicityAddedAsThePatientWasRead)
{
    // Removes the entry SetUp added and reloads the list, so that table and memory agree that the
    // ethnicity is unknown and the load has to ask for it.
    exec(QStringLiteral("DELETE FROM Ethnicities WHERE EthnicitiesID = 901"));
    ASSERT_TRUE(fModule->loadEthnicitiesTable());
    // The helper runs the callback once a store step can be refused, for the tables named, and
    // compares the database afterwards. The callback makes a new pedigree each time, so nothing of
    // one failed load reaches the next.
    expectEthnicityTakenBackAfterRefusedStores(
        pedigreeDB(),
        *fModule,
        QStringLiteral("White British"),
        QStringLiteral("W1"),
        {"Pedigrees", "Individuals", "CalcRiskInfo"},
        [&] {
            TPedigree pedigree;
            EXPECT_EQ(load(335, pedigree, QStringLiteral("1001")), -2);
        });
}

// Clinic rows the pedigree database should not keep as they stand: the check before storing cuts
// or names them in one message that names the individuals, and the family read back from the
// pedigree database is the family as checked.
TEST_F(TVAZERASourceTest, hostileFamiliesAreMendedBeforeTheyAreStored)
{
    const QString longName(5000, QLatin1Char('v'));
    // The width is asked of the database and not written down here, so the expected message
    // follows the schema if the column changes.
    const int width =
        keptTextWidth(pedigreeDB(), QStringLiteral("Individuals"), QStringLiteral("Forenames"));
    ASSERT_GT(width, 0);
    // A template with two places: %1 takes the relationship code and %2 the first name. The id 40
    // is fixed on purpose, so using the template twice gives two relatives with one id.
    const QString relative =
        QStringLiteral("INSERT INTO RelativesDetails (RelsID, VAZERAID, RelCode, Self, RelSurname, "
                       "RelForename1, RelSex) VALUES (40, '1004', %1, 0, 'Hall', '%2', 'F')");
    struct Case
    {
        const char *name;
        QStringList change; // on the VAZERA file
        QString says;
        QString content;
    };
    // People are named by their position counted from 1, so the patient is 1 and the two added
    // relatives are 2 and 3. The second case expects the name as cut, not as it stood in the
    // clinic's file.
    const Case cases[] = {
        {"one relative id twice",
         {relative.arg(8).arg(QStringLiteral("Ann")), relative.arg(4).arg(QStringLiteral("Bea"))},
         QStringLiteral("Some individuals share an id."),
         QStringLiteral("VAZERA id \"40\": 2 (Ann Hall), 3 (Bea Hall)")},
        {"a first name longer than its column",
         {QStringLiteral("UPDATE MasterPatientTable SET PtForename1 = '%1' WHERE VAZERAID = "
                         "'1004'")
              .arg(longName)},
         QStringLiteral("Some texts were longer than the pedigree database keeps and were cut."),
         QStringLiteral("1 (%1 Hall): first name (to %2 characters)")
             .arg(longName.left(width))
             .arg(width)},
    };
    // One line per person with names, VAZERA id and parent links. These are the values a mending
    // may change, so equal lists show that the same mended family is in memory and in the
    // database.
    const auto fields = [](const TPedigree &pedigree) {
        QStringList lines;
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TSymbol &s = *pedigree.getSymbol(i);
            lines << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(s.FirstName(), s.LastName(), s.getDBID(VAZERADB))
                         .arg(s.MumID())
                         .arg(s.DadID());
        }
        return lines;
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes the clinic's data, so each gets a new file; otherwise the second would
        // also meet the first one's doubled relatives.
        makeVAZERA();
        const QString number = QStringLiteral("VZ-H%1").arg(++n);
        // Patient 1004 has no file number of his own and would be stored as 1004 each time. VZ-H1
        // and VZ-H2 keep the two stored families apart.
        vazeraExec(QStringLiteral("UPDATE MasterPatientTable SET FileNo = '%1' WHERE VAZERAID = "
                                  "'1004'")
                       .arg(number));
        for (const QString &sql : c.change)
            vazeraExec(sql);
        ui().reset();
        // One answer only, because all that was mended has to be told in a single message.
        ui().answerMessage(mrOk);
        TPedigree pedigree;
        ASSERT_EQ(load(335, pedigree, QStringLiteral("1004")), 0)
            << messageTexts(ui()).toStdString();
        ASSERT_EQ(ui().messages.size(), 1u) << messageTexts(ui()).toStdString();
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Opening VAZERA pedigree"));
        EXPECT_EQ(ui().messages[0].instruction, c.says);
        EXPECT_EQ(ui().messages[0].content, c.content);
        EXPECT_EQ(pedigree.PedigreeNumber(), number);

        TPedigree stored;
        // Reads the family into a new pedigree from the database, so the comparison does not look
        // at the objects that were just stored.
        ASSERT_EQ(readBack(pedigree, stored), 0);
        EXPECT_EQ(fields(stored), fields(pedigree));
        EXPECT_LE(stored.getSymbol(0)->FirstName().size(), width);
    }
}

// A statement that fails is shown; what it would have read is left out.
TEST_F(TVAZERASourceTest, aQueryErrorLeavesOutWhatItsDatasetWouldHaveRead)
{
    struct Case
    {
        const char *drop;
        int result;
        int individuals;
        int menarche; // of the patient's history
        bool diagnosisLine;
        bool relativesDiseases;
    };
    // Failures differ in reach. Without the patient view there is no load at all. Losing
    // RelativesDiagnosis has the same effect as losing ListTumourSite: the patient's own lines and
    // her history go too. Without ListRelation only the patient remains, but she is complete, with
    // menarche at 12.
    const Case cases[] = {
        {"DROP VIEW View_MasterPatientTable_as_PatientDetails", -2, 0, 0, false, false},
        // The patient's own diagnoses fail: the history after them is not read either.
        {"DROP TABLE ListTumourSite", 0, 14, 0, false, false},
        {"DROP TABLE PatientMedicalHistory", 0, 14, 0, true, true},
        {"DROP TABLE RelativesDiagnosis", 0, 14, 0, false, false},
        {"DROP TABLE ListRelation", 0, 1, 12, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drop);
        makeVAZERA();
        vazeraExec(QLatin1String(c.drop));
        // All cases read the same family F-77. The copy stored by the case before is removed, so
        // that each load meets a database without it.
        exec(QStringLiteral("DELETE FROM Pedigrees WHERE UserPedigreeID = 'F-77'"));
        ui().reset();
        answerMany(12);
        // The disease key is shared and outlives a load, so it is reset to keep one case's
        // diseases from showing up in the next.
        resetManifestationState();
        TPedigree pedigree;
        EXPECT_EQ(load(335, pedigree, QStringLiteral("1001")), c.result);
        ASSERT_FALSE(ui().messages.empty());
        EXPECT_EQ(pedigree.numSymbols(), c.individuals) << messageTexts(ui()).toStdString();
        // The patient could not be read, so there is nobody to look at.
        if (pedigree.numSymbols() == 0)
            continue;
        const TSymbol &jane = *pedigree.getSymbol(0);
        EXPECT_EQ(jane.RiskInfoRec().MenarcheAge(), c.menarche);
        EXPECT_EQ(!jane.AdditionalInfo().isEmpty(), c.diagnosisLine);
        const TSymbol *mary = named(pedigree, QStringLiteral("Mary Ann"));
        // Where the relatives were not read there is no Mary, and the pointer test turns that into
        // false, the value such a case expects.
        EXPECT_EQ(mary && mary->numManifestations() > 0, c.relativesDiseases);
    }
    ui().reset(); // the database's reports are its own number
}

// The statements as a SQL Server runs them: as written, every value bound.
TEST(VAZERAStatements, runOnSQLServerAsWrittenWithTheirValuesBound)
{
    const TSqlDialect &server = TSqlDialect::ofKind(dbtSQLServer);
    for (const QString &sql : {vazera::fileNumberStatement(),
                               vazera::patientStatement(),
                               vazera::patientDiagnosesStatement(),
                               vazera::historyStatement(),
                               vazera::relativesStatement(),
                               vazera::relativeDiagnosesStatement()}) {
        SCOPED_TRACE(sql.toStdString());
        // SQL Server must get the text unchanged. The next two checks guard the binding: one colon
        // means one named placeholder, and no quotation mark means that no text value is written
        // into the statement.
        EXPECT_EQ(server.statementText(sql), sql);
        EXPECT_EQ(sql.count(QLatin1Char(':')), 1);
        EXPECT_FALSE(sql.contains(QLatin1Char('\'')));
    }
}

// ---- the hand-over, the append and the colours ----

TEST_F(TVAZERASourceTest, theHandOverCodesSendTheFamilyByTheGroupChosenAndStoreNothing)
{
    struct Sent
    {
        int diseaseIndex;
        int individuals;
    };
    std::vector<Sent> sent;
    // Installed as the hand-over for this test, it notes what would be sent instead of reaching
    // another program. The log lives outside the loop and is cleared for each case.
    TOrvaneHandOver handOver{[&sent](TPedigree &pedigree, int diseaseIndex, int) {
        sent.push_back({diseaseIndex, pedigree.numSymbols()});
    }};
    const TScopedInstance<TOrvaneHandOver> inPlace(handOver);
    struct Case
    {
        int code;
        int group; // 100 to 102
        bool running;
        int started; // the answer to "Run Orvane"; 0: not asked
        int result;
        int diseaseIndex; // -1: nothing sent
    };
    // The groups are the three buttons, numbered from 100, and the disease index sent is the
    // button's number less 100, so "Colorectal", 101, gives 1. For the second question 100 means
    // started and 101 not wanted. The result depends on the code alone here: 315 gives 0 even when
    // nothing was sent, 325 gives -2 even when it was.
    const Case cases[] = {
        {315, 100, true, 0, 0, 0},
        {325, 101, false, 100, -2, 1},
        {315, 102, false, 101, 0, -1},
        {325, 102, true, 0, -2, 2},
    };
    const int before = storedRows(QStringLiteral("Pedigrees"));
    for (const Case &c : cases) {
        // Code and group in one number for the failure text: 315 with group 100 reads 315100.
        SCOPED_TRACE(c.code * 1000 + c.group);
        ui().reset();
        sent.clear();
        fRunning = c.running;
        // The group is asked for first and the start of Orvane second, so the answers have to be
        // queued in that order.
        ui().answerMessage(c.group);
        if (c.started)
            ui().answerMessage(c.started);
        TPedigree pedigree;
        EXPECT_EQ(load(c.code, pedigree, QStringLiteral("1002")), c.result);
        ASSERT_EQ(ui().messages.size(), c.started ? 2u : 1u) << messageTexts(ui()).toStdString();
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Cancer diagnoses"));
        EXPECT_EQ(ui().messages[0].customButtons,
                  (QStringList{QStringLiteral("Breast/ovarian"),
                               QStringLiteral("Colorectal"),
                               QStringLiteral("Other")}));
        if (c.started) {
            EXPECT_EQ(ui().messages[1].title, QStringLiteral("Run Orvane"));
            EXPECT_EQ(ui().messages[1].customButtons,
                      (QStringList{QStringLiteral("I have started it"),
                                   QStringLiteral("I don't want it")}));
        }
        if (c.diseaseIndex < 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].diseaseIndex, c.diseaseIndex);
            // Patient 1002's family has two people, Paul and Olive, and the whole family is sent
            // whichever group was chosen.
            EXPECT_EQ(sent[0].individuals, 2);
        }
        EXPECT_EQ(pedigree.DBPedigreeID(), -1);
        EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), before);
    }
}

// Without the open library there is no hand-over: the user is told, and 315 still answers 0.
TEST_F(TVAZERASourceTest, aHandOverThatCannotBeMadeIsTold)
{
    // First the group, then OK for the error. The fixture says that Orvane is running, so no
    // question about starting it comes between them.
    ui().answerMessage(100);
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    EXPECT_EQ(load(315, pedigree, QStringLiteral("1002")), 0);
    ASSERT_EQ(ui().messages.size(), 2u) << messageTexts(ui()).toStdString();
    EXPECT_EQ(ui().messages[1].icon, tiError);
    // The family is read all the same and stays in the pedigree; only the sending failed.
    EXPECT_EQ(pedigree.numSymbols(), 2);
}

TEST_F(TVAZERASourceTest, appendingBuildsTheFamilyInMemoryAndAppendsItOnlyWhenRead)
{
    TPedigree base;
    int count = 0;
    QList<QAction *> actions;
    // The menu is asked for twice, without and with a connection, to show that the action is
    // offered only when there is one to read from.
    setVAZERAConnection(QString());
    fVAZERA->getMenuActions(&base, count, actions);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(actions.isEmpty());

    setVAZERAConnection(vazerafixture::jetConnection(fFile));
    fVAZERA->getMenuActions(&base, count, actions);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Append from VAZERA"));

    TRecordingProgress progress;
    // Keeps the former receiver to put it back after the last trigger, because progress is a local
    // object and must not stay registered beyond this test.
    ILoadProgress *former = setLoadProgress(&progress);
    const int before = storedRows(QStringLiteral("Pedigrees"));
    // Cancelled: nothing appended.
    fForm.cancel = true;
    // trigger() runs the connected slot before it returns, so the results can be checked on the
    // next line without an event loop.
    actions[0]->trigger();
    EXPECT_EQ(fHost.appends, 0);
    // Read: appended once, nothing stored, no progress shown.
    fForm.cancel = false;
    fForm.id = QStringLiteral("1002");
    // The same action works again after a cancelled attempt; nothing of the first run may stay
    // behind.
    actions[0]->trigger();
    setLoadProgress(former);
    EXPECT_EQ(fHost.appends, 1);
    EXPECT_EQ(fHost.notices, 1);
    EXPECT_EQ(fHost.baseGiven, &base);
    EXPECT_EQ(fHost.names, (QStringList{QStringLiteral("Paul"), QStringLiteral("Olive")}));
    // The append runs under its own mode, 345, and not under one of the codes passed to load.
    EXPECT_EQ(fVAZERA->mode(), 345);
    EXPECT_TRUE(progress.labels.isEmpty());
    EXPECT_EQ(storedRows(QStringLiteral("Pedigrees")), before);
    EXPECT_TRUE(ui().messages.empty()) << messageTexts(ui()).toStdString();
}

TEST_F(TVAZERASourceTest, theColoursGoToTheFamilyJustStoredOrTheBaseFamilyAppendedTo)
{
    // The window's family before: a stored family whose colours must stay.
    const int other = scalar(QStringLiteral("SELECT MIN(PedigreeID) FROM Pedigrees")).toInt();
    // Adds the disease only where it is not there yet, so the lines below can rely on exactly one
    // row of that name.
    exec(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name, Colour, Pattern) "
                        "SELECT 9901, 'Breast cancer', 4242, 0 WHERE NOT EXISTS (SELECT 1 FROM "
                        "Manifestations WHERE Name = 'Breast cancer')"));
    exec(QStringLiteral("DELETE FROM PedigreeManifestations WHERE PedigreeID = %1").arg(other));
    // Gives every disease of this family the colour 5, a value unlike those in the Manifestations
    // table, so that any rewriting from that table shows.
    exec(QStringLiteral("INSERT INTO PedigreeManifestations (PedigreeID, ManifestationID, colour, "
                        "Pattern) SELECT %1, ManifestationID, 5, 0 FROM Manifestations")
             .arg(other));
    // Needs no people: the stored id alone ties it to the family whose colours are watched.
    TPedigree window;
    window.setDBPedigreeID(other);
    int count = 0;
    QList<QAction *> actions;
    // The action remembers this pedigree as the base, so it is fetched before the load. The load
    // must nevertheless colour the family it has just stored, not this one.
    fVAZERA->getMenuActions(&window, count, actions);
    TPedigreeDBWriter writer(*fSource);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TMergingHost merging;
    // The recording host would leave the window's family empty; the colour check after the append
    // needs a real merge.
    fHostInPlace.emplace(merging);

    answerMany(3);
    TPedigree stored;
    ASSERT_EQ(load(335, stored, QStringLiteral("1001")), 0) << messageTexts(ui()).toStdString();
    const QString colourOf = QStringLiteral(
        "SELECT pm.colour FROM PedigreeManifestations pm JOIN Manifestations m ON "
        "m.ManifestationID = pm.ManifestationID WHERE pm.PedigreeID = %1 AND m.Name = '%2'");
    const QString breast = QStringLiteral("Breast cancer");
    const QVariant kept =
        scalar(QStringLiteral("SELECT Colour FROM Manifestations WHERE Name = 'Breast cancer'"));
    ASSERT_TRUE(kept.isValid());
    // The new family takes the colour from the table, while the window's family keeps its 5
    // because the load had nothing to do with it.
    EXPECT_EQ(scalar(colourOf.arg(stored.DBPedigreeID()).arg(breast)).toInt(), kept.toInt());
    EXPECT_EQ(scalar(colourOf.arg(other).arg(breast)).toInt(), 5);

    // Appending to the window's family colours that family from the table once it has joined.
    exec(QStringLiteral("UPDATE Manifestations SET Colour = 777 WHERE Name = 'Breast cancer'"));
    fForm.id = QStringLiteral("1002");
    ui().reset();
    actions[0]->trigger();
    EXPECT_EQ(window.numSymbols(), 2);
    EXPECT_EQ(scalar(colourOf.arg(other).arg(breast)).toInt(), 777);
    // The key in memory has to follow as well, or the drawing would still use the colour of the
    // earlier load.
    EXPECT_EQ(Manifestations().getManifestation(diseaseIndex(breast))->colour(), TColor(777));
}

// Appended to a stored family of VAZERA patients, a patient's family stores the rows it stores
// as a new family: its people with their VAZERA ids, their diagnoses, marks, risk details and
// partnerships, field by field.
TEST_F(TVAZERASourceTest, aFamilyAppendedStoresTheRowsItStoresAsANewFamily)
{
    TPedigreeDBWriter writer(*fSource);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TMergingHost merging;
    fHostInPlace.emplace(merging);
    // Takes the place of the form that lines up the generations of two families, so the append
    // goes on without a user; its counter shown proves that it was asked.
    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> match;

    answerMany(3);
    TPedigree asNew;
    ASSERT_EQ(load(335, asNew, QStringLiteral("1001")), 0) << messageTexts(ui()).toStdString();
    const QStringList newIDs = storedrows::storedIdsOf(pedigreeDB(), asNew.DBPedigreeID());
    const QStringList newRows = storedrows::storedRowsOf(pedigreeDB(), newIDs);
    // Makes sure there is something to compare: without diagnoses or risk rows the comparison at
    // the end could succeed on empty lists.
    EXPECT_GT(storedrows::rowsOfTable(newRows, QStringLiteral("IndividualManifestations")), 0);
    EXPECT_GT(storedrows::rowsOfTable(newRows, QStringLiteral("CalcRiskInfo")), 0);

    ui().reset();
    answerMany(3);
    TPedigree base;
    ASSERT_EQ(load(335, base, QStringLiteral("1004")), 0) << messageTexts(ui()).toStdString();
    // The number of people before the append; those from this index on are the ones that were
    // added.
    const int own = base.numSymbols();
    int count = 0;
    QList<QAction *> actions;
    fVAZERA->getMenuActions(&base, count, actions);
    ASSERT_EQ(actions.size(), 1);
    ui().reset();
    answerMany(3);
    fForm.id = QStringLiteral("1001");
    actions[0]->trigger();
    EXPECT_EQ(match->shown, 1);
    const QStringList added = storedrows::storedIdsFrom(base, own);
    // Base people plus added people: none was dropped and none stored twice.
    ASSERT_EQ(storedrows::storedIdsOf(pedigreeDB(), base.DBPedigreeID()).size(),
              own + newIDs.size());
    // Compares the contents of the rows of the appended people with those of the family stored as
    // new. An empty text means no difference.
    EXPECT_EQ(storedrows::rowDifferences(storedrows::storedRowsOf(pedigreeDB(), added), newRows),
              "");
}

namespace {

/** Each person's name and id in the number system from `first` on, sorted. */
QStringList idsIn(const TPedigree &pedigree, TDBs system, int first = 0)
{
    // A person without an id in the system still gets a line ending in ": ", which is why callers
    // filter for a character after the colon. Sorting makes the lists comparable although an
    // append gives people other positions, and trimming covers people without a first or last
    // name.
    QStringList ids;
    for (int i = first; i < pedigree.numSymbols(); ++i) {
        const TSymbol &s = *pedigree.getSymbol(i);
        ids << (s.FirstName() + u' ' + s.LastName()).trimmed() + QStringLiteral(": ")
                   + s.getDBID(system);
    }
    ids.sort();
    return ids;
}

/** The key's diseases by name, in order. */
QStringList keyNames()
{
    // Taken before and after an append, this shows both added diseases and a changed order.
    QStringList names;
    for (int i = 0; i < Manifestations().numManifestations(); ++i)
        names << Manifestations().getManifestation(i)->description();
    return names;
}

} // namespace

// A VAZERA family appended to a stored family keeps its people's VAZERA ids after reloading when
// that family has no number system of its own (it takes VAZERA's, and its own people keep none,
// whatever their rows held), and when it has another, the user is told before the store whose
// VAZERA ids cannot be kept, and none is kept.
TEST_F(TVAZERASourceTest, aFamilyAppendedKeepsItsVAZERAIdsOrSaysBeforeTheStoreWhichCannotBeKept)
{
    TPedigreeDBWriter writer(*fSource);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TMergingHost merging;
    fHostInPlace.emplace(merging);
    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> match;

    answerMany(3);
    TPedigree asNew;
    ASSERT_EQ(load(335, asNew, QStringLiteral("1001")), 0) << messageTexts(ui()).toStdString();
    const QStringList vazeraIDs = idsIn(asNew, VAZERADB);
    // Everyone in the family must have a VAZERA id at the start; otherwise the checks for kept or
    // lost ids would prove less than they seem to.
    ASSERT_EQ(vazeraIDs.filter(QRegularExpression(QStringLiteral(": \\S"))).size(),
              asNew.numSymbols());

    struct TCase
    {
        const char *family;
        TDBs system; // of the family appended to
        bool kept;
    };
    // "10" holds an id in its rows' column of other ids although it has no number system.
    for (const TCase &c : {TCase{"10", PedigreeDB, true}, TCase{"A-17", Orvane3DB, false}}) {
        SCOPED_TRACE(c.family);
        // Sets the number system in the stored row before the family is opened, so the load below
        // reads it as the family's own.
        exec(QStringLiteral("UPDATE Pedigrees SET NumberSystem=%1 WHERE UserPedigreeID='%2'")
                 .arg(int(c.system))
                 .arg(QLatin1String(c.family)));
        TPedigree base;
        base.setPedigreeNumber(QLatin1String(c.family));
        QString number = QLatin1String(c.family);
        bool boxSet = false;
        ASSERT_EQ(fSource->getPedigree(601, base, number, {}, boxSet, false), 0);
        const int own = base.numSymbols();
        // Noted before the append. The list is used only for the family with a system of its own,
        // whose ids must come through unchanged.
        const QStringList ownIDs = idsIn(base, c.system == PedigreeDB ? VAZERADB : c.system);
        int count = 0;
        QList<QAction *> actions;
        fVAZERA->getMenuActions(&base, count, actions);
        ASSERT_EQ(actions.size(), 1);
        ui().reset();
        answerMany(4);
        fForm.id = QStringLiteral("1001");
        actions[0]->trigger();
        ASSERT_EQ(base.numSymbols(), own + asNew.numSymbols());
        QStringList told;
        // Other messages come from reading the patient's relatives. Only those titled "Appending
        // pedigree" are about ids, with one person per line of their content.
        for (const TMessageRequest &m : ui().messages)
            if (m.title == QLatin1String("Appending pedigree"))
                told << m.content.split(QStringLiteral("\r\n"));
        told.sort();

        TPedigree loaded;
        // The check is made on the family as reloaded, since ids could look right in memory and
        // still not have been stored.
        ASSERT_EQ(readBack(base, loaded), 0);
        ASSERT_EQ(loaded.numSymbols(), base.numSymbols());
        if (c.kept) {
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
            EXPECT_EQ(loaded.OtherDBType(), VAZERADB);
            EXPECT_EQ(idsIn(loaded, VAZERADB, own), vazeraIDs);
            for (int i = 0; i < own; ++i)
                EXPECT_TRUE(loaded.getSymbol(i)->getDBID(VAZERADB).isEmpty());
        } else {
            // The message must name each person whose id is lost. "Jane Ann Smith: 1001" in the
            // list becomes "Jane Ann Smith: VAZERA id 1001" in the text expected.
            EXPECT_EQ(told,
                      QStringList(vazeraIDs).replaceInStrings(QStringLiteral(": "),
                                                              QStringLiteral(": VAZERA id ")));
            EXPECT_EQ(loaded.OtherDBType(), Orvane3DB);
            for (int i = own; i < loaded.numSymbols(); ++i)
                EXPECT_TRUE(loaded.getSymbol(i)->getDBID(VAZERADB).isEmpty());
            // Only lines with an id are compared: the appended people are in the reloaded list as
            // well, but with nothing after the colon.
            EXPECT_EQ(idsIn(loaded, Orvane3DB).filter(QRegularExpression(QStringLiteral(": \\S"))),
                      ownIDs.filter(QRegularExpression(QStringLiteral(": \\S"))));
        }
    }
}

// A VAZERA append stopped at the match form, or whose store the database refuses, leaves every
// row of every table as it was (no disease of the family read is added to the installation or
// to the key of the family appended to, no colour changed) and the disease key as it was. So does
// one whose new ethnicity the database does not take: the family is read no further, and the
// database's report is all that is told, so that the user may simply append again.
TEST_F(TVAZERASourceTest, aRefusedOrFailedAppendLeavesEveryTableAndTheKeyAsTheyWere)
{
    TPedigreeDBWriter writer(*fSource);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TMergingHost merging;
    fHostInPlace.emplace(merging);
    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> match;
    // A colour unlike the stored ones, so that an append which wrote colours before it failed
    // would leave a trace in the comparison.
    exec(QStringLiteral("UPDATE Manifestations SET Colour = 777 WHERE Name = 'Breast cancer'"));

    TPedigree base;
    base.setPedigreeNumber(QStringLiteral("10"));
    QString number = QStringLiteral("10");
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, base, number, {}, boxSet, false), 0);
    const int own = base.numSymbols();
    // Jane's ethnicity is new to the list: the user lets it be added as she is read.
    exec(QStringLiteral("DELETE FROM Ethnicities WHERE EthnicitiesID = 901"));
    ASSERT_TRUE(fModule->loadEthnicitiesTable());
    // Taken after all preparations and before the first attempt, and used for every step: each
    // failure has to lead back to this same state.
    const QStringList before = storedrows::everyRow(pedigreeDB());
    const QStringList keyBefore = keyNames();
    int count = 0;
    QList<QAction *> actions;
    fVAZERA->getMenuActions(&base, count, actions);
    ASSERT_EQ(actions.size(), 1);
    fForm.id = QStringLiteral("1001");

    struct TStep
    {
        const char *name;
        std::function<void()> script;
        // The ethnicity is refused: the read ends there, with the database's report.
        bool endsAtTheEthnicity = false;
    };
    // The steps build on each other and their order matters. The second sets the match form back
    // to OK after the first cancelled it, and the trigger it creates stays for the third, which
    // ends at the ethnicity before any risk row is due.
    const TStep steps[] = {
        {"the match form cancelled", [&] { match->answer = mrCancel; }},
        {"a risk row the database refuses",
         [&] {
             match->answer = mrOk;
             // RAISE(ABORT) undoes only the statement that fired the trigger and leaves SQLite's
             // transaction open, so the rows written earlier disappear only if the store itself
             // rolls back.
             exec(QStringLiteral("CREATE TRIGGER noRisk BEFORE INSERT ON CalcRiskInfo BEGIN "
                                 "SELECT RAISE(ABORT, 'refused'); END"));
         }},
        {"the new ethnicity refused",
         [&] {
             exec(QStringLiteral("CREATE TRIGGER noEthnicity BEFORE INSERT ON Ethnicities BEGIN "
                                 "SELECT RAISE(ABORT, 'no new ethnicity'); END"));
         },
         true},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.name);
        step.script();
        // The counter runs over all steps, so its value is kept to see whether this step reached
        // the form.
        const int matched = match->shown;
        ui().reset();
        // The first message has to be the question about the ethnicity. The check sits inside the
        // answer, so another message coming first fails here; the yes leads to the two inputs
        // queued next.
        ui().answerMessage([](const TMessageRequest &asked) {
            EXPECT_EQ(asked.instruction,
                      QStringLiteral("White British is not in the list of ethnicities."));
            return int(mrYes);
        });
        ui().answerInput(QStringLiteral("UK"));
        ui().answerInput(QStringLiteral("W1"));
        answerMany(8);
        actions[0]->trigger();
        EXPECT_EQ(ui().inputs.size(), 2u) << "the ethnicity was added as Jane was read";
        if (step.endsAtTheEthnicity) {
            EXPECT_EQ(match->shown, matched) << "the family was read no further";
            // One message is the question and the other the database's report; a third would mean
            // that the failure was told twice.
            ASSERT_EQ(ui().messages.size(), 2u) << messageTexts(ui()).toStdString();
            EXPECT_TRUE(ui().messages[1].content.contains(QStringLiteral("no new ethnicity")))
                << ui().messages[1].content.toStdString();
        }
        ui().reset(); // the clinic's reports and the database's are their own number
        EXPECT_EQ(base.numSymbols(), own);
        // The list in memory must have lost the entry too, or the user would be offered an
        // ethnicity that has no row.
        for (const TPedigreeDataModule::TEthnicity &listed : fModule->ethnicities())
            EXPECT_NE(listed.description, QStringLiteral("White British"));
        EXPECT_EQ(keyNames(), keyBefore) << "the key holds no disease nobody has";
        EXPECT_EQ(storedrows::rowDifferences(storedrows::everyRow(pedigreeDB()), before), "");
    }
    // The first two steps must have got as far as the match form. Had the read ended earlier, the
    // unchanged tables would say nothing about the append.
    EXPECT_GE(match->shown, 2);
}

// An append whose store the database refuses is one failure, however many of the store's writers
// go on after it: it is told once, in one message that says that the family was not completely
// stored and what the database refused.
TEST_F(TVAZERASourceTest, aRefusedAppendIsToldOnceWithTheDatabasesReason)
{
    TPedigreeDBWriter writer(*fSource);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TMergingHost merging;
    fHostInPlace.emplace(merging);
    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> match;
    TPedigree base;
    base.setPedigreeNumber(QStringLiteral("10"));
    QString number = QStringLiteral("10");
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, base, number, {}, boxSet, false), 0);
    int count = 0;
    QList<QAction *> actions;
    fVAZERA->getMenuActions(&base, count, actions);
    ASSERT_EQ(actions.size(), 1);
    fForm.id = QStringLiteral("1001");
    // Titles of the messages that come from reading patient 1001. They appear on every attempt,
    // whether or not the store fails, and are filtered out before counting.
    const QStringList readNotices = {QStringLiteral("Getting details of relative"),
                                     QStringLiteral("Setting up VAZERA family")};

    struct TRefusal
    {
        const char *name;
        const char *table;
    };
    // Each table is written at another point of the store. For the diagnoses the trigger fires for
    // every relative who has one, and still a single message is expected.
    const TRefusal refusals[] = {
        {"a person's row", "Individuals"},
        {"a risk row", "CalcRiskInfo"},
        {"a diagnosis of each relative", "IndividualManifestations"},
        {"the diseases of the family", "Manifestations"},
    };
    for (const TRefusal &refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const QString table = QString::fromLatin1(refusal.table);
        // arg() fills every %1, so the table's name also appears in the text of the refusal and
        // the message can be traced to the right cause.
        exec(QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON %1 BEGIN "
                            "SELECT RAISE(ABORT, 'no room for %1'); END")
                 .arg(table));
        ui().reset();
        answerMany(8);
        // The same action and base serve all refusals, so a failed append must also leave the base
        // fit for the next one.
        actions[0]->trigger();
        // Dropped straight after the attempt, because the next refusal creates a trigger of the
        // same name.
        exec(QStringLiteral("DROP TRIGGER refused"));

        // The read's own notices about Jane's relatives come first.
        std::vector<TMessageRequest> told;
        for (const TMessageRequest &m : ui().messages)
            if (!readNotices.contains(m.title))
                told.push_back(m);
        ASSERT_EQ(told.size(), 1u) << messageTexts(ui()).toStdString();
        EXPECT_EQ(told.front().instruction,
                  QStringLiteral("Pedigree has not been completely saved"));
        EXPECT_TRUE(told.front().content.contains(QStringLiteral("no room for ") + table))
            << told.front().content.toStdString();
        ui().reset();
    }
}

// The window's family is written only while its lock is this workstation's: once another
// workstation has taken it, appending from VAZERA stores nothing, writes none of its colours,
// keeps nothing of the family read and says once that the family was taken.
TEST_F(TVAZERASourceTest, appendingWritesNoColourOfAFamilyAnotherWorkstationHasTaken)
{
    const int taken = scalar(QStringLiteral("SELECT MIN(PedigreeID) FROM Pedigrees")).toInt();
    exec(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name, Colour, Pattern) "
                        "SELECT 9901, 'Breast cancer', 4242, 0 WHERE NOT EXISTS (SELECT 1 FROM "
                        "Manifestations WHERE Name = 'Breast cancer')"));
    exec(QStringLiteral("DELETE FROM PedigreeManifestations WHERE PedigreeID = %1").arg(taken));
    exec(QStringLiteral("INSERT INTO PedigreeManifestations (PedigreeID, ManifestationID, colour, "
                        "Pattern) SELECT %1, ManifestationID, 5, 0 FROM Manifestations")
             .arg(taken));
    // All colours of the family in one text, so that a change to any of them shows in one
    // comparison.
    const QString colours =
        QStringLiteral("SELECT GROUP_CONCAT(colour) FROM PedigreeManifestations WHERE "
                       "PedigreeID = %1")
            .arg(taken);
    // A family read before puts its diseases in the key.
    answerMany(3);
    TPedigree stored;
    ASSERT_EQ(load(335, stored, QStringLiteral("1001")), 0) << messageTexts(ui()).toStdString();
    // Were the append to write colours, they would come from this table as 777 and replace the 5.
    exec(QStringLiteral("UPDATE Manifestations SET Colour = 777 WHERE Name = 'Breast cancer'"));
    const QString before = scalar(colours).toString();
    TPedigree window;
    window.setDBPedigreeID(taken);
    int count = 0;
    QList<QAction *> actions;
    fVAZERA->getMenuActions(&window, count, actions);
    ASSERT_EQ(actions.size(), 1);
    // This workstation takes the lock first and the row is then overwritten, so the source
    // believes it holds a lock that now belongs to someone else. The lock time is the present, so
    // the other lock is not an old one.
    ASSERT_TRUE(fSource->updatePedigreeLock(taken, ltOrdinary));
    exec(QStringLiteral("UPDATE Pedigrees SET IsInUse=1, LockedBy='ed2', LockDateTime='%1', "
                        "LockSession='WS-B|4711|9' WHERE PedigreeID=%2")
             .arg(lockTimeText(clockNow()))
             .arg(taken));

    TPedigreeDBWriter writer(*fSource);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TMergingHost merging;
    fHostInPlace.emplace(merging);
    fForm.id = QStringLiteral("1002");
    ui().reset();
    ui().answerMessage(mrOk);
    actions[0]->trigger();

    // The people read must not stay in the window's family either, or it would show a family that
    // differs from the stored one.
    EXPECT_EQ(window.numSymbols(), 0);
    EXPECT_EQ(scalar(colours).toString(), before);
    ASSERT_EQ(ui().messages.size(), 1u) << messageTexts(ui()).toStdString();
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Another workstation has taken this pedigree."));
    // Releases what this test took, so that nothing of the lock remains with the source.
    fSource->clearPedigreeLock(taken);
}

// ---- the ID form ----

TEST(VAZERAIDForm, okKeepsTheIDOrElseTheFileNumber)
{
    struct Case
    {
        const char *id;
        const char *file;
        const char *keptID;
        const char *keptFile;
    };
    // With both fields filled the ID wins and the file number comes back empty, so the caller
    // never has to choose. Both fields empty is accepted too; the form itself does not refuse it.
    const Case cases[] = {
        {"1001", "F-77", "1001", ""},
        {"", "F-77", "", "F-77"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        TVAZERAIDForm form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Form: Enter VAZERA ID"));
        // The fields are found by their object names, so renaming a widget in the form makes
        // findChild return nullptr here.
        form.findChild<QLineEdit *>(QStringLiteral("VAZERAIDEB"))->setText(QLatin1String(c.id));
        form.findChild<QLineEdit *>(QStringLiteral("FileNumberEB"))->setText(QLatin1String(c.file));
        // click() runs the button's handler at once, so the dialog is neither shown nor executed
        // and its result can be read straight afterwards.
        form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.VAZERAID, QLatin1String(c.keptID));
        EXPECT_EQ(form.FileNumber, QLatin1String(c.keptFile));
    }
}
