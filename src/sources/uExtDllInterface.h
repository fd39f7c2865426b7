#pragma once

#include "database/interfaces.h"

#include <QString>
#include <QStringList>

#include <functional>

class TPedigreeDBSource;
class TSymbol;

namespace extplugin {
struct TFamilyReply;
}

/** One diagnosis of an imported row, its four values kept as the reply's texts. */
class TDiagnosis
{
public:
    QString fName;
    QString fICD10;
    QString fAge;
    QString fDate;
};

/**
 * The families of the external-source plug-ins (see QZExtPlugin.h): the libraries named
 * "libQZExt*.so" in the main library's folder. At its making the source lists the plug-in files
 * and asks each for its name; a load calls the chosen plug-in, turns its reply into the pedigree
 * and stores every individual, parent link, diagnosis and marker in the pedigree database, all
 * in one transaction that a failed load rolls back.
 *
 * The files are taken in the order of their names; file i takes the input-type code 527 + i,
 * whether or not it gives a name. A plug-in is loaded by its absolute path only for one call
 * sequence and never unmapped (it may have made objects that cannot be torn down).
 */
class TExternalDllSource : public TPedigreeSources
{
public:
    /** The pedigree database source of the moment; null while there is none. */
    using TDatabaseSource = std::function<TPedigreeDBSource *()>;

    /**
     * Lists the plug-ins of `folder` (the main library's folder when empty) and asks each for
     * its name. A file that cannot be loaded is reported once and gets no menu entry; it keeps
     * its code.
     */
    TExternalDllSource(QObject *owner, TDatabaseSource database, const QString &folder = QString());
    ~TExternalDllSource() override;

    /**
     * Loads the family of the plug-in of the code: 0 when it was read (the pedigree may be
     * empty), -1 when it failed (nothing of it stays stored), -2 when the user cancelled, the
     * plug-in asked to cancel, the user may only read, or the stored family is not to be
     * updated.
     */
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    /** Nothing is written back to a plug-in. */
    bool savePedigree(TPedigree &pedigree, bool Update) override;
    /** 521, and the code of every plug-in file found. */
    bool actionsVersionNumber(int num) override;
    void closeConnections() override;

    /**
     * The menu list: for each plug-in that gave a name, its code immediately followed by the
     * name, the entries joined by ";"; empty when none gave a name.
     */
    QString DBName() const { return fDBName; }
    /** The plug-in files found (names without folder), in the order of their codes. */
    const QStringList &dllPathsArray() const { return fDllPathsArray; }
    /** An individual not found by its external id is always a new one here: -1. */
    int matchIndividual(TSymbol &individual);

    /**
     * The family a read reply makes, with the parents, in memory only: nothing is stored and
     * no markers are fetched (to measure and check the reading of a reply). The load's result.
     */
    static int familyFromReply(const extplugin::TFamilyReply &reply, TPedigree &pedigree);

    static constexpr int kFirstCode = 527;

private:
    QString fFolder;
    TDatabaseSource fDatabase;
    QStringList fDllPathsArray;
    QString fDBName;
};
