#include "risk/uRiskPreparation.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uKinship.h"
#include "foundation/uMessageDialog.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uRisks.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The stages of the preparation, each logged as it ends with the rows kept so far; off unless
// the category is switched on ("lineacor.risk.preparation.debug=true").
Q_LOGGING_CATEGORY(lcPreparation, "lineacor.risk.preparation", QtInfoMsg)

constexpr int kLeftOut = -1;

bool isKept(const TRiskOutputRec &row)
{
    return row.ints[0] != kLeftOut;
}

void leaveOut(TRiskOutputRec &row)
{
    row.ints[0] = kLeftOut;
}

void stageEnded(const char *label, const TRiskPreparedFamily &family)
{
    if (!lcPreparation().isDebugEnabled())
        return;
    const auto kept =
        std::count_if(family.RiskOutputRecs.begin(), family.RiskOutputRecs.end(), isKept);
    qCDebug(lcPreparation) << label << "rows" << family.RiskOutputRecs.size() << "kept" << kept;
}

bool adoptedIn(const TSymbol &symbol)
{
    return symbol.AdoptionStatus() == Into_Family
           || symbol.AdoptionStatus() == Possibly_Into_Family;
}

/** A parent the prepared family does not link to: none, deleted, hidden or adopted in. */
bool isMissingParent(const TPedigree &pedigree, int index)
{
    const TSymbol *parent = pedigree.getSymbol(index);
    return !parent || parent->isDeleted() || !parent->visible() || adoptedIn(*parent);
}

bool carriesAnyOf(const TManifestation &disease, const QList<int> &tags)
{
    return std::any_of(
        tags.begin(), tags.end(), [&](int tag) { return disease.tagInList(tag) >= 0; });
}

/**
 * The disease key takes the analysis tags the database's lists give each disease now, so that a
 * tag changed in the reference lists counts at the next calculation. True when some disease of
 * the lists or of the key carries one of `tags`, and always without a pedigree database: only
 * then can a diagnosis count for the model.
 */
bool refreshAnalysisTags(const QList<int> &tags)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        return true;
    TDBManifestations stored;
    stored.refresh(*module);
    bool carried = false;
    for (int i = 0; i < stored.numManifestations(); ++i)
        carried = carried || carriesAnyOf(*stored.getManifestation(i), tags);
    TManifestations &key = Manifestations();
    for (int i = 0; i < key.numManifestations(); ++i) {
        TManifestation *disease = key.getManifestation(i);
        if (!disease)
            continue;
        if (const TManifestation *found =
                stored.getManifestation(stored.indexOf(disease->description())))
            found->assignTags(*disease);
        carried = carried || carriesAnyOf(*disease, tags);
    }
    return carried;
}

/** The analyses the model counts: the tags of its first `analysed` entries. */
QList<int> modelTags(const TRiskPreparedFamily &family, int analysed)
{
    QList<int> tags;
    for (int i = 0; i < analysed; ++i) {
        const int tag = family.affectedRecs[std::size_t(i)].tag;
        if (tag > 0 && !tags.contains(tag))
            tags.append(tag);
    }
    return tags;
}

/**
 * Where the diseases are linked: a place outside the family's window, which the user reaches by
 * closing the family; the button shows only for administrators (others see "Edit attributes").
 */
QString whereToLink()
{
    return QStringLiteral(
        "close the family to reach the start window, where an administrator chooses \"Administer "
        "database\", then tab \"Edit...\", \"Edit analyses...\". Then open the family again and "
        "run the calculation.");
}

/**
 * Tells the user that no disease is linked to the model's analyses, naming them and the place
 * where diseases are linked to them.
 */
