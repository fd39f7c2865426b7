/*
 * Checks when the pedigree window reads the user-defined fields of a family again. A counting
 * reader stands in for the user database and records the family id of each read, while a forms
 * object answers the data dialogs at once. The tests press keys, double-click a symbol and show
 * the window, then compare the recorded ids with family 7, the id given to the pedigree in SetUp.
 * Reads are expected only while the fields are set to be shown.
 */
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "foundation/uAttributes.h"
#include "foundation/uUserDataReader.h"
#include "model/uModelForms.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

#include <gtest/gtest.h>

namespace {

/** A user database of one table that counts the reads of a family's values. */
class TCountingReader final : public IUserDataReader
{
public:
    QList<TUserTable> findUserTables() override
    {
        return {TUserTable{QStringLiteral("Findings"), {{2, QStringLiteral("Grade")}}}};
    }
    QList<QStringList>
    readUserData(int PedID, TPedigree &, const QList<std::pair<QString, TUserFieldSet>> &) override
    {
        families << PedID;
        // The first string is the symbol's key and the next its line of text; getSymbolStrings for
        // "11" later returns just "Grade = 2".
        return {{QStringLiteral("11"), QStringLiteral("Grade = 2")}};
    }
    QList<int> families;
};

/** The individual data form as the window opens it: answered OK at once. */
class TAnsweringForms final : public IModelForms
{
public:
    int showIndividualDataForm(TSymbol &, int, bool) override { return 1; }
    int showDiagnosisDetailsForm(const QString &, TManifestationStatuses &) override { return 2; }
};

class UserFieldsRefresh : public WindowFixture
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp only leaves that function, so this macro is needed to
        // stop here as well.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        // The tables are found before fields are picked: setUserFields then names table 0,
        // Findings, and its field 2, Grade.
        fSettings.findUserTables();
        fSettings.setUserFields(0, {2});
        fSettings.setShowUserFields(true);
        makeForm();
        pedigree().addSymbol()->setSex(male);
        pedigree().setDBPedigreeID(7);
    }
    void TearDown() override
    {
        // The pedigree's objects are freed while the window fixture still exists.
        object().FreeObjects();
        WindowFixture::TearDown();
    }
    void selectFirst()
    {
        pedigree().clearSelections();
        pedigree().selectSymbol(0, true);
    }

    TCountingReader fReader;
    // Members are built in this order and destroyed in reverse, so each TScopedInstance ends
    // before the object it was given. The reader is also in place before fSettings is built.
    TScopedInstance<IUserDataReader> fReaderInPlace{fReader};
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TAnsweringForms fForms;
    TScopedInstance<IModelForms> fFormsInPlace{fForms};
};

TEST_F(UserFieldsRefresh, theFormKeysReadTheUserFieldsAgainExceptForTheMarkers)
{
    const struct
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool shown;
        // The number of reads expected for one key press; Shift+F6 expects none although the
        // fields are shown.
        int reads;
    } cases[] = {
        {"F6", Qt::Key_F6, Qt::NoModifier, true, 1},
        {"Shift+F6", Qt::Key_F6, Qt::ShiftModifier, true, 0},
        {"F7", Qt::Key_F7, Qt::NoModifier, true, 1},
        {"Ctrl+F7", Qt::Key_F7, Qt::ControlModifier, true, 1},
        {"Shift+F7", Qt::Key_F7, Qt::ShiftModifier, true, 1},
        {"F8", Qt::Key_F8, Qt::NoModifier, true, 1},
        {"Ctrl+F8", Qt::Key_F8, Qt::ControlModifier, true, 1},
        {"F6 with the fields not shown", Qt::Key_F6, Qt::NoModifier, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        selectFirst();
        fSettings.setShowUserFields(c.shown);
        // Cleared after the setting is changed, so only reads caused by the key are counted.
        fReader.families.clear();
        fForm->FormKeyUp(c.key, c.modifiers);
        EXPECT_EQ(fReader.families.size(), c.reads);
        if (c.reads > 0) {
            EXPECT_EQ(fReader.families.value(0), 7);
            QStringList lines;
            fSettings.getSymbolStrings(QStringLiteral("11"), lines);
            EXPECT_EQ(lines, QStringList{QStringLiteral("Grade = 2")});
        }
    }
}

TEST_F(UserFieldsRefresh, aDoubleClickReadsTheUserFieldsAgainWhenTheyAreShown)
{
    // The same double-click must read family 7 once with the fields shown and not at all with them
    // hidden.
    for (const bool shown : {true, false}) {
        selectFirst();
        fSettings.setShowUserFields(shown);
        fReader.families.clear();
        pedigree().performDblClick();
        EXPECT_EQ(fReader.families, shown ? QList<int>{7} : QList<int>{}) << shown;
    }
}

TEST_F(UserFieldsRefresh, theWindowReadsTheUserFieldsAtItsFirstShowingOnly)
{
    fForm->FormShow();
    EXPECT_EQ(fReader.families, QList<int>{7});
    // The list still holds a single 7 after the second showing; another read would have made it
    // two entries.
    fForm->FormShow();
    EXPECT_EQ(fReader.families, QList<int>{7});
}

} // namespace
