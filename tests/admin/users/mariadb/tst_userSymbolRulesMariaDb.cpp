/*
 * Runs two symbol rules over a user table on a MariaDB server whose name needs quoting, and checks
 * the mark, the label and the column list that come out. The user database connects first and is
 * put in place as the reader; the settings then find the table and the fields to read, and the
 * rules are added. getUserData() applies the rules to a pedigree of two symbols, after which the
 * rules are released and the results are read from the settings and the symbols.
 */
#include "TMariaDbFixtureDatabase.h"
#include "admin/forms/uUserSymbols.h"
#include "admin/uSymFields.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserDatabase.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

namespace {

// The rules on the server: the table whose name is no plain identifier is read through the
// server's own quoting, by the editor's column list and by the reader of a family's user data.
TEST(UserSymbolRulesMariaDb, rulesMarkAndLabelAndTheEditorReadsTheColumns)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    // The weights 82.5 and 60 lie on either side of the limit of 80 used by the rule below, so
    // just one of the two may be marked.
    ASSERT_TRUE(makeMariaDbDatabase(
        server,
        QStringLiteral("lineacor_symrules"),
        {"CREATE TABLE `Odd name-1` (AccessionNo INT, PedigreeID INT, Weight DOUBLE, "
         "`Blood group` VARCHAR(10))",
         "INSERT INTO `Odd name-1` VALUES (11, 7, 82.5, 'O+'), (12, 7, 60, 'A')"}));

    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    ASSERT_TRUE(writeMariaDbConnectionsFile(DBConnections().cstFile, server, true));
    TPedigreeDataModule dm;
    TUserDatabase userDB(dm);
    ASSERT_TRUE(userDB.connect());

    // The settings may keep the name in other letters than the server.
    EXPECT_EQ(userTableColumns(userDB, QStringLiteral("ODD NAME-1")),
              (QStringList{QStringLiteral("Weight"), QStringLiteral("Blood group")}));

    const TScopedInstance<IUserDataReader> readerInPlace(userDB);
    TViewAttributes &settings = installation.settings;
    settings.findUserTables();
    ASSERT_EQ(settings.numUserTables(), 1);
    // Counted from 0, columns 2 and 3 are Weight and Blood group.
    settings.setUserFields(0, {2, 3});
    // Held in an optional so that the rules can be released before the checks, which shows that
    // marks and labels do not depend on them afterwards.
    std::optional<TFreshInstance<TSymFields>> rulesOfUser(std::in_place);
    // Table and column are written in other letters than on the server and must still match.
    symFields()->addRule(std::make_unique<TUserSymbols>(QStringLiteral("odd name-1"),
                                                        QStringLiteral("weight"),
                                                        QStringLiteral(">"),
                                                        QStringLiteral("d"),
                                                        QStringLiteral("80"),
                                                        ePlus,
                                                        QString()));
    // Without a comparison nothing is tested: the rule puts the value after its label, which gives
    // "BG = O+" for 11.
    symFields()->addRule(std::make_unique<TUserSymbols>(QStringLiteral("Odd name-1"),
                                                        QStringLiteral("Blood group"),
                                                        QString(),
                                                        QString(),
                                                        QString(),
                                                        clearSymbol,
                                                        QStringLiteral("BG")));
    TPedigree pedigree;
    for (const char *id : {"11", "12"})
        pedigree.addSymbol()->setDBID(PedigreeDB, QString::fromUtf8(id));
    {
        const TUserSymbolRules rules;
        settings.getUserData(7, pedigree);
    }
    rulesOfUser.reset();

    QStringList lines;
    settings.getSymbolStrings(QStringLiteral("11"), lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("BG = O+")});
    EXPECT_TRUE(pedigree.getSymbol(0)->SymbolSet().contains(ePlus));
    EXPECT_FALSE(pedigree.getSymbol(1)->SymbolSet().contains(ePlus));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

} // namespace
