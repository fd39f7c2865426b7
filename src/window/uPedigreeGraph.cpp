/*
 * Turns a family into DOT text, has Graphviz lay it out in a child process and hands the plain
 * layout back as lines. The path runs from plainList() through writeDotFile(), dotText() and
 * graphList() to pa.dot, then through runDot() to pa.txt, which is read back. A failing step
 * returns false or nothing and leaves its reason in the graph object; graphLayoutPlainList()
 * copies that reason to a record that outlives its local graph. The graph objects share the same
 * file names, so one file-wide flag guards the runs of them all.
 */
#include "window/uPedigreeGraph.h"

#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uBusyCursor.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uProcessWait.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/uStructuredPedigree.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>

#include <utility>

namespace {

const QString kRunningTitle = QStringLiteral("Running the graphics processor");
// The most lines of dot's error output a message repeats.
constexpr int kErrorLinesShown = 5;

// One run of dot at a time: a layout asked for while the window waits on dot would start a
// second one on the same files.
bool gDotRunning = false;

// The one record behind lastLayoutDotFailure() and forgetLayoutDotFailure(), made at first use. It
// is handed out by reference so that callers here can assign to it.
TDotFailure &layoutFailure()
{
    static TDotFailure failure;
    return failure;
}

// Holds gDotRunning for one scope, so that each return path of runDot() clears it. It may be
// created only after the flag was found clear: a refused run that created one would clear the flag
// of the run still going.
class TRunningFlag
{
public:
    TRunningFlag() { gDotRunning = true; }
    ~TRunningFlag() { gDotRunning = false; }
    TRunningFlag(const TRunningFlag &) = delete;
    TRunningFlag &operator=(const TRunningFlag &) = delete;
};

QString dataFile(const QString &name)
{
    // The name is appended without a separator, so the folder's text has to end with one.
    return folders::perUserDataFolder() + name;
}

// Three significant digits without trailing zeros: 20000 gives "20", 1500 gives "1.5" and 250
// gives "0.25".
QString seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000.0, 'g', 3);
}

