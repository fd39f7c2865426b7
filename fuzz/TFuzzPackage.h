#pragma once

// A zip package made in memory from the parts a fuzz target builds, so that the readers behind
// the zip layer are reached past its checksums.

#include <QByteArray>
#include <QList>

#include <zip.h>

#include <utility>

/** The parts stored uncompressed in a zip package in memory; empty when libzip fails. */
inline QByteArray package(const QList<std::pair<const char *, QByteArray>> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return {};
    zip_source_keep(buffer);
    QByteArray bytes;
    if (zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr)) {
        for (const auto &[name, data] : parts) {
            zip_source_t *source =
                zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
            const zip_int64_t index = source ? zip_file_add(zip, name, source, 0) : -1;
            if (index >= 0)
                zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
            else if (source)
                zip_source_free(source);
        }
        if (zip_close(zip) != 0)
            zip_discard(zip);
        if (zip_source_open(buffer) == 0) {
            char chunk[4096];
            zip_int64_t read = 0;
            while ((read = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
                bytes.append(chunk, qsizetype(read));
            zip_source_close(buffer);
        }
    }
    zip_source_free(buffer);
    return bytes;
}
