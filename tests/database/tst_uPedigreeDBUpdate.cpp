/*
 * Exercises the code that writes pedigree edits to the database, checking the SQL it sends, the
 * values bound to it and what a read of the tables then returns. The fixture builds a three-person
 * family in memory and hands it to the source; a test changes the family, calls record() to start
 * capturing statements, calls one save method and compares the capture. Captured statements still
 * run unless a failure pattern refuses them, so many tests read the rows back as well. Dialogs go
 * through a scripted presenter whose answers must be queued before the call that shows the
 * message, and TearDown fails a test that leaves an answer unused. Logged-on user, database
 * version and key generator are shared state, so tests that loop over cases put back what later
 * cases depend on.
 */
#include "TSQLiteSource.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uClock.h"
#include "foundation/uPedigreeSources.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QTimeZone>

#include <functional>
#include <vector>

namespace {

// One captured statement: the SQL text with its :paramN placeholders still in it, and the bound
// values in parameter order, so values[0] belongs to :param0.
struct TStatement
{
    QString sql;
    QVariantList values;
};

// Turns bound values into strings that can be compared as one list. A null becomes "<null>",
// because toString() would give an empty string and hide the difference between a bound NULL and a
// bound ''.
QStringList texts(const QVariantList &values)
{
    QStringList result;
    for (const QVariant &value : values)
        result << (value.isNull() ? QStringLiteral("<null>") : value.toString());
    return result;
}

// The showcase's first three individuals as a family in memory: father 10011, mother 10012 and
// their son 10013, stored in pedigree 1001.
class PedigreeDBUpdate : public TSQLiteSourceTest
{
protected:
    // The base set-up runs first because the steps after it use what it prepares, fSource among
    // them. The order of the three ids fixes the symbol indexes: 10011 is symbol 0, 10012 is
    // symbol 1 and 10013 is symbol 2, which father(), mother() and son() rely on.
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        scriptedPresenter().reset();
        fPedigree = std::make_unique<TPedigree>();
        fPedigree->setDBPedigreeID(fixtures::kShowcaseID);
        for (const char *id : {"10011", "10012", "10013"})
            fPedigree->addSymbol()->setDBID(PedigreeDB, QString::fromLatin1(id));
        // Parent links are positions in the pedigree, not database ids: 0 is the father's symbol
        // and 1 the mother's. They reach the row in that form, as DadID=0 and MumID=1.
        son().setDadID(0);
        son().setMumID(1);
        fSource->setBasePedigree(fPedigree.get());
    }
    // The order matters. Recording stops first because its callback writes into this fixture, and
    // the source lets go of the pedigree before the pedigree is destroyed. The check for unused
    // answers has to come before reset(), which would otherwise clear the evidence.
    void TearDown() override
    {
        fRecording.reset();
        fSource->setBasePedigree(nullptr);
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        scriptedPresenter().reset();
        fPedigree.reset();
        TSQLiteSourceTest::TearDown();
    }

    // The three accessors look the symbol up by index on each call, so they hold only while nobody
    // is inserted before or removed from the first three places.
    TSymbol &father() { return *fPedigree->getSymbol(0); }
    TSymbol &mother() { return *fPedigree->getSymbol(1); }
    TSymbol &son() { return *fPedigree->getSymbol(2); }

    /** Records every statement from now on; `failing` (when given) fails those it matches. */
    void record(const QString &failing = QString())
    {
        // Emptying the list here lets a test call record() again between steps and count just the
        // statements of the next call.
        fStatements.clear();
        // The callback's result decides whether the statement goes ahead: true lets it run, false
        // makes it fail. The statement is stored before that decision, so a refused one is in the
        // list too. The match is a case-sensitive substring: "UPDATE individuals" does not match
        // "UPDATE Individuals".
        fRecording.emplace([this, failing](const QString &sql, const QVariantList &values) {
            fStatements.push_back({sql, values});
            return failing.isEmpty() || !sql.contains(failing);
        });
    }

    // Owned here; the source is given a plain pointer, which is why TearDown clears that pointer
    // before releasing the pedigree.
    std::unique_ptr<TPedigree> fPedigree;
    std::vector<TStatement> fStatements;
};

// ---- saveIndDetail ----

