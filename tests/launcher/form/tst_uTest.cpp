/*
 * Drives the real start-up form against a stub library and checks what the user sees and which
 * calls reach that library. Constructing the form already opens the library, logs on and may ask
 * questions, so a test sets environment switches, command line, settings file and scripted answers
 * first. The stub appends its calls to a log file, which the fixture reads back as lists of
 * fields; many tests delete that log after construction so that just the calls of the next command
 * remain. Closing the form writes the settings file and closes the library, so checks of stored
 * values come after it. A hook called by the stub during a family display captures the form's
 * state at that moment in globals.
 */
#include "TEnvironmentOverride.h"
#include "TLoopbackHttpServer.h"
#include "TScriptedPresenter.h"
#include "caseName.h"
#include "foundation/uAnsi.h"
#include "foundation/uGlobalSettingsFile.h"
#include "foundation/uIniFile.h"
#include "launcher/uSplashForm.h"
#include "launcher/uTest.h"
#include "launcher/uUserDirectory.h"
#include "window/swf/forms/uSWFViewer.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The form is given this bare name, while setShowFamilyHook puts the program's folder in front of
// it, so the stub has to lie beside the test program.
const char *const kStub = "libStirpexStub.so";
// Section and key under which the log-on name is stored; earlierRun writes them and storedUserName
// reads them, so both sides must keep the same spelling.
const QString kUser = QStringLiteral("User");
const QString kUserName = QStringLiteral("User name");

// Whether this file exists decides if the form behaves as on a first run and offers the manual.
// The rest of the path is appended without a separator, so the folder's name has to end in one.
QString settingsFile()
{
    return getUserDataFolder() + QStringLiteral("Lineacor/Famyra.ini");
}

// Where Shift+"P" has the library save the drawing.
QString pictureFile()
{
    return getUserDataFolder() + QStringLiteral("Lineacor/ped.jpg");
}

QString manualFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Getting started.pdf");
}

// Ends in a slash so that tests can append a page name directly. It lies under the common data
// folder, not the user's, and SetUp empties it because pages left by another test would change
// what a help click does.
QString helpFolder()
{
    return getCommonDataFolder() + QStringLiteral("Lineacor/Stirpex.help/");
}

// Row tops as the form is designed: the new-family row first, 47 pixels apart.
int rowTop(int row)
{
    // Row 0 is at 30, row 1 at 77 and row 9 at 453. Tests pass the row on which a button should
    // end up after the hidden rows above it have been closed up.
    return 30 + 47 * row;
}

// What the stand-in library saw while the form ran.
TStartupForm *gForm = nullptr;
// The initial values are the opposite of what sessionEndIsRefusedWhileAFamilyShows expects, so a
// hook that did not run makes that test fail instead of passing by accident.
struct WhileShowing
{
    bool showingFamily = false;
    bool hidden = false;
    bool busyCursor = false;
    bool quitsOnLastWindowClosed = true;
    // Empty means the question was not asked. An empty optional is not equal to false, so the test
    // can tell a refusal from a hook that did not run.
    std::optional<bool> sessionMayEnd;
};
// Global, like gForm, because the hook is a plain function pointer and can carry no context of its
// own.
WhileShowing gWhileShowing;

// Runs inside the form's call to showFamily, when the form is blocked and the test body cannot
// look at it. gForm must point to the live form before this hook is set.
void duringShowFamily()
{
    gWhileShowing.showingFamily = gForm->showingFamily;
    gWhileShowing.hidden = gForm->isHidden();
    // overrideCursor() gives null when no override is in force, so it is tested before its shape
    // is read.
    gWhileShowing.busyCursor =
        QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    gWhileShowing.quitsOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    // Asked at this point the form should refuse and stay open. The same call made outside a
    // family display closes the form, so it is more than a query.
    gWhileShowing.sessionMayEnd = gForm->WMQueryEndSession();
}

// Gives each test a log folder of its own, neutral stub switches, an empty command line and no
// settings file. A test that wants anything but a first run calls earlierRun before it constructs
// the form.
class StartupForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // place for its log.
        ASSERT_TRUE(fLogFolder.isValid());
        fLog = fLogFolder.filePath(QStringLiteral("calls.log"));
        // The stub learns the log's path through the environment, so this must be set before a
        // form makes the library's first call.
        setEnvironment("STIRPEX_STUB_LOG", fLog.toLocal8Bit());
        // The stub's switches start without a value, so that one inherited from the surrounding
        // shell cannot decide a result. Tests set the ones they need afterwards.
        for (const char *name : {"STIRPEX_STUB_REPLY",
                                 "STIRPEX_STUB_OPEN",
                                 "STIRPEX_STUB_LOGON",
                                 "STIRPEX_STUB_ADMIN",
                                 "STIRPEX_STUB_NAME",
                                 "STIRPEX_STUB_COPY"})
            setEnvironment(name, std::nullopt);
        QFile::remove(settingsFile());
        QDir(helpFolder()).removeRecursively();
        // Static on the form's class and read when a form is constructed, so it has to be set
        // beforehand. missingLibraryLeavesEveryRowAndOnlyHelpAndExit replaces it within its own
        // body.
        TStartupForm::setMainLibraryFileName(QString::fromLatin1(kStub));
        arguments({});
        // Records the file in place of starting a viewer. The lambda reads fOpenerWorks when it is
        // called, so a test may still change the answer after this point.
        fUrlOpener->opener = [this](const QUrl &url) {
            fOpened.push_back(url.toLocalFile());
            return fOpenerWorks;
        };
        // These two outlive a single test, unlike the fixture's members, so the previous test's
        // snapshot and hook have to be cleared by hand.
        gWhileShowing = {};
        setShowFamilyHook(nullptr);
    }

    // The test's form is a local of its body and already gone here. The hook goes before gForm is
    // cleared, so that at no time is a hook in place that would follow a null pointer.
    void TearDown() override
    {
        setShowFamilyHook(nullptr);
        gForm = nullptr;
        TStartupForm::setMainLibraryFileName({});
    }

    // The overrides are kept in the fixture, so a value stays in force through the rest of the
    // test body. Calling this again for the same name, as the loops do, adds a further override
    // over the earlier one.
    void setEnvironment(const char *name, const std::optional<QByteArray> &value)
    {
        fEnvironment.push_back(std::make_unique<TEnvironmentOverride>(name, value));
    }

    // Takes what follows the program name. The program's path is put in front because element 0 of
    // an argument list holds it, so arguments({}) describes a start without switches.
    void arguments(QStringList rest)
    {
        rest.prepend(QCoreApplication::applicationFilePath());
        fArguments->arguments = rest;
    }

    // Reaches into the same library the form loads. Destroying a QLibrary object does not unload
    // the library, so the hook stays set after this function returns; passing null removes it.
    static void setShowFamilyHook(void (*hook)())
    {
        QLibrary stub(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                      + QLatin1String(kStub));
        using TSetHook = void (*)(void (*)());
        // If the library or the symbol cannot be found, nothing is set and nothing is reported
        // here. A test relying on the hook then fails on the untouched values in gWhileShowing.
        if (auto set = reinterpret_cast<TSetHook>(stub.resolve("stubSetShowFamilyHook")))
            set(hook);
    }

    /** A "Famyra.ini" from an earlier run, so the manual is not offered. */
    static void earlierRun(const QString &userName)
    {
        // The folder may not exist yet on a fresh account. A failed ASSERT here returns from this
        // helper alone; the calling test carries on with the failure recorded.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
        TMemIniFile ini(settingsFile());
        ini.WriteString(kUser, kUserName, userName);
        // Until this call the values exist in memory only, and the form would still take the start
        // for a first run.
        ASSERT_TRUE(ini.UpdateFile());
    }

    // Opens the file anew each time, so it sees what the form has written since. The default
    // "(none)" separates a missing key from a name stored empty.
    static QString storedUserName()
    {
        return TMemIniFile(settingsFile()).ReadString(kUser, kUserName, QStringLiteral("(none)"));
    }

    /** The stand-in's calls, each split at its tabs. */
    std::vector<QStringList> calls() const
    {
        std::vector<QStringList> result;
        QFile file(fLog);
        // A log that does not exist counts as no calls. Tests depend on this: they delete the file
        // and then expect an empty list when a command is not allowed.
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The newline at the end of the log gives an empty last piece, which is dropped. Empty
            // fields inside a line are kept: "showFamily", "617", "", "1", "anna", "", "0" comes
            // back as seven fields, so positions stay fixed even where an argument is empty.
            if (!line.isEmpty())
                result.push_back(fromWindows1252(line).split(QLatin1Char('\t')));
        }
        return result;
    }

    // Taking the first field is sound for any call, because splitting a non-empty line gives at
    // least one piece.
    QStringList callNames() const
    {
        QStringList names;
        for (const QStringList &call : calls())
            names.append(call.first());
        return names;
    }

    // Looks at the first showFamily in the log and drops the call's name, leaving code, number,
    // id, user, additional information and the reserved value. Without such a call the list is
    // empty, which is how the tables express that nothing was opened.
    QStringList showFamilyArguments() const
    {
        for (const QStringList &call : calls()) {
            if (call.first() == QLatin1String("showFamily"))
                return call.mid(1);
        }
        return {};
    }

    // Finds the name sent at log-on, the first argument of isUserAdministrator. An empty result
    // means the call was made with an empty name, while "(not called)" means it was not made.
    QString logOnName() const
    {
        for (const QStringList &call : calls()) {
            if (call.first() == QLatin1String("isUserAdministrator"))
                return call.value(1);
        }
        return QStringLiteral("(not called)");
    }

    // Several rounds, because handling one event can post another, as when a form that is shown
    // closes itself and then deletes a child.
    static void letEventsRun()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Joins the enabled letters in the order in which clickChars yields them. The expected strings
    // are therefore written with digits first and then letters in ascending order, such as "3ACD".
    static QString letters(const TStartupForm &form)
    {
        QString text;
        for (const char c : form.clickChars)
            text.append(QLatin1Char(c));
        return text;
    }

    QTemporaryDir fLogFolder;
    QString fLog;
    // Destroyed with the fixture, after the test body and its forms are gone, so the stub's
    // switches hold for as long as a form can call it.
    std::vector<std::unique_ptr<TEnvironmentOverride>> fEnvironment;
    // Local paths handed to the opener, in order, including those it reported it could not open.
    std::vector<QString> fOpened;
    bool fOpenerWorks = true;
    TFreshInstance<TStartupForm::TArgumentsGiven> fArguments;
    TFreshInstance<TStartupForm::TUrlOpenerGiven> fUrlOpener;
};

