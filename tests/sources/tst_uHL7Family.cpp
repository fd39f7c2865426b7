/*
 * Builds small HL7 family documents as strings, loads them through the reader under test, and
 * compares the pedigree, the recorded dialogs and the stored rows with expected values. family
 * wraps what relative and observation return, and bothSides supplies relatives on the mother's and
 * the father's side. After load, fPedigree holds the family and ui() the prompts and messages
 * shown. Symbols come in document order with the proband at index 0, so the last two fields of an
 * expected row, mother and father, are indexes into that same list, with -1 for no link.
 */
#include "TXMLReaderTest.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uHL7Family.h"

#include <QByteArray>
#include <QStringList>

namespace {

/** An HL7 family file of the method's display name: the proband, its relatives, its observations. */
QByteArray family(const char *method,
                  const char *sex,
                  const QByteArray &relatives,
                  const QByteArray &observations = {})
{
    // Starting from a QByteArray makes each + join text, since two plain C strings cannot be
    // added. Arguments go in unescaped, so they must not hold a double quote, & or <. The
    // relatives land inside patientPerson, the proband's observations after it, directly under
    // patient.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><FamilyHistory>"
                      "<id root=\"H-17\" extension=\"199\"/><effectiveTime value=\"201203151200\"/>"
                      "<subject><patient><patientPerson><id extension=\"P1\"/>"
                      "<name formatted=\"Mary Ann T\"/><administrativeGenderCode code=\"")
           + sex
           + "\"/><birthTime value=\"19650412\"/>"
             "<raceCode code=\"2106-3\" codeSystemName=\"HL7\" displayName=\"pictish\"/>"
           + relatives + "</patientPerson>" + observations
           + "</patient></subject><methodCode displayName=\"" + method + "\"/></FamilyHistory>";
}

// Gives each relative the gender code U, so an F or M in an expected row has to come from the
// relationship code. The first name also makes the id: Ida gets X-Ida and the formatted name Ida
// T.
QByteArray relative(const char *code, const char *first, const QByteArray &observations = {})
{
    return QByteArray("<relative><code code=\"") + code
           + "\"/><relationshipHolder><id extension=\"X-" + first + "\"/><name formatted=\""
           + first + " T\"/><administrativeGenderCode code=\"U\"/></relationshipHolder>"
           + observations + "</relative>";
}

QByteArray observation(const char *name, const char *low, const char *high)
{
    // The value element opened here is closed in the return below. A null bound leaves its element
    // out, which is a different input from a bound that is present but not a number.
    QByteArray age = "<value>";
    if (low)
        age += QByteArray("<low value=\"") + low + "\"/>";
    if (high)
        age += QByteArray("<high value=\"") + high + "\"/>";
    return QByteArray("<subjectOf2><clinicalObservation><code code=\"1\" codeSystemName=\"SNOMED_CT\" "
                      "displayName=\"")
           + name + "\"/><subject><dataEstimatedAge>" + age
           + "</value></dataEstimatedAge></subject></clinicalObservation></subjectOf2>";
}

/** Both sides of a family: the parents with their parents, siblings, an aunt and a daughter. */
QByteArray bothSides()
{
    // Order matters: GRMTH, GRFTH, SIS, BRO and AUNT do not say which side they belong to, and the
    // tests expect the side of the last NMTH or NFTH before them. The lower-case grmth checks that
    // such a code still gets a side and a sex.
    return relative("NMTH", "Ida") + relative("GRMTH", "Gma") + relative("GRFTH", "Gpa")
           + relative("grmth", "Low") + relative("NFTH", "Tom") + relative("GRMTH", "Nan")
           + relative("GRFTH", "Pop") + relative("NSIS", "Sue") + relative("NBRO", "Ben")
           + relative("SIS", "Sis") + relative("BRO", "Bro") + relative("AUNT", "Aun")
           + relative("DAU", "Dot");
}

} // namespace

class HL7Family : public TXMLReaderTest
{
protected:
    // Text1 gives the code with its side prefix; individualID gives the code as written, or an
    // empty text for the kind of document that does not keep it.
    QStringList codes(bool ids) const
    {
        QStringList found;
        for (int i = 0; i < fPedigree->numSymbols(); ++i) {
            const TSymbol &s = *fPedigree->getSymbol(i);
            found.append(ids ? s.individualID() : s.Text1());
        }
        return found;
    }
};