TEST_F(PedigreeDBUpdate, eachMemberAloneWritesItsColumnInItsForm)
{
    // One individual holding a value in every field, each member written alone.
    TSymbol &ind = son();
    // Parent indexes are not set here because SetUp has already given them. No death date is set
    // either, which is why the siDOD case expects the literal '' and no parameter.
    ind.setDeleteSymbol(4);
    ind.setCol(14);
    ind.setRow(3);
    ind.setTwinID(2);
    ind.setPregnancyNum(3);
    ind.setPregnancyType(ePregnancyType(1));
    ind.setHideInfo(true);
    ind.setSymbolSet(TSymbolSets::fromMask(9));
    ind.setIndState(eIndState(1));
    ind.setProbandStatus(eProbands(1));
    ind.setAdoptionStatus(eAdoptionStatus(2));
    ind.setFirstName(QStringLiteral("Se\u00e1n"));
    // The apostrophe and the backslash would both be at risk in quoted SQL text. The value travels
    // as a parameter, so it is expected unescaped in the capture and again when the row is read
    // back at the end.
    ind.setLastName(QStringLiteral("O'Brien\\"));
    ind.setSex(eSexes(1));
    ind.setNumIndsRepresented(3);
    ind.setEthnicity(5);
    ind.setMaidenName(QStringLiteral("Kelly"));
    ind.setKnownAs(QStringLiteral("Pat"));
    ind.setPreviousName(QStringLiteral("Paddy"));
    auto dob = std::make_unique<TRezuzDate>();
    dob->setAsDateTime(QDate(1940, 3, 12));
    ind.setDOB(std::move(dob));
    ind.setAgeStr(QStringLiteral("61"));
    ind.setAddressLineOne(QStringLiteral("2 Mill Lane"));
    ind.setAddressLineTwo(QStringLiteral("Upper End"));
    ind.setCity(QStringLiteral("Cork"));
    ind.setCounty(QStringLiteral("Munster"));
    ind.setCountry(QStringLiteral("Ireland"));
    ind.setZip(QStringLiteral("T12"));
    ind.setHealthNum(QStringLiteral("9434765919"));
    // Multi-line fields are lists of lines. Saving ends every line with CR LF, the last one
    // included, so these two lines become "Smoker\r\nIt's so\r\n".
    ind.setComment({QStringLiteral("Smoker"), QStringLiteral("It's so")});
    ind.setAdditionalInfo({QStringLiteral("Farmer")});
    ind.setNoIssue(true);
    ind.setNoIssueReason(QStringLiteral("Infertility"));
    ind.setIndividualID(QStringLiteral("P-0001"));
    ind.setProbandPos(eProbandPos(2));
    ind.setSurrogateOrDonor(eSurrogateOrDonor(2));
    ind.setDBID(RezuzDB, QStringLiteral("RZ77"));
    ind.setAnchorToSymbol(10012);
    ind.setAnchorXDev(12);
    ind.setAnchorYDev(-8);
    ind.setPopupInfo({QStringLiteral("Grandson")});
    ind.setDBID(ExternalDB, QStringLiteral("EXT-9"));
    ind.setHealthNumVerified(true);
    ind.setHealthNumFormat(eHealthNumFormats(1));
    ind.setTested(eTested(2));

    // One row of the table: the member to save, the text expected between SET and WHERE, and the
    // values expected before the individual's id. The optional change runs just before the save
    // and is not undone, so a case that clears a field must follow the case that needs it filled.
    struct Case
    {
        eSymInfo member;
        const char *set;
        QStringList values;
        std::function<void(TSymbol &)> change = {};
    };
    // Three forms appear. Numbers and flags are written into the SQL itself, with true as -1. Text
    // goes through a parameter. An empty value takes none and becomes '' or NULL depending on the
    // column: an empty comment gives '', an empty age or siRezuzDB id gives NULL. The age
    // parameter is the code textToAgeCode() returns for "61", so the expectation is computed with
    // the same function. siHideInfo and siDetailsHidden both write HideInfo.
    const std::vector<Case> cases = {
        {siDelete, "DeletionNum=4", {}},
        {siHidden, "Visible=0", {}},
        {siMum, "MumID=1", {}},
        {siDad, "DadID=0", {}},
        {siPx, "pX=14", {}},
        {siPy, "pY=3", {}},
        {siTwinID, "TwinID=2", {}},
        {siPregnancyNum, "PregnancyNumber=3", {}},
        {siPregnancyType, "PregnancyType=1", {}},
        {siHideInfo, "HideInfo=-1", {}},
        {siSymSet, "SymbolSet=9", {}},
        {siIndState, "IndividualState=1", {}},
        {siProbandStatus, "Proband=1", {}},
        {siAdoptionStatus, "AdoptionStatus=2", {}},
        {siFirstName, "Forenames=:param0", {QStringLiteral("Se\u00e1n")}},
        {siSurname, "Surname=:param0", {QStringLiteral("O'Brien\\")}},
        {siSex, "IndividualGender=1", {}},
        {siNumInd, "NumIndividualsRepresented=3", {}},
        {siEthnicity, "Ethnicity=5", {}},
        {siMaidenName, "MaidenName=:param0", {QStringLiteral("Kelly")}},
        {siKnownAs, "OtherNameKnownAs=:param0", {QStringLiteral("Pat")}},
        {siPreviousName, "OtherNames=:param0", {QStringLiteral("Paddy")}},
        {siDOB, "BirthDate=:param0", {QStringLiteral("19400312")}},
        {siDOD, "DeathDate=''", {}},
        {siAge, "Age=:param0", {QString::number(textToAgeCode(QStringLiteral("61")))}},
        {siAge, "Age=NULL", {}, [](TSymbol &s) { s.setAgeStr(QString()); }},
        {siAddress1, "AddressLine1=:param0", {QStringLiteral("2 Mill Lane")}},
        {siAddress2, "AddressLine2=:param0", {QStringLiteral("Upper End")}},
        {siCity, "City=:param0", {QStringLiteral("Cork")}},
        {siCounty, "County=:param0", {QStringLiteral("Munster")}},
        {siCountry, "Country=:param0", {QStringLiteral("Ireland")}},
        {siZip, "Zip=:param0", {QStringLiteral("T12")}},
        {siNHSNum, "HealthNumber=:param0", {QStringLiteral("9434765919")}},
        {siComment, "Comments=:param0", {QStringLiteral("Smoker\r\nIt's so\r\n")}},
        {siComment, "Comments=''", {}, [](TSymbol &s) { s.setComment({}); }},
        {siAddInfo, "AdditionalInfo=:param0", {QStringLiteral("Farmer\r\n")}},
        {siNoIssue, "NoIssue=-1", {}},
        {siNoIssueReason, "NoIssueReason=:param0", {QStringLiteral("Infertility")}},
        {siDetailsHidden, "HideInfo=-1", {}},
        {siID, "UserIndividualID=:param0", {QStringLiteral("P-0001")}},
        {siProbandPos, "ProbandPos=:param0", {QStringLiteral("2")}},
        {siSurrogateOrDonor, "AccessionNumber=2", {}},
        {siRezuzDB, "RezuzDatabaseID=:param0", {QStringLiteral("RZ77")}},
        {siRezuzDB, "RezuzDatabaseID=NULL", {}, [](TSymbol &s) { s.setDBID(RezuzDB, {}); }},
        {siAnchors,
         "lockToSymbol=:param0, lockXDev=:param1, lockYDev=:param2",
         {QStringLiteral("10012"), QStringLiteral("12"), QStringLiteral("-8")}},
        {siPopupInfo, "PopupInfo=:param0", {QStringLiteral("Grandson\r\n")}},
        {siOtherDBID, "otherDatabaseID=:param0", {QStringLiteral("EXT-9")}},
        {siHNVerified, "HealthNumVerified=-1", {}},
        {siHNFormat, "HealthNumFormat=1", {}},
        {siTested, "TestStatus=2", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        // An empty std::function tests as false, so cases without a change skip this.
        if (c.change)
            c.change(ind);
        record();
        fSource->saveIndDetail({c.member}, ind, *fPedigree);
        ASSERT_EQ(fStatements.size(), 1u);
        // The id is bound last, so its number equals the count of values before it: MumID=1 binds
        // none and gives :param0, while the anchors bind three and give :param3.
        const QString where =
            QStringLiteral(" WHERE InternalIndividualID=:param%1;").arg(c.values.size());
        EXPECT_EQ(fStatements[0].sql,
                  QStringLiteral("UPDATE individuals SET ") + QLatin1String(c.set) + where);
        EXPECT_EQ(texts(fStatements[0].values), c.values + QStringList{QStringLiteral("10013")});
    }
    // The capture shows what was sent; this shows what was stored. The surname was written early
    // in the loop and no later case touches that column.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Surname FROM Individuals WHERE "
                                    "InternalIndividualID=10013"))
                  .toString(),
              QStringLiteral("O'Brien\\"));
    EXPECT_TRUE(fPedigree->WasUpdated());
}

