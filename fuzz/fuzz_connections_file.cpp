// The connections file is shared by every workstation: plain or enciphered, whatever it holds
// must either give the named connections or a readable error.
#include "database/uDBConnections.h"
#include "foundation/uCipher.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Connections.cst"));
    // The first byte chooses: the rest as the file's bytes, or enciphered with the phrase the
    // reader deciphers with, so that the lines behind the cipher are explored too.
    QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    static const QString phrase = TDBConnections::cipherPhrase();
    if (data[0] & 1) {
        if (const std::optional<QByteArray> enciphered = cipher::encipher(bytes, phrase))
            bytes = *enciphered;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();

    TDBConnections connections;
    connections.cstFile = path;
    try {
        connections.LoadFromFile(false);
    } catch (const TConnectionsFileError &) {
    }
    return 0;
}
