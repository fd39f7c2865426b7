// The launcher with the real main library on a fresh installation: the databases are made at the
// first start with the first administrator in them, who must change the default password before
// the log-on completes; the session row is opened at the log-on and closed when the launcher ends.
//
// The launcher's own questions go through the scripted presenter. The main library shows real
// dialogs (its own presenter), which a timer answers the way a user would: it finds the modal
// window, fills its boxes and clicks its buttons.

#include "TScriptedPresenter.h"
#include "foundation/uFolders.h"
#include "launcher/uTest.h"
#include "sources/QZExtPlugin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>

TScriptedPresenter &scriptedPresenter();

namespace {

QString plainText(QString text)
{
    return text.remove(QLatin1Char('&'));
}

QAbstractButton *buttonNamed(QWidget *window, const QString &nameOrText)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->objectName() == nameOrText || plainText(button->text()) == nameOrText)
            return button;
    }
    return nullptr;
}

void type(QWidget *window, const char *box, const QString &text)
{
    auto *edit = window->findChild<QLineEdit *>(QString::fromLatin1(box));
    ASSERT_NE(edit, nullptr) << box;
    edit->setText(text);
}

void click(QWidget *window, const QString &button)
{
    QAbstractButton *target = buttonNamed(window, button);
    ASSERT_NE(target, nullptr) << qPrintable(button);
    target->click();
}

// What a window shows, for a failure message.
QString describe(QWidget *window)
{
    QString text = QString::fromLatin1(window->metaObject()->className()) + QStringLiteral(" \"")
                   + window->windowTitle() + QStringLiteral("\"");
    for (QLabel *label : window->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            text += QStringLiteral(" | ") + label->text();
    return text;
}

/** Answers the main library's modal windows in order, as a user at the screen would. */
class TUserAtScreen
{
public:
    struct Step
    {
        QString window; // the form's object name, or the title of a message
        std::function<void(QWidget *)> act;
    };

    explicit TUserAtScreen(std::deque<Step> steps)
        : fSteps(std::move(steps))
    {
        QObject::connect(&fTimer, &QTimer::timeout, [this] { tick(); });
        fTimer.start(20);
    }

    bool done() const { return fSteps.empty(); }
    QStringList unexpected;

private:
    void tick()
    {
        if (fLast && !fLast->isVisible())
            fLast = nullptr;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == fLast)
            return;
        fLast = modal;
        if (fSteps.empty()
            || (modal->objectName() != fSteps.front().window
                && modal->windowTitle() != fSteps.front().window)) {
            // Not what the user expected: note it and close it, so nothing waits forever.
            unexpected << describe(modal);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        Step step = std::move(fSteps.front());
        fSteps.pop_front();
        step.act(modal);
    }

    std::deque<Step> fSteps;
    QPointer<QWidget> fLast;
    QTimer fTimer;
};

// The installation's common data folder, as the launcher and the library both find it.
QString commonFolder()
{
    return QDir::cleanPath(qEnvironmentVariable("LINEACOR_COMMON_DATA"))
           + QStringLiteral("/Lineacor/");
}

/** A second look at the pedigree database, beside the library's own connection. */
class TDatabaseLook
{
public:
    TDatabaseLook()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(commonFolder() + QStringLiteral("PedigreeDatabase.mdb"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        fOpen = db.open();
    }
    ~TDatabaseLook() { QSqlDatabase::removeDatabase(kName); }

    bool isOpen() const { return fOpen; }

    QVariantList row(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(kName));
        QVariantList values;
        if (query.exec(sql) && query.next())
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i);
        return values;
    }

    int count(const QString &sql)
    {
        const QVariantList values = row(sql);
        return values.isEmpty() ? -1 : values.first().toInt();
    }

private:
    static inline const QString kName = QStringLiteral("end-to-end look");
    bool fOpen = false;
};

class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh installation: no databases, no settings, no "Famyra.ini". The launcher finds its
        // folders as the library does, from the environment, not below the tests' usual root.
        folders::setFolderRoot(QString());
        for (const char *variable :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "LINEACOR_COMMON_DATA"}) {
            const QString folder = qEnvironmentVariable(variable);
            ASSERT_FALSE(folder.isEmpty()) << variable << " must point into the test's own folder";
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        TStartupForm::setMainLibraryFileName(QDir(QCoreApplication::applicationDirPath())
                                                 .relativeFilePath(QStringLiteral(STIRPEX_FILE)));
    }

    TFreshInstance<TStartupForm::TArgumentsGiven> fArguments{
        QStringList{QCoreApplication::applicationFilePath()}};
    TFreshInstance<TStartupForm::TUrlOpenerGiven> fUrlOpener{
        TStartupForm::TUrlOpener([](const QUrl &) { return true; })};
};

