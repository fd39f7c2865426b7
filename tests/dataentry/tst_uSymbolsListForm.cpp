/*
 * Presses the buttons of the symbol sets form in code and compares what is left in the grid, the
 * list SymbolTypes(), the Symbols table, the symbols folder and the settings. The dialogs it opens
 * take scripted answers, which have to be queued before the click and in the order the dialogs
 * appear; leftover ones fail the test. A set is made from picture files or from characters of one
 * font, and the second kind goes through the character map form. That form also has a test of its
 * own, which needs no database.
 */
#include "TSQLiteSource.h"
#include "dataentry/forms/uCharacterMapForm.h"
#include "dataentry/forms/uSymbolsListForm.h"
#include "model/uSymbolTypes.h"

#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

// The symbol sets form on a new installation's pedigree database, in a private common data
// folder: what an administrator adds, removes and chooses reaches the `Symbols` table, the one
// list of sets and the setting SymbolsToUse together.

namespace {

class SymbolSets : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        logOnAs({TUserDetails::kEditor, TUserDetails::kAdministrator});
        // -1 stands for the standard symbols; a chosen set is kept here by its ID.
        fSettings.setSymbolsToUse(-1);
        // Every explanation has been told "Do not show again": the cases that want one clear it.
        fSettings.setTaskDialogStates(
            TTaskDlgShowStates{tdsSymListAddImage, tdsSymListAddChar, tdsSymbListAddSelect});
        ui().reset();
    }
    void TearDown() override
    {
        EXPECT_EQ(ui().pending(), 0u);
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }

    // Replaces the logged-on user. An empty list gives a user who may only read. Call it before
    // makeForm, since the form decides on its buttons when it is shown.
    static void logOnAs(std::initializer_list<int> permissions)
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        for (const int permission : permissions)
            row.permissions.include(permission);
        UserDetails().fillFromLogOn(row);
    }

    /** A form on the source, shown as the options dialog shows it. */
    std::unique_ptr<TSymbolsListForm> makeForm()
    {
        auto form = std::make_unique<TSymbolsListForm>();
        form->setSource(fSource.get());
        form->FormShow();
        return form;
    }
    static QTableWidget &grid(TSymbolsListForm &form)
    {
        return *form.findChild<QTableWidget *>(QStringLiteral("SymbolsGrid"));
    }
    static QPushButton &button(TSymbolsListForm &form, const char *name)
    {
        return *form.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static void selectRow(TSymbolsListForm &form, int row) { grid(form).setCurrentCell(row, 1); }

    QString symbolsFolder() const { return TSymbolsListForm::symbolsFolder(); }
    QStringList folderFiles() const
    {
        return QDir(symbolsFolder()).entryList(QDir::Files, QDir::Name);
    }
    /** A small picture file outside the symbols folder, to be chosen in the open dialog. */
    QString picture(const QString &name, QColor colour = Qt::red)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = fDir.filePath(QStringLiteral("chosen/") + name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // The default bytes are what a later check reads back to show that the file was not
    // overwritten.
    void putIntoSymbolsFolder(const QString &name, const QByteArray &bytes = "old")
    {
        QDir().mkpath(symbolsFolder());
        QFile file(symbolsFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    int storedSets() { return scalar(QStringLiteral("SELECT COUNT(*) FROM Symbols")).toInt(); }
    /** A stored set under its own id (ids order the list), read back into the list. */
    int addSet(int id, eSymbolDrawn kind, const QString &description)
    {
        // Written with plain SQL instead of the form, so that the ID can be chosen. The symbol
        // texts are the same for each kind, since the callers look at IDs, order and counts.
        QSqlQuery insert(pedigreeDB());
        insert.prepare(
            QStringLiteral("INSERT INTO Symbols (ID, symbolType, Description, "
                           "maleSymbol, femaleSymbol) VALUES (?, ?, ?, '9794', '9792')"));
        insert.addBindValue(id);
        insert.addBindValue(int(kind));
        insert.addBindValue(description);
        EXPECT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        // The list is filled from the table, so without this the form would not see the new row.
        fSource->getSymbolImages();
        return id;
    }

    TFreshInstance<TUserSymbolState> fUserSymbols;
};

// The first number is the count of files in the folder plus one, the female image takes the next
// and the third image the first plus 30: two files give 003, 004 and 033. If one of the names is
// taken, the whole set moves on together. With only 002male.png present the count gives 002, which
// is taken, so the set becomes 003, 004 and 033; a taken 032unknown.png moves it the same way.
TEST_F(SymbolSets, anImageSetIsCopiedUnderNumbersNoFileHasYet)
{
    struct
    {
        const char *name;
        QStringList before; // files in the symbols folder before the add
        bool third;         // the unknown-sex image is chosen
        QStringList names;  // the set's three names, in the folder
    } const cases[] = {
        {"empty_folder", {}, true, {"001male.png", "002female.png", "031unknown.png"}},
        {"third_skipped_keeps_the_bare_number", {}, false, {"001male.png", "002female.png", "031"}},
        {"two_files_before",
         {"a.txt", "b.txt"},
         true,
         {"003male.png", "004female.png", "033unknown.png"}},
        // One file counts 1, but "002male.png" is taken: the old picture must not stand in.
        {"a_target_taken",
         {"002male.png"},
         true,
         {"003male.png", "004female.png", "033unknown.png"}},
        {"the_third_target_taken",
         {"032unknown.png"},
         true,
         {"003male.png", "004female.png", "033unknown.png"}},
    };
    for (const auto &c : cases) {
        QDir(symbolsFolder()).removeRecursively();
        for (const QString &name : c.before)
            putIntoSymbolsFolder(name);
        // Only the list is emptied. Rows of earlier cases stay in the table, which is why the
        // count is compared with the one taken before the add.
        SymbolTypes().clear();
        ui().answerFile(picture(QStringLiteral("male.png")));
        ui().answerFile(picture(QStringLiteral("female.png")));
        // An empty answer is a cancelled dialog. For the third image alone that does not stop the
        // add: the set keeps the bare number "031" and no file is made for it.
        ui().answerFile(c.third ? picture(QStringLiteral("unknown.png")) : QString());
        const int before = storedSets();
        auto form = makeForm();
        form->AddBtnClick();

        ASSERT_EQ(SymbolTypes().size(), 1u) << c.name;
        const TSymbolTypes &set = SymbolTypes().front();
        EXPECT_EQ(set.fKind, stFile) << c.name;
        EXPECT_EQ(set.fDescription, QStringLiteral("File")) << c.name;
        const QStringList names{set.fMaleSymbol, set.fFemaleSymbol, set.fUnknownSexSymbol};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(names[i], symbolsFolder() + c.names[i]) << c.name << " " << i;
        for (const QString &name : c.before) {
            QFile old(symbolsFolder() + name);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), QByteArray("old")) << c.name;
        }
        // PNG keeps colours exactly, so red here proves that the chosen picture was copied.
        EXPECT_EQ(QImage(set.fMaleSymbol).pixelColor(0, 0), QColor(Qt::red)) << c.name;
        EXPECT_EQ(QFileInfo::exists(set.fUnknownSexSymbol), c.third) << c.name;
        EXPECT_EQ(storedSets(), before + 1) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("SELECT maleSymbol FROM Symbols WHERE ID=%1").arg(set.fID))
                      .toString(),
                  set.fMaleSymbol)
            << c.name;
        EXPECT_EQ(grid(*form).rowCount(), 1) << c.name;
        EXPECT_EQ(ui().files.size(), 3u) << c.name;
        ui().reset();
    }
}

