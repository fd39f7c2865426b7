#include "admin/forms/uLogOn.h"

#include "admin/forms/uChangePasswordForm.h"
#include "admin/forms/uMessageMemoForm.h"
#include "admin/forms/uPassWrdForm.h"
#include "admin/uUserDetails.h"
#include "database/uDatabaseSchema.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "database/uUserTables.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uComputerIdentity.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPasswordHash.h"
#include "foundation/uPresenter.h"
#include "foundation/uSaveOptions.h"
#include "foundation/uSettingsFiles.h"

#include <QApplication>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

const QString kOpenedStepTitle = QStringLiteral("Checking user name and password");
constexpr qint64 kSessionHoldSecs = 60 * 60;

/** The iteration count of the hashes stored: the installed one, else the standard one. */
int passwordIterations()
{
    const TPasswordIterations *installed = TScopedInstance<TPasswordIterations>::installed();
    return installed && installed->iterations > 0 ? installed->iterations : passwords::kIterations;
}

/** A failure that ends the check with "Error in checking user - " and the step reached. */
class TStepFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The data module's pedigree connection, opened; null when it cannot be opened. */
TDataConnection *openPedigreeConnection()
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module
        || !module->openNamedConnection(module->PedigreeDBConnection, QStringLiteral("PedigreeDB")))
        return nullptr;
    return &module->PedigreeDBConnection;
}

/** Stores the hash as the user's password; false (after the report) when it cannot be. */
bool storePassword(TDataConnection &connection, const QString &userID, const QString &password)
{
    const QString hash = passwords::hashPassword(password, passwordIterations());
    if (hash.isEmpty()) {
        showMessageDialog(QStringLiteral("Changing password"),
                          QStringLiteral("The password could not be stored"),
                          QStringLiteral("The password was not changed."),
                          cbOK,
                          0,
                          tiError);
        return false;
    }
    return storePasswordHash(connection, userID, hash);
}

/** Step 7: the installation's disease list, for a user without one of their own. */
void takeDefaultDiseaseList(TDataConnection &connection, QString &step)
{
    step = QStringLiteral("Opening DatabaseInformation");
    if (const std::optional<QString> list =
            readDefaultDiseaseList(connection, UserDetails().CommonDataPathName()))
        setDefaultDiseaseList(*list);
}

/**
 * Step 8: false when the user's latest open session is younger than an hour and belongs to
 * another computer (the user is told). A time that cannot be read never blocks.
 */
bool sessionIsFree(TDataConnection &connection, const QString &userID, QString &step)
{
    step = QStringLiteral("Opening UserSessionLog");
    const std::optional<TOpenSession> latest = latestOpenSession(connection, userID);
    if (!latest || !latest->logon.isValid())
        return true;
    // Session times are the database's: every workstation goes by its clock.
    QDateTime now = TSqlDialect::databaseNow(connection.database());
    if (!now.isValid())
        now = clockNow();
    if (latest->logon.secsTo(now) > kSessionHoldSecs)
        return true;
    if (latest->computerName == UserDetails().ComputerName())
        return true;
    showMessageDialog(kOpenedStepTitle,
                      QStringLiteral("This user code is already in use.\r\nOn the computer named: ")
                          + latest->computerName,
                      QStringLiteral("If there has been no activity for 1 hour, it can be used "
                                     "again."),
                      cbOK,
                      0,
                      tiError);
    return false;
}

/**
 * Whether the password matches what `found` holds, at the cost of one full hash whatever is
 * stored: an unknown, removed or doubled id, or an older plain password, is checked against a
 * dummy hash as well, so the time a refusal takes does not tell which ids exist.
 */
bool passwordMatches(const QString &password, const TStoredUser &found)
{
    const bool known = found.matches == 1;
    if (known && passwords::isHashed(found.password))
        return passwords::verifyPassword(password, found.password);
    (void)passwords::verifyPassword(password, passwords::dummyHash(passwordIterations()));
    return known && passwords::verifyPassword(password, found.password);
}

