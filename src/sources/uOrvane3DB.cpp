/*
 * Loads one family from an Orvane3 database into a TPedigree and stores it in the program's own
 * pedigree database. getPedigree drives the work: it opens the connection, has a TLoad read the
 * family's row, annotations, individuals, partnerships and diagnoses in that order, saves the
 * result in one transaction and then copies the user-defined fields. The family's row comes first
 * because it sets fOrvane3PedID, which the later family queries bind, and the individuals come
 * before whatever refers to them by id. For a batch, initOrvane3Batch collects the family ids and
 * nextOrvane3Batch hands them out one at a time, each to be passed back to getPedigree as the
 * pedigree number.
 */
#include "sources/uOrvane3DB.h"

#include "database/uConnectionString.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "database/uSqlDialect.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uHistory.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uAnnotations.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "sources/uJetCopy.h"
#include "sources/uOrvane3Rows.h"
#include "sources/uSourceChecks.h"

#include <QHash>
#include <QSqlRecord>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

const QString kCheckingTitle = QStringLiteral("Checking Orvane3 connection");
const QString kLoadingTitle = QStringLiteral("Loading pedigree from a Orvane3 DB");
const QString kDetailsTitle = QStringLiteral("Loading pedigree from a Orvane 3 DB");
const QString kAddingTitle = QStringLiteral("Adding Orvane3 family");
const QString kFailedLine = QStringLiteral("     Failed - ");
const QString kNumberHistory = QStringLiteral("PedigreeNumber");

// Kinds of load, compared with the last three digits of an input type: 2719 % 1000 gives 719, a
// batch load. 717 lets the user look the family up; the other two take the number already set in
// the pedigree.
constexpr int kByNumber = 701;
constexpr int kFound = 717;
constexpr int kBatch = 719;

using sources::column;
using sources::flag;
using sources::text;

int number(const QSqlRecord &row, const char *name, int defaultValue = 0)
{
    return intFromField(column(row, name), defaultValue);
}

/** The lines of a text kept with CR LF between them; none for an empty text. */
QStringList lines(const QString &value)
{
    // Splitting an empty QString gives a list of one empty string, so without this test an
    // individual with no comment would gain a blank line.
    if (value.isEmpty())
        return {};
    // Only the pair CR LF separates lines; a lone LF stays inside its line.
    return value.split(QStringLiteral("\r\n"));
}

/** A statement of the version-3 database that failed: the database's text. */
class TQueryFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The database a connection string names: an embedded file, or a server's database. */
QString namedDatabase(const QString &connectionString)
{
    return TConnectionItems::parse(connectionString).valueOf({"Data Source", "Database"});
}

} // namespace

// ---- one load ----

/** One family read from the version-3 database, before and after it is stored. */
class TOrvane3Source::TLoad
{
public:
    // Keeps references, so the source and the pedigree must outlive the load. The batch flag
    // decides which column finds the family and whether failures also go to the batch log.
    TLoad(TOrvane3Source &source, TPedigree &pedigree, bool batch)
        : fSource(source)
        , fPedigree(pedigree)
        , fBatch(batch)
    {}

    /** Every row of the statement; a failing one is reported and thrown. */
    std::vector<QSqlRecord> rows(const QString &sql, const QVariantList &values = {});
    // The outcomes are kept apart because the caller reacts differently: after notFound it may ask
    // for another number, while after failed it gives up without a second message. Only notFound
    // fills `why`.
    enum class eDetails {
        read,
        notFound, // no such family, or more than one: `why` says which
        failed    // the database failed; its report has been shown
    };
    /** The family's row and its diseases. */
    eDetails readDetails(const QString &number, QString &why);
    // The four read steps let TQueryFailed through to the caller, unlike readDetails and
    // copyUserFields, which catch it. readPartnerships and readDiagnoses find people through
    // fByID, so readIndividuals has to run before them.
    void readAnnotations();
    void readIndividuals();
    void readPartnerships();
    void readDiagnoses();
    /** The user-defined fields of the stored individuals, into the user database. */
    void copyUserFields();

private:
    // Gives nullptr for an id that no individual of this family has. The hash holds positions in
    // the pedigree, not pointers, so an entry is good only while the symbols keep their order.
    TSymbol *byOrvane3ID(int id) const
    {
        const auto found = fByID.constFind(id);
        return found == fByID.constEnd() ? nullptr : fPedigree.getSymbol(found.value());
    }
    void placeIndividuals(bool yPointsDown);