// Blank lines are skipped and do not count towards the limit. Trimming also takes off the carriage
// return of a Windows line end.
QString firstLines(const QByteArray &output)
{
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(output).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        lines.append(trimmed);
        if (lines.size() == kErrorLinesShown)
            break;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TIndividual::TIndividual(int id, QString name, eSexes sex)
    : fID(id)
    , fName(std::move(name))
    , fsex(sex)
{}

QString dotLabelText(const QString &namePart)
{
    QString text;
    text.reserve(namePart.size());
    for (const QChar c : namePart) {
        if (c.category() == QChar::Other_Control)
            continue;
        // The backslash goes in before the character itself, so A"B becomes A\"B and a single
        // backslash becomes two.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            text.append(QLatin1Char('\\'));
        text.append(c);
    }
    return text;
}

int dotTimeLimitMs()
{
    const TDotTimeLimit *limit = TScopedInstance<TDotTimeLimit>::installed();
    return limit ? limit->milliseconds : kDotTimeLimitMs;
}

TPedigreeGraph::TPedigreeGraph(TPedigree &pedigree)
    : basePedigree(&pedigree)
{}

TPedigreeGraph::~TPedigreeGraph() = default;

QString TPedigreeGraph::dotFile()
{
    return dataFile(QStringLiteral("pa.dot"));
}

QString TPedigreeGraph::plainFile()
{
    return dataFile(QStringLiteral("pa.txt"));
}

QString TPedigreeGraph::jpegFile()
{
    return dataFile(QStringLiteral("pa.jpg"));
}

QString TPedigreeGraph::fallbackPicture()
{
    return dataFile(QStringLiteral("image.jpeg"));
}

void TPedigreeGraph::fail(const QString &why, const QString &details)
{
    fError = why;
    fErrorDetails = details;
}

// ---- the DOT text ----

void TPedigreeGraph::buildFamilies()
{
    families.createFamilies(
        *basePedigree, [](TSymbol *symbol, int index, TPedigreeIndividualRef &individual) {
            const QString first = dotLabelText(symbol->FirstName());
            const QString last = dotLabelText(symbol->LastName());
            // "\n" alone would be a label of an empty line.
            QString name;
            // The separator is a backslash and an "n", which dot reads as a line break. It is
            // added after dotLabelText() has run, else its backslash would be doubled. A person
            // with only a last name gets an empty first line.
            if (!first.isEmpty() || !last.isEmpty())
                name = first + QStringLiteral("\\n") + last;
            individual = std::make_shared<TIndividual>(index, std::move(name), symbol->sex());
        });
}

// Gives the node's declaration the first time a person is met and an empty text afterwards, as
// when a child of one family is a parent in another. In translatedIDs, -1 marks a person not
// declared yet. An id outside the symbols' range is also answered with an empty text.
QString TPedigreeGraph::personNode(const TIndividual &person, const char *shape)
{
    const int id = person.ID();
    if (id < 0 || id >= int(translatedIDs.size()) || translatedIDs[std::size_t(id)] != -1)
        return QString();
    translatedIDs[std::size_t(id)] = id;
    // The label takes the place of the shape, so a named person's node has dot's default shape.
    const QString attribute = fDisplayNames && !person.Name().isEmpty()
                                  ? QStringLiteral("label=\"") + person.Name() + QLatin1Char('"')
                                  : QLatin1String(shape);
    return QString::number(id) + QStringLiteral(" [") + attribute
           + QStringLiteral(" ,height=.7, width=.7] ;");
}

// Declares family f's marriage node with the first line that needs it; later lines of the family
// only refer to m<f>.
QString TPedigreeGraph::marriageNode(int f)
{
    if (nodesProcessed[std::size_t(f)])
        return QString();
    nodesProcessed[std::size_t(f)] = true;
    return QStringLiteral("m%1 [shape=circle, style=filled, label=\"\",height=.2, width=.2] ;")
        .arg(f);
}

// Needs buildFamilies() to have run, because nodesProcessed gets one entry per family. Both tables
// are reset here, so every node is declared afresh.
void TPedigreeGraph::buildGraphStrings()
{
    fGraphStrings.clear();
    nodesProcessed.assign(families.families.size(), false);
    translatedIDs.assign(std::size_t(basePedigree->numSymbols()), -1);

    static const char *const kMaleShape = "shape=box, regular=1";
    static const char *const kFemaleShape = "shape=circle";
    static const char *const kOtherShape = "shape=diamond";
    // The cast holds because buildFamilies() makes each individual a TIndividual. An empty
    // reference gives null, which the users below test for.
    const auto person = [](const TPedigreeIndividualRef &ref) {
        return static_cast<const TIndividual *>(ref.get());
    };

    // f goes up with the iteration, so one number names the subgraph and the marriage node and
    // indexes nodesProcessed.
    int f = 0;
    for (TPGFamily *family = families.firstFamily(); family; family = families.nextFamily(), ++f) {
        fGraphStrings.append(QStringLiteral("subgraph family%1 { ").arg(f));
        // For family 0 with father 0, mother 1 and child 2 the edges are 0 -> m0, 1 -> m0 and m0
        // -> 2. The parents' heavier weight makes dot prefer short, straight edges between them
        // and their marriage node.
        const auto parentLine = [&](const TIndividual *parent, const char *shape) {
            if (!parent)
                return;
            fGraphStrings.append(
                personNode(*parent, shape) + marriageNode(f)
                + QStringLiteral("%1 -> m%2 [weight=99];").arg(parent->ID()).arg(f));
        };
        parentLine(person(family->father), kMaleShape);
        parentLine(person(family->mother), kFemaleShape);
        for (int c = 0; c < family->numChildren(); ++c) {
            const TIndividual *child = person(family->getchild(c));
            if (!child)
                continue;
            // A child's shape follows its sex, while a parent's above follows the role in the
            // family.
            const char *shape = child->sex() == male     ? kMaleShape
                                : child->sex() == female ? kFemaleShape
                                                         : kOtherShape;
            fGraphStrings.append(personNode(*child, shape) + marriageNode(f)
                                 + QStringLiteral("m%1 -> %2 [weight=1];").arg(f).arg(child->ID()));
        }
        fGraphStrings.append(QStringLiteral("} "));
    }
}

// setDisplayNames() has to be called before the first call; later changes to it or to the pedigree
// do not reach the kept lines.
const QStringList &TPedigreeGraph::graphList()
{
    // Built once: the families would be made a second time on top of the first ones.
    if (!graphStringsInitialised) {
        buildFamilies();
        buildGraphStrings();
        graphStringsInitialised = true;
    }
    return fGraphStrings;
}

QByteArray TPedigreeGraph::dotText()
{
    QString text = QStringLiteral("digraph G { \n");
    for (const QString &line : graphList())
        text += line + QLatin1Char('\n');
    text += QStringLiteral("}\n");
    return text.toUtf8();
}

bool TPedigreeGraph::writeDotFile()
{
    fail(QString());
    folders::makeFolder(folders::perUserDataFolder(), true);
    QSaveFile file(dotFile());
    // QSaveFile writes to a temporary file that replaces pa.dot only at commit(), so a failed
    // write leaves the former file whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(dotText()) < 0 || !file.commit()) {
        fail(QStringLiteral("The graph could not be written to %1.").arg(dotFile()),
             file.errorString());
        return false;
    }
    return true;
}

