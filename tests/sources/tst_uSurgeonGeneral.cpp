/*
 * Checks how a Surgeon General family history in XML becomes a family with linked parents in the
 * database, and that a damaged file or a failing save leaves no rows behind. Small helpers build
 * the XML as text, and load passes it to the reader chosen by a code, 101 or 111. The tests then
 * compare the family in fPedigree, the prompts and messages recorded by ui(), and row counts taken
 * before and after the load. One test needs neither file nor database: it calls linkParentsByIds
 * on a family built by hand.
 */
#include "TXMLReaderTest.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uSurgeonGeneral.h"

#include <QByteArray>
#include <QStringList>

namespace {

// The reader must turn these codes into F and M in the expected rows. The code "0" gives U, and a
// code that is no integer makes the whole load fail.
const char *const kFemale = "248152002";
const char *const kMale = "248153007";

/** A Surgeon General file: the proband's own elements, then its relatives. */
QByteArray family(const QByteArray &proband, const QByteArray &relatives)
{
    // The relatives go inside patientPerson, after the proband's own elements, which is why the
    // error paths expected below run through patientPerson/relative. The proband has no id
    // element: its external id comes from classCode, here SG-0. The attribute is spelled
    // "extention" throughout, and the relatives' ids are found under that spelling.
    return "<?xml version=\"1.0\"?>\n<FamilyHistory classCode=\"OBS\">"
           "<id extention=\"77\"/><effectiveTime value=\"2012/03/15\"/>"
           "<methodCode displayName=\"US Surgeon General family history tool\"/>"
           "<subject><patient><patientPerson classCode=\"SG-0\">"
           + proband + relatives + "</patientPerson></patient></subject></FamilyHistory>";
}

// The elements that the proband and a relative have in common. The last word of the name is read
// as the surname: "Mary Ann Tarrant" gives Mary Ann and Tarrant, while "Roe" alone gives a surname
// without a forename.
QByteArray person(const char *name, const char *sex, const QByteArray &more = {})
{
    return QByteArray("<name formatted=\"") + name + "\"/><administrativeGenderCode code=\"" + sex
           + "\"/>" + more;
}

/** A relative with its code, id (null: no id element) and the holder's own elements. */
QByteArray relative(const char *code,
                    const char *id,
                    const char *name,
                    const char *sex,
                    const QByteArray &more = {})
{
    // A null id leaves the element out, whereas an empty string would still write one with an
    // empty value. The aunt without an id shows that such a relative is read and can still be
    // linked to a parent.
    const QByteArray idElement = id ? QByteArray("<id extention=\"") + id + "\"/>" : QByteArray();
    return QByteArray("<relative><code code=\"") + code + "\"/><relationshipHolder>" + idElement
           + person(name, sex, more) + "</relationshipHolder></relative>";
}

/** A holder's own parent. */
QByteArray own(const char *code, const char *id)
{
    // Only an id is written, without name or sex, because this element points to an individual
    // described elsewhere in the file. It adds nobody to the family: eight people are expected
    // where five such links are given.
    return QByteArray("<relative><code code=\"") + code + "\"/><relationshipHolder><id extention=\""
           + id + "\"/></relationshipHolder></relative>";
}

// A high of "0" means there is no upper bound: 45 and 0 are read as the age 45, 40 and 49 as the
// range 40-49y.
QByteArray observation(const char *code, const char *name, const char *low, const char *high,
                       const char *unit = "year")
{
    return QByteArray("<clinicalObservation><code code=\"") + code + "\" displayName=\"" + name
           + "\"/><subject><dataEstimatedAge><value unit=\"" + unit + "\"><low value=\"" + low
           + "\"/><high value=\"" + high + "\"/></value></dataEstimatedAge></subject>"
           + "</clinicalObservation>";
}

// Unlike in an observation, a high of "0" here gives an open range, so 60 and 0 read as 60+. The
// ages count only when value is true in either case; with "false" or an empty value the individual
// has no state and the ages are ignored.
QByteArray deceased(const char *value, const char *low, const char *high)
{
    return QByteArray("<deceasedIndCode value=\"") + value
           + "\"/><subjectOf1><deceasedEstimatedAge><value><low value=\"" + low
           + "\"/><high value=\"" + high + "\"/></value></deceasedEstimatedAge></subjectOf1>";
}

} // namespace

