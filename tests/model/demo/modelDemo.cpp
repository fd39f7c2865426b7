// The family model by hand: builds the fixture family in memory, prints what the
// model answers about it and draws its key, arrows and information box to files.
// Usage:
//   lineacor-model-demo [output folder]   (default: a new temporary folder)
// It runs without a screen and without anyone to answer: questions are printed
// and answered with their defaults, and every write to the database is printed
// instead of made.

#include "TFixtureFamily.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uClock.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uFolders.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uModelLookups.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uPedigreeWriter.h"
#include "model/uProbands.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// Shared by the presenter, the writer and the print functions, so their lines come out in the
// order they happen. It is buffered, and main flushes it before returning.
QTextStream out(stdout);

// Analysis tags the demonstration gives the two cancers, for the risk-model records.
constexpr int kBreastTag = 10;
// enrich puts these two values on the diseases and printChecks asks for them again, so both places
// must use the constants.
constexpr int kOvaryTag = 20;

// Nobody sits at the demonstration: every question is printed and answered
// with its default (OK, or the text offered).
class TDemoPresenter final : public TPresenter
{
public:
    // The answer is mrOk whatever kind of question was asked, so code that asks for a confirmation
    // goes on as if it had been given.
    int showMessage(const TMessageRequest &request) override
    {
        out << "  [message] " << request.title << ": " << request.instruction << ' '
            << request.content << '\n';
        return mrOk;
    }
    // The result holds a value even when the offered text is empty, so the caller sees an answer
    // and not a missing one.
    std::optional<QString> input(const TInputRequest &request) override
    {
        out << "  [input] " << request.title << ": " << request.instruction << " -> \""
            << request.initialText << "\"\n";
        return request.initialText;
    }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    // The dialog is never run. The program creates a QGuiApplication, and widgets need a
    // QApplication.
    int execModal(QDialog &) override { return mrCancel; }
};

// The reference data the data module would read from the database.
class TDemoLookups final : public IModelLookups
{
public:
    // Ids 1 and 2 are the ones enrich gives to the individuals; another id yields a null string.
    QString EthnicityFromID(int id) const override
    {
        return id == 1 ? QStringLiteral("White British")
                       : (id == 2 ? QStringLiteral("Irish") : QString());
    }
    QStringList TestKinds() const override
    {
        return {QStringLiteral("Positive/negative"),
                QStringLiteral("Value"),
                QStringLiteral("Description"),
                QStringLiteral("Mutation search")};
    }
    // No symbol type has a tag here; enrich adds the tags to the diseases directly.
    int symbolAnalysisTag(eSymbolTypes) const override { return -1; }
};

