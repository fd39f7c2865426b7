#include "TFamilyGenerator.h"
#include "TGedcomFamily.h"
#include "TOrvaneSourceFixture.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uGraphics.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "sources/uGedcomReader.h"
#include "sources/uGedcomWriter.h"

#include <QDate>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A family written by the GEDCOM writer and read back by the reader is compared field by field
// with what was written. What the dialect has no place for is not compared:
// - ids: the individual id becomes the written number ("_ID"); database ids are not written;
// - uncertain parts of a date ("?" after day, month or year), the time of a test's dates and a
//   date of death of someone not dead; suicide comes back as death;
// - the marks of an age at diagnosis (only its years are written), the diagnoses' other
//   statuses and the disease key's colours and patterns;
// - pregnancy numbers, which the reader makes from the twin ids;
// - a partnership's attributes: the family records carry no "_TYPE" or "NAME", so every couple
//   comes back with the default ones, drawn as the settings say;
// - a row's remainder below 4: "_PY" holds the row divided by 4;
// - maiden, known-as and previous names, addresses, samples, markers and typings, which only the
//   earlier program writes, and the symbol marks without a letter (quadrant shadings and such);
// - hidden and deleted individuals, who have no record.
// The test families set only what is carried, and never more marks than "_GENSTAT" holds.

namespace {

/** One field as text, named for the failure message. */
struct TField
{
    const char *name;
    QString value;
};

/** What one record carries: who it is ("I4 Anne Smith", "family") and its fields. */
struct TCarried
{
    QString who;
    std::vector<TField> fields;
};

/** The file's number of each individual ("I4"); empty for those without a record. */
using TNumbers = std::vector<QString>;

/** The partners each individual has a couple with, by index. */
using TPartners = std::vector<std::set<int>>;

template <typename E> QString named(E value)
{
    const int ordinal = int(value);
    return ordinal >= 0 && ordinal < int(enumNames<E>.size())
               ? QString::fromLatin1(enumNames<E>[std::size_t(ordinal)])
               : QString::number(ordinal);
}

/** The known parts of a date, "?" for a missing one: "1952-03-?", "1952-?-?"; empty for none. */
QString dateText(const TRezuzDate &date)
{
    const QDate value = date.toQDate();
    if (date.isNull() || date.certainty() == TDateCertainties{dcNoDate} || !value.isValid())
        return {};
    const TDateCertainties certainty = date.certainty();
    return QStringLiteral("%1-%2-%3")
        .arg(value.year())
        .arg(certainty.contains(dcNoMonth) ? QStringLiteral("?") : QString::number(value.month()))
        .arg(certainty.contains(dcNoDay) ? QStringLiteral("?") : QString::number(value.day()));
}

/** A date-time value's day; empty for none (0). */
QString dayText(double value)
{
    return value == 0 ? QString() : dateTimeToQDate(value).toString(Qt::ISODate);
}

/** A list of lines with their count, so that {"a | b"} and {"a", "b"} differ. */
QString linesText(const QStringList &lines)
{
    return QStringLiteral("%1: %2").arg(lines.size()).arg(lines.join(QStringLiteral(" | ")));
}

QString marksText(TSymbolSets marks)
{
    QStringList names;
    for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark)
        if (marks.contains(eSymbolTypes(mark)))
            names += named(eSymbolTypes(mark));
    return names.join(u' ');
}

/** The diagnoses by disease name with the years of both ages ("Melanoma 42&0"), sorted. */
QString diagnosesText(const TSymbol &symbol)
{
    QStringList diagnoses;
    for (int d = 0; d < symbol.numManifestations(); ++d) {
        const TIndManifestation &diagnosis = *symbol.getManifestation(d);
        const TManifestation *disease = Manifestations().getManifestation(diagnosis.ID());
        const TManifestationStatuses &statuses = diagnosis.ManifestationStatus();
        diagnoses += QStringLiteral("%1 %2&%3")
                         .arg(disease ? disease->description() : QStringLiteral("?"))
                         .arg(std::max(statuses.getAgeDiagnosed(1), 0) & kAgeNumberMask)
                         .arg(std::max(statuses.getAgeDiagnosed(2), 0) & kAgeNumberMask);
    }
    diagnoses.sort();
    return diagnoses.join(QStringLiteral("; "));
}

