/*
 * Calls the library's exported routines as a host program would and checks what comes back: return
 * values, the reply written over the host's buffer, stored rows, and the dialogs and messages
 * raised on the way. The fixture supplies a fresh library, a fixed command line and replaceable
 * source makers, while a scripted presenter plays the person at the screen. Answers must therefore
 * be queued before the call that raises the dialog, and source makers and arguments must be set
 * before openDll reads them. Tests usually open with a launcher buffer, log a user on, queue
 * answers, call an export and then look at the presenter's records or query the database. The
 * database outlives a single test, so family numbers are built from the clock or rows are replaced
 * on insert.
 */
#include "TLibraryFixture.h"
#include "TOpenRouteSwitch.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uAdministrationTools.h"
#include "admin/forms/uEditPedsForm.h"
#include "admin/forms/uMessageMemoForm.h"
#include "admin/forms/uUserAdministrationForm.h"
#include "admin/forms/uUserDetailsForms.h"
#include "admin/uDiseaseListFile.h"
#include "admin/uSymFields.h"
#include "admin/uUserDetails.h"
#include "database/forms/uCheckInOutForm.h"
#include "database/uDBConnections.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeCopy.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uQZAddons.h"
#include "database/uUserDatabase.h"
#include "dataentry/forms/uAdvancedSearchForm.h"
#include "dataentry/forms/uFindPedigreeForm.h"
#include "foundation/forms/uFormPlacement.h"
#include "foundation/forms/uProgressForm.h"
#include "foundation/forms/uWidgetPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uPedigreeSources.h"
#include "model/uAnnotations.h"
#include "model/uCsvExport.h"
#include "model/uDebugDump.h"
#include "model/uGedcomHooks.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uPartnershipEditor.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uPedigreeXMLExport.h"
#include "model/uSymbols.h"
#include "sources/forms/uTemplateForm.h"
#include "sources/uFHXMLConversions.h"
#include "sources/uFamilyQuestionnaire.h"
#include "sources/uVAZERA.h"
#include "window/forms/uCsvOutputForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uStirpexExports.h"
#include "window/uLauncherProtocol.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMetaType>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/** A source that only takes its place in the list. */
class TStandInSource : public TPedigreeSources
{
public:
    // Hands the owner to the base and overrides nothing, so the base's own answers stand. The
    // throwing and watching sources further down inherit this constructor and override just the
    // two methods that showFamily reaches.
    explicit TStandInSource(QObject *owner)
        : TPedigreeSources(owner)
    {}
};

// Builds a path of 20 characters followed by 508 blanks, 528 in all. openDll writes its reply over
// the front of this storage, so callers keep a copy of it from before the call when they want to
// prove which bytes changed.
std::string launcherBuffer()
{
    return "/opt/lineacor/Famyra" + std::string(508, ' ');
}

// Fixture that gives a test a new library with no user logged on. The members are put in place
// before openDll runs, because opening is when the source makers and the command line are read; a
// test that changes either one has to do so before calling open().
class LibraryExports : public ::testing::Test
{
protected:
    // Leaves the library made but not opened: tests call open() themselves, and some check what
    // the exports do without it.
    void SetUp() override
    {
        fLibrary.emplace();
        // The printer probe is replaced by one that answers false, so results do not depend on the
        // printers of the machine that runs the tests.
        fNoPrinter.emplace([] { return false; });
        // A default row is not valid, so this logs nobody on. The user object is shared by the
        // whole program and could still carry the user of an earlier test.
        UserDetails().fillFromLogOn(TUserRow{});
    }
    // Ends the library first, while the replaced printer probe is still in place, then gives the
    // probe back and empties the user for the next test. The optionals exist so that this order
    // can be chosen here instead of following from member destruction.
    void TearDown() override
    {
        fLibrary.reset();
        fNoPrinter.reset();
        UserDetails().fillFromLogOn(TUserRow{});
    }

    // Opens with no new-individual routine and a help routine that does nothing. Both are handed
    // over by address and are locals of this helper, so the library has to take their values
    // during the call. The result is openDll's own, and the buffer holds the reply only when that
    // is true.
    bool open(std::string &buffer)
    {
        TStirpexRoutine none = nullptr;
        TStirpexRoutine help = [] {};
        return openDll(0, buffer.data(), &none, &help);
    }

    /**
     * Answers a new family's number form with a number no earlier run stored (the prefix and
     * the time) and no questionnaire, its date question with today and its name question with
     * the name; answers that number. `proposal` gets the number the form offered.
     */
    static QString
    answerNewFamily(const QString &prefix, const QString &name, QString *proposal = nullptr)
    {
        // The number form offers a number of its own only with this setting, and the caller may
        // want to read it through the proposal pointer.
        settings().setSuggestPedID(true);
        // The presenter is reset before anything is queued, so callers add the window's own
        // answer, and any message answers, after this helper returns.
        scriptedPresenter().reset();
        // The prefix "N" at 1700000000000 milliseconds gives "N1700000000000". Two calls with one
        // prefix get different numbers as long as the clock has moved on by a millisecond between
        // them.
        const QString number = prefix + QString::number(QDateTime::currentMSecsSinceEpoch());
        // The lambda runs later, inside showFamily, so the number and the pointer are captured by
        // value; what the pointer refers to must still be alive then. The cast to a reference
        // throws std::bad_cast if another dialog than the number form comes first.
        scriptedPresenter().answerModal([number, proposal](QDialog &dialog) {
            auto &form = dynamic_cast<TTemplateForm &>(dialog);
            // Read before the text is replaced two lines down, since the offered number would be
            // lost after that.
            if (proposal)
                *proposal = form.NumberEB()->text();
            form.NumberEB()->setText(number);
            form.questionnaireBox()->setChecked(false);
            form.OKBtnClick();
            return form.result();
        });
        // Input answers are used in the order queued: the date question comes first, the name
        // question second. Swapping these two lines would give the date's answer to the name.
        scriptedPresenter().answerInput(std::nullopt);
        scriptedPresenter().answerInput(name);
        return number;
    }

    /** Logs a user on as the log-on would, with the permissions given. */
    static void logOn(quint64 permissions)
    {
        // Fills the user object directly, without a password and without looking up a Users row,
        // so no row is needed for the name. The mask has one bit per right, such as 1u <<
        // TUserDetails::kEditor, and rights are combined with |. Group membership and laptop
        // database are left at their defaults; tests that need them set them afterwards or build
        // their own row.
        TUserRow row;
        row.userID = QStringLiteral("jsmith");
        row.permissions = bitset::fromMask(permissions);
        // Without this flag the row counts as nobody logged on, whatever its permissions say.
        row.isValid = true;
        UserDetails().fillFromLogOn(row);
    }

    // Held as an optional so that SetUp and TearDown decide when the replacement starts and ends.
    std::optional<TFreshInstance<TPedigreeForm::TPrinterProbe>> fNoPrinter;
    // Maps a source's class name to the function that makes it. A test puts its own function under
    // a name such as "TXMLSource" and openDll then calls that one in the usual place of the list.
    TFreshInstance<stirpex::TSourceMakers> fMakers;
    // Stands in for the command line of the test program. The one argument asks for nothing, so
    // the switches that bring in the VAZERA source or the diagnostics are absent until a test sets
    // others.
    TFreshInstance<stirpex::TLibraryArguments> fArguments{
        QStringList{QStringLiteral("--no-flags")}};
    // An optional so that TearDown can end the library before the printer probe. It is the last
    // member, so it would also be the first to be destroyed.
    std::optional<stirpex::TFreshLibrary> fLibrary;
};

} // namespace

// Follows one open and close: which sources are registered and in what order, what the reply says,
// and that closing puts the former pedigree writer back.
TEST_F(LibraryExports, OpenDllRegistersTheSourcesAndWritesTheReplyOverTheBuffer)
{
    // The address is kept to show later that opening installs another writer and that closing
    // restores exactly this one, not merely some writer.
    IPedigreeWriter *formerWriter = &pedigreeWriter();
    std::string buffer = launcherBuffer();
    const std::string before = buffer;
    ASSERT_TRUE(open(buffer));

    // An assertion that stops the test, because the lines below go through this pointer.
    ASSERT_NE(stirpex::pedigreeForm(), nullptr);
    // The earlier program's files, its database and Rezuz come first; the plug-in source has
    // no plug-in and VAZERA was not asked for.
    QStringList names;
    for (const auto &source : stirpex::pedigreeForm()->PedigreeSources())
        names << source->sourceName;
    // Order matters as well as content, since a source is referred to by its place. Two of the
    // sources carry an empty name, so they can be told apart here by position alone.
    EXPECT_EQ(names,
              (QStringList{QString(),
                           QStringLiteral("Orvane3 Database"),
                           QStringLiteral("Rezuz Clinical Database"),
                           QString(),
                           QStringLiteral("External Clinical Database"),
                           QStringLiteral("TQuestionnaireSource"),
                           QStringLiteral("TXMLSource")}));
    // Places count from zero: the family files are 0, the Orvane3 database 1 and Rezuz 2, which
    // leaves 3 for the pedigree database. Leaving out one of the sources before it moves this
    // number down, as the next test shows.
    EXPECT_EQ(stirpex::pedigreeForm()->pedDBSourceID, 3);
    EXPECT_NE(stirpex::pedigreeDBSource(), nullptr);
    EXPECT_NE(&pedigreeWriter(), formerWriter);
    EXPECT_NE(pedigreeSourceWriter(), nullptr);

    // The letters depend on the settings: with both GEDCOM and Orvane2 allowed the reply is
    // "PU$GC_", with neither it is "PU$_". The underscore closes the reply.
    std::string expected = "PU$";
    if (settings().AllowGEDCOM())
        expected += 'G';
    if (settings().AllowOrvane2())
        expected += 'C';
    expected += '_';
    EXPECT_EQ(buffer.substr(0, expected.size()), expected);
    // The reply is laid over the old text without a terminating zero. After the six characters of
    // "PU$GC_" the buffer goes on with "ineacor/Famyra", the rest of the launcher's path, so the
    // underscore is what shows where the reply ends.
    EXPECT_EQ(buffer.substr(expected.size()), before.substr(expected.size()));

    // Closing takes away the window, restores the earlier writer and removes the view attributes.
    // A further closedll from the fixture's end has nothing left to undo.
    closedll();
    EXPECT_EQ(stirpex::pedigreeForm(), nullptr);
    EXPECT_EQ(&pedigreeWriter(), formerWriter);
    EXPECT_EQ(TScopedInstance<TViewAttributes>::installed(), nullptr);
}

// A source whose maker throws a standard exception costs one message and its place in the list,
// and the open still succeeds. Compare the later test in which the pedigree database source
// throws, where the open fails.
TEST_F(LibraryExports, SourcesKeepTheirOrderAndOneThatCannotStartIsLeftOut)
{
    // The return type is written out because the lambda has no return statement from which it
    // could be deduced as a source pointer.
    fMakers->byClassName[QStringLiteral("TOrvaneSource")] =
        [](QWidget *) -> std::unique_ptr<TPedigreeSources> {
        throw std::runtime_error("no family files here");
    };
    fMakers->byClassName[QStringLiteral("TRezuzSource")] = [](QWidget *owner) {
        return std::make_unique<TStandInSource>(owner);
    };
    // The VAZERA source is only made when the command line asks for it.
    fMakers->byClassName[QStringLiteral("TVAZERASource")] = [](QWidget *owner) {
        return std::make_unique<TStandInSource>(owner);
    };
    // This switch adds the VAZERA source, so one source is gained where one is lost and the total
    // below stays at seven.
    fArguments->arguments = {QStringLiteral("/WFC")};
    // A single answer is queued because a single message is expected, the one about the family
    // files' source.
    scriptedPresenter().answerMessage(mrClose);

    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Opening Lineacor"));
    EXPECT_TRUE(
        scriptedPresenter().messages[0].instruction.contains(QStringLiteral("TOrvaneSource")));
    // Seven without the switch, less the source that threw, plus VAZERA: 7 - 1 + 1 = 7.
    EXPECT_EQ(stirpex::pedigreeForm()->PedigreeSources().size(), 7u);
    // One of the three sources ahead of the pedigree database is missing, so its place falls from
    // 3 to 2. Code that needs the source must go by this recorded place and not by a constant.
    EXPECT_EQ(stirpex::pedigreeForm()->pedDBSourceID, 2);
    // In this run, with /WFC given, a W comes ahead of the usual "PU$".
    EXPECT_EQ(buffer.substr(0, 4), "WPU$");
}

