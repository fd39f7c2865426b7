#pragma once

#include "foundation/uScopedInstance.h"

#include <QString>

#include <vector>

/** An analysis the risk models count: its number (an analysis id of the database) and name. */
struct TAnalysisTag
{
    int tag = 0;
    QString ID; // the disease's name
};

/**
 * The analyses the risk models know, in ascending tag order. It starts with the sixteen
 * analyses of the built-in models; a model may add its own. One table serves the program
 * (`analysisTags()`); a test puts a fresh one in place.
 */
class TAnalysisTags
{
public:
    /** The built-in analyses. */
    TAnalysisTags();

    const std::vector<TAnalysisTag> &rows() const { return fRows; }
    /** Inserts the analysis in tag order; nothing when the tag is listed already. */
    void add(const QString &name, int tag);
    /** The tag's position, -1 when it is not listed. */
    int find(int tag) const;

private:
    std::vector<TAnalysisTag> fRows;
};

/** The analysis table in place: the installed one, else the program's own. */
TAnalysisTags &analysisTags();
/** Adds to the table in place (`TAnalysisTags::add`). */
void addAnalysisTag(const QString &name, int tag);
/** The tag's position in the table in place, -1 when absent. */
int findAnalysisTag(int tag);

/** One analysis a risk model counts: the model's name, the analysis's tag and its name. */
struct TAnalysisDiseaseListRec
{
    QString Analysis;
    int Tag = 0;
    QString Name;
};

/**
 * Which analyses each risk model counts, in the order the models registered, so that the rows
 * of one model stand together. Empty until a model registers; the form of analyses and their
 * diseases shows it as a tree.
 */
class TAnalysisDiseaseListRecs
{
public:
    std::vector<TAnalysisDiseaseListRec> recs;

    /**
     * Appends the model's analysis with the name the analysis table gives the tag; a tag the
     * table does not hold adds nothing. The same pair may be added twice.
     */
    void Add(const QString &AnalysisName, int tagID);
    void Clear() { recs.clear(); }
};

/** The analysis-disease list in place: the installed one, else the program's own. */
TAnalysisDiseaseListRecs &analysisDiseaseList();
