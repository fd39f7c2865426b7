/*
 * Runs the program's menu window: it loads the main library, logs the user on, shows the rows that
 * the library and the user's rights allow, and turns clicks and key releases into calls of library
 * exports. The constructor does the whole start through FormCreate, even showing a single family
 * when the command line asks for one. Commands about a family end in runShowFamily with a numeric
 * code, the plain ones in runCommand; both do nothing in the library unless dllOpened is set.
 * clickChars holds the letters allowed as keys and is built up during the start. Closing writes
 * the settings first and then lets the library go.
 */
#include "launcher/uTest.h"

#include "foundation/uAnsi.h"
#include "foundation/uCanvas.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uGlobalSettingsFile.h"
#include "foundation/uGraphics.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "launcher/uSplashForm.h"
#include "launcher/uUserDirectory.h"
#include "launcher/uWebUpdateForm.h"
#include "ui_uTest.h"
#include "window/swf/forms/uSWFViewer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include <cstring>
#include <exception>

namespace {

// hideRow, logOn and followCopyRight all shift rows by this one distance, so a row that is shown
// again finds its gap exactly where moveUp closed it.
constexpr int kRowStep = 47;
constexpr int kClientWidth = 675;
constexpr int kClientHeight = 569;
constexpr TColor kBackground = 9108879;
constexpr TColor kCommandColour = clMaroon;
constexpr TColor kRightCommandColour = clBlue;
constexpr TColor kHotColour = clCream;
constexpr int kReplyPadding = 508;
const char *const kDefaultLibrary = "libStirpex.so";
const char *const kHelpLine = "Press F1 for more help.";

// Empty means kDefaultLibrary; loadMainLibrary joins either name to the program's folder.
QString gLibraryFileName;
// The help pages the library copies to the common data folder (with "/").
QString gHelpFile;
// The routine variable whose address openDll keeps. The library takes a routine without
// arguments; it never calls it, and our routine reads one context pointer.
stirpexApi::TRoutine gHelpRoutine = nullptr;

bool openUrl(const QUrl &url)
{
    // An installed opener takes the place of the desktop's own, but only when it holds a callable;
    // an installed object with an empty opener still falls through to QDesktopServices.
    const auto *given = TScopedInstance<TStartupForm::TUrlOpenerGiven>::installed();
    return given && given->opener ? given->opener(url) : QDesktopServices::openUrl(url);
}

bool isRemoteSession()
{
    // The variables only need to exist; their values are not looked at.
    return qEnvironmentVariableIsSet("SSH_CONNECTION") || qEnvironmentVariableIsSet("XRDP_SESSION");
}

QString transparentButtonStyle(TColor colour)
{
    // The hover rule changes only the colour and the slant. Font, size and weight carry over from
    // the first rule, so the caption keeps its place under the mouse.
    return QStringLiteral("QPushButton { border: none; background: transparent; text-align: left;"
                          " padding: 0px; color: %1; font-family: \"Times New Roman\";"
                          " font-size: 27px; font-weight: bold; font-style: normal; }"
                          " QPushButton:hover { color: %2; font-style: italic; }")
        .arg(toQColor(colour).name(), toQColor(kHotColour).name());
}

// The buffer's text up to its zero, never past its end.
QByteArray textOf(const QByteArray &buffer)
{
    // A buffer without a zero is taken whole, so the result is never longer than the buffer.
    const qsizetype zero = buffer.indexOf('\0');
    return zero < 0 ? buffer : buffer.left(zero);
}

void unhandledLibraryError(const char *what)
{
    // This only logs. Each caller catches the exception itself and decides what state to leave
    // behind, so that nothing thrown by the library reaches the Qt event loop.
    qWarning("the main library failed in %s", what);
}

} // namespace

void TStartupForm::setMainLibraryFileName(const QString &fileName)
{
    // The name is read once, while a TStartupForm is being constructed, so it has to be set before
    // that.
    gLibraryFileName = fileName;
}

QString fourNumberVersion(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

void helpCallback(const int32_t *context)
{
    // gHelpFile is a folder here. It is tested at each call because the library may put the pages
    // there after the start. A null or negative context, or a missing folder, opens nothing.
    if (context == nullptr || *context < 0 || !QFileInfo(gHelpFile).isDir())
        return;
    // Context 10 asks for "10.html" in the help folder and falls back to "index.html" when there
    // is no such page.
    QString page = gHelpFile + QString::number(*context) + QStringLiteral(".html");
    if (!QFileInfo::exists(page))
        page = gHelpFile + QStringLiteral("index.html");
    openUrl(QUrl::fromLocalFile(page));
}

TStartupForm::TStartupForm()
    : QMainWindow(nullptr)
    , ui(std::make_unique<Ui::TStartupForm>())
{
    // The widgets exist only after this call; styleForm, the connections and FormCreate all reach
    // them through ui.
    ui->setupUi(this);
    styleForm();
#ifndef QT_NO_SESSIONMANAGER
    // Only X11 session managers ask; elsewhere the signal never comes.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!WMQueryEndSession()) {
            // A client asks to interact before it may cancel; the answer does not change
            // that a pedigree window is open.
            manager.allowsInteraction();
            manager.cancel();
        }
    });
