#include "foundation/uAnsi.h"
#include "foundation/uOutsideRun.h"
#include "risk/uBrCaProFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kR = QStringLiteral("/usr/bin/R");
const QString kStandIn = QStringLiteral(LINEACOR_RISK_TEST_DATA "/BayesMendel");

TBrCaProFamilyOutputRec familyRow(std::initializer_list<std::pair<int, int>> values)
{
    TBrCaProFamilyOutputRec row{};
    for (const auto &[column, value] : values)
        row[column] = value;
    return row;
}

// A father (BRCA2 positive), a mother with breast cancer at 45 (ER positive, CK14 negative,
// oophorectomy at 40) and their daughter, the proband, with breast cancers at 52 and 45 and
// ovarian cancer at 50 (BRCA1 negative).
std::vector<TBrCaProFamilyOutputRec> smallFamily()
{
    return {
        familyRow({{bcID, 1},
                   {bcRelation, 2},
                   {bcGender, 1},
                   {bcFirstAge, 60},
                   {bcSecondAge, 60},
                   {bcGene2, 1},
                   {bcSymbol, 0}}),
        familyRow({{bcID, 2},
                   {bcRelation, 2},
                   {bcFirstCount, 1},
                   {bcFirstAge, 45},
                   {bcSecondAge, 45},
                   {bcER, 2},
                   {bcCK14, 1},
                   {bcOophorectomy, 1},
                   {bcOophorectomyAge, 40},
                   {bcSymbol, 1}}),
        familyRow({{bcID, 3},
                   {bcRelation, 1},
                   {bcFather, 1},
                   {bcMother, 2},
                   {bcFirstCount, 2},
                   {bcSecondFlag, 1},
                   {bcFirstAge, 52},
                   {bcSecondAge, 50},
                   {bcFirstSecondAge, 45},
                   {bcGene1, 2},
                   {bcSymbol, 2}}),
    };
}

TBayesMendelVersion version(const char *text)
{
    TBayesMendelVersion v;
    parsePackageVersion(QString::fromLatin1(text), v);
    return v;
}

struct DataCase
{
    const char *name;
    cancerTypes model;
    int theVersion;
    bool ashkenazim;
    const char *header;
    const char *probandRow; // the third row as written
};

const DataCase kDataCases[] = {
    {"brcapro208",
     brca,
     200008,
     false,
     "ID Relation Gender FatherID MotherID AffectedBreast AffectedOvary AgeBreast AgeOvary "
     "AgeBreastContralateral Twins ethnic",
     "3   1   0   1   2   2   1   45  50  52  0    nonAJ"},
    {"brcapro208Ashkenazi",
     brca,
     200008,
     true,
     "ID Relation Gender FatherID MotherID AffectedBreast AffectedOvary AgeBreast AgeOvary "
     "AgeBreastContralateral Twins ethnic",
     "3   1   0   1   2   2   1   45  50  52  0    AJ"},
    {"brcapro206",
     brca,
     200006,
     false,
     "ID Relation Gender FatherID MotherID AffectedBreast AffectedOvary AgeBreast AgeOvary "
     "AgeBreastContralateral Twins",
     "3   1   0   1   2   2   1   45  50  52  0   "},
    {"brcapro204",
     brca,
     200004,
     true,
     "ID Relation Gender FatherID MotherID AffectedBreast AffectedOvary AgeBreast AgeOvary "
     "AgeBreastContralateral",
     "3   1   0   1   2   2   1   45  50  52  "},
    {"mmrpro",
     crc,
     200008,
     false,
     "ID Relation Gender FatherID MotherID AffectedColon AffectedEndometrium AgeColon "
     "AgeEndometrium",
     "3   1   0   1   2   1   1   52  50  "},
    {"pancpro",
     panc,
     200008,
     false,
     "ID Relation Gender FatherID MotherID AffectedPancreas AgePancreas",
     "3   1   0   1   2   1   52  "},
    {"melapro",
     mela,
     200008,
     false,
     "ID Gender FatherID MotherID AffectedSkin AgeSkin",
     "3   0   1   2   1   52  "},
};

class BrCaProDataFile : public ::testing::TestWithParam<DataCase>
{
};

