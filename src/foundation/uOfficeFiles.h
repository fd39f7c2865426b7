#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct zip;

// Office files (".docx", ".xlsx") as the zip packages they are: their parts read by name, and a
// part replaced in a file of one's own while every other part stays byte for byte as it was.
namespace office {

/** Past this a part is refused, so a small file cannot make the reader take gigabytes. */
constexpr qint64 kMaxPartBytes = qint64(256) * 1024 * 1024;

/** One package on disk, opened for reading, or for changing in place. */
class TPackage
{
public:
    TPackage(const TPackage &) = delete;
    TPackage &operator=(const TPackage &) = delete;
    ~TPackage();

    /**
     * The package at `path`; nothing, with `error` naming the file, when it is missing or not
     * a package. Opened `writable`, its changes go to the file at commit() and nowhere before.
     */
    static std::unique_ptr<TPackage> open(const QString &path, bool writable, QString &error);

    /**
     * The bytes of the part `name`, looked up without case as package names are; a null array
     * when there is none; nothing, with `error`, when it is damaged or too large.
     */
    std::optional<QByteArray> part(const QString &name, QString &error);

    /** Puts `bytes` in place of the part `name`, or adds it; false with `error` on failure. */
    bool replacePart(const QString &name, const QByteArray &bytes, QString &error);

    /** Takes the part `name` out of the package; true also when there is none. */
    bool removePart(const QString &name, QString &error);

    /** Writes the changes to the file (through a temporary file and a rename) and closes it. */
    bool commit(QString &error);

private:
    TPackage(zip *archive, const QString &path);

    QString fPath;
    zip *fZip = nullptr;
    /** Bytes handed to the package, kept until it has written them. */
    std::vector<QByteArray> fPending;
};

} // namespace office