QString testsText(const TSymbol &symbol)
{
    QStringList tests;
    for (const auto &test : symbol.testResults())
        tests += QStringLiteral("%1 kind %2 on %3 received %4: %5 %6")
                     .arg(test->ttTest)
                     .arg(test->ttKind)
                     .arg(dayText(test->ttDate), dayText(test->ttDateReceived))
                     .arg(test->ttResult, 0, 'f', 3)
                     .arg(test->ttDetail);
    return tests.join(QStringLiteral("; "));
}

/** The risk details that are set, by name ("ER=1 Height=1.63"). */
QString riskText(const TRiskInfoRec &risk)
{
    QStringList set;
    const auto add = [&set](const char *name, double value) {
        if (value != 0)
            set += QStringLiteral("%1=%2").arg(QLatin1StringView(name)).arg(value, 0, 'g', 9);
    };
    add("BTest", risk.BoadiceaTest());
    add("BTestRes", risk.BoadiceaTestResult());
    add("ER", risk.ER());
    add("PR", risk.PR());
    add("HER2", risk.HER2());
    add("CK14", risk.CK14());
    add("CK56", risk.CK56());
    add("IDC", risk.IDCGrade());
    add("Oophorectomy", risk.Oophorectomy());
    add("OophorectomyAge", risk.OophorectomyAge());
    add("MLH1", risk.MLH1());
    add("MSH2", risk.MSH2());
    add("MSH6", risk.MSH6());
    add("CDKN2A", risk.CDKN2A());
    add("MSI", risk.MSI());
    add("CRClocation", risk.CRClocation());
    add("ExtraColonic", risk.ExtraColonic());
    add("MenarcheAge", risk.MenarcheAge());
    add("MenopauseStatus", risk.MenopauseStatus());
    add("MenopauseAge", risk.MenopauseAge());
    add("Hyperplasia", risk.Hyperplasia());
    add("Atypical", risk.Atypical());
    add("LCIS", risk.LCIS());
    add("HRTUse", risk.HRTUse());
    add("HRTLength", risk.HRTLength());
    add("HRTType", risk.HRTType());
    add("HRTAgo", risk.HRTAgo());
    add("Height", risk.Height());
    add("Weight", risk.Weight());
    return set.join(u' ');
}

QString numberOf(const TNumbers &numbers, int index)
{
    return index >= 0 && index < int(numbers.size()) ? numbers[std::size_t(index)] : QString();
}

QString partnersText(const TPartners &partners, const TNumbers &numbers, int index)
{
    QStringList names;
    for (const int partner : partners[std::size_t(index)])
        if (const QString number = numberOf(numbers, partner); !number.isEmpty())
            names += number;
    names.sort();
    return names.join(u' ');
}

/**
 * What the individual's record carries. `asWritten` gives the row as it comes back: divided by
 * 4 toward zero and multiplied again.
 */