// The three kinds of document over one family: sides and sexes from the codes in each, links by
// code only in a Surgeon General document, the codes kept as ids in the others.
TEST_F(HL7Family, sidesSexesAndLinksByKind)
{
    // Gma follows Ida, so her GRMTH becomes MGRMTH, while Nan follows Tom and gets PGRMTH. Low
    // keeps its lower case after the prefix. The codes starting with N, and DAU, take no prefix.
    const QStringList prefixed{"", "NMTH", "MGRMTH", "MGRFTH", "Mgrmth", "NFTH", "PGRMTH",
                               "PGRFTH", "NSIS", "NBRO", "PSIS", "PBRO", "PAUNT", "DAU"};
    const QStringList plain{"", "NMTH", "GRMTH", "GRFTH", "grmth", "NFTH", "GRMTH",
                            "GRFTH", "NSIS", "NBRO", "SIS", "BRO", "AUNT", "DAU"};
    // Gma, Sis, Aun and Dot get their sex from their codes even here, but NMTH, NFTH, NSIS and
    // NBRO leave the U of the file.
    const QStringList unlinked{"Mary Ann|T|F|1965-04-12|||-1|-1",
                               "Ida|T|U||||-1|-1",
                               "Gma|T|F||||-1|-1",
                               "Gpa|T|M||||-1|-1",
                               "Low|T|F||||-1|-1",
                               "Tom|T|U||||-1|-1",
                               "Nan|T|F||||-1|-1",
                               "Pop|T|M||||-1|-1",
                               "Sue|T|U||||-1|-1",
                               "Ben|T|U||||-1|-1",
                               "Sis|T|F||||-1|-1",
                               "Bro|T|M||||-1|-1",
                               "Aun|T|F||||-1|-1",
                               "Dot|T|F||||-1|-1"};
    struct Case
    {
        const char *method;
        QStringList individuals;
        QStringList ids;
    };
    // In the first case Ida is linked to 2 and 3, Gma and Gpa; Sue and Ben to 1 and 5, Ida and
    // Tom, like the proband; Aun to Tom's parents, 6 and 7; and Dot to the female proband, 0, as
    // her mother. Low does not displace Gma as Ida's mother, and Sis and Bro stay unlinked without
    // a warning.
    const Case cases[] = {
        {"HL7 for the Surgeon General's tool",
         {"Mary Ann|T|F|1965-04-12|||1|5",
          "Ida|T|F||||2|3",
          "Gma|T|F||||-1|-1",
          "Gpa|T|M||||-1|-1",
          "Low|T|F||||-1|-1",
          "Tom|T|M||||6|7",
          "Nan|T|F||||-1|-1",
          "Pop|T|M||||-1|-1",
          "Sue|T|F||||1|5",
          "Ben|T|M||||1|5",
          "Sis|T|F||||-1|-1",
          "Bro|T|M||||-1|-1",
          "Aun|T|F||||6|7",
          "Dot|T|F||||0|-1"},
         QStringList(14, QString())},
        {"299", unlinked, plain},
        {"BayesMendel", unlinked, plain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        ASSERT_EQ(load(111, family(c.method, "F", bothSides())), 0);
        EXPECT_TRUE(ui().messages.empty());
        EXPECT_EQ(individuals(), text(c.individuals));
        EXPECT_EQ(codes(false), prefixed);
        EXPECT_EQ(codes(true), c.ids);
    }
}

// 111 and 161 read one file to the same family; the prompt offers the document's id, and the
// proband's id, names, birth, ethnicity (mapped whatever its case) and the patient's observations
// are read, with their ages where both bounds are whole numbers.
TEST_F(HL7Family, probandRelativesAndObservationsAlikeForBothCodes)
{
    // The proband's Zeta has the bounds 45 and 0 and yields 45; Quill has 40 and 49 and yields
    // 40-49. Ida's Zeta has a low that is no number and her Quill has no low, so both ages are
    // empty. The extra Quill stands in patientPerson outside any relative, and the expected rows
    // have no further entry for it.
    const QByteArray xml =
        family("HL7",
               "F",
               relative("NMTH", "Ida", observation("Zeta", "forty", "0") + observation("Quill", nullptr, "49"))
                   + "<subjectOf2><clinicalObservation><code displayName=\"Quill\"/>"
                     "</clinicalObservation></subjectOf2>",
               observation("Zeta", "45", "0") + observation("Quill", "40", "49"));
    const QStringList expected{
        "Mary Ann|T|F|1965-04-12||Zeta syndrome@" + age("45") + ",Quill pox@" + age("40-49")
            + "|-1|-1",
        "Ida|T|U|||Zeta syndrome@" + age("") + ",Quill pox@" + age("") + "|-1|-1"};
    const auto before = familyRows();
    for (const int code : {111, 161}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(load(code, xml), 0);
        EXPECT_EQ(individuals(), text(expected));
        // One prompt is expected on the second pass as well, so the recorded inputs must start
        // empty at each load.
        ASSERT_EQ(ui().inputs.size(), 1u);
        EXPECT_EQ(ui().inputs[0].title, QStringLiteral("HL7 Family input"));
        EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("H-17"));
        EXPECT_TRUE(ui().modals.empty());
        EXPECT_EQ(fPedigree->DateCreated().toQDate(), QDate(2012, 3, 15));
        EXPECT_EQ(fPedigree->getSymbol(0)->getDBID(ExternalDB), QStringLiteral("P1"));
        EXPECT_EQ(fPedigree->getSymbol(1)->getDBID(ExternalDB), QStringLiteral("X-Ida"));
        EXPECT_EQ(fPedigree->getSymbol(0)->Ethnicity(), 11);
    }
    // Each of the two loads stores a new family of two individuals, hence 2 and 4 more rows.
    EXPECT_EQ(familyRows(), std::pair(before.first + 2, before.second + 4));
}