TEST_F(StartupForm, offersTheManualOnceAndWritesTheSettingsAsUtf16)
{
    // The stub's answer holds the name, then further fields split by bars; the form keeps "anna"
    // alone. The bar after \xac also ends the hex escape, which would otherwise swallow the "c" as
    // another hex digit.
    setEnvironment("STIRPEX_STUB_NAME", QByteArrayLiteral("anna|\xac|c"));
    // Queued before the form exists, because the constructor itself puts the question and takes
    // the answer.
    scriptedPresenter().answerMessage(mrCustomFirst); // Continue
    {
        TStartupForm form;
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &offer = scriptedPresenter().messages.front();
        EXPECT_EQ(offer.title, QStringLiteral("Using Lineacor"));
        EXPECT_EQ(offer.instruction,
                  QStringLiteral("Before running Lineacor for the first time, do you want to look "
                                 "at the \"Getting started\" manual?"));
        EXPECT_EQ(offer.content,
                  QStringLiteral("It is recommended that you do so as it describes how to log on "
                                 "for the first time, how to create new users and how to create a "
                                 "simple pedigree."));
        EXPECT_EQ(offer.icon, tiQuestion);
        EXPECT_EQ(offer.commonButtons, 0u);
        EXPECT_EQ(offer.customButtons, (QStringList{"Continue", "Show pdf"}));
        // Custom buttons are numbered from mrCustomFirst in list order, so the default is the
        // second one, "Show pdf", and not "Continue".
        EXPECT_EQ(offer.defaultButton, mrCustomFirst + 1);
        EXPECT_TRUE(fOpened.empty());
        EXPECT_FALSE(QFile::exists(settingsFile())) << "written at close, not before";
        // The settings are written here, which is why the file is read only after this block.
        form.close();
    }
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xff\xfe")) << "UTF-16 with byte-order mark";
    EXPECT_EQ(storedUserName(), QStringLiteral("anna"));

    // The second start offers nothing (the script is empty) and offers the stored name.
    scriptedPresenter().reset();
    // Removes the first form's log-on. logOnName returns the first match in the log, so otherwise
    // it would report that call and not the second start's.
    QFile::remove(fLog);
    TStartupForm again;
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_EQ(logOnName(), QStringLiteral("anna"));
    again.close();
}

// Each round is a first run in which the user chooses the manual. A missing file and an opener
// that fails both end in a second message naming the file; success shows nothing more.
TEST_F(StartupForm, showPdfOpensTheManualOrSaysWhyNot)
{
    struct Case
    {
        const char *name;
        bool fileThere;
        bool openerWorks;
        bool told;
    };
    // The manual lies in the program's folder, which every case of this program shares when
    // CTest runs them side by side: only this test touches it, and it leaves none behind.
    struct RemoveManual
    {
        // A destructor does this so that the manual is removed even when an ASSERT leaves the test
        // early.
        ~RemoveManual() { QFile::remove(manualFile()); }
    } removeManual;
    for (const Case &c : {Case{"missing", false, true, true},
                          Case{"nothingOpensIt", true, false, true},
                          Case{"opened", true, true, false}}) {
        SCOPED_TRACE(c.name);
        // Closing the form in the round before wrote this file, and with it present the manual
        // would not be offered again.
        QFile::remove(settingsFile());
        QFile::remove(manualFile());
        fOpened.clear();
        scriptedPresenter().reset();
        if (c.fileThere) {
            QFile manual(manualFile());
            // An empty file will do, since the opener only records its path.
            ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
        }
        fOpenerWorks = c.openerWorks;
        scriptedPresenter().answerMessage(mrCustomFirst + 1); // Show pdf
        if (c.told)
            scriptedPresenter().answerMessage(mrOk);
        TStartupForm form;
        // One message is the offer, and the second, when expected, is the notice that the manual
        // could not be shown.
        EXPECT_EQ(scriptedPresenter().messages.size(), c.told ? 2u : 1u);
        if (c.told) {
            EXPECT_TRUE(scriptedPresenter().messages.back().instruction.contains(
                QStringLiteral("Getting started.pdf")));
        }
        // With the file present the opener is asked even in the round where it fails, so the path
        // is recorded there too. With the file missing it is not asked at all.
        EXPECT_EQ(fOpened,
                  c.fileThere ? std::vector<QString>{manualFile()} : std::vector<QString>{});
        form.close();
    }
}

// Checks the arguments of the opening call: a handle, the stated length, nil, the help routine and
// the padded path. The path is followed by 508 blanks that count towards the length, so a path of
// 40 characters is announced as 548.
TEST_F(StartupForm, opensTheLibraryWithThePaddedPathAndTheHelpRoutine)
{
    earlierRun(QStringLiteral("anna"));
    TStartupForm form;
    // Guards the next line, since front() on an empty vector is undefined.
    ASSERT_FALSE(calls().empty());
    const QStringList open = calls().front();
    ASSERT_EQ(open.value(0), QStringLiteral("openDll"));
    EXPECT_EQ(open.value(1), QStringLiteral("handle"));
    const QString path = QCoreApplication::applicationFilePath();
    EXPECT_EQ(open.value(2).toInt(), path.size() + 508);
    EXPECT_EQ(open.value(3), QStringLiteral("nil"));
    EXPECT_EQ(open.value(4), QStringLiteral("help"));
    EXPECT_EQ(open.value(5), path + QString(508, QLatin1Char(' ')));
    EXPECT_TRUE(form.dllOpened);
    EXPECT_TRUE(form.validUser);
    EXPECT_TRUE(form.startedOK);
    EXPECT_TRUE(form.findChild<QLabel *>(QStringLiteral("VersionLabel"))
                    ->text()
                    .startsWith(QStringLiteral("Version ")));
    // Short version numbers are filled up with zeros to four parts, and one that already has four
    // is left as it is.
    EXPECT_EQ(fourNumberVersion(QStringLiteral("4.2")), QStringLiteral("4.2.0.0"));
    EXPECT_EQ(fourNumberVersion(QStringLiteral("4.2.0.7")), QStringLiteral("4.2.0.7"));
    form.close();
}

// One start of the form with the stub's answers and the rows and letters that should follow. Rows
// that a case does not list are not checked.
struct RowsCase
{
    // Becomes part of the test's name through caseName, so it must be unique in its table and
    // consist of characters that GoogleTest accepts there.
    const char *name;
    QByteArray reply;
    QByteArray userName; // with the rights
    bool administrator;
    const char *letters;
    // Row index each left-hand row stands on, -1 when hidden.
    std::vector<std::pair<const char *, int>> rows;
    const char *adminCaption;
};

