/*
 * Gathers helpers that stand mostly on their own: text clean-up and splitting, small number and
 * colour functions, folder and memory queries, and the sorting of a table model. The token and
 * last-position functions count characters from 1, and the last-position ones return 0 for no
 * match. Sorting is the one part with state: sortClientDataSet finds the column, turns away types
 * without a useful order, then adds the ascending or descending index if needed and makes it
 * current. The current index name is what tells the next call to reverse the direction.
 */
#include "foundation/uGeneralRoutines.h"

#include "foundation/uAnsi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPolygon>
#include <QStorageInfo>
#include <QTextBoundaryFinder>

#include <dlfcn.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace {

constexpr QChar kBlank = QLatin1Char(' ');

// A character counts as lower case when upper-casing changes it, so digits and punctuation fall on
// the same side as capitals.
bool isLowerByUpperCasing(QChar c)
{
    return c.toUpper() != c;
}

QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&libraryFolder), &info) != 0 && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

bool isSortableFieldType(QMetaType type)
{
    // An unknown type, such as fieldType gives for a table without rows or declared types, does
    // not prevent sorting.
    if (!type.isValid())
        return true;
    if (type.flags() & (QMetaType::PointerToQObject | QMetaType::IsPointer))
        return false; // object fields
    switch (type.id()) {
    case QMetaType::QByteArray:
    case QMetaType::QBitArray: // binary and blob fields
    case QMetaType::QVariant:  // variant fields
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: // aggregate fields
        return false;
    default:
        return true;
    }
}

} // namespace

void removeBlanks(QString &text)
{
    text.remove(kBlank);
}

QString cutToWidth(const QString &text, qsizetype width)
{
    if (text.size() <= width)
        return text;
    if (width <= 0)
        return QString();
    // Whether a place is a boundary depends on what comes before it and on the one character
    // after it (two units when that is a surrogate pair), so the rest of a long text is not
    // looked at.
    const QString head = text.left(width + 2);
    // A cut must not split a letter from its combining marks. In "abe" followed by a combining
    // accent, width 3 falls between the e and its accent, so the cut moves back to 2 and leaves
    // "ab".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(width);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    // The finder's position is -1 when it has no earlier boundary, hence the lower limit of 0.
    return text.left(std::max<qsizetype>(finder.position(), 0));
}

void collapseBlanks(QString &text)
{
    QString result;
    result.reserve(text.size());
    bool blankPending = false;
    for (QChar c : std::as_const(text)) {
        if (c == kBlank) {
            // A run of blanks is only remembered here and written as one blank before the next
            // other character. Leading runs are not remembered and a trailing run is never
            // written, so "  a   b " becomes "a b".
            blankPending = !result.isEmpty();
            continue;
        }
        if (blankPending)
            result += kBlank;
        blankPending = false;
        result += c;
    }
    text = result;
}

QString spaceBeforeCapitals(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The first and last characters get no blank before them: "birthDate" becomes "birth
        // Date", but "groupB" stays as it is. Digits act as capitals, so "page12" becomes "page
        // 12".
        const bool examined = i > 0 && i < text.size() - 1;
        if (examined && !isLowerByUpperCasing(text.at(i)) && isLowerByUpperCasing(text.at(i - 1)))
            result += kBlank;
        result += text.at(i);
    }
    return result;
}

QString wrapText(const QString &text)
{
    static const QString kIndent = QStringLiteral("  ");
    static const QString kLineBreak = QStringLiteral("\r\n");
    QString result;
    QString rest = text;
    while (rest.size() > 25) {
        // The search starts at index 24, so a line breaks at the first blank after at least 24
        // characters and may run longer than 25. Without such a blank the whole remainder becomes
        // one line.
        const qsizetype blank = rest.indexOf(kBlank, 24);
        QString line;
        if (blank < 0) {
            line = rest;
            rest.clear();
        } else {
            line = rest.left(blank);
            rest = rest.mid(blank + 1);
        }
        result += kIndent + line.trimmed() + kLineBreak;
    }
    if (!rest.isEmpty())
        result += kIndent + rest.trimmed() + kLineBreak;
    return result;
}

void splitLines(const QString &text, QStringList &list)
{
    // Stored comments are read back through here and written again as they were read, so the
    // last line counts even without a line break and nothing is cut off.
    qsizetype start = 0;
    // Lines are appended to what the list already holds. A final line break adds no empty line,
    // but one in the middle is kept: "a\n\nb\n" gives "a", "" and "b".
    while (start < text.size()) {
        const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), start);
        if (lineFeed < 0) {
            list << text.mid(start);
            return;
        }
        qsizetype end = lineFeed;
        if (end > start && text.at(end - 1) == QLatin1Char('\r'))
            --end;
        list << text.mid(start, end - start);
        start = lineFeed + 1;
    }
}

