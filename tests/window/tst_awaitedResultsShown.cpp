#include "../dataentry/TYesNoReadings.h"
#include "TEditingInDatabase.h"
#include "TPdfPages.h"
#include "TPrintedThroughPreview.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uIndDataForm.h"
#include "foundation/uAttributes.h"
#include "model/uModelForms.h"

#include <QPushButton>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The pedigree window on the stored family "10" draws and prints a yes/no test whose result has
// not come as awaited, never as negative, and one received without "Outcome +ve" as negative;
// every place that shows a yes/no result reads the same word for it.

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
        settings().setUsePopup(fPopups);
        settings().setTestPopup(fTestsInPopup);
        FormEditingInDatabase::TearDown();
    }
    /**
     * The family printed from the preview to a PDF file, read as each printed word with the word
     * printed next after it on its line, a pair a line: the texts of people that stand side by
     * side, or over one another, on the sheet stay apart.
     */
    QString printedText()
    {
        const QString path = fFolder.filePath(QStringLiteral("family.pdf"));
        printThroughPreview(*fWindow, path);
        QString pairs;
        for (int page = 1; page <= int(pdfPageSizes(path).size()); ++page) {
            const auto words = pdfWords(path, page);
            for (const auto &[word, box] : words) {
                // The next word of one line of text stands on the same baseline (its box has the
                // same top and bottom), a blank after the word's end.
                const QString *next = nullptr;
                double gap = box.height();
                for (const auto &[other, at] : words)
                    if (qAbs(at.top() - box.top()) < 0.01 && qAbs(at.bottom() - box.bottom()) < 0.01
                        && at.left() >= box.right() && at.left() - box.right() < gap) {
                        next = &other;
                        gap = at.left() - box.right();
                    }
                if (next)
                    pairs += word + QLatin1Char(' ') + *next + QLatin1Char('\n');
            }
        }
        return pairs;
    }

    const bool fShown = settings().showTestResults();
    const bool fDated = settings().ShowTestDate();
    const bool fPopups = settings().UsePopup();
    const bool fTestsInPopup = settings().TestPopup();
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

// Each stored value of a yes/no test against each received date: the drawing, the print, the
// pop-up, the data form's list and the result dialog "Edit result..." opens read one word for
// it, and the dialog left with OK stores nothing over it.
TEST_F(AwaitedResultsShown, aYesNoResultReadsOneWordInEveryPlace)
{
    ASSERT_TRUE(fFolder.isValid());
    const char *const people[] = {"10011", "10012", "10013", "10014"};
    QSqlDatabase db = pedigreeDB();
    QString error;
    ASSERT_TRUE(yesno::insertCases(db, {10011, 10012, 10013, 10014}, &error))
        << error.toStdString();
    auto *database = dynamic_cast<TPedigreeDBSource *>(fSources.front().get());
    ASSERT_NE(database, nullptr);
    ASSERT_TRUE(database->getTestResults(window().Pedigree(), nullptr));

    yesno::expectWords("drawing", yesno::wordsIn(paintedTexts().join(u'\n')));
    yesno::expectWords("print", yesno::wordsIn(printedText()));
    settings().setUsePopup(true);
    settings().setTestPopup(true);
    QString popups;
    for (const char *id : people) {
        fWindow->showPopupInformation(indexOfID(id));
        popups += fWindow->popupText() + QLatin1Char('\n');
    }
    yesno::expectWords("pop-up", yesno::wordsIn(popups));

    // The individual data form as the window shows it, on its page "Test results".
    TIndDataForm form(fWindow.get());
    form.basePedigree = &window().Pedigree();
    form.databaseSource = database;
    const TScopedInstance<IModelForms> formsInPlace(form);
    const QMap<QString, QString> stored = yesno::storedRows(db);
    ASSERT_EQ(stored.size(), qsizetype(yesno::cases().size()));
    yesno::TPageReadings readings;
    for (const char *id : people) {
        SCOPED_TRACE(id);
        scriptedPresenter().answerModal([&readings](QDialog &shown) {
            auto *page = shown.findChild<TTestResultsPage *>();
            EXPECT_NE(page, nullptr);
            if (page)
                yesno::readPage(*page, readings);
            shown.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return shown.result();
        });
        window()
            .Pedigree()
            .getSymbol(indexOfID(id))
            ->EditSymbolDetails(TIndDataForm::pgTestResults, false);
    }
    yesno::expectWords("data form's list", readings.listed);
    yesno::expectWords("result dialog", readings.ticked);
    EXPECT_EQ(yesno::storedRows(db), stored);
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
    yesno::expectWords("drawing after the data form", yesno::wordsIn(paintedTexts().join(u'\n')));
}
