#pragma once

// The risk models on a new installation, whatever the engine: the family "mother breast cancer
// 45, sister breast cancer 36, maternal grandmother ovarian cancer 58" before and after its
// diseases are linked to the analyses. A fixture derives and opens `fModule` on its database.

#include "TManchesterFamily.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDataModule.h"
#include "model/uManifestations.h"
#include "risk/uManchester.h"
#include "risk/uNiceGuidelines.h"

#include <QAction>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

struct TModelRun
{
    int shown = 0;
    QStringList lines;
    QStringList stored;
};

template <typename TModel> TModelRun runFromTheMenu(TPedigree &pedigree)
{
    TRecordingModel<TModel> model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&pedigree, count, actions);
    TManchesterResultsWindow window;
    if (count == 1)
        actions[0]->trigger();
    return {window.shown, window.shownLines, model.storedLines};
}

class NewInstallationRisksCase : public ::testing::Test
{
protected:
    void TearDown() override
    {
        scriptedPresenter().reset();
        fModule.reset();
    }

    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(fModule->PedigreeDBConnection.database());
        ASSERT_TRUE(query.prepare(sql)) << sql.toStdString();
        for (const QVariant &value : values)
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    /** The disease as the program makes it when it is first entered: stored, with no analysis. */
    int disease(const char *name)
    {
        const int id = ++fDiseases;
        exec(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name) VALUES (?, ?)"),
             {id + 1000, QString::fromUtf8(name)});
        QString text = QString::fromUtf8(name);
        return Manifestations().findByName(text, -1, 0, true, id + 1000, QString());
    }
    void diagnose(int person, int diseaseAt, int age)
    {
        int index = -1;
        bool changed = false;
        fFamily[person].addManifestation(diseaseAt, age, 0, 0, 0, index, changed, -1);
    }

    void expectModelsSayTheyCannotCountUntilTheDiseasesAreLinked()
    {
        const int breast = disease("Breast cancer");
        const int ovarian = disease("Ovarian cancer");
        const int grandmother = fFamily.woman(-1, -1, 80);
        const int mother = fFamily.woman(grandmother, fFamily.man(-1, -1, 82), 60);
        const int father = fFamily.man(-1, -1, 62);
        const int woman = fFamily.woman(mother, father, 35);
        const int sister = fFamily.woman(mother, father, 38);
        diagnose(mother, breast, 45);
        diagnose(sister, breast, 36);
        diagnose(grandmother, ovarian, 58);
        fFamily[woman].setProbandStatus(consultand);
        fFamily.pedigree.addProband(&fFamily[woman]);

        const auto unlinked = [](const char *analyses) {
            return QStringLiteral("Link the diseases to the analyses %1: close the family to "
                                  "reach the start window, where an administrator chooses "
                                  "\"Administer database\", then tab \"Edit...\", \"Edit "
                                  "analyses...\". Then open the family again and run the "
                                  "calculation.")
                .arg(QString::fromUtf8(analyses));
        };
        const struct
        {
            const char *name;
            std::function<TModelRun()> run;
            QString content;    // of the message before the diseases are linked
            QStringList linked; // lines of the results shown once they are
        } cases[] = {
            // One set {woman, mother, sister, grandmother}: mother 45 scores 3/3/3/3 and PAT 4,
            // sister 36 4/4/4/4 and PAT 4, grandmother's ovarian cancer at 58 8/0/8/5 and PAT 5.
            {"Manchester",
             [&] { return runFromTheMenu<TManchesterRisks>(fFamily.pedigree); },
             unlinked("\"Breast cancer\", \"Ovarian cancer\", \"Prostate cancer\" and "
                      "\"Pancreatic cancer\""),
             {QStringLiteral("    BrCa1 score  : 15"),
              QStringLiteral("      (BrCa2 -ve): 15"),
              QStringLiteral("    BrCa2 score  : 7"),
              QStringLiteral("      (BrCa1 -ve): 12"),
              QStringLiteral("   Combined score: 27"),
              QStringLiteral("    PAT score    : 13")}},
            // Mother (45) and sister (36) are first-degree relatives: F = 2, 81 div 2 = 40 < 50;
            // the maternal grandmother's ovarian cancer counts as first degree: box A.
            {"NICE",
             [&] { return runFromTheMenu<TNiceGuidelines>(fFamily.pedigree); },
             unlinked("\"Breast cancer\", \"Ovarian cancer\", \"Sarcoma\", \"Glioma\" and "
                      "\"Adrenal cortical cancer\""),
             {QStringLiteral("  Refer this patient to secondary care - \r\n"
                             "  BoxA is ticked\r\n"
                             "     there are two close relatives with breast cancer\r\n"
                             "       diagnosed at an average age less than 50\r\n"
                             "     there are close relatives with breast and ovarian cancer\r\n")}},
        };
        for (const auto &c : cases) {
            scriptedPresenter().reset();
            scriptedPresenter().answerMessage(mrOk);
            const TModelRun refused = c.run();
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u) << c.name;
            const auto &message = scriptedPresenter().messages[0];
            EXPECT_EQ(message.title, QStringLiteral("Calculating risk")) << c.name;
            EXPECT_EQ(message.instruction,
                      QStringLiteral("No disease of the database is linked to the analyses of "
                                     "this calculation, so none of the family's diagnoses would "
                                     "count."))
                << c.name;
            EXPECT_EQ(message.content, c.content) << c.name;
            EXPECT_EQ(refused.shown, 0) << c.name;
            EXPECT_TRUE(refused.stored.isEmpty()) << c.name;
        }

        // Breast and ovarian cancer linked, as "Edit analyses..." writes them.
        for (const auto &[at, tag] : {std::pair{breast, 301}, std::pair{ovarian, 302}})
            exec(QStringLiteral("INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) "
                                "VALUES (?, ?)"),
                 {Manifestations().getManifestation(at)->DBID(), tag});
        for (const auto &c : cases) {
            scriptedPresenter().reset();
            const TModelRun run = c.run();
            EXPECT_TRUE(scriptedPresenter().messages.empty()) << c.name;
            ASSERT_EQ(run.shown, 1) << c.name;
            for (const QString &line : c.linked)
                EXPECT_TRUE(run.lines.contains(line)) << c.name << ": " << line.toStdString();
            EXPECT_EQ(run.stored, run.lines) << c.name;
        }
    }

    TManchesterFamily fFamily;
    std::unique_ptr<TPedigreeDataModule> fModule = std::make_unique<TPedigreeDataModule>();
    int fDiseases = 0;
};
