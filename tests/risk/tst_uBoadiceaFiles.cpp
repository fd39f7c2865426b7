// The BOADICEA import pedigree file written from a prepared family, the parents' ages check, the
// affected lines, and the page's copied results read back.
#include "TMmrIbisFamily.h"
#include "TScriptedPresenter.h"
#include "foundation/uAnsi.h"
#include "risk/uBoadiceaFiles.h"
#include "risk/uRiskPreparation.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using mmrIbis::TFamilyBench;

// The columns of a data line, split at blanks.
enum Column {
    FamID,
    Name,
    Target,
    IndivID,
    FathID,
    MothID,
    Sex,
    Twin,
    Dead,
    Age,
    Yob,
    BrCa1,
    BrCa2,
    OvCa,
    ProCa,
    PanCa,
    Gtest,
    Mutn,
    Ashkn,
    ER,
    PR,
    HER2,
    CK14,
    CK56,
};

QString readFixture(const char *name)
{
    QFile file(QStringLiteral(LINEACOR_RISK_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/** The model's own values in each row, as the online model fills them. */
class TBoadiceaHooks final : public IRiskPreparationHooks
{
public:
    explicit TBoadiceaHooks(TPedigree &pedigree)
        : fPedigree(pedigree)
    {}
    void setAffectionValues(const QString &, eSexes, std::array<int, 50> &values, int idx) override
    {
        boadiceaAffectionValues(idx < fPedigree.numSymbols() ? fPedigree.getSymbol(idx) : nullptr,
                                values);
    }

private:
    TPedigree &fPedigree;
};

class BoadiceaFileTest : public ::testing::Test
{
protected:
    BoadiceaFileTest()
    {
        scriptedPresenter().reset();
        fBreast = fBench.disease("Breast cancer", {301});
        fOvary = fBench.disease("Ovarian cancer", {302});
        fProstate = fBench.disease("Prostate cancer", {713});
        fPancreas = fBench.disease("Pancreatic cancer", {714});
        fDCIS = fBench.disease("DCIS", {304});
    }
    ~BoadiceaFileTest() override { scriptedPresenter().reset(); }

    /** The family prepared for `proband` and written; the text. */
    QString write(int proband)
    {
        fBench.fSettings.setDCISTreatment(fOptions.dcisTreatment);
        fFamily = TRiskPreparedFamily();
        fFamily.outputForMendel = true;
        applyBoadiceaTags(fFamily);
        TBoadiceaHooks hooks(fBench.fPedigree);
        bool affected = false;
        EXPECT_TRUE(prepareRiskFamily(fBench.fPedigree, proband, affected, fFamily, hooks));
        return boadiceaPedigreeText(fBench.fPedigree, fFamily, fOptions, fNames, fAnalysisAge);
    }

    /** The data lines, each split into its columns. */
    std::vector<QStringList> rows(int proband)
    {
        const QStringList lines = write(proband).split(QStringLiteral("\r\n"));
        std::vector<QStringList> result;
        for (qsizetype i = 2; i < lines.size(); ++i) {
            if (!lines[i].isEmpty())
                result.push_back(lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts));
        }
        return result;
    }

    /** The row whose IndivID is the symbol's row ID + 1. */
    static QStringList rowOf(const std::vector<QStringList> &rows, const QString &name)
    {
        for (const QStringList &row : rows)
            if (row.value(Name) == name)
                return row;
        return {};
    }

    TFamilyBench fBench;
    TBoadiceaFileOptions fOptions;
    TRiskPreparedFamily fFamily;
    QStringList fNames;
    QString fAnalysisAge;
    int fBreast = -1, fOvary = -1, fProstate = -1, fPancreas = -1, fDCIS = -1;
};

// One line of each format, character for character: the blanks between the columns are the
// page's fixed layout.
TEST_F(BoadiceaFileTest, eachFormatHasItsHeaderAndLayout)
{
    fBench.fPedigree.setPedigreeNumber(QStringLiteral("AB 12"));
    const int tom = fBench.person(male, 80);
    fBench.symbol(tom).setFirstName(QStringLiteral("Tom"));
    const int mary = fBench.personBorn(female, 1970, -1, tom);
    fBench.symbol(mary).setFirstName(QStringLiteral("Mary"));
    fBench.diagnose(mary, fBreast, 45);
    fBench.symbol(mary).RiskInfoRec().setBoadiceaTest(btMutation);
    fBench.symbol(mary).RiskInfoRec().setBoadiceaTestResult(trBRCA1Positive);
    fBench.symbol(mary).RiskInfoRec().setER(mvPositive);
    fBench.symbol(mary).RiskInfoRec().setCK56(mvNegative);

    const QString header = QStringLiteral("FamID         Name         Target IndivID FathID MothID "
                                          "Sex Twin Dead Age Yob    1BrCa 2BrCa OvCa ProCa PanCa "
                                          "Gtest Mutn Ashkn");
    // Mary is the second row (ID 2), her father the first, her mother supplied (ID 3).
    const QString data = QStringLiteral("AB12          Mary         1      2       1      3      F"
                                        "   0    0    56  1970   45    0     0    0     0     T"
                                        "     1    0");
    QStringList lines = write(mary).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6) << "three rows, each line ended by CR LF";
    EXPECT_EQ(lines[0], QStringLiteral("BOADICEA import pedigree file format 1.0"));
    EXPECT_EQ(lines[1].toStdString(), header.toStdString());
    EXPECT_EQ(lines[3].toStdString(), data.toStdString());
    EXPECT_TRUE(lines[5].isEmpty());

    fOptions.format2 = isBoadiceaFormat2(QStringLiteral("https://example.org/boadicea-v3/"));
    ASSERT_TRUE(fOptions.format2);
    lines = write(mary).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("BOADICEA import pedigree file format 2.0"));
    EXPECT_EQ(lines[1].toStdString(),
              (header + QStringLiteral(" ER   PR   HER2 CK14 CK56")).toStdString());
    EXPECT_EQ(lines[3].toStdString(),
              (data + QStringLiteral("     P    0    0    0    N")).toStdString());
    EXPECT_FALSE(isBoadiceaFormat2(QStringLiteral("https://example.org/boadicea-V3/")));
}

