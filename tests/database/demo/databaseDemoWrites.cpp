// The writing half of the database demonstration: a family stored whole and loaded back, the
// incremental updates of the fixture family, a snapshot, a stored risk result and a family
// collected as statements for another database.

#include "databaseDemoWrites.h"

#include "TFixtureFamilies.h"
#include "TRoundTripFamily.h"
#include "admin/uUserDetails.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"

#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Indexed by the numeric value of eSymInfo, so the order has to follow the enumeration. Swapping
// two entries would still compile, but updates would then print statements under the wrong name.
const char *const kSymInfoNames[] = {"siDelete",
                                     "siHidden",
                                     "siMum",
                                     "siDad",
                                     "siPx",
                                     "siPy",
                                     "siTwinID",
                                     "siPregnancyNum",
                                     "siPregnancyType",
                                     "siHideInfo",
                                     "siSymSet",
                                     "siIndState",
                                     "siProbandStatus",
                                     "siAdoptionStatus",
                                     "siFirstName",
                                     "siSurname",
                                     "siSex",
                                     "siNumInd",
                                     "siEthnicity",
                                     "siMaidenName",
                                     "siKnownAs",
                                     "siPreviousName",
                                     "siDOB",
                                     "siDOD",
                                     "siAge",
                                     "siAddress1",
                                     "siAddress2",
                                     "siCity",
                                     "siCounty",
                                     "siCountry",
                                     "siZip",
                                     "siNHSNum",
                                     "siComment",
                                     "siAddInfo",
                                     "siNoIssue",
                                     "siNoIssueReason",
                                     "siDetailsHidden",
                                     "siID",
                                     "siProbandPos",
                                     "siSurrogateOrDonor",
                                     "siRezuzDB",
                                     "siAnchors",
                                     "siPopupInfo",
                                     "siOtherDBID",
                                     "siRiskInfo",
                                     "siHapBar",
                                     "siPaBar",
                                     "siMaBar",
                                     "siHNVerified",
                                     "siHNFormat",
                                     "siTested"};
// Follows the order of eRelInfo, as updates casts the same index to the enumerator and uses it to
// pick the name.
const char *const kRelInfoNames[] = {"riRelType",
                                     "riNoIssue",
                                     "riNoIssueReason",
                                     "riMarriageType",
                                     "riInformal",
                                     "riConsanguineous",
                                     "riXShift",
                                     "riYShift",
                                     "riUserMarriageID",
                                     "riComments",
                                     "riColour",
                                     "riPossible"};
// Follows the order of ePedInfo. The list of values in updates relies on this order too, so a new
// enumerator needs an entry in both places.
const char *const kPedInfoNames[] = {"piName",
                                     "piNumber",
                                     "piReason",
                                     "piGroup",
                                     "piDateRev",
                                     "piWhoRev",
                                     "piComment",
                                     "piDeletionNum",
                                     "piNumSymbols",
                                     "piCIO",
                                     "piCIOBy",
                                     "piCIODate",
                                     "piCIOConnections",
                                     "piAnchors",
                                     "piFamConsang",
                                     "piDateTaken"};
const char *const kPedSourceInfoNames[] = {"psiPedigreeSourceID",
                                           "psiPedigreeID",
                                           "psiUpdateDate",
                                           "psiSourceKind",
                                           "psiSourceID",
                                           "psiOtherSourceID",
                                           "psiComment"};
// Stops the build when an enumerator is added or removed without its name. Only the number of
// entries is compared, not their order.
static_assert(std::size(kSymInfoNames) == enumCount<eSymInfo>);
static_assert(std::size(kRelInfoNames) == enumCount<eRelInfo>);
static_assert(std::size(kPedInfoNames) == enumCount<ePedInfo>);
static_assert(std::size(kPedSourceInfoNames) == enumCount<ePedSourceInfo>);

// Makes the kind of a value visible in the printout: text is quoted, so an empty text shows as ""
// and is not mistaken for NULL, and the number 12 shows as 12 while the text 12 shows as "12".
QString valueText(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    // Only the size is printed, since binary content would flood the output and could not be read
    // there.
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    return value.toString();
}

