/*
 * Drives the colour and pattern forms for manifestations against a SQLite test database and checks
 * what reaches the family's rows, the shared key and the settings. The fixture puts two diseases
 * in the key and records non-SELECT statements, so a test can tell a pending edit from a written
 * one. Answers for modal dialogs and messages are queued through ui() before the click that opens
 * them, and a queued answer can itself click buttons and queue the next one. Some tests run a form
 * through showManifestationColours; others construct it, set its mode and call FormShow by hand.
 */
#include "TSQLiteSource.h"
#include "admin/forms/uManifestationColourForm.h"
#include "admin/forms/uManifestationPatternForm.h"
#include "database/uManifestationColours.h"
#include "model/uPedigree.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// TColor keeps blue in its high byte and red in its low one, so 0xFF0000 is blue while the 255
// used below is red.
constexpr TColor kBlue = 0xFF0000;

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

/** The showcase family and its two diseases in the shared key, the library's source in place. */
class ManifestationColourForm : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would go on to use fSource.
        if (HasFatalFailure())
            return;
        fSourceInPlace.emplace(*fSource);
        fPedigree.setDBPedigreeID(fixtures::kShowcaseID);
        // The order of these two calls fixes the indexes used below: index 0 is 501 and index 1 is
        // 502, in the key as well as in the forms' lists.
        Manifestations().addManifestation(q("Breast cancer"), 255, 1, 501, QString());
        Manifestations().addManifestation(q("Ovarian cancer"), 32768, 4, 502, QString());
        // Recording starts last, so fWrites holds nothing from the setup and a test can count the
        // statements its own steps cause.
        fRecording.emplace([this](const QString &sql, const QVariantList &) {
            if (!sql.startsWith(QLatin1String("SELECT")))
                fWrites << sql;
            return true;
        });
    }
    void TearDown() override
    {
        // Released before the base cleans up, because it was built from the base's fSource.
        fSourceInPlace.reset();
        TSQLiteSourceTest::TearDown();
    }

    // Looks the widget up by object name at any depth below the form. Being static, it can also be
    // called from answers that capture nothing.
    template <typename T> static T &child(QWidget &form, const char *name)
    {
        T *widget = form.findChild<T *>(q(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    static void click(QWidget &form, const char *button)
    {
        child<QPushButton>(form, button).click();
    }
    /** The showcase family's stored value of the disease ("colour" or "Pattern"). */
    int family(const char *column, int id)
    {
        // Reads the database row rather than the key in memory, so a test can check the two
        // separately. The column is put into the text because SQL cannot bind a column name.
        return scalar(q("SELECT %1 FROM PedigreeManifestations WHERE PedigreeID=%2 AND "
                        "ManifestationID=%3")
                          .arg(q(column))
                          .arg(fixtures::kShowcaseID)
                          .arg(id))
            .toInt();
    }
    /** The colour dialog's answer: `colour` chosen with OK. */
    void chooseColour(TColor colour)
    {
        // Has to be queued before the button is clicked. The cast to a reference throws
        // std::bad_cast if the dialog that opens is not a colour dialog.
        ui().answerModal([colour](QDialog &dialog) {
            dynamic_cast<QColorDialog &>(dialog).setCurrentColor(toQColor(colour));
            return int(QDialog::Accepted);
        });
    }

    TPedigree fPedigree;
    std::optional<TScopedInstance<TPedigreeDBSource>> fSourceInPlace;
    QStringList fWrites;
};

TEST_F(ManifestationColourForm, listsTheKeyWithSwatchesAndWritesAChosenColourOnClose)
{
    // This answer runs while showManifestationColours has the form open; the colour dialog then
    // opens on top of it and takes the answer queued inside.
    ui().answerModal([this](QDialog &dialog) {
        auto &list = child<QListWidget>(dialog, "ManifestationsLB");
        EXPECT_EQ(dialog.windowTitle(), q("Manifestations and Colours"));
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(list.item(1)->text(), q("Ovarian cancer"));
        EXPECT_FALSE(list.item(1)->icon().isNull());
        EXPECT_EQ(list.item(1)->sizeHint().height(), 20);
        // Without a selection the colour dialog does not open.
        click(dialog, "EditColourBtn");
        list.setCurrentRow(1);
        chooseColour(kBlue);
        click(dialog, "EditColourBtn");
        // changedColours is indexed by list row, so row 1 stands for disease 502. The choice is
        // held here until the form closes.
        EXPECT_EQ(static_cast<TManifestationColourForm &>(dialog).colours().changedColours[1],
                  kBlue);
        EXPECT_TRUE(fWrites.isEmpty());
        click(dialog, "CloseBtn");
        return dialog.result();
    });
    EXPECT_EQ(showManifestationColours(&fPedigree, true, nullptr), int(mrOk));
    // The edit button was clicked twice but a single colour dialog is listed, which proves that
    // the click without a selection opened none.
    EXPECT_EQ(ui().modals,
              (std::vector<QString>{q("TManifestationColourForm"), q("ColorDialog1")}));
    EXPECT_EQ(family("colour", 502), kBlue);
    EXPECT_EQ(family("colour", 501), 255);
    // One statement for two diseases: the unchanged colour of 501 is not written again.
    EXPECT_EQ(fWrites.size(), 1);
    EXPECT_EQ(Manifestations().getManifestation(1)->colour(), kBlue);
}

// Colours wait for Close, but a pattern is written at the click, so cancelling both forms still
// leaves the new pattern stored.
TEST_F(ManifestationColourForm, cancelDiscardsColoursButNotThePatternsWrittenMeanwhile)
{
    ui().answerModal([this](QDialog &dialog) {
        auto &list = child<QListWidget>(dialog, "ManifestationsLB");
        list.setCurrentRow(0);
        chooseColour(kBlue);
        click(dialog, "EditColourBtn");
        // Queued after the colour dialog has used up its answer, so this one goes to the pattern
        // form.
        ui().answerModal([](QDialog &patterns) {
            auto &rows = child<QTreeWidget>(patterns, "ManifestationsLB");
            auto &swatches = child<QListWidget>(patterns, "PatternsLB");
            EXPECT_EQ(patterns.windowTitle(), q("Manifestation Patterns Form"));
            EXPECT_EQ(swatches.count(), 10);
            EXPECT_EQ(swatches.item(9)->text(), q("10"));
            EXPECT_FALSE(swatches.item(0)->icon().isNull());
            EXPECT_EQ(swatches.item(0)->sizeHint().height(), 17);
            EXPECT_EQ(rows.topLevelItemCount(), 2);
            // EXPECT does not stop the test, so this leaves before a missing second row would be
            // dereferenced.
            if (rows.topLevelItemCount() != 2)
                return int(mrCancel);
            EXPECT_EQ(rows.topLevelItem(1)->text(1), q("4"));
            EXPECT_EQ(rows.topLevelItem(1)->text(2), q("502"));
            rows.setCurrentItem(rows.topLevelItem(1));
            // The argument is the swatch's index from zero while patterns count from one: index 6
            // stores pattern 7, just as the swatch at index 9 is labelled 10.
            static_cast<TManifestationPatternForm &>(patterns).PatternClick(6);
            EXPECT_EQ(rows.topLevelItem(1)->text(1), q("7"));
            // Cancelling here does not take back the pattern, as the checks after the outer form
            // show.
            return int(mrCancel);
        });
        click(dialog, "EditPatternsBtn");
        click(dialog, "CancelBtn");
        return dialog.result();
    });
    EXPECT_EQ(showManifestationColours(&fPedigree, true, nullptr), int(mrCancel));
    EXPECT_EQ(family("Pattern", 502), 7);
    EXPECT_EQ(Manifestations().getManifestation(1)->pattern(), 7);
    EXPECT_EQ(family("colour", 501), 255);
    // The one write is the pattern; the blue chosen for 501 was dropped with the form.
    EXPECT_EQ(fWrites.size(), 1);
}

TEST_F(ManifestationColourForm, aPatternWithoutASelectedManifestationChangesNothing)
{
    for (const bool isUser : {true, false}) {
        SCOPED_TRACE(isUser);
        // Clears the messages of the previous pass, so the count below is about this pass alone.
        ui().reset();
        TManifestationPatternForm form(nullptr);
        form.isUser = isUser;
        form.basePedigree = isUser ? &fPedigree : nullptr;
        // The form is not shown in this test, so its show handler is called by hand to fill it.
        form.FormShow();
        ui().answerMessage(mrOk);
        form.PatternClick(2);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, q("Changing patterns"));
        EXPECT_EQ(ui().messages[0].instruction,
                  q("Please select an item from the manifestations First"));
        EXPECT_TRUE(fWrites.isEmpty());
    }
}

TEST_F(ManifestationColourForm, theCheckBoxIsStoredInTheSettingOfItsModeOnCloseOnly)
{
    const struct
    {
        // Selects the family's setting (true) or the installation's (false).
        bool isUser;
        bool byClose;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "isUser " << c.isUser << " byClose " << c.byClose);
        // Both settings go back to false on each pass; otherwise a value stored by an earlier case
        // could pass for the result of this one.
        fSettings.setUseLocalDefinedPatterns(false);
        fSettings.setUseDefinedPatterns(false);
        TManifestationPatternForm form(nullptr);
        form.isUser = c.isUser;
        form.basePedigree = c.isUser ? &fPedigree : nullptr;
        form.FormShow();
        child<QCheckBox>(form, "AlwaysUsePatternsCB").setChecked(true);
        if (c.byClose)
            click(form, "CloseBtn");
        else
            form.reject();
        // Checking both settings also shows that the other mode's one stays untouched: {false,
        // true} gives local false and global true, and the two reject cases leave both false.
        EXPECT_EQ(fSettings.useLocalDefinedPatterns(), c.isUser && c.byClose);
        EXPECT_EQ(fSettings.UseDefinedPatterns(), !c.isUser && c.byClose);
    }
    // The box shows the setting of its mode.
    fSettings.setUseDefinedPatterns(true);
    // isUser is left at its initial value. The local setting is still false from the last case, so
    // a checked box can come only from the global one.
    TManifestationPatternForm global(nullptr);
    global.FormShow();
    EXPECT_TRUE(child<QCheckBox>(global, "AlwaysUsePatternsCB").isChecked());
}

