/*
 * Drives the pedigree details grid against a SQLite database, from the wizard's query to stored
 * rows, messages, exported files and kept column widths. The fixture's factory makes a test wizard
 * that hands over fQuery and fParams, so those two decide which rows a form shows. Answers to
 * dialogs and messages must be queued on ui() before the call that raises them, and what was
 * raised is read from ui() afterwards. Edits go into the model and reach the database on
 * OKBtnClick, where a recorder can watch or fail the statements. The stored text of the widths is
 * also tested without a form.
 */
#include "TEditWizardStandIn.h"
#include "TSQLiteSource.h"
#include "admin/forms/uEditPedsForm.h"
#include "admin/forms/uUserLogsForm.h"
#include "database/uPedigreeDB.h"
#include "database/uSqlDialect.h"
#include "foundation/uIniFile.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"

#include <QAbstractItemDelegate>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QUrl>

#include <gtest/gtest.h>

#include <climits>

namespace {

using fixtures::kShowcaseID;

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// Column numbers of the source model, for cell() and value(). They reach the PedigreeName,
// GroupMembership and IsLocked columns of the table; the pedigree number itself is column 0 and is
// written as a plain 0 in the tests.
constexpr int kNameField = 1;
constexpr int kGroupsField = 8;
constexpr int kLockedField = 11;

// Adds to the SQLite fixture an administrator who is logged on, a wizard that selects two
// pedigrees, and a list of the UPDATE statements seen once recordUpdates() has been called.
class EditPedsForm : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        logOn(TUserDetails::kAdministrator);
        // The numbers named in reverse order of their parameters: values go by name.
        fQuery = {editRunSelectAll(),
                  q("WHERE (UserPedigreeID = :param1) OR (UserPedigreeID = :param0) "),
                  q("ORDER BY UserPedigreeID;")};
        fParams = {q("99"), q("10")};
        // The lambda captures the fixture and reads fQuery and fParams when the wizard is made,
        // not here. A test can therefore assign another query after SetUp and still have it used.
        fFactory.emplace(TPedigreeEditWizardFactory{[this](QWidget *owner) {
            return std::make_unique<TEditWizardStandIn>(owner, fQuery, fParams);
        }});
        // The key of "99" is looked up because the statements and the model are checked by key,
        // not by the number the user sees. The key of "10" is kShowcaseID.
        fNinetyNine =
            scalar(q("SELECT PedigreeID FROM Pedigrees WHERE UserPedigreeID='99'")).toInt();
        // Closing a form stores its column widths in this section, so it is emptied to start each
        // test with no kept widths.
        settingsFiles().secondUserSettings().EraseSection(q("PedGridCols"));
    }
    void TearDown() override
    {
        // The factory's lambda points at this fixture, so it goes first, before the base takes
        // down what SetUp built under it.
        fFactory.reset();
        TSQLiteSourceTest::TearDown();
    }
    /** The form shown on the pedigrees "10" and "99". */
    std::unique_ptr<TEditPedsForm> shown()
    {
        auto form = std::make_unique<TEditPedsForm>(nullptr, fSource.get());
        // FormShow runs the wizard as a modal dialog and waits for its result, so the OK has to be
        // in the queue already.
        ui().answerModal(mrOk);
        // EXPECT and not ASSERT, because a fatal assertion returns void and would not compile in a
        // function that returns a value.
        EXPECT_TRUE(form->FormShow());
        return form;
    }
    // Gives an index of the source model, not of the sorted view, so a row number means the same
    // pedigree whatever the sorting. Code that works through the grid has to map it with
    // view().mapFromSource() first.
    static QModelIndex cell(TEditPedsForm &form, int row, int field)
    {
        return form.model().index(row, field);
    }
    /** Records the UPDATE statements run, failing those whose values hold `failing`. */
    void recordUpdates(const QVariant &failing = {})
    {
        // The callback sees a statement before it runs, and its answer decides whether it may:
        // false makes it fail. `failing` is captured by copy, since the default argument is gone
        // when this method returns. Calling again replaces the recorder but leaves fUpdates as it
        // was, so loops clear that themselves.
        fRecording.emplace([this, failing](const QString &sql, const QVariantList &values) {
            if (!sql.startsWith(q("UPDATE")))
                return true;
            // Recorded before the verdict, so a statement that is then refused is counted too.
            fUpdates.push_back({sql, values});
            // An invalid QVariant, the default, fails nothing. Otherwise one equal value anywhere
            // among the bound ones is enough, which makes a pedigree's key a handy way to pick its
            // row.
            return !failing.isValid() || !values.contains(failing);
        });
    }
    QString storedName(const char *number)
    {
        // Asks the database and not the model, so it tells what was really stored. The number goes
        // into the SQL text as it stands and must hold no quote.
        return scalar(
                   q("SELECT PedigreeName FROM Pedigrees WHERE UserPedigreeID='%1'").arg(q(number)))
            .toString();
    }

    QStringList fQuery;
    QStringList fParams;
    // Optional so that it can be built in SetUp and dropped in TearDown, at a chosen point before
    // the base is torn down.
    std::optional<TFreshInstance<TPedigreeEditWizardFactory>> fFactory;
    int fNinetyNine = 0;
    // The SQL text and its bound values, in the order the statements were tried.
    std::vector<std::pair<QString, QVariantList>> fUpdates;
};

