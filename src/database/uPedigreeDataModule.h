#pragma once

#include "database/uDiseaseTable.h"
#include "database/uExtDiseaseList.h"
#include "database/uStatementRunner.h"
#include "foundation/uDBErrors.h"
#include "foundation/uEnumerations.h"
#include "foundation/uRegistration.h"
#include "foundation/uScopedInstance.h"
#include "model/uModelLookups.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QSqlQuery;
class TCheckPointRule;
class TManifestation;
class TSqlDialect;

/**
 * Sees every statement a connection runs through run, before it runs, with the values
 * bound in order; answering false fails the statement as a database error would. Tests put
 * one in place (`TScopedInstance<TStatementRecorder>`) to record statements or to fail a chosen
 * one; none is in place otherwise.
 */
struct TStatementRecorder
{
    std::function<bool(const QString &sql, const QVariantList &values)> sees;
};

/**
 * One database connection of the data module: the connection string it is
 * opened with (ADO style, as kept in the connections file) and the Qt
 * connection of the same name that the string opens.
 */
class TDataConnection
{
public:
    explicit TDataConnection(const QString &name);
    ~TDataConnection();
    TDataConnection(const TDataConnection &) = delete;
    TDataConnection &operator=(const TDataConnection &) = delete;

    QString name() const { return fName; }
    QString ConnectionString() const { return fConnectionString; }
    /** Sets the string; an open connection with another string is closed first. */
    void setConnectionString(const QString &text);

    bool Connected() const;
    /** Opens the database the string names; false with the errors in connection(). */
    bool Open();
    void Close();

