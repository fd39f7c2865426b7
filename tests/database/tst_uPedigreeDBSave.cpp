/*
 * Exercises the writers for symbol meanings and images, snapshots, drawn objects, risk results and
 * records, and the disease key on a SQLite fixture. The hook installed in SetUp() logs the
 * source's statements from the start and fails one chosen statement, after which it lets the rest
 * pass. Most tests save an object, read the row back and then go through the other outcomes:
 * collecting into a list, a refused statement, a family that is not stored or a user who may only
 * read. Several writers work on shared objects such as Manifestations() and geneticMarkerBox(),
 * whose ids and positions carry over from one save to the next.
 */
#include "TSQLiteSource.h"
#include "TStoredRows.h"
#include "foundation/uAnsi.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uClock.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uSymbolTypes.h"
#include "model/uTestResults.h"

#include <QLocale>
#include <QSqlRecord>

#include <functional>

namespace {

// The smallest useful input for a snapshot: a real picture that passes the check, and short enough
// to compare byte for byte with the stored column.
const QByteArray kPicture = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                            "<rect x=\"1\" y=\"1\" width=\"8\" height=\"8\" fill=\"red\"/></svg>";

// The writers of drawn objects, symbols, snapshots and results on the fixture database, with a
// recorder that keeps every statement run and can fail the first one that begins with a text.
class PedigreeDBSave : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // Returning false makes the statement fail. `failing` is emptied at that moment, so a
        // retry, a clean-up or the next save in the same test runs normally.
        fRecording.emplace([this](const QString &sql, const QVariantList &) {
            statements << sql;
            if (!failing.isEmpty() && sql.startsWith(failing)) {
                failing.clear();
                return false;
            }
            return true;
        });
        // Works on family 1003 unless a test switches to the showcase family 1001, whose stored
        // rows 941 and 943 some tests need.
        pedigree.setDBPedigreeID(fixtures::kHighestID);
        ui().reset();
    }
    // Drawing origin and default locale belong to the whole process; the tests change both, so
    // both are put back before the next one.
    void TearDown() override
    {
        setDrawingOrigin(0, 0);
        QLocale::setDefault(QLocale::c());
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }

    // The statements that wrote (everything but SELECT).
    QStringList writes() const
    {
        QStringList result;
        for (const QString &sql : statements)
            if (!sql.startsWith(QLatin1String("SELECT")))
                result << sql;
        return result;
    }
    // Meant for COUNT queries; a null or empty result also reads as 0.
    int count(const QString &sql) { return scalar(sql).toInt(); }
    // Gives the first row of the query. A failing query or an empty result marks the test as
    // failed but does not stop it, and the caller goes on with what record() then holds.
    QSqlRecord row(const QString &sql)
    {
        QSqlQuery q(pedigreeDB());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.record();
    }

    // Texts in the order they were run, failed ones included; bound values are not kept.
    QStringList statements;
    // Set it just before the call that should fail, because the first statement that begins with
    // it uses it up.
    QString failing;
    TPedigree pedigree;
};

// ---- Symbol meanings ----

TEST_F(PedigreeDBSave, symbolMeaningsCollectEveryMarkCompleteAndRecoverAMissingName)
{
    // Starts with each mark under its standard name. That is the state in which a direct save has
    // nothing to store, so each change below is a deliberate one.
    TSymbolMeanings meanings;
    for (int i = 0; i < int(meanings.size()); ++i)
        meanings[std::size_t(i)] = symbolTypeName(eSymbolTypes(i));
    meanings[3] = QStringLiteral("O'Neill \\ sign");

    QStringList list;
    // Collecting gives a statement for each of the 25 marks, also for those that still have their
    // standard name. The direct saves further down write just the marks that differ.
    fSource->saveSymbolMeanings(fixtures::kHighestID, meanings, pedigree, &list);
    ASSERT_EQ(list.size(), 25);
    EXPECT_TRUE(writes().isEmpty());
    // The quote is doubled and the backslash stays single, as SQLite reads a literal.
    EXPECT_EQ(list[3],
              QStringLiteral("INSERT INTO SymbolMeanings(SymbolID, PedigreeID, SymbolMeaning) "
                             "VALUES(3, 1003, 'O''Neill \\ sign');"));
    for (const QString &sql : list)
        exec(sql);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SymbolMeaning FROM SymbolMeanings WHERE PedigreeID "
                                    "= 1003 AND SymbolID = 3"))
                  .toString(),
              meanings[3]);

    // A mark missing from the names table gets its name, once, before its meaning; a second
    // save with more changed marks adds no name twice.
    exec(QStringLiteral("DELETE FROM SymbolMeanings"));
    // Takes away the name that a meaning of mark 3 refers to; the count that follows is taken
    // after this, so exactly one more name is expected.
    exec(QStringLiteral("DELETE FROM SymbolNames WHERE SymbolID = 3"));
    const int names = count(QStringLiteral("SELECT COUNT(*) FROM SymbolNames"));
    fSource->saveSymbolMeanings(fixtures::kHighestID, meanings, pedigree, nullptr);
    meanings[3] = QStringLiteral("changed");
    meanings[4] = QStringLiteral("another");
    fSource->saveSymbolMeanings(fixtures::kHighestID, meanings, pedigree, nullptr);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SymbolNames")), names + 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT SymbolName FROM SymbolNames WHERE SymbolID = 3")).toString(),
        symbolTypeName(eSymbolTypes(3)));
    // Two rows for marks 3 and 4: the others still carry their standard names and have no row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SymbolMeanings")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SymbolMeaning FROM SymbolMeanings WHERE SymbolID = 3"))
                  .toString(),
              meanings[3]);

    // One write the database refuses takes back the whole save, told once.
    const QStringList before = storedrows::everyRow(pedigreeDB());
    // Going back to the standard name means deleting the row, not writing one. The delete has been
    // done when the INSERT fails, and the rollback must bring that row back.
    meanings[3] = symbolTypeName(eSymbolTypes(3)); // deleted before the refusal
    meanings[4] = QStringLiteral("changed again");
    meanings[6] = QStringLiteral("refused");
    failing = QStringLiteral("INSERT INTO SymbolMeanings");
    ui().answerMessage(mrOk);
    EXPECT_THROW(fSource->saveSymbolMeanings(fixtures::kHighestID, meanings, pedigree, nullptr),
                 TDatabaseError);
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(storedrows::rowDifferences(storedrows::everyRow(pedigreeDB()), before), "");
}

