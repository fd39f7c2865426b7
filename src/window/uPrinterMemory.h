#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPrinter;
class TMemIniFile;

// The printer chosen last is kept in section "Printers" of the user settings file: its name,
// its driver (make and model), its port (none here) and its device mode, a record of ours
// stored as hexadecimal text.

/** The printer settings kept with a remembered printer. */
struct TDeviceMode
{
    static constexpr int kVersion = 1;
    static constexpr int kColour = 2;
    static constexpr int kMonochrome = 1;

    int version = kVersion;
    int colour = kColour; // kColour or kMonochrome
    int orientation = 0;  // QPageLayout::Orientation: 0 portrait, 1 landscape
    int pageSize = 0;     // QPageSize::PageSizeId
    int duplex = 0;       // QPrinter::DuplexMode
    int copies = 1;

    bool operator==(const TDeviceMode &) const = default;
};

/** The record as hexadecimal text: each field a 16-bit little-endian number, in field order. */
QString deviceModeText(const TDeviceMode &mode);
/**
 * The record of a text deviceModeText wrote; nothing when the text is not such a record (not
 * hexadecimal, too short, another version, a field out of its range).
 */
std::optional<TDeviceMode> readDeviceModeText(const QString &text);

/** A remembered printer. */
struct TRememberedPrinter
{
    QString name;
    QString driver;
    QString port;
    TDeviceMode mode;
};

/**
 * The section of the user settings file, and the registry's printer key: a section of the file
 * that stands for the registry (TPedigreeForm::installPathFileName).
 */
extern const QString kPrintersSection;
extern const QString kPrinterRegistryKey;

/**
 * Writes the printer to section "Printers" (in memory; the caller saves the file). Nothing is
 * written, and false answered, for a printer without a name.
 */
bool writeRememberedPrinter(TMemIniFile &settings, const TRememberedPrinter &printer);
/**
 * The printer remembered in section "Printers". Nothing, with `error` empty, when no printer
 * is remembered (no name); nothing, with the reason in `error`, when its device mode cannot
 * be read.
 */
std::optional<TRememberedPrinter> readRememberedPrinter(const TMemIniFile &settings,
                                                        QString &error);

/**
 * The printers of the system: their names, each one's make and model, and the name of the
 * printer a QPrinter prints on (empty for none). The process's own unless a test puts one in
 * place (`TScopedInstance<TPrinterCatalogue>`).
 */
struct TPrinterCatalogue
{
    std::function<QStringList()> printerNames;
    std::function<QString(const QString &name)> makeAndModel;
    std::function<QString(const QPrinter &printer)> nameOf;
};
