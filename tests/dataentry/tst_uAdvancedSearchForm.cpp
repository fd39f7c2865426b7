#include "TFindPedigreeFormFixture.h"
#include "TPdfPages.h"
#include "dataentry/forms/uAdvancedSearchForm.h"
#include "dataentry/forms/uLoadQueryForm.h"
#include "dataentry/forms/uReportFormatForm.h"
#include "dataentry/forms/uSaveQueryForm.h"
#include "dataentry/uUserQueries.h"
#include "foundation/uDateDisplay.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <set>

// The search wizard's form over the fixture families: what each run type offers, page 3's
// layout, the settings it keeps, Back, the general-SQL page's lists and clipboard, the reports'
// buttons and the saved queries' dialogs, and the find dialog running it.

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

using TPage = TAdvancedSearchForm::TPage;

class AdvancedSearchForm : public TFindPedigreeFormTest
{
protected:
    void SetUp() override
    {
        TFindPedigreeFormTest::SetUp();
        // The administrator, who sees every family and may write statements of his own.
        logOnAs({ICurrentUser::kAdministrator});
    }
    void TearDown() override
    {
        UserDetails().fillFromLogOn(TUserRow{});
        TFindPedigreeFormTest::TearDown();
    }
    std::unique_ptr<TAdvancedSearchForm> shownWizard(TasfRunType runType)
    {
        auto form = std::make_unique<TAdvancedSearchForm>(fSource->pedigreeConnection(),
                                                          fSource->dbDateOrder());
        form->RunType = runType;
        form->FormShow();
        return form;
    }
    static QString section() { return q("Advanced search"); }
    static QString memo(TAdvancedSearchForm &form)
    {
        return child<QPlainTextEdit>(form, "SQLMemo")->toPlainText();
    }
    static void setMemo(TAdvancedSearchForm &form, const QString &text)
    {
        child<QPlainTextEdit>(form, "SQLMemo")->setPlainText(text);
    }
    static void chooseField(TAdvancedSearchForm &form, int field)
    {
        child<QComboBox>(form, "PedFieldCB")->setCurrentIndex(field);
    }
    /** Page 3 asks for the families whose number is like the text. */
    static void numberLike(TAdvancedSearchForm &form, const char *text)
    {
        chooseField(form, 0);
        form.ContentsClick(4);
        type(form, "edt1", q(text));
    }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
    /** The report a search page makes at once is not wanted: no file, or the preview closed. */
    static void declineTheReport()
    {
        if (QPrinterInfo::availablePrinters().isEmpty())
            scriptedPresenter().answerFile(QString());
        else
            scriptedPresenter().answerModal(mrCancel);
    }
    /** A wizard of the run type showing page 3's statement (a number like "FQ") on the SQL view. */
    std::unique_ptr<TAdvancedSearchForm> viewingPageThreesSql(TasfRunType runType)
    {
        auto form = shownWizard(runType);
        form->goToPage(TPage::pgPedigree);
        numberLike(*form, "FQ");
        press(*form, "ViewSQL3Btn");
        EXPECT_EQ(form->currentPage(), int(TPage::pgSqlView));
        return form;
    }
};

// ---- run types ----

TEST_F(AdvancedSearchForm, EachRunTypeOffersItsQueryTypesPagesAndButtons)
{
    struct Case
    {
        TasfRunType runType;
        QStringList queryTypes;
        std::set<int> enabledPages;
        int firstPage;
        bool routeMap;
        std::vector<const char *> hidden;
        QString reportCaption;
        bool individualsReport;
        QString individualsTitle;
    };
    const QStringList all = {q("A single diagnosis"),
                             q("Two diagnoses"),
                             q("Pedigree characteristics"),
                             q("Test results"),
                             q("General SQL Queries"),
                             q("List of individuals"),
                             q("Select all pedigrees")};
    const Case cases[] = {
        {asfReport,
         all.mid(0, 6),
         {0, 1, 2, 3, 4, 5, 6},
         0,
         true,
         {"RunQuery1Btn",
          "RunQuery2Btn",
          "RunQuery3Btn",
          "ViewSQL1Btn",
          "ViewSQL2Btn",
          "ViewSQL3Btn"},
         q("Create report"),
         true,
         q("List of Individuals")},
        {asfSearch,
         {all[0], all[1], all[2], all[6]},
         {0, 1, 2, 3, 7},
         0,
         true,
         {"Diag1ReportBtn", "Diag2ReportBtn", "CreatePedReportBtn"},
         q("Create report"),
         false,
         q("List of Individuals")},
        {asfEdit,
         all,
         {3, 7},
         3,
         false,
         {"RunQuery1Btn", "RunQuery2Btn", "RunQuery3Btn"},
         q("Edit..."),
         false,
         q("This page is only available in reports")},
    };
    const std::vector<const char *> pageButtons = {"RunQuery1Btn",
                                                   "RunQuery2Btn",
                                                   "RunQuery3Btn",
                                                   "ViewSQL1Btn",
                                                   "ViewSQL2Btn",
                                                   "ViewSQL3Btn",
                                                   "Diag1ReportBtn",
                                                   "Diag2ReportBtn",
                                                   "CreatePedReportBtn"};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.runType));
        const auto form = shownWizard(c.runType);
        EXPECT_EQ(form->queryTypes(), c.queryTypes);
        EXPECT_EQ(form->currentPage(), c.firstPage);
        auto *routeMap = child<QListWidget>(*form, "RouteMap");
        EXPECT_EQ(!routeMap->isHidden(), c.routeMap);
        ASSERT_EQ(routeMap->count(), int(TAdvancedSearchForm::kPageCount));
        EXPECT_EQ(routeMap->item(0)->text(), q("Select type of search"));
        EXPECT_EQ(routeMap->item(7)->text(), q("View of the SQL command"));
        for (int page = 0; page < TAdvancedSearchForm::kPageCount; ++page) {
            const bool enabled = c.enabledPages.count(page) > 0;
            EXPECT_EQ(form->pageEnabled(page), enabled) << page;
            // A disabled page is greyed in the route map.
            EXPECT_EQ(bool(routeMap->item(page)->flags() & Qt::ItemIsEnabled), enabled) << page;
        }
        for (const char *button : pageButtons) {
            const bool hidden =
                std::find_if(c.hidden.begin(),
                             c.hidden.end(),
                             [button](const char *name) { return qstrcmp(name, button) == 0; })
                != c.hidden.end();
            EXPECT_EQ(child<QPushButton>(*form, button)->isHidden(), hidden) << button;
        }
        for (const char *report : {"Diag1ReportBtn", "Diag2ReportBtn", "CreatePedReportBtn"})
            EXPECT_EQ(child<QPushButton>(*form, report)->text(), c.reportCaption) << report;
        EXPECT_EQ(child<QPushButton>(*form, "CreateIndReport6Btn")->isEnabled(),
                  c.individualsReport);
        EXPECT_EQ(label(*form, "IndividualsPageTitle"), c.individualsTitle);
    }
}

