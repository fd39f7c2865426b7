// Writers of the rows under a pedigree: individuals, their diagnoses, decorations, test results
// and marker alleles, and the reference rows of diseases, markers and marker sets.

#include "database/uDiagnosisColumns.h"
#include "database/uIndividualColumns.h"
#include "database/uInsertCommand.h"
#include "database/uListedNames.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uProbands.h"
#include "model/uSymbols.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

QString number(int value)
{
    return QString::number(value);
}

// The INSERT of the builder's columns, and its values in order; the builder is reset after.
// The names are the writers' own, so a refusal is a fault of the program: thrown as a failed
// write.
std::pair<QString, QVariantList> takeInsert(const char *table)
{
    // This is the same shared builder that column() fills, so a writer must finish one INSERT
    // before it starts collecting columns for the next.
    TDBCommand &command = dbCommand();
    std::optional<TInsertStatement> insert = command.statement(QString::fromLatin1(table));
    // The reset stands before the check for a refusal, so the builder is emptied on the throwing
    // path as well and the next writer does not inherit these columns.
    command.resetStrings();
    if (!insert)
        throw TDatabaseError(command.errorString().toStdString());
    return {std::move(insert->sql), std::move(insert->values)};
}

// Adds a bound column to the builder; an empty value is left out.
void column(const char *name, const QString &value)
{
    // A column left out of the INSERT gets the default the table declares for it, or NULL where it
    // declares none.
    dbCommand().addStrings(QString::fromLatin1(name), value, true, false);
}

// Bound values one statement may carry on every engine (the smallest limit, SQLite's).
constexpr int kMostBoundValues = 999;

/**
 * Updates the stored rows of one individual's markers, as many markers in one statement as its
 * bound values allow: each allele column is set by MarkerID, the marker ids written in and the
 * values bound, so that one prepared statement serves every individual typed for the same markers.
 * A marker listed twice is written as its last entry has it.
 */
void updateStoredMarkers(TPedigreeDBSource &source,
                         int individualID,
                         const std::vector<TIndMarker *> &listed,
                         QStringList *outList)
{
    // The list without repeats, in order of first appearance; atOfID holds the place of each
    // marker id in it. For ids 5, 7, 5 the result is the third entry followed by the second.
    std::vector<TIndMarker *> markers;
    std::unordered_map<int, std::size_t> atOfID;
    for (TIndMarker *marker : listed) {
        // The repeats have to go because a CASE takes its first matching WHEN: with the same id
        // listed twice, the earlier entry would win.
        const auto [at, added] = atOfID.try_emplace(marker->DBID(), markers.size());
        if (added)
            markers.push_back(marker);
        else
            markers[at->second] = marker;
    }
    // Four alleles with three columns each bind 12 values per marker, and one more place is kept
    // for the individual's id. That gives (999 - 1) / 12 = 83 markers per statement, which bind 83
    // * 12 + 1 = 997 values.
    constexpr int columnsPerMarker = 12;
    constexpr std::size_t perStatement = (kMostBoundValues - 1) / columnsPerMarker;
    // Each column name stem is paired with the field it stores, so the loops below build the text
    // and pick the value from the same entry and cannot drift apart.
    constexpr std::pair<const char *, int TAllele::*> kAlleleColumns[] = {
        {"Allele", &TAllele::allele}, {"Colour", &TAllele::colour}, {"Origin", &TAllele::origin}};
    // With 200 markers this runs three times, for 83, 83 and 34 of them. An empty list writes no
    // statement at all.
    for (std::size_t first = 0; first < markers.size(); first += perStatement) {
        const std::size_t end = std::min(markers.size(), first + perStatement);
        QString sets;
        QVariantList values;
        values.reserve(qsizetype((end - first) * columnsPerMarker + 1));
        // The placeholders are positional, so values must be appended in the order the question
        // marks appear: allele number, then column, then marker. For markers 5 and 7 the text
        // begins "Allele1 = CASE MarkerID WHEN 5 THEN ? WHEN 7 THEN ? END".
        for (int a = 1; a <= 4; ++a) {
            for (const auto &[name, field] : kAlleleColumns) {
                sets += (sets.isEmpty() ? QString() : QStringLiteral(", "))
                        + QString::fromLatin1(name) + number(a)
                        + QStringLiteral(" = CASE MarkerID");
                for (std::size_t i = first; i < end; ++i) {
                    sets += QStringLiteral(" WHEN ") + number(markers[i]->DBID())
                            + QStringLiteral(" THEN ?");
                    values << markers[i]->getAllele(a).*field;
                }
                sets += QStringLiteral(" END");
            }
        }
        QString ids;
        // The IN list must name the same markers as the CASE branches. A CASE without ELSE yields
        // NULL, so a row of the individual outside the list would have its allele columns cleared.
        for (std::size_t i = first; i < end; ++i)
            ids += (i == first ? QString() : QStringLiteral(", ")) + number(markers[i]->DBID());
        // The id comes last because its placeholder stands in the WHERE clause, after those of the
        // SET list.
        values << individualID;
        source.writeStatement(QStringLiteral("UPDATE IndAlleles SET ") + sets
                                  + QStringLiteral(" WHERE (IndividualID=?) AND (MarkerID IN (")
                                  + ids + QStringLiteral("));"),
                              values,
                              outList);
    }
}

} // namespace