// The VAZERA source comes only with its switches, written exactly, in its place before the XML
// source; its append entry is offered while the VAZERA connection has a string.
TEST_F(LibraryExports, TheVAZERASourceComesWithItsSwitchesAndAppendsByItsConnection)
{
    // One command line and whether it should bring in the source.
    struct Case
    {
        QStringList arguments;
        bool registered;
    };
    // Three different switches have the same effect, a switch counts wherever it stands in the
    // list ("x" before "/WFC"), and the comparison is case-sensitive, so "/vazera" brings nothing.
    const Case cases[] = {
        {{}, false},
        {{QStringLiteral("/VAZERA")}, true},
        {{QStringLiteral("/WTOC")}, true},
        {{QStringLiteral("x"), QStringLiteral("/WFC")}, true},
        {{QStringLiteral("/vazera")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // Set before open(), because the arguments are read while the library opens.
        fArguments->arguments = c.arguments;
        std::string buffer = launcherBuffer();
        ASSERT_TRUE(open(buffer));
        QStringList names;
        for (const auto &source : stirpex::pedigreeForm()->PedigreeSources())
            names << source->sourceName;
        // Looks for the name the source shows, not its class name. The result is -1 when the
        // source is absent.
        const qsizetype at = names.indexOf(QStringLiteral("VAZERA database"));
        EXPECT_EQ(at >= 0, c.registered);
        if (c.registered) {
            // The XML source must follow directly. QStringList::value gives an empty string past
            // the end, so a missing neighbour fails the comparison instead of reading out of
            // range.
            EXPECT_EQ(names.value(at + 1), QStringLiteral("TXMLSource"));
            TDBConnections &list = DBConnections();
            auto &vazera = list.Connections[std::size_t(list.connectionID(QStringLiteral("VAZERADB")))];
            // Both states are tried on the same open library: first with no connection string,
            // then with one. No database has to exist at that path, as the menu looks at the
            // string.
            for (const QString &text :
                 {QString(), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=v.mdb")}) {
                vazera.connectionStr = text;
                // The menu is built from the state at the time of this call, so it has to be set
                // up again after the string changes.
                stirpex::pedigreeForm()->setupAppendMenu();
                QStringList entries;
                for (const QAction *action : stirpex::pedigreeForm()->InsertMenu()->actions())
                    entries << action->text();
                EXPECT_EQ(entries.contains(QStringLiteral("Append from VAZERA")), !text.isEmpty())
                    << entries.join(u',').toStdString();
            }
            // The inner loop ends with a non-empty string, so it is emptied here before the next
            // case opens the library.
            vazera.connectionStr.clear();
        }
        // Closing inside the loop lets every case start from a new open with its own arguments.
        closedll();
    }
}

// Whatever is thrown while the pedigree database source is made must end as a message and a false
// result, since the caller is a foreign host program.
TEST_F(LibraryExports, AThrowingStepStaysInsideTheLibrary)
{
    // An int is thrown on purpose: it is not a std::exception, so a handler for that type alone
    // would let it through to the host.
    fMakers->byClassName[QStringLiteral("TPedigreeDBSource")] =
        [](QWidget *) -> std::unique_ptr<TPedigreeSources> { throw 42; };
    scriptedPresenter().answerMessage(mrClose);
    std::string buffer = launcherBuffer();
    const std::string before = buffer;
    EXPECT_FALSE(open(buffer));
    // A failed open leaves the buffer byte for byte as it was, so the host cannot take a
    // half-written reply for an answer.
    EXPECT_EQ(buffer, before);
    EXPECT_EQ(stirpex::pedigreeForm(), nullptr);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Opening Lineacor"));
}

// Runs the same calls in two states, before the first open and after a close, and expects the same
// behaviour in both. Exports that open something or store something tell the user; the others
// return quietly with harmless results.
TEST_F(LibraryExports, GuardsBeforeOpenAndAfterClose)
{
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "after closedll" : "before openDll");
        if (opened) {
            std::string buffer = launcherBuffer();
            ASSERT_TRUE(open(buffer));
            closedll();
        }
        scriptedPresenter().reset();
        // A valid user without a library: the window test speaks.
        logOn(1u << TUserDetails::kEditor);
        // An export to call and the title under which its message must appear. The functions
        // capture locals by reference, so the table has to stay inside the loop body with them.
        struct Case
        {
            std::function<void()> call;
            const char *title;
        };
        int32_t type = 601;
        // A pedigree id that is not negative, because a negative one makes createIndividual return
        // before any message is shown.
        int32_t pedigree = 5;
        int32_t number = 0;
        const Case cases[] = {
            {[&] { showFamily(&type, "12", "", "", "", nullptr); }, "Showing family"},
            {[] { EXPECT_EQ(createPedigree("12"), -1); }, "Creating pedigree"},
            {[&] { EXPECT_EQ(createIndividual(&pedigree, &number), -1); }, "Creating individual"},
            {[] { copyPedigrees(); }, "Copying pedigrees"},
        };
        // The answer is queued before the call and the last message is examined, so records of
        // earlier cases may stay in the list.
        for (const Case &c : cases) {
            scriptedPresenter().answerMessage(mrClose);
            c.call();
            ASSERT_FALSE(scriptedPresenter().messages.empty()) << c.title;
            EXPECT_EQ(scriptedPresenter().messages.back().title, QLatin1String(c.title));
            EXPECT_EQ(scriptedPresenter().messages.back().instruction,
                      QStringLiteral("DLL has not been initialised or has been closed"));
        }
        // These do nothing at all.
        const std::size_t told = scriptedPresenter().messages.size();
        runReports();
        UserAdministration();
        TIndEditCallback callback = [](int32_t, int32_t *, const char *, int32_t) { return true; };
        // With no library open the routine is not kept, which the next line checks. The callback
        // is a valid one, so its absence afterwards cannot come from a null pointer.
        setupIndEdit("Edit", 1, &callback);
        EXPECT_EQ(stirpex::indEditCallback(), nullptr);
        char name[kUserNameBufferSize] = "jsmith";
        // The two flags start as the opposite of what is expected, which proves that the export
        // writes both even when the library is closed.
        bool valid = true;
        bool cancelled = false;
        EXPECT_FALSE(isUserAdministrator(&valid, &cancelled, name));
        EXPECT_FALSE(valid);
        EXPECT_TRUE(cancelled);
        // The name comes back without the rights suffix that an open library would add.
        EXPECT_STREQ(name, "jsmith");
        // A close without an open, or a second close after the first, does nothing and says
        // nothing.
        closedll();
        EXPECT_EQ(scriptedPresenter().messages.size(), told);
        EXPECT_TRUE(scriptedPresenter().modals.empty());
        // Takes the user away again so that the second round's openDll starts with nobody logged
        // on, as the first round did.
        UserDetails().fillFromLogOn(TUserRow{});
    }
}

// Here both conditions fail, as nobody is logged on and the library is not open, and the message
// is the one about the user. The test before this one logs a user on first for that reason, to
// reach the message about the library.
TEST_F(LibraryExports, ShowFamilyTestsTheUserFirst)
{
    int32_t type = 601;
    scriptedPresenter().answerMessage(mrClose);
    showFamily(&type, "12", "", "", "", nullptr);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("User name and/or password are not valid"));
}

// The launcher's texts choose the route; the reply is the user id with the rights suffix.
TEST_F(LibraryExports, LogOnRoutesAndTheRightsSuffix)
{
    // The object is not used by name again; what counts is that it exists until the test ends,
    // since the cases with the open marker depend on it.
    const TOpenRouteSwitch openRouteAllowed;
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    // Rows to store for the cases below. 12 is 8 + 4 and 4 alone is a reader; 76 and 68 are the
    // same two with 64 added, which is the right to copy. The last column is the laptop database,
    // which copying needs as well.
    struct User
    {
        const char *id;
        int permissions;
        const char *checkInOut;
    };
    for (const User &u : {User{"rw", 12, ""},
                          User{"ro", 4, ""},
                          User{"cp", 76, "Data Source=x"},
                          User{"cpro", 68, "Data Source=x"}}) {
        QSqlQuery q(PedigreeDataModule()->PedigreeDBConnection.database());
        // Replaces a row left by an earlier test with the same user id, since a plain insert would
        // fail on it.
        q.prepare(
            QStringLiteral("INSERT OR REPLACE INTO Users (UserID, Name, Password, Permissions, "
                           "Deleted, "
                           "CheckInOutDBConnectionString) VALUES (?, ?, 'unused', ?, 0, ?)"));
        q.addBindValue(QString::fromLatin1(u.id));
        q.addBindValue(QString::fromLatin1(u.id).toUpper());
        q.addBindValue(u.permissions);
        q.addBindValue(QString::fromLatin1(u.checkInOut));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // The launcher's text, then what must come back: the two flags, the text written over it, how
    // many messages are shown and whether the log-on dialog opens.
    struct Case
    {
        const char *given;
        bool valid;
        bool cancelled;
        const char *reply;
        int messages;
        bool dialog;
    };
    // The suffix is a bar, the byte AC, another bar and letters: "e" for a user who may not write,
    // "c" for one who may copy. A plain writer gets no suffix at all. Text without a bar opens the
    // log-on dialog, which is cancelled here; text with a bar is tried as name and password
    // without one. In the literals the bar after \xAC also ends the escape: an "e" or "c" directly
    // behind it would be read as a further hex digit.
    const Case cases[] = {
        {"  @FAMREC@)  ", true, false, "GEDCOMuser", 0, false},
        // Only the launcher's batch text, whole, is the batch user; a name holding it is a name.
        {"x@FAMREC@)", false, true, "x@FAMREC@)|\xAC|e", 0, true},
        {"@FAMREC@", false, true, "@FAMREC@|\xAC|e", 0, true},
        {"@FAMREC@)x", false, true, "@FAMREC@)x|\xAC|e", 0, true},
        {"rw|PeekModeGuestVisits", true, false, "rw", 0, false},
        {"ro|PeekModeGuestVisits", true, false, "ro|\xAC|e", 0, false},
        {"cp|PeekModeGuestVisits", true, false, "cp|\xAC|c", 0, false},
        // The copy flag is what canCopyPedigrees says: a reader with the copy right and a laptop
        // database may not check pedigrees in or out.
        {"cpro|PeekModeGuestVisits", true, false, "cpro|\xAC|e", 0, false},
        // The open marker counts only as the whole password of a plain name.
        {"rw|x|PeekModeGuestVisits", false, false, "rw|\xAC|e", 1, false},
        {"rw|secret", false, false, "rw|\xAC|e", 0, false},
        {"nobody|PeekModeGuestVisits", false, false, "nobody|\xAC|e", 0, false},
        {"jsmith", false, true, "jsmith|\xAC|e", 0, true},
        {"", false, true, "|\xAC|e", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        scriptedPresenter().reset();
        // Exactly as many answers as the case expects, so that the check for pending answers at
        // the end of the loop would show a message that did not come.
        for (int i = 0; i < c.messages; ++i)
            scriptedPresenter().answerMessage(mrOk);
        if (c.dialog)
            scriptedPresenter().answerModal(mrCancel);
        // The whole reply buffer size is reserved, not just the length of the text, because the
        // suffix is appended in place.
        char name[kUserNameBufferSize] = {};
        std::strcpy(name, c.given);
        // Both flags begin with the wrong value, so a route that forgot to set one would fail the
        // checks below.
        bool valid = !c.valid;
        bool cancelled = !c.cancelled;
        // None of the cases logs on an administrator, so the result is false throughout, also
        // where the log-on succeeds. Whether it succeeded is told by the first flag.
        EXPECT_FALSE(isUserAdministrator(&valid, &cancelled, name));
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_STREQ(name, c.reply);
        EXPECT_EQ(UserDetails().isValid(), c.valid);
        EXPECT_EQ(scriptedPresenter().messages.size(), std::size_t(c.messages));
        // The copy letter in the reply and canCopyPedigrees must agree, whichever route was taken.
        // "c" may stand alone or before "e", so both endings are accepted.
        EXPECT_EQ(QByteArray(name).endsWith("|\xAC|c") || QByteArray(name).endsWith("|\xAC|ce"),
                  canCopyPedigrees());
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
    }
}

// The library keeps one user object from its loading to its unloading: closedll empties it and
// the next openDll fills in its folders again, so nothing of the former user is left.
TEST_F(LibraryExports, TheOneUserOutlivesACloseAndReopenEmptied)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    // The address is compared after the close and after the reopening, to show that the same
    // object is emptied and filled again instead of being replaced.
    const TUserDetails *const user = &UserDetails();
    const QString libraryFolder = UserDetails().dllPathname();
    EXPECT_FALSE(libraryFolder.isEmpty());
    // 44 is 32 + 8 + 4, a mask that includes the administrator's right; the next line makes sure
    // of it, so the checks after closing mean something.
    logOn(44);
    ASSERT_TRUE(UserDetails().isAdministrator());

    closedll();
    EXPECT_EQ(&UserDetails(), user);
    EXPECT_FALSE(UserDetails().isValid());
    EXPECT_EQ(UserDetails().userID(), QString());
    EXPECT_EQ(UserDetails().permissionsMask(), 0u);
    // The folder goes too. Anything that needs one of the user's paths must read it before
    // closedll, as the test of the fallback disease list does.
    EXPECT_EQ(UserDetails().dllPathname(), QString());

    // The first open wrote its reply into the buffer, so a fresh launcher text is made for the
    // second.
    buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    EXPECT_EQ(&UserDetails(), user);
    EXPECT_EQ(UserDetails().dllPathname(), libraryFolder);
    EXPECT_FALSE(UserDetails().isValid());
    EXPECT_FALSE(UserDetails().isAdministrator());
    EXPECT_EQ(UserDetails().userID(), QString());
    closedll();
}

// Uses a name that fills the launcher's buffer to its last character, so that there is no room for
// the suffix, and checks that the export makes room inside the buffer instead of writing behind
// it.
TEST_F(LibraryExports, NameReplyNeverPassesTheBuffer)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    // The launcher's buffer, then bytes that belong to somebody else.
    char memory[kUserNameBufferSize + 44];
    // Three steps: fill the whole array with Z, cover the buffer's part but its last byte with a,
    // then end the name with a zero. The 44 bytes behind the buffer remain Z and act as a guard
    // zone.
    std::memset(memory, 'Z', sizeof memory);
    std::memset(memory, 'a', kUserNameBufferSize - 1);
    memory[kUserNameBufferSize - 1] = 0;
    // A name without a bar leads to the log-on dialog, and cancelling it gives the "e" suffix.
    scriptedPresenter().answerModal(mrCancel);
    bool valid = true;
    bool cancelled = false;
    EXPECT_FALSE(isUserAdministrator(&valid, &cancelled, memory));
    EXPECT_FALSE(valid);
    const std::string reply(memory);
    // The reply has the full length that the buffer allows and still ends in a zero. For a buffer
    // of n bytes that is n - 1 characters, of which the last 4 are the suffix, so n - 5 letters of
    // the name are kept.
    ASSERT_EQ(reply.size(), kUserNameBufferSize - 1);
    EXPECT_EQ(reply.substr(reply.size() - 4), "|\xAC|e");
    // The first character that is not an "a" is the first bar, so nothing but the end of the name
    // was cut.
    EXPECT_EQ(reply.find_first_not_of('a'), reply.size() - 4);
    for (std::size_t i = kUserNameBufferSize; i < sizeof memory; ++i)
        ASSERT_EQ(memory[i], 'Z') << i;
}

