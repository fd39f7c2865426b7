// A stand-in add-ons library for the binding's tests, driven by files in the folder it is given:
// LetterMenuItems copies "reply.txt" (UTF-8) into the caller's buffer as the real library does,
// without a terminating zero, and leaves the buffer alone without that file; fillLetter writes
// the letter number and the data text to "filled.txt" and answers the folder "next.txt" names;
// ShowSnapshots writes its three arguments, a line each, to "snapshots.txt" beside the stand-in.
// Built without LINEACOR_STANDIN_EXPORTS it exports nothing the binding looks for.

#include "foundation/uAddOnsContract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

#include <algorithm>

#ifdef LINEACOR_STANDIN_EXPORTS

namespace {

QString fromUnits(const char16_t *text)
{
    return QString::fromUtf16(text);
}

QString readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/** The folder the stand-in was loaded from. */
QDir ownFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&ownFolder), &info) || !info.dli_fname)
        return QDir();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteDir();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
ShowSnapshots(const char16_t *connection, const char16_t *pedigreeNumber, std::int32_t pedigreeID)
{
    QFile shown(ownFolder().filePath(QStringLiteral("snapshots.txt")));
    if (shown.open(QIODevice::WriteOnly))
        shown.write((fromUnits(connection) + QLatin1Char('\n') + fromUnits(pedigreeNumber)
                     + QLatin1Char('\n') + QString::number(pedigreeID))
                        .toUtf8());
}

extern "C" __attribute__((visibility("default"))) void LetterMenuItems(const char16_t *folder,
                                                                       char16_t *items)
{
    const QString name = QDir(fromUnits(folder)).filePath(QStringLiteral("reply.txt"));
    if (!QFile::exists(name))
        return;
    const QString reply = readFile(name);
    const qsizetype count = std::min<qsizetype>(reply.size(), kAddOnsBufferUnits);
    std::copy_n(reinterpret_cast<const char16_t *>(reply.utf16()), count, items);
}

extern "C" __attribute__((visibility("default"))) void
fillLetter(std::int32_t letterNumber, const char16_t *data, char16_t *folder)
{
    const QDir dir(fromUnits(folder));
    QFile filled(dir.filePath(QStringLiteral("filled.txt")));
    if (filled.open(QIODevice::WriteOnly))
        filled.write(
            (QString::number(letterNumber) + QLatin1Char('\n') + fromUnits(data)).toUtf8());
    const QString next = readFile(dir.filePath(QStringLiteral("next.txt")));
    if (next.isEmpty())
        return;
    const qsizetype count = std::min<qsizetype>(next.size(), kAddOnsBufferUnits - 1);
    std::copy_n(reinterpret_cast<const char16_t *>(next.utf16()), count, folder);
    folder[count] = u'\0';
}

#else

extern "C" __attribute__((visibility("default"))) int standInWithoutExports()
{
    return 0;
}

#endif