// ---- Individuals ----

void TPedigreeDBSource::saveIndividual(
    setSymInfo piIn, TSymbol &ind, int idx, TPedigree &pedigree, QStringList *outList)
{
    // A stored individual is passed to saveIndDetail with the requested parts in piIn; a new one
    // is inserted with all its columns, and piIn plays no part.
    if (pedigree.IsReadOnlyPedigree() || !fModule)
        return;
    // A PedigreeDB id on the symbol is the sign that its row exists.
    if (!ind.getDBID(PedigreeDB).isEmpty()) {
        saveIndDetail(piIn, ind, pedigree);
        pedigree.setWasUpdated(true);
        return;
    }

    // The key is drawn before the INSERT but given to the symbol only after the write has
    // succeeded.
    const int key = fModule->nextRecordID(QStringLiteral("InternalIndividualID"),
                                          QStringLiteral("Individuals"));
    QStringList warnings;
    // This must run before the columns are read from the symbol below, so that the row and the
    // symbol hold the same id text.
    truncateIndividualID(ind, warnings);
    // A hidden proband is kept out of the family's proband list while hidden, yet keeps its
    // status: a copy must not lose it.
    TIndividualValues row{*this};
    row.otherDatabase = pedigree.OtherDBType();
    row.newRow = true;
    row.keepsProband =
        pedigree.indIsProband(idx) || (!ind.visible() && ind.probandStatus() != noProband);
    row.individualKey = key;
    row.pedigreeID = pedigree.DBPedigreeID();

    dbCommand().resetStrings();
    // A column the connected database does not have is skipped, since naming it would make the
    // whole INSERT fail. The order of the names and the values both come from this one loop.
    for (const TIndividualColumn &c : individualColumns()) {
        if (dbHasColumn(*c.schema))
            dbCommand().addStrings(c.insertColumn(), c.get(ind, row), true, false);
    }
    const auto [sql, values] = takeInsert("Individuals");

    // Shared by the success and the failure path, so the user hears of a changed id in either
    // case. The box waits until the write attempt is over.
    auto showWarnings = [&warnings] {
        if (!warnings.isEmpty())
            showMessageDialog(QStringLiteral("Saving individual record"),
                              warnings.join(QStringLiteral("\r\n")),
                              QStringLiteral("Please check"),
                              cbOK,
                              0,
                              tiInformation);
    };
    // The retry, which may reopen the connection, is used only when the caller passes no outList.
    try {
        if (outList)
            writeStatement(sql, values, outList);
        else
            writeStatementWithRetry(sql, values);
    } catch (...) {
        // The symbol has already been changed by truncateIndividualID, so the warnings are due
        // even though no row was written; the failure then goes on to the caller.
        showWarnings();
        throw;
    }
    // Set only after the write: a symbol that carried an id without having a row would be sent to
    // saveIndDetail by the next save and not be inserted.
    ind.setDBID(PedigreeDB, number(key));
    pedigree.setNumAddedIndividuals(pedigree.NumAddedIndividuals() + 1);
    showWarnings();
    pedigree.setWasUpdated(true);
}

