#pragma once

#include "foundation/uEnumerations.h"

#include <QString>

/**
 * The logged-on user as the family, the pedigree database and the windows read it: who it is,
 * which groups it belongs to and what it may see and change. The rights follow from the
 * permission bits and the groups alone, so every user answers them alike.
 *
 * Permission bits (the `Users.Permissions` column, bit n = 2^n): 1 or 3 may write pedigrees,
 * 3 also sees pedigrees without groups, 5 is the administrator, 6 may check pedigrees in and
 * out, 7 may not edit settings.
 */
class ICurrentUser
{
public:
    static constexpr int kGroupReader = 0;
    static constexpr int kGroupEditor = 1;
    static constexpr int kReader = 2;
    static constexpr int kEditor = 3;
    static constexpr int kAdministratorReply = 4;
    static constexpr int kAdministrator = 5;
    static constexpr int kCheckInOut = 6;
    static constexpr int kCannotEditSettings = 7;

    virtual ~ICurrentUser() = default;

    // Who the user is.
    virtual QString userID() const = 0;
    virtual QString Name() const = 0;
    /** The session row opened at the log-on; 0 without one. */
    virtual int sessionID() const = 0;
    virtual bitset permissions() const = 0;
    virtual bitset GroupMembership() const = 0;
    /** Does the group (0..31) keep its pedigrees from users outside every group. */
    virtual bool groupIsExclusive(int group) const = 0;
    /**
     * The full name of the user with that id; an id nobody is known by answers itself.
     */
    virtual QString userName(const QString &userID) const = 0;

    // Rights.
    bool UserCanReadOnly() const { return !canWritePedigree(); }
    bool isAdministrator() const { return permissions().contains(kAdministrator); }
    bool cannotEditSettings() const { return permissions().contains(kCannotEditSettings); }
    bool canWritePedigree() const;
    /** May the user see a pedigree whose group set is `groups`. */
    bool canReadGroup(bitset groups) const;

    quint32 permissionsMask() const { return static_cast<quint32>(permissions().mask()); }
    quint32 groupMembershipMask() const { return static_cast<quint32>(GroupMembership().mask()); }

protected:
    ICurrentUser() = default;
    ICurrentUser(const ICurrentUser &) = default;
    ICurrentUser &operator=(const ICurrentUser &) = default;
};

/**
 * The user the library runs for: the installed one (`TScopedInstance<ICurrentUser>`), else a
 * user nobody logged on as, with no id, no name and no rights but to read, in no group.
 */
ICurrentUser &currentUser();

/** The full name of the user with that id, as the current user knows it (`userName`). */
QString getUserName(const QString &userID);
