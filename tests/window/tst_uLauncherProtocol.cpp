/*
 * Checks the plain texts and command line switches exchanged with a launcher: the feature reply,
 * the user name reply, the edit menu caption and the library's arguments. Replies are first built
 * as bytes and then written into a buffer the caller owns, so the tests check the content and,
 * separately, that nothing outside the permitted bytes changes. Most tests run a table of cases
 * and put the case into the failure message.
 */
#include "window/uLauncherProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each number is used directly as an index into hasConnectionString, so it must lie inside that
// array; flags that are not named keep their default.
TFeatureReplyInput connections(std::initializer_list<int> withString)
{
    TFeatureReplyInput input;
    for (int i : withString)
        input.hasConnectionString[std::size_t(i)] = true;
    return input;
}

struct ReplyCase
{
    const char *name;
    TFeatureReplyInput input;
    const char *expected;
};

} // namespace

// Letters for what is available come before the '$', the import flags G and C after it, then a
// '_'. When there are entries, each ends in ';' and a second '_' closes the list; without entries
// the single '_' ends the reply.
TEST(FeatureReply, LettersFlagsAndEntriesInTheirOrder)
{
    TFeatureReplyInput defaults = connections({0, 1});
    TFeatureReplyInput gedcomBoth = defaults;
    gedcomBoth.allowGEDCOM = true;
    gedcomBoth.allowOrvane2 = true;
    TFeatureReplyInput oldFilesOnly = defaults;
    oldFilesOnly.allowOrvane2 = true;
    TFeatureReplyInput plugin = defaults;
    plugin.externalDllRegistered = true;
    plugin.allowGEDCOM = true;
    plugin.pluginList = QStringLiteral("527Excel data");
    TFeatureReplyInput external = connections({0, 1, 5});
    external.externalDescription = QStringLiteral("Clinic DB");
    TFeatureReplyInput externalUnnamed = connections({0, 5});
    // The external connection and the registered plug-in source each add their own E, hence
    // "PUEE$", and the 577 entry precedes the plug-in list.
    TFeatureReplyInput both = external;
    both.externalDllRegistered = true;
    both.pluginList = QStringLiteral("527One;528Two");
    // The second file found gave no name: the third keeps its own code.
    TFeatureReplyInput gap = connections({0});
    gap.externalDllRegistered = true;
    gap.pluginList = QStringLiteral("527One;529Three");
    // Five connections and the registration flag give the six letters before the '$'.
    TFeatureReplyInput all = connections({0, 1, 2, 3, 4});
    all.vazeraRegistered = true;
    // With nothing available the two separators still remain.
    TFeatureReplyInput nothing;
    TFeatureReplyInput accented = connections({5});
    // The one UTF-16 character must become the single byte E8; as UTF-8 it would take two bytes
    // and the comparison would fail.
    accented.externalDescription = QStringLiteral("Gen\u00e8ve");

    const ReplyCase cases[] = {
        {"the two default connections", defaults, "PU$_"},
        {"both imports allowed", gedcomBoth, "PU$GC_"},
        {"only the earlier files", oldFilesOnly, "PU$C_"},
        {"one plug-in", plugin, "PUE$G_527Excel data;_"},
        {"external database named", external, "PUE$_577Clinic DB;_"},
        {"external database unnamed", externalUnnamed, "PE$_577External database;_"},
        {"external database first, then plug-ins", both, "PUEE$_577Clinic DB;527One;528Two;_"},
        {"plug-in codes as the plug-in source gives them", gap, "PE$_527One;529Three;_"},
        {"VAZERA registered and every database", all, "WPUSWC$_"},
        {"no connection at all", nothing, "$_"},
        {"Windows-1252 names", accented, "E$_577Gen\xE8ve;_"},
    };
    for (const ReplyCase &c : cases)
        EXPECT_EQ(featureReply(c.input).text(), QByteArray(c.expected)) << c.name;
}

