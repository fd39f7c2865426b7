#pragma once

#include <utility>

// A process-wide object reached through a never-null accessor (`settings()`,
// `currentUser()`, ...). The product installs its instance for as long as that
// instance lives; a test puts its own in place for a scope. Scopes nest: each
// one restores the instance that was in place before it, and a scope that ends
// out of turn only leaves the stack.
//
// The accessor of each kind lives beside its class and answers the installed
// instance, or a default of its own when none is installed, so callers never
// test for null.
template <typename T>
class TScopedInstance
{
public:
    explicit TScopedInstance(T &instance)
        : fInstance(&instance)
        , fBelow(top())
    {
        top() = this;
        slot() = &instance;
    }
    ~TScopedInstance()
    {
        if (top() == this) {
            top() = fBelow;
        } else {
            // A scope that ends before one opened after it (two windows closed in the order
            // they were opened) leaves the stack where it stands, so that the later one does
            // not bring back an instance that is gone.
            for (TScopedInstance *above = top(); above; above = above->fBelow) {
                if (above->fBelow == this) {
                    above->fBelow = fBelow;
                    break;
                }
            }
        }
        slot() = top() ? top()->fInstance : nullptr;
    }
    TScopedInstance(const TScopedInstance &) = delete;
    TScopedInstance &operator=(const TScopedInstance &) = delete;

    /** The instance in place now, or nullptr when no scope is open. */
    static T *installed() { return slot(); }
    /** The instance in place now, else `standIn` (the accessor's default of its own). */
    static T &installedOr(T &standIn)
    {
        T *const current = slot();
        return current ? *current : standIn;
    }

private:
    static T *&slot()
    {
        static T *current = nullptr;
        return current;
    }
    static TScopedInstance *&top()
    {
        static TScopedInstance *open = nullptr;
        return open;
    }

    T *fInstance;
    TScopedInstance *fBelow;
};

/**
 * Owns a fresh T, made from the arguments given, and puts it in place (as the
 * instance of `Slot`, T itself unless T implements an interface) for its own
 * lifetime. A test declares one to work on a clean object for a scope; objects
 * that reach the instance through its accessor see this one until the scope
 * ends and the former one again after.
 */
template <typename T, typename Slot = T>
class TFreshInstance
{
public:
    template <typename... Args>
    explicit TFreshInstance(Args &&...args)
        : fInstance(std::forward<Args>(args)...)
        , fInPlace(fInstance)
    {}
    TFreshInstance(const TFreshInstance &) = delete;
    TFreshInstance &operator=(const TFreshInstance &) = delete;

    T &get() { return fInstance; }
    T &operator*() { return fInstance; }
    T *operator->() { return &fInstance; }

private:
    T fInstance;
    TScopedInstance<Slot> fInPlace;
};
