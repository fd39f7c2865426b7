#include "uVerInfo.h"

#include <QFile>
#include <QtEndian>

#include <elf.h>

#include <cstring>

const char *const kVerInfoKeys[10] = {"CompanyName",
                                      "FileDescription",
                                      "FileVersion",
                                      "InternalName",
                                      "LegalCopyright",
                                      "LegalTrademarks",
                                      "OriginalFilename",
                                      "ProductName",
                                      "ProductVersion",
                                      "Comments"};

namespace {

const char kNoVerInfo[] = "No Version Info Available.";
const char kCannotObtain[] = "Cannot obtain version info.";
const char kNoLanguage[] = "No language info.";
const char kNoFixed[] = "No fixed file info";

constexpr char kMagic[8] = {'L', 'N', 'C', 'V', 'I', 'N', 'F', 'O'};
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::uint32_t kMinFixedSize = 52;
// A version block is a few hundred bytes; anything near this is not one of ours.
constexpr quint64 kMaxBlockSize = 1 << 20;
constexpr quint64 kMaxSectionNames = 16 << 20;

enum FixedWord {
    fwSignature,
    fwStrucVersion,
    fwFileVersionMS,
    fwFileVersionLS,
    fwProductVersionMS,
    fwProductVersionLS,
    fwFileFlagsMask,
    fwFileFlags,
    fwFileOS,
};

// Reads the ELF headers in the file's own byte order and class, so a block can
// be read from a library built for another machine too.
class TElfFile
{
public:
    explicit TElfFile(QFile &file)
        : fFile(file)
    {}

