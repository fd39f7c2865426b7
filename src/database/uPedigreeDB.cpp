/*
 * Gives a pedigree source its access to one database: it opens the connection, learns the
 * database's date order, answers lookups of symbols, templates, manifestation codes and markers,
 * and offers a menu action that appends a family to the current one. The constructor takes the
 * data module's connection, which SetPedigreeConnection can replace; the lookups run on whichever
 * is current. A failed statement is reported and ends the lookup. The append action runs in two
 * steps: a family is read into a temporary pedigree, then an installed host joins it to the base
 * pedigree.
 */
#include "database/uPedigreeDB.h"

#include "database/uChromosomeEntries.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uBusyCursor.h"
#include "foundation/uDBErrors.h"
#include "foundation/uMessageDialog.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbolTypes.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {

// Ends in an underscore that belongs to the prefix, so a pedigree numbered "Template_Basic" is
// listed as "Basic".
const QString kTemplatePrefix = QStringLiteral("Template_");

} // namespace

IPedigreeAppendHost::~IPedigreeAppendHost() = default;

IPedigreeAppendHost *pedigreeAppendHost()
{
    // Null when no host is installed, so callers must test the result, as itemClick does.
    return TScopedInstance<IPedigreeAppendHost>::installed();
}

// ---- TPedigreeDBSource ----

TPedigreeDBSource::TPedigreeDBSource(QObject *ownParent, TPedigreeDataModule *module)
    : TPedigreeSources(ownParent)
    , fModule(module ? module : PedigreeDataModule())
{
    // Without a module no connection is taken here, which is why the methods below test the
    // pointer before using it.
    if (fModule) {
        fPedigreeConnection = &fModule->PedigreeDBConnection;
        if (fPedigreeConnection->Connected())
            readDBDateOrder();
    }
    // Only the interval of five seconds is set here; the timer is not started. With a parent
    // given, Qt also deletes the timer together with that parent.
    fLockTimer = new QTimer(ownParent);
    fLockTimer->setInterval(5000);
}

TPedigreeDBSource::~TPedigreeDBSource()
{
    if (fLockTimer) {
        fLockTimer->stop();
        delete fLockTimer.data();
    }
}

void TPedigreeDBSource::readDBDateOrder()
{
    // This value stands when there is no connection or the SELECT fails.
    fDBDateOrder = dtUSA;
    if (!fPedigreeConnection)
        return;
    TStatementResult read =
        fPedigreeConnection->run(QStringLiteral("SELECT OriginalDateFormat FROM DatabaseInformation;"));
    if (!read.ok()) {
        showDBErrors(fPedigreeConnection->connection());
        return;
    }
    // A missing row counts as 0, which falls outside the accepted range and leads to the repair
    // below.
    const int stored = read.query.next() ? intFromField(read.query.value(0), 0) : 0;
    // Ends the SELECT before the UPDATE below may run on the same connection.
    read.query.finish();
    // The database counts from 1 and the enumeration from 0: a stored 1 becomes eDateTypes(0), a
    // stored 4 becomes eDateTypes(3).
    if (stored >= 1 && stored <= 4) {
        fDBDateOrder = eDateTypes(stored - 1);
        return;
    }
    // An unusable value is replaced in the database too, so the next read finds a 4. If the UPDATE
    // fails, the error is reported and dtStandard still applies to this source.
    if (!fPedigreeConnection->run(QStringLiteral("UPDATE DatabaseInformation SET OriginalDateFormat=4;")))
        showDBErrors(fPedigreeConnection->connection());
    fDBDateOrder = dtStandard;
}

bool TPedigreeDBSource::actionsVersionNumber(int num)
{
    // Matches exact numbers, not a range: 617 gives true, 618 false.
    return num == 601 || num == 603 || num == 617 || num == 639;
}

// Closes nothing: the connection belongs to the data module or to the caller that passed it in.
void TPedigreeDBSource::closeConnections() {}

bool TPedigreeDBSource::wasDataSource()
{
    return fDataSource;
}

