#include "uComputerIdentity.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <utility>

namespace identity {

namespace {

TNameSource &computerSource()
{
    static TNameSource source;
    return source;
}

TNameSource &userSource()
{
    static TNameSource source;
    return source;
}

QString cut(const QString &name)
{
    return name.left(kMaxNameLength);
}

QString systemUserName()
{
    // The effective user, as the system's user table names it; the environment can lie.
    if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QString();
}

} // namespace

QString computerName()
{
    return cut(computerSource() ? computerSource()() : QSysInfo::machineHostName());
}

QString osUserName()
{
    return cut(userSource() ? userSource()() : systemUserName());
}

TNameSource setComputerNameSource(TNameSource source)
{
    return std::exchange(computerSource(), std::move(source));
}

TNameSource setOSUserNameSource(TNameSource source)
{
    return std::exchange(userSource(), std::move(source));
}

} // namespace identity
