// Pedigree numbers, new pedigree and individual rows, reference checks and erasing.

#include "database/uFamilyAccess.h"
#include "database/uInsertCommand.h"
#include "database/uListedNames.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHistory.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>

#include <optional>

namespace {

// Settles family numbers, writes new family and individual rows, checks ethnicities and tests
// against their lists, and erases families. Both createNewPedigree and the storing path of
// createPedigreeInDB first get a free number from lookUpNumber, then take a row id, then write the
// Pedigrees row. Statements sent through runOrThrow report their error and throw TDatabaseError;
// createPedigreeInDB turns that exception into a result code, while the other writers let it pass
// to their caller. A stored family starts out locked by this workstation, so LockedPedigreeID,
// fHeldLockID, fLockStamp and fLostLockID must stay in step with its row. createNewIndividual
// reads two of those fields to decide how to check the lock before it writes.
const QString kNumberHistory = QStringLiteral("PedigreeNumber");
// Returned by getNextCaseNumberFromDB in place of a number when its proposal is already taken, so
// a caller must be ready for text that is no number.
const QString kPleaseEnterANumber = QStringLiteral("Please enter a number");

// Runs the statement with the values bound in order; throws TDatabaseError after the report.
void runOrThrow(QSqlQuery &query,
                TDataConnection &connection,
                const QString &sql,
                const QVariantList &values = {})
{
    if (connection.execBound(query, sql, values))
        return;
    // The error is copied before the report is shown, so the text in the exception is that of the
    // failed statement whatever the report does with the connection.
    const QSqlError error = query.lastError();
    showDBErrors(connection.connection());
    throw TDatabaseError(error.text().toStdString());
}

// Counts a text up by one: "9" to "0", "Z" to "A", "z" to "a" with a carry to the left, any
// other character to the next one. A carry out of the first character adds a digit in front
// ("99" gives "100").
QString incrementedNumber(const QString &text)
{
    // With no number to count from, counting starts at "1".
    if (text.isEmpty())
        return QStringLiteral("1");
    QString result = text;
    // Works from the last character to the left and stops at the first one that does not wrap.
    // "A9" turns 9 into 0, carries, turns A into B and returns "B0"; "Az" gives "Ba".
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        const QChar c = result[i];
        QChar next;
        if (c == QLatin1Char('9'))
            next = QLatin1Char('0');
        else if (c == QLatin1Char('Z'))
            next = QLatin1Char('A');
        else if (c == QLatin1Char('z'))
            next = QLatin1Char('a');
        else
            next = QChar(char16_t(c.unicode() + 1));
        result[i] = next;
        // The new character alone tells whether to carry: 0, A or a is what a wrapped 9, Z or z
        // leaves behind, and it sends the loop one place further left.
        if (next != QLatin1Char('0') && next != QLatin1Char('A') && next != QLatin1Char('a'))
            return result;
    }
    // Reached only when the carry ran out of the first character. The digit put in front follows
    // the kind of that character: "99" has become "00" and gives "100", "Z9" has become "A0" and
    // gives "AA0", "zz" has become "aa" and gives "aaa".
    const QChar first = result[0];
    const QChar lead = first == QLatin1Char('A')   ? QLatin1Char('A')
                       : first == QLatin1Char('a') ? QLatin1Char('a')
                                                   : QLatin1Char('1');
    return lead + result;
}

// The builder's statement with every bound value written in as a literal of the connection's
// dialect; nothing when the builder refuses it.
std::optional<QString>
statementWithLiterals(const QString &tableName, TDBCommand &command, const TSqlDialect &dialect)
{
    const std::optional<TInsertStatement> insert = command.statement(tableName);
    if (!insert)
        return std::nullopt;
    // The digits are matched greedily up to a word boundary, so ":param1" is never found inside
    // ":param10". The expression is static and therefore built once.
    static const QRegularExpression marker(QStringLiteral(":param(\\d+)\\b"));
    QString text;
    qsizetype from = 0;
    // The markers are searched in the builder's own text and the result is put together
    // separately, so a value that happens to contain ":param0" is copied as it is and not replaced
    // in turn.
    auto it = marker.globalMatch(insert->sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        text += insert->sql.mid(from, match.capturedStart() - from);
        const int index = match.captured(1).toInt();
        // The number in the marker is the index into the values, so ":param2" takes values[2]. An
        // index beyond the list yields the literal of a null string instead of reading past the
        // end.
        text += dialect.textLiteral(index < insert->values.size() ? insert->values[index].toString()
                                                                  : QString());
        from = match.capturedEnd();
    }
    // The text after the last marker; with no marker at all, from is still 0 and the whole
    // statement is returned unchanged.
    return text + insert->sql.mid(from);
}

// The comment with the generation deviation block after it, when there are pairs.
QString commentWithDeviations(const TPedigree &pedigree)
{
    // The cast is needed because GenerationDeviationPairs() cannot be called on a const pedigree;
    // the pairs are only read here.
    auto &pairs = const_cast<TPedigree &>(pedigree).GenerationDeviationPairs();
    if (pairs.empty())
        return pedigree.Comment();
    // Each pair is written as symbol id and deviation, both followed by a semicolon. The pairs (3,
    // 2) and (7, -1) give "¬[3;2;7;-1;]¬" directly behind the comment. A reader of the Comments
    // column has to cut this block off again to get the user's text.
    QString block = QStringLiteral("\u00ac[");
    for (const auto &pair : pairs)
        block += QString::number(pair->SymID()) + QLatin1Char(';')
                 + QString::number(pair->Deviation()) + QLatin1Char(';');
    block += QStringLiteral("]\u00ac");
    return pedigree.Comment() + block;
}

