// A family taken with the questionnaire and stored on the loopback MariaDB server: its row and
// its individuals in one transaction; a write that fails in the middle leaves none of them.
#include "TFamilyRowsMariaDb.h"
#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/forms/uTemplateForm.h"
#include "sources/uFamilyQuestionnaire.h"
#include "sources/uQuestionnaire.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

/** A questionnaire that takes a mother and her two children. */
class TThreeOfAFamily final : public IFamilyQuestionnaire
{
public:
    // Adds the three people straight to the pedigree it is handed, with only their sex set, and
    // returns mrOk as an accepted form would. Each symbol is completed before the move, since the
    // local pointer is empty afterwards.
    int showFor(TPedigree &basePedigree, int) override
    {
        for (const eSexes sex : {female, male, female}) {
            auto ind = std::make_unique<TSymbol>();
            ind->setSex(sex);
            basePedigree.addSymbol(std::move(ind));
        }
        return mrOk;
    }
};

// Both cases enter the same family number, the failing one first, and are measured against one
// count taken before them. The second can therefore add exactly its own rows only if the first
// left nothing behind.
TEST(QuestionnaireSourceMariaDb, aQuestionnaireFamilyIsStoredWholeOrNotAtAll)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_questionnaire")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule module;
    ASSERT_TRUE(
        module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    QObject owner;
    TPedigreeDBSource db(&owner, &module);
    const TScopedInstance<TPedigreeDBSource> dbInPlace(db);
    TPedigreeDBWriter writer(db);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    Manifestations().setDiseaseTable(&module.PedigreeDiseaseTable);
    // The source gets neither the form nor the questionnaire through its constructor; both are put
    // in place as the current instances of their interfaces.
    TWindowTemplateForm form;
    const TScopedInstance<ITemplateForm> formInPlace(form);
    TThreeOfAFamily questionnaire;
    const TScopedInstance<IFamilyQuestionnaire> questionnaireInPlace(questionnaire);
    TQuestionnaireSource source(&owner, &module, [&db] { return &db; });

    const auto rows = [&module] { return familyRowCount(module); };
    const int before = rows();
    struct Case
    {
        const char *name;
        bool failing;
        int result;
        int added;
    };
    // The stored case adds 4 rows: 3 individuals and 1 pedigree row. Success is 0 here and a
    // failed write is -1.
    const Case cases[] = {{"a write fails", true, -1, 0}, {"stored", false, 0, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        // Plays the user in the number form: types the family number, ticks the questionnaire box
        // and presses OK. The cast to a reference throws if some other dialog is shown. The form's
        // own result is returned and not a fixed mrOk, so what its OK handler decides reaches the
        // source.
        scriptedPresenter().answerModal([](QDialog &dialog) {
            auto &numberForm = dynamic_cast<TTemplateForm &>(dialog);
            numberForm.NumberEB()->setText(QStringLiteral("MDB-Q1"));
            numberForm.questionnaireBox()->setChecked(true);
            numberForm.OKBtnClick();
            return numberForm.result();
        });
        // Inputs are answered in the order they are asked: the first gets no value, the second the
        // name expected in PedigreeName below. Its apostrophe has to reach the column unchanged.
        scriptedPresenter().answerInput(std::nullopt);
        scriptedPresenter().answerInput(QStringLiteral("O'Neill family"));
        int inserts = 0;
        std::optional<TFreshInstance<TStatementRecorder>> recording;
        // Only the failing case puts the recorder in place, so the second case writes undisturbed.
        if (c.failing) {
            recording.emplace(failSecondIndividualInsert(inserts));
            for (int i = 0; i < 4; ++i)
                scriptedPresenter().answerMessage(mrOk);
        }
        TPedigree pedigree;
        QString info;
        bool boxSet = true;
        EXPECT_EQ(source.getPedigree(201, pedigree, info, {}, boxSet, false), c.result);
        // The recorder goes first, so that the row count and the query below run without it.
        recording.reset();
        scriptedPresenter().reset();
        EXPECT_EQ(rows(), before + c.added);
        QSqlQuery stored(module.PedigreeDBConnection.database());
        stored.prepare(
            QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE UserPedigreeID = ?"));
        stored.addBindValue(QStringLiteral("MDB-Q1"));
        ASSERT_TRUE(stored.exec());
        // A missing row and an empty name both read as an empty string here; the row count above
        // is what shows that the failed write left no row.
        EXPECT_EQ(stored.next() ? stored.value(0).toString() : QString(),
                  c.failing ? QString() : QStringLiteral("O'Neill family"));
    }
    // The table lives in the local module, so the shared key has to let go of it before the module
    // is destroyed.
    Manifestations().setDiseaseTable(nullptr);
}

} // namespace
