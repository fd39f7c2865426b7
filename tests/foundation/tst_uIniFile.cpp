/*
 * Tests the ini file class: its typed values, name matching, encodings, file rights and refusals.
 * Most tests follow one path: values are set in memory, UpdateFile writes them out, and a second
 * object or a raw read of the bytes checks what reached the disk. Others load text with SetText
 * and need no file. Named files lie in a temporary folder made for each test, except the one that
 * checks the per-user folder. The locale is global to the process, so a guard object sets it and
 * puts it back.
 */
#include "foundation/uAnsi.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A file that can't be opened gives the same empty result as an empty one, so callers compare with
// the bytes they expect.
QByteArray readBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Owner, group and other bits (the "user" bits of Qt repeat the owner's).
QFileDevice::Permissions modeOf(const QString &fileName)
{
    // Qt can report an owner's read and write rights as 0x6600; the mask drops the 0x0600 part, so
    // the result compares equal to ReadOwner | WriteOwner, 0x6000.
    return QFileInfo(fileName).permissions() & QFileDevice::Permissions(0x7077);
}

bool writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sets the user's locale for one test and puts the former one back.
class TLocaleGuard
{
public:
    // A default-constructed QLocale is a copy of the current default, so it must be taken before
    // the body changes that default.
    explicit TLocaleGuard(const QLocale &locale)
        : fFormer(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~TLocaleGuard() { QLocale::setDefault(fFormer); }
    // A copy would put the former locale back a second time, perhaps in the middle of another
    // test.
    TLocaleGuard(const TLocaleGuard &) = delete;
    TLocaleGuard &operator=(const TLocaleGuard &) = delete;

private:
    QLocale fFormer;
};

class IniFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fDir.isValid()); }
    QString path(const char *name) const { return fDir.filePath(QString::fromLatin1(name)); }

    // The folder and its contents are deleted along with the fixture, after each test.
    QTemporaryDir fDir;
};

TEST_F(IniFile, everyKindOfValueSurvivesTheFile)
{
    // Both rounds use the same file name, so the German round starts from the file of the first
    // and replaces its values.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        TLocaleGuard guard(locale);
        const QString name = path("kinds.ini");
        {
            TMemIniFile ini(name);
            ini.WriteString("Text", "Plain", "Hello");
            ini.WriteString("Text", "Blanks", "  two sides  ");
            ini.WriteString(
                "Text", "Accents", QStringLiteral("Gr\u00e4fin \u0141\u00f3d\u017a \u20ac"));
            ini.WriteString("Text", "Empty", "");
            ini.WriteString("Text", "Equals", "a=b");
            ini.WriteInteger("Numbers", "Negative", -42);
            ini.WriteInteger("Numbers", "Big", 2147483647);
            ini.WriteBool("Flags", "On", true);
            ini.WriteBool("Flags", "Off", false);
            // 1234567.125 has an exact binary form and 0.1 has none, so the pair checks both the
            // digits before the mark and the precision after it.
            ini.WriteFloat("Numbers", "Fraction", 1234567.125);
            ini.WriteFloat("Numbers", "Small", 0.1);
            ASSERT_TRUE(ini.UpdateFile()) << ini.errorString().toStdString();
        }
        // A new object, so the values below come from the file and not from the memory of the
        // writer.
        const TMemIniFile ini(name);
        EXPECT_EQ(ini.ReadString("Text", "Plain", "x"), "Hello");
        EXPECT_EQ(ini.ReadString("Text", "Blanks", "x"), "  two sides  ");
        EXPECT_EQ(ini.ReadString("Text", "Accents", "x"),
                  QStringLiteral("Gr\u00e4fin \u0141\u00f3d\u017a \u20ac"));
        // A key stored with an empty value is present, so the default "x" is not used.
        EXPECT_EQ(ini.ReadString("Text", "Empty", "x"), "");
        EXPECT_TRUE(ini.ValueExists("Text", "Empty"));
        EXPECT_EQ(ini.ReadString("Text", "Equals", "x"), "a=b");
        EXPECT_EQ(ini.ReadInteger("Numbers", "Negative", 0), -42);
        EXPECT_EQ(ini.ReadInteger("Numbers", "Big", 0), 2147483647);
        EXPECT_TRUE(ini.ReadBool("Flags", "On", false));
        EXPECT_FALSE(ini.ReadBool("Flags", "Off", true));
        EXPECT_EQ(ini.ReadFloat("Numbers", "Fraction", 0), 1234567.125);
        EXPECT_EQ(ini.ReadFloat("Numbers", "Small", 0), 0.1);
    }
}

