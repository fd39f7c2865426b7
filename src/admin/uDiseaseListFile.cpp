/*
 * Keeps a list of diseases as a tree under a root that is not itself an entry, and converts it to
 * and from text lines whose indent is the depth. Parents own their children while children point
 * back, so the editing operations detach and attach through take() and insert(), which keep both
 * directions in step. The functions at the end settle which file in a folder serves a user, with a
 * fallback list that can be created when it does not exist.
 */
#include "admin/uDiseaseListFile.h"

#include "admin/uUserDetails.h"
#include "foundation/uAnsi.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

// The root answers -1, so a top-level item has depth 0 and its child 1, the number of tabs each is
// written with.
int TDiseaseListItem::depth() const
{
    int depth = -1;
    for (const TDiseaseListItem *up = parent; up; up = up->parent)
        ++depth;
    return depth;
}

// Found by comparing addresses, so siblings with equal texts are told apart. The root has no
// siblings and answers 0.
int TDiseaseListItem::row() const
{
    if (!parent)
        return 0;
    const auto &siblings = parent->children;
    const auto at = std::find_if(siblings.begin(), siblings.end(), [this](const auto &child) {
        return child.get() == this;
    });
    return int(at - siblings.begin());
}

// An item holds itself as well as everything below it; for null the answer is false. drop() relies
// on both.
bool TDiseaseListItem::holds(const TDiseaseListItem *other) const
{
    for (const TDiseaseListItem *up = other; up; up = up->parent)
        if (up == this)
            return true;
    return false;
}

namespace {

// A byte order mark decides the encoding and is cut off, so that it does not become part of the
// first name. Without one the bytes are read as Windows-1252.
QString decodeListText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8).decode(bytes.mid(3));
    return fromWindows1252(bytes);
}

// Tabs and blanks each count as one level, so a line indented with two blanks is as deep as one
// with two tabs.
qsizetype indentOf(const QString &line)
{
    qsizetype indent = 0;
    while (indent < line.size()
           && (line.at(indent) == QLatin1Char('\t') || line.at(indent) == QLatin1Char(' ')))
        ++indent;
    return indent;
}

// Adds each child before its own children, the order of the lines in a file. The item passed in is
// not added, which keeps the root out of the results.
void collect(const TDiseaseListItem &item, std::vector<TDiseaseListItem *> &items)
{
    for (const auto &child : item.children) {
        items.push_back(child.get());
        collect(*child, items);
    }
}

} // namespace

TDiseaseList::TDiseaseList()
    : fRoot(std::make_unique<TDiseaseListItem>())
{}

// Moving hands over the root's allocation, so item pointers and parent links stay valid. The list
// moved from has no root and may only be assigned to or destroyed.
TDiseaseList::TDiseaseList(TDiseaseList &&) noexcept = default;
TDiseaseList &TDiseaseList::operator=(TDiseaseList &&) noexcept = default;
TDiseaseList::~TDiseaseList() = default;

TDiseaseList TDiseaseList::fromLines(const QStringList &lines)
{
    TDiseaseList list;
    TDiseaseListItem *previous = list.fRoot.get();
    int previousDepth = -1;
    for (const QString &line : lines) {
        const qsizetype indent = indentOf(line);
        // Empty and blank lines are skipped without touching the previous item or depth, so they
        // do not break up a group.
        if (indent == line.size())
            continue;
        // A jump of several levels makes the item a child of the line before it.
        const int depth = std::min(int(indent), previousDepth + 1);
        // Climbs from the line before to the new item's parent. After an item at depth 2, a line
        // at depth 1 climbs two steps, to the item at depth 0; a line at depth 3 climbs none and
        // becomes a child. The first line starts from the root at depth -1.
        TDiseaseListItem *parent = previous;
        for (int level = previousDepth; level >= depth; --level)
            parent = parent->parent;
        auto item = std::make_unique<TDiseaseListItem>();
        item->text = line.mid(indent);
        item->parent = parent;
        // Taken before the pointer is moved into the parent; the item itself stays where it is in
        // memory.
        previous = item.get();
        parent->children.push_back(std::move(item));
        previousDepth = depth;
    }
    return list;
}

