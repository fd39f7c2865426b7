#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TUserDetails;

/** One item of a disease list: a diagnosis name and the items beneath it. */
struct TDiseaseListItem
{
    QString text;
    TDiseaseListItem *parent = nullptr; // the invisible root for a top-level item
    std::vector<std::unique_ptr<TDiseaseListItem>> children;

    /** 0 for a top-level item, 1 for its children, and so on. */
    int depth() const;
    /** The place among its parent's children. */
    int row() const;
    /** Whether `other` is this item or lies beneath it. */
    bool holds(const TDiseaseListItem *other) const;
};

/**
 * A disease list (".dsl" file): a tree of diagnosis names.
 *
 * The file holds one item per line in pre-order, each line ending in CR LF; the depth of an item
 * is the number of tabs (or blanks, one level each) in front of its text. Reading accepts UTF-16
 * with a byte-order mark, UTF-8 with a byte-order mark, and otherwise takes the bytes as
 * Windows-1252. A line deeper than its predecessor plus one becomes that predecessor's child, and
 * a line with nothing after its indentation is skipped. Writing always gives UTF-16 LE with a
 * byte-order mark and tabs.
 *
 * The editing operations keep the editor's rules; no widget is involved.
 */
class TDiseaseList
{
public:
    /** Where an item is dropped on the tree. */
    enum eDropPlace { dpOnItem, dpAboveItem, dpEmptySpace, dpElsewhere };

    TDiseaseList();
    TDiseaseList(TDiseaseList &&) noexcept;
    TDiseaseList &operator=(TDiseaseList &&) noexcept;
    ~TDiseaseList();

    /** The list read from lines of text (indentation, then the name). */
    static TDiseaseList fromLines(const QStringList &lines);
    /** The list read from a file's bytes in any of the accepted encodings. */
    static TDiseaseList fromBytes(const QByteArray &bytes);
    /**
     * The lines of the file, indented with tabs, without line ends. Blanks and tabs in front of
     * a name would read as indentation, so the lines leave them out.
     */
    QStringList lines() const;
    /** Whether a name is empty once the blanks and tabs in front of it are left out. */
    static bool isBlankName(const QString &name);
    /** The file's bytes: UTF-16 LE with a byte-order mark, lines ending in CR LF. */
    QByteArray toBytes() const;

    /**
     * Replaces the list with the file's. False when the file cannot be read; the list is then
     * unchanged and `errorString` says why.
     */
    [[nodiscard]] bool read(const QString &fileName);
    /**
     * Writes the list to the file, whole or not at all (through a save file). False with the
     * reason in `errorString` when it cannot be written.
     */
    [[nodiscard]] bool write(const QString &fileName);
    QString errorString() const { return fError; }

    /** The invisible root; its children are the top-level items. */
    TDiseaseListItem &root() { return *fRoot; }
    const TDiseaseListItem &root() const { return *fRoot; }
    bool isEmpty() const { return fRoot->children.empty(); }
    void clear();
    /** Every item, an item before its children and they before its next sibling. */
    std::vector<TDiseaseListItem *> preOrder() const;
    /** The names of every item in pre-order. */
    QStringList texts() const;

    /**
     * Adds an item as the last sibling of `selected`; as the last top-level item without a
     * selection. Returns the new item.
     */
    TDiseaseListItem *addSibling(TDiseaseListItem *selected, const QString &text);
    /** Adds an item as the first child of `parent`. Returns the new item. */
    TDiseaseListItem *addFirstChild(TDiseaseListItem &parent, const QString &text);
    /**
     * Deletes the item with everything beneath it. Returns the item that takes its place in the
     * selection (the next sibling, else the one before, else the parent; null for none).
     */
    TDiseaseListItem *remove(TDiseaseListItem &item);

    /**
     * Moves the item in front of the first item of its own depth met before it; meeting its
     * parent first leaves it in place. True when it moved.
     */
    bool moveUp(TDiseaseListItem &item);
    /**
     * Moves the first item of its own depth met after the item's subtree in front of it;
     * meeting a shallower item or the end first changes nothing. True when something moved.
     */
    bool moveDown(TDiseaseListItem &item);
    /**
     * Moves the dragged item: onto an item it becomes that item's last child, above an item it
     * goes in front of it, onto empty space it becomes the last top-level item; anywhere else,
     * and onto itself or its own subtree, nothing moves. True when it moved.
     */
    bool drop(TDiseaseListItem &dragged, TDiseaseListItem *target, eDropPlace place);

private:
    std::unique_ptr<TDiseaseListItem> take(TDiseaseListItem &item);
    static void insert(TDiseaseListItem &parent, int row, std::unique_ptr<TDiseaseListItem> item);

    std::unique_ptr<TDiseaseListItem> fRoot;
    QString fError;
};

/** The extension of disease-list files, with its dot. */
inline constexpr char16_t kDiseaseListExtension[] = u".dsl";
/** The list everybody gets when they have chosen none, kept in the common data folder. */
inline constexpr char16_t kFallbackDiseaseList[] = u"RidozaRovoVudu.dsl";

/**
 * Whether a list name may name a file of the common data folder: a bare file name, not empty,
 * with no folder separator and no leading dot. Anything else could reach outside the folder.
 */
bool isBareListName(const QString &name);
/**
 * A disease list's name as a user reads it: "Standard disease list" for the list everybody
 * gets, any other without its ".dsl" ("Cardiac.dsl" reads "Cardiac"), "none" for no list.
 */
QString diseaseListCaption(const QString &name);
/** The ".dsl" files of the folder in the order the file system lists them. */
QStringList diseaseListFiles(const QString &folder);

/** Where a user's disease list was found for the individual data form's tree. */
struct TDiseaseListLocation
{
    QString fileName;     // full path; empty when no list could be found
    bool badName = false; // the user's list name was not a bare file name
};

/**
 * The file of the user's disease list in the folder. A full path directly in the folder (the
 * installation's default is kept so) counts as its bare name. When that file does not exist, or
 * the name is not a bare file name, the fallback list of the folder is taken when it exists and,
 * with `adoptFallback`, becomes the user's list. Otherwise nothing is found.
 */
TDiseaseListLocation
findUserDiseaseList(TUserDetails &user, const QString &folder, bool adoptFallback = true);

/** Tells that the named list cannot be used, being no plain file name of the common data folder. */
void tellDiseaseListNotAvailable(const QString &name);

/**
 * Puts the short fallback list of a few groups of common diagnoses into the folder when no file
 * of that name is there. False when it was missing and could not be written.
 */
bool ensureFallbackDiseaseList(const QString &folder);