TEST_F(AdvancedSearchForm, TheWizardsButtonsFollowThePage)
{
    struct Case
    {
        std::function<void(TAdvancedSearchForm &)> reach;
        int page;
        std::set<std::string> enabled;
    };
    const auto routeTo = [](int page) {
        return [page](TAdvancedSearchForm &form) { form.goToPage(page); };
    };
    const Case cases[] = {
        {[](TAdvancedSearchForm &) {}, 0, {"NextBtn", "CancelBtn", "HelpBtn"}},
        {routeTo(1), 1, {"BackBtn", "CancelBtn", "HelpBtn"}},
        {routeTo(2), 2, {"BackBtn", "CancelBtn", "HelpBtn"}},
        {routeTo(3), 3, {"CancelBtn", "HelpBtn"}},
        {routeTo(5), 5, {"StartBtn", "LastBtn", "BackBtn", "NextBtn", "CancelBtn", "HelpBtn"}},
        // The last enabled page of the reports has nowhere to go on.
        {routeTo(6), 6, {"StartBtn", "BackBtn", "CancelBtn", "HelpBtn"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        const auto form = shownWizard(asfReport);
        c.reach(*form);
        ASSERT_EQ(form->currentPage(), c.page);
        for (const char *button :
             {"StartBtn", "LastBtn", "BackBtn", "NextBtn", "FinishBtn", "CancelBtn", "HelpBtn"})
            EXPECT_EQ(child<QPushButton>(*form, button)->isEnabled(), c.enabled.count(button) > 0)
                << button;
    }
    // The SQL view leaves only Back and Cancel.
    const auto form = viewingPageThreesSql(asfSearch);
    for (const char *button :
         {"StartBtn", "LastBtn", "BackBtn", "NextBtn", "FinishBtn", "CancelBtn", "HelpBtn"}) {
        const bool enabled = qstrcmp(button, "BackBtn") == 0 || qstrcmp(button, "CancelBtn") == 0;
        EXPECT_EQ(child<QPushButton>(*form, button)->isEnabled(), enabled) << button;
    }
}

TEST_F(AdvancedSearchForm, QueryTypesLeadToTheirPagesAndSelectAllClosesAtOnce)
{
    {
        const auto form = shownWizard(asfReport);
        const int pages[] = {1, 2, 3, 4, 5, 6};
        for (int position = 0; position < 6; ++position) {
            form->goToPage(TPage::pgQueryType);
            form->QueryRGClick(position);
            EXPECT_EQ(form->currentPage(), pages[position]) << position;
        }
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
    // "Select all pedigrees" replaces whatever "View SQL..." left.
    for (TasfRunType runType : {asfSearch, asfEdit}) {
        SCOPED_TRACE(int(runType));
        const auto form = viewingPageThreesSql(runType);
        ASSERT_FALSE(form->Params.isEmpty());
        form->QueryRGClick(int(form->queryTypes().indexOf(q("Select all pedigrees"))));
        EXPECT_EQ(form->result(), int(mrOk));
        EXPECT_EQ(form->AFQuery, selectAllPedigreesStatement(runType));
        EXPECT_TRUE(form->Params.isEmpty());
    }
}

TEST_F(AdvancedSearchForm, RunQueryHandsBackTheStatementOfThePage)
{
    const auto form = viewingPageThreesSql(asfSearch);
    press(*form, "BackBtn");
    press(*form, "RunQuery3Btn");
    EXPECT_EQ(form->result(), int(mrOk));
    const TBuildResult expected = buildQuery(2, form->pages(), asfSearch, form->target());
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(form->AFQuery, expected.statement.lines);
    // The values of one statement only, after "View SQL..." and "Run query".
    EXPECT_EQ(form->Params, expected.statement.params);
    EXPECT_TRUE(form->AFQuery.join(QLatin1Char('\n')).contains(q(":param0")));

    // Page 1 without a diagnosis says so and stays open.
    const auto one = shownWizard(asfSearch);
    one->goToPage(TPage::pgOneDiagnosis);
    scriptedPresenter().answerMessage(mrCustomFirst);
    press(*one, "RunQuery1Btn");
    EXPECT_EQ(one->result(), 0);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, q("Invalid input"));
}

// ---- page 3 ----

TEST_F(AdvancedSearchForm, PageThreesLayoutFollowsTheFieldsKindAndTheContentsChoice)
{
    const QStringList four = {q("equal to"), q("ranges from"), q("less than"), q("greater than")};
    const QStringList five = four + QStringList{q("like")};
    const QStringList six = five + QStringList{q("Includes")};
    const std::vector<const char *> values = {"edt1",
                                              "edt2",
                                              "dtp1",
                                              "dtp2",
                                              "spn1",
                                              "spn2",
                                              "TrueRG1",
                                              "TrueRG2",
                                              "FromLbl",
                                              "ToLbl",
                                              "lstGroups",
                                              "GroupsHintLbl",
                                              "IncludesLbl"};
    struct Case
    {
        const char *name;
        int field;
        int contents; // -1: no click
        QStringList choices;
        int chosen;
        bool contentsShown;
        bool contentsEnabled;
        std::set<std::string> shown;
    };
    const Case cases[] = {
        {"text, equal to", 1, 0, five, 0, true, true, {"edt1"}},
        {"text, ranges from", 1, 1, five, 1, true, true, {"edt1", "edt2", "FromLbl", "ToLbl"}},
        {"text, like", 7, 4, five, 4, true, true, {"edt1"}},
        {"date, ranges from", 2, 1, four, 1, true, true, {"dtp1", "dtp2", "FromLbl", "ToLbl"}},
        {"date, less than", 13, 2, four, 2, true, true, {"dtp1"}},
        {"size, greater than", 10, 3, four, 3, true, true, {"spn1"}},
        {"size, ranges from", 10, 1, four, 1, true, true, {"spn1", "spn2", "FromLbl", "ToLbl"}},
        {"flag, ranges from asked", 11, 1, four, 0, false, false, {"TrueRG1"}},
        {"groups", 8, -1, six, 5, false, false, {"lstGroups", "GroupsHintLbl", "IncludesLbl"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = shownWizard(asfReport);
        chooseField(*form, c.field);
        if (c.contents >= 0)
            form->ContentsClick(c.contents);
        EXPECT_EQ(form->contentsChoices(), c.choices);
        EXPECT_EQ(form->contentsChoice(), c.chosen);
        auto *contents = child<QGroupBox>(*form, "ContentsRG");
        EXPECT_EQ(!contents->isHidden(), c.contentsShown);
        EXPECT_EQ(contents->isEnabled(), c.contentsEnabled);
        for (const char *name : values)
            EXPECT_EQ(!child<QWidget>(*form, name)->isHidden(), c.shown.count(name) > 0) << name;
    }

    // From the groups back to a text field: "Includes" goes, the first choice is chosen and
    // five choices are left; a date field then drops "like".
    const auto form = shownWizard(asfReport);
    chooseField(*form, 8);
    ASSERT_EQ(form->contentsChoice(), 5);
    chooseField(*form, 1);
    EXPECT_EQ(form->contentsChoices(), five);
    EXPECT_EQ(form->contentsChoice(), 0);
    form->ContentsClick(4);
    chooseField(*form, 3);
    EXPECT_EQ(form->contentsChoices(), four);
    EXPECT_EQ(form->contentsChoice(), 0);
}

TEST_F(AdvancedSearchForm, TheGroupListNamesTheNamedGroups)
{
    exec(q("DELETE FROM UserGroups"));
    exec(
        q("INSERT INTO UserGroups (GroupID, Name, Exclusive, GroupDescription) VALUES "
          "(1, 'Cardiac', 0, 'Heart families'), (2, '2', 0, 'Its own number'), "
          "(3, '', 0, 'No name'), (31, 'Last', 0, 'O''Brien''s'), (40, 'Far', 0, 'Out of range')"));
    const auto form = shownWizard(asfReport);
    auto *groups = child<QListWidget>(*form, "lstGroups");
    ASSERT_EQ(groups->count(), 32);
    EXPECT_EQ(groups->item(0)->text(), q("0"));
    EXPECT_EQ(groups->item(1)->text(), q("1   Cardiac   Heart families"));
    EXPECT_EQ(groups->item(2)->text(), q("2"));
    EXPECT_EQ(groups->item(3)->text(), q("3"));
    EXPECT_EQ(groups->item(31)->text(), q("31  Last      O'Brien's"));
    for (int row = 0; row < groups->count(); ++row)
        EXPECT_FALSE(groups->item(row)->isSelected()) << row;

    // The chosen groups, in list order, are what the statement and the sub-heading take.
    chooseField(*form, 8);
    groups->item(31)->setSelected(true);
    groups->item(1)->setSelected(true);
    const TPedigreeFieldValues values = form->pages().pedigree;
    EXPECT_EQ(values.groups, QList<int>({1, 31}));
    EXPECT_EQ(values.groupTexts,
              QStringList({q("1   Cardiac   Heart families"), q("31  Last      O'Brien's")}));
}

// ---- settings ----

TEST_F(AdvancedSearchForm, SettingsHaveTheirDefaultsAndAreRestored)
{
    {
        const auto form = shownWizard(asfReport);
        struct Text
        {
            const char *edit;
            const char *value;
        };
        for (const Text &t : {Text{"M1EB", "2"},
                              Text{"Age1EB", "65"},
                              Text{"age2EB", "65"},
                              Text{"Num2aEB", "2"},
                              Text{"Num2bEB", "2"},
                              Text{"Age2aEB", "65"},
                              Text{"Age2bEB", "65"},
                              Text{"edt1", ""},
                              Text{"IndAge1EB", ""}})
            EXPECT_EQ(child<QLineEdit>(*form, t.edit)->text(), q(t.value)) << t.edit;
        for (const char *box : {"ageType1CB", "ageType2aCB", "ageType2bCB"})
            EXPECT_EQ(child<QComboBox>(*form, box)->currentIndex(), 1) << box;
        for (const char *box : {"sex1CB", "sex2aCB", "PedFieldCB", "IndAgeTypeCB"})
            EXPECT_EQ(child<QComboBox>(*form, box)->currentIndex(), 0) << box;
        EXPECT_EQ(child<QComboBox>(*form, "Diagnosis1CB")->currentText(), QString());
        EXPECT_EQ(form->contentsChoice(), 0);
        // "before the age of": the age, no upper age.
        EXPECT_FALSE(child<QLineEdit>(*form, "Age1EB")->isHidden());
        EXPECT_TRUE(child<QLineEdit>(*form, "age2EB")->isHidden());
        EXPECT_TRUE(child<QLineEdit>(*form, "IndAge1EB")->isHidden());
    }
    TMemIniFile &file = second();
    file.WriteString(section(), q("Diagnosis1"), q("Qz syndrome"));
    file.WriteInteger(section(), q("AgeType1"), 3);
    file.WriteString(section(), q("Num2a"), q("3"));
    file.WriteString(section(), q("Num2b"), q("7"));
    file.WriteInteger(section(), q("AgeType2b"), 0);
    file.WriteInteger(section(), q("Ped fields"), 10);
    file.WriteInteger(section(), q("Contents"), 1);
    file.WriteString(section(), q("Field contents 1"), q("4"));
    file.WriteString(section(), q("Field contents 2"), q("9"));
    file.WriteInteger(section(), q("IndAge"), 3);
    const auto form = shownWizard(asfReport);
    EXPECT_EQ(child<QComboBox>(*form, "Diagnosis1CB")->currentText(), q("Qz syndrome"));
    EXPECT_FALSE(child<QLineEdit>(*form, "age2EB")->isHidden());
    EXPECT_EQ(child<QLineEdit>(*form, "Num2aEB")->text(), q("3"));
    EXPECT_EQ(child<QLineEdit>(*form, "Num2bEB")->text(), q("7"));
    EXPECT_TRUE(child<QLineEdit>(*form, "Age2bEB")->isHidden());
    EXPECT_FALSE(child<QLineEdit>(*form, "Age2aEB")->isHidden());
    EXPECT_EQ(child<QComboBox>(*form, "PedFieldCB")->currentIndex(), 10);
    EXPECT_EQ(form->contentsChoice(), 1);
    EXPECT_EQ(child<QSpinBox>(*form, "spn1")->value(), 4);
    EXPECT_EQ(child<QSpinBox>(*form, "spn2")->value(), 9);
    EXPECT_FALSE(child<QLineEdit>(*form, "IndAge2EB")->isHidden());
}

TEST_F(AdvancedSearchForm, EveryCloseWritesTheSettingsWithTheSpecialValuesAsText)
{
    struct Case
    {
        const char *name;
        int field;
        std::function<void(TAdvancedSearchForm &)> fill;
        const char *contents1;
        const char *contents2;
    };
    const Case cases[] = {
        {"flag",
         18,
         [](TAdvancedSearchForm &form) { child<QRadioButton>(form, "True1Btn")->setChecked(true); },
         "1",
         "0"},
        {"size",
         10,
         [](TAdvancedSearchForm &form) {
             child<QSpinBox>(form, "spn1")->setValue(12);
             child<QSpinBox>(form, "spn2")->setValue(30);
         },
         "12",
         "30"},
        {"date",
         5,
         [](TAdvancedSearchForm &form) {
             child<QDateEdit>(form, "dtp1")->setDate(QDate(2024, 2, 29));
             child<QDateEdit>(form, "dtp2")->setDate(QDate(2025, 1, 31));
         },
         nullptr,
         nullptr},
        {"text",
         1,
         [](TAdvancedSearchForm &form) { type(form, "edt1", q("O'Hara")); },
         "O'Hara",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the defaults.
        second().EraseSection(section());
        ASSERT_TRUE(second().UpdateFile());
        restart();
        const QString shownDates[] = {QDate(2024, 2, 29).toString(shownDatePattern()),
                                      QDate(2025, 1, 31).toString(shownDatePattern())};
        {
            const auto form = shownWizard(asfReport);
            chooseField(*form, c.field);
            c.fill(*form);
            type(*form, "M1EB", q("5"));
            press(*form, "btnCancel");
            EXPECT_EQ(form->result(), int(mrCancel));
        }
        // Written to the disk: a new run of the program reads them.
        restart();
        EXPECT_EQ(second().ReadInteger(section(), q("Ped fields"), -1), c.field);
        EXPECT_EQ(second().ReadString(section(), q("Num1"), QString()), q("5"));
        EXPECT_EQ(second().ReadString(section(), q("Field contents 1"), QString()),
                  c.contents1 ? q(c.contents1) : shownDates[0]);
        EXPECT_EQ(second().ReadString(section(), q("Field contents 2"), QString()),
                  c.contents2 ? q(c.contents2) : shownDates[1]);
        const auto again = shownWizard(asfReport);
        EXPECT_EQ(child<QComboBox>(*again, "PedFieldCB")->currentIndex(), c.field);
    }
    // A wizard that closes with OK writes them too; the presenter's own answer as well.
    restart();
    {
        TAdvancedSearchForm form(fSource->pedigreeConnection(), fSource->dbDateOrder());
        form.RunType = asfSearch;
        scriptedPresenter().answerModal([](QDialog &dialog) {
            type(dialog, "M1EB", q("9"));
            return int(mrCancel);
        });
        EXPECT_EQ(form.showWizard(), int(mrCancel));
    }
    restart();
    EXPECT_EQ(second().ReadString(section(), q("Num1"), QString()), q("9"));
}

// ---- Back ----

TEST_F(AdvancedSearchForm, BackReturnsToThePageTheUserCameFrom)
{
    {
        const auto form = shownWizard(asfReport);
        form->QueryRGClick(4); // general SQL
        form->goToPage(TPage::pgIndividuals);
        form->goToPage(TPage::pgTestResults);
        for (int expected : {6, 5, 0}) {
            press(*form, "BackBtn");
            EXPECT_EQ(form->currentPage(), expected);
        }
        EXPECT_FALSE(child<QPushButton>(*form, "BackBtn")->isEnabled());
    }
    // The SQL view from page 3 goes back to page 3, in the edit run type too, and is emptied.
    for (TasfRunType runType : {asfSearch, asfEdit}) {
        SCOPED_TRACE(int(runType));
        const auto form = viewingPageThreesSql(runType);
        auto *view = child<QPlainTextEdit>(*form, "SQLViewMemo");
        EXPECT_EQ(view->toPlainText(), form->AFQuery.join(QLatin1Char('\n')));
        EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        press(*form, "BackBtn");
        EXPECT_EQ(form->currentPage(), int(TPage::pgPedigree));
        EXPECT_TRUE(view->toPlainText().isEmpty());
    }
    // From page 1 the SQL view goes back to page 1.
    const auto form = shownWizard(asfSearch);
    form->QueryRGClick(0);
    type(*form, "M1EB", q("1"));
    child<QComboBox>(*form, "Diagnosis1CB")->setCurrentText(q("Qz syndrome"));
    press(*form, "ViewSQL1Btn");
    ASSERT_EQ(form->currentPage(), int(TPage::pgSqlView));
    press(*form, "BackBtn");
    EXPECT_EQ(form->currentPage(), int(TPage::pgOneDiagnosis));
    press(*form, "BackBtn");
    EXPECT_EQ(form->currentPage(), int(TPage::pgQueryType));
}

// ---- the general-SQL page ----

TEST_F(AdvancedSearchForm, TheGeneralSqlPagesListsAndClipboard)
{
    const auto form = shownWizard(asfReport);
    setMemo(*form, q("SELECT 1"));
    form->QueryRGClick(4);
    // Entered afresh: the memo's frame.
    EXPECT_EQ(memo(*form), q("SELECT \n\nFROM \n\nWHERE \n\nORDER BY "));
    QSqlDatabase db = pedigreeDB();
    auto *tables = child<QListWidget>(*form, "lstTables");
    QStringList listed;
    for (int row = 0; row < tables->count(); ++row)
        listed << tables->item(row)->text();
    EXPECT_EQ(listed, userTableNames(db));
    EXPECT_TRUE(listed.contains(q("Individuals")));

    form->tableClick(q("Individuals"));
    EXPECT_EQ(clipboard(), q("Individuals"));
    EXPECT_EQ(label(*form, "FieldsHeaderLbl"), q("Fields for Individuals"));
    auto *fields = child<QListWidget>(*form, "lstFields");
    QStringList fieldNames;
    for (int row = 0; row < fields->count(); ++row)
        fieldNames << fields->item(row)->text();
    EXPECT_EQ(fieldNames, tableFieldNames(db, q("Individuals")));
    const QList<TTableLink> links = tableLinks(db, q("Individuals"));
    auto *relations = child<QListWidget>(*form, "lstRelations");
    ASSERT_EQ(relations->count(), links.size());
    for (int row = 0; row < links.size(); ++row)
        EXPECT_EQ(relations->item(row)->text(),
                  links[row].foreignTable + QLatin1Char('\n') + links[row].note());

    for (const char *field : {"BirthDate", "DeathDate", "Age", "Surname"}) {
        form->fieldClick(q(field));
        EXPECT_EQ(clipboard(),
                  fieldClipboardExpression(q("Individuals"), q(field), TStatementForm::SQLite))
            << field;
    }
    if (!links.isEmpty()) {
        form->relationClick(0);
        EXPECT_EQ(clipboard(), linkClipboardText(q("Individuals"), links[0]));
    }

    // A double click pastes; a field's adds ", ".
    setMemo(*form, QString());
    Q_EMIT fields->itemDoubleClicked(fields->findItems(q("Surname"), Qt::MatchExactly).value(0));
    EXPECT_EQ(memo(*form), q("Individuals.Surname, "));

    press(*form, "btnClear");
    EXPECT_EQ(memo(*form), q("SELECT \n   \nFROM \n   \nWHERE \n   \nORDER BY ;\n   "));
}

// ---- reports ----

TEST_F(AdvancedSearchForm, ASearchPagesReportIsWrittenAtOnceAndItsStatementKeptInTheMemo)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer queue exists: the report is previewed there";
    const auto form = shownWizard(asfReport);
    form->goToPage(TPage::pgPedigree);
    numberLike(*form, "FQ");
    const QString pdf = fDir.filePath(q("families.pdf"));
    // One question for the file, and the report is in it: no statement to read first.
    scriptedPresenter().answerFile(pdf);
    scriptedPresenter().answerMessage(mrOk);
    press(*form, "CreatePedReportBtn");
    EXPECT_EQ(form->currentPage(), int(TPage::pgPedigree));
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_EQ(scriptedPresenter().files[0].title, q("Print to PDF file"));
    EXPECT_TRUE(scriptedPresenter().modals.empty()) << "no preview to close and lose it by";
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, q("Report"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              q("The report was written to the PDF file."));
    EXPECT_EQ(scriptedPresenter().messages[0].content, QDir::toNativeSeparators(pdf));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));

    const TBuildResult expected = buildQuery(2, form->pages(), asfReport, form->target());
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(memo(*form), expected.statement.lines.join(QLatin1Char('\n')));
    EXPECT_EQ(form->Params, expected.statement.params);
    const TReportLayout layout = defaultReportLayout(0, searchSubHeading(3, form->pages()));
    EXPECT_EQ(form->reportLayout().subHeading, layout.subHeading);
    EXPECT_EQ(form->reportLayout().colLengths, layout.colLengths);
    EXPECT_EQ(form->reportLayout().PortraitMode, 1);
    // The memo is kept when the general-SQL page is entered.
    form->goToPage(TPage::pgGeneralSql);
    EXPECT_EQ(memo(*form), expected.statement.lines.join(QLatin1Char('\n')));

    // The test results' report, from page 4 and from page 6.
    for (TPage page : {TPage::pgTestResults, TPage::pgIndividuals}) {
        scriptedPresenter().reset();
        QFile::remove(pdf);
        form->goToPage(page);
        scriptedPresenter().answerFile(pdf);
        scriptedPresenter().answerMessage(mrOk);
        press(*form, page == TPage::pgTestResults ? "CreateIndReportBtn" : "CreateIndReport6Btn");
        EXPECT_EQ(form->currentPage(), int(page));
        EXPECT_EQ(scriptedPresenter().files.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(memo(*form),
                  buildTestResultsQuery(form->pages().tests, form->target())
                      .lines.join(QLatin1Char('\n')));
        EXPECT_TRUE(form->Params.isEmpty());
        EXPECT_EQ(form->reportLayout().colLengths, defaultReportLayout(1).colLengths);
    }
}

TEST_F(AdvancedSearchForm, TheGeneralSqlPagesReportRunsTheMemoWithTheKeptValues)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer queue exists: the preview prints there, not to a file";
    const auto form = shownWizard(asfReport);
    form->goToPage(TPage::pgPedigree);
    numberLike(*form, "FQ");
    declineTheReport();
    press(*form, "CreatePedReportBtn");
    const QStringList values = form->Params;
    ASSERT_FALSE(values.isEmpty());
    form->goToPage(TPage::pgGeneralSql);
    // The memo still names ":param0"; the report fills it from the page's value.
    EXPECT_TRUE(memo(*form).contains(q(":param0")));
    scriptedPresenter().reset();
    scriptedPresenter().answerFile(fDir.filePath(q("report.pdf")));
    scriptedPresenter().answerMessage(mrOk);
    press(*form, "btnOtherCreateReport");
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              q("The report was written to the PDF file."));
    EXPECT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    EXPECT_TRUE(QFile::exists(fDir.filePath(q("report.pdf"))));
    EXPECT_EQ(form->Params, values);
    EXPECT_EQ(form->AFQuery,
              buildQuery(3, form->pages(), asfReport, form->target(), values).statement.lines);
}

TEST_F(AdvancedSearchForm, TheEditRunTypesEditButtonClosesWithTheStatement)
{
    const auto form = shownWizard(asfEdit);
    numberLike(*form, "FQ");
    press(*form, "CreatePedReportBtn");
    EXPECT_EQ(form->result(), int(mrOk));
    const TBuildResult expected = buildQuery(2, form->pages(), asfEdit, form->target());
    EXPECT_EQ(form->AFQuery, expected.statement.lines);
    EXPECT_EQ(form->Params, expected.statement.params);
}

TEST_F(AdvancedSearchForm, AFreeStatementThatIsRefusedOrFailsMakesNoReport)
{
    const auto form = shownWizard(asfReport);
    form->goToPage(TPage::pgGeneralSql);
    struct Case
    {
        const char *sql;
        std::vector<QString> titles; // the messages, in order
    };
    const Case cases[] = {
        {"DELETE FROM Pedigrees", {q("General SQL Query")}},
        {"SELECT 1; DROP TABLE Pedigrees", {q("General SQL Query")}},
        {"SELECT NoSuchField FROM Pedigrees", {QString(), q("Advanced search")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        scriptedPresenter().reset();
        for (std::size_t i = 0; i < c.titles.size(); ++i)
            scriptedPresenter().answerMessage(i + 1 == c.titles.size() ? mrCustomFirst : mrOk);
        setMemo(*form, q(c.sql));
        press(*form, "btnOtherCreateReport");
        EXPECT_TRUE(scriptedPresenter().modals.empty());
        ASSERT_EQ(scriptedPresenter().messages.size(), c.titles.size());
        const TMessageRequest &last = scriptedPresenter().messages.back();
        EXPECT_EQ(last.title, c.titles.back());
        if (c.titles.size() > 1) {
            EXPECT_EQ(last.instruction, q("Invalid input"));
            EXPECT_EQ(last.customButtons, QStringList{q("Try again")});
        }
        // Nor does "Format report" open its dialog.
        scriptedPresenter().reset();
        for (std::size_t i = 0; i < c.titles.size(); ++i)
            scriptedPresenter().answerMessage(i + 1 == c.titles.size() ? mrCustomFirst : mrOk);
        press(*form, "btnFormat");
        EXPECT_TRUE(scriptedPresenter().modals.empty());
    }
    EXPECT_EQ(scalar(q("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='FQ1'")).toInt(), 1);
}

// No user reads the users' password hashes through a free statement, the administrator
// included; a statement that names the users' other columns runs.
TEST_F(AdvancedSearchForm, AFreeStatementThatMayReadPasswordsIsRefused)
{
    const auto form = shownWizard(asfReport);
    form->goToPage(TPage::pgGeneralSql);
    const char *const refused[] = {
        "SELECT UserID, Permissions, Password FROM Users",
        "SELECT * FROM Users",
        "SELECT u.* FROM Pedigrees p\nINNER JOIN users u ON p.Author = u.UserID",
        "SELECT UserID FROM Users WHERE substr(\"PASSWORD\", 1, 1) = 'a'",
        "SELECT UserID FROM Users WHERE [Pässword] <> ''",
        "SELECT x.* FROM (SELECT * FROM `USERS`) x",
    };
    for (const char *sql : refused) {
        SCOPED_TRACE(sql);
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        setMemo(*form, q(sql));
        press(*form, "btnOtherCreateReport");
        EXPECT_TRUE(scriptedPresenter().files.empty()) << "no report";
        EXPECT_TRUE(scriptedPresenter().modals.empty());
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, q("General SQL Query"));
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  q("The users' passwords may not be read"));
    }
    for (const char *sql : {"SELECT UserID, Name, Permissions FROM Users",
                            "SELECT COUNT(*) FROM Users",
                            "SELECT * FROM Pedigrees"}) {
        SCOPED_TRACE(sql);
        setMemo(*form, q(sql));
        TSearchPages pages = form->pages();
        EXPECT_TRUE(buildQuery(3, pages, asfReport, form->target()).ok());
    }
}

// A reader in group 1 makes reports from the search pages, which list only the families of his
// group, as the find dialog does; he is offered no page of his own statements, and one run
// anyway is refused: no row of family "10" (groups 0 and 2) and no password reaches him.
TEST_F(AdvancedSearchForm, AGroupReadersReportsHoldOnlyTheFamiliesOfHisGroup)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer queue exists: the report is previewed there";
    // The author of the find families, whom the pedigree list names.
    ASSERT_TRUE(QSqlQuery(pedigreeDB())
                    .exec(q("INSERT INTO Users (UserID, Name, Permissions) VALUES ('tester', "
                            "'Tess Tester', 1)")));
    const auto reportText = [this](TAdvancedSearchForm &form, const char *button) {
        const QString pdf = fDir.filePath(q("report.pdf"));
        QFile::remove(pdf);
        scriptedPresenter().reset();
        scriptedPresenter().answerFile(pdf);
        scriptedPresenter().answerMessage(mrOk);
        press(form, button);
        EXPECT_EQ(scriptedPresenter().files.size(), 1u) << button;
        return pdfTextOf(pdf, 0, false);
    };
    struct Case
    {
        const char *user;
        std::function<void()> logOn;
        bool everyFamily;
    };
    const Case cases[] = {
        {"the administrator", [] { logOnAs({ICurrentUser::kAdministrator}); }, true},
        {"a reader in group 1", [] { logOnAs({ICurrentUser::kGroupReader}, bitset{1}); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        c.logOn();
        const auto form = shownWizard(asfReport);
        EXPECT_EQ(form->queryTypes().contains(q("General SQL Queries")), c.everyFamily);
        EXPECT_EQ(form->pageEnabled(TPage::pgGeneralSql), c.everyFamily);

        form->goToPage(TPage::pgPedigree);
        numberLike(*form, "");
        const QString families = reportText(*form, "CreatePedReportBtn");
        EXPECT_TRUE(families.contains(q("Family fq2"))) << families.toStdString();
        EXPECT_EQ(families.contains(q("Brien")), c.everyFamily) << families.toStdString();
        EXPECT_EQ(families.contains(q("Family FQ3")), c.everyFamily) << families.toStdString();

        form->goToPage(TPage::pgTestResults);
        const QString tests = reportText(*form, "CreateIndReportBtn");
        EXPECT_EQ(tests.contains(q("c.68_69del")), c.everyFamily) << tests.toStdString();
    }

    // His own statements, run anyway, are refused before they run.
    const auto form = shownWizard(asfReport);
    for (const char *sql : {"SELECT Forenames, Surname FROM Individuals WHERE PedigreeID = 1001",
                            "SELECT UserPedigreeID, GroupMembership FROM Pedigrees",
                            "SELECT UserID, Permissions, Password FROM Users"}) {
        SCOPED_TRACE(sql);
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        scriptedPresenter().answerMessage(mrOk);
        setMemo(*form, q(sql));
        press(*form, "btnOtherCreateReport");
        press(*form, "btnFormat");
        EXPECT_TRUE(scriptedPresenter().files.empty());
        EXPECT_TRUE(scriptedPresenter().modals.empty());
        ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
        for (const TMessageRequest &told : scriptedPresenter().messages)
            EXPECT_EQ(told.instruction, q("Only an administrator may run general SQL queries"));
        EXPECT_TRUE(form->AFQuery.isEmpty());
    }
}

TEST_F(AdvancedSearchForm, FormatReportTakesTheDialogsWidthsAndChoices)
{
    const auto form = shownWizard(asfReport);
    form->goToPage(TPage::pgPedigree);
    numberLike(*form, "FQ");
    declineTheReport();
    press(*form, "CreatePedReportBtn");
    scriptedPresenter().reset();
    const QVector<int> defaults = form->reportLayout().colLengths;
    QStringList fieldsShown;
    QVector<int> widthsGiven;
    bool landscapeGiven = false;
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &format = dynamic_cast<TReportFormatForm &>(dialog);
        widthsGiven = format.colWidths;
        landscapeGiven = format.isLandscape;
        format.colWidths = {50, 60, 70};
        format.isLandscape = false;
        format.showSQL = true;
        return int(mrOk);
    });
    press(*form, "btnFormat");
    EXPECT_EQ(scriptedPresenter().modals.size(), 1u);
    EXPECT_EQ(widthsGiven, defaults);
    EXPECT_TRUE(landscapeGiven);
    const TReportLayout &layout = form->reportLayout();
    EXPECT_EQ(layout.colLengths, QVector<int>({50, 60, 70}));
    EXPECT_EQ(layout.tabPositions, QVector<int>({0, 55, 120}));
    EXPECT_EQ(layout.numCols, 3);
    EXPECT_EQ(layout.PortraitMode, 0);
    EXPECT_EQ(layout.showingSQL, 1);

    // Cancel changes nothing.
    scriptedPresenter().answerModal(mrCancel);
    press(*form, "btnFormat");
    EXPECT_EQ(form->reportLayout().colLengths, QVector<int>({50, 60, 70}));
}