class StartupFormRows : public StartupForm, public ::testing::WithParamInterface<RowsCase>
{
};

// The constructor alone settles the rows and letters, so the form is not shown. Reply, name and
// administrator switch have to be set before it, since they are read during the log-on.
TEST_P(StartupFormRows, showsTheRowsTheReplyAndTheRightsAllow)
{
    const RowsCase &c = GetParam();
    earlierRun(QStringLiteral("anna"));
    setEnvironment("STIRPEX_STUB_REPLY", c.reply);
    setEnvironment("STIRPEX_STUB_NAME", c.userName);
    setEnvironment("STIRPEX_STUB_ADMIN", c.administrator ? "1" : "0");
    TStartupForm form;
    EXPECT_EQ(letters(form), QLatin1String(c.letters));
    for (const auto &[name, row] : c.rows) {
        SCOPED_TRACE(name);
        const auto *button = form.findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        // isHidden tells whether a button was hidden explicitly, so it works on a form that has
        // not been shown; isVisible would be false for all of them here.
        EXPECT_EQ(button->isHidden(), row < 0);
        if (row >= 0) {
            // A hidden button's position has no meaning, so the top is compared for shown rows
            // only.
            EXPECT_EQ(button->y(), rowTop(row));
        }
    }
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("AdminLabel"))->text(),
              QLatin1String(c.adminCaption));
    EXPECT_EQ(form.userName(), QStringLiteral("anna"));
    form.close();
}

// Each hidden row between Pedigree and a button lifts that button by one row. With the reply "$__"
// the five source rows vanish, so CopyBtn moves from row 7 to 2 and CloseLabel from 9 to 4. For
// the read-only user CopyBtn goes as well, which puts AdminLabel at 8 - 6 = 2. The new-family row
// is the exception: when hidden it leaves its gap and Pedigree stays on row 1. That case also
// shows that letter G can be enabled while its row is hidden.
INSTANTIATE_TEST_SUITE_P(Table,
                         StartupFormRows,
                         ::testing::Values(RowsCase{"everythingForAnAdministrator",
                                                    "CSW$CG__",
                                                    "anna|\xac|c",
                                                    true,
                                                    "3ACDGHNPQRSUWXZ",
                                                    {{"NewFamilyLabel", 0},
                                                     {"PedigreeLabel", 1},
                                                     {"RezuzLabel", 2},
                                                     {"GEDCOMLabel", 3},
                                                     {"OrvaneLabel", 4},
                                                     {"C3Label", 5},
                                                     {"VAZERALabel", 6},
                                                     {"CopyBtn", 7},
                                                     {"AdminLabel", 8},
                                                     {"CloseLabel", 9}},
                                                    "&Administer database"},
                                           RowsCase{"noSourcesEachHiddenRowLiftsTheRest",
                                                    "$__",
                                                    "anna|\xac|c",
                                                    false,
                                                    "ADHNPQRXZ",
                                                    {{"NewFamilyLabel", 0},
                                                     {"PedigreeLabel", 1},
                                                     {"RezuzLabel", -1},
                                                     {"GEDCOMLabel", -1},
                                                     {"OrvaneLabel", -1},
                                                     {"C3Label", -1},
                                                     {"VAZERALabel", -1},
                                                     {"CopyBtn", 2},
                                                     {"AdminLabel", 3},
                                                     {"CloseLabel", 4}},
                                                    "Edit attributes"},
                                           RowsCase{"readOnlyWithoutCopyRight",
                                                    "PU$G_",
                                                    "anna|\xac|e",
                                                    false,
                                                    "AGHPRXZ",
                                                    {{"NewFamilyLabel", -1},
                                                     {"PedigreeLabel", 1},
                                                     {"RezuzLabel", -1},
                                                     {"GEDCOMLabel", -1},
                                                     {"OrvaneLabel", -1},
                                                     {"C3Label", -1},
                                                     {"VAZERALabel", -1},
                                                     {"CopyBtn", -1},
                                                     {"AdminLabel", 2},
                                                     {"CloseLabel", 3}},
                                                    "Edit attributes"},
                                           RowsCase{"gedcomRowLiftedByTheHiddenExternalRow",
                                                    "PU$G_",
                                                    "anna|\xac|c",
                                                    true,
                                                    "ADGHNPQRUXZ",
                                                    {{"RezuzLabel", -1},
                                                     {"GEDCOMLabel", 2},
                                                     {"OrvaneLabel", -1},
                                                     {"CopyBtn", 3},
                                                     {"AdminLabel", 4},
                                                     {"CloseLabel", 5}},
                                                    "&Administer database"}),
                         caseName);

// One key press and the single library call it should cause. An empty showFamily list means that
// the key must have no effect, whether for lack of the source, of the right or of the proper
// modifier.
struct LetterCase
{
    const char *name;
    QByteArray reply;
    QByteArray userName; // with the rights
    bool administrator;
    QStringList arguments;
    int key;
    Qt::KeyboardModifiers shift;
    // Code, pedigree number, individual id, additional information ("{picture}": "ped.jpg" of
    // the user's folder); none: the letter calls nothing at all.
    QStringList showFamily;
};

class StartupFormLetters : public StartupForm, public ::testing::WithParamInterface<LetterCase>
{
};

// Checks the whole way from a key to the library's arguments. Modifiers and switches pick the
// code: P gives 617, with Shift 5617 and with Shift and Ctrl 121; W gives 335, with /WTOC 325 and
// with /WFC 315, and of the two switches the later one counts.
TEST_P(StartupFormLetters, reachTheLibraryAsTheReplyAndTheRightsAllow)
{
    const LetterCase &c = GetParam();
    earlierRun(QStringLiteral("anna"));
    setEnvironment("STIRPEX_STUB_REPLY", c.reply);
    setEnvironment("STIRPEX_STUB_NAME", c.userName);
    setEnvironment("STIRPEX_STUB_ADMIN", c.administrator ? "1" : "0");
    arguments(c.arguments);
    TStartupForm form;
    form.show();
    // Drops the calls of opening and log-on, so that the comparison below covers just what the key
    // caused.
    QFile::remove(fLog);
    // Calls the handler directly, without Qt's event delivery;
    // lettersRunTheCommandsTheyAreEnabledFor sends a real key event as well.
    form.FormKeyUp(c.key, c.shift);
    if (c.showFamily.isEmpty()) {
        EXPECT_TRUE(calls().empty());
    } else {
        // The picture's path depends on the user's folder, so the table holds a marker and the
        // path is filled in here. Entries missing from a case's list read as empty strings.
        const QString info =
            QString(c.showFamily.value(3)).replace(QStringLiteral("{picture}"), pictureFile());
        // Comparing the complete list also proves that the key caused one call and no more. The
        // user sent is "anna", without the rights that followed the name in the stub's answer.
        EXPECT_EQ(calls(),
                  (std::vector<QStringList>{{"showFamily",
                                             c.showFamily.value(0),
                                             c.showFamily.value(1),
                                             c.showFamily.value(2),
                                             "anna",
                                             info,
                                             "0"}}));
    }
    // The form hides while a family shows, so this proves it came back; for a letter that does
    // nothing it proves the form was left alone.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    form.close();
}

// Every source: "C", "S" and "W" before "$", family files and GEDCOM after it.
const QByteArray kAllSources = "CSW$CG__";
// In these tables a name ending in "c" goes with the copy row and the new-family letters, and one
// ending in "e" goes without them.
const QByteArray kMayCopy = "anna|\xac|c";
const QByteArray kReadOnly = "anna|\xac|e";
// The arguments that follow the code when a picture is wanted: QStringList{"5617"} + kPicture
// gives number "", id "1" and the picture's path after 5617.
const QStringList kPicture{"", "1", "{picture}"};

