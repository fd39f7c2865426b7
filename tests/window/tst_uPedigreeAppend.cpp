#include "../database/TSQLiteSource.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uPresenter.h"
#include "model/uHideMatchForms.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>

namespace {

/** A match form that picks the first individual of each family, or answers Cancel. */
class TFirstOfEach final : public IMatchGenerationsForm
{
public:
    int showMatchGenerations(TPedigree &, TPedigree &, int &base, int &added) override
    {
        ++shown;
        if (answer == mrOk)
            base = added = 0;
        return answer;
    }
    int answer = mrOk;
    int shown = 0;
};

class TSentinelHost final : public IPedigreeAppendHost
{
public:
    void appendPedigree(TPedigree &, TPedigree &) override {}
    void pedigreeAppended() override {}
};

/**
 * Answers one code with a new family of its own individuals (mother, father and child, or
 * nobody, as a family made from a template) asking to merge family "10" into it.
 */
class TQuestionnaireStandIn : public TPedigreeSources
{
public:
    explicit TQuestionnaireStandIn(bool withTrio)
        : TPedigreeSources(nullptr)
        , fWithTrio(withTrio)
    {}
    bool actionsVersionNumber(int num) override { return num == 700; }
    int getPedigree(int,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &,
                    bool &,
                    bool) override
    {
        if (fWithTrio) {
            TSymbol *mum = pedigree.addSymbol();
            mum->setSex(female);
            TSymbol *dad = pedigree.addSymbol();
            dad->setSex(male);
            TSymbol *child = pedigree.addSymbol();
            child->setMumID(0);
            child->setDadID(1);
        }
        addPedInfo = QStringLiteral("500/|\\10");
        return 34990;
    }

private:
    bool fWithTrio;
};

} // namespace

// ---- the window answers the sources' appends ----

class PedigreeWindowAppend : public WindowFixture
{
};

TEST_F(PedigreeWindowAppend, TheWindowAppendsWhileItLivesAndPutsTheFormerHostBackAfter)
{
    TSentinelHost sentinel;
    IPedigreeAppendHost *const before = setPedigreeAppendHost(&sentinel);
    TFreshInstance<TFirstOfEach, IMatchGenerationsForm> match;
    makeForm();
    IPedigreeAppendHost *host = pedigreeAppendHost();
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host, &sentinel);

    pedigree().addSymbol()->setRow(4);
    TPedigree added;
    added.addSymbol()->setLastName(QStringLiteral("Elm"));
    host->appendPedigree(pedigree(), added);
    EXPECT_EQ(match->shown, 1);
    ASSERT_EQ(pedigree().numSymbols(), 2);
    EXPECT_EQ(pedigree().getSymbol(1)->LastName(), QStringLiteral("Elm"));
    host->pedigreeAppended();
    EXPECT_NE(object().StructuredPedigree(), nullptr) << "the whole family is laid out again";

    fForm.reset();
    EXPECT_EQ(pedigreeAppendHost(), &sentinel);
    setPedigreeAppendHost(before);
}

// ---- the questionnaire's merge, stored in SQLite ----