// Makes at most two attempts. When the first one fails, the error is shown, the connection is
// closed and opened again, and the statement is run once more; a failure of that second run is
// thrown to the caller.
void TPedigreeDBSource::writeStatementWithRetry(const QString &sql, const QVariantList &values)
{
    // Inside a check-point or a copy, opening the connection again would end the open
    // transaction: the failure is passed on at once.
    if (transactionOpen() || !fPedigreeConnection) {
        writeStatement(sql, values);
        return;
    }
    // The first attempt is checked against the family's lock as every write is; a lost lock is
    // not tried again.
    if (writeLockChecked(sql, values))
        return;
    // The error is reported while the failed connection is still at hand, before it is closed
    // below.
    showDBErrors(fPedigreeConnection->connection(), QString(), true);
    // The cached statements are dropped before the close, so that none prepared on the old
    // connection is used after the reopening.
    clearStatementCache();
    fPedigreeConnection->Close();
    if (!checkPedigreeConnection(true))
        throw TDatabaseError("The pedigree database could not be opened again.");
    // This run has no further fallback: what it throws reaches the caller.
    writeStatement(sql, values);
}

// Turns a TDatabaseError into a noted failure and a false result, so that the other records of a
// family can still be written. Exceptions of other types pass through. A caller learns of noted
// failures by comparing writeFailuresNotPassedOn() before and after, as CheckPedigreeOut does.
bool TPedigreeDBSource::writeNotPassedOn(const QString &sql,
                                         const QVariantList &values,
                                         QStringList *outList)
{
    try {
        writeStatement(sql, values, outList);
        return true;
    } catch (const TDatabaseError &) {
        noteWriteFailureNotPassedOn();
        return false;
    }
}

// ---- Diagnoses ----

void TPedigreeDBSource::saveIndividualManifestation(TPedigree &pedigree,
                                                    TSymbol &ind,
                                                    int idy,
                                                    QStringList *outList)
{
    // A diagnosis without a row is inserted, after its disease has been given a row if it lacks
    // one; a diagnosis with a row is updated. Database errors in either branch are noted and not
    // thrown.
    if (pedigree.IsReadOnlyPedigree() || !fModule)
        return;
    TIndManifestation *diagnosis = ind.getManifestation(idy);
    if (!diagnosis)
        return;
    const TManifestationStatuses &statuses = diagnosis->ManifestationStatus();

    // A negative key means that the diagnosis has no row yet.
    if (diagnosis->IndManifestationDBID() < 0) {
        // The diagnosis row refers to the individual by its stored id, so the individual has to be
        // written first.
        if (ind.getDBID(PedigreeDB).isEmpty()) {
            showMessageDialog(QStringLiteral("Creating individual manifestation"),
                              QStringLiteral("The individual should have been added to the "
                                             "database."),
                              QLatin1Char('"') + ind.generalID()
                                  + QStringLiteral("\" is not in the database."),
                              cbOK,
                              0,
                              tiError);
            return;
        }
        // ID() is the place of the disease in the Manifestations() list, not its database key; the
        // key is the DBID() of the entry found there.
        TManifestation *disease = Manifestations().getManifestation(diagnosis->ID());
        if (!disease)
            return;
        // createManifestationRecord sets the key on this same list entry, which is why DBID() is
        // read again afterwards instead of using the return value.
        if (disease->DBID() < 0)
            createManifestationRecord(diagnosis->ID(), outList);
        // The disease row could not be written (already reported): the diagnosis waits.
        if (disease->DBID() < 0)
            return;
        int key = -1;
        try {
            // Drawing a key can fail like a write, and writeNotPassedOn covers only the write
            // itself, so the failure is caught and noted here.
            key = fModule->nextRecordID(QStringLiteral("IndividualManiestationsfID"),
                                        QStringLiteral("IndividualManifestations"));
        } catch (const TDatabaseError &) {
            noteWriteFailureNotPassedOn();
            return;
        }
        TDiagnosisValues row{*this};
        row.diagnosisKey = key;
        row.individualID = ind.getDBID(PedigreeDB);
        row.diseaseID = disease->DBID();
        // The builder is reset only now because createManifestationRecord above fills and empties
        // the same one.
        dbCommand().resetStrings();
        // The INSERT goes through all the diagnosis columns, while the update below takes only
        // those marked as updated; the keys come from row.
        for (const TDiagnosisColumn &c : diagnosisColumns())
            column(c.column, c.get(statuses, c.slot, row));
        const auto [sql, values] = takeInsert("IndividualManifestations");
        if (!writeNotPassedOn(sql, values, outList))
            return;
        // Both keys are set only after the row is written. After a failure the diagnosis keeps its
        // negative key, and the next save tries the INSERT again.
        diagnosis->setIndManifestationDBID(key);
        diagnosis->setManifestationTableDBID(disease->DBID());
        pedigree.setWasUpdated(true);
        return;
    }

    // The update reads its values through the same column table as the INSERT, so a column added
    // there reaches both statements, provided it is marked as updated.
    beginUpdate(QStringLiteral("UPDATE IndividualManifestations SET "));
    const TDiagnosisValues values{*this};
    for (const TDiagnosisColumn &c : diagnosisColumns()) {
        if (c.updated)
            addUpdateValue(*this,
                           QString::fromLatin1(c.column),
                           c.get(statuses, c.slot, values),
                           c.form);
    }
    // The update is written by runUpdate and not by writeNotPassedOn, so the same conversion of a
    // failure into a note is repeated here.
    try {
        runUpdate(QStringLiteral(" WHERE IndividualManiestationsfID=")
                      + number(diagnosis->IndManifestationDBID()) + QStringLiteral(";"),
                  outList);
    } catch (const TDatabaseError &) {
        noteWriteFailureNotPassedOn();
        return;
    }
    pedigree.setWasUpdated(true);
}

