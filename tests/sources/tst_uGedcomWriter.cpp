#include "sources/uGedcomWriter.h"

#include "TGedcomFamily.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uClock.h"
#include "foundation/uScopedInstance.h"
#include "model/uGedcomHooks.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

/** A golden file written with "\n": the writer ends every line with CR LF. */
QByteArray golden(const char *text)
{
    QByteArray bytes(text);
    bytes.replace("\n", "\r\n");
    return bytes;
}

/** The lines of written bytes, without their CR LF. */
QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return lines;
}

/** Every line of the bytes that starts with `start`. */
QList<QByteArray> linesStarting(const QByteArray &bytes, const QByteArray &start)
{
    QList<QByteArray> found;
    for (const QByteArray &line : linesOf(bytes))
        if (line.startsWith(start))
            found += line;
    return found;
}

// The family of TGedcomFamilyFixture, plain. The hidden daughter keeps her number 3 but has
// no record, and the layout's family lists only the children it draws; the deleted man has
// no number at all.
const char *const kPlainSmith = R"(0 HEAD
1 SOUR Lineacor
2 VERS 1.0.5.3
2 NAME Lineacor
2 CORP Quenmark UK
1 DEST Orvane
1 DATE 15 Dec 2026
1 FILE /families/smith.ged
1 GEDC
2 VERS 5.5
2 FORM Lineage-Linked
1 CHAR Ansel
1 _FHDR
2 _ROMANNUMS
2 _FAMNUM F-12
2 _FAMNAME Smith
2 _INFODATE 5 Mar 2012
2 _DRAWNBY Dr Ann Author
2 _POSITIONS T
2 _ACCESSNUMS T
2 _DISEASE Breast cancer
2 _DISEASE Ovarian cancer (i.e. epithelial origin)
2 _DISEASE Colon polyps
0 @I1@ INDI
1 _ID 1
1 _ACCESS 1
1 SEX M
1 NAME John/Smith/
1 BIRT
2 DATE 15 Jun 1950
1 _GENSTAT @C@@@
1 _AFF F 1
1 _AFF F 2
1 _AFF F 3
1 _PX 10
1 _PY 0
0 @I2@ INDI
1 _ID 2
1 _ACCESS 2
1 SEX F
1 NAME Mary/Smith/
1 BIRT
2 DATE Mar 1952
1 DEAT
2 DATE ?
1 _AGE c70
1 _GENSTAT @@@@@
1 _AFF T 1
2 _AGE 42&55
1 _AFF F 2
1 _AFF F 3
1 _PX 30
1 _PY 0
0 @I4@ INDI
1 _ID 4
1 _ACCESS 4
1 SEX F
1 _DAD @I1@
1 _MUM @I2@
1 NAME Anne/Smith/
1 _INFO Line one
2 CONT Line two
1 _COMMENT Seen @@ clinic
1 _GENSTAT @#O@@
1 _TWINID 5
1 _AFF F 1
1 _AFF F 2
1 _AFF F 3
2 _TEST BRCA1
3 _TESTKIND 2
3 _TESTDATE 2 Jan 2020
3 _TESTRESULT    1.500
3 _TESTDETAIL c.68_69del
1 _PX 15
1 _PY 2
0 @I5@ INDI
1 _ID 5
1 _ACCESS 5
1 SEX F
1 _DAD @I1@
1 _MUM @I2@
1 NAME Bea//
1 _GENSTAT @O@@@
1 _TWINID 4
1 _AFF F 1
1 _AFF F 2
1 _AFF T 3
2 _AGE
2 _ER 1
2 _Height 1.5
1 _PX 25
1 _PY 2
0 @F1@ FAM
1 HUSB @I1@
1 WIFE @I2@
1 CHIL @I4@
1 CHIL @I5@
0 TRLR
)";