// ---- Symbol images ----

TEST_F(PedigreeDBSave, symbolImagesInEachFormAreReadBackAndRemoved)
{
    // The id is passed by reference: -1 asks for a new row and comes back as its id, while a
    // stored id updates that row.
    int chars = -1;
    // In this form each picture is a character, stored as its decimal code: U+2640 becomes the
    // text 9792.
    fSource->saveSymbolImages(
        chars, stChar, QStringLiteral("O'Font"), QChar(9792), QChar(9794), QChar(u'x'));
    int files = -1;
    fSource->saveSymbolImages(files,
                              stFile,
                              QStringLiteral("Sans"),
                              QStringLiteral("/pics/männlich.png"),
                              QStringLiteral("/pics/女.png"),
                              QStringLiteral(""));
    int pictures = -1;
    // The length is given because the data contains a zero byte; without it the array would end
    // there and the test would not notice pictures cut short.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\x01", 10);
    fSource->saveSymbolImages(pictures, stPng, QString(), png, png + "f", QByteArray());
    ASSERT_GE(chars, 0);
    ASSERT_GE(files, 0);
    ASSERT_GE(pictures, 0);

    const QSqlRecord c = row(QStringLiteral("SELECT * FROM Symbols WHERE ID = %1").arg(chars));
    EXPECT_EQ(c.value(QStringLiteral("maleSymbol")).toByteArray(), QByteArray("9792"));
    EXPECT_EQ(c.value(QStringLiteral("Description")).toString(), QStringLiteral("O'Font"));
    EXPECT_EQ(c.value(QStringLiteral("symbolType")).toInt(), int(stChar));
    EXPECT_EQ(row(QStringLiteral("SELECT femaleSymbol FROM Symbols WHERE ID = %1").arg(pictures))
                  .value(0)
                  .toByteArray(),
              png + "f");

    // Loads the rows into the shared SymbolTypes() list, which the checks below read.
    fSource->getSymbolImages();
    // Searches by stored id. An id that is not found fails the test and gives a default entry, so
    // the checks after it can still run.
    const auto find = [](int id) {
        for (const TSymbolTypes &type : SymbolTypes())
            if (type.fID == id)
                return type;
        ADD_FAILURE() << id;
        return TSymbolTypes();
    };
    EXPECT_EQ(find(chars).fMaleChar, QChar(9792));
    EXPECT_EQ(find(chars).fFemaleChar, QChar(9794));
    EXPECT_EQ(find(files).fFemaleSymbol, QStringLiteral("/pics/女.png"));

    // A stored kind takes new pictures in place.
    fSource->saveSymbolImages(
        chars, stChar, QStringLiteral("O'Font"), QChar(u'a'), QChar(u'b'), QChar(u'c'));
    // Still three rows: the second save with the same id replaced the pictures instead of adding a
    // kind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Symbols")), 3);
    // The code of the letter c is 99, which shows that the third picture was replaced too.
    EXPECT_EQ(row(QStringLiteral("SELECT unknownSexSymbols FROM Symbols WHERE ID = %1").arg(chars))
                  .value(0)
                  .toByteArray(),
              QByteArray("99"));

    // An id that was never stored is answered with false.
    EXPECT_FALSE(fSource->RemoveSymbolImages(-1));
    EXPECT_TRUE(fSource->RemoveSymbolImages(files));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Symbols")), 2);
}

