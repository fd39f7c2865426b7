#pragma once

#include <QByteArray>
#include <QXmlStreamReader>

/** Whether `xml` reads to its end as one well-formed document. */
inline bool wellFormed(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}