TEST_F(EndToEnd, FirstStartMakesTheFirstAdministratorChangeTheDefaultPasswordAndLogsTheSession)
{
    // The launcher offers the manual once, before anything else; the user goes on without it.
    scriptedPresenter().answerMessage([](const TMessageRequest &request) {
        EXPECT_EQ(request.title, QStringLiteral("Using Lineacor"));
        return int(mrCustomFirst);
    });

    const QString defaultPassword = QStringLiteral("tinkerel");
    const QString newPassword = QStringLiteral("Wren7Harbour");
    auto logOnWithDefault = [&](QWidget *form) {
        type(form, "UserNameEB", QStringLiteral("admin"));
        type(form, "passWordEB", defaultPassword);
        click(form, QStringLiteral("OKBtn"));
    };
    TUserAtScreen user({
        {QStringLiteral("TPassWrdForm"), logOnWithDefault},
        {QStringLiteral("Checking user permissions"),
         [](QWidget *m) { click(m, QStringLiteral("OK")); }},
        // Cancelling the change does not log the user on: back at the log-on dialog.
        {QStringLiteral("TChangePasswordForm"),
         [](QWidget *f) { click(f, QStringLiteral("CancelBtn")); }},
        {QStringLiteral("TPassWrdForm"), logOnWithDefault},
        {QStringLiteral("Checking user permissions"),
         [](QWidget *m) { click(m, QStringLiteral("OK")); }},
        {QStringLiteral("TChangePasswordForm"),
         [&](QWidget *form) {
             type(form, "Password1", newPassword);
             type(form, "Password2", newPassword);
             click(form, QStringLiteral("OKBtn"));
         }},
    });

    {
        TStartupForm form;
        EXPECT_TRUE(user.done());
        EXPECT_TRUE(user.unexpected.isEmpty())
            << qPrintable(user.unexpected.join(QLatin1Char('\n')));
        ASSERT_TRUE(form.dllOpened);
        ASSERT_TRUE(form.validUser);
        EXPECT_TRUE(form.startedOK);
        EXPECT_EQ(form.userName(), QStringLiteral("admin"));

        // The databases were made in the common data folder, with the administrator in them,
        // whose password is now the new one's hash; the session is open.
        {
            TDatabaseLook look;
            ASSERT_TRUE(look.isOpen());
            const QVariantList admin = look.row(QStringLiteral(
                "SELECT Password, Role, Permissions FROM Users WHERE UserID = 'admin'"));
            ASSERT_EQ(admin.size(), 3);
            EXPECT_TRUE(admin[0].toString().startsWith(QStringLiteral("pbkdf2-sha256$")));
            EXPECT_FALSE(admin[0].toString().contains(newPassword));
            EXPECT_EQ(admin[1].toString(), QStringLiteral("Admin"));
            EXPECT_EQ(admin[2].toInt(), 44);
            EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM UserSessionLog "
                                                "WHERE UserID = 'admin' AND Logoff IS NULL")),
                      1);
        }
        EXPECT_TRUE(QFile::exists(commonFolder() + QStringLiteral("userPedigreeData.mdb")));

        form.show();
        form.close();
    }

    // Exit wrote "Famyra.ini" as UTF-16 with its byte-order mark and the user name, and closed
    // the session.
    QFile settings(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Lineacor/Famyra.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << qPrintable(settings.fileName());
    const QByteArray bytes = settings.readAll();
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("User name=admin"))) << qPrintable(text);

    TDatabaseLook look;
    ASSERT_TRUE(look.isOpen());
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM UserSessionLog "
                                        "WHERE UserID = 'admin' AND Logoff IS NOT NULL")),
              1);
    EXPECT_EQ(
        look.count(QStringLiteral("SELECT COUNT(*) FROM UserSessionLog WHERE Logoff IS NULL")), 0);

    // Nothing the first start made is open to other accounts: the common data folder and what
    // it holds belong to its group (the connections file stays read-only, as it always is), and
    // the per-user files are private.
    struct Made
    {
        QString path;
        unsigned mode;
    };
    const QString perUser = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Lineacor/");
    const Made made[] = {
        {commonFolder(), 02770},
        {commonFolder() + QStringLiteral("PedigreeDatabase.mdb"), 0660},
        {commonFolder() + QStringLiteral("userPedigreeData.mdb"), 0660},
        {commonFolder() + QStringLiteral("GlobalVantiroIniFile.ini"), 0660},
        {commonFolder() + QStringLiteral("Stirpex.cst"), 0444},
        {commonFolder() + QStringLiteral("Stirpex.help"), 02770},
        {perUser, 0700},
        {perUser + QStringLiteral("VantiroIniFile.ini"), 0600},
        {perUser + QStringLiteral("Famyra.ini"), 0600},
    };
    struct stat common{};
    ASSERT_EQ(::stat(QFile::encodeName(commonFolder()).constData(), &common), 0);
    for (const Made &m : made) {
        SCOPED_TRACE(m.path.toStdString());
        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(m.path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, m.mode) << std::oct << (info.st_mode & 07777);
        if (m.path.startsWith(commonFolder())) {
            EXPECT_EQ(info.st_gid, common.st_gid);
        }
    }
}

