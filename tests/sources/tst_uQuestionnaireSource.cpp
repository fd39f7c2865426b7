#include "TSQLiteSource.h"
#include "TSourceStoreInPlace.h"
#include "admin/uUserDetails.h"
#include "database/uDatabaseSchema.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/forms/uTemplateForm.h"
#include "sources/uFamilyQuestionnaire.h"
#include "sources/uQuestionnaire.h"
#include "sources/uSourceChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

/** The questionnaire of the tests: adds the individuals it is given and answers as told. */
class TScriptedQuestionnaire final : public IFamilyQuestionnaire
{
public:
    int showFor(TPedigree &basePedigree, int inputRunType) override
    {
        ++shown;
        runType = inputRunType;
        numberShown = basePedigree.PedigreeNumber();
        if (answer == mrOk)
            for (const eSexes sex : sexes) {
                auto ind = std::make_unique<TSymbol>();
                ind->setSex(sex);
                basePedigree.addSymbol(std::move(ind));
            }
        if (answer == mrOk && fill)
            fill(basePedigree);
        return answer;
    }

    int answer = mrOk;
    std::vector<eSexes> sexes;
    /** What the user typed into the individuals added, when given. */
    std::function<void(TPedigree &)> fill;
    int shown = 0;
    int runType = 0;
    QString numberShown;
};

/** How the number form is answered: a number, a template, the questionnaire box; or Cancel. */
struct TFormAnswer
{
    const char *number = "";
    const char *templateName = nullptr;
    bool useQ = false;
    bool cancel = false;
};

/** What the form showed when it opened. */
struct TFormShown
{
    QString proposal;
    QStringList templates;
    bool useQ = false;
};

/** Answers the number form with `answer`, the number typed being `number`. */
void answerForm(const TFormAnswer &answer, const QString &number, TFormShown *shown = nullptr)
{
    scriptedPresenter().answerModal([answer, number, shown](QDialog &dialog) {
        auto &form = dynamic_cast<TTemplateForm &>(dialog);
        if (shown) {
            shown->proposal = form.NumberEB()->text();
            for (int i = 0; i < form.TemplateCB()->count(); ++i)
                shown->templates << form.TemplateCB()->itemText(i);
            shown->useQ = form.questionnaireBox()->isChecked();
        }
        if (answer.cancel) {
            form.CancelBtnClick();
            return form.result();
        }
        form.NumberEB()->setText(number);
        if (answer.templateName)
            form.TemplateCB()->setCurrentText(QLatin1String(answer.templateName));
        form.questionnaireBox()->setChecked(answer.useQ);
        form.OKBtnClick();
        return form.result();
    });
}

/** One answer to a question after the number form: a text (null: Cancel) or a button. */
struct TAnswer
{
    enum Kind { Input, Message };
    Kind kind;
    const char *text = nullptr;
    int button = 0;
};

TAnswer typed(const char *text)
{
    return {TAnswer::Input, text, 0};
}
TAnswer cancelled()
{
    return {TAnswer::Input, nullptr, 0};
}
TAnswer pressed(int button)
{
    return {TAnswer::Message, nullptr, button};
}

// The number the fixture families hold first; the "taken" cases type it.
const char *const kTaken = "@taken";

} // namespace

/**
 * The pedigree database of a new installation with its fixture families (among them the template
 * family "Template_Breast"), the library's number form over it, a user who writes with a full name,
 * and the questionnaire source.
 */
