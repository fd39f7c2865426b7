#include "risk/uClausCurves.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kFixtureDat = QStringLiteral(LINEACOR_RISK_TEST_DATA "/ClausMLINK/mlink.dat");

QStringList fixtureDat()
{
    const std::optional<QStringList> lines = readMlinkFile(kFixtureDat);
    EXPECT_TRUE(lines.has_value());
    return lines.value_or(QStringList());
}

const std::array<float, 7> kMidpoints = {25, 35, 45, 55, 65, 75, 85};
// The fixture's classes 1 to 7, carrier column.
const std::array<float, 7> kBreastCarrier = {0.01f, 0.08f, 0.3f, 0.5f, 0.65f, 0.75f, 0.8f};

// The rational scheme in double precision, written out apart from the program's: distances and
// h are whole numbers, d starts 1e-25 above c, a zero denominator falls back to the first value.
double referenceScheme(const std::array<float, 7> &xa, const std::array<float, 7> &ya, double x)
{
    const int n = 7;
    double c[8], d[8];
    int ns = 1;
    long best = -1;
    for (int i = 1; i <= n; ++i) {
        const long dist = std::labs(long(std::trunc(x - xa[i - 1])));
        if (dist == 0)
            return ya[i - 1];
        if (best < 0 || dist < best) {
            best = dist;
            ns = i;
        }
        c[i] = ya[i - 1];
        d[i] = ya[i - 1] + 1e-25;
    }
    double y = ya[ns - 1];
    --ns;
    for (int m = 1; m < n; ++m) {
        for (int i = 1; i <= n - m; ++i) {
            const double w = c[i + 1] - d[i];
            const double h = std::trunc(xa[i + m - 1] - x);
            const double t = (xa[i - 1] - x) * d[i] / h;
            double dd = t - c[i + 1];
            if (dd == 0)
                return ya[0];
            dd = w / dd;
            d[i] = c[i + 1] * dd;
            c[i] = t * dd;
        }
        y += 2 * ns < n - m ? c[ns + 1] : d[ns--];
    }
    return y;
}

TAffectedRec affected(int age1, int age2 = 0, bool estimated = false)
{
    TAffectedRec record;
    record.affected = true;
    record.timesAffected = age2 > 0 ? 2 : 1;
    record.age[1] = age1;
    record.age[2] = age2;
    record.ageEstimated[1] = estimated;
    return record;
}

} // namespace

TEST(ClausCurves, AgeClassBoundsAndMidpoints)
{
    const struct
    {
        int age, expected;
    } cases[] = {{-5, 1},
                 {0, 1},
                 {29, 1},
                 {30, 2},
                 {39, 2},
                 {40, 3},
                 {59, 4},
                 {60, 5},
                 {79, 6},
                 {80, 7},
                 {89, 7},
                 {120, 7}};
    for (const auto &c : cases)
        EXPECT_EQ(ageClass(c.age), c.expected) << c.age;
    EXPECT_EQ(classMidpoint(1), 25);
    EXPECT_EQ(classMidpoint(7), 85);
}