TDiseaseList TDiseaseList::fromBytes(const QByteArray &bytes)
{
    QString text = decodeListText(bytes);
    // The pairs go first, so that one CR LF does not turn into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return fromLines(text.split(QLatin1Char('\n')));
}

QStringList TDiseaseList::lines() const
{
    QStringList lines;
    // Leading blanks of a text are removed because they would be read back as depth: " Melanoma"
    // at depth 1 would be written with an indent of two.
    for (const TDiseaseListItem *item : preOrder())
        lines << QString(item->depth(), QLatin1Char('\t')) + item->text.mid(indentOf(item->text));
    return lines;
}

// True for an empty name too. An item with such a name would be written as tabs alone and skipped
// when read again.
bool TDiseaseList::isBlankName(const QString &name)
{
    return indentOf(name) == name.size();
}

QByteArray TDiseaseList::toBytes() const
{
    QString text;
    for (const QString &line : lines())
        text += line + QStringLiteral("\r\n");
    return TMemIniFile::encodeUtf16(text);
}

// A failure leaves the present tree as it is and only sets the error. Success replaces the whole
// tree, so item pointers obtained earlier are no longer valid.
bool TDiseaseList::read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fError = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() reports no failure of its own; without this test a file read in part would replace
    // the list.
    if (file.error() != QFileDevice::NoError) {
        fError = file.errorString();
        return false;
    }
    *this = fromBytes(bytes);
    fError.clear();
    return true;
}

bool TDiseaseList::write(const QString &fileName)
{
    if (!writeSideFileLines(fileName, lines(), true)) {
        fError = QStringLiteral("The file \"%1\" could not be written.").arg(fileName);
        return false;
    }
    fError.clear();
    return true;
}

void TDiseaseList::clear()
{
    // The root stays, since the other methods rely on it; the items are destroyed.
    fRoot->children.clear();
}

// The pointers do not own the items and hold only until those are removed or the list is replaced.
std::vector<TDiseaseListItem *> TDiseaseList::preOrder() const
{
    std::vector<TDiseaseListItem *> items;
    collect(*fRoot, items);
    return items;
}

QStringList TDiseaseList::texts() const
{
    QStringList texts;
    for (const TDiseaseListItem *item : preOrder())
        texts << item->text;
    return texts;
}

// The item has to have a parent, which the callers check first. It leaves with its whole subtree,
// and ownership passes to the caller.
std::unique_ptr<TDiseaseListItem> TDiseaseList::take(TDiseaseListItem &item)
{
    auto &siblings = item.parent->children;
    const auto at = siblings.begin() + item.row();
    // Moved out before the erase, which then removes only an empty pointer and not the item.
    std::unique_ptr<TDiseaseListItem> taken = std::move(*at);
    siblings.erase(at);
    taken->parent = nullptr;
    return taken;
}

void TDiseaseList::insert(TDiseaseListItem &parent, int row, std::unique_ptr<TDiseaseListItem> item)
{
    item->parent = &parent;
    // A row below 0 inserts at the front and one past the end appends, so callers may pass a count
    // that is too high.
    row = std::clamp(row, 0, int(parent.children.size()));
    parent.children.insert(parent.children.begin() + row, std::move(item));
}

TDiseaseListItem *TDiseaseList::addSibling(TDiseaseListItem *selected, const QString &text)
{
    // With nothing selected, or the root, the new item goes to the top level. It is added after
    // the last sibling, not right behind the selected one.
    TDiseaseListItem &parent = selected && selected->parent ? *selected->parent : *fRoot;
    auto item = std::make_unique<TDiseaseListItem>();
    item->text = text;
    TDiseaseListItem *added = item.get();
    insert(parent, int(parent.children.size()), std::move(item));
    return added;
}

