#pragma once

#include "database/interfaces.h"
#include "database/uPedigreeDataModule.h"
#include "sources/uOrvane3Rows.h"
#include "window/uOrvane3Batch.h"

#include <QString>

#include <functional>
#include <vector>

class TPedigreeDBSource;

/**
 * Families from the version-3 database of the earlier pedigree program, reached through the
 * named connection "Orvane3DB": 717 finds a family in the find dialog, 701 reads the family
 * whose number is the pedigree's, 719 the family whose internal id is the pedigree's number
 * (the batch of the whole database). Each family is stored in the pedigree database at once,
 * in one transaction; the database's user-defined fields of its individuals are then copied
 * into a table of the user database named after the database file.
 *
 * The connection names an SQLite file. A real Access file is read through its SQLite copy in
 * the per-user data folder, made with mdbtools.
 */
class TOrvane3Source : public TPedigreeSources, public stirpex::IOrvane3Batch
{
public:
    /** The pedigree database source of the moment; null while there is none. */
    using TDatabaseSource = std::function<TPedigreeDBSource *()>;
    /**
     * The find dialog: shown modally over the version-3 connection, it answers the chosen
     * family's number, empty when cancelled.
     */
    using TFindFamily = std::function<QString(QObject *owner, TDataConnection &connection)>;

    TOrvane3Source(QObject *owner,
                   TPedigreeDataModule *module,
                   TDatabaseSource database,
                   TFindFamily findFamily);
    ~TOrvane3Source() override;

    /**
     * 0 when the family was read and stored; -2 when there is no connection, the dialog was
     * cancelled, the family was not found or could not be stored, or the user may only read;
     * -1 when storing failed on the way (nothing stays stored).
     */
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    /** 701, 717 and 719. */
    bool actionsVersionNumber(int num) override;
    void closeConnections() override;
    /** Whether a family was loaded from this source. */
    bool wasDataSource() override { return fDataSource; }
    /** Whether the connection opened, tried once and quietly. */
    bool connectionIsAvailable() override;

    /**
     * Opens the connection when needed and lists every family by its internal id; true when
     * there is at least one and the database's name is known. The first family comes next.
     */
    bool initOrvane3Batch(int &numFamilies) override;
    /** The next family's internal id; false after the last. */
    bool nextOrvane3Batch(QString &id) override;
    /** The database the connection names (its "Data Source"), read when a batch starts. */
    QString DatabaseName() const override { return fDatabaseName; }

    TDataConnection &Orvane3Connection() { return fOrvane3; }
    /** The internal id (PedID) of the family read last. */
    int Orvane3PedID() const { return fOrvane3PedID; }

private:
    class TLoad;
    /** Opens the connection on the first call only; whether it opened. Silent: no message. */
    bool openConnection(bool silent);
    TPedigreeDBSource *database() const;

    TPedigreeDataModule *fModule;
    TDatabaseSource fDatabase;
    TFindFamily fFindFamily;
    TDataConnection fOrvane3;
    bool fDataSource = false;
    int fOrvane3PedID = -1;
    int input3Type = 0;
    QString fDatabaseName;
    /** The database file the connection names: the table of user fields takes its name. */
    QString fDatabaseFile;
    std::vector<QString> fBatch;
    std::size_t fBatchNext = 0;
};

namespace orvane3 {

/** One individual's row of the user-field table: its keys and the fields' values in order. */
struct TUserFieldRow
{
    int accessionNo = -1;
    int pedigreeID = -1;
    QVariantList values;
};

/**
 * Writes the rows into the user database's table, making the table first when the database has
 * none of exactly that name (a refused field and the note that the table shows after a restart
 * are told then). Values are bound. False, after the database's report, when a statement failed.
 */
bool storeUserFields(TDataConnection &user,
                     const TUserFieldTable &table,
                     const std::vector<TUserFieldRow> &rows);

} // namespace orvane3
