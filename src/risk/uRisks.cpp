#include "risk/uRisks.h"

#include <algorithm>

TAnalysisTags::TAnalysisTags()
{
    const struct
    {
        const char *name;
        int tag;
    } builtIn[] = {{"Breast cancer", 301},
                   {"Ovarian cancer", 302},
                   {"Colorectal cancer", 351},
                   {"Endometrial cancer", 352},
                   {"Colorectal adenoma", 353},
                   {"More than four adenomas", 356},
                   {"Gastric cancer", 354},
                   {"Bethesda other cancer", 355},
                   {"Sarcoma", 929},
                   {"Glioma", 930},
                   {"Adrenal cortical cancer", 931},
                   {"Prostate cancer", 713},
                   {"Pancreatic cancer", 714},
                   {"Melanoma (not uveal)", 401},
                   {"DCIS", 304},
                   {"LCIS", 305}};
    for (const auto &row : builtIn)
        add(QString::fromLatin1(row.name), row.tag);
}

void TAnalysisTags::add(const QString &name, int tag)
{
    if (find(tag) >= 0)
        return;
    const auto at =
        std::upper_bound(fRows.begin(), fRows.end(), tag, [](int t, const TAnalysisTag &row) {
            return t < row.tag;
        });
    fRows.insert(at, TAnalysisTag{tag, name});
}

int TAnalysisTags::find(int tag) const
{
    const auto at = std::find_if(
        fRows.begin(), fRows.end(), [tag](const TAnalysisTag &row) { return row.tag == tag; });
    return at == fRows.end() ? -1 : int(at - fRows.begin());
}

TAnalysisTags &analysisTags()
{
    static TAnalysisTags table;
    return TScopedInstance<TAnalysisTags>::installedOr(table);
}

void addAnalysisTag(const QString &name, int tag)
{
    analysisTags().add(name, tag);
}

int findAnalysisTag(int tag)
{
    return analysisTags().find(tag);
}

void TAnalysisDiseaseListRecs::Add(const QString &AnalysisName, int tagID)
{
    const int at = findAnalysisTag(tagID);
    if (at < 0)
        return;
    recs.push_back({AnalysisName, tagID, analysisTags().rows()[std::size_t(at)].ID});
}

TAnalysisDiseaseListRecs &analysisDiseaseList()
{
    static TAnalysisDiseaseListRecs list;
    return TScopedInstance<TAnalysisDiseaseListRecs>::installedOr(list);
}
