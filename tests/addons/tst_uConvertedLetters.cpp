/*
 * These tests fill letter templates of the .docx, .xlsx, .doc and .xls kinds through TLetters and
 * check what is asked, said, saved and opened. Each one puts a template in a temporary letters
 * folder, has TLetters list that folder, then fills the template while scripted answers stand in
 * for the dialogs. The saved letter is read back from a second folder, directly or through
 * LibreOffice. The tests that make older templates need LibreOffice and are skipped where it is
 * not installed.
 */
#include "TDocxFixture.h"
#include "TEnvironmentOverride.h"
#include "TScriptedPresenter.h"
#include "TUrlCatcher.h"
#include "addons/uUtilities.h"
#include "foundation/uDelimitedText.h"
#include "foundation/uOfficeConverter.h"
#include "foundation/uWorkbookReader.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace addons;
using namespace Qt::Literals::StringLiterals;

namespace {

/** The first bytes of a compound document, as .doc and .xls files are. */
const QByteArray kCompoundDocument("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

/** A Word document whose one paragraph reads "Dear " and then the surname's bookmark. */
void writeWordTemplate(const QString &path)
{
    ASSERT_TRUE(writePackage(path,
                             docxParts("<w:p><w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r>"
                                       "<w:bookmarkStart w:id=\"1\" w:name=\"Surname\"/>"
                                       "<w:bookmarkEnd w:id=\"1\"/></w:p>")));
}

/** A workbook whose sheet "Letter" takes the surname in B2, as its "CellItems" says. */
void writeExcelTemplate(const QString &path)
{
    // Rows and columns count from 0 here, while the numbers written into the sheet count from 1.
    // So (0, 1) is B1, the target sheet's name, and row index 2 is row 3, the first item:
    // "Surname", column 2, row 2, which is B2 of "Letter".
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *letter = workbook_add_worksheet(book, "Letter");
    worksheet_write_string(letter, 0, 0, "Dear", nullptr);
    lxw_worksheet *items = workbook_add_worksheet(book, "CellItems");
    worksheet_write_string(items, 0, 1, "Letter", nullptr);
    worksheet_write_string(items, 2, 0, "Surname", nullptr);
    worksheet_write_number(items, 2, 1, 2, nullptr);
    worksheet_write_number(items, 2, 2, 2, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

QString letterData()
{
    QStringList values;
    // A value is known only by its place in the list, so every field gets an entry, a null one
    // where the letter has nothing to say. The quotation mark in the surname has to come through
    // the delimited text unchanged.
    for (const QString &field : letterFieldNames())
        values.append(field == u"CaseNumber" ? u"F1234"_s
                      : field == u"Surname"  ? u"O\"Neil"_s
                                             : QString());
    return delimitedText(values, QChar(0x00AC));
}

class ConvertedLetters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The presenter is shared by all tests, so answers and records of an earlier one are
        // cleared first.
        scriptedPresenter().reset();
        // File links go to fOpened instead of the desktop, so no program starts and the opened
        // paths can be compared.
        QDesktopServices::setUrlHandler(u"file"_s, &fOpened, "open");
        fState.saveFolder = fSaved.path() + u'/';
    }
    void TearDown() override
    {
        // The handler is registered for the whole process, so it is taken away while fOpened still
        // exists.
        QDesktopServices::unsetUrlHandler(u"file"_s);
        // An answer left over means that a dialog the test counted on was never shown.
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
    }

    /** Lists the letters folder and fills its only template, saving to `chosen` (or Cancel). */
    void fill(const QString &chosen)
    {
        // The listing comes first because fillLetterByKind is given no path. One template makes
        // one entry with two semicolons, as in "Referral;0;", so a count of 2 also proves that the
        // folder holds nothing else.
        const QString reply = fState.getLetterMenuItems(fLetters.path() + u'/');
        ASSERT_EQ(reply.count(u';'), 2) << reply.toStdString();
        // The answer is queued before the fill, which asks for the file name while it runs.
        scriptedPresenter().answerFile(chosen);
        fState.fillLetterByKind(1000, letterData());
    }

    /** The template `name` in the letters folder, made by LibreOffice from `written`. */
    void convertedTemplate(const QString &written, const QString &name)
    {
        QString error;
        // suffix() takes what follows the last dot, so "Clinic.v2.doc" is converted to "doc".
        const std::optional<QString> converted =
            fConverter.convert(written, QFileInfo(name).suffix(), error);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(converted) << error.toStdString();
        ASSERT_TRUE(QFile::copy(*converted, fLetters.filePath(name)));
        QFile::remove(written);
    }

    /** The text LibreOffice reads in the document at `path`. */
    QString documentText(const QString &path)
    {
        QString error;
        // The part after "txt:" names LibreOffice's export filter and its encoding, which is why
        // the result can be decoded as UTF-8.
        const std::optional<QString> text =
            fConverter.convert(path, u"txt:Text (encoded):UTF8"_s, error);
        // EXPECT is used because ASSERT cannot return from a function that gives back a value.
        EXPECT_TRUE(text) << error.toStdString();
        return text ? QString::fromUtf8(contents(*text)) : QString();
    }

    QTemporaryDir fLetters;
    QTemporaryDir fSaved;
    TLetters fState;
    TUrlCatcher fOpened;
    office::TOfficeConverter fConverter;
};

} // namespace

TEST_F(ConvertedLetters, WithoutLibreOfficeOlderTemplatesAreToldAndOnlyNewerKindsOffered)
{
    // With PATH empty the converter program cannot be found, even on a machine that has
    // LibreOffice.
    const TEnvironmentOverride path("PATH", QByteArray());
    for (const QString &name : {u"Clinic.doc"_s, u"Referral.xls"_s}) {
        SCOPED_TRACE(name.toStdString());
        // Each older template gets a folder of its own, so that it is the only one listed.
        QTemporaryDir older;
        QFile file(older.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The signature alone is enough, as the message is expected before anything has to read
        // the contents.
        file.write(kCompoundDocument);
        file.close();
        scriptedPresenter().reset();
        fState.getLetterMenuItems(older.path() + u'/');
        scriptedPresenter().answerMessage(mrOk);
        fState.fillLetterByKind(1000, letterData());
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages.front().instruction,
                  u"LibreOffice is not available to open .doc and .xls templates");
        // No save dialog may appear for a template that cannot be opened.
        EXPECT_TRUE(scriptedPresenter().files.empty());
    }

    writeWordTemplate(fLetters.filePath(u"Clinic.docx"_s));
    // A name of a kind not offered is saved as the kind filled.
    scriptedPresenter().reset();
    fill(fSaved.filePath(u"letter.doc"_s));
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_EQ(scriptedPresenter().files.front().filter, u"Word docx file (*.docx)");
    // "PK" opens a zip package, so the file is a real .docx and not just named like one.
    EXPECT_TRUE(contents(fSaved.filePath(u"letter.doc.docx"_s)).startsWith("PK"));

    // The Word template goes first, since fill() expects exactly one template in the folder.
    QFile::remove(fLetters.filePath(u"Clinic.docx"_s));
    writeExcelTemplate(fLetters.filePath(u"Referral.xlsx"_s));
    scriptedPresenter().reset();
    fill(fSaved.filePath(u"letter.xlsx"_s));
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_EQ(scriptedPresenter().files.front().filter, u"Excel xlsx file (*.xlsx)");
}

TEST_F(ConvertedLetters, AWordTemplateOfTheOlderKindIsFilledAndSavedAsTheKindChosen)
{
    if (office::converterProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString written = fSaved.filePath(u"written.docx"_s);
    writeWordTemplate(written);
    convertedTemplate(written, u"Clinic.v2.doc"_s);
    // The template's bytes are kept to show, after two fills, that neither wrote to it.
    const QByteArray before = contents(fLetters.filePath(u"Clinic.v2.doc"_s));
    ASSERT_TRUE(before.startsWith(kCompoundDocument));

    const QString asDoc = fSaved.filePath(u"letter.doc"_s);
    fill(asDoc);
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    const TFileRequest &request = scriptedPresenter().files.front();
    EXPECT_EQ(request.fileName, u"F1234.docx");
    EXPECT_EQ(request.filter, u"Word docx file (*.docx);;Word doc file (*.doc)");
    // The suggested name ends in .docx, yet the default suffix follows the template's own older
    // kind.
    EXPECT_EQ(request.defaultSuffix, u"doc");
    EXPECT_TRUE(contents(asDoc).startsWith(kCompoundDocument));
    EXPECT_TRUE(documentText(asDoc).contains(u"Dear O\"Neil")) << documentText(asDoc).toStdString();
    EXPECT_EQ(fOpened.urls, QList<QUrl>{QUrl::fromLocalFile(asDoc)});

    // The kind is recognised in capitals too, and the file keeps the name as it was typed.
    const QString asDocx = fSaved.filePath(u"letter.DOCX"_s);
    fill(asDocx);
    EXPECT_EQ(paragraphTexts(readPackage(asDocx).value(u"word/document.xml"_s)).join(u'\n'),
              u"Dear O\"Neil");
    EXPECT_EQ(contents(fLetters.filePath(u"Clinic.v2.doc"_s)), before);
}

TEST_F(ConvertedLetters, AnExcelTemplateOfTheOlderKindIsFilledAndSavedAsTheKindChosen)
{
    if (office::converterProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString written = fSaved.filePath(u"written.xlsx"_s);
    writeExcelTemplate(written);
    convertedTemplate(written, u"Referral.xls"_s);

    // A name without a kind is saved as the template's kind.
    fill(fSaved.filePath(u"letter"_s));
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    const TFileRequest &request = scriptedPresenter().files.front();
    EXPECT_EQ(request.fileName, u"F1234.xlsx");
    EXPECT_EQ(request.filter, u"Excel xlsx file (*.xlsx);;Excel xls file (*.xls)");
    // "letter" becomes "letter.xls", although the name suggested in the dialog ends in .xlsx.
    const QString saved = fSaved.filePath(u"letter.xls"_s);
    EXPECT_TRUE(contents(saved).startsWith(kCompoundDocument));
    workbook::TReadOptions placed;
    // Without a header row and counted from A1, list indexes match sheet places:
    // rows.at(1).value(1) is B2.
    placed.headerRow = false;
    placed.fromFirstCell = true;
    QString error;
    const std::optional<workbook::TWorkbook> book = workbook::readWorkbook(saved, placed, error);
    ASSERT_TRUE(book) << error.toStdString();
    const workbook::TSheet *letter = book->sheet(u"Letter"_s);
    ASSERT_NE(letter, nullptr);
    ASSERT_EQ(letter->rows.size(), 2);
    EXPECT_EQ(letter->rows.at(0).value(0), u"Dear");
    EXPECT_EQ(letter->rows.at(1).value(1), u"O\"Neil");
}
