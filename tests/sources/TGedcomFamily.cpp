/*
 * Builds pedigrees in memory for tests: a small hand-written family, and a large one drawn from a
 * seed. Both add diseases to the shared key that Manifestations() returns, and people name
 * diseases, parents and twins by position, so the order of the adding calls is part of the data.
 * The large family is made in two passes. fillGeneratedGedcomFamily starts the key afresh, lays
 * out the people and gives them dates, ages, diagnoses and tests; addWhatTheGeneratorLeavesOut
 * then rewrites or extends those same people, so it has to run second.
 */
#include "TGedcomFamily.h"

#include "../model/TGeneratedPedigree.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>

namespace {

// Sets no certainty; a caller that wants a partial date adds the flag afterwards, as Mary's birth
// does.
std::unique_ptr<TRezuzDate> exactDate(int year, int month, int day)
{
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(QDate(year, month, day));
    return date;
}

// The new symbol's index is the number of symbols added before it, and the parent and twin IDs
// below are those indexes. Inserting or moving a call therefore means renumbering them. The
// pedigree keeps the symbol; the pointer is for setting further details.
TSymbol *
person(TPedigree &pedigree, eSexes sex, const char *first, const char *last, int col, int row)
{
    TSymbol *symbol = pedigree.addSymbol();
    symbol->setSex(sex);
    symbol->setFirstName(QString::fromUtf8(first));
    symbol->setLastName(QString::fromUtf8(last));
    symbol->setCol(col);
    symbol->setRow(row);
    return symbol;
}

// A disease's place here becomes its index in the key, which is what the diagnoses draw. The names
// go through fromLatin1, so they have to stay within Latin-1.
const char *const kGeneratedDiseases[] = {"Breast cancer",
                                          "Ovarian cancer (i.e. epithelial origin)",
                                          "Colorectal cancer",
                                          "Prostate cancer",
                                          "Endometrial cancer",
                                          "Melanoma",
                                          "Pancreatic cancer",
                                          "Gastric cancer"};

/** The marks "_GENSTAT" has a letter for. */
constexpr eSymbolTypes kLetteredMarks[] = {ePlus,
                                           eMinus,
                                           eO,
                                           eHearsay,
                                           eCarrier,
                                           eSideBar,
                                           eBarAbove,
                                           eCross,
                                           eX,
                                           eCrossAbove,
                                           eHalfLeft,
                                           eHalfRight,
                                           eV,
                                           eI,
                                           eQuestion};

/** The states "_GENSTAT" has a letter for. */
constexpr eIndState kLetteredStates[] = {
    Pregnancy, Miscarriage, Termination, Stillbirth, NeonatalDeath, LivedLessThan1Day};

// Each is a flag combined by OR with an age in years, in the way kAgeAbout is.
constexpr int kAgeForms[] = {kAgeDecade, kAgeOrMore, kAgeRangeOf5, kAgeRangeOf10, kAgeMonths};

std::unique_ptr<TRezuzDate> dateOf(const QDate &day, TDateCertainties certainty = {})
{
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(day);
    date->setCertainty(certainty);
    return date;
}

} // namespace

// The settings members are constructed before this body runs, so the disease key is reset with
// them already in place.
TGedcomFamilyFixture::TGedcomFamilyFixture()
{
    resetManifestationState();
}

// Members are destroyed after the body, so this reset still runs under the fixture's settings.
TGedcomFamilyFixture::~TGedcomFamilyFixture()
{
    resetManifestationState();
}