TEST_F(PedigreeDBUpdate, membersGoInMemberOrderWithTheirParametersNumberedAndReadBack)
{
    TSymbol &ind = son();
    ind.setFirstName(QStringLiteral("D\u00e1ith\u00ed 'Dai'"));
    ind.setLastName(QStringLiteral("Back\\slash"));
    // A null string, saved as ''. It uses no parameter number, which is why Comments takes :param2
    // straight after Surname's :param1.
    ind.setCity(QString());
    ind.setComment({QStringLiteral("line one"), QStringLiteral("\u0437\u0434\u0440\u0430")});
    ind.setHideInfo(true);
    ind.setCol(22);
    record();
    // The members are listed out of order, yet the columns come out in the order of the member
    // enumeration. Both members that map to HideInfo are given, and the column must still appear
    // once, since naming it twice in one UPDATE would be ambiguous.
    fSource->saveIndDetail(
        {siComment, siCity, siSurname, siPx, siFirstName, siDetailsHidden, siHideInfo},
        ind,
        *fPedigree);
    ASSERT_EQ(fStatements.size(), 1u);
    EXPECT_EQ(fStatements[0].sql,
              QStringLiteral("UPDATE individuals SET pX=22, HideInfo=-1, Forenames=:param0, "
                             "Surname=:param1, City='', Comments=:param2 WHERE "
                             "InternalIndividualID=:param3;"));
    QSqlQuery row(pedigreeDB());
    ASSERT_TRUE(row.exec(QStringLiteral("SELECT Forenames, Surname, City, Comments, pX, HideInfo "
                                        "FROM Individuals WHERE InternalIndividualID=10013"))
                && row.next());
    EXPECT_EQ(row.value(0).toString(), ind.FirstName());
    EXPECT_EQ(row.value(1).toString(), ind.LastName());
    // QString treats null and empty as equal, so this line alone would accept NULL too; the SQL
    // text checked above is what pins down ''.
    EXPECT_EQ(row.value(2).toString(), QString());
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("line one\r\n\u0437\u0434\u0440\u0430\r\n"));
    EXPECT_EQ(row.value(4).toInt(), 22);
    // The statement writes -1 for true, but a reader need only treat non-zero as hidden.
    EXPECT_NE(row.value(5).toInt(), 0);
}