TEST_F(PedigreeDBSave, aSymbolImageRowThatFailsIsReportedAndLeavesNoId)
{
    failing = QStringLiteral("INSERT INTO Symbols");
    ui().answerMessage(mrOk);
    int id = -1;
    // Callers get no exception from this writer. The counter is how a failure can still be noticed
    // later, so it has to rise by exactly one.
    const int failuresBefore = fSource->writeFailuresNotPassedOn();
    EXPECT_NO_THROW(fSource->saveSymbolImages(
        id, stChar, QStringLiteral("Sans"), QChar(u'a'), QChar(u'b'), QChar(u'c')));
    // Staying at -1 matters: the next save of this kind then tries a new row and not an update of
    // one that does not exist.
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(ui().messages.empty());
    EXPECT_EQ(fSource->writeFailuresNotPassedOn(), failuresBefore + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Symbols")), 0);
}

// ---- A user who may only read ----

TEST_F(PedigreeDBSave, aUserWhoMayOnlyReadCausesNoStatement)
{
    // One id for a new kind and one for a stored kind, so that both the insert and the update path
    // are covered.
    int symbolID = -1;
    int storedSymbol = 7;
    TRiskInfoRec risk;
    TAnnotation annotation;
    annotation.stream() = "{\\rtf1 x}";
    annotation.setPedigreeDBID(941);
    pedigree.setDBPedigreeID(fixtures::kShowcaseID);
    pedigree.addAnnotation(std::make_unique<TAnnotation>())->setPedigreeDBID(941);
    Manifestations().addManifestation(QStringLiteral("Breast cancer"), 255, 0, 501, QString());
    // A valid picture is put in place so that the snapshot is turned down because of the user and
    // not because the file cannot be found.
    folders::makeFolder(folders::perUserDataFolder(), true);
    writeFile(TPedigreeDBSource::snapshotFileName(), kPicture);
    logOnReadOnly();
    // Drops what the preparation logged; from here on even a SELECT counts as a failure.
    statements.clear();

    fSource->saveSymbolImages(
        symbolID, stChar, QStringLiteral("Sans"), QChar(u'a'), QChar(u'b'), QChar(u'c'));
    fSource->saveSymbolImages(storedSymbol,
                              stFile,
                              QStringLiteral("Sans"),
                              QStringLiteral("a"),
                              QStringLiteral("b"),
                              QStringLiteral("c"));
    EXPECT_FALSE(fSource->RemoveSymbolImages(storedSymbol));
    EXPECT_FALSE(fSource->saveSnapshot(pedigree, QStringLiteral("c")));
    fSource->savePedigreeObject(pedigree, annotation, nullptr);
    fSource->DeleteAnnotation(pedigree, annotation);
    fSource->removeAnnotation(pedigree, 0);
    fSource->storeCalcResults(pedigree, QStringLiteral("Model"), {QStringLiteral("1")}, 5);
    // Answers true although nothing is stored. Doing nothing is not a failure here, and the id
    // below stays at -1.
    EXPECT_TRUE(fSource->saveRiskInfo(risk, 10011));
    fSource->saveManifestationsPos(Manifestations(), pedigree);
    // The link is not written, but the caller still gets the disease's id.
    EXPECT_EQ(fSource->savePedigreeManifestation(pedigree, 0, nullptr), 501);
    TSymbolMeanings meanings;
    fSource->saveSymbolMeanings(fixtures::kShowcaseID, meanings, pedigree, nullptr);

    EXPECT_TRUE(statements.isEmpty()) << statements.join(u'\n').toStdString();
    EXPECT_EQ(symbolID, -1);
    EXPECT_EQ(risk.ID(), -1);
    // The writers keep quiet as well: a user without the right to write is not bothered with a
    // message for each of these calls.
    EXPECT_TRUE(ui().messages.empty());
}

// ---- Snapshots ----

TEST_F(PedigreeDBSave, aSnapshotStoresTheFileUnchangedWithTodayAndTheComment)
{
    // Late in the evening on purpose: in time zones behind UTC this moment already falls on 7 May
    // in UTC, so a date taken from UTC would be one day off.
    const TFixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(23, 30), Qt::LocalTime));
    pedigree.setDBPedigreeID(fixtures::kShowcaseID);
    const QString comment = QStringLiteral("O'Brien \\ before review");

    // No file, or a file that is no picture: nothing is stored.
    EXPECT_FALSE(fSource->saveSnapshot(pedigree, comment));
    folders::makeFolder(folders::perUserDataFolder(), true);
    // The file exists but does not load as a picture, which must stop the save before its INSERT.
    writeFile(TPedigreeDBSource::snapshotFileName(), "not a picture");
    EXPECT_FALSE(fSource->saveSnapshot(pedigree, comment));
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pedigreeSnapshots")), 0);

    writeFile(TPedigreeDBSource::snapshotFileName(), kPicture);
    EXPECT_TRUE(fSource->saveSnapshot(pedigree, comment));
    EXPECT_EQ(writes().size(), 1);
    const QSqlRecord r = row(QStringLiteral("SELECT * FROM pedigreeSnapshots"));
    // The column is filled with the file as it is; the SVG is not converted to another format.
    EXPECT_EQ(r.value(QStringLiteral("EMF")).toByteArray(), kPicture);
    EXPECT_EQ(r.value(QStringLiteral("Comment")).toString(), comment);
    EXPECT_EQ(r.value(QStringLiteral("userID")).toString(), QStringLiteral("tester"));
    EXPECT_EQ(r.value(QStringLiteral("pedigreeID")).toInt(), fixtures::kShowcaseID);
    // The time of day is dropped: 23:30 is stored as midnight of the same local day.
    EXPECT_EQ(r.value(QStringLiteral("snapshotDate")).toString(),
              QStringLiteral("2024-05-06 00:00:00"));

    // A failure is reported and not passed on.
    failing = QStringLiteral("INSERT INTO pedigreeSnapshots");
    ui().answerMessage(mrOk);
    EXPECT_FALSE(fSource->saveSnapshot(pedigree, comment));
    EXPECT_FALSE(ui().messages.empty());
    // The count stays at the one snapshot stored earlier.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pedigreeSnapshots")), 1);
}