TCarried carriedIndividual(const TPedigree &pedigree,
                           int index,
                           const TNumbers &numbers,
                           const TPartners &partners,
                           bool asWritten)
{
    const TSymbol &s = *pedigree.getSymbol(index);
    return {numberOf(numbers, index) + u' ' + s.FirstName() + u' ' + s.LastName(),
            {
                {"sex", named(s.sex())},
                {"first name", s.FirstName()},
                {"last name", s.LastName()},
                {"father", numberOf(numbers, s.DadID())},
                {"mother", numberOf(numbers, s.MumID())},
                {"partners", partnersText(partners, numbers, index)},
                {"date of birth", dateText(s.DOB())},
                {"date of death", dateText(s.DOD())},
                {"state", named(s.IndState())},
                {"age", ageToText(s.age())},
                {"information", linesText(s.AdditionalInfo())},
                {"comment", linesText(s.comment())},
                {"proband", named(s.probandStatus())},
                {"marks", marksText(s.SymbolSet())},
                {"twin of", numberOf(numbers, s.TwinID())},
                {"pregnancy", named(s.PregnancyType())},
                {"diagnoses", diagnosesText(s)},
                {"tests", testsText(s)},
                {"risk details", riskText(s.RiskInfoRec())},
                {"column", QString::number(s.col())},
                {"row", QString::number(asWritten ? s.row() / 4 * 4 : s.row())},
            }};
}

QString diseaseKeyText()
{
    QStringList names;
    for (int d = 0; d < Manifestations().numManifestations(); ++d)
        names += Manifestations().getManifestation(d)->description();
    return names.join(QStringLiteral(" | "));
}

/** The family's own fields; the number and author as the file gives them to the source. */
TCarried carriedFamily(const TPedigree &pedigree,
                       const QString &number,
                       const QString &drawnBy,
                       bool positionsSet)
{
    return {QStringLiteral("family"),
            {
                {"number", number},
                {"name", pedigree.name()},
                {"information date", dateText(pedigree.DateCreated())},
                {"date taken", dateText(pedigree.DatePedigreeTaken())},
                {"drawn by", drawnBy},
                {"positions set", positionsSet ? QStringLiteral("yes") : QStringLiteral("no")},
                {"disease key", diseaseKeyText()},
            }};
}

/** The family record, then each individual that has a record, in list order. */
std::vector<TCarried> carried(const TPedigree &pedigree,
                              TCarried family,
                              const TNumbers &numbers,
                              const TPartners &partners,
                              bool asWritten)
{
    std::vector<TCarried> records{std::move(family)};
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        if (!numberOf(numbers, i).isEmpty())
            records.push_back(carriedIndividual(pedigree, i, numbers, partners, asWritten));
    return records;
}

/**
 * Every field that differs, one line each ("I4 Anne Smith, date of birth: read "…", written
 * "…""), the first 25 of them and how many there were; empty when the families are the same.
 */
std::string differences(const std::vector<TCarried> &read, const std::vector<TCarried> &written)
{
    constexpr int kShown = 25;
    QStringList lines;
    int count = 0;
    const auto differ = [&](const QString &where, const QString &r, const QString &w) {
        if (r == w)
            return;
        if (++count <= kShown)
            lines += QStringLiteral("%1: read \"%2\", written \"%3\"").arg(where, r, w);
    };
    differ(
        QStringLiteral("records"), QString::number(read.size()), QString::number(written.size()));
    for (std::size_t r = 0; r < std::min(read.size(), written.size()); ++r) {
        differ(QStringLiteral("record %1").arg(r), read[r].who, written[r].who);
        const std::vector<TField> &readFields = read[r].fields;
        const std::vector<TField> &writtenFields = written[r].fields;
        for (std::size_t f = 0; f < std::min(readFields.size(), writtenFields.size()); ++f)
            differ(written[r].who + QStringLiteral(", ") + QLatin1StringView(writtenFields[f].name),
                   readFields[f].value,
                   writtenFields[f].value);
    }
    if (count > kShown)
        lines += QStringLiteral("... %1 differences in all").arg(count);
    return lines.join(u'\n').toStdString();
}

/** The writer's numbers: every individual not deleted counts, those with a record are named. */
TNumbers writtenNumbers(const TPedigree &pedigree)
{
    TNumbers numbers(std::size_t(pedigree.numSymbols()));
    int next = 0;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol &symbol = *pedigree.getSymbol(i);
        if (symbol.isDeleted())
            continue;
        ++next;
        if (symbol.visible())
            numbers[std::size_t(i)] = QStringLiteral("I%1").arg(next);
    }
    return numbers;
}

