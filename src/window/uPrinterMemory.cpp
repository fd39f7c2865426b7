/*
 * Keeps the last chosen printer in the settings and reads it back, with its device mode packed
 * into one hexadecimal text. Writing goes through deviceModeText and reading through
 * readDeviceModeText, which must agree on field order and width. The settings object is the
 * caller's, and a printer's name decides whether anything is remembered at all.
 */
#include "window/uPrinterMemory.h"

#include "foundation/uIniFile.h"

#include <QByteArray>

#include <array>

namespace {

const QString kPrinterName = QStringLiteral("Printer name");
const QString kPrinterDriver = QStringLiteral("Printer driver");
const QString kPrinterPort = QStringLiteral("Printer port");
const QString kDeviceMode = QStringLiteral("Device mode");

// Sets both the array size and the text length the reader accepts, so it must change together with
// fieldsOf.
constexpr int kFieldCount = 6;
// Highest stored values: orientations 0-1, QPageSize ids 0-126 (Last) with room to grow,
// duplex modes 0-3; copies are limited as the print dialog limits them.
constexpr int kLastPageSize = 1000;
constexpr int kLastDuplex = 3;
constexpr int kMostCopies = 9999;

// This order is the storage format, and the reader fills TDeviceMode by position in the same
// order. Swapping two fields would make records already saved load into the wrong ones.
std::array<int, kFieldCount> fieldsOf(const TDeviceMode &mode)
{
    return {mode.version, mode.colour, mode.orientation, mode.pageSize, mode.duplex, mode.copies};
}

} // namespace

const QString kPrintersSection = QStringLiteral("Printers");
const QString kPrinterRegistryKey = QStringLiteral("Lineacor\\\\Printer");

// Packs the low byte first, two bytes a field. The default mode gives "010002000000000000000100".
// Ranges are not checked here, so values must stay within those readDeviceModeText accepts to be
// read back.
QString deviceModeText(const TDeviceMode &mode)
{
    QByteArray record;
    for (const int field : fieldsOf(mode)) {
        const auto value = quint16(field);
        record.append(char(value & 0xff));
        record.append(char(value >> 8));
    }
    return QString::fromLatin1(record.toHex().toUpper());
}

std::optional<TDeviceMode> readDeviceModeText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Six fields of four digits make 24; a longer text is refused just like a shorter one.
    if (trimmed.size() != kFieldCount * 4)
        return std::nullopt;
    for (const QChar c : trimmed)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return std::nullopt;
    const QByteArray record = QByteArray::fromHex(trimmed.toLatin1());
    std::array<int, kFieldCount> fields{};
    // The low byte comes first, so the bytes 2C 01 give 44 + 256 = 300. The quint8 casts keep
    // bytes from 80 up from turning negative where char is signed.
    for (int i = 0; i < kFieldCount; ++i)
        fields[std::size_t(i)] = quint8(record.at(2 * i)) | (quint8(record.at(2 * i + 1)) << 8);
    const TDeviceMode mode{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    // Two unsigned bytes cannot give a negative number, so orientation, page size and duplex need
    // just an upper limit. Copies also need a lower one, as 0 can be stored.
    const bool valid =
        mode.version == TDeviceMode::kVersion
        && (mode.colour == TDeviceMode::kColour || mode.colour == TDeviceMode::kMonochrome)
        && mode.orientation <= 1 && mode.pageSize <= kLastPageSize && mode.duplex <= kLastDuplex
        && mode.copies >= 1 && mode.copies <= kMostCopies;
    if (!valid)
        return std::nullopt;
    return mode;
}

bool writeRememberedPrinter(TMemIniFile &settings, const TRememberedPrinter &printer)
{
    // Returns before the first write, so a printer remembered earlier stays as it was.
    if (printer.name.isEmpty())
        return false;
    settings.WriteString(kPrintersSection, kPrinterName, printer.name);
    settings.WriteString(kPrintersSection, kPrinterDriver, printer.driver);
    settings.WriteString(kPrintersSection, kPrinterPort, printer.port);
    settings.WriteString(kPrintersSection, kDeviceMode, deviceModeText(printer.mode));
    return true;
}

std::optional<TRememberedPrinter> readRememberedPrinter(const TMemIniFile &settings, QString &error)
{
    // Cleared first because callers tell "none remembered" from "unreadable" by this text.
    error.clear();
    TRememberedPrinter printer;
    printer.name = settings.ReadString(kPrintersSection, kPrinterName, QString());
    if (printer.name.isEmpty())
        return std::nullopt;
    printer.driver = settings.ReadString(kPrintersSection, kPrinterDriver, QString());
    printer.port = settings.ReadString(kPrintersSection, kPrinterPort, QString());
    // A missing device mode reads as an empty text, which fails the length check and is reported
    // as an error. A missing driver or port is accepted as empty.
    const QString text = settings.ReadString(kPrintersSection, kDeviceMode, QString());
    const std::optional<TDeviceMode> mode = readDeviceModeText(text);
    if (!mode) {
        error = QStringLiteral("The stored settings of the printer \"%1\" cannot be read.")
                    .arg(printer.name);
        return std::nullopt;
    }
    printer.mode = *mode;
    return printer;
}