// Shows a set by the ordinals of its members, in rising order: a set of the values 2 and 5 prints
// as {2,5}. E and N are deduced from the set, so one function serves individuals, relationships
// and pedigrees.
template <typename E, int N> QString fieldList(const TSet<E, N> &fields)
{
    if (fields.isEmpty())
        return QStringLiteral("{} (as new)");
    QStringList members;
    for (int i = 0; i < N; ++i)
        if (fields.contains(E(i)))
            members << QString::number(i);
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Takes a reference, so callers with a partner who may be missing test the pointer first.
QString who(const TSymbol &ind)
{
    return ind.generalID();
}

// Prints every call made on it, as it is made; the database itself is never touched. It
// knows one test ("MLH1") and gives new diseases ids from 500 up.
class TPrintingWriter final : public IPedigreeWriter
{
public:
    // Puts the writer in place as it is built, so the model's writes reach it without being handed
    // a pointer.
    TPrintingWriter()
        : fInPlace(*this)
    {}
    // A copy would be a second writer with its own count and its own next id, so copying is ruled
    // out.
    TPrintingWriter(const TPrintingWriter &) = delete;
    TPrintingWriter &operator=(const TPrintingWriter &) = delete;

    // Counts the calls that pass through line(), that is the operations overridden below.
    // Operations left to the base class's own versions are not printed by this class.
    int calls = 0;

    // Either partner may be missing and is then shown as a dash. The output list is ignored here
    // and in the other operations, so callers get no statements back.
    void saveRelationship(setRelInfo fields,
                          TRelationship &relationship,
                          TPedigree &,
                          QStringList *) override
    {
        line(QStringLiteral("saveRelationship(fields %1, %2 + %3)")
                 .arg(fieldList(fields),
                      relationship.Mum() ? who(*relationship.Mum()) : QStringLiteral("-"),
                      relationship.Dad() ? who(*relationship.Dad()) : QStringLiteral("-")));
    }
    void
    saveIndividual(setSymInfo fields, TSymbol &ind, int idx, TPedigree &, QStringList *) override
    {
        // The form of arg that takes several strings fills %1 and %2 together. The number needs a
        // call of its own and goes to the lowest marker left, %3.
        line(QStringLiteral("saveIndividual(fields %1, %2, index %3)")
                 .arg(fieldList(fields), who(ind))
                 .arg(idx));
    }
    void saveIndDetail(setSymInfo fields, TSymbol &ind, TPedigree &) override
    {
        line(QStringLiteral("saveIndDetail(fields %1, %2)").arg(fieldList(fields), who(ind)));
    }
    void saveIndividualManifestation(TPedigree &, TSymbol &ind, int idy, QStringList *) override
    {
        line(
            QStringLiteral("saveIndividualManifestation(%1, diagnosis %2)").arg(who(ind)).arg(idy));
    }
    void deleteIndManifestation(TPedigree &, int idx, TSymbol &sym) override
    {
        line(QStringLiteral("deleteIndManifestation(%1, diagnosis %2)").arg(who(sym)).arg(idx));
    }
    // The unnamed parameters, among them the received date and the two ids, are accepted but not
    // shown. The six values printed are filled in one by one, each into the lowest marker left.
    void saveIndTest(int testKind,
                     const QString &testName,
                     double testDate,
                     double,
                     const QString &indID,
                     double testResult,
                     const QString &testDesc,
                     bool,
                     int,
                     int,
                     QStringList *) override
    {
        line(QStringLiteral(
                 "saveIndTest(kind %1, \"%2\", date %3, individual %4, result %5, \"%6\")")
                 .arg(testKind)
                 .arg(testName)
                 .arg(testDate)
                 .arg(indID)
                 .arg(testResult)
                 .arg(testDesc));
    }
    int savePedigreeManifestation(int idx, QStringList *) override
    {
        // The lookup can give null for an index without a disease, in which case the description
        // is printed empty.
        const TManifestation *disease = Manifestations().getManifestation(idx);
        line(QStringLiteral("savePedigreeManifestation(%1 \"%2\") gives id %3")
                 .arg(idx)
                 .arg(disease ? disease->description() : QString())
                 .arg(fNextDiseaseID));
        // The printed id and the returned one agree, because the number goes up only after both
        // have used it: the first call gives 500, the second 501.
        return fNextDiseaseID++;
    }
    bool testInDB(const QString &test) override
    {
        // edit adds an MLH1 result to Lily, which takes the path for a known test.
        const bool known = test == QStringLiteral("MLH1");
        line(QStringLiteral("testInDB(\"%1\") answers %2").arg(test, known ? "yes" : "no"));
        return known;
    }
    // Only prints; the disease is left without codes from here.
    void getManifestationCodes(TManifestation &manifestation) override
    {
        line(QStringLiteral("getManifestationCodes(\"%1\")").arg(manifestation.description()));
    }
    void OpenIndMarkers(int pedigreeID) override
    {
        line(QStringLiteral("OpenIndMarkers(%1)").arg(pedigreeID));
    }
    // Only prints, so the symbol receives no markers from this writer.
    void readIndMarkers(TSymbol &symbol) override
    {
        line(QStringLiteral("readIndMarkers(%1)").arg(who(symbol)));
    }
    void CloseIndMarkers() override { line(QStringLiteral("CloseIndMarkers()")); }
    void savePosition(TScreenObject &item, TPedigree &) override
    {
        line(QStringLiteral("savePosition(at %1, %2)").arg(item.pX()).arg(item.pY()));
    }
    void
    refreshPedigreeData(TPedigree &pedigree, setPedInfo piIn, const QStringList &piStr) override
    {
        line(QStringLiteral("refreshPedigreeData(%1, fields %2, values \"%3\")")
                 .arg(pedigree.PedigreeNumber(),
                      fieldList(piIn),
                      piStr.join(QStringLiteral("\", \""))));
    }
    void recordUserAction(eUserActionKinds actionKind, TPedigree &pedigree) override
    {
        line(QStringLiteral("recordUserAction(%1, %2)")
                 .arg(int(actionKind))
                 .arg(pedigree.PedigreeNumber()));
    }

private:
    // The one way out for the operations above. A new operation must print through it to be
    // included in the total that main reports.
    void line(const QString &text)
    {
        ++calls;
        out << "  [writer] " << text << '\n';
    }

    TScopedInstance<IPedigreeWriter> fInPlace;
    int fNextDiseaseID = 500;
};

// Indexed by the ordinal of eItemIDs in printIndividuals, so the order here must follow the enum.
const char *const kItemNames[] = {
    "FirstName", "LastName",  "Comment",   "AddInfo",    "SampleNum",     "SampleLocations",
    "Samples",   "DOB",       "Age",       "CurrentAge", "DiagnosisAge",  "Tests",
    "IDs",       "Address1",  "Address2",  "City",       "County",        "Country",
    "Zip",       "Ethnicity", "HealthNum", "Proband",    "Sex",           "Maidenname",
    "Knownas",   "Dod",       "Iindid",    "Null",       "FullDiagnosis", "HNVerified",
    "HNFormat",  "MMR",       "BRCA",      "Receptors",  "MSI",           "Oophorectomy",
    "Grade"};
// Stops the build when the enum gains or loses a member without a change here. It compares only
// the counts, so two swapped names would still compile.
static_assert(std::size(kItemNames) == enumCount<eItemIDs>);

// Puts a text of several lines on one: "A", CR LF, "B", tab, "C" becomes "A | B -> C". The
// parameter is a copy because replace changes the string in place. A lone line feed is left as it
// is.
QString visible(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" | "))
        .replace(QLatin1Char('\t'), QStringLiteral(" -> "));
}