// A log-on opens a row in the session log, and closedll must write the time of log-off into it.
// The row is read once through the library's own connection and once, after closing, through a
// separate one.
TEST_F(LibraryExports, ClosedllLogsTheUserOff)
{
    const TOpenRouteSwitch openRouteAllowed;
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    // The file name is noted now, as the data module that knows it is gone after closedll.
    const QString file = PedigreeDataModule()->PedigreeDBConnection.database().databaseName();
    {
        QSqlQuery insert(PedigreeDataModule()->PedigreeDBConnection.database());
        // The library's database outlives one test: the row may be there already.
        ASSERT_TRUE(insert.exec(QStringLiteral("INSERT OR REPLACE INTO Users (UserID, Name, "
                                               "Password, Permissions, Deleted) VALUES ('rw', "
                                               "'RW', 'x', 12, 0)")));
    }
    char name[kUserNameBufferSize] = "rw|PeekModeGuestVisits";
    bool valid = false;
    bool cancelled = true;
    isUserAdministrator(&valid, &cancelled, name);
    ASSERT_TRUE(valid);
    // The session number is noted while the user is still logged on, because closedll empties the
    // user object.
    const int session = UserDetails().sessionID();
    // Answers the log-off value of the session, which is null while the session is open. If the
    // row is missing the answer is a text, which is not null, so the check below fails instead of
    // passing by accident.
    const auto logoff = [&] {
        QSqlQuery q(PedigreeDataModule()->PedigreeDBConnection.database());
        q.prepare(QStringLiteral("SELECT Logoff FROM UserSessionLog WHERE UserSessionID = ?"));
        q.addBindValue(session);
        return q.exec() && q.next() ? q.value(0) : QVariant(QStringLiteral("no row"));
    };
    EXPECT_TRUE(logoff().isNull());
    // The data module goes with the library: the row is read through a connection of our own.
    closedll();
    {
        // A named connection of its own, so that the default connection is left alone. The block
        // around it matters: Qt wants the database handle and the query destroyed before
        // removeDatabase is called for their name.
        QSqlDatabase check =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("logoffCheck"));
        check.setDatabaseName(file);
        ASSERT_TRUE(check.open());
        QSqlQuery q(check);
        q.prepare(QStringLiteral("SELECT Logoff FROM UserSessionLog WHERE UserSessionID = ?"));
        q.addBindValue(session);
        ASSERT_TRUE(q.exec() && q.next());
        // Closing the library has filled in the log-off time.
        EXPECT_FALSE(q.value(0).isNull());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("logoffCheck"));
}

// Goes through three levels of refusal: nobody logged on, a user who may only read, and arguments
// that make no sense. The first two are told to the user, the last is answered with -1 alone. The
// reports in the middle need a user but no right to write.
TEST_F(LibraryExports, CreateExportsAndReportsNeedAUserWhoMayWrite)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    int32_t pedigree = 5;
    int32_t number = 0;
    // No value for the permissions stands for nobody logged on, which differs from a valid user
    // with an empty mask.
    struct Case
    {
        std::optional<quint64> permissions;
        const char *instruction;
    };
    const Case cases[] = {
        {std::nullopt, "User name and/or password are not valid"},
        {quint64(1u << TUserDetails::kReader), "This user may only read pedigrees."},
    };
    for (const Case &c : cases) {
        scriptedPresenter().reset();
        if (c.permissions)
            logOn(*c.permissions);
        else
            UserDetails().fillFromLogOn(TUserRow{});
        // Two answers, one for each of the two calls below.
        scriptedPresenter().answerMessage(mrClose);
        scriptedPresenter().answerMessage(mrClose);
        EXPECT_EQ(createPedigree("12"), -1);
        EXPECT_EQ(createIndividual(&pedigree, &number), -1);
        ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Creating pedigree"));
        EXPECT_EQ(scriptedPresenter().messages[1].title, QStringLiteral("Creating individual"));
        for (const TMessageRequest &message : scriptedPresenter().messages)
            EXPECT_EQ(message.instruction, QLatin1String(c.instruction));
    }
    // Without a user the reports do nothing; with one they show the search wizard in its
    // report run type, over the library's pedigree database.
    UserDetails().fillFromLogOn(TUserRow{});
    scriptedPresenter().reset();
    runReports();
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    logOn(1u << TUserDetails::kReader);
    // Starts as a run type other than the expected one, so the later comparison fails if the
    // wizard does not appear.
    TasfRunType shownIn = asfEdit;
    QStringList queryTypes;
    // The wizard is examined while it is shown and the findings are copied out, so nothing refers
    // to the dialog once runReports has returned.
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &wizard = dynamic_cast<TAdvancedSearchForm &>(dialog);
        shownIn = wizard.RunType;
        queryTypes = wizard.queryTypes();
        return int(mrCancel);
    });
    runReports();
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TAdvancedSearchForm")});
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_EQ(shownIn, asfReport);
    // A reader may not see every family: no statements of his own.
    EXPECT_FALSE(queryTypes.contains(QStringLiteral("General SQL Queries")));

    // A missing number or a negative pedigree id answers -1 without a word.
    logOn(1u << TUserDetails::kEditor);
    scriptedPresenter().reset();
    // A negative id is refused before the database is asked, even for a user who may write.
    int32_t negative = -1;
    EXPECT_EQ(createPedigree(nullptr), -1);
    EXPECT_EQ(createIndividual(&negative, &number), -1);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// Checks the three things the call leaves behind: the routine, the connection number and the
// window's extra menu entries. A second call replaces the first.
TEST_F(LibraryExports, SetupIndEditKeepsTheRoutineAndAddsNumberedEntries)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    TIndEditCallback callback = [](int32_t, int32_t *, const char *, int32_t) { return true; };
    // The pair of braces separates the menu texts, which are numbered from 1, so this gives Edit
    // as 1 and Refresh as 2. The number 9 is not kept as given: the connection is recorded as 0,
    // while the 3 in the second call is kept.
    setupIndEdit("Edit{}Refresh", 9, &callback);
    EXPECT_EQ(stirpex::indEditCallback(), callback);
    EXPECT_EQ(stirpex::indEditConnection(), 0);
    using Entries = std::vector<std::pair<int, QString>>;
    EXPECT_EQ(stirpex::pedigreeForm()->hostMenuEntries(),
              (Entries{{1, QStringLiteral("Edit")}, {2, QStringLiteral("Refresh")}}));
    // Without a routine the kept one is taken away, but the connection number is still recorded.
    setupIndEdit("", 3, nullptr);
    EXPECT_EQ(stirpex::indEditCallback(), nullptr);
    EXPECT_EQ(stirpex::indEditConnection(), 3);
}

// Follows the routine from its registration to the call: the pedigree finds the installed host,
// takes the selected individual's id for the host's connection and passes it on as a number.
TEST_F(LibraryExports, TheRegisteredEditRoutineIsWhatThePedigreeHandsItsIndividualTo)
{
    using Host = TScopedInstance<TPedigree::TIndEditHost>;
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    // Opening the library does not install an edit host by itself; setupIndEdit does.
    EXPECT_EQ(Host::installed(), nullptr);
    // Static because the callback has to convert to a plain function pointer, which rules out
    // captures.
    static int calledWithID = 0;
    TIndEditCallback callback = [](int32_t, int32_t *id, const char *, int32_t) {
        calledWithID = *id;
        return true;
    };
    setupIndEdit("Edit", 2, &callback);
    ASSERT_NE(Host::installed(), nullptr);
    // Connection 2 stands for the Rezuz database, so the id taken from a symbol is the one stored
    // under RezuzDB.
    EXPECT_EQ(Host::installed()->slot, RezuzDB);
    TPedigree pedigree;
    TSymbol *symbol = pedigree.addSymbol();
    // The id is kept as text, and the routine receives it as the number 812.
    symbol->setDBID(RezuzDB, QStringLiteral("812"));
    // The individual to edit is the selected one, so without this line there would be nobody to
    // hand over.
    pedigree.selectSymbol(0, false);
    TSymbol *edited = nullptr;
    EXPECT_TRUE(pedigree.editIndSymbol(1, edited));
    EXPECT_EQ(calledWithID, 812);

    // Taking the routine back turns the same call into false, though the pedigree and its
    // selection are unchanged.
    setupIndEdit("", 2, nullptr);
    EXPECT_FALSE(pedigree.editIndSymbol(1, edited)) << "no routine any more";
    closedll();
    EXPECT_EQ(Host::installed(), nullptr);
}

// The thousands of the load code decide whether the window is shown: 5999, 6999 and 7999 run
// without it, while 999, 4999 and 8999 show it. The code is recorded complete, and the scaling
// returns to 1 either way.
TEST_F(LibraryExports, ShowFamilySetsTheRunWithoutWindowFromTheThousands)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    logOn(1u << TUserDetails::kEditor);
    QTemporaryDir folder;
    // No source takes these codes: each loads an empty family.
    for (const auto &[code, without] : std::vector<std::pair<int32_t, bool>>{{999, false},
                                                                             {4999, false},
                                                                             {5999, true},
                                                                             {6999, true},
                                                                             {7999, true},
                                                                             {8999, false}}) {
        scriptedPresenter().reset();
        // A scale that is visibly not 1, so that the checks can tell that loading set it back
        // before the window was shown.
        settings().setScaling(1.5f);
        float shownScale = 0;
        // A window answer is queued only for codes that show the window. For the others, the count
        // of modals below must be zero.
        if (!without)
            scriptedPresenter().answerModal([&shownScale](QDialog &) {
                shownScale = settings().scaling();
                return int(mrOk);
            });
        int32_t type = code;
        // The encoded name is held in a variable because showFamily gets a bare pointer into it.
        // The code in the file name gives each load its own file.
        const QByteArray file = QFile::encodeName(folder.filePath(QString::number(code)));
        showFamily(&type, "12", "", "", file.constData(), nullptr);
        EXPECT_EQ(stirpex::runWithoutWindow(), without) << code;
        EXPECT_EQ(settings().inputType(), code);
        EXPECT_EQ(scriptedPresenter().modals.size(), without ? 0u : 1u) << code;
        if (!without) {
            EXPECT_FLOAT_EQ(shownScale, 1.0f);
        }
        EXPECT_FLOAT_EQ(settings().scaling(), 1.0f);
        EXPECT_TRUE(scriptedPresenter().messages.empty()) << code;
    }
}

