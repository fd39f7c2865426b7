#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The launcher's reading of what the main library writes into its buffers: the feature reply
// of openDll and the user name with its rights that isUserAdministrator gives back. Every 8-bit
// text is Windows-1252.

/** One entry of the external-source menu. */
struct TExternalSourceItem
{
    QString caption;
    int code = 0;

    friend bool operator==(const TExternalSourceItem &, const TExternalSourceItem &) = default;
};

/** What the feature reply allows. */
struct TFeatureFlags
{
    bool useVAZERA = false;
    bool useGEDCOM = false;
    bool useOrvane2 = false;
    bool useOrvane3 = false;
    bool useRezuz = false;
    /** The keyboard letters the reply enables, in the order it enabled them. */
    QString letters;
    std::vector<TExternalSourceItem> externalList;
};

/**
 * One external-source item, "code" (three digits) + caption with or without its ";"; nothing
 * when the first three characters are not a number.
 */
std::optional<TExternalSourceItem> parseExternalSource(QString item);

/**
 * Reads the buffer that openDll filled (up to its zero): the letters up to the first blank or
 * "$", then the flags up to the first "_". The external list, between the first "_" and the
 * next one however far it lies, is read once even when "E" comes twice.
 */
TFeatureFlags parseFeatureReply(const QByteArray &buffer);

/** The user name the log-on gave back, without its rights. */
struct TLogOnName
{
    QString userName;
    /** "c": the user may check pedigrees in and out. */
    bool canCheckInOut = false;
    /** "e": the user may not change pedigrees. */
    bool readOnly = false;
};

/** Splits the name at "|¬|": the rights follow it, and ten characters go from the name there. */
TLogOnName parseLogOnName(const QString &reply);

/** The log-on buffer's size, with its zero. */
inline constexpr qsizetype kLogOnBufferSize = 256;

/**
 * The name the launcher hands to the log-on, as Windows-1252 without the zero: the batch user in
 * GEDCOM mode; the /OPEN user with the guest-visit mark in open mode; else the stored user. A
 * user name is sent only when it is letters and digits and fits the buffer; otherwise the name
 * is empty and the log-on asks.
 */
QByteArray logOnRequest(bool gedcomMode, bool openMode, const QString &userName);