TEST_F(PedigreeDBUpdate, nothingIsWrittenWithoutAFieldARowOrTheRightToWrite)
{
    // A condition under which saving must send nothing. arrange brings it about before recording
    // starts, so statements it might cause are not counted.
    struct Case
    {
        const char *name;
        setSymInfo set;
        std::function<void()> arrange;
    };
    // The cases fall into three groups: nothing to write (an empty set, no bar marker, no mother
    // at index -1), no row to write to (an individual without a database id), and no permission or
    // column (read-only pedigree, read-only user, version 1.21 for anchors that start at 1.22).
    // The read-only user is tried with bars and risk as well, because those are saved by
    // statements other than the individuals UPDATE.
    const std::vector<Case> cases = {
        {"empty set", {}, [] {}},
        {"read-only pedigree", {siSurname}, [this] { fPedigree->setIsReadOnlyPedigree(true); }},
        {"user who may only read", {siSurname, siHapBar, siRiskInfo}, [] { logOnReadOnly(); }},
        {"individual not stored", {siSurname}, [this] { son().setDBID(PedigreeDB, {}); }},
        {"anchors before 1.22",
         {siAnchors},
         [this] { fSettings.setDBVersion(QStringLiteral("1.21")); }},
        {"no bar marker", {siHapBar}, [] {}},
        {"bar of a missing mother", {siMaBar}, [this] { son().setMumID(-1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        record();
        fSource->saveIndDetail(c.set, son(), *fPedigree);
        EXPECT_TRUE(fStatements.empty());
        // The flag is never cleared inside the loop, so one case that wrongly marked the pedigree
        // as changed would make this fail for the later cases too.
        EXPECT_FALSE(fPedigree->WasUpdated());
        // Everything a case may have altered is put back, whichever case it was. Without this an
        // earlier obstacle, such as the read-only user, would still block the save and let later
        // cases pass for the wrong reason.
        fPedigree->setIsReadOnlyPedigree(false);
        logOn(TUserDetails::kEditor);
        son().setDBID(PedigreeDB, QStringLiteral("10013"));
        son().setMumID(1);
        fSettings.setDBVersion(QStringLiteral("1.42"));
    }
}

TEST_F(PedigreeDBUpdate, aLongIndividualIDIsCutToTwentyAndTheUserToldOnce)
{
    son().setFirstName(QStringLiteral("Liam"));
    // Twenty-five letters, A to Y; the first twenty end at T. The shortened value must land both
    // in the symbol and in the row, so that memory and database agree after the save.
    son().setIndividualID(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    // Queued before the save because the message is shown during it.
    scriptedPresenter().answerMessage(mrOk);
    fSource->saveIndDetail({siID, siSurname}, son(), *fPedigree);
    EXPECT_EQ(son().individualID(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT UserIndividualID FROM Individuals WHERE "
                                    "InternalIndividualID=10013"))
                  .toString(),
              QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages[0];
    EXPECT_EQ(message.title, QStringLiteral("Saving individual record"));
    EXPECT_EQ(message.instruction,
              QStringLiteral("Truncated IndividualID for ") + son().generalID());
    EXPECT_EQ(message.content, QStringLiteral("Please check"));
    EXPECT_EQ(message.icon, tiInformation);
}

TEST_F(PedigreeDBUpdate, barColoursAreWrittenForTheIndividualAndEachParentThatHasABar)
{
    // Gives a symbol three markers: an ordinary one, a bar coloured 7 and 7, and a bar with the
    // requested colours. A save that picked the first marker or the first bar would therefore
    // write the wrong numbers. The bars carry marker id -2, the id the expected UPDATE selects on.
    auto addBar = [](TSymbol &sym, int colour1, int colour2) {
        sym.Markers().AddMarker(QStringLiteral("D17S250"),
                                QStringLiteral("17"),
                                1,
                                0,
                                0,
                                2,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                601,
                                true);
        // Only the last bar counts, as on the bars page.
        sym.Markers().AddMarker(QStringLiteral("HapBar"),
                                QStringLiteral("0"),
                                0,
                                7,
                                0,
                                0,
                                7,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                -2,
                                true);
        sym.Markers().AddMarker(QStringLiteral("HapBar"),
                                QStringLiteral("0"),
                                0,
                                colour1,
                                0,
                                0,
                                colour2,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                -2,
                                true);
    };
    // Colours are stored as plain integers: 0x0000ff is written as 255 and 0x00ff00 as 65280.
    addBar(son(), 0x0000ff, 0x00ff00);
    addBar(father(), 0x123456, 0x654321);
    record();
    fSource->saveIndDetail({siHapBar, siPaBar, siMaBar}, son(), *fPedigree);
    // The mother has no bar, so nothing is written for her. The father's bar has no row yet:
    // it is made, and his colours written into it.
    ASSERT_GE(fStatements.size(), 3u);
    // The same text serves the son and the father; only the bound id tells them apart.
    const QString sql = QStringLiteral("UPDATE IndAlleles SET Colour1 = :param0, Colour2 = "
                                       ":param1 WHERE (MarkerID=-2) AND (IndividualID=:param2);");
    EXPECT_EQ(fStatements[0].sql, sql);
    EXPECT_EQ(
        texts(fStatements[0].values),
        (QStringList{QStringLiteral("255"), QStringLiteral("65280"), QStringLiteral("10013")}));
    EXPECT_EQ(fStatements[1].sql, sql);
    EXPECT_EQ(texts(fStatements[1].values),
              (QStringList{
                  QString::number(0x123456), QString::number(0x654321), QStringLiteral("10011")}));
    // The father's UPDATE is sent twice: first at index 1, where it finds no row, and again as the
    // last statement once the row exists. What runs in between is left open, hence the check for
    // at least three statements and the use of back().
    EXPECT_EQ(fStatements.back().sql, sql);
    EXPECT_EQ(texts(fStatements.back().values), texts(fStatements[1].values));
    // Packs both colours into one number so that a single query checks them. The largest 24-bit
    // colour, 16777215, is below 100000000, so the two parts cannot overlap. The result here is
    // 25500065280, too big for 32 bits, hence toLongLong().
    EXPECT_EQ(scalar(QStringLiteral("SELECT Colour1 * 100000000 + Colour2 FROM IndAlleles WHERE "
                                    "IndividualID=10013 AND MarkerID=-2"))
                  .toLongLong(),
              255LL * 100000000 + 65280);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Colour1 * 100000000 + Colour2 FROM IndAlleles WHERE "
                                    "IndividualID=10011 AND MarkerID=-2"))
                  .toLongLong(),
              0x123456LL * 100000000 + 0x654321);

    // A son not stored yet still has his father's bars written.
    son().setDBID(PedigreeDB, QString());
    record();
    fSource->saveIndDetail({siHapBar, siPaBar}, son(), *fPedigree);
    // One statement is enough now: the son has no id, so his own bar is skipped, and the father's
    // bar row exists since the first save, so his UPDATE succeeds at once.
    ASSERT_EQ(fStatements.size(), 1u);
    EXPECT_EQ(texts(fStatements[0].values).last(), QStringLiteral("10011"));
}

TEST_F(PedigreeDBUpdate, theRiskMemberStoresTheIndividualsRiskRecord)
{
    // An id of -1 marks the risk record as not stored, so the save has to insert it and take a new
    // key.
    son().RiskInfoRec().setID(-1);
    // Replaces the key generator so the new row's id is known in advance. It is reset straight
    // after the save, so that later inserts do not receive the same key.
    fKeys.emplace([] { return 9311; });
    fSource->saveIndDetail({siRiskInfo}, son(), *fPedigree);
    fKeys.reset();
    EXPECT_EQ(son().RiskInfoRec().ID(), 9311);
    EXPECT_EQ(scalar(QStringLiteral("SELECT IndividualsID FROM CalcRiskInfo WHERE RiskInfoID=9311"))
                  .toInt(),
              10013);
}

TEST_F(PedigreeDBUpdate, aFailedUpdateIsReportedAndPassedOn)
{
    // Refuses the individuals UPDATE. The save must then do both things: show one message and
    // throw, so the caller learns of the failure as well as the user. The pedigree must not be
    // marked as updated, because nothing was stored.
    record(QStringLiteral("UPDATE individuals"));
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_THROW(fSource->saveIndDetail({siSurname}, son(), *fPedigree), TDatabaseError);
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_FALSE(fPedigree->WasUpdated());
}

TEST_F(PedigreeDBUpdate, anEditJoinsTheCheckPointAndClearingItRemovesTheEdit)
{
    // One message is shown somewhere in this sequence and uses up the answer; TearDown would fail
    // if it did not.
    scriptedPresenter().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(*fPedigree));
    son().setLastName(QStringLiteral("Changed"));
    fSource->saveIndDetail({siSurname}, son(), *fPedigree);
    // The check point's transaction must still be open after the save. If the save committed on
    // its own, the edit could no longer be undone with the check point.
    EXPECT_TRUE(fSource->transactionOpen());
    fSource->ClearCheckPoint(*fPedigree);
    // The surname was empty before the check point and is empty again, so clearing rolled the edit
    // back instead of keeping it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Surname FROM Individuals WHERE "
                                    "InternalIndividualID=10013"))
                  .toString(),
              QString());
}

