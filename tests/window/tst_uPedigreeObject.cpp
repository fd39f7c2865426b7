#include "../database/TSQLiteSource.h"
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uClock.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"

#include <QImage>
#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

/** A source standing in for an outside one: it accepts its codes and builds what it is told. */
class TStandInSource : public TPedigreeSources
{
public:
    using TBuild = std::function<int(TPedigree &, QString &, const TCheckDBPedigree &)>;
    TStandInSource(std::set<int> codes, TBuild build)
        : TPedigreeSources(nullptr)
        , fCodes(std::move(codes))
        , fBuild(std::move(build))
    {}
    bool actionsVersionNumber(int num) override { return fCodes.count(num) != 0; }
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override
    {
        // Counted before the build runs, so a source that ends the load with -1 or -2 still counts
        // as asked.
        ++asked;
        // The result of the base call is dropped: what the load sees is the build's result alone,
        // which lets a test inject any code.
        TPedigreeSources::getPedigree(
            inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
        return fBuild(pedigree, addPedInfo, checkDBPed);
    }
    int asked = 0;

private:
    std::set<int> fCodes;
    TBuild fBuild;
};

/** Mother, father and their child, under the number given; no positions, no database id. */
void buildTrio(TPedigree &pedigree, const QString &number)
{
    pedigree.setPedigreeNumber(number);
    TSymbol *mum = pedigree.addSymbol();
    mum->setSex(female);
    TSymbol *dad = pedigree.addSymbol();
    dad->setSex(male);
    TSymbol *child = pedigree.addSymbol();
    child->setSex(male);
    // The parents are linked by the ids 0 and 1, which fit the first two symbols added, so the
    // pedigree has to be empty on entry.
    child->setMumID(0);
    child->setDadID(1);
}

TStandInSource::TBuild trioWith(int result, const QString &number = QStringLiteral("500"))
{
    // The number is captured by value because the returned function is run long after this call's
    // arguments are gone.
    return [result, number](TPedigree &pedigree, QString &, const TCheckDBPedigree &) {
        buildTrio(pedigree, number);
        return result;
    };
}

class TRecordingAppendHost : public IPedigreeAppendHost
{
public:
    void appendPedigree(TPedigree &, TPedigree &appended) override
    {
        // Plain values are kept instead of a reference to the appended family, whose lifetime this
        // class does not control.
        appendedNumber = appended.PedigreeNumber();
        appendedSize = appended.numSymbols();
    }
    void pedigreeAppended() override {}
    QString appendedNumber;
    int appendedSize = -1;
};

} // namespace

// ---- families built in memory ----

class PedigreeObjectInMemory : public ::testing::Test
{
protected:
    PedigreeObjectInMemory() { setDrawingOrigin(0, 0); }
    ~PedigreeObjectInMemory() override
    {
        fObject.FreeObjects();
        setDrawingOrigin(0, 0);
        scriptedPresenter().reset();
    }
    // The reference stays valid while more sources are added, since the vector moves the pointers
    // and not the sources. Clearing fSources ends it.
    TStandInSource &add(std::set<int> codes, TStandInSource::TBuild build)
    {
        fSources.push_back(std::make_unique<TStandInSource>(std::move(codes), std::move(build)));
        return static_cast<TStandInSource &>(*fSources.back());
    }
    int load(int code)
    {
        QString info;
        bool boxSet = false;
        // The -1 after fSources stands where the database fixture passes the place of its database
        // source; there is none here, so nothing is stored.
        return fObject.loadPedigree(QString(), -1, code, info, QString(), fSources, -1, boxSet);
    }

    // Members are destroyed in reverse order: the pedigree object goes first, then the sources,
    // and the scoped instance is withdrawn before the settings it refers to.
    TFreshInstance<TIndRelsList> fRels;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigreeObject::TSourceList fSources;
    TPedigreeObject fObject;
};

