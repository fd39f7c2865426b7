#include "foundation/uDBCommand.h"

#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kSeparator = QStringLiteral(", ");

QString parameterMarker(qsizetype number)
{
    return QStringLiteral(":param") + QString::number(number);
}

} // namespace

bool isSqlIdentifier(const QString &name)
{
    static const QRegularExpression kIdentifier(QStringLiteral(
        R"(^(?:[A-Za-z_][A-Za-z0-9_]*|\[[A-Za-z0-9_ ]+\])(?:\.(?:[A-Za-z_][A-Za-z0-9_]*|\[[A-Za-z0-9_ ]+\]))?$)"));
    return kIdentifier.match(name).hasMatch();
}

bool isSqlInlineValue(const QString &value)
{
    static const QRegularExpression kNumber(
        QStringLiteral(R"(^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$)"));
    static const QRegularExpression kQuotedLiteral(QStringLiteral(R"(^'(?:[^']|'')*'$)"));
    return kNumber.match(value).hasMatch() || kQuotedLiteral.match(value).hasMatch();
}

void TDBCommand::resetStrings()
{
    fFieldStr.clear();
    fValueStr.clear();
    fParameters.clear();
    fRefused.clear();
}

void TDBCommand::addStrings(const QString &FieldName,
                            const QString &FieldValue,
                            bool quoted,
                            bool excludeQuotes)
{
    Q_UNUSED(excludeQuotes) // apostrophes are kept: the value is bound, not spliced
    if (FieldValue.isEmpty())
        return;
    if (!isSqlIdentifier(FieldName))
        fRefused << QStringLiteral("field name \"%1\"").arg(FieldName);
    if (!fFieldStr.isEmpty())
        fFieldStr += kSeparator;
    fFieldStr += FieldName;
    if (!fValueStr.isEmpty())
        fValueStr += kSeparator;
    if (quoted) {
        fValueStr += parameterMarker(fParameters.size());
        fParameters << FieldValue;
    } else {
        // Written into the statement, so only a number or one complete literal may pass:
        // anything else would let a value change the statement.
        if (!isSqlInlineValue(FieldValue))
            fRefused << QStringLiteral("value \"%1\" of field %2").arg(FieldValue, FieldName);
        fValueStr += FieldValue;
    }
}

bool TDBCommand::InsertCommand(const QString &tableName, QSqlQuery &command)
{
    fErrorString.clear();
    QStringList refused = fRefused;
    if (!isSqlIdentifier(tableName))
        refused.prepend(QStringLiteral("table name \"%1\"").arg(tableName));
    if (!refused.isEmpty()) {
        fErrorString =
            QStringLiteral("INSERT INTO %1 refused: not a name, number or quoted text: %2")
                .arg(tableName, refused.join(QStringLiteral("; ")));
        fParameters.clear();
        command.clear();
        return false;
    }
    const QString text = QStringLiteral("INSERT INTO ") + tableName + QStringLiteral(" (")
                         + fFieldStr + QStringLiteral(") ") + QStringLiteral("VALUES (") + fValueStr
                         + QStringLiteral(");");
    if (!command.prepare(text)) {
        fErrorString = command.lastError().text();
        fParameters.clear();
        command.clear();
        return false;
    }
    for (qsizetype i = 0; i < fParameters.size(); ++i)
        command.bindValue(parameterMarker(i), fParameters.at(i));
    fParameters.clear();
    return true;
}

TDBCommand &dbCommand()
{
    static TDBCommand command;
    return command;
}

bool TGedRecord::decode(const QString &line)
{
    const QString text = line.trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return false;
    bool isNumber = false;
    const int newLevel = text.left(blank).toInt(&isNumber);
    if (!isNumber)
        return false;
    const QString rest = text.mid(blank + 1);

    QString newTag;
    QString newValue;
    QString newXRef = xRef; // a line without a cross-reference keeps the last one
    if (rest.startsWith(QLatin1Char('@'))) {
        const qsizetype closing = rest.indexOf(QLatin1Char('@'), 1);
        if (closing < 0)
            return false;
        newXRef = rest.mid(1, closing - 1);
        newTag = rest.mid(closing + 1).trimmed();
    } else {
        const qsizetype tagEnd = rest.indexOf(QLatin1Char(' '));
        if (tagEnd < 0) {
            newTag = rest;
        } else {
            newTag = rest.left(tagEnd);
            newValue = rest.mid(tagEnd + 1).trimmed();
        }
    }

    level = newLevel;
    xRef = newXRef;
    value = newValue;
    if (newTag == QLatin1String("CONT")) {
        continuationLine = true; // the tag stays that of the line being continued
        ++lineNum;
    } else {
        continuationLine = false;
        lineNum = 0;
        tag = newTag;
    }
    return true;
}

QString stripEnds(const QString &text)
{
    return text.size() < 2 ? QString() : text.mid(1, text.size() - 2);
}

QString gedcomDateToText(const QString &text)
{
    if (text.startsWith(QLatin1Char('?')))
        return {};
    QString result = text;
    if (result.size() == 4)
        result.prepend(QStringLiteral("1 Jan "));
    result = result.trimmed();
    if (result.isEmpty())
        return {};
    if (!result.at(0).isDigit())
        result.prepend(QStringLiteral("1 "));

    const QChar separator = dateSeparator();
    const qsizetype first = result.indexOf(QLatin1Char(' '));
    if (first < 0)
        return result;
    result[first] = separator;
    const qsizetype second = result.indexOf(QLatin1Char(' '), first + 1);
    if (second >= 0)
        result[second] = separator;

    const qsizetype monthEnd = second >= 0 ? second : result.size();
    const QString month = result.mid(first + 1, monthEnd - first - 1);
    const QStringList &months = monthAbbreviations();
    for (qsizetype i = 0; i < months.size(); ++i) {
        if (months.at(i).compare(month, Qt::CaseInsensitive) == 0) {
            result.replace(first + 1, month.size(), QString::number(i + 1));
            break;
        }
    }
    return result;
}

QString dateToGedcom(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + QLatin1Char(' ')
           + monthAbbreviations().at(date.month() - 1) + QLatin1Char(' ')
           + QString::number(date.year());
}

QString dateToGedcom(double date)
{
    return dateToGedcom(dateTimeToQDate(date));
}

QString rezuzDateToGedcom(const TRezuzDate &date)
{
    const TDateCertainties certainty = date.certainty();
    // A date cleared or refused by the parser holds day 0 with no marks: no date to write,
    // not 30 December 1899.
    if (certainty == TDateCertainties{dcNoDate} || date.isNull())
        return {};
    const QDate value = date.toQDate();
    if (!value.isValid())
        return {};
    QString result = QString::number(value.year());
    if (!certainty.contains(dcNoMonth))
        result.prepend(monthAbbreviations().at(value.month() - 1) + QLatin1Char(' '));
    if (!certainty.contains(dcNoDay))
        result.prepend(QString::number(value.day()) + QLatin1Char(' '));
    return result;
}

QString sexToText(eSexes sex)
{
    switch (sex) {
    case male:
        return QStringLiteral("Male");
    case female:
        return QStringLiteral("Female");
    case sexUnknown:
        return QStringLiteral("Unknown");
    case sexAmbiguous:
        return QStringLiteral("sex ambiguous");
    }
    return {};
}

eSexes textToSex(const QString &text)
{
    if (text.isEmpty())
        return sexUnknown;
    switch (text.at(0).toUpper().unicode()) {
    case u'A':
        return sexAmbiguous;
    case u'F':
        return female;
    case u'M':
        return male;
    default:
        return sexUnknown;
    }
}