// Unlike fillGeneratedGedcomFamily, this does not reset the disease key. The key and the pedigree
// both have to be empty on entry, or the fixed indexes below would point at other diseases and
// people.
void fillGedcomFixtureFamily(TPedigree &pedigree)
{
    Manifestations().addManifestation(QStringLiteral("Breast cancer"), 1, 0, 11, QString());
    Manifestations().addManifestation(
        QStringLiteral("Ovarian cancer (i.e. epithelial origin)"), 2, 0, 12, QString());
    Manifestations().addManifestation(QStringLiteral("Colon polyps"), 3, 0, 13, QString());

    pedigree.setPedigreeNumber(QStringLiteral("F-12"));
    pedigree.setName(QStringLiteral("Smith"));
    pedigree.setDateCreated(exactDate(2012, 3, 5));

    TSymbol *john = person(pedigree, male, "John", "Smith", 10, 0);
    john->setDOB(exactDate(1950, 6, 15));
    john->setProbandStatus(proband);

    TSymbol *mary = person(pedigree, female, "Mary", "Smith", 30, 0);
    // The 1 is a placeholder: dcNoDay marks the day as unknown, leaving March 1952.
    auto born = exactDate(1952, 3, 1);
    born->setCertainty(TDateCertainties{dcNoDay});
    mary->setDOB(std::move(born));
    mary->setIndState(Deceased);
    mary->setAge(70 | kAgeAbout);
    int index = -1;
    bool changed = false;
    // Index 0 is breast cancer, the first disease added above; 42 and 55 are the two ages at
    // diagnosis.
    mary->addManifestation(0, 42, 55, 0, 0, index, changed, -1);

    // Though hidden, she takes index 2, which makes Anne 3 and Bea 4.
    TSymbol *hidden = person(pedigree, female, "Hidden", "Smith", 0, 40);
    hidden->setDadID(0);
    hidden->setMumID(1);
    hidden->setVisible(false);

    TSymbol *anne = person(pedigree, female, "Anne", "Smith", 15, 10);
    anne->setDadID(0);
    anne->setMumID(1);
    // Points ahead to Bea, who is added next as index 4 and points back with 3. The two IDs have
    // to change together.
    anne->setTwinID(4);
    anne->setPregnancyType(Identical_Twin);
    anne->setSymbolSet(TSymbolSets{ePlus});
    auto test = std::make_unique<TTestResult>();
    test->ttKind = 2;
    test->ttTest = QStringLiteral("BRCA1");
    test->ttDate = qDateToDateTime(QDate(2020, 1, 2));
    test->ttResult = 1.5;
    test->ttDetail = QStringLiteral("c.68_69del");
    anne->testResults().push_back(std::move(test));
    anne->setAdditionalInfo({QStringLiteral("Line one"), QStringLiteral("Line two")});
    anne->setComment({QStringLiteral("Seen @ clinic")});

    TSymbol *bea = person(pedigree, female, "Bea", "", 25, 10);
    bea->setDadID(0);
    bea->setMumID(1);
    bea->setTwinID(3);
    bea->setPregnancyType(Identical_Twin);
    bea->addManifestation(2, 0, 0, 0, 0, index, changed, -1);
    bea->RiskInfoRec().setER(mvPositive);
    bea->RiskInfoRec().setHeight(1.5f);

    // Added last, so that the deleted individual shifts nobody else's index.
    TSymbol *gone = person(pedigree, male, "Gone", "Smith", 40, 0);
    gone->setDeleteSymbol(1);
}

void fillGeneratedGedcomFamily(TPedigree &pedigree, int persons, std::uint32_t seed)
{
    resetManifestationState();
    int dbID = 0;
    // The database IDs run from 1 to 8, while the diagnoses below use the key's positions 0 to 7.
    for (const char *name : kGeneratedDiseases)
        Manifestations().addManifestation(QString::fromLatin1(name), 1, 0, ++dbID, QString());
    TPedigreeGenerator::fill(pedigree, TPedigreeGenerator::plan(persons, seed));

    // Mixing a constant into the seed starts a sequence other than the plan's. Each draw moves the
    // sequence on, so adding, removing or reordering one changes what later individuals get for
    // the same seed.
    TSeededDraws draws(seed ^ 0x6ed0u);
    const int diseases = int(std::size(kGeneratedDiseases));
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol &symbol = *pedigree.getSymbol(i);
        auto born = std::make_unique<TRezuzDate>();
        // Years run from 1900 to 2009. Days stop at 28, so the date exists in whichever month is
        // drawn.
        born->setAsDateTime(
            QDate(1900 + draws.below(110), 1 + draws.below(12), 1 + draws.below(28)));
        if (draws.below(4) == 0)
            born->setCertainty(TDateCertainties{dcNoDay});
        symbol.setDOB(std::move(born));
        // The age is 20 to 89 and is drawn apart from the date of birth, so the two need not
        // agree.
        symbol.setAge((20 + draws.below(70)) | (draws.below(5) == 0 ? kAgeAbout : 0));
        if (draws.below(6) == 0)
            symbol.setIndState(Deceased);
        // 0 to 4 diagnoses of different diseases: two on average.
        const int count = draws.below(5);
        const int first = draws.below(diseases);
        for (int d = 0; d < count; ++d) {
            int index = -1;
            bool changed = false;
            // With at most 4 diagnoses and 8 diseases, stepping on from the first cannot repeat
            // one: first 6 and count 4 give 6, 7, 0 and 1. A second age of 0 means there is none.
            symbol.addManifestation((first + d) % diseases,
                                    30 + draws.below(40),
                                    draws.coin() ? 0 : 50 + draws.below(20),
                                    0,
                                    0,
                                    index,
                                    changed,
                                    -1);
        }
        if (draws.below(5) == 0) {
            auto test = std::make_unique<TTestResult>();
            test->ttKind = 1 + draws.below(3);
            test->ttTest = QStringLiteral("BRCA%1").arg(1 + draws.below(2));
            test->ttDate = qDateToDateTime(QDate(2000 + draws.below(25), 1 + draws.below(12), 1));
            test->ttResult = draws.below(1000) / 10.0;
            test->ttDetail = QStringLiteral("c.%1del").arg(draws.below(5000));
            symbol.testResults().push_back(std::move(test));
        }
        // Lays the people out 200 to a row: individual 450 gets column 10 * 50 = 500 and row 40 *
        // 2 = 80.
        symbol.setCol(10 * (i % 200));
        symbol.setRow(40 * (i / 200));
    }
}