    TOrvane3Source &fSource;
    TPedigree &fPedigree;
    bool fBatch;
    /** Individuals by their version-3 id (hidden ones too: they have parents and fields). */
    QHash<int, int> fByID;
    /** Each individual's version-3 partnership of its parents, by index. */
    std::vector<std::pair<int, int>> fParentPartnerships;
};

// Copies the whole result before returning, so a caller's loop never runs over a half-read
// statement and can use the connection for other queries. It also means a step either gets all its
// rows or throws before handling the first one.
std::vector<QSqlRecord> TOrvane3Source::TLoad::rows(const QString &sql, const QVariantList &values)
{
    TDataConnection &connection = fSource.fOrvane3;
    TStatementResult read = connection.run(sql, values, eStatementUse::suForwardOnly);
    if (!read.ok()) {
        showDBErrors(connection.connection());
        const QString error = read.error.text().trimmed();
        if (fBatch)
            writeBatchLogLine(kFailedLine + error);
        throw TQueryFailed(error.toStdString());
    }
    std::vector<QSqlRecord> all;
    while (read.query.next())
        all.push_back(read.query.record());
    // Releases the statement once its rows are copied; the records in the vector do not depend on
    // it.
    read.query.finish();
    return all;
}

// Finds the family, takes over its general data and leaves its key in fOrvane3PedID. Nothing is
// changed in the pedigree unless exactly one row matches.
TOrvane3Source::TLoad::eDetails TOrvane3Source::TLoad::readDetails(const QString &familyNumber,
                                                                   QString &why)
{
    std::vector<QSqlRecord> found;
    try {
        // A batch hands over the internal PedID as text, so "42" is bound as the integer 42.
        // Otherwise the number is the one the user knows, UPedID, and is compared as text.
        found = fBatch
                    ? rows(QStringLiteral("SELECT * FROM PEDCORE WHERE PedID=?;"),
                           {familyNumber.toInt()})
                    : rows(QStringLiteral("SELECT * FROM PEDCORE WHERE UPedID=?;"), {familyNumber});
    } catch (const TQueryFailed &) {
        // Reported, and logged in a batch, where it failed.
        return eDetails::failed;
    }
    // Two families with the same number are refused like a missing one, because nothing here could
    // tell which of them was meant.
    if (found.size() != 1) {
        why = found.empty() ? QStringLiteral("no family ") + familyNumber
                            : QStringLiteral("more than one family ") + familyNumber;
        return eDetails::notFound;
    }
    const QSqlRecord &row = found.front();
    // From here on the later family queries are bound to this key. It has to be set before the
    // diseases are read just below.
    fSource.fOrvane3PedID = number(row, "PedID", -1);
    fPedigree.setPedigreeNumber(text(row, "UPedID"));
    // The batch was started with a PedID, so the log gets the family's own number, which is known
    // only now that its row is read.
    if (fBatch) {
        writeBatchLogLine(QStringLiteral("     ") + fPedigree.PedigreeNumber());
        fPedigree.setIsPartOfBatch(true);
    }
    fPedigree.setName(cutToWidth(text(row, "PedName"), 50));
    // A result of 0 stands for no usable date, and the pedigree then keeps the creation date it
    // has.
    if (const double created = dateFromField(column(row, "Created")); created != 0)
        fPedigree.DateCreated().setAsDateTime(created);
    fPedigree.setCreatedBy(text(row, "Author"));
    fPedigree.setComment(text(row, "Comments"));
    fPedigree.setPositionsSetOnInput(true);

    // The family's diseases join the key with their colours; none is lost when a row fails.
    std::vector<QSqlRecord> diseases;
    // A failure here does not reject the family, since its row is already taken over.
    // readDiagnoses then keeps only the diagnoses whose disease the key already holds.
    try {
        diseases = rows(QStringLiteral("SELECT MANIFEST.ManID, Name, Description, Colour1 FROM "
                                       "MANIFEST  LEFT JOIN INDMANIF ON "
                                       "MANIFEST.ManID=INDMANIF.ManID WHERE INDMANIF.PedID = ?;"),
                        {fSource.fOrvane3PedID});
    } catch (const TQueryFailed &) {
        return eDetails::read;
    }
    // The join gives one row per diagnosis, so a disease recorded for three relatives comes three
    // times. The lookup goes by name, and its `true` lets a disease that the key lacks be added
    // with the colour of that row.
    for (const QSqlRecord &disease : diseases) {
        QString name = text(disease, "Name");
        if (!name.isEmpty())
            Manifestations().findByName(
                name, TColor(number(disease, "Colour1")), 0, true, -1, QString());
    }
    return eDetails::read;
}

