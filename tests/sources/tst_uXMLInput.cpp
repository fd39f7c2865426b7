/*
 * Exercises reading a family from an XML file into a pedigree and the database, with scripted
 * answers standing in for the user. A test on the fixture queues its answers first, then calls
 * `getPedigree`, then compares the return code, the answers left over, the messages shown and the
 * table row counts with what it expects. The source gets its reader from a factory the fixture
 * supplies, so two counters can tell a reader being made from its steps being run. The last two
 * tests need no database: they give bytes straight to `parseFamilyHistory`, once for outside and
 * growing entities and once to compare the element tree with the DOM document.
 */
#include "TImportMatchAnswers.h"
#include "TSQLiteSource.h"
#include "database/uImportMatch.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/forms/uImportMatchForm.h"
#include "sources/uFHXMLConversions.h"
#include "sources/uXMLDocument.h"
#include "sources/uXMLInput.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

/**
 * A reader over the frame for the tests: `person` elements with a formatted name, a sex code,
 * an ethnic group and a diagnosis with its age; a `years` attribute that is no number fails
 * the reading there, as a conversion of a real reader does.
 */
class TPersonListReader final : public TXMLFamilyReader
{
public:
    /** Counts its readings in `readings`, which outlives it. */
    explicit TPersonListReader(int &readings)
        : fReadings(readings)
    {}

protected:
    QString promptTitle() const override { return QStringLiteral("Test Family input"); }
    // The `root` of the first `id` child becomes the initial text of the number prompt; a family
    // without that child gives a null string, so the prompt has no suggestion.
    QString suggestedNumber(const xmlframe::TElement &familyHistory) const override
    {
        const xmlframe::TElement *id = familyHistory.firstChild(QLatin1String("id"));
        return id ? id->attribute(QLatin1String("root")) : QString();
    }
    // Converts one `person` after another in document order and hands each to the pedigree once it
    // is complete. Ethnicity goes before diagnosis, so the match forms a test scripts must be
    // queued in that order.
    void readIndividuals(const xmlframe::TElement &familyHistory,
                         TPedigree &pedigree,
                         TFHInput &input) override
    {
        // Counted before anything below can throw, so a reading that fails halfway still counts as
        // one that reached these steps.
        ++fReadings;
        const xmlframe::TElement *method = familyHistory.firstChild(QLatin1String("methodCode"));
        input.setDOMType(method ? method->attribute(QLatin1String("displayName")) : QString());
        // Both calls ask for `person` by name, so `methodCode` and `id` beside the people are
        // passed over.
        for (const xmlframe::TElement *e = familyHistory.firstChild(QLatin1String("person")); e;
             e = e->nextSibling(QLatin1String("person"))) {
            auto ind = std::make_unique<TSymbol>();
            TFHInput::ExtractNames(e->attribute(QLatin1String("name")), *ind);
            ind->setSex(TFHInput::assignSex(e->attribute(QLatin1String("sex"))));
            input.ExtractEthnicity(
                QString(), QString(), e->attribute(QLatin1String("ethnicity")), *ind);
            input.ExtractDiagnosis(QString(),
                                   QString(),
                                   e->attribute(QLatin1String("diagnosis")),
                                   e->attribute(QLatin1String("age")),
                                   *ind);
            // This check stands after the conversions and before `addSymbol`: on a bad value the
            // mappings of this person are already made, the people before it are in the pedigree,
            // and this one is freed by its `unique_ptr` as the exception leaves.
            if (e->hasAttribute(QLatin1String("years"))) {
                const QString years = e->attribute(QLatin1String("years"));
                // `toInt` returns 0 both for "0" and for text that is no number, so only the flag
                // tells them apart; the value itself is not used.
                bool number = false;
                years.toInt(&number);
                if (!number)
                    throw std::runtime_error("'" + years.toStdString()
                                             + "' is not a valid integer value");
            }
            pedigree.addSymbol(std::move(ind));
        }
    }

private:
    // A reference to the fixture's counter, because the source owns each reader and the count must
    // still be readable after the reader is gone.
    int &fReadings;
};