TEST(ClausCurves, LiabilityClassesFollowSexAndDiagnoses)
{
    const TAffectedRec none;
    const struct
    {
        const char *what;
        eSexes sex;
        TAffectedRec breast, ovarian;
        int unaffectedAge;
        int status, liabilityClass;
        QStringList lines;
        int pairFirst, pairSecond; // the combined pair noted, 0 for none
    } cases[] = {
        {"unaffected man", male, none, none, 55, 1, 1, {}, 0, 0},
        {"unaffected woman of 45", female, none, none, 45, 1, 3, {}, 0, 0},
        {"unaffected woman of 85", female, none, none, 85, 1, 7, {}, 0, 0},
        {"woman, breast at 45: 7 + 3",
         female,
         affected(45),
         none,
         0,
         2,
         10,
         {QStringLiteral("Ann - breast cancer at 45")},
         0,
         0},
        {"man, breast at 62: always 8",
         male,
         affected(62),
         none,
         0,
         2,
         8,
         {QStringLiteral("Ann - breast cancer at 62")},
         0,
         0},
        {"woman, ovarian at 52: 14 + 4",
         female,
         none,
         affected(52),
         0,
         2,
         18,
         {QStringLiteral("Ann - ovarian cancer at 52")},
         0,
         0},
        {"breast at 45 and ovarian at 52: combined (18, 10)",
         female,
         affected(45),
         affected(52),
         0,
         2,
         22,
         {QStringLiteral("Ann - breast cancer at 45"),
          QStringLiteral("Ann - ovarian cancer at 52")},
         18,
         10},
        {"breast at 35 and at 62: combined (7 + 2, 7 + 5)",
         female,
         affected(35, 62),
         none,
         0,
         2,
         22,
         {QStringLiteral("Ann - breast cancer at 35 and at 62")},
         9,
         12},
        {"an estimated age",
         female,
         affected(65, 0, true),
         none,
         0,
         2,
         12,
         {QStringLiteral("Ann - breast cancer at 65(estimated)")},
         0,
         0},
    };
    for (const auto &c : cases) {
        TClausCombinedClasses classes;
        const TClausLiability result = clausLiability(
            QStringLiteral("Ann"), c.sex, c.breast, c.ovarian, c.unaffectedAge, classes);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.liabilityClass, c.liabilityClass) << c.what;
        EXPECT_EQ(result.lines, c.lines) << c.what;
        EXPECT_EQ(classes.numExtraClasses, c.pairFirst ? 1 : 0) << c.what;
        EXPECT_EQ(classes.extraClasses[0], c.pairFirst) << c.what;
        EXPECT_EQ(classes.extraClasses[1], c.pairSecond) << c.what;
    }
}

TEST(ClausCurves, AFifthDoublyAffectedWomanKeepsHerOvarianClass)
{
    TClausCombinedClasses classes;
    for (int k = 0; k < 4; ++k) {
        const TClausLiability earlier =
            clausLiability(QStringLiteral("W"), female, affected(45), affected(52), 0, classes);
        EXPECT_EQ(earlier.liabilityClass, 22 + k);
    }
    const TClausLiability fifth =
        clausLiability(QStringLiteral("Eve"), female, affected(45), affected(52), 0, classes);
    EXPECT_EQ(fifth.liabilityClass, 18);
    EXPECT_EQ(fifth.lines, QStringList{QStringLiteral("Eve - breast cancer at 45")});
    EXPECT_EQ(classes.numExtraClasses, 4);
}

TEST(ClausCurves, CombinedClassIsTheScaledProductOfItsTwoLines)
{
    // Classes 18 (0.0004 0.0150 0.0150) and 10 (0.0020 0.0300 0.0300) of the fixture:
    // products 0.0000008, 0.00045, 0.00045; the third is scaled 0.0045, 0.045, 0.45 (three
    // steps of 10), so every value is 1000 times its product: 0.0008, 0.45, 0.45.
    QStringList lines = fixtureDat();
    const QStringList original = lines;
    TClausCombinedClasses classes;
    classes.add(18, 10);
    ASSERT_TRUE(updateLiabilityClasses(lines, classes));
    EXPECT_EQ(lines[5], QStringLiteral("22"));
    EXPECT_EQ(lines[27], QStringLiteral(" 0.0008000 0.4500000 0.4500000"));
    EXPECT_EQ(lines.size(), original.size() + 1);
    EXPECT_EQ(lines.mid(28), original.mid(27));
    EXPECT_EQ(lines.mid(6, 21), original.mid(6, 21));

    // The next calculation removes the combined line first: the same classes give the same
    // file, and none give the original back.
    QStringList again = lines;
    ASSERT_TRUE(updateLiabilityClasses(again, classes));
    EXPECT_EQ(again, lines);
    ASSERT_TRUE(updateLiabilityClasses(again, TClausCombinedClasses()));
    EXPECT_EQ(again[5], QStringLiteral("21"));
    EXPECT_EQ(again.mid(6), original.mid(6));
}

