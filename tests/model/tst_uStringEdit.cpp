/*
 * Checks editing a drawn text in place, from the double-clicked item to the stored fields.
 * beginStringEdit takes text, position and kind from a drawing item, the test changes the value,
 * and editCompleted reads it back into the individual and passes the changed fields to a recording
 * writer. The tests then look at the individual, the recorded writes and the messages shown. Later
 * tests drive the same path through TStringEditController with a fake edit box, or open the full
 * form instead. The fixture sets up shared state such as the logged-on user and the manifestation
 * list before each test and resets it afterwards.
 */
#include "TRecordingCanvas.h"
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"
#include "model/uDrawingStrings.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uPedigree.h"
#include "model/uStringEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// Returns an owning pointer because the setters for birth and death take the date over.
std::unique_ptr<TRezuzDate> date(const QString &text)
{
    auto d = std::make_unique<TRezuzDate>();
    d->setAsString(text);
    return d;
}

/** The text a date reads back as once stored. */
QString dateText(const char *text)
{
    // Expected dates take the same way through TRezuzDate as the typed ones. The cases therefore
    // need not know how a date is spelt when read back, which matters for a bare year such as
    // 1951.
    return date(q(text))->AsString();
}

// Fills the shared user details afresh with one permission, editor or reader. A test that logs on
// as a reader has to log on as an editor again before it goes on editing.
void logOn(bool mayWrite)
{
    TUserRow row;
    row.userID = QStringLiteral("tester");
    row.permissions.include(mayWrite ? TUserDetails::kEditor : TUserDetails::kReader);
    UserDetails().fillFromLogOn(row);
}

