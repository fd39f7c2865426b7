/*
 * Runs the external-source code against small plug-in libraries built from one sample, and checks
 * what the user is told, what the family in memory holds and what the database keeps. A test
 * usually installs libraries, makes a source from them, writes the family and marker replies the
 * sample will hand over, queues the answers to the expected prompts, and then loads. Libraries
 * have to be installed before the source is made, because discovery happens there. Answers have to
 * be queued before the step that asks for them. Loads give 0 for success, -1 for a failure and -2
 * for a cancelled or refused load. Several tests run many cases in one database, so each case
 * takes its own pedigree number.
 */
#include "TPluginSourceFixture.h"
#include "database/uDatabaseSchema.h"
#include "model/uManifestations.h"
#include "sources/uExtDllInterface.h"
#include "sources/uExtPluginReply.h"
#include "window/uLauncherProtocol.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// Codes follow the sorted file names, so these spellings decide the numbers the tests expect:
// FullName, NoData, NoMarkers, NoName, NotALibrary, Sample. The sample sorts last, so any other
// library installed beside it pushes its code up from 527. Renaming one can shift the expected
// codes.
const QString kSample = QStringLiteral("libQZExtSample.so");
const QString kNoName = QStringLiteral("libQZExtNoName.so");
const QString kNoData = QStringLiteral("libQZExtNoData.so");
const QString kNoMarkers = QStringLiteral("libQZExtNoMarkers.so");
const QString kFullName = QStringLiteral("libQZExtFullName.so");
const QString kNotALibrary = QStringLiteral("libQZExtNotALibrary.so");

} // namespace

// ---- discovery ----