// In each case the add has to leave no trace. In the last one male.png exists and could be copied,
// but the female file is missing, so the folder still has to end empty and the message has to name
// the missing file.
TEST_F(SymbolSets, aCancelledChoiceOrAFailedCopyStoresNothing)
{
    struct
    {
        const char *name;
        const char *male;   // "": the dialog cancelled
        const char *female; // nullptr: not asked
        int dialogs;
        bool toldWhy;
    } const cases[] = {
        {"male_cancelled", "", nullptr, 1, false},
        {"female_cancelled", "male.png", "", 2, false},
        {"female_file_missing", "male.png", "missing.png", 3, true},
    };
    for (const auto &c : cases) {
        ui().reset();
        QDir(symbolsFolder()).removeRecursively();
        const QString male = *c.male ? picture(QString::fromLatin1(c.male)) : QString();
        ui().answerFile(male);
        // nullptr queues nothing, because the add stops at the first dialog; "" queues a cancel.
        // missing.png is looked for directly in fDir, while picture() saves into its chosen
        // folder, so that file does not exist.
        if (c.female)
            ui().answerFile(*c.female ? fDir.filePath(QString::fromLatin1(c.female)) : QString());
        if (c.dialogs == 3)
            ui().answerFile(picture(QStringLiteral("unknown.png")));
        if (c.toldWhy)
            ui().answerMessage(mrOk);
        auto form = makeForm();
        form->AddBtnClick();
        EXPECT_EQ(int(ui().files.size()), c.dialogs) << c.name;
        EXPECT_TRUE(SymbolTypes().empty()) << c.name;
        EXPECT_EQ(storedSets(), 0) << c.name;
        EXPECT_EQ(folderFiles(), QStringList()) << c.name;
        ASSERT_EQ(ui().messages.size(), c.toldWhy ? 1u : 0u) << c.name;
        if (c.toldWhy) {
            EXPECT_TRUE(ui().messages[0].content.contains(QStringLiteral("missing.png")))
                << ui().messages[0].content.toStdString();
        }
    }
    // Read after the loop from the last case, the one that opens three dialogs; reset runs at the
    // start of a round and so leaves its record in place.
    EXPECT_EQ(QStringList({ui().files[0].title, ui().files[1].title, ui().files[2].title}),
              QStringList({"Male symbol", "Female symbol", "Sex unknown symbol"}));
}