    // The section's offset and bytes; false when the file is no ELF file or
    // carries no such section.
    bool findSection(const char *wanted, quint64 &offset, quint64 &size, bool &noBits)
    {
        unsigned char ident[EI_NIDENT];
        if (!readAt(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
            return false;
        if (ident[EI_CLASS] != ELFCLASS32 && ident[EI_CLASS] != ELFCLASS64)
            return false;
        if (ident[EI_DATA] != ELFDATA2LSB && ident[EI_DATA] != ELFDATA2MSB)
            return false;
        f64 = ident[EI_CLASS] == ELFCLASS64;
        fLittle = ident[EI_DATA] == ELFDATA2LSB;

        quint64 shoff;
        quint32 shentsize, shnum, shstrndx;
        if (f64) {
            Elf64_Ehdr header;
            if (!readAt(0, &header, sizeof header))
                return false;
            shoff = word(header.e_shoff);
            shentsize = word(header.e_shentsize);
            shnum = word(header.e_shnum);
            shstrndx = word(header.e_shstrndx);
        } else {
            Elf32_Ehdr header;
            if (!readAt(0, &header, sizeof header))
                return false;
            shoff = word(header.e_shoff);
            shentsize = word(header.e_shentsize);
            shnum = word(header.e_shnum);
            shstrndx = word(header.e_shstrndx);
        }
        if (shoff == 0)
            return false;
        if (shentsize < (f64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr)))
            return false;
        // Many sections: the real count and name-table index live in section 0.
        Section first;
        if (!section(shoff, shentsize, 0, first))
            return false;
        if (shnum == 0)
            shnum = quint32(first.size);
        if (shstrndx == SHN_XINDEX)
            shstrndx = first.link;
        if (shnum == 0 || shstrndx >= shnum || quint64(shnum) * shentsize > quint64(fFile.size()))
            return false;

        Section names;
        if (!section(shoff, shentsize, shstrndx, names) || names.size > kMaxSectionNames)
            return false;
        QByteArray nameTable(qsizetype(names.size), Qt::Uninitialized);
        if (!readAt(names.offset, nameTable.data(), names.size))
            return false;

        for (quint32 i = 0; i < shnum; ++i) {
            Section candidate;
            if (!section(shoff, shentsize, i, candidate))
                return false;
            if (candidate.name >= quint64(nameTable.size()))
                continue;
            const char *name = nameTable.constData() + candidate.name;
            const qsizetype room = nameTable.size() - qsizetype(candidate.name);
            if (qstrnlen(name, size_t(room)) == size_t(room))
                continue; // not terminated inside the table
            if (std::strcmp(name, wanted) == 0) {
                offset = candidate.offset;
                size = candidate.size;
                noBits = candidate.type == SHT_NOBITS;
                return true;
            }
        }
        return false;
    }

    bool readAt(quint64 offset, void *buffer, quint64 size)
    {
        if (offset > quint64(fFile.size()) || size > quint64(fFile.size()) - offset)
            return false;
        if (!fFile.seek(qint64(offset)))
            return false;
        return fFile.read(static_cast<char *>(buffer), qint64(size)) == qint64(size);
    }

private:
    struct Section
    {
        quint64 name = 0;
        quint32 type = 0;
        quint64 offset = 0;
        quint64 size = 0;
        quint32 link = 0;
    };

    bool section(quint64 shoff, quint32 shentsize, quint32 index, Section &out)
    {
        const quint64 at = shoff + quint64(index) * shentsize;
        if (f64) {
            Elf64_Shdr header;
            if (!readAt(at, &header, sizeof header))
                return false;
            out = {word(header.sh_name),
                   word(header.sh_type),
                   word(header.sh_offset),
                   word(header.sh_size),
                   word(header.sh_link)};
        } else {
            Elf32_Shdr header;
            if (!readAt(at, &header, sizeof header))
                return false;
            out = {word(header.sh_name),
                   word(header.sh_type),
                   word(header.sh_offset),
                   word(header.sh_size),
                   word(header.sh_link)};
        }
        return true;
    }

    template <typename T> T word(T value) const
    {
        return fLittle ? qFromLittleEndian(value) : qFromBigEndian(value);
    }

    QFile &fFile;
    bool f64 = true;
    bool fLittle = true;
};

// The block's own numbers are little-endian whatever the machine.
bool readU32(const QByteArray &bytes, qsizetype at, std::uint32_t &value)
{
    if (at < 0 || at > bytes.size() - 4)
        return false;
    value = qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
    return true;
}

} // namespace

TVerInfoRes::TVerInfoRes(const QString &fileName)
    : FFileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ENoVerInfoError(kNoVerInfo);
    TElfFile elf(file);
    quint64 offset = 0;
    quint64 size = 0;
    bool noBits = false;
    if (!elf.findSection(kVerInfoSection, offset, size, noBits) || size == 0)
        throw ENoVerInfoError(kNoVerInfo);
    if (noBits || size > kMaxBlockSize)
        throw EVerInfoError(kCannotObtain);
    Handle = std::uint32_t(offset);
    Size = std::int32_t(size);
    RezBuffer = QByteArray(qsizetype(size), Qt::Uninitialized);
    if (!elf.readAt(offset, RezBuffer.data(), size))
        throw EVerInfoError(kCannotObtain);

    // Walk the layout first; a block that does not hold together is unreadable
    // as a whole, whichever part is missing.
    if (RezBuffer.size() < qsizetype(sizeof kMagic)
        || std::memcmp(RezBuffer.constData(), kMagic, sizeof kMagic) != 0)
        throw EVerInfoError(kCannotObtain);
    qsizetype at = sizeof kMagic;
    std::uint32_t fixedSize = 0;
    if (!readU32(RezBuffer, at, fixedSize) || fixedSize > RezBuffer.size() - at - 4)
        throw EVerInfoError(kCannotObtain);
    at += 4;
    const qsizetype fixedAt = at;
    at += fixedSize;
    std::uint32_t pairs = 0;
    if (!readU32(RezBuffer, at, pairs) || pairs > std::uint32_t(RezBuffer.size() - at - 4) / 4)
        throw EVerInfoError(kCannotObtain);
    at += 4;
    const qsizetype pairsAt = at;
    at += qsizetype(pairs) * 4;
    std::uint32_t stringsSize = 0;
    if (!readU32(RezBuffer, at, stringsSize) || stringsSize > RezBuffer.size() - at - 4)
        throw EVerInfoError(kCannotObtain);
    at += 4;
    // key NUL value NUL ...: an even number of terminated texts.
    QList<QByteArray> texts;
    qsizetype start = at;
    const qsizetype end = at + stringsSize;
    for (qsizetype i = at; i < end; ++i) {
        if (RezBuffer.at(i) == '\0') {
            texts.append(RezBuffer.mid(start, i - start));
            start = i + 1;
        }
    }
    if (start != end || texts.size() % 2 != 0)
        throw EVerInfoError(kCannotObtain);

