// The add-ons library as the open library has it: loaded from the library's folder at openDll,
// reached through qzAddOns() while the library is open, and freed at closedll. Without it the
// user is told once and everything but the folder letters works.

#include "TLibraryFixture.h"
#include "TScriptedPresenter.h"
#include "database/uQZAddons.h"
#include "foundation/uAttributes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

/** True while the process has the shared object of that path loaded. */
bool isMapped(const QString &path)
{
    // RTLD_NOLOAD makes dlopen answer only for an object that is already resident, so asking does
    // not load it. A successful answer adds a reference, which has to be given back; otherwise the
    // question itself would keep the library mapped after closedll.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

/**
 * The library opened in a folder of its own, with or without the add-ons library, and a letter
 * template in its "QZUserDocuments/" folder.
 */
class LibraryAddOns : public LibraryFixture
{
protected:
    // Has to run before open(), which then finds the folder as prepared. The ASSERT macros leave
    // only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void placeLibrary(bool withAddOns)
    {
        scriptedPresenter().reset();
        fFolder.emplace(withAddOns);
        ASSERT_TRUE(fFolder->isValid());
        // The names are appended directly, so the folder's path has to end in a separator.
        const QString letters = fFolder->path() + q("QZUserDocuments/");
        ASSERT_TRUE(QDir().mkpath(letters));
        QFile letter(letters + q("Referral.docx"));
        ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
        letter.write("a template");
    }
    QString addOnsFile() const { return fFolder->path() + TQZAddons::kFileName; }

    /**
     * The captions of the individual's letters menu while family "10" is shown, with letters
     * from the folder or not; `enabled` takes whether each entry can be chosen.
     */
    static QStringList lettersShown(bool fromFolder = true, QList<bool> *enabled = nullptr)
    {
        // Set before the family is shown, so that the menu in the window already follows it.
        settings().setGetLettersFromFolder(fromFolder);
        QStringList captions;
        // The menu is read inside the modal answer, while the window is showing; showFamily
        // returns only after that. A hidden action or one without a menu leaves the list empty.
        scriptedPresenter().answerModal([&captions, enabled](QDialog &) {
            const QAction *letters = window().action(q("LettersAction"));
            EXPECT_NE(letters, nullptr);
            if (letters && letters->menu() && letters->isVisible())
                for (const QAction *entry : letters->menu()->actions()) {
                    captions << entry->text();
                    if (enabled)
                        *enabled << entry->isEnabled();
                }
            return int(mrOk);
        });
        int32_t type = 601;
        ::showFamily(&type, "10", "", "", "", nullptr);
        // The presenter's list of modals grows with each run, so a test that calls this method
        // twice has to clear it in between.
        EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{q("TPedigreeForm")})
            << "the family is shown";
        return captions;
    }

    static QString tick()
    {
        return q("tick \"Get letter formats from folder\" on the General tab of Attributes "
                 "(Management tab)");
    }
    /** The menu's line while templates in the folder are left unlisted. */
    static QString tickLine() { return q("To list the letter templates, ") + tick(); }
    /** The first part of the menu's line while the folder holds no template. */
    static QString putLine(const QString &folder)
    {
        return q("To list letter templates, put them in the folder \"%1\"")
            .arg(QDir::toNativeSeparators(folder));
    }

    // Optional because each test decides in placeLibrary whether its folder holds the add-ons.
    std::optional<TTemporaryLibrary> fFolder;
};

} // namespace

TEST_F(LibraryAddOns, openDllLoadsTheAddOnsWhoseLettersTheMenuListsAndClosedllFreesThem)
{
    ASSERT_NO_FATAL_FAILURE(placeLibrary(true));
    EXPECT_FALSE(qzAddOns().loaded()) << "nothing loaded before the library opens";
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(qzAddOns().loaded());
    // Asks the process itself, independently of what the wrapper reports about its own state.
    EXPECT_TRUE(isMapped(addOnsFile()));
    for (const char *name : {"LetterMenuItems", "fillLetter"})
        EXPECT_NE(qzAddOns().resolve(name), nullptr) << name;

    EXPECT_EQ(lettersShown(), QStringList{q("Referral")});
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    closedll();
    EXPECT_FALSE(qzAddOns().loaded());
    // After closing, a lookup must give null and not an address inside a library that is gone.
    EXPECT_EQ(qzAddOns().resolve("LetterMenuItems"), nullptr);
    EXPECT_FALSE(isMapped(addOnsFile())) << "freed with the library";
}

