#pragma once

#include "foundation/uEnumerations.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QObject;
class QSqlField;
class TPedigree;
class TSymbol;

/**
 * A pedigree check a caller may hand to a source's load: whether the family is already in the
 * pedigree database. It answers whether it was found; `addToPedigree` comes back true when the
 * stored family was loaded into `pedigree` for the source to update, and `allowChangeOfNumber`
 * lets the look-up offer another number for the family.
 */
using TCheckDBPedigree =
    std::function<bool(TPedigree &pedigree, bool &addToPedigree, bool allowChangeOfNumber)>;
/** The handler of a source's own menu entry; the argument is the entry that was chosen. */
using TSourceMenuHandler = std::function<void(QObject *sender)>;

/** What every pedigree source answers, in this order. */
class IpedigreeSources
{
public:
    virtual ~IpedigreeSources();

    virtual int getPedigree(int inputType,
                            TPedigree &pedigree,
                            QString &addPedInfo,
                            const TCheckDBPedigree &checkDBPed,
                            bool &manifestationBoxSet,
                            bool appending) = 0;
    virtual bool savePedigree(TPedigree &pedigree, bool Update) = 0;
    virtual bool actionsVersionNumber(int num) = 0;
    virtual bool installSource(QString &menuItem, TSourceMenuHandler &proc) = 0;
    virtual bool connectionIsAvailable() = 0;
    virtual void closeConnections() = 0;
    virtual bool wasDataSource() = 0;
    virtual void itemClick(QObject *sender) = 0;
    virtual void
    getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) = 0;
    virtual void refreshSymbol(TSymbol &sym, TPedigree &pedigree) = 0;
    virtual void addSymbol(TSymbol &sym, TPedigree &pedigree) = 0;
    virtual bool locatePedigree(const QString &ID, bool &isLocked) = 0;
};

/**
 * The base of every place a family comes from. A source fills a pedigree for the input-type
 * codes it accepts; the pedigree window asks its registered sources in order and the first
 * that accepts a code loads the family. The base accepts no code.
 *
 * `basePedigree` never outlives the pedigree it names: a pedigree that is freed while a
 * source still works for it is forgotten by every source (see forgetPedigree).
 */
class TPedigreeSources : public IpedigreeSources
{
public:
    /** `ownParent` is the owning form: the owner of what the source makes for display. */
    explicit TPedigreeSources(QObject *ownParent);
    ~TPedigreeSources() override;
    TPedigreeSources(const TPedigreeSources &) = delete;
    TPedigreeSources &operator=(const TPedigreeSources &) = delete;

    // The source's operations, in their fixed order.

    /**
     * Every source calls this first: the box flag cleared, the family's number and name
     * cleared, the logged-on user as its author, today as the dates created and taken.
     * Answers -1.
     */
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    bool savePedigree(TPedigree &pedigree, bool Update) override;
    bool actionsVersionNumber(int num) override;
    bool installSource(QString &menuItem, TSourceMenuHandler &proc) override;
    void closeConnections() override;
    bool wasDataSource() override;
    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    void itemClick(QObject *sender) override;
    void refreshSymbol(TSymbol &sym, TPedigree &pedigree) override;
    void addSymbol(TSymbol &sym, TPedigree &pedigree) override;

    bool connectionIsAvailable() override;
    bool locatePedigree(const QString &ID, bool &isLocked) override;

    QObject *parent() const { return fParent; }
    /** The pedigree the source works for; null when none, or once it was freed. */
    TPedigree *basePedigree() const { return fBasePedigree; }
    void setBasePedigree(TPedigree *pedigree) { fBasePedigree = pedigree; }

    bool connectionset = false;
    bool connectionTried = false;
    bool addingToPedigree = false;
    /** Data items the individual data form must not offer for individuals from this source. */
    TDataItemIDs sourceDataItemsDisabled;
    QString sourceName;

    /** Called before a pedigree is freed: every source that works for it lets it go. */
    static void forgetPedigree(const TPedigree *pedigree);

private:
    QObject *fParent;
    TPedigree *fBasePedigree = nullptr;
};

/**
 * A pedigree made for a while (to append, for a report or a copy): every source forgets it
 * when it is freed, so none keeps it as its base pedigree.
 */
class TTemporaryPedigree
{
public:
    TTemporaryPedigree();
    ~TTemporaryPedigree();
    TTemporaryPedigree(const TTemporaryPedigree &) = delete;
    TTemporaryPedigree &operator=(const TTemporaryPedigree &) = delete;

