/*
 * Pins down how a printer choice is turned into settings and back: a TDeviceMode becomes a
 * hexadecimal text of fixed length, which is stored in the printers section beside the printer's
 * name, driver and port. The first three tests cover the text alone, in both directions and with
 * malformed input. The last two go through a TMemIniFile, where the name decides whether a printer
 * counts as remembered and a bad text is reported through the error string.
 */
#include "foundation/uIniFile.h"
#include "window/uPrinterMemory.h"

#include <gtest/gtest.h>

TEST(PrinterMemory, TheDeviceModeIsHexadecimalTextOfSixLittleEndianFields)
{
    // Each field takes four digits, low byte first, in the order version, colour, orientation,
    // page size, duplex, copies. In the second record 300 copies are 0x012C and so end the text as
    // 2C01, while page size 126 gives 7E00.
    EXPECT_EQ(deviceModeText(TDeviceMode{}), QStringLiteral("010002000000000000000100"));
    const TDeviceMode landscape{1, TDeviceMode::kMonochrome, 1, 126, 2, 300};
    EXPECT_EQ(deviceModeText(landscape), QStringLiteral("0100010001007E0002002C01"));
}

TEST(PrinterMemory, EveryRecordReadsBackAsItWasWritten)
{
    const TDeviceMode cases[] = {
        TDeviceMode{},
        {1, TDeviceMode::kMonochrome, 1, 0, 0, 1},
        {1, TDeviceMode::kColour, 0, 47, 1, 2},
        {1, TDeviceMode::kColour, 1, 1000, 3, 9999},
    };
    for (const TDeviceMode &mode : cases) {
        SCOPED_TRACE(deviceModeText(mode).toStdString());
        EXPECT_EQ(readDeviceModeText(deviceModeText(mode)), mode);
        // Lower-case digits must read the same as the upper-case ones that are written.
        EXPECT_EQ(readDeviceModeText(deviceModeText(mode).toLower()), mode);
    }
}

TEST(PrinterMemory, ATextThatIsNoRecordOfOursIsNotRead)
{
    // Apart from the texts of a wrong length, the cases keep to 24 characters, so their length
    // cannot be what rejects them. Page size E903 is 0x03E9, or 1001, one past the 1000 that the
    // test above reads back.
    const struct
    {
        const char *name;
        const char *text;
    } cases[] = {
        {"empty", ""},
        {"short", "0100020000000000000001"},
        {"long", "01000200000000000000010000"},
        {"not hexadecimal", "0100020000000000000001zz"},
        {"blank inside", "0100020000 0000000000100"},
        {"another version", "020002000000000000000100"},
        {"no colour field", "010000000000000000000100"},
        {"colour field 3", "010003000000000000000100"},
        {"orientation 2", "010002000200000000000100"},
        {"page size past the last", "010002000000E90300000100"},
        {"duplex 4", "010002000000000004000100"},
        {"no copies", "010002000000000000000000"},
        {"a device mode of another program", "4D6963726F736F667420585053"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readDeviceModeText(QString::fromLatin1(c.text)).has_value());
    }
}

TEST(PrinterMemory, APrinterIsRememberedInThePrintersSectionOnlyWithAName)
{
    TMemIniFile settings;
    // A refused write must leave no trace, not even an empty section.
    EXPECT_FALSE(writeRememberedPrinter(settings, TRememberedPrinter{}));
    EXPECT_FALSE(settings.SectionExists(kPrintersSection));

    const TRememberedPrinter office{QStringLiteral("Office laser"),
                                    QStringLiteral("Acme LaserJet 4"),
                                    QString(),
                                    {1, TDeviceMode::kColour, 1, 4, 1, 2}};
    EXPECT_TRUE(writeRememberedPrinter(settings, office));
    // The empty port still gets its key, so four keys are listed.
    EXPECT_EQ(settings.ReadSection(kPrintersSection),
              (QStringList{"Printer name", "Printer driver", "Printer port", "Device mode"}));
    EXPECT_EQ(settings.ReadString(kPrintersSection, QStringLiteral("Device mode"), QString()),
              deviceModeText(office.mode));

    // Filled beforehand to prove that a successful read clears the string.
    QString error = QStringLiteral("left from before");
    const auto read = readRememberedPrinter(settings, error);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(read->name, office.name);
    EXPECT_EQ(read->driver, office.driver);
    EXPECT_EQ(read->port, QString());
    EXPECT_EQ(read->mode, office.mode);
}

TEST(PrinterMemory, ReadingTellsNothingRememberedFromAnUnreadableRecord)
{
    struct Case
    {
        const char *name;
        QString printer;
        QString deviceMode; // null: no value
        bool read;
        bool error;
    };
    const Case cases[] = {
        {"nothing remembered", QString(), QString(), false, false},
        {"a device mode without a name", QString(), deviceModeText({}), false, false},
        {"a name without a device mode", QStringLiteral("Office"), QString(), false, true},
        {"an unreadable device mode", QStringLiteral("Office"), QStringLiteral("zz"), false, true},
        {"both", QStringLiteral("Office"), deviceModeText({}), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMemIniFile settings;
        // A null string leaves the key out altogether, which is not the same as writing an empty
        // value.
        if (!c.printer.isNull())
            settings.WriteString(kPrintersSection, QStringLiteral("Printer name"), c.printer);
        if (!c.deviceMode.isNull())
            settings.WriteString(kPrintersSection, QStringLiteral("Device mode"), c.deviceMode);
        QString error;
        EXPECT_EQ(readRememberedPrinter(settings, error).has_value(), c.read);
        EXPECT_EQ(!error.isEmpty(), c.error) << error.toStdString();
        if (c.error) {
            EXPECT_TRUE(error.contains(c.printer));
        }
    }
}