TEST(ClausCurves, ScalingStopsAtZeroAndAfterThirtySteps)
{
    const struct
    {
        const char *what;
        std::array<float, 3> a, b, expected;
    } cases[] = {
        // Third product 0 (class 15's third penetrance is 0): left as it is.
        {"zero", {0.0f, 0.001f, 0.0f}, {0.002f, 0.03f, 0.03f}, {0.0f, 0.00003f, 0.0f}},
        // 0.5 x 0.5 = 0.25 is above the threshold already.
        {"large", {0.1f, 0.5f, 0.5f}, {0.1f, 0.5f, 0.5f}, {0.01f, 0.25f, 0.25f}},
        // 1e-20 x 1e-20 = 1e-40 needs 39 steps: thirty of them give 1e-10.
        {"tiny", {1.0f, 1.0f, 1e-20f}, {1.0f, 1.0f, 1e-20f}, {1e30f, 1e30f, 1e-10f}},
    };
    for (const auto &c : cases) {
        const std::array<float, 3> p = combinedPenetrances(c.a, c.b);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k] / (c.expected[k] == 0 ? 1 : c.expected[k]),
                        c.expected[k] == 0 ? 0.0f : 1.0f,
                        1e-4)
                << c.what << " value " << k;
    }
}

TEST(ClausCurves, ADamagedParameterFileIsLeftAlone)
{
    const QStringList good = fixtureDat();
    const auto damaged = [&good](int line, const QString &text) {
        QStringList lines = good;
        lines[line] = text;
        return lines;
    };
    const struct
    {
        const char *what;
        QStringList lines;
    } cases[] = {
        {"classes not a number", damaged(5, QStringLiteral("twenty-one"))},
        {"fewer than 21 classes", damaged(5, QStringLiteral("20"))},
        {"a penetrance not a number", damaged(15, QStringLiteral("0.0010 x,015 0.0150"))},
        {"a class line with two numbers", damaged(20, QStringLiteral("0.0010 0.0150"))},
        {"class lines missing", good.mid(0, 20)},
    };
    for (const auto &c : cases) {
        QStringList lines = c.lines;
        TClausCombinedClasses classes;
        classes.add(18, 10);
        EXPECT_FALSE(updateLiabilityClasses(lines, classes)) << c.what;
        EXPECT_TRUE(lines == c.lines) << c.what;
    }
}

TEST(ClausCurves, InterpolationAtMidpointsAndBetweenThem)
{
    // At a midpoint the class value itself.
    EXPECT_EQ(interpolateRisk(kMidpoints, kBreastCarrier, 45), 0.3f);
    EXPECT_EQ(interpolateRisk(kMidpoints, kBreastCarrier, 85), 0.8f);
    // Between midpoints (inside their bracket), and beyond 85 where no bracket applies: the
    // scheme in double precision, within Single's tolerance.
    for (const float x : {40.0f, 50.0f, 52.0f, 60.0f, 67.0f, 80.0f, 81.0f, 90.0f}) {
        const double expected = referenceScheme(kMidpoints, kBreastCarrier, x);
        EXPECT_NEAR(interpolateRisk(kMidpoints, kBreastCarrier, x), expected, 1e-5 * expected) << x;
    }
    // The ovarian carrier column, never outside its brackets.
    std::array<float, 7> ovarian{};
    for (std::size_t k = 0; k < 7; ++k)
        ovarian[k] = ovarianRiskTable[k][1];
    for (const float x : {30.0f, 58.0f, 77.0f}) {
        const double expected = referenceScheme(kMidpoints, ovarian, x);
        EXPECT_NEAR(interpolateRisk(kMidpoints, ovarian, x), expected, 1e-5 * expected) << x;
    }
}

