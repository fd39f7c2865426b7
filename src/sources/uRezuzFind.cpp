/*
 * Builds the text and the bound values of the searches, and the headings of their result list;
 * nothing here runs a statement. rezuzFindStatement adds one piece of SQL per line and appends a
 * value right after the line that holds its placeholder, so lines and values stay in step. The
 * ORDER BY stands alone as the last line, which lets rezuzSortedStatement sort a search anew by
 * replacing that line while the bound values stay as they are.
 */
#include "sources/uRezuzFind.h"

namespace {

QVariant prefix(const QString &text)
{
    return QVariant(text.trimmed() + QLatin1Char('%'));
}

} // namespace

TRezuzFindStatement rezuzFindStatement(const TRezuzFindCriteria &criteria)
{
    TRezuzFindStatement statement;
    QStringList &lines = statement.lines;
    const QString number = criteria.pedigreeNumber.trimmed();
    const QString surname = criteria.surname.trimmed();
    const QString forename = criteria.forename.trimmed();
    // The comparison is strict, so a birth date equal to today does not count as one asked for; an
    // invalid date on either side switches the condition off too.
    const bool byBirthDate = criteria.birthDate.isValid() && criteria.today.isValid()
                             && criteria.birthDate < criteria.today;
    if (!surname.isEmpty() || !forename.isEmpty() || byBirthDate) {
        lines << QStringLiteral(
            "SELECT Pedigree.PedNo, Pedigree.Pedigree_Name, Pedigree.Disease_Code, ")
              << QStringLiteral(" Patient.Lastname, Patient.Firstname, Patient.DOB ")
              << QStringLiteral("FROM (Patient ")
              << QStringLiteral("LEFT JOIN Pedigree ON Patient.PedNo=Pedigree.PedNo) ")
              << QStringLiteral("WHERE (Patient.PedNo IS NOT NULL) ")
              << QStringLiteral("AND (Patient.Lastname IS NOT NULL) ");
        if (byBirthDate) {
            // BETWEEN takes in both ends: a tolerance of 31 around 15 March 2000 binds 13 February
            // and 15 April 2000. The two values go in lower bound first.
            lines << QStringLiteral("AND ((DOB IS NOT Null) AND (DOB Between ? And ?))");
            statement.values << criteria.birthDate.addDays(-criteria.tolerance)
                             << criteria.birthDate.addDays(criteria.tolerance);
        }
        if (!number.isEmpty()) {
            lines << QStringLiteral("AND (Pedigree.PedNo LIKE ?) ");
            statement.values << prefix(number);
        }
        if (!surname.isEmpty()) {
            lines << QStringLiteral("AND (Patient.Lastname LIKE ?) ");
            statement.values << prefix(surname);
        }
        if (!forename.isEmpty()) {
            lines << QStringLiteral("AND (Patient.Firstname LIKE ?) ");
            statement.values << prefix(forename);
        }
    } else {
        lines << QStringLiteral(
            "SELECT Pedigree.PedNo, Pedigree.Pedigree_Name, Pedigree.Disease_Code ")
              << QStringLiteral("FROM Pedigree ");
        if (!number.isEmpty()) {
            lines << QStringLiteral("WHERE (Pedigree.PedNo LIKE ?) ");
            statement.values << prefix(number);
        }
    }
    lines << QStringLiteral("ORDER BY Pedigree.PedNo");
    return statement;
}

TRezuzFindStatement
rezuzSortedStatement(const TRezuzFindStatement &statement, const QString &field, bool descending)
{
    static const QPair<const char *, const char *> renamed[] = {
        {"PedID", "UserPedigreeID"},
        {"Lock_Time", "LockDateTime"},
        {"Locked", "IsLocked"},
    };
    QString name = field;
    // The whole name must match, case included; a field that is not in the table goes into the
    // order unchanged.
    for (const auto &[from, to] : renamed)
        if (field == QLatin1String(from))
            name = QLatin1String(to);
    TRezuzFindStatement sorted = statement;
    const QString order = QStringLiteral("ORDER BY ") + name
                          + (descending ? QStringLiteral(" DESC;") : QStringLiteral(" ASC;"));
    // Overwriting the last line means that sorting a sorted statement again still leaves one ORDER
    // BY.
    if (sorted.lines.isEmpty())
        sorted.lines << order;
    else
        sorted.lines.last() = order;
    return sorted;
}

QList<QPair<QString, int>> rezuzFindColumns(int columns)
{
    QList<QPair<QString, int>> shown{
        {QStringLiteral("Family Number"), 88},
        {QStringLiteral("Family Name"), 76},
        {QStringLiteral("Disease Code"), 84},
    };
    if (columns >= 4)
        shown << QPair<QString, int>{QStringLiteral("Surname"), 88}
              << QPair<QString, int>{QStringLiteral("Firstname"), 88}
              << QPair<QString, int>{QStringLiteral("Date of birth"), 76};
    // The list is built with three or six entries and then cut: 2 gives number and name, 4 ends at
    // Surname, and 9 gives the six there are.
    return shown.mid(0, qMin(qsizetype(columns), shown.size()));
}
