#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

/**
 * A settings file held in memory and written back whole.
 *
 * Sections and keys are compared without regard to case and kept in file
 * order. The file is read as UTF-16 (with byte-order mark), UTF-8 or
 * Windows-1252, and written as UTF-16 LE with a byte-order mark and CRLF
 * line ends, through a temporary file that replaces the old one.
 * A Boolean is "1"/"0"; a number is decimal text; a fraction is decimal text in
 * the user's locale (read with either decimal separator).
 *
 * Every entry lies on one line, so a value's line breaks are written as "$%"
 * and read back as CR LF. A key that would read back as something else (one
 * holding "=" or a line break, or starting with "[" or ";") and a section name
 * holding a line break are refused: the write changes nothing, answers false
 * and leaves the reason in errorString().
 *
 * Look-ups go through an index of the sections and of each section's keys, so
 * reading a file takes time in proportion to its size. A file larger than
 * kMaxFileBytes is not read, and is never written over (see Reload()).
 */
class TMemIniFile
{
public:
    /** Reads the file when it exists; a missing file gives an empty object. */
    explicit TMemIniFile(const QString &fileName);
    TMemIniFile();

    QString FileName() const { return fFileName; }
    void setFileName(const QString &fileName)
    {
        fFileName = fileName;
        fUnread = false;
    }

    /** The largest settings file read: ample for any settings, small enough to read at once. */
    static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    /** False (nothing written, the reason in errorString()) for a key or section refused above. */
    bool WriteString(const QString &section, const QString &key, const QString &value);
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    bool WriteInteger(const QString &section, const QString &key, int value);
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    bool WriteBool(const QString &section, const QString &key, bool value);
    double ReadFloat(const QString &section, const QString &key, double defaultValue) const;
    bool WriteFloat(const QString &section, const QString &key, double value);
    /** Why a key cannot be stored (see above); empty when it can. */
    static QString keyProblem(const QString &key);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    /** The section names, in file order. */
    QStringList ReadSections() const;
    /** The keys of a section, in file order. */
    QStringList ReadSection(const QString &section) const;
    /** "key=value" lines of a section, in file order, as the file holds them ("$%" for line breaks). */
    QStringList ReadSectionValues(const QString &section) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    void Clear();

    /**
     * Reads the file again, dropping every change held in memory. False when it
     * could not be read or is larger than kMaxFileBytes, with the reason in
     * errorString(); the object is then empty, and UpdateFile() refuses to
     * replace that file, so what it holds is not lost to the defaults.
     */
    bool Reload();
    /** Replaces the content with a text in the ini form. */
    void SetText(const QString &text);
    /** The content in the ini form (CRLF line ends). */
    QString Text() const;

    /** Writes the whole file (UTF-16 LE, byte-order mark, CRLF); false when it could not. */
    [[nodiscard]] bool UpdateFile();
    /** The reason of the last failed read or write. */
    QString errorString() const { return fError; }

    /** Decodes a text file: UTF-16 with byte-order mark, else UTF-8 when valid, else Windows-1252. */
    static QString decodeText(const QByteArray &bytes);
    /** Encodes a text as UTF-16 LE with byte-order mark. */
    static QByteArray encodeUtf16(const QString &text);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
        QHash<QString, qsizetype> index; // folded key -> place in entries
    };
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    Section &ensureSection(const QString &name);
    static const Entry *findEntry(const Section &section, const QString &key);
    static void reindex(Section &section);
    void reindexSections();

    QString fFileName;
    QList<Section> fSections;
    QHash<QString, qsizetype> fSectionIndex; // folded name -> place in fSections
    QString fError;
    bool fUnread = false; // the file exists but was not read: it must not be replaced
};
