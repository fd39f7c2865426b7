#pragma once

#include "foundation/uEnumerations.h"

#include <QString>

#include <array>

/** What the log-on reads of one user (the `Users` row and the groups' exclusive marks). */
struct TUserRow
{
    QString userID;
    QString fullName;
    bitset permissions;
    bitset groupMembership;
    QString role;
    QString diseaseList;
    QString checkInOutDBConnectionStr;
    QString checkInOutUserConnectionStr;
    /** `UserGroups.Exclusive` of each group 0..31. */
    std::array<bool, 32> groupsExclusive{};
    QString computerName;
    QString windowsUserName;
    bool isValid = false;
};