QString nextToken(const QString &text, QChar delimiter, int &position)
{
    // The position counts from 1, and smaller values are taken as 1. Delimiters in front are
    // skipped, so no empty token comes from a run of them. For ",,ab,c" and position 1 the token
    // is "ab" and the position becomes 6, where "c" starts; the next call returns "c" and sets 7,
    // past the end, after which the result is empty.
    qsizetype i = std::max(position, 1) - 1;
    while (i < text.size() && text.at(i) == delimiter)
        ++i;
    if (i >= text.size()) {
        position = int(text.size()) + 1;
        return {};
    }
    const qsizetype start = i;
    while (i < text.size() && text.at(i) != delimiter)
        ++i;
    // After the delimiter that ends the token, or just past the end.
    position = i >= text.size() ? int(text.size()) + 1 : int(i) + 2;
    return text.mid(start, i - start);
}

int lastPosAnsi(const QString &sub, const QString &text)
{
    // Searched from the end: blanking each occurrence and searching again never ended when
    // `sub` began with a blank.
    const QByteArray needle = toWindows1252(sub);
    // An empty text would be found at the very end, so it is answered as not found.
    if (needle.isEmpty())
        return 0;
    // lastIndexOf counts from 0 and gives -1 for no match; adding 1 turns that into a position
    // from 1, or 0.
    return int(toWindows1252(text).lastIndexOf(needle)) + 1;
}

int lastCharPos(QChar character, const QString &text)
{
    return int(text.lastIndexOf(character)) + 1;
}

void lettersAndDigitsOnly(QString &text)
{
    QString result;
    for (QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            result += c;
    }
    text = result;
}

QString safeFileName(const QString &text)
{
    static const QString kForbidden = QStringLiteral("<>|\"\\/:*?");
    QString result = text;
    bool leading = true;
    for (QChar &c : result) {
        // This stays true only through the dots at the start, so "..a.b" becomes "__a.b". The
        // result can therefore be neither "." nor "..", and it keeps the length of the input.
        leading = leading && c == QLatin1Char('.');
        if (leading || kForbidden.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return result;
}

QString chromosomeName(int number)
{
    if (number <= 0)
        return QStringLiteral("Error");
    if (number <= 22)
        return QString::number(number);
    // Every number from 24 up gives "Y"; there is no upper limit.
    return number == 23 ? QStringLiteral("X") : QStringLiteral("Y");
}

std::int32_t minOfIntegers(std::span<const std::int32_t> values)
{
    if (values.empty())
        return 0;
    return *std::min_element(values.begin(), values.end());
}

std::int32_t maxOfIntegers(std::span<const std::int32_t> values)
{
    if (values.empty())
        return 0;
    return *std::max_element(values.begin(), values.end());
}

TColor inverseColour(TColor colour)
{
    const TColor rgb = colorToRGB(colour);
    return rgbColour(255 - redOf(rgb), 255 - greenOf(rgb), 255 - blueOf(rgb));
}

bool pointInPolygon(int x, int y, std::span<const TPoint> points)
{
    QPolygon polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const TPoint &p : points)
        polygon << QPoint(p.X, p.Y);
    // With the winding rule, an area that the outline circles twice in the same direction still
    // counts as inside, where the odd-even rule would leave a hole.
    return polygon.containsPoint(QPoint(x, y), Qt::WindingFill);
}

std::int64_t processMemoryUsed()
{
    std::FILE *file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        throw std::system_error(errno, std::generic_category(), "processMemoryUsed");
    long long size = 0;
    long long resident = 0;
    const int read = std::fscanf(file, "%lld %lld", &size, &resident);
    std::fclose(file);
    if (read != 2)
        throw std::system_error(EIO, std::generic_category(), "processMemoryUsed");
    // statm counts in pages and its second figure is the resident part: 1000 pages of 4096 bytes
    // give 4096000.
    return std::int64_t(resident) * std::int64_t(sysconf(_SC_PAGESIZE));
}

int countFilesInFolder(const QString &folder)
{
    // Hidden and System bring in dot files, special files and broken links, which then count as
    // files. A link to a folder does not, because isDir follows links.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden
                                                             | QDir::System | QDir::NoDotAndDotDot);
    return int(std::count_if(
        entries.begin(), entries.end(), [](const QFileInfo &entry) { return !entry.isDir(); }));
}

