#include "TEnvironmentOverride.h"
#include "TScriptedPresenter.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "model/uGeneticMarkers.h"
#include "model/uMerlin.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One marker as the fixture spells it: both allele values first, then both origins. {"M1", 3, 5,
// 16, 17} means allele 1 is 3 with origin 16 and allele 2 is 5 with origin 17; when the origins
// are left out they are 0.
struct TPair
{
    QString name;
    int a1, a2;
    int o1 = 0, o2 = 0;
};

// Returns the raw bytes, so encoding and line ends can be compared exactly. A file that cannot be
// opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Binary mode keeps the line ends as given on every platform. The fatal assertion is allowed only
// because the function returns void, and it leaves this helper, not the calling test. The file is
// flushed and closed when the QFile goes out of scope.
void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A family with what the files must leave out or look up:
//   0 father (male)   = 1 mother (female; her markers stored in another order, with a bar)
//   2 child of both, of unknown sex, missing the second marker
//   3 hidden woman, the mother of 4
//   4 man whose father is 5, who is deleted
class MerlinFamily : public ::testing::Test
{
protected:
    // The order of the add() calls fixes the numbers: the first symbol gets position 0, the last
    // 5. Parents are given as such positions, so a symbol added out of turn would change who is
    // whose parent.
    MerlinFamily()
    {
        // Set before anything else, so that later folder lookups start from the temporary
        // directory.
        folders::setFolderRoot(fRoot.path());
        fSettings = std::make_unique<TViewAttributes>(nullptr);
        // Holds a reference to the settings object, so it can only be made once that object
        // exists.
        fSettingsInPlace = std::make_unique<TScopedInstance<TViewAttributes>>(*fSettings);
        fSettings->setChromosomeOrSet(QStringLiteral("7"));

        // M1 is this man's first marker but the third of his wife, so code that took markers by
        // position instead of by name would mix up her alleles.
        father = add(male, -1, -1, {{QStringLiteral("M1"), 3, 5, 16, 17}, {kM2, 7, 7}});
        mother = add(
            female, -1, -1, {{QStringLiteral("HapBar"), 11, 12}, {kM2, 2, 4}, {kM1, 1, 3, 18, 19}});
        child = add(sexUnknown, mother, father, {{kM1, 1, 5, 13, 11}});
        hidden = add(female, -1, -1, {});
        fPed.getSymbol(hidden)->setVisible(false);
        // The father is named by position 5 before that symbol is added; the number refers to the
        // next symbol created below.
        lone = add(male, hidden, 5, {});
        deleted = add(male, -1, -1, {{kM1, 9, 9}});
        fPed.getSymbol(deleted)->setDeleteSymbol(1);
        // The punctuation is there to be dropped: the files carry this family as AB123.
        fPed.setPedigreeNumber(QStringLiteral("AB-12/3"));
    }
    ~MerlinFamily() override
    {
        // The scoped instance goes before the settings it refers to, the reverse of the order in
        // which they were made; the folder root is put back last.
        fSettingsInPlace.reset();
        fSettings.reset();
        folders::setFolderRoot(QString());
    }

    // Adds a symbol at the end and returns its position, which is the number the mum and dad
    // arguments use; -1 stands for no parent. TPair lists value, value, origin, origin, while
    // AddMarker takes each value with its own origin, so the fields are interleaved in the call.
    int add(eSexes sex, int mum, int dad, std::initializer_list<TPair> pairs)
    {
        TSymbol *sym = fPed.addSymbol();
        sym->setSex(sex);
        sym->setMumID(mum);
        sym->setDadID(dad);
        for (const TPair &p : pairs)
            sym->Markers().AddMarker(p.name,
                                     QStringLiteral("7"),
                                     p.a1,
                                     0,
                                     p.o1,
                                     p.a2,
                                     0,
                                     p.o2,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     1,
                                     true);
        return fPed.numSymbols() - 1;
    }
    // Looks the marker up by name, since its position differs between individuals. The index is 1
    // or 2, not 0 or 1. The result is a reference into the pedigree, so it shows the current state
    // rather than a copy.
    const TAllele &allele(int ind, const QString &marker, int idx)
    {
        const TIndMarkers &markers = fPed.getSymbol(ind)->Markers();
        return markers.getMarker(markers.indexOfMarker(marker))->getAllele(idx);
    }
    /** Allele values 1 and 2 of a marker of an individual. */
    std::pair<int, int> values(int ind, const QString &marker)
    {
        return {allele(ind, marker, 1).allele, allele(ind, marker, 2).allele};
    }