TEST_F(SymbolSets, anExplanationComesUntilItsDoNotShowAgainIsPressed)
{
    fSettings.setTaskDialogStates({});
    auto form = makeForm();
    // Pressed "Do not show again" the first time, so the second add asks at once.
    ui().answerMessage(mrCustomFirst);
    ui().answerFile(QString());
    ui().answerFile(QString());
    form->AddBtnClick();
    form->AddBtnClick();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Selecting images"));
    EXPECT_TRUE(ui().messages[0].instruction.endsWith(QStringLiteral("(.png, .jpg, tif etc.)")));
    EXPECT_EQ(ui().messages[0].customButtons, QStringList{QStringLiteral("Do not show again")});
    // The press is remembered for this explanation alone; the one for characters still comes.
    EXPECT_TRUE(fSettings.TaskDialogStates().contains(tdsSymListAddImage));
    EXPECT_FALSE(fSettings.TaskDialogStates().contains(tdsSymListAddChar));

    // OK alone leaves the explanation for next time.
    ui().reset();
    // Each add asks twice: the explanation, then the character map, which is cancelled here.
    ui().answerMessage(mrOk);
    ui().answerModal(mrCancel);
    ui().answerMessage(mrOk);
    ui().answerModal(mrCancel);
    form->AddCharBtnClick();
    form->AddCharBtnClick();
    EXPECT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Adding characters"));
    EXPECT_FALSE(fSettings.TaskDialogStates().contains(tdsSymListAddChar));
}