TEST_F(PedigreeObjectInMemory, TheFirstSourceThatAcceptsLoadsAndItsResultDecidesTheLayout)
{
    struct Case
    {
        const char *name;
        int code;
        int firstResult;
        int expected;
        // The place of the source in fSources, or -1 when none took the code.
        int chosen;
        bool laidOut;
    };
    const Case cases[] = {
        {"both accept: the first loads", 700, 0, 0, 0, true},
        {"only the second accepts", 701, 0, 0, 1, true},
        {"none accepts: empty family", 702, 0, 0, -1, false},
        {"-1 ends the load unlaid", 700, -1, -1, 0, false},
        {"-2 ends the load unlaid", 700, -2, -2, 0, false},
        {"another result is handed on", 700, 5, 5, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fSources.clear();
        // One object serves all the cases, so its family is freed first. Otherwise a layout left
        // by an earlier case could answer the StructuredPedigree() check of a case that ends
        // unlaid.
        fObject.FreeObjects();
        TStandInSource &first = add({700}, trioWith(c.firstResult));
        // Code 701 is missing from the first source's set, so the second loads and chosen is 1.
        // With 700 both would accept, and the second must stay unasked even when the first returns
        // -1 or -2: a failed load does not fall through to the next source.
        TStandInSource &second = add({700, 701}, trioWith(0));
        EXPECT_EQ(load(c.code), c.expected);
        EXPECT_EQ(fObject.chosenSourceID(), c.chosen);
        EXPECT_EQ(first.asked, c.chosen == 0 ? 1 : 0);
        EXPECT_EQ(second.asked, c.chosen == 1 ? 1 : 0);
        EXPECT_EQ(fObject.StructuredPedigree() != nullptr, c.laidOut);
        if (c.chosen == -1) {
            EXPECT_EQ(fObject.Pedigree().numSymbols(), 0);
        }
        if (c.laidOut) {
            // The child stands a generation below its parents, who are partners.
            const TPedigree &p = fObject.Pedigree();
            EXPECT_GT(p.getSymbol(2)->row(), p.getSymbol(0)->row());
            EXPECT_EQ(p.getSymbol(0)->row(), p.getSymbol(1)->row());
            // buildTrio sets parent ids only, so this relationship was made during the load.
            EXPECT_EQ(p.numRelationships(), 1);
            EXPECT_FALSE(p.DBUpdated());
        }
    }
}

TEST_F(PedigreeObjectInMemory, CountsVisibleDeletedAndHiddenIndividualsApart)
{
    add({700}, [](TPedigree &pedigree, QString &, const TCheckDBPedigree &) {
        buildTrio(pedigree, QStringLiteral("500"));
        pedigree.addSymbol()->setSex(female);
        pedigree.addSymbol()->setSex(male);
        pedigree.getSymbol(3)->setVisible(false);
        // Symbol 4 is deleted and hidden at once, symbol 3 only hidden. The five individuals must
        // split into 3 visible, 1 hidden and 1 deleted; counting symbol 4 under both headings
        // would give 2 hidden.
        pedigree.getSymbol(4)->setDeleteSymbol(1);
        pedigree.getSymbol(4)->setVisible(false);
        return 0;
    });
    ASSERT_EQ(load(700), 0);
    EXPECT_EQ(fObject.pedigreeSize(), 3);
    EXPECT_EQ(fObject.pedigreeNumHidden(), 1);
    EXPECT_EQ(fObject.pedigreeNumDeleted(), 1);
}

TEST_F(PedigreeObjectInMemory, MetafilesAndCopiesAreDrawnFromSixtyFourPixelsBeforeTheDrawing)
{
    add({700}, trioWith(0));
    ASSERT_EQ(load(700), 0);
    TRecordingCanvas measure;
    int oX = 0, oY = 0, w = 0, h = 0;
    fObject.getDimensions(measure, fObject.Pedigree(), oX, oY, w, h);

    // A bitmap drawn with the origin put there by hand is what a copy draws by itself.
    setDrawingOrigin(oX - 64, oY - 64);
    TRecordingCanvas expected;
    // The bitmap output takes the origin as it stands, which makes it fit to be the reference for
    // outputs that move the origin themselves.
    fObject.drawPedigree(fObject.Pedigree(), expected, clWhite, oBitmap, sendToNone);
    // With no records at all, the loop further down would pass without comparing anything.
    ASSERT_FALSE(expected.records().empty());

    for (eOutput output : {oCopy, oMetafile}) {
        SCOPED_TRACE(int(output));
        // An origin unlike both zero and the expected one shows two things at once: the drawing
        // does not depend on the caller's origin, and that origin is restored afterwards.
        setDrawingOrigin(7, 9);
        TRecordingCanvas canvas;
        fObject.drawPedigree(fObject.Pedigree(), canvas, clWhite, output, sendToFile);
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(canvas.records().size(), expected.records().size());
        for (std::size_t i = 0; i < canvas.records().size(); ++i) {
            EXPECT_EQ(canvas.records()[i].rect, expected.records()[i].rect) << i;
            EXPECT_EQ(canvas.records()[i].points, expected.records()[i].points) << i;
        }
        EXPECT_EQ(drawingOrigin(), (TPoint{7, 9})) << "the origin is put back";
    }

    // A copy right after a rubber band keeps the origin as it stands.
    fObject.rubberBandDrawn = true;
    fObject.timesRectDrawn = 1; // the band itself was drawn already
    TRecordingCanvas afterBand;
    setDrawingOrigin(0, 0);
    // Here the copy must not shift by the 64 pixel margin, so it is held against a bitmap output
    // drawn from the same origin of 0, 0.
    fObject.drawPedigree(fObject.Pedigree(), afterBand, clWhite, oCopy, sendToFile);
    TRecordingCanvas unshifted;
    fObject.drawPedigree(fObject.Pedigree(), unshifted, clWhite, oBitmap, sendToNone);
    ASSERT_EQ(afterBand.records().size(), unshifted.records().size());
    EXPECT_EQ(afterBand.records().front().points, unshifted.records().front().points);
}

TEST_F(PedigreeObjectInMemory, AFinishedRubberBandIsDrawnOnceMoreDashedOnTheScreenOnly)
{
    add({700}, trioWith(0));
    ASSERT_EQ(load(700), 0);
    fObject.rubberBandDrawn = true;
    fObject.rubberBand = TRect{10, 20, 110, 120};
    TRecordingCanvas first;
    fObject.PaintTo(first);
    const std::vector<TCanvasRecord> rects = first.recordsOf(TCanvasOp::Rectangle);
    ASSERT_FALSE(rects.empty());
    // The band has to be the last rectangle recorded, which means it is painted over the family
    // and not beneath it.
    EXPECT_EQ(rects.back().rect, (TRect{10, 20, 110, 120}));
    EXPECT_EQ(rects.back().pen.Style, psDash);
    EXPECT_EQ(rects.back().pen.Width, 1);
    // The count is what makes the band appear once: the first paint raises it to 1, and the next
    // paint, with rubberBandDrawn not touched by the test, leaves the band out.
    EXPECT_EQ(fObject.timesRectDrawn, 1);

    TRecordingCanvas again;
    fObject.PaintTo(again);
    for (const TCanvasRecord &r : again.recordsOf(TCanvasOp::Rectangle))
        EXPECT_NE(r.rect, (TRect{10, 20, 110, 120}));
    EXPECT_FALSE(fObject.Pedigree().firstTimeDisplayed()) << "only the first drawing is the first";
}

TEST_F(PedigreeObjectInMemory, ABitmapCopyHasTheDrawingsSizeAndShowsTheFamily)
{
    add({700}, trioWith(0));
    ASSERT_EQ(load(700), 0);
    TRecordingCanvas measure;
    int oX = 0, oY = 0, w = 0, h = 0;
    fObject.getDimensions(measure, fObject.Pedigree(), oX, oY, w, h);
    QImage bitmap;
    // w and h are the right and bottom edges of the drawing, not its width and height. With oX =
    // 100 and w = 400, for example, the bitmap is 400 - 100 + 64 = 364 pixels wide.
    fObject.copyToBitmap(bitmap, measure);
    // From a margin of 64 pixels above and left of the drawing's extent to its right and bottom.
    EXPECT_EQ(bitmap.size(), QSize(w - oX + 64, h - oY + 64));
    EXPECT_EQ(fObject.pictureFrame(measure).size, bitmap.size());
    // The scan stops at the first pixel that is not white. It shows that something landed inside
    // the bitmap, not that the picture is right.
    bool drawn = false;
    for (int y = 0; y < bitmap.height() && !drawn; ++y)
        for (int x = 0; x < bitmap.width() && !drawn; ++x)
            drawn = bitmap.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(drawn);
}

// ---- families stored in SQLite ----

class PedigreeObjectInDatabase : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        setDrawingOrigin(0, 0);
        // The host is put in place only after the base class has set up, which a plain member
        // could not do, as members are constructed before SetUp() runs. Hence the optional.
        fHostInPlace.emplace(fHost);
    }
    void TearDown() override
    {
        // The order matters: the host is withdrawn, then the object goes, then the sources, among
        // them the database source that standIn() moved there. The base class tears down last,
        // when none of these can still use its database.
        fHostInPlace.reset();
        fObject.reset();
        fSources.clear();
        scriptedPresenter().reset();
        TSQLiteSourceTest::TearDown();
    }
    /** A stand-in source first, then the database source (place 1). */
    TStandInSource &standIn(std::set<int> codes, TStandInSource::TBuild build)
    {
        fSources.clear();
        fSources.push_back(std::make_unique<TStandInSource>(std::move(codes), std::move(build)));
        auto *standIn = static_cast<TStandInSource *>(fSources.back().get());
        // This leaves fSource null, so a second standIn() in one test needs the database source
        // moved back first; the clear() above would otherwise destroy it.
        fSources.push_back(std::move(fSource));
        return *standIn;
    }
    int load(int code, const QString &info = QString())
    {
        // loadPedigree takes this text by reference and a source may rewrite it, so it gets a copy
        // of its own.
        QString addPedInfo = info;
        bool boxSet = false;
        return fObject->loadPedigree(
            QString(), -1, code, addPedInfo, QString(), fSources, 1, boxSet);
    }
    int rowsOf(const QString &table, int pedigreeID)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PedigreeID=%2")
                          .arg(table)
                          .arg(pedigreeID))
            .toInt();
    }

    TFreshInstance<TIndRelsList> fRels;
    TPedigreeObject::TSourceList fSources;
    std::unique_ptr<TPedigreeObject> fObject = std::make_unique<TPedigreeObject>();
    TRecordingAppendHost fHost;
    std::optional<TScopedInstance<IPedigreeAppendHost>> fHostInPlace;
};