// The groups a new pedigree of the user gets when nobody can be asked: the rule of the groups
// question with every question unanswered. An editor's question and the choice among several
// groups count as declined, so a pedigree is never given groups its creator did not choose;
// a group editor's one group needs no question.
int defaultGroupsForPedigree()
{
    const ICurrentUser &user = currentUser();
    const bitset groups = user.GroupMembership();
    // The one case that passes is a group editor without the editor permission who belongs to
    // exactly one group. Holding both permissions counts as an editor, and the result is 0, no
    // groups.
    if (groups.isEmpty() || user.permissions().contains(ICurrentUser::kEditor)
        || !user.permissions().contains(ICurrentUser::kGroupEditor) || groups.count() != 1)
        return 0;
    return int(user.groupMembershipMask());
}

// The installed forms decide when there are any; without them the rule above answers, so this can
// be called where no window exists.
int groupsForNewPedigree()
{
    return pedigreeDBForms() ? pedigreeDBForms()->getGroupsForPedigree()
                             : defaultGroupsForPedigree();
}

// Blanks around the value and its letter case do not matter: " Unknown " and "not known" count as
// unknown, as does a value of blanks only.
bool isUnknownEthnicity(const QString &value)
{
    const QString upper = value.trimmed().toUpper();
    return upper.isEmpty() || upper == QLatin1String("NOT KNOWN")
           || upper == QLatin1String("UNKNOWN");
}

} // namespace

IPedigreeDBForms::~IPedigreeDBForms() = default;

// Gives null when no forms are installed. Each use here tests for that and falls back to an answer
// that needs no window.
IPedigreeDBForms *pedigreeDBForms()
{
    return TScopedInstance<IPedigreeDBForms>::installed();
}

// ---- Number look-up ----

TPedigreeDBSource::TNumberLookUp TPedigreeDBSource::lookUpNumber(QString &number, bool allowChange)
{
    // Looks up the row with this number and tells its id and whether its lock is live. Without
    // allowChange the first look-up is the answer. With it, the user is asked for another number
    // until one is free or he cancels, so the result is then either id -1 or cancelled with the id
    // of the row last found. The number is an in-out argument and keeps the last one tried.
    TNumberLookUp result;
    if (!fPedigreeConnection)
        throw TDatabaseError("No pedigree connection");
    for (;;) {
        QSqlQuery query(fPedigreeConnection->database());
        runOrThrow(query,
                   *fPedigreeConnection,
                   QStringLiteral("SELECT * FROM Pedigrees WHERE Pedigrees.UserPedigreeID = "
                                  ":param0;"),
                   {number});
        // No row means the number is free. Id and lock are set again here because an earlier round
        // may have filled them from a number that was taken.
        if (!query.next()) {
            result.id = -1;
            result.locked = false;
            return result;
        }
        const QSqlRecord row = query.record();
        result.id = intFromField(row.value(QStringLiteral("PedigreeID")), -1);
        // The lock's age is measured against the database's clock, so workstations whose own
        // clocks differ judge the same lock alike. The local clock stands in only when the
        // database gives no valid time.
        const QDateTime now = TSqlDialect::databaseNow(fPedigreeConnection->database());
        result.locked = isLockLive(intFromField(row.value(QStringLiteral("IsInUse")), 0),
                                   row.value(QStringLiteral("LockDateTime")),
                                   now.isValid() ? now : clockNow());
        if (!allowChange)
            return result;
        TInputRequest request;
        request.title = QStringLiteral("Creating family record");
        request.instruction = QStringLiteral("Please enter a new ID for this family");
        // The question starts from the number just found to be taken, so the user can alter it
        // instead of typing it anew.
        request.initialText = number;
        request.footer = versionFooter();
        const std::optional<QString> typed = presenter().input(request);
        if (!typed) {
            result.cancelled = true;
            return result;
        }
        // An empty answer is no number: the question comes again.
        if (!typed->trimmed().isEmpty())
            number = *typed;
    }
}

// For callers whose number must not change: the look-up works on a copy and no question is asked.
bool TPedigreeDBSource::locatePedigree(const QString &ID, bool &isLocked)
{
    QString number = ID;
    return locatePedigree(number, isLocked, false);
}

// True only for an existing family found without permission to change the number. An empty ID
// gives false without a query.
bool TPedigreeDBSource::locatePedigree(QString &ID, bool &isLocked, bool AllowChangeOfNumber)
{
    isLocked = false;
    if (ID.isEmpty())
        return false;
    const TNumberLookUp found = lookUpNumber(ID, AllowChangeOfNumber);
    // With changes allowed the look-up ends on a free number or on a cancel, so there is no family
    // to report. What the caller gets back is the number, which may have changed.
    if (AllowChangeOfNumber)
        return false;
    isLocked = found.locked;
    return found.id != -1;
}

// ---- Next number ----

QString TPedigreeDBSource::getNextCaseNumberFromDB()
{
    // Proposes the number after the highest one in use: a highest of "41" gives "42". Nothing is
    // reserved, so the number has to be looked up again when the row is written.
    if (!fPedigreeConnection)
        return QStringLiteral("1");
    const TSqlDialect &dialect =
        fModule ? fModule->pedigreeDialect() : TSqlDialect::ofKind(dbtMSAccess);
    // Only numbers made of digits count.
    const QString sql = dialect.highestCaseNumberStatement();
    QString highest;
    // The statement goes through the module's hook only when the dialect calls for a server
    // statement and a hook is installed; otherwise it runs as an ordinary query.
    if (dialect.highestNumbersAreServerStatements() && fModule && fModule->statementHook()) {
        const std::optional<QVariant> value = fModule->statementHook()(sql);
        if (value && !value->isNull())
            highest = value->toString();
    } else {
        QSqlQuery query(fPedigreeConnection->database());
        // A failed query, an empty table and a null maximum are treated alike: highest stays
        // empty, becomes "0" below, and the proposal is "1". The check that follows still keeps a
        // number in use from being handed out.
        if (query.exec(sql) && query.next() && !query.value(0).isNull())
            highest = query.value(0).toString();
    }
    if (highest.isEmpty())
        highest = QStringLiteral("0");
    const QString next = incrementedNumber(highest);

    // The highest number covers only numbers made of digits, so the proposal itself is checked
    // against every family before it is returned.
    QSqlQuery exists(fPedigreeConnection->database());
    runOrThrow(exists,
               *fPedigreeConnection,
               QStringLiteral("SELECT * FROM Pedigrees WHERE UserPedigreeID = :param0;"),
               {next});
    return exists.next() ? kPleaseEnterANumber : next;
}