class QuestionnaireSource : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        ui().reset();
        TUserRow row;
        row.userID = QStringLiteral("tester");
        row.fullName = QStringLiteral("Terry Tester");
        row.permissions.include(TUserDetails::kEditor);
        UserDetails().fillFromLogOn(row);
        fStore.emplace(fDir, *fSource, *fModule);
        fTaken = scalar(QStringLiteral("SELECT UserPedigreeID FROM Pedigrees WHERE "
                                       "UserPedigreeID NOT LIKE 'Template%' ORDER BY PedigreeID"))
                     .toString();
        ASSERT_FALSE(fTaken.isEmpty());
        fSettings.setSuggestPedID(false);
        fQuestionnaire = std::make_unique<TQuestionnaireSource>(
            &fOwner, fModule.get(), [this] { return fSource.get(); });
    }
    void TearDown() override
    {
        fQuestionnaire.reset();
        fStore.reset();
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }

    int load(TPedigree &pedigree, int inputType = 201)
    {
        fInfo = QStringLiteral("before");
        bool boxSet = true;
        const int result =
            fQuestionnaire->getPedigree(inputType, pedigree, fInfo, {}, boxSet, false);
        EXPECT_FALSE(boxSet);
        return result;
    }
    int count(const QString &table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    /** Rows of the number, its name and its individuals. */
    struct TStored
    {
        int rows = 0;
        QString name;
        int individuals = 0;
    };
    TStored stored(const QString &number)
    {
        TStored found;
        QSqlQuery query(pedigreeDB());
        query.prepare(QStringLiteral("SELECT PedigreeID, PedigreeName FROM Pedigrees WHERE "
                                     "UserPedigreeID = ?"));
        query.addBindValue(number);
        EXPECT_TRUE(query.exec());
        while (query.next()) {
            ++found.rows;
            found.name = query.value(1).toString();
            found.individuals =
                scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = %1")
                           .arg(query.value(0).toInt()))
                    .toInt();
        }
        return found;
    }
    QString number(const char *text) const
    {
        return QLatin1String(text) == QLatin1String(kTaken) ? fTaken : QLatin1String(text);
    }
    void answerNumberForm(const TFormAnswer &answer, TFormShown *shown = nullptr)
    {
        answerForm(answer, number(answer.number), shown);
    }
    void script(const std::vector<TAnswer> &answers)
    {
        for (const TAnswer &answer : answers) {
            if (answer.kind == TAnswer::Message)
                ui().answerMessage(answer.button);
            else if (answer.text)
                ui().answerInput(number(answer.text));
            else
                ui().answerInput(std::nullopt);
        }
    }
    static QString asDate(const QString &text)
    {
        TRezuzDate date;
        date.setAsString(text);
        return date.AsString();
    }

    std::optional<TSourceStoreInPlace> fStore;
    TWindowTemplateForm fForm;
    TScopedInstance<ITemplateForm> fFormInPlace{fForm};
    TScriptedQuestionnaire fScripted;
    std::unique_ptr<TQuestionnaireSource> fQuestionnaire;
    QString fInfo;
    QString fTaken;
};

