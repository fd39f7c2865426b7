/*
 * Builds one SELECT from the find dialog's criteria, runs it into a table model, and keeps the
 * grid's column widths and the last search in an ini file. The statement and the column layouts
 * are tied by position: the column count chosen while building later picks the titles and the
 * stored widths. Parameters travel as "paramN=value" lines and are matched by name just before a
 * run, so a search can be stored as text and repeated. The model drops rows the user's groups do
 * not admit while it reads. Opening is a separate pair of steps: the pedigree's row is read first,
 * then its groups, lock and check-out decide between refusal, read only and normal opening.
 */
#include "dataentry/uFindPedigreeSearch.h"

#include "database/uFamilyAccess.h"
#include "database/uIndividualColumns.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uIniFile.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

namespace {

// Ends every entry of a stored list, the last one included, so an empty list and a list holding
// one empty entry give different texts.
const QString kListEnd = QStringLiteral("\u00AC");

QString section(const char *name)
{
    return QString::fromLatin1(name);
}

// The default widths of the three lists.
const std::array<QList<int>, kFindWidthListCount> &defaultWidths()
{
    // Indexed by eFindWidthList, so the order of the lists must follow its values. They hold 11,
    // 16 and 17 widths, and findLayout's entry numbers point into them: removing a width here
    // would shift or strand the entries behind it.
    static const std::array<QList<int>, kFindWidthListCount> lists{
        QList<int>{72, 88, 48, 56, 124, 40, 56, 72, 62, 32, 88},
        QList<int>{72, 88, 48, 56, 124, 40, 56, 72, 56, 72, 60, 72, 80, 32, 88, 64},
        QList<int>{72, 88, 48, 56, 124, 40, 56, 72, 56, 72, 60, 72, 80, 32, 88, 80, 64}};
    return lists;
}

bool usersJoin(const TFindTarget &target)
{
    // The embedded files stand in for Access here: their author is the plain user id.
    return target.runningFromNetwork || target.dialect->joinsAuthorsToUsers();
}

// Gives for example "param6=123". Readers split at the first "=", so a value may itself contain
// that sign.
QString param(int number, const QString &value)
{
    return QStringLiteral("param") + QString::number(number) + QLatin1Char('=') + value;
}

// The columns every layout begins with; the check-out ones only above "1.20".
void addSharedColumns(std::vector<TFindLayoutColumn> &columns, bool withCheckOut)
{
    const char *titles[] = {
        "Pedigree ID", "Pedigree name", "LockType", "  By", "Date & time", "Out", "  To", "  On"};
    for (int entry = 0; entry < 8; ++entry) {
        // The check-out titles are entries 5 to 7. Stopping here leaves a gap in the entry numbers
        // instead of closing it, so the columns that follow use the same stored widths with and
        // without check-out.
        if (!withCheckOut && entry >= 5)
            break;
        columns.push_back({QString::fromLatin1(titles[entry]), fwl11, entry});
    }
}

// The individual layouts' columns 9 to 15 (entries of the 16-entry list).
void addIndividualColumns(std::vector<TFindLayoutColumn> &columns)
{
    const char *titles[] = {
        "Surname", "First names", "DOB", "ID", "Health num", "Size", "Author"};
    // Surname gets entry 8 and Author entry 14, whatever the column's position in the grid. Entry
    // 15 is left for the column that differs between the two individual layouts.
    for (int i = 0; i < 7; ++i)
        columns.push_back({QString::fromLatin1(titles[i]), fwl16, 8 + i});
}

// Orders two cells for sort(): negative, zero or positive. Nulls come before every value and equal
// each other. Two numbers compare by size and two date-times by moment; any other pair, mixed
// types included, compares as text without regard to case. So the numbers 9 and 10 sort 9, 10, but
// the texts "9" and "10" sort "10", "9".
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const auto isNumber = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    // Both sides must be numeric. The comparison goes through double, so whole numbers beyond 2^53
    // that differ only in their last digits may count as equal.
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Reached for the lock and check-out times that run() could convert. A stamp it could not
    // convert is still in its stored type and is compared as text.
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

// Matches both the "Lock_Time" alias that buildFindStatement gives and the other spellings listed
// here, without regard to case, since run() also takes statements built elsewhere.
bool isTimeField(const QString &name)
{
    for (const char *field : {"Lock_Time", "LockDateTime", "CheckedOutDate", "CO_Date"})
        if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// ---- statements ----

bool isIndividualSearch(const TFindCriteria &criteria)
{
    // Decides between the pedigree list and the list of individuals. A birth date counts only when
    // it lies before today, and a health number only from two characters on after trimming: "7"
    // alone leaves a pedigree search, "71" makes it an individual one. The pedigree number is not
    // asked for here because both kinds of search can filter by it.
    return !criteria.surname.isEmpty() || !criteria.forename.isEmpty()
           || (criteria.birthDate.isValid() && criteria.birthDate < criteria.today)
           || criteria.healthNumber.trimmed().size() >= 2 || !criteria.diagnosisText.isEmpty()
           || !criteria.userIdentifier.isEmpty();
}

bool hasCheckOutColumns(const QString &dbVersion)
{
    // Compares as text, character by character: "1.21" passes, while "1.20" itself and an empty
    // version do not.
    return dbVersion > QLatin1String("1.20");
}

int findDiagnosisID(const QList<QPair<int, QString>> &diseases, const QString &text, int chosen)
{
    // A diagnosis already chosen wins over the typed text. Otherwise the first disease whose whole
    // name matches without regard to case is taken, and -1 says that none did.
    if (chosen >= 0)
        return chosen;
    for (const QPair<int, QString> &disease : diseases)
        if (disease.second.compare(text, Qt::CaseInsensitive) == 0)
            return disease.first;
    return -1;
}

// Builds the pedigree form or the individual form of the search. The order of the selected fields
// is a contract with findLayout, so a field added or moved here needs the same change there. Each
// criterion has a fixed parameter number: 0 pedigree number, 1 surname, 2 forenames, 3 and 4 the
// birth date's bounds, 5 the individual's identifier, 6 health number, 7 diagnosis. Unused numbers
// are simply missing from the statement and from params.
TFindStatement buildFindStatement(const TFindCriteria &criteria, const TFindTarget &target)
{
    TFindStatement result;
    const bool checkOut = hasCheckOutColumns(target.dbVersion);
    const bool users = usersJoin(target);
    QStringList &lines = result.lines;
    QStringList &params = result.params;
    result.selective = isIndividualSearch(criteria);

    if (!result.selective) {
        // Eight is eleven less the three check-out columns; findLayout recognises both counts.
        result.numCol = checkOut ? 11 : 8;
        lines << QStringLiteral(
            "SELECT Pedigrees.UserPedigreeID, Pedigrees.PedigreeName, Pedigrees.IsInUse AS "
            "Locked, Pedigrees.LockedBy, Pedigrees.LockDateTime AS Lock_Time, ");
        if (checkOut)
            lines << QStringLiteral(
                "Pedigrees.CheckedOut, Pedigrees.CheckedOutBy, Pedigrees.CheckedOutDate, ");
        lines << QStringLiteral("Pedigrees.GroupMembership, Pedigrees.PedigreeSize, ");
        lines << (users ? QStringLiteral("users.Name AS Author FROM Pedigrees LEFT JOIN Users ON "
                                         "Pedigrees.Author = Users.UserID ")
                        : QStringLiteral("Pedigrees.Author FROM Pedigrees "));
        if (!criteria.pedigreeNumber.isEmpty()) {
            // A prefix match: the number "12" is bound as "12%" and also finds 120 and 12A.
            lines << QStringLiteral("WHERE (Pedigrees.UserPedigreeID LIKE :param0 ) ");
            params << param(0, criteria.pedigreeNumber + QLatin1Char('%'));
        }
        lines << QStringLiteral("ORDER BY Pedigrees.UserPedigreeID;");
        return result;
    }

    const bool diagnosis = !criteria.diagnosisText.isEmpty();
    // Individuals.IDNum is selected last but not counted: 16 means 17 selected fields. A diagnosis
    // adds its name before the groups, giving 17 with check-out and 14 without.
    result.numCol = (checkOut ? 16 : 13) + (diagnosis ? 1 : 0);
    lines << QStringLiteral(
        "SELECT Pedigrees.UserPedigreeID, Pedigrees.PedigreeName, Pedigrees.IsInUse AS Locked, "
        "Pedigrees.LockedBy, Pedigrees.LockDateTime as Lock_Time, ");
    if (checkOut)
        lines << QStringLiteral(
            "Pedigrees.CheckedOut, Pedigrees.CheckedOutBy, Pedigrees.CheckedOutDate, ");
    lines << QStringLiteral(
        " Individuals.Surname, Individuals.Forenames, Individuals.BirthDate, "
        "Individuals.UserIndividualID, Individuals.HealthNumber, Pedigrees.PedigreeSize, ");
    lines << (users ? QStringLiteral("users.Name AS Author, ")
                    : QStringLiteral("Pedigrees.Author, "));
    const QString usersLine = QStringLiteral("LEFT JOIN Users ON Pedigrees.Author = Users.UserID ");
    if (diagnosis) {
        // GroupMembership must stay among the fields even if it is not to be shown, because run()
        // gives a user who is no administrator no rows without it.
        lines << QStringLiteral("Manifestations.Name, Pedigrees.GroupMembership, Individuals.IDNum ");
        if (target.indexedEngine) {
            // Every row the outer joins give has a diagnosis of the disease under the WHERE:
            // inner joins give the same rows and let the engine start from the index.
            lines << QStringLiteral("FROM Individuals INNER JOIN IndividualManifestations ON ")
                  << QStringLiteral("Individuals.InternalIndividualID = ")
                  << QStringLiteral("IndividualManifestations.InternalIndividualID ")
                  << QStringLiteral(
                         "INNER JOIN Pedigrees ON Pedigrees.PedigreeID = Individuals.PedigreeID ")
                  << QStringLiteral("INNER JOIN Manifestations ON Manifestations.ManifestationID = ")
                  << QStringLiteral("IndividualManifestations.ManifestationID ");
            if (users)
                lines << usersLine;
        } else {
            // The nesting of the brackets carries the join to Users inside the pair that is joined
            // to Manifestations. The bracket opened before "Pedigrees" is therefore closed by
            // either branch of the choice below, with or without that join.
            lines << QStringLiteral("FROM Manifestations LEFT JOIN ((Pedigrees lEFT JOIN ")
                  << QStringLiteral("(Individuals LEFT JOIN IndividualManifestations ON ")
                  << QStringLiteral("Individuals.InternalIndividualID = ")
                  << QStringLiteral("IndividualManifestations.InternalIndividualID) ON ")
                  << QStringLiteral("Pedigrees.PedigreeID = Individuals.PedigreeID) ")
                  << (users ? QStringLiteral("LEFT JOIN Users ON Pedigrees.Author = Users.UserID) ")
                            : QStringLiteral(") "))
                  << QStringLiteral("ON Manifestations.ManifestationID = ")
                  << QStringLiteral("IndividualManifestations.ManifestationID ");
        }
    } else {
        lines << QStringLiteral("Pedigrees.GroupMembership, Individuals.IDNum ");
        if (target.indexedEngine) {
            // The WHERE keeps only rows with an individual: an inner join gives the same rows.
            lines << QStringLiteral("FROM Individuals INNER JOIN Pedigrees ON ")
                  << QStringLiteral("Pedigrees.PedigreeID = Individuals.PedigreeID ");
        } else {
            lines << QStringLiteral("FROM (Pedigrees LEFT JOIN Individuals ON ")
                  << QStringLiteral("Pedigrees.PedigreeID = Individuals.PedigreeID) ");
        }
        if (users)
            lines << usersLine;
    }
    // Drops individuals with neither name, and with them the pedigrees that an outer join returns
    // without an individual. As it is always present, each later condition can simply begin with
    // AND.
    lines << QStringLiteral("WHERE NOT((Surname IS NULL) AND (Forenames IS NULL)) ");

    const QString health = criteria.healthNumber.trimmed();
    // One condition at most comes from this chain: a health number goes before a diagnosis, and a
    // diagnosis before the identifier. Here a single character is enough, unlike in
    // isIndividualSearch, because another criterion has already made the search individual.
    if (!health.isEmpty()) {
        lines << QStringLiteral("AND (Individuals.HealthNumber LIKE :param6) ");
        params << param(6, health + QLatin1Char('%'));
    } else if (diagnosis) {
        lines << QStringLiteral("AND (IndividualManifestations.ManifestationID=:param7) ");
        params << param(7, QString::number(criteria.diagnosisID));
    } else if (!criteria.userIdentifier.isEmpty()) {
        lines << QStringLiteral("AND (Individuals.UserIndividualID LIKE :param5) ");
        params << param(5, criteria.userIdentifier + QLatin1Char('%'));
    }
    // The same test as in isIndividualSearch, so a date that did not count there adds no condition
    // here either.
    if (criteria.birthDate.isValid() && criteria.birthDate < criteria.today) {
        // Birth dates are stored as year, month and day without separators.
        const QString format = QStringLiteral("yyyyMMdd");
        // Year-first texts of equal length sort as their dates do, which lets BETWEEN work on
        // text. The line ends without a blank; the line break that run() puts between lines
        // separates it from the next AND.
        lines << QStringLiteral("AND ((BirthDate Is Not Null) And (BirthDate<>'') AND (BirthDate "
                                "Between :param3 And :param4))");
        // With 1 March 2000 and a tolerance of 2 days the bounds are "20000228" and "20000303",
        // both included.
        params << param(3, criteria.birthDate.addDays(-criteria.tolerance).toString(format))
               << param(4, criteria.birthDate.addDays(criteria.tolerance).toString(format));
    }
    if (!criteria.pedigreeNumber.isEmpty()) {
        lines << QStringLiteral("AND (Pedigrees.UserPedigreeID LIKE :param0) ");
        params << param(0, criteria.pedigreeNumber + QLatin1Char('%'));
    }
    if (!criteria.surname.isEmpty()) {
        lines << QStringLiteral("AND (Surname LIKE :param1 ) ");
        params << param(1, criteria.surname + QLatin1Char('%'));
    }
    if (!criteria.forename.isEmpty()) {
        lines << QStringLiteral("AND (Forenames LIKE :param2) ");
        params << param(2, criteria.forename + QLatin1Char('%'));
    }
    lines << QStringLiteral("ORDER BY Individuals.Surname, Individuals.Forenames;");
    // The conditions above add their values out of number order, for example 6, 3, 4, 0. The
    // digits after "param" are compared as numbers to store them as 0, 3, 4, 6. Running does not
    // depend on this order, since the values are looked up by name.
    std::sort(params.begin(), params.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char('='), 0, 0).mid(5).toInt()
               < b.section(QLatin1Char('='), 0, 0).mid(5).toInt();
    });
    return result;
}