// Characters are taken in order as male, female and unknown. Two are enough, and the third is then
// the null character. The cancelled case offers two valid characters, so the cancel alone explains
// why nothing is added.
TEST_F(SymbolSets, aCharacterSetNeedsTwoCharactersTheThirdIsOptional)
{
    struct
    {
        const char *name;
        QString characters; // empty with cancelled
        bool cancelled;
        int stored; // -1: nothing added
        char16_t unknown;
    } const cases[] = {
        {"male_female_unknown", QStringLiteral(u"\u2642\u2640?"), false, 1, u'?'},
        {"male_female", QStringLiteral(u"\u2642\u2640"), false, 1, 0},
        {"one_character_adds_nothing", QStringLiteral(u"\u2642"), false, -1, 0},
        {"nothing_copied", QString(), false, -1, 0},
        {"cancelled", QStringLiteral("ab"), true, -1, 0},
    };
    for (const auto &c : cases) {
        ui().reset();
        SymbolTypes().clear();
        // The table is emptied too, because the set is read back from it below and has to be the
        // sole one.
        exec(QStringLiteral("DELETE FROM Symbols"));
        QString family;
        ui().answerModal([&](QDialog &dialog) {
            // Casting a reference throws if another kind of dialog opened, so the test cannot go
            // on with the wrong one.
            auto &map = dynamic_cast<TCharacterMapForm &>(dialog);
            // The test sets no font, so the family expected in the description is read from the
            // dialog itself.
            family = map.fontFamily();
            map.findChild<QLineEdit *>(QStringLiteral("CharsEdit"))->setText(c.characters);
            return c.cancelled ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        if (!c.cancelled && c.stored < 0)
            ui().answerMessage(mrOk);
        auto form = makeForm();
        form->AddCharBtnClick();
        EXPECT_EQ(ui().modals.size(), 1u) << c.name;
        if (c.stored < 0) {
            EXPECT_TRUE(SymbolTypes().empty()) << c.name;
            EXPECT_EQ(storedSets(), 0) << c.name;
            continue;
        }
        ASSERT_EQ(SymbolTypes().size(), 1u) << c.name;
        const TSymbolTypes set = SymbolTypes().front();
        EXPECT_EQ(set.fKind, stChar) << c.name;
        EXPECT_EQ(set.fDescription, family) << c.name;
        EXPECT_EQ(set.fMaleChar, QChar(u'\u2642')) << c.name;
        EXPECT_EQ(set.fFemaleChar, QChar(u'\u2640')) << c.name;
        EXPECT_EQ(set.fUnknownSexChar, QChar(c.unknown)) << c.name;
        EXPECT_EQ(grid(*form).rowCount(), 1) << c.name;
        // Read back as the program reads it at the next start.
        fSource->getSymbolImages();
        ASSERT_EQ(SymbolTypes().size(), 1u) << c.name;
        EXPECT_EQ(SymbolTypes().front().fDescription, family) << c.name;
        EXPECT_EQ(SymbolTypes().front().fFemaleChar, QChar(u'\u2640')) << c.name;
        EXPECT_EQ(SymbolTypes().front().fUnknownSexChar, QChar(c.unknown)) << c.name;
    }
}

// Three sets are stored but the stPng one gets no row, so row 1 belongs to the set with ID 3, not
// to the second in the list. Taking the row number as a list index would choose the wrong set.
TEST_F(SymbolSets, eachRowKeepsItsSetThoughOtherKindsShowNoPictures)
{
    const int first = addSet(1, stChar, QStringLiteral("DejaVu Sans"));
    addSet(2, stPng, QString());
    const int third = addSet(3, stFile, QStringLiteral("File"));
    auto form = makeForm();
    ASSERT_EQ(grid(*form).rowCount(), 2);
    selectRow(*form, 1);
    EXPECT_EQ(form->selectedSetID(), third);
    form->EditBtnClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(fSettings.SymbolsToUse(), third);

    auto again = makeForm();
    selectRow(*again, 0);
    again->EditBtnClick();
    EXPECT_EQ(fSettings.SymbolsToUse(), first);
}

// The three blocks build on each other. Without a selection the form accepts, changes nothing and
// explains nothing. With row 0 selected the setting becomes 7 after one explanation. Standard then
// puts it back from 7 to -1.
TEST_F(SymbolSets, choosingEndsWithOKAndExplainsOnlyWithASelection)
{
    const int id = addSet(7, stChar, QStringLiteral("DejaVu Sans"));
    fSettings.setTaskDialogStates({});
    fSettings.setSymbolsToUse(-1);
    {
        auto form = makeForm();
        form->EditBtnClick();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(fSettings.SymbolsToUse(), -1);
        EXPECT_TRUE(ui().messages.empty());
    }
    {
        ui().answerMessage(mrCustomFirst);
        auto form = makeForm();
        selectRow(*form, 0);
        form->EditBtnClick();
        EXPECT_EQ(fSettings.SymbolsToUse(), id);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].instruction,
                  QStringLiteral("The selected row of images will be used to replace the "
                                 "standard set of symbols."));
        EXPECT_TRUE(fSettings.TaskDialogStates().contains(tdsSymbListAddSelect));
    }
    {
        auto form = makeForm();
        form->StandardBtnClick();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(fSettings.SymbolsToUse(), -1);
    }
}