// ---- refreshPedigreeData ----

TEST_F(PedigreeDBUpdate, thePedigreeRowTakesOneEntryPerMemberGatedOrNot)
{
    // The anchors come from the shared Manifestations() object, not from the entries passed in;
    // the anchor case below passes "ignored" to show that.
    Manifestations().setAnchorToSymbol(10011);
    Manifestations().setAnchorXDev(5);
    Manifestations().setAnchorYDev(-6);
    // A table row for the pedigree save: the database version to pretend, the members, and one
    // text entry per member matched by position. setText is the expected text between SET and
    // WHERE.
    struct Case
    {
        const char *name;
        const char *version;
        setPedInfo set;
        QStringList entries;
        const char *setText; // empty: nothing runs
        QStringList values;
        bool withPair = false;
    };
    // A member the version does not support must still use up its entry. At 1.21 the two check-out
    // members are skipped, and if "1" and "ed2" were not consumed with them, piDateTaken would
    // receive "1" instead of "2019". Numeric members go into the SQL as text, so an entry that is
    // not a number drops its column entirely, and an empty entry gives NULL. Generation pairs are
    // appended to the comment, so pair 12 and 1 turns "Note" into "Note¬[12;1;]¬".
    const std::vector<Case> cases = {
        {"comment alone", "1.42", {piComment}, {"It's ok"}, "Comments=:param0", {"It's ok"}},
        {"comment with its generation block",
         "1.42",
         {piComment},
         {"Note"},
         "Comments=:param0",
         {QStringLiteral("Note\u00ac[12;1;]\u00ac")},
         true},
        {"check-out before 1.22", "1.21", {piCIO, piCIOBy}, {"1", "ed2"}, "", {}},
        {"gated members use their entries up",
         "1.21",
         {piName, piCIO, piCIOBy, piDateTaken},
         {"Kelly", "1", "ed2", "2019"},
         "pedigreeName=:param0, DateTaken=:param1",
         {"Kelly", "2019"}},
        {"anchors read the disease key, not the entry",
         "1.42",
         {piAnchors, piFamConsang},
         {"ignored", "2"},
         "ManifLockToSymbol=:param0, ManifLockXDev=:param1, ManifLockYDev=:param2, "
         "ConsanguinityChecked=:param3",
         {"10011", "5", "-6", "2"}},
        {"numbers as numbers, no number left out, empty as NULL",
         "1.42",
         {piGroup, piDeletionNum, piNumSymbols},
         {"5", "x; DROP TABLE Pedigrees", ""},
         "GroupMembership=5, PedigreeSize=NULL",
         {}},
        {"review gated from 1.12",
         "1.11",
         {piNumber, piReason, piDateRev, piWhoRev},
         {"10", "r", "1/2/2030", "ed2"},
         "userPedigreeID=:param0",
         {"10"}},
        {"review date in the database's order, a text that is no date as given",
         "1.12",
         {piDateRev, piDateTaken},
         {"12/31/2030", "13/45/1990"},
         "ReviewDate=:param0, DateTaken=:param1",
         {"20301231", "13/45/1990"}},
    };
    // Date entries are read in the user's format. With month first, 12/31/2030 becomes 20301231,
    // while 13/45/1990 has no month 13 and is stored as typed. Under a day-first format the first
    // entry would not be a date either.
    TDateFormatGuard usa(QStringLiteral("MM/DD/YYYY"), QLatin1Char('/'));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fSettings.setDBVersion(QLatin1String(c.version));
        // The pedigree is shared by all cases, so a pair added for one must be removed before the
        // next.
        fPedigree->GenerationDeviationPairs().clear();
        if (c.withPair)
            fPedigree->GenerationDeviationPairs().push_back(
                std::make_unique<TGenerationDeviationPair>(12, 1));
        record();
        fSource->refreshPedigreeData(*fPedigree, c.set, c.entries);
        // When all members are held back by the version, no UPDATE may be sent at all, since one
        // with an empty SET list would be invalid SQL.
        if (QLatin1String(c.setText).isEmpty()) {
            EXPECT_TRUE(fStatements.empty());
            continue;
        }
        ASSERT_EQ(fStatements.size(), 1u);
        // Unlike the individuals UPDATE, the id is written into the text here, so the bound values
        // are just those of the entries.
        EXPECT_EQ(fStatements[0].sql,
                  QStringLiteral("UPDATE Pedigrees SET ") + QLatin1String(c.setText)
                      + QStringLiteral(" WHERE PedigreeID=1001;"));
        EXPECT_EQ(texts(fStatements[0].values), c.values);
    }
    EXPECT_TRUE(fPedigree->DBUpdated());
    // The last case's entry that is no date is read back unchanged, so the column accepts free
    // text.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT DateTaken FROM Pedigrees WHERE PedigreeID=1001")).toString(),
        QStringLiteral("13/45/1990"));
}