// Turns the named lines into a list with one value for each placeholder, in the order the
// statement mentions them. A name used twice gives its value twice. With ":param6" before
// ":param0" in the text the list holds the value of 6 first, however params is sorted.
QVariantList boundFindValues(const QString &sql, const QStringList &params)
{
    QHash<QString, QString> byName;
    for (const QString &line : params) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without "=" or with nothing before it are passed over. Everything after the first
        // "=" is the value, so "param0=a=b" gives "a=b"; an empty value is kept as an empty text.
        if (equals > 0)
            byName.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1));
    }
    // The digits are taken greedily, so ":param10" is never read as ":param1" followed by a 0.
    static const QRegularExpression name(QStringLiteral(":(param\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QVariantList values;
    for (QRegularExpressionMatchIterator it = name.globalMatch(sql); it.hasNext();) {
        const QString key = it.next().captured(1).toLower();
        const auto found = byName.constFind(key);
        // A placeholder without a line still takes its place, as an invalid value; leaving it out
        // would move every later value to the wrong placeholder.
        values << (found == byName.constEnd() ? QVariant() : QVariant(found.value()));
    }
    return values;
}

// Accepts a text that starts with the word SELECT, has nothing but blanks after its first unquoted
// semicolon, has no unquoted "--" and closes its quotes.
bool isRepeatableStatement(const QStringList &lines)
{
    QString text = lines.join(QLatin1Char('\n')).trimmed();
    static const QRegularExpression select(QStringLiteral("^SELECT\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!select.match(text).hasMatch())
        return false;
    // Semicolons outside quotes end a statement: only a last one is allowed.
    QChar quote;
    // One quote character is remembered at a time, and only the same character closes it, so an
    // apostrophe inside double quotes changes nothing. A doubled apostrophe closes and reopens at
    // once: in 'O''Neil; x' the semicolon stays inside the literal.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char(';') && !text.mid(i + 1).trimmed().isEmpty()) {
            return false;
        } else if (c == QLatin1Char('-') && text.mid(i, 2) == QLatin1String("--")) {
            return false; // a comment could hide the rest of the text
        }
    }
    // A quote still open means the scan took the rest of the text for a literal, so its semicolons
    // were not judged.
    return quote.isNull();
}

// ---- layouts and widths ----

QString findWidthKey(eFindWidthList list)
{
    // The numbers in the keys for fwl16 and fwl17 are one lower than in the enumerators. The keys
    // are what the file holds: changing one would leave widths stored under it unread, and the
    // defaults would come back.
    switch (list) {
    case fwl11:
        return QStringLiteral("Column widths 11");
    case fwl16:
        return QStringLiteral("Column widths 15");
    case fwl17:
        break;
    }
    return QStringLiteral("Column widths 16");
}

// The reverse of joinFindList: "a¬b¬" gives a and b, and an empty text gives no entries, because
// split returns one empty piece that is then removed. A text without any end mark also gives
// nothing.
QStringList splitFindList(const QString &text)
{
    QStringList entries = text.split(kListEnd);
    entries.removeLast(); // the text after the last "¬"
    return entries;
}

// An entry that contains the end mark itself would come back from splitFindList as two.
QString joinFindList(const QStringList &entries)
{
    QString text;
    for (const QString &entry : entries)
        text += entry + kListEnd;
    return text;
}

// Starts from the defaults and replaces them position by position, so the result always has the
// list's full length. A short text leaves the remaining defaults, and surplus entries are ignored.
// For fwl11, "100¬x¬" gives 100, then 16 for the unreadable entry, then the defaults 48, 56 and so
// on.
QList<int> parseFindWidths(const QString &text, eFindWidthList list)
{
    QList<int> widths = defaultWidths()[list];
    if (text.isEmpty())
        return widths;
    const QStringList entries = splitFindList(text);
    for (qsizetype i = 0; i < entries.size() && i < widths.size(); ++i) {
        bool ok = false;
        const int value = entries[i].trimmed().toInt(&ok);
        widths[i] = ok ? value : 16;
    }
    return widths;
}

TFindColumnWidths TFindColumnWidths::defaults()
{
    TFindColumnWidths widths;
    widths.lists = defaultWidths();
    return widths;
}

TFindColumnWidths TFindColumnWidths::read(const TMemIniFile &file)
{
    TFindColumnWidths widths;
    for (int list = 0; list < kFindWidthListCount; ++list) {
        const auto which = static_cast<eFindWidthList>(list);
        // A key missing from the file reads as an empty text, which parseFindWidths answers with
        // the list's defaults.
        widths.lists[list] = parseFindWidths(
            file.ReadString(section(kColumnWidthsSection), findWidthKey(which), QString()),
            which);
    }
    return widths;
}

// Writes one list only, so a caller can pass on just those that storeFindLayoutWidths reports as
// changed.
void TFindColumnWidths::write(TMemIniFile &file, eFindWidthList list) const
{
    QStringList entries;
    for (const int width : lists[list])
        entries << QString::number(width);
    file.WriteString(section(kColumnWidthsSection), findWidthKey(list), joinFindList(entries));
}

// Describes the grid for a column count: 11 and 8 are the pedigree list, 16 and 13 the
// individuals, 17 and 14 the individuals with a diagnosis, the second of each pair without
// check-out. Each column names its title, the width list it reads and its entry there. An
// individual layout borrows entries from the shorter lists for the columns it has in common with
// them.
std::vector<TFindLayoutColumn> findLayout(int numCol)
{
    const bool individual = numCol == 16 || numCol == 17 || numCol == 13 || numCol == 14;
    if (!individual && numCol != 11 && numCol != 8) {
        // Another count: the pedigree layout's first columns.
        std::vector<TFindLayoutColumn> full = findLayout(11);
        // A count of 5 gives the first five columns, a negative one none, and one above the known
        // layouts all eleven. The inner call uses a known count, so it does not recurse further.
        full.resize(std::clamp(numCol, 0, 11));
        return full;
    }
    std::vector<TFindLayoutColumn> columns;
    addSharedColumns(columns, numCol == 11 || numCol == 16 || numCol == 17);
    if (!individual) {
        // Entries 8 to 10 are fixed. In the eight-column layout these are columns 5 to 7, yet they
        // share their widths with the eleven-column one.
        columns.push_back({QStringLiteral("Groups"), fwl11, 8});
        columns.push_back({QStringLiteral("Size"), fwl11, 9});
        columns.push_back({QStringLiteral("Author"), fwl11, 10});
        return columns;
    }
    addIndividualColumns(columns);
    // Entry 15 means the groups in fwl16 but the manifestation in fwl17, where the groups move on
    // to 16.
    if (numCol == 16 || numCol == 13) {
        columns.push_back({QStringLiteral("Groups"), fwl16, 15});
    } else {
        columns.push_back({QStringLiteral("Manifestation"), fwl17, 15});
        columns.push_back({QStringLiteral("Groups"), fwl17, 16});
    }
    // List -1 marks a column without a stored width: findLayoutWidths returns -1 for it and
    // storeFindLayoutWidths skips it.
    columns.push_back({QStringLiteral("IDNum"), -1, -1});
    return columns;
}

// Returns one width for each column of the grid. Columns beyond the layout, such as extra fields
// of a wizard statement, get -1, as do those whose list is too short.
QList<int> findLayoutWidths(int numCol, int columnCount, const TFindColumnWidths &widths)
{
    const std::vector<TFindLayoutColumn> layout = findLayout(numCol);
    QList<int> result;
    for (int column = 0; column < columnCount; ++column) {
        int width = -1;
        if (column < static_cast<int>(layout.size()) && layout[column].list >= 0) {
            const QList<int> &list = widths.lists[layout[column].list];
            if (layout[column].entry < list.size())
                width = list[layout[column].entry];
        }
        result << width;
    }
    return result;
}

// Takes the grid's widths back into the lists and returns the lists it touched. The lists are
// indexed without a length check, so they must have their full length, as those from defaults()
// and read() do.
QList<eFindWidthList>
storeFindLayoutWidths(int numCol, const QList<int> &gridWidths, TFindColumnWidths &widths)
{
    const std::vector<TFindLayoutColumn> layout = findLayout(numCol);
    // An individual layout keeps every column in its own list as well, where the file has
    // always had them; it reads its first columns from the lists they are shared in.
    int ownList = -1;
    if (numCol == 16 || numCol == 13)
        ownList = fwl16;
    else if (numCol == 17 || numCol == 14)
        ownList = fwl17;
    QList<eFindWidthList> changed;
    // The list is reported even when the width equals the old one; "changed" means written to.
    const auto store = [&](int list, int entry, int width) {
        widths.lists[list][entry] = width;
        if (!changed.contains(static_cast<eFindWidthList>(list)))
            changed << static_cast<eFindWidthList>(list);
    };
    for (int column = 0; column < static_cast<int>(layout.size()) && column < gridWidths.size();
         ++column) {
        const TFindLayoutColumn &place = layout[column];
        // A width of zero or less is not kept, so the last positive width of that column survives.
        if (place.list < 0 || gridWidths[column] <= 0)
            continue;
        store(place.list, place.entry, gridWidths[column]);
        // In layout 17 the surname's width goes to entry 8 of fwl16, where it is read from, and to
        // entry 8 of fwl17. The pedigree layouts have no second list and store once.
        if (ownList >= 0 && place.list != ownList)
            store(ownList, place.entry, gridWidths[column]);
    }
    // Lists are noted as columns first touch them, which for layout 17 gives fwl11, fwl17, fwl16;
    // sorting makes the order independent of the layout.
    std::sort(changed.begin(), changed.end());
    return changed;
}

// ---- the previous search ----

void TPreviousFindSearch::readIfEmpty(const TMemIniFile &file)
{
    // A search already held in memory goes before the one in the file and must not be overwritten
    // by it.
    if (!isEmpty())
        return;
    const QString name = section(kAdvancedSearchSection);
    statement = splitFindList(file.ReadString(name, QStringLiteral("Previous SQL"), QString()));
    params = splitFindList(file.ReadString(name, QStringLiteral("Previous SQL Params"), QString()));
    // Without a stored count the pedigree layout with check-out is assumed.
    numCol = file.ReadInteger(name, QStringLiteral("Previous num cols"), 11);
}

void TPreviousFindSearch::write(TMemIniFile &file) const
{
    const QString name = section(kAdvancedSearchSection);
    file.WriteString(name, QStringLiteral("Previous SQL"), joinFindList(statement));
    file.WriteString(name, QStringLiteral("Previous SQL Params"), joinFindList(params));
    file.WriteInteger(name, QStringLiteral("Previous num cols"), numCol);
}

// One instance lives as long as the program and is the fallback when no other has been installed
// through TScopedInstance, so callers should ask for it each time instead of keeping the
// reference.
TPreviousFindSearch &previousFindSearch()
{
    static TPreviousFindSearch library;
    return TScopedInstance<TPreviousFindSearch>::installedOr(library);
}

// ---- results ----

TFindResultsModel::TFindResultsModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

// Also resets the remembered column positions, which would otherwise point into the next result's
// fields. The titles stay, as they belong to the grid and not to the rows.
void TFindResultsModel::clear()
{
    beginResetModel();
    fFields.clear();
    fRows.clear();
    fGroupColumn = -1;
    fTimeColumns.clear();
    fBirthDateColumn = -1;
    endResetModel();
}

// Runs a statement and fills the model only when everything succeeded. The old rows go first, so a
// failure leaves an empty model with fError set and not the rows of an earlier search. Rows are
// collected in local variables and moved in under one reset, so views never see half a result.
bool TFindResultsModel::run(TDataConnection &connection,
                            const QStringList &lines,
                            const QStringList &params,
                            bool readOnly)
{
    clear();
    fError = QSqlError();
    const QString sql = lines.join(QLatin1Char('\n'));
    const TSqlDialect *dialect = connection.dialect();
    const QStringList guard = readOnly && dialect ? dialect->readOnlyRunStatements()
                                                  : QStringList();
    // The pair is one statement to enter the read-only mode and one to leave it. With no dialect,
    // or a dialect that gives no pair, the search runs without them.
    if (readOnly && guard.size() == 2) {
        const TStatementResult begun = connection.run(guard.first());
        // If the mode cannot be entered the search is not run at all.
        if (!begun.ok()) {
            fError = begun.error;
            return false;
        }
    }
    std::vector<QVariantList> rows;
    QStringList fields;
    int groupColumn = -1;
    QList<int> timeColumns;
    {
        // The query lives in this inner block so that it is destroyed before the statement that
        // leaves the read-only mode runs. Forward-only reading is enough because each row is
        // copied out once.
        TStatementResult result =
            connection.run(sql, boundFindValues(sql, params), eStatementUse::suForwardOnly);
        if (result.ok()) {
            const QSqlRecord record = result.query.record();
            for (int i = 0; i < record.count(); ++i) {
                fields << record.fieldName(i);
                if (isTimeField(record.fieldName(i)))
                    timeColumns << i;
            }
            // The groups of a row: "GroupMembership", else the wizard's "Groups".
            for (const char *name : {"GroupMembership", "Groups"}) {
                // The first name found wins; with neither, groupColumn stays -1.
                groupColumn = record.indexOf(QString::fromLatin1(name));
                if (groupColumn >= 0)
                    break;
            }
            const bool administrator = currentUser().isAdministrator();
            while (result.query.next()) {
                // An administrator gets every row. For anyone else a result without a groups
                // column yields no rows, yet the run still succeeds.
                if (!administrator) {
                    if (groupColumn < 0)
                        continue;
                    if (!userMaySeeGroups(result.query.value(groupColumn)))
                        continue;
                }
                QVariantList row;
                row.reserve(record.count());
                for (int i = 0; i < record.count(); ++i) {
                    QVariant value = result.query.value(i);
                    // Stamps are converted once here so that sorting compares moments and not
                    // texts. A value that gives no valid time is kept as stored, so it can still
                    // be shown.
                    if (timeColumns.contains(i) && !value.isNull()) {
                        const QDateTime time = lockTimeFromField(value);
                        if (time.isValid())
                            value = time;
                    }
                    row << value;
                }
                rows.push_back(std::move(row));
            }
            // next() returns false both at the end and on a failure during fetching; only the
            // query's last error tells them apart. Without this a broken read would pass for a
            // short result.
            if (result.query.lastError().type() != QSqlError::NoError)
                fError = result.query.lastError();
        } else {
            fError = result.error;
        }
    }
    // Runs after a failed search too, or the connection would stay in the read-only mode.
    if (readOnly && guard.size() == 2)
        connection.run(guard.last());
    if (fError.type() != QSqlError::NoError)
        return false;
    beginResetModel();
    fFields = fields;
    fRows = std::move(rows);
    fGroupColumn = groupColumn;
    fTimeColumns = timeColumns;
    fBirthDateColumn = int(fFields.indexOf(QStringLiteral("BirthDate"), 0));
    endResetModel();
    return true;
}

int TFindResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(fRows.size());
}

int TFindResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(fFields.size());
}

// The edit role gives the value as kept, for code that computes with it; the display role gives
// the text a user reads. The null test must come before the conversions, since a null group mask
// would otherwise be read as 0.
QVariant TFindResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QVariant &value = fRows[index.row()][index.column()];
    if (role == Qt::EditRole)
        return value;
    if (role != Qt::DisplayRole)
        return {};
    if (value.isNull())
        return QString();
    // Each bit stands for one group. Going through a 64-bit number keeps a mask stored as negative
    // intact: -1 becomes all 32 bits.
    if (index.column() == fGroupColumn)
        return groupSetToText(bitset::fromMask(static_cast<quint32>(value.toLongLong())));
    if (value.typeId() == QMetaType::QDateTime)
        return findShownTime(value);
    // A released lock names no holder: its stored mark ("Nil", "nil" in a new row) is no name.
    if (index.column() == fieldColumn(QStringLiteral("LockedBy"))
        && value.toString().compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
        return QString();
    // A stored text that gives no date falls through and is shown unchanged instead of leaving the
    // cell blank.
    if (index.column() == fBirthDateColumn) {
        const std::unique_ptr<TRezuzDate> date = storedPartialDate(value.toString(), fDateOrder);
        if (!date->isNull())
            return date->AsString();
    }
    return value;
}