// A diagnosis that was never stored has no row to remove and is passed over. Unlike the save, a
// failed delete is thrown to the caller.
void TPedigreeDBSource::deleteIndManifestation(TPedigree &pedigree, int idx, TSymbol &sym)
{
    if (pedigree.IsReadOnlyPedigree())
        return;
    const TIndManifestation *diagnosis = sym.getManifestation(idx);
    if (!diagnosis || diagnosis->IndManifestationDBID() < 0)
        return;
    writeStatement(QStringLiteral("DELETE FROM IndividualManifestations WHERE "
                                  "IndividualManiestationsfID=")
                   + number(diagnosis->IndManifestationDBID()) + QStringLiteral(";"));
}

// Returns the key of the disease's row, found or newly written, or -1 when there is none. The key
// is also set on the list entry, which is what saveIndividualManifestation looks at.
int TPedigreeDBSource::createManifestationRecord(int index, QStringList *outList)
{
    if (readOnlyUser() || !fModule)
        return -1;
    TManifestation *disease = Manifestations().getManifestation(index);
    if (!disease)
        return -1;
    // The name is stored cut to 72 characters, so it is looked up so too.
    const QString name = cutToWidth(disease->description(), 72);
    // A name the list holds in another letter case or accents is that disease.
    std::optional<TListedName> found;
    // A missing connection is thrown inside the try so that it ends like a failed lookup: noted,
    // with -1 returned. Going on without the lookup could add a second row for a listed disease.
    try {
        if (!fPedigreeConnection)
            throw TDatabaseError("The pedigree database is not open.");
        found = findListedNameOrTell(*fPedigreeConnection, kDiseaseList, name);
    } catch (const TDatabaseError &) {
        noteWriteFailureNotPassedOn();
        return -1;
    }
    if (found) {
        // With the key remembered, later diagnoses of this disease skip the lookup. Two list
        // entries whose names match the same row share its key.
        disease->setDBID(found->id);
        return found->id;
    }

    int key = -1;
    try {
        key = fModule->nextRecordID(QStringLiteral("ManifestationID"),
                                    QStringLiteral("Manifestations"));
    } catch (const TDatabaseError &) {
        noteWriteFailureNotPassedOn();
        return -1;
    }
    dbCommand().resetStrings();
    column("ManifestationID", number(key));
    // The cut name is stored, the same text the lookup used, so that a later lookup of this
    // disease finds the row.
    column("Name", name);
    column("Colour", number(disease->colour()));
    column("McKusick_Code", disease->McKusickCode());
    column("ICD10_Code", disease->ICD10Code());
    column("SNOMED_Code", disease->SNOMEDCode());
    column("Other_Code", disease->OtherCode());
    column("Other_Code_Name", disease->OtherCodeName());
    column("Pattern", number(disease->pattern()));
    column("areMalesAffected", QStringLiteral("0"));
    column("areFemalesAffected", QStringLiteral("0"));
    const auto [sql, values] = takeInsert("Manifestations");
    if (!writeNotPassedOn(sql, values, outList))
        return -1;
    // Reached only when the row exists; after a failed write the entry keeps its old key, and the
    // next diagnosis that needs it tries again.
    disease->setDBID(key);
    return key;
}

