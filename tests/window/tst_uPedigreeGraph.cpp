/*
 * These tests turn a small pedigree into DOT text, write it to a file, run dot on it and read the
 * plain output back as rows of individuals. Some compare the text alone; others put a shell script
 * named dot in a temporary folder and point the settings there, so arguments, failures, time
 * limits and overlapping requests can be provoked without GraphViz. The last group runs the
 * installed program and skips itself when there is none. The dot file and the plain file have
 * fixed paths that the tests share, so a test that depends on their contents writes them first.
 */
#include "TLayoutFixture.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uFolders.h"
#include "window/uPedigreeGraph.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <optional>
#include <set>

namespace {

// Matched as part of whole strings, so the spacing counts, down to the missing blank after the
// comma in label="",height.
const QString kMarriage0 =
    QStringLiteral(R"(m0 [shape=circle, style=filled, label="",height=.2, width=.2] ;)");
const QString kMarriage1 =
    QStringLiteral(R"(m1 [shape=circle, style=filled, label="",height=.2, width=.2] ;)");
const QString kMarriage2 =
    QStringLiteral(R"(m2 [shape=circle, style=filled, label="",height=.2, width=.2] ;)");

// The attribute goes in last, so a percent sign inside it is never taken for a place marker. For
// example node(3, "shape=diamond") gives "3 [shape=diamond ,height=.7, width=.7] ;".
QString node(int id, const char *attribute)
{
    return QStringLiteral("%1 [%2 ,height=.7, width=.7] ;").arg(id).arg(QLatin1String(attribute));
}
QString man(int id)
{
    return node(id, "shape=box, regular=1");
}
QString woman(int id)
{
    return node(id, "shape=circle");
}

// A file that cannot be opened reads the same as an empty one, so callers compare the text or
// check the number made from it.
QString fileText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces whatever the file held. The QFile closes on return, so the bytes are on their way to
// disk before a caller runs the script or reads the file.
bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/** The rows of a layout, each as the set of its individuals. */
std::vector<std::set<int>> rowSets(const TStructuredPedigree &structure)
{
    // Row order is kept but the order within a row is not, because dot may place a couple either
    // way round.
    std::vector<std::set<int>> rows;
    const TGenerationList &generations = structure.generationList();
    for (int g = 0; g < generations.Count(); ++g) {
        std::set<int> row;
        const TIndList &inds = generations.GetItems(g)->inds;
        for (int i = 0; i < inds.Count(); ++i)
            row.insert(inds.GetItems(i)->ID);
        rows.push_back(row);
    }
    return rows;
}

class PedigreeGraph : public LayoutFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // folder for its scripts.
        ASSERT_TRUE(fPrograms.isValid());
        folders::makeFolder(folders::perUserDataFolder(), true);
    }

    /** A stand-in named dot running the shell lines given, in a folder the settings name. */
    void standIn(const QByteArray &lines, bool executable = true)
    {
        // The settings take a folder, not a program path, so the script has to bear the name dot
        // to be found.
        const QString fileName = fPrograms.filePath(QStringLiteral("dot"));
        ASSERT_TRUE(writeFile(fileName, "#!/bin/sh\n" + lines + "\n"));
        // Without the execute bit the file must still count as available, as the last check here
        // demands, so that the failure comes from starting it and not from looking for it.
        QFile::setPermissions(fileName,
                              executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner
                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        fSettings.getAnalysis(eaDot).setLocation(fPrograms.path() + QLatin1Char('/'));
        ASSERT_TRUE(fSettings.getAnalysis(eaDot).isAvailable());
    }

    /** The real dot, or false when GraphViz is not installed here. */
    bool realDot()
    {
        // Looks in this one folder, so a GraphViz installed elsewhere counts as absent. The
        // location stays set afterwards, and the tests rely on that.
        fSettings.getAnalysis(eaDot).setLocation(QStringLiteral("/usr/bin/"));
        return fSettings.getAnalysis(eaDot).isAvailable();
    }

    /** Father 0, mother 1, a son 2 and a child 3 of unknown sex. */
    void couple() { build({{male}, {female}, {male, 1, 0}, {sexUnknown, 1, 0}}); }

    // gtest builds a new fixture for each test, so each begins with an empty folder and no script
    // left by another.
    QTemporaryDir fPrograms;
};

} // namespace

// ---- the DOT text ----

