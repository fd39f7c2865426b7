#pragma once

#include <initializer_list>

class QString;
class TDataConnection;

/**
 * A transaction on a connection's database that is rolled back unless committed. Begun inside
 * another store's transaction on the connection, it joins that one (TDataConnection's
 * beginTransaction), and its rollback has the outer store fail. A failed commit is rolled back
 * too, and its error is left on the connection for the caller to report.
 */
class TConnectionTransaction
{
public:
    explicit TConnectionTransaction(TDataConnection &connection);
    ~TConnectionTransaction();
    TConnectionTransaction(const TConnectionTransaction &) = delete;
    TConnectionTransaction &operator=(const TConnectionTransaction &) = delete;

    /** True when committed (or joined), or when no transaction could begin; false, rolled back,
     * on failure. */
    bool commit();

private:
    TDataConnection &fConnection;
    bool fOpen = false;
};

/**
 * While a check-point is open on one of the connections, tells the user under `title` to post or
 * clear it first, and answers true: a route that opens a form beside a check-point asks this
 * before anything is shown, so that the user is told before he edits. The connection refuses
 * the route's writes by itself all the same (TDataConnection::run): a write that is not the
 * check-pointed family's (a list editor, a copy between databases, another family's store)
 * never joins the check-point's transaction, where the user's "Clear" would take it back.
 */
bool refuseAndTellBesideCheckPoint(std::initializer_list<const TDataConnection *> connections,
                                   const QString &title);
/** The same for the open library's pedigree connection. */
bool refuseAndTellBesideCheckPoint(const QString &title);
/**
 * Tells the user, under `title`, that the pedigree window holds a checkpoint, so that nothing
 * else can be written until it is posted or cleared.
 */
void tellCheckPointRefusal(const QString &title);
/** What this workstation's user is told of a write refused beside its own check-point. */
const QString &checkPointRefusalText();
/**
 * What the user is told when the database itself has ended the check-point's transaction, or,
 * where `lost`, when the connection was lost and the check-point with it.
 */
const QString &checkPointEndedText(bool lost = false);
