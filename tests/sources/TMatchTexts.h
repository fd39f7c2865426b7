#pragma once

// The texts the import's match forms store, on either engine: an HL7 family file whose ethnic
// groups and diagnoses carry names, codes and code systems longer than the columns that keep
// them, read with the program's own match forms, and matches whose writes fail midway.

#include "TImportMatchAnswers.h"
#include "TScriptedPresenter.h"
#include "TStoredRows.h"
#include "database/uImportMatch.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uScopedInstance.h"
#include "model/uPedigree.h"
#include "sources/forms/uImportMatchForm.h"
#include "sources/uXMLInput.h"

#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace matchtexts {

/** `head`, then `fill` up to `size` characters. */
inline QString filled(const char *head, QChar fill, int size)
{
    const QString start = QString::fromUtf8(head);
    return start + QString(size - start.size(), fill);
}

// The imported texts: a name of 300 characters for each; codes and code systems over their
// columns (the ethnicity's 255, an ICD10 code's 25, another system's code and name 30).
inline const QString kPictland = filled("Pictland ", QChar(0x00E9), 300);
inline const QString kCensus = filled("Census ", QLatin1Char('c'), 300);
inline const QString kEthnicCode = filled("E-", QLatin1Char('7'), 300);
inline const QString kBreast = filled("Breast ", QLatin1Char('b'), 300);
inline const QString kIcdCode = filled("C50.", QLatin1Char('9'), 40);
inline const QString kQuill = filled("Quill ", QLatin1Char('q'), 300);
inline const QString kLocalCode = filled("L-", QLatin1Char('8'), 40);
inline const QString kLocalSystem = filled("Local ", QLatin1Char('l'), 40);
inline const QString kKernow = filled("Kernow ", QLatin1Char('k'), 300);
inline const QString kZygote = filled("Zygote ", QLatin1Char('z'), 300);

/** The listed rows the file's other names are matched to. */
inline const QString kCornish = QStringLiteral("Cornish of the match test");
inline const QString kZygotePox = QStringLiteral("Zygote pox of the match test");

inline QByteArray
code(const char *element, const QString &code, const QString &system, const QString &name)
{
    return QByteArray("<") + element + " code=\"" + code.toUtf8() + "\" codeSystemName=\""
           + system.toUtf8() + "\" displayName=\"" + name.toUtf8() + "\"/>";
}

inline QByteArray observation(const QString &codeText, const QString &system, const QString &name)
{
    return "<subjectOf2><clinicalObservation>" + code("code", codeText, system, name)
           + "</clinicalObservation></subjectOf2>";
}

/**
 * Mary, with a new ethnic group and a new diagnosis of an ICD10 code; her mother Ida with a new
 * diagnosis of a local code; her uncle Tom with an ethnic group and a diagnosis that are matched
 * to listed rows.
 */
inline QByteArray family()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FamilyHistory>"
           "<id root=\"H-LONG\" extension=\"1\"/><effectiveTime value=\"201203151200\"/>"
           "<subject><patient><patientPerson><id extension=\"P1\"/>"
           "<name formatted=\"Mary Long\"/><administrativeGenderCode code=\"F\"/>"
           + code("raceCode", kEthnicCode, kCensus, kPictland)
           + "<relative><code code=\"NMTH\"/><relationshipHolder><id extension=\"X-1\"/>"
             "<name formatted=\"Ida Long\"/><administrativeGenderCode code=\"F\"/>"
             "</relationshipHolder>"
           + observation(kLocalCode, kLocalSystem, kQuill)
           + "</relative><relative><code code=\"MUNCLE\"/><relationshipHolder>"
             "<id extension=\"X-2\"/><name formatted=\"Tom Byrne\"/>"
             "<administrativeGenderCode code=\"M\"/>"
           + code("raceCode", QStringLiteral("K1"), QStringLiteral("Census"), kKernow)
           + "</relationshipHolder>" + observation(QString(), QString(), kZygote)
           + "</relative></patientPerson>"
           + observation(kIcdCode, QStringLiteral("ICD-10"), kBreast)
           + "</patient></subject><methodCode displayName=\"HL7\"/></FamilyHistory>";
}

/** The rows of the statement, each as its values joined by "|", sorted. */
inline QStringList
rowsOf(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant &value : values)
        q.addBindValue(value);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << q.lastError().text().toStdString();
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

/**
 * What the match forms wrote: the new ethnicity and diagnoses with their codes (no value as
 * "-"), and each mapping with the name of the row its id names.
 */
