#include "TCopyLayoutStandIn.h"
#include "TFixtureFamilies.h"
#include "TEnvironmentOverride.h"
#include "TSQLiteSource.h"
#include "database/forms/uCheckFileInForm.h"
#include "database/forms/uPedigreeCopyForm.h"
#include "database/forms/uSQLCopyForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScreen>

#include <algorithm>

namespace {

QStringList entries(const QListWidget &list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

QList<bool> checks(const QListWidget &list)
{
    QList<bool> checked;
    for (int row = 0; row < list.count(); ++row)
        checked << (list.item(row)->checkState() == Qt::Checked);
    return checked;
}

// The walk meets the numbers in ordinal order whatever order the databases gave them in: a
// server's collation puts "a1" before "B10", and a shared number would then stay on offer.
TEST(RemoveSharedPedigrees, offersOnlyWhatTheOtherSideLacks)
{
    const struct
    {
        QStringList local, external, localLeft, externalLeft;
    } cases[] = {
        {{"a1", "A2", "b10", "B10", "C"}, {"a1", "B10", "c"}, {"A2", "C", "b10"}, {"c"}},
        {{"10", "9", "100"}, {"9", "10", "100"}, {}, {}},
        {{}, {"X1"}, {}, {"X1"}},
        {{"X1"}, {}, {"X1"}, {}},
        {{"Z", "y", "X"}, {"w", "Y"}, {"X", "Z", "y"}, {"Y", "w"}},
    };
    for (const auto &c : cases) {
        QStringList local = c.local;
        QStringList external = c.external;
        removeSharedPedigrees(local, external);
        EXPECT_EQ(local, c.localLeft) << c.local.join(',').toStdString();
        EXPECT_EQ(external, c.externalLeft) << c.external.join(',').toStdString();
    }
}

TEST(CheckFileInForm, showsItsFieldsAndTakesTheBoxesBackOnOK)
{
    for (const bool offered : {true, false}) {
        TCheckFileInForm form;
        form.fCopyPedigree = true;
        form.fCreateImage = offered;
        form.fDoForAll = false;
        form.fShowCreateImage = offered;
        form.FormShow();
        EXPECT_TRUE(form.cbCopyPedigree->isChecked());
        EXPECT_EQ(form.cbCreateImage->isChecked(), offered);
        EXPECT_FALSE(form.cbDoForAll->isChecked());
        EXPECT_EQ(form.cbCreateImage->isVisibleTo(&form), offered);

        form.cbCopyPedigree->setChecked(false);
        form.cbDoForAll->setChecked(true);
        form.btnCloseBtnClick();
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
        EXPECT_FALSE(form.fCopyPedigree);
        EXPECT_TRUE(form.fDoForAll);
        EXPECT_EQ(form.fCreateImage, offered);
    }
}

class PedigreeCopyForms : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        const QString externalFile = fDir.filePath(QStringLiteral("External.mdb"));
        ASSERT_TRUE(createEmbeddedDatabase(externalFile, eSchemaDatabase::sdPedigree));
        fModule->ExternalPedigreeConnection.setConnectionString(jet(externalFile));
        ASSERT_TRUE(fModule->ExternalPedigreeConnection.Open());
    }
    void TearDown() override
    {
        fModule->ExternalPedigreeConnection.Close();
        TSQLiteSourceTest::TearDown();
    }
    /** Only these numbers in the database's Pedigrees table. */
    void setNumbers(const QSqlDatabase &db, const QStringList &numbers)
    {
        exec(QStringLiteral("DELETE FROM Pedigrees"), db);
        int id = 1;
        for (const QString &number : numbers) {
            QSqlQuery insert(db);
            ASSERT_TRUE(insert.prepare(QStringLiteral(
                "INSERT INTO Pedigrees (PedigreeID, UserPedigreeID) VALUES (?, ?)")));
            insert.addBindValue(id++);
            insert.addBindValue(number);
            ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        }
    }
    QSqlDatabase externalDB() { return fModule->ExternalPedigreeConnection.database(); }
};