void TOrvane3Source::TLoad::readAnnotations()
{
    for (const QSqlRecord &row :
         rows(QStringLiteral("SELECT * FROM ANNOTATION WHERE PedID=?;"), {fSource.fOrvane3PedID})) {
        // Filled before it is handed over, because the move gives the pedigree ownership and
        // leaves this pointer empty.
        auto annotation = std::make_unique<TAnnotation>();
        annotation->stream() = orvane3::annotationRtf(text(row, "AnnoteText"));
        fPedigree.addAnnotation(std::move(annotation));
    }
}

// Builds one symbol per row. Parents cannot be set yet, as the partnerships are not read, so each
// symbol's parental partnership is noted for readPartnerships; the final positions also have to
// wait until all coordinates are known.
void TOrvane3Source::TLoad::readIndividuals()
{
    const std::vector<QSqlRecord> found =
        rows(QStringLiteral("SELECT * FROM INDCORE WHERE PedID=? ORDER BY INDCORE.IndID;"),
             {fSource.fOrvane3PedID});
    bool yPointsDown = false;
    for (const QSqlRecord &row : found) {
        auto ind = std::make_unique<TSymbol>();
        // 1 is female and 2 is male; a missing value counts as 0 and, like other codes, gives an
        // unknown sex.
        switch (number(row, "IndGender")) {
        case 1:
            ind->setSex(female);
            break;
        case 2:
            ind->setSex(male);
            break;
        default:
            ind->setSex(sexUnknown);
            break;
        }
        // An age of 0 or below is not taken over, and the symbol's age stays as it was created.
        if (const int age = number(row, "Age"); age > 0)
            ind->setAge(age);
        orvane3::readDate(text(row, "DOB"), ind->DOB());
        orvane3::readDate(text(row, "DOD"), ind->DOD());
        ind->setIndividualID(text(row, "UIndID"));
        const int id = number(row, "IndID", -1);
        // Records the version-3 id under Orvane3DB; the id in the pedigree database is a separate
        // entry that copyUserFields reads after storing.
        ind->setDBID(Orvane3DB, QString::number(id));
        ind->setNumIndsRepresented(number(row, "NumInd"));
        // 0 marks nobody; 3, 5 and 7 make a consultand and other codes a proband. So code 5 gives
        // a consultand and code 2 a proband.
        const int probandCode = number(row, "Proband");
        if (probandCode != 0) {
            const bool isConsultand = probandCode == 3 || probandCode == 5 || probandCode == 7;
            ind->setProbandStatus(isConsultand ? consultand : proband);
            ind->setProbandPos(settings().defaultProbandPos());
        }
        ind->setVisible(!flag(row, "HideInd"));
        ind->setHideInfo(flag(row, "HideInfo"));
        if (number(row, "Mortality") == 2)
            ind->setIndState(Deceased);
        if (flag(row, "Suicide"))
            ind->setIndState(Suicide);
        ind->setNoIssue(flag(row, "NoIssue"));
        ind->setNoIssueReason(text(row, "NoIssueText"));
        if (flag(row, "AdoptStat"))
            ind->setAdoptionStatus(Into_Family);
        // One negative value is enough to treat the whole family's Y axis as pointing down. The
        // sign must be looked at here, because the row is set from the absolute value.
        const int y = number(row, "Ycoord");
        if (y < 0)
            yPointsDown = true;
        // Ten coordinate units make one column or row, with the remainder dropped: an Xcoord of 57
        // gives column 5 and a Ycoord of -120 gives row 12.
        ind->setCol(std::abs(number(row, "Xcoord")) / 10);
        ind->setRow(std::abs(y) / 10);
        ind->setLastName(text(row, "SName"));
        ind->setPreviousName(text(row, "OName"));
        ind->setFirstName(text(row, "FName"));
        ind->setMaidenName(text(row, "MName"));
        // The symbol has two address lines, filled from the first two lines of the text. A
        // one-line address leaves the second untouched.
        const QStringList address = lines(text(row, "Address"));
        if (!address.isEmpty())
            ind->setAddressLineOne(address.value(0));
        if (address.size() > 1)
            ind->setAddressLineTwo(address.value(1));
        ind->AdditionalInfo() += lines(text(row, "AddInfo"));
        ind->comment() += lines(text(row, "Comments"));

        // Ownership passes to the pedigree and `ind` is empty afterwards, so the code below goes
        // through `added`. The index exists only once the symbol is in the pedigree.
        TSymbol *added = fPedigree.addSymbol(std::move(ind));
        const int index = fPedigree.indexOfSymbol(added);
        if (added->probandStatus() != noProband)
            fPedigree.addProband(added);
        // If an id occurs twice, the first individual keeps it. The later one is still placed and
        // can still get parents, since those go through fParentPartnerships, but lookups by id do
        // not reach it.
        if (!fByID.contains(id))
            fByID.insert(id, index);
        fParentPartnerships.emplace_back(index, number(row, "PrntMarID"));
    }
    placeIndividuals(yPointsDown);
}