struct ColumnCase
{
    const char *name;
    eDCISTreatments dcis;
    /** Makes the individual written (the target is another woman). */
    std::function<void(TFamilyBench &, int subject, const std::map<int, int> &diseases)> setUp;
    std::map<int, const char *> expected;
    const char *message; // the information message's instruction, nullptr for none
};

void PrintTo(const ColumnCase &c, std::ostream *os)
{
    *os << c.name;
}

// Diseases by tag, as the fixture made them.
constexpr int kB = 301, kO = 302, kP = 713, kPa = 714, kD = 304;

void diagnoseTag(TFamilyBench &b, int s, const std::map<int, int> &d, int tag, int a1, int a2 = 0)
{
    b.diagnose(s, d.at(tag), a1, a2);
}

const ColumnCase kColumnCases[] = {
    {"bornBefore1850IsWritten1850AndVeryOldIs99",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &) {
         auto dob = std::make_unique<TRezuzDate>();
         dob->setAsDateTime(QDate(1820, 6, 15));
         b.symbol(s).setDOB(std::move(dob));
     },
     {{Age, "99"}, {Yob, "1850"}, {Dead, "0"}},
     nullptr},
    {"aged110WithoutBirthDate",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &) { b.symbol(s).setAge(110); },
     {{Age, "99"}, {Yob, "0"}},
     nullptr},
    {"nothingKnownGivesZeros",
     dtIgnore,
     [](TFamilyBench &, int, const auto &) {},
     {{Age, "0"}, {Yob, "0"}, {BrCa1, "0"}},
     nullptr},
    {"diagnosisWithoutAnyAgeSetsAgeAndBirthYearQuietly",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &d) { diagnoseTag(b, s, d, kB, 52); },
     {{Age, "52"}, {Yob, "1969"}, {BrCa1, "52"}}, // 2026 - 52 - 5
     nullptr},
    {"diagnosisAfterTheCurrentAgeRaisesItWithAMessage",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &d) {
         b.symbol(s).setAge(30);
         diagnoseTag(b, s, d, kO, 45);
     },
     {{Age, "45"}, {Yob, "1976"}, {OvCa, "45"}},
     "Individual Subject has an age at diagnosis greater than their current age."},
    {"birthYearLaterThanTheAgeAllowsIsPulledBack",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &) {
         auto dob = std::make_unique<TRezuzDate>();
         dob->setAsDateTime(QDate(2000, 6, 15));
         b.symbol(s).setDOB(std::move(dob));
         b.symbol(s).setAge(60); // a typed age beyond the one the date gives counts as typed
         b.symbol(s).setIndState(Deceased);
     },
     {{Dead, "1"}, {Age, "60"}, {Yob, "1966"}},
     nullptr},
    {"dcisPlusTenBeforeTheBreastCancerComesFirst",
     dtAdd10,
     [](TFamilyBench &b, int s, const auto &d) {
         b.symbol(s).setAge(60);
         diagnoseTag(b, s, d, kB, 50);
         diagnoseTag(b, s, d, kD, 35);
     },
     {{BrCa1, "45"}, {BrCa2, "50"}},
     nullptr},
    {"dcisIgnored",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &d) {
         b.symbol(s).setAge(60);
         diagnoseTag(b, s, d, kB, 50);
         diagnoseTag(b, s, d, kD, 35);
     },
     {{BrCa1, "50"}, {BrCa2, "0"}},
     nullptr},
    {"dcisAsBreastCancerAlone",
     dtAsBrCa,
     [](TFamilyBench &b, int s, const auto &d) {
         b.symbol(s).setAge(60);
         diagnoseTag(b, s, d, kD, 41);
     },
     {{BrCa1, "41"}, {BrCa2, "0"}},
     nullptr},
    {"dcisLeftAsItIsBesideTwoBreastCancers",
     dtAdd10,
     [](TFamilyBench &b, int s, const auto &d) {
         b.symbol(s).setAge(60);
         diagnoseTag(b, s, d, kB, 40, 55);
         diagnoseTag(b, s, d, kD, 30);
     },
     {{BrCa1, "40"}, {BrCa2, "55"}},
     nullptr},
    {"twoBreastCancersInOrder",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &d) {
         b.symbol(s).setAge(60);
         diagnoseTag(b, s, d, kB, 9, 45);
     },
     {{BrCa1, "9"}, {BrCa2, "45"}},
     nullptr},
    {"otherCancersInTheirColumns",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &d) {
         b.symbol(s).setAge(70);
         diagnoseTag(b, s, d, kO, 61);
         diagnoseTag(b, s, d, kP, 62);
         diagnoseTag(b, s, d, kPa, 63);
     },
     // The estimate 2026 - 63 - 5 would make her 68, not 70: the age decides.
     {{OvCa, "61"}, {ProCa, "62"}, {PanCa, "63"}, {Yob, "1956"}},
     nullptr},
    {"aKnownAgeWithAnEarlyDiagnosisKeepsItsBirthYear",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &d) {
         b.symbol(s).setAge(65);
         diagnoseTag(b, s, d, kB, 38);
     },
     {{Age, "65"}, {Yob, "1961"}, {BrCa1, "38"}}, // not 2026 - 38 - 5 = 1983
     nullptr},
    {"screenNegative",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &) {
         b.symbol(s).RiskInfoRec().setBoadiceaTest(btScreen);
         b.symbol(s).RiskInfoRec().setBoadiceaTestResult(trNegative);
     },
     {{Gtest, "S"}, {Mutn, "N"}},
     nullptr},
    {"mutationTestBothPositive",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &) {
         b.symbol(s).RiskInfoRec().setBoadiceaTest(btMutation);
         b.symbol(s).RiskInfoRec().setBoadiceaTestResult(trBothPositive);
     },
     {{Gtest, "T"}, {Mutn, "3"}},
     nullptr},
    {"testAwaitedIsNoTest",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &) {
         b.symbol(s).RiskInfoRec().setBoadiceaTest(btWaiting);
         b.symbol(s).RiskInfoRec().setBoadiceaTestResult(trBRCA2Positive);
     },
     {{Gtest, "0"}, {Mutn, "2"}},
     nullptr},
    {"ashkenaziEthnicity",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &) { b.symbol(s).setEthnicity(5); },
     {{Ashkn, "1"}},
     nullptr},
    {"manIsM",
     dtIgnore,
     [](TFamilyBench &b, int s, const auto &) { b.symbol(s).setSex(male); },
     {{Sex, "M"}, {Target, "0"}},
     nullptr},
};

