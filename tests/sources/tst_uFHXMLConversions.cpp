/*
 * Checks how values read from a family-history XML document become the fields of a symbol, and how
 * dates are written out. The plain tests call static methods and need no database. The fixture
 * tests fill a new pedigree database with known ethnicities, diagnoses and mappings, build the
 * reader on it and open its look-up before the first extraction. A name without a mapping goes to
 * a match form, whose answer is scripted beforehand. An accepted answer is stored in DataLookUp,
 * so the cases of the look-up tests depend on those before them.
 */
#include "TImportMatchAnswers.h"
#include "TSQLiteSource.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uSymbols.h"
#include "sources/forms/uImportMatchForm.h"
#include "sources/uFHXMLConversions.h"

#include <optional>

using matchanswers::cancelForm;
using matchanswers::matchRow;

// Codes must match in case and blanks: "M" is male, but "f" and " M" are sexUnknown. An unmatched
// or empty code is no error; it also gives sexUnknown.
TEST(FHInput, sexCodesAreComparedExactly)
{
    const std::pair<const char *, eSexes> cases[] = {
        {"F", female},
        {"248152002", female},
        {"M", male},
        {"248153007", male},
        {"f", sexUnknown},
        {"Male", sexUnknown},
        {" M", sexUnknown},
        {"UN", sexUnknown},
        {"", sexUnknown},
    };
    for (const auto &[code, sex] : cases)
        EXPECT_EQ(TFHInput::assignSex(QLatin1String(code)), sex) << code;
}

// Without a blank the whole text is the surname, and a trailing blank leaves the surname empty.
// The surname is cut to 50 characters: "Ann " followed by fifty x's and "yz" keeps the x's and
// loses the "yz".
TEST(FHInput, namesSplitAtTheLastBlank)
{
    struct Case
    {
        QString formatted;
        QString first;
        QString last;
    };
    const QString fifty = QString(50, QLatin1Char('x'));
    const Case cases[] = {
        {QStringLiteral("Mary Ann Smith"), QStringLiteral("Mary Ann"), QStringLiteral("Smith")},
        {QStringLiteral("Smith"), QString(), QStringLiteral("Smith")},
        {QString(), QString(), QString()},
        {QStringLiteral("Ann ") + fifty + QStringLiteral("yz"), QStringLiteral("Ann"), fifty},
        {fifty + QStringLiteral("yz"), QString(), fifty},
        {QStringLiteral("Ann Smith "), QStringLiteral("Ann Smith"), QString()},
    };
    for (const Case &c : cases) {
        TSymbol ind;
        // A name is set beforehand so that the rows expecting an empty first name prove that
        // ExtractNames overwrites it. On a fresh symbol, a method that left the field alone could
        // pass unnoticed.
        ind.setFirstName(QStringLiteral("former"));
        TFHInput::ExtractNames(c.formatted, ind);
        EXPECT_EQ(ind.FirstName(), c.first) << c.formatted.toStdString();
        EXPECT_EQ(ind.LastName(), c.last) << c.formatted.toStdString();
    }
}

// The year takes four places and the other parts two each, padded with blanks and not zeroes, so
// the text has twelve characters. In " 987 110 0 0" the "110" is month " 1" followed by day "10".
TEST(FHOutput, datesAreWrittenInPaddedFields)
{
    const std::pair<QDateTime, const char *> cases[] = {
        {QDateTime(QDate(2013, 5, 3), QTime(9, 7)), "2013 5 3 9 7"},
        {QDateTime(QDate(2013, 12, 25), QTime(14, 30)), "201312251430"},
        {QDateTime(QDate(987, 1, 10), QTime(0, 0)), " 987 110 0 0"},
    };
    for (const auto &[date, text] : cases)
        EXPECT_EQ(TFHOutput::formatDate(date), QLatin1String(text));
}

// An upper age of 0 means that there is no upper bound, so (60, 0) is "60+" and not a range down
// to zero.
TEST(FHInput, estimatedAgesAreRangesOrOpenEnded)
{
    EXPECT_EQ(TFHInput::extractEstimatedAge(60, 69), textToAgeCode(QStringLiteral("60-69")));
    EXPECT_EQ(TFHInput::extractEstimatedAge(60, 0), textToAgeCode(QStringLiteral("60+")));
    // The equalities above would also hold if textToAgeCode gave one and the same code for both
    // texts. These two checks rule that out.
    EXPECT_NE(TFHInput::extractEstimatedAge(60, 69), TFHInput::extractEstimatedAge(60, 0));
    EXPECT_NE(TFHInput::extractEstimatedAge(60, 0), kNoAge);
}

/**
 * The pedigree database of a new installation with two ethnicities, a diagnosis and mappings
 * of its own, and the library's match forms in place.
 */