// Kept as a table, one case to a row.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table,
    StartupFormLetters,
    ::testing::Values(
        LetterCase{"P", kAllSources, kMayCopy, false, {}, Qt::Key_P, Qt::NoModifier,
                   {"617", "", "1", ""}},
        LetterCase{"shiftPSavesThePicture", kAllSources, kMayCopy, false, {}, Qt::Key_P,
                   Qt::ShiftModifier, QStringList{"5617"} + kPicture},
        LetterCase{"shiftCtrlP", kAllSources, kMayCopy, false, {}, Qt::Key_P,
                   Qt::ShiftModifier | Qt::ControlModifier, QStringList{"121"} + kPicture},
        LetterCase{"ctrlAloneIsNotChecked", kAllSources, kMayCopy, false, {}, Qt::Key_P,
                   Qt::ControlModifier, {"617", "", "1", ""}},
        LetterCase{"shiftPForAReadOnlyUser", "PU$_", kReadOnly, false, {}, Qt::Key_P,
                   Qt::ShiftModifier, QStringList{"5617"} + kPicture},
        LetterCase{"S", kAllSources, kMayCopy, false, {}, Qt::Key_S, Qt::NoModifier,
                   {"517", "", "1", ""}},
        LetterCase{"SWithoutItsSource", "WE$CG_577Ext;_", kMayCopy, true, {}, Qt::Key_S,
                   Qt::NoModifier, {}},
        LetterCase{"G", kAllSources, kMayCopy, false, {}, Qt::Key_G, Qt::NoModifier,
                   {"458", "", "1", ""}},
        LetterCase{"GWithoutGedcom", "CSW$C__", kMayCopy, true, {}, Qt::Key_G, Qt::NoModifier,
                   {}},
        LetterCase{"three", kAllSources, kMayCopy, false, {}, Qt::Key_3, Qt::NoModifier,
                   {"717", "", "1", ""}},
        LetterCase{"threeOfTheNumberPad", kAllSources, kMayCopy, false, {}, Qt::Key_3,
                   Qt::KeypadModifier, {}},
        LetterCase{"threeWithoutOrvane3", "SW$CG__", kMayCopy, true, {}, Qt::Key_3,
                   Qt::NoModifier, {}},
        LetterCase{"W", kAllSources, kMayCopy, false, {}, Qt::Key_W, Qt::NoModifier,
                   {"335", "", "1", ""}},
        LetterCase{"WWithWtoc", kAllSources, kMayCopy, false, {"/WTOC"}, Qt::Key_W,
                   Qt::NoModifier, {"325", "", "1", ""}},
        LetterCase{"WWithWfc", kAllSources, kMayCopy, false, {"/WFC"}, Qt::Key_W,
                   Qt::NoModifier, {"315", "", "1", ""}},
        LetterCase{"WTheLastOfBothWins", kAllSources, kMayCopy, false, {"/WFC", "/WTOC"},
                   Qt::Key_W, Qt::NoModifier, {"325", "", "1", ""}},
        LetterCase{"WWithoutVazera", "CS$CG__", kMayCopy, true, {}, Qt::Key_W, Qt::NoModifier,
                   {}},
        LetterCase{"Z", kAllSources, kMayCopy, false, {}, Qt::Key_Z, Qt::NoModifier,
                   {"111", "", "", ""}},
        LetterCase{"ZForAReadOnlyUser", "PU$_", kReadOnly, false, {}, Qt::Key_Z,
                   Qt::NoModifier, {"111", "", "", ""}},
        LetterCase{"N", kAllSources, kMayCopy, false, {}, Qt::Key_N, Qt::NoModifier,
                   {"201", "", "1", ""}},
        LetterCase{"NForAReadOnlyUser", kAllSources, kReadOnly, false, {}, Qt::Key_N,
                   Qt::NoModifier, {}},
        LetterCase{"CWithoutFamilyFiles", "CSW$G__", kMayCopy, true, {}, Qt::Key_C,
                   Qt::NoModifier, {}},
        LetterCase{"UForAUserWhoIsNoAdministrator", kAllSources, kMayCopy, false, {}, Qt::Key_U,
                   Qt::NoModifier, {}}),
    caseName);
// clang-format on

// The rows, the external menu's items and the hidden "xml" button reach the library as their
// letters do; the external-source button itself only opens its menu.
TEST_F(StartupForm, rowsAndMenuItemsReachTheirSources)
{
    earlierRun(QStringLiteral("anna"));
    // Has each source the cases need, including one external entry, "577Ext;", which becomes a
    // menu item with caption "Ext" and code 577.
    setEnvironment("STIRPEX_STUB_REPLY", "CSWE$CG_577Ext;_");
    setEnvironment("STIRPEX_STUB_NAME", kMayCopy);
    setEnvironment("STIRPEX_STUB_ADMIN", "1");
    // Shows that a switch works for a row as it does for the letter: the VAZERA row must send 315
    // and not 335.
    arguments({QStringLiteral("/WFC")});
    TStartupForm form;
    form.show();
    auto *rezuz = form.findChild<QPushButton *>(QStringLiteral("RezuzLabel"));
    // chooseItem goes through this menu without a check of its own.
    ASSERT_NE(rezuz->menu(), nullptr);
    // Returns a function instead of clicking at once, so that the click happens in the loop below,
    // after the log has been emptied for that case.
    const auto clickRow = [&form](const char *name) {
        return [&form, name] { form.findChild<QPushButton *>(QLatin1String(name))->click(); };
    };
    // Triggers the item with the given caption. If no item has it nothing is called, and the case
    // then fails on its expected showFamily.
    const auto chooseItem = [rezuz](const char *caption) {
        return [rezuz, caption] {
            for (QAction *item : rezuz->menu()->actions())
                if (item->text() == QLatin1String(caption))
                    item->trigger();
        };
    };
    const struct
    {
        const char *command;
        std::function<void()> run;
        QStringList showFamily; // code, additional information; none: nothing
    } cases[] = {
        {"GEDCOM row", clickRow("GEDCOMLabel"), {"458", "1", ""}},
        {"Orvane3 row", clickRow("C3Label"), {"717", "1", ""}},
        {"VAZERA row", clickRow("VAZERALabel"), {"315", "1", ""}},
        {"xml button", clickRow("xmlbtn"), {"111", "", ""}},
        {"menu item of the letter S", chooseItem("Rezuz"), {"517", "1", ""}},
        {"menu item of an external database", chooseItem("Ext"), {"577", "1", ""}},
        {"the external-source button", [&] { form.RezuzBtnClick(rezuz); }, {}},
    };
    // The external-source button's handler is called directly with the button as its argument, so
    // no popup menu opens to wait for a user.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        QFile::remove(fLog);
        c.run();
        if (c.showFamily.isEmpty()) {
            EXPECT_TRUE(calls().empty());
        } else {
            // The second string of a case lands in the field for the individual's id and the third
            // in the one for additional information. So the rows send id "1", while the xml button
            // with code 111 sends an empty one.
            EXPECT_EQ(calls(),
                      (std::vector<QStringList>{{"showFamily",
                                                 c.showFamily.value(0),
                                                 "",
                                                 c.showFamily.value(1),
                                                 "anna",
                                                 c.showFamily.value(2),
                                                 "0"}}));
        }
    }
    form.close();
}

// The family-file picker starts in "Family files" of "Orvane" (else the settings file's
// folder); the file's name is the number, and its folder goes to the library and is kept.
TEST_F(StartupForm, familyFilePickerPassesTheNumberAndKeepsTheFolder)
{
    earlierRun(QStringLiteral("anna"));
    // A reply with family files as its one source, which enables letter C and the Orvane row.
    setEnvironment("STIRPEX_STUB_REPLY", "$C__");
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // The closing slash matters, because the folder is compared as text both in the library's
    // arguments and in the settings file.
    const QString folder = files.path() + QLatin1Char('/');
    {
        TStartupForm form;
        form.show();
        QFile::remove(fLog);
        // Three answers for the three ways into the picker below: the letter, the row and the
        // handler. They are used up in this order, the last one as a cancelled dialog.
        scriptedPresenter().answerFile(folder + QStringLiteral("1234.fam"));
        scriptedPresenter().answerFile(folder + QStringLiteral("12.34.fam"));
        scriptedPresenter().answerFile(QString()); // cancelled
        form.FormKeyUp(Qt::Key_C, Qt::NoModifier);
        form.findChild<QPushButton *>(QStringLiteral("OrvaneLabel"))->click();
        form.FamBtnClick();
        ASSERT_EQ(scriptedPresenter().files.size(), 3u);
        const TFileRequest &first = scriptedPresenter().files[0];
        EXPECT_EQ(first.kind, TFileRequest::Open);
        EXPECT_EQ(first.title, QStringLiteral("Locate the Orvane .fam file"));
        // With no folder stored yet, the picker starts beside the settings file.
        EXPECT_EQ(first.folder, QFileInfo(settingsFile()).absolutePath());
        EXPECT_EQ(first.filter, QStringLiteral("Orvane family files (*.fam)"));
        EXPECT_EQ(first.defaultSuffix, QStringLiteral("fam"));
        // The folder of the file just chosen is used at once, before anything is written to disk.
        EXPECT_EQ(scriptedPresenter().files[1].folder, folder);
        EXPECT_EQ(scriptedPresenter().files[2].folder, folder);
        // Two calls for three pickers, since cancelling opens nothing. Just the last suffix is cut
        // off, so "12.34.fam" gives the number "12.34". The folder travels in the field for
        // additional information.
        EXPECT_EQ(
            calls(),
            (std::vector<QStringList>{{"showFamily", "425", "1234", "1", "anna", folder, "0"},
                                      {"showFamily", "425", "12.34", "1", "anna", folder, "0"}}));
        form.close();
    }
    // Read after close, which is when the settings reach the disk. The cancelled picker must not
    // have cleared the folder.
    EXPECT_EQ(TMemIniFile(settingsFile())
                  .ReadString(QStringLiteral("Orvane"), QStringLiteral("Family files"), {}),
              folder);
    // The next start opens the picker there.
    TStartupForm again;
    scriptedPresenter().answerFile(QString());
    again.FamBtnClick();
    // The requests of the first form are still in the list, so the new one is the last and not the
    // first.
    EXPECT_EQ(scriptedPresenter().files.back().folder, folder);
    again.close();
}