TEST_F(EditPedsForm, cancellingTheWizardClosesWithoutTheGrid)
{
    // Built here and not by shown(), which would queue an OK for the wizard.
    TEditPedsForm form(nullptr, fSource.get());
    ui().answerModal(mrCancel);
    EXPECT_FALSE(form.FormShow());
    EXPECT_EQ(form.model().rowCount(), 0);
    // One name in the list means that the wizard was the sole dialog run.
    EXPECT_EQ(ui().modals, std::vector<QString>{q("TAdvancedSearchForm")});
}

TEST_F(EditPedsForm, theWizardsRowsAreKeyedByTheirPedigree)
{
    // The groups cover the edge cases of the labels. Number and name are padded to 4 and 10
    // characters, so "Lab" gets seven blanks while the eleven letters of "Geneticists" run
    // straight into the description. A name that is empty or equal to the number leaves the bare
    // number, and group 40 lies beyond the last bit, 31.
    exec(q("INSERT INTO UserGroups (GroupID, Name, GroupDescription) VALUES (0, '0', 'plain'), "
           "(2, 'Lab', 'Cancer lab'), (3, 'Geneticists', 'long name kept'), (5, '', 'none'), "
           "(40, 'Far', 'out of range')"));
    const auto form = shown();
    ASSERT_EQ(form->model().rowCount(), 2);
    EXPECT_EQ(form->model().value(0, 0).toString(), q("10"));
    EXPECT_EQ(form->model().pedigreeID(0), kShowcaseID);
    EXPECT_EQ(form->model().pedigreeID(1), fNinetyNine);
    EXPECT_EQ(form->findChild<QLabel *>(q("smLblbNumPeds"))->text(), q("Number of pedigrees = 2"));
    EXPECT_EQ(form->view().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              q("Pedigree ID"));

    const QStringList groups = form->groupEntries();
    // One entry for each bit of a 32-bit membership number, whether or not a group of that number
    // exists.
    ASSERT_EQ(groups.size(), 32);
    EXPECT_EQ(groups[0], q("0"));
    EXPECT_EQ(groups[2], q("2   Lab       Cancer lab"));
    EXPECT_EQ(groups[3], q("3   Geneticistslong name kept"));
    EXPECT_EQ(groups[5], q("5"));
    EXPECT_EQ(groups[31], q("31"));
    EXPECT_TRUE(form->userIDs().contains(q("adm1")));

    // Sorting by a title's field goes up, then down.
    form->gridTitleClick(0);
    EXPECT_EQ(form->view().index(0, 0).data().toString(), q("10"));
    form->gridTitleClick(0);
    EXPECT_EQ(form->view().index(0, 0).data().toString(), q("99"));
}