// The first person fills every attribute the reader converts except `years`. The second has a
// one-word name, a numeric sex code and neither ethnicity nor diagnosis, which the first test
// expects to become an empty first name, male and an ethnicity of -1.
const char *const kTwoPeople = R"(<?xml version="1.0"?>
<FamilyHistory>
  <methodCode displayName="299"/>
  <id root="F-17"/>
  <person name="Mary Ann Tarrant" sex="F" ethnicity="pictish" diagnosis="Zeta" age="45"/>
  <person name="Tarrant" sex="248153007"/>
</FamilyHistory>
)";

using matchanswers::createNew;
using matchanswers::matchRow;

} // namespace

/**
 * The pedigree database of a new installation with three ethnicities and a diagnosis of its
 * own, the match forms of the library in place and the XML source over it, whose readers are
 * the test's.
 */
class XMLInput : public TSQLiteSourceTest
{
protected:
    // The order matters: the base opens the database, the rows go in, the module loads them, and
    // only then are the writer and the source built on top.
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // A fatal failure in the base's `SetUp` returns from that function only, so without this
        // check the lines below would go on with a fixture that is half built.
        if (HasFatalFailure())
            return;
        ui().reset();
        // Yields 900, 901, 902 and so on, clear of the ids 11 to 13 and 701 inserted by hand
        // below.
        fKeys.emplace([next = 900]() mutable { return next++; });
        exec(QStringLiteral("DELETE FROM Ethnicities"));
        exec(QStringLiteral("INSERT INTO Ethnicities VALUES (11, 'Pictish', 'Census', 'P1'), "
                            "(12, 'Cornish', '', ''), (13, 'Manx', '', '')"));
        // Loaded after the inserts so that the module's list matches the table; a later test
        // compares the size of the two.
        ASSERT_TRUE(fModule->loadEthnicitiesTable());
        exec(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name, Colour) VALUES "
                            "(701, 'Zeta syndrome', 255)"));
        fWriter = std::make_unique<TPedigreeDBWriter>(*fSource);
        fWriterInPlace.emplace(*fWriter);
        // The factory ignores the code it is given and makes the same kind of reader for every
        // one, counting each request. The data source is passed as a function, so it is looked up
        // when needed rather than fixed here.
        fXML = std::make_unique<TXMLSource>(
            &fOwner, fModule.get(), [this] { return fSource.get(); }, [this](int) {
                ++fReadersMade;
                return std::make_unique<TPersonListReader>(fReadings);
            });
    }
    // Takes things down in the reverse of the order they were built: the source first, then the
    // writer's registration, then the writer, and the base with its database last. Freeing the
    // writer before its registration would leave a dangling instance in place.
    void TearDown() override
    {
        fXML.reset();
        fWriterInPlace.reset();
        fWriter.reset();
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }

    // Writes `content` under the test's own folder and returns the full path. The `QFile` closes
    // as the function returns, so the bytes are on disk before a caller uses the path.
    QString writeXML(const QString &name, const QByteArray &content)
    {
        const QString path = fDir.filePath(name);
        QFile file(path);
        // An `EXPECT` and not an `ASSERT`, since the fatal form can only be used in a function
        // that returns void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // Runs the fixture's source with a code and returns its result: 0 when a family was read, -2
    // when none was. The number "12345" and the set flag are values the source is expected to
    // drop; the dialog test passes its own variables to see that happen.
    int load(int inputType, TPedigree &pedigree)
    {
        QString info = QStringLiteral("12345");
        bool boxSet = true;
        return fXML->getPedigree(inputType, pedigree, info, {}, boxSet, false);
    }
    int count(const QString &table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    /** The rows a reading may write, table by table. */
    std::vector<int> rowCounts()
    {
        std::vector<int> counts;
        // The order is part of the contract: the first test reads the counts by position, 0 for
        // `Pedigrees`, 1 for `Individuals`, 2 for `IndividualManifestations` and 3 for
        // `DataLookUp`.
        for (const char *table : {"Pedigrees",
                                  "Individuals",
                                  "IndividualManifestations",
                                  "DataLookUp",
                                  "Ethnicities",
                                  "Manifestations"})
            counts.push_back(count(QLatin1String(table)));
        return counts;
    }

    /** Every disease of the key that holds a database id names a stored row. */
    void expectDiseaseIdsStored()
    {
        for (int i = 0; i < Manifestations().numManifestations(); ++i) {
            const TManifestation *disease = Manifestations().getManifestation(i);
            // An id of -1 marks a disease that is in the key but not in the database, so it has no
            // row to look for.
            if (disease && disease->DBID() != -1) {
                // A disease added during a reading whose rows were then taken back would give 0
                // here if the key still held its old id.
                EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Manifestations WHERE "
                                                "ManifestationID = %1")
                                     .arg(disease->DBID()))
                              .toInt(),
                          1)
                    << disease->description().toStdString();
            }
        }
    }

    std::unique_ptr<TPedigreeDBWriter> fWriter;
    // Optional because the writer it puts in place does not exist until `SetUp`, and so that
    // `TearDown` can end the registration before the writer goes.
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    TWindowImportMatchForms fForms;
    // Must stay declared after `fForms`: members are built in order and destroyed in reverse, so
    // the forms exist for as long as they are in place.
    TScopedInstance<IImportMatchForms> fFormsInPlace{fForms};
    std::unique_ptr<TXMLSource> fXML;
    /** How many readers the source asked for, and how many readings reached their own steps. */
    int fReadersMade = 0;
    int fReadings = 0;
};