TEST(ClausCurves, InterpolationFallsBackToTheStraightLineOutsideTheBracket)
{
    // At 20 the scheme gives 0.18 (double reference), above the class-1 value 0.01: the straight
    // line from (0, 0) to (25, 0.01) gives 20 x 0.01 / 25 = 0.008.
    ASSERT_GT(referenceScheme(kMidpoints, kBreastCarrier, 20), 0.01);
    EXPECT_NEAR(interpolateRisk(kMidpoints, kBreastCarrier, 20), 0.008f, 1e-7);
    // At 30 it gives 0.0038, below the bracket 0.01 .. 0.08: 0.01 + 5 x 0.07 / 10 = 0.045.
    ASSERT_LT(referenceScheme(kMidpoints, kBreastCarrier, 30), 0.01);
    EXPECT_NEAR(interpolateRisk(kMidpoints, kBreastCarrier, 30), 0.045f, 1e-7);
}

TEST(ClausCurves, APoleOfTheSchemeStillGivesAValueInsideTheBracket)
{
    // At 70 the carrier curve's scheme, worked in Single, meets a denominator of exactly 0 (the
    // double reference runs past it to 0.706). The first value 0.01 it then gives lies below the
    // bracket 0.65 .. 0.75, so the straight line gives 0.65 + 5 x 0.10 / 10 = 0.70, not a
    // cumulative risk below the one at 60.
    EXPECT_NEAR(referenceScheme(kMidpoints, kBreastCarrier, 70), 0.706, 1e-3);
    EXPECT_NEAR(interpolateRisk(kMidpoints, kBreastCarrier, 70), 0.70f, 1e-6);
}

TEST(ClausCurves, CarrierFromTheHomozygoteLineAndTheNext)
{
    const QStringList output = {QStringLiteral("Mlink output"),
                                QStringLiteral("Genotype probabilities"),
                                QStringLiteral("  HOMOZYGOTE   0.0125"),
                                QStringLiteral("  Heterozygote 0.3375"),
                                QStringLiteral("  Homozygote   0.9")};
    const std::optional<TClausCarrier> carrier = readCarrier(output);
    ASSERT_TRUE(carrier.has_value());
    EXPECT_FLOAT_EQ(carrier->homozygote, 0.0125f);
    EXPECT_FLOAT_EQ(carrier->heterozygote, 0.3375f);
    EXPECT_FLOAT_EQ(carrier->carrier(), 0.35f);
    // The word must stand alone: "homozygotes" does not count.
    EXPECT_FALSE(readCarrier({QStringLiteral("Homozygotes 0.5"), QStringLiteral("x 0.1")}));
    EXPECT_FALSE(readCarrier({}));

    // What is no probability gives no carrier, and says so.
    for (const auto &[homozygote, heterozygote] : {std::pair{"nan", "0.1"},
                                                   std::pair{"0.1", "inf"},
                                                   std::pair{"1e999", "0.1"},
                                                   std::pair{"-0.01", "0.3"},
                                                   std::pair{"0.6", "0.7"},
                                                   std::pair{"0.1", "-"}}) {
        bool refused = false;
        EXPECT_FALSE(
            readCarrier({QStringLiteral("Homozygote ") + QLatin1StringView(homozygote),
                         QStringLiteral("Heterozygote ") + QLatin1StringView(heterozygote)},
                        &refused))
            << homozygote << " " << heterozygote;
        EXPECT_TRUE(refused) << homozygote << " " << heterozygote;
    }
    bool refused = true;
    EXPECT_TRUE(
        readCarrier({QStringLiteral("Homozygote 0"), QStringLiteral("Heterozygote 1")}, &refused));
    EXPECT_FALSE(refused);
}