namespace {

struct TNewFamilyCase
{
    const char *name;
    TFormAnswer form;
    /** The questionnaire's answer; 0: none in place. */
    int questionnaire;
    std::vector<TAnswer> answers;
    int result;
    /** What addPedInfo holds afterwards ("@number" stands for the number typed). */
    const char *info;
    /** The questions asked after the form, by title, and the messages. */
    QStringList inputs;
    QStringList messages;
    /** The family stored under this number (null: none), its name and individuals. */
    const char *storedNumber;
    const char *storedName;
    int individuals;
    /** The date the information was taken, as typed (null: today). */
    const char *taken;
};

const QString kDate = QStringLiteral("Pedigree information date");
const QString kName = QStringLiteral("Pedigree name");
const QString kTakenTitle = QStringLiteral("Setting pedigree from questionnaire");
const QString kNewNumber = QStringLiteral("New pedigree number");
const QString kNewDate = QStringLiteral("New pedigree");

const TNewFamilyCase kNewFamilies[] = {
    {"emptyFamilyStored",
     {"Q-100", nullptr, false, false},
     0,
     {typed("02/03/2021"), typed("Wren family")},
     0,
     "Q-100/|\\",
     {kDate, kName},
     {},
     "Q-100",
     "Wren family",
     0,
     "02/03/2021"},
    {"questionsCancelledKeepTodayAndTheNumber",
     {"Q-101", nullptr, false, false},
     0,
     {cancelled(), cancelled()},
     0,
     "Q-101/|\\",
     {kDate, kName},
     {},
     "Q-101",
     "Q-101",
     0,
     nullptr},
    {"questionnaireFamilyStoredWithItsIndividuals",
     {"Q-102", nullptr, true, false},
     mrOk,
     {typed("02/03/2021"), typed("Tarrant")},
     0,
     "Q-102/|\\",
     {kDate, kName},
     {},
     "Q-102",
     "Tarrant",
     3,
     "02/03/2021"},
    {"questionnaireCancelledStoresNothing",
     {"Q-103", nullptr, true, false},
     mrCancel,
     {typed("02/03/2021"), typed("Tarrant")},
     -2,
     "Q-103/|\\",
     {kDate, kName},
     {},
     nullptr,
     nullptr,
     0,
     nullptr},
    {"questionnaireIgnoredStoresNothing",
     {"Q-104", nullptr, true, false},
     mrIgnore,
     {typed("02/03/2021"), typed("Tarrant")},
     -2,
     "Q-104/|\\",
     {kDate, kName},
     {},
     nullptr,
     nullptr,
     0,
     nullptr},
    {"noQuestionnaireInPlaceIsACancel",
     {"Q-105", nullptr, true, false},
     0,
     {typed("02/03/2021"), typed("Tarrant")},
     -2,
     "Q-105/|\\",
     {kDate, kName},
     {},
     nullptr,
     nullptr,
     0,
     nullptr},
    {"templateChosenAsksNothingMore",
     {"1234", "Breast", true, false},
     mrOk,
     {},
     34990,
     "1234/|\\Template_Breast",
     {},
     {},
     nullptr,
     nullptr,
     0,
     nullptr},
    {"formCancelledAsksNothingMore",
     {"", nullptr, false, true},
     mrOk,
     {},
     -2,
     "/|\\",
     {},
     {},
     nullptr,
     nullptr,
     0,
     nullptr},
    {"takenNumberKeptWithYesIsReplacedAsTheStoreAsks",
     {kTaken, nullptr, false, false},
     0,
     {typed("02/03/2021"), typed("Kept"), pressed(mrYes), typed("Q-106")},
     0,
     "@taken/|\\",
     {kDate, kName, QStringLiteral("Creating family record")},
     {kTakenTitle},
     "Q-106",
     "Kept",
     0,
     "02/03/2021"},
    {"takenNumberRefusedThenAFreeOne",
     {kTaken, nullptr, true, false},
     mrOk,
     {typed("02/03/2021"), typed("Moved"), pressed(mrNo), typed("Q-107"), typed("04/05/2019")},
     0,
     "@taken/|\\",
     {kDate, kName, kNewNumber, kNewDate},
     {kTakenTitle},
     "Q-107",
     "Moved",
     3,
     "04/05/2019"},
    {"takenNumberRefusedThenTakenAgainThenNoneGiven",
     {kTaken, nullptr, false, false},
     0,
     {typed("02/03/2021"),
      typed("Moved"),
      pressed(mrNo),
      typed(kTaken),
      typed("04/05/2019"),
      pressed(mrNo),
      typed("")},
     -2,
     "@taken/|\\",
     {kDate, kName, kNewNumber, kNewDate, kNewNumber},
     {kTakenTitle, kTakenTitle},
     nullptr,
     nullptr,
     0,
     nullptr},
};

void PrintTo(const TNewFamilyCase &c, std::ostream *os)
{
    *os << c.name;
}

using NewFamily = ::testing::WithParamInterface<TNewFamilyCase>;

} // namespace

class QuestionnaireNewFamily : public QuestionnaireSource, public NewFamily
{
};

