#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/** What the results window shows of one BayesMendel reply. */
struct TBayesMendelReply
{
    /** The `codeSystemVersion` of the first model; empty when the reply names none. */
    QString version;
    /** The lines of every model the display knows, in the reply's order, each model's block
     * closed by its empty lines. */
    QStringList lines;
    /** Why reading stopped; empty when the whole reply was read. The lines read so far stay. */
    QString error;
};

/**
 * Reads a reply document (an HL7 family history with its `risk` branch) into the lines of the
 * six models BRCAPRO, MMRPRO, PANCPRO, MELAPRO, TYRER-CUZICK and CCRAT; other models are
 * skipped. A document that is not well-formed, or an integer attribute that is not a number,
 * stops the reading with `error` set. Nothing named by the document is fetched.
 */
TBayesMendelReply readBayesMendelReply(const QByteArray &xml);
