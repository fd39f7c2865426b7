/*
 * Checks how the source stores individuals and what hangs on them: diagnoses, diseases,
 * decorations, test results and markers. The statements of the writers pass a recorder installed
 * in SetUp, which notes them and can refuse them, so a test can compare the SQL sent, the rows
 * stored and the state left in memory. Dependent rows need an individual that already has its
 * database id, which storedIndividual provides. Answers for the presenter and refusals must be set
 * before the call under test, and fSeen is cleared just before the statements that are to be
 * counted.
 */
#include "TSQLiteSource.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestationStatus.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QLocale>
#include <QSqlRecord>

#include <functional>

namespace {

struct TSeen
{
    QString sql;
    QVariantList values;
};

// The individuals' writers on the fixture database, with every statement recorded; a statement
// holding `refuse` is refused `refusals` times.
class PedigreeDBIndividuals : public TSQLiteSourceTest
{
protected:
    // The family gets the id of a fixture family but holds no individuals in memory, so what a
    // test adds is new while its PedigreeID is a real one. The recorder notes a statement before
    // deciding on it, so a refused one is in the list as well. Once fRefusals is down to 0,
    // matching statements go through again.
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        fPedigree.setDBPedigreeID(fixtures::kShowcaseID);
        fRecording.emplace([this](const QString &sql, const QVariantList &values) {
            fSeen.push_back({sql, values});
            if (!fRefuse.isEmpty() && sql.contains(fRefuse) && fRefusals > 0) {
                --fRefusals;
                return false;
            }
            return true;
        });
    }

    // The text may stand anywhere in the statement, and the refusals run out by themselves: with
    // 1, the first matching statement fails and the second goes through. A new call replaces the
    // former text and count.
    void refuse(const QString &text, int times = 1)
    {
        fRefuse = text;
        fRefusals = times;
    }
    // Counts attempts and not stored rows, since refused statements are in the list too.
    int countSeen(const QString &start) const
    {
        int n = 0;
        for (const TSeen &seen : fSeen)
            n += seen.sql.startsWith(start) ? 1 : 0;
        return n;
    }
    // Takes the text between the first opening and the first closing bracket, which in an INSERT
    // with a column list is that list: INSERT INTO T (A, B) VALUES (1, 2) gives A and B. The
    // columns must be parted by a comma and one space, or they stay in one piece.
    static QStringList insertColumns(const TSeen &seen)
    {
        const qsizetype open = seen.sql.indexOf(QLatin1Char('('));
        const qsizetype close = seen.sql.indexOf(QLatin1Char(')'));
        return seen.sql.mid(open + 1, close - open - 1).split(QStringLiteral(", "));
    }
    // A failed query and a query without rows both give an empty record, whose values are invalid
    // and whose contains() answers false. The check that a diagnosis is deleted relies on that.
    QSqlRecord row(const QString &sql)
    {
        QSqlQuery q(pedigreeDB());
        if (!q.exec(sql) || !q.next())
            return {};
        return q.record();
    }
    // The condition is pasted into the SQL, so callers quote their own strings in it.
    int count(const QString &table, const QString &where)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ")
                      + where)
            .toInt();
    }

    // A new individual of the showcase family, not yet stored.
    TSymbol &newIndividual(const QString &first, const QString &last)
    {
        // The pedigree makes and keeps the symbol, and the caller only borrows it. The number
        // follows the count after adding: the first individual gets 41, the second 42, so those
        // added in one test differ.
        TSymbol &sym = *fPedigree.addSymbol();
        sym.setFirstName(first);
        sym.setLastName(last);
        sym.setPtNo(QString::number(fPedigree.numSymbols() + 40));
        return sym;
    }
    TSymbol &storedIndividual()
    {
        TSymbol &sym = newIndividual(QStringLiteral("Nora"), QStringLiteral("Lane"));
        // The empty first argument names no fields, yet an individual without an id is inserted as
        // a whole row. The id it receives is what the dependent tables refer to.
        fSource->saveIndividual({}, sym, fPedigree.indexOfSymbol(&sym), fPedigree, nullptr);
        EXPECT_FALSE(sym.getDBID(PedigreeDB).isEmpty());
        return sym;
    }

    TPedigree fPedigree;
    std::vector<TSeen> fSeen;
    QString fRefuse;
    int fRefusals = 0;
};

// ---- Individuals ----

