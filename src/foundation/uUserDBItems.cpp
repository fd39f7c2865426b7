#include "uAttributes.h"

#include <utility>

namespace {

const QString kFieldsKey = QStringLiteral("Fields");
constexpr int kHighestPosition = 255;
// Past this many entries (the id and five lines) an individual's lines take two columns.
constexpr int kOneColumnEntries = 6;
constexpr int kColumnWidth = 12;

} // namespace

void TViewAttributes::getSymbolStrings(const QString &symbolID, QStringList &userStrings) const
{
    for (const QStringList &lines : fUserStringLists) {
        if (!lines.isEmpty() && lines.first() == symbolID) {
            userStrings = lines.mid(1);
            return;
        }
    }
}

QString TViewAttributes::getTableNames(int idx) const
{
    return idx >= 0 && idx < fUserTables.size() ? fUserTables[idx].name : QString();
}

QList<std::pair<int, QString>> TViewAttributes::userTableFields(int idx) const
{
    return idx >= 0 && idx < fUserTables.size() ? fUserTables[idx].fields
                                                : QList<std::pair<int, QString>>();
}

TUserFieldSet TViewAttributes::userFields(int idx) const
{
    return idx >= 0 && idx < fUserFields.size() ? fUserFields[idx] : TUserFieldSet();
}

void TViewAttributes::setUserFields(int idx, const TUserFieldSet &positions)
{
    if (idx < 0 || idx >= fUserFields.size())
        return;
    fUserFields[idx] = positions;
    // The keys are what is written back; keys of tables not found this time stay as stored.
    const QString key = kFieldsKey + QString::number(idx);
    const QString text = userFieldsText(positions);
    for (auto &[stored, value] : fUserFieldKeys) {
        if (stored.compare(key, Qt::CaseInsensitive) == 0) {
            value = text;
            return;
        }
    }
    fUserFieldKeys.append({key, text});
}

QString TViewAttributes::userFieldsText(const TUserFieldSet &positions)
{
    QString text;
    for (int position : positions)
        text += QString::number(position) + QLatin1Char(' ');
    return text;
}

TUserFieldSet TViewAttributes::userFieldsFromText(const QString &text)
{
    TUserFieldSet positions;
    for (const QString &piece : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int position = piece.toInt(&ok);
        if (ok && position >= 0 && position <= kHighestPosition)
            positions.insert(position);
    }
    return positions;
}

void TViewAttributes::findUserTables()
{
    fUserTables.clear();
    fUserFields.clear();
    if (IUserDataReader *reader = TScopedInstance<IUserDataReader>::installed())
        fUserTables = reader->findUserTables().mid(0, IUserDataReader::kMaxUserTables);
    fUserFields.resize(fUserTables.size());
    userFieldKeysToSets();
}

void TViewAttributes::userFieldKeysToSets()
{
    for (int idx = 0; idx < fUserFields.size(); ++idx) {
        const QString key = kFieldsKey + QString::number(idx);
        fUserFields[idx].clear();
        for (const auto &[stored, value] : fUserFieldKeys) {
            if (stored.compare(key, Qt::CaseInsensitive) == 0)
                fUserFields[idx] = userFieldsFromText(value);
        }
    }
}

void TViewAttributes::getUserData(int PedID, TPedigree &pedigree)
{
    IUserDataReader *reader = TScopedInstance<IUserDataReader>::installed();
    if (!reader || fUserTables.isEmpty())
        return;
    fUserStringLists.clear();
    QList<std::pair<QString, TUserFieldSet>> chosen;
    for (int idx = 0; idx < fUserTables.size(); ++idx)
        chosen.append({fUserTables[idx].name, fUserFields.value(idx)});
    fUserStringLists = reader->readUserData(PedID, pedigree, chosen);
    layOutUserLines(fUserStringLists);
}

void TViewAttributes::layOutUserLines(QList<QStringList> &lists)
{
    // Two lines side by side: the end of the first right-justified in a column, three blanks,
    // the start of the second left-justified in a column.
    const auto sideBySide = [](QStringView first, QStringView second) {
        const QStringView end = first.right(kColumnWidth);
        const QStringView start = second.left(kColumnWidth);
        QString line;
        line.reserve(2 * kColumnWidth + 3);
        line.resize(kColumnWidth - end.size(), u' ');
        line.append(end);
        line.append(u"   ");
        line.append(start);
        line.resize(2 * kColumnWidth + 3, u' ');
        return line;
    };
    for (QStringList &lines : lists) {
        if (lines.size() <= kOneColumnEntries)
            continue;
        // In place: each pair's line goes where a line before it was.
        qsizetype out = 1;
        for (qsizetype i = 1; i < lines.size(); i += 2, ++out)
            lines[out] = i + 1 < lines.size() ? sideBySide(lines[i], lines[i + 1])
                                              : std::move(lines[i]);
        lines.resize(out);
    }
}