    // Const members with initialisers, so they already have their values when the constructor body
    // uses them to add markers.
    const QString kM1 = QStringLiteral("M1");
    const QString kM2 = QStringLiteral("M2");
    QTemporaryDir fRoot;
    // For files a test writes itself, apart from the root under which a run finds its data folder.
    QTemporaryDir fFolder;
    std::unique_ptr<TViewAttributes> fSettings;
    std::unique_ptr<TScopedInstance<TViewAttributes>> fSettingsInPlace;
    TPedigree fPed;
    // Positions in the pedigree, counted from 0. The files count from 1, so the child at position
    // 2 is individual 3 there.
    int father = 0, mother = 0, child = 0, hidden = 0, lone = 0, deleted = 0;
};

} // namespace

// ---- The input files ----------------------------------------------------------------------

TEST(MerlinFiles, familyIdDropsBlanksAndPunctuationOnly)
{
    // Pairs of pedigree number and expected family id. The question mark is the one character of
    // its row that survives, and the pound and not signs go although they lie outside ASCII. The
    // last case is a surrogate pair in a QString, and both halves must be kept.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("AB-12/3"), QStringLiteral("AB123")},
        {QStringLiteral(" !\"#$%&'()*+,-./x"), QStringLiteral("x")},
        {QStringLiteral(":;<=>?@"), QStringLiteral("?")},
        {QStringLiteral("[\\]^_`{|}~9"), QStringLiteral("9")},
        {QStringLiteral("\u00A31\u00AC2"), QStringLiteral("12")},
        // Other characters of the upper half stay, and so does everything above code 255.
        {QStringLiteral("\u00C9t\u00E9\u00A7"), QStringLiteral("\u00C9t\u00E9\u00A7")},
        {QStringLiteral("\u0141\u00F3d\u017A 7"), QStringLiteral("\u0141\u00F3d\u017A7")},
        {QStringLiteral("\U0001F600-1"), QStringLiteral("\U0001F6001")},
    };
    for (const auto &[number, id] : cases)
        EXPECT_EQ(merlin::familyID(number), id) << number.toStdString();
}

TEST(MerlinFiles, dataAndMapNameEveryMarkerWithoutBlanksAndPositionsKeepIncreasing)
{
    // Eleven names, because the step past nine is where the positions could go wrong. The blank in
    // each name must vanish, as blanks separate the columns of these files.
    QStringList markers;
    for (int i = 1; i <= 11; ++i)
        markers << QStringLiteral("D7 S%1").arg(i);
    const QStringList data = merlin::dataLines(markers);
    ASSERT_EQ(data.size(), 11);
    EXPECT_EQ(data.first(), QStringLiteral(" M D7S1"));
    EXPECT_EQ(data.last(), QStringLiteral(" M D7S11"));

    // The position is the marker's number times 0.0001 with four decimals: marker 9 gives 0.0009
    // and marker 10 gives 0.0010. Putting the number straight after "0.000" would give 0.00010 for
    // marker 10, the same place as marker 1.
    const QStringList map = merlin::mapLines(markers, QStringLiteral("7"));
    ASSERT_EQ(map.size(), 12);
    EXPECT_EQ(map.at(0), QStringLiteral("CHR   MARKER     POS"));
    EXPECT_EQ(map.at(1), QStringLiteral("    7 D7S1  0.0001"));
    EXPECT_EQ(map.at(9), QStringLiteral("    7 D7S9  0.0009"));
    EXPECT_EQ(map.at(10), QStringLiteral("    7 D7S10  0.0010"));
    EXPECT_EQ(map.at(11), QStringLiteral("    7 D7S11  0.0011"));

    // What follows the first hyphen is cut off and blanks are removed, so "1 2-Panel-3" becomes
    // 12. X turns into 23, while Y and an empty setting pass through unchanged.
    const std::vector<std::pair<QString, QString>> chromosomes = {
        {QStringLiteral("X"), QStringLiteral("23")},
        {QStringLiteral("X-Panel 2"), QStringLiteral("23")},
        {QStringLiteral("1 2-Panel-3"), QStringLiteral("12")},
        {QStringLiteral("Y"), QStringLiteral("Y")},
        {QString(), QString()},
    };
    for (const auto &[setting, chromosome] : chromosomes)
        EXPECT_EQ(merlin::mapChromosome(setting), chromosome) << setting.toStdString();
}

