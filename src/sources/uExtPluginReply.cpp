#include "sources/uExtPluginReply.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace extplugin {

namespace {

/** A reply that cannot be read; the text is the reason, shown to the user. */
class TReplyError : public std::runtime_error
{
public:
    explicit TReplyError(const QString &reason)
        : std::runtime_error(reason.toStdString())
    {}
};

/** Reads the zero-terminated strings of a buffer in order, never past its end. */
class TReplyReader
{
public:
    TReplyReader(const char16_t *buffer, std::int64_t length)
        : fBuffer(buffer)
        , fLength(buffer && length > 0 ? length : 0)
    {
        // The buffer is zero before the call: what the plug-in wrote ends at its last
        // character other than zero (and that value's terminator).
        fWritten = fLength;
        while (fWritten > 0 && fBuffer[fWritten - 1] == 0)
            --fWritten;
    }

    /** True when nothing was written, and from here on only the zeros of the buffer follow. */
    bool pastWritten() const { return fPos >= fWritten; }
    bool nothingWritten() const { return fWritten == 0; }

    QString next()
    {
        if (fPos >= fLength)
            throw TReplyError(QStringLiteral("the reply ends before all its values were read."));
        std::int64_t end = fPos;
        while (end < fLength && fBuffer[end] != 0)
            ++end;
        if (end >= fLength)
            throw TReplyError(QStringLiteral("a value of the reply has no end inside the buffer."));
        QString text = QString::fromUtf16(fBuffer + fPos, qsizetype(end - fPos));
        fPos = end + 1;
        return text;
    }

    /** The next value as a whole number, `fallback` for a text that is no number. */
    int nextNumber(int fallback)
    {
        bool ok = false;
        const int value = next().trimmed().toInt(&ok);
        return ok ? value : fallback;
    }

    /**
     * Refuses a count of `items` that need `perItem` values each when the rest of the buffer
     * cannot hold them (every value takes at least its terminator).
     */
    void needRoom(std::int64_t items, std::int64_t perItem, const QString &what) const
    {
        if (items <= 0)
            return;
        const std::int64_t room = fLength - fPos;
        if (perItem > 0 && items > room / perItem)
            throw TReplyError(
                QStringLiteral("the reply announces %1 %2, more than its buffer holds.")
                    .arg(items)
                    .arg(what));
    }

private:
    const char16_t *fBuffer;
    std::int64_t fLength;
    std::int64_t fWritten = 0;
    std::int64_t fPos = 0;
};

/**
 * A file block or row that would start where the plug-in wrote nothing more: the reply ends
 * before its own counts are met.
 */
void needWritten(const TReplyReader &reader, int announced, int given, const QString &what)
{
    if (reader.pastWritten())
        throw TReplyError(QStringLiteral("the reply announces %1 %2 but holds only %3.")
                              .arg(announced)
                              .arg(what)
                              .arg(given));
}

// The values of a file block before its rows.
constexpr std::int64_t kFileHead = 7;

TReplyFile readFile(TReplyReader &reader)
{
    TReplyFile file;
    file.promptFlag = reader.nextNumber(0);
    file.markerKind = reader.next();
    file.externalNumber = reader.next();
    const int rowCount = reader.nextNumber(0);
    const int valuesPerRow = reader.nextNumber(0);
    file.dateMask = reader.next();
    file.femaleValue = reader.next();
    // Rows without values name no individual: there is nothing to keep of them.
    const std::int64_t values = std::max(valuesPerRow, 0);
    if (rowCount <= 0 || values == 0)
        return file;
    reader.needRoom(std::int64_t(rowCount) * values, 1, QStringLiteral("values"));
    file.rows.reserve(std::size_t(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        needWritten(reader, rowCount, r, QStringLiteral("rows"));
        QStringList row;
        row.reserve(qsizetype(std::min<std::int64_t>(values, kRowValues)));
        for (std::int64_t v = 0; v < values; ++v) {
            QString value = reader.next();
            if (v < kRowValues)
                row.append(std::move(value));
        }
        file.rows.push_back(std::move(row));
    }
    return file;
}

} // namespace

TFamilyReply readFamilyReply(const char16_t *buffer, std::int64_t length)
{
    TFamilyReply reply;
    try {
        TReplyReader reader(buffer, length);
        if (reader.nothingWritten())
            throw TReplyError(QStringLiteral("the plug-in wrote nothing into its reply."));
        const int fileCount = reader.nextNumber(1);
        reader.needRoom(fileCount, kFileHead, QStringLiteral("files"));
        for (int f = 0; f < fileCount; ++f) {
            needWritten(reader, fileCount, f, QStringLiteral("files"));
            reply.files.push_back(readFile(reader));
        }
    } catch (const TReplyError &error) {
        reply.files.clear();
        reply.errorString = QString::fromStdString(error.what());
    }
    return reply;
}

TMarkerReply readMarkerReply(const char16_t *buffer, std::int64_t length)
{
    static const QChar kProvenanceMark(0x00AC);
    TMarkerReply reply;
    try {
        TReplyReader reader(buffer, length);
        const int markerCount = std::max(reader.nextNumber(0), 0);
        reader.needRoom(markerCount, 1, QStringLiteral("markers"));
        for (int m = 0; m < markerCount; ++m) {
            const QString definition = reader.next();
            const qsizetype bar = definition.indexOf(QLatin1Char('|'));
            TMarkerDefinition marker;
            if (bar < 0) {
                reply.markers.push_back(std::move(marker));
                continue;
            }
            marker.defined = true;
            marker.chromosome = definition.left(bar);
            const QString rest = definition.mid(bar + 1);
            const qsizetype mark = rest.indexOf(kProvenanceMark);
            marker.name = mark < 0 ? rest : rest.left(mark);
            marker.provenance = mark < 0 ? QString() : rest.mid(mark + 1);
            reply.markers.push_back(std::move(marker));
        }
        const int individualCount = reader.nextNumber(0);
        reader.needRoom(
            individualCount, 1 + 2 * std::int64_t(markerCount), QStringLiteral("individuals"));
        for (int n = 0; n < individualCount; ++n) {
            TMarkerBlock block;
            block.individualID = reader.next();
            block.alleles.reserve(std::size_t(markerCount));
            for (int m = 0; m < markerCount; ++m) {
                QString first = reader.next();
                QString second = reader.next();
                block.alleles.emplace_back(std::move(first), std::move(second));
            }
            reply.individuals.push_back(std::move(block));
        }
    } catch (const TReplyError &error) {
        reply = TMarkerReply();
        reply.errorString = QString::fromStdString(error.what());
    }
    return reply;
}

} // namespace extplugin