// A family read whole: the number asked for with the reader's suggestion, the names, sexes,
// ethnicity and diagnosis converted, the row and the individuals stored, and the mapping the
// form made kept for the next reading.
TEST_F(XMLInput, aFamilyIsReadThroughTheFrameAndStored)
{
    const QString file = writeXML(QStringLiteral("two.xml"), kTwoPeople);
    // Taken before the reading, so the checks at the end are on differences and do not depend on
    // what a new installation already holds.
    const std::vector<int> before = rowCounts();
    ui().answerFile(file);
    ui().answerInput(QStringLiteral("XF-1"));
    // The first form is for the ethnicity "pictish" and the second for the diagnosis "Zeta", the
    // order in which the reader converts them. The second person has neither and raises no form.
    ui().answerModal(matchRow(1, QStringLiteral("Pictish")));
    ui().answerModal(matchRow(0, QStringLiteral("Zeta syndrome")));

    TPedigree pedigree;
    // Fatal on failure, since the checks below reach into symbols that would not be there.
    ASSERT_EQ(load(111, pedigree), 0);
    // No scripted answer may be left over: one that is still waiting would mean a dialog the test
    // counted on was never shown.
    EXPECT_EQ(ui().pending(), 0u);
    EXPECT_EQ(fXML->XMLFileName, file);
    EXPECT_EQ(fXML->inputRunType, 111);
    ASSERT_EQ(ui().inputs.size(), 1u);
    EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Test Family input"));
    EXPECT_EQ(ui().inputs[0].instruction,
              QStringLiteral("Please assign a pedigree number for this family"));
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("F-17"));
    EXPECT_TRUE(ui().messages.empty());

    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("XF-1"));
    ASSERT_EQ(pedigree.numSymbols(), 2);
    const TSymbol &mary = *pedigree.getSymbol(0);
    EXPECT_EQ(mary.FirstName(), QStringLiteral("Mary Ann"));
    EXPECT_EQ(mary.LastName(), QStringLiteral("Tarrant"));
    EXPECT_EQ(mary.sex(), female);
    EXPECT_EQ(mary.Ethnicity(), 11);
    ASSERT_EQ(mary.numManifestations(), 1);
    const TIndManifestation &diagnosis = *mary.getManifestation(0);
    // The individual's diagnosis carries a position in the key, not a name, so the description has
    // to be looked up there.
    EXPECT_EQ(Manifestations().getManifestation(diagnosis.ID())->description(),
              QStringLiteral("Zeta syndrome"));
    EXPECT_EQ(diagnosis.ManifestationStatus().getAgeDiagnosed(1), textToAgeCode(QStringLiteral("45")));
    const TSymbol &second = *pedigree.getSymbol(1);
    EXPECT_TRUE(second.FirstName().isEmpty());
    EXPECT_EQ(second.sex(), male);
    EXPECT_EQ(second.Ethnicity(), -1);

    const std::vector<int> after = rowCounts();
    // One pedigree, two people and one diagnosis: only the first of the two has a `diagnosis`, so
    // that table grows by 1 while `Individuals` grows by 2.
    EXPECT_EQ(after[0], before[0] + 1);
    EXPECT_EQ(after[1], before[1] + 2);
    EXPECT_EQ(after[2], before[2] + 1);
    EXPECT_EQ(after[3], before[3] + 2); // the two mappings the forms made
    EXPECT_NE(pedigree.DBPedigreeID(), -1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = %1")
                         .arg(pedigree.DBPedigreeID()))
                  .toInt(),
              2);

    // The next reading of the same names asks nothing: the mappings are kept.
    ui().reset();
    // The same file is answered again but no form is scripted, so the names must resolve from the
    // stored mappings alone.
    ui().answerFile(file);
    ui().answerInput(QStringLiteral("XF-2"));
    TPedigree again;
    // Read under 161 where the first reading used 111, which shows that a mapping made under one
    // code also serves another.
    EXPECT_EQ(load(161, again), 0);
    EXPECT_TRUE(ui().modals.empty());
    EXPECT_EQ(again.getSymbol(0)->Ethnicity(), 11);
}