class BoadiceaColumns : public BoadiceaFileTest, public ::testing::WithParamInterface<ColumnCase>
{
};

TEST_P(BoadiceaColumns, columnsOfOneIndividual)
{
    const ColumnCase &c = GetParam();
    fOptions.dcisTreatment = c.dcis;
    fOptions.isAshkenazi = [](int ethnicity) { return ethnicity == 5; };
    // Sisters, so that neither is unattached; their mother is supplied.
    const int father = fBench.person(male, 0);
    const int target = fBench.person(female, 40, -1, father);
    fBench.symbol(target).setFirstName(QStringLiteral("Target"));
    const int subject = fBench.person(female, 0, -1, father);
    fBench.symbol(subject).setFirstName(QStringLiteral("Subject"));
    const std::map<int, int> diseases = {
        {kB, fBreast}, {kO, fOvary}, {kP, fProstate}, {kPa, fPancreas}, {kD, fDCIS}};
    c.setUp(fBench, subject, diseases);
    if (c.message)
        scriptedPresenter().answerMessage(mrOk);

    const QStringList row = rowOf(rows(target), QStringLiteral("Subject"));
    ASSERT_EQ(row.size(), 19) << row.join(QLatin1Char(' ')).toStdString();
    for (const auto &[column, value] : c.expected)
        EXPECT_EQ(row[column], QString::fromLatin1(value)) << "column " << column;
    if (c.message) {
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Boadicea output"));
        EXPECT_EQ(scriptedPresenter().messages[0].instruction, QString::fromUtf8(c.message));
        EXPECT_EQ(scriptedPresenter().messages[0].icon, tiInformation);
    } else {
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         BoadiceaColumns,
                         ::testing::ValuesIn(kColumnCases),
                         [](const ::testing::TestParamInfo<ColumnCase> &info) {
                             return info.param.name;
                         });

TEST_F(BoadiceaFileTest, familyNumberKeepsOnlyWhatThePageTakes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"12/345-A", "12/345A"},
        {"   ", "F1"},
        {"", "F1"},
        {"a\"#$%&'()*+,-.b<=>?c[\\]^_d{|}~e", "abcde"},
        {"\xc2\xa3"
         "5 \xc2\xac"
         "x!/:;@`\xc3\xa9",
         "5x!/:;@`\xc3\xa9"},
    };
    for (const auto &[number, expected] : cases)
        EXPECT_EQ(boadiceaFamilyID(QString::fromUtf8(number)), QString::fromUtf8(expected))
            << number;
}