    /**
     * The Qt connection and the errors of its last failing call. A string that
     * names another engine makes a new one on Open, so hold the TDataConnection,
     * not this.
     */
    TDBConnection &connection();
    QSqlDatabase database() const;
    /**
     * What differs on the connection's engine: the one it opened last, the embedded one while
     * only errors were kept, null before either.
     */
    const TSqlDialect *dialect() const { return fDialect.get(); }
    /** Statement text in the Access dialect as this connection's engine runs it. */
    QString dialectText(const QString &sql) const;
    /**
     * The one way a statement runs on this connection: prepared in the connection's dialect,
     * shown to the statement recorder, its values bound in order (":param0", ... or "?"), run.
     * The error is answered and kept on connection() for the error report; nothing is shown.
     * A kept statement (suKept) is prepared once per opening and reused by its text.
     */
    TStatementResult run(const QString &sql,
                         const QVariantList &values = {},
                         eStatementUse use = eStatementUse::suOnce);
    /** As run, for code that holds its own query: `query` becomes the query run. */
    bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &values = {});
    /**
     * Whether the statement finds a row, for the connection's own look-ups that are no statement
     * of a caller's (the key draw): the statement recorder does not see it. It is prepared as
     * written, once per opening, and kept by its text as a kept statement of run is; its rows
     * are finished before it answers. Nothing on failure, with the error in `error` and kept on
     * connection().
     */
    std::optional<bool> findsRow(const QString &sql, const QVariantList &values, QSqlError &error);
    /** Forgets the statements run kept (the connection changes or closes). */
    void forgetKeptStatements();
    /** Counts openings and closings, so that statements prepared on an earlier opening are
     * known to be stale. */
    int generation() const { return fGeneration; }

    /**
     * One store is one transaction on the connection, however many of its parts begin one: the
     * outermost begin begins it, an inner begin joins it (no second BEGIN, which one engine
     * refuses and another answers by committing the open transaction), and only the outermost
     * end ends it. Every begin is ended by one commitTransaction or rollbackTransaction; after a
     * failed commit, by a rollback. beginTransaction is false, with the error kept on
     * connection(), when no transaction could begin.
     */
    bool beginTransaction();
    /**
     * Ends a begin. An inner one only leaves the transaction to the outer; the outermost one
     * commits, unless an inner part was rolled back: then nothing is committed, the transaction
     * stays open for the rollback and the answer is false, as for a failed commit (whose error is
     * kept on connection()).
     */
    bool commitTransaction();
    /**
     * Ends a begin: the outermost rolls the transaction back; an inner one has the outer fail,
     * except a store directly inside a check-point, which takes back only what it wrote.
     */
    void rollbackTransaction();
    /** Whether a transaction of a store is open on the connection. */
    bool transactionOpen() const { return fTransactionDepth > 0; }
    /**
     * Begins a check-point of the family whose `Pedigrees` key is `pedigreeID`: the outermost
     * transaction, which the user posts (commitTransaction) or clears (rollbackTransaction)
     * later. Each store begun directly inside it is a savepoint of it: its commit releases the
     * savepoint, and its rollback (or a failed part deeper in it) takes back exactly what it
     * wrote, leaving the check-point as it was. False, with the error kept on connection(), when
     * a transaction is open already or none could begin.
     *
     * While it is open, run admits into it only what TCheckPointRule admits, whoever sends it:
     * the family's own rows, a new row of a list its edits add to, and what changes no row. Any
     * other statement is refused before it runs, and the user is told once to post or clear the
     * check-point first (the error kept on connection() is marked told, so that its report shows
     * nothing more).
     */
    bool beginCheckPoint(int pedigreeID);
    /** Whether a check-point's transaction is open on the connection. */
    bool checkPointOpen() const { return fCheckPointOpen && fTransactionDepth > 0; }
    /** Whether a check-point is open and no store is open inside it. */
    bool atCheckPoint() const { return fCheckPointOpen && fTransactionDepth == 1; }
    /**
     * Whether the engine itself has ended the open check-point's transaction (a full file, a
     * deadlock's victim): nothing written since the check-point is kept. The connection asks
     * the engine after each failure inside a check-point and before each store begins in it.
     * Until the check-point's own begin is ended, nothing runs and nothing begins on the
     * connection, so that no row is written outside a transaction.
     */
    bool checkPointEnded() const { return fCheckPointEnded; }
    /**
     * Whether the check-point ended because the connection itself was lost (then
     * checkPointEnded as well): the server drops a lost session's transaction.
     */
    bool checkPointLost() const { return fCheckPointLost; }

    /**
     * While a check-point is open, refuses a write that does not go through run (a table model's)
     * or that the caller knows is not the check-pointed family's: the refusal is kept on
     * connection() and the user is told under `title`, once. Whether it refused.
     */
    bool refuseAndTellWrite(const QString &title = QString());
    /**
     * A write that belongs to no store, whose row is kept whatever becomes of a check-point
     * (the action log's): run at once while no check-point is open; while one is, held and run,
     * in the order held, as soon as the check-point ends, posted, cleared or refused. Held, the
     * answer has no error.
     */
    TStatementResult runApartFromCheckPoint(const QString &sql, const QVariantList &values = {});