void showUnlinkedAnalyses(const QList<int> &tags)
{
    QStringList names;
    for (const int tag : tags) {
        if (const int at = findAnalysisTag(tag); at >= 0)
            names.append(QLatin1Char('"') + analysisTags().rows()[std::size_t(at)].ID
                         + QLatin1Char('"'));
    }
    QString listed = names.value(0);
    if (names.size() > 1)
        listed = names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
                 + names.last();
    showMessageDialog(QStringLiteral("Calculating risk"),
                      QStringLiteral("No disease of the database is linked to the analyses of this "
                                     "calculation, so none of the family's diagnoses would count."),
                      QStringLiteral("Link the diseases to the analyses %1: ").arg(listed)
                          + whereToLink(),
                      cbOK,
                      0,
                      tiWarning);
}

/** A diagnosis of the family whose disease is linked to no analysis at all. */
struct TUnlinkedDiagnosis
{
    int person = -1;
    QString disease;
};

/**
 * The diagnoses of the family's individuals (deleted ones aside) whose disease carries no
 * analysis tag: diseases the installation has not classified yet, any of which may be one the
 * model counts. A disease linked to some analysis is classified, whichever analysis it is.
 */
std::vector<TUnlinkedDiagnosis> unlinkedDiagnoses(const TPedigree &pedigree)
{
    std::vector<TUnlinkedDiagnosis> found;
    const TManifestations &key = Manifestations();
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol &symbol = *pedigree.getSymbol(i);
        if (symbol.isDeleted())
            continue;
        QStringList named;
        for (int d = 0; d < symbol.numManifestations(); ++d) {
            const TIndManifestation *diagnosis = symbol.getManifestation(d);
            const TManifestation *disease =
                diagnosis ? key.getManifestation(diagnosis->ID()) : nullptr;
            if (!disease || disease->numTags() > 0 || named.contains(disease->description()))
                continue;
            named.append(disease->description());
            found.push_back({i, disease->description()});
        }
    }
    return found;
}

/** "Ann Smith [3]", or "Individual [3]" for someone without a name. */
QString personLabel(const TPedigree &pedigree, int index)
{
    const TSymbol *symbol = pedigree.getSymbol(index);
    QString name = symbol ? (symbol->FirstName() + QLatin1Char(' ') + symbol->LastName()).trimmed()
                          : QString();
    if (name.isEmpty())
        name = QStringLiteral("Individual");
    return name + QStringLiteral(" [") + QString::number(index) + QLatin1Char(']');
}

// Lines of the message beyond which the rest of the diagnoses are only counted.
constexpr std::size_t kNamedDiagnoses = 20;

/**
 * Names the family's diagnoses whose disease is linked to no analysis, and where to link them,
 * and asks whether the calculation goes on without them. True to go on, with every diagnosis
 * left out in `uncounted`; True at once when there are none.
 */
bool goOnWithoutUnlinkedDiagnoses(const TPedigree &pedigree, QStringList &uncounted)
{
    uncounted.clear();
    const std::vector<TUnlinkedDiagnosis> unlinked = unlinkedDiagnoses(pedigree);
    if (unlinked.empty())
        return true;
    QStringList named;
    for (const TUnlinkedDiagnosis &diagnosis : unlinked)
        named << personLabel(pedigree, diagnosis.person) + QStringLiteral(": ")
                     + diagnosis.disease;
    QStringList lines = named.mid(0, qsizetype(kNamedDiagnoses));
    if (unlinked.size() > kNamedDiagnoses)
        lines << QStringLiteral("and %1 more").arg(unlinked.size() - kNamedDiagnoses);
    lines << QString()
          << QStringLiteral("Each may be a disease this calculation counts. To link it to its "
                            "analyses, ")
                 + whereToLink();
    const int answer = showMessageDialog(
        QStringLiteral("Calculating risk"),
        QStringLiteral("Some diagnoses of this family are of diseases not linked to any "
                       "analysis: the calculation does not count them."),
        lines.join(QStringLiteral("\r\n")),
        0,
        mrCustomFirst + 1,
        tiWarning,
        nullptr,
        QStringLiteral("Calculate without them;Stop"));
    if (answer != mrCustomFirst)
        return false;
    uncounted = named;
    return true;
}