// ---- New rows for an outside host ----

int TPedigreeDBSource::createNewPedigree(TPedigree &pedigree, QString &ID)
{
    // Writes a bare row holding only id, number, groups and an unlocked state, and returns its id.
    // -1 means that nothing was written: a read-only pedigree, no connection or module, or a
    // cancelled question. A failing statement throws instead.
    if (pedigree.IsReadOnlyPedigree() || !fPedigreeConnection || !fModule)
        return -1;
    // The number is settled before a record id is taken, so a cancel uses up no id. ID carries the
    // number finally chosen back to the caller.
    const TNumberLookUp found = lookUpNumber(ID, true);
    if (found.cancelled)
        return -1;
    const int groups = groupsForNewPedigree();
    const int id = fModule->nextRecordID(QStringLiteral("PedigreeID"), QStringLiteral("Pedigrees"));
    // Databases without the CheckedOut column are supported, so the column and its value are added
    // under the same condition; one without the other would leave the two lists of different
    // length.
    const bool checkedOut = dbHasColumn("Pedigrees", "CheckedOut");
    // Only the number is bound, as it is text from the user. The id and the groups are integers
    // made by the program and are written straight into the statement.
    const QString sql = QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, "
                                       "LockedBy, GroupMembership")
                        + (checkedOut ? QStringLiteral(", CheckedOut") : QString())
                        + QStringLiteral(") VALUES(") + QString::number(id)
                        + QStringLiteral(", :param0, 'nil', ") + QString::number(groups)
                        + (checkedOut ? QStringLiteral(", 0") : QString()) + QStringLiteral(");");
    QSqlQuery query(fPedigreeConnection->database());
    runOrThrow(query, *fPedigreeConnection, sql, {ID});
    return id;
}

int TPedigreeDBSource::createNewIndividual(TPedigree &pedigree, int pedigreeID, int &idNum)
{
    // Adds an empty individual to the family, returns its row id and gives its number in idNum.
    // The result is -1 when the pedigree is read-only, the connection or module is missing, or the
    // family is refused or held elsewhere; database failures throw.
    if (pedigree.IsReadOnlyPedigree() || !fPedigreeConnection || !fModule)
        return -1;
    // The family's lock is read, the number taken and the row written in one transaction. A
    // window numbers its newcomers after its own last number: while a session elsewhere holds
    // the family, a row added here would give two individuals one number, so none is added.
    // The lock this source holds is no other session's; one another workstation has taken from
    // it is told as a lost lock.
    if (refuseAndTellAnotherFamily(pedigreeID, QStringLiteral("Creating individual")))
        return -1;
    TWriteTransaction transaction(*this);
    // A family this source holds, or has held and lost, is checked against its own lock; any other
    // family is checked for a lock held by another session. Sending the held one down the second
    // path would confuse our own lock with a foreign one.
    if (fHeldLockID == pedigreeID || fLostLockID == pedigreeID)
        confirmHeldLock();
    else if (tellFamilyHeldElsewhere(pedigreeID, QStringLiteral("Creating individual")))
        return -1;
    const QString pedID = QString::number(pedigreeID);
    QSqlQuery any(fPedigreeConnection->database());
    runOrThrow(any,
               *fPedigreeConnection,
               QStringLiteral("SELECT * FROM Individuals WHERE Individuals.PedigreeID = ") + pedID
                   + QStringLiteral(";"));
    // Stays -1 for a family without individuals, so the first one gets number 0.
    int highestNumber = -1;
    if (any.next()) {
        // The first query only asks whether there are rows; it is closed before the next statement
        // runs on the same connection.
        any.finish();
        const TSqlDialect &dialect = fModule->pedigreeDialect();
        // IDNum is written as text below, and as text "9" ranks above "10". The dialect's
        // expression is therefore put inside MAX in place of the bare column.
        const QString numeric = dialect.individualNumberExpression();
        const QString sql = QStringLiteral("SELECT MAX(") + numeric
                            + QStringLiteral(") as ID FROM Individuals WHERE "
                                             "Individuals.PedigreeID = ")
                            + pedID + QStringLiteral(";");
        QVariant highest;
        if (dialect.highestNumbersAreServerStatements() && fModule->statementHook()) {
            const std::optional<QVariant> value = fModule->statementHook()(sql);
            // Unlike the proposal of a family number, a failure must not pass for "no numbers
            // yet": the newcomer would get number 0 a second time.
            if (!value)
                throw TDatabaseError("The statement failed.");
            highest = *value;
        } else {
            QSqlQuery max(fPedigreeConnection->database());
            runOrThrow(max, *fPedigreeConnection, sql);
            if (max.next())
                highest = max.value(0);
        }
        highestNumber = intFromField(highest, -1);
    }

    // InternalIndividualID is the key of the row across all families, while IDNum counts within
    // one family. A family whose highest number is 4 gets IDNum 5, whatever the key is.
    const int id = fModule->nextRecordID(QStringLiteral("InternalIndividualID"),
                                         QStringLiteral("Individuals"));
    // A row of the family: written only while its lock, when this workstation holds it, is
    // still ours.
    writeStatement(QStringLiteral("INSERT INTO Individuals (InternalIndividualID, PedigreeID, "
                                  "IndividualGender, IDNum, PregnancyNumber, Age, Proband, "
                                  "Individualstate, AdoptionStatus, TestStatus, SymbolSet, "
                                  "Ethnicity, TwinID, DeletionNum, NumIndividualsRepresented, "
                                  "MumID, DadID) VALUES (:param0, :param1, 0, :param2, -1, 0, 0, "
                                  "1, 0, 0, 0, -1, -1, -1, 1, -1, -1);"),
                   {id, pedigreeID, QString::number(highestNumber + 1)});
    if (!transaction.commit()) {
        // The commit's error sits on the database handle, so it is handed to the connection first
        // for the report to show it.
        fPedigreeConnection->connection().setLastError(fPedigreeConnection->database().lastError());
        showDBErrors(fPedigreeConnection->connection());
        throw TDatabaseError("The new individual could not be committed.");
    }
    // The pedigree's count and idNum change only after the commit, so a failure leaves both as the
    // caller had them.
    pedigree.setNumAddedIndividuals(pedigree.NumAddedIndividuals() + 1);
    idNum = highestNumber + 1;
    return id;
}