// The breast and ovarian preset, anonymised and meant for the earlier program: no names,
// dates or texts, and nothing that says whose family it is or where it lay; the marker block
// and a liability class per individual.
const char *const kAnonymousSmithForOrvane = R"(0 HEAD
1 SOUR Lineacor
2 VERS 1.0.5.3
2 NAME Lineacor
2 CORP Quenmark UK
1 DEST Orvane
1 DATE 15 Dec 2026
1 FILE smith.ged
1 GEDC
2 VERS 5.5
2 FORM Lineage-Linked
1 CHAR Ansel
1 _FHDR
2 _ROMANNUMS
2 _FAMNUM
2 _FAMNAME
2 _INFODATE 5 Mar 2012
2 _DRAWNBY
2 _POSITIONS F
2 _ACCESSNUMS T
2 _DISEASE BrCa - Breast cancer susceptibility
2 _DISEASE Ovarian cancer
2 _DISEASE Colon polyps
2 _CHROMOSOME 17
3 _NUMMARK 1
4 _NAME Breast cancer marker
5 _TYPE numbered alleles
5 _NUMALLELES 3
5 _ALLELES 1,2,3
0 @I1@ INDI
1 _ID 1
1 _ACCESS 1
1 SEX M
1 _GENSTAT @C@@@
1 _CLASS 1 1
1 _AFF F 1
1 _AFF F 2
1 _AFF F 3
1 _PX 10
1 _PY 0
0 @I2@ INDI
1 _ID 2
1 _ACCESS 2
1 SEX F
1 _AGE c70
1 _GENSTAT @@@@@
1 _CLASS 23 1
1 _AFF T 1
2 _AGE 42&55
1 _AFF F 2
1 _AFF F 3
1 _PX 30
1 _PY 0
0 @I4@ INDI
1 _ID 4
1 _ACCESS 4
1 SEX F
1 _DAD @I1@
1 _MUM @I2@
1 _GENSTAT @#O@@
1 _TWINID 5
1 _CLASS 1 1
1 _AFF F 1
1 _AFF F 2
1 _AFF F 3
2 _TEST BRCA1
3 _TESTKIND 2
3 _TESTDATE 2 Jan 2020
3 _TESTRESULT    1.500
3 _TESTDETAIL c.68_69del
1 _PX 15
1 _PY 2
0 @I5@ INDI
1 _ID 5
1 _ACCESS 5
1 SEX F
1 _DAD @I1@
1 _MUM @I2@
1 _GENSTAT @O@@@
1 _TWINID 4
1 _CLASS 1 1
1 _AFF F 1
1 _AFF F 2
1 _AFF T 3
2 _AGE
2 _ER 1
2 _Height 1.5
1 _PX 25
1 _PY 2
0 @F1@ FAM
1 HUSB @I1@
1 WIFE @I2@
1 CHIL @I4@
1 CHIL @I5@
0 TRLR
)";

class GedcomWriter : public ::testing::Test
{
protected:
    void SetUp() override { scriptedPresenter().reset(); }

    gedcom::TWriteOptions options(int itemIndex, bool anonymous, bool toOrvane) const
    {
        gedcom::TWriteOptions o;
        o.fileName = QStringLiteral("/families/smith.ged");
        o.itemIndex = itemIndex;
        o.anonymous = anonymous;
        o.toOrvane = toOrvane;
        o.today = QDate(2026, 12, 15);
        o.drawnBy = QStringLiteral("Dr Ann Author");
        return o;
    }

    QByteArray write(int itemIndex, bool anonymous = false, bool toOrvane = false)
    {
        return gedcom::gedcomBytes(fPedigree, options(itemIndex, anonymous, toOrvane)).bytes;
    }

    TGedcomFamilyFixture fFixture;
    TPedigree fPedigree;
};

/** The first difference between two files, as a line, for a readable failure. */
std::string firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    const QList<QByteArray> a = linesOf(actual);
    const QList<QByteArray> e = linesOf(expected);
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QByteArray left = i < a.size() ? a.at(i) : QByteArray("<end>");
        const QByteArray right = i < e.size() ? e.at(i) : QByteArray("<end>");
        if (left != right)
            return "line " + std::to_string(i + 1) + ": written \"" + left.toStdString()
                   + "\", expected \"" + right.toStdString() + "\"";
    }
    return "line ends differ";
}

} // namespace

