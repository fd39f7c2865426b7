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
 * Whether a check-point is open on one of the connections. A write that is not the
 * check-pointed family's (a list editor, a copy between databases, another family's store) never
 * joins the check-point's transaction, where the user's "Clear" would take it back: the
 * connection refuses it by itself (TDataConnection::run), and a route that opens a form asks
 * this first, so that while a check-point is open the user is told under `title` to post or
 * clear it before anything is shown.
 */
bool refusedBesideCheckPoint(std::initializer_list<const TDataConnection *> connections,
                             const QString &title);
/** The same for the open library's pedigree connection. */
bool refusedBesideCheckPoint(const QString &title);
/**
 * Tells the user, under `title`, that the pedigree window holds a checkpoint, so that nothing
 * else can be written until it is posted or cleared.
 */
void tellHeldByCheckPoint(const QString &title);
/** What the user is told of a write refused beside a check-point, and what the refusal keeps. */
const QString &heldByCheckPointText();
/**
 * Whether the statement would change a row or the schema (anything but a read or a setting of
 * the session).
 */
bool changesRows(const QString &sql);