class SurgeonGeneral : public TXMLReaderTest
{
protected:
    void SetUp() override
    {
        TXMLReaderTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the insert would still run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // Were weight and height read, they would show as this diagnosis.
        exec(QStringLiteral("INSERT INTO DataLookUp VALUES "
                            "('weight', 702, 'Quill pox', 'Manifestations'), "
                            "('height', 702, 'Quill pox', 'Manifestations')"));
    }
};

// Small files as a table, each giving its individuals: names, sex, birth, state and age,
// diagnoses with their ages, mother and father (indexes in the family, the proband first).
TEST_F(SurgeonGeneral, filesGiveTheirIndividualsAndParents)
{
    // Each individual is one row with eight fields split by bars. In "Mary
    // Ann|Tarrant|F|1965-04-12|||2|3" the state and the diagnoses are empty, the mother is
    // individual 2 and the father individual 3, counted from 0; -1 means no parent.
    struct Case
    {
        const char *name;
        QByteArray xml;
        QStringList individuals;
        QString shared; // the ids shared, as the check names them; empty: no message
    };
    const QString dead60 = QStringLiteral("dead:") + age("60+");
    const QString dead6069 = QStringLiteral("dead:") + age("60-69");
    // Birth dates are read month first: 04/12/1965 is 12 April. In the case of parents by id,
    // Ann's father 40 stands later in the file and still resolves to index 5, so links are made
    // after all relatives are read; Ben keeps mother 12 although a second one follows. In the last
    // case the ages "x" and "y" of weight would fail as integers, so the observation must be
    // skipped before its ages are read. "Weight" becomes Quill pox, so the skip respects case
    // while the lookup does not.
    const Case cases[] = {
        {"a daughter's parents (a later mother replacing an earlier one), son and daughter",
         family(person("Mary Ann Tarrant", kFemale, "<birthTime value=\"04/12/1965\"/>"),
                relative("NMTH", "11", "Eve Tarrant", kFemale) + relative("NMTH", "12", "Ida Tarrant", kFemale)
                    + relative("NFTH", "13", "Tom Tarrant", kMale)
                    + relative("SON", "20", "Sam Tarrant", kMale, "<birthTime value=\"1/2/1990\"/>")
                    + relative("DAU", "21", "Dot Tarrant", kFemale)),
         {"Mary Ann|Tarrant|F|1965-04-12|||2|3",
          "Eve|Tarrant|F||||-1|-1",
          "Ida|Tarrant|F||||-1|-1",
          "Tom|Tarrant|M||||-1|-1",
          "Sam|Tarrant|M|1990-01-02|||0|-1",
          "Dot|Tarrant|F||||0|-1"},
         QString()},
        {"a male proband is his son's father",
         family(person("Al Roe", kMale), relative("SON", "20", "Bo Roe", kMale)),
         {"Al|Roe|M||||-1|-1", "Bo|Roe|M||||-1|0"},
         QString()},
        {"a proband of unknown sex counts as not female",
         family(person("Roe", "0"), relative("DAU", "21", "Di Roe", kFemale)),
         {"|Roe|U||||-1|-1", "Di|Roe|F||||-1|0"},
         QString()},
        {"holders' own parents by id: the proband's mother serves a sister too; an unknown or "
         "empty id links nothing; of two ids alike the first counts",
         family(person("Al Roe", kMale),
                relative("NMTH", "12", "Ida Roe", kFemale)
                    + relative("SIS", "30", "Sue Roe", kFemale, own("NMTH", "12") + own("NFTH", "99"))
                    + relative("BRO", "31", "Ben Roe", kMale, own("NMTH", "12") + own("NMTH", "40"))
                    + relative("AUNT", nullptr, "Ann Roe", kFemale, own("NFTH", "40"))
                    + relative("UNCLE", "40", "Uli Roe", kMale)
                    + relative("UNCLE", "40", "Udo Roe", kMale)
                    + relative("COUSIN", "50", "Cy Roe", kMale, own("NMTH", ""))),
         {"Al|Roe|M||||1|-1",
          "Ida|Roe|F||||-1|-1",
          "Sue|Roe|F||||1|-1",
          "Ben|Roe|M||||1|-1",
          "Ann|Roe|F||||-1|5",
          "Uli|Roe|M||||-1|-1",
          "Udo|Roe|M||||-1|-1",
          "Cy|Roe|M||||-1|-1"},
         QStringLiteral("outside database id \"40\": 6 (Uli Roe), 7 (Udo Roe)")},
        {"states and ages of death; observations with their ages, weight and height skipped, "
         "Weight not, the code of no disorder adding nothing",
         family(person("Al Roe",
                       kMale,
                       "<raceCode displayName=\"Pictish\"/><subjectOf2>"
                           + observation("1", "Zeta", "45", "0")
                           + observation("2", "Quill", "40", "49")
                           + observation("3", "weight", "x", "y")
                           + observation("4", "height", "1", "2") + "</subjectOf2>"),
                relative("NFTH", "1", "Don Roe", kMale, deceased("true", "60", "0"))
                    + relative("NMTH", "2", "Mae Roe", kFemale, deceased("TRUE", "60", "69"))
                    + relative("SIS", "3", "Sal Roe", kFemale,
                               deceased("false", "50", "0") + "<subjectOf2>"
                                   + observation("5", "Weight", "30", "0")
                                   + observation("160245001", "Zeta", "20", "0") + "</subjectOf2>")
                    + relative("BRO", "4", "Ned Roe", kMale, deceased("", "50", "0"))),
         {"Al|Roe|M|||Zeta syndrome@" + age("45") + ",Quill pox@" + age("40-49y") + "|2|1",
          "Don|Roe|M||" + dead60 + "||-1|-1",
          "Mae|Roe|F||" + dead6069 + "||-1|-1",
          "Sal|Roe|F|||Quill pox@" + age("30") + "|-1|-1",
          "Ned|Roe|M||||-1|-1"},
         QString()},
    };
    // Each case must see only the messages of its own load: the fourth expects one and the fifth
    // none.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument is the number of messages the load is expected to show. A failure
        // ends the test here, since the checks below read the loaded family.
        ASSERT_EQ(load(101, c.xml, c.shared.isEmpty() ? 0 : 1), 0);
        if (c.shared.isEmpty()) {
            EXPECT_TRUE(ui().messages.empty());
        } else {
            ASSERT_EQ(ui().messages.size(), 1u);
            EXPECT_EQ(ui().messages[0].instruction,
                      QStringLiteral("Some individuals share an id."));
            EXPECT_EQ(ui().messages[0].content, c.shared);
        }
        EXPECT_EQ(individuals(), text(c.individuals));
        // What only links: nothing of it stays with the individuals.
        for (int i = 0; i < fPedigree->numSymbols(); ++i) {
            const TSymbol &s = *fPedigree->getSymbol(i);
            EXPECT_TRUE(s.individualID().isEmpty() && s.Text1().isEmpty() && s.Text2().isEmpty());
        }
    }
}