private:
    void useDialect(std::unique_ptr<TSqlDialect> dialect);
    /** Forgets the kept statements of an earlier opening. */
    void dropStaleKept();
    /** Forgets the open transaction, its check-point and its savepoint (nothing is sent). */
    void forgetTransaction();
    /** Takes the open savepoint back and lets it go. */
    void rollbackSavepoint();
    /**
     * Whether the open check-point's transaction still stands, as the engine answers (true
     * when it cannot tell, or no check-point is open); where it is gone, the connection keeps
     * that (checkPointEnded) and forgets the savepoint that went with it. A `failure` that says
     * the connection was lost (TSqlDialect::isConnectionLost) ends it too (checkPointLost).
     */
    bool checkPointStands(const QSqlError &failure = QSqlError());
    /**
     * Reads the first column of the rows a SELECT finds, inside the open transaction, apart from
     * the statement recorder; nothing, with the error kept on connection(), when it fails.
     */
    std::optional<QVariantList>
    readFirstColumn(const QString &sql, const QVariantList &values, QSqlError &error);
    /** Runs the writes held apart from a check-point that has ended. */
    void writeHeldApart();

    QString fName;
    QString fConnectionString;
    std::unique_ptr<TSqlDialect> fDialect;
    std::unique_ptr<TDBConnection> fConnection;
    int fGeneration = 0;
    // Declared after the connection: the kept queries go before the connection they run on.
    QHash<QString, QSqlQuery> fKept;
    // The look-ups of findsRow, apart from run's: they are prepared without the dialect.
    QHash<QString, QSqlQuery> fKeptReads;
    int fKeptGeneration = -1;

    // The begins of the open transaction not ended yet, and whether an inner part failed.
    int fTransactionDepth = 0;
    bool fTransactionFailed = false;
    // The outermost transaction is a check-point's; a store begun directly inside it (at depth
    // 2) holds the savepoint named here, which a failed part deeper in that store dooms.
    bool fCheckPointOpen = false;
    QString fSavepoint;
    bool fSavepointFailed = false;
    int fSavepointSerial = 0;
    // The engine ended the check-point's transaction (checkPointEnded), or the connection was
    // lost (checkPointLost).
    bool fCheckPointEnded = false;
    bool fCheckPointLost = false;
    // What the open check-point admits, and the writes held apart from it until it ends, in
    // order, and whether they are being written.
    std::unique_ptr<TCheckPointRule> fCheckPointRule;
    struct THeldWrite
    {
        QString sql;
        QVariantList values;
    };
    std::vector<THeldWrite> fHeldApart;
    bool fWritingHeld = false;
};

/**
 * Owner of every database connection of the main library; opens connections
 * by their label in the connections file, tells the kind of database from the
 * connection string and draws new record keys.
 */
class TPedigreeDataModule
{
public:
    TPedigreeDataModule();
    ~TPedigreeDataModule();
    TPedigreeDataModule(const TPedigreeDataModule &) = delete;
    TPedigreeDataModule &operator=(const TPedigreeDataModule &) = delete;

    TDataConnection PedigreeDBConnection{QStringLiteral("PedigreeDBConnection")};
    TDataConnection UserDataConnection{QStringLiteral("UserDataConnection")};
    TDataConnection ExternalPedigreeConnection{QStringLiteral("ExternalPedigreeConnection")};
    TDataConnection externalUserConnection{QStringLiteral("externalUserConnection")};
    TDataConnection extDBConnection{QStringLiteral("extDBConnection")};
    TDataConnection ExtDiseaseListConnection{QStringLiteral("ExtDiseaseListConnection")};
    /** The pedigree database's table of diseases; the disease key reads it once the pedigree
     * connection is open. */
    TDiseaseTable PedigreeDiseaseTable{PedigreeDBConnection};
    /** The external disease list, empty until it is loaded. */
    TExtDiseaseList extDiseaseListCDS;

    eDBTypes pedigreeDBType = dbtMSAccess;
    eDBTypes userDataType = dbtMSAccess;
    /** The dialect of the kind the pedigree database was told to be (pedigreeDBType). */
    const TSqlDialect &pedigreeDialect() const;
    /** True once the last connection recognised was SQL Server, false once it was MySQL. */
    bool isSQLServer() const { return fIsSQLServer; }
    /** The major version of the SQL Server. */
    int SQLVersion() const { return fSQLVersion; }
    /** The date format of date-time texts written to MySQL. */
    QString MySQLFormat;
    /** The test kinds' descriptions, in table order. */
    QStringList TestKinds;
    /** False until openNamedConnection has run once. */
    bool runTimeConnStringSet() const { return fRunTimeConnStringSet; }

    /** The folder of the database files: beside a library on a network drive, else the common data
     * folder. */
    QString DBFilesDir();