// Turns the raw rows and columns into drawing positions in two passes: first the grid, flipped if
// needed and moved off the edge, then the pixel position. It touches only the symbols read by this
// load, which it finds through fParentPartnerships.
void TOrvane3Source::TLoad::placeIndividuals(bool yPointsDown)
{
    if (fByID.isEmpty())
        return;
    std::vector<TSymbol *> read;
    for (const auto &[index, marriage] : fParentPartnerships)
        read.push_back(fPedigree.getSymbol(index));
    int minRow = 9999;
    int maxRow = 0;
    for (const TSymbol *ind : read) {
        minRow = std::min(minRow, ind->row());
        maxRow = std::max(maxRow, ind->row());
    }
    // Moves a family that starts near the top edge down. With Y pointing down and rows 3 to 8, the
    // offset is 7 and the rows become 10 to 15; a family whose smallest row is 12 gets no offset.
    const int offset = minRow <= 10 ? 10 - minRow : 0;
    for (TSymbol *ind : read) {
        // With Y pointing up, the largest row is the top generation, so the order is reversed: of
        // rows 3 to 8 with offset 7, row 8 becomes 7 and row 3 becomes 12.
        ind->setRow(yPointsDown ? ind->row() + offset : maxRow - ind->row() + offset);
        ind->setCol(ind->col() + 10);
    }
    // The minimum has to be known for the whole family before any symbol moves, hence two loops.
    // Smallest pX and pY both end at 6 and distances are kept: pX values of 206 and 246 become 6
    // and 46.
    int minX = INT_MAX;
    int minY = INT_MAX;
    for (const TSymbol *ind : read) {
        minX = std::min(minX, ind->pX());
        minY = std::min(minY, ind->pY());
    }
    for (TSymbol *ind : read) {
        ind->setPX(ind->pX() - minX + 6);
        ind->setPY(ind->pY() - minY + 6);
    }
}

// Joins couples and gives the children their parents. It needs the complete fByID and
// fParentPartnerships, because a child's row names only its parents' partnership, not the parents
// themselves.
void TOrvane3Source::TLoad::readPartnerships()
{
    for (const QSqlRecord &row :
         rows(QStringLiteral("SELECT * FROM MARCORE WHERE PedID=? ORDER BY MARCORE.MarID;"),
              {fSource.fOrvane3PedID})) {
        // Both are positions in the pedigree, not version-3 ids; -1 means that the id was not
        // found among the individuals read.
        int mum = fByID.value(number(row, "Spouse1", -1), -1);
        int dad = fByID.value(number(row, "Spouse2", -1), -1);
        // A partnership that names someone who is not of this family has nobody to join.
        if (mum < 0 || dad < 0)
            continue;
        // The second spouse is the father unless that is not a man, or the first not a woman.
        if (fPedigree.getSymbol(dad)->sex() != male || fPedigree.getSymbol(mum)->sex() != female)
            std::swap(mum, dad);
        // A couple without issue is entered twice, in the no-issue list and with its attributes,
        // so that the reason text and the partnership's other data are kept too.
        const bool noIssue = flag(row, "NoIssue");
        if (noIssue)
            fPedigree.noIssueRelationshipList.Add(mum, dad, ptNormal);
        fPedigree.famAttributes().add(fPedigree.getSymbol(mum),
                                      fPedigree.getSymbol(dad),
                                      flag(row, "Consang"),
                                      noIssue,
                                      flag(row, "Informal"),
                                      ePartnershipTypes(number(row, "MarType")),
                                      text(row, "UMarID"),
                                      text(row, "Comments"),
                                      text(row, "NoIssueText"),
                                      0,
                                      0,
                                      rlDefault,
                                      -1,
                                      -1,
                                      0,
                                      false);
        // A partnership marked as without issue gives nobody parents, even if an individual's
        // PrntMarID names it.
        if (noIssue)
            continue;
        // A child belongs here when its PrntMarID equals this MarID, for example both 12. The
        // fallbacks differ, 0 for the child and -1 for the partnership, so two missing values do
        // not match each other.
        const int marriage = number(row, "MarID", -1);
        for (const auto &[index, parents] : fParentPartnerships) {
            if (parents != marriage)
                continue;
            // The same positions as above, after any swap, go to every child of the couple.
            TSymbol &child = *fPedigree.getSymbol(index);
            child.setMumID(mum);
            child.setDadID(dad);
        }
    }
}

