#include "uUserDetails.h"

#include "admin/uDiseaseListFile.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uSaveOptions.h"
#include "foundation/uScopedInstance.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

QString gDefaultDiseaseList;

// Reached through a function, so that the forms side may install them while the library's
// objects are still being made.
TUserTableHooks &userTableHooks()
{
    static TUserTableHooks hooks;
    return hooks;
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

bool TUserDetails::ExtDiseaseListAvailable() const
{
    return !fDLLPathName.isEmpty()
           && QFileInfo::exists(fDLLPathName + QStringLiteral("extDiseaseList.xml"));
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
    fDiseaseList = fileName;
    if (userTableHooks().writeDiseaseList)
        userTableHooks().writeDiseaseList(fUserID, fileName);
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

TUserTableHooks setUserTableHooks(TUserTableHooks hooks)
{
    return std::exchange(userTableHooks(), std::move(hooks));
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
