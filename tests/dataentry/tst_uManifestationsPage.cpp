/*
 * Exercises the diagnoses page without the form around it and checks what its grid, its lists, the
 * user's settings and the shared key of diseases hold after each action. The fixture makes a
 * temporary folder the user's common data, catches the list names stored for the user through a
 * hook and answers dialogs from queues filled beforehand. Showing the page loads the grid from the
 * individual and the lists from files, key and settings, so a test prepares those first. User
 * details, key and presenter are global, which is why set-up and tear-down both reset them.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "admin/uDiseaseListFile.h"
#include "admin/uUserDetails.h"
#include "database/uExtDiseaseList.h"
#include "dataentry/forms/uManifestationsPage.h"
#include "foundation/uAttributes.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uSymbols.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

// The page "Manifestations" on its own: a user with a common data folder of disease lists, an
// external list held in memory, a key of diseases and a details dialog that answers from a
// script.

namespace {

/** The diagnosis details dialog as the user answers it: filled in on OK only. */
class TScriptedDetails final : public IModelForms
{
public:
    int showIndividualDataForm(TSymbol &, int, bool) override { return mrCancel; }
    // Takes the next queued answer, or OK once the queue is empty, and lets the fill function
    // change the caller's statuses in place. With answers {mrCancel, mrOk} the first call leaves
    // the statuses alone, the second fills them, and a third would again count as OK.
    int showDiagnosisDetailsForm(const QString &name, TManifestationStatuses &statuses) override
    {
        shown << name;
        const int answer = answers.empty() ? mrOk : answers.front();
        // The answer was copied above, so the entry can go. Popping an empty deque is undefined,
        // hence the second check.
        if (!answers.empty())
            answers.pop_front();
        // An empty std::function throws when called, so a test that sets no fill gets an OK with
        // unchanged statuses.
        if (answer == mrOk && fill)
            fill(statuses);
        return answer;
    }

    // The names in the order of the calls, cancelled ones included, so the size tells how many
    // dialogs were opened.
    QStringList shown;
    std::deque<int> answers;
    std::function<void(TManifestationStatuses &)> fill;
};