TEST_F(PedigreeDBIndividuals, anIndividualIsInsertedWithItsColumnsInOrderAndEmptyValuesLeftOut)
{
    // The names hold apostrophes, a backslash and a letter outside ASCII, which must come back
    // from the table unchanged.
    TSymbol &full = newIndividual(QStringLiteral("D'Arcy"), QStringLiteral("O'Brien \\ Ünal"));
    full.setDBID(RezuzDB, QStringLiteral("R-1"));
    full.setIndividualID(QStringLiteral("ID-7"));
    full.setSex(female);
    full.DOB().setAsDateTime(QDate(1961, 4, 5));
    full.DOD().setAsDateTime(QDate(2020, 1, 2));
    full.setAgeStr(QStringLiteral("58"));
    full.setPreviousName(QStringLiteral("Smith"));
    full.setMaidenName(QStringLiteral("Jones"));
    full.setKnownAs(QStringLiteral("Dee"));
    full.setComment({QStringLiteral("line one"), QStringLiteral("Ταυτότητα")});
    full.setAdditionalInfo({QStringLiteral("more")});
    full.setPopupInfo({QStringLiteral("pop")});
    full.setAddressLineOne(QStringLiteral("1 High St"));
    full.setAddressLineTwo(QStringLiteral("Flat 2"));
    full.setCity(QStringLiteral("Leeds"));
    full.setCounty(QStringLiteral("Yorks"));
    full.setCountry(QStringLiteral("UK"));
    full.setZip(QStringLiteral("LS1"));
    full.setNoIssueReason(QStringLiteral("why"));
    full.setHealthNum(QStringLiteral("123"));
    full.setText1(QStringLiteral("t1"));
    full.setText2(QStringLiteral("t2"));
    full.setProbandStatus(eProbands(2));
    full.setProbandPos(eProbandPos(1));
    // The status and position set above reach the table because the individual is listed here; the
    // next test shows that a visible one not listed stores 0.
    fPedigree.addProband(&full);
    // Has no names, dates or texts, so its INSERT shows which columns are left out when empty.
    TSymbol &bare = newIndividual(QString(), QString());

    fSource->saveIndividual({}, full, 0, fPedigree, nullptr);
    fSource->saveIndividual({}, bare, 1, fPedigree, nullptr);

    ASSERT_EQ(countSeen(QStringLiteral("INSERT INTO Individuals")), 2);
    // The comparison with this list is exact and in order, so a column that has moved fails as
    // well as one that is missing.
    const QStringList all =
        QStringLiteral("InternalIndividualID RezuzDatabaseID PedigreeID IndividualGender "
                       "UserIndividualID IDNum IndividualState AccessIonNumber "
                       "NumIndividualsRepresented BirthDate DeathDate Age DadID MumID "
                       "Forenames Surname OtherNames MaidenName OtherNameKnownAs "
                       "SymbolSet Proband ProbandPos Visible HideInfo DeletionNum pX pY "
                       "AdditionalInfo PopupInfo Comments AddressLine1 AddressLine2 City "
                       "County Country Zip Ethnicity PregnancyType AdoptionStatus "
                       "PregnancyNumber TwinID NoIssue NoIssueReason TestStatus "
                       "HealthNumber HealthNumVerified HealthNumFormat InternalInt1 "
                       "InternalInt2 InternalText1 InternalText2 lockToSymbol lockXDev "
                       "lockYDev")
            .split(QLatin1Char(' '));
    // The family shows pedigree-database ids, so OtherDatabaseID is the still empty own id.
    EXPECT_EQ(insertColumns(fSeen[0]), all);
    // Columns such as Age, DadID and HealthNumVerified are not among those removed: they are
    // written even when nothing was set. What drops out are the texts, the two dates and the ids
    // listed here.
    QStringList bareColumns = all;
    for (const char *left : {"RezuzDatabaseID", "UserIndividualID", "BirthDate",
                             "DeathDate",       "Forenames",        "Surname",
                             "OtherNames",      "MaidenName",       "OtherNameKnownAs",
                             "AdditionalInfo",  "PopupInfo",        "Comments",
                             "AddressLine1",    "AddressLine2",     "City",
                             "County",          "Country",          "Zip",
                             "NoIssueReason",   "HealthNumber",     "InternalText1",
                             "InternalText2"})
        bareColumns.removeOne(QString::fromLatin1(left));
    EXPECT_EQ(insertColumns(fSeen[1]), bareColumns);

    // Ids and the count only now; texts stored as typed, apostrophes and backslashes kept.
    ASSERT_FALSE(full.getDBID(PedigreeDB).isEmpty());
    EXPECT_NE(full.getDBID(PedigreeDB), bare.getDBID(PedigreeDB));
    // Each insert raises the count by one; saving the same individual again further down must not.
    EXPECT_EQ(fPedigree.NumAddedIndividuals(), 2);
    EXPECT_TRUE(fPedigree.WasUpdated());
    const QSqlRecord stored = row(QStringLiteral("SELECT * FROM Individuals WHERE "
                                                 "InternalIndividualID=")
                                  + full.getDBID(PedigreeDB));
    EXPECT_EQ(stored.value(QStringLiteral("Forenames")).toString(), QStringLiteral("D'Arcy"));
    EXPECT_EQ(stored.value(QStringLiteral("Surname")).toString(),
              QStringLiteral("O'Brien \\ Ünal"));
    // Each line of the list is stored with a closing CR LF, the last one included.
    EXPECT_EQ(stored.value(QStringLiteral("Comments")).toString(),
              QStringLiteral("line one\r\nΤαυτότητα\r\n"));
    // Compared through the source's own conversion, so the test does not fix the text form of a
    // stored date.
    EXPECT_EQ(stored.value(QStringLiteral("BirthDate")).toString(),
              fSource->dateToDBText(full.DOB()));
    EXPECT_EQ(stored.value(QStringLiteral("Proband")).toInt(), 2);
    EXPECT_EQ(stored.value(QStringLiteral("ProbandPos")).toInt(), 1);
    // True is stored as -1, the way Access keeps a yes/no value.
    EXPECT_EQ(stored.value(QStringLiteral("Visible")).toInt(), -1);
    EXPECT_EQ(stored.value(QStringLiteral("PedigreeID")).toInt(), fixtures::kShowcaseID);
    // A column left out of the INSERT must be NULL in the row and not an empty text.
    EXPECT_TRUE(row(QStringLiteral("SELECT * FROM Individuals WHERE InternalIndividualID=")
                    + bare.getDBID(PedigreeDB))
                    .value(QStringLiteral("RezuzDatabaseID"))
                    .isNull());

    // Stored now: an empty field set writes nothing more.
    fSeen.clear();
    fSource->saveIndividual({}, full, 0, fPedigree, nullptr);
    EXPECT_TRUE(fSeen.empty());
    EXPECT_EQ(fPedigree.NumAddedIndividuals(), 2);
}

TEST_F(PedigreeDBIndividuals, aHiddenProbandKeepsItsStatusAndOthersStoreNone)
{
    TSymbol &hidden = newIndividual(QStringLiteral("Hid"), QStringLiteral("Den"));
    // Being invisible is what keeps the status: this individual is not among the family's probands
    // either, yet 2 and 1 are stored. The visible one below, equally unlisted, stores 0.
    hidden.setVisible(false);
    hidden.setProbandStatus(eProbands(2));
    hidden.setProbandPos(eProbandPos(1));
    TSymbol &other = newIndividual(QStringLiteral("Not"), QStringLiteral("Listed"));
    other.setProbandStatus(eProbands(2)); // visible but not among the family's probands

    fSource->saveIndividual({}, hidden, 0, fPedigree, nullptr);
    fSource->saveIndividual({}, other, 1, fPedigree, nullptr);
    const QSqlRecord kept = row(QStringLiteral("SELECT * FROM Individuals WHERE "
                                               "InternalIndividualID=")
                                + hidden.getDBID(PedigreeDB));
    EXPECT_EQ(kept.value(QStringLiteral("Proband")).toInt(), 2);
    EXPECT_EQ(kept.value(QStringLiteral("ProbandPos")).toInt(), 1);
    EXPECT_EQ(row(QStringLiteral("SELECT * FROM Individuals WHERE InternalIndividualID=")
                  + other.getDBID(PedigreeDB))
                  .value(QStringLiteral("Proband"))
                  .toInt(),
              0);
}

TEST_F(PedigreeDBIndividuals, aLongIndividualIDIsCutToTwentyCharactersAndTheUserTold)
{
    TSymbol &sym = newIndividual(QStringLiteral("Ann"), QStringLiteral("Ray"));
    // Twenty-five letters, A to Y, of which the first twenty, A to T, remain. The cut is made in
    // the individual itself as well as in the row, so memory and table agree, and the save goes on
    // after the message.
    sym.setIndividualID(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    ui().answerMessage(mrOk);
    fSource->saveIndividual({}, sym, 0, fPedigree, nullptr);
    EXPECT_EQ(sym.individualID(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT UserIndividualID FROM Individuals WHERE "
                                    "InternalIndividualID=")
                     + sym.getDBID(PedigreeDB))
                  .toString(),
              QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Saving individual record"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Truncated IndividualID for Ann Ray [") + sym.PtNo()
                  + QStringLiteral("]"));
    EXPECT_EQ(ui().messages[0].content, QStringLiteral("Please check"));
}