// Per model and package version: the header, the columns written, the breast ages in order, the
// counts capped and the ethnicity of the chosen item.
TEST_P(BrCaProDataFile, writesTheModelsColumns)
{
    const DataCase &c = GetParam();
    const QStringList lines = brcaproDataLines(c.model, c.theVersion, c.ashkenazim, smallFamily());
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QString::fromLatin1(c.header));
    EXPECT_EQ(lines[3], QString::fromLatin1(c.probandRow));
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         BrCaProDataFile,
                         ::testing::ValuesIn(kDataCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Values of four digits stay apart from the next value, so R reads every column of a family of
// more than 999 rows; below 1000 the layout is four characters a value.
TEST(BrCaProDataFile, fourDigitValuesStayApart)
{
    std::vector<TBrCaProFamilyOutputRec> rows;
    for (int id = 1; id <= 1001; ++id)
        rows.push_back(familyRow({{bcID, id},
                                  {bcRelation, 8},
                                  {bcFather, id > 1 ? id - 1 : 0},
                                  {bcFirstAge, 30},
                                  {bcSecondAge, 30}}));
    const QStringList lines = brcaproDataLines(brca, 200008, false, rows);
    EXPECT_EQ(lines[999], QStringLiteral("999 8   0   998 0   0   0   30  30  0   0    nonAJ"));
    EXPECT_EQ(lines[1001], QStringLiteral("1001 8   0   1000 0   0   0   30  30  0   0    nonAJ"));
}

TEST(BrCaProScript, brcaproLinesSetTheFrameAfterItIsMade)
{
    const QStringList expected = {
        QStringLiteral("library(BayesMendel)"),
        QStringLiteral("infam <- read.table(\"brcapro.dat\", header=TRUE)"),
        QStringLiteral(
            "data(BRCApenet.metaDSL.2008, death.othercauses, compriskSurv, CBRCApenet.2012)"),
        QStringLiteral("BRCA1 <- BRCA2 <- TestOrder <- rep(0,nrow(infam))"),
        QStringLiteral("BRCA2[1] <- 1"),
        QStringLiteral("TestOrder[1] <- 1"),
        QStringLiteral("BRCA1[3] <- 2"),
        QStringLiteral("TestOrder[3] <- 2"),
        QStringLiteral("germline.testing <- data.frame(BRCA1,BRCA2,TestOrder)"),
        QStringLiteral("marker.testing <- data.frame(matrix(rep(0,nrow(infam)*5), ncol=5))"),
        QStringLiteral("colnames(marker.testing) <- c(\"ER\",\"CK14\",\"CK5.6\",\"PR\",\"HER2\")"),
        QStringLiteral("marker.testing[2, \"ER\"] <- 1"),
        QStringLiteral("marker.testing[2, \"CK14\"] <- 2"),
        QStringLiteral("Oophorectomy <- c(rep(0,(nrow(infam))))"),
        QStringLiteral("AgeOophorectomy <- c(rep(1,(nrow(infam))))"),
        QStringLiteral("oophorectomy <- data.frame(Oophorectomy,AgeOophorectomy)"),
        QStringLiteral("Oophorectomy[2] <- 1"),
        QStringLiteral("AgeOophorectomy[2] <- 40"),
        QStringLiteral("oophorectomy[2, \"Oophorectomy\"] <- 1"),
        QStringLiteral("oophorectomy[2, \"AgeOophorectomy\"] <- 40"),
        QStringLiteral("brcapro(family=infam, marker.testing=marker.testing, 3, germline.testing = "
                       "germline.testing, oophorectomy=oophorectomy)"),
    };
    EXPECT_EQ(brcaproScriptLines(brca, version("2.0-8"), true, smallFamily(), 3), expected);
}

// The data sets named and the call, by package version and item.
TEST(BrCaProScript, brcaproDataAndCallFollowTheVersion)
{
    const struct
    {
        const char *version;
        bool ashkenazim;
        const char *data;
        const char *callEnd;
    } cases[] = {
        {"2.1-0",
         false,
         "CBRCApenet.2012)",
         ", 3, germline.testing = germline.testing, oophorectomy=oophorectomy)"},
        {"2.0-6",
         true,
         "CBRCApenet.metaDSL.2009)",
         ", 3, germline.testing = germline.testing, oophorectomy=oophorectomy, allef.type=\"AJ\")"},
        {"2.0-3",
         false,
         "CBRCApenet.metaDSL.2009)",
         ", counselee.id=3, germline.testing = germline.testing, oophorectomy=oophorectomy, "
         "allef.type=\"nonAJ\")"},
        {"2.0-2", false, "compriskSurv)", "allef.type=\"nonAJ\")"},
    };
    for (const auto &c : cases) {
        const QStringList lines =
            brcaproScriptLines(brca, version(c.version), c.ashkenazim, smallFamily(), 3);
        EXPECT_TRUE(lines[2].endsWith(QString::fromLatin1(c.data)))
            << c.version << ": " << lines[2].toStdString();
        EXPECT_TRUE(lines.last().endsWith(QString::fromLatin1(c.callEnd)))
            << c.version << ": " << lines.last().toStdString();
    }
}

TEST(BrCaProScript, otherModelsLines)
{
    std::vector<TBrCaProFamilyOutputRec> rows = smallFamily();
    rows[1][bcGene3] = 1;
    rows[2][bcER] = 1;   // MSI high
    rows[2][bcCK14] = 2; // distal
    EXPECT_EQ(brcaproScriptLines(crc, version("2.0-8"), false, rows, 3).mid(2),
              QStringList({
                  QStringLiteral("MLH1 <- MSH2 <- MSH6 <- TestOrder <- rep(0, nrow(infam))"),
                  QStringLiteral("MSH2[1] <- 1"),
                  QStringLiteral("MSH6[2] <- 1"),
                  QStringLiteral("MLH1[3] <- 2"),
                  QStringLiteral("MSI <- location <- rep(0, nrow(infam))"),
                  QStringLiteral("marker.testing <- data.frame(MSI, location)"),
                  QStringLiteral("marker.testing[2, \"MSI\"] <- 2"),
                  QStringLiteral("marker.testing[2, \"location\"] <- 1"),
                  QStringLiteral("marker.testing[3, \"MSI\"] <- 1"),
                  QStringLiteral("marker.testing[3, \"location\"] <- 2"),
                  QStringLiteral("germline.testing <- data.frame(MLH1, MSH2, MSH6, TestOrder)"),
                  QStringLiteral("data(MMRpenet.2008, death.othercauses)"),
                  QStringLiteral(
                      "MMRpro(family=infam, germline.testing=germline.testing, counselee.id=3, "
                      "marker.testing=marker.testing)"),
              }));
    EXPECT_EQ(brcaproScriptLines(panc, version("2.0-8"), false, rows, 3).mid(2),
              QStringList({QStringLiteral("data(pancpenet.2008, death.othercauses)"),
                           QStringLiteral("pancpro(family=infam, counselee.id=3)")}));
    EXPECT_EQ(brcaproScriptLines(mela, version("2.0-8"), false, rows, 3).mid(2),
              QStringList({
                  QStringLiteral("P16 <- TestOrder <- rep(0, nrow(infam))"),
                  QStringLiteral("P16[3] <- 2"),
                  QStringLiteral("TestOrder[3] <- 1"),
                  QStringLiteral("germline.testing <- data.frame(P16, TestOrder)"),
                  QStringLiteral("data(melapenet.HBI.2009, death.othercauses)"),
                  QStringLiteral(
                      "melapro(family=infam, counselee.id=3, germline.testing=germline.testing, "
                      "print=TRUE)"),
              }));
}

TEST(BayesMendelVersion, readsTheVersionFieldWhereverItStands)
{
    QTemporaryDir folder;
    const struct
    {
        const char *name;
        const char *text; // nullptr: no file
        int number;
        const char *versionStr;
    } cases[] = {
        {"secondLine", "Package: BayesMendel\nVersion: 2.0-8\nTitle: x\n", 200008, "2.0-8"},
        {"later",
         "Package: BayesMendel\nTitle: Models\nDepends: methods\nVersion: 2.1-10\n",
         200110,
         "2.1-10"},
        {"crlf", "Package: BayesMendel\r\nVersion: 2.0-4\r\n", 200004, "2.0-4"},
        {"noField", "Package: BayesMendel\nTitle: Version: 9.9-9\n", 0, ""},
        {"badRelease", "Version: 2.1-x\n", 200100, "2.1-x"},
        {"noFile", nullptr, 0, ""},
    };
    for (const auto &c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        if (c.text) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text);
        }
        const TBayesMendelVersion v = readPackageVersion(path);
        EXPECT_EQ(v.number(), c.number) << c.name;
        EXPECT_EQ(v.versionStr, QString::fromLatin1(c.versionStr)) << c.name;
    }
}

