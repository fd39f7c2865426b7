/*
 * Checks letter making from the template menu to the saved document. A folder listing gives each
 * template a number, the caller sends that number with a delimited string of values, and the
 * values are put in at bookmarks named after the fields. The parts are tested alone first: the
 * menu reply, the splitting of values, and the filling of a document's XML in memory. A fixture
 * then runs the whole path on real packages, with scripted answers for the save dialog and
 * messages, and a catcher for the URL that would open the finished letter.
 */
#include "TDocxFixture.h"
#include "TScriptedPresenter.h"
#include "TUrlCatcher.h"
#include "addons/uUtilities.h"
#include "foundation/uDelimitedText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace addons;

namespace {

// Stands between fields. The lines within an address are joined with "|" instead, so a multi-line
// value can sit inside one field.
const QChar kDataDelimiter(0x00AC);

/** The 20 letter values, empty but for the fields given. */
QStringList letterData(const QMap<QString, QString> &given)
{
    // The values are sent by position, so they have to follow letterFieldNames(). A name in
    // `given` that is no field is dropped without notice; check the spelling when adding a case.
    QStringList values;
    for (const QString &field : letterFieldNames())
        values.append(given.value(field));
    return values;
}

// Creates the file or replaces its whole content. The listing tests need only the name, hence the
// one-byte default; later tests use it to overwrite a good template.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace

TEST(LetterTemplates, ListsRegularFilesByNameWithoutCaseUnderTheirNameBeforeTheFirstDot)
{
    QTemporaryDir folder;
    // The names cover the rules of the listing: upper-case extensions, two dots, and an extension
    // that is no template kind. ".hidden.docx" has nothing before its first dot, and "a;b.docx"
    // contains the reply's own separator. Both must be left out, which leaves five files.
    for (const char *name : {"Referral.XLSX",
                             "notes.txt",
                             "Clinic.doc",
                             "Consent.v2.docx",
                             ".hidden.docx",
                             "a;b.docx",
                             "Invite.xls"})
        touch(folder.filePath(QString::fromLatin1(name)));
    // A folder with a template's extension, which must not be listed.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Archive.docx")));

    TLetters letters;
    const QString path = folder.path() + u'/';
    const QString reply = letters.getLetterMenuItems(path);
    // The reply is made of name and number pairs, each item closed by ";". Sorting without case
    // puts "notes" before "Referral"; comparing character codes would put the lower-case name
    // last. "Consent.v2.docx" shows as "Consent".
    EXPECT_EQ(reply, u"Clinic;0;Consent;1;Invite;2;notes;3;Referral;4;");
    EXPECT_EQ(letters.templateFolder, path);
    ASSERT_EQ(letters.letterTemplates.size(), 5);
    // The menu name ends at the first dot, but the kind comes from the last extension:
    // "Consent.v2.docx" is still a Word file. An unknown kind keeps its place in the list, so the
    // numbers stay in step.
    const struct
    {
        QString fileName;
        TDocFileKinds kind;
    } expected[] = {
        {QStringLiteral("Clinic.doc"), TDocFileKinds::fkWord},
        {QStringLiteral("Consent.v2.docx"), TDocFileKinds::fkWordx},
        {QStringLiteral("Invite.xls"), TDocFileKinds::fkExcel},
        {QStringLiteral("notes.txt"), TDocFileKinds::fkUnknown},
        {QStringLiteral("Referral.XLSX"), TDocFileKinds::fkExcelx},
    };
    for (int k = 0; k < 5; ++k) {
        const TDocs &doc = letters.letterTemplates.at(k);
        EXPECT_EQ(doc.fileName, expected[k].fileName);
        EXPECT_EQ(doc.fKind, expected[k].kind) << k;
        EXPECT_EQ(doc.fTag, int(expected[k].kind)) << k;
    }
    // The same folder again gives the same reply, and the numbers still name the same files.
    EXPECT_EQ(letters.getLetterMenuItems(path), reply);
    // A menu number is an index into letterTemplates, so 3 has to lead to the fourth file.
    EXPECT_EQ(letters.letterTemplates.at(3).fileName, u"notes.txt");
}

TEST(LetterTemplates, AReplyPastTheCallersBufferEndsAfterTheLastWholePair)
{
    QTemporaryDir folder;
    // The numbers are padded to three digits so that sorting by name gives 000, 001 and so on up
    // to 079.
    for (int i = 0; i < 80; ++i)
        touch(folder.filePath(
            QStringLiteral("Letter template number %1.docx").arg(i, 3, 10, QLatin1Char('0'))));
    TLetters letters;
    const QString reply = letters.getLetterMenuItems(folder.path() + u'/');
    EXPECT_LE(reply.size(), TLetters::kReplyUnits);
    const QStringList items = reply.split(u';');
    ASSERT_EQ(items.last(), QString()); // the reply ends with ";"
    // The closing ";" leaves one empty item at the end of the split. "A;0;B;1;" gives five items,
    // hence (5 - 1) / 2 = 2 pairs, and item 2 * 2 - 1 = 3 is the last number, "1".
    const qsizetype pairs = (items.size() - 1) / 2;
    // The stored list is cut together with the reply, so no template is kept that the caller has
    // no number for.
    EXPECT_EQ(pairs, letters.letterTemplates.size());
    EXPECT_EQ(items.at(2 * pairs - 1), QString::number(pairs - 1));
    // The longest pair here takes 30 characters: 26 for the name, 2 for the number and 2
    // separators. The 36 leaves a little room above that.
    EXPECT_GT(reply.size() + 36, TLetters::kReplyUnits); // one more pair would not have fitted
}

TEST(LetterData, ValuesAreReadByTheDelimitedTextRule)
{
    // Covers what could upset the splitting: a quote inside a value, an empty value, and a value
    // that is itself delimited text with another delimiter. Only five values are sent, and five
    // must come back.
    const QStringList values = {
        QStringLiteral("15/12/2026"),
        QStringLiteral("F 12"),
        QStringLiteral("O\"Neil"),
        QString(),
        delimitedText({QStringLiteral("1 High Street"), QStringLiteral("Leeds")},
                      QLatin1Char('|'))};
    EXPECT_EQ(letterValues(delimitedText(values, kDataDelimiter)), values);
}

namespace {

struct TFillCase
{
    const char *name;
    QByteArray body;
    // Keyed by field, not by bookmark: the value of "Address" also serves a bookmark called
    // "Address1".
    QMap<QString, QString> values;
    // The text of each paragraph after filling, in document order, with a line break written as a
    // newline.
    QStringList paragraphs;
    /** A piece the filled part must hold as it stands, where the run's place matters. */
    QByteArray piece;
    /** Only this many values are sent. */
    int valueCount = 20;
    /** The bookmarks whose value found no place. */
    QStringList unfilled = {};
};

// Two lines in the form the caller sends them. In the letter they must become two texts with a
// break element between them.
const QString kAddress =
    delimitedText({QStringLiteral("1 High Street"), QStringLiteral("Leeds")}, QLatin1Char('|'));

} // namespace

// A value goes in where its bookmark ends, not where it starts: with "Code: " and "x" inside the
// bookmark, the result is "Code: " and then "xLS1 4AB". The new run takes over the formatting of
// the run before it or, at a paragraph's start, that of the paragraph mark. An end that lies
// outside any paragraph needs a neighbour to hold the run; the cases on tables and on the
// document's end fix which one is used.
TEST(WordLetters, ValuesGoInRightAfterTheirBookmarks)
{
    // Each case gives the body, the values and the expected paragraph texts. The XML piece is set
    // where the texts alone would not show that the run has the right place or formatting. When
    // adding a case, leave the piece empty if the place does not matter.
    const TFillCase cases[] = {
        {"after a formatted run, name without case, quote kept",
         "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Dear </w:t></w:r>"
         "<w:bookmarkStart w:id=\"1\" w:name=\"SURNAME\"/><w:bookmarkEnd w:id=\"1\"/>"
         "<w:r><w:t>,</w:t></w:r></w:p>",
         {{QStringLiteral("Surname"), QStringLiteral("O\"Neil")}},
         {QStringLiteral("Dear O\"Neil,")},
         "<w:bookmarkEnd w:id=\"1\"/><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">"},
        {"a bookmark inside a run, after that run",
         "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Dear </w:t>"
         "<w:bookmarkStart w:id=\"1\" w:name=\"Surname\"/><w:bookmarkEnd w:id=\"1\"/></w:r>"
         "<w:r><w:t>!</w:t></w:r></w:p>",
         {{QStringLiteral("Surname"), QStringLiteral("Smith")}},
         {QStringLiteral("Dear Smith!")},
         "</w:r><w:r><w:rPr><w:b/></w:rPr><w:t "
         "xml:space=\"preserve\">Smith</w:t></w:r><w:r><w:t>!"},
        {"the field and the field + 1",
         "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"Surname\"/><w:bookmarkEnd w:id=\"1\"/></w:p>"
         "<w:p><w:bookmarkStart w:id=\"2\" w:name=\"Surname1\"/><w:bookmarkEnd w:id=\"2\"/></w:p>",
         {{QStringLiteral("Surname"), QStringLiteral("Smith")}},
         {QStringLiteral("Smith"), QStringLiteral("Smith")},
         {}},
        {"lines of an address after line breaks",
         "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Address\"/><w:bookmarkEnd w:id=\"0\"/></w:p>",
         {{QStringLiteral("Address"), kAddress}},
         {QStringLiteral("1 High Street\nLeeds")},
         "<w:t xml:space=\"preserve\">1 High Street</w:t><w:br/><w:t "
         "xml:space=\"preserve\">Leeds</w:t>"},
        {"a bookmark spanning text and paragraphs",
         "<w:p><w:bookmarkStart w:id=\"5\" w:name=\"Postcode\"/><w:r><w:t "
         "xml:space=\"preserve\">Code: "
         "</w:t></w:r></w:p><w:p><w:r><w:t>x</w:t></w:r><w:bookmarkEnd w:id=\"5\"/></w:p>",
         {{QStringLiteral("Postcode"), QStringLiteral("LS1 4AB")}},
         {QStringLiteral("Code: "), QStringLiteral("xLS1 4AB")},
         {}},
        {"an end between paragraphs goes to the next, with its mark's properties",
         "<w:bookmarkStart w:id=\"3\" w:name=\"Postcode\"/><w:bookmarkEnd w:id=\"3\"/>"
         "<w:p><w:pPr><w:rPr><w:i/></w:rPr></w:pPr><w:r><w:t>after</w:t></w:r></w:p>",
         {{QStringLiteral("Postcode"), QStringLiteral("LS1")}},
         {QStringLiteral("LS1after")},
         "</w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t "
         "xml:space=\"preserve\">LS1</w:t></w:r><w:r><w:t>after"},
        {"inside a hyperlink, with the link's run properties",
         "<w:p><w:hyperlink r:id=\"rId9\"><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr>"
         "<w:t>Site </w:t></w:r><w:bookmarkStart w:id=\"6\" w:name=\"Hospital\"/>"
         "<w:bookmarkEnd w:id=\"6\"/></w:hyperlink></w:p>",
         {{QStringLiteral("Hospital"), QStringLiteral("St James")}},
         {QStringLiteral("Site St James")},
         "<w:bookmarkEnd w:id=\"6\"/><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t "
         "xml:space=\"preserve\">St James</w:t></w:r></w:hyperlink>"},
        {"a table cell, a comma followed by a blank",
         "<w:tbl><w:tr><w:tc><w:p><w:bookmarkStart w:id=\"4\" w:name=\"AddressLine\"/>"
         "<w:bookmarkEnd w:id=\"4\"/></w:p></w:tc></w:tr></w:tbl>",
         {{QStringLiteral("AddressLine"), QStringLiteral("1 High Street,Leeds")}},
         {QStringLiteral("1 High Street, Leeds")},
         {}},
        {"a field beyond the values sent, and an empty value, put in nothing",
         "<w:p><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"Surname\"/>"
         "<w:bookmarkEnd w:id=\"1\"/><w:bookmarkStart w:id=\"2\" w:name=\"IDNumber\"/>"
         "<w:bookmarkEnd w:id=\"2\"/></w:p>",
         {{QStringLiteral("Surname"), QStringLiteral("Smith")}},
         {QStringLiteral("a")},
         {},
         5},
        {"a bookmark of no field",
         "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"1\"/></w:p>",
         {{QStringLiteral("Surname"), QStringLiteral("Smith")}},
         {QString()},
         {}},
        {"an end after the last paragraph, at that paragraph's end",
         "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Dear </w:t></w:r></w:p>"
         "<w:bookmarkStart w:id=\"1\" w:name=\"Surname\"/><w:bookmarkEnd w:id=\"1\"/>"
         "<w:sectPr/>",
         {{QStringLiteral("Surname"), QStringLiteral("Smith")}},
         {QStringLiteral("Dear Smith")},
         "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Smith</w:t></w:r></w:p>"
         "<w:bookmarkStart"},
        {"an end after an empty last paragraph",
         "<w:p/><w:bookmarkStart w:id=\"1\" w:name=\"Surname\"/><w:bookmarkEnd w:id=\"1\"/>",
         {{QStringLiteral("Surname"), QStringLiteral("Smith")}},
         {QStringLiteral("Smith")},
         "<w:p><w:r><w:t xml:space=\"preserve\">Smith</w:t></w:r></w:p>"},
        {"a bookmark around a table row, in the row",
         "<w:tbl><w:tr><w:bookmarkStart w:id=\"2\" w:name=\"Surname\"/><w:tc><w:p><w:r>"
         "<w:t xml:space=\"preserve\">Name: </w:t></w:r></w:p></w:tc>"
         "<w:bookmarkEnd w:id=\"2\"/></w:tr>"
         "<w:tr><w:tc><w:p><w:r><w:t>next row</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
         "<w:p><w:r><w:t>after</w:t></w:r></w:p>",
         {{QStringLiteral("Surname"), QStringLiteral("Smith")}},
         {QStringLiteral("Name: Smith"), QStringLiteral("next row"), QStringLiteral("after")},
         {}},
        {"a bookmark at a row's start, in the row's first cell",
         "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>first row</w:t></w:r></w:p></w:tc></w:tr>"
         "<w:tr><w:bookmarkStart w:id=\"2\" w:name=\"Surname\"/><w:bookmarkEnd w:id=\"2\"/>"
         "<w:tc><w:p><w:r><w:t>!</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
         {{QStringLiteral("Surname"), QStringLiteral("Smith")}},
         {QStringLiteral("first row"), QStringLiteral("Smith!")},
         {}},
        {"a bookmark at a table's end, in its last paragraph",
         "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr>"
         "<w:bookmarkStart w:id=\"2\" w:name=\"Surname\"/><w:bookmarkEnd w:id=\"2\"/></w:tbl>"
         "<w:p><w:r><w:t>after</w:t></w:r></w:p>",
         {{QStringLiteral("Surname"), QStringLiteral("Smith")}},
         {QStringLiteral("cellSmith"), QStringLiteral("after")},
         {}},
        {"no paragraph at all: the field is told",
         "<w:bookmarkStart w:id=\"1\" w:name=\"Surname\"/><w:bookmarkEnd w:id=\"1\"/>"
         "<w:bookmarkStart w:id=\"2\" w:name=\"Address1\"/>",
         {{QStringLiteral("Surname"), QStringLiteral("Smith")},
          {QStringLiteral("Address"), kAddress}},
         {},
         {},
         20,
         {QStringLiteral("Address1"), QStringLiteral("Surname")}},
    };
    for (const TFillCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cutting the list imitates a caller that sends fewer values. In the case that sends 5,
        // the value for Surname falls beyond the cut, so its bookmark stays empty although "Smith"
        // was given.
        const QStringList values = letterData(c.values).mid(0, c.valueCount);
        QString error;
        // Only the main document part is used; no package is written for these cases.
        const std::optional<TFilledDocument> filled = filledDocument(
            docxParts(c.body).value(QStringLiteral("word/document.xml")), values, error);
        ASSERT_TRUE(filled) << error.toStdString();
        EXPECT_EQ(paragraphTexts(filled->xml), c.paragraphs);
        // An empty piece means that the case makes no claim about the XML around the value.
        if (!c.piece.isEmpty()) {
            EXPECT_TRUE(filled->xml.contains(c.piece)) << filled->xml.toStdString();
        }
        QStringList unfilled = filled->unfilled;
        // Sorted so that the order of reporting does not matter; a case has to list its names in
        // sorted order. They are the bookmarks' names, so "Address1" is expected rather than
        // "Address".
        unfilled.sort();
        EXPECT_EQ(unfilled, c.unfilled);
        // Prefixes and namespace declarations stay as the document wrote them.
        EXPECT_TRUE(filled->xml.contains("<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                         "wordprocessingml/2006/main\" xmlns:r="))
            << filled->xml.toStdString();
    }
}

TEST(WordLetters, ADamagedPartIsRefusedNamingIt)
{
    // The first text breaks off with its elements open. The second is complete XML, but its
    // content comes from an entity declared in its own DOCTYPE, and it has to be refused as well.
    for (const QByteArray &xml : {QByteArray("<w:document xmlns:w=\"x\"><w:p>"),
                                  QByteArray("<!DOCTYPE d [<!ENTITY a \"aaaa\">]><d>&a;</d>")}) {
        QString error;
        EXPECT_FALSE(filledDocument(xml, letterData({}), error)) << xml.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

// Runs fillLetterByKind on a real template. Templates and saved letters have separate folders, so
// an empty second folder proves that nothing was saved. Answers are queued before the call, and
// the requests are inspected after it.
class WordLetterFilling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptedPresenter().reset();
        // Sends opened file URLs to the catcher's "open" slot, so that no word processor starts
        // and the test can see what would have been opened.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &fOpened, "open");
        // Two dots and an upper-case extension: the menu must show "Invitation", while the file
        // must still be taken for a Word template.
        fTemplate = fLetters.path() + QStringLiteral("/Invitation.v2.DOCX");
        ASSERT_TRUE(
            writePackage(fTemplate,
                         docxParts("<w:p><w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r>"
                                   "<w:bookmarkStart w:id=\"1\" w:name=\"Surname\"/><w:bookmarkEnd "
                                   "w:id=\"1\"/></w:p>")));
        // This folder is not created. It is a recognisable value, showing whether the save dialog
        // was offered it and whether it was replaced afterwards.
        fState.saveFolder = fSaved.path() + QStringLiteral("/earlier/");
        // The listing has to come before any filling, because a letter's number has a meaning only
        // within the last listing.
        ASSERT_EQ(fState.getLetterMenuItems(fLetters.path() + u'/'), u"Invitation;0;");
    }
    void TearDown() override
    {
        // The handler is global and points at a member of this fixture, so it has to go before the
        // fixture does.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Fails when a test queued an answer that no dialog or message used up.
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
    }

    // Sets just two fields. The case number also provides the file name proposed for saving, and
    // the quote in the surname has to survive both joining and splitting.
    QString data() const
    {
        return delimitedText(letterData({{QStringLiteral("CaseNumber"), QStringLiteral("F1234")},
                                         {QStringLiteral("Surname"), QStringLiteral("O\"Neil")}}),
                             kDataDelimiter);
    }

    QTemporaryDir fLetters;
    QTemporaryDir fSaved;
    QString fTemplate;
    TLetters fState;
    TUrlCatcher fOpened;
};

TEST_F(WordLetterFilling, TheLetterIsSavedWhereTheUserChoseAndOpened)
{
    const QByteArray before = contents(fTemplate);
    const QString chosen = fSaved.filePath(QStringLiteral("letter.docx"));
    scriptedPresenter().answerFile(chosen);
    // The caller sends 1000 plus the menu number, so 1000 is the first template and 1001 the
    // second.
    fState.fillLetterByKind(1000, data());

    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    const TFileRequest &request = scriptedPresenter().files.front();
    EXPECT_EQ(request.kind, TFileRequest::Save);
    EXPECT_EQ(request.title, u"Save the Word document");
    EXPECT_EQ(request.fileName, u"F1234.docx");
    // The dialog starts in the folder remembered from before, not in the one that holds the
    // templates.
    EXPECT_EQ(request.folder, fSaved.path() + QStringLiteral("/earlier/"));

    const QMap<QString, QByteArray> saved = readPackage(chosen);
    const QMap<QString, QByteArray> original = readPackage(fTemplate);
    // The part names are compared first, so that the loop over the original's parts misses nothing
    // that was added or lost.
    ASSERT_EQ(saved.keys(), original.keys());
    for (const QString &part : original.keys()) {
        if (part != u"word/document.xml") {
            EXPECT_EQ(saved.value(part), original.value(part)) << part.toStdString();
        }
    }
    EXPECT_EQ(paragraphTexts(saved.value(QStringLiteral("word/document.xml"))),
              QStringList{QStringLiteral("Dear O\"Neil")});
    EXPECT_EQ(contents(fTemplate), before); // the template is never written
    // The remembered folder follows the user's choice and keeps its closing slash.
    EXPECT_EQ(fState.saveFolder, fSaved.path() + u'/');
    EXPECT_EQ(fOpened.urls, QList<QUrl>{QUrl::fromLocalFile(chosen)});
}

TEST_F(WordLetterFilling, AFieldWithoutAPlaceIsToldAndTheLetterIsMadeWithoutIt)
{
    // Replaces the template after the listing; its number stays good because the file's name has
    // not changed. The new body has no paragraph, so the value has nowhere to go.
    ASSERT_TRUE(writePackage(
        fTemplate,
        docxParts("<w:bookmarkStart w:id=\"1\" w:name=\"Surname\"/><w:bookmarkEnd w:id=\"1\"/>")));
    const QString chosen = fSaved.filePath(QStringLiteral("letter.docx"));
    // The user has to answer the message and then still gets the save dialog: a field without a
    // place does not stop the letter.
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerFile(chosen);
    fState.fillLetterByKind(1000, data());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const QString said = scriptedPresenter().messages.front().instruction;
    EXPECT_TRUE(said.contains(u"Invitation.v2.DOCX") && said.endsWith(u"bookmarks: Surname."))
        << said.toStdString();
    EXPECT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(chosen));
}

TEST_F(WordLetterFilling, CancellingSavesAndOpensNothing)
{
    // An empty path is how the scripted dialog reports that the user cancelled.
    scriptedPresenter().answerFile(QString());
    fState.fillLetterByKind(1000, data());
    EXPECT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_TRUE(QDir(fSaved.path()).isEmpty());
    EXPECT_EQ(fState.saveFolder, fSaved.path() + QStringLiteral("/earlier/"));
    EXPECT_TRUE(fOpened.urls.isEmpty());
}

TEST_F(WordLetterFilling, ADamagedTemplateIsToldByNameAndNothingIsAsked)
{
    // The file is overwritten after the listing, so the damage comes to light only when the letter
    // is filled.
    touch(fTemplate, "not a package");
    scriptedPresenter().answerMessage(mrOk);
    fState.fillLetterByKind(1000, data());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().title, u"QZAddons dll");
    EXPECT_TRUE(scriptedPresenter().messages.front().instruction.contains(u"Invitation.v2.DOCX"));
    // The template has to be read before the user is asked for a file name; otherwise the user
    // would choose one for a letter that cannot be made.
    EXPECT_TRUE(scriptedPresenter().files.empty());
    EXPECT_TRUE(QDir(fSaved.path()).isEmpty());
}

TEST_F(WordLetterFilling, AFileOfNoTemplateKindIsToldAndNothingIsAsked)
{
    touch(fLetters.path() + QStringLiteral("/Referral.txt"), "a note");
    // The second listing replaces the first. The text file is offered in the menu although it
    // cannot be filled, and its number 1 makes the call below use 1001.
    ASSERT_EQ(fState.getLetterMenuItems(fLetters.path() + u'/'), u"Invitation;0;Referral;1;");
    scriptedPresenter().answerMessage(mrOk);
    fState.fillLetterByKind(1001, data());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages.front().instruction.contains(u"Referral.txt"));
    EXPECT_TRUE(scriptedPresenter().files.empty());
    EXPECT_TRUE(QDir(fSaved.path()).isEmpty());
}

TEST_F(WordLetterFilling, ALetterNumberOutsideTheListingFillsNothing)
{
    // With a single template listed, only 1000 is valid. The values lie just below and just past
    // it, and at or under zero. No answer is queued, as neither a message nor a dialog may appear.
    for (int number : {0, 999, 1001, -1})
        fState.fillLetterByKind(number, data());
    EXPECT_TRUE(scriptedPresenter().files.empty());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}