// ---- Decorations ----

void TPedigreeDBSource::saveIndividualSymbolDetail(TSymbol &ind,
                                                   eSymbolTypes ids,
                                                   QStringList *outList)
{
    // Empty when the individual has no stored id; a decoration row could not refer to it then, so
    // nothing is written.
    const std::optional<int> id = storedIndividualID(ind);
    if (readOnlyUser() || !id)
        return;
    TSymDiagnosis record = ind.getSymbolDiagnoses(ids);
    // DBRecID serves as a flag here: 0 means no row, anything else means there is one. The update
    // finds the row by IndividualID and SymbolID, not by DBRecID.
    if (record.DBRecID != 0) {
        beginUpdate(QStringLiteral("UPDATE individualSymbols SET "));
        addUpdateStrings(QStringLiteral("AgeOfOnset1"), number(record.AgeOfOnset1), true);
        addUpdateStrings(QStringLiteral("AgeOfOnset2"), number(record.AgeOfOnset2), true);
        addUpdateStrings(QStringLiteral("Confirmation1"), flagText(record.Confirmed1), true);
        addUpdateStrings(QStringLiteral("Confirmation2"), flagText(record.Confirmed2), true);
        runUpdate(QStringLiteral(" WHERE (IndividualID=") + number(*id) + QStringLiteral(") AND ")
                      + QStringLiteral("(SymbolID=") + number(int(ids)) + QStringLiteral(");"),
                  outList);
        return;
    }
    // The bound values follow the order of the column names. The two confirmations are stored as
    // -1 for true and 0 for false.
    writeStatement(QStringLiteral("INSERT INTO individualSymbols (IndividualID, SymbolID, "
                                  "AgeOfOnset1, AgeOfOnset2, Confirmation1, Confirmation2) "
                                  "VALUES (:param0, :param1, :param2, :param3, :param4, "
                                  ":param5);"),
                   {*id,
                    int(ids),
                    record.AgeOfOnset1,
                    record.AgeOfOnset2,
                    record.Confirmed1 ? -1 : 0,
                    record.Confirmed2 ? -1 : 0},
                   outList);
    // Any value other than 0 would do, since it only tells the next save to update. The record is
    // a copy, so it has to be put back into the symbol, and this happens after the write so that a
    // failed INSERT is tried as an INSERT again.
    record.DBRecID = -1;
    ind.setSymbolDiagnoses(ids, record);
}

void TPedigreeDBSource::deleteIndividualSymbol(TSymbol &ind, eSymbolTypes ids)
{
    const std::optional<int> id = storedIndividualID(ind);
    if (readOnlyUser() || !id)
        return;
    // The row is addressed by individual and symbol kind, so the delete does not depend on
    // DBRecID; when no row matches, nothing is removed and that is no error.
    writeStatement(QStringLiteral("DELETE FROM individualSymbols WHERE (IndividualID=")
                   + number(*id) + QStringLiteral(") AND ") + QStringLiteral("(SymbolID=")
                   + number(int(ids)) + QStringLiteral(");"));
    // The row is gone: a later save of the mark inserts it again.
    TSymDiagnosis record = ind.getSymbolDiagnoses(ids);
    record.DBRecID = 0;
    ind.setSymbolDiagnoses(ids, record);
}

// ---- Test results ----