TEST_F(BoadiceaFileTest, namesAreCleanedCutAndMadeUnique)
{
    const int mother = fBench.person(female, 70);
    fBench.symbol(mother).setFirstName(QStringLiteral("Mary-Ann O'Neil"));
    const int father = fBench.person(male, 72);
    fBench.symbol(father).setFirstName(QStringLiteral("  "));
    fBench.symbol(father).setPtNo(QStringLiteral("I-2"));
    for (int i = 0; i < 3; ++i) {
        const int son = fBench.person(male, 40 + i, mother, father);
        fBench.symbol(son).setFirstName(i == 1 ? QStringLiteral("CHRISTOPHER")
                                               : QStringLiteral("Christopher"));
    }
    const std::vector<QStringList> written = rows(mother);
    QStringList names;
    for (const QStringList &row : written)
        names << row[Name];
    EXPECT_EQ(names, QStringList({"MaryAnnO", "I2", "Christop", "CHRISTO0", "Christo1"}));
    EXPECT_EQ(fNames, names);

    QStringList recorded;
    QString empty;
    uniqueName(empty, recorded);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(recorded.isEmpty());
}

TEST_F(BoadiceaFileTest, parentsTwinsAndTheTarget)
{
    // A woman whose father is not in the family: a mother is supplied for her... and for the
    // deleted half-brother, whose supplied mother then has no child in the file.
    const int father = fBench.person(male, 70);                 // 0
    const int daughter = fBench.person(female, 45, -1, father); // 1
    const int twin1 = fBench.person(female, 20, daughter);      // 2
    const int twin2 = fBench.person(female, 20, daughter);      // 3
    const int gus = fBench.person(male, 80);                    // 4
    const int lone = fBench.person(male, 50, -1, gus);          // 5
    fBench.symbol(lone).setDeleteSymbol(1);
    for (const int twin : {twin1, twin2}) {
        fBench.symbol(twin).setPregnancyType(Identical_Twin);
        fBench.symbol(twin).setPregnancyNum(3);
        fBench.symbol(twin).setTwinID(twin == twin1 ? twin2 : twin1);
    }
    fBench.symbol(twin1).setFirstName(QStringLiteral("Ann"));
    fBench.symbol(twin2).setFirstName(QStringLiteral("Bea"));
    fBench.symbol(daughter).setFirstName(QStringLiteral("Dora"));
    fBench.symbol(father).setFirstName(QStringLiteral("Fred"));
    fBench.symbol(gus).setFirstName(QStringLiteral("Gus"));

    const std::vector<QStringList> written = rows(twin1);
    QStringList summary;
    for (const QStringList &row : written)
        summary << row.mid(Name, Age - Name + 1).join(QLatin1Char(' '));
    // Rows: Fred, Dora, the twins (numbered 1, their father supplied), then the supplied
    // parents named by their row: Dora's mother (row 6, ID 4) and the twins' father (row 7,
    // ID 5). Gus is left out with his deleted son, and no mother is written for that son.
    EXPECT_EQ(summary.join(QLatin1Char('|')).toStdString(),
              QStringList({"Fred 0 1 0 0 M 0 0 70",
                           "Dora 0 2 1 5 F 0 0 45",
                           "Ann 1 3 6 2 F 1 0 20",
                           "Bea 0 4 6 2 F 1 0 20",
                           "6 0 5 0 0 F 0 0 0",
                           "7 0 6 0 0 M 0 0 0"})
                  .join(QLatin1Char('|'))
                  .toStdString());
    EXPECT_EQ(fAnalysisAge, QStringLiteral("20"));
}