TEST_F(MerlinFamily, pedigreeFileWritesWrittenIndividualsAndLooksMarkersUpByName)
{
    // Columns are family, individual, father, mother, sex and then two alleles per marker in the
    // order of this list. Individuals keep their position plus one, so leaving out the hidden
    // woman makes the numbers jump from 3 to 5 instead of closing the gap. The child's unknown sex
    // is written as 2, like a female, and a marker someone lacks becomes 0 0.
    const QStringList markers{kM1, kM2};
    EXPECT_EQ(merlin::pedigreeLines(fPed, markers, false),
              QStringList({QStringLiteral("  AB123  1  0  0  1  3 5  7 7"),
                           QStringLiteral("  AB123  2  0  0  2  1 3  2 4"),
                           QStringLiteral("  AB123  3  1  2  2  1 5  0 0"),
                           // The hidden mother and the deleted father are not in the file.
                           QStringLiteral("  AB123  5  0  0  1  0 0  0 0")}));
    // On an X set each first allele goes twice.
    EXPECT_EQ(merlin::pedigreeLines(fPed, markers, true),
              QStringList({QStringLiteral("  AB123  1  0  0  1  3 3  7 7"),
                           QStringLiteral("  AB123  2  0  0  2  1 1  2 2"),
                           QStringLiteral("  AB123  3  1  2  2  1 1  0 0"),
                           QStringLiteral("  AB123  5  0  0  1  0 0  0 0")}));
}