// Prints every statement a connection runs while it lives, with its values.
class TPrintedStatements
{
public:
    explicit TPrintedStatements(QTextStream &out)
        : fOut(out)
    {
        // SELECT statements are left out before the count is raised, so count() tells how many
        // other statements were seen. A member whose save merely reads is therefore reported as
        // having no statement.
        fRecording.emplace([this](const QString &sql, const QVariantList &values) {
            if (sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                return true;
            QStringList texts;
            for (const QVariant &v : values)
                texts << valueText(v);
            fOut << "    " << sql << '\n';
            if (!texts.isEmpty())
                fOut << "      values: " << texts.join(QStringLiteral(", ")) << '\n';
            ++fCount;
            return true;
        });
    }
    // The recording callback holds this pointer. A copy would leave that callback writing to the
    // first object, so copying is ruled out.
    TPrintedStatements(const TPrintedStatements &) = delete;
    TPrintedStatements &operator=(const TPrintedStatements &) = delete;

    int count() const { return fCount; }

private:
    QTextStream &fOut;
    int fCount = 0;
    // Declared last and filled in the constructor body: recording starts once the stream and the
    // counter exist, and ends before they are destroyed, so the callback does not reach dead
    // members.
    std::optional<TFreshInstance<TStatementRecorder>> fRecording;
};

// Answers 0 when the family was loaded. A load for writing leaves the family locked, so the
// callers pair it with clearPedigreeLock.
int loadFamily(TPedigreeDBSource &source, const QString &number, TPedigree &pedigree)
{
    QString info = number;
    bool boxSet = false;
    return source.getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false);
}

// Called before and after a step to see whether rows were added or removed. Equal maps do not show
// that the contents are equal, as an UPDATE leaves the counts alone. A table that cannot be
// counted is left out of the map, and asking for it with value() then gives 0.
QMap<QString, int> rowCounts(const QSqlDatabase &db)
{
    QMap<QString, int> counts;
    for (const QString &table : db.tables()) {
        QSqlQuery q(db);
        // A table name cannot be bound as a parameter, so it is joined to the text. The names come
        // from the database's own list of tables.
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next())
            counts[table] = q.value(0).toInt();
    }
    return counts;
}

// The schema and the fixture families, when the database does not hold them yet.
bool ensureFixtures(TPedigreeDataModule &module, QTextStream &out)
{
    QSqlDatabase db = module.PedigreeDBConnection.database();
    QString error;
    bool ok = true;
    if (!db.tables().contains(QStringLiteral("Pedigrees"), Qt::CaseInsensitive))
        ok = createSchema(db, eSchemaDatabase::sdPedigree, &error);
    QSqlQuery q(db);
    // One row of Tests stands for the whole set of families: if it is there, nothing is written.
    // When the schema could not be created, ok is false and the query is not run.
    const bool present = ok && q.exec(QStringLiteral("SELECT COUNT(*) FROM Tests WHERE TestID=701"))
                         && q.next() && q.value(0).toInt() > 0;
    // Ends the read before the families are written, since an open result can hold a lock that
    // stands in the way of writing on the same database.
    q.finish();
    if (ok && !present)
        ok = fixtures::loadFixtureFamilies(db, &error);
    if (!ok)
        out << "The fixture families could not be written: " << error << '\n';
    return ok;
}

// The fixture families present, and family "10" loaded (and locked) for writing.
bool openShowcase(TPedigreeDataModule &module,
                  TPedigreeDBSource &source,
                  TPedigree &pedigree,
                  QTextStream &out)
{
    // The load is not tried when the fixtures are missing. After true the caller owns the lock and
    // has to release it; after false the callers return 1 at once.
    return ensureFixtures(module, out) && loadFamily(source, QStringLiteral("10"), pedigree) == 0;
}

// ---- roundtrip ----

