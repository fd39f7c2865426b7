// Connection strings are typed by administrators and read from the connections file: any text
// must parse, and a password put in must come out again exactly and never stay when taken out.
#include "database/uConnectionString.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Two texts, split at the first zero byte: the connection string and a password.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    const QString password = zero < 0 ? QString() : QString::fromUtf8(bytes.mid(zero + 1));

    const TConnectionItems items = TConnectionItems::parse(text);
    for (const auto &item : items.items())
        (void)items.value(item.first);

    const TConnectionItems shown = TConnectionItems::parse(withoutPassword(text));
    for (const char *key : {"Password", "Pwd"}) {
        const std::optional<QString> value = shown.value(QLatin1String(key));
        if (value && *value != QStringLiteral("***"))
            __builtin_trap();
    }
    if (TConnectionItems::parse(withoutPasswordItems(text)).contains(QStringLiteral("Password")))
        __builtin_trap();
    if (TConnectionItems::parse(withPasswordItem(text, password)).value(QStringLiteral("Password"))
        != password)
        __builtin_trap();
    (void)connectionItemValue(password);
    return 0;
}