TEST_F(PedigreeGraph, aCoupleWithTwoChildrenGivesOneFamilyWithOneMarriageNode)
{
    couple();
    TPedigreeGraph graph(fPedigree);
    // One entry can hold several DOT statements: the father's declares him, declares the marriage
    // node and joins the two. His entry comes second, after the subgraph line, and the names test
    // below picks it out by that index.
    EXPECT_EQ(graph.graphList(),
              (QStringList{"subgraph family0 { ",
                           man(0) + kMarriage0 + "0 -> m0 [weight=99];",
                           woman(1) + "1 -> m0 [weight=99];",
                           man(2) + "m0 -> 2 [weight=1];",
                           node(3, "shape=diamond") + "m0 -> 3 [weight=1];",
                           "} "}));
}

TEST_F(PedigreeGraph, aPersonInTwoFamiliesIsDeclaredOnceAndEachMarriageNodeOnce)
{
    // A man (0) with two wives (1, 2); his daughter (3) has a child (6) of ambiguous sex with
    // a man who married in (5).
    build({{male}, {female}, {female}, {female, 1, 0}, {male, 2, 0}, {male}, {sexAmbiguous, 3, 5}});
    TPedigreeGraph graph(fPedigree);
    // Families 0 and 1 share man 0, so family 1 opens with the marriage node and his edge alone.
    // Woman 3 is declared as a child in family 0, which leaves a bare "3 -> m2" where she is the
    // mother in family 2.
    EXPECT_EQ(graph.graphList(),
              (QStringList{"subgraph family0 { ",
                           man(0) + kMarriage0 + "0 -> m0 [weight=99];",
                           woman(1) + "1 -> m0 [weight=99];",
                           woman(3) + "m0 -> 3 [weight=1];",
                           "} ",
                           "subgraph family1 { ",
                           kMarriage1 + "0 -> m1 [weight=99];",
                           woman(2) + "2 -> m1 [weight=99];",
                           man(4) + "m1 -> 4 [weight=1];",
                           "} ",
                           "subgraph family2 { ",
                           man(5) + kMarriage2 + "5 -> m2 [weight=99];",
                           "3 -> m2 [weight=99];",
                           node(6, "shape=diamond") + "m2 -> 6 [weight=1];",
                           "} "}));
}

TEST_F(PedigreeGraph, aChildlessCoupleIsAFamilyWithoutChildren)
{
    build({{female}, {male}});
    // No child links these two, so this entry is what makes them a family. The man has the higher
    // number here and still comes first, which shows that the order follows sex and not number.
    fPedigree.noIssueRelationshipList.Add(0, 1, ptNormal);
    TPedigreeGraph graph(fPedigree);
    EXPECT_EQ(graph.graphList(),
              (QStringList{"subgraph family0 { ",
                           man(1) + kMarriage0 + "1 -> m0 [weight=99];",
                           woman(0) + "0 -> m0 [weight=99];",
                           "} "}));
}