bool isFolderEmpty(const QString &folder)
{
    const QDir dir(folder);
    // QDir takes an empty name for the current folder, so that is ruled out first. A folder that
    // does not exist gives false.
    return !folder.isEmpty() && dir.exists()
           && dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool isNetworkFileSystemType(const QString &type)
{
    const QString t = type.toLower();
    return t.startsWith(QLatin1String("nfs")) || t == QLatin1String("cifs")
           || t.startsWith(QLatin1String("smb")) || t == QLatin1String("fuse.sshfs")
           || t == QLatin1String("sshfs");
}

bool isOnNetworkDrive(const QString &folder)
{
    // A folder not made yet lies on the file system of its nearest existing parent.
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The test for the root ends the loop, as the root's parent is the root again.
    while (!QFileInfo::exists(path) && path != QDir::rootPath())
        path = QFileInfo(path).path();
    const QStorageInfo storage(path);
    if (storage.isValid() && !storage.fileSystemType().isEmpty())
        return isNetworkFileSystemType(QString::fromUtf8(storage.fileSystemType()));
    // Without the mount table the file system's magic number still tells nfs and smb apart;
    // sshfs shows only as some FUSE file system there.
    struct statfs fs = {};
    if (statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return false;
    // f_type is signed on some platforms, and the cast lets the magic numbers with the top bit set
    // compare equal there.
    switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42ul: // cifs
    case 0xFE534D42ul: // smb2
        return true;
    default:
        return false;
    }
}

bool isOnNetworkDrive()
{
    return isOnNetworkDrive(libraryFolder());
}

TClientDataSet::TClientDataSet(QObject *parent)
    : QSortFilterProxyModel(parent)
{}

int TClientDataSet::fieldColumn(const QString &fieldName) const
{
    const QAbstractItemModel *source = sourceModel();
    if (source == nullptr || fieldName.isEmpty())
        return -1;
    // Names are matched against the source model's headers, so the result is a source column; of
    // two equal names the first wins.
    for (int column = 0; column < source->columnCount(); ++column) {
        const QString name = source->headerData(column, Qt::Horizontal).toString();
        if (name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

QMetaType TClientDataSet::fieldType(int column) const
{
    const QAbstractItemModel *source = sourceModel();
    if (source == nullptr || column < 0 || column >= source->columnCount())
        return {};
    // A type declared in the header takes precedence. Otherwise the value in the first row stands
    // for the whole column.
    const QVariant declared = source->headerData(column, Qt::Horizontal, kFieldTypeRole);
    if (declared.isValid())
        return QMetaType(declared.toInt());
    if (source->rowCount() == 0)
        return {};
    return source->data(source->index(0, column)).metaType();
}

const TClientDataSet::TIndexDef *TClientDataSet::findIndex(const QString &name) const
{
    for (const TIndexDef &def : fIndexes)
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

bool TClientDataSet::hasIndex(const QString &name) const
{
    return findIndex(name) != nullptr;
}

void TClientDataSet::addIndex(const QString &name, int column, Qt::SortOrder order)
{
    for (TIndexDef &def : fIndexes) {
        if (def.name.compare(name, Qt::CaseInsensitive) == 0) {
            // An existing name, whatever its case, is redefined in place, so names stay unique.
            // The rows are not sorted again until setIndexName is called.
            def = {name, column, order};
            return;
        }
    }
    fIndexes.push_back({name, column, order});
}

bool TClientDataSet::setIndexName(const QString &name)
{
    const TIndexDef *def = findIndex(name);
    // An unknown name leaves both the current index and the row order as they were.
    if (def == nullptr)
        return false;
    fIndexName = def->name;
    sort(def->column, def->order);
    return true;
}

bool sortClientDataSet(TClientDataSet &dataset, const QString &fieldName)
{
    const int column = dataset.fieldColumn(fieldName);
    if (column < 0 || !isSortableFieldType(dataset.fieldType(column)))
        return false;
    const QString ascending = fieldName + QStringLiteral("__IdxA");
    const QString descending = fieldName + QStringLiteral("__IdxD");
    // The first call for "Name" makes "Name__IdxA" current and sorts upwards, the second switches
    // to "Name__IdxD", and the third goes back. Sorting by another field in between starts upwards
    // again.
    const bool wasAscending = dataset.indexName() == ascending;
    const QString name = wasAscending ? descending : ascending;
    if (!dataset.hasIndex(name))
        dataset.addIndex(name, column, wasAscending ? Qt::DescendingOrder : Qt::AscendingOrder);
    return dataset.setIndexName(name);
}

QString crlfToLf(const QString &text)
{
    QString lf = text;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lf;
}

QString lfToCrlf(const QString &text)
{
    // Existing CRLF pairs are reduced first; otherwise "\r\n" would turn into "\r\r\n". Text that
    // already has CRLF thus comes out unchanged.
    QString crlf = crlfToLf(text);
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return crlf;
}