// "U" closes the library, checks the update server named in the global settings file and ends
// the program, whatever the answer; each check leaves one line in the user's log.
TEST_F(StartupForm, webUpdateClosesTheLibraryChecksOnceAndEnds)
{
    // One web-update run: what the server offers, whether it keeps silent, and the sentence that
    // must appear both in the dialog and in the log.
    struct Case
    {
        const char *name;
        const char *path; // nullptr: no address set
        bool silent;
        const char *result;
    };
    // Declared outside the loop, so that it outlives the forms that ask it and its address is good
    // for each round.
    TLoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.answer("/update.ini",
                  TLoopbackHttpServer::ok("[Update]\r\nVersion=9.0.0.0\r\nDate=01/12/2026\r\n"));
    server.answer("/same.ini",
                  TLoopbackHttpServer::ok("[Update]\r\nVersion=4.2.0.0\r\nDate=01/12/2026\r\n"));
    server.answer("/garbage.ini", TLoopbackHttpServer::ok("Version 9, out now!"));
    const QString global = globalSettingsFileName(false, QString());
    const QString log = QFileInfo(settingsFile()).absolutePath() + QStringLiteral("/WUPDATE.LOG");
    // Removes both files even when an ASSERT ends the test early, since a leftover address or log
    // line would change later results.
    struct RemoveFiles
    {
        QString global;
        QString log;
        ~RemoveFiles()
        {
            QFile::remove(global);
            QFile::remove(log);
        }
    } removeFiles{global, log};
    for (const Case &c :
         {Case{"newer", "/update.ini", false, "Version 9.0.0.0 of 01/12/2026 is available."},
          Case{"theSame", "/same.ini", false, "No newer version is available."},
          Case{"garbage", "/garbage.ini", false, "The update server's answer could not be read."},
          Case{"nothing", "/update.ini", true, "The update server did not answer in time."},
          Case{"noAddress", nullptr, false, "No update address is set."}}) {
        SCOPED_TRACE(c.name);
        earlierRun(QStringLiteral("anna"));
        QFile::remove(global);
        QFile::remove(log);
        // Without a path the global settings file stays absent, and the check must end with the
        // message that no address is set.
        if (c.path) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(global).absolutePath()));
            TMemIniFile ini(global);
            ini.WriteString(QStringLiteral("Web update"),
                            QStringLiteral("Address"),
                            server.url(QLatin1String(c.path)));
            ASSERT_TRUE(ini.UpdateFile());
        }
        server.setSilent(c.silent);
        // Letter U is enabled for administrators only; without this the key would do nothing and
        // no dialog would appear.
        setEnvironment("STIRPEX_STUB_ADMIN", "1");
        TStartupForm form;
        // A server that answers is given the whole wait: the answer ends it, however late it
        // comes on a busy machine. Only the silent one is waited for briefly.
        if (c.silent)
            form.webUpdateWaitMilliseconds = 300;
        form.show();
        // Opening and log-on leave the log here, so "closedll" can be expected as its only entry
        // from now on.
        QFile::remove(fLog);
        QStringList callsDuringTheDialog;
        QString caption;
        QString result;
        // Runs in the user's place while the dialog is up. It notes the calls made so far, which
        // shows that the library was closed before the dialog appeared, and then starts the check.
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            callsDuringTheDialog = callNames();
            caption = dialog.windowTitle();
            dialog.findChild<QPushButton *>(QStringLiteral("StartBtn"))->click();
            // Read straight after the click, so the check must be complete when click() returns; a
            // result delivered later would be missed.
            result = dialog.findChild<QLabel *>(QStringLiteral("ResultLabel"))->text();
            return int(QDialog::Accepted);
        });
        form.FormKeyUp(Qt::Key_U, Qt::NoModifier);
        EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{"TWebUpdateForm"});
        EXPECT_EQ(callsDuringTheDialog, QStringList{"closedll"}) << "the library goes first";
        EXPECT_EQ(caption, QStringLiteral("Update for Stirpex"));
        EXPECT_EQ(result, QLatin1String(c.result));
        EXPECT_FALSE(form.isVisible()) << "the program ends";
        EXPECT_FALSE(form.showHandle.isLoaded());
        // Asked again after the form has closed: "closedll" must not come a second time, and no
        // other call may follow it.
        EXPECT_EQ(callNames(), QStringList{"closedll"}) << "the library is not loaded again";
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(file.readAll());
        // A line begins with a date and a time, such as "01/12/2026 09:30 ", followed by the
        // result.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d "))
                        .match(lines)
                        .hasMatch())
            << qPrintable(lines);
        EXPECT_TRUE(lines.endsWith(QLatin1String(c.result) + QLatin1Char('\n')));
        // One newline in the whole file means one entry for the check; the log was deleted at the
        // start of the round.
        EXPECT_EQ(lines.count(QLatin1Char('\n')), 1);
        // Clears the recorded dialogs, so that the next round again expects exactly one.
        scriptedPresenter().reset();
    }
}

TEST_F(StartupForm, externalSourcesFillTheRowsMenuOnce)
{
    earlierRun(QStringLiteral("anna"));
    // Each external entry after the underscore is a three-digit code, a caption and a semicolon:
    // "527Excel data;" becomes the item "Excel data" with tag 527. There is no "S" before the "$",
    // so the row rests on the external entries alone.
    setEnvironment("STIRPEX_STUB_REPLY", QByteArrayLiteral("PUEE$_577Ext;527Excel data;_"));
    TStartupForm form;
    const auto *row = form.findChild<QPushButton *>(QStringLiteral("RezuzLabel"));
    EXPECT_FALSE(row->isHidden());
    EXPECT_EQ(row->text(), QStringLiteral("Load/update from external source"));
    // The row itself stands for no single source; the codes are carried by the tags of its menu
    // items.
    EXPECT_EQ(row->property("tag").toInt(), -1);
    ASSERT_NE(row->menu(), nullptr);
    const QList<QAction *> items = row->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Ext"));
    EXPECT_EQ(items.at(0)->property("tag").toInt(), 577);
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("Excel data"));
    EXPECT_EQ(items.at(1)->property("tag").toInt(), 527);
    EXPECT_TRUE(form.useRezuz);
    // The row is in use without its letter, since the letter belongs to the source "S", which this
    // reply lacks.
    EXPECT_FALSE(form.clickChars.contains('S'));
    form.close();
}

TEST_F(StartupForm, refusedOrCancelledLogOnClosesAndKeepsTheStoredName)
{
    // Both outcomes are treated alike: the form is constructed but not usable, and it closes
    // itself as soon as it is shown.
    for (const char *logOn : {"invalid", "cancelled"}) {
        SCOPED_TRACE(logOn);
        earlierRun(QStringLiteral("anna"));
        QFile::remove(fLog);
        setEnvironment("STIRPEX_STUB_LOGON", QByteArray(logOn));
        // A name other than the stored one, to show that a name from a failed log-on is not taken
        // over.
        setEnvironment("STIRPEX_STUB_NAME", QByteArrayLiteral("bert"));
        TStartupForm form;
        EXPECT_FALSE(form.startedOK);
        EXPECT_FALSE(form.validUser);
        EXPECT_FALSE(form.clickChars.contains('Z'));
        // Deleted while the form lives, so that the file found afterwards must have been written
        // at close, with "anna" coming from the form's memory.
        QFile::remove(settingsFile());
        form.show();
        letEventsRun();
        EXPECT_FALSE(form.isVisible()) << "the form closes itself once shown";
        ASSERT_TRUE(QFile::exists(settingsFile())) << "the settings are still written";
        EXPECT_EQ(storedUserName(), QStringLiteral("anna"));
        EXPECT_EQ(callNames(), (QStringList{"openDll", "isUserAdministrator", "closedll"}));
    }
}

