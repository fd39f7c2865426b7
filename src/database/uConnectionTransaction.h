#pragma once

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
