#include "launcher/uCommandLine.h"

namespace {

// The value after a switch keeps at most this many characters, as the fixed
// buffers of the earlier launcher did.
constexpr qsizetype kMaxValue = 260;

QString valueAfter(const QString &parameter, qsizetype start)
{
    return parameter.mid(start, kMaxValue);
}

} // namespace

TCommandLine parseCommandLine(const QStringList &arguments)
{
    TCommandLine result;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &parameter = arguments.at(i);
        if (parameter == QLatin1String("/TS")) {
            result.fIsRemote = true;
        } else if (parameter == QLatin1String("/S")) {
            result.runSilentAsReadOnly = true;
        } else if (parameter.startsWith(QLatin1String("/G"))) {
            result.gedcomMode = true;
            result.gedcomFileName = valueAfter(parameter, 2);
        } else if (parameter.startsWith(QLatin1String("/RN"))) {
            result.numberMode = true;
            result.familyNumber = valueAfter(parameter, 3);
        } else if (parameter.startsWith(QLatin1String("/OPEN"))) {
            // One separator character follows "/OPEN"; the user name and the
            // number begin at the seventh character.
            result.openMode = true;
            result.runSilentAsReadOnly = true;
            const QString text = valueAfter(parameter, 6);
            const qsizetype slash = text.indexOf(QLatin1Char('\\'));
            if (slash < 0) {
                result.openUserName.clear();
                result.familyNumber = text;
            } else {
                result.openUserName = text.left(slash);
                result.familyNumber = text.mid(slash + 1);
            }
        } else if (parameter == QLatin1String("/QTOC")) {
            result.qtoc = true;
        } else if (parameter == QLatin1String("/WTOC")) {
            result.vazeraCode = 325;
        } else if (parameter == QLatin1String("/WFC")) {
            result.vazeraCode = 315;
        }
    }
    return result;
}
