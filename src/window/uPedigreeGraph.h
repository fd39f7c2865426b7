#pragma once

#include "database/interfaces.h"
#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TPedigree;
class TStructuredPedigree;

/**
 * A person of the marriage-node graph: the symbol's index, its name as the text of a DOT label
 * (first name, the label's line break "\n", last name; empty when the person has neither) and
 * its sex.
 */
class TIndividual : public IPedigreeIndividual
{
public:
    TIndividual(int id, QString name, eSexes sex);
    int ID() const override { return fID; }
    const QString &Name() const { return fName; }
    eSexes sex() const { return fsex; }

private:
    int fID;
    QString fName;
    eSexes fsex;
};

/**
 * A name part made safe inside a quoted DOT string: a double quote or a backslash would end the
 * string early or start an escape (and so let a name add attributes of its own), so both are
 * escaped; control characters are dropped.
 */
QString dotLabelText(const QString &namePart);

/** What the graph program is asked to write. */
enum TDotOutput { doPlain, doJPEG };

/** The longest the graph program may run before it is stopped, in milliseconds. */
constexpr int kDotTimeLimitMs = 20000;

/**
 * The time limit in force: kDotTimeLimitMs unless a `TScopedInstance<TDotTimeLimit>` puts
 * another in place (tests use a short one).
 */
struct TDotTimeLimit
{
    int milliseconds = kDotTimeLimitMs;
};
int dotTimeLimitMs();

/**
 * The marriage-node graph of a pedigree in the DOT language, and runs of the graph program
 * "dot" on it. Every person who belongs to a family is a node, every family a small filled
 * "marriage node"; each parent has an edge to the marriage node and the marriage node an edge
 * to each child. Individuals outside every family are left out.
 *
 * The files live in the per-user data folder: "pa.dot" (the graph), "pa.txt" (the plain
 * layout), "pa.jpg" (the picture) and "image.jpeg" (shown when no picture came).
 */
class TPedigreeGraph
{
public:
    explicit TPedigreeGraph(TPedigree &pedigree);
    ~TPedigreeGraph();
    TPedigreeGraph(const TPedigreeGraph &) = delete;
    TPedigreeGraph &operator=(const TPedigreeGraph &) = delete;

    TPedigree &pedigree() const { return *basePedigree; }
    /** Whether person nodes carry their names (read when the lines are built). */
    bool displayNames() const { return fDisplayNames; }
    void setDisplayNames(bool on) { fDisplayNames = on; }
    /** The layout's list of parents married in; not owned, may be null. */
    std::vector<TUnprocessedParent> *unprocessedParents() const { return fUnprocessedParents; }
    void setUnprocessedParents(std::vector<TUnprocessedParent> *list)
    {
        fUnprocessedParents = list;
    }

    /**
     * The DOT lines of the families, in the families' order: "subgraph family<f> { ", one line
     * per father, mother and child, and "} ". Built the first time they are asked for and kept:
     * a second call gives the same lines.
     */
    const QStringList &graphList();
    /** The whole graph as "pa.dot" holds it: UTF-8, "digraph G { " first, "}" last, LF ends. */
    QByteArray dotText();
    /** Writes "pa.dot" afresh; false (with errorString()) when it could not be written. */
    bool writeDotFile();

    /**
     * Runs dot on "pa.dot" for the output, without a shell and in the current folder, after
     * removing the output file of an earlier run. Waits, with the busy cursor, in a local event
     * loop that leaves out user input (windows repaint meanwhile) for at most dotTimeLimitMs();
     * a dot still running then is killed. True when dot ended with exit code 0 and left a
     * non-empty output file; otherwise errorString() (and errorDetails()) say why. A run asked
     * for while another is going (from the event loop) is refused.
     */
    bool runDot(TDotOutput kind);

    /**
     * The plain layout of the graph: the families and lines built, "pa.dot" written, dot run for
     * the plain output and "pa.txt" read. Nothing when any step failed (errorString() says why)
     * or when another run of dot is still going.
     */
    std::optional<QStringList> plainList();

    /** Why the last step gave nothing, as one sentence; empty after a success. */
    const QString &errorString() const { return fError; }
    /** The first lines dot wrote on its error output when it failed; may be empty. */
    const QString &errorDetails() const { return fErrorDetails; }

    static QString dotFile();
    static QString plainFile();
    static QString jpegFile();
    /** The picture shown when no drawing came. */
    static QString fallbackPicture();

private:
    void buildFamilies();
    void buildGraphStrings();
    QString personNode(const TIndividual &person, const char *shape);
    QString marriageNode(int f);
    void fail(const QString &why, const QString &details = QString());

    TPedigree *basePedigree;
    TPGFamilies families;
    QStringList fGraphStrings;
    bool graphStringsInitialised = false;
    bool fDisplayNames = false;
    std::vector<bool> nodesProcessed;
    std::vector<int> translatedIDs;
    std::vector<TUnprocessedParent> *fUnprocessedParents = nullptr;
    QString fError;
    QString fErrorDetails;
};

/**
 * The layout's source of a graph (put in place as TStructuredPedigree::TPlainLayoutSource):
 * the plain lines of the structure's pedigree, laid out without names; empty when dot gave
 * nothing. Says nothing to the user: the reason is kept for lastLayoutDotFailure().
 */
QStringList graphLayoutPlainList(TStructuredPedigree &structure);

/** Why the graph layout last gave nothing (instruction, then dot's lines); empty after a success.
 */
struct TDotFailure
{
    QString reason;
    QString details;
};
const TDotFailure &lastLayoutDotFailure();
/** Forgets the last failure, before a layout whose failure is to be told. */
void forgetLayoutDotFailure();

/** Tells the user, under "Running the graphics processor", why dot gave nothing. */
void tellDotFailure(const QString &reason, const QString &details);
/** Tells the user that dot is not at hand and where to set it up ("Using GraphViz"). */
void tellDotNotAvailable();
