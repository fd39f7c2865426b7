// The family model by hand: builds the fixture family in memory, prints what the
// model answers about it and draws its boxes and arrows to files. Usage:
//   lineacor-model-demo [output folder]   (default: ./model-demo)

#include "TFixtureFamily.h"
#include "TRecordingWriter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uClock.h"
#include "foundation/uPresenter.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uProbands.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

QTextStream out(stdout);

// Nobody sits at the demonstration: every question is printed and answered
// with its default (OK, or the text offered).
class TDemoPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override
    {
        out << "  [message] " << request.title << ": " << request.instruction << '\n';
        return mrOk;
    }
    std::optional<QString> input(const TInputRequest &request) override
    {
        out << "  [input] " << request.title << ": " << request.instruction << '\n';
        return request.initialText;
    }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }
};

const char *const kItemNames[] = {
    "FirstName", "LastName",  "Comment",   "AddInfo",    "SampleNum",     "SampleLocations",
    "Samples",   "DOB",       "Age",       "CurrentAge", "DiagnosisAge",  "Tests",
    "IDs",       "Address1",  "Address2",  "City",       "County",        "Country",
    "Zip",       "Ethnicity", "HealthNum", "Proband",    "Sex",           "Maidenname",
    "Knownas",   "Dod",       "Iindid",    "Null",       "FullDiagnosis", "HNVerified",
    "HNFormat",  "MMR",       "BRCA",      "Receptors",  "MSI",           "Oophorectomy",
    "Grade"};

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
// samples, risk findings and two information sources.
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
    for (const auto &a : arrows) {
        TSymbol *symbol = pedigree.getSymbol(a.ind);
        symbol->setProbandStatus(a.status);
        symbol->setProbandPos(a.pos);
        pedigree.addProband(symbol);
    }

    TSymbol *jill = pedigree.getSymbol(f.jill);
    jill->addTestResult(true,
                        45000,
                        45010,
                        1,
                        1,
                        QStringLiteral("BRCA1"),
                        QStringLiteral("c.68_69del"),
                        true,
                        false);
    jill->addTestResult(true, 45020, 0, 12.5, 2, QStringLiteral("CA125"), QString(), false, false);
    jill->sample().sampleNum = QStringLiteral("S-0077");
    jill->sample().DNA.isStored = true;
    jill->sample().DNA.location = QStringLiteral("freezer 2");

    TSymbol *mary = pedigree.getSymbol(f.mary);
    mary->RiskInfoRec().setER(mvPositive);
    mary->RiskInfoRec().setPR(mvNegative);
    mary->RiskInfoRec().setIDCGrade(bg2);

    auto informant = std::make_unique<TPedigreeSourceDetail>();
    informant->setSourceKind(pskIndPermissionOK);
    informant->setSourceID(f.mary);
    informant->setComment(QStringLiteral("gave the family history at clinic"));
    pedigree.DetailsOfSources().addSource(std::move(informant));
    auto letter = std::make_unique<TPedigreeSourceDetail>();
    letter->setSourceKind(pskOther);
    letter->setComment(QStringLiteral("letter from the family doctor"));
    pedigree.DetailsOfSources().addSource(std::move(letter));

    // A simple grid: one row per generation.
    const int rows[] = {0, 0, 10, 10, 10, 10, 20, 20, 10, 10, 20};
    const int cols[] = {10, 30, 0, 10, 30, 40, 0, 10, 60, 70, 60};
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        pedigree.getSymbol(i)->setCol(cols[i]);
        pedigree.getSymbol(i)->setRow(rows[i]);
        pedigree.getSymbol(i)->setScreenPosition();
    }
}

void printIndividuals(TPedigree &pedigree, TCanvas &canvas)
{
    heading("Individuals");
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol *s = pedigree.getSymbol(i);
        out << '[' << i << "] " << s->generalID() << "  PtNo " << s->PtNo() << ", database id "
            << s->getDBID(PedigreeDB) << ", individual id " << s->individualID() << ", current age "
            << s->currentAge() << '\n';
        std::vector<std::unique_ptr<TDrawingString>> items;
        s->addStrings(canvas, i, &items);
        for (const auto &item : items) {
            const int kind = int(item->itemID());
            out << "    text item "
                << (kind >= 0 && kind < enumCount<eItemIDs> ? kItemNames[kind] : "?") << ": "
                << item->str() << '\n';
        }
        out << "    pop-up: " << visible(s->getPopupText(canvas, true)) << '\n';
        out << "    letter record: " << s->getSymbolString() << '\n';
    }
}