TEST(ClausCurves, ConsultandRisksWorkedByHand)
{
    // A consultand of 45 (a midpoint) has the rows 55, 65, 75 and 85, all midpoints, so every
    // curve value is a table value. Carrier probability 0.4.
    // Breast, from the fixture's classes 3 (45: 0.015 / 0.3) to 4..7:
    //   55: (0.5 - 0.3) x 0.4 + (0.03 - 0.015) x 0.6  = 0.08 + 0.009   = 0.089, population 0.015
    //   65: (0.65 - 0.3) x 0.4 + (0.05 - 0.015) x 0.6 = 0.14 + 0.021   = 0.161, population 0.035
    //   75: (0.75 - 0.3) x 0.4 + (0.07 - 0.015) x 0.6 = 0.18 + 0.033   = 0.213, population 0.055
    //   85: (0.8 - 0.3) x 0.4 + (0.09 - 0.015) x 0.6  = 0.2 + 0.045    = 0.245, population 0.075
    // Ovarian, from the table's 45 (0.00166 / 0.07945):
    //   55: 0.0684 x 0.4 + 0.002699 x 0.6  = 0.02736 + 0.0016194  = 0.0289794, population 0.002699
    //   65: 0.11835 x 0.4 + 0.006583 x 0.6 = 0.04734 + 0.0039498  = 0.0512898, population 0.006583
    //   75: 0.1458 x 0.4 + 0.009685 x 0.6  = 0.05832 + 0.005811   = 0.064131,  population 0.009685
    //   85: 0.15975 x 0.4 + 0.012788 x 0.6 = 0.0639 + 0.0076728   = 0.0715728, population 0.012788
    const auto breast = populationBreast(fixtureDat());
    ASSERT_TRUE(breast.has_value());
    const TClausRiskTable table = consultandRisks(45, 0.4f, *breast);
    const std::vector<int> ends = {55, 65, 75, 85};
    EXPECT_EQ(table.endAges, ends);
    const std::array<float, 4> expected[] = {{0.089f, 0.015f, 0.0289794f, 0.002699f},
                                             {0.161f, 0.035f, 0.0512898f, 0.006583f},
                                             {0.213f, 0.055f, 0.064131f, 0.009685f},
                                             {0.245f, 0.075f, 0.0715728f, 0.012788f}};
    ASSERT_EQ(table.risks.size(), 4U);
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(table.risks[k][c], expected[k][c], 1e-6) << ends[k] << " column " << c;
    }
    EXPECT_EQ(table.lines.first(), QStringLiteral("  55      0.089( 0.015)     0.029( 0.003)"));
    EXPECT_EQ(table.lines.last(), QStringLiteral("  85      0.245( 0.075)     0.072( 0.013)"));
}

TEST(ClausCurves, RowsOfTheRiskTableByAge)
{
    const auto breast = populationBreast(fixtureDat());
    ASSERT_TRUE(breast.has_value());
    const struct
    {
        int age;
        std::vector<int> ends;
    } cases[] = {{40, {50, 60, 70, 85}}, {60, {70, 80, 85}}, {78, {85}}, {95, {}}};
    for (const auto &c : cases)
        EXPECT_EQ(consultandRisks(c.age, 0.1f, *breast).endAges, c.ends) << c.age;
}

TEST(ClausCurves, FilesAreWindows1252WithCrLf)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("mlink.lop"));
    ASSERT_TRUE(writeMlinkFile(name, {QStringLiteral("FMüll 3"), QStringLiteral("FMüll 7")}));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("FM\xfcll 3\r\nFM\xfcll 7\r\n"));
    EXPECT_EQ(readMlinkFile(name),
              (QStringList{QStringLiteral("FMüll 3"), QStringLiteral("FMüll 7")}));
    // Output in UTF-8 with LF ends reads the same.
    QFile utf8(folder.filePath(QStringLiteral("outfile.dat")));
    ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
    utf8.write("FM\xc3\xbcll 3\nFM\xc3\xbcll 7\n");
    utf8.close();
    EXPECT_EQ(readMlinkFile(utf8.fileName()),
              (QStringList{QStringLiteral("FMüll 3"), QStringLiteral("FMüll 7")}));
    EXPECT_FALSE(readMlinkFile(folder.filePath(QStringLiteral("none.dat"))).has_value());
}
