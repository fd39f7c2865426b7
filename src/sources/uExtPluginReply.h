#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

/**
 * The two replies of an external-source plug-in (see QZExtPlugin.h), read from the reply buffer
 * with every read bounded by it: a string without a terminator inside the buffer, a read past
 * its end and a count that the rest of the buffer cannot hold end the reading with a reason,
 * before anything is made room for. The buffer is all zeros before the plug-in writes: a reply
 * with nothing written, and one whose counts announce a file or a row that would start past the
 * last value written (a reply cut short), end it with a reason as well.
 */
namespace extplugin {

/** One file block of the family reply. */
struct TReplyFile
{
    /** The number prompt flag as read (a text that is no number counts as 0). */
    int promptFlag = 0;
    QString markerKind;
    QString externalNumber;
    QString dateMask;
    QString femaleValue;
    /** The values of each row, at most the full field list's; later values are dropped. */
    std::vector<QStringList> rows;
};

struct TFamilyReply
{
    std::vector<TReplyFile> files;
    /** Why the reply could not be read; empty when it was. */
    QString errorString;
};

/** One marker definition; one without "|" is not defined, but keeps its place. */
struct TMarkerDefinition
{
    bool defined = false;
    QString chromosome;
    QString name;
    QString provenance;
};

/** One individual's block of the marker reply: two alleles per marker, as texts. */
struct TMarkerBlock
{
    QString individualID;
    std::vector<std::pair<QString, QString>> alleles;
};

struct TMarkerReply
{
    /** Every definition in order: the alleles of pair i belong to definition i. */
    std::vector<TMarkerDefinition> markers;
    std::vector<TMarkerBlock> individuals;
    QString errorString;
};

/** The values of a full row (QZEXT_ROW_VALUES). */
inline constexpr int kRowValues = 42;

/** Reads the family reply from the first `length` units of `buffer`. */
TFamilyReply readFamilyReply(const char16_t *buffer, std::int64_t length);
/** Reads the marker reply from the first `length` units of `buffer`. */
TMarkerReply readMarkerReply(const char16_t *buffer, std::int64_t length);

} // namespace extplugin