TEST(FeatureReply, WrittenOverTheCallersTextWithoutAZero)
{
    TFeatureReplyInput input = connections({0, 1});
    input.allowGEDCOM = true;
    // The launcher's buffer: its own path and 508 blanks.
    std::string buffer = "/opt/lineacor/Famyra" + std::string(508, ' ');
    const std::string before = buffer;
    // No length is passed, so the room is what lies before the terminating zero: 20 bytes of path
    // and 508 blanks, 528 in all. The five reply bytes replace "/opt/" and the text goes on with
    // "lineacor", with no zero in between.
    const std::size_t written = writeFeatureReply(buffer.data(), featureReply(input));
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(buffer.substr(0, 5), "PU$G_");
    EXPECT_EQ(buffer.substr(5), before.substr(5));
    EXPECT_EQ(buffer.size(), before.size());
}

TEST(FeatureReply, AShortTextLosesWholeEntriesAndNothingPastItsEnd)
{
    TFeatureReplyInput input = connections({0, 5});
    input.externalDescription = QStringLiteral("Clinic");
    input.externalDllRegistered = true;
    input.pluginList = QStringLiteral("527One;528Two");
    // Full reply: "PEE$_577Clinic;527One;528Two;_" (30 bytes).
    struct Case
    {
        std::size_t length;
        const char *expected;
    };
    // Entries are dropped from the end until the rest and the closing '_' fit. "PEE$_" takes 5
    // bytes, the first entry 10, the others 7 each. Length 29 is one short of the full 30, so the
    // last entry goes and 23 bytes remain; 16 just holds the first entry, 15 does not. The letters
    // keep both E's even without entries, and below the 6 bytes of "PEE$__" nothing is written at
    // all.
    const Case cases[] = {
        {30, "PEE$_577Clinic;527One;528Two;_"},
        {29, "PEE$_577Clinic;527One;_"},
        {16, "PEE$_577Clinic;_"},
        {15, "PEE$__"},
        {6, "PEE$__"},
        {5, ""},
        {0, ""},
    };
    for (const Case &c : cases) {
        // The text, its zero, then bytes that must stay untouched.
        std::string buffer(c.length, 'x');
        buffer += '\0';
        buffer += "guard";
        const std::size_t written = writeFeatureReply(buffer.data(), featureReply(input));
        const std::string expected = c.expected;
        EXPECT_EQ(written, expected.size()) << c.length;
        EXPECT_EQ(buffer.substr(0, written), expected) << c.length;
        // A short reply is not padded: at length 29 the 6 bytes after the 23 written ones keep
        // their 'x'.
        EXPECT_EQ(buffer.substr(written, c.length - written), std::string(c.length - written, 'x'))
            << c.length;
        EXPECT_EQ(buffer[c.length], '\0');
        EXPECT_EQ(buffer.substr(c.length + 1), "guard");
    }
}