void heading(const char *title)
{
    out << '\n' << "==== " << title << " ====" << '\n';
}

// What the fixture lacks for the demonstration: arrows at every side, tests,
// samples, risk findings, ethnicities, comments and two information sources.
void enrich(TPedigree &pedigree, const TFixtureFamily &f)
{
    const struct
    {
        int ind;
        eProbands status;
        eProbandPos pos;
    } arrows[] = {{f.mary, proband, pLLeft},
                  {f.jill, consultand, pRight},
                  {f.tom, proband, pULeft},
                  {f.lily, consultand, pURight},
                  {f.rob, proband, pLeft},
                  {f.sue, consultand, pLRight}};
    // Status and side are set before the symbol is handed to addProband. drawArrows later walks
    // the pedigree's probands to draw these arrows.
    for (const auto &a : arrows) {
        TSymbol *symbol = pedigree.getSymbol(a.ind);
        symbol->setProbandStatus(a.status);
        symbol->setProbandPos(a.pos);
        pedigree.addProband(symbol);
    }

    // Results read back from the database are kept with the individual.
    TSymbol *jill = pedigree.getSymbol(f.jill);
    // The invalid QTime makes Qt take midnight. The value counts in days, so received - 10 below
    // is 19 February 2023.
    const double received = qDateTimeToDateTime(QDateTime(QDate(2023, 3, 1), QTime()));
    jill->addTestResult(true,
                        received - 10,
                        received,
                        1,
                        1,
                        QStringLiteral("BRCA1"),
                        QStringLiteral("c.68_69del"),
                        true,
                        false);
    // Unlike the first result, this one carries a measured number, 12.5, and no description, so
    // that both kinds of text get printed.
    jill->addTestResult(
        true, received, 0, 12.5, 2, QStringLiteral("CA125"), QString(), false, false);
    jill->sample().sampleNum = QStringLiteral("S-0077");
    jill->sample().DNA.isStored = true;
    jill->sample().DNA.location = QStringLiteral("freezer 2");
    jill->sample().Blood.isStored = true;
    jill->setComment({QStringLiteral("Seen in clinic 2023")});

    // showEverything switches on the items for risk information, BRCA, receptors and grade, so
    // these findings can appear in Mary's printed text.
    TSymbol *mary = pedigree.getSymbol(f.mary);
    mary->RiskInfoRec().setER(mvPositive);
    mary->RiskInfoRec().setPR(mvNegative);
    mary->RiskInfoRec().setIDCGrade(bg2);
    mary->RiskInfoRec().setBoadiceaTest(btMutation);
    mary->RiskInfoRec().setBoadiceaTestResult(trBothPositive);
    mary->setAdditionalInfo({QStringLiteral("Oophorectomy at 53")});
    // Peter gets 2 and the others 1, which TDemoLookups names as Irish and White British. The two
    // values give listEthnicities more than one to report.
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        pedigree.getSymbol(i)->setEthnicity(i == f.peter ? 2 : 1);

    // Two sources: Mary as informant (with permission), and a letter.
    auto informant = std::make_unique<TPedigreeSourceDetail>();
    informant->setSourceKind(pskIndPermissionOK);
    // The source points to Mary by her database id. A text that is not a number would become 0
    // here.
    informant->setSourceID(pedigree.getSymbol(f.mary)->getDBID(PedigreeDB).toInt());
    informant->setComment(QStringLiteral("gave the family history at clinic"));
    // The pedigree takes ownership and informant is null afterwards, so its fields must be set
    // before this line.
    pedigree.DetailsOfSources().addSource(std::move(informant));
    auto letter = std::make_unique<TPedigreeSourceDetail>();
    letter->setSourceKind(pskOther);
    letter->setOtherSourceID(1);
    letter->setComment(QStringLiteral("letter from the family doctor"));
    pedigree.DetailsOfSources().addSource(std::move(letter));
    pedigree.setComment(QStringLiteral("Referred for breast and ovarian cancer history."));

    // The result is used without a null test, so the fixture must have created both diseases
    // before enrich runs.
    Manifestations().getManifestation(f.breastCancer)->addTag(kBreastTag);
    Manifestations().getManifestation(f.ovarianCancer)->addTag(kOvaryTag);

    // A simple grid: one row per generation.
    const int rows[] = {0, 0, 10, 10, 10, 10, 20, 20, 10, 10, 20};
    // Entry i of both arrays belongs to symbol i: symbol 0 stands at row 0, column 20, and symbol
    // 1 at row 0, column 40. Each array has 11 entries, so a fixture with more individuals needs
    // more entries in both, or the loop reads past their end.
    const int cols[] = {20, 40, 0, 10, 25, 35, 15, 0, 50, 60, 30};
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        pedigree.getSymbol(i)->setCol(cols[i]);
        pedigree.getSymbol(i)->setRow(rows[i]);
        // Called last, when column and row are both set. The drawing functions further down work
        // from the resulting pX and pY.
        pedigree.getSymbol(i)->setScreenPosition();
    }
}