// Every way a reading ends without a family: -2, what the user was told, and not one row
// more in any table the reading writes.
TEST_F(XMLInput, aReadingThatDoesNotEndStoresNothing)
{
    // One way for a reading to end, with the file, the user's answers and what should be seen
    // afterwards. `numberAsked` and `readerSteps` say how far the reading gets before it stops.
    struct Case
    {
        const char *name;
        QByteArray content; // empty: no file written
        QString chosen;     // the file's name in the folder; empty: the dialog cancelled
        std::function<void(TScriptedPresenter &)> script; // after the file dialog
        bool numberAsked;
        bool readerSteps; // the reader's own steps were reached
        QString title; // of the last message; empty: none at all
        QString says;  // a text that message holds
    };
    const QString problem = QStringLiteral("There was a problem reading the xml file ");
    // Ordered by how far each reading gets: no file, no document, no usable root, no individuals,
    // no number, and last a failure inside the reader's own steps. The number is asked for only
    // once the file has passed the earlier checks.
    const Case cases[] = {
        {"dialog cancelled", {}, {}, {}, false, false, {}, {}},
        {"file missing", {}, QStringLiteral("gone.xml"), {}, false, false, {}, {}},
        {"not well-formed",
         "<FamilyHistory><person></FamilyHistory>",
         QStringLiteral("broken.xml"),
         [](TScriptedPresenter &ui) { ui.answerMessage(mrOk); },
         false,
         false,
         QStringLiteral("XML pedigree input"),
         QStringLiteral("line 1")},
        {"another root",
         "<Family><person name=\"A\"/></Family>",
         QStringLiteral("other.xml"),
         [](TScriptedPresenter &ui) { ui.answerMessage(mrOk); },
         false,
         false,
         QStringLiteral("XML pedigree input"),
         QStringLiteral("FamilyHistory")},
        {"only its root",
         "<FamilyHistory/>",
         QStringLiteral("root.xml"),
         [](TScriptedPresenter &ui) { ui.answerMessage(mrOk); },
         false,
         false,
         QStringLiteral("XML pedigree input"),
         QStringLiteral("This XML file holds no individuals.")},
        {"number cancelled and none given",
         kTwoPeople,
         QStringLiteral("nonumber.xml"),
         [](TScriptedPresenter &ui) {
             // An empty optional is the user cancelling the prompt. The file is a good one, so the
             // missing number is the only reason for the reading to stop.
             ui.answerInput(std::nullopt);
             ui.answerMessage(mrOk);
         },
         true,
         false,
         QStringLiteral("Creating pedigree record"),
         QStringLiteral("pedigree information")},
        // The exception comes after a form made a mapping and an individual was read.
        {"a value that is no number",
         R"(<FamilyHistory><id root="F-9"/>
              <person name="Ann Vole" ethnicity="Picts" diagnosis="Quill pox" age="30"/>
              <person name="Bo Vole" years="forty"/></FamilyHistory>)",
         QStringLiteral("throws.xml"),
         [](TScriptedPresenter &ui) {
             // The answers follow the reading: the number, then Ann Vole's ethnicity matched to
             // Manx, then her diagnosis made as a new one. Bo Vole's "forty" throws after all
             // that, so a mapping and a new diagnosis have to be undone.
             ui.answerInput(QStringLiteral("XF-9"));
             ui.answerModal(matchRow(1, QStringLiteral("Manx")));
             // A new diagnosis, which the key takes and stores at once.
             ui.answerModal(createNew());
             // Two messages come up in this case: a question on the way, answered with yes, and
             // the report of the failure at the end.
             ui.answerMessage(mrYes);
             ui.answerMessage(mrOk);
         },
         true,
         true,
         QStringLiteral("XML pedigree input"),
         QStringLiteral("'forty' is not a valid integer value")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        // An empty path stands for the cancelled dialog. For "gone.xml" a full path is built but
        // nothing is written there, which makes it the missing file.
        const QString file = c.chosen.isEmpty() ? QString() : fDir.filePath(c.chosen);
        if (!c.content.isEmpty())
            writeXML(c.chosen, c.content);
        const std::vector<int> before = rowCounts();
        // The counter runs on through all the cases, so each one compares the difference: 1 for
        // the case that throws and 0 for the others.
        const int readingsBefore = fReadings;
        ui().answerFile(file);
        if (c.script)
            c.script(ui());

        TPedigree pedigree;
        EXPECT_EQ(load(101, pedigree), -2);
        EXPECT_EQ(ui().pending(), 0u);
        EXPECT_EQ(ui().inputs.size(), c.numberAsked ? 1u : 0u);
        EXPECT_EQ(fReadings - readingsBefore, c.readerSteps ? 1 : 0);
        if (c.title.isEmpty()) {
            EXPECT_TRUE(ui().messages.empty());
        } else {
            ASSERT_FALSE(ui().messages.empty());
            // The last message is the one that counts, because the case with the new diagnosis
            // shows a question before it.
            const TMessageRequest &told = ui().messages.back();
            EXPECT_EQ(told.title, c.title);
            EXPECT_TRUE((told.instruction + told.content).contains(c.says))
                << told.instruction.toStdString() << " / " << told.content.toStdString();
            // Only failures under this title name the file. The case without a number reports
            // under "Creating pedigree record" and has no path to compare.
            if (c.title == QLatin1String("XML pedigree input")) {
                EXPECT_EQ(told.instruction, problem + file);
                EXPECT_EQ(told.icon, tiError);
            }
        }
        // Compares all six tables at once, so a row left behind in any one of them fails the case.
        EXPECT_EQ(rowCounts(), before);
        EXPECT_EQ(pedigree.DBPedigreeID(), -1);
        // People read before the failure may still be in the pedigree in memory, as Ann Vole is
        // when Bo's value throws. They must hold no database id, since no row of theirs was kept.
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            EXPECT_TRUE(pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty());
        expectDiseaseIdsStored();
        // The ethnicity list of the module holds what the database holds.
        EXPECT_EQ(int(fModule->ethnicities().size()), count(QStringLiteral("Ethnicities")));
    }
}