    /**
     * Opens the connection with the string stored under the label ("PedigreeDB",
     * "UserDB", "SMSData", "VAZERADB", "Orvane3DB", "ExternalDB", or "SMSRef" for
     * the Rezuz reference database). Asks the user to set up a connection that
     * is missing or fails, unless the connections file is read-only.
     */
    bool openNamedConnection(TDataConnection &connection, const QString &label);
    /** Sets the kind from the connection string (case-sensitive: ".mdb", "SQLOLEDB"/"SQLNCLI",
     * "MySQL"). */
    void detectDBType(TDataConnection &connection, eDBTypes &kind);
    /** On SQL Server only: sets the server's date order to year, month, day ("ymd"). */
    void setSQLServerDateFormat(TDataConnection &connection);

    /**
     * For as long as it lives, a source bound to another pedigree database may tell the module
     * that database's kind (a copy binds its source to each side in turn); when it goes, the
     * kind the pedigree database was told to be is put back as it was. No module: nothing.
     */
    class TToldKindKept
    {
    public:
        explicit TToldKindKept(TPedigreeDataModule *module);
        ~TToldKindKept();
        TToldKindKept(const TToldKindKept &) = delete;
        TToldKindKept &operator=(const TToldKindKept &) = delete;

    private:
        TPedigreeDataModule *fModule;
        eDBTypes fKind = dbtMSAccess;
        bool fSQLServer = false;
        int fSQLVersion = 0;
    };

    /** A key for the column that no row holds yet. Throws TRecordKeyError after reporting a
     * failure. */
    int nextRecordID(const QString &FieldName, const QString &TableName);
    int NewRecID(const QString &tableName, const QString &fieldName);

    /** A flag's value: a Boolean as it is, any other value as a number other than 0. */
    static bool asBool(const QVariant &field);
    static bool asBool(const QSqlField &field) { return asBool(field.value()); }

    /** Appends every test kind's description (the list is not cleared first). */
    void LoadTestKinds();
    /**
     * Adds a test kind at once: its id is the number of kinds plus one and its description
     * "Description". The new id, or -1 after the error report.
     */
    int appendTestKind();
    /**
     * Adds an information source under a new key drawn for it; the key, or -1 after the error
     * report.
     */
    int
    appendInformationSource(const QString &name, const QString &address, const QString &comments);

    /**
     * The letter menu's entries: the name shown and how the letter runs (0 a macro of the user
     * database, 1 a letter procedure of it, 2 a form of it, 1000 + n template n of the letters
     * folder).
     */
    std::vector<std::pair<QString, int>> userLetters;
    /**
     * Builds userLetters again: the macros of the user database's extMenu table when the settings
     * ask for letters from the user, then the templates the add-ons library lists in the letters
     * folder when they ask for letters from a folder.
     */
    void GetUserLetters();
    /**
     * Runs letter `Tag` (1-based in userLetters) of the user database for the individual with
     * internal id `ID`. Macros and forms need Access, which is not there: the user is told so and
     * nothing is written. A letter procedure goes to the Access automation list.
     */
    void WriteLetter(const QString &ID, int Tag);
    /**
     * Fills folder template `Tag` (1000 + n) with the individual's data text through the add-ons
     * library; the folder the user saved to is kept in the second per-user settings file.
     */
    void writeUserForm(int Tag, const QString &symStr);
    /** The library's folder + "QZUserDocuments/". */
    static QString lettersFolder();
    /**
     * The line the letters menu shows on how to list the folder's templates: when the folder
     * holds templates that the settings do not ask for, or holds none; empty when they are
     * listed, or when the add-ons library that fills them is missing.
     */
    static QString folderLettersHint();

    /**
     * Compares the database version the settings object holds with "1.35": an
     * older server database is raised to it, an older Access database only
     * brings the message that it must be updated.
     */
    void CheckDBVersions();
    /**
     * The schema version of the pedigree database, "DBVersion" of its information row, trimmed;
     * empty when it cannot be read (the failure is reported).
     */
    QString readDBVersion();
    static const QString kRequiredDBVersion;

