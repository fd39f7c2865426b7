#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TDataConnection;

/** What the set-up program's command line asks for. */
struct TLaptopCommandLine
{
    /** The network installation's folder. */
    QString networkLocation;
    /** Set up without waiting for the user at the end. */
    bool runQuietly = false;
};

/**
 * Reads the arguments (without the program's name) in order: one starting with "qz" in any case
 * names the network folder (the rest of it, at most 256 characters); exactly "-s" asks for a
 * quiet run and ends the reading; every other argument is ignored. The network folder is
 * `programFolder` unless an argument names one.
 */
TLaptopCommandLine readLaptopCommandLine(const QStringList &arguments,
                                         const QString &programFolder);

/**
 * The network installation is reachable: its folder holds the launcher and is not the laptop
 * folder itself (both compared exactly, with a trailing "/").
 */
bool laptopIsOnline(const QString &networkLocation, const QString &laptopFolder);

/** The folders the set-up works between. Each ends with "/". */
struct TLaptopPlaces
{
    /** The laptop's own installation, brought up to date. */
    QString laptopFolder;
    /** Where the program files come from: the folder the program was started in. */
    QString sourceFolder;
    /** The running program's folder. */
    QString programFolder;
    /** The common data folder, the last place the connections file is looked for. */
    QString commonDataFolder;
    /** The user's desktop, which gets the laptop's start entry. */
    QString desktopFolder;
};

/** The window of the set-up: where its progress shows, and the one question it asks itself. */
class ILaptopSetupView
{
public:
    virtual ~ILaptopSetupView() = default;
    /** The step now running. */
    virtual void showStep(const QString &text) = 0;
    /** The item (file or table) now worked on. */
    virtual void showItem(const QString &text) = 0;
    /** The password of a user whose id was just typed; nothing when the question was cancelled. */
    virtual std::optional<QString> askPassword(const QString &userID) = 0;
};

/** How a set-up ended. */
enum class eLaptopSetupEnd {
    lsCompleted,  // every step ran
    lsEndProgram, // the network cannot be reached or names no pedigree database: the program ends
    lsStopped     // a file or database could not be opened: the window stays with the message shown
};

/**
 * The laptop set-up without its window: brings the program files of the network installation to
 * the laptop folder, makes what the laptop lacks (its two databases, its connections file), runs
 * the database updater, copies the laptop user's row and appends the reference rows the laptop
 * lacks. Questions and messages go through the presenter, the progress and the password question
 * through the view.
 */
class TLaptopSetup
{
public:
    TLaptopSetup(const TLaptopPlaces &places,
                 const TLaptopCommandLine &commandLine,
                 ILaptopSetupView &view);
    ~TLaptopSetup();
    TLaptopSetup(const TLaptopSetup &) = delete;
    TLaptopSetup &operator=(const TLaptopSetup &) = delete;

    /** The whole set-up, step by step, as far as it gets. */
    eLaptopSetupEnd run();

    // The steps, in the order run takes them.

    /**
     * The laptop user's id and Rezuz id from the laptop settings file, asked for when empty. An
     * empty Rezuz answer is kept as "none", which is not asked for again. A typed user id is
     * followed by the user's password; that id is stored only once the password matched. The
     * file is written only when both ids are known.
     */
    void checkUserIDs();
    /**
     * Reads the connections file of the network installation: "Stirpex.cst" in the source folder,
     * the program's folder or the common data folder, the first that has it. lsCompleted when it
     * names the pedigree database.
     */
    eLaptopSetupEnd findConnectionsFile();
    /**
     * Brings each program file whose network copy is new or changed; the laptop's databases are
     * brought only when missing, and made empty when the network has none either; a laptop
     * without a connections file gets one naming its two databases.
     */
    void copyProgramFiles();
    /** Runs the laptop folder's database updater with "-f -s" and waits for its end. */
    void runDatabaseUpdater();
    /** Copies the laptop user's row to the laptop and points the network row at the laptop. */
    eLaptopSetupEnd copyLaptopUser();
    /** Appends the reference rows the laptop lacks, table by table. */
    eLaptopSetupEnd updateDataTables();
    /** The desktop entry that starts the laptop's launcher, made only when missing. */
    void createShortcut();

    /** The reference tables brought to the laptop, in order, each with the column that names a
     * row. */
    struct TReferenceTable
    {
        const char *table;
        const char *key;
    };
    static const TReferenceTable kReferenceTables[11];

    /** The laptop user's id: read, typed (and its password checked), or empty. */
    QString QZUserID;
    QString RezuzUserID;
    /** The network pedigree database's connection string, from the connections file. */
    QString pedigreeConnection;
    /** The folder in which the connections file was found. */
    QString DBFilesDir;

private:
    void copyEntry(const QString &name, bool keepExisting, QStringList &failed);
    void copyFileIfNeeded(const QString &name, bool keepExisting, QStringList &failed);
    void makeMissingDatabase(const QString &name, QStringList &failed);
    void writeLaptopConnections(QStringList &failed);
    bool openBoth();
    bool typedPasswordMatches(const QString &storedPassword);
    void storeTypedUserID();
    int appendMissingRows(const TReferenceTable &table, QString *error);
    QString settingsPath() const;

    TLaptopPlaces fPlaces;
    TLaptopCommandLine fCommandLine;
    ILaptopSetupView &fView;
    /** The password typed after a typed user id; nothing when the id came from the file. */
    std::optional<QString> fTypedPassword;
    /** Both ids were known and the settings file written. */
    bool fSettingsWritten = false;
    std::unique_ptr<TDataConnection> fNetwork;
    std::unique_ptr<TDataConnection> fLaptop;
};