// ---- Stored drawn objects ----

TEST_F(PedigreeDBSave, eachKindOfObjectIsInsertedThenUpdatedInPlace)
{
    TAnnotation annotation;
    // The line break and zero byte after the closing brace are there to be cut off: the stored
    // text has to end at the last "}".
    annotation.stream() = QByteArray("{\\rtf1 O'Brien \\'80 \\\\ x}\r\n") + '\0';
    TPedigreeBox pedigreeBox;
    // One object of each kind with the objectType it must get. Placing is a function because the
    // kinds set their positions in different ways.
    struct Case
    {
        TScreenObject *object;
        int kind;
        std::function<void(int)> place; // puts the object at (x, 2x)
    };
    const Case cases[] = {
        {&Manifestations(), 1, [](int x) { Manifestations().setStoredPosition(x, 2 * x); }},
        {&annotation,
         2,
         [&](int x) {
             annotation.setPosition({x, 2 * x});
         }},
        {&pedigreeBox,
         3,
         [&](int x) {
             pedigreeBox.setPosition({x, 2 * x});
         }},
        {&geneticMarkerBox(),
         4,
         [](int x) {
             geneticMarkerBox().setPosX(x);
             geneticMarkerBox().setPosY(2 * x);
         }},
    };
    setDrawingOrigin(30, 40);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        c.object->setObjectRect({1, 2, 3, 4});
        // Puts the object at (100, 200) while the origin is (30, 40); the row must hold 100 and
        // 200, so the origin has no part in it.
        c.place(100);
        fSource->savePedigreeObject(pedigree, *c.object, nullptr);
        const int id = c.object->PedigreeDBID();
        ASSERT_GE(id, 0);
        // Shared by the queries for the row and for the count, so both look at the same id.
        const QString where = QStringLiteral(" FROM PedigreeObjects WHERE ObjectID = %1").arg(id);
        QSqlRecord r = row(QStringLiteral("SELECT *") + where);
        EXPECT_EQ(r.value(QStringLiteral("PedigreeID")).toInt(), fixtures::kHighestID);
        EXPECT_EQ(r.value(QStringLiteral("objectType")).toInt(), c.kind);
        EXPECT_EQ(r.value(QStringLiteral("x1")).toInt(), 3);
        EXPECT_EQ(r.value(QStringLiteral("pX")).toInt(), 100);
        EXPECT_EQ(r.value(QStringLiteral("pY")).toInt(), 200);
        // Not anchored: the anchor columns stay empty until the first update.
        EXPECT_TRUE(r.value(QStringLiteral("lockToSymbol")).isNull());
        // Just the annotation has content. For kind 4 the null matters especially, since stored
        // risk results use that kind too and always fill the column.
        EXPECT_EQ(r.value(QStringLiteral("content")).isNull(), c.kind != 2);

        c.place(150);
        c.object->setAnchorToSymbol(5);
        c.object->setAnchorXDev(7);
        c.object->setAnchorYDev(-8);
        // The object now has an id, so this save takes the update path, which writes the anchor as
        // well as the position.
        fSource->savePedigreeObject(pedigree, *c.object, nullptr);
        EXPECT_EQ(c.object->PedigreeDBID(), id);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*)") + where), 1);
        r = row(QStringLiteral("SELECT *") + where);
        EXPECT_EQ(r.value(QStringLiteral("pX")).toInt(), 150);
        EXPECT_EQ(r.value(QStringLiteral("lockYDev")).toInt(), -8);
    }
    EXPECT_EQ(drawingOrigin().X, 30);
    EXPECT_EQ(drawingOrigin().Y, 40);
    EXPECT_TRUE(pedigree.WasUpdated());
    // The annotation's text is its bytes up to the last "}", as Windows-1252.
    EXPECT_EQ(scalar(QStringLiteral("SELECT content FROM PedigreeObjects WHERE ObjectID = %1")
                         .arg(annotation.PedigreeDBID()))
                  .toString(),
              fromWindows1252("{\\rtf1 O'Brien \\'80 \\\\ x}"));
}