// Relatives whose code asks for someone the file does not hold stay unlinked; one warning names
// them with their codes once the family is stored.
TEST_F(HL7Family, missingLinkTargetsLeaveRelativesUnlinkedWithOneWarning)
{
    const auto before = familyRows();
    // These codes already carry their side. The file holds no parents or paternal grandparents, so
    // Gma, Sue and Aun have nobody to be linked through. Sam needs only the proband, who is male
    // here and becomes his father, index 0.
    ASSERT_EQ(load(111,
                   family("Surgeon General",
                          "M",
                          relative("MGRMTH", "Gma") + relative("NSIS", "Sue")
                              + relative("PAUNT", "Aun") + relative("SON", "Sam")),
                   1),
              0);
    EXPECT_EQ(individuals(),
              text({"Mary Ann|T|M|1965-04-12|||-1|-1",
                           "Gma|T|F||||-1|-1",
                           "Sue|T|F||||-1|-1",
                           "Aun|T|F||||-1|-1",
                           "Sam|T|M||||-1|0"}));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("HL7 Family input"));
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("Some relatives could not be linked"));
    // The numbers count from 1, so Gma at index 1 is listed as 2. Sam is linked and therefore
    // absent.
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("2 (Gma T): MGRMTH\n3 (Sue T): NSIS\n4 (Aun T): PAUNT"));
    EXPECT_EQ(familyRows(), std::pair(before.first + 1, before.second + 5));
}

// Texts longer than their columns are cut before the family is stored, and one message lists
// each individual and text cut.
TEST_F(HL7Family, textsLongerThanTheirColumnsAreCutAndListed)
{
    const QByteArray longCode(30, 'Q');
    // This kind of document keeps the code as the individual's id, so the 30 characters exceed the
    // 20 that the column takes. SON fits and must not be listed.
    ASSERT_EQ(load(111, family("HL7", "F", relative(longCode.constData(), "Ida") + relative("SON", "Sam")), 1),
              0);
    EXPECT_EQ(fPedigree->getSymbol(1)->individualID(), QString(20, QLatin1Char('Q')));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("XML pedigree input"));
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("2 (Ida T): individual id (to 20 characters)"));
    // Reads the stored row, since the check above shows only that the symbol in memory was cut.
    EXPECT_EQ(scalar(QStringLiteral("SELECT UserIndividualID FROM Individuals WHERE PedigreeID = %1 "
                                    "AND Forenames = 'Ida'")
                         .arg(fPedigree->DBPedigreeID()))
                  .toString(),
              QString(20, QLatin1Char('Q')));
}