/** A read individual's number is its "_ID". */
TNumbers readNumbers(const TPedigree &pedigree)
{
    TNumbers numbers;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        numbers.push_back(QStringLiteral("I") + pedigree.getSymbol(i)->individualID());
    return numbers;
}

void addCouple(TPartners &partners, int mother, int father)
{
    if (mother < 0 || father < 0 || mother >= int(partners.size())
        || father >= int(partners.size()))
        return;
    partners[std::size_t(mother)].insert(father);
    partners[std::size_t(father)].insert(mother);
}

/**
 * The couples the file has families for: the parents of each individual written, and the
 * couples without children.
 */
TPartners writtenPartners(const TPedigree &pedigree, const TNumbers &numbers)
{
    TPartners partners(std::size_t(pedigree.numSymbols()));
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        if (!numberOf(numbers, i).isEmpty())
            addCouple(partners, pedigree.getSymbol(i)->MumID(), pedigree.getSymbol(i)->DadID());
    const TNoIssueRelationshipList &childless = pedigree.noIssueRelationshipList;
    for (int c = 0; c < childless.Count(); ++c)
        addCouple(partners,
                  childless.getRelationship(c)->partner1(),
                  childless.getRelationship(c)->partner2());
    return partners;
}

/**
 * The couples the reader gave attributes, each of which must have the default ones, since the
 * family records carry none.
 */
TPartners readPartners(const TPedigree &pedigree, const TNumbers &numbers)
{
    TPartners partners(std::size_t(pedigree.numSymbols()));
    const TFamAttributesList &couples = pedigree.famAttributes();
    for (int c = 0; c < couples.number(); ++c) {
        const TFamAttributes &couple = *couples.getAttributes(c);
        const int mother = pedigree.indexOfSymbol(couple.Mum());
        const int father = pedigree.indexOfSymbol(couple.Dad());
        addCouple(partners, mother, father);
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5 \"%6\"")
                      .arg(int(couple.consanguineous()))
                      .arg(int(couple.noissue()))
                      .arg(int(couple.informal()))
                      .arg(named(couple.famType()))
                      .arg(int(couple.lineType()))
                      .arg(couple.name()),
                  QStringLiteral("0 0 0 %1 %2 \"\"").arg(named(ptNormal)).arg(int(rlDefault)))
            << "the attributes of " << numberOf(numbers, mother).toStdString() << " and "
            << numberOf(numbers, father).toStdString();
    }
    return partners;
}

/** The family as written and as read back, and what the reader reported. */
struct TRoundTrip
{
    std::vector<TCarried> written;
    std::vector<TCarried> read;
    gedcom::TReadOutcome outcome = gedcom::TReadOutcome::read;
    gedcom::TReadReport report;
    gedcom::TGedcomExtras extras;
};

/**
 * Writes the family, starts the disease key afresh and reads the file back as the source does:
 * the header's diseases added to the key, then the diagnoses given.
 */
TRoundTrip roundTrip(TPedigree &original, const gedcom::TWriteOptions &options)
{
    TRoundTrip trip;
    const TNumbers written = writtenNumbers(original);
    trip.written = carried(
        original,
        carriedFamily(original, original.PedigreeNumber(), options.drawnBy, !options.toOrvane),
        written,
        writtenPartners(original, written),
        true);
    const QByteArray bytes = gedcom::gedcomBytes(original, options).bytes;

    resetManifestationState();
    TPedigree read;
    trip.outcome = gedcom::readGedcom(bytes, read, trip.extras, trip.report);
    std::vector<int> keyIndex;
    for (const gedcom::THeaderDisease &disease : trip.extras.diseases) {
        keyIndex.push_back(Manifestations().numManifestations());
        Manifestations().addManifestation(disease.name, clBlack, 0, -1, QString());
    }
    gedcom::applyDiagnoses(read, trip.extras, keyIndex);
    const TNumbers numbers = readNumbers(read);
    trip.read = carried(
        read,
        carriedFamily(read, trip.extras.familyNumber, read.CreatedBy(), read.PositionsSetOnInput()),
        numbers,
        readPartners(read, numbers),
        false);
    return trip;
}