TEST_F(GedcomWriter, smallFamiliesAreWrittenByteForByteAsTheGoldenFiles)
{
    fFixture.fill(fPedigree);
    struct Case
    {
        const char *name;
        int itemIndex;
        bool anonymous;
        bool toOrvane;
        const char *golden;
    };
    const Case cases[] = {
        {"plain", 3, false, false, kPlainSmith},
        {"anonymousBreastAndOvarianForOrvane", 0, true, true, kAnonymousSmithForOrvane},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = write(c.itemIndex, c.anonymous, c.toOrvane);
        const QByteArray expected = golden(c.golden);
        EXPECT_EQ(bytes, expected) << c.name << ": " << firstDifference(bytes, expected);
        // Windows-1252 has no byte-order mark, and no line ends in a bare LF.
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << c.name;
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << c.name;
    }
}

TEST_F(GedcomWriter, anEmptyPedigreeGivesTheHeaderTheDiseasesAndTheTrailerOnly)
{
    const QByteArray bytes = write(1);
    const QList<QByteArray> lines = linesOf(bytes);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QByteArray("0 HEAD"));
    EXPECT_EQ(lines.last(), QByteArray("0 TRLR"));
    EXPECT_EQ(linesStarting(bytes, "0 @").size(), 0);
    EXPECT_EQ(linesStarting(bytes, "2 _DISEASE"),
              (QList<QByteArray>{"2 _DISEASE HNPCC", "2 _DISEASE Uterine cancer"}));
}

// The presets open the header's disease list; a preset disease the key lacks stays unknown,
// so every "_AFF" line for it says "F"; the marker block comes with presets 0 and 2, the
// liability classes with 0 alone.
TEST_F(GedcomWriter, thePresetsChooseTheDiseasesTheMarkerBlockAndTheClasses)
{
    fFixture.fill(fPedigree);
    struct Case
    {
        int itemIndex;
        QList<QByteArray> diseases;
        bool markers;
        bool classes;
        QByteArray marysFirstAffection; // the "_AFF" lines of the one with breast cancer
    };
    const Case cases[] = {
        {0,
         {"2 _DISEASE BrCa - Breast cancer susceptibility", "2 _DISEASE Ovarian cancer",
          "2 _DISEASE Colon polyps"},
         true, true, "1 _AFF T 1"},
        // HNPCC's diseases are not in the key: their lines are "F" for everyone.
        {1,
         {"2 _DISEASE HNPCC", "2 _DISEASE Uterine cancer", "2 _DISEASE Breast cancer",
          "2 _DISEASE Ovarian cancer (i.e. epithelial origin)", "2 _DISEASE Colon polyps"},
         false, false, "1 _AFF F 1"},
        {2,
         {"2 _DISEASE Ovarian cancer", "2 _DISEASE Breast cancer", "2 _DISEASE Colon polyps"},
         true, false, "1 _AFF F 1"},
        {3,
         {"2 _DISEASE Breast cancer", "2 _DISEASE Ovarian cancer (i.e. epithelial origin)",
          "2 _DISEASE Colon polyps"},
         false, false, "1 _AFF T 1"},
        {7,
         {"2 _DISEASE Breast cancer", "2 _DISEASE Ovarian cancer (i.e. epithelial origin)",
          "2 _DISEASE Colon polyps"},
         false, false, "1 _AFF T 1"},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = write(c.itemIndex);
        EXPECT_EQ(linesStarting(bytes, "2 _DISEASE"), c.diseases) << c.itemIndex;
        EXPECT_EQ(bytes.contains("2 _CHROMOSOME 17\r\n3 _NUMMARK 1\r\n"), c.markers) << c.itemIndex;
        EXPECT_EQ(linesStarting(bytes, "1 _CLASS").size(), c.classes ? 4 : 0) << c.itemIndex;
        // Mary is the second individual record; her first "_AFF" line.
        const qsizetype mary = bytes.indexOf("0 @I2@ INDI");
        const qsizetype affection = bytes.indexOf("1 _AFF", mary);
        EXPECT_EQ(bytes.mid(affection, bytes.indexOf('\r', affection) - affection),
                  c.marysFirstAffection)
            << c.itemIndex;
    }
    // Preset 2 puts ovarian cancer first: breast cancer is disease 2 there.
    EXPECT_TRUE(write(2).contains("1 _AFF F 1\r\n1 _AFF T 2\r\n2 _AGE 42&55\r\n"));
}

