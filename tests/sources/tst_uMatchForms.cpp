#include "TMatchTexts.h"
#include "TSQLiteSource.h"
#include "database/uDataLookUp.h"
#include "database/uImportMatch.h"
#include "sources/forms/uMatchEthnicityForm.h"
#include "sources/forms/uTMatchManifestationForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

namespace {

/** One stored mapping, as the table holds it. */
struct TLookUpRow
{
    QString input;
    int id;
    QString value;
    QString table;
    bool operator==(const TLookUpRow &) const = default;
};

void PrintTo(const TLookUpRow &row, std::ostream *out)
{
    *out << row.input.toStdString() << " -> " << row.id << " " << row.value.toStdString() << " ("
         << row.table.toStdString() << ")";
}

QPushButton *button(QDialog &form, const char *name)
{
    return form.findChild<QPushButton *>(QLatin1String(name));
}

QTableWidget *grid(QDialog &form)
{
    return form.findChild<QTableWidget *>();
}

QLineEdit *newEdit(QDialog &form)
{
    return form.findChild<QLineEdit *>(QStringLiteral("NewEB"));
}

/** Selects the grid's row whose first `column` cell reads `text`. */
void choose(QDialog &form, int column, const QString &text)
{
    QTableWidget *table = grid(form);
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, column)->text() == text) {
            table->selectRow(row);
            return;
        }
    ADD_FAILURE() << "no row " << text.toStdString();
}

} // namespace

/**
 * The pedigree database of a new installation with three ethnicities and three diagnoses of
 * its own; new record keys are 900, 901, ...
 */
class MatchForms : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        ui().reset();
        fKeys.emplace([next = 900]() mutable { return next++; });
        exec(QStringLiteral("DELETE FROM Ethnicities"));
        exec(QStringLiteral("INSERT INTO Ethnicities VALUES (11, 'Pictish', 'Census', 'P1'), "
                            "(12, 'Ålander', 'Census', 'A1'), (13, 'Cornish', '', '')"));
        ASSERT_TRUE(fModule->loadEthnicitiesTable());
        exec(QStringLiteral("DELETE FROM Manifestations WHERE ManifestationID >= 700"));
        exec(QStringLiteral(
            "INSERT INTO Manifestations (ManifestationID, Name, Colour) VALUES "
            "(701, 'Zeta syndrome', 255), (702, 'Éclat disease', 0), (703, 'Alpha fever', 1)"));
    }
    void TearDown() override
    {
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }

    std::vector<TLookUpRow> lookUpRows()
    {
        std::vector<TLookUpRow> rows;
        QSqlQuery q(pedigreeDB());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT InputValue, ValueID, TableValue, TableName FROM DataLookUp ORDER BY rowid")));
        while (q.next())
            rows.push_back({q.value(0).toString(),
                            q.value(1).toInt(),
                            q.value(2).toString(),
                            q.value(3).toString()});
        return rows;
    }
    int count(const QString &table, const QString &condition = QStringLiteral("1=1"))
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition))
            .toInt();
    }

    /**
     * Shows the ethnicity form for the imported name through the presenter, does `act` in it
     * (answering the questions it asks in order) and answers the form's modal result, with its
     * output value in `outputValue`.
     */
    int showEthnicity(const QString &displayName,
                      const std::function<void(TMatchEthnicityForm &)> &act,
                      const std::vector<int> &questions,
                      QString *outputValue)
    {
        TMatchEthnicityForm form(fModule.get());
        form.displayName = displayName;
        form.code = QStringLiteral("C-7");
        form.codeSystemName = QStringLiteral("HL7 race");
        ui().answerModal([&](QDialog &) {
            act(form);
            return form.result();
        });
        // The questions come while the form is up, after it in the script.
        for (const int answer : questions)
            ui().answerMessage(answer);
        const int result = form.execute();
        if (outputValue)
            *outputValue = form.outputValue;
        return result;
    }
};

