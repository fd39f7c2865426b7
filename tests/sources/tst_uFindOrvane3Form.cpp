/*
 * Tests the dialog that finds an Orvane3 family, using a SQLite file in place of the clinic's
 * database. The fixture makes the file, enters it as the Orvane3 connection and builds a source on
 * it; the tests then open the dialog on that source's connection. They fill the search boxes,
 * press Find and read the rows, and a chosen row gives the family number that the dialog answers.
 */
#include "TOrvane3Fixture.h"
#include "TSQLiteSource.h"
#include "foundation/uHistory.h"
#include "sources/forms/uFindOrvane3Form.h"
#include "sources/uOrvane3DB.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FindOrvane3Form : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString file = fDir.filePath(QStringLiteral("Orvane3Clinic.mdb"));
        QString error;
        ASSERT_TRUE(orvane3fixture::makeSQLiteFile(file, &error)) << error.toStdString();
        // Entered before the source is built and asked for its connection, since the file's place
        // is known only from this entry.
        DBConnections().Connections[std::size_t(Orvane3DB)].connectionStr =
            orvane3fixture::jetConnection(file);
        fOrvane3 = std::make_unique<TOrvane3Source>(&fOwner, fModule.get(), nullptr, nullptr);
        ASSERT_TRUE(fOrvane3->connectionIsAvailable());
    }
    void TearDown() override
    {
        // Released before the base class takes down the module that the source was built with.
        fOrvane3.reset();
        TSQLiteSourceTest::TearDown();
    }
    std::unique_ptr<TOrvane3Source> fOrvane3;
};

// The dialog searches by names with values bound (an apostrophe finds nothing and breaks
// nothing), sorts by a title and answers the chosen row's family number.
TEST_F(FindOrvane3Form, findsSortsAndAnswersTheFamilyNumber)
{
    TFindOrvane3Form form(fOrvane3->Orvane3Connection());
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find a Orvane3 pedigree"));
    // isVisibleTo tells whether a widget would show along with the form, so the check holds even
    // when the form itself is not on the screen.
    for (const char *name : {"PedNumCB", "NameEB", "ForenameEB", "PedigreeGrid", "FindBtn"})
        EXPECT_TRUE(form.findChild<QWidget *>(QLatin1String(name))->isVisibleTo(&form)) << name;
    for (const char *name : {"DOBEB", "edtSSN", "DiseaseCB", "toleranceSE", "UserIDEB"})
        EXPECT_FALSE(form.findChild<QWidget *>(QLatin1String(name))->isVisibleTo(&form)) << name;

    auto *surname = form.findChild<QLineEdit *>(QStringLiteral("NameEB"));
    surname->setText(QStringLiteral("O'"));
    form.FindBtnClick();
    EXPECT_EQ(form.rows().rowCount(), 0);
    // Without rows there is nothing to open, so OK is disabled; the next search, which finds
    // three, enables it again.
    EXPECT_FALSE(form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->isEnabled());

    surname->setText(QStringLiteral("ash"));
    form.FindBtnClick();
    QStandardItemModel &rows = form.rows();
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Family Number"));
    EXPECT_EQ(rows.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Size"));
    EXPECT_TRUE(form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->isEnabled());
    // The first click on a title sorts upwards and the second on the same title downwards, so
    // "Arthur" leads first and then "Edward".
    form.PedigreeGridTitleClick(5);
    EXPECT_EQ(form.statement().lines.last().toUpper(), QStringLiteral("ORDER BY FNAME ASC;"));
    EXPECT_EQ(rows.item(0, 5)->text(), QStringLiteral("Arthur"));
    form.PedigreeGridTitleClick(5);
    EXPECT_EQ(rows.item(0, 5)->text(), QStringLiteral("Edward"));

    // Row 1 is counted in the order now shown, after the downward sort, so the answer must come
    // from the sorted rows.
    form.findChild<QTableView *>(QStringLiteral("PedigreeGrid"))->setCurrentIndex(rows.index(1, 0));
    form.OKBtnClick();
    EXPECT_EQ(form.pedigreeNumber, QStringLiteral("V3-1"));
    EXPECT_EQ(form.result(), int(mrOk));
    // The family opened is also the first entry of the number history.
    EXPECT_EQ(History().GetHistoryList(QStringLiteral("Orvane3Number")).value(0),
              QStringLiteral("V3-1"));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(FindOrvane3Form, theFamilyNumberAloneListsThatFamily)
{
    TFindOrvane3Form form(fOrvane3->Orvane3Connection());
    form.FormShow();
    // The name boxes stay empty, so they must not narrow the search.
    form.findChild<QComboBox *>(QStringLiteral("PedNumCB"))->setEditText(QStringLiteral("V3-2"));
    form.FindBtnClick();
    ASSERT_EQ(form.rows().rowCount(), 1);
    EXPECT_EQ(form.rows().item(0, 1)->text(), QStringLiteral("Birch"));
    // Without a row chosen, Open answers no family.
    ui().answerModal(mrOk);
    // The dialog is answered with mrOk, so the empty result comes from the missing row and not
    // from a cancelled dialog.
    EXPECT_TRUE(findOrvane3Family(nullptr, fOrvane3->Orvane3Connection()).isEmpty());
}

} // namespace
