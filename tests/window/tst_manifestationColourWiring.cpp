#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uManifestationColourForm.h"
#include "admin/forms/uUserAdministrationForm.h"
#include "database/uManifestationColours.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uStirpexExports.h"

#include <QAction>
#include <QColorDialog>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

// The disease colour form as the open library reaches it: the window's action, a double click
// on the disease key, and the administration's tool for the installation's defaults.

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

constexpr TColor kBlue = 0xFF0000;

class ManifestationColourWiring : public LibraryFixture
{
protected:
    static void showFamily(const char *number)
    {
        int32_t type = 601;
        ::showFamily(&type, number, "", "", "", nullptr);
    }
    /** The colour form's answer: the first row turns blue and "&Close" writes it. */
    /** `installation`: a new default, which tells that stored families keep their colours. */
    static void answerWithBlueFirstRow(int &listed, int &firstID, bool installation = false)
    {
        scriptedPresenter().answerModal([&listed, &firstID, installation](QDialog &dialog) {
            auto &form = dynamic_cast<TManifestationColourForm &>(dialog);
            auto *list = form.findChild<QListWidget *>(q("ManifestationsLB"));
            listed = list ? list->count() : -1;
            if (listed <= 0)
                return int(mrCancel);
            firstID = form.colours().DBIDs[0];
            list->setCurrentRow(0);
            scriptedPresenter().answerModal([](QDialog &colours) {
                dynamic_cast<QColorDialog &>(colours).setCurrentColor(toQColor(kBlue));
                return int(QDialog::Accepted);
            });
            if (installation)
                scriptedPresenter().answerMessage(mrOk);
            form.EditColourClick();
            form.findChild<QPushButton *>(q("CloseBtn"))->click();
            return form.result();
        });
    }
};

TEST_F(ManifestationColourWiring, theWindowsActionAndTheKeyOpenTheFormOnTheFamilyShown)
{
    open({TUserDetails::kEditor});
    int listed = -1;
    int firstID = -1;
    scriptedPresenter().answerModal([&](QDialog &) {
        QAction *action = window().action(q("EditManifestationColoursAction"));
        EXPECT_TRUE(action && action->isEnabled());
        answerWithBlueFirstRow(listed, firstID);
        if (action)
            action->trigger();
        // A double click on the key opens the same form; the stored note the band over the key
        // takes along opens in its editor after it.
        family().clearSelections();
        family().checkObjectsSelected(false, Manifestations().calculatedPosition());
        scriptedPresenter().answerModal(mrCancel);
        scriptedPresenter().answerModal(mrCancel);
        family().performDblClick();
        return int(mrOk);
    });
    showFamily("10");
    EXPECT_EQ(scriptedPresenter().modals,
              (std::vector<QString>{q("TPedigreeForm"),
                                    q("TManifestationColourForm"),
                                    q("ColorDialog1"),
                                    q("TManifestationColourForm"),
                                    q("TAnnotationForm")}));
    // The showcase family's two diseases.
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(scalar(q("SELECT colour FROM PedigreeManifestations WHERE PedigreeID=1001 AND "
                       "ManifestationID=%1")
                         .arg(firstID))
                  .toInt(),
              kBlue);
}

TEST_F(ManifestationColourWiring, theAdministrationsToolEditsTheInstallationsColours)
{
    open({TUserDetails::kAdministrator});
    const int stored = scalar(q("SELECT COUNT(*) FROM Manifestations")).toInt();
    int listed = -1;
    int firstID = -1;
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &admin = dynamic_cast<TUserAdministrationForm &>(dialog);
        QAction *action = admin.action(q("EditColoursAction"));
        EXPECT_TRUE(action && action->isEnabled());
        answerWithBlueFirstRow(listed, firstID, true);
        if (action)
            action->trigger();
        return int(mrCancel);
    });
    UserAdministration();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              q("Families already stored keep their own colours"));
    EXPECT_EQ(listed, stored);
    EXPECT_EQ(scalar(q("SELECT Colour FROM Manifestations WHERE ManifestationID=%1").arg(firstID))
                  .toInt(),
              kBlue);
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}

} // namespace
