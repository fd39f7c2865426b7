#include "dataentry/uAdvancedSearch.h"

#include "database/uDatabaseSchema.h"
#include "database/uFamilyAccess.h"
#include "database/uIndividualColumns.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "dataentry/uFindPedigreeSearch.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uResultReading.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

QString paramName(int number)
{
    return QStringLiteral(":param") + QString::number(number);
}

bool isRunnable(TStatementForm form)
{
    return form == TStatementForm::SQLite || form == TStatementForm::MariaDb;
}

QString modOperator(TStatementForm form)
{
    return form == TStatementForm::Access ? QStringLiteral(" Mod ") : QStringLiteral(" % ");
}

/** A whole number typed in an edit; nothing for an empty or unreadable text. */
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

/** The age of a condition: 65 for an empty, unreadable or zero age. */
int conditionAge(const QString &text)
{
    const int age = wholeNumber(text).value_or(0);
    return age == 0 ? 65 : age;
}

/** The number of individuals of a condition: at least one; nothing when it is not a number. */
std::optional<int> conditionNumber(const QString &text)
{
    const std::optional<int> number = wholeNumber(text);
    if (!number)
        return std::nullopt;
    return std::max(*number, 1);
}

bool hasDiagnosisAndNumber(const TDiagnosisCountValues &values)
{
    return !values.diagnosis.isEmpty() && conditionNumber(values.number).has_value();
}

// ---- heads ----

const QString kEditColumns = QStringLiteral(
    "SELECT UserPedigreeID, PedigreeName, DateCreated, DateSaved, Author, ReviewDate, ReviewBy, "
    "ReviewReason, GroupMembership, Comments, PedigreeSize, IsLocked, LockedBy, LockDateTime, "
    "CheckedOut, CheckedOutDate, CheckedOutBy, ConsanguinityChecked, IsInUse FROM Pedigrees ");

void appendHead(QStringList &lines, TasfRunType runType, TStatementForm form)
{
    if (runType == asfEdit) {
        lines << kEditColumns + QStringLiteral("WHERE ");
        return;
    }
    // Families whose author has no user row (imports, the batch user) keep their author's id.
    const QString author =
        form == TStatementForm::Access
            ? QStringLiteral("IIf(users.Name Is Null, Pedigrees.Author, "
                             "users.Name) AS Author ")
            : QStringLiteral("COALESCE(users.Name, Pedigrees.Author) AS Author ");
    lines << QStringLiteral("SELECT Pedigrees.UserPedigreeID, Pedigrees.PedigreeName, "
                            "Pedigrees.IsInUse AS Locked, ")
          << QStringLiteral("Pedigrees.LockedBy, Pedigrees.LockDateTime as Lock_Time, "
                            "Pedigrees.CheckedOut, ")
          << QStringLiteral(
                 "Pedigrees.CheckedOutBy AS CO_By, Pedigrees.CheckedOutDate AS CO_Date, ")
          << QStringLiteral("Pedigrees.GroupMembership AS Groups, Pedigrees.PedigreeSize AS "
                            "PedSize, ")
                 + author
          << QStringLiteral("FROM Pedigrees LEFT JOIN users ON Pedigrees.Author=users.userID ")
          << QStringLiteral("WHERE ");
}

// ---- diagnosis counts ----

QString sexLine(int sex)
{
    switch (sex) {
    case 1:
        return QStringLiteral("WHERE (Individuals.IndividualGender=0) AND ");
    case 2:
        return QStringLiteral("WHERE (Individuals.IndividualGender=1) AND ");
    default:
        return QStringLiteral("WHERE ");
    }
}

/** The age condition, ending in " AND "; empty for "at any age". */
QString ageLine(const TDiagnosisCountValues &values, bool withUpperAge, TStatementForm form)
{
    const QString onset = QStringLiteral("IndividualManifestations.AgeOfOnset1") + modOperator(form)
                          + QStringLiteral("256");
    const QString recorded = QStringLiteral("((") + onset + QStringLiteral(") >0) ");
    const QString age = QString::number(conditionAge(values.age));
    switch (values.ageType) {
    case 1:
        return recorded + QStringLiteral("AND ((") + onset + QStringLiteral(") <") + age
               + QStringLiteral(") AND ");
    case 2:
        return recorded + QStringLiteral("AND ((") + onset + QStringLiteral(") >") + age
               + QStringLiteral(") AND ");
    case 3: {
        if (!withUpperAge)
            return QString();
        QString line = recorded + QStringLiteral("AND ((") + onset + QStringLiteral(") >") + age
                       + QStringLiteral(") ");
        // An empty upper age sets no upper bound.
        if (const std::optional<int> upper = wholeNumber(values.upperAge))
            line += QStringLiteral("AND ((") + onset + QStringLiteral(") <")
                    + QString::number(*upper) + QStringLiteral(") ");
        return line + QStringLiteral("AND ");
    }
    default:
        return QString();
    }
}

/**
 * One diagnosis-count condition. The Access and SQL Server texts count each family's affected
 * individuals in a subquery per family; the runnable forms count them once, starting from the
 * diagnosis, and keep the families whose count reaches the number (the number is at least one,
 * so both give the same families).
 */