TEST_F(PedigreeObjectInDatabase, AStoredFamilyLoadsThroughTheDatabaseSourceAndIsLaidOut)
{
    standIn({700}, trioWith(0));
    ASSERT_EQ(load(601, QStringLiteral("99")), 0);
    EXPECT_EQ(fObject->chosenSourceID(), 1);
    EXPECT_EQ(fObject->Pedigree().DBPedigreeID(), fixtures::kHighestID);
    EXPECT_EQ(fObject->Pedigree().numSymbols(), 1);
    EXPECT_NE(fObject->StructuredPedigree(), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt(), 5)
        << "a stored family is not stored again";
}

TEST_F(PedigreeObjectInDatabase, AFamilyTheDatabaseLacksIsStoredWholeAtItsFirstLoad)
{
    standIn({700}, trioWith(0, QStringLiteral("500")));
    ASSERT_EQ(load(700), 0);
    const int id = fObject->Pedigree().DBPedigreeID();
    ASSERT_NE(id, -1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT UserPedigreeID FROM Pedigrees WHERE PedigreeID=%1").arg(id))
            .toString(),
        QStringLiteral("500"));
    // One row for each of mother, father and child: the individuals are stored along with the
    // pedigree row.
    EXPECT_EQ(rowsOf(QStringLiteral("Individuals"), id), 3);
}