TEST_F(MerlinFamily, filesAreWindows1252WithLineFeedsAndReadingTakesCarriageReturnsToo)
{
    // File names are appended directly to the folder, so it has to end in a slash.
    const QString folder = fFolder.path() + QLatin1Char('/');
    fPed.setPedigreeNumber(QStringLiteral("F\u00E9e"));
    // The set name starts with X, which shows in two files: the map has chromosome 23, and the
    // father's alleles 3 5 are written as 3 3.
    ASSERT_TRUE(merlin::writeInputFiles(fPed, {kM1}, QStringLiteral("X-Set"), folder));
    EXPECT_EQ(fileBytes(folder + merlin::kDataFile), QByteArray(" M M1\n"));
    EXPECT_EQ(fileBytes(folder + merlin::kMapFile),
              QByteArray("CHR   MARKER     POS\n    23 M1  0.0001\n"));
    // The literal is split after \xE9 because a hex escape takes in all hex digits that follow,
    // and the next letter, e, is one.
    EXPECT_TRUE(fileBytes(folder + merlin::kPedigreeFile)
                    .startsWith(QByteArray("  F\xE9"
                                           "e  1  0  0  1  3 3\n")));

    // The blank line in the middle must come back as an empty string, while the line end after
    // "third" must not add another entry.
    writeBytes(folder + QStringLiteral("crlf.txt"), "first \xE9\r\n\r\nthird\r\n");
    EXPECT_EQ(merlin::readLines(folder + QStringLiteral("crlf.txt")),
              QStringList({QStringLiteral("first \u00E9"), QString(), QStringLiteral("third")}));
    EXPECT_FALSE(merlin::readLines(folder + QStringLiteral("missing.txt")).has_value());

    // The folder none/ is never created, so writing fails, and the error text has to name the file
    // concerned.
    QString error;
    EXPECT_FALSE(merlin::writeInputFiles(
        fPed, {kM1}, QStringLiteral("7"), folder + QStringLiteral("none/"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("merlin.dat"))) << error.toStdString();
}

// ---- Reading back ---------------------------------------------------------------------------

TEST(MerlinReport, fatalTextBadInheritanceAndWarningsAsTheReportHasThem)
{
    // The expected text fields are whole lines, each with a line feed added, in the order of the
    // report. They are empty when nothing of that kind was found.
    struct TCase
    {
        const char *name;
        QStringList lines;
        bool namesFile;
        QString fatal;
        QString bad;
        bool warning;
    };
    // In the fatal case the collecting starts below the first line that has the error, so "one" is
    // kept and so is the second error line, but not the line that started it. In the third case
    // the title holds both marks and yet adds nothing to the inheritance text.
    const std::vector<TCase> cases = {
        {"clean run",
         {QStringLiteral("MERLIN"), QStringLiteral("Haplotypes in merlin.chr")},
         true,
         {},
         {},
         false},
        {"fatal error: the lines after the first one",
         {QStringLiteral("start"),
          QStringLiteral("FATAL ERROR - bad"),
          QStringLiteral("one"),
          QStringLiteral("FATAL ERROR again")},
         false,
         QStringLiteral("one\nFATAL ERROR again\n"),
         {},
         false},
        {"inheritance errors and a warning, none counted on the first line",
         {QStringLiteral("[BAD INHERITANCE] [WARNING] title"),
          QStringLiteral("  [BAD INHERITANCE] a"),
          QStringLiteral("  [WARNING] w"),
          QStringLiteral("  [BAD INHERITANCE] b"),
          QStringLiteral("see merlin.chr")},
         true,
         {},
         QStringLiteral("  [BAD INHERITANCE] a\n  [BAD INHERITANCE] b\n"),
         true},
        {"a warning on an inheritance line is not a warning of its own",
         {QStringLiteral("x"), QStringLiteral("[BAD INHERITANCE] [WARNING] c")},
         false,
         {},
         QStringLiteral("[BAD INHERITANCE] [WARNING] c\n"),
         false},
    };
    for (const TCase &c : cases) {
        const merlin::TReport report = merlin::readReport(c.lines);
        EXPECT_EQ(report.namesHaplotypeFile, c.namesFile) << c.name;
        EXPECT_EQ(report.fatalText, c.fatal) << c.name;
        EXPECT_EQ(report.badInheritance, c.bad) << c.name;
        EXPECT_EQ(report.warning, c.warning) << c.name;
    }
}

TEST_F(MerlinFamily, haplotypeLinesFillTheNamedSideAndSkipWhatTheyCannotPlace)
{
    // The third marker exists only in the list; nobody has it.
    const QStringList markers{kM1, kM2, QStringLiteral("M3")};
    // A line is the individual's number, a label and then one value per marker in list order.
    // PATERNAL fills allele 1 and MATERNAL allele 2. Numbers that are not numeric, are 0 or lie
    // beyond the pedigree are there to be skipped without stopping the lines after them.
    const QStringList lines = {
        QStringLiteral("header, never read: 1 (PATERNAL) 99 99"),
        QStringLiteral("3 (PATERNAL) 12 ? 7A"),
        QStringLiteral("  2 (MATERNAL) 8A 6x  "),
        QStringLiteral("x (PATERNAL) 50 50"),
        QStringLiteral("9 (PATERNAL) 50 50"),
        QStringLiteral("0 (PATERNAL) 50 50"),
        QString(),
        // Other labels take allele 2, then 1, 2, ... over the file; two blanks put the label third.
        QStringLiteral("1  (A) 21 22"),
        QStringLiteral("1 (B) 31 32.6"),
        QStringLiteral("1 (C) 41"),
    };
    EXPECT_EQ(merlin::readHaplotypes(fPed, markers, lines), merlin::eHaplotypeReading::hrRead);

    // The child: allele 1 of M1 only; M2 it lacks, M3 nobody has.
    EXPECT_EQ(values(child, kM1), std::make_pair(12, 5));
    // The value 12 came without a letter, so the origin given in the fixture remains.
    EXPECT_EQ(allele(child, kM1, 1).origin, 13);
    // The mother: allele 2 of both, "A" clearing the origin of M1's.
    EXPECT_EQ(values(mother, kM1), std::make_pair(1, 8));
    // The field was 8A: 8 replaces the 3 and the letter A replaces origin 19 by 0. Allele 1 was
    // not named by any line, so its origin 18 stays.
    EXPECT_EQ(allele(mother, kM1, 2).origin, 0);
    EXPECT_EQ(allele(mother, kM1, 1).origin, 18);
    // The field was 6x, and only its leading digits count.
    EXPECT_EQ(values(mother, kM2), std::make_pair(2, 6));
    EXPECT_EQ(values(mother, QStringLiteral("HapBar")), std::make_pair(11, 12));
    // The father: (A) allele 2, (B) allele 1, (C) allele 2 again, rounded.
    EXPECT_EQ(values(father, kM1), std::make_pair(31, 41));
    // Allele 1 is 32.6 from (B), rounded to 33. Allele 2 keeps the 22 from (A), because (C) has a
    // single value and that one goes to M1.
    EXPECT_EQ(values(father, kM2), std::make_pair(33, 22));
    EXPECT_EQ(allele(father, kM1, 2).origin, 17);
    EXPECT_EQ(allele(father, kM1, 1).origin, 16);
    // No line reached the deleted individual or anyone outside the list.
    EXPECT_EQ(values(deleted, kM1), std::make_pair(9, 9));
}

TEST_F(MerlinFamily, anUninformativeFamilyChangesNoAllele)
{
    // The mark is on the first line, which is otherwise passed over as a header. The second line
    // would be valid on its own and put 44 in the father's allele 1, so unchanged alleles show
    // that reading stopped.
    const QStringList lines = {QStringLiteral("Family AB123 [Uninformative]"),
                               QStringLiteral("1 (PATERNAL) 44 44")};
    EXPECT_EQ(merlin::readHaplotypes(fPed, {kM1, kM2}, lines),
              merlin::eHaplotypeReading::hrUninformative);
    EXPECT_EQ(values(father, kM1), std::make_pair(3, 5));
}

TEST(MerlinViewer, reportThenEachFileUnderItsPath)
{
    // Only the report, the pedigree file and the data file exist. The other two still get their
    // stars and path, with no lines under them, so a reader can see which file is absent. Carriage
    // returns in the report must not reach the text.
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeBytes(folder + merlin::kReportFile, "report 1\r\nreport 2\r\n");
    writeBytes(folder + merlin::kPedigreeFile, "ped\n");
    writeBytes(folder + merlin::kDataFile, " M A\n M B\n");
    const QString stars(29, QLatin1Char('*'));
    const QStringList expected = {QStringLiteral("report 1"),
                                  QStringLiteral("report 2"),
                                  QString(),
                                  stars,
                                  folder + QStringLiteral("merlin.chr"),
                                  QString(),
                                  QString(),
                                  stars,
                                  folder + QStringLiteral("merlin.ped"),
                                  QString(),
                                  QStringLiteral("ped"),
                                  QString(),
                                  stars,
                                  folder + QStringLiteral("merlin.map"),
                                  QString(),
                                  QString(),
                                  stars,
                                  folder + QStringLiteral("merlin.dat"),
                                  QString(),
                                  QStringLiteral(" M A"),
                                  QStringLiteral(" M B")};
    EXPECT_EQ(merlin::viewerText(folder), expected.join(QLatin1Char('\n')));
}

// ---- Running Merlin (the stand-in) ----------------------------------------------------------

namespace {

// The path comes from a macro set by the build and has to be a string literal, as QStringLiteral
// accepts nothing else.
const QString kStandIn = QStringLiteral(LINEACOR_MERLIN_STANDIN);
const QString kInputError = QStringLiteral(
    "There is an error in the input to Merlin. If you cannot see what might be the problem, please "
    "submit a bug report. The pedigree file is merlin.ped and the output file is merlin.txt in the "
    "users %1 folder.");

class MerlinRun : public MerlinFamily
{
protected:
    MerlinRun()
    {
        // The options hold a folder, not a program, and it needs its closing slash. The base
        // constructor has already made the settings by now.
        fSettings->getAnalysis(eaMerlin).setLocation(QFileInfo(kStandIn).absolutePath()
                                                     + QLatin1Char('/'));
        // Eleven markers, so that the stand-in sees positions past the ninth.
        for (int i = 1; i <= 11; ++i)
            fPed.CurrentMarkers() << QStringLiteral("M%1").arg(i);
        // The presenter is shared by the whole test program, so what an earlier test left behind
        // is cleared here.
        scriptedPresenter().reset();
    }
    ~MerlinRun() override
    {
        // Every scripted answer must have been used up; one left over means that an expected
        // message or window never appeared.
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        scriptedPresenter().reset();
    }
    QString folder() const { return folders::perUserDataFolder(); }

    /** Runs with the stand-in's outcome and "View..." pressed on the message. */
    const TMessageRequest &runAndView(const char *outcome)
    {
        // The variable must be set before the run, since the program started inherits it, and it
        // is put back when this function returns.
        const TEnvironmentOverride chosen("LINEACOR_MERLIN_OUTCOME", QByteArray(outcome));
        scriptedPresenter().answerMessage(mrCustomFirst);
        scriptedPresenter().acceptText();
        fPed.setHaplotypesWithMerlin();
        // Non-fatal checks, because a function that returns a value cannot use the ASSERT forms.
        // That is why an empty list still has to be handled, with a static object so that the
        // returned reference stays valid. The reference to a real message lasts only until the
        // presenter is reset.
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().texts.size(), 1u);
        static const TMessageRequest none;
        return scriptedPresenter().messages.empty() ? none : scriptedPresenter().messages.front();
    }
    QString viewed() const
    {
        return scriptedPresenter().texts.empty() ? QString()
                                                 : scriptedPresenter().texts.front().text;
    }
};

} // namespace

