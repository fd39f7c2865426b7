// The letters menu of an individual: macros of the user database and the templates the add-ons
// library lists, the add-ons library loaded by path, and the folder kept after a letter.

#include "TSQLiteSource.h"
#include "database/uQZAddons.h"
#include "foundation/uAddOnsContract.h"
#include "foundation/uSettingsFiles.h"

#include <QFile>

namespace {

using TLetters = std::vector<std::pair<QString, int>>;

// The ASSERT ends just this helper, not the test that calls it. An existing file is replaced, so a
// test can change a reply by writing it again.
void writeText(const QString &name, const QString &text)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A file that cannot be opened reads as an empty text, so a comparison with expected content fails
// without a separate check.
QString readText(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Gives each test a library folder of its own inside fDir, with a folder for templates but no
// add-ons library yet. A test that needs the library calls loadAddOns(), and one that leaves it
// out sees the case of a missing library.
class UserLetters : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        // The library folder is shared by the whole program, so the former one is kept for
        // TearDown() to put back.
        fFormerLibrary = folders::libraryFolder();
        // The closing slash matters, since file and folder names are appended to this text
        // directly.
        fLibrary = fDir.filePath(QStringLiteral("lib/"));
        ASSERT_TRUE(QDir().mkpath(fLibrary + QStringLiteral("QZUserDocuments")));
        folders::setLibraryFolder(fLibrary);
        fSettings.setGetLettersFromFolder(true);
    }
    void TearDown() override
    {
        // The library is unloaded first, while the file it was loaded from still lies in the
        // test's folder.
        fAddOns.closedll();
        folders::setLibraryFolder(fFormerLibrary);
        TSQLiteSourceTest::TearDown();
    }

    /** Puts the built stand-in beside the library as the add-ons library and loads it. */
    void loadAddOns(const char *builtFile = LINEACOR_ADDONS_STANDIN)
    {
        // QFile::copy() does not overwrite, so this works once per test. openDll() looks in the
        // library folder that SetUp() has set.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(builtFile), fLibrary + TQZAddons::kFileName));
        ASSERT_TRUE(fAddOns.openDll());
    }
    QString letters() const { return fLibrary + QStringLiteral("QZUserDocuments/"); }
    void templates(const QString &reply)
    {
        writeText(letters() + QStringLiteral("Referral.docx"), QStringLiteral("template"));
        writeText(letters() + QStringLiteral("reply.txt"), reply);
    }
    /** The macros in extMenu, listed with falling ids so the order shows. */
    void macros(const QStringList &names)
    {
        // The ids count down from 10, so two names get 10 and 9, and reading by id turns them
        // round. The names go into the statement as they are and must not contain a quote.
        int id = 10;
        for (const QString &name : names)
            exec(QStringLiteral("INSERT INTO extMenu VALUES (%1, '%2')").arg(id--).arg(name),
                 userDB());
    }

    QString fLibrary;
    QString fFormerLibrary;
    TQZAddons fAddOns;
    // Declared after fAddOns and so destroyed before it, which means the place never refers to an
    // object that is gone.
    TScopedInstance<TQZAddons> fAddOnsInPlace{fAddOns};
};

TEST_F(UserLetters, aMissingLibraryIsToldOnceAndGivesNoFolderLetters)
{
    templates(QStringLiteral("Referral;3;"));
    // No library has been copied, so opening fails. The reason has to be kept until tellFailure()
    // is called.
    EXPECT_FALSE(fAddOns.openDll());
    EXPECT_TRUE(ui().messages.empty()) << "told at the first family, not while opening";
    // Where nobody could answer, the log says it and nothing waits.
    {
        TQZAddons unattended;
        EXPECT_FALSE(unattended.openDll());
        // The call with false uses up the one telling of this object, so the call with true after
        // it shows nothing.
        unattended.tellFailure(false);
        unattended.tellFailure(true);
        EXPECT_TRUE(ui().messages.empty());
    }
    ui().answerMessage(mrOk);
    // fAddOns has not told anything yet, so its first call shows the message and the second one
    // stays silent.
    fAddOns.tellFailure(true);
    fAddOns.tellFailure(true);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].title.startsWith(
        QStringLiteral("libQZAddOns.so can not be loaded or not found. ")));
    // The reason names the file looked for, not another name the loader tried in its place.
    EXPECT_TRUE(ui().messages[0].title.endsWith(QStringLiteral("libQZAddOns.so: no such file.")))
        << ui().messages[0].title.toStdString();
    // The template and its reply are in place, but without the library nobody reads them. The
    // count below shows that the failure is not told again here.
    fModule->GetUserLetters();
    EXPECT_TRUE(fModule->userLetters.empty());
    EXPECT_EQ(ui().messages.size(), 1u);
}