gedcom::TWriteOptions writeOptions(bool toOrvane)
{
    gedcom::TWriteOptions options;
    options.fileName = QStringLiteral("/families/round-trip.ged");
    options.toOrvane = toOrvane;
    options.today = QDate(2026, 12, 15);
    options.drawnBy = QStringLiteral("Dr Ann Author");
    return options;
}

void expectReadBackAsWritten(TPedigree &original, bool toOrvane)
{
    const TRoundTrip trip = roundTrip(original, writeOptions(toOrvane));
    ASSERT_EQ(trip.outcome, gedcom::TReadOutcome::read);
    EXPECT_FALSE(trip.report.anythingSkipped()) << trip.report.message().toStdString();
    EXPECT_TRUE(trip.extras.missingPartners.empty());
    const std::string different = differences(trip.read, trip.written);
    EXPECT_TRUE(different.empty()) << different;
}

// ---- the seeded families ----

/** How many of the family's records show what a round trip must carry. */
struct TCoverage
{
    int cousinCouples = 0;
    int childlessCouples = 0;
    int twins = 0;
    int twoAges = 0;
    int tests = 0;
    int riskDetails = 0;
    int partialDates = 0;
    int rowsBetweenQuarters = 0;
};

TCoverage coverageOf(const TPedigree &pedigree)
{
    TCoverage coverage;
    for (int r = 0; r < pedigree.numRelationships(); ++r)
        coverage.cousinCouples += pedigree.getRelationship(r)->Consanguineous();
    coverage.childlessCouples = pedigree.noIssueRelationshipList.Count();
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol &s = *pedigree.getSymbol(i);
        coverage.twins += s.TwinID() >= 0;
        for (int d = 0; d < s.numManifestations(); ++d)
            coverage.twoAges += s.getManifestation(d)->ManifestationStatus().getAgeDiagnosed(2) > 0;
        coverage.tests += int(s.testResults().size());
        coverage.riskDetails += !riskText(s.RiskInfoRec()).isEmpty();
        coverage.partialDates += s.DOB().certainty().contains(dcNoDay);
        coverage.rowsBetweenQuarters += s.row() % 4 != 0;
    }
    return coverage;
}

class GedcomRoundTrip : public ::testing::Test
{
protected:
    TGedcomFamilyFixture fFixture; // the settings in place and the disease key started afresh
};

TEST_F(GedcomRoundTrip, theFixtureFamilyReadsBackAsWritten)
{
    for (const bool toOrvane : {false, true}) {
        SCOPED_TRACE(toOrvane ? "for the earlier program" : "for this program");
        TPedigree original;
        fFixture.fill(original);
        expectReadBackAsWritten(original, toOrvane);
    }
}