// Gives each test a family with one fully filled individual at index 1. The tables quote these
// values both as the text shown and as the old value that must survive a refused edit, so changing
// one here means changing the rows that use it.
class StringEdit : public ::testing::Test
{
protected:
    StringEdit()
        : fDateFormat(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'))
        , fClock(QDate(2020, 6, 15))
    {
        // Comes before the additions below, which the individual's own manifestation then refers
        // to by its place in the list.
        resetManifestationState();
        // Off by default, so an empty previous name in the brackets is not stored. The row
        // emptyPreviousNameStoredWhenShown switches it on.
        fSettings.setShowPreviousName(false);
        logOn(true);
        Manifestations().addManifestation(q("Breast cancer"), -1, 0, 11, QString());
        // Known to the program but not given to the individual, which is what the test for a
        // missing diagnosis needs.
        Manifestations().addManifestation(q("Colon polyps"), -1, 0, 12, QString());

        // Only takes up index 0, so that code which ignores the index of the edited individual
        // does not pass by luck.
        fPedigree.addSymbol();
        fSym = fPedigree.addSymbol();
        fSym->setFirstName(q("John"));
        fSym->setKnownAs(q("Jack"));
        fSym->setLastName(q("Smith"));
        fSym->setPreviousName(q("Old"));
        fSym->setMaidenName(q("Jones"));
        fSym->setDOB(date(q("01/02/1950")));
        fSym->setDOD(date(q("03/04/2001")));
        fSym->setAgeStr(q("49"));
        // The last two lines differ only in case, to show which of them a search that ignores case
        // changes.
        fSym->setComment({q("First line"), q("Second line"), q("second LINE")});
        fSym->setAdditionalInfo({q("Adopted out")});
        fSym->setAddressLineOne(q("1 High St"));
        fSym->setAddressLineTwo(q("Flat 2"));
        fSym->setCity(q("Leeds"));
        fSym->setCounty(q("West Yorks"));
        fSym->setCountry(q("UK"));
        fSym->setZip(q("LS1"));
        fSym->setHealthNumFormat(hnfNone);
        fSym->setHealthNum(q("4711"));
        int index = 0;
        bool changed = false;
        // The leading 0 is Breast cancer, the first manifestation added above; 41 and 52 are its
        // first and second age at diagnosis.
        fSym->addManifestation(0, 41, 52, 2, 1, index, changed, -1);
    }
    ~StringEdit() override
    {
        // Replaces the user with an empty row, so that the editor's permission does not reach
        // tests that run later in the same process.
        UserDetails().fillFromLogOn(TUserRow{});
        resetManifestationState();
    }

    /** A text item of the individual at index 1, as the drawing made it. */
    std::unique_ptr<TDrawingString> item(const QString &text, eItemIDs kind)
    {
        // The 1 is the index of fSym, the same index the tests hand to beginStringEdit.
        auto made = std::make_unique<TDrawingString>(text, 1, kind, nullptr, 0, fCanvas);
        // The left and top values, 40 and 70, come back as the position of the edit and in the
        // "show 40,70" event of the fake box.
        made->setObjectRect({40, 70, 90, 85});
        return made;
    }

    /** Starts an edit of the drawn `shown` and ends it with `typed`. */
    void edit(eItemIDs kind, const QString &shown, const QString &typed)
    {
        // The item is a temporary that is gone after this statement, so the edit must have copied
        // what it needs from it. A failed ASSERT leaves only this helper; the calling test runs
        // on.
        ASSERT_NE(fPedigree.beginStringEdit(1, *item(shown, kind)), nullptr);
        // Stands in for the edit box, whose text the controller would otherwise put here.
        fPedigree.StringEditDetail()->value = typed;
        fPedigree.editCompleted(true);
    }

    TDateFormatGuard fDateFormat;
    TFixedClock fClock;
    TFreshInstance<TNoModelForms, IModelForms> fNoForms;
    TViewAttributes fSettings{nullptr};
    // Declared after fSettings because it refers to it; members are destroyed in reverse order, so
    // it also goes first.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingCanvas fCanvas;
    TRecordingWriter fWriter;
    // Declared after the settings, the canvas and the writer, so that it is destroyed while they
    // still exist.
    TPedigree fPedigree;
    TSymbol *fSym = nullptr;
};

// One edit of one text and all that should come of it: fields changed, fields written and messages
// shown. Fields not named in written must stay as the fixture set them.
struct TEditCase
{
    const char *name;
    eItemIDs kind;
    const char *shown; // the text as drawn
    const char *typed;
    // Runs after the edit has ended, on the individual as it then stands.
    std::function<void(const TSymbol &)> expect;
    setSymInfo written;                 // the fields of the one individual write; none when empty
    std::vector<const char *> messages; // instructions of the messages shown, in order
    // Changes the view settings before the edit begins. It is last and has a default, so rows that
    // need no change leave it out.
    std::function<void(TViewAttributes &)> settings = {};
};

// The rows call the family directly and not the window's controller. Kinds that get no box in the
// window can therefore be listed: iiHealthNum and iiCurrentAge are stored when typed, while
// iiTests changes nothing. Refused input differs as well: a blank birth is passed over silently,
// whereas an age of 300 brings up a message.
const TEditCase kEditCases[] = {
    {"firstNameWithKnownAs",
     iiFirstName,
     "John (Jack)",
     " Jon ( Johnny ) ",
     [](const TSymbol &s) {
         // Spaces around each name, outside and inside the brackets, are removed: " Jon ( Johnny )
         // " gives "Jon" and "Johnny".
         EXPECT_EQ(s.FirstName(), q("Jon"));
         EXPECT_EQ(s.knownAs(), q("Johnny"));
     },
     {siFirstName, siKnownAs},
     {}},
    {"firstNameAlone",
     iiFirstName,
     "John (Jack)",
     " Jonathan ",
     [](const TSymbol &s) {
         // Without brackets the known-as name is left alone rather than cleared, and its field is
         // not written either.
         EXPECT_EQ(s.FirstName(), q("Jonathan"));
         EXPECT_EQ(s.knownAs(), q("Jack"));
     },
     {siFirstName},
     {}},
    {"knownAsWithoutClosingBracket",
     iiFirstName,
     "John (Jack)",
     "John (Johnny",
     [](const TSymbol &s) { EXPECT_EQ(s.knownAs(), q("Johnny")); },
     {siFirstName, siKnownAs},
     {}},
    {"lastNamePreviousAndMaiden",
     iiLastName,
     "Smith (Old;Jones)",
     "Brown ( Green ; Black )",
     [](const TSymbol &s) {
         // The text before the bracket is the surname; inside it, the semicolon parts the previous
         // name from the maiden name.
         EXPECT_EQ(s.LastName(), q("Brown"));
         EXPECT_EQ(s.PreviousName(), q("Green"));
         EXPECT_EQ(s.maidenName(), q("Black"));
     },
     {siSurname, siPreviousName, siMaidenName},
     {}},
    {"emptyPreviousNameKeptWhenNotShown",
     iiLastName,
     "Smith (;Jones)",
     "Smith (;Black)",
     [](const TSymbol &s) {
         // With the previous name hidden, the drawn text has an empty place before the semicolon.
         // Storing that would wipe out a name the user was never shown.
         EXPECT_EQ(s.PreviousName(), q("Old"));
         EXPECT_EQ(s.maidenName(), q("Black"));
     },
     {siSurname, siMaidenName},
     {}},
    {"emptyPreviousNameStoredWhenShown",
     iiLastName,
     "Smith (Old;Jones)",
     "Smith (;Jones)",
     [](const TSymbol &s) { EXPECT_EQ(s.PreviousName(), QString()); },
     {siSurname, siPreviousName, siMaidenName},
     {},
     [](TViewAttributes &v) { v.setShowPreviousName(true); }},
    {"bracketWithoutSemicolonIsThePreviousName",
     iiLastName,
     "Smith (Old)",
     "Smith (Green)",
     [](const TSymbol &s) {
         // With no semicolon the whole bracket is the previous name, so the maiden name stays
         // "Jones" and is not written.
         EXPECT_EQ(s.PreviousName(), q("Green"));
         EXPECT_EQ(s.maidenName(), q("Jones"));
     },
     {siSurname, siPreviousName},
     {}},
    {"lastNameAlone",
     iiLastName,
     "Smith ",
     " Brown ",
     [](const TSymbol &s) {
         // No bracket was typed, so only the surname changes and is written.
         EXPECT_EQ(s.LastName(), q("Brown"));
         EXPECT_EQ(s.PreviousName(), q("Old"));
     },
     {siSurname},
     {}},
    {"commentFirstLineOfAnyCase",
     iiComment,
     "SECOND line",
     "Changed",
     [](const TSymbol &s) {
         // The line to replace is looked up by the text as drawn, without regard to case, and only
         // the first match changes. "SECOND line" finds "Second line" and leaves "second LINE" as
         // it is.
         EXPECT_EQ(s.comment(), QStringList({q("First line"), q("Changed"), q("second LINE")}));
     },
     {siComment},
     {}},
    {"commentLineGoneIsLeftAlone",
     iiComment,
     "Third line",
     "Changed",
     [](const TSymbol &s) { EXPECT_EQ(s.comment().size(), 3); },
     {},
     {}},
    {"additionalInformation",
     iiAddInfo,
     "Adopted out",
     "Adopted in",
     [](const TSymbol &s) { EXPECT_EQ(s.AdditionalInfo(), QStringList({q("Adopted in")})); },
     {siAddInfo},
     {}},
    {"birthAlone",
     iiDOB,
     "01/02/1950",
     "03/04/1951",
     [](const TSymbol &s) {
         // Without brackets the text is the birth alone and the stored death is untouched.
         EXPECT_EQ(s.DOB().AsString(), dateText("03/04/1951"));
         EXPECT_EQ(s.DOD().AsString(), dateText("03/04/2001"));
     },
     {siDOB},
     {}},
    {"birthAndDeath",
     iiDOB,
     "01/02/1950 (03/04/2001)",
     "03/04/1951 (05/06/2002)",
     [](const TSymbol &s) {
         EXPECT_EQ(s.DOB().AsString(), dateText("03/04/1951"));
         EXPECT_EQ(s.DOD().AsString(), dateText("05/06/2002"));
     },
     {siDOB, siDOD},
     {}},
    {"yearWithEmptyBracketsReportsTheDeath",
     iiDOB,
     "01/02/1950 (03/04/2001)",
     "1951 ()",
     [](const TSymbol &s) {
         // A year alone is accepted as a birth. The empty brackets count as a death that is not
         // valid, so it is reported and the old one kept, while the birth is still stored and
         // written.
         EXPECT_EQ(s.DOB().AsString(), dateText("1951"));
         EXPECT_EQ(s.DOD().AsString(), dateText("03/04/2001"));
     },
     {siDOB},
     {"Editing Date of death"}},
    {"badBirthKeepsItAndStoresTheDeath",
     iiDOB,
     "01/02/1950 (03/04/2001)",
     "32/13/1951 (05/06/2002)",
     [](const TSymbol &s) {
         // The two dates are judged separately: the 13th month rejects the birth with a message,
         // and the death in the brackets is stored all the same.
         EXPECT_EQ(s.DOB().AsString(), dateText("01/02/1950"));
         EXPECT_EQ(s.DOD().AsString(), dateText("05/06/2002"));
     },
     {siDOD},
     {"Editing Date of birth"}},
    {"emptyBirthIsNotChecked",
     iiDOB,
     "01/02/1950",
     "  ",
     [](const TSymbol &s) { EXPECT_EQ(s.DOB().AsString(), dateText("01/02/1950")); },
     {},
     {}},
    {"age",
     iiAge,
     "Age: 49",
     "c52",
     [](const TSymbol &s) { EXPECT_EQ(s.ageStr(), q("c52")); },
     {siAge},
     {}},
    {"badAgeKeepsTheOld",
     iiAge,
     "Age: 49",
     "300",
     [](const TSymbol &s) { EXPECT_EQ(s.ageStr(), q("49")); },
     {},
     {"This format of the age is incorrect. Please reenter it."}},
    {"currentAge",
     iiCurrentAge,
     "Age 70",
     "71",
     [](const TSymbol &s) { EXPECT_EQ(s.ageStr(), q("71")); },
     {siAge},
     {}},
    {"addressLineOne",
     iiAddress1,
     "1 High St",
     "2 Low St",
     [](const TSymbol &s) { EXPECT_EQ(s.AddressLineOne(), q("2 Low St")); },
     {siAddress1},
     {}},
    {"addressLineTwo",
     iiAddress2,
     "Flat 2",
     "Flat 3",
     [](const TSymbol &s) { EXPECT_EQ(s.AddressLineTwo(), q("Flat 3")); },
     {siAddress2},
     {}},
    {"city",
     iiCity,
     "Leeds",
     "York",
     [](const TSymbol &s) { EXPECT_EQ(s.City(), q("York")); },
     {siCity},
     {}},
    {"county",
     iiCounty,
     "West Yorks",
     "North Yorks",
     [](const TSymbol &s) { EXPECT_EQ(s.County(), q("North Yorks")); },
     {siCounty},
     {}},
    {"country",
     iiCountry,
     "UK",
     "Eire",
     [](const TSymbol &s) { EXPECT_EQ(s.Country(), q("Eire")); },
     {siCountry},
     {}},
    {"zip",
     iiZip,
     "LS1",
     "YO1",
     [](const TSymbol &s) { EXPECT_EQ(s.Zip(), q("YO1")); },
     {siZip},
     {}},
    {"healthNumber",
     iiHealthNum,
     "4711",
     "987654",
     [](const TSymbol &s) { EXPECT_EQ(s.healthNum(), q("987654")); },
     {siNHSNum},
     {}},
    {"maidenName",
     iiMaidenname,
     "Jones",
     "Black",
     [](const TSymbol &s) { EXPECT_EQ(s.maidenName(), q("Black")); },
     {siMaidenName},
     {}},
    {"knownAs",
     iiKnownas,
     "Jack",
     "Johnny",
     [](const TSymbol &s) { EXPECT_EQ(s.knownAs(), q("Johnny")); },
     {siKnownAs},
     {}},
    {"death",
     iiDod,
     "03/04/2001",
     "05/06/2002",
     [](const TSymbol &s) { EXPECT_EQ(s.DOD().AsString(), dateText("05/06/2002")); },
     {siDOD},
     {}},
    {"badDeathKeepsTheOld",
     iiDod,
     "03/04/2001",
     "tomorrow",
     [](const TSymbol &s) { EXPECT_EQ(s.DOD().AsString(), dateText("03/04/2001")); },
     {},
     {"Editing Date of death"}},
    {"kindNotReadBack",
     iiTests,
     "BRCA1: +ve",
     "BRCA1: -ve",
     [](const TSymbol &s) { EXPECT_TRUE(s.testResults().empty()); },
     {},
     {}},
};

// Adds only the parameter interface, because StringEdit is already a gtest Test; TestWithParam
// would bring in that base a second time.
class StringEditKinds : public StringEdit, public ::testing::WithParamInterface<TEditCase>
{
};

TEST_P(StringEditKinds, readsTheTextBackIntoTheFieldsAndWritesThem)
{
    const TEditCase &c = GetParam();
    // A row without settings holds an empty function, and calling that would throw.
    if (c.settings)
        c.settings(fSettings);
    // Messages come up while edit() is running, so one answer for each expected message has to be
    // queued beforehand.
    for (size_t i = 0; i < c.messages.size(); ++i)
        scriptedPresenter().answerMessage(mrOk);

    edit(c.kind, q(c.shown), q(c.typed));

    c.expect(*fSym);
    const auto writes = fWriter.callsTo(QStringLiteral("saveIndividual"));
    // An empty set means that no write takes place at all, not a write without fields.
    if (c.written.isEmpty()) {
        EXPECT_TRUE(writes.empty());
    } else {
        // ASSERT rather than EXPECT, because the lines below read writes[0].
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_TRUE(writes[0].symFields == c.written);
        EXPECT_EQ(writes[0].symbol, fSym);
        EXPECT_EQ(writes[0].index, 1);
        EXPECT_FALSE(writes[0].withOutList);
    }
    EXPECT_EQ(fWriter.calls().size(), writes.size()); // nothing but the individual is written
    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(scriptedPresenter().messages.size(), c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
        const TMessageRequest &m = scriptedPresenter().messages[i];
        EXPECT_EQ(m.instruction, q(c.messages[i]));
        // Only the date messages have their title, content, buttons and icon checked; the age
        // message is compared by its instruction alone.
        if (m.instruction.startsWith(QStringLiteral("Editing Date"))) {
            EXPECT_EQ(m.title, q("Edit in place"));
            EXPECT_EQ(m.content, q("The date was not valid"));
            EXPECT_EQ(m.commonButtons, TCommonButtons(cbOK));
            EXPECT_EQ(m.icon, int(tiInformation));
        }
    }
    // The edit is over in each case, even when the typed text was refused.
    EXPECT_EQ(fPedigree.StringEditDetail(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds,
                         StringEditKinds,
                         ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<TEditCase> &info) {
                             // Becomes part of the test's name, so each row needs a unique name
                             // made of letters and digits.
                             return std::string(info.param.name);
                         });

TEST_F(StringEdit, diagnosisAgesAfterTheAtSignAndTheAmpersand)
{
    // Bound once and read after each edit, so the edit has to change the ages in place and not
    // replace the manifestation.
    const TManifestationStatuses &status = fSym->getManifestation(0)->ManifestationStatus();
    struct
    {
        const char *shown;
        const char *typed;
        // The ages expected after the edit, the first typed after "@" and the second after "&".
        // Where a sign or a usable number is missing, the 41 or 52 from the start of the round
        // stays: "Breast @ 47 " gives 47 and 52. Text after a space is ignored, as in "55
        // trailing", but letters joined to the number spoil it, as in "40s".
        int age1;
        int age2;
    } cases[] = {
        {"Breast @41 (c) & 52 (n)", "Breast @45 & 60", 45, 60},
        {"Breast @41", "Breast @ 47 ", 47, 52},
        {"Breast @41 & 52", "Breast @43&  55 trailing", 43, 55},
        // Text that is not a whole number is dropped without a word, the diagnosis still written.
        {"Breast @41 & 52", "Breast @c44 & 40s", 41, 52},
        {"Breast @41", "Breast @", 41, 52},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each round starts from 41 and 52 again. Otherwise the 60 stored by the first row would
        // still be there when the second expects 52.
        fSym->getManifestation(0)->ManifestationStatus().setAgeDiagnosed(1, 41);
        fSym->getManifestation(0)->ManifestationStatus().setAgeDiagnosed(2, 52);
        // Drops the writes of the round before, so that the count of one below covers this edit
        // alone.
        fWriter.clear();
        edit(iiDiagnosisAge, q(c.shown), q(c.typed));
        EXPECT_EQ(status.getAgeDiagnosed(1), c.age1);
        EXPECT_EQ(status.getAgeDiagnosed(2), c.age2);
        const auto writes = fWriter.callsTo(QStringLiteral("saveIndividualManifestation"));
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].symbol, fSym);
        EXPECT_EQ(writes[0].index, 0);
        EXPECT_EQ(fWriter.calls().size(), 1u);
    }
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(StringEdit, diagnosisTheIndividualDoesNotHaveWritesNothing)
{
    // "Colon" can only mean the second manifestation in the list, which this individual does not
    // have.
    edit(iiDiagnosisAge, q("Colon @30"), q("Colon @35"));
    // Without an "@" there is no age to read, so the 35 must not be taken for one.
    edit(iiDiagnosisAge, q("no sign"), q("no sign 35"));
    EXPECT_TRUE(fWriter.calls().empty());
    EXPECT_EQ(fSym->getManifestation(0)->ManifestationStatus().getAgeDiagnosed(1), 41);
}

TEST_F(StringEdit, startingTakesTheItemsTextPositionAndKind)
{
    const auto name = item(q("John (Jack)"), iiFirstName);
    const TStringEditDetail *detail = fPedigree.beginStringEdit(1, *name);
    ASSERT_NE(detail, nullptr);
    // The pointer returned is the family's own current edit, so a change made through
    // StringEditDetail() reaches editCompleted.
    EXPECT_EQ(detail, fPedigree.StringEditDetail());
    EXPECT_EQ(detail->value, q("John (Jack)"));
    EXPECT_EQ(detail->currentValue, q("John (Jack)"));
    EXPECT_EQ(detail->ind, 1);
    EXPECT_EQ(detail->position, makePoint(40, 70));
    EXPECT_EQ(detail->itemID, iiFirstName);

    // An age item edits the age text itself; the new edit replaces the one left over.
    detail = fPedigree.beginStringEdit(1, *item(q("Age: 49"), iiAge));
    ASSERT_NE(detail, nullptr);
    // The box is to hold the bare age without the drawn "Age: ", while currentValue keeps the text
    // as drawn.
    EXPECT_EQ(detail->value, q("49"));
    EXPECT_EQ(detail->currentValue, q("Age: 49"));

    // The family has two individuals, so 2 is the first index past the end; both it and -1 are
    // refused with null.
    EXPECT_EQ(fPedigree.beginStringEdit(2, *name), nullptr);
    EXPECT_EQ(fPedigree.beginStringEdit(-1, *name), nullptr);
}

TEST_F(StringEdit, abandonedEditChangesNothing)
{
    ASSERT_NE(fPedigree.beginStringEdit(1, *item(q("Leeds"), iiCity)), nullptr);
    // Changed before the edit is given up, to show that the typed text is dropped and not stored.
    fPedigree.StringEditDetail()->value = q("York");
    fPedigree.editCompleted(false);
    EXPECT_EQ(fPedigree.StringEditDetail(), nullptr);
    EXPECT_EQ(fSym->City(), q("Leeds"));
    EXPECT_TRUE(fWriter.calls().empty());
    fPedigree.editCompleted(true); // none under way: nothing happens
    EXPECT_TRUE(fWriter.calls().empty());
}

TEST_F(StringEdit, readOnlyFamilyIsNotEditedInPlace)
{
    const auto city = item(q("Leeds"), iiCity);
    // Three of the states belong to the family. The last ignores its argument and logs on a user
    // who may only read.
    const std::function<void(TPedigree &)> readOnlyStates[] = {
        [](TPedigree &p) { p.setIsReadOnlyPedigree(true); },
        [](TPedigree &p) { p.setIsTemporarilyReadOnly(true); },
        [](TPedigree &p) { p.setIsPartialPedigree(true); },
        [](TPedigree &) { logOn(false); },
    };
    for (const auto &makeReadOnly : readOnlyStates) {
        // An edit started before the family became read only takes nothing either.
        ASSERT_NE(fPedigree.beginStringEdit(1, *city), nullptr);
        // The edit is begun and changed while writing is still allowed, so editCompleted has to
        // check the state again by itself.
        fPedigree.StringEditDetail()->value = q("York");
        makeReadOnly(fPedigree);
        EXPECT_EQ(fPedigree.beginStringEdit(1, *city), nullptr);
        fPedigree.editCompleted(true);
        EXPECT_EQ(fPedigree.StringEditDetail(), nullptr);
        EXPECT_EQ(fSym->City(), q("Leeds"));
        EXPECT_TRUE(fWriter.calls().empty());

        // Clears all the flags, whichever one this round set, because the next round must be able
        // to begin an edit.
        fPedigree.setIsReadOnlyPedigree(false);
        fPedigree.setIsTemporarilyReadOnly(false);
        fPedigree.setIsPartialPedigree(false);
        logOn(true);
    }
}

// The individual data form, recording where it was asked to put the focus.
class TFocusForms final : public IModelForms
{
public:
    // Puts this object in place as the program's forms from construction on, so that a test need
    // only declare one.
    TFocusForms()
        : fInPlace(*this)
    {}
    // Copying is barred because fInPlace refers to this very object, and a copy would keep
    // pointing at the first.
    TFocusForms(const TFocusForms &) = delete;
    TFocusForms &operator=(const TFocusForms &) = delete;

