/*
 * Exercises the settings object together with its three ini files and side files, from the first
 * start to a copy taken from the server. Most tests open a TSession, change values, write them,
 * and open a second session or read the ini object to see what survived. Values travel from the
 * object into the in-memory ini files and from there to disk, so a test may stop at either stage.
 * Each fixture test works below its own temporary folder root, and dialogs are answered in advance
 * through the scripted presenter, which also records the messages shown. Hooks, folders and the
 * locale are process-wide and have to be put back.
 */
#include "TScriptedPresenter.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uCipher.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <memory>

namespace {

// An unreadable or absent file gives an empty array, so callers compare against content that
// cannot be empty, such as the byte order mark.
QByteArray readBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns only the permission bits, so a directory of mode 040700 gives 0700. A failed stat gives
// 0, which matches none of the expected modes.
unsigned modeOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return unsigned(info.st_mode) & 0777u;
}

// Replaces any former content. The QFile closes when the helper returns, so the bytes are on disk
// before the next session opens. The parent folder has to exist already, which is why callers run
// makeDataFolders() first.
void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(bytes);
}

// The settings of one run of the library: the three files opened, the object
// made and loaded as the library opens; finish() writes them as it closes.
struct TSession
{
    // Declared before the attributes, which hold a raw pointer to it: members are built in this
    // order and destroyed in reverse.
    std::unique_ptr<TSettingsFiles> files = std::make_unique<TSettingsFiles>();
    std::unique_ptr<TViewAttributes> attributes = std::make_unique<TViewAttributes>(files.get());

    TSession() { attributes->loadAttributes(true); }
    TViewAttributes &operator*() { return *attributes; }
    TViewAttributes *operator->() { return attributes.get(); }
    TMemIniFile &user() { return files->userSettings(); }
    // The order matters: the first two calls move values from the object into the open ini files,
    // and writeAll() then saves those to disk. Passing true writes as an administrator, without
    // which the checkout duration would not reach the global file.
    bool finish()
    {
        attributes->writeAttributes();
        attributes->writeDialogCloseSettings(true);
        return files->writeAll();
    }
};

// Each test gets its own data folders, so side files never leak between tests.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        // The folder root is process-wide, so the former one is kept for TearDown.
        fFormerRoot = folders::folderRoot();
        folders::setFolderRoot(fRoot.path());
    }
    void TearDown() override
    {
        // The hooks are static and the tests' lambdas capture local variables by reference; left
        // installed, they would refer to variables that no longer exist.
        TViewAttributes::setRezuzUserNameHooks({}, {});
        folders::setFolderRoot(fFormerRoot);
    }
    static QString userFolder() { return folders::perUserDataFolder(); }

    QTemporaryDir fRoot;
    QString fFormerRoot;
};

// ---- First start: every key written with its default ----

enum TFileKind { kUser, kSecond, kGlobal };

struct DefaultKey
{
    // Also the index into FirstStartKeys::sFiles, so the enumerators and the files loaded there
    // have to keep the same order.
    TFileKind file;
    const char *section;
    const char *key;
    // Compared as text, so "1" and "true" would differ. An empty string means that the key is
    // present without a value, not that it is missing.
    const char *value;
};

