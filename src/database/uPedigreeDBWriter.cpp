/*
 * Carries the model's writes and look-ups to one database source, held by reference for the
 * writer's whole life. Nearly all methods hand their arguments on unchanged and return what the
 * source returns, so the writer keeps no state of its own and the order of calls is the caller's.
 * Three do more: the family's positions go to a free function that writes them together, the
 * marker look-up runs its own query, and a failed commit is shown to the user before it is
 * returned.
 */
#include "database/uPedigreeDBWriter.h"

#include "database/interfaces.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "model/uPedigree.h"

#include <QSqlQuery>

#include <optional>

// Only binds the reference; no connection is opened or checked here, so a missing one shows at the
// first call that needs it.
TPedigreeDBWriter::TPedigreeDBWriter(TPedigreeDBSource &source)
    : fSource(source)
{}

// The source is only referred to, so destroying the writer neither closes it nor ends a
// transaction still open on it.
TPedigreeDBWriter::~TPedigreeDBWriter() = default;

// The list pointer is passed on as given, null included, here and in the other methods that take
// one.
void TPedigreeDBWriter::saveRelationship(setRelInfo fields,
                                         TRelationship &relationship,
                                         TPedigree &pedigree,
                                         QStringList *outList)
{
    fSource.saveRelationship(fields, relationship, pedigree, outList);
}

void TPedigreeDBWriter::saveIndividual(
    setSymInfo fields, TSymbol &ind, int idx, TPedigree &pedigree, QStringList *outList)
{
    fSource.saveIndividual(fields, ind, idx, pedigree, outList);
}

void TPedigreeDBWriter::saveIndDetail(setSymInfo fields, TSymbol &ind, TPedigree &pedigree)
{
    fSource.saveIndDetail(fields, ind, pedigree);
}

void TPedigreeDBWriter::saveIndividualManifestation(TPedigree &pedigree,
                                                    TSymbol &ind,
                                                    int idy,
                                                    QStringList *outList)
{
    fSource.saveIndividualManifestation(pedigree, ind, idy, outList);
}

void TPedigreeDBWriter::deleteIndManifestation(TPedigree &pedigree, int idx, TSymbol &sym)
{
    fSource.deleteIndManifestation(pedigree, idx, sym);
}

// Several neighbours share a type: testDate and testReceived are both double, indTestID and testID
// both int. A swapped pair would still compile and reach the source under the wrong name, so keep
// the order here the same as in the call below.
void TPedigreeDBWriter::saveIndTest(int testKind,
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
    fSource.saveIndTest(testKind,
                        testName,
                        testDate,
                        testReceived,
                        indID,
                        testResult,
                        testDesc,
                        indtestPM,
                        indTestID,
                        testID,
                        outList);
}

int TPedigreeDBWriter::savePedigreeManifestation(int idx, QStringList *outList)
{
    return fSource.savePedigreeManifestation(idx, outList);
}

// Unlike the overload above, the caller names the pedigree. Both return the source's number
// unchanged.
int TPedigreeDBWriter::savePedigreeManifestation(TPedigree &pedigree, int idx, QStringList *outList)
{
    return fSource.savePedigreeManifestation(pedigree, idx, outList);
}

bool TPedigreeDBWriter::testInDB(const QString &test)
{
    return fSource.testInDB(test);
}

void TPedigreeDBWriter::getManifestationCodes(TManifestation &manifestation)
{
    fSource.getManifestationCodes(manifestation);
}

// Nothing here remembers whether the markers are open. This call, readIndMarkers and
// CloseIndMarkers reach the source in just the order the model makes them.
void TPedigreeDBWriter::OpenIndMarkers(int pedigreeID)
{
    fSource.OpenIndMarkers(pedigreeID);
}

void TPedigreeDBWriter::readIndMarkers(TSymbol &symbol)
{
    fSource.readIndMarkers(symbol);
}

void TPedigreeDBWriter::CloseIndMarkers()
{
    fSource.CloseIndMarkers();
}

void TPedigreeDBWriter::savePosition(TScreenObject &item, TPedigree &pedigree)
{
    fSource.savePosition(item, pedigree);
}

// Does not loop over savePosition: the free function gathers the moved individuals into shared
// statements, at most kPositionsPerStatement in each.
void TPedigreeDBWriter::savePositions(TPedigree &pedigree)
{
    saveFamilyPositions(fSource, pedigree);
}

void TPedigreeDBWriter::refreshPedigreeData(TPedigree &pedigree,
                                            setPedInfo piIn,
                                            const QStringList &piStr)
{
    fSource.refreshPedigreeData(pedigree, piIn, piStr);
}