TEST_F(PedigreeDBIndividuals, aFailedInsertIsTriedOnceMoreOutsideATransactionOnly)
{
    struct Case
    {
        const char *name;
        int refusals;
        bool inTransaction;
        bool stored;
        int attempts;
    };
    // One refusal outside a transaction is made good by the second attempt; two refusals use up
    // both, and the call throws. Inside a transaction the first refusal is final and the call
    // throws at once, which leaves it to the caller to roll back.
    const Case cases[] = {
        {"the second try succeeds", 1, false, true, 2},
        {"the second try fails too", 2, false, false, 2},
        {"no second try inside a transaction", 1, true, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one pedigree and one recorder. So the record and the presenter are
        // emptied here, and the count of added individuals is compared with its value at the start
        // of the case.
        fSeen.clear();
        ui().reset();
        TSymbol &sym = newIndividual(QStringLiteral("Try"), QString::fromLatin1(c.name));
        const int added = fPedigree.NumAddedIndividuals();
        refuse(QStringLiteral("INSERT INTO Individuals"), c.refusals);
        for (int i = 0; i < c.refusals; ++i)
            ui().answerMessage(mrOk);
        // Keeps the answer of beginTransaction, because rollbackTransaction has to be given it
        // after the attempt.
        bool began = false;
        if (c.inTransaction)
            began = fSource->beginTransaction();
        bool thrown = false;
        // Caught here so that the rollback below still runs after a failure, before the table is
        // counted.
        try {
            fSource->saveIndividual({}, sym, fPedigree.indexOfSymbol(&sym), fPedigree, nullptr);
        } catch (const TDatabaseError &) {
            thrown = true;
        }
        if (c.inTransaction)
            fSource->rollbackTransaction(began);
        EXPECT_EQ(thrown, !c.stored);
        EXPECT_EQ(countSeen(QStringLiteral("INSERT INTO Individuals")), c.attempts);
        // After a failure the individual has no id and is not counted, so a later save would
        // insert it anew and not try to update a row that does not exist.
        EXPECT_EQ(sym.getDBID(PedigreeDB).isEmpty(), !c.stored);
        EXPECT_EQ(fPedigree.NumAddedIndividuals(), added + (c.stored ? 1 : 0));
        // The name of the case serves as the surname, which singles out the row of this case.
        EXPECT_EQ(
            count(QStringLiteral("Individuals"),
                  QStringLiteral("Surname='") + QString::fromLatin1(c.name) + QStringLiteral("'")),
            c.stored ? 1 : 0);
        ASSERT_FALSE(ui().messages.empty());
        // The first report says that the program tries once more, unless it will not.
        EXPECT_EQ(ui().messages[0].content.contains(QLatin1String("try again once")),
                  !c.inTransaction);
    }
}

TEST_F(PedigreeDBIndividuals, anInsertWhoseConnectionCannotBeOpenedAgainIsNotTriedAgain)
{
    TSymbol &sym = newIndividual(QStringLiteral("Lost"), QStringLiteral("Line"));
    // One refusal is enough: the second attempt needs the connection opened again, and that fails
    // on the unusable string set next. The connection already open does not need the string, so
    // the first attempt still reaches the recorder.
    refuse(QStringLiteral("INSERT INTO Individuals"));
    DBConnections().Connections[std::size_t(PedigreeDB)].connectionStr =
        QStringLiteral("Provider=Nothing");
    // The report with its try-again note, the failed opening, its question (cancelled) and
    // the notice that the connection could not be checked.
    for (int answer : {mrOk, mrOk, mrCancel, mrOk})
        ui().answerMessage(answer);
    EXPECT_THROW(fSource->saveIndividual({}, sym, 0, fPedigree, nullptr), TDatabaseError);
    EXPECT_EQ(countSeen(QStringLiteral("INSERT INTO Individuals")), 1);
    EXPECT_TRUE(sym.getDBID(PedigreeDB).isEmpty());
    EXPECT_EQ(fPedigree.NumAddedIndividuals(), 0);
    ASSERT_EQ(ui().messages.size(), 4u);
    EXPECT_EQ(ui().messages[3].title, QStringLiteral("Checking pedigree database connection"));
}

TEST_F(PedigreeDBIndividuals, rowsWrittenInsideACheckPointGoWhenItIsCleared)
{
    // Carries 501, the id this disease has in the fixture database. The position 0 used below
    // relies on the disease list being empty when the test starts.
    Manifestations().addManifestation(QStringLiteral("Breast cancer"), 255, 0, 501, QString());
    TSymbol &sym = newIndividual(QStringLiteral("Check"), QStringLiteral("Point"));
    // Receives the position of the new diagnosis within the individual, which the writer needs to
    // find it.
    int index = -1;
    bool changed = false;
    sym.addManifestation(0, 40, 0, 1, 0, index, changed, -1);
    ui().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(fPedigree));
    fSource->saveIndividual({}, sym, 0, fPedigree, nullptr);
    fSource->saveIndividualManifestation(fPedigree, sym, index, nullptr);
    // Built once while the id is known, so the same rows are looked for after the clearing,
    // whatever that does to the id in memory.
    const QString where = QStringLiteral("InternalIndividualID=") + sym.getDBID(PedigreeDB);
    EXPECT_EQ(count(QStringLiteral("Individuals"), where), 1);
    EXPECT_EQ(count(QStringLiteral("IndividualManifestations"), where), 1);
    fSource->ClearCheckPoint(fPedigree);
    EXPECT_EQ(count(QStringLiteral("Individuals"), where), 0);
    EXPECT_EQ(count(QStringLiteral("IndividualManifestations"), where), 0);
}