// Each way out of the ethnicity form: the answer, the mapping stored and the new ethnicity.
TEST_F(MatchForms, theEthnicityFormAnswersAndStoresForEachButton)
{
    struct Case
    {
        const char *name;
        std::function<void(TMatchEthnicityForm &)> act;
        std::vector<int> questions; // answers to "Really create", in order
        int result;
        QString output;
        std::vector<TLookUpRow> stored;
        QString made; // the new ethnicity: description|provenance|code
    };
    const QString imported = QStringLiteral("Pict");
    const auto match = [](TMatchEthnicityForm &form) {
        choose(form, 1, QStringLiteral("Pictish"));
        button(form, "MatchListBtn")->click();
    };
    const auto create = [](TMatchEthnicityForm &form) {
        newEdit(form)->setText(QStringLiteral("Pictavian"));
        button(form, "NewBtn")->click();
    };
    const auto createThenCancel = [&](TMatchEthnicityForm &form) {
        create(form);
        EXPECT_EQ(form.result(), 0); // No leaves the form open
        button(form, "BitBtn1")->click();
    };
    const auto cancel = [](TMatchEthnicityForm &form) { button(form, "BitBtn1")->click(); };
    const auto closeBox = [](TMatchEthnicityForm &form) { form.reject(); };
    const Case cases[] = {
        {"match",
         match,
         {},
         11,
         QStringLiteral("Pictish"),
         {{imported, 11, QStringLiteral("Pictish"), QStringLiteral("Ethnicities")}},
         QString()},
        {"create",
         create,
         {mrYes},
         900,
         QStringLiteral("Pictavian"),
         {{imported, 900, QStringLiteral("Pictavian"), QStringLiteral("Ethnicities")}},
         QStringLiteral("Pictavian|HL7 race|C-7")},
        {"create answered No, then cancel", createThenCancel, {mrNo}, -1, {}, {}, {}},
        {"cancel", cancel, {}, -1, {}, {}, {}},
        {"closed by the window's box", closeBox, {}, -1, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM DataLookUp"));
        exec(QStringLiteral("DELETE FROM Ethnicities WHERE EthnicitiesID >= 900"));
        ASSERT_TRUE(fModule->loadEthnicitiesTable());
        fKeys.emplace([next = 900]() mutable { return next++; });
        ui().reset();
        QString output;
        EXPECT_EQ(showEthnicity(imported, c.act, c.questions, &output), c.result);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(lookUpRows(), c.stored);
        EXPECT_EQ(scalar(QStringLiteral("SELECT EthnicityDescription || '|' || Provenance || '|' "
                                        "|| ExternalCode FROM Ethnicities WHERE "
                                        "EthnicitiesID >= 900"))
                      .toString(),
                  c.made);
        EXPECT_EQ(count(QStringLiteral("Ethnicities")), c.made.isEmpty() ? 3 : 4);
        EXPECT_EQ(ui().pending(), 0u);
        for (const TMessageRequest &asked : ui().messages) {
            EXPECT_EQ(asked.title, QStringLiteral("Creating new ethnicity"));
            EXPECT_EQ(asked.instruction,
                      QStringLiteral("Really create a new ethnicity type - Pictavian?"));
            EXPECT_EQ(asked.content, QStringLiteral("Pictavian"));
            EXPECT_EQ(asked.icon, tiQuestion);
            EXPECT_EQ(asked.commonButtons, TCommonButtons(cbYes | cbNo));
        }
    }
}

// What the form shows: the imported name above the list and in the new name's box; "Match
// item in list" waits for a row, and "Create" for a name.
TEST_F(MatchForms, theButtonsWaitForARowAndForAName)
{
    TMatchEthnicityForm ethnicity(fModule.get());
    ethnicity.displayName = QStringLiteral("Pict");
    ethnicity.FormShow();
    EXPECT_EQ(ethnicity.windowTitle(), QStringLiteral("Match against Ethnicities Form"));
    EXPECT_EQ(ethnicity.findChild<QLabel *>(QStringLiteral("InputLbl"))->text(),
              QStringLiteral("Pict"));
    EXPECT_EQ(grid(ethnicity)->rowCount(), 3);

    TMatchManifestationForm diagnosis(fModule.get());
    diagnosis.displayName = QStringLiteral("Zeta");
    diagnosis.codeSystemName = QStringLiteral("SNOMED CT");
    diagnosis.FormShow();
    EXPECT_EQ(diagnosis.windowTitle(), QStringLiteral("Match against Manifestations"));
    EXPECT_EQ(diagnosis.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Zeta"));
    EXPECT_EQ(diagnosis.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
              QStringLiteral("(SNOMED CT)"));
    // By name: the three of this test after the fixture's own.
    const int rows = grid(diagnosis)->rowCount();
    ASSERT_GE(rows, 3);
    EXPECT_EQ(count(QStringLiteral("Manifestations")), rows);

    for (TImportMatchForm *form :
         std::initializer_list<TImportMatchForm *>{&ethnicity, &diagnosis}) {
        SCOPED_TRACE(form->windowTitle().toStdString());
        QPushButton *match = button(*form, "MatchListBtn");
        QPushButton *create = button(*form, "NewBtn");
        EXPECT_EQ(newEdit(*form)->text(), form->displayName);
        EXPECT_FALSE(match->isEnabled());
        EXPECT_TRUE(create->isEnabled());
        grid(*form)->selectRow(1);
        EXPECT_TRUE(match->isEnabled());
        const struct
        {
            const char *text;
            bool enabled;
        } names[] = {{"", false}, {"   ", false}, {"x", true}, {" New name ", true}};
        for (const auto &n : names) {
            newEdit(*form)->setText(QLatin1String(n.text));
            EXPECT_EQ(create->isEnabled(), n.enabled) << "\"" << n.text << "\"";
        }
        newEdit(*form)->setText(QStringLiteral("  "));
    }
    // Nothing is asked or stored for an empty name, even when the click comes another way.
    ethnicity.NewBtnClick();
    diagnosis.NewBtnClick();
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_TRUE(lookUpRows().empty());
}

// The imported code goes where its code system says; the new diagnosis has a dark colour from
// the form's seed, and the name is mapped to it.
TEST_F(MatchForms, aNewDiagnosisKeepsItsCodeWhereItsSystemSays)
{
    struct Case
    {
        const char *system;
        const char *code;
        const char *stored; // McKusick|ICD10|SNOMED|Other|OtherName, NULL as "-"
    };
    const Case cases[] = {
        {"omim", "114480", "114480|-|-|-|-"},
        {"SNOMED CT", "254837009", "-|-|254837009|-|-"},
        {"ICD-10", "C50.9", "-|C50.9|-|-|-"},
        {"snomed icd map", "S1", "-|-|S1|-|-"},
        {"Local", "L-7", "-|-|-|L-7|Local"},
        {"Local", "", "-|-|-|-|-"},
        {"", "", "-|-|-|-|-"},
    };
    TColor firstColour = -1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.code);
        exec(QStringLiteral("DELETE FROM DataLookUp"));
        exec(QStringLiteral("DELETE FROM Manifestations WHERE ManifestationID >= 900"));
        fKeys.emplace([next = 900]() mutable { return next++; });
        ui().reset();
        TMatchManifestationForm form(fModule.get());
        form.displayName = QStringLiteral("Breast carcinoma");
        form.code = QLatin1String(c.code);
        form.codeSystemName = QLatin1String(c.system);
        form.setColourSeed(42);
        ui().answerModal([&](QDialog &) {
            button(form, "NewBtn")->click();
            return form.result();
        });
        ui().answerMessage(mrYes);
        EXPECT_EQ(form.execute(), int(mrOk));
        EXPECT_EQ(form.outputValue, QStringLiteral("Breast carcinoma"));
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Creating new manifestation"));
        EXPECT_EQ(ui().messages[0].instruction,
                  QStringLiteral("Really create a new manifestation - Breast carcinoma?"));
        EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COALESCE(McKusick_Code, '-') || '|' || COALESCE(ICD10_Code, "
                             "'-') || '|' || COALESCE(SNOMED_Code, '-') || '|' || "
                             "COALESCE(Other_Code, '-') || '|' || COALESCE(Other_Code_Name, '-') "
                             "FROM Manifestations WHERE ManifestationID = 900 AND Name = "
                             "'Breast carcinoma'"))
                      .toString(),
                  QLatin1String(c.stored));
        const TColor colour =
            scalar(QStringLiteral("SELECT Colour FROM Manifestations WHERE ManifestationID = 900"))
                .toInt();
        for (const int component : {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF})
            EXPECT_LE(component, 14);
        EXPECT_EQ(colour >> 24, 0);
        // The same seed gives the same colour.
        if (firstColour < 0)
            firstColour = colour;
        EXPECT_EQ(colour, firstColour);
        EXPECT_EQ(lookUpRows(),
                  (std::vector<TLookUpRow>{{QStringLiteral("Breast carcinoma"),
                                            900,
                                            QStringLiteral("Breast carcinoma"),
                                            QStringLiteral("Manifestations")}}));
    }
}