    // The two forms that these tests do not expect answer with a cancel and are not recorded.
    int showIndividualDataForm(TSymbol &, int, bool) override { return mrCancel; }
    int showIndividualDataFormAt(TSymbol &symbol,
                                 int tabToShow,
                                 bool readOnly,
                                 std::optional<eSymInfo> focusField) override
    {
        // Keeps the symbol's address, not a copy, so the test can check that the very same
        // individual was handed over.
        shown.push_back({&symbol, tabToShow, readOnly, focusField});
        return mrOk;
    }
    int showDiagnosisDetailsForm(const QString &, TManifestationStatuses &) override
    {
        return mrCancel;
    }

    struct TShown
    {
        TSymbol *symbol;
        int page;
        bool readOnly;
        std::optional<eSymInfo> focus;
    };
    std::vector<TShown> shown;

private:
    // As a local of the test it is destroyed before the fixture, and so before the fNoForms it
    // took over from.
    TScopedInstance<IModelForms> fInPlace;
};

TEST_F(StringEdit, fullFormOpensAtTheItemsField)
{
    TFocusForms forms;
    const struct
    {
        eItemIDs kind;
        // Empty where the form is given no field to focus. That goes for iiKnownas too, although a
        // known-as field exists.
        std::optional<eSymInfo> focus;
    } cases[] = {{iiFirstName, siFirstName},
                 {iiLastName, siSurname},
                 {iiDOB, siDOB},
                 {iiIDs, siID},
                 {iiAddress2, siAddress2},
                 {iiZip, siZip},
                 {iiDiagnosisAge, std::nullopt},
                 {iiKnownas, std::nullopt}};
    // The recording form answers mrOk, so this also checks that EditString passes on the form's
    // result.
    for (const auto &c : cases)
        EXPECT_EQ(fPedigree.EditString(*fSym, *item(q("x"), c.kind)), int(mrOk));
    ASSERT_EQ(forms.shown.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(forms.shown[i].symbol, fSym);
        EXPECT_EQ(forms.shown[i].page, 0);
        EXPECT_FALSE(forms.shown[i].readOnly);
        EXPECT_EQ(forms.shown[i].focus, cases[i].focus) << i;
    }

    // A read-only family still opens the full form, but is expected to open it for reading only;
    // editing in place is refused altogether.
    fPedigree.setIsReadOnlyPedigree(true);
    fPedigree.EditString(*fSym, *item(q("x"), iiCity));
    EXPECT_TRUE(forms.shown.back().readOnly);
}

TEST(StringEditKindsOffered, theBoxIsOfferedForTheNamesDatesAgesTextsAndAddress)
{
    const std::vector<eItemIDs> offered = {iiFirstName,
                                           iiLastName,
                                           iiComment,
                                           iiAddInfo,
                                           iiDOB,
                                           iiAge,
                                           iiDiagnosisAge,
                                           iiAddress1,
                                           iiAddress2,
                                           iiCity,
                                           iiCounty,
                                           iiCountry,
                                           iiZip,
                                           iiMaidenname,
                                           iiKnownas,
                                           iiDod};
    // Goes through each kind of the enumeration, so a kind that is added and offered without being
    // listed above fails here. Kinds such as iiCurrentAge and iiHealthNum must not be offered,
    // though their text can be stored.
    for (int k = 0; k < enumCount<eItemIDs>; ++k) {
        const auto kind = eItemIDs(k);
        const bool expected = std::find(offered.begin(), offered.end(), kind) != offered.end();
        EXPECT_EQ(isEditableInPlace(kind), expected) << k;
    }
}

// The window's edit box, recording what it was told.
class TFakeEditBox final : public IStringEditBox
{
public:
    void showEditBox(const TPoint &position, const QString &text) override
    {
        events.push_back(QStringLiteral("show %1,%2 %3").arg(position.X).arg(position.Y).arg(text));
        shown = true;
        // Fills the box with the starting text, so a commit without typing hands back what was
        // shown.
        typed = text;
    }
    void focusEditBox() override { events.push_back(QStringLiteral("focus")); }
    QString editBoxText() const override { return typed; }
    void hideEditBox() override
    {
        events.push_back(QStringLiteral("hide"));
        shown = false;
    }

