#pragma once

#include "database/interfaces.h"
#include "sources/uLinkFile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

class QObject;
class QSqlRecord;
class TDataConnection;
class TPedigreeDataModule;
class TPedigreeDBSource;

/**
 * A couple an outside database names as spouses: the man's and the woman's external ids.
 * A couple named twice is a duplicate; one with a common child needs no partnership of its
 * own.
 */
struct TExternalSpousePair
{
    int male = -1;
    int female = -1;
    bool hasChildren = false;
    bool duplicate = false;
};

/**
 * Marks duplicates and couples with a common child, and adds every other couple whose partners
 * are both in the family as a partnership without issue (the woman first). `byExternalID` gives
 * the index of each individual by its external id.
 */
void checkMarriages(TPedigree &pedigree,
                    std::vector<TExternalSpousePair> &pairs,
                    const QHash<int, int> &byExternalID);

/**
 * The find form an outside-database load shows: the chosen pedigree number over the link file's
 * lines and the outside connection, or nothing when cancelled. The open library puts the form
 * in place; tests answer it. An empty function finds nothing.
 */
struct TExternalSourceForms
{
    std::function<std::optional<QString>(
        QObject *owner, const QStringList &linkLines, TDataConnection &connection)>
        findPedigree;
};

/**
 * A family from an outside clinical database that the site reaches through the connection
 * "ExternalDB". The program knows none of its tables: the link file named in the settings
 * holds three queries (extPedigrees, extIndividuals and the optional extDiseaseStatus) that
 * answer agreed column names, matched regardless of case. The family is stored in the
 * pedigree database as it is read, in one transaction; loading it again updates the stored
 * family, a new record offered to the match form (listIndsForm) while the family holds
 * individuals without an external id. Accepts 577 (found in the find form) and 561 (no family
 * named).
 */
class TExternalSource : public TPedigreeSources
{
public:
    /** `module`: the data module whose external connection is read (the library's: null). */
    TExternalSource(QObject *owner, TPedigreeDataModule *module, TExternalSourceForms forms);
    ~TExternalSource() override;

    /**
     * The display name of the database: the link file's first line. The file is read at the
     * first call only; a file that is missing or empty is told about once and leaves the name
     * empty.
     */
    QString DBName();
    /** The lines of the link file read by DBName. */
    const QStringList &extQueries() const { return fExtQueries; }

    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    bool actionsVersionNumber(int num) override;
    void closeConnections() override;

    /**
     * Copies a row of the extIndividuals query into the individual, each column only when
     * the row has it (IndDBID is required; see the implementation for each column). Father
     * and mother are left as external ids (-1 for none) until the parents are linked. Throws
     * std::runtime_error for a row without a numeric IndDBID.
     */
    void getSymbolValues(const QSqlRecord &row, TSymbol &ind, TPedigree &pedigree);
    /** The spouse pairs of the current load, in the order they were named. */
    const std::vector<TExternalSpousePair> &spouses() const { return fSpouses; }

private:
    class TLoad;

    TDataConnection *connection() const;
    bool openExternalConnection();
    void addSpouse(const QVariant &value, const TSymbol &ind, int ownID);
    int loadFamily(int inputType, TPedigree &pedigree, const TCheckDBPedigree &checkDBPed);

    TPedigreeDataModule *fModule;
    TExternalSourceForms fForms;
    QString fDBName;
    QStringList fExtQueries;
    bool fLinkFileRead = false;
    std::vector<TExternalSpousePair> fSpouses;
};