TEST(BrCaProFiles, writtenInWindows1252WithCrLfAndReadBackEitherWay)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("brcapro.batch"));
    ASSERT_TRUE(writeWindowsLines(path, {QStringLiteral("Zoë"), QStringLiteral("x")}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Zo\xEB\r\nx\r\n"));
    file.close();
    QStringList lines;
    ASSERT_TRUE(readTranscriptLines(path, lines));
    EXPECT_EQ(lines, QStringList({QStringLiteral("Zoë"), QStringLiteral("x")}));

    QFile utf8(folder.filePath(QStringLiteral("brcapro.batch.ROut")));
    ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
    utf8.write("Zo\xC3\xAB\n\ny\n");
    utf8.close();
    ASSERT_TRUE(readTranscriptLines(utf8.fileName(), lines));
    EXPECT_EQ(lines, QStringList({QStringLiteral("Zoë"), QString(), QStringLiteral("y")}));
    EXPECT_FALSE(readTranscriptLines(folder.filePath(QStringLiteral("none")), lines));

    QString error;
    EXPECT_FALSE(writeWindowsLines(
        folder.filePath(QStringLiteral("no/such/folder/brcapro.dat")), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(BrCaProFiles, recordScriptQuotesEveryPath)
{
    EXPECT_EQ(rRecordLines(QStringLiteral("/usr/bin/R"), QStringLiteral("/home/o'neil/data")),
              QStringList(
                  {QStringLiteral("#!/bin/sh"),
                   QStringLiteral("cd '/home/o'\\''neil/data/' && '/usr/bin/R' CMD BATCH --vanilla "
                                  "'/home/o'\\''neil/data/brcapro.batch' "
                                  "'/home/o'\\''neil/data/brcapro.batch.ROut' "
                                  ">'/home/o'\\''neil/data/outfil.out'")}));
}

// R's transcript of a BRCAPRO run of the stand-in package, as R 4 writes it.
QStringList brcaproTranscript()
{
    return {
        QString(),
        QStringLiteral("R version 4.2.2 Patched (2022-11-10 r83330) -- \"Innocent and Trusting\""),
        QStringLiteral("Copyright (C) 2022 The R Foundation for Statistical Computing"),
        QStringLiteral("Platform: x86_64-pc-linux-gnu (64-bit)"),
        QString(),
        QStringLiteral("R is free software and comes with ABSOLUTELY NO WARRANTY."),
        QStringLiteral("You are welcome to redistribute it under certain conditions."),
        QStringLiteral("Type 'q()' to quit R."),
        QString(),
        QStringLiteral("> library(BayesMendel)"),
        QStringLiteral("> brcapro(family=infam, marker.testing=marker.testing, 3)"),
        QStringLiteral("An object of class \"BayesMendel\""),
        QStringLiteral("Slot \"probs\":"),
        QStringLiteral("  Prob.BRCA1 Prob.BRCA2 Prob.BRCA1.BRCA2"),
        QStringLiteral("1     0.0123     0.0456           0.0012"),
        QString(),
        QStringLiteral("Slot \"predictions\":"),
        QStringLiteral("  age risk"),
        QStringLiteral("1  50 0.01"),
        QString(),
        QStringLiteral("Slot \"counselee.id\":"),
        QStringLiteral("[1] 3"),
        QString(),
        QStringLiteral("> "),
        QStringLiteral("> proc.time()"),
        QStringLiteral("   user  system elapsed "),
        QStringLiteral("  0.150   0.020   0.166 "),
    };
}

TBrCaProReportHead reportHead(QStringList affected, QStringList results)
{
    TBrCaProReportHead head;
    head.model = brca;
    head.versionStr = QStringLiteral("2.0-8");
    head.parameterLine = QStringLiteral("Parameter values for Northern Europeans");
    head.pedigreeNumber = QStringLiteral("1234");
    head.firstName = QStringLiteral("Ann");
    head.lastName = QStringLiteral("Lee");
    head.symbolIndex = 2;
    head.analysisAge = QStringLiteral("45");
    head.affected = std::move(affected);
    head.results = std::move(results);
    return head;
}

const QStringList kHeadLines = {
    QStringLiteral("Parameter values for Northern Europeans"),
    QString(),
    QStringLiteral("Family number 1234"),
    QString(),
    QStringLiteral("  Calculations for Ann Lee [2]"),
    QStringLiteral("                    at age 45"),
    QString(),
    QStringLiteral("Affected individuals :-"),
};

TEST(BrCaProTranscript, keepsRsFirstLinesAndTheProbabilitiesUnderTheCalculationsLines)
{
    QStringList lines = brcaproTranscript();
    QString error;
    ASSERT_TRUE(tidyBrCaProTranscript(lines,
                                      reportHead({QStringLiteral("I-2 - breast cancer at 45")},
                                                 {QStringLiteral("II-1 -ve for BrCa1 mutation")}),
                                      &error))
        << error.toStdString();
    QStringList expected = {
        QStringLiteral("     BrCaPro Calculations using the R BayesMendel Package (2.0-8)"),
        QStringLiteral("   "),
        QStringLiteral("   "),
    };
    expected << kHeadLines
             << QStringList({
                    QStringLiteral("      I-2 - breast cancer at 45"),
                    QString(),
                    QString(),
                    QStringLiteral(" Results of genetic tests:"),
                    QStringLiteral("      II-1 -ve for BrCa1 mutation"),
                    QString(),
                    QStringLiteral(
                        "R version 4.2.2 Patched (2022-11-10 r83330) -- \"Innocent and Trusting\""),
                    QStringLiteral("Copyright (C) 2022 The R Foundation for Statistical Computing"),
                    QStringLiteral("Platform: x86_64-pc-linux-gnu (64-bit)"),
                    QString(),
                    QStringLiteral("R is free software and comes with ABSOLUTELY NO WARRANTY."),
                    QString(),
                    QStringLiteral("  Prob.BRCA1 Prob.BRCA2 Prob.BRCA1.BRCA2"),
                    QStringLiteral("1     0.0123     0.0456           0.0012"),
                    QString(),
                    QStringLiteral("  age risk"),
                    QStringLiteral("1  50 0.01"),
                    QString(),
                    QStringLiteral("> proc.time()"),
                    QStringLiteral("   user  system elapsed "),
                    QStringLiteral("  0.150   0.020   0.166 "),
                });
    EXPECT_EQ(lines, expected);
}

// Transcripts as R may leave them: stopped by an error (no probabilities: R's lines stay and the
// calculation's lines go in at the fourth line), no counselee block, too short to hold the lines.
TEST(BrCaProTranscript, transcriptsWithoutTheBlocksTheTidyingNeeds)
{
    QStringList stopped = {
        QString(),
        QStringLiteral("R version 4.2.2"),
        QStringLiteral("> brcapro(family=infam, 3)"),
        QStringLiteral(
            "Error in checkFamily(family, counselee.id): the counselee's relation is not 1"),
        QStringLiteral("Execution halted")};
    QString error;
    ASSERT_TRUE(tidyBrCaProTranscript(stopped, reportHead({}, {}), &error));
    QStringList expected = {
        QString(), QStringLiteral("R version 4.2.2"), QStringLiteral("> brcapro(family=infam, 3)")};
    expected << kHeadLines << QStringLiteral("      None") << QString()
             << QStringLiteral(
                    "Error in checkFamily(family, counselee.id): the counselee's relation is not 1")
             << QStringLiteral("Execution halted");
    EXPECT_EQ(stopped, expected);

    QStringList noCounselee = brcaproTranscript().mid(0, 19);
    EXPECT_FALSE(tidyBrCaProTranscript(noCounselee, reportHead({}, {}), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Slot \"counselee.id\":"))) << error.toStdString();

    QStringList tooShort = {QStringLiteral("> q()")};
    EXPECT_FALSE(tidyBrCaProTranscript(tooShort, reportHead({}, {}), &error));
}

// The stand-in package, installed on first use once for this test program into a library of its
// own (the other tests of the program do not wait for R).
struct StandInLibrary
{
    QTemporaryDir folder;
    bool installed = false;
    QString error;

    StandInLibrary()
    {
        TBayesMendelPackage package;
        package.rProgram = kR;
        package.privateLibrary = library();
        package.shippedFolder = kStandIn + QLatin1Char('/');
        installed = installBayesMendel(package, error);
    }
    QString library() const { return folder.path() + QStringLiteral("/library/"); }

    static const StandInLibrary &instance()
    {
        static const StandInLibrary library;
        return library;
    }
};

// Runs the script of a model on the family with R and the stand-in package; the transcript.
QStringList runModel(cancerTypes model,
                     const std::vector<TBrCaProFamilyOutputRec> &rows,
                     int counselee,
                     const char *packageVersion = "2.0-8")
{
    QTemporaryDir folder;
    const QString dataFolder = folder.path() + QLatin1Char('/');
    EXPECT_TRUE(
        writeWindowsLines(dataFolder + QStringLiteral("brcapro.dat"),
                          brcaproDataLines(model, version(packageVersion).number(), false, rows)));
    EXPECT_TRUE(writeWindowsLines(
        dataFolder + QStringLiteral("brcapro.batch"),
        brcaproScriptLines(model, version(packageVersion), false, rows, counselee)));
    TOutsideRunRequest request;
    request.program = kR;
    request.arguments = rBatchArguments();
    request.workingFolder = dataFolder;
    request.extraEnvironment = rEnvironment(StandInLibrary::instance().library());
    request.outputFile = dataFolder + QStringLiteral("outfil.out");
    request.timeLimitSeconds = 60;
    runOutside(request);
    QStringList lines;
    readTranscriptLines(dataFolder + QStringLiteral("brcapro.batch.ROut"), lines);
    return lines;
}

// Each model's script runs through R against the package's checks of the family, the counselee
// and the tables' rows, and the tidied transcript holds the probabilities.
TEST(BrCaProWithR, everyModelsScriptRunsAndNamesTheCounselee)
{
    ASSERT_TRUE(StandInLibrary::instance().installed)
        << StandInLibrary::instance().error.toStdString();
    for (const cancerTypes model : {brca, crc, panc, mela}) {
        QStringList lines = runModel(model, smallFamily(), 3);
        const QString text = lines.join(QLatin1Char('\n'));
        EXPECT_FALSE(text.contains(QStringLiteral("Error"))) << model << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Slot \"counselee.id\":\n[1] 3")))
            << model << text.toStdString();
        TBrCaProReportHead head = reportHead({}, {});
        head.model = model;
        QString error;
        ASSERT_TRUE(tidyBrCaProTranscript(lines, head, &error)) << error.toStdString();
        EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("0.0123"))) << model;
        EXPECT_FALSE(lines.contains(QStringLiteral("Slot \"counselee.id\":")));
    }
    // The older layouts run too.
    for (const char *packageVersion : {"2.0-6", "2.0-4"}) {
        const QString text =
            runModel(brca, smallFamily(), 3, packageVersion).join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("Slot \"probs\":")))
            << packageVersion << text.toStdString();
    }
}