// Attaches the recorded diseases to the individuals. The inner join leaves out diagnoses whose
// ManID has no row in MANIFEST, so each row here comes with its disease's record.
void TOrvane3Source::TLoad::readDiagnoses()
{
    for (const QSqlRecord &row :
         rows(QStringLiteral("SELECT INDMANIF.PedID, MANIFEST.Name, INDMANIF.IndID, INDMANIF.Age, "
                             "INDMANIF.Comments, INDMANIF.ManID FROM INDMANIF INNER JOIN MANIFEST "
                             "ON INDMANIF.ManID = MANIFEST.ManID WHERE INDMANIF.PedID=? ORDER BY "
                             "INDMANIF.IndID;"),
              {fSource.fOrvane3PedID})) {
        TSymbol *ind = byOrvane3ID(number(row, "IndID", -1));
        QString name = text(row, "Name");
        // Found without adding: the family's diseases joined the key with its details.
        const int disease = Manifestations().findByName(name, 0, 0, false, -1, QString());
        // Skips a diagnosis whose individual was not read or whose disease is not in the key; the
        // rest are still taken over.
        if (!ind || disease < 0)
            continue;
        int at = -1;
        bool changed = false;
        ind->addManifestation(disease, number(row, "Age", -1), 0, 0, 0, at, changed, -1);
    }
}

// Has to run after the family is stored, because the rows written here carry the ids that the
// pedigree database gave to the individuals and the family. If a query fails the copying just
// ends, and the stored family is not affected.
void TOrvane3Source::TLoad::copyUserFields()
{
    std::vector<orvane3::TUserField> fields;
    std::vector<QSqlRecord> values;
    try {
        for (const QSqlRecord &row :
             rows(QStringLiteral("SELECT * FROM UDFCORE ORDER BY FieldID;")))
            fields.push_back({number(row, "FieldID"), text(row, "Name"), text(row, "Format")});
        // Without field definitions there is no table to make, so the values are not even queried.
        if (fields.empty())
            return;
        values =
            rows(QStringLiteral("SELECT * FROM UDFDATA WHERE PedID=? ORDER BY IndID, FieldID;"),
                 {fSource.fOrvane3PedID});
    } catch (const TQueryFailed &) {
        return;
    }
    TPedigreeDataModule *module = fSource.fModule;
    if (!module)
        return;
    // The user database has a connection of its own, opened here on first need. If it cannot be
    // opened, or there is no module, the family stays loaded without these fields.
    TDataConnection &user = module->UserDataConnection;
    if (!user.Connected() && !module->openNamedConnection(user, QStringLiteral("UserDB")))
        return;
    const TSqlDialect *dialect = user.dialect();
    // The table name comes from the source file's name, so families loaded from the same file
    // share one table. Without a dialect from the connection, the Access one is used.
    const orvane3::TUserFieldTable table =
        orvane3::userFieldTable(orvane3::userFieldTableName(fSource.fDatabaseFile),
                                fields,
                                dialect ? *dialect : TSqlDialect::ofKind(dbtMSAccess));

    // Each individual's values by field, found by its version-3 id.
    std::map<int, QHash<int, QVariant>> byIndividual;
    for (const QSqlRecord &row : values) {
        // A value whose field has no definition is dropped, since its format would be unknown.
        const int field = number(row, "FieldID");
        const auto definition = std::find_if(
            fields.begin(), fields.end(), [field](const auto &f) { return f.fieldID == field; });
        if (definition == fields.end())
            continue;
        // Numbers and the one-character field keep their value in the fourth column, text and
        // flags in the fifth.
        const QChar kind = definition->format.isEmpty() ? u'0' : definition->format.at(0);
        // Positions count from 0 and rely on SELECT * giving the columns in table order. A format
        // starting with 2 is read at position 3, one starting with 3 at position 4, and an empty
        // format counts as 0 and also uses position 4.
        const int at = kind == u'1' || kind == u'2' || kind == u'4' ? 3 : 4;
        byIndividual[number(row, "IndID", -1)].insert(
            field,
            orvane3::userFieldValue(*definition, at < row.count() ? row.value(at) : QVariant()));
    }
    std::vector<orvane3::TUserFieldRow> written;
    for (const auto &[id, given] : byIndividual) {
        const TSymbol *ind = byOrvane3ID(id);
        // Without an id in the pedigree database there is nothing to tie the row to, so the
        // individual is passed over.
        if (!ind || ind->getDBID(PedigreeDB).isEmpty())
            continue;
        orvane3::TUserFieldRow row{ind->getDBID(PedigreeDB).toInt(), fPedigree.DBPedigreeID(), {}};
        // A row is written only if the individual has a value for each field of the table: with
        // three fields and two values it is left out. The values are added in the order of
        // table.fields, which is the order in which they are bound.
        bool complete = true;
        for (const orvane3::TUserField &field : table.fields) {
            complete = complete && given.contains(field.fieldID);
            row.values << given.value(field.fieldID);
        }
        if (complete)
            written.push_back(std::move(row));
    }
    orvane3::storeUserFields(user, table, written);
}