// A null membership counts as no groups. The value is read as 64 bits and cut to 32, so a mask
// whose top bit is set comes out the same whether the database returns it signed or unsigned:
// -2147483648 and 2147483648 both give 0x80000000.
bool userMaySeeGroups(const QVariant &groupMembership)
{
    const quint32 groups =
        groupMembership.isNull() ? 0u : static_cast<quint32>(groupMembership.toLongLong());
    return currentUser().canReadGroup(bitset::fromMask(groups));
}

void tellFamilyNotOpen(const QString &title, const QString &number)
{
    showMessageDialog(title,
                      QStringLiteral("No pedigree number \"") + number
                          + QStringLiteral("\"\r\nor author is invalid"),
                      QString(),
                      cbOK,
                      0,
                      tiError);
}

// The date is left out together with its "on" when there is none to show.
QString checkedOutWording(const QVariant &checkedOutBy, const QVariant &checkedOutDate)
{
    const QString when = lockTimeShown(checkedOutDate);
    return QStringLiteral("This pedigree is checked out by ") + checkedOutBy.toString()
           + (when.isEmpty() ? QString() : QStringLiteral(" on ") + when);
}

// Null means not checked out. That also covers a table without the column, because a record gives
// an invalid, and therefore null, value for a field it does not have.
bool checkedOutToLaptop(const QVariant &checkedOut)
{
    return !checkedOut.isNull() && checkedOut.toInt() == 1;
}

// True when the family exists, the user may see its groups and it is not checked out. Otherwise
// the user has been told the reason under the given title, so the caller only needs to stop.
bool familyOpenToUser(TDataConnection &connection, int pedigreeID, const QString &title)
{
    QSqlQuery query(connection.database());
    runOrThrow(query,
               connection,
               QStringLiteral("SELECT * FROM Pedigrees WHERE PedigreeID = :param0;"),
               {pedigreeID});
    const bool found = query.next();
    // The row is copied before the query is closed; the checks and messages below work on the copy
    // and keep no cursor open while a dialog waits.
    const QSqlRecord row = query.record();
    query.finish();
    // A missing family and one outside the user's groups give the same message, so the answer does
    // not tell which of the two it was.
    if (!found || !userMaySeeGroups(row.value(QStringLiteral("GroupMembership")))) {
        tellFamilyNotOpen(title, QString::number(pedigreeID));
        return false;
    }
    // Older databases keep no check-out columns.
    if (checkedOutToLaptop(row.value(QStringLiteral("CheckedOut")))) {
        showMessageDialog(title,
                          checkedOutWording(row.value(QStringLiteral("CheckedOutBy")),
                                            row.value(QStringLiteral("CheckedOutDate"))),
                          QStringLiteral("Nothing has been added to it. Please try again once it "
                                         "has been checked back in."),
                          cbOK,
                          0,
                          tiWarning);
        return false;
    }
    return true;
}

// ---- Storing an imported pedigree ----

namespace {

// The time a new row's lock is stamped with: the database's clock, to the second, as every
// lock's (the program's own clock when the database cannot tell).
QDateTime lockStampNow(const QSqlDatabase &db)
{
    QDateTime now = TSqlDialect::databaseNow(db);
    if (!now.isValid())
        now = clockNow();
    // The fraction is dropped and the time held as UTC: 12:00:00.750 becomes 12:00:00. The stamp
    // the source keeps thus has no finer part that a column storing whole seconds would lose.
    return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), QTimeZone::utc());
}