// ---- running dot ----

bool TPedigreeGraph::runDot(TDotOutput kind)
{
    fail(QString());
    if (gDotRunning) {
        fail(QStringLiteral("dot is already running."));
        return false;
    }
    const TRunningFlag running;
    const QString program = settings().getAnalysis(eaDot).executablePath();
    if (program.isEmpty()) {
        fail(QStringLiteral("The Graphviz program is not available."));
        return false;
    }
    const QString output = kind == doPlain ? plainFile() : jpegFile();
    // A run that writes nothing must not leave the last family's layout to be read.
    if (QFile::exists(output) && !QFile::remove(output)) {
        fail(QStringLiteral("The file %1 of an earlier run could not be removed.").arg(output));
        return false;
    }

    TBusyCursor busy;
    QProcess process;
    process.setProgram(program);
    // The arguments go as a list, so a folder name with spaces needs no quoting.
    process.setArguments({kind == doPlain ? QStringLiteral("-Tplain") : QStringLiteral("-Tjpeg"),
                          QStringLiteral("-o") + output,
                          dotFile()});
    // With no input and its standard output discarded, dot can neither wait for text nor fill a
    // pipe nobody reads. Its error output stays piped for the messages below.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        fail(QStringLiteral("dot could not be started."), process.errorString());
        return false;
    }

    const int limit = dotTimeLimitMs();
    if (!finishedWithin(process, limit)) {
        process.kill();
        // Waits for the killed process to be gone, so that it no longer holds the files when the
        // flag is cleared.
        process.waitForFinished(-1);
        fail(QStringLiteral("dot did not finish within %1 s.").arg(seconds(limit)));
        return false;
    }

    const QString errors = firstLines(process.readAllStandardError());
    // Tested before the exit code, which means something only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit) {
        fail(QStringLiteral("dot stopped before it finished."), errors);
        return false;
    }
    if (process.exitCode() != 0) {
        fail(QStringLiteral("dot ended with exit status %1.").arg(process.exitCode()), errors);
        return false;
    }
    // The size is 0 for a missing file too, so this covers both no file and an empty one.
    if (QFileInfo(output).size() <= 0) {
        fail(QStringLiteral("dot wrote nothing to %1.").arg(output), errors);
        return false;
    }
    return true;
}

std::optional<QStringList> TPedigreeGraph::plainList()
{
    // pa.dot is not written again under a run that reads it.
    if (gDotRunning) {
        fail(QStringLiteral("dot is already running."));
        return std::nullopt;
    }
    // The second step runs only if the first succeeded, and whichever fails has already stored its
    // reason.
    if (!writeDotFile() || !runDot(doPlain))
        return std::nullopt;
    QFile file(plainFile());
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("The layout in %1 could not be read.").arg(plainFile()),
             file.errorString());
        return std::nullopt;
    }
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        QString text = QString::fromUtf8(line);
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        lines.append(text);
    }
    // Splitting "stop\n" gives "stop" and an empty piece; such empty ends go, while blank lines
    // further up stay.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// ---- the layout's source ----

QStringList graphLayoutPlainList(TStructuredPedigree &structure)
{
    TPedigreeGraph graph(structure.pedigree());
    graph.setDisplayNames(false);
    graph.setUnprocessedParents(&structure.unprocessedParents());
    const std::optional<QStringList> plain = graph.plainList();
    // Copied before the local graph is gone; a success overwrites an earlier failure with empty
    // texts.
    layoutFailure() =
        plain ? TDotFailure{} : TDotFailure{graph.errorString(), graph.errorDetails()};
    return plain.value_or(QStringList());
}

// The reference is to the live record: the next layout or forgetLayoutDotFailure() changes what it
// shows, so copy it to keep it.
const TDotFailure &lastLayoutDotFailure()
{
    return layoutFailure();
}

void forgetLayoutDotFailure()
{
    layoutFailure() = {};
}

void tellDotFailure(const QString &reason, const QString &details)
{
    showMessageDialog(kRunningTitle, reason, details, cbOK, 0, tiError);
}

void tellDotNotAvailable()
{
    showMessageDialog(QStringLiteral("Using GraphViz"),
                      QStringLiteral("The Graphviz program is not available."),
                      QStringLiteral("Open the attributes dialog and set it up from the analyses "
                                     "tab."),
                      cbOK,
                      0,
                      tiInformation);
}
