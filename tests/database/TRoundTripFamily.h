/*
 * Builds one family in memory and lists, line by line, how it differs from a second copy of it.
 * The order of use is buildFamily() on an empty pedigree, a whole save, a load into another
 * pedigree, then differences() with the stored family first and the loaded one second. The stored
 * object has to carry the database ids it got on saving, because ids are compared and annotations
 * are matched by them. Diseases sit in the shared key returned by Manifestations(), and both
 * families' diagnoses are looked up there. A field is covered when it is both filled and compared,
 * so a new field needs a line on each side.
 */
#pragma once

// A family held in memory that fills every field the loader reads back, for storing whole and
// loading again: texts with apostrophes, backslashes, non-Latin letters and line breaks;
// diagnoses with three statuses, tests with a date received and plus/minus, markers with the
// haplotype bar, risk records, decorations, partnerships with colours, a couple without
// children, a line of unknown parents to a hidden partner, an anchored and a free annotation,
// symbol meanings and generation deviation pairs. It names the reference rows of the fixture
// families (diseases 501 and 502, markers 601 and -2, the tests "BRCA1 screen" and
// "Mammogram") and one disease the database does not know yet.
//
// What the whole save or the loader leaves out is not compared: information sources, the
// update history, the marker box, disease patterns, diseases of the key without a diagnosis
// and a hidden partner's line other than one of unknown parents.

#include "foundation/uRezuzDate.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <memory>