TEST_F(EditPedsForm, okWritesOnlyTheChangedCellsOfEachRow)
{
    const auto form = shown();
    recordUpdates();
    TPedDetailsModel &model = form->model();
    ASSERT_TRUE(model.setData(cell(*form, 0, kNameField), q("O'Neil")));
    // INT_MIN is the number with bit 31 alone set. It shows that the highest group survives the
    // way through a signed column.
    ASSERT_TRUE(model.setData(cell(*form, 0, kGroupsField), INT_MIN));
    // A tick box is edited through the check state role, not the edit role. The ticked state is
    // stored as -1, as the values of the second statement show.
    ASSERT_TRUE(model.setData(cell(*form, 1, kLockedField), Qt::Checked, Qt::CheckStateRole));
    // Typed back to what it was: no change.
    ASSERT_TRUE(model.setData(cell(*form, 1, kNameField), model.value(1, kNameField)));
    // Columns kept from editing take nothing.
    EXPECT_FALSE(model.setData(cell(*form, 0, 2), q("20990101")));

    form->OKBtnClick();
    EXPECT_EQ(form->result(), int(mrOk));
    // Two changed rows give two statements, in row order. The second sets IsLocked alone, because
    // the name typed back to its former text is not a change.
    ASSERT_EQ(fUpdates.size(), 2u);
    // Each written only while its lock is as read.
    EXPECT_TRUE(fUpdates[0].first.startsWith(
        q("UPDATE Pedigrees SET PedigreeName = :param0, GroupMembership = :param1 WHERE "
          "PedigreeID = :param2 AND IsInUse ")))
        << fUpdates[0].first.toStdString();
    // The leading values are the changed fields in column order and then the key. What the lock
    // condition binds after them is left out of the comparison.
    EXPECT_EQ(fUpdates[0].second.mid(0, 3),
              (QVariantList{q("O'Neil"), QVariant(INT_MIN), QVariant(kShowcaseID)}));
    EXPECT_TRUE(fUpdates[1].first.startsWith(
        q("UPDATE Pedigrees SET IsLocked = :param0 WHERE PedigreeID = :param1 AND IsInUse ")))
        << fUpdates[1].first.toStdString();
    EXPECT_EQ(fUpdates[1].second.mid(0, 2), (QVariantList{-1, fNinetyNine}));
    // The apostrophe arrives intact because the name is a bound value and not part of the SQL
    // text.
    EXPECT_EQ(storedName("10"), q("O'Neil"));
    EXPECT_EQ(scalar(q("SELECT GroupMembership FROM Pedigrees WHERE PedigreeID=1001")).toInt(),
              INT_MIN);
}

TEST_F(EditPedsForm, aRefusedRowRollsEverythingBackAndIsNamed)
{
    const auto form = shown();
    const QString formerName = storedName("10");
    // Fails the statement that holds the key of "99", the second row. By then the row of "10" has
    // been written, so its former name can come back only through a rollback.
    recordUpdates(fNinetyNine);
    ASSERT_TRUE(form->model().setData(cell(*form, 0, kNameField), q("First")));
    ASSERT_TRUE(form->model().setData(cell(*form, 1, kNameField), q("Second")));
    ui().answerMessage(mrOk);
    form->OKBtnClick();
    EXPECT_EQ(form->result(), 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, q("Edit Pedigree Details Form"));
    EXPECT_TRUE(ui().messages[0].instruction.contains(q("\"99\"")))
        << ui().messages[0].instruction.toStdString();
    EXPECT_EQ(ui().messages[0].icon, int(tiError));
    // Both statements were tried; the refused one is in the list as well.
    EXPECT_EQ(fUpdates.size(), 2u);
    EXPECT_EQ(storedName("10"), formerName);
    // The edits stay in the grid for another try.
    EXPECT_EQ(form->model().value(0, kNameField).toString(), q("First"));
}

TEST_F(EditPedsForm, aPedigreeGoneSinceTheGridWasReadIsNamed)
{
    const auto form = shown();
    ASSERT_TRUE(form->model().setData(cell(*form, 0, kNameField), q("First")));
    ASSERT_TRUE(form->model().setData(cell(*form, 1, kNameField), q("Second")));
    // Moving the row to another key makes it vanish for a grid that still holds the old one. The
    // UPDATE then matches no row, which is no SQL error, so the form has to notice it by other
    // means than a failed statement.
    exec(q("UPDATE Pedigrees SET PedigreeID = 5555 WHERE UserPedigreeID = '99'"));
    ui().answerMessage(mrOk);
    form->OKBtnClick();
    EXPECT_EQ(form->result(), 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              q("The changes to pedigree \"99\" could not be saved."));
    EXPECT_TRUE(
        ui().messages[0].content.startsWith(q("The pedigree is no longer in the database.")));
    // Nothing was wrong with the row of "10", but it shares the fate of the whole change.
    EXPECT_NE(storedName("10"), q("First"));
}