// A source that fails in the middle of a load must not take the host down: the exception's text
// becomes the message, the title says how far the load had come, and neither the window nor the
// progress form stays.
TEST_F(LibraryExports, AnExceptionWhileLoadingIsToldUnderTheStageReached)
{
    class TThrowingSource : public TStandInSource
    {
    public:
        using TStandInSource::TStandInSource;
        // Sources are chosen by the code they claim, so this one is reached by 998 and by nothing
        // else.
        bool actionsVersionNumber(int num) override { return num == 998; }
        int
        getPedigree(int, TPedigree &, QString &, const TCheckDBPedigree &, bool &, bool) override
        {
            throw std::runtime_error("The family file is damaged.");
        }
    };
    // Takes the place of the XML source, so the list keeps its usual shape and only the behaviour
    // of that entry changes.
    fMakers->byClassName[QStringLiteral("TXMLSource")] = [](QWidget *owner) {
        return std::make_unique<TThrowingSource>(owner);
    };
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    logOn(1u << TUserDetails::kEditor);
    scriptedPresenter().answerMessage(mrClose);
    int32_t type = 998;
    showFamily(&type, "12", "", "", "", nullptr);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    // The part after the dash is the stage that was running when the exception came.
    EXPECT_EQ(scriptedPresenter().messages[0].title,
              QStringLiteral("Showing family - Loading pedigree"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("The family file is damaged."));
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    // The progress form is gone.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TprogressForm *>(widget), nullptr);
}

// One export, several outcomes by the user's rights: nothing without a user, the settings for an
// editor, the administration form for an administrator. It then goes on to the batch load that the
// administration form can ask for, and last to copying pedigrees with a laptop database.
TEST_F(LibraryExports, UserAdministrationShowsTheSettingsOrTheAdministrationForm)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    UserAdministration();
    EXPECT_TRUE(scriptedPresenter().modals.empty());

    // The rights, the form they lead to and the result with which that form is closed. A result of
    // 55 asks for the batch load; the others end the administration.
    struct Case
    {
        quint64 permissions;
        const char *form;
        int answer;
    };
    const Case cases[] = {
        {1u << TUserDetails::kEditor, "TOptionsForm", mrOk},
        {1u << TUserDetails::kAdministrator, "TUserAdministrationForm", 55},
        {1u << TUserDetails::kAdministrator, "TUserAdministrationForm", mrCancel},
    };
    for (const Case &c : cases) {
        scriptedPresenter().reset();
        logOn(c.permissions);
        scriptedPresenter().answerModal(c.answer);
        // A batch load without a folder loads nothing, and its log is shown.
        if (c.answer == 55) {
            // After the batch load its log is shown as a text, and a message follows that is
            // answered with no.
            scriptedPresenter().acceptText();
            scriptedPresenter().answerMessage(mrNo);
        }
        UserAdministration();
        EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{QLatin1String(c.form)});
        EXPECT_EQ(scriptedPresenter().texts.size(), c.answer == 55 ? 1u : 0u);
    }

    // "Orvane2 batch": each family file of the chosen folder goes to the earlier program's
    // source with code 419, which logs it; here the program's place is not given.
    QTemporaryDir families;
    // A folder with a single, empty family file is enough, since the load is expected to fail for
    // want of the program and to say so in the log.
    ASSERT_TRUE(families.isValid());
    QFile file(families.filePath(QStringLiteral("F12.fam")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    scriptedPresenter().reset();
    // The loads store what they read: an administrator who may also write.
    logOn((1u << TUserDetails::kAdministrator) | (1u << TUserDetails::kEditor));
    // Sets the folder as the user would in the form and then asks for the batch load. The slash at
    // the end is added because QTemporaryDir::path gives the folder without one.
    scriptedPresenter().answerModal([&families](QDialog &form) {
        if (auto *administration = qobject_cast<TUserAdministrationForm *>(&form))
            administration->OrvaneFolder = families.path() + QLatin1Char('/');
        return 55;
    });
    // An empty file name stands for a cancelled file dialog, so the program's place stays unknown.
    scriptedPresenter().answerFile(QString());
    scriptedPresenter().acceptText();
    scriptedPresenter().answerMessage(mrNo);
    UserAdministration();
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_EQ(scriptedPresenter().files[0].title, QStringLiteral("Locate the \"Orvane.exe\" program"));
    ASSERT_EQ(scriptedPresenter().texts.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().texts[0].text.contains(
        QStringLiteral("\n     Failed - Orvane.exe not open")))
        << scriptedPresenter().texts[0].text.toStdString();

    scriptedPresenter().reset();
    // The user's laptop pair, new and empty: the dialog lists nothing and says nothing.
    QTemporaryDir laptopDir;
    ASSERT_TRUE(laptopDir.isValid());
    const QString laptopPedigrees = laptopDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    const QString laptopUsers = laptopDir.filePath(QStringLiteral("userPedigreeData.mdb"));
    // The two files get different schemas, one for the pedigrees and one for the user's data, and
    // the laptop pair is complete only with both.
    ASSERT_TRUE(createEmbeddedDatabase(laptopPedigrees, eSchemaDatabase::sdPedigree));
    ASSERT_TRUE(createEmbeddedDatabase(laptopUsers, eSchemaDatabase::sdUser));
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
    // The administrator's right alone would not do here: copying needs its own right and a right
    // to write, as the next test spells out.
    logOn((1u << TUserDetails::kAdministrator) | (1u << TUserDetails::kEditor)
          | (1u << TUserDetails::kCheckInOut));
    // Set after logOn, because filling the user object from a row also replaces the laptop
    // connections.
    UserDetails().setCheckInOutDBConnectionStr(jet + laptopPedigrees);
    UserDetails().setCheckInOutUserConnectionStr(jet + laptopUsers);
    // The clinic tree asks the Rezuz source, silently: no Rezuz connection is set up here.
    const auto *clinics = TScopedInstance<TClinicTreeSource>::installed();
    ASSERT_TRUE(clinics && clinics->source);
    EXPECT_FALSE(clinics->source->connectionIsAvailable());
    scriptedPresenter().answerModal(mrOk);
    copyPedigrees();
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{QStringLiteral("TCheckInOutForm")});
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// The check-in and check-out dialog opens, by the export and by the user object alike, only for
// a user logged on with the right to copy pedigrees, a laptop database and a right to write;
// anyone else is told and no dialog opens.
TEST_F(LibraryExports, OnlyAUserWhoMayCopyAndWriteOpensTheCheckInAndOutForm)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    QTemporaryDir laptopDir;
    ASSERT_TRUE(laptopDir.isValid());
    const QString laptopPedigrees = laptopDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    const QString laptopUsers = laptopDir.filePath(QStringLiteral("userPedigreeData.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(laptopPedigrees, eSchemaDatabase::sdPedigree));
    ASSERT_TRUE(createEmbeddedDatabase(laptopUsers, eSchemaDatabase::sdUser));
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
    constexpr quint64 kCopy = 1u << TUserDetails::kCheckInOut;
    // A user to log on, whether he gets a laptop database, and whether the dialog should open for
    // him.
    struct User
    {
        const char *name;
        std::optional<quint64> permissions; // nothing: nobody logged on
        bool laptop;
        bool opens;
    };
    // Every requirement is left out in turn. The two that succeed differ in the writing right
    // alone, an editor and a group editor, while an administrator without the copy right is
    // refused.
    const User users[] = {
        {"nobody logged on", std::nullopt, true, false},
        {"reader with the copy right", kCopy | (1u << TUserDetails::kReader), true, false},
        {"group reader with the copy right",
         kCopy | (1u << TUserDetails::kGroupReader),
         true,
         false},
        {"administrator without the copy right",
         (1u << TUserDetails::kAdministrator) | (1u << TUserDetails::kEditor),
         true,
         false},
        {"editor without the copy right", 1u << TUserDetails::kEditor, true, false},
        {"editor with the copy right and no laptop",
         kCopy | (1u << TUserDetails::kEditor),
         false,
         false},
        {"editor with the copy right", kCopy | (1u << TUserDetails::kEditor), true, true},
        {"group editor with the copy right",
         kCopy | (1u << TUserDetails::kGroupEditor),
         true,
         true},
    };
    // A way to the dialog. Both ways must apply the same conditions, so the same table of users is
    // run through each.
    struct Route
    {
        const char *name;
        std::function<void()> open;
    };
    const Route routes[] = {
        {"the export", [] { copyPedigrees(); }},
        {"the user object", [] { checkPedigreesInOut(stirpex::pedigreeForm()); }},
    };
    for (const User &user : users)
        for (const Route &route : routes) {
            SCOPED_TRACE(std::string(user.name) + " through " + route.name);
            if (user.permissions)
                logOn(*user.permissions);
            else
                UserDetails().fillFromLogOn(TUserRow{});
            // Logging on has cleared the connections of the user before, so a user without a
            // laptop really has none. The strings therefore have to be set again for every round.
            if (user.laptop) {
                UserDetails().setCheckInOutDBConnectionStr(jet + laptopPedigrees);
                UserDetails().setCheckInOutUserConnectionStr(jet + laptopUsers);
            }
            scriptedPresenter().reset();
            // Exactly one answer is queued, of the kind that is expected, either for the dialog or
            // for the message.
            if (user.opens)
                scriptedPresenter().answerModal(mrOk);
            else
                scriptedPresenter().answerMessage(mrOk);
            route.open();
            if (user.opens) {
                EXPECT_EQ(scriptedPresenter().modals,
                          std::vector<QString>{QStringLiteral("TCheckInOutForm")});
                EXPECT_TRUE(scriptedPresenter().messages.empty());
            } else {
                EXPECT_TRUE(scriptedPresenter().modals.empty());
                ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
                // The text is the same whichever condition fails, also when nobody is logged on.
                EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                          QStringLiteral("This user may not check pedigrees in or out."));
            }
        }
}

// The administration's tools that open forms of the main library reach them once it is open.
TEST_F(LibraryExports, TheAdministrationsToolsOpenTheLibrarysForms)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    scriptedPresenter().reset();
    logOn(1u << TUserDetails::kAdministrator);
    // The tools are triggered while the administration form is still shown, so their forms open on
    // top of it. Its own name is therefore the first in the list of modals below, and the tools'
    // forms follow in the order of the names here.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto &form = dynamic_cast<TUserAdministrationForm &>(dialog);
        for (const char *name : {"AttributesAction",
                                 "EditListOfTestsAction",
                                 "EditMarkersAction",
                                 "EditDiseasesAction",
                                 "EditEthnicitiesAction",
                                 "EditAnalysesAction",
                                 "EDLAction",
                                 "ExcelDiseaseListAction",
                                 "InformationSourcesAction"}) {
            // Actions are found by name, so renaming one in the form has to be repeated in this
            // list.
            QAction *action = form.action(QLatin1String(name));
            // The information sources' tool stays hidden, which Qt counts as disabled.
            const bool hidden = std::strcmp(name, "InformationSourcesAction") == 0;
            // The comparisons with the hidden flag expect enabled and visible for the ordinary
            // tools, and neither for the hidden one.
            EXPECT_TRUE(action && action->isEnabled() != hidden && action->isVisible() != hidden)
                << name;
            // Queued before the trigger because triggering runs the tool's dialog at once. The
            // hidden tool is triggered as well and still opens its form.
            scriptedPresenter().answerModal(mrCancel);
            if (action)
                action->trigger();
        }
        return int(mrCancel);
    });
    UserAdministration();
    EXPECT_EQ(scriptedPresenter().modals,
              (std::vector<QString>{QStringLiteral("TUserAdministrationForm"),
                                    QStringLiteral("TOptionsForm"),
                                    QStringLiteral("TTestAdministrationForm"),
                                    QStringLiteral("TGeneticMarkersForm"),
                                    QStringLiteral("TDBDiseasesEditForm"),
                                    QStringLiteral("TEthnicityForm"),
                                    QStringLiteral("TManifestationAnalysesForm"),
                                    QStringLiteral("TExtDiseaseListForm"),
                                    QStringLiteral("TExcelDiseaseListForm"),
                                    QStringLiteral("TInformationSourcesForm")}));
}

// Runs the two creating exports against the real database, with a user who may write, and checks
// that the ids and numbers handed back can be used.
TEST_F(LibraryExports, CreateExportsWriteThroughTheDatabaseSource)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_TRUE(logOnAsBatchUser());

    // A number no earlier run of this program stored.
    const QByteArray number0 = "T" + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    int32_t pedigree = createPedigree(number0.constData());
    ASSERT_GT(pedigree, 0);
    // The return value is the individual's database id, while the number within the family comes
    // back through the pointer. It starts at -1, which is not a number the export gives, so the
    // check for 0 or more shows that it was written.
    int32_t number = -1;
    const int32_t first = createIndividual(&pedigree, &number);
    EXPECT_GT(first, 0);
    EXPECT_GE(number, 0);
    int32_t second = -1;
    EXPECT_GT(createIndividual(&pedigree, &second), 0);
    // Two individuals of one family must not share a number, even when they are asked for directly
    // after each other.
    EXPECT_NE(second, number);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// Points the connection list at a folder that does not exist and expects the open to fail