// Files x exports x loadable: the menu list, the codes accepted and what the launcher is told.
// Codes follow the files' names, one per file found, named or not.
TEST_F(TPluginSourceTest, discoveryGivesTheMenuListAndTheCodes)
{
    // One set of installed files with everything discovery should derive from it. The order in
    // which files are listed does not matter, since the codes come from the sorted names.
    struct Case
    {
        const char *name;
        QStringList files;
        // Named plug-ins as code and name run together, joined by semicolons without one at the
        // end. A plug-in without a name is left out but still uses up its code.
        QString dbName;
        QList<int> accepted;
        QList<int> refused;
        int messages;       // libraries that could not be loaded, each told once
        QByteArray entries; // the launcher's list of external sources
    };
    // With every kind installed, the sorted files take 527 NoData, 528 NoMarkers, 529 NoName, 530
    // NotALibrary and 531 Sample. The list then shows 527, 528 and 531 only, and 532 is the first
    // code refused. The full-name library fills its whole name buffer without a closing zero, so
    // its entry is the bare code "527". Code 521 is accepted even with no plug-in installed.
    const Case cases[] = {
        {"no plug-in", {}, QString(), {521}, {527}, 0, ""},
        {"one",
         {kSample},
         QStringLiteral("527Sample data"),
         {521, 527},
         {526, 528},
         0,
         "527Sample data;"},
        {"no name only", {kNoName}, QString(), {521, 527}, {528}, 0, ""},
        {"first without a name",
         {kSample, kNoName},
         QStringLiteral("528Sample data"),
         {527, 528},
         {529},
         0,
         "528Sample data;"},
        {"no library first",
         {kNotALibrary, kSample},
         QStringLiteral("528Sample data"),
         {527, 528},
         {529},
         1,
         "528Sample data;"},
        {"a name without its end",
         {kFullName, kSample},
         QStringLiteral("527;528Sample data"),
         {527, 528},
         {529},
         0,
         "527;528Sample data;"},
        {"every kind",
         {kNoData, kNoMarkers, kSample, kNoName, kNotALibrary},
         QStringLiteral("527No families;528No markers;531Sample data"),
         {527, 531},
         {532},
         1,
         "527No families;528No markers;531Sample data;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder starts empty for each case, otherwise files left by the case before would
        // take codes and move the expected ones. The source of that case is already gone, as it
        // lives only inside the loop body.
        QDir(fLibrary).removeRecursively();
        QDir().mkpath(fLibrary);
        for (const QString &file : c.files)
            install(file);
        ui().reset();
        // Queued before the source is made, because an unloadable library is reported during
        // discovery and not at the first load.
        for (int i = 0; i < c.messages; ++i)
            ui().answerMessage(mrOk);
        const auto source = makeSource();
        EXPECT_EQ(source->DBName(), c.dbName);
        // Counts the files found and not the usable plug-ins: a file that is no library still
        // keeps its place, which keeps codes and paths in step.
        EXPECT_EQ(source->dllPathsArray().size(), c.files.size());
        for (const int code : c.accepted)
            EXPECT_TRUE(source->actionsVersionNumber(code)) << code;
        for (const int code : c.refused)
            EXPECT_FALSE(source->actionsVersionNumber(code)) << code;
        // Asserted and not merely expected, because the next lines read the first message and
        // would run past the end of an empty list.
        ASSERT_EQ(int(ui().messages.size()), c.messages);
        if (c.messages > 0) {
            EXPECT_TRUE(ui().messages[0].instruction.startsWith(
                kNotALibrary + QStringLiteral(" library can not be loaded or not found. ")));
            // The text must go on after "found. ", so the message carries a reason behind the
            // fixed wording. That reason is not compared, as it depends on the system's loader.
            EXPECT_FALSE(ui().messages[0].instruction.endsWith(QStringLiteral("found. ")));
        }

        // The start-up registers the source only with a name, and passes its list on.
        TFeatureReplyInput reply;
        // Repeats the registration condition: an empty name list means no external source is
        // registered, even though an unnamed plug-in may be installed and its code accepted.
        reply.externalDllRegistered = !source->DBName().isEmpty();
        reply.pluginList = source->DBName();
        QByteArray entries;
        for (const QByteArray &entry : featureReply(reply).entries)
            entries += entry;
        // Here each entry ends in a semicolon, while DBName() only has them between entries:
        // "527Sample data" becomes "527Sample data;".
        EXPECT_EQ(entries, c.entries);
    }
}

// Offers three things that must be passed over: a library without the QZExt part of the name, one
// with another prefix and ending, and a folder whose name does fit. The sample still getting 527
// shows that skipped entries use up no code.
TEST_F(TPluginSourceTest, discoveryTakesRegularFilesOfThePatternOnly)
{
    install(kSample, QStringLiteral("libOther.so"));
    install(kSample, QStringLiteral("QZExtSample.dll"));
    ASSERT_TRUE(QDir(fLibrary).mkdir(QStringLiteral("libQZExtFolder.so")));
    install(kSample);
    const auto source = makeSource();
    EXPECT_EQ(source->dllPathsArray(), QStringList{kSample});
    EXPECT_EQ(source->DBName(), QStringLiteral("527Sample data"));
    EXPECT_EQ(source->sourceName, QStringLiteral("External Clinical Database;"));
}

// ---- replies ----

// Each reply as the sample delivers it: the load's result, the family and what was stored.
TEST_F(TPluginSourceTest, repliesGiveTheirResultFamilyAndRows)
{
    // row() takes values by their position in the row and leaves the rest empty, so position 1 is
    // the external id and position 2 the first name.
    const QStringList person = row({{1, QStringLiteral("A1")}, {2, QStringLiteral("Ann")}});
    const QStringList other = row({{1, QStringLiteral("A2")}, {2, QStringLiteral("Bob")}});
    // All 42 values of a normal row plus two extra ones, for a file that announces 44 values per
    // row. If the reader stepped by 42 instead, the second row would start two values early.
    QStringList fortyFour = person.mid(0, 42);
    fortyFour << QStringLiteral("x") << QStringLiteral("y");

    // A reply filling the whole buffer, a value of its second row without its end.
    QStringList cutOff = QStringList{QStringLiteral("1")} + fileHead(QStringLiteral("F1"), 2);
    // Two rows are announced and one is given. The rest of the buffer is filled with non-zero
    // bytes, so the first value of the second row runs up to the buffer's end without a closing
    // zero. The buffer length is in UTF-16 units, hence the factor 2 for bytes.
    QByteArray cut = TPluginSourceTest::replyBytes(cutOff + person);
    cut += QByteArray(QZEXT_REPLY_LENGTH * 2 - cut.size(), 'x');

    // One reply and its expected outcome. Failed and cancelled loads leave the family fields
    // empty, since the checks on them are skipped for any result other than 0.
    struct Case
    {
        const char *name;
        QByteArray reply;
        // Written to the settings as Delivered=1 or 0. With 0 the sample still fills the buffer
        // but answers 0, so the load has to go by the answer and not by the buffer's contents.
        bool delivered;
        QStringList inputs; // the pedigree numbers answered, in order
        int result;
        QString failure; // the reason after "External read failed: "
        QString external;
        QStringList ids; // the individuals of the family, by external id
        int newMessage;  // the count told, 0 for no message
    };
    const auto bytes = [](const QStringList &strings) { return replyBytes(strings); };
    const QStringList one = {QStringLiteral("1")};
    // A file's head is seven values: the go-on flag, the marker flag, the family name, the rows,
    // the values per row, the date mask and the female value. Counts are checked against the
    // buffer before use: 100000 rows of 42 values are 4200000, which is refused. A count that is
    // no number is read as 1 for files and as 0 for rows. A reply of zero bytes only is a failure,
    // whereas a written "0" for the files is a normal, empty load.
    const Case cases[] = {
        {"well formed",
         bytes(one + fileHead(QStringLiteral("F1"), 2) + person + other),
         true,
         {QStringLiteral("EXT-1")},
         0,
         QString(),
         QStringLiteral("F1"),
         {QStringLiteral("A1"), QStringLiteral("A2")},
         2},
        {"no file", bytes({QStringLiteral("0")}), true, {}, 0, QString(), QString(), {}, 0},
        {"files not a number count as one",
         bytes(QStringList{QStringLiteral("x")} + fileHead(QStringLiteral("F1"), 1) + person),
         true,
         {QStringLiteral("EXT-1")},
         0,
         QString(),
         QStringLiteral("F1"),
         {QStringLiteral("A1")},
         1},
        {"flag 0 cancels",
         bytes(one
               + fileHead(QStringLiteral("F1"),
                          1,
                          42,
                          QStringLiteral("0"),
                          QStringLiteral("yyyy"),
                          QString(),
                          QStringLiteral("0"))
               + person),
         true,
         {},
         -2,
         QString(),
         QString(),
         {},
         0},
        {"flag not a number cancels",
         bytes(one
               + fileHead(QStringLiteral("F1"),
                          1,
                          42,
                          QStringLiteral("0"),
                          QString(),
                          QString(),
                          QStringLiteral("y"))
               + person),
         true,
         {},
         -2,
         QString(),
         QString(),
         {},
         0},
        {"rows not a number",
         bytes(one
               + QStringList{QStringLiteral("1"),
                             QStringLiteral("0"),
                             QStringLiteral("F1"),
                             QStringLiteral("x"),
                             QStringLiteral("42"),
                             QString(),
                             QString()}
               + person),
         true,
         {QStringLiteral("EXT-1")},
         0,
         QString(),
         QStringLiteral("F1"),
         {},
         0},
        {"fewer than 42 values",
         bytes(one + fileHead(QStringLiteral("F1"), 2, 3)
               + QStringList{QString(),
                             QStringLiteral("A1"),
                             QStringLiteral("Ann"),
                             QString(),
                             QStringLiteral("A2"),
                             QStringLiteral("Bob")}),
         true,
         {QStringLiteral("EXT-1")},
         0,
         QString(),
         QStringLiteral("F1"),
         {QStringLiteral("A1"), QStringLiteral("A2")},
         2},
        {"more than 42 values",
         bytes(one + fileHead(QStringLiteral("F1"), 2, 44) + fortyFour + other
               + QStringList{QStringLiteral("x"), QStringLiteral("y")}),
         true,
         {QStringLiteral("EXT-1")},
         0,
         QString(),
         QStringLiteral("F1"),
         {QStringLiteral("A1"), QStringLiteral("A2")},
         2},
        {"two files",
         bytes(QStringList{QStringLiteral("2")} + fileHead(QStringLiteral("F1"), 1) + person
               + fileHead(QStringLiteral("F2"), 1) + other),
         true,
         {QStringLiteral("EXT-1"), QStringLiteral("EXT-2")},
         0,
         QString(),
         QStringLiteral("F1+F2"),
         {QStringLiteral("A1"), QStringLiteral("A2")},
         2},
        {"not delivered",
         bytes(one + fileHead(QStringLiteral("F1"), 1) + person),
         false,
         {},
         -1,
         QString(),
         QString(),
         {},
         0},
        {"cut off",
         cut,
         true,
         {},
         -1,
         QStringLiteral("a value of the reply has no end inside the buffer."),
         QString(),
         {},
         0},
        {"rows beyond the buffer",
         bytes(one + fileHead(QStringLiteral("F1"), 100000) + person),
         true,
         {},
         -1,
         QStringLiteral("the reply announces 4200000 values, more than its buffer holds."),
         QString(),
         {},
         0},
        {"fewer rows than announced",
         bytes(one + fileHead(QStringLiteral("F1"), 5) + person),
         true,
         {},
         -1,
         QStringLiteral("the reply announces 5 rows but holds only 1."),
         QString(),
         {},
         0},
        {"fewer files than announced",
         bytes(QStringList{QStringLiteral("2")} + fileHead(QStringLiteral("F1"), 1) + person),
         true,
         {},
         -1,
         QStringLiteral("the reply announces 2 files but holds only 1."),
         QString(),
         {},
         0},
        {"nothing written", QByteArray(4, '\0'), true, {}, -1,
         QStringLiteral("the plug-in wrote nothing into its reply."), QString(), {}, 0},
        {"files beyond the buffer",
         bytes({QStringLiteral("2000000000")}),
         true,
         {},
         -1,
         QStringLiteral("the reply announces 2000000000 files, more than its buffer holds."),
         QString(),
         {},
         0},
    };
    // One source serves all cases. The sample reads its settings and reply file anew on every call
    // and keeps nothing between calls, so changing the files is enough to change the reply.
    install(kSample);
    const auto source = makeSource();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        setReply(c.reply);
        // Written for every case, also when it is 1, because a 0 left over from the "not
        // delivered" case would make the following loads fail.
        userSettings().WriteString(section(),
                                   QStringLiteral("Delivered"),
                                   c.delivered ? QStringLiteral("1") : QStringLiteral("0"));
        // The case name becomes part of the pedigree number, for example "EXT-1well formed", so
        // that families stored by earlier cases in the same database do not meet this one.
        const QString number = QStringLiteral("%1").arg(QString::fromLatin1(c.name));
        for (const QString &input : c.inputs)
            ui().answerInput(input + number);
        // Only cases with a failure text queue an answer here. "not delivered" ends in -1 without
        // one, so no answer is queued for it.
        if (!c.failure.isEmpty())
            ui().answerMessage(mrCancel);
        if (c.newMessage > 0)
            ui().answerMessage(mrOk);

        TPedigree pedigree;
        EXPECT_EQ(load(*source, pedigree), c.result);
        // Every queued answer must have been used. This proves that the number was asked once per
        // file and that each expected message really appeared.
        EXPECT_EQ(ui().pending(), 0u);
        if (!c.failure.isEmpty()) {
            ASSERT_FALSE(ui().messages.empty());
            EXPECT_EQ(ui().messages[0].title, QStringLiteral("Reading external pedigree"));
            EXPECT_EQ(ui().messages[0].instruction,
                      QStringLiteral("External read failed: ") + c.failure);
        }
        // A load that failed or was cancelled must leave the family without a database id, and
        // there is nothing further to compare.
        if (c.result != 0) {
            EXPECT_EQ(pedigree.DBPedigreeID(), -1);
            continue;
        }
        // With several files the external number and the family's name both join the file names
        // with a plus sign, as in "F1+F2".
        EXPECT_EQ(pedigree.ExtPedigreeNumber(), c.external);
        EXPECT_EQ(pedigree.name(), c.external);
        QStringList ids;
        // Symbols are compared in order, so this also checks that individuals stand in the order
        // of their rows, across files as well.
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            ids << pedigree.getSymbol(i)->getDBID(ExternalDB);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(pedigree.numNewInds, c.newMessage);
        if (c.newMessage > 0) {
            // The count is the last message of a load. A family with no new individuals shows
            // none, which is why the check hangs on a count above 0.
            EXPECT_EQ(ui().messages.back().instruction,
                      QStringLiteral("%1 new individuals have been added.").arg(c.newMessage));
        }
        if (!c.inputs.isEmpty()) {
            // With two files the number is asked twice and the last answer stays: "EXT-2two files"
            // and not the one given for the first file.
            EXPECT_EQ(pedigree.PedigreeNumber(), c.inputs.last() + number);
            EXPECT_EQ(pedigree.OtherDBType(), ExternalDB);
            // Every file's individuals are written with the family, under its last row.
            EXPECT_EQ(storedIndividuals(pedigree), c.ids.size());
        }
    }
}