TEST_F(MerlinRun, eachOutcomeTellsTheUserAndOnlyASuccessfulReadChangesAlleles)
{
    struct TCase
    {
        const char *outcome;
        int icon;
        QString instruction;
        QString content;
        bool read;
    };
    // The message shows the folder cleaned, which drops the closing slash, and with the separators
    // of the platform.
    const QString inputError =
        kInputError.arg(QDir::toNativeSeparators(QDir::cleanPath(folders::perUserDataFolder())));
    // The read flag is true only for the first two rows: a warning still lets the haplotypes in,
    // while the other four outcomes must leave the alleles alone.
    const std::vector<TCase> cases = {
        {"success",
         tiInformation,
         QStringLiteral("Merlin did not report any errors."),
         QStringLiteral("If you want to see all the output, use the \"View...\" button."),
         true},
        {"warning",
         tiInformation,
         QStringLiteral("Merlin did not report any errors, but there was a warning."),
         QStringLiteral("If you want to see all the output, use the \"View...\" button."),
         true},
        {"badinheritance",
         tiError,
         QStringLiteral("Merlin reports that the pedigree contains errors - these are the reported "
                        "problems. Unfortunately, Merlin does not tell us where the problem is."),
         QStringLiteral("   [BAD INHERITANCE] marker M1, individual 1\n"
                        "   [BAD INHERITANCE] marker M1, individual 2\n"),
         false},
        {"fatal", tiError, inputError, QStringLiteral("No haplotypes for family AB123\n"), false},
        {"uninformative",
         tiError,
         QStringLiteral("Merlin reports that the pedigree was uninformative for haplotyping."),
         QStringLiteral("Please check the alleles for any problems."),
         false},
        {"nooutput",
         tiError,
         QStringLiteral("Merlin wrote no haplotype file (merlin.chr)."),
         QStringLiteral("merlin.chr could not be written: the stand-in writes none"),
         false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.outcome);
        // Put back for each case, because a successful run has changed them; without this the
        // second row would start from 5 3 instead of 3 5. The last field is the origin.
        fPed.getSymbol(father)->Markers().getMarker(0)->getAllele(1) = {3, 0, 0, 16};
        fPed.getSymbol(father)->Markers().getMarker(0)->getAllele(2) = {5, 0, 0, 17};
        fPed.getSymbol(child)->Markers().getMarker(0)->getAllele(1) = {1, 0, 0, 13};
        fPed.getSymbol(child)->Markers().getMarker(0)->getAllele(2) = {5, 0, 0, 11};
        // Starts as the opposite of what is expected, so the check below passes only if the run
        // itself sets the flag, to true after a read and to false after a failure.
        fPed.setStoreMarkersAfterDisplay(!c.read);
        scriptedPresenter().reset();

        const TMessageRequest &message = runAndView(c.outcome);
        EXPECT_EQ(message.title, QStringLiteral("Haplotyping using Merlin"));
        EXPECT_EQ(message.instruction, c.instruction);
        EXPECT_EQ(message.content, c.content);
        EXPECT_EQ(message.icon, c.icon);
        EXPECT_EQ(message.commonButtons, TCommonButtons(cbOK));
        EXPECT_EQ(message.customButtons, QStringList{QStringLiteral("View...")});
        EXPECT_EQ(fPed.StoreMarkersAfterDisplay(), c.read);
        // "View..." shows the report the run wrote, and the input files.
        EXPECT_TRUE(viewed().startsWith(QStringLiteral("Merlin stand-in\n")));
        EXPECT_EQ(scriptedPresenter().texts.at(0).width, 960);
        // The pedigree file was written before the run, so it shows the father's 3 5 even when the
        // alleles in memory have since become 5 3.
        EXPECT_TRUE(
            viewed().contains(folder() + QStringLiteral("merlin.ped\n\n  AB123  1  0  0  1  3 5")));

        if (c.read) {
            // The founder's mixed alleles come back larger first with their origins cleared;
            // the child's sides are named, so its origins stay.
            EXPECT_EQ(values(father, kM1), std::make_pair(5, 3));
            EXPECT_EQ(allele(father, kM1, 1).origin, 0);
            EXPECT_EQ(allele(father, kM1, 2).origin, 0);
            // The values have changed places, 1 5 to 5 1, but origin 13 is still on allele 1: it
            // belongs to the side, not to the value.
            EXPECT_EQ(values(child, kM1), std::make_pair(5, 1));
            EXPECT_EQ(allele(child, kM1, 1).origin, 13);
        } else {
            EXPECT_EQ(values(father, kM1), std::make_pair(3, 5));
            EXPECT_EQ(allele(father, kM1, 1).origin, 16);
            EXPECT_EQ(values(child, kM1), std::make_pair(1, 5));
        }
    }
}