// Adds the columns of a new pedigree row to the builder. Numbers marked literal are written in,
// everything else is bound. The lock's session is written when one is given.
void addPedigreeRowColumns(TDBCommand &command,
                           TPedigree &pedigree,
                           int id,
                           int groups,
                           const QString &comment,
                           const TPedigreeDBSource &source,
                           const QDateTime &lockTime,
                           const QString &lockSession)
{
    // The third argument of addStrings is what separates the two helpers: true for a value to
    // bind, false for one written into the statement. The caller must have emptied the builder, as
    // both only add to it.
    auto param = [&command](const char *field, const QString &value) {
        command.addStrings(QString::fromLatin1(field), value, true, false);
    };
    auto literal = [&command](const char *field, int value) {
        command.addStrings(QString::fromLatin1(field), QString::number(value), false, false);
    };
    TManifestations &key = Manifestations();
    param("PedigreeID", QString::number(id));
    param("UserPedigreeID", pedigree.PedigreeNumber());
    param("PedigreeName", pedigree.name());
    param("NumberSystem", QString::number(int(pedigree.OtherDBType())));
    param("DateCreated", source.dateToDBText(pedigree.DateCreated()));
    param("DateTaken", source.dateToDBText(pedigree.DatePedigreeTaken()));
    param("DateSaved", source.dateToDBText(pedigree.DateAddedToDatabase()));
    param("Author", pedigree.CreatorUserCode());
    param("Comments", comment);
    param("GroupMembership", QString::number(groups));
    // The three anchor columns are treated as a set: the presence of the first stands for all of
    // them.
    if (dbHasColumn("Pedigrees", "ManifLockToSymbol")) {
        literal("ManifLockToSymbol", key.anchorToSymbol());
        literal("ManifLockXDev", key.anchorXDev());
        literal("ManifLockYDev", key.anchorYDev());
    }
    // For an anchored key this is 0, 0, because prepareNewPedigreeRow resets the position
    // beforehand. The author and the groups are settled there too, so it has to run before this
    // function.
    param("manifestationsBoxLeft", QString::number(key.position().X));
    param("manifestationsBoxTop", QString::number(key.position().Y));
    param("PedigreeSize", QString::number(pedigree.numSymbols()));
    param("currentSymbol", QString::number(pedigree.selectedSymbol()));
    // Each report line, the last one included, ends with a line break; no reports give an empty
    // text.
    QString reports;
    for (const QString &line : pedigree.Reports())
        reports += line + QStringLiteral("\r\n");
    param("Reports", reports);
    // The row is inserted already locked by the current user, which leaves no moment in which
    // another workstation could find the new family free.
    param("IsInUse", QStringLiteral("1"));
    param("LockedBy", currentUser().userID());
    param("LockDateTime", lockTimeText(lockTime));
    if (!lockSession.isEmpty())
        param("LockSession", lockSession);
    literal("DeletedIndex", pedigree.nextDeletionNum());
    literal("ConsanguinityChecked", pedigree.familyConsanguinity());
    param("InternalInt1", QString::number(pedigree.Int1()));
    param("InternalInt2", QString::number(pedigree.Int2()));
    param("InternalText1", pedigree.Text1());
    param("InternalText2", pedigree.Text2());
    // Two distances share one column: a VertSep of 40 and a HorzSep of 60 are stored as 40 + 60 *
    // 1024 = 61480. They can be told apart again only while VertSep stays between 0 and 1023.
    param("pedigreeTop", QString::number(pedigree.VertSep() + pedigree.HorzSep() * 1024));
    if (dbHasColumn("Pedigrees", "CheckedOut"))
        literal("CheckedOut", 0);
}

} // namespace

namespace {

// The new row's key (taken by the pedigree and the source), its groups, the disease key's
// anchored position and the author.
int prepareNewPedigreeRow(TPedigreeDBSource &source,
                          TPedigree &pedigree,
                          bool ignoreGroups,
                          int &groups)
{
    // Pedigree and source take the id before any row exists, so a caller whose insert fails must
    // set both back to -1.
    const int id = source.dataModule()->nextRecordID(QStringLiteral("PedigreeID"),
                                                     QStringLiteral("Pedigrees"));
    pedigree.setDBPedigreeID(id);
    source.IntPedigreeID = id;
    groups = 0;
    // A pedigree of a batch brings its groups along, whatever ignoreGroups says. Otherwise
    // ignoreGroups gives the row 0 and leaves the pedigree's own group alone; without it the
    // chosen groups go to both the row and the pedigree.
    if (pedigree.IsPartOfBatch()) {
        groups = pedigree.Group();
    } else if (!ignoreGroups) {
        groups = groupsForNewPedigree();
        pedigree.setGroup(groups);
    }
    TManifestations &key = Manifestations();
    if (dbHasColumn("Pedigrees", "ManifLockToSymbol") && key.anchorToSymbol() != -1)
        key.setPosition(TPoint{0, 0});
    // The current user becomes the author only when none is named, so an imported pedigree keeps
    // the author it came with.
    if (pedigree.CreatorUserCode().isEmpty())
        pedigree.setCreatorUserCode(currentUser().userID());
    return id;
}

} // namespace