// A counselee that is not the proband's row, or a family of more than 999 rows whose values would
// run together, is refused by the package's checks: the script must name the right row.
TEST(BrCaProWithR, packageChecksCatchWrongRows)
{
    ASSERT_TRUE(StandInLibrary::instance().installed)
        << StandInLibrary::instance().error.toStdString();
    const QString wrong = runModel(brca, smallFamily(), 2).join(QLatin1Char('\n'));
    EXPECT_TRUE(wrong.contains(QStringLiteral("the counselee's relation is not 1")))
        << wrong.toStdString();
    EXPECT_FALSE(wrong.contains(QStringLiteral("Slot \"probs\":")));

    std::vector<TBrCaProFamilyOutputRec> rows;
    for (int id = 1; id <= 1002; ++id)
        rows.push_back(familyRow({{bcID, id},
                                  {bcRelation, id == 1002 ? 1 : 8},
                                  {bcMother, id > 1 ? id - 1 : 0},
                                  {bcFirstAge, 30},
                                  {bcSecondAge, 30}}));
    const QString large = runModel(brca, rows, 1002).join(QLatin1Char('\n'));
    EXPECT_TRUE(large.contains(QStringLiteral("Slot \"counselee.id\":\n[1] 1002")))
        << large.right(2000).toStdString();
}