void TPedigreeDBSource::getMenuActions(TPedigree *pedigree,
                                       int &numMenuActions,
                                       QList<QAction *> &items)
{
    // The triggered action carries no pedigree, so the target is remembered here for itemClick to
    // fetch through basePedigree().
    setBasePedigree(pedigree);
    numMenuActions = 1;
    auto *action = new QAction(QStringLiteral("Append from Pedigree database"), parent());
    // With the action as context object, the connection ends when the action is deleted.
    QObject::connect(action, &QAction::triggered, action, [this, action] { itemClick(action); });
    items.append(action);
}

void TPedigreeDBSource::itemClick(QObject * /*sender*/)
{
    TBusyCursor wait;
    // Nothing the read brings is stored before the family joins, and stored with it.
    const TManifestations::THeldBack heldBack(Manifestations());
    // Lives until this method returns, so the host must take what it needs from it during the
    // calls below.
    TTemporaryPedigree appended;
    QString info;
    bool boxSet = false;
    // Only -2 stops the append; any other result goes on to the host.
    if (getPedigree(617, *appended, info, TCheckDBPedigree(), boxSet, true) == -2)
        return;
    TPedigree *base = basePedigree();
    IPedigreeAppendHost *host = pedigreeAppendHost();
    if (!base || !host)
        return;
    host->appendPedigree(*base, *appended);
    host->pedigreeAppended();
}

void TPedigreeDBSource::SetPedigreeConnection(TDataConnection &PedConnection)
{
    // Only the address is kept, so the caller's connection must outlive its use here.
    fPedigreeConnection = &PedConnection;
    if (fModule)
        fModule->detectDBType(PedConnection, fModule->pedigreeDBType);
}

bool TPedigreeDBSource::checkPedigreeConnection(bool force)
{
    // The first answer is kept, a failure included: later calls neither reopen nor show the
    // message again unless force is set.
    if (force || !connectionTried) {
        bool opened = false;
        if (fModule && fPedigreeConnection) {
            // The module's own connection is opened through the module under its name; any other
            // is used as it is when already open, and opened directly otherwise.
            if (fPedigreeConnection == &fModule->PedigreeDBConnection)
                opened = fModule->openNamedConnection(*fPedigreeConnection,
                                                      QStringLiteral("PedigreeDB"));
            else
                opened = fPedigreeConnection->Connected() || fPedigreeConnection->Open();
        }
        connectionset = opened;
        connectionTried = true;
        if (!opened)
            showMessageDialog(
                QStringLiteral("Checking pedigree database connection"),
                QStringLiteral("Unable to open pedigreeDB data source."),
                QStringLiteral("Please check that the pedigree database is available."),
                cbOK,
                0,
                tiInformation);
    }
    return connectionset;
}

namespace {

// Runs the statement with the values bound in order; false after the database error report.
bool runOrReport(QSqlQuery &query,
                 TDataConnection &connection,
                 const QString &sql,
                 const QVariantList &values = {})
{
    if (connection.execBound(query, sql, values))
        return true;
    showDBErrors(connection.connection());
    return false;
}

QChar charFromCode(const QVariant &value)
{
    return QChar(char16_t(intFromField(value, 0)));
}

} // namespace

void TPedigreeDBSource::getSymbolImages()
{
    if (!fPedigreeConnection)
        return;
    QSqlQuery query(fPedigreeConnection->database());
    // A failed read returns before the list is cleared, so symbols loaded earlier stay.
    if (!runOrReport(query, *fPedigreeConnection, QStringLiteral("SELECT * FROM Symbols;")))
        return;
    std::vector<TSymbolTypes> &list = SymbolTypes();
    // Read once per run; reading again replaces the list rather than doubling it.
    list.clear();
    while (query.next()) {
        const QSqlRecord row = query.record();
        TSymbolTypes type;
        type.fID = intFromField(row.value(QStringLiteral("ID")), 0);
        type.fKind = eSymbolDrawn(intFromField(row.value(QStringLiteral("symbolType")), 0));
        type.fDescription = stringFromField(row.value(QStringLiteral("Description")));
        const QVariant maleValue = row.value(QStringLiteral("maleSymbol"));
        const QVariant femaleValue = row.value(QStringLiteral("femaleSymbol"));
        const QVariant unknownValue = row.value(QStringLiteral("unknownSexSymbols"));
        // The kind decides how the same three columns are read: as character codes for stChar, as
        // text for stFile. Other kinds join the list with none of these fields set.
        if (type.fKind == stChar) {
            type.fMaleChar = charFromCode(maleValue);
            type.fFemaleChar = charFromCode(femaleValue);
            type.fUnknownSexChar = charFromCode(unknownValue);
        } else if (type.fKind == stFile) {
            type.fMaleSymbol = stringFromField(maleValue);
            type.fFemaleSymbol = stringFromField(femaleValue);
            type.fUnknownSexSymbol = stringFromField(unknownValue);
        }
        list.push_back(type);
    }
}