inline QStringList matchRows(const QSqlDatabase &db)
{
    QStringList rows =
        rowsOf(db,
               QStringLiteral("SELECT EthnicityDescription, Provenance, ExternalCode FROM "
                              "Ethnicities WHERE EthnicityDescription LIKE 'Pictland%'"));
    rows << rowsOf(db,
                   QStringLiteral("SELECT Name, COALESCE(McKusick_Code, '-'), "
                                  "COALESCE(ICD10_Code, '-'), COALESCE(SNOMED_Code, '-'), "
                                  "COALESCE(Other_Code, '-'), COALESCE(Other_Code_Name, '-') "
                                  "FROM Manifestations WHERE Name LIKE 'Breast bb%' OR Name LIKE "
                                  "'Quill qq%'"));
    rows << rowsOf(db,
                   QStringLiteral("SELECT d.TableName, d.InputValue, d.TableValue, "
                                  "COALESCE(e.EthnicityDescription, m.Name, '-') FROM DataLookUp "
                                  "d LEFT JOIN Ethnicities e ON d.TableName = 'Ethnicities' AND "
                                  "e.EthnicitiesID = d.ValueID LEFT JOIN Manifestations m ON "
                                  "d.TableName = 'Manifestations' AND m.ManifestationID = "
                                  "d.ValueID"));
    return rows;
}

/** The rows matchRows gives after the file was read. */
inline QStringList expectedMatchRows()
{
    const auto name = [](const QString &text) { return text.left(importmatch::kNewNameLength); };
    const QString none = QStringLiteral("-");
    QStringList rows{QStringList{name(kPictland), kCensus.left(255), kEthnicCode.left(255)}.join(
        QLatin1Char('|'))};
    QStringList diagnoses{
        QStringList{name(kBreast), none, kIcdCode.left(25), none, none, none}.join(
            QLatin1Char('|')),
        QStringList{name(kQuill), none, none, none, kLocalCode.left(30), kLocalSystem.left(30)}
            .join(QLatin1Char('|'))};
    diagnoses.sort();
    QStringList mappings{
        QStringList{
            importmatch::kEthnicities, kPictland.left(255), name(kPictland), name(kPictland)}
            .join(QLatin1Char('|')),
        QStringList{importmatch::kEthnicities, kKernow.left(255), kCornish, kCornish}.join(
            QLatin1Char('|')),
        QStringList{importmatch::kManifestations, kBreast.left(255), name(kBreast), name(kBreast)}
            .join(QLatin1Char('|')),
        QStringList{importmatch::kManifestations, kQuill.left(255), name(kQuill), name(kQuill)}
            .join(QLatin1Char('|')),
        QStringList{importmatch::kManifestations, kZygote.left(255), kZygotePox, kZygotePox}.join(
            QLatin1Char('|'))};
    mappings.sort();
    return rows + diagnoses + mappings;
}

/** Each individual of the family stored under the number, with its ethnicity and diagnoses. */
inline QStringList familyRows(const QSqlDatabase &db, const QString &number)
{
    QStringList rows = rowsOf(
        db,
        QStringLiteral("SELECT i.Forenames, COALESCE(e.EthnicityDescription, '-') FROM "
                       "Individuals i JOIN Pedigrees p ON p.PedigreeID = i.PedigreeID LEFT JOIN "
                       "Ethnicities e ON e.EthnicitiesID = i.Ethnicity WHERE p.UserPedigreeID = ?"),
        {number});
    rows << rowsOf(db,
                   QStringLiteral("SELECT i.Forenames, m.Name FROM IndividualManifestations d "
                                  "JOIN Individuals i ON i.InternalIndividualID = "
                                  "d.InternalIndividualID JOIN Pedigrees p ON p.PedigreeID = "
                                  "i.PedigreeID JOIN Manifestations m ON m.ManifestationID = "
                                  "d.ManifestationID WHERE p.UserPedigreeID = ?"),
                   {number});
    return rows;
}

/** The lines the check names the match's cuts with. */
inline QString expectedCutLines()
{
    return QStringLiteral("The diagnosis list: ICD10 code (to 25 characters), other code (to 30 "
                          "characters), other code name (to 30 characters)\n"
                          "The ethnicity list: code (to 255 characters), code system (to 255 "
                          "characters)\n"
                          "The import's mappings: imported name (to 255 characters)");
}

/**
 * Reads the file twice onto the pedigree database of `module` and `db`, the forms making a new
 * row of each new name the first time: every text is stored within its column, alike on every
 * engine, the user is told of the cuts in one message with the family's, and the second reading
 * asks nothing and maps every name as the first did.
 */