// The number prompt proposes the external number as it grows with each file.
TEST_F(TPluginSourceTest, theNumberPromptProposesTheExternalNumbersSoFar)
{
    install(kSample);
    const auto source = makeSource();
    // Both files announce 0 rows, so the load consists of the two prompts alone and no count
    // message needs an answer.
    setReply(QStringList{QStringLiteral("2")} + fileHead(QStringLiteral("F1"), 0)
             + fileHead(QStringLiteral("F2"), 0));
    ui().answerInput(QStringLiteral("EXT-A"));
    ui().answerInput(QStringLiteral("EXT-B"));
    TPedigree pedigree;
    EXPECT_EQ(load(*source, pedigree), 0);
    ASSERT_EQ(ui().inputs.size(), 2u);
    EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Pedigree number"));
    EXPECT_EQ(ui().inputs[0].instruction, QStringLiteral("Please enter the pedigree number"));
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("F1"));
    // By the second prompt the external number already holds both names, although the user
    // answered the first prompt with something else. The proposal comes from the reply and not
    // from earlier answers.
    EXPECT_EQ(ui().inputs[1].initialText, QStringLiteral("F1+F2"));
}

// A failure after rows were stored keeps none of them: the pedigree row, the individuals and
// the diseases the load added go back, and the family forgets their ids.
TEST_F(TPluginSourceTest, aDamagedMarkerReplyLeavesNothingStored)
{
    install(kSample);
    const auto source = makeSource();
    // Counts are taken before the load and compared afterwards, so the test does not depend on
    // what the database holds at the start.
    const int individualsBefore = count(QStringLiteral("SELECT COUNT(*) FROM Individuals"));
    const int diseasesBefore = count(QStringLiteral("SELECT COUNT(*) FROM Manifestations"));
    // The family reply itself is sound and its marker flag "1" makes the load ask for markers too.
    // The row names a mother without a row of her own and a disease, so the load adds individuals
    // and a disease before the marker reply turns out to be bad.
    setReply(QStringList{QStringLiteral("1")}
             + fileHead(QStringLiteral("F1"), 1, 42, QStringLiteral("1"))
             + row({{1, QStringLiteral("A1")},
                    {12, QStringLiteral("M1")},
                    {13, QStringLiteral("Rare disease")}}));
    // One definition, then a count of 900000 individuals that the buffer cannot hold. The
    // definition comes before the bad count, so the marker D11S1 must not be left behind either.
    setMarkers({QStringLiteral("1"), QStringLiteral("11|D11S1"), QStringLiteral("900000")});
    ui().answerInput(QStringLiteral("EXT-R"));
    ui().answerMessage(mrCancel);
    TPedigree pedigree;
    EXPECT_EQ(load(*source, pedigree), -1);
    EXPECT_EQ(ui().messages.back().instruction,
              QStringLiteral("External read failed: the reply announces 900000 individuals, more "
                             "than its buffer holds."));
    EXPECT_EQ(pedigreeRows(QStringLiteral("EXT-R")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Individuals")), individualsBefore);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Manifestations")), diseasesBefore);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GeneticMarkers WHERE MarkerName='D11S1'")),
              0);
    EXPECT_EQ(pedigree.DBPedigreeID(), -1);
    // The individuals stay in the family in memory, but none may keep an id of a row that was
    // taken back. A later save would otherwise point at rows that do not exist.
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        EXPECT_TRUE(pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty()) << i;
    // The disease also stays in the key in memory, and its id returns to -1, the mark of a disease
    // that is not stored.
    EXPECT_EQ(Manifestations().getManifestation(0)->DBID(), -1);
}