void TPedigreeDBSource::GetListOfTemplates(QStringList &templates)
{
    if (!fPedigreeConnection)
        return;
    QSqlQuery query(fPedigreeConnection->database());
    // "_" is a wildcard of LIKE: the query narrows, the literal prefix decides.
    if (!runOrReport(query,
                     *fPedigreeConnection,
                     QStringLiteral("SELECT Pedigrees.UserPedigreeID FROM Pedigrees "
                                    "WHERE (Pedigrees.UserPedigreeID LIKE :param0);"),
                     {QStringLiteral("Template%")}))
        return;
    while (query.next()) {
        const QString number = stringFromField(query.value(0));
        // "Templates1" passes the LIKE pattern but is dropped here for lack of the underscore.
        // Case is ignored, so "template_Basic" also gives "Basic".
        if (number.startsWith(kTemplatePrefix, Qt::CaseInsensitive))
            templates.append(number.mid(kTemplatePrefix.size()));
    }
}

void TPedigreeDBSource::getManifestationCodes(TManifestation &manifestation)
{
    if (!fPedigreeConnection)
        return;
    QSqlQuery query(fPedigreeConnection->database());
    if (!runOrReport(query,
                     *fPedigreeConnection,
                     QStringLiteral("SELECT McKusick_Code, ICD10_Code, SNOMED_Code, Other_Code "
                                    "FROM Manifestations WHERE ManifestationID=:param0;"),
                     {manifestation.DBID()}))
        return;
    // Without a matching row the manifestation keeps the codes it had.
    if (!query.next())
        return;
    manifestation.setMcKusickCode(stringFromField(query.value(0)));
    manifestation.setICD10Code(stringFromField(query.value(1)));
    manifestation.setSNOMEDCode(stringFromField(query.value(2)));
    manifestation.setOtherCode(stringFromField(query.value(3)));
}

void TPedigreeDBSource::getCurrentMarkers(const QString &Chromosome,
                                          QStringList &MarkerList,
                                          QList<int> *MarkerIDs)
{
    // Cleared before any early return, so a failure leaves empty lists and not the markers of the
    // chromosome asked for before.
    MarkerList.clear();
    if (MarkerIDs)
        MarkerIDs->clear();
    if (!fPedigreeConnection)
        return;
    QString sql;
    QVariantList values;
    // Both statements return name and ID in the same column order, so one loop below reads either.
    if (settings().usingChromosomeSet()) {
        // A set is found by its chromosome and its name: two chromosomes may each have a set
        // of the same name.
        sql = QStringLiteral(
                  "SELECT GeneticMarkers.MarkerName, GeneticMarkers.MarkerID FROM MarkerSets "
                  "INNER JOIN (GeneticMarkers INNER JOIN GeneticMarkersSets ON "
                  "GeneticMarkers.MarkerID = GeneticMarkersSets.MarkerID) ON "
                  "MarkerSets.MarkerSetID = GeneticMarkersSets.SetID WHERE ")
              + chromosomes::setCondition(Chromosome, values) + QStringLiteral(" \nORDER BY Rank;");
    } else {
        values << Chromosome;
        sql = QStringLiteral("Select MarkerName, MarkerID FROM GeneticMarkers WHERE "
                             "Chromosome=:param0 \nORDER BY Rank;");
    }
    QSqlQuery query(fPedigreeConnection->database());
    if (!runOrReport(query, *fPedigreeConnection, sql, values))
        return;
    while (query.next()) {
        MarkerList.append(stringFromField(query.value(0)));
        // An ID is appended for each name, -1 when the field holds none, so that the same index in
        // both lists means the same marker.
        if (MarkerIDs)
            MarkerIDs->append(intFromField(query.value(1), -1));
    }
}
