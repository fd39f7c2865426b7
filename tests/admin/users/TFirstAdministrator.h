/*
 * Checks the administrator row that a new pedigree database starts with, using EXPECT throughout
 * so that a wrong field still lets the caller have the password.
 */
#pragma once

#include "database/uPedigreeDataModule.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

/** The first administrator's row as a new pedigree database holds it; answers its password. */
inline QString expectFirstAdministrator(const QSqlRecord &admin)
{
    EXPECT_EQ(admin.value(QStringLiteral("UserID")).toString().toLower(), QStringLiteral("admin"));
    EXPECT_EQ(admin.value(QStringLiteral("Name")), QStringLiteral("Administrator"));
    EXPECT_EQ(admin.value(QStringLiteral("Role")), QStringLiteral("Admin"));
    EXPECT_EQ(admin.value(QStringLiteral("Permissions")).toInt(), 44);
    /* The column must be NULL; a stored 0 would fail here. */
    EXPECT_TRUE(admin.isNull(QStringLiteral("GroupMembership")));
    EXPECT_FALSE(TPedigreeDataModule::asBool(admin.value(QStringLiteral("Deleted"))));
    return admin.value(QStringLiteral("Password")).toString();
}