TEST_F(PedigreeGraph, namesAreLabelsWithQuotesAndBackslashesEscapedAndControlsDropped)
{
    struct Case
    {
        const char *name;
        const char *first;
        const char *last;
        const char *attribute; // the node's attribute with names shown
    };
    // The \n in each expected label is a backslash and an n, dot's own line break, and it stays
    // when one name is empty. A name ending in one backslash must come out with two, or the
    // label's closing quote would be escaped. "Gr\x01" and "ay" are separate literals because the
    // hex escape would otherwise swallow the a.
    const Case cases[] = {
        {"both names", "John", "Smith", R"(label="John\nSmith")"},
        {"quotes end no string", "Ann \"Jo\"", "Lee", R"(label="Ann \"Jo\"\nLee")"},
        {"a backslash stays one", "O\\Brien", "", R"(label="O\\Brien\n")"},
        {"a trailing backslash cannot eat the quote", "", "Moss\\", R"(label="\nMoss\\")"},
        {"no attribute slips in",
         "x\" image=\"/etc/passwd",
         "",
         R"(label="x\" image=\"/etc/passwd\n")"},
        {"controls are dropped",
         "Ro\tse\n",
         "Gr\x01"
         "ay",
         R"(label="Rose\nGray")"},
        {"neither name gives the shape", "", "", "shape=box, regular=1"},
        {"only controls count as no name", "\t", "\r", "shape=box, regular=1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the pedigree so that the man built next is symbol 0 again, as the expected text
        // assumes.
        fPedigree.FreeObjects();
        build({{male}, {female}, {female, 1, 0}});
        fPedigree.getSymbol(0)->setFirstName(QString::fromUtf8(c.first));
        fPedigree.getSymbol(0)->setLastName(QString::fromUtf8(c.last));
        TPedigreeGraph named(fPedigree);
        named.setDisplayNames(true);
        // value(1) is the father's entry; if the list were too short it would give an empty string
        // and a failed comparison, not a crash.
        EXPECT_EQ(named.graphList().value(1),
                  node(0, c.attribute) + kMarriage0 + "0 -> m0 [weight=99];");
        // Same pedigree, names still set: a new graph leaves them out until it is told to show
        // them.
        TPedigreeGraph plain(fPedigree);
        EXPECT_EQ(plain.graphList().value(1), man(0) + kMarriage0 + "0 -> m0 [weight=99];");
    }
}

TEST_F(PedigreeGraph, theDotFileHoldsOneGraphInUtf8WithLineFeedsHoweverOftenItIsWritten)
{
    couple();
    fPedigree.getSymbol(2)->setFirstName(QStringLiteral("Tomás"));
    TPedigreeGraph graph(fPedigree);
    graph.setDisplayNames(true);
    ASSERT_TRUE(graph.writeDotFile());
    // The second write must replace the first; appending would leave two graphs in the file.
    ASSERT_TRUE(graph.writeDotFile());
    QFile file(TPedigreeGraph::dotFile());
    // Opened without text translation, so a carriage return would show up in the comparison.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The two hex bytes are the UTF-8 form of the accented letter, and the escape ends there
    // because s is no hex digit. Persons 0, 1 and 3 have no name, so they keep their shapes
    // although names are on.
    const QByteArray expected = "digraph G { \n"
                                "subgraph family0 { \n"
                                + man(0).toUtf8() + kMarriage0.toUtf8() + "0 -> m0 [weight=99];\n"
                                + woman(1).toUtf8()
                                + "1 -> m0 [weight=99];\n"
                                  "2 [label=\"Tom\xc3\xa1s\\n\" ,height=.7, width=.7] ;"
                                  "m0 -> 2 [weight=1];\n"
                                + node(3, "shape=diamond").toUtf8()
                                + "m0 -> 3 [weight=1];\n"
                                  "} \n"
                                  "}\n";
    EXPECT_EQ(file.readAll(), expected);
    EXPECT_TRUE(QFileInfo(TPedigreeGraph::dotFile()).isAbsolute());
}

// ---- running dot ----

TEST_F(PedigreeGraph, dotIsRunWithAnArgumentListOnAbsolutePathsInTheCurrentFolder)
{
    couple();
    const QString record = fPrograms.filePath(QStringLiteral("record.txt"));
    // The script records one argument per line, then its working folder. ${2#-o} strips the
    // leading -o from the second argument to get the output path, so the option has to stay second
    // and joined to its path. Something must be written there, since an empty result counts as a
    // failed run.
    standIn("for a in \"$@\"; do echo \"$a\"; done > '" + record.toUtf8() + "'\npwd >> '"
            + record.toUtf8() + "'\necho written > \"${2#-o}\"");
    struct Case
    {
        TDotOutput kind;
        const char *format;
        QString output;
    };
    const Case cases[] = {{doPlain, "-Tplain", TPedigreeGraph::plainFile()},
                          {doJPEG, "-Tjpeg", TPedigreeGraph::jpegFile()}};
    const QString folder = QDir::currentPath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        TPedigreeGraph graph(fPedigree);
        ASSERT_TRUE(graph.writeDotFile());
        ASSERT_TRUE(graph.runDot(c.kind)) << graph.errorString().toStdString();
        // The final empty item stands for the line feed after pwd. Whole-text equality also
        // catches an extra argument, and the script's first > starts the record afresh for each
        // case.
        EXPECT_EQ(
            fileText(record),
            QStringList(
                {QLatin1String(c.format), "-o" + c.output, TPedigreeGraph::dotFile(), folder, ""})
                .join('\n'));
        EXPECT_TRUE(QFileInfo(c.output).isAbsolute());
        EXPECT_EQ(QDir::currentPath(), folder);
    }
}