// The prompt offers the proband's formatted name; the family keeps the file's creation date,
// the proband's and relatives' ids and ethnicities, and is stored whole.
TEST_F(SurgeonGeneral, theFamilyIsNumberedDatedAndStored)
{
    // The pair holds the number of families and the number of individuals, so one family of two
    // people adds 1 and 2.
    const auto before = familyRows();
    ASSERT_EQ(load(101,
                   family(person("Mary Ann Tarrant", kFemale, "<raceCode displayName=\"pictish\"/>"),
                          relative("NMTH", "12", "Ida Tarrant", kFemale,
                                   "<raceCode displayName=\"Cornish\"/>"))),
              0);
    ASSERT_EQ(ui().inputs.size(), 1u);
    EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Surgeon General Family input"));
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("Mary Ann Tarrant"));
    // The file's effectiveTime is written year first, 2012/03/15, unlike the birth dates.
    EXPECT_EQ(fPedigree->DateCreated().toQDate(), QDate(2012, 3, 15));
    EXPECT_EQ(fPedigree->getSymbol(0)->getDBID(ExternalDB), QStringLiteral("SG-0"));
    EXPECT_EQ(fPedigree->getSymbol(1)->getDBID(ExternalDB), QStringLiteral("12"));
    EXPECT_EQ(fPedigree->getSymbol(0)->Ethnicity(), 11);
    EXPECT_EQ(fPedigree->getSymbol(1)->Ethnicity(), 12);
    EXPECT_EQ(familyRows(), std::pair(before.first + 1, before.second + 2));
    // Parents are stored by their index in the family, counted from 0, so MumID 1 is Ida. Just one
    // row may match, because Ida has no mother herself.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = %1 "
                                    "AND MumID = 1")
                         .arg(fPedigree->DBPedigreeID()))
                  .toInt(),
              1);
}