// The canvas is there for the model's text functions; main passes one on a tiny picture that is
// never saved.
void printIndividuals(TPedigree &pedigree, TCanvas &canvas)
{
    heading("Individuals");
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol *s = pedigree.getSymbol(i);
        out << '[' << i << "] " << s->generalID() << "  PtNo " << s->PtNo() << ", database id "
            << s->getDBID(PedigreeDB) << ", individual id " << s->individualID() << ", current age "
            << s->currentAge() << '\n';
        // Single births are skipped, so the twin line appears only for members of a multiple
        // pregnancy.
        if (s->PregnancyType() != Singleton)
            out << "    twin " << s->TwinID() << " of pregnancy " << s->PregnancyNum()
                << (s->PregnancyType() == Identical_Twin ? " (identical)" : "") << '\n';
        // A fresh vector for each individual keeps the items of one from being printed again with
        // the next. The vector owns the strings and frees them at the end of the turn.
        std::vector<std::unique_ptr<TDrawingString>> items;
        s->addStrings(canvas, i, &items);
        for (const auto &item : items) {
            // The range test on both sides guards the access to kItemNames; an item outside the
            // enum is shown as a question mark.
            const int kind = int(item->itemID());
            out << "    text item "
                << (kind >= 0 && kind < enumCount<eItemIDs> ? kItemNames[kind] : "?") << ": "
                << item->str() << '\n';
        }
        out << "    pop-up: " << visible(s->getPopupText(canvas, true)) << '\n';
        out << "    letter record: " << s->getSymbolString() << '\n';
    }
}

// Prints answers of the model's search functions and walks. Most of the individuals come from the
// indices in the fixture record, so the output stays tied to the people even if their order
// changes.
void printLookups(TPedigree &pedigree, const TFixtureFamily &f)
{
    heading("Lookups");
    out << "numSymbols " << pedigree.numSymbols() << ", numRelationships "
        << pedigree.numRelationships() << ", numProbands " << pedigree.numProbands()
        << ", numSymbolsForCalculation " << pedigree.numSymbolsForCalculation() << '\n';
    out << "symbolIndexFromDBID(104): " << pedigree.symbolIndexFromDBID(104, false) << '\n';
    out << "findByPedigreeDBID(111): " << pedigree.findByPedigreeDBID(111, false) << '\n';
    out << "symbolIndexFromIndidivualID(\"ID7\"): "
        << pedigree.symbolIndexFromIndidivualID(QStringLiteral("ID7")) << '\n';
    out << "symbolIndexFromPtNo(\"9\"): " << pedigree.symbolIndexFromPtNo(QStringLiteral("9"))
        << '\n';
    out << "symbolIndexFromDBID(999): " << pedigree.symbolIndexFromDBID(999, false) << '\n';
    out << "getSymbolGeneralIDPlaced(" << f.lily
        << "): " << pedigree.getSymbolGeneralIDPlaced(f.lily) << '\n';
    out << "InformationText(Mary): "
        << visible(pedigree.InformationText(pedigree.getSymbol(f.mary))) << '\n';
    // A twin hangs from its pregnancy, not from the single children.
    for (int child : {f.lily, f.jack}) {
        // No partnership prints "none". Where one is found, both partners are used without a test,
        // so these children must have a mother and a father on record.
        const TRelationship *parents = pedigree.relationshipOfChild(pedigree.getSymbol(child));
        out << "relationshipOfChild(" << pedigree.getSymbol(child)->FirstName() << "): "
            << (parents ? parents->Mum()->generalID() + QStringLiteral(" + ")
                              + parents->Dad()->generalID()
                        : QStringLiteral("none"))
            << '\n';
    }

    heading("Walks");
    // Runs one of the pedigree's first/next pairs and prints whom it finds. next receives the
    // symbol found last, not the one the walk started from, and null ends the walk. If first finds
    // nobody, only the name of the walk is printed.
    auto walk = [&](const char *name,
                    TSymbol *from,
                    const std::function<TSymbol *(TSymbol *)> &first,
                    const std::function<TSymbol *(TSymbol *)> &next) {
        out << name << " of " << from->generalID() << ':';
        for (TSymbol *s = first(from); s; s = next(from))
            out << ' ' << s->generalID() << ';';
        out << '\n';
    };
    walk(
        "children",
        pedigree.getSymbol(f.gwen),
        [&](TSymbol *r) { return pedigree.firstChild(r); },
        [&](TSymbol *r) { return pedigree.nextChild(r); });
    walk(
        "children",
        pedigree.getSymbol(f.mary),
        [&](TSymbol *r) { return pedigree.firstChild(r); },
        [&](TSymbol *r) { return pedigree.nextChild(r); });
    walk(
        "siblings",
        pedigree.getSymbol(f.tom),
        [&](TSymbol *r) { return pedigree.firstSibling(r); },
        [&](TSymbol *r) { return pedigree.nextSibling(r); });
    walk(
        "siblings",
        pedigree.getSymbol(f.jill),
        [&](TSymbol *r) { return pedigree.firstSibling(r); },
        [&](TSymbol *r) { return pedigree.nextSibling(r); });
    walk(
        "half-siblings",
        pedigree.getSymbol(f.jill),
        [&](TSymbol *r) { return pedigree.firstHalfSibling(r); },
        [&](TSymbol *r) { return pedigree.nextHalfSibling(r); });
    out << "individuals for a calculation:";
    int id = -1;
    // id goes to nextSymbol twice, as the place to go on from and as the variable that receives
    // the next index. That is why the loop can print it without asking the pedigree for the index
    // of s.
    for (TSymbol *s = pedigree.firstSymbol(id, true); s; s = pedigree.nextSymbol(id, id, true))
        out << ' ' << id;
    out << '\n';

    heading("limitGenerationsOutput (Jill, 2 degrees, both sides)");
    // One mark per individual, starting at -1. After the call, those whose mark is no longer -1
    // are within the limit and get printed.
    std::vector<int> marks(std::size_t(pedigree.numSymbols()), -1);
    pedigree.limitGenerationsOutput(pedigree.getSymbol(f.jill), marks, 2, false, spBoth);
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        if (marks[std::size_t(i)] != -1)
            out << "  " << pedigree.getSymbol(i)->generalID() << '\n';
}

