// The whole save: a family written in one pass (imports, copies, the window's save of a family
// that is not yet stored), its twin that collects the statements for another database, and the
// replacement of a stored family's rows.

#include "database/interfaces.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUnlistedTests.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// The ids the pass gives rows in memory. A pass whose own transaction rolls back puts them
// back, or the family would point at rows that were never kept and the next save would update
// nothing instead of inserting.
class TPassIds
{
public:
    explicit TPassIds(TPedigree &pedigree)
        : fNumAdded(pedigree.NumAddedIndividuals())
    {
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TSymbol &symbol = *pedigree.getSymbol(i);
            TIndividualIds ids;
            ids.id = symbol.getDBID(PedigreeDB);
            ids.risk = symbol.RiskInfoRec().ID();
            for (int d = 0; d < symbol.numManifestations(); ++d)
                ids.diagnoses.push_back(symbol.getManifestation(d)->IndManifestationDBID());
            for (int m = 0; m < symbol.Markers().numMarkers(); ++m) {
                ids.markers.push_back(symbol.Markers().getMarker(m)->IsInDB());
                ids.markerDefinitions.push_back(symbol.Markers().getMarker(m)->DBID());
            }
            for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark)
                ids.marks[std::size_t(mark)] =
                    symbol.getSymbolDiagnoses(eSymbolTypes(mark)).DBRecID;
            fIndividuals.push_back(std::move(ids));
        }
        for (int i = 0; i < pedigree.numRelationships(); ++i)
            fRelationships.push_back(pedigree.getRelationship(i)->PedigreeDBID());
        for (int i = 0; i < pedigree.famAttributes().number(); ++i)
            fAttributes.push_back(pedigree.famAttributes().getAttributes(i)->relDBID());
        for (int i = 0; i < pedigree.numAnnotations(); ++i)
            fAnnotations.push_back(pedigree.getAnnotation(i)->PedigreeDBID());
        for (int i = 0; i < Manifestations().numManifestations(); ++i)
            fDiseases.push_back(Manifestations().getManifestation(i)->DBID());
    }

    void restore(TPedigree &pedigree) const
    {
        pedigree.setNumAddedIndividuals(fNumAdded);
        for (int i = 0; i < pedigree.numSymbols() && i < int(fIndividuals.size()); ++i) {
            TSymbol &symbol = *pedigree.getSymbol(i);
            const TIndividualIds &ids = fIndividuals[std::size_t(i)];
            symbol.setDBID(PedigreeDB, ids.id);
            symbol.RiskInfoRec().setID(ids.risk);
            for (int d = 0; d < symbol.numManifestations() && d < int(ids.diagnoses.size()); ++d)
                symbol.getManifestation(d)->setIndManifestationDBID(ids.diagnoses[std::size_t(d)]);
            for (int m = 0; m < symbol.Markers().numMarkers() && m < int(ids.markers.size());
                 ++m) {
                symbol.Markers().getMarker(m)->setIsInDB(ids.markers[std::size_t(m)]);
                symbol.Markers().getMarker(m)->setDBID(ids.markerDefinitions[std::size_t(m)]);
            }
            for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark) {
                TSymDiagnosis record = symbol.getSymbolDiagnoses(eSymbolTypes(mark));
                record.DBRecID = ids.marks[std::size_t(mark)];
                symbol.setSymbolDiagnoses(eSymbolTypes(mark), record);
            }
        }
        for (int i = 0; i < pedigree.numRelationships() && i < int(fRelationships.size()); ++i)
            pedigree.getRelationship(i)->setPedigreeDBID(fRelationships[std::size_t(i)]);
        for (int i = 0; i < pedigree.famAttributes().number() && i < int(fAttributes.size()); ++i)
            pedigree.famAttributes().getAttributes(i)->setRelDBID(fAttributes[std::size_t(i)]);
        for (int i = 0; i < pedigree.numAnnotations() && i < int(fAnnotations.size()); ++i)
            pedigree.getAnnotation(i)->setPedigreeDBID(fAnnotations[std::size_t(i)]);
        for (int i = 0; i < Manifestations().numManifestations() && i < int(fDiseases.size()); ++i)
            Manifestations().getManifestation(i)->setDBID(fDiseases[std::size_t(i)]);
    }