TEST_F(PedigreeDBUpdate, noRowUpdatedIsToldAndAFailureOnlyReported)
{
    // No row has this id. The UPDATE itself succeeds but changes nothing, which the user is told
    // as a message and not as an error.
    fPedigree->setDBPedigreeID(4242);
    scriptedPresenter().answerMessage(mrOk);
    fSource->refreshPedigreeData(*fPedigree, {piName}, {QStringLiteral("Nobody")});
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, QStringLiteral("No record updated"));

    fPedigree->setDBPedigreeID(fixtures::kShowcaseID);
    // Drops the first message, so that the count of one below belongs to the refused UPDATE alone.
    scriptedPresenter().reset();
    record(QStringLiteral("UPDATE Pedigrees"));
    scriptedPresenter().answerMessage(mrOk);
    // This save reports a database failure and returns normally, unlike saveIndDetail, which also
    // throws. Callers cannot detect the failure from an exception.
    EXPECT_NO_THROW(
        fSource->refreshPedigreeData(*fPedigree, {piName}, {QStringLiteral("Refused")}));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].icon, tiError);

    // Read only, or not in the database: no statement.
    for (const std::function<void()> &arrange : std::vector<std::function<void()>>{
             [] { logOnReadOnly(); }, [this] { fPedigree->setDBPedigreeID(-1); }}) {
        arrange();
        record();
        fSource->refreshPedigreeData(*fPedigree, {piName}, {QStringLiteral("x")});
        EXPECT_TRUE(fStatements.empty());
        // Restores the editor so that the second case is stopped by the id of -1 and not by the
        // read-only user left from the first.
        logOn(TUserDetails::kEditor);
    }
}

