/*
 * Works the find-pedigree dialog against a database holding the families FQ1, fq2 and FQ3. A
 * typical test opens the dialog with shown(), fills boxes by object name, presses a button and
 * reads back the grid, the count label and the button states. Three kinds of state outlive a
 * dialog and are checked along with it: the previous search, the date tolerance in the settings,
 * and the sections of the second settings file. restart() is called where the next dialog must
 * rely on what was stored.
 */
#include "TFindPedigreeFormFixture.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uHistory.h"
#include "foundation/uRezuzDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimeZone>

#include <functional>

// The find-pedigree dialog: its controls, the searches its boxes make and what they list, the
// titles' sorting, and the settings it keeps: Cancel writes nothing, Open writes the previous
// search, the widths and the tolerance, and a new dialog finds them again.

namespace {

// The birth date box opens at today's date, so the clock is fixed to make that value known. Left
// at today it adds no condition: a search by number alone has one parameter.
const QDate kToday(2026, 12, 13);

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

using FindPedigreeForm = TFindPedigreeFormTest;

/** A click of the left button on the middle of a column's title. */
void clickTitle(QHeaderView &header, int section)
{
    const QPointF at(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                     header.height() / 2);
    const QPointF global = header.viewport()->mapToGlobal(at);
    QMouseEvent press(
        QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The button that changed is the left one, but none is held any more, hence NoButton for the
    // state.
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header.viewport(), &press);
    QApplication::sendEvent(header.viewport(), &release);
}

TEST_F(FindPedigreeForm, ControlsCarryTheirCaptionsHintAndTabOrder)
{
    TFixedClock clock(kToday);
    // The history and the tolerance are set before shown(), as the dialog reads them when it
    // opens.
    History().AddHistoryString(QStringLiteral("PedigreeNumber"), QStringLiteral("A-17"));
    fSettings.setDateTolerance(12);
    const auto form = shown();
    EXPECT_EQ(form->windowTitle(),
              q("Locates all pedigrees containing symbols with the entered values"));
    const struct
    {
        const char *name;
        const char *caption;
    } buttons[] = {{"FindBtn", "&Locate pedigree(s)"},
                   {"OKBtn", "&Open"},
                   {"CancelBtn", "&Cancel"},
                   {"HelpBtn", "&Help"},
                   {"RepeatBtn", "&Repeat last search"},
                   {"AdvancedBtn", "&Advanced search..."},
                   {"ReadOnlyCB", "Open Read-Only"}};
    for (const auto &button : buttons)
        EXPECT_EQ(child<QAbstractButton>(*form, button.name)->text(), q(button.caption))
            << button.name;
    const struct
    {
        const char *label;
        const char *caption;
        const char *buddy;
    } labels[] = {{"PedNumLbl", "Pedigree number:", "PedNumCB"},
                  {"NameLbl", "Individual Surname:", "NameEB"},
                  {"ForenameLbl", "Individual Forename:", "ForenameEB"},
                  {"DOBLbl", "Date of birth:", "DOBEB"},
                  {"PlusMinusLbl", "±", "toleranceSE"},
                  {"SSNLbl", "NHS (Social Security) no:", "edtSSN"},
                  {"DiseaseLbl", "Disease(manifestation):", "DiseaseCB"},
                  {"UserIDLbl", "User identifier:", "UserIDEB"}};
    for (const auto &l : labels) {
        auto *shownLabel = child<QLabel>(*form, l.label);
        // ASSERT guards the pointer used on the next line; the same goes for the buddy below.
        ASSERT_TRUE(shownLabel);
        EXPECT_EQ(shownLabel->text(), q(l.caption));
        ASSERT_TRUE(shownLabel->buddy()) << l.label;
        EXPECT_EQ(shownLabel->buddy()->objectName(), q(l.buddy));
    }
    EXPECT_EQ(label(*form, "DaysLbl"), q("days"));
    EXPECT_EQ(child<QDateEdit>(*form, "DOBEB")->toolTip(),
              q("Click the header to view months then double click to view years."));
    EXPECT_TRUE(child<QWidget>(*form, "Panel"));
    EXPECT_EQ(form->helpContext(), 300);

    // The tab order as listed: the chain from the number box meets them in turn.
    const QStringList order{q("PedNumCB"),
                            q("NameEB"),
                            q("ForenameEB"),
                            q("DOBEB"),
                            q("toleranceSE"),
                            q("edtSSN"),
                            q("DiseaseCB"),
                            q("UserIDEB"),
                            q("FindBtn"),
                            q("OKBtn"),
                            q("CancelBtn"),
                            q("HelpBtn"),
                            q("RepeatBtn"),
                            q("AdvancedBtn"),
                            q("PedigreeGrid"),
                            q("ReadOnlyCB")};
    QStringList met;
    // The focus chain is a ring, so the walk ends when it is back at its start. It also passes
    // widgets that are not listed, such as the line edit inside a spin box; those are skipped, and
    // a listed name met twice in a row counts once.
    QWidget *start = child<QWidget>(*form, "PedNumCB");
    QWidget *at = start;
    do {
        if (order.contains(at->objectName()) && (met.isEmpty() || met.last() != at->objectName()))
            met << at->objectName();
        at = at->nextInFocusChain();
    } while (at && at != start);
    EXPECT_EQ(met, order);

    // FormShow: today, the tolerance, the history, the diseases, nothing chosen.
    EXPECT_EQ(child<QDateEdit>(*form, "DOBEB")->date(), kToday);
    EXPECT_EQ(child<QSpinBox>(*form, "toleranceSE")->value(), 12);
    auto *numbers = child<QComboBox>(*form, "PedNumCB");
    // findText gives -1 for a text that is not there, so 0 or more means found.
    EXPECT_GE(numbers->findText(QStringLiteral("A-17")), 0);
    EXPECT_TRUE(numbers->currentText().isEmpty());
    auto *diseases = child<QComboBox>(*form, "DiseaseCB");
    const int qz = diseases->findText(QStringLiteral("Qz syndrome"));
    ASSERT_GE(qz, 0);
    EXPECT_EQ(diseases->itemData(qz).toInt(), 9201);
    EXPECT_TRUE(diseases->currentText().isEmpty());
    EXPECT_FALSE(child<QPushButton>(*form, "OKBtn")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*form, "FindBtn")->isDefault());
    EXPECT_FALSE(child<QCheckBox>(*form, "ReadOnlyCB")->isChecked());
    // Without the wizard, "&Advanced search..." stays disabled; nothing kept, no Repeat.
    EXPECT_FALSE(child<QPushButton>(*form, "AdvancedBtn")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*form, "RepeatBtn")->isEnabled());
    // -1 stands for no individual chosen.
    EXPECT_EQ(form->selectedInd, -1);
}