// "_GENSTAT": the proband takes position 2, every further mark the next free one, and what
// does not fit in five characters is dropped.
TEST_F(GedcomWriter, marksFillTheStatusFromPositionTwoAndDropWhatDoesNotFit)
{
    struct Case
    {
        const char *name;
        eProbands probandStatus;
        TSymbolSets marks;
        eIndState state;
        ePregnancyType pregnancy;
        const char *genstat;
    };
    const Case cases[] = {
        {"nothing", noProband, {}, Alive, Singleton, "@@@@@"},
        {"consultand", consultand, {}, Alive, Singleton, "@c@@@"},
        {"markWithoutProband", noProband, {eHearsay}, Alive, Singleton, "@\xAC@@@"},
        {"stateAndTwin", noProband, {}, Stillbirth, Dizygous_Twin, "@KN@@"},
        {"marksInTypeOrder", noProband, {eQuestion, ePlus, eCarrier}, Alive, Singleton, "@#Rq@"},
        {"probandSixMarksAndATwin", proband,
         {ePlus, eMinus, eO, eHearsay, eCarrier, eSideBar}, Alive, Twin_Type_Unknown, "@C#-%"},
        {"marksWithoutLetters", noProband, {eQuery, stAffected, qUR}, Miscarriage, Singleton, "@G@@@"},
        {"everyState", noProband, {}, Pregnancy, Singleton, "@I@@@"},
        {"termination", noProband, {}, Termination, Singleton, "@H@@@"},
        {"neonatalAndLessThanADay", noProband, {}, NeonatalDeath, Identical_Twin, "@JO@@"},
        {"livedLessThanADay", noProband, {}, LivedLessThan1Day, Singleton, "@L@@@"},
        {"deceasedHasNoLetter", noProband, {}, Deceased, Singleton, "@@@@@"},
    };
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    for (const Case &c : cases) {
        TPedigree pedigree;
        TSymbol *symbol = pedigree.addSymbol();
        symbol->setProbandStatus(c.probandStatus);
        symbol->setSymbolSet(c.marks);
        symbol->setIndState(c.state);
        symbol->setPregnancyType(c.pregnancy);
        const QByteArray bytes = gedcom::gedcomBytes(pedigree, options(3, true, false)).bytes;
        EXPECT_EQ(linesStarting(bytes, "1 _GENSTAT"),
                  (QList<QByteArray>{QByteArray("1 _GENSTAT ") + c.genstat}))
            << c.name;
    }
}