// An id in memory is no proof of ownership. The writer has to check that the row belongs to the
// family being saved, or it would overwrite another family's object.
TEST_F(PedigreeDBSave, anIdOfAnotherFamilysRowIsStoredAsNewAndLeavesThatRow)
{
    // The shared marker box still carries the showcase's row; a copied annotation the id of a
    // row that this database does not hold.
    TGeneticMarkerBox &box = geneticMarkerBox();
    box.setPedigreeDBID(943);
    box.setPosX(7);
    TAnnotation copied;
    copied.stream() = "{\\rtf1 copied}";
    // An id without a row: a plain UPDATE would change nothing and the annotation would be lost
    // without an error.
    copied.setPedigreeDBID(999999);
    const QString showcaseBox =
        QStringLiteral("SELECT pX, PedigreeID FROM PedigreeObjects WHERE ObjectID = 943");

    fSource->savePedigreeObject(pedigree, box, nullptr);
    fSource->savePedigreeObject(pedigree, copied, nullptr);
    // Still 500 and not the 7 set above, so the showcase's row was not touched.
    EXPECT_EQ(row(showcaseBox).value(0).toInt(), 500);
    EXPECT_EQ(row(showcaseBox).value(1).toInt(), fixtures::kShowcaseID);
    EXPECT_NE(box.PedigreeDBID(), 943);
    EXPECT_NE(copied.PedigreeDBID(), 999999);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PedigreeObjects WHERE PedigreeID = %1")
                        .arg(fixtures::kHighestID)),
              2);

    // Deleting by a stale id leaves the other family's row too.
    TAnnotation stale;
    // Row 941 belongs to the showcase family while the delete is asked for family 1003, so it must
    // not find the row.
    stale.setPedigreeDBID(941);
    fSource->DeleteAnnotation(pedigree, stale);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PedigreeObjects WHERE ObjectID = 941")),
              1);
}

TEST_F(PedigreeDBSave, anAnchoredAnnotationIsStoredWithItsAnchorAndLoadsBackByteForByte)
{
    pedigree.setDBPedigreeID(fixtures::kShowcaseID);
    TAnnotation annotation;
    // The bytes 0x80 and 0xE9 are the euro sign and an accented e in Windows-1252. They are not
    // valid UTF-8 here, so a wrong conversion in either direction would change them.
    const QByteArray rtf = "{\\rtf1\\ansi O'Brien \x80 caf\xe9 \\\\ end}";
    annotation.stream() = rtf + '\0';
    annotation.setObjectRect({10, 20, 110, 60});
    annotation.setPosition({10, 20});
    // Anchored before the first save, so here the INSERT itself has to carry the anchor columns,
    // unlike for the objects stored without an anchor.
    annotation.setAnchorToSymbol(10012);
    annotation.setAnchorXDev(15);
    annotation.setAnchorYDev(-5);
    fSource->savePedigreeObject(pedigree, annotation, nullptr);
    const int id = annotation.PedigreeDBID();

    TPedigree loaded;
    QString number = QStringLiteral("10");
    bool boxSet = false;
    // Loading goes through the normal reader into a separate pedigree, so nothing is compared with
    // what memory still held. The answer 0 means success.
    ASSERT_EQ(fSource->getPedigree(601, loaded, number, TCheckDBPedigree(), boxSet, false), 0);
    // Searched by id, because the family's other stored annotations are loaded along with it.
    const TAnnotation *back = nullptr;
    for (int i = 0; i < loaded.numAnnotations(); ++i)
        if (loaded.getAnnotation(i)->PedigreeDBID() == id)
            back = loaded.getAnnotation(i);
    ASSERT_NE(back, nullptr);
    // The zero byte is not part of the stored text, so the reader must add it again for the bytes
    // to match.
    EXPECT_EQ(back->stream(), rtf + '\0');
    EXPECT_EQ(back->anchorToSymbol(), 10012);
    EXPECT_EQ(back->anchorXDev(), 15);
    EXPECT_EQ(back->anchorYDev(), -5);
    EXPECT_EQ(back->objectRect().Right, 110);
}

