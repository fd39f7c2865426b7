#pragma once

#include <memory>
#include <type_traits>
#include <utility>

class TPedigree;
class TPedigreeDBSource;

/**
 * One edit of a family written as a whole: every row the edit writes through the database source
 * goes into one transaction, or joins the one already open (a check-point's) from a savepoint, and
 * is committed when the edit ends. When the edit throws, what this began is rolled back (to the
 * savepoint inside a check-point, keeping the check-point's earlier edits), and the individuals,
 * partnerships and diseases of the key that the rolled-back rows gave ids forget them, so that
 * nothing in memory names a row that is not there. Without a database source nothing is begun.
 */
class TEditTransaction
{
public:
    TEditTransaction(TPedigreeDBSource *source, TPedigree &pedigree);
    /** Rolls back what was begun and not committed. */
    ~TEditTransaction();
    TEditTransaction(const TEditTransaction &) = delete;
    TEditTransaction &operator=(const TEditTransaction &) = delete;

    /** Commits what was begun; a failed commit is reported and thrown as TDatabaseError. */
    void commit();

private:
    void rollBack();

    struct TState;
    std::unique_ptr<TState> fState;
};

/** Runs the edit in one TEditTransaction and answers what it answers. */
template <typename Edit>
decltype(auto) writtenAsOneEdit(TPedigreeDBSource *source, TPedigree &pedigree, Edit &&edit)
{
    TEditTransaction transaction(source, pedigree);
    if constexpr (std::is_void_v<std::invoke_result_t<Edit &&>>) {
        std::forward<Edit>(edit)();
        transaction.commit();
    } else {
        auto result = std::forward<Edit>(edit)();
        transaction.commit();
        return result;
    }
}