// ---- saved queries ----

TEST_F(AdvancedSearchForm, SaveAndLoadCarryTheStatementAndItsLayout)
{
    const auto form = shownWizard(asfReport);
    form->goToPage(TPage::pgGeneralSql);
    setMemo(*form, q("SELECT PedigreeName\n\nFROM Pedigrees WHERE PedigreeName = 'O''Hara'\n"));
    TUserQuery saved;
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        saved = dynamic_cast<TSaveQueryForm &>(dialog).userQuery;
        return int(mrCancel);
    });
    press(*form, "btnSaveQuery");
    EXPECT_EQ(saved.QueryText,
              q("SELECT PedigreeName\nFROM Pedigrees WHERE PedigreeName = 'O''Hara'"));
    EXPECT_EQ(saved.QueryOrientation, form->reportLayout().PortraitMode == 1);
    EXPECT_EQ(saved.NumCols, form->reportLayout().numCols);
    EXPECT_EQ(saved.ColLengths, form->reportLayout().colLengths);

    scriptedPresenter().answerModal([](QDialog &dialog) {
        TUserQuery &chosen = dynamic_cast<TLoadQueryForm &>(dialog).userQuery;
        chosen.QueryText = q("SELECT UserPedigreeID\nFROM Pedigrees");
        chosen.QueryOrientation = false;
        chosen.ShowSQL = true;
        chosen.NumCols = 2;
        chosen.ColLengths = {40, 80};
        chosen.ColStartPositions = {0, 45};
        return int(mrOk);
    });
    press(*form, "btnLoadQuery");
    EXPECT_EQ(memo(*form), q("SELECT UserPedigreeID\nFROM Pedigrees"));
    EXPECT_EQ(form->reportLayout().PortraitMode, 0);
    EXPECT_EQ(form->reportLayout().showingSQL, 1);
    EXPECT_EQ(form->reportLayout().colLengths, QVector<int>({40, 80}));
    EXPECT_EQ(form->reportLayout().tabPositions, QVector<int>({0, 45}));

    // A cancelled load leaves the memo.
    scriptedPresenter().answerModal(mrCancel);
    press(*form, "btnLoadQuery");
    EXPECT_EQ(memo(*form), q("SELECT UserPedigreeID\nFROM Pedigrees"));
}