#endif
    connect(ui->NewFamilyLabel, &QPushButton::clicked, this, &TStartupForm::qViewerBtnClick);
    connect(ui->PedigreeLabel, &QPushButton::clicked, this, &TStartupForm::PedDBBtnClick);
    connect(ui->AdminLabel, &QPushButton::clicked, this, &TStartupForm::AdminLabelClick);
    connect(ui->RunReportsBtn, &QPushButton::clicked, this, &TStartupForm::RunReportsBtnClick);
    connect(ui->CopyBtn, &QPushButton::clicked, this, &TStartupForm::CopyBtnClick);
    connect(ui->HelpLabel, &QPushButton::clicked, this, &TStartupForm::HelpLabelClick);
    connect(ui->HelpBtn, &QPushButton::clicked, this, &TStartupForm::HelpLabelClick);
    connect(ui->CloseLabel, &QPushButton::clicked, this, &TStartupForm::CloseLabelClick);
    connect(ui->GEDCOMLabel, &QPushButton::clicked, this, &TStartupForm::GEDCOMBtnClick);
    connect(ui->OrvaneLabel, &QPushButton::clicked, this, &TStartupForm::FamBtnClick);
    connect(ui->C3Label, &QPushButton::clicked, this, &TStartupForm::Orvane3BtnClick);
    connect(ui->VAZERALabel, &QPushButton::clicked, this, &TStartupForm::VAZERALabelClick);
    connect(ui->xmlbtn, &QPushButton::clicked, this, &TStartupForm::XMLBtnClick);
    connect(ui->WebBtn, &QPushButton::clicked, this, &TStartupForm::WebBtnClick);
    // With its menu the button only opens the menu; without one its tag -1 does nothing.
    connect(ui->RezuzLabel, &QPushButton::clicked, this, [this] { RezuzBtnClick(ui->RezuzLabel); });
    // This comes last because it hides and moves rows from the places setupUi gave them, and may
    // already show a family before the constructor returns.
    FormCreate();
}

TStartupForm::~TStartupForm()
{
    // However the message loop ended, the library closes while the application still exists:
    // its own clean-up at unloading would come after the application's.
    closeDown();
}