void TPedigreeDBSource::saveIndTest(int testKind,
                                    const QString &testName,
                                    double testDate,
                                    double testReceived,
                                    const QString &indID,
                                    double testResult,
                                    const QString &testDesc,
                                    bool indtestPM,
                                    int indTestID,
                                    int testID,
                                    QStringList *outList)
{
    Q_UNUSED(testKind)
    if (readOnlyUser() || !fModule)
        return;

    // A test id of -1 asks for the test to be found by its name; with any other id the name is not
    // looked at.
    if (testID == -1) {
        if (!fPedigreeConnection)
            throw TDatabaseError("The pedigree database is not open.");
        const std::optional<TListedName> test =
            findListedNameOrTell(*fPedigreeConnection, kTestList, testName);
        // The tests of a family are settled before it is written (settleUnlistedTests); a
        // result left out here would be lost without a word, and a box per result would wait
        // on the user inside the write's transaction.
        if (!test)
            throw TDatabaseError("The test \"" + testName.toStdString()
                                 + "\" is not in the list of tests.");
        testID = test->id;
    }

    // A date not given (0) is stored as none. Earlier stores wrote day 0 (30 December 1899)
    // for it, which still counts as the same date, so such a result is not stored twice.
    const QString day = dateTimeToQDate(testDate).toString(QStringLiteral("yyyy-MM-dd"));
    // A result that is no number (none was given) is stored as none: no engine keeps nan or
    // inf alike.
    const bool hasResult = std::isfinite(testResult);
    // An empty QVariant that still carries the type double is bound as NULL, so a result of nan
    // ends up as no value in the column.
    const QVariant result =
        hasResult ? QVariant(testResult) : QVariant(QMetaType::fromType<double>());
    // The search for an equal result is made only when no outList is passed and the individual has
    // an id to search by.
    if (!outList && !indID.isEmpty()) {
        // The same result of the same test on the same day is stored once. A result without
        // a description is stored with none (NULL) or an empty one, and NULL equals nothing:
        // both count as empty, else each save of the family would store it again; so is a
        // result that is none.
        QString sameDay = fModule->pedigreeDialect().sameDayCondition(
            QStringLiteral("TestDate"), QStringLiteral(":param2"));
        if (testDate == 0)
            sameDay = QStringLiteral("(TestDate IS NULL) OR (") + sameDay + QLatin1Char(')');
        // The order must match the placeholders of the query below. With a result, the result is
        // :param3 and the description :param4; without one, TestResult is tested with IS NULL and
        // the description moves up to :param3.
        QVariantList values{testID, indID, day};
        if (hasResult)
            values << testResult;
        // A null QString would be bound as NULL, and a comparison with NULL is never true, so an
        // empty text is bound in its place to match what COALESCE gives.
        values << (testDesc.isNull() ? QStringLiteral("") : testDesc);
        // The date condition is set in its own brackets because it may contain an OR, which would
        // otherwise bind more loosely than the ANDs around it and match results of other
        // individuals.
        std::optional<QSqlQuery> same = readStatement(
            QStringLiteral("SELECT * FROM IndividualTestResults WHERE ((Test=:param0) AND "
                           "(Individual=:param1) AND (")
                + sameDay
                + (hasResult ? QStringLiteral(") AND (TestResult=:param3) AND "
                                              "(COALESCE(Description, '')=:param4));")
                             : QStringLiteral(") AND (TestResult IS NULL) AND "
                                              "(COALESCE(Description, '')=:param3));")),
            values);
        // When the search itself fails, the failure is noted and the result is still written; only
        // a match that was really found ends the method here.
        if (!same)
            noteWriteFailureNotPassedOn();
        else if (same->next())
            return;
    }

    // Exactly 0 becomes NULL and any other date the database's date text, for the test date and
    // the date of receipt alike.
    const auto dateValue = [](double date) {
        return date == 0 ? QVariant(QMetaType::fromType<QString>())
                         : QVariant(dbDateTimeText(date));
    };
    // These six values serve both statements. The INSERT puts the key and the individual in front,
    // which makes them :param2 to :param7; in the UPDATE they are :param0 to :param5. A change of
    // order has to be made in both texts.
    const QVariantList columns{
        testID, dateValue(testDate), result, dateValue(testReceived), indtestPM ? -1 : 0, testDesc};
    // An indTestID of -1 means a new result, which gets a fresh key; any other value names the row
    // to overwrite. The update leaves the individual of that row as it is.
    if (indTestID == -1) {
        const int key = fModule->nextRecordID(QStringLiteral("IndividualTestID"),
                                              QStringLiteral("IndividualTestResults"));
        writeStatement(QStringLiteral("INSERT INTO IndividualTestResults (IndividualTestID, "
                                      "Individual, Test, TestDate, TestResult, "
                                      "DateResultReceived, ResultPlusMinus, Description) VALUES "
                                      "(:param0, :param1, :param2, :param3, :param4, :param5, "
                                      ":param6, :param7);"),
                       QVariantList{key, indID} + columns,
                       outList);
    } else {
        writeStatement(QStringLiteral("UPDATE IndividualTestResults SET Test = :param0, "
                                      "TestDate = :param1, TestResult = :param2, "
                                      "DateResultReceived = :param3, ResultPlusMinus = :param4, "
                                      "Description = :param5 WHERE IndividualTestID=")
                           + number(indTestID) + QStringLiteral(";"),
                       columns,
                       outList);
    }
    if (!outList && basePedigree())
        basePedigree()->setWasUpdated(true);
}

