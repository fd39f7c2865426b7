/*
 * Builds and reads the short texts exchanged with the launcher, converting between QString and
 * Windows-1252 bytes. A feature reply is first assembled as a head and separate entries, and only
 * cut to the room available when it is written to the caller's buffer. A user name reply is cut
 * while it is built, so that the rights at its end survive. The remaining functions take apart
 * menu captions and command-line switches.
 */
#include "window/uLauncherProtocol.h"

#include "foundation/uAnsi.h"

#include <algorithm>
#include <cstring>

namespace {

const char kSeparator = '_';

} // namespace

QByteArray TFeatureReply::text() const
{
    // The largest possible size leaves nothing out.
    return fitted(std::size_t(-1));
}

// Entries go in whole and in order, stopping at the first that does not fit, with a byte kept back
// for the closing separator. With head "E$_", entries "577Lab;" and "AB;" and room for 12, the
// result is the 11 bytes "E$_577Lab;_". If even the head does not fit, the result is empty.
QByteArray TFeatureReply::fitted(std::size_t room) const
{
    const std::size_t closing = hasEntryList ? 1 : 0;
    if (std::size_t(head.size()) + closing > room)
        return {};
    QByteArray out = head;
    for (const QByteArray &entry : entries) {
        if (std::size_t(out.size()) + std::size_t(entry.size()) + closing > room)
            break;
        out += entry;
    }
    if (hasEntryList)
        out += kSeparator;
    return out;
}

TFeatureReply featureReply(const TFeatureReplyInput &input)
{
    // The letters run parallel to hasConnectionString, which must not be longer. A letter's
    // meaning depends on its place: 'C' before the '$' is a connection string, after it
    // allowOrvane2. 'E' may appear twice, once for the connection and once for the DLL.
    static const char kLetters[6] = {'P', 'U', 'S', 'W', 'C', 'E'};
    constexpr std::size_t kExternalDB = 5;

    TFeatureReply reply;
    if (input.vazeraRegistered)
        reply.head += 'W';
    for (std::size_t i = 0; i < input.hasConnectionString.size(); ++i)
        if (input.hasConnectionString[i])
            reply.head += kLetters[i];
    if (input.externalDllRegistered)
        reply.head += 'E';
    reply.head += '$';
    if (input.allowGEDCOM)
        reply.head += 'G';
    if (input.allowOrvane2)
        reply.head += 'C';
    reply.head += kSeparator;

    const bool externalDB = input.hasConnectionString[kExternalDB];
    // The flag is kept apart from the entries because a registered DLL with an empty plugin list
    // still gets the closing separator, as in "E$__".
    reply.hasEntryList = externalDB || input.externalDllRegistered;
    if (!reply.hasEntryList)
        return reply;
    if (externalDB) {
        const QString name = input.externalDescription.isEmpty()
                                 ? QStringLiteral("External database")
                                 : input.externalDescription;
        reply.entries.push_back("577" + toWindows1252(name) + ';');
    }
    if (input.externalDllRegistered)
        for (const QString &entry : input.pluginList.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            reply.entries.push_back(toWindows1252(entry) + ';');
    return reply;
}

std::size_t writeFeatureReply(char *buffer, const TFeatureReply &reply)
{
    if (!buffer)
        return 0;
    // The room is the length of the text already in the buffer, so the caller must pass it filled
    // and terminated; an empty string receives nothing. No terminator is written, and old bytes
    // past the reply remain, which is why the length is returned.
    const QByteArray text = reply.fitted(std::strlen(buffer));
    std::memcpy(buffer, text.constData(), std::size_t(text.size()));
    return std::size_t(text.size());
}

// Writing without copying is the case that needs no suffix. Otherwise 'c' grants copying and 'e'
// denies writing, so a user who may copy but not write gets "ce" after the marker.
QByteArray userRightsSuffix(bool canCopyPedigrees, bool canWritePedigrees)
{
    if (canWritePedigrees && !canCopyPedigrees)
        return {};
    QByteArray suffix("|\xAC|");
    if (canCopyPedigrees)
        suffix += 'c';
    if (!canWritePedigrees)
        suffix += 'e';
    return suffix;
}

QByteArray userNameReply(const QString &userName, bool canCopyPedigrees, bool canWritePedigrees)
{
    const QByteArray suffix = userRightsSuffix(canCopyPedigrees, canWritePedigrees);
    QByteArray name = toWindows1252(userName);
    // Only the name is shortened, leaving room for the suffix and the terminator. It is already in
    // a single-byte encoding, so the cut cannot split a character.
    const qsizetype room = qsizetype(kUserNameBufferSize) - 1 - suffix.size();
    if (name.size() > room)
        name.truncate(room);
    return name + suffix;
}

QString userNameFromBuffer(const char *buffer)
{
    if (!buffer)
        return {};
    // The bounded search stops at the buffer's size if no terminator is found.
    const std::size_t length = strnlen(buffer, kUserNameBufferSize);
    return fromWindows1252(QByteArray(buffer, qsizetype(length)));
}

void writeUserNameReply(char *buffer, const QByteArray &reply)
{
    if (!buffer)
        return;
    const std::size_t length = std::min(std::size_t(reply.size()), kUserNameBufferSize - 1);
    std::memcpy(buffer, reply.constData(), length);
    buffer[length] = '\0';
}

std::vector<std::pair<int, QString>> indEditMenuEntries(const QString &caption)
{
    std::vector<std::pair<int, QString>> entries;
    const QStringList pieces = caption.split(QStringLiteral("{}"));
    // An empty piece gives no entry but keeps its number: "A{}{}B" yields 1 for "A" and 3 for "B".
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (!pieces.at(i).isEmpty())
            entries.emplace_back(int(i) + 1, pieces.at(i));
    return entries;
}

int indEditConnectionIndex(int connectionIndex)
{
    return connectionIndex >= 0 && connectionIndex <= 5 ? connectionIndex : 0;
}

TLibraryCommandLine scanLibraryCommandLine(const QStringList &arguments)
{
    TLibraryCommandLine line;
    for (const QString &argument : arguments) {
        // Only the diagnostics switch is cut off by "-rem"; the searches below cover all
        // arguments. After "-rem", "/rte" is ignored while "/TS" still counts.
        if (argument.left(4) == QLatin1String("-rem"))
            break;
        if (argument == QLatin1String("/rte"))
            line.diagnostics = true;
    }
    for (const QString &argument : arguments)
        if (argument == QLatin1String("/WTOC") || argument == QLatin1String("/VAZERA")
            || argument == QLatin1String("/WFC")) {
            line.vazera = true;
            break;
        }
    line.noProgressPicture = arguments.contains(QStringLiteral("/TS"));
    line.qshire = arguments.contains(QStringLiteral("/QSHIRE"));
    return line;
}
