/*
 * Checks how the launcher's feature and log-on replies are parsed and how a log-on request is
 * built. Rows of the feature table go through buffer() into parseFeatureReply, and the flags,
 * letters and external sources are compared. Log-on replies are decoded from Windows-1252 before
 * parseLogOnName parts the rights from the name, while logOnRequest is called directly with two
 * switches and a name.
 */
#include "caseName.h"
#include "foundation/uAnsi.h"
#include "launcher/uFeatureReply.h"

#include <gtest/gtest.h>

namespace {

// The launcher's buffer: the reply over the start of the program path, then blanks.
QByteArray buffer(const QByteArray &reply)
{
    // The path has 20 characters, so the text is 528 long and a shorter reply leaves that size
    // unchanged. After "PU$_" comes the leftover "/lineacor/famyra", so the parser must stop at
    // the marks or it would read path letters as flags.
    QByteArray path = QByteArrayLiteral("/opt/lineacor/famyra") + QByteArray(508, ' ');
    return reply + path.mid(reply.size());
}

struct ReplyCase
{
    const char *name;
    QByteArray reply;
    // The expected letters, in the order they are read. A C before the dollar is reported as 3 and
    // sets useOrvane3; one after it stays C and sets useOrvane2, so "CSW$CG__" gives "3SWCG".
    const char *letters;
    bool vazera, gedcom, orvane2, orvane3, rezuz;
    // An item is written as three digits, a caption and a semicolon, so "527Excel data;" becomes
    // {"Excel data", 527}. The list needs its closing underscore: without it no item is read,
    // though the E still turns useRezuz on.
    std::vector<TExternalSourceItem> external;
};

std::vector<ReplyCase> cases()
{
    const QByteArray longName(400, 'n');
    return {
        {"defaultConnections", "PU$_", "", false, false, false, false, false, {}},
        {"flagsAfterTheDollar", "PU$GC_", "GC", false, true, true, false, false, {}},
        {"versionThreeRezuzVazera",
         "CSW$CG__",
         "3SWCG",
         true,
         true,
         true,
         true,
         true,
         {{"Rezuz", 517}}},
        {"nothingAllowed", "$__", "", false, false, false, false, false, {}},
        {"externalDatabaseAndPlugin",
         "E$_527Excel data;577External;_",
         "",
         false,
         false,
         false,
         false,
         true,
         {{"Excel data", 527}, {"External", 577}}},
        {"secondEReadsTheListOnce",
         "PUEE$G_577Ext;527Plug;_",
         "G",
         false,
         true,
         false,
         false,
         true,
         {{"Ext", 577}, {"Plug", 527}}},
        {"longListReadWhole",
         "E$_577" + longName + ";_",
         "",
         false,
         false,
         false,
         false,
         true,
         {{QString::fromLatin1(longName), 577}}},
        {"listWithoutClosingBarIsNotRead", "E$_577Ext;", "", false, false, false, false, true, {}},
        {"textAfterTheLastSemicolonIgnored",
         "E$_577Ext;528Half_",
         "",
         false,
         false,
         false,
         false,
         true,
         {{"Ext", 577}}},
        {"cambridge", "O$_", "", false, false, false, false, false, {{"Cambridge", 577}}},
        {"phaseOneStopsAtABlank", "PW G_", "WG", true, true, false, false, false, {}},
        {"notSignInCaption",
         "E$_577Caf\xe9 \xac;_",
         "",
         false,
         false,
         false,
         false,
         true,
         {{QStringLiteral("Caf\u00e9 \u00ac"), 577}}},
    };
}

class FeatureReply : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(FeatureReply, enablesRowsLettersAndSources)
{
    const ReplyCase &c = GetParam();
    const TFeatureFlags flags = parseFeatureReply(buffer(c.reply));
    EXPECT_EQ(flags.letters, QLatin1String(c.letters));
    EXPECT_EQ(flags.useVAZERA, c.vazera);
    EXPECT_EQ(flags.useGEDCOM, c.gedcom);
    EXPECT_EQ(flags.useOrvane2, c.orvane2);
    EXPECT_EQ(flags.useOrvane3, c.orvane3);
    EXPECT_EQ(flags.useRezuz, c.rezuz);
    EXPECT_EQ(flags.externalList, c.external);
}

INSTANTIATE_TEST_SUITE_P(Table, FeatureReply, ::testing::ValuesIn(cases()), caseName);

// The bytes are passed without buffer(), so no dollar, blank or underscore follows and the end of
// the data itself has to end the scan.
TEST(FeatureReply, stopsAtTheEndOfABufferWithoutMarks)
{
    const TFeatureFlags flags = parseFeatureReply(QByteArrayLiteral("CW"));
    EXPECT_TRUE(flags.useOrvane3);
    EXPECT_TRUE(flags.useVAZERA);
}

TEST(ExternalSource, itemWithoutANumberIsSkipped)
{
    EXPECT_EQ(parseExternalSource(QStringLiteral("577Ext;")), (TExternalSourceItem{"Ext", 577}));
    // There is no result when the three leading digits are missing or incomplete.
    EXPECT_FALSE(parseExternalSource(QStringLiteral("abcExt")));
    EXPECT_FALSE(parseExternalSource(QStringLiteral("57")));
}

struct NameCase
{
    const char *name;
    QByteArray reply;
    const char *userName;
    bool canCheckInOut;
    bool readOnly;
};

// The marker |¬| introduces the rights: c sets canCheckInOut and e sets readOnly. Marker and
// rights are cut as ten characters and the text after them is kept, so "anna|¬|c123456tail" leaves
// "annatail". A bar without the not sign stays in the name.
class LogOnName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(LogOnName, readsTheRightsAndCutsThem)
{
    const NameCase &c = GetParam();
    // The not sign is the byte AC in Windows-1252, so decoding has to come before the search for
    // the marker.
    const TLogOnName name = parseLogOnName(fromWindows1252(c.reply));
    EXPECT_EQ(name.userName, QLatin1String(c.userName));
    EXPECT_EQ(name.canCheckInOut, c.canCheckInOut);
    EXPECT_EQ(name.readOnly, c.readOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    LogOnName,
    ::testing::Values(NameCase{"plain", "anna", "anna", false, false},
                      NameCase{"copy", "anna|\xac|c", "anna", true, false},
                      NameCase{"readOnly", "anna|\xac|e", "anna", false, true},
                      NameCase{"both", "anna|\xac|ce", "anna", true, true},
                      NameCase{"tenCharactersGo", "anna|\xac|c123456tail", "annatail", true, false},
                      NameCase{"barWithoutNotSign", "an|na", "an|na", false, false}),
    caseName);

// A refused name gives an empty request, not a shortened or cleaned one.
TEST(LogOnRequest, sendsOnlyNamesOfLettersAndDigitsThatFit)
{
    EXPECT_EQ(logOnRequest(false, false, QStringLiteral("anna7")), "anna7");
    EXPECT_EQ(logOnRequest(false, false, QStringLiteral("Ren\u00e9")), "Ren\xe9");
    EXPECT_EQ(logOnRequest(false, false, QString()), "");
    // A stored name carrying the launcher's own marks logs nobody on by itself.
    EXPECT_EQ(logOnRequest(false, false, QStringLiteral("x@FAMREC@)")), "");
    EXPECT_EQ(logOnRequest(false, false, QStringLiteral("anna|PeekModeGuestVisits")), "");
    EXPECT_EQ(logOnRequest(false, false, QStringLiteral("an na")), "");
    // Not in Windows-1252.
    EXPECT_EQ(logOnRequest(false, false, QStringLiteral("\u0416enya")), "");

    // The second switch appends a suffix to an accepted name; the first replaces the whole request
    // with a fixed text and wins when both are set.
    EXPECT_EQ(logOnRequest(false, true, QStringLiteral("anna")), "anna|PeekModeGuestVisits");
    EXPECT_EQ(logOnRequest(false, true, QStringLiteral("an|na")), "");
    EXPECT_EQ(logOnRequest(true, false, QStringLiteral("anna")), "@FAMREC@)");
    EXPECT_EQ(logOnRequest(true, true, QStringLiteral("anna")), "@FAMREC@)");
}

TEST(LogOnRequest, neverMoreThan255Bytes)
{
    const QString fits(255, QLatin1Char('a'));
    EXPECT_EQ(logOnRequest(false, false, fits).size(), 255);
    EXPECT_EQ(logOnRequest(false, false, fits + QLatin1Char('a')), "");
    // The suffix "|PeekModeGuestVisits" takes 20 bytes, so 235 letters fill the 255 exactly; one
    // more would make 256, and the request comes back empty.
    const QString openFits(255 - 20, QLatin1Char('a'));
    EXPECT_EQ(logOnRequest(false, true, openFits).size(), 255);
    EXPECT_EQ(logOnRequest(false, true, openFits + QLatin1Char('a')), "");
}

} // namespace
