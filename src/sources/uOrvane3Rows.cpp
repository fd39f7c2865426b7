#include "sources/uOrvane3Rows.h"

#include "database/uSqlDialect.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uRezuzDate.h"
#include "model/uRtfWriter.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvane3 {

namespace {

bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

/** A table or index name: plain as written, else quoted as the engine quotes names. */
QString objectName(const QString &name, const TSqlDialect &dialect)
{
    return isPlainName(name) ? name : dialect.quotedOutsideName(name);
}

QString columnType(const QString &format)
{
    switch (format.isEmpty() ? u'0' : format.at(0).unicode()) {
    case u'1':
        return QStringLiteral(" float");
    case u'2':
        return QStringLiteral(" int");
    case u'3':
        return QStringLiteral(" bit");
    case u'4':
        return QStringLiteral(" varchar(1)");
    default:
        return QStringLiteral(" text");
    }
}

} // namespace

bool readDate(const QString &text, TRezuzDate &date)
{
    if (text.size() < 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!text.at(i).isDigit() || text.at(i).unicode() > u'9')
            return false;
    const int year = text.left(4).toInt();
    const int month = text.mid(4, 2).toInt();
    const int day = text.mid(6, 2).toInt();
    if (year <= 1 || !QDate(year, month, day).isValid())
        return false;
    date.setAsDateTime(QDate(year, month, day));
    if (day == 1)
        date.setCertainty(TDateCertainties{dcNoDay});
    return true;
}

QByteArray annotationRtf(const QString &text)
{
    QByteArray body;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            body += "\\par ";
        body += rtfEscape(cutToWidth(lines[i], kAnnotationLineLength));
    }
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 CentSchbook "
                   "BT;}{\\f1\\fnil CentSchbook BT;}}\r\n"
                   "{\\colortbl ;\\red0\\green0\\blue255;}\r\n"
                   "\\viewkind4\\uc1\\pard\\qc\\cf1\\lang2057\\f0\\fs24 ");
    rtf += body;
    rtf += "\\par\\f1 \r\n\\par }";
    rtf += '\0';
    return rtf;
}

QString userFieldTableName(const QString &databaseFile)
{
    // A path of either system's separators: the file name is what follows the last of them.
    QString name = databaseFile;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(name).completeBaseName();
}

TUserFieldTable userFieldTable(const QString &table,
                               const std::vector<TUserField> &fields,
                               const TSqlDialect &dialect)
{
    TUserFieldTable made;
    made.table = table;
    const QString name = objectName(table, dialect);
    QString create = QStringLiteral("CREATE TABLE ") + name
                     + QStringLiteral(" (AccessionNo int, PedigreeID int");
    QStringList columns{QStringLiteral("AccessionNo"), QStringLiteral("PedigreeID")};
    for (const TUserField &field : fields) {
        const QString quoted = dialect.quotedOutsideColumn(field.name);
        if (quoted.isEmpty()) {
            made.refused << QStringLiteral("The field \"") + field.name
                                + QStringLiteral("\" cannot be copied: its name holds \"]\".");
            continue;
        }
        create += QStringLiteral(", ") + quoted + columnType(field.format);
        columns << quoted;
        made.fields.push_back(field);
    }
    create += QStringLiteral(");");
    made.statements << create;
    // Index names are the database's on the embedded engine, so each carries its table's.
    const auto index = [&](const char *kind) {
        return objectName(QLatin1String(kind) + QLatin1Char('_') + table, dialect);
    };
    made.statements << QStringLiteral("CREATE UNIQUE INDEX ") + index("idxPrimary")
                           + QStringLiteral(" ON ") + name
                           + QStringLiteral(" (AccessionNo, PedigreeID)")
                    << QStringLiteral("CREATE INDEX ") + index("idxPed") + QStringLiteral(" ON ")
                           + name + QStringLiteral(" (PedigreeID)")
                    << QStringLiteral("CREATE INDEX ") + index("idxID") + QStringLiteral(" ON ")
                           + name + QStringLiteral(" (AccessionNo)");
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    made.insert = QStringLiteral("INSERT INTO ") + name + QStringLiteral(" (")
                  + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                  + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    return made;
}

QVariant userFieldValue(const TUserField &field, const QVariant &stored)
{
    if (stored.isNull())
        return stored;
    const QString text = stored.toString().trimmed();
    switch (field.format.isEmpty() ? u'0' : field.format.at(0).unicode()) {
    case u'1': {
        bool ok = false;
        const double value =
            QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case u'2': {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case u'3': {
        // The earlier program keeps Yes as -1 or "True".
        bool number = false;
        const double value = text.toDouble(&number);
        const bool yes = number
                             ? value != 0
                             : text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                                   || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
        return QVariant(yes ? 1 : 0);
    }
    case u'4':
        return QVariant(stored.toString().left(1));
    default:
        return QVariant(stored.toString());
    }
}

TFindStatement findStatement(const TFindCriteria &criteria)
{
    TFindStatement statement;
    QStringList &lines = statement.lines;
    const QString number = criteria.pedigreeNumber.trimmed();
    const QString surname = criteria.surname.trimmed();
    const QString forename = criteria.forename.trimmed();
    if (!surname.isEmpty() || !forename.isEmpty()) {
        lines << QStringLiteral("SELECT PedCore.UPedID, PedCore.PedName, PedCore.Author, "
                                "PedCore.PedSize, ")
              << QStringLiteral(" IndCore.SName, IndCore.FName, IndCore.DOB ")
              << QStringLiteral("FROM (IndCore ")
              << QStringLiteral("LEFT JOIN PedCore ON IndCore.PedID=PedCore.PedID) ")
              << QStringLiteral("WHERE (IndCore.PedID IS NOT NULL) ")
              << QStringLiteral("AND (IndCore.SName IS NOT NULL) ");
        if (!number.isEmpty()) {
            lines << QStringLiteral("AND (PedCore.PedNo = ?) ");
            statement.values << number;
        }
        if (!surname.isEmpty()) {
            lines << QStringLiteral("AND (IndCore.SName LIKE ?) ");
            statement.values << QVariant(surname + QLatin1Char('%'));
        }
        if (!forename.isEmpty()) {
            lines << QStringLiteral("AND (IndCore.FName LIKE ?) ");
            statement.values << QVariant(forename + QLatin1Char('%'));
        }
    } else {
        lines << QStringLiteral("SELECT PedCore.UPedID, PedCore.PedName, PedCore.Author, "
                                "PedCore.PedSize ")
              << QStringLiteral("FROM PedCore ");
        if (!number.isEmpty()) {
            lines << QStringLiteral("WHERE (PedCore.UPedID = ?) ");
            statement.values << number;
        }
    }
    lines << QStringLiteral("ORDER BY PedCore.PedID");
    return statement;
}

QList<QPair<QString, int>> findColumns()
{
    return {{QStringLiteral("Family Number"), 76},
            {QStringLiteral("Family Name"), 144},
            {QStringLiteral("Author"), 80},
            {QStringLiteral("Size"), 48}};
}

} // namespace orvane3