// Members are built in the order of their declaration and destroyed in reverse. The page comes
// last because it uses the details dialog, the settings, the hooks and the lists declared before
// it.
class ManifestationsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        scriptedPresenter().reset();
        resetManifestationState();
        // The copy has to be taken before Create changes the global user details, since TearDown
        // puts it back for the tests that follow.
        fFormerUser = UserDetails();
        // Keeps the name that would be stored on the user's row, so tests can tell a list that was
        // only loaded from one that was also stored.
        fHooks.writeDiseaseList = [this](const QString &, const QString &name) {
            fStoredLists << name;
        };
        // A library on a shared drive keeps the common data beside itself.
        UserDetails().Create(fFolder.path(), true, QString());
        // The list is still empty here. Until offerExternalList fills it and writes the
        // description file, the page has no external list to offer.
        fPage.setExtDiseaseList(&fExtList);
    }
    void TearDown() override
    {
        UserDetails() = fFormerUser;
        resetManifestationState();
        scriptedPresenter().reset();
    }

    // Finds a widget by its object name, which spares the page any access functions for tests.
    // EXPECT is used because a fatal ASSERT returns without a value and cannot stand in a function
    // that returns a pointer.
    template <typename W> W *child(const char *name)
    {
        W *found = fPage.findChild<W *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTableWidget &grid() { return *child<QTableWidget>("ManifestationGrid"); }
    QTreeWidget &tree() { return *child<QTreeWidget>("DiseaseTree"); }
    QListWidget &searchList() { return *child<QListWidget>("SearchList"); }
    QListWidget &familyList() { return *child<QListWidget>("FamilyList"); }
    QLineEdit &searchEdit() { return *child<QLineEdit>("SearchEdit"); }
    // isVisibleTo asks whether the widget would appear if the page did. isVisible would be false
    // for each widget while the page itself is not on screen.
    bool shown(const char *name) { return child<QWidget>(name)->isVisibleTo(&fPage); }
    /** What each mode shows: the tree with its button and note, or the list in their place. */
    void expectMode(bool external)
    {
        EXPECT_EQ(fPage.usingExtDiseaseList(), external);
        EXPECT_EQ(shown("DiseaseTree"), !external);
        EXPECT_EQ(shown("OtherListBtn"), !external);
        EXPECT_EQ(shown("TreeModeNote"), !external);
        EXPECT_EQ(shown("SearchList"), external);
    }

    // Writes a disease list into the common data folder, where the page looks for it. The tabs at
    // the start of a line give the depth of its node in the tree.
    void writeList(const QString &name, const QStringList &lines)
    {
        TDiseaseList list = TDiseaseList::fromLines(lines);
        ASSERT_TRUE(list.write(fFolder.filePath(name)));
    }
    // Makes the list the user's own by way of the log-on data. The file need not exist, which the
    // tests for missing and unreadable lists rely on.
    void logOnWithList(const QString &list)
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        row.diseaseList = list;
        UserDetails().fillFromLogOn(row);
    }
    /** The user has an external disease list: its description file lies beside the library. */
    void offerExternalList()
    {
        // An empty file is enough, as only its presence counts here. The entries come from
        // setData, and the page needs both before it offers the external list.
        QFile description(fFolder.filePath(QStringLiteral("extDiseaseList.xml")));
        ASSERT_TRUE(description.open(QIODevice::WriteOnly));
        // The rows cover a name with an ICD10 code, a name with an OMIM code, a code without a
        // name, and two names without codes. The nameless row is not listed, so five rows give
        // four entries.
        fExtList.setData({QStringLiteral("Name"), QStringLiteral("ICD10"), QStringLiteral("OMIM")},
                         {{QStringLiteral("Breast cancer"), QStringLiteral("C50"), QVariant()},
                          {QStringLiteral("Abcd syndrome"), QVariant(), QStringLiteral("601")},
                          {QVariant(), QStringLiteral("X99"), QVariant()},
                          {QStringLiteral("Tabcock anomaly"), QVariant(), QVariant()},
                          {QStringLiteral("Abetalipoproteinaemia"), QVariant(), QVariant()}});
    }
    // Reads the items in row order, hidden ones too. An expected list therefore proves that
    // filtered entries were taken out of the widget and not merely hidden.
    static QStringList texts(const QListWidget &list)
    {
        QStringList all;
        for (int i = 0; i < list.count(); ++i)
            all << list.item(i)->text();
        return all;
    }
    // Column 0 holds the name of the disease and column 1 its details in words, so this is the
    // grid's list of diagnoses from top to bottom.
    QStringList rowNames()
    {
        QStringList names;
        for (int row = 0; row < grid().rowCount(); ++row)
            names << grid().item(row, 0)->text();
        return names;
    }
    void show() { fPage.showIndividual(fSymbol, nullptr); }

    QTemporaryDir fFolder;
    TUserDetails fFormerUser;
    // Has to be declared before fHooksInPlace, which is built from it. SetUp fills in the function
    // later.
    TUserTableHooks fHooks;
    TScopedInstance<TUserTableHooks> fHooksInPlace{fHooks};
    /** The lists stored on the user's row. */
    QStringList fStoredLists;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    // Records the calls that would store data, by name. Tests count them to tell what is saved at
    // once from what waits for OK.
    TRecordingWriter fWriter;
    TExtDiseaseList fExtList;
    TScriptedDetails fDetails;
    // The individual shown on the page. It starts without diagnoses; tests that need some add them
    // before calling show().
    TSymbol fSymbol;
    TManifestationsPage fPage{fDetails};
};

} // namespace