// completely: false as the answer, the buffer untouched and nothing installed.
TEST_F(LibraryExports, WithoutThePedigreeDatabaseOpenDllAnswersFalseAndLeavesTheReply)
{
    // The first instance is needed just to learn where the connections file lies. It is replaced
    // further down by one made after the file has been written.
    std::optional<TFreshInstance<TDBConnections>> connections(std::in_place);
    const QString cst = DBConnections().connectionsFile();
    QFile::remove(cst);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cst).absolutePath()));
    {
        // The file has pairs of lines, a connection's name and then its string, each ended by CR
        // and LF.
        QFile file(cst);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PedigreeDB\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data "
                   "Source=/no/such/folder/PedigreeDatabase.mdb\r\n");
    }
    // Read-only, so that the prepared string cannot be written over before the library uses it.
    QFile::setPermissions(cst, QFile::ReadOwner);
    // Replaces the instance, so that the list is built from the file as it is now and not from
    // what it held before.
    connections.emplace();

    // The database's own report, then the library's.
    scriptedPresenter().answerMessage(mrClose);
    scriptedPresenter().answerMessage(mrClose);
    std::string buffer = launcherBuffer();
    const std::string before = buffer;
    EXPECT_FALSE(open(buffer));
    EXPECT_EQ(buffer, before);
    EXPECT_EQ(stirpex::pedigreeForm(), nullptr);
    // Nothing the open put in place before it failed stays behind.
    EXPECT_EQ(TScopedInstance<TPedigreeForm::TNewIndividualHost>::installed(), nullptr);
    EXPECT_EQ(TScopedInstance<IPartnershipEditor>::installed(), nullptr);
    EXPECT_EQ(PedigreeDataModule(), nullptr);
    ASSERT_FALSE(scriptedPresenter().messages.empty());
    // The last message is the library's; the database's own report may come before it.
    const TMessageRequest &told = scriptedPresenter().messages.back();
    EXPECT_EQ(told.title, QStringLiteral("Opening Lineacor"));
    EXPECT_EQ(told.instruction,
              QStringLiteral("Cannot continue as there is no access\r\nto the pedigree database."));
    EXPECT_TRUE(told.content.contains(cst));

    // Write permission is given back first because some platforms refuse to delete a read-only
    // file. Left behind, the file would send later tests to the missing folder.
    QFile::setPermissions(cst, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(cst);
    connections.reset();
}

// Calls openDll directly, as the routines passed are what is being checked: the help routine is
// kept by value until closedll, and an empty new-individual routine stays empty.
TEST_F(LibraryExports, TheHostsRoutinesAreKeptAndDiagnosticsShowTheGlobalFile)
{
    // This switch turns the diagnostics on, and they show two texts during the open, so two
    // answers are queued.
    fArguments->arguments = {QStringLiteral("/rte")};
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrOk);
    TStirpexRoutine none = nullptr;
    TStirpexRoutine help = [] {};
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(openDll(0, buffer.data(), &none, &help));
    EXPECT_TRUE(stirpex::diagnosticsFlag());
    EXPECT_EQ(stirpex::helpCallback(), help);
    EXPECT_EQ(stirpex::newIndividualCallback(), nullptr);
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("GlobalIniFIle"));
    // The external disease list's settings, once the user is known.
    EXPECT_EQ(scriptedPresenter().messages[1].title, QStringLiteral("ExternalDiseaseList"));
    closedll();
    EXPECT_EQ(stirpex::helpCallback(), nullptr);
}

// Uses every hook through the routine that depends on it and counts the dialogs, from one to
// seven, so that a hook without effect shows at once. After closedll the same routines must fall
// back to their answers without a dialog.
TEST_F(LibraryExports, OpenDllInstallsEveryFormHookAndClosedllTakesThemBack)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    logOn(1u << TUserDetails::kEditor);
    scriptedPresenter().reset();

    EXPECT_EQ(mainForm(), stirpex::pedigreeForm());
    // The forms that exist open through the presenter.
    settings().setPassKey(QString());
    // The key was emptied on the line before, so asking for it has to open the form.
    scriptedPresenter().answerModal(mrCancel);
    settings().PassKey();
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_TRUE(promptConnectionString(QStringLiteral("UserDB"), QString()).isEmpty());
    const auto *editor = TScopedInstance<TPedigreeSourceEditor>::installed();
    ASSERT_TRUE(editor && editor->edit);
    scriptedPresenter().answerModal(mrCancel);
    TPedigreeSourceEdit edit;
    EXPECT_FALSE(editor->edit(edit));
    // One for the key, one for the connection string and one for the information source.
    EXPECT_EQ(scriptedPresenter().modals.size(), 3u);
    ASSERT_NE(pedigreeDBForms(), nullptr);

    // The individual data form is in place as the model's forms.
    TSymbol symbol;
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_EQ(modelForms().showIndividualDataForm(symbol, 0, false), int(mrCancel));
    ASSERT_EQ(scriptedPresenter().modals.size(), 4u);
    EXPECT_EQ(scriptedPresenter().modals.back(), QStringLiteral("TIndDataForm"));

    // So is the diagnosis details form.
    TManifestationStatuses statuses;
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_EQ(modelForms().showDiagnosisDetailsForm(QStringLiteral("Asthma"), statuses),
              int(mrCancel));
    ASSERT_EQ(scriptedPresenter().modals.size(), 5u);
    EXPECT_EQ(scriptedPresenter().modals.back(), QStringLiteral("TDiagnosisDetailsForm"));

    // So is the pedigree information form that storing a family without a number offers.
    TTemporaryPedigree family;
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_EQ(pedigreeDBForms()->editPedigreeInformation(*family), int(mrCancel));
    ASSERT_EQ(scriptedPresenter().modals.size(), 6u);
    EXPECT_EQ(scriptedPresenter().modals.back(), QStringLiteral("TPedigreeInfoForm"));

    // So is the quick diseases form that the key C opens.
    scriptedPresenter().answerModal(mrCancel);
    settings().setQuickDiseaseList();
    ASSERT_EQ(scriptedPresenter().modals.size(), 7u);
    EXPECT_EQ(scriptedPresenter().modals.back(), QStringLiteral("TQDiseasesForm"));

    closedll();
    // Nothing is queued from here on: with the hooks gone, none of the calls below may reach the
    // presenter.
    scriptedPresenter().reset();
    EXPECT_EQ(mainForm(), nullptr);
    EXPECT_EQ(pedigreeDBForms(), nullptr);
    // Without the library's forms the model answers as if the dialog had been cancelled, so
    // callers need no special case for a closed library.
    EXPECT_EQ(modelForms().showIndividualDataForm(symbol, 0, false), int(mrCancel));
    settings().setQuickDiseaseList();
    EXPECT_TRUE(promptConnectionString(QStringLiteral("UserDB"), QString()).isEmpty());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_TRUE(scriptedPresenter().modals.empty());
}

// The memo form is made once and shown again, not made anew for each call, and it belongs to a
// window even though the caller passes no parent.
TEST_F(LibraryExports, TheLogInMemoLivesInTheWindowOpenDllMade)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    logOn(1u << TUserDetails::kAdministrator);
    scriptedPresenter().reset();
    // Collects the address of the dialog from each showing. It is used after the dialog has been
    // closed, which works because the form lives on in its window.
    std::vector<QDialog *> shown;
    for (int time = 0; time < 2; ++time) {
        scriptedPresenter().answerModal([&shown](QDialog &dialog) {
            shown.push_back(&dialog);
            return int(mrCancel);
        });
        editLoginMemo(nullptr);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_NE(shown[0]->parentWidget(), nullptr);
    closedll();
}

// Tells whether anything is installed for the hook type, not what. As a template it gives every
// type a function of the same signature, so that the table below can hold them side by side.
template <typename THook> bool hookInPlace()
{
    return TScopedInstance<THook>::installed() != nullptr;
}

// Each hook of the lower units that the library fills is in place while it is open, and none
// is left after closedll: the administration's forms and the log-on's memo window among them.
TEST_F(LibraryExports, TheLowerUnitsHooksAreInPlaceOnlyWhileTheLibraryIsOpen)
{
    // A readable name for the failure text and the function that looks the hook up.
    struct Hook
    {
        const char *name;
        bool (*inPlace)();
    };
    // A hook that openDll newly fills belongs in this table as well, or nothing here would notice
    // that closedll leaves it behind. The VAZERA form is in place although the command line did
    // not ask for that source.
    const Hook hooks[] = {
        {"main form", &hookInPlace<TMainForm>},
        {"e-mail settings", &hookInPlace<TViewAttributes::TEmailSettingsHook>},
        {"connection string", &hookInPlace<TConnectionStringPrompt>},
        {"information source", &hookInPlace<TPedigreeSourceEditor>},
        {"quick diseases", &hookInPlace<TViewAttributes::TQuickDiseaseHook>},
        {"new pedigree rows", &hookInPlace<IPedigreeDBForms>},
        {"graph layout", &hookInPlace<TStructuredPedigree::TPlainLayoutSource>},
        {"text window", &hookInPlace<TTextWindow>},
        {"find pedigree", &hookInPlace<TFindPedigreePrompt>},
        {"copy window services", &hookInPlace<TCopyWindowServices>},
        {"log-in memo window", &hookInPlace<TLoginMemoWindow>},
        {"CSV fields", &hookInPlace<TCsvOutputFormMaker>},
        {"information-source writer", &hookInPlace<IPedigreeSourceWriter>},
        {"debug dump", &hookInPlace<TDebugDumpWriter>},
        {"GEDCOM writer", &hookInPlace<TGedcomWriter>},
        {"hand-over to Orvane", &hookInPlace<TOrvaneHandOver>},
        {"pedigree details wizard", &hookInPlace<TPedigreeEditWizardFactory>},
        {"find dialog's search wizard", &hookInPlace<TFindSearchWizardFactory>},
        {"settings dialog", &hookInPlace<admintools::TSettingsDialog>},
        {"external connections", &hookInPlace<TExternalConnectionRun>},
        {"pedigree copy dialog", &hookInPlace<admintools::TPedigreeCopyDialog>},
        {"administration forms", &hookInPlace<adminforms::TAdministrationForms>},
        {"external disease list", &hookInPlace<TExtDiseaseListStore>},
        {"import match forms", &hookInPlace<IImportMatchForms>},
        {"family questionnaire", &hookInPlace<IFamilyQuestionnaire>},
        {"VAZERA ID form", &hookInPlace<IVAZERAIDForm>},
        {"XML export", &hookInPlace<TPedigreeXMLExport>},
        {"add-ons library", &hookInPlace<TQZAddons>},
    };
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    for (const Hook &hook : hooks)
        EXPECT_TRUE(hook.inPlace()) << hook.name;
    // All hooks are looked up again after a single close, so one that outlives the library is
    // named in the failure.
    closedll();
    for (const Hook &hook : hooks)
        EXPECT_FALSE(hook.inPlace()) << hook.name;
}

// An editor who belongs to exactly one group is asked whether the new pedigree should go to it.
// The answer comes back as a mask of groups.
TEST_F(LibraryExports, ANewPedigreeOfAnEditorInOneGroupIsAskedAboutThatGroup)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    // Built by hand because logOn does not set a group membership.
    TUserRow row;
    row.userID = QStringLiteral("jsmith");
    row.permissions = bitset::fromMask(1u << TUserDetails::kEditor);
    row.groupMembership = bitset::fromMask(1u << 3);
    row.isValid = true;
    UserDetails().fillFromLogOn(row);
    scriptedPresenter().reset();
    ASSERT_NE(pedigreeDBForms(), nullptr);
    // The user is in group 3, whose bit is 1 << 3 = 8. Yes gives this mask, no gives 0, which
    // means no group.
    for (const auto &[answer, groups] : {std::pair{mrYes, 1 << 3}, std::pair{mrNo, 0}}) {
        scriptedPresenter().answerMessage(answer);
        EXPECT_EQ(pedigreeDBForms()->getGroupsForPedigree(), groups);
    }
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Assigning pedigree groups"));
}

// While a source loads with the window shown, there is a receiver for progress; without the window
// there is none. Either way nothing may remain installed when showFamily returns.
TEST_F(LibraryExports, TheProgressFormIsTheLoadsSinkOnlyWithTheWindow)
{
    struct TSeen
    {
        bool sink = false;
        bool withoutWindow = false;
    };
    // Static because a member function of a local class cannot use the automatic variables of the
    // function around it.
    static TSeen seen;
    class TWatchingSource : public TStandInSource
    {
    public:
        using TStandInSource::TStandInSource;
        bool actionsVersionNumber(int num) override { return num == 998; }
        int
        getPedigree(int, TPedigree &, QString &, const TCheckDBPedigree &, bool &, bool) override
        {
            // There is no plain way used here to ask for the receiver, so it is swapped out for
            // nothing and put back at once. Forgetting the second call would cut the progress form
            // off for the rest of the load.
            ILoadProgress *sink = setLoadProgress(nullptr);
            setLoadProgress(sink);
            seen = {sink != nullptr, loadingWithoutWindow()};
            // A negative result that brings no family, so no window follows and no answer for one
            // is queued.
            return -2;
        }
    };
    fMakers->byClassName[QStringLiteral("TXMLSource")] = [](QWidget *owner) {
        return std::make_unique<TWatchingSource>(owner);
    };
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    logOn(1u << TUserDetails::kEditor);
    // For 5998 the thousands are taken off before the sources are asked, as 5998 - 5000 = 998, so
    // the source that claims 998 gets both loads.
    for (const auto &[code, withWindow] : {std::pair{998, true}, std::pair{5998, false}}) {
        seen = {};
        int32_t type = code;
        showFamily(&type, "12", "", "", "", nullptr);
        EXPECT_EQ(seen.sink, withWindow) << code;
        EXPECT_EQ(seen.withoutWindow, !withWindow) << code;
        EXPECT_FALSE(loadingWithoutWindow());
        // Asks by the same swap, and here the empty state can simply stay.
        ILoadProgress *after = setLoadProgress(nullptr);
        EXPECT_EQ(after, nullptr) << "the sink goes with the load";
    }
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TprogressForm *>(widget), nullptr);
}