TEST_F(PedigreeDBIndividuals, nothingIsWrittenForAReadOnlyFamilyOrAUserWhoMayOnlyRead)
{
    // Stored while writing is still allowed, so the calls below have a row they could change.
    // Their silence then comes from the refusal and not from a missing id.
    TSymbol &stored = storedIndividual();
    int index = -1;
    bool changed = false;
    stored.addManifestation(0, 1, 0, 2, 0, index, changed, -1);
    stored.Markers().AddMarker(QStringLiteral("D17S250"),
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
                               false);
    Manifestations().addManifestation(QStringLiteral("Reader's disease"), 255, 0, 999, QString());
    TSymbol &fresh = newIndividual(QStringLiteral("New"), QStringLiteral("One"));
    fSeen.clear();

    // The first bar is the flag of the family, tried here with two writers that receive the
    // pedigree. The second, from logOnReadOnly on, is the right of the user, and it also holds for
    // writers that are given no pedigree.
    fPedigree.setIsReadOnlyPedigree(true);
    fSource->saveIndividual({}, fresh, 1, fPedigree, nullptr);
    fSource->saveIndividualManifestation(fPedigree, stored, 0, nullptr);
    EXPECT_TRUE(fSeen.empty());
    fPedigree.setIsReadOnlyPedigree(false);

    logOnReadOnly();
    int id = 0;
    // Held as functions so that one loop can run them. Those that answer something must say that
    // nothing was made: -1 for a record, false for a marker set.
    const std::function<void()> writers[] = {
        [&] { fSource->saveIndividual({}, fresh, 1, fPedigree, nullptr); },
        [&] { fSource->saveIndividualManifestation(fPedigree, stored, 0, nullptr); },
        [&] { fSource->deleteIndManifestation(fPedigree, 0, stored); },
        [&] { EXPECT_EQ(fSource->createManifestationRecord(0, nullptr), -1); },
        [&] { fSource->saveIndividualSymbolDetail(stored, eSymbolTypes(3)); },
        [&] { fSource->deleteIndividualSymbol(stored, eSymbolTypes(3)); },
        [&] {
            fSource->saveIndTest(1,
                                 QStringLiteral("Mammogram"),
                                 45000,
                                 45001,
                                 stored.getDBID(PedigreeDB),
                                 1,
                                 QString(),
                                 false,
                                 -1,
                                 -1,
                                 nullptr);
        },
        [&] { fSource->writeIndMarkers(stored, nullptr); },
        [&] { fSource->CreateIndMarkerRecord(stored.getDBID(PedigreeDB), 601, 1, 2, 0, 0); },
        [&] {
            EXPECT_EQ(fSource->CreateMarkerRecord(QStringLiteral("1"),
                                                  true,
                                                  QStringLiteral("?"),
                                                  QStringLiteral("2"),
                                                  QStringLiteral("1"),
                                                  QString()),
                      -1);
        },
        [&] { EXPECT_FALSE(fSource->addMarkerSet(QStringLiteral("S"), QString(), id, 1)); },
        [&] { fSource->addMarkerSetMarker(QString(), 601, 1); },
        [&] { fSource->removeMarkerSetMarker(601, 1); },
    };
    for (const auto &write : writers)
        write();
    // The refusal is silent: no statement was sent, and no message was shown.
    EXPECT_TRUE(fSeen.empty());
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_TRUE(fresh.getDBID(PedigreeDB).isEmpty());
}

// ---- Diagnoses and diseases ----

TEST_F(PedigreeDBIndividuals, aDiagnosisIsInsertedWithItsDiseaseRowThenUpdatedAndDeleted)
{
    TSymbol &sym = storedIndividual();
    // Eighty characters, of which the row is expected to hold the first 72.
    const QString longName = QString(80, QLatin1Char('x'));
    Manifestations().addManifestation(longName, 255, 0, 999, QString());
    // With -1 the disease counts as having no row, so saving the diagnosis has to store the
    // disease first.
    Manifestations().getManifestation(0)->setDBID(-1);
    TManifestationStatuses statuses;
    // Slot 1: source only; slot 2: hospital only; slot 3: both.
    statuses.setConfirmationSource(1, QStringLiteral("Lab"));
    statuses.setHospital(2, QStringLiteral("St Mary's"));
    statuses.setConfirmationSource(3, QStringLiteral("Path"));
    statuses.setHospital(3, QStringLiteral("Royal"));
    statuses.setAgeDiagnosed(1, 41);
    statuses.setConfirmationStatus(1, 2);
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(QDate(2003, 2, 1));
    // Taken before the date is moved into the statuses below, after which the pointer is empty.
    const QString dateText = fSource->dateToDBText(*date);
    statuses.setDateDiagnosed(1, std::move(date));
    statuses.setComment(QStringLiteral("it's \\ noted"));
    int index = -1;
    bool changed = false;
    sym.addManifestation(0, statuses, index, changed, -1, 0);

    fSource->saveIndividualManifestation(fPedigree, sym, index, nullptr);

    const TIndManifestation &diagnosis = *sym.getManifestation(index);
    // Was -1 before the save: the new key is put into the shared disease list, and the diagnosis
    // and its row must both refer to it.
    const int diseaseID = Manifestations().getManifestation(0)->DBID();
    ASSERT_GE(diseaseID, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Manifestations WHERE ManifestationID=")
                     + QString::number(diseaseID))
                  .toString(),
              longName.left(72));
    ASSERT_GE(diagnosis.IndManifestationDBID(), 0);
    EXPECT_EQ(diagnosis.ManifestationTableDBID(), diseaseID);
    const QString where = QStringLiteral("SELECT * FROM IndividualManifestations WHERE "
                                         "IndividualManiestationsfID=")
                          + QString::number(diagnosis.IndManifestationDBID());
    QSqlRecord stored = row(where);
    EXPECT_EQ(stored.value(QStringLiteral("InternalIndividualID")).toString(),
              sym.getDBID(PedigreeDB));
    EXPECT_EQ(stored.value(QStringLiteral("ManifestationID")).toInt(), diseaseID);
    EXPECT_EQ(stored.value(QStringLiteral("AgeOfOnset1")).toInt(), 41);
    EXPECT_EQ(stored.value(QStringLiteral("Confirmation1")).toInt(), 2);
    EXPECT_EQ(stored.value(QStringLiteral("DateDiagnosed1")).toString(), dateText);
    // One column carries source and hospital, joined by the sign U+00AC. A source alone has no
    // sign, a hospital alone begins with it, and slot 3 with both gives Path, the sign and Royal.
    EXPECT_EQ(stored.value(QStringLiteral("ConfirmationSource1")).toString(),
              QStringLiteral("Lab"));
    EXPECT_EQ(stored.value(QStringLiteral("ConfirmationSource2")).toString(),
              QStringLiteral("\u00acSt Mary's"));
    EXPECT_EQ(stored.value(QStringLiteral("ConfirmationSource3")).toString(),
              QStringLiteral("Path\u00acRoyal"));
    EXPECT_EQ(stored.value(QStringLiteral("Comments")).toString(), QStringLiteral("it's \\ noted"));

    // Stored: the columns are updated, the disease is not rewritten; an emptied source is ''.
    TManifestationStatuses &own = sym.getManifestation(index)->ManifestationStatus();
    // The change goes through a reference to the diagnosis the individual holds, so it is what the
    // next save writes.
    own.setConfirmationSource(1, QString());
    own.setAgeDiagnosed(2, 52);
    fSeen.clear();
    fSource->saveIndividualManifestation(fPedigree, sym, index, nullptr);
    ASSERT_EQ(fSeen.size(), 1u);
    EXPECT_TRUE(fSeen[0].sql.startsWith(QLatin1String("UPDATE IndividualManifestations SET ")));
    // The disease is not set again, and the row is chosen by its own key, so this text must occur
    // neither among the columns nor in the condition.
    EXPECT_FALSE(fSeen[0].sql.contains(QLatin1String("ManifestationID=")));
    stored = row(where);
    EXPECT_EQ(stored.value(QStringLiteral("ConfirmationSource1")).toString(), QString());
    EXPECT_EQ(stored.value(QStringLiteral("AgeOfOnset2")).toInt(), 52);

    fSource->deleteIndManifestation(fPedigree, index, sym);
    EXPECT_FALSE(row(where).contains(QStringLiteral("Comments")));
}

