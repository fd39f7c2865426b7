#include "uUserDetails.h"

#include "admin/uDiseaseListFile.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uSaveOptions.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

QString gDefaultDiseaseList;

const QString kEDLSection = QStringLiteral("Ext Disease List");

// The hooks in place, or none: without the open library a name is the user's own or the id.
const TUserTableHooks &userTableHooks()
{
    static const TUserTableHooks none;
    const TUserTableHooks *installed = TScopedInstance<TUserTableHooks>::installed();
    return installed ? *installed : none;
}

// Folders compared as the file system sees them, each ending with "/".
QString normalFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    return folders::withSlash(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

/** The library's one user, made at its first use. */
TUserDetails &theUserDetails()
{
    static TUserDetails details;
    return details;
}

// The library's one user is the current user from the start, so the family and the database
// read the log-on's user through currentUser() as soon as the library is loaded.
const TScopedInstance<ICurrentUser> gCurrentUser(theUserDetails());

} // namespace

void TUserDetails::Create(const QString &dllPathName,
                          bool libraryOnNetworkDrive,
                          const QString &laptopFolder)
{
    *this = TUserDetails();
    fDLLPathName = normalFolder(dllPathName);
    fCommonDataPathName = commonDataPathFor(dllPathName, libraryOnNetworkDrive, laptopFolder);
}

void TUserDetails::Create()
{
    Create(folders::libraryFolder(), isOnNetworkDrive(), laptopFolder());
}

QString TUserDetails::commonDataPathFor(const QString &dllPathName,
                                        bool libraryOnNetworkDrive,
                                        const QString &laptopFolder)
{
    const QString library = normalFolder(dllPathName);
    // A shared installation on a network drive and the laptop installation
    // keep their common data beside the library itself.
    if (!library.isEmpty() && (libraryOnNetworkDrive || library == normalFolder(laptopFolder))) {
        return library;
    }
    return folders::commonDataFolder();
}

void TUserDetails::fillFromLogOn(const TUserRow &row)
{
    fUserID = row.userID;
    fIsValid = row.isValid;
    fFullname = row.fullName;
    fPermissions = row.permissions;
    fGroupMembership = row.groupMembership;
    fRole = row.role;
    fDiseaseList = row.diseaseList;
    fGroupsExclusive = row.groupsExclusive;
    fComputerName = row.computerName;
    fWindowsUserName = row.windowsUserName;
    fCheckInOutDBConnectionStr = row.checkInOutDBConnectionStr;
    fCheckInOutUserConnectionStr = row.checkInOutUserConnectionStr;
    fSessionID = 0;
}

bool TUserDetails::CanCopyPedigrees() const
{
    return fPermissions.contains(kCheckInOut) && !fCheckInOutDBConnectionStr.isEmpty();
}

QString TUserDetails::extDiseaseListFile() const
{
    return fCommonDataPathName.isEmpty()
               ? QString()
               : folders::withSlash(fCommonDataPathName) + QStringLiteral("extDiseaseList.xml");
}

bool TUserDetails::ExtDiseaseListAvailable() const
{
    const QString file = extDiseaseListFile();
    return !file.isEmpty() && QFileInfo::exists(file);
}

void TUserDetails::readIni(bool diagnostics)
{
    // 1.
    if (TSettingsFiles *files = settings().settingsFiles()) {
        const TMemIniFile &global = files->globalSettings();
        fExtDiseaseListAvailable =
            global.ReadBool(kEDLSection, QStringLiteral("IsAvailable"), false);
        fEDLConnectionString =
            global.ReadString(kEDLSection, QStringLiteral("Connection string"), QString());
        const QString password =
            global.ReadString(kEDLSection, QStringLiteral("Connection password"), QString());
        const TExtDiseaseListStore *store = TScopedInstance<TExtDiseaseListStore>::installed();
        if (store && store->fromSettings)
            fEDLConnectionString = store->fromSettings(fEDLConnectionString, password);
        fEDLTableName = global.ReadString(kEDLSection, QStringLiteral("Table"), QString());
        fEDLFieldName = global.ReadString(kEDLSection, QStringLiteral("Field"), QString());
    }
    // 2. The connection string may hold a password: it is never shown as it stands.
    if (diagnostics) {
        const TExtDiseaseListStore *store = TScopedInstance<TExtDiseaseListStore>::installed();
        const QString connection = store && store->shownConnection
                                       ? store->shownConnection(fEDLConnectionString)
                                       : QString();
        showMessageDialog(QStringLiteral("ExternalDiseaseList"),
                          ExtDiseaseListAvailable() ? QStringLiteral("Available")
                                                    : QStringLiteral("Not available"),
                          connection + QLatin1Char('\n') + fEDLTableName + QLatin1Char('\n')
                              + fEDLFieldName,
                          cbOK,
                          0,
                          tiInformation);
    }
    // 3.
    loadExtDiseaseList(false);
}