    // ---- Ethnicities, held in memory from the pedigree database ----

    struct TEthnicity
    {
        int id = -1;
        QString description;
        QString provenance;
        QString externalCode;
    };
    /** Reads every ethnicity; false (after the report) when the table cannot be read. */
    bool loadEthnicitiesTable();
    const std::vector<TEthnicity> &ethnicities() const { return fEthnicities; }
    /** Adds an ethnicity under a new key and returns the key; -1 when it could not be stored. */
    int createEthnicity(const QString &description, const QString &provenance, const QString &code);
    /** The keys of the ethnicities createEthnicity added, in order (TEthnicitiesOfRead). */
    const std::vector<int> &ethnicitiesCreated() const { return fEthnicitiesCreated; }
    /**
     * Takes the ethnicity out of the table and the list: one added for a family that was then
     * not stored. False, after the report, when its row could not be deleted.
     */
    bool dropEthnicity(int id);
    /** The description of the ethnicity; empty when there is none. */
    QString EthnicityFromID(int id) const;
    /** Appends every description with its id, in table order. */
    void LoadEthnicities(QList<QPair<QString, int>> &items) const;
    /** Changes the ethnicity when the id is known. */
    void ModifyEthnicities(int id,
                           const QString &description,
                           const QString &provenance,
                           const QString &code);
    /** Whether the ethnicity's description holds "ASHKENAZ" in any case. */
    bool isAshkenaziEthnicity(int id) const;

    // ---- Other reference readers ----

    /**
     * The chromosomes of the markers and "chromosome-name" of each marker set (its chromosome
     * as `chromosomeName` shows it), sorted naturally (chromosomes::sortNaturally).
     */
    void getChromosomeList(QStringList &list);
    /** Reads the analysis tag of each symbol type from the symbol names table. */
    void readSymbolAssociations();
    /** The analysis tag read for the symbol type; -1 when none was read. */
    int symbolAnalysisTag(eSymbolTypes mark) const;
    /** Deletes a saved query by its id (nothing for an empty id). */
    void deleteUserQuery(const QString &id);

    /**
     * Re-weights the carrier probabilities ("neither BRCA1 BRCA2", blank
     * separated) by the grade and receptor state of the consultand's tumour
     * kept in the user database, and appends the result lines to `output`.
     * Writes nothing when there is no usable tumour row or text.
     */
    void applyConsultandTumourInfo(const QString &accessionNumber,
                                   int pedigreeID,
                                   const QString &probabilities,
                                   QStringList &output);

    /** "SET DATEFORMAT " with the date-order letters of a short date format, and "; ". */
    static QString sqlServerDateFormatStatement(const QString &shortDateFormat);

    /**
     * Statements meant for a database server (SQL Server's version query and
     * date order, the version upgrade) go to this hook instead while it is set
     * (tests); it answers the first value of the first row, or nothing for a
     * failure.
     */
    using TStatementHook = std::function<std::optional<QVariant>(const QString &sql)>;
    void setStatementHook(TStatementHook hook) { fStatementHook = std::move(hook); }
    /** The hook set, or an empty function. */
    const TStatementHook &statementHook() const { return fStatementHook; }

private:
    std::optional<QVariant> runServerStatement(TDataConnection &connection, const QString &sql);
    /** Runs the statement on the connection; nothing after reporting its error. */
    std::optional<QSqlQuery>
    readOrReport(TDataConnection &connection, const QString &sql, const QVariantList &values = {});

    class TLookups final : public IModelLookups
    {
    public:
        explicit TLookups(const TPedigreeDataModule &module)
            : fModule(module)
        {}
        QString EthnicityFromID(int id) const override { return fModule.EthnicityFromID(id); }
        QStringList TestKinds() const override { return fModule.TestKinds; }
        int symbolAnalysisTag(eSymbolTypes mark) const override
        {
            return fModule.symbolAnalysisTag(mark);
        }