// The class of the breast and ovarian preset: the age band of a woman, raised by the first
// two diseases of the key; ages count by their low byte.
TEST_F(GedcomWriter, liabilityClassesFollowSexAgeBandAndTheFirstTwoDiseases)
{
    struct Case
    {
        const char *name;
        eSexes sex;
        int age; // an age code; -1 none
        int breastAge2; // -1: no breast cancer; else the second age at diagnosis (0: none)
        bool ovarian;
        int expected;
    };
    const Case cases[] = {
        {"man", male, 60, 50, true, 1},
        {"womanWithoutAge", female, -1, -1, false, 1},
        {"womanOf19", female, 19, -1, false, 1},
        {"womanOf35", female, 35, -1, false, 2},
        {"womanAboutFortyFive", female, 45 | kAgeAbout, -1, false, 3},
        {"womanOf90", female, 90, -1, false, 7},
        {"breastCancerAt45", female, 45, 0, false, 10},
        {"ovarianCancerAt45", female, 45, -1, true, 17},
        {"bothCancers", female, 45, 0, true, 23},
        {"breastCancerTwice", female, 45, 60, false, 23},
        {"threeMonthsOld", female, 3 | kAgeMonths, -1, false, 1},
    };
    for (const Case &c : cases) {
        TGedcomFamilyFixture fixture;
        Manifestations().addManifestation(QStringLiteral("Breast cancer"), 1, 0, 11, QString());
        Manifestations().addManifestation(
            QStringLiteral("Ovarian cancer (i.e. epithelial origin)"), 2, 0, 12, QString());
        TPedigree pedigree;
        TSymbol *symbol = pedigree.addSymbol();
        symbol->setSex(c.sex);
        if (c.age >= 0)
            symbol->setAge(c.age);
        int index = -1;
        bool changed = false;
        if (c.breastAge2 >= 0)
            symbol->addManifestation(0, 40, c.breastAge2, 0, 0, index, changed, -1);
        if (c.ovarian)
            symbol->addManifestation(1, 44, 0, 0, 0, index, changed, -1);
        const QByteArray bytes = gedcom::gedcomBytes(pedigree, options(0, false, false)).bytes;
        EXPECT_EQ(linesStarting(bytes, "1 _CLASS"),
                  (QList<QByteArray>{"1 _CLASS " + QByteArray::number(c.expected) + " 1"}))
            << c.name;
    }
}

// Ages are the low byte of the age code: a first age of 40 with the "about" mark is 40, and
// one counted in months is its number.
TEST_F(GedcomWriter, agesAtDiagnosisAreTheLowByteOfTheCode)
{
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    resetManifestationState();
    Manifestations().addManifestation(QStringLiteral("Melanoma"), 1, 0, 11, QString());
    Manifestations().addManifestation(QStringLiteral("Glioma"), 1, 0, 12, QString());
    TPedigree pedigree;
    TSymbol *symbol = pedigree.addSymbol();
    int index = -1;
    bool changed = false;
    symbol->addManifestation(0, 40 | kAgeAbout, 0, 0, 0, index, changed, -1);
    symbol->addManifestation(1, 0, 6 | kAgeMonths, 0, 0, index, changed, -1);
    const QByteArray bytes = gedcom::gedcomBytes(pedigree, options(3, false, false)).bytes;
    EXPECT_TRUE(bytes.contains("1 _AFF T 1\r\n2 _AGE 40\r\n1 _AFF T 2\r\n2 _AGE 6\r\n"))
        << bytes.toStdString();
    resetManifestationState();
}

// Numbers are written with "." in any locale: a comma would be read as another value.
TEST_F(GedcomWriter, testResultsAndMeasuresUseAPointInAnyLocale)
{
    fFixture.fill(fPedigree);
    TSymbol *anne = fPedigree.getSymbol(3);
    anne->testResults().front()->ttResult = -12.34567;
    anne->testResults().front()->ttDateReceived = qDateToDateTime(QDate(2020, 2, 3));
    fPedigree.getSymbol(4)->RiskInfoRec().setWeight(63.2f);
    const QLocale former;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray bytes = write(3);
    QLocale::setDefault(former);
    EXPECT_TRUE(bytes.contains("3 _TESTDATE 2 Jan 2020\r\n3 _TESTRECEIVED 3 Feb 2020\r\n"
                               "3 _TESTRESULT  -12.346\r\n"));
    EXPECT_EQ(linesStarting(bytes, "2 _Weight"),
              (QList<QByteArray>{"2 _Weight " + QByteArray::number(double(63.2f), 'g', 15)}));
    EXPECT_FALSE(linesStarting(bytes, "2 _Weight").front().contains(','));
}

