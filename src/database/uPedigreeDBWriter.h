#pragma once

#include "foundation/uPedigreeSources.h"
#include "model/uPedigreeWriter.h"
#include "model/uPositionsWriter.h"

class TPedigreeDBSource;

/**
 * The pedigree database as the model's writer: every write the model makes of a change in
 * memory goes to the database source's own writer of that name. The library installs one over
 * its global source (TScopedInstance<IPedigreeWriter>, and TScopedInstance<IPedigreeSourceWriter>
 * for the information-source list); failures reach the model as the writers throw them.
 */
class TPedigreeDBWriter final : public IPedigreeWriter,
                                public IPedigreeSourceWriter,
                                public IPositionsWriter
{
public:
    /** Writes through the source (not owned; it must outlive the writer). */
    explicit TPedigreeDBWriter(TPedigreeDBSource &source);
    ~TPedigreeDBWriter() override;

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
    /** For the source's base pedigree, the one the disease key is shown with. */
    int savePedigreeManifestation(int idx, QStringList *outList) override;
    int savePedigreeManifestation(TPedigree &pedigree, int idx, QStringList *outList) override;
    bool testInDB(const QString &test) override;
    void getManifestationCodes(TManifestation &manifestation) override;
    void OpenIndMarkers(int pedigreeID) override;
    void readIndMarkers(TSymbol &symbol) override;
    void CloseIndMarkers() override;
    void savePosition(TScreenObject &item, TPedigree &pedigree) override;
    /** As saveFamilyPositions. */
    void savePositions(TPedigree &pedigree) override;
    void
    refreshPedigreeData(TPedigree &pedigree, setPedInfo piIn, const QStringList &piStr) override;
    void recordUserAction(eUserActionKinds actionKind, TPedigree &pedigree) override;
    void
    savePedigreeObject(TPedigree &pedigree, TScreenObject &object, QStringList *outList) override;
    void DeleteAnnotation(TPedigree &pedigree, TAnnotation &annotation) override;
    bool saveAppendedIndividuals(TPedigree &pedigree, int firstAdded) override;
    void saveIndividualSymbolDetail(TSymbol &ind, eSymbolTypes mark, QStringList *outList) override;
    void deleteIndividualSymbol(TSymbol &ind, eSymbolTypes mark) override;
    void writeIndMarkers(TSymbol &symbol, QStringList *outList) override;
    void getCurrentMarkers(const QString &chromosome, QStringList &markers) override;
    /** A failure to read is told by the database error report and thrown as TDatabaseError. */
    int markerIDByName(const QString &name) override;
    void CreateIndMarkerRecord(const QString &IndividualID,
                               int MarkerID,
                               int Allele1,
                               int Allele2,
                               int Allele3,
                               int Allele4) override;
    bool beginTransaction() override;
    /** A failed commit is told by the database error report. */
    bool commitTransaction(bool began) override;
    void rollbackTransaction(bool began) override;
    void saveCoupleOrder(TPedigree &pedigree, TRelationship &relationship) override;
    void removeRelationship(TPedigree &pedigree, TRelationship &relationship) override;
    void updatePedigreeSource(setPedSourceInfo psi,
                              TPedigree &pedigree,
                              TPedigreeSourceDetail &source) override;
    /** The information-source list's own write. */
    void removePedigreeSource(int sourceID) override;

private:
    TPedigreeDBSource &fSource;
};

/**
 * The positions of the family stored as TPedigreeDBSource::savePosition stores each object's,
 * with the individuals that moved written together: one UPDATE for up to kPositionsPerStatement
 * of them (a single one as savePosition writes it). Then the annotations and the disease key,
 * each as savePosition writes it. A failure is thrown as savePosition throws it; the positions of
 * the individuals of the failed statement stay marked as not stored.
 */
void saveFamilyPositions(TPedigreeDBSource &source, TPedigree &pedigree);
/** The most individuals whose positions one statement of saveFamilyPositions writes. */
inline constexpr int kPositionsPerStatement = 500;
/** The most individuals one CASE of such a statement lists before it goes by runs of ids. */
inline constexpr int kPositionsInOneCase = 24;