// Written out by hand so that a changed default or a renamed key shows up as a failure. Numbers
// stand as the file holds them: the background colour 14155775 is 0xD7FFFF. Only the listed keys
// are looked up, so a new setting goes unnoticed until it gets a row. Some sections occur in more
// than one file, which is why a row names its file as well.
const DefaultKey kDefaultKeys[] = {
    {kUser, "Background", "Colour", "14155775"},
    {kUser, "Background", "Styler", "0"},
    {kUser, "Background", "Style", "0"},
    {kUser, "Background", "Page Index", "0"},
    {kUser, "Probands", "DefaultPosition", "0"},
    {kUser, "Dimensions", "Scaling", "1"},
    {kUser, "Dimensions", "PrintoutScale", "1"},
    {kUser, "Dimensions", "Keep print scale", "0"},
    {kUser, "Dimensions", "Vertical separation", "12"},
    {kUser, "Dimensions", "Horizontal separation", "6"},
    {kUser, "Dimensions", "Symbol width", "300"},
    {kUser, "Dimensions", "Separation units", "300"},
    {kUser, "Dimensions", "Separation aligned", "1"},
    {kUser, "Lines", "Symbol lines", "7"},
    {kUser, "Lines", "Box lines", "7"},
    {kUser, "Lines", "Relationship lines", "7"},
    {kUser, "Lines", "Sibling lines", "40"},
    {kUser, "Lines", "Relationship line position", "0"},
    {kUser, "Screen items", "First names", "1"},
    {kUser, "Screen items", "Sequence number", "0"},
    {kUser, "Screen items", "Last name", "1"},
    {kUser, "Screen items", "Roman numerals", "0"},
    {kUser, "Screen items", "Previous name", "1"},
    {kUser, "Screen items", "Comment", "0"},
    {kUser, "Screen items", "Maiden name", "0"},
    {kUser, "Screen items", "Comment top left", "0"},
    {kUser, "Screen items", "Known as", "0"},
    {kUser, "Screen items", "Address", "0"},
    {kUser, "Screen items", "DOB", "1"},
    {kUser, "Screen items", "Street", "0"},
    {kUser, "Screen items", "DOD", "1"},
    {kUser, "Screen items", "Town", "0"},
    {kUser, "Screen items", "Age", "0"},
    {kUser, "Screen items", "County", "0"},
    {kUser, "Screen items", "Age upper right", "0"},
    {kUser, "Screen items", "Country", "0"},
    {kUser, "Screen items", "Current age", "0"},
    {kUser, "Screen items", "Zip", "0"},
    {kUser, "Screen items", "Age diagnosis", "0"},
    {kUser, "Screen items", "Additional information", "0"},
    {kUser, "Screen items", "Full diagnosis", "0"},
    {kUser, "Screen items", "Sample number", "0"},
    {kUser, "Screen items", "Confirmations", "0"},
    {kUser, "Screen items", "Ethnicity", "0"},
    {kUser, "Screen items", "Test results", "1"},
    {kUser, "Screen items", "Health number", "0"},
    {kUser, "Screen items", "Test date", "1"},
    {kUser, "Screen items", "Sample details", "0"},
    {kUser, "Screen items", "ID", "1"},
    {kUser, "Screen items", "Suggest pedigre ID", "0"},
    {kUser, "Screen items", "DB ID", "0"},
    {kUser, "Screen items", "Accession", "1"},
    {kUser, "Screen items", "Given ID", "0"},
    {kUser, "Screen items", "External ID", "0"},
    {kUser, "Screen items", "Use popup", "0"},
    {kUser, "Screen items", "Popup comment", "0"},
    {kUser, "Screen items", "Add Info Popup", "0"},
    {kUser, "Screen items", "Address Popup", "0"},
    {kUser, "Screen items", "Extra Popup", "0"},
    {kUser, "Screen items", "Test Popup", "0"},
    {kUser, "Screen items", "Manifestations popup", "0"},
    {kUser, "Screen items", "Name Popup", "0"},
    {kUser, "Screen items", "Dates of birth and death", "0"},
    {kUser, "Screen items", "Print Popup", "0"},
    {kUser, "Screen items", "Popup colour", "14155775"},
    {kUser, "Screen items", "Popup gradient colour", "14155775"},
    {kUser, "Screen items", "Source text colour", "0"},
    {kUser, "Screen items", "Popup max duration", "10"},
    {kUser, "Screen items", "Popup lag time", "300"},
    {kUser, "Screen items", "Popup heading", "Additional Information about Symbols"},
    {kUser, "User item", "Letters from user DB", "0"},
    {kUser, "User item", "Letters from folder", "0"},
    {kUser, "User item", "Simple realignment", "0"},
    {kUser, "User item", "Show Partners In Subsets", "0"},
    {kUser, "User item", "Measure in metres", "1"},
    {kUser, "User item", "Use defined patterns", "0"},
    {kUser, "User item", "Use symbols", "0"},
    {kUser, "User item", "Default find ind type", "0"},
    {kUser, "User item", "Health num format", "0"},
    {kUser, "User item", "Quick disease1", ""},
    {kUser, "User item", "Quick disease2", ""},
    {kUser, "User item", "Quick disease3", ""},
    {kUser, "User item", "Quick disease4", ""},
    {kUser, "User item", "Quick disease5", ""},
    {kUser, "User item", "Quick disease6", ""},
    {kUser, "User item", "Quick disease7", ""},
    {kUser, "User item", "Quick disease8", ""},
    {kUser, "User item", "Quick disease9", ""},
    {kUser, "User item", "Quick disease age1", "0"},
    {kUser, "User item", "Quick disease age2", "0"},
    {kUser, "User item", "Quick disease age3", "0"},
    {kUser, "User item", "Quick disease age4", "0"},
    {kUser, "User item", "Quick disease age5", "0"},
    {kUser, "User item", "Quick disease age6", "0"},
    {kUser, "User item", "Quick disease age7", "0"},
    {kUser, "User item", "Quick disease age8", "0"},
    {kUser, "User item", "Quick disease age9", "0"},
    {kUser, "User item", "Transfer DOB OK", "0"},
    {kUser, "User item", "Warn on external update", "0"},
    {kUser, "User item", "Empty Pedigree", "1"},
    {kUser, "User item", "Always include PD", "1"},
    {kUser, "User item", "Use external disease list", "0"},
    {kUser, "User item", "Consultand is c", "0"},
    {kUser, "User item", "Allow External data edit", "1"},
    {kUser, "User item", "External DB queries", ""},
    {kUser, "User item", "Rezuz user name", ""},
    {kUser, "Text", "Colour list", "Definitions"},
    {kUser, "Text", "Heading", "Clinical Genetics Service"},
    {kUser, "Manifestation", "Showing", "1"},
    {kUser, "Manifestation", "Manifestation box colour", "255"},
    {kUser, "Manifestation", "Show box", "0"},
    {kUser, "Manifestation", "Show symbols", "0"},
    {kUser, "Haplotypes", "Show box", "0"},
    {kUser, "Haplotypes", "Haplotype patterns", "0"},
    {kUser, "Pedigree box", "Surrounding box", "0"},
    {kUser, "Pedigree box", "Box colour", "16711680"},
    {kUser, "Pedigree box", "Roman numerals on printout", "0"},
    {kUser, "Pedigree box", "Print initials", "0"},
    {kUser, "Pedigree box", "McKusick", "0"},
    {kUser, "Pedigree box", "ICD10", "0"},
    {kUser, "Pedigree box", "SNOMED", "0"},
    {kUser, "Pedigree box", "Other code", "0"},
    {kUser, "Pedigree box", "Showing", "1"},
    {kUser, "Pedigree box", "Position", "1"},
    {kUser, "Pedigree box", "Number", "1"},
    {kUser, "Pedigree box", "Size", "1"},
    {kUser, "Pedigree box", "Name", "1"},
    {kUser, "Pedigree box", "Comment", "0"},
    {kUser, "Pedigree box", "Created date", "1"},
    {kUser, "Pedigree box", "Created by", "1"},
    {kUser, "Pedigree box", "Update date", "1"},
    {kUser, "Pedigree box", "Updated by", "1"},
    {kUser, "Pedigree box", "Review date", "0"},
    {kUser, "Pedigree box", "Review by", "0"},
    {kUser, "Pedigree box", "Review reason", "0"},
    {kUser, "Pedigree box", "Date printed", "1"},
    {kUser, "Pedigree box", "Consnguinity shown", "1"},
    {kUser, "Pedigree box", "Information sources", "1"},
    {kUser, "Pedigree box", "Ethnicities", "1"},
    {kUser, "Risk information", "Show risk info", "0"},
    {kUser, "Risk information", "MMR analysis", "0"},
    {kUser, "Risk information", "BRCA analysis", "0"},
    {kUser, "Risk information", "ER analysis", "0"},
    {kUser, "Risk information", "PrR analysis", "0"},
    {kUser, "Risk information", "HER2 analysis", "0"},
    {kUser, "Risk information", "IDC Grade", "0"},
    {kUser, "Risk information", "MSI analysis", "0"},
    {kUser, "Risk information", "Oophorectomy", "0"},
    {kUser, "Risk information", "Melanoma", "0"},
    {kUser, "Import types", "GEDCOM", "1"},
    {kUser, "Import types", "Orvane 2", "1"},
    {kUser, "Proportional", "Shown", "1"},
    {kUser, "Tolerances", "Date search", "31"},
    {kUser, "Genetic markers", "Show markers", "0"},
    {kUser, "Genetic markers", "Chromosome", ""},
    {kUser, "Genetic markers", "Chromosome or set", "0"},
    {kUser, "Genetic markers", "Print type", "0"},
    {kUser, "Genetic markers", "Default marker set", ""},
    {kUser, "Genetic markers", "General", "1,2,3"},
    {kUser, "Genetic markers", "Ind", "1,2,3"},
    {kUser, "Genetic markers", "IndID", "1,2,3,4"},
    {kUser, "Directories", "MetafileName", ""},
    {kUser, "Directories", "JPEGFileDir", ""},
    {kUser, "Directories", "PNGFileDir", ""},
    {kUser, "Directories", "BitmapFileDir", ""},
    {kUser, "Directories", "GEDCOMFileDir", ""},
    {kUser, "Directories", "Pedigree List files", ""},
    {kUser, "Directories", "CSV files", ""},
    {kUser, "Directories", "CSV header", "0"},
    {kUser, "Directories", "CSV array", ""},
    {kUser, "Directories", "CSV user array", ""},
    {kUser, "Pass key", "Email", "0"},
    {kUser, "Pass key", "Target", ""},
    {kUser, "Pass key", "Target address", ""},
    {kUser, "Pass key", "Sender", ""},
    {kUser, "Pass key", "Sender address", ""},
    {kUser, "Pass key", "Subject", ""},
    {kUser, "Pass key", "Content", ""},
    {kUser, "Haplotype headings", "Status markers", "3"},
    {kUser, "Haplotype headings", "Heading string", ""},
    {kUser, "Haplotype headings", "Current heading", "-1"},
    {kUser, "Screen items", "Drawing controls", "0"},
    {kUser, "Screen items", "Texture file", "-1"},
    {kUser, "User fields to display", "Fields", "0"},
    {kSecond, "File locations", "MLINK", ""},
    {kSecond, "File locations", "BayesMendel", "/opt/r/bin/"},
    {kSecond, "File locations", "Tyrer-Cuzick", ""},
    {kSecond, "File locations", "GraphViz", ""},
    {kSecond, "File locations", "Merlin", ""},
    {kSecond, "File locations", "Generations limited", "0"},
    {kSecond, "File locations", "Num generations", "4"},
    {kSecond, "Risk information", "Age 40", "0"},
    {kSecond, "Risk information", "Boadicea URL", ""},
    {kSecond, "Risk information", "DCIS treatment", "0"},
    {kSecond, "Screen items", "Symbols to use", "-1"},
    {kSecond, "Screen items", "Ignore anchors", "0"},
    {kSecond, "Screen items", "Centre pedigrees", "1"},
    {kSecond, "Pedigree box", "Vertical offset", "0"},
    {kSecond, "Snapshots", "Snapshot on or off", "0"},
    {kSecond, "Import types", "Add missing parents", "0"},
    {kSecond, "Genetic markers", "Keep close markers together", "0"},
    {kSecond, "User item", "Show Boadicea dialog when running", "0"},
    {kSecond, "User item", "Showing task dialogs", "000"},
    {kSecond, "Manifestation", "Always in colour", "0"},
    {kSecond, "Directories", "Dot path", ""},
    {kGlobal, "User item", "Checkout duration", "7"},
};

// GoogleTest picks this up by argument-dependent lookup; without it a failure would print the row
// as raw bytes.
void PrintTo(const DefaultKey &row, std::ostream *os)
{
    *os << row.section << " / " << row.key;
}

// One first start writes the files; every row then reads its key from them. R and dot are
// found where the folder seam says, so the rows hold whether or not this machine has them; the
// dot path stays empty all the same, until a user sets it.
class FirstStartKeys : public ::testing::TestWithParam<DefaultKey>
{
protected:
    // Runs once for the whole suite, so the many rows share one first start instead of each
    // writing and reading the files again.
    static void SetUpTestSuite()
    {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString formerRoot = folders::folderRoot();
        folders::setFolderRoot(root.path());
        std::optional<TFreshInstance<TViewAttributes::TDefaultFolderHook>> defaultFolders(
            std::in_place, [](eAnalyses kind) {
                // The R folder is expected to be stored, as the "BayesMendel" row says, while the
                // "GraphViz" and "Dot path" rows stay empty although a folder is offered for dot
                // as well. Neither folder has to exist.
                if (kind == BayesMendelPackage)
                    return QStringLiteral("/opt/r/bin/");
                return kind == eaDot ? QStringLiteral("/opt/graphviz/bin/") : QString();
            });
        {
            TSession first;
            const bool finished = first.finish();
            defaultFolders.reset();
            ASSERT_TRUE(finished);
        }
        // Has to happen after the session has saved and before the folder root is put back,
        // because the file names follow the root. The ini objects hold the contents in memory, so
        // they stay usable once the temporary folder is deleted.
        sFiles[kUser] = TMemIniFile(TSettingsFiles::userSettingsFileName());
        sFiles[kSecond] = TMemIniFile(TSettingsFiles::secondUserSettingsFileName());
        sFiles[kGlobal] = TMemIniFile(TSettingsFiles::globalSettingsFileName(false, {}));
        folders::setFolderRoot(formerRoot);
    }
    // Static because GoogleTest makes a new fixture object for each row.
    static inline TMemIniFile sFiles[3];
};

