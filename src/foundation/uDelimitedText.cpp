/*
 * Writes a list as one delimited line and reads it back. The writer quotes just the items that
 * would otherwise be ambiguous, and the reader undoes this in a single pass over the characters.
 * Both directions must be given the same delimiter and quote character.
 */
#include "foundation/uDelimitedText.h"

namespace {

bool needsQuotes(const QString &item, QChar delimiter, QChar quote)
{
    for (const QChar c : item)
        if (c == QLatin1Char(' ') || c.category() == QChar::Other_Control || c == quote
            || c == delimiter)
            return true;
    return false;
}

} // namespace

QString delimitedText(const QStringList &items, QChar delimiter, QChar quote)
{
    // Without the quotes this list would give an empty text, which delimitedItems reads as no
    // items at all.
    if (items.size() == 1 && items.first().isEmpty())
        return QString(2, quote);
    QString result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result += delimiter;
        const QString &item = items.at(i);
        if (needsQuotes(item, delimiter, quote)) {
            QString inner = item;
            // With the default characters the item a"b becomes "a""b".
            inner.replace(quote, QString(2, quote));
            result += quote + inner + quote;
        } else {
            result += item;
        }
    }
    return result;
}

QStringList delimitedItems(const QString &text, QChar delimiter, QChar quote)
{
    QStringList items;
    if (text.isEmpty())
        return items;
    QString item;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // The end is tested after an item is stored, so a trailing delimiter yields a last empty item:
    // "a," gives "a" and "".
    while (true) {
        item.clear();
        // A quote opens a quoted part only as the first character of an item; further on in an
        // unquoted item it is ordinary text. A quoted part that is never closed runs to the end of
        // the text.
        if (i < n && text.at(i) == quote) {
            ++i;
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        }
        while (i < n && text.at(i) != delimiter)
            item += text.at(i++);
        items << item;
        if (i >= n)
            break;
        ++i; // the delimiter
    }
    return items;
}
