/*
 * Builds a small user database on the loopback server, points the connections file at it and runs
 * the CSV form on a pedigree made in memory. The scripted presenter stands in for the user by
 * ticking the columns, and the lines that Execute leaves in the output list are compared with the
 * expected text.
 */
#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserDatabase.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uCsvOutputForm.h"

#include <QListWidget>
#include <QTabWidget>

namespace {

// The CSV form's user columns on the server: the table whose name is no plain identifier is
// quoted as the server quotes it, the family chosen by its number, the coded value turned into
// its look-up text.
TEST(CsvOutputFormMariaDb, theUserColumnsOfAFamilyComeFromTheServer)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    // Both rows carry AccessionNo 11, so only PedigreeID separates them: picking family 8 would
    // give Red and other instead.
    ASSERT_TRUE(makeMariaDbDatabase(
        server,
        QStringLiteral("lineacor_csvform"),
        {"CREATE TABLE LISTColour (id INT, Colour VARCHAR(20))",
         "INSERT INTO LISTColour VALUES (0, 'Red'), (1, 'Green')",
         "CREATE TABLE `Odd name-1` (AccessionNo INT, PedigreeID INT, Colour INT, "
         "`Blood group` VARCHAR(10))",
         "INSERT INTO `Odd name-1` VALUES (11, 7, 1, 'O \"+\"'), (11, 8, 0, 'other')"}));

    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    ASSERT_TRUE(writeMariaDbConnectionsFile(DBConnections().cstFile, server, true));
    TPedigreeDataModule dm;
    TUserDatabase userDB(dm);
    ASSERT_TRUE(userDB.connect());
    userDB.prepare();

    TPedigree pedigree;
    pedigree.setDBPedigreeID(7);
    pedigree.addSymbol()->setDBID(PedigreeDB, QStringLiteral("11"));
    installation.settings.setCSVHeader(true);
    // The answer is queued before Execute shows the dialog. A tab count other than one cancels it
    // before checkList(0) is used.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &form = static_cast<TcsvOutputForm &>(dialog);
        if (form.tabCount() != 1)
            return int(mrCancel);
        for (int i = 0; i < form.checkList(0)->count(); ++i)
            form.checkList(0)->item(i)->setCheckState(Qt::Checked);
        return int(mrOk);
    });
    TcsvOutputForm form(nullptr, &userDB);
    QStringList output;
    ASSERT_TRUE(form.Execute(output, pedigree));
    EXPECT_EQ(output.value(0), QStringLiteral("Colour,Blood group"));
    // Colour 1 looks up Green; the quotes in O "+" are doubled and the whole field is quoted.
    EXPECT_EQ(output.value(1), QStringLiteral("Green,\"O \"\"+\"\"\""));
    EXPECT_EQ(output.size(), 2);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    pedigree.FreeObjects();
}

} // namespace