TEST_F(PedigreeDBIndividuals, aDiagnosisWaitsForItsIndividualAndAFailureIsCountedNotThrown)
{
    Manifestations().addManifestation(QStringLiteral("Breast cancer"), 255, 0, 501, QString());
    int index = -1;
    bool changed = false;
    // Has no database id, so a diagnosis row would have nothing to refer to. The writer tells the
    // user and sends no INSERT.
    TSymbol &unsaved = newIndividual(QStringLiteral("Una"), QStringLiteral("Saved"));
    unsaved.addManifestation(0, 40, 0, 1, 0, index, changed, -1);
    ui().answerMessage(mrOk);
    fSource->saveIndividualManifestation(fPedigree, unsaved, index, nullptr);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Creating individual manifestation"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("The individual should have been added to the database."));
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("\"Una Saved [") + unsaved.PtNo()
                  + QStringLiteral("]\" is not in the database."));
    EXPECT_EQ(countSeen(QStringLiteral("INSERT")), 0);

    TSymbol &sym = storedIndividual();
    sym.addManifestation(0, 40, 0, 1, 0, index, changed, -1);
    // Other failures may already be counted in the source, so only the rise by one is compared.
    const int failures = fSource->writeFailuresNotPassedOn();
    refuse(QStringLiteral("INSERT INTO IndividualManifestations"));
    ui().answerMessage(mrOk);
    // Unlike a failed insert of an individual, this failure does not throw. The diagnosis keeps
    // -1, as one not yet stored, and the counter is how a caller can tell afterwards that
    // something was not written.
    EXPECT_NO_THROW(fSource->saveIndividualManifestation(fPedigree, sym, index, nullptr));
    EXPECT_EQ(sym.getManifestation(index)->IndManifestationDBID(), -1);
    EXPECT_EQ(fSource->writeFailuresNotPassedOn(), failures + 1);
    EXPECT_EQ(ui().messages.size(), 2u);
}

TEST_F(PedigreeDBIndividuals, aDiseaseIsFoundByItsStoredNameOrStoredOnce)
{
    struct Case
    {
        QString description;
        int expectedID; // 0: a new row
    };
    // 501 is the fixture row of that name, 0 asks for a new row whose id is kept in made, and -2
    // asks for that same id again. The order counts, since the third case relies on the row of the
    // second.
    const Case cases[] = {
        {QStringLiteral("Breast cancer"), 501},
        {QString(80, QLatin1Char('y')), 0},
        // The same long description again finds the row just made under its 72 characters.
        {QString(80, QLatin1Char('y')), -2},
    };
    int made = -1;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        // The ids 990 to 992 only serve to add the entries; each is set to -1 just below, so that
        // the writer has to go by the name.
        Manifestations().addManifestation(c.description, 255, 0, 990 + i, QString());
        const int position = Manifestations().numManifestations() - 1;
        Manifestations().getManifestation(position)->setDBID(-1);
        const int id = fSource->createManifestationRecord(position, nullptr);
        if (c.expectedID > 0)
            EXPECT_EQ(id, c.expectedID);
        else if (c.expectedID == 0)
            made = id;
        else
            EXPECT_EQ(id, made);
        EXPECT_EQ(Manifestations().getManifestation(position)->DBID(), id);
    }
    // The name is compared at its stored length. If all 80 characters were looked for, the third
    // case would not find the row of the second and would add another.
    EXPECT_EQ(count(QStringLiteral("Manifestations"),
                    QStringLiteral("Name='") + QString(72, QLatin1Char('y')) + QStringLiteral("'")),
              1);
    EXPECT_EQ(countSeen(QStringLiteral("INSERT INTO Manifestations")), 1);
}

// ---- Decorations ----

TEST_F(PedigreeDBIndividuals, aDecorationIsInsertedThenUpdatedAndDeletedByItsIndividualAndMark)
{
    TSymbol &sym = storedIndividual();
    const eSymbolTypes mark = eSymbolTypes(5);
    TSymDiagnosis record;
    record.AgeOfOnset1 = 30;
    record.Confirmed2 = true;
    sym.setSymbolDiagnoses(mark, record);
    const QString where = QStringLiteral("IndividualID=") + sym.getDBID(PedigreeDB)
                          + QStringLiteral(" AND SymbolID=5");

    fSource->saveIndividualSymbolDetail(sym, mark);
    // Here -1 says that a row exists, unlike the ids of diseases and diagnoses, where it says that
    // none does. After the deletion below the field is 0. The row itself is found by individual
    // and mark, not by this number.
    EXPECT_EQ(sym.getSymbolDiagnoses(mark).DBRecID, -1);
    QSqlRecord stored = row(QStringLiteral("SELECT * FROM individualSymbols WHERE ") + where);
    EXPECT_EQ(stored.value(QStringLiteral("AgeOfOnset1")).toInt(), 30);
    EXPECT_EQ(stored.value(QStringLiteral("Confirmation2")).toInt(), -1);

    // Read back because the save changed DBRecID in the individual's own record. Passing the older
    // copy to setSymbolDiagnoses would lose that sign of a stored row.
    record = sym.getSymbolDiagnoses(mark);
    record.AgeOfOnset2 = 44;
    record.Confirmed2 = false;
    sym.setSymbolDiagnoses(mark, record);
    fSource->saveIndividualSymbolDetail(sym, mark);
    // Still one row, so the second save updated it. The cleared confirmation must arrive as 0,
    // which an update that left out false values would miss.
    EXPECT_EQ(count(QStringLiteral("individualSymbols"), where), 1);
    stored = row(QStringLiteral("SELECT * FROM individualSymbols WHERE ") + where);
    EXPECT_EQ(stored.value(QStringLiteral("AgeOfOnset2")).toInt(), 44);
    EXPECT_EQ(stored.value(QStringLiteral("Confirmation2")).toInt(), 0);

    fSource->deleteIndividualSymbol(sym, mark);
    EXPECT_EQ(count(QStringLiteral("individualSymbols"), where), 0);
    EXPECT_EQ(sym.getSymbolDiagnoses(mark).DBRecID, 0);

    // An individual not yet stored has no row to hang it on.
    TSymbol &fresh = newIndividual(QStringLiteral("No"), QStringLiteral("Row"));
    // The details are the same as before, so only the missing id keeps the writer from sending a
    // statement.
    fresh.setSymbolDiagnoses(mark, record);
    fSeen.clear();
    fSource->saveIndividualSymbolDetail(fresh, mark);
    EXPECT_TRUE(fSeen.empty());
}

// ---- Test results ----