namespace roundtrip {

/** A text with an apostrophe, a backslash, non-Latin letters and, with `lines`, a break. */
inline QString awkward(const QString &stem, bool lines = false)
{
    // The doubled backslash in the source is a single one in the text, so the result holds an
    // apostrophe and a backslash, both of which can have a special meaning inside an SQL string.
    // QStringLiteral stores the non-Latin letters as UTF-16, so no 8-bit encoding comes between
    // the source and the string.
    QString text = stem + QStringLiteral(" O'Neil \\ Ærø Łódź ΔЖ 日本");
    if (lines)
        text += QStringLiteral("\r\nsecond line");
    return text;
}

// Hands over a new date object that the caller owns; the setters below receive it as a temporary
// and so take it by move. The text goes to setAsString() as it stands, and nothing here checks
// that it could be read as a date.
inline std::unique_ptr<TRezuzDate> date(const QString &text)
{
    auto d = std::make_unique<TRezuzDate>();
    d->setAsString(text);
    return d;
}

/** RTF holding bytes above 127 (Windows-1252), with the terminating zero the loader adds. */
inline QByteArray rtfText(const char *words)
{
    // The three raw bytes are outside ASCII, while \\'e9 is RTF's own ASCII escape, so both ways
    // of writing an accented letter go through the database. The final '\0' is appended as a
    // character of its own, which makes it count in the array's size and therefore in the
    // comparison of the streams.
    return QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ") + words
           + QByteArray(" \xe9\xe8\xfc \\'e9 it's\\par}") + '\0';
}

// Derives nearly every value from the position i, so that two individuals swapped or two columns
// mixed up give a visible difference. The special cases below are tied to positions: 0 is the
// deceased one, 4 and 5 are the twins, and 5 is also the adopted and hidden one. Changing the
// order of people in buildFamily() means changing these too.
inline void fillIndividual(TSymbol &s, int i, eSexes sex, const QString &first)
{
    s.setSex(sex);
    s.setFirstName(first);
    s.setLastName(awkward(QStringLiteral("Surname%1").arg(i)));
    s.setIndividualID(QStringLiteral("ID-%1'\\").arg(i));
    s.setDBID(RezuzDB, QString::number(9000 + i));
    // For i = 4 the text is 14/03/1960. The year is built from "19" and 40 + 5 * i, so it keeps
    // its four digits up to i = 11 (1995); i = 12 would give 19100.
    s.setDOB(date(QStringLiteral("%1/03/19%2").arg(10 + i).arg(40 + 5 * i)));
    // Position 0 alone gets a date of death, and the state Deceased is set by the same condition
    // further down; the two tests on i belong together.
    if (i == 0)
        s.setDOD(date(QStringLiteral("02/11/2001")));
    s.setAgeStr(QString::number(30 + i));
    // Even positions get a null string and odd ones a text, so both an empty and a filled column
    // are stored and read back.
    s.setMaidenName(i % 2 ? awkward(QStringLiteral("Maiden")) : QString());
    s.setPreviousName(QStringLiteral("Prev%1").arg(i));
    s.setKnownAs(QStringLiteral("Known \"%1\"").arg(i));
    s.setIndState(i == 0 ? Deceased : Alive);
    // The remainder runs through the enum values 0, 1 and 2, so the eight individuals cover each
    // of them at least twice; Tested below is filled the same way.
    s.setSurrogateOrDonor(eSurrogateOrDonor(i % 3));
    s.setNumIndsRepresented(1 + i % 2);
    s.setHideInfo(i == 5);
    s.setCol(10 * i + 5);
    // Integer division comes first, so neighbours share a row: 0 and 1 are on row 0, 2 and 3 on
    // 10, 4 and 5 on 20, 6 and 7 on 30. The column above grows by 10 for each individual, from 5
    // to 75.
    s.setRow(i / 2 * 10);
    s.setAddressLineOne(awkward(QStringLiteral("1 Road")));
    s.setAddressLineTwo(QStringLiteral("Flat %1").arg(i));
    s.setCity(QStringLiteral("Town'%1").arg(i));
    s.setCounty(QStringLiteral("County\\%1").arg(i));
    s.setCountry(QStringLiteral("Land"));
    s.setZip(QStringLiteral("AB%1 2CD").arg(i));
    s.setEthnicity(i % 2 ? 1 : -1);
    // The comment is a list of lines, not one text, and the comparison is made on the list; the
    // split between its two lines therefore has to survive storing as well.
    s.setComment({awkward(QStringLiteral("Comment")), QStringLiteral("line two")});
    s.setAdditionalInfo({QStringLiteral("Info 'a'"), QStringLiteral("Info \\b")});
    s.setPopupInfo({QStringLiteral("Pop-up ÄÖÜ")});
    // The twins are tied together by sharing the number 77 here and the pregnancy number 1 below,
    // while the others hold -1 in both. The three conditions on 4 and 5 must stay alike, or one
    // twin would be described only in part.
    s.setTwinID(i == 4 || i == 5 ? 77 : -1);
    s.setPregnancyType(i == 4 || i == 5 ? Dizygous_Twin : Singleton);
    s.setPregnancyNum(i == 4 || i == 5 ? 1 : -1);
    s.setAdoptionStatus(i == 5 ? Into_Family : Not_Adopted);
    s.setTested(eTested(i % 3));
    s.setHealthNumFormat(hnfNHS);
    // The verified flag simply alternates with the position; it is a value to be stored and does
    // not come from checking the number set on the next line.
    s.setHealthNumVerified(i % 2 == 0);
    s.setHealthNum(QStringLiteral("943 476 59%1").arg(i));
    // Offsets of 100 and 200 keep the two numbers apart for every individual, so columns exchanged
    // on the way in or out are noticed: position 3 holds 103 and 203.
    s.setInt1(100 + i);
    s.setInt2(200 + i);
    s.setText1(QStringLiteral("t1'%1").arg(i));
    s.setText2(QStringLiteral("t2\\%1").arg(i));
}

/**
 * Fills an empty pedigree with the round-trip family and the disease key with its diseases
 * (the key must be empty). Individuals: 0 grandfather (deceased), 1 grandmother, 2 their son,
 * 3 his wife, 4 their daughter (proband, twin), 5 her twin brother (adopted in, details
 * hidden), 6 the daughter's partner (no children), 7 a hidden woman on a line of unknown
 * parents with the son.
 */
inline void buildFamily(TPedigree &p)
{
    p.setName(awkward(QStringLiteral("Family")));
    p.setComment(awkward(QStringLiteral("Family comment")));
    p.setInt1(11);
    p.setInt2(12);
    p.setText1(QStringLiteral("Pedigree 'text' 1"));
    p.setText2(QStringLiteral("Pedigree \\text 2"));
    // The two spacings differ on purpose of the test, 3 and 5, since equal values would hide an
    // exchange of the horizontal and the vertical one.
    p.setHorzSep(3);
    p.setVertSep(5);
    p.Reports() = QStringList{QStringLiteral("Report 'one'"), QStringLiteral("Report \\two")};
    p.setNextDeletionNum(4);
    p.setFamilyConsanguinity(2);
    // The pairs name the daughter (4) and her partner (6) by position, one with a positive and one
    // with a negative deviation. differences() matches pairs by their place in the list, so the
    // order of these two lines counts.
    p.GenerationDeviationPairs().push_back(std::make_unique<TGenerationDeviationPair>(4, 1));
    p.GenerationDeviationPairs().push_back(std::make_unique<TGenerationDeviationPair>(6, -1));
    // Meanings are given for the same two marks, qUR and qLR, that carry decorations further down;
    // the other marks keep what the pedigree started with and are compared as well.
    p.setSymbolMeaning(int(qUR), QStringLiteral("Carrier's mark \\ ü"));
    p.setSymbolMeaning(int(qLR), QStringLiteral("Screened"));

    const eSexes sexes[] = {male, female, male, female, female, male, male, female};
    const char *names[] = {"Albert", "Béatrice", "Carl", "Dörte", "Eve", "Finn", "Gareth", "Hana"};
    // The symbol added in round i is afterwards reached as getSymbol(i), which holds only if the
    // pedigree was empty before. The names are 8-bit literals with accented letters, hence
    // fromUtf8().
    for (int i = 0; i < 8; ++i)
        fillIndividual(*p.addSymbol(), i, sexes[i], QString::fromUtf8(names[i]));
    TSymbol &grandfather = *p.getSymbol(0);
    TSymbol &grandmother = *p.getSymbol(1);
    TSymbol &son = *p.getSymbol(2);
    TSymbol &wife = *p.getSymbol(3);
    TSymbol &daughter = *p.getSymbol(4);
    TSymbol &twin = *p.getSymbol(5);
    TSymbol &partner = *p.getSymbol(6);
    TSymbol &hidden = *p.getSymbol(7);
    // Parents are recorded by position, so 1 and 0 mean the grandmother and the grandfather. The
    // same descent is recorded a second time with addChild() on the partnerships below, and the
    // two have to agree.
    son.setMumID(1);
    son.setDadID(0);
    for (TSymbol *child : {&daughter, &twin}) {
        child->setMumID(3);
        child->setDadID(2);
    }
    hidden.setVisible(false);
    daughter.setProbandStatus(proband);
    daughter.setProbandPos(pULeft);
    // The proband is noted in two places, as a status on the symbol above and in the pedigree's
    // own list of probands here. The list is given a pointer to a symbol that belongs to p.
    p.addProband(&daughter);
    twin.setDeleteSymbol(-1);

    // Diagnoses: a disease the database knows, one it knows with its pattern, one it does not.
    TManifestations &key = Manifestations();
    // The returned number is the disease's position in the key, not its database id 501.
    // addManifestation() below takes the position first and the database id last.
    const int breast = key.findByDBID(501, QStringLiteral("Breast cancer"), 255, 0, true);
    const int ovarian = key.findByDBID(502, QStringLiteral("Ovarian cancer"), 65280, 3, true);
    // The id -1 stands for a disease without a database row. Its colour 0x00FF00 is the same
    // number as the 65280 of ovarian cancer, so the two entries differ by name and pattern, not by
    // colour.
    const int lynch = key.findByDBID(
        -1, QStringLiteral("Lynch syndrome, O'Brien's \\ variant"), 0x00FF00, 0, true);
    TManifestationStatuses statuses;
    // Slots count from 1. Each gets values of its own: slot 2 holds age 42, status 1 and the date
    // 02/04/1992. A slot saved to or loaded from its neighbour's columns would then show up, as
    // would a day exchanged with a month.
    for (int slot = 1; slot <= 3; ++slot) {
        statuses.setAgeDiagnosed(slot, 40 + slot);
        statuses.setConfirmationStatus(slot, slot - 1);
        statuses.setDateDiagnosed(
            slot, date(QStringLiteral("0%1/0%2/199%3").arg(slot).arg(slot + 2).arg(slot)));
    }
    // The texts are spread unevenly: slot 1 has a source and a hospital, slot 2 only a hospital,
    // slot 3 only a source. That way a missing text beside a filled one is stored too.
    statuses.setConfirmationSource(1, QStringLiteral("Pathology 'report'"));
    statuses.setHospital(1, QStringLiteral("St Mary's \\ Hospital"));
    statuses.setHospital(2, QStringLiteral("General"));
    statuses.setConfirmationSource(3, QStringLiteral("Letter"));
    statuses.setComment(awkward(QStringLiteral("Diagnosis")));
    // addManifestation() takes these two as variables; the three calls below share them and
    // nothing here reads them afterwards.
    int index = -1;
    bool changed = false;
    grandmother.addManifestation(breast, statuses, index, changed, -1, 501);
    // Only slot 1 is filled, and slots 2 and 3 stay as constructed, in contrast to the full record
    // above. Both of the daughter's diagnoses use it, so they can be told apart only by their
    // disease.
    TManifestationStatuses plain;
    plain.setAgeDiagnosed(1, 52);
    plain.setConfirmationStatus(1, 2);
    daughter.addManifestation(ovarian, plain, index, changed, -1, 502);
    daughter.addManifestation(lynch, plain, index, changed, -1, -1);

    // Tests, each known to the database.
    daughter.addTestResult(true,
                           45000.5,
                           45010.25,
                           1,
                           1,
                           QStringLiteral("BRCA1 screen"),
                           QStringLiteral("Found 'c.68_69delAG' \\ ok"),
                           true,
                           false);
    // This test has 0 where the daughter's has the date received 45010.25, and a fractional 2.5,
    // so an unset date and a number that is not whole are stored as well.
    grandmother.addTestResult(
        true, 44000, 0, 2.5, 2, QStringLiteral("Mammogram"), QStringLiteral("Clear"), false, false);

    // Markers with the haplotype bar; none stored yet.
    for (TSymbol *s : {&son, &daughter}) {
        // Twelve numbers stand between the chromosome and the id, as many as the value, colour and
        // origin of the four alleles that compareIndividual() checks; the last six are zero. The
        // closing false says that the marker is not stored, and the comparison of IsInDB() expects
        // a save to bring that flag into line with the loaded marker.
        s->Markers().AddMarker(QStringLiteral("D17S250"),
                               QStringLiteral("17"),
                               3,
                               255,
                               1,
                               5,
                               65280,
                               2,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               601,
                               false);
        // The haplotype bar is an entry of the marker list like the others, told apart by the name
        // "HapBar", the chromosome "0" and the id -2. It therefore counts in numMarkers().
        s->Markers().AddMarker(QStringLiteral("HapBar"),
                               QStringLiteral("0"),
                               0,
                               16711680,
                               0,
                               0,
                               128,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               -2,
                               false);
    }

    // Risk records: one to insert, one never stored.
    TRiskInfoRec &risk = daughter.RiskInfoRec();
    // The id -2 marks a record still to be inserted. The comparison needs the real id in its place
    // after the save: if the stored family kept -2 and the loaded one had 7, "-2 != 7" would be
    // reported.
    risk.setID(-2);
    risk.setBoadiceaTest(btMutation);
    risk.setBoadiceaTestResult(trBRCA1Positive);
    risk.setER(mvPositive);
    risk.setPR(mvNegative);
    risk.setHER2(mvPositive);
    risk.setIDCGrade(bg3);
    risk.setCK14(mvNegative);
    risk.setCK56(mvPositive);
    risk.setCDKN2A(mvNegative);
    risk.setOophorectomy(true);
    risk.setOophorectomyAge(45);
    risk.setMLH1(mvPositive);
    risk.setMSH2(mvNegative);
    risk.setMSH6(mvPositive);
    risk.setMSI(mvNegative);
    risk.setCRClocation(clDistal);
    risk.setExtraColonic(true);
    risk.setMenarcheAge(12);
    risk.setMenopauseStatus(2);
    risk.setMenopauseAge(50);
    risk.setHyperplasia(1);
    risk.setAtypical(true);
    risk.setLCIS(true);
    risk.setHRTUse(1);
    risk.setHRTLength(5);
    risk.setHRTType(2);
    risk.setHRTAgo(3);
    // Height and weight are floats; 1.65 has no exact binary form, whereas 60.5 has, so the pair
    // covers a rounded and an exact value.
    risk.setHeight(1.65f);
    risk.setWeight(60.5f);

    // Decorations.
    TSymDiagnosis mark;
    mark.AgeOfOnset1 = 33;
    mark.AgeOfOnset2 = 44;
    mark.Confirmed1 = true;
    grandmother.setSymbolDiagnoses(qUR, mark);
    // The variable is used again, so it is reset first; without this the daughter's mark would
    // also carry the ages 33 and 44 and the first confirmation of the grandmother's.
    mark = TSymDiagnosis{};
    mark.Confirmed2 = true;
    daughter.setSymbolDiagnoses(qLR, mark);

    // Partnerships.
    auto couple = [&p](TSymbol &mum, TSymbol &dad) -> TRelationship & {
        // The relationship moves into the pedigree, which then owns it, and the reference returned
        // is to the object addRelationship() reports back. The callers below go on filling it in
        // place. Mother comes first and father second, the order in which partnerships are matched
        // later.
        auto r = std::make_unique<TRelationship>();
        r->setMum(&mum);
        r->setDad(&dad);
        return *p.addRelationship(std::move(r));
    };
    TRelationship &elders = couple(grandmother, grandfather);
    elders.addChild(&son);
    elders.setLineColour(255);
    elders.setComments(awkward(QStringLiteral("Met")));
    elders.setIsInformal(true);
    elders.setName(QStringLiteral("First 'marriage'"));
    // One shift is positive and the other negative, so a lost sign or an exchange of the two is
    // seen.
    elders.setDescentMove(120);
    elders.setSibLineMove(-30);
    TRelationship &parents = couple(wife, son);
    parents.addChild(&daughter);
    parents.addChild(&twin);
    parents.setConsanguineous(true);
    parents.setPartnershipType(ptSeparated);
    parents.setIsPossibleRelationship(true);
    // The three colour bytes 80, 40 and 20 all differ, so a changed byte order gives another
    // number; a plain grey would not reveal it.
    parents.setLineColour(0x00804020);
    // The number is a position among the individuals, here 5, the twin brother, who was added as a
    // child of this couple above.
    parents.setPRSChildID(5);
    TRelationship &noIssue = couple(daughter, partner);
    noIssue.setNoissue(true);
    noIssue.setNoIssueReason(QStringLiteral("Chose 'not' to \\ have"));
    // The son is now the father in two partnerships, 3+2 and 7+2, so a partnership can be
    // recognised only by both partners together.
    TRelationship &unknownParents = couple(hidden, son);
    unknownParents.setLineType(rlNoInfoOnParents);

    // Annotations: a free one, and one anchored to the daughter.
    auto free = std::make_unique<TAnnotation>();
    // Each annotation is filled completely before it is moved into the pedigree, as the local
    // pointer is empty after the move. The position repeats the left and top values of the
    // rectangle in both annotations.
    free->setObjectRect(TRect{10, 20, 210, 80});
    free->setPosition(TPoint{10, 20});
    free->stream() = rtfText("Free note");
    p.addAnnotation(std::move(free));
    auto anchored = std::make_unique<TAnnotation>();
    anchored->setObjectRect(TRect{300, 40, 420, 90});
    anchored->setPosition(TPoint{300, 40});
    // The anchor is the daughter's position, 4, and the deviations have opposite signs, 15 and
    // -25. The free annotation above sets none of the three and so covers their initial values.
    anchored->setAnchorToSymbol(4);
    anchored->setAnchorXDev(15);
    anchored->setAnchorYDev(-25);
    anchored->stream() = rtfText("Anchored note");
    p.addAnnotation(std::move(anchored));
}

// ---- comparison ----

class TDifferences
{
public:
    // Values are compared with == and without tolerance, so a caller that accepts rounding has to
    // round both sides first, as the test dates do. A difference is recorded and the comparison
    // goes on, which lets one run show them all. The stored value is printed first, the loaded one
    // second.
    template <typename A, typename B> void check(const QString &what, const A &a, const B &b)
    {
        if (!(a == b))
            fLines << what + QStringLiteral(": ") + text(a) + QStringLiteral(" != ") + text(b);
    }
    void note(const QString &line) { fLines << line; }
    QStringList lines() const { return fLines; }

private:
    // The quotes make an empty text and leading or trailing spaces visible in the message.
    static QString text(const QString &v) { return QLatin1Char('"') + v + QLatin1Char('"'); }
    static QString text(const QStringList &v) { return text(v.join(QStringLiteral(" | "))); }
    // Hexadecimal shows bytes that cannot be printed, among them the terminating zero of the RTF
    // streams.
    static QString text(const QByteArray &v) { return QString::fromLatin1(v.toHex()); }
    static QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString text(double v) { return QString::number(v, 'g', 12); }
    // Takes whatever has no overload of its own, such as integers, sizes and enums, and prints it
    // as a whole number. A float would land here too and lose its fraction, since an exact
    // template match is preferred to a promotion to double.
    template <typename T> static QString text(const T &v) { return QString::number(qint64(v)); }
    QStringList fLines;
};

// A partial date by what it holds, not by the order its text is written in.
inline QString dateValue(const TRezuzDate *date)
{
    // No date object and a null date both give an empty text, so the two count as equal; one side
    // having a date and the other none is still a difference.
    if (!date || date->isNull())
        return QString();
    return QStringLiteral("%1 certainty %2")
        .arg(date->toQDate().toString(Qt::ISODate))
        .arg(date->certainty().mask());
}

// Turns a position in the shared key into the disease's name, or into an empty text if the key has
// no entry there. Both families are resolved through the key as it is at the time of the call, so
// the positions held by the stored family must still be valid then.
inline QString diseaseName(int keyPosition)
{
    const TManifestation *m = Manifestations().getManifestation(keyPosition);
    return m ? m->description() : QString();
}

// Adds to d every difference found between two individuals at the same position i. Simple fields
// are compared one to one; diagnoses are matched by disease, markers by name, tests by place in
// the list and decorations by kind.
inline void compareIndividual(TDifferences &d, int i, const TSymbol &a, const TSymbol &b)
{
    const QString at = QStringLiteral("individual %1 ").arg(i);
    // Puts "individual i" in front of each label; the generic parameters let one lambda serve
    // texts, lists, numbers and enums alike.
    auto c = [&](const char *what, const auto &x, const auto &y) {
        d.check(at + QLatin1String(what), x, y);
    };
    c("individualID", a.individualID(), b.individualID());
    // buildFamily() sets only the Rezuz id, so this line relies on the save having written the new
    // pedigree id back into the stored individual.
    c("pedigree id", a.getDBID(PedigreeDB), b.getDBID(PedigreeDB));
    c("Rezuz id", a.getDBID(RezuzDB), b.getDBID(RezuzDB));
    c("birth", dateValue(&a.DOB()), dateValue(&b.DOB()));
    // The birth date is also compared as text, which is stricter than the value above: the same
    // date written in another form is reported here. The date of death is compared by value only.
    c("birth as shown", a.DOB().AsString(), b.DOB().AsString());
    c("death", dateValue(&a.DOD()), dateValue(&b.DOD()));
    c("age", a.ageStr(), b.ageStr());
    c("mother", a.MumID(), b.MumID());
    c("father", a.DadID(), b.DadID());
    c("sex", a.sex(), b.sex());
    c("first name", a.FirstName(), b.FirstName());
    c("last name", a.LastName(), b.LastName());
    c("previous name", a.PreviousName(), b.PreviousName());
    c("maiden name", a.maidenName(), b.maidenName());
    c("known as", a.knownAs(), b.knownAs());
    c("symbol set", a.SymbolSet().mask(), b.SymbolSet().mask());
    c("state", a.IndState(), b.IndState());
    c("surrogate or donor", a.SurrogateOrDonor(), b.SurrogateOrDonor());
    c("represented", a.numIndsRepresented(), b.numIndsRepresented());
    c("visible", a.visible(), b.visible());
    c("proband status", a.probandStatus(), b.probandStatus());
    c("proband position", a.probandPos(), b.probandPos());
    c("details hidden", a.HideInfo(), b.HideInfo());
    c("deletion", a.DeleteSymbol(), b.DeleteSymbol());
    c("column", a.col(), b.col());
    c("row", a.row(), b.row());
    c("address 1", a.AddressLineOne(), b.AddressLineOne());
    c("address 2", a.AddressLineTwo(), b.AddressLineTwo());
    c("city", a.City(), b.City());
    c("county", a.County(), b.County());
    c("country", a.Country(), b.Country());
    c("zip", a.Zip(), b.Zip());
    c("ethnicity", a.Ethnicity(), b.Ethnicity());
    c("comment", a.comment(), b.comment());
    c("additional info", a.AdditionalInfo(), b.AdditionalInfo());
    c("pop-up info", a.PopupInfo(), b.PopupInfo());
    c("twin", a.TwinID(), b.TwinID());
    c("no issue", a.NoIssue(), b.NoIssue());
    c("no issue reason", a.NoIssueReason(), b.NoIssueReason());
    c("tested", a.Tested(), b.Tested());
    c("health number format", a.HealthNumFormat(), b.HealthNumFormat());
    c("health number", a.healthNum(), b.healthNum());
    c("health number verified", a.healthNumVerified(), b.healthNumVerified());
    c("pregnancy number", a.PregnancyNum(), b.PregnancyNum());
    c("pregnancy type", a.PregnancyType(), b.PregnancyType());
    c("adoption", a.AdoptionStatus(), b.AdoptionStatus());
    c("Int1", a.Int1(), b.Int1());
    c("Int2", a.Int2(), b.Int2());
    c("Text1", a.Text1(), b.Text1());
    c("Text2", a.Text2(), b.Text2());
    c("anchor", a.anchorToSymbol(), b.anchorToSymbol());
    c("anchor x", a.anchorXDev(), b.anchorXDev());
    c("anchor y", a.anchorYDev(), b.anchorYDev());

    // The count is checked first because the loop goes through the stored diagnoses only; an
    // additional one on the loaded side shows up in this line and nowhere else.
    c("diagnoses", a.numManifestations(), b.numManifestations());
    for (int m = 0; m < a.numManifestations(); ++m) {
        // Diagnoses come back in no particular order: match them by their disease.
        const TIndManifestation &x = *a.getManifestation(m);
        const TIndManifestation *found = nullptr;
        // The search does not stop at the first hit, so with several diagnoses of one disease the
        // last is used.
        for (int n = 0; n < b.numManifestations(); ++n)
            if (diseaseName(b.getManifestation(n)->ID()) == diseaseName(x.ID()))
                found = b.getManifestation(n);
        const QString dm =
            at + QStringLiteral("diagnosis of ") + diseaseName(x.ID()) + QLatin1Char(' ');
        if (!found) {
            d.note(dm + QStringLiteral("missing"));
            continue;
        }
        const TIndManifestation &y = *found;
        d.check(dm + QStringLiteral("row"), x.IndManifestationDBID(), y.IndManifestationDBID());
        const TManifestationStatuses &sx = x.ManifestationStatus();
        const TManifestationStatuses &sy = y.ManifestationStatus();
        for (int slot = 1; slot <= 3; ++slot) {
            const QString ds = dm + QStringLiteral("slot %1 ").arg(slot);
            d.check(ds + QStringLiteral("age"), sx.getAgeDiagnosed(slot), sy.getAgeDiagnosed(slot));
            d.check(ds + QStringLiteral("status"),
                    sx.getConfirmationStatus(slot),
                    sy.getConfirmationStatus(slot));
            d.check(ds + QStringLiteral("date"),
                    dateValue(sx.getDateDiagnosed(slot)),
                    dateValue(sy.getDateDiagnosed(slot)));
            d.check(ds + QStringLiteral("source"),
                    sx.getConfirmationSource(slot),
                    sy.getConfirmationSource(slot));
            d.check(ds + QStringLiteral("hospital"), sx.getHospital(slot), sy.getHospital(slot));
        }
        d.check(dm + QStringLiteral("comment"), sx.Comment(), sy.Comment());
    }

    // Tests are paired by their place in the list, so the loader has to return them in the order
    // they were added. The loop ends with the shorter list, and a difference in length is reported
    // by this line.
    c("tests", a.testResults().size(), b.testResults().size());
    for (std::size_t t = 0; t < std::min(a.testResults().size(), b.testResults().size()); ++t) {
        const TTestResult &x = *a.testResults()[t];
        const TTestResult &y = *b.testResults()[t];
        const QString dt = at + QStringLiteral("test %1 ").arg(t);
        d.check(dt + QStringLiteral("kind"), x.ttKind, y.ttKind);
        d.check(dt + QStringLiteral("name"), x.ttTest, y.ttTest);
        // Stored to the second: compare the seconds.
        d.check(dt + QStringLiteral("date"),
                std::llround(x.ttDate * 86400),
                std::llround(y.ttDate * 86400));
        d.check(dt + QStringLiteral("received"),
                std::llround(x.ttDateReceived * 86400),
                std::llround(y.ttDateReceived * 86400));
        d.check(dt + QStringLiteral("result"), x.ttResult, y.ttResult);
        d.check(dt + QStringLiteral("plus/minus"), x.ttBit, y.ttBit);
        d.check(dt + QStringLiteral("description"), x.ttDetail, y.ttDetail);
    }

    c("markers", a.Markers().numMarkers(), b.Markers().numMarkers());
    // The bound is the smaller count although the partner is found by name: with two stored
    // markers and one loaded, only the first stored one is looked up, and the count above reports
    // the rest.
    for (int m = 0; m < std::min(a.Markers().numMarkers(), b.Markers().numMarkers()); ++m) {
        const TIndMarker &x = *a.Markers().getMarker(m);
        // Stored markers come back in chromosome and rank order: match by name.
        const int other = b.Markers().indexOfMarker(x.Name());
        if (other < 0) {
            d.note(at + QStringLiteral("marker ") + x.Name() + QStringLiteral(" missing"));
            continue;
        }
        const TIndMarker &y = *b.Markers().getMarker(other);
        const QString dm = at + QStringLiteral("marker ") + x.Name() + QLatin1Char(' ');
        d.check(dm + QStringLiteral("id"), x.DBID(), y.DBID());
        d.check(dm + QStringLiteral("chromosome"), x.chromosome(), y.chromosome());
        d.check(dm + QStringLiteral("stored"), x.IsInDB(), y.IsInDB());
        for (int al = 1; al <= 4; ++al) {
            const QString da = dm + QStringLiteral("allele %1 ").arg(al);
            d.check(da + QStringLiteral("value"), x.getAllele(al).allele, y.getAllele(al).allele);
            d.check(da + QStringLiteral("colour"), x.getAllele(al).colour, y.getAllele(al).colour);
            d.check(da + QStringLiteral("origin"), x.getAllele(al).origin, y.getAllele(al).origin);
        }
    }

    const TRiskInfoRec &r = a.RiskInfoRec();
    const TRiskInfoRec &q = b.RiskInfoRec();
    // Records are compared once either side has a stored id, so one that was saved but not loaded
    // is reported, and the reverse. With both ids negative, neither is stored and their fields are
    // passed over.
    if (r.ID() >= 0 || q.ID() >= 0) {
        const QString dr = at + QStringLiteral("risk ");
        d.check(dr + QStringLiteral("id"), r.ID(), q.ID());
        d.check(dr + QStringLiteral("test"), r.BoadiceaTest(), q.BoadiceaTest());
        d.check(dr + QStringLiteral("result"), r.BoadiceaTestResult(), q.BoadiceaTestResult());
        d.check(dr + QStringLiteral("ER"), r.ER(), q.ER());
        d.check(dr + QStringLiteral("PR"), r.PR(), q.PR());
        d.check(dr + QStringLiteral("HER2"), r.HER2(), q.HER2());
        d.check(dr + QStringLiteral("IDC grade"), r.IDCGrade(), q.IDCGrade());
        d.check(dr + QStringLiteral("CK14"), r.CK14(), q.CK14());
        d.check(dr + QStringLiteral("CK56"), r.CK56(), q.CK56());
        d.check(dr + QStringLiteral("CDKN2A"), r.CDKN2A(), q.CDKN2A());
        d.check(dr + QStringLiteral("oophorectomy"), r.Oophorectomy(), q.Oophorectomy());
        d.check(dr + QStringLiteral("oophorectomy age"), r.OophorectomyAge(), q.OophorectomyAge());
        d.check(dr + QStringLiteral("MLH1"), r.MLH1(), q.MLH1());
        d.check(dr + QStringLiteral("MSH2"), r.MSH2(), q.MSH2());
        d.check(dr + QStringLiteral("MSH6"), r.MSH6(), q.MSH6());
        d.check(dr + QStringLiteral("MSI"), r.MSI(), q.MSI());
        d.check(dr + QStringLiteral("CRC location"), r.CRClocation(), q.CRClocation());
        d.check(dr + QStringLiteral("extra-colonic"), r.ExtraColonic(), q.ExtraColonic());
        d.check(dr + QStringLiteral("menarche"), r.MenarcheAge(), q.MenarcheAge());
        d.check(dr + QStringLiteral("menopause status"), r.MenopauseStatus(), q.MenopauseStatus());
        d.check(dr + QStringLiteral("menopause age"), r.MenopauseAge(), q.MenopauseAge());
        d.check(dr + QStringLiteral("hyperplasia"), r.Hyperplasia(), q.Hyperplasia());
        d.check(dr + QStringLiteral("atypical"), r.Atypical(), q.Atypical());
        d.check(dr + QStringLiteral("LCIS"), r.LCIS(), q.LCIS());
        d.check(dr + QStringLiteral("HRT use"), r.HRTUse(), q.HRTUse());
        d.check(dr + QStringLiteral("HRT length"), r.HRTLength(), q.HRTLength());
        d.check(dr + QStringLiteral("HRT type"), r.HRTType(), q.HRTType());
        d.check(dr + QStringLiteral("HRT ago"), r.HRTAgo(), q.HRTAgo());
        // The casts choose the overload of text() for double. Without them a height of 1.65 would
        // be printed as 1, although the comparison itself would be the same.
        d.check(dr + QStringLiteral("height"), double(r.Height()), double(q.Height()));
        d.check(dr + QStringLiteral("weight"), double(r.Weight()), double(q.Weight()));
    }

    for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark) {
        const TSymDiagnosis x = a.getSymbolDiagnoses(eSymbolTypes(mark));
        const TSymDiagnosis y = b.getSymbolDiagnoses(eSymbolTypes(mark));
        const QString dm = at + QStringLiteral("decoration %1 ").arg(mark);
        // Only whether a record exists is compared, not its number. For marks without a decoration
        // both sides are expected to hold 0.
        d.check(dm + QStringLiteral("stored"), x.DBRecID != 0, y.DBRecID != 0);
        d.check(dm + QStringLiteral("age 1"), x.AgeOfOnset1, y.AgeOfOnset1);
        d.check(dm + QStringLiteral("age 2"), x.AgeOfOnset2, y.AgeOfOnset2);
        d.check(dm + QStringLiteral("confirmed 1"), x.Confirmed1, y.Confirmed1);
        d.check(dm + QStringLiteral("confirmed 2"), x.Confirmed2, y.Confirmed2);
    }
}