void addDiagnosisCount(QStringList &lines,
                       QStringList &params,
                       const TDiagnosisCountValues &values,
                       bool withUpperAge,
                       TStatementForm form)
{
    const QString number = QString::number(conditionNumber(values.number).value_or(1));
    const QString counted = QStringLiteral("Counted") + QString::number(params.size());
    const QString name = paramName(int(params.size()));
    params << values.diagnosis;
    const bool runnable = isRunnable(form);
    // The counts of the runnable forms are read whole as a table of their own, which every
    // engine makes once rather than once a family.
    if (runnable)
        lines << QStringLiteral("Pedigrees.PedigreeID IN (SELECT %1.PedigreeID FROM (SELECT "
                                "Individuals.PedigreeID FROM ")
                     .arg(counted)
              << QStringLiteral("IndividualManifestations INNER JOIN Manifestations ")
              << QStringLiteral("ON IndividualManifestations.ManifestationID="
                                "Manifestations.ManifestationID ")
              << QStringLiteral("INNER JOIN Individuals ON Individuals.InternalIndividualID="
                                "IndividualManifestations.InternalIndividualID ");
    else
        lines << QStringLiteral("( (SELECT Count(*) FROM Individuals INNER JOIN "
                                "(IndividualManifestations ")
              << QStringLiteral("INNER JOIN Manifestations ON "
                                "IndividualManifestations.ManifestationID="
                                "Manifestations.ManifestationID) ")
              << QStringLiteral("ON Individuals.InternalIndividualID="
                                "IndividualManifestations.InternalIndividualID ");
    lines << sexLine(values.sex);
    const QString age = ageLine(values, withUpperAge, form);
    if (!age.isEmpty())
        lines << age;
    lines << QStringLiteral("(Manifestations.Name=") + name
                 + (runnable
                        ? QStringLiteral(") GROUP BY Individuals.PedigreeID HAVING Count(*)>=")
                        : QStringLiteral(") AND (Individuals.PedigreeID=Pedigrees.PedigreeID))>="))
                 + number
                 + (runnable ? QStringLiteral(") AS ") + counted + QStringLiteral(") ")
                             : QStringLiteral(") "));
}

// ---- pedigree characteristics ----

bool isStampField(int field)
{
    // The machine-written stamps: UTC date-times.
    return field == 13 || field == 15;
}

