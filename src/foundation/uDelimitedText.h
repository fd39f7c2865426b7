#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

/**
 * The items of a list as one delimited text: the items joined with the delimiter between them;
 * an item holding a blank, a control character, the quote character or the delimiter is
 * enclosed in the quote character, with each quote character inside it doubled. A list of
 * exactly one empty item gives two quote characters; an empty list an empty text.
 */
QString delimitedText(const QStringList &items,
                      QChar delimiter = QLatin1Char(','),
                      QChar quote = QLatin1Char('"'));

/**
 * The items of a delimited text, the reverse of delimitedText: an item enclosed in the quote
 * character runs to its closing quote (a doubled quote inside stands for one), any other item to
 * the next delimiter. Text between a closing quote and the next delimiter belongs to the item.
 * An empty text gives no items.
 */
QStringList delimitedItems(const QString &text,
                           QChar delimiter = QLatin1Char(','),
                           QChar quote = QLatin1Char('"'));