// Needs at least two individuals, as the first two become proband and consultand, and an
// unpartnered woman and man for the couple added at the end.
void addWhatTheGeneratorLeavesOut(TPedigree &pedigree, std::uint32_t seed)
{
    pedigree.setPedigreeNumber(QStringLiteral("G-%1").arg(seed));
    pedigree.setName(QStringLiteral("Generated \u00c5berg"));
    pedigree.setDateCreated(dateOf(QDate(2019, 4, 9)));
    pedigree.setDatePedigreeTaken(dateOf(QDate(2020, 11, 30)));

    // Only individuals without children or partners change sex or state, so that the family's
    // couples stay a man and a woman.
    std::set<int> partnered;
    // Parents are collected by ID here and partners by relationship below, since a couple without
    // children appears in no child's IDs.
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        partnered.insert(pedigree.getSymbol(i)->MumID());
        partnered.insert(pedigree.getSymbol(i)->DadID());
    }
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        partnered.insert(pedigree.indexOfSymbol(pedigree.getRelationship(r)->Mum()));
        partnered.insert(pedigree.indexOfSymbol(pedigree.getRelationship(r)->Dad()));
    }

    TSeededDraws draws(seed ^ 0x7219u);
    // Set before the loop because the room for marks is worked out from each individual's proband
    // status.
    pedigree.getSymbol(0)->setProbandStatus(proband);
    pedigree.getSymbol(1)->setProbandStatus(consultand);
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol &s = *pedigree.getSymbol(i);
        const bool leaf = !partnered.contains(i);
        if (draws.below(9) == 0)
            s.setFirstName(s.FirstName() + QStringLiteral(" Zo\u00eb-J\u00fcrgen"));
        if (leaf && draws.below(8) == 0)
            s.setSex(draws.coin() ? sexUnknown : sexAmbiguous);
        // The calendar day is read from the old date before setDOB replaces it. The new flags take
        // the place of an earlier dcNoDay.
        if (draws.below(8) == 0)
            s.setDOB(dateOf(s.DOB().toQDate(), TDateCertainties{dcNoMonth, dcNoDay}));
        // Half of the deceased get a date of death, in equal shares full, without the day, or
        // without month and day.
        if (s.IndState() == Deceased && draws.coin()) {
            const TDateCertainties kinds[] = {{}, {dcNoDay}, {dcNoMonth, dcNoDay}};
            s.setDOD(dateOf(QDate(2000 + draws.below(25), 1 + draws.below(12), 1 + draws.below(28)),
                            kinds[draws.below(3)]));
        }
        // The deceased are left out, as a new state would contradict a date of death just given.
        if (leaf && s.IndState() != Deceased && draws.below(10) == 0)
            s.setIndState(kLetteredStates[draws.below(int(std::size(kLetteredStates)))]);
        // Replaces the earlier age together with its kAgeAbout flag; a draw of 3 gives 40 combined
        // with one of the forms.
        if (draws.below(6) == 0)
            s.setAge(kAgeForms[draws.below(int(std::size(kAgeForms)))] | (1 + draws.below(8)) * 10);

        // Read after the state may have changed above, so that it counts the final one.
        const bool stateLetter =
            std::ranges::find(kLetteredStates, s.IndState()) != std::end(kLetteredStates);
        // Each condition that holds takes one of four places. A proband who is a twin and has a
        // lettered state keeps 4 - 1 - 1 - 1 = 1, so there is room for at least one mark.
        int room =
            4 - (s.probandStatus() != noProband) - stateLetter - (s.PregnancyType() != Singleton);
        TSymbolSets marks;
        // One individual in four draws 1 to 4 marks, stopping when the room runs out. A mark drawn
        // twice uses up two places but is in the set once.
        for (int m = draws.below(4) == 0 ? 1 + draws.below(4) : 0; m > 0 && room > 0; --m, --room)
            marks.include(kLetteredMarks[draws.below(int(std::size(kLetteredMarks)))]);
        // Runs for those without a draw too, clearing marks they had before.
        s.setSymbolSet(marks);

        if (draws.below(5) == 0)
            s.setAdditionalInfo({QStringLiteral("Referred by Dr Ng"),
                                 QString(),
                                 QStringLiteral("Seen @ clinic %1").arg(i)});
        // Extends comments that already exist, so an individual without one stays without.
        if (!s.comment().isEmpty() && draws.coin())
            s.comment() += QStringLiteral("Second line \u00a3%1").arg(i);
        // Comes before the MLH1 test is added, so that test gets no received date here. The others
        // get, by a coin, a value 10 to 69 above the test's own date.
        for (const auto &test : s.testResults())
            if (draws.coin())
                test->ttDateReceived = test->ttDate + 10 + draws.below(60);
        if (draws.below(10) == 0) {
            auto test = std::make_unique<TTestResult>();
            test->ttKind = draws.below(4);
            test->ttTest = QStringLiteral("MLH1 @ panel");
            // A test entered without its date has none (0).
            if (draws.coin())
                test->ttDate =
                    qDateToDateTime(QDate(2021, 1 + draws.below(12), 1 + draws.below(28)));
            // Gives zero or a negative result with up to three decimals, down to -99.999.
            test->ttResult = -draws.below(100000) / 1000.0;
            test->ttDetail = QStringLiteral("c.%1+1G>A").arg(draws.below(3000));
            s.testResults().push_back(std::move(test));
        }
        if (draws.below(4) == 0) {
            TRiskInfoRec &risk = s.RiskInfoRec();
            risk.setBoadiceaTest(eBRCATests(draws.below(enumCount<eBRCATests>)));
            risk.setBoadiceaTestResult(eBRCATestResults(draws.below(enumCount<eBRCATestResults>)));
            // These setters share one value type, so a single loop over member pointers draws for
            // each. Bounding the draw by enumCount keeps the cast within the enumeration, provided
            // its values run from 0 without gaps.
            for (const auto set : {&TRiskInfoRec::setER,
                                   &TRiskInfoRec::setPR,
                                   &TRiskInfoRec::setHER2,
                                   &TRiskInfoRec::setCK14,
                                   &TRiskInfoRec::setCK56,
                                   &TRiskInfoRec::setMLH1,
                                   &TRiskInfoRec::setMSH2,
                                   &TRiskInfoRec::setMSH6,
                                   &TRiskInfoRec::setCDKN2A,
                                   &TRiskInfoRec::setMSI})
                (risk.*set)(eMrkrValues(draws.below(enumCount<eMrkrValues>)));
            risk.setIDCGrade(eBrGrades(draws.below(enumCount<eBrGrades>)));
            risk.setOophorectomy(draws.coin());
            // The flag is added to a real age alone, leaving 0 plain for no age.
            risk.setOophorectomyAge(draws.coin() ? 0 : (30 + draws.below(30)) | kAgeAbout);
            risk.setCRClocation(eCRCLocs(draws.below(enumCount<eCRCLocs>)));
            risk.setExtraColonic(draws.coin());
            risk.setMenarcheAge(draws.below(18));
            risk.setMenopauseStatus(draws.below(3));
            risk.setMenopauseAge(draws.coin() ? 0 : 40 + draws.below(20));
            risk.setHyperplasia(draws.below(3));
            risk.setAtypical(draws.coin());
            risk.setLCIS(draws.coin());
            risk.setHRTUse(draws.below(3));
            risk.setHRTLength(draws.below(20));
            risk.setHRTType(draws.below(3));
            risk.setHRTAgo(draws.below(10));
            risk.setHeight(draws.coin() ? 0.0f : float(140 + draws.below(60)) / 100.0f);
            // Dividing by 7 gives weights without a short decimal form, such as 400 / 7 =
            // 57.142857.
            risk.setWeight(draws.coin() ? 0.0f : float(400 + draws.below(800)) / 7.0f);
        }
        if (draws.below(5) == 0) {
            // Moves the row up by 5 to 12 and the column left by 0 to 29, so row 0 becomes -12 to
            // -5 and row 40 becomes 28 to 35.
            s.setRow(s.row() + draws.below(8) - 12);
            s.setCol(s.col() - draws.below(30));
        }
    }

    // A couple without children: the first woman and the last man who have no partner yet.
    int woman = -1;
    // The woman is kept once found, while the man is overwritten by each later match. Sexes are
    // read after the loop above has changed some of them.
    int man = -1;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        if (partnered.contains(i))
            continue;
        if (woman < 0 && pedigree.getSymbol(i)->sex() == female)
            woman = i;
        if (pedigree.getSymbol(i)->sex() == male)
            man = i;
    }
    // Takes the indexes found above, the woman's first.
    pedigree.noIssueRelationshipList.Add(woman, man, ptNormal);
}