TEST_F(GedcomRoundTrip, seededGeneratedFamiliesReadBackAsWritten)
{
    for (const std::uint32_t seed : {7u, 1234u, 99991u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TPedigree original;
        fillGeneratedGedcomFamily(original, 400, seed);
        addWhatTheGeneratorLeavesOut(original, seed);
        // The family has what the round trip is about, or it proves nothing.
        const TCoverage coverage = coverageOf(original);
        EXPECT_GT(coverage.cousinCouples, 0);
        EXPECT_GT(coverage.childlessCouples, 0);
        EXPECT_GT(coverage.twins, 0);
        EXPECT_GT(coverage.twoAges, 0);
        EXPECT_GT(coverage.tests, 0);
        EXPECT_GT(coverage.riskDetails, 0);
        EXPECT_GT(coverage.partialDates, 0);
        EXPECT_GT(coverage.rowsBetweenQuarters, 0);
        expectReadBackAsWritten(original, false);
    }
}

// ---- through the database ----

// The program's own file read by the source of GEDCOM files into a new installation's database
// and the family loaded from there again: what the file carries comes back field by field, the
// couples from their rows and the risk details from theirs, the author named by the Users row
// and the disease key in its order, and a disease the installation knows in the installation's
// colour. Two fields are the load's and not the database's, and are left out: whether the
// positions were set on input, and the key's diseases that nobody in the family has, which the
// loader does not list.

/** A family to take through the database: how the test fills it. */
struct TStoredCase
{
    const char *name;
    std::function<void(TPedigree &)> fill;
};

/**
 * What the installation decides rather than the family: a result's kind is its test's, one row
 * of the list of tests, so the results of one test share one kind (here the first one's, which
 * the import adds the test with), a risk record's test result counts only under a test, and a
 * family read without the date it was taken is dated the day it is read.
 */
void asTheInstallationKeepsIt(TPedigree &pedigree)
{
    if (pedigree.DatePedigreeTaken().isNull()) {
        auto taken = std::make_unique<TRezuzDate>();
        taken->setAsDateTime(QDate(2013, 1, 2));
        pedigree.setDatePedigreeTaken(std::move(taken));
    }
    std::map<QString, int> kindOfTest;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol &s = *pedigree.getSymbol(i);
        for (const auto &test : s.testResults())
            test->ttKind = kindOfTest.emplace(test->ttTest, test->ttKind).first->second;
        if (s.RiskInfoRec().BoadiceaTest() == btNone)
            s.RiskInfoRec().setBoadiceaTestResult(trNoTest);
    }
}

void generatedWithExtras(TPedigree &pedigree, std::uint32_t seed)
{
    fillGeneratedGedcomFamily(pedigree, 150, seed);
    addWhatTheGeneratorLeavesOut(pedigree, seed);
}

/** The fixture family with a result of every kind, each of a test of its own. */
void withResultsOfEveryKind(TPedigree &pedigree)
{
    fillGedcomFixtureFamily(pedigree);
    const char *const tests[] = {"Karyotype", "CA-125 level", "Exome report", "MLPA"};
    for (int kind = 1; kind <= 4; ++kind) {
        auto test = std::make_unique<TTestResult>();
        test->ttKind = kind;
        test->ttTest = QLatin1StringView(tests[kind - 1]);
        test->ttDate = qDateToDateTime(QDate(2019, kind, 10));
        test->ttResult = kind == 2 ? 37.5 : kind % 2;
        test->ttDetail = QStringLiteral("kind %1").arg(kind);
        pedigree.getSymbol(kind % 2 == 0 ? 0 : 1)->testResults().push_back(std::move(test));
    }
}

const TStoredCase kStoredCases[] = {
    {"fixtureFamily", fillGedcomFixtureFamily},
    {"resultsOfEveryKind", withResultsOfEveryKind},
    {"generatedSeed7", [](TPedigree &p) { generatedWithExtras(p, 7u); }},
    {"generatedSeed99991", [](TPedigree &p) { generatedWithExtras(p, 99991u); }},
};

/** The key's diseases some individual of the family has, in the key's order. */
QString diagnosedKeyText(const TPedigree &pedigree)
{
    std::set<int> had;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        for (int d = 0; d < pedigree.getSymbol(i)->numManifestations(); ++d)
            had.insert(pedigree.getSymbol(i)->getManifestation(d)->ID());
    QStringList names;
    for (int d = 0; d < Manifestations().numManifestations(); ++d)
        if (had.contains(d))
            names += Manifestations().getManifestation(d)->description();
    return names.join(QStringLiteral(" | "));
}

/**
 * The records with the fields as the database keeps them: the family without the load's own
 * field and with the key's diagnosed diseases, and each individual's test results in no
 * particular order (their rows have random keys and nothing to sort them by).
 */
