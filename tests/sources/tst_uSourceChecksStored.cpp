// Texts longer than their columns, read from a GEDCOM file into the embedded database: each is
// stored cut at the end of a character within its column's width, and one message names them.
// The MariaDB program stores the same family the same way.
#include "TLongTextsFamily.h"
#include "TNumbersNoDatabaseHolds.h"
#include "TOrvaneSourceFixture.h"
#include "database/uUnlistedTests.h"
#include "model/uManifestations.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "sources/uSourceChecks.h"

#include <gtest/gtest.h>

TEST_F(OrvaneSourceTest, overLongTextsAreStoredCutAtACharacterWithOneMessage)
{
    ASSERT_TRUE(longtexts::listCutTest(pedigreeDB()));
    const QString path = place(QStringLiteral("long.ged"), longtexts::familyFile());
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(421, pedigree, path), 1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, longtexts::kToldInstruction);
    EXPECT_EQ(ui().messages[0].content, longtexts::toldCuts());
    EXPECT_EQ(longtexts::storedTexts(pedigreeDB()), longtexts::keptTexts());
    // The key holds the disease's name as it was stored, so no later check tells it again.
    const longtexts::TText &disease = longtexts::named("disease name");
    QString name = disease.stored;
    EXPECT_GE(Manifestations().findByName(name, -1, 0, false, -1, QString()), 0);
    const QSqlDatabase database = pedigreeDB();
    EXPECT_EQ(sources::checkBeforeStoring(pedigree, &database).textsCut, QStringList());
}

// A partnership's comment longer than the long text every engine keeps is cut at a character
// before the family is stored, named by the couple in the check, and reads back as cut.
TEST_F(OrvaneSourceTest, anOverLongPartnershipCommentIsStoredCutWithTheCheckMessage)
{
    const TFreshInstance<TManifestations> key;
    const longtexts::TText &comment = longtexts::partnershipComment();
    TPedigree pedigree;
    longtexts::buildCommentedFamily(pedigree);
    const QSqlDatabase database = pedigreeDB();
    const QStringList told = sources::checkBeforeStoring(pedigree, &database).textsCut;
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].endsWith(longtexts::kToldCommentCut)) << told[0].toStdString();
    ASSERT_EQ(fSource->createPedigreeInDB(pedigree, true, true, nullptr, false), cpOK);
    ASSERT_TRUE(fSource->savePedigree(pedigree, false));
    EXPECT_EQ(longtexts::storedText(database, comment), comment.stored + QStringLiteral("||255"));
    TPedigree stored;
    ASSERT_EQ(readBack(pedigree, stored), 0);
    EXPECT_EQ(longtexts::commentRead(stored), comment.stored);
}

// The user who stops at the question about unlisted tests, after the one message that names
// the cuts, the disease's name among them, finds nothing stored and the key as it was.
TEST_F(OrvaneSourceTest, stoppingAfterTheMessageOfCutTextsStoresNothing)
{
    const QString path = place(QStringLiteral("long.ged"), longtexts::familyFile());
    const auto rows = [this](const char *table) {
        return count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    };
    const int diseaseRows = rows("Manifestations");
    const int familyRows = rows("Pedigrees");
    const int testRows = rows("Tests");
    const int markerRows = rows("GeneticMarkers");
    const int partnershipRows = rows("Relationships");
    const int keyBefore = Manifestations().numManifestations();
    ui().answerMessage(mrOk);
    ui().answerMessage(mrNo);
    TPedigree pedigree;
    EXPECT_EQ(load(421, pedigree, path), -1);
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[0].content, longtexts::toldCuts());
    EXPECT_EQ(rows("Manifestations"), diseaseRows);
    EXPECT_EQ(rows("Pedigrees"), familyRows);
    EXPECT_EQ(rows("Tests"), testRows);
    EXPECT_EQ(rows("GeneticMarkers"), markerRows);
    EXPECT_EQ(rows("Relationships"), partnershipRows);
    EXPECT_EQ(Manifestations().numManifestations(), keyBefore);
}

// A partnership's name and no-issue reason, as the version-3 reader gives them with the couple's
// attributes, are cut as the individuals' texts are and named by the couple.
TEST_F(OrvaneSourceTest, aPartnershipsNameAndNoIssueReasonAreCutAndNamedByTheCouple)
{
    TPedigree pedigree;
    TSymbol *ann = pedigree.addSymbol();
    ann->setFirstName(QStringLiteral("Ann"));
    ann->setSex(female);
    TSymbol *bob = pedigree.addSymbol();
    bob->setFirstName(QStringLiteral("Bob"));
    bob->setSex(male);
    const QString name = longtexts::overlong('P', 254, longtexts::kEmoji, 45);
    const QString reason = longtexts::overlong('R', 254, longtexts::kGWithDiaeresis, 1000);
    TFamAttributes *couple = pedigree.famAttributes().add(ann,
                                                          bob,
                                                          false,
                                                          true,
                                                          false,
                                                          ptNormal,
                                                          name,
                                                          QString(),
                                                          reason,
                                                          0,
                                                          0,
                                                          rlDefault,
                                                          -1,
                                                          -1,
                                                          0,
                                                          false);
    ASSERT_NE(couple, nullptr);
    const QSqlDatabase database = pedigreeDB();
    const sources::TStoreCheck check = sources::checkBeforeStoring(pedigree, &database);
    EXPECT_EQ(check.textsCut,
              QStringList{QStringLiteral("1 (Ann) and 2 (Bob): partnership name (to 255 "
                                         "characters), no-issue reason (to 255 characters)")});
    EXPECT_EQ(couple->name(), QString(254, QLatin1Char('P')));
    EXPECT_EQ(couple->NoIssueReason(), QString(254, QLatin1Char('R')));
}