void printLookups(TPedigree &pedigree, const TFixtureFamily &f)
{
    heading("Lookups");
    out << "symbolIndexFromDBID(104): " << pedigree.symbolIndexFromDBID(104, false) << '\n';
    out << "findByPedigreeDBID(111): " << pedigree.findByPedigreeDBID(111, false) << '\n';
    out << "symbolIndexFromIndidivualID(\"ID7\"): "
        << pedigree.symbolIndexFromIndidivualID(QStringLiteral("ID7")) << '\n';
    out << "symbolIndexFromPtNo(\"9\"): " << pedigree.symbolIndexFromPtNo(QStringLiteral("9"))
        << '\n';
    out << "symbolIndexFromDBID(999): " << pedigree.symbolIndexFromDBID(999, false) << '\n';
    // A twin hangs from its pregnancy, not from the single children.
    for (int child : {f.lily, f.jack}) {
        const TRelationship *parents = pedigree.relationshipOfChild(pedigree.getSymbol(child));
        out << "relationshipOfChild(" << pedigree.getSymbol(child)->FirstName() << "): "
            << (parents ? parents->Mum()->generalID() + QStringLiteral(" + ")
                              + parents->Dad()->generalID()
                        : QStringLiteral("none"))
            << '\n';
    }

    heading("Walks");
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
        "siblings",
        pedigree.getSymbol(f.tom),
        [&](TSymbol *r) { return pedigree.firstSibling(r); },
        [&](TSymbol *r) { return pedigree.nextSibling(r); });
    walk(
        "half-siblings",
        pedigree.getSymbol(f.jill),
        [&](TSymbol *r) { return pedigree.firstHalfSibling(r); },
        [&](TSymbol *r) { return pedigree.nextHalfSibling(r); });
    out << "individuals for a calculation:";
    int id = -1;
    for (TSymbol *s = pedigree.firstSymbol(id, true); s; s = pedigree.nextSymbol(id, id, true))
        out << ' ' << id;
    out << '\n';

    heading("limitGenerationsOutput (Jill, 2 degrees, both sides)");
    std::vector<int> marks(std::size_t(pedigree.numSymbols()), -1);
    pedigree.limitGenerationsOutput(pedigree.getSymbol(f.jill), marks, 2, false, spBoth);
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        if (marks[std::size_t(i)] != -1)
            out << "  " << pedigree.getSymbol(i)->generalID() << '\n';
}

// A few edits, each written through at once.
void edit(TPedigree &pedigree, const TFixtureFamily &f, TRecordingWriter &writer)
{
    writer.clear();
    writer.knownTests = {QStringLiteral("MLH1")};
    pedigree.getSymbol(f.lily)->addTestResult(
        false, 45100, 0, 0, 1, QStringLiteral("MLH1"), QString(), true, false);
    pedigree.selectSymbol(f.jack, false);
    pedigree.selectSymbol(f.lily, true);
    pedigree.addManifestation(-2, QStringLiteral("Melanoma"), false);
    pedigree.addNumToSymbol(1);
}

void printWriterCalls(const TRecordingWriter &writer)
{
    heading("Calls on the writer while editing");
    for (const TWriterCall &call : writer.calls())
        out << "  " << call.operation << (call.symbol ? "  " + call.symbol->generalID() : QString())
            << '\n';
}

void drawKeyAndArrows(TPedigree &pedigree, TCanvas &canvas)
{
    Manifestations().setPosX(0);
    Manifestations().setPosY(0);
    Manifestations().Draw(canvas, oBitmap, false);
    for (int i = 0; i < pedigree.numProbands(); ++i)
        if (TProband *record = pedigree.indIsProband(pedigree.indexOfSymbol(pedigree.probands(i))))
            record->Draw(canvas);
}

bool writeDrawings(TPedigree &pedigree, const QString &folder)
{
    QImage image(900, 700, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        TPainterCanvas canvas(&image);
        drawKeyAndArrows(pedigree, canvas);
    }
    const QString png = folder + QStringLiteral("/key-and-arrows.png");
    if (!image.save(png))
        return false;

    QSvgGenerator svg;
    svg.setFileName(folder + QStringLiteral("/key-and-arrows.svg"));
    svg.setSize(QSize(900, 700));
    svg.setViewBox(QRect(0, 0, 900, 700));
    {
        TPainterCanvas canvas(&svg);
        drawKeyAndArrows(pedigree, canvas);
    }

    QPdfWriter pdf(folder + QStringLiteral("/information-box.pdf"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    {
        TPainterCanvas canvas(&pdf);
        pedigreeBox().setPedigree(&pedigree);
        pedigreeBox().setPageWidth(pdf.width());
        pedigreeBox().centre = true;
        pedigreeBox().alreadyPrinted = false;
        pedigreeBox().Draw(canvas, oPrinter, false);
    }
    out << "\nwrote " << png << ", key-and-arrows.svg and information-box.pdf in " << folder
        << '\n';
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::current().filePath(QStringLiteral("model-demo"));
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }

    TDemoPresenter presenter;
    setPresenter(&presenter);
    TViewAttributes settings(nullptr);
    ViewAttributes = &settings;
    settings.setShowFirstName(true);
    settings.setShowLastName(true);
    settings.setShowDOB(true);
    settings.setShowCurrentAge(true);
    settings.setShowDiagAge(true);
    settings.setShowTestResults(true);
    settings.setShowSampleNum(true);
    settings.setShowIDs(true);
    settings.setShowManifestationBox(true);
    settings.setPedNum(true);
    settings.setPedName(true);
    settings.setInfoSrc(true);
    settings.setDrawPedigreeBox(true);
    TFixedClock clock(QDate(2026, 12, 12));
    TUserRow user;
    user.userID = QStringLiteral("demo");
    user.fullName = QStringLiteral("Demonstration user");
    user.permissions.include(TUserDetails::kEditor);
    UserDetails().fillFromLogOn(user);

    TRecordingWriter writer;
    TPedigree pedigree;
    const TFixtureFamily f = buildFixtureFamily(pedigree);
    enrich(pedigree, f);

    QImage measure(10, 10, QImage::Format_ARGB32);
    {
        TPainterCanvas canvas(&measure);
        printIndividuals(pedigree, canvas);
    }
    printLookups(pedigree, f);
    edit(pedigree, f, writer);
    printWriterCalls(writer);
    const bool written = writeDrawings(pedigree, folder);
    out.flush();
    ViewAttributes = nullptr;
    return written ? 0 : 1;
}