// Works in two ways. With outList nothing is inserted here: the id and the statements are added to
// the list. Without it the family is stored and locked. cpNoNum means a read-only pedigree or no
// number, cpExistsAlready a number in use or a cancelled question, cpFailed a refusal or a
// database failure.
createPedResults TPedigreeDBSource::createPedigreeInDB(TPedigree &pedigree,
                                                       bool ignoreGroups,
                                                       bool /*saveManifestations*/,
                                                       QStringList *outList,
                                                       bool allowChangeOfNumber)
{
    // With a list the statements are only collected (a copy to another database).
    if (outList) {
        if (!fModule || !fPedigreeConnection)
            return cpFailed;
        try {
            int rowGroups = 0;
            const int id = prepareNewPedigreeRow(*this, pedigree, ignoreGroups, rowGroups);
            TDBCommand &command = dbCommand();
            // The builder is emptied before and after use, here and below, so columns of one
            // statement cannot slip into the next.
            command.resetStrings();
            addPedigreeRowColumns(command,
                                  pedigree,
                                  id,
                                  rowGroups,
                                  commentWithDeviations(pedigree),
                                  *this,
                                  lockStampNow(fPedigreeConnection->database()),
                                  lockRowsKeepSessions() ? lockSessionText() : QString());
            const std::optional<QString> insert = statementWithLiterals(
                QStringLiteral("Pedigrees"),
                command,
                fPedigreeConnection->dialect() ? *fPedigreeConnection->dialect()
                                               : TSqlDialect::ofKind(dbtMSAccess));
            command.resetStrings();
            if (!insert) {
                // The builder refused the statement, so the connection has no error of its own.
                // Older errors are cleared and the builder's text put in their place for the
                // report to show the real reason.
                fPedigreeConnection->connection().clearErrors();
                fPedigreeConnection->connection().addError(fPedigreeConnection->name(),
                                                           command.errorString());
                showDBErrors(fPedigreeConnection->connection());
                throw TDatabaseError(command.errorString().toStdString());
            }
            // The order matters to whoever reads the list: first the id as text, then the insert
            // for Pedigrees, then what saveSymbolMeanings adds for the same id.
            outList->append(QString::number(id));
            outList->append(*insert);
            saveSymbolMeanings(id, pedigree.symbolMeaningsArray(), pedigree, outList);
        } catch (const TDatabaseError &) {
            // The id was given out before the statement was built; it is taken back so that
            // neither object points to a family that was not made.
            pedigree.setDBPedigreeID(-1);
            IntPedigreeID = -1;
            return cpFailed;
        }
        return cpOK;
    }
    if (pedigree.IsReadOnlyPedigree())
        return cpNoNum;
    if (refuseAndTellAnotherFamily(pedigree.DBPedigreeID(),
                                   QStringLiteral("Creating pedigree record")))
        return cpFailed;

    if (LockTimer())
        LockTimer()->stop();

    // The pedigree's name serves as its number when it has none; only when both are empty is the
    // user asked.
    if (pedigree.PedigreeNumber().isEmpty())
        pedigree.setPedigreeNumber(pedigree.name());
    if (pedigree.PedigreeNumber().isEmpty()) {
        // A batch shows no dialog at this point; the reason goes to the log and the pedigree is
        // given up.
        if (pedigree.IsPartOfBatch()) {
            writeBatchLogLine(QStringLiteral("        Failed - no pedigree number"));
            return cpNoNum;
        }
        showMessageDialog(QStringLiteral("Creating pedigree record"),
                          QStringLiteral("The pedigree does not have a number. "),
                          QStringLiteral("Please enter one into the pedigree information dialog"),
                          cbOK,
                          0,
                          tiError);
        // Without forms the answer counts as cancel. An OK alone is not enough either: the number
        // is read again, since the dialog may be closed with the field still empty.
        const int answer = pedigreeDBForms() ? pedigreeDBForms()->editPedigreeInformation(pedigree)
                                             : int(mrCancel);
        if (answer != mrOk || pedigree.PedigreeNumber().isEmpty())
            return cpNoNum;
    }

    History().AddHistoryString(kNumberHistory, pedigree.PedigreeNumber());

    if (!checkPedigreeConnection(false) || !fModule)
        return cpFailed;

    // lookUpNumber may overwrite its argument, so it gets a copy, and the pedigree is changed only
    // if another number came back.
    QString number = pedigree.PedigreeNumber();
    TNumberLookUp found;
    try {
        found = lookUpNumber(number, allowChangeOfNumber);
    } catch (const TDatabaseError &) {
        return cpFailed;
    }
    if (number != pedigree.PedigreeNumber())
        pedigree.setPedigreeNumber(number);
    // Without permission to change the number, an id means the number is taken. With it, only a
    // cancel can lead here, because the look-up does not otherwise end on a taken number.
    if (found.id != -1 || found.cancelled) {
        if (pedigree.IsPartOfBatch()) {
            writeBatchLogLine(QStringLiteral("        Failed - already exists in database"));
        } else {
            showMessageDialog(QStringLiteral("Creating pedigree \"") + number
                                  + QStringLiteral("\" in the database"),
                              QStringLiteral("Pedigree already saved to database\r\n- cannot open "
                                             "it again."),
                              QStringLiteral("Please check the error source."),
                              cbOK,
                              0,
                              tiInformation);
        }
        return cpExistsAlready;
    }

    // The row, locked by its creator, and its symbol meanings.
    bool written = false;
    // Kept so that a failure can restore the lock field to the family held before.
    const int formerLocked = LockedPedigreeID;
    // Taken once and used twice, for the row and later for fLockStamp. Two separate readings could
    // differ by a second, and the stamp kept here would no longer be the one in the row.
    const QDateTime lockTime = lockStampNow(fPedigreeConnection->database());
    const bool began = beginTransaction();
    try {
        int rowGroups = 0;
        const int id = prepareNewPedigreeRow(*this, pedigree, ignoreGroups, rowGroups);
        // Must come before the insert, which carries its dates as text that the server has to read
        // in the right order of day and month.
        if (fModule->pedigreeDialect().setsDateOrderBeforeWriting())
            fModule->setSQLServerDateFormat(*fPedigreeConnection);

        TDBCommand &command = dbCommand();
        command.resetStrings();
        addPedigreeRowColumns(command,
                              pedigree,
                              id,
                              rowGroups,
                              commentWithDeviations(pedigree),
                              *this,
                              lockTime,
                              lockRowsKeepSessions() ? lockSessionText() : QString());
        const TStatementResult insert =
            command.InsertCommand(QStringLiteral("Pedigrees"), *fPedigreeConnection);
        command.resetStrings();
        if (!insert.ok()) {
            showDBErrors(fPedigreeConnection->connection());
            throw TDatabaseError(command.errorString().toStdString());
        }
        LockedPedigreeID = id;
        saveSymbolMeanings(id, pedigree.symbolMeaningsArray(), pedigree, nullptr);
        // Only a successful commit sets this. The catch below swallows the exception, so from
        // there on this flag alone tells success from failure.
        written = commitTransaction(began);
        if (!written)
            throw TDatabaseError("The new pedigree could not be committed.");
    } catch (const TDatabaseError &) {
        if (!written)
            rollbackTransaction(began);
    }
    pedigree.setWasUpdated(true);
    if (!written) {
        // Undoes what was set before the commit: both ids go back to -1 and the lock field to its
        // former family.
        pedigree.setDBPedigreeID(-1);
        IntPedigreeID = -1;
        LockedPedigreeID = formerLocked;
        return cpFailed;
    }
    // Logged after the commit and in its own try, so a failing log entry cannot undo or hide a
    // stored family.
    try {
        recordUserAction(uaCreatePed, pedigree);
    } catch (const TDatabaseError &) {
        // Reported; the pedigree itself is stored.
    }
    // The lock written with the row is this workstation's, and refreshed from now on.
    fHeldLockID = pedigree.DBPedigreeID();
    // These fields must describe the row just written. The lost lock is cleared as well, since
    // createNewIndividual looks at both the held and the lost id.
    fLockStamp = lockTime;
    fLostLockID = -1;
    if (!pedigree.IsReadOnlyPedigree())
        updatePedigreeLock(pedigree.DBPedigreeID(), ltOrdinary);
    return cpOK;
}