private:
    struct TIndividualIds
    {
        QString id;
        int risk = -1;
        std::vector<int> diagnoses;
        std::vector<bool> markers;
        std::vector<int> markerDefinitions;
        std::array<int, enumCount<eSymbolTypes>> marks{};
    };
    int fNumAdded;
    std::vector<TIndividualIds> fIndividuals;
    std::vector<int> fRelationships;
    std::vector<int> fAttributes;
    std::vector<int> fAnnotations;
    std::vector<int> fDiseases;
};

// Every id of the rows below the family's own row, as if none were stored: what replacing a
// stored family deletes. Risk rows that were stored are inserted again; decorations keep their
// marks, since the pass inserts every decoration of an individual it inserts. Partnerships keep
// the ids of the family's rows, which are updated in place; any other id is forgotten.
void forgetFamilyRows(TPedigree &pedigree, const QSet<int> &keptPartnerships)
{
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol &symbol = *pedigree.getSymbol(i);
        symbol.setDBID(PedigreeDB, QString());
        if (symbol.RiskInfoRec().ID() >= 0)
            symbol.RiskInfoRec().setID(-2);
        for (int d = 0; d < symbol.numManifestations(); ++d)
            symbol.getManifestation(d)->setIndManifestationDBID(-1);
        for (int m = 0; m < symbol.Markers().numMarkers(); ++m)
            symbol.Markers().getMarker(m)->setIsInDB(false);
    }
    for (int i = 0; i < pedigree.numRelationships(); ++i) {
        TRelationship &relationship = *pedigree.getRelationship(i);
        if (!keptPartnerships.contains(relationship.PedigreeDBID()))
            relationship.setPedigreeDBID(-1);
    }
    for (int i = 0; i < pedigree.famAttributes().number(); ++i) {
        TFamAttributes &attributes = *pedigree.famAttributes().getAttributes(i);
        if (!keptPartnerships.contains(attributes.relDBID()))
            attributes.setRelDBID(-1);
    }
    for (int i = 0; i < pedigree.numAnnotations(); ++i)
        pedigree.getAnnotation(i)->setPedigreeDBID(-1);
}

bool holdsValue(const TSymDiagnosis &record)
{
    return record.DBRecID != 0 || record.AgeOfOnset1 != 0 || record.AgeOfOnset2 != 0
           || record.Confirmed1 || record.Confirmed2;
}

// A risk record that differs from a new one in any field: details a source read (a GEDCOM
// file's "_ER" or "_Height" lines, say) that the family must not lose for want of a row.
bool holdsDetails(const TRiskInfoRec &r)
{
    const TRiskInfoRec blank;
    return r.BoadiceaTest() != blank.BoadiceaTest()
           || r.BoadiceaTestResult() != blank.BoadiceaTestResult() || r.ER() != blank.ER()
           || r.PR() != blank.PR() || r.HER2() != blank.HER2() || r.CK14() != blank.CK14()
           || r.CK56() != blank.CK56() || r.IDCGrade() != blank.IDCGrade()
           || r.Oophorectomy() != blank.Oophorectomy()
           || r.OophorectomyAge() != blank.OophorectomyAge() || r.MLH1() != blank.MLH1()
           || r.MSH2() != blank.MSH2() || r.MSH6() != blank.MSH6() || r.CDKN2A() != blank.CDKN2A()
           || r.MSI() != blank.MSI() || r.CRClocation() != blank.CRClocation()
           || r.ExtraColonic() != blank.ExtraColonic() || r.MenarcheAge() != blank.MenarcheAge()
           || r.MenopauseStatus() != blank.MenopauseStatus()
           || r.MenopauseAge() != blank.MenopauseAge() || r.Hyperplasia() != blank.Hyperplasia()
           || r.Atypical() != blank.Atypical() || r.LCIS() != blank.LCIS()
           || r.HRTUse() != blank.HRTUse() || r.HRTLength() != blank.HRTLength()
           || r.HRTType() != blank.HRTType() || r.HRTAgo() != blank.HRTAgo()
           || r.Height() != blank.Height() || r.Weight() != blank.Weight();
}

