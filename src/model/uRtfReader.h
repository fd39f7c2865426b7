#pragma once

#include <QByteArray>
#include <QtGlobal>

class QTextDocument;

/**
 * The bounds the RTF reader keeps. Documents come from the shared database and from
 * files dropped on the editor, so whatever they hold, reading is one pass over at most
 * maxInputBytes with memory bounded by these numbers.
 */
struct TRtfLimits
{
    /** Bytes read; the rest of a longer input is dropped. */
    static constexpr qsizetype maxInputBytes = 16 * 1024 * 1024;
    /** Groups open at once; deeper groups are skipped whole. */
    static constexpr int maxGroupDepth = 200;
    /** Letters of a control word; a longer word is skipped. */
    static constexpr int maxControlWordLetters = 32;
    /** Digits of a parameter; a control word with a longer one is skipped. */
    static constexpr int maxParameterDigits = 10;
    /** Entries of the font table and of the colour table each; a font number given again counts again. */
    static constexpr int maxTableEntries = 1024;
    /** Paragraphs; later paragraph marks are left out, their text joining the last paragraph. */
    static constexpr int maxParagraphs = 32768;
    /** Characters kept of a font name. */
    static constexpr int maxFontNameLength = 255;
    /** Font sizes are clamped to this range, in points. */
    static constexpr int minFontPoints = 1;
    static constexpr int maxFontPoints = 1638;
};

struct TRtfReadResult
{
    /**
     * True when content the reader cannot hold was left out: pictures, embedded objects,
     * binary data, or anything beyond the limits (input size, group depth, overlong control
     * words, oversized parameters, table entries, paragraphs). Saving the document would lose it.
     */
    bool dropped = false;
};

/**
 * Replaces the document's content with the RTF in bytes, built through QTextCursor and
 * formats only: nothing is parsed as HTML and nothing is loaded.
 *
 * Read: \rtf1 \ansi \ansicpg \deff, the font table (names, \fcharset) and colour table,
 * \pard \par \line \tab, \ql \qc \qr \qj \li \ri \fi, \plain \b \i \ul \ulnone \fs \f \cf
 * \uc \u, \'hh, the escapes \\ \{ \} \~ \- \_, and the rich-edit control's bullets
 * ({\*\pn ... \pnlvlblt ...}; {\pntext ...} is skipped). Other \* destinations, \pict,
 * \object, \info, \stylesheet, field instructions (the field's result is kept) and \bin data
 * are left out; unknown control words are ignored.
 *
 * 8-bit text is Windows-1252 whatever code page the document names. Content that does not
 * begin with "{\rtf" is read as Windows-1252 plain text, each line a paragraph, in the
 * document's default font. Reading stops at the first zero byte. A paragraph mark that ends
 * the document closes the last paragraph and opens no empty one after it.
 *
 * Each run carries its font family, point size, weight, italic, underline and colour (no
 * colour for "auto"). Font names the program substitutes (Tahoma, Calibri ...) and installed
 * families are kept as written; any other name becomes the default sans font. Indents are in
 * the document's units of 1/96 inch (15 twips).
 *
 * Never throws and never fails: malformed input gives whatever text could be read.
 */
TRtfReadResult readRtf(const QByteArray &bytes, QTextDocument &document);
