#include "foundation/uOfficeFiles.h"

#include <QDir>
#include <QFile>

#include <zip.h>

namespace office {

namespace {

constexpr zip_uint32_t kCompressionLevel = 6;

QString fileError(const QString &path, const QString &what)
{
    return QStringLiteral("The file \"%1\" %2").arg(QDir::toNativeSeparators(path), what);
}

QString damaged(const QString &path, const QString &detail)
{
    return fileError(path, QStringLiteral("is damaged or not an office file: %1.").arg(detail));
}

} // namespace

TPackage::TPackage(zip *archive, const QString &path)
    : fPath(path)
    , fZip(archive)
{}

TPackage::~TPackage()
{
    if (fZip)
        zip_discard(fZip);
}

std::unique_ptr<TPackage> TPackage::open(const QString &path, bool writable, QString &error)
{
    if (!QFile::exists(path)) {
        error = fileError(path, QStringLiteral("does not exist."));
        return nullptr;
    }
    int code = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), writable ? ZIP_CHECKCONS : ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = damaged(path, QString::fromUtf8(zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
        return nullptr;
    }
    return std::unique_ptr<TPackage>(new TPackage(archive, path));
}

std::optional<QByteArray> TPackage::part(const QString &name, QString &error)
{
    const zip_int64_t index =
        zip_name_locate(fZip, name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    if (index < 0)
        return QByteArray();
    const auto refused = [&] {
        error = fileError(fPath,
                          QStringLiteral("holds a part (%1) that unpacks to more than %2 MB; "
                                         "it is not read.")
                              .arg(name)
                              .arg(kMaxPartBytes / (1024 * 1024)));
        return std::nullopt;
    };
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(fZip, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
        && stat.size > zip_uint64_t(kMaxPartBytes))
        return refused();
    zip_file_t *file = zip_fopen_index(fZip, zip_uint64_t(index), 0);
    if (!file) {
        error = damaged(fPath, QStringLiteral("%1: %2").arg(name, zip_strerror(fZip)));
        return std::nullopt;
    }
    // The stated size may lie: the reading stops once it passes the limit.
    QByteArray bytes(0, Qt::Uninitialized);
    constexpr qsizetype kChunk = 1 << 16;
    while (true) {
        const qsizetype before = bytes.size();
        if (before > kMaxPartBytes) {
            zip_fclose(file);
            return refused();
        }
        bytes.resize(before + kChunk);
        const zip_int64_t read = zip_fread(file, bytes.data() + before, zip_uint64_t(kChunk));
        if (read < 0) {
            error = damaged(fPath, QStringLiteral("%1: %2").arg(name, zip_file_strerror(file)));
            zip_fclose(file);
            return std::nullopt;
        }
        bytes.resize(before + qsizetype(read));
        if (read == 0)
            break;
    }
    zip_fclose(file);
    if (bytes.isNull()) // an empty part is there all the same
        bytes = QByteArray("");
    return bytes;
}

bool TPackage::replacePart(const QString &name, const QByteArray &bytes, QString &error)
{
    fPending.push_back(bytes);
    const QByteArray &kept = fPending.back();
    zip_source_t *source = zip_source_buffer(fZip, kept.constData(), zip_uint64_t(kept.size()), 0);
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index = zip_name_locate(fZip, utf8.constData(), ZIP_FL_NOCASE);
    zip_int64_t written = -1;
    if (source && index >= 0 && zip_file_replace(fZip, zip_uint64_t(index), source, 0) == 0)
        written = index;
    else if (source && index < 0)
        written = zip_file_add(fZip, utf8.constData(), source, ZIP_FL_ENC_UTF_8);
    // zlib's own level: the package's default (its best) takes several times as long for
    // a few per cent less. The level goes with the default method: asked for with the method
    // the part had, the package would keep its own level.
    const bool done =
        written >= 0
        && zip_set_file_compression(fZip, zip_uint64_t(written), ZIP_CM_DEFAULT, kCompressionLevel)
               == 0;
    if (!done) {
        if (source && written < 0) // once taken, the source belongs to the package
            zip_source_free(source);
        error = fileError(
            fPath, QStringLiteral("could not take the part %1: %2").arg(name, zip_strerror(fZip)));
    }
    return done;
}

bool TPackage::removePart(const QString &name, QString &error)
{
    const zip_int64_t index = zip_name_locate(fZip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0 || zip_delete(fZip, zip_uint64_t(index)) == 0)
        return true;
    error = fileError(
        fPath, QStringLiteral("could not drop the part %1: %2").arg(name, zip_strerror(fZip)));
    return false;
}

bool TPackage::commit(QString &error)
{
    if (zip_close(fZip) != 0) {
        error =
            fileError(fPath, QStringLiteral("could not be written: %1.").arg(zip_strerror(fZip)));
        return false;
    }
    fZip = nullptr;
    fPending.clear();
    return true;
}

} // namespace office