TEST(ManifestationsPageText, aTextSplitsIntoItsNameAndCodes)
{
    // The name ends where the codes begin and loses one blank at most: two blanks before the
    // bracket leave "Two " with one. Several groups of codes stay together in one text, and a text
    // of codes alone gives an empty name.
    struct
    {
        const char *text;
        const char *name;
        const char *codes;
    } const cases[] = {
        {"Breast cancer [C50|ICD10]", "Breast cancer", "[C50|ICD10]"},
        {"Foo[C50|ICD10]", "Foo", "[C50|ICD10]"},
        {"Two  [C50|ICD10]", "Two ", "[C50|ICD10]"},
        {"Lynch syndrome [C18|ICD10] [120435|OMIM]", "Lynch syndrome", "[C18|ICD10] [120435|OMIM]"},
        {"No codes at all", "No codes at all", ""},
        {"[C50|ICD10]", "", "[C50|ICD10]"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const TManifestationsPage::TDiseaseText split =
            TManifestationsPage::splitDiseaseText(QString::fromUtf8(c.text));
        EXPECT_EQ(split.name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(split.codes, QString::fromUtf8(c.codes)) << c.text;
    }
}

TEST(ManifestationsPageText, aNewDiseasesColourHasChannelsUpTo254)
{
    // A fixed seed makes each run draw the same colours, so a failure can be repeated.
    QRandomGenerator generator(19);
    int highest = 0;
    for (int i = 0; i < 3000; ++i) {
        const TColor colour = TManifestationsPage::randomDiseaseColour(generator);
        ASSERT_GE(colour, 0);
        // The three channels are the three lowest bytes. The colour 65280, for example, is
        // 0x00FF00 and splits into 0, 255 and 0, which the limit of 254 would reject.
        for (const int channel : {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF}) {
            ASSERT_LE(channel, 254);
            highest = std::max(highest, channel);
        }
        ASSERT_LT(colour, 1 << 24);
    }
    // The loop looks at 9000 channels. If the values 0 to 254 are equally likely, each turns up
    // about 35 times, so this shows that the upper limit is really reached and not just respected.
    EXPECT_EQ(highest, 254);
}

// ---- The two modes ----

TEST_F(ManifestationsPage, treeModeShowsTheUsersListAndASearchFindsDeepNodesInAnyCase)
{
    // The last line has three tabs below a parent with one, so it skips a level. The list must
    // load all the same and the search must reach that node.
    writeList(QStringLiteral("Mine.dsl"),
              {QStringLiteral("Cancer"),
               QStringLiteral("\tBreast cancer"),
               QStringLiteral("\t\tMale breast cancer"),
               QStringLiteral("Syndromes"),
               QStringLiteral("\tTumour syndromes"),
               QStringLiteral("\t\t\tLi-Fraumeni Syndrome")});
    logOnWithList(QStringLiteral("Mine.dsl"));
    show();
    expectMode(false);
    EXPECT_EQ(child<QLabel>("TreeModeNote")->text(),
              QStringLiteral("Use the buttons to load an alternative file of manifestations or "
                             "a list from an external DB"));
    EXPECT_FALSE(shown("ExtListBtn")); // no external list
    EXPECT_EQ(fPage.listFileName(), fFolder.filePath(QStringLiteral("Mine.dsl")));
    // Only the two lines without a tab become top-level nodes; the other four hang below them.
    EXPECT_EQ(tree().topLevelItemCount(), 2);

    searchEdit().setText(QStringLiteral("FRAUMENI"));
    EXPECT_TRUE(shown("SearchList"));
    EXPECT_EQ(texts(searchList()), QStringList{QStringLiteral("Li-Fraumeni Syndrome")});
    // The results lie exactly over the tree, so to the user the list takes the tree's place while
    // a search is typed.
    EXPECT_EQ(searchList().geometry(), tree().geometry());
    searchEdit().setText(QStringLiteral("cancer"));
    // Matches come in the order of the file, a parent before its children, whatever their depth.
    EXPECT_EQ(texts(searchList()),
              QStringList({QStringLiteral("Cancer"),
                           QStringLiteral("Breast cancer"),
                           QStringLiteral("Male breast cancer")}));
    searchEdit().clear();
    // An empty search brings the tree back and empties the list as well, since external mode uses
    // the same widget for its own entries.
    EXPECT_FALSE(shown("SearchList"));
    EXPECT_EQ(searchList().count(), 0);
}

TEST_F(ManifestationsPage, treeModeFallsBackToTheCommonListWhichBecomesTheUsers)
{
    // The cases run one after the other on the same page: the user's own file exists, only the
    // common file exists, or neither does.
    struct
    {
        const char *name;
        bool usersList;
        bool fallback;
        const char *shownFile; // nullptr: the tree keeps what it had
    } const cases[] = {
        {"users_list", true, true, "Mine.dsl"},
        {"fallback_list", false, true, "RidozaRovoVudu.dsl"},
        {"neither", false, false, nullptr},
    };
    for (const auto &c : cases) {
        // The folder is shared by the cases. Without this, the user's file from the first case
        // would still be found in the second and the fallback never tried.
        QDir(fFolder.path()).remove(QStringLiteral("Mine.dsl"));
        QDir(fFolder.path()).remove(QStringLiteral("RidozaRovoVudu.dsl"));
        if (c.usersList)
            writeList(QStringLiteral("Mine.dsl"), {QStringLiteral("Mine")});
        if (c.fallback)
            writeList(QStringLiteral("RidozaRovoVudu.dsl"), {QStringLiteral("Fallback")});
        // The marker node shows whether loading replaced the tree. It is gone after a successful
        // load and still there if nothing was loaded.
        tree().clear();
        tree().addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Before")}));
        // Needed in each round, because the fallback in the second case changes the user's list to
        // the common one.
        logOnWithList(QStringLiteral("Mine.dsl"));
        show();
        ASSERT_EQ(tree().topLevelItemCount(), 1) << c.name;
        const QString first = tree().topLevelItem(0)->text(0);
        if (!c.shownFile) {
            EXPECT_EQ(first, QStringLiteral("Before")) << c.name;
            continue;
        }
        EXPECT_EQ(fPage.listFileName(), fFolder.filePath(QString::fromUtf8(c.shownFile))) << c.name;
        EXPECT_EQ(first, c.usersList ? QStringLiteral("Mine") : QStringLiteral("Fallback"))
            << c.name;
        EXPECT_EQ(UserDetails().diseaseList(), QString::fromUtf8(c.shownFile)) << c.name;
    }
    // Only the second case stores a name. In the first the user already has the list that was
    // loaded, and in the third there is no list to take over.
    EXPECT_EQ(fStoredLists, QStringList{QStringLiteral("RidozaRovoVudu.dsl")});
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(ManifestationsPage, anUnreadableListIsReportedAndTheTreeKeepsWhatItHad)
{
    // A folder by the list's name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(fFolder.path()).mkdir(QStringLiteral("Mine.dsl")));
    logOnWithList(QStringLiteral("Mine.dsl"));
    tree().addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Before")}));
    // The answer is queued before show(), because the message comes up while the page is loading.
    scriptedPresenter().answerMessage(mrOk);
    show();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages[0];
    EXPECT_EQ(message.title, QStringLiteral("Individual data form"));
    EXPECT_EQ(message.instruction, QStringLiteral("Loading individual data"));
    EXPECT_EQ(message.content,
              QStringLiteral("Unable to open the diagnosis file. \n")
                  + fFolder.filePath(QStringLiteral("Mine.dsl"))
                  + QStringLiteral("\nThis is often due to a restart of Lineacor.\nTry "
                                   "restarting after a short pause. Sorry."));
    EXPECT_EQ(message.icon, int(tiError));
    // A failed load must not clear the tree first, or the user would be left with nothing to
    // choose from.
    EXPECT_EQ(tree().topLevelItem(0)->text(0), QStringLiteral("Before"));
}

TEST_F(ManifestationsPage, externalModeListsNamesWithCodesAndFiltersFromThreeCharacters)
{
    offerExternalList();
    // Set before show(), since the page picks its mode from this setting when it is shown.
    fSettings.setUseExtDiseaseList(true);
    show();
    expectMode(true);
    EXPECT_TRUE(shown("ExtListBtn"));
    EXPECT_EQ(child<QPushButton>("ExtListBtn")->text(), QStringLiteral("Load tree list"));
    // Each code follows the name as a bracketed pair of code and system. A missing code leaves no
    // empty brackets, and the row without a name is absent.
    const QStringList all = {QStringLiteral("Breast cancer [C50|ICD10]"),
                             QStringLiteral("Abcd syndrome [601|OMIM]"),
                             QStringLiteral("Tabcock anomaly"),
                             QStringLiteral("Abetalipoproteinaemia")};
    EXPECT_EQ(texts(searchList()), all);

    const QStringList abc = {QStringLiteral("Abcd syndrome [601|OMIM]"),
                             QStringLiteral("Tabcock anomaly")};
    // The order of the steps matters. One or two characters leave the list as it is: "a" keeps all
    // entries, while "ab" after "abc" keeps the two found before. An empty text brings all of them
    // back. "Tabcock" shows that the match may lie inside the name.
    struct
    {
        const char *typed;
        QStringList listed;
    } const steps[] = {{"a", all}, {"abc", abc}, {"ab", abc}, {"ABC", abc}, {"", all}};
    for (const auto &step : steps) {
        searchEdit().setText(QString::fromUtf8(step.typed));
        EXPECT_EQ(texts(searchList()), step.listed) << step.typed;
        // The list object does not belong to the page, so the filter must be lifted again after
        // each search and not stay on for its other users.
        EXPECT_FALSE(fExtList.isFiltered()) << step.typed;
    }

    // The button switches to the tree and back.
    child<QPushButton>("ExtListBtn")->click();
    expectMode(false);
    EXPECT_EQ(child<QPushButton>("ExtListBtn")->text(),
              QStringLiteral("Load external disease list"));
    child<QPushButton>("ExtListBtn")->click();
    expectMode(true);
    // The entries are listed afresh on the way back, with no trace of the tree in between.
    EXPECT_EQ(texts(searchList()), all);
}

TEST_F(ManifestationsPage, externalModeWithoutAnExternalListIsTreeMode)
{
    // The setting alone is not enough. Without a description file and entries the page falls back
    // to the tree and hides the button that would switch modes.
    fSettings.setUseExtDiseaseList(true);
    writeList(QStringLiteral("RidozaRovoVudu.dsl"), {QStringLiteral("Fallback")});
    show();
    expectMode(false);
    EXPECT_FALSE(shown("ExtListBtn"));
    EXPECT_EQ(tree().topLevelItemCount(), 1);

    // A description file beside the library whose list was never read is no list either.
    QFile description(fFolder.filePath(QStringLiteral("extDiseaseList.xml")));
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    description.close();
    show();
    expectMode(false);
    EXPECT_FALSE(shown("ExtListBtn"));
}

TEST_F(ManifestationsPage, aTreeSearchLeftInTheListIsNotTakenForTheExternalList)
{
    offerExternalList();
    writeList(QStringLiteral("RidozaRovoVudu.dsl"), {QStringLiteral("Fallback")});
    show();
    // The result of this search goes into the same widget that external mode uses, and leaves one
    // entry there.
    searchEdit().setText(QStringLiteral("fall"));
    ASSERT_EQ(texts(searchList()), QStringList{QStringLiteral("Fallback")});
    child<QPushButton>("ExtListBtn")->click();
    // Four is the number of named external entries. A count of one would mean that the page took
    // the leftover search result for a list already loaded.
    EXPECT_EQ(searchList().count(), 4);
    EXPECT_EQ(searchEdit().text(), QString());
}

// ---- Choosing ----

TEST_F(ManifestationsPage, choosingATextAddsARowTheDiseaseAndOpensTheDetails)
{
    show();
    // Stands for a user who enters an age of 41 for the first diagnosis. It stays set for the rest
    // of the test, so an age of 0 further down can only come from Cancel.
    fDetails.fill = [](TManifestationStatuses &s) { s.setAgeDiagnosed(1, 41); };
    ASSERT_TRUE(fPage.addManifestationText(QStringLiteral("Breast cancer [C50|ICD10]")));
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("Breast cancer")});
    EXPECT_EQ(fDetails.shown, QStringList{QStringLiteral("Breast cancer")});
    EXPECT_EQ(fPage.rowStatus(0)->getAgeDiagnosed(1), 41);
    // The cell must say the same as the status object behind the row; the two are kept apart and
    // have to be updated together.
    EXPECT_EQ(grid().item(0, 1)->text(), fPage.rowStatus(0)->statusInWords());
    EXPECT_EQ(grid().currentRow(), 0);
    EXPECT_EQ(grid().currentColumn(), 1);

    // In the key at once, with its codes and a colour of its own.
    TManifestations &key = Manifestations();
    ASSERT_EQ(key.numManifestations(), 1);
    EXPECT_EQ(key.getManifestation(0)->description(), QStringLiteral("Breast cancer"));
    EXPECT_EQ(key.getManifestation(0)->ICD10Code(), QStringLiteral("C50"));
    // The disease is saved when it is chosen, as apply() has not been called. The individual's
    // diagnosis itself waits for OK.
    EXPECT_EQ(fWriter.count(QStringLiteral("savePedigreeManifestation")), 1);

    // The same name again: nothing, not even the dialog.
    EXPECT_FALSE(fPage.addManifestationText(QStringLiteral("Breast cancer")));
    EXPECT_FALSE(fPage.addManifestationText(QStringLiteral("Breast cancer [C50|ICD10]")));
    // Codes alone leave an empty name after splitting, and a row without a name is refused.
    EXPECT_FALSE(fPage.addManifestationText(QStringLiteral("[C50|ICD10]")));
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(fDetails.shown.size(), 1);

    // A disease the family already has keeps its entry; the details' Cancel leaves them empty.
    fDetails.answers = {mrCancel};
    QString ovarian = QStringLiteral("Ovarian cancer");
    // Puts the disease into the key with a known colour before it is chosen. A new entry would get
    // a random colour, so finding 65280 again proves that the existing one was used.
    key.findByName(ovarian, 65280, 0, true, -1, QString());
    ASSERT_TRUE(fPage.addManifestationText(QStringLiteral("Ovarian cancer")));
    EXPECT_EQ(key.numManifestations(), 2);
    EXPECT_EQ(key.getManifestation(1)->colour(), 65280);
    // Cancel refuses the details, not the disease: the row stays and its statuses keep their
    // initial values.
    EXPECT_EQ(fPage.rowStatus(1)->getAgeDiagnosed(1), 0);
    EXPECT_EQ(grid().item(1, 1)->text(), TManifestationStatuses().statusInWords());
}

TEST_F(ManifestationsPage, eachWayOfChoosingAddsWhatItsSourceHasSelected)
{
    writeList(QStringLiteral("RidozaRovoVudu.dsl"),
              {QStringLiteral("Cancer"),
               QStringLiteral("\tBreast cancer"),
               QStringLiteral("\tOvarian cancer"),
               QStringLiteral("\tMelanoma")});
    offerExternalList();
    QString existing = QStringLiteral("Haemophilia");
    // Has to be in the key before show(), because the family list is filled from it then.
    Manifestations().findByName(existing, 255, 0, true, -1, QString());
    show();
    ASSERT_EQ(texts(familyList()), QStringList{QStringLiteral("Haemophilia")});
    QTreeWidgetItem *cancer = tree().topLevelItem(0);

    // The arrow in tree mode: each selected node, one dialog each.
    for (int i = 0; i < 3; ++i)
        cancer->child(i)->setSelected(true);
    child<QPushButton>("AddManifestationBtn")->click();
    EXPECT_EQ(rowNames(),
              QStringList({QStringLiteral("Breast cancer"),
                           QStringLiteral("Ovarian cancer"),
                           QStringLiteral("Melanoma")}));
    EXPECT_EQ(fDetails.shown, rowNames());
    // Then to the row above the last one added.
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(grid().currentColumn(), 1);

    // The family list by double-click or F10: its selected entry.
    familyList().setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    fPage.chooseFrom(&familyList());
    EXPECT_EQ(rowNames().last(), QStringLiteral("Haemophilia"));
    EXPECT_EQ(grid().currentRow(), 2);

    // A search over the tree: the arrow takes what the user sees selected.
    searchEdit().setText(QStringLiteral("canc"));
    // Leaves the search list as the only place with a selection, so that the new row can only come
    // from there.
    tree().clearSelection();
    searchList().setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    child<QPushButton>("AddManifestationBtn")->click();
    EXPECT_EQ(rowNames().last(), QStringLiteral("Cancer"));
    // Choosing a result ends the search: the text is emptied and the tree comes back.
    EXPECT_FALSE(shown("SearchList"));
    EXPECT_EQ(searchEdit().text(), QString());

    // The external list: an entry with its codes.
    child<QPushButton>("ExtListBtn")->click();
    searchList().setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    child<QPushButton>("AddManifestationBtn")->click();
    EXPECT_EQ(rowNames().last(), QStringLiteral("Abcd syndrome"));
    QString name = QStringLiteral("Abcd syndrome");
    // With false the call only looks the name up, and an unknown name gives a negative position. A
    // position of 0 or more thus shows that choosing the entry put it into the key.
    const int position = Manifestations().findByName(name, 0, 0, false, -1, QString());
    ASSERT_GE(position, 0);
    EXPECT_EQ(Manifestations().getManifestation(position)->McKusickCode(), QStringLiteral("601"));
    // Here the list is the source itself and not a search result, so it stays after choosing.
    EXPECT_TRUE(shown("SearchList"));

    // Drops come from the three lists only.
    const int rows = grid().rowCount();
    // An entry is selected before the refused drops. A page that ignored where a drop came from
    // would add it and the row count would change.
    searchList().setCurrentRow(3, QItemSelectionModel::ClearAndSelect);
    fPage.dropFrom(&grid());
    fPage.dropFrom(&searchEdit());
    QMimeData data;
    // An event built by hand has no source widget, just like a drag from another program.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid().viewport(), &drop); // from outside the program
    EXPECT_EQ(grid().rowCount(), rows);
    fPage.dropFrom(&searchList());
    EXPECT_EQ(rowNames().last(), QStringLiteral("Abetalipoproteinaemia"));
}

TEST_F(ManifestationsPage, removingTheFirstOfThreeRowsMovesTheOthersUpWithTheirDetails)
{
    show();
    // Raised before each use, so the rows get the ages 41, 42 and 43. Distinct details show
    // whether a row's status moved together with its name.
    int age = 40;
    fDetails.fill = [&age](TManifestationStatuses &s) {
        s.setAgeDiagnosed(1, ++age);
        s.setConfirmationStatus(1, 2);
        s.setComment(QString::number(age));
    };
    for (const char *name : {"First", "Second", "Third"})
        ASSERT_TRUE(fPage.addManifestationText(QString::fromUtf8(name)));
    const QString second = grid().item(1, 1)->text();
    const QString third = grid().item(2, 1)->text();
    grid().setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect);
    child<QPushButton>("RemoveManifestationBtn")->click();
    EXPECT_EQ(rowNames(), QStringList({QStringLiteral("Second"), QStringLiteral("Third")}));
    EXPECT_EQ(fPage.rowCount(), 2);
    EXPECT_EQ(grid().item(0, 1)->text(), second);
    EXPECT_EQ(grid().item(1, 1)->text(), third);
    // The second row's age of 42 is now in row 0. Had only the cell texts moved, the status would
    // still be 41.
    EXPECT_EQ(fPage.rowStatus(0)->getAgeDiagnosed(1), 42);
    EXPECT_EQ(fPage.rowStatus(1)->getAgeDiagnosed(1), 43);
    EXPECT_EQ(fPage.rowStatus(1)->Comment(), QStringLiteral("43"));
    // Asking for a row past the end gives null, so a removed row leaves no stale status behind.
    EXPECT_EQ(fPage.rowStatus(2), nullptr);
    // Nothing is written before OK.
    EXPECT_EQ(fWriter.count(QStringLiteral("deleteIndManifestation")), 0);
}