TEST_F(BoadiceaFileTest, anUnaffectedTargetMayBeTakenAs40)
{
    // Alone she would be unattached and left out: her father is there.
    const int target = fBench.personBorn(female, 1995, -1, fBench.person(male, 60)); // 31 now
    fBench.symbol(target).setFirstName(QStringLiteral("Tess"));
    const QString tess = QStringLiteral("Tess");
    for (const bool yes : {false, true}) {
        int asked = 0;
        fOptions.askAgeOf40 = [&asked, yes] {
            ++asked;
            return yes;
        };
        fAnalysisAge = QStringLiteral("earlier");
        const QStringList row = rowOf(rows(target), tess);
        ASSERT_EQ(row.size(), 19);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(row[Age], yes ? QStringLiteral("40") : QStringLiteral("31"));
        EXPECT_EQ(row[Yob], yes ? QStringLiteral("1986") : QStringLiteral("1995"));
        EXPECT_EQ(fAnalysisAge, row[Age]);
    }

    // An affected target is not asked, and the age shown keeps its earlier value.
    fBench.diagnose(target, fOvary, 28);
    int asked = 0;
    fOptions.askAgeOf40 = [&asked] { return ++asked > 0; };
    fAnalysisAge = QStringLiteral("earlier");
    EXPECT_EQ(rowOf(rows(target), tess).value(Age), QStringLiteral("31"));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(fAnalysisAge, QStringLiteral("earlier"));
}

TEST_F(BoadiceaFileTest, theFileIsWindows1252AndTheOldReportGoes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(kBoadiceaPedigreeFile);
    const QString report = dir.filePath(kBoadiceaReportFile);
    QFile old(report);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    const QString text = QStringLiteral("\u00e9t\u00e9 12\r\n");
    EXPECT_TRUE(writeBoadiceaPedigreeFile(file, text));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), toWindows1252(text));
    EXPECT_FALSE(QFile::exists(report));

    EXPECT_FALSE(
        writeBoadiceaPedigreeFile(dir.filePath(QStringLiteral("no/such/folder.ped")), text));
}

// ---- Parents' ages ----

struct ParentsCase
{
    const char *name;
    int childAge;
    int motherAge; // 0: no mother
    bool motherAlive;
    int fatherAge; // 0: no father
    bool fatherAlive;
    bool motherDeleted;
    bool childHidden;
    bool passes;
};

void PrintTo(const ParentsCase &c, std::ostream *os)
{
    *os << c.name;
}