// Removing the set in use puts the setting at -1, so it does not keep the ID of a set that is
// gone; removing another leaves it at 1. For the reader both sets stay and the setting stays at 2.
TEST_F(SymbolSets, removingASetTakesItsRowAndReturnsItsUsersToTheStandardSymbols)
{
    struct
    {
        const char *name;
        bool inUse;
        bool reader; // a user who may only read: the row stays
    } const cases[] = {
        {"the_set_in_use", true, false},
        {"another_set", false, false},
        {"a_reader_removes_nothing", true, true},
    };
    for (const auto &c : cases) {
        logOnAs({TUserDetails::kEditor, TUserDetails::kAdministrator});
        exec(QStringLiteral("DELETE FROM Symbols"));
        const int kept = addSet(1, stChar, QStringLiteral("DejaVu Sans"));
        const int removed = addSet(2, stChar, QStringLiteral("DejaVu Serif"));
        fSettings.setSymbolsToUse(c.inUse ? removed : kept);
        if (c.reader)
            logOnAs({});
        auto form = makeForm();
        selectRow(*form, 1);
        // The handler is called directly. A reader does not see the button, so this shows that the
        // permission also counts in the removal itself.
        form->DeleteBtnClick();
        const int rows = c.reader ? 2 : 1;
        EXPECT_EQ(grid(*form).rowCount(), rows) << c.name;
        EXPECT_EQ(int(SymbolTypes().size()), rows) << c.name;
        EXPECT_EQ(storedSets(), rows) << c.name;
        EXPECT_EQ(SymbolTypes().front().fID, kept) << c.name;
        EXPECT_EQ(fSettings.SymbolsToUse(), c.reader ? removed : c.inUse ? -1 : kept) << c.name;
        ui().reset();
    }
}

// Editor permission is not enough to add or remove; the buttons that choose a set or close the
// form are there for both users.
TEST_F(SymbolSets, onlyAnAdministratorSeesTheButtonsThatAddAndRemove)
{
    const char *const adding[] = {"AddCharBtn", "AddBtn", "DeleteBtn"};
    const char *const choosing[] = {"EditBtn", "StandardBtn", "CloseBtn", "CancelBtn"};
    for (const bool administrator : {true, false}) {
        if (administrator)
            logOnAs({TUserDetails::kEditor, TUserDetails::kAdministrator});
        else
            logOnAs({TUserDetails::kEditor});
        auto form = makeForm();
        for (const char *name : adding)
            EXPECT_EQ(!button(*form, name).isHidden(), administrator) << name;
        for (const char *name : choosing)
            EXPECT_FALSE(button(*form, name).isHidden()) << name;
    }
}

