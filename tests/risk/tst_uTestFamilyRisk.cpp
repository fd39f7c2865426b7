#include "TFamilyHistoryChecks.h"
#include "risk/uTestFamilyRisk.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using familyhistorychecks::canonical;

QStringList childNames(const TXMLElement &element)
{
    QStringList names;
    for (TXMLElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

/** The whole document a handle belongs to, as text. */
QByteArray documentText(const TXMLNode &node)
{
    TXMLDocument document = node.document();
    return familyHistoryText(GetFamilyHistory(document)).toUtf8();
}

// The document takes its children in the order they are first asked for, whatever order the
// schema declares, and a second request finds the same child.
TEST(FamilyHistoryBinding, oneChildIsMadeOnceAtItsFirstAccess)
{
    TXMLFamilyHistoryType history = NewFamilyHistory();
    history.code().setCode(QStringLiteral("10157-6"));
    history.id().setExtension(199);
    history.code().setDisplayName(QStringLiteral("HISTORY"));
    EXPECT_EQ(childNames(history.element()), QStringList({"code", "id"}));
    EXPECT_EQ(history.code().code(), QStringLiteral("10157-6"));
    EXPECT_EQ(history.code().displayName(), QStringLiteral("HISTORY"));
    EXPECT_EQ(history.document().documentElement().tagName(), QStringLiteral("FamilyHistory"));
}

TEST(FamilyHistoryBinding, listsKeepTheirItemsTogetherInDocumentOrder)
{
    TXMLPatientPersonType person = NewFamilyHistory().subject().patient().patientPerson();
    person.telecom().add().setUse(QStringLiteral("H"));
    person.administrativeGenderCode().setCode(QStringLiteral("F"));
    person.telecom().add().setUse(QStringLiteral("WP"));
    person.telecom().insert(0).setUse(QStringLiteral("MC"));
    person.telecom().insert(7).setUse(QStringLiteral("PG")); // past the end: appended

    const TXMLTelecomTypeList telecom = person.telecom();
    ASSERT_EQ(telecom.count(), 4);
    QStringList uses;
    for (int i = 0; i < telecom.count(); ++i)
        uses << telecom[i].use();
    EXPECT_EQ(uses, QStringList({"MC", "H", "WP", "PG"}));
    EXPECT_EQ(
        childNames(person.element()),
        QStringList({"telecom", "telecom", "telecom", "telecom", "administrativeGenderCode"}));
    EXPECT_TRUE(telecom[4].isNull());
}

TEST(FamilyHistoryBinding, resultTablesAreListsOfRowsExceptTheTyrerCuzickCarrierTable)
{
    TXMLMethodCodeType method =
        NewFamilyHistory().risk().pedigreeAnalysisResults().methodCode().add();
    TXMLLifetimeProbsType lifetime = method.lifetimeProbs();
    lifetime.add().setAge(40);
    lifetime.add().setAge(50);
    lifetime.insert(0).setAge(30);
    ASSERT_EQ(lifetime.count(), 3);
    EXPECT_EQ(lifetime[0].age(), 30);
    EXPECT_EQ(lifetime[2].age(), 50);

    method.familyTCProbs().row().setProbCarrier(QStringLiteral("0.01"));
    method.familyTCProbs().row().setProbBRCA1Mutation(QStringLiteral("0.002"));
    EXPECT_EQ(childNames(method.familyTCProbs().element()), QStringList({"row"}));
}

TEST(FamilyHistoryBinding, integerAttributesAreWrittenAndReadAsDecimals)
{
    TXMLIdType id = NewFamilyHistory().id();
    id.setExtension(-42);
    EXPECT_EQ(id.element().attribute(QStringLiteral("extension")), QStringLiteral("-42"));
    EXPECT_EQ(id.extension(), -42);
}

TEST(FamilyHistoryBinding, anIntegerAttributeThatIsNoIntegerRaises)
{
    TXMLLifetimeProbsType table =
        NewFamilyHistory().risk().pedigreeAnalysisResults().methodCode().add().lifetimeProbs();
    EXPECT_THROW((void)table.add().age(), EXMLBindingError); // missing
    for (const char *text : {"abc", "", "12.5", "99999999999", "0x1F"}) {
        TXMLRowType row = table.add();
        row.element().setAttribute(QStringLiteral("age"), QString::fromLatin1(text));
        EXPECT_THROW((void)row.age(), EXMLBindingError) << text;
    }
}

TEST(FamilyHistoryBinding, charactersXmlForbidsAreDroppedFromWrittenTexts)
{
    TXMLPatientPersonType person = NewFamilyHistory().subject().patient().patientPerson();
    const QString name = QStringLiteral("A") + QChar(0x01) + QStringLiteral("n") + QChar(0xFFFE)
                         + QChar(0xD800) + QStringLiteral("n\tä")
                         + QString::fromUtf8("\xF0\x9F\x98\x80");
    person.setName(name);
    person.administrativeGenderCode().setCode(QStringLiteral("F") + QChar(0x1B));
    EXPECT_EQ(person.name(), QStringLiteral("Ann\tä") + QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(person.administrativeGenderCode().code(), QStringLiteral("F"));
    EXPECT_FALSE(canonical(documentText(person)).isEmpty());
}

// The text of a document reads back as the same values, whatever markup characters and white
// space they hold.
TEST(FamilyHistoryBinding, writtenTextReadsBackAsTheSameValues)
{
    const QString value = QStringLiteral("a \"quoted\" & <marked> ]]> value\twith\nlines\r\nend ");
    TXMLFamilyHistoryType history = NewFamilyHistory();
    history.setClassCode(value);
    history.setText(value);
    history.subject().patient().patientPerson().setName(QString());
    const QString text = familyHistoryText(history);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<FamilyHistory "))) << text.toStdString();

    TXMLDocument document = loadFamilyHistoryDocument(text.toUtf8());
    TXMLFamilyHistoryType read = GetFamilyHistory(document);
    EXPECT_EQ(read.classCode(), value);
    EXPECT_EQ(read.text(), value);
    EXPECT_FALSE(canonical(text.toUtf8()).isEmpty());
}

// Markup characters are escaped wherever they stand; in an attribute also the quote and the
// white space a reader would otherwise turn into blanks. An empty text keeps its end tag.
TEST(FamilyHistoryBinding, writtenTextEscapesWhatAReaderWouldTakeForMarkupOrNormalise)
{
    struct TCase
    {
        const char *name;
        QString value;
        const char *attribute;
        const char *text;
    };
    const TCase cases[] = {
        {"plain", QStringLiteral("Ann"), "Ann", "Ann"},
        {"markup", QStringLiteral("a&b<c>d"), "a&amp;b&lt;c&gt;d", "a&amp;b&lt;c&gt;d"},
        {"cdata end", QStringLiteral("]]>"), "]]&gt;", "]]&gt;"},
        {"quotes", QStringLiteral("\"x' "), "&quot;x' ", "\"x' "},
        {"white space", QStringLiteral("\t1\n2\r3"), "&#9;1&#10;2&#13;3", "\t1\n2&#13;3"},
        {"empty", QString(), "", ""},
    };
    for (const TCase &c : cases) {
        TXMLFamilyHistoryType history = NewFamilyHistory();
        history.setClassCode(c.value);
        history.setText(c.value);
        EXPECT_EQ(familyHistoryText(history),
                  QStringLiteral("<FamilyHistory classCode=\"%1\"><text>%2</text></FamilyHistory>")
                      .arg(QString::fromLatin1(c.attribute), QString::fromLatin1(c.text)))
            << c.name;
    }
}

// What the service sends is read as an XML reader means it: entities and CDATA give their
// characters, text broken by a comment is one text, blanks between elements are no text.
TEST(FamilyHistoryBinding, loadedTextsAreTheCharactersTheMarkupStandsFor)
{
    struct TCase
    {
        const char *name;
        const char *xml;
        const char *text;
    };
    const TCase cases[] = {
        {"entities", "<text>a &amp; b &#233; &lt;</text>", "a & b \xC3\xA9 <"},
        {"cdata", "<text><![CDATA[<b> & ]]></text>", "<b> & "},
        {"comment inside", "<text>be<!-- note -->fore</text>", "before"},
        {"blanks only", "<text>  \n </text>", ""},
        {"blanks kept around words", "<text> a </text>", " a "},
    };
    for (const TCase &c : cases) {
        const QByteArray xml = QByteArray("<FamilyHistory xmlns=\"urn:hl7-org:v3\">\n  ") + c.xml
                               + QByteArray("\n</FamilyHistory>");
        TXMLDocument document = loadFamilyHistoryDocument(xml);
        TXMLFamilyHistoryType history = GetFamilyHistory(document);
        EXPECT_EQ(history.text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(childNames(history.element()), QStringList({"text"})) << c.name;
    }
}

// A handle to any element holds the whole document: the root's handle and the document may go
// first, and the element still reads and writes.
TEST(FamilyHistoryBinding, anElementHandleKeepsItsDocumentUntilTheLastHandleGoes)
{
    TXMLRowType row;
    {
        TXMLDocument document = loadFamilyHistoryDocument(
            "<FamilyHistory><risk><pedigreeAnalysisResults><methodCode code=\"CCRAT\">"
            "<lifetimeCCRATProbs><row age=\"40\"/></lifetimeCCRATProbs>"
            "</methodCode></pedigreeAnalysisResults></risk></FamilyHistory>");
        TXMLMethodCodeType method =
            GetFamilyHistory(document).risk().pedigreeAnalysisResults().methodCode()[0];
        row = method.lifetimeCCRATProbs()[0];
    }
    ASSERT_FALSE(row.isNull());
    EXPECT_EQ(row.age(), 40);
    row.setColorectalCancerRisk(QStringLiteral("0.05"));
    EXPECT_TRUE(documentText(row).contains("colorectalCancerRisk=\"0.05\""));

    TXMLIdType id = NewFamilyHistory().id();
    id.setExtension(7);
    EXPECT_EQ(documentText(id), QByteArray("<FamilyHistory><id extension=\"7\"/></FamilyHistory>"));
}

TEST(FamilyHistoryBinding, onlyAFamilyHistoryRootIsBound)
{
    for (const char *text : {"<Other/>", "<h:FamilyHistory xmlns:h=\"urn:x\"/>"}) {
        TXMLDocument document = loadFamilyHistoryDocument(QByteArray(text));
        EXPECT_THROW(GetFamilyHistory(document), EXMLBindingError) << text;
    }
    TXMLDocument empty;
    EXPECT_THROW(GetFamilyHistory(empty), EXMLBindingError);
    TXMLDocument document = loadFamilyHistoryDocument("<FamilyHistory classCode=\"OBS\"/>");
    EXPECT_EQ(GetFamilyHistory(document).classCode(), QStringLiteral("OBS"));
}

TEST(FamilyHistoryBinding, brokenOrHostileDocumentsAreRefusedAndNothingIsFetched)
{
    const QByteArray deep = QByteArray("<FamilyHistory>") + QByteArray("<a>").repeated(300)
                            + QByteArray("</a>").repeated(300) + QByteArray("</FamilyHistory>");
    for (const QByteArray &bytes :
         {QByteArray("<FamilyHistory>"), QByteArray("not xml at all"), QByteArray(), deep})
        EXPECT_THROW(loadFamilyHistoryDocument(bytes), EXMLBindingError) << bytes.left(40).data();

    // An outside entity is never read: its reference stays empty or the document is refused.
    const QByteArray outside = "<?xml version=\"1.0\"?><!DOCTYPE FamilyHistory ["
                               "<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>"
                               "<FamilyHistory><text>&secret;</text></FamilyHistory>";
    QFile hostname(QStringLiteral("/etc/hostname"));
    ASSERT_TRUE(hostname.open(QIODevice::ReadOnly));
    const QString secret = QString::fromUtf8(hostname.readAll()).trimmed();
    try {
        TXMLDocument document = loadFamilyHistoryDocument(outside);
        EXPECT_FALSE(GetFamilyHistory(document).text().contains(secret));
    } catch (const EXMLBindingError &) {
    }
}

} // namespace
