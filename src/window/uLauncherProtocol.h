#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

// What the main library and the launcher exchange through the exports' 8-bit buffers. Every
// 8-bit text is Windows-1252.

/** What the start-up found, from which the feature reply is made. */
struct TFeatureReplyInput
{
    /** The VAZERA source was registered. */
    bool vazeraRegistered = false;
    /** Which of the six connections, in TDBs order, has a connection string. */
    std::array<bool, 6> hasConnectionString{};
    /** The plug-in source was registered (at least one plug-in gave a name). */
    bool externalDllRegistered = false;
    bool allowGEDCOM = false;
    bool allowOrvane2 = false;
    /** The external database's description (its database name, or "External database"). */
    QString externalDescription;
    /**
     * The plug-in source's list: each plug-in's input-type code directly followed by its name,
     * the entries joined by ";" (the codes count every plug-in file, named or not).
     */
    QString pluginList;
};

/**
 * The feature reply in parts: the letters and flags up to and with the first "_", then the
 * external-source entries (each "code" + name + ";"), after which a last "_" follows when there
 * is any external source at all.
 */
struct TFeatureReply
{
    QByteArray head;
    std::vector<QByteArray> entries;
    bool hasEntryList = false;

    /** The whole reply, as long as it is. */
    QByteArray text() const;
    /**
     * The reply cut to at most `room` bytes: external entries are dropped whole from the end so
     * that the text still ends with its last "_"; empty when not even the part up to the first
     * "_" (and the last "_" of an entry list) fits.
     */
    QByteArray fitted(std::size_t room) const;
};

TFeatureReply featureReply(const TFeatureReplyInput &input);

/**
 * Writes the reply over the start of the caller's zero-terminated text, byte by byte and
 * without a zero, never past that text's own length: the caller's bytes after the reply stay.
 * Answers the number of bytes written (0 when the reply could not be written at all).
 */
std::size_t writeFeatureReply(char *buffer, const TFeatureReply &reply);

/** The launcher's user-name buffer, with its zero. */
inline constexpr std::size_t kUserNameBufferSize = 256;

/**
 * The rights suffix of the user name: "|¬|c" for a user who may check pedigrees in and out,
 * "|¬|e" for one who may not write pedigrees, "|¬|ce" for both, else nothing.
 */
QByteArray userRightsSuffix(bool canCopyPedigrees, bool canWritePedigrees);

/**
 * The user name with its rights suffix, as Windows-1252 bytes without the zero, at most
 * kUserNameBufferSize - 1 bytes long: a long name is cut, the suffix never.
 */
QByteArray userNameReply(const QString &userName, bool canCopyPedigrees, bool canWritePedigrees);

/** The user name the caller's buffer holds (read up to its zero, at most the buffer's size). */
QString userNameFromBuffer(const char *buffer);
/** Writes the reply and its zero into the caller's buffer of kUserNameBufferSize bytes. */
void writeUserNameReply(char *buffer, const QByteArray &reply);

/**
 * The entries of the individual pop-up menu that the host's caption gives: the caption split
 * at each "{}", each piece numbered by its position from 1. Empty pieces make no entry but keep
 * their number, so the host's own numbering holds.
 */
std::vector<std::pair<int, QString>> indEditMenuEntries(const QString &caption);

/** The connection whose individual ids the host's edit routine receives: 0..5, else 0. */
int indEditConnectionIndex(int connectionIndex);

/** What the host's command line asks of the library. */
struct TLibraryCommandLine
{
    /** "/rte": start-up steps show what they found. */
    bool diagnostics = false;
    /** "/WTOC", "/VAZERA" or "/WFC": the VAZERA source is offered. */
    bool vazera = false;
    /** "/TS": the progress form shows no picture. */
    bool noProgressPicture = false;
    /** "/QSHIRE": the questionnaire looks the consultand up in Rezuz by the family's number. */
    bool qshire = false;
};

/** Reads the host's arguments (without the program itself). */
TLibraryCommandLine scanLibraryCommandLine(const QStringList &arguments);
