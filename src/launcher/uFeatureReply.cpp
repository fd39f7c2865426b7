/*
 * Turns the main library's text replies into flags, menu entries and a user name, and builds the
 * name sent to the log-on. The functions keep no state between calls. Reading a feature reply is
 * one pass over the buffer in two stretches, where the same letter can mean different things; the
 * external list is fetched from its own place further on when the first stretch asks for it.
 * Malformed input yields fewer entries or an empty result, not an error.
 */
#include "launcher/uFeatureReply.h"

#include "foundation/uAnsi.h"

#include <QStringList>

#include <algorithm>

namespace {

// Keeps each letter once, so a flag repeated in the reply leaves the order of first appearance
// unchanged.
void enableLetter(TFeatureFlags &flags, char letter)
{
    if (!flags.letters.contains(QLatin1Char(letter)))
        flags.letters.append(QLatin1Char(letter));
}

// The entries lie between the first "_" and the next; without a next "_" there is no list.
void readExternalSources(const QByteArray &buffer, std::vector<TExternalSourceItem> &list)
{
    const qsizetype first = buffer.indexOf('_');
    if (first < 0)
        return;
    const qsizetype next = buffer.indexOf('_', first + 1);
    if (next < 0)
        return;
    const QString entries = fromWindows1252(buffer.mid(first + 1, next - first - 1));
    // Only pieces closed by ";" are entries; text after the last ";" is not.
    const QStringList pieces = entries.split(QLatin1Char(';'));
    // The last piece is skipped: "517Foo;" splits into "517Foo" and an empty piece, giving one
    // entry. A piece that does not parse is dropped and the others stay.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        if (const auto source = parseExternalSource(pieces.at(i)))
            list.push_back(*source);
    }
}

bool isLetterOrDigit(QChar c)
{
    return c.isLetter() || c.isDigit();
}

} // namespace

std::optional<TExternalSourceItem> parseExternalSource(QString item)
{
    if (item.endsWith(QLatin1Char(';')))
        item.chop(1);
    bool ok = false;
    const QString digits = item.left(3);
    const int code = digits.toInt(&ok);
    // The size test is needed because a short text such as "12" converts to a number too.
    // "517Foo;" gives code 517 and caption "Foo".
    if (!ok || digits.size() < 3)
        return std::nullopt;
    return TExternalSourceItem{item.mid(3), code};
}

TFeatureFlags parseFeatureReply(const QByteArray &buffer)
{
    TFeatureFlags flags;
    bool externalRead = false;
    qsizetype i = 0;
    for (; i < buffer.size() && buffer.at(i) != ' ' && buffer.at(i) != '$'; ++i) {
        switch (buffer.at(i)) {
        case 'C':
            flags.useOrvane3 = true;
            enableLetter(flags, '3');
            break;
        case 'E':
            // "E" comes once per external database and once more for the plug-ins; their
            // entries share one list.
            if (!externalRead)
                readExternalSources(buffer, flags.externalList);
            externalRead = true;
            flags.useRezuz = true;
            break;
        case 'O':
            flags.externalList.push_back({QStringLiteral("Cambridge"), 577});
            break;
        case 'S':
            flags.useRezuz = true;
            flags.externalList.push_back({QStringLiteral("Rezuz"), 517});
            enableLetter(flags, 'S');
            break;
        case 'W':
            flags.useVAZERA = true;
            enableLetter(flags, 'W');
            break;
        default:
            break;
        }
    }
    // Continues from where the first loop stopped, so "C" here enables "C" where it enabled "3"
    // before. With "W$G_", "W" is read above and "G" here.
    for (; i < buffer.size() && buffer.at(i) != '_'; ++i) {
        switch (buffer.at(i)) {
        case 'C':
            flags.useOrvane2 = true;
            enableLetter(flags, 'C');
            break;
        case 'G':
            flags.useGEDCOM = true;
            enableLetter(flags, 'G');
            break;
        default:
            break;
        }
    }
    return flags;
}

TLogOnName parseLogOnName(const QString &reply)
{
    TLogOnName result;
    result.userName = reply;
    // Without this mark the whole reply is the name and both rights stay false. "anna|¬|ce" gives
    // "anna" with both set.
    const QString mark = QStringLiteral("|\u00AC|");
    const qsizetype at = reply.indexOf(mark);
    if (at < 0)
        return result;
    const QString rights = reply.mid(at + mark.size(), 127);
    result.canCheckInOut = rights.contains(QLatin1Char('c'));
    result.readOnly = rights.contains(QLatin1Char('e'));
    result.userName.remove(at, 10);
    return result;
}

QByteArray logOnRequest(bool gedcomMode, bool openMode, const QString &userName)
{
    if (gedcomMode)
        return QByteArrayLiteral("@FAMREC@)");
    // The empty test is separate because all_of is true for an empty name.
    if (userName.isEmpty() || !std::all_of(userName.cbegin(), userName.cend(), isLetterOrDigit))
        return {};
    bool lossless = true;
    QByteArray name = toWindows1252(userName, &lossless);
    if (!lossless)
        return {};
    // Added after the letter check, which its "|" would fail. Its 20 characters count towards the
    // limit, leaving 235 for the name.
    if (openMode)
        name += QByteArrayLiteral("|PeekModeGuestVisits");
    // A cut name could be someone else's; a name that does not fit is not sent at all.
    if (name.size() > kLogOnBufferSize - 1)
        return {};
    return name;
}