const ParentsCase kParentsCases[] = {
    {"youngerLivingMother", 30, 25, true, 0, true, false, false, false},
    {"youngerDeadMother", 30, 25, false, 0, true, false, false, true},
    {"motherOfTheSameAge", 30, 30, true, 0, true, false, false, true},
    {"youngerLivingFather", 30, 60, true, 29, true, false, false, false},
    {"youngerDeadFather", 30, 60, true, 29, false, false, false, true},
    {"parentsOfUnknownAge", 30, -1, true, -1, true, false, false, true},
    {"deletedMotherTakesNoPart", 30, 25, true, 0, true, true, false, true},
    {"hiddenChildTakesNoPart", 30, 25, true, 0, true, false, true, true},
};

class ParentsAges : public BoadiceaFileTest, public ::testing::WithParamInterface<ParentsCase>
{
};

TEST_P(ParentsAges, livingParentsMayNotBeYounger)
{
    const ParentsCase &c = GetParam();
    // Parents of unknown age (-1) exist without an age; a child of one year is younger than
    // any parent.
    const auto parent = [this](eSexes sex, int age, bool alive) {
        if (age == 0)
            return -1;
        const int index = fBench.person(sex, std::max(age, 0));
        if (!alive)
            fBench.symbol(index).setIndState(Deceased);
        return index;
    };
    const int mother = parent(female, c.motherAge, c.motherAlive);
    const int father = parent(male, c.fatherAge, c.fatherAlive);
    if (c.motherDeleted)
        fBench.symbol(mother).setDeleteSymbol(1);
    const int child = fBench.person(female, c.childAge, mother, father);
    fBench.symbol(child).setFirstName(QStringLiteral("Cleo"));
    fBench.symbol(child).setLastName(QStringLiteral("Smith"));
    if (c.childHidden)
        fBench.symbol(child).setVisible(false);
    if (!c.passes)
        scriptedPresenter().answerMessage(mrOk);

    EXPECT_EQ(checkParentsAges(fBench.fPedigree), c.passes);
    if (c.passes) {
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        return;
    }
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &m = scriptedPresenter().messages[0];
    EXPECT_EQ(m.title, QStringLiteral("Boadicea Online"));
    EXPECT_EQ(m.instruction,
              QStringLiteral("Check living parents ages for ") + fBench.symbol(child).generalID());
    EXPECT_EQ(m.content, QStringLiteral("Boadicea will not run"));
    EXPECT_EQ(m.icon, tiError);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         ParentsAges,
                         ::testing::ValuesIn(kParentsCases),
                         [](const ::testing::TestParamInfo<ParentsCase> &info) {
                             return info.param.name;
                         });

// ---- Affected lines ----

TEST_F(BoadiceaFileTest, affectedLinesInDiseaseOrderWithTheDCISSetting)
{
    const int target = fBench.person(female, 40);
    const int aunt = fBench.person(female, 70);
    fBench.symbol(aunt).setFirstName(QStringLiteral("Ada"));
    fBench.symbol(aunt).setLastName(QStringLiteral("Lee"));
    fBench.diagnose(aunt, fDCIS, 38);
    fBench.diagnose(aunt, fPancreas, 66);
    fBench.diagnose(aunt, fBreast, 40, 52);
    fBench.diagnose(aunt, fOvary, 0); // age not known: estimated
    const int gone = fBench.person(male, 60);
    fBench.diagnose(gone, fProstate, 59);
    fBench.symbol(gone).setDeleteSymbol(1);
    fBench.diagnose(target, fBreast, 39);

    const QString ada = fBench.symbol(aunt).generalID();
    const std::pair<eDCISTreatments, const char *> suffixes[] = {
        {dtAdd10, " (DCIS \u2261 breast cancer at age + 10 years)"},
        {dtAsBrCa, " (DCIS \u2261 breast cancer)"},
    };
    for (const auto &[treatment, suffix] : suffixes) {
        fBench.fSettings.setDCISTreatment(treatment);
        std::vector<TAffectedRecs> records;
        EXPECT_EQ(boadiceaAffectedLines(fBench.fPedigree, target, treatment, records),
                  QStringList({ada + " - breast cancer at 40",
                               ada + " - breast cancer at 52",
                               ada + " - ovarian cancer at 65(estimated)",
                               ada + " - pancreatic cancer at 66",
                               ada + " - DCIS at 38" + QString::fromUtf8(suffix)}));
        EXPECT_EQ(records.size(), 3u);
    }
    // Ignored, the DCIS is not an affection at all.
    fBench.fSettings.setDCISTreatment(dtIgnore);
    std::vector<TAffectedRecs> records;
    EXPECT_EQ(boadiceaAffectedLines(fBench.fPedigree, target, dtIgnore, records).size(), 4);
}

