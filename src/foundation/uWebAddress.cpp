/*
 * Judges an address by its scheme and host text alone, with no name lookup.
 */
#include "uWebAddress.h"

#include <QHostAddress>
#include <QUrl>

bool isWebAddressAllowed(const QUrl &address)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = address.host();
    // Another host name gives a null QHostAddress, which is not loopback, so it is refused.
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || QHostAddress(host).isLoopback();
}
