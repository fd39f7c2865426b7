/*
 * Holds an ini text as ordered sections of ordered entries, with hashes from case-folded names to
 * places in those lists. Reload() decodes the file's bytes and passes the text to SetText(); the
 * typed readers and writers go through ReadString() and WriteString() and touch memory alone,
 * until UpdateFile() writes everything out. Entries hold values in their stored form, with line
 * breaks as a mark, and are converted on the way in and out. Since the hashes hold positions,
 * whatever removes an item must rebuild them.
 */
#include "uIniFile.h"

#include "uAnsi.h"
#include "uFolders.h"
#include "uSharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The form names are indexed by: equal for exactly the names sameName() takes as one.
QString folded(const QString &name)
{
    return name.toCaseFolded();
}

const QLatin1String kLineBreakMark("$%");

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A value stays on its line: every line break (CR LF, LF or CR) is written as "$%", the form
// the message text of the e-mail settings has always been stored in.
QString storedValue(const QString &value)
{
    if (!holdsLineBreak(value))
        return value;
    QString stored = value;
    // CR LF goes first so that it becomes one mark; replaced singly, its two characters would give
    // two.
    stored.replace(QLatin1String("\r\n"), kLineBreakMark);
    stored.replace(QLatin1Char('\n'), kLineBreakMark);
    stored.replace(QLatin1Char('\r'), kLineBreakMark);
    return stored;
}

// All three kinds of line break come back as CR LF: a value of "a", LF, "b" is stored as "a$%b"
// and read as "a", CR LF, "b".
QString readValue(const QString &stored)
{
    if (!stored.contains(kLineBreakMark))
        return stored;
    QString value = stored;
    return value.replace(kLineBreakMark, QLatin1String("\r\n"));
}

// The user's locale for fractions, without group separators: "1.234,5" must
// never be written, and a "." must not be taken for a thousands mark on reading.
QLocale fractionLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

TMemIniFile::TMemIniFile() = default;

TMemIniFile::TMemIniFile(const QString &fileName)
    : fFileName(fileName)
{
    (void)Reload();
}

// The pointer leads into fSections and holds only until a section is added or removed.
const TMemIniFile::Section *TMemIniFile::findSection(const QString &name) const
{
    const auto found = fSectionIndex.constFind(folded(name));
    return found != fSectionIndex.constEnd() ? &fSections.at(*found) : nullptr;
}

TMemIniFile::Section *TMemIniFile::findSection(const QString &name)
{
    const auto found = fSectionIndex.constFind(folded(name));
    return found != fSectionIndex.constEnd() ? &fSections[*found] : nullptr;
}

TMemIniFile::Section &TMemIniFile::ensureSection(const QString &name)
{
    if (Section *section = findSection(name))
        return *section;
    // The size before the append is the place the new section is about to get, so the index has to
    // be filled first. The section keeps the spelling it was first given.
    fSectionIndex.insert(folded(name), fSections.size());
    fSections.append(Section{name, {}, {}});
    return fSections.last();
}

const TMemIniFile::Entry *TMemIniFile::findEntry(const Section &section, const QString &key)
{
    const auto found = section.index.constFind(folded(key));
    return found != section.index.constEnd() ? &section.entries.at(*found) : nullptr;
}

// Taking out an entry moves all behind it down by one, which makes their places in the hash wrong.
// The hash is built anew, at a cost in proportion to the section.
void TMemIniFile::reindex(Section &section)
{
    section.index.clear();
    for (qsizetype i = 0; i < section.entries.size(); ++i)
        section.index.insert(folded(section.entries.at(i).key), i);
}

void TMemIniFile::reindexSections()
{
    fSectionIndex.clear();
    for (qsizetype i = 0; i < fSections.size(); ++i)
        fSectionIndex.insert(folded(fSections.at(i).name), i);
}

// The first character is taken after trimming because SetText() trims a line before it looks for
// "[" or ";". A key of two blanks and ";a" would therefore read back as a comment.
QString TMemIniFile::keyProblem(const QString &key)
{
    // Each of these reads back as another key, another section, a comment or a cut value.
    const QString first = key.trimmed().left(1);
    if (key.contains(QLatin1Char('=')))
        return QStringLiteral("The settings key \"%1\" holds \"=\", which ends a key.").arg(key);
    if (holdsLineBreak(key))
        return QStringLiteral("The settings key \"%1\" holds a line break.").arg(key);
    if (first == QLatin1String("["))
        return QStringLiteral("The settings key \"%1\" starts with \"[\", which starts a section.")
            .arg(key);
    if (first == QLatin1String(";"))
        return QStringLiteral("The settings key \"%1\" starts with \";\", which starts a comment.")
            .arg(key);
    return QString();
}