TEST_F(UserLetters, aLibraryWithoutTheExportsIsSkippedSilently)
{
    // This file does load, as the ASSERT in loadAddOns() requires. What it lacks are the
    // functions, so both listing and writing have to check for them after a successful load.
    loadAddOns(LINEACOR_ADDONS_BARE);
    templates(QStringLiteral("Referral;3;"));
    fModule->GetUserLetters();
    EXPECT_TRUE(fModule->userLetters.empty());
    fModule->writeUserForm(1001, QStringLiteral("data"));
    EXPECT_FALSE(QFile::exists(letters() + QStringLiteral("filled.txt")));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(UserLetters, theFolderReplyBecomesLettersNumberedFromAThousand)
{
    loadAddOns();
    // Four characters 256 times make 1024. Reading on until a zero would run past the end here, so
    // the reader has to stop at the buffer's length.
    const QString full = QStringLiteral("L;1;").repeated(256); // exactly the buffer, no zero
    // Round brackets ask for 256 equal entries. The number 1 in the reply becomes 1001.
    TLetters fullList(256, {QStringLiteral("L"), 1001});
    const struct
    {
        const char *why;
        QString reply;
        TLetters expected;
    } cases[] = {
        {"pairs in order; an empty name is skipped",
         QStringLiteral("Referral;3;;4;Consent;12;"),
         {{QStringLiteral("Referral"), 1003}, {QStringLiteral("Consent"), 1012}}},
        {"a short reply over the preset text: its tail has no number",
         QStringLiteral("A;1;"),
         {{QStringLiteral("A"), 1001}}},
        {"the reply fills the buffer without a zero", full, fullList},
        {"a number that is no number", QStringLiteral("A;x;B;2;"), {{QStringLiteral("B"), 1002}}},
    };
    // The same object is asked again and again, so a list that was not emptied at the start would
    // show the letters of the case before.
    for (const auto &c : cases) {
        templates(c.reply);
        fModule->GetUserLetters();
        EXPECT_EQ(fModule->userLetters, c.expected) << c.why;
    }

    QFile::remove(letters() + QStringLiteral("reply.txt"));
    fModule->GetUserLetters();
    EXPECT_TRUE(fModule->userLetters.empty()) << "an untouched buffer adds nothing";

    fSettings.setGetLettersFromFolder(false);
    // The reply is put back, so the empty list below can come only from the setting.
    templates(QStringLiteral("Referral;3;"));
    fModule->GetUserLetters();
    EXPECT_TRUE(fModule->userLetters.empty()) << "folder letters turned off";
}

TEST_F(UserLetters, macrosComeFirstAndAFaultyLetterDataTableClearsThem)
{
    loadAddOns();
    templates(QStringLiteral("Referral;3;"));
    fSettings.setGetLettersFromUser(true);
    // A missing extMenu table ends the whole collecting, which is why even the folder letter is
    // absent below.
    exec(QStringLiteral("ALTER TABLE extMenu RENAME TO extMenuGone"), userDB());
    fModule->GetUserLetters();
    EXPECT_TRUE(fModule->userLetters.empty()) << "no extMenu table: no folder letters either";

    exec(QStringLiteral("ALTER TABLE extMenuGone RENAME TO extMenu"), userDB());
    macros({QStringLiteral("Clinic letter"), QStringLiteral("Summary")});
    // With extMenu in place but extLetterData gone, the macros already read are dropped again and
    // the failure is told. The folder letters are still added.
    exec(QStringLiteral("DROP TABLE extLetterData"), userDB());
    ui().answerMessage(mrOk);
    fModule->GetUserLetters();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title,
              QStringLiteral("Checking external menu tables in the user database"));
    EXPECT_EQ(fModule->userLetters, (TLetters{{QStringLiteral("Referral"), 1003}}));

    // An empty table is enough for the macros to come back. Summary has id 9 and Clinic letter 10,
    // hence their order, and both carry the number 0, which sets them apart from folder letters at
    // 1000 and above.
    exec(QStringLiteral("CREATE TABLE extLetterData (firstID INTEGER)"), userDB());
    fModule->GetUserLetters();
    EXPECT_EQ(fModule->userLetters,
              (TLetters{{QStringLiteral("Summary"), 0},
                        {QStringLiteral("Clinic letter"), 0},
                        {QStringLiteral("Referral"), 1003}}));
}