TEST_P(FirstStartKeys, writtenWithTheDefault)
{
    const DefaultKey &row = GetParam();
    const TMemIniFile &written = sFiles[row.file];
    const QString section = QString::fromLatin1(row.section);
    const QString key = QString::fromLatin1(row.key);
    // Checked separately and first, so a missing key is reported as missing and not as a wrong
    // value.
    ASSERT_TRUE(written.ValueExists(section, key)) << "missing key";
    EXPECT_EQ(written.ReadString(section, key, QStringLiteral("?")).toStdString(), row.value);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they have to be
// unique. The row for "Page Index" becomes user_Background_Page_Index_3; the index at the end
// keeps names apart that would otherwise become the same.
std::string defaultKeyName(const ::testing::TestParamInfo<DefaultKey> &info)
{
    std::string name = std::string(info.param.file == kUser ? "user_" : info.param.file == kSecond ? "second_" : "global_")
                       + info.param.section + "_" + info.param.key + "_" + std::to_string(info.index);
    for (char &c : name) {
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can have.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, FirstStartKeys, ::testing::ValuesIn(kDefaultKeys), defaultKeyName);

TEST_F(SettingsTest, firstStartHoldsTheDefaults)
{
    TSession s;
    EXPECT_FLOAT_EQ(s->scaling(), 1.0f);
    EXPECT_EQ(s->HalfSymWidth(), 300);
    EXPECT_EQ(s->storedSeparationUnits(), 300);
    EXPECT_EQ(s->VerticalSeparation(), 12);
    EXPECT_EQ(s->HorizontalSeparation(), 6);
    EXPECT_EQ(s->storedSymLineWidth(), 7);
    EXPECT_EQ(s->storedBoxLineWidth(), 7);
    EXPECT_EQ(s->storedRelLineWidth(), 7);
    EXPECT_EQ(s->storedSibLineHt(), 40);
    EXPECT_EQ(s->bkColour(), 0xD7FFFF);
    EXPECT_EQ(s->heading(), QStringLiteral("Clinical Genetics Service"));
    EXPECT_EQ(s->defIndMarkerPos(), QStringLiteral("1,2,3"));
    EXPECT_EQ(s->BoadiceaURL(), QString());
    EXPECT_EQ(s->checkOutDuration(), 7);
    // For headings and textures alike, -1 means that none is chosen; 0 would be the first entry.
    EXPECT_EQ(s->CurrentHeading(), -1);
    EXPECT_EQ(s->TextureFilenameIndex(), -1);
    EXPECT_TRUE(s->OutputInColour());
    // Colours are numbers with red in the lowest byte: 255 is pure red, 0x8000 a medium green,
    // 12632256 is the grey 0xC0C0C0 and 15780518 the light blue 0xF0CAA6. The text font's 0xFF0000
    // is therefore blue, not red.
    EXPECT_EQ(s->getQColour(qUR), 255);
    EXPECT_EQ(s->getQColour(qLR), 0x8000);
    EXPECT_EQ(s->getQColour(qLL), 12632256);
    EXPECT_EQ(s->getQColour(qUL), 15780518);
    EXPECT_EQ(s->textFont().Name, QStringLiteral("Cambria"));
    EXPECT_EQ(s->textFont().size(), 9);
    EXPECT_EQ(s->textFont().Color, 0xFF0000);
    EXPECT_EQ(s->headingFont().Name, QStringLiteral("Constantia"));
    EXPECT_EQ(s->headingFont().size(), 16);
}

TEST_F(SettingsTest, aSecondStartDrawsWithTheFontsOfTheFirst)
{
    std::vector<TFont> first;
    {
        TSession s;
        // Copies, because the session that owns the fonts is gone when they are compared. Their
        // order is that of originalFont(): index 0 is the text font and 6 the pop-up font.
        first = {s->textFont(), s->ManifestationsFont(), s->headingFont(), s->subHeadingFont(),
                 s->pedigreeCommentFont(), s->markersFont(), s->PopupTextFont()};
        // On a first start each stored original has to equal the working font of the same index;
        // otherwise saving the originals would change the look at the next start.
        for (int n = 0; n < 7; ++n)
            EXPECT_EQ(s->originalFont(n), first[size_t(n)]) << n;
        ASSERT_TRUE(s.finish());
    }
    TSession s;
    const std::vector<TFont> second = {s->textFont(), s->ManifestationsFont(), s->headingFont(),
                                       s->subHeadingFont(), s->pedigreeCommentFont(),
                                       s->markersFont(), s->PopupTextFont()};
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(second[size_t(n)], first[size_t(n)]) << n;
    EXPECT_EQ(s->textFont().Color, 0xFF0000) << "labels stay the default blue";
}

TEST_F(SettingsTest, drawingSwitchesBeforeTheFirstLoad)
{
    TSettingsFiles files;
    // Built by hand instead of through TSession, which loads at once and would hide the values set
    // by the constructor.
    TViewAttributes attributes(&files);
    EXPECT_EQ(attributes.DrawingControls(),
              (TDrawingControls{dcDetectCon, dcShowKinship, dcCheckForCrossedLines}));
    // Loading replaces the whole set even when the key is absent, so the three switches of the
    // constructor hold only until the first load.
    attributes.loadAttributes(true);
    EXPECT_TRUE(attributes.DrawingControls().isEmpty()) << "a missing key gives 0";
}

TEST_F(SettingsTest, dataFoldersAreMadeAndTheUserOneIsPrivate)
{
    TSession s;
    ASSERT_TRUE(s.finish());
    EXPECT_TRUE(QDir(folders::commonDataFolder()).exists());
    // 0700 and 0600 give access to the owner alone. The global file lies in the common folder and
    // is not part of this check.
    EXPECT_EQ(modeOf(userFolder()), 0700);
    for (const QString &name : {TSettingsFiles::userSettingsFileName(),
                                TSettingsFiles::secondUserSettingsFileName(),
                                TViewAttributes::fontFileName()}) {
        EXPECT_EQ(modeOf(name), 0600) << name.toStdString();
    }
}

TEST_F(SettingsTest, filesAreUtf16WithByteOrderMarkAndCrLf)
{
    TSession s;
    s->setHeading(QStringLiteral("Génétique"));
    ASSERT_TRUE(s.finish());
    for (const QString &name : {TSettingsFiles::userSettingsFileName(),
                                TSettingsFiles::secondUserSettingsFileName(),
                                TSettingsFiles::globalSettingsFileName(false, {})}) {
        const QByteArray bytes = readBytes(name);
        // FF FE is the mark of little-endian UTF-16. The test stops without it, since the decoding
        // below skips two bytes and pairs up the rest: 10 bytes give 4 characters.
        ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << name.toStdString();
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2);
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n")));
        // With each CR LF pair removed, any line feed left over would be a bare one.
        EXPECT_FALSE(QString(text).remove(QStringLiteral("\r\n")).contains(QLatin1Char('\n')));
        if (name == TSettingsFiles::userSettingsFileName()) {
            EXPECT_TRUE(text.contains(QStringLiteral("Heading=Génétique\r\n")));
        }
    }
}

// ---- Round trip of every kind of setting, in "." and "," locales ----

struct LocaleCase
{
    const char *name;
    QLocale::Language language;
    QLocale::Territory territory;
    // The text expected in the file for a scale of 0.75; it shows that numbers are written with
    // the decimal sign of the current locale.
    const char *storedScale;
};

void PrintTo(const LocaleCase &c, std::ostream *os)
{
    *os << c.name;
}

const LocaleCase kLocales[] = {
    {"pointLocale", QLocale::English, QLocale::UnitedKingdom, "0.75"},
    {"commaLocale", QLocale::German, QLocale::Germany, "0,75"},
};

class SettingsRoundTrip : public SettingsTest, public ::testing::WithParamInterface<LocaleCase>
{
protected:
    void SetUp() override
    {
        // The base class sets up the folders first; the locale is then changed before any session
        // opens, so writing and reading both run under it.
        SettingsTest::SetUp();
        QLocale::setDefault(QLocale(GetParam().language, GetParam().territory));
    }
    void TearDown() override
    {
        QLocale::setDefault(fFormerLocale);
        SettingsTest::TearDown();
    }
    // A default-constructed QLocale copies the current default. Since the fixture is constructed
    // before SetUp runs, this holds the former locale.
    QLocale fFormerLocale;
};

TEST_P(SettingsRoundTrip, everyKindSurvivesARestart)
{
    TFont georgia;
    georgia.Name = QStringLiteral("Georgia");
    georgia.Height = -16;
    georgia.Color = clRed;
    georgia.Style = fsBold | fsItalic;
    {
        // A value equal to its default would pass even if it were never stored, so the settings
        // move away from theirs: the symbol width goes from 300 to 250, the pop-up lag from 300 to
        // 500 and the checkout duration from 7 to 14.
        TSession s;
        s->setShowFirstName(false);
        s->setShowAge(true);
        s->setSuggestPedID(true);
        s->setShowInitials(true);
        s->setHalfSymWidth(250);
        s->setVerticalSeparation(10);
        s->setPopupLag(500);
        s->setBkColour(0x123456);
        s->setPedBoxColour(clRed);
        s->setScaling(0.75f);
        s->setPrintScale(1.25f);
        s->setHeading(QStringLiteral("Genetik \u2013 \u00C6r\u00F8"));
        s->setDefIndMarkerPos(QStringLiteral("2,3,4"));
        s->setDefaultProbandPos(pURight);
        s->setRelLinePosSetting(rlArcBelow);
        s->setHealthNumFormat(hnfKennitala);
        s->setMarkerPrintType(mpBoxed);
        s->setDCISTreatment(dtAsBrCa);
        s->setSymbolsChecked({qUR, eCarrier, eFilledSymbol});
        s->setDrawingControls({dcShowKinship, dcShowRelComment});
        s->setTaskDialogStates({tdsSymListAddChar});
        s->setQDiseases(1, QStringLiteral("Breast cancer"));
        s->setQDiseases(9, QStringLiteral("Ovarian cancer"));
        s->SetQDiseasesAge(9, true);
        // A chosen field is held as -1 and an unchosen one as 0. Index 2047 is the last user
        // field, so the upper end of the range makes the trip too.
        s->putCSVFields(0, -1);
        s->putCSVFields(17, -1);
        s->putCSVUserFields(2047, -1);
        s->setMsgContent(QStringLiteral("Dear colleague,\r\nthe family file is attached."));
        s->setPassKey(QStringLiteral("t\u00EBst key"));
        // Two parallel lists: a name and its normal, affected and query headings joined by
        // semicolons. Index 1 selects "Mine", which the second session has to split into "Normal",
        // "Affected" and "Query".
        s->setHeadingSets({QStringLiteral("Standard"), QStringLiteral("Mine")},
                          {QStringLiteral("N;A;Q"), QStringLiteral("Normal;Affected;Query")});
        s->setCurrentHeading(1);
        s->setAnalysisLocation(eaMerlin, QStringLiteral("/opt/merlin/"));
        s->setAnalysisLocation(eaDot, QStringLiteral("/usr/bin/"));
        s->setSymbolsToUse(3);
        s->setCentrePedigreeInWindow(false);
        s->setBoadiceaURL(QStringLiteral("https://example.org/boadicea"));
        s->setCheckOutDuration(14);
        s->originalFont(0) = georgia;
        s->AnnotationFont().Color = clGreen;
        s->FormManifestations() = {QStringLiteral("Asthma"), QStringLiteral("S\u00E9gou fever")};
        // The equals signs and the blanks around "x" have to come back untouched, so these lines
        // may be neither trimmed nor split into key and value.
        s->Styles() = {QStringLiteral("Standard=1;0;abc"), QStringLiteral("Symbols= x ")};
        ASSERT_TRUE(s.finish());
        EXPECT_EQ(s.user().ReadString(QStringLiteral("Dimensions"), QStringLiteral("Scaling"), {}),
                  QString::fromLatin1(GetParam().storedScale));
    }
    // Everything below comes from the files, because the session that set the values no longer
    // exists.
    TSession s;
    EXPECT_FALSE(s->showFirstName());
    EXPECT_TRUE(s->showAge());
    EXPECT_TRUE(s->suggestPedID());
    EXPECT_TRUE(s->ShowInitials()) << "the option is stored like any other flag";
    EXPECT_EQ(s->HalfSymWidth(), 250);
    EXPECT_EQ(s->VerticalSeparation(), 10);
    EXPECT_EQ(s->PopupLag(), 500);
    EXPECT_EQ(s->bkColour(), 0x123456);
    EXPECT_EQ(s->pedBoxColour(), clRed);
    EXPECT_FLOAT_EQ(s->scaling(), 0.75f);
    EXPECT_FLOAT_EQ(s->printScale(), 1.25f);
    EXPECT_EQ(s->heading(), QStringLiteral("Genetik \u2013 \u00C6r\u00F8"));
    EXPECT_EQ(s->defIndMarkerPos(), QStringLiteral("2,3,4"));
    EXPECT_EQ(s->defaultProbandPos(), pURight);
    EXPECT_EQ(s->RelLinePosSetting(), rlArcBelow);
    EXPECT_EQ(s->HealthNumFormat(), hnfKennitala);
    EXPECT_EQ(s->MarkerPrintType(), mpBoxed);
    EXPECT_EQ(s->DCISTreatment(), dtAsBrCa);
    EXPECT_EQ(s->SymbolsChecked(), (TSymbolSets{qUR, eCarrier, eFilledSymbol}));
    EXPECT_EQ(s->DrawingControls(), (TDrawingControls{dcShowKinship, dcShowRelComment}));
    EXPECT_EQ(s->TaskDialogStates(), TTaskDlgShowStates{tdsSymListAddChar});
    EXPECT_EQ(s->getQDiseases(1), QStringLiteral("Breast cancer"));
    EXPECT_EQ(s->getQDiseases(9), QStringLiteral("Ovarian cancer"));
    EXPECT_TRUE(s->GetQDiseasesAge(9));
    EXPECT_FALSE(s->GetQDiseasesAge(1));
    EXPECT_EQ(s->getCSVFields(0), -1);
    EXPECT_EQ(s->getCSVFields(17), -1);
    // Not chosen above, so it guards against a reader that marks too many fields.
    EXPECT_EQ(s->getCSVFields(3), 0);
    EXPECT_EQ(s->getCSVUserFields(2047), -1);
    EXPECT_EQ(s->MsgContent(), QStringLiteral("Dear colleague,\r\nthe family file is attached."));
    EXPECT_EQ(s->storedPassKey(), QStringLiteral("t\u00EBst key"));
    EXPECT_EQ(s->HeadingSetNames(), (QStringList{QStringLiteral("Standard"), QStringLiteral("Mine")}));
    EXPECT_EQ(s->CurrentHeading(), 1);
    EXPECT_EQ(s->CurrentNHeading(), QStringLiteral("Normal"));
    EXPECT_EQ(s->CurrentAHeading(), QStringLiteral("Affected"));
    EXPECT_EQ(s->CurrentQHeading(), QStringLiteral("Query"));
    EXPECT_EQ(s->analysisLocation(eaMerlin), QStringLiteral("/opt/merlin/"));
    // On loading, the dot path takes the place of the GraphViz key, so this passes only if the
    // folder that was set is written as the dot path too.
    EXPECT_EQ(s->analysisLocation(eaDot), QStringLiteral("/usr/bin/"));
    EXPECT_EQ(s->SymbolsToUse(), 3);
    EXPECT_FALSE(s->CentrePedigreeInWindow());
    EXPECT_EQ(s->BoadiceaURL(), QStringLiteral("https://example.org/boadicea"));
    EXPECT_EQ(s->checkOutDuration(), 14);
    EXPECT_EQ(s->textFont(), georgia) << "the stored text font becomes the working one";
    EXPECT_EQ(s->originalFont(0), georgia);
    EXPECT_EQ(s->AnnotationFont().Color, clGreen);
    EXPECT_EQ(s->FormManifestations(),
              (QStringList{QStringLiteral("Asthma"), QStringLiteral("S\u00E9gou fever")}));
    EXPECT_EQ(s->Styles(), (QStringList{QStringLiteral("Standard=1;0;abc"), QStringLiteral("Symbols= x ")}));
}

INSTANTIATE_TEST_SUITE_P(Locales,
                         SettingsRoundTrip,
                         ::testing::ValuesIn(kLocales),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsTest, messageContentIsStoredOnOneLine)
{
    TSession s;
    // A line break would end an ini value, so each one is stored as "$%". Both kinds of break
    // become the same mark, which is why the bare line feed comes back as CR LF.
    s->setMsgContent(QStringLiteral("first\r\nsecond\nthird"));
    s->writeAttributes();
    EXPECT_TRUE(s.user()
                    .ReadSectionValues(QStringLiteral("Pass key"))
                    .contains(QStringLiteral("Content=first$%second$%third")));
    // Reloads from the ini object in memory; nothing has to be saved to disk in between.
    s->loadAttributes(true);
    EXPECT_EQ(s->MsgContent(), QStringLiteral("first\r\nsecond\r\nthird"));
}

// ---- Encodings of hand-made files ----

struct EncodingCase
{
    const char *name;
    QByteArray bytes;
};

void PrintTo(const EncodingCase &c, std::ostream *os)
{
    *os << c.name;
}

// Uses only characters that Windows-1252 has too, so the same text can be written in each
// encoding. One part ends its lines with CR LF and the other with LF alone, which makes the file
// test both line endings as well. It has to stay above kEncodings, whose entries are computed from
// it during start-up.
const QString kHandMadeFile = QStringLiteral("[Text]\r\nHeading=G\u00E9n\u00E9tique \u00C6r\u00F8\r\n"
                                             "[Genetic markers]\nInd=3,4,5\n");

// The Windows-1252 bytes are not valid UTF-8, because the byte E9 is followed by a plain "n"; a
// reader can therefore tell the two apart without a mark.
const EncodingCase kEncodings[] = {
    {"utf8", kHandMadeFile.toUtf8()},
    {"utf8WithMark", QByteArray("\xEF\xBB\xBF") + kHandMadeFile.toUtf8()},
    {"windows1252", toWindows1252(kHandMadeFile)},
    {"utf16", TMemIniFile::encodeUtf16(kHandMadeFile)},
};

class SettingsEncodings : public SettingsTest, public ::testing::WithParamInterface<EncodingCase>
{
};

TEST_P(SettingsEncodings, handMadeFileReads)
{
    // No session has run yet, so the folder for the hand-made file has to be made here.
    ASSERT_TRUE(makeDataFolders());
    writeBytes(TSettingsFiles::userSettingsFileName(), GetParam().bytes);
    TSession s;
    EXPECT_EQ(s->heading(), QStringLiteral("G\u00E9n\u00E9tique \u00C6r\u00F8"));
    EXPECT_EQ(s->defIndMarkerPos(), QStringLiteral("3,4,5"));
}

INSTANTIATE_TEST_SUITE_P(Files,
                         SettingsEncodings,
                         ::testing::ValuesIn(kEncodings),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Privacy view ----

TEST_F(SettingsTest, privacyViewNeverReachesTheFile)
{
    TSession s;
    s->setHeading(QStringLiteral("Before"));
    // Switching the view on first copies the real settings into the ini object and only then
    // changes what is shown. The checks below therefore find the date of birth hidden in the
    // object but still switched on in the ini.
    s->SetPrivacy(true);
    EXPECT_TRUE(s->privacyView());
    EXPECT_TRUE(s->ShowInitials());
    EXPECT_FALSE(s->showDOB());
    EXPECT_FALSE(s->showIDs());
    const QString section = QStringLiteral("Screen items");
    EXPECT_TRUE(s.user().ReadBool(section, QStringLiteral("DOB"), false)) << "real settings kept first";
    EXPECT_EQ(s.user().ReadString(QStringLiteral("Text"), QStringLiteral("Heading"), {}),
              QStringLiteral("Before"));

    s->setHeading(QStringLiteral("During"));
    // Writing while the view is on does not store the object's values: it ends the view and brings
    // back the stored ones. A heading set in the meantime is lost with it, so "During" gives way
    // to "Before".
    s->writeAttributes();
    EXPECT_FALSE(s->privacyView());
    EXPECT_FALSE(s->ShowInitials());
    EXPECT_TRUE(s->showDOB());
    EXPECT_EQ(s->heading(), QStringLiteral("Before"));
    // The default is true here, so a missing key would fail as surely as a wrong one.
    EXPECT_FALSE(s.user().ReadBool(QStringLiteral("Pedigree box"), QStringLiteral("Print initials"), true));
    EXPECT_TRUE(s.user().ReadBool(section, QStringLiteral("DOB"), false));
}

TEST_F(SettingsTest, privacyViewOffRestoresTheStoredSettings)
{
    TSession s;
    s->setShowComment(true);
    // The comment switch was not written beforehand; it survives because switching the view on
    // stores the current settings first, and switching it off reads them back.
    s->SetPrivacy(true);
    EXPECT_FALSE(s->showComment());
    s->SetPrivacy(false);
    EXPECT_TRUE(s->showComment());
    EXPECT_FALSE(s->ShowInitials());
    EXPECT_FALSE(s->privacyView());
}

TEST_F(SettingsTest, printInitialsDoesNotDiscardOtherChanges)
{
    TSession s;
    // The privacy view sets this option too. Set by itself it has to count as an ordinary option,
    // or writing would restore the stored settings and throw away the heading.
    s->setShowInitials(true);
    s->setHeading(QStringLiteral("Changed"));
    s->writeAttributes();
    EXPECT_TRUE(s->ShowInitials());
    EXPECT_TRUE(s.user().ReadBool(QStringLiteral("Pedigree box"), QStringLiteral("Print initials"), false));
    EXPECT_EQ(s.user().ReadString(QStringLiteral("Text"), QStringLiteral("Heading"), {}),
              QStringLiteral("Changed"));
}

// ---- "Fields" keys carried through ----

TEST_F(SettingsTest, numberedFieldsKeysAreCarriedThroughUnchanged)
{
    ASSERT_TRUE(makeDataFolders());
    // Only "Fields" followed by digits is carried through: "FieldsX" is dropped, the empty
    // "Fields3" stays, and "fields12" keeps its small letter. The blanks at the ends of the values
    // are part of them.
    writeBytes(TSettingsFiles::userSettingsFileName(),
               "[User fields to display]\r\nFields=1\r\nFields0=2 5 7 \r\nFieldsX=junk\r\n"
               "Fields3=\r\nfields12=4 \r\n");
    TSession s;
    EXPECT_TRUE(s->showUserFields());
    // Changes the one key here that the object owns, to show that rewriting it leaves its numbered
    // neighbours alone.
    s->setShowUserFields(false);
    ASSERT_TRUE(s.finish());
    const TMemIniFile written(TSettingsFiles::userSettingsFileName());
    const QString section = QStringLiteral("User fields to display");
    EXPECT_EQ(written.ReadSection(section),
              (QStringList{QStringLiteral("Fields"), QStringLiteral("Fields0"),
                           QStringLiteral("Fields3"), QStringLiteral("fields12")}));
    EXPECT_EQ(written.ReadString(section, QStringLiteral("Fields"), {}), QStringLiteral("0"));
    EXPECT_EQ(written.ReadString(section, QStringLiteral("Fields0"), {}), QStringLiteral("2 5 7 "));
    // With "?" as the default, an empty result proves that the key exists and has no value.
    EXPECT_EQ(written.ReadString(section, QStringLiteral("Fields3"), QStringLiteral("?")), QString());
    EXPECT_EQ(written.ReadString(section, QStringLiteral("fields12"), {}), QStringLiteral("4 "));
}

// ---- Texture ----

TEST_F(SettingsTest, textureThatCannotBeLoadedIsDroppedWithOneMessage)
{
    ASSERT_TRUE(makeDataFolders());
    const QString missing = userFolder() + QStringLiteral("gone.png");
    const QString broken = userFolder() + QStringLiteral("broken.png");
    writeBytes(broken, "not a picture");
    // The side file holds one picture name a line, and "Texture file" is a zero-based index into
    // it: 0 picks the missing file and 1 the one that is no picture.
    ASSERT_TRUE(writeSideFileLines(TViewAttributes::textureNamesFileName(), {missing, broken}));
    for (const QString &chosen : {QStringLiteral("0"), QStringLiteral("1")}) {
        writeBytes(TSettingsFiles::userSettingsFileName(),
                   "[Screen items]\r\nTexture file=" + chosen.toLatin1() + "\r\n");
        // The presenter's record outlives a session, so it is emptied in each round to keep the
        // count at one.
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        TSession s;
        EXPECT_EQ(s->TextureFilenameIndex(), -1);
        EXPECT_TRUE(s->Texture().isNull());
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(chosen == QStringLiteral("0") ? missing : broken));
        // A second load must not show the message again; only one answer has been prepared for
        // this round.
        s->loadAttributes(true);
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u) << "reported once";
        EXPECT_EQ(s->TextureFilenameIndex(), -1);
    }
}

