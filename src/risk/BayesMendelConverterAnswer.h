#pragma once

#include <QByteArray>
#include <QString>

/** What a SOAP 1.2 answer of the BayesMendel service says. */
struct TConverterAnswer
{
    bool read = false;  // an envelope with a response was read whole; result holds its `return`
    bool fault = false; // it held a fault; error is its reason
    QString result;     // empty for a nil or absent `return`
    QString error;      // set exactly when read is false
};

/**
 * Reads the answer's envelope: the text of `return` in the body's response element, or the
 * reason of a SOAP fault as an error. A document type declaration is refused outright (SOAP
 * forbids it), so no entity is ever declared, expanded or fetched.
 */
TConverterAnswer readConverterAnswer(const QByteArray &body);
