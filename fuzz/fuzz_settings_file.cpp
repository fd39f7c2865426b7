// Settings files are written by people and by older versions in several encodings: any bytes
// must read as sections and keys, and every value must read as each kind a setting has.
#include "foundation/uIniFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TMemIniFile ini;
    ini.SetText(TMemIniFile::decodeText(bytes));
    for (const QString &section : ini.ReadSections()) {
        (void)ini.ReadSectionValues(section);
        for (const QString &key : ini.ReadSection(section)) {
            (void)ini.ReadString(section, key, QString());
            (void)ini.ReadInteger(section, key, -1);
            (void)ini.ReadBool(section, key, false);
            (void)ini.ReadFloat(section, key, 0.0);
        }
    }
    // What is read is written out again as the program saves it, and that text reads alike.
    const QString text = ini.Text();
    TMemIniFile again;
    again.SetText(text);
    if (again.ReadSections() != ini.ReadSections())
        __builtin_trap();
    return 0;
}
