#pragma once

#include <QByteArray>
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
 */
class TMemIniFile
{
public:
    /** Reads the file when it exists; a missing file gives an empty object. */
    explicit TMemIniFile(const QString &fileName);
    TMemIniFile();

    QString FileName() const { return fFileName; }
    void setFileName(const QString &fileName) { fFileName = fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    void WriteInteger(const QString &section, const QString &key, int value);
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    void WriteBool(const QString &section, const QString &key, bool value);
    double ReadFloat(const QString &section, const QString &key, double defaultValue) const;
    void WriteFloat(const QString &section, const QString &key, double value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    /** The section names, in file order. */
    QStringList ReadSections() const;
    /** The keys of a section, in file order. */
    QStringList ReadSection(const QString &section) const;
    /** "key=value" lines of a section, in file order. */
    QStringList ReadSectionValues(const QString &section) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    void Clear();

    /** Reads the file again, dropping every change held in memory. */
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
    };
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    Section &ensureSection(const QString &name);

    QString fFileName;
    QList<Section> fSections;
    QString fError;
};
