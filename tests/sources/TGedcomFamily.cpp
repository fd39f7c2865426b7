#include "TGedcomFamily.h"

#include "../model/TGeneratedPedigree.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <iterator>
#include <memory>

namespace {

std::unique_ptr<TRezuzDate> exactDate(int year, int month, int day)
{
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(QDate(year, month, day));
    return date;
}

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

const char *const kGeneratedDiseases[] = {"Breast cancer",
                                          "Ovarian cancer (i.e. epithelial origin)",
                                          "Colorectal cancer",
                                          "Prostate cancer",
                                          "Endometrial cancer",
                                          "Melanoma",
                                          "Pancreatic cancer",
                                          "Gastric cancer"};

} // namespace

TGedcomFamilyFixture::TGedcomFamilyFixture()
{
    resetManifestationState();
}

TGedcomFamilyFixture::~TGedcomFamilyFixture()
{
    resetManifestationState();
}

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
    auto born = exactDate(1952, 3, 1);
    born->setCertainty(TDateCertainties{dcNoDay});
    mary->setDOB(std::move(born));
    mary->setIndState(Deceased);
    mary->setAge(70 | kAgeAbout);
    int index = -1;
    bool changed = false;
    mary->addManifestation(0, 42, 55, 0, 0, index, changed, -1);

    TSymbol *hidden = person(pedigree, female, "Hidden", "Smith", 0, 40);
    hidden->setDadID(0);
    hidden->setMumID(1);
    hidden->setVisible(false);

    TSymbol *anne = person(pedigree, female, "Anne", "Smith", 15, 10);
    anne->setDadID(0);
    anne->setMumID(1);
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

    TSymbol *gone = person(pedigree, male, "Gone", "Smith", 40, 0);
    gone->setDeleteSymbol(1);
}

void fillGeneratedGedcomFamily(TPedigree &pedigree, int persons, std::uint32_t seed)
{
    resetManifestationState();
    int dbID = 0;
    for (const char *name : kGeneratedDiseases)
        Manifestations().addManifestation(QString::fromLatin1(name), 1, 0, ++dbID, QString());
    TPedigreeGenerator::fill(pedigree, TPedigreeGenerator::plan(persons, seed));

    TSeededDraws draws(seed ^ 0x6ed0u);
    const int diseases = int(std::size(kGeneratedDiseases));
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol &symbol = *pedigree.getSymbol(i);
        auto born = std::make_unique<TRezuzDate>();
        born->setAsDateTime(
            QDate(1900 + draws.below(110), 1 + draws.below(12), 1 + draws.below(28)));
        if (draws.below(4) == 0)
            born->setCertainty(TDateCertainties{dcNoDay});
        symbol.setDOB(std::move(born));
        symbol.setAge((20 + draws.below(70)) | (draws.below(5) == 0 ? kAgeAbout : 0));
        if (draws.below(6) == 0)
            symbol.setIndState(Deceased);
        // 0 to 4 diagnoses of different diseases: two on average.
        const int count = draws.below(5);
        const int first = draws.below(diseases);
        for (int d = 0; d < count; ++d) {
            int index = -1;
            bool changed = false;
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
        symbol.setCol(10 * (i % 200));
        symbol.setRow(40 * (i / 200));
    }
}