TEST_F(PedigreeGraph, aRunThatFailsGivesNoPlainListAndSaysWhy)
{
    struct Case
    {
        const char *name;
        QByteArray script;
        bool executable;
        // In milliseconds, while the message speaks of seconds: 200 becomes "0.2 s".
        int limitMs;
        bool ok;
        QString reason;
        QString details;
    };
    const QString plain = TPedigreeGraph::plainFile();
    // Details are dot's error output without its last line feed. "exec sleep" replaces the shell,
    // so the process stopped at the limit is the sleep itself and no child of the script is left
    // behind. The last case writes to the error output as well, yet passes because it exits with 0
    // and fills the file.
    const Case cases[] = {
        {"exit status",
         "echo 'Error: pa.dot: syntax error in line 2 near x' >&2\n"
         "echo 'second line' >&2\nexit 3",
         true,
         kDotTimeLimitMs,
         false,
         "dot ended with exit status 3.",
         "Error: pa.dot: syntax error in line 2 near x\nsecond line"},
        {"no output file",
         "exit 0",
         true,
         kDotTimeLimitMs,
         false,
         "dot wrote nothing to " + plain + ".",
         ""},
        {"an empty output file",
         ": > \"${2#-o}\"",
         true,
         kDotTimeLimitMs,
         false,
         "dot wrote nothing to " + plain + ".",
         ""},
        {"killed by a signal",
         "kill -9 $$",
         true,
         kDotTimeLimitMs,
         false,
         "dot stopped before it finished.",
         ""},
        {"over the time limit",
         "exec sleep 30",
         true,
         200,
         false,
         "dot did not finish within 0.2 s.",
         ""},
        {"cannot be started",
         "exit 0",
         false,
         kDotTimeLimitMs,
         false,
         "dot could not be started.",
         ""},
        {"warnings are no failure",
         "echo 'Warning: node 3 in graph G has no position' >&2\n"
         "printf 'graph 1 2 2\\nstop\\n' > \"${2#-o}\"",
         true,
         kDotTimeLimitMs,
         true,
         "",
         ""},
    };
    couple();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        standIn(c.script, c.executable);
        // The limit is declared before the object that installs it, so it outlives its
        // installation; both end with the round and the next case sets its own.
        TDotTimeLimit limit{c.limitMs};
        const TScopedInstance<TDotTimeLimit> limitInPlace(limit);
        // The last family's layout is still there: it must not be read as this one's.
        ASSERT_TRUE(writeFile(plain, "graph 1 1 1\nnode 0 1 1 1 1\nstop\n"));
        TPedigreeGraph graph(fPedigree);
        const std::optional<QStringList> lines = graph.plainList();
        EXPECT_EQ(lines.has_value(), c.ok);
        // With "exit 0" and the old file left in place, the run would look like a success and
        // return "graph 1 1 1". A missing file and an empty one are equally good after a failure.
        if (c.ok)
            EXPECT_EQ(*lines, (QStringList{"graph 1 2 2", "stop"}));
        else
            EXPECT_FALSE(QFile::exists(plain) && QFileInfo(plain).size() > 0);
        EXPECT_EQ(graph.errorString(), c.reason);
        // When the program cannot be started the details come from the system, whose wording
        // varies, so it is enough that there are some.
        if (c.executable)
            EXPECT_EQ(graph.errorDetails(), c.details);
        else
            EXPECT_FALSE(graph.errorDetails().isEmpty());
    }
}