/**
 * The open route's switch in the global settings file, which only an administrator's
 * installation writes; off unless set.
 */
bool openWithoutPasswordAllowed()
{
    const QString section = QStringLiteral("Log-on");
    const QString key = QStringLiteral("Allow open without password");
    if (const TSettingsFiles *files = TScopedInstance<TSettingsFiles>::installed())
        return files->globalSettings().ReadBool(section, key, false);
    const TMemIniFile global(TSettingsFiles::globalSettingsFileName(false, QString()));
    return global.ReadBool(section, key, false);
}

/** Step 10: the administrator's settings, imposed on a user who may not edit their own. */
void imposeUploadedSettings()
{
    settings().UpdateIniSettings(true);
}

/** A source over the data module for one session write, unless the library lent its own. */
class TSessionWriter
{
public:
    TSessionWriter()
    {
        if (!libraryDBSource())
            fOwn = std::make_unique<TPedigreeDBSource>(nullptr, PedigreeDataModule());
    }
    TPedigreeDBSource &source()
    {
        TPedigreeDBSource *library = libraryDBSource();
        return library ? *library : *fOwn;
    }

private:
    std::unique_ptr<TPedigreeDBSource> fOwn;
};

QWidget *dialogOwner()
{
    return QApplication::activeWindow();
}

/** The information before a forced change, then the change; true once it was stored. */
bool forcedPasswordChange(TUserDetails &user)
{
    showMessageDialog(QStringLiteral("Checking user permissions"),
                      QStringLiteral("You must change your password from the default before "
                                     "continuing."),
                      QString(),
                      cbOK,
                      0,
                      tiInformation);
    return changePassword(user);
}

/**
 * Records a log-on without a password in the action log, under the session that names this
 * computer and OS user. A log-on that cannot be recorded does not stand.
 */
bool recordOpenWithoutPassword(TUserDetails &user);

/** Logs a validated user in; the user is left invalid when the session cannot be written. */
void logInOrInvalidate(TUserDetails &user)
{
    try {
        logIn(user);
    } catch (...) {
        user.setIsValid(false);
        throw;
    }
}

/**
 * logInOrInvalidate; false, the user not logged on, when another workstation's check-point
 * holds the database, which the user has been told: the log-on may be tried again.
 */
bool loggedInUnlessHeld(TUserDetails &user)
{
    try {
        logInOrInvalidate(user);
        return true;
    } catch (const TDatabaseHeldError &) {
        return false;
    }
}

} // namespace

bool isLettersAndDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

TUserRow batchUserRow()
{
    TUserRow row;
    row.userID = kBatchUserID;
    row.fullName = QStringLiteral("GEDCOM user");
    row.permissions = bitset::fromMask(12);
    row.role = QStringLiteral("Editor");
    row.diseaseList = defaultDiseaseList();
    row.isValid = true;
    return row;
}

