/*
 * Converts group sets to and from their stored text, and copies clipboard contents into streams.
 * The clipboard routines share two helpers: one finds the clipboard's data, if there is any, and
 * the other fetches one format by its index. saveClipboardToStream frames the entries with two
 * markers and leaves each entry to writeClipboardFormat.
 */
#include "foundation/uEnumerations.h"

#include "foundation/uMessageDialog.h"

#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QMimeData>

namespace {

// Markers around the list of clipboard formats in a saved clipboard stream.
constexpr quint8 kListBegin = 1;
constexpr quint8 kListEnd = 0;

const QMimeData *clipboardData()
{
    // The clipboard needs a QGuiApplication; in a console program, or before the application
    // object exists, callers get null instead.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

// Null data, an index out of range and a format without bytes all give an empty array, so callers
// need one test. The name is filled in for any valid index, even when the bytes are empty.
QByteArray formatData(const QMimeData *data, int format, QString *name = nullptr)
{
    if (data == nullptr)
        return {};
    const QStringList formats = data->formats();
    if (format < 0 || format >= formats.size())
        return {};
    if (name)
        *name = formats.at(format);
    return data->data(formats.at(format));
}

} // namespace

int countSetBits(bitset set)
{
    return set.count();
}

QString groupSetToText(bitset set)
{
    QStringList numbers;
    // Counting upwards gives the ascending order: the mask 6 (bits 1 and 2) becomes "1,2".
    for (bits n = 0; n < bitset::kCapacity; ++n)
        if (set.contains(n))
            numbers << QString::number(n);
    // Stored group columns hold one blank for "no group"; an empty text would read as missing.
    return numbers.isEmpty() ? QStringLiteral(" ") : numbers.join(QLatin1Char(','));
}

bitset textToGroupSet(const QString &text)
{
    bitset result;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return result;
    // Every item is read whole, the last one included: reading it from two characters made
    // "2,123" mean groups 2 and 12.
    const QStringList items = trimmed.split(QLatin1Char(','));
    for (const QString &item : items) {
        bool ok = false;
        // Blanks around an item are accepted, so "2, 12" is read as 2 and 12, but the empty item
        // in "1,,2" fails and throws.
        const qlonglong number = item.trimmed().toLongLong(&ok, 10);
        if (!ok)
            throw EConvertError(
                QStringLiteral("'%1' is not a valid integer value").arg(item).toStdString());
        // Tested in 64 bits before the cast to int: 4294967297 is skipped here, where a narrowed
        // value could have wrapped to group 1.
        if (number >= 0 && number < bitset::kCapacity)
            result.include(static_cast<bits>(number));
    }
    return result;
}

QString safeIntToText(qint64 value)
{
    return QString::number(value);
}

void CopyStreamFromClipboard(int format, QIODevice *stream)
{
    // The assertion is compiled out of release builds, so the test below it is still needed.
    Q_ASSERT(stream != nullptr);
    if (stream == nullptr)
        return;
    const QByteArray bytes = formatData(clipboardData(), format);
    if (bytes.isEmpty())
        return;
    stream->write(bytes);
    stream->seek(0);
}

void writeClipboardFormat(int format, QDataStream &writer)
{
    QString name;
    const QByteArray bytes = formatData(clipboardData(), format, &name);
    if (bytes.isEmpty())
        return;
    writer << qint32(format) << name << qint64(bytes.size());
    // Raw, so that a search of the stream finds the rich text byte for byte.
    writer.writeRawData(bytes.constData(), int(bytes.size()));
}

void saveClipboardToStream(QIODevice *stream)
{
    Q_ASSERT(stream != nullptr);
    const QMimeData *data = clipboardData();
    if (stream == nullptr || data == nullptr) {
        showMessageDialog(QStringLiteral("Opening clipboard"),
                          QStringLiteral("An error occurred in the clipboard"),
                          QStringLiteral("Please try again"),
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    QDataStream writer(stream);
    // Fixes how the values are encoded, so the stream does not depend on the Qt release the
    // program runs with.
    writer.setVersion(QDataStream::Qt_6_4);
    writer << kListBegin;
    // No count is written, because formats without data are skipped and fewer entries than this
    // may follow; the end marker closes the list.
    const qsizetype count = data->formats().size();
    for (qsizetype format = 0; format < count; ++format)
        writeClipboardFormat(int(format), writer);
    writer << kListEnd;
}