// Tests both sides of the limit: a name of 255 characters is sent whole, and one of 256 is
// replaced by an empty name and not cut short.
TEST_F(StartupForm, storedNameIsSentOnlyWhenItFitsTheBuffer)
{
    for (const int length : {255, 256}) {
        SCOPED_TRACE(length);
        const QString name(length, QLatin1Char('a'));
        earlierRun(name);
        QFile::remove(fLog);
        TStartupForm form;
        EXPECT_EQ(logOnName(), length <= 255 ? name : QString());
        form.close();
    }
}

TEST_F(StartupForm, splashFollowsTheCommandLineAndGoesWithTheForm)
{
    struct Case
    {
        QStringList arguments;
        bool splash;
    };
    // Cleared so that the command line alone decides whether the splash counts as remote, even
    // when the tests themselves run in a remote session.
    setEnvironment("SSH_CONNECTION", std::nullopt);
    setEnvironment("XRDP_SESSION", std::nullopt);
    // A refused log-on keeps the splash up until the form closes.
    setEnvironment("STIRPEX_STUB_LOGON", "invalid");
    for (const Case &c : {Case{{}, true}, Case{{"/TS"}, true}, Case{{"/S"}, false}}) {
        SCOPED_TRACE(qPrintable(c.arguments.join(QLatin1Char(' '))));
        earlierRun(QStringLiteral("anna"));
        arguments(c.arguments);
        TStartupForm form;
        // A QPointer turns null when its object is deleted, which lets the last check see the
        // splash's end while the form itself still exists.
        const QPointer<TSplashForm> splash = form.findChild<TSplashForm *>();
        ASSERT_EQ(splash != nullptr, c.splash);
        if (splash) {
            EXPECT_EQ(splash->fIsRemote, c.arguments.contains(QStringLiteral("/TS")));
            EXPECT_TRUE(splash->isVisible());
        }
        form.show();
        letEventsRun();
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(splash.isNull()) << "nothing may keep the program running";
    }
}

// A library that loads but refuses to open lies between success and absence: it stays loaded until
// the form closes, yet closedll must not be called for an opening that failed.
TEST_F(StartupForm, failedOpenDllNeverCallsClosedll)
{
    earlierRun(QStringLiteral("anna"));
    setEnvironment("STIRPEX_STUB_OPEN", "0");
    TStartupForm form;
    EXPECT_FALSE(form.dllOpened);
    EXPECT_FALSE(form.validUser);
    EXPECT_TRUE(form.startedOK);
    EXPECT_TRUE(form.showHandle.isLoaded()) << "kept until the form closes";
    // The basic letters are listed even without a valid user. The key presses below show that P, A
    // and R still do not reach the library.
    EXPECT_EQ(letters(form), QStringLiteral("AHPRXZ"));
    form.show();
    for (const int key : {Qt::Key_P, Qt::Key_A, Qt::Key_R})
        form.FormKeyUp(key, Qt::NoModifier);
    EXPECT_TRUE(form.isVisible());
    form.close();
    EXPECT_FALSE(form.showHandle.isLoaded());
    // Covers the form's whole life: no log-on, no command and no closedll followed the failed
    // opening.
    EXPECT_EQ(callNames(), QStringList{"openDll"});
}

TEST_F(StartupForm, missingLibraryLeavesEveryRowAndOnlyHelpAndExit)
{
    earlierRun(QStringLiteral("anna"));
    // Replaces the name set by SetUp before the form reads it; TearDown clears it for the next
    // test.
    TStartupForm::setMainLibraryFileName(QStringLiteral("libNoSuchLibrary.so"));
    TStartupForm form;
    EXPECT_FALSE(form.showHandle.isLoaded());
    EXPECT_FALSE(form.validUser);
    EXPECT_TRUE(form.startedOK);
    EXPECT_EQ(letters(form), QStringLiteral("AHPRXZ"));
    // Hiding rows follows from the library's reply, and without one the rows stay as designed.
    // WebBtn and xmlbtn are left out of this check.
    for (auto *button : form.findChildren<QPushButton *>()) {
        if (button->objectName() != QLatin1String("WebBtn")
            && button->objectName() != QLatin1String("xmlbtn")) {
            EXPECT_FALSE(button->isHidden()) << qPrintable(button->objectName());
        }
    }
    form.show();
    for (const int key : {Qt::Key_P, Qt::Key_A, Qt::Key_R})
        form.FormKeyUp(key, Qt::NoModifier);
    EXPECT_TRUE(calls().empty());
    // Exit must work without the library, or the user could not leave by key.
    form.FormKeyUp(Qt::Key_X, Qt::NoModifier);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(StartupForm, theLibraryIsClosedWhenTheFormGoesWithoutClosing)
{
    // The form is destroyed at the end of this block without close(), so its destructor has to
    // close the library.
    earlierRun(QStringLiteral("anna"));
    {
        TStartupForm form;
        EXPECT_TRUE(form.showHandle.isLoaded());
    }
    EXPECT_EQ(callNames(), (QStringList{"openDll", "isUserAdministrator", "closedll"}));
}

TEST_F(StartupForm, closeDownClosesTheLibraryOnceAndLast)
{
    earlierRun(QStringLiteral("anna"));
    TStartupForm form;
    // The second call finds the library already closed and must not send closedll again; the same
    // holds for close() afterwards.
    form.closeDown();
    form.closeDown();
    EXPECT_FALSE(form.showHandle.isLoaded());
    form.close();
    EXPECT_EQ(callNames(), (QStringList{"openDll", "isUserAdministrator", "closedll"}));
}

// One start whose command line names a family: the name used for log-on, the arguments of the
// resulting call and the user name left in the settings.
struct OneFamilyCase
{
    const char *name;
    QStringList arguments;
    const char *logOnName;
    QStringList showFamily; // code, number, id, user, additional information, reserved
    const char *storedName; // "User name" after the run
};

class StartupFormOneFamily : public StartupForm, public ::testing::WithParamInterface<OneFamilyCase>
{
};

// The family opens during construction, so its arguments are checked before show(). startedOK is
// false although the log-on succeeded, and that goes with the form closing itself once shown.
TEST_P(StartupFormOneFamily, opensThatFamilyAndEnds)
{
    const OneFamilyCase &c = GetParam();
    earlierRun(QStringLiteral("anna"));
    arguments(c.arguments);
    // Differs from the stored "anna", so the last check can tell whether the run took over the
    // name that the library returned.
    setEnvironment("STIRPEX_STUB_NAME", QByteArrayLiteral("GEDCOMuser"));
    TStartupForm form;
    EXPECT_EQ(logOnName(), QLatin1String(c.logOnName));
    EXPECT_EQ(showFamilyArguments(), c.showFamily);
    EXPECT_FALSE(form.startedOK);
    form.show();
    letEventsRun();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(callNames().last(), QStringLiteral("closedll"));
    EXPECT_EQ(storedUserName(), QLatin1String(c.storedName));
}

// "/RN77" gives code 601 with number 77, while "/OPEN:joe\77" logs on as joe and gives code 639
// with 77 as number and id. "/G" needs "/S" to open its file, wins over "/RN" even when it comes
// later, and leaves the stored name alone. Without "/S" nothing opens, but the form still ends.
INSTANTIATE_TEST_SUITE_P(
    Table,
    StartupFormOneFamily,
    ::testing::Values(
        OneFamilyCase{
            "number", {"/RN77"}, "anna", {"601", "77", "", "GEDCOMuser", "", "0"}, "GEDCOMuser"},
        OneFamilyCase{"openForTheNamedUser",
                      {"/OPEN:joe\\77"},
                      "joe|PeekModeGuestVisits",
                      {"639", "77", "77", "GEDCOMuser", "", "0"},
                      "GEDCOMuser"},
        OneFamilyCase{"gedcomFileSilently",
                      {"/Gfam.ged", "/S"},
                      "@FAMREC@)",
                      {"421", "", "fam.ged", "GEDCOMuser", "fam.ged", "0"},
                      "anna"},
        OneFamilyCase{"gedcomWinsOverNumber",
                      {"/RN5", "/S", "/Gfam.ged"},
                      "@FAMREC@)",
                      {"421", "", "fam.ged", "GEDCOMuser", "fam.ged", "0"},
                      "anna"},
        OneFamilyCase{"gedcomWithoutSilentOpensNothing", {"/Gfam.ged"}, "@FAMREC@)", {}, "anna"}),
    caseName);

TEST_F(StartupForm, sessionEndIsRefusedWhileAFamilyShows)
{
    earlierRun(QStringLiteral("anna"));
    TStartupForm form;
    // Set before the hook, which follows this pointer as soon as a family shows.
    gForm = &form;
    setShowFamilyHook(&duringShowFamily);
    form.show();
    // Returns after the stub's showFamily has ended, so the checks below first read the snapshot
    // taken during the call and then the state after it.
    form.FormKeyUp(Qt::Key_N, Qt::NoModifier);
    EXPECT_TRUE(gWhileShowing.showingFamily);
    EXPECT_TRUE(gWhileShowing.hidden);
    EXPECT_TRUE(gWhileShowing.busyCursor);
    EXPECT_EQ(gWhileShowing.sessionMayEnd, false);
    EXPECT_FALSE(gWhileShowing.quitsOnLastWindowClosed)
        << "a window of the library closing while the family shows must not end the program";
    // The form switches this application-wide setting off for the call and has to restore it, or
    // closing the last window would no longer end the program.
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(form.isVisible()) << "shown again after the family";
    EXPECT_FALSE(form.showingFamily);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form.showHandle.isLoaded());

    // Deleted so that finding it again proves that ending the session saves the settings, as an
    // ordinary close does.
    QFile::remove(settingsFile());
    EXPECT_TRUE(form.WMQueryEndSession());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(QFile::exists(settingsFile()));
    // The query made during the family display left no trace: closedll comes once, after
    // showFamily.
    EXPECT_EQ(callNames(),
              (QStringList{"openDll", "isUserAdministrator", "showFamily", "closedll"}));
}

