/*
 * Saves the variable's former state when made and puts it back when destroyed, so overrides of one
 * name must end in reverse order.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

/** Sets (or, with no value, removes) an environment variable while it lives. */
class TEnvironmentOverride
{
public:
    TEnvironmentOverride(const char *name, const std::optional<QByteArray> &value)
        : fName(name)
    {
        if (qEnvironmentVariableIsSet(name))
            fFormer = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~TEnvironmentOverride()
    {
        if (fFormer)
            qputenv(fName, *fFormer);
        else
            qunsetenv(fName);
    }
    TEnvironmentOverride(const TEnvironmentOverride &) = delete;
    TEnvironmentOverride &operator=(const TEnvironmentOverride &) = delete;

private:
    /* Only the pointer is kept: the name must outlive the object. */
    const char *fName;
    /* Empty when the variable was not set, which differs from set to nothing. */
    std::optional<QByteArray> fFormer;
};