TEST_F(PedigreeObjectInDatabase, AQuestionnaireMergeStoresTheNewFamilyAndAppendsTheStoredOne)
{
    standIn({700}, [](TPedigree &pedigree, QString &addPedInfo, const TCheckDBPedigree &) {
        buildTrio(pedigree, QString());
        addPedInfo = QStringLiteral("500/|\\99");
        return 34990;
    });
    ASSERT_EQ(load(700), 0);
    const TPedigree &p = fObject->Pedigree();
    EXPECT_EQ(p.PedigreeNumber(), QStringLiteral("500"));
    EXPECT_EQ(p.name(), QStringLiteral("From 99"));
    EXPECT_NE(p.DBPedigreeID(), -1);
    EXPECT_EQ(fHost.appendedNumber, QStringLiteral("99"));
    EXPECT_EQ(fHost.appendedSize, 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='500'")).toInt(),
        1);
}

TEST_F(PedigreeObjectInDatabase, CheckingTheDatabaseAsksLoadsOrRefusesAsTheSettingsAndLockSay)
{
    struct Case
    {
        const char *name;
        const char *number;
        // The setting governs only the question about a stored family that is free. The locked
        // case has it off and still expects a message, because a lock is reported either way.
        bool warn;
        int answer; // 0: nothing asked
        bool lockedByAnother;
        // Found and loaded differ on purpose: answering No, or a lock held by another user, leaves
        // a stored family found but not loaded.
        bool found;
        bool loaded;
        const char *instruction;
    };
    const Case cases[] = {
        {"not stored", "777", true, 0, false, false, false, ""},
        {"no warning: loaded", "99", false, 0, false, true, true, ""},
        {"warned, Yes: loaded",
         "99",
         true,
         mrYes,
         false,
         true,
         true,
         "This pedigree is in the pedigree database."},
        {"warned, No: kept",
         "99",
         true,
         mrNo,
         false,
         true,
         false,
         "This pedigree is in the pedigree database."},
        {"locked by another user",
         "99",
         false,
         mrOk,
         true,
         true,
         false,
         "This pedigree is in the pedigree database\r\nbut it is locked (being accessed by "
         "another user)!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fObject = std::make_unique<TPedigreeObject>();
        // From the second case on, the database source sits at place 1 of fSources. It is taken
        // back here, before standIn() clears the list and destroys what is in it.
        if (fSources.size() == 2)
            fSource.reset(static_cast<TPedigreeDBSource *>(fSources[1].release()));
        // The lock columns are rewritten for each case, so none depends on what the one before
        // left in the row. The lock time is the current one, which makes the other user's lock a
        // fresh one.
        exec(QStringLiteral("UPDATE Pedigrees SET IsInUse=%1, LockedBy='%2', LockDateTime='%3' "
                            "WHERE PedigreeID=%4")
                 .arg(c.lockedByAnother ? 1 : 0)
                 .arg(c.lockedByAnother ? QStringLiteral("other") : QStringLiteral("nil"))
                 .arg(lockTimeText(clockNow()))
                 .arg(fixtures::kHighestID));
        fSettings.setWarnExtUpdate(c.warn);
        scriptedPresenter().reset();
        if (c.answer)
            scriptedPresenter().answerMessage(c.answer);
        bool found = false;
        // Starting from the opposite of the expected value proves that the check wrote it: in a
        // loaded case false has to become true.
        bool adding = !c.loaded; // the check sets it either way
        // Neither the -1 of an unstored family nor the stored id, so a build that never ran cannot
        // pass for a loaded family.
        int idAfterCheck = -2;
        const QString number = QString::fromLatin1(c.number);
        // Capturing by reference works because the load runs inside this same pass of the loop,
        // while the locals still exist.
        standIn({700}, [&](TPedigree &pedigree, QString &, const TCheckDBPedigree &check) {
            pedigree.setPedigreeNumber(number);
            pedigree.addSymbol()->setSex(female);
            // Sources that may renumber a new family pass true: a stored number is still found.
            found = check(pedigree, adding, true);
            idAfterCheck = pedigree.DBPedigreeID();
            return -2; // the load ends here: only the check is looked at
        });
        EXPECT_EQ(load(700), -2);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(idAfterCheck == fixtures::kHighestID, c.loaded);
        // The source learns that it updates the stored family.
        EXPECT_EQ(adding, c.loaded);
        const auto &messages = scriptedPresenter().messages;
        // This has to stop the test on a mismatch, since the first message is read next.
        ASSERT_EQ(messages.size(), c.answer ? 1u : 0u);
        if (!messages.empty()) {
            EXPECT_EQ(messages[0].title, QStringLiteral("Checking pedigree DB"));
            EXPECT_EQ(messages[0].instruction, QString::fromLatin1(c.instruction));
            EXPECT_EQ(messages[0].icon, c.lockedByAnother ? int(tiError) : int(tiQuestion));
        }
        EXPECT_EQ(fObject->StructuredPedigree(), nullptr);
    }
}

TEST_F(PedigreeObjectInDatabase, AFamilyThatCannotBeStoredWholeLeavesNoRowAndNoId)
{
    standIn({700}, trioWith(0, QStringLiteral("500")));
    // The pedigree row can be written, its individuals cannot.
    exec(QStringLiteral("DROP TABLE Individuals"));
    // How many messages a failed store brings is not the point here, so more answers are queued
    // than the test counts on.
    for (int i = 0; i < 8; ++i)
        scriptedPresenter().answerMessage(mrOk);
    // The load itself succeeded, so it returns 0 even though storing failed. The failure shows
    // only in the messages and in the missing id.
    ASSERT_EQ(load(700), 0);
    EXPECT_GT(scriptedPresenter().messages.size(), 0u) << "the failure is told";
    EXPECT_EQ(fObject->Pedigree().DBPedigreeID(), -1);
    // The pedigree row is written before the individuals fail, so a count of 0 means that it was
    // taken back.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='500'")).toInt(),
        0);
    EXPECT_NE(fObject->StructuredPedigree(), nullptr) << "the family is still shown";
}