TEST_F(LibraryAddOns, templatesLeftUnlistedByTheSwitchGiveOneLineSayingHowToListThem)
{
    ASSERT_NO_FATAL_FAILURE(placeLibrary(true));
    ASSERT_NO_FATAL_FAILURE(open());
    QList<bool> enabled;
    EXPECT_EQ(lettersShown(false, &enabled), QStringList{tickLine()});
    EXPECT_EQ(enabled, QList<bool>{false}) << "a line to read, not a letter to run";

    // Ticking the switch lists the templates; without templates the line says where they go.
    QAction *letters = window().action(q("LettersAction"));
    ASSERT_NE(letters, nullptr);
    const QString folder = fFolder->path() + q("QZUserDocuments/");
    struct Case
    {
        const char *name;
        bool withTemplate;
        bool fromFolder;
        QStringList shown;
    };
    // The template cases come first because the loop deletes the file for the first case without
    // one and does not put it back.
    const Case cases[] = {
        {"a template, switched off", true, false, {tickLine()}},
        {"a template, switched on", true, true, {q("Referral")}},
        {"no template, switched off", false, false, {putLine(folder) + q(" and ") + tick()}},
        {"no template, switched on", false, true, {putLine(folder)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.withTemplate)
            QFile::remove(folder + q("Referral.docx"));
        settings().setGetLettersFromFolder(c.fromFolder);
        // Rebuilt directly, without showing the family again. The action stays the same, but its
        // menu is fetched anew after each rebuild.
        window().buildLettersMenu();
        ASSERT_NE(letters->menu(), nullptr);
        QStringList captions;
        for (const QAction *entry : letters->menu()->actions()) {
            captions << entry->text();
            // An entry can be chosen only when it is a real letter, which takes both a template
            // and the switch; the three hint lines are disabled.
            EXPECT_EQ(entry->isEnabled(), c.withTemplate && c.fromFolder)
                << entry->text().toStdString();
        }
        EXPECT_EQ(captions, c.shown);
        EXPECT_TRUE(letters->isVisible());
    }
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(LibraryAddOns, templatesPutInTheFolderAfterTheWindowShowedAppearInTheNextPopup)
{
    ASSERT_NO_FATAL_FAILURE(placeLibrary(true));
    ASSERT_NO_FATAL_FAILURE(open());
    const QString letter = fFolder->path() + q("QZUserDocuments/Referral.docx");
    const QString away = fFolder->path() + q("Referral.docx");
    // Moved out of the letters folder before the window shows, so the first menu is built without
    // a template.
    ASSERT_TRUE(QFile::rename(letter, away));
    settings().setGetLettersFromFolder(false);
    const QString line = tickLine();
    struct Case
    {
        const char *name;
        bool fromFolder;
        QStringList shown;
    };
    const std::vector<Case> cases{
        {"switched off: the line on how to list them", false, {line}},
        {"switched on: the template", true, {q("Referral")}},
    };
    QStringList before;
    std::vector<QStringList> shown;
    // The lambda only collects captions, which are compared after showFamily returns. It returns
    // an int, so ASSERT, which needs a void function, cannot be used; a missing action is reported
    // and the window left early.
    scriptedPresenter().answerModal([&](QDialog &) {
        QAction *letters = window().action(q("LettersAction"));
        EXPECT_NE(letters, nullptr);
        if (!letters)
            return int(mrOk);
        if (letters->isVisible() && letters->menu())
            for (const QAction *entry : letters->menu()->actions())
                before << entry->text();
        // The clinic puts its template in the folder while the family is open.
        EXPECT_TRUE(QFile::rename(away, letter));
        for (const Case &c : cases) {
            settings().setGetLettersFromFolder(c.fromFolder);
            // Opening the popup is the only step here between the changed folder or switch and the
            // captions read next, so it must refresh the menu.
            window().popupMenu(TPedigreeForm::pmIndividual);
            QStringList captions;
            if (letters->isVisible() && letters->menu())
                for (const QAction *entry : letters->menu()->actions())
                    captions << entry->text();
            shown.push_back(captions);
        }
        return int(mrOk);
    });
    int32_t type = 601;
    ::showFamily(&type, "10", "", "", "", nullptr);
    EXPECT_EQ(before,
              QStringList{putLine(fFolder->path() + q("QZUserDocuments/")) + q(" and ") + tick()})
        << "no template when the window showed: the line says where they go";
    // If the window was not shown or the script left early, the list is shorter than the table;
    // stopping here keeps the loop from indexing past its end.
    ASSERT_EQ(shown.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(shown[i], cases[i].shown) << cases[i].name;
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(LibraryAddOns, withoutTheAddOnsTheUserIsToldOnceAndAllButFolderLettersWorks)
{
    ASSERT_NO_FATAL_FAILURE(placeLibrary(false));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(scriptedPresenter().messages.empty()) << "told at the first family";
    EXPECT_FALSE(qzAddOns().loaded());

    // Queued before the family is shown, because the message appears during that call.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_TRUE(lettersShown().isEmpty()) << "no folder letters";
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].title.startsWith(
        q("libQZAddOns.so can not be loaded or not found. ")))
        << scriptedPresenter().messages[0].title.toStdString();
    // Only the modals are cleared, as lettersShown expects exactly one. The messages stay, so a
    // count still at 1 after the second family proves that no further one came.
    scriptedPresenter().modals.clear();
    EXPECT_TRUE(lettersShown().isEmpty());
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u) << "told once";
}

TEST_F(LibraryAddOns, withoutTheAddOnsARouteWithoutTheWindowLogsItAndGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(placeLibrary(false));
    ASSERT_NO_FATAL_FAILURE(open());
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString picture = out.filePath(q("family.png"));
    // Kept in a named variable so that the bytes behind constData() live through the call.
    const QByteArray pictureName = QFile::encodeName(picture);
    // Static because a Qt message handler is a plain function pointer and its lambda can capture
    // nothing. It outlives the test, so it is cleared before use.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler former = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &line) { logged << line; });
    // This type takes the picture's path and must finish without a modal, so no answer is queued.
    int32_t type = 6601;
    ::showFamily(&type, "10", "", "", pictureName.constData(), nullptr);
    // The former handler is restored before the checks, so their own output is not collected.
    qInstallMessageHandler(former);
    EXPECT_TRUE(scriptedPresenter().messages.empty()) << "nobody could answer";
    EXPECT_TRUE(logged.join(u'\n').contains(q("libQZAddOns.so can not be loaded or not found. ")))
        << logged.join(u'\n').toStdString();
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    EXPECT_TRUE(QFileInfo::exists(picture)) << "the route went on";
}