bool validateUser(
    QString &userName, const QString &password, TLogOnRoute route, bool &adminFlag, bool &cancelled)
{
    TUserDetails &user = UserDetails();
    adminFlag = false;
    TUserRow row;
    row.computerName = user.ComputerName();
    row.windowsUserName = user.WindowsUserName();

    // 1.
    if (route == TLogOnRoute::lrBatch) {
        userName = kBatchUserID;
        TUserRow batch = batchUserRow();
        batch.computerName = row.computerName;
        batch.windowsUserName = row.windowsUserName;
        user.fillFromLogOn(batch);
        cancelled = false;
        return true;
    }
    user.fillFromLogOn(row);

    // 2. Before any statement: what reaches the query is a plain id.
    const bool checksPassword = route == TLogOnRoute::lrName;
    if (!isLettersAndDigits(userName) || (checksPassword && !isLettersAndDigits(password))) {
        showMessageDialog(QStringLiteral("Validating user name and password"),
                          QStringLiteral("The user name or password contain invalid characters"),
                          kLettersAndDigitsOnly,
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }

    // 3.
    TDataConnection *connection = openPedigreeConnection();
    if (!connection) {
        cancelled = true;
        return false;
    }
    cancelled = false;

    QString step;
    bool valid = false;
    try {
        // 4. The id alone selects; the password is checked here, never in the statement.
        step = QStringLiteral("Opening Users");
        const std::optional<TStoredUser> found = readUser(*connection, userName);
        if (!found)
            throw TStepFailure(step.toStdString());

        // 5. Every password check costs one full hash, whether the id exists or not.
        const QString &stored = found->password;
        valid = checksPassword ? passwordMatches(password, *found) : found->matches == 1;
        // The open route never lets on a user who still has the default password: the change
        // it must make first needs the password.
        if (route == TLogOnRoute::lrOpen && passwordMatches(passwords::defaultPassword(), *found)) {
            valid = false;
            showMessageDialog(kOpenedStepTitle,
                              QStringLiteral("This user still has the default password."),
                              QStringLiteral("Log on with the password once and change it; "
                                             "then families can be opened this way."),
                              cbOK,
                              0,
                              tiInformation);
        }
        if (!valid) {
            user.setIsValid(false);
        } else {
            // 6. The row's values, on this computer and OS user.
            const QString computerName = row.computerName;
            const QString windowsUserName = row.windowsUserName;
            row = found->row;
            row.computerName = computerName;
            row.windowsUserName = windowsUserName;
            row.isValid = true;
            userName = row.userID;
            // Without a password, the user's rights less administration.
            if (route == TLogOnRoute::lrOpen) {
                row.permissions.exclude(TUserDetails::kAdministratorReply);
                row.permissions.exclude(TUserDetails::kAdministrator);
            }
            adminFlag = row.permissions.contains(TUserDetails::kAdministratorReply)
                        || row.permissions.contains(TUserDetails::kAdministrator);

            // An older plain password is accepted this once and kept as its hash from now on.
            if (checksPassword && !passwords::isHashed(stored))
                storePassword(*connection, row.userID, password);

            // 7.
            if (row.diseaseList.trimmed().isEmpty())
                takeDefaultDiseaseList(*connection, step);
            user.fillFromLogOn(row);

            // 8. A refusal leaves nobody logged on, so nothing can be shown for this user.
            if (!sessionIsFree(*connection, row.userID, step)) {
                user.setIsValid(false);
                adminFlag = false;
                return false;
            }

            // 9, 10.
            step = QStringLiteral("Opening UserGroups");
            readExclusiveGroups(*connection, row.groupsExclusive);
            user.fillFromLogOn(row);
            if (user.cannotEditSettings())
                imposeUploadedSettings();

            // 12. Only a user who proved who they are reads the administrator's memo.
            step = QStringLiteral("Checking the administrators memo");
            showAdministratorMemo();
        }

        // 13.
        step = QStringLiteral("Opening DatabaseInformation");
        readCloseOptions(*connection, SaveOptions());
    } catch (const std::exception &) {
        // 14.
        user.setIsValid(false);
        adminFlag = false;
        showMessageDialog(kOpenedStepTitle,
                          QStringLiteral("Error in checking user - ") + step,
                          QString(),
                          cbOK,
                          0,
                          tiError);
        return false;
    }
    if (!valid)
        adminFlag = false;
    return valid;
}

bool logOnUser(bool &validUser, QString &userName, bool &cancelled, TLogOnRoute route)
{
    TUserDetails &user = UserDetails();
    validUser = false;
    cancelled = false;
    bool adminFlag = false;

    // 1.
    TUserRow names;
    names.computerName = identity::computerName();
    names.windowsUserName = identity::osUserName();
    user.fillFromLogOn(names);

    if (route == TLogOnRoute::lrBatch) {
        validUser = validateUser(userName, QString(), route, adminFlag, cancelled);
        return false;
    }
    if (route == TLogOnRoute::lrOpen) {
        if (openWithoutPasswordAllowed()) {
            validUser = validateUser(userName, QString(), route, adminFlag, cancelled);
            if (validUser) {
                logInOrInvalidate(user);
                if (!recordOpenWithoutPassword(user)) {
                    loggingOff(user);
                    user.setIsValid(false);
                    validUser = false;
                }
            }
            return false;
        }
        // Not enabled here: the log-on dialog, with the user id filled in.
        route = TLogOnRoute::lrName;
    }

    // 2. "name|password": the password is checked like a typed one.
    QString startName = userName;
    if (const qsizetype bar = userName.indexOf(QLatin1Char('|')); bar >= 0) {
        const QString password = userName.mid(bar + 1);
        userName = userName.left(bar);
        startName = userName;
        validUser = validateUser(userName, password, route, adminFlag, cancelled);
        if (!validUser || cancelled)
            return false;
        // A default password is changed first; a change given up, or a log-on the database
        // cannot take now, goes on to the dialog.
        if ((password != passwords::defaultPassword() || forcedPasswordChange(user))
            && loggedInUnlessHeld(user))
            return adminFlag;
        user.setIsValid(false);
        validUser = false;
        startName = userName;
    }

    // 4. The dialog, until a log-on succeeds or the user gives up.
    TPassWrdForm form(dialogOwner());
    form.UserName = startName;
    form.code = 2;
    form.validateText = QStringLiteral("Confirm name and password");
    for (;;) {
        form.FormShow();
        if (presenter().execModal(form) != mrOk) {
            cancelled = true;
            break;
        }
        userName = form.UserName;
        const QString typed = form.password;
        const bool valid = validateUser(userName, typed, route, adminFlag, cancelled);
        if (cancelled)
            break;
        if (valid) {
            if (form.ChangePassword) {
                if (typed == passwords::defaultPassword()) {
                    if (!forcedPasswordChange(user)) {
                        // Not logged on: the default password would stay in use.
                        user.setIsValid(false);
                        form.UserName = userName;
                        form.password.clear();
                        form.ShowError = false;
                        continue;
                    }
                } else {
                    changePassword(user);
                }
            }
            if (!loggedInUnlessHeld(user)) {
                form.UserName = userName;
                form.password.clear();
                form.ShowError = false;
                continue;
            }
            validUser = true;
            break;
        }
        form.UserName = userName;
        form.password.clear();
        form.ShowError = true;
    }
    return validUser && adminFlag;
}

void logIn(TUserDetails &user)
{
    TSessionWriter writer;
    TPedigreeDBSource &source = writer.source();
    user.setSessionID(source.LogUserIn(user.userID(), user.ComputerName(), user.WindowsUserName()));
    TDataConnection *connection = source.pedigreeConnection();
    if (!connection)
        return;
    recordUserComputer(*connection, user.userID(), user.WindowsUserName(), user.ComputerName());
}

namespace {

bool recordOpenWithoutPassword(TUserDetails &user)
{
    TSessionWriter writer;
    TDataConnection *connection = writer.source().pedigreeConnection();
    return connection
           && recordSessionAction(*connection, user.sessionID(), kOpenWithoutPasswordAction);
}

} // namespace

void loggingOff(TUserDetails &user)
{
    if (!user.isValid() || user.userID() == kBatchUserID)
        return;
    TSessionWriter writer;
    writer.source().LogUserOff(user.sessionID(), user.userID());
}

bool changePassword(TUserDetails &user)
{
    TChangePasswordForm form(dialogOwner());
    if (presenter().execModal(form) != mrOk || form.NewPassword.isEmpty())
        return false;
    TDataConnection *connection = openPedigreeConnection();
    return connection && storePassword(*connection, user.userID(), form.NewPassword);
}

void showAdministratorMemo()
{
    showLoginMemoToUser();
}