// Loads that cannot call what they need stop with a message before anything is stored.
TEST_F(TPluginSourceTest, loadsWithoutTheirTargetStopWithAMessage)
{
    // Sorted by name, these get 527, 528 and 529, which are the codes the cases load.
    install(kNoData);
    install(kNoMarkers);
    install(kNotALibrary);
    ui().answerMessage(mrOk); // the library that cannot be loaded, at discovery
    const auto source = makeSource();
    // Marker flag "2" asks for markers, which is what makes the library without getMarkerData
    // fail. With flag "0" the same family would need no marker call.
    setReply(QStringList{QStringLiteral("1")}
             + fileHead(QStringLiteral("F1"), 1, 42, QStringLiteral("2"))
             + row({{1, QStringLiteral("A1")}}));
    // A code to load and how its one message must begin. Only the beginning is compared, since the
    // text for an unloadable library goes on with the loader's reason.
    struct Case
    {
        int code;
        QString instruction;
    };
    // 521 is accepted as a code during discovery but belongs to no plug-in file, so loading it
    // needs a message of its own.
    const Case cases[] = {
        {527,
         QStringLiteral("External read failed: libQZExtNoData.so delivers no families (no "
                        "getDllData).")},
        {528,
         QStringLiteral("External read failed: libQZExtNoMarkers.so announces markers but "
                        "delivers none (no getMarkerData).")},
        {529, QStringLiteral("libQZExtNotALibrary.so library can not be loaded or not found. ")},
        {521, QStringLiteral("Input type 521 names no family to load.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ui().reset();
        ui().answerMessage(mrCancel);
        TPedigree pedigree;
        EXPECT_EQ(load(*source, pedigree, c.code), -1);
        // Exactly one message: a load that cannot go on must stop at the first problem and not
        // report further ones that follow from it.
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_TRUE(ui().messages[0].instruction.startsWith(c.instruction))
            << ui().messages[0].instruction.toStdString();
        EXPECT_EQ(pedigreeRows(QStringLiteral("F1")), 0);
    }
}

TEST_F(TPluginSourceTest, aUserWhoMayOnlyReadIsRefusedBeforeThePlugInIsCalled)
{
    install(kSample);
    const auto source = makeSource();
    setReply(QStringList{QStringLiteral("1")} + fileHead(QStringLiteral("F1"), 0));
    logOnReadOnly();
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    // The refusal gives -2 like a cancelled load, not -1, because nothing went wrong with the
    // plug-in or its reply.
    EXPECT_EQ(load(*source, pedigree), -2);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("This user may only read pedigrees."));
    // The sample appends a "Last call" line on each call when its section ends the file, so a
    // missing key shows that it was never called.
    EXPECT_TRUE(
        userSettings().ReadString(section(), QStringLiteral("Last call"), QString()).isEmpty());
}

// The settings the program holds reach the plug-in, and what the plug-in writes into its own
// section is kept by the program.
TEST_F(TPluginSourceTest, theSettingsFileIsWrittenBeforeEachCallAndReadBackAfter)
{
    install(kSample);
    const auto source = makeSource();
    // Written ahead of the reply settings. The sample adds its "Last call" line only while its own
    // section is the last one in the file, so this section must not come after it.
    userSettings().WriteString(
        QStringLiteral("Other"), QStringLiteral("Kept"), QStringLiteral("yes"));
    // Only in memory so far: the plug-in can read it only from the file written before its call.
    setReply(QStringList{QStringLiteral("1")}
             + fileHead(QStringLiteral("F1"), 0, 42, QStringLiteral("1")));
    // No markers and no individuals, but the marker flag "1" in the family reply still leads to a
    // second call into the plug-in.
    setMarkers({QStringLiteral("0"), QStringLiteral("0")});
    ui().answerInput(QStringLiteral("EXT-S"));
    TPedigree pedigree;
    EXPECT_EQ(load(*source, pedigree), 0);
    // Each call appended its name to the sample's section, the last one in the file.
    EXPECT_EQ(userSettings().ReadString(section(), QStringLiteral("Last call"), QString()),
              QStringLiteral("getDllData"));
    // Both calls append a line with this key, getDllData first and getMarkerData second. The
    // program keeps the first value and must list the key once, not once per line.
    EXPECT_EQ(userSettings().ReadSection(section()).count(QStringLiteral("Last call")), 1);
    EXPECT_EQ(userSettings().ReadString(QStringLiteral("Other"), QStringLiteral("Kept"), QString()),
              QStringLiteral("yes"));
    // A second reader opens the file from disk, so this compares what was really written with what
    // the program holds in memory.
    TMemIniFile onDisk(userSettings().FileName());
    EXPECT_EQ(onDisk.ReadString(section(), QStringLiteral("Reply file"), QString()),
              userSettings().ReadString(section(), QStringLiteral("Reply file"), QString()));
}

// ---- rows ----

TEST_F(TPluginSourceTest, thePositionTableFillsTheIndividual)
{
    install(kSample);
    const auto source = makeSource();
    // Sets the date format for the length of the test, so the outcome does not depend on the
    // machine's locale.
    TDateFormatGuard format(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));
    // Position 0 is filled with a text that must turn up nowhere. The dates are year, month and
    // day without separators, which is how they are read when the file gives no mask, whatever the
    // display format is.
    setReply(QStringList{QStringLiteral("1")} + fileHead(QStringLiteral("F1"), 1)
             + row({{0, QStringLiteral("ignored")},
                    {1, QStringLiteral("A1")},
                    {2, QStringLiteral("Ann")},
                    {3, QStringLiteral("O'Brien")},
                    {4, QStringLiteral("Smith")},
                    {5, QStringLiteral("Jones")},
                    {6, QStringLiteral("Annie")},
                    {7, QStringLiteral("F")},
                    {8, QStringLiteral("19650312")},
                    {9, QStringLiteral("20010102")},
                    {10, QStringLiteral("36")},
                    {15, QStringLiteral("123 456 7890")},
                    {16, QStringLiteral("Adopted")},
                    {19, QStringLiteral("Line one\r\nLine two")},
                    {23, QStringLiteral("First comment")}}));
    ui().answerInput(QStringLiteral("EXT-P"));
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(*source, pedigree), 0);
    const TSymbol *ann = byExternalID(pedigree, QStringLiteral("A1"));
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->individualID(), QStringLiteral("A1"));
    EXPECT_EQ(ann->FirstName(), QStringLiteral("Ann"));
    EXPECT_EQ(ann->LastName(), QStringLiteral("O'Brien"));
    EXPECT_EQ(ann->maidenName(), QStringLiteral("Smith"));
    EXPECT_EQ(ann->PreviousName(), QStringLiteral("Jones"));
    EXPECT_EQ(ann->knownAs(), QStringLiteral("Annie"));
    EXPECT_EQ(ann->sex(), female);
    EXPECT_EQ(ann->DOB().toQDate(), QDate(1965, 3, 12));
    EXPECT_EQ(ann->DOD().toQDate(), QDate(2001, 1, 2));
    EXPECT_EQ(ann->IndState(), Deceased);
    // The age is taken from its column as it stands: 12 March 1965 to 2 January 2001 is 35 whole
    // years, yet the row says 36 and 36 is kept.
    EXPECT_EQ(ann->ageStr(), QStringLiteral("36"));
    // The text in position 16 does not change the adoption status.
    EXPECT_EQ(ann->AdoptionStatus(), Not_Adopted);
    // A line break inside the value separates the entries, so one value gives two lines of
    // information.
    EXPECT_EQ(ann->AdditionalInfo(),
              (QStringList{QStringLiteral("Line one"), QStringLiteral("Line two")}));
    EXPECT_EQ(ann->comment(), QStringList{QStringLiteral("First comment")});
    // Read back with SQL and not from memory, because the apostrophe in the name is what could
    // break a statement that stores it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Surname FROM Individuals WHERE OtherDatabaseID='A1'"))
                  .toString(),
              QStringLiteral("O'Brien"));
}

