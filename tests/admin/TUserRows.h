/*
 * Fills a TUserRow by hand and passes it through fillFromLogOn, so a test gets its user the way
 * the log-on's own row becomes one.
 */
#pragma once

#include "admin/uUserDetails.h"

#include <initializer_list>

// Logged-on users as the log-on leaves them, for the tests of rights and groups.

inline bitset groupsOf(std::initializer_list<int> groups)
{
    bitset set;
    for (int group : groups)
        set.include(group);
    return set;
}

inline TUserDetails userWith(quint32 permissions,
                             std::initializer_list<int> groups = {},
                             std::initializer_list<int> exclusive = {},
                             const QString &checkInOut = QString())
{
    TUserRow row;
    row.userID = "jdoe";
    row.fullName = "Jane Doe";
    row.permissions = bitset::fromMask(permissions);
    row.groupMembership = groupsOf(groups);
    // Each number is a direct index, so it must lie within groupsExclusive; a negative one would
    // become a huge size_t.
    for (int group : exclusive)
        row.groupsExclusive[static_cast<size_t>(group)] = true;
    row.checkInOutDBConnectionStr = checkInOut;
    row.isValid = true;
    TUserDetails user;
    user.fillFromLogOn(row);
    return user;
}