// A couple whichever partner comes first, as a partnership's row holds them.
using TCouple = std::pair<const TSymbol *, const TSymbol *>;

TCouple coupleOf(const TSymbol *a, const TSymbol *b)
{
    return std::less<const TSymbol *>()(a, b) ? TCouple{a, b} : TCouple{b, a};
}

bool isStored(const TSymbol *sym)
{
    return sym && !sym->getDBID(PedigreeDB).isEmpty();
}

/**
 * The couples a family holds without a partnership object: those a source read (a GEDCOM
 * file's family records, a childless couple, a partner it added) before any layout made the
 * partnerships. Each gets the row the loader gives back as the couple, once: a couple the
 * family's partnerships already wrote, whichever partner comes first, or whose row the
 * database already has, is passed over. A partnership of the layout has no partner who is
 * not drawn, so the couple is also matched without such a partner. With a `firstAdded` of 0 or
 * more, only the couples with a partner from there on (an appended family's) are written.
 */
void saveCouplesWithoutPartnership(TPedigreeDBSource &source,
                                   TPedigree &pedigree,
                                   QStringList *outList,
                                   int firstAdded)
{
    std::set<const TSymbol *> added;
    for (int i = firstAdded; firstAdded >= 0 && i < pedigree.numSymbols(); ++i)
        added.insert(pedigree.getSymbol(i));
    const auto ours = [&](const TSymbol *mum, const TSymbol *dad) {
        return firstAdded < 0 || added.contains(mum) || added.contains(dad);
    };
    std::set<TCouple> written;
    for (int i = 0; i < pedigree.numRelationships(); ++i) {
        const TRelationship &relationship = *pedigree.getRelationship(i);
        written.insert(coupleOf(relationship.Mum(), relationship.Dad()));
    }
    const auto drawn = [](TSymbol *sym) -> TSymbol * {
        return sym && !sym->isDeleted() && sym->visible() ? sym : nullptr;
    };
    const auto alreadyWritten = [&](TSymbol *mum, TSymbol *dad) {
        return written.contains(coupleOf(mum, dad))
               || written.contains(coupleOf(drawn(mum), drawn(dad)));
    };
    const auto writeCouple = [&](TRelationship &couple) {
        source.saveRelationship(setRelInfo{}, couple, pedigree, outList);
        written.insert(coupleOf(couple.Mum(), couple.Dad()));
    };

    TFamAttributesList &attributesList = pedigree.famAttributes();
    for (int i = 0; i < attributesList.number(); ++i) {
        TFamAttributes &attributes = *attributesList.getAttributes(i);
        TSymbol *mum = attributes.Mum();
        TSymbol *dad = attributes.Dad();
        if (attributes.relDBID() >= 0 || !isStored(mum) || !isStored(dad) || !ours(mum, dad)
            || alreadyWritten(mum, dad))
            continue;
        TRelationship couple;
        couple.setMum(mum);
        couple.setDad(dad);
        couple.setAttributes(&attributes);
        writeCouple(couple);
        attributes.setRelDBID(couple.PedigreeDBID());
    }
    const TNoIssueRelationshipList &childless = pedigree.noIssueRelationshipList;
    for (int i = 0; i < childless.Count(); ++i) {
        const TNoIssueRelationship &entry = *childless.getRelationship(i);
        TSymbol *mum = pedigree.getSymbol(entry.partner1());
        TSymbol *dad = pedigree.getSymbol(entry.partner2());
        if (!isStored(mum) || !isStored(dad) || !ours(mum, dad) || alreadyWritten(mum, dad)
            || attributesList.locate(mum, dad) || attributesList.locate(dad, mum))
            continue;
        TRelationship couple;
        couple.setMum(mum);
        couple.setDad(dad);
        writeCouple(couple);
    }
}