/** Identical twins merged into the one of higher index, or marked for a model's file. */
void mergeOrMarkTwins(TPedigree &pedigree,
                      int calculand,
                      TRiskPreparedFamily &family,
                      IRiskPreparationHooks &hooks)
{
    auto &rows = family.RiskOutputRecs;
    const int numSymbols = pedigree.numSymbols();
    std::vector<char> marked(std::size_t(numSymbols), 0);
    for (int i = 0; i < numSymbols; ++i) {
        TSymbol &symbol = *pedigree.getSymbol(i);
        const int twin = symbol.TwinID();
        if (!isKept(rows[std::size_t(i)]) || symbol.PregnancyType() != Identical_Twin || twin < 0
            || twin >= numSymbols || twin == i || !isKept(rows[std::size_t(twin)]))
            continue;
        if (family.outputForMendel) {
            rows[std::size_t(i)].ints[6] = symbol.PregnancyNum() + 1;
            marked[std::size_t(i)] = 1;
            continue;
        }
        // A proband mark passes to the co-twin. The co-twin stands for the individual calculated
        // for only when that individual is the twin merged, whichever twin bears the mark.
        if (symbol.probandStatus() != noProband)
            pedigree.getSymbol(twin)->setProbandStatus(proband);
        if (i == calculand) {
            family.TwinIsProband = true;
            family.TwinProbandID = twin;
        }
        leaveOut(rows[std::size_t(i)]);
        hooks.addAffectionToTwin(symbol.sex(), i, twin);
        for (TRiskOutputRec &row : rows) {
            if (!isKept(row))
                continue;
            if (row.ints[1] == i)
                row.ints[1] = twin;
            else if (row.ints[2] == i)
                row.ints[2] = twin;
        }
        // A child of the merged twin that lacks its other parent is the co-twin's child now:
        // its supplied parent goes with the co-twin, or it would join nobody.
        for (TParentRec &entry : family.addedParents) {
            if (entry.partner == i)
                entry.partner = twin;
        }
    }
    if (!family.outputForMendel)
        return;
    // The file numbers the twin pregnancies 1, 2, ... in the order their first twin comes.
    QHash<int, int> numberOfPregnancy;
    for (int i = 0; i < int(rows.size()); ++i) {
        int &marker = rows[std::size_t(i)].ints[6];
        if (i >= numSymbols || !marked[std::size_t(i)]) {
            marker = 0;
            continue;
        }
        const int pregnancy = pedigree.getSymbol(i)->PregnancyNum();
        auto found = numberOfPregnancy.constFind(pregnancy);
        if (found == numberOfPregnancy.constEnd())
            found = numberOfPregnancy.insert(pregnancy, int(numberOfPregnancy.size()) + 1);
        marker = found.value();
    }
}

/** A founder whom no kept row names as parent stands alone and tells the model nothing. */
void leaveOutUnattached(const TPedigree &pedigree, std::vector<TRiskOutputRec> &rows)
{
    std::vector<char> isParent(rows.size(), 0);
    for (const TRiskOutputRec &row : rows) {
        if (!isKept(row))
            continue;
        for (const int parent : {row.ints[1], row.ints[2]}) {
            if (parent >= 0 && std::size_t(parent) < rows.size())
                isParent[std::size_t(parent)] = 1;
        }
    }
    const int numSymbols = pedigree.numSymbols();
    for (int i = 0; i < numSymbols; ++i) {
        const TSymbol &symbol = *pedigree.getSymbol(i);
        if (symbol.MumID() == -1 && symbol.DadID() == -1 && !isParent[std::size_t(i)])
            leaveOut(rows[std::size_t(i)]);
    }
}

