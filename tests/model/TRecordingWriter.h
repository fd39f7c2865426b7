#pragma once

#include "model/uPedigreeWriter.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

/** One call made on the writer, with whatever of its arguments that operation
 * takes. */
struct TWriterCall
{
    QString operation;
    setSymInfo symFields;
    setRelInfo relFields;
    TPedigree *pedigree = nullptr;
    TSymbol *symbol = nullptr;
    TRelationship *relationship = nullptr;
    TManifestation *manifestation = nullptr;
    TScreenObject *screenObject = nullptr; // savePosition, savePedigreeObject, DeleteAnnotation
    setPedInfo pedFields;                  // refreshPedigreeData
    QStringList values;                    // refreshPedigreeData
    eUserActionKinds actionKind = uaNone;  // recordUserAction
    int index = -1;                        // idx, idy, the pedigree id or the mark
    bool withOutList = false;
    // saveIndTest
    int testKind = 0;
    QString testName;
    double testDate = 0;
    double testReceived = 0;
    QString indID;
    double testResult = 0;
    QString testDesc;
    bool indtestPM = false;
    int indTestID = 0;
    int testID = 0;
    // updatePedigreeSource
    setPedSourceInfo sourceFields;
    TPedigreeSourceDetail *source = nullptr;
    // Markers: the chromosome or the marker's name, the marker id and the alleles
    // (CreateIndMarkerRecord, with the individual's id in indID); began for the transaction.
    QString markerText;
    int markerID = -1;
    std::vector<int> alleles;
    bool began = false;
};

/**
 * A writer that keeps every call in order and answers the reads from data the
 * test sets. It installs itself as the process-wide writer while it lives. With
 * an output list, each write appends its operation name there, as a statement
 * would be.
 */
class TRecordingWriter final : public IPedigreeWriter
{
public:
    TRecordingWriter();
    ~TRecordingWriter() override;
    TRecordingWriter(const TRecordingWriter &) = delete;
    TRecordingWriter &operator=(const TRecordingWriter &) = delete;

    const std::vector<TWriterCall> &calls() const { return fCalls; }
    std::vector<TWriterCall> callsTo(const QString &operation) const;
    int count(const QString &operation) const;
    void clear() { fCalls.clear(); }

    // Read answers.
    QStringList knownTests;                                   // testInDB answers True for these
    int nextManifestationID = 1;                              // savePedigreeManifestation counts up
    std::function<void(TManifestation &)> manifestationCodes; // getManifestationCodes fills
    std::function<void(TSymbol &)> indMarkers;                // readIndMarkers fills
    QMap<QString, QStringList> markersByChromosome;           // getCurrentMarkers answers
    QMap<QString, int> markerIDs;                             // markerIDByName answers, else -1
    /** Whether a transaction begun here is open (a nested begin joins it). */
    bool transactionOpen() const { return fTransactionOpen; }
    /** When set and it answers True for a call, that call is recorded and then
     * throws. */
    std::function<bool(const TWriterCall &)> failWhen;

    void saveRelationship(setRelInfo fields,
                          TRelationship &relationship,
                          TPedigree &pedigree,
                          QStringList *outList) override;
    void saveIndividual(setSymInfo fields,
                        TSymbol &ind,
                        int idx,
                        TPedigree &pedigree,
                        QStringList *outList) override;
    void saveIndDetail(setSymInfo fields, TSymbol &ind, TPedigree &pedigree) override;
    void saveIndividualManifestation(TPedigree &pedigree,
                                     TSymbol &ind,
                                     int idy,
                                     QStringList *outList) override;
    void deleteIndManifestation(TPedigree &pedigree, int idx, TSymbol &sym) override;
    void saveIndTest(int testKind,
                     const QString &testName,
                     double testDate,
                     double testReceived,
                     const QString &indID,
                     double testResult,
                     const QString &testDesc,
                     bool indtestPM,
                     int indTestID,
                     int testID,
                     QStringList *outList) override;
    int savePedigreeManifestation(int idx, QStringList *outList) override;
    bool testInDB(const QString &test) override;
    void getManifestationCodes(TManifestation &manifestation) override;
    void OpenIndMarkers(int pedigreeID) override;
    void readIndMarkers(TSymbol &symbol) override;
    void CloseIndMarkers() override;
    void savePosition(TScreenObject &item, TPedigree &pedigree) override;
    void
    refreshPedigreeData(TPedigree &pedigree, setPedInfo piIn, const QStringList &piStr) override;
    void recordUserAction(eUserActionKinds actionKind, TPedigree &pedigree) override;
    void
    savePedigreeObject(TPedigree &pedigree, TScreenObject &object, QStringList *outList) override;
    void DeleteAnnotation(TPedigree &pedigree, TAnnotation &annotation) override;
    /** Recorded with the mark's ordinal in `index`. */
    /** Recorded with the first added index; answers False when failWhen says so. */
    bool saveAppendedIndividuals(TPedigree &pedigree, int firstAdded) override;
    void saveIndividualSymbolDetail(TSymbol &ind, eSymbolTypes mark, QStringList *outList) override;
    void deleteIndividualSymbol(TSymbol &ind, eSymbolTypes mark) override;
    void writeIndMarkers(TSymbol &symbol, QStringList *outList) override;
    /** Recorded with the partnership's stored id in `index` (the partnership may be a stand-in). */
    void removeRelationship(TPedigree &pedigree, TRelationship &relationship) override;
    void updatePedigreeSource(setPedSourceInfo psi,
                              TPedigree &pedigree,
                              TPedigreeSourceDetail &source) override;
    void getCurrentMarkers(const QString &chromosome, QStringList &markers) override;
    int markerIDByName(const QString &name) override;
    void CreateIndMarkerRecord(const QString &IndividualID,
                               int MarkerID,
                               int Allele1,
                               int Allele2,
                               int Allele3,
                               int Allele4) override;
    /** Begins one when none is open, as the database source does. */
    bool beginTransaction() override;
    bool commitTransaction(bool began) override;
    void rollbackTransaction(bool began) override;

private:
    void record(TWriterCall call, QStringList *outList = nullptr);
    /** A commit or rollback: what this call began is no longer open. */
    void endTransaction(const QString &operation, bool began);

    std::vector<TWriterCall> fCalls;
    bool fTransactionOpen = false;
    TScopedInstance<IPedigreeWriter> fInPlace;
};
