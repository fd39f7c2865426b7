#include "sources/uOrvaneKeys.h"

#include "foundation/uScopedInstance.h"
#include "foundation/uSendKeys.h"
#include "foundation/uSettingsFiles.h"

#include <gtest/gtest.h>

TEST(OrvaneKeys, pathsFollowThePrefixTheProgramSeesThemWith)
{
    struct Case
    {
        const char16_t *path;
        const char16_t *prefix;
        const char16_t *seen;
    };
    const Case cases[] = {
        {u"/home/ann/f.fam", u"", u"/home/ann/f.fam"},
        {u"/home/ann/f.fam", u"Z:", u"Z:\\home\\ann\\f.fam"},
        {u"/home/ann/f.fam", u"Z:\\", u"Z:\\home\\ann\\f.fam"},
        {u"/home/a b/(x).fam", u"Z:", u"Z:\\home\\a b\\(x).fam"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orvane::pathAsOrvaneSeesIt(QString::fromUtf16(c.path),
                                             QString::fromUtf16(c.prefix)),
                  QString::fromUtf16(c.seen))
            << QString::fromUtf16(c.path).toStdString();
}

TEST(OrvaneKeys, thePrefixComesFromTheUserSettings)
{
    TSettingsFiles files{QString(), QString(), QString()};
    const TScopedInstance<TSettingsFiles> filesInPlace(files);
    EXPECT_EQ(orvane::pathAsOrvaneSeesIt(QStringLiteral("/tmp/q.ged")), QStringLiteral("/tmp/q.ged"));
    ASSERT_TRUE(files.userSettings().WriteString(QStringLiteral("Orvane"),
                                                 QStringLiteral("Path prefix"), QStringLiteral("Z:")));
    EXPECT_EQ(orvane::orvanePathPrefix(), QStringLiteral("Z:"));
    EXPECT_EQ(orvane::pathAsOrvaneSeesIt(QStringLiteral("/tmp/q.ged")), QStringLiteral("Z:\\tmp\\q.ged"));
}

TEST(OrvaneKeys, theProgramsKeyTextsKeepTheirFixedKeysAndEscapeThePaths)
{
    struct Case
    {
        const char *name;
        QString keys;
        QString expected;
    };
    const Case cases[] = {
        {"openAndExport",
         orvane::openAndExportKeys(QStringLiteral("Z:\\f\\smith.fam"), QStringLiteral("Z:\\d\\svtemp.ged")),
         QStringLiteral("%FOZ:\\f\\smith.fam~%FEG%N%NZ:\\d\\svtemp.ged~~~^WN")},
        {"openAndExportWithSpecials",
         orvane::openAndExportKeys(QStringLiteral("/f/a~1+b.fam"), QStringLiteral("/d/50%.ged")),
         QStringLiteral("%FO/f/a{~}1{+}b.fam~%FEG%N%N/d/50{%}.ged~~~^WN")},
        {"folderConversionEnd", orvane::folderConversionEndKeys(), QStringLiteral("% n")},
        {"handOverNoIsolated", orvane::handOverKeys(QStringLiteral("/u/question.ged"), 0),
         QStringLiteral("%FIG/u/question.ged{ENTER}{TAB}{TAB}{TAB}{TAB}G+{TAB}"
                        "{LEFT}{LEFT}{LEFT}{LEFT}{LEFT}{ENTER}orvane{~}2{ENTER}{TAB}{TAB}{TAB}{ENTER}")},
        {"handOverIsolated", orvane::handOverKeys(QStringLiteral("C:\\PEDIGR~1\\question.ged"), 2),
         QStringLiteral("%FIGC:\\PEDIGR{~}1\\question.ged{ENTER}{ENTER}{TAB}{TAB}{TAB}{TAB}G+{TAB}"
                        "{LEFT}{LEFT}{LEFT}{LEFT}{LEFT}{ENTER}orvane{~}2{ENTER}{TAB}{TAB}{TAB}{ENTER}")},
        {"handOverKeepsNotSign", orvane::handOverKeys(QStringLiteral("/u/a\u00acb/question.ged"), 0),
         QStringLiteral("%FIG/u/a\u00acb/question.ged{ENTER}{TAB}{TAB}{TAB}{TAB}G+{TAB}"
                        "{LEFT}{LEFT}{LEFT}{LEFT}{LEFT}{ENTER}orvane{~}2{ENTER}{TAB}{TAB}{TAB}{ENTER}")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.keys, c.expected) << c.name;
        // Every key text parses without a box: each name in braces is a key the sender knows.
        for (const TKeyStep &step : parseSendKeys(c.keys))
            EXPECT_NE(step.kind, TKeyStep::Message) << c.name << " " << step.text.toStdString();
    }
}