// The file is Windows-1252: letters it holds are written as their bytes, others as "?", and
// the count of those is what the export tells the user.
TEST_F(GedcomWriter, charactersOutsideWindows1252AreWrittenAsQuestionMarksAndCounted)
{
    fFixture.fill(fPedigree);
    fPedigree.getSymbol(0)->setFirstName(QString::fromUtf8("Jos\xC3\xA9"));             // é
    fPedigree.getSymbol(1)->setFirstName(QString::fromUtf8("\xC5\x81ucja?"));           // Ł
    fPedigree.getSymbol(3)->setComment({QString::fromUtf8("\xE2\x82\xAC 5 \xE6\x9D\xB1")}); // € 東
    const gedcom::TWrittenGedcom written =
        gedcom::gedcomBytes(fPedigree, options(3, false, false));
    EXPECT_TRUE(written.bytes.contains("1 NAME Jos\xE9/Smith/\r\n"));
    EXPECT_TRUE(written.bytes.contains("1 NAME ?ucja?/Smith/\r\n"));
    EXPECT_TRUE(written.bytes.contains("1 _COMMENT \x80 5 ?\r\n"));
    EXPECT_EQ(written.replacedCharacters, 2);
    EXPECT_EQ(gedcom::replacedCharactersText(written.replacedCharacters),
              QStringLiteral("2 characters have no place in the file's character set "
                             "(Windows-1252) and were written as \"?\"."));
}

// Texts that would break the line syntax stay inside their line: a line break in a one-line
// value is a blank; in a text of several lines it starts a "CONT" line.
TEST_F(GedcomWriter, lineBreaksInsideValuesNeverStartALineOfTheirOwn)
{
    fFixture.fill(fPedigree);
    fPedigree.getSymbol(0)->setFirstName(QStringLiteral("John\r\n0 TRLR"));
    fPedigree.getSymbol(3)->setAdditionalInfo({QStringLiteral("one\rtwo"), QString()});
    const QByteArray bytes = write(3);
    EXPECT_TRUE(bytes.contains("1 NAME John 0 TRLR/Smith/\r\n"));
    EXPECT_TRUE(bytes.contains("1 _INFO one\r\n2 CONT two\r\n2 CONT\r\n"));
    EXPECT_EQ(linesStarting(bytes, "0 TRLR").size(), 1);
}

// Hidden people keep their numbers and the pointers to them; deleted ones have none, and a
// family's missing or deleted partner is number 0.
TEST_F(GedcomWriter, deletedParentsAndPartnersAreNumberZeroAndHiddenOnesKeepTheirNumber)
{
    fFixture.fill(fPedigree);
    TSymbol *child = fPedigree.addSymbol();
    child->setSex(male);
    child->setDadID(5); // the deleted man
    child->setMumID(2); // the hidden daughter
    child->setCol(0);
    child->setRow(80);
    const QByteArray bytes = write(3);
    const qsizetype record = bytes.indexOf("0 @I6@ INDI");
    ASSERT_GE(record, 0);
    const QByteArray own = bytes.mid(record, bytes.indexOf("0 @", record + 1) - record);
    EXPECT_FALSE(own.contains("_DAD"));
    EXPECT_TRUE(own.contains("1 _MUM @I3@\r\n"));
    EXPECT_FALSE(bytes.contains("0 @I3@ INDI"));
    EXPECT_FALSE(bytes.contains("Hidden"));
    EXPECT_FALSE(bytes.contains("Gone"));
    EXPECT_TRUE(bytes.contains("1 HUSB @I0@\r\n1 WIFE @I3@\r\n1 CHIL @I6@\r\n"))
        << bytes.toStdString();
}

TEST_F(GedcomWriter, moreThanTenThousandSymbolsAreRefusedBeforeTheFileIsTouched)
{
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("big.ged"));
    QFile former(file);
    ASSERT_TRUE(former.open(QIODevice::WriteOnly));
    former.write("former\r\n");
    former.close();

    TPedigree pedigree;
    for (int i = 0; i < gedcom::kMaxSymbols; ++i)
        pedigree.addSymbol();
    EXPECT_NO_THROW(gedcom::gedcomBytes(pedigree, options(3, false, false)));
    pedigree.addSymbol();
    EXPECT_THROW(gedcom::writeGedcomFile(pedigree, file, 3, false, false), std::runtime_error);
    ASSERT_TRUE(former.open(QIODevice::ReadOnly));
    EXPECT_EQ(former.readAll(), QByteArray("former\r\n"));
}