// ---- Markers ----

void TPedigreeDBSource::writeIndMarkers(TSymbol &symbol, QStringList *outList)
{
    // Markers without a row are inserted one by one, and those with a row are gathered and handed
    // to updateStoredMarkers, which needs far fewer statements.
    const std::optional<int> id = storedIndividualID(symbol);
    if (readOnlyUser() || !id)
        return;
    // An individual of the family shown read only keeps its stored alleles, as its details do.
    if (const TPedigree *shown = basePedigree(); !outList && shown && shown->IsReadOnlyPedigree()
                                                 && shown->indexOfSymbol(&symbol) >= 0) {
        markersMayChange(true);
        return;
    }
    TIndMarkers &markers = symbol.Markers();
    // The markers with rows are updated together after the new rows are inserted.
    std::vector<TIndMarker *> stored;
    for (int i = 0; i < markers.numMarkers(); ++i) {
        TIndMarker &marker = *markers.getMarker(i);
        // The flag alone decides between INSERT and UPDATE; the table is not asked.
        if (marker.IsInDB()) {
            stored.push_back(&marker);
            continue;
        }
        dbCommand().resetStrings();
        column("IndividualID", number(*id));
        column("MarkerID", number(marker.DBID()));
        // Builds the names Allele1, Colour1, Origin1 up to Allele4, Colour4, Origin4, the same
        // twelve columns that updateStoredMarkers sets.
        for (int a = 1; a <= 4; ++a) {
            const TAllele &allele = marker.getAllele(a);
            const QByteArray n = QByteArray::number(a);
            // The joined name is a temporary that lives until the end of this statement, which is
            // long enough because column() makes its own QString from it.
            column(("Allele" + n).constData(), number(allele.allele));
            column(("Colour" + n).constData(), number(allele.colour));
            column(("Origin" + n).constData(), number(allele.origin));
        }
        const auto [sql, values] = takeInsert("IndAlleles");
        writeStatement(sql, values, outList);
        // Set after the write, so that a marker whose INSERT threw is still treated as new by the
        // next save.
        marker.setIsInDB(true);
    }
    updateStoredMarkers(*this, *id, stored, outList);
}

// Adds a row only where the individual has none for this marker; alleles already stored are left
// untouched. The colour and origin columns are not named, so they take the table's defaults.
void TPedigreeDBSource::CreateIndMarkerRecord(
    const QString &IndividualID, int MarkerID, int Allele1, int Allele2, int Allele3, int Allele4)
{
    if (readOnlyUser())
        return;
    std::optional<QSqlQuery> found =
        readStatement(QStringLiteral("SELECT * FROM IndAlleles WHERE (IndividualID=:param0) AND "
                                     "(MarkerID=:param1);"),
                      {IndividualID, MarkerID});
    // A failed read must not pass for "no row found", or a second row for the same marker could be
    // inserted.
    if (!found)
        throw TDatabaseError("The marker alleles could not be read.");
    if (found->next())
        return;
    // Releases the finished SELECT before the INSERT runs on the same table, so that no open
    // result set is in its way.
    found.reset();
    dbCommand().resetStrings();
    column("IndividualID", IndividualID);
    column("MarkerID", number(MarkerID));
    column("Allele1", number(Allele1));
    column("Allele2", number(Allele2));
    column("Allele3", number(Allele3));
    column("Allele4", number(Allele4));
    const auto [sql, values] = takeInsert("IndAlleles");
    writeStatement(sql, values);
}