// The loader names the family's author ("drawn by") from the Users row of the author's code.
// A database without that row (a new one, or a laptop the author never used) would give the
// family no author once reloaded: the row is written with the family, under its lock.
// An append may give the family the number system of the people it brings (their ids are kept
// in it): the family's row says so with them, and its own people's column of those ids holds
// their ids in it, not whatever a family without a system left there (the load never read it).
void storeNumberSystem(TPedigreeDBSource &source, const TPedigree &pedigree, int firstAdded)
{
    const TDBs system = pedigree.OtherDBType();
    std::optional<QSqlQuery> row = source.readStatement(
        QStringLiteral("SELECT NumberSystem FROM Pedigrees WHERE PedigreeID=:param0;"),
        {pedigree.DBPedigreeID()});
    if (!row)
        throw TDatabaseError("The family's number system could not be read.");
    const bool same = row->next() && intFromField(row->value(0), 0) == int(system);
    row.reset();
    if (same)
        return;
    source.writeStatement(
        QStringLiteral("UPDATE Pedigrees SET NumberSystem=:param0 WHERE PedigreeID=:param1;"),
        {int(system), pedigree.DBPedigreeID()});
    if (!hasOtherNumberSystem(system))
        return;
    for (int i = 0; i < firstAdded && i < pedigree.numSymbols(); ++i) {
        const TSymbol &ind = *pedigree.getSymbol(i);
        bool stored = false;
        const int key = ind.getDBID(PedigreeDB).toInt(&stored);
        if (stored)
            source.writeStatement(QStringLiteral("UPDATE Individuals SET OtherDatabaseID=:param0 "
                                                 "WHERE InternalIndividualID=:param1;"),
                                  {ind.getDBID(system), key});
    }
}

// A marker a family read to be appended types without a definition (none is stored while it is
// read) is defined with the family, found by its name when the installation has it by then;
// `defined` keeps those of the pass, so a marker named "?" is defined once.
void defineMarkers(TPedigreeDBSource &source,
                   const TPedigree &pedigree,
                   TSymbol &ind,
                   QHash<QString, int> &defined)
{
    TIndMarkers &markers = ind.Markers();
    for (int m = 0; m < markers.numMarkers(); ++m) {
        TIndMarker &marker = *markers.getMarker(m);
        if (marker.IsInDB() || marker.DBID() >= 0)
            continue;
        const QString key = marker.chromosome() + u'\n' + marker.Name();
        auto found = defined.constFind(key);
        if (found == defined.constEnd())
            found = defined.insert(
                key,
                source.CreateMarkerRecord(marker.chromosome(),
                                          false,
                                          marker.Name(),
                                          QStringLiteral("0"),
                                          QStringLiteral("0"),
                                          QStringLiteral("Pedigree ") + pedigree.PedigreeNumber()));
        marker.setDBID(*found);
    }
}

void storeAuthorRow(TPedigreeDBSource &source, const TPedigree &pedigree)
{
    const QString code = pedigree.CreatorUserCode();
    if (code.isEmpty())
        return;
    std::optional<QSqlQuery> user = source.readStatement(
        QStringLiteral("SELECT UserID FROM Users WHERE UserID=:param0;"), {code});
    if (!user)
        throw TDatabaseError("The author could not be looked up.");
    if (user->next())
        return;
    user.reset();
    // The family's own "drawn by" names the author only when the author is someone else: a
    // family read from a file carries the name of whoever wrote the file.
    const QString name =
        code == currentUser().userID() ? currentUser().Name() : pedigree.CreatedBy();
    if (name.isEmpty())
        return;
    source.writeStatement(QStringLiteral("INSERT INTO Users (UserID, Name, Permissions) VALUES "
                                         "(:param0, :param1, 0);"),
                          {code, name});
}

// Switches the lock timer off for the pass and on again afterwards, when it was running: a
// refresh fired from inside the pass would write the lock row in the middle of it.
class TLockTimerPause
{
public:
    explicit TLockTimerPause(QTimer *timer)
        : fTimer(timer)
        , fWasActive(timer && timer->isActive())
    {
        if (fWasActive)
            fTimer->stop();
    }
    ~TLockTimerPause()
    {
        if (fWasActive && fTimer)
            fTimer->start();
    }
    TLockTimerPause(const TLockTimerPause &) = delete;
    TLockTimerPause &operator=(const TLockTimerPause &) = delete;

private:
    QTimer *fTimer;
    bool fWasActive;
};

} // namespace

// ---- date order ----

QString dateOrderLetters(const QString &shortDateFormat)
{
    // The statement's text holds the letters between its head and its "; ".
    const QString statement = TPedigreeDataModule::sqlServerDateFormatStatement(shortDateFormat);
    const QString head = QStringLiteral("SET DATEFORMAT ");
    return statement.mid(head.size(), statement.size() - head.size() - 2);
}