// A file over 64 MB is refused before it is read; the number is not asked for.
TEST_F(XMLInput, aFileOverTheLimitIsRefusedUnread)
{
    const QString path = fDir.filePath(QStringLiteral("huge.xml"));
    {
        // The inner scope closes the file before the source opens it. `resize` gives it its length
        // without the test having to write 64 MB of content.
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that has to be refused.
        ASSERT_TRUE(huge.resize(xmlframe::kMaxFileSize + 1));
    }
    ui().answerFile(path);
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    EXPECT_EQ(load(111, pedigree), -2);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].content, QStringLiteral("The file is larger than 64 MB."));
    EXPECT_TRUE(ui().inputs.empty());
    // The reader is made once although its steps are never run: the size is checked between the
    // two.
    EXPECT_EQ(fReadersMade, 1);
    EXPECT_EQ(fReadings, 0);
}

// Each code's dialog; 121 reads nothing whatever is chosen and says so, the others hand the file
// to their reader (the program's own when the source is given none), which says nothing of a
// file that is not there.
TEST_F(XMLInput, eachCodeShowsItsDialogAndReachesItsReader)
{
    const QString file = writeXML(QStringLiteral("any.xml"), kTwoPeople);
    // Built without a factory, so it falls back on the program's own readers for each code.
    TXMLSource ownReaders(&fOwner, fModule.get(), [this] { return fSource.get(); });
    const QString missing = fDir.filePath(QStringLiteral("gone.xml"));
    struct Case
    {
        int code;
        bool withReader;
        QString chosen;
        QString filter;
        QString title;
        QString told; // what the user is told after the dialog, if anything
    };
    // Two semicolons separate the filters in a Qt file dialog, so this adds a second choice after
    // each code's own.
    const QString any = QStringLiteral(";;All files (*.*)");
    const QString locate = QStringLiteral("Locate the XML family file");
    const QString generic = QStringLiteral("No family is read from a generic XML file.");
    // The codes that do read are given a missing or cancelled file, so the dialog can be checked
    // without any family being read. Code 121 gets a file that exists, to show that its message
    // does not depend on the file being absent.
    const Case cases[] = {
        {101, false, missing, QStringLiteral("Surgeon General's XML family files (*.xml)") + any, locate, QString()},
        {111, false, missing, QStringLiteral("HL7 XML family files (*.xml)") + any, locate, QString()},
        {161, false, missing, QStringLiteral("BayesMendel XML family files (*.xml)") + any,
         QStringLiteral("Locate the BayesMendel XML family file"), QString()},
        {161, false, QString(), QStringLiteral("BayesMendel XML family files (*.xml)") + any,
         QStringLiteral("Locate the BayesMendel XML family file"), QString()},
        {121, false, file, QStringLiteral("XML family files (*.xml)") + any, locate, generic},
        {121, true, file, QStringLiteral("XML family files (*.xml)") + any, locate, generic},
        {121, true, QString(), QStringLiteral("XML family files (*.xml)") + any, locate, QString()},
    };
    const std::vector<int> before = rowCounts();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ui().reset();
        fReadersMade = 0;
        ui().answerFile(c.chosen);
        if (!c.told.isEmpty())
            ui().answerMessage(mrOk);
        // Both sources live through the whole loop, so a cancelled case that follows one with a
        // file also shows that the earlier `XMLFileName` is replaced by an empty one.
        TXMLSource &source = c.withReader ? *fXML : ownReaders;
        TPedigree pedigree;
        QString info = QStringLiteral("12345");
        // Starts as true so that the check for false below proves the source cleared it.
        bool boxSet = true;
        EXPECT_EQ(source.getPedigree(c.code, pedigree, info, {}, boxSet, false), -2);
        EXPECT_EQ(ui().pending(), 0u);
        ASSERT_EQ(ui().files.size(), 1u);
        const TFileRequest &dialog = ui().files[0];
        EXPECT_EQ(dialog.kind, TFileRequest::Open);
        EXPECT_EQ(dialog.title, c.title);
        EXPECT_EQ(dialog.filter, c.filter);
        EXPECT_EQ(dialog.defaultSuffix, QStringLiteral("xml"));
        EXPECT_TRUE(dialog.fileName.isEmpty());
        EXPECT_EQ(source.XMLFileName, c.chosen);
        EXPECT_EQ(source.inputRunType, c.code);
        EXPECT_EQ(fReadersMade, 0); // 121 reads nothing, even with a reader at hand
        ASSERT_EQ(ui().messages.size(), c.told.isEmpty() ? 0u : 1u);
        if (!c.told.isEmpty()) {
            EXPECT_EQ(ui().messages[0].instruction, c.told);
        }
        // The preparation every source runs: the number passed with the code is dropped.
        EXPECT_TRUE(pedigree.PedigreeNumber().isEmpty());
        EXPECT_FALSE(boxSet);
    }
    EXPECT_EQ(rowCounts(), before);
}