// ---- updateCurrentUserAndPedigree ----

TEST_F(PedigreeDBUpdate, anUpdateIsRecordedInUtcWithTheChangedSummaryColumnsOnly)
{
    // 14:30 at one hour ahead of UTC is 13:30 UTC.
    TFixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 0), QTimeZone(3600)));
    fKeys.emplace([] { return 4711; });
    // The setOr_ values are the ones the current state is compared with, and a column is written
    // when the two differ. Size is 3 against three held, so it is left alone; the deletion number
    // is 7 against 2, so DeletedIndex is written. Symbol and position are set equal to the current
    // values to keep them out of the comparison.
    fPedigree->setOr_PedigreeSize(3);
    fPedigree->setOr_currentSymbol(fPedigree->selectedSymbol());
    fPedigree->setNextDeletionNum(7);
    fPedigree->setOr_DeletedIndex(2);
    Manifestations().setOr_PosX(Manifestations().posX());
    Manifestations().setOr_PosY(Manifestations().posY());
    logOn(TUserDetails::kEditor);
    fSource->updateCurrentUserAndPedigree();
    fKeys.reset();

    QSqlQuery row(pedigreeDB());
    ASSERT_TRUE(row.exec(QStringLiteral("SELECT PedigreeID, PedigreeUpdateDate, UpdateUserName "
                                        "FROM PedigreeUpdates WHERE PedigreeUpdateID=4711"))
                && row.next());
    EXPECT_EQ(row.value(0).toInt(), fixtures::kShowcaseID);
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("2024-05-06 13:30:00"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("tester"));
    // This 7 comes from setNextDeletionNum(7). The 7 expected for PedigreeSize below is a
    // different one, already in the row; had the size been written it would read 3.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT DeletedIndex FROM Pedigrees WHERE PedigreeID=1001")).toInt(),
        7);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PedigreeSize FROM Pedigrees WHERE PedigreeID=1001")).toInt(),
        7); // unchanged: three individuals were loaded and three are held
    EXPECT_TRUE(fPedigree->DBUpdated());
    EXPECT_TRUE(fPedigree->WasUpdated());
}

TEST_F(PedigreeDBUpdate, theBatchUserAndAUserWhoMayOnlyReadRecordNothing)
{
    for (const std::function<void()> &arrange :
         std::vector<std::function<void()>>{[] { logOnReadOnly(); },
                                            [] {
                                                // This user has editor permission, so it is the user
                                                // id alone that keeps the update from being
                                                // recorded.
                                                TUserRow row;
                                                row.userID = QStringLiteral("GEDCOMuser");
                                                row.permissions.include(TUserDetails::kEditor);
                                                UserDetails().fillFromLogOn(row);
                                            }}) {
        arrange();
        record();
        fSource->updateCurrentUserAndPedigree();
        EXPECT_TRUE(fStatements.empty());
    }
}

// ---- Information sources ----

