#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"

#include <QString>
#include <QStringList>

class TPedigree;
class TSymbol;
class TRelationship;
class TManifestation;
class TScreenObject;
class TAnnotation;
class TPedigreeSourceDetail;

/**
 * The pedigree database as the model sees it: the writes that keep the stored
 * family in step with every change made in memory, and the few reads the model
 * makes itself. The database source implements it; tests install a recording
 * fake.
 *
 * Field sets name the columns that changed; an empty set means "write as new"
 * (or "nothing to update" for a row that already exists). Where an output list
 * is given, the statement text is appended to it instead of being run. Failures
 * are thrown, as the database writers report them.
 */
class IPedigreeWriter
{
public:
    virtual ~IPedigreeWriter();

    /** Inserts the partnership when it has no row yet, else updates the columns
     * of `fields`. */
    virtual void saveRelationship(setRelInfo fields,
                                  TRelationship &relationship,
                                  TPedigree &pedigree,
                                  QStringList *outList) = 0;
    /** Inserts the individual when it has no row yet, else updates the columns of
     * `fields`. */
    virtual void saveIndividual(
        setSymInfo fields, TSymbol &ind, int idx, TPedigree &pedigree, QStringList *outList) = 0;
    /** Updates the columns of `fields` of the individual's row. */
    virtual void saveIndDetail(setSymInfo fields, TSymbol &ind, TPedigree &pedigree) = 0;

    /** Inserts or updates diagnosis `idy` of the individual. */
    virtual void saveIndividualManifestation(TPedigree &pedigree,
                                             TSymbol &ind,
                                             int idy,
                                             QStringList *outList) = 0;
    /** Deletes the row of the individual's diagnosis `idx`. */
    virtual void deleteIndManifestation(TPedigree &pedigree, int idx, TSymbol &sym) = 0;
    /** Writes one test result; ids of -1 make a new row of a new test. Dates are
     * date-times. */
    virtual void saveIndTest(int testKind,
                             const QString &testName,
                             double testDate,
                             double testReceived,
                             const QString &indID,
                             double testResult,
                             const QString &testDesc,
                             bool indtestPM,
                             int indTestID,
                             int testID,
                             QStringList *outList) = 0;
    /** Writes the disease at `idx` of the disease key; returns its database id.
     */
    virtual int savePedigreeManifestation(int idx, QStringList *outList) = 0;
    /**
     * The same for the given pedigree rather than the one the writer works for (a family
     * copied or imported beside the one on screen). Writers that know one pedigree only answer
     * as the form above.
     */
    virtual int savePedigreeManifestation(TPedigree &pedigree, int idx, QStringList *outList)
    {
        (void)pedigree;
        return savePedigreeManifestation(idx, outList);
    }

    /** Whether the database's list of tests holds `test` (it may offer to add
     * it). */
    virtual bool testInDB(const QString &test) = 0;
    /** Reads the disease's four codes from the database; leaves them when it has
     * no row. */
    virtual void getManifestationCodes(TManifestation &manifestation) = 0;

    /** Opens the marker alleles of a pedigree, to be read per individual, then
     * closed. */
    virtual void OpenIndMarkers(int pedigreeID) = 0;
    /** Adds the individual's stored markers to it. */
    virtual void readIndMarkers(TSymbol &symbol) = 0;
    virtual void CloseIndMarkers() = 0;

    /** Writes the position of a moved annotation, disease key or individual. */
    virtual void savePosition(TScreenObject &item, TPedigree &pedigree) = 0;
    /** Updates the columns of `piIn` of the pedigree's row; `piStr` holds one text per member
     * present, in member order. */
    virtual void
    refreshPedigreeData(TPedigree &pedigree, setPedInfo piIn, const QStringList &piStr) = 0;
    /** Logs one action of the current user's session on the pedigree. */
    virtual void recordUserAction(eUserActionKinds actionKind, TPedigree &pedigree) = 0;