namespace {

/** The family's rows as the database holds them: its id and its individuals' sexes. */
struct TStoredFamily
{
    // Stays at -1 when no family has the number, which callers use as the sign for not stored.
    int pedigreeID = -1;
    QString name;
    std::vector<int> sexes;
};

// Looks the family up by the number the user gave it and then its individuals by the database id.
// It reads through the open library's connection, so it must not be called after closedll. If the
// family is missing, the defaults come back and the second query is not run.
TStoredFamily storedFamily(const QString &number)
{
    TStoredFamily stored;
    QSqlQuery query(stirpex::pedigreeDBSource()->pedigreeConnection()->database());
    query.prepare(
        QStringLiteral("SELECT PedigreeID, PedigreeName FROM Pedigrees WHERE UserPedigreeID = ?"));
    query.addBindValue(number);
    if (!query.exec() || !query.next())
        return stored;
    stored.pedigreeID = query.value(0).toInt();
    stored.name = query.value(1).toString();
    // No order is asked for, so the sexes are comparable as a list only for families where order
    // does not matter, such as the one with a single individual.
    query.prepare(QStringLiteral("SELECT IndividualGender FROM Individuals WHERE PedigreeID = ?"));
    query.addBindValue(stored.pedigreeID);
    if (query.exec())
        while (query.next())
            stored.sexes.push_back(query.value(0).toInt());
    return stored;
}

} // namespace

// Follows a new family through its whole life: number form, date and name, the empty family stored
// before the window appears, a first individual made by a click, and the same individual after the
// library has been closed and opened again.
TEST_F(LibraryExports, ANewFamilyIsStoredEmptyAndItsFirstClickMakesItsFirstIndividual)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_TRUE(logOnAsBatchUser());
    QString proposal;
    const QString number =
        answerNewFamily(QStringLiteral("N"), QStringLiteral("Wren family"), &proposal);
    int shownSymbols = -1;
    TStoredFamily whileShown;
    // Runs while the window is shown. It first records what is on the screen and in the database,
    // then clicks, so the recorded state is the one from before the individual was made.
    scriptedPresenter().answerModal([&](QDialog &) {
        TPedigreeForm &window = *stirpex::pedigreeForm();
        shownSymbols = window.PedigreeObject().Pedigree().numSymbols();
        whileShown = storedFamily(number);
        // The right button makes a female.
        window.DisplayBoxMouseUp(Qt::RightButton, Qt::NoModifier, 120, 80);
        return int(mrOk);
    });
    // Answers the question that the click raises. It is queued here because showFamily runs the
    // window and the click in one go.
    scriptedPresenter().answerMessage(mrYes);
    int32_t type = 201;
    showFamily(&type, "", "1", "", "", nullptr);

    EXPECT_FALSE(proposal.isEmpty()) << "the next free number";
    ASSERT_EQ(scriptedPresenter().inputs.size(), 2u);
    EXPECT_EQ(scriptedPresenter().inputs[0].title, QStringLiteral("Pedigree information date"));
    EXPECT_EQ(scriptedPresenter().inputs[0].kind, TInputRequest::Date);
    EXPECT_EQ(scriptedPresenter().inputs[1].title, QStringLiteral("Pedigree name"));
    EXPECT_EQ(scriptedPresenter().inputs[1].initialText, number);
    EXPECT_EQ(shownSymbols, 0);
    // The row exists while the window is still open, so a family is kept even if nothing is drawn.
    EXPECT_GT(whileShown.pedigreeID, 0) << "stored before the window shows";
    EXPECT_TRUE(whileShown.sexes.empty());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Do you want to create a female symbol?"));
    const TStoredFamily stored = storedFamily(number);
    EXPECT_EQ(stored.pedigreeID, whileShown.pedigreeID);
    EXPECT_EQ(stored.name, QStringLiteral("Wren family"));
    EXPECT_EQ(stored.sexes, std::vector<int>{int(female)});

    // After a restart the family opens by its number with its individual.
    closedll();
    scriptedPresenter().reset();
    // The buffer still holds the reply of the first open, and the second simply writes over it
    // again.
    ASSERT_TRUE(open(buffer));
    // closedll has logged the user off, so the log-on has to be repeated after every reopening.
    ASSERT_TRUE(logOnAsBatchUser());
    std::vector<eSexes> reopened;
    scriptedPresenter().answerModal([&](QDialog &) {
        TPedigree &family = stirpex::pedigreeForm()->PedigreeObject().Pedigree();
        for (int i = 0; i < family.numSymbols(); ++i)
            reopened.push_back(family.getSymbol(i)->sex());
        return int(mrOk);
    });
    type = 601;
    // The number is held in a variable because showFamily takes a bare pointer to its characters.
    const QByteArray ansiNumber = number.toLatin1();
    showFamily(&type, ansiNumber.constData(), "", "", "", nullptr);
    EXPECT_EQ(reopened, std::vector<eSexes>{female});
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

namespace {

/** The stored individuals of a family in their stored order: number, sex, mother and father. */
QStringList storedIndividuals(int pedigreeID)
{
    QStringList rows;
    QSqlQuery query(stirpex::pedigreeDBSource()->pedigreeConnection()->database());
    // The number is stored as text, so it is cast for sorting: as text "10" would come before "9".
    query.prepare(QStringLiteral("SELECT IDNum, IndividualGender, MumID, DadID, "
                                 "InternalIndividualID FROM Individuals WHERE PedigreeID = ? "
                                 "ORDER BY CAST(IDNum AS INTEGER)"));
    query.addBindValue(pedigreeID);
    if (query.exec())
        while (query.next())
            rows << QStringLiteral("%1 sex %2 of %3+%4")
                        .arg(query.value(0).toString())
                        .arg(query.value(1).toInt())
                        .arg(query.value(2).toInt())
                        .arg(query.value(3).toInt());
    return rows;
}

/** The same for the family in memory, in its list order. */
QStringList individualsOf(const TPedigree &family)
{
    // Produces the same wording as storedIndividuals, so that the two lists can be compared as
    // strings. "0 sex 1 of 2+3" is individual 0, a female, whose mother is 2 and father is 3; -1
    // stands for no parent.
    QStringList rows;
    for (int i = 0; i < family.numSymbols(); ++i) {
        const TSymbol &s = *family.getSymbol(i);
        rows << QStringLiteral("%1 sex %2 of %3+%4")
                    .arg(s.PtNo())
                    .arg(int(s.sex()))
                    .arg(s.MumID())
                    .arg(s.DadID());
    }
    return rows;
}

} // namespace

// A host that asks for an individual while the window holds the family gets the window's next
// number, and the window's newcomers after him take the numbers after his: no two share one,
// and the family reads back with the links the window drew.
TEST_F(LibraryExports, AHostsIndividualAndTheWindowsNextNewcomerNeverShareANumber)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_TRUE(logOnAsBatchUser());
    const QString number = answerNewFamily(QStringLiteral("H"), QStringLiteral("Teal family"));
    int32_t hostNumber = -1;
    int32_t hostID = -1;
    // Starts at 0, so that the expected -1 can come only from the refused call.
    int32_t refused = 0;
    bool held = false;
    QStringList shown;
    scriptedPresenter().answerModal([&](QDialog &) {
        TPedigreeForm &window = *stirpex::pedigreeForm();
        TPedigree &family = window.PedigreeObject().Pedigree();
        // Her first, drawn by the window (the right button makes a female).
        window.DisplayBoxMouseUp(Qt::RightButton, Qt::NoModifier, 120, 80);
        int32_t pedigreeID = family.DBPedigreeID();
        // Asks whether the window holds this very family, which is the condition under which the
        // host's newcomer has to take the window's next number.
        held = window.PedigreeObject().holdsStoredFamily(pedigreeID);
        // Shown read-only for the moment, the family takes nobody, and the host is told so.
        family.setIsTemporarilyReadOnly(true);
        // Queued at this point, after the first click has used up the yes, so it goes to the
        // refusal. That is why the refusal is the second message in the list.
        scriptedPresenter().answerMessage(mrOk);
        refused = createIndividual(&pedigreeID, &hostNumber);
        // Lifted before the second call, or that would be refused as well.
        family.setIsTemporarilyReadOnly(false);
        // She has number 0, so the host's individual gets 1, and the parents drawn afterwards get
        // 2 and 3.
        hostID = createIndividual(&pedigreeID, &hostNumber);
        // Then her parents, the window's newcomers.
        family.clearSelections();
        family.selectSymbol(0, false);
        // Adds both parents of the selected individual, which is why the selection is first
        // cleared and then set to her alone.
        window.AddParentActionExecute();
        shown = individualsOf(family);
        return int(mrOk);
    });
    scriptedPresenter().answerMessage(mrYes);
    int32_t type = 201;
    showFamily(&type, "", "1", "", "", nullptr);

    EXPECT_TRUE(held);
    EXPECT_EQ(refused, -1);
    ASSERT_GE(scriptedPresenter().messages.size(), 2u);
    EXPECT_EQ(scriptedPresenter().messages[1].title, QStringLiteral("Creating individual"));
    EXPECT_GT(hostID, 0);
    EXPECT_EQ(hostNumber, 1);
    // The woman is 0 with mother 2 and father 3, the host's man is 1 and has no parents, and the
    // parents themselves have none. Had the host's number been given out twice, her links would
    // point at the wrong person.
    const QStringList expected{QStringLiteral("0 sex 1 of 2+3"),
                               QStringLiteral("1 sex 0 of -1+-1"),
                               QStringLiteral("2 sex 1 of -1+-1"),
                               QStringLiteral("3 sex 0 of -1+-1")};
    // Joined into one string so that a failure prints the two families in full.
    const QString want = expected.join(QStringLiteral("; "));
    EXPECT_EQ(shown.join(QStringLiteral("; ")), want);
    const int pedigreeID = storedFamily(number).pedigreeID;
    ASSERT_GT(pedigreeID, 0);
    EXPECT_EQ(storedIndividuals(pedigreeID).join(QStringLiteral("; ")), want);
    // Looks the individual up by the id the host received, to show that the id and the number
    // belong to the same row.
    QSqlQuery host(stirpex::pedigreeDBSource()->pedigreeConnection()->database());
    host.prepare(QStringLiteral("SELECT IDNum FROM Individuals WHERE InternalIndividualID = ?"));
    host.addBindValue(hostID);
    ASSERT_TRUE(host.exec() && host.next());
    EXPECT_EQ(host.value(0).toInt(), hostNumber);

    // After a restart the family opens with her parents, and the host's man stands alone.
    closedll();
    scriptedPresenter().reset();
    ASSERT_TRUE(open(buffer));
    ASSERT_TRUE(logOnAsBatchUser());
    QStringList reopened;
    scriptedPresenter().answerModal([&](QDialog &) {
        reopened = individualsOf(stirpex::pedigreeForm()->PedigreeObject().Pedigree());
        return int(mrOk);
    });
    type = 601;
    const QByteArray ansiNumber = number.toLatin1();
    showFamily(&type, ansiNumber.constData(), "", "", "", nullptr);
    EXPECT_EQ(reopened.join(QStringLiteral("; ")), want);
}

// A template chosen in the number form: no date or name is asked, and the window starts the
// new family from the stored template, named after it.
TEST_F(LibraryExports, ANewFamilyFromATemplateIsNamedAfterIt)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_TRUE(logOnAsBatchUser());
    const QString templateNumber =
        answerNewFamily(QStringLiteral("Template_Breast"), QStringLiteral("Breast template"));
    scriptedPresenter().answerModal(mrOk);
    int32_t type = 201;
    showFamily(&type, "", "1", "", "", nullptr);
    ASSERT_GT(storedFamily(templateNumber).pedigreeID, 0);

    scriptedPresenter().reset();
    // Cuts off the nine characters of "Template_", so "Template_Breast1700000000000" is offered as
    // "Breast1700000000000". The prefix in the number is what makes the stored family a template.
    const QString templateName = templateNumber.mid(int(std::strlen("Template_")));
    // Built from the template's number, so it is as new as that one and needs no second look at
    // the clock.
    const QString number = QStringLiteral("T") + templateName;
    QStringList offered;
    // Collects the offered templates before choosing one. The form must list the family stored a
    // moment ago, without its prefix.
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &form = dynamic_cast<TTemplateForm &>(dialog);
        for (int i = 0; i < form.TemplateCB()->count(); ++i)
            offered << form.TemplateCB()->itemText(i);
        form.NumberEB()->setText(number);
        form.TemplateCB()->setCurrentText(templateName);
        form.OKBtnClick();
        return form.result();
    });
    QString shownName;
    scriptedPresenter().answerModal([&](QDialog &) {
        shownName = stirpex::pedigreeForm()->PedigreeObject().Pedigree().name();
        return int(mrOk);
    });
    showFamily(&type, "", "1", "", "", nullptr);

    // The first entry stands for no template, so the real ones begin at place 1.
    EXPECT_EQ(offered.value(0), QStringLiteral("Not selected"));
    EXPECT_TRUE(offered.contains(templateName));
    EXPECT_TRUE(scriptedPresenter().inputs.empty()) << "neither the date nor the name";
    // The name is formed from the template's full number, with the prefix that the list leaves
    // out.
    EXPECT_EQ(shownName, QStringLiteral("From ") + templateNumber);
    EXPECT_EQ(storedFamily(number).name, QStringLiteral("From ") + templateNumber);
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}