// Checks which codes the source takes and that saving is declined without a file written or a
// message shown.
TEST_F(XMLInput, theSourceAcceptsItsFourCodesAndWritesNoFamily)
{
    for (const int code : {101, 111, 121, 161})
        EXPECT_TRUE(fXML->actionsVersionNumber(code)) << code;
    // Holds the direct neighbours 100, 102 and 162 and also 1111, which contains an accepted code,
    // so neither a range nor a partial match would pass.
    for (const int code : {0, 100, 102, 141, 162, 601, 1111})
        EXPECT_FALSE(fXML->actionsVersionNumber(code)) << code;

    TPedigree pedigree;
    // With one individual in the pedigree, the refusal to save cannot be put down to an empty
    // family.
    pedigree.addSymbol();
    const QStringList filesBefore = QDir(fDir.path()).entryList(QDir::Files);
    EXPECT_FALSE(fXML->savePedigree(pedigree, false));
    EXPECT_FALSE(fXML->savePedigree(pedigree, true));
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files), filesBefore);
    EXPECT_TRUE(ui().messages.empty());
}

// A user who may only read is refused before any dialog.
TEST_F(XMLInput, aUserWhoMayOnlyReadIsRefusedBeforeTheDialog)
{
    logOnReadOnly();
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    // No file answer is queued, and the empty list of file requests below confirms that the check
    // on the user comes first.
    EXPECT_EQ(load(111, pedigree), -2);
    EXPECT_TRUE(ui().files.empty());
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("XML pedigree input"));
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("This user may only read pedigrees."));
}