namespace {

// A trio numbered "500" whose son has two results of a test the list lacks, "Nonesuch scan".
int trioWithAnUnlistedTest(TPedigree &pedigree, QString &, const TCheckDBPedigree &)
{
    buildTrio(pedigree, QStringLiteral("500"));
    // Two results name the same test, so asking once per result instead of once per test would
    // bring a second message.
    for (const double result : {1.0, 2.0})
        pedigree.getSymbol(2)->addTestResult(true,
                                             45000,
                                             0,
                                             result,
                                             1,
                                             QStringLiteral("Nonesuch scan"),
                                             QString(),
                                             false,
                                             false);
    return 0;
}

} // namespace

// The window stores a new family in one transaction: the tests its results name that the list
// lacks are asked about once before it, and declining stores nothing.
TEST_F(PedigreeObjectInDatabase, ANewFamilysUnlistedTestsAreAskedAboutOnceBeforeItIsStored)
{
    // Counted beforehand, so the later comparison does not rest on how many families the fixture
    // holds.
    const int families = scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt();
    standIn({700}, trioWithAnUnlistedTest);
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrNo);
    ASSERT_EQ(load(700), 0);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(
        scriptedPresenter().messages[0].instruction.contains(QStringLiteral("\"Nonesuch scan\"")));
    EXPECT_EQ(scriptedPresenter().messages[0].commonButtons, cbYes | cbNo);
    EXPECT_EQ(fObject->Pedigree().DBPedigreeID(), -1);
    // Declining the test drops the whole store, not just the results that name it, yet the load
    // still counts as successful.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt(), families);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Tests WHERE Name='Nonesuch scan'")).toInt(), 0);
}