// Numbers that differ only by case are different families; the one in both is offered by
// neither list.
TEST_F(PedigreeCopyForms, theCopyFormListsWhatEachSideLacks)
{
    setNumbers(pedigreeDB(), {"b7", "A7", "B7", "shared"});
    setNumbers(externalDB(), {"a7", "shared", "B7"});
    TPedigreeCopyForm form(*fModule);
    EXPECT_EQ(form.LocalPedigrees, QStringList({"A7", "b7"}));
    EXPECT_EQ(form.ExtPedigrees, QStringList({"a7"}));
    EXPECT_EQ(entries(*form.localLB), form.LocalPedigrees);
    EXPECT_EQ(entries(*form.extLB), form.ExtPedigrees);
    EXPECT_EQ(checks(*form.localLB), QList<bool>({false, false}));
    EXPECT_EQ(form.pedigreesToCopy(), 3);

    setNumbers(externalDB(), {"b7", "A7", "B7", "shared"});
    EXPECT_EQ(TPedigreeCopyForm(*fModule).pedigreesToCopy(), 0);
}

// Shown, the form chooses "Select the files to copy" and opens with both lists; another choice
// hides them; each choice centres the form vertically on its screen.
TEST_F(PedigreeCopyForms, theChoiceSetsTheHeightAndCentresTheForm)
{
    // Nothing on either side: the copy button copies nothing.
    setNumbers(pedigreeDB(), {});
    setNumbers(externalDB(), {});
    const TCopyLayoutStandIn layout;
    TPedigreeCopyForm form(*fModule);
    form.move(40, 0);
    const QScreen *screen = form.screen();
    ASSERT_NE(screen, nullptr);
    const int screenHeight = screen->geometry().height();
    const QWidget *lists = form.localLB->parentWidget();
    EXPECT_EQ(form.copyChoice(), -1);

    form.FormShow();
    EXPECT_EQ(form.copyChoice(), TPedigreeCopyForm::kSelectFiles);
    EXPECT_EQ(form.height(), 700);
    EXPECT_EQ(form.y(), (screenHeight - 700) / 2);
    EXPECT_EQ(form.x(), 40);
    EXPECT_TRUE(lists->isVisibleTo(&form));

    for (int item : {0, 1, 2}) {
        form.setCopyChoice(item);
        EXPECT_EQ(form.height(), 224) << item;
        EXPECT_EQ(form.y(), (screenHeight - 224) / 2) << item;
        EXPECT_FALSE(lists->isVisibleTo(&form)) << item;
    }
    // Copying shows the lists again, whatever the choice. What the copy itself says is not this
    // test's business.
    for (int i = 0; i < 20; ++i)
        ui().answerMessage(mrOk);
    form.CopyBtnClick();
    scriptedPresenter().reset();
    EXPECT_EQ(form.height(), 700);
    EXPECT_TRUE(lists->isVisibleTo(&form));
}

// "Copy all" checks every entry of the side it copies from; a selection copies the entries as
// they are checked.
TEST_F(PedigreeCopyForms, copyingAllChecksTheEntriesOfTheSidesCopiedFrom)
{
    const struct
    {
        int item;
        QList<bool> local, external;
    } cases[] = {
        {0, {true, true}, {false}},
        {1, {false, false}, {true}},
        {2, {true, true}, {true}},
        {3, {false, false}, {false}},
    };
    setNumbers(pedigreeDB(), {"L1", "L2"});
    setNumbers(externalDB(), {"E1"});
    for (const auto &c : cases) {
        TPedigreeCopyForm form(*fModule);
        form.setCopyChoice(c.item);
        // What the copy itself says of these bare rows is not this test's business.
        for (int i = 0; i < 20; ++i)
            ui().answerMessage(mrOk);
        form.CopyBtnClick();
        scriptedPresenter().reset();
        EXPECT_EQ(checks(*form.localLB), c.local) << c.item;
        EXPECT_EQ(checks(*form.extLB), c.external) << c.item;
    }
}

