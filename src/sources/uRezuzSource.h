#pragma once

#include "database/interfaces.h"
#include "database/uPedigreeDataModule.h"

#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TPedigreeDBSource;

/**
 * The name code Rezuz keeps with a patient: the first character as written, then the digit of
 * the group of each later character (B F P V 1, C G J K Q S X Z 2, D T 3, L 4, M N 5, R 6; other
 * characters none), a character equal to the one examined just before it being skipped (the
 * second is always examined), padded with "0" to four characters.
 */
QString rezuzSoundex(const QString &name);

/** The data items the individual data form does not offer for individuals loaded from Rezuz. */
TDataItemIDs rezuzDisabledDataItems();

/**
 * Families from a Rezuz clinical genetics database (input type 517): the family row, its
 * patients, their diagnoses with the clinic's disease statuses, and their test results, stored
 * in the pedigree database. Rezuz is reached through two connections: its data ("SMSData") and
 * its reference tables ("SMSRef", which the data module derives from the data connection).
 *
 * A load runs its writes to the pedigree database in one transaction: a load that fails leaves
 * nothing stored. A step that cannot be read is told and the load goes on with the next.
 */
class TRezuzSource : public TPedigreeSources
{
public:
    /** The pedigree database source of the moment; null while there is none. */
    using TDatabaseSource = std::function<TPedigreeDBSource *()>;
    /**
     * The find dialog: shown modally over the data connection, it answers the chosen family's
     * number, empty when cancelled.
     */
    using TFindFamily = std::function<QString(QObject *owner, TDataConnection &data)>;

    TRezuzSource(QObject *owner,
                 TPedigreeDataModule *module,
                 TDatabaseSource database,
                 TFindFamily findFamily);
    ~TRezuzSource() override;

    /**
     * 0 when the family was read (a step that could not be read included); -1 when Rezuz could
     * not be reached, the family could not be stored or the load failed (nothing stays
     * stored); -2 when the find dialog was cancelled, the user may only read, or a stored
     * family is not to be updated.
     */
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    /** 517 loads a family; 501 is accepted and names none. */
    bool actionsVersionNumber(int num) override;
    void closeConnections() override;
    /** Reads the individual's patient row again by its Rezuz id; nothing without one row. */
    void refreshSymbol(TSymbol &sym, TPedigree &pedigree) override;
    /**
     * Writes the individual into Rezuz as a new patient of the family, with the next ids of
     * PARAMETER, which stays held from its read to its update. A failure is reported, rolled
     * back and thrown as TDatabaseError.
     */
    void addSymbol(TSymbol &sym, TPedigree &pedigree) override;

    /** As connectionIsAvailable(true): asked by the check-in and check-out dialog. */
    bool connectionIsAvailable() override;
    /**
     * Opens both connections on the first call only; whether both opened. A failure is told
     * unless silent.
     */
    bool connectionIsAvailable(bool silent);

    /** Copies a PATIENT row into the individual. */
    void getSymbolValues(TSymbol &ind, TPedigree &pedigree, const QSqlRecord &row);
    /**
     * Offers the match form for an incoming individual when the family holds individuals not
     * yet matched to Rezuz: the chosen individual takes the incoming one's Rezuz id and its
     * index is answered (the caller drops the incoming one); -1 when there was nobody to match
     * or the user cancelled.
     */
    int matchIndividual(TSymbol &individual, TPedigree &pedigree);

    TDataConnection &RezuzConnection() { return fRezuz; }
    TDataConnection &SMSRefConnection() { return fReference; }

private:
    class TLoad;
    TPedigreeDBSource *database() const;

    TPedigreeDataModule *fModule;
    TDatabaseSource fDatabase;
    TFindFamily fFindFamily;
    // Connections are added to Qt only when they open: each source names its own after itself,
    // so that a second source (another program's stand-in in the tests) never takes the first
    // one's.
    TDataConnection fRezuz;
    TDataConnection fReference;
};