// A family open on a workstation keeps its row: a live lock refuses the whole change, a stale
// one does not.
TEST_F(EditPedsForm, aFamilyInUseElsewhereKeepsItsDetails)
{
    // Lock ages are counted from the database's own clock, so the result does not hang on the
    // clock of the machine running the test.
    const QDateTime now = TSqlDialect::databaseNow(pedigreeDB());
    const struct
    {
        const char *name;
        int isInUse;
        // Age of the lock when the form meets it. An ordinary lock is live at 2 seconds and stale
        // at 60, while a check-point lock is still live at 600.
        int secondsAgo;
        bool refused;
    } cases[] = {
        {"ordinary lock, live", ltOrdinary, 2, true},
        {"ordinary lock, stale", ltOrdinary, 60, false},
        {"check-point lock, live", ltCheckPointed, 600, true},
        {"no lock", ltNone, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the messages of the case before, since they are counted for each case below.
        ui().reset();
        // The name is set back as well, because a case that is not refused leaves "After" in the
        // row.
        exec(q("UPDATE Pedigrees SET PedigreeName='Before', IsInUse=%1, LockedBy='ed2', "
               "LockDateTime='%2' WHERE UserPedigreeID='99'")
                 .arg(c.isInUse)
                 .arg(lockTimeText(now.addSecs(-c.secondsAgo))));
        const auto form = shown();
        ASSERT_TRUE(form->model().setData(cell(*form, 1, kNameField), q("After")));
        if (c.refused)
            ui().answerMessage(mrOk);
        form->OKBtnClick();
        EXPECT_EQ(storedName("99"), c.refused ? q("Before") : q("After"));
        ASSERT_EQ(ui().messages.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(ui().messages[0].instruction,
                      q("The changes to pedigree \"99\" could not be saved."));
            EXPECT_TRUE(ui().messages[0].content.startsWith(q("The pedigree is in use by ed2 since ")))
                << ui().messages[0].content.toStdString();
        }
    }
}

// The lock is read and the row written in one conditional write: a workstation that opens
// the family between the reading and the writing keeps the row as it found it.
TEST_F(EditPedsForm, aFamilyTakenBetweenTheLockReadAndTheWriteKeepsItsDetails)
{
    const QDateTime now = TSqlDialect::databaseNow(pedigreeDB());
    exec(q("UPDATE Pedigrees SET PedigreeName='Before', IsInUse=0, LockedBy='Nil' WHERE "
           "UserPedigreeID='99'"));
    const auto form = shown();
    ASSERT_TRUE(form->model().setData(cell(*form, 1, kNameField), q("After")));
    // Set before the nested exec, so the lock is placed once, at the first matching statement. The
    // nested UPDATE begins with IsInUse, not PedigreeName, and so would not match the prefix
    // either.
    bool taken = false;
    // recordUpdates() can only watch or fail; this recorder has to act. It runs when the form has
    // built its write but before the database executes it, which is just the gap to be tested, and
    // returns true so that the write goes ahead and must fail on its own condition.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&](const QString &sql, const QVariantList &) {
            if (!taken && sql.startsWith(q("UPDATE Pedigrees SET PedigreeName"))) {
                taken = true;
                exec(q("UPDATE Pedigrees SET IsInUse=1, LockedBy='ed2', LockDateTime='%1' WHERE "
                       "UserPedigreeID='99'")
                         .arg(lockTimeText(now)));
            }
            return true;
        });
    ui().answerMessage(mrOk);
    form->OKBtnClick();
    // The callback refers to locals of this test; the recording ends here, before the results are
    // read.
    recording.reset();
    ASSERT_TRUE(taken);
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(storedName("99"), q("Before"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].content.startsWith(q("The pedigree is in use by ed2 since ")))
        << ui().messages[0].content.toStdString();
}