TEST_F(PedigreeDBSave, objectsAreCollectedCompleteAndFailuresKeepTheIdAndTheOrigin)
{
    TAnnotation annotation;
    annotation.stream() = "{\\rtf1 it's}";
    annotation.setPosition({5, 6});
    QStringList list;
    // Collected, not run, yet the annotation takes its id at this point; the count below relies on
    // it.
    fSource->savePedigreeObject(pedigree, annotation, &list);
    EXPECT_TRUE(writes().isEmpty());
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list[0].startsWith(QStringLiteral(
        "INSERT INTO PedigreeObjects (ObjectID, PedigreeID, objectType, x0, y0, x1, y1, pX, pY, "
        "content) VALUES(")))
        << list[0].toStdString();
    // Beginning and end are compared separately because the id between them is generated. The four
    // zeros are the rectangle, which was not set, followed by the position (5, 6).
    EXPECT_TRUE(list[0].endsWith(QStringLiteral(", 1003, 2, 0, 0, 0, 0, 5, 6, '{\\rtf1 it''s}');")))
        << list[0].toStdString();
    exec(list[0]);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PedigreeObjects WHERE ObjectID = %1")
                        .arg(annotation.PedigreeDBID())),
              1);

    // A failing insert is passed on; the object keeps no id and the origin comes back.
    TAnnotation other;
    other.stream() = "{\\rtf1 x}";
    setDrawingOrigin(3, 4);
    failing = QStringLiteral("INSERT INTO PedigreeObjects");
    ui().answerMessage(mrOk);
    // Drawn objects pass their failure on, unlike symbol images and snapshots, whose failures are
    // reported and answered.
    EXPECT_THROW(fSource->savePedigreeObject(pedigree, other, nullptr), TDatabaseError);
    EXPECT_EQ(other.PedigreeDBID(), -1);
    EXPECT_EQ(drawingOrigin().X, 3);
    EXPECT_EQ(drawingOrigin().Y, 4);

    // A family that is not stored, or a read-only one, writes nothing.
    statements.clear();
    // Has no database id, so there is no family to which the row could belong.
    TPedigree unsaved;
    fSource->savePedigreeObject(unsaved, other, nullptr);
    pedigree.setIsReadOnlyPedigree(true);
    fSource->savePedigreeObject(pedigree, other, nullptr);
    EXPECT_TRUE(statements.isEmpty());
}

TEST_F(PedigreeDBSave, removingAnAnnotationDeletesItsRow)
{
    pedigree.setDBPedigreeID(fixtures::kShowcaseID);
    pedigree.addAnnotation(std::make_unique<TAnnotation>())->setPedigreeDBID(941);
    // An index beyond the last annotation is ignored; the single write counted at the end belongs
    // to the second call.
    fSource->removeAnnotation(pedigree, 5); // no such annotation
    fSource->removeAnnotation(pedigree, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PedigreeObjects WHERE ObjectID = 941")),
              0);
    EXPECT_TRUE(pedigree.WasUpdated());
    EXPECT_EQ(writes().size(), 1);
}

// ---- Stored risk results ----

TEST_F(PedigreeDBSave, aStoredResultKeepsTheLocalDayItsPartAndItsLines)
{
    pedigree.setDBPedigreeID(fixtures::kShowcaseID);
    // The time of day is stored as a fraction of the day times ten million, cut off and not
    // rounded. Noon gives 0.5, so 5000000; one second gives 10000000 / 86400 = 115.7, so 115. The
    // last case shows why cutting matters: rounding 9999999.88 would give a full day.
    struct Case
    {
        QTime time;
        int part;
    };
    const Case cases[] = {{QTime(12, 0), 5000000},
                          {QTime(18, 0), 7500000},
                          {QTime(0, 0, 1), 115},
                          {QTime(23, 59, 59, 999), 9999999}};
    // One line with a space, one with the separator, one with the quoting sign and one with none
    // of these, to cover each quoting rule.
    const QStringList lines{QStringLiteral("Carrier 0.12"),
                            QStringLiteral("a,b"),
                            QStringLiteral("x¬y"),
                            QStringLiteral("plain")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        const TFixedClock clock(QDateTime(QDate(2024, 5, 6), c.time, Qt::LocalTime));
        // Removes the previous case's result, so that x0 = 17 names a single row again.
        exec(QStringLiteral("DELETE FROM PedigreeObjects WHERE x0 = 17"));
        fSource->storeCalcResults(pedigree, QStringLiteral("Manchester"), lines, 17);
        const QSqlRecord r = row(QStringLiteral("SELECT * FROM PedigreeObjects WHERE x0 = 17"));
        EXPECT_EQ(r.value(QStringLiteral("objectType")).toInt(), 4);
        EXPECT_EQ(r.value(QStringLiteral("PedigreeID")).toInt(), fixtures::kShowcaseID);
        // The local day as a number: 2024-05-06 is 45418 days after 1899-12-30.
        EXPECT_EQ(r.value(QStringLiteral("x1")).toInt(), 45418);
        EXPECT_EQ(r.value(QStringLiteral("pY")).toInt(), c.part);
        // The title, then "--", then the lines joined by commas. A line with a space, a comma or ¬
        // is wrapped in ¬, and a ¬ inside it is doubled; "plain" needs no wrapping.
        EXPECT_EQ(r.value(QStringLiteral("content")).toString(),
                  QStringLiteral("Manchester--¬Carrier 0.12¬,¬a,b¬,¬x¬¬y¬,plain"));
    }
    // Even without lines the content is never empty, so the loader never takes it for the box.
    fSource->storeCalcResults(pedigree, QString(), {}, 18);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT content FROM PedigreeObjects WHERE x0 = 18")).toString(),
        QStringLiteral("--"));
    EXPECT_TRUE(ui().messages.empty());
}

