#pragma once

#include "database/interfaces.h"

#include <QList>
#include <QString>

/**
 * A pedigree source whose own unit comes later. It takes its place in the source list, so the
 * sources keep their order and positions, and accepts its own input-type codes; asked for a
 * family it says, once per request, that it is not available yet and loads nothing (-1).
 */
class TWaitingSource : public TPedigreeSources
{
public:
    TWaitingSource(QObject *owner, const QString &className, QList<int> codes);

    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    bool actionsVersionNumber(int num) override;

    QString className() const { return fClassName; }
    /** The database name the source reports; empty until its unit reads it. */
    QString DBName() const { return QString(); }

private:
    QString fClassName;
    QList<int> fCodes;
};

/** The input-type codes each source accepts, by its class name; empty for an unknown name. */
QList<int> sourceInputTypes(const QString &className);