TEST_F(PedigreeDBUpdate, aNewSourceIsStoredWithItsLocalDateAndTheCatchAllRowMadeFirst)
{
    TPedigreeSourceDetail source;
    auto date = std::make_unique<TRezuzDate>();
    // The source's date is stored as given: 09:15 stays 09:15. The update record above is
    // different, as its time is converted to UTC.
    date->setAsDateTime(QDateTime(QDate(2021, 7, 8), QTime(9, 15, 0)));
    source.setUpdateDate(std::move(date));
    source.setSourceKind(pskIndividual);
    source.setSourceID(10012);
    source.setComment(QStringLiteral("Aunt's letter \\ copy"));
    fKeys.emplace([] { return 8123; });
    // With an empty member set and a source that has no id yet, the call inserts a whole new row
    // and puts the new key into the source object.
    fSource->updatePedigreeSource({}, *fPedigree, source);
    fKeys.reset();
    EXPECT_EQ(source.PedigreeSourceID(), 8123);
    QSqlQuery row(pedigreeDB());
    ASSERT_TRUE(row.exec(QStringLiteral("SELECT PedigreeID, UpdateDate, SourceKind, SourceID, "
                                        "OtherSourceID, Comment FROM PedigreeSources WHERE "
                                        "PedigreeSourceID=8123"))
                && row.next());
    EXPECT_EQ(row.value(0).toInt(), fixtures::kShowcaseID);
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("2021-07-08 09:15:00"));
    EXPECT_EQ(row.value(2).toInt(), int(pskIndividual));
    EXPECT_EQ(row.value(3).toInt(), 10012);
    EXPECT_EQ(row.value(4).toInt(), 0);
    EXPECT_EQ(row.value(5).toString(), source.Comment());
    // The new source has 0 in OtherSourceID, and the row with that id must be there once the
    // insert is done.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM InformationSources WHERE "
                                    "InformationSourceID=0"))
                  .toString(),
              QStringLiteral("Individual Records only"));

    // A refused insert is reported and leaves the source unstored.
    TPedigreeSourceDetail refused;
    // The pattern names the PedigreeSources insert, so a statement for InformationSources would
    // still go through. After the refusal the source keeps the id -1 and so still counts as not
    // stored.
    record(QStringLiteral("INSERT INTO PedigreeSources"));
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_NO_THROW(fSource->updatePedigreeSource({}, *fPedigree, refused));
    EXPECT_EQ(refused.PedigreeSourceID(), -1);
}

TEST_F(PedigreeDBUpdate, aStoredSourceUpdatesTheMembersGivenAndIsRemoved)
{
    TPedigreeSourceDetail source;
    // Having an id is what makes the next call an UPDATE of that row instead of an insert.
    source.setPedigreeSourceID(811);
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(QDate(2022, 1, 2));
    source.setUpdateDate(std::move(date));
    source.setComment(QStringLiteral("Phone 'again'"));
    source.setOtherSourceID(9);
    record();
    fSource->updatePedigreeSource(
        {psiComment, psiUpdateDate, psiOtherSourceID}, *fPedigree, source);
    ASSERT_FALSE(fStatements.empty());
    // Columns follow member order and not the order given: the date, then the other source, then
    // the comment. OtherSourceID is a number and is written in place, so Comment takes :param1.
    // Just the last statement is compared, as others may run before it.
    EXPECT_EQ(fStatements.back().sql,
              QStringLiteral("UPDATE PedigreeSources SET UpdateDate=:param0, OtherSourceID=9, "
                             "Comment=:param1 WHERE PedigreeSourceID=811;"));
    // A date without a time is stored as midnight, in the same full form as one with a time.
    EXPECT_EQ(scalar(QStringLiteral("SELECT UpdateDate FROM PedigreeSources WHERE "
                                    "PedigreeSourceID=811"))
                  .toString(),
              QStringLiteral("2022-01-02 00:00:00"));

    record(QStringLiteral("UPDATE PedigreeSources"));
    scriptedPresenter().answerMessage(mrOk);
    // A failed update of a source is reported and thrown, whereas a failed insert or removal is
    // only reported.
    EXPECT_THROW(fSource->updatePedigreeSource({psiComment}, *fPedigree, source), TDatabaseError);

    record(QStringLiteral("DELETE FROM PedigreeSources"));
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_NO_THROW(fSource->removePedigreeSource(811));
    // Recording again without a pattern replaces the refusing recorder, so this second removal
    // reaches the table.
    record();
    fSource->removePedigreeSource(811);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT COUNT(*) FROM PedigreeSources WHERE "
                                       "PedigreeSourceID=811"))
                     .toBool());

    // A read-only user is stopped on all three paths: updating a stored source, removing one and
    // inserting a new one. The recorder is started once, so the single check at the end covers
    // them together.
    logOnReadOnly();
    record();
    fSource->updatePedigreeSource({psiComment}, *fPedigree, source);
    fSource->removePedigreeSource(811);
    TPedigreeSourceDetail fresh;
    fSource->updatePedigreeSource({}, *fPedigree, fresh);
    EXPECT_TRUE(fStatements.empty());
}

} // namespace