// Creates the table if it is not there yet, then inserts the rows. Returns false when there is no
// table name, when creating fails, or when at least one row could not be inserted.
bool orvane3::storeUserFields(TDataConnection &user,
                              const TUserFieldTable &table,
                              const std::vector<TUserFieldRow> &rows)
{
    if (table.table.isEmpty())
        return false;
    // Table names are compared as the engines compare them: without regard to case (a server
    // may even keep them in lower case).
    if (!user.database().tables(QSql::Tables).contains(table.table, Qt::CaseInsensitive)) {
        // Refused fields are reported only when the table is created, so later families from the
        // same source do not repeat the warnings.
        for (const QString &refusal : table.refused)
            showMessageDialog(kAddingTitle, refusal, QString(), cbOK, 0, tiWarning);
        for (const QString &statement : table.statements) {
            // The first failing statement ends the whole call, before any row is inserted into a
            // table that may be incomplete.
            if (!user.run(statement).ok()) {
                showDBErrors(user.connection());
                return false;
            }
        }
        showMessageDialog(
            kAddingTitle,
            QStringLiteral("Note that the additional data records will not be visible until you "
                           "restart the program. \r\nThe tables are read when the program is "
                           "starting up."),
            QStringLiteral("The table name is \"") + table.table
                + QStringLiteral("\" and the data is edited in the \"User DB info\" tab on the "
                                 "individual data dialog."),
            cbOK,
            0,
            tiInformation);
    }
    // Each row is run on its own, with no transaction around them: a failing one is reported and
    // makes the result false, while the rows before and after it are kept.
    bool stored = true;
    for (const TUserFieldRow &row : rows) {
        // The order must match the placeholders of table.insert: the individual's id, the
        // pedigree's id, then the field values.
        QVariantList bound{row.accessionNo, row.pedigreeID};
        bound += row.values;
        if (!user.run(table.insert, bound).ok()) {
            showDBErrors(user.connection());
            stored = false;
        }
    }
    return stored;
}

// ---- the source ----

TOrvane3Source::TOrvane3Source(QObject *owner,
                               TPedigreeDataModule *module,
                               TDatabaseSource database,
                               TFindFamily findFamily)
    : TPedigreeSources(owner)
    , fModule(module)
    , fDatabase(std::move(database))
    , fFindFamily(std::move(findFamily))
    , fOrvane3(QStringLiteral("Orvane3Connection"))
{
    sourceName = QStringLiteral("Orvane3 Database");
}

TOrvane3Source::~TOrvane3Source() = default;

// Asks the callback each time rather than keeping the pointer. nullptr means there is nowhere to
// store, and getPedigree then stops before reading the family.
TPedigreeDBSource *TOrvane3Source::database() const
{
    return fDatabase ? fDatabase() : nullptr;
}

// Thousands are ignored, so 717 and 5717 are both accepted while 702 is not.
bool TOrvane3Source::actionsVersionNumber(int num)
{
    const int code = num % 1000;
    return code == kByNumber || code == kFound || code == kBatch;
}

void TOrvane3Source::closeConnections()
{
    TPedigreeSources::closeConnections();
    if (fOrvane3.Connected())
        fOrvane3.Close();
}

// Makes a real attempt to open the connection, and its outcome also serves the later loads.
bool TOrvane3Source::connectionIsAvailable()
{
    return openConnection(true);
}