// The first log-on of a fresh installation, the default password changed on the way.
std::deque<TUserAtScreen::Step> firstLogOn()
{
    const auto logOnWithDefault = [](QWidget *form) {
        type(form, "UserNameEB", QStringLiteral("admin"));
        type(form, "passWordEB", QStringLiteral("tinkerel"));
        click(form, QStringLiteral("OKBtn"));
    };
    return {
        {QStringLiteral("TPassWrdForm"), logOnWithDefault},
        {QStringLiteral("Checking user permissions"),
         [](QWidget *m) { click(m, QStringLiteral("OK")); }},
        {QStringLiteral("TChangePasswordForm"),
         [](QWidget *form) {
             type(form, "Password1", QStringLiteral("Wren7Harbour"));
             type(form, "Password2", QStringLiteral("Wren7Harbour"));
             click(form, QStringLiteral("OKBtn"));
         }},
    };
}

/**
 * The launcher after the first start of the fresh installation, its log-on done and shown; null
 * (with the failure noted) when the log-on did not go as a user's would. `beforeLogOn` runs
 * when the log-on dialog is up, the databases made.
 */
std::unique_ptr<TStartupForm> startedForTheFirstTime(const std::function<void()> &beforeLogOn = {})
{
    scriptedPresenter().answerMessage(int(mrCustomFirst)); // the manual: go on without it
    std::unique_ptr<TStartupForm> form;
    {
        std::deque<TUserAtScreen::Step> steps = firstLogOn();
        if (beforeLogOn)
            steps.front().act = [beforeLogOn, logOn = steps.front().act](QWidget *dialog) {
                beforeLogOn();
                logOn(dialog);
            };
        // Gone with the log-on: it must not take the next windows for ones it did not expect.
        TUserAtScreen user(std::move(steps));
        form = std::make_unique<TStartupForm>();
        EXPECT_TRUE(user.done()) << qPrintable(user.unexpected.join(QLatin1Char('\n')));
        if (!user.done())
            return nullptr;
    }
    EXPECT_TRUE(form->validUser);
    if (!form->validUser)
        return nullptr;
    form->show();
    return form;
}

// Answers a text question of the library with the text given.
std::function<void(QWidget *)> answerWith(const QString &text)
{
    return [text](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr) << qPrintable(describe(dialog));
        edit->setText(text);
        click(dialog, QStringLiteral("OK"));
    };
}

void mouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    QMouseEvent event(type,
                      QPointF(at),
                      target->mapToGlobal(QPointF(at)),
                      button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

/**
 * "Create New Family" as a user answers it: its number without the questionnaire, today as the
 * date the information was collected, its name, then the empty window, where a left click makes
 * a male, and the window closed; `shown` is set when the window came up.
 */
std::deque<TUserAtScreen::Step>
newFamilyOfOne(const QString &number, const QString &name, bool &shown)
{
    return {
        {QStringLiteral("TTemplateForm"),
         [number](QWidget *form) {
             type(form, "NumberEB", number);
             auto *questionnaire = form->findChild<QCheckBox *>(QStringLiteral("QCheckBox"));
             ASSERT_NE(questionnaire, nullptr);
             questionnaire->setChecked(false);
             click(form, QStringLiteral("OKBtn"));
         }},
        {QStringLiteral("Pedigree information date"),
         [](QWidget *dialog) { click(dialog, QStringLiteral("OK")); }},
        {QStringLiteral("Pedigree name"), answerWith(name)},
        {QStringLiteral("TPedigreeForm"),
         [&shown](QWidget *window) {
             shown = true;
             // The clicks run after this step, so that the questions they ask are answered
             // by the next steps.
             QTimer::singleShot(0, window, [window] {
                 auto *box = window->findChild<QWidget *>(QStringLiteral("DisplayBox"));
                 ASSERT_NE(box, nullptr);
                 const QPoint at(200, 150);
                 mouse(box, QEvent::MouseButtonPress, Qt::LeftButton, at);
                 mouse(box, QEvent::MouseButtonRelease, Qt::LeftButton, at);
                 window->close();
             });
         }},
        {QStringLiteral("Creating symbols"), [](QWidget *m) { click(m, QStringLiteral("Yes")); }},
    };
}

TEST_F(EndToEnd, ANewFamilysFirstClickMakesAnIndividualThatIsThereAfterARestart)
{
    const std::unique_ptr<TStartupForm> started = startedForTheFirstTime();
    ASSERT_NE(started, nullptr);
    TStartupForm &form = *started;

    bool windowShown = false;
    auto newFamily = std::make_unique<TUserAtScreen>(
        newFamilyOfOne(QStringLiteral("1001"), QStringLiteral("Wren family"), windowShown));
    form.FormKeyUp(Qt::Key_N, Qt::NoModifier);
    EXPECT_TRUE(newFamily->done());
    EXPECT_TRUE(newFamily->unexpected.isEmpty())
        << qPrintable(newFamily->unexpected.join(QLatin1Char('\n')));
    newFamily.reset();
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(form.isVisible()) << "the start-up form is back";
    form.close();

    // Stored with its number and name, unlocked, with one male in it.
    TDatabaseLook look;
    ASSERT_TRUE(look.isOpen());
    const QVariantList family = look.row(QStringLiteral(
        "SELECT PedigreeID, PedigreeName, IsInUse FROM Pedigrees WHERE UserPedigreeID = '1001'"));
    ASSERT_EQ(family.size(), 3);
    EXPECT_EQ(family[1].toString(), QStringLiteral("Wren family"));
    EXPECT_EQ(family[2].toInt(), 0);
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = ")
                         + family[0].toString() + QStringLiteral(" AND IndividualGender = 0")),
              1);
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = ")
                         + family[0].toString()),
              1);

    // After a restart the family opens by its number.
    fArguments->arguments = {QCoreApplication::applicationFilePath(), QStringLiteral("/RN1001")};
    bool shownAgain = false;
    TUserAtScreen again({
        {QStringLiteral("TPassWrdForm"),
         [](QWidget *logOn) {
             type(logOn, "UserNameEB", QStringLiteral("admin"));
             type(logOn, "passWordEB", QStringLiteral("Wren7Harbour"));
             click(logOn, QStringLiteral("OKBtn"));
         }},
        {QStringLiteral("TPedigreeForm"),
         [&](QWidget *window) {
             shownAgain = true;
             window->close();
         }},
    });
    {
        TStartupForm restarted;
        // The one-family mode closes the form from the event loop, which this test does not run.
        restarted.closeDown();
    }
    EXPECT_TRUE(again.done());
    EXPECT_TRUE(again.unexpected.isEmpty()) << qPrintable(again.unexpected.join(QLatin1Char('\n')));
    EXPECT_TRUE(shownAgain);
}

// "Load from Pedigree database" on a new installation: the library's find dialog finds the
// family made a moment before by its number and opens it; a cancelled dialog opens nothing and
// the start-up form is back.
TEST_F(EndToEnd, AFamilyIsFoundByItsNumberAndOpenedFromTheStartupForm)
{
    const std::unique_ptr<TStartupForm> started = startedForTheFirstTime();
    ASSERT_NE(started, nullptr);
    TStartupForm &form = *started;

    // A family of one, made with "N".
    bool made = false;
    auto newFamily = std::make_unique<TUserAtScreen>(
        newFamilyOfOne(QStringLiteral("3001"), QStringLiteral("Finch family"), made));
    form.FormKeyUp(Qt::Key_N, Qt::NoModifier);
    ASSERT_TRUE(newFamily->done()) << qPrintable(newFamily->unexpected.join(QLatin1Char('\n')));
    newFamily.reset();
    ASSERT_TRUE(made);

    // "P": the number, "Locate pedigree(s)", one pedigree listed, "Open".
    QString listed;
    bool windowShown = false;
    auto find = std::make_unique<TUserAtScreen>(std::deque<TUserAtScreen::Step>{
        {QStringLiteral("TFindPedigreeForm"),
         [&](QWidget *dialog) {
             auto *number = dialog->findChild<QComboBox *>(QStringLiteral("PedNumCB"));
             ASSERT_NE(number, nullptr);
             number->setEditText(QStringLiteral("3001"));
             click(dialog, QStringLiteral("FindBtn"));
             if (auto *count = dialog->findChild<QLabel *>(QStringLiteral("NumPedsLbl")))
                 listed = count->text().simplified();
             click(dialog, QStringLiteral("OKBtn"));
         }},
        {QStringLiteral("TPedigreeForm"),
         [&](QWidget *window) {
             windowShown = true;
             QTimer::singleShot(0, window, [window] { window->close(); });
         }},
    });
    form.findChild<QPushButton *>(QStringLiteral("PedigreeLabel"))->click();
    EXPECT_TRUE(find->done()) << qPrintable(find->unexpected.join(QLatin1Char('\n')));
    EXPECT_TRUE(find->unexpected.isEmpty()) << qPrintable(find->unexpected.join(QLatin1Char('\n')));
    find.reset();
    EXPECT_EQ(listed, QStringLiteral("1 pedigree selected"));
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(form.isVisible()) << "the start-up form is back";

    // The family was opened and closed again: logged and unlocked.
    {
        TDatabaseLook look;
        ASSERT_TRUE(look.isOpen());
        const QVariantList family = look.row(QStringLiteral(
            "SELECT PedigreeID, IsInUse FROM Pedigrees WHERE UserPedigreeID = '3001'"));
        ASSERT_EQ(family.size(), 2);
        EXPECT_EQ(family[1].toInt(), 0);
        EXPECT_GE(look.count(QStringLiteral("SELECT COUNT(*) FROM UserActionLog WHERE "
                                            "PedigreeAction = 1 AND PedigreeID = ")
                             + family[0].toString()),
                  1);
    }

    // Cancelled: nothing opens.
    TUserAtScreen cancel({
        {QStringLiteral("TFindPedigreeForm"),
         [](QWidget *dialog) { click(dialog, QStringLiteral("CancelBtn")); }},
    });
    form.FormKeyUp(Qt::Key_P, Qt::NoModifier);
    EXPECT_TRUE(cancel.done());
    EXPECT_TRUE(cancel.unexpected.isEmpty())
        << qPrintable(cancel.unexpected.join(QLatin1Char('\n')));
    EXPECT_TRUE(form.isVisible());
    form.close();
}

