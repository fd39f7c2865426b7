#pragma once

#include "foundation/uCurrentUser.h"
#include "foundation/uEnumerations.h"
#include "foundation/uExtDiseaseListDefinition.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uUserRow.h"

#include <QMetaType>
#include <QString>

#include <array>
#include <functional>
#include <utility>
#include <optional>

/**
 * The logged-on user: who it is, what it may see and change, and where the
 * library's own and common data folders are. One instance lives as long as
 * the library (`UserDetails()`); the log-on refills it, it is never replaced.
 * It is the library's current user (`currentUser()`) from the start; the
 * permission bits and rights are those of `ICurrentUser`.
 */
class TUserDetails : public ICurrentUser
{
    Q_GADGET
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString ComputerName READ ComputerName)
    Q_PROPERTY(QString userID READ userID)
    Q_PROPERTY(quint32 permissions READ permissionsMask)
    Q_PROPERTY(bool UserCanReadOnly READ UserCanReadOnly)
    Q_PROPERTY(QString CheckInOutDBConnectionStr READ CheckInOutDBConnectionStr WRITE
                   setCheckInOutDBConnectionStr)
    Q_PROPERTY(QString CheckInOutUserConnectionStr READ CheckInOutUserConnectionStr WRITE
                   setCheckInOutUserConnectionStr)
    Q_PROPERTY(bool isAdministrator READ isAdministrator)
    Q_PROPERTY(quint32 GroupMembership READ groupMembershipMask)
    Q_PROPERTY(QString diseaseList READ diseaseList WRITE setDiseaseList)
    Q_PROPERTY(bool isValid READ isValid WRITE setIsValid)
    Q_PROPERTY(int sessionID READ sessionID)
    Q_PROPERTY(bool cannotEditSettings READ cannotEditSettings)
    Q_PROPERTY(QString dllPathname READ dllPathname)
    Q_PROPERTY(QString CommonDataPathName READ CommonDataPathName)
    Q_PROPERTY(bool CanCopyPedigrees READ CanCopyPedigrees)
    Q_PROPERTY(QString ExternalConnectionStr READ ExternalConnectionStr)
    Q_PROPERTY(QString ExternalUserConnectionStr READ ExternalUserConnectionStr)
    Q_PROPERTY(bool ExtDiseaseListAvailable READ ExtDiseaseListAvailable)
    Q_PROPERTY(QString EDLConnectionString READ EDLConnectionString)
    Q_PROPERTY(QString EDLTableName READ EDLTableName)
    Q_PROPERTY(QString EDLFieldName READ EDLFieldName)
    Q_PROPERTY(QString RezuzUserName READ RezuzUserName WRITE setRezuzUserName)

public:
    TUserDetails() = default;
    TUserDetails(const TUserDetails &) = default;
    TUserDetails &operator=(const TUserDetails &) = default;

    /**
     * Sets the library's folder and the common data folder from it: the
     * library's folder when it runs from a network drive or from the laptop
     * installation folder, else `folders::commonDataFolder()`. Every other
     * field goes back to empty, false or 0.
     */
    void
    Create(const QString &dllPathName, bool libraryOnNetworkDrive, const QString &laptopFolder);
    /** `Create` for the library as it runs: its folder, its drive, the laptop folder setting. */
    void Create();
    /** The common data folder `Create` chooses for a library in `dllPathName`. */
    static QString commonDataPathFor(const QString &dllPathName,
                                     bool libraryOnNetworkDrive,
                                     const QString &laptopFolder);

    /** Fills the user part from a successful (or failed) log-on; the folders stay. */
    void fillFromLogOn(const TUserRow &row);

    // Rights beyond those of every user.
    bool CanCopyPedigrees() const;

    /**
     * "Copy pedigrees...": the external pair chosen and applied to the external connections
     * for the copy (`TExternalConnectionRun`), kept as `ExternalConnectionStr` and
     * `ExternalUserConnectionStr`. False on Cancel, or while nothing is installed.
     */
    bool getExternalConnection();
    /** The external disease list's file lies in the common data folder. */
    bool ExtDiseaseListAvailable() const;
    /** That file's full name; empty before the folders are set. */
    QString extDiseaseListFile() const;
    /**
     * Reads the section "Ext Disease List" of the global settings file; with `diagnostics` shows
     * what it found (the connection string without its password); then loads the list from its
     * file.
     */
    void readIni(bool diagnostics = false);
    /**
     * Fills the data module's list: from the source of the settings (`fromSource`), which is then
     * written as the list's file, else from that file when it exists. A failure is told, leaves
     * no list and keeps the earlier file.
     */
    void loadExtDiseaseList(bool fromSource);
    /**
     * Takes a list's new definition: keeps it, stores its settings in the global settings file,
     * reads the list from its source into the file, then loads the list from the file (the
     * earlier one when the source failed).
     */
    void defineExtDiseaseList(const TExtDiseaseListDefinition &definition);
    /** The definition as this session knows it (the code columns only once defined). */
    TExtDiseaseListDefinition extDiseaseListDefinition() const;
    /** The settings flag "IsAvailable" as last read or defined. */
    bool extDiseaseListSetting() const { return fExtDiseaseListAvailable; }

    // Who the user is.
    QString Name() const override { return fFullname; }
    QString ComputerName() const { return fComputerName; }
    QString WindowsUserName() const { return fWindowsUserName; }
    QString userID() const override { return fUserID; }
    QString role() const { return fRole; }
    bitset permissions() const override { return fPermissions; }
    /** The administrator's own rights changed in the user administration. */
    void setPermissions(bitset permissions) { fPermissions = permissions; }
    bitset GroupMembership() const override { return fGroupMembership; }
    bool groupIsExclusive(int group) const override;
    /**
     * The full name of the user with that id, found without regard to letter case in the
     * users' table; an id without a row answers itself (this user's own name is known without
     * the table).
     */
    QString userName(const QString &userID) const override;
    /** The user's disease list, else the library's default one. */
    QString diseaseList() const;
    /**
     * Keeps the user's disease list and stores it on the user's row. An empty value, or one
     * that is no bare file name (`isBareListName`), changes nothing. A database failure is
     * reported and thrown on (TDatabaseError), the list kept as it was.
     */
    void setDiseaseList(const QString &fileName);
    bool isValid() const { return fIsValid; }
    void setIsValid(bool valid) { fIsValid = valid; }
    int sessionID() const override { return fSessionID; }
    void setSessionID(int sessionID) { fSessionID = sessionID; }

    // Folders, ending with "/".
    QString dllPathname() const { return fDLLPathName; }
    QString CommonDataPathName() const { return fCommonDataPathName; }

    // Connections.
    QString CheckInOutDBConnectionStr() const { return fCheckInOutDBConnectionStr; }
    void setCheckInOutDBConnectionStr(const QString &text) { fCheckInOutDBConnectionStr = text; }
    QString CheckInOutUserConnectionStr() const { return fCheckInOutUserConnectionStr; }
    void setCheckInOutUserConnectionStr(const QString &text)
    {
        fCheckInOutUserConnectionStr = text;
    }
    QString ExternalConnectionStr() const { return fExternalConnectionStr; }
    QString ExternalUserConnectionStr() const { return fExternalUserConnectionStr; }
    QString EDLConnectionString() const { return fEDLConnectionString; }
    QString EDLTableName() const { return fEDLTableName; }
    QString EDLFieldName() const { return fEDLFieldName; }

    QString RezuzUserName() const { return fRezuzUserName; }
    /** Only keeps the name in the object; nothing is written anywhere. */
    void setRezuzUserName(const QString &name) { fRezuzUserName = name; }