// ---- the find dialog runs it ----

class FindDialogWizard : public AdvancedSearchForm
{
protected:
    void SetUp() override
    {
        AdvancedSearchForm::SetUp();
        if (HasFatalFailure())
            return;
        fFactory.emplace(TFindSearchWizardFactory{[](QWidget *owner) {
            return std::unique_ptr<IFindSearchWizard>(libraryAdvancedSearch(asfSearch, owner));
        }});
        second().WriteInteger(QString::fromLatin1(kAdvancedSearchSection), q("Run count"), 1);
    }
    void TearDown() override
    {
        fFactory.reset();
        AdvancedSearchForm::TearDown();
    }
    std::optional<TFreshInstance<TFindSearchWizardFactory>> fFactory;
};

TEST_F(FindDialogWizard, TheFindDialogListsWhatTheWizardFound)
{
    const auto form = shown();
    ASSERT_TRUE(child<QPushButton>(*form, "AdvancedBtn")->isEnabled());
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &wizard = dynamic_cast<TAdvancedSearchForm &>(dialog);
        EXPECT_EQ(wizard.RunType, asfSearch);
        wizard.QueryRGClick(2);
        numberLike(wizard, "FQ");
        press(wizard, "RunQuery3Btn");
        return wizard.result();
    });
    press(*form, "AdvancedBtn");
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{q("TAdvancedSearchForm")});
    QStringList numbers = listed(*form, "UserPedigreeID");
    numbers.sort(Qt::CaseInsensitive);
    EXPECT_EQ(numbers, QStringList({q("FQ1"), q("fq2"), q("FQ3")}));
    EXPECT_EQ(form->numCol(), 11);
    // Its values are kept with it for a repeat.
    EXPECT_TRUE(previousFindSearch().statement.join(QLatin1Char('\n')).contains(q(":param0")));
    EXPECT_FALSE(previousFindSearch().params.isEmpty());

    // "Select all pedigrees" lists every family.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &wizard = dynamic_cast<TAdvancedSearchForm &>(dialog);
        wizard.QueryRGClick(3);
        return wizard.result();
    });
    press(*form, "AdvancedBtn");
    EXPECT_GE(form->results().rowCount(), 3);
    EXPECT_EQ(previousFindSearch().statement, selectAllPedigreesStatement(asfSearch));
}

TEST_F(FindDialogWizard, ACancelledWizardClosesTheFindDialog)
{
    const auto form = shown();
    scriptedPresenter().answerModal(mrCancel);
    press(*form, "AdvancedBtn");
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{q("TAdvancedSearchForm")});
    EXPECT_EQ(form->result(), int(mrCancel));
    EXPECT_EQ(form->results().rowCount(), 0);
}

} // namespace