TEST_F(MerlinRun, startedWithItsFilesFromTheDataFolderWithoutAShell)
{
    // Closes the message without "View...", so no text window needs to be scripted.
    scriptedPresenter().answerMessage(mrOk);
    fPed.setHaplotypesWithMerlin();
    const QStringList report =
        merlin::readLines(folder() + merlin::kReportFile).value_or(QStringList());
    QStringList expected = {QStringLiteral("Merlin stand-in"),
                            QStringLiteral("Working folder: ") + QDir::cleanPath(folder())};
    // Each argument received gives one line of the report, so a path broken up at a blank would
    // show as extra lines.
    for (const QString &argument : merlin::arguments(folder()))
        expected << QStringLiteral("Argument: ") + argument;
    // Only the leading lines are compared; whatever the program reports after its arguments is
    // left open.
    EXPECT_EQ(report.mid(0, expected.size()), expected);
    EXPECT_EQ(merlin::arguments(QStringLiteral("/d/")),
              QStringList({QStringLiteral("-d"),
                           QStringLiteral("/d/merlin.dat"),
                           QStringLiteral("-p"),
                           QStringLiteral("/d/merlin.ped"),
                           QStringLiteral("-m"),
                           QStringLiteral("/d/merlin.map"),
                           QStringLiteral("--best"),
                           QStringLiteral("--horizontal")}));
    // The haplotype file landed in the data folder, where it was read.
    EXPECT_TRUE(QFile::exists(folder() + merlin::kHaplotypeFile));
    EXPECT_TRUE(fPed.StoreMarkersAfterDisplay());
}