// A shipped copy of the stand-in package at a version of the test's.
QString shippedCopy(const QTemporaryDir &folder, const char *packageVersion, bool broken = false)
{
    const QString target =
        folder.filePath(QStringLiteral("shipped-%1/").arg(QString::fromLatin1(packageVersion)));
    QDir().mkpath(target + QStringLiteral("R"));
    QDir().mkpath(target + QStringLiteral("data"));
    for (const char *name : {"NAMESPACE", "R/models.R", "data/death.othercauses.R"})
        QFile::copy(kStandIn + QLatin1Char('/') + QLatin1String(name),
                    target + QLatin1String(name));
    QFile source(kStandIn + QStringLiteral("/DESCRIPTION"));
    source.open(QIODevice::ReadOnly);
    QString description = QString::fromUtf8(source.readAll());
    description.replace(QStringLiteral("Version: 2.0-8"),
                        QStringLiteral("Version: ") + QLatin1String(packageVersion));
    QFile written(target + QStringLiteral("DESCRIPTION"));
    written.open(QIODevice::WriteOnly);
    written.write(description.toUtf8());
    if (broken) {
        QFile code(target + QStringLiteral("R/broken.R"));
        code.open(QIODevice::WriteOnly);
        code.write("this is not R (\n");
    }
    return target;
}

