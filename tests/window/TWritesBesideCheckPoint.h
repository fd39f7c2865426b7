#pragma once

// Every write the program makes on the pedigree connection that is not the check-pointed
// family's own, made while the family "10" is check-pointed: each list editor the window reaches
// (refused as it opens) and a write of a list's row made without it, the user's own settings,
// the administration's tools and another family's rows are refused before a row changes, told
// once; the action log's rows are kept apart and stand whether the check-point is posted or
// cleared. The family's own edit goes into the check-point as before. Every table is compared as
// the connection itself reads it inside the check-point, and as a second connection reads it
// after the post or the clear.

#include "TCopyPairs.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uChangePasswordForm.h"
#include "admin/forms/uDBDiseasesEditForm.h"
#include "admin/forms/uEditPedsForm.h"
#include "admin/forms/uEthnicityForm.h"
#include "admin/forms/uGeneticMarkersForm.h"
#include "admin/forms/uInformationSourcesForm.h"
#include "admin/forms/uLogOn.h"
#include "admin/forms/uManifestationAnalysesForm.h"
#include "admin/forms/uManifestationColourForm.h"
#include "admin/forms/uUserDetailsForms.h"
#include "admin/uUserDetails.h"
#include "database/TFixtureFamilies.h"
#include "database/uManifestationsEditing.h"
#include "database/uOptionsQueries.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserTables.h"
#include "dataentry/forms/uSaveQueryForm.h"
#include "dataentry/forms/uTestAdministrationForm.h"
#include "foundation/uSaveOptions.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uOptionsForm.h"

#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSqlTableModel>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace besidecheckpoint {

using TTables = std::map<QString, QStringList>;

inline const QString kHeld = QStringLiteral(
    "The pedigree window holds a checkpoint, so nothing else can be written to the database now.");

/** Every table as a second connection (another workstation) reads it. */
inline TTables seenElsewhere(const QSqlDatabase &db)
{
    const QString name = QStringLiteral("besideCheckPointElsewhere");
    TTables tables;
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(db, name);
        EXPECT_TRUE(other.open());
        tables = copypairs::databaseDump(other);
    }
    QSqlDatabase::removeDatabase(name);
    return tables;
}

/** The tables with the action log apart, and the action log's rows (named in either case). */
inline bool isTheLog(const QString &table)
{
    return table.compare(QLatin1String("UserActionLog"), Qt::CaseInsensitive) == 0;
}
inline TTables withoutTheLog(TTables tables)
{
    std::erase_if(tables, [](const auto &table) { return isTheLog(table.first); });
    return tables;
}
inline QStringList theLog(const TTables &tables)
{
    for (const auto &[name, rows] : tables)
        if (isTheLog(name))
            return rows;
    return {};
}

/** Logs "ed2" on, an editor who may administer: a user with a row of his own. */
inline void logOnAsAdministeringEditor()
{
    TUserRow user;
    user.userID = QStringLiteral("ed2");
    user.permissions.include(TUserDetails::kEditor);
    user.permissions.include(TUserDetails::kAdministrator);
    user.isValid = true;
    UserDetails().fillFromLogOn(user);
}

/** One write beside the check-point: how it is made, and the title it is refused under. */
struct TWrite
{
    const char *name;
    const char *title;
    // Makes the write as its route does; true when the route holds it made.
    std::function<bool()> write;
    // Answers the forms the route shows before its write.
    std::function<void()> forms = {};
};

/**
 * The writes beside a check-point of `family`, held by `source` on `connection`; the logged-on
 * user "ed2" may administer.
 */