TEST_F(MerlinRun, anEarlierRunsOutputIsNeverRead)
{
    // Opening a file for writing does not create its folder, so the folder has to be there first.
    folders::makeFolder(folder(), true);
    writeBytes(folder() + merlin::kReportFile, "old report\nmerlin.chr\n");
    // If this old file were read, the father's allele 1 would become 77. The old report names
    // merlin.chr too, so neither file gives itself away as left over.
    writeBytes(folder() + merlin::kHaplotypeFile, "old\n1 (PATERNAL) 77 77\n");
    scriptedPresenter().answerMessage(mrOk);
    {
        const TEnvironmentOverride chosen("LINEACOR_MERLIN_OUTCOME", QByteArray("nooutput"));
        fPed.setHaplotypesWithMerlin();
    }
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().instruction,
              QStringLiteral("Merlin wrote no haplotype file (merlin.chr)."));
    EXPECT_EQ(values(father, kM1), std::make_pair(3, 5));
    EXPECT_FALSE(fPed.StoreMarkersAfterDisplay());
}

TEST_F(MerlinRun, aProgramThatIsMissingWillNotStartOrNeverEndsIsReported)
{
    QTemporaryDir programs;
    const QString notExecutable = programs.path() + QStringLiteral("/merlin");
    writeBytes(notExecutable, "not a program");
    struct TCase
    {
        const char *name;
        QString folder;
        QString instruction;
    };
    const std::vector<TCase> cases = {
        {"no program where the options point",
         fRoot.path() + QLatin1Char('/'),
         QStringLiteral("Merlin was not found: choose the folder it is in in the options.")},
        {"a program that cannot start",
         programs.path() + QLatin1Char('/'),
         QStringLiteral("Merlin could not be started.")},
        {"a program that never ends",
         QFileInfo(kStandIn).absolutePath() + QLatin1Char('/'),
         QStringLiteral("Merlin did not finish within 2 seconds and was stopped.")},
    };
    // Replaces the time limit for this test, so the last case takes about two seconds; the number
    // in its message comes from this limit. The outcome below matters only there, as the first two
    // cases start nothing.
    TFreshInstance<merlin::TTimeLimit> shorter(merlin::TTimeLimit{2s});
    const TEnvironmentOverride chosen("LINEACOR_MERLIN_OUTCOME", QByteArray("never"));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        fSettings->getAnalysis(eaMerlin).setLocation(c.folder);
        scriptedPresenter().answerMessage(mrOk);
        fPed.setHaplotypesWithMerlin();
        // Fatal, because taking the front of an empty list is undefined.
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &message = scriptedPresenter().messages.front();
        EXPECT_EQ(message.title, QStringLiteral("Haplotyping using Merlin"));
        EXPECT_EQ(message.instruction, c.instruction);
        EXPECT_EQ(message.icon, tiError);
        EXPECT_EQ(message.customButtons, QStringList{QStringLiteral("View...")});
        // Whatever went wrong, the alleles and the flag must look as if no run had been asked for.
        EXPECT_EQ(values(father, kM1), std::make_pair(3, 5));
        EXPECT_FALSE(fPed.StoreMarkersAfterDisplay());
    }
}
