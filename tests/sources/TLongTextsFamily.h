#pragma once

// A GEDCOM family whose texts are all longer than what keeps them, and what a store keeps of
// it: on every engine the same texts, each cut at the end of a character within its width. The
// cuts fall where a character of two UTF-16 units, or a letter and its combining mark, would
// cross the width.

#include "TRoundTripFamily.h"
#include "database/uDatabaseSchema.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <vector>

namespace longtexts {

/** An emoji: two UTF-16 units, one code point. */
inline const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");
/** A g with a combining diaeresis: two code points, one character. */
inline const QString kGWithDiaeresis = QString::fromUtf8("g\xCC\x88");

/** One text of the family: what the file gives, what is stored, and the statement reading it. */
struct TText
{
    const char *what;
    QString written;
    QString stored;
    const char *statement;
};

/** `keep` times `fill`, then `across` reaching over the width, then `more` times `fill`. */
inline QString overlong(char fill, int keep, const QString &across, int more)
{
    return QString(keep, QLatin1Char(fill)) + across + QString(more, QLatin1Char(fill));
}

inline const std::vector<TText> &texts()
{
    // Family number 50, family name, forenames, test name and test detail, marker name and
    // chromosome, partnership name 255, and a disease's name the 72 characters the disease key
    // keeps.
    static const std::vector<TText> all = {
        {"family number",
         overlong('N', 49, kEmoji, 250),
         QString(49, QLatin1Char('N')),
         "SELECT UserPedigreeID FROM Pedigrees WHERE UserPedigreeID LIKE 'NNNN%'"},
        {"family name",
         overlong('a', 254, kEmoji, 2 * 1024 * 1024),
         QString(254, QLatin1Char('a')),
         "SELECT PedigreeName FROM Pedigrees WHERE UserPedigreeID LIKE 'NNNN%'"},
        {"first name",
         overlong('f', 254, kEmoji, 45),
         QString(254, QLatin1Char('f')),
         "SELECT Forenames FROM Individuals WHERE Forenames LIKE 'ffff%'"},
        {"test name",
         overlong('T', 254, kGWithDiaeresis, 45),
         QString(254, QLatin1Char('T')),
         "SELECT Name FROM Tests WHERE Name LIKE 'TTTT%'"},
        {"test detail",
         QString(100 * 1024, QLatin1Char('d')),
         QString(255, QLatin1Char('d')),
         "SELECT Description FROM IndividualTestResults WHERE Description LIKE 'dddd%'"},
        {"disease name",
         overlong('D', 71, kEmoji, 100 * 1024),
         QString(71, QLatin1Char('D')),
         "SELECT Name FROM Manifestations WHERE Name LIKE 'DDDD%'"},
        {"marker name",
         overlong('M', 254, kGWithDiaeresis, 300),
         QString(254, QLatin1Char('M')),
         "SELECT MarkerName FROM GeneticMarkers WHERE MarkerName LIKE 'MMMM%'"},
        {"chromosome",
         overlong('C', 254, kEmoji, 45),
         QString(254, QLatin1Char('C')),
         "SELECT Chromosome FROM GeneticMarkers WHERE Chromosome LIKE 'CCCC%'"},
        {"partnership name",
         overlong('P', 254, kEmoji, 45),
         QString(254, QLatin1Char('P')),
         "SELECT UserMarriageID FROM Relationships WHERE UserMarriageID LIKE 'PPPP%'"},
        // The typing of the marker, found under the name the marker list keeps.
        {"typing",
         QString(),
         QStringLiteral("12"),
         "SELECT a.Allele1 FROM IndAlleles a JOIN GeneticMarkers m ON m.MarkerID = a.MarkerID "
         "WHERE m.MarkerName LIKE 'MMMM%'"},
    };
    return all;
}

/** The text of that name. */
inline const TText &named(const char *what)
{
    for (const TText &text : texts())
        if (QLatin1String(text.what) == QLatin1String(what))
            return text;
    return texts().front();
}

inline const QString &written(const char *what)
{
    return named(what).written;
}

/** What the database holds of the text: its one row's value, or a note of how many rows. */
inline QString storedText(const QSqlDatabase &db, const TText &text)
{
    QSqlQuery q(db);
    QStringList rows;
    if (q.exec(QString::fromLatin1(text.statement)))
        while (q.next())
            rows << q.value(0).toString();
    return rows.size() == 1 ? rows.front() : QStringLiteral("%1 rows").arg(rows.size());
}

/**
 * The family in the dialect, in UTF-8 with its byte-order mark: a mother with the disease, a
 * described test result and a typing of the family's marker, her partner and their daughter.
 */
inline QByteArray familyFile()
{
    const auto line = [](const char *head, const char *what) {
        return QByteArray(head) + written(what).toUtf8() + "\r\n";
    };
    return "\xEF\xBB\xBF"
           "0 HEAD\r\n1 SOUR Lineacor\r\n1 _FHDR\r\n"
           + line("2 _FAMNUM ", "family number") + line("2 _FAMNAME ", "family name")
           + line("2 _DISEASE ", "disease name") + "2 _COLOUR 255\r\n"
           + line("2 _CHROMOSOME ", "chromosome") + "3 _NUMMARK 1\r\n"
           + line("4 _NAME ", "marker name") + "0 @I1@ INDI\r\n1 SEX F\r\n1 NAME "
           + written("first name").toUtf8()
           + "/Long/\r\n1 _PHENS 1 12/14\r\n1 _AFF T 1\r\n2 _AGE 42\r\n"
           + line("2 _TEST ", "test name") + "3 _TESTKIND 3\r\n3 _TESTRESULT 0.000\r\n"
           + line("3 _TESTDETAIL ", "test detail")
           + "0 @I2@ INDI\r\n1 SEX F\r\n1 NAME Eve/Long/\r\n1 _MUM @I1@\r\n1 _DAD @I3@\r\n"
             "0 @I3@ INDI\r\n1 SEX M\r\n1 NAME Adam/Long/\r\n"
             "0 @F1@ FAM\r\n1 HUSB @I3@\r\n1 WIFE @I1@\r\n1 CHIL @I2@\r\n"
           + line("1 NAME ", "partnership name") + "0 TRLR\r\n";
}

/**
 * Lists the test under the name the store cuts it to, so that storing asks nothing of it: the
 * one message is the check's.
 */
inline bool listCutTest(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (4711, ?, 3)"));
    q.addBindValue(named("test name").stored);
    return q.exec();
}

/** What the database holds of each text. */
inline std::vector<QString> storedTexts(const QSqlDatabase &db)
{
    std::vector<QString> stored;
    for (const TText &text : texts())
        stored.push_back(storedText(db, text));
    return stored;
}

/**
 * The instruction of the one message, and its lines: each text cut, named by whose it is; the
 * disease's name among them, though the disease reaches the key after the message.
 */
inline const QString kToldInstruction =
    QStringLiteral("Some texts were longer than the pedigree database keeps and were cut.");
inline QString toldCuts()
{
    const QString mother =
        QStringLiteral("1 (") + QString(254, QLatin1Char('f')) + QStringLiteral(" Long)");
    return QStringLiteral("The family: number (to 50 characters), name (to 255 characters)\n"
                          "The disease key: disease name (to 72 characters)\n"
                          "The marker list: marker name (to 255 characters), chromosome (to 255 "
                          "characters)\n")
           + mother
           + QStringLiteral(": first name (to 255 characters), test name (to 255 characters), "
                            "test detail (to 255 characters)\n")
           + mother + QStringLiteral(" and 3 (Adam Long): partnership name (to 255 characters)");
}

/** The stored texts as the store keeps them. */
inline std::vector<QString> keptTexts()
{
    std::vector<QString> kept;
    for (const TText &text : texts())
        kept.push_back(text.stored);
    return kept;
}

/**
 * A partnership's comment longer than the long text every engine keeps, cut where an emoji
 * crosses the bound. The column holds the line's colour behind it ("||" and the number).
 */
inline const TText &partnershipComment()
{
    static const TText text{"partnership comment",
                            overlong('K', kLongTextWidth - 1, kEmoji, 1000),
                            QString(kLongTextWidth - 1, QLatin1Char('K')),
                            "SELECT Comments FROM Relationships WHERE Comments LIKE 'KKKK%'"};
    return text;
}

/**
 * The round-trip family numbered "LC1", its elders' partnership (line colour 255) given the
 * over-long comment, as a version-3 database or a laptop's copy may give it.
 */
inline void buildCommentedFamily(TPedigree &pedigree)
{
    roundtrip::buildFamily(pedigree);
    pedigree.setPedigreeNumber(QStringLiteral("LC1"));
    pedigree.getRelationship(0)->setComments(partnershipComment().written);
}

/**
 * The comment of the family's partnership that has the K's, or a note of how many: of the
 * partnerships as drawn, or of the couples' attributes of a family read and not yet laid out.
 */
inline QString commentRead(const TPedigree &pedigree)
{
    QStringList found;
    for (int r = 0; r < pedigree.numRelationships(); ++r)
        if (pedigree.getRelationship(r)->Comments().startsWith(QLatin1Char('K')))
            found << pedigree.getRelationship(r)->Comments();
    const TFamAttributesList &attributes = pedigree.famAttributes();
    for (int a = 0; pedigree.numRelationships() == 0 && a < attributes.number(); ++a)
        if (attributes.getAttributes(a)->Comments().startsWith(QLatin1Char('K')))
            found << attributes.getAttributes(a)->Comments();
    return found.size() == 1 ? found.front() : QStringLiteral("%1 comments").arg(found.size());
}

/** The one line of the check's message for the cut comment, ending the couple's names. */
inline const QString kToldCommentCut =
    QStringLiteral(": partnership comment (to %1 characters)").arg(kLongTextWidth);

/**
 * The texts of a Rezuz test result longer than what keeps them: its test's name and the result,
 * which Rezuz holds as the result's description.
 */
inline const std::vector<TText> &rezuzTexts()
{
    static const std::vector<TText> all = {
        {"Rezuz test name",
         overlong('Z', 254, kEmoji, 45),
         QString(254, QLatin1Char('Z')),
         "SELECT Name FROM Tests WHERE Name LIKE 'ZZZZ%'"},
        {"Rezuz result",
         QString(100 * 1024, QLatin1Char('r')),
         QString(255, QLatin1Char('r')),
         "SELECT Description FROM IndividualTestResults WHERE Description LIKE 'rrrr%'"},
    };
    return all;
}

/** Gives the Rezuz patient's test result the texts of rezuzTexts. */
inline bool writeLongRezuzResult(const QSqlDatabase &rezuz, int patient)
{
    QSqlQuery q(rezuz);
    q.prepare(QStringLiteral("UPDATE PAT_TEST SET TEST = ?, RESULT = ? WHERE INTID = ?"));
    q.addBindValue(rezuzTexts()[0].written);
    q.addBindValue(rezuzTexts()[1].written);
    q.addBindValue(patient);
    return q.exec() && q.numRowsAffected() == 1;
}

/** The line of the check's message for the Rezuz patient, named by `label`. */
inline QString toldRezuzCuts(const QString &label)
{
    return label
           + QStringLiteral(": test name (to 255 characters), test detail (to 255 characters)");
}

/** What the database holds of each Rezuz text, and what it should hold. */
inline std::vector<QString> storedRezuzTexts(const QSqlDatabase &db)
{
    std::vector<QString> stored;
    for (const TText &text : rezuzTexts())
        stored.push_back(storedText(db, text));
    return stored;
}
inline std::vector<QString> keptRezuzTexts()
{
    std::vector<QString> kept;
    for (const TText &text : rezuzTexts())
        kept.push_back(text.stored);
    return kept;
}

} // namespace longtexts
