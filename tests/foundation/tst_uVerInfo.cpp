/*
 * Checks what TVerInfoRes reads from a file's version block, which error it raises when there is
 * none or a damaged one, and how it words an OS value. Two tests read built files and compare the
 * values with known ones. For failures, failureOf turns the exception of the constructor into two
 * strings, so a plain file and a damaged block are compared in the same way. Damaged blocks are
 * patched in memory and written to a temporary folder, which leaves the fixture as it was built.
 * The OS texts come from a static function and need no file.
 */
#include "foundation/uVerInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

namespace {

const QString kStirpex = QStringLiteral(LINEACOR_STIRPEX_FILE);
const QString kFixture = QStringLiteral(LINEACOR_VERINFO_FIXTURE);

// The exception TVerInfoRes throws for a file, as its class name and text.
struct Failure
{
    std::string type;
    std::string text;
};

// Constructing the object is the whole trial: the constructor either throws or the result is
// "none" with an empty text.
Failure failureOf(const QString &fileName)
{
    try {
        TVerInfoRes info(fileName);
    } catch (const EVerInfoError &e) {
        // The handler catches by base reference, so derived errors arrive here too; typeid then
        // compares the exact dynamic class. A class derived further from one of these two would be
        // reported as "EVerInfoError".
        if (typeid(e) == typeid(ENoVerInfoError))
            return {"ENoVerInfoError", e.what()};
        if (typeid(e) == typeid(eNoFixeVerInfo))
            return {"eNoFixeVerInfo", e.what()};
        return {"EVerInfoError", e.what()};
    }
    return {"none", ""};
}

QString fourParts(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts.join(QLatin1Char('.'));
}

TEST(VerInfoRes, readsTheBlockOurBuildGivesTheMainLibrary)
{
    const TVerInfoRes info(kStirpex);
    // The string key keeps the version as the build wrote it, while FileVersion() gives four
    // numbers, hence the padding in the next check.
    EXPECT_EQ(info.GetPreDefKeyString(viFileVersion), QStringLiteral(LINEACOR_VERSION));
    EXPECT_EQ(info.FileVersion(), fourParts(QStringLiteral(LINEACOR_VERSION)));
    EXPECT_EQ(info.ProductVersion(), info.FileVersion());
    EXPECT_EQ(info.GetPreDefKeyString(viOriginalFilename), QStringLiteral("libStirpex.so"));
    EXPECT_EQ(info.GetPreDefKeyString(viInternalName), QStringLiteral("Stirpex"));
    EXPECT_TRUE(info.FileFlags().isEmpty());
    EXPECT_EQ(info.FileOS(), QStringLiteral("Unknown")); // OS value 0
}

TEST(VerInfoRes, readsChosenVersionFlagsOsAndKeys)
{
    const TVerInfoRes info(kFixture);
    EXPECT_EQ(info.FileVersion(), QStringLiteral("2.3.4.5"));
    EXPECT_EQ(info.ProductVersion(), QStringLiteral("7.0.1.0"));
    // Special build is set but outside the valid mask, so it is not listed.
    EXPECT_EQ(info.FileFlags(),
              (QStringList{QStringLiteral("Pre-release"), QStringLiteral("Debug")}));
    EXPECT_EQ(info.FileOS(), QStringLiteral("Designed for Win32 API, running on Windows/NT"));
    EXPECT_EQ(info.GetPreDefKeyString(viCompanyName), QStringLiteral("Synthetic; Testing"));
    EXPECT_EQ(info.GetPreDefKeyString(viLegalCopyright), QStringLiteral("\u00a9 Nobody"));
    EXPECT_EQ(info.GetPreDefKeyString(viProductVersion), QStringLiteral("7.0.1"));
    EXPECT_EQ(info.GetUserDefKeyString(QStringLiteral("productname")), QStringLiteral("Fixture"));
    // Keys the block leaves out, and keys nobody defines, read as empty.
    EXPECT_EQ(info.GetPreDefKeyString(viComments), QString());
    EXPECT_EQ(info.GetPreDefKeyString(viFileDescription), QString());
    EXPECT_EQ(info.GetUserDefKeyString(QStringLiteral("SpecialBuild")), QString());
}

TEST(VerInfoRes, filesWithoutABlockRaiseNoVersionInfo)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a program\n");
    file.close();
    const QString empty = dir.filePath(QStringLiteral("empty"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, leaving zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);

    for (const QString &name : {plain,
                                empty,
                                dir.filePath(QStringLiteral("missing.so")),
                                QCoreApplication::applicationFilePath()}) { // ELF, no block
        const Failure failure = failureOf(name);
        EXPECT_EQ(failure.type, "ENoVerInfoError") << name.toStdString();
        EXPECT_EQ(failure.text, "No Version Info Available.") << name.toStdString();
    }
}

// A damaged copy of the fixture: 32-bit words written at offsets of its block
// (layout in cmake/VersionInfo.cmake: length at 8, fixed part at 12, language
// count at 64, first pair at 68, strings length at 72 when the fixed part has 52 bytes).
struct DamageCase
{
    const char *name;
    // Each pair is an offset from the start of the block and the word to write there; several
    // pairs let one case move the parts that follow a changed length.
    std::vector<std::pair<int, quint32>> patches;
    const char *type;
    const char *text;
};

// GoogleTest calls this to show a parameter in its messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

// The offsets shift with the fixed part's length. With 52 bytes it ends at 12 + 52 = 64, where the
// language count stands. With 44 bytes it ends at 56, so the count is written there, the pair is
// at 60 and the strings length at 64. With a count of 0 there is no pair, and the strings length
// moves from 72 to 68.
const DamageCase kDamageCases[] = {
    {"wrongMagic", {{0, 0x58585858}}, "EVerInfoError", "Cannot obtain version info."},
    {"fixedPartBeyondBlock", {{8, 0x00FFFFFF}}, "EVerInfoError", "Cannot obtain version info."},
    {"stringsBeyondBlock", {{72, 0x00FFFFFF}}, "EVerInfoError", "Cannot obtain version info."},
    // No pair, then an empty string table where the pair stood.
    {"noLanguagePair", {{64, 0}, {68, 0}}, "EVerInfoError", "No language info."},
    // 44 bytes of fixed part, then one pair and an empty string table.
    {"fixedPartTooShort", {{8, 44}, {56, 1}, {64, 0}}, "eNoFixeVerInfo", "No fixed file info"},
    {"fixedPartWithoutSignature", {{12, 0}}, "eNoFixeVerInfo", "No fixed file info"},
};

class DamagedBlock : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(DamagedBlock, raisesItsErrorClassAndText)
{
    QFile source(kFixture);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    const qsizetype block = bytes.indexOf("LNCVINFO");
    ASSERT_GE(block, 0);
    // The marker has to occur once; with a second match the patches might land in bytes that are
    // not the block.
    ASSERT_EQ(bytes.indexOf("LNCVINFO", block + 1), -1);
    // Words are stored low byte first whatever the host's byte order, and the patches change bytes
    // in place, so the file keeps its length.
    for (const auto &[offset, value] : GetParam().patches)
        qToLittleEndian(value, bytes.data() + block + offset);

    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("damaged.so"));
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const Failure failure = failureOf(copy);
    EXPECT_EQ(failure.type, GetParam().type);
    EXPECT_EQ(failure.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Blocks,
                         DamagedBlock,
                         ::testing::ValuesIn(kDamageCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct OsCase
{
    const char *name;
    // In the combined values the upper 16 bits name the system and the lower 16 bits what runs on
    // it: 0x10004 is 0x10000 for MS-DOS plus 0x4.
    quint32 os;
    const char *text;
};

void PrintTo(const OsCase &c, std::ostream *os)
{
    *os << c.name;
}

// A combination has its own text, not two joined ones: 0x4 alone reads "32-bit Windows", but
// 0x10004 reads "Win32 API". A pair without an entry is "Unknown" even when both halves are known,
// as 0x40001 shows.
const OsCase kOsCases[] = {
    {"windows16", 0x1, "Designed for 16-bit Windows"},
    {"pm16", 0x2, "Designed for 16-bit PM"},
    {"pm32", 0x3, "Designed for 32-bit PM"},
    {"windows32", 0x4, "Designed for 32-bit Windows"},
    {"dos", 0x10000, "Designed for MS-DOS"},
    {"windows16OnDos", 0x10001, "Designed for 16-bit Windows, running on MS-DOS"},
    {"win32OnDos", 0x10004, "Designed for Win32 API, running on MS-DOS"},
    {"os2_16", 0x20000, "Designed for 16-bit OS/2"},
    {"pm16OnOs2", 0x20002, "Designed for 16-bit PM, running on 16-bit OS/2"},
    {"os2_32", 0x30000, "Designed for 32-bit OS/2"},
    {"pm32OnOs2", 0x30003, "Designed for 32-bit PM, running on 32-bit OS/2"},
    {"nt", 0x40000, "Designed for Windows NT"},
    {"win32OnNt", 0x40004, "Designed for Win32 API, running on Windows/NT"},
    {"zero", 0x0, "Unknown"},
    {"ntWithWindows16", 0x40001, "Unknown"},
};

class FileOS : public ::testing::TestWithParam<OsCase>
{
};

TEST_P(FileOS, namesTheTargetSystem)
{
    EXPECT_EQ(TVerInfoRes::fileOSText(GetParam().os), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, FileOS, ::testing::ValuesIn(kOsCases), [](const auto &info) {
    return std::string(info.param.name);
});

} // namespace