TEST_F(FindPedigreeForm, ANumberSearchListsTheFamiliesTheirCountAndTitles)
{
    TFixedClock clock(kToday);
    const auto form = shown();
    findNumber(*form, QStringLiteral("fq"));
    QStringList numbers = listed(*form, "UserPedigreeID");
    const int second = int(numbers.indexOf(q("fq2")));
    numbers.sort(Qt::CaseInsensitive);
    // "fq" finds the families in either case of letters.
    EXPECT_EQ(numbers, QStringList({q("FQ1"), q("fq2"), q("FQ3")}));
    // The number is padded to five places, so a 3 has four blanks before it.
    EXPECT_EQ(label(*form, "NumPedsLbl"), q("    3 pedigrees selected"));
    // numCol names the layout: 11 for families, 16 for individuals and 17 for individuals with a
    // diagnosis. The search counts as selective in the latter two.
    EXPECT_EQ(form->numCol(), 11);
    EXPECT_FALSE(form->selectiveSearch());
    const QStringList titles{q("Pedigree ID"),
                             q("Pedigree name"),
                             q("LockType"),
                             q("  By"),
                             q("Date & time"),
                             q("Out"),
                             q("  To"),
                             q("  On"),
                             q("Groups"),
                             q("Size"),
                             q("Author")};
    for (int column = 0; column < titles.size(); ++column)
        EXPECT_EQ(form->results().headerData(column, Qt::Horizontal).toString(), titles[column]);
    // The groups as their numbers.
    EXPECT_EQ(form->results().data(form->results().index(second, 8)).toString(), q("1"));
    // Open takes over: enabled, the default button, the grid focused on the first row.
    EXPECT_TRUE(child<QPushButton>(*form, "OKBtn")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*form, "OKBtn")->isDefault());
    EXPECT_FALSE(child<QPushButton>(*form, "FindBtn")->isDefault());
    EXPECT_EQ(grid(*form).currentIndex().row(), 0);
    // The statement is on the clipboard, and it is the previous search now.
    const QStringList lines = previousFindSearch().statement;
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines.join(QStringLiteral("\r\n")));
    // Values are kept apart from the statement as name=value, with the % of the prefix match
    // already added: the typed fq becomes param0=fq%. A surname is stored as param1 instead.
    EXPECT_EQ(previousFindSearch().params, QStringList{q("param0=fq%")});
    EXPECT_TRUE(child<QPushButton>(*form, "RepeatBtn")->isEnabled());

    // A number nothing starts with lists nothing and leaves Open disabled.
    findNumber(*form, QStringLiteral("no such"));
    EXPECT_EQ(form->results().rowCount(), 0);
    EXPECT_EQ(label(*form, "NumPedsLbl"), q("    0 pedigrees selected"));
    EXPECT_FALSE(child<QPushButton>(*form, "OKBtn")->isEnabled());
}