// The document's type is never fetched: an outside entity stays unread, and entities that
// grow without end are refused.
TEST(XMLDocument, noOutsideEntityIsFetched)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PATIENT-SECRET");
    }
    // An encoded `file:` URL is a valid system identifier that really leads to the file, so a
    // parser that did fetch it would bring the text in.
    const QByteArray url = QUrl::fromLocalFile(secret).toEncoded();
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool parsed;
    };
    // The first three are accepted with the outside part left out; only the growing entities are
    // refused. There each level from b to f repeats the one before sixteen times, so `&f;` stands
    // for 16 to the fifth power, or 1,048,576, copies of a.
    const Case cases[] = {
        {"outside entity in the text",
         "<!DOCTYPE FamilyHistory [<!ENTITY x SYSTEM \"" + url
             + "\">]><FamilyHistory><id root=\"1\"/><note>&x;</note></FamilyHistory>",
         true},
        {"outside DTD",
         "<!DOCTYPE FamilyHistory SYSTEM \"" + url + "\"><FamilyHistory/>",
         true},
        {"parameter entity",
         "<!DOCTYPE FamilyHistory [<!ENTITY % p SYSTEM \"" + url
             + "\"> %p;]><FamilyHistory/>",
         true},
        {"entities that grow",
         "<!DOCTYPE FamilyHistory [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
         "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
         "<FamilyHistory><note>&f;</note></FamilyHistory>",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument document;
        QString error;
        const bool parsed = xmlframe::parseFamilyHistory(c.bytes, document, error);
        EXPECT_EQ(parsed, c.parsed) << error.toStdString();
        // The error text is empty exactly when the parse succeeded, so a refusal without a reason
        // fails here as well.
        EXPECT_EQ(error.isEmpty(), parsed);
        // Checked for refused documents too, since a failed parse could still leave part of its
        // content behind.
        EXPECT_FALSE(document.toString().contains(QStringLiteral("PATIENT-SECRET")));
        EXPECT_LT(document.toString().size(), 100000);
    }
}