    // Writers without a database write nothing; the database source overrides these.
    /**
     * Stores the individuals from `firstAdded` on as new members of the pedigree's stored family,
     * as a new family's individuals are stored: each with its markers, risk details, diagnoses,
     * test results and symbol marks, the key's diseases for the family, the couples they form
     * (childless ones included) and the annotations not stored yet, all in one transaction. True
     * once stored, or when there is nothing to store them in; false when nothing of them was
     * stored (the user has been told why).
     */
    virtual bool saveAppendedIndividuals(TPedigree &pedigree, int firstAdded)
    {
        (void)pedigree, (void)firstAdded;
        return true;
    }
    /** Inserts or updates the stored drawn object (an annotation or a box). */
    virtual void
    savePedigreeObject(TPedigree &pedigree, TScreenObject &object, QStringList *outList)
    {
        (void)pedigree, (void)object, (void)outList;
    }
    /** Deletes the annotation's stored row (none when it has no id). */
    virtual void DeleteAnnotation(TPedigree &pedigree, TAnnotation &annotation)
    {
        (void)pedigree, (void)annotation;
    }
    /** Inserts or updates the individual's row of the symbol mark (its ages and confirmations). */
    virtual void saveIndividualSymbolDetail(TSymbol &ind, eSymbolTypes mark, QStringList *outList)
    {
        (void)ind, (void)mark, (void)outList;
    }
    /** Deletes the individual's row of the symbol mark. */
    virtual void deleteIndividualSymbol(TSymbol &ind, eSymbolTypes mark) { (void)ind, (void)mark; }
    /** Writes the allele rows of all the individual's markers. */
    virtual void writeIndMarkers(TSymbol &symbol, QStringList *outList)
    {
        (void)symbol, (void)outList;
    }
    /**
     * The names of the markers of a chromosome, or of a marker set ("chromosome-set" when sets
     * are in use), in rank order.
     */
    virtual void getCurrentMarkers(const QString &chromosome, QStringList &markers)
    {
        (void)chromosome;
        markers.clear();
    }
    /** The database id of the marker of that name; -1 when there is none. */
    virtual int markerIDByName(const QString &name)
    {
        (void)name;
        return -1;
    }
    /** Inserts the alleles of a marker the individual (by its stored id) has no row for. */
    virtual void CreateIndMarkerRecord(const QString &IndividualID,
                                       int MarkerID,
                                       int Allele1,
                                       int Allele2,
                                       int Allele3,
                                       int Allele4)
    {
        (void)IndividualID, (void)MarkerID, (void)Allele1, (void)Allele2, (void)Allele3,
            (void)Allele4;
    }
    /**
     * The writers' transaction: begins one, or joins the one open (a check-point's), and answers
     * whether this call began it. Only what was begun is committed or rolled back; a commit that
     * fails rolls back and answers false.
     */
    virtual bool beginTransaction() { return false; }
    virtual bool commitTransaction(bool began)
    {
        (void)began;
        return true;
    }
    virtual void rollbackTransaction(bool began) { (void)began; }
    /**
     * Writes the partners of the partnership's stored row in the order the family holds them,
     * the mother first: the order a couple whose sexes do not tell the mother is read back in
     * once no child names them. Nothing for a partnership without a row or a partner without.
     */
    virtual void saveCoupleOrder(TPedigree &pedigree, TRelationship &relationship)
    {
        (void)pedigree, (void)relationship;
    }
    /**
     * Deletes the partnership's stored row (none when it has no id) and clears the parent
     * links of the children it lists, in memory and in their rows.
     */
    virtual void removeRelationship(TPedigree &pedigree, TRelationship &relationship)
    {
        (void)pedigree, (void)relationship;
    }

    // The information sources of a family.
    /** Inserts the informant's row when it has none yet, else updates the columns of `psi`. */
    virtual void
    updatePedigreeSource(setPedSourceInfo psi, TPedigree &pedigree, TPedigreeSourceDetail &source)
    {
        (void)psi, (void)pedigree, (void)source;
    }
};

/**
 * The process-wide writer: the installed one (`TScopedInstance<IPedigreeWriter>`, the
 * library's while it is open, a test's for a scope). Until one is installed, a writer for
 * "no database" answers: it writes nothing, knows no test, gives disease id -1 and reads no
 * codes or markers, so a family imported or built without a database still works in memory.
 */
IPedigreeWriter &pedigreeWriter();
/** Whether a real writer is installed. */
bool hasPedigreeWriter();
