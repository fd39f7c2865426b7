/*
 * Checks what a pedigree writes, asks and reports when it is saved or exported: the drawing's file
 * name on closing, positions and size, test results, the CSV table and the hand-over to XML.
 * Database calls end up in a recording writer, and dialogs are answered by a scripted presenter. A
 * test therefore queues its answers first, calls one pedigree method, then reads the recorded
 * calls, requests and messages. The manifestation key and the CSV form reach beyond the fixture,
 * so both are cleared before and after each test.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uSaveOptions.h"
#include "model/uAnnotations.h"
#include "model/uCsvExport.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeXMLExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace {

// Reads the literal as UTF-8, which the name with "ë" further down depends on.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

class PedigreeSaving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Diseases left in the shared key would shift the positions the tests use as disease
        // numbers.
        resetManifestationState();
        fCsvForm.reset();
    }
    void TearDown() override
    {
        resetManifestationState();
        fCsvForm.reset();
    }

    // Adds an individual and returns a pointer the caller does not own: the pedigree holds the
    // symbol, so the pointer is good only as long as the pedigree keeps it. Individuals stay in
    // the order they are added, and the saving tests count on that.
    TSymbol *person(const QString &first, const QString &dbID)
    {
        auto symbol = std::make_unique<TSymbol>();
        symbol->setFirstName(first);
        symbol->setDBID(PedigreeDB, dbID);
        return fPedigree.addSymbol(std::move(symbol));
    }

    TFreshInstance<TSaveOptions> fSaveOptions;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TPedigree fPedigree;
    // The CSV field-selection form a test puts in place; none by default.
    std::optional<TFreshInstance<TCsvOutputFormMaker>> fCsvForm;
};

// ---- The name of the drawing saved on closing ----

struct NameCase
{
    // Also becomes part of the test's name, so it must be unique and free of blanks and hyphens.
    const char *name;
    eSaveOptionsName useNameOrNumber;
    // Besides serving as a base name, the number is what a refusal message shows as its
    // instruction.
    const char *number;
    // Characters that cannot stand in a file name become "_", and so does each leading dot.
    // "../../etc/x" first loses its slashes, giving ".._.._etc_x", then its two leading dots,
    // giving "___.._etc_x"; dots further in are kept.
    const char *familyName;
    // Follows the base name even when no date comes after it, so "55" with "_" gives "55_.png". It
    // is not cleaned like the base name: a spacer that leads out of the folder makes the whole
    // name refused.
    const char *spacer;
    const char *dateFormat;
    eSaveOptionsFileType fileType;
    // May lack its closing slash, which is then added; when empty, the bare file name results.
    const char *location;
    const char *expected; // empty: refused with the message
};

// GoogleTest's printing hook, so a failure shows the row's name instead of the bytes of the
// struct.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveOnCloseFileName : public PedigreeSaving, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(SaveOnCloseFileName, BuildsTheNameOrRefuses)
{
    const NameCase &c = GetParam();
    // A reference to the shared options: the assignments below change what saveOnCloseFileName()
    // reads, so they must come before the call.
    TSaveOptions &options = SaveOptions();
    options.useNameOrNumber = c.useNameOrNumber;
    options.spacer = q(c.spacer);
    options.dateFormat = q(c.dateFormat);
    options.useFileType = c.fileType;
    options.fileLocation = q(c.location);
    fPedigree.setPedigreeNumber(q(c.number));
    fPedigree.setName(q(c.familyName));
    // Single-digit parts show that the date is padded with zeros. In "yyyymmddHHmmss" the first
    // "mm" is the month and the one after the hours is the minutes, so this moment reads
    // 20270305070809.
    const TFixedClock clock(QDateTime(QDate(2027, 3, 5), QTime(7, 8, 9)));
    const QString expected = q(c.expected);
    // The answer has to be queued before the call, because the message is shown while the name is
    // being built.
    if (expected.isEmpty())
        scriptedPresenter().answerMessage(mrOk);

    EXPECT_EQ(fPedigree.saveOnCloseFileName(), expected);

    if (expected.isEmpty()) {
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &message = scriptedPresenter().messages.front();
        EXPECT_EQ(message.title, q("Save pedigree drawing on close"));
        // The instruction holds the pedigree's number as entered, so it is empty in the case where
        // the number itself is missing.
        EXPECT_EQ(message.instruction, q(c.number));
        EXPECT_EQ(message.content,
                  q("This does not provide a valid file name.\r\nThe drawing has not been saved."));
        EXPECT_EQ(message.icon, tiError);
    } else {
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
}

// A name is folder, base, spacer, date and extension, in that order. soName takes the family name
// and falls back on the number when that is empty. soNumericNumber takes the leading digits as
// text, so "0042" keeps its zeros, "123A" gives "123", and "A123" gives nothing and is refused.
// soNoTitle, or an empty number, is refused even when a spacer or date could fill the name. The
// metafile type is saved with the extension .svg.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SaveOnCloseFileName,
    ::testing::Values(
        // The rule.
        NameCase{"number_spacer_no_date",
                 soNumber,
                 "55",
                 "",
                 "_",
                 "",
                 soPNG,
                 "/drawings/",
                 "/drawings/55_.png"},
        NameCase{"default_date_format",
                 soNumber,
                 "55",
                 "",
                 "!",
                 "yyyymmddHHmmss",
                 soPNG,
                 "/drawings/",
                 "/drawings/55!20270305070809.png"},
        NameCase{"name", soName, "55", "Ash", "-", "", soJPG, "/d/", "/d/Ash-.jpg"},
        NameCase{"name_empty_takes_number", soName, "55", "", "-", "", soBMP, "/d/", "/d/55-.bmp"},
        NameCase{"metafile", soNumber, "55", "", "", "", soEMF, "/d/", "/d/55.svg"},
        NameCase{"numeric_whole_number",
                 soNumericNumber,
                 "0042",
                 "",
                 "",
                 "",
                 soPNG,
                 "/d/",
                 "/d/0042.png"},
        NameCase{"numeric_leading_digits",
                 soNumericNumber,
                 "123A",
                 "",
                 "",
                 "",
                 soPNG,
                 "/d/",
                 "/d/123.png"},
        NameCase{
            "numeric_starts_with_letter", soNumericNumber, "A123", "", "", "", soPNG, "/d/", ""},
        NameCase{"no_title", soNoTitle, "55", "", "!", "yyyy", soPNG, "/d/", ""},
        NameCase{"number_empty", soNumber, "", "", "!", "", soPNG, "/d/", ""},
        NameCase{"folder_without_slash", soNumber, "55", "", "", "", soPNG, "/d", "/d/55.png"},
        NameCase{"no_folder", soNumber, "55", "", "", "", soPNG, "", "55.png"},
        // A base name from the family's data never leaves the folder.
        NameCase{
            "slash_in_name", soName, "1", "Ash/Birch", "", "", soPNG, "/d/", "/d/Ash_Birch.png"},
        NameCase{"climbing_name",
                 soName,
                 "1",
                 "../../etc/x",
                 "",
                 "",
                 soPNG,
                 "/d/",
                 "/d/___.._etc_x.png"},
        NameCase{"dot_dot_number", soNumber, "..", "", "", "", soPNG, "/d/", "/d/__.png"},
        NameCase{"leading_dots", soName, "1", ".hidden", "", "", soPNG, "/d/", "/d/_hidden.png"},
        NameCase{"control_characters",
                 soName,
                 "1",
                 "A\nB\tC\x7f",
                 "",
                 "",
                 soPNG,
                 "/d/",
                 "/d/A_B_C_.png"},
        NameCase{"forbidden_characters",
                 soName,
                 "1",
                 "a<b>c|d\"e\\f:g*h?i",
                 "",
                 "",
                 soPNG,
                 "/d/",
                 "/d/a_b_c_d_e_f_g_h_i.png"},
        // A spacer that climbs out of the folder is refused.
        NameCase{"spacer_leaves_folder", soNumber, "55", "", "/../../", "", soPNG, "/d/", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Positions and the final save ----

TEST_F(PedigreeSaving, SavePositionsWritesEveryIndividualEveryAnnotationAndTheKey)
{
    TSymbol *first = person(q("Ann"), q("101"));
    TSymbol *deleted = person(q("Bob"), q("102"));
    // An individual marked as deleted must still have its position saved.
    deleted->setDeleteSymbol(1);
    TAnnotation *note = fPedigree.addAnnotation(std::make_unique<TAnnotation>());
    // Drops whatever was recorded while the family was built, so that the calls below stem from
    // savePositions() alone.
    fWriter.clear();

    fPedigree.savePositions();

    // The order is part of the check: individuals as added, then annotations, then the key. The
    // shared base type lets the addresses be compared directly.
    const std::vector<TScreenObject *> expected{first, deleted, note, &Manifestations()};
    ASSERT_EQ(fWriter.calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fWriter.calls()[i].operation, q("savePosition"));
        EXPECT_EQ(fWriter.calls()[i].screenObject, expected[i]) << i;
        EXPECT_EQ(fWriter.calls()[i].pedigree, &fPedigree);
    }
}

TEST_F(PedigreeSaving, SaveFinalWritesTheSizeAndLogsAnUpdateOnlyWhenChanged)
{
    for (const bool updated : {false, true}) {
        SCOPED_TRACE(updated);
        // A new pedigree for each round keeps the symbols and the update flag of the first round
        // out of the second.
        TPedigree pedigree;
        for (int i = 0; i < 3; ++i)
            pedigree.addSymbol();
        // Set after the symbols are added, so that this value is the one saveFinal() finds.
        pedigree.setWasUpdated(updated);
        fWriter.clear();

        pedigree.saveFinal();

        EXPECT_EQ(fWriter.count(q("savePosition")), 4); // three individuals and the key
        const auto refresh = fWriter.callsTo(q("refreshPedigreeData"));
        ASSERT_EQ(refresh.size(), 1u);
        // Only the number of individuals is refreshed; its value travels as text, in step with the
        // field set.
        EXPECT_EQ(refresh[0].pedFields, setPedInfo{piNumSymbols});
        EXPECT_EQ(refresh[0].values, QStringList{q("3")});
        const auto logged = fWriter.callsTo(q("recordUserAction"));
        ASSERT_EQ(logged.size(), updated ? 1u : 0u);
        if (updated) {
            EXPECT_EQ(logged[0].actionKind, uaUpdatePed);
        }
        // The log entry comes after everything else, so it is the last call when the pedigree was
        // changed; otherwise the size is.
        EXPECT_EQ(fWriter.calls().back().operation,
                  updated ? q("recordUserAction") : q("refreshPedigreeData"));
    }
}

TEST_F(PedigreeSaving, SaveTestResultsWritesEachIndividualsResultsInOrder)
{
    TSymbol *ann = person(q("Ann"), q("101"));
    // Bob has no results, so he must cause no write and leave no gap between Ann's rows and Cat's.
    person(q("Bob"), q("102"));
    TSymbol *cat = person(q("Cat"), q("103"));
    const std::vector<std::pair<TSymbol *, const char *>> tests{
        {ann, "BRCA1"}, {ann, "BRCA2"}, {cat, "MLH1"}};
    for (const auto &[symbol, test] : tests) {
        auto result = std::make_unique<TTestResult>();
        result->ttTest = q(test);
        // Placed directly in the list, past addTestResult(), so that no rule there can divert or
        // write the result early.
        symbol->testResults().push_back(std::move(result));
    }
    fWriter.clear();
    QStringList statements;

    fPedigree.saveTestResults(&statements);

    const auto written = fWriter.callsTo(q("saveIndTest"));
    ASSERT_EQ(written.size(), 3u);
    // Row 0 is Ann's first result, row 1 her second and row 2 Cat's: the order of individuals
    // comes first, then that of their results.
    EXPECT_EQ(written[0].indID, q("101"));
    EXPECT_EQ(written[1].testName, q("BRCA2"));
    EXPECT_EQ(written[2].indID, q("103"));
    EXPECT_EQ(statements.size(), 3);
}

// ---- Diagnoses for the CSV table ----

TEST_F(PedigreeSaving, CsvManifestationsGivesTwelveFieldsForTheFirstFourDiagnoses)
{
    TManifestations &key = Manifestations();
    // Five diseases, one more than the table has room for.
    for (int i = 0; i < 5; ++i)
        key.addManifestation(QStringLiteral("Disease %1").arg(i), -1, 0, 10 + i, QString());
    TSymbol *none = person(q("Ann"), q("101"));
    TSymbol *some = person(q("Bob"), q("102"));
    TSymbol *many = person(q("Cat"), q("103"));
    int index = -1;
    bool changed = false;
    some->addManifestation(3, 45, 0, 0, 0, index, changed, -1);
    // Age flags are stripped for the table: "about 42" comes out as 42, an age without a number as
    // 0, and three months as a plain 3.
    some->addManifestation(1, kAgeAbout | 42, 0, 0, 0, index, changed, -1);
    some->addManifestation(0, kAgeWithoutNumber, 0, 0, 0, index, changed, -1);
    for (int i = 0; i < 5; ++i)
        many->addManifestation(i, 3 | kAgeMonths, 0, 0, 0, index, changed, -1);

    // Four groups of a name and two age fields make twelve fields, joined by eleven separators;
    // without diagnoses the fields are empty but still there, so the columns stay aligned.
    EXPECT_EQ(fPedigree.csvManifestations(*none), q(", , , , , , , , , , , "));
    // Diagnoses keep the order in which they were added (3, 1, 0), not that of the key, and the
    // unused fourth group is left empty.
    EXPECT_EQ(fPedigree.csvManifestations(*some),
              q("Disease 3, 45, 45, Disease 1, 42, 42, Disease 0, 0, 0, , , "));
    // The fifth diagnosis is dropped without a trace in the text.
    EXPECT_EQ(fPedigree.csvManifestations(*many),
              q("Disease 0, 3, 3, Disease 1, 3, 3, Disease 2, 3, 3, Disease 3, 3, 3"));
}

// ---- CSV export ----

// The field-selection form, answering OK (with two lines) or Cancel.
class TFakeCsvForm final : public ICsvOutputForm
{
public:
    // The counter is borrowed and must outlive the form. It lives outside because the maker builds
    // a new form on each request and gives it away.
    TFakeCsvForm(bool ok, int *shown)
        : fOk(ok)
        , fShown(shown)
    {}
    bool Execute(QStringList &output, TPedigree &) override
    {
        // Counted before the answer is chosen, so a cancelled form also counts as shown.
        ++*fShown;
        // On Cancel the output is left untouched.
        if (fOk)
            output << q("Database ID") << q("\"101\"");
        return fOk;
    }

private:
    bool fOk;
    int *fShown;
};

class CsvExport : public PedigreeSaving
{
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the shared state is reset only because it is
        // called here.
        PedigreeSaving::SetUp();
        // A fatal failure in SetUp keeps the test body from running without a usable folder.
        ASSERT_TRUE(fFolder.isValid());
        // A folder that differs from the temporary one, to tell whether an export replaced the
        // remembered folder or left it alone.
        fSettings.setCsvDir(q("/former/"));
        fPedigree.setPedigreeNumber(q("55"));
    }
    // Puts a form in place that answers OK or Cancel; a second call replaces the first form. The
    // maker holds this fixture's address, so it must be gone before the fixture is, which TearDown
    // sees to.
    void installForm(bool ok)
    {
        fCsvForm.emplace(TCsvOutputFormMaker{
            [this, ok] { return std::make_unique<TFakeCsvForm>(ok, &fShown); }});
    }
    // Only joins the name to the folder; nothing is created, so a path into a missing subfolder
    // can be asked for.
    QString path(const char *name) const { return fFolder.filePath(q(name)); }

    QTemporaryDir fFolder;
    int fShown = 0;
};

TEST_F(CsvExport, WritesTheFormsLinesAsEightBitTextWithCrLf)
{
    // A small family whose lines the form builds from the family itself.
    Manifestations().addManifestation(q("Breast cancer"), -1, 0, 7, QString());
    TSymbol *gwen = person(q("Gwen \"Nan\""), q("101"));
    TSymbol *mary = person(q("Mary-Zoë"), q("102"));
    int index = -1;
    bool changed = false;
    gwen->addManifestation(0, 45, 0, 0, 0, index, changed, -1);
    class TFamilyForm final : public ICsvOutputForm
    {
    public:
        // Builds its lines from the pedigree handed in, so the test covers the way from the family
        // through the form to the file. The individuals themselves come from the symbols list,
        // whose pointers belong to the pedigree.
        bool Execute(QStringList &output, TPedigree &pedigree) override
        {
            output << q("Database ID,First name,Diagnoses");
            for (TSymbol *symbol : symbols)
                output << q("\"") + symbol->getDBID(PedigreeDB) + q("\", \"") + symbol->FirstName()
                              + q("\",") + pedigree.csvManifestations(*symbol);
            return true;
        }
        std::vector<TSymbol *> symbols;
    };
    fCsvForm.emplace(TCsvOutputFormMaker{[gwen, mary] {
        auto form = std::make_unique<TFamilyForm>();
        form->symbols = {gwen, mary};
        return form;
    }});
    const QString target = path("family.csv");
    scriptedPresenter().answerFile(target);

    fPedigree.ExportAsCSV();

    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    const TFileRequest &request = scriptedPresenter().files.front();
    EXPECT_EQ(request.kind, TFileRequest::Save);
    // The dialog starts in the remembered folder and proposes the pedigree's number as the file
    // name.
    EXPECT_EQ(request.folder, q("/former/"));
    EXPECT_EQ(request.fileName, q("55.csv"));
    // Once a file is chosen, its folder is remembered, with a closing slash.
    EXPECT_EQ(fSettings.CsvDir(), QDir(fFolder.path()).absolutePath() + q("/"));
    QFile file(target);
    // Opened without text mode, so the line ends are compared byte for byte.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The letter "ë" must be the single byte EB and not the two bytes of UTF-8. CR LF ends each
    // line, the last one included.
    EXPECT_EQ(file.readAll(),
              QByteArray("Database ID,First name,Diagnoses\r\n"
                         "\"101\", \"Gwen \"Nan\"\",Breast cancer, 45, 45, , , , , , , , , \r\n"
                         "\"102\", \"Mary-Zo\xEB\",, , , , , , , , , , , \r\n"));
}

TEST_F(CsvExport, CancelWritesNothingAndKeepsTheFolder)
{
    // Cancel on the form: no file dialog at all.
    installForm(false);
    fPedigree.ExportAsCSV();
    EXPECT_EQ(fShown, 1);
    // The form comes before the file dialog, so Cancel there must end the export at once.
    EXPECT_TRUE(scriptedPresenter().files.empty());

    // Cancel on the file dialog: the CSV folder stays.
    installForm(true);
    // An empty file name is how the dialog reports Cancel.
    scriptedPresenter().answerFile(QString());
    fPedigree.ExportAsCSV();
    EXPECT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_EQ(fSettings.CsvDir(), q("/former/"));
    EXPECT_TRUE(QDir(fFolder.path()).isEmpty());
    // Cancelling is the user's own choice and calls for no message.
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(CsvExport, AFileThatCannotBeWrittenIsReported)
{
    installForm(true);
    // The subfolders do not exist and the export must not create them, so opening the file fails.
    const QString target = path("missing/folder/55.csv");
    scriptedPresenter().answerFile(target);
    scriptedPresenter().answerMessage(mrOk);

    fPedigree.ExportAsCSV();

    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().icon, tiError);
    // The message starts with the full path, so the user can see which file is meant.
    EXPECT_TRUE(scriptedPresenter().messages.front().content.startsWith(target));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(CsvExport, WithoutTheFormTheUserIsToldAndNothingIsAsked)
{
    // No form is installed in this test, so the export has to end with this one message before any
    // file dialog.
    scriptedPresenter().answerMessage(mrOk);
    fPedigree.ExportAsCSV();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().files.empty());
}

// ---- XML export ----

// The family goes to the XML export in place; when that writes no file (the XML source only
// reads), or none is in place, the user is told that no file was written.
TEST_F(PedigreeSaving, ExportToXmlHandsTheFamilyOnAndSaysWhenNoFileWasWritten)
{
    person(q("Ann"), q("101"));
    fWriter.clear();
    struct Case
    {
        const char *name;
        std::optional<bool> written; // none: no export in place
        bool told;
    };
    const Case cases[] = {
        {"no export in place", std::nullopt, true},
        {"the source writes nothing", false, true},
        {"a file written", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages and files are counted per round, so those of the round before must go.
        scriptedPresenter().reset();
        std::vector<const TPedigree *> handed;
        TPedigreeXMLExport xmlExport{[&](TPedigree &pedigree) {
            // Keeps the address, which shows that the family itself is handed over and not a copy.
            handed.push_back(&pedigree);
            // Reading the optional is valid because the export is put in place only when it holds
            // a value.
            return *c.written;
        }};
        // Declared after xmlExport, so at the end of each round it is destroyed while the export
        // still exists, and the next round starts without one.
        std::optional<TScopedInstance<TPedigreeXMLExport>> inPlace;
        if (c.written)
            inPlace.emplace(xmlExport);
        if (c.told)
            scriptedPresenter().answerMessage(mrOk);

        fPedigree.ExportToXML();

        // With an export in place it is called exactly once, even when it then reports that no
        // file was written.
        EXPECT_EQ(handed, c.written ? std::vector<const TPedigree *>{&fPedigree}
                                    : std::vector<const TPedigree *>{});
        ASSERT_EQ(scriptedPresenter().messages.size(), c.told ? 1u : 0u);
        if (c.told) {
            const TMessageRequest &message = scriptedPresenter().messages.front();
            EXPECT_EQ(message.instruction, q("No XML file has been written."));
            EXPECT_EQ(message.icon, tiInformation);
        }
        // The pedigree opens no file dialog of its own here, and handing the family on writes
        // nothing to the database.
        EXPECT_TRUE(scriptedPresenter().files.empty());
        EXPECT_TRUE(fWriter.calls().empty());
    }
}

} // namespace