// An empty or missing title falls back to the statement's own field name, so columns beyond the
// layout still have a heading. Row headings are left to the base class.
QVariant TFindResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return section < fTitles.size() && !fTitles[section].isEmpty() ? fTitles[section]
                                                                   : fFields[section];
}

// The sort is stable and equal rows keep their order in both directions, so sorting by first names
// and then by surname leaves each surname's rows in order of first names. Nulls come first
// ascending and last descending.
void TFindResultsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::stable_sort(fRows.begin(), fRows.end(), [&](const QVariantList &a, const QVariantList &b) {
        const int c = compareValues(a[column], b[column]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFindResultsModel::setTitles(const QStringList &titles)
{
    fTitles = titles;
    // With no columns the last section would be -1, so nothing is announced.
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int TFindResultsModel::fieldColumn(const QString &name) const
{
    for (int i = 0; i < fFields.size(); ++i)
        if (fFields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives the kept value, not the shown text: a lock time is a QDateTime and the groups a number. An
// unknown field or a row out of range gives an invalid value, which a caller cannot tell from a
// field missing in the statement.
QVariant TFindResultsModel::value(int row, const QString &field) const
{
    const int column = fieldColumn(field);
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    return fRows[row][column];
}

// The first click on a title sorts ascending; clicking the same title again sorts descending.
// Clicking another title starts ascending there.
Qt::SortOrder TFindResultsModel::titleClicked(int column)
{
    const Qt::SortOrder order =
        column == fPreviousColumn ? Qt::DescendingOrder : Qt::AscendingOrder;
    fPreviousColumn = column;
    sort(column, order);
    return order;
}

// ---- searching and repeating ----

TFindStatement wizardFindStatement(const QStringList &afQuery, const QStringList &params)
{
    // The wizard's values are plain and known by position. Numbering them gives the form run()
    // expects: "Smith" and "3" become "param0=Smith" and "param1=3".
    TFindStatement search;
    search.lines = afQuery;
    for (int i = 0; i < params.size(); ++i)
        search.params << param(i, params[i]);
    return search;
}

bool runFindSearch(TFindResultsModel &model,
                   TDataConnection &connection,
                   const TFindStatement &search,
                   TPreviousFindSearch &previous,
                   bool readOnly)
{
    // A failed search returns before the remembered one is touched, so the last search that worked
    // can still be repeated.
    if (!model.run(connection, search.lines, search.params, readOnly))
        return false;
    previous.statement = search.lines;
    previous.params = search.params;
    previous.numCol = search.numCol;
    return true;
}

bool repeatFindSearch(TFindResultsModel &model,
                      TDataConnection &connection,
                      const TPreviousFindSearch &previous,
                      bool transactionOpen)
{
    // The repeat runs in the read-only mode, and entering or leaving that mode may end a
    // transaction that is already open, so nothing is run then. The model is emptied so that no
    // outdated rows stay on view.
    if (!previous.canRepeat() || transactionOpen) {
        model.clear();
        return false;
    }
    return model.run(connection, previous.statement, previous.params, true);
}

// ---- opening ----

std::optional<TFindOpenRow> readFindOpenRow(TDataConnection &connection,
                                            const QString &pedigreeNumber,
                                            bool withCheckOut,
                                            QSqlError *error)
{
    // The session and check-out fields are asked for only where the database has them; naming a
    // missing column would make the whole read fail.
    const bool withSession = keepsLockSessions(connection.database());
    const QString sql =
        QStringLiteral("SELECT PedigreeID, PedigreeName, IsInUse, LockedBy, LockDateTime, ")
        + (withSession ? QStringLiteral("LockSession, ") : QString())
        + (withCheckOut ? QStringLiteral("CheckedOut, CheckedOutBy, CheckedOutDate, ") : QString())
        + QStringLiteral("GroupMembership FROM Pedigrees WHERE UserPedigreeID = :param0;");
    TStatementResult read = connection.run(sql, {pedigreeNumber}, eStatementUse::suForwardOnly);
    // No value means the read failed. A pedigree number that does not exist is not a failure: it
    // returns a row whose found is false.
    if (!read.ok()) {
        if (error)
            *error = read.error;
        return std::nullopt;
    }
    TFindOpenRow row;
    if (!read.query.next())
        return row;
    const QSqlRecord record = read.query.record();
    row.found = true;
    row.pedigreeID = record.value(QStringLiteral("PedigreeID")).toInt();
    row.pedigreeName = record.value(QStringLiteral("PedigreeName")).toString();
    row.isInUse = record.value(QStringLiteral("IsInUse"));
    row.lockedBy = record.value(QStringLiteral("LockedBy"));
    row.lockDateTime = record.value(QStringLiteral("LockDateTime"));
    if (withSession)
        row.lockSession = record.value(QStringLiteral("LockSession"));
    if (withCheckOut) {
        row.checkedOut = record.value(QStringLiteral("CheckedOut"));
        row.checkedOutBy = record.value(QStringLiteral("CheckedOutBy"));
        row.checkedOutDate = record.value(QStringLiteral("CheckedOutDate"));
    }
    row.groupMembership = record.value(QStringLiteral("GroupMembership"));
    return row;
}

QString findShownTime(const QVariant &stored)
{
    // Stamped by the database's clock in UTC, whether as text or as the engine's date-time.
    return lockTimeShown(stored);
}

// Settles in turn whether the pedigree may be seen, whether someone holds it and whether it is
// checked out. A request for read only is never taken back, only added to. With no live lock this
// takes none itself.
TFindOpenDecision decideFindOpen(TPedigreeDBSource &source,
                                 const TFindOpenRow &row,
                                 bool readOnlyAsked,
                                 bool withCheckOut,
                                 const QDateTime &now)
{
    TFindOpenDecision decision;
    decision.readOnly = readOnlyAsked;
    // A missing pedigree and one outside the user's groups get the same answer, with no message to
    // tell them apart.
    if (!row.found || !userMaySeeGroups(row.groupMembership)) {
        decision.refused = true;
        return decision;
    }
    // Worded from the row as it was read, before the lock may be taken again below, so it names
    // the holder found then.
    const QString lockMessage = QStringLiteral("This pedigree is locked by ")
                                + row.lockedBy.toString() + QStringLiteral(" on ")
                                + findShownTime(row.lockDateTime)
                                + QStringLiteral("\r\nIt will be opened ReadOnly");
    const int kind = row.isInUse.toInt();
    // A lock that no longer counts as live is passed over, and the pedigree is treated as unlocked
    // from here on.
    if (isLockLive(kind, row.lockDateTime, now)) {
        // The lock is taken again only when it is not held elsewhere, as the second test below is
        // not evaluated otherwise; reversing the two would try to overwrite another holder's lock.
        // If taking it fails, opening falls back to read only.
        const bool elsewhere = source.lockHeldElsewhere(
            row.pedigreeID, row.isInUse, row.lockedBy, row.lockDateTime, row.lockSession, now);
        // This session's own lock is taken again, as an ordinary one.
        if (elsewhere || !source.updatePedigreeLock(row.pedigreeID, ltOrdinary)) {
            decision.readOnly = true;
            decision.message = lockMessage;
        }
        return decision;
    }
    if (withCheckOut && checkedOutToLaptop(row.checkedOut)) {
        decision.readOnly = true;
        decision.message = checkedOutWording(row.checkedOutBy, row.checkedOutDate)
                           + QStringLiteral("\r\nIt will be opened ReadOnly");
    }
    return decision;
}
