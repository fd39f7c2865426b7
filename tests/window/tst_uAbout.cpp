#include "TScriptedPresenter.h"
#include "foundation/uVerInfo.h"
#include "window/forms/uAbout.h"

#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kStirpex = QStringLiteral(LINEACOR_STIRPEX_FILE);
const QString kFixture = QStringLiteral(LINEACOR_VERINFO_FIXTURE);

QString label(const TAboutBox &box, const char *name)
{
    // A label that is not found yields a text such as "<no DateLabel>", so the comparison fails
    // with its name instead of dereferencing null.
    const auto *found = box.findChild<QLabel *>(QLatin1String(name));
    return found ? found->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QString fileDate(const QString &file)
{
    // The locale is fixed so that the expected month name does not depend on the machine running
    // the test.
    return QLocale(QLocale::English, QLocale::UnitedKingdom)
        .toString(QFileInfo(file).lastModified().date(), QStringLiteral("d MMM yyyy"));
}

class AboutBox : public ::testing::Test
{
protected:
    AboutBox() { scriptedPresenter().reset(); }
    ~AboutBox() override { scriptedPresenter().reset(); }
};

} // namespace

TEST_F(AboutBox, ShowsTheFixtureLibrarysVersionRightsDateAndFileName)
{
    TAboutBox box(nullptr);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Stirpex"));
    box.libraryFile = kFixture;
    box.FormShow();
    EXPECT_EQ(label(box, "ProductLabel"), QFileInfo(kFixture).fileName());
    EXPECT_EQ(label(box, "VersionLabel"), QStringLiteral("Version 2.3.4.5"))
        << "the file version, without brackets when the block has no comments";
    EXPECT_EQ(label(box, "CopyrightLabel"), QStringLiteral("© Nobody"));
    EXPECT_EQ(label(box, "DateLabel"), fileDate(kFixture));
    EXPECT_TRUE(label(box, "MemLbl").startsWith(QStringLiteral("Memory used: ")));
    EXPECT_TRUE(label(box, "MemLbl").endsWith(QLatin1Char('K')));
}

TEST_F(AboutBox, ShowsTheBuiltMainLibrarysOwnVersionSection)
{
    const TVerInfoRes info(kStirpex);
    TAboutBox box(nullptr);
    box.libraryFile = kStirpex;
    box.FormShow();
    EXPECT_EQ(label(box, "ProductLabel"), QFileInfo(kStirpex).fileName());
    QString version = QStringLiteral("Version ") + info.FileVersion();
    // The expected text comes from the library itself, so a new version number needs no change
    // here; comments add a bracketed part only when present.
    if (!info.GetPreDefKeyString(viComments).isEmpty())
        version += QStringLiteral(" (") + info.GetPreDefKeyString(viComments) + QLatin1Char(')');
    EXPECT_EQ(label(box, "VersionLabel"), version);
    EXPECT_EQ(label(box, "CopyrightLabel"), info.GetPreDefKeyString(viLegalCopyright));
    EXPECT_EQ(label(box, "DateLabel"), fileDate(kStirpex));
}

TEST_F(AboutBox, AFileWithoutAVersionBlockShowsNameAndDateOnly)
{
    TAboutBox box(nullptr);
    box.libraryFile = QStringLiteral(LINEACOR_STIRPEX_FILE) + QStringLiteral(".missing");
    box.FormShow();
    EXPECT_EQ(label(box, "VersionLabel"), QString());
    EXPECT_EQ(label(box, "CopyrightLabel"), QString());
    // No file means no modification date, so only the file name is left to show.
    EXPECT_EQ(label(box, "DateLabel"), QString());
    EXPECT_EQ(label(box, "ProductLabel"), QFileInfo(box.libraryFile).fileName());
}

TEST_F(AboutBox, MemoryTextHasThousandsSeparatorsAndAtMostOneDecimal)
{
    // 1234567.25 keeps one decimal and becomes 1,234,567.2, while 1234.96 rounds to 1235.0 and
    // loses the zero decimal.
    const struct
    {
        double kilobytes;
        const char *text;
    } cases[] = {
        {0, "Memory used: 0K"},
        {999, "Memory used: 999K"},
        {12345, "Memory used: 12,345K"},
        {1234567.25, "Memory used: 1,234,567.2K"},
        {1234.96, "Memory used: 1,235K"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TAboutBox::memoryText(c.kilobytes), QLatin1String(c.text)) << c.kilobytes;
    EXPECT_GT(TAboutBox::memoryUsedKB(), 0) << "the resident set of this process";
}

TEST_F(AboutBox, TheWindowsAboutShowsItsOwnBoxFilledThroughThePresenter)
{
    QWidget window;
    auto *box = new TAboutBox(&window);
    box->libraryFile = kFixture;
    QString shownVersion;
    // The label is read while the dialog is being presented; the fixture's version there shows
    // that the box already parented to the window was used.
    scriptedPresenter().answerModal([&shownVersion](QDialog &dialog) {
        shownVersion = label(dynamic_cast<TAboutBox &>(dialog), "VersionLabel");
        return int(mrOk);
    });
    EXPECT_EQ(showAboutBox(&window), mrOk);
    EXPECT_EQ(shownVersion, QStringLiteral("Version 2.3.4.5"));
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{QStringLiteral("TAboutBox")});
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}
