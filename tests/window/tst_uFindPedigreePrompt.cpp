/*
 * Checks the life of the find-pedigree prompt across opening and closing the library, and the
 * dialog it brings up in between. The fixture starts the library with no user logged on and no
 * printer found, and puts the global state back afterwards. The test logs on an editor once the
 * library is open, calls the installed prompt and cancels its dialog.
 */
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uFindPedigreeForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uStirpexExports.h"

#include <QDialog>
#include <QMetaType>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The library answers the loader's "find" loads with its find-pedigree dialog while it is open:
// openDll installs the prompt, the dialog searches the library's database source and is owned by
// the source's window, and closedll takes the prompt back.

namespace {

class FindPedigreePrompt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fLibrary.emplace();
        fFormerProbe = TPedigreeForm::setPrinterProbe([] { return false; });
        UserDetails().fillFromLogOn(TUserRow{});
    }
    // The library goes first, while the printer probe of the test is still in place; only then are
    // the former probe and an empty user put back.
    void TearDown() override
    {
        fLibrary.reset();
        TPedigreeForm::setPrinterProbe(fFormerProbe);
        UserDetails().fillFromLogOn(TUserRow{});
    }

    TPedigreeForm::TPrinterProbe fFormerProbe;
    TFreshInstance<stirpex::TSourceMakers> fMakers;
    TFreshInstance<stirpex::TLibraryArguments> fArguments{
        QStringList{QStringLiteral("--no-flags")}};
    std::optional<stirpex::TFreshLibrary> fLibrary;
};

TEST_F(FindPedigreePrompt, OpenDllInstallsTheDialogAsThePromptAndClosedllRemovesIt)
{
    // Setting a prompt returns the one it replaces, so passing an empty one both clears the prompt
    // and tells whether there was any.
    EXPECT_FALSE(setFindPedigreePrompt({}));
    std::string buffer = "/opt/lineacor/Famyra" + std::string(508, ' ');
    TStirpexRoutine none = nullptr;
    TStirpexRoutine help = [] {};
    ASSERT_TRUE(openDll(0, buffer.data(), &none, &help));
    TUserRow row;
    row.userID = QStringLiteral("jsmith");
    row.permissions = bitset::fromMask(1u << TUserDetails::kEditor);
    row.isValid = true;
    UserDetails().fillFromLogOn(row);
    // Drops whatever opening the library left with the presenter, so that the list of modals below
    // holds the find dialog alone.
    scriptedPresenter().reset();

    // The prompt can be read only by replacing it, so it is taken out and put straight back.
    const TFindPedigreePrompt prompt = setFindPedigreePrompt({});
    setFindPedigreePrompt(prompt);
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(QMetaType::fromName("TFindPedigreeForm*").isValid());
    ASSERT_TRUE(stirpex::pedigreeDBSource());
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto *form = qobject_cast<TFindPedigreeForm *>(&dialog);
        EXPECT_TRUE(form);
        // A plain check is used because the fatal assertions of the test library return without a
        // value, which a lambda with a result does not allow.
        if (form) {
            EXPECT_EQ(form->source(), stirpex::pedigreeDBSource());
        }
        EXPECT_EQ(dialog.parentWidget(), stirpex::pedigreeForm());
        dialog.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        return dialog.result();
    });
    // The loader asks with the source's owner, the window.
    EXPECT_FALSE(prompt(stirpex::pedigreeDBSource()->parent()).has_value());
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TFindPedigreeForm")});

    closedll();
    EXPECT_FALSE(setFindPedigreePrompt({}));
}

} // namespace