std::vector<TCarried> asStored(std::vector<TCarried> records, const TPedigree &pedigree)
{
    std::vector<TField> &fields = records.front().fields;
    std::erase_if(fields, [](const TField &f) { return f.name == std::string("positions set"); });
    for (TField &field : fields)
        if (field.name == std::string("disease key"))
            field.value = diagnosedKeyText(pedigree);
    for (TCarried &record : records)
        for (TField &field : record.fields)
            if (field.name == std::string("tests")) {
                QStringList tests = field.value.split(QStringLiteral("; "));
                tests.sort();
                field.value = tests.join(QStringLiteral("; "));
            }
    return records;
}

class GedcomStoredRoundTrip : public OrvaneSourceTest,
                              public ::testing::WithParamInterface<TStoredCase>
{
protected:
    void SetUp() override
    {
        OrvaneSourceTest::SetUp();
        TUserRow row;
        row.userID = QStringLiteral("tester");
        row.fullName = QStringLiteral("Tessa Tester");
        row.permissions.include(TUserDetails::kEditor);
        UserDetails().fillFromLogOn(row);
    }
    /** The key started afresh for the next family, knowing the installation's diseases. */
    void newKey()
    {
        resetManifestationState();
        Manifestations().setDiseaseTable(&fModule->PedigreeDiseaseTable);
        Manifestations().setDefColourList(fModule->PedigreeDiseaseTable);
    }
};

TEST_P(GedcomStoredRoundTrip, theProgramsOwnFileStoredAndLoadedEqualsTheFamilyWritten)
{
    TPedigree original;
    GetParam().fill(original);
    asTheInstallationKeepsIt(original);
    gedcom::TWriteOptions options = writeOptions(false);
    options.drawnBy = currentUser().Name();
    const TNumbers numbers = writtenNumbers(original);
    const std::vector<TCarried> written =
        asStored(carried(original,
                         carriedFamily(original, original.PedigreeNumber(), options.drawnBy, true),
                         numbers,
                         writtenPartners(original, numbers),
                         true),
                 original);
    const QString path =
        place(QStringLiteral("own.ged"), gedcom::gedcomBytes(original, options).bytes);

    // The installation lists none of the family's tests: the editor lets the import add them.
    newKey();
    ui().answerMessage(mrYes);
    TPedigree imported;
    ASSERT_EQ(load(421, imported, path), 1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(
        ui().messages.front().instruction.contains(QStringLiteral("not in the list of tests")))
        << ui().messages.front().instruction.toStdString();

    Manifestations().clearAll(); // a new window's key
    TPedigree loaded;
    QString number = original.PedigreeNumber();
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, loaded, number, TCheckDBPedigree(), boxSet, false), 0);
    const TNumbers loadedNumbers = readNumbers(loaded);
    const std::vector<TCarried> stored =
        asStored(carried(loaded,
                         carriedFamily(loaded, loaded.PedigreeNumber(), loaded.CreatedBy(), true),
                         loadedNumbers,
                         readPartners(loaded, loadedNumbers),
                         false),
                 loaded);
    const std::string different = differences(stored, written);
    EXPECT_TRUE(different.empty()) << different;

    // The installation's colour for the disease it knows; the next colours of the table, none
    // black, for the others.
    std::set<TColor> newColours;
    for (int d = 0; d < Manifestations().numManifestations(); ++d) {
        const TManifestation &disease = *Manifestations().getManifestation(d);
        SCOPED_TRACE(disease.description().toStdString());
        if (disease.description() == QLatin1String("Breast cancer")) {
            EXPECT_EQ(disease.colour(), 255);
            continue;
        }
        EXPECT_NE(disease.colour(), clBlack);
        EXPECT_TRUE(newColours.insert(disease.colour()).second);
    }
}

INSTANTIATE_TEST_SUITE_P(Families,
                         GedcomStoredRoundTrip,
                         ::testing::ValuesIn(kStoredCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