QString TMemIniFile::ReadString(const QString &section,
                                const QString &key,
                                const QString &defaultValue) const
{
    // The default is for a missing section or key alone; a key stored with an empty value gives
    // that empty value.
    if (const Section *found = findSection(section)) {
        if (const Entry *entry = findEntry(*found, key))
            return readValue(entry->value);
    }
    return defaultValue;
}

bool TMemIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // Both names are checked before ensureSection() is called, so a refused write does not leave a
    // new, empty section behind.
    QString problem = keyProblem(key);
    if (problem.isEmpty() && holdsLineBreak(section))
        problem = QStringLiteral("The settings section \"%1\" holds a line break.").arg(section);
    if (!problem.isEmpty()) {
        // This text stays until Reload() or UpdateFile() clears it. A later write that succeeds
        // does not remove it, so callers have to go by the returned value.
        fError = problem + QStringLiteral(" It was not stored in \"%1\".").arg(fFileName);
        return false;
    }
    Section &target = ensureSection(section);
    if (const auto found = target.index.constFind(folded(key)); found != target.index.constEnd()) {
        // An entry that exists keeps its place and the spelling of its key; only the value
        // changes.
        target.entries[*found].value = storedValue(value);
        return true;
    }
    target.index.insert(folded(key), target.entries.size());
    target.entries.append(Entry{key, storedValue(value)});
    return true;
}

int TMemIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    // Values keep their blanks, so the number is trimmed here. A missing key and an empty value
    // both end in the default.
    const QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    int value = 0;
    // Hexadecimal as "$FF" or "0xFF" is read too: older files hold colours that way.
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    // "$FF" gives 255. Text that is no number, or one too large for an int such as 3000000000,
    // gives the default.
    return ok ? value : defaultValue;
}

bool TMemIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TMemIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    const QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    // Any number other than 0 is true, so "-1" and "2" count as well as "1". The words are tried
    // only when the text is no number, and anything else gives the default.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        return value != 0;
    if (sameName(text, QStringLiteral("true")))
        return true;
    if (sameName(text, QStringLiteral("false")))
        return false;
    return defaultValue;
}

bool TMemIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TMemIniFile::ReadFloat(const QString &section, const QString &key, double defaultValue) const
{
    const QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    // Where the locale has a decimal comma, "1,5" passes this first try. "1.500" fails it, because
    // the dot is a group separator and those are refused; the C locale below then reads 1.5 and
    // not 1500.
    double value = fractionLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok ? value : defaultValue;
}

bool TMemIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    // The shortest form is the one with the fewest digits that still reads back as the same
    // double: 0.1 is written with one decimal, not with seventeen digits.
    return WriteString(
        section, key, fractionLocale().toString(value, 'g', QLocale::FloatingPointShortest));
}

bool TMemIniFile::SectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    return found != nullptr && findEntry(*found, key) != nullptr;
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList names;
    names.reserve(fSections.size());
    for (const Section &section : fSections)
        names.append(section.name);
    return names;
}

QStringList TMemIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries)
            keys.append(entry.key);
    }
    return keys;
}

QStringList TMemIniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries)
            lines.append(entry.key + QLatin1Char('=') + entry.value);
    }
    return lines;
}

void TMemIniFile::EraseSection(const QString &section)
{
    const auto found = fSectionIndex.constFind(folded(section));
    if (found == fSectionIndex.constEnd())
        return;
    // The places of all later sections change here, so the section index has to be rebuilt before
    // the next look-up.
    fSections.removeAt(*found);
    reindexSections();
}

void TMemIniFile::DeleteKey(const QString &section, const QString &key)
{
    Section *found = findSection(section);
    if (found == nullptr)
        return;
    const auto place = found->index.constFind(folded(key));
    if (place == found->index.constEnd())
        return;
    // `place` points into the hash that reindex() clears, so the entry has to be removed before
    // the rebuilding.
    found->entries.removeAt(*place);
    reindex(*found);
}

void TMemIniFile::Clear()
{
    fSections.clear();
    fSectionIndex.clear();
}