// ---- Reference checks ----

int TPedigreeDBSource::checkEthnicity(const QString &Value)
{
    // Gives the id of the ethnicity in the list, or -1 for none: unknown or empty text, no
    // connection, or a user who declines. An unlisted name leads to a question that can add it or
    // let the user pick another.
    if (isUnknownEthnicity(Value) || !fPedigreeConnection)
        return -1;
    // A name the list holds in another letter case or accents is that ethnicity.
    if (const std::optional<TListedName> listed =
            findListedNameOrTell(*fPedigreeConnection, kEthnicityList, Value))
        return listed->id;
    const int answer =
        showMessageDialog(QStringLiteral("Checking ethinicities"),
                          Value + QStringLiteral(" is not in the list of ethnicities."),
                          QStringLiteral("Add to current list?"),
                          cbYes | cbNo | cbRetry,
                          0,
                          tiQuestion);
    // Yes asks for provenance and code and adds the name; Retry opens the choice from the existing
    // list; any other answer leaves the individual without an ethnicity.
    if (answer == mrYes) {
        const QString provenance =
            inputDialog(Value, QStringLiteral("Enter the new provenance"), {});
        const QString code = inputDialog(Value, QStringLiteral("Enter the new external code"), {});
        const int id = fModule ? fModule->createEthnicity(Value, provenance, code) : -1;
        // The user asked for the ethnicity: a reader must not go on as if he had not.
        if (id == -1)
            throw TDatabaseError("The ethnicity could not be added to the list.");
        return id;
    }
    if (answer == mrRetry)
        return pedigreeDBForms() ? pedigreeDBForms()->chooseEthnicity(Value) : -1;
    return -1;
}

bool TPedigreeDBSource::testInDB(const QString &test)
{
    // Without a connection the answer is false and no question is put. A listed test gives true at
    // once, and a user who declines to add an unlisted one gives false.
    if (!fPedigreeConnection)
        return false;
    if (findListedNameOrTell(*fPedigreeConnection, kTestList, test))
        return true;
    const int answer = showMessageDialog(
        QStringLiteral("Test in pedigree database"),
        QStringLiteral("Add the test ") + test + QStringLiteral(" to the database?"),
        test
            + QStringLiteral(" is not in the list of tests in the database. If you select yes, it "
                             "will be added to the database."),
        cbYes | cbNo,
        0,
        tiInformation);
    if (answer != mrYes)
        return false;
    if (IPedigreeDBForms *forms = pedigreeDBForms())
        forms->administerTests(test);
    return true;
}

// ---- Erasing ----

namespace {

// The rows of a family in the pedigree database, children before their parents; the action log
// stays.
const char *const kFamilyDeletes[] = {
    "DELETE FROM IndividualManifestations WHERE InternalIndividualID IN (SELECT "
    "InternalIndividualID FROM Individuals WHERE PedigreeID = %1);",
    "DELETE FROM individualSymbols WHERE IndividualID IN (SELECT InternalIndividualID FROM "
    "Individuals WHERE PedigreeID = %1);",
    "DELETE FROM IndividualTestResults WHERE Individual IN (SELECT InternalIndividualID FROM "
    "Individuals WHERE PedigreeID = %1);",
    "DELETE FROM IndAlleles WHERE IndividualID IN (SELECT InternalIndividualID FROM Individuals "
    "WHERE PedigreeID = %1);",
    "DELETE FROM CalcRiskInfo WHERE IndividualsID IN (SELECT InternalIndividualID FROM "
    "Individuals WHERE PedigreeID = %1);",
    "DELETE FROM Individuals WHERE PedigreeID = %1;",
    "DELETE FROM Relationships WHERE pedigreeID = %1;",
    "DELETE FROM PedigreeObjects WHERE PedigreeID = %1;",
    "DELETE FROM PedigreeManifestations WHERE PedigreeID = %1;",
    "DELETE FROM SymbolMeanings WHERE PedigreeID = %1;",
    "DELETE FROM PedigreeUpdates WHERE PedigreeID = %1;",
    "DELETE FROM PedigreeSources WHERE PedigreeID = %1;",
    "DELETE FROM pedigreeSnapshots WHERE pedigreeID = %1;",
    "DELETE FROM Pedigrees WHERE PedigreeID = %1;",
};

// Whether a user-database table holds rows of families.
bool isFamilyUserTable(const QSqlDatabase &db, const QString &table)
{
    // Tables whose names start with LIST or USER, in any letter case, are left alone even if they
    // have a PedigreeID column. Of the rest, only those with that column hold rows to erase.
    if (table.startsWith(QLatin1String("LIST"), Qt::CaseInsensitive)
        || table.startsWith(QLatin1String("USER"), Qt::CaseInsensitive))
        return false;
    return db.record(table).contains(QStringLiteral("PedigreeID"));
}

// The row id of the family numbered `number`, as text; empty after telling the user, under
// `title`, that no such family exists.
QString pedigreeIDToErase(TDataConnection &connection, const QString &number, const QString &title)
{
    QSqlQuery find(connection.database());
    runOrThrow(find,
               connection,
               QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE Pedigrees.UserPedigreeID = "
                              ":param0;"),
               {number});
    // The caller gets the internal row id, which the other tables refer to, and not the number the
    // user knows. The empty text is the sign to stop without a further message.
    if (find.next())
        return QString::number(intFromField(find.value(0), -1));
    showMessageDialog(title,
                      QStringLiteral("Pedigree ") + number
                          + QStringLiteral(" is not in the database!"),
                      QString(),
                      cbOK,
                      0,
                      tiError);
    return QString();
}

} // namespace