TEST(UserNameReply, SuffixesAndTheCap)
{
    struct Case
    {
        bool canCopy;
        bool canWrite;
        const char *expected;
    };
    // The suffix appears as soon as it has a letter to carry: c when copying is allowed, e when
    // writing is not. A user who may write but not copy therefore gets the bare name.
    const Case cases[] = {
        {false, true, "jsmith"},
        {false, false, "jsmith|\xAC|e"},
        {true, true, "jsmith|\xAC|c"},
        {true, false, "jsmith|\xAC|ce"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(userNameReply(QStringLiteral("jsmith"), c.canCopy, c.canWrite),
                  QByteArray(c.expected))
            << c.canCopy << c.canWrite;

    // The cap shortens the name and not the suffix: the 5 bytes of the suffix leave room for 250
    // of the 400 letters. Without a suffix all 255 bytes are name.
    const QString longName(400, QLatin1Char('n'));
    const QByteArray capped = userNameReply(longName, true, false);
    EXPECT_EQ(capped.size(), 255);
    EXPECT_TRUE(capped.endsWith("|\xAC|ce"));
    EXPECT_EQ(userNameReply(longName, false, true).size(), 255);

    char buffer[kUserNameBufferSize + 4];
    // Filled with a marker so that a write beyond the 255 bytes and their zero would show in the
    // last four bytes.
    std::memset(buffer, '#', sizeof buffer);
    writeUserNameReply(buffer, capped);
    EXPECT_EQ(buffer[255], '\0');
    EXPECT_EQ(std::string(buffer + 256, 4), "####");
    EXPECT_EQ(userNameFromBuffer(buffer).size(), 255);
}

TEST(UserNameReply, ABufferWithoutZeroIsReadOnlyToItsSize)
{
    char buffer[kUserNameBufferSize + 8];
    std::memset(buffer, 'a', sizeof buffer);
    // The only zero stands 7 bytes past the permitted size, so a reader that looked for it alone
    // would return 7 characters too many.
    buffer[sizeof buffer - 1] = '\0';
    EXPECT_EQ(userNameFromBuffer(buffer).size(), qsizetype(kUserNameBufferSize));
}

// Empty pieces count as positions but give no entry: "A{}{}C" yields 1 and 3. The number therefore
// tells the place in the caption, not the place in the resulting list.
TEST(IndEditCaption, SplitAtEachBracePairNumberedByPosition)
{
    using Entries = std::vector<std::pair<int, QString>>;
    EXPECT_EQ(indEditMenuEntries(QStringLiteral("Edit{}Refresh")),
              (Entries{{1, QStringLiteral("Edit")}, {2, QStringLiteral("Refresh")}}));
    EXPECT_EQ(indEditMenuEntries(QStringLiteral("Only")), (Entries{{1, QStringLiteral("Only")}}));
    EXPECT_EQ(indEditMenuEntries(QStringLiteral("A{}{}C")),
              (Entries{{1, QStringLiteral("A")}, {3, QStringLiteral("C")}}));
    EXPECT_TRUE(indEditMenuEntries(QString()).empty());
    // Numbers outside the accepted range, such as 6, 9 and -1, fall back to 0, while 3 and 5 are
    // kept.
    for (const auto &[given, used] :
         std::vector<std::pair<int, int>>{{0, 0}, {3, 3}, {5, 5}, {6, 0}, {9, 0}, {-1, 0}})
        EXPECT_EQ(indEditConnectionIndex(given), used) << given;
}

TEST(LibraryCommandLine, FlagsAndWhereTheScanStops)
{
    struct Case
    {
        QStringList arguments;
        bool diagnostics;
        bool vazera;
        bool noPicture;
        bool qshire;
    };
    // The order matters for /rte: "-remote" ahead of it hides it, "-rem" behind it comes too late.
    // /QSHIRE is still found behind "-rem". Case and full length count, so /RTE, /qshire and
    // /QSHIRE2 set nothing.
    const Case cases[] = {
        {{}, false, false, false, false},
        {{QStringLiteral("/rte")}, true, false, false, false},
        {{QStringLiteral("-remote"), QStringLiteral("/rte")}, false, false, false, false},
        {{QStringLiteral("/rte"), QStringLiteral("-rem")}, true, false, false, false},
        {{QStringLiteral("/RTE")}, false, false, false, false},
        {{QStringLiteral("/WFC")}, false, true, false, false},
        {{QStringLiteral("x"), QStringLiteral("/VAZERA")}, false, true, false, false},
        {{QStringLiteral("/WTOC"), QStringLiteral("/TS")}, false, true, true, false},
        // The questionnaire's Rezuz look-up: the switch exactly, wherever it stands.
        {{QStringLiteral("-rem"), QStringLiteral("/QSHIRE")}, false, false, false, true},
        {{QStringLiteral("/qshire"), QStringLiteral("/QSHIRE2")}, false, false, false, false},
    };
    for (const Case &c : cases) {
        const TLibraryCommandLine line = scanLibraryCommandLine(c.arguments);
        EXPECT_EQ(line.diagnostics, c.diagnostics) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.vazera, c.vazera) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.noProgressPicture, c.noPicture) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.qshire, c.qshire) << c.arguments.join(u' ').toStdString();
    }
}