// Values of one column at a time, each a row of its own.
TEST_F(TPluginSourceTest, columnValuesAsTheRulesReadThem)
{
    // One row with the values of a single rule, and the check to run on the individual that comes
    // of it.
    struct Case
    {
        const char *name;
        QString mask;
        // The value that marks a female in this file, empty when the file names none. It shares
        // its name with the sex the checks compare against. The lambdas below stand outside this
        // struct, so there the name means the sex.
        QString female;
        std::map<int, QString> values;
        std::function<void(const TSymbol &)> check;
        bool dateWarning;
    };
    // When a file names its female value, any other text counts as male, so "U" gives male.
    // Without one the first letter decides in either case: "f" is female, "Male" is male and "x"
    // is unknown.
    const Case cases[] = {
        {"female value 2",
         QString(),
         QStringLiteral("2"),
         {{7, QStringLiteral("2")}},
         [](const TSymbol &s) { EXPECT_EQ(s.sex(), female); },
         false},
        {"not the female value",
         QString(),
         QStringLiteral("2"),
         {{7, QStringLiteral("U")}},
         [](const TSymbol &s) { EXPECT_EQ(s.sex(), male); },
         false},
        {"first letter f",
         QString(),
         QString(),
         {{7, QStringLiteral("f")}},
         [](const TSymbol &s) { EXPECT_EQ(s.sex(), female); },
         false},
        {"first letter M",
         QString(),
         QString(),
         {{7, QStringLiteral("Male")}},
         [](const TSymbol &s) { EXPECT_EQ(s.sex(), male); },
         false},
        {"other letter",
         QString(),
         QString(),
         {{7, QStringLiteral("x")}},
         [](const TSymbol &s) { EXPECT_EQ(s.sex(), sexUnknown); },
         false},
        {"year and month",
         QStringLiteral("yyyymmdd"),
         QString(),
         {{8, QStringLiteral("196503")}},
         [](const TSymbol &s) {
             // "196503" against the mask yyyymmdd lacks its last two digits. Year and month are
             // kept and the date is marked as having no day, besides the warning.
             EXPECT_EQ(s.DOB().toQDate().year(), 1965);
             EXPECT_EQ(s.DOB().toQDate().month(), 3);
             EXPECT_TRUE(s.DOB().certainty().contains(dcNoDay));
         },
         true},
        {"year only",
         QStringLiteral("yyyymmdd"),
         QString(),
         {{8, QStringLiteral("1965")}},
         [](const TSymbol &s) { EXPECT_EQ(s.DOB().toQDate().year(), 1965); },
         true},
        {"mask against digits",
         QStringLiteral("dd/mm/yyyy"),
         QString(),
         {{8, QStringLiteral("1/3/1965")}},
         [](const TSymbol &) {},
         true},
        {"full name",
         QString(),
         QString(),
         {{20, QStringLiteral("Anna Maria Smith")}},
         [](const TSymbol &s) {
             // The full name is split at its last blank, so "Anna Maria Smith" keeps both
             // forenames together.
             EXPECT_EQ(s.FirstName(), QStringLiteral("Anna Maria"));
             EXPECT_EQ(s.LastName(), QStringLiteral("Smith"));
         },
         false},
        {"full name without blank",
         QString(),
         QString(),
         {{20, QStringLiteral("Smith")}},
         [](const TSymbol &s) {
             // Without a blank the whole text is the surname, and the first name stays empty
             // instead of repeating it.
             EXPECT_TRUE(s.FirstName().isEmpty());
             EXPECT_EQ(s.LastName(), QStringLiteral("Smith"));
         },
         false},
        {"Kenni of the 1900s",
         QString(),
         QString(),
         {{21, QStringLiteral("1203651239")}},
         [](const TSymbol &s) {
             // The digits 12 03 65 are day, month and year, and the closing 9 puts the year in the
             // 1900s: 12 March 1965. In the next case 01 01 01 with a closing 0 gives 1 January
             // 2001. The number also replaces the "A1" of position 1 as individual id and external
             // id, and fills the health number.
             EXPECT_EQ(s.DOB().toQDate(), QDate(1965, 3, 12));
             EXPECT_EQ(s.individualID(), QStringLiteral("1203651239"));
             EXPECT_EQ(s.healthNum(), QStringLiteral("1203651239"));
             EXPECT_EQ(s.getDBID(ExternalDB), QStringLiteral("1203651239"));
         },
         false},
        {"Kenni of the 2000s",
         QString(),
         QString(),
         {{21, QStringLiteral("0101011230")}},
         [](const TSymbol &s) { EXPECT_EQ(s.DOB().toQDate(), QDate(2001, 1, 1)); },
         false},
    };
    install(kSample);
    const auto source = makeSource();
    for (const bool monthFirst : {false, true}) {
        // Kenni dates are day, month, year in every locale.
        TDateFormatGuard format(monthFirst ? QStringLiteral("MM/DD/YYYY")
                                           : QStringLiteral("DD/MM/YYYY"),
                                QLatin1Char('/'));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (monthFirst ? " month first" : " day first"));
            ui().reset();
            // The case table is used twice, so the id is added to a copy. emplace() leaves a value
            // alone that the case has already set for position 1.
            std::map<int, QString> values = c.values;
            values.emplace(1, QStringLiteral("A1"));
            setReply(QStringList{QStringLiteral("1")}
                     + fileHead(QStringLiteral("F1"), 1, 42, QStringLiteral("0"), c.mask, c.female)
                     + row(values));
            // The number carries the case and a 0 or 1 for the date format, because every case is
            // loaded twice into the same database.
            ui().answerInput(
                QStringLiteral("EXT-%1%2").arg(QString::fromLatin1(c.name)).arg(monthFirst));
            // Order matters: the date warning is raised while the rows are read, before the
            // message that counts the new individuals.
            if (c.dateWarning)
                ui().answerMessage(mrOk);
            ui().answerMessage(mrOk);
            TPedigree pedigree;
            ASSERT_EQ(load(*source, pedigree), 0);
            ASSERT_EQ(pedigree.numSymbols(), 1);
            c.check(*pedigree.getSymbol(0));
            if (c.dateWarning) {
                EXPECT_EQ(ui().messages[0].title, QStringLiteral("Interpreting date"));
                // The warning quotes the mask of the file, not the program's own date format,
                // since the mask is what the user has to correct.
                EXPECT_EQ(ui().messages[0].content,
                          QStringLiteral("Please check your date format string (") + c.mask
                              + QLatin1Char(')'));
            }
        }
    }
}

// The twin number as the reply gives it: the number less one, 0 for a text that is no number.
// (Stored, a twin link that names nobody of the family, or the individual itself, is cut.)
TEST(PluginReplyRows, twinNumbersAreReadAsTheRuleSays)
{
    // Reads the reply and builds the family directly, without library or database, because storing
    // would mend the twin links under test. The row helpers are static and can be used without the
    // test class's set-up.
    const QStringList values = TPluginSourceTest::row({{1, QStringLiteral("A1")},
                                                       {22, QStringLiteral("2")}})
                               + TPluginSourceTest::row({{1, QStringLiteral("A2")},
                                                         {22, QStringLiteral("x")}});
    const QByteArray bytes = TPluginSourceTest::replyBytes(
        QStringList{QStringLiteral("1")} + TPluginSourceTest::fileHead(QStringLiteral("F1"), 2)
        + values);
    // The reader takes a length in UTF-16 units, so the byte count is halved. The pointer looks
    // into the byte array, which has to stay alive while it is read.
    const extplugin::TFamilyReply reply = extplugin::readFamilyReply(
        reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    ASSERT_TRUE(reply.errorString.isEmpty());
    TPedigree pedigree;
    // The presenter is shared, so whatever an earlier test left in it is cleared before the number
    // is queued. Building the family asks for that number even without a plug-in.
    scriptedPresenter().reset();
    scriptedPresenter().answerInput(QStringLiteral("EXT-T"));
    ASSERT_EQ(TExternalDllSource::familyFromReply(reply, pedigree), 0);
    ASSERT_EQ(pedigree.numSymbols(), 2);
    EXPECT_EQ(pedigree.getSymbol(0)->TwinID(), 1);
    EXPECT_EQ(pedigree.getSymbol(1)->TwinID(), 0);
}

// The date warning comes once in a load; a short Kenni is told and keeps its ids.
TEST_F(TPluginSourceTest, rowMessagesComeOnceAndGatherTheRest)
{
    install(kSample);
    const auto source = makeSource();
    // Two rows have incomplete dates and two have numbers too short for a Kenni, so the same kind
    // of problem comes up twice. The third row has nothing wrong and must cause no message.
    setReply(QStringList{QStringLiteral("1")} + fileHead(QStringLiteral("F1"), 3)
             + row({{1, QStringLiteral("A1")},
                    {8, QStringLiteral("1965")},
                    {21, QStringLiteral("12036512")}})
             + row({{1, QStringLiteral("A2")},
                    {8, QStringLiteral("196503")},
                    {21, QStringLiteral("1203")}})
             + row({{1, QStringLiteral("A3")}, {8, QStringLiteral("19650312")}}));
    ui().answerInput(QStringLiteral("EXT-M"));
    // Four messages in all: the date warning, the first invalid Kenni, the gathered rest and the
    // count.
    for (int i = 0; i < 4; ++i)
        ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(*source, pedigree), 0);
    ASSERT_EQ(ui().messages.size(), 4u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Interpreting date"));
    // The example in the text is the first date that did not fit. The "196503" of the second row
    // brings no second warning.
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Some dates may have formatting errors - e.g. 1965"));
    EXPECT_EQ(ui().messages[1].title, QStringLiteral("Import from Excel"));
    EXPECT_EQ(ui().messages[1].instruction, QStringLiteral("Invalid Kenni"));
    EXPECT_EQ(ui().messages[1].content, QStringLiteral("12036512"));
    // From the second one on, invalid numbers are gathered into a single message instead of
    // stopping the user at each row.
    EXPECT_TRUE(ui().messages[2].content.contains(QStringLiteral("Invalid Kenni: 1203")));
    EXPECT_EQ(ui().messages[3].instruction, QStringLiteral("3 new individuals have been added."));
    // The individual is found under the short number, not under "A1": even an invalid Kenni takes
    // the place of the id in position 1.
    const TSymbol *first = byExternalID(pedigree, QStringLiteral("12036512"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->healthNum(), QStringLiteral("12036512"));
    EXPECT_EQ(first->DOB().toQDate().year(), 1965);
}

// Parents named in the rows but not given rows of their own are made, counted as new and
// stored before the children point at them.
TEST_F(TPluginSourceTest, parentsAbsentFromTheRowsAreMadeAndStored)
{
    install(kSample);
    const auto source = makeSource();
    // Both children name the same parents. M1 has a row, but only after the children, and D1 has
    // none. A parent must therefore be matched to a later row and made only once.
    setReply(
        QStringList{QStringLiteral("1")} + fileHead(QStringLiteral("F1"), 3)
        + row({{1, QStringLiteral("C1")}, {11, QStringLiteral("D1")}, {12, QStringLiteral("M1")}})
        + row({{1, QStringLiteral("C2")}, {11, QStringLiteral("D1")}, {12, QStringLiteral("M1")}})
        + row({{1, QStringLiteral("M1")}, {7, QStringLiteral("F")}}));
    ui().answerInput(QStringLiteral("EXT-F"));
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(*source, pedigree), 0);
    EXPECT_EQ(ui().messages.back().instruction,
              QStringLiteral("4 new individuals have been added."));
    ASSERT_EQ(pedigree.numSymbols(), 4);
    const int mother = pedigree.symbolIndexFromExternalDBID(QStringLiteral("M1"));
    const int father = pedigree.symbolIndexFromExternalDBID(QStringLiteral("D1"));
    ASSERT_GE(father, 0);
    // A parent made from the father's column has no sex value of its own and is male because of
    // the column it was named in.
    EXPECT_EQ(pedigree.getSymbol(father)->sex(), male);
    for (const char *child : {"C1", "C2"}) {
        const TSymbol *c = byExternalID(pedigree, QString::fromLatin1(child));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->MumID(), mother);
        EXPECT_EQ(c->DadID(), father);
        // Stored parents are the parents' places in the family.
        EXPECT_EQ(scalar(QStringLiteral("SELECT DadID FROM Individuals WHERE OtherDatabaseID='%1'")
                             .arg(QString::fromLatin1(child)))
                      .toInt(),
                  father);
        EXPECT_EQ(scalar(QStringLiteral("SELECT MumID FROM Individuals WHERE OtherDatabaseID='%1'")
                             .arg(QString::fromLatin1(child)))
                      .toInt(),
                  mother);
    }
    EXPECT_EQ(storedIndividuals(pedigree), 4);
}