/** Rows beyond the generations output limit are left out; the IDs keep their gaps. */
void limitToGenerations(const TPedigree &pedigree, TRiskPreparedFamily &family)
{
    auto &rows = family.RiskOutputRecs;
    const int numSymbols = pedigree.numSymbols();
    std::vector<int> newNums(std::size_t(numSymbols), -1);
    pedigree.limitGenerationsOutput(
        family.prbndSym, newNums, settings().GenerationsLimit(), false, spBoth);
    for (int i = 0; i < numSymbols; ++i) {
        if (newNums[std::size_t(i)] == -1)
            leaveOut(rows[std::size_t(i)]);
    }
    for (std::size_t i = std::size_t(numSymbols); i < rows.size(); ++i) {
        const int partner = rows[i].ints[48];
        if (partner < 0 || std::size_t(partner) >= rows.size()
            || !isKept(rows[std::size_t(partner)]))
            leaveOut(rows[i]);
    }
}

} // namespace

QString riskFamilyName(const TPedigree &pedigree)
{
    QString label = pedigree.name();
    if (label.isEmpty())
        label = pedigree.PedigreeNumber();
    if (label.isEmpty())
        label = QStringLiteral("Temp");
    label.prepend(QLatin1Char('F'));
    return label.remove(QLatin1Char(' '));
}

void checkParentSex(const TPedigree &pedigree, int father, int mother)
{
    const auto warn = [](const QString &parent) {
        showMessageDialog(QStringLiteral("Adding relatives"),
                          QStringLiteral("The ") + parent + QStringLiteral(" is of the wrong sex"),
                          QStringLiteral("You may need to correct this to run the calculation"),
                          cbOK,
                          0,
                          tiWarning);
    };
    if (const TSymbol *dad = pedigree.getSymbol(father); dad && dad->sex() != male)
        warn(QStringLiteral("father"));
    if (const TSymbol *mum = pedigree.getSymbol(mother); mum && mum->sex() != female)
        warn(QStringLiteral("mother"));
}

void setOutputRec(TPedigree &pedigree,
                  TRiskPreparedFamily &family,
                  IRiskPreparationHooks &hooks,
                  int row,
                  bool deleted,
                  int partner,
                  bool noName,
                  int father,
                  int mother,
                  eSexes sex)
{
    const TSymbol *symbol = pedigree.getSymbol(row);
    const QString name = noName || !symbol ? QString() : symbol->generalID();
    TRiskOutputRec &rec = family.RiskOutputRecs[std::size_t(row)];
    rec.ints.fill(0);
    if (!deleted)
        hooks.setAffectionValues(name, sex, rec.ints, row);
    if (isMissingParent(pedigree, father))
        father = -1;
    if (isMissingParent(pedigree, mother))
        mother = -1;
    if (mother == -1 && father != -1)
        family.addedParents.push_back({female, row, father});
    else if (father == -1 && mother != -1)
        family.addedParents.push_back({male, row, mother});
    checkParentSex(pedigree, father, mother);
    rec.name = family.familyName;
    rec.ints[0] = row;
    rec.ints[1] = father;
    rec.ints[2] = mother;
    rec.ints[3] = sex == male ? 1 : 2;
    rec.ints[48] = partner;
    rec.ints[49] = row;
}

void addMissingParents(TPedigree &pedigree,
                       TRiskPreparedFamily &family,
                       IRiskPreparationHooks &hooks)
{
    // One supplied parent per known partner: two children of one father share one mother.
    std::vector<TParentRec> supplied;
    for (const TParentRec &entry : family.addedParents) {
        if (std::none_of(supplied.begin(), supplied.end(), [&entry](const TParentRec &s) {
                return s.partner == entry.partner;
            }))
            supplied.push_back(entry);
    }
    family.addedParents = supplied;

    // A supplied parent is nobody the family records: none of the model's diseases.
    for (int t = 0; t < family.numDiseases && t < int(family.affectedRecs.size()); ++t) {
        TAffectedRec cleared;
        cleared.tag = family.affectedRecs[std::size_t(t)].tag;
        family.affectedRecs[std::size_t(t)] = cleared;
    }

    auto &rows = family.RiskOutputRecs;
    const int numSymbols = pedigree.numSymbols();
    for (const TParentRec &entry : supplied) {
        const int added = int(rows.size());
        rows.emplace_back();
        setOutputRec(pedigree, family, hooks, added, false, entry.partner, true, -1, -1, entry.sex);
        for (int i = 0; i < numSymbols; ++i) {
            TRiskOutputRec &row = rows[std::size_t(i)];
            if (row.ints[1] != entry.partner && row.ints[2] != entry.partner)
                continue;
            if (row.ints[1] == -1)
                row.ints[1] = added;
            else if (row.ints[2] == -1)
                row.ints[2] = added;
        }
    }
}