int roundTrip(TPedigreeDataModule &module, const TWriteOptions &options, QTextStream &out)
{
    // Optional so that it can be filled inside the if below and still last to the end of the
    // function, covering both the storing and the reloading.
    std::optional<TDateFormatGuard> dates;
    // A default-constructed QLocale takes over the current default, so this has to be read before
    // setDefault changes it. It is put back at the end.
    const QLocale formerLocale;
    if (options.dayFirst) {
        // Formatting that follows the process default now writes 0.5 as 0,5, and the date format
        // in force turns 6 May 2024 into 06.05.2024. A value stored in the process format and read
        // in another would show up as a difference.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        dates.emplace(QStringLiteral("DD.MM.YYYY"), QLatin1Char('.'));
        out << "Process formats: day first (DD.MM.YYYY), decimal comma\n";
    }
    QObject owner;
    TPedigreeDBSource source(&owner, &module);
    // Covers both families: original and loaded refer to diseases by their position in this one
    // key, which the comparison depends on.
    const TFreshInstance<TManifestations> key;
    TPedigree original;
    roundtrip::buildFamily(original);
    // The time down to the millisecond makes the number new for each run, for example "Round trip
    // 20240506120000123", so the reload by number finds this family and not one from an earlier
    // run. The family stays in the database afterwards.
    original.setPedigreeNumber(QStringLiteral("Round trip ")
                               + clockNow().toString(QStringLiteral("yyyyMMddHHmmsszzz")));
    const createPedResults created =
        source.createPedigreeInDB(original, true, true, nullptr, false);
    // The family has to be created before it can be saved; when creating fails, saving is skipped
    // and the result counts as not saved.
    const bool saved = created == cpOK && source.savePedigree(original, false);
    out << "Stored \"" << original.PedigreeNumber() << "\" (" << original.numSymbols()
        << " individuals, " << original.numRelationships() << " partnerships, "
        << original.numAnnotations() << " annotations) as id " << original.DBPedigreeID() << ": "
        << (saved ? "saved" : "NOT saved") << '\n';
    int result = saved ? 0 : 1;
    if (saved) {
        // Released before the reload, so that the family is free when it is opened a second time.
        source.clearPedigreeLock(original.DBPedigreeID());
        TPedigree loaded;
        const int load = loadFamily(source, original.PedigreeNumber(), loaded);
        out << "Reloaded by number (601): " << load << '\n';
        // The list is also empty when the load failed. That is why load is tested before the list
        // below: an empty list alone does not mean that the families agree.
        const QStringList differences =
            load == 0 ? roundtrip::differences(original, loaded) : QStringList{};
        if (load != 0)
            result = 1;
        else if (differences.isEmpty())
            out << "No difference\n";
        else {
            for (const QString &line : differences)
                out << "  DIFFERENCE " << line << '\n';
            result = 1;
        }
        source.clearPedigreeLock(loaded.DBPedigreeID());
    }
    QLocale::setDefault(formerLocale);
    return result;
}

// ---- updates ----

