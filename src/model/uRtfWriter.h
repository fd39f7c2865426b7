#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

/**
 * Text made safe for the body of an RTF document, in 7-bit bytes: "\", "{" and "}" are
 * escaped with a backslash, a tab becomes "\tab ", a line break inside a paragraph (U+2028,
 * LF, CR or CR LF) becomes "\line ", and every other character outside printable ASCII becomes
 * "\uN?" with N the UTF-16 unit as a signed 16-bit number (a character beyond U+FFFF is its
 * two surrogates). The "?" is the one fallback character that "\uc1" announces. Characters of
 * Windows-1252 above 127 take the same "\uN?" form: one rule for all of them.
 */
QByteArray rtfEscape(const QString &text);

/**
 * The document as RTF in 7-bit bytes: "{\rtf1\ansi\ansicpg1252\deff0", the font table of the
 * fonts the text uses (in order of first use; a Symbol font is added when bullets are used),
 * the colour table of the text colours used (left out when no text has a colour of its own),
 * "\viewkind4\uc1", then each paragraph as "\pard" with its alignment ("\qc", "\qr", "\qj";
 * left is the default), indents in twips ("\li", "\ri", "\fi"; 15 twips to a document pixel)
 * and, for a list item, the rich-edit bullet groups; every paragraph ends with "\par" and CR LF,
 * the last one too, as the rich-edit control writes it. Character formats are written where they
 * change: "\f", "\fs" (half-points), "\b"/"\b0",
 * "\i"/"\i0", "\ul"/"\ulnone" and "\cf" (0: the default colour). No terminating zero.
 */
QByteArray rtfFromDocument(const QTextDocument &document);