TEST_F(StartupForm, lettersRunTheCommandsTheyAreEnabledFor)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers shift;
        std::vector<QStringList> calls; // none: the letter does nothing
    };
    earlierRun(QStringLiteral("anna"));
    setEnvironment("STIRPEX_STUB_NAME", QByteArrayLiteral("anna|\xac|e")); // no "D", no "N"
    TStartupForm form;
    // Letter A causes two calls, because the right to copy is asked for again once the
    // administration ends. D and N lack their right here, and F1 has no command.
    for (const Case &c :
         {Case{Qt::Key_A, Qt::NoModifier, {{"UserAdministration"}, {"canCopyPedigrees"}}},
          Case{Qt::Key_R, Qt::NoModifier, {{"runReports"}}},
          Case{Qt::Key_P, Qt::NoModifier, {{"showFamily", "617", "", "1", "anna", "", "0"}}},
          Case{Qt::Key_P,
               Qt::ShiftModifier,
               {{"showFamily", "5617", "", "1", "anna", pictureFile(), "0"}}},
          Case{Qt::Key_D, Qt::NoModifier, {}},
          Case{Qt::Key_N, Qt::NoModifier, {}},
          Case{Qt::Key_F1, Qt::NoModifier, {}}}) {
        SCOPED_TRACE(c.key);
        QFile::remove(fLog);
        form.FormKeyUp(c.key, c.shift);
        EXPECT_EQ(calls(), c.calls);
    }
    QFile::remove(fLog);
    // Goes through Qt's delivery, unlike the direct calls above, and so shows that a key release
    // reaches FormKeyUp. sendEvent returns after the event is handled, so the log can be read at
    // once.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
    QCoreApplication::sendEvent(&form, &release);
    EXPECT_EQ(callNames(), QStringList{"runReports"});
    form.close();
}

// "Load from Pedigree database": the library's find dialog chooses the family; the form waits,
// hidden, and shows again afterwards. Shift asks the library for the drawing as a picture.
TEST_F(StartupForm, loadFromThePedigreeDatabaseOpensTheFamilyTheLibraryFinds)
{
    // One way of starting the command, by the button or the key, with the code and picture path it
    // should send.
    struct Case
    {
        const char *name;
        int key; // 0: the button
        Qt::KeyboardModifiers shift;
        const char *code;
        QString addPedInfo;
    };
    earlierRun(QStringLiteral("anna"));
    TStartupForm form;
    gForm = &form;
    setShowFamilyHook(&duringShowFamily);
    form.show();
    for (const Case &c : {Case{"button", 0, Qt::NoModifier, "617", QString()},
                          Case{"letter", Qt::Key_P, Qt::NoModifier, "617", QString()},
                          Case{"shift", Qt::Key_P, Qt::ShiftModifier, "5617", pictureFile()}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(fLog);
        // Reset in each round, since otherwise the hidden form recorded in the round before would
        // satisfy the check below.
        gWhileShowing = {};
        if (c.key == 0)
            form.findChild<QPushButton *>(QStringLiteral("PedigreeLabel"))->click();
        else
            form.FormKeyUp(c.key, c.shift);
        EXPECT_EQ(calls(),
                  (std::vector<QStringList>{
                      {"showFamily", QLatin1String(c.code), "", "1", "anna", c.addPedInfo, "0"}}));
        EXPECT_TRUE(gWhileShowing.hidden);
        EXPECT_TRUE(scriptedPresenter().messages.empty()) << "no notice any more";
        EXPECT_TRUE(form.isVisible());
    }
    form.close();
}

// One way of asking for a new family and the code it should send; the other arguments are the same
// in each case.
struct NewFamilyCase
{
    const char *name;
    QStringList arguments;
    int key; // 0: the button
    const char *code;
};

class StartupFormNewFamily : public StartupForm, public ::testing::WithParamInterface<NewFamilyCase>
{
};

// Button and letters must end in the same call, with no number and no additional information, and
// the form must return afterwards.
TEST_P(StartupFormNewFamily, opensAnEmptyFamilyWithItsCode)
{
    const NewFamilyCase &c = GetParam();
    earlierRun(QStringLiteral("anna"));
    arguments(c.arguments);
    TStartupForm form;
    form.show();
    QFile::remove(fLog);
    if (c.key == 0)
        form.findChild<QPushButton *>(QStringLiteral("NewFamilyLabel"))->click();
    else
        form.FormKeyUp(c.key, Qt::NoModifier);
    EXPECT_EQ(calls(),
              (std::vector<QStringList>{
                  {"showFamily", QLatin1String(c.code), "", "1", "anna", "", "0"}}));
    EXPECT_TRUE(form.isVisible()) << "shown again after the family";
    form.close();
}

// N and Q are two letters for one command, both sending 201. The switch "/QTOC" changes the code
// to 214 for the button and for the letter alike.
INSTANTIATE_TEST_SUITE_P(Table,
                         StartupFormNewFamily,
                         ::testing::Values(NewFamilyCase{"button", {}, 0, "201"},
                                           NewFamilyCase{"letterN", {}, Qt::Key_N, "201"},
                                           NewFamilyCase{"letterQ", {}, Qt::Key_Q, "201"},
                                           NewFamilyCase{"qtocButton", {"/QTOC"}, 0, "214"},
                                           NewFamilyCase{
                                               "qtocLetter", {"/QTOC"}, Qt::Key_N, "214"}),
                         caseName);

TEST_F(StartupForm, newFamilyHintNamesTheButtonsAsTheWindowUsesThem)
{
    earlierRun(QStringLiteral("anna"));
    TStartupForm form;
    const QString hint = form.findChild<QPushButton *>(QStringLiteral("NewFamilyLabel"))->toolTip();
    EXPECT_TRUE(hint.contains(QStringLiteral("left click for male, right click for female")))
        << qPrintable(hint);
    form.close();
}

// Where two buttons share a spot, only the upper one paints its caption: the lower one's would
// show through the upper one's hover face, upright under italic.
TEST_F(StartupForm, ofTwoButtonsOnOneSpotOnlyTheUpperPaintsItsCaption)
{
    earlierRun(QStringLiteral("anna"));
    TStartupForm form;
    form.show();
    // Each pair names the lower button first. In the second pair the button called HelpBtn lies on
    // top of the one called HelpLabel, the reverse of the first pair.
    for (const auto &[lowerName, upperName] : {std::pair{"DemoBtn", "DemoLabel"},
                                               std::pair{"HelpLabel", "HelpBtn"}}) {
        SCOPED_TRACE(upperName);
        auto *lower = form.findChild<QPushButton *>(QLatin1String(lowerName));
        auto *upper = form.findChild<QPushButton *>(QLatin1String(upperName));
        ASSERT_TRUE(lower && upper);
        // The test makes sense only while the two cover the same spot exactly.
        ASSERT_EQ(lower->geometry(), upper->geometry());
        // Siblings stack in the order they were made: the later one is on top.
        QWidget *area = upper->parentWidget();
        ASSERT_GT(area->children().indexOf(upper), area->children().indexOf(lower));
        // Paints the button with and without its text and compares the pictures; a difference
        // means the caption was drawn. grab() renders the button by itself, so one lying over it
        // does not hide the result. The text is put back for the checks that follow.
        const auto paintsCaption = [](QPushButton *button) {
            const QImage withCaption = button->grab().toImage();
            const QString caption = button->text();
            button->setText(QString());
            const QImage without = button->grab().toImage();
            button->setText(caption);
            return withCaption != without;
        };
        EXPECT_FALSE(paintsCaption(lower));
        EXPECT_TRUE(paintsCaption(upper));
    }
    form.close();
}

// The film menu lists the films of the films' folder; a film chosen goes to the film viewer.
// Without a film, both "Demonstrations" buttons say so in place of an empty menu that would
// not show.
TEST_F(StartupForm, theFilmMenuListsTheFilmsOrTheButtonsSayThereAreNone)
{
    earlierRun(QStringLiteral("anna"));
    // The folder is taken from a form made for the purpose, so the test follows wherever the form
    // looks for films.
    QString folder;
    {
        TStartupForm probe;
        folder = probe.fDataPathName;
        probe.close();
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList films{QStringLiteral("Intro.swf"), QStringLiteral("Adding twins.swf")};
    // Used before and after the test. The first call clears what an aborted run may have left,
    // since the final one is skipped when an ASSERT returns early.
    const auto removeFilms = [&] {
        for (const QString &film : films)
            QFile::remove(folder + film);
        // This one is a directory, which QFile::remove does not delete.
        QDir(folder + QStringLiteral("Folder.swf")).removeRecursively();
    };
    removeFilms();
    {
        TStartupForm form;
        auto *menu = form.findChild<QMenu *>(QStringLiteral("DemoMenu"));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isEmpty());
        scriptedPresenter().reset();
        for (const char *name : {"DemoLabel", "DemoBtn"}) {
            auto *button = form.findChild<QPushButton *>(QLatin1String(name));
            // Without a menu the button is an ordinary one, so a click reaches the code that shows
            // the notice.
            EXPECT_EQ(button->menu(), nullptr);
            scriptedPresenter().answerMessage(mrOk);
            button->click();
        }
        ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("No demonstration films are installed."));
        EXPECT_EQ(scriptedPresenter().messages[0].content,
                  QStringLiteral("Films (*.swf) are played from the folder ") + folder);
        form.close();
    }
    for (const QString &film : films) {
        QFile file(folder + film);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A few bytes are enough for the menu to list the file, and the opener below does not read
        // it.
        file.write("FWS");
    }
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Folder.swf"))); // a folder is no film
    std::vector<QUrl> played;
    // Takes the place of the real opener, so that choosing a film records its address and starts
    // no player.
    TswfViewerForm::TFilmOpenerGiven given;
    given.opener = [&played](const QUrl &url) {
        played.push_back(url);
        return true;
    };
    const TScopedInstance<TswfViewerForm::TFilmOpenerGiven> givenInPlace(given);
    {
        TStartupForm form;
        auto *menu = form.findChild<QMenu *>(QStringLiteral("DemoMenu"));
        QStringList captions;
        for (const QAction *item : menu->actions())
            captions << item->text();
        // Sorted because the order in the menu is not what is tested here.
        captions.sort();
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Adding twins"), QStringLiteral("Intro")}));
        EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("DemoLabel"))->menu(), menu);
        for (QAction *item : menu->actions())
            if (item->text() == QLatin1String("Adding twins"))
                item->trigger();
        ASSERT_EQ(played.size(), 1u);
        // The caption is the file's name without its suffix, and the item must lead back to the
        // full path, here one with a blank in it.
        EXPECT_EQ(played[0], QUrl::fromLocalFile(folder + QStringLiteral("Adding twins.swf")));
        form.close();
    }
    removeFilms();
}

