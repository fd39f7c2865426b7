#pragma once

// A process-wide object reached through a never-null accessor (`settings()`,
// `currentUser()`, ...). The product installs its instance for as long as that
// instance lives; a test puts its own in place for a scope. Scopes nest: each
// one restores the instance that was in place before it.
//
// The accessor of each kind lives beside its class and answers the installed
// instance, or a default of its own when none is installed, so callers never
// test for null.
template <typename T>
class TScopedInstance
{
public:
    explicit TScopedInstance(T &instance)
        : fPrevious(slot())
    {
        slot() = &instance;
    }
    ~TScopedInstance() { slot() = fPrevious; }
    TScopedInstance(const TScopedInstance &) = delete;
    TScopedInstance &operator=(const TScopedInstance &) = delete;

    /** The instance in place now, or nullptr when no scope is open. */
    static T *installed() { return slot(); }

private:
    static T *&slot()
    {
        static T *current = nullptr;
        return current;
    }

    T *fPrevious;
};
