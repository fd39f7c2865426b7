#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

/** The version block of a file could not be read. */
class EVerInfoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The file carries no version block at all. */
class ENoVerInfoError : public EVerInfoError
{
public:
    using EVerInfoError::EVerInfoError;
};

/** The version block lacks its fixed part (or the part is too short). */
class eNoFixeVerInfo : public EVerInfoError
{
public:
    using EVerInfoError::EVerInfoError;
};

/** The predefined key strings, in the order of their names in kVerInfoKeys. */
enum TVerInfoType {
    viCompanyName,
    viFileDescription,
    viFileVersion,
    viInternalName,
    viLegalCopyright,
    viLegalTrademarks,
    viOriginalFilename,
    viProductName,
    viProductVersion,
    viComments,
};

/** "CompanyName" ... "Comments", by TVerInfoType. */
extern const char *const kVerInfoKeys[10];

/** The ELF section that carries the version block (see cmake/VersionInfo.cmake). */
inline constexpr const char *kVerInfoSection = ".lineacor.verinfo";

/**
 * The version information of a library or program of ours: the block that
 * lineacor_version_info() (cmake/VersionInfo.cmake) puts into an ELF section
 * of its own. The constructor reads it and throws:
 * - ENoVerInfoError "No Version Info Available." when the file has no block
 *   (a missing file, a file that is not ELF, an ELF file without the section);
 * - EVerInfoError "Cannot obtain version info." when the block cannot be read
 *   or is malformed, "No language info." when it holds no language pair;
 * - eNoFixeVerInfo "No fixed file info" when its fixed part is under 52 bytes.
 */
class TVerInfoRes
{
public:
    explicit TVerInfoRes(const QString &fileName);

    /** The string of a predefined key; empty when the block does not hold it. */
    QString GetPreDefKeyString(TVerInfoType kind) const;
    /** The string of any key (matched without regard to case); empty when absent. */
    QString GetUserDefKeyString(const QString &key) const;

    /** "%d.%d.%d.%d" of the fixed part's file version. */
    QString FileVersion() const;
    /** "%d.%d.%d.%d" of the fixed part's product version. */
    QString ProductVersion() const;
    /** The target system named by the fixed part's OS value ("Unknown" for others, 0 included). */
    QString FileOS() const;
    /** The flags both valid and set: "Pre-release", "Private build", "Special build", "Debug". */
    const QStringList &FileFlags() const { return FFileFlags; }
    QString FileName() const { return FFileName; }

    /** The text FileOS gives for an OS value. */
    static QString fileOSText(std::uint32_t os);

private:
    std::uint32_t fixedWord(int index) const;
    static QString versionText(std::uint32_t high, std::uint32_t low);

    std::uint32_t Handle = 0;  // offset of the block in the file
    std::int32_t Size = 0;     // bytes of the block
    QByteArray RezBuffer;      // the block itself
    int TransTable = -1;       // offset of the first language pair in RezBuffer
    int FixedFileInfoBuf = -1; // offset of the fixed part in RezBuffer
    QStringList FFileFlags;
    QString FFileName;
    QHash<QString, QString> fStrings; // case-folded key -> value
};
