#pragma once

#include "foundation/uEnumerations.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class QSqlRecord;

/**
 * What the sources of families from outside share before and during a load: the refusal of a
 * user who may only read, the codes that name no family, and the messages a load gathers row
 * by row.
 */
namespace sources {

/**
 * The individual's own fields a source writes again when a load refreshes an individual that is
 * stored already: everything a record of an outside source can give, the other system's id
 * included.
 */
inline constexpr setSymInfo kRefreshedFields{
    siIndState, siProbandStatus, siAdoptionStatus, siFirstName, siSurname, siSex,
    siNumInd,   siEthnicity,     siMaidenName,     siKnownAs,   siPreviousName,
    siDOB,      siDOD,           siAge,            siAddress1,  siAddress2,
    siCity,     siCounty,        siCountry,        siZip,       siNHSNum,
    siComment,  siID,            siOtherDBID};

/** A column of a row, its name matched regardless of case; null when the row has none. */
QVariant column(const QSqlRecord &row, const char *name);
/** The column's text; empty for a null value or a column the row has not. */
QString text(const QSqlRecord &row, const char *name);
/** A yes/no column: yes when it holds a number other than 0. */
bool flag(const QSqlRecord &row, const char *name);

/** The text a user who may only read is refused with. */
inline const QString kReadOnlyUser = QStringLiteral("This user may only read pedigrees.");

/**
 * Every source of this folder stores what it loads, so a user who may only read is refused
 * before any dialog: the message under `title`, and true. False for a user who may write.
 */
bool refuseReadOnlyUser(const QString &title);

/**
 * Codes a source accepts that name no family to load (the launcher's menu entries): the
 * message "Loading pedigree" / "Input type n names no family to load." Answers -1, the load's
 * result.
 */
int refuseCodeWithoutFamily(int inputType);

/**
 * The messages a load finds row by row: the first is shown as it comes; the rest are
 * gathered and shown once when the load ends (the first 20 of them and how many there were),
 * so that a large family with many bad rows does not stop for each.
 */
class TRowMessages
{
public:
    explicit TRowMessages(QString title);
    /** Shows the gathered messages (see showGathered) when they were not shown yet. */
    ~TRowMessages();
    TRowMessages(const TRowMessages &) = delete;
    TRowMessages &operator=(const TRowMessages &) = delete;

    /** `detail`, when given, is shown beneath the first message and after the gathered ones. */
    void add(const QString &message, const QString &detail = QString());
    /** How many messages were added, the first one included. */
    int count() const { return fCount; }
    /** The gathered messages after the first, once; nothing when there are none. */
    void showGathered();

    static constexpr int kShownAtEnd = 20;

private:
    QString fTitle;
    QStringList fGathered;
    int fCount = 0;
};

} // namespace sources