TEST_F(ManifestationsPage, theDetailsOfARowChangeOnlyWithOK)
{
    auto statuses = std::make_unique<TManifestationStatuses>();
    statuses->setAgeDiagnosed(1, 30);
    QString name = QStringLiteral("Melanoma");
    const int position = Manifestations().findByName(name, 255, 0, true, -1, QString());
    int index = -1;
    bool changed = false;
    // The individual has this diagnosis before the page is shown, so the row comes from stored
    // details and not from choosing a disease.
    fSymbol.addManifestation(position, *statuses, index, changed, -1, -1);
    show();
    ASSERT_EQ(rowNames(), QStringList{QStringLiteral("Melanoma")});
    const QString before = grid().item(0, 1)->text();
    EXPECT_EQ(before, statuses->statusInWords());

    fDetails.fill = [](TManifestationStatuses &s) { s.setAgeDiagnosed(1, 35); };
    fDetails.answers = {mrCancel, mrOk};
    // The signal is emitted directly, which needs no mouse position or visible cell. The first
    // queued answer is Cancel, so the text must stay the same.
    Q_EMIT grid().cellClicked(0, 1);
    EXPECT_EQ(grid().item(0, 1)->text(), before);
    Q_EMIT grid().cellClicked(0, 0); // the name column opens nothing
    EXPECT_EQ(fDetails.shown.size(), 1);
    Q_EMIT grid().cellClicked(0, 1);
    EXPECT_EQ(fDetails.shown, QStringList({name, name}));
    EXPECT_EQ(fPage.rowStatus(0)->getAgeDiagnosed(1), 35);
    // Makes sure the text really changed; the next check alone would also pass if neither status
    // nor text had.
    EXPECT_NE(grid().item(0, 1)->text(), before);
    EXPECT_EQ(grid().item(0, 1)->text(), fPage.rowStatus(0)->statusInWords());
    // The row holds a copy: the individual's own details wait for OK.
    EXPECT_EQ(fSymbol.getManifestation(0)->ManifestationStatus().getAgeDiagnosed(1), 30);
}