bool TMemIniFile::Reload()
{
    // The old content goes before anything can fail, so after a failed read no settings of an
    // earlier read remain in memory.
    Clear();
    fError.clear();
    fUnread = false;
    // A file that does not exist is no failure: the object is empty, and UpdateFile() may create
    // the file.
    if (fFileName.isEmpty() || !QFileInfo::exists(fFileName))
        return true;
    QFile file(fFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fError = QStringLiteral("Cannot read \"%1\": %2").arg(fFileName, file.errorString());
        fUnread = true;
        return false;
    }
    // Settings are a few kilobytes; a file of many megabytes is damaged or not a settings file,
    // and reading it whole would hold up the start.
    if (file.size() > kMaxFileBytes) {
        fError = QStringLiteral("\"%1\" is %2 MB, larger than the %3 MB a settings file may be. "
                                "It was not read, so the default settings apply, and it is left "
                                "as it is; move it away to have the settings written again.")
                     .arg(fFileName)
                     .arg(file.size() / (1024 * 1024))
                     .arg(kMaxFileBytes / (1024 * 1024));
        fUnread = true;
        return false;
    }
    SetText(decodeText(file.readAll()));
    return true;
}

void TMemIniFile::SetText(const QString &text)
{
    Clear();
    // Stays null until the first section heading, and is set again at each one. It may point into
    // fSections because that list grows only where the pointer is renewed.
    Section *current = nullptr;
    QString normalised = text;
    // All line ends are brought down to LF, so that one split serves files from any system.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A section named twice is one section: its keys join the first.
            current = &ensureSection(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        // Keys before any section have nowhere to go; they are dropped.
        if (current == nullptr)
            continue;
        // The value is kept as written, blanks included, so that what was
        // written reads back the same (a separator may be a blank).
        const qsizetype equals = rawLine.indexOf(QLatin1Char('='));
        // Only the first "=" divides a line: "a=b=c" gives the key "a" and the value "b=c". A line
        // without "=" becomes a key with an empty value and is written back with a "=" after it.
        const QString key = equals < 0 ? line : rawLine.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : rawLine.mid(equals + 1);
        // A key given twice: the first one counts, as every reader of these files did.
        const QString indexed = folded(key);
        if (!current->index.contains(indexed)) {
            current->index.insert(indexed, current->entries.size());
            current->entries.append(Entry{key, value});
        }
    }
}

// Built from the lists alone, so comment lines of a file that was read are not written back.
// Values go out in their stored form, which keeps each entry on one line. The empty line after a
// section is skipped on reading.
QString TMemIniFile::Text() const
{
    const QLatin1String crlf("\r\n");
    QString text;
    for (const Section &section : fSections) {
        text += QLatin1Char('[') + section.name + QLatin1Char(']') + crlf;
        for (const Entry &entry : section.entries)
            text += entry.key + QLatin1Char('=') + entry.value + crlf;
        text += crlf;
    }
    return text;
}

bool TMemIniFile::UpdateFile()
{
    fError.clear();
    if (fFileName.isEmpty()) {
        fError = QStringLiteral("The settings file has no name.");
        return false;
    }
    if (fUnread && QFileInfo::exists(fFileName)) {
        fError = QStringLiteral("\"%1\" was not read, so it is not written over.").arg(fFileName);
        return false;
    }
    // QSaveFile writes a temporary file beside the target and renames it on
    // commit, so a failure at any point leaves the old file as it was.
    QSaveFile file(fFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        fError = QStringLiteral("Cannot write \"%1\": %2").arg(fFileName, file.errorString());
        return false;
    }
    // Private in the per-user folder, the installation's group in the common data folder.
    if (!folders::shareNewFile(file, fFileName)) {
        fError = QStringLiteral("Cannot set the rights of \"%1\": %2")
                     .arg(fFileName, file.errorString());
        // Without a commit the temporary file is discarded and the old settings file stays in
        // place.
        file.cancelWriting();
        return false;
    }
    const QByteArray bytes = encodeUtf16(Text());
    // A short write counts as a failure, and `||` then skips commit(), so an incomplete text does
    // not replace the old file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        fError = QStringLiteral("Cannot write \"%1\": %2").arg(fFileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

// The byte-order marks decide first. Without one the bytes are tried as UTF-8, and only a decoding
// error sends them to Windows-1252. Plain ASCII is the same in both; a single byte E4 followed by
// an ASCII letter is not valid UTF-8 and so becomes "ä".
QString TMemIniFile::decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = utf8Mark ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The result must be a QString and not `auto`: decode() returns an object that does its work
    // only when it is converted, and hasError() below needs the decoding done.
    const QString text = utf8.decode(body);
    // With the UTF-8 mark the text is taken as UTF-8 even when some bytes are invalid; those
    // become replacement characters.
    if (utf8Mark || !utf8.hasError())
        return text;
    return fromWindows1252(body);
}

QByteArray TMemIniFile::encodeUtf16(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    // The low byte goes first whatever the byte order of the machine: "A" (U+0041) becomes 41 00.
    // A character beyond U+FFFF is already two units in a QString, and the pair is written as it
    // stands.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(static_cast<char>(unit & 0xFF));
        bytes.append(static_cast<char>(unit >> 8));
    }
    return bytes;
}