// ---- The page's results ----

TEST(BoadiceaResults, theCopiedPageIsRealigned)
{
    const TBoadiceaResults read = realignBoadiceaResults(readFixture("boadicea_results.txt"));
    ASSERT_EQ(read.outcome, TBoadiceaPaste::read);
    // Lines from 0, character positions from 1: line 1 gets five blanks before its first "0",
    // lines 2 and 3 eleven, each then two at the start; lines 5 and 6 go; a line of two blanks
    // becomes line 7; from line 9 on each line gets eight blanks at position 10, seven at 3 and
    // two at 1, up to the first empty line, where the lines end.
    const QStringList expected = {
        QStringLiteral("Genetic status"),
        QStringLiteral("  Carrier probabilities      0.9512 0.0301 0.0187"),
        QStringLiteral("  no pathology            0.9512 0.0301 0.0187"),
        QStringLiteral("  with pathology            0.9611 0.0226 0.0163"),
        QStringLiteral("Cancer risks"),
        QStringLiteral("Age      Breast cancer risk     Ovarian cancer risk"),
        QStringLiteral("         (%)                    (%)"),
        QStringLiteral("  "),
        QStringLiteral("Ages"),
        QStringLiteral("  40        0.62          1.20 0.31"),
        QStringLiteral("  45        1.51          2.90 0.82"),
        QStringLiteral("  50        2.70          4.81 1.40"),
        QStringLiteral("           0.9512         0.0301 0.0187"),
    };
    EXPECT_EQ(read.lines, expected);
    EXPECT_EQ(read.lastRealigned, expected.back());
}

struct PasteCase
{
    const char *name;
    const char *text;
    TBoadiceaPaste outcome;
    std::vector<const char *> lines;
    const char *lastRealigned;
};

void PrintTo(const PasteCase &c, std::ostream *os)
{
    *os << c.name;
}

const PasteCase kPasteCases[] = {
    {"noMarker", "Genetic status\r\n0.1 0.2 0.3\r\n", TBoadiceaPaste::noResults, {}, ""},
    {"empty", "", TBoadiceaPaste::noResults, {}, ""},
    {"markerWithoutTable",
     "BOADICEA Computed results\nError: no pedigree\n",
     TBoadiceaPaste::noGeneticStatus,
     {},
     ""},
    // A short table: the blanks go to the start of a line without "0", nothing else fails,
    // and without table lines the last realigned line is line 3.
    {"shortTable",
     "BOADICEA Computed results\rGenetic status\rx\ry 0.5\rz 0.25\r",
     TBoadiceaPaste::read,
     {"Genetic status", "       x", "  y            0.5", "  z            0.25", "  "},
     "  z            0.25"},
    {"tableEndsAtTheEnd",
     "BOADICEA Computed results\n\nGenetic status\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n123456789ABC",
     TBoadiceaPaste::read,
     {"Genetic status",
      "       1",
      "             2",
      "             3",
      "4",
      "7",
      "8",
      "  ",
      "9",
      "  10               ",
      "  12       3456789        ABC"},
     "  12       3456789        ABC"},
};

class BoadiceaPaste : public ::testing::TestWithParam<PasteCase>
{
};

TEST_P(BoadiceaPaste, readsWhatThereIs)
{
    const PasteCase &c = GetParam();
    const TBoadiceaResults read = realignBoadiceaResults(QString::fromUtf8(c.text));
    EXPECT_EQ(read.outcome, c.outcome);
    QStringList lines;
    for (const char *line : c.lines)
        lines << QString::fromUtf8(line);
    EXPECT_EQ(read.lines, lines);
    EXPECT_EQ(read.lastRealigned, QString::fromUtf8(c.lastRealigned));
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         BoadiceaPaste,
                         ::testing::ValuesIn(kPasteCases),
                         [](const ::testing::TestParamInfo<PasteCase> &info) {
                             return info.param.name;
                         });

} // namespace