// Tries once and remembers the outcome: while connectionTried is set, later calls return the first
// result, a failure included, with no new attempt or message. `silent` holds back this method's
// own dialogs, not the database's error report.
bool TOrvane3Source::openConnection(bool silent)
{
    if (connectionTried)
        return connectionset;
    connectionTried = true;
    const TDBConnections &list = DBConnections();
    const QString stored =
        list.hasBeenLoaded ? list.Connections[std::size_t(Orvane3DB)].connectionStr : QString();
    const QString file = namedDatabase(stored);
    if (!file.isEmpty() && jetcopy::isJetFile(file)) {
        // This system reads no Access file itself: its SQLite copy stands in for it.
        fDatabaseFile = file;
        // fDatabaseFile keeps the path of the Access file while the connection opens the copy, so
        // the batch name and the user table name follow the file the user knows.
        const jetcopy::TCopy copy = jetcopy::sqliteCopy(file, folders::perUserDataFolder());
        // An empty file name means the copy failed and copy.error says why. Returning here keeps
        // the general message at the end from following this one.
        if (copy.file.isEmpty()) {
            if (!silent)
                showMessageDialog(kCheckingTitle,
                                  QStringLiteral("Unable to read the Orvane3 Access database."),
                                  copy.error,
                                  cbOK,
                                  0,
                                  copy.toolsMissing ? tiInformation : tiError);
            return connectionset = false;
        }
        // The string still names the Jet provider although the file behind it is the SQLite copy.
        fOrvane3.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                                     + connectionItemValue(copy.file));
        connectionset = fOrvane3.Open();
        if (!connectionset)
            showDBErrors(fOrvane3.connection());
    } else {
        connectionset =
            fModule && fModule->openNamedConnection(fOrvane3, QStringLiteral("Orvane3DB"));
        // On this path the file is taken from the connection string as it stands after a
        // successful opening.
        if (connectionset)
            fDatabaseFile = namedDatabase(fOrvane3.ConnectionString());
    }
    if (!connectionset && !silent)
        showMessageDialog(kCheckingTitle,
                          QStringLiteral("Unable to open Orvane3 data source."),
                          QStringLiteral("Please check that the Orvane3 .mdb file is available."),
                          cbOK,
                          0,
                          tiInformation);
    return connectionset;
}

// Empties the list and resets the position before anything can fail, so a failed start leaves no
// families from an earlier batch. An empty database or an unknown file name also gives false.
bool TOrvane3Source::initOrvane3Batch(int &numFamilies)
{
    numFamilies = 0;
    fBatch.clear();
    fBatchNext = 0;
    if (!openConnection(false))
        return false;
    TStatementResult read =
        fOrvane3.run(QStringLiteral("SELECT PedID FROM PEDCORE ORDER BY PedID;"),
                     {},
                     eStatementUse::suForwardOnly);
    if (!read.ok()) {
        showDBErrors(fOrvane3.connection());
        return false;
    }
    // Ids are kept as text because they travel as pedigree numbers; readDetails turns them back
    // into integers.
    while (read.query.next())
        fBatch.push_back(read.query.value(0).toString().trimmed());
    read.query.finish();
    numFamilies = int(fBatch.size());
    fDatabaseName = fDatabaseFile;
    return !fBatch.empty() && !fDatabaseName.isEmpty();
}

// At the end of the list it returns false and leaves `id` as it was.
bool TOrvane3Source::nextOrvane3Batch(QString &id)
{
    if (fBatchNext >= fBatch.size())
        return false;
    id = fBatch[fBatchNext++];
    return true;
}