private:
    QString fUserID;
    bool fIsValid = false;
    QString fFullname;
    bitset fPermissions;
    bitset fGroupMembership;
    QString fRole;
    QString fDiseaseList;
    std::array<bool, 32> fGroupsExclusive{};
    int fSessionID = 0;
    QString fComputerName;
    QString fWindowsUserName;
    QString fDLLPathName;
    QString fCommonDataPathName;
    QString fExternalConnectionStr;
    QString fExternalUserConnectionStr;
    QString fCheckInOutDBConnectionStr;
    QString fCheckInOutUserConnectionStr;
    bool fExtDiseaseListAvailable = false;
    QString fEDLConnectionString;
    QString fEDLTableName;
    QString fEDLFieldName;
    QString fOMIMField;
    QString fICD10Field;
    QString fSNOMEDField;
    QString fOtherNumField;
    QString fOtherSysName;
    QString fRezuzUserName;
};

/** A pedigree database's connection string and its user database's (may be empty). */
struct TExternalPair
{
    QString pedigree;
    QString user;
};
/**
 * The forms side of `getExternalConnection`, put in place by the open library
 * (`TScopedInstance<TExternalConnectionRun>`): `choose` shows the external connections (nothing
 * after Cancel); `copy` opens the external connections on the pair, runs the copy dialog and
 * restores them.
 */
struct TExternalConnectionRun
{
    std::function<std::optional<TExternalPair>()> choose;
    std::function<void(const TExternalPair &)> copy;
};

/** The logged-on user of the library. */
TUserDetails &UserDetails();

/**
 * The users' table as this unit reaches it: the open library puts the forms side's hooks in
 * place (`TScopedInstance<TUserTableHooks>`), as that side holds the database. `userName` answers the `Name` of the id's row, nothing when no
 * row has it or the table cannot be read; `writeDiseaseList` stores a user's disease list and
 * throws when it cannot.
 */
struct TUserTableHooks
{
    std::function<std::optional<QString>(const QString &userID)> userName;
    std::function<void(const QString &userID, const QString &fileName)> writeDiseaseList;
};

/**
 * The data module's side of the external disease list, put in place by the open library
 * (`TScopedInstance<TExtDiseaseListStore>`): `close` empties the list in memory and closes its
 * source; `loadFile` fills it from the list's file and `loadSource` from the definition's
 * source, writing the file; both tell their failure and answer false. `shownConnection` is a
 * connection string as it may be shown. The settings never keep a password as it stands:
 * `toSettings` splits a connection string into the string without its password and the password
 * enciphered (empty without one), and `fromSettings` joins them again; a string an earlier
 * version kept whole, with no enciphered password beside it, stands as it is.
 */
struct TExtDiseaseListStore
{
    std::function<void()> close;
    std::function<bool(const QString &path)> loadFile;
    std::function<bool(const TExtDiseaseListDefinition &definition, const QString &path)>
        loadSource;
    std::function<QString(const QString &connectionString)> shownConnection;
    std::function<std::pair<QString, QString>(const QString &connectionString)> toSettings;
    std::function<QString(const QString &kept, const QString &encipheredPassword)> fromSettings;
};

/**
 * The close of the user unit when the library unloads: the logged-on user is emptied, the
 * close-drawing options go back to their defaults and the default disease list is cleared.
 */
void closeUserDetails();

/** The installation's default disease list (full path), set at log-on; empty for none. */
QString defaultDiseaseList();
void setDefaultDiseaseList(const QString &fileName);