// A new default reaches no stored family, so the first change of one says so; a family's own
// colours and a colour chosen again unchanged say nothing.
TEST_F(ManifestationColourForm, aChangedDefaultTellsOnceThatStoredFamiliesKeepTheirColours)
{
    const struct
    {
        const char *name;
        bool isUser;
        TColor chosen;
        bool told;
    } cases[] = {{"installation default changed", false, kBlue, true},
                 {"installation default chosen unchanged", false, 32768, false},
                 {"family colour changed", true, kBlue, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        // Restores the default on each pass, so that choosing 32768 in the second case really is
        // choosing the same colour again.
        exec(q("UPDATE Manifestations SET Colour=32768"));
        TManifestationColourForm form(nullptr);
        form.isUser = c.isUser;
        form.basePedigree = c.isUser ? &fPedigree : nullptr;
        form.FormShow();
        child<QListWidget>(form, "ManifestationsLB").setCurrentRow(0);
        chooseColour(c.chosen);
        // An answer is queued only where a message is expected; in the other cases the count below
        // must be zero.
        if (c.told)
            ui().answerMessage(mrOk);
        click(form, "EditColourBtn");
        // 255 differs from the blue just chosen, so this is a real second change, and the count of
        // one shows that it stayed silent.
        if (c.told) {
            // A second change is not told again.
            chooseColour(255);
            click(form, "EditColourBtn");
        }
        ASSERT_EQ(ui().messages.size(), c.told ? 1u : 0u);
        if (!c.told)
            continue;
        EXPECT_EQ(ui().messages[0].title, q("Manifestations and Colours"));
        EXPECT_EQ(ui().messages[0].instruction,
                  q("Families already stored keep their own colours"));
        EXPECT_EQ(ui().messages[0].content,
                  q("The new colour becomes the default when you close this form with Close. A "
                    "family that is already stored keeps the colour it has; to give every stored "
                    "family the default colours, open this form again and choose \"Set colours "
                    "to default...\"."));
    }
}

TEST_F(ManifestationColourForm, globalDefaultsAskFirstAndTheFormStaysOpen)
{
    // The marker 1 differs from the default 65280, so a row that was reset can be told from one
    // left alone.
    exec(q("UPDATE PedigreeManifestations SET colour=1"));
    // Cancel has to come first: it leaves the marker in place for the Yes pass, which overwrites
    // it.
    for (const int answer : {int(mrCancel), int(mrYes)}) {
        SCOPED_TRACE(answer);
        ui().reset();
        TManifestationColourForm form(nullptr);
        form.FormShow();
        EXPECT_EQ(child<QListWidget>(form, "ManifestationsLB").count(), 2);
        ui().answerMessage(answer);
        click(form, "DefaultBtn");
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, q("Setting colours to their defaults"));
        EXPECT_EQ(ui().messages[0].instruction,
                  q("This process will reset all the manifestation colours for all pedigrees!"));
        // Still zero, since neither answer closes the form.
        EXPECT_EQ(form.result(), 0);
        EXPECT_EQ(family("colour", 502), answer == mrYes ? 65280 : 1);
    }
}

TEST_F(ManifestationColourForm, pedigreeDefaultsCloseTheFormWithoutTheOtherEdits)
{
    // Disease 501 is changed in the key and 502 as a pending edit in the form, so the reset has to
    // deal with both kinds of change.
    Manifestations().getManifestation(0)->setColour(kBlue);
    TManifestationColourForm form(nullptr);
    form.isUser = true;
    form.basePedigree = &fPedigree;
    form.FormShow();
    form.colours().changedColours[1] = kBlue;
    click(form, "DefaultBtn");
    EXPECT_EQ(form.result(), int(mrOk));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(Manifestations().getManifestation(0)->colour(), 255);
    // 502 entered the key with 32768 and had blue pending. Getting 65280 shows that the default is
    // applied, not the earlier colour or the edit.
    EXPECT_EQ(Manifestations().getManifestation(1)->colour(), 65280);
    EXPECT_EQ(family("colour", 502), 65280);
}

} // namespace