TEST_F(PedigreeDBIndividuals, aTestResultIsStoredWithEveryColumnOnceADayAndRefusedForAnUnknownTest)
{
    const QLocale former;
    // German writes 2,5 with a comma, which would break a number in SQL text, so 2.5 and 0.25 must
    // be written with a point whatever the default locale. The setting is program-wide, and the
    // former one is put back at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TSymbol &sym = storedIndividual();
    const QString id = sym.getDBID(PedigreeDB);
    // Morning and evening of one day differ only in the fraction of the day number, and the search
    // for an earlier result goes by the day.
    const double morning = qDateTimeToDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    const double evening = qDateTimeToDateTime(QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
    const double received = qDateTimeToDateTime(QDateTime(QDate(2024, 3, 9), QTime(12, 0)));
    // The two -1 arguments stand for no stored row and no given test id, so the test is found by
    // its name. A list as the last argument collects the statement, and a null one lets it run.
    auto save = [&](double date, double result, const QString &name, QStringList *list) {
        fSource->saveIndTest(2,
                             name,
                             date,
                             received,
                             id,
                             result,
                             QStringLiteral("it's \\ fine"),
                             true,
                             -1,
                             -1,
                             list);
    };

    save(morning, 2.5, QStringLiteral("Mammogram"), nullptr);
    const QString mine = QStringLiteral("Individual=") + id;
    ASSERT_EQ(count(QStringLiteral("IndividualTestResults"), mine), 1);
    const QSqlRecord stored =
        row(QStringLiteral("SELECT * FROM IndividualTestResults WHERE ") + mine);
    // 702 is the row under which the fixture database keeps the name Mammogram.
    EXPECT_EQ(stored.value(QStringLiteral("Test")).toInt(), 702);
    EXPECT_EQ(stored.value(QStringLiteral("TestDate")).toString(),
              QStringLiteral("2024-03-05 09:30:00"));
    EXPECT_EQ(stored.value(QStringLiteral("DateResultReceived")).toString(),
              QStringLiteral("2024-03-09 12:00:00"));
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("TestResult")).toDouble(), 2.5);
    EXPECT_EQ(stored.value(QStringLiteral("ResultPlusMinus")).toInt(), -1);
    EXPECT_EQ(stored.value(QStringLiteral("Description")).toString(),
              QStringLiteral("it's \\ fine"));

    // The same result later that day is not stored again; another result is.
    save(evening, 2.5, QStringLiteral("Mammogram"), nullptr);
    EXPECT_EQ(count(QStringLiteral("IndividualTestResults"), mine), 1);
    // Same day and same test but another result, so it counts as a new one and makes the second
    // row.
    save(evening, 3.0, QStringLiteral("Mammogram"), nullptr);
    EXPECT_EQ(count(QStringLiteral("IndividualTestResults"), mine), 2);

    // A result without a description, stored before with none (NULL) or an empty one, is not
    // stored again when the family is saved once more.
    for (const QVariant &stored :
         {QVariant(QMetaType::fromType<QString>()), QVariant(QString(""))}) {
        SCOPED_TRACE(stored.isNull() ? "NULL" : "empty");
        // The row of the former round must go first: its key 9901 is used again below, and the
        // count has to start from a single row.
        exec(QStringLiteral("DELETE FROM IndividualTestResults WHERE ") + mine
             + QStringLiteral(" AND TestResult = 7"));
        QSqlQuery insert(pedigreeDB());
        insert.prepare(QStringLiteral("INSERT INTO IndividualTestResults (IndividualTestID, "
                                      "Individual, Test, TestDate, TestResult, Description) "
                                      "VALUES (9901, :id, 702, '2024-03-05 09:30:00', 7, :d)"));
        insert.bindValue(QStringLiteral(":id"), id);
        insert.bindValue(QStringLiteral(":d"), stored);
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        // In Qt a QString() is null while QString("") is empty but not null. Each form handed in
        // is tried against each stored form, four pairs in all, and in SQL a plain comparison with
        // NULL would not find the row.
        for (const QString &description : {QString(), QString("")}) {
            fSource->saveIndTest(2,
                                 QStringLiteral("Mammogram"),
                                 evening,
                                 0,
                                 id,
                                 7,
                                 description,
                                 false,
                                 -1,
                                 -1,
                                 nullptr);
            EXPECT_EQ(count(QStringLiteral("IndividualTestResults"),
                            mine + QStringLiteral(" AND TestResult = 7")),
                      1);
        }
    }
    // Brings the count back to the two rows from before, on which the checks below are built.
    exec(QStringLiteral("DELETE FROM IndividualTestResults WHERE ") + mine
         + QStringLiteral(" AND TestResult = 7"));

    // An unknown test fails the write, asking nothing: its family is settled before writing.
    const std::size_t messagesBefore = ui().messages.size();
    EXPECT_THROW(save(morning, 1, QStringLiteral("Nonesuch"), nullptr), TDatabaseError);
    EXPECT_EQ(count(QStringLiteral("IndividualTestResults"), mine), 2);
    EXPECT_EQ(ui().messages.size(), messagesBefore);

    // Collected: one complete INSERT of eight columns with its new key; nothing written, and the
    // statement runs as it stands.
    QStringList list;
    save(morning, 0.25, QStringLiteral("Mammogram"), &list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list[0].startsWith(
        QLatin1String("INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, "
                      "TestDate, TestResult, DateResultReceived, ResultPlusMinus, Description) "
                      "VALUES (")));
    // In the collected form the values stand in the text itself, so the apostrophe is doubled
    // while the backslash stays single.
    EXPECT_TRUE(list[0].contains(QLatin1String(", 702, '2024-03-05 09:30:00', 0.25, "
                                               "'2024-03-09 12:00:00', -1, 'it''s \\ fine');")))
        << list[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("IndividualTestResults"), mine), 2);
    // Running the text by hand shows that it is complete, with no value left to be bound.
    exec(list[0]);
    EXPECT_EQ(count(QStringLiteral("IndividualTestResults"), mine), 3);
    QLocale::setDefault(former);
}

TEST_F(PedigreeDBIndividuals, aStoredTestResultIsUpdatedInEveryColumn)
{
    TSymbol &sym = storedIndividual();
    // The row begins with test 701 and result 0 and without dates or a description, so the values
    // checked below have to come from the update.
    exec(QStringLiteral("INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, "
                        "TestResult) VALUES (8801, ")
         + sym.getDBID(PedigreeDB) + QStringLiteral(", 701, 0)"));
    // A whole day number is midnight, and adding 1 to it gives the next day, so the result is
    // received on 3 January.
    const double date = qDateTimeToDateTime(QDateTime(QDate(2023, 1, 2), QTime(0, 0)));
    // The row id 8801 makes this an update. The name of the test can be empty because the test id
    // 702 is given, and the individual can be empty because the row is already tied to one.
    fSource->saveIndTest(1,
                         QString(),
                         date,
                         date + 1,
                         QString(),
                         1,
                         QStringLiteral("positive"),
                         true,
                         8801,
                         702,
                         nullptr);
    const QSqlRecord stored =
        row(QStringLiteral("SELECT * FROM IndividualTestResults WHERE IndividualTestID=8801"));
    EXPECT_EQ(stored.value(QStringLiteral("Test")).toInt(), 702);
    EXPECT_EQ(stored.value(QStringLiteral("TestDate")).toString(),
              QStringLiteral("2023-01-02 00:00:00"));
    EXPECT_EQ(stored.value(QStringLiteral("DateResultReceived")).toString(),
              QStringLiteral("2023-01-03 00:00:00"));
    EXPECT_EQ(stored.value(QStringLiteral("TestResult")).toInt(), 1);
    EXPECT_EQ(stored.value(QStringLiteral("ResultPlusMinus")).toInt(), -1);
    EXPECT_EQ(stored.value(QStringLiteral("Description")).toString(), QStringLiteral("positive"));
}