QString dateOrderLetters()
{
    return dateOrderLetters(shortDateFormat());
}

// ---- the pass ----

void TPedigreeDBSource::savePedigreeManifestations(TPedigree &pedigree, QStringList *outList)
{
    if (pedigree.IsReadOnlyPedigree())
        return;
    for (int idx = 0; idx < Manifestations().numManifestations(); ++idx)
        savePedigreeManifestation(pedigree, idx, outList);
    pedigree.setWasUpdated(true);
}

void TPedigreeDBSource::saveIndividuals(TPedigree &pedigree, QStringList *outList, int first)
{
    if (pedigree.IsReadOnlyPedigree())
        return;
    QHash<QString, int> markersDefined;
    for (int idx = std::max(first, 0); idx < pedigree.numSymbols(); ++idx) {
        TSymbol &ind = *pedigree.getSymbol(idx);
        const bool inserted = ind.getDBID(PedigreeDB).isEmpty();
        saveIndividual(setSymInfo{}, ind, idx, pedigree, outList);
        const QString indID = ind.getDBID(PedigreeDB);
        if (indID.isEmpty())
            continue; // not stored (refused): nothing can hang under it
        // Statements collected for another database name the definitions this one has.
        if (!outList && !readOnlyUser())
            defineMarkers(*this, pedigree, ind, markersDefined);
        writeIndMarkers(ind, outList);
        // -2 marks a record for insertion; a record never stored that holds details (read by
        // a source) is inserted too.
        const TRiskInfoRec &risk = ind.RiskInfoRec();
        if (risk.ID() == -2 || (risk.ID() == -1 && holdsDetails(risk)))
            saveRiskInfo(ind.RiskInfoRec(), indID.toInt(), outList);
        for (int d = 0; d < ind.numManifestations(); ++d)
            saveIndividualManifestation(pedigree, ind, d, outList);
        saveTestResultsOf(ind, outList);
        if (inserted)
            saveDecorationsOf(ind, outList);
    }
    pedigree.setWasUpdated(true);
}

void TPedigreeDBSource::saveTestResultsOf(TSymbol &ind, QStringList *outList)
{
    // Every result as a new row of a new test: the test's id and the row's key are found by the
    // writer, also for a collected statement, and a result already stored is not stored twice.
    const QString indID = ind.getDBID(PedigreeDB);
    for (const auto &test : ind.testResults())
        saveIndTest(test->ttKind,
                    test->ttTest,
                    test->ttDate,
                    test->ttDateReceived,
                    indID,
                    test->ttResult,
                    test->ttDetail,
                    test->ttBit,
                    -1,
                    -1,
                    outList);
}

void TPedigreeDBSource::saveDecorationsOf(TSymbol &ind, QStringList *outList)
{
    // The individual row is new, so none of its decorations has a row yet, whatever its mark
    // says (a copied family keeps the marks of the database it came from): each is inserted.
    for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark) {
        TSymDiagnosis record = ind.getSymbolDiagnoses(eSymbolTypes(mark));
        if (!holdsValue(record))
            continue;
        record.DBRecID = 0;
        ind.setSymbolDiagnoses(eSymbolTypes(mark), record);
        saveIndividualSymbolDetail(ind, eSymbolTypes(mark), outList);
    }
}

void TPedigreeDBSource::saveRelationships(TPedigree &pedigree, QStringList *outList)
{
    if (pedigree.IsReadOnlyPedigree())
        return;
    for (int idx = 0; idx < pedigree.numRelationships(); ++idx)
        saveRelationship(setRelInfo::all(), *pedigree.getRelationship(idx), pedigree, outList);
    saveCouplesWithoutPartnership(*this, pedigree, outList, -1);
}

