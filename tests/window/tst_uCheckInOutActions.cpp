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

    TSettingsFiles fFiles{fDir.filePath(QStringLiteral("user.ini")),
                          fDir.filePath(QStringLiteral("second.ini")),
                          fDir.filePath(QStringLiteral("global.ini"))};
    TScopedInstance<TSettingsFiles> fFilesInPlace{fFiles};
};

const QString k99 = QStringLiteral("99");

TEST_F(CheckInOutActions, CheckingOutAndBackInMovesTheFamilyAndRefillsTheLists)
{
    auto form = makeForm();
    addChecked(*form->PedigreesLB, k99);
    ui().answerMessage(mrOk); // the clinic's user table the laptop lacks
    form->CheckOutBtnClick();
    EXPECT_EQ(atCentre(k99), 1);
    EXPECT_EQ(onLaptop(k99), 2);
    EXPECT_EQ(form->PedigreesLB->count(), 0);
    ASSERT_EQ(form->CheckedOutLB->count(), 1);
    EXPECT_TRUE(form->CheckedOutLB->item(0)->text().endsWith(QStringLiteral("] 99")));
    EXPECT_EQ(form->chklstIgnore->count(), 1);

    check(*form->CheckedOutLB, k99);
    form->CheckBackInBtnClick();
    EXPECT_EQ(atCentre(k99), 0);
    EXPECT_EQ(onLaptop(k99), -1);
    EXPECT_EQ(fDrawings, 1);
    EXPECT_EQ(form->CheckedOutLB->count(), 0);
    EXPECT_EQ(form->chklstIgnore->count(), 0);
    EXPECT_FALSE(form->extUserConnection.Connected());
}

TEST_F(CheckInOutActions, IgnoringReleasesTheCentreAndDropsTheLaptopCopy)
{
    auto form = makeForm();
    addChecked(*form->PedigreesLB, k99);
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
    ui().answerMessage(mrOk);
    TCopyEntryList list = entries({number});
    ASSERT_EQ(copyCheckedPedigrees(
                  list, central(), laptop(), centralUser(), laptopUser(), ckJustCopy, uaCopiedOut)
                  .copied,
              1);
    fSource->EraseFamily(number, false);
    ASSERT_EQ(atCentre(number), -1);

    auto form = makeForm();
    ASSERT_EQ(form->CopyCentrallyLB->count(), 1);
    check(*form->CopyCentrallyLB, number);
    form->CopyToCentreBtnClick();
    EXPECT_EQ(atCentre(number), 0);
    EXPECT_EQ(onLaptop(number), -1);
    EXPECT_EQ(form->CopyCentrallyLB->count(), 0);
}

} // namespace