// The letters of the source rows reach the library's sources; Shift+"P" has the library save
// the found family's drawing as "ped.jpg" in the user's own folder, without showing its window.
TEST_F(EndToEnd, SourceLettersReachTheirSourcesAndShiftPSavesTheDrawing)
{
    const std::unique_ptr<TStartupForm> started = startedForTheFirstTime();
    ASSERT_NE(started, nullptr);
    TStartupForm &form = *started;

    // The GEDCOM and family-history XML sources ask for their files; cancelled, they read
    // nothing and say nothing.
    for (const auto &[key, title] :
         {std::pair{Qt::Key_G, "Locate the GEDCOM file (Encrypted or not)"},
          std::pair{Qt::Key_Z, "Locate the XML family file"}}) {
        SCOPED_TRACE(title);
        TUserAtScreen locate({
            {QString::fromLatin1(title),
             [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); }},
        });
        form.FormKeyUp(key, Qt::NoModifier);
        EXPECT_TRUE(locate.done());
        EXPECT_TRUE(locate.unexpected.isEmpty())
            << qPrintable(locate.unexpected.join(QLatin1Char('\n')));
        EXPECT_TRUE(form.isVisible());
    }

    bool made = false;
    auto newFamily = std::make_unique<TUserAtScreen>(
        newFamilyOfOne(QStringLiteral("4001"), QStringLiteral("Lark family"), made));
    form.FormKeyUp(Qt::Key_N, Qt::NoModifier);
    ASSERT_TRUE(newFamily->done()) << qPrintable(newFamily->unexpected.join(QLatin1Char('\n')));
    newFamily.reset();
    ASSERT_TRUE(made);

    const QString picture =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Lineacor/ped.jpg");
    QFile::remove(picture);
    TUserAtScreen find({
        {QStringLiteral("TFindPedigreeForm"),
         [](QWidget *dialog) {
             auto *number = dialog->findChild<QComboBox *>(QStringLiteral("PedNumCB"));
             ASSERT_NE(number, nullptr);
             number->setEditText(QStringLiteral("4001"));
             click(dialog, QStringLiteral("FindBtn"));
             click(dialog, QStringLiteral("OKBtn"));
         }},
    });
    form.FormKeyUp(Qt::Key_P, Qt::ShiftModifier);
    EXPECT_TRUE(find.done());
    EXPECT_TRUE(find.unexpected.isEmpty()) << qPrintable(find.unexpected.join(QLatin1Char('\n')));
    EXPECT_EQ(QImageReader(picture).format(), QByteArray("jpeg")) << qPrintable(picture);
    EXPECT_TRUE(form.isVisible());
    form.close();
}

/**
 * The library host, a program of its own on the same installation, holding a check-point on
 * the family of the number until it is let go.
 */