// An id naming its own individual, or a parent that would close a circle, makes no link; one
// warning names them, after the family is stored.
TEST_F(SurgeonGeneral, linksInACircleAreRefusedWithOneWarning)
{
    const auto before = familyRows();
    ASSERT_EQ(load(101,
                   family(person("Al Roe", kMale),
                          relative("SIS", "5", "Sue Roe", kFemale, own("NMTH", "5"))
                              + relative("BRO", "6", "Ben Roe", kMale, own("NFTH", "7"))
                              + relative("UNCLE", "7", "Uli Roe", kMale, own("NFTH", "6"))),
                   1),
              0);
    // Sue names her own id as mother and gets none. Ben is linked first, to father 7 at index 3;
    // Uli's father 6 is Ben, which would make each the other's father, so that later link is
    // dropped.
    EXPECT_EQ(individuals(),
              text({"Al|Roe|M||||-1|-1",
                           "Sue|Roe|F||||-1|-1",
                           "Ben|Roe|M||||-1|3",
                           "Uli|Roe|M||||-1|-1"}));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Surgeon General Family input"));
    EXPECT_EQ(ui().messages[0].icon, tiWarning);
    // Individuals are numbered from 1 here, so Sue at index 1 is "2", and the refused parent is
    // given by the id in the file. The refusals do not stop the save: all four individuals are
    // stored.
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("2 (Sue Roe): mother 5\n4 (Uli Roe): father 6"));
    EXPECT_EQ(familyRows(), std::pair(before.first + 1, before.second + 4));
}

TEST(SurgeonGeneralLinks, linkingByIdsUsesTheFirstOfEachIdAndClearsTheIds)
{
    TPedigree pedigree;
    // Each row gives an own id, the mother's id and the father's id, which linkParentsByIds takes
    // from individualID, Text1 and Text2. The id "b" occurs twice on purpose.
    const char *ids[][3] = {{"a", "b", "c"}, {"b", "", ""}, {"c", "a", ""}, {"b", "", "b"}};
    for (const auto &row : ids) {
        TSymbol *s = pedigree.addSymbol();
        s->setIndividualID(QLatin1String(row[0]));
        s->setText1(QLatin1String(row[1]));
        s->setText2(QLatin1String(row[2]));
    }
    // The mother of "c" is "a", whose father is "c": the later link would close the circle.
    EXPECT_EQ(linkParentsByIds(pedigree), QStringList{QStringLiteral("3: mother a")});
    // The first "b" is index 1, so the first row gets mother 1 and father 2. The last row carries
    // the id "b" itself and names "b" as father, yet gets 1: the id leads to the first holder, not
    // back to itself.
    const int expected[][2] = {{1, 2}, {-1, -1}, {-1, -1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pedigree.getSymbol(i)->MumID(), expected[i][0]);
        EXPECT_EQ(pedigree.getSymbol(i)->DadID(), expected[i][1]);
        EXPECT_TRUE(pedigree.getSymbol(i)->individualID().isEmpty());
    }
}

