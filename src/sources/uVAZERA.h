#pragma once

#include "database/interfaces.h"
#include "foundation/uEnumerations.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QAction;
class TPedigreeDBSource;
class TPedigreeDataModule;

/**
 * One relative row of the patient being read: its relationship code, its side of the family and
 * where its individual stands in the pedigree (the patient's own index for the patient's row).
 */
struct TFamilysetup
{
    /** RelCode; 0 when it is no number. */
    int relCode = 0;
    /** MatPat begins with M or m. */
    bool isMaternal = false;
    /** MatPat begins with P or p. */
    bool isPaternal = false;
    int position = 0;
};

/** The relative rows of one patient, in the order they were read. */
using TCodeList = std::vector<TFamilysetup>;

/** What the VAZERA source reads and how it turns the clinic's values into a family's. */
namespace vazera {

/** The patients of a file number: VAZERAID and FileNo, the number bound. */
QString fileNumberStatement();
/** The patient with the ethnicity's text, the VAZERA ID bound. */
QString patientStatement();
/** The patient's own diagnoses, the VAZERA ID bound. */
QString patientDiagnosesStatement();
/** The patient's reproductive and body-size history, the VAZERA ID bound. */
QString historyStatement();
/** The patient's relatives by RelsID, the VAZERA ID bound. */
QString relativesStatement();
/** The relatives' diagnoses by RelsID, the VAZERA ID bound. */
QString relativeDiagnosesStatement();

/** By the first letter without regard to case: M male, F female, anything else unknown. */
eSexes sexOf(const QString &value);
/** The menopause status of the history's Menopause text. */
int menopauseStatus(const QString &text);
/**
 * The HRT use of the history's HRT text: 3 current, 2 past, 1 past and begun more than five
 * whole years before `today`, 0 never ("NOTYET" and anything else).
 */
int hrtUse(const QString &text, const QDate &start, const QDate &today);
/** Whole 365.25-day years from `from` to `to`. */
int wholeYears(const QDate &from, const QDate &to);
/**
 * The date text of a relative's day, month and year columns: each of day and month that is a
 * positive whole number followed by "/", then the year (a year that is no positive whole number
 * loses its last character). Empty when there is no year.
 */
QString dateText(const QVariant &day, const QVariant &month, const QVariant &year);

/**
 * Links the relatives of one patient (`consultand`, the patient's index) into a family by
 * their relationship codes; each code it does not know is told and its relative stays
 * unlinked.
 */
void linkFamily(TPedigree &pedigree, const TCodeList &codes, int consultand);

} // namespace vazera

/** The form that asks for a VAZERA ID or a file number. */
class IVAZERAIDForm
{
public:
    virtual ~IVAZERAIDForm();
    /**
     * Shows the form modally over `owner`; false when cancelled. On OK `vazeraID` holds the ID
     * typed or, when that box was empty, `fileNumber` the file number.
     */
    virtual bool ask(QObject *owner, QString &vazeraID, QString &fileNumber) = 0;
};

/**
 * Families of the VAZERA clinic database (connection "VAZERADB"): a patient found by VAZERA ID
 * or file number becomes the consultand, with the history, the relatives and their diagnoses
 * linked by their relationship codes. 335 stores the family, 315 and 325 hand it to the earlier
 * pedigree program, 345 builds it in memory for "Append from VAZERA".
 *
 * Each load opens its own connection and closes it when it ends. The ID form is the one the
 * open library puts in place (`TScopedInstance<IVAZERAIDForm>`); without one a load is
 * cancelled.
 */
class TVAZERASource : public TPedigreeSources
{
public:
    /** The pedigree database source of the moment; null while there is none. */
    using TDatabaseSource = std::function<TPedigreeDBSource *()>;
    /** Whether the earlier pedigree program's window is there. */
    using TProgramRunning = std::function<bool()>;

    TVAZERASource(QObject *owner,
                  TPedigreeDataModule *module,
                  TDatabaseSource database,
                  TProgramRunning programRunning = {});
    ~TVAZERASource() override;

    /**
     * 0 when the family was built and stored (335), built in memory (345) or built for the
     * hand-over (315, whether handed over or not); -2 otherwise (325 always).
     */
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    /** True and nothing written: the family is stored by the load. */
    bool savePedigree(TPedigree &pedigree, bool Update) override;
    /** 315, 325 and 335. */
    bool actionsVersionNumber(int num) override;
    /** "Append from VAZERA" when the VAZERA connection string is set; else none. */
    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;

    /**
     * Builds a VAZERA family in memory (345) and appends it to the base pedigree after 0; once
     * it has joined, the base family's diseases take their colours (setManifestationColours).
     */
    void AppendVAZERAClick();

    /**
     * The colours of the family's stored diseases: each disease of the key takes the colour its
     * `Manifestations` row keeps, and the family's `PedigreeManifestations` rows take it too,
     * written through the source's lock-checked writer. A read that fails is shown and ends the
     * setting; a write that fails, or finds the family taken by another workstation, is told
     * and thrown as TDatabaseError.
     */
    static void setManifestationColours(TPedigreeDBSource &source, int pedigreeID);

    /** The input-type code of the load in progress or last run. */
    int mode() const { return fMode; }

private:
    class TLoad;
    TPedigreeDBSource *database() const;

    TPedigreeDataModule *fModule;
    TDatabaseSource fDatabase;
    TProgramRunning fProgramRunning;
    QPointer<QAction> fAppendAction;
    int fMode = 0;
};