class THeldElsewhere
{
public:
    explicit THeldElsewhere(const char *number)
    {
        fHost.setProcessChannelMode(QProcess::MergedChannels);
        fHost.start(QStringLiteral(STIRPEX_HOST_FILE),
                    {QStringLiteral(STIRPEX_FILE),
                     QStringLiteral("--hold-checkpoint"),
                     QString::fromLatin1(number)});
    }
    ~THeldElsewhere()
    {
        if (fHost.state() != QProcess::NotRunning) {
            fHost.kill();
            fHost.waitForFinished();
        }
    }
    /** Whether the host holds the check-point, waiting as long as a loaded machine needs. */
    bool held()
    {
        const QDeadlineTimer deadline(std::chrono::minutes(2));
        while (!fOutput.contains("checkpoint held") && fHost.state() != QProcess::NotRunning
               && !deadline.hasExpired()) {
            fHost.waitForReadyRead(1000);
            fOutput += fHost.readAll();
        }
        return fOutput.contains("checkpoint held: IsInUse 2");
    }
    /** Lets the check-point go: the host clears it and ends; whether it ended well. */
    bool letGo()
    {
        fHost.write("\n");
        fHost.closeWriteChannel();
        const bool ended = fHost.waitForFinished(120000);
        fOutput += fHost.readAll();
        return ended && fHost.exitStatus() == QProcess::NormalExit && fHost.exitCode() == 0;
    }
    QString output() const { return QString::fromLocal8Bit(fOutput); }

private:
    QProcess fHost;
    QByteArray fOutput;
};

/** A step that reads the message and presses OK; `told` gets what it said. */
TUserAtScreen::Step toldThenOK(const char *title, QStringList &told)
{
    return {QString::fromLatin1(title), [&told](QWidget *message) {
                told << describe(message);
                click(message, QStringLiteral("OK"));
            }};
}

/** "Load from Pedigree database": the family of the number found and opened, then closed. */
std::deque<TUserAtScreen::Step> openedAndClosed(const QString &number, QStringList &told)
{
    return {
        {QStringLiteral("TFindPedigreeForm"),
         [number](QWidget *dialog) {
             auto *box = dialog->findChild<QComboBox *>(QStringLiteral("PedNumCB"));
             ASSERT_NE(box, nullptr);
             box->setEditText(number);
             click(dialog, QStringLiteral("FindBtn"));
             // Pressed after this step: what OK tells comes up over the dialog, as the next step.
             QTimer::singleShot(0, dialog, [dialog] { click(dialog, QStringLiteral("OKBtn")); });
         }},
        toldThenOK("Opening pedigree", told),
        {QStringLiteral("TPedigreeForm"),
         [](QWidget *window) { QTimer::singleShot(0, window, [window] { window->close(); }); }},
    };
}

