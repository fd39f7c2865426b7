/*
 * Stands in for the database side of the pedigree writer in tests. An operation puts its arguments
 * into a TWriterCall and hands it to record, which stores it, may throw when failWhen says so, and
 * then adds the operation name to an output list. Read operations go on from there and answer from
 * the public fields a test has filled. The records hold addresses of the caller's objects, not
 * copies, so they may be followed only while those objects live. Transactions are a single open
 * flag, changed by begin and by the end call that carries True.
 */
#include "TRecordingWriter.h"

#include "model/uAnnotations.h"
#include "model/uRelationships.h"

#include <stdexcept>

// fInPlace is the last member, so it is built after the call list and destroyed before it: the
// writer is not in place while its own list is missing.
TRecordingWriter::TRecordingWriter()
    : fInPlace(*this)
{}

TRecordingWriter::~TRecordingWriter() = default;

// Returns copies in call order, so the result outlives clear() and later calls. The operation name
// must match exactly, including case; an unknown name gives an empty vector.
std::vector<TWriterCall> TRecordingWriter::callsTo(const QString &operation) const
{
    std::vector<TWriterCall> result;
    for (const TWriterCall &call : fCalls)
        if (call.operation == operation)
            result.push_back(call);
    return result;
}

// Calls that failWhen made fail are counted too, because they are stored before the failure.
int TRecordingWriter::count(const QString &operation) const
{
    return static_cast<int>(callsTo(operation).size());
}

void TRecordingWriter::record(TWriterCall call, QStringList *outList)
{
    // Set before the call is stored, so that failWhen and the tests both see it.
    call.withOutList = outList != nullptr;
    fCalls.push_back(call);
    // An unset failWhen has to be tested first, because calling an empty std::function throws. The
    // throw leaves the call stored but the output list untouched: when the third call fails,
    // fCalls holds three entries and the list two names.
    if (failWhen && failWhen(fCalls.back()))
        throw std::runtime_error("recording writer: " + call.operation.toStdString() + " failed");
    if (outList != nullptr)
        outList->append(call.operation);
}

void TRecordingWriter::saveRelationship(setRelInfo fields,
                                        TRelationship &relationship,
                                        TPedigree &pedigree,
                                        QStringList *outList)
{
    TWriterCall call;
    call.operation = QStringLiteral("saveRelationship");
    call.relFields = fields;
    // Only the address is kept, so a test that looks later sees the object as it is then, not as
    // it was at the call.
    call.relationship = &relationship;
    call.pedigree = &pedigree;
    record(call, outList);
}

void TRecordingWriter::saveIndividual(
    setSymInfo fields, TSymbol &ind, int idx, TPedigree &pedigree, QStringList *outList)
{
    TWriterCall call;
    call.operation = QStringLiteral("saveIndividual");
    call.symFields = fields;
    call.symbol = &ind;
    call.index = idx;
    call.pedigree = &pedigree;
    record(call, outList);
}

// This operation has no index and no output list, so index stays -1 and withOutList False in its
// record.
void TRecordingWriter::saveIndDetail(setSymInfo fields, TSymbol &ind, TPedigree &pedigree)
{
    TWriterCall call;
    call.operation = QStringLiteral("saveIndDetail");
    call.symFields = fields;
    call.symbol = &ind;
    call.pedigree = &pedigree;
    record(call);
}

void TRecordingWriter::saveIndividualManifestation(TPedigree &pedigree,
                                                   TSymbol &ind,
                                                   int idy,
                                                   QStringList *outList)
{
    TWriterCall call;
    call.operation = QStringLiteral("saveIndividualManifestation");
    call.pedigree = &pedigree;
    call.symbol = &ind;
    call.index = idy;
    record(call, outList);
}

void TRecordingWriter::deleteIndManifestation(TPedigree &pedigree, int idx, TSymbol &sym)
{
    TWriterCall call;
    call.operation = QStringLiteral("deleteIndManifestation");
    call.pedigree = &pedigree;
    call.index = idx;
    call.symbol = &sym;
    record(call);
}