int updates(TPedigreeDataModule &module, const TWriteOptions &options, QTextStream &out)
{
    // Saves one enumerator at a time, in a set with a single element, so that the printed
    // statements can be assigned to exactly that member. The four sections follow one pattern: an
    // individual, a partnership, the pedigree and an information source.
    QObject owner;
    TPedigreeDBSource source(&owner, &module);
    TPedigree pedigree;
    if (!openShowcase(module, source, pedigree, out))
        return 1;
    // The permissions are dropped after openShowcase, because the fixtures may still have to be
    // written and the family is to be opened for writing first. The user ID stays the same, so the
    // permissions are what differs between the two runs.
    if (options.readOnly) {
        TUserRow reader;
        reader.userID = UserDetails().userID();
        reader.isValid = true;
        UserDetails().fillFromLogOn(reader);
        out << "As a user who may only read: no statement is expected\n";
    }
    // Everything written here is rolled back at the end: the fixture family stays as it was.
    const bool began = source.beginTransaction();
    // Takes the first visible individual with a mother and a first name, so that those fields have
    // something to write. If there is none, the first individual of the family has to do.
    TSymbol *ind = nullptr;
    for (int i = 0; i < pedigree.numSymbols() && !ind; ++i)
        if (pedigree.getSymbol(i)->visible() && pedigree.getSymbol(i)->MumID() >= 0
            && !pedigree.getSymbol(i)->FirstName().isEmpty())
            ind = pedigree.getSymbol(i);
    if (!ind)
        ind = pedigree.getSymbol(0);
    int printed = 0;
    // Runs one save under its own recorder, which is gone when the call ends, so statements
    // between two members are not printed. An exception is reported and the next member still gets
    // its turn; statements seen before the exception are counted.
    auto member = [&](const QString &name, const std::function<void()> &write) {
        out << name << ":\n";
        TPrintedStatements statements(out);
        try {
            write();
        } catch (const std::exception &error) {
            out << "    failed: " << error.what() << '\n';
        }
        if (statements.count() == 0)
            out << "    (no statement)\n";
        printed += statements.count();
    };

    out << "\nIndividual " << ind->generalID() << " (id " << ind->getDBID(PedigreeDB) << ")\n";
    // The index is cast to the enumerator, which relies on the values running from 0 without gaps.
    for (int m = 0; m < enumCount<eSymInfo>; ++m)
        member(QLatin1String(kSymInfoNames[m]),
               [&] { source.saveIndDetail(setSymInfo{eSymInfo(m)}, *ind, pedigree); });

    if (pedigree.famAttributes().number() > 0) {
        const TFamAttributes &stored = *pedigree.famAttributes().getAttributes(0);
        // saveRelationship takes a TRelationship, so one is put together from the stored
        // attributes. Only the partners, the id, the comments, the name and the line colour are
        // carried over; the other members print what a new TRelationship holds, not what is
        // stored.
        TRelationship relationship;
        relationship.setMum(stored.Mum());
        relationship.setDad(stored.Dad());
        relationship.setPedigreeDBID(stored.relDBID());
        relationship.setComments(stored.Comments());
        relationship.setName(stored.name());
        relationship.setLineColour(stored.LineColour());
        out << "\nPartnership " << stored.relDBID() << '\n';
        for (int m = 0; m < enumCount<eRelInfo>; ++m)
            member(QLatin1String(kRelInfoNames[m]), [&] {
                source.saveRelationship(setRelInfo{eRelInfo(m)}, relationship, pedigree, nullptr);
            });
    }

    out << "\nPedigree " << pedigree.DBPedigreeID() << '\n';
    // One sample value per enumerator of ePedInfo, in the same order: index 2 goes to piReason,
    // index 13, an empty string, to piAnchors. The static_assert checks do not cover this list.
    // Single quotes and a backslash are included because they are the characters that break a
    // statement when joined to it unescaped.
    const QStringList values{QStringLiteral("O'Brien \\ family"),
                             QStringLiteral("10"),
                             QStringLiteral("Review 'reason'"),
                             QStringLiteral("3"),
                             QStringLiteral("06/05/2024"),
                             QStringLiteral("reviewer"),
                             QStringLiteral("Comment with 'quotes'"),
                             QStringLiteral("4"),
                             QString::number(pedigree.numSymbols()),
                             QStringLiteral("0"),
                             QStringLiteral("adm1"),
                             QStringLiteral("2024-05-06 12:00:00"),
                             QStringLiteral("here | there"),
                             QString(),
                             QStringLiteral("1"),
                             QStringLiteral("06/05/2024")};
    // The list of values has one element to match the set with one element; values[m] and the name
    // are picked by the same index.
    for (int m = 0; m < enumCount<ePedInfo>; ++m)
        member(QLatin1String(kPedInfoNames[m]),
               [&] { source.refreshPedigreeData(pedigree, setPedInfo{ePedInfo(m)}, {values[m]}); });

    if (pedigree.DetailsOfSources().num() > 0) {
        // A reference into the loaded pedigree, not a copy: the values printed are those that came
        // with the load.
        TPedigreeSourceDetail &detail = *pedigree.DetailsOfSources().getSource(0);
        out << "\nInformation source " << detail.PedigreeSourceID() << '\n';
        for (int m = 0; m < enumCount<ePedSourceInfo>; ++m)
            member(QLatin1String(kPedSourceInfoNames[m]), [&] {
                source.updatePedigreeSource(setPedSourceInfo{ePedSourceInfo(m)}, pedigree, detail);
            });
    }
    // Passes on what beginTransaction reported, so the rollback refers to the transaction begun
    // here.
    source.rollbackTransaction(began);
    // Comes after the rollback on purpose of order: released inside the transaction, the lock
    // would be restored by the rollback and the family would stay locked.
    source.clearPedigreeLock(pedigree.DBPedigreeID());
    out << "\n" << printed << " statements printed; all rolled back\n";
    // Once the family is open, only a read-only run can end with 1: a single printed statement
    // means that a write was issued without permission. In a normal run a failed member is printed
    // but does not change the exit code.
    return options.readOnly && printed > 0 ? 1 : 0;
}

