#include "uComputerIdentity.h"

#include "foundation/uScopedInstance.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace identity {

namespace {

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
    const auto *source = TScopedInstance<TComputerNameSource>::installed();
    return cut(source && source->name ? source->name() : QSysInfo::machineHostName());
}

QString osUserName()
{
    const auto *source = TScopedInstance<TOSUserNameSource>::installed();
    return cut(source && source->name ? source->name() : systemUserName());
}

} // namespace identity