    TPedigree &operator*() const { return *fPedigree; }
    TPedigree *operator->() const { return fPedigree.get(); }
    TPedigree *get() const { return fPedigree.get(); }

private:
    std::unique_ptr<TPedigree> fPedigree;
};

/** The registered sources, in registration order; the list does not own them. */
class TPedigreeSourcesList
{
public:
    int Count() const { return int(fItems.size()); }
    int Add(TPedigreeSources *source);
    /** Takes the source out; answers its former index, -1 when it was not listed. */
    int Remove(TPedigreeSources *source);
    int IndexOf(const TPedigreeSources *source) const;
    /** Inserts at the index (kept inside 0..Count). */
    void Insert(int index, TPedigreeSources *source);
    /** The source at the index, or null outside the list. */
    TPedigreeSources *getItem(int index) const;
    /** The first source that accepts the code, or null. */
    TPedigreeSources *sourceFor(int inputType) const;

private:
    std::vector<TPedigreeSources *> fItems;
};

// Field readers shared by the sources that read databases.

/** 0 for a null field, else its date and time as a day count (text forms are read too). */
double dateFromField(const QVariant &field);
double dateFromField(const QSqlField &field);
/** The field's text, trimmed, as a whole number; `defaultValue` for null or other text. */
int intFromField(const QVariant &field, int defaultValue);
int intFromField(const QSqlField &field, int defaultValue);
/** The empty text for a null field, else its text. */
QString stringFromField(const QVariant &field);
QString stringFromField(const QSqlField &field);

/**
 * An individual as the graph layout of the pedigree window sees it. Its ID is the
 * individual's index in the pedigree's symbol list.
 */
class IPedigreeIndividual
{
public:
    virtual ~IPedigreeIndividual();
    virtual int ID() const = 0;
};

using TPedigreeIndividualRef = std::shared_ptr<IPedigreeIndividual>;
/** Wraps the symbol at the index as an individual of the graph. */
using indFunc = std::function<void(TSymbol *symbol, int index, TPedigreeIndividualRef &individual)>;

/** One nuclear family of the graph: parents (either may be empty) and their children. */
class TPGFamily
{
public:
    TPedigreeIndividualRef mother;
    TPedigreeIndividualRef father;

    int numChildren() const { return int(fChildren.size()); }
    /** Stores the child after the others; a family takes any number of children. */
    void addChild(TPedigreeIndividualRef child);
    /** The child at the index, or null when the index is outside the children. */
    TPedigreeIndividualRef getchild(int index) const;

private:
    std::vector<TPedigreeIndividualRef> fChildren;
};

/** A parent married into the family, to be placed beside the one already placed. */
class TUnprocessedParent
{
public:
    TUnprocessedParent(int p1, int p2, eSexes sx)
        : fProcessedParent(p1)
        , fUnprocessedParent(p2)
        , fSex(sx)
    {}
    int fProcessedParent;
    int fUnprocessedParent;
    eSexes fSex;
};

/** The nuclear families of a pedigree, in the order they were made, with a cursor. */
class TPGFamilies
{
public:
    TPGFamilies();
    ~TPGFamilies();
    TPGFamilies(const TPGFamilies &) = delete;
    TPGFamilies &operator=(const TPGFamilies &) = delete;

    std::vector<std::unique_ptr<TPGFamily>> families;

    /** Null when there is no family; else the first, and the cursor moves to the second. */
    TPGFamily *firstFamily();
    /** Null past the end; else the family at the cursor, and the cursor moves on. */
    TPGFamily *nextFamily();

    /**
     * Makes a family for each set of parents with children (hidden parents left empty) and
     * one for each couple without children, the woman as the mother.
     */
    void createFamilies(const TPedigree &pedigree, const indFunc &individualRec);
    /**
     * Clears the list, then for each family one of whose parents has no parents while the
     * other has: empties that parent in the family and lists it beside the other.
     * Nothing without a list.
     */
    void extractParentsWithoutParents(const TPedigree &pedigree,
                                      std::vector<TUnprocessedParent> *list);

private:
    /**
     * Adds the child (index -1: none) to the first family whose parents match the ids, or
     * appends a family with the parents at the indexes (-1: empty) and the child.
     */
    void place(const TPedigree &pedigree,
               int child,
               int matchMother,
               int matchFather,
               int mother,
               int father,
               const indFunc &individualRec);

    std::size_t fCursor = 0;
};