void printChecks(TPedigree &pedigree, const TFixtureFamily &f)
{
    heading("Checks");
    // An exception from this check would end the run in main's handler, so the "done" line shows
    // that it returned.
    pedigree.checkParentsAndSelf();
    out << "checkParentsAndSelf: done\n";
    // Has to run before the lines below, which read its findings from the pedigree and from each
    // partnership.
    pedigree.detectConsanguinity();
    out << "anyConsanguinity: " << pedigree.anyConsanguinity() << '\n';
    for (int i = 0; i < pedigree.numRelationships(); ++i) {
        const TRelationship *r = pedigree.getRelationship(i);
        out << "  partnership " << i << ": " << (r->Mum() ? who(*r->Mum()) : QStringLiteral("-"))
            << " + " << (r->Dad() ? who(*r->Dad()) : QStringLiteral("-"))
            << (r->Consanguineous() ? "  consanguineous" : "")
            << (r->NoIssueReason().isEmpty() ? QString() : "  no children: " + r->NoIssueReason())
            << '\n';
    }
    pedigree.setSelectedSymbol(f.jack);
    // True adds Lily to the selection instead of replacing Jack. CalcKinship takes no individuals
    // as arguments; it works on the two selected ones.
    pedigree.selectSymbol(f.lily, true);
    QString first;
    QString second;
    // Called in a statement of its own because it also fills first and second, which the next line
    // prints.
    const double kinship = pedigree.CalcKinship(first, second);
    out << "CalcKinship(" << first << ", " << second << "): " << kinship << '\n';
    out << "listEthnicities: " << pedigree.listEthnicities() << '\n';
    // Replaces the pair with Jill alone, since SymbolString reports on the selection.
    pedigree.setSelectedSymbol(f.jill);
    out << "SymbolString (Jill selected): " << pedigree.SymbolString() << '\n';
    pedigree.clearSelections();

    heading("Test results and analysed diagnoses");
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *s = pedigree.getSymbol(i);
        for (std::size_t t = 0; t < s->testResults().size(); ++t) {
            const TTestResult *test = s->testResults()[t].get();
            out << "  " << who(*s) << ": " << test->ttResultOutput << '\n';
        }
    }
    for (int ind : {f.gwen, f.mary}) {
        // Sixteen records are supplied although only two tags are asked for, because the analysis
        // needs room beyond them; the attempt with three records below shows what happens
        // otherwise.
        TAffectedRecs records(16);
        records[0].tag = kBreastTag;
        records[1].tag = kOvaryTag;
        records[15].tag = kBreastTag;
        pedigree.getSymbol(ind)->analysedManifestations(records, 2);
        // Only the two records asked for are printed. The tagged record 15 is passed along but not
        // shown.
        for (int r = 0; r < 2; ++r)
            out << "  " << who(*pedigree.getSymbol(ind)) << " tag " << records[r].tag
                << ": affected " << records[r].affected << ", times " << records[r].timesAffected
                << ", age " << records[r].age[1] << ", current age " << records[r].currentAge
                << '\n';
    }
    TAffectedRecs tooFew(3);
    // The exception is expected and caught here, so the demonstration goes on. Left to main's
    // handler, it would skip the edits and the drawings.
    try {
        pedigree.getSymbol(f.mary)->analysedManifestations(tooFew, 2);
    } catch (const std::out_of_range &error) {
        out << "  three records are too few: " << error.what() << '\n';
    }
}

// A few edits, each written through at once.
void edit(TPedigree &pedigree, const TFixtureFamily &f)
{
    heading("Edits, written through as they are made");
    out << "a result of a test the database knows:\n";
    // The first argument is False, unlike the results in enrich that count as read from the
    // database, so this one is treated as new and written. MLH1 is the name TPrintingWriter
    // answers yes to.
    pedigree.getSymbol(f.lily)->addTestResult(
        false, 45100, 0, 0, 1, QStringLiteral("MLH1"), QString(), true, false);
    out << "a new disease for Jack and Lily (Jack picked last, so first):\n";
    // The order of the two selections matters: setSelectedSymbol starts a new selection and
    // selectSymbol with True extends it.
    pedigree.setSelectedSymbol(f.lily);
    pedigree.selectSymbol(f.jack, true);
    pedigree.addManifestation(-2, QStringLiteral("Melanoma"), false);
    out << "Jack stands for three:\n";
    pedigree.addNumToSymbol(3);
    out << "Jack becomes a proband:\n";
    // Narrows the selection to Jack, so that setProbands does not reach Lily as well.
    pedigree.setSelectedSymbol(f.jack);
    pedigree.setProbands(proband);
    // The record is used without a null test because setProbands has just made Jack a proband. The
    // words in brackets are fixed text and do not follow the number.
    out << "  Jack's arrow comes from side " << int(pedigree.indIsProband(f.jack)->Pos())
        << " (lower left)\n";
    // Leaves nothing selected for the drawings that follow.
    pedigree.clearSelections();
}

