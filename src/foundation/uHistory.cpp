/*
 * Keeps named lists of recent texts in memory and moves them to and from one section of a settings
 * object. Loading makes a list from each key by splitting its value at commas; saving joins the
 * entries again and empties the memory. Look-ups go through list(), which creates what it does not
 * find, so even asking for an unknown name adds it.
 */
#include "uHistory.h"

#include "uIniFile.h"

namespace {

const QString kSection = QStringLiteral("History");

} // namespace

std::unique_ptr<TDelimitedString> TDelimitedString::CreateAssign(const QString &text)
{
    auto result = std::make_unique<TDelimitedString>();
    result->setText(text);
    return result;
}

void TDelimitedString::setText(const QString &text)
{
    fStr = text;
    split();
}

void TDelimitedString::setDelimiter(QChar delimiter)
{
    fDelimiter = delimiter;
    split();
}

QString TDelimitedString::GetField(int index) const
{
    if (index < 0 || index >= fList.size())
        return QString();
    return fList.at(index);
}

void TDelimitedString::split()
{
    // "a,,b" gives "a", "" and "b". "a,b," gives two fields: after the last comma, start equals
    // the size and the loop ends.
    fList.clear();
    qsizetype start = 0;
    while (start < fStr.size()) {
        const qsizetype next = fStr.indexOf(fDelimiter, start);
        if (next < 0) {
            fList.append(fStr.mid(start));
            break;
        }
        fList.append(fStr.mid(start, next - start));
        start = next + 1;
    }
}

THistory::THistory() = default;
THistory::~THistory() = default;

THistory::TNamedList &THistory::list(const QString &name)
{
    for (const auto &named : HLists) {
        if (named->name.compare(name, Qt::CaseInsensitive) == 0)
            return *named;
    }
    // Every list sits behind its own pointer, so a reference handed out earlier survives the
    // growth of the vector. It ends when load() or save() clears the lists.
    HLists.push_back(std::make_unique<TNamedList>(TNamedList{name, {}}));
    return *HLists.back();
}

const QStringList &THistory::GetHistoryList(const QString &name)
{
    return list(name).entries;
}

void THistory::AddHistoryString(const QString &name, const QString &text)
{
    QStringList &entries = list(name).entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A text that differs only in case is the same entry: the old spelling goes and the new
        // one takes the front.
        if (entries.at(i).compare(text, Qt::CaseInsensitive) == 0) {
            entries.removeAt(i);
            break;
        }
    }
    // Cut to one less than the limit, not just the last entry: a list read
    // longer than the limit would otherwise stay too long for good.
    while (entries.size() >= kMaxEntries)
        entries.removeLast();
    entries.prepend(text);
}

void THistory::load(const TMemIniFile &settings)
{
    HLists.clear();
    for (const QString &key : settings.ReadSection(kSection)) {
        const auto fields =
            TDelimitedString::CreateAssign(settings.ReadString(kSection, key, QString()));
        if (fields->FieldCount() < 1)
            continue;
        QStringList &entries = list(key).entries;
        // The newest come first; a file written by hand may hold more than the limit.
        for (int i = 0; i < fields->FieldCount() && entries.size() < kMaxEntries; ++i)
            entries.append(fields->GetField(i));
    }
}

void THistory::save(TMemIniFile &settings)
{
    // Erased first, so that lists which are now empty or gone leave no old key behind.
    settings.EraseSection(kSection);
    for (const auto &named : HLists) {
        if (!named->entries.isEmpty())
            settings.WriteString(kSection, named->name, named->entries.join(QLatin1Char(',')));
    }
    HLists.clear();
}

QStringList THistory::listNames() const
{
    QStringList names;
    for (const auto &named : HLists)
        names.append(named->name);
    return names;
}

THistory &History()
{
    static THistory history;
    return history;
}

void HistoryStartup(const TMemIniFile &settings)
{
    History().load(settings);
}

void HistoryShutdown(TMemIniFile &settings)
{
    History().save(settings);
}