TEST_F(IniFile, fractionsAreWrittenInTheUsersLocaleAndReadWithEitherMark)
{
    TLocaleGuard guard(QLocale(QLocale::German, QLocale::Germany));
    TMemIniFile ini;
    ini.WriteFloat("S", "Value", 1234.5);
    EXPECT_EQ(ini.ReadString("S", "Value", ""), "1234,5"); // no thousands mark
    ini.WriteString("S", "Dot", "2.75");
    EXPECT_EQ(ini.ReadFloat("S", "Dot", 0), 2.75);
    // In the German locale a dot parts thousands, yet here it is read as the decimal mark.
    ini.WriteString("S", "Grouped", "1.000");
    EXPECT_EQ(ini.ReadFloat("S", "Grouped", 0), 1.0); // never a thousand
}

TEST_F(IniFile, missingOrUnreadableValuesGiveTheDefault)
{
    TMemIniFile ini;
    ini.SetText("[S]\r\nWord=abc\r\nHalf=1.5\r\nBlank=\r\nHex=$1F\r\n");
    EXPECT_EQ(ini.ReadString("S", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nowhere", "Word", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("S", "Word", 7), 7);
    // 1.5 is not cut to 1: a text that is no whole number gives the default.
    EXPECT_EQ(ini.ReadInteger("S", "Half", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "Blank", 7), 7);
    // The dollar sign marks a hexadecimal number: 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("S", "Hex", 7), 31);
    // Asked with both defaults, since a single call could not tell a default from a value that was
    // read.
    EXPECT_TRUE(ini.ReadBool("S", "Word", true));
    EXPECT_FALSE(ini.ReadBool("S", "Word", false));
    EXPECT_EQ(ini.ReadFloat("S", "Word", 2.5), 2.5);
    EXPECT_EQ(ini.ReadFloat("S", "Missing", 2.5), 2.5);
}

TEST_F(IniFile, namesMatchWithoutCaseAndKeepFileOrder)
{
    TMemIniFile ini;
    // [Zeta] and [ZETA] are one section, so C joins B and A, while the second b repeats B and is
    // ignored.
    ini.SetText("; "
                "comment\r\n[Zeta]\r\nB=1\r\nA=2\r\n\r\n[alpha]\r\nKey=x\r\n[ZETA]\r\nC=3\r\nb="
                "ignored\r\n");
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Zeta", "alpha"}));
    EXPECT_EQ(ini.ReadSection("zeta"), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(ini.ReadString("ZETA", "b", ""), "1"); // the first of two counts
    EXPECT_EQ(ini.ReadSectionValues("Alpha"), QStringList{"Key=x"});

    ini.WriteString("ALPHA", "KEY", "y"); // replaces in place, keeps the stored spelling
    ini.WriteString("alpha", "New", "z");
    EXPECT_EQ(ini.ReadSectionValues("alpha"), (QStringList{"Key=y", "New=z"}));

    ini.DeleteKey("zeta", "a");
    EXPECT_EQ(ini.ReadSection("Zeta"), (QStringList{"B", "C"}));
    ini.EraseSection("ZETA");
    EXPECT_FALSE(ini.SectionExists("Zeta"));
    EXPECT_TRUE(ini.SectionExists("ALPHA"));
}

TEST_F(IniFile, writesUtf16LittleEndianWithMarkAndCrlf)
{
    const QString name = path("bytes.ini");
    TMemIniFile ini(name);
    ini.WriteString("S", "K", QStringLiteral("\u00e9"));
    ini.WriteInteger("T", "N", 5);
    ASSERT_TRUE(ini.UpdateFile());
    // Each section is followed by an empty line, the last one too.
    const QByteArray expected =
        TMemIniFile::encodeUtf16(QStringLiteral("[S]\r\nK=\u00e9\r\n\r\n[T]\r\nN=5\r\n\r\n"));
    const QByteArray bytes = readBytes(name);
    EXPECT_EQ(bytes, expected);
    ASSERT_GE(bytes.size(), 4);
    // The mark FF FE is followed by "[" with its low byte first. The length is given because the
    // text holds a zero byte, at which a plain C string would end.
    EXPECT_EQ(bytes.left(4), QByteArray("\xFF\xFE[\0", 4));
    EXPECT_TRUE(bytes.contains(QByteArray("\r\0\n\0", 4)));
}

struct EncodingCase
{
    const char *name;
    QByteArray bytes;
};

void PrintTo(const EncodingCase &c, std::ostream *os)
{
    *os << c.name;
}

// Must stand above kEncodingCases, which uses it: objects of one source file are built in the
// order of their definitions. The letters are chosen to lie in Windows-1252 as well, so that each
// encoding can hold the same text.
const QString kAccented = QStringLiteral("Fran\u00e7ois \u2013 \u00c5se");

// The plain UTF-8 and Windows-1252 cases carry no mark, so their bytes alone must tell them apart.
// In Windows-1252 the c with cedilla is the single byte E7, which before an "o" is not valid
// UTF-8.
const EncodingCase kEncodingCases[] = {
    {"utf16le", TMemIniFile::encodeUtf16(QStringLiteral("[S]\r\nName=") + kAccented + "\r\n")},
    {"utf16be",
     [] {
         QByteArray bytes("\xFE\xFF", 2);
         for (const QChar c : QStringLiteral("[S]\nName=") + kAccented + "\n") {
             // High byte first: the dash U+2013 becomes 20 13.
             bytes.append(static_cast<char>(c.unicode() >> 8));
             bytes.append(static_cast<char>(c.unicode() & 0xFF));
         }
         return bytes;
     }()},
    {"utf8", (QStringLiteral("[S]\nName=") + kAccented + "\n").toUtf8()},
    {"utf8WithMark", "\xEF\xBB\xBF" + (QStringLiteral("[S]\r\nName=") + kAccented).toUtf8()},
    {"windows1252", toWindows1252(QStringLiteral("[S]\r\nName=") + kAccented + "\r\n")},
};

class IniEncoding : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(IniEncoding, readsTheSameText)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("in.ini");
    ASSERT_TRUE(writeBytes(name, GetParam().bytes));
    const TMemIniFile ini(name);
    // The lower-case names also match the stored S and Name.
    EXPECT_EQ(ini.ReadString("s", "name", ""), kAccented);
}

INSTANTIATE_TEST_SUITE_P(Files,
                         IniEncoding,
                         ::testing::ValuesIn(kEncodingCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IniFile, reloadDropsChangesAndAMissingFileIsEmpty)
{
    const QString name = path("reload.ini");
    TMemIniFile ini(name);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ini.WriteString("S", "K", "kept");
    ASSERT_TRUE(ini.UpdateFile());
    ini.WriteString("S", "K", "changed");
    ini.WriteString("S", "Other", "x");
    // Reload goes back to the state of the last UpdateFile: the changed value is undone and the
    // added key is gone.
    EXPECT_TRUE(ini.Reload());
    EXPECT_EQ(ini.ReadString("S", "K", ""), "kept");
    EXPECT_FALSE(ini.ValueExists("S", "Other"));
}

TEST_F(IniFile, filesOfThePerUserFolderArePrivate)
{
    ASSERT_TRUE(folders::makeFolder(folders::perUserDataFolder(), true));
    const QString name = folders::perUserDataFolder() + "private.ini";
    ASSERT_TRUE(writeBytes(name, "[S]\nK=1\n"));
    // The file starts out readable by group and others, so the check for owner rights below shows
    // that UpdateFile took those away.
    ASSERT_TRUE(QFile::setPermissions(
        name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    TMemIniFile ini(name);
    ini.WriteString("S", "K", "2");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(modeOf(name), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(TMemIniFile(name).ReadString("S", "K", ""), "2");
    // This file lies outside fDir and would outlast the test.
    QFile::remove(name);
}

TEST_F(IniFile, theGlobalFileKeepsItsRights)
{
    const QFileDevice::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                            | QFile::WriteGroup | QFile::ReadOther;
    const QString name = path("global.ini");
    ASSERT_TRUE(writeBytes(name, "[S]\nK=1\n"));
    // The rights, 664 in octal, are set explicitly because the umask may withhold some of them
    // from a new file.
    ASSERT_TRUE(QFile::setPermissions(name, shared));
    TMemIniFile ini(name);
    ini.WriteString("S", "K", "2");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(modeOf(name), shared);
}

TEST_F(IniFile, aFailedWriteSaysWhyAndLeavesNoFile)
{
    ASSERT_TRUE(writeBytes(path("plain"), "not a folder"));
    // "plain" is a file, so nothing can be created beneath it, and the write has to fail even for
    // root.
    TMemIniFile ini(path("plain/settings.ini"));
    ini.WriteString("S", "K", "v");
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.errorString().contains("settings.ini"));
    EXPECT_EQ(readBytes(path("plain")), "not a folder");

    // An object without a file name works in memory but has nowhere to write to.
    TMemIniFile unnamed;
    unnamed.WriteString("S", "K", "v");
    EXPECT_FALSE(unnamed.UpdateFile());
    EXPECT_FALSE(unnamed.errorString().isEmpty());
}

TEST_F(IniFile, aFailedWriteLeavesTheOldFileWhole)
{
    // Root is not bound by folder rights, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = path("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = folder + "/settings.ini";
    const QByteArray old = TMemIniFile::encodeUtf16("[S]\r\nK=old\r\n");
    ASSERT_TRUE(writeBytes(name, old));
    // The folder can be entered and listed, but no file can be created or replaced in it. The
    // rights of settings.ini itself are not changed.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    TMemIniFile ini(name);
    ini.WriteString("S", "K", "new");
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_FALSE(ini.errorString().isEmpty());
    // Write permission has to come back, or the temporary folder could not be deleted. The checks
    // above are EXPECTs, so a failed one still reaches this line.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readBytes(name), old);
}

// Each of these would read back as another key, a section, a comment or a cut entry.
struct RefusedName
{
    const char *name;
    QString section;
    QString key;
};

// Blanks before a bracket don't hide it, and a carriage return counts as a line break as much as a
// line feed does.
const RefusedName kRefusedNames[] = {
    {"equalsInTheKey", "S", "a=b"},
    {"bracketStartsTheKey", "S", "[T]"},
    {"bracketAfterBlanks", "S", "  [T"},
    {"semicolonStartsTheKey", "S", ";note"},
    {"lineFeedInTheKey", "S", "two\nlines"},
    {"carriageReturnInTheKey", "S", "two\rlines"},
    {"lineBreakInTheSection", "two\r\nlines", "K"},
};

void PrintTo(const RefusedName &c, std::ostream *os)
{
    *os << c.name;
}

using IniRefusedName = ::testing::TestWithParam<RefusedName>;

TEST_P(IniRefusedName, isNotStoredAndSaysWhy)
{
    TMemIniFile ini;
    ini.SetText("[S]\r\nK=kept\r\n");
    // Kept to show that a refused write changes nothing, not even by adding an empty section.
    const QString before = ini.Text();
    EXPECT_FALSE(ini.WriteString(GetParam().section, GetParam().key, "v"));
    EXPECT_FALSE(ini.WriteInteger(GetParam().section, GetParam().key, 1));
    EXPECT_FALSE(ini.WriteBool(GetParam().section, GetParam().key, true));
    EXPECT_FALSE(ini.WriteFloat(GetParam().section, GetParam().key, 1.5));
    EXPECT_EQ(ini.Text(), before);
    // The message has to quote the part that was refused: the section in the last case, the key in
    // the others.
    const QString named = GetParam().section == "S" ? GetParam().key : GetParam().section;
    EXPECT_TRUE(ini.errorString().contains(named)) << ini.errorString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names,
                         IniRefusedName,
                         ::testing::ValuesIn(kRefusedNames),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IniFile, keysWithMarksInsideAreStored)
{
    TMemIniFile ini;
    // Brackets and semicolons matter at the start of a key, not inside it, and "$%" in a key is
    // left as it is.
    for (const char *key : {"a[b]", "x;y", "Set $% one"})
        EXPECT_TRUE(ini.WriteString("S", key, "v")) << key;
    EXPECT_EQ(ini.ReadSection("S"), (QStringList{"a[b]", "x;y", "Set $% one"}));
}

TEST_F(IniFile, lineBreaksInAValueAreWrittenAsTheMarkAndReadBack)
{
    const QString name = path("breaks.ini");
    {
        TMemIniFile ini(name);
        ini.WriteString("S", "Lines", "first\r\nsecond\r\n\r\nfourth\r\n");
        // A lone line feed and a lone carriage return each become one mark, as a CR LF pair does.
        // The mark doesn't record which it was, so the kind of break is lost in the file.
        ini.WriteString("S", "Mixed", "a\nb\rc");
        ini.WriteString("S", "After", "intact");
        // Brackets are allowed in a section name, unlike at the start of a key, and come back
        // unchanged.
        ini.WriteString("[Not a section]", "Key", "x");
        EXPECT_EQ(ini.ReadString("S", "Lines", ""), "first\r\nsecond\r\n\r\nfourth\r\n");
        ASSERT_TRUE(ini.UpdateFile());
    }
    const QString text = TMemIniFile::decodeText(readBytes(name));
    // Two breaks in a row give two marks, and the break at the end keeps its own, so four breaks
    // give four marks on one line.
    EXPECT_TRUE(text.contains("\r\nLines=first$%second$%$%fourth$%\r\n"));
    EXPECT_TRUE(text.contains("\r\nMixed=a$%b$%c\r\n"));
    const TMemIniFile ini(name);
    EXPECT_EQ(ini.ReadSections(), (QStringList{"S", "[Not a section]"}));
    EXPECT_EQ(ini.ReadSection("S"), (QStringList{"Lines", "Mixed", "After"}));
    EXPECT_EQ(ini.ReadString("S", "Lines", ""), "first\r\nsecond\r\n\r\nfourth\r\n");
    EXPECT_EQ(ini.ReadString("S", "Mixed", ""), "a\r\nb\r\nc") << "every break reads back as CR LF";
    EXPECT_EQ(ini.ReadString("S", "After", ""), "intact");
    EXPECT_EQ(ini.ReadString("[Not a section]", "Key", ""), "x");
}

TEST_F(IniFile, anExistingFileReadsAsBeforeAndIsWrittenBackByteForByte)
{
    // Written by an earlier version: a message text in the "$%" form, a key with a bracket
    // that is no section, a repeated key, a comment, blanks kept in values.
    const QByteArray old = TMemIniFile::encodeUtf16(
        "[Pass key]\r\nContent=Dear$%colleague\r\nSubject= a=b \r\n\r\n"
        "[Styles]\r\n[x=1\r\nHex=$1F\r\n\r\n");
    const QString name = path("old.ini");
    ASSERT_TRUE(writeBytes(name, old));
    TMemIniFile ini(name);
    EXPECT_EQ(ini.ReadString("Pass key", "Content", ""), "Dear\r\ncolleague");
    EXPECT_EQ(ini.ReadString("Pass key", "Subject", ""), " a=b ");
    // The line "[x=1" has no closing bracket and is read as a key, although WriteString refuses a
    // new key that starts this way.
    EXPECT_EQ(ini.ReadString("Styles", "[x", ""), "1");
    EXPECT_EQ(ini.ReadInteger("Styles", "Hex", 0), 31);
    // Nothing was changed, so the file must come out with the same bytes: "$%" again for the
    // break, $1F still in hexadecimal, and the blanks around a=b in place.
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(readBytes(name), old);
}

TEST_F(IniFile, anOversizedFileIsNeitherReadNorWrittenOver)
{
    const QString name = path("huge.ini");
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The start of the file is valid, so its size is the one reason to refuse it.
        ASSERT_TRUE(file.write(TMemIniFile::encodeUtf16("[S]\r\nK=v\r\n")) > 0);
        // One byte over the limit; the added part reads as zero bytes.
        ASSERT_TRUE(file.resize(TMemIniFile::kMaxFileBytes + 1)); // sparse: quick to make
    }
    TMemIniFile ini(name);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_TRUE(ini.errorString().contains("huge.ini")) << ini.errorString().toStdString();
    EXPECT_TRUE(ini.errorString().contains("32 MB")) << ini.errorString().toStdString();
    EXPECT_FALSE(ini.Reload());

    ini.WriteString("S", "K", "default");
    // The object holds none of the old settings, so writing it would replace them with this one
    // default.
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.errorString().contains("not written over"));
    EXPECT_EQ(QFileInfo(name).size(), TMemIniFile::kMaxFileBytes + 1);

    const TSettingsFiles files(name, path("second.ini"), path("global.ini"));
    // readErrorString passes on the message of a file that could not be read; the three names in
    // the next check don't exist, and that is no error.
    EXPECT_TRUE(files.readErrorString().contains("huge.ini"));
    EXPECT_TRUE(TSettingsFiles(path("a.ini"), path("b.ini"), path("c.ini")).readErrorString().isEmpty());

    // A file at the limit is read.
    ASSERT_TRUE(QFile::resize(name, TMemIniFile::kMaxFileBytes));
    // One byte less is enough. Reload also drops the "default" set above, so K has the value from
    // the file again.
    EXPECT_TRUE(ini.Reload()) << ini.errorString().toStdString();
    EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
}

} // namespace