class FHInputLookUps : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // A fatal failure in the base set-up returns from that method alone, so it has to be asked
        // for here before the database is used.
        if (HasFatalFailure())
            return;
        ui().reset();
        exec(QStringLiteral("DELETE FROM Ethnicities"));
        exec(QStringLiteral(
            "INSERT INTO Ethnicities VALUES (11, 'Pictish', '', ''), (12, 'Manx', '', '')"));
        // Loaded after the insert, so that the module's list holds the ids 11 and 12 that the
        // cases expect.
        ASSERT_TRUE(fModule->loadEthnicitiesTable());
        exec(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name, Colour) VALUES "
                            "(701, 'Zeta syndrome', 255), (702, 'Quill pox', 0)"));
        exec(QStringLiteral("DELETE FROM DataLookUp"));
        // Each row holds the document's name, the id it stands for, the program's own name and the
        // reference list it belongs to. The accented "Île" matters: SQLite's built-in case folding
        // covers ASCII letters only, and a case below looks it up in capitals.
        exec(QStringLiteral("INSERT INTO DataLookUp VALUES ('Île de Man', 12, 'Manx', "
                            "'Ethnicities'), ('Z syndrome', 701, 'Zeta syndrome', "
                            "'Manifestations')"));
        // Built last, when the tables have their rows; openLookUp comes before any Extract call.
        fInput.emplace(*fModule);
        fInput->openLookUp();
    }
    void TearDown() override
    {
        // The reader was built on the module, so it goes before the base class takes its parts
        // down.
        fInput.reset();
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }
    // Counts the mappings of both reference lists together, which is why the test compares it
    // before and after a call.
    int lookUps() { return scalar(QStringLiteral("SELECT COUNT(*) FROM DataLookUp")).toInt(); }
    /** The names of the individual's diagnoses with their first ages, as "name@age". */
    static QStringList diagnoses(const TSymbol &ind)
    {
        QStringList names;
        for (int i = 0; i < ind.numManifestations(); ++i) {
            const TIndManifestation *d = ind.getManifestation(i);
            // Diagnoses are indexed from 0, but the ages within one diagnosis are asked for from
            // 1.
            names << Manifestations().getManifestation(d->ID())->description() + QLatin1Char('@')
                         + QString::number(d->ManifestationStatus().getAgeDiagnosed(1));
        }
        return names;
    }

    TWindowImportMatchForms fForms;
    // Declared after fForms, so it is destroyed first and does not outlive the forms it puts in
    // place.
    TScopedInstance<IImportMatchForms> fFormsInPlace{fForms};
    std::optional<TFHInput> fInput;
};

// A mapped name (in any case) is taken without a form, an empty one without a look-up; a new
// one is put to the form once, and its answer is the mapping from then on.
TEST_F(FHInputLookUps, ethnicitiesAreMappedOrMatchedOnce)
{
    struct Case
    {
        const char *displayName;
        std::optional<TScriptedPresenter::ModalAnswer> form; // none: no form expected
        int ethnicity;
        int newMappings;
    };
    // The order counts. Cancelling "Z syndrome" stores nothing, while the answer for "Pictland"
    // adds the mapping that lets "pictland" pass without a form in the last case.
    const Case cases[] = {
        {"", std::nullopt, -1, 0},
        {"ÎLE DE MAN", std::nullopt, 12, 0},
        // The table's rows of the other reference list do not answer for ethnicities.
        {"Z syndrome", cancelForm(), -1, 0},
        {"Pictland", matchRow(1, QStringLiteral("Pictish")), 11, 1},
        {"pictland", std::nullopt, 11, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.displayName);
        ui().reset();
        if (c.form)
            ui().answerModal(*c.form);
        const int before = lookUps();
        TSymbol ind;
        // 99 is neither of the two ethnicities, so a result of -1 shows that the field was set and
        // not just left alone.
        ind.setEthnicity(99);
        fInput->ExtractEthnicity(QStringLiteral("2106-3"),
                                 QStringLiteral("HL7 race"),
                                 QString::fromUtf8(c.displayName),
                                 ind);
        EXPECT_EQ(ind.Ethnicity(), c.ethnicity);
        EXPECT_EQ(ui().modals.size(), c.form ? 1u : 0u);
        // A scripted answer left over would mean that the expected form was not shown.
        EXPECT_EQ(ui().pending(), 0u);
        EXPECT_EQ(lookUps(), before + c.newMappings);
    }
}