TEST_F(EditPedsForm, anEmptyOrTakenNumberIsRefused)
{
    // Blanks alone count as empty. The last two numbers are refused because other pedigrees hold
    // them.
    for (const char *number : {"", "   ", "a-17", "Template_Breast"}) {
        SCOPED_TRACE(number);
        ui().reset();
        const auto form = shown();
        recordUpdates();
        // The list belongs to the fixture and outlives a turn of the loop.
        fUpdates.clear();
        // A valid edit beside the bad number shows that the refusal covers the whole change and
        // not just the one cell.
        ASSERT_TRUE(form->model().setData(cell(*form, 0, kNameField), q("Renamed")));
        ASSERT_TRUE(form->model().setData(cell(*form, 0, 0), q(number)));
        ui().answerMessage(mrOk);
        form->OKBtnClick();
        EXPECT_EQ(form->result(), 0);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, q("Editing pedigree information"));
        EXPECT_EQ(ui().messages[0].content,
                  q("Pedigrees must have a unique pedigree number, and cannot be empty"));
        // The numbers are checked before anything is written, so there is not even a statement to
        // roll back.
        EXPECT_TRUE(fUpdates.empty());
        EXPECT_NE(storedName("10"), q("Renamed"));
    }
    // A new number nobody holds is stored.
    ui().reset();
    const auto form = shown();
    ASSERT_TRUE(form->model().setData(cell(*form, 0, 0), q("10B")));
    form->OKBtnClick();
    EXPECT_EQ(form->result(), int(mrOk));
    EXPECT_EQ(scalar(q("SELECT UserPedigreeID FROM Pedigrees WHERE PedigreeID=1001")).toString(),
              q("10B"));
}