// A stored family found by the check is updated in place: known ids keep their individuals,
// new ones are added and counted, parents made from the parent columns included.
TEST_F(TPluginSourceTest, addingToAStoredFamilyUpdatesKnownIndividuals)
{
    install(kSample);
    const auto source = makeSource();
    setReply(QStringList{QStringLiteral("1")} + fileHead(QStringLiteral("F1"), 1)
             + row({{1, QStringLiteral("A1")}, {2, QStringLiteral("Ann")}}));
    ui().answerInput(QStringLiteral("EXT-U"));
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(*source, pedigree), 0);
    const QString annID = pedigree.getSymbol(0)->getDBID(PedigreeDB);
    // Put into memory only, to see that an update empties what the new row no longer gives.
    pedigree.getSymbol(0)->AdditionalInfo() << QStringLiteral("cleared on update");

    ui().reset();
    // A1 returns with another first name and a mother without a row, and A2 is new. The new
    // individuals are therefore A2 and M9, which gives the count of 2 expected below.
    setReply(
        QStringList{QStringLiteral("1")} + fileHead(QStringLiteral("F1"), 2)
        + row({{1, QStringLiteral("A1")}, {2, QStringLiteral("Anne")}, {12, QStringLiteral("M9")}})
        + row({{1, QStringLiteral("A2")}, {2, QStringLiteral("Bob")}}));
    ui().answerInput(QStringLiteral("EXT-U"));
    ui().answerMessage(mrOk);
    int checks = 0;
    // Stands in for the check that looks for a stored family of this number. Returning true
    // reports one as found, and adding says whether to update it.
    const TCheckDBPedigree stored = [&checks](TPedigree &, bool &adding, bool allowChange) {
        ++checks;
        EXPECT_TRUE(allowChange);
        adding = true;
        return true;
    };
    // The same family object is loaded again, so the count left by the first load is cleared and
    // the message counts only what this load adds.
    pedigree.numNewInds = 0;
    ASSERT_EQ(load(*source, pedigree, 527, stored), 0);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(source->addingToPedigree);
    EXPECT_EQ(ui().messages.back().instruction,
              QStringLiteral("2 new individuals have been added."));
    ASSERT_EQ(pedigree.numSymbols(), 3);
    // The known individual keeps both its place in the family and its database id. Only its values
    // are replaced.
    EXPECT_EQ(pedigree.getSymbol(0)->FirstName(), QStringLiteral("Anne"));
    EXPECT_TRUE(pedigree.getSymbol(0)->AdditionalInfo().isEmpty());
    EXPECT_EQ(pedigree.getSymbol(0)->getDBID(PedigreeDB), annID);
    // The update must reuse the pedigree row and not add a second one under the same number.
    EXPECT_EQ(pedigreeRows(QStringLiteral("EXT-U")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Forenames FROM Individuals WHERE InternalIndividualID=")
                     + annID)
                  .toString(),
              QStringLiteral("Anne"));
    EXPECT_EQ(storedIndividuals(pedigree), 3);

    // A stored family not to be updated cancels the load.
    ui().reset();
    ui().answerInput(QStringLiteral("EXT-U"));
    // Reports a stored family but declines to add to it, which has to cancel the load with -2 and
    // not overwrite anything.
    const TCheckDBPedigree declined = [](TPedigree &, bool &adding, bool) {
        adding = false;
        return true;
    };
    EXPECT_EQ(load(*source, pedigree, 527, declined), -2);
}

// Diagnoses by name and by code, both with their ages; colours only for diseases new to the key.
TEST_F(TPluginSourceTest, diagnosesByNameAndCodeWithTheirAges)
{
    install(kSample);
    const auto source = makeSource();
    TDateFormatGuard format(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));
    // Diagnoses come as pairs of a disease and an age, with names in positions 13 and 26 and a
    // code in 24. The value beside the code may also be a date. The unknown code Z99 stands twice
    // in one row to show that it is reported once.
    setReply(
        QStringList{QStringLiteral("1")} + fileHead(QStringLiteral("F1"), 3)
        + row({{1, QStringLiteral("A1")},
               {13, QStringLiteral("Breast cancer")},
               {14, QStringLiteral("45")},
               {26, QStringLiteral("Ovarian cancer")},
               {27, QStringLiteral("52")}})
        + row({{1, QStringLiteral("A2")},
               {8, QStringLiteral("19600101")},
               {24, QStringLiteral("C50")},
               {25, QStringLiteral("12/03/2001")}})
        + row(
            {{1, QStringLiteral("A3")}, {24, QStringLiteral("Z99")}, {28, QStringLiteral("Z99")}}));
    ui().answerInput(QStringLiteral("EXT-D"));
    ui().answerMessage(mrOk); // "ICD10 code Z99 was not found in the database", once
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(*source, pedigree), 0);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("ICD10 code Z99 was not found in the database"));

    // Collects the age at each diagnosis in the order the individual holds them. The test of s
    // keeps an unknown id from being dereferenced.
    const auto ages = [&pedigree](const char *id) {
        QList<int> out;
        const TSymbol *s = byExternalID(pedigree, QString::fromLatin1(id));
        for (int i = 0; s && i < s->numManifestations(); ++i)
            out << s->getManifestation(i)->ManifestationStatus().getAgeDiagnosed(1);
        return out;
    };
    EXPECT_EQ(ages("A1"), (QList<int>{45, 52}));
    // Born on 1 January 1960 and diagnosed on 12 March 2001 makes 41 whole years.
    EXPECT_EQ(ages("A2"), QList<int>{41});
    EXPECT_EQ(ages("A3"), QList<int>{});
    // Two diagnoses for A1, one for A2 and none for the unknown code of A3 make 3 stored rows.
    EXPECT_EQ(count(QStringLiteral(
                        "SELECT COUNT(*) FROM IndividualManifestations m JOIN Individuals i "
                        "ON i.InternalIndividualID=m.InternalIndividualID WHERE i.PedigreeID=%1")
                        .arg(pedigree.DBPedigreeID())),
              3);
}