inline std::vector<TWrite> writesBeside(TPedigreeDataModule &module,
                                        TDataConnection &connection,
                                        TPedigreeDBSource &source,
                                        TPedigree &family)
{
    const char *const kWriting = "Writing to the database";
    return {
        {"the user's password",
         kWriting,
         [] { return changePassword(UserDetails()); },
         [] {
             scriptedPresenter().answerModal([](QDialog &dialog) {
                 static_cast<TChangePasswordForm &>(dialog).NewPassword =
                     QStringLiteral("Changed 77");
                 return int(mrOk);
             });
         }},
        {"the user's disease list",
         kWriting,
         [] {
             const QString before = UserDetails().diseaseList();
             try {
                 UserDetails().setDiseaseList(QStringLiteral("Another.dsl"));
             } catch (const std::exception &) {
             }
             return UserDetails().diseaseList() != before;
         }},
        {"a saved query",
         kWriting,
         [&connection] {
             TSaveQueryForm form(connection);
             form.userQuery.QueryText = QStringLiteral("SELECT * FROM Pedigrees");
             form.findChild<QLineEdit *>(QStringLiteral("IdentifierEdit"))
                 ->setText(QStringLiteral("Families"));
             form.findChild<QLineEdit *>(QStringLiteral("DescriptionEdit"))
                 ->setText(QStringLiteral("Every family"));
             form.OKBtnClick();
             return false; // the form closes either way; the rows tell
         }},
        {"a disease's analysis",
         kWriting,
         [] {
             TManifestationAnalysesForm form;
             auto *diseases = form.findChild<QListWidget *>(QStringLiteral("ManifestationsLB"));
             auto *others = form.findChild<QListWidget *>(QStringLiteral("AnalysesLB2"));
             diseases->setCurrentRow(0);
             form.ManifestationsLBClick();
             others->setCurrentRow(0);
             form.AnalysesLB2Click();
             const int unassigned = others->count();
             form.AddBtnClick();
             return others->count() != unassigned;
         }},
        {"a user's row in the options' grid",
         "Users",
         [] {
             QObject owner;
             QSqlTableModel *users = openUsersModel(&owner);
             const int name = users->record().indexOf(QStringLiteral("Name"));
             return users->setData(users->index(0, name), QStringLiteral("Renamed"))
                    && users->submitAll();
         }},
        {"the close options",
         kWriting,
         [&connection] {
             TSaveOptions options;
             options.fileLocation = QStringLiteral("/elsewhere");
             return storeCloseOptions(connection, options);
         }},
        {"the user administration",
         "User administration",
         [] {
             QString folder;
             return showUserAdministration(folder) != mrCancel;
         }},
        {"a user's groups",
         kWriting,
         [&connection] {
             bitset groups;
             groups.include(3);
             return storeUserGroups(connection, QStringLiteral("ed2"), groups);
         }},
        {"the database's diseases",
         "Edit database diseases",
         [] {
             editDatabaseDiseases(nullptr);
             return scriptedPresenter().modals.size() > 0;
         }},
        {"a disease's codes",
         kWriting,
         [&connection] {
             return manifestationsediting::storeCodes(connection,
                                                      manifestationsediting::eCodeColumn::ccICD10,
                                                      {{501, QStringLiteral("C50.1")}});
         }},
        {"the pedigrees' details",
         "Edit pedigree details",
         [] { return editPedigreeDetails(nullptr) == mrOk; }},
        {"the test descriptions and types",
         "Test descriptions and types",
         [] {
             TTestAdministrationForm form;
             form.execute();
             return scriptedPresenter().modals.size() > 0;
         }},
        {"a test kind", kWriting, [&module] { return module.appendTestKind() != -1; }},
        {"the individual symbols",
         "Individual symbols",
         [] {
             TOptionsForm options(nullptr);
             options.findChild<QPushButton *>(QStringLiteral("IndividualSymbolsBtn"))->click();
             return !scriptedPresenter().modals.empty();
         }},
        {"a set of symbols",
         kWriting,
         [&source] {
             int id = -1;
             source.saveSymbolImages(
                 id, stChar, QStringLiteral("Arial"), QChar(u'a'), QChar(u'b'), QChar(u'c'));
             return id != -1;
         }},
        {"the ethnicities",
         "Edit ethnicities",
         [] {
             editEthnicities(nullptr);
             return !scriptedPresenter().modals.empty();
         }},
        {"an ethnicity of the list",
         kWriting,
         [&module] {
             const TPedigreeDataModule::TEthnicity listed = module.ethnicities().front();
             module.ModifyEthnicities(
                 listed.id, QStringLiteral("Renamed"), listed.provenance, listed.externalCode);
             return module.EthnicityFromID(listed.id) == QStringLiteral("Renamed");
         }},
        {"the genetic markers",
         "Genetic markers",
         [&source] {
             editGeneticMarkers(nullptr, &source);
             return !scriptedPresenter().modals.empty();
         }},
        {"the marker sets",
         "Marker sets",
         [&source] {
             TGeneticMarkersForm markers(nullptr, &source);
             markers.SetsBtnClick();
             return !scriptedPresenter().modals.empty();
         }},
        {"the diseases' analyses",
         "Manifestations and analyses",
         [] {
             editManifestationAnalyses(nullptr);
             return !scriptedPresenter().modals.empty();
         }},
        {"the symbols' analyses",
         "Analyses and symbols",
         [] {
             TManifestationAnalysesForm analyses;
             analyses.SymbolsBtnClick();
             return !scriptedPresenter().modals.empty();
         }},
        {"the diseases' default colours",
         "Manifestations and Colours",
         [] {
             showManifestationColours(nullptr, false, nullptr);
             return !scriptedPresenter().modals.empty();
         }},
        {"the information sources",
         "Sources of information about individuals",
         [] {
             editInformationSources(nullptr);
             return !scriptedPresenter().modals.empty();
         }},
        {"an individual of another family",
         "Creating individual",
         [&source, &family] {
             int number = -1;
             return source.createNewIndividual(family, fixtures::kHighestID, number) != -1;
         }},
        {"a new family",
         "Creating pedigree record",
         [&source] {
             TPedigree made;
             made.setPedigreeNumber(QStringLiteral("CP-NEW"));
             return source.createPedigreeInDB(made, true, false, nullptr, false) == cpOK;
         }},
    };
}