TDiseaseListItem *TDiseaseList::addFirstChild(TDiseaseListItem &parent, const QString &text)
{
    auto item = std::make_unique<TDiseaseListItem>();
    item->text = text;
    TDiseaseListItem *added = item.get();
    insert(parent, 0, std::move(item));
    return added;
}

// Answers the item to select next: the one that moved up into the freed row, else the one before
// it, else the parent, and null when the list is empty. Of three siblings, removing row 2 leaves
// two and answers row 1.
TDiseaseListItem *TDiseaseList::remove(TDiseaseListItem &item)
{
    if (!item.parent)
        return nullptr;
    // Parent and row are read first because the item is gone after take(): its result is not kept,
    // so the item and its subtree are destroyed there.
    TDiseaseListItem *parent = item.parent;
    const int row = item.row();
    take(item);
    if (row < int(parent->children.size()))
        return parent->children[std::size_t(row)].get();
    if (row > 0)
        return parent->children[std::size_t(row - 1)].get();
    return parent == fRoot.get() ? nullptr : parent;
}

bool TDiseaseList::moveUp(TDiseaseListItem &item)
{
    // Scanning back from an item in pre-order meets the subtree of its previous sibling, then
    // that sibling, or its parent when it has none: the move is a swap with that sibling.
    if (!item.parent)
        return false;
    const int row = item.row();
    if (row == 0)
        return false;
    // Bound before the move, since take() clears the item's parent.
    TDiseaseListItem &parent = *item.parent;
    insert(parent, row - 1, take(item));
    return true;
}

bool TDiseaseList::moveDown(TDiseaseListItem &item)
{
    if (!item.parent)
        return false;
    const int row = item.row();
    TDiseaseListItem &parent = *item.parent;
    if (row + 1 >= int(parent.children.size()))
        return false;
    TDiseaseListItem &next = *parent.children[std::size_t(row + 1)];
    // Moves the next sibling up instead of the item down: with the item at row 1, the one at row 2
    // is inserted at row 1 and the item ends at row 2.
    insert(parent, row, take(next));
    return true;
}

bool TDiseaseList::drop(TDiseaseListItem &dragged, TDiseaseListItem *target, eDropPlace place)
{
    if (!dragged.parent)
        return false;
    switch (place) {
    case dpOnItem: {
        // An item cannot go onto itself or into its own subtree; that would cut the branch off
        // from the root.
        if (!target || dragged.holds(target))
            return false;
        // If the item is already a child of the target, the count may be taken before the item
        // leaves and be one too high; insert() limits it to the end.
        insert(*target, int(target->children.size()), take(dragged));
        return true;
    }
    case dpAboveItem: {
        if (!target || !target->parent || dragged.holds(target))
            return false;
        // Taken out before the target's row is asked, because removing an earlier sibling shifts
        // the target. With A, B, C and A dropped above C, C is then at row 1 and the result is B,
        // A, C.
        std::unique_ptr<TDiseaseListItem> moved = take(dragged);
        insert(*target->parent, target->row(), std::move(moved));
        return true;
    }
    case dpEmptySpace:
        insert(*fRoot, int(fRoot->children.size()), take(dragged));
        return true;
    case dpElsewhere:
        break;
    }
    return false;
}