TEST_F(ManifestationsPage, anotherListIsChosenLoadedOrReportedMissing)
{
    writeList(QStringLiteral("Other.dsl"), {QStringLiteral("Other")});
    // Neither this file nor the common list exists, so the page starts with an empty tree and
    // stores no name.
    logOnWithList(QStringLiteral("Mine.dsl"));
    show();
    // Queues an answer for the selection dialog that types the name and accepts. The text is
    // captured by value because the function runs later, when the button opens the dialog.
    const auto choose = [](const QString &typed) {
        scriptedPresenter().answerModal([typed](QDialog &dialog) {
            dialog.findChild<QComboBox *>(QStringLiteral("DiseaseListCB"))->setCurrentText(typed);
            return int(QDialog::Accepted);
        });
    };

    choose(QStringLiteral("Other.dsl"));
    child<QPushButton>("OtherListBtn")->click();
    EXPECT_EQ(UserDetails().diseaseList(), QStringLiteral("Other.dsl"));
    EXPECT_EQ(fStoredLists, QStringList{QStringLiteral("Other.dsl")});
    EXPECT_EQ(fPage.listFileName(), fFolder.filePath(QStringLiteral("Other.dsl")));
    ASSERT_EQ(tree().topLevelItemCount(), 1);
    EXPECT_EQ(tree().topLevelItem(0)->text(0), QStringLiteral("Other"));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    choose(QStringLiteral("Missing.dsl"));
    scriptedPresenter().answerMessage(mrOk);
    child<QPushButton>("OtherListBtn")->click();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &missing = scriptedPresenter().messages[0];
    EXPECT_EQ(missing.title, QStringLiteral("Load disease list"));
    EXPECT_EQ(missing.instruction,
              QDir(fFolder.path()).absolutePath() + QStringLiteral("/Missing.dslis not available"));
    EXPECT_EQ(missing.content, QStringLiteral("Please add it to folder"));
    EXPECT_EQ(missing.icon, int(tiInformation));
    // A plain name becomes the user's list even though its file is missing, while the tree keeps
    // the list loaded last.
    EXPECT_EQ(UserDetails().diseaseList(), QStringLiteral("Missing.dsl"));
    EXPECT_EQ(tree().topLevelItem(0)->text(0), QStringLiteral("Other"));

    // A name reaching out of the folder never becomes the user's list.
    choose(QStringLiteral("../Other.dsl"));
    scriptedPresenter().answerMessage(mrOk);
    child<QPushButton>("OtherListBtn")->click();
    // Messages add up over the test, so the new one is at index 1.
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_TRUE(
        scriptedPresenter().messages[1].instruction.contains(QStringLiteral("../Other.dsl")));
    EXPECT_EQ(UserDetails().diseaseList(), QStringLiteral("Missing.dsl"));
    // No answer is left in the queue, so each dialog and message expected above did come up.
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}

