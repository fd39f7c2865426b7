#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class QSqlError;

/** One error of a failed database call: who reported it and what it said. */
struct TDBError
{
    QString source;
    QString description;
};

/**
 * A named database connection: the Qt connection of the same name, and the errors of its last
 * failing call, in the order they were reported. The database layer builds on this.
 */
class TDBConnection
{
public:
    /**
     * Adds the Qt connection `name` for the Qt `driver`; `fileDatabase` when the driver opens
     * one file, named by the database name.
     */
    TDBConnection(const QString &name, const QString &driver, bool fileDatabase);
    /** Closes and removes the Qt connection. */
    virtual ~TDBConnection();
    TDBConnection(const TDBConnection &) = delete;
    TDBConnection &operator=(const TDBConnection &) = delete;

    /** The connection's name: the Qt connection name, and the title of its error reports. */
    QString name() const { return fName; }
    QString driverName() const { return fDriver; }
    QSqlDatabase database() const;

    /**
     * What the connection is connected to, as shown to the user: the file name of a file
     * database, else the host and the database name. Nothing when that cannot be told without
     * showing a connection string, which can hold the password.
     */
    std::optional<QString> dataSource() const;

    /** The errors of the last failing call, first reported first. */
    const QList<TDBError> &errors() const { return fErrors; }
    void clearErrors() { fErrors.clear(); }
    /** Adds one more error of the call that is failing now. */
    void addError(const QString &source, const QString &description);
    /**
     * Starts the errors afresh with the one a failing call reported; `source` defaults to the
     * driver's name.
     */
    void setLastError(const QSqlError &error, const QString &source = QString());
    /**
     * While a store holds the reports (THeldDBReports): keeps `error` as the store's first report
     * when it has none yet, and says true, so that showDBErrors shows nothing. False otherwise.
     */
    bool holdReport(const TDBError &error) const;

    /**
     * One edit of the user's begins or ends on the connection; they nest. Inside one, only the
     * first failure is reported (showDBErrors): the edit has failed with it, and any read or
     * write that fails after it in the same edit is the same failure, which the user has seen.
     */
    void editBegun() { ++fEditsOpen; }
    void editEnded();
    /** Whether a failure is to be reported now; inside an edit, one is only once. */
    bool takesReport() const;

    /**
     * An error with this description is told to the user in its own words where it arises (a
     * refusal, not a failure of the database): showDBErrors leaves it out.
     */
    void addToldDescription(const QString &description);
    bool isTold(const TDBError &error) const { return fTold.contains(error.description); }

private:
    QString fName;
    QString fDriver;
    bool fFileDatabase = false;
    QList<TDBError> fErrors;
    QList<QString> fTold;
    int fEditsOpen = 0;
    // A failure of the open edit has been reported.
    mutable bool fEditReported = false;
    friend class THeldDBReports;
    int fReportsHeld = 0;
    mutable std::optional<TDBError> fHeldReport;
};

/**
 * Holds a connection's reports while a store runs that tells its own failure in one message: the
 * database's report of the first statement that failed is kept, not shown, and is that message's
 * reason. Holds nest; each gives the first report held while it stood.
 */
class THeldDBReports
{
public:
    explicit THeldDBReports(TDBConnection &connection);
    ~THeldDBReports();
    THeldDBReports(const THeldDBReports &) = delete;
    THeldDBReports &operator=(const THeldDBReports &) = delete;

    /** The first report held; nothing when no failure was reported. */
    const std::optional<TDBError> &first() const { return fConnection.fHeldReport; }
    /** What failed, for the store's message: the first report's words, else `fallback`. */
    QString reason(const QString &fallback = QString()) const;

private:
    TDBConnection &fConnection;
    std::optional<TDBError> fOuter;
};

/**
 * Shows each error of the connection's last failing call, in order, one error message each,
 * titled by the connection's name and `Context`. With `TryAgain` the message says the program
 * will try once more. Inside an edit whose failure was reported, shows nothing (the errors stay
 * on the connection). Throws nothing; retrying is the caller's business.
 */
void showDBErrors(const TDBConnection &Connection,
                  const QString &Context = QString(),
                  bool TryAgain = false);