// ---- snapshot ----

QByteArray demoPicture()
{
    // Has to give the same bytes at each call, because snapshot writes them to the file and later
    // compares the stored picture with a second call.
    return QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"80\">"
        "<rect x=\"10\" y=\"10\" width=\"30\" height=\"30\" fill=\"none\" stroke=\"black\"/>"
        "<circle cx=\"90\" cy=\"25\" r=\"15\" fill=\"red\" stroke=\"black\"/>"
        "<line x1=\"40\" y1=\"25\" x2=\"75\" y2=\"25\" stroke=\"black\"/>"
        "<line x1=\"57\" y1=\"25\" x2=\"57\" y2=\"60\" stroke=\"black\"/>"
        "<polygon points=\"57,60 47,75 67,75\" fill=\"none\" stroke=\"black\"/></svg>");
}

// Success means that saveSnapshot did what the presence of the file calls for, so with --no-file a
// run that stores nothing is the successful one.
int snapshot(TPedigreeDataModule &module, const TWriteOptions &options, QTextStream &out)
{
    QObject owner;
    TPedigreeDBSource source(&owner, &module);
    TPedigree pedigree;
    if (!openShowcase(module, source, pedigree, out))
        return 1;
    // The name is asked from the class that stores the snapshot, so the picture is put where
    // saveSnapshot expects it.
    const QString file = TPedigreeDBSource::snapshotFileName();
    if (options.noFile) {
        // A picture left by an earlier run would otherwise be stored, and the case without a file
        // would not be shown.
        QFile::remove(file);
        out << "No snapshot file at " << file << '\n';
    } else {
        // Opening a QFile for writing creates the file but not its folder.
        folders::makeFolder(folders::perUserDataFolder(), true);
        // Local to this block, so the file is closed, and its buffer written out, before
        // saveSnapshot runs.
        QFile picture(file);
        if (!picture.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || picture.write(demoPicture()) < 0)
            return 1;
        out << "Snapshot file written: " << file << '\n';
    }
    const QSqlDatabase db = module.PedigreeDBConnection.database();
    // A table that is missing from the map counts as 0 here.
    const int before = rowCounts(db).value(QStringLiteral("pedigreeSnapshots"));
    const bool stored = source.saveSnapshot(pedigree, QStringLiteral("Demo 'snapshot' \\ one"));
    const int after = rowCounts(db).value(QStringLiteral("pedigreeSnapshots"));
    out << "saveSnapshot: " << (stored ? "stored" : "nothing stored") << "; rows " << before
        << " -> " << after << '\n';
    QSqlQuery q(db);
    // Rows of other families and earlier runs are listed too, as the query has no condition. The
    // order by date matters: bytes keeps the picture of the last row, which has to be the newest
    // one for the comparison below.
    if (after > before
        && q.exec(QStringLiteral("SELECT pedigreeSnapshotID, userID, pedigreeID, snapshotDate, "
                                 "Comment, EMF FROM pedigreeSnapshots ORDER BY snapshotDate"))) {
        QByteArray bytes;
        while (q.next()) {
            out << "  row " << q.value(0).toString() << ", user " << q.value(1).toString()
                << ", pedigree " << q.value(2).toString() << ", date " << q.value(3).toString()
                << ", comment \"" << q.value(4).toString() << "\", "
                << q.value(5).toByteArray().size() << " bytes\n";
            bytes = q.value(5).toByteArray();
        }
        // A name of its own, so the copy from the database does not overwrite the picture it is
        // compared with.
        const QString copy = folders::perUserDataFolder() + QStringLiteral("snapshotFromDB.svg");
        QFile written(copy);
        if (written.open(QIODevice::WriteOnly | QIODevice::Truncate))
            written.write(bytes);
        // The outcome of this comparison is printed only; the exit code depends on stored alone.
        out << "The EMF bytes written out to " << copy << " are "
            << (bytes == demoPicture() ? "the same as" : "NOT the same as") << " the file\n";
    }
    source.clearPedigreeLock(pedigree.DBPedigreeID());
    // Stored with a file, or not stored without one, gives 0; the two mixed cases give 1. With
    // --no-file, stored is false and !options.noFile is false, so they are equal and the result is
    // 0.
    return stored == !options.noFile ? 0 : 1;
}