void TPedigreeDBWriter::recordUserAction(eUserActionKinds actionKind, TPedigree &pedigree)
{
    fSource.recordUserAction(actionKind, pedigree);
}

void TPedigreeDBWriter::savePedigreeObject(TPedigree &pedigree,
                                           TScreenObject &object,
                                           QStringList *outList)
{
    fSource.savePedigreeObject(pedigree, object, outList);
}

void TPedigreeDBWriter::DeleteAnnotation(TPedigree &pedigree, TAnnotation &annotation)
{
    fSource.DeleteAnnotation(pedigree, annotation);
}

// The result is the source's own and is not reported here, so the caller has to look at it.
bool TPedigreeDBWriter::saveAppendedIndividuals(TPedigree &pedigree, int firstAdded)
{
    return fSource.saveAppendedIndividuals(pedigree, firstAdded);
}

void TPedigreeDBWriter::saveIndividualSymbolDetail(TSymbol &ind,
                                                   eSymbolTypes mark,
                                                   QStringList *outList)
{
    fSource.saveIndividualSymbolDetail(ind, mark, outList);
}

void TPedigreeDBWriter::deleteIndividualSymbol(TSymbol &ind, eSymbolTypes mark)
{
    fSource.deleteIndividualSymbol(ind, mark);
}

void TPedigreeDBWriter::writeIndMarkers(TSymbol &symbol, QStringList *outList)
{
    fSource.writeIndMarkers(symbol, outList);
}

void TPedigreeDBWriter::getCurrentMarkers(const QString &chromosome, QStringList &markers)
{
    fSource.getCurrentMarkers(chromosome, markers);
}

// Has three outcomes: a row with MarkerID 7 gives 7, no row gives -1, and a read that failed
// throws. A caller can therefore take -1 to mean that the name was not found.
int TPedigreeDBWriter::markerIDByName(const QString &name)
{
    // The name is bound as a value and not joined into the text, so a quote in it cannot break the
    // statement.
    std::optional<QSqlQuery> found = fSource.readStatement(
        QStringLiteral("SELECT MarkerID FROM GeneticMarkers WHERE MarkerName=:param0;"), {name});
    // readStatement has already shown the error, so here it is only thrown. Returning -1 instead
    // would make an unreadable table look like an unknown marker.
    if (!found)
        throw TDatabaseError("The genetic markers could not be read.");
    // The query stands before its first row, so next() must come before value(). If several rows
    // share the name, the first one delivered is used.
    return found->next() ? intFromField(found->value(0), -1) : -1;
}

// The marker's id and the four alleles are all int, so the compiler would not notice a changed
// order.
void TPedigreeDBWriter::CreateIndMarkerRecord(
    const QString &IndividualID, int MarkerID, int Allele1, int Allele2, int Allele3, int Allele4)
{
    fSource.CreateIndMarkerRecord(IndividualID, MarkerID, Allele1, Allele2, Allele3, Allele4);
}

// Keep the result and give it to commitTransaction or rollbackTransaction, as TWriteTransaction
// does with its fBegan.
bool TPedigreeDBWriter::beginTransaction()
{
    return fSource.beginTransaction();
}

// A failed commit is returned as false after it is shown, so the caller must test the result.
bool TPedigreeDBWriter::commitTransaction(bool began)
{
    if (fSource.commitTransaction(began))
        return true;
    // The connection is a pointer that may be null; then there are no errors to show, but the
    // result is still false.
    if (TDataConnection *connection = fSource.pedigreeConnection())
        showDBErrors(connection->connection());
    return false;
}

// Takes the value beginTransaction returned. Nothing is shown or returned here.
void TPedigreeDBWriter::rollbackTransaction(bool began)
{
    fSource.rollbackTransaction(began);
}

void TPedigreeDBWriter::saveCoupleOrder(TPedigree &pedigree, TRelationship &relationship)
{
    fSource.saveCoupleOrder(pedigree, relationship);
}

void TPedigreeDBWriter::removeRelationship(TPedigree &pedigree, TRelationship &relationship)
{
    fSource.removeRelationship(pedigree, relationship);
}

void TPedigreeDBWriter::updatePedigreeSource(setPedSourceInfo psi,
                                             TPedigree &pedigree,
                                             TPedigreeSourceDetail &source)
{
    fSource.updatePedigreeSource(psi, pedigree, source);
}

void TPedigreeDBWriter::removePedigreeSource(int sourceID)
{
    fSource.removePedigreeSource(sourceID);
}