// The readers' element tree takes and refuses each file as the DOM document does, for the same
// reason, and keeps the attributes as written: entities replaced, an empty one apart from a
// missing one.
TEST(XMLDocument, theElementTreeTakesAndRefusesAsTheDocumentDoes)
{
    // Builds a document `depth` elements deep with the root counted as the first: `nested(3,
    // true)` gives the root around two `n` elements. With `closed` false the end tags are left
    // off, so the text breaks off at its deepest point.
    const auto nested = [](int depth, bool closed) {
        QByteArray xml = "<FamilyHistory>";
        for (int i = 1; i < depth; ++i)
            xml += "<n>";
        if (closed) {
            for (int i = 1; i < depth; ++i)
                xml += "</n>";
            xml += "</FamilyHistory>";
        }
        return xml;
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool parsed;
    };
    // The family must stay first, because the checks after the loop parse `cases[0]` again.
    const Case cases[] = {
        {"a family",
         "<?xml version=\"1.0\"?><!DOCTYPE FamilyHistory [<!ENTITY who \"Ann &amp; Bo\">]>"
         "<FamilyHistory><relative><code code=\"NMTH\" empty=\"\"/>"
         "<name formatted=\"&who;\"/>text<!-- note --></relative><relative/></FamilyHistory>",
         true},
        {"nested as deep as allowed", nested(xmlframe::kMaxDepth, true), true},
        {"nested one deeper", nested(xmlframe::kMaxDepth + 1, true), false},
        {"nested deeper under an undeclared prefix",
         "<p:FamilyHistory>" + nested(xmlframe::kMaxDepth + 1, false), false},
        {"not well-formed", "<FamilyHistory><relative></FamilyHistory>", false},
        {"an attribute given twice", "<FamilyHistory a=\"1\" a=\"2\"/>", false},
        {"no element", "<?xml version=\"1.0\"?>", false},
        {"another root", "<Family/>", false},
        {"a document type inside the root",
         "<FamilyHistory><!DOCTYPE FamilyHistory><relative/></FamilyHistory>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument dom;
        QString domError;
        EXPECT_EQ(xmlframe::parseFamilyHistory(c.bytes, dom, domError), c.parsed);
        xmlframe::TDocument tree;
        QString error;
        EXPECT_EQ(xmlframe::parseFamilyHistory(c.bytes, tree, error), c.parsed);
        // Equal for accepted files as well, where both are empty. For input with several faults,
        // such as the unclosed one under an undeclared prefix, it means both forms must report the
        // same fault.
        EXPECT_EQ(error, domError);
        EXPECT_EQ(tree.root() != nullptr, c.parsed);
    }

    xmlframe::TDocument tree;
    QString error;
    ASSERT_TRUE(xmlframe::parseFamilyHistory(cases[0].bytes, tree, error));
    const xmlframe::TElement *first = tree.root()->firstChild(QLatin1String("relative"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), tree.root());
    const xmlframe::TElement *code = first->firstChild(QLatin1String("code"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->attribute(QLatin1String("code")), QStringLiteral("NMTH"));
    EXPECT_TRUE(code->attribute(QLatin1String("empty")).isEmpty());
    // `isEmpty` is true for a null string too, so `isNull` is what separates `empty=""` from the
    // attribute that is not there.
    EXPECT_FALSE(code->attribute(QLatin1String("empty")).isNull());
    EXPECT_TRUE(code->attribute(QLatin1String("missing")).isNull());
    // Two replacements happen in turn: `&who;` becomes its declared value, and the `&amp;` inside
    // that becomes a plain ampersand.
    EXPECT_EQ(first->firstChild(QLatin1String("name"))->attribute(QLatin1String("formatted")),
              QStringLiteral("Ann & Bo"));
    const xmlframe::TElement *second = first->nextSibling(QLatin1String("relative"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->nextSibling(QLatin1String("relative")), nullptr);
    // The second `relative` has no children, so a search in it must not find the `code` that
    // belongs to the first.
    EXPECT_EQ(second->firstChild(QLatin1String("code")), nullptr);
}