/**
 * Runs every write beside a check-point of `family` (family "10", opened by `source` for
 * writing), once ending it with a post and once with a clear.
 */
inline void expectWritesBesideRefusedAndTheLogKept(TPedigreeDataModule &module,
                                                   TPedigreeDBSource &source,
                                                   TPedigree &family)
{
    TDataConnection &connection = *source.pedigreeConnection();
    const QSqlDatabase db = connection.database();
    TScriptedPresenter &ui = scriptedPresenter();
    // An ethnicity the list held before the check-point.
    if (module.ethnicities().empty()) {
        ASSERT_NE(module.createEthnicity(QStringLiteral("Scots"), QString(), QString()), -1);
    }
    for (const bool post : {true, false}) {
        SCOPED_TRACE(post ? "posted" : "cleared");
        const TTables stored = seenElsewhere(db);
        ui.reset();
        ui.answerMessage(mrOk);
        ASSERT_TRUE(source.CreateCheckPoint(family));
        // The family's own edit goes into the check-point.
        TSymbol &first = *family.getSymbol(0);
        first.setFirstName(post ? QStringLiteral("Posted") : QStringLiteral("Cleared"));
        source.saveIndDetail({siFirstName}, first, family);
        ui.reset();
        const TTables inTheCheckPoint = copypairs::databaseDump(db);
        EXPECT_NE(copypairs::asText(inTheCheckPoint), copypairs::asText(stored));

        for (const TWrite &write : writesBeside(module, connection, source, family)) {
            SCOPED_TRACE(write.name);
            ui.reset();
            if (write.forms)
                write.forms();
            ui.answerMessage(mrOk);
            EXPECT_FALSE(write.write());
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, QString::fromLatin1(write.title));
            EXPECT_EQ(ui.messages[0].instruction, kHeld);
            EXPECT_EQ(ui.messages[0].content,
                      QStringLiteral("Post the changes or clear the checkpoint, and try again."));
            EXPECT_EQ(copypairs::asText(copypairs::databaseDump(db)),
                      copypairs::asText(inTheCheckPoint));
            ASSERT_TRUE(source.PedigreeIsCheckPointed());
        }

        // What the user did is logged apart from the check-point, neither in it nor refused.
        ui.reset();
        source.recordUserAction(uaPrintPed, family);
        source.recordUserAction(uaSaveMetafile, family);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(copypairs::asText(copypairs::databaseDump(db)),
                  copypairs::asText(inTheCheckPoint));

        if (post) {
            EXPECT_TRUE(source.PostFromCheckPoint());
        } else {
            source.ClearCheckPoint(family);
        }
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_FALSE(connection.transactionOpen());
        const TTables after = seenElsewhere(db);
        EXPECT_EQ(copypairs::asText(withoutTheLog(after)),
                  copypairs::asText(withoutTheLog(post ? inTheCheckPoint : stored)));
        // The log holds the two actions, once each, whichever way the check-point ended.
        QStringList logged = theLog(after);
        for (const QString &row : theLog(stored))
            logged.removeOne(row);
        EXPECT_EQ(logged.size(), 2) << logged.join(QLatin1Char('\n')).toStdString();
        for (const int kind : {int(uaPrintPed), int(uaSaveMetafile)})
            EXPECT_EQ(logged
                          .filter(QStringLiteral("|PedigreeID=%1|PedigreeAction=%2")
                                      .arg(family.DBPedigreeID())
                                      .arg(kind))
                          .size(),
                      1);
        ui.reset();
    }
}

} // namespace besidecheckpoint
