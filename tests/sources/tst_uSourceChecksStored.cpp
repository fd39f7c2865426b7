// Texts longer than their columns, read from a GEDCOM file into the embedded database: each is
// stored cut at the end of a character within its column's width, and one message names them.
// The MariaDB program stores the same family the same way.
#include "TLongTextsFamily.h"
#include "TOrvaneSourceFixture.h"
#include "database/uUnlistedTests.h"
#include "model/uManifestations.h"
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
    EXPECT_EQ(Manifestations().numManifestations(), keyBefore);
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