TEST_F(UserLetters, userDatabaseLettersTellTheyNeedAccessAndWriteNothing)
{
    fSettings.setGetLettersFromUser(true);
    macros({QStringLiteral("Clinic letter")});
    // A marker value: if the letter wrote its individual into the table, 99 would no longer be
    // found there.
    exec(QStringLiteral("INSERT INTO extLetterData VALUES (99)"), userDB());
    fModule->GetUserLetters();
    // Added by hand to get a letter numbered 1, which is neither a macro at 0 nor a folder letter,
    // and so takes the way of an Access function.
    fModule->userLetters.emplace_back(QStringLiteral("Consent"), 1);

    ui().answerMessage(mrOk);
    // Letters are counted from 1, so this is the macro and the next call, with 2, is Consent.
    fModule->WriteLetter(QStringLiteral("17"), 1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Letters of the user database run in Access, which this system "
                             "does not have."));
    EXPECT_EQ(scalar(userDB(), QStringLiteral("SELECT firstID FROM extLetterData")).toInt(), 99);

    ui().answerMessage(mrClose);
    fModule->WriteLetter(QStringLiteral("17"), 2);
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[1].title, QStringLiteral("Running Access function"));
    // The call is put together from the letter's name behind "QZLetter", the individual's id and
    // the user's name in quotes.
    EXPECT_EQ(ui().messages[1].content, QStringLiteral("QZLetterConsent(17, \"tester\")"));

    // The list has two letters, so 3 and 0 are the nearest numbers outside it. No answer is queued
    // for them.
    fModule->WriteLetter(QStringLiteral("17"), 3);
    fModule->WriteLetter(QStringLiteral("17"), 0);
    EXPECT_EQ(ui().messages.size(), 2u) << "a letter outside the list runs nothing";
}

TEST_F(UserLetters, theSaveStartsInTheFolderLastSavedToOrTheDocumentsFolderAndKeepsTheChoice)
{
    loadAddOns();
    const QString user = fDir.filePath(QStringLiteral("user.ini"));
    const QString second = fDir.filePath(QStringLiteral("second.ini"));
    TSettingsFiles files(user, second, fDir.filePath(QStringLiteral("global.ini")));
    TScopedInstance<TSettingsFiles> filesInPlace{files};
    const QString documents = folders::homeFolder() + QStringLiteral("Documents/");
    const QString earlier = fDir.filePath(QStringLiteral("earlier/"));
    for (const QString &folder : {documents, earlier})
        ASSERT_TRUE(QDir().mkpath(folder));
    // This folder is not created and has no closing slash. It has to be kept just as the library
    // answers it.
    const QString chosen = fDir.filePath(QStringLiteral("saved"));
    const struct
    {
        const char *why;
        QString kept; // the folder the settings keep before the letter
        QString startsIn;
    } cases[] = {
        {"a first letter starts in the documents folder", QString(), documents},
        {"the folder saved to last", earlier, earlier},
        // Letters saved among the templates would be offered as templates.
        {"never the templates' folder", letters(), documents},
        {"a folder that is gone", fDir.filePath(QStringLiteral("gone/")), documents},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        files.secondUserSettings().WriteString(
            QStringLiteral("User letters"), QStringLiteral("Letters folder"), c.kept);
        // The result of an earlier case is removed from all three folders, so a file found later
        // shows where this letter really started.
        for (const QString &folder : {documents, earlier, letters()})
            QFile::remove(folder + QStringLiteral("filled.txt"));
        // The stand-in fills in the folder it is given and answers the one "next.txt" names.
        writeText(c.startsIn + QStringLiteral("next.txt"), chosen);

        // The number is passed on with its thousand, as the first line of the filled file shows,
        // and the data must arrive with its separators and quotes unchanged.
        fModule->writeUserForm(1003, QStringLiteral("15/06/2020\u00AC\"F 1\"\u00AC"));
        EXPECT_EQ(readText(c.startsIn + QStringLiteral("filled.txt")),
                  QStringLiteral("1003\n15/06/2020\u00AC\"F 1\"\u00AC"));
        // A second reader opens the file itself. Asking the settings object would not tell whether
        // the value had left memory.
        TMemIniFile onDisk(second);
        EXPECT_EQ(onDisk.ReadString(
                      QStringLiteral("User letters"), QStringLiteral("Letters folder"), QString()),
                  chosen)
            << "written to disk at once";
    }

    // A folder longer than the buffer (as deep folders make it) is cut to it.
    QString longFolder = fDir.path();
    // Six levels of 251 characters add 1506 to the path. The length is spread over levels because
    // a single folder name may not be that long.
    for (int level = 0; level < 6; ++level)
        longFolder += QLatin1Char('/') + QString(250, QLatin1Char('x'));
    ASSERT_TRUE(QDir().mkpath(longFolder));
    files.secondUserSettings().WriteString(
        QStringLiteral("User letters"), QStringLiteral("Letters folder"), longFolder);
    fModule->writeUserForm(1003, QStringLiteral("data"));
    // The kept folder is one unit shorter than the buffer, which leaves room for the closing zero.
    EXPECT_EQ(
        files.secondUserSettings()
            .ReadString(QStringLiteral("User letters"), QStringLiteral("Letters folder"), QString())
            .size(),
        kAddOnsBufferUnits - 1)
        << "a folder longer than the buffer is cut to it";
}