// The arguments are plain values and strings, so this record stays complete whatever happens to
// the individual afterwards.
void TRecordingWriter::saveIndTest(int testKind,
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
    TWriterCall call;
    call.operation = QStringLiteral("saveIndTest");
    call.testKind = testKind;
    call.testName = testName;
    call.testDate = testDate;
    call.testReceived = testReceived;
    call.indID = indID;
    call.testResult = testResult;
    call.testDesc = testDesc;
    call.indtestPM = indtestPM;
    call.indTestID = indTestID;
    call.testID = testID;
    record(call, outList);
}

int TRecordingWriter::savePedigreeManifestation(int idx, QStringList *outList)
{
    TWriterCall call;
    call.operation = QStringLiteral("savePedigreeManifestation");
    call.index = idx;
    record(call, outList);
    // Reached only when record did not throw, so a failed call uses up no id. From the starting
    // value 1, two successful calls return 1 and 2.
    return nextManifestationID++;
}

bool TRecordingWriter::testInDB(const QString &test)
{
    TWriterCall call;
    call.operation = QStringLiteral("testInDB");
    call.testName = test;
    record(call);
    // The comparison is case-sensitive, and the question is recorded whether or not the test is
    // known.
    return knownTests.contains(test);
}

void TRecordingWriter::getManifestationCodes(TManifestation &manifestation)
{
    TWriterCall call;
    call.operation = QStringLiteral("getManifestationCodes");
    call.manifestation = &manifestation;
    record(call);
    // Runs after recording, so a call that fails leaves the manifestation unfilled. Without a
    // callback it stays as the caller passed it.
    if (manifestationCodes)
        manifestationCodes(manifestation);
}

void TRecordingWriter::OpenIndMarkers(int pedigreeID)
{
    TWriterCall call;
    call.operation = QStringLiteral("OpenIndMarkers");
    call.index = pedigreeID;
    record(call);
}

// Nothing here checks that OpenIndMarkers came first; a test that cares about the order reads it
// from calls().
void TRecordingWriter::readIndMarkers(TSymbol &symbol)
{
    TWriterCall call;
    call.operation = QStringLiteral("readIndMarkers");
    call.symbol = &symbol;
    record(call);
    if (indMarkers)
        indMarkers(symbol);
}

void TRecordingWriter::CloseIndMarkers()
{
    TWriterCall call;
    call.operation = QStringLiteral("CloseIndMarkers");
    record(call);
}

void TRecordingWriter::savePosition(TScreenObject &item, TPedigree &pedigree)
{
    TWriterCall call;
    call.operation = QStringLiteral("savePosition");
    call.screenObject = &item;
    call.pedigree = &pedigree;
    record(call);
}

void TRecordingWriter::refreshPedigreeData(TPedigree &pedigree,
                                           setPedInfo piIn,
                                           const QStringList &piStr)
{
    TWriterCall call;
    call.operation = QStringLiteral("refreshPedigreeData");
    call.pedigree = &pedigree;
    call.pedFields = piIn;
    call.values = piStr;
    record(call);
}

void TRecordingWriter::recordUserAction(eUserActionKinds actionKind, TPedigree &pedigree)
{
    TWriterCall call;
    call.operation = QStringLiteral("recordUserAction");
    call.actionKind = actionKind;
    call.pedigree = &pedigree;
    record(call);
}

void TRecordingWriter::savePedigreeObject(TPedigree &pedigree,
                                          TScreenObject &object,
                                          QStringList *outList)
{
    TWriterCall call;
    call.operation = QStringLiteral("savePedigreeObject");
    call.screenObject = &object;
    call.pedigree = &pedigree;
    record(call, outList);
}

void TRecordingWriter::DeleteAnnotation(TPedigree &pedigree, TAnnotation &annotation)
{
    TWriterCall call;
    call.operation = QStringLiteral("DeleteAnnotation");
    // The conversion to TScreenObject needs the full TAnnotation type, which is why uAnnotations.h
    // is included.
    call.screenObject = &annotation;
    call.pedigree = &pedigree;
    record(call);
}

// Reports failure through its result instead of an exception, so it stores the call itself and
// does not go through record, which would throw.
bool TRecordingWriter::saveAppendedIndividuals(TPedigree &pedigree, int firstAdded)
{
    TWriterCall call;
    call.operation = QStringLiteral("saveAppendedIndividuals");
    call.pedigree = &pedigree;
    call.index = firstAdded;
    fCalls.push_back(call);
    return !(failWhen && failWhen(fCalls.back()));
}

