#pragma once

// Scripted answers for the log-on's dialogs, the user rows the log-on reads, and the two
// identity seams, shared by the SQLite and MariaDB cases.

#include "TOpenRouteSwitch.h"
#include "TScriptedPresenter.h"
#include "foundation/uComputerIdentity.h"
#include "foundation/uPasswordHash.h"
#include "foundation/uScopedInstance.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace logontest {

/** The iteration count of the fixtures' hashes: each hash carries its own. */
inline constexpr int kLowIterations = 8;

inline QLineEdit *box(QDialog &form, const char *name)
{
    QLineEdit *edit = form.findChild<QLineEdit *>(QLatin1String(name));
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

/** The log-on dialog answered with a name and a password (and the change box). */
inline void typeLogOn(const QString &name, const QString &password, bool tickChange = false)
{
    scriptedPresenter().answerModal([=](QDialog &form) {
        EXPECT_EQ(form.objectName(), QStringLiteral("TPassWrdForm"));
        box(form, "UserNameEB")->setText(name);
        box(form, "passWordEB")->setText(password);
        if (auto *change = form.findChild<QCheckBox *>(QStringLiteral("ChangeCB")))
            change->setChecked(tickChange);
        form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return form.result();
    });
}

/** The change-password dialog answered with the two boxes; OK pressed once. */
inline void typeNewPassword(const QString &first, const QString &second)
{
    scriptedPresenter().answerModal([=](QDialog &form) {
        EXPECT_EQ(form.objectName(), QStringLiteral("TChangePasswordForm"));
        box(form, "Password1")->setText(first);
        box(form, "Password2")->setText(second);
        form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return form.result();
    });
}

inline void cancelForm()
{
    scriptedPresenter().answerModal(mrCancel);
}

struct TUserFixtureRow
{
    const char *id;
    const char *password; // stored as a low-count hash unless plain
    int permissions;
    bool deleted = false;
    bool plain = false;
};

/** The users of the decision tables. */
inline const TUserFixtureRow kUsers[] = {
    {"jsmith", "secret1", 12},
    {"reader", "secret1", 4},
    {"admin", "tinkerel", 44},
    {"boss16", "secret1", 16},
    {"boss32", "secret1", 32},
    {"gone", "secret1", 12, true},
    {"old1", "plain1", 12, false, true},
    {"fixed", "secret1", 140}, // an editor who may not edit settings
};

inline ::testing::AssertionResult insertUser(QSqlDatabase db, const TUserFixtureRow &row)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Users (UserID, Name, Password, Role, Permissions, "
                             "Deleted) VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(QString::fromLatin1(row.id));
    q.addBindValue(QStringLiteral("Name of ") + QString::fromLatin1(row.id));
    q.addBindValue(
        row.plain ? QString::fromLatin1(row.password)
                  : passwords::hashPassword(QString::fromLatin1(row.password), kLowIterations));
    q.addBindValue(QStringLiteral("Editor"));
    q.addBindValue(row.permissions);
    q.addBindValue(row.deleted ? 1 : 0);
    if (q.exec())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << q.lastError().text().toStdString();
}

/** The fixture users, in place of any row a new database starts with under their ids. */
inline ::testing::AssertionResult insertUsers(QSqlDatabase db)
{
    for (const TUserFixtureRow &row : kUsers) {
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM Users WHERE UserID = ?"));
        remove.addBindValue(QString::fromLatin1(row.id));
        if (!remove.exec())
            return ::testing::AssertionFailure() << remove.lastError().text().toStdString();
        if (auto inserted = insertUser(db, row); !inserted)
            return inserted;
    }
    return ::testing::AssertionSuccess();
}

inline QVariant scalarOf(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

inline QString storedPassword(QSqlDatabase db, const QString &id)
{
    return scalarOf(db, QStringLiteral("SELECT Password FROM Users WHERE UserID = ?"), {id})
        .toString();
}

/** Plays this workstation: its computer and OS user names while it lives. */
class TWorkstationNames
{
public:
    TWorkstationNames(const QString &computer, const QString &user)
        : fComputer([computer] { return computer; })
        , fUser([user] { return user; })
    {}
    TWorkstationNames(const TWorkstationNames &) = delete;
    TWorkstationNames &operator=(const TWorkstationNames &) = delete;

private:
    TFreshInstance<identity::TComputerNameSource> fComputer;
    TFreshInstance<identity::TOSUserNameSource> fUser;
};

} // namespace logontest