// A file that cannot be written raises with the reason, and whatever stood at that path
// before stays as it was.
TEST_F(GedcomWriter, aFailedWriteRaisesAndLeavesTheFormerFile)
{
    fFixture.fill(fPedigree);
    QTemporaryDir folder;
    const QString aFolder = folder.filePath(QStringLiteral("already-a-folder.ged"));
    ASSERT_TRUE(QDir().mkpath(aFolder));
    ASSERT_TRUE(QFile(aFolder + QStringLiteral("/inside.txt")).open(QIODevice::WriteOnly));
    const QString noFolder = folder.filePath(QStringLiteral("missing/smith.ged"));
    for (const QString &path : {aFolder, noFolder}) {
        try {
            gedcom::writeGedcomFile(fPedigree, path, 3, false, false);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const std::runtime_error &error) {
            EXPECT_TRUE(QString::fromStdString(error.what()).contains(QDir::toNativeSeparators(path)))
                << error.what();
        }
    }
    EXPECT_TRUE(QFileInfo(aFolder).isDir());
    EXPECT_TRUE(QFileInfo::exists(aFolder + QStringLiteral("/inside.txt")));
    EXPECT_FALSE(QFileInfo::exists(noFolder));
}

// In a folder the user may not write into, the former file stays; a user who may write
// anywhere (root) cannot show it.
TEST_F(GedcomWriter, aFolderTheUserMayNotWriteIntoKeepsTheFormerFile)
{
    fFixture.fill(fPedigree);
    QTemporaryDir folder;
    const QString locked = folder.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString file = locked + QStringLiteral("/smith.ged");
    QFile former(file);
    ASSERT_TRUE(former.open(QIODevice::WriteOnly));
    former.write("former\r\n");
    former.close();
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(locked + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
        GTEST_SKIP() << "this user may write into any folder";
    }
    EXPECT_THROW(gedcom::writeGedcomFile(fPedigree, file, 3, false, false), std::runtime_error);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
    ASSERT_TRUE(former.open(QIODevice::ReadOnly));
    EXPECT_EQ(former.readAll(), QByteArray("former\r\n"));
}

// The model reaches the writer only while one is in place; the file then carries the clock's
// date and the logged-on user.
TEST_F(GedcomWriter, theModelWritesThroughTheWriterInPlaceAndRaisesWithoutOne)
{
    fFixture.fill(fPedigree);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("smith.ged"));
    EXPECT_THROW(fPedigree.ExportToGedcom(file, 3, false, false), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(file));

    TUserRow row;
    row.userID = QStringLiteral("aauthor");
    row.fullName = QStringLiteral("Dr Ann Author");
    UserDetails().fillFromLogOn(row);
    TGedcomWriter writer{&gedcom::exportToGedcom};
    const TScopedInstance<TGedcomWriter> writerInPlace(writer);
    const TFixedClock clock(QDate(2026, 12, 15));
    fPedigree.getSymbol(0)->setFirstName(QString::fromUtf8("\xE6\x9D\xB1"));
    scriptedPresenter().answerMessage(mrOk);
    fPedigree.ExportToGedcom(file, 3, false, false);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.contains("1 DATE 15 Dec 2026\r\n"));
    EXPECT_TRUE(bytes.contains("2 _DRAWNBY Dr Ann Author\r\n"));
    EXPECT_TRUE(bytes.contains(("1 FILE " + file + "\r\n").toUtf8()));
    // The one character outside Windows-1252 is told once.
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, gedcom::replacedCharactersTitle());
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, gedcom::replacedCharactersText(1));
}