// A diagnosis is added under the name its mapping or its form gives, with the age text's code;
// nothing for an empty name or a cancelled form.
TEST_F(FHInputLookUps, diagnosesAreMappedOrMatchedAndAdded)
{
    struct Case
    {
        const char *displayName;
        const char *age;
        std::optional<TScriptedPresenter::ModalAnswer> form;
        QStringList added;
    };
    // The expected codes come from textToAgeCode itself, so this test fixes which text is
    // converted and not the number it gives. An empty age text has its code too.
    const QString at45 = QStringLiteral("@") + QString::number(textToAgeCode(QStringLiteral("45")));
    const QString noAge = QStringLiteral("@") + QString::number(textToAgeCode(QString()));
    // "Pox of quills" comes twice because the cancelled form leaves no mapping and the name is
    // asked for again. The answer is then stored, and the last case finds it in capitals.
    const Case cases[] = {
        {"", "45", std::nullopt, {}},
        {"z SYNDROME", "45", std::nullopt, {QStringLiteral("Zeta syndrome") + at45}},
        {"Pox of quills", "", cancelForm(), {}},
        {"Pox of quills", "", matchRow(0, QStringLiteral("Quill pox")), {QStringLiteral("Quill pox") + noAge}},
        {"POX OF QUILLS", "45", std::nullopt, {QStringLiteral("Quill pox") + at45}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.displayName);
        ui().reset();
        if (c.form)
            ui().answerModal(*c.form);
        TSymbol ind;
        fInput->ExtractDiagnosis(QStringLiteral("C-1"),
                                 QStringLiteral("SNOMED CT"),
                                 QLatin1String(c.displayName),
                                 QLatin1String(c.age),
                                 ind);
        EXPECT_EQ(diagnoses(ind), c.added);
        EXPECT_EQ(ui().modals.size(), c.form ? 1u : 0u);
        EXPECT_EQ(ui().pending(), 0u);
    }
}

// The kind of document is read from its method code's display name, case and blanks included.
TEST_F(FHInputLookUps, theDocumentKindComesFromTheDisplayName)
{
    // The kind before any setDOMType call.
    EXPECT_EQ(fInput->DOMType(), domOther);
    const std::pair<const char *, eDOMType> cases[] = {
        {"US Surgeon General family history", domSurgeonGeneral},
        {"Surgeon General", domSurgeonGeneral},
        {"299", dom299},
        {"surgeon general", domOther},
        {"299 ", domOther},
        {" 299", domOther},
        {"", domOther},
    };
    for (const auto &[displayName, kind] : cases) {
        // Starts each case from a kind other than domOther, so that an unknown name must reset the
        // kind and cannot pass by leaving it unchanged.
        fInput->setDOMType(QStringLiteral("Surgeon General"));
        fInput->setDOMType(QLatin1String(displayName));
        EXPECT_EQ(fInput->DOMType(), kind) << displayName;
    }
}

// Surgeon General documents give dates in the order the reader names; the others give compact
// digits. The text comes out in the program's own order, and the program's date format is the
// same afterwards.
TEST_F(FHInputLookUps, datesAreReadByTheDocumentKind)
{
    struct Case
    {
        const char *displayName;
        const char *text;
        eDateTypes order;
        const char *date;
    };
    // With dtUSA "04/12/1965" is 12 April, with dtUK it is 4 December. The order has no such
    // effect on compact digits: "19650412" is 12 April under dtUSA as well. Six digits give month
    // and year, four the year alone, and the time digits after the eighth are dropped. A text that
    // is no date gives an empty string.
    const Case cases[] = {
        {"Surgeon General", "04/12/1965", dtUSA, "12/04/1965"},
        {"Surgeon General", "04/12/1965", dtUK, "04/12/1965"},
        {"Surgeon General", "1965/12/04", dtEuropean, "04/12/1965"},
        {"Surgeon General", "19651204", dtStandard, "04/12/1965"},
        {"Surgeon General", "31/31/1965", dtUK, ""},
        {"Surgeon General", "", dtUK, ""},
        {"", "19650412", dtUSA, "12/04/1965"},
        {"", "196504", dtUSA, "04/1965"},
        {"", "1965", dtUSA, "1965"},
        {"", "19650412083000", dtUSA, "12/04/1965"},
        {"", "abcdefgh", dtUK, ""},
        {"", "", dtUK, ""},
        {"299", "19650412", dtEuropean, "12/04/1965"},
    };
    // The expected texts are in this format, so the test does not depend on the machine's own
    // settings.
    const TDateFormatGuard kept(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.displayName) + " " + c.text);
        fInput->setDOMType(QLatin1String(c.displayName));
        EXPECT_EQ(fInput->ExtractDate(QLatin1String(c.text), c.order), QLatin1String(c.date));
        // Checked after every case, the unreadable dates included: an order left behind by one
        // document would change how later dates are read and shown.
        EXPECT_EQ(shortDateFormat(), QStringLiteral("DD/MM/YYYY"));
        EXPECT_EQ(processDateType(), dtUK);
    }
}
