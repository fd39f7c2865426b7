#include "TEditingInDatabase.h"
#include "TPdfPages.h"
#include "TPrintedThroughPreview.h"
#include "database/uPedigreeDB.h"
#include "foundation/uAttributes.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The pedigree window on the stored family "10" draws and prints a yes/no test whose result has
// not come as awaited, never as negative, and one received without "Outcome +ve" as negative.

namespace {

class AwaitedResultsShown : public FormEditingInDatabase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FormEditingInDatabase::SetUp());
        settings().setShowTestResults(true);
        settings().setShowTestDate(false);
    }
    void TearDown() override
    {
        settings().setShowTestResults(fShown);
        settings().setShowTestDate(fDated);
        FormEditingInDatabase::TearDown();
    }
    /**
     * The family printed from the preview to a PDF file, its text as laid out on the sheet with
     * each run of blanks as one: the texts of people side by side stay apart.
     */
    QString printedText()
    {
        const QString path = fFolder.filePath(QStringLiteral("family.pdf"));
        printThroughPreview(*fWindow, path);
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        return pdfTextOf(path, 0, true).replace(blanks, QStringLiteral(" "));
    }

    const bool fShown = settings().showTestResults();
    const bool fDated = settings().ShowTestDate();
    QTemporaryDir fFolder;
};

} // namespace

// 10011's BRCA2 was added on the data form with nothing ticked ("Outcome +ve" and the received
// date both unticked), his MLH1 with only the received date ticked.
TEST_F(AwaitedResultsShown, aResultNotReceivedReadsAwaitedOnScreenAndOnPaper)
{
    ASSERT_TRUE(fFolder.isValid());
    exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (781, 'BRCA2', 1), "
                        "(782, 'MLH1', 1)"));
    exec(QStringLiteral("INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, "
                        "TestDate, TestResult, Description, DateResultReceived) VALUES "
                        "(9781, 10011, 781, '2024-02-10 00:00:00', 0, 'sample sent', NULL), "
                        "(9782, 10011, 782, '2024-02-10 00:00:00', 0, NULL, "
                        "'2024-03-01 00:00:00')"));
    auto *database = dynamic_cast<TPedigreeDBSource *>(fSources.front().get());
    ASSERT_NE(database, nullptr);
    ASSERT_TRUE(database->getTestResults(window().Pedigree(), nullptr));

    const QStringList painted = paintedTexts();
    const QString printed = printedText();
    const struct
    {
        const char *text;
        bool shown;
    } cases[] = {
        {"BRCA2 awaited", true},
        {"BRCA2 -ve", false},
        {"MLH1 -ve", true},
        {"MLH1 awaited", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QLatin1String(c.text);
        EXPECT_EQ(painted.contains(text), c.shown) << painted.join(u'|').toStdString();
        EXPECT_EQ(printed.contains(text), c.shown) << printed.toStdString();
    }
}
