/*
 * Checks how an ethnicity the database does not know is resolved through the chooser dialog. The
 * fixture replaces the Ethnicities table with four rows, and checkEthnicity then runs with a
 * scripted Retry followed by a scripted chooser. The tests follow the chosen entry back to its
 * database id, check that leaving without a confirmed choice gives -1, and last drive the form
 * directly without the source.
 */
#include "../database/TSQLiteSource.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uchooseEthnicityForm.h"
#include "window/forms/uLibraryHooks.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The pedigree source over the fixture database, with the window's forms object answering
// what the source asks of later units.
class EthnicityChooser : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // Ids unlike the places in the list, which follows the data module's order.
        exec(QStringLiteral("DELETE FROM Ethnicities"));
        exec(QStringLiteral("INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) VALUES "
                            "(40, 'Basque'), (12, 'Sami'), (77, 'Romani'), (5, 'Maori')"));
        // The module loads its list after the inserts, so the chooser offers these four rows and
        // not the ones just deleted.
        ASSERT_TRUE(fModule->loadEthnicitiesTable());
        fHooks.emplace(&fWindow);
    }
    void TearDown() override
    {
        // The hooks go before the base fixture is torn down, the reverse of the order in SetUp.
        fHooks.reset();
        TSQLiteSourceTest::TearDown();
    }
    /** checkEthnicity's Retry for the text, the chooser answered by `answer`. */
    int retryWith(const QString &text, std::function<int(TchooseEthnicityForm &)> answer)
    {
        // Two answers are needed: Retry for the message that reports the text, then one for the
        // chooser that Retry opens.
        scriptedPresenter().answerMessage(mrRetry);
        scriptedPresenter().answerModal([answer](QDialog &dialog) {
            // The cast is unchecked, so the chooser must be the dialog shown next; the first test
            // confirms this by its class name in modals.
            return answer(static_cast<TchooseEthnicityForm &>(dialog));
        });
        return fSource->checkEthnicity(text);
    }
    static QComboBox &list(TchooseEthnicityForm &form)
    {
        return *form.findChild<QComboBox *>(QStringLiteral("EthnicityCB"));
    }

    QWidget fWindow;
    std::optional<TLibraryHooks> fHooks;
};

TEST_F(EthnicityChooser, retryShowsTheChooserAndTheChosenIdIsTheResult)
{
    QStringList shown;
    QString value;
    const int id = retryWith(QStringLiteral("Roma"), [&](TchooseEthnicityForm &form) {
        for (int i = 0; i < list(form).count(); ++i)
            shown << list(form).itemText(i);
        value = form.findChild<QLabel *>(QStringLiteral("ValueLabel"))->text();
        EXPECT_EQ(form.ethValue, 0);
        // Place 2 in the list is Basque, stored with id 40, so a result of 40 shows that the id is
        // returned and not the place.
        list(form).setCurrentIndex(2);
        form.OKBtnClick();
        return form.result();
    });
    EXPECT_EQ(id, 40);
    EXPECT_EQ(shown, QStringList({"Maori", "Sami", "Basque", "Romani"}));
    EXPECT_EQ(value, QStringLiteral("Roma"));
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TchooseEthnicityForm")});
}

TEST_F(EthnicityChooser, noChoiceCancelAndTheFrameAllGiveNone)
{
    struct
    {
        const char *name;
        std::function<int(TchooseEthnicityForm &)> answer;
    } const cases[] = {
        {"ok_without_a_choice",
         [](TchooseEthnicityForm &form) {
             form.OKBtnClick();
             return form.result();
         }},
        {"cancel",
         [](TchooseEthnicityForm &form) {
             // An entry is picked before leaving, so the -1 shows that a choice is dropped unless
             // OK confirms it.
             list(form).setCurrentIndex(1);
             form.CancelBtnClick();
             return form.result();
         }},
        {"frame_close",
         [](TchooseEthnicityForm &form) {
             list(form).setCurrentIndex(1);
             form.reject();
             return form.result();
         }},
    };
    for (const auto &c : cases) {
        // Each case starts from a fresh presenter, so nothing recorded or queued by the case
        // before it carries over.
        scriptedPresenter().reset();
        EXPECT_EQ(retryWith(QStringLiteral("Roma"), c.answer), -1) << c.name;
    }
}

TEST_F(EthnicityChooser, theFormKeepsZeroUntilItIsClosed)
{
    TchooseEthnicityForm form;
    form.ethnicity = QStringLiteral("Sorbian");
    form.FormShow();
    EXPECT_EQ(form.ethValue, 0);
    EXPECT_EQ(list(form).count(), 4);
    EXPECT_EQ(list(form).currentIndex(), -1);
    // Place 3 is Romani with id 77; ethValue takes that id at OK and is still 0 when the form has
    // just been shown.
    list(form).setCurrentIndex(3);
    form.OKBtnClick();
    EXPECT_EQ(form.ethValue, 77);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