TEST_F(SymbolSets, showingMakesTheFolderAndAMissingFileShowsNoFile)
{
    QDir(symbolsFolder()).removeRecursively();
    auto form = makeForm();
    EXPECT_TRUE(QFileInfo(symbolsFolder()).isDir());
    EXPECT_TRUE(symbolsFolder().startsWith(folders::commonDataFolder()));

    // This set is in neither the list nor the table: symbolPicture works from the set it is given.
    // Its second argument picks the image, 0 for male, 1 for female and 2 for unknown.
    TSymbolTypes set;
    set.fKind = stFile;
    set.fMaleSymbol = picture(QStringLiteral("male.png"), Qt::blue);
    set.fFemaleSymbol = fDir.filePath(QStringLiteral("gone.png"));
    set.fUnknownSexSymbol = fDir.filePath(QStringLiteral("also gone.png"));
    const QImage shown = TSymbolsListForm::symbolPicture(set, 0);
    const QImage noFile = TSymbolsListForm::symbolPicture(set, 1);
    EXPECT_EQ(shown.size(), QSize(60, 60));
    // The chosen picture is 8 by 8 but the result is 60 by 60; the middle pixel has to show the
    // picture's colour.
    EXPECT_EQ(shown.pixelColor(30, 30), QColor(Qt::blue));
    EXPECT_EQ(noFile.size(), QSize(60, 60));
    EXPECT_EQ(noFile, TSymbolsListForm::symbolPicture(set, 2));
    // QImage comparison takes the format into account, so the blank one is made in the same
    // format; otherwise the two could differ for that reason alone.
    QImage blank(60, 60, noFile.format());
    blank.fill(Qt::white);
    EXPECT_NE(noFile, blank) << "the missing file's picture says so";
}

TEST(CharacterMap, listsTheFontsOwnCharactersAndCopiesThoseDoubleClicked)
{
    TCharacterMapForm form;
    auto &fonts = *form.findChild<QFontComboBox *>(QStringLiteral("FontCB"));
    auto &characters = *form.findChild<QListWidget *>(QStringLiteral("CharGrid"));
    auto &line = *form.findChild<QLineEdit *>(QStringLiteral("CharsEdit"));
    fonts.setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
    ASSERT_GT(characters.count(), 2);
    QFont font = fonts.currentFont();
    // Without this Qt would borrow missing characters from other fonts, and the check below could
    // pass for characters the font does not have.
    font.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(font);
    for (int i = 0; i < characters.count(); ++i) {
        const QString text = characters.item(i)->text();
        ASSERT_EQ(text.size(), 1);
        EXPECT_TRUE(metrics.inFontUcs4(text.at(0).unicode())) << i;
    }
    // Clicked in the order 1, 0 to show that characters are added in the order of the clicks, not
    // in that of the list.
    form.CharGridDblClick(characters.item(1));
    form.CharGridDblClick(characters.item(0));
    EXPECT_EQ(line.text(), characters.item(1)->text() + characters.item(0)->text());

    const QString expected = line.text();
    scriptedPresenter().reset();
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &map = static_cast<TCharacterMapForm &>(dialog);
        // The font comes first, because a change of font empties the line.
        map.findChild<QFontComboBox *>(QStringLiteral("FontCB"))->setCurrentFont(font);
        map.findChild<QLineEdit *>(QStringLiteral("CharsEdit"))->setText(expected);
        map.CopyBtnClick();
        return map.result();
    });
    // Opens a map form of its own, separate from the one above, and gives a value only after that
    // form was accepted.
    const std::optional<TCharacterChoice> choice = chooseCharacters();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->fontFamily, font.family());
    EXPECT_EQ(choice->characters, expected);

    // Another font starts the line again: its characters belong to that font only.
    fonts.setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
    EXPECT_TRUE(line.text().isEmpty());
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_FALSE(chooseCharacters().has_value());
    scriptedPresenter().reset();
}

} // namespace