using XMLReaders = TXMLReaderTest;

// Damaged and failing files through both readers: the reason told, and not one row more of a
// family.
TEST_F(XMLReaders, aDamagedOrFailingFileLeavesNoFamily)
{
    // Di stands last, so a save in the family's order has already written Al and Bo when the
    // trigger below aborts it, and those rows have to be undone.
    const QByteArray whole = family(person("Al Roe", kMale), relative("SON", "2", "Bo Roe", kMale)
                                                               + relative("DAU", "3", "Di Roe", kFemale));
    // The tags are balanced, so nothing but the depth can make the readers refuse this file.
    const QByteArray deep = "<FamilyHistory>" + QByteArray("<a>").repeated(100000)
                            + QByteArray("</a>").repeated(100000) + "</FamilyHistory>";
    const QString failing = QStringLiteral(
        "CREATE TRIGGER failing BEFORE INSERT ON Individuals WHEN NEW.Forenames = 'Di' "
        "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    struct Case
    {
        const char *name;
        int code;
        QByteArray xml;
        // Whether the family number is asked for before the failure. Broken or too deeply nested
        // XML fails before the prompt; a bad value or a database error comes after it.
        bool numberAsked;
        QString says; // in the message's instruction or content
    };
    const Case cases[] = {
        {"truncated", 101, whole.left(whole.size() / 2), false, QStringLiteral("line")},
        {"truncated", 111, whole.left(whole.size() / 2), false, QStringLiteral("line")},
        {"empty", 101, QByteArray(), false, QStringLiteral("line")},
        {"nested 100,000 deep", 101, deep, false, QStringLiteral("deeper than 256 levels")},
        {"nested 100,000 deep", 111, deep, false, QStringLiteral("deeper than 256 levels")},
        {"a sex code that is no integer",
         101,
         family(person("Al Roe", "F"), {}),
         true,
         QStringLiteral("'F' is not a valid integer value for "
                        "FamilyHistory/subject/patient/patientPerson/administrativeGenderCode.code")},
        {"an age of death in words",
         101,
         family(person("Al Roe", kMale),
                relative("SON", "2", "Bo Roe", kMale, deceased("true", "sixty", "0"))),
         true,
         QStringLiteral("'sixty' is not a valid integer value for FamilyHistory/subject/patient/"
                        "patientPerson/relative/relationshipHolder/subjectOf1/"
                        "deceasedEstimatedAge/value/low.value")},
        {"a database error mid-save", 101, whole, true, QStringLiteral("the disk is full")},
        {"a database error mid-save", 111, whole, true, QStringLiteral("the disk is full")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.code));
        // The trigger is armed by the word "database" in the case's name, so renaming such a case
        // would let its save succeed.
        const bool failSave = QByteArray(c.name).contains("database");
        if (failSave)
            exec(failing);
        const auto before = familyRows();
        const int rowsOfSources = count("PedigreeSources");
        // A failing save tells in one message that the family was not saved, with the database's
        // error.
        const std::size_t messages = 1u;
        // This must not end the test on failure, because the trigger has to be dropped below
        // before the next database case creates it again under the same name.
        EXPECT_EQ(load(c.code, c.xml, int(messages), c.numberAsked), -2);
        if (failSave)
            exec(QStringLiteral("DROP TRIGGER failing"));
        EXPECT_EQ(ui().inputs.size(), c.numberAsked ? 1u : 0u);
        ASSERT_EQ(ui().messages.size(), messages);
        const TMessageRequest &told = ui().messages[0];
        EXPECT_TRUE((told.title + told.instruction + told.content).contains(c.says))
            << told.instruction.toStdString() << " / " << told.content.toStdString();
        EXPECT_EQ(familyRows(), before);
        EXPECT_EQ(count("PedigreeSources"), rowsOfSources);
        // The family in memory must not keep a database number either, since no stored family
        // would answer to it.
        EXPECT_EQ(fPedigree->DBPedigreeID(), -1);
    }
}