// The whole run of a new family: the number form, the date and the name, the check of a number
// stored already, the questionnaire, and what is stored.
TEST_P(QuestionnaireNewFamily, runsFromTheNumberFormToTheStoredFamily)
{
    const TNewFamilyCase &c = GetParam();
    std::optional<TScopedInstance<IFamilyQuestionnaire>> questionnaireInPlace;
    if (c.questionnaire != 0) {
        fScripted.answer = c.questionnaire;
        fScripted.sexes = {female, male, female};
        questionnaireInPlace.emplace(fScripted);
    }
    const int pedigreesBefore = count(QStringLiteral("Pedigrees"));
    const int individualsBefore = count(QStringLiteral("Individuals"));
    answerNumberForm(c.form);
    script(c.answers);
    TPedigree pedigree;

    EXPECT_EQ(load(pedigree), c.result);
    EXPECT_EQ(fInfo, QString::fromLatin1(c.info).replace(QStringLiteral("@taken"), fTaken));
    QStringList inputs;
    for (const TInputRequest &request : ui().inputs)
        inputs << request.title;
    EXPECT_EQ(inputs, c.inputs);
    QStringList messages;
    for (const TMessageRequest &request : ui().messages)
        messages << request.title;
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(ui().pending(), 0u);
    // Only a run that got past the number form and the check of the number shows it.
    EXPECT_EQ(fScripted.shown, c.questionnaire != 0 && c.form.useQ && c.result != 34990 ? 1 : 0);

    if (!c.storedNumber) {
        EXPECT_EQ(count(QStringLiteral("Pedigrees")), pedigreesBefore);
        EXPECT_EQ(count(QStringLiteral("Individuals")), individualsBefore);
        if (c.result != 34990) {
            EXPECT_EQ(pedigree.DBPedigreeID(), -1);
        }
        return;
    }
    const TStored family = stored(QLatin1String(c.storedNumber));
    EXPECT_EQ(family.rows, 1);
    EXPECT_EQ(family.name, QString::fromLatin1(c.storedName));
    EXPECT_EQ(family.individuals, c.individuals);
    EXPECT_EQ(count(QStringLiteral("Pedigrees")), pedigreesBefore + 1);
    EXPECT_EQ(pedigree.PedigreeNumber(), QString::fromLatin1(c.storedNumber));
    EXPECT_GT(pedigree.DBPedigreeID(), 0);
    EXPECT_EQ(pedigree.CreatedBy(), QStringLiteral("Terry Tester"))
        << "the user's name, not the id";
    const QString today = [] {
        TRezuzDate date;
        date.setAsDateTime(clockToday());
        return date.AsString();
    }();
    EXPECT_EQ(pedigree.DatePedigreeTaken().AsString(),
              c.taken ? asDate(QLatin1String(c.taken)) : today);
    if (fScripted.shown) {
        EXPECT_EQ(fScripted.runType, 201);
        EXPECT_EQ(fScripted.numberShown, QString::fromLatin1(c.storedNumber));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers,
                         QuestionnaireNewFamily,
                         ::testing::ValuesIn(kNewFamilies),
                         [](const ::testing::TestParamInfo<TNewFamilyCase> &info) {
                             return std::string(info.param.name);
                         });

// The two questions share one dialog: each sets its own title, texts, footer and kind, so the
// second family of a session is asked its date as the first was.
TEST_F(QuestionnaireSource, eachQuestionSetsItsOwnTextsEveryTime)
{
    for (const char *number : {"Q-200", "Q-201"}) {
        answerNumberForm({number, nullptr, false, false});
        script({cancelled(), typed("Same")});
        TPedigree pedigree;
        ASSERT_EQ(load(pedigree, 214), 0) << number;
    }
    ASSERT_EQ(ui().inputs.size(), 4u);
    const TInputRequest &date = ui().inputs[0];
    EXPECT_EQ(date.kind, TInputRequest::Date);
    EXPECT_EQ(date.instruction,
              QStringLiteral("Please enter the date the information about the pedigree was "
                             "collected."));
    EXPECT_EQ(date.content, QStringLiteral("This is not necessarily the date you obtained it."));
    EXPECT_EQ(date.footer, QStringLiteral("Date information collected."));
    EXPECT_EQ(date.dateFormat, shortDateFormat());
    const TInputRequest &name = ui().inputs[1];
    EXPECT_EQ(name.kind, TInputRequest::Text);
    EXPECT_EQ(name.instruction, QStringLiteral("Please enter the pedigree name."));
    EXPECT_EQ(name.content, QStringLiteral("If this differs from the number."));
    EXPECT_EQ(name.footer, QStringLiteral("Pedigree details"));
    EXPECT_EQ(name.initialText, QStringLiteral("Q-200"));
    for (const std::size_t second : {std::size_t(2), std::size_t(3)}) {
        const TInputRequest &first = ui().inputs[second - 2];
        const TInputRequest &again = ui().inputs[second];
        EXPECT_EQ(again.kind, first.kind);
        EXPECT_EQ(again.title, first.title);
        EXPECT_EQ(again.instruction, first.instruction);
        EXPECT_EQ(again.content, first.content);
        EXPECT_EQ(again.footer, first.footer);
    }
}

// The number form offers the next free number only when the settings say so, lists the
// templates after "Not selected", and ticks the questionnaire unless new families start empty;
// cancelled, it ends the run without another question.
TEST_F(QuestionnaireSource, theNumberFormShowsItsProposalTemplatesAndQuestionnaireBox)
{
    for (const bool suggest : {false, true}) {
        SCOPED_TRACE(suggest);
        ui().reset();
        fSettings.setSuggestPedID(suggest);
        fSettings.setNewPedigreeIsEmpty(suggest);
        TFormShown shown;
        answerNumberForm({"", nullptr, false, true}, &shown);
        TPedigree pedigree;
        EXPECT_EQ(load(pedigree), -2);
        EXPECT_EQ(shown.proposal.isEmpty(), !suggest);
        if (suggest) {
            EXPECT_EQ(shown.proposal, fSource->getNextCaseNumberFromDB());
        }
        EXPECT_EQ(shown.templates,
                  (QStringList{QStringLiteral("Not selected"), QStringLiteral("Breast")}));
        EXPECT_EQ(shown.useQ, !suggest);
        EXPECT_TRUE(ui().inputs.empty());
        EXPECT_TRUE(ui().messages.empty());
        EXPECT_EQ(ui().modals.size(), 1u);
    }
}

// The form cannot be left with OK while the number box is empty: the user is told and the form
// stays; Cancel then leaves it.
TEST_F(QuestionnaireSource, anEmptyNumberKeepsTheFormOpen)
{
    int refusedResult = -1;
    bool cancellingAfterRefusal = false;
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &form = dynamic_cast<TTemplateForm &>(dialog);
        form.setResult(-1);
        form.NumberEB()->clear();
        form.OKBtnClick();
        refusedResult = form.result();
        cancellingAfterRefusal = form.cancelling;
        form.CancelBtnClick();
        return form.result();
    });
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    EXPECT_EQ(load(pedigree), -2);
    EXPECT_EQ(refusedResult, -1) << "not closed";
    EXPECT_TRUE(cancellingAfterRefusal);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Entering pedigree number"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Please ensure that the pedigree has a number"));
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("Pedigrees must have a unique pedigree number, and cannot be empty"));
    EXPECT_EQ(ui().messages[0].icon, int(tiInformation));
}