// While the library host, a program of its own, holds a check-point on the embedded file, this
// workstation hears only that the database is held by that check-point, in those words and once
// each: opening the held family (locked by its holder) or another one (read only), logging off,
// a new user changing the default password at his first log-on (not changed: back at the log-on
// dialog) and a log-on that would open its session (back at the dialog). Once the check-point is
// cleared, the log-on goes through.
TEST_F(EndToEnd, AnotherWorkstationsCheckPointIsToldInItsWordsAndTheLogOnIsTriedAgain)
{
    // A second user made as the administrator's copy, default password and all.
    const auto copyAdministrator = [] {
        const QString name = QStringLiteral("end-to-end write");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(commonFolder() + QStringLiteral("PedigreeDatabase.mdb"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(
                QStringLiteral("CREATE TEMP TABLE Copied AS SELECT * FROM Users WHERE UserID = "
                               "'admin'")));
            ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Copied SET UserID = 'ed2', Name = 'Ed'")));
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Users SELECT * FROM Copied")));
        }
        QSqlDatabase::removeDatabase(name);
    };
    std::unique_ptr<TStartupForm> form = startedForTheFirstTime(copyAdministrator);
    ASSERT_NE(form, nullptr);
    bool made = false;
    {
        TUserAtScreen newFamily(
            newFamilyOfOne(QStringLiteral("6001"), QStringLiteral("Heron family"), made));
        form->FormKeyUp(Qt::Key_N, Qt::NoModifier);
        ASSERT_TRUE(newFamily.done()) << qPrintable(newFamily.unexpected.join(u'\n'));
    }
    ASSERT_TRUE(made);
    const auto passwordOf = [](const char *user) {
        TDatabaseLook look;
        const QVariantList row =
            look.row(QStringLiteral("SELECT Password FROM Users WHERE UserID = '%1'")
                         .arg(QLatin1String(user)));
        return row.isEmpty() ? QString() : row.first().toString();
    };
    const QString defaultHash = passwordOf("ed2");
    ASSERT_FALSE(defaultHash.isEmpty());

    THeldElsewhere holder("DEMO-1");
    ASSERT_TRUE(holder.held()) << qPrintable(holder.output());
    const QString heldBy = QStringLiteral("held by a checkpoint of GEDCOMuser on pedigree DEMO-1");

    struct Opening
    {
        const char *number;
        QString told;
    };
    const Opening openings[] = {
        {"6001", heldBy},
        {"DEMO-1", QStringLiteral("This pedigree is locked by GEDCOMuser")},
    };
    for (const Opening &opening : openings) {
        SCOPED_TRACE(opening.number);
        QStringList told;
        TUserAtScreen user(openedAndClosed(QString::fromLatin1(opening.number), told));
        form->FormKeyUp(Qt::Key_P, Qt::NoModifier);
        EXPECT_TRUE(user.done());
        EXPECT_TRUE(user.unexpected.isEmpty()) << qPrintable(user.unexpected.join(u'\n'));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(opening.told)) << qPrintable(told[0]);
        EXPECT_TRUE(form->isVisible()) << "the start-up form is back";
    }

    // Logging off: the session's end cannot be written now.
    {
        QStringList told;
        TUserAtScreen user({toldThenOK("Logging off", told)});
        form->close();
        form.reset();
        EXPECT_TRUE(user.done());
        EXPECT_TRUE(user.unexpected.isEmpty()) << qPrintable(user.unexpected.join(u'\n'));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(heldBy)) << qPrintable(told[0]);
    }

    // The next start: the new user's first log-on, then the administrator's; the dialog comes
    // back after each refusal, and the last try comes after the check-point is cleared.
    QStringList told;
    bool letGo = false;
    const auto logOnAs = [](const char *name, const char *password) {
        return [name, password](QWidget *dialog) {
            type(dialog, "UserNameEB", QString::fromLatin1(name));
            type(dialog, "passWordEB", QString::fromLatin1(password));
            click(dialog, QStringLiteral("OKBtn"));
        };
    };
    TUserAtScreen user({
        {QStringLiteral("TPassWrdForm"), logOnAs("ed2", "tinkerel")},
        {QStringLiteral("Checking user permissions"),
         [](QWidget *m) { click(m, QStringLiteral("OK")); }},
        {QStringLiteral("TChangePasswordForm"),
         [](QWidget *dialog) {
             type(dialog, "Password1", QStringLiteral("Heron4Marsh"));
             type(dialog, "Password2", QStringLiteral("Heron4Marsh"));
             click(dialog, QStringLiteral("OKBtn"));
         }},
        toldThenOK("Changing password", told),
        {QStringLiteral("TPassWrdForm"), logOnAs("admin", "Wren7Harbour")},
        toldThenOK("Logging on", told),
        {QStringLiteral("TPassWrdForm"),
         [&](QWidget *dialog) {
             letGo = holder.letGo();
             logOnAs("admin", "Wren7Harbour")(dialog);
         }},
    });
    TStartupForm restarted;
    EXPECT_TRUE(user.done()) << qPrintable(user.unexpected.join(u'\n'));
    EXPECT_TRUE(user.unexpected.isEmpty()) << qPrintable(user.unexpected.join(u'\n'));
    ASSERT_EQ(told.size(), 2);
    for (const QString &message : told)
        EXPECT_TRUE(message.contains(heldBy)) << qPrintable(message);
    EXPECT_TRUE(letGo) << qPrintable(holder.output());
    EXPECT_TRUE(restarted.validUser);
    EXPECT_EQ(restarted.userName(), QStringLiteral("admin"));
    EXPECT_EQ(passwordOf("ed2"), defaultHash) << "the password was not changed";
    {
        TDatabaseLook look;
        EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM UserSessionLog WHERE UserID = "
                                            "'ed2'")),
                  0);
        EXPECT_EQ(look.count(QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE "
                                            "UserPedigreeID = 'DEMO-1'")),
                  0)
            << "the holder cleared its check-point";
    }
    restarted.show();
    restarted.close();
}

