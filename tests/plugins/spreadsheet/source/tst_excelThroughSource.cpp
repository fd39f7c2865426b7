// The built spreadsheet plug-in as the main library meets it: found in the library's folder by
// its name, called by the plug-in source during a load, its family stored, and its settings
// section kept through the program's own writing of the settings file at the window's close.

#include "TDialogDriver.h"
#include "TPluginSourceFixture.h"
#include "TWorkbookFixture.h"
#include "foundation/uSettingsFiles.h"

#include <gtest/gtest.h>

namespace {

const QString kPlugin = QStringLiteral("libQZExtExcel.so");
const QString kSectionName = QStringLiteral("Excel data");

} // namespace

TEST_F(TPluginSourceTest, theSpreadsheetPlugInIsFoundAndItsFamilyAndSettingsKept)
{
    install(kPlugin);
    const auto source = makeSource();
    EXPECT_EQ(source->DBName(), QStringLiteral("527Excel data"));

    TXlsxBook book;
    book.numberFormats = {{164, QStringLiteral("yyyymmdd")}};
    book.cellStyles = {0, 164};
    book.cells = textRow(1,
                         {QStringLiteral("ID"),
                          QStringLiteral("Sex"),
                          QStringLiteral("Born"),
                          QStringLiteral("Mother"),
                          QStringLiteral("Diagnosis")});
    book.cells += textRow(2, {QStringLiteral("P1"), QStringLiteral("2")});
    book.cells.append(numberCell(QStringLiteral("C2"), QStringLiteral("23000"), 1));
    book.cells += textRow(3,
                          {QStringLiteral("P2"),
                           QStringLiteral("1"),
                           QString(),
                           QStringLiteral("P1"),
                           QStringLiteral("Breast cancer")});
    book.cells.append(numberCell(QStringLiteral("C3"), QStringLiteral("33000"), 1));
    const QString file = fDir.filePath(QStringLiteral("F7.xlsx"));
    ASSERT_TRUE(writeXlsx(file, book));

    // The assignment held in memory by the program reaches the plug-in through the file.
    userSettings().WriteString(kSectionName,
                               QStringLiteral("matches"),
                               QStringLiteral("A=IndividualID;B=Sex;C=Date of birth;"
                                              "D=Mother's ID;E=Diagnosis;"));
    userSettings().WriteBool(kSectionName, QStringLiteral("header"), true);
    userSettings().WriteString(
        QStringLiteral("Other"), QStringLiteral("Kept"), QStringLiteral("yes"));
    ui().answerInput(QStringLiteral("EXT-7"));
    ui().answerMessage(mrOk); // the count of new individuals
    TPedigree pedigree;
    {
        TDialogDriver driver({pickFile(file), clickButton(QStringLiteral("OKBtn"))});
        EXPECT_EQ(load(*source, pedigree), 0);
        EXPECT_EQ(
            driver.shown,
            (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("TGetFieldListForm")}));
    }
    EXPECT_EQ(pedigree.ExtPedigreeNumber(), QStringLiteral("F7"));
    TSymbol *mother = byExternalID(pedigree, QStringLiteral("P1"));
    TSymbol *child = byExternalID(pedigree, QStringLiteral("P2"));
    ASSERT_NE(mother, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(mother->sex(), female);
    // Dates shown through "yyyymmdd" and read back through the same mask.
    EXPECT_EQ(mother->DOB().AsYear(), QStringLiteral("1962"));
    EXPECT_EQ(child->DOB().AsYear(), QStringLiteral("1990"));
    EXPECT_EQ(pedigree.getSymbol(child->MumID()), mother);
    EXPECT_EQ(storedIndividuals(pedigree), 2);

    // What the plug-in wrote is what the program holds now, beside its other settings.
    EXPECT_EQ(userSettings().ReadString(kSectionName, QStringLiteral("Excel filename"), QString()),
              file);
    EXPECT_EQ(userSettings().ReadString(QStringLiteral("Other"), QStringLiteral("Kept"), QString()),
              QStringLiteral("yes"));

    // The window's close writes every settings file whole; a restart reads the section back.
    ASSERT_TRUE(fStore->files.writeAll()) << fStore->files.errorString().toStdString();
    const TMemIniFile restarted(userSettings().FileName());
    // The form wrote the pairs back in its list's order, sorted on the field.
    EXPECT_EQ(restarted.ReadString(kSectionName, QStringLiteral("matches"), QString()),
              QStringLiteral("C=Date of birth;E=Diagnosis;A=IndividualID;D=Mother's ID;B=Sex;"));
    EXPECT_EQ(restarted.ReadString(kSectionName, QStringLiteral("Excel filename"), QString()),
              file);
    EXPECT_TRUE(restarted.ReadBool(kSectionName, QStringLiteral("header"), false));
}