TEST_F(StartupForm, copyButtonAndLetterForAUserWhoMayCopy)
{
    earlierRun(QStringLiteral("anna"));
    setEnvironment("STIRPEX_STUB_NAME", QByteArrayLiteral("anna|\xac|c"));
    TStartupForm form;
    form.FormKeyUp(Qt::Key_D, Qt::NoModifier);
    form.findChild<QPushButton *>(QStringLiteral("CopyBtn"))->click();
    // The first two entries are openDll and isUserAdministrator from the start; after them letter
    // and button give one copyPedigrees each.
    EXPECT_EQ(callNames().mid(2), (QStringList{"copyPedigrees", "copyPedigrees"}));
    form.close();
}

// Setting up a laptop in the administration gives the right to check pedigrees in and out: the
// row and its letter come at once, in the place the row had, without a new start.
TEST_F(StartupForm, theCopyRowFollowsTheRightTheAdministrationGives)
{
    earlierRun(QStringLiteral("anna"));
    setEnvironment("STIRPEX_STUB_ADMIN", "1");
    TStartupForm form;
    auto *copy = form.findChild<QPushButton *>(QStringLiteral("CopyBtn"));
    auto *admin = form.findChild<QPushButton *>(QStringLiteral("AdminLabel"));
    auto *close = form.findChild<QPushButton *>(QStringLiteral("CloseLabel"));
    ASSERT_TRUE(copy->isHidden());
    // Measured on the form and not computed, so the test does not depend on how many source rows
    // are shown.
    const int adminTop = admin->y();
    const int closeTop = close->y();
    const int step = rowTop(1) - rowTop(0);

    // Changed while the form is open: the stub's new answer counts when the form asks
    // canCopyPedigrees after the administration returns.
    setEnvironment("STIRPEX_STUB_COPY", "1");
    admin->click();
    EXPECT_FALSE(copy->isHidden());
    // The copy row takes the place the administration row had, and the rows from there down move
    // by one step of 47 pixels.
    EXPECT_EQ(copy->y(), adminTop);
    EXPECT_EQ(admin->y(), adminTop + step);
    EXPECT_EQ(close->y(), closeTop + step);
    form.FormKeyUp(Qt::Key_D, Qt::NoModifier);

    // Taken away again, the row goes as it does at the log-on.
    setEnvironment("STIRPEX_STUB_COPY", "0");
    admin->click();
    EXPECT_TRUE(copy->isHidden());
    EXPECT_EQ(admin->y(), adminTop);
    form.FormKeyUp(Qt::Key_D, Qt::NoModifier);
    // D was pressed twice but copyPedigrees appears once, because the second press came after the
    // right was withdrawn. Each visit to the administration is followed by a fresh question about
    // the right.
    EXPECT_EQ(callNames().mid(2),
              (QStringList{"UserAdministration",
                           "canCopyPedigrees",
                           "copyPedigrees",
                           "UserAdministration",
                           "canCopyPedigrees"}));
    form.close();
}

TEST_F(StartupForm, helpOpensTheTopicPageOnlyWhenTheHelpIsThere)
{
    earlierRun(QStringLiteral("anna"));
    TStartupForm form;
    // SetUp removed the help folder, so there is no page to open, and the click must not produce a
    // message or an attempt.
    form.HelpLabelClick();
    EXPECT_TRUE(fOpened.empty()) << "no help copied yet: nothing happens";

    ASSERT_TRUE(QDir().mkpath(helpFolder()));
    for (const char *page : {"10.html", "index.html"}) {
        QFile file(helpFolder() + QLatin1String(page));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    form.findChild<QPushButton *>(QStringLiteral("HelpLabel"))->click();
    // A topic for which the test makes no page.
    const int32_t noPage = 77;
    helpCallback(&noPage);
    helpCallback(nullptr);
    // Three requests follow the creation of the pages, the click and two callbacks, and they open
    // two pages between them.
    EXPECT_EQ(fOpened,
              (std::vector<QString>{helpFolder() + "10.html", helpFolder() + "index.html"}));
    form.close();
}

} // namespace
