#pragma once

#include <QString>

/**
 * The base of model objects that copy themselves from another object through
 * `Assign`. A class overrides `Assign` for the sources it knows and hands every
 * other source to the base, which refuses it with EConvertError ("Cannot assign
 * a <source> to a <target>.").
 */
class TPersistent
{
public:
    TPersistent() = default;
    virtual ~TPersistent();
    TPersistent(const TPersistent &) = delete;
    TPersistent &operator=(const TPersistent &) = delete;

    virtual void Assign(const TPersistent &source);
    /** The class name used in the assignment error. */
    virtual QString ClassName() const;
};