TEST_F(PedigreeGraph, aDotOverTheLimitIsKilledAndReaped)
{
    couple();
    const QString pidFile = fPrograms.filePath(QStringLiteral("pid"));
    // exec keeps the process number, so the one noted by the shell is also that of the sleep.
    standIn("echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 30");
    // Long enough for the shell to note its pid on a busy machine.
    TDotTimeLimit limit{1500};
    const TScopedInstance<TDotTimeLimit> limitInPlace(limit);
    TPedigreeGraph graph(fPedigree);
    EXPECT_FALSE(graph.plainList().has_value());
    const int pid = fileText(pidFile).trimmed().toInt();
    // Needed before the call below: kill with 0 addresses the caller's own process group and would
    // succeed. An unreadable file gives 0 here.
    ASSERT_GT(pid, 0);
    // Gone, not a zombie: the pid no longer names a process.
    EXPECT_EQ(::kill(pid, 0), -1);
    // Read straight after the call that set it. ESRCH means there is no such process, where EPERM
    // would mean one exists but is out of reach.
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(PedigreeGraph, aRequestWhileDotRunsGetsNoPlainListAndTheRunFinishes)
{
    couple();
    // The first run goes on until the second request has been made, however late that comes.
    const QString go = fPrograms.filePath(QStringLiteral("go"));
    standIn("while [ ! -e '" + go.toUtf8()
            + "' ]; do sleep 0.05; done\n"
              "printf 'graph 1 2 2\\nstop\\n' > \"${2#-o}\"");
    // The starting values are the opposite of what is expected, so the checks fail if the timer's
    // function never runs.
    std::optional<QStringList> during = QStringList{"not asked"};
    QString why;
    QStringList fromLayout = {"not asked"};
    // The timer needs a running event loop, which it gets while plainList below waits for dot, so
    // this request lands in the middle of that run. The file go is written last, because it lets
    // the first dot finish, and both requests must find it still running.
    QTimer::singleShot(100, [&] {
        TPedigreeGraph second(fPedigree);
        during = second.plainList();
        why = second.errorString();
        TStructuredPedigree structure(fPedigree);
        fromLayout = graphLayoutPlainList(structure);
        writeFile(go, "");
    });
    TPedigreeGraph graph(fPedigree);
    const std::optional<QStringList> lines = graph.plainList();
    EXPECT_FALSE(during.has_value());
    EXPECT_EQ(why, "dot is already running.");
    EXPECT_TRUE(fromLayout.isEmpty());
    // The layout function returns just an empty list, so its reason is kept apart. The first run's
    // success does not clear it, as that run was not made for a layout.
    EXPECT_EQ(lastLayoutDotFailure().reason, "dot is already running.");
    ASSERT_TRUE(lines.has_value()) << graph.errorString().toStdString();
    EXPECT_EQ(*lines, (QStringList{"graph 1 2 2", "stop"}));
}

TEST_F(PedigreeGraph, withoutDotNothingRunsAndTheLayoutKeepsWhy)
{
    couple();
    // The folder holds no dot, as this test writes no script.
    fSettings.getAnalysis(eaDot).setLocation(fPrograms.path() + QLatin1Char('/'));
    TStructuredPedigree structure(fPedigree);
    EXPECT_TRUE(graphLayoutPlainList(structure).isEmpty());
    EXPECT_EQ(lastLayoutDotFailure().reason, "The Graphviz program is not available.");
    // The reason outlasts the call that failed and has to be cleared explicitly.
    forgetLayoutDotFailure();
    EXPECT_TRUE(lastLayoutDotFailure().reason.isEmpty());
}

// ---- the real dot ----

TEST_F(PedigreeGraph, theRealDotLaysOutASmallFamilyInRows)
{
    if (!realDot())
        GTEST_SKIP() << "GraphViz is not installed";
    couple();
    TPedigreeGraph graph(fPedigree);
    const std::optional<QStringList> lines = graph.plainList();
    ASSERT_TRUE(lines.has_value()) << graph.errorString().toStdString();
    ASSERT_FALSE(lines->isEmpty());
    EXPECT_TRUE(lines->first().startsWith("graph "));
    TStructuredPedigree structure(fPedigree);
    structure.readPlainLayout(*lines);
    // The marriage node m0 lies between the couple and the children in the graph, but must not
    // give a row of its own.
    EXPECT_EQ(rowSets(structure), (std::vector<std::set<int>>{{0, 1}, {2, 3}}));
}

TEST_F(PedigreeGraph, theRealDotTakesEscapedNames)
{
    if (!realDot())
        GTEST_SKIP() << "GraphViz is not installed";
    couple();
    // Unescaped, the quote after x would end the label and make the rest an attribute, and the
    // last name's final backslash would escape the closing quote.
    fPedigree.getSymbol(0)->setFirstName(QStringLiteral("x\" image=\"/etc/passwd"));
    fPedigree.getSymbol(0)->setLastName(QStringLiteral("O\\Brien\\"));
    fPedigree.getSymbol(1)->setFirstName(QStringLiteral("Ann \"Jo\"\t"));
    TPedigreeGraph graph(fPedigree);
    graph.setDisplayNames(true);
    ASSERT_TRUE(graph.writeDotFile());
    EXPECT_TRUE(graph.runDot(doPlain))
        << graph.errorString().toStdString() << ": " << graph.errorDetails().toStdString();
    // dot can complain and still exit with 0, so a successful run alone would not show that the
    // names were read as meant.
    EXPECT_TRUE(graph.errorDetails().isEmpty()) << graph.errorDetails().toStdString();
}

TEST_F(PedigreeGraph, theLayoutTakesTheRealDotsRowsForAWomanWithTwoHusbands)
{
    if (!realDot())
        GTEST_SKIP() << "GraphViz is not installed";
    build({{female}, {male}, {male}, {female, 0, 1}, {male, 0, 2}});
    const TDotLayoutInstalled installed;
    // Starts false, so a true afterwards can only have been set by Create, which reports here
    // whether it took dot's rows.
    bool usedGraph = false;
    const auto structure = TStructuredPedigree::Create(fPedigree, false, usedGraph, true);
    EXPECT_TRUE(usedGraph);
    EXPECT_TRUE(lastLayoutDotFailure().reason.isEmpty());
    EXPECT_EQ(rowSets(*structure), (std::vector<std::set<int>>{{0, 1, 2}, {3, 4}}));
}