void TPedigreeDBSource::runSavePass(TPedigree &pedigree,
                                    QStringList *outList,
                                    const std::function<void()> &beforePartnerships,
                                    int firstAdded)
{
    savePedigreeManifestations(pedigree, outList);
    saveIndividuals(pedigree, outList, firstAdded);
    if (beforePartnerships)
        beforePartnerships();
    // An append leaves the family's own partnerships and annotations as they are stored: the
    // added family's couples and annotations are the ones without rows.
    if (firstAdded >= 0)
        saveCouplesWithoutPartnership(*this, pedigree, outList, firstAdded);
    else
        saveRelationships(pedigree, outList);
    for (int idx = 0; idx < pedigree.numAnnotations(); ++idx) {
        TAnnotation &annotation = *pedigree.getAnnotation(idx);
        if (firstAdded < 0 || annotation.PedigreeDBID() < 0)
            savePedigreeObject(pedigree, annotation, outList);
    }
}

namespace {

/** `reason`, when known, is what stopped the pass (a writer's thrown error). */
void tellNotSaved(const QString &title, const QString &reason = QString())
{
    showMessageDialog(title,
                      QStringLiteral("Pedigree has not been completely saved"),
                      reason,
                      cbOK,
                      0,
                      tiWarning);
}

} // namespace

bool TPedigreeDBSource::runPassOrReport(TPedigree &pedigree,
                                        QStringList *outList,
                                        const QString &title,
                                        int firstAdded)
{
    // Some writers report a failure and keep it to themselves (diagnoses, disease rows, risk
    // rows), as their other callers want; the pass learns of those from the count.
    const int failuresBefore = writeFailuresNotPassedOn();
    // One failure, one message: the database's report of the first statement that failed is held
    // and told as the reason the family was not completely saved; the writers that go on after
    // it would each report again.
    std::optional<THeldDBReports> held;
    if (fPedigreeConnection)
        held.emplace(fPedigreeConnection->connection());
    bool thrown = false;
    QString reason;
    try {
        runSavePass(pedigree, outList, {}, firstAdded);
    } catch (const TLockLostError &) {
        // The user has been told that another workstation has the family now.
        return false;
    } catch (const std::exception &error) {
        // A writer that stopped for another reason than a failing statement (a result's test not
        // in the list) names it in what it threw.
        thrown = true;
        reason = QString::fromLocal8Bit(error.what());
    }
    if (!thrown && writeFailuresNotPassedOn() == failuresBefore)
        return true;
    tellNotSaved(title, held ? held->reason(reason) : reason);
    return false;
}

bool TPedigreeDBSource::savePedigree(TPedigree &pedigree, bool /*Update*/)
{
    if (pedigree.IsReadOnlyPedigree() || !fPedigreeConnection)
        return false;
    return saveInTransaction(pedigree, -1);
}

bool TPedigreeDBSource::saveAppendedIndividuals(TPedigree &pedigree, int firstAdded)
{
    // A family not stored yet is stored whole by its own save; a family that may not be written
    // keeps the append in memory only, as every other change of it.
    if (pedigree.IsReadOnlyPedigree() || readOnlyUser() || !fPedigreeConnection
        || pedigree.DBPedigreeID() < 0 || firstAdded >= pedigree.numSymbols())
        return true;
    // The family's own people that have no row yet (a new family's row made for the append) are
    // stored with the added ones: the added ones' links count them.
    int first = std::max(firstAdded, 0);
    for (int i = 0; i < first; ++i)
        if (pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty()) {
            first = i;
            break;
        }
    if (!saveInTransaction(pedigree, first))
        return false;
    // A source hands over the results it read as it read them, without the texts the drawing
    // shows (a load makes them from the stored rows): they are read back as a load reads them.
    for (int i = first; i < pedigree.numSymbols(); ++i) {
        TSymbol *symbol = pedigree.getSymbol(i);
        if (!symbol->getDBID(PedigreeDB).isEmpty() && !getTestResults(pedigree, symbol))
            break; // reported; the rows are stored and show at the next opening
    }
    return true;
}