TEST_F(PedigreeDBIndividuals, onSqlServerTheSameDayIsADateDifference)
{
    // Changed after the connection is open, so only the choice of SQL text follows the new kind,
    // while SQLite still runs it.
    fModule->pedigreeDBType = dbtSQLServer;
    TSymbol &sym = storedIndividual();
    fSeen.clear();
    // SQLite cannot run the SQL Server text ("day" is no column there): the look-up is reported
    // and the write goes on.
    ui().answerMessage(mrOk);
    // 45000.5 is noon of that day. The test is given by its id 701, so no search by name comes in
    // between, and the search for the same day is the one statement that fails.
    fSource->saveIndTest(
        1, QString(), 45000.5, 0, sym.getDBID(PedigreeDB), 0, QString(), false, -1, 701, nullptr);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].content.contains(QLatin1String("no such column: day")))
        << ui().messages[0].content.toStdString();
    // A search that failed counts as nothing found, so the result is inserted and not lost.
    EXPECT_EQ(countSeen(QStringLiteral("INSERT INTO IndividualTestResults")), 1);
}

// ---- Markers ----

TEST_F(PedigreeDBIndividuals, markersAreInsertedThenUpdatedAndTheFirstFailureStopsTheRest)
{
    TSymbol &sym = storedIndividual();
    TIndMarkers &markers = sym.Markers();
    // The twelve numbers after the chromosome are three for each of four alleles: the first triple
    // 3, 255, 1 puts 3 into Allele1 and 255 into Colour1. The marker's id follows them.
    markers.AddMarker(QStringLiteral("D17S250"),
                      QStringLiteral("17"),
                      3,
                      255,
                      1,
                      4,
                      0,
                      2,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      601,
                      false);
    markers.AddMarker(QStringLiteral("D13S260"),
                      QStringLiteral("13"),
                      5,
                      0,
                      0,
                      6,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      602,
                      false);
    const QString mine = QStringLiteral("IndividualID=") + sym.getDBID(PedigreeDB);

    // The refusal hits the first INSERT, and the call throws before another is tried, so one
    // attempt is counted. Neither marker may then be marked as stored.
    refuse(QStringLiteral("INSERT INTO IndAlleles"));
    ui().answerMessage(mrOk);
    EXPECT_THROW(fSource->writeIndMarkers(sym, nullptr), TDatabaseError);
    EXPECT_EQ(countSeen(QStringLiteral("INSERT INTO IndAlleles")), 1);
    EXPECT_FALSE(markers.getMarker(0)->IsInDB());
    EXPECT_FALSE(markers.getMarker(1)->IsInDB());
    EXPECT_EQ(count(QStringLiteral("IndAlleles"), mine), 0);

    // The refusal is used up, so the same call now stores both markers. It inserts them because
    // IsInDB was left false after the failure.
    fSource->writeIndMarkers(sym, nullptr);
    EXPECT_TRUE(markers.getMarker(0)->IsInDB());
    EXPECT_TRUE(markers.getMarker(1)->IsInDB());
    EXPECT_EQ(count(QStringLiteral("IndAlleles"), mine), 2);

    // Changes the allele in place. The marker is already marked as stored, so the next save
    // updates its row and the count stays at two.
    markers.getMarker(0)->getAllele(2).allele = 9;
    markers.getMarker(0)->getAllele(2).origin = 15;
    fSource->writeIndMarkers(sym, nullptr);
    EXPECT_EQ(count(QStringLiteral("IndAlleles"), mine), 2);
    const QSqlRecord stored =
        row(QStringLiteral("SELECT * FROM IndAlleles WHERE MarkerID=601 AND ") + mine);
    EXPECT_EQ(stored.value(QStringLiteral("Allele1")).toInt(), 3);
    EXPECT_EQ(stored.value(QStringLiteral("Colour1")).toInt(), 255);
    EXPECT_EQ(stored.value(QStringLiteral("Allele2")).toInt(), 9);
    EXPECT_EQ(stored.value(QStringLiteral("Origin2")).toInt(), 15);
}

TEST_F(PedigreeDBIndividuals, storedMarkersAreUpdatedInOneStatementEachRowByItsOwnMarker)
{
    // Two individuals typed for the same two markers; only the first one's rows change.
    TSymbol &first = storedIndividual();
    TSymbol &second = storedIndividual();
    // Both individuals start with equal rows for the same markers, so an update whose condition
    // missed the individual would show in the rows of the second.
    for (TSymbol *sym : {&first, &second}) {
        sym->Markers().AddMarker(QStringLiteral("D17S250"),
                                 QStringLiteral("17"),
                                 1,
                                 1,
                                 1,
                                 1,
                                 1,
                                 1,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 601,
                                 false);
        sym->Markers().AddMarker(QStringLiteral("D13S260"),
                                 QStringLiteral("13"),
                                 2,
                                 2,
                                 2,
                                 2,
                                 2,
                                 2,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 602,
                                 false);
        fSource->writeIndMarkers(*sym, nullptr);
    }
    // Every column of each marker gets a value of its own: marker * 100 + allele * 10 + kind.
    TIndMarkers &markers = first.Markers();
    // For m 0, allele 2 and the colour the value is 600 + 20 + 2 = 622, and for m 1 it is 722. No
    // two of the values are equal, so one that lands in a wrong column or row is noticed.
    for (int m = 0; m < 2; ++m)
        for (int a = 1; a <= 4; ++a)
            markers.getMarker(m)->setAllele(a,
                                            {(m + 6) * 100 + a * 10 + 1,
                                             (m + 6) * 100 + a * 10 + 2,
                                             0,
                                             (m + 6) * 100 + a * 10 + 3});
    fSeen.clear();
    fSource->writeIndMarkers(first, nullptr);
    // One UPDATE serves both markers, so the statement has to choose the values for each row by
    // its marker.
    EXPECT_EQ(countSeen(QStringLiteral("UPDATE IndAlleles")), 1);
    EXPECT_EQ(countSeen(QStringLiteral("INSERT INTO IndAlleles")), 0);
    for (const int marker : {601, 602}) {
        const QSqlRecord stored =
            row(QStringLiteral("SELECT * FROM IndAlleles WHERE MarkerID=") + QString::number(marker)
                + QStringLiteral(" AND IndividualID=") + first.getDBID(PedigreeDB));
        // Marker 601 is m 0 and 602 is m 1 in the loop that set the values, which gives (0 + 6) *
        // 100 and (1 + 6) * 100.
        const int base = marker == 601 ? 600 : 700;
        for (int a = 1; a <= 4; ++a) {
            const QString n = QString::number(a);
            EXPECT_EQ(stored.value(QStringLiteral("Allele") + n).toInt(), base + a * 10 + 1)
                << marker << " allele " << a;
            EXPECT_EQ(stored.value(QStringLiteral("Colour") + n).toInt(), base + a * 10 + 2)
                << marker << " colour " << a;
            EXPECT_EQ(stored.value(QStringLiteral("Origin") + n).toInt(), base + a * 10 + 3)
                << marker << " origin " << a;
        }
    }
    const QString others = QStringLiteral("IndividualID=") + second.getDBID(PedigreeDB);
    // The second individual's rows must still hold the 1s and 2s they were stored with.
    EXPECT_EQ(count(QStringLiteral("IndAlleles"),
                    others
                        + QStringLiteral(" AND MarkerID=601 AND "
                                         "Allele1=1 AND Colour1=1")),
              1);
    EXPECT_EQ(count(QStringLiteral("IndAlleles"),
                    others
                        + QStringLiteral(" AND MarkerID=602 AND "
                                         "Allele1=2 AND Origin2=2")),
              1);

    // A marker listed twice is stored as its last entry has it, as writing each in turn left it.
    markers.AddMarker(QStringLiteral("D17S250"),
                      QStringLiteral("17"),
                      9,
                      9,
                      9,
                      9,
                      9,
                      9,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      601,
                      true);
    // The list now has two entries for marker 601, the first with 611 as its first allele and the
    // last with 9. One statement can give the row only one of them, and the last has to win.
    fSource->writeIndMarkers(first, nullptr);
    EXPECT_EQ(count(QStringLiteral("IndAlleles"),
                    QStringLiteral("IndividualID=") + first.getDBID(PedigreeDB)
                        + QStringLiteral(" AND MarkerID=601 AND Allele1=9 AND Origin2=9")),
              1);
}