// Tests the user lets be added join the list with the new family, in its transaction: a store
// that fails keeps none of them.
TEST_F(PedigreeObjectInDatabase, ANewFamilyThatCannotBeStoredAddsNoTestToTheList)
{
    // Each test becomes one piece of text made of id, name and kind, joined in id order, so that
    // equal lists give equal strings. Unlike a row count, this also notices an entry that was
    // changed or replaced.
    const QString tests =
        QStringLiteral("SELECT GROUP_CONCAT(TestID || ':' || Name || ':' || TestKind, ';') FROM "
                       "(SELECT * FROM Tests ORDER BY TestID)");
    const QString before = scalar(tests).toString();
    const int families = scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt();
    standIn({700}, trioWithAnUnlistedTest);
    // The pedigree row can be written, its individuals cannot.
    exec(QStringLiteral("CREATE TRIGGER noIndividual BEFORE INSERT ON Individuals BEGIN SELECT "
                        "RAISE(ABORT, 'refused'); END"));
    scriptedPresenter().reset();
    // Answers are used in the order queued: Yes goes to the question about the test, which comes
    // before the transaction, and the OKs go to the failure messages after it.
    scriptedPresenter().answerMessage(mrYes);
    for (int i = 0; i < 8; ++i)
        scriptedPresenter().answerMessage(mrOk);
    // In SQLite, RAISE(ABORT) undoes only the failing statement and leaves the transaction open.
    // The pedigree row and the added test therefore vanish only if the store rolls the transaction
    // back.
    ASSERT_EQ(load(700), 0);
    // At least the question and one report of the failure.
    ASSERT_GE(scriptedPresenter().messages.size(), 2u) << "the failure is told";
    EXPECT_TRUE(
        scriptedPresenter().messages[0].instruction.contains(QStringLiteral("\"Nonesuch scan\"")));
    EXPECT_EQ(fObject->Pedigree().DBPedigreeID(), -1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toInt(), families);
    EXPECT_EQ(scalar(tests).toString(), before);
    scriptedPresenter().reset();
}

