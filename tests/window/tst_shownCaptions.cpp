/*
 * Compares the titles and captions a user reads with literal expected words. A table of callbacks
 * builds the query and match forms or calls the family and disease list caption functions, and one
 * loop checks each row. A second test changes the number of a window's pedigree and calls
 * updateActions before each reading of the title, so the title is checked as it stands after that
 * refresh.
 */
#include "../database/TSQLiteSource.h"
#include "TWindowFixture.h"
#include "admin/uDiseaseListFile.h"
#include "dataentry/forms/uLoadQueryForm.h"
#include "dataentry/forms/uSaveQueryForm.h"
#include "window/forms/uMatchGenerations.h"
#include "window/forms/uPedigreeForm.h"

#include <gtest/gtest.h>

#include <functional>

// The titles and names the user reads are words: no class name, file name or program
// identifier stands where a caption belongs.

namespace {

class ShownCaptions : public TSQLiteSourceTest
{
};

TEST_F(ShownCaptions, formsAndNamesReadAsWords)
{
    TDataConnection &queries = fModule->PedigreeDBConnection;
    const struct
    {
        const char *shown;
        // Called only when the loop reaches its row, so each form is built there and destroyed as
        // soon as its title has been returned by value.
        std::function<QString()> text;
        const char *expected;
    } cases[] = {
        {"save query dialog", [&] { return TSaveQueryForm(queries).windowTitle(); }, "Save query"},
        {"load query dialog", [&] { return TLoadQueryForm(queries).windowTitle(); }, "Load query"},
        {"append match form",
         [] { return TMatchGenerations().windowTitle(); },
         "Match generations"},
        {"family with number and name",
         [] { return familyCaption(QStringLiteral("2026101"), QStringLiteral("Smith")); },
         "Pedigree 2026101 - Smith"},
        {"family named by its number",
         [] { return familyCaption(QStringLiteral("2026101"), QStringLiteral("2026101")); },
         "Pedigree 2026101"},
        {"family with a name only",
         [] { return familyCaption(QString(), QStringLiteral("Smith")); },
         "Pedigree Smith"},
        {"new family",
         [] { return familyCaption(QStringLiteral(" "), QString()); },
         "New pedigree"},
        {"shipped disease list",
         [] { return diseaseListCaption(QString::fromUtf16(kFallbackDiseaseList)); },
         "Standard disease list"},
        {"own disease list",
         [] { return diseaseListCaption(QStringLiteral("Cardiac.DSL")); },
         "Cardiac"},
        {"no disease list", [] { return diseaseListCaption(QString()); }, "none"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text(), QString::fromUtf8(c.expected)) << c.shown;
    // Neither building the forms nor making the captions may have raised a message to the user.
    EXPECT_TRUE(ui().messages.empty());
}

class FamilyWindowTitle : public WindowFixture
{
};

// The window names the family it shows and follows a change of its number.
TEST_F(FamilyWindowTitle, namesTheFamilyShown)
{
    makeForm();
    pedigree().setName(QStringLiteral("Smith"));
    pedigree().setPedigreeNumber(QStringLiteral("2026101"));
    fForm->updateActions();
    EXPECT_EQ(fForm->windowTitle(), QStringLiteral("Pedigree 2026101 - Smith"));
    // Only the number changes here, so the title must pick up 2026102 and still keep the name
    // Smith.
    pedigree().setPedigreeNumber(QStringLiteral("2026102"));
    fForm->updateActions();
    EXPECT_EQ(fForm->windowTitle(), QStringLiteral("Pedigree 2026102 - Smith"));
}

} // namespace
