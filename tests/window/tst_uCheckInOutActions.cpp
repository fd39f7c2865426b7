#include "TCopyPairs.h"
#include "database/forms/uCheckInOutForm.h"
#include "foundation/uClock.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"

#include <QListWidget>

#include <gtest/gtest.h>

// The check-in and check-out dialog's four actions on the clinic's pair of fixture families and
// an empty laptop pair, with the window's copy services: families go out, come back, come in
// from the laptop and are released, and the lists follow.

namespace {

class CheckInOutActions : public CopyPairsTest
{
protected:
    void SetUp() override
    {
        CopyPairsTest::SetUp();
        if (HasFatalFailure())
            return;
        // The laptop set-up program has had its run today.
        fFiles.userSettings().WriteString(QStringLiteral("Checking in or out"),
                                          QStringLiteral("Last checked"),
                                          clockToday().toString(QStringLiteral("yyyyMMdd")));
    }

    std::unique_ptr<TCheckInOutForm> makeForm()
    {
        TCheckInOutSetup setup;
        setup.module = fModule.get();
        setup.laptopPedigreeConnection = laptop().ConnectionString();
        setup.laptopUserConnection = laptopUser().ConnectionString();
        setup.userID = QStringLiteral("tester");
        setup.libraryFolder = fDir.filePath(QStringLiteral("library"));
        setup.mayCheckInOut = [this] { return fMayCheckInOut; };
        auto form = std::make_unique<TCheckInOutForm>(std::move(setup));
        form->FormShow();
        return form;
    }

    /** The entry of the number (its text, or its text after the check-out date) checked. */
    static void check(QListWidget &list, const QString &number)
    {
        for (int row = 0; row < list.count(); ++row)
            if (list.item(row)->text() == number
                || list.item(row)->text().endsWith(QStringLiteral("] ") + number)) {
                list.item(row)->setCheckState(Qt::Checked);
                return;
            }
        ADD_FAILURE() << "no entry of " << number.toStdString();
    }
    static void addChecked(QListWidget &list, const QString &number)
    {
        auto *item = new QListWidgetItem(number, &list);
        item->setCheckState(Qt::Checked);
    }
    /** The laptop's mark of the number; the dialog leaves the laptop connection closed. */
    int onLaptop(const QString &number)
    {
        EXPECT_TRUE(laptop().Connected() || laptop().Open());
        return checkedOut(laptop().database(), number);
    }
    int atCentre(const QString &number) { return checkedOut(pedigreeDB(), number); }
    QString laptopFile() const { return fDir.filePath(QStringLiteral("LaptopPedigree.mdb")); }
    QString centralFile() const { return fDir.filePath(QStringLiteral("PedigreeDatabase.mdb")); }

    TSettingsFiles fFiles{fDir.filePath(QStringLiteral("user.ini")),
                          fDir.filePath(QStringLiteral("second.ini")),
                          fDir.filePath(QStringLiteral("global.ini"))};
    TScopedInstance<TSettingsFiles> fFilesInPlace{fFiles};
    /** What the dialog's rights question answers. */
    bool fMayCheckInOut = true;
};

const QString k99 = QStringLiteral("99");

TEST_F(CheckInOutActions, CheckingOutAndBackInMovesTheFamilyAndRefillsTheLists)
{
    auto form = makeForm();
    addChecked(*form->PedigreesLB, k99);
    addChecked(*form->PedigreesLB, QStringLiteral("no such family"));
    ui().answerMessage(mrOk); // the clinic's user table the laptop lacks
    ui().answerMessage(mrOk); // the family that is not there
    ui().answerMessage(mrOk); // what the check-out did
    form->CheckOutBtnClick();
    ASSERT_FALSE(ui().messages.empty());
    const TMessageRequest &out = ui().messages.back();
    EXPECT_EQ(out.title, QStringLiteral("Checking pedigrees in and out"));
    EXPECT_EQ(out.instruction, QStringLiteral("1 pedigree checked out to the laptop."));
    EXPECT_EQ(out.content,
              QStringLiteral("Laptop database: ") + laptopFile()
                  + QStringLiteral("\n1 pedigree could not be checked out; the messages before "
                                   "this one say why."));
    EXPECT_EQ(out.icon, tiWarning);
    EXPECT_EQ(atCentre(k99), 1);
    EXPECT_EQ(onLaptop(k99), 2);
    EXPECT_EQ(form->PedigreesLB->count(), 0);
    ASSERT_EQ(form->CheckedOutLB->count(), 1);
    EXPECT_TRUE(form->CheckedOutLB->item(0)->text().endsWith(QStringLiteral("] 99")));
    EXPECT_EQ(form->chklstIgnore->count(), 1);

    check(*form->CheckedOutLB, k99);
    ui().reset();
    ui().answerMessage(mrOk);
    form->CheckBackInBtnClick();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("1 pedigree checked back in from the laptop."));
    EXPECT_EQ(ui().messages[0].content, QStringLiteral("Central database: ") + centralFile());
    EXPECT_EQ(ui().messages[0].icon, tiInformation);
    EXPECT_EQ(atCentre(k99), 0);
    EXPECT_EQ(onLaptop(k99), -1);
    EXPECT_EQ(fDrawings, 1);
    EXPECT_EQ(form->CheckedOutLB->count(), 0);
    EXPECT_EQ(form->chklstIgnore->count(), 0);
    EXPECT_FALSE(form->extUserConnection.Connected());
}