void TPedigreeDBSource::EraseFamily(const QString &number,
                                    bool showMsg,
                                    TDataConnection *userConnection)
{
    // Erases in two steps: the pedigree database first, then the user database. Each has its own
    // transaction, so an exception from the second step comes when the first is already committed.
    if (number.isEmpty() || !fPedigreeConnection)
        return;
    const QString id = pedigreeIDToErase(
        *fPedigreeConnection, number, QStringLiteral("Erasing family from the Pedigree database"));
    if (id.isEmpty())
        return;

    erasePedigreeRows(id.toInt());

    // Its rows in the user database: the one paired with the bound pedigree database, whose
    // ids they carry.
    if (userConnection || fModule) {
        // A connection passed in is used as it is; otherwise the module's own is taken. Either is
        // opened only when not connected yet, and the module's own by its name "UserDB".
        TDataConnection &user = userConnection ? *userConnection : fModule->UserDataConnection;
        const bool opened = userConnection
                                ? (user.Connected() || user.Open())
                                : (user.Connected()
                                   || fModule->openNamedConnection(user, QStringLiteral("UserDB")));
        if (!opened)
            throw TDatabaseError("The user database is not available.");
        // The user tables are searched by the id found above; by now the Pedigrees row is gone, so
        // it could not be looked up again from the number.
        eraseFamilyUserRows(user, id.toInt());
    }

    if (showMsg)
        showMessageDialog(QStringLiteral("Erasing records of a family"),
                          QStringLiteral("All records for family ") + number
                              + QStringLiteral("\r\nin the pedigree and user database have been "
                                               "removed."),
                          QString(),
                          cbOK,
                          0,
                          tiInformation);
}

// Erases by row id and without messages of success. All statements succeed together or the family
// stays whole: a failure rolls back and is thrown on.
void TPedigreeDBSource::erasePedigreeRows(int pedigreeID)
{
    if (!fPedigreeConnection)
        return;
    const QString id = QString::number(pedigreeID);
    const bool began = beginTransaction();
    try {
        // The order of the list is binding. The first five statements find their rows through
        // Individuals, so they must run while that table still holds the family; Pedigrees goes
        // last. For id 12 that last one reads "DELETE FROM Pedigrees WHERE PedigreeID = 12;".
        for (const char *statement : kFamilyDeletes) {
            QSqlQuery del(fPedigreeConnection->database());
            runOrThrow(del, *fPedigreeConnection, QString::fromLatin1(statement).arg(id));
        }
    } catch (const TDatabaseError &) {
        rollbackTransaction(began);
        throw;
    }
    if (!commitTransaction(began)) {
        fPedigreeConnection->connection().setLastError(fPedigreeConnection->database().lastError());
        showDBErrors(fPedigreeConnection->connection());
        // The transaction is ended after a failed commit too, once its error has been saved and
        // shown, so the connection is not left inside it.
        rollbackTransaction(began);
        throw TDatabaseError("The family could not be erased.");
    }
}

void eraseFamilyUserRows(TDataConnection &user, int pedigreeID)
{
    QSqlDatabase db = user.database();
    // The tables are taken from the database itself and not from a fixed list, so a user table
    // added later is covered as soon as it has a PedigreeID column.
    const QStringList tables = db.tables(QSql::Tables);
    // Commit and rollback below depend on this flag: a transaction that was not begun here is not
    // ended here.
    const bool began = user.beginTransaction();
    try {
        for (const QString &table : tables) {
            if (!isFamilyUserTable(db, table))
                continue;
            // A table name cannot be bound as a value, so it is quoted by the driver's own rules;
            // names with blanks or reserved words then work. The id is bound as usual.
            QSqlQuery del(db);
            runOrThrow(del,
                       user,
                       QStringLiteral("DELETE FROM ")
                           + db.driver()->escapeIdentifier(table, QSqlDriver::TableName)
                           + QStringLiteral(" WHERE PedigreeID=:param0;"),
                       {pedigreeID});
        }
    } catch (const TDatabaseError &) {
        if (began)
            user.rollbackTransaction();
        throw;
    }
    if (began && !user.commitTransaction()) {
        showDBErrors(user.connection());
        user.rollbackTransaction();
        throw TDatabaseError("The family's user rows could not be erased.");
    }
}

// Removes only the rows in Relationships; the family, its individuals and the user database stay.
// An unknown number has already been reported by pedigreeIDToErase, so an empty id just ends the
// call.
void TPedigreeDBSource::EraseRelationships(const QString &number, bool showMsg)
{
    if (number.isEmpty() || !fPedigreeConnection)
        return;
    const QString id =
        pedigreeIDToErase(*fPedigreeConnection,
                          number,
                          QStringLiteral("Erasing relationships from the Pedigree database"));
    if (id.isEmpty())
        return;
    // A single statement, so no transaction is opened around it; when it fails, the exception
    // keeps the message of success below from being shown.
    QSqlQuery del(fPedigreeConnection->database());
    runOrThrow(del,
               *fPedigreeConnection,
               QStringLiteral("DELETE FROM Relationships WHERE PedigreeID=") + id
                   + QStringLiteral(";"));
    if (showMsg)
        showMessageDialog(QStringLiteral("Erasing relationships from a family"),
                          QStringLiteral("All relationships for family ") + number
                              + QStringLiteral("\r\nhave been removed."),
                          QString(),
                          cbOK,
                          0,
                          tiInformation);
}