TEST_F(MatchForms, matchingADiagnosisMapsTheNameToTheChosenRowAndCancelStoresNothing)
{
    struct Case
    {
        const char *button;
        int result;
        std::vector<TLookUpRow> stored;
    };
    const Case cases[] = {
        {"MatchListBtn",
         mrOk,
         {{QStringLiteral("Zeta"),
           701,
           QStringLiteral("Zeta syndrome"),
           QStringLiteral("Manifestations")}}},
        {"BitBtn1", mrCancel, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        exec(QStringLiteral("DELETE FROM DataLookUp"));
        ui().reset();
        const int before = count(QStringLiteral("Manifestations"));
        TMatchManifestationForm form(fModule.get());
        form.displayName = QStringLiteral("Zeta");
        ui().answerModal([&](QDialog &) {
            choose(form, 0, QStringLiteral("Zeta syndrome"));
            button(form, c.button)->click();
            return form.result();
        });
        EXPECT_EQ(form.execute(), c.result);
        EXPECT_EQ(lookUpRows(), c.stored);
        EXPECT_EQ(form.outputValue, c.stored.empty() ? QString() : c.stored[0].value);
        EXPECT_EQ(count(QStringLiteral("Manifestations")), before);
    }
}

// A name that is in the list already, in any case and with letters beyond ASCII, is mapped to
// that row: the tables do not refuse a second row of a name, so no second one is made.
TEST_F(MatchForms, creatingANameThatExistsInAnyCaseMapsItToThatRow)
{
    struct Case
    {
        const char *form;
        QString typed;
        TLookUpRow stored;
    };
    const Case cases[] = {
        {"ethnicity",
         QStringLiteral("ÅLANDER"),
         {QStringLiteral("Aland"), 12, QStringLiteral("Ålander"), QStringLiteral("Ethnicities")}},
        {"ethnicity",
         QStringLiteral(" cornish "),
         {QStringLiteral("Aland"), 13, QStringLiteral("Cornish"), QStringLiteral("Ethnicities")}},
        {"diagnosis",
         QStringLiteral("éCLAT DISEASE"),
         {QStringLiteral("Aland"),
          702,
          QStringLiteral("Éclat disease"),
          QStringLiteral("Manifestations")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        exec(QStringLiteral("DELETE FROM DataLookUp"));
        ui().reset();
        const int ethnicities = count(QStringLiteral("Ethnicities"));
        const int diagnoses = count(QStringLiteral("Manifestations"));
        std::unique_ptr<TImportMatchForm> form;
        if (QLatin1String(c.form) == QLatin1String("ethnicity"))
            form = std::make_unique<TMatchEthnicityForm>(fModule.get());
        else
            form = std::make_unique<TMatchManifestationForm>(fModule.get());
        // Set and run as the test host does, through the meta-object.
        ASSERT_TRUE(form->setProperty("displayName", QStringLiteral("Aland")));
        ui().answerModal([&](QDialog &) {
            newEdit(*form)->setText(c.typed);
            button(*form, "NewBtn")->click();
            return form->result();
        });
        ui().answerMessage(mrYes);
        int result = -99;
        ASSERT_TRUE(QMetaObject::invokeMethod(form.get(), "execute", Q_RETURN_ARG(int, result)));
        EXPECT_EQ(result, c.stored.table == QLatin1String("Ethnicities") ? c.stored.id : int(mrOk));
        EXPECT_EQ(form->outputValue, c.stored.value);
        EXPECT_EQ(lookUpRows(), std::vector<TLookUpRow>{c.stored});
        EXPECT_EQ(count(QStringLiteral("Ethnicities")), ethnicities);
        EXPECT_EQ(count(QStringLiteral("Manifestations")), diagnoses);
    }
}

// New names are cut to the length the disease key keeps, so that the key finds the row again.
TEST_F(MatchForms, newNamesAreCutToTheDiseaseKeysLength)
{
    const QString longName = QStringLiteral("Hereditary ") + QString(80, QLatin1Char('x'));
    const QString kept = longName.left(importmatch::kNewNameLength);
    ASSERT_EQ(kept.size(), 72);
    QRandomGenerator colours(1);
    const importmatch::TMatched diagnosis = importmatch::createDiagnosis(
        *fModule, QStringLiteral("Long"), longName, QString(), QString(), colours);
    const importmatch::TMatched ethnicity = importmatch::createEthnicity(
        *fModule, QStringLiteral("Long"), longName, QString(), QString());
    EXPECT_EQ(diagnosis.name, kept);
    EXPECT_EQ(ethnicity.name, kept);
    EXPECT_EQ(count(QStringLiteral("Manifestations"), QStringLiteral("Name = '%1'").arg(kept)), 1);
    EXPECT_EQ(count(QStringLiteral("Ethnicities"),
                    QStringLiteral("EthnicityDescription = '%1'").arg(kept)),
              1);
    EXPECT_EQ(lookUpRows(),
              (std::vector<TLookUpRow>{
                  {QStringLiteral("Long"), diagnosis.id, kept, QStringLiteral("Manifestations")},
                  {QStringLiteral("Long"), ethnicity.id, kept, QStringLiteral("Ethnicities")}}));
    // The same long name again finds the row made: nothing new.
    const importmatch::TMatched again = importmatch::createDiagnosis(
        *fModule, QStringLiteral("Long again"), longName, QString(), QString(), colours);
    EXPECT_EQ(again.id, diagnosis.id);
    EXPECT_EQ(count(QStringLiteral("Manifestations"), QStringLiteral("Name = '%1'").arg(kept)), 1);
}

// A database error ends the form with its cancel result; the caller throws it once the form is
// closed, never from inside it.
TEST_F(MatchForms, aDatabaseErrorClosesTheFormAndIsThrownAfterIt)
{
    exec(QStringLiteral("DROP TABLE DataLookUp"));
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<TImportMatchForm>()> make;
        int cancelled;
        int questions;
        const char *button;
    };
    const Case cases[] = {
        {"ethnicity, match",
         [&] { return std::make_unique<TMatchEthnicityForm>(fModule.get()); },
         -1,
         0,
         "MatchListBtn"},
        {"ethnicity, create",
         [&] { return std::make_unique<TMatchEthnicityForm>(fModule.get()); },
         -1,
         1,
         "NewBtn"},
        {"diagnosis, match",
         [&] { return std::make_unique<TMatchManifestationForm>(fModule.get()); },
         mrCancel,
         0,
         "MatchListBtn"},
        {"diagnosis, create",
         [&] { return std::make_unique<TMatchManifestationForm>(fModule.get()); },
         mrCancel,
         1,
         "NewBtn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        std::unique_ptr<TImportMatchForm> form = c.make();
        form->setProperty("displayName", QStringLiteral("Brand new"));
        bool thrownInside = false;
        ui().answerModal([&](QDialog &) {
            grid(*form)->selectRow(0);
            try {
                button(*form, c.button)->click();
            } catch (...) {
                thrownInside = true;
            }
            return form->result();
        });
        if (c.questions)
            ui().answerMessage(mrYes);
        int result = 0;
        ASSERT_TRUE(QMetaObject::invokeMethod(form.get(), "execute", Q_RETURN_ARG(int, result)));
        EXPECT_FALSE(thrownInside);
        EXPECT_EQ(result, c.cancelled);
        EXPECT_FALSE(form->errorString().isEmpty());
        EXPECT_TRUE(form->property("errorString").toString().contains(QLatin1String("DataLookUp")))
            << form->errorString().toStdString();
        EXPECT_THROW(form->rethrowError(), TDatabaseError);
    }
}

TEST_F(MatchForms, aFormClosedWithoutErrorRethrowsNothing)
{
    TMatchEthnicityForm form(fModule.get());
    ui().answerModal(mrCancel);
    form.execute();
    EXPECT_NO_THROW(form.rethrowError());
    EXPECT_TRUE(form.errorString().isEmpty());
}

// The look-up of an import: the rows of one table name, found by their text in any case,
// letters beyond ASCII included; the first row of a text wins, and an appended row is found at
// once and stored.
TEST_F(MatchForms, theLookUpFindsTextsInAnyCaseWithinItsTableName)
{
    exec(QStringLiteral("INSERT INTO DataLookUp VALUES ('Écossais', 5, 'Scots', 'Ethnicities'), "
                        "('ÉCOSSAIS', 6, 'Other', 'Ethnicities'), "
                        "('Straße', 7, 'Street', 'Ethnicities'), "
                        "('Pict', 701, 'Zeta syndrome', 'Manifestations')"));
    // A text stored whole by an older program, longer than the column keeps.
    const QString wholeText = QStringLiteral("Whole ") + QString(294, QLatin1Char('w'));
    exec(QStringLiteral("INSERT INTO DataLookUp VALUES ('%1', 8, 'Whole', 'Ethnicities')")
             .arg(wholeText));
    TDataLookUp ethnicities(fModule->PedigreeDBConnection, importmatch::kEthnicities);
    ethnicities.read();
    EXPECT_EQ(ethnicities.rows().size(), 4u);
    struct Case
    {
        QString text;
        int id; // -1: not found
    };
    const Case cases[] = {
        {QStringLiteral("écossais"), 5},
        {QStringLiteral("ÉCOSSAIS"), 5},
        {QStringLiteral("eCOSSAIS"), -1}, // an accent is no case
        {QStringLiteral("STRASSE"), -1},  // folded letter by letter, as the engines compare
        {QStringLiteral("straße"), 7},
        {QStringLiteral("Pict"), -1}, // another table name
        {QStringLiteral("Écossais "), -1},
        {QString(), -1},
        {wholeText, 8},
        {wholeText.toUpper(), 8},
        {wholeText.left(255), 8}, // as a mapping made now stores it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TDataLookUp::TRow *row = ethnicities.find(c.text);
        EXPECT_EQ(row ? row->ValueID : -1, c.id);
    }
    ethnicities.append(QStringLiteral("Ålander"), 12, QStringLiteral("Ålander"));
    ASSERT_TRUE(ethnicities.find(QStringLiteral("ålANDER")));
    EXPECT_EQ(ethnicities.find(QStringLiteral("ålANDER"))->TableValue, QStringLiteral("Ålander"));

    TDataLookUp again(fModule->PedigreeDBConnection, importmatch::kEthnicities);
    again.read();
    ASSERT_TRUE(again.find(QStringLiteral("ÅLANDER")));
    EXPECT_EQ(again.find(QStringLiteral("ÅLANDER"))->ValueID, 12);
    TDataLookUp diagnoses(fModule->PedigreeDBConnection, importmatch::kManifestations);
    diagnoses.read();
    ASSERT_EQ(diagnoses.rows().size(), 1u);
    EXPECT_EQ(diagnoses.find(QStringLiteral("PICT"))->TableValue, QStringLiteral("Zeta syndrome"));
}

// Names, codes and code systems longer than their columns are stored cut, alike on every engine,
// with one message; the next reading of the file finds every mapping.
TEST_F(MatchForms, matchTextsOverTheirColumnsAreCutAndFoundAgain)
{
    matchtexts::expectMatchTextsCutAndFoundAgain(*fModule, *fSource);
}

// A match whose mapping cannot be stored keeps neither its new row nor the mapping.
TEST_F(MatchForms, aMatchThatFailsMidwayLeavesEveryTable)
{
    matchtexts::expectFailedMatchesLeaveEveryTable(*fModule);
}