// Results need a family row to hang on. Without one the user is told what to do and nothing is
// written, but the pedigree is still marked as changed.
TEST_F(PedigreeDBSave, aResultOfAFamilyNotStoredIsRefusedWithAMessage)
{
    TPedigree unsaved;
    ui().answerMessage(mrOk);
    fSource->storeCalcResults(unsaved, QStringLiteral("Model"), {QStringLiteral("1")}, 5);
    EXPECT_TRUE(writes().isEmpty());
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Storing results of calculations"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("The pedigree has not been saved to the pedigree database."));
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("Please save it then run the calculation again."));
    EXPECT_EQ(ui().messages[0].icon, tiError);
    EXPECT_TRUE(unsaved.WasUpdated());
}

// ---- Risk records ----

TEST_F(PedigreeDBSave, riskRecordsAreInsertedThenUpdatedWithPackedHer2AndPlainReals)
{
    // German numbers use a decimal comma. Were the locale used for SQL, 1.65 would become 1,65 and
    // be read as two values.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TRiskInfoRec risk;
    risk.setHER2(mvNegative);
    risk.setIDCGrade(bg3);
    risk.setOophorectomy(true);
    risk.setHeight(1.65f);
    risk.setWeight(70.5f);
    risk.setMenarcheAge(12);

    QStringList list;
    EXPECT_TRUE(fSource->saveRiskInfo(risk, 10011, &list));
    EXPECT_TRUE(writes().isEmpty());
    ASSERT_EQ(list.size(), 1);
    // The measures are held as float and must be written in their short form; widened to double,
    // 1.65f would read 1.64999998.
    EXPECT_TRUE(list[0].endsWith(QStringLiteral(", 1.65, 70.5);"))) << list[0].toStdString();
    EXPECT_TRUE(list[0].contains(QStringLiteral(", 10011, 0, 0, 0, 0, 3074, ")))
        << list[0].toStdString();

    // A negative id makes the record count as new again, so the direct save below inserts instead
    // of updating.
    risk.setID(-2);
    EXPECT_TRUE(fSource->saveRiskInfo(risk, 10011));
    const int id = risk.ID();
    ASSERT_GE(id, 0);
    const QString select =
        QStringLiteral("SELECT * FROM CalcRiskInfo WHERE RiskInfoID = %1").arg(id);
    QSqlRecord r = row(select);
    // HER2 and the grade share this column: 3 * 1024 + 2 = 3074. With grade 1 the same HER2 result
    // gives 1 * 1024 + 2 = 1026 further down.
    EXPECT_EQ(r.value(QStringLiteral("HER2")).toInt(), 3074);
    EXPECT_EQ(r.value(QStringLiteral("IndividualsID")).toInt(), 10011);
    EXPECT_NE(r.value(QStringLiteral("Oophorectomy")).toInt(), 0);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("Height")).toDouble(), 1.65);

    risk.setWeight(71.25f);
    risk.setIDCGrade(bg1);
    // A different individual is passed on purpose: an update goes by the record's own id and must
    // leave IndividualsID at 10011.
    EXPECT_TRUE(fSource->saveRiskInfo(risk, 99999));
    r = row(select);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("Weight")).toDouble(), 71.25);
    EXPECT_EQ(r.value(QStringLiteral("HER2")).toInt(), 1026);
    EXPECT_EQ(r.value(QStringLiteral("IndividualsID")).toInt(), 10011);

    // A failure is reported and answered, not thrown; a new record keeps its id.
    TRiskInfoRec fresh;
    failing = QStringLiteral("INSERT INTO CalcRiskInfo");
    ui().answerMessage(mrOk);
    // The result is the sole sign to the caller, so it must be checked; the id stays at -1 and the
    // record can be saved again as new.
    EXPECT_FALSE(fSource->saveRiskInfo(fresh, 10011));
    EXPECT_EQ(fresh.ID(), -1);
    EXPECT_FALSE(ui().messages.empty());
}