TEST_F(FindPedigreeForm, AReleasedLockShowsNoHolderAndOneFamilyIsCountedInTheSingular)
{
    TFixedClock clock(kToday);
    const QDateTime released(kToday.addDays(-1), QTime(9, 0), QTimeZone::utc());
    struct Case
    {
        const char *number;
        QString stored, shown;
    };
    const Case cases[] = {
        {"FQ1", q("Nil"), QString()},
        {"fq2", q("nil"), QString()},
        {"FQ3", q("tester"), q("tester")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // The lock is stored before the search, since the grid shows what the search read.
        setLock(c.number, 0, c.stored, released);
        const auto form = shown();
        // The full number is still a prefix search, but it matches a single family here and so
        // gives the singular label.
        findNumber(*form, q(c.number));
        ASSERT_EQ(form->results().rowCount(), 1);
        EXPECT_EQ(label(*form, "NumPedsLbl"), q("    1 pedigree selected"));
        // Column 3 is the one titled "  By".
        const QModelIndex holder = form->results().index(0, 3);
        EXPECT_EQ(form->results().data(holder).toString(), c.shown);
        // The blank is made for display alone. The edit role still gives the stored text, so code
        // that needs the mark itself must ask for that role.
        EXPECT_EQ(form->results().data(holder, Qt::EditRole).toString(), c.stored)
            << "the stored mark itself is kept";
    }
}

// What the boxes ask for decides the search, its layout and the rows it lists.
TEST_F(FindPedigreeForm, TheBoxesMakeTheSearchAndItsLayout)
{
    TFixedClock clock(kToday);
    // `fill` sets the boxes, numCol is the layout that must follow, and `field` is the column
    // whose values are compared with `rows`. The rows are listed in case-insensitive order,
    // because the loop sorts what it finds that way.
    struct Case
    {
        const char *name;
        std::function<void(TFindPedigreeForm &)> fill;
        int numCol;
        const char *field;
        QStringList rows;
    };
    // Some texts are typed unlike the names they should find: "qza" has to reach QZABD, and the
    // health number is typed with blanks around it.
    const Case cases[] = {
        {"surname prefix, any case",
         [](TFindPedigreeForm &f) { type(f, "NameEB", q("qza")); },
         16,
         "Surname",
         {q("Qzabc"), q("QZABD")}},
        {"forename prefix",
         [](TFindPedigreeForm &f) { type(f, "ForenameEB", q("ca")); },
         16,
         "Surname",
         {q("qzx")}},
        {"birth date within the tolerance, with a number",
         [](TFindPedigreeForm &f) {
             type(f, "PedNumCB", q("FQ"));
             // With the usual tolerance of 31 days the range runs from 15 December 1979 to 15
             // February 1980. The number narrows the families, but the birth date still makes this
             // a search for individuals, hence layout 16.
             child<QDateEdit>(f, "DOBEB")->setDate(QDate(1980, 1, 15));
         },
         16,
         "Surname",
         {q("Other"), q("Qzabc"), q("QZABD")}},
        {"a narrower tolerance",
         [](TFindPedigreeForm &f) {
             child<QDateEdit>(f, "DOBEB")->setDate(QDate(1980, 2, 16));
             // One day either side of 16 February 1980 is 15 to 17 February. The 15th is the one
             // day this range shares with the one before, and QZABD is expected in both, so the
             // ends of a range belong to it.
             child<QSpinBox>(f, "toleranceSE")->setValue(1);
         },
         16,
         "Surname",
         {q("QZABD"), q("qzx")}},
        {"health number",
         [](TFindPedigreeForm &f) { type(f, "edtSSN", q(" hn3 ")); },
         16,
         "Surname",
         {q("qzx")}},
        {"user identifier",
         [](TFindPedigreeForm &f) { type(f, "UserIDEB", q("uq-4")); },
         16,
         "Forenames",
         {q("Dan")}},
        {"a diagnosis typed in another case",
         [](TFindPedigreeForm &f) { type(f, "DiseaseCB", q("qz SYNDROME")); },
         17,
         "Surname",
         {q("Qzabc"), q("qzx")}},
        {"a diagnosis chosen from the list",
         [](TFindPedigreeForm &f) {
             auto *box = child<QComboBox>(f, "DiseaseCB");
             // Choosing by index must lead to the same layout as typing the name. The Name field
             // repeats the disease for each individual listed, hence two equal rows.
             box->setCurrentIndex(box->findText(q("Qz syndrome")));
         },
         17,
         "Name",
         {q("Qz syndrome"), q("Qz syndrome")}},
        {"the health number before the diagnosis and the identifier",
         [](TFindPedigreeForm &f) {
             // With three individual boxes filled the diagnosis still sets the layout, 17, while
             // the list is expected to be empty.
             type(f, "edtSSN", q("HN2"));
             type(f, "DiseaseCB", q("Qz syndrome"));
             type(f, "UserIDEB", q("UQ-1"));
         },
         17,
         "Surname",
         {}},
        {"a one-character health number alone: families",
         [](TFindPedigreeForm &f) {
             type(f, "PedNumCB", q("FQ"));
             // One character is too little to count as a health number: the layout stays 11 and
             // the three families are listed by the number box alone.
             type(f, "edtSSN", q("H"));
         },
         11,
         "UserPedigreeID",
         {q("FQ1"), q("fq2"), q("FQ3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that boxes filled by the one before add no condition.
        const auto form = shown();
        c.fill(*form);
        press(*form, "FindBtn");
        EXPECT_EQ(form->numCol(), c.numCol);
        // Selective means that the rows are individuals, so it must be false for layout 11 and
        // true for the other two.
        EXPECT_EQ(form->selectiveSearch(), c.numCol != 11);
        QStringList rows = listed(*form, c.field);
        rows.sort(Qt::CaseInsensitive);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(label(*form, "NumPedsLbl"),
                  QString::asprintf(c.rows.size() == 1 ? "%5d pedigree selected" : "%5d pedigrees selected",
                                    int(c.rows.size())));
    }
}

TEST_F(FindPedigreeForm, AnIndividualLayoutTitlesItsColumnsAndEndsWithTheIndividualsNumber)
{
    TFixedClock clock(kToday);
    const auto form = shown();
    type(*form, "DiseaseCB", q("Qz syndrome"));
    press(*form, "FindBtn");
    const QStringList titles{q("Surname"),
                             q("First names"),
                             q("DOB"),
                             q("ID"),
                             q("Health num"),
                             q("Size"),
                             q("Author"),
                             q("Manifestation"),
                             q("Groups"),
                             q("IDNum")};
    // Columns 0 to 7 are common to the layouts and the ten titles above follow at 8 to 17. numCol
    // is 17 for a diagnosis search, so IDNum is one column more than that count.
    ASSERT_EQ(form->results().columnCount(), 18);
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(form->results().headerData(8 + i, Qt::Horizontal).toString(), titles[i]);
}

TEST_F(FindPedigreeForm, ADiagnosisThatNamesNoDiseaseIsToldAndNothingRuns)
{
    TFixedClock clock(kToday);
    const auto form = shown();
    // A good search first: it leaves rows that the refused one must clear and a statement that it
    // must keep.
    findNumber(*form, q("FQ"));
    const QStringList kept = previousFindSearch().statement;
    std::vector<QString> run;
    // The recorder sits in an optional so that its life can end at recording.reset(), before the
    // checks. It notes each statement that would run, and an empty list then proves that the
    // database was not asked.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&run](const QString &sql, const QVariantList &) {
            run.push_back(sql);
            return true;
        });
    // One letter short of "Qz syndrome". A diagnosis has to be named in full, unlike a surname,
    // where a prefix is enough.
    type(*form, "DiseaseCB", q("Qz syndrom"));
    scriptedPresenter().answerMessage(mrOk);
    press(*form, "FindBtn");
    recording.reset();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages[0];
    EXPECT_EQ(message.title, q("Find pedigree"));
    EXPECT_EQ(message.instruction, q("The manifestation \"Qz syndrom\" does not exist."));
    EXPECT_EQ(message.content, q("Please select one from the list."));
    EXPECT_EQ(message.icon, int(tiInformation));
    EXPECT_TRUE(run.empty());
    EXPECT_EQ(form->results().rowCount(), 0);
    EXPECT_EQ(previousFindSearch().statement, kept);
}

TEST_F(FindPedigreeForm, ABirthDateSearchLeavesTheSharedDateFormatAsItWas)
{
    TFixedClock clock(kToday);
    // A month-first format set from outside. If the search changed the shared format for its own
    // dates and left it so, the comparison with `before` would show it.
    const TDateFormatGuard outer(QStringLiteral("MM/DD/YYYY"), QLatin1Char('/'));
    const TDateFormatSettings before = dateFormatSettings();
    const auto form = shown();
    type(*form, "PedNumCB", q("FQ"));
    child<QDateEdit>(*form, "DOBEB")->setDate(QDate(1980, 1, 15));
    press(*form, "FindBtn");
    // The same three individuals as under any other format: 15 January 1980 must not be read
    // differently because months come first.
    EXPECT_EQ(form->results().rowCount(), 3);
    EXPECT_EQ(dateFormatSettings().shortDateFormat, before.shortDateFormat);
    EXPECT_EQ(dateFormatSettings().dateSeparator, before.dateSeparator);
}

TEST_F(FindPedigreeForm, TitlesSortAscendingThenDescendingAndBinaryColumnsNot)
{
    TFixedClock clock(kToday);
    // Sizes 10 and 9 tell a numeric sort from a textual one: as numbers 9 comes first, as text
    // "10" would.
    exec(q("UPDATE Pedigrees SET PedigreeSize = 10 WHERE UserPedigreeID = 'FQ1'"));
    exec(q("UPDATE Pedigrees SET PedigreeSize = 9 WHERE UserPedigreeID = 'FQ3'"));
    const auto form = shown();
    // The clicks are aimed at real section positions, so the form has to be laid out first.
    form->show();
    findNumber(*form, q("FQ"));
    QHeaderView *header = grid(*form).horizontalHeader();
    const int size = form->results().fieldColumn(q("PedigreeSize"));
    ASSERT_GE(size, 0);
    const QStringList ascending{q("fq2"), q("FQ3"), q("FQ1")};
    const QStringList descending{q("FQ1"), q("FQ3"), q("fq2")};
    // Three clicks on one title: ascending, descending, and descending again, for a third click
    // does not turn the order back. The entries are pointers so that the loop can tell by address
    // which order is due.
    const QStringList *expected[] = {&ascending, &descending, &descending};
    for (const QStringList *rows : expected) {
        clickTitle(*header, size);
        EXPECT_EQ(listed(*form, "UserPedigreeID"), *rows);
        EXPECT_EQ(header->sortIndicatorOrder(),
                  rows == &ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        // Sorting rearranges rows that are already listed, so the count and the title must stay as
        // they were.
        EXPECT_EQ(label(*form, "NumPedsLbl"), q("    3 pedigrees selected"));
        EXPECT_EQ(form->results().headerData(size, Qt::Horizontal).toString(), q("Size"));
    }
    // Another column starts ascending again.
    clickTitle(*header, 0);
    // fq2 stands between its neighbours, so text is sorted without regard to case; otherwise the
    // lower-case name would come last.
    EXPECT_EQ(listed(*form, "UserPedigreeID"), QStringList({q("FQ1"), q("fq2"), q("FQ3")}));

    // Binary values have no order: a wizard's column of them stays as read.
    exec(q("UPDATE Pedigrees SET GroupMembership = X'02' WHERE UserPedigreeID = 'FQ1'"));
    exec(q("UPDATE Pedigrees SET GroupMembership = X'01' WHERE UserPedigreeID = 'fq2'"));
    exec(q("UPDATE Pedigrees SET GroupMembership = X'03' WHERE UserPedigreeID = 'FQ3'"));
    logOnAs({TUserDetails::kAdministrator});
    findNumber(*form, q("FQ"));
    const QStringList asRead = listed(*form, "UserPedigreeID");
    const int groups = form->results().fieldColumn(q("GroupMembership"));
    clickTitle(*header, groups);
    EXPECT_EQ(listed(*form, "UserPedigreeID"), asRead);
}

// ---- settings ----

TEST_F(FindPedigreeForm, CancelWritesNothing)
{
    TFixedClock clock(kToday);
    const auto form = shown();
    findNumber(*form, q("FQ"));
    // The tolerance and a column width are changed so that there is something Cancel could wrongly
    // store; the search before them is the third such thing.
    child<QSpinBox>(*form, "toleranceSE")->setValue(40);
    grid(*form).setColumnWidth(0, 150);
    press(*form, "CancelBtn");
    EXPECT_EQ(form->result(), int(mrCancel));
    EXPECT_TRUE(form->pedigreeNumber.isEmpty());
    EXPECT_FALSE(second().SectionExists(QString::fromLatin1(kAdvancedSearchSection)));
    EXPECT_FALSE(second().SectionExists(QString::fromLatin1(kColumnWidthsSection)));
    // Checked apart from the sections: those are absent from the settings in memory, and the file
    // was not even created.
    EXPECT_FALSE(QFileInfo::exists(secondFile()));
    EXPECT_EQ(fSettings.DateTolerance(), 31);
}

TEST_F(FindPedigreeForm, OpenWritesTheSearchTheWidthsAndTheTolerance)
{
    TFixedClock clock(QDateTime(kToday, QTime(10, 0), QTimeZone::utc()));
    const auto form = shown();
    // A width set by the test itself, so that the stored value can be compared with a known
    // number.
    form->resize(700, form->height());
    findNumber(*form, q("FQ1"));
    child<QSpinBox>(*form, "toleranceSE")->setValue(40);
    grid(*form).setColumnWidth(0, 150);
    // Column 10 is the last of the eleven family columns, so the stored list must reach to its
    // end.
    grid(*form).setColumnWidth(10, 99);
    press(*form, "OKBtn");
    EXPECT_EQ(form->result(), int(mrOk));
    EXPECT_EQ(form->pedigreeNumber, q("FQ1"));
    EXPECT_EQ(form->pedigreeName, q("Family FQ1"));
    EXPECT_FALSE(form->readonly);
    // Open on a family row chooses a pedigree but no individual.
    EXPECT_EQ(form->selectedInd, -1);
    EXPECT_EQ(fSettings.DateTolerance(), 40);

    // On the disk.
    const TMemIniFile file(secondFile());
    const QString advanced = QString::fromLatin1(kAdvancedSearchSection);
    EXPECT_EQ(file.ReadString(advanced, q("Previous SQL"), QString()),
              joinFindList(previousFindSearch().statement));
    // Each entry of a stored list is closed by the sign U+00AC, the last one too, so a single
    // parameter ends with it.
    EXPECT_EQ(file.ReadString(advanced, q("Previous SQL Params"), QString()),
              q("param0=FQ1%\u00AC"));
    EXPECT_EQ(file.ReadInteger(advanced, q("Previous num cols"), -1), 11);
    EXPECT_EQ(file.ReadInteger(advanced, q("Form width"), -1), 700);
    const QList<int> widths = parseFindWidths(
        file.ReadString(
            QString::fromLatin1(kColumnWidthsSection), q("Column widths 11"), QString()),
        fwl11);
    // value() gives 0 for a position the list does not have, so a list that is too short fails the
    // comparison without an out-of-range access.
    EXPECT_EQ(widths.value(0), 150);
    EXPECT_EQ(widths.value(10), 99);
    // A column nobody dragged keeps its width of 88 and is written along with the others.
    EXPECT_EQ(widths.value(1), 88);
}

// The widths go back to the lists each layout reads them from, by the layout, and a new dialog
// finds them again; the individual layouts do not overwrite the families' list.
TEST_F(FindPedigreeForm, DraggedWidthsComeBackInANewDialogByTheirLayout)
{
    TFixedClock clock(QDateTime(kToday, QTime(10, 0), QTimeZone::utc()));
    {
        // The inner scope destroys this dialog before restart(), so the second one cannot draw on
        // anything the first still held.
        const auto form = shown();
        type(*form, "NameEB", q("Qzabc"));
        press(*form, "FindBtn");
        ASSERT_EQ(form->numCol(), 16);
        grid(*form).setColumnWidth(0, 131); // shared by every layout
        grid(*form).setColumnWidth(8, 111); // Surname, the 16-entry list's ninth
        grid(*form).setColumnWidth(16, 45); // IDNum, kept nowhere
        press(*form, "OKBtn");
        ASSERT_EQ(form->result(), int(mrOk));
    }
    // From here the widths can come from storage alone.
    restart();
    const auto form = shown();
    EXPECT_TRUE(child<QPushButton>(*form, "RepeatBtn")->isEnabled());
    findNumber(*form, q("FQ"));
    EXPECT_EQ(grid(*form).columnWidth(0), 131);
    EXPECT_EQ(grid(*form).columnWidth(8), 62); // Groups keeps its own width
    // The number has to be emptied as well, or it would stay a condition beside the surname.
    type(*form, "PedNumCB", QString());
    type(*form, "NameEB", q("Q"));
    press(*form, "FindBtn");
    EXPECT_EQ(grid(*form).columnWidth(0), 131);
    EXPECT_EQ(grid(*form).columnWidth(8), 111);
    // The diagnosis layout reads its own list for its last two columns.
    type(*form, "DiseaseCB", q("Qz syndrome"));
    grid(*form).setColumnWidth(1, 77);
    press(*form, "FindBtn");
    EXPECT_EQ(form->numCol(), 17);
    EXPECT_EQ(grid(*form).columnWidth(1), 77); // kept while the dialog is open
    EXPECT_EQ(grid(*form).columnWidth(15), 80);
    // Column 16 is Groups in this layout but was IDNum when it was dragged to 45. It shows 64, so
    // a width is not carried over by position where the layouts differ.
    EXPECT_EQ(grid(*form).columnWidth(16), 64);
}

TEST_F(FindPedigreeForm, BadAndMissingWidthEntriesReadAsTheirRule)
{
    TFixedClock clock(kToday);
    const QString widths = QString::fromLatin1(kColumnWidthsSection);
    // Two entries, the second without a number, and nothing after them.
    second().WriteString(widths, q("Column widths 11"), q("90\u00ACwide\u00AC"));
    second().WriteString(widths, q("Column widths 16"), QString());
    const auto form = shown();
    // 90 is taken as stored. The unreadable "wide" becomes 16, not the 88 that column 1 has
    // otherwise, and the missing third entry becomes 48, so a bad entry and a missing one follow
    // different rules.
    EXPECT_EQ(form->columnWidths().lists[fwl11].mid(0, 3), QList<int>({90, 16, 48}));
    // No list was stored for this layout, so the built-in widths apply in full.
    EXPECT_EQ(form->columnWidths().lists[fwl17], TFindColumnWidths::defaults().lists[fwl17]);
    findNumber(*form, q("FQ"));
    EXPECT_EQ(grid(*form).columnWidth(0), 90);
}

TEST_F(FindPedigreeForm, TheFormWidthIsTakenWhenStored)
{
    TFixedClock clock(kToday);
    // Stored before shown(), because the width is taken while the dialog opens.
    second().WriteInteger(QString::fromLatin1(kAdvancedSearchSection), q("Form width"), 640);
    EXPECT_EQ(shown()->width(), 640);
}

TEST_F(FindPedigreeForm, EveryDialogOpensCentredOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // -1 stores nothing and leaves the dialog its own width. 500 comes back after 640, so the
    // position has to be worked out from the present width each time and not from an earlier
    // dialog's.
    for (const int storedWidth : {-1, 500, 640, 500}) {
        SCOPED_TRACE(storedWidth);
        if (storedWidth > 0)
            second().WriteInteger(QString::fromLatin1(kAdvancedSearchSection), q("Form width"), storedWidth);
        const auto form = shown();
        const QPoint offset = form->frameGeometry().center() - area.center();
        // Centres are whole pixels, so rounding may shift each axis a little; the horizontal and
        // vertical distances together may come to 2.
        EXPECT_LE(offset.manhattanLength(), 2);
        press(*form, "CancelBtn");
    }
}

// ---- Repeat ----

TEST_F(FindPedigreeForm, RepeatRunsTheLastSearchThatRanAfterARestart)
{
    TFixedClock clock(QDateTime(kToday, QTime(10, 0), QTimeZone::utc()));
    {
        const auto form = shown();
        type(*form, "NameEB", q("qza"));
        press(*form, "FindBtn");
        // A failing search changes neither the statement nor its values.
        auto *box = child<QComboBox>(*form, "DiseaseCB");
        box->setCurrentIndex(box->findText(q("Qz syndrome")));
        // The diagnosis search needs this table, so renaming it makes the statement fail in the
        // database, after the boxes have been accepted. The rename is undone right after the
        // press, before anything else can need the table.
        exec(q("ALTER TABLE IndividualManifestations RENAME TO Gone"));
        scriptedPresenter().answerMessage(mrOk);
        press(*form, "FindBtn");
        exec(q("ALTER TABLE Gone RENAME TO IndividualManifestations"));
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
        // The failed search clears the grid, though the surname search had filled it.
        EXPECT_EQ(form->results().rowCount(), 0);
        // Still the surname search's value: a search becomes the previous one only once it has
        // run.
        EXPECT_EQ(previousFindSearch().params, QStringList{q("param1=qza%")});
        press(*form, "CancelBtn");
    }
    // Cancel wrote nothing: a new run has nothing to repeat.
    restart();
    EXPECT_FALSE(shown()->findChild<QPushButton *>(q("RepeatBtn"))->isEnabled());
    {
        const auto form = shown();
        type(*form, "NameEB", q("qza"));
        press(*form, "FindBtn");
        // The same search as before, but closed with Open, which is what stores it.
        press(*form, "OKBtn");
    }
    restart();
    const auto form = shown();
    ASSERT_TRUE(child<QPushButton>(*form, "RepeatBtn")->isEnabled());
    press(*form, "RepeatBtn");
    // The layout is stored next to the statement, so a repeat can set up the columns although the
    // boxes are empty.
    EXPECT_EQ(form->numCol(), 16);
    QStringList rows = listed(*form, "Surname");
    rows.sort(Qt::CaseInsensitive);
    EXPECT_EQ(rows, QStringList({q("Qzabc"), q("QZABD")}));
    EXPECT_EQ(label(*form, "NumPedsLbl"), q("    2 pedigrees selected"));
    EXPECT_TRUE(child<QPushButton>(*form, "OKBtn")->isEnabled());
    EXPECT_EQ(form->results().headerData(8, Qt::Horizontal).toString(), q("Surname"));
    // Selective search belongs to the dialog: a repeat in a new one opens no individual.
    press(*form, "OKBtn");
    EXPECT_EQ(form->selectedInd, -1);
}

TEST_F(FindPedigreeForm, AStoredStatementThatIsNoSelectCannotBeRepeated)
{
    TFixedClock clock(kToday);
    const QString advanced = QString::fromLatin1(kAdvancedSearchSection);
    // The second text begins with a SELECT and carries another statement after it, so looking at
    // the first word would not be enough to tell them apart.
    const char *statements[] = {"DELETE FROM Pedigrees;\u00AC",
                                "SELECT 1;\u00ACDELETE FROM Pedigrees;\u00AC"};
    for (const char *stored : statements) {
        SCOPED_TRACE(stored);
        // Restarting first makes the dialog take its previous search from the text stored on the
        // next line.
        restart();
        second().WriteString(advanced, q("Previous SQL"), q(stored));
        const auto form = shown();
        EXPECT_FALSE(child<QPushButton>(*form, "RepeatBtn")->isEnabled());
        // Called directly, since a click on the disabled button would do nothing. The handler has
        // to refuse by itself.
        form->RepeatBtnClick();
        EXPECT_EQ(form->results().rowCount(), 0);
        // The families are still there, so neither DELETE was carried out.
        EXPECT_GT(scalar(q("SELECT COUNT(*) FROM Pedigrees")).toInt(), 0);
    }
}

TEST_F(FindPedigreeForm, RepeatWaitsWhileACheckPointHoldsTheConnection)
{
    TFixedClock clock(kToday);
    const auto form = shown();
    findNumber(*form, q("FQ"));
    // An open transaction plays the check point. Its return value is kept because
    // commitTransaction takes it back.
    const bool began = fSource->beginTransaction();
    ASSERT_TRUE(began);
    scriptedPresenter().answerMessage(mrOk);
    press(*form, "RepeatBtn");
    // Committed before the first ASSERT that follows, so a failed check cannot leave the test with
    // the transaction still open.
    fSource->commitTransaction(began);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              q("The last search cannot be repeated now."));
    // The three rows of the first search are gone after the refusal.
    EXPECT_EQ(form->results().rowCount(), 0);
    press(*form, "RepeatBtn");
    // The refusal did not use up the previous search: once the connection is free, the same press
    // lists the three families.
    EXPECT_EQ(form->results().rowCount(), 3);
}

} // namespace
