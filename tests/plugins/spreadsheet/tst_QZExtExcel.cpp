// The built plug-in, loaded by its path as the main library loads it, and called through its
// exports. Its dialogs are its own widgets: the test answers them as a user would.

#include "TDialogDriver.h"
#include "TWorkbookFixture.h"
#include "foundation/uIniFile.h"
#include "sources/QZExtPlugin.h"
#include "sources/uExtPluginReply.h"

#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a fresh handle, the two resolved exports and a temporary directory of its own.
// The fatal assertions in SetUp keep a test body from running with a null function pointer.
class ExcelPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Never unmapped, as the main library keeps it: it made widget classes of its own.
        fHandle = dlopen(QZEXTEXCEL_FILE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(fHandle, nullptr) << dlerror();
        fName = reinterpret_cast<QZExtSourceNameFunction>(dlsym(fHandle, QZEXT_SOURCE_NAME_SYMBOL));
        fData = reinterpret_cast<QZExtFamilyFunction>(dlsym(fHandle, QZEXT_FAMILY_SYMBOL));
        ASSERT_NE(fName, nullptr);
        ASSERT_NE(fData, nullptr);
        EXPECT_EQ(dlsym(fHandle, QZEXT_MARKER_SYMBOL), nullptr) << "no markers, no marker export";
    }
    // GoogleTest calls this even after a fatal failure in SetUp, so the handle may still be null.
    // With RTLD_NODELETE, dlclose gives back the reference but leaves the library mapped, so its
    // static state carries over to the next test.
    void TearDown() override
    {
        if (fHandle)
            dlclose(fHandle);
    }

    void *fHandle = nullptr;
    QZExtSourceNameFunction fName = nullptr;
    QZExtFamilyFunction fData = nullptr;
    QTemporaryDir fDir;
};

} // namespace

TEST_F(ExcelPlugin, itNamesItselfExcelData)
{
    // Filled with x, not zeros, so that the comparison holds only if the export writes the
    // terminator itself.
    std::vector<char16_t> name(QZEXT_NAME_LENGTH, u'x');
    fName(name.data());
    EXPECT_EQ(QString::fromUtf16(name.data()), u"Excel data");
    fName(nullptr); // nothing to write into: nothing happens
}

TEST_F(ExcelPlugin, aLoadAnswersTheFileDialogAndTheFormAndDeliversTheFamily)
{
    TXlsxBook book;
    book.cells = textRow(1, {QStringLiteral("ID"), QStringLiteral("Sex")});
    book.cells += textRow(2, {QStringLiteral("P1"), QStringLiteral("2")});
    book.cells += textRow(3, {QStringLiteral("P2"), QStringLiteral("1")});
    const QString file = fDir.filePath(QStringLiteral("Family 17.data.xlsx"));
    ASSERT_TRUE(writeXlsx(file, book));
    const QString settingsFile = fDir.filePath(QStringLiteral("VantiroIniFile.ini"));
    {
        // UpdateFile puts the settings on disk, because the plug-in is handed a path and reads the
        // file for itself.
        TMemIniFile ini(settingsFile);
        ini.WriteString(QStringLiteral("Excel data"),
                        QStringLiteral("matches"),
                        QStringLiteral("A=IndividualID;B=Sex;"));
        ini.WriteBool(QStringLiteral("Excel data"), QStringLiteral("header"), true);
        ASSERT_TRUE(ini.UpdateFile());
    }
    std::vector<char16_t> reply(QZEXT_REPLY_LENGTH, 0);
    const std::u16string settingsName = settingsFile.toStdU16String();
    // The answers are used in the order the dialogs appear: first the file, then the form's OK
    // button.
    TDialogDriver driver({pickFile(file), clickButton(QStringLiteral("OKBtn"))});
    ASSERT_EQ(fData(reply.data(), QZEXT_REPLY_LENGTH, settingsName.c_str()), 1);
    EXPECT_EQ(driver.shown,
              (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("TGetFieldListForm")}));
    const extplugin::TFamilyReply read =
        extplugin::readFamilyReply(reply.data(), QZEXT_REPLY_LENGTH);
    ASSERT_TRUE(read.errorString.isEmpty()) << read.errorString.toStdString();
    ASSERT_EQ(read.files.size(), 1u);
    EXPECT_EQ(read.files[0].externalNumber, u"Family 17");
    ASSERT_EQ(read.files[0].rows.size(), 2u);
    // Row 1 of the sheet is a header by the stored setting, so rows[0] is P1 and rows[1] is P2.
    EXPECT_EQ(read.files[0].rows[1].at(QZEXT_POS_INDIVIDUAL_ID), u"P2");
    // No female value was written to the settings, so this is the default coming through.
    EXPECT_EQ(read.files[0].femaleValue, u"2");
    // Opened again from disk, to see what the plug-in saved and not what the test wrote.
    EXPECT_EQ(
        TMemIniFile(settingsFile)
            .ReadString(QStringLiteral("Excel data"), QStringLiteral("Excel filename"), QString()),
        file);
}

TEST_F(ExcelPlugin, aCancelledDialogDeliversNothingAndBadArgumentsAreRefused)
{
    std::vector<char16_t> reply(64, 0);
    const std::u16string settingsName =
        fDir.filePath(QStringLiteral("VantiroIniFile.ini")).toStdU16String();
    {
        TDialogDriver driver({}); // the file dialog is cancelled
        EXPECT_EQ(fData(reply.data(), 64, settingsName.c_str()), 0);
        EXPECT_EQ(driver.shown, QStringList{QStringLiteral("QFileDialog")});
    }
    EXPECT_TRUE(std::all_of(reply.begin(), reply.end(), [](char16_t u) { return u == 0; }));
    // No driver is alive from here on to answer a dialog, so a null buffer or a length of zero or
    // less has to be refused before one opens.
    EXPECT_EQ(fData(nullptr, 64, settingsName.c_str()), 0);
    EXPECT_EQ(fData(reply.data(), 0, settingsName.c_str()), 0);
    EXPECT_EQ(fData(reply.data(), -5, nullptr), 0);
}