TEST_F(EditPedsForm, theGroupListTicksTheBitsAndGivesASignedNumber)
{
    const auto form = shown();
    // 5 is 1 + 4, so bits 0 and 2 must come up ticked and the other thirty not.
    ASSERT_TRUE(form->model().setData(cell(*form, 0, kGroupsField), 5));
    QAbstractItemDelegate *delegate = form->grid().itemDelegate();
    // The grid shows the view, so its delegate needs the view's index. An index of the source
    // model belongs to another model and would not do.
    const QModelIndex shownCell = form->view().mapFromSource(cell(*form, 0, kGroupsField));
    QStyleOptionViewItem option;
    // The viewport is the editor's parent, yet the pointer may own it: it is destroyed before the
    // form, and a QWidget takes itself out of its parent when deleted.
    std::unique_ptr<QWidget> editor(
        delegate->createEditor(form->grid().viewport(), option, shownCell));
    auto *list = qobject_cast<QListWidget *>(editor.get());
    ASSERT_NE(list, nullptr);
    delegate->setEditorData(list, shownCell);
    ASSERT_EQ(list->count(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(list->item(i)->checkState() == Qt::Checked, i == 0 || i == 2) << i;
    // With bit 31 alone ticked, the number read back is the sign bit by itself, -2147483648.
    for (int i = 0; i < 32; ++i)
        list->item(i)->setCheckState(i == 31 ? Qt::Checked : Qt::Unchecked);
    delegate->setModelData(list, &form->view(), shownCell);
    EXPECT_EQ(form->model().value(0, kGroupsField).toInt(), INT_MIN);
}

TEST(PedGridWidths, storedPiecesSetTheirColumns)
{
    // This character ends a piece instead of separating two, so it also stands after the last one.
    const QChar end(0x00AC);
    struct Case
    {
        QString stored;
        std::vector<int> widths;
    } cases[] = {
        {QString(), {}},
        {q("20") + end + q("64") + end, {20, 64}},
        {q("20") + end + q("wide") + end + end + q("70") + end, {20, 16, 16, 70}},
        {q("1") + end + q("2") + end + q("3") + end + q("4") + end, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // The column count is 3, or 4 for the case that expects four widths. In the third case
        // "wide" and the empty piece both become 16; in the last, four pieces meet three columns
        // and the fourth is dropped.
        EXPECT_EQ(storedPedGridWidths(c.stored, 3 + (c.widths.size() == 4 ? 1 : 0)), c.widths);
    }
    EXPECT_EQ(pedGridWidthsText({20, 64}), q("20") + end + q("64") + end);
}

TEST_F(EditPedsForm, widthsAreKeptWhenTheFormClosesAndAppliedAtTheNextShow)
{
    {
        const auto form = shown();
        form->grid().setColumnWidth(1, 123);
        // Closing with Cancel is enough to keep the widths; they do not depend on the edits being
        // accepted.
        form->done(mrCancel);
    }
    const QString kept =
        settingsFiles().secondUserSettings().ReadString(q("PedGridCols"), q("PedGridsCols"), {});
    EXPECT_EQ(kept.count(QChar(0x00AC)), 20);
    // Column 1 of the grid is found at piece 2: the stored list has one more piece in front, so
    // grid column n belongs to piece n + 1.
    EXPECT_EQ(storedPedGridWidths(kept, 20).at(2), 123);

    // A piece that is no number gives 16; pieces past the grid's columns are left out.
    QString stored = q("25") + QChar(0x00AC) + q("x") + QChar(0x00AC);
    // Makes 32 pieces in all, more than the 20 the grid uses. By the shift of one, column 0 takes
    // "x" and becomes 16, not 25, and column 18 takes the twentieth piece, 40.
    for (int i = 0; i < 30; ++i)
        stored += q("40") + QChar(0x00AC);
    settingsFiles().secondUserSettings().WriteString(q("PedGridCols"), q("PedGridsCols"), stored);
    const auto again = shown();
    EXPECT_EQ(again->grid().columnWidth(0), 16);
    EXPECT_EQ(again->grid().columnWidth(18), 40);
}

TEST_F(EditPedsForm, eachExportWritesTheGridAsShown)
{
    const auto form = shown();
    // The comma, the quotes and the tag are the characters that the CSV and HTML forms have to
    // treat specially.
    ASSERT_TRUE(form->model().setData(cell(*form, 1, kNameField), q("Smith, \"Jr\" <b>")));
    QTemporaryDir dir;
    const auto read = [&](const char *name) {
        QFile file(dir.filePath(q(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    ui().answerFile(dir.filePath(q("grid.txt")));
    form->saveToFile();
    const QByteArray text = read("grid.txt");
    // The file opens with the UTF-8 byte order mark. The escape ends after BF because P is no
    // hexadecimal digit.
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBFPedigree ID\tPedigree Name\t"));
    EXPECT_TRUE(text.contains("\r\n99\tSmith, \"Jr\" <b>\t"));
    // Choosing a file also makes its folder the pedigrees folder of the settings.
    EXPECT_EQ(settings().PedsDir(), folders::withSlash(dir.path()));
    EXPECT_EQ(ui().files.back().fileName, q("Pedigrees"));
    EXPECT_EQ(ui().files.back().defaultSuffix, q("txt"));

    ui().answerFile(dir.filePath(q("grid.csv")));
    form->saveToCsv();
    const QByteArray csv = read("grid.csv");
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF\"Pedigree ID\",\"Pedigree Name\","));
    // Text is put in quotes with inner quotes doubled, while the number 99 stays bare.
    EXPECT_TRUE(csv.contains("\r\n99,\"Smith, \"\"Jr\"\" <b>\","));

    ui().answerFile(dir.filePath(q("grid.xlsx")));
    form->saveToExcel();
    EXPECT_EQ(ui().files.back().filter, q("Excel files (*.xlsx)"));
    const QByteArray book = read("grid.xlsx");
    // An xlsx file is a zip archive: it starts with PK and keeps its entry names uncompressed, so
    // the sheet's name can be searched for in the raw bytes.
    EXPECT_TRUE(book.startsWith("PK"));
    EXPECT_TRUE(book.contains("xl/worksheets/sheet1.xml"));

    std::vector<QUrl> opened;
    // Takes the place of the browser for the rest of the test, so that an address is noted and
    // nothing is opened.
    TPedGridBrowserGiven browser{[&](const QUrl &url) {
        opened.push_back(url);
        return true;
    }};
    TScopedInstance<TPedGridBrowserGiven> browserInPlace(browser);
    ui().answerFile(dir.filePath(q("grid.html")));
    // The saved HTML file is followed by a question whether to open it. No leaves the file written
    // but unopened; Yes, further down, passes it to the browser.
    ui().answerMessage(mrNo);
    form->saveToHtml();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(ui().messages.back().title, q("Saving grid to HTML file"));
    const QByteArray html = read("grid.html");
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(html.contains("<td>Smith, &quot;Jr&quot; &lt;b&gt;</td>"));
    ui().answerFile(dir.filePath(q("grid.html")));
    ui().answerMessage(mrYes);
    form->saveToHtml();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), dir.filePath(q("grid.html")));

    // A cancelled choice writes nothing; the clipboard takes the text form.
    ui().answerFile(QString());
    form->saveToCsv();
    form->saveToClipboard();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(q("Pedigree ID\tPedigree Name")));
}

// The logs and the grid need the administrator's bit (5), whatever else the user holds; a
// refusal shows nothing else and writes nothing.
TEST_F(EditPedsForm, theLogsAndTheGridFollowTheAdministratorsBit)
{
    struct RightsCase
    {
        const char *name;
        std::initializer_list<int> bits;
        bool granted;
    } cases[] = {
        {"administrator", {5}, true},
        {"administratorWithTheReplyBit", {4, 5}, true},
        {"replyBitAlone", {4}, false},
        {"editor", {3}, false},
        {"groupEditor", {1}, false},
        {"reader", {2}, false},
        {"nobody", {}, false},
    };
    // The forms read through the fixture's source as the open library's.
    TScopedInstance<TPedigreeDBSource> sourceInPlace(*fSource);
    for (const RightsCase &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        TUserRow user;
        user.userID = q("tester");
        for (const int bit : c.bits)
            user.permissions.include(bit);
        // Replaces the administrator whom SetUp logged on with a user who holds exactly the bits
        // of this case.
        UserDetails().fillFromLogOn(user);
        recordUpdates();
        fUpdates.clear();
        if (!c.granted) {
            // Two answers, one for each of the two refused calls below.
            ui().answerMessage(mrOk);
            ui().answerMessage(mrOk);
        } else {
            // Answers are taken in the order the dialogs run: the logs from the first call, then
            // the wizard and the grid from the second.
            ui().answerModal(mrClose); // the logs
            ui().answerModal(mrOk);    // the wizard
            ui().answerModal(mrCancel);
        }
        const int logs = showUserLogs(nullptr);
        const int grid = editPedigreeDetails(nullptr);
        if (c.granted) {
            EXPECT_EQ(logs, int(mrClose));
            EXPECT_EQ(ui().modals,
                      (std::vector<QString>{
                          q("TUserLogsForm"), q("TAdvancedSearchForm"), q("TEditPedsForm")}));
            continue;
        }
        EXPECT_EQ(logs, int(mrCancel));
        EXPECT_EQ(grid, int(mrCancel));
        // The rights are checked before the wizard, so a refused user does not get to choose
        // pedigrees either.
        EXPECT_TRUE(ui().modals.empty());
        ASSERT_EQ(ui().messages.size(), 2u);
        for (const TMessageRequest &message : ui().messages) {
            EXPECT_EQ(message.title, q("User administration"));
            EXPECT_EQ(message.instruction, q("You do not have the rights for this operation."));
            EXPECT_EQ(message.icon, int(tiError));
            EXPECT_EQ(message.commonButtons, TCommonButtons(cbOK));
        }
        EXPECT_TRUE(fUpdates.empty());
    }
}

TEST_F(EditPedsForm, aStatementThatFailsLeavesTheGridEmptyAndTheFormOpen)
{
    // Takes effect because the factory reads fQuery when the wizard is made. The table does not
    // exist, so the statement fails when it is run.
    fQuery = {q("SELECT UserPedigreeID FROM NoSuchTable;")};
    TEditPedsForm form(nullptr, fSource.get());
    ui().answerModal(mrOk);
    ui().answerMessage(mrOk); // the database error report
    ui().answerMessage(mrCustomFirst);
    // The failure does not count as a cancel: FormShow still gives true, with no rows in the grid.
    EXPECT_TRUE(form.FormShow());
    EXPECT_EQ(form.model().rowCount(), 0);
    EXPECT_EQ(ui().messages.back().instruction, q("Invalid input"));
    EXPECT_EQ(ui().messages.back().customButtons, QStringList{q("Try again")});
}

} // namespace