// ---- result ----

int result(TPedigreeDataModule &module, const TWriteOptions &, QTextStream &out)
{
    QObject owner;
    TPedigreeDBSource source(&owner, &module);
    TPedigree pedigree;
    if (!openShowcase(module, source, pedigree, out))
        return 1;
    // Copied as plain numbers, because geneticMarkerBox() refers to another instance once the box
    // is replaced below.
    const int x = geneticMarkerBox().posX();
    const int y = geneticMarkerBox().posY();
    out << "Marker box at (" << x << ", " << y << ")\n";
    // The sample texts hold a comma, double quotes and a character outside ASCII, which plain
    // words would not exercise.
    source.storeCalcResults(pedigree,
                            QStringLiteral("BOADICEA"),
                            {QStringLiteral("Carrier probability 0,12"),
                             QStringLiteral("BRCA1, BRCA2 \"both\""),
                             QStringLiteral("odd ¬ mark")},
                            12);
    out << "Risk result stored at " << clockNow().toString(Qt::ISODate) << '\n';
    source.clearPedigreeLock(pedigree.DBPedigreeID());
    // A new box and a new key take the place of the filled ones, so the position read afterwards
    // has to come from the reload. With the old box still in place, the comparison could succeed
    // without anything having been read.
    const TFreshInstance<TGeneticMarkerBox> reloadedMarkerBox;
    const TFreshInstance<TManifestations> reloadedKey;
    TPedigree reloaded;
    if (loadFamily(source, QStringLiteral("10"), reloaded) != 0)
        return 1;
    out << "Reloaded: marker box at (" << geneticMarkerBox().posX() << ", "
        << geneticMarkerBox().posY() << ")"
        << (geneticMarkerBox().posX() == x && geneticMarkerBox().posY() == y ? ", where it was"
                                                                             : ", MOVED")
        << '\n';
    source.clearPedigreeLock(reloaded.DBPedigreeID());
    // Both coordinates have to match; the same test chooses the text printed above.
    return geneticMarkerBox().posX() == x && geneticMarkerBox().posY() == y ? 0 : 1;
}

// ---- sql ----