TEST_F(SettingsTest, chosenTextureIsLoaded)
{
    ASSERT_TRUE(makeDataFolders());
    const QString fileName = userFolder() + QStringLiteral("weave.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(fileName));
    ASSERT_TRUE(writeSideFileLines(TViewAttributes::textureNamesFileName(), {fileName}));
    writeBytes(TSettingsFiles::userSettingsFileName(), "[Screen items]\r\nTexture file=0\r\n");
    TSession s;
    EXPECT_EQ(s->TextureFilenameIndex(), 0);
    // The size comes from the picture itself, so it shows that the file was read and not merely
    // that the index was accepted.
    EXPECT_EQ(s->Texture().size(), QSize(8, 8));
}

// ---- Pass key ----

TEST_F(SettingsTest, passKeyIsStoredEncipheredAndReadBack)
{
    const QString key = QStringLiteral("a longer pass key, more than one block");
    {
        TSession s;
        s->setPassKey(key);
        ASSERT_TRUE(s.finish());
    }
    const QByteArray fileBytes = readBytes(TSettingsFiles::userSettingsFileName());
    const QString stored = TMemIniFile(TSettingsFiles::userSettingsFileName())
                               .ReadString(QStringLiteral("Pass key"), QStringLiteral("Key"), {});
    ASSERT_FALSE(stored.isEmpty());
    // A piece of the key is enough here: if even one stretch were left readable, the whole key
    // would not have been enciphered.
    EXPECT_FALSE(stored.contains(QStringLiteral("pass key")));
    // The file is UTF-16, so a search in the raw bytes would miss a readable key; it is decoded
    // first.
    EXPECT_FALSE(TMemIniFile::decodeText(fileBytes).contains(key));
    // The key has 38 characters and so four whole blocks of 8, which makes 8 + 32 + 8 = 48 bytes.
    // By the same sum, a key whose length is a multiple of 8 still gets a last block.
    const QByteArray raw = QByteArray::fromBase64(stored.toLatin1());
    // IV, the whole blocks of the key, and the last block with the leftover bytes.
    EXPECT_EQ(raw.size(), 8 + (key.size() / 8) * 8 + 8);

    TSession s;
    EXPECT_EQ(s->storedPassKey(), key);
    // The two readers differ only when the key is empty: PassKey() may then ask for one, while
    // storedPassKey() just returns the field.
    EXPECT_EQ(s->PassKey(), key);
}

TEST_F(SettingsTest, clearingThePassKeyRemovesTheStoredValue)
{
    {
        TSession s;
        s->setPassKey(QStringLiteral("secret"));
        ASSERT_TRUE(s.finish());
    }
    {
        TSession s;
        // An empty key is a request to delete. Both the enciphered key and its check value have to
        // go, since a check left behind would belong to no key.
        s->setPassKey(QString());
        ASSERT_TRUE(s.finish());
    }
    const TMemIniFile written(TSettingsFiles::userSettingsFileName());
    EXPECT_FALSE(written.ValueExists(QStringLiteral("Pass key"), QStringLiteral("Key")));
    EXPECT_FALSE(written.ValueExists(QStringLiteral("Pass key"), QStringLiteral("Key check")));
    TSession s;
    EXPECT_TRUE(s->storedPassKey().isEmpty());
}

TEST_F(SettingsTest, passKeyThatCannotBeDecipheredIsKeptAndReportedOnce)
{
    ASSERT_TRUE(makeDataFolders());
    writeBytes(TSettingsFiles::userSettingsFileName(), "[Pass key]\r\nKey=bm90IGEga2V5IQ==\r\n");
    scriptedPresenter().answerMessage(mrOk);
    TSession s;
    // A key that cannot be read is empty in the object, just like one the user cleared, but the
    // two are saved differently: the unreadable text has to stay in the file, so that it is not
    // lost when the right phrase comes back.
    EXPECT_TRUE(s->storedPassKey().isEmpty());
    s->loadAttributes(true);
    // One message for two loads, the one in the session's constructor and the explicit one.
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
    ASSERT_TRUE(s.finish());
    EXPECT_EQ(TMemIniFile(TSettingsFiles::userSettingsFileName())
                  .ReadString(QStringLiteral("Pass key"), QStringLiteral("Key"), {}),
              QStringLiteral("bm90IGEga2V5IQ=="));
}

TEST_F(SettingsTest, passKeyFollowsThePhraseOfTheInstallation)
{
    {
        TSession s;
        s->setPassKey(QStringLiteral("secret"));
        ASSERT_TRUE(s.finish());
    }
    // Changed on disk between two sessions, so the second one starts with a phrase other than the
    // one the key was enciphered with.
    TMemIniFile global(TSettingsFiles::globalSettingsFileName(false, {}));
    global.WriteString(QStringLiteral("Cipher"), QStringLiteral("Pass key phrase"), QStringLiteral("another phrase"));
    ASSERT_TRUE(global.UpdateFile());
    scriptedPresenter().answerMessage(mrOk);
    TSession s;
    EXPECT_EQ(s->passKeyPhrase(), QStringLiteral("another phrase"));
    EXPECT_TRUE(s->storedPassKey().isEmpty());
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
}

// A wrong phrase deciphers about one key in 256 into something that looks like a key; over
// this many keys and phrases the check value has to tell every one of them.
TEST_F(SettingsTest, passKeyUnderAnotherPhraseIsNeverTakenForAKey)
{
    TSession s;
    // Changes the phrase in the session's own ini object. Each load takes it from there, so the
    // rounds need no disk access.
    const auto usePhrase = [&s](const QString &phrase) {
        s.files->globalSettings().WriteString(QStringLiteral("Cipher"),
                                              QStringLiteral("Pass key phrase"),
                                              phrase);
    };
    // At one false match in 256, about eight of these 2000 rounds would accept a wrong key if the
    // check value did nothing.
    for (int n = 0; n < 2000; ++n) {
        // Lengths from one byte to several blocks, so the last block is full and partly full.
        const QString key =
            QStringLiteral("k\u00E9y %1").arg(n).repeated(n % 4 + 1).left(n % 29 + 1);
        // The key above takes its length from n: for n = 5, "kéy 5" is doubled and cut to 6
        // characters, giving "kéy 5k". Each round also has a phrase of its own.
        const QString phrase = QStringLiteral("phrase %1").arg(n);
        usePhrase(phrase);
        s->setPassKey(key);
        s->writeAttributes();
        const QString stored =
            s.user().ReadString(QStringLiteral("Pass key"), QStringLiteral("Key"), QString());
        // The key is enciphered as Windows-1252, where "é" is one byte. The check value has to
        // stay outside this text, or a plain decipher would return more than the key.
        ASSERT_EQ(cipher::decipher(stored.toLatin1(), phrase), toWindows1252(key))
            << "the stored form is the one other programs read";

        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        usePhrase(QStringLiteral("other phrase %1").arg(n));
        s->loadAttributes(true);
        ASSERT_TRUE(s->storedPassKey().isEmpty()) << "key " << n << " taken under another phrase";
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);

        // The failed load must not have removed the stored text, since the right phrase has to
        // bring the same key back.
        usePhrase(phrase);
        s->loadAttributes(true);
        ASSERT_EQ(s->storedPassKey(), key);
    }
}