    if (pairs == 0)
        throw EVerInfoError(kNoLanguage);
    TransTable = int(pairsAt);
    if (fixedSize < kMinFixedSize)
        throw eNoFixeVerInfo(kNoFixed);
    FixedFileInfoBuf = int(fixedAt);
    if (fixedWord(fwSignature) != kFixedSignature)
        throw eNoFixeVerInfo(kNoFixed);

    for (qsizetype i = 0; i < texts.size(); i += 2)
        fStrings.insert(QString::fromUtf8(texts.at(i)).toCaseFolded(),
                        QString::fromUtf8(texts.at(i + 1)));

    struct Flag
    {
        std::uint32_t bit;
        const char *name;
    };
    static const Flag kFlags[] = {
        {0x2, "Pre-release"}, {0x8, "Private build"}, {0x20, "Special build"}, {0x1, "Debug"}};
    const std::uint32_t flags = fixedWord(fwFileFlags) & fixedWord(fwFileFlagsMask);
    for (const Flag &flag : kFlags) {
        if (flags & flag.bit)
            FFileFlags.append(QString::fromLatin1(flag.name));
    }
}

std::uint32_t TVerInfoRes::fixedWord(int index) const
{
    std::uint32_t value = 0;
    readU32(RezBuffer, FixedFileInfoBuf + 4 * index, value);
    return value;
}

QString TVerInfoRes::GetPreDefKeyString(TVerInfoType kind) const
{
    return GetUserDefKeyString(QString::fromLatin1(kVerInfoKeys[kind]));
}

QString TVerInfoRes::GetUserDefKeyString(const QString &key) const
{
    return fStrings.value(key.toCaseFolded());
}

QString TVerInfoRes::versionText(std::uint32_t high, std::uint32_t low)
{
    return QString::asprintf(
        "%d.%d.%d.%d", int(high >> 16), int(high & 0xFFFF), int(low >> 16), int(low & 0xFFFF));
}

QString TVerInfoRes::FileVersion() const
{
    return versionText(fixedWord(fwFileVersionMS), fixedWord(fwFileVersionLS));
}

QString TVerInfoRes::ProductVersion() const
{
    return versionText(fixedWord(fwProductVersionMS), fixedWord(fwProductVersionLS));
}

QString TVerInfoRes::FileOS() const
{
    return fileOSText(fixedWord(fwFileOS));
}

QString TVerInfoRes::fileOSText(std::uint32_t os)
{
    struct Entry
    {
        std::uint32_t os;
        const char *text;
    };
    static const Entry kTable[] = {
        {0x1, "Designed for 16-bit Windows"},
        {0x2, "Designed for 16-bit PM"},
        {0x3, "Designed for 32-bit PM"},
        {0x4, "Designed for 32-bit Windows"},
        {0x10000, "Designed for MS-DOS"},
        {0x10001, "Designed for 16-bit Windows, running on MS-DOS"},
        {0x10004, "Designed for Win32 API, running on MS-DOS"},
        {0x20000, "Designed for 16-bit OS/2"},
        {0x20002, "Designed for 16-bit PM, running on 16-bit OS/2"},
        {0x30000, "Designed for 32-bit OS/2"},
        {0x30003, "Designed for 32-bit PM, running on 32-bit OS/2"},
        {0x40000, "Designed for Windows NT"},
        {0x40004, "Designed for Win32 API, running on Windows/NT"},
    };
    for (const Entry &entry : kTable) {
        if (entry.os == os)
            return QString::fromLatin1(entry.text);
    }
    return QStringLiteral("Unknown");
}