// The demonstration's own stand-in for the symbols (not built yet): a square for a man, a
// circle for a woman, filled when affected, the first name below.
void drawPlainSymbols(TPedigree &pedigree, TCanvas &canvas)
{
    // A tenth of the radius in whole pixels: a radius of 150 gives 15, so a square 30 wide.
    // drawPartnerLines uses the same formula so that its lines end at the edge of the symbols;
    // change both together.
    const int half = settings().symRadius() / 10;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *s = pedigree.getSymbol(i);
        // pX and pY are already on the drawing origin.
        const TRect r{s->pX() - half, s->pY() - half, s->pX() + half, s->pY() + half};
        canvas.brush().Color = s->numManifestations() > 0 ? TColor(0x808080) : clWhite;
        // Whoever is not recorded as male gets the circle, including an individual of unknown sex.
        if (s->sex() == male)
            canvas.rectangle(r);
        else
            canvas.ellipse(r);
        // Keeps the brush colour of the symbol from being painted behind the name.
        canvas.setBkMode(bkTransparent);
        // The earlier alignment is kept and put back after the name, so that other drawing on this
        // canvas is not shifted. With this one, the x given to textOut is the middle of the name.
        const unsigned align = canvas.setTextAlign(taCenter | taTop);
        canvas.textOut(s->pX(), r.Bottom + 2, s->FirstName());
        canvas.setTextAlign(align);
    }
    // The last symbol may have left the brush grey, and the arrows are drawn on the same canvas
    // after this.
    canvas.brush().Color = clWhite;
}

// Partners joined by a line, a double one for a consanguineous couple.
void drawPartnerLines(TPedigree &pedigree, TCanvas &canvas)
{
    const int half = settings().symRadius() / 10;
    for (int i = 0; i < pedigree.numRelationships(); ++i) {
        const TRelationship *r = pedigree.getRelationship(i);
        // A partnership with only one known partner has nothing to join.
        if (!r->Mum() || !r->Dad())
            continue;
        // Sorts the two by position, so the line runs from the right edge of one symbol to the
        // left edge of the other. At equal positions the father counts as the left one.
        const TSymbol *left = r->Mum()->pX() < r->Dad()->pX() ? r->Mum() : r->Dad();
        const TSymbol *right = left == r->Mum() ? r->Dad() : r->Mum();
        const int gap = r->Consanguineous() ? 2 : 0;
        // Two passes in both cases: with a gap of 2 the lines lie 2 pixels above and below the
        // centre, with 0 the same line is drawn twice.
        for (int dy : {-gap, gap}) {
            canvas.moveTo(left->pX() + half, left->pY() + dy);
            canvas.lineTo(right->pX() - half, right->pY() + dy);
        }
    }
}

// The order sets what lies on top: lines first, then the filled symbols, then the arrows.
void drawArrows(TPedigree &pedigree, TCanvas &canvas)
{
    drawPartnerLines(pedigree, canvas);
    drawPlainSymbols(pedigree, canvas);
    // The list gives symbols, while the arrow belongs to the proband record, so each symbol is
    // turned into its index and the record looked up by it. A symbol without a record is passed
    // over.
    for (int i = 0; i < pedigree.numProbands(); ++i)
        if (TProband *record = pedigree.indIsProband(pedigree.indexOfSymbol(pedigree.probands(i))))
            record->Draw(canvas);
}

void drawKey(TCanvas &canvas)
{
    // Moves the shared disease key itself, not a copy, to the corner. The callers use a drawing
    // origin of 0, so it starts at the picture's top left.
    Manifestations().setPosX(0);
    Manifestations().setPosY(0);
    Manifestations().Draw(canvas, oBitmap, false);
}

// The family's extent with room for the arrows and names round it.
QRect familyArea(TPedigree &pedigree)
{
    QRect area;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *s = pedigree.getSymbol(i);
        // Each centre counts as one pixel because Qt ignores a null rectangle of size 0 in a
        // union. The first union with the empty area gives just that pixel; centres at (100, 50)
        // and (300, 90) give an area 201 wide and 41 high.
        area |= QRect(s->pX(), s->pY(), 1, 1);
    }
    // An arrow reaches about seven of its sizes (a twentieth of the radius) from the centre.
    const int margin = settings().symRadius() * 8 / 20 + 20;
    // With a radius of 150 the margin is 150 * 8 / 20 + 20 = 80, so centres from x 100 to 300 give
    // an area from 20 to 380.
    return area.adjusted(-margin, -margin, margin, margin);
}