// Returns the id of the marker with this name, found or newly inserted, or -1 when the user may
// only read or no data module is set. Database errors are thrown to the caller.
int TPedigreeDBSource::CreateMarkerRecord(const QString &Chromosome,
                                          bool report,
                                          const QString &Name,
                                          const QString &numAll,
                                          const QString &rank,
                                          const QString &Provenance)
{
    if (readOnlyUser() || !fModule)
        return -1;
    // The name "?" is exempt from the lookup, so each successful call with it adds another marker
    // of that name.
    if (Name != QLatin1String("?")) {
        if (!fPedigreeConnection)
            throw TDatabaseError("The pedigree database is not open.");
        // A name the list holds in another letter case or accents is that marker.
        const std::optional<TListedName> found =
            findListedNameOrTell(*fPedigreeConnection, kMarkerList, Name);
        if (found) {
            // The flag decides only whether the user is told; the id of the existing marker is
            // returned either way.
            if (report)
                showMessageDialog(QStringLiteral("Creating marker record"),
                                  QStringLiteral("The name of the marker must be unique."),
                                  QLatin1Char('"') + found->name
                                      + QStringLiteral("\" is already in the database."),
                                  cbOK,
                                  0,
                                  tiError);
            return found->id;
        }
    }
    const int key =
        fModule->nextRecordID(QStringLiteral("MarkerID"), QStringLiteral("GeneticMarkers"));
    dbCommand().resetStrings();
    column("MarkerID", number(key));
    column("MarkerName", Name);
    column("NumAlleles", numAll);
    column("Provenance", Provenance);
    column("Chromosome", Chromosome);
    column("Rank", rank);
    const auto [sql, values] = takeInsert("GeneticMarkers");
    writeStatement(sql, values);
    return key;
}

// Both the drawing of the key and the INSERT may fail; either way the result is false and ID keeps
// the value the caller gave it.
bool TPedigreeDBSource::addMarkerSet(const QString &newName,
                                     const QString &description,
                                     int &ID,
                                     int Chromosome)
{
    if (readOnlyUser() || !fModule)
        return false;
    try {
        const int key =
            fModule->nextRecordID(QStringLiteral("MarkerSetID"), QStringLiteral("MarkerSets"));
        // The two texts are bound, so quotes in a name or description cannot break the statement;
        // the key and the chromosome are integers and are written into it directly.
        writeStatement(QStringLiteral("INSERT INTO MarkerSets (MarkerSetID, Name, Description, "
                                      "Chromosome) VALUES(")
                           + number(key) + QStringLiteral(", :param0, :param1, ")
                           + number(Chromosome) + QStringLiteral(");"),
                       {newName, description});
        ID = key;
        return true;
    } catch (const TDatabaseError &) {
        return false;
    }
}

void TPedigreeDBSource::addMarkerSetMarker(const QString &mName, int mID, int sID)
{
    Q_UNUSED(mName)
    if (readOnlyUser() || !fModule)
        return;
    try {
        // No search is made for an existing pair of marker and set, so each call that succeeds
        // adds a row with its own key.
        const int key = fModule->nextRecordID(QStringLiteral("MarkerAndSetID"),
                                              QStringLiteral("GeneticMarkersSets"));
        writeStatement(QStringLiteral("INSERT INTO GeneticMarkersSets (MarkerAndSetID, MarkerID, "
                                      "SetID) VALUES(")
                       + number(key) + QStringLiteral(", ") + number(mID) + QStringLiteral(", ")
                       + number(sID) + QStringLiteral(");"));
    } catch (const TDatabaseError &) {
    }
}

void TPedigreeDBSource::removeMarkerSetMarker(int mID, int sID)
{
    if (readOnlyUser())
        return;
    try {
        // The pair is matched and not the row's own key, so all rows linking this marker to this
        // set go at once. The marker and the set themselves stay.
        writeStatement(QStringLiteral("DELETE FROM GeneticMarkersSets WHERE (markerID=")
                       + number(mID) + QStringLiteral(") AND (SetID=") + number(sID)
                       + QStringLiteral(");"));
    } catch (const TDatabaseError &) {
    }
}