// The package R loads, checked against the shipped one: none installed gets the shipped copy, a
// newer installed one is kept, and a shipped copy that fails to install keeps the old copy and
// says why.
TEST(BayesMendelPackage, installsTheShippedPackageOnlyWhenItIsNewer)
{
    QTemporaryDir folder;
    TBayesMendelPackage package;
    package.rProgram = kR;
    package.privateLibrary = folder.filePath(QStringLiteral("R/library/"));
    package.timeLimitSeconds = 120;

    package.shippedFolder = shippedCopy(folder, "2.0-4");
    TBayesMendelVersion installed;
    QString error;
    ASSERT_EQ(checkBayesMendelPackage(package, installed, error), TPackageCheck::Ready)
        << error.toStdString();
    EXPECT_EQ(installed.number(), 200004);
    EXPECT_TRUE(error.isEmpty());

    package.shippedFolder = shippedCopy(folder, "2.0-8");
    ASSERT_EQ(checkBayesMendelPackage(package, installed, error), TPackageCheck::Ready)
        << error.toStdString();
    EXPECT_EQ(installed.number(), 200008);

    package.shippedFolder = shippedCopy(folder, "2.1-0", true);
    ASSERT_EQ(checkBayesMendelPackage(package, installed, error), TPackageCheck::Ready);
    EXPECT_EQ(installed.number(), 200008);
    EXPECT_TRUE(error.contains(QStringLiteral("could not be installed"))) << error.toStdString();
    EXPECT_EQ(readPackageVersion(package.privateLibrary + QStringLiteral("BayesMendel/DESCRIPTION"))
                  .number(),
              200008);

    package.shippedFolder = shippedCopy(folder, "2.0-6");
    error.clear();
    ASSERT_EQ(checkBayesMendelPackage(package, installed, error), TPackageCheck::Ready);
    EXPECT_EQ(installed.number(), 200008);
    EXPECT_TRUE(error.isEmpty());

    package.rProgram = folder.filePath(QStringLiteral("R"));
    EXPECT_EQ(checkBayesMendelPackage(package, installed, error), TPackageCheck::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("R could not be started"))) << error.toStdString();
}

} // namespace