// Tests new to the list whose kind the installation does not list (none given reads as 0) are
// named in the check's message before the question that would add them; a listed kind is not.
TEST_F(OrvaneSourceTest, aNewTestOfAKindTheInstallationDoesNotListIsNamedBeforeStoring)
{
    const QByteArray file = "0 HEAD\r\n1 SOUR Lineacor\r\n1 _FHDR\r\n2 _FAMNUM K1\r\n"
                            "0 @I1@ INDI\r\n1 SEX F\r\n1 NAME Ann/Kind/\r\n"
                            "2 _TEST No kind\r\n3 _TESTRESULT 1.000\r\n"
                            "2 _TEST Kind nine\r\n3 _TESTKIND 9\r\n3 _TESTRESULT 1.000\r\n"
                            "2 _TEST CA125 level\r\n3 _TESTKIND 2\r\n3 _TESTRESULT 35.000\r\n"
                            "0 TRLR\r\n";
    const QString path = place(QStringLiteral("kinds.ged"), file);
    const int testRows = count(QStringLiteral("SELECT COUNT(*) FROM Tests"));
    ui().answerMessage(mrOk);
    ui().answerMessage(mrNo);
    TPedigree pedigree;
    EXPECT_EQ(load(421, pedigree, path), -1);
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Some tests new to the list of tests are of a kind the pedigree "
                             "database does not list."));
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("\"No kind\": kind 0\n\"Kind nine\": kind 9"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Tests")), testRows);
    EXPECT_EQ(pedigreeRows(QStringLiteral("K1")), 0);
}

// A source that adds a disease under a longer name has it cut by the key, which stores it at
// once: the next check before storing says so, once.
TEST_F(OrvaneSourceTest, aDiseaseNameTheKeyCutIsToldByTheNextCheck)
{
    QString name = longtexts::overlong('D', 71, longtexts::kEmoji, 1000);
    const int position = Manifestations().findByName(name, -1, 0, true, -1, QString());
    ASSERT_GE(position, 0);
    EXPECT_EQ(Manifestations().getManifestation(position)->description(),
              QString(71, QLatin1Char('D')));

    TPedigree pedigree;
    const QSqlDatabase database = pedigreeDB();
    EXPECT_EQ(sources::checkBeforeStoring(pedigree, &database).textsCut,
              QStringList{QStringLiteral("The disease key: disease name (to 72 characters)")});
    EXPECT_TRUE(sources::checkBeforeStoring(pedigree, &database).textsCut.isEmpty());
}

// A source that settles its tests before the check (Rezuz) adds an over-long test name to the
// list as the check then cuts its results' name, so that they find it.
TEST_F(OrvaneSourceTest, anOverLongTestNameIsAddedToTheListAsTheCheckCutsIt)
{
    ui().answerMessage(mrYes);
    ASSERT_TRUE(settleUnlistedTests(
        *fSource, QStringList{longtexts::written("test name")}, QStringLiteral("Loading")));
    const longtexts::TText &test = longtexts::named("test name");
    EXPECT_EQ(longtexts::storedText(pedigreeDB(), test), test.stored);
}

// A file's numbers that no database holds (inf, -inf, a height's or weight's nan) are named in
// the check's one message and stored without a value, as is a result without one, unnamed: the
// rows every engine stores, read back as none.
TEST_F(OrvaneSourceTest, numbersNoDatabaseHoldsAreStoredWithoutAValueWithOneMessage)
{
    for (const char *sql : numbers::kListTests)
        exec(QString::fromLatin1(sql));
    const QString path = place(QStringLiteral("num.ged"), numbers::familyFile());
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(421, pedigree, path), 1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, numbers::kToldInstruction);
    EXPECT_EQ(ui().messages[0].content, numbers::kToldLines);
    EXPECT_EQ(numbers::storedNumbers(pedigreeDB()), numbers::kStored);
    TPedigree stored;
    ASSERT_EQ(readBack(pedigree, stored), 0);
    EXPECT_EQ(numbers::readBack(stored), numbers::kReadBack);
}

// Results whose field was left empty, of a positive or negative, a numeric and a described-outcome
// test, are written to the file without a value, read from it without a word, stored without one
// and, read back from the database, written again as they were.
TEST_F(OrvaneSourceTest, resultsWithoutAValueGoThroughTheFileAndBackWithoutAWord)
{
    for (const char *sql : numbers::kNoValueTests)
        exec(QString::fromLatin1(sql));
    TPedigree family;
    numbers::noValueFamily(family);
    const QByteArray file = numbers::fileOf(family);
    EXPECT_EQ(numbers::testLines(file), numbers::kNoValueLines);
    TPedigree pedigree;
    ASSERT_EQ(load(421, pedigree, place(QStringLiteral("nov.ged"), file)), 1);
    QStringList told;
    for (const TMessageRequest &message : ui().messages)
        told << message.instruction;
    EXPECT_EQ(told, QStringList());
    EXPECT_EQ(numbers::storedNumbers(pedigreeDB(), QStringLiteral("NOV")),
              numbers::kNoValueStored);
    TPedigree stored;
    ASSERT_EQ(readBack(pedigree, stored), 0);
    EXPECT_EQ(numbers::readBack(stored), numbers::kNoValueReadBack);
    EXPECT_EQ(numbers::testLines(numbers::fileOf(stored)), numbers::kNoValueLines);
}