// Keys written without a check value, or rewritten by a program that knows none, read as before.
struct StoredKeyCase
{
    const char *name;
    const char *check; // nullptr: none stored; "former": the check of a key stored earlier
};

void PrintTo(const StoredKeyCase &c, std::ostream *os)
{
    *os << c.name;
}

const StoredKeyCase kStoredKeyCases[] = {
    {"noCheck", nullptr},
    {"checkOfAFormerKey", "former"},
    {"checkNotBase64", "not a check!"},
    {"emptyCheck", ""},
};

class StoredPassKey : public SettingsTest, public ::testing::WithParamInterface<StoredKeyCase>
{
};

TEST_P(StoredPassKey, readsAsBefore)
{
    const QString section = QStringLiteral("Pass key");
    QString check;
    // "former" is not stored literally: a real check value is made from another key, so it is well
    // formed and simply does not belong to the key stored below.
    if (GetParam().check && QByteArray(GetParam().check) == "former") {
        TSession s;
        s->setPassKey(QStringLiteral("former key"));
        s->writeAttributes();
        check = s.user().ReadString(section, QStringLiteral("Key check"), QString());
        ASSERT_FALSE(check.isEmpty());
    } else if (GetParam().check) {
        check = QString::fromLatin1(GetParam().check);
    }
    {
        TSession s;
        // Enciphered directly, without setPassKey(), so that no check value is made along with it.
        const auto stored = cipher::encipher("written as before", s->passKeyPhrase());
        ASSERT_TRUE(stored);
        s.user().WriteString(section, QStringLiteral("Key"), QString::fromLatin1(*stored));
        if (GetParam().check)
            s.user().WriteString(section, QStringLiteral("Key check"), check);
        // Saves just what was placed by hand; finish() would first write the object's own settings
        // into the same ini.
        ASSERT_TRUE(s.files->writeAll());
    }
    TSession s;
    EXPECT_EQ(s->storedPassKey(), QStringLiteral("written as before"));
    // A missing, foreign or malformed check value does not by itself condemn a key that deciphers
    // under the current phrase. The reader has to tell this from a key under the wrong phrase,
    // which is refused with a message.
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Checks,
                         StoredPassKey,
                         ::testing::ValuesIn(kStoredKeyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsTest, passKeyReaderAsksThroughTheFormOnlyWhenEmpty)
{
    int asked = 0;
    // Stands in for the form: it counts how often it is opened and sets a key as a user would.
    TFreshInstance<TViewAttributes::TEmailSettingsHook> hook(
        TViewAttributes::TEmailSettingsHook{[&asked](TViewAttributes &attributes) {
            ++asked;
            attributes.setPassKey(QStringLiteral("typed"));
        }});
    TSession s;
    s->writeAttributes();
    EXPECT_EQ(asked, 0) << "internal code reads the field";
    // The first call finds no key and opens the form; the second finds the typed one, so the count
    // stays at one.
    EXPECT_EQ(s->PassKey(), QStringLiteral("typed"));
    EXPECT_EQ(s->PassKey(), QStringLiteral("typed"));
    EXPECT_EQ(asked, 1);
}

// ---- CSV choices ----

struct CsvCase
{
    const char *name;
    const char *stored;
    std::vector<int> chosen;
};

void PrintTo(const CsvCase &c, std::ostream *os)
{
    *os << c.name;
}

// Commas and blanks both separate numbers. Reading stops at the first entry that is no number or
// out of range and keeps what came before: "5, x, 7" chooses only 5, and "-1, 2" nothing at all.
const CsvCase kCsvCases[] = {
    {"listed", "0, 3, 17", {0, 3, 17}},
    {"outOfRangeStops", "0, 3, 999", {0, 3}},
    {"notANumberStops", "5, x, 7", {5}},
    {"negativeStops", "-1, 2", {}},
    {"blanksAndCommas", " 4,6  9 ,", {4, 6, 9}},
    {"empty", "", {}},
};

class CsvChoices : public ::testing::TestWithParam<CsvCase>
{
};

TEST_P(CsvChoices, readAsStored)
{
    std::array<int, TViewAttributes::kCSVFieldCount> entries;
    // Filled with "chosen" beforehand, so the reader has to clear the entries that the text does
    // not name.
    entries.fill(-1);
    TViewAttributes::textToCSVChoices(QString::fromLatin1(GetParam().stored), entries.data(), int(entries.size()));
    std::vector<int> chosen;
    for (int n = 0; n < int(entries.size()); ++n) {
        if (entries[size_t(n)] != 0)
            chosen.push_back(n);
    }
    EXPECT_EQ(chosen, GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(Texts,
                         CsvChoices,
                         ::testing::ValuesIn(kCsvCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CsvChoicesText, writtenAsIndexesJoinedByCommaBlank)
{
    std::array<int, 20> entries{};
    // The same three indexes as in the "listed" case above, so writing and reading are shown to be
    // each other's inverse.
    entries[0] = entries[3] = entries[17] = -1;
    EXPECT_EQ(TViewAttributes::csvChoicesToText(entries.data(), int(entries.size())),
              QStringLiteral("0, 3, 17"));
}

// ---- Haplotype headings ----

TEST_F(SettingsTest, handMadeHeadingSetsAreSplit)
{
    ASSERT_TRUE(makeDataFolders());
    // Ten characters longer than the 50 that are kept of a heading, which shows where it is cut.
    const QString q60 = QString(60, QLatin1Char('q'));
    // "Heading string" lists the names of the sets, separated by a two-character mark, and each
    // name is then a key of its own with three headings. The mark is absent after the last name
    // here but is written after each one when saving.
    const QString text = QStringLiteral("[Haplotype headings]\r\nStatus markers=4\r\n"
                                        "Heading string=One\u00AC`Two\r\nOne=n1;a1;q1\r\nTwo=n2;a2;")
                         + q60 + QStringLiteral("\r\nCurrent heading=1\r\n");
    writeBytes(TSettingsFiles::userSettingsFileName(), text.toUtf8());
    TSession s;
    EXPECT_EQ(s->HapStatusNum(), 4);
    EXPECT_EQ(s->HeadingSetNames(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_EQ(s->CurrentNHeading(), QStringLiteral("n2"));
    EXPECT_EQ(s->CurrentAHeading(), QStringLiteral("a2"));
    EXPECT_EQ(s->CurrentQHeading(), q60.left(50));
    // With two sets only 0 and 1 are valid, so 2 falls back to "none chosen" instead of being
    // kept.
    s->setCurrentHeading(2);
    EXPECT_EQ(s->CurrentHeading(), -1);
    ASSERT_TRUE(s.finish());
    EXPECT_EQ(TMemIniFile(TSettingsFiles::userSettingsFileName())
                  .ReadString(QStringLiteral("Haplotype headings"), QStringLiteral("Heading string"), {}),
              QStringLiteral("One\u00AC`Two\u00AC`"));
}

// ---- Fonts ----

TEST_F(SettingsTest, fontFileRestoresAllNineFonts)
{
    std::vector<TFont> written;
    {
        TSession s;
        // Each font gets its own face and height, such as "Face3" and -13 for index 3, so two
        // fonts swapped on the way would be noticed.
        for (int n = 0; n < 7; ++n) {
            s->originalFont(n).Name = QStringLiteral("Face%1").arg(n);
            s->originalFont(n).Height = -10 - n;
        }
        s->AnnotationFont().Name = QStringLiteral("Annotation face");
        s->LoginMemoFont().Name = QStringLiteral("Memo face");
        s->LoginMemoFont().Style = fsUnderline;
        for (int n = 0; n < 7; ++n)
            written.push_back(s->originalFont(n));
        ASSERT_TRUE(s.finish());
    }
    TSession s;
    // Listed in the order of originalFont(), because the loop compares both with the saved fonts
    // by index.
    const TFont *working[] = {&s->textFont(), &s->ManifestationsFont(), &s->headingFont(),
                              &s->subHeadingFont(), &s->pedigreeCommentFont(), &s->markersFont(),
                              &s->PopupTextFont()};
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(*working[n], written[size_t(n)]) << n;
        EXPECT_EQ(s->originalFont(n), written[size_t(n)]) << n;
    }
    EXPECT_EQ(s->AnnotationFont().Name, QStringLiteral("Annotation face"));
    EXPECT_EQ(s->LoginMemoFont().Name, QStringLiteral("Memo face"));
    EXPECT_EQ(s->LoginMemoFont().Style, TFontStyles(fsUnderline));
}

TEST_F(SettingsTest, fontFileReadStopsAtTheFirstBadLine)
{
    ASSERT_TRUE(makeDataFolders());
    TFont first;
    first.Name = QStringLiteral("First face");
    // The first line identifies the file; then comes one font a line. The good line is kept and
    // the broken one ends the reading, so the fonts after it have their defaults.
    ASSERT_TRUE(writeSideFileLines(TViewAttributes::fontFileName(),
                                   {QStringLiteral("Lineacor font file 1"),
                                    TFontWrapper(first).toLine(),
                                    QStringLiteral("broken line")}));
    TSession s;
    EXPECT_EQ(s->textFont().Name, QStringLiteral("First face"));
    EXPECT_EQ(s->ManifestationsFont().Name, QStringLiteral("Cambria")) << "the rest unchanged";
    EXPECT_EQ(s->ManifestationsFont().size(), 10);
}

TEST_F(SettingsTest, loginMemoInTheOldDefaultFaceBecomesCambria)
{
    ASSERT_TRUE(makeDataFolders());
    QStringList lines{QStringLiteral("Lineacor font file 1")};
    TFont old; // the class library's default: 8-point "MS Sans Serif"
    // All nine fonts get the old face, so the different outcomes below come from the rule for the
    // login memo alone.
    for (int n = 0; n < 9; ++n)
        lines << TFontWrapper(old).toLine();
    ASSERT_TRUE(writeSideFileLines(TViewAttributes::fontFileName(), lines));
    TSession s;
    EXPECT_EQ(s->LoginMemoFont().Name, QStringLiteral("Cambria"));
    EXPECT_EQ(s->LoginMemoFont().size(), 11);
    EXPECT_EQ(s->LoginMemoFont().Style, TFontStyles(fsBold));
    // The annotation font had the same line in the file and keeps it: the old face is replaced
    // only for the login memo.
    EXPECT_EQ(s->AnnotationFont().Name, QStringLiteral("MS Sans Serif"));
}

// ---- Second per-user file, global file, hooks ----

TEST_F(SettingsTest, analysisLocationsComeFromTheSecondFileThenTheUserFileThenTheModels)
{
    ASSERT_TRUE(makeDataFolders());
    writeBytes(TSettingsFiles::secondUserSettingsFileName(),
               "[File locations]\r\nMLINK=/second/mlink/\r\n[Directories]\r\nDot path=/second/dot/\r\n");
    // MLINK is in both files, so the second per-user file has to win; Merlin is only here and
    // shows the fallback.
    writeBytes(TSettingsFiles::userSettingsFileName(),
               "[File locations]\r\nMLINK=/user/mlink/\r\nMerlin=/user/merlin/\r\n");
    const TFreshInstance<TViewAttributes::TDefaultFolderHook> defaultFolders([](eAnalyses kind) {
        return kind == BayesMendelPackage ? QStringLiteral("/usr/bin/") : QString();
    });
    TSession s;
    // BayesMendel is in neither file and gets its default folder, while Tyrer-Cuzick has no
    // default and stays empty.
    EXPECT_EQ(s->analysisLocation(LINKAGEPackage), QStringLiteral("/second/mlink/"));
    EXPECT_EQ(s->analysisLocation(eaMerlin), QStringLiteral("/user/merlin/"));
    EXPECT_EQ(s->analysisLocation(BayesMendelPackage), QStringLiteral("/usr/bin/"));
    EXPECT_EQ(s->analysisLocation(TyrerCuzickPackage), QString());
    EXPECT_EQ(s->analysisLocation(eaDot), QStringLiteral("/second/dot/")) << "the dot path replaces it";
}

TEST_F(SettingsTest, checkoutDurationIsStoredForAdministratorsOnly)
{
    TSession s;
    s->setCheckOutDuration(21);
    // False stands for a user who is not an administrator: the key is left out altogether, though
    // the object keeps the value, and the second call can write it.
    s->writeDialogCloseSettings(false);
    EXPECT_FALSE(s.files->globalSettings().ValueExists(QStringLiteral("User item"),
                                                       QStringLiteral("Checkout duration")));
    s->writeDialogCloseSettings(true);
    EXPECT_EQ(s.files->globalSettings().ReadInteger(QStringLiteral("User item"),
                                                    QStringLiteral("Checkout duration"), 0),
              21);
}

TEST_F(SettingsTest, personalDiagnosesAreSavedWhenChanged)
{
    {
        TSession s;
        // The list is changed through a reference, which the object cannot notice. Callers have to
        // set the changed flag themselves; without it the first write creates no file.
        s->personalDiagnoses() = {QStringLiteral("Cancers"), QStringLiteral("\tBreast")};
        s->writeDialogCloseSettings(false);
        EXPECT_FALSE(QFile::exists(TViewAttributes::personalDiagnosesFileName()));
        s->setPersonalDiagnosesChanged(true);
        s->writeDialogCloseSettings(false);
    }
    EXPECT_TRUE(readBytes(TViewAttributes::personalDiagnosesFileName()).startsWith("\xFF\xFE"));
    TSession s;
    // The leading tab has to survive, so lines may not be trimmed when this file is read.
    EXPECT_EQ(s->personalDiagnoses(), (QStringList{QStringLiteral("Cancers"), QStringLiteral("\tBreast")}));
}

TEST_F(SettingsTest, rezuzUserNameGoesToTheUserObject)
{
    // Declared before the session, so that it outlives the object that may still call the hooks.
    QString held;
    TViewAttributes::setRezuzUserNameHooks([&held] { return held; },
                                           [&held](const QString &name) { held = name; });
    ASSERT_TRUE(makeDataFolders());
    writeBytes(TSettingsFiles::userSettingsFileName(), "[User item]\r\nRezuz user name=JSMITH\r\n");
    TSession s;
    EXPECT_EQ(held, QStringLiteral("JSMITH"));
    // Changed behind the settings' back: writing has to ask the hook for the current name instead
    // of storing the one it loaded.
    held = QStringLiteral("AJONES");
    s->writeAttributes();
    EXPECT_EQ(s.user().ReadString(QStringLiteral("User item"), QStringLiteral("Rezuz user name"), {}),
              QStringLiteral("AJONES"));
}

TEST_F(SettingsTest, rezuzUserNameReadBeforeTheUserObjectIsHandedOver)
{
    ASSERT_TRUE(makeDataFolders());
    writeBytes(TSettingsFiles::userSettingsFileName(), "[User item]\r\nRezuz user name=JSMITH\r\n");
    // Loaded before any hook exists, so the object has to hold on to the name until there is
    // somewhere to hand it.
    TSession s;
    QString held;
    {
        // The hook setter is static and takes no settings object, so this session's object is made
        // the current instance for the call; that is how the waiting name is found.
        const TScopedInstance<TViewAttributes> settingsInPlace(*s.attributes);
        TViewAttributes::setRezuzUserNameHooks([&held] { return held; },
                                               [&held](const QString &name) { held = name; });
    }
    EXPECT_EQ(held, QStringLiteral("JSMITH"));
    // The name was handed over unchanged, so writing it back through the hook must not lose it.
    s->writeAttributes();
    EXPECT_EQ(s.user().ReadString(QStringLiteral("User item"), QStringLiteral("Rezuz user name"), {}),
              QStringLiteral("JSMITH"));
}

TEST_F(SettingsTest, quickDiseasesOutsideOneToNineAreIgnored)
{
    TSession s;
    // Positions count from 1, so 0 and 10 are the nearest invalid ones. Writing there does
    // nothing, and reading gives an empty text or false.
    s->setQDiseases(0, QStringLiteral("x"));
    s->setQDiseases(10, QStringLiteral("x"));
    s->SetQDiseasesAge(10, true);
    EXPECT_EQ(s->getQDiseases(0), QString());
    EXPECT_EQ(s->getQDiseases(10), QString());
    EXPECT_FALSE(s->GetQDiseasesAge(10));
    EXPECT_EQ(s->getCSVFields(-1), 0);
    // CSV fields end at 255 and user fields at 2047; an index outside gives 0, the value of a
    // field not chosen.
    EXPECT_EQ(s->getCSVFields(256), 0);
    s->putCSVUserFields(2048, -1);
    EXPECT_EQ(s->getCSVUserFields(2048), 0);
}

TEST_F(SettingsTest, messageFooterNamesTheVersionWhileTheObjectLives)
{
    {
        TSettingsFiles files;
        TViewAttributes attributes(&files);
        EXPECT_EQ(attributes.VTVersion(), QStringLiteral(LINEACOR_VERSION));
        EXPECT_EQ(messageFooterVersion(), std::optional<QString>(QStringLiteral(LINEACOR_VERSION)));
    }
    // The footer text is tied to the object's lifetime, so messages shown after it is gone name no
    // version.
    EXPECT_FALSE(messageFooterVersion().has_value());
}

TEST_F(SettingsTest, globalFileLiesBesideALibraryOnANetworkDrive)
{
    // The first argument decides: only a library on a network drive has the file beside it, under
    // a different name, and the missing "/" is supplied. With false the library folder is ignored.
    EXPECT_EQ(TSettingsFiles::globalSettingsFileName(true, QStringLiteral("/mnt/share/lineacor")),
              QStringLiteral("/mnt/share/lineacor/Stirpex.ini"));
    EXPECT_EQ(TSettingsFiles::globalSettingsFileName(false, QStringLiteral("/mnt/share/lineacor")),
              folders::commonDataFolder() + QStringLiteral("GlobalVantiroIniFile.ini"));
    TSettingsFiles files(true, fRoot.path());
    EXPECT_TRUE(files.libraryOnNetworkDrive());
    TViewAttributes attributes(&files);
    EXPECT_TRUE(attributes.RunningFromNetwork());
}

TEST_F(SettingsTest, laptopFolderComesFromTheGlobalFile)
{
    TMemIniFile global;
    EXPECT_EQ(laptopFolder(&global), folders::homeFolder() + QStringLiteral("Lineacor/"));
    // A null file is allowed and gives the same folder as one without the key.
    EXPECT_EQ(laptopFolder(nullptr), folders::homeFolder() + QStringLiteral("Lineacor/"));
    global.WriteString(QStringLiteral("Laptop"), QStringLiteral("Folder"), QStringLiteral("/srv/lineacor"));
    // The folder was stored without its "/", which is added on reading so that callers can append
    // a name directly.
    EXPECT_EQ(laptopFolder(&global), QStringLiteral("/srv/lineacor/"));
}

TEST_F(SettingsTest, folderRoutinesEndWithASlash)
{
    EXPECT_EQ(userDataFolder() + QStringLiteral("Lineacor/"), folders::perUserDataFolder());
    EXPECT_TRUE(folders::commonDataFolder().startsWith(commonDataFolder()));
    for (const QString &folder : {userDataFolder(), commonDataFolder(), personalFolder(), tempFolder()})
        EXPECT_TRUE(folder.endsWith(QLatin1Char('/'))) << folder.toStdString();
    ASSERT_TRUE(makeDataFolders());
    EXPECT_TRUE(isWritableFolder(userFolder()));
    // A missing folder counts as not writable and is not created by the question.
    EXPECT_FALSE(isWritableFolder(userFolder() + QStringLiteral("no such folder/")));
    // Whether a folder is writable may be found out by creating a file there; this makes sure that
    // none remains.
    EXPECT_EQ(QDir(userFolder()).entryList(QDir::Files), QStringList()) << "no test file left behind";
}

} // namespace

// ---- Settings from the server ----

TEST_F(SettingsTest, settingsBesideTheLibraryReplaceTheUsersOwnAndDropUnsavedChanges)
{
    QTemporaryDir library;
    ASSERT_TRUE(library.isValid());
    const QString formerLibrary = folders::libraryFolder();
    // This setting is process-wide, so the former folder is put back at the end.
    folders::setLibraryFolder(library.path());
    TSession s;
    s->setHeading(QStringLiteral("Mine, not saved"));

    // Without a copy beside the library nothing changes; only the start-up says so.
    scriptedPresenter().reset();
    // The argument says whether the program is starting up. A missing server copy is normal later
    // on, so only the start-up call that follows shows a message.
    s->UpdateIniSettings(false);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    scriptedPresenter().answerMessage(mrCancel);
    s->UpdateIniSettings(true);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Updating stored settings"));
    EXPECT_EQ(scriptedPresenter().messages[0].content,
              QStringLiteral("The settings file is not on the server."));
    EXPECT_EQ(s->heading(), QStringLiteral("Mine, not saved"));

    // The server copy is looked for under the same file name as the user's own file.
    TMemIniFile server(library.filePath(QFileInfo(s.user().FileName()).fileName()));
    server.WriteString(
        QStringLiteral("Text"), QStringLiteral("Heading"), QStringLiteral("Imposed"));
    ASSERT_TRUE(server.UpdateFile());
    // Now that a copy exists, the object is loaded anew from it. The unsaved heading is gone, and
    // both the object and the user's file hold the server's text.
    s->UpdateIniSettings(true);
    EXPECT_EQ(s->heading(), QStringLiteral("Imposed"));
    EXPECT_EQ(TMemIniFile(s.user().FileName())
                  .ReadString(QStringLiteral("Text"), QStringLiteral("Heading"), QString()),
              QStringLiteral("Imposed"));
    // No intermediate file may remain beside the settings once the exchange is done.
    EXPECT_FALSE(QFile::exists(s.user().FileName() + QStringLiteral(".new")));
    folders::setLibraryFolder(formerLibrary);
}

TEST_F(SettingsTest, settingsFromTheServerKeepTheUsersPassKeyAndTellAFailedCopy)
{
    QTemporaryDir library;
    ASSERT_TRUE(library.isValid());
    const QString formerLibrary = folders::libraryFolder();
    folders::setLibraryFolder(library.path());
    TSession s;
    const QString passKey = QStringLiteral("Pass key");
    s->setPassKey(QStringLiteral("mine"));
    s->writeAttributes();
    // Put straight into the ini and saved at once, so the user's file has a mail setting of its
    // own before the server's arrives.
    ASSERT_TRUE(s.user().WriteString(passKey, QStringLiteral("Target"), QStringLiteral("Dr Own")));
    ASSERT_TRUE(s.user().UpdateFile());
    // The enciphered text is kept for an exact comparison, which shows that the key is carried
    // over and not enciphered anew.
    const QString storedKey = s.user().ReadString(passKey, QStringLiteral("Key"), QString());
    ASSERT_FALSE(storedKey.isEmpty());

    const QString serverName = library.filePath(QFileInfo(s.user().FileName()).fileName());
    {
        TMemIniFile server(serverName);
        server.WriteString(QStringLiteral("Text"), QStringLiteral("Heading"), QStringLiteral("Imposed"));
        server.WriteString(passKey, QStringLiteral("Key"), QStringLiteral("everyone's"));
        // The user has no subject, so this value would show up if the two "Pass key" sections were
        // merged instead of the user's being kept whole.
        server.WriteString(passKey, QStringLiteral("Subject"), QStringLiteral("Server subject"));
        ASSERT_TRUE(server.UpdateFile());
    }
    scriptedPresenter().reset();
    s->UpdateIniSettings(false);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_EQ(s->heading(), QStringLiteral("Imposed"));
    const TMemIniFile written(s.user().FileName());
    EXPECT_EQ(written.ReadString(passKey, QStringLiteral("Key"), QString()), storedKey);
    EXPECT_EQ(s->storedPassKey(), QStringLiteral("mine"));
    EXPECT_EQ(written.ReadString(passKey, QStringLiteral("Target"), QString()), QStringLiteral("Dr Own"));
    EXPECT_EQ(written.ReadString(passKey, QStringLiteral("Subject"), QString()), QString())
        << "the server's mail settings are not the user's";

    // A server copy that cannot be read is told, also when not starting up; the user's file stays.
    {
        QFile tooLarge(serverName);
        ASSERT_TRUE(tooLarge.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One byte over the limit is enough to make reading fail; resize() gives the file that
        // length without any content being written.
        ASSERT_TRUE(tooLarge.resize(TMemIniFile::kMaxFileBytes + 1)) << "a file too large to read";
    }
    scriptedPresenter().answerMessage(mrCancel);
    // Not at start-up, and yet a message is due: a copy that is there but cannot be read is a
    // failure, unlike a copy that is simply absent.
    s->UpdateIniSettings(false);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Updating stored settings"));
    EXPECT_TRUE(scriptedPresenter().messages[0].content.startsWith(
        QStringLiteral("The settings file could not be copied from the server")));
    // The failed copy leaves the settings of the last successful one in force.
    EXPECT_EQ(s->heading(), QStringLiteral("Imposed"));
    folders::setLibraryFolder(formerLibrary);
}