TEST_F(PedigreeObjectInMemory, TheLayoutWrappersRebuildOrRereadAndForgetNewIndividuals)
{
    add({700}, trioWith(0));
    ASSERT_EQ(load(700), 0);
    TPedigree &p = fObject.Pedigree();
    // Kept to tell rereading from rebuilding: the same address afterwards means the structure was
    // reused.
    const TStructuredPedigree *loaded = fObject.StructuredPedigree();

    // Without initialising, the generations are read again from the drawing: same layout.
    p.numNewInds = 2;
    bool useGraphWiz = false;
    fObject.resetStructuredPedigree(false, useGraphWiz);
    EXPECT_EQ(fObject.StructuredPedigree(), loaded);
    EXPECT_EQ(p.numNewInds, 0);
    // The parents form one generation and the child the other.
    EXPECT_EQ(fObject.StructuredPedigree()->generationList().Count(), 2);

    // Placing every individual again keeps the parents side by side above their child.
    fObject.ResetSymbolPositions(true);
    EXPECT_EQ(p.getSymbol(0)->row(), p.getSymbol(1)->row());
    EXPECT_GT(p.getSymbol(2)->row(), p.getSymbol(0)->row());

    // The plain layout runs as for a family without positions, and the mark is set after.
    p.setPositionsSetOnInput(true);
    fObject.SetPositionsUsingPlainSystem();
    EXPECT_TRUE(p.PositionsSetOnInput());
    // Laying the family out again must not add the parents' relationship a second time, which
    // would give 2.
    EXPECT_EQ(p.numRelationships(), 1);
}