TEST_F(QuestionnaireSource, theNumberFormIsTheFormOfItsCaption)
{
    TTemplateForm form;
    form.FormShow({QStringLiteral("Breast")});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pedigree Number Form"));
    EXPECT_EQ(form.height(), 200);
    EXPECT_EQ(form.questionnaireBox()->text(), QStringLiteral("Use questionnaire form"));
    EXPECT_EQ(form.questionnaireBox()->objectName(), QStringLiteral("QCheckBox"));
    EXPECT_TRUE(form.cancelling);
}

// A family an administrator made is opened and closed, then a new family is made in the same
// pedigree object: its author is the user logged on, in the row another workstation reads as
// in the family's "Created by", not the administrator of the family open before.
TEST_F(QuestionnaireSource, aNewFamilyIsAuthoredByItsMakerWhateverFamilyWasOpenBefore)
{
    // The user logged on is one of the installation's users, as the administrator is.
    exec(QStringLiteral("INSERT INTO Users (UserID, Name, Permissions) VALUES ('tester', 'Terry "
                        "Tester', 0)"));
    TPedigree family;
    QString number = QStringLiteral("10");
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, family, number, {}, boxSet, false), 0);
    ASSERT_EQ(family.CreatorUserCode(), QStringLiteral("adm1"));
    fSource->clearPedigreeLock(family.DBPedigreeID());
    family.FreeObjects();

    answerNumberForm({"Q-200", nullptr, false, false});
    script({typed("02/03/2021"), typed("Wren family")});
    ASSERT_EQ(load(family), 0);
    EXPECT_EQ(family.CreatedBy(), QStringLiteral("Terry Tester"));
    const QString second = QStringLiteral("second-workstation");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), second);
        other.setDatabaseName(pedigreeDB().databaseName());
        ASSERT_TRUE(other.open());
        EXPECT_EQ(scalar(other,
                         QStringLiteral("SELECT Author FROM Pedigrees WHERE UserPedigreeID = "
                                        "'Q-200'"))
                      .toString(),
                  QStringLiteral("tester"));
        EXPECT_EQ(scalar(other,
                         QStringLiteral("SELECT u.Name FROM Pedigrees p JOIN Users u ON u.UserID "
                                        "= p.Author WHERE p.UserPedigreeID = 'Q-200'"))
                      .toString(),
                  QStringLiteral("Terry Tester"));
    }
    QSqlDatabase::removeDatabase(second);
}

