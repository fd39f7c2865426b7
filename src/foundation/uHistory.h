#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TMemIniFile;

/**
 * Splits a text at a delimiter (default ","). From the start, the text up to
 * the next delimiter is a field; the last field runs to the end. Empty fields
 * between two delimiters are kept; a delimiter at the very end makes no empty
 * last field, and an empty text has no field.
 */
class TDelimitedString
{
public:
    TDelimitedString() = default;
    static std::unique_ptr<TDelimitedString> CreateAssign(const QString &text);

    QString Text() const { return fStr; }
    void setText(const QString &text);
    QChar Delimiter() const { return fDelimiter; }
    void setDelimiter(QChar delimiter);

    int FieldCount() const { return static_cast<int>(fList.size()); }
    /** The field at `index`, or an empty text when there is none. */
    QString GetField(int index) const;

private:
    void split();

    QString fStr;
    QStringList fList;
    QChar fDelimiter = QLatin1Char(',');
};

/**
 * Named most-recently-used lists of texts (the numbers of the families opened
 * lately), newest first, at most `kMaxEntries` each. Names are compared
 * without regard to case. The lists live in section "History" of the second
 * per-user settings file.
 */
class THistory
{
public:
    static constexpr int kMaxEntries = 12;

    THistory();
    ~THistory();
    THistory(const THistory &) = delete;
    THistory &operator=(const THistory &) = delete;

    /** The list of that name; an empty one is made when there is none. */
    const QStringList &GetHistoryList(const QString &name);
    /** Puts `text` at the front of the named list, once, dropping the oldest beyond the limit. */
    void AddHistoryString(const QString &name, const QString &text);

    /** Drops every list and reads them from section "History" of `settings`. */
    void load(const TMemIniFile &settings);
    /** Rewrites section "History" of `settings` with the lists that hold entries, then drops every
     * list. */
    void save(TMemIniFile &settings);

    /** The names of the lists held, in the order they were made. */
    QStringList listNames() const;

private:
    struct TNamedList
    {
        QString name;
        QStringList entries;
    };
    TNamedList &list(const QString &name);

    std::vector<std::unique_ptr<TNamedList>> HLists;
    QString fIniFilename;
};

/** The one history of the library. */
THistory &History();

/** Reads the history lists from the second per-user settings file (the window's creation). */
void HistoryStartup(const TMemIniFile &settings);
/** Writes them back into that file held in memory and frees them (the window's destruction). */
void HistoryShutdown(TMemIniFile &settings);