// The rights are asked again before each action writes: once the user has lost them, no
// family goes in or out, whichever button is pressed, and both databases stay as they were.
TEST_F(CheckInOutActions, AUserWhoHasLostTheRightsMovesNothing)
{
    auto form = makeForm();
    addChecked(*form->PedigreesLB, k99);
    ui().answerMessage(mrOk);
    ui().answerMessage(mrOk);
    form->CheckOutBtnClick();
    ASSERT_EQ(atCentre(k99), 1);
    ASSERT_EQ(onLaptop(k99), 2);
    check(*form->CheckedOutLB, k99);
    check(*form->chklstIgnore, k99);
    addChecked(*form->PedigreesLB, QStringLiteral("10"));
    addChecked(*form->CopyCentrallyLB, k99);

    fMayCheckInOut = false;
    struct Case
    {
        const char *button;
        void (TCheckInOutForm::*press)();
    };
    const Case cases[] = {{"Check back in", &TCheckInOutForm::CheckBackInBtnClick},
                          {"Check out", &TCheckInOutForm::CheckOutBtnClick},
                          {"Copy", &TCheckInOutForm::CopyToCentreBtnClick},
                          {"Ignore checked out pedigree", &TCheckInOutForm::btnIgnoreClick}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        ui().reset();
        ui().answerMessage(mrOk);
        ((*form).*c.press)();
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Checking pedigrees in and out"));
        EXPECT_EQ(ui().messages[0].instruction,
                  QStringLiteral("This user may not check pedigrees in or out."));
        EXPECT_EQ(atCentre(k99), 1);
        EXPECT_EQ(onLaptop(k99), 2);
        EXPECT_EQ(onLaptop(QStringLiteral("10")), -1);
        EXPECT_EQ(fDrawings, 0);
    }
}

TEST_F(CheckInOutActions, IgnoringReleasesTheCentreAndDropsTheLaptopCopy)
{
    auto form = makeForm();
    addChecked(*form->PedigreesLB, k99);
    ui().answerMessage(mrOk);
    ui().answerMessage(mrOk);
    form->CheckOutBtnClick();
    ASSERT_EQ(atCentre(k99), 1);

    form->CheckInOutPageCtl->setCurrentWidget(form->tsIgnore);
    check(*form->chklstIgnore, k99);
    form->btnIgnoreClick();
    EXPECT_EQ(atCentre(k99), 0);
    EXPECT_EQ(onLaptop(k99), -1);
    EXPECT_EQ(form->chklstIgnore->count(), 0);
}

TEST_F(CheckInOutActions, CopyBringsInAFamilyOnlyTheLaptopHolds)
{
    const QString number = QStringLiteral("10");
    ASSERT_NO_FATAL_FAILURE(onlyTheLaptopHolds(number));
    ASSERT_EQ(atCentre(number), -1);

    auto form = makeForm();
    ASSERT_EQ(form->CopyCentrallyLB->count(), 1);
    check(*form->CopyCentrallyLB, number);
    ui().answerMessage(mrOk);
    form->CopyToCentreBtnClick();
    ASSERT_FALSE(ui().messages.empty());
    EXPECT_EQ(ui().messages.back().instruction,
              QStringLiteral("1 pedigree copied from the laptop into the central database."));
    EXPECT_EQ(ui().messages.back().content, QStringLiteral("Central database: ") + centralFile());
    EXPECT_EQ(atCentre(number), 0);
    EXPECT_EQ(onLaptop(number), -1);
    EXPECT_EQ(form->CopyCentrallyLB->count(), 0);
}

// A check-in, a copy to the centre and a release for a user the clinic's family does not admit,
// or whose check-out it is not, change no row of either pair.
class CheckInOutRights : public CopyPairsTest,
                         public ::testing::WithParamInterface<copypairs::TRightsCase>
{
};

TEST_P(CheckInOutRights, aRouteWritesOnlyOverWhatTheUserCheckedOutAndMayOpen)
{
    expectRightsKept(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes,
                         CheckInOutRights,
                         ::testing::ValuesIn(copypairs::kRightsCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