void TStartupForm::styleForm()
{
    // The style sheets and labels name their fonts by family, so the substitutions are installed
    // before any style is set.
    installFontSubstitutions();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFocusPolicy(Qt::StrongFocus);
    QPalette palette = ui->centralwidget->palette();
    palette.setColor(QPalette::Window, toQColor(kBackground));
    ui->centralwidget->setPalette(palette);
    // A child widget does not paint its palette's window colour by itself; without this the
    // background colour would not show.
    ui->centralwidget->setAutoFillBackground(true);

    // Commands in the left column and those on the right get their own caption colour; the hover
    // colour is the same for both.
    const QString leftStyle = transparentButtonStyle(kCommandColour);
    for (QPushButton *button : {ui->NewFamilyLabel,
                                ui->PedigreeLabel,
                                ui->RezuzLabel,
                                ui->GEDCOMLabel,
                                ui->OrvaneLabel,
                                ui->C3Label,
                                ui->VAZERALabel,
                                ui->CopyBtn,
                                ui->AdminLabel,
                                ui->CloseLabel})
        button->setStyleSheet(leftStyle);
    // The film menu opens from the caption alone; its arrow would crowd the word.
    const QString rightStyle = transparentButtonStyle(kRightCommandColour)
                               + QStringLiteral(" QPushButton::menu-indicator { image: none;"
                                                " width: 0px; }");
    for (QPushButton *button : {ui->RunReportsBtn,
                                ui->DemoBtn,
                                ui->DemoLabel,
                                ui->HelpLabel,
                                ui->HelpBtn,
                                ui->WebBtn,
                                ui->xmlbtn})
        button->setStyleSheet(rightStyle);
    // Two buttons share each of these spots. Only the upper one shows its caption: the lower
    // one's would show through the upper one's hover face, its italic over the upright.
    for (QPushButton *lower : {ui->DemoBtn, ui->HelpLabel})
        lower->setStyleSheet(rightStyle
                             + QStringLiteral(" QPushButton, QPushButton:hover"
                                              " { color: transparent; }"));
    for (QLabel *bullet : {ui->NewFamilyBullet,
                           ui->PedigreeBullet,
                           ui->RezuzBullet,
                           ui->GEDCOMBullet,
                           ui->OrvaneBullet,
                           ui->C3Bullet,
                           ui->VAZERABullet})
        bullet->setStyleSheet(QStringLiteral("QLabel { color: %1; font-family: \"DejaVu Sans\";"
                                             " font-size: 20px; }")
                                  .arg(toQColor(kHotColour).name()));
    // The hints carry the help line below them, as an office-style hint does.
    for (QPushButton *button : {ui->NewFamilyLabel, ui->PedigreeLabel})
        button->setToolTip(QStringLiteral("<p>%1</p><p><i>%2</i></p>")
                               .arg(button->toolTip().toHtmlEscaped(), QLatin1String(kHelpLine)));
    // Both demonstration buttons share this one menu, which belongs to the form. It stays empty
    // until fillDemoMenu runs.
    DemoMenu = new QMenu(this);
    DemoMenu->setObjectName(QStringLiteral("DemoMenu"));
    ui->DemoBtn->setMenu(DemoMenu);
    ui->DemoLabel->setMenu(DemoMenu);
    ui->RezuzLabel->setProperty("tag", -1);
    // The form has not been shown yet, so its frame is unknown and the centring goes by the client
    // size. Without a screen the window system chooses the place.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The order matters: the command line decides whether there is a splash, the settings supply the
// user name, and the name must be known before the log-on. A refused log-on ends the start early,
// before the film menu, the version label and any single family.
void TStartupForm::FormCreate()
{
    // 1. The start state.
    startedOK = true;
    showingFamily = false;
    // These letters work for every user. The library's reply adds more, logOn adds those that
    // depend on the user's rights, and loadMainLibrary adds Z. FormKeyUp ignores a letter that is
    // not in the set.
    clickChars = {'A', 'H', 'P', 'R', 'X'};
    externalList.clear();
    runSilentAsReadOnly = false;

    // 2, 3. A remote session or "/TS" shows the plain splash.
    fIsRemote = isRemoteSession();
    // An installed, non-empty argument list replaces the one of the process.
    const auto *given = TScopedInstance<TArgumentsGiven>::installed();
    fCommandLine = parseCommandLine(
        given && !given->arguments.isEmpty() ? given->arguments : QCoreApplication::arguments());
    // The command line can turn the plain look on but not off: a detected remote session stays
    // remote.
    fIsRemote = fIsRemote || fCommandLine.fIsRemote;
    runSilentAsReadOnly = fCommandLine.runSilentAsReadOnly;

    // 4. The splash, painted at once: the library takes a while to load.
    if (!runSilentAsReadOnly) {
        fSplash = new TSplashForm(this);
        // This has to be set before show, since the splash chooses its look at that moment.
        fSplash->fIsRemote = fIsRemote;
        fSplash->show();
        // The event loop does not run while the library loads, so an ordinary update would leave
        // the splash unpainted; repaint draws at once.
        fSplash->repaint();
    }

    // 5, 6. The films and the help. A program on a network folder keeps its films beside it.
    const QString programFolder = folders::withSlash(QCoreApplication::applicationDirPath());
    driveLetter = programFolder.left(3);
    isOnNetwork = isOnNetworkDrive(programFolder);
    const QString commonData = getCommonDataFolder();
    // fillDemoMenu lists the films in this folder, and DemoBtnClick builds a film's path from it
    // again.
    fDataPathName = isOnNetwork ? programFolder : commonData + QStringLiteral("Lineacor/");
    gHelpFile = commonData + QStringLiteral("Lineacor/Stirpex.help/");

    // 7-9. The user's folder and "Famyra.ini"; the manual is offered while there is no such file.
    readSettings();

    // 10, 11. The user name offered to the log-on, and the filler of the reply buffer.
    if (fCommandLine.openMode)
        fUserName = fCommandLine.openUserName;
    else if (fSettings)
        fUserName = fSettings->ReadString(QStringLiteral("User"), QStringLiteral("User name"), {});
    // The path is kept as Windows-1252 bytes because it goes straight into the reply buffer for
    // openDll, whose texts use that code page.
    appPathName = toWindows1252(QCoreApplication::applicationFilePath());

    // 12. The library and the log-on; a refused log-on leaves the splash until the form closes.
    if (!loadMainLibrary(fCommandLine.gedcomMode)) {
        // FormShow reads this flag and asks the form to close as soon as it is shown.
        startedOK = false;
        return;
    }

    // 13.
    fillDemoMenu();

    // 14. The version label.
    ui->VersionLabel->setText(QStringLiteral("Version ")
                              + fourNumberVersion(QStringLiteral(LINEACOR_VERSION)));

    // 15.
    releaseSplash();

    // 16.
    openOneFamily();
}

void TStartupForm::readSettings()
{
    // A failure to find the user's data folder is not fatal: userData stays empty, and so does
    // fUserFolder. WebBtnClick takes an empty fUserFolder as the sign to set no log file.
    QString userData;
    try {
        userData = getUserDataFolder();
    } catch (const std::exception &e) {
        qWarning("no user data folder: %s", e.what());
    }
    fUserFolder = userData.isEmpty() ? QString() : userData + QStringLiteral("Lineacor/");
    if (!fUserFolder.isEmpty())
        folders::makeFolder(fUserFolder, true);
    fSettingsFileName = fUserFolder + QStringLiteral("Famyra.ini");
    // The file comes into being when the form closes, so the manual is offered once.
    if (!QFileInfo::exists(fSettingsFileName))
        offerGettingStarted();
    // From here on fSettings is set until writeSettings takes it away on closing, which is why its
    // users test it first.
    fSettings = std::make_unique<TMemIniFile>(fSettingsFileName);
}

void TStartupForm::offerGettingStarted()
{
    // The custom buttons count from mrCustomFirst: "Continue" is mrCustomFirst and "Show pdf" is
    // mrCustomFirst + 1. Changing the order of the captions means changing the test below. Every
    // answer but "Show pdf" goes on without the manual.
    const int answer = showMessageDialog(
        QStringLiteral("Using Lineacor"),
        QStringLiteral("Before running Lineacor for the first time, do you want to look at the "
                       "\"Getting started\" manual?"),
        QStringLiteral("It is recommended that you do so as it describes how to log on for the "
                       "first time, how to create new users and how to create a simple pedigree."),
        0,
        mrCustomFirst + 1,
        tiQuestion,
        this,
        QStringLiteral("Continue;Show pdf"));
    if (answer == mrCustomFirst + 1)
        openGettingStarted();
}

void TStartupForm::openGettingStarted()
{
    const QString manual =
        QCoreApplication::applicationDirPath() + QStringLiteral("/Getting started.pdf");
    // An empty problem stands for success. The two failures, a missing file and a file that no
    // program opens, share the one warning below, which also gives the full path.
    QString problem;
    if (!QFileInfo(manual).isFile())
        problem = QStringLiteral("The manual \"Getting started.pdf\" is not in the program's "
                                 "folder.");
    else if (!openUrl(QUrl::fromLocalFile(manual)))
        problem = QStringLiteral("No program could open the manual \"Getting started.pdf\".");
    if (problem.isEmpty())
        return;
    showMessageDialog(QStringLiteral("Using Lineacor"), problem, manual, cbOK, 0, tiWarning, this);
}

// False means only a refused log-on. When the library cannot be loaded or openDll fails, the
// result is still true: the form stays up, dllOpened is false, and the library commands then have
// no effect.
bool TStartupForm::loadMainLibrary(bool gedcomMode)
{
    using namespace stirpexApi;
    const QString fileName =
        gLibraryFileName.isEmpty() ? QString::fromLatin1(kDefaultLibrary) : gLibraryFileName;
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    // Cleared first, so that each way of failing leaves it false; only a successful openDll sets
    // it.
    dllOpened = false;
    if (!showHandle.load(path)) {
        qWarning("cannot load the main library: %s", qPrintable(showHandle.errorString()));
    } else {
        gHelpRoutine = reinterpret_cast<TRoutine>(&helpCallback);
        // openDll finds the program's path at the start of the buffer and writes its reply over
        // it. With a path of 30 bytes the buffer has 30 + 508 + 1 = 539 bytes, the last one a
        // zero.
        QByteArray reply = appPathName + QByteArray(kReplyPadding, ' ');
        reply.append('\0');
        TRoutine noNewIndividual = nullptr;
        bool opened = false;
        if (auto open = showHandle.resolve<TOpenDll>("openDll")) {
            // An exception leaves opened false, so it counts the same as an openDll that returns
            // false.
            try {
                opened = open(intptr_t(winId()), reply.data(), &noNewIndividual, &gHelpRoutine);
            } catch (...) {
                unhandledLibraryError("openDll");
            }
        }
        if (!opened) {
            validUser = false;
        } else {
            dllOpened = true;
            // Each step needs the one before: the reply fills externalList and the flags, the menu
            // is made from externalList, and hideSourceRows goes by both. The log-on comes after
            // them and changes the rows that are left.
            applyFeatureReply(parseFeatureReply(textOf(reply)));
            buildExternalMenu();
            hideSourceRows();
            if (!logOn(gedcomMode))
                return false;
        }
    }
    // Reached with or without a working library, but not after a refused log-on.
    clickChars.insert('Z');
    return true;
}

void TStartupForm::applyFeatureReply(const TFeatureFlags &flags)
{
    // The flags decide which source rows stay, while the letters are added to the start set and
    // take nothing away from it.
    useVAZERA = flags.useVAZERA;
    useGEDCOM = flags.useGEDCOM;
    useOrvane2 = flags.useOrvane2;
    useOrvane3 = flags.useOrvane3;
    useRezuz = flags.useRezuz;
    for (const QChar letter : flags.letters)
        clickChars.insert(letter.toLatin1());
    externalList = flags.externalList;
}

void TStartupForm::parseExternalSources(const QString &item)
{
    if (const auto source = parseExternalSource(item))
        externalList.push_back(*source);
}

void TStartupForm::buildExternalMenu()
{
    ui->RezuzLabel->setText(QStringLiteral("Load/update from external source"));
    // The button itself keeps -1, which RezuzBtnClick ignores; the codes that load something sit
    // on the menu's items.
    ui->RezuzLabel->setProperty("tag", -1);
    // Whether the row is seen depends on externalList alone. This flag only lets RezuzBtnClick
    // past its first test.
    useRezuz = true;
    if (externalList.empty()) {
        ui->RezuzLabel->setMenu(nullptr);
        return;
    }
    fExternalMenu = new QMenu(this);
    fExternalMenu->setObjectName(QStringLiteral("ExternalMenu"));
    for (const TExternalSourceItem &source : externalList) {
        QAction *item = fExternalMenu->addAction(source.caption);
        // RezuzBtnClick reads this tag back and passes it to showFamily as the code, so each
        // source brings its own command.
        item->setProperty("tag", source.code);
        connect(item, &QAction::triggered, this, [this, item] { RezuzBtnClick(item); });
    }
    ui->RezuzLabel->setMenu(fExternalMenu);
}

void TStartupForm::hideSourceRows()
{
    // hideRow reads a row's present position, so several rows can go one after another and each
    // gap closes in turn.
    if (externalList.empty())
        hideRow(ui->RezuzLabel);
    if (!useGEDCOM)
        hideRow(ui->GEDCOMLabel);
    if (!useOrvane2)
        hideRow(ui->OrvaneLabel);
    if (!useOrvane3)
        hideRow(ui->C3Label);
    if (!useVAZERA)
        hideRow(ui->VAZERALabel);
}

QLabel *TStartupForm::bulletOf(const QPushButton *row) const
{
    // Only these seven rows have a bullet. For the copy, administration and exit rows the result
    // is null, which hideRow allows for.
    const std::pair<const QPushButton *, QLabel *> bullets[] = {
        {ui->NewFamilyLabel, ui->NewFamilyBullet},
        {ui->PedigreeLabel, ui->PedigreeBullet},
        {ui->RezuzLabel, ui->RezuzBullet},
        {ui->GEDCOMLabel, ui->GEDCOMBullet},
        {ui->OrvaneLabel, ui->OrvaneBullet},
        {ui->C3Label, ui->C3Bullet},
        {ui->VAZERALabel, ui->VAZERABullet}};
    for (const auto &[button, bullet] : bullets) {
        if (button == row)
            return bullet;
    }
    return nullptr;
}

void TStartupForm::hideRow(QPushButton *row)
{
    // The row's own place is the limit. With rows at 100, 147 and 194, hiding the one at 147 moves
    // the one at 194 up to 147 and leaves the one at 100 alone.
    const int top = row->y();
    row->hide();
    if (QLabel *bullet = bulletOf(row))
        bullet->hide();
    // Every row below, down to the exit row, moves up into the gap with its bullet.
    const std::vector<QWidget *> column = {ui->NewFamilyBullet,
                                           ui->NewFamilyLabel,
                                           ui->PedigreeBullet,
                                           ui->PedigreeLabel,
                                           ui->RezuzBullet,
                                           ui->RezuzLabel,
                                           ui->GEDCOMBullet,
                                           ui->GEDCOMLabel,
                                           ui->OrvaneBullet,
                                           ui->OrvaneLabel,
                                           ui->C3Bullet,
                                           ui->C3Label,
                                           ui->VAZERABullet,
                                           ui->VAZERALabel,
                                           ui->CopyBtn,
                                           ui->AdminLabel,
                                           ui->CloseLabel};
    std::vector<QWidget *> below;
    // Hidden widgets are moved as well, so they keep their order relative to the visible rows. A
    // new row in the column has to be added to this list, or it would stay behind when a row above
    // it goes.
    for (QWidget *widget : column) {
        if (widget->y() > top)
            below.push_back(widget);
    }
    moveUp(below);
}

void TStartupForm::moveUp(const std::vector<QWidget *> &widgets)
{
    // The widgets move by one row whatever their position or visibility; choosing the right ones
    // is the caller's part.
    for (QWidget *widget : widgets)
        widget->move(widget->x(), widget->y() - kRowStep);
}

// One buffer serves both ways: it carries the request in, and the library leaves the user's name
// and rights in it. On success the rights decide the letters and rows; on refusal both startedOK
// and validUser end up false.
bool TStartupForm::logOn(bool gedcomMode)
{
    using namespace stirpexApi;
    // The buffer starts as zeros, so a request shorter than the buffer is already terminated. The
    // copy below uses the request's own length, which must not exceed kLogOnBufferSize.
    QByteArray buffer(kLogOnBufferSize, '\0');
    const QByteArray request = logOnRequest(gedcomMode, fCommandLine.openMode, fUserName);
    std::memcpy(buffer.data(), request.constData(), size_t(request.size()));
    bool cancelled = false;
    bool administrator = false;
    validUser = false;
    // Without this export nothing sets validUser, so the log-on counts as refused.
    if (auto isUserAdministrator =
            showHandle.resolve<TIsUserAdministrator>("isUserAdministrator")) {
        try {
            administrator = isUserAdministrator(&validUser, &cancelled, buffer.data());
        } catch (...) {
            unhandledLibraryError("isUserAdministrator");
            // The library may have set the flag through the pointer before it threw, so it is
            // cleared again here.
            validUser = false;
        }
    }
    // A cancelled log-on is refused even if the library also reported a valid user.
    if (!validUser || cancelled) {
        startedOK = false;
        validUser = false;
        return false;
    }
    const TLogOnName name = parseLogOnName(fromWindows1252(textOf(buffer)));
    fUserName = name.userName;
    // A run in GEDCOM mode leaves the remembered name as it was, so the next ordinary start still
    // offers the last user's name.
    if (!gedcomMode && fSettings)
        fSettings->WriteString(QStringLiteral("User"), QStringLiteral("User name"), fUserName);
    // N and Q both lead to qViewerBtnClick and are kept from a read-only user.
    if (!name.readOnly) {
        clickChars.insert('N');
        clickChars.insert('Q');
    }
    // D stands for the copy command. The letter and the row go together here, and followCopyRight
    // keeps them together later.
    if (name.canCheckInOut) {
        clickChars.insert('D');
    } else {
        ui->CopyBtn->hide();
        moveUp({ui->AdminLabel, ui->CloseLabel});
    }
    if (!administrator) {
        ui->AdminLabel->setText(QStringLiteral("Edit attributes"));
        if (name.readOnly) {
            for (QPushButton *row :
                 {ui->NewFamilyLabel, ui->RezuzLabel, ui->GEDCOMLabel, ui->OrvaneLabel}) {
                row->hide();
                // All four rows are in bulletOf's table, so the result is not null. A row added to
                // this list needs an entry there too.
                bulletOf(row)->hide();
            }
            moveUp({ui->AdminLabel, ui->CloseLabel});
        }
    } else {
        // U leads to WebBtnClick; among the letters, this one is added for administrators.
        clickChars.insert('U');
    }
    return true;
}

void TStartupForm::releaseSplash()
{
    // Closing calls this again after the start has done so, and a silent start makes no splash, so
    // there may be nothing to delete.
    if (fSplash)
        delete fSplash.data();
}

void TStartupForm::openOneFamily()
{
    // The branches are tried in order, so GEDCOM mode comes before a family number, and that
    // before the open mode. GEDCOM mode without the silent flag shows no family and only ends the
    // program.
    bool oneFamily = true;
    if (fCommandLine.gedcomMode && !runSilentAsReadOnly)
        validUser = false;
    else if (fCommandLine.gedcomMode)
        // The file name goes as the individual id and as the additional information: the
        // GEDCOM source reads it from the latter.
        runShowFamily(421, QString(), fCommandLine.gedcomFileName, fCommandLine.gedcomFileName);
    else if (fCommandLine.numberMode)
        runShowFamily(601, fCommandLine.familyNumber, QString(), QString());
    else if (fCommandLine.openMode)
        runShowFamily(639, fCommandLine.familyNumber, fCommandLine.familyNumber, QString());
    else
        oneFamily = false;
    if (oneFamily) {
        // The constructor is still running and the event loop may not have started, so the close
        // is queued. Clearing startedOK makes a later show of the form ask for closing as well.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        startedOK = false;
    }
}

void TStartupForm::runShowFamily(int code,
                                 const QString &pedigreeNumber,
                                 const QString &individualId,
                                 const QString &addPedInfo)
{
    using namespace stirpexApi;
    // Each family command passes through here: the form hides, the library works until showFamily
    // returns, and the form comes back. Without the export the form is simply shown again.
    hide();
    // With this form hidden, the family's window is not one that keeps the program running, so
    // closing any window of the library without an owner would end the program under it.
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto showFamily = dllOpened ? showHandle.resolve<TShowFamily>("showFamily") : nullptr;
    if (showFamily) {
        // The library gets pointers into these arrays, so they are named variables that live until
        // the call has returned; pointers into temporaries would dangle.
        const QByteArray number = toWindows1252(pedigreeNumber);
        const QByteArray id = toWindows1252(individualId);
        const QByteArray user = toWindows1252(fUserName);
        const QByteArray info = toWindows1252(addPedInfo);
        // The code travels by address, so the library gets a variable of this call alone and
        // cannot change the caller's value.
        int32_t inputType = code;
        int32_t reserved = 0;
        // While this is set, WMQueryEndSession refuses to end the session. It is cleared after the
        // catch, so an exception cannot leave the program refusing for good.
        showingFamily = true;
        try {
            showFamily(&inputType,
                       number.constData(),
                       id.constData(),
                       user.constData(),
                       info.constData(),
                       &reserved);
        } catch (...) {
            unhandledLibraryError("showFamily");
        }
        showingFamily = false;
    }
    // Override cursors form a stack in Qt, so the one set above is taken off exactly once, whether
    // or not showFamily was found.
    QApplication::restoreOverrideCursor();
    show();
    // The earlier value is put back, not simply true, and only after show, when the program has a
    // visible window of its own again.
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
}

void TStartupForm::runCommand(const char *exportName)
{
    // The administration export must not run before a successful openDll; none of these
    // has anything to show without one.
    if (!dllOpened)
        return;
    // An export the library lacks resolves to null, and the command then does nothing.
    if (auto command = showHandle.resolve<stirpexApi::TCommand>(exportName)) {
        try {
            command();
        } catch (...) {
            unhandledLibraryError(exportName);
        }
    }
}

void TStartupForm::openFromPedigreeDatabase(Qt::KeyboardModifiers shift)
{
    // Shift asks for the drawing saved as a picture without the window, Shift and Ctrl for
    // the other picture command; the picture goes to the user's own folder, where no other
    // user can put a file or a link in its place.
    if (shift & Qt::ShiftModifier) {
        // Shift alone gives 5617 and Shift with Ctrl gives 121. Ctrl without Shift does not count
        // and goes on to the dialog of code 617 below.
        const int code = (shift & Qt::ControlModifier) ? 121 : 5617;
        runShowFamily(
            code, QString(), QStringLiteral("1"), fUserFolder + QStringLiteral("ped.jpg"));
        return;
    }
    // The library asks for the family in its find dialog and shows the one chosen.
    runShowFamily(617, QString(), QStringLiteral("1"), QString());
}

void TStartupForm::qViewerBtnClick()
{
    runShowFamily(fCommandLine.qtoc ? 214 : 201, QString(), QStringLiteral("1"), QString());
}

void TStartupForm::PedDBBtnClick()
{
    // The clicked signal carries no modifiers, so they are asked for here; the key path passes on
    // those of its own event.
    openFromPedigreeDatabase(QGuiApplication::keyboardModifiers());
}

void TStartupForm::RezuzBtnClick(const QObject *sender)
{
    if (!useRezuz)
        return;
    // 517 holds for a sender that is neither a button nor a menu item, which is how FormKeyUp
    // calls this with the form itself.
    int code = 517;
    if (qobject_cast<const QPushButton *>(sender) || qobject_cast<const QAction *>(sender))
        code = sender->property("tag").toInt();
    if (code == -1)
        return;
    runShowFamily(code, QString(), QStringLiteral("1"), QString());
}

void TStartupForm::GEDCOMBtnClick()
{
    runShowFamily(458, QString(), QStringLiteral("1"), QString());
}

void TStartupForm::FamBtnClick()
{
    const QString section = QStringLiteral("Orvane");
    const QString key = QStringLiteral("Family files");
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = QStringLiteral("Locate the Orvane .fam file");
    // The folder of the last chosen file is offered again; before there is one, the folder of the
    // settings file is.
    request.folder = fSettings ? fSettings->ReadString(section, key, QString()) : QString();
    if (request.folder.isEmpty())
        request.folder = QFileInfo(fSettingsFileName).absolutePath();
    request.filter = QStringLiteral("Orvane family files (*.fam)");
    request.defaultSuffix = QStringLiteral("fam");
    const QString chosen = presenter().chooseFile(request);
    // An empty name means that no file was chosen; the remembered folder then stays as it is.
    if (chosen.isEmpty())
        return;
    const QFileInfo file(chosen);
    const QString folder = folders::withSlash(file.absolutePath());
    if (fSettings)
        fSettings->WriteString(section, key, folder);
    // The library gets the file in two parts. For "/data/fam/r12.fam" the pedigree number is "r12"
    // and the additional information is "/data/fam/". Only the last suffix is cut, so "a.b.fam"
    // gives "a.b".
    runShowFamily(425, file.completeBaseName(), QStringLiteral("1"), folder);
}

void TStartupForm::Orvane3BtnClick()
{
    runShowFamily(717, QString(), QStringLiteral("1"), QString());
}

void TStartupForm::VAZERALabelClick()
{
    runShowFamily(fCommandLine.vazeraCode, QString(), QStringLiteral("1"), QString());
}

void TStartupForm::XMLBtnClick()
{
    runShowFamily(111, QString(), QString(), QString());
}

void TStartupForm::WebBtnClick()
{
    // The library goes first, as an update of the program would replace it; it is not loaded
    // again, and the program ends after the dialog.
    closeDown();
    const QString programFolder = folders::withSlash(QCoreApplication::applicationDirPath());
    // The place of the global settings depends on whether the program runs from a network folder,
    // which FormCreate found out.
    const TMemIniFile global(globalSettingsFileName(isOnNetwork, programFolder));
    TWebUpdateForm form(this);
    form.address = global.ReadString(QStringLiteral("Web update"), QStringLiteral("Address"), {});
    form.installedVersion = fourNumberVersion(QStringLiteral(LINEACOR_VERSION));
    form.waitMilliseconds = webUpdateWaitMilliseconds;
    if (!fUserFolder.isEmpty())
        form.logFileName = fUserFolder + QStringLiteral("WUPDATE.LOG");
    presenter().execModal(form);
    // Closing takes the usual way through closeEvent, so the settings are still written. The
    // closeDown in there finds the library gone and returns.
    close();
}

void TStartupForm::AdminLabelClick()
{
    runCommand("UserAdministration");
    // The user's right to copy may have changed in the administration window, so the copy row is
    // brought into line at once.
    followCopyRight();
}

void TStartupForm::followCopyRight()
{
    const auto canCopy =
        dllOpened ? showHandle.resolve<stirpexApi::TCanCopyPedigrees>("canCopyPedigrees") : nullptr;
    // A library that cannot answer leaves the row as the log-on set it; so does one that throws.
    if (!canCopy)
        return;
    bool may = false;
    try {
        may = canCopy();
    } catch (...) {
        unhandledLibraryError("canCopyPedigrees");
        return;
    }
    // isHidden tells whether this row itself was hidden. isVisible would also be false whenever
    // the form around it is hidden.
    const bool shown = !ui->CopyBtn->isHidden();
    // The rows move only when the right has changed. Moving them at every call would push them a
    // further step each time.
    if (may == shown)
        return;
    // The hidden row keeps its place above the administration row, which moved up into it.
    if (may) {
        ui->CopyBtn->show();
        for (QWidget *row : std::initializer_list<QWidget *>{ui->AdminLabel, ui->CloseLabel})
            row->move(row->x(), row->y() + kRowStep);
        // The letter changes with the row, so the key D works exactly when the row is shown.
        clickChars.insert('D');
    } else {
        ui->CopyBtn->hide();
        moveUp({ui->AdminLabel, ui->CloseLabel});
        clickChars.erase('D');
    }
}

void TStartupForm::RunReportsBtnClick()
{
    runCommand("runReports");
}

void TStartupForm::CopyBtnClick()
{
    runCommand("copyPedigrees");
}

void TStartupForm::HelpLabelClick()
{
    // helpCallback reads the context only during the call, so the address of a local variable will
    // do.
    const int32_t context = 10;
    helpCallback(&context);
}

void TStartupForm::fillDemoMenu()
{
    const QFileInfoList films =
        QDir(fDataPathName)
            .entryInfoList({QStringLiteral("*.swf")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &film : films) {
        // The caption is the file name up to its first dot: "intro.swf" appears as "intro", and
        // DemoBtnClick adds the ending again.
        const QString caption = film.fileName().section(QLatin1Char('.'), 0, 0);
        QAction *item = DemoMenu->addAction(caption);
        // The text is read when the item is chosen, so it is the text as the menu then holds it,
        // including any "&" put in for a shortcut letter.
        connect(item, &QAction::triggered, this, [this, item] { DemoBtnClick(item->text()); });
    }
    if (!DemoMenu->isEmpty())
        return;
    for (QPushButton *button : {ui->DemoBtn, ui->DemoLabel}) {
        // Both buttons lose the shared empty menu, so that a click comes through as a click. The
        // message is connected only in this case; with films present the buttons just open the
        // menu.
        button->setMenu(nullptr);
        connect(button, &QPushButton::clicked, this, [this] {
            showMessageDialog(QStringLiteral("Demonstrations"),
                              QStringLiteral("No demonstration films are installed."),
                              QStringLiteral("Films (*.swf) are played from the folder ")
                                  + fDataPathName,
                              cbOK,
                              0,
                              tiInformation,
                              this);
        });
    }
}

void TStartupForm::DemoBtnClick(const QString &caption)
{
    QString name = caption;
    // An "&" marks the shortcut letter and is not part of the file name: "&intro" leads to
    // "intro.swf". Only the first one is taken out.
    const qsizetype ampersand = name.indexOf(QLatin1Char('&'));
    if (ampersand >= 0)
        name.remove(ampersand, 1);
    playDemonstrationFilm(nullptr, fDataPathName + name + QStringLiteral(".swf"));
}

void TStartupForm::CloseLabelClick()
{
    close();
}

void TStartupForm::FormKeyUp(int key, Qt::KeyboardModifiers shift)
{
    // Qt gives letters and digits their upper-case Latin-1 code, so the A key is 65 with or
    // without Shift. Function and cursor keys have far larger codes and must go before the cast to
    // char, which would cut them down to some other letter.
    if (key < 0 || key > 255)
        return;
    const char letter = char(key);
    // The "3" of the number pad is another key.
    if (letter == '3' && (shift & Qt::KeypadModifier))
        return;
    // This is where the rights take effect for keys: the switch below knows every command, but
    // only letters gathered during the start or by followCopyRight get that far.
    if (!clickChars.contains(letter))
        return;
    switch (letter) {
    case 'N':
    case 'Q':
        qViewerBtnClick();
        break;
    case 'P':
        // The modifiers of the key event go along, so Shift+P and Shift+Ctrl+P give the same
        // picture commands as the clicks do.
        openFromPedigreeDatabase(shift);
        break;
    case 'A':
        AdminLabelClick();
        break;
    case 'R':
        RunReportsBtnClick();
        break;
    case 'D':
        CopyBtnClick();
        break;
    case 'S':
        // The form is the sender: the letter always loads from the source of code 517.
        RezuzBtnClick(this);
        break;
    case 'G':
        GEDCOMBtnClick();
        break;
    case 'C':
        FamBtnClick();
        break;
    case '3':
        Orvane3BtnClick();
        break;
    case 'W':
        VAZERALabelClick();
        break;
    case 'H':
        HelpLabelClick();
        break;
    case 'U':
        WebBtnClick();
        break;
    case 'X':
        CloseLabelClick();
        break;
    case 'Z':
        XMLBtnClick();
        break;
    default:
        break;
    }
}

void TStartupForm::keyReleaseEvent(QKeyEvent *event)
{
    // A key held down sends repeated releases; taking only the real one runs the command once for
    // each press.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    FormKeyUp(event->key(), event->modifiers());
    event->accept();
}

void TStartupForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // This runs at every show, including the one at the end of runShowFamily, and does nothing
    // while startedOK is true.
    FormShow();
}

void TStartupForm::FormShow()
{
    // The close is queued so that the show in progress can finish first.
    if (!startedOK)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TStartupForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TStartupForm::FormCloseQuery()
{
    // The settings go first, while the form is still whole and can show a warning. Each step does
    // nothing when it has been done before, so a second close does no harm to the first one's
    // work.
    writeSettings();
    closeDown();
    // A splash left by a refused log-on must not keep the program running.
    releaseSplash();
    return true;
}

void TStartupForm::writeSettings()
{
    if (!fSettings)
        return;
    // Taking the settings out of the member first means they are written once: a second close,
    // even one arriving while the warning below is open, finds fSettings empty and returns.
    const std::unique_ptr<TMemIniFile> settings = std::move(fSettings);
    if (settings->UpdateFile())
        return;
    showMessageDialog(QStringLiteral("Closing Lineacor"),
                      QStringLiteral("The settings could not be written."),
                      settings->FileName() + QStringLiteral("\r\n") + settings->errorString(),
                      cbOK,
                      0,
                      tiWarning,
                      this);
}

void TStartupForm::closeDown()
{
    // The destructor, the web update, the end of the session and the ordinary close all come here;
    // whoever is first does the work and the others return at this line.
    if (!showHandle.isLoaded())
        return;
    try {
        // closedll is the counterpart of openDll, so it is called only after an openDll that
        // succeeded; a library that was merely loaded is just let go.
        if (dllOpened) {
            if (auto closedll = showHandle.resolve<stirpexApi::TCloseDll>("closedll"))
                closedll();
        }
    } catch (...) {
        // The program ends anyway.
    }
    // Cleared even when closedll threw, so runShowFamily, runCommand and followCopyRight no longer
    // call into the library.
    dllOpened = false;
    showHandle.unload();
}

bool TStartupForm::WMQueryEndSession()
{
    // showFamily is still on the call stack then, and closing the library would pull it away from
    // under its own running call. The caller cancels the end of the session on this answer.
    if (showingFamily)
        return false;
    closeDown();
    close();
    return true;
}