bool TPedigreeDBSource::saveInTransaction(TPedigree &pedigree, int firstAdded)
{
    if (refuseAndTellAnotherFamily(pedigree.DBPedigreeID(), QStringLiteral("Saving pedigree")))
        return false;
    // The pass can be long: the lock is made fresh before it, and found ours again inside it.
    // The tests the user lets be added go into the list with the family, or not at all.
    std::vector<TNamedTest> testsToAdd;
    if (!refreshHeldLock()
        || !settleUnlistedTests(*this, pedigree, QStringLiteral("Saving pedigree"), testsToAdd))
        return false;
    const TLockTimerPause pause(LockTimer());
    const TPassIds formerIds(pedigree);
    // One transaction for the whole pass when the caller has none open: a large family costs
    // one commit, and a failure leaves nothing half written.
    TWriteTransaction transaction(*this);
    const QString title = QStringLiteral("Saving pedigree");
    // The failing statement's report is the reason of the one message (as in the pass).
    const THeldDBReports held(fPedigreeConnection->connection());
    bool saved = true;
    try {
        if (!addUnlistedTests(*this, testsToAdd))
            throw TDatabaseError("The tests could not be added to the list of tests.");
        storeAuthorRow(*this, pedigree);
        if (firstAdded >= 0)
            storeNumberSystem(*this, pedigree, firstAdded);
    } catch (const TLockLostError &) {
        saved = false; // the user has been told that another workstation has the family now
    } catch (const std::exception &error) {
        tellNotSaved(title, held.reason(QString::fromLocal8Bit(error.what())));
        saved = false;
    }
    saved = saved && runPassOrReport(pedigree, nullptr, title, firstAdded);
    if (saved && !transaction.commit()) {
        showDBErrors(fPedigreeConnection->connection());
        tellNotSaved(title, held.reason());
        saved = false;
    }
    if (!saved && transaction.began()) {
        transaction.rollback();
        formerIds.restore(pedigree);
    }
    if (saved && firstAdded < 0)
        pedigree.setFromDatabase(true);
    pedigree.setWasUpdated(true);
    return saved;
}

bool TPedigreeDBSource::saveSQLPedigree(TPedigree &pedigree, QStringList &outList)
{
    if (!fPedigreeConnection)
        return false;
    return runPassOrReport(pedigree, &outList, QStringLiteral("Saving SQL pedigree"));
}

std::vector<TPedigreeDBSource::TKeptPartnership>
TPedigreeDBSource::readKeptPartnerships(int pedigreeID)
{
    std::optional<QSqlQuery> rows = readStatement(
        QStringLiteral(
            "SELECT RelationshipID, Spouse1, Spouse2 FROM Relationships WHERE PedigreeID=:param0;"),
        {pedigreeID});
    if (!rows)
        throw TDatabaseError("The partnerships could not be read.");
    std::vector<TKeptPartnership> kept;
    while (rows->next())
        kept.push_back({rows->value(0).toInt(), rows->value(1), rows->value(2)});
    return kept;
}

void TPedigreeDBSource::movePartnersToNewRows(TPedigree &pedigree,
                                              const std::vector<TKeptPartnership> &kept,
                                              const QHash<int, int> &formerRowToIndex)
{
    QSet<int> inMemory;
    for (int i = 0; i < pedigree.numRelationships(); ++i)
        inMemory.insert(pedigree.getRelationship(i)->PedigreeDBID());
    for (int i = 0; i < pedigree.famAttributes().number(); ++i)
        inMemory.insert(pedigree.famAttributes().getAttributes(i)->relDBID());
    // A partner's new row, or no partner when the former row is not one of the family's.
    const auto newRow = [&](const QVariant &former) -> QVariant {
        bool ok = false;
        const int row = former.toInt(&ok);
        const int index = ok && !former.isNull() ? formerRowToIndex.value(row, -1) : -1;
        if (index < 0)
            return QVariant(QMetaType(QMetaType::Int));
        bool stored = false;
        const int id = pedigree.getSymbol(index)->getDBID(PedigreeDB).toInt(&stored);
        return stored ? QVariant(id) : QVariant(QMetaType(QMetaType::Int));
    };
    for (const TKeptPartnership &row : kept) {
        if (!inMemory.contains(row.id)) {
            // No partnership of the family in memory: replaced whole, the family has none.
            writeStatement(
                QStringLiteral("DELETE FROM Relationships WHERE RelationshipID=:param0;"),
                {row.id});
            continue;
        }
        writeStatement(QStringLiteral("UPDATE Relationships SET Spouse1=:param0, Spouse2=:param1 "
                                      "WHERE RelationshipID=:param2;"),
                       {newRow(row.spouse1), newRow(row.spouse2), row.id});
    }
}

