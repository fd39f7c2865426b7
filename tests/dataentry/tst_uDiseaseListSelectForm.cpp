/*
 * Checks the disease list dialog at two levels. Two tests build the form over a temporary folder
 * and call its methods directly, to see which files it offers and what name it holds after
 * closing. The last one goes through chooseDiseaseList and the scripted presenter, where the typed
 * name is turned into an optional result or refused with a message.
 */
#include "TScriptedPresenter.h"
#include "admin/uDiseaseListFile.h"
#include "admin/uUserDetails.h"
#include "dataentry/forms/uDiseaseListSelectForm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DiseaseListChoice : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a folder that
    // was not made.
    void SetUp() override { ASSERT_TRUE(fFolder.isValid()); }
    // Makes an empty file, as the name is what the list goes by. The QFile closes it at the end of
    // the scope.
    void touch(const QString &name)
    {
        QFile file(fFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    static QComboBox &box(TDiseaseListSelectForm &form)
    {
        return *form.findChild<QComboBox *>(QStringLiteral("DiseaseListCB"));
    }

    QTemporaryDir fFolder;
};

TEST_F(DiseaseListChoice, offersTheListFilesInTheFileSystemsOrder)
{
    // The first two should be offered; the other two should not, one for its ending and one
    // because .DSL is followed by a further suffix.
    touch(QStringLiteral("b.dsl"));
    touch(QStringLiteral("a.dsl"));
    touch(QStringLiteral("notes.txt"));
    touch(QStringLiteral("c.DSL.bak"));
    TDiseaseListSelectForm form(nullptr, fFolder.path());
    QStringList offered;
    for (int i = 0; i < box(form).count(); ++i)
        offered << box(form).itemText(i);
    // The file system's order is not fixed, so it is compared with an unsorted listing of the same
    // folder. Sorting afterwards lets the names themselves be checked against a fixed list.
    EXPECT_EQ(offered, QDir(fFolder.path()).entryList({"*.dsl"}, QDir::Files, QDir::Unsorted));
    offered.sort();
    EXPECT_EQ(offered, QStringList({"a.dsl", "b.dsl"}));
}

TEST_F(DiseaseListChoice, showsTheCurrentNameAndReturnsTheBoxTextOnClosing)
{
    struct
    {
        const char *name;
        const char *typed; // nullptr: the box is left as shown
        bool ok;
    } const cases[] = {{"empty_folder_keeps_the_current_name", nullptr, true},
                       {"a_typed_name_without_a_file", "Elsewhere.dsl", true},
                       {"cancel_reads_the_box_too", "Other.dsl", false}};
    for (const auto &c : cases) {
        TDiseaseListSelectForm form(nullptr, fFolder.path());
        // The name goes in before FormShow, which puts it in the box, and is read from the same
        // field after closing. FormShow is called by hand because the form is never put on the
        // screen here.
        form.diseaseListName = QStringLiteral("Current.dsl");
        form.FormShow();
        EXPECT_EQ(box(form).currentText(), QStringLiteral("Current.dsl")) << c.name;
        if (c.typed)
            box(form).setCurrentText(QString::fromUtf8(c.typed));
        if (c.ok)
            form.accept();
        else
            form.reject();
        // The box text is expected after reject() too: "Other.dsl" comes back from a cancelled
        // form. The field alone thus does not tell whether the user agreed; a caller must look at
        // the result as well.
        EXPECT_EQ(form.diseaseListName, QString::fromUtf8(c.typed ? c.typed : "Current.dsl"))
            << c.name;
    }
}

TEST_F(DiseaseListChoice, theChooserGivesABareNameOnlyAfterOK)
{
    struct
    {
        const char *name;
        const char *typed;
        int result;
        bool chosen;
        bool toldNotAvailable;
    } const cases[] = {{"ok", "Mine.dsl", mrOk, true, false},
                       {"cancel", "Mine.dsl", mrCancel, false, false},
                       {"outside_the_folder", "../x.dsl", mrOk, false, true},
                       {"a_path", "/etc/x.dsl", mrOk, false, true}};
    for (const auto &c : cases) {
        scriptedPresenter().reset();
        const QString typed = QString::fromUtf8(c.typed);
        // The callback copies what it needs, and the cast relies on chooseDiseaseList presenting
        // this very form.
        scriptedPresenter().answerModal([typed, c](QDialog &dialog) {
            auto &form = static_cast<TDiseaseListSelectForm &>(dialog);
            EXPECT_EQ(box(form).currentText(), QStringLiteral("Current.dsl"));
            box(form).setCurrentText(typed);
            return c.result;
        });
        // An answer is queued just where a message is due, so the pending() count of 0 below shows
        // that it was used.
        if (c.toldNotAvailable)
            scriptedPresenter().answerMessage(mrOk);
        const std::optional<QString> chosen = chooseDiseaseList(QStringLiteral("Current.dsl"));
        // "../x.dsl" and "/etc/x.dsl" are confirmed with mrOk and still yield no name, with one
        // message each; "Mine.dsl" under mrCancel yields none and no message.
        EXPECT_EQ(chosen.has_value(), c.chosen) << c.name;
        EXPECT_EQ(chosen.value_or(QString()), c.chosen ? typed : QString()) << c.name;
        EXPECT_EQ(scriptedPresenter().messages.size(), c.toldNotAvailable ? 1u : 0u) << c.name;
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << c.name;
    }
}

} // namespace