TEST_F(TPluginSourceTest, newDiseasesTakeTheLoadsColoursInTurn)
{
    install(kSample);
    const auto source = makeSource();
    QStringList rows;
    // Twenty individuals, each with a disease of their own, and all of them also with "Disease 0".
    // The repeated one is already in the key, so it must neither add an entry nor use up a colour.
    for (int i = 0; i < 20; ++i)
        rows += row({{1, QStringLiteral("A%1").arg(i)},
                     {13, QStringLiteral("Disease %1").arg(i)},
                     {26, QStringLiteral("Disease 0")}});
    setReply(QStringList{QStringLiteral("1")} + fileHead(QStringLiteral("F1"), 20) + rows);
    ui().answerInput(QStringLiteral("EXT-C"));
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(*source, pedigree), 0);
    ASSERT_EQ(Manifestations().numManifestations(), 20);
    // The table is used in turns of 18: diseases 0 to 17 take its colours in order, then 18 starts
    // again at colour 0 and 19 takes colour 1.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Manifestations().getManifestation(i)->colour(),
                  defaultColourTable()[std::size_t(i % 18)])
            << i;
}

// Marker names that differ only in letter case or accents are one marker, as the server's
// columns take them: each is listed once, the individual keeps the first typing of it, and the
// one message of the check names what was taken as one.
TEST_F(TPluginSourceTest, markerNamesInOtherSpellingsAreOneMarkerNamedInTheCheck)
{
    install(kSample);
    const auto source = makeSource();
    setReply(QStringList{QStringLiteral("1")}
             + fileHead(QStringLiteral("F1"), 1, 42, QStringLiteral("1"))
             + row({{1, QStringLiteral("A1")}}));
    // The marker reply and the text expected from the check come as a pair of helpers, so a change
    // to one of them needs the same change in the other.
    setMarkers(markersInOtherSpellings());
    ui().answerInput(QStringLiteral("EXT-S"));
    ui().answerMessage(mrOk); // the check
    ui().answerMessage(mrOk); // the new individual
    TPedigree pedigree;
    ASSERT_EQ(load(*source, pedigree), 0);
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Names that differ only in letter case or accents were taken as one."));
    EXPECT_EQ(ui().messages[0].content, toldMarkersInOtherSpellings());
    const TSymbol *a1 = byExternalID(pedigree, QStringLiteral("A1"));
    ASSERT_NE(a1, nullptr);
    const QStringList typings{QStringLiteral("D11S1 3/5"), QStringLiteral("D11S2 7/8")};
    EXPECT_EQ(storedTypings(pedigreeDB(), a1->getDBID(PedigreeDB)), typings);
    // Two rows on the chromosome prove that the other spellings were merged before storing and did
    // not become markers of their own.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GeneticMarkers WHERE Chromosome='11'")),
              2);
    // Writes the markers held in memory in the form of the stored typings, name and both alleles,
    // so that one expected list serves for both.
    QStringList held;
    for (int m = 0; m < a1->Markers().numMarkers(); ++m) {
        const TIndMarker &marker = *a1->Markers().getMarker(m);
        held << QStringLiteral("%1 %2/%3").arg(marker.Name()).arg(marker.getAllele(1).allele).arg(
            marker.getAllele(2).allele);
    }
    EXPECT_EQ(held, typings);
}

// Pair i goes to definition i, also when the chromosome holds other markers; unknown ids are
// told; "2" builds the haplotypes.
TEST_F(TPluginSourceTest, markersGoToTheirDefinitions)
{
    install(kSample);
    const auto source = makeSource();
    // This marker is on the chromosome before the load. If pairs were matched by place among the
    // chromosome's markers instead of by definition, the first pair would end up at D11S0.
    exec(QStringLiteral("INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, Rank, "
                        "NumAlleles) VALUES (701, 'D11S0', '11', 0, 4)"));
    setReply(QStringList{QStringLiteral("1")}
             + fileHead(QStringLiteral("F1"), 1, 42, QStringLiteral("2"))
             + row({{1, QStringLiteral("A1")}}));
    // Three definitions are followed by two individuals with three allele pairs each. The second
    // definition has no bar and so defines no marker, and its pair 1/1 is dropped. The third pair
    // of A1 lacks its second allele and is dropped too. Only 3/5 for D11S1 remains. X9 is in no
    // row of the family and is reported.
    setMarkers({QStringLiteral("3"),
                QStringLiteral("11|D11S1\u00acLab"),
                QStringLiteral("no bar"),
                QStringLiteral("11|D11S2"),
                QStringLiteral("2"),
                QStringLiteral("A1"),
                QStringLiteral("3"),
                QStringLiteral("5"),
                QStringLiteral("1"),
                QStringLiteral("1"),
                QStringLiteral("7"),
                QString(),
                QStringLiteral("X9"),
                QStringLiteral("1"),
                QStringLiteral("2"),
                QStringLiteral("1"),
                QStringLiteral("2"),
                QStringLiteral("1"),
                QStringLiteral("2")});
    ui().answerInput(QStringLiteral("EXT-K"));
    ui().answerMessage(mrOk); // Invalid symbol ID
    ui().answerMessage(mrOk);
    TPedigree pedigree;
    ASSERT_EQ(load(*source, pedigree), 0);
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("Invalid symbol ID - \"X9\""));
    const int d11s1 =
        scalar(QStringLiteral("SELECT MarkerID FROM GeneticMarkers WHERE MarkerName='D11S1'"))
            .toInt();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT Provenance FROM GeneticMarkers WHERE MarkerID=%1").arg(d11s1))
            .toString(),
        QStringLiteral("Lab"));
    const TSymbol *a1 = byExternalID(pedigree, QStringLiteral("A1"));
    ASSERT_NE(a1, nullptr);
    ASSERT_EQ(a1->Markers().numMarkers(), 1);
    EXPECT_EQ(a1->Markers().getMarker(0)->Name(), QStringLiteral("D11S1"));
    EXPECT_EQ(a1->Markers().getMarker(0)->DBID(), d11s1);
    EXPECT_EQ(a1->Markers().getMarker(0)->getAllele(1).allele, 3);
    EXPECT_EQ(a1->Markers().getMarker(0)->getAllele(2).allele, 5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IndAlleles WHERE IndividualID=%1")
                        .arg(a1->getDBID(PedigreeDB))),
              1);
    // count() serves here to fetch a single number, the second allele stored for the marker.
    EXPECT_EQ(
        count(QStringLiteral("SELECT Allele2 FROM IndAlleles WHERE IndividualID=%1 AND MarkerID=%2")
                  .arg(a1->getDBID(PedigreeDB))
                  .arg(d11s1)),
        5);
    // Loading haplotypes also turns the display to the chromosome of the loaded markers, as a
    // single chromosome and not as a set.
    EXPECT_EQ(settings().ChromosomeOrSet(), QStringLiteral("11"));
    EXPECT_FALSE(settings().usingChromosomeSet());
    EXPECT_TRUE(pedigree.CurrentMarkers().contains(QStringLiteral("D11S1")));
}

