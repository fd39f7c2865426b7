/*
 * Fills a database with made-up families for a search benchmark, every random choice coming from
 * seeded engines. writeFamilies opens one transaction, writes the reference tables, then builds
 * one family at a time and turns its people into pedigree, individual, diagnosis and test result
 * rows. Each table has a batch that sends rows when it is full, so the remainders must be flushed
 * before the commit. The helpers share one engine by reference, so the order and number of draws
 * decide every later value. The small public functions give callers the names and a surname prefix
 * to search for.
 */
#include "TFindBenchFamilies.h"

#include "database/uPedigreeDB.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <array>
#include <random>

namespace findbench {

namespace {

// Above the ids a new database's own tests may take.
constexpr int kFirstTestID = 9001;

// Draws straight from the engine's output, whose sequence the standard fixes (its
// distributions it does not).
class TDraws
{
public:
    explicit TDraws(std::uint32_t seed)
        : fEngine(seed)
    {}
    // Gives 0 to n - 1. n must be above zero: zero would divide by zero, and a negative n would
    // turn into a huge unsigned one.
    int below(int n) { return int(fEngine() % std::uint32_t(n)); }
    // True for p of the 100 equally likely values: with p = 30, the draws 0 to 29. So 0 never hits
    // and 100 always does.
    bool percent(int p) { return below(100) < p; }
    /** Low values more often: the lower of two draws. */
    int skewed(int n) { return std::min(below(n), below(n)); }

private:
    // Every draw moves this state on, so the helpers take TDraws by reference; a copy would repeat
    // the same values instead of continuing the sequence.
    std::mt19937 fEngine;
};

// Surnames: a three-letter start (consonant, vowel, consonant) and an ending.
constexpr std::string_view kFirst = "BCDFGHKLMNPRSTW";
constexpr std::string_view kVowels = "aeiou";
constexpr std::string_view kThird = "lnrstdkm";
// Each ending is equally likely. With 600 starts they allow 600 * 18 = 10800 different surnames,
// so a three-letter prefix matches up to 18 of them.
constexpr std::array<const char *, 18> kEndings{"son",
                                                "ley",
                                                "ton",
                                                "ford",
                                                "well",
                                                "er",
                                                "man",
                                                "by",
                                                "ham",
                                                "wood",
                                                "ing",
                                                "ett",
                                                "ridge",
                                                "combe",
                                                "den",
                                                "s",
                                                "ner",
                                                "row"};
// 15 * 5 * 8 = 600 starts. Changing the letters changes this count, the drawn names and the prefix
// from typicalSurnamePrefix together.
constexpr int kStartCount = int(kFirst.size() * kVowels.size() * kThird.size());

// Reads index as a mixed-radix number: the third letter changes fastest, then the vowel, then the
// first letter. Index 0 gives "Bal" and 599 gives "Wum". The index must lie in 0 to kStartCount -
// 1, as nothing here checks it.
QString surnameStart(int index)
{
    const int third = index % int(kThird.size());
    const int vowel = index / int(kThird.size()) % int(kVowels.size());
    const int first = index / int(kThird.size() * kVowels.size());
    return QString(QLatin1Char(kFirst[std::size_t(first)]))
           + QLatin1Char(kVowels[std::size_t(vowel)]) + QLatin1Char(kThird[std::size_t(third)]);
}

// The start is skewed towards low indexes, so names beginning with the early letters of kFirst are
// common and those with the late ones rare. The ending is drawn evenly.
QString surname(TDraws &draw)
{
    return surnameStart(draw.skewed(kStartCount))
           + QString::fromLatin1(kEndings[std::size_t(draw.below(int(kEndings.size())))]);
}

// Both forename tables need the same length: forenames picks one of them with a conditional
// expression, which compiles only when the two array types match.
constexpr std::array<const char *, 40> kMaleNames{
    "Aaron",  "Adam",    "Alan",   "Albert",  "Andrew", "Anthony", "Arthur",  "Ben",
    "Brian",  "Charles", "Colin",  "Daniel",  "David",  "Dennis",  "Edward",  "Frank",
    "George", "Graham",  "Harold", "Henry",   "Ian",    "Jack",    "James",   "John",
    "Joseph", "Keith",   "Kevin",  "Leonard", "Mark",   "Martin",  "Michael", "Neil",
    "Oliver", "Patrick", "Peter",  "Richard", "Robert", "Samuel",  "Thomas",  "William"};
constexpr std::array<const char *, 40> kFemaleNames{
    "Alice",    "Amelia",  "Angela",  "Ann",    "Barbara",  "Beatrice", "Carol",     "Catherine",
    "Clare",    "Daisy",   "Deborah", "Diana",  "Dorothy",  "Eleanor",  "Elizabeth", "Emily",
    "Emma",     "Frances", "Grace",   "Hannah", "Helen",    "Irene",    "Jane",      "Joan",
    "Julia",    "Karen",   "Laura",   "Lucy",   "Margaret", "Mary",     "Nancy",     "Olivia",
    "Patricia", "Rachel",  "Rose",    "Ruth",   "Sarah",    "Susan",    "Valerie",   "Wendy"};

QString forenames(TDraws &draw, bool isMale)
{
    const auto &names = isMale ? kMaleNames : kFemaleNames;
    QString text = QString::fromLatin1(names[std::size_t(draw.below(int(names.size())))]);
    // Three in ten people get a second forename from the same table. It is drawn independently, so
    // it can repeat the first.
    if (draw.percent(30))
        text += QLatin1Char(' ')
                + QString::fromLatin1(names[std::size_t(draw.below(int(names.size())))]);
    return text;
}

// The order carries weight. The position plus one is the ManifestationID, and diagnoses pick with
// a skewed draw, so entries near the top turn up far more often than those near the end.
constexpr std::array<const char *, 40> kDiseases{"Breast cancer",
                                                 "Ovarian cancer",
                                                 "Colorectal cancer",
                                                 "Prostate cancer",
                                                 "Endometrial cancer",
                                                 "Pancreatic cancer",
                                                 "Melanoma",
                                                 "Gastric cancer",
                                                 "Renal cell carcinoma",
                                                 "Thyroid cancer",
                                                 "Hypertrophic cardiomyopathy",
                                                 "Dilated cardiomyopathy",
                                                 "Long QT syndrome",
                                                 "Brugada syndrome",
                                                 "Familial hypercholesterolaemia",
                                                 "Marfan syndrome",
                                                 "Huntington disease",
                                                 "Myotonic dystrophy",
                                                 "Spinocerebellar ataxia",
                                                 "Charcot-Marie-Tooth disease",
                                                 "Cystic fibrosis",
                                                 "Haemochromatosis",
                                                 "Polycystic kidney disease",
                                                 "Alport syndrome",
                                                 "Neurofibromatosis type 1",
                                                 "Tuberous sclerosis",
                                                 "Von Hippel-Lindau disease",
                                                 "Lynch syndrome",
                                                 "Familial adenomatous polyposis",
                                                 "Retinoblastoma",
                                                 "Haemophilia A",
                                                 "Fragile X syndrome",
                                                 "Duchenne muscular dystrophy",
                                                 "Sickle cell disease",
                                                 "Beta thalassaemia",
                                                 "Phenylketonuria",
                                                 "Wilson disease",
                                                 "Gaucher disease",
                                                 "Fabry disease",
                                                 "Hereditary spherocytosis"};

constexpr std::array<const char *, 12> kClinicians{"Alice Hughes",
                                                   "Bernard Okafor",
                                                   "Chen Wei",
                                                   "Dafydd Rees",
                                                   "Elena Rossi",
                                                   "Farid Haddad",
                                                   "Gwen O'Hara",
                                                   "Hiro Tanaka",
                                                   "Ines Duarte",
                                                   "Jonas Berg",
                                                   "Kofi Mensah",
                                                   "Lena Novak"};

// Turns a zero-based position in kClinicians into a user id with at least two digits: 0 gives
// "clin01" and 11 gives "clin12". Users, lock holders and authors all go through it, which keeps
// their ids matching.
QString clinicianID(int index)
{
    return QStringLiteral("clin%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

// Rows of one table, many to a statement: one statement prepared for a full batch and one
// for the rest.
class TBatchInsert
{
public:
    // columns must not be empty, since its size is a divisor. The cap keeps a statement at no more
    // than 30000 bound values: 33 columns allow 909 rows, so a request for 500 stands. At least
    // one row is always allowed.
    TBatchInsert(QSqlDatabase &db, const char *table, const QStringList &columns, int perStatement)
        : fDb(db)
        , fTable(QString::fromLatin1(table))
        , fColumns(columns)
        , fPerStatement(std::max(1, std::min(perStatement, 30000 / int(columns.size()))))
        , fFull(db)
    {}

    // Queues a row and sends the batch once it is full. True may therefore mean only that the row
    // is waiting. The row needs exactly one value per column, in column order, because the batch
    // is measured in values and a short row would shift all those after it.
    bool add(const QVariantList &row)
    {
        fPending += row;
        if (fPending.size() < fPerStatement * fColumns.size())
            return true;
        // Prepared when the first batch fills and reused after that, so a table that never fills
        // one skips this step.
        if (!fPrepared) {
            if (!fFull.prepare(statement(fPerStatement)))
                return failed(fFull);
            fPrepared = true;
        }
        return run(fFull);
    }
    // Sends what is left over, with a statement sized for just those rows. It must be called after
    // the last add, or up to a batch less one row is lost without an error. With nothing queued it
    // succeeds and sends nothing.
    bool finish()
    {
        if (fPending.isEmpty())
            return true;
        QSqlQuery rest(fDb);
        if (!rest.prepare(statement(int(fPending.size() / fColumns.size()))))
            return failed(rest);
        return run(rest);
    }
    QString error() const { return fError; }

private:
    // Builds one group of marks per row: two rows of the columns a, b and c give "INSERT INTO T
    // (a,b,c) VALUES (?,?,?),(?,?,?)". rows must be the number of queued rows, as run binds one
    // value to each mark.
    QString statement(int rows) const
    {
        QString marks = QStringLiteral("(?") + QStringLiteral(",?").repeated(fColumns.size() - 1)
                        + QLatin1Char(')');
        QStringList all(rows, marks);
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(fTable, fColumns.join(QLatin1Char(',')), all.join(QLatin1Char(',')));
    }
    // Binds the queued values by position, row after row: with 33 columns the second row starts at
    // position 33.
    bool run(QSqlQuery &query)
    {
        for (int i = 0; i < fPending.size(); ++i)
            query.bindValue(i, fPending[i]);
        if (!query.exec())
            return failed(query);
        // Done with: an embedded engine commits nothing while a statement is still open.
        query.finish();
        // Reached only on success. After a failure the rows stay queued, so callers stop using the
        // batch at the first false.
        fPending.clear();
        return true;
    }
    // Keeps the message with the table name in front and returns false, so a caller can record the
    // error and leave in one statement.
    bool failed(const QSqlQuery &query)
    {
        fError = fTable + QStringLiteral(": ") + query.lastError().text();
        return false;
    }

    // A reference, so the connection object must outlive the batch.
    QSqlDatabase &fDb;
    QString fTable;
    QStringList fColumns;
    int fPerStatement;
    QSqlQuery fFull;
    bool fPrepared = false;
    // Values of all waiting rows in one flat list; its size divided by the number of columns is
    // the number of rows.
    QVariantList fPending;
    QString fError;
};

// The names pair by position with the 33 values that writeFamilies adds for a person. A column put
// in or moved here needs the same change there, as nothing compares the two lists.
const QStringList kIndividualColumns{"InternalIndividualID",
                                     "PedigreeID",
                                     "IDNum",
                                     "UserIndividualID",
                                     "IndividualGender",
                                     "IndividualState",
                                     "AccessionNumber",
                                     "NumIndividualsRepresented",
                                     "BirthDate",
                                     "Age",
                                     "DadID",
                                     "MumID",
                                     "Forenames",
                                     "Surname",
                                     "MaidenName",
                                     "SymbolSet",
                                     "Proband",
                                     "ProbandPos",
                                     "Visible",
                                     "HideInfo",
                                     "DeletionNum",
                                     "pX",
                                     "pY",
                                     "Ethnicity",
                                     "PregnancyType",
                                     "AdoptionStatus",
                                     "PregnancyNumber",
                                     "TwinID",
                                     "NoIssue",
                                     "TestStatus",
                                     "HealthNumber",
                                     "HealthNumVerified",
                                     "HealthNumFormat"};

// Pairs by position with the 20 values of the pedigree row in writeFamilies. The lock kind goes to
// IsInUse; isLocked is written as 0 for every family.
const QStringList kPedigreeColumns{
    "PedigreeID",   "UserPedigreeID", "PedigreeName",   "NumberSystem",
    "DateCreated",  "DateSaved",      "Author",         "GroupMembership",
    "PedigreeSize", "currentSymbol",  "DeletedIndex",   "ConsanguinityChecked",
    "pedigreeTop",  "IsInUse",        "LockedBy",       "LockDateTime",
    "CheckedOut",   "CheckedOutBy",   "CheckedOutDate", "isLocked"};

const QStringList kDiagnosisColumns{"IndividualManiestationsfID",
                                    "InternalIndividualID",
                                    "ManifestationID",
                                    "AgeOfOnset1",
                                    "AgeOfOnset2",
                                    "AgeOfOnset3",
                                    "Confirmation1",
                                    "Confirmation2",
                                    "Confirmation3"};

const QStringList kTestResultColumns{
    "IndividualTestID", "Individual", "Test", "TestDate", "TestResult", "ResultPlusMinus"};

// The tests of the results: a mutation search (kind 1: positive or negative) or a screening
// level (kind 2: a value).
struct TBenchTest
{
    const char *name;
    int kind;
};
// A test's position sets its id, kFirstTestID plus the index, so these six take 9001 to 9006. The
// kind is also the TestKindID written to the Tests table.
constexpr std::array<TBenchTest, 6> kTests{{{"BRCA1 mutation", 1},
                                            {"BRCA2 mutation", 1},
                                            {"MLH1 mutation", 1},
                                            {"CA-125 level", 2},
                                            {"Cholesterol level", 2},
                                            {"Ferritin level", 2}}};

/** One generated individual before it becomes a row. */
struct TPerson
{
    bool isMale = false;
    // Parents are zero-based positions in the family's own list, with -1 for none. They go to
    // MumID and DadID unchanged, so the people must be written in list order.
    int mother = -1;
    int father = -1;
    int birthYear = 0;
    QString surname;
    // Filled for the grandmother and the wife who marry in; empty for everyone else, which becomes
    // a null in the row.
    QString maidenName;
};

// dayOfYear counts from 0, so 0 is 1 January, and dateText(2000, 59) gives "20000229". Callers
// draw it below 365, which keeps the date inside the given year.
QString dateText(int year, int dayOfYear)
{
    return QDate(year, 1, 1).addDays(dayOfYear).toString(QStringLiteral("yyyyMMdd"));
}

/** The people of one family: grandparents, their children, the eldest son's wife and children. */
std::vector<TPerson> familyPeople(TDraws &draw, const QString &name)
{
    std::vector<TPerson> people;
    const int grandfatherBorn = 1925 + draw.below(30);
    people.push_back({true, -1, -1, grandfatherBorn, name, QString()});
    // Born within three years of her husband, either side. She carries the family's surname and
    // draws a maiden name of her own.
    people.push_back({false, -1, -1, grandfatherBorn - 3 + draw.below(7), name, surname(draw)});
    const int children = 2 + draw.below(3);
    int eldestSon = -1;
    for (int c = 0; c < children; ++c) {
        // The first child is always male, so there is a son to carry the family on. Birth years
        // are drawn separately for each child, 20 to 34 years after the mother's, so list order is
        // not birth order.
        const bool isMale = c == 0 || draw.percent(50);
        const int born = people[1].birthYear + 20 + draw.below(15);
        people.push_back({isMale, 1, 0, born, name, QString()});
        if (c == 0)
            eldestSon = int(people.size()) - 1;
    }
    // Her index is taken before she is added, so it is the position she is about to get; the
    // grandchildren use it as their mother.
    const int wife = int(people.size());
    people.push_back({false,
                      -1,
                      -1,
                      people[std::size_t(eldestSon)].birthYear - 4 + draw.below(9),
                      name,
                      surname(draw)});
    const int grandchildren = 2 + draw.below(5);
    for (int g = 0; g < grandchildren; ++g)
        people.push_back({draw.percent(50),
                          wife,
                          eldestSon,
                          people[std::size_t(wife)].birthYear + 20 + draw.below(15),
                          name,
                          QString()});
    return people;
}

// Writes groups, users, diseases, test kinds and tests inside the caller's transaction. On failure
// it sets error, if given, and leaves the rollback to the caller.
bool writeReferenceRows(QSqlDatabase &db, QString *error)
{
    TBatchInsert groups(db, "UserGroups", {"GroupID", "Name", "Exclusive", "GroupDescription"}, 10);
    const char *groupNames[] = {"Cardiac", "Cancer", "Neuro", "Renal"};
    // The results of add are ignored here because each table has fewer rows than its batch size,
    // so nothing is sent before finish. A table that grows to its batch size needs its add results
    // checked.
    for (int g = 0; g < 4; ++g)
        groups.add({g,
                    QString::fromLatin1(groupNames[g]),
                    0,
                    QString::fromLatin1(groupNames[g]) + QStringLiteral(" clinic")});
    TBatchInsert users(
        db, "Users", {"UserID", "Name", "Role", "Permissions", "GroupMembership", "Deleted"}, 20);
    // GroupMembership is a bit mask with bit g for group g: user 5 gets 1 << (5 % 4) = 2, which is
    // group 1.
    for (int u = 0; u < int(kClinicians.size()); ++u)
        // Editors (permission 3), the first in the groups 0 and 1, the others in one group each.
        users.add({clinicianID(u),
                   QString::fromUtf8(kClinicians[std::size_t(u)]),
                   QStringLiteral("Editor"),
                   1 << 3,
                   u == 0 ? int(kSearchingUserGroups) : 1 << (u % 4),
                   0});
    TBatchInsert diseases(db,
                          "Manifestations",
                          {"ManifestationID",
                           "Name",
                           "Colour",
                           "Pattern",
                           "NumTimesCanBeAffected",
                           "areMalesAffected",
                           "areFemalesAffected"},
                          50);
    // Ids run from 1, as diseaseName expects. The multiplication gives each disease its own colour
    // value, and the mask keeps it within 24 bits. Patterns cycle through 0 to 7.
    for (int d = 1; d <= diseaseCount(); ++d)
        diseases.add({d, diseaseName(d), (d * 0x3F1F7) & 0xFFFFFF, d % 8, 1, -1, -1});
    // The test kinds, unless the new database holds them already.
    QSqlQuery kinds(db);
    // True only when the count was read and is zero. If the query fails, no kinds are added and
    // the work goes on.
    const bool withKinds = kinds.exec(QStringLiteral("SELECT COUNT(*) FROM TestKinds"))
                           && kinds.next() && kinds.value(0).toInt() == 0;
    kinds.finish();
    TBatchInsert testKinds(db, "TestKinds", {"TestKindID", "TestDescription"}, 10);
    if (withKinds) {
        testKinds.add({1, QStringLiteral("Mutation")});
        testKinds.add({2, QStringLiteral("Screening")});
    }
    TBatchInsert tests(db, "Tests", {"TestID", "Name", "TestKind"}, 10);
    for (int t = 0; t < int(kTests.size()); ++t)
        tests.add({kFirstTestID + t,
                   QString::fromLatin1(kTests[std::size_t(t)].name),
                   kTests[std::size_t(t)].kind});
    // The kinds are sent before the tests that refer to them. A batch left empty, such as
    // testKinds when the kinds exist already, simply succeeds.
    for (TBatchInsert *insert : {&groups, &users, &diseases, &testKinds, &tests})
        if (!insert->finish()) {
            if (error)
                *error = insert->error();
            return false;
        }
    return true;
}

} // namespace

// Takes the id as stored, starting at 1, and returns an empty string for one out of range. The
// Manifestations rows take their names from here, so a search by this name matches what was
// written.
QString diseaseName(int id)
{
    return id >= 1 && id <= diseaseCount() ? QString::fromLatin1(kDiseases[std::size_t(id - 1)])
                                           : QString();
}

int diseaseCount()
{
    return int(kDiseases.size());
}

// Same order as kTests, so entry i belongs to the test with id 9001 + i.
QStringList testNames()
{
    QStringList names;
    for (const TBenchTest &test : kTests)
        names << QString::fromLatin1(test.name);
    return names;
}

// With n = 600 the index is 299, which gives "Lis". Its chance is (2 * 301 - 1) / 360000, about 1
// in 599, so a search for it finds roughly an average share of the families.
QString typicalSurnamePrefix()
{
    // The lower of two draws from n takes k with (2(n - k) - 1) / n^2: about 1/n near n/2.
    return surnameStart(kStartCount / 2 - 1);
}

// All or nothing: on false the transaction is rolled back, error (if given) holds the reason and
// written is untouched. Both pointers may be null. Ids start at 1 on each call, so a second call
// on the same database would use them again. With no families asked for, the reference rows are
// still written and committed.
bool writeFamilies(QSqlDatabase &db,
                   const TFamiliesPlan &plan,
                   TFamiliesWritten *written,
                   QString *error)
{
    // The settings below belong to SQLite alone. They come before the transaction because SQLite
    // does not change its synchronous setting inside one. Their results are not checked, and they
    // stay on the connection after the return.
    const bool embedded = db.driverName() == QLatin1String("QSQLITE");
    QSqlQuery pragma(db);
    if (embedded) {
        // A new file that is thrown away when it is not made whole.
        pragma.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        // Changing the journal mode returns a row, so the statement is finished below before the
        // transaction begins.
        pragma.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        // The indexes' pages stay in memory while rows of every name go in.
        pragma.exec(QStringLiteral("PRAGMA cache_size=-524288"));
        pragma.finish();
    }
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    TFamiliesWritten counts;
    QString failure;
    bool ok = writeReferenceRows(db, &failure);

    // Many rows to a statement: the server's round trips are what costs.
    const int perStatement = embedded ? 50 : 500;
    // Each table fills at its own pace. A family adds one pedigree but at least seven individuals,
    // so individuals can be sent before the pedigree row they refer to.
    TBatchInsert pedigrees(db, "Pedigrees", kPedigreeColumns, perStatement);
    TBatchInsert individuals(db, "Individuals", kIndividualColumns, perStatement);
    TBatchInsert diagnoses(db, "IndividualManifestations", kDiagnosisColumns, perStatement);
    TBatchInsert testResults(db, "IndividualTestResults", kTestResultColumns, perStatement);
    TDraws draw(plan.seed);
    // The results draw from a sequence of their own: the other rows stay as they were.
    TDraws resultDraw(plan.seed ^ 0x5EED7E57u);
    int testResultID = 0;
    // A fixed moment instead of the current time, so locks and test dates do not depend on the day
    // of the run.
    const QDateTime base(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc());
    int individualID = 0;
    int diagnosisID = 0;
    const QVariant null;
    for (int f = 0; ok && f < plan.families; ++f) {
        const int pedigreeID = f + 1;
        const QString name = surname(draw);
        const std::vector<TPerson> people = familyPeople(draw, name);

        // Locks: a few ordinary and check-point ones, long left; a few check-outs.
        int lockKind = ltNone;
        // One draw decides between the kinds: 0 to 29 is an ordinary lock (3%), 30 to 39 a
        // check-point one (1%), and the rest none.
        const int lockDraw = draw.below(1000);
        if (lockDraw < 30)
            lockKind = ltOrdinary;
        else if (lockDraw < 40)
            lockKind = ltCheckPointed;
        // Holder and time are drawn for every family, locked or not, so the lock shares can be
        // changed without shifting later draws. A family both locked and checked out has the same
        // holder for both.
        const QString holder = clinicianID(draw.below(int(kClinicians.size())));
        const QDateTime lockedAt = base.addSecs(-qint64(draw.below(60 * 24 * 3600)));
        const bool checkedOut = draw.below(100) == 0;
        // Half the families in no group, the others in one or two of the four.
        static constexpr int kGroupSets[] = {0, 0, 0, 0, 0, 1, 2, 4, 8, 5};
        // Group bit masks, each entry with a chance of one in ten: five are 0, four name a single
        // group, and 5 = 1 + 4 means groups 0 and 2.
        const int groups = kGroupSets[draw.below(10)];
        const int created = 2000 + draw.below(26);
        // The save date falls in the year after the creation date, so it is always later. An
        // unlocked family gets "Nil" as its holder and a null time.
        ok = pedigrees.add({pedigreeID,
                            QString::number(pedigreeID),
                            name,
                            0,
                            dateText(created, draw.below(365)),
                            dateText(created + 1, draw.below(365)),
                            clinicianID(draw.below(int(kClinicians.size()))),
                            groups,
                            int(people.size()),
                            0,
                            0,
                            0,
                            0,
                            lockKind,
                            lockKind == ltNone ? QStringLiteral("Nil") : holder,
                            lockKind == ltNone ? null : QVariant(lockTimeText(lockedAt)),
                            checkedOut ? 1 : 0,
                            checkedOut ? QVariant(holder) : null,
                            checkedOut ? QVariant(lockTimeText(lockedAt.addDays(-3))) : null,
                            0});

        for (int p = 0; ok && p < int(people.size()); ++p) {
            const TPerson &person = people[std::size_t(p)];
            // Runs on across families, so it is unique in the table, while IDNum starts again at 1
            // in each family.
            ++individualID;
            // A missing birth date also skips the draw for its day, so changing this share shifts
            // all later values from this engine.
            const QVariant birth =
                draw.percent(4) ? null : QVariant(dateText(person.birthYear, draw.below(365)));
            // Ten digits beginning with 4, the rest padded with zeros: a draw of 123 gives
            // "4000000123". Three in ten people have none.
            const QVariant health = draw.percent(70) ? QVariant(QStringLiteral("4%1").arg(
                                        draw.below(1000000000), 9, 10, QLatin1Char('0')))
                                                     : null;
            // Built from the running id, so it cannot repeat: individual 42 gets "P0000042".
            const QVariant identifier =
                draw.percent(30)
                    ? QVariant(QStringLiteral("P%1").arg(individualID, 7, 10, QLatin1Char('0')))
                    : null;
            ok = individuals.add({individualID,
                                  pedigreeID,
                                  QString::number(p + 1),
                                  identifier,
                                  person.isMale ? 0 : 1,
                                  0,
                                  0,
                                  1,
                                  birth,
                                  0,
                                  person.father,
                                  person.mother,
                                  forenames(draw, person.isMale),
                                  person.surname,
                                  person.maidenName.isEmpty() ? null : QVariant(person.maidenName),
                                  0,
                                  0,
                                  0,
                                  -1,
                                  0,
                                  -1,
                                  0,
                                  0,
                                  -1,
                                  0,
                                  0,
                                  -1,
                                  -1,
                                  0,
                                  0,
                                  health,
                                  0,
                                  0});
            // Diagnoses: one in eight individuals, the common diseases more often.
            if (ok && draw.below(8) == 0) {
                ++diagnosisID;
                // At most one diagnosis for a person. The id lies in 1 to 40, matching the
                // Manifestations rows: disease 1 has a chance of 79 in 1600 and disease 40 only 1
                // in 1600. Onset is between 20 and 69.
                ok = diagnoses.add({diagnosisID,
                                    individualID,
                                    1 + draw.skewed(diseaseCount()),
                                    20 + draw.below(50),
                                    0,
                                    0,
                                    1,
                                    0,
                                    0});
            }
        }
        // Test results: one in six individuals, one or two tests each.
        for (int p = 0; ok && p < int(people.size()); ++p) {
            if (resultDraw.below(6) != 0)
                continue;
            // One in four of those tested gets a second result. Its test is drawn independently,
            // so it can be the same one again.
            const int tested = 1 + (resultDraw.below(4) == 0 ? 1 : 0);
            for (int r = 0; ok && r < tested; ++r) {
                const int test = resultDraw.below(int(kTests.size()));
                const bool level = kTests[std::size_t(test)].kind == 2;
                // The outcome and the level are both drawn whatever the test's kind, so each
                // result uses the same number of draws. Levels run from 1.0 to 200.9 in steps of
                // 0.1.
                const int positive = resultDraw.below(10) == 0 ? 1 : 0;
                const double value = 1.0 + resultDraw.below(2000) / 10.0;
                ++testResultID;
                // individualID is now that of the family's last member, so the person is found by
                // counting back: in a first family of 7, p = 0 gives 7 - 7 + 1 + 0 = 1. A positive
                // mutation is stored as 1 and -1, a negative one as 0 and 0, and a level as its
                // value and 0.
                ok = testResults.add({testResultID,
                                      individualID - int(people.size()) + 1 + p,
                                      kFirstTestID + test,
                                      lockTimeText(base.addDays(-resultDraw.below(3650))),
                                      level ? value : double(positive),
                                      level ? 0 : -positive});
            }
        }
        counts.individuals += int(people.size());
        ++counts.families;
    }
    if (ok) {
        // Sends the part-filled batches, which has to happen before the commit for those rows to
        // be included.
        for (TBatchInsert *insert : {&pedigrees, &individuals, &diagnoses, &testResults}) {
            if (!insert->finish()) {
                ok = false;
                break;
            }
        }
    }
    // An error from the reference rows is already in failure and is kept. Otherwise the work
    // stopped at the first batch that failed, so only one of the four has a message.
    if (!ok && failure.isEmpty()) {
        for (TBatchInsert *insert : {&pedigrees, &individuals, &diagnoses, &testResults})
            if (!insert->error().isEmpty())
                failure = insert->error();
    }
    counts.diagnoses = diagnosisID;
    counts.testResults = testResultID;
    if (ok && !db.commit()) {
        ok = false;
        // The message is read before the rollback below, which could replace the connection's last
        // error.
        failure = db.lastError().text();
    }
    if (!ok) {
        db.rollback();
        if (error)
            *error = failure;
        return false;
    }
    if (written)
        *written = counts;
    return true;
}

} // namespace findbench