// A user who may only read is refused before the number form.
TEST_F(QuestionnaireSource, aReadingUserIsRefusedBeforeAnyDialog)
{
    logOnReadOnly();
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    const int pedigreesBefore = count(QStringLiteral("Pedigrees"));
    EXPECT_EQ(load(pedigree), -2);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, sources::kReadOnlyUser);
    EXPECT_TRUE(ui().modals.empty());
    EXPECT_EQ(count(QStringLiteral("Pedigrees")), pedigreesBefore);
}

// A store that fails leaves no row of the family and no id of one in memory: the row and the
// individuals are written together or not at all.
TEST_F(QuestionnaireSource, aFailingStoreLeavesNoRow)
{
    struct Case
    {
        const char *failingTable;
        bool useQ;
        int result;
        /** The messages of the failure, each closed with OK. */
        std::size_t messages;
    };
    const Case cases[] = {
        {"Individuals", true, -1, 1},
        {"Pedigrees", true, -1, 1},
        {"Pedigrees", false, -2, 1},
    };
    fScripted.sexes = {male, female};
    const TScopedInstance<IFamilyQuestionnaire> questionnaireInPlace(fScripted);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.failingTable) + (c.useQ ? " with the questionnaire" : ""));
        ui().reset();
        exec(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON ")
             + QLatin1String(c.failingTable)
             + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        const int pedigreesBefore = count(QStringLiteral("Pedigrees"));
        const int individualsBefore = count(QStringLiteral("Individuals"));
        answerNumberForm({"Q-300", nullptr, c.useQ, false});
        script({cancelled(), cancelled()});
        for (std::size_t i = 0; i < c.messages; ++i)
            ui().answerMessage(mrOk);
        TPedigree pedigree;
        EXPECT_EQ(load(pedigree), c.result);
        EXPECT_EQ(ui().messages.size(), c.messages);
        EXPECT_EQ(count(QStringLiteral("Pedigrees")), pedigreesBefore);
        EXPECT_EQ(count(QStringLiteral("Individuals")), individualsBefore);
        EXPECT_EQ(pedigree.DBPedigreeID(), -1);
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            EXPECT_TRUE(pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty()) << i;
        exec(QStringLiteral("DROP TRIGGER injected"));
    }
}