QString utcStamp(const QDateTime &local)
{
    return local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString storedDay(const QDate &day, eDateTypes order)
{
    TRezuzDate date;
    date.setAsDateTime(day);
    return storedDateText(date, order);
}

/** A stored date text of the database's order as "YYYYMMDD", for comparing by order. */
QString yearFirstExpression(const QString &column, eDateTypes order, TStatementForm form)
{
    // The three parts parted by "/", as the stored order has them.
    int yearPart = 2, monthPart = 1, dayPart = 0;
    if (order == dtUSA) {
        monthPart = 0;
        dayPart = 1;
    } else if (order == dtEuropean) {
        yearPart = 0;
        monthPart = 1;
        dayPart = 2;
    }
    QString parts[3];
    if (form == TStatementForm::MariaDb) {
        parts[0] = QStringLiteral("SUBSTRING_INDEX(%1, '/', 1)").arg(column);
        parts[1] =
            QStringLiteral("SUBSTRING_INDEX(SUBSTRING_INDEX(%1, '/', 2), '/', -1)").arg(column);
        parts[2] = QStringLiteral("SUBSTRING_INDEX(%1, '/', -1)").arg(column);
        return QStringLiteral("CONCAT(LEFT(%1, 4), LPAD(%2, 2, '0'), LPAD(%3, 2, '0'))")
            .arg(parts[yearPart], parts[monthPart], parts[dayPart]);
    }
    const QString rest = QStringLiteral("substr(%1, instr(%1, '/')+1)").arg(column);
    parts[0] = QStringLiteral("substr(%1, 1, instr(%1, '/')-1)").arg(column);
    parts[1] = QStringLiteral("substr(%1, 1, instr(%1, '/')-1)").arg(rest);
    parts[2] = QStringLiteral("substr(%1, instr(%1, '/')+1)").arg(rest);
    return QStringLiteral("(substr(%1, 1, 4) || substr('0' || %2, -2) || substr('0' || %3, -2))")
        .arg(parts[yearPart], parts[monthPart], parts[dayPart]);
}

/** The condition of one field and "Contents" choice, its values from `firstParam` on. */
QString comparison(const QString &column, int contents, const QString &left, int firstParam)
{
    const QString p0 = paramName(firstParam);
    const QString p1 = paramName(firstParam + 1);
    switch (contents) {
    case 1:
        return QStringLiteral("   (%1>=%2) AND (%1<=%3) ")
            .arg(left.isEmpty() ? column : left, p0, p1);
    case 2:
        return QStringLiteral("   %1<%2 ").arg(left.isEmpty() ? column : left, p0);
    case 3:
        return QStringLiteral("   %1>%2 ").arg(left.isEmpty() ? column : left, p0);
    case 4:
        return QStringLiteral("   %1 LIKE %2 ").arg(left.isEmpty() ? column : left, p0);
    default:
        return QStringLiteral("   %1=%2 ").arg(left.isEmpty() ? column : left, p0);
    }
}

bool addPedigreeConditions(QStringList &lines,
                           QStringList &params,
                           const TPedigreeFieldValues &values,
                           const TStatementTarget &target)
{
    const int fieldIndex = std::clamp(values.field, 0, 18);
    const QString field = pedigreeFieldNames()[std::size_t(fieldIndex)];
    const QString column = QStringLiteral("Pedigrees.") + field;
    const TStatementForm form = target.form;
    const bool ranges = values.contents == 1;
    switch (pedFieldKind(fieldIndex)) {
    case TPedFieldKind::Groups: {
        params.clear();
        int r = 0;
        for (const int group : values.groups) {
            if (group < 0 || group > 31)
                continue;
            QString line = r > 0 ? QStringLiteral(" OR ") : QString();
            if (form == TStatementForm::Access) {
                line +=
                    QStringLiteral(" (([Pedigrees.%1]\\2^%2) MOD 2 = 1) ").arg(field, paramName(r));
                params << QString::number(group);
            } else {
                line += QStringLiteral("   ((%1 & %2)<>0) ").arg(column, paramName(r));
                // 64-bit, so that bit 31 is a positive value that matches.
                params << QString::number(qint64(1) << group);
            }
            lines << line;
            ++r;
        }
        return r > 0;
    }
    case TPedFieldKind::Boolean:
        // Stored flags are -1 or 0 (or empty): true is any value but 0.
        if (values.truth1)
            lines << QStringLiteral("   (%1<>0) ").arg(column);
        else if (form == TStatementForm::Access)
            lines << QStringLiteral("   ((%1=0) OR (%1 Is Null)) ").arg(column);
        else
            lines << QStringLiteral("   (COALESCE(%1, 0)=0) ").arg(column);
        return true;
    case TPedFieldKind::Size:
        lines << comparison(column, values.contents == 4 ? 0 : values.contents, QString(), 0);
        params << QString::number(values.size1);
        if (ranges)
            params << QString::number(values.size2);
        return true;
    case TPedFieldKind::Date: {
        const int contents = values.contents == 4 ? 0 : values.contents;
        if (isStampField(fieldIndex)) {
            // Local days as UTC stamps, each day whole.
            const QString start1 = utcStamp(values.date1.startOfDay());
            const QString end1 = utcStamp(values.date1.endOfDay());
            if (isRunnable(form) && contents == 0) {
                lines << comparison(column, 1, QString(), 0);
                params << start1 << end1;
                return true;
            }
            lines << comparison(column, contents, QString(), 0);
            params << (contents == 3 ? end1 : start1);
            if (ranges)
                params << utcStamp(values.date2.endOfDay());
            return true;
        }
        const bool yearFirst = target.storedDateOrder == dtStandard;
        if (isRunnable(form) && !yearFirst) {
            // Stored in the database's order: compared as year, month, day.
            lines << comparison(
                column, contents, yearFirstExpression(column, target.storedDateOrder, form), 0);
            params << storedDay(values.date1, dtStandard);
            if (ranges)
                params << storedDay(values.date2, dtStandard);
            return true;
        }
        lines << comparison(column, contents, QString(), 0);
        params << storedDay(values.date1, target.storedDateOrder);
        if (ranges)
            params << storedDay(values.date2, target.storedDateOrder);
        return true;
    }
    case TPedFieldKind::Text:
        lines << comparison(column, values.contents, QString(), 0);
        params << (values.contents == 4 ? QLatin1Char('%') + values.text1 + QLatin1Char('%')
                                        : values.text1);
        if (ranges)
            params << values.text2;
        return true;
    }
    return true;
}

// ---- the general-SQL guard ----

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

/**
 * The text outside quotes and comments, each quoted part and comment as one blank. A comment that
 * a server runs (opened by slash, star and "!") counts as text; "--" is a comment only before a
 * blank, as every engine reads it.
 */
QString unquotedText(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // Doubled quotes close and reopen: the same as one quoted part.
            qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
            out += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")
            && (i + 2 >= n || sql.at(i + 2).isSpace())) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
            out += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")
            && sql.mid(i + 2, 1) != QLatin1String("!")
            && sql.mid(i + 2, 2) != QLatin1String("M!")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out += QLatin1Char(' ');
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

/** A second statement (text after a ";") or the word INTO, outside quotes and comments. */
bool writesOrRunsMore(const QStringList &lines)
{
    const QString text = unquotedText(lines.join(QLatin1Char('\n')));
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    if (semicolon >= 0 && !text.mid(semicolon + 1).trimmed().isEmpty())
        return true;
    for (qsizetype i = 0; i < text.size();) {
        if (!isWordCharacter(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isWordCharacter(text.at(end)))
            ++end;
        if (QStringView(text).mid(i, end - i).compare(u"INTO", Qt::CaseInsensitive) == 0)
            return true;
        i = end;
    }
    return false;
}

/** A word as an engine may match a name: compatibility letters, no accents, small letters. */
QString foldedWord(QStringView word)
{
    QString folded;
    for (const QChar c : word.toString().normalized(QString::NormalizationForm_KD))
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    return folded.toCaseFolded();
}

/**
 * Whether a statement may read the users' password hashes: it names their column, or it takes
 * every column ("*", other than in "(*)") of a statement that names the users' table. Quoted
 * names and comments count as written, since an engine reads a quoted name as the name.
 */
bool readsPasswords(const QStringList &lines)
{
    const QString text = lines.join(QLatin1Char('\n'));
    bool namesUsers = false;
    for (qsizetype i = 0; i < text.size();) {
        if (!isWordCharacter(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isWordCharacter(text.at(end)))
            ++end;
        const QString word = foldedWord(QStringView(text).mid(i, end - i));
        if (word == QLatin1String("password"))
            return true;
        namesUsers = namesUsers || word == QLatin1String("users");
        i = end;
    }
    static const QRegularExpression countAll(QStringLiteral("\\(\\s*\\*\\s*\\)"));
    return namesUsers && QString(text).remove(countAll).contains(QLatin1Char('*'));
}

// ---- sub-headings ----

QString ageTypeText1(int ageType)
{
    static const char *const texts[] = {
        "at any age", "before the age of", "after the age of", "aged between"};
    return QString::fromLatin1(texts[std::clamp(ageType, 0, 3)]);
}

QString subHeading1(const TDiagnosisCountValues &v)
{
    static const char *const sexes[] = {"individual(s)", "male(s)", "female(s)"};
    QString text =
        QStringLiteral("Search for families containing at least ") + v.number + QLatin1Char(' ')
        + QString::fromLatin1(sexes[std::clamp(v.sex, 0, 2)])
        + QStringLiteral(" who had a diagnosis of ") + v.diagnosis + QStringLiteral("\r\nand who ")
        + (v.number == QLatin1String("1") ? QStringLiteral("was") : QStringLiteral("were"))
        + QStringLiteral(" diagnosed ") + ageTypeText1(v.ageType);
    if (v.ageType == 1 || v.ageType == 2)
        text += QLatin1Char(' ') + v.age;
    else if (v.ageType == 3)
        text += QLatin1Char(' ') + v.age + QStringLiteral(" and ") + v.upperAge;
    return text;
}

QString subHeading2Half(const TDiagnosisCountValues &v)
{
    static const char *const sexes[] = {"individuals", "males", "females"};
    static const char *const ageTypes[] = {
        "diagnosed at any age", "diagnosed before", "diagnosed after"};
    QString text = QString::fromLatin1(sexes[std::clamp(v.sex, 0, 2)])
                   + QStringLiteral(" with a diagnosis of ") + v.diagnosis
                   + QStringLiteral("\r\nwith at least ") + v.number
                   + (v.number == QLatin1String("1") ? QStringLiteral(" person ")
                                                     : QStringLiteral(" persons "))
                   + QString::fromLatin1(ageTypes[std::clamp(v.ageType, 0, 2)]);
    if (v.ageType != 0)
        text += QLatin1Char(' ') + v.age;
    return text;
}

QString quotedValue(const QString &value)
{
    return QStringLiteral(" \"") + value + QLatin1Char('"');
}

QString subHeading3(const TPedigreeFieldValues &v)
{
    static const char *const contents[] = {
        "equal to", "ranges from", "less than", "greater than", "like"};
    const int fieldIndex = std::clamp(v.field, 0, 18);
    const TPedFieldKind kind = pedFieldKind(fieldIndex);
    QString text = QStringLiteral("Search for families with contents of the field ")
                   + pedigreeFieldNames()[std::size_t(fieldIndex)] + QLatin1Char(' ')
                   + (kind == TPedFieldKind::Groups
                          ? QStringLiteral("Includes")
                          : QString::fromLatin1(contents[std::clamp(v.contents, 0, 4)]));
    const auto valueText = [&](bool first) {
        switch (kind) {
        case TPedFieldKind::Date:
            return quotedValue(shownDateText(first ? v.date1 : v.date2));
        case TPedFieldKind::Size:
            return quotedValue(QString::number(first ? v.size1 : v.size2));
        case TPedFieldKind::Boolean:
            return quotedValue((first ? v.truth1 : v.truth2) ? QStringLiteral("-1")
                                                             : QStringLiteral("0"));
        case TPedFieldKind::Groups: {
            QString groups;
            for (int i = 0; i < v.groupTexts.size(); ++i)
                groups += (i > 0 ? QStringLiteral(" or \"") : QStringLiteral(" \""))
                          + v.groupTexts[i].mid(4) + QLatin1Char('"');
            return groups;
        }
        case TPedFieldKind::Text:
            break;
        }
        return quotedValue(first ? v.text1 : v.text2);
    };
    text += valueText(true);
    if (v.contents == 1 && kind != TPedFieldKind::Groups) {
        text += QStringLiteral(" to");
        if (kind != TPedFieldKind::Boolean)
            text += valueText(false);
    }
    return text;
}

QString subHeadingTests(const TTestResultsValues &v)
{
    static const char *const choices[] = {"for any of these tests", "for the following tests:"};
    QString text = QStringLiteral("Search for individuals who have been tested ")
                   + QString::fromLatin1(choices[std::clamp(v.testsChoice, 0, 1)]);
    if (v.testsChoice == 1)
        text += QLatin1Char(' ') + v.chosenTests.join(QStringLiteral(", "));
    return text;
}

// ---- the general-SQL page ----

struct TClipboardField
{
    const char *name; // "TABLE.FIELD" in capitals
    bool age;
    const char *alias;
};

const TClipboardField kClipboardFields[] = {
    {"INDIVIDUALS.AGE", true, "CurrentAge"},
    {"INDIVIDUALMANIFESTATIONS.AGEOFONSET1", true, "OnsetAge1"},
    {"INDIVIDUALMANIFESTATIONS.AGEOFONSET2", true, "OnsetAge2"},
    {"INDIVIDUALMANIFESTATIONS.AGEOFONSET3", true, "OnsetAge3"},
    {"INDIVIDUALSYMBOLS.AGEOFONSET1", true, "AgeOnset1"},
    {"INDIVIDUALSYMBOLS.AGEOFONSET2", true, "AgeOnset2"},
    {"INDIVIDUALMANIFESTATIONS.DATEDIAGNOSED1", false, "DiagnosedDate1"},
    {"INDIVIDUALMANIFESTATIONS.DATEDIAGNOSED2", false, "DiagnosedDate2"},
    {"INDIVIDUALMANIFESTATIONS.DATEDIAGNOSED3", false, "DiagnosedDate3"},
    {"INDIVIDUALS.BIRTHDATE", false, "DateOfBirth"},
    {"INDIVIDUALS.DEATHDATE", false, "DateOfDeath"},
};

} // namespace

// ---- forms and fields ----

TStatementForm statementFormOf(const TDataConnection &connection)
{
    const TSqlDialect *dialect = connection.dialect();
    return dialect ? dialect->statementForm() : TStatementForm::SQLite;
}

const std::array<QString, 19> &pedigreeFieldNames()
{
    static const std::array<QString, 19> names{QStringLiteral("UserPedigreeID"),
                                               QStringLiteral("PedigreeName"),
                                               QStringLiteral("DateCreated"),
                                               QStringLiteral("DateSaved"),
                                               QStringLiteral("Author"),
                                               QStringLiteral("ReviewDate"),
                                               QStringLiteral("ReviewBy"),
                                               QStringLiteral("ReviewReason"),
                                               QStringLiteral("GroupMembership"),
                                               QStringLiteral("Comments"),
                                               QStringLiteral("PedigreeSize"),
                                               QStringLiteral("IsLocked"),
                                               QStringLiteral("LockedBy"),
                                               QStringLiteral("LockDateTime"),
                                               QStringLiteral("CheckedOut"),
                                               QStringLiteral("CheckedOutDate"),
                                               QStringLiteral("CheckedOutBy"),
                                               QStringLiteral("ConsanguinityChecked"),
                                               QStringLiteral("IsInUse")};
    return names;
}

TPedFieldKind pedFieldKind(int fieldIndex)
{
    switch (fieldIndex) {
    case 2:
    case 3:
    case 5:
    case 13:
    case 15:
        return TPedFieldKind::Date;
    case 8:
        return TPedFieldKind::Groups;
    case 10:
        return TPedFieldKind::Size;
    case 11:
    case 14:
    case 17:
    case 18:
        return TPedFieldKind::Boolean;
    default:
        return TPedFieldKind::Text;
    }
}

// ---- building ----

bool containsWord(const QStringList &lines, const QString &word)
{
    for (const QString &line : lines)
        for (const QString &part : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (part.compare(word, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

TBuildResult buildQuery(int kind,
                        const TSearchPages &pages,
                        TasfRunType runType,
                        const TStatementTarget &target,
                        const QStringList &keptParams)
{
    TBuildResult result;
    QStringList &lines = result.statement.lines;
    QStringList &params = result.statement.params;

    if (kind == 3) {
        params = keptParams;
        QStringList copied;
        for (const QString &line : pages.generalSql)
            if (line.size() > 2)
                copied << line;
        const bool select =
            !pages.generalSql.isEmpty()
            && pages.generalSql.first().left(6).toUpper() == QLatin1String("SELECT");
        if (!select || containsWord(pages.generalSql, QStringLiteral("UPDATE"))
            || containsWord(pages.generalSql, QStringLiteral("INSERT"))
            || containsWord(pages.generalSql, QStringLiteral("DELETE"))
            || writesOrRunsMore(copied)) {
            result.refusal = TBuildRefusal::GeneralSqlRefused;
            return result;
        }
        if (readsPasswords(pages.generalSql)) {
            result.refusal = TBuildRefusal::ReadsPasswords;
            return result;
        }
        lines = copied;
        return result;
    }

    if ((kind == 0 && !hasDiagnosisAndNumber(pages.one))
        || (kind == 1
            && (!hasDiagnosisAndNumber(pages.twoA) || !hasDiagnosisAndNumber(pages.twoB)))) {
        result.refusal = TBuildRefusal::MissingDiagnosisOrNumber;
        return result;
    }

    appendHead(lines, runType, target.form);
    if (kind == 0) {
        addDiagnosisCount(lines, params, pages.one, true, target.form);
    } else if (kind == 1) {
        addDiagnosisCount(lines, params, pages.twoA, false, target.form);
        lines << QStringLiteral(" AND ");
        addDiagnosisCount(lines, params, pages.twoB, false, target.form);
    } else if (!addPedigreeConditions(lines, params, pages.pedigree, target)) {
        result.refusal = TBuildRefusal::NoGroupChosen;
    }
    lines << QStringLiteral(" ORDER BY Pedigrees.UserPedigreeID;");
    return result;
}

TBuiltStatement buildTestResultsQuery(const TTestResultsValues &tests,
                                      const TStatementTarget &target)
{
    // A yes/no result reads as it does under the individual in the drawing (yesNoResultText):
    // only 1 is "+ve"; anything else is "awaited" while no result has been received (no
    // received date, or one before the first test day, as earlier stores wrote for none), and
    // "-ve" once it has.
    TBuiltStatement statement;
    QStringList &lines = statement.lines;
    const TStatementForm form = target.form;
    lines << QStringLiteral("SELECT Pedigrees.UserPedigreeID AS Pedigree, Individuals.Forenames, ")
          << (form == TStatementForm::Access
                  ? QStringLiteral("Individuals.Surname, Individuals.Age MOD 256 AS Age, ")
                  : QStringLiteral("Individuals.Surname, Individuals.Age % 256 AS Age, "))
          << QStringLiteral("Individuals.BirthDate, Tests.Name as TestName, ")
          << QStringLiteral("IndividualTestResults.TestDate, ");
    const auto quoted = [](const QString &word) {
        return QLatin1Char('\'') + word + QLatin1Char('\'');
    };
    // The words and the first day are the program's own texts, never a user's.
    const QString yesNoWord =
        QStringLiteral("CASE WHEN IndividualTestResults.TestResult=1 THEN ")
        + quoted(positiveResultText())
        + QStringLiteral(" WHEN IndividualTestResults.DateResultReceived IS NULL OR "
                         "IndividualTestResults.DateResultReceived < ")
        + quoted(firstTestDay().toString(Qt::ISODate)) + QStringLiteral(" THEN ")
        + quoted(awaitedResultText()) + QStringLiteral(" ELSE ") + quoted(negativeResultText())
        + QStringLiteral(" END ");
    switch (form) {
    case TStatementForm::SqlServer:
        lines << QStringLiteral("CASE TestKinds.TestKindID ")
              << QStringLiteral("WHEN 2 THEN CAST(IndividualTestResults.TestResult AS nvarchar) ")
              << QStringLiteral("ELSE ") + yesNoWord
              << QStringLiteral("END as Result, IndividualTestResults.Description ");
        break;
    case TStatementForm::Access: {
        const auto doubleQuoted = [](const QString &word) {
            return QLatin1Char('"') + word + QLatin1Char('"');
        };
        lines << QStringLiteral(
            "IIf([TestKinds]![TestKindID]=2,[IndividualTestResults]![TestResult],")
              << QStringLiteral("IIf([IndividualTestResults]![TestResult]=1,")
                     + doubleQuoted(positiveResultText())
                     + QStringLiteral(",IIf(IsNull([IndividualTestResults]![DateResultReceived]) "
                                      "Or [IndividualTestResults]![DateResultReceived]<#")
                     + firstTestDay().toString(QStringLiteral("M/d/yyyy")) + QStringLiteral("#,")
                     + doubleQuoted(awaitedResultText()) + QLatin1Char(',')
                     + doubleQuoted(negativeResultText()) + QStringLiteral("))) ")
              << QStringLiteral("AS Result, IndividualTestResults.Description ");
        break;
    }
    case TStatementForm::SQLite:
    case TStatementForm::MariaDb:
        lines << QStringLiteral("CASE WHEN TestKinds.TestKindID=2 ")
              << (form == TStatementForm::SQLite
                      ? QStringLiteral("THEN CAST(IndividualTestResults.TestResult AS TEXT) ")
                      : QStringLiteral("THEN CAST(IndividualTestResults.TestResult AS CHAR) "))
              << QStringLiteral("ELSE ") + yesNoWord
              << QStringLiteral("END AS Result, IndividualTestResults.Description ");
        break;
    }
    lines << QStringLiteral(
        "FROM Pedigrees INNER JOIN (Individuals INNER JOIN (TestKinds INNER JOIN")
          << QStringLiteral("(Tests INNER JOIN IndividualTestResults")
          << QStringLiteral(
                 "ON Tests.TestID = IndividualTestResults.Test) ON TestKinds.TestKindID = "
                 "Tests.TestKind) ON")
          << QStringLiteral("Individuals.InternalIndividualID = IndividualTestResults.Individual)")
          << QStringLiteral("ON Pedigrees.PedigreeID = Individuals.PedigreeID");
    QString where;
    if (tests.testsChoice == 1) {
        for (int i = 0; i < tests.chosenTests.size(); ++i) {
            where +=
                (i == 0 ? QStringLiteral("WHERE (Tests.Name=") : QStringLiteral("OR (Tests.Name="))
                + paramName(i) + QStringLiteral(") ");
            statement.params << tests.chosenTests[i];
        }
    }
    lines << where;
    lines << QStringLiteral("ORDER BY Pedigrees.UserPedigreeID, Individuals.Surname, "
                            "Individuals.Forenames, Tests.Name;");
    return statement;
}

QStringList selectAllPedigreesStatement(TasfRunType runType)
{
    if (runType == asfEdit)
        return {kEditColumns, QStringLiteral("ORDER BY UserPedigreeID;")};
    return {
        QStringLiteral("SELECT UserPedigreeID, PedigreeName, DateCreated, DateSaved, Author, "
                       "ReviewDate, ReviewBy, ReviewReason, GroupMembership AS Groups, Comments, "
                       "PedigreeSize AS PedSize, IsLocked, LockedBy, LockDateTime, CheckedOut, "
                       "CheckedOutDate AS CO_Date, CheckedOutBy AS CO_By, ConsanguinityChecked, "
                       "IsInUse FROM Pedigrees "),
        QStringLiteral("ORDER BY UserPedigreeID;")};
}

void reportBuildRefusal(TBuildRefusal refusal, QObject *parent)
{
    switch (refusal) {
    case TBuildRefusal::GeneralSqlRefused:
        showMessageDialog(
            QStringLiteral("General SQL Query"),
            QStringLiteral("Only SELECT queries are permitted"),
            QStringLiteral("Ensure that the first line starts with \"SELECT\" and that "
                           "the keywords INSERT, UPDATE, DELETE do not occur in your "
                           "query."),
            cbOK,
            0,
            tiError,
            parent);
        break;
    case TBuildRefusal::MissingDiagnosisOrNumber:
        showMessageDialog(QStringLiteral("Advanced search"),
                          QStringLiteral("Invalid input"),
                          QStringLiteral("Either there is no diagnosis or you have not entered the "
                                         "number of individuals affected."),
                          0,
                          0,
                          tiInformation,
                          parent,
                          QStringLiteral("Try again"));
        break;
    case TBuildRefusal::ReadsPasswords:
        showMessageDialog(QStringLiteral("General SQL Query"),
                          QStringLiteral("The users' passwords may not be read"),
                          QStringLiteral("Leave out the column \"Password\" and name the columns "
                                         "of the table \"Users\" in place of \"*\"."),
                          cbOK,
                          0,
                          tiError,
                          parent);
        break;
    case TBuildRefusal::None:
    case TBuildRefusal::NoGroupChosen:
        break;
    }
}

bool writeStatementFiles(const TBuiltStatement &statement)
{
    const QString folder = folders::perUserDataFolder();
    if (!folders::makeFolder(folder, true))
        return false;
    const auto write = [&folder](const QString &name, const QStringList &lines) {
        QSaveFile file(folder + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        // Surnames and diagnoses: for the user alone.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const QString &line : lines) {
            file.write(line.toUtf8());
            file.write("\n");
        }
        return file.commit();
    };
    return write(QStringLiteral("sql.txt"), statement.lines)
           && write(QStringLiteral("params.txt"), statement.params);
}

QString searchSubHeading(int page, const TSearchPages &pages)
{
    switch (page) {
    case 1:
        return subHeading1(pages.one);
    case 2:
        return QStringLiteral("Search for families containing ") + subHeading2Half(pages.twoA)
               + QStringLiteral("\r\nand containing ") + subHeading2Half(pages.twoB);
    case 3:
        return subHeading3(pages.pedigree);
    case 4:
    case 6:
        return subHeadingTests(pages.tests);
    default:
        return QString();
    }
}

// ---- the general-SQL page's aids ----

QString fieldClipboardExpression(const QString &table, const QString &field, TStatementForm form)
{
    const QString x = table + QLatin1Char('.') + field;
    const QString key = x.toUpper();
    for (const TClipboardField &known : kClipboardFields) {
        if (key != QLatin1String(known.name))
            continue;
        const QString alias = QString::fromLatin1(known.alias);
        if (known.age)
            return x
                   + (form == TStatementForm::Access ? QStringLiteral(" MOD 256 AS ")
                                                     : QStringLiteral(" % 256 AS "))
                   + alias;
        switch (form) {
        case TStatementForm::Access:
            return QStringLiteral(" IIf(InStr(1,%1,'{')>0,Left(%1,InStr(1,%1,'{')-1),%1) AS %2")
                .arg(x, alias);
        case TStatementForm::SqlServer:
            return QStringLiteral("CASE WHEN CHARINDEX('{', %1)>0 THEN SUBSTRING(%1, 1, "
                                  "CHARINDEX('{', %1)-1) ELSE %1 END AS %2")
                .arg(x, alias);
        case TStatementForm::MariaDb:
            return QStringLiteral("CASE WHEN LOCATE('{', %1)>0 THEN SUBSTRING(%1, 1, "
                                  "LOCATE('{', %1)-1) ELSE %1 END AS %2")
                .arg(x, alias);
        case TStatementForm::SQLite:
            return QStringLiteral("CASE WHEN instr(%1, '{')>0 THEN substr(%1, 1, "
                                  "instr(%1, '{')-1) ELSE %1 END AS %2")
                .arg(x, alias);
        }
    }
    return x;
}

QList<TTableLink> tableLinks(const QSqlDatabase &db, const QString &table)
{
    const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDatabase(db);
    QList<TTableLink> links = dialect ? dialect->foreignKeysTo(db, table) : QList<TTableLink>();
    if (!links.isEmpty())
        return links;
    for (const TSchemaLink &link : schemaLinks())
        if (table.compare(QLatin1String(link.primaryTable), Qt::CaseInsensitive) == 0)
            links << TTableLink{QString::fromLatin1(link.foreignTable),
                                QString::fromLatin1(link.primaryColumn),
                                QString::fromLatin1(link.foreignColumn)};
    return links;
}

QString linkClipboardText(const QString &currentTable, const TTableLink &link)
{
    return currentTable + QStringLiteral(" LEFT JOIN ") + link.foreignTable + QStringLiteral(" ON ")
           + currentTable + QLatin1Char('.') + link.primaryColumn + QLatin1Char('=')
           + link.foreignTable + QLatin1Char('.') + link.foreignColumn;
}

QStringList userTableNames(const QSqlDatabase &db)
{
    QStringList names;
    for (const QString &name : db.tables(QSql::Tables))
        if (!name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            names << name;
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QStringList tableFieldNames(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

// ---- running ----

bool runWizardStatement(TDataConnection &connection,
                        const TBuiltStatement &statement,
                        TWizardRows &rows,
                        QSqlError *error,
                        bool transactionOpen)
{
    rows = TWizardRows();
    const QString sql = statement.lines.join(QLatin1Char('\n'));
    QStringList named;
    for (int i = 0; i < statement.params.size(); ++i)
        named << QStringLiteral("param") + QString::number(i) + QLatin1Char('=')
                     + statement.params[i];
    const TSqlDialect *dialect = connection.dialect();
    // A check-point's transaction must outlive the run: where the read-only mode would end it,
    // the statement runs inside it as it stands (the general SQL page takes single SELECTs only).
    const bool guarded = dialect && !(transactionOpen && dialect->readOnlyRunEndsTransaction());
    const QStringList guard = guarded ? dialect->readOnlyRunStatements() : QStringList();
    QSqlError failure;
    if (guard.size() == 2) {
        const TStatementResult begun = connection.run(guard.first());
        if (!begun.ok()) {
            if (error)
                *error = begun.error;
            return false;
        }
    }
    {
        TStatementResult result =
            connection.run(sql, boundFindValues(sql, named), eStatementUse::suForwardOnly);
        if (result.ok()) {
            const QSqlRecord record = result.query.record();
            for (int i = 0; i < record.count(); ++i)
                rows.fieldNames << (dialect ? dialect->statedColumnName(record.fieldName(i))
                                            : record.fieldName(i));
            while (result.query.next()) {
                QVariantList row;
                row.reserve(record.count());
                for (int i = 0; i < record.count(); ++i)
                    row << result.query.value(i);
                rows.rows.push_back(std::move(row));
            }
            if (result.query.lastError().type() != QSqlError::NoError)
                failure = result.query.lastError();
        } else {
            failure = result.error;
        }
    }
    if (guard.size() == 2)
        connection.run(guard.last());
    if (failure.type() == QSqlError::NoError)
        return true;
    rows = TWizardRows();
    connection.connection().setLastError(failure);
    if (error)
        *error = failure;
    return false;
}

void keepRowsUserMaySee(TDataConnection &connection, TWizardRows &rows)
{
    if (currentUser().isAdministrator())
        return;
    const auto column = [&rows](std::initializer_list<const char *> names) {
        for (const char *name : names)
            for (int at = 0; at < rows.fieldNames.size(); ++at)
                if (rows.fieldNames[at].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return at;
        return -1;
    };
    const int groupColumn = column({"Groups", "GroupMembership"});
    const int numberColumn = groupColumn < 0 ? column({"Pedigree", "UserPedigreeID"}) : -1;
    QHash<QString, QVariant> groupsByNumber;
    if (numberColumn >= 0) {
        TStatementResult read =
            connection.run(QStringLiteral("SELECT UserPedigreeID, GroupMembership FROM Pedigrees;"),
                           {},
                           eStatementUse::suForwardOnly);
        if (!read.ok()) {
            rows.rows.clear();
            return;
        }
        while (read.query.next())
            groupsByNumber.insert(read.query.value(0).toString(), read.query.value(1));
    }
    std::erase_if(rows.rows, [&](const QVariantList &row) {
        if (groupColumn >= 0)
            return !userMaySeeGroups(row.value(groupColumn));
        if (numberColumn < 0)
            return true;
        const auto found = groupsByNumber.constFind(row.value(numberColumn).toString());
        return found == groupsByNumber.constEnd() || !userMaySeeGroups(*found);
    });
}