    private:
        const TPedigreeDataModule &fModule;
    };

    bool fRunTimeConnStringSet = false;
    bool fIsSQLServer = false;
    int fSQLVersion = 0;
    QString fDBFilesDir;
    TStatementHook fStatementHook;
    std::vector<TEthnicity> fEthnicities;
    std::vector<int> fEthnicitiesCreated;
    std::array<int, enumCount<eSymbolTypes>> fSymbolAnalysis;
    TLookups fLookups{*this};
    // The first module made is the open one, PedigreeDataModule(), with its look-ups the
    // model's, until it is destroyed.
    std::optional<TRegistration<TPedigreeDataModule>> fInPlace;
    std::optional<TRegistration<const IModelLookups>> fLookupsInPlace;
};

/**
 * The ethnicities added to the list while one family is read (the user is asked as each
 * individual's row comes, before or within the store) belong to that family's store. Unless the
 * read keeps them, those added since this object was made are taken out of the table and the
 * list again when it ends, so that a read that fails or is refused leaves every table as it was.
 * Made before the store's transaction, it ends after it.
 */
class TEthnicitiesOfRead
{
public:
    explicit TEthnicitiesOfRead(TPedigreeDataModule *module);
    ~TEthnicitiesOfRead();
    TEthnicitiesOfRead(const TEthnicitiesOfRead &) = delete;
    TEthnicitiesOfRead &operator=(const TEthnicitiesOfRead &) = delete;

    /** The family was stored (or taken over by a family that stores it): they stay. */
    void keep() { fKept = true; }

private:
    TPedigreeDataModule *fModule;
    std::size_t fCreatedBefore;
    bool fKept = false;
};

/**
 * The diseases of the pedigree database with their analysis tags, for the
 * risk models: descriptions upper-cased.
 */
class TDBManifestations
{
public:
    TDBManifestations();
    ~TDBManifestations();

    /** Reads the diseases again through the data module's pedigree connection. */
    void refresh(TPedigreeDataModule &module);
    int numManifestations() const { return int(fEntries.size()); }
    /** The entry, or null outside the list. */
    TManifestation *getManifestation(int index) const;
    /** The first entry with the upper-cased name; -1 when there is none. */
    int indexOf(const QString &name) const;

private:
    std::vector<std::unique_ptr<TManifestation>> fEntries;
};

/** A database call failed; the text is the database's error. */
class TDatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** A key could not be drawn because the database could not be asked. */
class TRecordKeyError : public TDatabaseError
{
public:
    using TDatabaseError::TDatabaseError;
};

class TClientDataSet;
class QObject;

/**
 * Runs a query on the connection and holds its rows in memory: an open
 * in-memory dataset owned by `owner`. A parameter that is not empty is bound
 * to the query's first parameter as text. Throws TDatabaseError when the query
 * fails (nothing is left behind).
 */
TClientDataSet *CreateAndOpenClientDataset(QObject *owner,
                                           TDataConnection &connection,
                                           const QString &commandText,
                                           const QString &parameter);

/** The data module of the open library; null while there is none. */
TPedigreeDataModule *PedigreeDataModule();

/**
 * The source of new record keys: a number from 0 to 2147483646. By default a
 * private generator seeded from the system's random source; tests put their own
 * in place (`TScopedInstance<TRecordKeySource>`; an empty function is the default).
 */
struct TRecordKeySource
{
    std::function<int()> next;
};

/**
 * The set-up of a connection string: `ask` shows the connection-string form with the start
 * text and answers the string given, or an empty text when cancelled. The open library puts
 * the forms unit's in place (`TScopedInstance<TConnectionStringPrompt>`).
 */
struct TConnectionStringPrompt
{
    std::function<QString(const QString &label, const QString &startText)> ask;
};
/** The answer of the prompt in place; empty without one. */
QString promptConnectionString(const QString &label, const QString &startText);