// Refuses an empty name, a leading dot (which covers ".."), both slashes and a null character,
// since findUserDiseaseList() appends the name to a folder.
bool isBareListName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString diseaseListCaption(const QString &name)
{
    const QString extension = QString::fromUtf16(kDiseaseListExtension);
    if (name.isEmpty())
        return QStringLiteral("none");
    if (name.compare(QString::fromUtf16(kFallbackDiseaseList), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Standard disease list");
    // The extension is cut only when something is left before it; a name that is nothing but the
    // extension is shown whole.
    if (name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive))
        return name.chopped(extension.size());
    return name;
}

QStringList diseaseListFiles(const QString &folder)
{
    // QDir takes an empty path as the current directory, whose files would be listed instead.
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList({QStringLiteral("*") + QString::fromUtf16(kDiseaseListExtension)},
                                  QDir::Files,
                                  QDir::Unsorted);
}

TDiseaseListLocation
findUserDiseaseList(TUserDetails &user, const QString &folder, bool adoptFallback)
{
    TDiseaseListLocation found;
    QString name = user.diseaseList();
    const QFileInfo asPath(name);
    // An absolute path into this same folder is reduced to its file name and then treated like a
    // plain one. A path to another folder keeps its slashes and is reported as a bad name.
    if (asPath.isAbsolute()
        && QDir::cleanPath(asPath.absolutePath()) == QDir::cleanPath(QDir(folder).absolutePath()))
        name = asPath.fileName();
    const QString folderWithSlash = folders::withSlash(folder);
    if (isBareListName(name)) {
        // A plain name whose file does not exist is not a bad name; it just goes on to the
        // fallback.
        if (QFileInfo::exists(folderWithSlash + name)) {
            found.fileName = folderWithSlash + name;
            return found;
        }
    } else {
        // An empty name means that no list was chosen and is not reported. The mark stays set even
        // when the fallback is found below.
        found.badName = !name.isEmpty();
    }
    const QString fallback = folderWithSlash + QString::fromUtf16(kFallbackDiseaseList);
    if (QFileInfo::exists(fallback)) {
        found.fileName = fallback;
        // The user's setting changes only if the caller asks for it and the fallback file exists.
        if (adoptFallback)
            user.setDiseaseList(QString::fromUtf16(kFallbackDiseaseList));
    }
    return found;
}

void tellDiseaseListNotAvailable(const QString &name)
{
    showMessageDialog(QStringLiteral("Disease lists"),
                      QStringLiteral("The disease list \"%1\" is not available.").arg(name),
                      QStringLiteral("A disease list is named by a plain file name of the common "
                                     "data folder."),
                      cbOK,
                      0,
                      tiError);
}

bool ensureFallbackDiseaseList(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString fileName = folders::withSlash(folder) + QString::fromUtf16(kFallbackDiseaseList);
    // An existing file is left as it is, whatever it holds.
    if (QFileInfo::exists(fileName))
        return true;
    // A few groups of the diagnoses a clinic meets most, enough to work with until the
    // administrator makes the installation's own list.
    static const char *const kLines[] = {
        "Cancer",
        "\tBreast cancer",
        "\tOvarian cancer",
        "\tColorectal cancer",
        "\tEndometrial cancer",
        "\tProstate cancer",
        "\tPancreatic cancer",
        "\tMelanoma",
        "Heart and vessels",
        "\tHypertrophic cardiomyopathy",
        "\tDilated cardiomyopathy",
        "\tLong QT syndrome",
        "\tFamilial hypercholesterolaemia",
        "\tMarfan syndrome",
        "Nerves and muscles",
        "\tHuntington disease",
        "\tMyotonic dystrophy",
        "\tCharcot-Marie-Tooth disease",
        "\tDuchenne muscular dystrophy",
        "Other",
        "\tCystic fibrosis",
        "\tHaemochromatosis",
        "\tPolycystic kidney disease",
        "\tHaemophilia",
    };
    QStringList lines;
    for (const char *line : kLines)
        lines << QString::fromLatin1(line);
    // The folder is made before the file is written into it.
    if (!folders::makeFolder(folders::withSlash(folder), false))
        return false;
    // The leading tabs of the lines above give the groups their entries: "Cancer" is at depth 0
    // and "Breast cancer" becomes its child.
    TDiseaseList list = TDiseaseList::fromLines(lines);
    return list.write(fileName);
}