// ---- The disease key ----

TEST_F(PedigreeDBSave, theKeysAnchorGoesToThePedigreeGiven)
{
    // Another family is locked, so a writer that went by the lock and not by its argument would
    // put the anchor in the showcase's row.
    fSource->LockedPedigreeID = fixtures::kShowcaseID;
    TManifestations &key = Manifestations();
    key.setAnchorToSymbol(3);
    key.setAnchorXDev(12);
    key.setAnchorYDev(-4);
    fSource->saveManifestationsPos(key, pedigree);
    const QSqlRecord r = row(QStringLiteral(
        "SELECT ManifLockToSymbol, ManifLockXDev, ManifLockYDev FROM Pedigrees WHERE PedigreeID = "
        "1003"));
    EXPECT_EQ(r.value(0).toInt(), 3);
    EXPECT_EQ(r.value(1).toInt(), 12);
    EXPECT_EQ(r.value(2).toInt(), -4);
    // The lock must come out of the call as it went in.
    EXPECT_EQ(fSource->LockedPedigreeID, fixtures::kShowcaseID);
    EXPECT_TRUE(pedigree.WasUpdated());

    // Up to version 1.21 the row has no anchor.
    statements.clear();
    // The version decides which columns may be named. The anchor is all that this call writes, so
    // for 1.21 no statement is left.
    fSettings.setDBVersion(QStringLiteral("1.21"));
    fSource->saveManifestationsPos(key, pedigree);
    EXPECT_TRUE(statements.isEmpty());
}

TEST_F(PedigreeDBSave, aDiseaseIsLinkedOnceToThePedigreeGivenOrToTheBasePedigree)
{
    TManifestations &key = Manifestations();
    key.addManifestation(QStringLiteral("Breast cancer"), 255, 0, 501, QString());
    key.addManifestation(QStringLiteral("Ovarian cancer"), 65280, 3, 502, QString());
    TPedigree base;
    base.setDBPedigreeID(fixtures::kShowcaseID);
    fSource->setBasePedigree(&base);
    // Counts the links of one family, so that both families can be watched when either overload is
    // called.
    const auto links = [&](int pedigreeID) {
        return count(QStringLiteral("SELECT COUNT(*) FROM PedigreeManifestations WHERE "
                                    "PedigreeID = %1")
                         .arg(pedigreeID));
    };
    // The base pedigree must not have disease 502 yet; otherwise the call that collects for it
    // below would find the link and collect nothing.
    exec(QStringLiteral(
        "DELETE FROM PedigreeManifestations WHERE PedigreeID = 1001 AND ManifestationID = 502"));
    const int baseLinks = links(fixtures::kShowcaseID);

    EXPECT_EQ(fSource->savePedigreeManifestation(pedigree, 1, nullptr), 502);
    // Same call again: the id comes back, but the link that exists is not written twice.
    EXPECT_EQ(fSource->savePedigreeManifestation(pedigree, 1, nullptr), 502);
    EXPECT_EQ(links(fixtures::kHighestID), 1);
    EXPECT_EQ(links(fixtures::kShowcaseID), baseLinks);
    const QSqlRecord r = row(QStringLiteral(
        "SELECT colour, Pattern FROM PedigreeManifestations WHERE PedigreeID = 1003"));
    EXPECT_EQ(r.value(0).toInt(), 65280);
    EXPECT_EQ(r.value(1).toInt(), 3);
    EXPECT_TRUE(pedigree.WasUpdated());

    // The key's own call links to the base pedigree; before 1.13 without a pattern.
    fSettings.setDBVersion(QStringLiteral("1.12"));
    QStringList list;
    // This overload takes just the place in the key, and the family comes from the base pedigree
    // set above, hence 1001 in the statement and not 1003.
    EXPECT_EQ(fSource->savePedigreeManifestation(1, &list), 502);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0],
              QStringLiteral("INSERT INTO PedigreeManifestations (PedigreeID, ManifestationID, "
                             "colour) VALUES(1001, 502, 65280);"));
    // The statement was merely collected, so the stored links have not changed.
    EXPECT_EQ(links(fixtures::kShowcaseID), baseLinks);

    // Without a base pedigree, or for one not stored, only the disease's id comes back.
    fSource->setBasePedigree(nullptr);
    // Cleared so that the two calls below can be shown to run nothing, not even a look-up.
    statements.clear();
    EXPECT_EQ(fSource->savePedigreeManifestation(0, nullptr), 501);
    TPedigree unsaved;
    EXPECT_EQ(fSource->savePedigreeManifestation(unsaved, 0, nullptr), 501);
    EXPECT_TRUE(statements.isEmpty());
}

} // namespace