namespace {

/** The stored positions of a family's annotations (rectangle and position) and individuals. */
std::vector<std::vector<int>> storedPositions(int pedigreeID)
{
    // Annotations come first with nine values each, then individuals with two. Callers rely on
    // this order: with one of each, row 0 is the annotation and row 1 the individual.
    std::vector<std::vector<int>> rows;
    QSqlQuery query(stirpex::pedigreeDBSource()->pedigreeConnection()->database());
    query.prepare(QStringLiteral("SELECT x0, y0, x1, y1, pX, pY, lockToSymbol, lockXDev, lockYDev FROM PedigreeObjects "
                                 "WHERE PedigreeID = ? ORDER BY ObjectID"));
    query.addBindValue(pedigreeID);
    if (query.exec())
        while (query.next())
            rows.push_back({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                            query.value(3).toInt(), query.value(4).toInt(), query.value(5).toInt(),
                            query.value(6).toInt(), query.value(7).toInt(), query.value(8).toInt()});
    query.prepare(QStringLiteral(
        "SELECT pX, pY FROM Individuals WHERE PedigreeID = ? ORDER BY InternalIndividualID"));
    query.addBindValue(pedigreeID);
    if (query.exec())
        while (query.next())
            rows.push_back({query.value(0).toInt(), query.value(1).toInt()});
    return rows;
}

} // namespace

// A new family's one individual and an annotation beside him come back where they were left
// each time the family is opened in a new run and closed again without an edit.
TEST_F(LibraryExports, AFamilyReopenedInNewRunsKeepsItsStoredPositions)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_TRUE(logOnAsBatchUser());
    const QString number = answerNewFamily(QStringLiteral("P"), QStringLiteral("Drift family"));
    // The note is placed 250 to the right of the person and 120 above him, far enough away that
    // the second click does not land on him.
    const TPoint person{120, 300};
    const TPoint note{person.X + 250, person.Y - 120};
    // The first click makes the individual, after its question has been answered with yes. The
    // second sets the place, and the double-click opens the annotation editor there, which takes
    // the second modal answer queued below.
    scriptedPresenter().answerModal([&](QDialog &) {
        TPedigreeForm &window = *stirpex::pedigreeForm();
        window.DisplayBoxMouseDown(Qt::LeftButton, Qt::NoModifier, person.X, person.Y);
        window.DisplayBoxMouseUp(Qt::LeftButton, Qt::NoModifier, person.X, person.Y);
        window.DisplayBoxMouseDown(Qt::LeftButton, Qt::NoModifier, note.X, note.Y);
        window.DisplayBoxMouseUp(Qt::LeftButton, Qt::NoModifier, note.X, note.Y);
        window.DisplayBoxDblClick();
        return int(mrOk);
    });
    scriptedPresenter().answerMessage(mrYes);
    scriptedPresenter().answerModal([](QDialog &dialog) {
        // The stream is returned by reference, so assigning to it is how the text gets into the
        // editor. The cast fails with an exception if another dialog is shown.
        dynamic_cast<IAnnotationEditor &>(dialog).annotationStream() =
            QByteArray("{\\rtf1 Beside him}");
        return int(mrOk);
    });
    int32_t type = 201;
    showFamily(&type, "", "1", "", "", nullptr);
    const int pedigreeID = storedFamily(number).pedigreeID;
    ASSERT_GT(pedigreeID, 0);
    const auto left = storedPositions(pedigreeID);
    ASSERT_EQ(left.size(), 2u) << "an annotation and an individual";

    // The annotation's distance from the individual in pixels, from its stored rows.
    const auto offset = [](const std::vector<std::vector<int>> &rows) {
        // The individual is stored in tenths of the separation unit and the annotation in pixels,
        // so the first is converted. With a unit of 40, a stored 25 is 25 * 40 / 10 = 100 pixels,
        // and an annotation at 350 is then 250 to the right. Multiplying before dividing keeps the
        // fraction that integer division would drop.
        const int unit = settings().SeparationUnits();
        return TPoint{rows[0][4] - rows[1][0] * unit / 10, rows[0][5] - rows[1][1] * unit / 10};
    };
    const TPoint placed = offset(left);
    const QByteArray ansiNumber = number.toLatin1();
    std::vector<std::vector<int>> first;
    // The first run may still shift the whole drawing, so it is checked for distance alone. The
    // second run supplies the positions to compare with, and the third must repeat them exactly.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        closedll();
        scriptedPresenter().reset();
        ASSERT_TRUE(open(buffer));
        ASSERT_TRUE(logOnAsBatchUser());
        scriptedPresenter().answerModal([](QDialog &) {
            // Shown and painted, as the window is on the screen.
            stirpex::pedigreeForm()->DisplayBox()->grab();
            return int(mrOk);
        });
        type = 601;
        showFamily(&type, ansiNumber.constData(), "", "", "", nullptr);
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        const auto stored = storedPositions(pedigreeID);
        ASSERT_EQ(stored.size(), 2u);
        const TPoint now = offset(stored);
        // One pixel of tolerance sideways, as the conversion from tenths of a unit rounds to whole
        // pixels. The height must match exactly.
        EXPECT_NEAR(now.X, placed.X, 1) << "the annotation stays beside the individual";
        EXPECT_EQ(now.Y, placed.Y) << "and as far above him";
        // Once moved to the standard origin and centred, a close without an edit stores what
        // was opened.
        if (run == 2) {
            // Taken from the second run because the drawing has settled by then. A drift that adds
            // a little at each opening would show in the third.
            first = stored;
        } else if (run > 2) {
            EXPECT_EQ(stored, first);
        }
    }
}

// A note read back with its family opens in the library's editor as a note of the session does,
// by a double-click and by "Annotation...", and the text given there is what is stored.
TEST_F(LibraryExports, AStoredNoteIsEditedAfterTheFamilyIsOpenedAgain)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_TRUE(logOnAsBatchUser());
    const QString number = answerNewFamily(QStringLiteral("P"), QStringLiteral("Note family"));
    // Draws an individual at 120, 300 and then opens the editor for a note at 370, 180, as the
    // test before this one does.
    scriptedPresenter().answerModal([](QDialog &) {
        TPedigreeForm &window = *stirpex::pedigreeForm();
        window.DisplayBoxMouseDown(Qt::LeftButton, Qt::NoModifier, 120, 300);
        window.DisplayBoxMouseUp(Qt::LeftButton, Qt::NoModifier, 120, 300);
        window.DisplayBoxMouseDown(Qt::LeftButton, Qt::NoModifier, 370, 180);
        window.DisplayBoxMouseUp(Qt::LeftButton, Qt::NoModifier, 370, 180);
        window.DisplayBoxDblClick();
        return int(mrOk);
    });
    scriptedPresenter().answerMessage(mrYes);
    scriptedPresenter().answerModal([](QDialog &dialog) {
        dynamic_cast<IAnnotationEditor &>(dialog).annotationStream() = QByteArray("{\\rtf1 First}");
        return int(mrOk);
    });
    int32_t type = 201;
    showFamily(&type, "", "1", "", "", nullptr);
    const int pedigreeID = storedFamily(number).pedigreeID;
    ASSERT_GT(pedigreeID, 0);
    // Reads the texts of the family's notes, one entry for each, so a second note made by mistake
    // would show as a longer list. The connection is fetched on every call, which lets the lambda
    // be used again after the library has been reopened.
    const auto storedText = [pedigreeID] {
        QSqlQuery query(stirpex::pedigreeDBSource()->pedigreeConnection()->database());
        query.prepare(QStringLiteral("SELECT content FROM PedigreeObjects WHERE PedigreeID = ? "
                                     "AND objectType = 2"));
        query.addBindValue(pedigreeID);
        QStringList texts;
        if (query.exec())
            while (query.next())
                texts << query.value(0).toString();
        return texts;
    };
    ASSERT_EQ(storedText(), QStringList{QStringLiteral("{\\rtf1 First}")});

    // The way to the editor and the text to give there. The texts differ between the cases, so an
    // edit that was not stored would leave the former one and be noticed.
    struct Case
    {
        const char *route;
        bool byDoubleClick;
        const char *text;
    };
    const QByteArray ansiNumber = number.toLatin1();
    for (const Case &c : {Case{"double-click", true, "{\\rtf1 Clicked}"},
                          Case{"Annotation...", false, "{\\rtf1 Commanded}"}}) {
        SCOPED_TRACE(c.route);
        closedll();
        scriptedPresenter().reset();
        ASSERT_TRUE(open(buffer));
        ASSERT_TRUE(logOnAsBatchUser());
        bool noteRead = false;
        scriptedPresenter().answerModal([&](QDialog &) {
            TPedigreeForm &window = *stirpex::pedigreeForm();
            // Painting comes first, as it would on the screen, before the note's rectangle is read
            // from the pedigree.
            window.DisplayBox()->grab();
            TPedigree &pedigree = window.PedigreeObject().Pedigree();
            noteRead = pedigree.numAnnotations() == 1;
            // Leaves early if the note did not come back, since the lines below would read an
            // annotation that is not there. The check of noteRead after showFamily then reports
            // it.
            if (!noteRead)
                return int(mrOk);
            const TRect box = pedigree.getAnnotation(0)->objectRect();
            pedigree.clearSelections();
            // Selects the note through a rectangle without width or height at its top left corner,
            // which amounts to a click on that corner. Both routes act on what is selected.
            pedigree.checkObjectsSelected(true, TRect{box.Left, box.Top, box.Left, box.Top});
            if (c.byDoubleClick)
                window.DisplayBoxDblClick();
            else
                window.AnnotationActionExecute();
            return int(mrOk);
        });
        // Answers the editor, which opens on top of the window. It stays pending if the route did
        // not lead there.
        scriptedPresenter().answerModal([&c](QDialog &dialog) {
            dynamic_cast<IAnnotationEditor &>(dialog).annotationStream() = QByteArray(c.text);
            return int(mrOk);
        });
        type = 601;
        showFamily(&type, ansiNumber.constData(), "", "", "", nullptr);
        EXPECT_TRUE(noteRead);
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << "the editor was shown";
        // Read once more in a new run, the note has the text given.
        closedll();
        scriptedPresenter().reset();
        ASSERT_TRUE(open(buffer));
        ASSERT_TRUE(logOnAsBatchUser());
        QByteArray reread;
        scriptedPresenter().answerModal([&](QDialog &) {
            TPedigree &pedigree = stirpex::pedigreeForm()->PedigreeObject().Pedigree();
            if (pedigree.numAnnotations() == 1)
                reread = pedigree.getAnnotation(0)->stream();
            return int(mrOk);
        });
        showFamily(&type, ansiNumber.constData(), "", "", "", nullptr);
        EXPECT_EQ(storedText(), QStringList{QString::fromLatin1(c.text)});
        // In memory the stream carries one zero byte after the text, which has to be added to the
        // expected value. The text read from the database compares equal without it.
        EXPECT_EQ(reread, QByteArray(c.text).append('\0'));
    }
}

// Without a usable number there is no family: the load ends after the number form, without
// questions, messages or a window.
TEST_F(LibraryExports, ANewFamilyWithoutANumberIsNotStored)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_TRUE(logOnAsBatchUser());
    // The number form cancelled, and left with a number of blanks only.
    for (const std::optional<QString> &answer :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("  "))}) {
        scriptedPresenter().reset();
        scriptedPresenter().answerModal([answer](QDialog &dialog) {
            auto &form = dynamic_cast<TTemplateForm &>(dialog);
            if (!answer) {
                form.CancelBtnClick();
            } else {
                form.NumberEB()->setText(*answer);
                form.OKBtnClick();
            }
            return form.result();
        });
        int32_t type = 214;
        showFamily(&type, "", "1", "", "", nullptr);
        // The one dialog is the number form itself.
        EXPECT_EQ(scriptedPresenter().modals.size(), 1u) << "no window for a family not made";
        EXPECT_TRUE(scriptedPresenter().inputs.empty());
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
}

// ---- disease lists at openDll ----