bool prepareRiskFamily(TPedigree &pedigree,
                       int proband,
                       bool &probandAffected,
                       TRiskPreparedFamily &family,
                       IRiskPreparationHooks &hooks)
{
    family.setAgeTo40 = false;
    if (family.nameUnlinkedDiagnoses)
        family.uncountedDiagnoses.clear();
    if (const TSymbol *chosen = pedigree.getSymbol(proband);
        chosen && chosen->AdoptionStatus() == Into_Family) {
        showMessageDialog(QStringLiteral("Calculating risk"),
                          QStringLiteral("The proband was adopted into this family"),
                          QStringLiteral("Please choose another proband"),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }
    const int analysed = std::clamp(family.numDiseases, 0, int(family.affectedRecs.size()));
    const QList<int> tags = modelTags(family, analysed);
    if (const bool counted = refreshAnalysisTags(tags); !tags.isEmpty() && !counted) {
        showUnlinkedAnalyses(tags);
        return false;
    }
    if (!tags.isEmpty() && family.nameUnlinkedDiagnoses
        && !goOnWithoutUnlinkedDiagnoses(pedigree, family.uncountedDiagnoses))
        return false;
    family.affectedStrList.clear();
    family.familyName = riskFamilyName(pedigree);

    const int numSymbols = pedigree.numSymbols();
    auto &rows = family.RiskOutputRecs;
    rows.assign(std::size_t(numSymbols), TRiskOutputRec{});
    family.addedParents.clear();
    family.TwinIsProband = false;
    family.TwinProbandID = -1;
    family.prbndSym = nullptr;
    family.kinship.reset();

    probandAffected = false;
    for (int i = 0; i < numSymbols; ++i) {
        const TSymbol &symbol = *pedigree.getSymbol(i);
        symbol.analysedManifestations(family.affectedRecs, analysed);
        if (i == proband) {
            probandAffected = (analysed > 0 && family.affectedRecs[0].affected)
                              || (analysed > 1 && family.affectedRecs[1].affected);
        }
        if (symbol.isDeleted())
            setOutputRec(pedigree, family, hooks, i, true, -1, false, -1, -1, symbol.sex());
        else
            setOutputRec(pedigree,
                         family,
                         hooks,
                         i,
                         false,
                         -1,
                         false,
                         symbol.DadID(),
                         symbol.MumID(),
                         symbol.sex());
        rows[std::size_t(i)].ints[49] = i;
    }

    for (int i = 0; i < numSymbols; ++i) {
        const TSymbol &symbol = *pedigree.getSymbol(i);
        if (symbol.isDeleted() || !symbol.visible())
            leaveOut(rows[std::size_t(i)]);
    }
    stageEnded("initial", family);

    mergeOrMarkTwins(pedigree, proband, family, hooks);
    stageEnded("hidden", family);

    for (int i = 0; i < numSymbols; ++i) {
        if (adoptedIn(*pedigree.getSymbol(i)))
            leaveOut(rows[std::size_t(i)]);
    }
    stageEnded("twins", family);

    // A symbol for several people (and "n", -1, for more than twenty) is nobody's row.
    for (int i = 0; i < numSymbols; ++i) {
        const int represented = pedigree.getSymbol(i)->numIndsRepresented();
        if (represented > 1 || represented == -1)
            leaveOut(rows[std::size_t(i)]);
    }
    stageEnded("adoptions", family);

    leaveOutUnattached(pedigree, rows);
    stageEnded("check num symbols", family);

    addMissingParents(pedigree, family, hooks);
    stageEnded("unattached symbols", family);

    int id = 0;
    std::vector<int> idOfRow(rows.size(), -1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (isKept(rows[r])) {
            rows[r].ints[0] = id;
            idOfRow[r] = id++;
        }
    }
    stageEnded("add parents", family);

    for (TRiskOutputRec &row : rows) {
        if (!isKept(row))
            continue;
        for (const int entry : {1, 2}) {
            const int parent = row.ints[std::size_t(entry)];
            row.ints[std::size_t(entry)] = parent >= 0 && std::size_t(parent) < rows.size()
                                               ? idOfRow[std::size_t(parent)]
                                               : -1;
        }
    }
    stageEnded("taken out hidden", family);

    family.prbndSym = pedigree.getSymbol(family.TwinIsProband ? family.TwinProbandID : proband);
    stageEnded("tidied parents IDs", family);

    if (settings().LimitToGenerationsOutput())
        limitToGenerations(pedigree, family);
    stageEnded("end", family);

    family.kinship = std::make_shared<TKinshipCalculator>(pedigree);
    stageEnded("limited generations", family);
    return true;
}

void askAgeOf40(bool &setAgeTo40, bool &noMoreAgeChecking)
{
    if (!settings().Age40()) {
        setAgeTo40 = false;
        return;
    }
    if (noMoreAgeChecking) {
        setAgeTo40 = true;
        return;
    }
    const int answer =
        showMessageDialog(QStringLiteral("Risk calculations"),
                          QStringLiteral("Set age of the unaffected consultand to 40?"),
                          QStringLiteral("You can make this the default for this session."),
                          cbYes | cbNo,
                          0,
                          tiQuestion,
                          nullptr,
                          QStringLiteral("Make default"));
    const bool makeDefault = answer == mrCustomFirst;
    setAgeTo40 = answer == mrYes || makeDefault;
    noMoreAgeChecking = makeDefault;
}

namespace {

void writeRiskInformation(const TRiskInfoRec &info, std::array<int, 50> &ints, int first)
{
    const auto at = [&ints, first](int offset) -> int * {
        const int entry = first + offset;
        return entry >= 0 && entry < int(ints.size()) ? &ints[std::size_t(entry)] : nullptr;
    };
    const auto put = [&at](int offset, int value) {
        if (int *entry = at(offset))
            *entry = value;
    };
    switch (info.BoadiceaTestResult()) {
    case trNegative:
        put(0, 2);
        put(1, 2);
        break;
    case trBRCA1Positive:
        put(0, 1);
        put(1, 2);
        break;
    case trBRCA2Positive:
        put(0, 2);
        put(1, 1);
        break;
    case trBothPositive:
        put(0, 1);
        put(1, 1);
        break;
    default: // no test, or waiting for one: the entries stay as they are
        break;
    }
    put(2, int(info.ER()));
    put(3, int(info.CK14()));
    put(4, int(info.CK56()));
    put(5, int(info.PR()));
    if (info.Oophorectomy())
        put(6, 1);
    put(7, ageCodeYears(info.OophorectomyAge()));
    put(8, int(info.MLH1()));
    put(9, int(info.MSH2()));
    put(10, int(info.MSH6()));
    put(11, int(info.MSI()));
    put(12, int(info.CRClocation()));
    if (info.ExtraColonic())
        put(13, 1);
    put(14, int(info.CDKN2A()));
}

} // namespace

void addTestResults(TPedigree &pedigree,
                    std::vector<TRiskOutputRec> &rows,
                    int first,
                    const QStringList &names)
{
    const int numSymbols = std::min(pedigree.numSymbols(), int(rows.size()));
    for (int p = 0; p < numSymbols; ++p)
        writeRiskInformation(
            pedigree.getSymbol(p)->RiskInfoRec(), rows[std::size_t(p)].ints, first);
    addRecordedTestResults(pedigree, rows, first, names);
}

void addRecordedTestResults(TPedigree &pedigree,
                            std::vector<TRiskOutputRec> &rows,
                            int first,
                            const QStringList &names)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (names.isEmpty() || pedigree.DBPedigreeID() < 0 || !module
        || !module->PedigreeDBConnection.Connected())
        return;

    // The test names are the model's, yet each is bound: a name never becomes statement text.
    // Names are matched without case, as the Access database this statement was written for does.
    QStringList sql{
        QStringLiteral("SELECT IndividualTestResults.Individual, Individuals.IDNum, "),
        QStringLiteral("IndividualTestResults.TestResult, Tests.Name "),
        QStringLiteral("FROM (Tests INNER JOIN "),
        QStringLiteral("(Individuals INNER JOIN IndividualTestResults ON "),
        QStringLiteral("Individuals.InternalIndividualID = "),
        QStringLiteral("IndividualTestResults.Individual) ON Tests.TestID = "),
        QStringLiteral("IndividualTestResults.Test) "),
        QStringLiteral("WHERE (Individuals.PedigreeID=?) "),
        QStringLiteral("AND ((UPPER(Tests.Name)=UPPER(?)) "),
    };
    QVariantList values{pedigree.DBPedigreeID(), names.first()};
    for (qsizetype k = 1; k < names.size(); ++k) {
        sql << QStringLiteral("OR (UPPER(Tests.Name)=UPPER(?))");
        values << names[k];
    }
    sql << QStringLiteral(");");

    TDataConnection &connection = module->PedigreeDBConnection;
    TStatementResult read =
        connection.run(sql.join(QLatin1Char('\n')), values, eStatementUse::suForwardOnly);
    if (!read.ok()) {
        showDBErrors(connection.connection());
        return;
    }

    // The first visible individual of each number, as symbolIndexFromPtNo finds it.
    QHash<QString, int> rowOfNumber;
    for (int p = pedigree.numSymbols() - 1; p >= 0; --p) {
        const TSymbol &symbol = *pedigree.getSymbol(p);
        if (symbol.visible())
            rowOfNumber.insert(symbol.PtNo(), p);
    }
    while (read.query.next()) {
        const int row = rowOfNumber.value(read.query.value(1).toString(), -1);
        if (row < 0 || row >= int(rows.size()))
            continue;
        const QString test = read.query.value(3).toString();
        int position = -1; // the last name that matches wins
        for (qsizetype k = 0; k < names.size(); ++k) {
            if (names[k].compare(test, Qt::CaseInsensitive) == 0)
                position = int(k);
        }
        const int entry = first + position;
        if (position < 0 || entry < 0 || entry >= 50)
            continue;
        rows[std::size_t(row)].ints[std::size_t(entry)] = read.query.value(2).toInt() == 1 ? 1 : 2;
    }
}

int includedIndex(const TRiskPreparedFamily &family, TPedigree &pedigree, int idx)
{
    if (idx < 0 || std::size_t(idx) >= family.RiskOutputRecs.size())
        return -1;
    if (isKept(family.RiskOutputRecs[std::size_t(idx)]))
        return idx;
    const TSymbol *symbol = pedigree.getSymbol(idx);
    if (symbol && symbol->PregnancyType() == Identical_Twin && symbol->TwinID() >= 0)
        return symbol->TwinID();
    return -1;
}

bool prepareWholeRiskFamily(TPedigree &pedigree,
                            int proband,
                            bool &probandAffected,
                            TRiskPreparedFamily &family,
                            IRiskPreparationHooks &hooks)
{
    TViewAttributes &options = settings();
    struct TRestore
    {
        TViewAttributes &options;
        bool limit;
        ~TRestore() { options.setLimitToGenerationsOutput(limit); }
    } restore{options, options.LimitToGenerationsOutput()};
    options.setLimitToGenerationsOutput(false);
    return prepareRiskFamily(pedigree, proband, probandAffected, family, hooks);
}