bool TPedigreeDBSource::updatePedigree(TPedigree &pedigree)
{
    if (pedigree.IsReadOnlyPedigree() || !fPedigreeConnection || !refreshHeldLock())
        return false;
    const TLockTimerPause pause(LockTimer());
    if (!pedigree.fromDatabase() || pedigree.DBPedigreeID() < 0
        || !checkPedigreeConnection(false)) {
        showMessageDialog(QStringLiteral("Updating pedigree"),
                          QStringLiteral("Pedigree did not come from the database"),
                          QStringLiteral("Please check the error message."),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }

    if (!settleUnlistedTests(*this, pedigree, QStringLiteral("Updating pedigree")))
        return false;
    const TPassIds formerIds(pedigree);
    TWriteTransaction transaction(*this);
    bool updated = false;
    try {
        const QString userID = currentUser().userID();
        std::optional<QSqlQuery> user = readStatement(
            QStringLiteral("SELECT * FROM Users WHERE Users.UserID=:param0;"), {userID});
        if (!user)
            throw TDatabaseError("The user could not be looked up.");
        if (!user->next())
            writeStatement(QStringLiteral("INSERT INTO Users (UserID, Name, Permissions) VALUES "
                                          "(:param0, :param1, 0);"),
                           {userID, currentUser().Name()});
        user.reset();

        // Every row below the family's own row that the pass writes again. Stored results and
        // the marker box's row are no rows of the pass: they stay. The partnerships' rows stay
        // too, updated in place: a family as the loader gives it holds its partnerships only
        // as attributes, which the pass does not write, and a partner hidden from the drawing
        // keeps its place in the row.
        const std::vector<TKeptPartnership> kept = readKeptPartnerships(pedigree.DBPedigreeID());
        QSet<int> keptIDs;
        for (const TKeptPartnership &row : kept)
            keptIDs.insert(row.id);
        QHash<int, int> formerRowToIndex;
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            bool stored = false;
            const int row = pedigree.getSymbol(i)->getDBID(PedigreeDB).toInt(&stored);
            if (stored)
                formerRowToIndex.insert(row, i);
        }
        const QVariantList family{pedigree.DBPedigreeID()};
        const QString ofFamily = QStringLiteral(
            " IN (SELECT InternalIndividualID FROM Individuals WHERE PedigreeID=:param0);");
        const std::pair<const char *, const char *> detailTables[] = {
            {"IndividualManifestations", "InternalIndividualID"},
            {"individualSymbols", "IndividualID"},
            {"IndividualTestResults", "Individual"},
            {"IndAlleles", "IndividualID"},
            {"CalcRiskInfo", "IndividualsID"},
        };
        for (const auto &[table, column] : detailTables)
            writeStatement(QStringLiteral("DELETE FROM ") + QLatin1String(table)
                               + QStringLiteral(" WHERE ") + QLatin1String(column) + ofFamily,
                           family);
        writeStatement(QStringLiteral("DELETE FROM Individuals WHERE PedigreeID=:param0;"), family);
        writeStatement(
            QStringLiteral(
                "DELETE FROM PedigreeObjects WHERE PedigreeID=:param0 AND objectType=2;"),
            family);
        writeStatement(
            QStringLiteral("DELETE FROM PedigreeManifestations WHERE PedigreeID=:param0;"), family);

        forgetFamilyRows(pedigree, keptIDs);
        const int failuresBefore = writeFailuresNotPassedOn();
        runSavePass(
            pedigree, nullptr, [&] { movePartnersToNewRows(pedigree, kept, formerRowToIndex); });
        updated = writeFailuresNotPassedOn() == failuresBefore && transaction.commit();
    } catch (const std::exception &) {
        // Reported by the failing statement.
    }
    if (!updated) {
        if (transaction.began()) {
            transaction.rollback();
            formerIds.restore(pedigree);
        }
        if (lockLost()) {
            pedigree.setWasUpdated(true);
            return false; // the user has been told
        }
        showMessageDialog(QStringLiteral("Updating pedigree records"),
                          QStringLiteral("Pedigree has not been updated"),
                          QString(),
                          cbOK,
                          0,
                          tiWarning);
    }
    pedigree.setWasUpdated(true);
    return updated;
}