// The copy button copies over the real copy: the checked local family to the external
// database, both copies unmarked; then, the local one gone, "copy all from the external
// database" brings it back.
TEST_F(PedigreeCopyForms, theCopyButtonCopiesTheCheckedFamiliesEitherWay)
{
    const TCopyLayoutStandIn layout;
    // The external database has the installation's reference lists and none of its families.
    {
        QSqlDatabase db = externalDB();
        QString error;
        ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
    }
    setNumbers(externalDB(), {});
    const auto count = [](const QSqlDatabase &db, const QString &sql) {
        return scalar(db, sql).toInt();
    };
    const QString individualsOf10 = QStringLiteral(
        "SELECT COUNT(*) FROM Individuals WHERE PedigreeID IN (SELECT PedigreeID FROM Pedigrees "
        "WHERE UserPedigreeID='10')");
    const int individuals = count(pedigreeDB(), individualsOf10);
    ASSERT_GT(individuals, 0);
    {
        TPedigreeCopyForm form(*fModule);
        form.FormShow();
        const int row = int(entries(*form.localLB).indexOf(QStringLiteral("10")));
        ASSERT_GE(row, 0);
        form.localLB->item(row)->setCheckState(Qt::Checked);
        form.CopyBtnClick();
        EXPECT_EQ(entries(*form.localLB).value(row), QStringLiteral("10"));
    }
    EXPECT_EQ(count(externalDB(), individualsOf10), individuals);
    EXPECT_EQ(count(externalDB(),
                    QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='10' AND "
                                   "CheckedOut=0")),
              1);
    EXPECT_EQ(count(pedigreeDB(), individualsOf10), individuals);
    EXPECT_EQ(count(externalDB(), QStringLiteral("SELECT COUNT(*) FROM Pedigrees")), 1);

    fSource->EraseFamily(QStringLiteral("10"), false);
    ASSERT_EQ(count(pedigreeDB(), individualsOf10), 0);
    {
        TPedigreeCopyForm form(*fModule);
        ASSERT_EQ(form.ExtPedigrees, QStringList({"10"}));
        form.setCopyChoice(1);
        form.CopyBtnClick();
    }
    EXPECT_EQ(count(pedigreeDB(), individualsOf10), individuals);
    EXPECT_EQ(count(externalDB(), individualsOf10), individuals);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// Each checked family goes to a file of its own in the temporary folder; one that cannot be
// read is reported by number and the others are still written.
TEST_F(PedigreeCopyForms, theSQLCopyFormWritesAFilePerCheckedFamily)
{
    const QString temporary = fDir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    const TEnvironmentOverride tmpdir("TMPDIR", QFile::encodeName(temporary));
    const TCopyLayoutStandIn layout;
    TSQLCopyForm form(&fModule->PedigreeDBConnection);
    EXPECT_EQ(form.fDBVersion, QStringLiteral("1.42"));
    const QStringList numbers = entries(*form.localLB);
    ASSERT_TRUE(numbers.contains(QStringLiteral("10")));
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));

    auto *gone = new QListWidgetItem(QStringLiteral("GONE"), form.localLB);
    gone->setCheckState(Qt::Checked);
    form.localLB->item(int(numbers.indexOf(QStringLiteral("10"))))->setCheckState(Qt::Checked);
    for (int i = 0; i < 4; ++i)
        ui().answerMessage(mrOk);
    form.CopyToSQLBtnClick();
    EXPECT_EQ(form.writtenFiles(), QStringList({QDir(temporary).filePath("10.sql")}));
    EXPECT_TRUE(QFile::exists(QDir(temporary).filePath("10.sql")));
    EXPECT_FALSE(QFile::exists(QDir(temporary).filePath("GONE.sql")));
    ASSERT_FALSE(ui().messages.empty());
    EXPECT_EQ(ui().messages.back().title, QStringLiteral("Copy to SQL"));
    EXPECT_TRUE(ui().messages.back().instruction.contains(QStringLiteral("GONE")));
    scriptedPresenter().reset();
}

} // namespace
