#pragma once

#include "database/interfaces.h"
#include "foundation/uEnumerations.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class TDataConnection;
class TManifestation;
class TPedigreeDataModule;

/**
 * What appending a family needs of the pedigree window: the append itself and the notice that
 * a family was appended. The window installs it; tests answer it.
 */
class IPedigreeAppendHost
{
public:
    virtual ~IPedigreeAppendHost();
    virtual void appendPedigree(TPedigree &basePedigree, TPedigree &appended) = 0;
    virtual void pedigreeAppended() = 0;
};

/** The installed host (not owned), or null. */
IPedigreeAppendHost *pedigreeAppendHost();
/** Installs the host (not owned) and returns the former one. */
IPedigreeAppendHost *setPedigreeAppendHost(IPedigreeAppendHost *host);

/**
 * The pedigree source over the pedigree database, and the one object through which the
 * library reads and writes pedigrees there. Every statement runs on the connection the source
 * is bound to: the data module's pedigree connection unless SetPedigreeConnection points it
 * elsewhere. Accepts the input types 601, 603, 617 and 639.
 */
class TPedigreeDBSource : public TPedigreeSources
{
public:
    /**
     * Made by the owning form over the data module (the library's own when none is given). Reads
     * the database's date order when the pedigree connection is open.
     */
    explicit TPedigreeDBSource(QObject *ownParent, TPedigreeDataModule *module = nullptr);
    ~TPedigreeDBSource() override;

    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    bool actionsVersionNumber(int num) override;
    void closeConnections() override;
    bool wasDataSource() override;
    /** One action, "Append from Pedigree database", owned by the parent form. */
    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    /** Appends a family found in the database to the base pedigree. */
    void itemClick(QObject *sender) override;

    /**
     * Binds the source to the connection (not owned; it must outlive the binding): every
     * reader and writer uses it from now on. Its database kind is read again.
     */
    void SetPedigreeConnection(TDataConnection &PedConnection);
    /** The connection the source is bound to; null without a data module. */
    TDataConnection *pedigreeConnection() const { return fPedigreeConnection; }
    TPedigreeDataModule *dataModule() const { return fModule; }

    /**
     * Opens the connection when forced or not yet tried; a failed attempt is remembered, and
     * later unforced checks answer false without trying again.
     */
    bool checkPedigreeConnection(bool force);

    /** Reads the date order in which the database keeps individuals' dates. */
    void readDBDateOrder();
    eDateTypes dbDateOrder() const { return fDBDateOrder; }

    /** Fills the list of user-defined symbol types from the database. */
    void getSymbolImages();
    /** Appends the name of each template family (its number after "Template_"). */
    void GetListOfTemplates(QStringList &templates);
    /** Sets the disease's four codes from its database row; no row leaves them. */
    void getManifestationCodes(TManifestation &manifestation);
    /**
     * The markers of a chromosome, or of a marker set ("chromosome-set" when chromosome sets
     * are in use), in rank order: names in `MarkerList`, their ids in `MarkerIDs` when given.
     */
    void getCurrentMarkers(const QString &Chromosome,
                           QStringList &MarkerList,
                           QList<int> *MarkerIDs = nullptr);

    bool fDataSource = false;
    /** Database id of the pedigree the source works on. */
    int IntPedigreeID = -1;
    /** Database id of the pedigree locked last. */
    int LockedPedigreeID = -1;
    int fNumStringsAdded = 0;
    bool fHasCheckPoint = false;
    bool fHasBeenAccessed = false;
    QStringList fUpdateStrings;
    /** The current individual of the pedigree row read last. */
    int currentSelectedSymbol = -1;
    /** Lock refresh and check-point reminder; 5000 ms, stopped until a pedigree is locked. */
    QTimer *LockTimer() const { return fLockTimer.data(); }

private:
    TPedigreeDataModule *fModule;
    TDataConnection *fPedigreeConnection = nullptr;
    QPointer<QTimer> fLockTimer;
    eDateTypes fDBDateOrder = dtUSA;
};
