/*
 * Builds the family in a fixed order: individuals first, then partnerships, then diagnoses. The
 * order of the person calls decides each index, and the defaults in TFixtureFamily, the parent
 * numbers passed to person and the no-issue entries all rely on it. The helpers hand each new
 * object to the pedigree and go on with the pointer it returns. The returned structure differs
 * from its defaults only in the two disease positions.
 */
#include "TFixtureFamily.h"

#include "foundation/uAgeCodes.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QDate>

namespace {

// Parents are given as indexes, mother first, with -1 for none. The database and individual ids
// are set after addSymbol because they derive from the index read back through PtNo: index 6 gets
// "107" and "ID6".
TSymbol *person(TPedigree &pedigree,
                const QString &first,
                const QString &last,
                eSexes sex,
                int born,
                int mum = -1,
                int dad = -1)
{
    auto symbol = std::make_unique<TSymbol>();
    symbol->setFirstName(first);
    symbol->setLastName(last);
    symbol->setSex(sex);
    symbol->setMumID(mum);
    symbol->setDadID(dad);
    // A year of 0 or less leaves the date of birth unset; any other year becomes 15 June of it.
    if (born > 0) {
        auto dob = std::make_unique<TRezuzDate>();
        dob->setAsDateTime(QDate(born, 6, 15));
        symbol->setDOB(std::move(dob));
    }
    TSymbol *added = pedigree.addSymbol(std::move(symbol));
    const int index = added->PtNo().toInt();
    added->setDBID(PedigreeDB, QString::number(101 + index));
    added->setIndividualID(QStringLiteral("ID%1").arg(index));
    return added;
}

// The children are attached before the move, since the local pointer is empty afterwards; callers
// change the partnership through the returned pointer.
TRelationship *
couple(TPedigree &pedigree, TSymbol *mum, TSymbol *dad, std::initializer_list<TSymbol *> children)
{
    auto relationship = std::make_unique<TRelationship>();
    relationship->setMum(mum);
    relationship->setDad(dad);
    for (TSymbol *child : children)
        relationship->addChild(child);
    return pedigree.addRelationship(std::move(relationship));
}

void diagnose(TSymbol *symbol, int position, const QString &age)
{
    int index = -1;
    bool changed = false;
    symbol->addManifestation(position, textToAgeCode(age), 0, 2, 0, index, changed, -1);
    // The marks are read, extended and written back, so those the symbol already has are kept
    // beside stAffected.
    TSymbolSets marks = symbol->SymbolSet();
    marks.include(stAffected);
    symbol->setSymbolSet(marks);
}

} // namespace

TFixtureFamily buildFixtureFamily(TPedigree &pedigree)
{
    TFixtureFamily f;
    pedigree.setPedigreeNumber(QStringLiteral("FX-1"));
    pedigree.setName(QStringLiteral("Ash family"));

    // Inserting anyone before Lily shifts the later indexes, so the parent numbers below and the
    // defaults in TFixtureFamily must change with it. Mary's 1, 0 mean Gwen and George; Lily's 9,
    // 8 mean Sue and Rob.
    TSymbol *george = person(pedigree, QStringLiteral("George"), QStringLiteral("Ash"), male, 1930);
    george->setIndState(Deceased);
    TSymbol *gwen = person(pedigree, QStringLiteral("Gwen"), QStringLiteral("Ash"), female, 1932);
    gwen->setIndState(Deceased);
    TSymbol *mary =
        person(pedigree, QStringLiteral("Mary"), QStringLiteral("Birch"), female, 1955, 1, 0);
    TSymbol *peter = person(pedigree, QStringLiteral("Peter"), QStringLiteral("Birch"), male, 1953);
    TSymbol *tom = person(pedigree, QStringLiteral("Tom"), QStringLiteral("Ash"), male, 1958, 1, 0);
    TSymbol *ann = person(pedigree, QStringLiteral("Ann"), QStringLiteral("Ash"), female, 1960);
    TSymbol *jack =
        person(pedigree, QStringLiteral("Jack"), QStringLiteral("Birch"), male, 1985, 2, 3);
    TSymbol *jill =
        person(pedigree, QStringLiteral("Jill"), QStringLiteral("Birch"), female, 1985, 2, 3);
    TSymbol *rob = person(pedigree, QStringLiteral("Rob"), QStringLiteral("Ash"), male, 1962, 1, 0);
    TSymbol *sue = person(pedigree, QStringLiteral("Sue"), QStringLiteral("Ash"), female, 1963);
    TSymbol *lily =
        person(pedigree, QStringLiteral("Lily"), QStringLiteral("Ash"), female, 1988, 9, 8);

    // Both twins need the same pregnancy number and twin id; their birth year, 1985, agrees too.
    for (TSymbol *twin : {jack, jill}) {
        twin->setPregnancyNum(1);
        twin->setPregnancyType(Identical_Twin);
        twin->setTwinID(1);
    }
    mary->setProbandStatus(proband);
    mary->setProbandPos(pLLeft);
    jill->setProbandStatus(consultand);
    jill->setProbandPos(pRight);

    couple(pedigree, gwen, george, {mary, tom, rob});
    couple(pedigree, mary, peter, {jack, jill});
    // Given man first: the pedigree puts the woman in Mum.
    TRelationship *childless = couple(pedigree, tom, ann, {});
    childless->setNoissue(true);
    childless->setNoIssueReason(QStringLiteral("by choice"));
    pedigree.noIssueRelationshipList.Add(f.ann, f.tom, ptNormal);
    couple(pedigree, sue, rob, {lily});
    // Jack's mother Mary and Lily's father Rob are both children of Gwen and George, which makes
    // this couple first cousins and closes a loop in the family.
    auto cousins = std::make_unique<TRelationship>();
    cousins->setMum(lily);
    cousins->setDad(jack);
    cousins->setConsanguineous(true);
    pedigree.addRelationship(std::move(cousins));
    pedigree.noIssueRelationshipList.Add(f.lily, f.jack, ptNormal);

    QString breast = QStringLiteral("Breast cancer");
    QString ovarian = QStringLiteral("Ovarian cancer");
    // The positions found here are what diagnose passes on, so the lookups come before the
    // diagnoses.
    f.breastCancer = Manifestations().findByName(breast, -1, 0, true, -1, QString());
    f.ovarianCancer = Manifestations().findByName(ovarian, -1, 0, true, -1, QString());
    diagnose(gwen, f.breastCancer, QStringLiteral("45"));
    diagnose(mary, f.ovarianCancer, QStringLiteral("52"));
    return f;
}