// Families typed into the questionnaire that the pedigree database should not keep as they
// stand: the check before storing mends them and names the individuals in one message, and the
// family read back from the pedigree database is the family mended.
TEST_F(QuestionnaireSource, hostileFamiliesAreMendedBeforeTheyAreStored)
{
    const QString longName(5000, QLatin1Char('q'));
    const int width =
        keptTextWidth(pedigreeDB(), QStringLiteral("Individuals"), QStringLiteral("Forenames"));
    ASSERT_GT(width, 0);
    const QString loops =
        QStringLiteral("Parent links were cut because they made an individual their own ancestor.");
    struct Case
    {
        const char *name;
        std::function<void(TPedigree &)> fill; // of Ann and Bea
        QString says;
        QString content;
    };
    const Case cases[] = {
        {"own mother",
         [](TPedigree &p) { p.getSymbol(0)->setMumID(0); },
         loops,
         QStringLiteral("1 (Ann Wren): mother 1 (Ann Wren)")},
        {"mothers of each other",
         [](TPedigree &p) {
             p.getSymbol(0)->setMumID(1);
             p.getSymbol(1)->setMumID(0);
         },
         loops,
         QStringLiteral("2 (Bea Wren): mother 1 (Ann Wren)")},
        {"a first name longer than its column",
         [&longName](TPedigree &p) { p.getSymbol(0)->setFirstName(longName); },
         QStringLiteral("Some texts were longer than the pedigree database keeps and were cut."),
         QStringLiteral("1 (%1 Wren): first name (to %2 characters)")
             .arg(longName.left(width))
             .arg(width)},
    };
    const auto fields = [](const TPedigree &pedigree) {
        QStringList lines;
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TSymbol &s = *pedigree.getSymbol(i);
            lines << QStringLiteral("%1|%2|%3|%4")
                         .arg(s.FirstName(), s.LastName())
                         .arg(s.MumID())
                         .arg(s.DadID());
        }
        return lines;
    };
    fScripted.sexes = {female, female};
    const TScopedInstance<IFamilyQuestionnaire> questionnaireInPlace(fScripted);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        fScripted.fill = [&c](TPedigree &p) {
            p.getSymbol(0)->setFirstName(QStringLiteral("Ann"));
            p.getSymbol(1)->setFirstName(QStringLiteral("Bea"));
            for (int i = 0; i < 2; ++i)
                p.getSymbol(i)->setLastName(QStringLiteral("Wren"));
            c.fill(p);
        };
        const QString number = QStringLiteral("Q-H%1").arg(++n);
        answerForm({"", nullptr, true, false}, number);
        script({typed("02/03/2021"), typed("Hostile")});
        ui().answerMessage(mrOk);
        TPedigree pedigree;
        ASSERT_EQ(load(pedigree), 0);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("New pedigree"));
        EXPECT_EQ(ui().messages[0].instruction, c.says);
        EXPECT_EQ(ui().messages[0].content, c.content);
        EXPECT_EQ(stored(number).individuals, 2);

        TPedigree reloaded;
        ASSERT_EQ(readBack(pedigree, reloaded), 0);
        EXPECT_EQ(fields(reloaded), fields(pedigree));
        ASSERT_EQ(reloaded.numSymbols(), 2);
        EXPECT_LE(reloaded.getSymbol(0)->FirstName().size(), width);
        // Nobody stays his own ancestor.
        for (int i = 0; i < 2; ++i) {
            EXPECT_NE(reloaded.getSymbol(i)->MumID(), i);
            EXPECT_NE(reloaded.getSymbol(i)->DadID(), i);
        }
        EXPECT_FALSE(reloaded.getSymbol(0)->MumID() == 1 && reloaded.getSymbol(1)->MumID() == 0);
    }
}