/**
 * Every difference between a family stored whole and the same family loaded again (empty when
 * none). Partnerships of the stored family are compared with the attributes the loader reads.
 */
inline QStringList differences(const TPedigree &a, const TPedigree &b)
{
    TDifferences d;
    d.check(QStringLiteral("number"), a.PedigreeNumber(), b.PedigreeNumber());
    // The stored family must have taken over its database id when it was saved, otherwise this
    // line reports a difference even if all the contents agree.
    d.check(QStringLiteral("database id"), a.DBPedigreeID(), b.DBPedigreeID());
    d.check(QStringLiteral("name"), a.name(), b.name());
    d.check(QStringLiteral("comment"), a.Comment(), b.Comment());
    d.check(QStringLiteral("Int1"), a.Int1(), b.Int1());
    d.check(QStringLiteral("Int2"), a.Int2(), b.Int2());
    d.check(QStringLiteral("Text1"), a.Text1(), b.Text1());
    d.check(QStringLiteral("Text2"), a.Text2(), b.Text2());
    d.check(QStringLiteral("horizontal spacing"), a.HorzSep(), b.HorzSep());
    d.check(QStringLiteral("vertical spacing"), a.VertSep(), b.VertSep());
    d.check(QStringLiteral("reports"), a.Reports(), b.Reports());
    d.check(QStringLiteral("next deletion"), a.nextDeletionNum(), b.nextDeletionNum());
    d.check(QStringLiteral("consanguinity"), a.familyConsanguinity(), b.familyConsanguinity());
    // The accessor is called on a non-const pedigree, hence the casts; the lists are only read
    // here.
    auto &pa = const_cast<TPedigree &>(a).GenerationDeviationPairs();
    auto &pb = const_cast<TPedigree &>(b).GenerationDeviationPairs();
    d.check(QStringLiteral("deviation pairs"), pa.size(), pb.size());
    for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) {
        d.check(QStringLiteral("deviation pair %1 symbol").arg(i), pa[i]->SymID(), pb[i]->SymID());
        d.check(QStringLiteral("deviation pair %1 deviation").arg(i),
                pa[i]->Deviation(),
                pb[i]->Deviation());
    }
    for (int m = 0; m < enumCount<eSymbolTypes>; ++m)
        d.check(QStringLiteral("meaning %1").arg(m), a.symbolMeaning(m), b.symbolMeaning(m));

    // Individuals are paired by position, and mother, father and anchors are positions themselves.
    // A loader that returned the family in another order would cause differences in nearly every
    // field.
    d.check(QStringLiteral("individuals"), a.numSymbols(), b.numSymbols());
    for (int i = 0; i < std::min(a.numSymbols(), b.numSymbols()); ++i)
        compareIndividual(d, i, *a.getSymbol(i), *b.getSymbol(i));

    // Partnerships: each stored couple once among the attributes read back. A family that was
    // never laid out (one loaded, say) holds its couples as attributes only: those are compared.
    const TFamAttributesList &loaded = b.famAttributes();
    // The loaded side is read from its attributes in either case. This branch serves a stored
    // family that has attributes but no relationships; the loop over relationships after it then
    // runs zero times, so no couple is compared twice.
    if (a.numRelationships() == 0 && a.famAttributes().number() > 0) {
        const TFamAttributesList &held = a.famAttributes();
        d.check(QStringLiteral("partnerships"), held.number(), loaded.number());
        for (int r = 0; r < held.number(); ++r) {
            const TFamAttributes &x = *held.getAttributes(r);
            // The partners are pointers into family a and mean nothing in b. They are turned into
            // positions in a, then into the symbols at those positions in b, and only then looked
            // up.
            const TFamAttributes *y = loaded.locate(b.getSymbol(a.indexOfSymbol(x.Mum())),
                                                    b.getSymbol(a.indexOfSymbol(x.Dad())));
            const QString dr = QStringLiteral("partnership %1+%2 ")
                                   .arg(a.indexOfSymbol(x.Mum()))
                                   .arg(a.indexOfSymbol(x.Dad()));
            if (!y) {
                d.note(dr + QStringLiteral("missing"));
                continue;
            }
            d.check(dr + QStringLiteral("id"), x.relDBID(), y->relDBID());
            d.check(dr + QStringLiteral("consanguineous"), x.consanguineous(), y->consanguineous());
            d.check(dr + QStringLiteral("no issue"), x.noissue(), y->noissue());
            d.check(dr + QStringLiteral("informal"), x.informal(), y->informal());
            d.check(dr + QStringLiteral("possible"),
                    x.PossibleRelationship(),
                    y->PossibleRelationship());
            d.check(dr + QStringLiteral("type"), x.famType(), y->famType());
            d.check(dr + QStringLiteral("name"), x.name(), y->name());
            d.check(dr + QStringLiteral("comment"), x.Comments(), y->Comments());
            d.check(dr + QStringLiteral("reason"), x.NoIssueReason(), y->NoIssueReason());
            d.check(dr + QStringLiteral("descent shift"), x.descentMoved(), y->descentMoved());
            d.check(dr + QStringLiteral("sibship shift"), x.sibLineMoved(), y->sibLineMoved());
            d.check(dr + QStringLiteral("line"), x.lineType(), y->lineType());
            d.check(dr + QStringLiteral("colour"), x.LineColour(), y->LineColour());
            d.check(dr + QStringLiteral("donor child"), x.PRSChildID(), y->PRSChildID());
        }
    } else {
        d.check(QStringLiteral("partnerships"), a.numRelationships(), loaded.number());
    }
    // Goes through the stored couples only; a loaded couple without a counterpart is noticed
    // through the count above.
    for (int r = 0; r < a.numRelationships(); ++r) {
        const TRelationship &x = *a.getRelationship(r);
        const int mum = a.indexOfSymbol(x.Mum());
        const int dad = a.indexOfSymbol(x.Dad());
        const TFamAttributes *y = nullptr;
        for (int k = 0; k < loaded.number(); ++k) {
            const TFamAttributes *f = loaded.getAttributes(k);
            // Both partners must fit. For the family built here, comparing the father alone would
            // confuse 3+2 with 7+2.
            if (b.indexOfSymbol(f->Mum()) == mum && b.indexOfSymbol(f->Dad()) == dad)
                y = f;
        }
        const QString dr = QStringLiteral("partnership %1+%2 ").arg(mum).arg(dad);
        if (!y) {
            d.note(dr + QStringLiteral("missing"));
            continue;
        }
        d.check(dr + QStringLiteral("id"), x.PedigreeDBID(), y->relDBID());
        d.check(dr + QStringLiteral("consanguineous"), x.Consanguineous(), y->consanguineous());
        // Noissue() is called through a non-const reference to a const relationship, and its
        // result is only read.
        d.check(dr + QStringLiteral("no issue"),
                const_cast<TRelationship &>(x).Noissue(),
                y->noissue());
        d.check(dr + QStringLiteral("informal"), x.isInformal(), y->informal());
        d.check(
            dr + QStringLiteral("possible"), x.isPossibleRelationship(), y->PossibleRelationship());
        d.check(dr + QStringLiteral("type"), x.partnershipType(), y->famType());
        d.check(dr + QStringLiteral("name"), x.name(), y->name());
        d.check(dr + QStringLiteral("comment"), x.Comments(), y->Comments());
        d.check(dr + QStringLiteral("reason"), x.NoIssueReason(), y->NoIssueReason());
        d.check(dr + QStringLiteral("descent shift"), x.descentMove(), y->descentMoved());
        d.check(dr + QStringLiteral("sibship shift"), x.sibLineMove(), y->sibLineMoved());
        d.check(dr + QStringLiteral("line"), x.lineType(), y->lineType());
        d.check(dr + QStringLiteral("colour"), x.LineColour(), y->LineColour());
        d.check(dr + QStringLiteral("donor child"), x.PRSChildID(), y->PRSChildID());
    }

    d.check(QStringLiteral("annotations"), a.numAnnotations(), b.numAnnotations());
    for (int n = 0; n < a.numAnnotations(); ++n) {
        // Annotations come back in no particular order: match them by their stored id.
        const TAnnotation &x = *a.getAnnotation(n);
        const TAnnotation *found = nullptr;
        for (int k = 0; k < b.numAnnotations(); ++k)
            if (b.getAnnotation(k)->PedigreeDBID() == x.PedigreeDBID())
                found = b.getAnnotation(k);
        const QString dn = QStringLiteral("annotation %1 ").arg(n);
        if (!found) {
            d.note(dn + QStringLiteral("missing"));
            continue;
        }
        const TAnnotation &y = *found;
        d.check(dn + QStringLiteral("id"), x.PedigreeDBID(), y.PedigreeDBID());
        // The whole byte array is compared, including the bytes above 127 and the terminating
        // zero, so a stream that comes back one byte shorter is a difference.
        d.check(dn + QStringLiteral("text"), x.stream(), y.stream());
        d.check(dn + QStringLiteral("left"), x.x0(), y.x0());
        d.check(dn + QStringLiteral("top"), x.y0(), y.y0());
        d.check(dn + QStringLiteral("right"), x.x1(), y.x1());
        d.check(dn + QStringLiteral("bottom"), x.y1(), y.y1());
        d.check(dn + QStringLiteral("x"), x.pX(), y.pX());
        d.check(dn + QStringLiteral("y"), x.pY(), y.pY());
        d.check(dn + QStringLiteral("anchor"), x.anchorToSymbol(), y.anchorToSymbol());
        d.check(dn + QStringLiteral("anchor x"), x.anchorXDev(), y.anchorXDev());
        d.check(dn + QStringLiteral("anchor y"), x.anchorYDev(), y.anchorYDev());
    }
    // An empty list means that no check failed; otherwise the lines stand in the order of the
    // checks, from the pedigree's own fields to the annotations.
    return d.lines();
}

} // namespace roundtrip