#ifdef STIRPEX_BESIDE_PLUGIN_FILE
// A plug-in beside the main library shows in the start-up form's external-source menu under its
// own name; its item loads the family the plug-in answers with, which is stored and drawn.
TEST_F(EndToEnd, APlugInBesideTheLibraryLoadsItsFamilyFromTheExternalSourceMenu)
{
    TStartupForm::setMainLibraryFileName(
        QDir(QCoreApplication::applicationDirPath())
            .relativeFilePath(QStringLiteral(STIRPEX_BESIDE_PLUGIN_FILE)));

    // The family the plug-in answers with: father, mother and their daughter, who has breast
    // cancer at 44. The sample plug-in copies the reply file named in its settings section.
    QStringList reply = {QStringLiteral("1"),
                         QStringLiteral("1"),
                         QStringLiteral("0"),
                         QStringLiteral("PLG-1"),
                         QStringLiteral("3"),
                         QString::number(QZEXT_ROW_VALUES),
                         QStringLiteral("yyyymmdd"),
                         QStringLiteral("F")};
    struct Person
    {
        const char *id, *first, *sex, *born, *father, *mother, *diagnosis, *age;
    };
    const Person people[] = {{"P1", "Tom", "M", "19400302", "", "", "", ""},
                             {"P2", "Una", "F", "19421120", "", "", "", ""},
                             {"P3", "Vera", "F", "19680504", "P1", "P2", "Breast cancer", "44"}};
    for (const Person &person : people) {
        QStringList row(QZEXT_ROW_VALUES);
        row[QZEXT_POS_INDIVIDUAL_ID] = QString::fromLatin1(person.id);
        row[QZEXT_POS_FIRST_NAME] = QString::fromLatin1(person.first);
        row[QZEXT_POS_LAST_NAME] = QStringLiteral("Plover");
        row[QZEXT_POS_SEX] = QString::fromLatin1(person.sex);
        row[QZEXT_POS_DATE_OF_BIRTH] = QString::fromLatin1(person.born);
        row[QZEXT_POS_FATHER_ID] = QString::fromLatin1(person.father);
        row[QZEXT_POS_MOTHER_ID] = QString::fromLatin1(person.mother);
        row[QZEXT_POS_DIAGNOSIS] = QString::fromLatin1(person.diagnosis);
        row[QZEXT_POS_AGE_AT_DIAGNOSIS] = QString::fromLatin1(person.age);
        reply += row;
    }
    QString replyText;
    for (const QString &value : reply)
        replyText += value + QChar(0);
    const QString replyFile = qEnvironmentVariable("HOME") + QStringLiteral("/reply.bin");
    {
        QFile out(replyFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char *>(replyText.utf16()), replyText.size() * 2);
    }
    // The user's settings file of the fresh installation holds only the plug-in's section.
    const QString perUser = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Lineacor/");
    QDir().mkpath(perUser);
    {
        const QString settings =
            QStringLiteral("[Sample plug-in]\r\nReply file=") + replyFile + QStringLiteral("\r\n");
        QFile out(perUser + QStringLiteral("VantiroIniFile.ini"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\xFF\xFE", 2);
        out.write(reinterpret_cast<const char *>(settings.utf16()), settings.size() * 2);
    }

    const std::unique_ptr<TStartupForm> started = startedForTheFirstTime();
    ASSERT_NE(started, nullptr);
    TStartupForm &form = *started;
    auto *menu = form.findChild<QMenu *>(QStringLiteral("ExternalMenu"));
    ASSERT_NE(menu, nullptr) << "no external-source menu";
    QAction *item = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Sample data"))
            item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->property("tag").toInt(), 527);

    bool windowShown = false;
    QString told;
    TUserAtScreen user({
        {QStringLiteral("Pedigree number"), answerWith(QStringLiteral("5001"))},
        {QStringLiteral("Reading external pedigree"),
         [&told](QWidget *message) {
             told = describe(message);
             click(message, QStringLiteral("OK"));
         }},
        {QStringLiteral("TPedigreeForm"),
         [&](QWidget *window) {
             windowShown = true;
             QTimer::singleShot(0, window, [window] { window->close(); });
         }},
    });
    item->trigger();
    EXPECT_TRUE(user.done()) << qPrintable(user.unexpected.join(QLatin1Char('\n')));
    EXPECT_TRUE(user.unexpected.isEmpty()) << qPrintable(user.unexpected.join(QLatin1Char('\n')));
    EXPECT_TRUE(told.contains(QStringLiteral("3 new individuals have been added.")))
        << qPrintable(told);
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(form.isVisible()) << "the start-up form is back";
    form.close();

    TDatabaseLook look;
    ASSERT_TRUE(look.isOpen());
    const QVariantList family = look.row(
        QStringLiteral("SELECT PedigreeID, IsInUse FROM Pedigrees WHERE UserPedigreeID = '5001'"));
    ASSERT_EQ(family.size(), 2);
    EXPECT_EQ(family[1].toInt(), 0);
    const QString id = family[0].toString();
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = ") + id
                         + QStringLiteral(" AND Surname = 'Plover'")),
              3);
    EXPECT_EQ(
        look.count(QStringLiteral(
                       "SELECT COUNT(*) FROM IndividualManifestations m JOIN Individuals i "
                       "ON i.InternalIndividualID = m.InternalIndividualID WHERE i.PedigreeID = ")
                   + id + QStringLiteral(" AND i.Forenames = 'Vera'")),
        1);
}
#endif

} // namespace