TEST_F(PedigreeDBIndividuals, theMarkerWriterRefusesAFamilyOpenReadOnly)
{
    TSymbol &sym = storedIndividual();
    sym.Markers().AddMarker(
        QStringLiteral("D17S250"), QStringLiteral("17"), 3, 255, 1, 4, 0, 2, 0, 0, 0, 0, 0, 0, 601,
        false);
    const QString mine = QStringLiteral("IndividualID=") + sym.getDBID(PedigreeDB);
    // The marker writer is given no pedigree, so it judges by the base pedigree of the source,
    // which has to be set for the flag to have an effect.
    fSource->setBasePedigree(&fPedigree);
    fPedigree.setIsReadOnlyPedigree(true);
    ui().answerMessage(mrOk);
    TPedigreeDBWriter writer(*fSource);
    // The refusal leaves the marker unmarked as stored, so the same call can insert it once the
    // family is writable again.
    writer.writeIndMarkers(sym, nullptr);
    EXPECT_EQ(count(QStringLiteral("IndAlleles"), mine), 0);
    EXPECT_FALSE(sym.Markers().getMarker(0)->IsInDB());
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Genetic markers"));
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("The markers cannot be changed"));

    // Writable again: written.
    fPedigree.setIsReadOnlyPedigree(false);
    writer.writeIndMarkers(sym, nullptr);
    EXPECT_EQ(count(QStringLiteral("IndAlleles"), mine), 1);
    // Taken back so that the source does not keep a pointer to a member of this fixture beyond the
    // test.
    fSource->setBasePedigree(nullptr);
}

TEST_F(PedigreeDBIndividuals, markerSetsAndReferenceRowsAreAddedOnce)
{
    // A known name gives its row, told when asked; "?" and a new name make rows.
    ui().answerMessage(mrOk);
    // With true as the second argument a name already present is reported to the user. The answer
    // is the id of the existing row, and no second row is made for it.
    EXPECT_EQ(fSource->CreateMarkerRecord(QStringLiteral("17"),
                                          true,
                                          QStringLiteral("D17S250"),
                                          QStringLiteral("12"),
                                          QStringLiteral("1"),
                                          QString()),
              601);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].content, QStringLiteral("\"D17S250\" is already in the database."));
    const int question = fSource->CreateMarkerRecord(
        QStringLiteral("2"), true, QStringLiteral("?"), QString(), QString(), QString());
    const int named = fSource->CreateMarkerRecord(QStringLiteral("2"),
                                                  false,
                                                  QStringLiteral("D2S'1"),
                                                  QStringLiteral("4"),
                                                  QStringLiteral("3"),
                                                  QStringLiteral("Lab's"));
    EXPECT_NE(question, named);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MarkerName FROM GeneticMarkers WHERE MarkerID=")
                     + QString::number(named))
                  .toString(),
              QStringLiteral("D2S'1"));

    TSymbol &sym = storedIndividual();
    const QString mine = QStringLiteral("IndividualID=") + sym.getDBID(PedigreeDB);
    fSource->CreateIndMarkerRecord(sym.getDBID(PedigreeDB), named, 1, 2, 0, 0);
    // The individual already has a row for this marker, so the call changes nothing: there is
    // still one row, and Allele2 is 2 from the first call and not 8.
    fSource->CreateIndMarkerRecord(sym.getDBID(PedigreeDB), named, 7, 8, 0, 0);
    EXPECT_EQ(count(QStringLiteral("IndAlleles"), mine), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Allele2 FROM IndAlleles WHERE ") + mine).toInt(), 2);

    int setID = -1;
    ASSERT_TRUE(
        fSource->addMarkerSet(QStringLiteral("Set 'A'"), QStringLiteral("a \\ b"), setID, 17));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Description FROM MarkerSets WHERE MarkerSetID=")
                     + QString::number(setID))
                  .toString(),
              QStringLiteral("a \\ b"));
    // The empty first argument does not matter for the link, which is made from the marker's id
    // and the id that addMarkerSet gave.
    fSource->addMarkerSetMarker(QString(), named, setID);
    const QString inSet = QStringLiteral("SetID=") + QString::number(setID);
    EXPECT_EQ(count(QStringLiteral("GeneticMarkersSets"), inSet), 1);
    fSource->removeMarkerSetMarker(named, setID);
    EXPECT_EQ(count(QStringLiteral("GeneticMarkersSets"), inSet), 0);

    // A failing set insert is reported and answered false, its id left alone.
    refuse(QStringLiteral("INSERT INTO MarkerSets"));
    ui().answerMessage(mrOk);
    // A start value that a successful call would not give, so an assignment by the failing call
    // would show.
    int unchanged = -7;
    EXPECT_FALSE(fSource->addMarkerSet(QStringLiteral("B"), QString(), unchanged, 1));
    EXPECT_EQ(unchanged, -7);
}

} // namespace