bool writePicture(const QString &file,
                  QSize size,
                  QPoint origin,
                  const std::function<void(TCanvas &)> &draw)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it is filled before drawing.
    image.fill(Qt::white);
    // Holds the new origin until the function returns, so the next drawing starts from the
    // previous one again, also after an exception.
    const TDrawingOriginScope keptOrigin(origin.x(), origin.y());
    {
        // The inner block ends the painting before the image is saved.
        TPainterCanvas canvas(&image);
        draw(canvas);
    }
    // Qt picks the format from the file name's ending. False means the file could not be written,
    // and writeDrawings turns that into the exit code.
    return image.save(file);
}

// Takes the same arguments as writePicture but has no result to return; writeDrawings finds a
// failure by the size of the file.
void writeSvg(const QString &file,
              QSize size,
              QPoint origin,
              const std::function<void(TCanvas &)> &draw)
{
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setSize(size);
    // A view box of the same size as the picture makes one drawing unit one pixel, so the
    // coordinates match those of the PNG.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // The resolution of the settings is passed on, so that text is sized for the same pixels per
    // inch as the rest of the drawing.
    svg.setResolution(settings().pixelsPerInch());
    const TDrawingOriginScope keptOrigin(origin.x(), origin.y());
    {
        // The canvas must be gone before svg is, because the generator completes the file when
        // painting ends.
        TPainterCanvas canvas(&svg);
        draw(canvas);
    }
}