TEST_F(ManifestationsPage, showingThePageFocusesAListAndEmptiesTheSearch)
{
    offerExternalList();
    fSettings.setUseExtDiseaseList(true);
    show();
    searchEdit().setText(QStringLiteral("abc"));
    // Sets a filter behind the page's back that matches no entry. Without lifting it, pageShown()
    // would list nothing instead of the four entries.
    fExtList.setFilter(QStringLiteral("zzz"));
    fPage.pageShown();
    EXPECT_EQ(searchEdit().text(), QString());
    EXPECT_FALSE(fExtList.isFiltered());
    EXPECT_EQ(searchList().count(), 4);
}

TEST_F(ManifestationsPage, aReaderCanLookButNotChoose)
{
    writeList(QStringLiteral("RidozaRovoVudu.dsl"), {QStringLiteral("Cancer")});
    QString name = QStringLiteral("Melanoma");
    const int position = Manifestations().findByName(name, 255, 0, true, -1, QString());
    int index = -1;
    bool changed = false;
    fSymbol.addManifestation(position, TManifestationStatuses(), index, changed, -1, -1);
    // Adding the disease to the key above may have been recorded as a save. It is forgotten here
    // so that the check after apply() covers the page alone.
    fWriter.clear();
    fPage.setReadOnly(true);
    show();
    for (const char *button : {"AddManifestationBtn", "RemoveManifestationBtn", "OtherListBtn"})
        EXPECT_FALSE(child<QPushButton>(button)->isEnabled()) << button;
    EXPECT_EQ(grid().editTriggers(), QAbstractItemView::NoEditTriggers);
    tree().topLevelItem(0)->setSelected(true);
    // The methods are called directly because a disabled button ignores clicks. Keys,
    // double-clicks and drops do not go through the buttons, so each method has to refuse a reader
    // by itself.
    fPage.addSelected();
    fPage.chooseFrom(&tree());
    fPage.dropFrom(&tree());
    EXPECT_FALSE(fPage.addManifestationText(QStringLiteral("Other")));
    grid().setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect);
    fPage.removeSelected();
    Q_EMIT grid().cellClicked(0, 1);
    fPage.chooseOtherList();
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("Melanoma")});
    EXPECT_TRUE(fDetails.shown.isEmpty());
    // Choosing another list must stop before its dialog opens; no answer is queued for one.
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    fPage.apply();
    EXPECT_TRUE(fWriter.calls().empty());
    EXPECT_EQ(Manifestations().numManifestations(), 1);
}

TEST_F(ManifestationsPage, okKeepsADiagnosisWhoseDiseaseTheKeyDoesNotKnow)
{
    int index = -1;
    bool changed = false;
    // The key is empty, so position 5 leads to no disease and the row can only show an empty name.
    fSymbol.addManifestation(5, TManifestationStatuses(), index, changed, -1, -1);
    show();
    ASSERT_EQ(rowNames(), QStringList{QString()});
    fPage.apply();
    // The empty name must be read neither as a removed row nor as a new disease: the diagnosis
    // stays and the key stays empty.
    EXPECT_EQ(fSymbol.numManifestations(), 1);
    EXPECT_EQ(Manifestations().numManifestations(), 0);
}