    // Keeps the calls in order, because the tests compare the whole sequence and not just the
    // number of calls.
    QStringList events;
    // Set by the tests in place of key presses; hiding the box does not clear it.
    QString typed;
    bool shown = false;
};

TEST_F(StringEdit, windowBoxCommitsOnEnter)
{
    TFakeEditBox box;
    TStringEditController controller(fPedigree, box);
    // The controller does not begin an edit itself. beginStringEdit has to come first, and start()
    // then shows the edit the family holds.
    EXPECT_FALSE(controller.start()); // no edit under way
    ASSERT_NE(fPedigree.beginStringEdit(1, *item(q("Leeds"), iiCity)), nullptr);
    ASSERT_TRUE(controller.start());
    // This repaint is what gives the box the focus: the expected events have "focus" after "show",
    // and start() alone does not cause it.
    controller.repainted();
    box.typed = q("York");
    controller.commit();
    EXPECT_EQ(box.events, QStringList({q("show 40,70 Leeds"), q("focus"), q("hide")}));
    EXPECT_FALSE(controller.isEditing());
    EXPECT_EQ(fSym->City(), q("York"));
    ASSERT_EQ(fWriter.count(QStringLiteral("saveIndividual")), 1);
    EXPECT_EQ(fPedigree.StringEditDetail(), nullptr);

    // Enter and repaints after the edit ended do nothing.
    controller.commit();
    controller.repainted();
    EXPECT_EQ(box.events.size(), 3);
    EXPECT_EQ(fWriter.calls().size(), 1u);
}

TEST_F(StringEdit, windowBoxIsAbandonedByTheThirdRepaint)
{
    TFakeEditBox box;
    TStringEditController controller(fPedigree, box);
    ASSERT_NE(fPedigree.beginStringEdit(1, *item(q("Leeds"), iiCity)), nullptr);
    ASSERT_TRUE(controller.start());
    box.typed = q("York");
    // The first two repaints each give the box the focus again and the third abandons the edit,
    // which explains the two "focus" events before "hide". The typed "York" is lost.
    controller.repainted();
    controller.repainted();
    EXPECT_TRUE(controller.isEditing());
    controller.repainted();
    EXPECT_FALSE(controller.isEditing());
    EXPECT_EQ(box.events, QStringList({q("show 40,70 Leeds"), q("focus"), q("focus"), q("hide")}));
    EXPECT_EQ(fPedigree.StringEditDetail(), nullptr);
    EXPECT_EQ(fSym->City(), q("Leeds"));
    EXPECT_TRUE(fWriter.calls().empty());
}

TEST_F(StringEdit, windowBoxIsNotShownForKindsNotEditedInPlace)
{
    TFakeEditBox box;
    TStringEditController controller(fPedigree, box);
    ASSERT_NE(fPedigree.beginStringEdit(1, *item(q("4711"), iiHealthNum)), nullptr);
    // The family accepts an edit of this kind, but the controller declines to show it and must
    // also end the edit, so that none is left under way.
    EXPECT_FALSE(controller.start());
    EXPECT_TRUE(box.events.isEmpty());
    EXPECT_EQ(fPedigree.StringEditDetail(), nullptr);
    EXPECT_TRUE(fWriter.calls().empty());
}

TEST_F(StringEdit, newDoubleClickReplacesTheShownBox)
{
    TFakeEditBox box;
    TStringEditController controller(fPedigree, box);
    ASSERT_NE(fPedigree.beginStringEdit(1, *item(q("Leeds"), iiCity)), nullptr);
    ASSERT_TRUE(controller.start());
    ASSERT_NE(fPedigree.beginStringEdit(1, *item(q("LS1"), iiZip)), nullptr);
    // Starting again hides the first box before showing the second and drops the first edit
    // without storing it, so the only write is that of the postcode.
    ASSERT_TRUE(controller.start());
    box.typed = q("YO1");
    controller.commit();
    EXPECT_EQ(box.events,
              QStringList({q("show 40,70 Leeds"), q("hide"), q("show 40,70 LS1"), q("hide")}));
    EXPECT_EQ(fSym->City(), q("Leeds"));
    EXPECT_EQ(fSym->Zip(), q("YO1"));
    ASSERT_EQ(fWriter.calls().size(), 1u);
    EXPECT_TRUE(fWriter.calls()[0].symFields == setSymInfo({siZip}));
}

} // namespace