// Returns 0 when the family is loaded and stored. -2 means it was refused, cancelled, not found or
// could not be created in the database; -1 means that saving failed after that or that an
// exception stopped it.
int TOrvane3Source::getPedigree(int inputType,
                                TPedigree &pedigree,
                                QString &addPedInfo,
                                const TCheckDBPedigree &checkDBPed,
                                bool &manifestationBoxSet,
                                bool appending)
{
    // Every load stores what it reads.
    if (sources::refuseReadOnlyUser(kLoadingTitle))
        return -2;
    input3Type = inputType % 1000;
    const bool batch = input3Type == kBatch;
    // Taken before the base-class call and put back after it, so the number asked for survives
    // whatever that call does to the pedigree.
    const QString given = pedigree.PedigreeNumber();
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
    pedigree.setPedigreeNumber(given);
    setBasePedigree(&pedigree);

    if (!openConnection(false)) {
        if (batch)
            writeBatchLogLine(kFailedLine + QStringLiteral("no connection to the database"));
        else
            showMessageDialog(kLoadingTitle,
                              QStringLiteral("No Orvane3 connection available"),
                              QStringLiteral("Please ask the database administrator to check "
                                             "the connection."),
                              cbCancel,
                              0,
                              tiError);
        return -2;
    }
    TPedigreeDBSource *db = database();
    if (!db)
        return -2;

    pedigree.setOtherDBType(Orvane3DB);
    // One object serves the whole load, because copyUserFields at the end needs the id table that
    // readIndividuals built.
    TLoad load(*this, pedigree, batch);
    QString why;
    if (input3Type == kFound) {
        // Repeats until a family is read. An empty number from the search ends the load, as does
        // any answer but OK to the question below.
        for (;;) {
            const QString number = fFindFamily ? fFindFamily(parent(), fOrvane3) : QString();
            if (number.isEmpty())
                return -2;
            pedigree.setPedigreeNumber(number);
            const TLoad::eDetails details = load.readDetails(number, why);
            if (details == TLoad::eDetails::read)
                break;
            // The database's report has told why: the family is not unknown.
            if (details == TLoad::eDetails::failed)
                return -2;
            if (showMessageDialog(kDetailsTitle,
                                  QStringLiteral("No Orvane3 pedigree number \"") + number
                                      + QStringLiteral("\"\r\nor author is invalid"),
                                  QString(),
                                  cbOK | cbCancel,
                                  0,
                                  tiQuestion)
                != mrOk)
                return -2;
        }
    } else if (const TLoad::eDetails details = load.readDetails(given, why);
               details != TLoad::eDetails::read) {
        // A family that cannot be read is not loaded, whatever the answer: no other family's
        // details stand in for it. A batch logs it and asks nobody; a failing database has
        // been reported.
        if (batch || details == TLoad::eDetails::failed) {
            // `why` is empty when the database failed, and rows has already logged that error in a
            // batch, so it is not logged twice.
            if (!why.isEmpty())
                writeBatchLogLine(kFailedLine + why);
            return -2;
        }
        showMessageDialog(kDetailsTitle,
                          QStringLiteral("No pedigree number \"") + given
                              + QStringLiteral("\"\r\nor author is invalid"),
                          QString(),
                          cbOK | cbCancel,
                          0,
                          tiQuestion);
        return -2;
    }

    // Each step is read only when the one before it was.
    try {
        // A failing query skips the steps after it. If the partnerships cannot be read, the family
        // is stored with its annotations and individuals but without parents or diagnoses.
        load.readAnnotations();
        load.readIndividuals();
        load.readPartnerships();
        load.readDiagnoses();
    } catch (const TQueryFailed &) {
        // Reported where it failed; what was read is stored.
    }

    // The check is made on the family as read, but its result is told only at the very end, once
    // the family is stored.
    const sources::TStoreCheck check = sources::checkBeforeStoring(pedigree, db);
    // The family's row, its individuals and its diseases are one transaction: a load that
    // fails leaves nothing stored and nothing in memory points at a row that was not kept.
    const int diseasesBefore = Manifestations().numManifestations();
    TWriteTransaction transaction(*db);
    // A rollback takes back the rows but not the ids already written into objects in memory. The
    // pedigree's ids are therefore cleared and its number and the database's current one go back
    // to -1.
    const auto forgetStored = [&] {
        transaction.rollback();
        pedigree.ClearDBIDs(false);
        pedigree.setDBPedigreeID(-1);
        db->IntPedigreeID = -1;
        for (int i = diseasesBefore; i < Manifestations().numManifestations(); ++i)
            if (TManifestation *disease = Manifestations().getManifestation(i))
                disease->setDBID(-1);
    };
    try {
        if (db->createPedigreeInDB(pedigree, true, true, nullptr, true) != cpOK) {
            forgetStored();
            return -2;
        }
        History().AddHistoryString(kNumberHistory, pedigree.PedigreeNumber());
        manifestationBoxSet = Manifestations().posX() + Manifestations().posY() != 0;
        pedigree.setFromDatabase(true);
        // The order matters: commit is tried only if savePedigree succeeded, and a failure of
        // either one undoes the creation of the family as well.
        if (!db->savePedigree(pedigree, false) || !transaction.commit()) {
            forgetStored();
            if (batch)
                writeBatchLogLine(kFailedLine + QStringLiteral("the family could not be stored"));
            return -1;
        }
    } catch (const std::exception &error) {
        // The writer that failed has shown the database's report.
        forgetStored();
        if (batch)
            writeBatchLogLine(kFailedLine + QString::fromUtf8(error.what()));
        return -1;
    }
    fDataSource = true;
    // Left until after the commit, when the stored ids are final. This writes through another
    // connection, outside the transaction, and its outcome does not change the result of the load.
    load.copyUserFields();
    sources::tellStoreCheck(check, kLoadingTitle);
    return 0;
}