TEST_F(LibraryExports, OpenDllPutsTheFallbackDiseaseListInPlaceOnlyWhenItIsMissing)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    // The path is read while the library is open, because closing empties the user object and its
    // folders.
    const QString fallback =
        UserDetails().CommonDataPathName() + QStringLiteral("RidozaRovoVudu.dsl");
    closedll();
    // Makes sure the second open finds no file, whatever was there before.
    QFile::remove(fallback);

    ASSERT_TRUE(open(buffer));
    TDiseaseList list;
    ASSERT_TRUE(list.read(fallback));
    EXPECT_FALSE(list.isEmpty());
    // A host without the administration form finds the editor by its type name.
    const QMetaType editor = QMetaType::fromName("TDiseaseListForm*");
    ASSERT_TRUE(editor.isValid());
    EXPECT_STREQ(editor.metaObject()->className(), "TDiseaseListForm");
    closedll();

    ASSERT_TRUE(TDiseaseList::fromLines({QStringLiteral("Ours")}).write(fallback));
    ASSERT_TRUE(open(buffer));
    ASSERT_TRUE(list.read(fallback));
    // Any other content would mean that opening had overwritten the user's list.
    EXPECT_EQ(list.lines(), QStringList{QStringLiteral("Ours")});
    closedll();
    // Removes the one-line list, so that later tests get the fallback written anew instead of this
    // one.
    QFile::remove(fallback);
}

// ---- end of disease lists at openDll ----

// The user database is reached while the library is open: the settings found the new
// installation's user table as they were made, and closedll takes the reader back.
TEST_F(LibraryExports, TheUserDatabaseIsReachedOnlyWhileTheLibraryIsOpen)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_NE(userDatabase(), nullptr);
    EXPECT_EQ(TScopedInstance<IUserDataReader>::installed(), userDatabase());
    EXPECT_TRUE(userDatabase()->connectionSet());
    // The first user table is found from the user database. Its place, 0, is the one used for the
    // user's fields in the next test.
    EXPECT_EQ(settings().getTableNames(0), QStringLiteral("Tumours"));
    closedll();
    EXPECT_EQ(userDatabase(), nullptr);
    EXPECT_EQ(TScopedInstance<IUserDataReader>::installed(), nullptr);
}

// The user's symbol rules mark the symbols and label the key while the library is open.
TEST_F(LibraryExports, OpenDllPutsTheUserSymbolRulesInPlaceAndClosedllTakesThemBack)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_NE(symFields(), nullptr);
    const QString tumours = QStringLiteral("Tumours");
    // The first rule marks a symbol with a plus when the grade is above 2. The second has no
    // condition and is there for its label, which should appear in the key as "ER = ERDone".
    symFields()->addRule(std::make_unique<TUserSymbols>(tumours,
                                                        QStringLiteral("BrCaGrade"),
                                                        QStringLiteral(">"),
                                                        QStringLiteral("i"),
                                                        QStringLiteral("2"),
                                                        ePlus,
                                                        QString()));
    symFields()->addRule(std::make_unique<TUserSymbols>(tumours,
                                                        QStringLiteral("ERDone"),
                                                        QString(),
                                                        QString(),
                                                        QString(),
                                                        clearSymbol,
                                                        QStringLiteral("ER")));
    // The row belongs to accession number 11 in pedigree 7 and has the grade 3, which is above the
    // rule's 2. Number and pedigree must match the symbol and the call below.
    QSqlQuery insert(userDatabase()->connection().database());
    ASSERT_TRUE(insert.exec(QStringLiteral(
        "INSERT INTO Tumours (AccessionNo, PedigreeID, BrCaGrade) VALUES ('11', 7, 3)")))
        << insert.lastError().text().toStdString();
    // The field's place in the table is looked up by name. It would be -1 if the field were
    // missing, which the next line catches.
    const int grade = int(userDatabase()->fieldNames(tumours).indexOf(QStringLiteral("BrCaGrade")));
    ASSERT_GE(grade, 2);
    // Selects the grade as the one field to fetch from table 0, the tumours.
    settings().setUserFields(0, {grade});
    TPedigree pedigree;
    // The symbol's id is what ties it to the row's accession number.
    pedigree.addSymbol()->setDBID(PedigreeDB, QStringLiteral("11"));
    settings().getUserData(7, pedigree);
    // 3 is above 2, so the rule applies and the plus is in the symbol's set.
    EXPECT_TRUE(pedigree.getSymbol(0)->SymbolSet().contains(ePlus));
    EXPECT_EQ(Manifestations().abbreviations(), QStringList{QStringLiteral("ER = ERDone")});
    pedigree.FreeObjects();

    closedll();
    // Building the key again after closing gives nothing, because the rules that label it went
    // with the library.
    Manifestations().addAbbreviations();
    EXPECT_TRUE(Manifestations().abbreviations().isEmpty());
}

// The CSV export's field selection is the library's form, on its user database, while it is open.
// The family-history XML source answers its codes with its file dialog; a family handed to the
// XML export reaches it, and the user is told that no file was written.
TEST_F(LibraryExports, TheXMLSourceAsksForItsFileAndItsExportWritesNoFile)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    logOn(1u << TUserDetails::kEditor);
    scriptedPresenter().reset();
    // An empty name stands for a cancelled file dialog, and cancelling must not raise a message.
    scriptedPresenter().answerFile(QString());
    int32_t type = 111;
    showFamily(&type, "", "", "", "", nullptr);
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_EQ(scriptedPresenter().files[0].title, QStringLiteral("Locate the XML family file"));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    scriptedPresenter().reset();
    // The export tells the user that nothing was written, so it needs an answer even though no
    // file dialog appears.
    scriptedPresenter().answerMessage(mrOk);
    TTemporaryPedigree family;
    family->ExportToXML();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("No XML file has been written."));
    EXPECT_TRUE(scriptedPresenter().files.empty());
    closedll();
}

// The maker gives the library's form while the library is open and a null pointer afterwards, so
// callers have to test the result before using it.
TEST_F(LibraryExports, OpenDllInstallsTheCsvFieldSelectionAndClosedllTakesItBack)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    std::unique_ptr<ICsvOutputForm> made = makeCsvOutputForm();
    // The maker returns the general interface; the cast shows that it is the library's own form
    // and gives access to its tabs.
    auto *form = dynamic_cast<TcsvOutputForm *>(made.get());
    ASSERT_NE(form, nullptr);
    // Called by hand because the form is not put on the screen here, and the tabs are checked
    // after it. The first one must be the user database's table.
    form->FormShow();
    ASSERT_GE(form->tabCount(), 1);
    EXPECT_EQ(form->additionalPgCtl()->tabText(0), QStringLiteral("Tumours"));
    // The form works on the library's user database, so it is destroyed before the library is
    // closed.
    made.reset();
    closedll();
    EXPECT_EQ(makeCsvOutputForm(), nullptr);
}

// The library answers the loader's "find" loads with its find-pedigree dialog while it is open:
// the dialog searches the library's database source, owned by the source's window.
TEST_F(LibraryExports, OpenDllMakesTheFindDialogThePromptAndClosedllTakesItBack)
{
    EXPECT_FALSE(TScopedInstance<TFindPedigreePrompt>::installed());
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    logOn(1u << TUserDetails::kEditor);
    scriptedPresenter().reset();

    const auto *installed = TScopedInstance<TFindPedigreePrompt>::installed();
    ASSERT_TRUE(installed && installed->ask);
    // A copy of the function, which the call below uses in the way the loader would.
    const auto prompt = installed->ask;
    EXPECT_TRUE(QMetaType::fromName("TFindPedigreeForm*").isValid());
    ASSERT_TRUE(stirpex::pedigreeDBSource());
    // Checks from inside the dialog that it searches the library's source and belongs to the
    // window, then presses the real cancel button, so that the form's own handling sets the
    // result. A cancelled search gives an empty answer.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto *form = qobject_cast<TFindPedigreeForm *>(&dialog);
        EXPECT_TRUE(form);
        if (form) {
            EXPECT_EQ(form->source(), stirpex::pedigreeDBSource());
        }
        EXPECT_EQ(dialog.parentWidget(), stirpex::pedigreeForm());
        dialog.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        return dialog.result();
    });
    // The loader asks with the source's owner, the window.
    EXPECT_FALSE(prompt(stirpex::pedigreeDBSource()->parent()).has_value());
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TFindPedigreeForm")});

    closedll();
    EXPECT_FALSE(TScopedInstance<TFindPedigreePrompt>::installed());
}

// ---- "Load from Pedigree database": code 617 through the find dialog ----

// The launcher's "P" asks for code 617: the find dialog (scripted here, in place of the one
// openDll installs) chooses the family and the individual by its number, and the window shows
// that family with that individual selected; a cancelled dialog shows no window.
TEST_F(LibraryExports, TheFindDialogsFamilyShowsWithItsChosenIndividualSelected)
{
    std::string buffer = launcherBuffer();
    ASSERT_TRUE(open(buffer));
    ASSERT_TRUE(logOnAsBatchUser());
    ASSERT_NE(stirpex::pedigreeForm()->InsertMenu(), nullptr);
    QStringList entries;
    for (const QAction *action : stirpex::pedigreeForm()->InsertMenu()->actions())
        entries << action->text();
    EXPECT_TRUE(entries.contains(QStringLiteral("Append from Pedigree database")))
        << qPrintable(entries.join(QLatin1Char('|')));
    // The family files' source offers its two appends there too.
    EXPECT_TRUE(entries.contains(QStringLiteral("Append from .fam FILE")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Append from GEDCOM")));

    // A family of three whose numbers are not their places.
    const QString number =
        QStringLiteral("F") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QSqlDatabase db = stirpex::pedigreeDBSource()->pedigreeConnection()->database();
    // The next free id for both tables in a single query. COALESCE turns the null maximum of an
    // empty table into 0, so the first id would be 1.
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT COALESCE(MAX(PedigreeID), 0) + 1, "
                                          "(SELECT COALESCE(MAX(InternalIndividualID), 0) + 1 "
                                          "FROM Individuals) FROM Pedigrees"))
                && query.next());
    const int pedigreeID = query.value(0).toInt();
    const int firstIndividual = query.value(1).toInt();
    // The row is written directly instead of through the window, which lets the individuals have
    // numbers with gaps between them.
    query.prepare(QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, PedigreeName, "
                                 "NumberSystem, Author, PedigreeSize, IsInUse, LockedBy) VALUES "
                                 "(?, ?, 'Found', 0, 'GEDCOMuser', 3, 0, 'Nil')"));
    query.addBindValue(pedigreeID);
    query.addBindValue(number);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    // With 1, 5 and 9 at places 0, 1 and 2, a number taken for a place would select the wrong
    // individual or none.
    const char *const idNums[] = {"1", "5", "9"};
    for (int i = 0; i < 3; ++i) {
        query.prepare(QStringLiteral(
            "INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum, IndividualGender, "
            "IndividualState, DadID, MumID, Forenames, Surname, NumIndividualsRepresented, "
            "Proband, ProbandPos, Visible, HideInfo, DeletionNum, pX, pY, PregnancyNumber, "
            "TwinID, lockToSymbol) VALUES (?, ?, ?, ?, 0, ?, ?, ?, 'Found', 1, 0, 0, -1, 0, -1, "
            "?, 4, -1, -1, -1)"));
        query.addBindValue(firstIndividual + i);
        query.addBindValue(pedigreeID);
        query.addBindValue(QLatin1String(idNums[i]));
        // The middle individual is the female. The third has the other two as parents, father 0
        // and mother 1, so the links go by place and not by the numbers 1 and 5. The other two
        // have -1, no parents. The positions run 10, 16, 22, side by side on one line.
        query.addBindValue(i == 1 ? 1 : 0);
        query.addBindValue(i == 2 ? 0 : -1);
        query.addBindValue(i == 2 ? 1 : -1);
        query.addBindValue(QStringLiteral("Person %1").arg(i));
        query.addBindValue(10 + 6 * i);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }

    int asked = 0;
    // Empty at first, which is what a cancelled dialog gives. It is filled before the second load.
    std::optional<TFindPedigreeAnswer> answer;
    // Made after openDll, so that it covers the dialog the library has installed. The lambda
    // refers to the two variables above, which lets the same prompt cancel the first time and
    // answer the second.
    TFreshInstance<TFindPedigreePrompt> prompt(TFindPedigreePrompt{[&](QObject *) {
        ++asked;
        return answer;
    }});

    int32_t type = 617;
    scriptedPresenter().reset();
    showFamily(&type, "", "1", "", "", nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(scriptedPresenter().modals.empty()) << "cancelled: no window";

    // The family's number and the individual's own number, 9, as the user would see them, not
    // database ids.
    answer = TFindPedigreeAnswer{number, false, 9};
    QString shownNumber;
    int shownSymbols = -1;
    QString selected;
    scriptedPresenter().answerModal([&](QDialog &) {
        TPedigree &family = stirpex::pedigreeForm()->PedigreeObject().Pedigree();
        shownNumber = family.PedigreeNumber();
        shownSymbols = family.numSymbols();
        // Negative when nothing is selected, in which case a marker text is recorded so that the
        // comparison fails with a readable value.
        const int index = family.selectedSymbol();
        selected = index >= 0 ? family.getSymbol(index)->FirstName() : QStringLiteral("(none)");
        return int(mrOk);
    });
    showFamily(&type, "", "1", "", "", nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(shownNumber, number);
    EXPECT_EQ(shownSymbols, 3);
    // Number 9 is the third individual, at place 2, whose name was built from that place.
    EXPECT_EQ(selected, QStringLiteral("Person 2")) << "the individual numbered 9";
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}