class QuestionnaireMerge : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        ASSERT_TRUE(fLibrary.isValid());
        setDrawingOrigin(0, 0);
        // The window's own host does the append, and the database writer stores it, as when
        // the library runs.
        fWindow = std::make_unique<TPedigreeForm>(nullptr, false);
        fWriter = std::make_unique<TPedigreeDBWriter>(*fSource);
        fWriterInPlace.emplace(*fWriter);
    }
    void TearDown() override
    {
        fWriterInPlace.reset();
        fObject.reset();
        fWriter.reset();
        fSources.clear();
        fWindow.reset();
        scriptedPresenter().reset();
        TSQLiteSourceTest::TearDown();
    }

    /** The rows of a query, each as its values joined. */
    QStringList rows(const QString &sql)
    {
        QStringList result;
        QSqlQuery q(pedigreeDB());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString());
            result.append(values.join(QLatin1Char('|')));
        }
        return result;
    }
    /** Everything stored of the showcase family "10". */
    QStringList showcaseRows()
    {
        const QString ofShowcase = QString::number(fixtures::kShowcaseID);
        QStringList all =
            rows(QStringLiteral("SELECT * FROM Individuals WHERE PedigreeID=%1 ORDER BY "
                                "InternalIndividualID")
                     .arg(ofShowcase));
        all += rows(QStringLiteral("SELECT m.* FROM IndividualManifestations m JOIN Individuals i "
                                   "ON m.InternalIndividualID=i.InternalIndividualID WHERE "
                                   "i.PedigreeID=%1 ORDER BY m.IndividualManiestationsfID")
                        .arg(ofShowcase));
        all += rows(QStringLiteral("SELECT * FROM PedigreeObjects WHERE PedigreeID=%1 ORDER BY "
                                   "ObjectID")
                        .arg(ofShowcase));
        return all;
    }

    int diagnosesOf(int pedigreeID)
    {
        return int(rows(QStringLiteral("SELECT m.IndividualManiestationsfID FROM "
                                       "IndividualManifestations m JOIN Individuals i ON "
                                       "m.InternalIndividualID=i.InternalIndividualID WHERE "
                                       "i.PedigreeID=%1")
                            .arg(pedigreeID))
                       .size());
    }

    /** Loads a new family that asks to merge "10" into it and checks what was stored. */
    void mergeAndCheck(bool withTrio, int own, int formShown)
    {
        const QStringList before = showcaseRows();
        const int showcaseDiagnoses = diagnosesOf(fixtures::kShowcaseID);
        fSources.push_back(std::make_unique<TQuestionnaireStandIn>(withTrio));
        fSources.push_back(std::move(fSource));
        QString info;
        bool boxSet = false;
        ASSERT_EQ(fObject->loadPedigree(QString(), -1, 700, info, QString(), fSources, 1, boxSet),
                  0);

        EXPECT_EQ(fMatch->shown, formShown);
        TPedigree &merged = fObject->Pedigree();
        const int id = merged.DBPedigreeID();
        ASSERT_NE(id, -1);
        ASSERT_GT(merged.numSymbols(), own) << "the stored family came in";
        EXPECT_EQ(showcaseRows(), before) << "the stored family's own rows are not touched";

        // Every individual appended has a row of the new family, with its parents among them.
        for (int i = own; i < merged.numSymbols(); ++i) {
            SCOPED_TRACE(i);
            const TSymbol *sym = merged.getSymbol(i);
            ASSERT_FALSE(sym->getDBID(PedigreeDB).isEmpty());
            for (int parent : {sym->MumID(), sym->DadID()})
                EXPECT_TRUE(parent == -1 || (parent >= own && parent < merged.numSymbols()))
                    << parent;
            EXPECT_EQ(rows(QStringLiteral("SELECT PedigreeID, MumID, DadID FROM Individuals "
                                          "WHERE InternalIndividualID=%1")
                               .arg(sym->getDBID(PedigreeDB))),
                      QStringList{
                          QStringLiteral("%1|%2|%3").arg(id).arg(sym->MumID()).arg(sym->DadID())});
        }
        EXPECT_EQ(diagnosesOf(id), showcaseDiagnoses) << "the diagnoses come along as new rows";
    }

    TTemporaryLibrary fLibrary;
    TNoPrinter fNoPrinter;
    std::unique_ptr<TPedigreeForm> fWindow;
    std::unique_ptr<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    TFreshInstance<TFirstOfEach, IMatchGenerationsForm> fMatch;
    TPedigreeObject::TSourceList fSources;
    std::unique_ptr<TPedigreeObject> fObject = std::make_unique<TPedigreeObject>();
};

TEST_F(QuestionnaireMerge, TheStoredFamilyIsCopiedIntoAFamilyOfThreeLinedUpByTheForm)
{
    mergeAndCheck(true, 3, 1);
}

TEST_F(QuestionnaireMerge, AnEmptyFamilyMadeFromATemplateTakesTheStoredOneWithoutAsking)
{
    mergeAndCheck(false, 0, 0);
}