int sql(TPedigreeDataModule &module, const TWriteOptions &options, QTextStream &out)
{
    // Does not use openShowcase, because the family may be another one than "10".
    if (!ensureFixtures(module, out))
        return 1;
    QObject owner;
    TPedigreeDBSource source(&owner, &module);
    const QString number = options.number.isEmpty() ? QStringLiteral("10") : options.number;
    TPedigree copy;
    if (loadFamily(source, number, copy) != 0)
        return 1;
    // The rest works on the family in memory and collects statements instead of writing, so the
    // lock is not needed any longer.
    source.clearPedigreeLock(copy.DBPedigreeID());
    // As a copy to another database clears them.
    copy.ClearDBIDs(false);
    copy.PrepareForCopy();

    const QSqlDatabase db = module.PedigreeDBConnection.database();
    // Taken after the load and before the collecting, so a row that collecting adds to or removes
    // from this database shows up in the comparison.
    const QMap<QString, int> before = rowCounts(db);
    QStringList list;
    // Given a list, createPedigreeInDB collects instead of writing. The test for an empty list
    // protects removeFirst below, which requires at least one entry.
    const bool created =
        source.createPedigreeInDB(copy, true, true, &list, false) == cpOK && !list.isEmpty();
    if (created)
        list.removeFirst(); // the new family's id, not a statement
    // Works on the list without the id, so that each entry can later be written out and executed
    // as a statement.
    const bool collected = created && source.saveSQLPedigree(copy, list);
    const bool unchanged = rowCounts(db) == before;
    out << "Collected " << list.size() << " statements for \"" << number
        << "\": " << (collected ? "complete" : "FAILED") << "; the database's row counts are "
        << (unchanged ? "unchanged" : "CHANGED") << '\n';
    // The statements are run elsewhere as plain text, with nothing bound to them. One that still
    // contained ":param" would lack its value there.
    bool complete = true;
    for (const QString &statement : list)
        complete = complete && !statement.contains(QLatin1String(":param"));
    out << (complete ? "Every statement is complete\n" : "A statement holds a parameter marker\n");

    // Only the per-user folder is created below; a path given with --out has to lie in a folder
    // that exists.
    const QString file = options.outFile.isEmpty()
                             ? folders::perUserDataFolder() + QStringLiteral("family.sql")
                             : options.outFile;
    folders::makeFolder(folders::perUserDataFolder(), true);
    QFile sqlFile(file);
    // Each statement is followed by a line break, which text mode turns into the platform's own.
    // The file is also written when the collecting failed, so what was collected can be looked at.
    if (sqlFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        for (const QString &statement : list)
            sqlFile.write(statement.toUtf8() + '\n');
        out << "Written to " << file << '\n';
    }
    for (int i = 0; i < list.size() && i < 8; ++i)
        out << "  " << list[i] << '\n';
    if (list.size() > 8)
        out << "  ...\n";

    // The check with --verify runs only when the three conditions hold, because it begins by
    // erasing the stored family: an incomplete list could not bring it back.
    int result = collected && unchanged && complete ? 0 : 1;
    if (result == 0 && options.verify) {
        // The statements on this database once the family is erased: the family they give
        // loads as the one collected.
        source.EraseFamily(number, false);
        // A failing statement is counted and printed, and the rest still run, so one pass shows
        // each failure. The statements run in the order of the list.
        int failed = 0;
        for (const QString &statement : list) {
            QSqlQuery q(db);
            if (!q.exec(statement)) {
                ++failed;
                out << "  FAILED: " << statement << '\n';
            }
        }
        // The disease key is shared: kept, the copy's diagnoses still name the same diseases.
        TPedigree loaded;
        const int load = loadFamily(source, number, loaded);
        // The comparison is made with the copy in memory, since the stored family it came from has
        // been erased. As in roundTrip, an empty list has meaning only when load is 0.
        const QStringList differences =
            load == 0 ? roundtrip::differences(copy, loaded) : QStringList{};
        out << "Erased, ran the statements (" << failed << " failed) and loaded again: "
            << (load == 0 && differences.isEmpty() ? "no difference" : "DIFFERENT") << '\n';
        for (const QString &line : differences)
            out << "  DIFFERENCE " << line << '\n';
        source.clearPedigreeLock(loaded.DBPedigreeID());
        result = failed == 0 && load == 0 && differences.isEmpty() ? 0 : 1;
    }
    return result;
}

} // namespace

// Has to name the same commands as runWriteCommand. parse uses it to tell a command from a folder:
// a command missing here would be taken for a folder name, and one missing there would end with 1.
bool isWriteCommand(const QString &command)
{
    return command == QLatin1String("roundtrip") || command == QLatin1String("updates")
           || command == QLatin1String("snapshot") || command == QLatin1String("result")
           || command == QLatin1String("sql");
}

// Returns the exit code of the command, or 1 for a name that matches none. The roundtrip command
// gets its fixtures here, while the others see to them themselves, through openShowcase or, in
// sql, by calling ensureFixtures.
int runWriteCommand(const QString &command,
                    TPedigreeDataModule &module,
                    const TWriteOptions &options,
                    QTextStream &out)
{
    // The key and the marker box these commands fill go with them.
    const TFreshInstance<TManifestations> key;
    const TFreshInstance<TGeneticMarkerBox> markerBox;
    int code = 1;
    if (command == QLatin1String("roundtrip"))
        code = ensureFixtures(module, out) ? roundTrip(module, options, out) : 1;
    else if (command == QLatin1String("updates"))
        code = updates(module, options, out);
    else if (command == QLatin1String("snapshot"))
        code = snapshot(module, options, out);
    else if (command == QLatin1String("result"))
        code = result(module, options, out);
    else if (command == QLatin1String("sql"))
        code = sql(module, options, out);
    out.flush();
    return code;
}