void TUserDetails::loadExtDiseaseList(bool fromSource)
{
    const TExtDiseaseListStore *store = TScopedInstance<TExtDiseaseListStore>::installed();
    // 1.
    if (!fromSource && !ExtDiseaseListAvailable())
        return;
    if (!store)
        return;
    // 2.
    if (store->close)
        store->close();
    // 3., 4., 5.
    if (!fromSource) {
        if (store->loadFile)
            store->loadFile(extDiseaseListFile());
    } else if (store->loadSource && !extDiseaseListFile().isEmpty()) {
        store->loadSource(extDiseaseListDefinition(), extDiseaseListFile());
    }
}

void TUserDetails::defineExtDiseaseList(const TExtDiseaseListDefinition &definition)
{
    // 1.
    fEDLConnectionString = definition.connectionString;
    fEDLTableName = definition.table;
    fEDLFieldName = definition.nameField;
    fOMIMField = definition.omimField;
    fICD10Field = definition.icd10Field;
    fSNOMEDField = definition.snomedField;
    fOtherNumField = definition.otherNumField;
    fOtherSysName = definition.otherSysName;
    fExtDiseaseListAvailable = !definition.connectionString.isEmpty();
    // 2.
    if (TSettingsFiles *files = settings().settingsFiles()) {
        TMemIniFile &global = files->globalSettings();
        global.WriteBool(kEDLSection, QStringLiteral("IsAvailable"), fExtDiseaseListAvailable);
        // The password goes apart, enciphered; without the store nothing that may hold one is
        // written as it stands.
        const TExtDiseaseListStore *store = TScopedInstance<TExtDiseaseListStore>::installed();
        const auto [kept, password] = store && store->toSettings
                                          ? store->toSettings(fEDLConnectionString)
                                          : std::pair(QString(), QString());
        global.WriteString(kEDLSection, QStringLiteral("Connection string"), kept);
        if (password.isEmpty())
            global.DeleteKey(kEDLSection, QStringLiteral("Connection password"));
        else
            global.WriteString(kEDLSection, QStringLiteral("Connection password"), password);
        global.WriteString(kEDLSection, QStringLiteral("Table"), fEDLTableName);
        global.WriteString(kEDLSection, QStringLiteral("Field"), fEDLFieldName);
        if (!global.UpdateFile())
            showMessageDialog(QStringLiteral("External disease list"),
                              QStringLiteral("The settings could not be saved."),
                              global.errorString(),
                              cbOK,
                              0,
                              tiError);
    }
    // 3.
    loadExtDiseaseList(true);
    // 4. The list as the file holds it: the new one, or the earlier one after a failure.
    if (const TExtDiseaseListStore *store = TScopedInstance<TExtDiseaseListStore>::installed();
        store && store->close)
        store->close();
    loadExtDiseaseList(false);
}

TExtDiseaseListDefinition TUserDetails::extDiseaseListDefinition() const
{
    return {fEDLConnectionString,
            fEDLTableName,
            fEDLFieldName,
            fOMIMField,
            fICD10Field,
            fSNOMEDField,
            fOtherNumField,
            fOtherSysName};
}

bool TUserDetails::groupIsExclusive(int group) const
{
    return group >= 0 && group < 32 && fGroupsExclusive[static_cast<size_t>(group)];
}

QString TUserDetails::diseaseList() const
{
    return fDiseaseList.isEmpty() ? gDefaultDiseaseList : fDiseaseList;
}

void TUserDetails::setDiseaseList(const QString &fileName)
{
    // Every reader puts the name after the common data folder: a folder in it would reach
    // outside.
    if (!isBareListName(fileName))
        return;
    // Stored first: a list the database would not take (or a check-point refuses) is not the
    // user's list in this session either.
    if (userTableHooks().writeDiseaseList)
        userTableHooks().writeDiseaseList(fUserID, fileName);
    fDiseaseList = fileName;
}

TUserDetails &UserDetails()
{
    // The settings file keeps the user's Rezuz name, but the user object is
    // where everybody asks for it: from the first use on, the settings hand
    // it here and take it back from here when they are written.
    static const bool connected = [] {
        TViewAttributes::setRezuzUserNameHooks(
            [] { return theUserDetails().RezuzUserName(); },
            [](const QString &name) { theUserDetails().setRezuzUserName(name); });
        return true;
    }();
    (void)connected;
    return theUserDetails();
}

QString TUserDetails::userName(const QString &userID) const
{
    if (userTableHooks().userName) {
        if (const std::optional<QString> name = userTableHooks().userName(userID))
            return *name;
    }
    if (!userID.isEmpty() && userID == fUserID && !fFullname.isEmpty())
        return fFullname;
    return userID;
}

QString defaultDiseaseList()
{
    return gDefaultDiseaseList;
}

void setDefaultDiseaseList(const QString &fileName)
{
    gDefaultDiseaseList = fileName;
}

void closeUserDetails()
{
    UserDetails() = TUserDetails();
    SaveOptions() = TSaveOptions();
    gDefaultDiseaseList.clear();
}

bool TUserDetails::getExternalConnection()
{
    const TExternalConnectionRun *run = TScopedInstance<TExternalConnectionRun>::installed();
    if (!run || !run->choose)
        return false;
    const std::optional<TExternalPair> pair = run->choose();
    if (!pair)
        return false;
    fExternalConnectionStr = pair->pedigree;
    fExternalUserConnectionStr = pair->user;
    if (run->copy)
        run->copy(*pair);
    return true;
}
