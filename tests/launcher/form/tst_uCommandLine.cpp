/*
 * Checks parseCommandLine against a table whose rows pair arguments with the TCommandLine they
 * must produce. cases() builds the rows, with() fills in an expected result, and one parameterised
 * test compares the two field by field. The rows pin down the rules of the switches: case matters,
 * the program name is not read, unknown parameters are ignored, and a later number or Vazera
 * switch replaces the earlier one.
 */
#include "caseName.h"
#include "launcher/uCommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace {

// An expected value of {} is a default TCommandLine, meaning that no switch was recognised.
struct CommandLineCase
{
    // Becomes part of the test's name through caseName, so googletest needs it unique and made of
    // letters, digits or underscores.
    const char *name;
    QStringList arguments; // the program first
    TCommandLine expected;
};

// Starts from a default TCommandLine and applies change, so a row lists just the fields its
// switches set, and the comparison shows that the others kept their defaults.
TCommandLine with(std::function<void(TCommandLine &)> change)
{
    TCommandLine line;
    change(line);
    return line;
}

const QString kProgram = QStringLiteral("/opt/lineacor/famyra");

std::vector<CommandLineCase> cases()
{
    // Forty characters over the 260 that the row gedcomNameCutAt260 expects to be kept.
    const QString longName = QString(300, QLatin1Char('x'));
    return {
        {"nothing", {kProgram}, {}},
        {"programPathLikeASwitchIsNotRead", {QStringLiteral("/G/opt/famyra")}, {}},
        {"programNamedRNIsNotRead", {QStringLiteral("/RN12")}, {}},
        {"remote", {kProgram, QStringLiteral("/TS")}, with([](auto &l) { l.fIsRemote = true; })},
        {"silent", {kProgram, QStringLiteral("/S")}, with([](auto &l) {
             l.runSilentAsReadOnly = true;
         })},
        {"matchesAreCaseSensitive",
         {kProgram, QStringLiteral("/ts"), QStringLiteral("/s"), QStringLiteral("/rn5")},
         {}},
        {"wholeParameterOnly", {kProgram, QStringLiteral("/TSX"), QStringLiteral("/SX")}, {}},
        {"gedcomFile", {kProgram, QStringLiteral("/Gfamily.ged")}, with([](auto &l) {
             l.gedcomMode = true;
             l.gedcomFileName = QStringLiteral("family.ged");
         })},
        {"gedcomNameCutAt260", {kProgram, QStringLiteral("/G") + longName}, with([&](auto &l) {
             l.gedcomMode = true;
             l.gedcomFileName = longName.left(260);
         })},
        {"number", {kProgram, QStringLiteral("/RN1234")}, with([](auto &l) {
             l.numberMode = true;
             l.familyNumber = QStringLiteral("1234");
         })},
        {"laterNumberOverwrites",
         {kProgram, QStringLiteral("/RN1"), QStringLiteral("/RN2")},
         with([](auto &l) {
             l.numberMode = true;
             l.familyNumber = QStringLiteral("2");
         })},
        {"openWithUser", {kProgram, QStringLiteral("/OPEN:joe\\77")}, with([](auto &l) {
             // The parameter holds one backslash, written twice for C++. The text before it is the
             // user, joe, and the text after it the number, 77; numberMode keeps its default
             // although familyNumber is set.
             l.openMode = true;
             l.runSilentAsReadOnly = true;
             l.openUserName = QStringLiteral("joe");
             l.familyNumber = QStringLiteral("77");
         })},
        {"openWithoutBackslashIsANumber", {kProgram, QStringLiteral("/OPEN 77")}, with([](auto &l) {
             l.openMode = true;
             l.runSilentAsReadOnly = true;
             // Without a backslash all the text after the separator is the number, and
             // openUserName keeps its default.
             l.familyNumber = QStringLiteral("77");
         })},
        {"openSplitsAtTheFirstBackslash",
         {kProgram, QStringLiteral("/OPEN:a\\b\\c")},
         with([](auto &l) {
             l.openMode = true;
             l.runSilentAsReadOnly = true;
             l.openUserName = QStringLiteral("a");
             l.familyNumber = QStringLiteral("b\\c");
         })},
        {"gedcomAndNumberBothKept",
         {kProgram, QStringLiteral("/RN5"), QStringLiteral("/Gf.ged"), QStringLiteral("/S")},
         with([](auto &l) {
             l.numberMode = true;
             l.familyNumber = QStringLiteral("5");
             l.gedcomMode = true;
             l.gedcomFileName = QStringLiteral("f.ged");
             l.runSilentAsReadOnly = true;
         })},
        {"newFamilyAndVazeraSwitches",
         {kProgram, QStringLiteral("/QTOC"), QStringLiteral("/WTOC")},
         with([](auto &l) {
             l.qtoc = true;
             // /WTOC gives 325; in the next row /WFC follows it and 315 takes its place.
             l.vazeraCode = 325;
         })},
        {"lastVazeraSwitchWins",
         {kProgram, QStringLiteral("/WTOC"), QStringLiteral("/WFC")},
         with([](auto &l) { l.vazeraCode = 315; })},
        {"otherParametersIgnored",
         {kProgram, QStringLiteral("-rem"), QStringLiteral("/rte"), QStringLiteral("file")},
         {}},
    };
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase>
{
};

// Fields are compared one at a time, so a failure names the field. A field added to TCommandLine
// goes unchecked here until it gets its own line.
TEST_P(CommandLine, readsFromTheFirstParameterOn)
{
    const TCommandLine got = parseCommandLine(GetParam().arguments);
    const TCommandLine &want = GetParam().expected;
    EXPECT_EQ(got.fIsRemote, want.fIsRemote);
    EXPECT_EQ(got.runSilentAsReadOnly, want.runSilentAsReadOnly);
    EXPECT_EQ(got.gedcomMode, want.gedcomMode);
    EXPECT_EQ(got.gedcomFileName, want.gedcomFileName);
    EXPECT_EQ(got.numberMode, want.numberMode);
    EXPECT_EQ(got.openMode, want.openMode);
    EXPECT_EQ(got.openUserName, want.openUserName);
    EXPECT_EQ(got.familyNumber, want.familyNumber);
    EXPECT_EQ(got.qtoc, want.qtoc);
    EXPECT_EQ(got.vazeraCode, want.vazeraCode);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, ::testing::ValuesIn(cases()), caseName);

} // namespace