inline void expectMatchTextsCutAndFoundAgain(TPedigreeDataModule &module, TPedigreeDBSource &db)
{
    const QSqlDatabase database = module.PedigreeDBConnection.database();
    QSqlQuery listed(database);
    ASSERT_TRUE(listed.prepare(QStringLiteral(
        "INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) VALUES (4711, ?)")));
    listed.addBindValue(kCornish);
    ASSERT_TRUE(listed.exec()) << listed.lastError().text().toStdString();
    ASSERT_TRUE(listed.prepare(QStringLiteral(
        "INSERT INTO Manifestations (ManifestationID, Name, Colour) VALUES (4712, ?, 0)")));
    listed.addBindValue(kZygotePox);
    ASSERT_TRUE(listed.exec()) << listed.lastError().text().toStdString();
    ASSERT_TRUE(module.loadEthnicitiesTable());

    QObject owner;
    TPedigreeDBWriter writer(db);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TWindowImportMatchForms forms;
    const TScopedInstance<IImportMatchForms> formsInPlace(forms);
    TXMLSource source(&owner, &module, [&db] { return &db; });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("long.xml"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(family());
    }
    TScriptedPresenter &ui = scriptedPresenter();
    // The forms and questions come after the file and the number, each question after its form.
    const auto read = [&](const QString &number, const std::function<void()> &answers) {
        ui.answerFile(file);
        ui.answerInput(number);
        answers();
        TPedigree pedigree;
        QString info;
        bool boxSet = false;
        EXPECT_EQ(source.getPedigree(111, pedigree, info, {}, boxSet, false), 0);
        EXPECT_EQ(ui.pending(), 0u);
    };

    ui.reset();
    read(QStringLiteral("LONG-1"), [&] {
        for (int made = 0; made < 3; ++made) {
            ui.answerModal(matchanswers::createNew());
            ui.answerMessage(mrYes);
        }
        ui.answerModal(matchanswers::matchRow(1, kCornish));
        ui.answerModal(matchanswers::matchRow(0, kZygotePox));
        ui.answerMessage(mrOk);
    });
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[3].title, QStringLiteral("XML pedigree input"));
    EXPECT_EQ(ui.messages[3].instruction,
              QStringLiteral("Some texts were longer than the pedigree database keeps and were "
                             "cut."));
    EXPECT_EQ(ui.messages[3].content, expectedCutLines());
    EXPECT_EQ(matchRows(database), expectedMatchRows());
    const QString pictland = kPictland.left(importmatch::kNewNameLength);
    const QStringList stored{
        QStringLiteral("Ida|-"),
        QStringLiteral("Ida|") + kQuill.left(importmatch::kNewNameLength),
        QStringLiteral("Mary|") + kBreast.left(importmatch::kNewNameLength),
        QStringLiteral("Mary|") + pictland,
        QStringLiteral("Tom|") + kCornish,
        QStringLiteral("Tom|") + kZygotePox,
    };
    QStringList first = familyRows(database, QStringLiteral("LONG-1"));
    first.sort();
    EXPECT_EQ(first, stored);

    ui.reset();
    read(QStringLiteral("LONG-2"), [] {});
    EXPECT_TRUE(ui.modals.empty()) << "a name was asked about again";
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(matchRows(database), expectedMatchRows());
    QStringList second = familyRows(database, QStringLiteral("LONG-2"));
    second.sort();
    EXPECT_EQ(second, stored);
    ui.reset();
}

/**
 * A new ethnicity or diagnosis whose mapping cannot be stored (the mapping table away for the
 * while): the match is refused with the database's error, and every table, and the module's
 * list of ethnicities, are as they were.
 */
inline void expectFailedMatchesLeaveEveryTable(TPedigreeDataModule &module)
{
    QSqlDatabase database = module.PedigreeDBConnection.database();
    const auto exec = [&database](const char *sql) {
        QSqlQuery q(database);
        ASSERT_TRUE(q.exec(QLatin1String(sql))) << sql << q.lastError().text().toStdString();
    };
    struct Case
    {
        const char *name;
        std::function<importmatch::TMatched()> match;
    };
    QRandomGenerator colours(7);
    const Case cases[] = {
        {"a new ethnicity",
         [&] {
             return importmatch::createEthnicity(
                 module, kPictland, kPictland, kEthnicCode, kCensus);
         }},
        {"a new diagnosis",
         [&] {
             return importmatch::createDiagnosis(
                 module, kBreast, kBreast, kIcdCode, QStringLiteral("ICD-10"), colours);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = storedrows::everyRow(database);
        const std::size_t listed = module.ethnicities().size();
        exec("ALTER TABLE DataLookUp RENAME TO DataLookUpAway");
        EXPECT_THROW(c.match(), TDatabaseError);
        exec("ALTER TABLE DataLookUpAway RENAME TO DataLookUp");
        EXPECT_EQ(storedrows::rowDifferences(storedrows::everyRow(database), before), "");
        EXPECT_EQ(module.ethnicities().size(), listed);
    }
}

} // namespace matchtexts