namespace {

/** Every table of the database, row by row, in one hash. */
QByteArray tablesHash(const QSqlDatabase &db)
{
    // Two hashes are equal only if the tables' names and rows are, which lets a test show that a
    // refused load changed nothing, without naming tables. Table names are sorted and rows ordered
    // by their first column, so the hash does not hang on the order the database happens to
    // return.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList tables = db.tables();
    tables.sort();
    for (const QString &table : tables) {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table)));
        hash.addData(table.toUtf8());
        while (query.next())
            for (int c = 0; c < query.record().count(); ++c)
                hash.addData(query.value(c).toString().toUtf8() + '|');
    }
    return hash.result();
}

/** What a family keeps of each individual that the check may change, one line each. */
QStringList checkedFields(const TPedigree &pedigree)
{
    // The fields are external id, first name, mother, father, twin, pregnancy number, pregnancy
    // type and individual id. Parents and twins are places in the family counted from 0, with -1
    // for none. The expected lines in the test below depend on this order.
    QStringList lines;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol &s = *pedigree.getSymbol(i);
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(s.getDBID(ExternalDB), s.FirstName())
                     .arg(s.MumID())
                     .arg(s.DadID())
                     .arg(s.TwinID())
                     .arg(s.PregnancyNum())
                     .arg(int(s.PregnancyType()))
                     .arg(s.individualID());
    }
    return lines;
}

} // namespace

// Replies that would make a family the database should not keep as it stands: the check before
// storing mends it and names the individuals in one message, and the family comes back from the
// database as it was mended; a reply cut short is refused and every table stays as it was.
TEST_F(TPluginSourceTest, hostileRepliesAreMendedBeforeStoringOrLeaveEveryTableAlone)
{
    // Takes the values by copy so that the id can be set in position 1 without touching the
    // caller's map.
    const auto person = [](const char *id, std::map<int, QString> values) {
        values[1] = QString::fromLatin1(id);
        return row(values);
    };
    const QString name5000(5000, QLatin1Char('n'));
    // One damaging reply and what should become of it. A case that gives an announced count is one
    // that must be refused; the others must be mended and stored.
    struct Case
    {
        const char *name;
        QStringList rows; // of one file
        int announced;    // rows the file announces; -1: as many as given
        QString says;     // the check's instruction, or the failure after "External read failed: "
        QStringList found;      // the check's lines, in its message's content
        QStringList after;      // checkedFields of the family stored and read back
    };
    // The messages number individuals from 1, the family's links from 0. With two mothers of each
    // other, "2: mother 1" says that only the second link was cut, so A1 keeps mother 1, which is
    // A2. The circle of twins keeps its links, and all three get pregnancy number 0 and type 4.
    // Two individuals with the same id are both kept and only reported. The long name has no
    // expected lines, because the cut depends on the width of the column.
    const Case cases[] = {
        {"own father",
         person("A1", {{2, QStringLiteral("Al")}, {11, QStringLiteral("A1")}}),
         -1,
         QStringLiteral("Parent links were cut because they made an individual their own "
                        "ancestor."),
         {QStringLiteral("1 (Al): father 1 (Al)")},
         {QStringLiteral("A1|Al|-1|-1|-1|-1|0|A1")}},
        {"mothers of each other",
         person("A1", {{12, QStringLiteral("A2")}}) + person("A2", {{12, QStringLiteral("A1")}}),
         -1,
         QStringLiteral("Parent links were cut because they made an individual their own "
                        "ancestor."),
         {QStringLiteral("2: mother 1")},
         {QStringLiteral("A1||1|-1|-1|-1|0|A1"), QStringLiteral("A2||-1|-1|-1|-1|0|A2")}},
        {"a circle of twins",
         person("A1", {{22, QStringLiteral("2")}}) + person("A2", {{22, QStringLiteral("3")}})
             + person("A3", {{22, QStringLiteral("1")}}),
         -1,
         QStringLiteral("Twin links that did not make one pregnancy were mended."),
         {QStringLiteral("1, 2, 3: one pregnancy")},
         {QStringLiteral("A1||-1|-1|1|0|4|A1"),
          QStringLiteral("A2||-1|-1|2|0|4|A2"),
          QStringLiteral("A3||-1|-1|0|0|4|A3")}},
        {"one id twice",
         person("A1", {{2, QStringLiteral("Al")}}) + person("A1", {{2, QStringLiteral("Bo")}}),
         -1,
         QStringLiteral("Some individuals share an id."),
         {QStringLiteral("outside database id \"A1\": 1 (Al), 2 (Bo)")},
         {QStringLiteral("A1|Al|-1|-1|-1|-1|0|A1"), QStringLiteral("A1|Bo|-1|-1|-1|-1|0|A1")}},
        {"a first name longer than its column",
         person("A1", {{2, name5000}}),
         -1,
         QStringLiteral("Some texts were longer than the pedigree database keeps and were cut."),
         {},
         {}},
        {"fewer rows than announced",
         person("A1", {{2, QStringLiteral("Al")}}),
         5,
         QStringLiteral("the reply announces 5 rows but holds only 1."),
         {},
         {}},
    };
    install(kSample);
    const auto source = makeSource();
    // The width is asked of the database and not written down here, so the expected cut follows
    // the schema.
    const int width = keptTextWidth(pedigreeDB(), QStringLiteral("Individuals"),
                                        QStringLiteral("Forenames"));
    ASSERT_GT(width, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        // Rows are held as one flat list of values, so three rows of 42 values give 126 / 42 = 3
        // rows to announce.
        const int announced = c.announced < 0 ? int(c.rows.size()) / QZEXT_ROW_VALUES : c.announced;
        setReply(QStringList{QStringLiteral("1")} + fileHead(QStringLiteral("F1"), announced)
                 + c.rows);
        const bool refused = c.announced >= 0;
        // Taken for each case anew, since the cases before it have stored families of their own.
        const QByteArray before = tablesHash(pedigreeDB());
        const QString number = QStringLiteral("H-%1").arg(QString::fromLatin1(c.name));
        if (refused) {
            ui().answerMessage(mrCancel);
        } else {
            // A mended load asks for the number, then shows the check's message and last the count
            // of new individuals.
            ui().answerInput(number);
            ui().answerMessage(mrOk);
            ui().answerMessage(mrOk);
        }
        TPedigree pedigree;
        const int result = load(*source, pedigree);
        EXPECT_EQ(ui().pending(), 0u);
        if (refused) {
            EXPECT_EQ(result, -1);
            ASSERT_EQ(ui().messages.size(), 1u);
            EXPECT_EQ(ui().messages[0].instruction,
                      QStringLiteral("External read failed: ") + c.says);
            // The contents of every table are compared, not just their row counts, so a value
            // changed in an existing row would be noticed too.
            EXPECT_EQ(tablesHash(pedigreeDB()), before);
            continue;
        }
        ASSERT_EQ(result, 0);
        ASSERT_EQ(ui().messages.size(), 2u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Reading external pedigree"));
        EXPECT_EQ(ui().messages[0].instruction, c.says);
        if (!c.found.isEmpty()) {
            EXPECT_EQ(ui().messages[0].content, c.found.join(QLatin1Char('\n')));
        }

        // Read back from the database: what was mended is what was stored.
        ASSERT_EQ(pedigree.PedigreeNumber(), number);
        TPedigree stored;
        // Reads into a fresh family, so nothing can be carried over from the one in memory.
        ASSERT_EQ(readBack(pedigree, stored), 0);
        // Memory and database must agree after mending. If only the stored copy were mended, a
        // later save of the family would bring the bad links back.
        EXPECT_EQ(checkedFields(stored), checkedFields(pedigree));
        if (!c.after.isEmpty()) {
            EXPECT_EQ(checkedFields(stored), c.after);
        } else {
            // What remains is the beginning of the name, exactly as many characters as the column
            // keeps.
            EXPECT_EQ(stored.getSymbol(0)->FirstName(), name5000.left(width));
        }
    }
}