bool writeDrawings(TPedigree &pedigree, const QString &folder)
{
    heading("Files");
    const QSize keySize(700, 300);
    auto key = [](TCanvas &canvas) { drawKey(canvas); };
    bool ok = writePicture(folder + QStringLiteral("/disease-key.png"), keySize, {}, key);
    writeSvg(folder + QStringLiteral("/disease-key.svg"), keySize, {}, key);

    // Measured before the drawings set their own origin: pX and pY already have the origin taken
    // off, so measuring later would give a shifted area.
    const QRect area = familyArea(pedigree);
    auto arrows = [&pedigree](TCanvas &canvas) { drawArrows(pedigree, canvas); };
    // The drawing origin is subtracted from stored positions: it moves the family into view.
    const QPoint origin = area.topLeft();
    // The call stands before && so that the picture is written even when an earlier one failed.
    ok = writePicture(folder + QStringLiteral("/arrows.png"), area.size(), origin, arrows) && ok;
    writeSvg(folder + QStringLiteral("/arrows.svg"), area.size(), origin, arrows);

    // The information box: first on a preview picture of an A4 page at the screen's
    // resolution (to look at without a PDF reader), then on the PDF page, drawn at the
    // page's own resolution as the printing code does.
    TPedigreeBox &box = pedigreeBox();
    box.setPedigree(&pedigree);
    box.setYOffset(15);
    box.centre = true;
    const int screen = settings().pixelsPerInch();
    {
        // A4 is 8.27 by 11.69 inches, held as hundredths to stay with whole numbers. At 96 pixels
        // per inch the page is 793 by 1122 pixels.
        QImage page(screen * 827 / 100, screen * 1169 / 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            TPainterCanvas canvas(&page);
            box.setPageWidth(page.width());
            // Reset before each of the two drawings, so that the preview has no say in whether the
            // PDF page gets its box.
            box.alreadyPrinted = false;
            box.Draw(canvas, oPrintPreview, false);
        }
        // Keeps the upper part of the page down to 40 pixels below the box, whose bottom edge is
        // known only after Draw. The limit to the page height keeps copy from adding rows that lie
        // outside the image.
        const QImage top =
            page.copy(0, 0, page.width(), std::min(page.height(), box.bottomBox + 40));
        ok = top.save(folder + QStringLiteral("/information-box-preview.png")) && ok;
    }
    QPdfWriter pdf(folder + QStringLiteral("/information-box.pdf"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setTitle(QStringLiteral("Information box"));
    // The settings take over the PDF's resolution, so the box is laid out in the same units as
    // pdf.width(). They go back to the screen's value after drawing, since the settings are
    // shared.
    settings().setResolution(pdf.resolution(), pdf.resolution());
    {
        TPainterCanvas canvas(&pdf);
        box.setPageWidth(pdf.width());
        box.alreadyPrinted = false;
        box.Draw(canvas, oPrinter, false);
    }
    settings().setResolution(screen, screen);
    // The box keeps the edges of its latest drawing, so these are PDF page units and not those of
    // the preview.
    out << "information box drawn from " << box.leftX << ',' << box.topBox << " to " << box.rightX
        << ',' << box.bottomBox << " on the PDF page (" << pdf.resolution()
        << " pixels per inch)\n";
    // Checks the results on disk, because the SVG and PDF writers above return nothing. QFileInfo
    // gives size 0 for a file that does not exist, so a missing file and an empty one both make
    // the result False.
    for (const char *name : {"disease-key.png",
                             "disease-key.svg",
                             "arrows.png",
                             "arrows.svg",
                             "information-box-preview.png",
                             "information-box.pdf"}) {
        const QFileInfo file(folder + QLatin1Char('/') + QLatin1String(name));
        out << "  " << file.absoluteFilePath() << "  " << file.size() << " bytes\n";
        ok = ok && file.size() > 0;
    }
    return ok;
}

void showEverything(TViewAttributes &settings)
{
    // The list holds pointers to member functions, which must share one type for auto to be
    // deduced. A setter with another signature, such as setHeading, has to be called separately.
    for (auto setter : {&TViewAttributes::setShowFirstName,
                        &TViewAttributes::setShowLastName,
                        &TViewAttributes::setShowDOB,
                        &TViewAttributes::setShowCurrentAge,
                        &TViewAttributes::setShowDiagAge,
                        &TViewAttributes::setShowTestResults,
                        &TViewAttributes::setShowSampleNum,
                        &TViewAttributes::setShowSampleDetails,
                        &TViewAttributes::setShowIDs,
                        &TViewAttributes::setShowGivenID,
                        &TViewAttributes::setShowComment,
                        &TViewAttributes::setShowAddInfo,
                        &TViewAttributes::setShowEthnicity,
                        &TViewAttributes::setShowRiskInfo,
                        &TViewAttributes::setShowBRCA,
                        &TViewAttributes::setShowER,
                        &TViewAttributes::setShowPrR,
                        &TViewAttributes::setShowGrade,
                        &TViewAttributes::setNamePopup,
                        &TViewAttributes::setDOBDOD,
                        &TViewAttributes::setTestPopup,
                        &TViewAttributes::setManifPopup,
                        &TViewAttributes::setExtraPopup,
                        &TViewAttributes::setShowManifestationBox,
                        &TViewAttributes::setDrawManifestationBox,
                        &TViewAttributes::setDisplayPedigreeDescription,
                        &TViewAttributes::setPedNum,
                        &TViewAttributes::setPedSize,
                        &TViewAttributes::setPedName,
                        &TViewAttributes::setPedComment,
                        &TViewAttributes::setConsangShown,
                        &TViewAttributes::setEthnic,
                        &TViewAttributes::setInfoSrc,
                        &TViewAttributes::setDrawPedigreeBox})
        (settings.*setter)(true);
    settings.setHeading(QStringLiteral("Lineacor model demonstration"));
}

} // namespace

int main(int argc, char **argv)
{
    // Must happen before QGuiApplication is built, since that is when Qt chooses its platform. A
    // platform already set in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Settings files go to a folder of the demonstration's own, never the user's.
    QTemporaryDir settingsRoot;
    if (!settingsRoot.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    // Done before the settings object is created further down, so nothing is looked up in the
    // user's folders first. The folder is removed when main returns.
    folders::setFolderRoot(settingsRoot.path());
    QTemporaryDir defaultOutput(QDir::tempPath() + QStringLiteral("/lineacor-model-demo-XXXXXX"));
    // The drawings must still be there after the program ends, unlike the settings folder.
    defaultOutput.setAutoRemove(false);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultOutput.path();
    // The temporary folder was already created by the constructor, so it is deleted when the
    // caller named another one.
    if (argc > 1)
        defaultOutput.remove();
    // Also succeeds for a folder that already exists, so a second run into the same folder
    // overwrites its files.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }

    TDemoPresenter presenter;
    // Declared after the presenter it refers to, so it is destroyed first. The lookups and the
    // settings below follow the same order.
    const TScopedInstance<TPresenter> presenterInPlace(presenter);
    TDemoLookups lookups;
    const TScopedInstance<const IModelLookups> lookupsInPlace(lookups);
    // Set before the family is built and printed, so that its dates use one fixed format whatever
    // the machine's own.
    startDateFormat(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    showEverything(settings);
    TUserRow user;
    user.userID = QStringLiteral("demo");
    user.fullName = QStringLiteral("Demonstration user");
    // The editor permission lets the edits through to the writer.
    user.permissions.include(TUserDetails::kEditor);
    UserDetails().fillFromLogOn(user);

    int result = 0;
    try {
        // Built before the pedigree, for two reasons: the writes made while building the family
        // are printed, and the pedigree is destroyed first, while the writer is still in place.
        TPrintingWriter writer;
        TPedigree pedigree;
        heading("Building the family (the writes it makes)");
        const TFixtureFamily f = buildFixtureFamily(pedigree);
        enrich(pedigree, f);

        // Only gives printIndividuals something to measure text on; its contents are never used.
        QImage measure(10, 10, QImage::Format_RGB32);
        {
            TPainterCanvas canvas(&measure);
            printIndividuals(pedigree, canvas);
        }
        printLookups(pedigree, f);
        printChecks(pedigree, f);
        edit(pedigree, f);
        out << "\ncalls on the writer in all: " << writer.calls << '\n';
        // Drawing comes after the edits, so the pictures show the new disease and Jack's arrow.
        // One failed file is enough for exit code 1.
        result = writeDrawings(pedigree, folder) ? 0 : 1;
    } catch (const std::exception &error) {
        // A failure in the model ends the demonstration but still reaches the lines below, so the
        // reason and the output folder are printed.
        out << "\nfailed: " << error.what() << '\n';
        result = 1;
    }
    out << "\noutput folder: " << QDir(folder).absolutePath() << '\n';
    out.flush();
    return result;
}
