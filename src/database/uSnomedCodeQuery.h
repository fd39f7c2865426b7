#pragma once

#include <QHash>
#include <QList>
#include <QString>

class TDataConnection;
class TPedigree;

/** The SNOMED code and the name of one disease of the reference table. */
struct TSnomedCode
{
    QString code;
    QString name;
};

/** The diseases of one family that carry a SNOMED code, by their database id. */
class TSnomedCodes
{
public:
    /** Keeps the disease when its code is not empty (blanks round it do not count). */
    void insert(int manifestationID, const QString &code, const QString &name);
    /** The code and name of the disease; null when it has no code. */
    const TSnomedCode *find(int manifestationID) const;
    bool isEmpty() const { return fCodes.isEmpty(); }

private:
    QHash<int, TSnomedCode> fCodes;
};

/** The database ids of the diseases the family's individuals are diagnosed with, each once. */
QList<int> familyDiseaseIDs(const TPedigree &pedigree);

/**
 * Reads "SNOMED_code" and "Name" of the listed diseases from the reference table
 * `Manifestations`, in one statement with the ids bound. False with the database's message in
 * `error` when the statement fails; no ids read nothing and answer true.
 */
bool readSnomedCodes(TDataConnection &connection,
                     const QList<int> &manifestationIDs,
                     TSnomedCodes &codes,
                     QString &error);