void TRecordingWriter::saveIndividualSymbolDetail(TSymbol &ind,
                                                  eSymbolTypes mark,
                                                  QStringList *outList)
{
    TWriterCall call;
    call.operation = QStringLiteral("saveIndividualSymbolDetail");
    call.symbol = &ind;
    // Marks share the index field with positions and ids, so the enum is stored as its ordinal and
    // a test must convert its expected mark the same way.
    call.index = int(mark);
    record(call, outList);
}

void TRecordingWriter::deleteIndividualSymbol(TSymbol &ind, eSymbolTypes mark)
{
    TWriterCall call;
    call.operation = QStringLiteral("deleteIndividualSymbol");
    call.symbol = &ind;
    call.index = int(mark);
    record(call);
}

void TRecordingWriter::writeIndMarkers(TSymbol &symbol, QStringList *outList)
{
    TWriterCall call;
    call.operation = QStringLiteral("writeIndMarkers");
    call.symbol = &symbol;
    record(call, outList);
}

void TRecordingWriter::removeRelationship(TPedigree &pedigree, TRelationship &relationship)
{
    TWriterCall call;
    call.operation = QStringLiteral("removeRelationship");
    call.relationship = &relationship;
    // The id is copied at the time of the call, so it can still be checked when the partnership
    // object no longer exists.
    call.index = relationship.PedigreeDBID();
    call.pedigree = &pedigree;
    record(call);
}

void TRecordingWriter::updatePedigreeSource(setPedSourceInfo psi,
                                            TPedigree &pedigree,
                                            TPedigreeSourceDetail &source)
{
    TWriterCall call;
    call.operation = QStringLiteral("updatePedigreeSource");
    call.sourceFields = psi;
    call.pedigree = &pedigree;
    call.source = &source;
    record(call);
}

void TRecordingWriter::getCurrentMarkers(const QString &chromosome, QStringList &markers)
{
    TWriterCall call;
    call.operation = QStringLiteral("getCurrentMarkers");
    call.markerText = chromosome;
    record(call);
    // Replaces what the caller's list held and does not append to it. A chromosome without an
    // entry gives an empty list.
    markers = markersByChromosome.value(chromosome);
}

int TRecordingWriter::markerIDByName(const QString &name)
{
    TWriterCall call;
    call.operation = QStringLiteral("markerIDByName");
    call.markerText = name;
    record(call);
    return markerIDs.value(name, -1);
}

void TRecordingWriter::CreateIndMarkerRecord(
    const QString &IndividualID, int MarkerID, int Allele1, int Allele2, int Allele3, int Allele4)
{
    TWriterCall call;
    call.operation = QStringLiteral("CreateIndMarkerRecord");
    call.indID = IndividualID;
    call.markerID = MarkerID;
    // The order of the arguments is kept, so alleles[0] is Allele1 and alleles[3] is Allele4.
    call.alleles = {Allele1, Allele2, Allele3, Allele4};
    record(call);
}

bool TRecordingWriter::beginTransaction()
{
    TWriterCall call;
    call.operation = QStringLiteral("beginTransaction");
    // Must be read before the flag is set. The first begin gives True; a second one inside it
    // gives False, and the caller hands that value back to the commit or rollback.
    call.began = !fTransactionOpen;
    fTransactionOpen = true;
    record(call);
    return call.began;
}

bool TRecordingWriter::commitTransaction(bool began)
{
    endTransaction(QStringLiteral("commitTransaction"), began);
    return true;
}

// Nothing is undone: the calls recorded since the begin stay in the list.
void TRecordingWriter::rollbackTransaction(bool began)
{
    endTransaction(QStringLiteral("rollbackTransaction"), began);
}

void TRecordingWriter::endTransaction(const QString &operation, bool began)
{
    TWriterCall call;
    call.operation = operation;
    call.began = began;
    // Only the outermost level closes the transaction. After begins that gave True and False,
    // ending with False leaves it open and ending with True closes it.
    if (began)
        fTransactionOpen = false;
    record(call);
}
